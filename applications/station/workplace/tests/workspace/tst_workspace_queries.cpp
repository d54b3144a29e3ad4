// The questions the editors and screens ask about a loaded topology, over
// the real plug-in manager and the workspace test plug-ins.

#include <station/workplace/tests/workspace/workspace_core_fixture.h>

#include <device/device.h>
#include <utilities/configuration/element.h>
#include <test_support/log_capture.h>
#include <tool/tool.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace WorkspaceCoreTest;

namespace {

// Plug-in ids of the spindle, the arm and the camera in the topology below. The same constants are
// expected back from getToolPluginId() and getPluginIdByToolId().
const QUuid c_nutrunner(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"));
const QUuid c_positioning(QStringLiteral("{c2f2445a-5a0f-43cf-b0ec-45ca45bbd2ae}"));
const QUuid c_art(QStringLiteral("{24564093-4d6f-4b90-8ad2-ec7597dca31d}"));

// Builds an array of one channel whose id and name are the same text: "start" gives one object
// with id "start" and name "start". The topology and the expected values both use it, so they
// cannot drift apart.
QJsonArray channelsNamed(const QString &id)
{
    return QJsonArray{QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id}}};
}

// Turns a tool list into ids that can be compared in one step. A null entry becomes a null QUuid,
// which is how the empty entry at the head of a list shows up in the expectations.
QList<QUuid> idsOf(const OLM_Tool *list)
{
    QList<QUuid> ids;
    for (const auto &tool : list->m_items)
        ids.append(tool ? tool->objId : QUuid());
    return ids;
}

} // namespace

// Runs the queries against one topology that initTestCase() writes to a file and loads through the
// workspace. The tests share that workspace and mostly read it;
// startsAFreshListWithTheEmptyEntry() adds a list of type 42, a number no other test asks for.
// Object ids are random, so expectations are built from the members filled during the set-up and,
// where order matters, from the order of toolsModel().
class TstWorkspaceQueries : public QObject
{
    Q_OBJECT

private:
    WorkspaceBench m_bench;
    // Created once the elements file is written and released in cleanupTestCase(), while the bench
    // it takes its configuration from still exists.
    std::unique_ptr<Workspace> m_workspace;
    QUuid m_device, m_otherDevice, m_spindle, m_camera, m_arm, m_twin, m_otherTwin, m_bridge;

    // An element with configured channels (a tool, or a device).
    QJsonObject tool(const QUuid &id, const QUuid &plugin, const QString &name, const QJsonArray &links,
                     const QJsonObject &behaviour = {}, const QJsonArray &channels = {})
    {
        QJsonObject element = WorkspaceBench::element(id, plugin, name, QString(), links, behaviour);
        // With no channels given, the element stays as WorkspaceBench::element() built it, instead
        // of getting an empty "channels" array.
        if (!channels.isEmpty())
            element.insert(QStringLiteral("channels"), channels);
        return element;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bench.loadPlugins());
        for (QUuid *id : {&m_device, &m_otherDevice, &m_spindle, &m_camera, &m_arm, &m_twin, &m_otherTwin, &m_bridge})
            *id = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QJsonArray onDevice{WorkspaceBench::link(m_device)};
        // Two channel links on one device link: "start" is wired to "out1", while "stop" has an
        // empty id. tellsWiredChannels() expects the first to count as linked and the second not.
        const QJsonArray spindleLinks{WorkspaceBench::link(
            m_device, QJsonArray{QJsonObject{{"id", "out1"}, {"value", "start"}},
                                 QJsonObject{{"id", ""}, {"value", "stop"}}})};
        // Spindle, camera, arm and the first twin hang on m_device, the other twin on
        // m_otherDevice, and the bridge on both. Both devices lead to the end element. Two tools
        // share the name "Twin" but differ in channels, which readsParameters() relies on.
        const QString path = m_bench.writeElementsFile(elementsOf({
            rootLinking({m_spindle, m_camera, m_arm, m_twin, m_otherTwin, m_bridge}),
            tool(m_device, WorkspaceBench::c_devicePluginId, QStringLiteral("Controller"),
                 QJsonArray{WorkspaceBench::link(end)}, {}, channelsNamed("port")),
            WorkspaceBench::element(m_otherDevice, WorkspaceBench::c_devicePluginId, QStringLiteral("Second controller"),
                                    QString(), QJsonArray{WorkspaceBench::link(end)}),
            tool(m_spindle, c_nutrunner, QStringLiteral("Spindle"), spindleLinks, {}, channelsNamed("start")),
            tool(m_camera, c_art, QStringLiteral("Camera"), onDevice),
            tool(m_arm, c_positioning, QStringLiteral("Arm"), onDevice),
            tool(m_twin, WorkspaceBench::c_toolPluginId, QStringLiteral("Twin"), onDevice,
                 QJsonObject{{QStringLiteral("commands"), QJsonArray{QStringLiteral("restore")}}}, channelsNamed("one")),
            tool(m_otherTwin, WorkspaceBench::c_toolPluginId, QStringLiteral("Twin"),
                 QJsonArray{WorkspaceBench::link(m_otherDevice)}, {}, channelsNamed("two")),
            tool(m_bridge, WorkspaceBench::c_toolPluginId, QStringLiteral("Bridge"),
                 QJsonArray{WorkspaceBench::link(m_device), WorkspaceBench::link(m_otherDevice)}),
            endElement(end),
        }));

        m_workspace = std::make_unique<Workspace>(nullptr, m_bench.mainConfig());
        // The spy has to exist before initialize(), or a signal emitted during that call would be
        // missed.
        QSignalSpy done(m_workspace.get(), &Workspace::sigInitPluginsDone);
        QVERIFY(m_workspace->initialize(path));
        QVERIFY(caught(done));
        QCOMPARE(done.first().first().toBool(), true);
    }

    void cleanupTestCase() { m_workspace.reset(); }

    void listsToolsByType()
    {
        Workspace &ws = *m_workspace;
        // Type 0 yields the nutrunner behind the empty entry, and type 1 the camera and the arm.
        // The latter two are checked by membership, which leaves their order between themselves
        // open.
        QCOMPARE(idsOf(ws.getToolsList(0, false)), (QList<QUuid>{QUuid(), m_spindle}));
        QCOMPARE(idsOf(ws.getToolsList(1, false)).size(), 3);
        QVERIFY(idsOf(ws.getToolsList(1, false)).contains(m_camera));
        QVERIFY(idsOf(ws.getToolsList(1, false)).contains(m_arm));
        QCOMPARE(idsOf(ws.getToolsList(1, false)).first(), QUuid());
        // Only the tool that declares "restore" is listed for backups, after its initialisation.
        QCOMPARE(idsOf(ws.getToolsList(6, true)), (QList<QUuid>{QUuid(), m_twin}));
        // The second argument narrows the list to tools for backups. The spindle declares no
        // "restore", so type 0 shrinks from two entries to the empty one.
        QCOMPARE(idsOf(ws.getToolsList(0, true)), QList<QUuid>{QUuid()});
        // A type never initialised falls back to the list of type -1.
        QCOMPARE(ws.getToolsList(4, false), ws.getToolsList(-1, false));
        // These comparisons are between list pointers, so they ask for the very same list object
        // and not merely for equal content.
        QCOMPARE(ws.getToolsList(4, true), ws.getToolsList(-1, false));
        // Two null pointers would also have compared equal above; this rules that out.
        QVERIFY(ws.getToolsList(-1, false));
    }

    void startsAFreshListWithTheEmptyEntry()
    {
        Workspace &ws = *m_workspace;
        ws.initToolsList(42);
        // Before initToolsList(42) the type would share the fallback list; after it, the type has
        // a list object of its own.
        QVERIFY(ws.getToolsList(42, false) != ws.getToolsList(-1, false));
        QCOMPARE(idsOf(ws.getToolsList(42, false)), QList<QUuid>{QUuid()});
        QCOMPARE(idsOf(ws.getToolsList(42, true)), QList<QUuid>{QUuid()});
        OLM_Tool *list = ws.getToolsList(42, false);
        ws.initToolsList(42);
        // A second initialisation must keep the same object, so a pointer obtained earlier still
        // refers to the current list.
        QCOMPARE(ws.getToolsList(42, false), list);
    }

    void answersByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QUuid>("pluginId");
        QTest::addColumn<bool>("camera");

        // A name that matches no tool is expected to give a null plug-in id and false, so a caller
        // needs no separate existence check.
        QTest::newRow("nutrunner") << "Spindle" << c_nutrunner << false;
        QTest::newRow("camera positioning") << "Camera" << c_art << true;
        QTest::newRow("positioning arm") << "Arm" << c_positioning << false;
        // Differs from the tool "Camera" in the first letter's case alone.
        QTest::newRow("names compare exactly") << "camera" << QUuid() << false;
        QTest::newRow("unknown name") << "Nobody" << QUuid() << false;
        QTest::newRow("empty name") << "" << QUuid() << false;
    }

    void answersByName()
    {
        QFETCH(QString, name);
        QFETCH(QUuid, pluginId);
        QFETCH(bool, camera);
        QCOMPARE(m_workspace->getToolPluginId(name), pluginId);
        QCOMPARE(m_workspace->isCameraPositioningTool(name), camera);
    }

    void answersById()
    {
        Workspace &ws = *m_workspace;
        QCOMPARE(ws.getToolNameByid(m_spindle), QStringLiteral("Spindle"));
        QCOMPARE(ws.getPluginIdByToolId(m_camera), c_art);
        // A device id is a valid object id in this topology, but the query covers tools, so the
        // name comes back empty.
        QCOMPARE(ws.getToolNameByid(m_device), QString());
        QCOMPARE(ws.getPluginIdByToolId(QUuid::createUuid()), QUuid());
    }

    void readsParameters()
    {
        Workspace &ws = *m_workspace;
        QCOMPARE(ws.getToolParameter(QStringLiteral("Spindle"), QStringLiteral("channels")).toArray(),
                 channelsNamed("start"));
        QVERIFY(ws.getToolParameter(QStringLiteral("Spindle"), QStringLiteral("noSuchKey")).isNull());
        QVERIFY(ws.getToolParameter(QStringLiteral("Nobody"), QStringLiteral("channels")).isNull());
        // Of two tools with one name, the first in list order answers.
        QSharedPointer<Tool> firstTwin;
        // The ids are random, so which twin comes first is not known beforehand. The loop finds it
        // in the model, and the expected channels are then "one" or "two" accordingly.
        for (const auto &tool : ws.toolsModel()->m_items) {
            if (tool->name == QLatin1String("Twin")) {
                firstTwin = tool;
                break;
            }
        }
        QVERIFY(firstTwin);
        QCOMPARE(ws.getToolParameter(QStringLiteral("Twin"), QStringLiteral("channels")).toArray(),
                 firstTwin->getChannels());

        // Devices are asked for by their id in text form, whereas tools are asked for by name.
        const QJsonArray deviceChannels =
            ws.getDeviceParameter(m_device.toString(), QStringLiteral("channels")).toArray();
        QVERIFY(!deviceChannels.isEmpty());
        QCOMPARE(deviceChannels.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("port"));
        QVERIFY(ws.getDeviceParameter(m_device.toString(), QStringLiteral("noSuchKey")).isNull());
        QVERIFY(ws.getDeviceParameter(QUuid::createUuid().toString(), QStringLiteral("channels")).isNull());
        // The spindle does have channels, yet its id gives null here because it belongs to a tool
        // and not to a device.
        QVERIFY(ws.getDeviceParameter(m_spindle.toString(), QStringLiteral("channels")).isNull());
    }

    void tellsWiredChannels_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("linked");

        QTest::newRow("wired") << "Spindle" << "start" << true;
        QTest::newRow("link with an empty id") << "Spindle" << "stop" << false;
        // "reverse" appears in no link of the spindle, unlike "stop", which appears but with an
        // empty id. Both must read as not linked.
        QTest::newRow("channel without link") << "Spindle" << "reverse" << false;
        QTest::newRow("unknown tool") << "Nobody" << "start" << false;
        QTest::newRow("tool without channel links") << "Arm" << "start" << false;
    }

    void tellsWiredChannels()
    {
        QFETCH(QString, tool);
        QFETCH(QString, channel);
        QFETCH(bool, linked);
        QCOMPARE(m_workspace->isToolChannelLinked(tool, channel), linked);
    }

    void listsTheToolsOfADevice()
    {
        Workspace &ws = *m_workspace;
        QStringList onDevice;
        for (const auto &tool : ws.toolsModel()->m_items) {
            // The bridge and the other twin are left out, which leaves the four tools linked to
            // m_device alone: spindle, camera, arm and first twin. The ids are gathered in model
            // order because the result is compared as an ordered list.
            if (tool->objId != m_bridge && tool->objId != m_otherTwin)
                onDevice << tool->getObjectId();
        }
        QCOMPARE(onDevice.size(), 4);
        // In tool list order; the tool linked to both devices belongs to neither.
        QCOMPARE(ws.getLinkedToolsToDevice(m_device), onDevice);
        // The bridge is linked to this device too, yet the other twin is the single entry
        // expected.
        QCOMPARE(ws.getLinkedToolsToDevice(m_otherDevice), QStringList{m_otherTwin.toString()});
        QCOMPARE(ws.getLinkedToolsToDevice(QUuid()), QStringList());
        QCOMPARE(ws.getLinkedToolsToDevice(QUuid::createUuid()), QStringList());
    }

    void namesTheLoadedPlugins()
    {
        const auto manager = getPluginsManager();
        QVERIFY(manager);
        const QStringList devices = m_workspace->getAvailableDevices();
        const QStringList tools = m_workspace->getAvailableTools();
        // The expectation comes from the plug-in manager, so the test holds whatever set of
        // plug-ins the bench loads. The checks for non-empty lists keep two empty answers from
        // passing as agreement.
        QCOMPARE(devices, manager->getNamesFromType(IPlugin::Device).keys());
        QCOMPARE(tools, manager->getNamesFromType(IPlugin::Tool).keys());
        QVERIFY(!devices.isEmpty());
        QVERIFY(!tools.isEmpty());
        QStringList sorted = tools;
        std::sort(sorted.begin(), sorted.end());
        // Sorting a copy and comparing shows that the names already come in ascending order.
        QCOMPARE(tools, sorted);
    }
};

QTEST_GUILESS_MAIN(TstWorkspaceQueries)
#include "tst_workspace_queries.moc"
