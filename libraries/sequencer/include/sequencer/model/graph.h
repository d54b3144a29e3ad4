#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QByteArray>
#include <QVector>

#include <utility>
#include <vector>

/*!
 * The connectivity of a sequence: one vertex per step, identified by the
 * step's id, and directed edges from a step to the steps that follow it,
 * each on an output port.
 *
 * Port 0 is the main chain, port 1 carries the branches of a switch, and
 * the jump of a link-out step is inserted with port -1 so that it gets the
 * first free port above the used ones. The graph holds no step data.
 *
 * An edge keeps a copy of its target vertex as the target was when the
 * edge was inserted: its id and validity always agree with the target, its
 * own edges may be out of date, and the vertices they lead to carry no
 * edges (a copy of every level would grow exponentially with the wires). Lookups hand out copies; a lookup that
 * finds nothing hands out the invalid vertex, so callers test \c valid,
 * never the id (a real step may be called "invalid").
 *
 * When two vertices share an id, getVertex(), removeEdge() and
 * clearExtraEdges() act on the first of them, insertEdge() and
 * removeVertex() on the last.
 *
 * A graph belongs to one thread and takes no lock.
 */
class SEQUENCERLIB_EXPORT Graph
{
public:
    struct Vertex
    {
        //! Outgoing edges in insertion order: the port and a copy of the target.
        std::vector<std::pair<int, Vertex>> edges;
        QByteArray id;
        //! False only for the vertex that lookups return when they find nothing.
        bool valid = false;
    };

    explicit Graph(int capacity);

    bool empty() const { return m_vertices.isEmpty(); }
    quint64 size() const { return quint64(m_vertices.size()); }
    bool full() const { return m_vertices.size() >= m_capacity; }
    int capacity() const { return m_capacity; }
    //! The vertices in the order in which they were added: the order of the sequence file.
    const QVector<Vertex> &vertices() const { return m_vertices; }

    //! Removes every vertex and edge; the capacity stays.
    void clear();
    //! Appends a vertex without edges; false, with nothing added, when the graph is full.
    bool addVertex(const QByteArray &id);
    /*!
     * Appends an edge from \a sourceId to a copy of \a targetId on \a port,
     * after any existing edge (an edge is never replaced). Port -1 picks
     * the first port above a used one that is free, 1 for a vertex without
     * edges. A missing vertex is logged and nothing changes.
     */
    void insertEdge(const QByteArray &sourceId, const QByteArray &targetId, int port);
    //! Removes the source's edges to the target on \a port (any port for -1); true when the source exists.
    bool removeEdge(const QByteArray &sourceId, const QByteArray &targetId, int port);
    //! Removes every edge of the vertex that is not on port 0; true when the vertex exists.
    bool clearExtraEdges(const QByteArray &id);
    /*!
     * Removes the vertex, then the other vertices' edges to it on \a port
     * (any port for -1): edges to it on other ports stay. False, with
     * nothing changed, when no vertex has the id.
     */
    bool removeVertex(const QByteArray &id, int port);

    Vertex getVertex(const QByteArray &id) const;
    //! The target of the first edge on \a port of a vertex with that id.
    Vertex getNextVertex(const QByteArray &id, int port) const;
    //! The first vertex that has an edge on \a port to \a targetId.
    Vertex getPreviousVertex(const QByteArray &targetId, int port) const;
    //! The first vertex added, or the invalid vertex for an empty graph.
    Vertex first() const;

    //! Writes "Empty Graph" to the debug log when there is no vertex.
    void showGraph() const;

    //! The vertex returned by lookups that find nothing: id "invalid", no edges, not valid.
    static const Vertex &invalidVertex();

private:
    int lastIndexOf(const QByteArray &id) const;
    int firstIndexOf(const QByteArray &id) const;
    static int automaticPort(const Vertex &source);

    QVector<Vertex> m_vertices;
    int m_capacity = 0;
};
