#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OlvanGpioTool {

/*!
 * "getAlarmStatus": the tray's readiness read once, "ready" = "toolAvailable"
 * and not "toolUnavailable", from one "getValue" of each wired input. It is
 * what the tightening step asks right after selecting a socket, so that an
 * operator who holds the wrong bit is kept waiting at once: the tray drops
 * "toolAvailable" (or raises its alarm) for a slot that is not the one
 * selected. As for "startListening", a tray without an available wire counts
 * as available, and with neither wire the command fails; an input that
 * cannot be asked fails it too. "ready" is set once, when every asked input
 * has answered.
 */
class DCmdGetAlarmStatus : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetAlarmStatus(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetAlarmStatus(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool cbToolAvailableReply(quint64 instructionId, const QVariantMap &reply);
    bool cbToolUnavailableReply(quint64 instructionId, const QVariantMap &reply);
    //! Reads \a reply's level into \a level and publishes once both inputs are in; false for a reply without one.
    bool takeReading(const QVariantMap &reply, bool &level);

    int m_pendingReadings = 0;
    bool m_toolAvailable = false;
    bool m_toolUnavailable = false;
};

} // namespace OlvanGpioTool
