/*
 * Runs one background watch of a tool's inputs. executeTheCommand() opens a listening for each
 * action and keeps its instruction id; the replies then arrive in rplInputState(), which updates
 * m_inputStates and tests the combination over all of it. An abort request does not end the watch:
 * the listenings stay open until a skip, the runner's stop or a failed listening leads to
 * stepDone(). There m_reported lets a single final report out. The verdict travels through
 * doneOk(), so it has to be set before stepDone() is called.
 */
#include "d_cmd_startStep.h"

#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>

namespace InputPollingStep {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");
const QString c_stepId = QStringLiteral("stepId");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_stepExecOrder = QStringLiteral("stepExecOrder");
constexpr int c_listeningTimeoutMs = 5000;
constexpr int c_recurrentIntervalMs = 100;

//! The tool's edge code for a step condition: the two levels are exchanged.
QString edgeOf(const QString &condition)
{
    if (condition == QLatin1String("HL"))
        return QStringLiteral("LL");
    if (condition == QLatin1String("LL"))
        return QStringLiteral("HL");
    // Other conditions pass unchanged: "RE" stays "RE" and "FE" stays "FE".
    return condition;
}

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Gpio input polling step"), parameters, parent)
{
    // Single shot matters because sendPendingEvent() does not empty m_pendingEvent: a repeating
    // timer would send the same request again.
    m_startDelay.setSingleShot(true);
    m_startDelay.setInterval(c_startDelayMs);
    connect(&m_startDelay, &QTimer::timeout, this, &DCmdStartStep::sendPendingEvent);

    // A watch that is stopped without the combination ever being met keeps this value and so
    // reports OK.
    setDoneOk(true);
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
}

DCmdStartStep::DCmdStartStep(QObject *parent)
    : DCmdStartStep(QVariantMap(), parent)
{
}

DCmdStartStep::~DCmdStartStep() = default;

QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    // The clone gets the same parent as the prototype.
    return QSharedPointer<DCmdStartStep>(new DCmdStartStep(parameters, parent()));
}

bool DCmdStartStep::executeTheCommand()
{
    const bool started = commandExecute();
    if (!started)
        return started;
    readCommonStepKeys();
    // The list has to be built first: actionCount() and actions() below read it.
    buildActionList(getParameterValue(QStringLiteral("actions"), QVariantList()).toList());

    // This comes before the first event and the first instruction, so a refused start leaves no
    // listening to stop, and finishTheCommand() sends no final report for it.
    if (getParameterValue(QStringLiteral("tools"), QVariantMap()).toMap().isEmpty())
        return refuseStart(QStringLiteral("Step does not contain tools"));

    m_combination = DStepInputCombination::fromName(getParameterValue(QStringLiteral("combination"), QString()).toString());
    m_numberOfActions = static_cast<quint32>(actionCount());
    m_stepExecOrder = getStepExecOrder();
    m_nokOnActivation = getParameterValue(QStringLiteral("nokOnActivation"), true).toBool();
    const QVariantMap media = getParameterValue(QStringLiteral("mediaData"), QVariantMap()).toMap();
    m_mediaData = DMediaData::setFromSequenceStepMap({ { QStringLiteral("mediaData"), media } }, nullptr, this);

    sendStepEvent(QStringLiteral("stepStarted"),
        { { c_stepId, stepId() }, { QStringLiteral("actionsNumber"), m_numberOfActions },
            { QStringLiteral("toolsData"), QVariantList() }, { QStringLiteral("isContinue"), isContinueReported() } });
    // Nothing is watched and the delay timer is not started, but the command still counts as
    // started. A later skip or stop then sends "stepFinished" without action events.
    if (actionCount() == 0) {
        D_LOG(critical) << "ERROR: step doesn't contain actions";
        return started;
    }

    for (const QSharedPointer<Action> &action : actions().m_items) {
        if (!action)
            continue;
        const QVariantMap parameters = action->getParameters();
        // The returned id is what ties a later reply to its input, as the reply handler gets the
        // id and not the channel.
        const quint64 id = addInstruction(parameters.value(QStringLiteral("role")).toString(),
            QStringLiteral("startListening"),
            { { c_channel, parameters.value(c_channel) },
                { QStringLiteral("edge"), edgeOf(parameters.value(QStringLiteral("condition")).toString()) },
                { QStringLiteral("recurrentInterval"), c_recurrentIntervalMs } },
            c_listeningTimeoutMs, DReplyCallback(this, &DCmdStartStep::rplInputState));
        if (id == 0) {
            // An input that is not watched would never count: the watch is lost from the start.
            D_LOG(critical) << "ERROR: The listening of the channel" << parameters.value(c_channel).toString()
                            << "could not be sent: the step ends not OK";
            // The verdict comes before stepDone(), which copies it into each event. Listenings
            // opened by earlier turns of the loop are stopped there too; this action and those
            // after it have no state yet.
            setDoneOk(false);
            stepDone();
            return started;
        }
        // An input counts as inactive until its first reply.
        m_inputStates.insert(id, false);
        // The final report starts from an action, which knows its channel and not its instruction
        // id; this map leads from one to the other.
        m_channels.insert(parameters.value(c_channel).toString(), id);
    }
    // "doneOk" is a fixed true here and says nothing about the final verdict.
    sendStepEvent(QStringLiteral("stepInBackground"), { { c_stepId, stepId() }, { c_doneOk, true } });
    m_startDelay.start();
    return started;
}

bool DCmdStartStep::rplInputState(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.contains(c_value)) {
        D_LOG(critical) << "ERROR: Reply data does not contain value key";
        return false;
    }
    // Inserting an unknown id would add an input that no action stands for and could raise the
    // active count. Replies that arrive after stopAllInstructions() has emptied the map also end
    // here.
    if (!m_inputStates.contains(instructionId)) {
        D_LOG(critical) << "ERROR: Received an un managed instruction id";
        return false;
    }
    // The newest level replaces the old one, so an input can go back to inactive, and the
    // combination is tested afresh on each valid reply.
    m_inputStates.insert(instructionId, reply.value(c_value).toBool());
    if (!isCombinationMet())
        return true;

    // With "nokOnActivation" true the verdict becomes not OK, with false it is OK. It stays so
    // when the inputs later fall back, since no reply resets it.
    setDoneOk(!m_nokOnActivation);
    const QVariantMap request { { QStringLiteral("eventType"), QStringLiteral("abortSequence") },
        { QStringLiteral("message"),
            m_mediaData ? m_mediaData->getInstructionsText(reply.value(QStringLiteral("parameters")).toMap()) : QString() },
        { QStringLiteral("title"), label() },
        { QStringLiteral("image"), m_mediaData ? m_mediaData->getTargetMediaSource() : QString() } };
    if (m_startDelay.isActive())
        m_pendingEvent = request;
    else
        sendStepEvent(QStringLiteral("stepEvent"), request);
    return true;
}

bool DCmdStartStep::isCombinationMet() const
{
    // Just the number of active inputs counts, not which ones: with two actions and one input
    // active, isMet() receives 1 and 2.
    const int active = static_cast<int>(std::count(m_inputStates.cbegin(), m_inputStates.cend(), true));
    return DStepInputCombination::isMet(m_combination, active, static_cast<int>(m_numberOfActions));
}

void DCmdStartStep::sendPendingEvent()
{
    // An empty map means that no reply met the combination during the delay.
    if (!m_pendingEvent.isEmpty())
        sendStepEvent(QStringLiteral("stepEvent"), m_pendingEvent);
}

void DCmdStartStep::cmdSkip(const QVariantMap &data)
{
    // After the report the verdict must stay as it was sent, so a late skip does not even reach
    // setDoneOk().
    if (!isOwnStep(data) || m_reported)
        return;
    // A skip gives the same verdict as an activation, even if no input was ever active: not OK by
    // default, OK when "nokOnActivation" is false.
    setDoneOk(!m_nokOnActivation);
    stepDone();
}

void DCmdStartStep::stepDone()
{
    if (m_reported)
        return;
    // Set before any event goes out, so a call that comes in while the events are being sent
    // returns at the check above.
    m_reported = true;
    const QList<QSharedPointer<Action>> &list = actions().m_items;
    for (int i = 0; i < list.size(); ++i) {
        const QSharedPointer<Action> &action = list.at(i);
        if (!action) {
            D_LOG(debug) << "void DCmdStartStep::stepDone()" << "Action" << i << "/" << list.size() << "is NULL";
            continue;
        }
        QVariantMap map { { c_doneOk, doneOk() }, { c_stepId, stepId() }, { QStringLiteral("toolsData"), QVariantMap() },
            { QStringLiteral("actionId"), action->id() }, { c_stepExecOrder, m_stepExecOrder },
            { QStringLiteral("status"), doneOk() ? c_statusDone : c_statusFailed } };
        const QString channel = action->getParameter(c_channel).toString();
        // An action whose listening was never opened has no entry here and is reported without
        // "results". The states are read now because sendPollingFinished() empties them.
        if (!channel.isEmpty() && m_channels.contains(channel)) {
            const bool active = m_inputStates.value(m_channels.value(channel), false);
            map.insert(QStringLiteral("results"),
                QVariantMap { { c_value, active ? QStringLiteral("ON") : QStringLiteral("OFF") } });
        }
        sendStepEvent(isContinue() ? QStringLiteral("actionLeaved") : QStringLiteral("actionStarted"), map);
        sendStepEvent(QStringLiteral("actionFinished"), map);
    }
    sendPollingFinished();
}

void DCmdStartStep::sendPollingFinished()
{
    if (!m_inputStates.isEmpty())
        stopAllInstructions();
    sendStepFinished({ { c_stepId, stepId() }, { QStringLiteral("stepPollingFinished"), true }, { c_doneOk, doneOk() },
        { c_stepExecOrder, m_stepExecOrder }, { QStringLiteral("results"), QVariantMap { { c_doneOk, doneOk() } } } });
}

void DCmdStartStep::stopAllInstructions()
{
    for (auto it = m_inputStates.cbegin(); it != m_inputStates.cend(); ++it)
        stopTheInstruction(it.key());
    // Emptying the map turns away late replies and keeps a second pass from stopping the same
    // instructions again.
    m_inputStates.clear();
}

bool DCmdStartStep::finishTheCommand(bool &done)
{
    // A listening that failed finishes the command through here while the
    // step watches: the watch is lost, so the step ends not OK, and the
    // runner's stop then finishes the command.
    if (hasEndedUndone() && !m_reported) {
        D_LOG(critical) << "ERROR: A listening of the tool failed: the input polling ends not OK";
        setDoneOk(false);
        stepDone();
        // The command is not finished yet. As m_reported is now set, the next call skips this
        // branch and reaches commandFinish().
        return true;
    }
    // An abort request still held back is dropped here, as the timer will no longer fire.
    m_startDelay.stop();
    // A refused start reported everything there was to report.
    if (!isStartRefused())
        stepDone();
    return commandFinish(done);
}

} // namespace InputPollingStep
