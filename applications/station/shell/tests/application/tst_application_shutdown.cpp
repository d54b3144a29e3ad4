// How the application ends the program: the closing line and security
// events, the services asked to stop in turn under the close timer, the
// clean-up and the end of the event loop. Each case runs in a process of
// its own, over a station of its own.
#include <station/shell/tests/application/application_station.h>
#include <station/shell/tests/application/application_workspace_fixture.h>

#include <test_support/log_capture.h>
#include <station/common/system/system.h>
#include <test_support/wait_helpers.h>
#include "workspace_test_files.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using ApplicationTest::ApplicationStation;
using ApplicationTest::runUntilTheApplicationQuits;

namespace {

const QString c_cleanupLine = QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ===");

// The messages of the lines holding \a needle.
QStringList messagesWith(const StationTest::LogCapture &log, const QString &needle)
{
    QStringList messages;
    const QList<StationTest::LogCapture::Line> lines = log.linesContaining(needle);
    for (const StationTest::LogCapture::Line &line : lines)
        messages.append(line.message());
    return messages;
}

//! The index of the first test plug-in record of \a objectId with \a event and \a name; -1 when none.
int indexOfRecord(const QUuid &objectId, const QString &event, const QString &name)
{
    const QList<QVariantMap> records = WorkspaceTestFiles::readRecords();
    for (int i = 0; i < records.size(); ++i) {
        const QVariantMap &record = records.at(i);
        if (record.value(QStringLiteral("objectId")).toUuid() == objectId
            && record.value(QStringLiteral("event")).toString() == event
            && record.value(QStringLiteral("name")).toString() == name)
            return i;
    }
    return -1;
}

int indexOfLine(const StationTest::LogCapture &log, const QString &needle)
{
    const QList<StationTest::LogCapture::Line> lines = log.lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).text.contains(needle))
            return i;
    }
    return -1;
}

} // namespace

class TestApplicationShutdown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quitToRestartTheApplication();
    void rebootAfterTheHardFlagRestartsTheSystem();
    void changedAndResetConfigurationIsOneModification();
    void quitWithoutClosingModeOnlyLogs();
    void quitTheProgramAloneSaysSoAndLeavesTheMachine();
    void aQuitDuringARestartKeepsTheRestart();
    void servicesAreAskedInTurn();
    void unexpectedStopIsReported();
    void aClosedStationLocksItsTools();
    void aStationTurnedOffLocksItsTools();
    void aStationRestartedToApplySettingsLocksItsTools();
    void aStationRestartingTheSystemLocksItsTools();
    void aStationWhoseProgramIsQuitLocksItsTools();

private:
    /*!
     * Gives the application a device "Press" with a tightening tool "T1"
     * (the workspace test plug-ins), stops the station with \a stop once
     * the tool is up, and checks that the tool was told to lock before its
     * device let its link go.
     */
    void stopLocksTheTool(const std::function<void()> &stop);

    std::unique_ptr<ApplicationStation> m_station;
    std::unique_ptr<StationTest::LogCapture> m_log;
    Application *m_application = nullptr;
};

void TestApplicationShutdown::init()
{
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_log = std::make_unique<StationTest::LogCapture>(true);
    m_application = m_station->makeApplication();
}

void TestApplicationShutdown::cleanup()
{
    m_application = nullptr;
    m_log.reset();
    m_station.reset();
}

void TestApplicationShutdown::quitToRestartTheApplication()
{
    QTimer::singleShot(0, m_application, [this] { m_application->quitApplication(System::CeCmSoftReboot); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION to restart application ------") });
    QCOMPARE(m_log->count(c_cleanupLine), 1);
    QVERIFY(indexOfLine(*m_log, QStringLiteral("Quit application")) < indexOfLine(*m_log, c_cleanupLine));

    QVERIFY(StationTest::waitUntil([&] { return m_station->securityLog().contains("Quit application"); }));
    const QByteArray securityLine = m_station->securityLog();
    QVERIFY2(securityLine.contains("<14>") && securityLine.contains("APPLICATION"), securityLine.constData());
}

void TestApplicationShutdown::rebootAfterTheHardFlagRestartsTheSystem()
{
    m_application->setNextRebootHardOne();
    QTimer::singleShot(0, m_application, [this] { m_application->doReboot(); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);
    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION to restart system ------") });
}

void TestApplicationShutdown::changedAndResetConfigurationIsOneModification()
{
    m_application->setConfigChanged();
    m_application->setConfigReseted();
    QVERIFY(m_application->configChanged());
    QVERIFY(m_application->configReseted());

    m_application->quitApplication(System::CeCmNothing);
    QCOMPARE(m_log->count(QStringLiteral("Configuration modified")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Configuration reseted")), 0);
    QVERIFY(indexOfLine(*m_log, QStringLiteral("Configuration modified"))
        < indexOfLine(*m_log, QStringLiteral("Quit application")));
}

void TestApplicationShutdown::quitWithoutClosingModeOnlyLogs()
{
    m_application->addServiceToStopBeforeQuit(QUuid::createUuid());
    QSignalSpy stopRequests(m_application, &Application::sigStopService);

    m_application->quitApplication(System::CeCmNothing);

    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION ------") });
    QCOMPARE(m_log->count(QStringLiteral("Quit application")), 1);
    QCOMPARE(stopRequests.count(), 0);
    QCOMPARE(m_log->count(c_cleanupLine), 0);
}

// The header's "Quit the program": the closing line and the security
// events as for any other way out, the registered services asked, the
// clean-up, and the event loop left with nothing asked of the machine. A
// second quit meanwhile (the button pressed twice) writes nothing more.
void TestApplicationShutdown::quitTheProgramAloneSaysSoAndLeavesTheMachine()
{
    m_application->setConfigChanged();
    const QUuid service = QUuid::createUuid();
    m_application->addServiceToStopBeforeQuit(service);
    QSignalSpy stopRequests(m_application, &Application::sigStopService);
    connect(m_application, &Application::sigStopService, this, [this, service] {
        QTimer::singleShot(0, m_application, [this, service] {
            m_application->quitProgram();
            m_application->sltServiceStopped(service, QStringLiteral("Recorder"), false);
        });
    });

    QTimer::singleShot(0, m_application, [this] { m_application->quitProgram(); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION ------") });
    QCOMPARE(m_log->count(QStringLiteral("Configuration modified")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Quit application")), 1);
    QCOMPARE(stopRequests.count(), 1);
    QCOMPARE(m_log->count(QStringLiteral("Service Recorder %1 stopped, 0 leaved").arg(service.toString())), 1);
    QCOMPARE(m_log->count(c_cleanupLine), 1);
    const System *system = m_application->findChild<System *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(system);
    QVERIFY(system->closingCommand().isEmpty());
    QCOMPARE(system->closingExitCode(), 0);
    QVERIFY(StationTest::waitUntil([this] { return m_station->securityLog().contains("Quit application"); }));
    QCOMPARE(m_station->securityLog().count("Quit application"), 1);
}

// A quit of the program while a restart is under way (a SIGTERM or a
// Ctrl+C once the services are being stopped) writes nothing more and
// leaves the restart as it was asked.
void TestApplicationShutdown::aQuitDuringARestartKeepsTheRestart()
{
    const QUuid service = QUuid::createUuid();
    m_application->addServiceToStopBeforeQuit(service);
    connect(m_application, &Application::sigStopService, this, [this, service] {
        QTimer::singleShot(0, m_application, [this, service] {
            m_application->quitProgram();
            m_application->sltServiceStopped(service, QStringLiteral("Recorder"), false);
        });
    });
    System *system = m_application->findChild<System *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(system);
    system->setSupervised(true);

    QTimer::singleShot(0, m_application, [this] { m_application->quitApplication(System::CeCmSoftReboot); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION to restart application ------") });
    QCOMPARE(m_log->count(QStringLiteral("Quit application")), 1);
    QCOMPARE(m_log->count(c_cleanupLine), 1);
    QCOMPARE(system->closingExitCode(), System::c_restartExitCode);
}

void TestApplicationShutdown::servicesAreAskedInTurn()
{
    const QUuid answering = QUuid::createUuid();
    const QUuid silent = QUuid::createUuid();
    m_application->addServiceToStopBeforeQuit(answering);
    m_application->addServiceToStopBeforeQuit(silent);

    QList<QUuid> asked;
    QElapsedTimer sinceSilentAsked;
    connect(m_application, &Application::sigStopService, this, [&](const QUuid &service) {
        asked.append(service);
        if (service == answering) {
            QTimer::singleShot(0, m_application,
                [&] { m_application->sltServiceStopped(answering, QStringLiteral("Answering"), false); });
        } else {
            sinceSilentAsked.start();
        }
    });

    QTimer::singleShot(0, m_application, [this] { m_application->quitApplication(System::CeCmSoftReboot); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    QCOMPARE(asked, (QList<QUuid> { answering, silent }));
    QCOMPARE(m_log->count(QStringLiteral("Service Answering %1 stopped, 1 leaved").arg(answering.toString())), 1);
    QCOMPARE(m_log->count(c_cleanupLine), 1);
    // The silent one had its close timer's time before the clean-up went on without it.
    QVERIFY(sinceSilentAsked.isValid());
    QVERIFY2(sinceSilentAsked.elapsed() >= 200, qPrintable(QString::number(sinceSilentAsked.elapsed())));
}

void TestApplicationShutdown::unexpectedStopIsReported()
{
    const QUuid broker = QUuid::createUuid();
    const QUuid recorder = QUuid::createUuid();
    m_application->addServiceToStopBeforeQuit(broker);
    m_application->addServiceToStopBeforeQuit(recorder);
    QSignalSpy unexpected(m_application, &Application::serviceStoppedUnexpectedly);
    QSignalSpy stopRequests(m_application, &Application::sigStopService);

    m_application->sltServiceStopped(broker, QStringLiteral("Broker"), true);
    QCOMPARE(unexpected.count(), 1);
    QCOMPARE(unexpected.first().first().toString(), QStringLiteral("Broker"));
    QCOMPARE(m_log->count(QStringLiteral("Service Broker %1 stopped unexpectedly").arg(broker.toString())), 1);

    // It left the list: a second report finds nothing.
    m_application->sltServiceStopped(broker, QStringLiteral("Broker"), true);
    QCOMPARE(unexpected.count(), 1);

    m_application->sltServiceStopped(recorder, QStringLiteral("Recorder"), false);
    QCOMPARE(unexpected.count(), 1);
    QCOMPARE(m_log->count(QStringLiteral("Service Recorder %1 stopped").arg(recorder.toString())), 1);
    // Nothing is closing: nobody was asked to stop.
    QCOMPARE(stopRequests.count(), 0);
    QCOMPARE(m_log->count(c_cleanupLine), 0);
}

void TestApplicationShutdown::stopLocksTheTool(const std::function<void()> &stop)
{
    using StationTest::WorkspaceBench;
    const QUuid device = QUuid::createUuid();
    const QUuid tool = QUuid::createUuid();
    const QUuid end = QUuid::createUuid();
    // A tool a run may have freed: it answers its lock with the controller's word.
    const QJsonObject lockingTool { { "commands", QJsonArray { "startTightening", "stopTightening" } },
        { "replies",
            QJsonObject { { "stopTightening", QJsonArray { QJsonObject { { "lockStatus", "locked" } } } } } } };
    QVERIFY(ApplicationTest::writeElementsFile(
        { WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Workplace"),
              QString(), QJsonArray { WorkspaceBench::link(device), WorkspaceBench::link(tool) }),
            WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"), QString(),
                QJsonArray { WorkspaceBench::link(end) }),
            WorkspaceBench::element(tool, WorkspaceBench::c_toolPluginId, QStringLiteral("T1"), QString(),
                QJsonArray { WorkspaceBench::link(device) }, lockingTool),
            WorkspaceBench::element(end, Workspace::c_endPluginId, QString()) }));
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(*m_station, *m_application, ApplicationTest::c_workspacePlugins, &count));
    QVERIFY(StationTest::waitUntil([&] { return m_application->workspaceLoaded(); }, StationTest::c_eventuallyMs));
    Workspace *workspace = ApplicationTest::liveWorkspace();
    QVERIFY(workspace);
    QVERIFY(StationTest::waitUntil([&] { return workspace->checkToolConnectionStatus(tool); }));

    QTimer::singleShot(0, m_application, stop);
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    // The lock went out, and was answered, before the device's link was let go.
    const int locked = indexOfRecord(tool, QStringLiteral("instruction"), QStringLiteral("stopTightening"));
    QVERIFY2(locked >= 0, "the tool was left free");
    // The device's instance records the stop of its link on the plug-ins' thread, which may still be at it.
    int released = -1;
    QVERIFY(StationTest::waitUntil([&] {
        released = indexOfRecord(device, QStringLiteral("stop"), QStringLiteral("disconnect"));
        return released >= 0;
    }));
    QVERIFY(locked < released);
    QCOMPARE(m_log->count(QStringLiteral("did not all answer their lock")), 0);
}

void TestApplicationShutdown::aClosedStationLocksItsTools()
{
    // A service manager's SIGTERM and a Ctrl+C close the station so.
    stopLocksTheTool([this] { m_application->sltCloseApplication(); });
}

void TestApplicationShutdown::aStationTurnedOffLocksItsTools()
{
    // The power popup's "Turn off now".
    stopLocksTheTool([this] { m_application->doShutdown(); });
}

void TestApplicationShutdown::aStationRestartedToApplySettingsLocksItsTools()
{
    stopLocksTheTool([this] { m_application->doReboot(); });
}

void TestApplicationShutdown::aStationRestartingTheSystemLocksItsTools()
{
    stopLocksTheTool([this] {
        m_application->setNextRebootHardOne();
        m_application->doReboot();
    });
}

void TestApplicationShutdown::aStationWhoseProgramIsQuitLocksItsTools()
{
    // The header's "Quit the program".
    stopLocksTheTool([this] { m_application->quitProgram(); });
}

QTEST_MAIN(TestApplicationShutdown)
#include "tst_application_shutdown.moc"
