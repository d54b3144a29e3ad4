/*
 * A directed graph with numbered ports, stored as a list of vertices in which each vertex owns its
 * outgoing edges. An edge holds a copy of its target, made when the edge is inserted, not a
 * reference to it. Lookups go by id, and a failed lookup returns a shared invalid vertex instead
 * of an error. Both vertices must therefore be added before insertEdge() connects them.
 */
#include <sequencer/model/graph.h>

#include <utilities/logging/d_utilities_log.h>

#include <algorithm>

Graph::Graph(int capacity)
    : m_capacity(capacity)
{
}

const Graph::Vertex &Graph::invalidVertex()
{
    // Stands for "not found". Its last field is false, where addVertex() stores true.
    static const Vertex invalid { {}, QByteArrayLiteral("invalid"), false };
    return invalid;
}

void Graph::clear()
{
    m_vertices.clear();
}

bool Graph::addVertex(const QByteArray &id)
{
    if (full())
        return false;
    // An id is not checked for duplicates. That is why there is a search from the front and one
    // from the back, and the methods below differ in which they use.
    m_vertices.append(Vertex { {}, id, true });
    return true;
}

int Graph::firstIndexOf(const QByteArray &id) const
{
    for (int i = 0; i < m_vertices.size(); ++i) {
        if (m_vertices.at(i).id == id)
            return i;
    }
    return -1;
}

int Graph::lastIndexOf(const QByteArray &id) const
{
    for (int i = m_vertices.size() - 1; i >= 0; --i) {
        if (m_vertices.at(i).id == id)
            return i;
    }
    return -1;
}

// Picks the port for an edge inserted with port -1. Ports 1, 2 and 4 give 3, ports 2 and 3 give 4,
// and a vertex without edges starts at 1.
int Graph::automaticPort(const Vertex &source)
{
    if (source.edges.empty())
        return 1;
    std::vector<int> ports;
    ports.reserve(source.edges.size());
    for (const auto &edge : source.edges)
        ports.push_back(edge.first);
    std::sort(ports.begin(), ports.end());
    // Only gaps between used ports are filled, never below the lowest one.
    for (size_t i = 0; i + 1 < ports.size(); ++i) {
        if (ports[i + 1] > ports[i] + 1)
            return ports[i] + 1;
    }
    return ports.back() + 1;
}

void Graph::insertEdge(const QByteArray &sourceId, const QByteArray &targetId, int port)
{
    const int source = lastIndexOf(sourceId);
    const int target = lastIndexOf(targetId);
    if (source < 0 || target < 0) {
        D_STATIC_LOG(critical) << "Cannot create edge, one vertex is not found";
        return;
    }
    // Copied before the append, so that an edge of a vertex to itself holds
    // the vertex as it was. The copy keeps the target's edges but not theirs:
    // copies of every level would double with each step of a file whose
    // steps have two wires to the next.
    Vertex copy = m_vertices.at(target);
    for (auto &edge : copy.edges)
        edge.second.edges.clear();
    Vertex &vertex = m_vertices[source];
    // The port is not checked against existing edges. If two edges share one, getNextVertex()
    // finds the one inserted first.
    vertex.edges.emplace_back(port == -1 ? automaticPort(vertex) : port, copy);
}

// Port -1 removes the edges to the target on any port. The result tells whether the source exists,
// not whether an edge was removed.
bool Graph::removeEdge(const QByteArray &sourceId, const QByteArray &targetId, int port)
{
    const int source = firstIndexOf(sourceId);
    if (source < 0)
        return false;
    auto &edges = m_vertices[source].edges;
    edges.erase(std::remove_if(edges.begin(), edges.end(),
                    [&](const std::pair<int, Vertex> &edge) {
                        return edge.second.id == targetId && (port == -1 || edge.first == port);
                    }),
        edges.end());
    return true;
}

bool Graph::clearExtraEdges(const QByteArray &id)
{
    const int index = firstIndexOf(id);
    if (index < 0)
        return false;
    auto &edges = m_vertices[index].edges;
    // Only edges on port 0 survive.
    edges.erase(std::remove_if(edges.begin(), edges.end(),
                    [](const std::pair<int, Vertex> &edge) { return edge.first != 0; }),
        edges.end());
    return true;
}

// The port limits which incoming edges are removed; the vertex itself goes in either case. The
// edges have to be searched for in the other vertices, since each holds its own copy of the
// target.
bool Graph::removeVertex(const QByteArray &id, int port)
{
    const int index = lastIndexOf(id);
    if (index < 0)
        return false;
    m_vertices.remove(index);
    for (Vertex &vertex : m_vertices) {
        auto &edges = vertex.edges;
        edges.erase(std::remove_if(edges.begin(), edges.end(),
                        [&](const std::pair<int, Vertex> &edge) {
                            return edge.second.id == id && (port == -1 || edge.first == port);
                        }),
            edges.end());
    }
    return true;
}

Graph::Vertex Graph::getVertex(const QByteArray &id) const
{
    const int index = firstIndexOf(id);
    return index < 0 ? invalidVertex() : m_vertices.at(index);
}

Graph::Vertex Graph::getNextVertex(const QByteArray &id, int port) const
{
    for (const Vertex &vertex : m_vertices) {
        if (vertex.id != id)
            continue;
        // If the id occurs twice and the first vertex has no edge on this port, the search goes on
        // with the next one.
        for (const auto &edge : vertex.edges) {
            if (edge.first == port)
                return edge.second;
        }
    }
    return invalidVertex();
}

Graph::Vertex Graph::getPreviousVertex(const QByteArray &targetId, int port) const
{
    for (const Vertex &vertex : m_vertices) {
        for (const auto &edge : vertex.edges) {
            // Returns the vertex as stored in the list, with its current edges, unlike the copy
            // that getNextVertex() returns.
            if (edge.first == port && edge.second.id == targetId)
                return vertex;
        }
    }
    return invalidVertex();
}

Graph::Vertex Graph::first() const
{
    return m_vertices.isEmpty() ? invalidVertex() : m_vertices.first();
}

void Graph::showGraph() const
{
    if (m_vertices.isEmpty())
        D_STATIC_LOG(debug) << "Empty Graph";
}
