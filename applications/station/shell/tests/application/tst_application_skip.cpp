// Skipping in a real run launched through the application: the sequence
// test step plug-in runs a step with one action under way, and tells what
// reaches it; the results manager's commands are read on the bus. Only a
// user with the right S, or full access, gets a skip through. Each case
// makes its application in a process of its own.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/tests/application/application_workspace_fixture.h>
#include <station/shell/tests/application/sequence_archive.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <station/results/results_controller.h>

using ApplicationTest::ApplicationStation;
using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

namespace {

const QString c_stepId = QStringLiteral("{3c5e0b00-0000-4000-8000-0000000000a1}");
const QString c_baseName = QStringLiteral("J1_1_door_V");

} // namespace

class TestApplicationSkip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void skipNeedsTheRight();
    void fullAccessSkipsTheSequence();

private:
    //! Launches the run through the application and waits for its action to be under way.
    bool launchRun();
    bool logIn(const QString &roles);
    DGuiStep *runningStep() const;

    std::unique_ptr<ApplicationStation> m_station;
    Application *m_application = nullptr;
    Sequencer *m_sequencer = nullptr;
    std::unique_ptr<SequencePluginRecords> m_records;
    std::unique_ptr<StationTest::BusCommandLog> m_results;
};

void TestApplicationSkip::initTestCase()
{
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_application = m_station->makeApplication();
    QVERIFY(m_application->sequencerAvailable());
    m_sequencer = ApplicationTest::stationSequencer(*m_station);
    QVERIFY(m_sequencer);
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(*m_station, *m_application, { QStringLiteral("plgn_test_sequence_step") },
        &count));
    QCOMPARE(count, 1);
    m_records = std::make_unique<SequencePluginRecords>();
    QVERIFY(m_records->connectToBus());
    m_results = std::make_unique<StationTest::BusCommandLog>(SequencerBench::resultsManagerUuid());
    QVERIFY(m_results->connectToBus());
    QVERIFY(StationTest::loadRoleUsers(AccessControlManager::getInstance(QString()),
        { QStringLiteral("O"), QStringLiteral("ONZR"), QStringLiteral("OS"), QStringLiteral("E"),
            QStringLiteral("F") }));

    const QString sequences = DBeConfiguration::getInstance()->sequencesDirectoryPath();
    QVERIFY(QDir().mkpath(sequences));
    QVERIFY(ApplicationTest::writeSequence(sequences, c_baseName,
        ApplicationTest::sequenceWithAnActionUnderWay(QStringLiteral("J1"), QStringLiteral("door"), c_stepId)));
    m_sequencer->loadSequencesDirectory();
    // A listing the application started before the file was written may end
    // first: the one that counts names the file.
    QVERIFY(StationTest::waitUntil(
        [&] { return m_sequencer->getSequenceIndexFromBaseName(c_baseName) >= 0; }, StationTest::c_eventuallyMs));
}

void TestApplicationSkip::cleanupTestCase()
{
    m_results.reset();
    m_records.reset();
    m_station.reset();
}

bool TestApplicationSkip::logIn(const QString &roles)
{
    return StationTest::logInRoleUser(AccessControlManager::getInstance(QString()), roles);
}

DGuiStep *TestApplicationSkip::runningStep() const
{
    DGuiSequence *sequence = m_sequencer->currentSequence();
    return sequence ? sequence->getCurrentStep() : nullptr;
}

bool TestApplicationSkip::launchRun()
{
    if (!m_application->setFunctionMode(DAppData::CeAfmWelcome))
        return false;
    QSignalSpy valid(m_application->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(m_application->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    m_application->launchController()->requestSequenceLaunchByBaseName(c_baseName, QStringLiteral("SN0000000001"),
        SequenceLaunchValidation::CeStart, QStringLiteral("ui_operator:1"), QStringLiteral("scan"), -1);
    if (!StationTest::waitUntil([&] { return valid.count() + invalid.count() > 0; }, StationTest::c_eventuallyMs)
        || invalid.count() > 0)
        return false;
    return StationTest::waitUntil(
        [&] { return runningStep() && runningStep()->getCurrentAction(); }, StationTest::c_eventuallyMs);
}

void TestApplicationSkip::skipNeedsTheRight()
{
    // Nobody logged in: refused before anything (a logout ends any run anyway).
    {
        QVERIFY(logIn(QString()));
        StationTest::LogCapture log;
        m_application->launchController()->skipSequence(1, QStringLiteral("refused"));
        QCOMPARE(log.linesContaining(QStringLiteral("[Application] skipSequence refused")).size(), 1);
    }

    QVERIFY(logIn(QStringLiteral("O")));
    QVERIFY(launchRun());
    QCOMPARE(runningStep()->getId(), c_stepId);
    const QString status = m_sequencer->currentSequence()->getSequenceStatus();

    // The screens hide Skip from these users; a caller that asks all the same gets nothing through.
    const QStringList refused { QStringLiteral("O"), QStringLiteral("ONZR"), QStringLiteral("E") };
    for (const QString &roles : refused) {
        QVERIFY(logIn(roles));
        StationTest::LogCapture log;
        for (int type : { 0, 1, 2 })
            m_application->launchController()->skipSequence(type, QStringLiteral("refused"));
        QCOMPARE(log.linesContaining(QStringLiteral("[Application] skipSequence refused")).size(), 3);
        const auto events = log.linesContaining(QStringLiteral("[SECURITY]"));
        QCOMPARE(events.size(), 3);
        QVERIFY2(events.first().text.contains(QLatin1String("RIGHT_REFUSED"))
                && events.first().text.contains(QLatin1String("lacks the right S: skipSequence refused")),
            qPrintable(events.first().text));
    }
    QVERIFY(runningStep()->getCurrentAction());
    QCOMPARE(m_sequencer->currentSequence()->getSequenceStatus(), status);

    // An open run keeps its results files from being deleted, whoever asks.
    QVERIFY(logIn(QStringLiteral("F")));
    QSignalSpy deleted(m_application->resultsController(), &ResultsController::resultsDatabaseDeleted);
    m_application->resultsController()->deleteResultsDatabase(QStringLiteral("SN0000000001_J1_1_door_P.sqlite"), true);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().at(1).toString(), QStringLiteral("Sequencer busy or database in use"));

    // The holder of S skips the action, then the step; the refused requests never reached the run.
    QVERIFY(logIn(QStringLiteral("OS")));
    m_application->launchController()->skipSequence(0, QStringLiteral("a"));
    QVERIFY(m_records->waitFor(QUuid(c_stepId), QStringLiteral("Command"), QStringLiteral("skipAction")));
    m_application->launchController()->skipSequence(1, QStringLiteral("c"));
    QVERIFY(m_records->waitFor(QUuid(c_stepId), QStringLiteral("Command"), QStringLiteral("skipStep")));
    QVERIFY(m_results->waitFor(QStringLiteral("AddStepComment")));
    QCOMPARE(m_records->records(QUuid(c_stepId), QStringLiteral("Command"), QStringLiteral("skipAction")).size(), 1);
    QCOMPARE(m_records->records(QUuid(c_stepId), QStringLiteral("Command"), QStringLiteral("skipStep")).size(), 1);
    // One comment reached the report: the step skip's.
    QCOMPARE(m_results->data(QStringLiteral("AddStepComment")).size(), 1);
    const QVariantMap comment = m_results->last(QStringLiteral("AddStepComment"));
    QCOMPARE(comment.value(QStringLiteral("comment")).toString(), QStringLiteral("c"));
    QCOMPARE(comment.value(QStringLiteral("commentOrigin")).toString(), QStringLiteral("SKIP STEP"));
}

void TestApplicationSkip::fullAccessSkipsTheSequence()
{
    QVERIFY(launchRun());
    QPointer<DGuiSequence> sequence = m_sequencer->currentSequence();
    QVERIFY(logIn(QStringLiteral("F")));
    QSignalSpy finished(m_sequencer, &Sequencer::sigSequenceFinished);
    StationTest::LogCapture log;
    m_application->launchController()->skipSequence(2, QStringLiteral("c"));
    QVERIFY(finished.count() > 0 || finished.wait(StationTest::c_eventuallyMs));
    QVERIFY(!log.contains(QStringLiteral("skipSequence refused")));
    QVERIFY(sequence);
    QCOMPARE(sequence->getSequenceStatus(), QStringLiteral("failure"));
    QCOMPARE(sequence->getProperty(QStringLiteral("comment")), QStringLiteral("c"));
}

QTEST_MAIN(TestApplicationSkip)
#include "tst_application_skip.moc"
