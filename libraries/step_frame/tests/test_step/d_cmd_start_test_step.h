#pragma once

#include "test_step_states_machine.h"

#include <step_frame/d_abstract_step_command.h>

#include <QSharedPointer>

namespace STATION_PLUGIN_NAMESPACE {

/*!
 * The test step's command: the frame's common course on the input chart,
 * with behaviour that the step map chooses, so that a test can drive every
 * part of the frame over the bus.
 *
 * Step-map keys of its own:
 * - "refuseStart" (text): when not empty, the start is refused with it.
 * - "toolInstruction" (text): on entering "PsWaitingInput", this recurrent
 *   instruction goes to the lower element "tool" and stays outstanding.
 *
 * Special commands: "UpdateSequenceParameters" answers with "stepReturn"
 * {"thread": the handler's thread name, "parameters": the parameters}, and
 * a parameter "testDone" true ends the step OK; "skipStep" and "skipAction"
 * of this step end it skipped; "rework" {"reworkMode": false} ends it.
 * "stopAction" from the runner only is echoed as "stepReturn" {"stopAction":
 * its data}. "userInput" is not declared. "stepStarted" also carries "actionStatuses",
 * the status numbers of its actions. Its final report completes every
 * action; entering "Final_1" sends "stepReturn" {"finalState": "Final_1"}.
 */
class DCmdStartTestStep : public DAbstractStepCommand
{
    Q_OBJECT

public:
    DCmdStartTestStep(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTestStep(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The chart, for tests that build the command themselves.
    QSharedPointer<TestStepStatesMachine> chart() const { return m_statesMachine; }

private:
    void onWaitingInputEntered();
    void stepDone();
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);

    QSharedPointer<TestStepStatesMachine> m_statesMachine;
    bool m_skipped = false;
    bool m_reworkEnded = false;
};

} // namespace STATION_PLUGIN_NAMESPACE
