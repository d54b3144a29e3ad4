// The step frame over the real plug-in manager and bus: the frame's test
// step is loaded from its built file, and the test plays the sequence
// runner (StepRunner) and the step's tool (the test tightening tool).

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <test_support/plugin_files.h>
#include <step_runner.h>
#include <step_under_test.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::StepUnderTest;
using StationTest::TighteningStepBench;

namespace {

// The same test step in two builds: the second is compiled without keep-alive, which is why it
// needs an id and a file of its own.
const QUuid c_testStepId(QStringLiteral("{6f1d2c3b-8e4a-4b7f-a2c9-3d5e7f9a1b20}"));
const QUuid c_silentStepId(QStringLiteral("{0c8b7a6d-5e4f-4a3b-9c2d-1e0f8a7b6c51}"));

// Makes one entry of a step map's "actions". An empty status leaves the key out altogether, so the
// step sees an action without a status and not one with an empty text.
QVariantMap action(const QString &id, const QString &status = QString())
{
    QVariantMap map { { QStringLiteral("id"), id }, { QStringLiteral("label"), QString(id + QStringLiteral(" label")) } };
    if (!status.isEmpty())
        map.insert(QStringLiteral("status"), status);
    return map;
}

// Makes a step map with the id "S1", which the tests use to address the step, and one action "a1"
// unless told otherwise.
QVariantMap stepMap(const QVariantList &actions = { action(QStringLiteral("a1")) })
{
    return { { QStringLiteral("id"), QStringLiteral("S1") },
             { QStringLiteral("label"), QStringLiteral("Test step") },
             { QStringLiteral("actions"), actions } };
}

} // namespace

// Drives the test step from outside, over the bus. The bench with both plug-ins is shared by all
// tests, while each test that needs a running step makes its own StepUnderTest, which cleanup()
// takes down. To show that a command had no effect, a test sends it, calls flush() and then looks
// at the events: once the marker's echo is back, the command before it has been handled too.
class TstStepFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void identityAndDeclarations();
    void stepStartedReportsTheActionsAndContinue_data();
    void stepStartedReportsTheActionsAndContinue();
    void actionListTakesStatusesAndSkipsNullEntries();
    void keepAliveAtTheDefaultTimeout();
    void keepAliveRepeatsAtFourFifthsOfTheTimeout();
    void withoutKeepAliveTheLastEventIsRepeated();
    void equalConsecutiveEventsGoOutOnce();
    void specialCommandsRunOnTheInstanceThread();
    void undeclaredSpecialCommandIsLoggedAndIgnored();
    void runnerCommandsComeOnlyFromTheRunner();
    void skipStepEndsThroughTheChart_data();
    void skipStepEndsThroughTheChart();
    void skipOfAnotherStepChangesNothing();
    void reworkEndsOnlyWhenCalledOff();
    void stopStepStopsTheOrderAndTheToolInstruction();
    void refusedStartIsReportedAsAnError();
    void commandsAfterTheEndAreIgnored();

private:
    //! Sends a marker "UpdateSequenceParameters" and waits for its echo: everything sent before it has arrived.
    bool flush(StepRunner &runner, int marker);

    // Made in initTestCase() and deleted in cleanupTestCase(), so it outlives the step of each
    // test.
    TighteningStepBench *m_bench = nullptr;
    // Built on a reference to the bench. Qt Test calls cleanup() after a failed test as well, so a
    // failure does not leave its step running into the next test.
    QScopedPointer<StepUnderTest> m_step;
};

void TstStepFrame::initTestCase()
{
    m_bench = new TighteningStepBench;
    // Both builds are loaded once, because keep-alive is chosen when the plug-in is compiled and
    // cannot be switched by a step map.
    QVERIFY(m_bench->start({ StationTest::pluginFile(QStringLiteral("plgn_frame_test_step")),
                             StationTest::pluginFile(QStringLiteral("plgn_frame_test_step_silent")) }));
}

void TstStepFrame::cleanupTestCase()
{
    delete m_bench;
}

void TstStepFrame::cleanup()
{
    // Null after identityAndDeclarations(), which adds its instance without starting a step.
    if (m_step)
        QVERIFY(m_step->tearDown());
    m_step.reset();
}

// Works while the step still takes commands; after its end there is no echo and the wait fails.
// The marker must differ from the last parameters echoed in the same test: an equal event is not
// sent again, and the old echo would satisfy the wait at once.
bool TstStepFrame::flush(StepRunner &runner, int marker)
{
    const QVariantMap echo { { QStringLiteral("marker"), marker } };
    runner.updateSequenceParameters(echo);
    return StationTest::waitUntil([&] {
        // Compares the newest "stepReturn" with the whole parameter map, so an echo of earlier
        // parameters does not count.
        const StepRunner::Event last = runner.last(QStringLiteral("stepReturn"));
        return last.returns.value(QStringLiteral("parameters")).toMap() == echo;
    });
}

void TstStepFrame::identityAndDeclarations()
{
    // Adds an instance without starting it, since the identity and the declarations can be read
    // from the instance itself.
    const QUuid objectId = m_bench->addStep(c_testStepId);
    QVERIFY(!objectId.isNull());
    DAbstractPlugin *instance = m_bench->manager().instanceOf(objectId);
    QVERIFY(instance);
    QCOMPARE(instance->pluginName(), QStringLiteral("Plugin PStepTest"));
    // Compared with the number and not with IPlugin::Step, so that a change of the enumerator's
    // value is noticed as well.
    QCOMPARE(quint32(instance->pluginType()), quint32(0x53746570));
    QCOMPARE(instance->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(instance->getProperty(QStringLiteral("typeName")).toString(), QStringLiteral("testStep"));
    QCOMPARE(instance->commandNames(), QStringList { QStringLiteral("startStep") });
    const QString text = instance->getFunctionDescription(QStringLiteral("startStep"));
    // Looks for fragments instead of the whole description, so its layout may change. The failure
    // message names the fragment that was not found and shows the full text.
    for (const QString &expected : { QStringLiteral("\"Test step\""), QStringLiteral("Parameters of the step"),
                                     QStringLiteral("Return the type of the event"),
                                     QStringLiteral("Return the state of the step"), QStringLiteral("\"vart\""),
                                     QStringLiteral("\"strg\""), QStringLiteral("\"varM\"") })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    // cleanup() knows m_step alone, so this instance has to be removed here.
    QVERIFY(m_bench->remove(objectId));
}

// An invalid QVariant stands for a key that is left out of the step map. The expected value is
// true when either key is true: rework alone gives true, and two explicit false values give false.
void TstStepFrame::stepStartedReportsTheActionsAndContinue_data()
{
    QTest::addColumn<QVariant>("reworkMode");
    QTest::addColumn<QVariant>("isContinue");
    QTest::addColumn<bool>("reported");
    QTest::newRow("neither") << QVariant() << QVariant() << false;
    QTest::newRow("rework only") << QVariant(true) << QVariant() << true;
    QTest::newRow("continue only") << QVariant() << QVariant(true) << true;
    QTest::newRow("both false") << QVariant(false) << QVariant(false) << false;
}

void TstStepFrame::stepStartedReportsTheActionsAndContinue()
{
    QFETCH(QVariant, reworkMode);
    QFETCH(QVariant, isContinue);
    QFETCH(bool, reported);
    QVariantMap map = stepMap({ action(QStringLiteral("a1")), action(QStringLiteral("a2")) });
    // Inserted when valid, so that the "neither" row tests absent keys and not keys holding an
    // invalid value.
    if (reworkMode.isValid())
        map.insert(QStringLiteral("reworkMode"), reworkMode);
    if (isContinue.isValid())
        map.insert(QStringLiteral("isContinue"), isContinue);

    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(map, {}));
    QVERIFY(m_step->runner().waitForEvent(QStringLiteral("stepStarted")));
    // Takes the first event of all, not the first "stepStarted", so an event sent ahead of it
    // makes the test fail.
    const StepRunner::Event first = m_step->runner().events().first();
    QCOMPARE(first.eventType, QStringLiteral("stepStarted"));
    QCOMPARE(first.returns.value(QStringLiteral("stepId")).toString(), QStringLiteral("S1"));
    QCOMPARE(first.returns.value(QStringLiteral("actionsNumber")), QVariant(2));
    // The key is expected in every row: with neither input key it must be there and false, because
    // a missing value would not compare equal to QVariant(false).
    QCOMPARE(first.returns.value(QStringLiteral("isContinue")), QVariant(reported));
    // The key marks a refused start, as refusedStartIsReportedAsAnError() shows, and must be
    // absent from a normal one.
    QVERIFY(!first.returns.contains(QStringLiteral("errorOccurred")));
}

void TstStepFrame::actionListTakesStatusesAndSkipsNullEntries()
{
    // Created before the start, because the null entry is logged while the step builds its action
    // list.
    LogCapture log;
    // Six entries with a null at index 2, placed in the middle to show that the actions after it
    // are still taken.
    const QVariantList actions { action(QStringLiteral("a1"), QStringLiteral("DONE")),
                                 action(QStringLiteral("a2"), QStringLiteral("OK")),
                                 QVariant::fromValue(nullptr),
                                 action(QStringLiteral("a3"), QStringLiteral("NOK")),
                                 action(QStringLiteral("a4"), QStringLiteral("SKIP")),
                                 action(QStringLiteral("a5"), QStringLiteral("xyz")) };
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(actions), {}));
    QVERIFY(m_step->runner().waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap returns = m_step->runner().last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(returns.value(QStringLiteral("actionsNumber")), QVariant(5));
    // "DONE" and "OK" both give 2, the null entry gives nothing, "NOK" gives 3, "SKIP" gives 4 and
    // the unknown "xyz" falls back to 0. Six entries thus leave five numbers.
    QCOMPARE(returns.value(QStringLiteral("actionStatuses")).toList(), (QVariantList { 2, 2, 3, 4, 0 }));
    // The index is the one in the step map's list, where the null stands at 2, although "a3" takes
    // that place among the actions built.
    QCOMPARE(log.count(QStringLiteral("ERROR: Action is null at index 2")), 1);
}

// Each bound below is counted from a moment before "startStep" went out, so
// that a late delivery of an earlier event cannot shorten it.

void TstStepFrame::keepAliveAtTheDefaultTimeout()
{
    // The runner's default reply time-out is 9000 ms: 7200 ms of silence.
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    const qint64 before = TighteningTest::monotonicMs();
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    // The wait is much longer than the 7200 ms expected, so a slow machine does not fail the test.
    QVERIFY(runner.waitForEvent(QStringLiteral("running"), 1, 30000));
    const StepRunner::Event running = runner.last(QStringLiteral("running"));
    // Compares the whole map: a keep-alive carries the step's id and nothing else.
    QCOMPARE(running.returns, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    QCOMPARE(runner.eventTypes(), (QStringList { QStringLiteral("stepStarted"), QStringLiteral("running") }));
    // Just the lower bound is checked, since load on the machine can delay the event but not bring
    // it forward.
    QVERIFY2(running.atMs - before >= 7200, qPrintable(QString::number(running.atMs - before)));
}

void TstStepFrame::keepAliveRepeatsAtFourFifthsOfTheTimeout()
{
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    const qint64 before = TighteningTest::monotonicMs();
    // The last argument is the reply time-out in ms; four fifths of 1000 make a keep-alive due
    // after each 800 ms of silence.
    QVERIFY(m_step->start(stepMap(), {}, {}, 1000));
    StepRunner &runner = m_step->runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("running"), 3));
    const QList<StepRunner::Event> running = runner.events(QStringLiteral("running"));
    // Covers each keep-alive received, even if more than three have come in by now.
    for (int i = 0; i < running.size(); ++i) {
        QCOMPARE(running.at(i).returns.value(QStringLiteral("stepId")).toString(), QStringLiteral("S1"));
        // The bound grows with the index: the first may not come before 800 ms, the second before
        // 1600 and the third before 2400.
        QVERIFY2(running.at(i).atMs - before >= 800 * (i + 1), qPrintable(QString::number(running.at(i).atMs - before)));
    }
}

void TstStepFrame::withoutKeepAliveTheLastEventIsRepeated()
{
    m_step.reset(new StepUnderTest(*m_bench, c_silentStepId));
    const qint64 before = TighteningTest::monotonicMs();
    QVERIFY(m_step->start(stepMap(), {}, {}, 1000));
    StepRunner &runner = m_step->runner();
    // Waits for the second "stepStarted". As the step sends nothing else in this test, that is the
    // last event and so the one to be repeated.
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted"), 2));
    QVERIFY(runner.events(QStringLiteral("running")).isEmpty());
    const QList<StepRunner::Event> started = runner.events(QStringLiteral("stepStarted"));
    // The repeat must carry the same data, so that the runner can take it for the same report.
    // Here an equal event is wanted twice, unlike in equalConsecutiveEventsGoOutOnce().
    QCOMPARE(started.at(1).returns, started.at(0).returns);
    // The same four fifths of the 1000 ms time-out as for a keep-alive.
    QVERIFY(started.at(1).atMs - before >= 800);
}

void TstStepFrame::equalConsecutiveEventsGoOutOnce()
{
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    const QVariantMap first { { QStringLiteral("x"), 1 } };
    runner.updateSequenceParameters(first);
    // Gives the same thread name and the same parameters as the call before, hence an event equal
    // to the last one.
    runner.updateSequenceParameters(first);
    QVERIFY(flush(runner, 1));
    const QList<StepRunner::Event> returns = runner.events(QStringLiteral("stepReturn"));
    // Three commands were handled but two events are expected: one for the equal pair and one for
    // the marker. Without the suppression there would be three.
    QCOMPARE(returns.size(), 2);
    QCOMPARE(returns.at(0).returns.value(QStringLiteral("parameters")).toMap(), first);
}

void TstStepFrame::specialCommandsRunOnTheInstanceThread()
{
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    // Used here for its echo: the "stepReturn" it brings carries the name of the thread that ran
    // the handler.
    QVERIFY(flush(m_step->runner(), 1));
    DAbstractPlugin *instance = m_bench->manager().instanceOf(m_step->stepId());
    QVERIFY(instance);
    const QString thread = m_step->runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("thread")).toString();
    // The expected name is built from the instance's object name, so a handler run on the test's
    // own thread or on another instance's thread would not match.
    QCOMPARE(thread, instance->objectName() + QStringLiteral("_Thread"));
}

void TstStepFrame::undeclaredSpecialCommandIsLoggedAndIgnored()
{
    LogCapture log;
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted")));
    // Counted after "stepStarted" has arrived, so that the marker's echo is the one event still to
    // come.
    const int before = runner.events().size();
    // "userInput" is a command the test step leaves undeclared on purpose.
    runner.sendCommand(QStringLiteral("userInput"), { { QStringLiteral("stepId"), QStringLiteral("S1") },
                                                      { QStringLiteral("actionId"), 1 },
                                                      { QStringLiteral("userInput"), QStringLiteral("abc") } });
    QVERIFY(flush(runner, 1));
    // One more event than before, the echo itself: the undeclared command was not answered in any
    // way.
    QCOMPARE(runner.events().size(), before + 1);
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("WARNING: unmanaged command code :"));
    QCOMPARE(lines.size(), 1);
    // The warning has to name the command, its sender and its data, so that a stray command can be
    // traced from the log.
    QVERIFY(lines.first().text.contains(QStringLiteral("userInput")));
    // The sender's id is accepted with or without braces.
    QVERIFY(lines.first().text.contains(runner.endpointId().toString().remove(QLatin1Char('{')).remove(QLatin1Char('}')))
            || lines.first().text.contains(runner.endpointId().toString()));
    QVERIFY(lines.first().text.contains(QStringLiteral("abc")));
}

void TstStepFrame::runnerCommandsComeOnlyFromTheRunner()
{
    LogCapture log;
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    // A second runner on the same step, connected to the bus like the first, but not the one that
    // started the step.
    StepRunner stranger(m_step->stepId());
    QVERIFY(stranger.isConnected());
    // Both send the same command and differ in "from", so an echo tells whose command got through.
    stranger.sendCommand(QStringLiteral("stopAction"), { { QStringLiteral("from"), QStringLiteral("stranger") } });
    runner.sendCommand(QStringLiteral("stopAction"), { { QStringLiteral("from"), QStringLiteral("runner") } });
    QVERIFY(flush(runner, 1));
    QList<QVariantMap> echoes;
    for (const StepRunner::Event &event : runner.events(QStringLiteral("stepReturn"))) {
        // The marker of flush() is echoed as a "stepReturn" too; it has no "stopAction" key and is
        // passed over.
        if (event.returns.contains(QStringLiteral("stopAction")))
            echoes.append(event.returns.value(QStringLiteral("stopAction")).toMap());
    }
    // One echo, with "from" set to "runner"; a second entry would mean that the stranger was
    // heard.
    QCOMPARE(echoes, (QList<QVariantMap> { { { QStringLiteral("from"), QStringLiteral("runner") } } }));
    QVERIFY(log.contains(QStringLiteral("is not from the step's runner")));
}

// The test step handles both commands with the same function, so both rows expect the same course.
void TstStepFrame::skipStepEndsThroughTheChart_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep") << QStringLiteral("skipStep");
    QTest::newRow("skipAction") << QStringLiteral("skipAction");
}

void TstStepFrame::skipStepEndsThroughTheChart()
{
    QFETCH(QString, command);
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted")));
    runner.sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S1") },
                                  { QStringLiteral("actionId"), QStringLiteral("a1") } });
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    // "Final_1" is entered after "stepFinished" has been sent, so its report needs a wait of its
    // own. Without it the list of types below could be read one event too early.
    QVERIFY(StationTest::waitUntil([&] {
        return runner.last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("finalState")) == QStringLiteral("Final_1");
    }));

    QStringList types = runner.eventTypes();
    // Keep-alives depend on how long the test takes and would make the exact comparison
    // unreliable.
    types.removeAll(QStringLiteral("running"));
    // With the single action "a1" the three action events occur once each, and all of them come
    // before "stepFinished".
    QCOMPARE(types, (QStringList { QStringLiteral("stepStarted"), QStringLiteral("actionStarted"),
                                   QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                   QStringLiteral("stepFinished"), QStringLiteral("stepReturn") }));
    for (const QString &type : { QStringLiteral("actionStarted"), QStringLiteral("actionReady"), QStringLiteral("actionFinished") }) {
        const QVariantMap returns = runner.last(type).returns;
        QCOMPARE(returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
        QCOMPARE(returns.value(QStringLiteral("doneOk")), QVariant(false));
        // The number that "SKIP" has in an action list. A failed action would be reported with the
        // same doneOk false, so the status is what tells them apart.
        QCOMPARE(returns.value(QStringLiteral("status")), QVariant(4));
    }
    const QVariantMap finished = runner.last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("stepId")).toString(), QStringLiteral("S1"));
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("toolsData")).toMap(), QVariantMap());
    QVERIFY(finished.contains(QStringLiteral("results")));
    // stepDone() passes one set of returns to the action events and then to the step's report; the
    // action's id must not remain in it.
    QVERIFY(!finished.contains(QStringLiteral("actionId")));
}

void TstStepFrame::skipOfAnotherStepChangesNothing()
{
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted")));
    // The running step is "S1", so this skip is addressed to a step that is not there.
    runner.skipStep(QStringLiteral("S9"));
    // The echo proves two things: the skip has been handled, and the step is still taking
    // commands.
    QVERIFY(flush(runner, 1));
    QVERIFY(runner.events(QStringLiteral("stepFinished")).isEmpty());
    QVERIFY(runner.events(QStringLiteral("actionStarted")).isEmpty());
}

void TstStepFrame::reworkEndsOnlyWhenCalledOff()
{
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted")));
    // True means that the rework goes on, which the step must take without ending.
    runner.rework({ { QStringLiteral("reworkMode"), true } });
    QVERIFY(flush(runner, 1));
    QVERIFY(runner.events(QStringLiteral("stepFinished")).isEmpty());

    runner.rework({ { QStringLiteral("reworkMode"), false }, { QStringLiteral("finishStep"), true } });
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    // A step ended by a rework reports no actions, unlike a skipped one, so "stepFinished" comes
    // without any action event.
    QVERIFY(runner.events(QStringLiteral("actionStarted")).isEmpty());
}

void TstStepFrame::stopStepStopsTheOrderAndTheToolInstruction()
{
    QVariantMap map = stepMap();
    // Makes the step send this instruction to its lower element "tool" on entering the input
    // state; the tool started below must therefore have that name.
    map.insert(QStringLiteral("toolInstruction"), QStringLiteral("startListening"));
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(map, { QStringLiteral("tool") }));
    // Without this wait the stop could overtake the instruction, and there would be nothing at the
    // tool to stop.
    QVERIFY(m_step->tool(QStringLiteral("tool")).waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(m_step->stop());
    QCOMPARE(m_step->runner().finalReply().value(QStringLiteral("commandStopped")), QVariant(true));
    // The test step has no code of its own for this: stopping the outstanding instruction is the
    // frame's part.
    QVERIFY(m_step->tool(QStringLiteral("tool")).waitForRecords(QStringLiteral("stopListening")));
}

void TstStepFrame::refusedStartIsReportedAsAnError()
{
    LogCapture log;
    QVariantMap map = stepMap();
    // The text is both the switch and the message: any text that is not empty refuses the start.
    map.insert(QStringLiteral("refuseStart"), QStringLiteral("the step cannot run"));
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(map, {}));
    StepRunner &runner = m_step->runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted"), 1, 1000));
    const StepRunner::Event first = runner.events().first();
    // The refusal uses the event type of a normal start, so a runner has to look at
    // "errorOccurred" to tell them apart.
    QCOMPARE(first.eventType, QStringLiteral("stepStarted"));
    QCOMPARE(first.returns.value(QStringLiteral("errorOccurred")), QVariant(true));
    // Zero although the step map holds one action, because a refused step offers none to work on.
    QCOMPARE(first.returns.value(QStringLiteral("actionsNumber")), QVariant(0));
    QCOMPARE(first.returns.value(QStringLiteral("stepId")).toString(), QStringLiteral("S1"));
    QCOMPARE(first.returns.value(QStringLiteral("message")).toString(), QStringLiteral("the step cannot run"));
    QVERIFY(log.contains(QStringLiteral("ERROR: the step cannot run")));

    // A refused step takes no more commands, and ends with the runner's stop.
    runner.skipStep(QStringLiteral("S1"));
    QVERIFY(m_step->stop());
    // Checked after the stop, so that the skip sent before it has had its chance to act.
    QVERIFY(runner.events(QStringLiteral("stepFinished")).isEmpty());
}

void TstStepFrame::commandsAfterTheEndAreIgnored()
{
    m_step.reset(new StepUnderTest(*m_bench, c_testStepId));
    QVERIFY(m_step->start(stepMap(), {}));
    StepRunner &runner = m_step->runner();
    // Ends the step with doneOk true, the one way to a good result in the test step.
    runner.updateSequenceParameters({ { QStringLiteral("testDone"), true } });
    QVERIFY(runner.waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner.last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    // The number that "DONE" and "OK" have in an action list.
    QCOMPARE(runner.last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")), QVariant(2));
    // Either command would end a running step, so a second report would show here if one were
    // still acted upon.
    runner.skipStep(QStringLiteral("S1"));
    runner.updateSequenceParameters({ { QStringLiteral("testDone"), true } });
    // Takes the place of flush(), which cannot be used because an ended step sends no echo.
    QVERIFY(m_step->stop());
    // Still one of each: the report is not repeated for the late commands.
    QCOMPARE(runner.events(QStringLiteral("stepFinished")).size(), 1);
    QCOMPARE(runner.events(QStringLiteral("actionFinished")).size(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed. The include that follows
// brings in moc's code for TstStepFrame, which is needed here because a Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TstStepFrame)
#include "tst_step_frame.moc"
