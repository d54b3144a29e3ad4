/*
 * Each test starts a step through the bench, drives input levels or runner orders, and checks the
 * events the runner received and the instructions the tool was sent. The bench lives for the whole
 * class, while the runner belongs to one started step and is fetched by start(). init() resets the
 * inputs and cleanup() ends the step, so a test may leave its watch running. Expected values
 * follow from the level exchange: a door watched with "HL" is active while its level is low.
 */
#include "gpio_step_bench.h"

#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_runner.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using GpioStepTest::GpioStepBench;
using StationTest::LogCapture;
using StationTest::StepRunner;

namespace {

// Has to match the id in the plugin's pluginIdentity, by which the bench is asked for the step.
const QUuid c_stepPluginId(QStringLiteral("{4d1e861b-8835-40bc-ac34-413e36300a1a}"));
const QString c_stepId = QStringLiteral("P1");
// The start delay is 1500 ms on the step's side; the runner sees the start a
// little after the step began it, so the gap it sees may be a little shorter.
constexpr qint64 c_startDelayLowerBoundMs = 1400;

QVariantMap watch(const QString &id, const QString &channel, const QString &condition)
{
    // The step sends its instruction to "role" and passes "channel" on as it is; "condition" is
    // the value that gets translated into "edge".
    return { { "id", id }, { "role", "tool" }, { "channel", channel }, { "condition", condition } };
}

QVariantMap stepMap(const QVariantList &actions, const QVariantMap &extra = {})
{
    // "tools" must not be empty, otherwise the step refuses the start before it opens a listening.
    QVariantMap map { { "id", c_stepId }, { "label", "Door open" }, { "type", "inputPolling" }, { "actions", actions },
        { "tools", QVariantMap { { "tool", "GPIO1" } } } };
    // Inserting replaces an existing key, so a test can override a default as well as add a key.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariantMap media()
{
    const QVariantMap target { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 85 }, { "roles", "1T" } };
    const QVariantMap instructions { { "x", 0 }, { "y", 85 }, { "width", 100 }, { "height", 15 }, { "roles", "2I" } };
    // The image source and the text are the two values that the abort request is expected to carry
    // as "image" and "message".
    return { { "template", "twoRows" }, { "panels", QVariantList { target, instructions } },
        { "stepMedia",
            QVariantList { QVariantMap { { "type", "image" }, { "source", "door.png" }, { "role", "1" } },
                QVariantMap { { "type", "text" }, { "text", "Close the door" }, { "textSizePx", 48 }, { "role", "I" } } } } };
}

} // namespace

/*
 * The input-polling step above the real GPIO tool and the board's real
 * GPIO driver, over a fake GPIO tree: the test writes the inputs' levels
 * and plays the sequence runner, which the step leaves once it watches in
 * the background.
 */
class TestStepInputPolling : public QObject
{
    Q_OBJECT

private:
    bool start(const QVariantMap &map);
    QList<StepRunner::Event> actionReports() const;

    GpioStepBench *m_bench = nullptr;
    StepRunner *m_runner = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void conditionsReachTheToolExchanged_data();
    void conditionsReachTheToolExchanged();
    void anAbortMetDuringTheStartDelayWaitsForItsEnd();
    void anAbortMetLaterGoesOutAtOnce();
    void aSkipReportsOnceAndTheStopAddsNothing_data();
    void aSkipReportsOnceAndTheStopAddsNothing();
    void theStopOfAQuietWatchReportsOk();
    void aStartWithoutToolsIsRefused();
    void aListeningThatFailsEndsTheWatchNotOk();
};

void TestStepInputPolling::initTestCase()
{
    m_bench = new GpioStepBench;
    QVERIFY(m_bench->start({ QStringLiteral("plgn_step_input_polling") }));
}

void TestStepInputPolling::cleanupTestCase()
{
    delete m_bench;
}

void TestStepInputPolling::init()
{
    // The bench outlives the single test, so a level set by the previous one must not carry over.
    QVERIFY(m_bench->resetInputs());
}

void TestStepInputPolling::cleanup()
{
    // The pointer comes from the bench and is not deleted here; it is cleared before the step it
    // belongs to ends.
    m_runner = nullptr;
    QVERIFY(m_bench->endStep());
}

bool TestStepInputPolling::start(const QVariantMap &map)
{
    // The order 4 is given here so that the tests can find it again as "stepExecOrder" in the
    // reports.
    const bool started = m_bench->startStep(c_stepPluginId, map, {}, { { "stepExecOrder", 4 } });
    // Taken after startStep(), so that the tests use the runner of this start and not an earlier
    // one.
    m_runner = m_bench->runner();
    return started;
}

QList<StepRunner::Event> TestStepInputPolling::actionReports() const
{
    QList<StepRunner::Event> reports;
    // The prefix catches "actionStarted", "actionLeaved" and "actionFinished" in the order they
    // arrived, and leaves the step's own events out.
    for (const StepRunner::Event &event : m_runner->events())
        if (event.eventType.startsWith(QLatin1String("action")))
            reports.append(event);
    return reports;
}

void TestStepInputPolling::conditionsReachTheToolExchanged_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("edge");
    // The two levels swap, while the edges in the last two rows must come through untouched.
    QTest::newRow("high level") << "HL" << "LL";
    QTest::newRow("low level") << "LL" << "HL";
    QTest::newRow("rising edge") << "RE" << "RE";
    QTest::newRow("falling edge") << "FE" << "FE";
}

void TestStepInputPolling::conditionsReachTheToolExchanged()
{
    QFETCH(QString, condition);
    QFETCH(QString, edge);

    // The row's condition goes to the first watch; the second stays at "RE", and "actionsNumber"
    // must count both.
    QVERIFY(start(stepMap({ watch("w1", "door", condition), watch("w2", "sensor", "RE") }, { { "combination", "AND" } })));
    QVERIFY(m_bench->waitForInstructions("startListening", 2));
    const auto sent = m_bench->instructions("startListening");
    // The whole map is compared, so an extra or missing key fails as well as a wrong value.
    QCOMPARE(sent.first().parameters,
        QVariantMap({ { "channel", "door" }, { "edge", edge }, { "recurrentInterval", 100 } }));
    QCOMPARE(sent.first().replyTimeout, 5000);

    QVERIFY(m_runner->waitForEvent("stepInBackground"));
    // Just the first two events are compared, because an input that meets the combination may add
    // others behind them.
    QCOMPARE(m_runner->eventTypes().mid(0, 2), QStringList({ "stepStarted", "stepInBackground" }));
    QCOMPARE(m_runner->last("stepInBackground").returns, QVariantMap({ { "stepId", c_stepId }, { "doneOk", true } }));
    const QVariantMap started = m_runner->last("stepStarted").returns;
    QCOMPARE(started.value("actionsNumber").toInt(), 2);
    QCOMPARE(started.value("toolsData").toList(), QVariantList());
}

void TestStepInputPolling::anAbortMetDuringTheStartDelayWaitsForItsEnd()
{
    // "HL" watches the tool's low level: the low door meets it from the first reading.
    QVariantMap map = stepMap({ watch("w1", "door", "HL") });
    // Without this the request would have neither the text nor the image checked below.
    map.insert("mediaData", media());
    QVERIFY(start(map));
    QVERIFY(m_runner->waitForEvent("stepInBackground"));
    // The step starts its delay timer right after sending this event, which makes it the nearest
    // moment the runner can measure from.
    const qint64 startedMs = m_runner->last("stepInBackground").atMs;
    QVERIFY(m_runner->waitForEvent("stepEvent"));
    // The delay runs from the start on the step's side, which the runner saw a little later.
    QVERIFY(m_runner->last("stepEvent").atMs - startedMs >= c_startDelayLowerBoundMs);
    const QVariantMap request = m_runner->last("stepEvent").returns;
    QCOMPARE(request.value("eventType").toString(), QStringLiteral("abortSequence"));
    QCOMPARE(request.value("title").toString(), QStringLiteral("Door open"));
    QCOMPARE(request.value("message").toString(), QStringLiteral("Close the door"));
    QVERIFY(request.value("image").toString().endsWith(QLatin1String("door.png")));
    // Requests held back overwrite one another, so however many readings met the combination, one
    // goes out when the delay ends.
    QCOMPARE(m_runner->events("stepEvent").size(), 1);
}

void TestStepInputPolling::anAbortMetLaterGoesOutAtOnce()
{
    // The door has to be high before the start: at low level, "HL" would be met by the first
    // reading.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, true));
    QVERIFY(start(stepMap({ watch("w1", "door", "HL") })));
    QVERIFY(m_runner->waitForEvent("stepInBackground"));
    // Past the start delay, nothing was met.
    QVERIFY(!m_runner->waitForEvent("stepEvent", 1, 2000));
    // The 2000 ms wait above outlasts the 1500 ms delay, so the timer has run out and this change
    // sends its request straight from the reply.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, false));
    const qint64 writtenMs = TighteningTest::monotonicMs();
    QVERIFY(m_runner->waitForEvent("stepEvent"));
    // Shows that the request answers this level change and not something earlier.
    QVERIFY(m_runner->last("stepEvent").atMs >= writtenMs);
    // The step map has no "mediaData", so there is no text to put in the message.
    QCOMPARE(m_runner->last("stepEvent").returns.value("message").toString(), QString());
}

void TestStepInputPolling::aSkipReportsOnceAndTheStopAddsNothing_data()
{
    QTest::addColumn<bool>("isContinue");
    QTest::addColumn<QVariant>("nokOnActivation");
    QTest::addColumn<QString>("firstEvent");
    QTest::addColumn<bool>("doneOk");
    // An invalid variant leaves the key out of the step map, which tests the default:
    // "nokOnActivation" counts as true and the skip reports not OK.
    QTest::newRow("default") << false << QVariant() << "actionStarted" << false;
    QTest::newRow("continued run") << true << QVariant() << "actionLeaved" << false;
    // The door is active in this row too, yet the verdict is OK.
    QTest::newRow("OK on activation") << false << QVariant(false) << "actionStarted" << true;
}

void TestStepInputPolling::aSkipReportsOnceAndTheStopAddsNothing()
{
    QFETCH(bool, isContinue);
    QFETCH(QVariant, nokOnActivation);
    QFETCH(QString, firstEvent);
    QFETCH(bool, doneOk);

    // The sensor is raised and the door left low, so that the same condition "HL" gives one active
    // and one inactive input.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_sensorPin, true));
    QVariantMap map = stepMap({ watch("w1", "door", "HL"), watch("w2", "sensor", "HL") }, { { "isContinue", isContinue } });
    if (nokOnActivation.isValid())
        map.insert("nokOnActivation", nokOnActivation);
    QVERIFY(start(map));
    QVERIFY(m_runner->waitForEvent("stepInBackground"));
    // A skip for another step comes first; isOwnStep() turns it away by its id.
    m_runner->skipStep(QStringLiteral("another"));
    m_runner->skipStep(c_stepId);
    QVERIFY(m_runner->waitForEvent("stepFinished"));

    const QList<StepRunner::Event> reports = actionReports();
    // Two watches with two events each. They come action by action: 0 and 1 belong to "w1", 2 and
    // 3 to "w2".
    QCOMPARE(reports.size(), 4);
    QCOMPARE(reports.at(0).eventType, firstEvent);
    QCOMPARE(reports.at(1).eventType, QStringLiteral("actionFinished"));
    QCOMPARE(reports.at(0).returns.value("actionId").toString(), QStringLiteral("w1"));
    QCOMPARE(reports.at(1).returns.value("stepExecOrder").toInt(), 4);
    // 2 is the status of a done action and 3 that of a failed one.
    QCOMPARE(reports.at(1).returns.value("status").toInt(), doneOk ? 2 : 3);
    // The tool watches "LL" for "HL": the low door is active, the high sensor not.
    QCOMPARE(reports.at(1).returns.value("results").toMap(), QVariantMap({ { "value", "ON" } }));
    QCOMPARE(reports.at(3).returns.value("results").toMap(), QVariantMap({ { "value", "OFF" } }));
    QCOMPARE(m_runner->last("stepFinished").returns,
        QVariantMap({ { "stepId", c_stepId }, { "stepPollingFinished", true }, { "doneOk", doneOk },
            { "stepExecOrder", 4 }, { "results", QVariantMap { { "doneOk", doneOk } } } }));
    // One stop is expected for each listening that was opened.
    QVERIFY(m_bench->waitForInstructions("stopListening", 2));

    // The runner's stop after that report only finishes the command.
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    // The stop passes through stepDone() again, where m_reported keeps it from sending a second
    // set of events.
    QCOMPARE(m_runner->events("stepFinished").size(), 1);
    QCOMPARE(actionReports().size(), 4);
}

void TestStepInputPolling::theStopOfAQuietWatchReportsOk()
{
    // A high door does not meet "HL", so no reply touches the verdict and the OK set at
    // construction lasts until the stop.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, true));
    QVERIFY(start(stepMap({ watch("w1", "door", "HL") })));
    QVERIFY(m_runner->waitForEvent("stepInBackground"));
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QCOMPARE(m_runner->last("actionFinished").returns.value("status").toInt(), 2);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
    QVERIFY(m_runner->finalReply().value("commandStopped").toBool());
    QVERIFY(m_bench->waitForInstructions("stopListening"));
}

void TestStepInputPolling::aStartWithoutToolsIsRefused()
{
    QVariantMap map = stepMap({ watch("w1", "door", "HL") });
    map.insert("tools", QVariantMap());
    // The refusal shows in the "stepStarted" event and not in the result of start(), which is
    // still true.
    QVERIFY(start(map));
    QVERIFY(m_runner->waitForEvent("stepStarted", 1, 1000));
    QCOMPARE(m_runner->last("stepStarted").returns.value("errorOccurred"), QVariant(true));
    QVERIFY(m_runner->events("stepInBackground").isEmpty());
    // The tools are checked before the loop that opens the listenings, so no instruction may have
    // gone out.
    QVERIFY(m_bench->instructions().isEmpty());
}

void TestStepInputPolling::aListeningThatFailsEndsTheWatchNotOk()
{
    // The door is kept inactive so that the lost listening alone can end this watch.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, true));
    // The channel "nowhere" makes the second listening fail. With "nokOnActivation" false an
    // activation or a skip would report OK, so a not OK can come from nothing but the failure.
    QVERIFY(start(stepMap({ watch("w1", "door", "HL"), watch("w2", "nowhere", "HL") }, { { "nokOnActivation", false } })));
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    const QVariantMap end = m_runner->last("stepFinished").returns;
    QCOMPARE(end.value("doneOk"), QVariant(false));
    QCOMPARE(end.value("stepPollingFinished"), QVariant(true));
    QCOMPARE(m_runner->last("actionFinished").returns.value("status").toInt(), 3);
    // The failed listening sends the final report but leaves the command open, since
    // finishTheCommand() returns before commandFinish(); the runner's stop has to end it.
    QVERIFY(!m_runner->hasEnded());
}

// Runs with a core application and no GUI, which an event loop with timers does not need.
QTEST_GUILESS_MAIN(TestStepInputPolling)
#include "tst_step_input_polling.moc"
