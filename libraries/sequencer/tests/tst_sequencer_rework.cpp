/*
 * Exercises a Sequencer through its public methods, slots and signals, with one bench shared by
 * the tests and a fresh sequencer for each test row. The bench supplies the folders, logins,
 * plug-ins and a log of the commands sent to the results manager; a test acts on the sequencer and
 * then checks signals, mode, pending comment, log lines and those commands. Sequences are written
 * as scripted steps, so a test can hold a step open until it sends the input. Because the bench
 * outlives the tests, files written by one stay for the next unless removed. Much of the work
 * finishes later than the call that starts it, so spies are set up first and results are waited
 * for.
 */
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>

#include <access_management/access_control_manager.h>
#include <utilities/kernel/d_error_info.h>
#include <sequencer/run/d_gui_sequence.h>
#include <utilities/models/d_sort_filter_proxy_model.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <sequencer/sequencer_errors.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QGlobalStatic>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

using StationTest::BusCommandLog;
using StationTest::LogCapture;
using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

// Q_GLOBAL_STATIC builds the bench on first use, which is in initTestCase, after QTEST_MAIN has
// made the application object. Its folders, logged-in user and command log carry over from test to
// test.
Q_GLOBAL_STATIC(SequencerBench, bench)

namespace {

// Creates the parent folder when needed and replaces an existing file. A folder that could not be
// made shows up as a failed open, and a short write also gives false.
bool writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Takes the first argument of each emission in order, so a comparison covers the sequence and any
// repeats: entering a rework and falling back reads as "SequenceRework", "Normal".
QStringList modes(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

} // namespace

/*!
 * Loading a finished run for rework, the lookups the production page makes
 * around runs, and the operator's comments, reworks and step amends, with
 * the rework right checked against the real access control.
 */
class TestSequencerRework : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, but init and cleanup around every data row, so a table of
    // six rows gets six sequencers.
    void initTestCase();
    void init();
    void cleanup();

    void reworkOfAnUnknownSequence_data();
    void reworkOfAnUnknownSequence();
    void reworkNeedsTheRight();
    void stepAmendLastsOneStep();
    void userWithoutTheRightLeavesTheSpecialMode();
    void commentsReachTheResults_data();
    void commentsReachTheResults();
    void templateIfMissing_data();
    void templateIfMissing();
    void mediaFileLookupWithoutSequence();
    void mediaFileLookupInTheOpenedSequence();
    void logoutAbortsTheRun();
    void runWithNobodyLoggedInOutlivesALogoutOfNobody();
    void amendCommentGoesWithTheAmendedStepOnly();
    void reworkOfAFinishedRun();
    void reworkOfUnreadableResults_data();
    void reworkOfUnreadableResults();
    void reworkOfAnUnreadableResultsFile();
    void continueCheckOutsideTheList();

private:
    //! Lists the sequences and starts a new run of the bench sequence for \a serial.
    bool startRun(const QString &serial, const QString &baseName = QString());

    // Made in init and destroyed in cleanup; a test that needs another starting state may replace
    // it, as long as a valid one is left for cleanup.
    QSharedPointer<Sequencer> m_sequencer;
    // Name of the shared one-step sequence without its ".seq" ending. It is set once in
    // initTestCase and read by the tests that need no sequence of their own.
    QString m_baseName;
};

// A failed check here makes Qt Test skip all the test functions, so they can rely on the plug-ins,
// the tool T1 and the SEQ7 sequence being there.
void TestSequencerRework::initTestCase()
{
    QVERIFY(bench->isValid());
    QVERIFY(bench->loadPlugins({ SequencePluginRecords::stepPluginFile(), SequencePluginRecords::messageStepPluginFile(),
        SequencePluginRecords::toolPluginFile() }));
    QVERIFY(!bench->addTool("T1", SequencePluginRecords::toolPluginId()).isNull());
    m_baseName = bench->writeSequence("SEQ7", 1, "door",
        SequencerBench::linearSequence("SEQ7", "Door", { { { "id", "A" } } }));
    QVERIFY(!m_baseName.isEmpty());
}

// The operator is logged in before the sequencer is made, so it starts with a user who has the
// rework right. The command log is cleared last: checks such as a count of 0 for
// "AddSequenceComment" would otherwise also see commands of earlier tests.
void TestSequencerRework::init()
{
    QVERIFY(bench->login(SequencerBench::c_operatorNumber));
    m_sequencer = bench->createSequencer();
    QVERIFY(m_sequencer);
    bench->clearCommands();
}

void TestSequencerRework::cleanup()
{
    bench->destroySequencer(m_sequencer);
}

// An empty baseName stands for the shared sequence. Gives false when the list does not arrive in
// time, when the load is refused, or when it leaves no current sequence; callers wait for the
// running state themselves.
bool TestSequencerRework::startRun(const QString &serial, const QString &baseName)
{
    // The spy has to exist before the load is asked for, or an early signal would be missed and
    // the wait would run to its timeout.
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    if (!listed.wait(StationTest::c_eventuallyMs))
        return false;
    // The call needs a variable for its last argument; the value is not looked at here.
    bool found = false;
    return m_sequencer->loadSequence(baseName.isEmpty() ? m_baseName : baseName, serial, -1, {}, false, false, found)
        && m_sequencer->currentSequence();
}

void TestSequencerRework::reworkOfAnUnknownSequence_data()
{
    QTest::addColumn<QString>("baseName");

    QTest::newRow("no such file") << "J9_1_nope";
    // A real sequence, but in a folder beside the sequences folder.
    const QDir sequences(bench->sequencesPath());
    const QString elsewhere = QDir(bench->rootPath()).filePath("elsewhere");
    // The name is a relative path from the sequences folder to the copy that the test puts in
    // "elsewhere", so joining it to the sequences folder would reach a real file.
    QTest::newRow("a name leading out of the folder") << sequences.relativeFilePath(elsewhere + "/" + m_baseName);
}

// Both rows must end the same way: false from the call, one SEQ_006 error carrying the name as it
// was given, and the mode back at Normal.
void TestSequencerRework::reworkOfAnUnknownSequence()
{
    QFETCH(QString, baseName);
    const QString sequences = bench->sequencesPath();
    const QString elsewhere = QDir(bench->rootPath()).filePath("elsewhere");
    const QString outside = QDir(elsewhere).filePath(m_baseName + ".seq");
    // The copy must really exist, so that the second row is refused for where its name leads and
    // not for a missing file. It is made once, since QFile::copy fails when the target is already
    // there and this function runs for each row.
    if (!QFileInfo::exists(outside)) {
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::copy(QDir(sequences).filePath(m_baseName + ".seq"), outside));
    }
    QSignalSpy modeChanges(m_sequencer.data(), &Sequencer::functionModeChanged);
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    QSignalSpy availability(m_sequencer.data(), &Sequencer::sigSequencerAvailableChange);

    QVERIFY(!m_sequencer->loadSequenceToRework(baseName, "SN1_J9_1_nope_O.sqlite", {}));

    // Refused before anything was opened: no running sequence was ever made.
    QVERIFY(availability.isEmpty());

    // The mode is entered before the sequence is looked up and then taken back, so listeners see
    // two changes even for a refused load.
    QCOMPARE(modes(modeChanges), (QStringList { "SequenceRework", "Normal" }));
    QCOMPARE(errors.size(), 1);
    const DErrorInfo error = errors.first().at(0).value<DErrorInfo>();
    QCOMPARE(error.code(), SequencerErrors::SEQ_006);
    QCOMPARE(error.params(), QStringList { baseName });
    QVERIFY(!m_sequencer->currentSequence());
}

// Tries nine ways into a special mode or a rework as the viewer, and expects each to leave mode,
// errors and pending comment untouched and to log one refusal. The second half shows that the ways
// out log none.
void TestSequencerRework::reworkNeedsTheRight()
{
    QVERIFY(bench->login(SequencerBench::c_viewerNumber));
    QSignalSpy modeChanges(m_sequencer.data(), &Sequencer::functionModeChanged);
    QSignalSpy errors(m_sequencer.data(), &Sequencer::sigSetError);
    LogCapture log;

    QVERIFY(!m_sequencer->loadSequenceToRework(m_baseName, "SN1_SEQ7_1_door_O.sqlite", {}));
    m_sequencer->commentAndStartStepAmend("a");
    m_sequencer->setStepAmend(true);
    QVERIFY(!m_sequencer->commentSequenceAndStartRework("r"));
    // Ending a rework writes the notes into the product's results: the same right.
    QVERIFY(!m_sequencer->commentSequenceAndFinishRework("notes"));
    QCOMPARE(bench->resultsManagerCommands().count("AddSequenceComment"), 0);
    // The mode itself is writable from QML and the rework switch is a public slot.
    m_sequencer->setFunctionMode("StepAmend");
    m_sequencer->setFunctionMode("SequenceRework");
    m_sequencer->setSequenceRework(true);
    // QObject::setProperty returns true once the property has been written through its setter,
    // even if the setter refuses the value. That is why the refusal is read from functionMode
    // afterwards.
    QVERIFY(m_sequencer->setProperty("functionMode", "StepAmend"));

    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    QVERIFY(modeChanges.isEmpty());
    QVERIFY(errors.isEmpty());
    QVERIFY(m_sequencer->commentData().isEmpty());
    // These seven operations were each tried once. Setting StepAmend is left out because it was
    // tried twice, by the setter and by the property, and is counted below.
    for (const char *operation : { "loadSequenceToRework", "commentAndStartStepAmend", "setStepAmend",
             "commentSequenceAndStartRework", "commentSequenceAndFinishRework", "functionMode SequenceRework",
             "setSequenceRework" }) {
        const auto lines = log.linesContaining(QString(operation) + " refused");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().text.contains("[SECURITY]"));
        QVERIFY(lines.first().text.contains("Viewer"));
    }
    QCOMPARE(log.linesContaining("functionMode StepAmend refused").size(), 2);
    // Seven single refusals and two for StepAmend make 9, so no call was refused silently or
    // logged twice.
    QCOMPARE(log.count(" refused"), 9);

    // Leaving a special mode needs no right.
    QVERIFY(bench->login(SequencerBench::c_operatorNumber));
    m_sequencer->setFunctionMode("StepAmend");
    QCOMPARE(m_sequencer->functionMode(), QString("StepAmend"));
    // The change of user alone drops the amend mode. The three calls that follow therefore run as
    // the viewer with the mode already Normal, and the refusal count must still be 9.
    QVERIFY(bench->login(SequencerBench::c_viewerNumber));
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    m_sequencer->setFunctionMode("Normal");
    m_sequencer->setSequenceRework(false);
    m_sequencer->setStepAmend(false);
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    QCOMPARE(log.count(" refused"), 9);
}

// Follows the pending comment through an amend: set on entry, cleared with the mode when a step
// finishes, but left alone when a step finishes in Normal mode.
void TestSequencerRework::stepAmendLastsOneStep()
{
    m_sequencer->commentAndStartStepAmend("a");
    QCOMPARE(m_sequencer->functionMode(), QString("StepAmend"));
    const QVariantMap comment = m_sequencer->commentData();
    QCOMPARE(comment.value("comment"), QVariant("a"));
    QCOMPARE(comment.value("commentOrigin"), QVariant("REPAIR STEP"));
    QVERIFY(comment.value("commentDate").toDateTime().isValid());
    // The amend comment reaches the results only with the amended actions.
    QCOMPARE(bench->resultsManagerCommands().count("AddSequenceComment"), 0);

    // No sequence is open, so the end of a step is played by calling the slot by name. The effect
    // is checked right after, without waiting.
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltStepFinished", Q_ARG(QString, "A"),
        Q_ARG(QVariantMap, QVariantMap {})));
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    QVERIFY(m_sequencer->commentData().isEmpty());

    // Outside an amend a step end changes nothing.
    m_sequencer->setComment("kept", "ORIGIN");
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltStepFinished", Q_ARG(QString, "A"),
        Q_ARG(QVariantMap, QVariantMap {})));
    QCOMPARE(m_sequencer->commentData().value("comment"), QVariant("kept"));
    m_sequencer->clearComment();
    QVERIFY(m_sequencer->commentData().isEmpty());

    // Entering the amend through the switch instead of the comment call gives the same mode with
    // no comment pending.
    m_sequencer->setStepAmend(true);
    QCOMPARE(m_sequencer->functionMode(), QString("StepAmend"));
    QVERIFY(m_sequencer->commentData().isEmpty());
    m_sequencer->setStepAmend(false);
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
}

// A change of user is judged by the new user's right: the viewer loses the mode, while a login of
// the operator keeps it.
void TestSequencerRework::userWithoutTheRightLeavesTheSpecialMode()
{
    m_sequencer->setStepAmend(true);
    QSignalSpy toDatabase(m_sequencer.data(), &Sequencer::sigUpdateUserNameToDatabase);
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    QVERIFY(bench->login(SequencerBench::c_viewerNumber));
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    QCOMPARE(toDatabase.size(), 1);
    QCOMPARE(toDatabase.first().at(0).toString(), QString("Viewer"));
    // The sequences the new user may see are listed again.
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));

    // The right is back but the mode is not, so the rework mode is set anew. The second operator
    // login then shows that a login by itself does not reset it.
    QVERIFY(bench->login(SequencerBench::c_operatorNumber));
    m_sequencer->setFunctionMode("SequenceRework");
    QVERIFY(bench->login(SequencerBench::c_operatorNumber));
    QCOMPARE(m_sequencer->functionMode(), QString("SequenceRework"));
    m_sequencer->setFunctionMode("Normal");
}

void TestSequencerRework::commentsReachTheResults_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("origin");

    // The first column picks the call the test makes: "nok" for setNokComment, "notes" for
    // commentSequenceAndFinishRework.
    QTest::newRow("a run ended not OK") << "nok" << "c" << "NOK SEQUENCE";
    QTest::newRow("an empty NOK comment is still a record") << "nok" << "" << "NOK SEQUENCE";
    QTest::newRow("notes at the end of a rework") << "notes" << "n" << "SEQUENCE NOTES";
}

// Each row sends one comment and reads it back from the last "AddSequenceComment" command; the row
// "notes" must arrive with comment "n" and origin "SEQUENCE NOTES".
void TestSequencerRework::commentsReachTheResults()
{
    QFETCH(QString, operation);
    QFETCH(QString, comment);
    QFETCH(QString, origin);
    LogCapture log;

    if (operation == "nok") {
        m_sequencer->setNokComment(comment);
    } else {
        // No sequence is open here. The call logs that, yet still returns true and sends the
        // notes.
        QVERIFY(m_sequencer->commentSequenceAndFinishRework(comment));
        QVERIFY(log.contains("Sequencer::commentSequenceAndFinishRework: m_sequence is null"));
    }

    QVERIFY(bench->resultsManagerCommands().waitFor("AddSequenceComment"));
    const QVariantMap sent = bench->resultsManagerCommands().last("AddSequenceComment");
    QCOMPARE(sent.value("comment"), QVariant(comment));
    QCOMPARE(sent.value("commentOrigin"), QVariant(origin));
    QVERIFY(sent.value("commentDate").toDateTime().isValid());
    // Only the rework and amend comments stay pending for the actions.
    QVERIFY(m_sequencer->commentData().isEmpty());
}

void TestSequencerRework::templateIfMissing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inTemplates");
    QTest::addColumn<bool>("inSequence");
    QTest::addColumn<bool>("sequenceFolderExists");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("logged");

    // The result column is true only when a copy was made, so a template that is already in place
    // gives false, like the failures, but expects no log text.
    QTest::newRow("already there") << "a.lrxml" << true << true << true << false << "";
    QTest::newRow("only in the sequence") << "b.lrxml" << false << true << true << true << "";
    QTest::newRow("in neither") << "c.lrxml" << false << false << true << false
                                << "ERROR: cannot copy the template from the sequence = ";
    QTest::newRow("no sequence folder") << "d.lrxml" << false << false << false << false
                                        << "ERROR: le dossier tempDir n'existe pas";
    // The sequence side does hold this file, one level above its templates folder, so a plain join
    // of folder and name would find and copy it. The name itself has to be refused.
    QTest::newRow("a name leading out of the folder")
        << "../x.lrxml" << false << true << true << false << "ERROR: invalid template name:";
    QTest::newRow("a folder name") << ".." << false << false << true << false << "ERROR: invalid template name:";
}

// Sets up the two folders as the row asks, makes one call, then checks the result, the log and the
// content of the target file.
void TestSequencerRework::templateIfMissing()
{
    QFETCH(QString, name);
    QFETCH(bool, inTemplates);
    QFETCH(bool, inSequence);
    QFETCH(bool, sequenceFolderExists);
    QFETCH(bool, result);
    QFETCH(QString, logged);

    // The row's tag is part of the path, as in "unpacked/in neither/templates", so a file or
    // folder made for one row cannot satisfy the next.
    const QString sequenceFolder = QDir(bench->rootPath()).filePath(QString("unpacked/%1/templates").arg(QTest::currentDataTag()));
    if (sequenceFolderExists)
        QVERIFY(QDir().mkpath(sequenceFolder));
    if (inSequence)
        QVERIFY(writeFile(sequenceFolder + "/" + name, "sequence's"));
    const QString target = bench->templatesPath() + "/" + name;
    // The two sides get different contents, so reading the target back tells a fresh copy
    // ("sequence's") from a station file that was kept ("station's").
    if (inTemplates)
        QVERIFY(writeFile(target, "station's"));
    LogCapture log;

    QCOMPARE(m_sequencer->getTemplateIfMissing(name, sequenceFolder), result);

    // An empty text means that the row expects no particular message; the log is then not checked.
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(logged));
    if (result) {
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("sequence's"));
    }
    if (inTemplates) {
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("station's"));
    }
    // Nothing lands beside the templates folder.
    QVERIFY(!QFile::exists(QDir(bench->templatesPath()).filePath("../x.lrxml")));
}

// Two empty names give an empty result without an error, while names that cannot be found give an
// empty result with exactly one.
void TestSequencerRework::mediaFileLookupWithoutSequence()
{
    LogCapture log;
    QCOMPARE(m_sequencer->getValidMediaFile("", ""), QString());
    QVERIFY(!log.contains("ERROR"));

    // No sequence is open: there is no media folder, and the working folder is not one.
    const QString working = QDir::currentPath();
    // With b.png in the working folder, a lookup that joined the name to an empty media folder
    // would find it. The empty result shows that this does not happen.
    QVERIFY(QDir::setCurrent(bench->rootPath()));
    QVERIFY(writeFile(QDir(bench->rootPath()).filePath("b.png")));
    const QString found = m_sequencer->getValidMediaFile("a.png", "b.png");
    // The working folder is put back before the result is compared, because a failed QCOMPARE
    // leaves the function at once and later tests would run in the wrong folder.
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(found, QString());
    QCOMPARE(log.count("ERROR: Failure to find files:"), 1);
}

void TestSequencerRework::mediaFileLookupInTheOpenedSequence()
{
    LogCapture log;
    QVERIFY(startRun("SN1"));
    const QString mediaFolder = m_sequencer->mediaDir();
    QVERIFY(!mediaFolder.isEmpty());
    QVERIFY(writeFile(QDir(mediaFolder).filePath("b.png")));
    // The file outside and the folder with a picture's name are both created, so the lookups below
    // are turned down for what they are and not because nothing is there.
    QVERIFY(writeFile(QDir(mediaFolder).filePath("../outside.png")));
    QVERIFY(QDir().mkpath(QDir(mediaFolder).filePath("folder.png")));

    const QString b = QFileInfo(QDir(mediaFolder).filePath("b.png")).absoluteFilePath();
    QCOMPARE(m_sequencer->getValidMediaFile("a.png", "b.png"), QUrl::fromLocalFile(b).toString());
    QCOMPARE(m_sequencer->getValidMediaFile("b.png", "a.png"), QString("file://") + b);

    // Neither a folder nor a file outside the media folder is a media file.
    for (const QString &outside : { QString("folder.png"), QString("../outside.png") }) {
        // Cleared in each round, so that the single error line counted below belongs to this name.
        // That line must give the full path of the fallback a.png.
        log.clear();
        QCOMPARE(m_sequencer->getValidMediaFile(outside, "a.png"), QString());
        const auto lines = log.linesContaining("ERROR: Failure to find files:");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().text.contains(QFileInfo(QDir(mediaFolder).filePath("a.png")).absoluteFilePath()));
    }
}

// Logging in with an empty number is the logout. It must stop the run, and the results manager
// must be told that the sequence was stopped.
void TestSequencerRework::logoutAbortsTheRun()
{
    QVERIFY(startRun("SN3"));
    // The logout has to meet a run that is under way; without this wait it could come while the
    // run is still starting.
    QTRY_COMPARE_WITH_TIMEOUT(m_sequencer->currentSequence()->getSequenceStatus(), QString("inProgress"),
        StationTest::c_eventuallyMs);

    QVERIFY(bench->login(QString()));

    // The run may already be released or may still be there in its stopped state; both are
    // accepted, and the null check comes first to guard the second call.
    QVERIFY(m_sequencer->currentSequence() == nullptr || m_sequencer->currentSequence()->isSequenceStopped());
    QVERIFY(bench->resultsManagerCommands().waitFor("SequenceEnded"));
    QCOMPARE(bench->resultsManagerCommands().last("SequenceEnded").value("sequenceStopped"), QVariant(true));
}

// A run started while nobody is logged in, as a plant system starts one at
// a station nobody attends: a logout then (the automatic one, or the
// panel's) has nobody to log out, and the run goes on.
void TestSequencerRework::runWithNobodyLoggedInOutlivesALogoutOfNobody()
{
    // The sequencer from init was made with the operator logged in. It goes before the logout, and
    // the new one is made with nobody logged in, which is the state this test needs.
    bench->destroySequencer(m_sequencer);
    QVERIFY(bench->login(QString()));
    m_sequencer = bench->createSequencer();
    QVERIFY(m_sequencer);
    bench->clearCommands();
    QVERIFY(startRun("SN4"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sequencer->currentSequence()->getSequenceStatus(), QString("inProgress"),
        StationTest::c_eventuallyMs);

    QSignalSpy changed(AccessControlManager::getInstance(QString()), &AccessControlManager::sigCurrentLoggedUserChanged);
    QVERIFY(bench->login(QString()));
    // The access control does announce the logout of nobody, so the run goes on although the
    // signal was sent, not because it was missing.
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_sequencer->currentSequence());
    QVERIFY(!m_sequencer->currentSequence()->isSequenceStopped());
    QCOMPARE(m_sequencer->currentSequence()->getSequenceStatus(), QString("inProgress"));
    QCOMPARE(bench->resultsManagerCommands().count("SequenceEnded"), 0);
}

namespace {

// One scripted plug-in event: the event type and the values it returns.
QVariantMap reply(const QString &eventType, const QVariantMap &returns)
{
    return { { "eventType", eventType }, { "returns", returns } };
}

//! A step of one action a1 that ends the action and itself once \a waitFor (a command) came, if given.
QVariantMap scriptedStep(const QString &id, const QString &waitFor)
{
    // The action id follows from the step id: step "A" has action "a1" and step "M" has "m1",
    // which are the ids checked in the "EndAction" commands.
    const QString actionId = id.toLower() + "1";
    QVariantList script { reply("stepStarted", { { "actionsNumber", 1 } }),
        reply("actionStarted", { { "actionId", actionId }, { "toolsData", QVariantMap() } }) };
    // The wait sits between the start and the end of the action. With "userInput" the step stays
    // running until the test calls setInput; with an empty string it runs through by itself.
    if (!waitFor.isEmpty())
        script.append(QVariantMap { { "waitFor", waitFor } });
    script << reply("actionFinished", { { "actionId", actionId }, { "doneOk", true }, { "results", QVariantMap() } })
           << reply("stepFinished", { { "doneOk", true } });
    return { { "id", id }, { "actions", QVariantList { QVariantMap { { "id", actionId }, { "label", actionId } } } },
        { "script", script } };
}

} // namespace

// Step A waits for input, so the amend can begin while it runs; step B needs none and follows on
// its own, which shows what is left of the amend after A.
void TestSequencerRework::amendCommentGoesWithTheAmendedStepOnly()
{
    const QString baseName = bench->writeSequence("SEQ6", 1, "amend",
        SequencerBench::linearSequence("SEQ6", "Amend", { scriptedStep("A", "userInput"), scriptedStep("B", "") }));
    QVERIFY(!baseName.isEmpty());
    SequencePluginRecords plugins;
    QVERIFY(plugins.connectToBus());
    QVERIFY(startRun("SN4", baseName));
    DGuiSequence *sequence = m_sequencer->currentSequence();
    QTRY_COMPARE_WITH_TIMEOUT(sequence->getCurrentStep()->getStatus(), DAbstractGui::CeGsRunning,
        StationTest::c_eventuallyMs);
    QCOMPARE(sequence->getCurrentStep()->getId(), QString("A"));
    // The step runs before its plug-in has its start: the input goes once that start is in.
    QVERIFY(StationTest::waitUntil([&plugins] {
        for (const SequencePluginRecords::Record &record : plugins.records())
            if (record.name == "startStep")
                return true;
        return false;
    }, StationTest::c_eventuallyMs));

    m_sequencer->commentAndStartStepAmend("a");
    QCOMPARE(m_sequencer->functionMode(), QString("StepAmend"));
    sequence->getCurrentStep()->setInput("go");

    BusCommandLog &results = bench->resultsManagerCommands();
    // One "EndAction" comes from each step, so two are waited for: a1 first, then b1.
    QVERIFY(results.waitFor("EndAction", 2, StationTest::c_eventuallyMs));
    const QList<QVariantMap> ends = results.data("EndAction");
    QCOMPARE(ends.at(0).value("actionId"), QVariant("a1"));
    QCOMPARE(ends.at(0).value("comment"), QVariant("a"));
    QCOMPARE(ends.at(0).value("commentOrigin"), QVariant("REPAIR STEP"));
    // The amend ended with its step: the next step runs and records as in production.
    QCOMPARE(ends.at(1).value("actionId"), QVariant("b1"));
    // The key itself must be absent; an empty comment would also fail here.
    QVERIFY(!ends.at(1).contains("comment"));
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    QVERIFY(m_sequencer->commentData().isEmpty());
}

// Makes a real run of steps A and M, lets it finish, loads its results file again and redoes M
// alone. The first half also shows that a choice of action made in production never reaches the
// plug-in.
void TestSequencerRework::reworkOfAFinishedRun()
{
    QVariantMap message = scriptedStep("M", "userInput");
    message.insert("type", "message");
    const QString baseName = bench->writeSequence("SEQ5", 1, "redo",
        SequencerBench::linearSequence("SEQ5", "Redo", { scriptedStep("A", ""), message }));
    QVERIFY(!baseName.isEmpty());
    SequencePluginRecords plugins;
    QVERIFY(plugins.connectToBus());
    QVERIFY(startRun("SN7", baseName));
    // The current sequence is fetched on each call, since it is released after the first run and
    // replaced by the one loaded for rework, and can be null in between.
    const auto runningStep = [this](const QString &id) {
        DGuiSequence *sequence = m_sequencer->currentSequence();
        return sequence && sequence->getCurrentStep()->getId() == id
            && sequence->getCurrentStep()->getStatus() == DAbstractGui::CeGsRunning;
    };
    QVERIFY(StationTest::waitUntil([&] { return runningStep("M"); }, StationTest::c_eventuallyMs));
    // The step runs before its plug-in has its start: the input goes once the
    // start of M, after that of A, has reached the plug-in.
    QVERIFY(StationTest::waitUntil([&plugins] {
        int starts = 0;
        for (const SequencePluginRecords::Record &record : plugins.records())
            starts += record.name == "startStep" ? 1 : 0;
        return starts >= 2;
    }, StationTest::c_eventuallyMs));
    // In production no action can be chosen for rework, even on a reworkable step.
    m_sequencer->selectStepActionToRework(2);
    m_sequencer->currentSequence()->getCurrentStep()->setInput("go");
    // Results files carry the name part of the sequence file name, by which a run is looked for again.
    const QString fileName = "SN7_SEQ5_1_redo_O.sqlite";
    const QString done = QDir(bench->resultsSavePath()).filePath(fileName);
    QVERIFY(bench->resultsManagerCommands().waitFor("SequenceEnded", 1, StationTest::c_eventuallyMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), StationTest::c_eventuallyMs);
    // The finished run has to be released before the rework is loaded, as the check for a current
    // sequence further down must see the loaded one.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);
    // The finished run as the share gives it back.
    QVERIFY(QFile::copy(done, QDir(bench->resultsLoadPath()).filePath(fileName)));
    const auto recordNames = [&plugins] {
        QStringList names;
        for (const SequencePluginRecords::Record &record : plugins.records())
            names << record.name;
        return names;
    };
    // M's plug-in was stopped after the choice, so the choice would have come before.
    QVERIFY(StationTest::waitUntil([&] { return recordNames().count("stopStep") >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(recordNames().count("rework"), 0);
    // Both logs are emptied here, so that the waits and counts below see the rework only and not
    // the production run.
    bench->clearCommands();
    plugins.clear();

    QSignalSpy loaded(m_sequencer.data(), &Sequencer::sigReworkSequenceLoaded);
    QVERIFY(m_sequencer->loadSequenceToRework(baseName, fileName, { { "systemName", "Bench" } }));
    QVERIFY(loaded.wait(StationTest::c_eventuallyMs));
    QCOMPARE(loaded.first().at(0).toBool(), true);
    DGuiSequence *sequence = m_sequencer->currentSequence();
    QVERIFY(sequence);
    QCOMPARE(sequence->orderedSteps()->length(), 2);
    DGuiStep *redo = sequence->orderedSteps()->m_items.at(1).data();
    QCOMPARE(redo->getId(), QString("M"));
    // M was the second step to run, so its saved order is 2. The default of 0 would show that the
    // order was not read back from the results.
    const int savedOrder = redo->getProperty("execOrder", 0);
    QCOMPARE(savedOrder, 2);
    // Only M is marked to be done again; A keeps its earlier result and is not started.
    redo->clickToSwitchReworkToDo();

    QVERIFY(m_sequencer->commentSequenceAndStartRework("r"));
    QVERIFY(StationTest::waitUntil([&] { return runningStep("M"); }, StationTest::c_eventuallyMs));
    // The step runs before its instance is made, and the mode may reach it
    // also before its start: the operator picks the action to rework inside
    // the step once its started plug-in is in rework mode.
    const auto inReworkMode = [&] {
        // A "rework" record counts only after a "startStep" record. With the records "rework",
        // "startStep" the answer is still false; it turns true with the next "rework".
        bool started = false;
        for (const SequencePluginRecords::Record &record : plugins.records()) {
            started = started || record.name == "startStep";
            if (started && record.name == "rework")
                return true;
        }
        return false;
    };
    QVERIFY(StationTest::waitUntil(inReworkMode, StationTest::c_eventuallyMs));
    m_sequencer->selectStepActionToRework(2);
    m_sequencer->currentSequence()->getCurrentStep()->setInput("go");

    BusCommandLog &results = bench->resultsManagerCommands();
    QVERIFY(results.waitFor("AddSequenceComment"));
    QCOMPARE(results.last("AddSequenceComment").value("commentOrigin"), QVariant("REPAIR SEQUENCE"));
    QVERIFY(results.waitFor("EndAction", 1, StationTest::c_eventuallyMs));
    const QVariantMap end = results.last("EndAction");
    QCOMPARE(end.value("actionId"), QVariant("m1"));
    QCOMPARE(end.value("comment"), QVariant("r"));
    QCOMPARE(end.value("stepExecOrder"), QVariant(savedOrder));

    // The step ran again under its saved order, its plug-in in rework mode.
    QList<QVariantMap> starts;
    QList<QVariantMap> reworks;
    for (const SequencePluginRecords::Record &record : plugins.records()) {
        if (record.name == "startStep")
            starts.append(record.data);
        if (record.name == "rework")
            reworks.append(record.data);
    }
    // A single start shows that A was left out of the rework.
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.first().value("stepExecOrder"), QVariant(savedOrder));
    // Finds the choice of action 2 among the rework records. At least one mode record must come
    // before it, and nothing else may: two mode records and then the choice give 2. A missing
    // choice gives -1 and fails the check.
    const int picked = reworks.indexOf(QVariantMap { { "actionIndex", 2 } });
    QVERIFY(picked >= 1);
    for (int i = 0; i < picked; ++i)
        QCOMPARE(reworks.at(i), (QVariantMap { { "reworkMode", true } }));

    m_sequencer->abortRework();
}

void TestSequencerRework::reworkOfUnreadableResults_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("an empty results file") << "SN8" << true;
    QTest::newRow("a results file that is gone") << "SN9" << false;
}

// Both rows expect the same course: the call returns true, then one signal reports false and the
// sequencer is free again.
void TestSequencerRework::reworkOfUnreadableResults()
{
    QFETCH(QString, serial);
    QFETCH(bool, fileExists);
    const QString path = bench->writeResultsFile(bench->resultsLoadPath(), serial, "SEQ7", 1, "door", "K");
    QVERIFY(!path.isEmpty());
    // The file is written first and then removed, so this row uses a name built in the same way as
    // that of an existing file.
    if (!fileExists)
        QVERIFY(QFile::remove(path));
    QSignalSpy loaded(m_sequencer.data(), &Sequencer::sigReworkSequenceLoaded);

    // The database is opened on the results thread: the load is accepted, then reported as failed.
    QVERIFY(m_sequencer->loadSequenceToRework(m_baseName, QFileInfo(path).fileName(), {}));
    QVERIFY(loaded.wait(StationTest::c_eventuallyMs));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(0).toBool(), false);
    QVERIFY(!m_sequencer->isResultsAvailable());
    // Reported once: nothing more comes for that load.
    QVERIFY(!loaded.wait(300));

    // The run loaded for rework is released with the failed load.
    QVERIFY(m_sequencer->checkSequencerAvailable());
    // The results folder is shared with later tests. In the row without a file there is nothing
    // left to remove, so the result is not checked.
    QFile::remove(path);
}

// The results manager cannot open the results file to rework: the load
// fails, as one refused at once, and the run is released.
void TestSequencerRework::reworkOfAnUnreadableResultsFile()
{
    // The name has to match what writeResultsFile builds from the same parts: serial, sequence
    // name, version, suffix and the final letter.
    const QString fileName = "SN10_SEQ7_1_door_K.sqlite";
    // The file goes into the save folder here, not into the load folder as in the test before.
    QVERIFY(!bench->writeResultsFile(bench->resultsSavePath(), "SN10", "SEQ7", 1, "door", "K").isEmpty());
    QSignalSpy loaded(m_sequencer.data(), &Sequencer::sigReworkSequenceLoaded);
    QSignalSpy modeChanges(m_sequencer.data(), &Sequencer::functionModeChanged);

    QVERIFY(m_sequencer->loadSequenceToRework(m_baseName, fileName, {}));
    // The sequence is there as soon as the load is accepted, and it is gone once the failure has
    // been reported.
    QVERIFY(m_sequencer->currentSequence());
    QVERIFY(loaded.wait(StationTest::c_eventuallyMs));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(0).toBool(), false);
    QVERIFY(!m_sequencer->currentSequence());
    QCOMPARE(modes(modeChanges), (QStringList { "SequenceRework", "Normal" }));
    QVERIFY(m_sequencer->checkSequencerAvailable());
    QFile::remove(QDir(bench->resultsSavePath()).filePath(fileName));
}

// Only a serial with a results file, combined with a valid row of the sequence list, allows a run
// to be continued.
void TestSequencerRework::continueCheckOutsideTheList()
{
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
    // Rows count from 0, so the row count is the first index past the end; it is used below
    // together with -1 as the two nearest invalid indexes.
    const int rows = m_sequencer->sequencesList()->rowCount();
    const int door = m_sequencer->getSequenceIndexFromBaseName(m_baseName);
    QVERIFY(door >= 0);

    QVERIFY(!bench->writeResultsFile(bench->resultsLoadPath(), "SN5", "SEQ7", 1, "door", "P").isEmpty());
    m_sequencer->setAllResultsFilter("");
    // The results list fills some time after the filter is set, and asking before it has rows
    // could give false even for SN5.
    QTRY_VERIFY_WITH_TIMEOUT(m_sequencer->resultList()->rowCount() > 0, StationTest::c_eventuallyMs);

    QVERIFY(m_sequencer->checkContinueMode("SN5", door));
    QVERIFY(!m_sequencer->checkContinueMode("SN6", door));
    QVERIFY(!m_sequencer->checkContinueMode("SN5", rows));
    QVERIFY(!m_sequencer->checkContinueMode("SN5", -1));
}

// The test class is declared in a .cpp file, so the code that moc makes for its Q_OBJECT has to be
// included after it; without that the program does not link.
QTEST_MAIN(TestSequencerRework)
#include "tst_sequencer_rework.moc"
