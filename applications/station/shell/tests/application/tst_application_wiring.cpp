// The application object built over a real station folder: the components
// it makes and publishes to the screens, the bus endpoint, the security log,
// the recurrent storage check, and what stays safe once it is gone. Each
// case that makes an application runs in a process of its own.
#include <station/shell/tests/application/application_station.h>
#include <station/profiles/profiles.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <information_server/d_information_server.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <test_support/log_capture.h>
#include <station/shell/application/os_user.h>
#include <reports/report_models.h>
#include <station/results/results_controller.h>
#include <station/shell/application/shutdown_sequence.h>
#include <station/shell/application/storage_check.h>
#include <station/common/system/monitor_manager.h>
#include <station/common/system/system.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using ApplicationTest::ApplicationStation;
using StationApplication::ShutdownSequence;
using StationApplication::StorageCheck;

namespace {

QObject *contextObject(QQmlApplicationEngine &engine, const char *name)
{
    return engine.rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>();
}

// The body of the information server's answer to "GET /getStatus" on \a port; empty when none came.
QJsonObject informationServerStatus(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(StationTest::c_eventuallyMs))
        return QJsonObject();
    socket.write("GET /getStatus HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(StationTest::c_eventuallyMs)) {
        answer += socket.readAll();
        const int bodyStart = answer.indexOf("\r\n\r\n");
        if (bodyStart < 0)
            continue;
        const QJsonDocument body = QJsonDocument::fromJson(answer.mid(bodyStart + 4));
        if (body.isObject())
            return body.object();
    }
    return QJsonObject();
}

QString pluginsManagerName(const QUuid &endpoint)
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    return manager ? manager->tracePlugin(endpoint) : QString();
}

} // namespace

class TestApplicationWiring : public QObject
{
    Q_OBJECT

private slots:
    void stationWiring();
    void editorOnlyStation();
    void resultsControllerFollowsTheLatestApplication();
    void securityLogFallsBackToThePreConfiguration();
    void missingGuiEngineCostsOnlyTheProperties();
    void failedStepStillPreparesTheClose();

    void storageVerdict_data();
    void storageVerdict();
    void storageCheckRunsOnTheFirstTickThenEverySixtieth();
    void defaultTimings();
};

void TestApplicationWiring::stationWiring()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    StationTest::LogCapture log(true);

    Application *application = station.makeApplication();
    // Any storage is below a limit of 100 % free space; the first check runs about 1 s from now.
    QVERIFY(DBeConfiguration::getInstance());
    DBeConfiguration::getInstance()->setAvailableStorageWarningLimit(100);
    QSignalSpy storageChanges(application, &Application::storageLimitErrorChanged);

    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to")), 0);
    // A station without material of its own made it, and presents it.
    QVERIFY(log.contains(QStringLiteral("INFO: The station presents the certificate of")));

    // One bus endpoint "Application", announced to the relay under its name.
    int endpoints = 0;
    const QList<DMessenger *> messengers = application->findChildren<DMessenger *>();
    for (const DMessenger *messenger : messengers)
        endpoints += messenger->uuid() == Application::c_messengerId ? 1 : 0;
    QCOMPARE(endpoints, 1);
    QCOMPARE(Application::c_messengerId, QUuid(QStringLiteral("{73b1ab0e-1f59-41da-8fbe-e50089ca429a}")));
    QVERIFY(StationTest::waitUntil([] {
        return pluginsManagerName(Application::c_messengerId).endsWith(QLatin1String(" (Application)"));
    }));

    // What the screens see.
    QQmlApplicationEngine &engine = station.engine();
    QCOMPARE(contextObject(engine, "application"), application);
    QVERIFY(qobject_cast<System *>(contextObject(engine, "system")));
    QVERIFY(qobject_cast<ReportModels *>(contextObject(engine, "reportModels")));
    QCOMPARE(contextObject(engine, "accessControlManager"),
        AccessControlManager::getInstance(QStringLiteral("AccessControlManager")));
    auto *informationServer = qobject_cast<DInformationServer *>(contextObject(engine, "informationServer"));
    QVERIFY(informationServer);
    QCOMPARE(informationServer->parent(), application);
    // Its parameters reach the peers: the workplace and the program's own version.
    QJsonObject status;
    QVERIFY(StationTest::waitUntil([&] {
        status = informationServerStatus(station.apiServerPort());
        return !status.isEmpty();
    }));
    QCOMPARE(status.value(QStringLiteral("appName")).toString(), QStringLiteral("ST-01"));
    QVERIFY(!application->version().isEmpty());
    QCOMPARE(status.value(QStringLiteral("version")).toString(), application->version());
    QVERIFY(engine.rootContext()->contextProperty(QStringLiteral("profiles")).isValid());
    QCOMPARE(contextObject(engine, "profiles"), nullptr);

    // A production station watches its screens and answers a returning one.
    const QList<MonitorManager *> monitors = application->findChildren<MonitorManager *>();
    QCOMPARE(monitors.size(), 1);
    emit monitors.first()->primaryScreenAvailable();
    QCOMPARE(log.count(QStringLiteral("New screen available")), 1);

    // The security log is written into the configured file, with the workplace as the host.
    securityLog(6, QStringLiteral("APPLICATION"), QStringLiteral("Wiring check"));
    QVERIFY2(StationTest::waitUntil([&] { return station.securityLog().contains("Wiring check"); }),
        qPrintable(station.securityLogFilePath()));
    const QByteArray securityLine = station.securityLog();
    QVERIFY2(securityLine.contains("<14>") && securityLine.contains(" ST-01 "), securityLine.constData());

    // The first storage check, once.
    QVERIFY(StationTest::waitUntil([&] { return application->storageLimitError(); }));
    QCOMPARE(storageChanges.count(), 1);

    // Gone, the application is no longer called by the traces.
    station.destroyApplication();
    qInfo("CRITICAL: a displayed trace once the application is gone");
    qWarning("WARNING: and another one");
}

void TestApplicationWiring::editorOnlyStation()
{
    ApplicationStation::Options options;
    options.editorOnly = true;
    ApplicationStation station(options);
    QVERIFY(station.isValid());

    QProcess id;
    id.start(QStringLiteral("id"), { QStringLiteral("-un") });
    QVERIFY(id.waitForFinished(StationTest::c_eventuallyMs));
    const QString systemUser = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    QVERIFY(!systemUser.isEmpty());
    QCOMPARE(StationApplication::effectiveUserName(), systemUser);

    Application *application = station.makeApplication();
    QVERIFY(application->isEditorOnly());
    QCOMPARE(AccessControlManager::getInstance(QStringLiteral("AccessControlManager"))->getUserName(), systemUser);
    // No screen watcher and no storage check on an editor.
    QVERIFY(application->findChildren<MonitorManager *>().isEmpty());
    const QList<QTimer *> timers = application->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QTimer *timer : timers)
        QVERIFY(!(timer->isActive() && timer->interval() == StorageCheck::c_periodMs && !timer->isSingleShot()));
    // The editor's station profiles, published to its screens.
    auto *profiles = qobject_cast<Profiles *>(contextObject(station.engine(), "profiles"));
    QVERIFY(profiles);
    QCOMPARE(profiles->parent(), application);
    QVERIFY(profiles->statusTimer());
}

// The screens reach the results controller of the application that exists
// when their engine is made: a process that makes one application after
// another (as the tests do) never hands a screen the controller of one
// that is gone.
void TestApplicationWiring::resultsControllerFollowsTheLatestApplication()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    const auto screenController = [] {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nimport Station.Results 1.0\n"
                          "QtObject { property QtObject controller: ResultsController }",
            QUrl(QStringLiteral("qrc:/results_probe.qml")));
        std::unique_ptr<QObject> probe(component.create());
        if (!probe) {
            qWarning() << component.errors();
            return static_cast<QObject *>(nullptr);
        }
        return probe->property("controller").value<QObject *>();
    };

    Application *first = station.makeApplication();
    QVERIFY(first->resultsController());
    QCOMPARE(screenController(), first->resultsController());
    station.destroyApplication();

    Application *second = station.makeApplication();
    QCOMPARE(screenController(), second->resultsController());
    // Published, not given away: the engines that went left it to its application.
    QCOMPARE(second->resultsController()->parent(), second);
}

void TestApplicationWiring::securityLogFallsBackToThePreConfiguration()
{
    ApplicationStation::Options options;
    options.withLoggerSection = false;
    ApplicationStation station(options);
    QVERIFY(station.isValid());
    const QString expectedFile = PreConfiguration::getData(QStringLiteral("logger"))
                                     .toMap()
                                     .value(QStringLiteral("securityLogFilePath"))
                                     .toString();
    QVERIFY2(expectedFile.startsWith(station.folder().path() + QLatin1Char('/')), qPrintable(expectedFile));

    station.makeApplication();
    securityLog(6, QStringLiteral("APPLICATION"), QStringLiteral("Fallback check"));
    QVERIFY2(StationTest::waitUntil([&] {
        QFile file(expectedFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Fallback check");
    }),
        qPrintable(expectedFile));
}

void TestApplicationWiring::missingGuiEngineCostsOnlyTheProperties()
{
    ApplicationStation::Options options;
    options.withGuiEngine = false;
    ApplicationStation station(options);
    QVERIFY(station.isValid());
    StationTest::LogCapture log(true);

    Application *application = station.makeApplication();
    int ownLines = 0;
    const QList<StationTest::LogCapture::Line> lines = log.linesContaining(QStringLiteral("Failure to get instance of GuiEngine"));
    for (const StationTest::LogCapture::Line &line : lines)
        ownLines += line.text.contains(QLatin1String("application/application.cpp")) ? 1 : 0;
    QCOMPARE(ownLines, 1);
    QCOMPARE(contextObject(station.engine(), "application"), nullptr);

    // The later steps ran, the storage check among them.
    DBeConfiguration::getInstance()->setAvailableStorageWarningLimit(100);
    QVERIFY(StationTest::waitUntil([&] { return application->storageLimitError(); }));
}

void TestApplicationWiring::failedStepStillPreparesTheClose()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    // A manager that no endpoint can reach: the bus endpoint cannot connect.
    const QSharedPointer<IPluginsManager> manager = DPluginsManager::createPluginsManager(QPointer<QThread>());
    QVERIFY(manager);
    setPluginsManagerToConnect(nullptr);
    StationTest::LogCapture log(true);

    Application *application = station.makeApplication();
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to get the plugin manager interface")));
    // Nothing after the endpoint was made.
    QVERIFY(application->findChildren<DInformationServer *>().isEmpty());
    QVERIFY(application->findChildren<MonitorManager *>().isEmpty());
    QCOMPARE(contextObject(station.engine(), "application"), nullptr);

    // The close timer is there: a service that stays silent is given up
    // when it fires, and the clean-up runs.
    application->addServiceToStopBeforeQuit(QUuid::createUuid());
    QSignalSpy stopRequests(application, &Application::sigStopService);
    application->quitApplication(System::CeCmSoftReboot);
    QCOMPARE(stopRequests.count(), 1);
    QCOMPARE(log.count(QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ===")), 0);
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ===")); }));
}

void TestApplicationWiring::storageVerdict_data()
{
    QTest::addColumn<int>("limitPercent");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<qint64>("totalBytes");
    QTest::addColumn<bool>("belowLimit");

    const qint64 tebibyte = qint64(1) << 40;
    QTest::newRow("free exactly at the limit") << 50 << qint64(50) << qint64(100) << false;
    QTest::newRow("one byte below the limit") << 50 << qint64(49) << qint64(100) << true;
    QTest::newRow("above the limit") << 5 << qint64(60) << qint64(100) << false;
    QTest::newRow("limit 0, storage full") << 0 << qint64(0) << qint64(100) << false;
    QTest::newRow("limit 100, storage empty") << 100 << qint64(100) << qint64(100) << false;
    QTest::newRow("limit 100, one byte used") << 100 << qint64(99) << qint64(100) << true;
    QTest::newRow("large storage below 5 %") << 5 << tebibyte / 25 << tebibyte << true;
    QTest::newRow("unknown total") << 50 << qint64(0) << qint64(0) << false;
}

void TestApplicationWiring::storageVerdict()
{
    QFETCH(int, limitPercent);
    QFETCH(qint64, freeBytes);
    QFETCH(qint64, totalBytes);
    QFETCH(bool, belowLimit);
    QCOMPARE(StorageCheck::isBelowLimit(limitPercent, freeBytes, totalBytes), belowLimit);
}

void TestApplicationWiring::storageCheckRunsOnTheFirstTickThenEverySixtieth()
{
    StorageCheck check;
    QList<int> checkingTicks;
    for (int tick = 0; tick < 181; ++tick) {
        if (check.tick())
            checkingTicks.append(tick);
    }
    QCOMPARE(checkingTicks, (QList<int> { 0, 60, 120, 180 }));
}

void TestApplicationWiring::defaultTimings()
{
    QCOMPARE(StorageCheck::c_periodMs, 1000);
    QCOMPARE(StorageCheck::c_ticksPerCheck, 60);
    QCOMPARE(ShutdownSequence::c_defaultWatchdogIntervalMs, 20000);
    QCOMPARE(ShutdownSequence::watchdogInterval(), 20000);
    QCOMPARE(ShutdownSequence::c_watchdogExitStatus, 3);
    QCOMPARE(ShutdownSequence::c_serviceStopTimeoutMs, 250);
    QCOMPARE(ShutdownSequence::c_finalQuitDelayMs, 500);
    QCOMPARE(ShutdownSequence::c_eventProcessingMs, 50);
    QCOMPARE(ShutdownSequence::c_pluginsThreadStopMs, 2000);
    QCOMPARE(ShutdownSequence::c_pluginsThreadTerminateMs, 1000);
}

QTEST_MAIN(TestApplicationWiring)
#include "tst_application_wiring.moc"
