#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <tohnichi_tool/d_tohnichi_tool_plugin.h>

#include <QByteArray>

namespace TohnichiTool {

/*!
 * "startListening" (stopped by "stopListening") of a Tohnichi tool: the
 * wrench's clicks as "eventData" updates, one per new receiver line, while
 * the tool is unlocked.
 *
 * It listens to the device's "listenEventsData" and drops a reply whose
 * "frameId" repeats the last one (the order's keep-alive repeats its last
 * reply); the first reply of a run is always taken. The FD tool also drops
 * a line whose last field (the wrench's frame tag) repeats the last one,
 * judges the click against the virtual preset and sends the verdict to the
 * wrench ("sendJudgement"). The FH tool maps the line's identifier to OK
 * or NOK. A line from another wrench than the configured "serial" is NOK
 * "Status: WRONG SERIAL", or dropped when the device says "ignore".
 *
 * Stopping stops the device's listening and ends the order with its final
 * reply.
 */
class DCmdListenTohnichi : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenTohnichi(DTohnichiToolPlugin::Kind kind, const QVariantMap &parameters, QObject *parent);
    DCmdListenTohnichi(DTohnichiToolPlugin::Kind kind, QObject *parent);
    ~DCmdListenTohnichi() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &ok) override;
    //! Only the device's listening: a judgement the wrench does not get leaves the results whole.
    bool endsWithInstruction(quint64 instructionId) const override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! One reply of the device's listening: {"frame", "frameId", "ignore"}.
    bool receiveEventData(quint64 instructionId, const QVariantMap &reply);

private:
    bool takeFdFrame(DTohnichiToolPlugin &tool, quint64 instructionId, const QVariantMap &reply);
    bool takeFhFrame(quint64 instructionId, const QVariantMap &reply);
    void sendJudgement(int torque, int angle);
    //! Whether \a field names the configured wrench; logs when none is configured.
    bool serialMatches(const QByteArray &field);
    //! The entries every event carries, then the report.
    bool report(QVariantMap event, int status);

    const DTohnichiToolPlugin::Kind m_kind;
    quint64 m_listenInstructionId = 0;
    bool m_anyFrameTaken = false;
    int m_lastFrameId = 0;
    bool m_anyTagTaken = false;
    QByteArray m_lastFrameTag;
};

} // namespace TohnichiTool
