/*
 * Plays the sequence runner towards one step over its own bus endpoint. The constructor sets up
 * the messenger and the runner; initialize() has to be acknowledged before start() makes sense,
 * and start() opens the one order whose id, m_startId, filters what comes back. Replies and errors
 * arrive in takeReply() and takeError(), which fill the events and the end state, while the wait
 * methods run the event loop until that state fits. stop() sends a separate instruction, and its
 * effect is seen on the started order.
 */
#include "step_runner.h"

#include "monotonic_clock.h"

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <test_support/wait_helpers.h>

namespace StationTest {

namespace {

const QString c_eventTypeKey = QStringLiteral("eventType");
const QString c_returnsKey = QStringLiteral("returns");
const QString c_stepIdKey = QStringLiteral("stepId");

} // namespace

// Without a messenger m_runner stays null, and the sending methods check for that and do nothing.
// A messenger that failed to connect still gets a runner; isConnected() tells the difference.
StepRunner::StepRunner(const QUuid &stepId, QObject *parent)
    : QObject(parent)
    , m_stepId(stepId)
{
    m_messenger = DMessenger::createAndInitMessenger(QStringLiteral("StepRunner"), QUuid::createUuid(), &m_context);
    m_connected = m_messenger && m_messenger->connectToManager();
    if (!m_messenger)
        return;
    connect(m_messenger.data(), &DMessenger::sigReceiveAnInitializationAcknowledge, &m_context,
            [this](qulonglong, const QUuid &src, bool doneOk) {
                // Acknowledgements from other instances are dropped, so the list holds answers of
                // this step only.
                if (src == m_stepId)
                    m_initAcknowledgements.append(doneOk);
            });
    m_runner = new DInstructionRunner(m_messenger, &m_context);
    // A recurrent order is one the step has taken and keeps open, so this signal serves as the
    // acknowledgement of "startStep".
    connect(m_runner, &DInstructionRunner::sigInstructionIsRecurrent, &m_context, [this](qulonglong instructionId) {
        if (instructionId == m_startId)
            m_acknowledged = true;
    });
}

StepRunner::~StepRunner()
{
    // The runner's callbacks reach into this object: it goes first.
    delete m_runner;
}

QUuid StepRunner::endpointId() const
{
    return m_messenger ? m_messenger->uuid() : QUuid();
}

bool StepRunner::initialize(const QVariantMap &lowers, const QVariantMap &stepMap, int timeoutMs)
{
    if (!m_messenger)
        return false;
    // Counting from the present size lets the step be initialised again: an older acknowledgement
    // does not end the wait.
    const int before = m_initAcknowledgements.size();
    m_messenger->sendAnInitialization(m_stepId, lowers, stepMap);
    if (!waitUntil([&] { return m_initAcknowledgements.size() > before; }, timeoutMs))
        return false;
    return m_initAcknowledgements.last();
}

// Clears what the previous run left, but keeps the answers set with answerEvent(). The new
// m_startId also makes takeReply() and takeError() ignore latecomers from an earlier order.
qulonglong StepRunner::start(const QVariantMap &parameters, int replyTimeoutMs)
{
    if (!m_runner)
        return 0;
    m_events.clear();
    m_errors.clear();
    m_ended = false;
    m_acknowledged = false;
    m_finalReply.clear();
    m_stopSentAtMs = 0;
    m_endedAtMs = 0;
    m_startId = m_runner->sendAnInstruction(
        m_stepId, QStringLiteral("startStep"), parameters, DReplyCallback(this, &StepRunner::takeReply),
        replyTimeoutMs,
        DErrorCallback(&m_context, [this](qulonglong instructionId, IMessenger::EnErrorCode code,
                                          const QVariantMap &) { return takeError(instructionId, int(code)); }));
    return m_startId;
}

// True means only that something was decided: a refusal or an early end also stops the wait.
// Callers have to check errors() and hasEnded() to know that the step is running.
bool StepRunner::waitForAcknowledge(int timeoutMs) const
{
    return waitUntil([&] { return m_acknowledged || !m_errors.isEmpty() || m_ended; }, timeoutMs);
}

void StepRunner::stop()
{
    if (!m_runner)
        return;
    // Stamped before the sending, so no effect of the stop can carry an earlier time.
    m_stopSentAtMs = TighteningTest::monotonicMs();
    m_runner->sendAnInstruction(m_stepId, QStringLiteral("stopStep"), { { QStringLiteral("removeAll"), true } },
                                DReplyCallback(), -1, DErrorCallback());
}

void StepRunner::sendCommand(const QString &code, const QVariantMap &data)
{
    if (m_messenger)
        m_messenger->sendACommand(m_stepId, code, data);
}

void StepRunner::skipStep(const QString &stepId)
{
    sendCommand(QStringLiteral("skipStep"), { { c_stepIdKey, stepId } });
}

void StepRunner::skipAction(const QString &stepId, const QString &actionId)
{
    sendCommand(QStringLiteral("skipAction"), { { c_stepIdKey, stepId }, { QStringLiteral("actionId"), actionId } });
}

void StepRunner::stopAction(const QString &stepId, const QString &actionId)
{
    sendCommand(QStringLiteral("stopAction"), { { c_stepIdKey, stepId }, { QStringLiteral("actionId"), actionId } });
}

void StepRunner::rework(const QVariantMap &data)
{
    sendCommand(QStringLiteral("rework"), data);
}

void StepRunner::updateSequenceParameters(const QVariantMap &parameters)
{
    sendCommand(QStringLiteral("UpdateSequenceParameters"), { { QStringLiteral("parameters"), parameters } });
}

// One answer is held per event type, so a second call replaces the first. Events that are already
// in are not answered afterwards.
void StepRunner::answerEvent(const QString &eventType, const QString &code, const QVariantMap &data)
{
    if (code.isEmpty())
        m_eventAnswers.remove(eventType);
    else
        m_eventAnswers.insert(eventType, { code, data });
}

QList<StepRunner::Event> StepRunner::events(const QString &eventType) const
{
    QList<Event> selected;
    for (const Event &event : m_events) {
        if (event.eventType == eventType)
            selected.append(event);
    }
    return selected;
}

QStringList StepRunner::eventTypes() const
{
    QStringList types;
    for (const Event &event : m_events)
        types.append(event.eventType);
    return types;
}

StepRunner::Event StepRunner::last(const QString &eventType) const
{
    const QList<Event> selected = events(eventType);
    return selected.isEmpty() ? Event() : selected.last();
}

// The index counts events of all types. For "stepStarted", "actionStarted", "stepStarted", a
// search for "stepStarted" from 1 gives 2.
int StepRunner::indexOf(const QString &eventType, int from) const
{
    return eventTypes().indexOf(eventType, from);
}

// Events that came before the call count too, so to wait for a second one pass 2 or call
// clearEvents() first.
bool StepRunner::waitForEvent(const QString &eventType, int count, int timeoutMs) const
{
    return waitUntil([&] { return events(eventType).size() >= count; }, timeoutMs);
}

bool StepRunner::waitForEventCount(int count, int timeoutMs) const
{
    return waitUntil([&] { return m_events.size() >= count; }, timeoutMs);
}

bool StepRunner::waitForEnd(int timeoutMs) const
{
    return waitUntil([&] { return m_ended; }, timeoutMs);
}

bool StepRunner::takeReply(qulonglong instructionId, const QVariantMap &reply)
{
    if (instructionId != m_startId)
        return true;
    const qint64 now = TighteningTest::monotonicMs();
    // The key's presence decides, not its value. Such a reply is not added to m_events and
    // triggers no answer.
    if (reply.contains(QStringLiteral("orderFinished"))) {
        m_finalReply = reply;
        m_ended = true;
        m_endedAtMs = now;
        return true;
    }
    const Event event { reply.value(c_eventTypeKey).toString(), reply.value(c_returnsKey).toMap(), reply, now };
    // Stored before the answer goes out, so the event is already visible when the step reacts to
    // the command.
    m_events.append(event);
    const auto answer = m_eventAnswers.constFind(event.eventType);
    if (answer != m_eventAnswers.constEnd())
        sendCommand(answer->first, answer->second);
    return true;
}

// An error ends the run like a final reply does, but m_finalReply stays empty and m_errors tells
// why.
bool StepRunner::takeError(qulonglong instructionId, int code)
{
    if (instructionId != m_startId)
        return true;
    m_errors.append(code);
    m_ended = true;
    m_endedAtMs = TighteningTest::monotonicMs();
    return true;
}

} // namespace StationTest
