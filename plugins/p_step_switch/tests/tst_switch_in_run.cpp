// The switch step in a run of the real sequence engine: the sequence
// "link in" → switch → one of two scripted test steps → "link out" takes the
// branch that its sequence variable selects.

#include <test_support/plugin_files.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>

#include <sequencer/run/d_gui_sequence.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

namespace {

// Step ids are the ids of their plug-in instances.
const QString c_switch = QStringLiteral("{51000000-0000-4000-8000-000000000051}");
const QString c_stepS2 = QStringLiteral("{52000000-0000-4000-8000-000000000052}");
const QString c_stepS3 = QStringLiteral("{53000000-0000-4000-8000-000000000053}");

// The script of a test step: it reports a start without actions and then an end that is OK, both
// with no delay, so the run can go on to "link out".
QVariantMap scriptedEnd()
{
    const auto reply = [](const QString &eventType, const QVariantMap &returns) {
        return QVariantMap { { "eventType", eventType }, { "returns", returns }, { "delayMs", 0 } };
    };
    return { { "script", QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }),
                                        reply("stepFinished", { { "doneOk", true } }) } } };
}

// The id serves as label too; the output is the id of the step to go to.
QVariantMap branch(const QString &id, const QString &value, const QString &output)
{
    return { { "id", id }, { "label", id }, { "condition", "EQU" }, { "val", value }, { "output", output } };
}

} // namespace

// The bench with its plug-ins and the records are built once and serve all runs, while each run
// makes its own sequence.
class TstSwitchInRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void runTakesTheSelectedBranch_data();
    void runTakesTheSelectedBranch();
    void refusedStartAbortsTheRun();

private:
    // Both objects are created in initTestCase() and deleted in cleanupTestCase(). Starting as
    // null keeps the delete harmless when the setup stops early.
    SequencerBench *m_bench = nullptr;
    SequencePluginRecords *m_records = nullptr;
};

void TstSwitchInRun::initTestCase()
{
    // A signal spy and queued connections can carry a custom type only once it is registered, so
    // this comes before any sequence exists.
    qRegisterMetaType<ResultsDatabaseStatus::SequenceStatus>();
    m_bench = new SequencerBench;
    QVERIFY(m_bench->isValid());
    QVERIFY(m_bench->loadPlugins({ StationTest::pluginFile(QStringLiteral("plgn_step_switch")),
                                   SequencePluginRecords::stepPluginFile(), SequencePluginRecords::toolPluginFile() }));
    // The general node of both sequences lists "T1" as its tool.
    QVERIFY(!m_bench->addTool("T1", SequencePluginRecords::toolPluginId()).isNull());
    m_records = new SequencePluginRecords;
    QVERIFY(m_records->connectToBus());
}

void TstSwitchInRun::cleanupTestCase()
{
    // Deleted in the reverse order of creation, as the records were connected to the bus after the
    // bench was set up.
    delete m_records;
    delete m_bench;
}

// "taken" is the step that must run, "passed" the one that must be left out. " Two " also covers
// trimming and case: it becomes "TWO" and selects S2.
void TstSwitchInRun::runTakesTheSelectedBranch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("passed");
    QTest::newRow("S3") << "three" << c_stepS3 << c_stepS2;
    QTest::newRow("S2") << " Two " << c_stepS2 << c_stepS3;
}

void TstSwitchInRun::runTakesTheSelectedBranch()
{
    QFETCH(QString, mode);
    QFETCH(QString, taken);
    QFETCH(QString, passed);
    // The rows use the same step ids. Without this the start of S3 recorded in the first row would
    // fail the second, which expects none for S3.
    m_records->clear();
    // There is no ELSE action: if neither text matched, the switch would report "link out" with
    // doneOk false.
    const QVariantMap switchKeys { { "actionType", "alphanumericValue" },
                                   { "parameter", "MODE" },
                                   { "tools", QVariantMap() },
                                   { "actions", QVariantList { branch("a2", "TWO", c_stepS2), branch("a3", "THREE", c_stepS3) } } };
    // The switch node lists both steps as successors, and their ids are also the outputs of the
    // actions; MODE, set in the general node, decides between them.
    auto sequence = m_bench->makeReadySequence({
        SequencerBench::generalNode("SEQ1", "Branching", { "T1" }, { { "parameters", QVariantMap { { "MODE", mode } } } }),
        SequencerBench::linkInNode("in", c_switch),
        SequencerBench::stepNode(c_switch, "switch", "Branch", { c_stepS2, c_stepS3 }, switchKeys),
        SequencerBench::stepNode(c_stepS2, "testStep", "S2", { "out" }, scriptedEnd()),
        SequencerBench::stepNode(c_stepS3, "testStep", "S3", { "out" }, scriptedEnd()),
        SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    // The spies are attached before start() so that no early signal is lost.
    QSignalSpy started(sequence.get(), &DGuiSequence::sigStartStep);
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);

    sequence->start();
    // wait() counts only signals that arrive after it is called, so the run has to finish from the
    // event loop and not inside start().
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.first().at(1).toMap().value("doneOk"), QVariant(true));

    QStringList startedIds;
    // The first argument of the signal is the id of the started step.
    for (const QList<QVariant> &arguments : qAsConst(started))
        startedIds.append(arguments.at(0).toString());
    QVERIFY2(startedIds.contains(c_switch), qPrintable(startedIds.join(',')));
    QVERIFY2(startedIds.contains(taken), qPrintable(startedIds.join(',')));
    QVERIFY2(!startedIds.contains(passed), qPrintable(startedIds.join(',')));
    // The signals show what the engine meant to start; the records show the "startStep"
    // instruction sent to the step itself, which may be seen a little later, hence the wait.
    QVERIFY(m_records->waitFor(QUuid(taken), "Instruction", "startStep", 1, StationTest::c_eventuallyMs));
    // Looked at only after the taken step has its record, when a wrong start would have had time
    // to show.
    QVERIFY(m_records->records(QUuid(passed), "Instruction", "startStep").isEmpty());
}

void TstSwitchInRun::refusedStartAbortsTheRun()
{
    m_records->clear();
    // Only the actionType is wrong. The general node below sets no MODE, which does not matter
    // because the refusal comes before any parameter is asked for.
    const QVariantMap switchKeys { { "actionType", "xyz" }, { "parameter", "MODE" }, { "tools", QVariantMap() },
                                   { "actions", QVariantList { branch("a2", "TWO", c_stepS2) } } };
    auto sequence = m_bench->makeReadySequence({
        SequencerBench::generalNode("SEQ1", "Branching", { "T1" }),
        SequencerBench::linkInNode("in", c_switch),
        SequencerBench::stepNode(c_switch, "switch", "Branch", { c_stepS2 }, switchKeys),
        SequencerBench::stepNode(c_stepS2, "testStep", "S2", { "out" }, scriptedEnd()),
        SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    QSignalSpy error(sequence.get(), &DGuiSequence::sigMessageError);
    sequence->start();
    // The run is told at once, instead of waiting on the step's "running" for ever.
    QVERIFY(error.wait(StationTest::c_eventuallyMs));
    QCOMPARE(error.first().at(0).toMap().value("message").toString(), QStringLiteral("action does not have a correct type"));
    // S2 is the only successor of the switch, and still the run must not fall through to it after
    // the refusal.
    QVERIFY(m_records->records(QUuid(c_stepS2), "Instruction", "startStep").isEmpty());
}

QTEST_GUILESS_MAIN(TstSwitchInRun)
#include "tst_switch_in_run.moc"
