// The services the screens ask of the real application object, built once
// for this process over a temporary station with no plug-in: the requests
// that need a workspace, the configuration flags and saving, the
// notifications, the QML log lines, the displayed traces, the service
// errors, the sounds on a real media player, and the platform answers, the
// printers list against a cupsd of the test's own.
#include <station/shell/tests/application/application_station.h>
#include <station/shell/tests/application/file_times.h>

#include <configuration/d_be_configuration.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <trace/d_traces_manager.h>
#include <trace/d_trace_display_model.h>
#include <test_support/cups/cups_server.h>
#include <test_support/log_capture.h>
#include <station/common/system/monitor_manager.h>
#include <station/common/system/system.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workplace_controller.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWriteLocker>

#include <memory>

using ApplicationTest::ageFile;
using ApplicationTest::ApplicationStation;
using ApplicationTest::fileContents;
using ApplicationTest::modificationTime;

// The tests share one application and run in the order declared, so some lean on what earlier ones
// leave. The window mode goes from 4 to 5 and stays there, the sound test expects that no player
// was made before, and the serial number test expects none in the configuration. Tests that count
// signals make their own spy, so earlier emissions do not matter to them.
class TestApplicationServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void workspaceRequestsWithoutWorkspace();
    void toolObjectIdNeedsAName();
    void configurationChangedFlag();
    void configurationResetAndNewConfiguration();
    void notifications_data();
    void notifications();
    void qmlLogLines();
    void itemTracesAreNotWritten();
    void displayedTracesReachTheMainThread();
    void theMessageBarReadsItsModelThroughTheMetaObject();
    void serviceErrorIsReportedOncePerPair();
    void apiServerIsSuspendedAndResumed();
    void errorFlagsChangeOnlyOnChange();
    void returningScreenPutsTheWindowInFullScreen();
    void twoPrimaryScreensWithinTheDelayReloadTwice();
    void monitorModeReloadsFullScreen();
    void soundPlayerFollowsTheConfiguration();
    void soundResourcesAreWaveFiles();
    void versionAndPlatform();
    void printersListNeverWaitsOnThePrintSystem();
    void osVersionReadsTheSetReleaseFile();
    void serialNumberFromTheConfiguration();
    void pageModelsOfTheStation();
    // Last: a reset configuration stays reset for the rest of the process.
    void saveConfigurationToFile();

private:
    std::unique_ptr<ApplicationStation> m_station;
    Application *m_application = nullptr;
    // The file the application saves to. versionAndPlatform also uses it as a path that is sure to
    // exist.
    QString m_configurationFile;
};

// A failed check here makes QTest skip the tests, which matters because they use m_application
// without asking. The last check fixes the state the first test builds on: no workspace is loaded.
void TestApplicationServices::initTestCase()
{
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_application = m_station->makeApplication();
    QVERIFY(DBeConfiguration::getInstance());
    m_configurationFile = m_station->folder().filePath(QStringLiteral("configuration/config_system.json"));
    QVERIFY(QFileInfo::exists(m_configurationFile));
    QVERIFY(!m_application->workspaceLoaded());
}

void TestApplicationServices::cleanupTestCase()
{
    // The path is static and not part of one application, so resetting the station would not undo
    // what osVersionReadsTheSetReleaseFile set.
    Application::setOsReleaseFilePath(QString());
    m_station.reset();
}

// Screens may ask before a workspace is there. Each request has to give a null, false or empty
// answer, and the spy made here, before the first of them, shows that none of them marks the
// configuration as changed.
void TestApplicationServices::workspaceRequestsWithoutWorkspace()
{
    StationTest::LogCapture log;
    QSignalSpy changes(m_application, &Application::sigConfigChanged);
    const QUuid someId = QUuid::createUuid();

    QVERIFY(!m_application->workplaceController()->deleteDevice(someId.toString()));
    QVERIFY(!m_application->workplaceController()->deleteTool(someId.toString()));
    QVERIFY(!m_application->workplaceController()->connectDevice(someId));
    // One line for one call, logged as critical: the request is refused aloud, not dropped.
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: connect device failed, workspace pointer is null")).size(), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: connect device failed")).first().type, QtCriticalMsg);
    QCOMPARE(m_application->workplaceController()->getPluginIdByToolId(someId), QUuid());
    // Counted right after the tool lookup, before the requests below can add lines of the same
    // text.
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: workspace pointer is invalid")).size(), 1);

    // Null for all six type numbers, the negative ones included: without a workspace the number
    // makes no difference.
    for (int type : { 0x83, 3, -1, 8, 9, -2 })
        QVERIFY(!m_application->workplaceController()->getToolsModel(false, type));
    QVERIFY(!m_application->workplaceController()->getDevicesModel());
    QVERIFY(!m_application->workplaceController()->getDevicesNotifications());
    QVERIFY(m_application->workplaceController()->getToolChannels(QStringLiteral("tool")).isNull());
    QVERIFY(!m_application->workplaceController()->isToolChannelLinked(QStringLiteral("tool"), QStringLiteral("I01")));
    QVERIFY(!m_application->isCameraPositioningTool(QStringLiteral("tool")));
    QVERIFY(m_application->workplaceController()->getInternalGpio(QStringLiteral("input")).isEmpty());
    QVERIFY(m_application->workplaceController()->getInternalGpioLaunchInputs().isEmpty());
    QVERIFY(m_application->workplaceController()->getLinkedToolsToDevice(someId).isEmpty());
    QVERIFY(!m_application->workplaceController()->checkToolConnectionStatus(someId));
    QVERIFY(!m_application->workplaceController()->isInternalGpioToolConnected());

    // Edits that reach no workspace change nothing.
    m_application->workplaceController()->addDevice(someId.toString(), QString(), QStringLiteral("ref"), QString(), QString());
    // These calls return nothing, so the spy and the flag checked at the end are what shows that
    // they had no effect on the configuration.
    m_application->workplaceController()->addTool(someId.toString(), someId.toString(), QStringLiteral("ref"));
    m_application->updatePluginParameters(someId, { { QStringLiteral("x"), 1 } });
    m_application->sendCommandTo(QStringLiteral("checkStatus"), someId);
    m_application->workplaceController()->updateMainMenuStatus(true);
    m_application->workplaceController()->recheckHardwareIdentities();
    m_application->saveMaintenanceToFile();
    // Covers the whole function, the queries above as well as the edits.
    QCOMPARE(changes.count(), 0);
    QVERIFY(!m_application->configChanged());
}

void TestApplicationServices::toolObjectIdNeedsAName()
{
    StationTest::LogCapture log;
    // An empty name is refused with a null id and a log line.
    QCOMPARE(m_application->getToolObjectIdFromName(QString()), QUuid());
    QCOMPARE(log.count(QStringLiteral("ERROR: typeId or objectName is empty")), 1);

    // A name the plug-in manager does not know: no instance, and no complaint about the name.
    QCOMPARE(m_application->getToolObjectIdFromName(QStringLiteral("Nutrunner 1")), QUuid());
    // Still one, the line of the empty name: the unknown name gave a null id without adding a
    // second.
    QCOMPARE(log.count(QStringLiteral("ERROR: typeId or objectName is empty")), 1);

    // A resource request is passed on as a signal, object id first and resource name second. That
    // happens for an id made up on the spot too, so it is up to the receiver to know the object.
    QSignalSpy requests(m_application->workplaceController(), &WorkplaceController::sigGetPluginResource);
    const QUuid objectId = QUuid::createUuid();
    m_application->workplaceController()->getPluginResource(objectId, QStringLiteral("panel.qml"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).value<QUuid>(), objectId);
    QCOMPARE(requests.first().at(1).toString(), QStringLiteral("panel.qml"));
}

// The signal tells of a change of the flag and not of a call: setting it twice gives one emission
// and resetting it twice one more, two in all. Needs the flag down at the start.
void TestApplicationServices::configurationChangedFlag()
{
    QSignalSpy changes(m_application, &Application::sigConfigChanged);
    QVERIFY(!m_application->configChanged());

    // The flag is already down, so this reset has to stay silent.
    m_application->resetConfigChanged();
    QCOMPARE(changes.count(), 0);
    m_application->setConfigChanged();
    m_application->setConfigChanged();
    QCOMPARE(changes.count(), 1);
    QVERIFY(m_application->configChanged());
    // Read by name through the property system as well, since that is the way QML sees the flag.
    QCOMPARE(m_application->property("configChanged").toBool(), true);

    m_application->resetConfigChanged();
    m_application->resetConfigChanged();
    QCOMPARE(changes.count(), 2);
    QVERIFY(!m_application->configChanged());

    // Asks the pages to save by signal, which is sent before the call returns.
    QSignalSpy saveRequests(m_application, &Application::sigSaveAllConfig);
    m_application->runSaveConfigPages();
    QCOMPARE(saveRequests.count(), 1);
}

void TestApplicationServices::configurationResetAndNewConfiguration()
{
    QSignalSpy loaded(m_application, &Application::sigNewConfigLoaded);
    QVERIFY(!m_application->newConfigLoaded());
    m_application->setNewConfigLoaded(true);
    QVERIFY(m_application->newConfigLoaded());
    // The property has another name than its getter: isNewConfigLoaded for newConfigLoaded().
    // Renaming either one alone would leave QML or C++ behind.
    QCOMPARE(m_application->property("isNewConfigLoaded").toBool(), true);
    m_application->setNewConfigLoaded(false);
    QVERIFY(!m_application->newConfigLoaded());
    // Two emissions, one for each direction.
    QCOMPARE(loaded.count(), 2);
}

// call tells the test which method to use, and kind is the first argument the signal has to carry.
// notifyResult has no kind of its own: true becomes "success" and false "error".
void TestApplicationServices::notifications_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("kind");

    QTest::newRow("success") << "notifySuccess"
                             << "success";
    QTest::newRow("error") << "notifyError"
                           << "error";
    QTest::newRow("info") << "notifyInfo"
                          << "info";
    QTest::newRow("result true") << "notifyResult(true)"
                                 << "success";
    QTest::newRow("result false") << "notifyResult(false)"
                                  << "error";
}

void TestApplicationServices::notifications()
{
    QFETCH(QString, call);
    QFETCH(QString, kind);

    QSignalSpy notifications(m_application, &Application::notificationRequested);
    const QString message = QStringLiteral("Message of %1").arg(call);
    // The call is picked by its text. Both notifyResult rows end in the last branch, where the
    // word "true" in the name gives the argument.
    if (call == QLatin1String("notifySuccess"))
        m_application->notifySuccess(message);
    else if (call == QLatin1String("notifyError"))
        m_application->notifyError(message);
    else if (call == QLatin1String("notifyInfo"))
        m_application->notifyInfo(message);
    else
        m_application->notifyResult(call.contains(QLatin1String("true")), message);

    QCOMPARE(notifications.count(), 1);
    // The kind comes first and the message second, unchanged.
    QCOMPARE(notifications.first().at(0).toString(), kind);
    QCOMPARE(notifications.first().at(1).toString(), message);
}

// Two methods differ in the case of one letter alone: Log writes a debug line, while log writes
// nothing, whether it is given a text or a list. warn writes a critical line.
void TestApplicationServices::qmlLogLines()
{
    StationTest::LogCapture log;
    m_application->Log(QStringLiteral("page opened"));
    m_application->warn(QStringLiteral("page broken"));
    m_application->log(QStringLiteral("never written"));
    m_application->log(QVariantList { QStringLiteral("never"), QStringLiteral("written") });

    const auto debugLines = log.linesContaining(QStringLiteral("page opened"));
    QCOMPARE(debugLines.size(), 1);
    QCOMPARE(debugLines.first().type, QtDebugMsg);
    // The whole message is compared, so the prefix that marks lines from QML is part of what must
    // stay the same.
    QCOMPARE(debugLines.first().message(), QStringLiteral("[-- QML --] : page opened"));
    const auto criticalLines = log.linesContaining(QStringLiteral("page broken"));
    QCOMPARE(criticalLines.size(), 1);
    QCOMPARE(criticalLines.first().type, QtCriticalMsg);
    QCOMPARE(criticalLines.first().message(), QStringLiteral("[-- QML --] : page broken"));
    // Both words are looked for, as a list could have been written in pieces or joined in some
    // other way.
    QCOMPARE(log.count(QStringLiteral("never")), 0);
    QCOMPARE(log.count(QStringLiteral("written")), 0);
}

namespace {

// An item that tells how many connections each of its signals has.
class WatchedItem : public QQuickItem
{
public:
    // receivers is protected in QObject, which is why a class of its own is needed. The signal has
    // to be given in the form the SIGNAL macro makes.
    int connections(const char *signal) const { return receivers(signal); }
};

} // namespace

// Tracing an item connects to its signals but writes no line. The count of connections is thus
// what shows that tracing took place, and the log shows that it kept silent.
void TestApplicationServices::itemTracesAreNotWritten()
{
    StationTest::LogCapture log;
    // A null item must be accepted, as QML may pass one.
    m_application->traceItem(nullptr, { QStringLiteral("x") });
    WatchedItem item;
    item.setObjectName(QStringLiteral("traced"));
    const QList<const char *> geometrySignals { SIGNAL(xChanged()), SIGNAL(yChanged()), SIGNAL(widthChanged()),
        SIGNAL(heightChanged()), SIGNAL(opacityChanged()), SIGNAL(visibleChanged()) };
    // Counted first, since an item can have connections of its own. The check is for one more than
    // before, not for exactly one.
    QList<int> before;
    for (const char *signal : geometrySignals)
        before << item.connections(signal);
    m_application->traceItem(&item, { QStringLiteral("first") });
    m_application->traceItem(&item, { QStringLiteral("again") });
    // Each signal is followed once, however often the item is traced.
    for (int i = 0; i < geometrySignals.size(); ++i)
        QCOMPARE(item.connections(geometrySignals.at(i)), before.at(i) + 1);
    // Changes three of the followed properties, so their signals do fire. The log checks below
    // would prove nothing on an item that stayed as it was.
    item.setX(12);
    item.setVisible(false);
    item.setOpacity(0.5);
    QCOMPARE(log.count(QStringLiteral("[-- ITEM --]")), 0);
    QCOMPARE(log.count(QStringLiteral("formatItemTrace")), 0);
}

// QML reads the message bar's lines through the property system, not through
// the C++ getter: a pointer type the meta-object system does not know reads as
// nothing there, and the bar stays empty whatever the station logs.
void TestApplicationServices::theMessageBarReadsItsModelThroughTheMetaObject()
{
    const QMetaObject *meta = m_application->metaObject();
    // An unknown name gives the index -1 and with it an invalid property, which the next check
    // catches before the read.
    const QMetaProperty property = meta->property(meta->indexOfProperty("logMessagesModel"));
    QVERIFY(property.isValid());
    const QVariant value = property.read(m_application);
    QVERIFY2(value.isValid(), "the property reads as nothing");
    // Taken out as a QObject and cast from there, the way a caller has to that knows no more than
    // the property system tells it.
    auto *model = qobject_cast<QAbstractItemModel *>(value.value<QObject *>());
    QVERIFY(model);
    // The same object as the getter's, so the rows filled below are those QML shows.
    QCOMPARE(model, static_cast<QAbstractItemModel *>(m_application->logMessagesModel()));

    const QVariantList handed { QVariantMap { { QStringLiteral("level"), QStringLiteral("CRITICAL") },
        { QStringLiteral("message"), QStringLiteral("seen in the bar") },
        { QStringLiteral("time"), QStringLiteral("10:00:00") } } };
    m_application->updateLogMessages(handed);
    // The rows may be filled later, from the event loop, so they are waited for. All rows are
    // searched, as the lines of other tests may be there too. An entry comes back as a map with
    // the keys it was handed in with.
    QVERIFY(StationTest::waitUntil([&] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariantMap entry = model->data(model->index(row, 0), Qt::UserRole).toMap();
            if (entry.value(QStringLiteral("message")) == QLatin1String("seen in the bar"))
                return true;
        }
        return false;
    }));
}

// Traces come in on whatever thread logs, while the screens must hear of them on the main thread.
// The test hands in one list and one real trace from other threads and records which thread emits
// the signal.
void TestApplicationServices::displayedTracesReachTheMainThread()
{
    QThread *mainThread = QThread::currentThread();
    QList<QThread *> emittingThreads;
    QList<QVariantList> seen;
    // The direct connection is what makes this work: the lambda runs in the thread that emits, so
    // currentThread names it. A queued one would run in the main thread and hide a wrong emitter.
    const QMetaObject::Connection connection = connect(
        m_application, &Application::logMessagesChanged, m_application,
        [&] {
            emittingThreads << QThread::currentThread();
            seen << m_application->logMessages();
        },
        Qt::DirectConnection);

    // The trace system's callback, called by hand from a thread of its own.
    const QVariantList handed { QVariantMap { { QStringLiteral("level"), QStringLiteral("CRITICAL") },
        { QStringLiteral("message"), QStringLiteral("from a worker") },
        { QStringLiteral("time"), QStringLiteral("10:00:00") } } };
    std::unique_ptr<QThread> worker(QThread::create([&] { m_application->updateLogMessages(handed); }));
    worker->start();
    // This blocks the main thread and its event loop, so updateLogMessages has to return without
    // waiting for the main thread. The list shows up afterwards, once waitUntil lets events
    // through.
    QVERIFY(worker->wait(10000));
    QVERIFY(StationTest::waitUntil([&] { return seen.contains(handed); }));
    QCOMPARE(m_application->logMessages(), handed);

    // A displayed trace of another thread goes the same way through the trace system.
    std::unique_ptr<QThread> tracer(QThread::create([] { qInfo("CRITICAL: disk from another thread"); }));
    tracer->start();
    QVERIFY(tracer->wait(10000));
    // Searches by part of the text, because the trace system builds the entry and other messages
    // may stand beside it.
    const auto containsDiskTrace = [](const QVariantList &messages) {
        for (const QVariant &message : messages) {
            if (message.toMap()
                    .value(QStringLiteral("message"))
                    .toString()
                    .contains(QLatin1String("disk from another")))
                return true;
        }
        return false;
    };
    QVERIFY(StationTest::waitUntil([&] { return containsDiskTrace(m_application->logMessages()); }));
    // The lambda refers to local variables of this function while the application lives on, so the
    // connection must not outlast it.
    disconnect(connection);

    // Holds for both ways in, the direct call and the trace system, since the connection was there
    // for both.
    for (QThread *thread : emittingThreads)
        QCOMPARE(thread, mainThread);
}

// A report is a pair of service name and text. Repeating the pair held at the moment gives no
// signal and no log line, so a service that keeps failing the same way does not flood the log.
void TestApplicationServices::serviceErrorIsReportedOncePerPair()
{
    // Starts from a clear state, as an error left from before could be the very pair reported
    // below.
    QVERIFY(!m_application->servicesError());
    StationTest::LogCapture log;
    QSignalSpy changes(m_application, &Application::serviceErrorMessageChanged);

    m_application->reportServiceError(QStringLiteral("MQTT"), QStringLiteral("broker unreachable"));
    m_application->reportServiceError(QStringLiteral("MQTT"), QStringLiteral("broker unreachable"));
    QCOMPARE(changes.count(), 1);
    const auto lines = log.linesContaining(QStringLiteral("CRITICAL: [SERVICE ERROR]"));
    QCOMPARE(lines.size(), 1);
    // Logged at info level although its text begins with CRITICAL: the word is part of the
    // message, not the Qt type.
    QCOMPARE(lines.first().type, QtInfoMsg);
    QCOMPARE(lines.first().message(), QStringLiteral("CRITICAL: [SERVICE ERROR] MQTT broker unreachable"));
    QVERIFY(m_application->servicesError());
    QCOMPARE(m_application->serviceErrorName(), QStringLiteral("MQTT"));
    QCOMPARE(m_application->serviceErrorMessage(), QStringLiteral("broker unreachable"));

    // The trace system's reports arrive the same way; a new pair is a new error.
    Q_EMIT DTracesManager::instance().internalServiceError(QStringLiteral("Syslog"), QStringLiteral("no route"));
    // Waited for and not read at once, so the report may also arrive through the event loop.
    QVERIFY(StationTest::waitUntil([&] { return changes.count() == 2; }));
    QCOMPARE(m_application->serviceErrorName(), QStringLiteral("Syslog"));
    // Two lines in all, one for each new pair. The repeated one added nothing.
    QCOMPARE(log.count(QStringLiteral("CRITICAL: [SERVICE ERROR]")), 2);
}

// Neither call returns anything, so the absence of both complaints in the log is the check.
// Suspending comes first, for resuming to have something to resume.
void TestApplicationServices::apiServerIsSuspendedAndResumed()
{
    StationTest::LogCapture log;
    m_application->suspendApiServer();
    m_application->resumeApiServer();
    QCOMPARE(log.count(QStringLiteral("Cannot suspend API server")), 0);
    QCOMPARE(log.count(QStringLiteral("Cannot resume API server")), 0);
}

// The storage flag may be up or down when the test starts, so the test reads it and works with
// that value and its opposite. The network flag is expected to be down.
void TestApplicationServices::errorFlagsChangeOnlyOnChange()
{
    QSignalSpy storage(m_application, &Application::storageLimitErrorChanged);
    QSignalSpy network(m_application, &Application::networkConnectionErrorChanged);
    const bool storageBefore = m_application->storageLimitError();

    // Setting the value that is already there must stay silent, or bindings in QML would run for
    // nothing.
    m_application->setStorageLimitError(storageBefore);
    m_application->setNetworkConnectionError(false);
    QCOMPARE(storage.count(), 0);
    QCOMPARE(network.count(), 0);

    // setProperty returns true when the property is declared and took the value, so this also
    // checks the names QML uses.
    QVERIFY(m_application->setProperty("storageLimitError", !storageBefore));
    QVERIFY(m_application->setProperty("networkConnectionError", true));
    m_application->setNetworkConnectionError(true);
    QCOMPARE(storage.count(), 1);
    QCOMPARE(network.count(), 1);
    QCOMPARE(m_application->storageLimitError(), !storageBefore);
    QVERIFY(m_application->networkConnectionError());
    // Puts both flags back for the tests that follow. Each has then changed twice, there and back,
    // and the repeated call in between did not count.
    m_application->setStorageLimitError(storageBefore);
    m_application->setNetworkConnectionError(false);
    QCOMPARE(storage.count(), 2);
    QCOMPARE(network.count(), 2);
}

// The application is told of a screen by the signal of its monitor manager and reloads the window
// mode after a delay. Needs a process where nothing has reloaded the mode yet, as it does not go
// back to 4 by itself.
void TestApplicationServices::returningScreenPutsTheWindowInFullScreen()
{
    // The pre-configured mode, until a primary screen comes back.
    QCOMPARE(m_application->windowVisibilityMode(), 4);
    // Found as a child object, since the test has no getter for it. Exactly one, so the emission
    // below goes to the one the application listens to.
    const QList<MonitorManager *> monitors = m_application->findChildren<MonitorManager *>();
    QCOMPARE(monitors.size(), 1);
    QSignalSpy changes(m_application, &Application::sigScreenModeChanged);
    QElapsedTimer clock;
    clock.start();
    emit monitors.first()->primaryScreenAvailable();
    QCOMPARE(changes.count(), 0); // the screen is given time to settle first
    QCOMPARE(m_application->windowVisibilityMode(), 4);

    // wait runs the event loop, which the delay needs to come to its end.
    QVERIFY(changes.wait(StationTest::c_eventuallyMs));
    // Two seconds later, give or take the timer's coarseness.
    QVERIFY2(clock.elapsed() >= 1800, qPrintable(QString::number(clock.elapsed())));
    // 5 is the full screen mode that the tests below expect as well.
    QCOMPARE(m_application->windowVisibilityMode(), 5);
    QCOMPARE(changes.count(), 1);
}

void TestApplicationServices::twoPrimaryScreensWithinTheDelayReloadTwice()
{
    // Played as the platform tells it, through the GUI application's own notification.
    auto *gui = static_cast<QGuiApplication *>(QCoreApplication::instance());
    // The screen really present is used as the argument. No screen changes, only the notification
    // is raised.
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QSignalSpy changes(m_application, &Application::sigScreenModeChanged);
    emit gui->primaryScreenChanged(screen);
    emit gui->primaryScreenChanged(screen);
    // Nothing happens within the emission itself, so both notifications fall within the delay of
    // the first.
    QCOMPARE(changes.count(), 0);

    // Each change has its own delayed reload, and both end in full screen.
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 2, StationTest::c_eventuallyMs);
    // Already 5 if the test before has run, which is why the signals are counted and not just the
    // mode read.
    QCOMPARE(m_application->windowVisibilityMode(), 5);
}

// Called directly, the reload has no delay: mode and signal are there on return. The signal comes
// even if the mode was 5 before, as it is after the two tests above.
void TestApplicationServices::monitorModeReloadsFullScreen()
{
    QSignalSpy changes(m_application, &Application::sigScreenModeChanged);
    m_application->reloadMonitorMode();
    QCOMPARE(m_application->windowVisibilityMode(), 5);
    QCOMPARE(changes.count(), 1);
    // The call has no result to compare, so returning is all that is asked of it. After initNFC
    // the station still reports no NFC.
    m_application->printNetworkConfig();
    m_application->initNFC();
    QVERIFY(!m_application->nfcEnabled());
}

// Follows one player from its making to its removal. It exists while sound is switched on, and the
// volume is read from the configuration at the moment a sound is played.
void TestApplicationServices::soundPlayerFollowsTheConfiguration()
{
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    StationTest::LogCapture log;
    QSignalSpy availability(m_application, &Application::sigSoundAvailabilityChanged);

    // No player yet.
    QVERIFY(!m_application->soundAvailable());
    // Without a player the request ends in an error line and not in a crash.
    m_application->playTestSound();
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: media player not available")).size(), 1);

    configuration->setSoundVolume(70);
    m_application->sltUpdateSound(true);
    QVERIFY(m_application->soundAvailable());
    // The signal comes with each sltUpdateSound call and not with a change alone, which is why the
    // counts go 1, 2, 3 although the second call alters nothing.
    QCOMPARE(availability.count(), 1);
    const QList<QMediaPlayer *> players = m_application->findChildren<QMediaPlayer *>();
    QCOMPARE(players.size(), 1);
    // A QPointer turns null when its object is deleted, and this is used at the end to see the
    // player go.
    QPointer<QMediaPlayer> player = players.first();
    QCOMPARE(player->volume(), 70);
    // Switching on again keeps the one player.
    m_application->sltUpdateSound(true);
    QCOMPARE(m_application->findChildren<QMediaPlayer *>().size(), 1);
    QCOMPARE(availability.count(), 2);

    // A volume of 0 plays nothing, without a word.
    configuration->setSoundVolume(0);
    // Cleared so that the error of the first, playerless request does not count, neither just
    // below nor in the last check of the function.
    log.clear();
    m_application->playTestSound();
    // No media was set and the player's volume is still 70: with volume 0 the request ends before
    // it touches the player.
    QVERIFY(player->media().isNull());
    QCOMPARE(player->volume(), 70);
    QCOMPARE(log.count(QStringLiteral("ERROR")), 0);

    QSignalSpy states(player, &QMediaPlayer::stateChanged);
    // Counts how often the player entered the playing state, from the states the spy recorded. A
    // count shows a second playing, which the present state alone could not.
    const auto playings = [&states] {
        int count = 0;
        for (const QList<QVariant> &state : states)
            count += state.at(0).value<QMediaPlayer::State>() == QMediaPlayer::PlayingState ? 1 : 0;
        return count;
    };
    configuration->setSoundVolume(40);
    m_application->playTestSound();
    // The address names the built-in test sound, and the new volume of 40 is set before the
    // playing starts.
    QCOMPARE(player->media().request().url(), QUrl(QStringLiteral("qrc:/sounds/test.wav")));
    QCOMPARE(player->volume(), 40);
    // Played once loaded, to its end.
    QVERIFY(StationTest::waitUntil([&] { return playings() == 1; }));
    // The sound has to have ended before it is asked for again, so that the second request finds a
    // player at the end of its media.
    QVERIFY(StationTest::waitUntil([&] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    // The same sound again plays again, at the volume of the moment.
    configuration->setSoundVolume(60);
    m_application->playTestSound();
    QCOMPARE(player->volume(), 60);
    // Two in all: the same media, already loaded, is played again and not taken as nothing new.
    QVERIFY(StationTest::waitUntil([&] { return playings() == 2; }));
    QCOMPARE(log.count(QStringLiteral("ERROR")), 0);

    // Media that cannot be played is reported.
    player->setMedia(QUrl(QStringLiteral("qrc:/sounds/missing.wav")));
    // The player reports a failed load later, from the event loop. One line is expected for it.
    QVERIFY(StationTest::waitUntil(
        [&] { return log.linesContaining(QStringLiteral("ERROR: sound file not available")).size() == 1; }));
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: sound file not available")).first().type, QtCriticalMsg);

    m_application->sltUpdateSound(false);
    QVERIFY(!m_application->soundAvailable());
    QCOMPARE(availability.count(), 3);
    // The player is waited for, as its deletion may be left to the event loop. Sound already
    // counts as unavailable before that.
    QVERIFY(StationTest::waitUntil([&] { return player.isNull(); }));
    // Stands for a loaded report that comes after the player is gone. It must not reach for the
    // player.
    m_application->sltSoundMediaLoaded();
    m_application->playTestSound();
    // One line from playTestSound alone, as the log was cleared after the first such line.
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: media player not available")).size(), 1);
}

// A file that is absent from the resources reads as too short here, and one of another format
// fails on its header: a wave file has "RIFF" in bytes 0 to 3, a length in bytes 4 to 7 and "WAVE"
// in bytes 8 to 11.
void TestApplicationServices::soundResourcesAreWaveFiles()
{
    for (const char *name : { "test", "beep_ok", "beep_nok", "beep_pos" }) {
        const QByteArray contents = fileContents(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(name)));
        QVERIFY2(contents.size() > 1000, name);
        QVERIFY2(contents.startsWith("RIFF") && contents.mid(8, 4) == "WAVE", name);
    }
}

// Answers about the build and the machine, read both by getter and, for the version, by property.
// The expected version comes from the build's own macro, so a new version needs no change here.
void TestApplicationServices::versionAndPlatform()
{
    QCOMPARE(m_application->version(), QStringLiteral(STATION_PROJECT_VERSION));
    QCOMPARE(m_application->property("version").toString(), QStringLiteral(STATION_PROJECT_VERSION));
    // Exactly eight lower-case hexadecimal digits, from start to end, so an empty hash or a longer
    // one fails.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(m_application->gitHash()).hasMatch());
    QCOMPARE(m_application->getCpuTemp(), 0);
    // Without an installer no update file loads, not even one that exists.
    QVERIFY(!m_application->loadHalvoUpdateFile(QStringLiteral("/nowhere/update.zip")));
    QVERIFY(!m_application->loadHalvoUpdateFile(m_configurationFile));
    // value(0) gives an empty text for an empty list where at(0) would assert. The entry "default"
    // stands first, whatever queues follow it.
    QCOMPARE(m_application->getPrintersList().value(0), QStringLiteral("default"));
    QCOMPARE(m_application->getCurrentISO639LngCode(), QStringLiteral("en"));
    QVERIFY(!m_application->getOsUserName().isEmpty());

    QVERIFY(m_application->isFileExists(m_configurationFile));
    // A folder that exists is still no file, and neither is an empty path.
    QVERIFY(!m_application->isFileExists(QFileInfo(m_configurationFile).path()));
    QVERIFY(!m_application->isFileExists(m_configurationFile + QStringLiteral(".missing")));
    QVERIFY(!m_application->isFileExists(QString()));
}

// The print server freezes (SIGSTOP: it takes connections and answers
// nothing): a screen that reads the printers gets at once the list known
// last, and the server's queues once it answers again.
void TestApplicationServices::printersListNeverWaitsOnThePrintSystem()
{
    StationTest::ReachablePrintServer print({ QStringLiteral("Labels") }, QStringLiteral("Labels"));
    // A machine that cannot run such a server skips the test, while a server that should have run
    // and did not fails it. The two are kept apart, so that the second does not pass unnoticed.
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));
    QSignalSpy changed(m_application, &Application::sigPrintersListChanged);

    // A page as the screens read it: the list, read again on each change.
    QQmlComponent component(&m_station->engine());
    component.setData("import QtQuick 2.15\n"
                      "QtObject {\n"
                      "    property var printers: application.getPrintersList()\n"
                      "    property Connections follow: Connections {\n"
                      "        target: application\n"
                      "        function onSigPrintersListChanged() { printers = application.getPrintersList() }\n"
                      "    }\n"
                      "}\n",
        QUrl(QStringLiteral("qrc:/printers_page.qml")));
    // Frozen after the page's source is set and before the page is made, so its very first read
    // meets a server that does not answer.
    QVERIFY(print.cups.freeze());
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    const qint64 pageMs = clock.elapsed();
    clock.restart();
    // A second read, timed by itself, straight from C++. With the server still frozen it must be
    // as quick as the page's.
    const QStringList known = m_application->getPrintersList();
    const qint64 callMs = clock.elapsed();
    QVERIFY2(pageMs < 100, qPrintable(QStringLiteral("the page waited %1 ms").arg(pageMs)));
    QVERIFY2(callMs < 100, qPrintable(QStringLiteral("the call waited %1 ms").arg(callMs)));
    // No queue has been heard of yet, so the list holds its fixed first entry alone.
    QCOMPARE(known, QStringList { QStringLiteral("default") });
    QCOMPARE(page->property("printers").toStringList(), known);

    QVERIFY(print.cups.thaw());
    // The query begun by the reads above gets its answer after the thaw, and the change is told by
    // signal. The limit is twice the usual one, as the server has to wake up first.
    QVERIFY2(StationTest::waitUntil([&] { return !changed.isEmpty(); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(print.cups.log()));
    const QStringList answered { QStringLiteral("default"), QStringLiteral("Labels") };
    QCOMPARE(m_application->getPrintersList(), answered);
    // The page was not touched by the test. Its list is new because it read again on the signal.
    QCOMPARE(page->property("printers").toStringList(), answered);

    // Gone for good, the print server leaves the list as it knew it last.
    print.cups.kill();
    // Cleared before the next read, so a signal found at the end belongs to the time after the
    // server was killed.
    changed.clear();
    StationTest::LogCapture log;
    QCOMPARE(m_application->getPrintersList(), answered);
    // The read just above answers from memory and asks the server again behind it. The warning
    // shows that this query did run and fail, so the checks below are not merely too early.
    QVERIFY2(StationTest::waitUntil([&] {
        return log.contains(QStringLiteral("WARNING: [APP] The printers list keeps its last names"));
    }, 2 * StationTest::c_eventuallyMs),
        qPrintable(log.lines().isEmpty() ? QString() : log.lines().constLast().text));
    QCOMPARE(m_application->getPrintersList(), answered);
    QCOMPARE(page->property("printers").toStringList(), answered);
    // The list did not change, so nothing was announced and no page reads it again for nothing.
    QVERIFY(changed.isEmpty());
}

// The answer is the value of VERSION_ID without its quotes. The file also has VERSION and
// PRETTY_NAME, so "12" and not "12 (bookworm)" shows that the right key was read.
void TestApplicationServices::osVersionReadsTheSetReleaseFile()
{
    Application::setOsReleaseFilePath(m_station->folder().writeFile(QStringLiteral("os-release"),
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n"));
    QCOMPARE(m_application->osVersion(), QStringLiteral("12"));

    Application::setOsReleaseFilePath(m_station->folder().filePath(QStringLiteral("no/os-release")));
    // A file that cannot be read gives an empty text and no guess.
    QCOMPARE(m_application->osVersion(), QString());
}

// With no serial number in the configuration the station goes by its host name. The first check
// makes sure that none was set before, as the edit below stays for the rest of the process.
void TestApplicationServices::serialNumberFromTheConfiguration()
{
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QVERIFY(!configuration->getConfigParameter(QStringLiteral("system.serial_number")).isValid());
    QCOMPARE(m_application->getHalvoSerialNumber(), QHostInfo::localHostName());

    {
        // The document is shared, so it is changed under the write lock. The braces end the lock
        // before the serial number is asked for, since a getter that takes the same lock would
        // otherwise wait forever.
        QWriteLocker locker(&mainConfigurationLock());
        QJsonObject &document = *configuration->mainConfiguration();
        // toObject gives a copy. The new member goes into the copy, which has to be inserted into
        // the document again to count.
        QJsonObject system = document.value(QStringLiteral("system")).toObject();
        system.insert(QStringLiteral("serial_number"), QStringLiteral("HV-000123"));
        document.insert(QStringLiteral("system"), system);
    }
    QCOMPARE(m_application->getHalvoSerialNumber(), QStringLiteral("HV-000123"));
}

void TestApplicationServices::pageModelsOfTheStation()
{
    // Nobody is logged in on a production station: the tiles are there, the tabs hidden.
    QCOMPARE(m_application->getIndexOfPage(QStringLiteral("viewReport")), -1);
    // Reading this property is what fills the pages: the same lookup gives -1 before it and 6
    // after it.
    const QVariantList tiles = m_application->property("mainTilePagesModel").toList();
    QCOMPARE(tiles.size(), 9);
    QCOMPARE(m_application->getIndexOfPage(QStringLiteral("viewReport")), 6);
    // An unknown name gives -1 also once the pages are there.
    QCOMPARE(m_application->getIndexOfPage(QStringLiteral("unknown")), -1);
    QCOMPARE(m_application->getConfigurationPagesModel().size(), 15);
    QCOMPARE(m_application->getMaintenancePagesModel().size(), 5);
    QCOMPARE(m_application->getConfigurationPagesDefaultIndex(), 1);
    QCOMPARE(tiles.at(4).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("production"));
    QCOMPARE(tiles.at(4).toMap().value(QStringLiteral("visibility")).toBool(), true);
}

// Two halves: a save that writes the file, then one after a reset that must leave it alone. The
// reset cannot be taken back within the process.
void TestApplicationServices::saveConfigurationToFile()
{
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QSignalSpy changes(m_application, &Application::sigConfigChanged);
    QSignalSpy resets(m_application, &Application::configResetedChanged);
    m_application->resetConfigChanged();
    // The reset just above may have sent a signal of its own, depending on what earlier tests
    // left. Clearing makes the counts below start at 0.
    changes.clear();

    // The printers the system object holds now (as after loading a
    // configuration file that lists one), and the station's serial number.
    auto *system = m_application->findChild<System *>();
    QVERIFY(system);
    const QJsonObject printers { { QStringLiteral("default_printer"), QStringLiteral("default") },
        { QStringLiteral("list"),
            QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("Label printer") },
                { QStringLiteral("address"), QStringLiteral("10.0.0.7") }, { QStringLiteral("port"), 9100 },
                { QStringLiteral("isRaw"), false }, { QStringLiteral("width"), 1181 },
                { QStringLiteral("height"), 590 }, { QStringLiteral("dpi"), 300 },
                { QStringLiteral("protocol"), QString() }, { QStringLiteral("tracking"), QStringLiteral("Web") } } } } };
    system->loadPrintersSettings(QSharedPointer<QJsonObject>::create(QJsonObject { { "printers", printers } }));
    {
        // Same way as in serialNumberFromTheConfiguration: edit a copy of the section under the
        // lock and insert it again. The lock ends with the braces, before the save.
        QWriteLocker locker(&mainConfigurationLock());
        QJsonObject &document = *configuration->mainConfiguration();
        QJsonObject systemSection = document.value(QStringLiteral("system")).toObject();
        systemSection.insert(QStringLiteral("serial_number"), QStringLiteral("HV-000456"));
        document.insert(QStringLiteral("system"), systemSection);
    }

    // A station that was not reset writes its configuration with the printers.
    configuration->setWorkplaceName(QStringLiteral("ST-02"));
    // The file is dated back first, so that a write shows as a later time even if it comes within
    // the same tick of the file system's clock.
    QVERIFY(ageFile(m_configurationFile));
    const QDateTime aged = modificationTime(m_configurationFile);
    m_application->saveConfigurationToFile();
    QVERIFY(modificationTime(m_configurationFile) > aged);
    const QJsonObject written = QJsonDocument::fromJson(fileContents(m_configurationFile)).object();
    QCOMPARE(written.value(QStringLiteral("general")).toObject().value(QStringLiteral("workplace_name")).toString(),
        QStringLiteral("ST-02"));
    // The whole section is compared, so a member that is lost, renamed or of another type on the
    // way to the file fails here.
    QCOMPARE(written.value(QStringLiteral("printers")).toObject(), printers);
    // Read back from the file, the printers are the same.
    System reader;
    // A fresh object that has seen nothing but the file's content, so its settings cannot come
    // from memory.
    reader.loadPrintersSettings(QSharedPointer<QJsonObject>::create(written));
    QCOMPARE(reader.getPrintersSettings(), printers);
    // The station's serial number is still there for the next start.
    QCOMPARE(written.value(QStringLiteral("system")).toObject().value(QStringLiteral("serial_number")).toString(),
        QStringLiteral("HV-000456"));
    QVERIFY(m_application->configChanged());
    // One signal since the clearing: after the save the flag is up, and it went up once.
    QCOMPARE(changes.count(), 1);

    // Once reset, the file on disk is left alone: content and time.
    m_application->setConfigReseted();
    m_application->setConfigReseted();
    // The second call changed nothing, so the reset is announced once.
    QCOMPARE(resets.count(), 1);
    QVERIFY(m_application->configReseted());
    configuration->setWorkplaceName(QStringLiteral("ST-03"));
    // Dated back again, so that even a rewrite with the same bytes would show in the time.
    QVERIFY(ageFile(m_configurationFile));
    const QByteArray before = fileContents(m_configurationFile);
    const QDateTime beforeTime = modificationTime(m_configurationFile);
    m_application->resetConfigChanged();
    m_application->saveConfigurationToFile();
    // The name ST-03 set above exists in memory alone. The file still says ST-02.
    QCOMPARE(fileContents(m_configurationFile), before);
    QCOMPARE(modificationTime(m_configurationFile), beforeTime);
    // The change is still marked.
    QVERIFY(m_application->configChanged());
    // Three in all: one from the first save, one from resetConfigChanged just above, and one from
    // the second save, which marks the change though it writes nothing.
    QCOMPARE(changes.count(), 3);
}

QTEST_MAIN(TestApplicationServices)
#include "tst_application_services.moc"
