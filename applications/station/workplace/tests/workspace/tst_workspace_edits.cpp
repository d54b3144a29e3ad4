// Adding and deleting devices and tools, saving the topology back to the
// element file, unloading it and closing, with the real plug-in manager and
// the workspace test plug-ins.

#include <station/workplace/tests/workspace/workspace_instruction_watch.h>

#include <station/workplace/workspace/workspace.h>
#include <test_support/wait_helpers.h>
#include <workspace_bench.h>

#include <station/common/d_notification_item.h>
#include <device/device.h>
#include <utilities/configuration/element.h>
#include <tool/tool.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using StationTest::WorkspaceBench;

namespace {

// Upper limit in milliseconds handed to waitUntil() where a test waits for a whole initialisation
// chain. It bounds a failing run and is not a delay that a passing test sits through.
constexpr int c_chainMs = 30000;

// References, so that they never read the bench's ids before those are made.
const QUuid &c_devicePlugin = WorkspaceBench::c_devicePluginId;
const QUuid &c_driverPlugin = WorkspaceBench::c_driverPluginId;
const QUuid &c_toolPlugin = WorkspaceBench::c_toolPluginId;

// A missing file, broken JSON and a document whose root is an array give an empty object alike.
// Lookups on it yield undefined values, so a test that reads a bad file fails in its comparison.
QJsonObject readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Empty bytes stand for an unreadable file as well as for an empty one, so a caller that compares
// two reads must first check that the earlier one was not empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a device channel in the shape of the element file, where type and raw flag are id/value
// pairs inside the "value" array. For a channel that is not raw the "rawValue" pair is left out
// instead of being set to false, so channel("an-raw", "analogInput", true) carries two pairs and
// channel("an-scaled", "analogInput") one.
QJsonObject channel(const QString &id, const QString &type, bool raw = false)
{
    QJsonArray properties { QJsonObject { { "id", "type" }, { "value", type } } };
    if (raw)
        properties.append(QJsonObject { { "id", "rawValue" }, { "value", true } });
    return QJsonObject { { "id", id }, { "name", id }, { "value", properties } };
}

// Builds the channel a GPIO tool is expected to end up with. Tests compare it as a whole, so the
// comments and the differing visibility of the two properties count too. The order of keys inside
// an object does not matter, but "direction" must come before "type" because they sit in an array.
QJsonObject gpioToolChannel(const QString &id, const QString &direction, const QString &type)
{
    return QJsonObject {
        { "id", id },
        { "name", id },
        { "visibility", "public" },
        { "value",
          QJsonArray {
              QJsonObject { { "id", "direction" }, { "name", "direction" }, { "value", direction },
                            { "comment", "direction" }, { "visibility", "readonly" } },
              QJsonObject { { "id", "type" }, { "name", "type" }, { "value", type }, { "comment", "type" },
                            { "visibility", "private" } },
          } },
    };
}

// Builds the single parameter expected on a nutrunner or riveter tool, with n as its spindle
// number.
QJsonObject spindle(int n)
{
    return QJsonObject { { "id", "spindle_Id" }, { "name", "Spindle Id" }, { "varType", "number" },
                         { "value", n }, { "visibility", "public" } };
}

// The mapping array of the link to \a objectId in a saved entry, or null.
QJsonValue savedLinkChannels(const QJsonObject &entry, const QUuid &objectId)
{
    // The ids are compared as QUuid, so the spelling of the saved text does not matter. Undefined
    // comes back both when no link names the object and when the link has no "channels" key.
    for (const QJsonValue &link : entry.value("links").toArray()) {
        if (QUuid(link.toObject().value("objId").toString()) == objectId)
            return link.toObject().value("channels");
    }
    return QJsonValue::Undefined;
}

// A driver plug-in that declares the parameters \a declared (id, default value) in its order.
QJsonObject driverDeclaring(const QList<QPair<QString, int>> &declared)
{
    // The parameters go in as a list of pairs and out as a JSON array because
    // deviceAddedAtRunTime() checks their order. A JSON object would sort them by key.
    QJsonArray parameters;
    for (const auto &parameter : declared)
        parameters.append(QJsonObject { { "id", parameter.first }, { "value", parameter.second } });
    return QJsonObject { { "description", QJsonObject { { "parameters", parameters } } } };
}

// A topology described by symbols: each symbol gets a fresh object id.
class Topology
{
public:
    // Creates the id on first use and returns the same one from then on, so a test may ask for an
    // id before or after the element is added. Asking does not add an element: deletion() uses
    // this to get an id that the workspace does not know, from the symbol "unknown".
    QUuid id(const QString &symbol)
    {
        if (!m_ids.contains(symbol))
            m_ids.insert(symbol, QUuid::createUuid());
        return m_ids.value(symbol);
    }
    // Searches the map backwards from id to symbol. An id that no symbol owns, such as that of the
    // root element, comes back as its own text, so that failure output still tells which element
    // is meant.
    QString symbolOf(const QUuid &objectId) const { return m_ids.key(objectId, objectId.toString()); }

    //! A driver under a device, closed by the end element.
    void addDriver(const QString &symbol)
    {
        // The entry is keyed by the id of the symbol, so adding a driver a second time replaces it
        // with an equal one. Two devices that name the same driver therefore share one element, as
        // J and K share Z in deletionTopology(). The driver gets no link from the root, since it
        // is reached through its device.
        m_elements.insert(id(symbol).toString(),
                          WorkspaceBench::element(id(symbol), c_driverPlugin, QString(), QString(),
                                                  { WorkspaceBench::link(id("END")) }));
    }
    void addDevice(const QString &symbol, const QString &name, const QString &driver,
                   const QUuid &pluginId = c_devicePlugin, const QJsonObject &extra = {})
    {
        QJsonObject device = WorkspaceBench::element(id(symbol), pluginId, name, name,
                                                     { WorkspaceBench::link(id(driver)) });
        // The extra keys are inserted last and replace those of the same name made by element(),
        // so a test can override a generated value as well as add channels or a test behaviour.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            device.insert(it.key(), it.value());
        m_elements.insert(id(symbol).toString(), device);
        // No driver is made when the device names "END" or a symbol already passed to addEnd().
        // The link made above then leads from the device straight to the end element, as for G and
        // L in deletionTopology().
        if (driver != QLatin1String("END") && !m_ends.contains(driver))
            addDriver(driver);
        m_rootLinks.append(WorkspaceBench::link(id(symbol)));
    }
    void addTool(const QString &symbol, const QString &name, const QStringList &devices,
                 const QUuid &pluginId = c_toolPlugin, const QJsonObject &extra = {})
    {
        // One link per device symbol, in the order given, so a tool may sit on several devices.
        // The symbols are not checked: a device that is never added leaves a link to an id without
        // an element.
        QJsonArray links;
        for (const QString &device : devices)
            links.append(WorkspaceBench::link(id(device)));
        QJsonObject tool = WorkspaceBench::element(id(symbol), pluginId, name, name, links);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            tool.insert(it.key(), it.value());
        m_elements.insert(id(symbol).toString(), tool);
        m_rootLinks.append(WorkspaceBench::link(id(symbol)));
    }

    //! An end element of its own, besides the one that closes every driver.
    void addEnd(const QString &symbol)
    {
        // Remembering the symbol is what keeps a later addDevice() from making a driver for it.
        m_ends.append(symbol);
        m_elements.insert(id(symbol).toString(),
                          WorkspaceBench::element(id(symbol), Workspace::c_endPluginId, QString()));
    }

    QJsonObject elements()
    {
        // Works on a copy and adds the root and the shared end element at the time of the call,
        // when the root links are complete. The topology itself stays as it was, so more elements
        // can be added and elements() called again. The method is not const because id("END") may
        // have to create the id.
        QJsonObject elements = m_elements;
        elements.insert(Workspace::c_workspaceId.toString(),
                        WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId,
                                                QStringLiteral("Workplace"), QString(), m_rootLinks));
        elements.insert(id("END").toString(), WorkspaceBench::element(id("END"), Workspace::c_endPluginId, QString()));
        return elements;
    }

private:
    QMap<QString, QUuid> m_ids;
    QStringList m_ends;
    QJsonObject m_elements;
    // One link per device and tool in the order they were added. Drivers and end elements are not
    // in here, and the links reach the file through the root element made in elements().
    QJsonArray m_rootLinks;
};

} // namespace

// Runs the workspace against one bench shared by all tests, with a new workspace for each test
// function and data row. QTest calls init() before and cleanup() after each of them, and feeds a
// test from the slot of the same name ending in _data. A test usually builds a Topology, passes it
// to load(), edits the workspace and then compares three views: the signals, the records the
// plug-ins left on the bench, and the file written by saveSettings().
class TestWorkspaceEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void uniqueNames_data();
    void uniqueNames();
    void gpioToolChannels_data();
    void gpioToolChannels();
    void toolsWithFixedContent_data();
    void toolsWithFixedContent();
    void updatePluginParameters_data();
    void updatePluginParameters();
    void maintenanceEditsSurviveARestart();
    void toolOnAnUnknownDevice();

    void deviceAddedAtRunTime();
    void devicesAddedBackToBack();

    void deletion_data();
    void deletion();
    void deletedDeviceLeavesTheNotifications();
    void deleteDeviceStopsItsPendingConnect();

    void saveWritesEveryElement();
    void saveWithoutLoadedFile();
    void saveOnFullDiskKeepsThePreviousFile();
    void unloadAllRemovesEverything();
    void disconnectToolsStopsPendingConnects();

private:
    //! Loads \a topology and waits for the end of a successful chain.
    bool load(Topology &topology, const QString &path = {});
    //! The saved entry of \a objectId after saveSettings().
    QJsonObject savedEntry(const QUuid &objectId);
    //! The object id requested by the next addDevice()/addTool() call made inside \a add.
    QUuid added(const std::function<void()> &add);

    // Declared before the workspace so that it is destroyed after it: members go in reverse order,
    // and the workspace is handed the bench's configuration.
    std::unique_ptr<WorkspaceBench> m_bench;
    std::unique_ptr<Workspace> m_workspace;
};

void TestWorkspaceEdits::initTestCase()
{
    m_bench = std::make_unique<WorkspaceBench>();
    // A failure here makes QTest skip the test functions, so none of them has to check for the
    // plug-ins itself.
    QVERIFY(m_bench->loadPlugins());
}

void TestWorkspaceEdits::init()
{
    // Runs before each data row as well as before each plain test. Behaviours set by one test
    // would otherwise shape the plug-ins of the next, and tests that compare whole record lists
    // would see older entries.
    m_bench->clearBehaviours();
    m_bench->clearRecords();
}

void TestWorkspaceEdits::cleanup()
{
    // QTest calls this even when a check made the test function return early, so a workspace does
    // not live on into the next test.
    m_workspace.reset();
}

bool TestWorkspaceEdits::load(Topology &topology, const QString &path)
{
    // The previous workspace must be gone before its element file is written anew. The function
    // returns false for a failed copy, a refused initialize(), a timeout and a chain that ended
    // without success, and the caller cannot tell these apart.
    m_workspace.reset();
    QString file = m_bench->writeElementsFile(topology.elements());
    if (!path.isEmpty()) {
        // QFile::copy() does not overwrite an existing file, so an older file at the target has to
        // be removed first. Removing one that does not exist does no harm.
        QFile::remove(path);
        if (!QFile::copy(file, path))
            return false;
        file = path;
    }
    m_workspace = std::make_unique<Workspace>(nullptr, m_bench->mainConfig());
    // The spy has to exist before initialize() runs, or a signal sent during that call would be
    // missed and the wait below would run into its limit.
    QSignalSpy done(m_workspace.get(), &Workspace::sigInitPluginsDone);
    if (!m_workspace->initialize(file))
        return false;
    if (!StationTest::waitUntil([&] { return !done.isEmpty(); }, c_chainMs))
        return false;
    // The first argument of the first signal tells whether the chain succeeded. Later signals, if
    // there are any, are not looked at.
    return done.constFirst().constFirst().toBool();
}

QJsonObject TestWorkspaceEdits::savedEntry(const QUuid &objectId)
{
    // Reads the file again on each call, so saveSettings() must have run after the last edit. An
    // id that is not in the file gives an empty object, not an error.
    return readJsonFile(m_workspace->getCurrentElementsFilePath())
        .value("elements")
        .toObject()
        .value(objectId.toString())
        .toObject();
}

QUuid TestWorkspaceEdits::added(const std::function<void()> &add)
{
    // The spy lives only for the duration of this call, so this works because the signal is sent
    // before addDevice() or addTool() returns. Argument 0 is the plug-in id and argument 1 the
    // object id. Only the first signal is used: for addDevice() the tests take it as the device
    // and find the driver through getParentUuid(). A null id means that nothing was requested.
    QSignalSpy builds(m_workspace.get(), &Workspace::sigBuildInstance);
    add();
    return builds.isEmpty() ? QUuid() : builds.constFirst().at(1).toUuid();
}

// --- Added elements -------------------------------------------------------

void TestWorkspaceEdits::uniqueNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("expected");

    // Names are compared with regard to case, so "x" does not occupy "X" and the first tool gets
    // the plain name. The next two requests for "X" then find it taken and become "X#2" and "X#3".
    QTest::newRow("three times, another case present")
        << QStringList { "x" } << "X" << QStringList { "X", "X#2", "X#3" };
    // The new number is one above the highest in use, here 5 + 1 = 6. The free numbers 2 to 4 are
    // not filled.
    QTest::newRow("above the highest number") << QStringList { "Wrench", "Wrench#5" } << "Wrench"
                                              << QStringList { "Wrench#6" };
    // A numbered name counts even when the plain one is free: "Wrench#3" alone leads to
    // "Wrench#4", not to "Wrench".
    QTest::newRow("a numbered name alone") << QStringList { "Wrench#3" } << "Wrench" << QStringList { "Wrench#4" };
    // Neither "#a" nor a number after a space is a numbered form of the name. "Wrench" is
    // therefore free for the first request, and the second starts counting at 2.
    QTest::newRow("a suffix that is no number") << QStringList { "Wrench#a", "Wrench 2" } << "Wrench"
                                                << QStringList { "Wrench", "Wrench#2" };
}

void TestWorkspaceEdits::uniqueNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, reference);
    QFETCH(QStringList, expected);

    Topology topology;
    topology.addDevice("D", "Controller", "V");
    for (int i = 0; i < existing.size(); ++i)
        topology.addTool(QStringLiteral("T%1").arg(i), existing.at(i), { "D" });
    QVERIFY(load(topology));

    QList<QUuid> tools;
    for (int i = 0; i < expected.size(); ++i) {
        // The tools are added one after the other without a save in between, so each name has to
        // be chosen with regard to the tools just added in memory.
        tools.append(added([&] { m_workspace->addTool(c_toolPlugin.toString(), topology.id("D").toString(), reference); }));
        QVERIFY(!tools.constLast().isNull());
    }
    m_workspace->saveSettings();
    for (int i = 0; i < expected.size(); ++i) {
        const QJsonObject entry = savedEntry(tools.at(i));
        QCOMPARE(entry.value("name").toString(), expected.at(i));
        // The reference keeps the text that was asked for. Only the name gets the number, so a
        // tool named "X#3" still has the reference "X".
        QCOMPARE(entry.value("reference").toString(), reference);
    }
}

void TestWorkspaceEdits::gpioToolChannels_data()
{
    QTest::addColumn<QJsonObject>("deviceExtra");
    QTest::addColumn<QJsonArray>("expectedChannels");
    QTest::addColumn<QJsonArray>("expectedLinks");

    // Tool channels are grouped as digital outputs, digital inputs and analog inputs, and numbered
    // from 1 within each group. So "out-b", third on the device, becomes "digitalOutput2" and
    // comes before "in-a". The type is mirrored, since what the device puts out the tool takes in.
    // The analog input without the raw flag and the "serial" channel give nothing. The link maps
    // each device channel id to the tool channel made from it.
    QTest::newRow("mixed channels")
        << QJsonObject { { "channels",
                           QJsonArray { channel("out-a", "digitalOutput"), channel("in-a", "digitalInput"),
                                        channel("out-b", "digitalOutput"), channel("an-raw", "analogInput", true),
                                        channel("an-scaled", "analogInput"), channel("other", "serial") } } }
        << QJsonArray { gpioToolChannel("digitalOutput1", "out", "digitalInput"),
                        gpioToolChannel("digitalOutput2", "out", "digitalInput"),
                        gpioToolChannel("digitalInput1", "in", "digitalOutput"),
                        gpioToolChannel("analogInput1", "in", "analogOutput") }
        << QJsonArray { QJsonObject { { "id", "out-a" }, { "value", "digitalOutput1" } },
                        QJsonObject { { "id", "out-b" }, { "value", "digitalOutput2" } },
                        QJsonObject { { "id", "in-a" }, { "value", "digitalInput1" } },
                        QJsonObject { { "id", "an-raw" }, { "value", "analogInput1" } } };
    // The device entry has no "channels" key at all here. The tool must still be added, with empty
    // lists.
    QTest::newRow("no channels") << QJsonObject {} << QJsonArray {} << QJsonArray {};
}

void TestWorkspaceEdits::gpioToolChannels()
{
    QFETCH(QJsonObject, deviceExtra);
    QFETCH(QJsonArray, expectedChannels);
    QFETCH(QJsonArray, expectedLinks);

    Topology topology;
    topology.addDevice("D", "Remote I/O", "V", c_devicePlugin, deviceExtra);
    QVERIFY(load(topology));

    const QUuid tool = added([&] {
        m_workspace->addTool(Workspace::c_gpioToolPluginId.toString(), topology.id("D").toString(), "GPIO");
    });
    // Waits until a plug-in instance has really been built for the tool, which the request seen by
    // added() does not yet prove.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "build" && QUuid(record.value("objectId").toString()) == tool;
    }));
    m_workspace->saveSettings();
    const QJsonObject entry = savedEntry(tool);
    // The name carries the device's name after a colon. With a device that is not known it stays
    // "GPIO", as toolOnAnUnknownDevice() shows.
    QCOMPARE(entry.value("name").toString(), QStringLiteral("GPIO: Remote I/O"));
    QCOMPARE(entry.value("channels").toArray(), expectedChannels);
    QCOMPARE(savedLinkChannels(entry, topology.id("D")).toArray(), expectedLinks);
    // The element in memory and the saved entry must agree, so the channels are checked in both
    // places.
    QCOMPARE(m_workspace->element(tool)->getChannels(), expectedChannels);
}

void TestWorkspaceEdits::toolsWithFixedContent_data()
{
    QTest::addColumn<QUuid>("pluginId");
    QTest::addColumn<QJsonArray>("firstParameters");
    QTest::addColumn<QJsonArray>("secondParameters");
    QTest::addColumn<QJsonValue>("links");

    // Undefined marks a row whose link mapping is not checked. The variable has the type
    // QJsonValue because QTest wants the type of the column exactly, and the bare enumerator would
    // not match it.
    const QJsonValue noLinks = QJsonValue::Undefined;
    // The spindle number counts up with the tools: the first tool on the new device gets 1 and the
    // second gets 2.
    QTest::newRow("nutrunner") << Workspace::c_nutrunnerPluginId << QJsonArray { spindle(1) }
                               << QJsonArray { spindle(2) } << noLinks;
    QTest::newRow("riveter") << Workspace::c_riveterPluginId << QJsonArray { spindle(1) }
                             << QJsonArray { spindle(2) } << noLinks;
    // Both arms get the same mapping from axis channel to axis name and no parameters, so unlike
    // the spindle number nothing here depends on how many tools there are.
    QTest::newRow("positioning arm") << Workspace::c_positioningArmPluginId << QJsonArray {} << QJsonArray {}
                                     << QJsonValue(QJsonArray {
                                            QJsonObject { { "id", "RA1" }, { "value", "Axis X" } },
                                            QJsonObject { { "id", "RA2" }, { "value", "Axis Y" } } });
}

void TestWorkspaceEdits::toolsWithFixedContent()
{
    QFETCH(QUuid, pluginId);
    QFETCH(QJsonArray, firstParameters);
    QFETCH(QJsonArray, secondParameters);
    QFETCH(QJsonValue, links);

    Topology topology;
    topology.addDevice("D0", "Base", "V0");
    QVERIFY(load(topology));

    // Two tools on a device added just now.
    const QUuid device = added([&] {
        // The device is not in the loaded file, so the tools below are added to one that the
        // workspace has only just created, without waiting for its initialisation.
        m_workspace->addDevice(c_devicePlugin.toString(), c_driverPlugin.toString(), "Controller", "op", "1");
    });
    const QUuid first = added([&] { m_workspace->addTool(pluginId.toString(), device.toString(), "Spindle"); });
    const QUuid second = added([&] { m_workspace->addTool(pluginId.toString(), device.toString(), "Spindle"); });
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "build" && QUuid(record.value("objectId").toString()) == second;
    }));

    m_workspace->saveSettings();
    const QJsonObject firstEntry = savedEntry(first);
    const QJsonObject secondEntry = savedEntry(second);
    QCOMPARE(firstEntry.value("parameters").toArray(), firstParameters);
    QCOMPARE(secondEntry.value("parameters").toArray(), secondParameters);
    // Rows with an Undefined mapping leave this part out, so they say nothing about what the link
    // holds.
    if (!links.isUndefined()) {
        QCOMPARE(savedLinkChannels(firstEntry, device), links);
        QCOMPARE(savedLinkChannels(secondEntry, device), links);
    }
}

void TestWorkspaceEdits::updatePluginParameters_data()
{
    QTest::addColumn<bool>("knownElement");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariantList>("expectedValues");

    // A key that the element does not have is dropped and a parameter that is not mentioned keeps
    // its value: speed goes from 10 to 42, mode stays "auto", and "unknown" must not turn up as a
    // third parameter.
    QTest::newRow("one known, one unknown key")
        << true << QVariantMap { { "speed", 42 }, { "unknown", "x" } } << QVariantList { 42, "auto" };
    QTest::newRow("both known") << true << QVariantMap { { "speed", 7 }, { "mode", "manual" } }
                                << QVariantList { 7, "manual" };
    // The edit is aimed at a random id. The tool that does exist must keep 10 and "auto", and a
    // critical message is expected.
    QTest::newRow("unknown element") << false << QVariantMap { { "speed", 42 } } << QVariantList { 10, "auto" };
}

void TestWorkspaceEdits::updatePluginParameters()
{
    QFETCH(bool, knownElement);
    QFETCH(QVariantMap, values);
    QFETCH(QVariantList, expectedValues);

    Topology topology;
    topology.addDevice("D", "Controller", "V");
    const QJsonArray parameters {
        QJsonObject { { "id", "speed" }, { "name", "Speed" }, { "value", 10 }, { "visibility", "public" } },
        QJsonObject { { "id", "mode" }, { "name", "Mode" }, { "value", "auto" }, { "visibility", "public" } },
    };
    topology.addTool("T", "Wrench", { "D" }, c_toolPlugin, QJsonObject { { "parameters", parameters } });
    QVERIFY(load(topology));

    const QUuid target = knownElement ? topology.id("T") : QUuid::createUuid();
    // The message has to be announced before the call that causes it, and QTest fails the test if
    // it does not come. The id is escaped because its text form has braces, which mean something
    // in a regular expression.
    if (!knownElement)
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("ERROR: Failure to get Element with objectId :.*")
                                                + QRegularExpression::escape(target.toString())));
    m_workspace->updatePluginParameters(target, values);

    m_workspace->saveSettings();
    const QJsonArray saved = savedEntry(topology.id("T")).value("parameters").toArray();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0).toObject().value("id").toString(), QStringLiteral("speed"));
    // The saved number is compared as a QVariant, whose equality works across number types. The
    // value read from JSON therefore matches the int of the data row.
    QCOMPARE(saved.at(0).toObject().value("value").toVariant(), expectedValues.at(0));
    QCOMPARE(saved.at(1).toObject().value("id").toString(), QStringLiteral("mode"));
    QCOMPARE(saved.at(1).toObject().value("value").toVariant(), expectedValues.at(1));
}

void TestWorkspaceEdits::maintenanceEditsSurviveARestart()
{
    // A tool whose "parameters" list holds none of the maintenance values a
    // panel edits, and another key the workspace knows nothing of.
    Topology topology;
    topology.addDevice("D", "Controller", "V");
    const QJsonArray parameters {
        QJsonObject { { "id", "speed" }, { "name", "Speed" }, { "value", 10 }, { "visibility", "public" } },
    };
    topology.addTool("T", "Wrench", { "D" }, c_toolPlugin, QJsonObject { { "parameters", parameters } });
    QVERIFY(load(topology));
    const QUuid tool = topology.id("T");

    // The three maintenance values are not in the tool's list and must be added to it, whereas
    // "unknown" must be dropped. A missing key alone therefore does not decide whether a value is
    // refused.
    m_workspace->updatePluginParameters(tool, { { "serialNumber", "SN-1" }, { "validityDate", "2030-01-31" },
                                                { "alertBeforeExpiration", 14 }, { "unknown", "x" } });
    m_workspace->saveSettings();
    // The path has to be fetched while the workspace still exists, as it is reset next.
    const QString written = m_workspace->getCurrentElementsFilePath();

    // The station starts again on the file it wrote.
    m_workspace.reset();
    // Done by hand instead of with load(), which would write the file anew from the topology and
    // so lose the very edits under test.
    m_workspace = std::make_unique<Workspace>(nullptr, m_bench->mainConfig());
    QSignalSpy done(m_workspace.get(), &Workspace::sigInitPluginsDone);
    QVERIFY(m_workspace->initialize(written));
    QVERIFY(StationTest::waitUntil([&] { return !done.isEmpty(); }, c_chainMs));
    QVERIFY(done.constFirst().constFirst().toBool());

    QVariantMap values;
    // Collecting the parameters in a map makes the check independent of their order in the list.
    for (const QJsonValue &entry : m_workspace->element(tool)->getParameters())
        values.insert(entry.toObject().value("id").toString(), entry.toObject().value("value").toVariant());
    // The extra parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    QCOMPARE(values, (QVariantMap { { "speed", 10 }, { "serialNumber", "SN-1" }, { "validityDate", "2030-01-31" },
                                    { "alertBeforeExpiration", 14 } }));
}

void TestWorkspaceEdits::toolOnAnUnknownDevice()
{
    Topology topology;
    topology.addDevice("D", "Remote I/O", "V", c_devicePlugin,
                       QJsonObject { { "channels", QJsonArray { channel("out-a", "digitalOutput") } } });
    QVERIFY(load(topology));

    // Still added and built, but with nothing taken from a device.
    const QUuid unknownDevice = QUuid::createUuid();
    // A spy of its own instead of added(), because the number of requests and the plug-in id are
    // checked too.
    QSignalSpy builds(m_workspace.get(), &Workspace::sigBuildInstance);
    m_workspace->addTool(Workspace::c_gpioToolPluginId.toString(), unknownDevice.toString(), "GPIO");
    QCOMPARE(builds.size(), 1);
    QCOMPARE(builds.constFirst().at(0).toUuid(), Workspace::c_gpioToolPluginId);
    const QSharedPointer<Element> tool = m_workspace->element(builds.constFirst().at(1).toUuid());
    QVERIFY(tool);
    QCOMPARE(tool->name, QStringLiteral("GPIO"));
    QCOMPARE(tool->getChannels(), QJsonArray());
    QVERIFY(tool->linkChannels.isEmpty());
    // The link keeps the id that was asked for, but with a null pointer as there is no such
    // element. Code that walks linkedElements can therefore meet a null value.
    QCOMPARE(tool->linkedElements.keys(), QList<QUuid> { unknownDevice });
    QVERIFY(tool->linkedElements.value(unknownDevice).isNull());
}

// --- Devices added at run time ----------------------------------------------

void TestWorkspaceEdits::deviceAddedAtRunTime()
{
    Topology topology;
    topology.addDevice("D0", "Base", "V0");
    QVERIFY(load(topology));

    // Set after load(), so that D0 and V0 start with plain plug-ins and only the pair added below
    // meets these descriptions. Both sides give a "port", 502 from the device and 1 from the
    // driver, to show which one wins.
    m_bench->setBehaviour(c_devicePlugin.toString(),
                          QJsonObject { { "description",
                                          QJsonObject { { "driverDefaultParameters",
                                                          QJsonArray { QJsonObject { { "id", "parity" }, { "value", 2 } },
                                                                       QJsonObject { { "id", "port" }, { "value", 502 } } } } } } });
    m_bench->setBehaviour(c_driverPlugin.toString(), driverDeclaring({ { "timeout", 5 }, { "port", 1 } }));
    // The lists of builds and inits are compared as a whole further down, so the records of D0 and
    // V0 have to go first.
    m_bench->clearRecords();

    QSignalSpy chainDone(m_workspace.get(), &Workspace::sigInitPluginsDone);
    const QUuid device = added([&] {
        m_workspace->addDevice(c_devicePlugin.toString(), c_driverPlugin.toString(), "Controller", "op", "1");
    });
    QVERIFY(!device.isNull());
    // The driver's id is not returned by the call. It is found as the parent of the device.
    const QUuid driver = m_workspace->element(device)->getParentUuid();
    QVERIFY(!driver.isNull());

    QVERIFY(StationTest::waitUntil([&] { return !chainDone.isEmpty(); }, c_chainMs));
    QCOMPARE(chainDone.constFirst().constFirst().toBool(), true);
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "instruction" && record.value("name") == "connect"
            && QUuid(record.value("objectId").toString()) == device;
    }));

    QList<QUuid> builds;
    for (const QVariantMap &record : m_bench->records("build"))
        builds.append(QUuid(record.value("objectId").toString()));
    // The device is built before its driver. Comparing the full list also shows that nothing was
    // built twice.
    QCOMPARE(builds, (QList<QUuid> { device, driver }));

    QList<QUuid> inits;
    QVariantMap deviceInit;
    QVariantMap driverInit;
    for (const QVariantMap &record : m_bench->records("init")) {
        const QUuid id(record.value("objectId").toString());
        inits.append(id);
        if (id == device)
            deviceInit = record;
        if (id == driver)
            driverInit = record;
    }
    // Initialisation runs the other way round from the build: the driver comes first, and the
    // device is then told the driver's id in "lowerIds".
    QCOMPARE(inits, (QList<QUuid> { driver, device }));
    QCOMPARE(QUuid(deviceInit.value("lowerIds").toMap().value("driver").toString()), driver);

    // The driver's own parameters in its order, with the device's value where
    // it gives one, then the device's further defaults.
    QList<QPair<QString, int>> driverParameters;
    for (const QVariant &parameter : driverInit.value("parameters").toMap().value("parameters").toList())
        driverParameters.append({ parameter.toMap().value("id").toString(), parameter.toMap().value("value").toInt() });
    // Worked through: the driver declares timeout 5 and port 1, the device gives parity 2 and port
    // 502. Timeout stays 5, port keeps its place in the driver's list but takes the device's 502,
    // and parity, which the driver does not declare, is appended.
    QCOMPARE(driverParameters, (QList<QPair<QString, int>> { { "timeout", 5 }, { "port", 502 }, { "parity", 2 } }));
}

void TestWorkspaceEdits::devicesAddedBackToBack()
{
    Topology topology;
    topology.addDevice("D0", "Base", "V0");
    QVERIFY(load(topology));

    // Two device plug-ins with defaults of their own, so that each driver
    // shows whose defaults it got.
    const QUuid otherDevicePlugin = Workspace::c_onBoardGpioPluginId;
    const auto defaults = [](int port) {
        return QJsonObject { { "description",
                               QJsonObject { { "driverDefaultParameters",
                                               QJsonArray { QJsonObject { { "id", "port" }, { "value", port } } } } } } };
    };
    m_bench->setBehaviour(c_devicePlugin.toString(), defaults(1001));
    m_bench->setBehaviour(otherDevicePlugin.toString(), defaults(2002));
    m_bench->setBehaviour(c_driverPlugin.toString(), driverDeclaring({ { "port", 1 } }));
    m_bench->clearRecords();

    QSignalSpy chainDone(m_workspace.get(), &Workspace::sigInitPluginsDone);
    // The second device is requested right after this one, without waiting for its chain. Each
    // device must still end up with its own driver and its own defaults while the two additions
    // overlap.
    const QUuid first = added([&] {
        m_workspace->addDevice(c_devicePlugin.toString(), c_driverPlugin.toString(), "Controller", "", "");
    });
    const QUuid second = added([&] {
        m_workspace->addDevice(otherDevicePlugin.toString(), c_driverPlugin.toString(), "Controller", "", "");
    });
    const QUuid firstDriver = m_workspace->element(first)->getParentUuid();
    const QUuid secondDriver = m_workspace->element(second)->getParentUuid();
    QVERIFY(!firstDriver.isNull());
    QVERIFY(!secondDriver.isNull());
    QVERIFY(firstDriver != secondDriver);
    // Devices get unique names in the same way as tools: the second "Controller" becomes
    // "Controller#2".
    QCOMPARE(m_workspace->element(second)->name, QStringLiteral("Controller#2"));

    // Four inits are two devices plus two drivers. The number is awaited separately because the
    // end of a chain, checked next, does not say how many devices it covered.
    QVERIFY(StationTest::waitUntil([&] { return m_bench->records("init").size() >= 4; }, c_chainMs));
    QVERIFY(StationTest::waitUntil([&] { return !chainDone.isEmpty(); }, c_chainMs));

    // Counts the builds per object. An element built once for its own request and again for the
    // other device's would show up as 2.
    QMap<QUuid, int> buildCount;
    for (const QVariantMap &record : m_bench->records("build"))
        ++buildCount[QUuid(record.value("objectId").toString())];
    QCOMPARE(buildCount.value(firstDriver), 1);
    QCOMPARE(buildCount.value(secondDriver), 1);
    QCOMPARE(buildCount.value(first), 1);
    QCOMPARE(buildCount.value(second), 1);

    const auto initOf = [&](const QUuid &id) {
        const QList<QVariantMap> records = m_bench->records("init", id);
        return records.isEmpty() ? QVariantMap() : records.constFirst();
    };
    const auto portOf = [&](const QUuid &driver) {
        for (const QVariant &parameter : initOf(driver).value("parameters").toMap().value("parameters").toList()) {
            if (parameter.toMap().value("id") == "port")
                return parameter.toMap().value("value").toInt();
        }
        // Minus one means that there was no init record or no "port" in it. It differs from the
        // driver's own default 1 and from both device values, so each kind of failure can be read
        // from the number.
        return -1;
    };
    QCOMPARE(portOf(firstDriver), 1001);
    QCOMPARE(portOf(secondDriver), 2002);
    QCOMPARE(QUuid(initOf(first).value("lowerIds").toMap().value("driver").toString()), firstDriver);
    QCOMPARE(QUuid(initOf(second).value("lowerIds").toMap().value("driver").toString()), secondDriver);
}

// --- Deletion ---------------------------------------------------------------

namespace {

// Every shape a deletion meets, in one station:
//   D "Dev A" (driver V) with the tools T1 "Alpha" and T2 "Beta";
//   E "Dev B" (driver W) with its only tool S;
//   F "Dev C" (driver X) and H "Dev E" (driver Y), both below the tool M;
//   G "Dev D", the on-board GPIO device, with its only tool GT;
//   J "Dev F" and K "Dev G", both on the driver Z;
//   L "Dev H", straight on an end element N of its own.
void deletionTopology(Topology &topology)
{
    topology.addDevice("D", "Dev A", "V");
    topology.addTool("T1", "Alpha", { "D" });
    topology.addTool("T2", "Beta", { "D" });
    topology.addDevice("E", "Dev B", "W");
    topology.addTool("S", "Single", { "E" });
    topology.addDevice("F", "Dev C", "X");
    topology.addDevice("H", "Dev E", "Y");
    topology.addTool("M", "Bridge", { "F", "H" });
    // "END" as the driver means that the on-board device links straight to the shared end element
    // and has no driver that could be deleted with it.
    topology.addDevice("G", "Dev D", "END", Workspace::c_onBoardGpioPluginId);
    topology.addTool("GT", "GPIO", { "G" }, Workspace::c_gpioToolPluginId);
    topology.addDevice("J", "Dev F", "Z");
    topology.addDevice("K", "Dev G", "Z");
    topology.addEnd("N");
    topology.addDevice("L", "Dev H", "N");
}

// The links of the saved \a elements that name no saved element, as "<from> -> <to>".
QStringList danglingLinks(const QJsonObject &elements, const Topology &topology)
{
    QStringList dangling;
    for (auto entry = elements.begin(); entry != elements.end(); ++entry) {
        for (const QJsonValue &link : entry.value().toObject().value("links").toArray()) {
            const QString target = link.toObject().value("objId").toString();
            // The key and the "objId" are compared as text, so both must write the id in the same
            // form. The shared end element and the root count as saved elements like the others.
            if (!elements.contains(target))
                dangling.append(topology.symbolOf(QUuid(entry.key())) + " -> " + topology.symbolOf(QUuid(target)));
        }
    }
    return dangling;
}

} // namespace

void TestWorkspaceEdits::deletion_data()
{
    // One row per deletion. For deleteTool the flag asks that a device left without tools goes
    // too, and for deleteDevice it permits the removal of the on-board GPIO device. The expected
    // deletions are listed in the order of the signals, which runs from the tools down to the
    // driver.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QStringList>("expectedDeletions");

    // S was the only tool of E, so E goes after it, and then W, which no other device uses.
    QTest::newRow("the only tool, through the application")
        << "deleteTool" << "S" << true << true << QStringList { "S", "E", "W" };
    QTest::newRow("the only tool, device kept") << "deleteTool" << "S" << false << true << QStringList { "S" };
    QTest::newRow("a device with two tools")
        << "deleteDevice" << "D" << false << true << QStringList { "T1", "T2", "D", "V" };
    // The flag is set, but D still has T2, so D and V stay.
    QTest::newRow("one of two tools") << "deleteTool" << "T1" << true << true << QStringList { "T1" };
    // The on-board device stays even though the flag is set and its last tool has gone.
    QTest::newRow("the only tool of the on-board GPIO device")
        << "deleteTool" << "GT" << true << true << QStringList { "GT" };
    // Refused as a whole: the result is false and the tool GT survives as well.
    QTest::newRow("the on-board GPIO device from the editor")
        << "deleteDevice" << "G" << false << false << QStringList {};
    QTest::newRow("the on-board GPIO device while unloading")
        << "deleteDevice" << "G" << true << true << QStringList { "GT", "G" };
    // An id of the wrong kind is not an error. The call returns true and deletes nothing, while
    // the unknown and empty ids further down return false.
    QTest::newRow("deleteDevice on a tool") << "deleteDevice" << "T1" << false << true << QStringList {};
    // F and H are left without a tool, and yet they stay although the flag is set. This differs
    // from the single-device case of S.
    QTest::newRow("a tool below two devices") << "deleteTool" << "M" << true << true << QStringList { "M" };
    // M still has H below it, so it survives the loss of F. Its link to F has to go, which the
    // check for dangling links at the end of deletion() shows.
    QTest::newRow("one of the devices below a tool")
        << "deleteDevice" << "F" << false << true << QStringList { "F", "X" };
    // K still uses the driver Z, so only J itself goes.
    QTest::newRow("a device sharing its driver") << "deleteDevice" << "J" << false << true << QStringList { "J" };
    // Nothing else links to N, so this end element goes with its device, whereas the shared one
    // stays in the other rows.
    QTest::newRow("a device on an end element of its own")
        << "deleteDevice" << "L" << false << true << QStringList { "L", "N" };
    QTest::newRow("deleteTool on a device") << "deleteTool" << "D" << true << true << QStringList {};
    QTest::newRow("an unknown device") << "deleteDevice" << "unknown" << false << false << QStringList {};
    QTest::newRow("an unknown tool") << "deleteTool" << "unknown" << true << false << QStringList {};
    QTest::newRow("an empty id") << "deleteTool" << "" << true << false << QStringList {};
}

void TestWorkspaceEdits::deletion()
{
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(bool, flag);
    QFETCH(bool, expectedResult);
    QFETCH(QStringList, expectedDeletions);

    Topology topology;
    deletionTopology(topology);
    QVERIFY(load(topology));
    const QList<QUuid> before = m_workspace->elementIds();

    // Filled by the signal while the delete call runs, so it holds the order in which the elements
    // went.
    QStringList deletions;
    connect(m_workspace.get(), &Workspace::sigDeleteInstance, this,
            [&](const QUuid &objectId) { deletions.append(topology.symbolOf(objectId)); });
    // An empty target has to stay an empty text. Topology::id("") would make up a valid id, and
    // the row would then test an unknown tool instead.
    const QString targetId = target.isEmpty() ? QString() : topology.id(target).toString();
    const bool result = operation == QLatin1String("deleteTool") ? m_workspace->deleteTool(targetId, flag)
                                                                : m_workspace->deleteDevice(targetId, flag);
    QCOMPARE(result, expectedResult);
    QCOMPARE(deletions, expectedDeletions);

    // What went is gone from the elements, the lists and the saved file; the rest stays.
    QList<QUuid> expectedIds = before;
    for (const QString &symbol : expectedDeletions)
        expectedIds.removeAll(topology.id(symbol));
    // Compares the order too: a deletion may take ids out of the list but must not rearrange the
    // rest.
    QCOMPARE(m_workspace->elementIds(), expectedIds);
    for (const QString &symbol : expectedDeletions) {
        const QUuid id = topology.id(symbol);
        for (const auto &device : m_workspace->devicesModel()->m_items)
            QVERIFY2(device->objId != id, qPrintable(symbol));
        for (const auto &tool : m_workspace->toolsModel()->m_items)
            QVERIFY2(tool->objId != id, qPrintable(symbol));
    }
    m_workspace->saveSettings();
    const QJsonObject saved = readJsonFile(m_workspace->getCurrentElementsFilePath()).value("elements").toObject();
    // The equal size together with the lookup of each id below shows that the file holds exactly
    // the expected elements, with none left over.
    QCOMPARE(saved.size(), expectedIds.size());
    for (const QUuid &id : expectedIds)
        QVERIFY(saved.contains(id.toString()));
    // The saved file still loads: no element links to one that went.
    QCOMPARE(danglingLinks(saved, topology), QStringList());
}

void TestWorkspaceEdits::deletedDeviceLeavesTheNotifications()
{
    Topology topology;
    deletionTopology(topology);
    QVERIFY(load(topology));
    OLM_DNotificationItem *notifications = m_workspace->notificationsModel();
    // Eight is the number of devices in deletionTopology(). Its tools, drivers and end elements
    // have no item of their own.
    QVERIFY(StationTest::waitUntil([&] { return notifications->length() == 8; }, c_chainMs));
    const auto itemIds = [&] {
        QList<QUuid> ids;
        for (const auto &item : notifications->m_items)
            ids.append(item->objectId());
        return ids;
    };
    const QList<QUuid> lastItems { topology.id("J"), topology.id("K"), topology.id("L") };
    // The items follow the device names, not the order of adding: H "Dev E" was added before G
    // "Dev D" but comes after it.
    QCOMPARE(itemIds(), (QList<QUuid> { topology.id("D"), topology.id("E"), topology.id("F"), topology.id("G"),
                                        topology.id("H") } + lastItems));

    QSignalSpy changed(m_workspace.get(), &Workspace::notificationsChanged);
    QVERIFY(m_workspace->deleteDevice(topology.id("D").toString(), false));
    // D takes two tools and a driver with it, yet the change is reported once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(itemIds(), (QList<QUuid> { topology.id("E"), topology.id("F"), topology.id("G"), topology.id("H") } + lastItems));

    // The last item's position moved down with the first deletion.
    QVERIFY(m_workspace->deleteDevice(topology.id("H").toString(), false));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(itemIds(), (QList<QUuid> { topology.id("E"), topology.id("F"), topology.id("G") } + lastItems));

    // Here the device E goes as a result of deleting its tool. Its item must disappear on this
    // path just as after deleteDevice().
    QVERIFY(m_workspace->deleteTool(topology.id("S").toString(), true));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(itemIds(), (QList<QUuid> { topology.id("F"), topology.id("G") } + lastItems));
}

void TestWorkspaceEdits::deleteDeviceStopsItsPendingConnect()
{
    Topology topology;
    topology.addDevice("D", "Silent", "V", c_devicePlugin,
                       QJsonObject { { "testBehaviour", QJsonObject { { "connect", "silent" } } } });
    QVERIFY(load(topology));
    // The connect must have reached the device before the deletion, or there would be nothing
    // pending to stop.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "instruction" && record.value("name") == "connect"
            && QUuid(record.value("objectId").toString()) == topology.id("D");
    }));

    // The instance goes with the device, perhaps before it could record the
    // stop: the bus shows what the workspace sent it.
    StationTest::WorkspaceInstructionWatch watch;
    // The watch has to listen before the deletion, since it could not see an instruction sent
    // earlier.
    QVERIFY(watch.start());
    QVERIFY(m_workspace->deleteDevice(topology.id("D").toString(), false));
    // Waits for a count of exactly one, so the disconnect must be sent and not merely be allowed.
    QVERIFY(StationTest::waitUntil([&] { return watch.count("disconnect", topology.id("D")) == 1; }, c_chainMs));
}

// --- Save, unload, close ----------------------------------------------------

void TestWorkspaceEdits::saveWritesEveryElement()
{
    Topology topology;
    deletionTopology(topology);
    QVERIFY(load(topology));
    QSet<QUuid> firstBuilds;
    for (const QVariantMap &record : m_bench->records("build"))
        firstBuilds.insert(QUuid(record.value("objectId").toString()));
    const QString path = m_workspace->getCurrentElementsFilePath();
    // The loaded file is removed so that whatever is read afterwards was written by this save.
    QVERIFY(QFile::remove(path));

    // One second of margin on either side, as the stamp in the file has whole seconds only.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    m_workspace->saveSettings();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QByteArray bytes = readBytes(path);
    // Indented, so that the file reads and compares well by hand.
    QVERIFY(bytes.startsWith("{\n    \"elements\": {\n"));
    const QJsonObject document = readJsonFile(path);
    QCOMPARE(document.keys(), (QStringList { "elements", "lastModification" }));
    const QString stamp = document.value("lastModification").toString();
    // The stamp has neither fractions nor a zone suffix, which is why it is read back as local
    // time below.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$")).match(stamp).hasMatch(),
             qPrintable(stamp));
    const QDateTime written = QDateTime::fromString(stamp, Qt::ISODate);
    QCOMPARE(written.timeSpec(), Qt::LocalTime);
    // The milliseconds of the lower bound are cut off, since the stamp has lost its own. A bound
    // of 12:00:04.700 becomes 12:00:04.000 and is then compared in the same unit as the stamp.
    QVERIFY2(written >= before.addMSecs(-before.time().msec()) && written <= after, qPrintable(stamp));

    const QJsonObject elements = document.value("elements").toObject();
    QStringList expectedKeys;
    for (const QUuid &id : m_workspace->elementIds())
        expectedKeys.append(id.toString());
    // QJsonObject returns its keys sorted, while elementIds() has an order of its own.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    QCOMPARE(elements.keys(), expectedKeys);
    QVERIFY(elements.contains(Workspace::c_workspaceId.toString()));
    QVERIFY(elements.contains(topology.id("END").toString()));
    QCOMPARE(elements.value(topology.id("T2").toString()).toObject().value("name").toString(), QStringLiteral("Beta"));

    // The written file loads the same plant, once the first one is gone.
    m_workspace->unloadAll();
    QVERIFY(StationTest::waitUntil(
        [&] {
            QSet<QUuid> deleted;
            for (const QVariantMap &record : m_bench->records("delete"))
                deleted.insert(QUuid(record.value("objectId").toString()));
            // Tests whether the deleted ids include all those built at first. The second load uses
            // the same object ids, so the old instances have to be gone before it starts.
            return deleted.contains(firstBuilds);
        },
        c_chainMs));
    m_workspace.reset();
    // Has to come after the wait above, which reads the delete records, and before the second
    // load, so that the build records counted at the end belong to that load alone.
    m_bench->clearRecords();
    m_workspace = std::make_unique<Workspace>(nullptr, m_bench->mainConfig());
    QSignalSpy done(m_workspace.get(), &Workspace::sigInitPluginsDone);
    QVERIFY(m_workspace->initialize(path));
    QVERIFY(StationTest::waitUntil([&] { return !done.isEmpty(); }, c_chainMs));
    QCOMPARE(done.constFirst().constFirst().toBool(), true);
    QSet<QUuid> secondBuilds;
    for (const QVariantMap &record : m_bench->records("build"))
        secondBuilds.insert(QUuid(record.value("objectId").toString()));
    QCOMPARE(secondBuilds, firstBuilds);
    // The sets are equal even if an element was built twice. The count of the records rules that
    // out.
    QCOMPARE(m_bench->records("build").size(), firstBuilds.size());
}

void TestWorkspaceEdits::saveWithoutLoadedFile()
{
    m_workspace = std::make_unique<Workspace>(nullptr, m_bench->mainConfig());
    // The workspace was never initialised with a file, but it accepts a tool nevertheless, so
    // there is something that a save could write.
    m_workspace->addTool(c_toolPlugin.toString(), QUuid::createUuid().toString(), "Wrench");
    const QStringList before = QDir(QFileInfo(m_bench->elementsFilePath()).absolutePath()).entryList(QDir::Files);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Couldn't open save file\\.")));
    m_workspace->saveSettings();
    // The listing of the bench's directory must be unchanged, so the failed save leaves no new
    // file there.
    QCOMPARE(QDir(QFileInfo(m_bench->elementsFilePath()).absolutePath()).entryList(QDir::Files), before);
}

void TestWorkspaceEdits::saveOnFullDiskKeepsThePreviousFile()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    Topology topology;
    deletionTopology(topology);
    const QString path = mountPoint + QStringLiteral("/elements.json");
    QVERIFY(load(topology, path));
    const QByteArray previous = readBytes(path);
    QVERIFY(!previous.isEmpty());

    // Fill the file system to the last byte.
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Unbuffered, so that each write goes straight to the file system and its result shows
        // whether there was room. A buffer would accept data that no longer fits.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // The last block may have been written in part or refused with less than 4096 bytes left.
        // Single bytes use up that remainder.
        while (filler.write("x", 1) == 1) {
        }
    }
    m_workspace->saveSettings();

    // The save has no room for new content, so the old file must still be there byte for byte and
    // not be cut short or emptied.
    QCOMPARE(readBytes(path), previous);
    // Beside it only its last good version, which its read kept, and the filler.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
        (QStringList { "elements.json", "elements.json.last-good", "filler" }));
    QCOMPARE(readBytes(path + QStringLiteral(".last-good")), previous);
}

void TestWorkspaceEdits::unloadAllRemovesEverything()
{
    Topology topology;
    deletionTopology(topology);
    QVERIFY(load(topology));
    const QList<QUuid> ids = m_workspace->elementIds();
    QVERIFY(ids.contains(Workspace::c_workspaceId));
    QVERIFY(ids.contains(topology.id("END")));

    // Both signals write into one list, which shows their order: one "changed", and that after the
    // last deletion.
    QStringList events;
    connect(m_workspace.get(), &Workspace::sigDeleteInstance, this,
            [&](const QUuid &objectId) { events.append(objectId.toString()); });
    connect(m_workspace.get(), &Workspace::sigWorkspaceChanged, this,
            [&] { events.append(QStringLiteral("changed")); });
    m_workspace->unloadAll();

    QVERIFY(!events.isEmpty());
    QCOMPARE(events.constLast(), QStringLiteral("changed"));
    QCOMPARE(events.count(QStringLiteral("changed")), 1);
    events.removeLast();
    QStringList expected;
    for (const QUuid &id : ids)
        expected.append(id.toString());
    QStringList deleted = events;
    // Sorted on both sides because the order of the deletions is not part of this check, only that
    // each id appears exactly once.
    std::sort(deleted.begin(), deleted.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(deleted, expected);

    QCOMPARE(m_workspace->getCurrentElementsFilePath(), QString());
    QCOMPARE(m_workspace->devicesModel()->length(), 0);
    QCOMPARE(m_workspace->toolsModel()->length(), 0);
    QVERIFY(m_workspace->elementIds().isEmpty());
    // Unloading also clears the elements from the main configuration, which belongs to the bench
    // and outlives the workspace.
    QVERIFY(!m_bench->mainConfig()->contains(QStringLiteral("elements")));

    // The manager deletes every built instance.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "delete" && QUuid(record.value("objectId").toString()) == topology.id("G");
    }));
}

void TestWorkspaceEdits::disconnectToolsStopsPendingConnects()
{
    Topology topology;
    topology.addDevice("D", "Silent", "V", c_devicePlugin,
                       QJsonObject { { "testBehaviour", QJsonObject { { "connect", "silent" } } } });
    topology.addDevice("E", "Quick", "W");
    QVERIFY(load(topology));
    // As in deleteDeviceStopsItsPendingConnect(), the connect has to be under way before it can be
    // stopped.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "instruction" && record.value("name") == "connect"
            && QUuid(record.value("objectId").toString()) == topology.id("D");
    }));

    m_workspace->disconnectTools();
    // The device stays loaded here, so its instance can record the stop itself and no watch on the
    // bus is needed.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == "stop" && QUuid(record.value("objectId").toString()) == topology.id("D");
    }));
}

// Supplies main(). The include after it brings in the moc output, which is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWorkspaceEdits)
#include "tst_workspace_edits.moc"
