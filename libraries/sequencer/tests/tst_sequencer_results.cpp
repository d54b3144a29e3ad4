/*
 * Runs a Sequencer against the real results manager on a test bench and checks the bus commands it
 * sent, how it takes the answers, and the files left on disk. The bench and the sequence files are
 * made once for all the tests, while the sequencer is replaced before each test and the save
 * folders are emptied after it. A test usually starts a run with startRun(), lets the scripted
 * step, an abort or a direct slot call end it, then waits for a command, signal or file before it
 * compares. Tests that attach a local synchroniser destroy the sequencer themselves, before that
 * synchroniser goes out of scope.
 */
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>
#include <sequencer/sequencer_errors.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <sync/d_sync_manager.h>
#include <sync_worker_hold.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using StationTest::BusCommandLog;
using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

// What the sequencer tells the real results manager from a run's start to
// its end, and what it makes of the manager's answers.
class TestSequencerResults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test. It calls init() and cleanup() around every
    // test function and around every row of a data-driven one, so each row of runEnds() also gets
    // a new sequencer and empty save folders.
    void initTestCase();
    void init();
    void cleanup();

    void newRunIsInitialised();
    void launchAnnexDataIsSentWhole();
    void runEnds_data();
    void runEnds();
    void failedRunWaitsForItsComment();
    void secondEndReportIsIgnored();
    void endWithoutResultIsNoSuccess_data();
    void endWithoutResultIsNoSuccess();
    void directEndTakesTheRunsOwnResult_data();
    void directEndTakesTheRunsOwnResult();
    void reportFinishedClosesTheRun_data();
    void reportFinishedClosesTheRun();
    void reportFinishedWithoutAnswerKeepsTheRun();
    void databaseErrorPausesTheRun();
    void reportPiecesAreRemoved();
    void reportPiecesLinkedElsewhereAreKept();
    void autoLaunchReopensAfterAFinishedRun();
    void renamedFileReachesTheShare();
    void failedRenameReleasesTheShareLock();
    void renameDuringACopyLeavesOnlyTheFinishedFile();
    void onlyTheRunEndReportMakesResultsObsolete();
    void theRunsOutputsNameOnlyWhatItsReportMade();
    void runWithoutResultsDatabaseDoesNotStart();
    void pendingRunIsFoundAgainWhateverItsLabel();

private:
    //! Replaces the sequencer by a new one that listed the sequences.
    void renewSequencer();
    //! Loads a new run of \a baseName for \a serial and waits until its step started.
    bool startRun(const QString &baseName, const QString &serial, const QVariantMap &launchVariables = QVariantMap());
    //! The run-end codes the sequencer sent to the results manager, in their order.
    QStringList runCodes() const;
    // Calls the sequencer's slot of that name as an answer from the results manager carrying data.
    // The call is direct, so the slot has returned before the test goes on.
    void invoke(const char *slot, const QVariantMap &data);
    //! Waits until the plug-in manager holds no step instance any more: the next run makes its own.
    bool stepInstancesGone();

    // Declared before m_sequencer, so the sequencer pointer is destroyed before the bench at the
    // end.
    QScopedPointer<SequencerBench> m_bench;
    QSharedPointer<Sequencer> m_sequencer;
    // These members hold what writeSequence() returned, where an empty text means the file was not
    // written. This sequence ends by itself with doneOk true.
    QString m_okSequence;
    QString m_failingSequence;
    // The step of this sequence waits for an event that the tests do not raise, so the run stays
    // open until a test ends it.
    QString m_waitingSequence;
    // The only sequence written together with its template file, so the only one whose report can
    // really be made.
    QString m_reportedSequence;
};

namespace {

//! The results save folder synchronised with a share, as at a station.
struct SyncedResults
{
    // Watches resultsFolder and mirrors it to a temporary share. The tracking database and the
    // trash sit in a second temporary folder, so neither shows up among the files of the share.
    explicit SyncedResults(const QString &resultsFolder)
        : sync(tracking.filePath(QStringLiteral("sync_tracker.db")), tracking.filePath(QStringLiteral("trash")),
            3600000, QStringList())
    {
        // The folder is registered only when both temporary folders exist. On any failure
        // isValid() is false, and the tests check it before they use the synchroniser.
        m_added = share.isValid() && tracking.isValid()
            && sync.addDirectory(QStringLiteral("results"), resultsFolder, share.path());
    }
    bool isValid() const { return m_added; }

    // The order of these members matters: sync is built from paths inside tracking, so tracking
    // has to be declared first. Destruction runs the other way, so the synchroniser is gone before
    // its folders are deleted.
    QTemporaryDir share;
    QTemporaryDir tracking;
    DSyncManager sync;

private:
    bool m_added = false;
};

// Puts the stepStarted event, with no actions, before the given entries. For example, script({
// finished(true) }) gives two entries: stepStarted, then stepFinished with doneOk true.
QVariantList script(const QVariantList &entries)
{
    return QVariantList { QVariantMap { { "eventType", "stepStarted" }, { "returns", QVariantMap { { "actionsNumber", 0 } } } } } + entries;
}

// One script entry that ends the step at once, without a waitFor, and reports doneOk as its
// result.
QVariantMap finished(bool doneOk)
{
    return QVariantMap { { "eventType", "stepFinished" }, { "returns", QVariantMap { { "doneOk", doneOk } } } };
}

// Used by runCodes() only as a filter, so the order here does not matter. The expected order
// stands in each test.
const QStringList c_runEndCodes { "StepStopped", "SequenceEnded", "UpdateSequenceStatus", "RenameDatabase",
    "AddSequenceComment", "PreparePDFGenerator", "PDFSetTemplateFromFile", "PDFGenerate" };

} // namespace

void TestSequencerResults::initTestCase()
{
    m_bench.reset(new SequencerBench);
    QVERIFY(m_bench->isValid());
    QVERIFY(m_bench->loadPlugins({ SequencePluginRecords::stepPluginFile(), SequencePluginRecords::toolPluginFile() }));
    QVERIFY(!m_bench->addTool(QStringLiteral("T1"), SequencePluginRecords::toolPluginId()).isNull());

    // Writes version 1 of a one-step sequence whose only step "A" plays the given script. Id,
    // version and name come back in the results file names, as in SN3_R1_1_good_P.sqlite. Without
    // files, the template named below is missing from the sequence, and its report fails.
    const auto write = [this](const QString &id, const QString &name, const QVariantList &steps,
                           const QString &printer = QStringLiteral("LinePrinter"),
                           const QMap<QString, QByteArray> &files = {}) {
        QJsonArray nodes = SequencerBench::linearSequence(id, name, { QVariantMap { { "id", "A" }, { "script", steps } } });
        // QJsonArray::at() gives a copy, so the changed object has to be put back with replace()
        // or the inserted values would be lost.
        QJsonObject general = nodes.at(0).toObject();
        general.insert(QStringLiteral("reportTemplate"), QStringLiteral("report.lrxml"));
        general.insert(QStringLiteral("printerName"), printer);
        // SERIAL_NUMBER clashes on purpose with a value of the run itself: newRunIsInitialised()
        // expects the real serial number to win, while CUSTOM has to come through unchanged.
        general.insert(QStringLiteral("parameters"), QJsonObject { { "CUSTOM", "c1" }, { "SERIAL_NUMBER", "shadowed" } });
        nodes.replace(0, general);
        return m_bench->writeSequence(id, 1, name, nodes, QStringLiteral("V"), files);
    };
    m_okSequence = write(QStringLiteral("R1"), QStringLiteral("good"), script({ finished(true) }));
    m_failingSequence = write(QStringLiteral("R2"), QStringLiteral("bad"), script({ finished(false) }));
    // The waitFor entry holds back stepFinished, so doneOk true is never reported by this step.
    // The outcome of such a run comes from what the test does to it.
    m_waitingSequence = write(QStringLiteral("R3"), QStringLiteral("wait"),
        script({ QVariantMap { { "waitFor", "never" }, { "eventType", "stepFinished" }, { "returns", QVariantMap { { "doneOk", true } } } } }));
    QVERIFY(!m_okSequence.isEmpty() && !m_failingSequence.isEmpty() && !m_waitingSequence.isEmpty());

    // A sequence carrying a report template and naming no printer: its report is made, never printed.
    QFile reportTemplate(StationTest::sourcePath(
        QStringLiteral(STATION_TEST_SOURCE_FOLDER "/../../results_management/tests/data/run_report.lrxml")));
    QVERIFY(reportTemplate.open(QIODevice::ReadOnly));
    // The empty printer name replaces the default LinePrinter, and the template's bytes are stored
    // under the templates folder of the sequence.
    m_reportedSequence = write(QStringLiteral("R4"), QStringLiteral("report"), script({ finished(true) }), QString(),
        { { QStringLiteral("templates/report.lrxml"), reportTemplate.readAll() } });
    QVERIFY(!m_reportedSequence.isEmpty());
}

void TestSequencerResults::init()
{
    renewSequencer();
}

// Also called inside tests to stand for a restart: the bench and its folders stay, so files of an
// earlier run remain on disk while the sequencer itself starts afresh.
void TestSequencerResults::renewSequencer()
{
    // The earlier sequencer closes its database before it goes.
    m_bench->destroySequencer(m_sequencer);
    m_sequencer = m_bench->createSequencer();
    QVERIFY(m_sequencer);
    // The spy has to exist before the listing is asked for, or a signal sent during that call
    // would be missed and the wait below would time out.
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    QVERIFY(StationTest::waitUntil([&] { return !listed.isEmpty(); }, StationTest::c_eventuallyMs));
    // Drops what was recorded while the sequencer was made and the sequences were listed, so that
    // tests which send commands without startRun() count from zero.
    m_bench->clearCommands();
}

void TestSequencerResults::cleanup()
{
    // Goes first because the sequencer closes its database on the way, and the files below are to
    // be removed after that. Some tests have already destroyed the sequencer by now, so this can
    // be the second call for the same member.
    m_bench->destroySequencer(m_sequencer);
    for (const QString &folder : { m_bench->resultsSavePath(), m_bench->reportsSavePath() }) {
        QDir dir(folder);
        // QDir::System also lists broken links on Unix. reportPiecesLinkedElsewhereAreKept()
        // leaves one behind, because the temporary folder it points to is deleted when that test
        // returns.
        for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            // A link to a folder counts as a folder too. Without the second condition the removal
            // would go into the link's target; with it, only the link itself is removed.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    }
}

// Returns false when the sequencer refuses the run or when no BeginStep arrives in time. On
// success the results manager has been sent the start commands, so tests can read Initialize and
// SequenceStarted without another wait.
bool TestSequencerResults::startRun(const QString &baseName, const QString &serial, const QVariantMap &launchVariables)
{
    // Has to come before the load, as the wait below counts recorded commands: a BeginStep left
    // from an earlier run would satisfy it too early.
    m_bench->clearCommands();
    // Only pendingRunIsFoundAgainWhateverItsLabel() needs this answer, and it calls loadSequence()
    // itself.
    bool found = false;
    if (!m_sequencer->loadSequence(baseName, serial, -1, launchVariables, false, false, found))
        return false;
    return m_bench->resultsManagerCommands().waitFor(QStringLiteral("BeginStep"), 1, StationTest::c_eventuallyMs);
}

QStringList TestSequencerResults::runCodes() const
{
    // The steps report the run's status too; only the sequencer's own commands count here.
    QStringList codes;
    // Keeps the recorded order and repeated codes, so a comparison with the result checks the
    // sequence of commands as well as their number. Initialize, BeginStep and RunOutputsReady are
    // dropped because they are not in c_runEndCodes.
    for (const BusCommandLog::Command &command : m_bench->resultsManagerCommands().commands()) {
        if (command.src == SequencerBench::sequencerUuid() && c_runEndCodes.contains(command.code))
            codes << command.code;
    }
    return codes;
}

void TestSequencerResults::invoke(const char *slot, const QVariantMap &data)
{
    // The slot name is used twice: to find the method and as the command code it receives.
    // invokeMethod() returns false when no slot has this name with these argument types, so a
    // renamed slot fails here.
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), slot, Qt::DirectConnection,
        Q_ARG(QUuid, SequencerBench::resultsManagerUuid()), Q_ARG(QString, QString::fromLatin1(slot)),
        Q_ARG(QVariantMap, data)));
}

// The step plug-in instance may outlive the end of its run for a moment. A test that starts a
// second run on the same sequencer waits here first.
bool TestSequencerResults::stepInstancesGone()
{
    DPluginsManager *manager = m_bench->manager().manager();
    return StationTest::waitUntil(
        [manager] { return !manager->getPluginsTypes().values().contains(IPlugin::Step); }, StationTest::c_eventuallyMs);
}

// Follows the launch variables and sequence parameters into the two commands that open a run:
// Initialize with the full annex data, then SequenceStarted with a small part of it.
void TestSequencerResults::newRunIsInitialised()
{
    QVERIFY(startRun(m_okSequence, QStringLiteral("SN1"),
        QVariantMap { { "systemName", "Station 7" }, { "rawInput", "raw-SN1" },
            { "units", QVariantList { QVariantMap { { "torque", "Nm" } } } } }));
    BusCommandLog &results = m_bench->resultsManagerCommands();
    QCOMPARE(results.count(QStringLiteral("Initialize")), 1);
    const QVariantMap initialize = results.last(QStringLiteral("Initialize"));
    // The launch variable systemName arrives under another key, kestrinName.
    QCOMPARE(initialize.value("kestrinName").toString(), QStringLiteral("Station 7"));
    // Each tool names the plug-in type of its element.
    const QList<QVariantMap> plugins = initialize.value("plugins").value<QList<QVariantMap>>();
    // The lists are compared whole, so the order counts and an additional plug-in would fail the
    // test. The tool's label T1 differs from its plug-in id, while the step type has the same text
    // for both.
    const QList<QVariantMap> expectedPlugins {
        QVariantMap { { "label", "T1" }, { "pluginId", SequencePluginRecords::toolPluginId().toString() } },
        QVariantMap { { "label", "testStep" }, { "pluginId", "testStep" } },
    };
    QCOMPARE(plugins, expectedPlugins);
    QCOMPARE(initialize.value("units").value<QList<QVariantMap>>(),
        (QList<QVariantMap> { QVariantMap { { "torque", "Nm" } } }));
    QVERIFY(!initialize.value("sequenceJson").toByteArray().isEmpty());

    const QVariantMap annex = initialize.value("annexData").toMap();
    QCOMPARE(annex.value("JOB_ID").toString(), QStringLiteral("R1"));
    QCOMPARE(annex.value("JOB_NAME").toString(), QStringLiteral("good"));
    QCOMPARE(annex.value("JOB_VERSION").toString(), QStringLiteral("1"));
    // The parameter of the sequence says "shadowed" for this key; the serial number of the launch
    // takes its place.
    QCOMPARE(annex.value("SERIAL_NUMBER").toString(), QStringLiteral("SN1"));
    // The rawInput launch variable, kept apart from the serial number, arrives under this key.
    QCOMPARE(annex.value("JOB_ID_INPUT").toString(), QStringLiteral("raw-SN1"));
    QCOMPARE(annex.value("CUSTOM").toString(), QStringLiteral("c1"));
    QCOMPARE(annex.value("lastChronoState"), QVariant(0));
    QCOMPARE(annex.value("counterDetails"), QVariant(QString()));
    // Compared with the bench's own configuration rather than a fixed text, so the test holds
    // whatever workplace name the bench is set up with.
    QCOMPARE(annex.value("workplace_name").toString(),
        m_bench->configuration()->value("general").toObject().value("workplace_name").toString());
    // Only the presence of these keys is checked. The key is the failure message too, so a failing
    // run names the one that is absent.
    for (const char *key : { "fullVersion", "JOB_DESCRIPTION", "OUTPUT_STATE", "POLLING_STATE", "COMMENT",
             "company_address", "report_footer", "hourFormat", "dateFormat", "production_line_name" })
        QVERIFY2(annex.contains(QLatin1String(key)), key);
    // The run values that start empty are empty texts: a null string would be stored as NULL.
    for (const char *key : { "counterDetails", "OUTPUT_STATE", "POLLING_STATE", "COMMENT" }) {
        // A key that is absent gives an invalid variant, whose type is not QString, so this check
        // covers a missing key as well as a null or filled text.
        const QVariant value = annex.value(QLatin1String(key));
        QVERIFY2(value.userType() == QMetaType::QString && !value.isNull() && value.toString().isEmpty(), key);
    }

    const QStringList codes = results.codes();
    // indexOf() gives -1 for a code that is absent. Initialize was counted above, so its index is
    // at least 0, and a missing SequenceStarted makes the comparison false.
    QVERIFY(codes.indexOf("Initialize") < codes.indexOf("SequenceStarted"));
    const QVariantMap started = results.last(QStringLiteral("SequenceStarted"));
    QCOMPARE(started.value("isContinue"), QVariant(false));
    const QVariantMap startedAnnex = started.value("annexData").toMap();
    // QVariantMap keeps its keys sorted with capitals before small letters, which is why
    // fullVersion comes last. The exact list also shows that parameters such as CUSTOM are left
    // out of this command.
    QCOMPARE(startedAnnex.keys(), (QStringList { "JOB_DESCRIPTION", "JOB_ID", "JOB_NAME", "JOB_VERSION",
                                      "SERIAL_NUMBER", "fullVersion" }));
    QCOMPARE(startedAnnex.value("SERIAL_NUMBER").toString(), QStringLiteral("SN1"));
}

// When the launch brings its own annexData, that map replaces the one the sequencer would build.
// The comparison is exact, so an added JOB_ID or SERIAL_NUMBER would fail it.
void TestSequencerResults::launchAnnexDataIsSentWhole()
{
    const QVariantMap annex { { "ORDER", "42" } };
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN2"), QVariantMap { { "annexData", annex } }));
    QCOMPARE(m_bench->resultsManagerCommands().last(QStringLiteral("Initialize")).value("annexData").toMap(), annex);
}

void TestSequencerResults::runEnds_data()
{
    // Each row names a way to end the run, the exact order of the run-end commands, and the letter
    // that closes the name of the results file afterwards.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("letter");

    QTest::newRow("OK") << "ok"
                        << QStringList { "SequenceEnded", "UpdateSequenceStatus", "RenameDatabase",
                               "PreparePDFGenerator", "PDFSetTemplateFromFile", "PDFGenerate" }
                        << "O";
    // A failed run is reported as failed everywhere, and its report waits for the operator's comment.
    QTest::newRow("NOK") << "nok"
                         << QStringList { "SequenceEnded", "UpdateSequenceStatus", "RenameDatabase",
                                "AddSequenceComment", "PreparePDFGenerator", "PDFSetTemplateFromFile", "PDFGenerate" }
                         << "K";
    // A stopped run gets neither a status update nor a rename, so its results file keeps the
    // letter P it had while running.
    QTest::newRow("stopped") << "stopped"
                             << QStringList { "StepStopped", "SequenceEnded", "PreparePDFGenerator",
                                    "PDFSetTemplateFromFile", "PDFGenerate" }
                             << "P";
}

// Plays a whole run for each row and compares the commands, their contents, the published status
// and the file on disk. The failed run is checked in two halves, before and after the operator's
// comment.
void TestSequencerResults::runEnds()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, codes);
    QFETCH(QString, letter);

    const bool ok = kind == QLatin1String("ok");
    const bool stopped = kind == QLatin1String("stopped");
    const bool failed = kind == QLatin1String("nok");
    // The stopped case needs the waiting sequence: the other two end by themselves and could be
    // over before abort() is called.
    const QString baseName = stopped ? m_waitingSequence : failed ? m_failingSequence : m_okSequence;
    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    QVERIFY(startRun(baseName, QStringLiteral("SN3")));
    if (stopped)
        m_sequencer->abort();
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }, StationTest::c_eventuallyMs));
    BusCommandLog &results = m_bench->resultsManagerCommands();
    if (failed) {
        // RenameDatabase is the third code of the NOK row and the last one sent before the
        // comment. The first three codes have to be there and nothing more, and the run has to be
        // still open.
        QVERIFY(results.waitFor(QStringLiteral("RenameDatabase"), 1, StationTest::c_eventuallyMs));
        QVERIFY(m_sequencer->currentSequence());
        QCOMPARE(runCodes(), codes.mid(0, 3));
        // Releases the rest of the run's end: AddSequenceComment first, then the three report
        // commands.
        m_sequencer->setNokComment(QStringLiteral("c"));
    }
    // PDFGenerate closes the list in every row, so once it has been recorded the whole list can be
    // compared.
    QVERIFY(results.waitFor(QStringLiteral("PDFGenerate"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(runCodes(), codes);
    QCOMPARE(results.count(QStringLiteral("SequenceEnded")), 1);

    const QVariantMap ended = results.last(QStringLiteral("SequenceEnded"));
    QCOMPARE(ended.value("doneOk"), QVariant(ok));
    QCOMPARE(ended.value("sequenceStopped"), QVariant(stopped));
    const QString sequenceName = stopped ? QStringLiteral("R3_1_wait")
        : failed                          ? QStringLiteral("R2_1_bad")
                                          : QStringLiteral("R1_1_good");
    // The end is reported under the name the file still has. A good run of SN3 gives
    // SN3_R1_1_good_P.sqlite here and becomes SN3_R1_1_good_O.sqlite only through the later
    // RenameDatabase. The report name carries no letter.
    QCOMPARE(ended.value("databaseFilename").toString(), QStringLiteral("SN3_%1_P.sqlite").arg(sequenceName));
    QCOMPARE(ended.value("reportFilename").toString(), QStringLiteral("SN3_%1.pdf").arg(sequenceName));

    const QVariantMap generate = results.last(QStringLiteral("PDFGenerate"));
    // The report of a stopped run is made but not sent to the printer, although its sequence names
    // LinePrinter.
    QCOMPARE(generate.value("printerName").toString(), stopped ? QString() : QStringLiteral("LinePrinter"));
    QCOMPARE(generate.value("force_overwrite"), QVariant(true));
    QVERIFY(results.last(QStringLiteral("PDFSetTemplateFromFile"))
                .value("filename")
                .toString()
                .endsWith(QStringLiteral("/templates/report.lrxml")));
    if (stopped) {
        QCOMPARE(results.last(QStringLiteral("StepStopped")).value("stepId").toString(), QStringLiteral("A"));
    } else {
        // Sent for the runs that reached their end: 4 after a good run, 3 after a failed one. The
        // file name follows the same result, with O or K in place of P.
        QCOMPARE(results.last(QStringLiteral("UpdateSequenceStatus")).value("sequenceStatus"), QVariant(ok ? 4 : 3));
        QCOMPARE(results.last(QStringLiteral("RenameDatabase")).value("name").toString(),
            QDir(m_bench->resultsSavePath()).filePath(QStringLiteral("SN3_%1_%2.sqlite").arg(sequenceName, letter)));
    }
    if (failed) {
        const QVariantMap comment = results.last(QStringLiteral("AddSequenceComment"));
        QCOMPARE(comment.value("comment").toString(), QStringLiteral("c"));
        QCOMPARE(comment.value("commentOrigin").toString(), QStringLiteral("NOK SEQUENCE"));
    }
    // The information server gets its own status messages, apart from those to the results
    // manager. All that were recorded are searched, so a success published for a moment during a
    // failed or stopped run would be found.
    const QList<QVariantMap> statuses = m_bench->informationServerCommands().data(QStringLiteral("updateStatus"));
    QVERIFY(statuses.contains(QVariantMap { { "sequenceStatus", 0 } }));
    // Only a run that succeeded is published as a success.
    const bool successPublished = std::any_of(statuses.cbegin(), statuses.cend(), [](const QVariantMap &status) {
        return status.value("sequenceStatus") == QVariant(int(DAbstractGui::CeGsSuccess));
    });
    QCOMPARE(successPublished, ok);

    // The results manager does the renaming; the report ends the run.
    const QString onDisk = QDir(m_bench->resultsSavePath()).filePath(QStringLiteral("SN3_%1_%2.sqlite").arg(sequenceName, letter));
    // For the stopped row the letter is P, so this checks that the file is still there under its
    // pending name.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(onDisk), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);
}

void TestSequencerResults::failedRunWaitsForItsComment()
{
    // The running sequence reports a failed run.
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN4")));
    // The step is still waiting at this point, so the failure can only come from this report. The
    // call is direct: the sequencer has handled it when the next line runs.
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltSequenceFinished", Qt::DirectConnection,
        Q_ARG(QString, QStringLiteral("SN4")),
        Q_ARG(QVariantMap, (QVariantMap { { "doneOk", false }, { "sequenceStopped", false } }))));
    BusCommandLog &results = m_bench->resultsManagerCommands();
    QVERIFY(results.waitFor(QStringLiteral("RenameDatabase"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(runCodes(), (QStringList { "SequenceEnded", "UpdateSequenceStatus", "RenameDatabase" }));
    QCOMPARE(results.last(QStringLiteral("SequenceEnded")).value("doneOk"), QVariant(false));
    QCOMPARE(results.last(QStringLiteral("UpdateSequenceStatus")).value("sequenceStatus"), QVariant(3));
    QVERIFY(results.last(QStringLiteral("RenameDatabase")).value("name").toString().endsWith("SN4_R3_1_wait_K.sqlite"));
    QVERIFY(m_sequencer->currentSequence());

    // The operator's comment on the failure finishes the run.
    m_sequencer->setNokComment(QStringLiteral("c"));
    QVERIFY(results.waitFor(QStringLiteral("PDFGenerate"), 1, StationTest::c_eventuallyMs));
    // Skips the three codes already compared above and checks what the comment added.
    QCOMPARE(runCodes().mid(3),
        (QStringList { "AddSequenceComment", "PreparePDFGenerator", "PDFSetTemplateFromFile", "PDFGenerate" }));
    const QVariantMap comment = results.last(QStringLiteral("AddSequenceComment"));
    QCOMPARE(comment.value("comment").toString(), QStringLiteral("c"));
    QCOMPARE(comment.value("commentOrigin").toString(), QStringLiteral("NOK SEQUENCE"));
}

void TestSequencerResults::secondEndReportIsIgnored()
{
    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN5")));
    StationTest::LogCapture log;
    const QVariantMap report { { "doneOk", true }, { "sequenceStopped", false } };
    // The same report arrives twice in a row. The first ends the run; the second has to leave no
    // trace but a line in the log.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltSequenceFinished", Qt::DirectConnection,
            Q_ARG(QString, QStringLiteral("SN5")), Q_ARG(QVariantMap, report)));
    }
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_bench->resultsManagerCommands().waitFor(QStringLiteral("PDFGenerate"), 1, StationTest::c_eventuallyMs));
    // Counted after PDFGenerate, the last of the run-end commands, so that the commands of the
    // first report have been recorded by now.
    QCOMPARE(m_bench->resultsManagerCommands().count(QStringLiteral("SequenceEnded")), 1);
    QCOMPARE(m_bench->resultsManagerCommands().count(QStringLiteral("RenameDatabase")), 1);
    QVERIFY(log.contains(QStringLiteral("later end report ignored")));
}

void TestSequencerResults::endWithoutResultIsNoSuccess_data()
{
    QTest::addColumn<bool>("throughEndReport");
    // No row starts a run, so both ways of ending meet a sequencer without a current sequence.
    QTest::newRow("end report without doneOk, no run") << true;
    QTest::newRow("end told without running sequence") << false;
}

void TestSequencerResults::endWithoutResultIsNoSuccess()
{
    // Nothing vouches for a run that is not there any more.
    QFETCH(bool, throughEndReport);
    if (throughEndReport) {
        // The report is an empty map: with no doneOk in it and no run to ask, the end has to be
        // passed on as failed.
        QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltSequenceFinished", Qt::DirectConnection,
            Q_ARG(QString, QStringLiteral("SN15")), Q_ARG(QVariantMap, QVariantMap())));
    } else {
        // The argument says the run was not stopped, which alone must not make it a success.
        m_sequencer->onSequenceFinished(false);
    }
    BusCommandLog &results = m_bench->resultsManagerCommands();
    QVERIFY(results.waitFor(QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(results.last(QStringLiteral("SequenceEnded")).value("doneOk"), QVariant(false));
    QCOMPARE(results.last(QStringLiteral("SequenceEnded")).value("sequenceStopped"), QVariant(false));
}

void TestSequencerResults::directEndTakesTheRunsOwnResult_data()
{
    QTest::addColumn<bool>("stepFailed");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("doneOk");

    // No row has a report to rely on. Success needs both that no step failed and that the run was
    // not stopped.
    QTest::newRow("no failure") << false << false << true;
    QTest::newRow("a step failed") << true << false << false;
    QTest::newRow("stopped") << false << true << false;
}

void TestSequencerResults::directEndTakesTheRunsOwnResult()
{
    // Ended without a report of the running sequence: its steps tell whether the product passed.
    QFETCH(bool, stepFailed);
    QFETCH(bool, stopped);
    QFETCH(bool, doneOk);

    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN13")));
    if (stepFailed) {
        // Brings the waiting step to a failure without its script: a stop is prepared, then
        // _CeGsUseNext makes the step take the status prepared. The comparison makes sure that it
        // really is CeGsFailure before the run is ended.
        DGuiStep *step = m_sequencer->currentSequence()->getCurrentStep();
        QVERIFY(step->prepareStop(-1, false));
        step->setStatus(DAbstractGui::_CeGsUseNext);
        QCOMPARE(step->getStatus(), DAbstractGui::CeGsFailure);
    }
    // Called twice on purpose: the second end has to change nothing, so there is one signal and
    // one SequenceEnded below.
    m_sequencer->onSequenceFinished(stopped);
    m_sequencer->onSequenceFinished(stopped);

    QCOMPARE(finished.count(), 1);
    BusCommandLog &results = m_bench->resultsManagerCommands();
    QVERIFY(results.waitFor(QStringLiteral("SequenceEnded")));
    QCOMPARE(results.count(QStringLiteral("SequenceEnded")), 1);
    const QVariantMap ended = results.last(QStringLiteral("SequenceEnded"));
    QCOMPARE(ended.value("doneOk"), QVariant(doneOk));
    QCOMPARE(ended.value("sequenceStopped"), QVariant(stopped));
}

// Both answers close the run. They differ only in whether a failure to build the report is logged.
void TestSequencerResults::reportFinishedClosesTheRun_data()
{
    QTest::addColumn<bool>("reportFinished");
    QTest::newRow("report made") << true;
    QTest::newRow("report failed") << false;
}

void TestSequencerResults::reportFinishedClosesTheRun()
{
    QFETCH(bool, reportFinished);
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN6")));
    QSignalSpy askSync(m_sequencer.data(), &Sequencer::askSync);
    StationTest::LogCapture log;
    // The answer is handed over directly while the step is still waiting, so the closing seen
    // below comes from this slot alone. The flag has to sit inside the nested returnValues map.
    invoke("cmdRcvReportFinished", QVariantMap { { "returnValues", QVariantMap { { "reportFinished", reportFinished } } } });
    QVERIFY(!m_sequencer->currentSequence());
    // Closing the run asks for one synchronisation, also when the report failed.
    QCOMPARE(askSync.count(), 1);
    QCOMPARE(log.contains(QStringLiteral("Sequencer_Failure_to_build_PDF_report")), !reportFinished);
    // The log line names the run by sequence id, name and serial number, so the failed report can
    // be traced.
    if (!reportFinished)
        QVERIFY(log.contains(QStringLiteral("R3 - wait - SN6")));
}

void TestSequencerResults::reportFinishedWithoutAnswerKeepsTheRun()
{
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN7")));
    QSignalSpy askSync(m_sequencer.data(), &Sequencer::askSync);
    // Three answers without a usable flag: no returnValues at all, returnValues without
    // reportFinished, and returnValues that is no map. Each has to be refused, not taken as a
    // failed report, which would close the run.
    for (const QVariantMap &data : { QVariantMap(), QVariantMap { { "returnValues", QVariantMap { { "other", 1 } } } },
             QVariantMap { { "returnValues", true } } }) {
        // A new capture for each answer, so every one has to write its own error line.
        StationTest::LogCapture log;
        invoke("cmdRcvReportFinished", data);
        QVERIFY(log.contains(QStringLiteral("ERROR: cmdRcvReportFinished does not contain reportFinished")));
    }
    QVERIFY(m_sequencer->currentSequence());
    QCOMPARE(askSync.count(), 0);
}

void TestSequencerResults::databaseErrorPausesTheRun()
{
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN8")));
    DGuiSequence *run = m_sequencer->currentSequence();
    QVERIFY(run);
    // The spy sits on the running sequence, which is where the message for the operator is shown,
    // not on the sequencer.
    QSignalSpy shown(run, &DGuiSequence::sigMessageError);
    invoke("cmdRcvDatabaseError", QVariantMap { { "message", "m" } });
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toMap().value("message").toString(), QStringLiteral("m"));
    // The message is there as soon as the slot returns, while the pause may take effect later, so
    // the status is polled. The run is paused and kept, not closed.
    QTRY_COMPARE_WITH_TIMEOUT(run->getSequenceStatus(), QStringLiteral("paused"), StationTest::c_eventuallyMs);
    QVERIFY(m_sequencer->currentSequence());
}

void TestSequencerResults::reportPiecesAreRemoved()
{
    // The report pieces of an earlier run of SN9 sit in a folder named after the report.
    const QString pieces = QDir(m_bench->reportsSavePath()).filePath(QStringLiteral("SN9_R3_1_wait"));
    QVERIFY(QDir().mkpath(pieces));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. The folder is therefore not empty, and removing it has to take its content along.
    QVERIFY(QFile(pieces + QStringLiteral("/sheet_1.pdf")).open(QIODevice::WriteOnly));
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN9")));
    // Checked without a wait: the pieces have to be gone by the time the step has started, before
    // a new report could pick them up.
    QVERIFY(!QFileInfo::exists(pieces));
}

void TestSequencerResults::reportPiecesLinkedElsewhereAreKept()
{
    // The name of the report pieces' folder as a link to a folder elsewhere: nothing there is touched.
    const QString linked = QDir(m_bench->reportsSavePath()).filePath(QStringLiteral("SN12_R3_1_wait"));
    QTemporaryDir outside;
    const QString kept = outside.filePath(QStringLiteral("keep.pdf"));
    QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
    // Takes the very name the sequencer looks for when it starts a run of SN12, so the old pieces
    // seem to be there.
    QVERIFY(QFile::link(outside.path(), linked));
    StationTest::LogCapture log;
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN12")));
    // The run started although the removal was refused: that is logged as an error and does not
    // hold up the run.
    QVERIFY(QFileInfo::exists(kept));
    QVERIFY(log.contains(QStringLiteral("ERROR: Cannot remove old pdfToMerge folder: ")));
}

void TestSequencerResults::autoLaunchReopensAfterAFinishedRun()
{
    m_bench->destroySequencer(m_sequencer);
    // Created with other arguments than in renewSequencer(), so the listing and its wait are
    // repeated here.
    m_sequencer = m_bench->createSequencer(true, false);
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    QVERIFY(StationTest::waitUntil([&] { return !listed.isEmpty(); }, StationTest::c_eventuallyMs));

    QSignalSpy reopen(m_sequencer.data(), &Sequencer::sigOpenOperationOnLastSequence);
    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    // Set after the listing, so that the id can be matched with a listed sequence.
    m_sequencer->setLastSequenceId(m_okSequence);
    QVERIFY(startRun(m_okSequence, QStringLiteral("SN10")));
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }, StationTest::c_eventuallyMs));
    // The good run asks once for its sequence to be opened again.
    QCOMPARE(reopen.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);
    QVERIFY(stepInstancesGone());

    // A stopped run forgets the sequence to reopen.
    m_sequencer->setLastSequenceId(m_okSequence);
    // Makes sure the sequence is known before the stopped run, so that the -1 at the end can only
    // come from the stop.
    QVERIFY(m_sequencer->lastSequenceIndex() >= 0);
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN11")));
    m_sequencer->abort();
    // The spy has counted since the first run, so the end of the second one brings it to 2. The
    // reopen count has to stay at 1.
    QVERIFY(StationTest::waitUntil([&] { return finished.count() == 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(reopen.count(), 1);
    QCOMPARE(m_sequencer->lastSequenceIndex(), -1);
}

void TestSequencerResults::renamedFileReachesTheShare()
{
    SyncedResults synced(m_bench->resultsSavePath());
    QVERIFY(synced.isValid());
    DSyncManager &sync = synced.sync;
    const QTemporaryDir &share = synced.share;
    QTemporaryDir reportsShare;
    QVERIFY(reportsShare.isValid());
    // The reports get their own alias and their own share, so the results and the PDF can be
    // looked for separately.
    QVERIFY(sync.addDirectory(QStringLiteral("reports"), m_bench->reportsSavePath(), reportsShare.path()));
    m_sequencer->setSyncManager(&sync);

    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    QVERIFY(startRun(m_reportedSequence, QStringLiteral("SN13")));
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }, StationTest::c_eventuallyMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);

    // The rename was announced, so the share does not keep the pending copy
    // beside the finished one; a copy made before the rename goes after it.
    const QString done = QDir(share.path()).filePath(QStringLiteral("SN13_R4_1_report_O.sqlite"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QDir(share.path()).filePath(QStringLiteral("SN13_R4_1_report_P.sqlite"))),
        StationTest::c_eventuallyMs);
    // The report made at the run's end follows it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(reportsShare.path()).filePath(QStringLiteral("SN13_R4_1_report.pdf"))),
        StationTest::c_eventuallyMs);
    // The sequencer was given the address of a local synchroniser, which dies when this function
    // returns, before cleanup() runs. So the sequencer has to go first, here and in the other
    // tests that call setSyncManager().
    m_bench->destroySequencer(m_sequencer);
}

void TestSequencerResults::failedRenameReleasesTheShareLock()
{
    SyncedResults synced(m_bench->resultsSavePath());
    QVERIFY(synced.isValid());
    DSyncManager &sync = synced.sync;
    m_sequencer->setSyncManager(&sync);
    const QString pendingName = QStringLiteral("SN14_R3_1_wait_P.sqlite");
    const QString doneName = QStringLiteral("SN14_R3_1_wait_O.sqlite");
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN14")));

    // A folder takes the finished name: the results manager cannot rename the file.
    QVERIFY(QDir(m_bench->resultsSavePath()).mkdir(doneName));
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltSequenceFinished", Qt::DirectConnection,
        Q_ARG(QString, QStringLiteral("SN14")),
        Q_ARG(QVariantMap, (QVariantMap { { "doneOk", true }, { "sequenceStopped", false } }))));
    QVERIFY(m_bench->resultsManagerCommands().waitFor(QStringLiteral("RenameDatabase"), 1, StationTest::c_eventuallyMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);
    // The run closes even though the rename failed, and its data stays under the pending name.
    QVERIFY(QFileInfo::exists(QDir(m_bench->resultsSavePath()).filePath(pendingName)));

    // The failed rename gave its lock back: once the copy asked for at the run's
    // close is done, the file can be renamed later on.
    QVERIFY(StationTest::waitUntil(
        [&] { return sync.lockForRename(QStringLiteral("results"), pendingName, doneName); }, StationTest::c_eventuallyMs));
    // The successful probe took the lock itself, so it is given back before the synchroniser goes.
    sync.abortRename(QStringLiteral("results"), pendingName, doneName);
    m_bench->destroySequencer(m_sequencer);
}

void TestSequencerResults::renameDuringACopyLeavesOnlyTheFinishedFile()
{
    SyncedResults synced(m_bench->resultsSavePath());
    QVERIFY(synced.isValid());
    DSyncManager &sync = synced.sync;
    const QDir share(synced.share.path());
    const QString alias = QStringLiteral("results");
    const QString pendingName = QStringLiteral("SN16_R3_1_wait_P.sqlite");
    const QString doneName = QStringLiteral("SN16_R3_1_wait_O.sqlite");
    m_sequencer->setSyncManager(&sync);

    // The worker is held from the start, as by a long copy: every copy asked
    // for from now on stays in flight until the hold is released.
    SyncTest::WorkerHold hold(SyncTest::workerThread(&sync));
    // Without the hold the copies could finish before the run ends, and the refused lock this test
    // is about might not come up.
    QVERIFY(hold.isHolding());
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN16")));
    // The share holds the pending file, as an earlier copy of the run left it.
    // The results manager makes the run's file on its own thread, once the
    // run has begun: the copy waits for it.
    const QString localPending = QDir(m_bench->resultsSavePath()).filePath(pendingName);
    QVERIFY(StationTest::waitUntil([&] { return QFileInfo::exists(localPending); }, StationTest::c_eventuallyMs));
    // Copied by hand, because the held worker cannot bring the file to the share.
    QVERIFY(QFile::copy(localPending, share.filePath(pendingName)));

    // A copy of it is in flight when the run ends, so the synchroniser refuses
    // to lock the name for the rename.
    QVERIFY(StationTest::waitUntil([&] {
        // The first pass normally gets the lock, returns it and asks for a copy. That copy cannot
        // finish while the worker is held, so a later pass is refused, which ends the wait.
        if (!sync.lockForRename(alias, pendingName, doneName))
            return true;
        // No copy in flight yet: the probe gives its lock back and asks for one.
        sync.abortRename(alias, pendingName, doneName);
        sync.notifyLocalFileChanged(alias, pendingName);
        return false;
    }));
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltSequenceFinished", Qt::DirectConnection,
        Q_ARG(QString, QStringLiteral("SN16")),
        Q_ARG(QVariantMap, (QVariantMap { { "doneOk", true }, { "sequenceStopped", false } }))));
    // The manager answers the rename before it makes the report that closes the
    // run, and both answers reach the sequencer's thread in that order.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);
    // The refused lock does not stop the rename on the station: the local file has its finished
    // name, while the share still shows the pending one.
    QVERIFY(QFileInfo::exists(QDir(m_bench->resultsSavePath()).filePath(doneName)));
    QVERIFY(share.exists(pendingName));

    // Once the copy has ended and nothing is in flight, the share holds the
    // finished file alone: no stale pending file beside it.
    hold.release();
    // Both conditions are needed: the finished file may arrive before the pending one is removed,
    // and only an idle synchroniser has nothing left to do.
    QVERIFY(StationTest::waitUntil([&] { return share.exists(doneName) && sync.isIdle(); }));
    QCOMPARE(share.entryList({ QStringLiteral("*.sqlite") }, QDir::Files), QStringList { doneName });
    m_bench->destroySequencer(m_sequencer);
}

void TestSequencerResults::onlyTheRunEndReportMakesResultsObsolete()
{
    SyncedResults synced(m_bench->resultsSavePath());
    QVERIFY(synced.isValid());
    DSyncManager &sync = synced.sync;
    m_sequencer->setSyncManager(&sync);
    // Makes a small file in the results folder. It returns false when the file cannot be opened or
    // when fewer than the 3 bytes of "old" are written.
    const auto writeObsolete = [this](const QString &name) {
        QFile file(QDir(m_bench->resultsSavePath()).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("old") == 3;
    };

    // The report of a run's end removes the run's obsolete results files.
    const QString endedObsolete = QDir(m_bench->resultsSavePath()).filePath(QStringLiteral("SN16_R4_1_report_K.csv"));
    QVERIFY(writeObsolete(QFileInfo(endedObsolete).fileName()));
    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    QVERIFY(startRun(m_reportedSequence, QStringLiteral("SN16")));
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }, StationTest::c_eventuallyMs));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(endedObsolete), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);

    // A report asked for a results file of the lists is answered with the
    // same report signal: the running run keeps its files.
    renewSequencer();
    // Has to be repeated: the synchroniser was set on the sequencer that has just been replaced.
    m_sequencer->setSyncManager(&sync);
    const QString waitingObsolete = QDir(m_bench->resultsSavePath()).filePath(QStringLiteral("SN15_R3_1_wait_K.csv"));
    QVERIFY(writeObsolete(QFileInfo(waitingObsolete).fileName()));
    QVERIFY(startRun(m_waitingSequence, QStringLiteral("SN15")));
    // Announces a report made, with empty file names, while the run of SN15 is still waiting. The
    // call is direct, so the file can be checked straight after it.
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltPdfGenerated", Qt::DirectConnection, Q_ARG(bool, true),
        Q_ARG(QString, QString()), Q_ARG(QString, QString())));
    QVERIFY(QFileInfo::exists(waitingObsolete));
    m_bench->destroySequencer(m_sequencer);
}

// A run's files are named to the plant once its report is over: the report
// and the CSV file that this report made, never a file of the same name an
// earlier run of the serial number left (a rework run whose report fails
// finds the first run's PDF in its place).
void TestSequencerResults::theRunsOutputsNameOnlyWhatItsReportMade()
{
    BusCommandLog &results = m_bench->resultsManagerCommands();
    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    QVERIFY(startRun(m_reportedSequence, QStringLiteral("SN17")));
    QVERIFY(results.waitFor(QStringLiteral("RunOutputsReady"), 1, StationTest::c_eventuallyMs));
    const QVariantMap made = results.last(QStringLiteral("RunOutputsReady"));
    QCOMPARE(made.value("reportFilename").toString(), QStringLiteral("SN17_R4_1_report.pdf"));
    QCOMPARE(made.value("csvFilename").toString(), QStringLiteral("SN17_R4_1_report_O.csv"));
    QCOMPARE(made.value("databaseFilename").toString(), QStringLiteral("SN17_R4_1_report_O.sqlite"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);

    // The same serial number again, on a sequence whose report cannot be
    // made (its template is missing): the earlier run's report and CSV file
    // stand under the names this run's would take.
    renewSequencer();
    const QString oldReport = QDir(m_bench->reportsSavePath()).filePath(QStringLiteral("SN17_R1_1_good.pdf"));
    const QString oldCsv = QDir(m_bench->resultsSavePath()).filePath(QStringLiteral("SN17_R1_1_good_O.csv"));
    // Both files get a content that can be recognised later, so the test can tell a file left
    // alone from one written anew.
    for (const QString &path : { oldReport, oldCsv }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("an earlier run's") > 0);
    }
    // Opened before the run so that the report failure, which comes before RunOutputsReady, is
    // caught.
    StationTest::LogCapture log;
    QVERIFY(startRun(m_okSequence, QStringLiteral("SN17")));
    QVERIFY(results.waitFor(QStringLiteral("RunOutputsReady"), 1, StationTest::c_eventuallyMs));
    QVERIFY(log.contains(QStringLiteral("Sequencer_Failure_to_build_PDF_report")));
    const QVariantMap failed = results.last(QStringLiteral("RunOutputsReady"));
    // The PDF of that name is on disk, yet the name stays empty, as this run did not make it. The
    // database is still named with the letter O: a failed report does not make the run a failed
    // one.
    QCOMPARE(failed.value("reportFilename").toString(), QString());
    QCOMPARE(failed.value("databaseFilename").toString(), QStringLiteral("SN17_R1_1_good_O.sqlite"));
    // Its CSV file was made all the same, in place of the earlier one.
    QCOMPARE(failed.value("csvFilename").toString(), QStringLiteral("SN17_R1_1_good_O.csv"));
    QFile csv(oldCsv);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The old content has to be gone, which shows that the CSV name above stands for a file of
    // this run.
    QVERIFY(!csv.readAll().startsWith("an earlier run's"));
    m_bench->destroySequencer(m_sequencer);
}

void TestSequencerResults::runWithoutResultsDatabaseDoesNotStart()
{
    // A serial number that cannot name a results file: nothing of the run could be recorded.
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    bool found = false;
    // The load itself has to refuse the run, before a current sequence exists or a command goes
    // out.
    QVERIFY(!m_sequencer->loadSequence(m_waitingSequence, QStringLiteral("a\\b"), -1, {}, false, false, found));
    QVERIFY(!m_sequencer->currentSequence());
    QVERIFY(!m_sequencer->sequenceProductionOpened());
    // One error is raised, and it carries the code for this case. No Initialize or SequenceStarted
    // may follow, or the results manager would hear of a run that does not exist.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).value<DErrorInfo>().code(), SequencerErrors::SQR_002);
    QCOMPARE(m_bench->resultsManagerCommands().count(QStringLiteral("Initialize")), 0);
    QCOMPARE(m_bench->resultsManagerCommands().count(QStringLiteral("SequenceStarted")), 0);
}

void TestSequencerResults::pendingRunIsFoundAgainWhateverItsLabel()
{
    // The label is free text, unlike the name part of the sequence file name.
    const QString baseName = m_bench->writeSequence(QStringLiteral("R5"), 1, QStringLiteral("pending"),
        SequencerBench::linearSequence(QStringLiteral("R5"), QStringLiteral("Left door_2"),
            { QVariantMap { { "id", "A" },
                { "script",
                    script({ QVariantMap { { "waitFor", "never" }, { "eventType", "stepFinished" },
                        { "returns", QVariantMap { { "doneOk", true } } } } }) } } }),
        QStringLiteral("V"));
    QVERIFY(!baseName.isEmpty());
    renewSequencer();
    QVERIFY(startRun(baseName, QStringLiteral("SN17")));
    const QString pending = QDir(m_bench->resultsSavePath()).filePath(QStringLiteral("SN17_R5_1_pending_P.sqlite"));
    // The results manager makes the file in its own time. The sequencer must not be replaced
    // before it exists, or there would be nothing to find again.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pending), StationTest::c_eventuallyMs);
    // As after a restart of the station: the pending file is on disk, not in the listed results.
    renewSequencer();

    // Loaded directly rather than with startRun(), which drops the found flag. The same sequence
    // and serial number lead back to SN17_R5_1_pending_P.sqlite.
    bool found = false;
    QVERIFY(m_sequencer->loadSequence(baseName, QStringLiteral("SN17"), -1, {}, false, false, found));
    QVERIFY(found);
}

// Supplies main() with an application object and runs the private slots as tests. The moc include
// below is needed because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestSequencerResults)
#include "tst_sequencer_results.moc"
