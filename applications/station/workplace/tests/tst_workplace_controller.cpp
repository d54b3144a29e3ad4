// The workplace controller as the screens reach it: the real workspace over
// the workspace test plug-ins, its element file read back from disk, the
// program's own graph views drawn by the controller's topology editor in a
// real QML engine, and the singleton of Station.Workplace as QML reads it.

#include <station/workplace/tests/workplace_fixture.h>

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <station/shell/glyph.h>
#include <station/workplace/i_workplace_host.h>
#include <test_support/log_capture.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/workplace/workplace_controller.h>

#include <utilities/ui/gui_engine.h>

#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace WorkplaceTest;
using StationTest::LogCapture;

namespace {

// The configuration mark, as the program keeps it: told once per change.
class RecordingHost : public IWorkplaceHost
{
public:
    bool isConfigurationChanged() const override { return changed; }
    void markConfigurationChanged() override
    {
        marks += changed ? 0 : 1;
        changed = true;
    }
    void clearConfigurationChanged() override { changed = false; }
    bool reloadWorkspace() override
    {
        ++reloads;
        return canReload;
    }

    bool changed = false;
    int marks = 0;
    bool canReload = false;
    int reloads = 0;
};

// Both graph views of the program, as the configuration and maintenance pages hold them.
const char c_pagesQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import Station.Workplace 1.0
Window {
    width: 1600; height: 1000; visible: true
    Workplace { anchors.fill: parent }
    Workplace {
        workplaceName: "maintenanceGraph"; width: 10; height: 10
        Component.onCompleted: WorkplaceController.initializeMaintenanceGraph()
    }
}
)";

// What a screen reads of the singleton; a stand-in without the members reads nothing.
const char c_readerQml[] = R"(
import QtQml 2.15
import Station.Workplace 1.0
QtObject {
    property QtObject controller: WorkplaceController
    property bool loaded: WorkplaceController.workspaceLoaded === true
    property var gpio: WorkplaceController.getInternalGpio ? WorkplaceController.getInternalGpio("digitalOutput") : []
}
)";

int nodeCount(const QString &graphName)
{
    QPointer<CustomGraph> graph;
    return CustomGraph::findGraph(graphName, &graph) && graph ? graph->getNodes().size() : -1;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWorkplaceController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void requestsWithoutWorkspace();
    void editsReachTheWorkspaceAndMarkTheConfiguration();
    void savingWritesTheElementFileOnlyWhenMarked();
    void reloadIsTheHostsToMake_data();
    void reloadIsTheHostsToMake();
    void workspaceLoadedFollowsTheWorkspace();
    void drawsIntoThePagesGraphs();
    void screensReachTheServedController();

private:
    Workspace *loadStation();

    TopologyBench m_bench;
    Glyph *m_glyph = nullptr;
    RecordingHost m_host;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    std::unique_ptr<WorkplaceController> m_controller;
    QUuid m_d1;
    QUuid m_t1;
    QUuid m_t2;
};

void TestWorkplaceController::initTestCase()
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    DAppData::registerQmlSingleton();
    TopologyGraph::registerClass();
    WorkplaceController::registerQmlType();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
    QVERIFY(m_bench.setUp());
    // The controller's editor reads the catalogue where a station keeps it.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"),
                                         QFileInfo(m_bench.productsPath()).absolutePath()));
    QCOMPARE(PreConfiguration::productsDatabaseFilePath(), m_bench.productsPath());
}

void TestWorkplaceController::cleanupTestCase()
{
    m_bench.unload();
}

void TestWorkplaceController::init()
{
    m_host = RecordingHost();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_controller = std::make_unique<WorkplaceController>(&m_host, m_engine.get());
    WorkplaceController::registerQmlSingleton(m_controller.get());
}

void TestWorkplaceController::cleanup()
{
    m_engine.reset();
    m_controller.reset();
    m_guiEngine.reset();
    m_bench.unload();
}

Workspace *TestWorkplaceController::loadStation()
{
    const QUuid serial = QUuid::createUuid();
    const QUuid end = QUuid::createUuid();
    m_d1 = QUuid::createUuid();
    m_t1 = QUuid::createUuid();
    m_t2 = QUuid::createUuid();
    Workspace *workspace = m_bench.load(
        { element(serial, c_serialDriverPluginId, "Line", end), endOf(end),
          element(m_d1, WorkspaceBench::c_devicePluginId, "D1", serial, "XAB-12"),
          element(m_t1, WorkspaceBench::c_toolPluginId, "T1", m_d1, "T-XAB"),
          element(m_t2, WorkspaceBench::c_toolPluginId, "T2", m_d1, "T-XAB2") },
        { m_d1, m_t1, m_t2 });
    if (workspace)
        m_controller->setWorkspace(workspace);
    return workspace;
}

void TestWorkplaceController::requestsWithoutWorkspace()
{
    LogCapture log;
    const QUuid someId = QUuid::createUuid();

    QVERIFY(!m_controller->workspaceLoaded());
    QVERIFY(!m_controller->deleteDevice(someId.toString()));
    QVERIFY(!m_controller->deleteTool(someId.toString()));
    QVERIFY(!m_controller->connectDevice(someId));
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: connect device failed, workspace pointer is null")).size(), 1);
    QCOMPARE(m_controller->getPluginIdByToolId(someId), QUuid());
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: workspace pointer is invalid")).size(), 1);
    QVERIFY(!m_controller->getToolsModel(false, -1));
    QVERIFY(!m_controller->getDevicesModel());
    QVERIFY(!m_controller->getDevicesNotifications());
    QVERIFY(m_controller->getToolChannels(QStringLiteral("T1")).isNull());
    QVERIFY(m_controller->getInternalGpio(QStringLiteral("digitalOutput")).isEmpty());
    QVERIFY(!m_controller->checkToolConnectionStatus(someId));
    QVERIFY(!m_controller->isInternalGpioToolConnected());

    // Edits that reach no workspace mark nothing; no plug-in manager knows no name.
    m_controller->addDevice(someId.toString(), QString(), QStringLiteral("ref"), QString(), QString());
    m_controller->addTool(someId.toString(), someId.toString(), QStringLiteral("ref"));
    m_controller->updatePluginParameters(someId, { { QStringLiteral("x"), 1 } });
    m_controller->saveMaintenanceToFile();
    QCOMPARE(m_host.marks, 0);
    QCOMPARE(m_controller->getToolObjectIdFromName(QStringLiteral("T1")), QUuid());
    QCOMPARE(log.count(QStringLiteral("ERROR: plugins manager not available")), 1);
}

void TestWorkplaceController::editsReachTheWorkspaceAndMarkTheConfiguration()
{
    Workspace *workspace = loadStation();
    QVERIFY(workspace);

    QVERIFY(m_controller->getToolsModel(false, -1));
    QCOMPARE(m_controller->getDevicesModel(), workspace->devicesModel());
    QCOMPARE(m_controller->getLinkedToolsToDevice(m_d1), workspace->getLinkedToolsToDevice(m_d1));

    // A new tool on D1, then one of the device's parameters: one mark for both.
    m_controller->addTool(WorkspaceBench::c_toolPluginId.toString(), m_d1.toString(), QStringLiteral("T-NEW"));
    QVERIFY(StationTest::waitUntil([&] { return workspace->getLinkedToolsToDevice(m_d1).size() == 3; }));
    m_controller->updatePluginParameters(m_d1, { { QStringLiteral("timeout"), 5 } });
    QVERIFY(m_host.changed);
    QCOMPARE(m_host.marks, 1);

    // A tool goes from the workspace at once; the device it leaves empty with the last one.
    m_host = RecordingHost();
    QVERIFY(m_controller->deleteTool(m_t1.toString()));
    QVERIFY(!workspace->element(m_t1));
    QVERIFY(workspace->element(m_d1));
    QCOMPARE(m_host.marks, 1);
    QVERIFY(m_controller->deleteDevice(m_d1.toString()));
    QVERIFY(!workspace->element(m_d1));
    QVERIFY(!workspace->element(m_t2));
}

void TestWorkplaceController::savingWritesTheElementFileOnlyWhenMarked()
{
    Workspace *workspace = loadStation();
    QVERIFY(workspace);
    const QString elementsFile = workspace->getCurrentElementsFilePath();
    QVERIFY(fileContents(elementsFile).contains("\"T1\""));

    // Unmarked: the deletion stays in memory.
    QVERIFY(workspace->deleteTool(m_t1.toString(), false));
    m_controller->saveMaintenanceToFile();
    QVERIFY(fileContents(elementsFile).contains("\"T1\""));

    m_host.markConfigurationChanged();
    m_controller->saveMaintenanceToFile();
    QVERIFY(!fileContents(elementsFile).contains("\"T1\""));
    QVERIFY(fileContents(elementsFile).contains("\"D1\""));
    QVERIFY(!m_host.changed);
}

void TestWorkplaceController::reloadIsTheHostsToMake_data()
{
    QTest::addColumn<bool>("hostReloads");
    // An editor with profiles rebuilds its workspace once a configuration is applied.
    QTest::newRow("editor") << true;
    // A station restarts instead: nothing changes but a line in the log.
    QTest::newRow("station") << false;
}

void TestWorkplaceController::reloadIsTheHostsToMake()
{
    QFETCH(bool, hostReloads);
    m_host.canReload = hostReloads;
    LogCapture log;
    m_controller->reloadWorkspace();
    QCOMPARE(m_host.reloads, 1);
    QCOMPARE(log.contains(QStringLiteral("WORKSPACE EMPTY, RELOADING NOT DONE")), !hostReloads);
}

void TestWorkplaceController::workspaceLoadedFollowsTheWorkspace()
{
    QSignalSpy changes(m_controller.get(), &WorkplaceController::workspaceLoadedChanged);
    QVERIFY(loadStation());
    QVERIFY(m_controller->workspaceLoaded());
    QCOMPARE(changes.count(), 1);
    // Handing in the same workspace again tells nothing.
    m_controller->setWorkspace(m_bench.workspace());
    QCOMPARE(changes.count(), 1);

    // The program deletes it: the screens learn it is gone, nothing dangles.
    m_bench.unload();
    QCOMPARE(changes.count(), 2);
    QVERIFY(!m_controller->workspaceLoaded());
    QVERIFY(!m_controller->getDevicesModel());
    QVERIFY(!m_controller->deleteTool(m_t1.toString()));
}

void TestWorkplaceController::drawsIntoThePagesGraphs()
{
    QVERIFY(loadStation());
    m_engine->loadData(c_pagesQml, QUrl(QStringLiteral("qrc:/workplace/tst_workplace_controller_root.qml")));
    QVERIFY(!m_engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The maintenance view asked while it was being made: drawn on the next turn.
    QTRY_VERIFY_WITH_TIMEOUT(nodeCount(QStringLiteral("maintenanceGraph")) > 0, StationTest::c_eventuallyMs);
    auto *editor = m_engine->rootContext()->contextProperty(QStringLiteral("topology")).value<TopologyGraph *>();
    QVERIFY(editor);

    // A deletion draws the configuration page's graph again, without the tool.
    QSignalSpy drawn(editor, &TopologyGraph::sigTopologyUpdated);
    m_controller->initializeTopologyGraph();
    QVERIFY(drawn.wait(StationTest::c_eventuallyMs));
    const int withTool = nodeCount(QStringLiteral("graph"));
    QVERIFY(withTool > 0);
    QVERIFY(m_controller->deleteTool(m_t1.toString()));
    QVERIFY(drawn.wait(StationTest::c_eventuallyMs));
    QCOMPARE(nodeCount(QStringLiteral("graph")), withTool - 1);
    // One editor for the whole run.
    QCOMPARE(m_engine->rootContext()->contextProperty(QStringLiteral("topology")).value<TopologyGraph *>(), editor);
}

void TestWorkplaceController::screensReachTheServedController()
{
    const auto read = [](QQmlEngine &engine) -> std::unique_ptr<QObject> {
        QQmlComponent component(&engine);
        component.setData(c_readerQml, QUrl(QStringLiteral("qrc:/workplace/tst_reader.qml")));
        std::unique_ptr<QObject> reader(component.create());
        if (!reader)
            qWarning() << component.errors();
        return reader;
    };

    // The served controller, whose workspace the screen follows.
    std::unique_ptr<QObject> reader = read(*m_engine);
    QVERIFY(reader);
    QCOMPARE(reader->property("controller").value<QObject *>(), m_controller.get());
    QCOMPARE(reader->property("loaded").toBool(), false);
    QVERIFY(loadStation());
    QCOMPARE(reader->property("loaded").toBool(), true);

    // A stand-in of another class, as the screen tests hand in.
    QObject standIn;
    WorkplaceController::registerQmlSingleton(&standIn);
    {
        QQmlEngine engine;
        std::unique_ptr<QObject> standInReader = read(engine);
        QVERIFY(standInReader);
        QCOMPARE(standInReader->property("controller").value<QObject *>(), &standIn);
    }

    // None served: an engine gets a controller of its own, without a workspace.
    WorkplaceController::registerQmlSingleton(nullptr);
    {
        QQmlEngine engine;
        std::unique_ptr<QObject> idleReader = read(engine);
        QVERIFY(idleReader);
        auto *idle = qobject_cast<WorkplaceController *>(idleReader->property("controller").value<QObject *>());
        QVERIFY(idle);
        QVERIFY(idle != m_controller.get());
        QCOMPARE(idleReader->property("loaded").toBool(), false);
        QCOMPARE(idleReader->property("gpio").toStringList(), QStringList());
    }
    // The program's own outlives the engines that read it.
    QVERIFY(m_controller->workspaceLoaded());
}

QTEST_MAIN(TestWorkplaceController)
#include "tst_workplace_controller.moc"
