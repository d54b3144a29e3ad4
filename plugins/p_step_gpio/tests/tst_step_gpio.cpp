/*
 * Drives the step through its bus events and checks three things against each other: the events it
 * reports, the instructions its tool receives and the levels in the pin files. One bench serves
 * all tests; init() lowers the inputs and clears the recorded instructions, and cleanup() ends and
 * removes the step, so each test starts its own. A test builds its step with stepMap() and the
 * action helpers, calls start(), and then waits for events before it reads their returns. The
 * waits matter because the step works asynchronously to the test.
 */
#include "gpio_step_bench.h"

#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_runner.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using GpioStepTest::GpioStepBench;
using GpioStepTest::ToolInstruction;
using StationTest::LogCapture;
using StationTest::StepRunner;

namespace {

// Has to equal the id in PStepGpio::pluginIdentity, since the bench creates the step by it.
const QUuid c_stepPluginId(QStringLiteral("{67bee246-30d4-440f-a74d-eb9a84b1f757}"));
const QString c_stepId = QStringLiteral("G1");
// The step map gives this name to the role "tool", and the step files its outputs under it in
// "OUTPUT_STATE".
const QString c_toolName = QStringLiteral("GPIO1");
const QString c_update = QStringLiteral("updateSequenceParameters");
// The hold of 300 ms starts when OUTPUT_STATE goes out; the runner may see
// that event a little after it went, so the gap it sees may be shorter.
constexpr qint64 c_holdLowerBoundMs = 250;

QVariantMap inputAction(const QString &id, const QString &channel, const QString &condition)
{
    return { { "id", id }, { "role", "tool" }, { "channel", channel }, { "condition", condition } };
}

QVariantMap outputAction(const QString &id, const QString &channel, const QString &state)
{
    return { { "id", id }, { "role", "tool" }, { "channel", channel }, { "state", state } };
}

// Entries of extra replace the defaults of the same key: { "saveIn", "lv" } overwrites the empty
// "saveIn", while "timeout" and "combination", which have no default here, are added.
QVariantMap stepMap(const QString &type, const QVariantList &actions, const QVariantMap &extra = {})
{
    QVariantMap map { { "id", c_stepId }, { "label", "GPIO" }, { "type", type }, { "actions", actions },
        { "tools", QVariantMap { { "tool", c_toolName } } }, { "saveIn", "" }, { "non-blocking", false } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

/*
 * The GPIO step above the real GPIO tool and the board's real GPIO driver,
 * over a fake GPIO tree: the test writes the inputs' levels, reads the
 * outputs' levels, and plays the sequence runner.
 */
class TestStepGpio : public QObject
{
    Q_OBJECT

private:
    //! Starts a step of \a map; the runner answers "updateSequenceParameters" with \a parameters unless told not to.
    bool start(const QVariantMap &map, const QVariantMap &parameters = {}, bool answer = true);
    //! The "actionFinished" returns of \a actionId.
    QVariantMap finishedOf(const QString &actionId) const;

    // Made in initTestCase() and deleted in cleanupTestCase(), so the plug-ins are loaded once for
    // all tests.
    GpioStepBench *m_bench = nullptr;
    // Borrowed from the bench, which owns the runner; valid from start() until cleanup().
    StepRunner *m_runner = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void inputsListenLastActionFirst();
    void inputCombinations_data();
    void inputCombinations();
    void xorWithBothConditionsMetKeepsWaiting();
    void nonBlockingEndsOnceEveryChannelReported();
    void outputsWaitForTheSequenceParameters();
    void aSkipEndsTheStepWithoutActionEvents();
    void aCalledOffReworkReportsEveryActionDone();
    void refusedStarts_data();
    void refusedStarts();
    void aToolInstructionThatFailsEndsTheStepNotOk_data();
    void aToolInstructionThatFailsEndsTheStepNotOk();
    void anOutputTheDeviceCannotSetWaitsForASkip();
};

void TestStepGpio::initTestCase()
{
    m_bench = new GpioStepBench;
    QVERIFY(m_bench->start({ QStringLiteral("plgn_step_gpio") }));
}

void TestStepGpio::cleanupTestCase()
{
    delete m_bench;
}

void TestStepGpio::init()
{
    // With both inputs low, an "HL" condition is not met until the test raises the pin.
    QVERIFY(m_bench->resetInputs());
}

void TestStepGpio::cleanup()
{
    // endStep() deletes the runner, so the borrowed pointer is dropped before it.
    m_runner = nullptr;
    QVERIFY(m_bench->endStep());
}

bool TestStepGpio::start(const QVariantMap &map, const QVariantMap &parameters, bool answer)
{
    // The answer is registered before "startStep" goes out, because the step may ask for the
    // parameters as soon as it runs. With answer false the event stays open and the test replies
    // itself.
    const bool started = m_bench->startStep(c_stepPluginId, map, [&](StepRunner &runner) {
        if (answer)
            runner.answerEvent(c_update, QStringLiteral("UpdateSequenceParameters"), { { "parameters", parameters } });
    });
    m_runner = m_bench->runner();
    return started;
}

QVariantMap TestStepGpio::finishedOf(const QString &actionId) const
{
    // Gives the first report of the action. Without one the map is empty, so a status reads as 0
    // and a comparison with 2 or 3 fails instead of passing unnoticed.
    for (const StepRunner::Event &event : m_runner->events(QStringLiteral("actionFinished")))
        if (event.returns.value("actionId").toString() == actionId)
            return event.returns;
    return {};
}

void TestStepGpio::inputsListenLastActionFirst()
{
    QVERIFY(start(stepMap("digitalInput",
        { inputAction("a1", "sensor", "HL"), inputAction("a2", "door", "RE") }, { { "saveIn", "lv" } })));
    QVERIFY(m_bench->waitForInstructions("startListening", 2));
    // The actions are a1 on "sensor" and a2 on "door"; the order is reversed, so index 0 holds the
    // door with the edge "RE" and index 1 the sensor with "HL".
    const QList<ToolInstruction> sent = m_bench->instructions("startListening");
    QCOMPARE(sent.at(0).parameters, QVariantMap({ { "channel", "door" }, { "edge", "RE" } }));
    QCOMPARE(sent.at(1).parameters, QVariantMap({ { "channel", "sensor" }, { "edge", "HL" } }));
    QCOMPARE(sent.at(0).replyTimeout, 5000);

    QVERIFY(m_runner->waitForEvent("actionReady", 2));
    const QStringList types = m_runner->eventTypes();
    const int started = types.indexOf("stepStarted");
    // A missing "stepStarted" gives -1, and mid(0) would then return the whole list and hide the
    // absence.
    QVERIFY(started >= 0);
    // Only events whose name begins with "action" are kept. The pairs show that one action is
    // started and ready before the next one starts.
    QCOMPARE(types.mid(started + 1).filter(QRegularExpression("^action")),
        QStringList({ "actionStarted", "actionReady", "actionStarted", "actionReady" }));
    const QVariantMap stepStarted = m_runner->last("stepStarted").returns;
    QCOMPARE(stepStarted.value("actionsNumber").toInt(), 2);
    QCOMPARE(stepStarted.value("toolsData").toList(),
        QVariantList({ QVariantMap { { "role", "tool" }, { "data", QVariantList() } } }));
    QCOMPARE(m_runner->events("actionStarted").first().returns.value("actionId").toString(), QStringLiteral("a2"));
    QCOMPARE(m_runner->events("actionStarted").first().returns.value("toolsData").toMap(), QVariantMap());
}

void TestStepGpio::inputCombinations_data()
{
    QTest::addColumn<QString>("combination");
    QTest::addColumn<bool>("raiseDoor");
    QTest::addColumn<QString>("levels");

    // The sensor rises first; under AND the step waits for the door too.
    QTest::newRow("AND") << "AND" << true << "11";
    // The name is matched with its case, so "and" is not recognised and falls back to AND; the
    // step therefore needs both inputs, as in the row above.
    QTest::newRow("unknown name is AND") << "and" << true << "11";
    QTest::newRow("OR") << "OR" << false << "10";
    QTest::newRow("XOR") << "XOR" << false << "10";
}

void TestStepGpio::inputCombinations()
{
    QFETCH(QString, combination);
    QFETCH(bool, raiseDoor);
    QFETCH(QString, levels);

    QVERIFY(start(stepMap("digitalInput", { inputAction("a1", "sensor", "HL"), inputAction("a2", "door", "HL") },
        { { "saveIn", "lv" }, { "combination", combination } })));
    // Both channels must be listened to before a level changes, or the rise of the sensor could
    // come before the step is ready for it.
    QVERIFY(m_runner->waitForEvent("actionReady", 2));
    QVERIFY(m_bench->setLevel(GpioStepBench::c_sensorPin, true));
    qint64 lastWriteMs = TighteningTest::monotonicMs();
    if (raiseDoor) {
        // One met condition out of two must not end an AND step, so 600 ms have to pass without a
        // final report before the door is raised.
        QVERIFY(!m_runner->waitForEvent("stepFinished", 1, 600));
        QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, true));
        lastWriteMs = TighteningTest::monotonicMs();
    }
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // The end has to follow the write that completed the combination: the door's under AND, the
    // sensor's under OR and XOR.
    QVERIFY(m_runner->last("stepFinished").atMs >= lastWriteMs);

    QCOMPARE(finishedOf("a1").value("results").toMap(), QVariantMap({ { "extractedValue", "ON" } }));
    // The door was never raised under OR and XOR, yet it is reported as well, with its last level
    // "OFF".
    QCOMPARE(finishedOf("a2").value("results").toMap(),
        QVariantMap({ { "extractedValue", raiseDoor ? "ON" : "OFF" } }));
    QCOMPARE(finishedOf("a1").value("status").toInt(), 2);
    QCOMPARE(finishedOf("a1").value("forceStatus"), QVariant(true));
    // Input actions end with "actionFinished" alone: they were started when listened to.
    QCOMPARE(m_runner->events("actionStarted").size(), 2);

    const QStringList types = m_runner->eventTypes();
    // The last update event is the one that stores the levels; it has to come after the last
    // "actionFinished" event.
    const int stored = types.lastIndexOf(c_update);
    QVERIFY(stored > types.lastIndexOf("actionFinished"));
    QCOMPARE(m_runner->events(c_update).last().returns, QVariantMap({ { "lv", levels } }));
    QCOMPARE(m_runner->last("stepFinished").returns,
        QVariantMap({ { "stepId", c_stepId }, { "doneOk", true }, { "toolsData", QVariantMap() },
            { "results", QVariantMap { { "doneOk", true } } } }));
    // One stop for each of the two actions, also for the door that did not contribute to an OR or
    // XOR end.
    QVERIFY(m_bench->waitForInstructions("stopListening", 2));
}

void TestStepGpio::xorWithBothConditionsMetKeepsWaiting()
{
    // Both inputs are low: both "LL" conditions hold from the first readings.
    QVERIFY(start(stepMap("digitalInput", { inputAction("a1", "sensor", "LL"), inputAction("a2", "door", "LL") },
        { { "combination", "XOR" } })));
    QVERIFY(m_runner->waitForEvent("actionReady", 2));
    QVERIFY(!m_runner->waitForEvent("stepFinished", 1, 600));
    QVERIFY(m_bench->setLevel(GpioStepBench::c_sensorPin, true));
    const qint64 writtenMs = TighteningTest::monotonicMs();
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QVERIFY(m_runner->last("stepFinished").atMs >= writtenMs);
    // The reports give the level, not whether the condition is met: the sensor reads "ON" although
    // its "LL" no longer holds, and the door reads "OFF" while its "LL" does.
    QCOMPARE(finishedOf("a1").value("results").toMap().value("extractedValue").toString(), QStringLiteral("ON"));
    QCOMPARE(finishedOf("a2").value("results").toMap().value("extractedValue").toString(), QStringLiteral("OFF"));
}

void TestStepGpio::nonBlockingEndsOnceEveryChannelReported()
{
    // The door is high and the sensor low, so a blocking AND step would keep waiting. The
    // non-blocking one ends after both first readings and stores "01", the sensor's level first.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_doorPin, true));
    QVERIFY(start(stepMap("digitalInput", { inputAction("a1", "sensor", "HL"), inputAction("a2", "door", "HL") },
        { { "non-blocking", true }, { "saveIn", "lv" } })));
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QCOMPARE(finishedOf("a1").value("results").toMap().value("extractedValue").toString(), QStringLiteral("OFF"));
    QCOMPARE(finishedOf("a2").value("results").toMap().value("extractedValue").toString(), QStringLiteral("ON"));
    QCOMPARE(m_runner->events(c_update).last().returns, QVariantMap({ { "lv", "01" } }));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
}

void TestStepGpio::outputsWaitForTheSequenceParameters()
{
    // resetInputs() leaves the outputs alone, so both are lowered here. The horn has to start at 0
    // for "SWITCH" to bring it to 1.
    QVERIFY(m_bench->setLevel(GpioStepBench::c_lampPin, false));
    QVERIFY(m_bench->setLevel(GpioStepBench::c_hornPin, false));
    QVERIFY(start(stepMap("digitalOutput", { outputAction("o1", "lamp", "ON"), outputAction("o2", "horn", "SWITCH") },
                      { { "timeout", 300 } }),
        {}, false));
    // The step has asked for the parameters but has no answer: until it gets one, it must neither
    // announce its start nor instruct the tool.
    QVERIFY(m_runner->waitForEvent(c_update));
    QVERIFY(m_runner->events("stepStarted").isEmpty());
    QVERIFY(m_bench->instructions().isEmpty());

    // An entry of another tool in "OUTPUT_STATE", which the step has to carry over when it stores
    // its own.
    const QVariantList otherTool { QVariantMap { { "channel", "x" }, { "state", "OFF" } } };
    m_runner->updateSequenceParameters({ { "OUTPUT_STATE", QVariantMap { { "OTHER", otherTool } } } });
    QVERIFY(m_bench->waitForInstructions("setValue"));
    QVERIFY(m_bench->waitForInstructions("switchValue"));
    QCOMPARE(m_bench->instructions().first().name, QStringLiteral("setValue"));
    // The action names only channel and state; the step itself adds value 1 for "ON", the duration
    // and the duty cycle. A "switchValue" carries the channel alone.
    QCOMPARE(m_bench->instructions("setValue").first().parameters,
        QVariantMap({ { "channel", "lamp" }, { "state", "ON" }, { "value", 1 }, { "duration", 50000 },
            { "dutyCycle", 50 } }));
    QCOMPARE(m_bench->instructions("switchValue").first().parameters, QVariantMap({ { "channel", "horn" } }));

    // The first update event asked for the parameters, the second one stores "OUTPUT_STATE". Both
    // pins are already high by then, because the outputs are recorded only after the tool
    // confirmed them.
    QVERIFY(m_runner->waitForEvent(c_update, 2));
    const StepRunner::Event stored = m_runner->events(c_update).last();
    QCOMPARE(m_bench->level(GpioStepBench::c_lampPin), QByteArray("1"));
    QCOMPARE(m_bench->level(GpioStepBench::c_hornPin), QByteArray("1"));
    // The outputs set show in OUTPUT_STATE under the tool, other tools' entries kept.
    const QVariantList lamp { QVariantMap { { "channel", "lamp" }, { "state", "ON" }, { "value", 1 },
        { "duration", 50000 }, { "dutyCycle", 50 } } };
    // The list under the tool holds the lamp alone: the switched horn gets no entry, although its
    // pin changed.
    QCOMPARE(stored.returns,
        QVariantMap({ { "OUTPUT_STATE", QVariantMap { { "OTHER", otherTool }, { c_toolName, lamp } } } }));

    QVERIFY(m_runner->waitForEvent("stepFinished"));
    const QList<StepRunner::Event> finished = m_runner->events("actionFinished");
    QCOMPARE(finished.size(), 2);
    // The action reports come only after the hold of 300 ms that starts with the stored state, so
    // a gap of at least 250 ms is asked for.
    QVERIFY(finished.first().atMs - stored.atMs >= c_holdLowerBoundMs);
    QCOMPARE(finished.first().returns.value("results").toMap(), QVariantMap({ { "extractedValue", "ON" } }));
    QCOMPARE(finished.first().returns.value("forceStatus"), QVariant(true));
    QCOMPARE(finished.first().returns.value("status").toInt(), 2);
    QCOMPARE(m_runner->events("actionStarted").size(), 2);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));

    // The final report leaves the order open. The stop closes it, and the reply follows at least
    // 500 ms later, the delay of finishTheCommand().
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QVERIFY(m_runner->endedAtMs() - m_runner->stopSentAtMs() >= 500);
    QVERIFY(m_runner->finalReply().value("commandStopped").toBool());
}

void TestStepGpio::aSkipEndsTheStepWithoutActionEvents()
{
    QVERIFY(start(stepMap("digitalInput", { inputAction("a1", "sensor", "HL") })));
    QVERIFY(m_runner->waitForEvent("actionReady"));
    // The first skip names a step that is not running here, the second one carries this step's own
    // id.
    m_runner->skipStep(QStringLiteral("other"));
    m_runner->skipStep(c_stepId);
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // A skipped step reports no action and ends with "doneOk" false, but it still has to stop the
    // listening at the tool.
    QVERIFY(m_runner->events("actionFinished").isEmpty());
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    QVERIFY(m_bench->waitForInstructions("stopListening"));
}

void TestStepGpio::aCalledOffReworkReportsEveryActionDone()
{
    QVERIFY(start(stepMap("digitalInput", { inputAction("a1", "sensor", "HL") })));
    QVERIFY(m_runner->waitForEvent("actionReady"));
    // Rework is switched on and then called off with "finishStep" set, which ends the step
    // although the sensor never rose.
    m_runner->rework({ { "reworkMode", true } });
    m_runner->rework({ { "reworkMode", false }, { "finishStep", true } });
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    // There must be one final report only, even though two rework orders were sent. The action
    // counts as done with status 2, while the step itself is reported with "doneOk" false.
    QCOMPARE(m_runner->events("stepFinished").size(), 1);
    QCOMPARE(finishedOf("a1").value("doneOk"), QVariant(true));
    QCOMPARE(finishedOf("a1").value("status").toInt(), 2);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
}

void TestStepGpio::refusedStarts_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("reason");
    // The action is valid and only the tools are emptied, so the refusal can come from nothing
    // else. The analog row keeps its tool, so there the type is the reason.
    QVariantMap noTools = stepMap("digitalInput", { inputAction("a1", "sensor", "HL") });
    noTools.insert("tools", QVariantMap());
    QTest::newRow("no tools") << noTools << "Step does not contain tools";
    QTest::newRow("analog type") << stepMap("analog", { inputAction("a1", "sensor", "HL") }) << "Step type is incorrect";
}

void TestStepGpio::refusedStarts()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, reason);

    // The capture has to exist before the start, as the error is logged while the step is being
    // refused.
    LogCapture log;
    // start() still succeeds: the order is acknowledged, and the refusal arrives afterwards as a
    // "stepStarted" event with its reason.
    QVERIFY(start(map));
    QVERIFY(m_runner->waitForEvent("stepStarted", 1, 1000));
    const QVariantMap started = m_runner->last("stepStarted").returns;
    QCOMPARE(started.value("errorOccurred"), QVariant(true));
    QCOMPARE(started.value("message").toString(), reason);
    QVERIFY(log.contains(QStringLiteral("ERROR: ") + reason));
    QVERIFY(m_bench->instructions().isEmpty());
}

void TestStepGpio::aToolInstructionThatFailsEndsTheStepNotOk_data()
{
    QTest::addColumn<QVariantMap>("map");
    // The unknown channel belongs to the last action, so it is the first one listened to and fails
    // before the valid sensor gets its turn.
    QTest::newRow("listening on a channel the tool lacks")
        << stepMap("digitalInput", { inputAction("a1", "sensor", "HL"), inputAction("a2", "nowhere", "HL") });
    // The tool has "sensor" as an input channel, so "setValue" on it fails as an instruction. This
    // differs from a write that the device refuses.
    QTest::newRow("writing an input") << stepMap("digitalOutput", { outputAction("o1", "sensor", "ON") });
}

void TestStepGpio::aToolInstructionThatFailsEndsTheStepNotOk()
{
    QFETCH(QVariantMap, map);

    QVERIFY(start(map));
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    for (const StepRunner::Event &event : m_runner->events("actionFinished"))
        QCOMPARE(event.returns.value("status").toInt(), 3);
    // The loop above would pass without running if no action had been reported, so at least one
    // report is required here.
    QVERIFY(!m_runner->events("actionFinished").isEmpty());
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    // The order waits for the runner's stop, as after any final report.
    QVERIFY(!m_runner->hasEnded());
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QVERIFY(m_runner->finalReply().value("commandStopped").toBool());
}

void TestStepGpio::anOutputTheDeviceCannotSetWaitsForASkip()
{
    // The tool answers a write its device refused with "doneOk" false and
    // keeps its order: the output is not confirmed, and the step waits.
    QVERIFY(m_bench->refuseWrites(GpioStepBench::c_hornPin));
    // Made before the start, so that the error of the refused write is not missed.
    LogCapture log;
    // A timeout of 0 asks for no hold, so a missing final report cannot be put down to one still
    // running.
    QVERIFY(start(stepMap("digitalOutput", { outputAction("o1", "horn", "ON") }, { { "timeout", 0 } })));
    // The logged error shows that the write was tried and refused. Only after it does the missing
    // "stepFinished" mean that the step is waiting.
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("ERROR: Value cannot be set")); }));
    QVERIFY(m_runner->events("stepFinished").isEmpty());
    m_runner->skipStep(c_stepId);
    QVERIFY(m_runner->waitForEvent("stepFinished"));
    QVERIFY(m_runner->events("actionFinished").isEmpty());
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
    // The bench is shared, and init() resets only the inputs, so the horn's file has to be made
    // writable again here.
    QVERIFY(m_bench->restorePin(GpioStepBench::c_hornPin));
}

// Runs the tests with an event loop but without a GUI. The moc file is included below because the
// test class with its Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestStepGpio)
#include "tst_step_gpio.moc"
