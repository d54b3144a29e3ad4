#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "stopTightening" of the Quendo screwdriver: locks the tool in both
 * directions and reports the device's "lockStatus".
 */
class DCmdStopTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveLockStatus(quint64 instructionId, const QVariantMap &reply);
};

} // namespace VelmarQuendoTool
