#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "restore" of the Quendo screwdriver (stop "stopListening"): has the
 * device write a register backup file back into the controller
 * ("restoreBackup" with "filePath", "startPreset", "endPreset" and
 * "loadControllerParams") and relays each of its progress reports as
 * "statusData", the first one with the restored tool's identity added as
 * "toolInfo". The file and the range are the device's to check.
 */
class DCmdRestore : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdRestore(const QVariantMap &parameters, QObject *parent);
    explicit DCmdRestore(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveRestoreStatus(quint64 instructionId, const QVariantMap &reply);

    bool m_toolInfoSent = false;
};

} // namespace VelmarQuendoTool
