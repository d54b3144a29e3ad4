// The sequence editor's drawing, offscreen: the editor page's graph view
// from the program's resources in a real QML engine, a real editor whose
// step graph and step records the test fills, and the geometry, ports and
// edges of what the redraw put into the graph item, read back from C++.

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <station/shell/glyph.h>
#include <graph_kit/qan_edge_item.h>
#include <utilities/ui/gui_engine.h>
#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence_file_infos.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>
#include <graph_kit/step_edge.h>
#include <station/sequence_editor/step_node.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using StationTest::LogCapture;

namespace {

// Vertex and record id of the main sequence's start. The model takes ids as QByteArray, the record
// map as std::string and the drawn nodes as QString, so the tests convert this constant for each
// of them.
const QByteArray c_in = "link in";
const QByteArray c_out = "link out";

// The graph view as the editor page shows it, in a window of its own.
const char c_rootQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 1200; height: 900; visible: true
    SequenceGraph { anchors.fill: parent }
}
)";

// A window without a graph view: the editor finds no graph item there.
const char c_emptyRootQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window { width: 400; height: 300; visible: true; Item { objectName: "somethingElse" } }
)";

// A copy by value of what one drawn edge showed, so a test can go on reading it without touching
// the graph again. The defaults stand wherever the edge had no item or an end that is not a
// StepNode.
struct DrawnEdge
{
    // Empty when the source is not a StepNode, which lets a comparison with an expected id fail
    // instead of crashing.
    QString from;
    QString to;
    bool isStepEdge = false;
    // Filled for step edges alone; a plain edge leaves it empty.
    QString sourceUuid;
    QString label;
    bool locked = false;
    // This and the port ids, arrow heads and z come from the edge's visual item, not from the edge
    // object, and keep their defaults when there is no item.
    bool acceptsDrops = false;
    QString sourcePortId;
    QString destinationPortId;
    bool noArrowHeads = false;
    qreal z = 0;
};

} // namespace

// Each test fills the model through addStep() and link(), loads a scene when it needs one, calls
// drawGraph() and then compares what nodes(), edges() and geometry() read from the graph item.
// Model and scene must be ready before the redraw, because the tests check what that one call
// produced.
class TestSequenceGraphDrawing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: the first runs once before all tests, the other two
    // around each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data supplies the rows of the slot with the same name without the ending,
    // so the two must be renamed together.
    void newSequenceIsTwoFixedNodes_data();
    void newSequenceIsTwoFixedNodes();
    void stepsFollowOneAnotherInRows_data();
    void stepsFollowOneAnotherInRows();
    void nodeShowsItsRecord();
    void startAndEndReadInTheOperatorsLanguage();
    void subSequencesTakeColumnsByLevel_data();
    void subSequencesTakeColumnsByLevel();
    void switchBranchesLeaveFromTheirActions();
    void switchWithoutChainActionLosesOnlyItsChainLink();
    void subSequenceExitIsAPlainEdge();
    void selectionSurvivesRedrawOnlyWhileTheStepExists();
    void redrawSelectsOneStepOnClick();
    void brokenChainsAreLoggedAndSkipped();
    void loopingChainIsLaidOutOnce_data();
    void loopingChainIsLaidOutOnce();
    void openedSequenceIsDrawnAsSaved();
    void emptyGraphStillReportsTheUpdate();
    void missingGraphItemStillReportsTheUpdate_data();
    void missingGraphItemStillReportsTheUpdate();
    void recordLookupsNameTheirCaller_data();
    void recordLookupsNameTheirCaller();
    void subLevelSearches();
    void nodesPropertyListsEveryRecord();

private:
    bool load(const char *qml);
    // The tests write the private model directly. The reference behind it is the current editor,
    // which exists from init() to cleanup().
    SequenceGraphPrivate *model() { return SequenceGraphPrivate::get(*m_editor); }
    // Level 0 is the main sequence. The y value is a row offset that the tests give to entries of
    // sub-sequences, not a pixel position.
    NodeInfo *addStep(const QByteArray &id, const QString &type, const QString &label, int level = 0, qreal y = 0);
    // In these tests port 0 is the chain to the next row, 1 a branch of a switch and -1 the way
    // from a sub-sequence's exit back to the main sequence.
    void link(const QByteArray &from, const QByteArray &to, int port = 0) { model()->m_graphModel.insertEdge(from, to, port); }
    void newSequence();
    // Sets the flag and nothing else, so it has to come before drawGraph() to show in the
    // geometry.
    void setMinimised(bool minimised) { model()->m_graphMinified = minimised; }

    CustomGraph *graph() const;
    StepNode *node(const QString &uuid) const;
    QList<StepNode *> nodes() const;
    QList<DrawnEdge> edges() const;
    QRectF geometry(const QString &uuid) const;

    // One temporary folder for the whole run; every editor starts its project in it, and it is
    // removed with the test object.
    QTemporaryDir m_sequences;
    // Registered once and handed to each engine as a context property; nothing in this class
    // deletes it.
    Glyph *m_glyph = nullptr;
    // The editor is declared before the engines because members are destroyed in reverse order:
    // even without cleanup() it outlives the QML that refers to it.
    std::unique_ptr<SequenceGraph> m_editor;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
};

// Process-wide setup. The scene graph backend must be chosen before the first window exists, and
// the QML types must be registered before a scene that uses them is loaded, so all of it happens
// here and not in load().
void TestSequenceGraphDrawing::initTestCase()
{
    QVERIFY(m_sequences.isValid());
    // The offscreen platform has no OpenGL: edges are painted in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    DAppData::registerQmlSingleton();
    NodeInfo::registerQmlTypes();
    CustomGraph::registerQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
}

// Gives every data row an editor of its own, so steps and flags do not leak from one row to the
// next. No engine is made here: tests of the model alone run without a window.
void TestSequenceGraphDrawing::init()
{
    m_editor = std::make_unique<SequenceGraph>();
    model()->m_sequence.newProject(m_sequences.path());
}

// Runs after a failed test too. The order matters: GuiEngine was built on the QML engine, and the
// engine's context holds plain pointers to the editor and its sequence, so the editor goes last.
void TestSequenceGraphDrawing::cleanup()
{
    m_guiEngine.reset();
    m_engine.reset();
    m_editor.reset();
}

// Builds a fresh engine around the current editor and shows the given scene. Returns false when
// the QML has errors, when its root is not a window, or when the window is not exposed before Qt's
// timeout; callers wrap it in QVERIFY to stop there.
bool TestSequenceGraphDrawing::load(const char *qml)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    // The context properties have to be in place before loadData(), since the bindings of the
    // scene are evaluated while it loads.
    m_engine->rootContext()->setContextProperty(QStringLiteral("editor"), m_editor.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("sequence"), m_editor->sequence());
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    // Next to the view's own file, so that the view is found by its name.
    m_engine->loadData(qml, QUrl(QStringLiteral("qrc:/view-sequence-editor/tst_drawing_root.qml")));
    // An engine whose QML failed to load has no root objects, and constFirst() on an empty list is
    // not allowed.
    auto *window = m_engine->rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (!window) {
        qWarning("The test scene did not load");
        return false;
    }
    return QTest::qWaitForWindowExposed(window);
}

// Adds both halves of a step: the vertex that chains and branches connect, and the record with its
// type, label and place. Some tests leave one half out on purpose by calling addVertex()
// themselves. The record is returned so that a test can add node data or actions to it.
NodeInfo *TestSequenceGraphDrawing::addStep(const QByteArray &id, const QString &type, const QString &label, int level,
                                            qreal y)
{
    SequenceGraphPrivate *d = model();
    d->m_graphModel.addVertex(id);
    auto *record = new NodeInfo(QString::fromUtf8(id), type, label, &d->m_sequence, m_editor.get());
    record->level = level;
    record->y = y;
    // Inserting under an existing key would drop the old pointer without freeing it. For a new id
    // value() gives null, and deleting null does nothing.
    delete d->m_nodes.value(id.toStdString(), nullptr);
    d->m_nodes.insert(id.toStdString(), record);
    return record;
}

// A new sequence as the editor starts it: the start linked to the end.
void TestSequenceGraphDrawing::newSequence()
{
    // Start and end are ordinary records at level 0; it is their type, not their id, that marks
    // them.
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("End"));
    link(c_in, c_out);
}

// Looks the graph item up by name on each call, so it follows whichever scene is loaded. Returns
// null when there is none, which nodes() and edges() turn into empty lists.
CustomGraph *TestSequenceGraphDrawing::graph() const
{
    QPointer<CustomGraph> found;
    CustomGraph::findGraph(QStringLiteral("sequenceGraph"), &found);
    return found;
}

// Collects the step nodes in the order the graph holds them. Nodes of another class, and pointers
// already cleared, fail the cast and are left out.
QList<StepNode *> TestSequenceGraphDrawing::nodes() const
{
    QList<StepNode *> all;
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Node> &n : g->getNodes()) {
            if (auto *step = qobject_cast<StepNode *>(n.data()))
                all.append(step);
        }
    }
    return all;
}

// Searches the drawn nodes, not the model, so null means that the step was not drawn even though
// its record may exist.
StepNode *TestSequenceGraphDrawing::node(const QString &uuid) const
{
    for (StepNode *n : nodes()) {
        if (n->uuid() == uuid)
            return n;
    }
    return nullptr;
}

// Position and size of the node's item, in the coordinates of its parent item.
QRectF TestSequenceGraphDrawing::geometry(const QString &uuid) const
{
    StepNode *n = node(uuid);
    // No drawn node has a negative size, so a missing one fails the comparison with readable
    // numbers instead of crashing the test.
    if (!n || !n->getItem())
        return QRectF(-1, -1, -1, -1);
    qan::NodeItem *item = n->getItem();
    return QRectF(item->x(), item->y(), item->width(), item->height());
}

// Copies the edges in the order the graph lists them. The switch test relies on that order to tell
// the chain link from the branches.
QList<DrawnEdge> TestSequenceGraphDrawing::edges() const
{
    QList<DrawnEdge> all;
    CustomGraph *g = graph();
    if (!g)
        return all;
    for (const QPointer<qan::Edge> &e : g->getEdges()) {
        if (!e)
            continue;
        DrawnEdge drawn;
        // Either end may be missing or of another class; the cast then gives null and the id stays
        // empty.
        auto *from = qobject_cast<StepNode *>(e->getSource());
        auto *to = qobject_cast<StepNode *>(e->getDestination());
        drawn.from = from ? from->uuid() : QString();
        drawn.to = to ? to->uuid() : QString();
        // What sets a chain link apart from a branch is its class: a StepEdge also carries the id
        // of the step it leaves from.
        if (auto *stepEdge = qobject_cast<StepEdge *>(e.data())) {
            drawn.isStepEdge = true;
            drawn.sourceUuid = stepEdge->sourceUuid();
        }
        drawn.label = e->getLabel();
        drawn.locked = e->getLocked();
        // Drops, ports, arrow shapes and z belong to the visual item, while label and lock were
        // read from the edge itself.
        if (qan::EdgeItem *item = e->getItem()) {
            drawn.acceptsDrops = item->getAcceptDrops();
            // An edge item can be attached to a port or straight to a node item. In the second
            // case the cast fails and the port id stays empty, so comparing the id also proves
            // that a port is used.
            auto *sourcePort = qobject_cast<qan::PortItem *>(item->getSourceItem());
            auto *destinationPort = qobject_cast<qan::PortItem *>(item->getDestinationItem());
            drawn.sourcePortId = sourcePort ? sourcePort->getId() : QString();
            drawn.destinationPortId = destinationPort ? destinationPort->getId() : QString();
            // True when both ends are bare; a head at either end makes it false.
            drawn.noArrowHeads = item->getSrcShape() == qan::EdgeStyle::ArrowShape::None
                && item->getDstShape() == qan::EdgeStyle::ArrowShape::None;
            drawn.z = item->z();
        }
        all.append(drawn);
    }
    return all;
}

void TestSequenceGraphDrawing::newSequenceIsTwoFixedNodes_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<qreal>("x");
    // A node 64 wide is centred in its column: 200 - 32 = 168 in the normal view and 110 - 32 = 78
    // in the minimised one.
    QTest::newRow("normal") << false << qreal(168);
    QTest::newRow("minimised") << true << qreal(78);
}

// The smallest sequence, start linked to end, pins down the fixed nodes and the properties of a
// chain link in both views.
void TestSequenceGraphDrawing::newSequenceIsTwoFixedNodes()
{
    QFETCH(bool, minimised);
    QFETCH(qreal, x);
    newSequence();
    setMinimised(minimised);
    QVERIFY(load(c_rootQml));

    // The spy must exist before the redraw, as it counts only what is emitted after its creation.
    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    m_editor->drawGraph();
    QCOMPARE(updated.count(), 1);

    QCOMPARE(nodes().size(), 2);
    // Start and end nodes keep the square shape, minimised or not.
    QCOMPARE(geometry(c_in), QRectF(x, 120, 64, 64));
    // The next row starts 100 below the bottom of the one above: 120 + 64 + 100 = 284. It is the
    // same when minimised, because the start keeps its height of 64.
    QCOMPARE(geometry(c_out), QRectF(x, 284, 64, 64));
    // Start and end cannot be selected; an ordinary step can, as the next test checks.
    QVERIFY(!node(c_in)->getItem()->getSelectable());
    QVERIFY(!node(c_out)->getItem()->getSelectable());
    // The node still knows about the minimised view although its shape does not change.
    QCOMPARE(node(c_in)->isMinimized(), minimised);

    const QList<DrawnEdge> drawn = edges();
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.at(0).from, QString::fromUtf8(c_in));
    QCOMPARE(drawn.at(0).to, QString::fromUtf8(c_out));
    QVERIFY(drawn.at(0).isStepEdge);
    QCOMPARE(drawn.at(0).sourceUuid, QStringLiteral("link in"));
    QVERIFY(drawn.at(0).locked);
    QVERIFY(drawn.at(0).label.isEmpty());
    QVERIFY(drawn.at(0).acceptsDrops);
    // From the start's exit to the end's entry, without arrow heads, below the nodes.
    QCOMPARE(drawn.at(0).sourcePortId, QStringLiteral("OUT"));
    QCOMPARE(drawn.at(0).destinationPortId, QStringLiteral("IN"));
    QVERIFY(drawn.at(0).noArrowHeads);
    // Siblings with a lower z are painted first, so the line stays behind the nodes it joins.
    QVERIFY(drawn.at(0).z < node(c_in)->getItem()->z());
    QVERIFY(drawn.at(0).z < node(c_out)->getItem()->z());
}

void TestSequenceGraphDrawing::stepsFollowOneAnotherInRows_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qreal>("middleHeight");
    QTest::addColumn<qreal>("endY");
    // The end's row follows from the height of the step above it: 284 + 64 + 100 = 448.
    QTest::newRow("normal") << false << qreal(168) << qreal(64) << qreal(448);
    // A minimised step is 82 high, so the end moves down by 18: 284 + 82 + 100 = 466.
    QTest::newRow("minimised") << true << qreal(78) << qreal(82) << qreal(466);
}

// Three steps in a chain show that rows add up from the heights of the nodes above, and that an
// ordinary step changes its height when minimised while start and end do not.
void TestSequenceGraphDrawing::stepsFollowOneAnotherInRows()
{
    QFETCH(bool, minimised);
    QFETCH(qreal, x);
    QFETCH(qreal, middleHeight);
    QFETCH(qreal, endY);
    const QByteArray step = "{6b1e1c61-0c36-4bb8-9f43-4a3c1b8d6e01}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    addStep(step, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("End"));
    link(c_in, step);
    link(step, c_out);
    setMinimised(minimised);
    QVERIFY(load(c_rootQml));

    m_editor->drawGraph();

    QCOMPARE(nodes().size(), 3);
    QCOMPARE(geometry(c_in), QRectF(x, 120, 64, 64));
    QCOMPARE(geometry(step), QRectF(x, 284, 64, middleHeight));
    QCOMPARE(geometry(c_out), QRectF(x, endY, 64, 64));
    QVERIFY(node(step)->getItem()->getSelectable());

    // Each chain link is a step edge that knows where a dropped step goes.
    QMap<QString, QString> bySource;
    // Compares links by their ends and not by their place in the list, so the order of the edges
    // does not matter here.
    for (const DrawnEdge &e : edges()) {
        QVERIFY(e.isStepEdge);
        QCOMPARE(e.sourceUuid, e.from);
        bySource.insert(e.from, e.to);
    }
    // A link that was not drawn gives an empty string here and fails the comparison.
    QCOMPARE(bySource.value(QString::fromUtf8(c_in)), QString::fromUtf8(step));
    QCOMPARE(bySource.value(QString::fromUtf8(step)), QString::fromUtf8(c_out));
}

// Checks the way from record to node: title from the label, description from the node data, icon
// and category from the type. A step of unknown type is still drawn and keeps its place in the
// chain.
void TestSequenceGraphDrawing::nodeShowsItsRecord()
{
    const QByteArray step = "{1f0a3d7e-5c52-4e3d-8a7f-7f2d0c9e1a02}";
    const QByteArray bare = "{1f0a3d7e-5c52-4e3d-8a7f-7f2d0c9e1a03}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    NodeInfo *record = addStep(step, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    // The description shown on the node is the record's "info" entry.
    record->setNodeData(QStringLiteral("info"), QStringLiteral("M6 screws"));
    addStep(bare, QStringLiteral("noSuchStepType"), QStringLiteral("ODD 2"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("End"));
    link(c_in, step);
    link(step, bare);
    link(bare, c_out);
    QVERIFY(load(c_rootQml));

    m_editor->drawGraph();

    StepNode *drawn = node(step);
    QVERIFY(drawn);
    QCOMPARE(drawn->title(), QStringLiteral("TIGHTENING 1"));
    QCOMPARE(drawn->description(), QStringLiteral("M6 screws"));
    const QString icon = DAppData::getStepIconFromTag(QStringLiteral("tightening"));
    // Only names beginning with "icon-" reach the node; for any other the node's icon is expected
    // to be empty.
    QCOMPARE(drawn->icon(), icon.startsWith(QLatin1String("icon-")) ? icon : QString());
    QCOMPARE(drawn->category(), DAppData::getStepCategoryFromTag(QStringLiteral("tightening")));
    // Without this the comparison above would also pass if both sides were empty.
    QVERIFY(!drawn->category().isEmpty());
    // An unknown type has no icon, no category and no description.
    QVERIFY(node(bare));
    QVERIFY(node(bare)->icon().isEmpty());
    QVERIFY(node(bare)->category().isEmpty());
    QVERIFY(node(bare)->description().isEmpty());
    QCOMPARE(node(c_in)->category(), DAppData::C_stepCategoryStartSequence);

    // The ports are anchors only: 1 by 1, invisible; entry on top, exit at the bottom.
    qan::NodeItem *item = drawn->getItem();
    // The id is passed as the failure message, so a failing run tells which port is missing.
    for (const char *id : { "IN", "OUT" }) {
        qan::PortItem *port = item->findPort(QLatin1String(id));
        QVERIFY2(port, id);
        QCOMPARE(port->size(), QSizeF(1, 1));
        QVERIFY(!port->isVisible());
        QCOMPARE(port->opacity(), 0.0);
    }
    QCOMPARE(item->findPort(QStringLiteral("IN"))->getDockType(), qan::NodeItem::Dock::Top);
    QCOMPARE(item->findPort(QStringLiteral("OUT"))->getDockType(), qan::NodeItem::Dock::Bottom);
    // The ends of the chain have one port each: nothing enters the start and nothing leaves the
    // end.
    QVERIFY(!node(c_in)->getItem()->findPort(QStringLiteral("IN")));
    QVERIFY(!node(c_out)->getItem()->findPort(QStringLiteral("OUT")));
}

// The start and the end are the station's nodes, not the author's: a
// sequence written elsewhere ("start", "end") shows them in the language
// of the station.
void TestSequenceGraphDrawing::startAndEndReadInTheOperatorsLanguage()
{
    // The translations come from a file in the build folder. They are installed before the scene
    // is loaded and the graph drawn, so the texts are looked up in French.
    QTranslator french;
    QVERIFY(french.load(
        QStringLiteral("graph_texts_fr"), StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QVERIFY(QCoreApplication::installTranslator(&french));
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("start"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("end"));
    link(c_in, c_out);
    QVERIFY(load(c_rootQml));
    m_editor->drawGraph();
    // The titles are read after the translator is gone, so they must have been fixed during the
    // redraw. Removing it here also keeps French out of the checks that follow.
    QCoreApplication::removeTranslator(&french);

    QCOMPARE(node(c_in)->title(), QStringLiteral("Début"));
    QCOMPARE(node(c_out)->title(), QStringLiteral("Fin"));
    // The file keeps what its author wrote.
    QCOMPARE(model()->m_nodes.value(c_in.toStdString())->getLabel(), QStringLiteral("start"));
}

// Columns are given in the order of the levels list, and the offsets apply to the entry of each
// sub-sequence.
void TestSequenceGraphDrawing::subSequencesTakeColumnsByLevel_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<qreal>>("offsets");
    // Expected column of each sub-sequence, in the order of `levels`.
    QTest::addColumn<QList<int>>("columns");

    // Column 1 is centred at 250 + 200 = 450, so its nodes start at x = 418.
    QTest::newRow("level 1, two rows down") << false << QList<int> { 1 } << QList<qreal> { 2 } << QList<int> { 1 };
    // Here the column's centre is 250 + 110 = 360 and x is 328; both nodes of the sub-sequence are
    // 82 high.
    QTest::newRow("minimised") << true << QList<int> { 1 } << QList<qreal> { 2 } << QList<int> { 1 };
    // A column is the rank of a level among those in use, not the level itself: with 1 and 3
    // present, level 3 takes column 2 and no gap is left for level 2. Listing 3 first shows that
    // the order of creation does not decide.
    QTest::newRow("levels 1 and 3 take columns 1 and 2")
        << false << QList<int> { 3, 1 } << QList<qreal> { 0, 0 } << QList<int> { 2, 1 };
    // A negative offset is kept and puts the entry above the first row, at 120 - (h0 + 100).
    QTest::newRow("above the main sequence") << false << QList<int> { 1 } << QList<qreal> { -1 } << QList<int> { 1 };
}

void TestSequenceGraphDrawing::subSequencesTakeColumnsByLevel()
{
    QFETCH(bool, minimised);
    QFETCH(QList<int>, levels);
    QFETCH(QList<qreal>, offsets);
    QFETCH(QList<int>, columns);
    newSequence();
    for (int i = 0; i < levels.size(); ++i) {
        // The digit of i completes the last group of the id, which keeps the ids of several
        // sub-sequences apart.
        const QByteArray entry = "{00000000-0000-4000-8000-0000000000a" + QByteArray::number(i) + "}";
        const QByteArray exit = "{00000000-0000-4000-8000-0000000000b" + QByteArray::number(i) + "}";
        addStep(entry, DAppData::C_subInStep, QStringLiteral("SUB IN %1").arg(i), levels.at(i), offsets.at(i));
        // The exit gets no offset of its own: it is laid out in the row after its entry.
        addStep(exit, DAppData::C_subOutStep, QStringLiteral("SUB OUT %1").arg(i), levels.at(i));
        link(entry, exit);
    }
    setMinimised(minimised);
    QVERIFY(load(c_rootQml));

    // The offset unit is a node item as the kit makes it, before a step's shape.
    StepNode *probe = graph()->insertNode<StepNode>(StepNode::delegate(*m_engine));
    QVERIFY(probe && probe->getItem());
    // Measured instead of written as a number, because the height comes from the kit's own default
    // and not from the 64 or 82 of a drawn step.
    const qreal h0 = probe->getItem()->height();

    m_editor->drawGraph();

    // The probe was put into the graph before the redraw and is not counted here, so this also
    // checks that a redraw starts from an empty graph.
    QCOMPARE(nodes().size(), 2 + 2 * levels.size());
    const qreal centre0 = minimised ? 110 : 200;
    for (int i = 0; i < levels.size(); ++i) {
        const QByteArray entry = "{00000000-0000-4000-8000-0000000000a" + QByteArray::number(i) + "}";
        const QByteArray exit = "{00000000-0000-4000-8000-0000000000b" + QByteArray::number(i) + "}";
        // Level columns are 250 apart, counted from the centre of the main sequence; 32 is half a
        // node's width.
        const qreal x = columns.at(i) * 250 + centre0 - 32;
        const qreal top = 120 + (h0 + 100) * offsets.at(i);
        // Unlike the start and end of the main sequence, the entry and exit of a sub-sequence do
        // take the minimised height.
        const qreal entryHeight = minimised ? 82 : 64;
        QCOMPARE(geometry(entry), QRectF(x, top, 64, entryHeight));
        // The exit lies one row below its entry: 164 further down in the normal view, 182 when
        // minimised.
        QCOMPARE(geometry(exit), QRectF(x, top + entryHeight + 100, 64, entryHeight));
    }
}

// A switch has a chain link to the next row and a branch for each action. Both leave from the
// ports of the actions, so the switch has no common exit port.
void TestSequenceGraphDrawing::switchBranchesLeaveFromTheirActions()
{
    const QByteArray s = "{5a000000-0000-4000-8000-000000000001}";
    const QByteArray sw = "{5a000000-0000-4000-8000-000000000002}";
    const QByteArray t = "{5a000000-0000-4000-8000-000000000003}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    addStep(s, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    NodeInfo *switchRecord = addStep(sw, DAppData::C_switchStep, QStringLiteral("SWITCH 2"));
    addStep(t, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 3"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("End"));
    // The "output" entry names the step the action leads to. It is how the chain link to T finds
    // its port and its label.
    ActionData *first = switchRecord->createAction({ { QStringLiteral("label"), QStringLiteral("= AAA") },
                                                     { QStringLiteral("condition"), QStringLiteral("EQU") },
                                                     { QStringLiteral("output"), QString::fromUtf8(t) } });
    ActionData *fallback = switchRecord->createAction({ { QStringLiteral("label"), QStringLiteral("ELSE") },
                                                        { QStringLiteral("condition"), QStringLiteral("ELSE") },
                                                        { QStringLiteral("output"), QStringLiteral("link out") },
                                                        { QStringLiteral("canDelete"), false } });
    link(c_in, s);
    link(s, sw);
    // The chain link on port 0 and, below, a branch on port 1 join the same two steps, so two
    // separate edges are expected between them.
    link(sw, t);
    link(t, c_out);
    link(sw, t, 1);
    link(sw, c_out, 1);
    QVERIFY(load(c_rootQml));

    m_editor->drawGraph();

    StepNode *drawnSwitch = node(sw);
    QVERIFY(drawnSwitch);
    qan::NodeItem *item = drawnSwitch->getItem();
    // One port per branch, named by the action: the fallback on the left.
    QVERIFY(!item->findPort(QStringLiteral("OUT")));
    // A port's id is the id of its action, so the test looks it up with what createAction()
    // returned.
    QCOMPARE(item->findPort(first->id())->getDockType(), qan::NodeItem::Dock::Bottom);
    QCOMPARE(item->findPort(fallback->id())->getDockType(), qan::NodeItem::Dock::Left);

    QList<DrawnEdge> fromSwitch;
    for (const DrawnEdge &e : edges()) {
        if (e.from == QString::fromUtf8(sw))
            fromSwitch.append(e);
    }
    // One chain link and two branches. The checks by index below count on the chain link being
    // listed first and the branches following in the order of their actions.
    QCOMPARE(fromSwitch.size(), 3);
    // The chain link: a step edge from the branch that outputs to T, with its label.
    QVERIFY(fromSwitch.at(0).isStepEdge);
    QCOMPARE(fromSwitch.at(0).to, QString::fromUtf8(t));
    QCOMPARE(fromSwitch.at(0).sourceUuid, QString::fromUtf8(sw));
    QCOMPARE(fromSwitch.at(0).label, QStringLiteral("= AAA"));
    // The branches: plain edges that take no dropped step.
    QVERIFY(!fromSwitch.at(1).isStepEdge);
    QCOMPARE(fromSwitch.at(1).to, QString::fromUtf8(t));
    QCOMPARE(fromSwitch.at(1).label, QStringLiteral("= AAA"));
    QVERIFY(!fromSwitch.at(1).acceptsDrops);
    QVERIFY(!fromSwitch.at(2).isStepEdge);
    QCOMPARE(fromSwitch.at(2).to, QStringLiteral("link out"));
    QCOMPARE(fromSwitch.at(2).label, QStringLiteral("ELSE"));
    QVERIFY(!fromSwitch.at(2).acceptsDrops);
    // Plain and step edges are both locked.
    for (const DrawnEdge &e : fromSwitch)
        QVERIFY(e.locked);
    // One edge for each of the six links made above: three from the switch and three from the
    // other steps.
    QCOMPARE(edges().size(), 6);
}

// The switch has a chain link to T but no action that outputs to T, so that link has no port to
// leave from. The error must stay confined to this one edge.
void TestSequenceGraphDrawing::switchWithoutChainActionLosesOnlyItsChainLink()
{
    const QByteArray sw = "{5b000000-0000-4000-8000-000000000001}";
    const QByteArray t = "{5b000000-0000-4000-8000-000000000002}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    NodeInfo *switchRecord = addStep(sw, DAppData::C_switchStep, QStringLiteral("SWITCH 1"));
    addStep(t, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 2"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("End"));
    // The single action leads to the end; nothing matches the chain link to T.
    switchRecord->createAction({ { QStringLiteral("label"), QStringLiteral("ELSE") },
                                 { QStringLiteral("output"), QStringLiteral("link out") } });
    link(c_in, sw);
    link(sw, t);
    link(t, c_out);
    link(sw, c_out, 1);
    QVERIFY(load(c_rootQml));

    // Capturing starts after the scene has loaded, so messages from loading do not disturb the
    // count.
    LogCapture log;
    m_editor->drawGraph();

    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to found output port of node")), 1);
    QVERIFY(log.contains(QString::fromUtf8(sw)));
    // The chain is still laid out through the switch; only its chain link has no edge.
    QCOMPARE(nodes().size(), 4);
    // T is in the third row: 120 + 2 * 164 = 448. The 100.0 makes the sum a floating-point number,
    // as QCOMPARE wants both sides of the same type.
    QCOMPARE(geometry(t).y(), 120 + 2 * (64 + 100.0));
    QStringList drawn;
    for (const DrawnEdge &e : edges())
        drawn << e.from + QLatin1String("->") + e.to;
    // Four links were made and one is lost: start to switch, T to end and the branch to the end
    // remain.
    QCOMPARE(drawn.size(), 3);
    QVERIFY(!drawn.contains(QString::fromUtf8(sw) + QLatin1String("->") + QString::fromUtf8(t)));
    QVERIFY(drawn.contains(QString::fromUtf8(sw) + QLatin1String("->link out")));
}

// The exit of a sub-sequence leads back to the main sequence. That edge is no chain link, so no
// step can be dropped on it.
void TestSequenceGraphDrawing::subSequenceExitIsAPlainEdge()
{
    const QByteArray entry = "{5c000000-0000-4000-8000-000000000001}";
    const QByteArray exit = "{5c000000-0000-4000-8000-000000000002}";
    newSequence();
    addStep(entry, DAppData::C_subInStep, QStringLiteral("SUB IN 1"), 1);
    addStep(exit, DAppData::C_subOutStep, QStringLiteral("SUB OUT 1"), 1);
    link(entry, exit);
    // Port -1 is what marks this link as a way back and not as the next row of the sub-sequence.
    link(exit, c_out, -1);
    QVERIFY(load(c_rootQml));

    m_editor->drawGraph();

    QList<DrawnEdge> fromExit;
    for (const DrawnEdge &e : edges()) {
        if (e.from == QString::fromUtf8(exit))
            fromExit.append(e);
    }
    QCOMPARE(fromExit.size(), 1);
    QCOMPARE(fromExit.at(0).to, QStringLiteral("link out"));
    QVERIFY(!fromExit.at(0).isStepEdge);
    QVERIFY(!fromExit.at(0).acceptsDrops);
    QVERIFY(fromExit.at(0).label.isEmpty());
}

// A redraw has to carry the selection over by the step's id, and must drop it when that step is no
// longer in the model.
void TestSequenceGraphDrawing::selectionSurvivesRedrawOnlyWhileTheStepExists()
{
    const QByteArray step = "{5d000000-0000-4000-8000-000000000001}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    addStep(step, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    addStep(c_out, DAppData::C_seqOutStep, QStringLiteral("End"));
    link(c_in, step);
    link(step, c_out);
    QVERIFY(load(c_rootQml));
    m_editor->drawGraph();

    StepNode *before = node(step);
    QVERIFY(before);
    graph()->selectNode(*before);
    QCOMPARE(SequenceGraphPrivate::getFirstNodeOf(graph()->getSelectedNodes()), before);

    m_editor->drawGraph();
    StepNode *after = SequenceGraphPrivate::getFirstNodeOf(graph()->getSelectedNodes());
    QVERIFY(after);
    // The id is compared and not the earlier pointer, which is not used again once the graph has
    // been redrawn.
    QCOMPARE(after->uuid(), QString::fromUtf8(step));
    // The selected node must be the one now in the graph.
    QCOMPARE(after, node(step));

    // The step goes from the model: after the redraw nothing is selected.
    SequenceGraphPrivate *d = model();
    // Vertex and record both have to go. take() hands the record over without freeing it, hence
    // the delete around it.
    d->m_graphModel.removeVertex(step, -1);
    delete d->m_nodes.take(step.toStdString());
    // Closes the gap the removed step left, so that the end is reached from the start and both are
    // drawn.
    link(c_in, c_out);
    m_editor->drawGraph();
    QVERIFY(!SequenceGraphPrivate::getFirstNodeOf(graph()->getSelectedNodes()));
    QCOMPARE(nodes().size(), 2);
}

// Whatever the graph view was set to, a redraw selects one step at a time, on click.
void TestSequenceGraphDrawing::redrawSelectsOneStepOnClick()
{
    newSequence();
    QVERIFY(load(c_rootQml));
    // These three settings are set to other values than the ones expected below, so the test
    // passes only if the redraw itself writes them.
    graph()->setSelectionPolicy(qan::Graph::SelectionPolicy::NoSelection);
    graph()->setMultipleSelectionEnabled(true);
    graph()->setSelectionWeight(1.0);

    m_editor->drawGraph();

    QCOMPARE(graph()->getSelectionPolicy(), qan::Graph::SelectionPolicy::SelectOnClick);
    QVERIFY(!graph()->getMultipleSelectionEnabled());
    QCOMPARE(graph()->getSelectionWeight(), 3.0);
}

// A step without a record must not stop the redraw: it is logged, leaves no empty row, and the
// chain goes on behind it.
void TestSequenceGraphDrawing::brokenChainsAreLoggedAndSkipped()
{
    // link in → ghost (no record) → A; A has no next step; a record without a vertex.
    const QByteArray ghost = "{5e000000-0000-4000-8000-000000000001}";
    const QByteArray a = "{5e000000-0000-4000-8000-000000000002}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    // A vertex alone, without addStep(), is what makes this step a link without a record.
    model()->m_graphModel.addVertex(ghost);
    addStep(a, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    link(c_in, ghost);
    link(ghost, a);
    QVERIFY(load(c_rootQml));

    LogCapture log;
    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    m_editor->drawGraph();

    QCOMPARE(updated.count(), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get information of node")), 2); // layout, then edges
    // The node after the missing record is still the chain's second row.
    QCOMPARE(nodes().size(), 2);
    // The missing step takes no room: A is at 284, directly below the start, and not at 448.
    QCOMPARE(geometry(a), QRectF(168, 284, 64, 64));
    QVERIFY(log.linesContaining(QStringLiteral("ERROR: Failure to found instance of node")).size() >= 1);
    // Both links touch the missing step, so neither has two nodes to join.
    QVERIFY(edges().isEmpty());
}

void TestSequenceGraphDrawing::loopingChainIsLaidOutOnce_data()
{
    QTest::addColumn<bool>("throughMissingRecord");
    QTest::addColumn<int>("drawnNodes");
    // Start, A and B are drawn.
    QTest::newRow("back to a drawn step") << false << 3;
    // B is a bare vertex and is not drawn, which leaves the start and A. The loop must be noticed
    // even though it runs through a step that was skipped.
    QTest::newRow("round a step without record") << true << 2;
}

// A damaged file can link steps in a circle: the redraw still ends, and
// draws each step once.
void TestSequenceGraphDrawing::loopingChainIsLaidOutOnce()
{
    QFETCH(bool, throughMissingRecord);
    QFETCH(int, drawnNodes);
    const QByteArray a = "{5f000000-0000-4000-8000-000000000001}";
    const QByteArray b = "{5f000000-0000-4000-8000-000000000002}";
    addStep(c_in, DAppData::C_seqInStep, QStringLiteral("Start"));
    addStep(a, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    if (throughMissingRecord)
        model()->m_graphModel.addVertex(b);
    else
        addStep(b, QStringLiteral("tightening"), QStringLiteral("TIGHTENING 2"));
    link(c_in, a);
    link(a, b);
    // Closes the circle: start, A, B and back to A. The chain has no end that would stop a simple
    // walk.
    link(b, a);
    QVERIFY(load(c_rootQml));

    LogCapture log;
    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    m_editor->drawGraph();

    QCOMPARE(updated.count(), 1);
    // One message per redraw, although the links are needed for the layout and again for the
    // edges.
    QCOMPARE(log.count(QStringLiteral("ERROR: Chain of steps loops back to node")), 1);
    QCOMPARE(nodes().size(), drawnNodes);
    // A keeps the row of its first visit. Placed again on the way round, it would be further down,
    // at 612 after a drawn B or at 448 after a skipped one.
    QCOMPARE(geometry(a), QRectF(168, 284, 64, 64));
}

// A sequence written as a file and opened again is drawn from what the
// file kept: sub-sequence level and row offset, switch branches and ports.
void TestSequenceGraphDrawing::openedSequenceIsDrawnAsSaved()
{
    // Kept as QString because these ids go into records, action outputs and expected texts; the
    // graph gets them converted to UTF-8.
    const QString sw = QStringLiteral("{60000000-0000-4000-8000-000000000001}");
    const QString entry = QStringLiteral("{60000000-0000-4000-8000-000000000002}");
    const QString exit = QStringLiteral("{60000000-0000-4000-8000-000000000003}");
    // Declared outside the block, since the writing sequence is gone by the time the file is
    // opened.
    QString savedPath;
    {
        // A separate sequence, graph and record map do the writing, so whatever the editor draws
        // later can only have come through the file.
        Sequence writer;
        Graph graph(1000);
        QMap<std::string, NodeInfo *> records;
        // Does what addStep() does, but into these local containers and not into the editor's
        // model.
        const auto add = [&](const QString &id, const QString &type, const QString &label, int level, qreal y) {
            graph.addVertex(id.toUtf8());
            auto *record = new NodeInfo(id, type, label, &writer);
            record->level = level;
            record->y = y;
            records.insert(id.toStdString(), record);
            return record;
        };
        writer.newProject(m_sequences.path());
        QVERIFY(writer.setId(QStringLiteral("AB12")));
        QVERIFY(writer.setLabel(QStringLiteral("body")));
        writer.incrementMajorVersion();
        add(QStringLiteral("link in"), DAppData::C_seqInStep, QStringLiteral("Start"), 0, 0);
        NodeInfo *switchRecord = add(sw, DAppData::C_switchStep, QStringLiteral("SWITCH 1"), 0, 0);
        add(QStringLiteral("link out"), DAppData::C_seqOutStep, QStringLiteral("End"), 0, 0);
        add(entry, DAppData::C_subInStep, QStringLiteral("SUB IN 2"), 1, 1);
        // The exit is saved with offset 0; on opening, its place follows from the entry's.
        add(exit, DAppData::C_subOutStep, QStringLiteral("SUB OUT 2"), 1, 0);
        switchRecord->createAction({ { QStringLiteral("label"), QStringLiteral("= AAA") },
                                     { QStringLiteral("output"), QStringLiteral("link out") } });
        switchRecord->createAction({ { QStringLiteral("label"), QStringLiteral("ELSE") },
                                     { QStringLiteral("output"), entry } });
        graph.insertEdge("link in", sw.toUtf8(), 0);
        // The end is both the next row after the switch and the target of its first action, so two
        // edges between the same steps are expected.
        graph.insertEdge(sw.toUtf8(), "link out", 0);
        graph.insertEdge(sw.toUtf8(), "link out", 1);
        graph.insertEdge(sw.toUtf8(), entry.toUtf8(), 1);
        graph.insertEdge(entry.toUtf8(), exit.toUtf8(), 0);
        graph.insertEdge(exit.toUtf8(), "link out", -1);
        // The result is kept and checked only after the records are freed, because a failing
        // QVERIFY returns at once and would skip the clean-up.
        const bool saved = writer.saveFile(graph, records, WorkspaceProperties(), QString(), true);
        // The writer settles the file's name, so the path is asked of it and not built here.
        savedPath = writer.fileInfos().filePath;
        qDeleteAll(records);
        QVERIFY(saved);
    }

    SequenceFileInfos infos;
    infos.setFilePath(savedPath);
    DErrorInfo error;
    SequenceGraphPrivate *d = model();
    // Fills the editor's own graph and records from the file, in place of the addStep() and link()
    // calls of the other tests.
    QVERIFY(d->m_sequence.setProject(m_sequences.path(), infos, d->m_graphModel, d->m_nodes, error));
    QVERIFY(load(c_rootQml));
    StepNode *probe = graph()->insertNode<StepNode>(StepNode::delegate(*m_engine));
    QVERIFY(probe && probe->getItem());
    // Measured before the redraw, as in the column test: one row offset is this height plus 100.
    const qreal h0 = probe->getItem()->height();

    m_editor->drawGraph();

    // Start, switch, end, entry and exit; the probe is gone after the redraw.
    QCOMPARE(nodes().size(), 5);
    QCOMPARE(geometry(sw), QRectF(168, 284, 64, 64));
    QCOMPARE(geometry(QStringLiteral("link out")), QRectF(168, 448, 64, 64));
    // Column 1 gives x = 250 + 200 - 32 = 418, and the saved offset of 1 puts the entry one unit
    // below the first row.
    QCOMPARE(geometry(entry), QRectF(418, 120 + h0 + 100, 64, 64));
    // One row below the entry: 64 + 100 = 164.
    QCOMPARE(geometry(exit), QRectF(418, 120 + h0 + 100 + 164, 64, 64));
    QStringList drawn;
    for (const DrawnEdge &e : edges())
        drawn << QStringLiteral("%1>%2 %3 %4").arg(e.from, e.to, e.isStepEdge ? "step" : "plain", e.label);
    // Both lists are sorted, so the test fixes which edges exist and not their order.
    drawn.sort();
    // Six links give six lines. Lines without a label end in a space, since the label is the last
    // part of the pattern.
    QStringList expected {
        QStringLiteral("link in>%1 step ").arg(sw),
        QStringLiteral("%1>link out step = AAA").arg(sw),
        QStringLiteral("%1>link out plain = AAA").arg(sw),
        QStringLiteral("%1>%2 plain ELSE").arg(sw, entry),
        QStringLiteral("%1>%2 step ").arg(entry, exit),
        QStringLiteral("%1>link out plain ").arg(exit),
    };
    expected.sort();
    QCOMPARE(drawn, expected);
}

// With no steps in the model there is nothing to draw, but listeners still get their one signal.
void TestSequenceGraphDrawing::emptyGraphStillReportsTheUpdate()
{
    QVERIFY(load(c_rootQml));
    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    m_editor->drawGraph();
    QCOMPARE(updated.count(), 1);
    QVERIFY(nodes().isEmpty());
    QVERIFY(edges().isEmpty());
}

void TestSequenceGraphDrawing::missingGraphItemStillReportsTheUpdate_data()
{
    QTest::addColumn<bool>("withUserInterface");
    QTest::newRow("scene without graph view") << true;
    QTest::newRow("no user interface") << false;
}

// Covers two ways to have no graph item: a window without one, and no engine at all. Both must log
// the same error, and neither may skip the change check or the update signal.
void TestSequenceGraphDrawing::missingGraphItemStillReportsTheUpdate()
{
    QFETCH(bool, withUserInterface);
    newSequence();
    if (withUserInterface)
        QVERIFY(load(c_emptyRootQml));

    LogCapture log;
    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    // Watches the sequence itself, which announces changes separately from the editor's update
    // signal.
    QSignalSpy changes(m_editor->sequence(), &Sequence::sigChangesOccurred);
    m_editor->drawGraph();

    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get the graph object")), 1);
    QVERIFY(!graph());
    // The change check ran all the same: steps that the loaded (empty) sequence lacks are a change.
    QCOMPARE(changes.count(), 1);
    // One update, though the change check also announced the change level that moved.
    QCOMPARE(updated.count(), 1);
    // Start and end are in the editor but not in the sequence as loaded, and steps added in this
    // way count as a major change.
    QCOMPARE(m_editor->sequence()->lastComparison(), JsonTools::CeCdMajor);
}

void TestSequenceGraphDrawing::recordLookupsNameTheirCaller_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("line");
    // The id appears in quotes in the log. Without a caller the name and its dash are both left
    // out, so the line does not begin with an empty name.
    QTest::newRow("named") << QStringLiteral("upStep")
                           << QStringLiteral("ERROR: upStep - NodeInfo not found for UUID: \"{x}\"");
    QTest::newRow("anonymous") << QString() << QStringLiteral("ERROR: NodeInfo not found for UUID: \"{x}\"");
}

// A failed lookup returns null and logs one critical line; a successful one logs nothing.
void TestSequenceGraphDrawing::recordLookupsNameTheirCaller()
{
    QFETCH(QString, caller);
    QFETCH(QString, line);
    newSequence();
    LogCapture log;
    QVERIFY(!model()->getNodeInfoSafe(QStringLiteral("{x}"), caller));
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(log.lines().at(0).type, QtCriticalMsg);
    QCOMPARE(log.lines().at(0).message(), line);
    // Emptied so that the check below sees only what the successful lookup logs.
    log.clear();
    // The lookup gives back the stored record itself, as the pointers are the same.
    QCOMPARE(model()->getNodeInfoSafe(QStringLiteral("link in"), caller), model()->m_nodes.value("link in"));
    QVERIFY(log.lines().isEmpty());
}

// Needs no scene, since both searches read only the model.
void TestSequenceGraphDrawing::subLevelSearches()
{
    SequenceGraphPrivate *d = model();
    // Start values on both sides of 0 show that the search overwrites them even when the model is
    // empty.
    int min = -5;
    int max = 5;
    d->searchSubLevels(min, max);
    QCOMPARE(min, 0);
    QCOMPARE(max, 0);

    newSequence();
    // On level 2 like the entries below, but not an entry itself, so the search by level must pass
    // over it.
    addStep("{a}", QStringLiteral("tightening"), QStringLiteral("T"), 2);
    addStep("{b}", DAppData::C_subInStep, QStringLiteral("IN 2"), 2);
    addStep("{c}", DAppData::C_subInStep, QStringLiteral("IN 2 again"), 2);
    addStep("{d}", DAppData::C_subInStep, QStringLiteral("IN 4"), 4);
    d->m_graphModel.addVertex("{ghost}"); // no record: not counted
    d->searchSubLevels(min, max);
    // The minimum stays at 0 although the lowest entry has level 2; the maximum is the highest
    // level in use.
    QCOMPARE(min, 0);
    QCOMPARE(max, 4);

    QString uuid = QStringLiteral("untouched");
    // Of the two entries on level 2 the first is returned: "{b}" and not "{c}".
    QVERIFY(d->searchSubLevelUuid(2, uuid));
    QCOMPARE(uuid, QStringLiteral("{b}"));
    QVERIFY(d->searchSubLevelUuid(4, uuid));
    QCOMPARE(uuid, QStringLiteral("{d}"));
    uuid = QStringLiteral("untouched");
    // Level 3 lies between two used levels but has no entry. A failed search returns false and
    // leaves the caller's string as it was.
    QVERIFY(!d->searchSubLevelUuid(3, uuid));
    QCOMPARE(uuid, QStringLiteral("untouched"));
}

void TestSequenceGraphDrawing::nodesPropertyListsEveryRecord()
{
    newSequence();
    // Not linked to anything: the property lists records, whether or not a chain reaches them.
    addStep("{b}", QStringLiteral("tightening"), QStringLiteral("T"));
    const QVariantMap byId = m_editor->property("nodes").toMap();
    // A map's keys come out sorted, and "l" sorts before "{", so the expected order does not
    // depend on insertion.
    QCOMPARE(byId.keys(), (QStringList { QStringLiteral("link in"), QStringLiteral("link out"), QStringLiteral("{b}") }));
    // The property hands out the records themselves, as QObject pointers.
    QCOMPARE(qvariant_cast<QObject *>(byId.value(QStringLiteral("{b}"))), model()->m_nodes.value("{b}"));
    const QMetaProperty nodes = m_editor->metaObject()->property(m_editor->metaObject()->indexOfProperty("nodes"));
    // QML bindings on the property are evaluated again when this signal is emitted, and that is
    // why a redraw must emit it even when it could draw nothing.
    QCOMPARE(nodes.notifySignal().name(), QByteArray("sigSequenceUpdated"));
}

// The moc file is included by hand because the class with Q_OBJECT is declared in a .cpp file and
// not in a header.
QTEST_MAIN(TestSequenceGraphDrawing)
#include "tst_sequence_graph_drawing.moc"
