// The topology drawing, offscreen: the program's own graph views
// ("graph" and "maintenanceGraph") from its resources in a real QML engine,
// the real workspace over the workspace test plug-ins, and what the editor
// put into the graph items, read back from C++: rectangles, node values,
// ports and edges, selection and renaming.

#include <station/workplace/tests/workplace_fixture.h>

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <station/workplace/topology/dev_link_node.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>
#include <station/workplace/topology/product_node.h>
#include <graph_kit/qan_edge.h>
#include <graph_kit/qan_edge_item.h>
#include <graph_kit/qan_node_item.h>
#include <graph_kit/qan_port_item.h>
#include <station/workplace/topology/root_node.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/workplace/workplace_controller.h>

#include <utilities/ui/gui_engine.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace WorkplaceTest;
using StationTest::LogCapture;

namespace {

// The first item sets no name and is the one the tests find as "graph"; the second is only 10 by
// 10, which is enough because its nodes are read from C++ and not looked at. The text is loaded
// under a qrc:/workplace/ address, so the type Workplace is found in that resource folder.
const char c_rootQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 1600; height: 1000; visible: true
    Workplace { anchors.fill: parent }
    Workplace { workplaceName: "maintenanceGraph"; width: 10; height: 10 }
}
)";

// One drawn edge reduced to plain values, with its nodes given by nameOf() and its ports by their
// ids, so that it can be compared with a written table instead of with pointers.
struct Edge
{
    QString from;
    QString to;
    QString sourcePort;
    QString destinationPort;
    bool locked;
    bool arrows;
};

// Gives a node a readable label that does not depend on its address. The root is also a
// ProductNode, so its type is checked before the title is used. A driver node without a uuid
// becomes "driver:" with nothing after the colon, and a null node or one of another kind gives an
// empty string.
QString nameOf(qan::Node *node)
{
    if (auto *product = qobject_cast<ProductNode *>(node))
        return product->type() == QLatin1String("root") ? QStringLiteral("root") : product->title();
    if (auto *round = qobject_cast<DevLinkNode *>(node))
        return round->type() == QLatin1String("link") ? QStringLiteral("link:") + round->rightName()
                                                      : QStringLiteral("driver:") + round->uuid();
    return QString();
}

} // namespace

// The engine, the scene and the editor are built once and shared by all tests. A test loads a
// station into the bench, has the editor draw it with initialize(), and then reads nodes, edges
// and selection back through the helpers at the end of the class. Nodes are looked up again after
// a drawing rather than kept in variables across it.
class TestTopologyDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The backend has to be chosen before the first QQuickWindow exists; later calls have no
        // effect on it. The software renderer needs no graphics hardware.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        DAppData::registerQmlSingleton();
        // The types must be registered before loadData() below, because the QML engine resolves
        // type names while it loads the document.
        TopologyGraph::registerClass();
        // The nodes ask the workplace module for deletions.
        WorkplaceController::registerQmlType();
        m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        QVERIFY(m_glyph);
        QVERIFY(m_bench.setUp());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The GuiEngine has to exist before the editor, whose constructor looks for its instance
        // in order to publish itself to QML.
        m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
        m_editor = std::make_unique<TopologyGraph>(m_engine.get(), m_bench.productsPath(), m_bench.iconsFolder());
        // Set before the document is loaded, so that bindings on glyphFont find it the first time
        // they are evaluated.
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        m_engine->loadData(c_rootQml, QUrl(QStringLiteral("qrc:/workplace/tst_topology_root.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Shows that the editor published itself under the name "topology", and that it is this
        // very object.
        QCOMPARE(m_engine->rootContext()->contextProperty(QStringLiteral("topology")).value<QObject *>(),
                 m_editor.get());
    }

    void cleanupTestCase()
    {
        // The engine goes first, so that the QML scene, which reaches the editor through
        // "topology", is destroyed while the editor still exists. Left to the destructors, the
        // members would go in reverse order of declaration, the editor before the engine.
        m_engine.reset();
        m_editor.reset();
        m_guiEngine.reset();
        // The workspace goes last, when no editor refers to it any longer.
        m_bench.unload();
    }

    void drawsOneRowPerDevice()
    {
        loadStation();
        LogCapture log;
        QSignalSpy updated(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        // Read without running the event loop, so the signal must have been sent once before
        // initialize() returned.
        QCOMPARE(updated.count(), 1);

        // The positions follow from rows 112 high with gaps of 16. T1 starts at 32 and T2 at 32 +
        // 112 + 16 = 160; D1 spans both, 112 + 16 + 112 = 240; D2 starts at 160 + 112 + 16 = 288.
        // The root's 496 is the same without any device.
        QCOMPARE(rect(root()), QRectF(16, 32, 112, 496));
        QCOMPARE(root()->getLabel(), QStringLiteral("Halvo Corvel"));
        QCOMPARE(root()->image(), QStringLiteral("qrc:/pictures/kestrin.png"));
        QCOMPARE(rect(product("D1")), QRectF(352, 32, 400, 240));
        QCOMPARE(rect(product("T1")), QRectF(976, 32, 400, 112));
        QCOMPARE(rect(product("T2")), QRectF(976, 160, 400, 112));
        QCOMPARE(rect(product("D2")), QRectF(352, 288, 400, 112));
        // The round nodes are 96 high and centred on their row: 32 + (112 - 96) / 2 = 40. The
        // serial driver below is centred on the taller D1: 32 + (240 - 96) / 2 = 104.
        QCOMPARE(rect(link("T1")), QRectF(816, 40, 96, 96));
        // T2 has no channels, so it gets no link node and its edge comes straight from D1.
        QVERIFY(!link("T2"));

        DevLinkNode *serial = driver(m_serial.toString());
        QCOMPARE(rect(serial), QRectF(192, 104, 96, 96));
        QCOMPARE(serial->title(), QStringLiteral("USB Serial"));
        QCOMPARE(serial->image(), QStringLiteral("qrc:/icons/usb.png"));
        QCOMPARE(serial->type(), QStringLiteral("driver"));
        DevLinkNode *internal = driver(QString());
        QCOMPARE(rect(internal).topLeft(), QPointF(192, 296));
        QCOMPARE(internal->title(), QStringLiteral("Internal"));
        QCOMPARE(internal->image(), QStringLiteral("qrc:/icons/mux.png"));
        QVERIFY(!log.contains(QStringLiteral("Driver element is null")));

        DevLinkNode *channels = link("T1");
        // This uuid is a fixed word and not an element's id, so it cannot tell one link node from
        // another; leftUuid and rightUuid name the two elements.
        QCOMPARE(channels->uuid(), QStringLiteral("IONODE"));
        QCOMPARE(channels->title(), QStringLiteral("Channels"));
        QCOMPARE(channels->image(), QStringLiteral("qrc:/icons/mux.png"));
        QCOMPARE(channels->leftUuid(), m_d1.toString());
        QCOMPARE(channels->rightUuid(), m_t1.toString());
        QCOMPARE(channels->leftName(), QStringLiteral("D1"));
        QCOMPARE(channels->rightName(), QStringLiteral("T1"));

        // Device and tool values from the products catalogue.
        ProductNode *d1 = product("D1");
        QCOMPARE(d1->uuid(), m_d1.toString());
        QCOMPARE(d1->type(), QStringLiteral("device"));
        QVERIFY(d1->hasChildren());
        QCOMPARE(d1->childrenName(), QStringLiteral("XAB-12"));
        QCOMPARE(d1->maxChildren(), 2);
        QCOMPARE(d1->description(), QStringLiteral("Controllers"));
        QCOMPARE(d1->color(), QStringLiteral("ff0000"));
        QCOMPARE(d1->image(), m_bench.iconsFolder() + QStringLiteral("/ctrl.png"));
        QVERIFY(d1->canDelete());
        QVERIFY(!d1->isReadOnly());
        QCOMPARE(product("T1")->type(), QStringLiteral("tool"));
        QCOMPARE(product("T1")->description(), QStringLiteral("Wrenches"));
        // A device of the station's own family cannot be deleted.
        QVERIFY(!product("D2")->canDelete());

        // Every edge locked, bound to its named ports, without arrows.
        const QList<Edge> expected{
            {"D1", "link:T1", "DEVPORT_RIGHT", "LEFTPORT", true, false},
            {"link:T1", "T1", "RIGHTPORT", "TOOLPORT", true, false},
            {"D1", "T2", "DEVPORT_RIGHT", "TOOLPORT", true, false},
            {"root", "driver:" + m_serial.toString(), "ROOTPORT", "LEFT_PORT", true, false},
            {"driver:" + m_serial.toString(), "D1", "RIGHT_PORT", "DEVPORT_LEFT", true, false},
            {"root", "driver:", "ROOTPORT", "LEFT_PORT", true, false},
            {"driver:", "D2", "RIGHT_PORT", "DEVPORT_LEFT", true, false},
        };
        const QList<Edge> drawn = edges();
        // Equal counts, together with finding each of the seven distinct expected edges, rule out
        // extra and doubled edges while leaving the drawing order free.
        QCOMPARE(drawn.size(), expected.size());
        for (const Edge &want : expected) {
            const bool found = std::any_of(drawn.cbegin(), drawn.cend(), [&](const Edge &e) {
                return e.from == want.from && e.to == want.to && e.sourcePort == want.sourcePort
                    && e.destinationPort == want.destinationPort && e.locked && !e.arrows;
            });
            QVERIFY2(found, qPrintable(want.from + " -> " + want.to));
        }

        // Every port is an anchor nobody sees.
        for (const QPointer<qan::Node> &node : graph()->getNodes()) {
            for (const QPointer<qan::PortItem> &port : node->getItem()->getPorts()) {
                QCOMPARE(port->size(), QSizeF(1, 1));
                QVERIFY(!port->isVisible());
                QCOMPARE(port->opacity(), 0.0);
            }
        }
    }

    // A tool whose device is not in the device list is neither drawn nor counted.
    void workspaceWithoutDevicesDrawsTheStationOnly()
    {
        const QUuid tool = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        // The tool is passed in the list of drawn elements, but its parent is an end element and
        // not a device, so it has no row to stand in.
        QVERIFY(m_bench.load({element(tool, WorkspaceBench::c_toolPluginId, "Lone", end), endOf(end)}, {tool}));
        QSignalSpy updated(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(graph()->nodeCount(), 1);
        QCOMPARE(rect(root()), QRectF(16, 32, 112, 496));
        // The static accessor has to follow the latest drawing, not return a root from an earlier
        // one.
        QCOMPARE(TopologyGraph::rootNode(), root());
    }

    void missingGraphStillReportsTheUpdate()
    {
        loadStation();
        QSignalSpy updated(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        // An unknown graph name leaves nothing to draw on, yet listeners are still told. A null
        // workspace, tried next, is refused with an error before the signal, so the count stays at
        // 1.
        m_editor->initialize(m_bench.workspace(), QStringLiteral("noSuchGraph"), false);
        QCOMPARE(updated.count(), 1);
        LogCapture log;
        m_editor->initialize(nullptr, QStringLiteral("graph"), false);
        QCOMPARE(updated.count(), 1);
        QVERIFY(log.contains(QStringLiteral("ERROR: Workspace pointer undefined")));
    }

    // Selects a node, draws again and expects the same element to be selected, for each kind of
    // node in turn. Each step begins with the selection the previous one left, so a remembered
    // older choice would show up in selectedNames().
    void redrawSelectsTheSelectedProductAgain()
    {
        loadStation();
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QVERIFY(graph()->selectNode(product("T1")));
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(selectedNames(), QStringList{"T1"});

        // A channel link, a driver and the station are selected again too,
        // never the product selected before them.
        QVERIFY(graph()->selectNode(link("T1")));
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(selectedNames(), QStringList{"link:T1"});
        QVERIFY(graph()->selectNode(driver(m_serial.toString())));
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(selectedNames(), QStringList{"driver:" + m_serial.toString()});
        QVERIFY(graph()->selectNode(root()));
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(selectedNames(), QStringList{"root"});
        // Nothing selected, nothing selected again.
        graph()->clearSelection();
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(selectedNames(), QStringList());

        QVERIFY(graph()->selectNode(product("D2")));
        // Only a selected device yields an id here; for the tool T2 below the result is empty.
        QCOMPARE(m_editor->getSelectedDeviceUid(), m_d2.toString());
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QCOMPARE(selectedNames(), QStringList{"D2"});
        graph()->clearSelection();
        QVERIFY(graph()->selectNode(product("T2")));
        QCOMPARE(m_editor->getSelectedDeviceUid(), QString());
    }

    void maintenanceDrawingIsReadOnly()
    {
        loadStation();
        m_editor->initialize(m_bench.workspace(), QStringLiteral("maintenanceGraph"), true);
        QPointer<CustomGraph> maintenance;
        QVERIFY(CustomGraph::findGraph(QStringLiteral("maintenanceGraph"), &maintenance));
        // The count keeps the loop from passing on an empty graph: D1, D2, T1 and T2 make 4, with
        // the root left out.
        int products = 0;
        for (const QPointer<qan::Node> &node : maintenance->getNodes()) {
            auto *product = qobject_cast<ProductNode *>(node.data());
            if (product && product->type() != QLatin1String("root")) {
                QVERIFY(product->isReadOnly());
                ++products;
            }
        }
        QCOMPARE(products, 4);
        // The editor now works on the maintenance graph and stays there until the next
        // initialize().
        QCOMPARE(m_editor->graph(), maintenance.data());
    }

    void renamingSetsTheElementAndTheSelectedNode()
    {
        loadStation();
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        QVERIFY(graph()->selectNode(product("D2")));
        // Selecting in the graph and choosing the element to edit are separate steps here;
        // editName() is then given the same id.
        m_editor->editNode(m_d2.toString());
        QSignalSpy changed(m_editor.get(), &TopologyGraph::sigSelectionChanged);

        // An empty name is refused: no signal, and the element keeps its old name.
        m_editor->editName(m_d2.toString(), QString());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_bench.elementOf(m_d2)->name, QStringLiteral("D2"));

        m_editor->editName(m_d2.toString(), QStringLiteral("A0"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_bench.elementOf(m_d2)->name, QStringLiteral("A0"));
        // Found by its new title before any redraw, so the rename reached the node already on
        // screen. Only editNameFinished() below sorts and draws again.
        QCOMPARE(product("A0")->uuid(), m_d2.toString());
        QCOMPARE(m_editor->getCurrentNodeName(), QStringLiteral("A0"));

        // Ordered by name and drawn again: the renamed device comes first.
        QSignalSpy updated(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        m_editor->editNameFinished();
        QCOMPARE(updated.count(), 1);
        // "A0" sorts before "D1", so the rows swap: the renamed device takes the top at 32 with
        // height 112, and D1 moves to 32 + 112 + 16 = 160.
        QCOMPARE(rect(product("A0")), QRectF(352, 32, 400, 112));
        QCOMPARE(rect(product("D1")), QRectF(352, 160, 400, 240));
        QCOMPARE(selectedNames(), QStringList{"A0"});
    }

    void addingIsLimitedByTheProductsMaximum()
    {
        loadStation();
        m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
        // canAddChildren() takes no id and answers for the element chosen here, so editNode() must
        // come before it. T1 and T2 already fill D1's maximum of 2.
        m_editor->editNode(m_d1.toString());
        QCOMPARE(m_editor->getChildrenCount(m_d1.toString()), 2);
        QVERIFY(!m_editor->canAddChildren());
        // No maximum.
        m_editor->editNode(m_d2.toString());
        QVERIFY(m_editor->canAddChildren());
    }

private:
    /*!
     * D1 (XAB-12, at most 2 tools) on the serial driver with T1 (with
     * channels) and T2 (without); D2 (a-7, of the station's family) on an
     * element that is no driver.
     */
    void loadStation()
    {
        // New ids on every load, so nothing kept from an earlier station can match by accident.
        m_serial = QUuid::createUuid();
        m_d1 = QUuid::createUuid();
        m_d2 = QUuid::createUuid();
        m_t1 = QUuid::createUuid();
        m_t2 = QUuid::createUuid();
        const QUuid end1 = QUuid::createUuid();
        const QUuid end2 = QUuid::createUuid();
        // This one channel is what gives T1 a link node; T2 is loaded without any.
        const QJsonObject t1Channels{
            {"channels", QJsonArray{channel("I1", "Input 1", "digitalInput")}}};
        // The second list names the devices and tools only; the serial driver and the two end
        // elements are reached as parents.
        QVERIFY(m_bench.load(
            {element(m_serial, c_serialDriverPluginId, "Line", end1), endOf(end1), endOf(end2),
             element(m_d1, WorkspaceBench::c_devicePluginId, "D1", m_serial, "XAB-12"),
             element(m_d2, WorkspaceBench::c_devicePluginId, "D2", end2, "a-7"),
             element(m_t1, WorkspaceBench::c_toolPluginId, "T1", m_d1, "T-XAB", t1Channels),
             element(m_t2, WorkspaceBench::c_toolPluginId, "T2", m_d1, "T-XAB2")},
            {m_d1, m_d2, m_t1, m_t2}));
    }

    // Finds the graph by its name, whatever the editor drew on last. The node helpers below search
    // m_editor->graph() instead, so the two agree only after a drawing into "graph".
    CustomGraph *graph() const
    {
        QPointer<CustomGraph> found;
        CustomGraph::findGraph(QStringLiteral("graph"), &found);
        return found;
    }

    // Returns the first node of type T that satisfies match, or nullptr. Nodes of other kinds fail
    // the cast and are skipped, so match never receives a null pointer.
    template<class T>
    T *find(const std::function<bool(T *)> &match) const
    {
        for (const QPointer<qan::Node> &node : m_editor->graph()->getNodes()) {
            if (auto *typed = qobject_cast<T *>(node.data()); typed && match(typed))
                return typed;
        }
        return nullptr;
    }

    ProductNode *root() const { return find<RootNode>([](RootNode *) { return true; }); }
    // The root is a ProductNode as well, so it is excluded by type in case its title equals the
    // one asked for.
    ProductNode *product(const QString &title) const
    {
        return find<ProductNode>([&](ProductNode *n) { return n->title() == title && n->type() != "root"; });
    }
    // Looks for the tool's name, because the uuid of a link node is the same fixed word each time.
    DevLinkNode *link(const QString &toolTitle) const
    {
        return find<DevLinkNode>([&](DevLinkNode *n) { return n->type() == "link" && n->rightName() == toolTitle; });
    }
    // An empty uuid finds the "Internal" node.
    DevLinkNode *driver(const QString &uuid) const
    {
        return find<DevLinkNode>([&](DevLinkNode *n) { return n->type() == "driver" && n->uuid() == uuid; });
    }

    // A missing node or item gives an empty rectangle, so the comparison fails with readable
    // values instead of crashing.
    static QRectF rect(qan::Node *node)
    {
        if (!node || !node->getItem())
            return QRectF();
        const qan::NodeItem *item = node->getItem();
        return QRectF(item->x(), item->y(), item->width(), item->height());
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (const QPointer<qan::Node> &node : graph()->getSelectedNodes())
            names.append(nameOf(node));
        return names;
    }

    // Turns the graph's edges into plain records. An end that is not attached to a port gives an
    // empty port id, which matches no expected edge. Arrows count as present when either end has a
    // shape.
    QList<Edge> edges() const
    {
        QList<Edge> result;
        for (const QPointer<qan::Edge> &edge : graph()->getEdges()) {
            auto *source = qobject_cast<qan::PortItem *>(edge->getItem()->getSourceItem());
            auto *destination = qobject_cast<qan::PortItem *>(edge->getItem()->getDestinationItem());
            result.append({nameOf(edge->getSource()), nameOf(edge->getDestination()),
                           source ? source->getId() : QString(), destination ? destination->getId() : QString(),
                           edge->getLocked(),
                           edge->getItem()->getSrcShape() != qan::EdgeStyle::ArrowShape::None
                               || edge->getItem()->getDstShape() != qan::EdgeStyle::ArrowShape::None});
        }
        return result;
    }

    TopologyBench m_bench;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    std::unique_ptr<TopologyGraph> m_editor;
    // Renewed by loadStation() and valid for the station it loaded last.
    QUuid m_serial, m_d1, m_d2, m_t1, m_t2;
};

QTEST_MAIN(TestTopologyDrawing)
#include "tst_topology_drawing.moc"
