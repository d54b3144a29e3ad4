// Connecting the station once its instances are initialised: the status
// items, "connect" to every device, "init" to every instance that reports
// itself connected, readiness, reconnection and the station GPIO tool.
#include <station/workplace/tests/workspace/bench_fixture.h>

#include <station/workplace/workspace/workspace.h>

#include <station/common/d_notification_item.h>
#include <device/device.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/wait_helpers.h>
#include <workspace_bench.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <optional>

using StationTest::WorkspaceBench;

namespace {

//! Long enough that no link of a test comes back by itself.
constexpr int c_noReconnectionMs = 10 * 60 * 1000;

//! One device on its driver with one tool, each with fresh ids.
struct Plant
{
    // Bench records and behaviours are looked up by object id, so fresh ids let a count such as
    // "the second connect" start from zero in each test and in each data row.
    QUuid driver = QUuid::createUuid();
    QUuid device = QUuid::createUuid();
    QUuid tool = QUuid::createUuid();
    // QUuid::toString() puts a brace first, so mid(1, 8) skips it and takes the eight hex digits
    // up to the first dash. This initialiser reads device, which therefore has to stay declared
    // above it.
    QString deviceName = QStringLiteral("Device ") + device.toString().mid(1, 8);
    QString toolName = QStringLiteral("Tool ") + tool.toString().mid(1, 8);

    //! Adds the three elements and the root's links to them into \a elements.
    void addTo(QJsonObject &elements, QJsonArray &rootLinks, const QJsonObject &deviceBehaviour = {},
               const QJsonObject &toolBehaviour = {}, bool withTool = true) const
    {
        // The driver gets no link from the root: it is reached only through the device, which
        // links to it.
        elements.insert(driver.toString(),
                        WorkspaceBench::element(driver, WorkspaceBench::c_driverPluginId,
                                                QStringLiteral("Driver ") + driver.toString().mid(1, 8)));
        // The device's behaviour travels inside its element, so what it answers to "connect" or
        // "init" is settled before the workspace is even created.
        elements.insert(device.toString(),
                        WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, deviceName, {},
                                                {WorkspaceBench::link(driver)}, deviceBehaviour));
        rootLinks.append(WorkspaceBench::link(device));
        // Without the tool, the device's "init" is the only one readiness can wait for. The tool
        // id still exists but then names no element.
        if (!withTool)
            return;
        // The tool's single link is what ties it to its device; connectDevice() on the tool
        // follows it to find what to connect.
        elements.insert(tool.toString(),
                        WorkspaceBench::element(tool, WorkspaceBench::c_toolPluginId, toolName, {},
                                                {WorkspaceBench::link(device)}, toolBehaviour));
        rootLinks.append(WorkspaceBench::link(tool));
    }
};

/*!
 * A status item stops blinking by itself after its own time-out; while this
 * lives, that time-out is far away, so only what the workspace does counts.
 */
class OnlyTheWorkspaceClearsLoading
{
public:
    // Q_DISABLE_COPY declares a copy constructor, which suppresses the implicit default one, so it
    // has to be asked for here.
    OnlyTheWorkspaceClearsLoading() = default;
    Q_DISABLE_COPY(OnlyTheWorkspaceClearsLoading)

private:
    // The override lasts exactly as long as this object. The tests that use it create it before
    // the workspace, so the longer time-out is in place before any status item exists.
    const StationTimings::Override m_farLoadingTimeout { { DNotificationItem::LoadingTimeoutTiming,
        10 * StationTest::c_eventuallyMs } };
};

// Completes a set of elements with the workspace root. The elements come by value, so the caller's
// object stays as it was; call this last, because links appended to the caller's array afterwards
// would not reach the root.
QJsonObject withRoot(QJsonObject elements, const QJsonArray &rootLinks)
{
    elements.insert(Workspace::c_workspaceId.toString(),
                    WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId,
                                            QStringLiteral("Workplace"), {}, rootLinks));
    return elements;
}

} // namespace

// Qt Test runs each private slot as a test. A test describes its elements, lets start() bring up a
// real workspace over them, then plays the devices through m_bench: it changes a link, answers an
// "init" or ends an instruction with an error. What the workspace did is read from the spies of
// Station, from the instructions the bench recorded and from the plugins manager's record. Nearly
// everything arrives asynchronously, so a test waits for an event, and uses roundTrip() before
// claiming that something did not happen.
class TestWorkspaceConnection : public QObject, protected WorkspaceTests::BenchFixture
{
    Q_OBJECT

private:
    //! A workspace over \a elements, its chain ended well; the spies listen from the start.
    struct Station
    {
        // Declared first and so destroyed last: the spies go before the workspace they listen to.
        QScopedPointer<Workspace> workspace;
        QScopedPointer<QSignalSpy> pluginsDone;
        // Readiness: emitted when no "init" is awaited any more, with true when the chain is
        // ready. A second emission means the station became ready again after a reconnection.
        QScopedPointer<QSignalSpy> toolsDone;
        QScopedPointer<QSignalSpy> notificationsChanged;
        // Reports of the link itself, as (object id, connected). A failed "init" does not show
        // here, since the link stays up.
        QScopedPointer<QSignalSpy> deviceConnection;
        // Changes of the connected mark, as (object id, connected). It can turn false while the
        // link is still up, which is why the two spies are kept apart.
        QScopedPointer<QSignalSpy> connectedChanged;
        QScopedPointer<QSignalSpy> gpioConnection;
    };

    // Returns false when the workspace refuses the file, when its plugin chain does not end in
    // time, or when the chain ends with false. Success says nothing about connections: those go on
    // afterwards, and each test waits for the ones it needs.
    bool start(Station &station, const QJsonObject &elements)
    {
        const QString path = m_bench->writeElementsFile(elements);
        // The workspace gets no parent, so the scoped pointer is its only owner.
        station.workspace.reset(new Workspace(nullptr, m_bench->mainConfig()));
        Workspace *workspace = station.workspace.data();
        station.pluginsDone.reset(new QSignalSpy(workspace, &Workspace::sigInitPluginsDone));
        station.toolsDone.reset(new QSignalSpy(workspace, &Workspace::sigInitToolsDone));
        station.notificationsChanged.reset(new QSignalSpy(workspace, &Workspace::notificationsChanged));
        station.deviceConnection.reset(new QSignalSpy(workspace, &Workspace::sigDeviceConnectionChanged));
        station.connectedChanged.reset(new QSignalSpy(workspace, &Workspace::connectedChanged));
        station.gpioConnection.reset(new QSignalSpy(workspace, &Workspace::sigInternalGpioToolConnectionChanged));
        // The spies above are already attached here, so a signal emitted from within initialize()
        // is recorded too.
        if (!workspace->initialize(path))
            return false;
        if (!StationTest::waitUntil([&] { return !station.pluginsDone->isEmpty(); }))
            return false;
        // The first emission carries the outcome of this start.
        return station.pluginsDone->first().first().toBool();
    }

    /*!
     * A workspace over \a plant's device alone, whose "connect" answers as
     * \a outcome says, once that "connect" has reached the device.
     */
    bool startWithAConnectOutcome(Station &station, const Plant &plant, const QString &outcome)
    {
        QJsonObject elements;
        QJsonArray rootLinks;
        // The tool is left out, so the attempt under test is the only thing going on.
        plant.addTo(elements, rootLinks, {{"connect", outcome}}, {}, false);
        // The wait is for the "connect" to arrive, not for its answer to be heard: a caller that
        // depends on the answer has to wait for it separately.
        return start(station, withRoot(elements, rootLinks)) && waitForInstruction(plant.device, QStringLiteral("connect"));
    }

    /*!
     * A workspace over \a plant's device alone, whose first "init" ended on
     * the bus, as a time-out would: the device is marked disconnected while
     * its link is still up.
     */
    bool startWithAFailedInit(Station &station, const Plant &plant)
    {
        QJsonObject elements;
        QJsonArray rootLinks;
        // "silent" keeps the "init" open, so that it is this helper and not the device that
        // decides how it ends.
        plant.addTo(elements, rootLinks, {{"busInit", "silent"}}, {}, false);
        if (!start(station, withRoot(elements, rootLinks)) || !waitForInstruction(plant.device, QStringLiteral("init")))
            return false;
        // Only an "init" that has reached the device can be ended, hence the wait above.
        m_bench->endWithError(plant.device, QStringLiteral("init"));
        // The mark is watched through connectedChanged, because the link does not move and
        // sigDeviceConnectionChanged would stay quiet.
        return waitForConnection(*station.connectedChanged, plant.device, false);
    }

    /*!
     * A command the instance does not know, answered by the bus: once its
     * answer is in, everything the instance sent before it has been handled.
     */
    static bool roundTrip(Station &station, const QUuid &objectId)
    {
        // The spy is new for each call, so the reply of an earlier round trip cannot be taken for
        // this one.
        QSignalSpy replies(station.workspace.data(), &Workspace::commandReplyReceived);
        if (!station.workspace->sendCommandTo(QStringLiteral("stopPointAuto"), objectId, {}))
            return false;
        return StationTest::waitUntil([&] {
            for (const QList<QVariant> &arguments : replies) {
                // Only the instruction name is compared, not the object, so round trips must run
                // one after the other and not overlap.
                if (arguments.at(0).toString() == QLatin1String("stopPointAuto"))
                    return true;
            }
            return false;
        });
    }

    // Looks through everything the spy has recorded, so an event that came before the call counts
    // as well. To wait for a second occurrence of the same state, clear the spy first, as the
    // reconnection test does, or count with countOf().
    static bool waitForConnection(QSignalSpy &spy, const QUuid &objectId, bool connected)
    {
        return StationTest::waitUntil([&] {
            for (const QList<QVariant> &arguments : spy) {
                if (arguments.at(0).toUuid() == objectId && arguments.at(1).toBool() == connected)
                    return true;
            }
            return false;
        });
    }

    // Adds one for each matching emission, the comparison being used as 0 or 1. It does not wait,
    // so what is counted must already have been handled.
    static int countOf(const QSignalSpy &spy, const QUuid &objectId, bool connected)
    {
        int count = 0;
        for (const QList<QVariant> &arguments : spy)
            count += arguments.at(0).toUuid() == objectId && arguments.at(1).toBool() == connected;
        return count;
    }

    // Asks the plugins manager's record rather than the signals. A missing manager or an unknown
    // id reads as "not connected".
    static bool recordConnected(const QUuid &objectId)
    {
        const pDElement record = getPluginsManager() ? getPluginsManager()->getElement(objectId) : pDElement();
        return record && record->isConnected();
    }

    //! How many times the instance \a objectId has been told to stop a "connect".
    int connectStops(const QUuid &objectId) const
    {
        // A "stop" record names the instruction it stops; counting only "connect" keeps the stop
        // of an open "init" out of the figure.
        int count = 0;
        for (const QVariantMap &record : m_bench->records(QStringLiteral("stop"), objectId))
            count += record.value(QStringLiteral("instruction")) == QLatin1String("connect");
        return count;
    }

    // The pointer is borrowed: the model owns the item, so it is good only while the item stays in
    // the model. Null when no item belongs to the object.
    static DNotificationItem *itemOf(Workspace *workspace, const QUuid &objectId)
    {
        for (const QSharedPointer<DNotificationItem> &item : workspace->notificationsModel()->m_items) {
            if (item && item->objectId() == objectId)
                return item.data();
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs once before the tests. The override is set before the bench is loaded and held in a
    // member, so it covers all of them; a test that wants quick reconnection puts its own shorter
    // one on top.
    void initTestCase()
    {
        // A link these tests take down comes back when a test brings it.
        m_noReconnection.emplace(
            StationTimings::Override::Entries { { Workspace::ReconnectionIntervalTiming, c_noReconnectionMs } });
        // When this fails, Qt Test does not run the test functions.
        QVERIFY(loadBench());
    }

    // Runs before each test and each data row. The editor flag is global state, so it is put back
    // here even when the editor test stopped half-way at a failed check.
    void init()
    {
        m_bench->clearBehaviours();
        PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false);
    }

    // Follows the ordinary course for two independent devices: status item, "connect", the report
    // of the link, then "init" to the device and to the tool that depends on it.
    void everyDeviceGetsAStatusItemAndConnect()
    {
        Plant first, second;
        QJsonObject elements;
        QJsonArray rootLinks;
        first.addTo(elements, rootLinks);
        second.addTo(elements, rootLinks);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));

        QVERIFY(StationTest::waitUntil([&] { return !station.notificationsChanged->isEmpty(); }));
        const auto &items = station.workspace->notificationsModel()->m_items;
        // Two plants make six elements, yet only the two devices get an item: drivers and tools
        // have none.
        QCOMPARE(items.size(), 2);
        for (const Plant *plant : {&first, &second}) {
            DNotificationItem *item = itemOf(station.workspace.data(), plant->device);
            QVERIFY(item);
            QCOMPARE(item->itemName(), plant->deviceName);
            QCOMPARE(item->itemGlyph(), QStringLiteral("icon-wrench-hammer"));
            QVERIFY(item->isActive());
            QVERIFY(waitForInstruction(plant->device, QStringLiteral("connect")));
            // Tools are never connected by themselves: they follow their device.
            QVERIFY(instructions(plant->tool, QStringLiteral("connect")).isEmpty());
            // The link report comes between "connect" and "init": an instance is initialised only
            // once it says it is connected.
            QVERIFY(waitForConnection(*station.deviceConnection, plant->device, true));
            QVERIFY(waitForInstruction(plant->device, QStringLiteral("init")));
            QVERIFY(waitForInstruction(plant->tool, QStringLiteral("init")));
            // Waited for, because the item may follow the link a little later than the
            // instructions do.
            QVERIFY(StationTest::waitUntil([&] { return item->isConnected(); }));
        }
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        // The number of emissions is left open, as the two devices come up independently; the last
        // one has to say ready.
        QCOMPARE(station.toolsDone->last().first().toBool(), true);
    }

    // Two "init" instructions are open and only one is answered. Readiness must wait for the
    // other, then be announced a single time.
    void readinessComesOnceAfterTheLastInitAnswer()
    {
        // The device answers its "init" only when the test says so, after
        // the tool's has been answered.
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {{"busInit", "silent"}});
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init")));
        QVERIFY(waitForInstruction(plant.tool, QStringLiteral("init")));
        // The tool's reply to "init" was sent before this one, so it has been handled when the
        // round trip ends. Without it, the empty spy below could just mean that the reply was
        // still on its way.
        QVERIFY(roundTrip(station, plant.tool));
        QVERIFY(station.toolsDone->isEmpty());

        // The last open answer, and therefore the one that releases readiness.
        m_bench->reply(plant.device, QStringLiteral("init"), {{"doneOk", true}});
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        QCOMPARE(station.toolsDone->first().first().toBool(), true);
        // Both instances are flushed before the count, so a second announcement caused by either
        // would already be in the spy.
        QVERIFY(roundTrip(station, plant.device));
        QVERIFY(roundTrip(station, plant.tool));
        QCOMPARE(station.toolsDone->size(), 1);
    }

    // "loadingAfter" is whether the status item still blinks once the outcome is in; an empty
    // "logLine" means that no log line is looked for.
    void connectOutcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("loadingAfter");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("connected") << "connected" << true << false << QString();
        QTest::newRow("refused: the attempt is forgotten, the item keeps blinking")
            << "refused" << false << true << QString();
        QTest::newRow("silent: still connecting") << "silent" << false << true << QString();
        // The one unsuccessful outcome that ends the blinking: the attempt is over and its failure
        // is logged with the device's id.
        QTest::newRow("bus error") << "error" << false << false
                                   << "ERROR: [-- << WORKSPACE >> --] : Device connection failure : objectId =";
    }

    // Checks what each answer to the first "connect" leaves behind, then that connectDevice()
    // sends nothing to a connected device but asks an unconnected one again.
    void connectOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, connected);
        QFETCH(bool, loadingAfter);
        QFETCH(QString, logLine);

        const OnlyTheWorkspaceClearsLoading loadingGuard;
        // Capturing begins before the workspace starts, because the failure can be logged as soon
        // as the "connect" has gone out.
        StationTest::LogCapture log;

        Plant plant;
        Station station;
        QVERIFY(startWithAConnectOutcome(station, plant, outcome));
        DNotificationItem *item = itemOf(station.workspace.data(), plant.device);
        QVERIFY(item);

        if (connected) {
            QVERIFY(waitForConnection(*station.deviceConnection, plant.device, true));
            QVERIFY(waitForInstruction(plant.device, QStringLiteral("init")));
            // Readiness and the end of the blinking are waited for so that no late change of the
            // first connection falls among the signals checked below.
            QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
            QVERIFY(StationTest::waitUntil([&] { return !item->isLoading(); }));
            // Connecting a connected device sends nothing and says so.
            station.connectedChanged->clear();
            QCOMPARE(station.workspace->connectDevice(plant.device), false);
            // Checked without waiting: the signal has to be emitted during the call itself. It
            // repeats the current state to whoever asked.
            QCOMPARE(station.connectedChanged->size(), 1);
            QCOMPARE(station.connectedChanged->first().at(0).toUuid(), plant.device);
            QCOMPARE(station.connectedChanged->first().at(1).toBool(), true);
            return;
        }
        if (!logLine.isEmpty()) {
            QVERIFY(StationTest::waitUntil([&] { return log.contains(logLine); }));
            QVERIFY(log.contains(plant.device.toString()));
            // The time-out is far away here, so it is the workspace's handling of the error that
            // ends the blinking.
            QVERIFY(StationTest::waitUntil([&] { return !item->isLoading(); }));
        }
        QCOMPARE(item->isLoading(), loadingAfter);
        QVERIFY(!recordConnected(plant.device));
        // No connection means no "init", and without an "init" there is no readiness to announce.
        QVERIFY(instructions(plant.device, QStringLiteral("init")).isEmpty());
        QVERIFY(station.toolsDone->isEmpty());
        // A device that is not connected is asked again.
        QVERIFY(station.workspace->connectDevice(plant.device));
        // The first "connect" came from the start, the second from the call above.
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 2));
    }

    // The rows differ in what has become of the first attempt when the second is made: still open,
    // refused, or already stopped along with its link.
    void aNewAttemptStopsTheEarlierOne_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("loseTheLink");
        // Made while the controller was down: no answer yet.
        QTest::newRow("unanswered") << "silent" << false;
        // Answered "not connected": forgotten, but still open at the device.
        QTest::newRow("refused") << "refused" << false;
        // Stopped when the link went: nothing more to stop.
        QTest::newRow("connected, then lost") << "connected" << true;
    }

    // An attempt is identified by its order id. Whatever happened to the first one, it must be
    // stopped exactly once and the new one not at all.
    void aNewAttemptStopsTheEarlierOne()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, loseTheLink);
        const OnlyTheWorkspaceClearsLoading loadingGuard;
        Plant plant;
        Station station;
        QVERIFY(startWithAConnectOutcome(station, plant, outcome));
        // The helper has waited for the "connect", so the list is not empty and its first entry is
        // the attempt made by the start.
        const qulonglong firstOrder =
            instructions(plant.device, QStringLiteral("connect")).first().value(QStringLiteral("orderId")).toULongLong();
        // Counts the "disconnect" stops that carry the first attempt's order id. A stop of the
        // second attempt would not match, so the two cannot be confused.
        const auto stopsOfFirst = [&] {
            int count = 0;
            for (const QVariantMap &record : m_bench->records(QStringLiteral("stop"), plant.device)) {
                count += record.value(QStringLiteral("name")) == QLatin1String("disconnect")
                    && record.value(QStringLiteral("orderId")).toULongLong() == firstOrder;
            }
            return count;
        };

        if (outcome == QLatin1String("refused")) {
            // A later answer of the forgotten attempt changes nothing.
            QVERIFY(roundTrip(station, plant.device));
            m_bench->reply(plant.device, QStringLiteral("connect"), {{"connected", true}});
            QVERIFY(roundTrip(station, plant.device));
            QVERIFY(!recordConnected(plant.device));
            QCOMPARE(countOf(*station.connectedChanged, plant.device, true), 0);
        }
        if (loseTheLink) {
            // The link goes once the attempt's own answer has been heard.
            QVERIFY(waitForConnection(*station.deviceConnection, plant.device, true));
            DNotificationItem *item = itemOf(station.workspace.data(), plant.device);
            QVERIFY(item);
            QVERIFY(StationTest::waitUntil([&] { return !item->isLoading(); }));
            // Taking the link down makes the workspace stop the attempt behind it, which brings
            // the count to 1 before any new attempt.
            m_bench->setConnected(plant.device, false);
            QVERIFY(StationTest::waitUntil([&] { return stopsOfFirst() == 1; }));
            QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        }
        // The state just before the new attempt: 1 if the link was lost, 0 in the other two rows.
        QCOMPARE(stopsOfFirst(), loseTheLink ? 1 : 0);
        QVERIFY(station.workspace->connectDevice(plant.device));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 2));
        // Here the rows meet again: the unanswered and refused attempts go from 0 to 1, while the
        // lost one stays at 1.
        QVERIFY(StationTest::waitUntil([&] { return stopsOfFirst() == 1; }));
        // The new attempt is the one that counts (a refusing device refuses it too).
        if (outcome == QLatin1String("silent")) {
            // The link goes up before the answer: a "connected" answer from a device whose link is
            // down would not mark it connected.
            m_bench->setConnected(plant.device, true);
            m_bench->reply(plant.device, QStringLiteral("connect"), {{"connected", true}});
        }
        if (outcome != QLatin1String("refused"))
            QVERIFY(StationTest::waitUntil([&] { return recordConnected(plant.device); }));
        QVERIFY(roundTrip(station, plant.device));
        QCOMPARE(recordConnected(plant.device), outcome != QLatin1String("refused"));
        QCOMPARE(stopsOfFirst(), 1);
        // Counts stops of any kind, so it also shows that the second attempt was left alone.
        QCOMPARE(m_bench->records(QStringLiteral("stop"), plant.device).size(), 1);
    }

    void connectDeviceOnAToolAsksItsDevice()
    {
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        // A refusing device stays unconnected, so the request made through the tool has something
        // to send.
        plant.addTo(elements, rootLinks, {{"connect", "refused"}});
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect")));

        // The call succeeds on the tool's id, but the second "connect" arrives at the device and
        // none at the tool.
        QVERIFY(station.workspace->connectDevice(plant.tool));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 2));
        QVERIFY(instructions(plant.tool, QStringLiteral("connect")).isEmpty());
    }

    void connectDeviceRefusesWhatItCannotConnect_data()
    {
        QTest::addColumn<QUuid>("objectId");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("null id") << QUuid() << "ERROR: Failure to get objectId :";
        QTest::newRow("no such instance") << QUuid::createUuid() << "ERROR: Failure to get Element with objectId :";
    }

    void connectDeviceRefusesWhatItCannotConnect()
    {
        QFETCH(QUuid, objectId);
        QFETCH(QString, logLine);
        // The workspace is never initialised, so no element can be found for the random id either.
        // Both rows end with false and a log line of their own.
        Workspace workspace(nullptr, m_bench->mainConfig());
        StationTest::LogCapture log;
        QCOMPARE(workspace.connectDevice(objectId), false);
        QVERIFY(log.contains(logLine));
    }

    // "ready" separates an "init" that was answered, whatever the answer, from one that ended
    // without an answer.
    void initOutcomes_data()
    {
        QTest::addColumn<QString>("busInit");
        QTest::addColumn<bool>("ready");
        QTest::newRow("done") << "ok" << true;
        // An answer is an answer: the instance is initialised as far as it goes.
        QTest::newRow("refused") << "refused" << true;
        QTest::newRow("bus error") << "error" << false;
    }

    // An answered "init" leads to readiness and a connected device; a bus error leads to a log
    // line, a device marked disconnected and no readiness.
    void initOutcomes()
    {
        QFETCH(QString, busInit);
        QFETCH(bool, ready);
        StationTest::LogCapture log;
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {{"busInit", busInit}}, {}, false);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init")));
        if (ready) {
            QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
            // This holds for the "refused" row too: a negative answer still counts as the end of
            // initialisation.
            QVERIFY(getPluginsManager()->getElement(plant.device)->isInitDone());
            QVERIFY(recordConnected(plant.device));
            return;
        }
        // The device itself is meant here, although the log line speaks of a tool: devices and
        // tools share this message.
        QVERIFY(StationTest::waitUntil([&] {
            return log.contains("ERROR: [-- << WORKSPACE >> --] : Tool initialization failure : objectId =");
        }));
        QVERIFY(waitForConnection(*station.connectedChanged, plant.device, false));
        QVERIFY(!recordConnected(plant.device));
        QVERIFY(!station.workspace->checkToolConnectionStatus(plant.device));
        // The only "init" failed, so nothing was initialised that could be called ready.
        QVERIFY(station.toolsDone->isEmpty());
    }

    // A failed "init" must not stay on the list of awaited answers, or the answer after the
    // reconnection would never be enough.
    void aFailedInitDoesNotBlockTheNextReadiness()
    {
        Plant plant;
        Station station;
        QVERIFY(startWithAFailedInit(station, plant));
        QVERIFY(station.toolsDone->isEmpty());

        // The device goes and comes back: a new "init", answered this time.
        // It comes back once it has heard that its lost link's attempt is
        // over: that stop would otherwise take the new link down.
        m_bench->setConnected(plant.device, false);
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        QVERIFY(StationTest::waitUntil([&] { return connectStops(plant.device) == 1; }));
        m_bench->setConnected(plant.device, true);
        // The device is still silent on "init", so the second one stays open until the test
        // answers it below.
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init"), 2));
        m_bench->reply(plant.device, QStringLiteral("init"), {{"doneOk", true}});
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        QCOMPARE(station.toolsDone->first().first().toBool(), true);
    }

    // Two instructions are sent and only the second is answered. Readiness shows that the first
    // was dropped together with its link.
    void anInitLeftOpenByALinkThatWentHoldsNoReadiness()
    {
        // The device's first "init" gets no answer before its link goes; the
        // link comes back, and the new "init" is answered.
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {{"busInit", "silent"}}, {}, false);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init")));
        m_bench->setConnected(plant.device, false);
        // Both events are waited for before the link returns, so the stop belonging to the old
        // link cannot hit the new one.
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        QVERIFY(StationTest::waitUntil([&] { return connectStops(plant.device) == 1; }));
        m_bench->setConnected(plant.device, true);
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init"), 2));
        // The second "init" has gone out but is unanswered, so it is too early for readiness.
        QVERIFY(station.toolsDone->isEmpty());

        m_bench->reply(plant.device, QStringLiteral("init"), {{"doneOk", true}});
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        QCOMPARE(station.toolsDone->first().first().toBool(), true);
        QVERIFY(recordConnected(plant.device));
    }

    // The mixed case: the failure is the last thing awaited, so it is the failure and not an
    // answer that has to release readiness.
    void aFailedLastInitLetsTheAnsweredOnesBeReady()
    {
        // The device answers its "init"; the tool's ends on the bus, as an
        // instance that went again at once makes it end. The device is ready
        // all the same, and the tool is marked disconnected.
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {}, {{"busInit", "silent"}});
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init")));
        QVERIFY(waitForInstruction(plant.tool, QStringLiteral("init")));
        // Makes sure the device's own answer has been handled, leaving the tool's "init" as the
        // only open one.
        QVERIFY(roundTrip(station, plant.device));
        QVERIFY(station.toolsDone->isEmpty());

        m_bench->endWithError(plant.tool, QStringLiteral("init"));
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        // Ready with true in spite of the failure, because one instance did answer. With no
        // answered instance there is no readiness, as the bus error row of initOutcomes() shows.
        QCOMPARE(station.toolsDone->first().first().toBool(), true);
        QVERIFY(waitForConnection(*station.connectedChanged, plant.tool, false));
        QVERIFY(recordConnected(plant.device));
    }

    // Covers the order connect, stop of the old attempt, late report that the old link is gone.
    // The workspace has to tell that report from a loss of the new link.
    void aReconnectionAfterAFailedInitKeepsItsLink()
    {
        // The failed "init" marks the device disconnected while its link is
        // still up; the operator's reconnection stops that link's attempt,
        // and the device reports the link gone only after the new attempt
        // has been sent. That report must not stop the new attempt.
        Plant plant;
        Station station;
        QVERIFY(startWithAFailedInit(station, plant));

        // The start has already recorded a "connected" report; cleared, the spy holds only what
        // the reconnection causes.
        station.deviceConnection->clear();
        QVERIFY(station.workspace->connectDevice(plant.device));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 2));
        QVERIFY(StationTest::waitUntil([&] { return connectStops(plant.device) == 1; }));
        // The earlier link went, and the new one came.
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        // Nothing here sets the link: the device brings it up itself in answer to the new
        // "connect".
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, true));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init"), 2));
        m_bench->reply(plant.device, QStringLiteral("init"), {{"doneOk", true}});
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        QCOMPARE(station.toolsDone->first().first().toBool(), true);

        QVERIFY(roundTrip(station, plant.device));
        // Still 1 after the round trip: the old attempt was stopped and the late report did not
        // stop the new one.
        QCOMPARE(connectStops(plant.device), 1);
        QVERIFY(recordConnected(plant.device));
        QCOMPARE(countOf(*station.deviceConnection, plant.device, false), 1);
        DNotificationItem *item = itemOf(station.workspace.data(), plant.device);
        QVERIFY(item);
        QVERIFY(StationTest::waitUntil([&] { return item->isConnected(); }));

        // A real loss of the new link still lets its attempt go.
        m_bench->setConnected(plant.device, false);
        // The count goes from 1 to 2, so the workspace has not simply stopped reacting to losses
        // after the reconnection.
        QVERIFY(StationTest::waitUntil([&] { return connectStops(plant.device) == 2; }));
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
    }

    // Marking a device connected takes its own report of the link; the answer to "connect" alone
    // is not enough.
    void aConnectedAnswerDoesNotMarkADeviceThatIsDown()
    {
        // The device answers "connected" while its instance reports no link:
        // the answer of a link that went before it was heard.
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {{"connect", "silent"}}, {}, false);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect")));
        m_bench->reply(plant.device, QStringLiteral("connect"), {{"connected", true}});
        // Once this is back, the "connected" answer has been handled, so the negative checks below
        // are about its effect and not about its delay.
        QVERIFY(roundTrip(station, plant.device));
        QVERIFY(!recordConnected(plant.device));
        QCOMPARE(countOf(*station.connectedChanged, plant.device, true), 0);
        QVERIFY(instructions(plant.device, QStringLiteral("init")).isEmpty());
        // The device is the only entry of the devices model, hence first().
        QVERIFY(!station.workspace->devicesModel()->m_items.first()->isConnected());

        // Its own report of the link is what marks it connected.
        m_bench->setConnected(plant.device, true);
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, true));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init")));
        QVERIFY(StationTest::waitUntil([&] { return recordConnected(plant.device); }));
    }

    // Shows automatic reconnection from loss to renewed readiness, and that disconnectTools()
    // switches it off.
    void aLostLinkComesBackByItself()
    {
        // Overrides the ten minutes set for the whole class with 100 ms, for this test only.
        const StationTimings::Override quickReconnection { { Workspace::ReconnectionIntervalTiming, 100 } };
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {}, {}, false);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(StationTest::waitUntil([&] { return station.toolsDone->size() == 1; }));

        // The module falls silent: its link goes, and nobody asks for it again.
        m_bench->setConnected(plant.device, false);
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        // The station asks for it by itself, and the chain is ready again.
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 2));
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, true));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init"), 2));
        // The second announcement: each completed round of initialisation is announced once.
        QVERIFY(StationTest::waitUntil([&] { return station.toolsDone->size() == 2; }));
        QVERIFY(recordConnected(plant.device));

        // Once the station stops its tools, a link that goes stays gone.
        station.workspace->disconnectTools();
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        // Taken after the loss, so any further "connect" would be an attempt made after the stop.
        const int attempts = instructions(plant.device, QStringLiteral("connect")).size();
        QVERIFY(roundTrip(station, plant.device));
        // Expects the wait to run out. Its 500 ms span five reconnection intervals of 100 ms,
        // enough for a retry to show if one were still planned.
        QVERIFY(!StationTest::waitUntil(
            [&] { return instructions(plant.device, QStringLiteral("connect")).size() > attempts; }, 500));
    }

    void aFailedFirstAttemptIsTriedAgain_data()
    {
        QTest::addColumn<QString>("outcome");
        // Its controller is not there yet: the device answers "not connected".
        QTest::newRow("refused") << "refused";
        // The attempt ends on the bus, as a time-out would.
        QTest::newRow("bus error") << "error";
    }

    // A first attempt that fails is repeated just as a lost link is, with the status item showing
    // it, until the station stops its tools.
    void aFailedFirstAttemptIsTriedAgain()
    {
        QFETCH(QString, outcome);
        const StationTimings::Override quickReconnection { { Workspace::ReconnectionIntervalTiming, 100 } };
        Plant plant;
        Station station;
        QVERIFY(startWithAConnectOutcome(station, plant, outcome));
        DNotificationItem *item = itemOf(station.workspace.data(), plant.device);
        QVERIFY(item);

        // Nobody asks: the station tries again by itself, its item saying so all along.
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 3));
        QCOMPARE(item->itemInfo(), QStringLiteral("Workspace_trying_to_connect"));
        QVERIFY(!recordConnected(plant.device));
        QVERIFY(instructions(plant.device, QStringLiteral("init")).isEmpty());

        // Once the station stops its tools, nothing more is tried, nor said.
        station.workspace->disconnectTools();
        // The text is cleared by the stop itself, as the device never connected.
        QVERIFY(StationTest::waitUntil([&] { return item->itemInfo().isEmpty(); }));
        QVERIFY(roundTrip(station, plant.device));
        // Attempts already sent are counted in, so only new ones could exceed this number during
        // the 500 ms below.
        const int attempts = instructions(plant.device, QStringLiteral("connect")).size();
        QVERIFY(!StationTest::waitUntil(
            [&] { return instructions(plant.device, QStringLiteral("connect")).size() > attempts; }, 500));
    }

    // Follows the item's text through a loss and a return: empty, "trying to connect", empty
    // again.
    void theItemSaysWhileTheStationTriesToConnect()
    {
        const StationTimings::Override quickReconnection { { Workspace::ReconnectionIntervalTiming, 100 } };
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {}, {}, false);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(StationTest::waitUntil([&] { return station.toolsDone->size() == 1; }));
        DNotificationItem *item = itemOf(station.workspace.data(), plant.device);
        QVERIFY(item);
        QCOMPARE(item->itemInfo(), QString());

        QStringList shown;
        // The signal is used without an argument, so the text is read at each change. This keeps
        // the whole sequence, including values that are gone before the test looks.
        connect(item, &DNotificationItem::itemInfoChanged, item, [&] { shown.append(item->itemInfo()); });

        // Lost, the device is tried again: its item says so from the loss until it is back.
        m_bench->setConnected(plant.device, false);
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        // Compared without waiting: the text has to be there by the time the loss has been
        // reported.
        QCOMPARE(item->itemInfo(), QStringLiteral("Workspace_trying_to_connect"));
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("connect"), 2));
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, true));
        QVERIFY(StationTest::waitUntil([&] { return item->itemInfo().isEmpty(); }));
        // Only the two ends of the sequence are fixed; what the item shows in between is left
        // open.
        QCOMPARE(shown.first(), QStringLiteral("Workspace_trying_to_connect"));
        QCOMPARE(shown.last(), QString());
    }

    // Reconnection stays at ten minutes here, so the device comes back only because the test
    // brings it, and the second "init" is the result of its report alone.
    void aLostDeviceIsInitialisedAgainOnItsReturn()
    {
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks, {}, {}, false);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(StationTest::waitUntil([&] { return station.toolsDone->size() == 1; }));
        DNotificationItem *item = itemOf(station.workspace.data(), plant.device);
        QVERIFY(item);

        m_bench->setConnected(plant.device, false);
        QVERIFY(waitForConnection(*station.deviceConnection, plant.device, false));
        // The loss has to show in four places: the link report, the status item,
        // checkToolConnectionStatus() and the devices model.
        QVERIFY(StationTest::waitUntil([&] { return !item->isConnected(); }));
        QVERIFY(!station.workspace->checkToolConnectionStatus(plant.device));
        QVERIFY(!station.workspace->devicesModel()->m_items.first()->isConnected());
        // The lost link's attempt is let go before the device comes back.
        QVERIFY(StationTest::waitUntil([&] { return connectStops(plant.device) == 1; }));

        m_bench->setConnected(plant.device, true);
        QVERIFY(waitForInstruction(plant.device, QStringLiteral("init"), 2));
        QVERIFY(StationTest::waitUntil([&] { return station.toolsDone->size() == 2; }));
        QCOMPARE(station.toolsDone->last().first().toBool(), true);
        QVERIFY(StationTest::waitUntil([&] { return item->isConnected(); }));
        // One report from the start and one from the return; a repeated report for the same link
        // would make it three.
        QCOMPARE(countOf(*station.deviceConnection, plant.device, true), 2);
        QVERIFY(station.workspace->devicesModel()->m_items.first()->isConnected());
    }

    // In editor mode the chain still ends with readiness, but there are no status items and no
    // "connect".
    void anEditorConnectsNothing()
    {
        // Set before the start, because connecting follows from the start without further calls.
        PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true);
        Plant plant;
        QJsonObject elements;
        QJsonArray rootLinks;
        plant.addTo(elements, rootLinks);
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));
        QVERIFY(StationTest::waitUntil([&] { return !station.toolsDone->isEmpty(); }));
        // Readiness comes without any link having been reported, and only once.
        QCOMPARE(station.toolsDone->size(), 1);
        QCOMPARE(station.toolsDone->first().first().toBool(), true);
        QVERIFY(station.notificationsChanged->isEmpty());
        QVERIFY(station.workspace->notificationsModel()->m_items.isEmpty());
        // Both instances were initialised (recorded) and none was connected.
        QVERIFY(!m_bench->records(QStringLiteral("init"), plant.tool).isEmpty());
        QVERIFY(instructions(plant.device, QStringLiteral("connect")).isEmpty());
        PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false);
    }

    // Two conditions make a GPIO tool the station's own: its device uses the on-board GPIO plugin,
    // and that device is its only link. The second and third rows each break one of them.
    void theStationGpioTool_data()
    {
        QTest::addColumn<QUuid>("devicePlugin");
        QTest::addColumn<bool>("secondLink");
        QTest::addColumn<bool>("isStationGpio");
        QTest::newRow("on the on-board GPIO device") << Workspace::c_onBoardGpioPluginId << false << true;
        QTest::newRow("on another device") << WorkspaceBench::c_devicePluginId << false << false;
        QTest::newRow("linked to two elements") << Workspace::c_onBoardGpioPluginId << true << false;
    }

    // Builds its elements by hand, since Plant has fixed plugins and gives a tool a single link.
    void theStationGpioTool()
    {
        QFETCH(QUuid, devicePlugin);
        QFETCH(bool, secondLink);
        QFETCH(bool, isStationGpio);
        const QUuid device = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        const QUuid tool = QUuid::createUuid();
        QJsonObject elements;
        QJsonArray rootLinks {WorkspaceBench::link(device), WorkspaceBench::link(tool)};
        elements.insert(device.toString(), WorkspaceBench::element(device, devicePlugin, QStringLiteral("Board I/O")));
        QJsonArray toolLinks {WorkspaceBench::link(device)};
        if (secondLink) {
            elements.insert(other.toString(), WorkspaceBench::element(other, WorkspaceBench::c_devicePluginId,
                                                                      QStringLiteral("Other device")));
            // The second link goes into the tool's own list; the root must know the other device
            // as well.
            toolLinks.append(WorkspaceBench::link(other));
            rootLinks.append(WorkspaceBench::link(other));
        }
        elements.insert(tool.toString(), WorkspaceBench::element(tool, Workspace::c_gpioToolPluginId,
                                                                 QStringLiteral("I/O"), {}, toolLinks));
        Station station;
        QVERIFY(start(station, withRoot(elements, rootLinks)));

        if (!isStationGpio) {
            // Nothing is expected from the GPIO signal, so the status items serve as the sign that
            // the workspace has got past the point where the tool is looked for.
            QVERIFY(StationTest::waitUntil([&] { return !station.notificationsChanged->isEmpty(); }));
            QVERIFY(station.gpioConnection->isEmpty());
            QVERIFY(!station.workspace->isInternalGpioToolConnected());
            return;
        }
        // Found when the chain ended; its connection reports are relayed.
        QVERIFY(StationTest::waitUntil([&] {
            // The last emission is what counts, so an earlier report of "not connected" does no
            // harm.
            return !station.gpioConnection->isEmpty() && station.gpioConnection->last().first().toBool();
        }));
        QVERIFY(station.workspace->isInternalGpioToolConnected());
    }

private:
    // Optional because it is filled in initTestCase() and not when the object is built; it then
    // stays in force until the test object is destroyed.
    std::optional<StationTimings::Override> m_noReconnection;
};

// A main without a GUI application: the tests need an event loop, not a display. The moc file is
// included below because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWorkspaceConnection)
#include "tst_workspace_connection.moc"
