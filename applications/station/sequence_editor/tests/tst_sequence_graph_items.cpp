// The sequence drawing's graph items in real QML offscreen: the editor
// page's graph view over a recording editor that draws with the items as
// the editor does, step nodes and their delegate, step edges and the drops
// on them, and how clicks become the view's selection.

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>
#include <test_support/quick_item_search.h>
#include <station/shell/station_qml_types.h>
#include <graph_kit/step_edge.h>
#include <station/sequence_editor/step_node.h>
#include <utilities/ui/gui_engine.h>
#include <test_support/wait_helpers.h>

#include <graph_kit/qan_edge_item.h>
#include <graph_kit/qan_graph_view.h>

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

//! What the recording editor knows of a step.
struct DrawnStep
{
    // Key by which the editor finds a step again: drawn, edgeLevels and plainEdges are looked up
    // with it, and two reserved values (C_seqInStep, C_seqOutStep) turn a step into a start or end
    // node.
    QString uuid;
    QString title;
    QString category;
    // May be empty, as for the second ordinary step of the fixture; the delegate then hides its
    // description text.
    QString description;
};

//! The record the screens get for the selected step.
class StepRecord : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid MEMBER uuid CONSTANT)

public:
    // The parent matters for lifetime: QML takes ownership of a parentless object returned by an
    // invokable and may collect it. With the editor as parent, a record stays valid until
    // cleanup() destroys the editor.
    explicit StepRecord(const QString &id, QObject *parent)
        : QObject(parent)
        , uuid(id)
    {
    }
    QString uuid;
};

/*!
 * The editor as the graph view sees it ("editor"): it draws a chain of
 * steps into the graph named "sequenceGraph" with the graph items, the
 * way the real drawing does (start and end nodes unselectable, ports "IN"
 * and "OUT", step edges of level 0 from each step), keeps the selected
 * step across a redraw, and records the steps dropped on it.
 */
class RecordingEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool graphMinified MEMBER graphMinified NOTIFY sigGraphMinifiedChanged)

public:
    // Order is the drawing order: node rows run downwards in it and edges join neighbours. A
    // change to the list shows only after the next drawGraph().
    QList<DrawnStep> steps;
    // Assigning the member from C++ emits nothing; only a write through the property system raises
    // the notify signal. The tests therefore set it before showScene(), or call drawGraph()
    // themselves afterwards.
    bool graphMinified = false;
    //! The level of the edge leaving each step; any other level refuses drops.
    QHash<QString, int> edgeLevels;
    //! Steps whose exit is a plain kit edge.
    QSet<QString> plainEdges;
    // One entry for each addStep() call, in call order: the uuid of the step the edge leaves, then
    // the tag of the dropped tile.
    QList<QStringList> addedSteps;
    //! Redraw after each added step, as the editor does.
    bool redrawOnAdd = false;
    // Counts calls, not successful drawings: it goes up before the graph is looked up.
    int drawCount = 0;
    // Filled by findGraph() during a drawing, so it stays null until the page has drawn once. The
    // scene owns the graph; the QPointer turns null when the scene goes.
    QPointer<CustomGraph> graph;
    // Nodes of the latest drawing by step uuid. It is emptied together with the graph, so a lookup
    // gives a current node or null, not one of an earlier drawing.
    QMap<QString, QPointer<StepNode>> drawn;

    // Rebuilds the whole graph from steps in two passes: the first makes the nodes with their
    // ports, the second the edges, which need both end nodes and both ports to exist. Items held
    // from before the call are stale afterwards and must be fetched again.
    Q_INVOKABLE void drawGraph()
    {
        ++drawCount;
        if (CustomGraph::findGraph(QStringLiteral("sequenceGraph"), &graph)) {
            // Has to be read before clear(): the uuid comes from the selected node itself, which
            // the clearing removes. The uuid is what survives into the new drawing.
            const QString selected = getSelectedNodeUid();
            graph->clear();
            drawn.clear();
            graph->setSelectionPolicy(qan::Graph::SelectionPolicy::SelectOnClick);
            graph->setMultipleSelectionEnabled(false);
            graph->setSelectionWeight(3.0);
            // Top of the next row; it moves on by the node's height plus 100. Minimised, the four
            // rows start at 120, 284, 466 and 648, because the start node stays 64 high while the
            // ordinary steps are 82.
            qreal y = 120;
            for (const DrawnStep &step : qAsConst(steps)) {
                // If no node can be made the step is left out: it takes no row, is missing from
                // drawn, and the second pass then skips the edges on both sides of it.
                auto *node = graph->insertNode<StepNode>();
                if (!node)
                    continue;
                node->setUuid(step.uuid);
                // The minimised flag and the start-or-end mark must both be set before setShape(),
                // which derives the node's size from them. A start node in minimised mode keeps
                // its 64 height only because the mark is already there.
                node->setMinimized(graphMinified);
                const bool startOrEnd = step.uuid == DAppData::C_seqInStep || step.uuid == DAppData::C_seqOutStep;
                if (startOrEnd) {
                    node->getItem()->setSelectable(false);
                    node->setIsStartOrEndSeqStep(true);
                }
                node->setShape();
                // Centres the node on a fixed column, so it can only run once setShape() has
                // settled the width. For 64 wide nodes x is 200 - 32 = 168 normally and 110 - 32 =
                // 78 when minimised.
                node->getItem()->setPosition(QPointF((graphMinified ? 110 : 200) - node->getItem()->width() / 2, y));
                node->setTitle(step.title);
                node->setCategory(step.category);
                node->setDescription(step.description);
                // The ids "IN" and "OUT" are what findPort() asks for when the edges are bound
                // below. The end node gets no "OUT" port, since it is the last of the chain and no
                // edge leaves it.
                graph->insertPort(
                    node, qan::NodeItem::Dock::Top, qan::PortItem::Type::In, QString(), QStringLiteral("IN"));
                if (step.uuid != DAppData::C_seqOutStep)
                    graph->insertPort(
                        node, qan::NodeItem::Dock::Bottom, qan::PortItem::Type::Out, QString(), QStringLiteral("OUT"));
                drawn.insert(step.uuid, node);
                // Puts the selection back on the new node of the same step. If that step is no
                // longer in the list nothing matches, and the graph is left with no selection.
                if (step.uuid == selected)
                    graph->selectNode(*node);
                y += node->getItem()->height() + 100;
            }
            // Joins step i to step i + 1, so four steps give three edges. Writing the bound as i +
            // 1 < size() makes an empty list or a single step give none.
            for (int i = 0; i + 1 < steps.size(); ++i) {
                StepNode *from = drawn.value(steps.at(i).uuid);
                StepNode *to = drawn.value(steps.at(i + 1).uuid);
                // Either end may be missing if its node could not be made; the chain then has a
                // gap there instead of an edge to nothing.
                if (!from || !to)
                    continue;
                qan::Edge *edge = nullptr;
                if (plainEdges.contains(steps.at(i).uuid)) {
                    edge = graph->insertEdge(from, to);
                    if (edge)
                        edge->getItem()->setAcceptDrops(false);
                } else if ((edge = graph->insertCustomEdge(from, to))) {
                    auto *stepEdge = qobject_cast<StepEdge *>(edge);
                    // Steps not listed in edgeLevels get level 0, the level that takes drops, so a
                    // test needs an entry only for the edge it wants to refuse them.
                    stepEdge->setLevel(edgeLevels.value(steps.at(i).uuid, 0));
                    // This uuid comes back as the first argument of addStep() when a tile is
                    // dropped on the edge; it tells the editor after which step to add.
                    stepEdge->setSourceUuid(steps.at(i).uuid);
                }
                if (!edge)
                    continue;
                edge->setLocked(true);
                edge->getItem()->setSrcShape(qan::EdgeStyle::ArrowShape::None);
                edge->getItem()->setDstShape(qan::EdgeStyle::ArrowShape::None);
                // Edges are made after the nodes and would otherwise lie on top of them;
                // viewSetsUpGraphAndDrawsOnCompletion() checks that each edge's z is below that of
                // the nodes.
                graph->sendToBack(edge->getItem());
                // Moves the edge's ends from the nodes to their ports, so the line runs from the
                // bottom middle of one square to the top middle of the next, for instance from
                // (200, 348) to (200, 448) after step A.
                graph->bindEdge(edge, from->getItem()->findPort(QStringLiteral("OUT")),
                    to->getItem()->findPort(QStringLiteral("IN")));
            }
        }
        // Emitted last, when nodes, edges and the kept selection are in place, so a listener that
        // asks for the selected step gets the new state. It is emitted even when no graph was
        // found.
        emit sigSequenceUpdated();
    }

    // Records the call before the redraw, so the entry is there whatever the redraw does. The list
    // of steps is left as it is: with redrawOnAdd the same chain is drawn again, but from new
    // items.
    Q_INVOKABLE void addStep(const QString &sourceUuid, const QString &tag)
    {
        addedSteps << QStringList { sourceUuid, tag };
        if (redrawOnAdd)
            drawGraph();
    }

    // Looks at the first selected node only, which is enough because drawGraph() turns multiple
    // selection off. Null stands for no graph yet, nothing selected, or a selected node that is
    // not a StepNode.
    StepNode *selectedNode() const
    {
        if (!graph || graph->getSelectedNodes().isEmpty())
            return nullptr;
        return qobject_cast<StepNode *>(graph->getSelectedNodes().first().data());
    }

    // Matches the selected node to the list by uuid and makes a fresh record on each successful
    // call, so two calls give different objects for the same step. Null means nothing is selected
    // or the node's step has left the list.
    Q_INVOKABLE QObject *getSelectedStepInfo()
    {
        StepNode *node = selectedNode();
        if (!node)
            return nullptr;
        for (const DrawnStep &step : qAsConst(steps)) {
            if (step.uuid == node->uuid())
                return new StepRecord(step.uuid, this);
        }
        return nullptr;
    }

    // An empty string stands for "nothing selected"; the tests compare the view's selectedNodeUid
    // with it. drawGraph() also relies on this call to carry the selection over.
    Q_INVOKABLE QString getSelectedNodeUid() const
    {
        StepNode *node = selectedNode();
        return node ? node->uuid() : QString();
    }

signals:
    void sigSequenceUpdated();
    void sigGraphMinifiedChanged();
};

// The two ordinary steps of the chain. Fixed uuids let data rows name a step before any scene or
// node exists.
const QString c_stepA = QStringLiteral("{00000000-0000-0000-0000-00000000000a}");
const QString c_stepB = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");

// Gives the point in the window's coordinates, which QTest's mouse functions expect. Going through
// the scene takes in the view's pan and zoom as well as the item's own position. The item must not
// be null.
QPoint centreInWindow(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Fixture in which every test gets a fresh editor and, through showScene(), its own QML engine and
// window. Loading the page makes the view call back into the editor, which draws the chain; the
// tests then send real mouse events to the window and read the outcome from the view's properties,
// the items and the editor's records.
class TestSequenceGraphItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs init() and cleanup() around each test function and, for data-driven ones, around
    // each row, so rows share no scene, selection or record.
    void init();
    void cleanup();

    void viewSetsUpGraphAndDrawsOnCompletion();
    void stepNodeShapeFollowsTheMode_data();
    void stepNodeShapeFollowsTheMode();
    void settersSignalOnlyOnChange_data();
    void settersSignalOnlyOnChange();
    void nodeDelegateShowsTitleIconAndDescription();
    void iconColourFollowsTheCategory_data();
    void iconColourFollowsTheCategory();
    void nodeDelegateStates_data();
    void nodeDelegateStates();
    void dropOnEdgeAddsStepOnlyOnLevelZeroStepEdges_data();
    void dropOnEdgeAddsStepOnlyOnLevelZeroStepEdges();
    void dropThatRedrawsReplacesTheEdgeItems();
    void clickOnStepSelectsIt();
    void clickOnStepLabelSelectsIt_data();
    void clickOnStepLabelSelectsIt();
    void aMinimisedLabelShowsOverTheSelectionFrame();
    void startAndEndNodesActAsBackground_data();
    void startAndEndNodesActAsBackground();
    void doubleClickOpensParametersOfOrdinaryStepsOnly_data();
    void doubleClickOpensParametersOfOrdinaryStepsOnly();
    void redrawWithoutSelectedStepClearsSelection_data();
    void redrawWithoutSelectedStepClearsSelection();
    void insertCustomEdgeNeedsNodesAndEngine();
    void portsAreHiddenAnchors();
    void findGraph_data();
    void findGraph();
    void delegatesAreMadeOncePerEngine();

private:
    // A failed check inside it returns from this function only, not from the test that called it.
    // Callers therefore test currentTestFailed() right after it and leave, before they use a
    // window or view that may be null.
    void showScene();
    QQuickItem *item(const QString &name) const;
    QQuickItem *nodeItem(const QString &uuid) const;
    qan::EdgeItem *edgeItemFrom(const QString &uuid) const;
    void dragTileTo(const QPoint &target);

    // Registered once in initTestCase() and shared by all the scenes; cleanup() leaves it alone.
    Glyph *m_glyph = nullptr;
    // Handed to QML as a bare context property, so the fixture keeps ownership and must keep it
    // alive for as long as the engine's bindings can call it.
    std::unique_ptr<RecordingEditor> m_editor;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    // The window and the view belong to the engine's object tree. The QPointers only watch them
    // and turn null when cleanup() destroys the engine.
    QPointer<QQuickWindow> m_window;
    QPointer<qan::GraphView> m_view;
};

void TestSequenceGraphItems::initTestCase()
{
    // Has to be chosen before the first QQuickWindow is created. The software renderer needs no
    // graphics hardware, which lets the scene run on an offscreen platform.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Both registrations must come before showScene() loads any QML, since the imports of the
    // scene are resolved against the types known at that moment.
    registerStationQmlTypes();
    CustomGraph::registerQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
    // Lets the meta-object system handle the pointer type at run time; clickOnStepSelectsIt()
    // unpacks a qan::Node * from a list returned by QML.
    qRegisterMetaType<qan::Node *>();
}

void TestSequenceGraphItems::init()
{
    m_editor = std::make_unique<RecordingEditor>();
    // Tests rely on this layout: step B is at index 2, where
    // redrawWithoutSelectedStepClearsSelection() removes it, and only step A has a description, so
    // the delegate can be checked with and without one.
    m_editor->steps = {
        { DAppData::C_seqInStep, QStringLiteral("link in"), DAppData::C_stepCategoryStartSequence, QString() },
        { c_stepA, QStringLiteral("Tightening 1"), DAppData::C_stepCategoryToolAction, QStringLiteral("First screw") },
        { c_stepB, QStringLiteral("Message 1"), DAppData::C_stepCategoryGuiAction, QString() },
        { DAppData::C_seqOutStep, QStringLiteral("link out"), DAppData::C_stepCategoryEndSequence, QString() },
    };
}

void TestSequenceGraphItems::cleanup()
{
    // The engine goes first because its items and bindings still refer to the editor; the editor,
    // which they call, goes last.
    m_engine.reset();
    m_guiEngine.reset();
    m_editor.reset();
}

// Brings up the scene in two stages: the window first, then the editor page through its loader.
// What the first drawing should look like (mode, edge levels, plain edges) must be set on the
// editor before this call, because the drawing happens inside it.
void TestSequenceGraphItems::showScene()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // findGraph() fails without a GuiEngine instance, so it has to exist before the page is loaded
    // and asks the editor to draw.
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    // Set before load(), so that bindings naming "editor" or "glyphFont" resolve when they are
    // first evaluated.
    m_engine->rootContext()->setContextProperty(QStringLiteral("editor"), m_editor.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_engine->load(QUrl(QStringLiteral("qrc:/sequence_editor_test/ItemsScene.qml")));
    // load() does not report failure by a return value; a scene with a QML error simply leaves no
    // root object, which this check turns into a test failure.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QQuickItem *loader = item(QStringLiteral("pageLoader"));
    QVERIFY(loader);
    // Only now is the page created. The lines below look for its items without waiting, so the
    // loader has to create it synchronously.
    loader->setProperty("active", true);
    m_view = qobject_cast<qan::GraphView *>(item(QStringLiteral("graphView")));
    QVERIFY(m_view);
    // Set only when the editor was asked to draw and found the graph by name, so this confirms the
    // whole path from the page's completion to the editor and back.
    QVERIFY(m_editor->graph);
}

// Searches the visual tree under the window's content. Null means not found, so callers have to
// check it where the item may be absent.
QQuickItem *TestSequenceGraphItems::item(const QString &name) const
{
    return StationTest::findVisualItem(m_window->contentItem(), name);
}

QQuickItem *TestSequenceGraphItems::nodeItem(const QString &uuid) const
{
    // QMap::value() gives a null pointer for an unknown uuid, so a step that was not drawn ends up
    // as a null item here.
    StepNode *node = m_editor->drawn.value(uuid);
    return node ? node->getItem() : nullptr;
}

// Returns the first edge that leaves the step, which is the only one in the drawn chain. The end
// step has no exit and gives null.
qan::EdgeItem *TestSequenceGraphItems::edgeItemFrom(const QString &uuid) const
{
    for (const QPointer<qan::Edge> &edge : m_editor->graph->getEdges()) {
        auto *source = qobject_cast<StepNode *>(edge->getSource());
        if (source && source->uuid() == uuid)
            return edge->getItem();
    }
    return nullptr;
}

void TestSequenceGraphItems::dragTileTo(const QPoint &target)
{
    QQuickItem *tile = item(QStringLiteral("stepTile"));
    const QPoint start = centreInWindow(tile);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    // The drag starts past the drag threshold and follows the pointer.
    const int moves = 20;
    // Many small moves, since a jump from press to release would give the drag no chance to start
    // and enter the zone. Multiplying before dividing keeps rounding from adding up: over 45
    // pixels the first move is 45 * 1 / 20, rounded to 2, and the last lands exactly on the
    // target.
    for (int i = 1; i <= moves; ++i)
        QTest::mouseMove(m_window, start + (target - start) * i / moves);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, target);
}

void TestSequenceGraphItems::viewSetsUpGraphAndDrawsOnCompletion()
{
    showScene();
    if (QTest::currentTestFailed())
        return;
    // The test itself asks for no drawing, so the one counted comes from the view when it was
    // completed.
    QCOMPARE(m_editor->drawCount, 1);
    QCOMPARE(m_editor->graph->objectName(), QStringLiteral("sequenceGraph"));
    QVERIFY(m_view->getNavigable());
    QCOMPARE(m_view->getZoomMin(), 0.1);
    QCOMPARE(m_view->getZoomMax(), 3.0);
    QVERIFY(!m_view->grid()->isVisible());

    // Every edge is drawn in the catalogue's edge style: curved, 2 wide, light grey, no end shapes.
    qan::EdgeStyle *style = m_editor->graph->defaultEdgeStyle();
    QCOMPARE(style->lineType(), qan::EdgeStyle::LineType::Curved);
    QCOMPARE(style->lineWidth(), 2.0);
    QCOMPARE(style->lineColor(), QColor(199, 199, 199));
    QCOMPARE(style->srcShape(), qan::EdgeStyle::ArrowShape::None);
    QCOMPARE(style->dstShape(), qan::EdgeStyle::ArrowShape::None);
    QCOMPARE(m_editor->graph->edgeCount(), 3);
    for (const QPointer<qan::Edge> &edge : m_editor->graph->getEdges()) {
        // Compares the style pointer, not its values: edges share the graph's default style
        // object, so changing that one object restyles them.
        QCOMPARE(edge->getStyle(), style);
        QCOMPARE(edge->getItem()->lineColor(), QColor(199, 199, 199));
    }

    // Rows of the chain, read from the items: 120, then 100 below each node.
    QCOMPARE(nodeItem(DAppData::C_seqInStep)->position(), QPointF(168, 120));
    QCOMPARE(nodeItem(c_stepA)->position(), QPointF(168, 284));
    QCOMPARE(nodeItem(c_stepB)->position(), QPointF(168, 448));
    qan::EdgeItem *edge = edgeItemFrom(c_stepA);
    // From the middle of step A's bottom edge, 168 + 32 = 200 and 284 + 64 = 348, to the middle of
    // step B's top edge at 448. The 100 between them is the gap left by drawGraph().
    QCOMPARE(edge->sourcePoint(), QPointF(200, 348));
    QCOMPARE(edge->destinationPoint(), QPointF(200, 448));
    for (const QPointer<qan::Edge> &drawnEdge : m_editor->graph->getEdges()) {
        for (const QPointer<StepNode> &node : qAsConst(m_editor->drawn))
            QVERIFY(drawnEdge->getItem()->z() < node->getItem()->z());
    }
}

void TestSequenceGraphItems::stepNodeShapeFollowsTheMode_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("startOrEnd");
    QTest::addColumn<qreal>("height");

    QTest::newRow("step") << false << false << 64.0;
    QTest::newRow("minimised step") << true << false << 82.0;
    QTest::newRow("start or end") << false << true << 64.0;
    // The start-or-end mark wins over the minimised mode: such a node shows no label under its
    // square and keeps the height of 64.
    QTest::newRow("minimised start or end") << true << true << 64.0;
}

void TestSequenceGraphItems::stepNodeShapeFollowsTheMode()
{
    QFETCH(bool, minimized);
    QFETCH(bool, startOrEnd);
    QFETCH(qreal, height);

    showScene();
    if (QTest::currentTestFailed())
        return;
    // A bare node made outside drawGraph(), so that only the three setters called below act on its
    // size.
    StepNode *node = m_editor->graph->insertNode<StepNode>();
    QVERIFY(node);
    QCOMPARE(node->getItem()->objectName(), QString());
    node->setMinimized(minimized);
    node->setIsStartOrEndSeqStep(startOrEnd);
    node->setShape();
    QCOMPARE(node->getItem()->width(), 64.0);
    QCOMPARE(node->getItem()->height(), height);

    // The mode drawn by the editor gives the same sizes.
    m_editor->graphMinified = minimized;
    // This clears the graph, including the bare node made above; that pointer is not to be used
    // from here on.
    m_editor->drawGraph();
    QCOMPARE(nodeItem(c_stepA)->size(), QSizeF(64, minimized ? 82 : 64));
    QCOMPARE(nodeItem(DAppData::C_seqInStep)->size(), QSizeF(64, 64));
    QCOMPARE(nodeItem(c_stepA)->x(), minimized ? 78.0 : 168.0);
}

// Each value must differ from what a new StepNode holds, or the first assignment would not count
// as a change and no signal would come.
void TestSequenceGraphItems::settersSignalOnlyOnChange_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("title") << QByteArray("title") << QVariant(QStringLiteral("Tightening 1"));
    QTest::newRow("icon") << QByteArray("icon") << QVariant(QStringLiteral("icon-wrench"));
    QTest::newRow("category") << QByteArray("category") << QVariant(DAppData::C_stepCategoryToolAction);
    QTest::newRow("description") << QByteArray("description") << QVariant(QStringLiteral("First screw"));
    QTest::newRow("minimised") << QByteArray("isMinimized") << QVariant(true);
}

void TestSequenceGraphItems::settersSignalOnlyOnChange()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    // A node without graph or item is enough here, as these setters work on the node's own data.
    StepNode node;
    QVERIFY(node.uuid().isEmpty());
    QVERIFY(!node.isMinimized());
    QVERIFY(!node.isStartOrEndSeqStep());
    QSignalSpy changed(&node, &StepNode::sigStepNodeChanged);
    // Goes through the property system, as the screens do. setProperty() returns true only for a
    // declared, writable property, so a misspelt name fails here instead of quietly making a
    // dynamic property.
    QVERIFY(node.setProperty(property.constData(), value));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(node.property(property.constData()), value);
    // Assigning the same value again still succeeds, but the count below must stay at 1; otherwise
    // bindings would be evaluated again for nothing.
    QVERIFY(node.setProperty(property.constData(), value));
    QCOMPARE(changed.count(), 1);

    // The start-or-end mark is the drawing's, not the screens'.
    node.setIsStartOrEndSeqStep(true);
    QVERIFY(node.isStartOrEndSeqStep());
    QCOMPARE(changed.count(), 1);
}

void TestSequenceGraphItems::nodeDelegateShowsTitleIconAndDescription()
{
    showScene();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *stepA = nodeItem(c_stepA);
    QQuickItem *stepB = nodeItem(c_stepB);
    QVERIFY(stepA && stepB);

    // Without an icon the square shows the title in capitals.
    auto *squareTitle = StationTest::findVisualItem(stepA, QStringLiteral("stepSquareTitle"));
    QVERIFY(squareTitle->isVisible());
    QCOMPARE(squareTitle->property("text").toString(), QStringLiteral("TIGHTENING 1"));
    QVERIFY(!StationTest::findVisualItem(stepA, QStringLiteral("stepIcon"))->isVisible());
    QCOMPARE(StationTest::findVisualItem(stepA, QStringLiteral("stepTitle"))->property("text").toString(),
        QStringLiteral("TIGHTENING 1"));
    QVERIFY(StationTest::findVisualItem(stepA, QStringLiteral("stepDescription"))->isVisible());
    QCOMPARE(StationTest::findVisualItem(stepA, QStringLiteral("stepDescription"))->property("text").toString(),
        QStringLiteral("First screw"));
    QVERIFY(!StationTest::findVisualItem(stepB, QStringLiteral("stepDescription"))->isVisible());

    // The delegate follows the node's change signal directly, so the checks need no event loop
    // turn. The items are the same as before; only their visibility and text change.
    m_editor->drawn.value(c_stepA)->setIcon(QStringLiteral("icon-wrench"));
    QVERIFY(StationTest::findVisualItem(stepA, QStringLiteral("stepIcon"))->isVisible());
    QVERIFY(!squareTitle->isVisible());
    QCOMPARE(StationTest::findVisualItem(stepA, QStringLiteral("stepIcon"))->property("name").toString(),
        QStringLiteral("icon-wrench"));
}

void TestSequenceGraphItems::iconColourFollowsTheCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("themeColour");

    QTest::newRow("tool action") << DAppData::C_stepCategoryToolAction << "foregroundStepToolAction";
    QTest::newRow("polling action") << DAppData::C_stepCategoryPollingAction << "foregroundStepScrutation";
    QTest::newRow("operator action") << DAppData::C_stepCategoryGuiAction << "foregroundStepOperatorAction";
    QTest::newRow("system action") << DAppData::C_stepCategoryProccessing << "foregroundStepSystemAction";
    QTest::newRow("sub-sequence") << DAppData::C_stepCategorySubSequence << "foregroundStepSubSequence";
    QTest::newRow("start") << DAppData::C_stepCategoryStartSequence << "foregroundStepStartSequence";
    QTest::newRow("end") << DAppData::C_stepCategoryEndSequence << "foregroundStepEndSequence";
    // A category the delegate does not know falls back to the general foreground colour.
    QTest::newRow("other") << QStringLiteral("stepCategoryUnknown") << "foregroundColor";
}

void TestSequenceGraphItems::iconColourFollowsTheCategory()
{
    QFETCH(QString, category);
    QFETCH(QString, themeColour);

    showScene();
    if (QTest::currentTestFailed())
        return;
    StepNode *node = m_editor->drawn.value(c_stepB);
    QVERIFY(node);
    QQuickItem *item = node->getItem();
    // Evaluated in the delegate's own QML context, where the name Style resolves through its
    // imports. The expected colour thus comes from the theme itself, and a change of theme does
    // not break the test.
    QQmlExpression expected(qmlContext(item), item, QStringLiteral("Style.") + themeColour);
    const QColor colour = expected.evaluate().value<QColor>();
    QVERIFY2(!expected.hasError(), qPrintable(expected.error().toString()));
    // The colour follows a change of category.
    node->setIcon(QStringLiteral("icon-wrench"));
    // The detour through another category makes the next assignment a real change. Step B is drawn
    // as an operator action, so that row would otherwise set the value it already has and signal
    // nothing.
    node->setCategory(QStringLiteral("stepCategoryBefore"));
    node->setCategory(category);
    QCOMPARE(StationTest::findVisualItem(item, QStringLiteral("stepIcon"))->property("color").value<QColor>(), colour);
    // Without an icon the step's words take the page's deep blue on the pale
    // square, to be read whatever the category's colour.
    node->setIcon(QString());
    QQmlExpression words(qmlContext(item), item, QStringLiteral("Style.widgetBackgroundColorDarker"));
    QCOMPARE(StationTest::findVisualItem(item, QStringLiteral("stepSquareTitle"))->property("color").value<QColor>(),
        words.evaluate().value<QColor>());
}

void TestSequenceGraphItems::nodeDelegateStates_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("columnShown");
    QTest::addColumn<bool>("linkShown");
    QTest::addColumn<bool>("descriptionShown");

    QTest::newRow("step") << false << c_stepA << "normal" << true << true << true;
    QTest::newRow("minimised step") << true << c_stepA << "minimized" << true << false << false;
    QTest::newRow("start") << false << DAppData::C_seqInStep << "startOrEnd" << false << false << false;
    // Shows that the start-or-end state is chosen ahead of the minimised one.
    QTest::newRow("minimised end") << true << DAppData::C_seqOutStep << "startOrEnd" << false << false << false;
}

void TestSequenceGraphItems::nodeDelegateStates()
{
    QFETCH(bool, minimized);
    QFETCH(QString, uuid);
    QFETCH(QString, state);
    QFETCH(bool, columnShown);
    QFETCH(bool, linkShown);
    QFETCH(bool, descriptionShown);

    // Set before the scene is shown, because the first drawing already reads it.
    m_editor->graphMinified = minimized;
    showScene();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *node = nodeItem(uuid);
    QVERIFY(node);
    QCOMPARE(node->state(), state);
    QQuickItem *column = StationTest::findVisualItem(node, QStringLiteral("stepInfoColumn"));
    QQuickItem *square = StationTest::findVisualItem(node, QStringLiteral("stepSquare"));
    QCOMPARE(column->isVisible(), columnShown);
    QCOMPARE(StationTest::findVisualItem(node, QStringLiteral("stepInfoLink"))->isVisible(), linkShown);
    QCOMPARE(StationTest::findVisualItem(node, QStringLiteral("stepDescription"))->isVisible(), descriptionShown);
    if (state == QLatin1String("minimized")) {
        // The label sits under the square, centred on it, five squares wide.
        QCOMPARE(column->y(), square->height());
        // For a square 64 wide the label is 320 wide and starts at x = -128, so its middle is at
        // 32, the middle of the square.
        QCOMPARE(column->width(), square->width() * 5);
        QCOMPARE(column->x() + column->width() / 2, square->width() / 2);
        // One line, no wrapping.
        QCOMPARE(StationTest::findVisualItem(node, QStringLiteral("stepTitle"))->property("wrapMode").toInt(), 0);
        QCOMPARE(
            StationTest::findVisualItem(node, QStringLiteral("stepTitle"))->property("maximumLineCount").toInt(), 1);
    } else if (state == QLatin1String("normal")) {
        // Beside a square 64 wide the label starts at 96, leaving half a square free, and is 128
        // wide.
        QCOMPARE(column->x(), square->width() * 1.5);
        QCOMPARE(column->width(), square->width() * 2);
        // Centred to the pixel.
        QVERIFY(qAbs(column->y() + column->height() / 2 - square->height() / 2) <= 0.5);
    }
}

void TestSequenceGraphItems::dropOnEdgeAddsStepOnlyOnLevelZeroStepEdges_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("added");

    // The accepted case; each row after it changes one condition (level, kind of edge or drag
    // key), so a refusal can be put down to that condition.
    QTest::newRow("step edge of level 0") << 0 << false << QStringList { "step" } << true;
    QTest::newRow("step edge of another level") << 1 << false << QStringList { "step" } << false;
    QTest::newRow("plain edge") << 0 << true << QStringList { "step" } << false;
    QTest::newRow("drag of another key") << 0 << false << QStringList { "tool" } << false;
}

void TestSequenceGraphItems::dropOnEdgeAddsStepOnlyOnLevelZeroStepEdges()
{
    QFETCH(int, level);
    QFETCH(bool, plain);
    QFETCH(QStringList, keys);
    QFETCH(bool, added);

    m_editor->edgeLevels.insert(c_stepA, level);
    if (plain)
        m_editor->plainEdges.insert(c_stepA);
    showScene();
    if (QTest::currentTestFailed())
        return;
    // The tile exists only once the scene is loaded, so its keys are set here, before the press
    // that starts the drag.
    item(QStringLiteral("stepTile"))->setProperty("dragKeys", keys);
    qan::EdgeItem *edge = edgeItemFrom(c_stepA);
    QVERIFY(edge);
    QCOMPARE(qobject_cast<StepEdge *>(edge->getEdge()) != nullptr, !plain);

    // The drop zone lies under the edge's start: 200 by 80, 100 left of and 10 below its origin.
    QQuickItem *zone = StationTest::findVisualItem(edge, QStringLiteral("stepDropZone"));
    QCOMPARE(zone == nullptr, plain);
    // Middle of the drop zone in the edge's coordinates: x lies halfway between -100 and 100, and
    // y is 10 + 80 / 2 = 50. The same point is used for plain edges, which have no zone.
    const QPoint target = (edge->mapToScene(QPointF(0, 50))).toPoint();
    if (zone) {
        QCOMPARE(QRectF(zone->position(), zone->size()), QRectF(-100, 10, 200, 80));
        QQuickItem *icon = StationTest::findVisualItem(zone, QStringLiteral("stepDropIcon"));
        QVERIFY(!icon->isVisible());
        // While the tile hovers over a zone that takes it, the picture shows on grey.
        QQuickItem *tile = item(QStringLiteral("stepTile"));
        const QPoint start = centreInWindow(tile);
        // The moves of dragTileTo() are spelled out here because the hover state has to be checked
        // between the last move and the release.
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(m_window, start + (target - start) * i / 20);
        QCOMPARE(icon->isVisible(), added);
        QCOMPARE(
            zone->property("color").value<QColor>(), added ? QColor(QStringLiteral("grey")) : QColor(Qt::transparent));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, target);
        // The picture and the colour must go back after the release whether the tile was taken or
        // not.
        QVERIFY(!icon->isVisible());
        QCOMPARE(zone->property("color").value<QColor>(), QColor(Qt::transparent));
    } else {
        dragTileTo(target);
    }
    // The tile's hot spot really came over the place of the drop zone.
    QQuickItem *tile = item(QStringLiteral("stepTile"));
    const QPointF hotSpot = tile->mapToScene(QPointF(20, 20));
    const QRectF zoneInScene(edge->mapToScene(QPointF(-100, 10)), QSizeF(200, 80));
    // Guards the refused rows: without it they would also pass if the drag had missed the zone
    // altogether.
    QVERIFY2(zoneInScene.contains(hotSpot), qPrintable(QStringLiteral("%1,%2").arg(hotSpot.x()).arg(hotSpot.y())));

    // The step is added once the drop is over, at the next turn of the event loop.
    QCoreApplication::processEvents();
    // A taken drop may need time, so it is waited for. For a refusal there is nothing to wait for,
    // so the events have been processed above to let a late addition show up before the list is
    // checked.
    if (added)
        QTRY_COMPARE(m_editor->addedSteps, QList<QStringList>({ { c_stepA, QStringLiteral("tightening") } }));
    else
        QVERIFY(m_editor->addedSteps.isEmpty());
}

void TestSequenceGraphItems::dropThatRedrawsReplacesTheEdgeItems()
{
    // The editor redraws the whole graph from within the drop on an edge:
    // the edge item taking the drop must outlive its own drop handling.
    m_editor->redrawOnAdd = true;
    showScene();
    if (QTest::currentTestFailed())
        return;
    // Watched through QPointers because the drop replaces these items; a plain pointer could not
    // tell afterwards whether its item is gone.
    QPointer<qan::EdgeItem> edge = edgeItemFrom(c_stepA);
    QVERIFY(edge);
    QPointer<QQuickItem> oldNode = nodeItem(c_stepA);
    const int draws = m_editor->drawCount;

    dragTileTo(edge->mapToScene(QPointF(0, 50)).toPoint());
    QCOMPARE(m_editor->addedSteps, QList<QStringList>({ { c_stepA, QStringLiteral("tightening") } }));
    // One drop leads to one redraw; the count is relative to the drawing done when the page was
    // completed.
    QCOMPARE(m_editor->drawCount, draws + 1);
    // The former items left the scene at once and go when the event loop runs.
    QVERIFY(!edge || !edge->parentItem());
    QVERIFY(!oldNode || !oldNode->isVisible());
    // Deletion needs the event loop; QTRY_VERIFY keeps it running until the pointer turns null or
    // the time is up.
    QTRY_VERIFY(edge.isNull());
    QTRY_VERIFY(oldNode.isNull());

    // The new drawing takes the next drop.
    qan::EdgeItem *redrawn = edgeItemFrom(c_stepB);
    QVERIFY(redrawn);
    dragTileTo(redrawn->mapToScene(QPointF(0, 50)).toPoint());
    QCOMPARE(m_editor->addedSteps.size(), 2);
    QCOMPARE(m_editor->addedSteps.last(), QStringList({ c_stepB, QStringLiteral("tightening") }));
}

void TestSequenceGraphItems::clickOnStepSelectsIt()
{
    showScene();
    if (QTest::currentTestFailed())
        return;
    // The string form finds the signal by name at run time, which also works for signals declared
    // in QML, where there is no C++ member to point to.
    QSignalSpy background(item(QStringLiteral("graphView")), SIGNAL(graphBackgroundClicked()));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(c_stepA)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepA);
    auto *record = m_view->property("selectedStepInfo").value<QObject *>();
    QVERIFY(record);
    QCOMPARE(record->property("uuid").toString(), c_stepA);
    QCOMPARE(background.count(), 0);

    QVariant nodes;
    // A function written in QML hands its result back as a QVariant, so the return argument has to
    // be of that type for the call to succeed.
    QVERIFY(QMetaObject::invokeMethod(m_view, "getSelectedNodes", Q_RETURN_ARG(QVariant, nodes)));
    QCOMPARE(nodes.toList().size(), 1);
    QCOMPARE(nodes.toList().first().value<qan::Node *>(), m_editor->drawn.value(c_stepA).data());

    // Another step replaces it; a click on the background clears all.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(c_stepB)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepB);
    QCOMPARE(m_editor->graph->getSelectedNodes().size(), 1);
    // The point must hit neither a node nor a label; the chain runs down a column well to the left
    // of it. Choose another if the scene's layout changes.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(700, 300));
    QCOMPARE(background.count(), 1);
    QCOMPARE(m_view->property("selectedNodeUid").toString(), QString());
    QVERIFY(!m_view->property("selectedStepInfo").value<QObject *>());
    QVERIFY(m_editor->graph->getSelectedNodes().isEmpty());
}

void TestSequenceGraphItems::clickOnStepLabelSelectsIt_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("minimized");
    QTest::newRow("title") << "stepTitle" << false;
    QTest::newRow("description") << "stepDescription" << false;
    // There is no minimised row for the description, as it is hidden in that mode and the
    // visibility check would fail.
    QTest::newRow("title while minimised") << "stepTitle" << true;
}

// The label beside (or under) a step's square stands for the step: a click
// chooses it, a double click opens its parameters, as on the square.
void TestSequenceGraphItems::clickOnStepLabelSelectsIt()
{
    QFETCH(QString, part);
    QFETCH(bool, minimized);

    m_editor->graphMinified = minimized;
    showScene();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *label = StationTest::findVisualItem(nodeItem(c_stepA), part);
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QSignalSpy background(m_view.data(), SIGNAL(graphBackgroundClicked()));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(label));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepA);
    QCOMPARE(m_editor->graph->getSelectedNodes().size(), 1);
    QCOMPARE(background.count(), 0);

    QSignalSpy edition(m_view.data(), SIGNAL(stepEditionClicked()));
    // Step B is chosen in between, so that finding step A selected after the second double click
    // is due to that click and not to the earlier one.
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(c_stepB)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepB);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier,
        centreInWindow(StationTest::findVisualItem(nodeItem(c_stepA), part)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepA);
    // Two double clicks, one on a square and one on a label, each open the parameters in normal
    // mode; in minimised mode they only select.
    QCOMPARE(edition.count(), minimized ? 0 : 2);
    QCOMPARE(background.count(), 0);
}

// A minimised step's label lies over the lower edge of its node, where the
// selection frame runs: the person reads the label, not the frame across it.
void TestSequenceGraphItems::aMinimisedLabelShowsOverTheSelectionFrame()
{
    m_editor->graphMinified = true;
    showScene();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *node = nodeItem(c_stepA);
    QQuickItem *column = StationTest::findVisualItem(node, QStringLiteral("stepInfoColumn"));
    QVERIFY(column);
    // Taken before the click, so that the frame can be told from the delegate's own children as
    // the one that was not there before.
    const QList<QQuickItem *> before = node->childItems();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
        centreInWindow(StationTest::findVisualItem(node, QStringLiteral("stepSquare"))));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepA);
    // The frame is the node's child that the selection made.
    QQuickItem *frame = nullptr;
    for (QQuickItem *child : node->childItems()) {
        if (!before.contains(child))
            frame = child;
    }
    QVERIFY(frame && frame->isVisible());
    // The frame runs down through the label's line...
    const QRectF label = column->mapRectToItem(node, QRectF(0, 0, column->width(), column->height()));
    // Without this overlap the paint order checked below would make no difference.
    QVERIFY(frame->y() + frame->height() > label.top());
    // ...which is painted after it, on its opaque background.
    const QList<QQuickItem *> painted = node->childItems();
    // Qt Quick paints siblings by rising z and, at equal z, in child order. The label is therefore
    // above if its z is higher, or if z is equal and it comes later in the list.
    const bool labelAbove = column->z() > frame->z()
        || (column->z() == frame->z() && painted.indexOf(column) > painted.indexOf(frame));
    QVERIFY(labelAbove);
    QVERIFY(!column->childItems().isEmpty());
    // Full opacity is what hides the frame behind the text; being above it alone would let the
    // line show through.
    QCOMPARE(column->childItems().first()->property("color").value<QColor>().alpha(), 255);
}

void TestSequenceGraphItems::startAndEndNodesActAsBackground_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::newRow("start") << DAppData::C_seqInStep;
    QTest::newRow("end") << DAppData::C_seqOutStep;
}

void TestSequenceGraphItems::startAndEndNodesActAsBackground()
{
    QFETCH(QString, uuid);

    showScene();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy background(m_view.data(), SIGNAL(graphBackgroundClicked()));
    // Something has to be selected first, or the cleared selection checked below would prove
    // nothing.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(c_stepA)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepA);

    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(uuid)));
    QCOMPARE(background.count(), 1);
    QCOMPARE(m_view->property("selectedNodeUid").toString(), QString());
    QVERIFY(!m_view->property("selectedStepInfo").value<QObject *>());
    QVERIFY(m_editor->graph->getSelectedNodes().isEmpty());
}

void TestSequenceGraphItems::doubleClickOpensParametersOfOrdinaryStepsOnly_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("editions");

    QTest::newRow("step") << c_stepA << false << c_stepA << 1;
    QTest::newRow("step while minimised") << c_stepA << true << c_stepA << 0;
    QTest::newRow("start") << DAppData::C_seqInStep << false << QString() << 0;
    // An empty expected selection marks a row as a background case; the checks derive the expected
    // record, background signal and graph selection from it.
    QTest::newRow("end") << DAppData::C_seqOutStep << false << QString() << 0;
}

void TestSequenceGraphItems::doubleClickOpensParametersOfOrdinaryStepsOnly()
{
    QFETCH(QString, uuid);
    QFETCH(bool, minimized);
    QFETCH(QString, selected);
    QFETCH(int, editions);

    m_editor->graphMinified = minimized;
    showScene();
    if (QTest::currentTestFailed())
        return;
    // Step B is selected first: a double click on the start or end node clears it as the background does.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(c_stepB)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepB);
    QSignalSpy edition(m_view.data(), SIGNAL(stepEditionClicked()));
    QSignalSpy background(m_view.data(), SIGNAL(graphBackgroundClicked()));
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(uuid)));
    QCOMPARE(edition.count(), editions);
    QCOMPARE(m_view->property("selectedNodeUid").toString(), selected);
    QCOMPARE(m_view->property("selectedStepInfo").value<QObject *>() == nullptr, selected.isEmpty());
    // Only the presence of the signal is checked, not its number, since a double click is made of
    // two presses.
    QCOMPARE(background.count() > 0, selected.isEmpty());
    QCOMPARE(m_editor->graph->getSelectedNodes().isEmpty(), selected.isEmpty());
}

void TestSequenceGraphItems::redrawWithoutSelectedStepClearsSelection_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("step removed") << true;
    QTest::newRow("step kept") << false;
}

void TestSequenceGraphItems::redrawWithoutSelectedStepClearsSelection()
{
    QFETCH(bool, removed);

    showScene();
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreInWindow(nodeItem(c_stepB)));
    QCOMPARE(m_view->property("selectedNodeUid").toString(), c_stepB);

    // Index 2 is step B, the selected one; start, step A and end remain. The list alone changes
    // here, and the graph follows with the drawing below.
    if (removed)
        m_editor->steps.removeAt(2);
    m_editor->drawGraph();
    // Even for the kept step the node is a new object, so the selection can only have come through
    // by uuid.
    QCOMPARE(m_view->property("selectedNodeUid").toString(), removed ? QString() : c_stepB);
    QCOMPARE(m_view->property("selectedStepInfo").value<QObject *>() == nullptr, removed);
}

void TestSequenceGraphItems::insertCustomEdgeNeedsNodesAndEngine()
{
    showScene();
    if (QTest::currentTestFailed())
        return;
    CustomGraph *graph = m_editor->graph;
    StepNode *a = m_editor->drawn.value(c_stepA);
    const int edges = graph->edgeCount();
    QSignalSpy inserted(graph, &qan::Graph::edgeInserted);
    // A missing end on either side is refused before anything is created: no edge is counted and
    // no signal is sent.
    QVERIFY(!graph->insertCustomEdge(nullptr, a));
    QVERIFY(!graph->insertCustomEdge(a, nullptr));
    QCOMPARE(graph->edgeCount(), edges);
    QCOMPARE(inserted.count(), 0);

    // A second edge between steps that are already joined, which the graph accepts. drawGraph()
    // did not make it, so the values below are a StepEdge's defaults.
    qan::Edge *edge = graph->insertCustomEdge(a, m_editor->drawn.value(c_stepB));
    auto *stepEdge = qobject_cast<StepEdge *>(edge);
    QVERIFY(stepEdge);
    QCOMPARE(stepEdge->level(), 0);
    QVERIFY(stepEdge->sourceUuid().isEmpty());
    QVERIFY(StationTest::findVisualItem(edge->getItem(), QStringLiteral("stepDropZone")));
    QCOMPARE(inserted.count(), 1);

    // A graph made outside QML has neither an engine for step edges nor a port delegate.
    CustomGraph loose;
    QVERIFY(!loose.getPortDelegate());
    StepNode x;
    StepNode y;
    QVERIFY(!loose.insertCustomEdge(&x, &y));
    QCOMPARE(loose.edgeCount(), 0);
}

void TestSequenceGraphItems::portsAreHiddenAnchors()
{
    showScene();
    if (QTest::currentTestFailed())
        return;
    CustomGraph *graph = m_editor->graph;
    QVERIFY(graph->getPortDelegate());
    QVERIFY(graph->getPortDelegate()->isReady());
    qan::PortItem *port = m_editor->drawn.value(c_stepA)->getItem()->findPort(QStringLiteral("OUT"));
    QVERIFY(port);
    QCOMPARE(port->size(), QSizeF(1, 1));
    QCOMPARE(port->getType(), qan::PortItem::Type::Out);
    QCOMPARE(port->getDockType(), qan::NodeItem::Dock::Bottom);
    // The middle of the 1 by 1 port lies exactly on the bottom middle of step A's square: x = 168
    // + 32 and y = 284 + 64. This is where the step's edge starts.
    QCOMPARE(port->mapToItem(graph, QPointF(0.5, 0.5)), QPointF(200, 348));
}

void TestSequenceGraphItems::findGraph_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    // Empty means that nothing may be logged. An unknown name is an ordinary "no"; only a missing
    // or invalid engine is logged, as critical.
    QTest::addColumn<QString>("logLine");

    QTest::newRow("found") << "valid"
                           << "sequenceGraph" << true << "";
    // An item of this name does exist in the scene, but it is the view and not a CustomGraph, so
    // the name alone is not enough.
    QTest::newRow("not a graph") << "valid"
                                 << "graphView" << false << "";
    QTest::newRow("no such item") << "valid"
                                  << "workplaceGraph" << false << "";
    QTest::newRow("no engine") << "none"
                               << "sequenceGraph" << false << "Failure to get instance of GuiEngine";
    QTest::newRow("invalid engine") << "invalid"
                                    << "sequenceGraph" << false << "GuiEngine instance is not valid";
}

void TestSequenceGraphItems::findGraph()
{
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, logLine);

    showScene();
    if (QTest::currentTestFailed())
        return;
    // Declared outside the condition so that the engine without a QML engine lives until the end
    // of the test, through both lookups.
    std::unique_ptr<GuiEngine> invalid;
    // The working instance has to go first; the lookup would otherwise find it and the failing
    // rows would succeed.
    if (engine != QLatin1String("valid"))
        m_guiEngine.reset();
    if (engine == QLatin1String("invalid"))
        invalid = std::make_unique<GuiEngine>(nullptr);

    // Starts only now, so that messages from loading the scene are not counted.
    StationTest::LogCapture log;
    QPointer<CustomGraph> out;
    QCOMPARE(CustomGraph::findGraph(name, &out), found);
    QCOMPARE(out.data(), found ? m_editor->graph.data() : nullptr);
    // The result pointer may be left out. This second call is also why a failing row expects two
    // log lines below.
    QCOMPARE(CustomGraph::findGraph(name), found);
    if (logLine.isEmpty()) {
        QVERIFY(log.lines().isEmpty());
    } else {
        const auto lines = log.linesContaining(logLine);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QVERIFY(lines.first().items().contains(QStringLiteral("static")));
    }
}

void TestSequenceGraphItems::delegatesAreMadeOncePerEngine()
{
    QQmlEngine first;
    QQmlEngine second;
    QQmlComponent *node = StepNode::delegate(first);
    QVERIFY(node);
    QCOMPARE(node->url(), QUrl(QStringLiteral("qrc:/qanava-items/StepNode.qml")));
    // A second request must return the same component: the QML file is compiled once for an engine
    // and not again for each node inserted.
    QCOMPARE(StepNode::delegate(first), node);
    QQmlComponent *edge = StepEdge::delegate(first, nullptr);
    QCOMPARE(edge->url(), QUrl(QStringLiteral("qrc:/qanava-items/StepEdge.qml")));
    QCOMPARE(StepEdge::delegate(first, nullptr), edge);
    // Another engine gets a component of its own, which goes with it.
    QPointer<QQmlComponent> other = StepNode::delegate(second);
    QVERIFY(other && other.data() != node);
    // Ready straight after the call, so nodes can be created from it without waiting for a load.
    QVERIFY(other->isReady());
}

// Creates the application object the QML scene needs and runs the private slots in order. The moc
// file has to be included after it because the Q_OBJECT classes are declared in this source file
// and not in a header.
QTEST_MAIN(TestSequenceGraphItems)
#include "tst_sequence_graph_items.moc"
