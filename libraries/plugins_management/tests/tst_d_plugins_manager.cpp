/*
 * Drives one plugins manager through its whole working life: loading plug-ins, answering queries,
 * making and removing instances, and relaying bus messages. Requests are mostly queued to the
 * manager or to an instance, which live on other threads, and the outcome is then read from the
 * shared signal log or polled with a timeout. The manager, its loaded plug-ins and the log carry
 * over from case to case, so log counts are taken relative to a starting value and each case
 * removes the instances it made. Several cases rely on the manager being empty once their own
 * instances are gone.
 */
#include "bus_relay.h"
#include "manager_bench.h"
#include "scripted_peer.h"
#include "signal_log.h"
#include "test_commands.h"
// The test plug-ins' folder holds a header of the same name.
#include "testplugin/include/test_plugin.h"
#include "test_plugin_files.h"
#include "thread_hold.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::BusMessage;
using StationTest::LogCapture;
using StationTest::ScriptedPeer;
using StationTest::SignalLog;

namespace {

// The log is searched by these strings, so they must match the names under which the bench records
// the signals; a mismatch compiles and shows up only as a wait that fails.
const QString created = QStringLiteral("created");
const QString deleted = QStringLiteral("deleted");
const QString allDeleted = QStringLiteral("allDeleted");

} // namespace

// Qt Test runs the private slots in the order they are declared, on one object. The order matters:
// the first cases expect plug-ins without instances, and the last one empties the log.
class TestDPluginsManager : public QObject
{
    Q_OBJECT

private:
    // Returns once the request has its answer. A new instance gives its element and false, an id
    // already in use gives a null element and true, and an unknown plug-in gives a null element
    // and false.
    QPair<pDElement, bool> create(const QUuid &pluginId, const QUuid &objectId) { return m_bench.create(pluginId, objectId); }
    // The instance lives on a thread of its own, so the cases reach its slots and state through
    // queued or blocking calls.
    DAbstractPlugin *instanceOf(const QUuid &objectId) const { return m_bench.instanceOf(objectId); }
    // Does not wait for the instance to end; a case that depends on the end waits for the log or
    // polls isEmpty().
    void remove(const QUuid &objectId) { m_bench.remove(objectId); }

    // The order of the members counts. The manager pointer and the log reference are taken from
    // the bench, so they must come after it, and the directory, declared first, is removed only
    // after the bench is destroyed.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    DPluginsManager *m_manager = m_bench.manager();
    SignalLog &m_log = m_bench.log();

private slots:
    void initTestCase();
    void queriesOfLoadedPlugins();
    void stepTypesResolveToTheFirstAcceptedPlugin();
    void typeNamesListSubTypes();
    void anInstanceRunsOnItsOwnThread();
    void aRepeatedOrUnknownRequestMakesNoRecord();
    void toolTypeQueries();
    void aDeviceFollowsTheRecordsOfItsLowers();
    void anInstanceWithItsOwnWorkerWaitsForItsLink();
    void deletingAnInstanceKeepsTheNameOfAnother();
    void initialisationAndResourcesTravelThroughTheManager();
    void relayCarriesTypesZeroToSix();
    void relayKeepsHelloWordNames();
    void namesOfGoneMessengersAreDropped();
    void relayDropsUnmanagedTypes();
    void queriesRunWhileTheManagerChangesItsTables();
    void deletingTheLastInstanceEndsItsThread();
};

// Runs before the other cases, and Qt Test skips them if it fails, so they may take the eight
// loaded plug-ins for granted.
void TestDPluginsManager::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(m_manager);
    // Asked before the load, the queries answer from no plug-ins without
    // making the factory here: its slots must run on the manager's thread.
    QVERIFY(m_manager->getPluginsName().isEmpty());
    QVERIFY(!m_manager->hasTypeUid(TestPlugins::toolId));
    QVERIFY(m_manager->getUuidListFromType(IPlugin::Step).isEmpty());
    QVERIFY(m_manager->getTypeNamesFromType(IPlugin::Step).isEmpty());
    QVERIFY(!m_manager->hasStepType(QStringLiteral("testStep")));
    QVERIFY(!DPluginFactory::existingInstance());
    const QString path = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(TestPlugins::copyInto(path,
                                  { "plgn_test_tool.dll", "plgn_test_step.dll", "plgn_test_bypass_device.dll",
                                    "plgn_test_panel_tool.dll", "plgn_test_step_ab.dll", "plgn_test_step_bc.dll",
                                    "plgn_test_step_empty.dll", "plgn_test_channel_tool.dll" }));
    auto configuration = pConfigObject::create();
    configuration->insert(QStringLiteral("_hidden_"),
                          QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_root.path() } });
    // The result counts accepted plug-ins: one for each of the eight names copied above.
    QCOMPARE(m_bench.load({ path }, configuration), 8);
    QVERIFY(DPluginFactory::existingInstance());
    QCOMPARE(DPluginFactory::existingInstance()->thread(), m_manager->thread());
}

void TestDPluginsManager::queriesOfLoadedPlugins()
{
    // Loaded plug-ins are not instances.
    QVERIFY(m_manager->isEmpty());
    // hasType() asks about instances, while hasTypeUid() and getUuidListFromType() ask about
    // loaded plug-ins. That is why no tool exists here and yet three tool plug-ins are listed: the
    // plain, the panel and the channel tool.
    QVERIFY(!m_manager->hasType(IPlugin::Tool));
    QCOMPARE(m_manager->getUuidListFromType(IPlugin::Tool).size(), 3);
    QVERIFY(m_manager->hasTypeUid(TestPlugins::toolId));
    QVERIFY(!m_manager->hasTypeUid(QUuid::createUuid()));
    // The eight are the three tools, the four steps and the bypass device.
    QCOMPARE(m_manager->getPluginsName().size(), 8);
    QCOMPARE(m_manager->getPluginsName().value(TestPlugins::bypassDeviceId), QStringLiteral("TestBypassDevice"));
    // This map is keyed by object id, not by plug-in id, so it stays empty until an instance is
    // made.
    QVERIFY(m_manager->getPluginsTypes().isEmpty());
}

void TestDPluginsManager::stepTypesResolveToTheFirstAcceptedPlugin()
{
    // The directory's order decides which was accepted first: read it back.
    const QList<QUuid> steps = m_manager->getUuidListFromType(IPlugin::Step);
    QCOMPARE(steps.size(), 4);
    const int ab = steps.indexOf(TestPlugins::stepAbId);
    const int bc = steps.indexOf(TestPlugins::stepBcId);
    // indexOf() gives -1 for a missing plug-in, and the comparison of the two positions would
    // still pick a winner; both must be found first.
    QVERIFY(ab >= 0 && bc >= 0);
    QCOMPARE(m_manager->getTypeUuidFromStepType(QStringLiteral("B")), ab > bc ? TestPlugins::stepAbId : TestPlugins::stepBcId);
    QCOMPARE(m_manager->getTypeUuidFromStepType(QStringLiteral("A")), TestPlugins::stepAbId);
    // Step types are matched exactly, with no trimming: " C" with its leading space is the
    // registered type, and "C" alone is unknown and gives a null id.
    QCOMPARE(m_manager->getTypeUuidFromStepType(QStringLiteral(" C")), TestPlugins::stepBcId);
    QVERIFY(m_manager->getTypeUuidFromStepType(QStringLiteral("C")).isNull());
    QVERIFY(!m_manager->hasStepType(QStringLiteral("C")));
    QVERIFY(m_manager->hasStepType(QStringLiteral("testStep")));
    // An empty type is a key like the others here and resolves to the plug-in that declares it,
    // rather than counting as not found.
    QCOMPARE(m_manager->getTypeUuidFromStepType(QString()), TestPlugins::stepEmptyId);
}

void TestDPluginsManager::typeNamesListSubTypes()
{
    const QMap<QString, QUuid> names = m_manager->getNamesFromType(IPlugin::Step);
    // QMap sorts its keys, so this comparison holds whatever order the plug-ins were loaded in.
    QCOMPARE(names.keys(), (QStringList { "TestStep", "TestStepAB", "TestStepBC", "TestStepEmpty" }));
    const QMap<QString, QUuid> typeNames = m_manager->getTypeNamesFromType(IPlugin::Step);
    QVERIFY(typeNames.contains(QString()));
    QCOMPARE(typeNames.value(QString()), TestPlugins::stepEmptyId);
    QCOMPARE(typeNames.value(QStringLiteral("A")), TestPlugins::stepAbId);
    QCOMPARE(typeNames.value(QStringLiteral(" C")), TestPlugins::stepBcId);
    // In this map the plain step is listed as "TestStep", its plug-in name, whereas hasStepType()
    // knows it as "testStep". The two lookups do not share their keys.
    QCOMPARE(typeNames.value(QStringLiteral("TestStep")), TestPlugins::stepId);
    QVERIFY(!typeNames.contains(QStringLiteral("C")));
}

void TestDPluginsManager::anInstanceRunsOnItsOwnThread()
{
    const QUuid objectId = QUuid::createUuid();
    const auto [element, doneOk] = create(TestPlugins::toolId, objectId);
    QVERIFY(element);
    QVERIFY(!doneOk);
    QCOMPARE(element->objectId(), objectId);
    QCOMPARE(element->pluginType(), 1416589164);
    // The lookups by id and by name must give the very same shared record, not an equal copy.
    QCOMPARE(m_manager->getElement(objectId), element);
    QCOMPARE(m_manager->getElement(element->objectName()), element);
    QVERIFY(m_manager->hasObject(objectId));
    QVERIFY(m_manager->hasType(IPlugin::Tool));
    QCOMPARE(m_manager->getPluginsTypes().value(objectId), IPlugin::Tool);
    // Polled, because the commands may reach the record after the creation has been answered.
    QTRY_COMPARE_WITH_TIMEOUT(
        element->pluginCommandList(), (QStringList { "connect", "init" }), StationTest::c_eventuallyMs);

    DAbstractPlugin *instance = instanceOf(objectId);
    QVERIFY(instance);
    // toString() starts with a brace, so mid(1, 8) takes the first eight hex digits: an id
    // beginning "{1a2b3c4d-" gives "DAbsPlg-1a2b3c4d(TestTool)".
    const QString name = QStringLiteral("DAbsPlg-%1(TestTool)").arg(objectId.toString().mid(1, 8));
    QCOMPARE(instance->objectName(), name);
    QCOMPARE(instance->thread()->objectName(), name + QStringLiteral("_Thread"));
    QVERIFY(instance->thread() != m_manager->thread());

    QUuid pluginId;
    QCOMPARE(m_manager->getObjectIdFromName(element->objectName(), &pluginId), objectId);
    QCOMPARE(pluginId, TestPlugins::toolId);
    // Starts with a valid id to show that a failed name lookup leaves the caller's plug-in id as
    // it was instead of clearing it.
    QUuid untouched = TestPlugins::stepId;
    QVERIFY(m_manager->getObjectIdFromName(QStringLiteral("unknown"), &untouched).isNull());
    QCOMPARE(untouched, TestPlugins::stepId);
    QVERIFY(!m_manager->getElement(QStringLiteral("unknown")));
    QVERIFY(!m_manager->isObjectConnected(objectId));
    // An unknown id also answers false, so a caller cannot tell from this query alone whether the
    // object exists.
    QVERIFY(!m_manager->isObjectConnected(QUuid::createUuid()));

    remove(objectId);
    // No count is needed, as no earlier case removes an instance. Later cases find old deletions
    // in the log and have to wait for a higher count or poll the manager.
    QVERIFY(m_log.waitFor(deleted));
}

void TestDPluginsManager::aRepeatedOrUnknownRequestMakesNoRecord()
{
    const QUuid objectId = QUuid::createUuid();
    QVERIFY(create(TestPlugins::stepId, objectId).first);
    {
        LogCapture logs;
        const auto [element, doneOk] = create(TestPlugins::stepId, objectId);
        QVERIFY(!element);
        QVERIFY(doneOk);
        QVERIFY(logs.contains(QStringLiteral("Instance already exists for object ID :")));
    }
    {
        LogCapture logs;
        const QUuid unknown = QUuid::createUuid();
        const auto [element, doneOk] = create(QUuid::createUuid(), unknown);
        QVERIFY(!element);
        QVERIFY(!doneOk);
        QVERIFY(logs.contains(QStringLiteral("ERROR: Failed to find library for plugin ID :")));
        QVERIFY(logs.contains(QStringLiteral("ERROR: Failure to create instance of the element")));
        QVERIFY(!m_manager->hasObject(unknown));
    }
    // A new request while the instance of the same id is still going waits
    // for its end: the next run of a sequence makes its steps' elements
    // under the ids the last run's elements still hold while they go.
    const QUuid going = QUuid::createUuid();
    QVERIFY(create(TestPlugins::stepId, going).first);
    DAbstractPlugin *old = instanceOf(going);
    QVERIFY(old);
    // Both counts are taken before the first removal is asked for, so nothing that happens from
    // here on can be missed.
    const int goneBefore = m_log.count(deleted);
    const int createdBefore = m_log.count(created);
    const QUuid later = QUuid::createUuid();
    {
        // Its deletion runs on its own thread: hold that thread so that the
        // instance is certainly still going when the new request arrives.
        StationTest::ThreadHold hold(old);
        QVERIFY(hold.isHeld());
        LogCapture logs;
        remove(going);
        // Queued directly rather than through create(), which would wait for an answer that cannot
        // come while the old instance's thread is held.
        QMetaObject::invokeMethod(m_manager, "sltCreatePluginInstance", Qt::QueuedConnection,
                                  Q_ARG(QUuid, TestPlugins::stepId), Q_ARG(QUuid, going));
        // The factory has taken both requests once a later one has its answer.
        QVERIFY(create(TestPlugins::stepId, later).first);
        hold.release();
        // Two creations are expected after the count was taken: the one under the later id,
        // already answered, and the renewed one, which becomes possible only once the hold is
        // released.
        QVERIFY(m_log.waitFor(created, createdBefore + 2));
        QVERIFY(!logs.contains(QStringLiteral("Instance already exists for object ID :")));
    }
    QVERIFY(m_log.waitFor(deleted, goneBefore + 1));
    // The old instance's end is reported before the new one is made.
    QStringList order;
    for (const SignalLog::Entry &entry : m_log.entries()) {
        // The first argument of both signals is the object id. Filtering on it leaves out the
        // entries of the later instance, which fall in between.
        if ((entry.signal == created || entry.signal == deleted) && entry.arguments.value(0).toUuid() == going)
            order << entry.signal;
    }
    QCOMPARE(order, (QStringList { created, deleted, created }));
    // The last creation is the renewed one, since the later id had its answer before the release.
    // A false flag with a valid element marks an instance that was really made anew.
    const QVariantList renewed = m_log.last(created);
    QVERIFY(renewed.value(1).value<pDElement>());
    QVERIFY(!renewed.value(2).toBool());
    QVERIFY(m_manager->hasObject(going));
    remove(going);
    remove(later);
    // Three ends in all: the old instance, its replacement under the same id, and the later one.
    QVERIFY(m_log.waitFor(deleted, goneBefore + 3));

    // A deletion request for an element never made emits nothing.
    const int deletions = m_log.count(deleted);
    // The unknown id goes first, so its request has been dealt with by the time the deletion of
    // the known id is reported, and that report must be the only new one wanted here.
    remove(QUuid::createUuid());
    remove(objectId);
    QVERIFY(m_log.waitFor(deleted, deletions + 1));
    QCOMPARE(m_log.last(deleted).first().toUuid(), objectId);
}

void TestDPluginsManager::toolTypeQueries()
{
    const QUuid tightening = QUuid::createUuid();
    const QUuid gpio = QUuid::createUuid();
    QVERIFY(create(TestPlugins::channelToolId, tightening).first);
    QVERIFY(create(TestPlugins::panelToolId, gpio).first);
    QCOMPARE(m_manager->getUuidsFromToolType(QStringLiteral("tightening")), QList<QUuid> { tightening });
    // The channel tool is found under both "tightening" and "nope", the panel tool under "gpio"
    // alone. An empty type matches no instance; it does not mean all of them.
    QCOMPARE(m_manager->getUuidsFromToolType(QStringLiteral("nope")), QList<QUuid> { tightening });
    QCOMPARE(m_manager->getUuidsFromToolType(QStringLiteral("gpio")), QList<QUuid> { gpio });
    QVERIFY(m_manager->getUuidsFromToolType(QString()).isEmpty());
    // A connection change of one instance reaches its record through the manager.
    QVERIFY(QMetaObject::invokeMethod(instanceOf(tightening), "sltPluginConnexionChanged", Qt::QueuedConnection,
                                      Q_ARG(bool, true)));
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isObjectConnected(tightening), StationTest::c_eventuallyMs);
    QVERIFY(!m_manager->isObjectConnected(gpio));
    remove(tightening);
    remove(gpio);
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isEmpty(), StationTest::c_eventuallyMs);
}

void TestDPluginsManager::aDeviceFollowsTheRecordsOfItsLowers()
{
    const QUuid driver = QUuid::createUuid();
    const QUuid tool = QUuid::createUuid();
    const QUuid device = QUuid::createUuid();
    QVERIFY(create(TestPlugins::toolId, driver).first);
    QVERIFY(create(TestPlugins::toolId, tool).first);
    QVERIFY(create(TestPlugins::bypassDeviceId, device).first);
    // A failure here must not leave instances to the later cases.
    const auto removeAll = qScopeGuard([&] {
        // The device goes before the two instances it was built on. The macro below returns from
        // this lambda only, so a timeout is recorded as a failure without disturbing the rest of
        // the clean-up.
        for (const QUuid &objectId : { device, tool, driver })
            remove(objectId);
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->isEmpty(), StationTest::c_eventuallyMs);
    });
    // The watch has to be in place before the request is queued, or the answer could come unseen
    // from the other thread.
    m_log.watch(m_manager, &DPluginsManager::sigInstanceInitDone, QStringLiteral("lowersSet"));
    // The first map gives the device its lowers, each role name with the object id of the instance
    // that fills it. The connection states below count for the device only after this is done.
    QMetaObject::invokeMethod(m_manager, "sltInitPluginInstance", Qt::QueuedConnection, Q_ARG(QUuid, device),
                              Q_ARG(QVariantMap, (QVariantMap { { "driver", driver }, { "tool", tool } })),
                              Q_ARG(QVariantMap, QVariantMap()));
    QVERIFY(m_log.waitFor(QStringLiteral("lowersSet")));

    // Another endpoint relays the bus, as in the bus tests: the records are
    // still the manager's.
    const auto restoreRelay = qScopeGuard([this] { setPluginsManagerToConnect(m_manager); });
    StationTest::ScopedBusRelay tap;

    // The returned value says only that the call was queued, not that the state has changed; hence
    // the polling after each use.
    const auto setConnected = [this](const QUuid &objectId, bool connected) {
        return QMetaObject::invokeMethod(instanceOf(objectId), "sltPluginConnexionChanged", Qt::QueuedConnection,
                                         Q_ARG(bool, connected));
    };
    // What the manager relayed has reached the device once both threads
    // have run what they were given.
    const auto deviceConnected = [&] {
        DAbstractPlugin *instance = instanceOf(device);
        // Starts as true so that the check for a device still unconnected cannot pass without the
        // call having run.
        bool connected = true;
        // The order follows the path of the report: the empty call returns once the manager has
        // run what was queued before it, and only then is the device asked. Blocking calls would
        // deadlock if either lived on the calling thread.
        QMetaObject::invokeMethod(m_manager, [] {}, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(instance, [&] { connected = instance->isConnected(); },
                                  Qt::BlockingQueuedConnection);
        return connected;
    };

    QVERIFY(setConnected(driver, true));
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isObjectConnected(driver), StationTest::c_eventuallyMs);
    // One lower out of two is not enough. With the driver up and the tool down the device stays
    // unconnected, with both up it connects, and when the driver drops it goes down again.
    QVERIFY(!deviceConnected());
    QVERIFY(setConnected(tool, true));
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isObjectConnected(device), StationTest::c_eventuallyMs);
    QVERIFY(deviceConnected());
    QVERIFY(setConnected(driver, false));
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isObjectConnected(device), StationTest::c_eventuallyMs);
}

void TestDPluginsManager::anInstanceWithItsOwnWorkerWaitsForItsLink()
{
    const QUuid lower = QUuid::createUuid();
    QVERIFY(create(TestPlugins::toolId, lower).first);
    const auto removeLower = qScopeGuard([&] {
        remove(lower);
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->isEmpty(), StationTest::c_eventuallyMs);
    });
    QVERIFY(QMetaObject::invokeMethod(instanceOf(lower), "sltPluginConnexionChanged", Qt::QueuedConnection,
                                      Q_ARG(bool, true)));
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isObjectConnected(lower), StationTest::c_eventuallyMs);

    // Its lower is up, its own link is not: neither its initialisation nor
    // a report of the lower may count it connected.
    PluginTest::TestWorker worker;
    // Made here on the test's own thread, outside the manager, so its slots can be called
    // directly. The worker is declared first and therefore outlives the plug-in that uses it.
    PluginTest::TestPlugin driver(QStringLiteral("Driver"), QUuid::createUuid(), IPlugin::Driver);
    driver.initLocalDestination(&worker);
    QSignalSpy changes(&driver, &DAbstractPlugin::sigPluginConnectionChanged);
    QVERIFY(driver.setLowers({ { QStringLiteral("device"), lower } }));
    QVERIFY(!driver.isConnected());
    // Reporting a lower that is already up asks the plug-in to work out its state again while its
    // own link is still down. The spy must stay at zero: not even a short change is allowed.
    driver.sltLowersEltConnexionChanged(lower, true);
    QVERIFY(!driver.isConnected());
    QCOMPARE(changes.count(), 0);

    // Once the link is up as well, a report of the lower keeps it up.
    worker.setLinkUp(true);
    // The link change is polled for rather than expected at once.
    QTRY_VERIFY_WITH_TIMEOUT(driver.isConnected(), StationTest::c_eventuallyMs);
    driver.sltLowersEltConnexionChanged(lower, true);
    QVERIFY(driver.isConnected());
}

void TestDPluginsManager::deletingAnInstanceKeepsTheNameOfAnother()
{
    // Without a configured name both tools are named after their plug-in.
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    const pDElement a = create(TestPlugins::toolId, first).first;
    const pDElement b = create(TestPlugins::toolId, second).first;
    QVERIFY(a && b);
    QCOMPARE(a->objectName(), b->objectName());
    // Two records share one name here, and the name leads to the one made last.
    QCOMPARE(m_manager->getObjectIdFromName(a->objectName()), second);

    const int deletions = m_log.count(deleted);
    remove(first);
    QVERIFY(m_log.waitFor(deleted, deletions + 1));
    // Dropping the first record must take away only its own claim on the name. If the name were
    // erased without a look at its owner, the second tool could no longer be found by it.
    QCOMPARE(m_manager->getObjectIdFromName(b->objectName()), second);
    QCOMPARE(m_manager->getElement(b->objectName()), b);
    remove(second);
    QVERIFY(m_log.waitFor(deleted, deletions + 2));
    // The local pointer still holds the record, so its name can be read after the instance has
    // gone.
    QVERIFY(m_manager->getObjectIdFromName(b->objectName()).isNull());
}

void TestDPluginsManager::initialisationAndResourcesTravelThroughTheManager()
{
    const QUuid panel = QUuid::createUuid();
    // No instance is ever made under this id, yet the initialisation below is expected to report
    // success.
    const QUuid device = QUuid::createUuid();
    QVERIFY(create(TestPlugins::panelToolId, panel).first);
    m_log.watch(m_manager, &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    m_log.watch(m_manager, &DPluginsManager::sigLetPluginResource, QStringLiteral("resource"));

    QMetaObject::invokeMethod(m_manager, "sltInitPluginInstance", Qt::QueuedConnection, Q_ARG(QUuid, panel),
                              Q_ARG(QVariantMap, (QVariantMap { { QStringLiteral("device"), device } })),
                              Q_ARG(QVariantMap, QVariantMap()));
    QVERIFY(m_log.waitFor(QStringLiteral("initDone")));
    QCOMPARE(m_log.last(QStringLiteral("initDone")), (QVariantList { panel, true }));

    // The caller's resource request reaches the instances through the factory.
    QMetaObject::invokeMethod(m_manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, panel),
                              Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    QVERIFY(m_log.waitFor(QStringLiteral("resource")));
    const QVariantList resource = m_log.last(QStringLiteral("resource"));
    QCOMPARE(resource.value(0).toUuid(), panel);
    QCOMPARE(resource.value(1).toString(), QStringLiteral("maintenance_panel.qml"));
    const QByteArray content = resource.value(2).toByteArray();
    QVERIFY(content.contains("import \"../panels\""));
    QVERIFY(content.contains("objectName: \"TestPanelTool\""));
    // The content is made for the instance that was asked: its own object id appears in the text.
    QVERIFY(content.contains(panel.toString().toUtf8()));

    const int deletions = m_log.count(deleted);
    remove(panel);
    QVERIFY(m_log.waitFor(deleted, deletions + 1));
}

void TestDPluginsManager::relayCarriesTypesZeroToSix()
{
    ScriptedPeer sender;
    ScriptedPeer probe;
    QVERIFY(sender.connectToRelay());
    QVERIFY(probe.connectToRelay());
    // Both ends are included. The loop counts through the enumerators, so it needs them to be
    // contiguous from Instruction to Command.
    for (int type = IMessenger::Instruction; type <= IMessenger::Command; ++type) {
        // The accented letter shows that text beyond ASCII survives the way through the relay, and
        // the type in the body tells one round's message from the next.
        const QVariantMap body { { QStringLiteral("type"), type }, { QStringLiteral("text"), QStringLiteral("é") } };
        const qulonglong id = sender.send(probe.id(), IMessenger::EnMessageType(type), body);
        const BusMessage received = probe.waitForMessage(IMessenger::EnMessageType(type));
        QCOMPARE(received.id, id);
        QCOMPARE(received.src, sender.id());
        QCOMPARE(received.dst, probe.id());
        QCOMPARE(received.body, body);
    }
}

void TestDPluginsManager::relayKeepsHelloWordNames()
{
    ScriptedPeer sender;
    ScriptedPeer probe;
    QVERIFY(sender.connectToRelay());
    QVERIFY(probe.connectToRelay());
    // Until a messenger has greeted, its trace text is the bare id; afterwards the name follows in
    // brackets.
    QCOMPARE(m_manager->tracePlugin(sender.id()), sender.id().toString());
    sender.send(probe.id(), IMessenger::HelloWord, { { QStringLiteral("name"), QStringLiteral("probe") } });
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->tracePlugin(sender.id()), sender.id().toString() + QStringLiteral(" (probe)"),
        StationTest::c_eventuallyMs);
    // A second greeting from the same sender replaces the name instead of adding to it.
    sender.send(probe.id(), IMessenger::HelloWord, { { QStringLiteral("name"), QStringLiteral("renamed") } });
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->tracePlugin(sender.id()),
        sender.id().toString() + QStringLiteral(" (renamed)"), StationTest::c_eventuallyMs);
    // A later relayed message arrives alone: no HelloWord went through.
    sender.send(probe.id(), IMessenger::Diffusion, {});
    QVERIFY(probe.waitFor(IMessenger::Diffusion));
    QCOMPARE(probe.received().size(), 1);
}

void TestDPluginsManager::namesOfGoneMessengersAreDropped()
{
    // Every run greets with new messengers: the names of those that are gone
    // would otherwise stay for the station's life.
    QObject goneOwner;
    goneOwner.setObjectName(QStringLiteral("GoneRun"));
    QObject stayingOwner;
    stayingOwner.setObjectName(QStringLiteral("StayingRun"));
    QObject nextOwner;
    nextOwner.setObjectName(QStringLiteral("NextRun"));
    // A trace text that differs from the bare id means that the manager holds a name for it.
    const auto named = [this](const QUuid &id) { return m_manager->tracePlugin(id) != id.toString(); };

    QSharedPointer<DMessenger> gone = DMessenger::createAndInitMessenger(QString(), QUuid::createUuid(), &goneOwner);
    // Kept apart, since the messenger can no longer be asked once it is released.
    const QUuid goneId = gone->uuid();
    QVERIFY(gone->connectToManager());
    QTRY_VERIFY_WITH_TIMEOUT(named(goneId), StationTest::c_eventuallyMs);
    const QSharedPointer<DMessenger> staying
        = DMessenger::createAndInitMessenger(QString(), QUuid::createUuid(), &stayingOwner);
    QVERIFY(staying->connectToManager());
    QTRY_VERIFY_WITH_TIMEOUT(named(staying->uuid()), StationTest::c_eventuallyMs);
    gone.reset();

    // The gone name is looked for only after another messenger has greeted, so the case asks that
    // names be dropped by then and not at the very moment a messenger ends.
    const QSharedPointer<DMessenger> next = DMessenger::createAndInitMessenger(QString(), QUuid::createUuid(), &nextOwner);
    QVERIFY(next->connectToManager());
    QTRY_VERIFY_WITH_TIMEOUT(named(next->uuid()), StationTest::c_eventuallyMs);
    QVERIFY(!named(goneId));
    // Guards against the opposite error: dropping old names must spare a messenger that is still
    // there.
    QVERIFY(named(staying->uuid()));
}

void TestDPluginsManager::relayDropsUnmanagedTypes()
{
    ScriptedPeer sender;
    ScriptedPeer probe;
    QVERIFY(sender.connectToRelay());
    QVERIFY(probe.connectToRelay());
    LogCapture logs;
    sender.send(probe.id(), IMessenger::MaxNbr, {});
    sender.send(probe.id(), IMessenger::Undefined, {});
    // A value past the last type is dropped the same way.
    sender.send(probe.id(), IMessenger::EnMessageType(IMessenger::HelloWord + 1), {});
    // A valid message sent last serves as the end mark. Once it has arrived the three before it
    // have been handled, so a single received message proves that they were dropped.
    sender.send(probe.id(), IMessenger::Diffusion, {});
    QVERIFY(probe.waitFor(IMessenger::Diffusion));
    QCOMPARE(probe.received().size(), 1);
    const QList<LogCapture::Line> lines = logs.linesContaining(QStringLiteral("ERROR: Unmanaged message type ="));
    // One line for each dropped message, in the order sent: MaxNbr is 7 and Undefined 8. The third
    // value is one past HelloWord, which is 9, so it reads 10, and with no enumerator to name it
    // the text shows "---".
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.first().message().contains(QStringLiteral("MaxNbr")));
    QVERIFY(lines.first().message().contains(QStringLiteral("( 7 )")));
    QVERIFY(lines.at(1).message().contains(QStringLiteral("Undefined")));
    QVERIFY(lines.at(1).message().contains(QStringLiteral("( 8 )")));
    QVERIFY(lines.last().message().contains(QStringLiteral("---")));
    QVERIFY(lines.last().message().contains(QStringLiteral("( 10 )")));
}

void TestDPluginsManager::queriesRunWhileTheManagerChangesItsTables()
{
    // The manager's thread makes and drops records while this thread reads
    // the same tables, as the main program does.
    QList<QUuid> objectIds;
    for (int i = 0; i < 20; ++i)
        objectIds << QUuid::createUuid();
    int reads = 0;
    // Repeats a full round of reads as the condition of the wait, until the log holds the wanted
    // count or the time runs out. The answers are thrown away: what matters is that the calls
    // overlap with the changes.
    const auto readUntil = [&](const QString &signal, int count) {
        return StationTest::waitUntil([&] {
            for (const QUuid &objectId : objectIds) {
                m_manager->hasObject(objectId);
                m_manager->getElement(objectId);
            }
            m_manager->getPluginsTypes();
            m_manager->getObjectIdFromName(QStringLiteral("TestStep"));
            m_manager->getTypeNamesFromType(IPlugin::Step);
            ++reads;
            return m_log.count(signal) >= count;
        }, StationTest::c_eventuallyMs);
    };
    const int creations = m_log.count(created);
    // All twenty requests are queued without waiting for their answers, so that the tables keep
    // changing while the reads go on.
    for (const QUuid &objectId : objectIds)
        QMetaObject::invokeMethod(m_manager, "sltCreatePluginInstance", Qt::QueuedConnection,
                                  Q_ARG(QUuid, TestPlugins::stepId), Q_ARG(QUuid, objectId));
    QVERIFY(readUntil(created, creations + objectIds.size()));
    const int deletions = m_log.count(deleted);
    for (const QUuid &objectId : objectIds)
        remove(objectId);
    QVERIFY(readUntil(deleted, deletions + objectIds.size()));
    QVERIFY(reads > 0);
    // Not polled: when the twentieth deletion has been reported, the last record must already be
    // out of the tables.
    QVERIFY(m_manager->isEmpty());
}

void TestDPluginsManager::deletingTheLastInstanceEndsItsThread()
{
    const QUuid tool = QUuid::createUuid();
    const QUuid device = QUuid::createUuid();
    QVERIFY(create(TestPlugins::toolId, tool).first);
    QVERIFY(create(TestPlugins::bypassDeviceId, device).first);
    // A QPointer turns null when its object is destroyed, so it shows that the thread object was
    // freed and not merely stopped.
    QPointer<QThread> toolThread = instanceOf(tool)->thread();
    QPointer<QThread> deviceThread = instanceOf(device)->thread();
    QVERIFY(toolThread && deviceThread);
    // A weak reference, because a shared one would itself keep the record alive and the final
    // check could never succeed.
    QWeakPointer<DElement> record = m_manager->getElement(tool).toWeakRef();

    const int deletions = m_log.count(deleted);
    const int ends = m_log.count(allDeleted);
    remove(tool);
    QVERIFY(m_log.waitFor(deleted, deletions + 1));
    QCOMPARE(m_log.last(deleted).first().toUuid(), tool);
    QTRY_VERIFY_WITH_TIMEOUT(toolThread.isNull(), StationTest::c_eventuallyMs);
    // The signal for all instances gone must not come while the device is still there; removing
    // one of two leaves the count unchanged.
    QCOMPARE(m_log.count(allDeleted), ends);

    remove(device);
    QVERIFY(m_log.waitFor(allDeleted, ends + 1));
    // Both signals are waited for by count, so the case does not depend on which of them comes
    // first.
    QVERIFY(m_log.waitFor(deleted, deletions + 2));
    QTRY_VERIFY_WITH_TIMEOUT(deviceThread.isNull(), StationTest::c_eventuallyMs);
    QVERIFY(m_manager->isEmpty());
    QCOMPARE(m_log.count(allDeleted), ends + 1);
    // The record is freed once the last caller's copy (here, the log's) goes.
    m_log.clear();
    QTRY_VERIFY_WITH_TIMEOUT(record.isNull(), StationTest::c_eventuallyMs);
}

// Runs with a core application and no GUI, which is enough for the queued calls and timed waits
// used here.
QTEST_GUILESS_MAIN(TestDPluginsManager)
#include "tst_d_plugins_manager.moc"
