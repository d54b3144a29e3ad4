/*
 * Runs sequences from their link-in node towards their link-out node against loaded step and tool
 * plug-ins and a message bus, and checks what reaches the plug-ins, the information server and the
 * results manager. A test step carries a script in its node data; the step plug-in answers with
 * the scripted events, so the test decides whether the step ends, waits or goes on in the
 * background. One bench and one set of records are built before the first test, shared by the
 * tests and emptied between them. Spies are created before the action whose signals they count.
 * The two rework tests load steps into a sequence of their own and hand in the step ends directly.
 */
#include <test_support/log_capture.h>
#include "sequence_plugin_records.h"
#include "sequencer_bench.h"
#include <test_support/wait_helpers.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_tool.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/run/run_endpoints.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_factory.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <signal_log.h>
#include <thread_hold.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

namespace {

// Step ids are read as the ids of their plug-in instances, which the records name.
const QString c_stepA = QStringLiteral("{0a000000-0000-4000-8000-00000000000a}");
const QString c_stepB = QStringLiteral("{0b000000-0000-4000-8000-00000000000b}");
// Plays a subIn step in the linear run, but the third step, the one named C, in the rework tests.
const QString c_stepS = QStringLiteral("{05000000-0000-4000-8000-000000000005}");
const QString c_stepW = QStringLiteral("{0e000000-0000-4000-8000-00000000000e}");
// The step that goes on in the background in the two polling tests.
const QString c_stepP = QStringLiteral("{0f000000-0000-4000-8000-00000000000f}");
// Used by nextRunWaitsForTheLastRunsElementToGo alone, so the instance looked up there by id is
// not one that another test made.
const QString c_stepN = QStringLiteral("{0d000000-0000-4000-8000-00000000000d}");

// One entry of a step's script: the event to send, the data that goes with it and a delay in
// milliseconds, 0 unless given. Entries with waitFor have no event and are written out by hand in
// the tests that need them.
QVariantMap reply(const QString &eventType, const QVariantMap &returns, int delayMs = 0)
{
    return { { "eventType", eventType }, { "returns", returns }, { "delayMs", delayMs } };
}

//! A step that starts and ends with \a doneOk; \a finish adds keys to its end.
QVariantMap scripted(bool doneOk, const QVariantMap &finish = QVariantMap(), const QVariantMap &extra = QVariantMap())
{
    QVariantMap end = finish;
    // Inserted after the copy, so the argument wins over a doneOk that finish may hold; the script
    // below replaces one in extra in the same way.
    end.insert("doneOk", doneOk);
    QVariantMap map = extra;
    map.insert("script", QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }), reply("stepFinished", end) });
    return map;
}

//! A step with one action a1 that fails before the step ends.
QVariantMap failingWithAction()
{
    // The script agrees with the declared action: actionsNumber announces one action, and its id
    // a1 comes back in both the start and the end event.
    return { { "actions", QVariantList { QVariantMap { { "id", "a1" }, { "label", "Torque" } } } },
        { "script",
            QVariantList { reply("stepStarted", { { "actionsNumber", 1 } }),
                reply("actionStarted", { { "actionId", "a1" }, { "toolsData", QVariantMap() } }),
                reply("actionFinished", { { "actionId", "a1" }, { "doneOk", false }, { "results", QVariantMap() } }),
                reply("stepFinished", { { "doneOk", false } }) } } };
}

// The id also serves as the step's name, which is enough here because these tests compare ids, not
// names.
QJsonObject node(const QString &id, const QString &type, const QStringList &next, const QVariantMap &extra)
{
    return SequencerBench::stepNode(id, type, id, next, extra);
}

} // namespace

// Qt Test runs the private slots in their declared order, with cleanup after each test and each
// data row. A failed QVERIFY or QCOMPARE returns from its function at once, so later lines such as
// a closing stopSequence do not run then.
class TestDGuiSequenceRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void toolsOfTheToolsTable();
    void linearRunToTheEnd();
    void failedActionFailsTheRun();
    void failedStepWithoutActionsFailsTheRun();
    void switchToAnUnknownNodeIsRefusedAgain();
    void backgroundStepIsAskedToEnd();
    void stopPollingStepStopsTheBackgroundStep();
    void skipToStepSkipsThePluginStep();
    void stepWhoseElementCannotBeMadeAbortsTheRun();
    void nextRunWaitsForTheLastRunsElementToGo();
    void secondStartBeginsNoStepAgain_data();
    void secondStartBeginsNoStepAgain();
    void reworkWalksTheMarkedSteps();
    void reworkChainStopsWithoutExecutionOrder();

private:
    //! A running sequence of \a nodes, its steps initialised.
    std::unique_ptr<DGuiSequence> makeReadySequence(const QList<QJsonObject> &nodes);
    // The node that comes first in the graphs built here. T1 is in its tools table unless other
    // labels are given; ReworkRun makes its own node with no tools.
    QJsonObject general(const QStringList &tools = { QStringLiteral("T1") }) const
    {
        return SequencerBench::generalNode("SEQ1", "Door", tools);
    }

    // Null until initTestCase has come that far, so cleanupTestCase can delete both pointers even
    // after an early failure.
    SequencerBench *m_bench = nullptr;
    SequencePluginRecords *m_records = nullptr;
    // Holds the background time-out at 1000 ms for as long as it has a value, which is from
    // initTestCase to the end of cleanupTestCase.
    std::optional<StationTimings::Override> m_shortBackground;
};

void TestDGuiSequenceRun::initTestCase()
{
    // The spies store signal arguments as QVariant, which needs these enum types registered before
    // the first spy is created.
    qRegisterMetaType<ResultsDatabaseStatus::SequenceStatus>();
    qRegisterMetaType<DAbstractGui::EnGuiStatus>();
    // Set before a sequence exists, since a sequence may read its time-out while it is built. 1000
    // ms leaves backgroundStepIsAskedToEnd time to see the run held open and still keeps the wait
    // for its forced end short.
    m_shortBackground.emplace(StationTimings::Override::Entries { { DGuiSequence::BackgroundStepsTimeoutTiming, 1000 } });
    m_bench = new SequencerBench;
    QVERIFY(m_bench->isValid());
    // The plug-in files come first: the tools added below are made from the tool plug-in by its
    // id.
    QVERIFY(m_bench->loadPlugins({ SequencePluginRecords::stepPluginFile(),
        SequencePluginRecords::pollingStepPluginFile(), SequencePluginRecords::toolPluginFile() }));
    QVERIFY(!m_bench->addTool("T1", SequencePluginRecords::toolPluginId()).isNull());
    QVERIFY(!m_bench->addTool("T2", SequencePluginRecords::toolPluginId()).isNull());
    m_records = new SequencePluginRecords;
    QVERIFY(m_records->connectToBus());
}

void TestDGuiSequenceRun::cleanupTestCase()
{
    // Reverse order of the set-up: the records joined the bus after the bench was built, so they
    // go before it, and the time-out override is lifted last.
    delete m_records;
    delete m_bench;
    m_shortBackground.reset();
}

void TestDGuiSequenceRun::cleanup()
{
    // Records and commands pile up over the whole test case. Without this, an exact count such as
    // one BeginStep would include those of the row or test before.
    m_records->clear();
    m_bench->clearCommands();
}

// Callers check the result with QVERIFY before they use it, so a graph that gives no sequence
// fails its test there instead of being dereferenced.
std::unique_ptr<DGuiSequence> TestDGuiSequenceRun::makeReadySequence(const QList<QJsonObject> &nodes)
{
    return m_bench->makeReadySequence(nodes);
}

void TestDGuiSequenceRun::toolsOfTheToolsTable()
{
    // No sequencer and no run are needed: the tools table is read, and saved values are restored,
    // on a sequence that is loaded but not started.
    DGuiSequence sequence(m_bench->configuration(), nullptr, {});
    QJsonObject tab = general({ "T1", "T2" });
    QJsonArray table = tab.value("toolsTable").toArray();
    // A second row for T1. The label is the key, so a table of three rows still gives two tools.
    table.append(QJsonObject { { "label", "T1" }, { "note", "later" } });
    tab.insert("toolsTable", table);
    QVERIFY(sequence.loadSequenceNodes(tab));

    const auto tools = sequence.getSequenceTools();
    QCOMPARE(tools->keys(), (QStringList { "T1", "T2" }));
    QCOMPARE(tools->value("T1")->property("id").toString(), m_bench->toolId("T1").toString());

    // The saved outputs of a run go to the tool as "setValue" instructions.
    StationTest::LogCapture capture;
    // T1 has a list of two channels: the map is sent on, while the 7 is not a map and is logged as
    // a bad channel. T2 has a map where a list is expected and is logged as a bad tool. Bad
    // entries make the result false, but the good channel of T1 still reaches its tool.
    QVERIFY(!sequence.restoreToolsValues(
        { { "T1", QVariantList { QVariantMap { { "ch", 1 } }, 7 } }, { "T2", QVariantMap { { "ch", 2 } } } }));
    QCOMPARE(capture.count("ERROR: Invalid channel data type of sequence tool :"), 1);
    QCOMPARE(capture.count("ERROR: Invalid data type of sequence tool :"), 1);
    QVERIFY(m_records->waitFor(m_bench->toolId("T1"), "Instruction", "setValue"));
    QCOMPARE(m_records->last(m_bench->toolId("T1"), "Instruction", "setValue").data.value("ch"), QVariant(1));
}

void TestDGuiSequenceRun::linearRunToTheEnd()
{
    // S, a subIn step, stands between two plug-in steps. A runs under order 1 and the next order
    // becomes 2. S is announced with that 2 but does not use it up, so B starts under 2 as well.
    auto sequence = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepA),
        node(c_stepA, "testStep", { c_stepS }, scripted(true)), node(c_stepS, "subIn", { c_stepB }, {}),
        node(c_stepB, "testStep", { "out" }, scripted(true)), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    // A sequence that is ready but not started already stands on its link-in node.
    QCOMPARE(sequence->getCurrentStepId(), QStringLiteral("in"));
    QSignalSpy started(sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy status(sequence.get(), &DGuiSequence::sigSequenceUpdateStatus);

    sequence->start();
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));

    // The plug-ins' records travel apart from their replies and may still be on their way.
    QVERIFY(m_records->waitFor(QUuid(c_stepB), "Instruction", "startStep", 1, StationTest::c_eventuallyMs));
    QCOMPARE(m_records->last(QUuid(c_stepA), "Instruction", "startStep").data.value("stepExecOrder"), QVariant(1));
    QCOMPARE(m_records->last(QUuid(c_stepB), "Instruction", "startStep").data.value("stepExecOrder"), QVariant(2));
    QCOMPARE(started.at(1), (QVariantList { c_stepS, 2 }));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("SN1"));
    QCOMPARE(finished.first().at(1).toMap(),
        (QVariantMap {
            { "doneOk", true }, { "sequenceStopped", false }, { "sequenceStartDatabaseState", QString() } }));
    QCOMPARE(int(status.last().at(0).value<ResultsDatabaseStatus::SequenceStatus>()),
        int(ResultsDatabaseStatus::SequenceStatus::Done));

    auto &information = m_bench->informationServerCommands();
    // An update goes out at the start of the run too, so this wait alone does not show the end.
    // The comparison below retries until the last update is the final one, which holds 10 when the
    // run's own status is Done.
    QVERIFY(information.waitFor("updateStatus", 1));
    QTRY_COMPARE_WITH_TIMEOUT(
        information.last("updateStatus"), (QVariantMap { { "sequenceStatus", 10 } }), StationTest::c_eventuallyMs);
    bool sawStepEnd = false;
    // The update for a step's end has lastStepStatus beside sequenceStatus 1. The final update
    // comes after it, so the whole list is searched instead of its last entry.
    for (const QVariantMap &data : information.data("updateStatus"))
        sawStepEnd = sawStepEnd || data == QVariantMap { { "lastStepStatus", true }, { "sequenceStatus", 1 } };
    QVERIFY(sawStepEnd);
    // A lower bound, not an exact count: what matters is that the run's time is the last value
    // saved.
    QVERIFY(m_bench->resultsManagerCommands().count("UpdateSequenceData") >= 3);
    QCOMPARE(m_bench->resultsManagerCommands().last("UpdateSequenceData").value("name"), QVariant("lastChronoState"));
}

void TestDGuiSequenceRun::failedActionFailsTheRun()
{
    // The action fails first, then the step's own end reports doneOk false too. The walk still
    // reaches the end node, and the run finishes as Failed instead of breaking off.
    auto sequence = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepA),
        node(c_stepA, "testStep", { "out" }, failingWithAction()), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy status(sequence.get(), &DGuiSequence::sigSequenceUpdateStatus);

    sequence->start();
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));

    QCOMPARE(finished.first().at(1).toMap().value("doneOk"), QVariant(false));
    QCOMPARE(int(status.last().at(0).value<ResultsDatabaseStatus::SequenceStatus>()),
        int(ResultsDatabaseStatus::SequenceStatus::Failed));
    // The final update holds 11 beside Failed, where the successful run has 10 beside Done.
    QTRY_COMPARE_WITH_TIMEOUT(m_bench->informationServerCommands().last("updateStatus"),
        (QVariantMap { { "sequenceStatus", 11 } }), StationTest::c_eventuallyMs);
    QCOMPARE(sequence->getSequenceStatus(), QStringLiteral("failure"));
}

void TestDGuiSequenceRun::failedStepWithoutActionsFailsTheRun()
{
    // A fails without having had an action, and the walk goes on to B all the same. B ends well,
    // which must not turn the result back: doneOk is still false at the end of the run.
    auto sequence = makeReadySequence(
        { general(), SequencerBench::linkInNode("in", c_stepA), node(c_stepA, "testStep", { c_stepB }, scripted(false)),
            node(c_stepB, "testStep", { "out" }, scripted(true)), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy status(sequence.get(), &DGuiSequence::sigSequenceUpdateStatus);

    sequence->start();
    // B's start order at its plug-in shows that A's end has been dealt with, so the status read
    // next already counts A's failure, although the run is still going.
    QVERIFY(m_records->waitFor(QUuid(c_stepB), "Instruction", "startStep", 1, 10000));
    QCOMPARE(sequence->getSequenceStatus(), QStringLiteral("failure"));
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));

    QCOMPARE(finished.first().at(1).toMap().value("doneOk"), QVariant(false));
    QCOMPARE(int(status.last().at(0).value<ResultsDatabaseStatus::SequenceStatus>()),
        int(ResultsDatabaseStatus::SequenceStatus::Failed));
    QTRY_COMPARE_WITH_TIMEOUT(m_bench->informationServerCommands().last("updateStatus"),
        (QVariantMap { { "sequenceStatus", 11 } }), StationTest::c_eventuallyMs);
}

void TestDGuiSequenceRun::switchToAnUnknownNodeIsRefusedAgain()
{
    // W has two exits but names one that is not in the graph. The walk must not fall back on the
    // first wire: W is started again, under order 2 after its first 1.
    auto sequence = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepW),
        node(c_stepW, "testStep", { c_stepA, c_stepB }, scripted(true, { { "nextStepId", "nowhere" } })),
        node(c_stepA, "testStep", { "out" }, scripted(true)), node(c_stepB, "testStep", { "out" }, scripted(true)),
        SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    StationTest::LogCapture capture;
    QSignalSpy started(sequence.get(), &DGuiSequence::sigStartStep);

    sequence->start();
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(started.at(1), (QVariantList { c_stepW, 2 }));
    QCOMPARE(capture.count("ERROR: Invalid next node Id :"), 1);
    // W's second round brings this log line, and it comes later than the second start signal,
    // hence the retry.
    QTRY_COMPARE_WITH_TIMEOUT(capture.count("ERROR step already finished"), 1, StationTest::c_eventuallyMs);
    QVERIFY(m_records->records(QUuid(c_stepA)).isEmpty());
    // The walk has not got past W, so the test ends the run itself.
    sequence->stopSequence();
}

void TestDGuiSequenceRun::backgroundStepIsAskedToEnd()
{
    // The test step stops without a last report: only the time-out ends the run.
    const QVariantMap polling { { "script",
        QVariantList {
            reply("stepStarted", { { "actionsNumber", 0 } }), reply("stepInBackground", { { "doneOk", true } }) } } };
    // P goes into the background, so the walk moves on to A and reaches the end while P is still
    // going. The sequence then counts as ended, but it asks P to stop and holds its finished
    // signal back.
    auto sequence = makeReadySequence(
        { general(), SequencerBench::linkInNode("in", c_stepP), node(c_stepP, "inputPolling", { c_stepA }, polling),
            node(c_stepA, "testStep", { "out" }, scripted(true)), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);
    QSignalSpy pollingEnd(sequence.get(), &DGuiSequence::sigFinishPollingStep);
    StationTest::LogCapture capture;

    sequence->start();
    QVERIFY(m_records->waitFor(QUuid(c_stepA), "Instruction", "startStep", 1, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(sequence->isSequenceEnded(), StationTest::c_eventuallyMs);
    // Has to be read within the 1000 ms set in initTestCase; with a much shorter time-out the run
    // could have finished by now.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(pollingEnd.size(), 1);
    QCOMPARE(pollingEnd.first().at(0).toString(), c_stepP);
    QVERIFY(m_records->waitFor(QUuid(c_stepP), "Instruction", "stopStep"));

    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.first().at(1).toMap().value("doneOk"), QVariant(true));
    // The forced end is logged once, yet it does not make the run a failed one: doneOk above is
    // true.
    QCOMPARE(capture.count("ERROR: steps still in the background at the end of the run"), 1);
}

void TestDGuiSequenceRun::stopPollingStepStopsTheBackgroundStep()
{
    const QString stopPolling = QStringLiteral("{0c000000-0000-4000-8000-00000000000c}");
    const QVariantMap polling { { "script",
        QVariantList {
            reply("stepStarted", { { "actionsNumber", 0 } }), reply("stepInBackground", { { "doneOk", true } }) } } };
    // The graph is P -> stopPolling -> A. The middle step names P as its destination, so P is
    // asked to stop in the course of the walk and not at its end.
    auto sequence = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepP),
        node(c_stepP, "inputPolling", { stopPolling }, polling),
        node(stopPolling, "stopInputPolling", { c_stepA }, { { "destination", c_stepP } }),
        node(c_stepA, "testStep", { "out" }, scripted(true)), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    QSignalSpy pollingEnd(sequence.get(), &DGuiSequence::sigFinishPollingStep);
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);
    // -1 tells a run that did not start A from one that started A before P was asked, which would
    // give 0. The count is taken inside the signal, because more requests may have been added by
    // the time the test looks again.
    int askedBeforeA = -1;
    connect(sequence.get(), &DGuiSequence::sigStartStep, this, [&](const QString &stepId) {
        if (stepId == c_stepA)
            askedBeforeA = pollingEnd.size();
    });

    sequence->start();

    // The stop-polling step asks the polling step to end before the walk goes on.
    QVERIFY(m_records->waitFor(QUuid(c_stepA), "Instruction", "startStep", 1, 10000));
    QCOMPARE(askedBeforeA, 1);
    QCOMPARE(pollingEnd.first().at(0).toString(), c_stepP);
    QVERIFY(m_records->waitFor(QUuid(c_stepP), "Instruction", "stopStep"));
    QCOMPARE(m_records->last(QUuid(c_stepP), "Instruction", "stopStep").data, (QVariantMap { { "removeAll", true } }));
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    // The early request to P and the end of the walk still add up to a single finished signal.
    QCOMPARE(finished.size(), 1);
}

void TestDGuiSequenceRun::skipToStepSkipsThePluginStep()
{
    // Keeps the step open until it is told to skip; it then ends with doneOk false.
    const QVariantMap waitsForSkip { { "script",
        QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }), QVariantMap { { "waitFor", "skipStep" } },
            reply("stepFinished", { { "doneOk", false } }) } } };
    auto sequence = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepA),
        node(c_stepA, "testStep", { c_stepB }, waitsForSkip), node(c_stepB, "testStep", { c_stepW }, scripted(true)),
        node(c_stepW, "switch", { "out", c_stepB }, {}), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    sequence->start();
    // Skipped once its start is confirmed.
    QVERIFY(m_bench->resultsManagerCommands().waitFor("BeginStep"));
    // The path begins after the current step A and stops at W, whose two exits leave the rest
    // open: B, then W.
    QCOMPARE(sequence->getStepsPath(), (QStringList { c_stepB, c_stepW }));

    // Created after A has started, so that start is not counted and the one emission expected
    // below is W's.
    QSignalSpy started(sequence.get(), &DGuiSequence::sigStartStep);
    sequence->sltSkipToStep(c_stepW);

    QVERIFY(m_records->waitFor(QUuid(c_stepA), "Command", "skipStep"));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(started.first().at(0).toString(), c_stepW);
    QVERIFY(m_records->records(QUuid(c_stepB)).isEmpty());
    // The items are in load order without the link-in node, so 0 is A and 1 is B. B was passed
    // over: its plug-in got nothing and it is still waiting.
    QCOMPARE(sequence->steps()->m_items.at(1)->getStatus(), DAbstractGui::CeGsWaiting);
    // The reason is written on A, the step that was cut short.
    QCOMPARE(sequence->steps()->m_items.at(0)->getProperty(QStringLiteral("comment"), QString()),
        QString(QStringLiteral("Skipping to ") + c_stepW));
    sequence->stopSequence();
}

void TestDGuiSequenceRun::stepWhoseElementCannotBeMadeAbortsTheRun()
{
    // A step's element carries the step's id: while a run still holds it (here a step that waits), a second
    // run of the same sequence cannot make it. That run must be told, not wait on its step for ever.
    const QVariantMap waits { { "script",
        QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }), QVariantMap { { "waitFor", "skipStep" } },
            reply("stepFinished", { { "doneOk", false } }) } } };
    const QList<QJsonObject> nodes { general(), SequencerBench::linkInNode("in", c_stepA),
        node(c_stepA, "testStep", { "out" }, waits), SequencerBench::linkOutNode("out") };
    auto holding = makeReadySequence(nodes);
    QVERIFY(holding);
    holding->start();
    // Once the plug-in has its start order, the element is sure to exist and to belong to this
    // run. If the second run started earlier, it could be the one to get the element.
    QVERIFY(m_records->waitFor(QUuid(c_stepA), "Instruction", "startStep"));

    auto second = makeReadySequence(nodes);
    QVERIFY(second);
    QSignalSpy errors(second.get(), &DGuiSequence::sigMessageError);
    second->start();
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(errors.size(), 1);
    // Compared by its beginning, so text that follows the key does not matter.
    QVERIFY2(errors.first().at(0).toMap().value("message").toString().startsWith(
                 QStringLiteral("DGuiStep_step_could_not_be_started")),
        qPrintable(errors.first().at(0).toMap().value("message").toString()));
    second->stopSequence();
    holding->stopSequence();
}

void TestDGuiSequenceRun::nextRunWaitsForTheLastRunsElementToGo()
{
    // The step's element is still going (its thread is busy) when the next
    // run of the same sequence asks for it under the same id: that run
    // waits for the old one's end and goes on with a new element.
    const QVariantMap waits { { "script",
        QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }), QVariantMap { { "waitFor", "skipStep" } },
            reply("stepFinished", { { "doneOk", false } }) } } };
    auto last = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepN),
        node(c_stepN, "testStep", { "out" }, waits), SequencerBench::linkOutNode("out") });
    QVERIFY(last);
    last->start();
    QVERIFY(m_records->waitFor(QUuid(c_stepN), "Instruction", "startStep"));
    // Looked up while the run is alive: it is this object's thread that is held below, and this
    // object that lingers under the id after the stop.
    DAbstractPlugin *going = m_bench->manager().instanceOf(QUuid(c_stepN));
    QVERIFY(going);

    StationTest::SignalLog buildRequests;
    // Watched before the next run starts, or that run's request could pass unseen.
    buildRequests.watch(m_bench->manager().manager(), &DPluginsManager::sigBuildInstance, QStringLiteral("build"));
    // With its thread held, the old element cannot finish going away, so it is still there when
    // the next run asks for the same id.
    StationTest::ThreadHold hold(going);
    QVERIFY(hold.isHeld());
    last->stopSequence();
    last.reset();

    auto next = makeReadySequence({ general(), SequencerBench::linkInNode("in", c_stepN),
        node(c_stepN, "testStep", { "out" }, scripted(true)), SequencerBench::linkOutNode("out") });
    QVERIFY(next);
    QSignalSpy errors(next.get(), &DGuiSequence::sigMessageError);
    QSignalSpy finished(next.get(), &DGuiSequence::sigSequenceFinished);
    next->start();
    QVERIFY(StationTest::waitUntil([&buildRequests] {
        // The second argument of a request is the instance id; requests for other ids are passed
        // over.
        const QList<QVariantList> requests = buildRequests.emissions(QStringLiteral("build"));
        return std::any_of(requests.cbegin(), requests.cend(),
            [](const QVariantList &request) { return request.value(1).toUuid() == QUuid(c_stepN); });
    }));
    // Queued behind the request on the factory's thread: once this returns, the factory has taken it.
    QVERIFY(QMetaObject::invokeMethod(DPluginFactory::instance(), [] {}, Qt::BlockingQueuedConnection));
    // Released only now. Had the old element gone before the factory took the request, a new one
    // could have been made at once and the wait for the old one would not have been put to the
    // test.
    hold.release();

    // Either signal ends the wait, so a refused run fails here with its message instead of using
    // up the time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !errors.isEmpty(), StationTest::c_eventuallyMs);
    // The message may be built even when the check holds. value() gives a default for an empty
    // list, where first() or at() would not be allowed.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toMap().value("message").toString()));
    QCOMPARE(finished.first().at(1).toMap().value("doneOk"), QVariant(true));
}

void TestDGuiSequenceRun::secondStartBeginsNoStepAgain_data()
{
    QTest::addColumn<QString>("reached");
    QTest::addColumn<QString>("step");
    // What the first start has reached when the second comes: nothing yet
    // (the step's instance is still to be made), the step's start order at
    // its plug-in, the step's beginning in the results. Each row has a step
    // of its own, so that no instance of the row before is still being released.
    QTest::newRow("instance to be made") << QString() << QStringLiteral("{1a000000-0000-4000-8000-0000000000a1}");
    QTest::newRow("start order sent") << QStringLiteral("startStep")
                                      << QStringLiteral("{1b000000-0000-4000-8000-0000000000b1}");
    QTest::newRow("step begun") << QStringLiteral("BeginStep") << QStringLiteral("{1c000000-0000-4000-8000-0000000000c1}");
}

void TestDGuiSequenceRun::secondStartBeginsNoStepAgain()
{
    QFETCH(QString, reached);
    QFETCH(QString, step);
    const QVariantMap waitsForSkip { { "script",
        QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }), QVariantMap { { "waitFor", "skipStep" } },
            reply("stepFinished", { { "doneOk", false } }) } } };
    auto sequence = makeReadySequence({ general(), SequencerBench::linkInNode("in", step),
        node(step, "testStep", { "out" }, waitsForSkip), SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    QSignalSpy started(sequence.get(), &DGuiSequence::sigStartStep);
    auto &results = m_bench->resultsManagerCommands();

    sequence->start();
    // The first row leaves reached empty and matches neither branch, so the second start follows
    // the first at once.
    if (reached == QLatin1String("startStep"))
        QVERIFY(m_records->waitFor(QUuid(step), "Instruction", "startStep"));
    else if (reached == QLatin1String("BeginStep"))
        QVERIFY(results.waitFor("BeginStep"));
    sequence->start();

    // Read before the event loop runs again, so it covers what the second start itself emits. The
    // counts below cover what arrives later over the bus.
    QCOMPARE(started.size(), 1);
    QCOMPARE(sequence->getStatus(), DAbstractGui::CeGsRunning);
    // In the early rows the first start is still on its way. Its BeginStep and its start order are
    // therefore waited for before they are counted: one of each, not two.
    QVERIFY(results.waitFor("BeginStep"));
    QVERIFY(m_records->waitFor(QUuid(step), "Instruction", "startStep"));
    QCOMPARE(m_records->records(QUuid(step), "Instruction", "startStep").size(), 1);
    QCOMPARE(results.count("BeginStep"), 1);
    sequence->stopSequence();
}

namespace {
//! A sequence rework of in -> A -> B -> C -> out, with the steps in saved order and their saved orders.
struct ReworkRun
{
    explicit ReworkRun(SequencerBench &bench)
        : sequencer(bench.createSequencer())
    {
        // Set before the sequence is built on this sequencer, so the sequence finds the rework
        // mode from the outset.
        sequencer->setFunctionMode("SequenceRework");
        sequence.reset(new DGuiSequence(bench.configuration(), nullptr, sequencer));
        // The third id is c_stepS, but its step is named C: the names below come from the index,
        // and 'A' + 2 is 'C'.
        const QStringList ids { c_stepA, c_stepB, c_stepS };
        sequence->loadSequenceNodes(SequencerBench::generalNode("SEQ1", "Door", {}));
        sequence->loadSequenceNodes(SequencerBench::linkInNode("in", ids.first()));
        for (int i = 0; i < ids.size(); ++i) {
            // Wires each step to the next id. Past the end of the list value() gives its default,
            // so i = 2 leads to the end node.
            sequence->loadSequenceNodes(SequencerBench::stepNode(ids.at(i), "handDriven", QString(QChar('A' + i)),
                { ids.value(i + 1, "out") }, { { "tools", QVariantMap() } }));
        }
        sequence->loadSequenceNodes(SequencerBench::linkOutNode("out"));
        // The saved order is simply the load order here. A rework walk follows this list, not the
        // wires above.
        for (const auto &step : sequence->steps()->m_items)
            sequence->orderedSteps()->append(step);
    }
    ~ReworkRun() { sequence.reset(); }

    DGuiStep *step(int i) const { return sequence->steps()->m_items.at(i).data(); }
    // Marks step i, counted from 0, for rework under its saved order. An order of 0 counts as
    // none, on which reworkChainStopsWithoutExecutionOrder relies.
    void mark(int i, int execOrder)
    {
        step(i)->setReworkToDo(true);
        step(i)->setPropertyValue("execOrder", execOrder);
    }

    // Declared before the sequence that is built on it, so it is created first and released after
    // it.
    QSharedPointer<Sequencer> sequencer;
    std::unique_ptr<DGuiSequence> sequence;
};
} // namespace

void TestDGuiSequenceRun::reworkWalksTheMarkedSteps()
{
    ReworkRun run(*m_bench);
    run.mark(0, 1);
    run.mark(2, 5);
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy finished(run.sequence.get(), &DGuiSequence::sigSequenceFinished);

    // The run is put on A by hand instead of being started, so that A's end is taken as that of
    // the current step.
    run.sequence->setCurrentNodeId(c_stepA);
    run.sequence->sltStepFinished(c_stepA, { { "doneOk", true } });

    // B is not marked: the walk follows the saved order, not the wire, and the step runs under its saved order.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(), (QVariantList { c_stepS, 5 }));
    // The 5 went out with C's start, while the sequence's own count reads 2.
    QCOMPARE(run.sequence->currentStepExecOrder(), 2);
    QCOMPARE(run.sequence->currentStepInfo()->stepName(), QStringLiteral("C"));
    // C is the last marked step, so no next step is shown.
    QVERIFY(!run.sequence->nextStepInfo());

    run.sequence->sltStepFinished(c_stepS, { { "doneOk", true } });
    // Still the one start: with no marked step left, the walk goes to the end node and the run
    // finishes.
    QCOMPARE(started.size(), 1);
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("out"));
    QCOMPARE(finished.size(), 1);
    m_bench->destroySequencer(run.sequencer);
}

void TestDGuiSequenceRun::reworkChainStopsWithoutExecutionOrder()
{
    ReworkRun run(*m_bench);
    run.mark(0, 1);
    // Marked, but without an order: after A the chain comes to B first and cannot start it. C is
    // left in the same state for the second report below.
    run.mark(1, 0);
    run.mark(2, 0);
    // The run was not started, so its status is set by hand; the pause checked below is then a
    // real change from running.
    run.sequence->setStatus(DAbstractGui::CeGsRunning);
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy errors(run.sequence.get(), &DGuiSequence::sigMessageError);
    StationTest::LogCapture capture;

    run.sequence->setCurrentNodeId(c_stepA);
    run.sequence->sltStepFinished(c_stepA, { { "doneOk", true } });
    QVERIFY(started.isEmpty());
    QCOMPARE(capture.count("ERROR: cannot chain rework on step"), 1);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toMap().value("message").toString(),
        QStringLiteral("DGuiSequence_rework_missing_exec_order_chain"));
    QVERIFY(run.sequence->isPaused());

    // A second such case while aborted shows nothing.
    run.sequence->sltStepFinished(c_stepB, { { "doneOk", true } });
    // B's end was taken and the chain broke again, this time on C. The log grows to 2 while the
    // error signal stays at one.
    QCOMPARE(capture.count("ERROR: cannot chain rework on step"), 2);
    QCOMPARE(errors.size(), 1);
    m_bench->destroySequencer(run.sequencer);
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included below, after the
// class.
QTEST_MAIN(TestDGuiSequenceRun)
#include "tst_d_gui_sequence_run.moc"
