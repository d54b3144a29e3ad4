/*
 * Runs one user-input step, from reading the step map to the final report. After the start, each
 * "userInput" answer is judged by the rule of the action type: a number against limits, a string
 * against patterns, or just any text. A refused answer sends an error to the panel and leaves the
 * step open for another try; an accepted one is stored as a sequence parameter. Acceptance, skip
 * and the end of a rework all set m_answered, so the first of them wins, and submit "TrStepDone";
 * stepDone() sends the reports when the chart enters "PsStepDone".
 */
#include "d_cmd_start_userInput.h"
#include <utilities/json/json_tools.h>

#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>

namespace UserInputStep {

namespace {

const QString c_number = QStringLiteral("number");
const QString c_string = QStringLiteral("string");
const QString c_none = QStringLiteral("none");
// Names the command that brings an answer and also the key of the answer in that command, in the
// earlier results and in the reports.
const QString c_userInput = QStringLiteral("userInput");
// Written on each action by answerString() and read back by stepDone() to choose which actions to
// report.
const QString c_hasMatch = QStringLiteral("hasMatch");

// Any sets no limit. It is also the fallback for a condition text missing from m_conditionCodes.
enum Code { Any = 0, Inf = 1, InfEq = 2, Sup = 3, SupEq = 4, Equal = 5, Different = 6, Between = 7, Outside = 8 };

//! Numbers the panel's maps of every instance of the plug-in: instances run on threads of their own.
std::atomic<int> s_dummyCounter { 0 };

} // namespace

DCmdStartUserInput::DCmdStartUserInput(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("User input step"), parameters, parent)
    , m_statesMachine(QSharedPointer<UserInputStatesMachine>::create())
    , m_conditionCodes { { QString(), Any },          { QStringLiteral("INF"), Inf }, { QStringLiteral("IEQ"), InfEq },
                         { QStringLiteral("SUP"), Sup }, { QStringLiteral("SEQ"), SupEq }, { QStringLiteral("EQU"), Equal },
                         { QStringLiteral("DIF"), Different }, { QStringLiteral("BTW"), Between },
                         { QStringLiteral("OUT"), Outside } }
{
    // The chart is set and its state handler registered before the chart is started.
    setStatesMachine(m_statesMachine);
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    startStatesMachine(false);

    declareStepSpecialCommand(c_userInput, [this](const QVariantMap &data) { cmdRcvUserInput(data); });
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    // Both skips share one handler, so skipping a single action ends the whole step.
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartUserInput::DCmdStartUserInput(QObject *parent)
    : DCmdStartUserInput(QVariantMap(), parent)
{
}

// Only the parent is passed on: the clone gets a chart of its own and starts unanswered.
QSharedPointer<ICommand> DCmdStartUserInput::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartUserInput>::create(parameters, parent());
}

// Both refusals come before "stepStarted" is sent, so a step with a wrong type or a number without
// an action is never announced from here.
bool DCmdStartUserInput::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readCommonStepKeys();
    const QVariantList actionMaps = readActionMaps();
    buildActionList(actionMaps);

    // A rework shows the earlier answer again, taken from the first result of the first action:
    // [{"userInput": 42}] gives the text "42". Anything that is not an array starting with an
    // object leaves m_restoredText as it is.
    if (reworkMode() && !actionMaps.isEmpty()) {
        const QString lastResults = actionMaps.first().toMap().value(QStringLiteral("lastResults")).toString();
        const QJsonArray results = JsonTools::parseDocument(lastResults.toUtf8()).array();
        if (!results.isEmpty() && results.first().isObject()) {
            const QJsonObject first = results.first().toObject();
            if (first.contains(c_userInput))
                m_restoredText = first.value(c_userInput).toVariant().toString();
        }
    }

    // A missing action is only logged at this point: the types "string" and "none" can go on
    // without one, while "number" is refused further down.
    m_currentAction = actionAt(0);
    if (!m_currentAction)
        D_LOG(critical) << "ERROR: No current action for step" << stepId();

    m_saveIn = getParameterValue(QStringLiteral("saveIn")).toString();
    m_operator = getParameterValue(QStringLiteral("operator")).toString();
    m_actionType = getParameterValue(QStringLiteral("actionType")).toString();
    const QVariantMap media { { QStringLiteral("mediaData"), getParameterValue(QStringLiteral("mediaData")).toMap() } };
    m_mediaData = DMediaData::setFromSequenceStepMap(media, nullptr, this);

    if (m_actionType != c_string && m_actionType != c_number && m_actionType != c_none)
        return refuseStart(QStringLiteral("action does not have a correct type"));
    if (m_actionType == c_number && !m_currentAction)
        return refuseStart(QStringLiteral("No current action for step %1: a number has no condition to meet").arg(stepId()));

    sendStepStarted(actionCount());
    sendUpdateSequenceParameters();
    submitChartEvent(QStringLiteral("TrStartInput"));
    return true;
}

// Fills the panel: the instructions are rendered with the parameters just received, and the
// restored text goes along each time. Without media, the instructions and the image are empty
// strings.
void DCmdStartUserInput::cmdRcvSeqParameters(const QVariantMap &data)
{
    if (!data.contains(QStringLiteral("parameters")))
        return;
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();
    sendStepEvent(QStringLiteral("stepReturn"),
                  { { QStringLiteral("placeholderText"), label() },
                    { QStringLiteral("instructionMessage"), m_mediaData ? m_mediaData->getInstructionsText(parameters) : QString() },
                    { QStringLiteral("imageSource"), m_mediaData ? m_mediaData->getTargetMediaSource() : QString() },
                    { QStringLiteral("text"), m_restoredText } });
}

void DCmdStartUserInput::cmdRcvUserInput(const QVariantMap &data)
{
    if (!data.contains(c_userInput) || m_answered)
        return;
    const QString answer = data.value(c_userInput).toString();
    // Kept before the answer is judged: if "12" is refused and the operator then skips, the
    // reports still carry "12".
    m_lastAnswer = answer;
    if (m_actionType == c_number)
        answerNumber(answer);
    else if (m_actionType == c_string)
        answerString(answer);
    else if (m_actionType == c_none)
        answerNone(answer);
    else
        D_LOG(critical) << "ERROR: Invalid action type for step" << stepId();
}

void DCmdStartUserInput::answerNumber(const QString &answer)
{
    bool isInteger = false;
    // Only whole decimal numbers within the range of int pass; "3.5", "0x10" and an empty text are
    // refused as not numeric.
    const int value = answer.toInt(&isInteger, 10);
    if (!isInteger) {
        //% "The value is not a number"
        refuse(qtTrId("ERROR_Not_numeric_value"));
        return;
    }
    if (!m_currentAction) {
        D_LOG(critical) << "DCmdStartUserInput::cmdRcvUserInput: null currentAction in NUMBER mode";
        refuse(QStringLiteral("Internal error: null action"));
        return;
    }
    // A limit that is missing or not numeric reads as 0, so "INF" without a "limit1" accepts
    // negative values only.
    const int limit1 = m_currentAction->getParameter(QStringLiteral("limit1")).toInt();
    const int limit2 = m_currentAction->getParameter(QStringLiteral("limit2")).toInt();
    const QString condition = m_currentAction->getParameter(QStringLiteral("condition")).toString();
    bool inRange = true;
    switch (m_conditionCodes.value(condition, Any)) {
    case Inf: inRange = value < limit1; break;
    case InfEq: inRange = value <= limit1; break;
    case Sup: inRange = value > limit1; break;
    case SupEq: inRange = value >= limit1; break;
    case Equal: inRange = value == limit1; break;
    case Different: inRange = value != limit1; break;
    // Both limits belong to the range: with 2 and 5, the values 2 and 5 pass and 6 does not.
    case Between: inRange = limit1 <= value && value <= limit2; break;
    // The exact opposite of "BTW": with 2 and 5, the values 1 and 6 pass while 2 and 5 are
    // refused.
    case Outside: inRange = value < limit1 || value > limit2; break;
    default: break;
    }
    if (inRange)
        accept(value);
    else
        //% "The value is out of range"
        refuse(qtTrId("ERROR_Out_of_range_value"));
}

// Tests the answer against every action's pattern without stopping early, because stepDone() needs
// the match flag of each. Null actions are logged and do not count. With no action at all, "AND"
// accepts and any other operator refuses.
void DCmdStartUserInput::answerString(const QString &answer)
{
    bool all = true;
    bool any = false;
    const QList<QSharedPointer<Action>> list = actions().m_items;
    for (int i = 0; i < list.size(); ++i) {
        const QSharedPointer<Action> &action = list.at(i);
        if (!action) {
            D_LOG(critical) << "DCmdStartUserInput::cmdRcvUserInput: null action at index" << i;
            continue;
        }
        const QRegularExpression pattern(action->getParameter(QStringLiteral("reg_string")).toString());
        // A pattern matches anywhere in the answer: "12" matches "A123" unless it is anchored. An
        // invalid pattern counts as no match.
        const bool matched = pattern.isValid() && pattern.match(answer).hasMatch();
        // Set anew for each answer, so flags left by a refused try do not survive into the next.
        action->setParameter(c_hasMatch, matched);
        all = all && matched;
        any = any || matched;
    }
    // Every operator other than "AND" works as an "or": with one match out of two patterns, "AND"
    // refuses and the rest accept.
    const bool accepted = m_operator == QStringLiteral("AND") ? all : any;
    setDoneOk(accepted);
    if (accepted)
        accept(answer);
    else
        refuse(stepErrorMessage());
}

void DCmdStartUserInput::answerNone(const QString &answer)
{
    if (answer.isEmpty())
        refuse(stepErrorMessage());
    else
        accept(answer);
}

// The result has to be set before "TrStepDone" is submitted, since stepDone() reads it for the
// reports.
void DCmdStartUserInput::accept(const QVariant &value)
{
    m_answered = true;
    storeSequenceParameter(m_saveIn, value, QStringLiteral("User input step %1").arg(stepId()));
    setDoneOk(true);
    submitChartEvent(QStringLiteral("TrStepDone"));
}

// The counter makes each map differ from the one before, even when the same message is sent twice
// in a row.
void DCmdStartUserInput::refuse(const QString &message)
{
    sendStepEvent(QStringLiteral("stepReturn"),
                  { { QStringLiteral("errorMessage"), message }, { QStringLiteral("dummy"), ++s_dummyCounter } });
}

QString DCmdStartUserInput::stepErrorMessage() const
{
    return getParameterValue(QStringLiteral("errorMessage"), QStringLiteral("Invalid input value")).toString();
}

void DCmdStartUserInput::cmdSkip(const QVariantMap &data)
{
    if (!isOwnStep(data) || m_answered)
        return;
    m_answered = true;
    // The result and the skip mark are set before the event, because stepDone() takes the status
    // from them.
    setDoneOk(false);
    m_skipped = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

// Acts only when "reworkMode" is present and false. The step then ends without action events and
// its result is left untouched.
void DCmdStartUserInput::cmdRework(const QVariantMap &data)
{
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool() || m_answered)
        return;
    m_answered = true;
    m_reworkEnded = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartUserInput::stepDone()
{
    const QVariantMap returns = finalReturns({ { c_userInput, m_lastAnswer } });
    if (!m_reworkEnded) {
        if (m_actionType == c_string) {
            const int status = m_skipped ? c_statusSkip : (doneOk() ? c_statusDone : c_statusFailed);
            for (const QSharedPointer<Action> &action : qAsConst(actions().m_items)) {
                if (!action || !action->containsParameter(QStringLiteral("id")))
                    continue;
                // After an accepted answer only the matching actions are reported: with "or" and
                // one match out of two, one action gets events. A skip reports every action that
                // has an id.
                if (m_skipped || action->getParameter(c_hasMatch).toBool())
                    sendActionEvents(returns, action->id(), doneOk(), status);
            }
        } else if (actionCount() > 0) {
            // For "number" and "none" only the first action is reported, however many the step
            // has.
            const QSharedPointer<Action> first = actionAt(0);
            if (!first)
                D_LOG(critical) << "DCmdStartUserInput::stepDone: null action at index 0";
            else
                sendActionEvents(returns, first->id(), doneOk(), m_skipped ? c_statusSkip : c_statusDone);
        }
    }
    // Sent for every ending, a rework included, and before the event that moves the chart on.
    sendStepFinished(returns);
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

} // namespace UserInputStep
