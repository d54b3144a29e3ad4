#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "checkStatus" (stopped by "stopCheckStatus"): keeps a status check open
 * on the ART system and hands each new status to the caller as "message"
 * and "color" (the action editor's set-position button shows them). The
 * element's "checkStatus" gets "toolName" at its top level, as the caller
 * gave it. Stopping the command stops the element's check first.
 */
class DCmdCheckStatus : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdCheckStatus(const QVariantMap &parameters, QObject *parent);
    explicit DCmdCheckStatus(QObject *parent);
    ~DCmdCheckStatus() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveStatus(quint64 instructionId, const QVariantMap &reply);

    quint64 m_instructionId = 0;
};

} // namespace ArtPositioningTool
