/*
 * Runs plug-in instances against a message relay and checks what they answer, store and signal.
 * For each test, init builds a relay, a peer that sends instructions, a peer that collects errors,
 * and a temporary directory; cleanup takes them down in reverse. Simple cases call slots of an
 * instance living on the test's thread, while the message cases place it on a thread of its own
 * and enter that thread only through blocking calls. The remaining tests cover the layered
 * configuration and its shared lock, resource filling, bypass forwarding and the tightening tool's
 * commands.
 */
#include "bus_relay.h"
#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <plugins_management/tightening/d_cmd_start_tightening.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/json/json_tools.h>
#include <test_support/log_capture.h>
#include "scripted_peer.h"
#include "test_commands.h"
#include "test_plugin.h"
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QReadLocker>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace PluginTest;
using StationTest::BusMessage;
using StationTest::ScriptedPeer;

namespace {

// The plug-in UUID lives in another translation unit: read it once the program runs.
#define c_pluginId (TestPlugin::c_pluginUuid.toString(QUuid::WithBraces))

void writeJson(const QString &path, const QJsonObject &object)
{
    // A failed check returns from this helper alone: it marks the test as failed, but the caller
    // goes on to its next statement.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

QMap<QString, QJsonObject> byName(const QJsonArray &items)
{
    // Turns an array of described items into a map, so tests can look one up by name and compare
    // sorted keys. With a repeated name the last item stays.
    QMap<QString, QJsonObject> named;
    for (const QJsonValue &item : items)
        named.insert(item.toObject().value("name").toString(), item.toObject());
    return named;
}

//! A tool's own "startTightening": answers {"own": true} at once.
class OwnStart : public DAbstractCommand
{
public:
    explicit OwnStart(QObject *parent, const QVariantMap &parameters = {})
        : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
    {
        setDescription(QStringLiteral("Own start"));
        declareAResult(QStringLiteral("own"), QStringLiteral("bool"), QStringLiteral("Own command ran"), QVariant());
    }
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override
    {
        // The clone gets the prototype's parent but is owned by the shared pointer.
        return QSharedPointer<OwnStart>::create(parent(), parameters);
    }
    bool executeTheCommand() override
    {
        const bool ok = commandExecute();
        bool done = false;
        commandUpdateResult(QStringLiteral("own"), true);
        commandFinish(done);
        return ok;
    }
};

//! A tightening tool that declares only what a test asks for.
class TestTool : public DAbstractTighteningTool
{
public:
    // The default null UUID makes a root object; a test that sends instructions must pass a real
    // one.
    explicit TestTool(const QUuid &objectId = QUuid(), bool ownStart = false)
        : DAbstractTighteningTool(QUuid(QStringLiteral("{a1b2c3d4-0000-4000-8000-000000000001}")),
                                  QStringLiteral("TestTool"), versionFromString(QStringLiteral("1.0"), nullptr, '.'),
                                  objectId)
        , m_ownStart(ownStart)
    {
    }
    // The flag is passed on, so an instance declares the same commands as the object it was made
    // from.
    IPlugin *createInstance(const QUuid &objectUuid) const override { return new TestTool(objectUuid, m_ownStart); }
    const char *pluginSubTypeName() const override { return "testTool"; }

protected:
    void initPluginCommands() override
    {
        // A tool's own "startTightening" replaces the generic one.
        if (m_ownStart)
            declareInstructionCommand(new OwnStart(this));
        // Emitted after the declaration, so the announced names include the tool's own command.
        emit sigCommandsInitDone(objectUuid(), commandNames());
    }

private:
    bool m_ownStart;
};

} // namespace

// QtTest calls initTestCase once, then init and cleanup around each test, and around every row of
// a data-driven one. No bus state or file is therefore carried from one test to the next.
class TestDAbstractPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identityAndConnectionFollowTheType_data();
    void identityAndConnectionFollowTheType();
    void laterDeclarationReplacesTheEarlier();
    void propertiesAreSetOnlyWhenAllowed();
    void nameFallsBackToTheUuid();

    void layersMergeInOrder();
    void foreignInstanceFileIsIgnored();
    void elementWithoutSectionAnswersFalse();
    void writesGoIntoTheElementSection();
    void instancesOnTheirThreadsLoseNoWrite();
    void sectionMadeByTheInstanceGoesWithIt();

    void initialisationSetsObjectIds();
    void refusedParameterLeavesTheInstanceReinitialisable();
    void parametersMergeWithoutReplacing();
    void connectionFollowsItsReports();

    void instructionsAreAnsweredAsTheTableSays();
    void stopInstructionsReachTheRunningOrders();
    void goesWithOrdersRunningAndFinished();

    void resourceIsFittedToTheInstance();
    void resourceEscapesQuotesInNames();
    void missingOrForeignResourceRequests();

    void bypassForwardsOnlyTheLowerReplies();
    void bypassWithoutASingleLowerRefuses();

    void toolDeclaresTheGenericTighteningCommands();
    void toolOwnStartReplacesTheGenericOne();
    void toolRunsItsOwnStartAndTheGenericStop();

private:
    //! Sends \a commandName to \a plugin and returns the acknowledgement it got.
    BusMessage instruct(TestPlugin *plugin, const QString &commandName, const QVariantMap &parameters = {});

    StationTest::ScopedBusRelay *m_relay = nullptr;
    ScriptedPeer *m_caller = nullptr;
    // Connected under the bus error id, so the Error messages that instances send arrive here and
    // not at the caller.
    ScriptedPeer *m_errors = nullptr;
    QTemporaryDir *m_directory = nullptr;
};

void TestDAbstractPlugin::initTestCase()
{
    // These enums travel as arguments between threads, and a queued call can copy only types that
    // are registered under the name used in the signature.
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
}

void TestDAbstractPlugin::init()
{
    // The relay comes first, because both peers connect to it a few lines below.
    m_relay = new StationTest::ScopedBusRelay;
    m_caller = new ScriptedPeer;
    m_errors = new ScriptedPeer(C_busErrorId);
    QVERIFY(m_caller->connectToRelay());
    QVERIFY(m_errors->connectToRelay());
    m_directory = new QTemporaryDir;
    QVERIFY(m_directory->isValid());
}

void TestDAbstractPlugin::cleanup()
{
    // Reverse order of creation, so the peers are gone before the relay they are connected to.
    // QtTest calls this after a failed test too.
    delete m_directory;
    delete m_errors;
    delete m_caller;
    delete m_relay;
}

BusMessage TestDAbstractPlugin::instruct(TestPlugin *plugin, const QString &commandName,
                                         const QVariantMap &parameters)
{
    // Received messages pile up during a test, so the wait below is for one more than the count
    // taken before sending.
    const int before = m_caller->received(IMessenger::Acknowledge).size();
    const qulonglong id = m_caller->send(plugin->objectId(), IMessenger::Instruction,
                                         { { QStringLiteral("parentOrderId"), 0 },
                                           { QStringLiteral("commandName"), commandName },
                                           { QStringLiteral("instructionParameters"), parameters },
                                           { QStringLiteral("replyTimeout"), 9000 } });
    const BusMessage ack = m_caller->waitForMessage(IMessenger::Acknowledge, before + 1);
    // An acknowledgement that belongs to another instruction is replaced by an empty message,
    // which the callers detect with isValid().
    if (ack.body.value(QStringLiteral("originalMessageId")).toULongLong() != id)
        return {};
    return ack;
}

// ------------------------------------------------------------------ identity

void TestDAbstractPlugin::identityAndConnectionFollowTheType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("connected");
    // A step has no hardware to wait for in this table: it counts as connected from construction,
    // while the other three types start disconnected.
    QTest::newRow("Step") << int(IPlugin::Step) << true;
    QTest::newRow("Tool") << int(IPlugin::Tool) << false;
    QTest::newRow("Devi") << int(IPlugin::Device) << false;
    QTest::newRow("Driv") << int(IPlugin::Driver) << false;
}

void TestDAbstractPlugin::identityAndConnectionFollowTheType()
{
    QFETCH(int, type);
    QFETCH(bool, connected);
    const QUuid id = QUuid::createUuid();
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Type(type));
    QCOMPARE(plugin.isConnected(), connected);
    QCOMPARE(int(plugin.pluginType()), type);
    QCOMPARE(plugin.objectUuid(), id);
    // The version given as "1.0" is written with three parts, and the string joins it to the
    // plug-in UUID with a comma.
    QCOMPARE(plugin.compatibilityString(), c_pluginId + QStringLiteral(",1.0.0"));
    QVERIFY(plugin.objectName().startsWith(QStringLiteral("DAbsPlg-")));
    // An instance identifies itself by its object UUID; the root object further down falls back to
    // the plug-in UUID.
    QVERIFY(plugin.getDebugIdentification().endsWith(QStringLiteral(" (obj:") + id.toString() + ')'));

    // A root object has no object UUID and no messenger.
    TestPlugin root(QStringLiteral("Plug"), QUuid(), IPlugin::Type(type));
    QVERIFY(!root.messenger());
    QVERIFY(root.getDebugIdentification().endsWith(QStringLiteral(" (plg:") + c_pluginId + ')'));
    QCOMPARE(DAbstractPlugin::fromIPlugin(static_cast<IPlugin *>(&root)), &root);

    // Slots broadcast to every instance act only on their own UUID.
    QSignalSpy declared(&plugin, &DAbstractPlugin::sigCommandsInitDone);
    plugin.sltInitPluginsCommands(QUuid::createUuid());
    plugin.sltKillInstance(QUuid::createUuid());
    // If the foreign UUID had scheduled a deletion, it would happen here, inside the test, instead
    // of passing unnoticed.
    QCoreApplication::sendPostedEvents(&plugin, QEvent::DeferredDelete);
    QCOMPARE(declared.count(), 0);
    plugin.sltInitPluginsCommands(id);
    QCOMPARE(declared.count(), 1);
}

void TestDAbstractPlugin::laterDeclarationReplacesTheEarlier()
{
    TestPlugin plugin(QStringLiteral("Plug"));
    plugin.initAbstractCommands();
    plugin.declareInstructionCommand(new ReadCommand({}, &plugin));
    plugin.initAbstractCommands();
    QCOMPARE(plugin.commandNames(), QStringList({ "connect", "init", "read" }));
    // Redeclaring "connect" and "init" moves them behind "read", so this list shows the order of
    // the last declarations, while commandNames() above is sorted. No name appears twice.
    QCOMPARE(plugin.getFunctions(false), QStringList({ "read", "connect", "init" }));
    // With the flag set each entry is the command, a semicolon and its stop command, which is
    // empty for "read" and "init".
    QCOMPARE(plugin.getFunctions(true), QStringList({ "read;", "connect;disconnect", "init;" }));

    StationTest::LogCapture log;
    // A null command is logged and otherwise ignored; the next calls check that unknown names give
    // empty answers.
    plugin.declareInstructionCommand(nullptr);
    QVERIFY(log.contains(QStringLiteral("DAbstractPlugin::declareInstructionCommand: command is null")));
    QVERIFY(plugin.getFunctionDescription(QStringLiteral("nope")).isEmpty());
    QVERIFY(log.contains(QStringLiteral("ERROR: No available command with this name")));
    QVERIFY(plugin.getCommandParameters(QStringLiteral("nope")).isEmpty());
}

void TestDAbstractPlugin::propertiesAreSetOnlyWhenAllowed()
{
    TestPlugin plugin(QStringLiteral("Plug"));
    QSignalSpy updated(&plugin, &DAbstractPlugin::sigPropertyUpdated);
    QVERIFY(plugin.setProperty(QStringLiteral("p"), 1));
    // An existing property is kept unless the third argument allows overwriting, so the 2 is
    // refused and the 3 further down is accepted.
    QVERIFY(!plugin.setProperty(QStringLiteral("p"), 2));
    QCOMPARE(plugin.getProperty(QStringLiteral("p")).toInt(), 1);
    QVERIFY(plugin.setProperty(QStringLiteral("p"), 3, true));
    QCOMPARE(plugin.getProperty(QStringLiteral("p")).toInt(), 3);
    // updateProperty is the reverse case: it changes only what exists, so "q" is neither created
    // nor signalled.
    QVERIFY(!plugin.updateProperty(QStringLiteral("q"), 1));
    QVERIFY(!plugin.containsProperty(QStringLiteral("q")));
    // Three successful or refused setProperty calls have gone by without a signal; only a
    // successful updateProperty emits one.
    QCOMPARE(updated.count(), 0);
    QVERIFY(plugin.updateProperty(QStringLiteral("p"), 4));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(plugin.getProperty(QStringLiteral("missing"), QVariant(7)).toInt(), 7);
}

void TestDAbstractPlugin::nameFallsBackToTheUuid()
{
    const QUuid id = QUuid::createUuid();
    TestPlugin named(QStringLiteral("Plug"), id, IPlugin::Tool);
    QCOMPARE(named.getName(), QStringLiteral("Plug"));

    const QUuid otherId = QUuid::createUuid();
    TestPlugin anonymous(QString(), otherId, IPlugin::Tool);
    StationTest::LogCapture log;
    // With an empty name the object UUID stands in, so the caller still gets something to show,
    // and the log tells why.
    QCOMPARE(anonymous.getName(), otherId.toString());
    QVERIFY(log.contains(QStringLiteral("WARNING: Name of plugin")));
    QVERIFY(log.contains(QStringLiteral("not found!")));
}

// ------------------------------------------------------- configuration layers

void TestDAbstractPlugin::layersMergeInOrder()
{
    const QUuid id = QUuid::createUuid();
    const QString objId = id.toString();
    const QString root = m_directory->path();
    // The lowest layer is the file under the plug-in's UUID, shared by all its instances. The next
    // one lies under the object's UUID, and the element's section in the main configuration comes
    // last.
    writeJson(root + "/plugins/" + c_pluginId + "/config_plugin.json",
              { { "plgId", c_pluginId }, { "a", "plugin" }, { "b", "plugin" }, { "c", "plugin" } });
    writeJson(root + "/plugins/" + objId + "/config_plugin.json",
              { { "plgId", c_pluginId }, { "b", "instance" }, { "c", "instance" } });
    auto config = QSharedPointer<QJsonObject>::create(QJsonObject {
        { "_hidden_", QJsonObject { { "configurationDirectoryPath", root } } },
        { "elements", QJsonObject { { objId, QJsonObject { { "plgId", c_pluginId }, { "c", "section" },
                                                            { "name", "Screwer" } } } } } });

    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    QVERIFY(plugin.setMainConfig(config));
    // "a" stands only in the shared file, "b" is overridden by the instance file, and "c" by all
    // layers up to the section. Each value names the layer that won.
    QCOMPARE(plugin.getInPluginConfig("a", QJsonValue()).toString(), QStringLiteral("plugin"));
    QCOMPARE(plugin.getInPluginConfig("b", QJsonValue()).toString(), QStringLiteral("instance"));
    QCOMPARE(plugin.getInPluginConfig("c", QJsonValue()).toString(), QStringLiteral("section"));
    // The object's UUID and version are in none of the layers; the instance adds them to the
    // merged tree itself.
    QCOMPARE(plugin.getInPluginConfig("objId", QJsonValue()).toString(), objId);
    QCOMPARE(plugin.getInPluginConfig("version", QJsonValue()).toString(), QStringLiteral("1.0.0"));
    // A "name" from the configuration wins over the "Plug" given to the constructor.
    QCOMPARE(plugin.getName(), QStringLiteral("Screwer"));
    // A property found in the tree is the JSON value itself.
    QCOMPARE(plugin.getProperty("name").userType(), qMetaTypeId<QJsonValue>());
    QVERIFY(plugin.containsProperty("c"));

    // Starts as true, so the check below proves that the lookup really wrote false.
    bool found = true;
    QCOMPARE(plugin.getInPluginConfig("no.such.key", 5, &found).toInt(), 5);
    QVERIFY(!found);
    QCOMPARE(plugin.getPluginConfigKey(), QStringLiteral("elements.") + objId);
}

void TestDAbstractPlugin::foreignInstanceFileIsIgnored()
{
    const QUuid id = QUuid::createUuid();
    const QString root = m_directory->path();
    writeJson(root + "/plugins/" + c_pluginId + "/config_plugin.json", { { "plgId", c_pluginId }, { "a", "plugin" } });
    // The file lies at the right path for this object but names another plug-in in "plgId". The
    // whole file is then skipped, and "a" keeps the value of the shared layer.
    writeJson(root + "/plugins/" + id.toString() + "/config_plugin.json",
              { { "plgId", QUuid::createUuid().toString() }, { "a", "foreign" } });
    auto config = QSharedPointer<QJsonObject>::create(QJsonObject {
        { "_hidden_", QJsonObject { { "configurationDirectoryPath", root } } },
        { "elements", QJsonObject { { id.toString(), QJsonObject { { "plgId", c_pluginId } } } } } });

    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    plugin.setMainConfig(config);
    QCOMPARE(plugin.getInPluginConfig("a", QJsonValue()).toString(), QStringLiteral("plugin"));
}

void TestDAbstractPlugin::elementWithoutSectionAnswersFalse()
{
    TestPlugin plugin(QStringLiteral("Plug"), QUuid::createUuid(), IPlugin::Tool);
    // Both a null configuration and one without this element answer false, since there is no
    // section to take over.
    QVERIFY(!plugin.setMainConfig({}));
    QVERIFY(!plugin.setMainConfig(QSharedPointer<QJsonObject>::create()));
    // The tree still holds the identity.
    QCOMPARE(plugin.getInPluginConfig("plgId", QJsonValue()).toString(), c_pluginId);

    TestPlugin root(QStringLiteral("Plug"), QUuid(), IPlugin::Tool);
    StationTest::LogCapture log;
    // Without a main configuration the read still returns the caller's default, and the log
    // carries a warning.
    QCOMPARE(root.getInMainConfig("x", 1).toInt(), 1);
    QVERIFY(log.contains(QStringLiteral("WARNING: main config object not defined yet")));
    // A root object has no element section to look for, so the same empty configuration that an
    // instance refuses is accepted here.
    QVERIFY(root.setMainConfig(QSharedPointer<QJsonObject>::create()));
    // A root object builds no tree: its writes stop there.
    QVERIFY(!root.setInPluginConfig("x", 1));
    QVERIFY(log.contains(QStringLiteral("ERROR: DAbstractPlugin::setInPluginConfig: m_pluginConfig is null")));
}

void TestDAbstractPlugin::writesGoIntoTheElementSection()
{
    const QUuid id = QUuid::createUuid();
    // There is no "elements" object yet: the write below has to create it and the element's
    // section inside it.
    auto config = QSharedPointer<QJsonObject>::create(QJsonObject { { "station", QJsonObject { { "x", 1 } } } });
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    plugin.setMainConfig(config);

    const QJsonArray parameters { QJsonObject { { "id", "speed" }, { "value", 3 } } };
    QVERIFY(plugin.setInPluginConfig("parameters", parameters));
    bool found = false;
    // Read back from the shared configuration and not through the instance, to prove that the
    // write left the instance's own tree.
    const QJsonValue written = JsonTools::getValue(config, "elements." + id.toString() + ".parameters", &found);
    QVERIFY(found);
    QCOMPARE(written.toArray(), parameters);

    QVERIFY(plugin.setInMainConfig("station.x", 2));
    QCOMPARE(plugin.getInMainConfig("station.x", QJsonValue()).toInt(), 2);
    // Writing to the main configuration changes existing keys only: "station.x" is accepted,
    // "station.y" is refused.
    QVERIFY(!plugin.setInMainConfig("station.y", 2));

    StationTest::LogCapture log;
    // An undefined default comes back as undefined and is not turned into null, so a caller can
    // still recognise the missing key.
    QCOMPARE(plugin.getInMainConfig("station.z", QJsonValue(QJsonValue::Undefined)).type(), QJsonValue::Undefined);
    QVERIFY(log.contains(QStringLiteral("is not found in the main configuration, so use default value:")));
}

void TestDAbstractPlugin::instancesOnTheirThreadsLoseNoWrite()
{
    // Every write copies and reassigns the top-level object: unguarded,
    // writers on other threads lose each other's elements.
    auto config = QSharedPointer<QJsonObject>::create();
    constexpr int instances = 4;
    constexpr int writes = 200;
    std::vector<std::unique_ptr<PluginOnThread>> plugins;
    for (int i = 0; i < instances; ++i) {
        plugins.push_back(std::make_unique<PluginOnThread>(QStringLiteral("P%1").arg(i)));
        TestPlugin *plugin = plugins.back()->get();
        // Blocking, so every instance has the configuration before the first writer starts.
        plugin->runHere([plugin, config] { plugin->setMainConfig(config); });
    }
    QAtomicInt finished;
    for (const auto &plugin : plugins) {
        TestPlugin *instance = plugin->get();
        // Each instance lives on another thread, so this call is queued and returns at once. All
        // the loops can then run at the same time, which the test needs to provoke lost writes.
        QMetaObject::invokeMethod(instance, [instance, &finished] {
            for (int n = 0; n < writes; ++n) {
                // n % 10 reuses the ten names "k0" to "k9", so 200 writes leave ten keys in the
                // instance's section.
                instance->setInPluginConfig(QStringLiteral("k%1").arg(n % 10), n);
                instance->getInMainConfig(QStringLiteral("elements"), QJsonValue());
            }
            finished.ref();
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.loadAcquire(), instances, StationTest::c_eventuallyMs);
    // The object is shared with the plug-in threads, so even the test reads it under the lock.
    QReadLocker locker(&mainConfigurationLock());
    const QJsonObject elements = config->value(QStringLiteral("elements")).toObject();
    // Four elements with ten keys each must remain. The count of ten also shows that the identity
    // added to the merged tree is not written into the section.
    QCOMPARE(elements.size(), instances);
    for (const auto &plugin : plugins)
        QCOMPARE(elements.value(plugin->get()->objectUuid().toString()).toObject().size(), 10);
}

void TestDAbstractPlugin::sectionMadeByTheInstanceGoesWithIt()
{
    // A step's instance of one run writes a section of its own; a tool's
    // section came from the element file and belongs to the workspace.
    const QUuid stepId = QUuid::createUuid();
    const QUuid toolId = QUuid::createUuid();
    auto config = QSharedPointer<QJsonObject>::create(QJsonObject {
        { "elements", QJsonObject { { toolId.toString(), QJsonObject { { "name", "T1" } } } } } });
    {
        TestPlugin step(QStringLiteral("Step"), stepId, IPlugin::Step);
        TestPlugin tool(QStringLiteral("Tool"), toolId, IPlugin::Tool);
        step.setMainConfig(config);
        tool.setMainConfig(config);
        QVERIFY(step.setInPluginConfig("parameters", 1));
        // By the second write the section already exists, but it must still count as made by this
        // instance.
        QVERIFY(step.setInPluginConfig("parameters", 2));
        QVERIFY(tool.setInPluginConfig("parameters", 3));
        // Declared after both instances, so at the end of the block the lock is released before
        // their destructors run and the step's section is removed.
        QReadLocker locker(&mainConfigurationLock());
        QVERIFY(config->value("elements").toObject().contains(stepId.toString()));
    }
    QReadLocker locker(&mainConfigurationLock());
    const QJsonObject elements = config->value("elements").toObject();
    QVERIFY(!elements.contains(stepId.toString()));
    // The tool's section outlives the tool, with the original name and the parameter it wrote.
    const QJsonObject tool = elements.value(toolId.toString()).toObject();
    QCOMPARE(tool.value("name").toString(), QStringLiteral("T1"));
    QCOMPARE(tool.value("parameters").toInt(), 3);
}

// ------------------------------------------------------------ initialisation

void TestDAbstractPlugin::initialisationSetsObjectIds()
{
    const QUuid id = QUuid::createUuid();
    const QUuid device = QUuid::createUuid();
    // A plain plug-in class: nothing but the initialisation fills "objectIds".
    TestTool plugin(id);
    QVERIFY(!plugin.getFromParameters("objectIds").isValid());
    plugin.setMainConfig(QSharedPointer<QJsonObject>::create());
    QSignalSpy done(&plugin, &DAbstractPlugin::sigInstanceInitDone);

    // A request for another object must do nothing: no signal is sent, and the device is not taken
    // over.
    plugin.sltInitPluginInstance(QUuid::createUuid(), { { "device", device } }, {});
    QCOMPARE(done.count(), 0);
    // The "Me" sent along is a foreign UUID; the instance replaces it with its own, while the
    // device is kept as given.
    plugin.sltInitPluginInstance(id, { { "device", device }, { "Me", QUuid::createUuid() } }, { { "k", 1 } });
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toUuid(), id);
    QCOMPARE(done.at(0).at(1).toBool(), true);
    QCOMPARE(plugin.getFromParameters("objectIds").toMap(), (QVariantMap { { "Me", id }, { "device", device } }));
    // Sorted by key, with uppercase before lowercase, so "Me" comes first.
    QCOMPARE(plugin.getRoles(), QStringList({ "Me", "device" }));
    QCOMPARE(plugin.getFromParameters("k").toInt(), 1);

    // Once initialised, a further request is ignored and not reported again, so the count stays at
    // one.
    plugin.sltInitPluginInstance(id, {}, {});
    QCOMPARE(done.count(), 1);
}

void TestDAbstractPlugin::refusedParameterLeavesTheInstanceReinitialisable()
{
    const QUuid id = QUuid::createUuid();
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    QSignalSpy done(&plugin, &DAbstractPlugin::sigInstanceInitDone);
    // Without a main configuration every parameter is refused.
    plugin.sltInitPluginInstance(id, { { "device", QUuid::createUuid() } }, { { "a", 1 } });
    // The refusal is still reported, with false, so whoever asked is not left waiting.
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).toBool(), false);
    QVERIFY(!plugin.isInitDone());
    QVERIFY(plugin.getRoles().isEmpty());
    // TestPlugin's constructor already puts "Me" into "objectIds", so the check is for the
    // device's absence and not for an empty map.
    QVERIFY(!plugin.getFromParameters("objectIds").toMap().contains("device"));

    plugin.setMainConfig(QSharedPointer<QJsonObject>::create());
    // The failed attempt must not have marked the instance as initialised, or this second request
    // would be ignored.
    plugin.sltInitPluginInstance(id, {}, { { "a", 1 } });
    QCOMPARE(done.count(), 2);
    QCOMPARE(done.at(1).at(1).toBool(), true);
}

void TestDAbstractPlugin::parametersMergeWithoutReplacing()
{
    TestPlugin plugin(QStringLiteral("Plug"));
    plugin.addToParameters("k", 1);
    plugin.addToParameters("k", 2);
    // The first value of a plain key stays; adding it again is no update.
    QCOMPARE(plugin.getFromParameters("k").toInt(), 1);
    plugin.addToParameters("m", QVariantMap { { "y", 2 } });
    plugin.addToParameters("m", QVariantMap { { "x", 1 }, { "y", 3 } });
    // Two maps are merged key by key by the same rule: {y: 2} with {x: 1, y: 3} added becomes {x:
    // 1, y: 2}.
    QCOMPARE(plugin.getFromParameters("m").toMap(), (QVariantMap { { "x", 1 }, { "y", 2 } }));
}

void TestDAbstractPlugin::connectionFollowsItsReports()
{
    const QUuid id = QUuid::createUuid();
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Driver);
    QSignalSpy changed(&plugin, &DAbstractPlugin::sigPluginConnectionChanged);
    QSignalSpy failed(&plugin, &DAbstractPlugin::sigPluginConnectionError);

    // A connection error of a disconnected instance reports only the error.
    QVERIFY(QMetaObject::invokeMethod(&plugin, "sltPluginConnexionError", Qt::DirectConnection));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toUuid(), id);

    plugin.setConnected(true);
    plugin.setConnected(true);
    // The second report repeats the state the instance already has, so only one change is
    // signalled.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toUuid(), id);
    QCOMPARE(changed.at(0).at(1).toBool(), true);

    // Connected, the error first reports the loss.
    QVERIFY(QMetaObject::invokeMethod(&plugin, "sltPluginConnexionError", Qt::DirectConnection));
    // One error on a connected instance gives two signals: the change to disconnected, then the
    // error itself.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(1).toBool(), false);
    QCOMPARE(failed.count(), 2);
    QVERIFY(!plugin.isConnected());

    StationTest::LogCapture log;
    // A null worker is logged and no "localDestination" parameter is stored, so later lookups find
    // nothing rather than a null entry.
    plugin.initLocalDestination(nullptr);
    QVERIFY(log.contains(QStringLiteral("ERROR: initLocalDestination: worker is not a DAbstractWorker in")));
    QVERIFY(!plugin.getFromParameters(QStringLiteral("localDestination")).isValid());
}

// ------------------------------------------------------------- instructions

void TestDAbstractPlugin::instructionsAreAnsweredAsTheTableSays()
{
    PluginOnThread tool(QStringLiteral("Tool"), QUuid::createUuid(), IPlugin::Tool);
    // Declared on the tool's own thread, where its commands have to live and where instructions
    // are handled.
    tool->runHere([&] { tool->initAbstractCommands(); });

    // Not connected: "init" is acknowledged with order 0 and nothing else.
    BusMessage ack = instruct(tool.get(), QStringLiteral("init"));
    QVERIFY(ack.isValid());
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
    QVERIFY(m_errors->received(IMessenger::Error).isEmpty());

    // "connect" runs as an order even while disconnected.
    ack = instruct(tool.get(), QStringLiteral("connect"));
    QVERIFY(ack.isValid());
    QVERIFY(ack.body.value("orderId").toULongLong() != 0);
    QCOMPARE(ack.body.value("stopCommandName").toString(), QStringLiteral("disconnect"));
    // The order of "connect" goes on running, which is why later counts in this test settle at one
    // and not at zero.
    QTRY_COMPARE_WITH_TIMEOUT(tool->orderCount(), 1, StationTest::c_eventuallyMs);

    // An unknown command: error 6 with the instruction, then order 0.
    tool->runHere([&] { tool->setConnected(true); });
    ack = instruct(tool.get(), QStringLiteral("nothing"), { { "x", 1 } });
    QVERIFY(ack.isValid());
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
    QVERIFY(ack.body.value("stopCommandName").toString().isEmpty());
    QVERIFY(m_errors->waitFor(IMessenger::Error));
    const BusMessage error = m_errors->last(IMessenger::Error);
    QCOMPARE(error.body.value("errorCode").toInt(), 6);
    // The error and the acknowledgement name the same instruction, so a sender can match the two.
    QCOMPARE(error.body.value("originalMessageId").toULongLong(),
             ack.body.value("originalMessageId").toULongLong());
    QCOMPARE(error.body.value("errorData").toMap(),
             (QVariantMap { { "senderId", m_caller->id() },
                            { "commandName", "nothing" },
                            { "instructionParameters", QVariantMap { { "x", 1 } } } }));

    // Connected, "init" answers {"doneOk": true} and its order ends.
    ack = instruct(tool.get(), QStringLiteral("init"));
    QVERIFY(ack.body.value("orderId").toULongLong() != 0);
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    QCOMPARE(m_caller->last(IMessenger::Reply).body.value("replyData").toMap(),
             (QVariantMap { { "doneOk", true } }));
    // The order of "init" is gone again, and the one left is the "connect" from before.
    QTRY_COMPARE_WITH_TIMEOUT(tool->orderCount(), 1, StationTest::c_eventuallyMs);
}

void TestDAbstractPlugin::stopInstructionsReachTheRunningOrders()
{
    PluginOnThread device(QStringLiteral("Device"), QUuid::createUuid(), IPlugin::Device);
    device->runHere([&] { device->initAbstractCommands(); });
    // Three orders of the same command run side by side, each with its own id; the stop
    // instructions below have to tell them apart.
    const quint64 first = instruct(device.get(), QStringLiteral("connect")).body.value("orderId").toULongLong();
    const quint64 second = instruct(device.get(), QStringLiteral("connect")).body.value("orderId").toULongLong();
    const quint64 third = instruct(device.get(), QStringLiteral("connect")).body.value("orderId").toULongLong();
    QVERIFY(first != 0 && second != 0 && third != 0);
    QTRY_COMPARE_WITH_TIMEOUT(device->orderCount(), 3, StationTest::c_eventuallyMs);

    BusMessage ack = instruct(device.get(), QStringLiteral("disconnect"));
    QVERIFY(ack.isValid());
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
    QVERIFY(m_errors->waitFor(IMessenger::Error, 1));
    // A stop without "orderId" or "removeAll" names no target: error 7 says which parameter is
    // absent, and no order is touched.
    QCOMPARE(m_errors->last(IMessenger::Error).body.value("errorCode").toInt(), 7);
    QCOMPARE(m_errors->last(IMessenger::Error).body.value("errorData").toMap().value("parameter").toString(),
             QStringLiteral("orderId"));

    // The sum plus 100 is larger than each of the three ids, so it cannot match a running order.
    // That gives error 5.
    ack = instruct(device.get(), QStringLiteral("disconnect"), { { "orderId", first + second + third + 100 } });
    QVERIFY(ack.isValid());
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
    QVERIFY(m_errors->waitFor(IMessenger::Error, 2));
    QCOMPARE(m_errors->last(IMessenger::Error).body.value("errorCode").toInt(), 5);

    QSignalSpy dropped(device.get(), &TestPlugin::sigOrderDropped);
    // Sends without waiting for an acknowledgement, unlike instruct(); the effect is watched
    // through the dropped orders.
    auto stop = [&](const QVariantMap &parameters) {
        m_caller->send(device->objectId(), IMessenger::Instruction,
                       { { "parentOrderId", 0 }, { "commandName", "disconnect" },
                         { "instructionParameters", parameters }, { "replyTimeout", 9000 } });
    };
    stop({ { "orderId", first } });
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(dropped.at(0).at(0).toULongLong(), first);
    QCOMPARE(device->orderCount(), 2);

    // "removeAll" counts by its presence, and reaches every order still running.
    stop({ { "removeAll", false } });
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 3, StationTest::c_eventuallyMs);
    // Both orders end through one instruction, and their sequence is not fixed, so the ids are
    // compared as a set.
    QCOMPARE((QSet<quint64> { dropped.at(1).at(0).toULongLong(), dropped.at(2).at(0).toULongLong() }),
             (QSet<quint64> { second, third }));
    QCOMPARE(device->orderCount(), 0);
    // The registrations of the stop command must go with the orders, or "disconnect" would still
    // be taken for a known name below.
    QCOMPARE(device->stopRegistrationCount(), 0);
    // Still the two errors of the refused stops: the successful ones added none.
    QCOMPARE(m_errors->received(IMessenger::Error).size(), 2);

    // Each stopped order sent its last Reply, naming it, once.
    auto lastReplies = [&](quint64 orderId) {
        // Counts the replies whose data names this order under "orderFinished", so a missing final
        // reply and a repeated one both show.
        int count = 0;
        for (const BusMessage &reply : m_caller->received(IMessenger::Reply))
            if (reply.body.value("replyData").toMap().value("orderFinished").toULongLong() == orderId)
                ++count;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastReplies(first), 1, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(lastReplies(second), 1, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(lastReplies(third), 1, StationTest::c_eventuallyMs);

    // With no order left the stop name is an unknown command.
    device->runHere([&] { device->setConnected(true); });
    ack = instruct(device.get(), QStringLiteral("disconnect"), { { "removeAll", true } });
    QVERIFY(ack.isValid());
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
    QVERIFY(m_errors->waitFor(IMessenger::Error, 3));
    QCOMPARE(m_errors->last(IMessenger::Error).body.value("errorCode").toInt(), 6);

    // The end of an order it does not hold only logs.
    StationTest::LogCapture log;
    device->runHere([&] { device->sltOrderFinished(first, true); });
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to get the orderId =")));
    QVERIFY(log.contains(QStringLiteral("in the orders map of the plugin")));
    // The order ended long ago, so the signal must not be sent a second time and the count stays
    // at three.
    QCOMPARE(dropped.count(), 3);
}

void TestDAbstractPlugin::goesWithOrdersRunningAndFinished()
{
    // A bare thread is used so that the test can choose the moment of deletion itself, with orders
    // still held.
    QThread thread;
    thread.start();
    TestPlugin *device = TestPlugin::createOn(&thread, QStringLiteral("Device"), QUuid::createUuid(), IPlugin::Device);
    // Copied now, because the device no longer exists when the signal's argument is compared.
    const QUuid id = device->objectId();
    device->runHere([device] { device->initAbstractCommands(); });
    QVERIFY(instruct(device, QStringLiteral("connect")).body.value("orderId").toULongLong() != 0);
    device->runHere([device] { device->setConnected(true); });
    QVERIFY(instruct(device, QStringLiteral("init")).body.value("orderId").toULongLong() != 0);
    QVERIFY(m_caller->waitFor(IMessenger::Reply));
    // "init" has ended and its order may still wait for its deferred deletion; "connect" runs on.
    QTRY_COMPARE_WITH_TIMEOUT(device->orderCount(), 1, StationTest::c_eventuallyMs);

    QSignalSpy deleting(device, &DAbstractPlugin::sigInstanceDeleting);
    // Deleted on the device's own thread. The call blocks until the destructor has run, so the spy
    // can be read right after it, and runHere touches no member once the function returns.
    device->runHere([device] { delete device; });
    QCOMPARE(deleting.count(), 1);
    QCOMPARE(deleting.at(0).at(0).toUuid(), id);
    thread.quit();
    // A QThread must have stopped before its object is destroyed at the end of this function.
    thread.wait();
}

// --------------------------------------------------------------- resources

void TestDAbstractPlugin::resourceIsFittedToTheInstance()
{
    const QUuid id = QUuid::createUuid();
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    plugin.setProperty("name", "Screwer 1");
    QSignalSpy answered(&plugin, &DAbstractPlugin::sigGetResource);
    plugin.sltGetResource(id, "maintenance_panel.qml");
    QCOMPARE(answered.count(), 1);
    // The third argument of the signal carries the file's bytes, already adapted to this instance.
    const QString content = QString::fromUtf8(answered.at(0).at(2).toByteArray());
    QVERIFY(content.contains("import \"../panels\"\n"));
    // Line ends are plain "\n" whatever the stored file uses.
    QVERIFY(!content.contains('\r'));
    QVERIFY(content.contains("name: \"Screwer 1\""));
    QVERIFY(content.contains("title: \"Panel of Screwer 1\""));
    QVERIFY(content.contains("objectId: \"" + id.toString() + '"'));
    // "reference" was never set, so its placeholder becomes an empty string and does not stay in
    // the text.
    QVERIFY(content.contains("reference: \"\""));
}

void TestDAbstractPlugin::resourceEscapesQuotesInNames()
{
    const QUuid id = QUuid::createUuid();
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    // Covers the characters that would end or break a string literal in QML: both kinds of quotes,
    // a line break and a backslash.
    plugin.setProperty("name", "A \"B\"\n'C' \\");
    // U+2028 is a line separator, which can end a line inside a script string, so it has to appear
    // as a written escape.
    plugin.setProperty("reference", QStringLiteral("R\u2028"));
    QSignalSpy answered(&plugin, &DAbstractPlugin::sigGetResource);
    plugin.sltGetResource(id, "maintenance_panel.qml");
    const QString content = QString::fromUtf8(answered.at(0).at(2).toByteArray());
    QVERIFY(content.contains(QStringLiteral("name: \"A \\\"B\\\"\\n\\'C\\' \\\\\"")));
    QVERIFY(content.contains(QStringLiteral("reference: \"R\\u2028\"")));
}

void TestDAbstractPlugin::missingOrForeignResourceRequests()
{
    const QUuid id = QUuid::createUuid();
    TestPlugin plugin(QStringLiteral("Plug"), id, IPlugin::Tool);
    QSignalSpy answered(&plugin, &DAbstractPlugin::sigGetResource);
    StationTest::LogCapture log;
    plugin.sltGetResource(QUuid::createUuid(), "maintenance_panel.qml");
    // A request for another object gets no answer at all, since its own instance is expected to
    // reply.
    QCOMPARE(answered.count(), 0);
    plugin.sltGetResource(id, "missing.qml");
    // A missing file is answered with empty content and without a log line, so the requester is
    // not left waiting.
    QCOMPARE(answered.count(), 1);
    QVERIFY(answered.at(0).at(2).toByteArray().isEmpty());
    QVERIFY(log.lines().isEmpty());
}

// ------------------------------------------------------------------ bypass

void TestDAbstractPlugin::bypassForwardsOnlyTheLowerReplies()
{
    ScriptedPeer lower;
    ScriptedPeer stranger;
    QVERIFY(lower.connectToRelay());
    QVERIFY(stranger.connectToRelay());
    PluginOnThread bypass(QStringLiteral("Bypass"), QUuid::createUuid(), IPlugin::Device, true);
    // The bypass accepts replies from this peer only. The stranger is on the same bus but is not
    // among its lowers.
    bypass->runHere([&] { QVERIFY(bypass->setLowers({ { "driver", lower.id() } })); });

    // Sent without instruct(), which would wait for an acknowledgement that only the scripted
    // lower can trigger further down.
    const qulonglong instructionId = m_caller->send(bypass->objectId(), IMessenger::Instruction,
                                                    { { "parentOrderId", 0 }, { "commandName", "read" },
                                                      { "instructionParameters", QVariantMap() },
                                                      { "replyTimeout", 9000 } });
    const BusMessage passed = lower.waitForMessage(IMessenger::Instruction);
    QVERIFY(passed.isValid());
    QCOMPARE(passed.body.value("commandName").toString(), QStringLiteral("read"));
    StationTest::LogCapture log;
    // A forged acknowledgement would hand the upper an order id to stop.
    stranger.acknowledgeInstruction(passed, 66, QStringLiteral("halt"), stranger.id());
    lower.acknowledgeInstruction(passed, 77, QString(), lower.id());
    const BusMessage ack = m_caller->waitForMessage(IMessenger::Acknowledge);
    // The caller gets the id of its own instruction, not of the one forwarded to the lower: the
    // bypass translates between the two.
    QCOMPARE(ack.body.value("originalMessageId").toULongLong(), instructionId);
    QCOMPARE(ack.body.value("orderId").toULongLong(), 77ull);
    QVERIFY(ack.body.value("stopCommandName").toString().isEmpty());
    QVERIFY(log.contains(QStringLiteral("dropped: it is not the lower element")));
    // Emptied so that the same text found later can come only from the forged reply.
    log.clear();
    // The translation is spent: a repeated acknowledgement goes nowhere.
    lower.acknowledgeInstruction(passed, 77, QString(), lower.id());

    // Sent before the real reply and with the right order id, so only the sender's identity can
    // tell the two apart.
    stranger.reply(bypass->objectId(), 77, { { "value", "forged" } });
    lower.reply(bypass->objectId(), 77, { { "value", "real" } });
    const BusMessage reply = m_caller->waitForMessage(IMessenger::Reply);
    QCOMPARE(reply.body.value("replyData").toMap().value("value").toString(), QStringLiteral("real"));
    // The line is written on the bypass's thread, so it is polled for instead of being checked
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral("dropped: it is not the lower element")), StationTest::c_eventuallyMs);
    // One of each is all the caller may have seen: neither forged message nor the repeated
    // acknowledgement got through.
    QCOMPARE(m_caller->received(IMessenger::Reply).size(), 1);
    QCOMPARE(m_caller->received(IMessenger::Acknowledge).size(), 1);
}

void TestDAbstractPlugin::bypassWithoutASingleLowerRefuses()
{
    PluginOnThread bypass(QStringLiteral("Bypass"), QUuid::createUuid(), IPlugin::Device, true);
    BusMessage ack = instruct(bypass.get(), QStringLiteral("read"));
    QVERIFY(ack.isValid());
    // With no lower there is nobody to forward to; the sender still gets an acknowledgement, with
    // order 0.
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);

    // With two lowers the target would be ambiguous, so the instruction is refused in the same way
    // and not sent to either.
    bypass->runHere([&] { bypass->setLowers({ { "a", QUuid::createUuid() }, { "b", QUuid::createUuid() } }); });
    ack = instruct(bypass.get(), QStringLiteral("read"));
    QVERIFY(ack.isValid());
    QCOMPARE(ack.body.value("orderId").toULongLong(), 0ull);
}

// -------------------------------------------------------------------- tool

void TestDAbstractPlugin::toolDeclaresTheGenericTighteningCommands()
{
    TestTool tool;
    // TestTool has no Q_OBJECT of its own, so its meta-object is that of the nearest base that has
    // one.
    QCOMPARE(tool.metaObject()->className(), "DAbstractTighteningTool");
    QCOMPARE(tool.metaObject()->superClass(), &DAbstractPlugin::staticMetaObject);
    QCOMPARE(tool.pluginType(), IPlugin::Tool);
    QCOMPARE(int(tool.pluginType()), 0x546F6F6C);
    // Both commands are there right after construction, without a request to initialise the
    // commands.
    QCOMPARE(tool.commandNames(), QStringList({ "startTightening", "stopTightening" }));

    const QJsonObject start = JsonTools::objectFromString(tool.getFunctionDescription("startTightening"));
    QCOMPARE(start.value("name").toString(), QStringLiteral("startTightening"));
    QCOMPARE(start.value("description").toString(), QStringLiteral("Start polling current point state"));
    const QMap<QString, QJsonObject> parameters = byName(start.value("parameters").toArray());
    QVERIFY(parameters.contains("replyTimeout"));
    QCOMPARE(parameters.value("program").value("type").toString(), QStringLiteral("ui16"));
    // toString() also gives an empty text for a missing key, so isString() is what proves that a
    // default was published.
    QVERIFY(parameters.value("program").value("default").isString());
    QCOMPARE(parameters.value("program").value("default").toString(), QString());
    QCOMPARE(parameters.value("locking").value("type").toString(), QStringLiteral("ui16"));
    // The fallback -1 tells a published default of 0 from an absent one.
    QCOMPARE(parameters.value("locking").value("default").toInt(-1), 0);
    QCOMPARE(byName(start.value("results").toArray()).keys(), QStringList({ "doneOk", "lockingData", "presetData" }));

    const QJsonObject stop = JsonTools::objectFromString(tool.getFunctionDescription("stopTightening"));
    QCOMPARE(byName(stop.value("results").toArray()).value("lockStatus").value("type").toString(),
             QStringLiteral("strg"));
    QVERIFY(tool.getCommandParameters("startTightening").contains("program"));
}

void TestDAbstractPlugin::toolOwnStartReplacesTheGenericOne()
{
    TestTool tool(QUuid::createUuid(), true);
    tool.sltInitPluginsCommands(tool.objectUuid());
    // The tool's own command is declared after the generic one, so it takes its name and moves to
    // the end of the list.
    QCOMPARE(tool.getFunctions(false), QStringList({ "stopTightening", "startTightening" }));
    QVERIFY(tool.getFunctionDescription("startTightening").contains("Own start"));
}

void TestDAbstractPlugin::toolRunsItsOwnStartAndTheGenericStop()
{
    QThread thread;
    thread.start();
    auto *tool = new TestTool(QUuid::createUuid(), true);
    // The tool has no parent, which moving requires; its children, such as the declared commands,
    // move with it.
    tool->moveToThread(&thread);
    QMetaObject::invokeMethod(tool, [tool] {
        tool->sltInitPluginsCommands(tool->objectUuid());
        // Reported as connected, because a tool starts disconnected and would answer the start
        // below with order 0.
        QMetaObject::invokeMethod(tool, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, true));
    }, Qt::BlockingQueuedConnection);

    auto send = [&](const QString &name) {
        m_caller->send(tool->objectUuid(), IMessenger::Instruction,
                       { { "parentOrderId", 0 }, { "commandName", name },
                         { "instructionParameters", QVariantMap() }, { "replyTimeout", 9000 } });
    };
    send(QStringLiteral("startTightening"));
    QVERIFY(m_caller->waitFor(IMessenger::Reply, 1));
    // The whole reply is the single result of OwnStart, which shows that the generic start did not
    // run.
    QCOMPARE(m_caller->last(IMessenger::Reply).body.value("replyData").toMap(), (QVariantMap { { "own", true } }));

    // The generic stop, without a device below, answers an empty Reply at once.
    send(QStringLiteral("stopTightening"));
    QVERIFY(m_caller->waitFor(IMessenger::Reply, 2, 1000));
    QVERIFY(m_caller->last(IMessenger::Reply).body.value("replyData").toMap().isEmpty());

    // Deleted on its own thread while the event loop still runs; after quit() this blocking call
    // would never return.
    QMetaObject::invokeMethod(tool, [tool] { delete tool; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

QTEST_GUILESS_MAIN(TestDAbstractPlugin)
#include "tst_d_abstract_plugin.moc"
