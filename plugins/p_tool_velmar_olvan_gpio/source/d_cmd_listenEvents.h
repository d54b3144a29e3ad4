#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OlvanGpioTool {

/*!
 * "startListening" (stopped by "stopListening"): the tray's readiness,
 * "ready" = "toolAvailable" and not "toolUnavailable", published at every
 * accepted reading of either input. A tray without an available wire but
 * with an alarm wire counts as available; with neither the execution
 * fails. When an input is not heard (unlinked, or its listening could not
 * be sent), "ready" is published at once from what is known.
 */
class DCmdListenEvents : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEvents(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEvents(QObject *parent);

    bool executeTheCommand() override;
    bool finishTheCommand(bool &sent) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool cbToolAvailableReply(quint64 instructionId, const QVariantMap &reply);
    bool cbToolUnavailableReply(quint64 instructionId, const QVariantMap &reply);
    //! Whether \a reply carries one level; it goes to \a value. A refused reply is logged.
    bool readReplyValue(const QVariantMap &reply, bool &value);
    void publishReady();

    quint64 m_availableInstructionId = 0;
    quint64 m_unavailableInstructionId = 0;
    bool m_toolAvailable = false;
    bool m_toolUnavailable = false;
};

} // namespace OlvanGpioTool
