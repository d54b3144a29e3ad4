/*
 * Tests a graph of vertices found by id and joined by directed edges on numbered ports. An edge
 * stores a copy of its target vertex, made when the edge is inserted, so following an edge can
 * give an older state than looking the vertex up. Several tests rest on that difference, others on
 * the order in which vertices and edges were added. The helpers build a graph from a list of ids
 * and reduce a vertex's edges to their ports or target ids, in stored order.
 */
#include <sequencer/model/graph.h>
#include <test_support/log_capture.h>

#include <QtTest>

using StationTest::LogCapture;

namespace {

// Keeps duplicates and the stored order, so last() on the result is the port of the edge added
// last.
QVector<int> portsOf(const Graph::Vertex &vertex)
{
    QVector<int> ports;
    for (const auto &edge : vertex.edges)
        ports.append(edge.first);
    return ports;
}

// Reads the ids from the copies held in the edges, so it can still list a vertex that has since
// been removed from the graph.
QByteArrayList targetsOf(const Graph::Vertex &vertex)
{
    QByteArrayList targets;
    for (const auto &edge : vertex.edges)
        targets.append(edge.second.id);
    return targets;
}

// A graph of the given vertices, capacity 1000.
Graph graphOf(const QByteArrayList &ids)
{
    // The results of addVertex() are not checked. An id may be listed twice and then gives two
    // vertices, as duplicateIdsFollowTheMatchingRules() needs.
    Graph graph(1000);
    for (const QByteArray &id : ids)
        graph.addVertex(id);
    return graph;
}

} // namespace

class TestGraph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capacityBoundsTheVertices_data();
    void capacityBoundsTheVertices();
    void automaticPortFillsTheFirstGapAboveTheLowest_data();
    void automaticPortFillsTheFirstGapAboveTheLowest();
    void edgeToMissingVertexIsLoggedAndChangesNothing();
    void edgesAreAddedNeverReplaced();
    void edgeHoldsTheTargetAsItWasWhenInserted();
    void edgeCopiesStayOneLevelDeep();
    void removeVertexOnOnePortKeepsEdgesOnOtherPorts();
    void clearExtraEdgesKeepsTheMainChain();
    void lookupsReturnTheInvalidVertex();
    void duplicateIdsFollowTheMatchingRules();
    void getPreviousVertexFindsTheFirstPredecessor();
    void showGraphReportsOnlyAnEmptyGraph();
    void copiesAreIndependent();
};

void TestGraph::capacityBoundsTheVertices_data()
{
    QTest::addColumn<int>("capacity");
    QTest::newRow("station graph") << 1000;
    // A graph without room is empty and full at the same time, and the filling loop of the test
    // does not run.
    QTest::newRow("no room") << 0;
}

void TestGraph::capacityBoundsTheVertices()
{
    QFETCH(int, capacity);
    Graph graph(capacity);
    QVERIFY(graph.empty());
    for (int i = 0; i < capacity; ++i)
        QVERIFY(graph.addVertex(QByteArray::number(i)));
    QVERIFY(graph.full());
    QVERIFY(!graph.addVertex("one too many"));
    QCOMPARE(graph.size(), quint64(capacity));
    // Clearing drops the vertices but leaves the capacity as constructed.
    graph.clear();
    QVERIFY(graph.empty());
    QCOMPARE(graph.capacity(), capacity);
}

void TestGraph::automaticPortFillsTheFirstGapAboveTheLowest_data()
{
    QTest::addColumn<QVector<int>>("used");
    QTest::addColumn<int>("chosen");
    // The search starts at the lowest port in use and takes the first free one above it, or 1 when
    // there is no edge. For {2,5} that is 3: ports 0 and 1 are free too, but lie below the lowest.
    QTest::newRow("no edge") << QVector<int> {} << 1;
    QTest::newRow("{0}") << QVector<int> { 0 } << 1;
    QTest::newRow("{0,1,2}") << QVector<int> { 0, 1, 2 } << 3;
    QTest::newRow("{0,2}") << QVector<int> { 0, 2 } << 1;
    QTest::newRow("{1}") << QVector<int> { 1 } << 2;
    QTest::newRow("{2,5}") << QVector<int> { 2, 5 } << 3;
    QTest::newRow("{1,1,2}") << QVector<int> { 1, 1, 2 } << 3;
    QTest::newRow("unsorted {5,2}") << QVector<int> { 5, 2 } << 3;
}

void TestGraph::automaticPortFillsTheFirstGapAboveTheLowest()
{
    QFETCH(QVector<int>, used);
    QFETCH(int, chosen);
    Graph graph = graphOf({ "a", "b" });
    for (int port : used)
        graph.insertEdge("a", "b", port);
    // Port -1 asks for an automatic port. Edges are appended, so the chosen port is the last in
    // the list, whatever its value.
    graph.insertEdge("a", "b", -1);
    QCOMPARE(portsOf(graph.getVertex("a")).last(), chosen);
}

void TestGraph::edgeToMissingVertexIsLoggedAndChangesNothing()
{
    Graph graph = graphOf({ "a", "b" });
    graph.insertEdge("a", "b", 0);
    // Started after the valid edge, so the two lines counted below come from the two failed
    // insertions: one lacks its target, the other its source.
    LogCapture log;
    graph.insertEdge("a", "missing", 0);
    graph.insertEdge("missing", "a", 0);
    const auto lines = log.linesContaining(QStringLiteral("Cannot create edge, one vertex is not found"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().items().contains(QStringLiteral("static")));
    QCOMPARE(targetsOf(graph.getVertex("a")), QByteArrayList { "b" });
}

void TestGraph::edgesAreAddedNeverReplaced()
{
    Graph graph = graphOf({ "a", "b", "c" });
    graph.insertEdge("a", "b", 0);
    graph.insertEdge("a", "c", 0);
    graph.insertEdge("a", "b", 0);
    QCOMPARE(targetsOf(graph.getVertex("a")), (QByteArrayList { "b", "c", "b" }));
    // Three edges share port 0; the one inserted first is followed.
    QCOMPARE(graph.getNextVertex("a", 0).id, QByteArray("b"));

    // One call removes both edges from "a" to "b" on port 0, the first and the third, and leaves
    // the one to "c".
    QVERIFY(graph.removeEdge("a", "b", 0));
    QCOMPARE(targetsOf(graph.getVertex("a")), QByteArrayList { "c" });
    // The result tells whether the source vertex exists, not whether an edge was removed: nothing
    // matches here and it is still true.
    QVERIFY(graph.removeEdge("a", "nothing", 3));
    QVERIFY(!graph.removeEdge("missing", "c", -1));
}

void TestGraph::edgeHoldsTheTargetAsItWasWhenInserted()
{
    Graph graph = graphOf({ "a", "b", "c" });
    graph.insertEdge("a", "b", 0);
    graph.insertEdge("b", "c", 0);

    const Graph::Vertex viaEdge = graph.getNextVertex("a", 0);
    QCOMPARE(viaEdge.id, QByteArray("b"));
    QVERIFY(viaEdge.valid);
    // "b" had no edges when the edge from "a" was inserted. The later edge to "c" shows in the
    // vertex itself, not in this copy.
    QVERIFY(viaEdge.edges.empty());
    QCOMPARE(targetsOf(graph.getVertex("b")), QByteArrayList { "c" });

    graph.insertEdge("a", "a", 1);
    QCOMPARE(targetsOf(graph.getVertex("a")), (QByteArrayList { "b", "a" }));
    // The copy for the loop was made before the loop was added, so it holds the edge to "b" alone.
    QCOMPARE(targetsOf(graph.getNextVertex("a", 1)), QByteArrayList { "b" });
}

void TestGraph::edgeCopiesStayOneLevelDeep()
{
    // Each step has two wires to the one before: copies of every level would
    // hold 2^40 vertices.
    Graph graph(100);
    for (int step = 0; step < 40; ++step) {
        const QByteArray id = QByteArray::number(step);
        QVERIFY(graph.addVertex(id));
        if (step > 0) {
            graph.insertEdge(id, QByteArray::number(step - 1), 0);
            graph.insertEdge(id, QByteArray::number(step - 1), 1);
        }
    }
    const Graph::Vertex next = graph.getNextVertex("39", 1);
    QCOMPARE(next.id, QByteArray("38"));
    // The copy of "38" brings its own two edges to "37" along; the copies of "37" inside them have
    // had their edges removed.
    QCOMPARE(targetsOf(next), (QByteArrayList { "37", "37" }));
    for (const auto &edge : next.edges)
        QVERIFY(edge.second.edges.empty());
    QCOMPARE(targetsOf(graph.getVertex("38")), (QByteArrayList { "37", "37" }));
}

void TestGraph::removeVertexOnOnePortKeepsEdgesOnOtherPorts()
{
    Graph graph = graphOf({ "switch", "b", "c" });
    graph.insertEdge("switch", "b", 0);
    graph.insertEdge("switch", "b", 1);
    graph.insertEdge("c", "b", 0);

    // Removes the vertex and the edges leading to it on port 0. The edge on port 1 stays and still
    // gives its stored copy of "b", marked valid, although the graph has no such vertex now.
    QVERIFY(graph.removeVertex("b", 0));
    QVERIFY(!graph.getVertex("b").valid);
    QCOMPARE(portsOf(graph.getVertex("switch")), QVector<int> { 1 });
    QVERIFY(graph.getVertex("c").edges.empty());
    const Graph::Vertex branch = graph.getNextVertex("switch", 1);
    QCOMPARE(branch.id, QByteArray("b"));
    QVERIFY(branch.valid);

    // Added again so that there is a vertex to remove. With port -1 the edges to "b" go on
    // whatever port, including the one left from before.
    graph.addVertex("b");
    QVERIFY(graph.removeVertex("b", -1));
    QVERIFY(graph.getVertex("switch").edges.empty());
    QVERIFY(!graph.removeVertex("b", -1));
}

void TestGraph::clearExtraEdgesKeepsTheMainChain()
{
    Graph graph = graphOf({ "switch", "next", "x", "y", "z" });
    // Inserted ahead of the edge on port 0, so keeping the first edge instead of the one on port 0
    // would fail the test.
    graph.insertEdge("switch", "x", 1);
    graph.insertEdge("switch", "next", 0);
    graph.insertEdge("switch", "y", 1);
    graph.insertEdge("switch", "z", 1);
    QVERIFY(graph.clearExtraEdges("switch"));
    QCOMPARE(targetsOf(graph.getVertex("switch")), QByteArrayList { "next" });
    QVERIFY(!graph.clearExtraEdges("missing"));
}

void TestGraph::lookupsReturnTheInvalidVertex()
{
    Graph graph = graphOf({ "a" });
    // The four results are copied into a list that lives until the loop ends, so the references
    // stay valid, even for the temporary Graph(5).
    for (const Graph::Vertex &vertex :
        { graph.getVertex("x"), graph.getNextVertex("a", 0), graph.getPreviousVertex("a", 0), Graph(5).first() }) {
        QCOMPARE(vertex.id, QByteArray("invalid"));
        QVERIFY(!vertex.valid);
        QVERIFY(vertex.edges.empty());
    }
    // A step may be called "invalid": only the flag tells.
    graph.addVertex("invalid");
    QVERIFY(graph.getVertex("invalid").valid);
    QCOMPARE(graph.first().id, QByteArray("a"));
}

void TestGraph::duplicateIdsFollowTheMatchingRules()
{
    Graph graph = graphOf({ "d", "t", "d" });
    graph.insertEdge("d", "t", 0); // on the last "d"
    QVERIFY(graph.vertices().at(0).edges.empty());
    QCOMPARE(targetsOf(graph.vertices().at(2)), QByteArrayList { "t" });
    // getVertex takes the first "d", getNextVertex scans on to the last one.
    QVERIFY(graph.getVertex("d").edges.empty());
    QCOMPARE(graph.getNextVertex("d", 0).id, QByteArray("t"));
    // One call removes a single vertex, so the size drops from 3 to 2 and the first "d" stays at
    // index 0.
    QVERIFY(graph.removeVertex("d", -1)); // the last one
    QCOMPARE(graph.size(), quint64(2));
    QCOMPARE(graph.vertices().at(0).id, QByteArray("d"));
}

void TestGraph::getPreviousVertexFindsTheFirstPredecessor()
{
    Graph graph = graphOf({ "a", "b", "c" });
    graph.insertEdge("b", "c", 0);
    graph.insertEdge("a", "c", 1);
    graph.insertEdge("a", "c", 0);
    // Vertices are searched in the order they were added: "a" is found although the edge from "b"
    // on port 0 was inserted first.
    QCOMPARE(graph.getPreviousVertex("c", 0).id, QByteArray("a"));
    QCOMPARE(graph.getPreviousVertex("c", 1).id, QByteArray("a"));
    QVERIFY(!graph.getPreviousVertex("b", 0).valid);
}

void TestGraph::showGraphReportsOnlyAnEmptyGraph()
{
    LogCapture log;
    Graph graph(10);
    graph.showGraph();
    QCOMPARE(log.count(QStringLiteral("Empty Graph")), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("Empty Graph")).first().type, QtDebugMsg);
    graph.addVertex("a");
    // Drops the message about the empty graph; otherwise the check that nothing more is logged
    // would fail.
    log.clear();
    graph.showGraph();
    QVERIFY(log.lines().isEmpty());
}

void TestGraph::copiesAreIndependent()
{
    Graph graph = graphOf({ "a", "b" });
    graph.insertEdge("a", "b", 0);
    Graph copy(graph);
    copy.insertEdge("b", "a", 0);
    copy.removeVertex("a", -1);
    QCOMPARE(graph.size(), quint64(2));
    QVERIFY(graph.getVertex("b").edges.empty());
    QCOMPARE(copy.capacity(), 1000);

    // Assignment takes over the capacity too: 3 becomes 1000.
    Graph small(3);
    small = graph;
    QCOMPARE(small.capacity(), 1000);
    QCOMPARE(targetsOf(small.getVertex("a")), QByteArrayList { "b" });
    // Assigning through a reference makes the source and the target one object; the vertices have
    // to survive that.
    Graph &same = small;
    small = same;
    QCOMPARE(small.size(), quint64(2));
}

QTEST_GUILESS_MAIN(TestGraph)
#include "tst_graph.moc"
