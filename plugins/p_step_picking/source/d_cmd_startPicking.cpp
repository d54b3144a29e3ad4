/*
 * Runs a list of picks over a single tool instruction and reports the progress of each pick. The
 * constructor binds the chart's states to methods, and these move on by submitting chart events
 * instead of calling one another. Two counters carry the flow: m_pickedUpTo is how far the tool
 * has counted, m_currentIndex how far the picks have been reported, and the second catches up with
 * the first. Tool replies, skips, a rework order and the loss of the tool come from outside the
 * chart, so they set their flags before they submit an event.
 */
#include "d_cmd_startPicking.h"

#include "picking_states_machine.h"

#include <utilities/logging/d_utilities_log.h>
#include <tool_steps/tool_step_texts.h>

#include <QScxmlStateMachine>

#include <algorithm>

using namespace ToolStep;

namespace PickingStep {

namespace {

const QString c_stepId = QStringLiteral("stepId");
const QString c_actionId = QStringLiteral("actionId");
const QString c_toolsData = QStringLiteral("toolsData");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_status = QStringLiteral("status");
const QString c_trNoActionAvailable = QStringLiteral("TrNoActionAvailable");
const QString c_trSkipStep = QStringLiteral("TrSkipStep");

} // namespace

DCmdStartPicking::DCmdStartPicking(const QVariantMap &parameters, QObject *parent)
    : DToolStepCommand(QStringLiteral("Picking step"), parameters, parent)
{
    // Each clone runs this constructor and so gets a chart of its own. The entry handlers are
    // bound before the chart starts, so that no state is entered unhandled.
    const QSharedPointer<QScxmlStateMachine> chart(new PickingStatesMachine);
    setStatesMachine(chart);
    onStateEntered(QStringLiteral("PsSequential"), [this] { startPicking(); });
    onStateEntered(QStringLiteral("PsRunAction"), [this] { runAction(); });
    onStateEntered(QStringLiteral("PsActionDone"), [this] { actionDone(); });
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    startStatesMachine();

    declareStepSpecialCommand(QStringLiteral("skipStep"),
        [this](const QVariantMap &data) { cmdSkip(QStringLiteral("skipStep"), data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"),
        [this](const QVariantMap &data) { cmdSkip(QStringLiteral("skipAction"), data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartPicking::~DCmdStartPicking() = default;

QSharedPointer<ICommand> DCmdStartPicking::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartPicking>(new DCmdStartPicking(parameters, parent()));
}

bool DCmdStartPicking::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readCommonStepKeys();
    buildActionList(readActionMaps());
    // Despite its key, the value is compared with the action ids and is not used as a number. An
    // empty or unknown id starts at the first action.
    const QString resumeAt = getParameterValue(QStringLiteral("currentActionIndex"), QString()).toString();
    m_startIndex = 0;
    for (int index = 0; !resumeAt.isEmpty() && index < actionCount(); ++index) {
        if (actionAt(index) && actionAt(index)->id() == resumeAt) {
            m_startIndex = index;
            break;
        }
    }
    m_currentIndex = m_startIndex;
    // Starts level with the resume point, so that actions before it do not count as newly picked.
    // Resuming at the second of three actions gives 1 here and a quantity of 2 for the tool.
    m_pickedUpTo = m_startIndex;
    m_onDuration = getParameterValue(QStringLiteral("onDuration"), 0).toInt();
    m_channel = getParameterValue(QStringLiteral("channel"), QString()).toString();

    const QVariantMap tools = getParameterValue(QStringLiteral("tools"), QVariantMap()).toMap();
    if (!tools.contains(QStringLiteral("tool")) || tools.value(QStringLiteral("tool")).toString().isEmpty())
        return refuseStart(QStringLiteral("Step does not contain a main tool"));

    submitChartEvent(QStringLiteral("TrIsSequential"));
    return true;
}

// Clamped before the cast to unsigned: with 3 actions, index 1 leaves 2, and an index beyond the
// end gives 0 instead of wrapping to a huge number.
uint DCmdStartPicking::remainingFrom(int index) const
{
    return uint(std::max(0, actionCount() - index));
}

void DCmdStartPicking::startPicking()
{
    QVariantMap returns { { c_stepId, stepId() }, { QStringLiteral("actionsNumber"), uint(actionCount()) },
        { QStringLiteral("isContinue"), isContinueReported() } };
    returns.insert(c_toolsData,
        //% "Pick-to-light position"
        toolFieldList({ fieldDefinition(QStringLiteral("id"), QT_TRID_NOOP("DCmdStartPicking_Pick_to_light")),
            //% "Quantity to pick"
            fieldDefinition(QStringLiteral("quantity"), QT_TRID_NOOP("DCmdStartPicking_Quantity_to_pick")) }));
    sendStepEvent(QStringLiteral("stepStarted"), returns);

    if (actionCount() == 0) {
        D_LOG(critical) << "ERROR: step doesn't contain actions";
        submitChartEvent(c_trNoActionAvailable);
        return;
    }
    // An instruction that is already open is kept; a second one would count the same picks again.
    if (toolInstructionId() != 0)
        return;
    const quint64 id = startToolInstruction(QStringLiteral("startPicking"),
        { { QStringLiteral("channel"), m_channel }, { QStringLiteral("onDuration"), m_onDuration },
            { QStringLiteral("quantity"), remainingFrom(m_startIndex) } },
        DReplyCallback(this, &DCmdStartPicking::rplPicking));
    // Zero means that no instruction was started, and then the chart is not sent on to the first
    // action.
    if (id != 0)
        submitChartEvent(QStringLiteral("TrStartAction"));
}

void DCmdStartPicking::runAction()
{
    // A skip may have been asked for while the chart was in a state that did not take its event,
    // so it is submitted again here before another action is announced.
    if (m_skipPending) {
        submitChartEvent(c_trSkipStep);
        return;
    }
    if (m_currentIndex >= actionCount()) {
        D_LOG(critical) << "ERROR: DCmdStartPicking invalid action index";
        return;
    }
    m_currentAction = actionAt(m_currentIndex);
    if (m_currentAction)
        m_currentAction->setStatus(Action::IN_PROGRESS);
    const QVariantMap returns { { c_stepId, stepId() },
        { c_actionId, m_currentAction ? m_currentAction->id() : QString() },
        { c_toolsData,
            QVariantMap { { QStringLiteral("tool.quantity.target"), remainingFrom(m_currentIndex) },
                { QStringLiteral("tool.id.target"), m_channel } } },
        { QStringLiteral("isContinue"), isContinueReported() } };
    sendStepEvent(QStringLiteral("actionStarted"), returns);
    sendStepEvent(QStringLiteral("actionReady"), returns);
    // The count may already have passed this action too (one reply for several picks).
    if (m_pickedUpTo > m_currentIndex)
        submitChartEvent(QStringLiteral("TrActionFinished"));
}

bool DCmdStartPicking::rplPicking(quint64 instructionId, const QVariantMap &reply)
{
    // Replies of another instruction, or those that arrive once the step is ending, must not move
    // the counters.
    if (instructionId != toolInstructionId() || m_stepEnding)
        return true;
    const int picked = reply.value(QStringLiteral("pickedElements")).toInt();
    setDoneOk(reply.value(c_doneOk).toBool());
    // The tool counts from the start of its instruction, so the resume index is added: resumed at
    // 1 with 2 picked, 3 is reached. The cap keeps an excess count within the list, and a repeated
    // count ends below without a second event.
    const int reached = std::min(picked + m_startIndex, actionCount());
    if (reached <= m_pickedUpTo)
        return true;
    m_pickedUpTo = reached;
    // Only PsRunAction takes it; elsewhere the next action's entry catches up.
    submitChartEvent(QStringLiteral("TrActionFinished"));
    return true;
}

// Reads m_currentAction without a check, so callers must make sure it is set, and must set its
// status first because the map includes it.
QVariantMap DCmdStartPicking::actionResultMap(bool actionDoneOk) const
{
    return { { c_actionId, m_currentAction->id() }, { c_doneOk, actionDoneOk },
        { c_status, int(m_currentAction->getStatus()) }, { c_stepId, stepId() },
        { QStringLiteral("results"), QVariantMap { { QStringLiteral("pickingDone"), m_currentAction->getLabel() } } } };
}

void DCmdStartPicking::reportActionDone(bool skipped)
{
    // A skipped action keeps its SKIP status and its place, so it still counts as remaining. With
    // 3 actions at index 0, a pick reports 2 remaining and a skip reports 3.
    if (!skipped) {
        m_currentAction->setStatus(Action::DONE);
        ++m_currentIndex;
    }
    const uint remaining = remainingFrom(m_currentIndex);
    sendStepEvent(QStringLiteral("actionChanged"),
        { { c_actionId, m_currentAction->id() }, { c_stepId, stepId() },
            { c_toolsData,
                QVariantMap { { QStringLiteral("tool.quantity.target"), remaining },
                    { QStringLiteral("tool.quantity.current"), remaining } } } });
    sendStepEvent(QStringLiteral("actionFinished"), actionResultMap(true));
}

void DCmdStartPicking::actionDone()
{
    if (!m_currentAction) {
        D_LOG(critical) << "DCmdStartPicking::actionDone: m_currentAction is null";
        submitChartEvent(c_trNoActionAvailable);
        return;
    }
    reportActionDone(false);
    // The tool's "doneOk" alone is not enough while counted picks are unreported: if one reply
    // brings 3 picks and "doneOk", the chart goes through the action state again at index 1 and 2,
    // and ends at 3.
    const bool allPicked = m_currentIndex >= actionCount() || (doneOk() && m_currentIndex >= m_pickedUpTo);
    submitChartEvent(allPicked ? c_trNoActionAvailable : QStringLiteral("TrRunAction"));
}

void DCmdStartPicking::stepDone()
{
    // Set before the instruction is stopped, so that a reply arriving during the stop is ignored
    // by rplPicking().
    m_stepEnding = true;
    stopToolInstruction();
    // toolLost() has already sent "stepFinished", so only the chart is brought to its end here and
    // the step is not reported twice.
    if (m_toolLostReported) {
        submitChartEvent(QStringLiteral("TrStepFinished"));
        return;
    }
    if (m_reworkQuit) {
        if (!m_currentAction)
            D_LOG(critical) << "DCmdStartPicking::stepDone: m_currentAction is null in rework quit";
        else
            sendStepEvent(QStringLiteral("actionLeaved"), actionResultMap(doneOk()));
    }
    // A rework that was called off counts as a good end, even when the picks were not completed.
    sendStepFinished({ { c_stepId, stepId() }, { c_doneOk, doneOk() || m_reworkQuit },
        { c_toolsData, QVariantMap() }, { QStringLiteral("results"), QVariantMap() } });
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

// Sends the failure reports itself and sets m_toolLostReported, so that stepDone() does not send
// them again when the chart gets there.
void DCmdStartPicking::toolLost()
{
    m_stepEnding = true;
    m_toolLostReported = true;
    setDoneOk(false);
    // Reported at once: a failed instruction has the command base finish the command right after.
    // Only the action being picked fails; one finished already keeps its report.
    if (m_currentAction && m_currentAction->getStatus() == Action::IN_PROGRESS) {
        m_currentAction->setStatus(Action::FAILED);
        sendStepEvent(QStringLiteral("actionFinished"), actionResultMap(false));
    }
    sendStepFinished({ { c_stepId, stepId() }, { c_doneOk, false }, { c_toolsData, QVariantMap() },
        { QStringLiteral("results"), QVariantMap() } });
    submitChartEvent(c_trNoActionAvailable);
}

void DCmdStartPicking::cmdSkip(const QString &command, const QVariantMap &data)
{
    if (!isOwnStep(data) || m_stepEnding)
        return;
    setDoneOk(false);
    if (m_currentAction)
        m_currentAction->setStatus(Action::SKIP);
    // A skipped step reports the element it was waiting for; a skipped action ends the step without a word.
    if (command == QLatin1String("skipStep") && m_currentAction)
        reportActionDone(true);
    // Kept as a flag besides the event, for runAction() to find if the chart cannot take the event
    // now.
    m_skipPending = true;
    submitChartEvent(c_trSkipStep);
}

void DCmdStartPicking::cmdRework(const QVariantMap &data)
{
    // Only an order that carries "reworkMode" as false ends the step; one that switches the mode
    // on, or lacks the key, changes nothing.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool()
        || m_stepEnding)
        return;
    m_reworkQuit = true;
    submitChartEvent(c_trNoActionAvailable);
}

} // namespace PickingStep
