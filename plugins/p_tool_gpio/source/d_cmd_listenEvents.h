#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <gpio_tool/gpio_tool_edges.h>

namespace ToolGpio {

/*!
 * "startListening" (stopped by "stopListening"): watches one tool channel
 * through the device's recurrent "listenEvents" and reports each reading.
 * With an "edge" condition ("HL", "LL", "RE", "FE") "value" tells whether
 * it holds on the reading; without one, "value" is the reading itself.
 * "lastValue" is always the reading just received. A run starts without a
 * previous reading, so its first reading is never an edge.
 *
 * An empty or unlinked channel is refused before anything is sent.
 * Malformed replies are logged and reported nothing for; the run goes on.
 */
class DCmdListenEvents : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEvents(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEvents(QObject *parent);

    bool executeTheCommand() override;
    bool finishTheCommand(bool &finishedNow) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveConditionReply(quint64 instructionId, const QVariantMap &reply);
    bool receiveReadingReply(quint64 instructionId, const QVariantMap &reply);

    quint64 m_deviceInstructionId = 0;
    GpioTool::EdgeWatch m_watch;
};

} // namespace ToolGpio
