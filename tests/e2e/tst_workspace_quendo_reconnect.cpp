#include "headless_station.h"
#include <controller_simulation/quendo_controller.h>

#include <station/common/d_notification_item.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <device/device.h>
#include <tool/tool.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;

/*
 * The station's workspace keeps the Modbus → Quendo device → Quendo
 * screwdriver chain of a headless station against the Quendo controller on
 * 127.0.0.1: when the controller goes away the device and its tool show
 * disconnected, and once the controller is back on its port a reconnection
 * as the operator asks for it brings the whole chain back, the tool
 * initialised again and tightening, with the same workspace and plug-in
 * manager. A controller that comes back while the station's own attempt
 * runs (as it starts, after it was refused, silent until asked, gone again
 * under it) is connected again by the station itself, and the device
 * answers and tightens. While it stays away, each refused attempt is one
 * line of the log at most at warning level, never an error that would reach
 * the operator's message bar. Closing and unloading then take the chain down
 * whole.
 */
class TestWorkspaceQuendoReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void chainComesUpThroughTheWorkspace();
    void chainComesBackAfterTheControllerReturns_data();
    void chainComesBackAfterTheControllerReturns();
    void chainComesBackWhenTheControllerReturnsDuringAnAttempt_data();
    void chainComesBackWhenTheControllerReturnsDuringAnAttempt();
    void refusedAttemptsAreNoErrors();
    // Last: the station closes and unloads its workspace.
    void closingAndUnloadingTakeTheChainDown();

private:
    //! The device's connection-status item in the workspace's notifications, or null.
    DNotificationItem *deviceItem() const;
    //! Whether \a spy holds sigDeviceConnectionChanged(\a objectId, \a connected).
    static bool reported(const QSignalSpy &spy, const QUuid &objectId, bool connected);
    //! Waits until \a changes hold the device and the tool reported down.
    bool sawTheChainGoDown(const QSignalSpy &changes) const;
    //! Stops the controller and waits until \a changes and the tool's own link show the chain down.
    bool takeTheControllerAway(const QSignalSpy &changes);
    //! Runs one tightening with program 3 through the tool; the controller's counter, or -1.
    int tightenThroughTheTool(double torque);
    //! Waits until the station's own attempt reached the controller: a new client accepted, one request made.
    bool waitForTheStationsAttempt(int acceptedBefore, int requestsBefore);

    QuendoController m_controller;
    QScopedPointer<HeadlessStation> m_station;
    QPointer<Workspace> m_workspace;
    QPointer<DPluginsManager> m_manager;
};

DNotificationItem *TestWorkspaceQuendoReconnect::deviceItem() const
{
    OLM_DNotificationItem *items = m_workspace ? m_workspace->notificationsModel() : nullptr;
    if (!items)
        return nullptr;
    for (const QSharedPointer<DNotificationItem> &item : qAsConst(items->m_items)) {
        if (item && item->objectId() == m_station->deviceId())
            return item.data();
    }
    return nullptr;
}

bool TestWorkspaceQuendoReconnect::reported(const QSignalSpy &spy, const QUuid &objectId, bool connected)
{
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.value(0).toUuid() == objectId && arguments.value(1).toBool() == connected)
            return true;
    }
    return false;
}

bool TestWorkspaceQuendoReconnect::sawTheChainGoDown(const QSignalSpy &changes) const
{
    return StationTest::waitUntil([&] {
        return reported(changes, m_station->deviceId(), false) && reported(changes, m_station->toolId(), false);
    }, StationTest::c_eventuallyMs);
}

bool TestWorkspaceQuendoReconnect::takeTheControllerAway(const QSignalSpy &changes)
{
    m_controller.stop();
    return sawTheChainGoDown(changes) && m_station->waitUntilToolDown();
}

int TestWorkspaceQuendoReconnect::tightenThroughTheTool(double torque)
{
    const auto started = m_station->sendToTool(QStringLiteral("startTightening"),
        { { QStringLiteral("program"), 3 }, { QStringLiteral("locking"), 2 } }, false, 9000);
    if (!StationTest::waitUntil([&] { return started->ended(); }, StationTest::c_eventuallyMs)
        || started->replies.isEmpty())
        return -1;
    const auto listening = m_station->sendToTool(QStringLiteral("startListening"), {}, true, 9000);
    // The first reading of the result only sets the tool's baseline counter.
    const int before = m_controller.peer().requests(3).size();
    if (!StationTest::waitUntil(
            [&] { return m_controller.peer().requests(3).size() > before + 1; }, StationTest::c_eventuallyMs))
        return -1;
    const int counter = m_controller.tighten({ torque, 90, true, 0 });
    const bool heard = counter > 0 && StationTest::waitUntil([&] {
        for (const QVariantMap &reply : listening->replies) {
            if (reply.value(QStringLiteral("eventData")).toMap().value(QStringLiteral("eventCountNo")) == counter)
                return true;
        }
        return false;
    }, StationTest::c_eventuallyMs);
    m_station->stopAtTool(*listening);
    const auto stopped = m_station->sendToTool(QStringLiteral("stopTightening"), {}, false, 9000);
    StationTest::waitUntil([&] { return stopped->ended(); }, StationTest::c_eventuallyMs);
    return heard ? counter : -1;
}

bool TestWorkspaceQuendoReconnect::waitForTheStationsAttempt(int acceptedBefore, int requestsBefore)
{
    return StationTest::waitUntil([&] {
        return m_controller.peer().acceptedClients() > acceptedBefore
            && m_controller.peer().requests().size() > requestsBefore;
    }, StationTest::c_eventuallyMs);
}

void TestWorkspaceQuendoReconnect::initTestCase()
{
    m_controller.setPreset(3, 12.5, 90);
    QVERIFY(m_controller.start());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins());
    QVERIFY(m_station->addQuendoScrewdriver(m_controller.port(), QuendoController::deviceConfiguration()));
    m_workspace = m_station->workspace();
    m_manager = m_station->bench().manager().manager();
    QVERIFY(m_workspace && m_manager);
}

void TestWorkspaceQuendoReconnect::cleanupTestCase()
{
    m_station.reset();
    m_controller.stop();
}

void TestWorkspaceQuendoReconnect::chainComesUpThroughTheWorkspace()
{
    // One status item for the one device, connected, and the tool counted connected.
    QCOMPARE(m_workspace->notificationsModel()->m_items.size(), 1);
    DNotificationItem *item = deviceItem();
    QVERIFY(item);
    QCOMPARE(item->itemName(), QStringLiteral("Quendo1"));
    QCOMPARE(item->itemGlyph(), QStringLiteral("icon-wrench-hammer"));
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected(), StationTest::c_eventuallyMs);
    QVERIFY(m_workspace->checkToolConnectionStatus(m_station->toolId()));
    // The tool's "init" from the workspace reached the controller: locked both ways, screen lock set.
    QCOMPARE(m_controller.lockState(), 1);
    QVERIFY(!m_controller.writesTo(QuendoController::c_screenLockRegister).isEmpty());
    // Asked again, an up device is not connected a second time.
    QSignalSpy connected(m_workspace.data(), &Workspace::connectedChanged);
    QVERIFY(!m_workspace->connectDevice(m_station->deviceId()));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected.first().value(1).toBool(), true);
}

void TestWorkspaceQuendoReconnect::chainComesBackAfterTheControllerReturns_data()
{
    QTest::addColumn<bool>("askedWhileAway");
    // The operator may press reconnect while the controller is still away: that attempt
    // fails, and its end must not take down the link of the one made once it is back.
    QTest::newRow("reconnected once the controller is back") << false;
    QTest::newRow("reconnect asked in vain while it was away") << true;
}

void TestWorkspaceQuendoReconnect::chainComesBackAfterTheControllerReturns()
{
    QFETCH(bool, askedWhileAway);
    DNotificationItem *item = deviceItem();
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected(), StationTest::c_eventuallyMs);
    QSignalSpy changes(m_workspace.data(), &Workspace::sigDeviceConnectionChanged);
    QSignalSpy toolsDone(m_workspace.data(), &Workspace::sigInitToolsDone);
    const quint16 port = m_controller.port();

    // The controller goes away: its sockets close, nothing listens on its port any more.
    m_controller.stop();
    QVERIFY2(sawTheChainGoDown(changes), "the workspace did not see the device and the tool go down");
    QTRY_VERIFY_WITH_TIMEOUT(!item->isConnected(), StationTest::c_eventuallyMs);
    QVERIFY(!m_workspace->checkToolConnectionStatus(m_station->toolId()));
    QVERIFY(!m_workspace->checkToolConnectionStatus(m_station->deviceId()));

    if (askedWhileAway) {
        // The attempt is sent and the item blinks; once it stops, the device is still down.
        QSignalSpy stillDown(m_workspace.data(), &Workspace::sigDeviceConnectionChanged);
        QVERIFY(m_workspace->connectDevice(m_station->deviceId()));
        QVERIFY(item->isLoading());
        QVERIFY(StationTest::waitUntil([&] { return !item->isLoading(); }, StationTest::c_eventuallyMs));
        QVERIFY(!reported(stillDown, m_station->deviceId(), true));
        QVERIFY(!item->isConnected());
    }

    // Back on the same port, the same controller: presets, lock and counter as they were.
    m_controller.clearWrites();
    changes.clear();
    toolsDone.clear();
    QVERIFY2(m_controller.start(port), "the controller could not listen on its port again");
    QCOMPARE(m_controller.port(), port);
    QVERIFY(m_station->reconnect());

    // The reconnection is visible: the item, the device's report, the station ready again.
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected(), StationTest::c_eventuallyMs);
    QVERIFY(reported(changes, m_station->deviceId(), true));
    QVERIFY(reported(changes, m_station->toolId(), true));
    QVERIFY(std::any_of(toolsDone.cbegin(), toolsDone.cend(),
        [](const QList<QVariant> &arguments) { return arguments.value(0).toBool(); }));
    QVERIFY(m_workspace->checkToolConnectionStatus(m_station->toolId()));
    // The tool was initialised again: locked both ways, then the screen lock.
    QCOMPARE(m_controller.writesTo(QuendoController::c_lockRegister).value(0), quint16(1));
    QVERIFY(!m_controller.writesTo(QuendoController::c_screenLockRegister).isEmpty());

    // The same workspace and plug-in manager, and the screwdriver tightens again.
    QCOMPARE(m_station->workspace(), m_workspace.data());
    QCOMPARE(m_station->bench().manager().manager(), m_manager.data());
    const int counter = m_controller.eventCount();
    QCOMPARE(tightenThroughTheTool(11.5), counter + 1);
    QCOMPARE(m_controller.lockState(), 1);
}

void TestWorkspaceQuendoReconnect::chainComesBackWhenTheControllerReturnsDuringAnAttempt_data()
{
    QTest::addColumn<QString>("comeback");
    // The controller listens again as the station's next attempt is sent: the attempt
    // may find it refusing, connecting or up.
    QTest::newRow("back as the attempt starts") << QStringLiteral("atStart");
    // Still away when the station's attempt is refused, back for its next one.
    QTest::newRow("away through an attempt, back for the next") << QStringLiteral("afterRefusal");
    // It takes the attempt's connection but answers nothing until its first request is in.
    QTest::newRow("back silent, answering once asked") << QStringLiteral("silentThenAnswering");
    // It takes the attempt's connection and goes at once, then comes back for good.
    QTest::newRow("gone again under the attempt, then back") << QStringLiteral("goneAgain");
}

void TestWorkspaceQuendoReconnect::chainComesBackWhenTheControllerReturnsDuringAnAttempt()
{
    QFETCH(QString, comeback);
    DNotificationItem *item = deviceItem();
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected(), StationTest::c_eventuallyMs);
    QSignalSpy changes(m_workspace.data(), &Workspace::sigDeviceConnectionChanged);
    const quint16 port = m_controller.port();

    QVERIFY2(takeTheControllerAway(changes), "the workspace did not see the device and the tool go down");
    changes.clear();

    // Nobody asks: the station's own reconnection is the one under way. Each attempt
    // it sends sets the item's loading indicator.
    int attempts = 0;
    const QMetaObject::Connection counting = connect(item, &DNotificationItem::loadingChanged, this, [&] {
        if (item->isLoading())
            ++attempts;
    });
    const auto disconnectCounting = qScopeGuard([&] { disconnect(counting); });
    const int accepted = m_controller.peer().acceptedClients();
    const int requests = m_controller.peer().requests().size();
    if (comeback == QLatin1String("atStart")) {
        QVERIFY2(StationTest::waitUntil([&] { return attempts > 0; }, StationTest::c_eventuallyMs),
            "the station made no attempt of its own");
        QVERIFY(m_controller.start(port));
    } else if (comeback == QLatin1String("afterRefusal")) {
        // The second attempt is sent only once the first one is over.
        QVERIFY2(StationTest::waitUntil([&] { return attempts > 1; }, StationTest::c_eventuallyMs),
            "the station's attempt, refused, was never followed by another");
        QVERIFY(m_controller.start(port));
    } else if (comeback == QLatin1String("silentThenAnswering")) {
        m_controller.peer().setSilent(true);
        QVERIFY(m_controller.start(port));
        QVERIFY2(waitForTheStationsAttempt(accepted, requests), "the station's attempt never reached the controller");
        m_controller.peer().setSilent(false);
    } else {
        QVERIFY(m_controller.start(port));
        QVERIFY2(waitForTheStationsAttempt(accepted, requests), "the station's attempt never reached the controller");
        m_controller.stop();
        QVERIFY(m_controller.start(port));
    }

    // The station brings the chain back by itself: the device, the tool's "init", the readiness.
    QVERIFY2(StationTest::waitUntil([&] { return item->isConnected(); }, StationTest::c_eventuallyMs),
        "the controller back, the station never connected its device again");
    QVERIFY(m_station->reconnect());
    QVERIFY(reported(changes, m_station->toolId(), true));

    // The device answers again, and the screwdriver tightens.
    const auto info = m_station->sendToDevice(QStringLiteral("getInfo"), {}, 9000);
    QVERIFY2(StationTest::waitUntil([&] { return info->ended(); }, StationTest::c_eventuallyMs),
        "the device back, its getInfo is never answered");
    QVERIFY2(info->errors.isEmpty() && !info->replies.isEmpty(), "the device back, its getInfo failed");
    const int counter = m_controller.eventCount();
    QCOMPARE(tightenThroughTheTool(10.5 + counter), counter + 1);
    QCOMPARE(m_controller.lockState(), 1);
}

void TestWorkspaceQuendoReconnect::refusedAttemptsAreNoErrors()
{
    DNotificationItem *item = deviceItem();
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected(), StationTest::c_eventuallyMs);
    QSignalSpy changes(m_workspace.data(), &Workspace::sigDeviceConnectionChanged);
    const quint16 port = m_controller.port();
    QVERIFY2(takeTheControllerAway(changes), "the workspace did not see the device and the tool go down");

    // The controller stays away for two of the station's attempts; each is refused at once.
    StationTest::LogCapture log(true);
    const QString refused = QStringLiteral("could not be connected: trying again");
    QVERIFY2(StationTest::waitUntil([&] { return log.count(refused) >= 2; }, 2 * StationTest::c_eventuallyMs),
        "the station did not say that it tries the device again");
    QVERIFY(m_controller.start(port));
    QVERIFY2(StationTest::waitUntil([&] { return item->isConnected(); }, StationTest::c_eventuallyMs),
        "the controller back, the station did not connect its device again");

    // The failed attempt is said once, as news; nothing of it is an error.
    const QList<StationTest::LogCapture::Line> lines = log.lines();
    QStringList errors;
    for (const StationTest::LogCapture::Line &line : lines) {
        if (line.type == QtCriticalMsg || line.type == QtFatalMsg)
            errors << line.text;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    for (const StationTest::LogCapture::Line &line : log.linesContaining(refused))
        QVERIFY2(line.type == QtInfoMsg || line.type == QtWarningMsg, qPrintable(line.text));
}

void TestWorkspaceQuendoReconnect::closingAndUnloadingTakeTheChainDown()
{
    DNotificationItem *item = deviceItem();
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected(), StationTest::c_eventuallyMs);
    QVERIFY(m_controller.peer().hasClient());
    QSignalSpy changes(m_workspace.data(), &Workspace::sigDeviceConnectionChanged);
    const QString elementsFile = m_station->elementsFilePath();
    QFile file(elementsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();

    // Closing gives the controller's link up, and the workspace sees the device and its tool go down;
    // unloading then has the plug-in factory delete every instance of the chain.
    QVERIFY(m_station->unload());
    QVERIFY(reported(changes, m_station->deviceId(), false));
    QVERIFY(reported(changes, m_station->toolId(), false));
    QVERIFY2(StationTest::waitUntil([&] { return !m_controller.peer().hasClient(); }, StationTest::c_eventuallyMs),
        "the station kept its link to the controller");

    // Unloading left no instance, no element, no list entry and no file in use; the file itself is untouched.
    for (const QUuid &objectId : { m_station->toolId(), m_station->deviceId(), m_station->driverId() }) {
        QVERIFY(!m_manager->getElement(objectId));
        QVERIFY(!m_workspace->element(objectId));
    }
    QVERIFY(m_workspace->elementIds().isEmpty());
    QVERIFY(m_workspace->devicesModel()->m_items.isEmpty());
    QVERIFY(m_workspace->toolsModel()->m_items.isEmpty());
    QVERIFY(m_workspace->getCurrentElementsFilePath().isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

QTEST_GUILESS_MAIN(TestWorkspaceQuendoReconnect)
#include "tst_workspace_quendo_reconnect.moc"
