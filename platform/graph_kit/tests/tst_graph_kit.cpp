// The graph kit in a real QQuickView offscreen: insertion and its delegate
// order, ports, edges and their end points, selection by mouse clicks,
// stacking, the shared edge style, and the view's zoom and navigation.

#include <graph_kit/custom_graph.h>
#include <test_support/log_capture.h>
#include <graph_kit/qan_edge_item.h>
#include <graph_kit/qan_graph.h>
#include <graph_kit/qan_graph_view.h>
#include <graph_kit/qan_quick_types.h>
#include <test_support/quick_item_search.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace qan;

namespace {

// Takes a bare file name: "Scene.qml" gives qrc:/graph_kit_test/Scene.qml.
QUrl testUrl(const char *file)
{
    return QUrl(QStringLiteral("qrc:/graph_kit_test/") + QLatin1String(file));
}

//! The window centre of \a item, where a click lands on it.
QPoint centreInWindow(QQuickItem *item)
{
    // mapToScene() applies the position and scale of the item's parents, so the point also holds
    // in a panned or zoomed view. Mouse functions of QTest take whole pixels, hence the rounding.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Tests of the graph kit, each run on a scene of its own: init() loads it and cleanup() destroys
// it, so no node, selection or style carries over. A slot ending in _data supplies rows to the
// slot it is named after, which then runs once per row, with init() and cleanup() around each run.
// Most tests insert nodes through addNode(), act on the graph or send mouse events to the window,
// and then compare signals, items and geometry.
class TestGraphKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void insertNodeTakesTheFirstDelegateGiven_data();
    void insertNodeTakesTheFirstDelegateGiven();
    void insertNodeWithoutValidDelegateMakesNoNode_data();
    void insertNodeWithoutValidDelegateMakesNoNode();
    void newItemsStackAboveAndSendToBackGoesBelow();
    void portsSitOnTheirDock_data();
    void portsSitOnTheirDock();
    void portDelegateWithoutPortItemMakesNoPort();
    void edgesFollowTheirBoundPorts();
    void hiddenPortsStillAnchorTheirEdges();
    void edgeInsertionNeedsBothNodesOfTheGraph();
    void edgeInsertionWithoutValidDelegateMakesNoEdge_data();
    void edgeInsertionWithoutValidDelegateMakesNoEdge();
    void clickSelectsByPolicy_data();
    void clickSelectsByPolicy();
    void rightAndDoubleClicksReachTheGraph();
    void frameWithSelectedPropertyShowsItself();
    void backgroundClickIsTheView();
    void edgeStyleIsSharedAndSwappable();
    void edgesArePaintedWithShapes();
    void zoomStaysInItsBounds_data();
    void zoomStaysInItsBounds();
    void wheelZoomStopsAtTheBounds();
    void fitContentAndCentreOnItem();
    void dragOnTheBackgroundPans();
    void dragMovesDraggableNodes_data();
    void dragMovesDraggableNodes();
    void clearAndRemoveTakeEverythingAlong();
    void findGraphAsksTheItemFinder_data();
    void findGraphAsksTheItemFinder();

private:
    // Returns null when the graph makes no node; a null delegate leaves the choice of delegate to
    // the graph.
    Node *addNode(QQmlComponent *delegate = nullptr, QPointF position = {});

    std::unique_ptr<QQuickView> m_view;
    // The root object belongs to the view, so this pointer turns null when cleanup() destroys the
    // view.
    QPointer<GraphView> m_graphView;
    QPointer<Graph> m_graph;
};

void TestGraphKit::initTestCase()
{
    // The backend has to be chosen before the first window is made. Software rendering needs no
    // graphics hardware.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Comes before init() loads the scene, since QML resolves the kit's types while loading.
    registerQuickTypes();
    // QSignalSpy keeps signal arguments as QVariant, so the pointer types carried by the graph's
    // signals must be known to the meta-type system.
    qRegisterMetaType<qan::Node *>();
    qRegisterMetaType<qan::Edge *>();
}

void TestGraphKit::init()
{
    m_view = std::make_unique<QQuickView>();
    // The root item takes the window's size, 800 by 600. Tests count on that, for instance when
    // they expect the view's centre at (400, 300).
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(800, 600);
    m_view->setSource(testUrl("Scene.qml"));
    // A check that fails in init() makes QTest skip the test itself, so the tests can use
    // m_graphView and m_graph without checking them again.
    QCOMPARE(m_view->status(), QQuickView::Ready);
    m_view->show();
    // Showing a window is asynchronous, and the mouse tests need it to be on screen before they
    // send events.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_graphView = qobject_cast<GraphView *>(m_view->rootObject());
    QVERIFY(m_graphView);
    m_graph = m_graphView->getGraph();
    QVERIFY(m_graph);
}

void TestGraphKit::cleanup()
{
    // Runs after the test function has returned, failed or not. Components and styles that a test
    // declared as locals are therefore destroyed before the scene is.
    m_view.reset();
}

Node *TestGraphKit::addNode(QQmlComponent *delegate, QPointF position)
{
    // The node is inserted first and moved afterwards, so a slot on nodeInserted does not yet see
    // the position asked for here.
    Node *node = m_graph->insertNode(delegate);
    if (node && node->getItem())
        node->getItem()->setPosition(position);
    return node;
}

void TestGraphKit::insertNodeTakesTheFirstDelegateGiven_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("graphDelegate");
    QTest::addColumn<QString>("madeBy");

    // The rows walk down the order of choice: the delegate passed to the call, then the one set on
    // the graph, then the one of the node class.
    QTest::newRow("given over graph's") << true << true << "otherNode";
    QTest::newRow("graph's over the class's") << false << true << "testNode";
    QTest::newRow("the class's last") << false << false << "";
}

void TestGraphKit::insertNodeTakesTheFirstDelegateGiven()
{
    QFETCH(bool, given);
    QFETCH(bool, graphDelegate);
    QFETCH(QString, madeBy);

    // The object name of the root item tells which of the two components made the node.
    QQmlComponent testNode(m_view->engine(), testUrl("TestNode.qml"));
    QQmlComponent otherNode(m_view->engine(), testUrl("OtherNode.qml"));
    if (graphDelegate)
        m_graph->setNodeDelegate(&testNode);
    QSignalSpy inserted(m_graph.data(), &Graph::nodeInserted);

    Node *node = m_graph->insertNode(given ? &otherNode : nullptr);
    QVERIFY(node);
    QVERIFY(node->getItem());
    QCOMPARE(node->getItem()->objectName(), madeBy);
    // Node and item have to know each other, and the item must sit directly under the graph, in
    // whose coordinates it is positioned.
    QCOMPARE(node->getItem()->getNode(), node);
    QCOMPARE(node->getItem()->getGraph(), m_graph.data());
    QCOMPARE(node->getItem()->parentItem(), m_graph.data());
    QCOMPARE(node->getStyle(), m_graph->defaultNodeStyle());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).value<qan::Node *>(), node);
    QCOMPARE(m_graph->nodeCount(), 1);
    // An object without a parent that a method returns to QML falls to the JavaScript garbage
    // collector unless it is marked as owned by C++. Without the mark, the engine could delete a
    // node the graph still uses.
    QCOMPARE(QQmlEngine::objectOwnership(node), QQmlEngine::CppOwnership);
}

// Three ways to fail, each with its own warning: no component at all, a component in error, and a
// component that works but has some other item as its root.
void TestGraphKit::insertNodeWithoutValidDelegateMakesNoNode_data()
{
    QTest::addColumn<QString>("delegate");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no engine") << ""
                               << "qan::Graph::insertNode(): Can't find a valid node delegate component.";
    QTest::newRow("component in error") << "BrokenNode.qml"
                                        << "Component error: ";
    QTest::newRow("root is no node item") << "NotANode.qml"
                                          << "qan::Graph::insertNode(): Error: Node item creation failed.";
}

void TestGraphKit::insertNodeWithoutValidDelegateMakesNoNode()
{
    QFETCH(QString, delegate);
    QFETCH(QString, warning);

    // Capturing starts before the insertion, as the warning is written during that call.
    StationTest::LogCapture log;
    if (delegate.isEmpty()) {
        // A graph made outside any engine has no delegate to fall back on.
        Graph graph;
        QSignalSpy inserted(&graph, &Graph::nodeInserted);
        QVERIFY(!graph.insertNode());
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(graph.nodeCount(), 0);
    } else {
        QQmlComponent component(m_view->engine(), QUrl(QStringLiteral("qrc:/graph_kit_test/") + delegate));
        QSignalSpy inserted(m_graph.data(), &Graph::nodeInserted);
        // A failed insertion returns null, emits nothing and leaves the count alone, so callers
        // need to check only the result.
        QVERIFY(!m_graph->insertNode(&component));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(m_graph->nodeCount(), 0);
        // Catches an item that was created from the component and then left in the scene when the
        // insertion was given up.
        QCOMPARE(m_graph->childItems().size(), 0);
    }
    QVERIFY2(log.contains(warning), qPrintable(warning));
}

void TestGraphKit::newItemsStackAboveAndSendToBackGoesBelow()
{
    Node *first = addNode();
    Node *second = addNode();
    Node *third = addNode();
    QVERIFY(first && second && third);
    // Only the order of the z values is checked, not the values, so the graph is free to choose
    // its step.
    QVERIFY(second->getItem()->z() > first->getItem()->z());
    QVERIFY(third->getItem()->z() > second->getItem()->z());

    Edge *edge = m_graph->insertEdge(first, second);
    QVERIFY(edge);
    // Edges and nodes share one stacking order, so an edge inserted after three nodes starts above
    // them all.
    QVERIFY(edge->getItem()->z() > third->getItem()->z());
    m_graph->sendToBack(edge->getItem());
    for (Node *node : { first, second, third })
        QVERIFY(edge->getItem()->z() < node->getItem()->z());

    // A node inserted later still lands on top of everything.
    Node *fourth = addNode();
    // Comparing with the third node is enough: it was above the first two, and the edge has just
    // gone below all three.
    QVERIFY(fourth->getItem()->z() > third->getItem()->z());
    m_graph->sendToFront(first->getItem());
    // The front is worked out at the time of the call, so it lies above the fourth node although
    // that one was inserted last.
    QVERIFY(first->getItem()->z() > fourth->getItem()->z());
}

void TestGraphKit::portsSitOnTheirDock_data()
{
    QTest::addColumn<NodeItem::Dock>("dock");
    QTest::addColumn<QPointF>("centre");

    // The node item is 100 by 40 at (0, 0); a single port sits in the middle of its side.
    QTest::newRow("top") << NodeItem::Dock::Top << QPointF(50, 0);
    QTest::newRow("bottom") << NodeItem::Dock::Bottom << QPointF(50, 40);
    QTest::newRow("left") << NodeItem::Dock::Left << QPointF(0, 20);
    QTest::newRow("right") << NodeItem::Dock::Right << QPointF(100, 20);
}

// Follows one port through all that can move it: insertion, a second port on its side, and changes
// of the node's size by the program and by the user. Positions are compared as fractions of the
// node's size, so one set of checks serves the four docks.
void TestGraphKit::portsSitOnTheirDock()
{
    QFETCH(NodeItem::Dock, dock);
    QFETCH(QPointF, centre);

    Node *node = addNode();
    NodeItem *item = node->getItem();
    // Gives the node the size from which the expected centres in the rows are worked out.
    item->setSize(QSizeF(100, 40));
    PortItem *port
        = m_graph->insertPort(node, dock, PortItem::Type::Out, QStringLiteral("label"), QStringLiteral("OUT"));
    QVERIFY(port);
    QCOMPARE(port->getDockType(), dock);
    QCOMPARE(port->getType(), PortItem::Type::Out);
    QCOMPARE(port->getLabel(), QStringLiteral("label"));
    QCOMPARE(port->getNodeItem(), item);
    // Ports are compared by their centre because they straddle the side: a 9 by 9 port centred at
    // (50, 0) has its corner at (45.5, -4.5).
    QCOMPARE(port->mapToItem(item, QPointF(port->width() / 2, port->height() / 2)), centre);
    QCOMPARE(item->findPort(QStringLiteral("OUT")), port);
    // An id that no port has gives null, not the nearest or first port.
    QVERIFY(!item->findPort(QStringLiteral("IN")));

    // A second port on the same side shares it: thirds of the side.
    PortItem *second = m_graph->insertPort(node, dock, PortItem::Type::In, QString(), QStringLiteral("IN"));
    QCOMPARE(item->findPort(QStringLiteral("IN")), second);
    // Measured after the second insertion, because that moves the first port too: on the top side
    // its centre goes from x 50 to 33.3.
    const QPointF a = port->mapToItem(item, QPointF(port->width() / 2, port->height() / 2));
    const QPointF b = second->mapToItem(item, QPointF(second->width() / 2, second->height() / 2));
    // Two ports cut a side into three equal parts, in the order of insertion: at 33.3 and 66.7
    // along a side of 100, at 13.3 and 26.7 along one of 40. The other coordinate stays that of
    // the side.
    if (dock == NodeItem::Dock::Top || dock == NodeItem::Dock::Bottom) {
        QCOMPARE(a, QPointF(100.0 / 3, centre.y()));
        QCOMPARE(b, QPointF(200.0 / 3, centre.y()));
    } else {
        QCOMPARE(a, QPointF(centre.x(), 40.0 / 3));
        QCOMPARE(b, QPointF(centre.x(), 80.0 / 3));
    }
    // Resizing the node keeps its ports on their side.
    item->setSize(QSizeF(200, 80));
    const QPointF moved = port->mapToItem(item, QPointF(port->width() / 2, port->height() / 2));
    // Both dimensions doubled, so the point doubles: on the bottom side (33.3, 40) becomes (66.7,
    // 80).
    QCOMPARE(moved, a * 2);

    // Without a node there is nothing to dock on, and the call returns null.
    QVERIFY(!m_graph->insertPort(nullptr, dock));

    // The minimum size bounds the user's resizing only: a size the program
    // gives is kept, lower or not, and the ports follow it.
    item->setMinimumSize(QSizeF(150, 60));
    // Setting a minimum does not by itself touch the current size.
    QCOMPARE(item->size(), QSizeF(200, 80));
    item->setSize(QSizeF(50, 20));
    QCOMPARE(item->size(), QSizeF(50, 20));
    // 50 by 20 is half of the 100 by 40 at which a was measured.
    QCOMPARE(port->mapToItem(item, QPointF(port->width() / 2, port->height() / 2)), a / 2);
    // The user's size is raised to the minimum in both dimensions: 100 by 30 ends as 150 by 60,
    // which is 1.5 times the size a was measured at. The call still returns true.
    QVERIFY(item->resizeByUser(QSizeF(100, 30)));
    QCOMPARE(item->size(), QSizeF(150, 60));
    QCOMPARE(port->mapToItem(item, QPointF(port->width() / 2, port->height() / 2)), a * 1.5);
    item->setResizable(false);
    // A refused resize returns false and leaves the size as it was.
    QVERIFY(!item->resizeByUser(QSizeF(400, 400)));
    QCOMPARE(item->size(), QSizeF(150, 60));
}

void TestGraphKit::portDelegateWithoutPortItemMakesNoPort()
{
    Node *node = addNode();
    QVERIFY(node);
    QQmlComponent notAPort(m_view->engine(), testUrl("NotANode.qml"));
    m_graph->setPortDelegate(&notAPort);
    // Counted with the node already in place, so an item left behind by a failed port shows up as
    // a difference.
    const int items = m_graph->childItems().size();

    // Each attempt fails alone: the delegate stays usable for the next one.
    StationTest::LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!m_graph->insertPort(node, NodeItem::Dock::Top, PortItem::Type::In, QString(), QStringLiteral("IN")));
    }
    QCOMPARE(log.count(QStringLiteral("qan::Graph::insertPort(): Error: the port delegate gives no port item")), 2);
    // One message for each attempt and nothing else: a total of two rules out further warnings
    // from QML.
    QCOMPARE(log.lines().size(), 2);
    QVERIFY(node->getItem()->getPorts().isEmpty());
    QCOMPARE(m_graph->childItems().size(), items);
}

// Checks the end points twice over: in the graph's coordinates, and in those of the edge's item,
// whose origin moves with the line.
void TestGraphKit::edgesFollowTheirBoundPorts()
{
    QSignalSpy inserted(m_graph.data(), &Graph::edgeInserted);
    Node *source = addNode(nullptr, QPointF(100, 100));
    Node *destination = addNode(nullptr, QPointF(100, 300));
    source->getItem()->setSize(QSizeF(64, 64));
    destination->getItem()->setSize(QSizeF(64, 64));
    PortItem *out
        = m_graph->insertPort(source, NodeItem::Dock::Bottom, PortItem::Type::Out, QString(), QStringLiteral("OUT"));
    PortItem *in
        = m_graph->insertPort(destination, NodeItem::Dock::Top, PortItem::Type::In, QString(), QStringLiteral("IN"));
    // Ports shrunk after insertion have to stay centred on their side, as the end points expected
    // after binding lie exactly on it.
    out->setSize(QSizeF(1, 1));
    in->setSize(QSizeF(1, 1));

    Edge *edge = m_graph->insertEdge(source, destination);
    QVERIFY(edge);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(edge->getSource(), source);
    QCOMPARE(edge->getDestination(), destination);
    EdgeItem *item = edge->getItem();
    QVERIFY(item);
    // Unbound, the edge joins the centres of the node items.
    QCOMPARE(item->sourcePoint(), QPointF(132, 132));
    // Position plus half the size: 100 + 32 across and 300 + 32 down.
    QCOMPARE(item->destinationPoint(), QPointF(132, 332));

    // Binding moves the ends from the centres to the ports: the source end to the bottom side at
    // 100 + 64 = 164, the destination end to the top side at 300.
    QVERIFY(m_graph->bindEdge(edge, out, in));
    QCOMPARE(item->sourcePoint(), QPointF(132, 164));
    QCOMPARE(item->destinationPoint(), QPointF(132, 300));
    // The item covers the line's box: its origin is the source end here.
    QCOMPARE(item->position(), QPointF(132, 164));
    QCOMPARE(item->getP1(), QPointF(0, 0));
    // Relative to the item's origin, so 300 - 164 leaves 136 down.
    QCOMPARE(item->getP2(), QPointF(0, 136));

    // Moving a node carries the edge's end along.
    destination->getItem()->setPosition(QPointF(300, 400));
    // The port is in the middle of the top side, so the end lies at 300 + 32 across and 400 down.
    QCOMPARE(item->destinationPoint(), QPointF(332, 400));
    QCOMPARE(item->position(), QPointF(132, 164));
    // The source end and the origin stayed at (132, 164), so this end is 332 - 132 across and 400
    // - 164 down.
    QCOMPARE(item->getP2(), QPointF(200, 236));

    // Both ports and the edge are required. A refused call must leave the earlier binding in
    // force, which the unchanged end point shows.
    QVERIFY(!m_graph->bindEdge(edge, out, nullptr));
    QVERIFY(!m_graph->bindEdge(nullptr, out, in));
    QCOMPARE(item->destinationPoint(), QPointF(332, 400));

    edge->setLocked(true);
    // The lock does not stop the program from changing the label.
    edge->setLabel(QStringLiteral("= AAA"));
    QVERIFY(edge->getLocked());
    QCOMPARE(edge->getLabel(), QStringLiteral("= AAA"));
    // Looks the label up in the delegate by object name, to show that the text set on the edge has
    // reached the QML side.
    auto *label = qobject_cast<QQuickItem *>(item->findChild<QObject *>(QStringLiteral("edgeLabel")));
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("= AAA"));
}

void TestGraphKit::hiddenPortsStillAnchorTheirEdges()
{
    Node *source = addNode(nullptr, QPointF(0, 0));
    Node *destination = addNode(nullptr, QPointF(300, 0));
    source->getItem()->setSize(QSizeF(100, 40));
    destination->getItem()->setSize(QSizeF(100, 40));
    PortItem *out = m_graph->insertPort(source, NodeItem::Dock::Right, PortItem::Type::InOut, QString(),
        QStringLiteral("RIGHT"));
    PortItem *in = m_graph->insertPort(destination, NodeItem::Dock::Left, PortItem::Type::InOut, QString(),
        QStringLiteral("LEFT"));
    // Raised first, so that the check of z proves hide() resets it.
    out->setZ(5);
    out->hide();
    in->hide();
    for (PortItem *port : { out, in }) {
        QCOMPARE(port->size(), QSizeF(1, 1));
        QCOMPARE(port->opacity(), 0.0);
        QCOMPARE(port->z(), 0.0);
        QVERIFY(!port->isVisible());
    }

    Edge *edge = m_graph->insertEdge(source, destination);
    QVERIFY(edge);
    // Locked before it is bound: the lock does not keep bindEdge() from working.
    edge->setLocked(true);
    QVERIFY(m_graph->bindEdge(edge, out, in));
    // A hidden 1-by-1 port sits centred on its side: the edge runs side to side.
    QCOMPARE(edge->getItem()->sourcePoint(), QPointF(100, 20));
    // The nodes are 100 by 40 at x 0 and 300, so the facing sides are at x 100 and 300, and their
    // middle is at y 20.
    QCOMPARE(edge->getItem()->destinationPoint(), QPointF(300, 20));
    QVERIFY(edge->getLocked());
}

void TestGraphKit::edgeInsertionNeedsBothNodesOfTheGraph()
{
    Node *node = addNode();
    QSignalSpy inserted(m_graph.data(), &Graph::edgeInserted);
    // A missing end gives null, whichever end it is.
    QVERIFY(!m_graph->insertEdge(node, nullptr));
    QVERIFY(!m_graph->insertEdge(nullptr, node));

    // A node of another graph is not one of this graph's topology.
    Node foreign;
    StationTest::LogCapture log;
    QVERIFY(!m_graph->insertEdge(node, &foreign));
    QVERIFY(log.contains(QStringLiteral("qan::Graph::insertEdge<>(): Error: Topology error.")));
    // Covers all three attempts: the spy was in place before the first.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(m_graph->edgeCount(), 0);
}

void TestGraphKit::edgeInsertionWithoutValidDelegateMakesNoEdge_data()
{
    QTest::addColumn<QString>("delegate");
    QTest::addColumn<QString>("warning");

    // A component in error can be refused before anything is created. The other one has to be
    // instantiated before its root proves to be the wrong type, so it fails at a later step with
    // another message.
    QTest::newRow("component in error")
        << "BrokenNode.qml"
        << "qan::Graph::insertEdge<>(): Error: Can't find a valid edge delegate component.";
    QTest::newRow("root is no edge item")
        << "NotANode.qml"
        << "qan::Graph::insertEdge<>(): Error: Internal error during edge configuration.";
}

void TestGraphKit::edgeInsertionWithoutValidDelegateMakesNoEdge()
{
    QFETCH(QString, delegate);
    QFETCH(QString, warning);

    Node *a = addNode();
    Node *b = addNode(nullptr, QPointF(0, 200));
    QVERIFY(a && b);
    // The graph already holds the items of the two nodes, so the last check compares with this
    // count and not with 0.
    const int items = m_graph->childItems().size();
    QQmlComponent component(m_view->engine(), QUrl(QStringLiteral("qrc:/graph_kit_test/") + delegate));
    QSignalSpy inserted(m_graph.data(), &Graph::edgeInserted);
    StationTest::LogCapture log;
    QVERIFY(!m_graph->insertEdge(a, b, &component));
    QVERIFY2(log.contains(warning), qPrintable(warning));
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(m_graph->edgeCount(), 0);
    // An item created from the unsuitable component must not stay in the graph.
    QCOMPARE(m_graph->childItems().size(), items);
}

void TestGraphKit::clickSelectsByPolicy_data()
{
    QTest::addColumn<Graph::SelectionPolicy>("policy");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<int>("selectedAfterTwoClicks");

    // Both clicks come without a modifier. Selecting one at a time, the second click replaces the
    // first node, which leaves 1; under the Ctrl policy plain clicks select nothing, and the test
    // adds a click with Ctrl for that row.
    QTest::newRow("on click, one at a time") << Graph::SelectionPolicy::SelectOnClick << false << true << 1;
    QTest::newRow("on click, several") << Graph::SelectionPolicy::SelectOnClick << true << true << 2;
    QTest::newRow("unselectable nodes") << Graph::SelectionPolicy::SelectOnClick << false << false << 0;
    QTest::newRow("no selection") << Graph::SelectionPolicy::NoSelection << false << true << 0;
    QTest::newRow("only with Ctrl") << Graph::SelectionPolicy::SelectOnCtrlClick << false << true << 0;
}

void TestGraphKit::clickSelectsByPolicy()
{
    QFETCH(Graph::SelectionPolicy, policy);
    QFETCH(bool, multiple);
    QFETCH(bool, selectable);
    QFETCH(int, selectedAfterTwoClicks);

    m_graph->setSelectionPolicy(policy);
    m_graph->setMultipleSelectionEnabled(multiple);
    // Set before anything is selected; the frame's border is compared with it further down.
    m_graph->setSelectionWeight(3.0);
    // The two nodes cover x 50 to 150 and 300 to 400, so a click on the centre of one cannot hit
    // the other.
    Node *first = addNode(nullptr, QPointF(50, 50));
    Node *second = addNode(nullptr, QPointF(300, 50));
    first->getItem()->setSize(QSizeF(100, 40));
    second->getItem()->setSize(QSizeF(100, 40));
    first->getItem()->setSelectable(selectable);
    second->getItem()->setSelectable(selectable);

    QSignalSpy clicked(m_graph.data(), &Graph::nodeClicked);
    QSignalSpy selectionChanged(m_graph.data(), &Graph::selectionChanged);
    // The selection is already made when the click reaches the graph's users.
    QList<int> selectedWhenClicked;
    // The slot runs while the signal is being emitted and notes the selection's size at that
    // moment, which a spy could not tell afterwards.
    connect(
        m_graph.data(), &Graph::nodeClicked, this, [&] { selectedWhenClicked << m_graph->getSelectedNodes().size(); });

    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreInWindow(first->getItem()));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreInWindow(second->getItem()));

    // Clicks are reported under every policy, also when they select nothing.
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(0).at(0).value<qan::Node *>(), first);
    QCOMPARE(clicked.at(1).at(0).value<qan::Node *>(), second);
    // The position is given in the item's own coordinates: the centre of 100 by 40, not the point
    // in the window.
    QCOMPARE(clicked.at(0).at(1).toPointF(), QPointF(50, 20));
    QCOMPARE(m_graph->getSelectedNodes().size(), selectedAfterTwoClicks);
    QCOMPARE(selectedWhenClicked.last(), selectedAfterTwoClicks);
    if (selectedAfterTwoClicks > 0) {
        QCOMPARE(m_graph->getSelectedNodes().last().data(), second);
        QVERIFY(second->getItem()->getSelected());
        // The first node stays selected only where several may be.
        QCOMPARE(first->getItem()->getSelected(), multiple);
        QCOMPARE(m_graph->selectedNodesList().size(), selectedAfterTwoClicks);
        // The selected node is framed in the selection's weight.
        auto *frame = second->getItem()->property("_graphKitSelectionFrame").value<QQuickItem *>();
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        // A border is a grouped property, an object in itself, so its width is read in a second
        // step.
        QCOMPARE(frame->property("border").value<QObject *>()->property("width").toReal(), 3.0);
    } else {
        // No signal at all, which also rules out a node that was selected and then deselected
        // again.
        QCOMPARE(selectionChanged.count(), 0);
        QVERIFY(!first->getItem()->getSelected());
    }

    // Ctrl adds to the selection under the Ctrl policy and the click policy alike.
    if (policy == Graph::SelectionPolicy::SelectOnCtrlClick) {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ControlModifier, centreInWindow(first->getItem()));
        // The plain clicks selected nothing, so the node clicked with Ctrl is the only one.
        QCOMPARE(m_graph->getSelectedNodes().size(), 1);
        QCOMPARE(m_graph->getSelectedNodes().first().data(), first);
    }

    m_graph->clearSelection();
    QVERIFY(m_graph->getSelectedNodes().isEmpty());
    QVERIFY(!first->getItem()->getSelected());
    QVERIFY(!second->getItem()->getSelected());
    // An item that was not selected may have no frame, hence the condition. One that has a frame
    // must no longer show it.
    if (auto *frame = second->getItem()->property("_graphKitSelectionFrame").value<QQuickItem *>())
        QVERIFY(!frame->isVisible());
}

void TestGraphKit::rightAndDoubleClicksReachTheGraph()
{
    Node *node = addNode(nullptr, QPointF(100, 100));
    QSignalSpy right(m_graph.data(), &Graph::nodeRightClicked);
    QSignalSpy doubled(m_graph.data(), &Graph::nodeDoubleClicked);
    QSignalSpy backgroundClicked(m_graphView.data(), &GraphView::clicked);

    QTest::mouseClick(m_view.get(), Qt::RightButton, Qt::NoModifier, centreInWindow(node->getItem()));
    // The right button has its own signal, which fires once per click.
    QCOMPARE(right.count(), 1);
    QCOMPARE(right.at(0).at(0).value<qan::Node *>(), node);
    // QTest sends the whole press and release sequence of a double click; the graph has to report
    // it as one.
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreInWindow(node->getItem()));
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0).at(0).value<qan::Node *>(), node);
    // Clicks on a node are used up there and do not also count as clicks on the view behind it.
    QCOMPARE(backgroundClicked.count(), 0);

    // An item whose node has gone tells the graph nothing.
    QPointer<NodeItem> item = node->getItem();
    item->setNode(nullptr);
    QTest::mouseClick(m_view.get(), Qt::RightButton, Qt::NoModifier, centreInWindow(item));
    // Still the one from the first click: the item was hit, but had no node to report.
    QCOMPARE(right.count(), 1);
}

void TestGraphKit::frameWithSelectedPropertyShowsItself()
{
    QQmlComponent frameComponent(m_view->engine(), testUrl("SelfShowingFrame.qml"));
    // Set before the first selection, so that the node's frame is made from this component.
    m_graph->setSelectionDelegate(&frameComponent);
    Node *node = addNode(nullptr, QPointF(50, 50));
    NodeItem *item = node->getItem();

    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreInWindow(item));
    auto *frame = item->property("_graphKitSelectionFrame").value<QQuickItem *>();
    QVERIFY(frame);
    QCOMPARE(frame->objectName(), QStringLiteral("selfShowingFrame"));
    // This frame learns the state through its properties, while clickSelectsByPolicy() sees the
    // default frame shown and hidden.
    QCOMPARE(frame->property("selected").toBool(), true);
    QCOMPARE(frame->property("nodeItem").value<QQuickItem *>(), item);
    // The kit leaves the frame's visibility to the frame.
    QVERIFY(!frame->isVisible());

    m_graph->clearSelection();
    QCOMPARE(frame->property("selected").toBool(), false);
    // One change to true by the click and one back to false by clearing; a third would mean the
    // kit sets the property more often than the state changes.
    QCOMPARE(frame->property("selectedChanges").toInt(), 2);
    QVERIFY(m_graph->selectNode(node));
    // Selecting again reuses the frame made the first time.
    QCOMPARE(item->property("_graphKitSelectionFrame").value<QQuickItem *>(), frame);
    QCOMPARE(frame->property("selected").toBool(), true);
}

void TestGraphKit::backgroundClickIsTheView()
{
    Node *node = addNode(nullptr, QPointF(100, 100));
    // Selected up front, so that the last check can show the click leaves the selection alone.
    m_graph->selectNode(*node);
    QSignalSpy clicked(m_graphView.data(), &GraphView::clicked);
    QSignalSpy nodeClicked(m_graph.data(), &Graph::nodeClicked);

    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
    QCOMPARE(clicked.count(), 1);
    // At the initial zoom, with the view filling the window, the position reported equals the
    // window's.
    QCOMPARE(clicked.at(0).at(0).toPointF(), QPointF(600, 500));
    QCOMPARE(nodeClicked.count(), 0);
    // Clearing the selection on it is the view's user's choice.
    QCOMPARE(m_graph->getSelectedNodes().size(), 1);
}

void TestGraphKit::edgeStyleIsSharedAndSwappable()
{
    Node *a = addNode(nullptr, QPointF(0, 0));
    Node *b = addNode(nullptr, QPointF(0, 200));
    Node *c = addNode(nullptr, QPointF(200, 200));
    Edge *ab = m_graph->insertEdge(a, b);
    Edge *bc = m_graph->insertEdge(b, c);
    QVERIFY(ab && bc);
    EdgeStyle *shared = m_graph->defaultEdgeStyle();
    QCOMPARE(ab->getStyle(), shared);
    QCOMPARE(bc->getStyle(), shared);

    // One change of the shared style reaches every edge drawn with it.
    QSignalSpy abRepainted(ab->getItem(), &EdgeItem::styleUpdated);
    // Each of these setters emits the style's signal only on a real change, and the edges have to
    // take it up from the shared object.
    shared->setLineColor(QColor(199, 199, 199));
    shared->setLineWidth(2);
    shared->setLineType(EdgeStyle::LineType::Curved);
    shared->setDstShape(EdgeStyle::ArrowShape::None);
    // How many updates the four changes cause is left open; there must be at least one.
    QVERIFY(abRepainted.count() >= 1);
    // The spy watched only one edge, so the values are read from both.
    for (Edge *edge : { ab, bc }) {
        QCOMPARE(edge->getItem()->lineColor(), QColor(199, 199, 199));
        QCOMPARE(edge->getItem()->lineWidth(), 2.0);
        QCOMPARE(edge->getItem()->lineType(), EdgeStyle::LineType::Curved);
        QCOMPARE(edge->getItem()->getDstShape(), EdgeStyle::ArrowShape::None);
    }
    // A curved vertical line leaves and enters vertically.
    QCOMPARE(ab->getItem()->getC1().x(), ab->getItem()->getP1().x());
    QCOMPARE(ab->getItem()->getC2().x(), ab->getItem()->getP2().x());

    // An edge given a style of its own keeps it when the default is swapped.
    EdgeStyle own;
    own.setLineColor(Qt::red);
    bc->setStyle(&own);
    QCOMPARE(bc->getItem()->lineColor(), QColor(Qt::red));

    EdgeStyle swapped;
    swapped.setLineColor(Qt::blue);
    // Swapping the default moves over the edges that used the old one, here ab, and leaves bc with
    // its own style.
    m_graph->setDefaultEdgeStyle(&swapped);
    QCOMPARE(m_graph->defaultEdgeStyle(), &swapped);
    QCOMPARE(ab->getStyle(), &swapped);
    QCOMPARE(ab->getItem()->lineColor(), QColor(Qt::blue));
    QCOMPARE(bc->getItem()->lineColor(), QColor(Qt::red));
    Edge *ca = m_graph->insertEdge(c, a);
    // Edges inserted after the swap start with the new default.
    QCOMPARE(ca->getStyle(), &swapped);

    // A shape set on the item wins over its style's.
    ab->getItem()->setSrcShape(EdgeStyle::ArrowShape::Circle);
    // Changed after the item got its own shape, so ab would show it if the style could override
    // the item. ca has no shape of its own and follows the style.
    swapped.setSrcShape(EdgeStyle::ArrowShape::Arrow);
    QCOMPARE(ab->getItem()->getSrcShape(), EdgeStyle::ArrowShape::Circle);
    QCOMPARE(ca->getItem()->getSrcShape(), EdgeStyle::ArrowShape::Arrow);

    // The styles given go first: the graph falls back to its own.
    m_graph->setDefaultEdgeStyle(nullptr);
    // Passing null does not leave the graph without a default: there is one again, and ab has
    // moved to it from the style that is about to go.
    QVERIFY(m_graph->defaultEdgeStyle());
    QVERIFY(m_graph->defaultEdgeStyle() != &swapped);
    QCOMPARE(ab->getStyle(), m_graph->defaultEdgeStyle());
    // bc still uses the local style, so the edges are removed while that style is alive.
    m_graph->clear();
}

void TestGraphKit::edgesArePaintedWithShapes()
{
    Node *a = addNode(nullptr, QPointF(0, 0));
    Node *b = addNode(nullptr, QPointF(0, 200));
    QQmlComponent testEdge(m_view->engine(), testUrl("TestEdge.qml"));
    // A delegate can be given for a single edge, as for a node.
    Edge *edge = m_graph->insertEdge(a, b, &testEdge);
    QVERIFY(edge);
    QCOMPARE(edge->getItem()->objectName(), QStringLiteral("testEdge"));
    auto *shape = StationTest::findVisualItem(edge->getItem(), QStringLiteral("edgeShape"));
    QVERIFY(shape);
    QVERIFY(shape->inherits("QQuickShape"));
    // The shape fills the edge's item, so both share one coordinate system and the line's ends
    // need no conversion.
    QCOMPARE(shape->size(), edge->getItem()->size());
    // No end shapes once the item says none.
    edge->getItem()->setDstShape(EdgeStyle::ArrowShape::None);
    edge->getItem()->setSrcShape(EdgeStyle::ArrowShape::None);
    QVERIFY(!StationTest::findVisualItem(edge->getItem(), QStringLiteral("dstShape"))->isVisible());
    QVERIFY(!StationTest::findVisualItem(edge->getItem(), QStringLiteral("srcShape"))->isVisible());
    // Switching the shape back on shows that visibility follows the value both ways.
    edge->getItem()->setDstShape(EdgeStyle::ArrowShape::Arrow);
    QVERIFY(StationTest::findVisualItem(edge->getItem(), QStringLiteral("dstShape"))->isVisible());
}

void TestGraphKit::zoomStaysInItsBounds_data()
{
    QTest::addColumn<qreal>("asked");
    QTest::addColumn<qreal>("zoom");

    // The bounds themselves can be reached. A value beyond them is clamped and not ignored: 10.0
    // gives 3.0, and 0.01 gives 0.1.
    QTest::newRow("inside") << 1.5 << 1.5;
    QTest::newRow("lowest") << 0.1 << 0.1;
    QTest::newRow("below") << 0.01 << 0.1;
    QTest::newRow("highest") << 3.0 << 3.0;
    QTest::newRow("above") << 10.0 << 3.0;
}

void TestGraphKit::zoomStaysInItsBounds()
{
    QFETCH(qreal, asked);
    QFETCH(qreal, zoom);

    // The rows are built on these two defaults, so they are checked first.
    QCOMPARE(m_graphView->getZoomMin(), 0.1);
    QCOMPARE(m_graphView->getZoomMax(), 3.0);
    m_graphView->setZoom(asked);
    QCOMPARE(m_graphView->getZoom(), zoom);
    // The zoom takes effect as the scale of the container item, and the two must agree.
    QCOMPARE(m_graphView->containerItem()->scale(), zoom);
}

void TestGraphKit::wheelZoomStopsAtTheBounds()
{
    const auto wheel = [this](int steps) {
        const QPointF at(400, 300);
        // An angle of 120 is one notch of a common mouse wheel, so steps counts notches and its
        // sign gives the direction. The wheel acts at (400, 300), the middle of the view.
        QWheelEvent event(at, m_view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers before it returns, so the event can live on the stack and the zoom
        // can be read at once.
        QCoreApplication::sendEvent(m_view.get(), &event);
    };
    QSignalSpy zoomed(m_graphView.data(), &GraphView::zoomChanged);
    wheel(1);
    QCOMPARE(zoomed.count(), 1);
    QVERIFY(m_graphView->getZoom() > 1.0);
    // Enough notches to run into the bound, where the zoom must stand at exactly 3.0, neither a
    // step short of it nor past it.
    for (int i = 0; i < 100; ++i)
        wheel(1);
    QCOMPARE(m_graphView->getZoom(), 3.0);
    for (int i = 0; i < 200; ++i)
        wheel(-1);
    QCOMPARE(m_graphView->getZoom(), 0.1);

    // Off navigation, the wheel leaves the zoom alone.
    m_graphView->setNavigable(false);
    // Turned upwards on purpose: at the lower bound a downward notch would change nothing even
    // with navigation on.
    wheel(1);
    QCOMPARE(m_graphView->getZoom(), 0.1);
}

void TestGraphKit::fitContentAndCentreOnItem()
{
    // The nodes lie outside the 800 by 600 view on opposite sides, 2000 apart across and 1600
    // down. To show both, the zoom has to fall below 600 / 1600 = 0.375.
    Node *a = addNode(nullptr, QPointF(-500, -400));
    Node *b = addNode(nullptr, QPointF(1500, 1200));
    QVERIFY(a && b);
    m_graphView->fitContentInView();
    QVERIFY(m_graphView->getZoom() < 1.0);
    const QRectF viewRect(0, 0, m_graphView->width(), m_graphView->height());
    for (Node *node : { a, b }) {
        NodeItem *item = node->getItem();
        // Mapping the whole rectangle takes the pan and the zoom into account, so the check is
        // that no part of the node is cut off.
        const QRectF inView = item->mapRectToItem(m_graphView, QRectF(QPointF(), item->size()));
        QVERIFY2(viewRect.contains(inView), qPrintable(QStringLiteral("%1,%2").arg(inView.x()).arg(inView.y())));
    }

    // A zoom other than 1 makes centring depend on the scale as well as on the position.
    m_graphView->setZoom(2.0);
    m_graphView->centerOn(b->getItem());
    const QPointF centre
        = b->getItem()->mapToItem(m_graphView, QPointF(b->getItem()->width() / 2, b->getItem()->height() / 2));
    // The middle of the 800 by 600 view.
    QCOMPARE(centre, QPointF(400, 300));
}

void TestGraphKit::dragOnTheBackgroundPans()
{
    QSignalSpy clicked(m_graphView.data(), &GraphView::clicked);
    const QPointF before = m_graphView->containerItem()->position();
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // Two moves, as in a real drag: the first gets it going, the second takes it to its end.
    QTest::mouseMove(m_view.get(), QPoint(420, 310));
    QTest::mouseMove(m_view.get(), QPoint(450, 340));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 340));
    // The pan equals the whole way from press to release, 450 - 400 and 340 - 300, so nothing is
    // lost at the start of the drag.
    QCOMPARE(m_graphView->containerItem()->position(), before + QPointF(50, 40));
    // A drag is no click.
    QCOMPARE(clicked.count(), 0);
}

void TestGraphKit::dragMovesDraggableNodes_data()
{
    QTest::addColumn<bool>("draggable");
    QTest::addColumn<qreal>("zoom");

    QTest::newRow("draggable") << true << 1.0;
    QTest::newRow("draggable, zoomed in") << true << 2.0;
    QTest::newRow("not draggable") << false << 1.0;
}

void TestGraphKit::dragMovesDraggableNodes()
{
    QFETCH(bool, draggable);
    QFETCH(qreal, zoom);

    Node *a = addNode(nullptr, QPointF(100, 100));
    Node *b = addNode(nullptr, QPointF(100, 250));
    QVERIFY(a && b);
    Edge *edge = m_graph->insertEdge(a, b);
    QVERIFY(edge);
    // Set before the press point is worked out, because zooming changes where the item appears in
    // the window.
    m_graphView->setZoom(zoom);
    NodeItem *item = a->getItem();
    item->setDraggable(draggable);
    const QPointF viewBefore = m_graphView->containerItem()->position();
    // The edge is not bound to ports, so it starts at the node's centre and must follow the node.
    const QPointF lineStart = edge->getItem()->sourcePoint();
    QSignalSpy clicked(m_graph.data(), &Graph::nodeClicked);

    // The pointer moves 60, 40 pixels of the window, so 60, 40 over the zoom in the graph.
    const QPoint press = item->mapToScene(QPointF(10, 10)).toPoint();
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(m_view.get(), press + QPoint(20, 10));
    QTest::mouseMove(m_view.get(), press + QPoint(60, 40));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, press + QPoint(60, 40));

    // At zoom 2 the node moves by 30, 20; a node that is not draggable moves by nothing.
    const QPointF moved = draggable ? QPointF(60, 40) / zoom : QPointF();
    QCOMPARE(item->position(), QPointF(100, 100) + moved);
    QCOMPARE(edge->getItem()->sourcePoint(), lineStart + moved);
    // Only the node under the pointer moves, not the one at the other end of the edge.
    QCOMPARE(b->getItem()->position(), QPointF(100, 250));
    // Dragging a node never pans the view, and a drag is no click.
    QCOMPARE(m_graphView->containerItem()->position(), viewBefore);
    // On a node that cannot be dragged, the same press, move and release counts as one click.
    QCOMPARE(clicked.count(), draggable ? 0 : 1);
}

void TestGraphKit::clearAndRemoveTakeEverythingAlong()
{
    Node *a = addNode(nullptr, QPointF(0, 0));
    Node *b = addNode(nullptr, QPointF(0, 200));
    Node *c = addNode(nullptr, QPointF(0, 400));
    // Guarded pointers turn null on deletion, which lets the test see when each object really
    // goes.
    QPointer<PortItem> port
        = m_graph->insertPort(a, NodeItem::Dock::Bottom, PortItem::Type::Out, QString(), QStringLiteral("OUT"));
    QPointer<Edge> ab = m_graph->insertEdge(a, b);
    QPointer<Edge> bc = m_graph->insertEdge(b, c);
    QPointer<EdgeItem> abItem = ab->getItem();
    m_graph->selectNode(*b);

    // Removing a node takes the edges that touch it and its selection.
    QSignalSpy selection(m_graph.data(), &Graph::selectionChanged);
    // Node b is selected and is an end of both edges, so its removal has to take ab, bc and the
    // selection with it.
    m_graph->removeNode(b);
    QVERIFY(ab.isNull());
    QVERIFY(bc.isNull());
    // Items leave the scene at once and are deleted once the event loop runs.
    QVERIFY(!abItem || !abItem->parentItem());
    // QTRY_VERIFY runs the event loop while it waits, which lets the postponed deletion happen.
    QTRY_VERIFY(abItem.isNull());
    QCOMPARE(m_graph->nodeCount(), 2);
    QCOMPARE(m_graph->edgeCount(), 0);
    QVERIFY(m_graph->getSelectedNodes().isEmpty());
    // Losing the selected node is announced once.
    QCOMPARE(selection.count(), 1);

    QPointer<Node> nodeA = a;
    QPointer<NodeItem> itemA = a->getItem();
    // A new edge and a new selection, so that clear() has some of everything to remove.
    QPointer<Edge> ac = m_graph->insertEdge(a, c);
    m_graph->selectNode(*c);
    m_graph->clear();
    QVERIFY(nodeA.isNull());
    QVERIFY(ac.isNull());
    // The item may be gone already; if not, it has to be out of the scene and invisible.
    QVERIFY(!itemA || (!itemA->parentItem() && !itemA->isVisible()));
    QTRY_VERIFY(itemA.isNull());
    // The port goes with the item of the node it was docked on, though nothing removed it by name.
    QTRY_VERIFY(port.isNull());
    QCOMPARE(m_graph->nodeCount(), 0);
    QCOMPARE(m_graph->edgeCount(), 0);
    QVERIFY(m_graph->getSelectedNodes().isEmpty());
    // No item of any kind is left in the graph.
    QVERIFY(m_graph->childItems().isEmpty());
}

// The kit does not know the application's windows: findGraph() asks the
// finder the application set, and takes only a CustomGraph from it.
void TestGraphKit::findGraphAsksTheItemFinder_data()
{
    QTest::addColumn<QString>("finds");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("logLine");

    // Only the lack of a finder is logged. A name that finds nothing, or something that is no
    // graph, is an ordinary false.
    QTest::newRow("a graph") << "graph" << true << "";
    QTest::newRow("an item that is no graph") << "object" << false << "";
    QTest::newRow("no such item") << "nothing" << false << "";
    QTest::newRow("no finder set") << "no finder" << false << "CustomGraph::findGraph(): no item finder is set";
}

void TestGraphKit::findGraphAsksTheItemFinder()
{
    QFETCH(QString, finds);
    QFETCH(bool, found);
    QFETCH(QString, logLine);

    CustomGraph graph;
    QObject object;
    QStringList asked;
    if (finds == QLatin1String("no finder")) {
        // An empty function stands for no finder. The finder is set on the class, so it applies to
        // all graphs.
        CustomGraph::setItemFinder({});
    } else {
        CustomGraph::setItemFinder([&](const QString &name) -> QObject * {
            // Notes every question, so the test can check that the name arrives unchanged.
            asked.append(name);
            if (finds == QLatin1String("graph"))
                return &graph;
            return finds == QLatin1String("object") ? &object : nullptr;
        });
    }

    StationTest::LogCapture log;
    QPointer<CustomGraph> out;
    // Both forms of the call have to agree, with and without a place for the result. On failure
    // that place holds null.
    QCOMPARE(CustomGraph::findGraph(QStringLiteral("theGraph"), &out), found);
    QCOMPARE(out.data(), found ? &graph : nullptr);
    QCOMPARE(CustomGraph::findGraph(QStringLiteral("theGraph")), found);
    CustomGraph::setItemFinder({});

    const QStringList askedFor = finds == QLatin1String("no finder")
        ? QStringList()
        : QStringList { QStringLiteral("theGraph"), QStringLiteral("theGraph") };
    // The finder is asked once per call and the answer is not kept, so two calls ask twice; with
    // no finder set nothing is asked.
    QCOMPARE(asked, askedFor);
    if (logLine.isEmpty()) {
        QVERIFY(log.lines().isEmpty());
    } else {
        // Each of the two calls logs its own message, at critical level.
        QCOMPARE(log.count(logLine), 2);
        QCOMPARE(log.lines().first().type, QtCriticalMsg);
    }
}

// Supplies main(), with an application object, and runs the slots. The moc file has to be included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGraphKit)
#include "tst_graph_kit.moc"
