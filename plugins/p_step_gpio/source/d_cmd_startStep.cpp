/*
 * Runs one GPIO step of a sequence, which either listens to input channels or sets output channels
 * through a tool. executeTheCommand reads the parameters; an input step then moves its state chart
 * on directly, while an output step first waits for the sequence parameters. Entering PsInput or
 * PsOutput sends one instruction per action, and rplIoState collects the replies in m_values,
 * keyed by instruction id, until the combination is met. stepDone then finishes an input step at
 * once but holds an output step on a timer. finishTheStep reports the actions and the step, and
 * finishTheCommand later ends the command itself.
 */
#include "d_cmd_startStep.h"

#include "gpio_states_machine.h"

#include <sequencer/run/action.h>
#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace GpioStep {

namespace {

const QString c_digitalInput = QStringLiteral("digitalInput");
const QString c_digitalOutput = QStringLiteral("digitalOutput");
const QString c_switch = QStringLiteral("SWITCH");
const QString c_pulse = QStringLiteral("PULSE");
const QString c_channel = QStringLiteral("channel");
const QString c_state = QStringLiteral("state");
const QString c_value = QStringLiteral("value");
const QString c_duration = QStringLiteral("duration");
const QString c_dutyCycle = QStringLiteral("dutyCycle");
// Key of a map in the sequence parameters that goes from tool key to a list of channel records. An
// output step reads it in cmdRcvSeqParameters and sends it back, updated, from stepDone.
const QString c_outputState = QStringLiteral("OUTPUT_STATE");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_updateSequenceParameters = QStringLiteral("updateSequenceParameters");
constexpr int c_toolTimeoutMs = 5000;
// The tool gets this long to take the stop of its instructions before the order ends.
constexpr int c_finishDelayMs = 500;

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Gpio step"), parameters, parent)
{
    setStatesMachine(QSharedPointer<QScxmlStateMachine>(new GpioStatesMachine));
    // The handlers are registered before the chart starts, so that no state entry can pass without
    // its handler running.
    onStateEntered(QStringLiteral("PsInput"), [this] { onInputEntered(); });
    onStateEntered(QStringLiteral("PsOutput"), [this] { onOutputEntered(); });
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    // This chart is not traced: its moves show in the step's own events.
    startStatesMachine(false);

    declareStepSpecialCommand(
        QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    // Skipping an action shares the handler of skipping the step: it ends the whole step, not just
    // one action.
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartStep::DCmdStartStep(QObject *parent)
    : DCmdStartStep(QVariantMap(), parent)
{
}

DCmdStartStep::~DCmdStartStep() = default;

QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    // Only the given parameters and the parent go into the new command. Run state such as m_values
    // or m_finished is not carried over.
    return QSharedPointer<DCmdStartStep>(new DCmdStartStep(parameters, parent()));
}

bool DCmdStartStep::isInput() const
{
    // m_type is filled by executeTheCommand, so the answer means something only after that has
    // read the parameters.
    return m_type == c_digitalInput;
}

bool DCmdStartStep::executeTheCommand()
{
    if (!commandExecute())
        return false;
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::executeTheCommand: m_statesMachine is null";
        return false;
    }
    // The action list has to be built before actionCount() is read. m_numberOfActions is later
    // both reported in stepStarted and used as the total when the combination is judged.
    readCommonStepKeys();
    buildActionList(readActionMaps());
    m_numberOfActions = static_cast<quint32>(actionCount());

    m_timeoutValue = getParameterValue(QStringLiteral("timeout"), 0).toInt();
    m_saveIn = getParameterValue(QStringLiteral("saveIn")).toString();
    const QVariantMap tools = getParameterValue(QStringLiteral("tools")).toMap();
    // This check must stay ahead of tools.first() below, which may not be called on an empty map.
    if (tools.isEmpty())
        return refuseStart(QStringLiteral("Step does not contain tools"));

    const QVariantMap media = getParameterValue(QStringLiteral("mediaData")).toMap();
    m_mediaData = DMediaData::setFromSequenceStepMap({ { QStringLiteral("mediaData"), media } }, nullptr, this);
    // A QVariantMap is sorted by key, so with several tools this takes the value under the lowest
    // key. It is the key under which recordOutputStates files the channel records.
    m_toolKey = tools.first().toString();

    m_type = getParameterValue(QStringLiteral("type")).toString();
    m_combination = DStepInputCombination::fromName(getParameterValue(QStringLiteral("combination"), QString()).toString());
    m_nonBlocking = getParameterValue(QStringLiteral("non-blocking")).toBool();

    // An input step can go on right away. An output step gets no chart event here: TrIsOutput is
    // submitted by cmdRcvSeqParameters, once the current OUTPUT_STATE is known.
    if (m_type == c_digitalInput) {
        submitChartEvent(QStringLiteral("TrIsInput"));
    } else if (m_type == c_digitalOutput) {
        // Only output steps own this timer. It is started in stepDone, not here, so a "timeout" of
        // 2000 holds the outputs for two seconds after the step is done; a missing value gives 0,
        // which fires as soon as the event loop runs again.
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        m_timeout->setInterval(m_timeoutValue);
        connect(m_timeout, &QTimer::timeout, this, &DCmdStartStep::finishTheStep);
    } else {
        // Nothing would ever end such a step: the run is told at once.
        return refuseStart(QStringLiteral("Step type is incorrect"));
    }
    sendUpdateSequenceParameters();
    return true;
}

QVariantMap DCmdStartStep::startedReturns() const
{
    return { { QStringLiteral("stepId"), stepId() }, { QStringLiteral("actionsNumber"), m_numberOfActions },
        { QStringLiteral("toolsData"),
            QVariantList { QVariantMap { { QStringLiteral("role"), QStringLiteral("tool") },
                { QStringLiteral("data"), QVariantList() } } } },
        { QStringLiteral("isContinue"), isContinueReported() } };
}

// Both step types answer with the instruction text, resolved against the parameters received, and
// the image. For an output step this is also the trigger that lets it set its channels.
void DCmdStartStep::cmdRcvSeqParameters(const QVariantMap &data)
{
    if (!data.contains(QStringLiteral("parameters"))) {
        D_LOG(critical) << "ERROR: Sequence parameters does not contain parameter key parameters";
        return;
    }
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();
    sendStepEvent(QStringLiteral("stepReturn"),
        { { QStringLiteral("instructionMessage"), m_mediaData ? m_mediaData->getInstructionsText(parameters) : QString() },
            { QStringLiteral("imageSource"), m_mediaData ? m_mediaData->getTargetMediaSource() : QString() } });
    if (m_type != c_digitalOutput)
        return;
    // Stored before the chart event, because recordOutputStates adds to this map and stepDone
    // sends the whole of it back. The entries of other tools survive only by being kept here.
    m_outputState = parameters.value(c_outputState).toMap();
    if (!statesMachine()) {
        D_LOG(critical) << "DCmdStartStep::cmdRcvSeqParameters: m_statesMachine is null";
        return;
    }
    submitChartEvent(QStringLiteral("TrIsOutput"));
}

// Shared opening of both step types. A step without actions has no reply to wait for, so it goes
// straight to TrStepDone, and the false result tells the caller to send no instructions.
bool DCmdStartStep::announceStart()
{
    sendStepEvent(QStringLiteral("stepStarted"), startedReturns());
    if (actionCount() > 0)
        return true;
    D_LOG(critical) << "ERROR: step doesn't contain actions";
    submitChartEvent(QStringLiteral("TrStepDone"));
    return false;
}

void DCmdStartStep::onInputEntered()
{
    if (!announceStart())
        return;
    const QList<QSharedPointer<Action>> &list = actions().m_items;
    QVariantMap returns = startedReturns();
    // In stepStarted "toolsData" is a list with one tool entry; the action events sent below carry
    // an empty map under the same key.
    returns.insert(QStringLiteral("toolsData"), QVariantMap());
    // The list is walked from the end, so when two actions share a channel, the id left in
    // m_channels is that of the earlier action.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (!list.at(i))
            continue;
        const QVariantMap parameters = list.at(i)->getParameters();
        const quint64 id = addInstruction(parameters.value(QStringLiteral("role")).toString(),
            QStringLiteral("startListening"),
            { { c_channel, parameters.value(c_channel) }, { QStringLiteral("edge"), parameters.value(QStringLiteral("condition")) } },
            c_toolTimeoutMs, DReplyCallback(this, &DCmdStartStep::rplIoState));
        // An id of 0 counts as a failed instruction. Ids gained in earlier rounds are already in
        // m_values, so finishTheStep stops them: if the third of three fails, the first two are
        // stopped. The return keeps further instructions from being added to an ended step.
        if (id == 0) {
            endOnToolFailure();
            return;
        }
        // Each id is entered as false up front. rplIoState relies on this to recognise its own
        // instructions and to know how many reports to expect.
        m_values.insert(id, false);
        m_channels.insert(parameters.value(c_channel).toString(), id);
        returns.insert(QStringLiteral("actionId"), list.at(i)->id());
        sendStepEvent(QStringLiteral("actionStarted"), returns);
        sendStepEvent(QStringLiteral("actionReady"), returns);
    }
}

void DCmdStartStep::onOutputEntered()
{
    if (!announceStart())
        return;
    for (const QSharedPointer<Action> &action : actions().m_items) {
        if (!action)
            continue;
        const QVariantMap parameters = action->getParameters();
        const QString role = parameters.value(QStringLiteral("role")).toString();
        // A SWITCH action sends only its channel, while other states send level and timing too,
        // with defaults for what the action leaves out.
        const bool switching = parameters.value(c_state).toString() == c_switch;
        const quint64 id = switching
            ? addInstruction(role, QStringLiteral("switchValue"), { { c_channel, parameters.value(c_channel) } },
                c_toolTimeoutMs, DReplyCallback(this, &DCmdStartStep::rplIoState))
            : addInstruction(role, QStringLiteral("setValue"),
                { { c_channel, parameters.value(c_channel) }, { c_state, parameters.value(c_state) },
                    { c_value, parameters.value(c_value, 1) }, { c_duration, parameters.value(c_duration, 50000) },
                    { c_dutyCycle, parameters.value(c_dutyCycle, 50) } },
                c_toolTimeoutMs, DReplyCallback(this, &DCmdStartStep::rplIoState));
        if (id == 0) {
            endOnToolFailure();
            return;
        }
        m_values.insert(id, false);
        // A switched channel is not entered in m_channels, so recordOutputStates and the result
        // lookup in finishTheStep pass it over.
        if (!switching)
            m_channels.insert(parameters.value(c_channel).toString(), id);
    }
}

// Handles the replies of listening, setting and switching alike, told apart by their keys: "value"
// is looked at first, then "doneOk". Ids are checked against m_values, so a reply that comes after
// stopAllInstructions is logged and rejected.
bool DCmdStartStep::rplIoState(quint64 instructionId, const QVariantMap &reply)
{
    if (reply.contains(c_value)) {
        if (!m_values.contains(instructionId)) {
            D_LOG(critical) << "ERROR: Received an un managed instruction id";
            return false;
        }
        // The two maps serve different ends: m_values decides whether the combination is met,
        // m_lastValues holds the level that finishTheStep reports and saves.
        m_values.insert(instructionId, reply.value(c_value).toBool());
        m_lastValues.insert(instructionId, reply.value(QStringLiteral("lastValue")).toBool());
        // Nothing is judged until every instruction has reported at least once. With three inputs
        // and two reports the sizes are 3 and 2, so the step keeps listening; later reports
        // overwrite their entries and are judged each time.
        if (m_values.size() != m_lastValues.size())
            return true;
        // A non-blocking step is done with the first full set of reports, whatever their values.
        // Otherwise listening goes on until a report makes the combination true.
        if (m_nonBlocking || isCombinationMet()) {
            setDoneOk(true);
            submitChartEvent(QStringLiteral("TrStepDone"));
        }
        return true;
    }
    if (reply.contains(c_doneOk)) {
        if (!m_values.contains(instructionId)) {
            D_LOG(critical) << "ERROR: Received an un managed instruction id";
            return false;
        }
        const bool set = reply.value(c_doneOk).toBool();
        m_values.insert(instructionId, set);
        if (!set)
            D_LOG(critical) << "ERROR: Value cannot be set";
        if (isCombinationMet()) {
            setDoneOk(true);
            submitChartEvent(QStringLiteral("TrStepDone"));
        }
        return true;
    }
    D_LOG(critical) << "ERROR: Reply data does not contain value key";
    return false;
}

bool DCmdStartStep::isCombinationMet() const
{
    // Counts the ids whose latest value is true. With three actions and two of them true, the
    // combination is asked about 2 met out of 3.
    const int met = static_cast<int>(std::count(m_values.cbegin(), m_values.cend(), true));
    return DStepInputCombination::isMet(m_combination, met, static_cast<int>(m_numberOfActions));
}

void DCmdStartStep::cmdSkip(const QVariantMap &data)
{
    if (!isOwnStep(data))
        return;
    // Both flags are set before the event, since stepDone and what follows it read them: a skipped
    // step reports no single actions and leaves the output records as they were.
    setDoneOk(false);
    m_skipped = true;
    // A hold already running is left to run out: stopping it would leave
    // the step with nothing to end it.
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartStep::cmdRework(const QVariantMap &data)
{
    // Only an explicit false for "reworkMode" ends the step; a missing key or true is ignored.
    // doneOk() is left as it is, and m_reworkEnded makes the actions report as done.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool())
        return;
    m_reworkEnded = true;
    submitChartEvent(QStringLiteral("TrStepDone"));
}

void DCmdStartStep::stepDone()
{
    if (m_finished)
        return;
    if (isInput()) {
        finishTheStep();
        return;
    }
    // The outputs set show in the sequence's OUTPUT_STATE from now on.
    recordOutputStates();
    sendStepEvent(c_updateSequenceParameters, { { c_outputState, m_outputState } });
    if (!m_timeout) {
        D_LOG(critical) << "DCmdStartStep::stepDone: m_timeout is null";
        return;
    }
    // The outputs are held for the step's time-out, also after a skip or a rework.
    m_timeout->start();
}

void DCmdStartStep::recordOutputStates()
{
    // After a skip m_outputState stays as received, and stepDone sends it back unchanged.
    if (m_skipped)
        return;
    QVariantList states = m_outputState.value(m_toolKey).toList();
    for (const QSharedPointer<Action> &action : actions().m_items) {
        if (!action)
            continue;
        const QString channel = action->getParameter(c_channel).toString();
        const QString state = action->getParameter(c_state).toString();
        // Only outputs the tool has confirmed are recorded. SWITCH and PULSE leave any older
        // record of the channel untouched.
        if (channel.isEmpty() || !m_channels.contains(channel) || !m_values.value(m_channels.value(channel), false)
            || state == c_switch || state == c_pulse)
            continue;
        const QVariant duration = action->containsParameter(c_duration) ? action->getParameter(c_duration) : QVariant(50000);
        const QVariant dutyCycle = action->containsParameter(c_dutyCycle) ? action->getParameter(c_dutyCycle) : QVariant(50);
        const QVariantMap record { { c_channel, channel }, { c_state, state }, { c_value, 1 }, { c_duration, duration },
            { c_dutyCycle, dutyCycle } };
        // Keeps one record per channel. If the list holds channels 3 and 5, a new record for 5
        // replaces index 1, while one for 7 leaves the index at -1 and is appended.
        int at = -1;
        for (int i = 0; i < states.size() && at < 0; ++i) {
            if (states.at(i).toMap().value(c_channel) == QVariant(channel))
                at = i;
        }
        if (at < 0)
            states.append(record);
        else
            states[at] = record;
    }
    // toList() gave a copy, so the changed list has to be written back under its tool key.
    m_outputState.insert(m_toolKey, states);
}

// Reached from the hold timer, from stepDone for inputs and from endOnToolFailure. The flag is set
// before anything is sent, so the step is reported once even if one of these calls follows
// another.
void DCmdStartStep::finishTheStep()
{
    if (m_finished)
        return;
    m_finished = true;
    // A tool failure can end the step while the hold is still running; without the stop the timer
    // would fire later for a finished step.
    if (m_timeout && m_timeout->isActive())
        m_timeout->stop();

    const QList<QSharedPointer<Action>> &list = actions().m_items;
    // One character per action, in list order. Levels of on, off and on give "101"; an action that
    // is null or has no reported level keeps its 0. The string is stored in the sequence under the
    // name in m_saveIn.
    QString levels(list.size(), QLatin1Char('0'));
    const bool reportedOk = doneOk() || m_reworkEnded;
    QVariantMap returns { { c_doneOk, reportedOk }, { QStringLiteral("stepId"), stepId() },
        { QStringLiteral("toolsData"), QVariantMap() }, { QStringLiteral("forceStatus"), true } };
    if (!m_skipped) {
        for (int i = 0; i < list.size(); ++i) {
            const QSharedPointer<Action> &action = list.at(i);
            if (!action) {
                D_LOG(critical) << "DCmdStartStep::finishTheStep: action is null at index" << i;
                continue;
            }
            const QString channel = action->getParameter(c_channel).toString();
            if (!channel.isEmpty() && m_channels.contains(channel)) {
                const quint64 id = m_channels.value(channel);
                const bool confirmed = m_values.value(id, false);
                if (isInput()) {
                    if (m_lastValues.contains(id)) {
                        const bool level = m_lastValues.value(id);
                        if (level)
                            levels[i] = QLatin1Char('1');
                        returns.insert(QStringLiteral("results"),
                            QVariantMap { { QStringLiteral("extractedValue"), level ? QStringLiteral("ON") : QStringLiteral("OFF") } });
                    }
                } else {
                    const QString state = action->getParameter(c_state).toString();
                    returns.insert(QStringLiteral("results"),
                        QVariantMap { { QStringLiteral("extractedValue"), confirmed ? state : QStringLiteral("ERROR") } });
                }
            }
            returns.insert(QStringLiteral("actionId"), action->id());
            returns.insert(QStringLiteral("status"), reportedOk ? Action::DONE : Action::FAILED);
            // Input actions were announced as started and ready when listening began; output
            // actions get all three events here, in a row.
            if (!isInput()) {
                sendStepEvent(QStringLiteral("actionStarted"), returns);
                sendStepEvent(QStringLiteral("actionReady"), returns);
            }
            sendStepEvent(QStringLiteral("actionFinished"), returns);
        }
        if (isInput() && !m_saveIn.isEmpty())
            sendStepEvent(c_updateSequenceParameters, { { m_saveIn, levels } });
    }
    // Has to come after the loop above, which still reads m_values to tell confirmed outputs from
    // failed ones.
    if (!m_values.isEmpty())
        stopAllInstructions();
    sendStepFinished(finalReturns({ { c_doneOk, doneOk() } }));
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

void DCmdStartStep::stopAllInstructions()
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        stopTheInstruction(it.key());
    // Clearing the map makes a second call harmless and lets finishTheCommand see that nothing is
    // left to stop.
    m_values.clear();
}

void DCmdStartStep::endOnToolFailure()
{
    if (m_finished)
        return;
    D_LOG(critical) << "ERROR: An instruction to the GPIO tool failed: the step ends not OK";
    setDoneOk(false);
    finishTheStep();
}

bool DCmdStartStep::finishTheCommand(bool &done)
{
    Q_UNUSED(done)
    // An instruction that failed at the tool finishes the command through
    // here while the step still runs: the step ends not OK, and the runner's
    // "stopStep" then finishes the command.
    if (hasEndedUndone() && !m_finished) {
        endOnToolFailure();
        return true;
    }
    if (!m_values.isEmpty())
        stopAllInstructions();
    // Repeated calls start the delay only once. The callback uses its own flag because the
    // caller's reference may be gone by then, and with this as context it does not run if the
    // command is destroyed first.
    if (!m_finishing) {
        m_finishing = true;
        QTimer::singleShot(c_finishDelayMs, this, [this] {
            bool finished = false;
            commandFinish(finished);
        });
    }
    return true;
}

} // namespace GpioStep
