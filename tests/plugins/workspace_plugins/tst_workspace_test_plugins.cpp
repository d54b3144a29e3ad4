// The workspace tests stand on these plug-ins and their bench: what an
// instance describes, answers and records must hold first, over the real
// plug-in manager and bus.

#include <workspace_bench.h>

#include <instruction_sender.h>
#include <signal_log.h>

#include <configuration/d_be_configuration.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <plugins_management/plugin/d_plugins_manager.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWriteLocker>

#include <memory>

using StationTest::Exchange;
using StationTest::InstructionSender;
using StationTest::SignalLog;
using StationTest::WorkspaceBench;
using StationTest::waitUntil;

namespace {

// Text that does not parse gives a null document, whose object is empty. A slip in a row's literal
// therefore shows up as an instance with default behaviour, not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

//! How long a silent peer is watched: a slow machine only makes the check pass.
constexpr int c_silenceMs = 300;

} // namespace

// One bench, with one manager and one bus, serves the whole run, and instances of earlier rows may
// still be alive in later ones. The tests stay apart by giving each instance a fresh object id and
// by filtering records and logged signals on it. Behaviours keyed by plug-in id or "*" are not
// bound to an instance, so a test that sets them has to clear them.
class TstWorkspaceTestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void instanceDescribesItselfAsItsBehaviourSays_data();
    void instanceDescribesItselfAsItsBehaviourSays();
    void behaviourIsLookedUpInItsOrder_data();
    void behaviourIsLookedUpInItsOrder();
    void initialisationIsAnsweredAsTheBehaviourSays_data();
    void initialisationIsAnsweredAsTheBehaviourSays();
    void connectIsAnsweredAsTheBehaviourSays_data();
    void connectIsAnsweredAsTheBehaviourSays();
    void toolFollowsItsDeviceAndAnswersItsInit_data();
    void toolFollowsItsDeviceAndAnswersItsInit();
    void toolOnTwoDevicesIsUpOnlyWhenBothAre_data();
    void toolOnTwoDevicesIsUpOnlyWhenBothAre();
    void recurrentCommandTakesTestRepliesUntilItsStop();
    void openOrderEndsWithAnErrorOnRequest();
    void benchWritesElementFilesAndGivesTheConfiguration();

private:
    //! Builds an instance of \a pluginId through the manager; its element, null on failure.
    pDElement build(const QUuid &pluginId, const QUuid &objectId, const QJsonObject &behaviour = {});
    //! The manager's initialisation of \a objectId; its answer, or -1 when none came within \a timeoutMs.
    int initialise(const QUuid &objectId, const QVariantMap &lowers = {}, const QVariantMap &parameters = {},
                   int timeoutMs = StationTest::c_eventuallyMs);
    //! A connected device on a fresh id.
    pDElement connectedDevice(QUuid &deviceId);
    //! An initialised tool of \a behaviour on a connected device, and a sender that addresses it.
    struct LiveTool
    {
        QUuid deviceId;
        pDElement device;
        QUuid toolId;
        pDElement tool;
        // Shared with m_senders, so the sender outlives the test's local LiveTool and is still
        // there to leave the bus in cleanupTestCase().
        std::shared_ptr<InstructionSender> sender;
    };
    // Returns false as soon as a step fails and leaves live partly filled, so callers check the
    // result before they use its members.
    bool startTool(const QJsonObject &behaviour, LiveTool &live);

    // Declared before the log and the senders, and so destroyed after them: what watches the
    // manager or sits on its bus goes first.
    std::unique_ptr<WorkspaceBench> m_bench;
    // Gathers the initialisation answers of the whole run and is not emptied between tests, so
    // readers pick out emissions by object id.
    SignalLog m_initLog;
    QList<std::shared_ptr<InstructionSender>> m_senders;
};

// The log is attached before any test builds an instance. initialise() learns its result from this
// log alone, so without the watch each call would time out with -1.
void TstWorkspaceTestPlugins::initTestCase()
{
    m_bench = std::make_unique<WorkspaceBench>();
    QVERIFY(m_bench->loadPlugins());
    m_initLog.watch(m_bench->manager().manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
}

void TstWorkspaceTestPlugins::cleanupTestCase()
{
    // The senders leave the bus before the manager that carries it.
    for (const auto &sender : qAsConst(m_senders))
        sender->leaveBus();
    // The tests' own pointers are gone by now, so this drops the last references, after the
    // senders have left the bus and while the bench still exists.
    m_senders.clear();
}

pDElement TstWorkspaceTestPlugins::build(const QUuid &pluginId, const QUuid &objectId, const QJsonObject &behaviour)
{
    // An empty behaviour is not written, which lets the look-up go on to the plug-in id, then "*",
    // then none. A given one has to be in place before create(), because the instance takes its
    // behaviour while it is being built.
    if (!behaviour.isEmpty())
        m_bench->setBehaviour(objectId.toString(), behaviour);
    const pDElement element = m_bench->manager().create(pluginId, objectId).first;
    // The null check comes first so that the wait never dereferences a failed build. A filled
    // command list is the sign that the instance has declared its commands and can be sent
    // instructions.
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return {};
    return element;
}

int TstWorkspaceTestPlugins::initialise(const QUuid &objectId, const QVariantMap &lowers,
                                        const QVariantMap &parameters, int timeoutMs)
{
    // Maps the log to 1 for done, 0 for refused and -1 for no answer yet. The first emission for
    // the id wins, so a second initialise() on the same object would return the earlier result at
    // once. Tests that repeat the request call the slot themselves and count emissions.
    const auto answered = [&] {
        for (const QVariantList &args : m_initLog.emissions(QStringLiteral("initDone"))) {
            if (args.value(0).toUuid() == objectId)
                return args.value(1).toBool() ? 1 : 0;
        }
        return -1;
    };
    // Called by name and queued, so the slot runs from the event loop of the manager's thread and
    // not inside this call. The name and the argument types must match the slot's signature, as
    // they are resolved at run time and not by the compiler.
    QMetaObject::invokeMethod(m_bench->manager().manager(), "sltInitPluginInstance", Qt::QueuedConnection,
                              Q_ARG(QUuid, objectId), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    // The result of the wait is not needed: after a timeout answered() still gives -1, which is
    // what callers expect for silence.
    waitUntil([&] { return answered() >= 0; }, timeoutMs);
    return answered();
}

pDElement TstWorkspaceTestPlugins::connectedDevice(QUuid &deviceId)
{
    // Set before anything can fail, so the caller holds a valid id even when the returned element
    // is null.
    deviceId = QUuid::createUuid();
    const pDElement device = build(WorkspaceBench::c_devicePluginId, deviceId);
    // Anything but 1 fails here, both a refusal (0) and a missing answer (-1).
    if (!device || initialise(deviceId) != 1)
        return {};
    // Initialisation alone does not bring the link up. The bench steers the instance over the bus,
    // so the element shows the new state some time later and has to be waited for.
    m_bench->setConnected(deviceId, true);
    if (!waitUntil([&] { return device->isConnected(); }))
        return {};
    return device;
}

bool TstWorkspaceTestPlugins::startTool(const QJsonObject &behaviour, LiveTool &live)
{
    // The device comes first and is already connected, because the tool takes over its link when
    // it is initialised on it. Both results are checked together further down.
    live.device = connectedDevice(live.deviceId);
    live.toolId = QUuid::createUuid();
    live.tool = build(WorkspaceBench::c_toolPluginId, live.toolId, behaviour);
    if (!live.device || !live.tool)
        return false;
    // Initialised on its device, the tool takes the device's link.
    if (initialise(live.toolId, { { QStringLiteral("device"), live.deviceId.toString() } }) != 1
        || !waitUntil([&] { return live.tool->isConnected(); }))
        return false;
    live.sender = std::make_shared<InstructionSender>();
    // Kept before joinBus() is tried, so a sender that fails to join is also handled by
    // cleanupTestCase().
    m_senders.append(live.sender);
    return live.sender->joinBus(live.toolId);
}

void TstWorkspaceTestPlugins::instanceDescribesItselfAsItsBehaviourSays_data()
{
    QTest::addColumn<QUuid>("pluginId");
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::addColumn<int>("pluginType");
    QTest::addColumn<int>("toolType");
    QTest::addColumn<QString>("pluginName");

    // Gives a value to each key that a description can hold. The test walks these keys and expects
    // every one of them back in the instance data.
    const QJsonObject described = json(R"({"description": {
        "channels": [{"id": "ch1", "name": "ch1"}],
        "parameters": [{"id": "serialNumber", "value": "SN-7"}],
        "presets": [{"id": 1}],
        "channelModel": [{"id": "model"}],
        "driverDefaultParameters": [{"id": "port", "value": 502}],
        "features": {"backup": true}}})");
    // A tool type of -1 is what elements that are not tools report; the device rows expect it too.
    QTest::newRow("driver") << WorkspaceBench::c_driverPluginId << described << int(IPlugin::Driver) << -1
                            << QStringLiteral("TestWsDriver");
    QTest::newRow("device") << WorkspaceBench::c_devicePluginId << described << int(IPlugin::Device) << -1
                            << QStringLiteral("TestWsDevice");
    QTest::newRow("tool, its default type") << WorkspaceBench::c_toolPluginId << described << int(IPlugin::Tool)
                                            << int(IPlugin::Others) << QStringLiteral("TestWsTool");
    // The behaviour carries the type as a plain number, so 5 has to stay equal to
    // IPlugin::BitSocket. The row has no description, so the comparison of description keys runs
    // over nothing.
    QTest::newRow("tool, type from the behaviour")
        << WorkspaceBench::c_toolPluginId << json(R"({"toolType": 5})") << int(IPlugin::Tool) << int(IPlugin::BitSocket)
        << QStringLiteral("TestWsTool");
    // From here on the behaviours are empty: kind, tool type and name come from the variant
    // itself, which is how the variants are told apart.
    QTest::newRow("gpio device") << WorkspaceBench::c_gpioDevicePluginId << QJsonObject() << int(IPlugin::Device)
                                 << -1 << QStringLiteral("TestWsGpioDevice");
    QTest::newRow("gpio tool") << WorkspaceBench::c_gpioToolPluginId << QJsonObject() << int(IPlugin::Tool)
                               << int(IPlugin::Gpio) << QStringLiteral("TestWsGpioTool");
    QTest::newRow("nutrunner") << WorkspaceBench::c_nutrunnerPluginId << QJsonObject() << int(IPlugin::Tool)
                               << int(IPlugin::Tightening) << QStringLiteral("TestWsNutrunner");
    QTest::newRow("riveter") << WorkspaceBench::c_riveterPluginId << QJsonObject() << int(IPlugin::Tool)
                             << int(IPlugin::Tightening) << QStringLiteral("TestWsRiveter");
    QTest::newRow("positioning") << WorkspaceBench::c_positioningPluginId << QJsonObject() << int(IPlugin::Tool)
                                 << int(IPlugin::Positioning) << QStringLiteral("TestWsPositioning");
    QTest::newRow("art") << WorkspaceBench::c_artPluginId << QJsonObject() << int(IPlugin::Tool)
                         << int(IPlugin::Positioning) << QStringLiteral("TestWsArt");
}

void TstWorkspaceTestPlugins::instanceDescribesItselfAsItsBehaviourSays()
{
    QFETCH(QUuid, pluginId);
    QFETCH(QJsonObject, behaviour);
    QFETCH(int, pluginType);
    QFETCH(int, toolType);
    QFETCH(QString, pluginName);

    const QUuid objectId = QUuid::createUuid();
    const pDElement element = build(pluginId, objectId, behaviour);
    QVERIFY(element);
    QCOMPARE(element->pluginType(), pluginType);
    QCOMPARE(element->toolType(), toolType);
    QCOMPARE(element->pluginName(), pluginName);
    QCOMPARE(element->pluginId(), pluginId);

    const QVariantMap data = element->instanceData();
    const QJsonObject description = behaviour.value(QStringLiteral("description")).toObject();
    // Goes over the behaviour's keys and not over the instance data, so further keys in the data
    // do not fail the test. Values are turned back into JSON to compare lists and maps in the form
    // in which they were written.
    for (auto it = description.constBegin(); it != description.constEnd(); ++it)
        QCOMPARE(QJsonValue::fromVariant(data.value(it.key())), it.value());

    // Exactly one record is expected, so an instance that is built twice under the same id fails
    // here.
    const QList<QVariantMap> built = m_bench->records(QStringLiteral("build"), objectId);
    QCOMPARE(built.size(), 1);
    QCOMPARE(built.first().value(QStringLiteral("pluginId")).toUuid(), pluginId);
}

void TstWorkspaceTestPlugins::behaviourIsLookedUpInItsOrder_data()
{
    // The tool type each place gives, -1 where it gives none.
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("byObjectId");
    QTest::addColumn<int>("byPluginId");
    QTest::addColumn<int>("byStar");
    QTest::addColumn<int>("toolType");

    // Each place names a different type, so the result tells which one was used. With 2, 5, 1 and
    // 0 set, a 2 can only come from the element itself. The next rows take away one place at a
    // time.
    QTest::newRow("the element's own first") << 2 << 5 << 1 << 0 << 2;
    QTest::newRow("then by object id") << -1 << 5 << 1 << 0 << 5;
    QTest::newRow("then by plug-in id") << -1 << -1 << 1 << 0 << 1;
    // 0 is a real tool type here, which is why an absent place is marked -1 and the test checks
    // for values below or from 0, not for zero.
    QTest::newRow("then any") << -1 << -1 << -1 << 0 << 0;
    QTest::newRow("else the default") << -1 << -1 << -1 << -1 << int(IPlugin::Others);
}

void TstWorkspaceTestPlugins::behaviourIsLookedUpInItsOrder()
{
    QFETCH(int, own);
    QFETCH(int, byObjectId);
    QFETCH(int, byPluginId);
    QFETCH(int, byStar);
    QFETCH(int, toolType);

    const QUuid objectId = QUuid::createUuid();
    const auto behaviour = [](int type) { return QJsonObject { { QStringLiteral("toolType"), type } }; };
    {
        // As the workspace stores elements.json into the main configuration.
        QWriteLocker locker(&mainConfigurationLock());
        // This is a copy of the nested object, so the changed copy has to be inserted again below.
        // The write lock covers the whole read, change and store, and ends with the block, before
        // the instance is created.
        QJsonObject elements = m_bench->mainConfig()->value(QStringLiteral("elements")).toObject();
        // Every row stores the element, with an empty behaviour when it has none of its own. That
        // lets the test expect the name T1 in each row, and shows that an empty behaviour does not
        // stop the look-up.
        elements.insert(objectId.toString(),
                        WorkspaceBench::element(objectId, WorkspaceBench::c_toolPluginId, QStringLiteral("T1"), {}, {},
                                                own < 0 ? QJsonObject() : behaviour(own)));
        m_bench->mainConfig()->insert(QStringLiteral("elements"), elements);
    }
    if (byObjectId >= 0)
        m_bench->setBehaviour(objectId.toString(), behaviour(byObjectId));
    if (byPluginId >= 0)
        m_bench->setBehaviour(WorkspaceBench::c_toolPluginId.toString(), behaviour(byPluginId));
    if (byStar >= 0)
        m_bench->setBehaviour(QStringLiteral("*"), behaviour(byStar));
    const pDElement element = m_bench->manager().create(WorkspaceBench::c_toolPluginId, objectId).first;
    // Cleared before the first check, because a failed check leaves the function and the entries
    // for the plug-in id and "*" would then reach instances of later tests. The type is read after
    // the clearing, so the instance must have taken its behaviour during create().
    m_bench->clearBehaviours();
    QVERIFY(element);
    QCOMPARE(element->toolType(), toolType);
    QCOMPARE(element->objectName(), QStringLiteral("T1"));
}

void TstWorkspaceTestPlugins::initialisationIsAnsweredAsTheBehaviourSays_data()
{
    QTest::addColumn<QJsonObject>("behaviour");
    // Uses the results of initialise(): 1 done, 0 refused, -1 no answer.
    QTest::addColumn<int>("answer");

    QTest::newRow("default: done") << QJsonObject() << 1;
    QTest::newRow("refused") << json(R"({"initOk": false})") << 0;
    // The delay has to stay below c_eventuallyMs, the time this row waits, or a late answer would
    // be taken for silence.
    QTest::newRow("delayed") << json(R"({"initDelayMs": 200})") << 1;
    QTest::newRow("silent") << json(R"({"initSilent": true})") << -1;
}

void TstWorkspaceTestPlugins::initialisationIsAnsweredAsTheBehaviourSays()
{
    QFETCH(QJsonObject, behaviour);
    QFETCH(int, answer);

    const QUuid objectId = QUuid::createUuid();
    QVERIFY(build(WorkspaceBench::c_devicePluginId, objectId, behaviour));
    // No driver is built under this id. It serves to check how the lower ids are recorded.
    const QUuid driverId = QUuid::createUuid();
    // An id travels as a QUuid or as its text; either is recorded as the text.
    const QVariantMap lowers { { QStringLiteral("driver"), driverId } };
    const QVariantMap parameters { { QStringLiteral("host"), QStringLiteral("127.0.0.1") } };
    // The silent row waits just c_silenceMs, since its wait always runs to the end. The other rows
    // return as soon as the answer arrives.
    QCOMPARE(initialise(objectId, lowers, parameters, answer < 0 ? c_silenceMs : StationTest::c_eventuallyMs),
             answer);

    const QList<QVariantMap> inits = m_bench->records(QStringLiteral("init"), objectId);
    QCOMPARE(inits.size(), 1);
    QCOMPARE(inits.first().value(QStringLiteral("lowerIds")).toMap(),
             (QVariantMap { { QStringLiteral("driver"), driverId.toString() } }));
    QCOMPARE(inits.first().value(QStringLiteral("parameters")).toMap(), parameters);

    // One answer per initialisation, the behaviour's: the framework's own
    // never gets through, and an initialised instance ignores a second request.
    const auto answers = [&] {
        int count = 0;
        for (const QVariantList &args : m_initLog.emissions(QStringLiteral("initDone")))
            count += args.value(0).toUuid() == objectId ? 1 : 0;
        return count;
    };
    QMetaObject::invokeMethod(m_bench->manager().manager(), "sltInitPluginInstance", Qt::QueuedConnection,
                              Q_ARG(QUuid, objectId), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    // The limit is the number of answers already due: 0 in the silent row, 1 in the others. One
    // more within 300 ms fails the test. This wait also gives the second request time to arrive
    // before the records are counted again.
    QVERIFY(!waitUntil([&] { return answers() > (answer < 0 ? 0 : 1); }, c_silenceMs));
    QCOMPARE(m_bench->records(QStringLiteral("init"), objectId).size(), 1);
}

void TstWorkspaceTestPlugins::connectIsAnsweredAsTheBehaviourSays_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariantList>("replies");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("connected");

    const QVariantMap up { { QStringLiteral("connected"), true } };
    const QVariantMap refused { { QStringLiteral("connected"), false } };
    QTest::newRow("connected") << QStringLiteral("connected") << QVariantList { up } << false << true;
    QTest::newRow("refused") << QStringLiteral("refused") << QVariantList { refused } << false << false;
    QTest::newRow("error") << QStringLiteral("error") << QVariantList() << true << false;
    QTest::newRow("silent") << QStringLiteral("silent") << QVariantList() << false << false;
}

void TstWorkspaceTestPlugins::connectIsAnsweredAsTheBehaviourSays()
{
    QFETCH(QString, mode);
    QFETCH(QVariantList, replies);
    QFETCH(bool, error);
    QFETCH(bool, connected);

    const QUuid deviceId = QUuid::createUuid();
    // The device is deliberately simple to set up: connect is answered without a manager's
    // initialisation before it.
    const pDElement device = build(WorkspaceBench::c_devicePluginId, deviceId, { { QStringLiteral("connect"), mode } });
    QVERIFY(device);
    auto sender = std::make_shared<InstructionSender>();
    m_senders.append(sender);
    QVERIFY(sender->joinBus(deviceId));
    const QSharedPointer<Exchange> exchange = sender->send(QStringLiteral("connect"), {}, true);

    // Shows that the instruction reached the instance. Without this, the silent row would also
    // pass if the order had been lost on the way.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value(QStringLiteral("event")) == QLatin1String("instruction")
            && record.value(QStringLiteral("objectId")).toUuid() == deviceId
            && record.value(QStringLiteral("name")) == QLatin1String("connect");
    }));
    // The silent row must see neither reply nor error for the whole wait. In the other rows,
    // errors.isEmpty() != error holds when an error is present exactly if one is expected: for
    // "refused" that means one reply and no error, for "error" no reply and an error.
    if (replies.isEmpty() && !error)
        QVERIFY(!waitUntil([&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, c_silenceMs));
    else
        QVERIFY(waitUntil([&] { return exchange->replies.size() == replies.size() && exchange->errors.isEmpty() != error; }));
    QVariantList got;
    for (const QVariantMap &reply : exchange->replies)
        got.append(reply);
    QCOMPARE(got, replies);
    // The reply and the change of the link are reported separately, so the link may come up after
    // the reply has been seen.
    if (connected)
        QVERIFY(waitUntil([&] { return device->isConnected(); }));
    QCOMPARE(device->isConnected(), connected);
    if (!connected)
        return;

    // Its stop lets the link go.
    QVERIFY(sender->stop(*exchange) != 0);
    // The stop is recorded under the stop's own name, "disconnect", and not under the name of the
    // order it ends.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value(QStringLiteral("event")) == QLatin1String("stop")
            && record.value(QStringLiteral("objectId")).toUuid() == deviceId
            && record.value(QStringLiteral("name")) == QLatin1String("disconnect");
    }));
    QVERIFY(waitUntil([&] { return !device->isConnected(); }));
}

void TstWorkspaceTestPlugins::toolFollowsItsDeviceAndAnswersItsInit_data()
{
    QTest::addColumn<QString>("busInit");
    QTest::addColumn<QString>("getInfo");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("error");

    QTest::newRow("ok") << QStringLiteral("ok") << QString() << QVariantMap { { QStringLiteral("doneOk"), true } }
                        << false;
    // Pairs a refused init with a model name, which shows that getInfo is answered whatever init
    // replied.
    QTest::newRow("refused") << QStringLiteral("refused") << QStringLiteral("QS-1")
                             << QVariantMap { { QStringLiteral("doneOk"), false } } << false;
    QTest::newRow("error") << QStringLiteral("error") << QString() << QVariantMap() << true;
    QTest::newRow("silent") << QStringLiteral("silent") << QString() << QVariantMap() << false;
}

void TstWorkspaceTestPlugins::toolFollowsItsDeviceAndAnswersItsInit()
{
    QFETCH(QString, busInit);
    QFETCH(QString, getInfo);
    QFETCH(QVariantMap, reply);
    QFETCH(bool, error);

    QJsonObject behaviour { { QStringLiteral("busInit"), busInit } };
    if (!getInfo.isEmpty())
        behaviour.insert(QStringLiteral("getInfo"), getInfo);
    LiveTool live;
    QVERIFY(startTool(behaviour, live));
    const QSharedPointer<Exchange> init = live.sender->send(QStringLiteral("init"), {});
    // An empty reply without an error stands for silence. The order then stays open while getInfo
    // is sent, so that row has two open orders on the tool.
    if (reply.isEmpty() && !error) {
        QVERIFY(!waitUntil([&] { return init->ended(); }, c_silenceMs));
    } else {
        QVERIFY(waitUntil([&] { return init->ended(); }));
        QCOMPARE(init->errors.isEmpty(), !error);
        // value(0) gives an empty map when there is no reply, which is what the error row expects,
        // so both kinds of row share this line.
        QCOMPARE(init->replies.value(0), reply);
    }

    const QSharedPointer<Exchange> info = live.sender->send(QStringLiteral("getInfo"), {});
    if (getInfo.isEmpty()) {
        QVERIFY(!waitUntil([&] { return info->ended(); }, c_silenceMs));
    } else {
        QVERIFY(waitUntil([&] { return info->ended(); }));
        QCOMPARE(info->replies.value(0).value(QStringLiteral("deviceInformation")).toMap(),
                 (QVariantMap { { QStringLiteral("modelName"), getInfo } }));
    }

    // The tool's link is its device's.
    m_bench->setConnected(live.deviceId, false);
    // Just the device was steered. The tool gets no command of its own, so its change can only
    // come from following the device.
    QVERIFY(waitUntil([&] { return !live.device->isConnected() && !live.tool->isConnected(); }));
    m_bench->setConnected(live.deviceId, true);
    QVERIFY(waitUntil([&] { return live.device->isConnected() && live.tool->isConnected(); }));
}

void TstWorkspaceTestPlugins::toolOnTwoDevicesIsUpOnlyWhenBothAre_data()
{
    // The roles name one device only: either may be the one named.
    QTest::addColumn<bool>("roleNamesTheConnectedDevice");
    QTest::newRow("role names the connected device") << true;
    QTest::newRow("role names the other device") << false;
}

void TstWorkspaceTestPlugins::toolOnTwoDevicesIsUpOnlyWhenBothAre()
{
    QFETCH(bool, roleNamesTheConnectedDevice);

    QUuid upId;
    const pDElement up = connectedDevice(upId);
    QVERIFY(up);
    const QUuid downId = QUuid::createUuid();
    const pDElement down = build(WorkspaceBench::c_devicePluginId, downId);
    QVERIFY(down);
    // Initialised but never connected at this point, so the tool starts with one device up and one
    // down.
    QCOMPARE(initialise(downId), 1);
    const QUuid toolId = QUuid::createUuid();
    const pDElement tool = build(WorkspaceBench::c_toolPluginId, toolId);
    QVERIFY(tool);
    // Linked below both, as the workspace links a built tool to its lowers.
    QVERIFY(up->addUpperElt(tool));
    // Both links are made before the tool is initialised, so it already has its two devices when
    // it first works out its state.
    QVERIFY(down->addUpperElt(tool));
    const QUuid named = roleNamesTheConnectedDevice ? upId : downId;
    QCOMPARE(initialise(toolId, { { QStringLiteral("device"), named.toString() } }), 1);

    QVERIFY(!waitUntil([&] { return tool->isConnected(); }, c_silenceMs));
    // A change of the device that is up makes the tool look at both again.
    m_bench->setConnected(upId, false);
    // Each change is awaited before the next one is sent, so the device is seen to go down and
    // come up again as two separate changes.
    QVERIFY(waitUntil([&] { return !up->isConnected(); }));
    m_bench->setConnected(upId, true);
    QVERIFY(waitUntil([&] { return up->isConnected(); }));
    QVERIFY(!waitUntil([&] { return tool->isConnected(); }, c_silenceMs));

    // Up with both, and down as soon as either goes.
    m_bench->setConnected(downId, true);
    QVERIFY(waitUntil([&] { return tool->isConnected(); }));
    m_bench->setConnected(upId, false);
    QVERIFY(waitUntil([&] { return !tool->isConnected(); }));
    m_bench->setConnected(upId, true);
    QVERIFY(waitUntil([&] { return tool->isConnected(); }));
    // This time the other device goes, so each of the two has been shown to take the tool down by
    // itself.
    m_bench->setConnected(downId, false);
    QVERIFY(waitUntil([&] { return !tool->isConnected(); }));
}

void TstWorkspaceTestPlugins::recurrentCommandTakesTestRepliesUntilItsStop()
{
    LiveTool live;
    // listenTrigger has both a reply and a stop name: it sends its ack at once and then stays
    // open. getPresetInfo has a reply but no stop name, so that reply ends it.
    QVERIFY(startTool(json(R"({
        "commands": ["listenTrigger", "getPresetInfo"],
        "recurrent": {"listenTrigger": "stopListenTrigger"},
        "replies": {"listenTrigger": [{"ack": true}], "getPresetInfo": [{"presets": [1, 2]}]}})"), live));
    QVERIFY(live.tool->pluginCommandList().contains(QStringLiteral("listenTrigger")));
    const QUuid toolId = live.toolId;
    InstructionSender *sender = live.sender.get();
    const QSharedPointer<Exchange> presets = sender->send(QStringLiteral("getPresetInfo"), {});
    QVERIFY(waitUntil([&] { return presets->ended(); }));
    QCOMPARE(presets->replies.value(0).value(QStringLiteral("presets")).toList(), (QVariantList { 1, 2 }));

    const QVariantMap parameters { { QStringLiteral("channel"), 4 } };
    const QSharedPointer<Exchange> listening = sender->send(QStringLiteral("listenTrigger"), parameters, true);
    // The ack has to be in before the bench replies, so that the second reply can be told from it
    // by count and by place.
    QVERIFY(waitUntil([&] { return listening->replies.size() == 1; }));
    const QVariantMap triggered { { QStringLiteral("triggered"), true } };
    m_bench->reply(toolId, QStringLiteral("listenTrigger"), triggered);
    QVERIFY(waitUntil([&] { return listening->replies.size() == 2; }));
    QCOMPARE(listening->replies.last(), triggered);
    QVERIFY(sender->stop(*listening) != 0);

    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value(QStringLiteral("event")) == QLatin1String("stop")
            && record.value(QStringLiteral("objectId")).toUuid() == toolId;
    }));
    QStringList events;
    qulonglong listenOrder = 0;
    // An empty event name selects the records of every event, in the order in which they were
    // written.
    for (const QVariantMap &record : m_bench->records({}, toolId)) {
        const QString event = record.value(QStringLiteral("event")).toString();
        events.append(event == QLatin1String("instruction") || event == QLatin1String("stop")
                          ? event + QLatin1Char(':') + record.value(QStringLiteral("name")).toString()
                          : event);
        // Matches the instruction and not its stop, which is recorded as stopListenTrigger. The
        // order id kept here is compared when the stop record comes later in the same loop.
        if (record.value(QStringLiteral("name")) == QLatin1String("listenTrigger")) {
            QCOMPARE(record.value(QStringLiteral("parameters")).toMap(), parameters);
            listenOrder = record.value(QStringLiteral("orderId")).toULongLong();
        }
        if (event == QLatin1String("stop"))
            QCOMPARE(record.value(QStringLiteral("orderId")).toULongLong(), listenOrder);
    }
    // The full sequence is compared, so an extra, missing or misplaced record fails. No "delete"
    // is listed because the tool is removed after this check.
    QCOMPARE(events, (QStringList { QStringLiteral("build"), QStringLiteral("init"),
                                    QStringLiteral("instruction:getPresetInfo"),
                                    QStringLiteral("instruction:listenTrigger"),
                                    QStringLiteral("stop:stopListenTrigger") }));
    // Without this, two records lacking an order id would both read as 0 and the comparison in the
    // loop would pass.
    QVERIFY(listenOrder != 0);

    m_bench->manager().remove(toolId);
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value(QStringLiteral("event")) == QLatin1String("delete")
            && record.value(QStringLiteral("objectId")).toUuid() == toolId;
    }));
}

void TstWorkspaceTestPlugins::openOrderEndsWithAnErrorOnRequest()
{
    LiveTool live;
    QVERIFY(startTool(json(R"({"commands": ["checkStatus", "restore"]})"), live));
    const QUuid toolId = live.toolId;
    InstructionSender *sender = live.sender.get();
    // Declared without replies: open until the test answers.
    const QSharedPointer<Exchange> status = sender->send(QStringLiteral("checkStatus"), {});
    const QSharedPointer<Exchange> restore = sender->send(QStringLiteral("restore"), {});
    // Waits for the later of the two instructions, so that both orders are open before the first
    // is ended. Ending checkStatus must then leave restore open to be answered.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value(QStringLiteral("objectId")).toUuid() == toolId
            && record.value(QStringLiteral("name")) == QLatin1String("restore");
    }));
    m_bench->endWithError(toolId, QStringLiteral("checkStatus"));
    QVERIFY(waitUntil([&] { return !status->errors.isEmpty(); }));
    QVERIFY(status->replies.isEmpty());
    const QVariantMap restored { { QStringLiteral("doneOk"), true } };
    m_bench->reply(toolId, QStringLiteral("restore"), restored);
    QVERIFY(waitUntil([&] { return restore->ended(); }));
    // Exactly the one reply is expected: the error given to checkStatus and its ending must not
    // show up in this exchange.
    QCOMPARE(restore->replies, (QList<QVariantMap> { restored }));
}

void TstWorkspaceTestPlugins::benchWritesElementFilesAndGivesTheConfiguration()
{
    const QUuid deviceId = QUuid::createUuid();
    const QUuid toolId = QUuid::createUuid();
    const QJsonArray channels { QJsonObject { { QStringLiteral("id"), QStringLiteral("digitalInput1") } } };
    // A workplace linked to a device, which is linked to a tool by one channel. No instance is
    // built: the test checks the file and the shape that element() and link() give their objects.
    // The tool itself has no entry, just the link to its id.
    const QJsonObject elements {
        { WorkspaceBench::c_workplaceId.toString(),
          WorkspaceBench::element(WorkspaceBench::c_workplaceId, WorkspaceBench::c_workplacePluginId,
                                  QStringLiteral("Workplace"), {}, { WorkspaceBench::link(deviceId) }) },
        { deviceId.toString(),
          WorkspaceBench::element(deviceId, WorkspaceBench::c_devicePluginId, QStringLiteral("D1"), QStringLiteral("Dev"),
                                  { WorkspaceBench::link(toolId, channels) }, json(R"({"connect": "refused"})")) },
    };
    const QString path = m_bench->writeElementsFile(elements);
    QCOMPARE(path, m_bench->elementsFilePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    // Compares the whole tree, so the file has to keep each element, link and behaviour unchanged
    // under "elements".
    QCOMPARE(written.value(QStringLiteral("elements")).toObject(), elements);
    const QJsonObject device = elements.value(deviceId.toString()).toObject();
    QCOMPARE(device.value(QStringLiteral("testBehaviour")).toObject().value(QStringLiteral("connect")).toString(),
             QStringLiteral("refused"));
    QCOMPARE(device.value(QStringLiteral("links")).toArray().first().toObject().value(QStringLiteral("channels")).toArray(),
             channels);

    QVERIFY(m_bench->configuration());
    QVERIFY(m_bench->configuration()->mainConfiguration());
}

// Runs the tests on a QCoreApplication, without a GUI. The moc file is included below because the
// class with its slots is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstWorkspaceTestPlugins)
#include "tst_workspace_test_plugins.moc"
