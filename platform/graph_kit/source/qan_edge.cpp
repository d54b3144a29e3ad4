/*
 * Holds the data side of an edge: its ends, label, lock and style, plus the link to the item that
 * shows it. Setters return early on an equal value, so a change signal means a real change and
 * bindings cannot loop through them.
 */
#include <graph_kit/qan_edge.h>

#include <graph_kit/qan_delegate_cache.h>
#include <graph_kit/qan_edge_item.h>
#include <graph_kit/qan_graph.h>
#include <graph_kit/qan_style.h>

namespace qan {

Edge::Edge(QObject *parent)
    : QObject(parent)
{
}

Edge::~Edge()
{
    // The item goes with its edge; with no item this deletes null, which does nothing.
    delete m_item.data();
}

QQmlComponent *Edge::delegate(QQmlEngine &engine, QObject *)
{
    // One cache serves all callers, and the parent argument is ignored.
    static DelegateCache cache("qrc:/GraphKit/Edge.qml");
    return cache.get(engine);
}

EdgeItem *Edge::getItem() const
{
    return m_item;
}

void Edge::setItem(EdgeItem *item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
}

Graph *Edge::getGraph() const
{
    return m_graph;
}

Node *Edge::getSource() const
{
    return m_source;
}

Node *Edge::getDestination() const
{
    return m_destination;
}

// Emits no signal, so whoever reads the ends or the graph earlier is not told of the change.
void Edge::setEnds(Graph *graph, Node *source, Node *destination)
{
    m_graph = graph;
    m_source = source;
    m_destination = destination;
}

void Edge::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void Edge::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockedChanged();
}

EdgeStyle *Edge::getStyle() const
{
    return m_style;
}

void Edge::setStyle(EdgeStyle *style)
{
    if (m_style == style)
        return;
    m_style = style;
    emit styleChanged();
}

} // namespace qan
