#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <gpio_tool/gpio_tool_edges.h>

namespace GpioMoxaTool {

/*!
 * "startListening" (stopped by "stopListening"): watches one tool channel
 * through the unit's "listenEvents" on the linked unit channel, and reports
 * each reading r as {"value", "lastValue": r}. With an "edge" condition
 * ("HL", "LL", "RE", "FE", matched exactly) "value" tells whether it holds
 * on r; without one "value" is r itself (its low 16 bits).
 *
 * The unit's "values" must be a list of one reading; any other reply is
 * logged and reports nothing. An empty channel, or one with no linked unit
 * channel, is refused before anything is sent. The unit's listening is
 * stopped with the run.
 */
class DCmdListenEvents : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEvents(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEvents(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplCondition(quint64 instructionId, const QVariantMap &reply);
    bool rplReading(quint64 instructionId, const QVariantMap &reply);

    GpioTool::EdgeWatch m_watch;
};

} // namespace GpioMoxaTool
