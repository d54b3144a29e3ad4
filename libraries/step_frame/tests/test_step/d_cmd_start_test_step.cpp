/*
 * Runs the test step by turning special commands into chart events and chart states into step
 * events. The constructor wires both directions, executeTheCommand() reports the start and moves
 * the chart to its input state, and the command handlers later submit "TrStepDone". That leads to
 * stepDone(), which reads the flags the handlers left and sends the final report.
 */
#include "d_cmd_start_test_step.h"

#include <QThread>

namespace STATION_PLUGIN_NAMESPACE {

DCmdStartTestStep::DCmdStartTestStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Test step"), parameters, parent,
#ifdef TEST_STEP_WITHOUT_KEEP_ALIVE
                           KeepAlive::None
#else
                           KeepAlive::Running
#endif
                           )
    , m_statesMachine(QSharedPointer<TestStepStatesMachine>::create())
{
    // The chart is handed over and its entry handlers are registered before it starts, so that no
    // state is entered unheard.
    setStatesMachine(m_statesMachine);
    onStateEntered(QStringLiteral("PsWaitingInput"), [this] { onWaitingInputEntered(); });
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    // The runner only hears of the chart's end through this late event.
    onStateEntered(QStringLiteral("Final_1"), [this] {
        sendStepEvent(QStringLiteral("stepReturn"), { { QStringLiteral("finalState"), QStringLiteral("Final_1") } });
    });
    startStatesMachine(true);

    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
    declareRunnerSpecialCommand(QStringLiteral("stopAction"), [this](const QVariantMap &data) {
        sendStepEvent(QStringLiteral("stepReturn"), { { QStringLiteral("stopAction"), data } });
    });
}

DCmdStartTestStep::DCmdStartTestStep(QObject *parent)
    : DCmdStartTestStep(QVariantMap(), parent)
{
}

// The clone gets a chart of its own and cleared flags; from this command it takes just the parent.
QSharedPointer<ICommand> DCmdStartTestStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartTestStep>::create(parameters, parent());
}

bool DCmdStartTestStep::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readCommonStepKeys();
    buildActionList(readActionMaps());

    // Decided before "stepStarted" and before any chart event, so a refused step never reaches
    // "PsWaitingInput".
    const QString refusal = getParameterValue(QStringLiteral("refuseStart"), QString()).toString();
    if (!refusal.isEmpty())
        return refuseStart(refusal);

    QVariantList statuses;
    for (int i = 0; i < actionCount(); ++i)
        statuses.append(int(actionAt(i)->getStatus()));
    // Sent before the chart moves, so that "stepStarted" precedes whatever the input state sends.
    sendStepStarted(actionCount(), { { QStringLiteral("actionStatuses"), statuses } });
    submitChartEvent(QStringLiteral("TrStartInput"));
    return true;
}

void DCmdStartTestStep::onWaitingInputEntered()
{
    const QString instruction = getParameterValue(QStringLiteral("toolInstruction"), QString()).toString();
    if (!instruction.isEmpty())
        addInstruction(QStringLiteral("tool"), instruction, QVariantMap(), 60000);
}

void DCmdStartTestStep::cmdRcvSeqParameters(const QVariantMap &data)
{
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();
    // The echo goes out before "testDone" is looked at, so it precedes the final report.
    sendStepEvent(QStringLiteral("stepReturn"), { { QStringLiteral("thread"), QThread::currentThread()->objectName() },
                                                  { QStringLiteral("parameters"), parameters } });
    if (parameters.value(QStringLiteral("testDone")).toBool()) {
        setDoneOk(true);
        submitChartEvent(QStringLiteral("TrStepDone"));
    }
}

void DCmdStartTestStep::cmdSkip(const QVariantMap &data)
{
    if (!isOwnStep(data))
        return;
    // Both flags are set before the chart event, because stepDone() reads them.
    setDoneOk(false);
    m_skipped = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartTestStep::cmdRework(const QVariantMap &data)
{
    // A missing "reworkMode" counts as rework still going on, so just an explicit false ends the
    // step.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool())
        return;
    m_reworkEnded = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartTestStep::stepDone()
{
    const QVariantMap returns = finalReturns();
    if (!m_reworkEnded) {
        // A skip wins over doneOk(): it leaves doneOk() false, which would otherwise be reported
        // as failed.
        const int status = m_skipped ? c_statusSkip : (doneOk() ? c_statusDone : c_statusFailed);
        for (int i = 0; i < actionCount(); ++i) {
            const QSharedPointer<Action> action = actionAt(i);
            if (action)
                sendActionEvents(returns, action->id(), doneOk(), status);
        }
    }
    sendStepFinished(returns);
    // Submitted last, so that the "Final_1" report follows "stepFinished".
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

} // namespace STATION_PLUGIN_NAMESPACE
