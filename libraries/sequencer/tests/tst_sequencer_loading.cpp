// Loading a sequence for a run: which results file the run belongs to, the
// decision between a new run, a continue, a restart and a refusal, the wait
// for the synchronisation manager, the running sequence it builds, the
// tear-down, and the remote-control commands that reach a loaded run from
// allowed senders only. Real ".seq" archives, results files in temporary folders, the
// real plug-in manager with the sequence test plug-ins, the real results
// manager.

#include <sequencer/run/d_gui_sequence.h>
#include <results_management/d_results_files_model.h>
#include <sync/d_sync_manager.h>
#include <sequencer/controller/lib_sequencer.h>

#include <test_support/log_capture.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using StationTest::LogCapture;
using StationTest::SequencerBench;

namespace {

// The fixtures of most tests are named from these three, version 1 and a status letter:
// SN1_SEQ7_1_door_P for a pending run.
const QString c_serial = QStringLiteral("SN1");
const QString c_sequenceId = QStringLiteral("SEQ7");
const QString c_sequenceName = QStringLiteral("door");

enum Outcome { NewRun, Continue, Refused };

// Takes the code from the first argument of each emission and keeps the order. Comparing the
// result with a list of one code therefore also checks that the error was reported exactly once.
QStringList errorCodes(const QSignalSpy &errors)
{
    QStringList codes;
    for (const QList<QVariant> &arguments : errors)
        codes.append(arguments.first().value<DErrorInfo>().code());
    return codes;
}

//! A synchronisation manager without synchronised folders: it answers for every file at once.
struct LocalSync
{
    // Has to stay declared before the manager: members are built in this order, and the manager's
    // paths lie in this folder. Destruction runs the other way, so the manager is gone before the
    // folder is removed.
    QTemporaryDir state;
    DSyncManager manager { state.filePath(QStringLiteral("sync_tracker.db")), state.filePath(QStringLiteral("trash")),
        60000, {} };
};

} // namespace

// Lets Outcome travel through a QVariant, which the test data columns need. The macro has to stand
// at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Outcome)

class TestSequencerLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void anUnknownBaseNameIsReportedOnce();
    void theResultsFileDecidesTheRun_data();
    void theResultsFileDecidesTheRun();
    void aChosenFinishedRowIsDeletedOnReset();
    void aChosenRowOfAnotherProductIsLeftAlone();
    void anEmptySerialNumberTearsDown();
    void aNewRunIsOwnedByTheNativeSide();
    void everyRunGivesItsStepsItsFolders_data();
    void everyRunGivesItsStepsItsFolders();
    void aContinueWaitsForTheSynchronisation();
    void aMissingSynchronisedFileEndsTheContinue();
    void anAnswerNobodyWaitsForChangesNothing();
    void aLaterLoadReplacesTheWaitingContinue();
    void resetParamsForgetsTheRun();
    void aRunIgnoresPreselectionsButNotTheirClearing();
    void remoteSkipsReachTheCurrentStep_data();
    void remoteSkipsReachTheCurrentStep();
    void aStrangerCannotStopTheRun();

private:
    //! Lists the results files of \a folder in the sequencer's results list.
    void listResults(const QString &folder);
    // Loads the bench's one sequence for the given serial number. A resultIndex of -1 means that
    // no row of the results list is chosen; found reports whether the load goes on with an
    // existing results file.
    bool load(const QString &serial, int resultIndex, bool reset, bool &found);
    //! Loads a new run and waits until its step plug-in runs.
    bool startRun();

    QSharedPointer<Sequencer> m_sequencer;
    // Set once in initTestCase and shared by all tests, as the sequence archive does not change
    // between them.
    QString m_baseName;
    StationTest::SequencePluginRecords *m_records = nullptr;
};

// One bench for the whole program, as the plug-in manager lives as long; it
// goes before the application object does.
static SequencerBench *bench = nullptr;

void TestSequencerLoading::initTestCase()
{
    // Created here and deleted in cleanupTestCase, so its whole life lies within that of the
    // application object.
    bench = new SequencerBench();
    QVERIFY(bench->isValid());
    using Plugins = StationTest::SequencePluginRecords;
    // The plug-ins come before addTool, which makes the tool T1 from the tool plug-in's id.
    QVERIFY(bench->loadPlugins({ Plugins::toolPluginFile(), Plugins::stepPluginFile() }));
    QVERIFY(!bench->addTool(QStringLiteral("T1"), Plugins::toolPluginId()).isNull());
    m_records = new Plugins(this);
    QVERIFY(m_records->connectToBus());
    // The sequence has a single step with the id "A". The skip and stop tests at the end expect
    // this id in their signals.
    m_baseName = bench->writeSequence(c_sequenceId, 1, c_sequenceName,
        SequencerBench::linearSequence(c_sequenceId, c_sequenceName, { { { QStringLiteral("id"), QStringLiteral("A") } } }));
    QVERIFY(!m_baseName.isEmpty());
}

void TestSequencerLoading::cleanupTestCase()
{
    delete bench;
    bench = nullptr;
}

void TestSequencerLoading::init()
{
    m_sequencer = bench->createSequencer();
    // A base name that is not in the list is refused by loadSequence, so every test starts with
    // the sequences listed.
    QVERIFY(bench->listSequences(*m_sequencer));
    // Commands and plug-in records left from the test before would satisfy a waitFor or spoil a
    // count, so both are emptied last, after the sequencer has been set up.
    QVERIFY(bench->clearCommands());
    m_records->clear();
}

void TestSequencerLoading::cleanup()
{
    // The sequencer goes first, and its run with it; only then are the results folders emptied, so
    // the next test finds no file that would decide its run.
    bench->destroySequencer(m_sequencer);
    bench->clearResultsFolders();
}

void TestSequencerLoading::listResults(const QString &folder)
{
    // Works on the source model directly rather than through a results filter, so the folder can
    // be chosen freely. A source has to be attached already.
    auto *model = qobject_cast<DResultsFilesModel *>(m_sequencer->resultList()->sourceModel());
    QVERIFY(model);
    QVariantMap directories = bench->resultsDirectories();
    directories.insert(QStringLiteral("databasesDirectoryLoadPath"), folder);
    directories.insert(QStringLiteral("nameFilter"), QStringLiteral("*sqlite"));
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigResultsChanged);
    model->listFilesInDirectory(directories);
    // Once the signal has come, the rows are there and a test may pass a row index to load.
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
}

bool TestSequencerLoading::load(const QString &serial, int resultIndex, bool reset, bool &found)
{
    // The systemName given here reaches the results manager on a continue:
    // theResultsFileDecidesTheRun expects "Bench" in the GetSequenceInfo command.
    return m_sequencer->loadSequence(m_baseName, serial, resultIndex,
        { { QStringLiteral("systemName"), QStringLiteral("Bench") } }, reset, false, found);
}

void TestSequencerLoading::anUnknownBaseNameIsReportedOnce()
{
    // Any mode other than Normal will do; it lets the check further down show that the failed load
    // puts the mode back to Normal.
    m_sequencer->setFunctionMode(QStringLiteral("StepAmend"));
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    QSignalSpy messages(m_sequencer.data(), &Sequencer::sigSetErrorMessage);
    // Starts as true, so the check for false shows that the load has written it.
    bool found = true;
    QVERIFY(!m_sequencer->loadSequence(
        QStringLiteral("SEQ9_1_nope_V"), c_serial, -1, QVariantMap(), false, false, found));
    QVERIFY(!found);
    QCOMPARE(errorCodes(errors), QStringList { QStringLiteral("SEQ-006") });
    QCOMPARE(errors.first().first().value<DErrorInfo>().params(), QStringList { QStringLiteral("SEQ9_1_nope_V") });
    QCOMPARE(messages.count(), 1);
    QCOMPARE(m_sequencer->functionMode(), QStringLiteral("Normal"));
    QVERIFY(!m_sequencer->currentSequence());
}

// Each row places at most one results file and names the expected decision. A pending file (P)
// leads to a continue and a finished one (O or K) to a refusal, unless reset is set, which leads
// to a new run. The folder and the listed flag decide which message is logged, if any.
void TestSequencerLoading::theResultsFileDecidesTheRun_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("fileKept");
    QTest::addColumn<QString>("logged");

    const QString pendingLocal = QStringLiteral("WARNING: Pending file exists locally but not in results list:");
    const QString doneLocal = QStringLiteral("ERROR: Completed file exists locally but not in results list:");
    const QString pendingServer = QStringLiteral("WARNING: Pending file exists on server but not locally:");
    const QString doneServer = QStringLiteral("ERROR: Completed file exists on server but not locally:");

    QTest::newRow("no file") << QString() << QString() << false << false << NewRun << true << QString();
    QTest::newRow("no file, reset") << QString() << QString() << false << true << NewRun << true << QString();
    QTest::newRow("P saved, unlisted") << "save"
                                       << "P" << false << false << Continue << true << pendingLocal;
    // The one row that loses its file: a reset discards the pending run in the save folder, so
    // that the new run does not go on from it.
    QTest::newRow("P saved, unlisted, reset") << "save"
                                              << "P" << false << true << NewRun << false << pendingLocal;
    QTest::newRow("O saved, unlisted") << "save"
                                       << "O" << false << false << Refused << true << doneLocal;
    // A finished file that was found but not chosen in the list survives the reset.
    // aChosenFinishedRowIsDeletedOnReset covers the other case, with the row chosen.
    QTest::newRow("K saved, unlisted, reset") << "save"
                                              << "K" << false << true << NewRun << true << doneLocal;
    QTest::newRow("P on the server") << "load"
                                     << "P" << false << false << Continue << true << pendingServer;
    QTest::newRow("O on the server") << "load"
                                     << "O" << false << false << Refused << true << doneServer;
    QTest::newRow("K on the server, reset") << "load"
                                            << "K" << false << true << NewRun << true << doneServer;
    // A file that is already in the results list is no surprise, so no message is expected for the
    // listed rows.
    QTest::newRow("K listed") << "load"
                              << "K" << true << false << Refused << true << QString();
    QTest::newRow("O listed, reset") << "load"
                                     << "O" << true << true << NewRun << true << QString();
    QTest::newRow("P listed") << "load"
                              << "P" << true << false << Continue << true << QString();
}

void TestSequencerLoading::theResultsFileDecidesTheRun()
{
    QFETCH(QString, folder);
    QFETCH(QString, status);
    QFETCH(bool, listed);
    QFETCH(bool, reset);
    QFETCH(Outcome, outcome);
    QFETCH(bool, fileKept);
    QFETCH(QString, logged);

    QString file;
    QString witness;
    if (!folder.isEmpty()) {
        const QString folderPath = folder == QLatin1String("save") ? bench->resultsSavePath() : bench->resultsLoadPath();
        file = bench->writeResultsFile(folderPath, c_serial, c_sequenceId, 1, c_sequenceName, status);
        QVERIFY(!file.isEmpty());
        // A new run may create a results file of the same name at once, on the
        // results thread: only a second link to the fixture tells whether the
        // fixture itself went.
        witness = QDir(folderPath).filePath(QStringLiteral("../fixture.witness"));
        // link() fails when the target name exists, so a leftover witness has to go first.
        QFile::remove(witness);
        // A hard link is a second name for the same file, so the fixture now has a link count of
        // 2. The witness lies one level above the results folder, where a listing of that folder
        // does not meet it.
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(witness).constData()), 0);
    }
    // Runs on every way out, including a failed check, which returns from the function early.
    const auto removeWitness = qScopeGuard([&] {
        if (!witness.isEmpty())
            QFile::remove(witness);
    });
    if (listed)
        listResults(bench->resultsLoadPath());

    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    QSignalSpy done(m_sequencer.data(), &Sequencer::sigErrorSequenceDone);
    LogCapture log;
    // Starts as the opposite of what is expected: false for Continue, true for the others. A load
    // that left it untouched would fail the checks below.
    bool found = !(outcome == Continue);
    const bool result = load(c_serial, -1, reset, found);

    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(logged));
    if (!file.isEmpty()) {
        struct stat fixture {};
        QCOMPARE(::stat(QFile::encodeName(witness).constData(), &fixture), 0);
        // The count is 2 while the fixture still has its own name and 1 once that name was
        // removed. A new results file under the same name is a different file and does not raise
        // the count. For "P saved, unlisted, reset" the count is 1 and fileKept is false, so the
        // two agree.
        QCOMPARE(fixture.st_nlink == 2, fileKept);
    }

    switch (outcome) {
    case Refused:
        QVERIFY(!result);
        // A refused load reports found as false although a results file exists; the file is not
        // taken up.
        QVERIFY(!found);
        QCOMPARE(done.count(), 1);
        QCOMPARE(errorCodes(errors), QStringList { QStringLiteral("SQR-004") });
        // The parameters come in the order sequence name, serial number: "door", "SN1".
        QCOMPARE(errors.first().first().value<DErrorInfo>().params(), (QStringList { c_sequenceName, c_serial }));
        QVERIFY(!m_sequencer->currentSequence());
        break;
    case Continue:
        QVERIFY(result);
        QVERIFY(found);
        QVERIFY(m_sequencer->currentSequence());
        // The command reaches the bench some time after load has returned, so it is waited for
        // before its content is read.
        QVERIFY(bench->resultsManagerCommands().waitFor(QStringLiteral("GetSequenceInfo")));
        QCOMPARE(bench->resultsManagerCommands().last(QStringLiteral("GetSequenceInfo")),
            (QVariantMap { { QStringLiteral("kestrinName"), QStringLiteral("Bench") } }));
        QVERIFY(!bench->resultsManagerCommands().count(QStringLiteral("Initialize")));
        break;
    case NewRun:
        QVERIFY2(result, qPrintable(errorCodes(errors).join(',')));
        QVERIFY(!found);
        QVERIFY(errors.isEmpty());
        QVERIFY(m_sequencer->currentSequence());
        QCOMPARE(m_sequencer->currentSequence()->property("serialNumber").toString(), c_serial);
        QVERIFY(bench->resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted")));
        // GetSequenceInfo belongs to a continue and SequenceStarted to a new run. Checking that
        // the other one is absent shows that the manager was not told both.
        QVERIFY(!bench->resultsManagerCommands().count(QStringLiteral("GetSequenceInfo")));
        break;
    }
}

void TestSequencerLoading::aChosenFinishedRowIsDeletedOnReset()
{
    // Results loaded and saved in one folder, as on a station without share.
    QVariantMap directories = bench->directories();
    // With load and save folder the same, the listed row and the file the sequencer may delete are
    // one and the same file.
    directories.insert(QStringLiteral("databasesDirectoryLoadPath"), bench->resultsSavePath());
    m_sequencer->initialize(directories);
    const QString file
        = bench->writeResultsFile(bench->resultsSavePath(), c_serial, c_sequenceId, 1, c_sequenceName, QStringLiteral("K"));
    listResults(bench->resultsSavePath());
    QCOMPARE(m_sequencer->resultList()->rowCount(), 1);

    bool found = true;
    // Without reset the finished run is refused and its file stays, so the deletion below can only
    // come from the reset.
    QVERIFY(load(c_serial, 0, false, found) == false);
    QVERIFY(QFileInfo::exists(file));

    QVERIFY(load(c_serial, 0, true, found));
    QVERIFY(!found);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(m_sequencer->currentSequence());
}

// A restart of a product ID ("SN") with the row of another product chosen
// ("SN-7", the first the list offers) starts that product ID afresh and
// leaves the other product's results alone.
void TestSequencerLoading::aChosenRowOfAnotherProductIsLeftAlone()
{
    QVariantMap directories = bench->directories();
    directories.insert(QStringLiteral("databasesDirectoryLoadPath"), bench->resultsSavePath());
    m_sequencer->initialize(directories);
    // The name begins with "SN", the serial number loaded below. Comparing only the beginning of
    // the name would take this file for one of that product.
    const QString other = QStringLiteral("SN-7");
    const QString file
        = bench->writeResultsFile(bench->resultsSavePath(), other, c_sequenceId, 1, c_sequenceName, QStringLiteral("P"));
    listResults(bench->resultsSavePath());
    // Makes sure that row 0, passed to load below, really is the other product's row.
    QCOMPARE(m_sequencer->getSerialNumberByProxyIndex(0), other);

    StationTest::LogCapture log;
    bool found = true;
    QVERIFY(load(QStringLiteral("SN"), 0, true, found));
    QVERIFY(!found);
    QVERIFY(QFileInfo::exists(file));
    // The log shows that the chosen row was looked at and turned down, not merely overlooked.
    QVERIFY(log.contains(QStringLiteral("is not of the serial number")));
    QVERIFY(m_sequencer->currentSequence());
    QCOMPARE(m_sequencer->currentSequence()->getSerialNumber(), QStringLiteral("SN"));
}

void TestSequencerLoading::anEmptySerialNumberTearsDown()
{
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    QSignalSpy changed(m_sequencer.data(), &Sequencer::sigSequenceChanged);
    LogCapture log;
    bool found = true;
    // The base name is valid, so the load gets as far as making the sequence and fails only on the
    // missing serial number. That is why the change signal comes twice and the error names the
    // sequence "door".
    QVERIFY(!load(QString(), -1, false, found));
    QVERIFY(log.contains(QStringLiteral("ERROR: Sequence initialization failed")));
    QCOMPARE(errorCodes(errors), QStringList { QStringLiteral("SQR-002") });
    QCOMPARE(errors.first().first().value<DErrorInfo>().params(), QStringList { c_sequenceName });
    // Made, then torn down: the screens are told both times.
    QCOMPARE(changed.count(), 2);
    QVERIFY(!m_sequencer->currentSequence());
}

void TestSequencerLoading::aNewRunIsOwnedByTheNativeSide()
{
    QSignalSpy changed(m_sequencer.data(), &Sequencer::sigSequenceChanged);
    QSignalSpy media(m_sequencer.data(), &Sequencer::sigMediaDirChanged);
    bool found = true;
    QVERIFY(load(c_serial, -1, false, found));
    DGuiSequence *sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);
    QCOMPARE(sequence->parent(), m_sequencer.data());
    // With this ownership the QML engine leaves deletion to the C++ side, even when QML code holds
    // the sequence. The parent set above deletes it at the latest.
    QCOMPARE(QQmlEngine::objectOwnership(sequence), QQmlEngine::CppOwnership);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(media.count(), 1);
    // A loaded run occupies the sequencer until it is torn down.
    QVERIFY(!m_sequencer->checkSequencerAvailable());

    // Every new run tells the results manager where its files go.
    QVERIFY(bench->resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted")));
    QCOMPARE(bench->resultsManagerCommands().last(QStringLiteral("SequenceStarted")).value(QStringLiteral("isContinue")),
        QVariant(false));
}

void TestSequencerLoading::everyRunGivesItsStepsItsFolders_data()
{
    QTest::addColumn<bool>("pending");
    QTest::newRow("new run") << false;
    QTest::newRow("continue") << true;
}

void TestSequencerLoading::everyRunGivesItsStepsItsFolders()
{
    QFETCH(bool, pending);
    if (pending) {
        QVERIFY(!bench->writeResultsFile(
            bench->resultsSavePath(), c_serial, c_sequenceId, 1, c_sequenceName, QStringLiteral("P")).isEmpty());
    }
    // Set to the opposite of the expected value, so the comparison below shows that load wrote it
    // in both rows.
    bool found = !pending;
    QVERIFY(load(c_serial, -1, false, found));
    QCOMPARE(found, pending);
    DGuiSequence *sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);

    // What a step plug-in is answered when it asks for the sequence parameters.
    const QVariantMap parameters = sequence->sltUpdateSequenceParameters(QVariantMap());
    // The folder has to exist on disk, not just be named, as the steps take their files from the
    // unpacked archive.
    QVERIFY2(QFileInfo(parameters.value(QStringLiteral("unpackedSequenceDirectoryPath")).toString()).isDir(),
        qPrintable(parameters.value(QStringLiteral("unpackedSequenceDirectoryPath")).toString()));
    // Load and save paths are compared one by one, for results and for reports, so a swap of two
    // of them would show in either kind of run.
    QCOMPARE(parameters.value(QStringLiteral("databasesDirectoryLoadPath")).toString(), bench->resultsLoadPath());
    QCOMPARE(parameters.value(QStringLiteral("databasesDirectorySavePath")).toString(), bench->resultsSavePath());
    QCOMPARE(parameters.value(QStringLiteral("pdfReportsDirectoryLoadPath")).toString(), bench->reportsLoadPath());
    QCOMPARE(parameters.value(QStringLiteral("pdfReportsDirectorySavePath")).toString(), bench->reportsSavePath());
}

void TestSequencerLoading::aContinueWaitsForTheSynchronisation()
{
    LocalSync sync;
    // Given twice, the manager still answers the load once.
    m_sequencer->setSyncManager(&sync.manager);
    // If each call added a connection, the one answer would be handled twice: the change signal
    // and GetSequenceInfo would both be counted twice below.
    m_sequencer->setSyncManager(&sync.manager);
    const QString file
        = bench->writeResultsFile(bench->resultsLoadPath(), c_serial, c_sequenceId, 1, c_sequenceName, QStringLiteral("P"));
    QVERIFY(!file.isEmpty());

    QSignalSpy changed(m_sequencer.data(), &Sequencer::sigSequenceChanged);
    bool found = false;
    QVERIFY(load(c_serial, -1, false, found));
    QVERIFY(found);
    // The load has succeeded and found the pending file, yet there is no current sequence: it is
    // made only when the manager has answered for the file.
    QVERIFY(!m_sequencer->currentSequence());
    // The file is outside the synchronised folders: the answer comes at once, and the run continues.
    QVERIFY(changed.wait(StationTest::c_eventuallyMs));
    QVERIFY(m_sequencer->currentSequence());
    QVERIFY(bench->resultsManagerCommands().waitFor(QStringLiteral("GetSequenceInfo")));
    // Gives a second, unwanted answer the chance to be delivered before the counts are taken.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(bench->resultsManagerCommands().count(QStringLiteral("GetSequenceInfo")), 1);
    // The sequencer lives on until cleanup, while the manager ends with this function, so the two
    // are parted first.
    m_sequencer->setSyncManager(nullptr);
}

void TestSequencerLoading::aMissingSynchronisedFileEndsTheContinue()
{
    LocalSync sync;
    m_sequencer->setSyncManager(&sync.manager);
    // Found pending in the save folder, to be loaded from the load folder, where it is not.
    bench->writeResultsFile(bench->resultsSavePath(), c_serial, c_sequenceId, 1, c_sequenceName, QStringLiteral("P"));

    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    bool found = false;
    // The load itself still succeeds, because the pending file was found; the failure comes later,
    // with the manager's answer.
    QVERIFY(load(c_serial, -1, false, found));
    QVERIFY(found);
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(errorCodes(errors), QStringList { QStringLiteral("RES-001") });
    QVERIFY(!m_sequencer->currentSequence());

    // Nothing waits any more: a further answer is not taken for this load.
    QSignalSpy changed(m_sequencer.data(), &Sequencer::sigSequenceChanged);
    // Sent by hand with a success flag. If the load were still waiting, this answer could start a
    // run after the error had been reported.
    emit sync.manager.fileReady(QStringLiteral("/elsewhere"), true);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(errors.count(), 1);
    m_sequencer->setSyncManager(nullptr);
}

void TestSequencerLoading::anAnswerNobodyWaitsForChangesNothing()
{
    LocalSync sync;
    m_sequencer->setSyncManager(&sync.manager);
    bool found = true;
    QVERIFY(load(c_serial, -1, false, found));
    // A QPointer turns null when the sequence is deleted, so the comparison below cannot match a
    // new object that happens to have the old address.
    QPointer<DGuiSequence> sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);

    // Another component's file was made ready; the run goes on.
    emit sync.manager.fileReady(QStringLiteral("/somebody/else.json"), false);
    QCoreApplication::processEvents();
    // The answer above reported a failure. Taken for this run, it would end it, as a missing file
    // ends a waiting continue.
    QCOMPARE(m_sequencer->currentSequence(), sequence.data());
    m_sequencer->setSyncManager(nullptr);
}

void TestSequencerLoading::aLaterLoadReplacesTheWaitingContinue()
{
    LocalSync sync;
    m_sequencer->setSyncManager(&sync.manager);
    bench->writeResultsFile(bench->resultsLoadPath(), c_serial, c_sequenceId, 1, c_sequenceName, QStringLiteral("P"));
    // Attached before the first load, so the answer is recorded even if it comes while the second
    // load is under way.
    QSignalSpy answered(&sync.manager, &DSyncManager::fileReady);
    bool found = false;
    QVERIFY(load(c_serial, -1, false, found));
    QVERIFY(found);
    QVERIFY(!m_sequencer->currentSequence());

    // Before the answer comes, another product is launched and its new run starts.
    const QString other = QStringLiteral("SN2");
    // SN2 has no results file, so this load does not have to wait and starts a new run at once.
    QVERIFY(load(other, -1, false, found));
    QPointer<DGuiSequence> sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);

    // The late answer finds nothing waiting: the running product goes on.
    QVERIFY(!answered.isEmpty() || answered.wait(StationTest::c_eventuallyMs));
    QCoreApplication::processEvents();
    QVERIFY(sequence);
    QCOMPARE(m_sequencer->currentSequence(), sequence.data());
    QCOMPARE(sequence->property("serialNumber").toString(), other);
    QVERIFY(bench->resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted")));
    // Checked after SequenceStarted has arrived. A count of 0 shows that the waiting continue of
    // SN1 was dropped and not carried out beside the new run.
    QCOMPARE(bench->resultsManagerCommands().count(QStringLiteral("GetSequenceInfo")), 0);
    m_sequencer->setSyncManager(nullptr);
}

void TestSequencerLoading::resetParamsForgetsTheRun()
{
    bool found = true;
    QVERIFY(load(c_serial, -1, false, found));
    QPointer<DGuiSequence> sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);
    m_sequencer->setFunctionMode(QStringLiteral("StepAmend"));

    QSignalSpy available(m_sequencer.data(), &Sequencer::sigSequencerAvailableChange);
    // What a screen bound to currentSequence reads when it is told of a change.
    QList<DGuiSequence *> shown;
    // Reads the current sequence inside the signal, as a bound screen does. The list therefore
    // shows whether the pointer was already cleared when the signal was sent; a check after the
    // call could not tell.
    const QMetaObject::Connection watch = connect(m_sequencer.data(), &Sequencer::sigSequenceChanged, this,
        [&] { shown.append(m_sequencer->currentSequence()); });
    // The lambda writes to the local list by reference, and cleanup destroys the sequencer only
    // after this function has ended. The connection has to go before the list does.
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    m_sequencer->resetParams();
    // Null right after the call, without a turn of the event loop: the sequence is deleted within
    // resetParams.
    QVERIFY(!sequence);
    QVERIFY(!m_sequencer->currentSequence());
    QCOMPARE(shown, QList<DGuiSequence *> { nullptr });
    QCOMPARE(available.count(), 1);
    // Without a run there is nothing to tell.
    m_sequencer->resetParams();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(available.count(), 1);
    // The function mode is not the tear-down's business.
    QCOMPARE(m_sequencer->functionMode(), QStringLiteral("StepAmend"));
}

void TestSequencerLoading::aRunIgnoresPreselectionsButNotTheirClearing()
{
    // This test needs a sequencer made with other arguments, so the one from init is replaced, and
    // the new one has to list the sequences again.
    bench->destroySequencer(m_sequencer);
    m_sequencer = bench->createSequencer(true, true);
    QVERIFY(bench->listSequences(*m_sequencer));
    QVERIFY(m_sequencer->sequenceAutoSerialNumber());
    bool found = true;
    QVERIFY(load(c_serial, -1, false, found));
    QVERIFY(m_sequencer->currentSequence());
    QSignalSpy opened(m_sequencer.data(), &Sequencer::sigOpenOperationOnLastSequence);

    m_sequencer->sltStartSequence(m_baseName);
    // While a run is loaded, naming a sequence does not ask the screens to open it.
    QCOMPARE(opened.count(), 0);

    m_sequencer->setLastSequenceId(m_baseName);
    // The bench has one sequence, so its index is 0. This gives the clearing below something to
    // clear.
    QCOMPARE(m_sequencer->lastSequenceIndex(), 0);
    // An empty name withdraws the preselection. It takes effect even during a run: the index goes
    // to -1 and the automatic serial number is switched off.
    m_sequencer->sltStartSequence(QString());
    QCOMPARE(m_sequencer->lastSequenceIndex(), -1);
    QVERIFY(!m_sequencer->sequenceAutoSerialNumber());
    QCOMPARE(opened.count(), 0);
}

// Returns only once the step plug-in has been told to start its step. Skip and stop commands sent
// earlier would find no current step to act on.
bool TestSequencerLoading::startRun()
{
    bool found = true;
    if (!load(c_serial, -1, false, found))
        return false;
    // The sequencer starts a ready run of its own accord.
    return StationTest::waitUntil(
        [&] {
            // Searches all records anew on each poll, as the instruction may come between others.
            // init has emptied the list, so a match belongs to this run.
            for (const StationTest::SequencePluginRecords::Record &record : m_records->records()) {
                if (record.type == QLatin1String("Instruction") && record.name == QLatin1String("startStep"))
                    return true;
            }
            return false;
        },
        StationTest::c_eventuallyMs);
}

void TestSequencerLoading::remoteSkipsReachTheCurrentStep_data()
{
    QTest::addColumn<QString>("code");
    // The signal is kept as the text that SIGNAL() makes, which QSignalSpy accepts, so one test
    // body serves both commands.
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("step") << "seqSkipStep" << QByteArray(SIGNAL(sigSkipStep(QString, QString)));
    QTest::newRow("action") << "seqSkipAction" << QByteArray(SIGNAL(sigSkipStepAction(QString, QString)));
}

void TestSequencerLoading::remoteSkipsReachTheCurrentStep()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, signal);
    QVERIFY(startRun());
    DGuiSequence *sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);
    QSignalSpy skips(sequence, signal.constData());

    bench->sendFromApplication(SequencerBench::sequencerUuid(), code, { { QStringLiteral("comment"), QStringLiteral("c1") } });
    QVERIFY(skips.wait(StationTest::c_eventuallyMs));
    // The step id "A" is added by the sequencer from the running step; the command itself carries
    // only the comment.
    QCOMPARE(skips.first().at(0).toString(), QStringLiteral("A"));
    QCOMPARE(skips.first().at(1).toString(), QStringLiteral("c1"));
}

void TestSequencerLoading::aStrangerCannotStopTheRun()
{
    QVERIFY(startRun());
    QPointer<DGuiSequence> sequence = m_sequencer->currentSequence();
    QSignalSpy stops(sequence.data(), &DGuiSequence::sigStopStep);
    LogCapture log;
    bench->sendFromStranger(SequencerBench::sequencerUuid(), QStringLiteral("seqStopSequence"));
    // The log line shows that the command has arrived and been turned down. Counting the stops
    // before that would give 0 simply because nothing had been handled yet.
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("[SECURITY]")); }));
    QVERIFY(log.linesContaining(QStringLiteral("[SECURITY]")).first().text.contains(QStringLiteral("seqStopSequence")));
    QCOMPARE(stops.count(), 0);

    // The application may.
    bench->sendFromApplication(SequencerBench::sequencerUuid(), QStringLiteral("seqStopSequence"));
    // The same command now stops the step, so it was the sender, not the command or the state of
    // the run, that made the difference above.
    QVERIFY(stops.wait(StationTest::c_eventuallyMs));
    QCOMPARE(stops.first().first().toString(), QStringLiteral("A"));
}

QTEST_MAIN(TestSequencerLoading)
#include "tst_sequencer_loading.moc"
