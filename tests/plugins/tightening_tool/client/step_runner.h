#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DInstructionRunner;
class DMessenger;

namespace StationTest {

/*!
 * The sequence runner's side of one step instance, as a test plays it: a
 * bus endpoint of its own (a DMessenger with a DInstructionRunner) that
 * initialises the step, starts it with "startStep", keeps every reply of
 * that order as an event, sends the special commands to the running order
 * and stops it with "stopStep" {"removeAll": true}.
 *
 * Each reply is an Event: its "eventType", its "returns", the whole reply
 * and the time it came (TighteningTest::monotonicMs()'s clock, the one the
 * test tool stamps its records with). The order's last reply, the one that
 * carries "orderFinished", ends the run: it is kept apart (finalReply()),
 * so that it is not counted as one more event.
 *
 * \code
 * StepRunner runner(stepId);
 * QVERIFY(runner.initialize({ { "tool", toolId } }, stepMap));
 * runner.answerEvent("updateSequenceParameters", "UpdateSequenceParameters", { { "parameters", data } });
 * runner.start();
 * QVERIFY(runner.waitForEvent("stepFinished"));
 * runner.stop();
 * QVERIFY(runner.waitForEnd());
 * \endcode
 *
 * Make it on the test's thread, after the plug-in manager.
 */
class StepRunner : public QObject
{
    Q_OBJECT

public:
    struct Event
    {
        QString eventType;
        QVariantMap returns;
        //! The whole reply, with any key besides "eventType" and "returns".
        QVariantMap reply;
        qint64 atMs = 0;
    };

    explicit StepRunner(const QUuid &stepId, QObject *parent = nullptr);
    ~StepRunner() override;

    //! Whether the endpoint is on the bus.
    bool isConnected() const { return m_connected; }
    //! The step instance it runs and its own endpoint id.
    QUuid stepId() const { return m_stepId; }
    QUuid endpointId() const;

    /*!
     * Sends the Initialization {"lowers", "parameters": \a stepMap} and
     * waits for its acknowledgement; returns its "doneOk" (false without one).
     */
    bool initialize(const QVariantMap &lowers, const QVariantMap &stepMap, int timeoutMs = StationTest::c_eventuallyMs);
    /*!
     * Sends "startStep" with \a parameters and the reply time-out
     * \a replyTimeoutMs (negative: the bus default, 9000 ms). The step's own
     * instructions get at most 0.9 of it. Returns the instruction id, 0 when
     * nothing was sent.
     */
    qulonglong start(const QVariantMap &parameters = { { QStringLiteral("stepExecOrder"), 1 } },
                     int replyTimeoutMs = -1);
    //! Runs the event loop until the step has acknowledged "startStep" (or refused it).
    bool waitForAcknowledge(int timeoutMs = StationTest::c_eventuallyMs) const;
    //! Sends "stopStep" {"removeAll": true}; the time it went is stopSentAtMs().
    void stop();

    //! Sends the special command \a code with \a data to the step's running order.
    void sendCommand(const QString &code, const QVariantMap &data);
    void skipStep(const QString &stepId);
    void skipAction(const QString &stepId, const QString &actionId);
    void stopAction(const QString &stepId, const QString &actionId);
    void rework(const QVariantMap &data);
    //! "UpdateSequenceParameters" {"parameters": \a parameters}.
    void updateSequenceParameters(const QVariantMap &parameters);
    /*!
     * From now on, whenever an event of \a eventType comes, the special
     * command \a code with \a data goes to the step, as the sequence runner
     * answers "updateSequenceParameters". An empty \a code removes the answer.
     */
    void answerEvent(const QString &eventType, const QString &code, const QVariantMap &data);

    //! The events so far, the final reply aside.
    QList<Event> events() const { return m_events; }
    QList<Event> events(const QString &eventType) const;
    //! The event types, in arrival order.
    QStringList eventTypes() const;
    //! The last event of \a eventType; an empty event when none.
    Event last(const QString &eventType) const;
    //! The index of the first event of \a eventType at or after \a from; -1 when none.
    int indexOf(const QString &eventType, int from = 0) const;
    //! Runs the event loop until \a count events of \a eventType are in.
    bool waitForEvent(const QString &eventType, int count = 1, int timeoutMs = StationTest::c_eventuallyMs) const;
    //! Runs the event loop until \a count events of any type are in.
    bool waitForEventCount(int count, int timeoutMs = StationTest::c_eventuallyMs) const;
    void clearEvents() { m_events.clear(); }

    //! Whether the order has ended: its final reply came, or the instruction failed.
    bool hasEnded() const { return m_ended; }
    //! Runs the event loop until the order has ended.
    bool waitForEnd(int timeoutMs = StationTest::c_eventuallyMs) const;
    //! The final reply; empty before the end.
    QVariantMap finalReply() const { return m_finalReply; }
    //! When the stop went and when the order ended (0: not yet).
    qint64 stopSentAtMs() const { return m_stopSentAtMs; }
    qint64 endedAtMs() const { return m_endedAtMs; }
    //! The error codes the "startStep" instruction met (a refusal is 1).
    QList<int> errors() const { return m_errors; }

private:
    bool takeReply(qulonglong instructionId, const QVariantMap &reply);
    bool takeError(qulonglong instructionId, int code);

    QUuid m_stepId;
    QObject m_context;
    QSharedPointer<DMessenger> m_messenger;
    DInstructionRunner *m_runner = nullptr;
    bool m_connected = false;
    QList<bool> m_initAcknowledgements;
    qulonglong m_startId = 0;
    bool m_acknowledged = false;
    QList<Event> m_events;
    QHash<QString, QPair<QString, QVariantMap>> m_eventAnswers;
    bool m_ended = false;
    QVariantMap m_finalReply;
    qint64 m_stopSentAtMs = 0;
    qint64 m_endedAtMs = 0;
    QList<int> m_errors;
};

} // namespace StationTest
