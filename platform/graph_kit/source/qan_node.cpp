/*
 * Keeps the label, style, graph and item of one node, and signals when the label, style or item
 * really changes.
 */
#include <graph_kit/qan_node.h>

#include <graph_kit/qan_delegate_cache.h>
#include <graph_kit/qan_graph.h>
#include <graph_kit/qan_node_item.h>
#include <graph_kit/qan_style.h>

namespace qan {

Node::Node(QObject *parent)
    : QObject(parent)
{
}

Node::~Node()
{
    // The item goes with its node; the graph deletes the node last.
    delete m_item.data();
}

QQmlComponent *Node::delegate(QQmlEngine &engine, QObject *)
{
    // The static cache is shared by all nodes, and the second argument is not used.
    static DelegateCache cache("qrc:/GraphKit/Node.qml");
    return cache.get(engine);
}

NodeItem *Node::getItem() const
{
    return m_item;
}

void Node::setItem(NodeItem *item)
{
    // Replacing the item does not delete the old one; passing null is how the graph takes an item
    // away before deleting the node.
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
}

Graph *Node::getGraph() const
{
    return m_graph;
}

void Node::setGraph(Graph *graph)
{
    m_graph = graph;
}

void Node::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

NodeStyle *Node::getStyle() const
{
    return m_style;
}

void Node::setStyle(NodeStyle *style)
{
    if (m_style == style)
        return;
    m_style = style;
    emit styleChanged();
}

} // namespace qan
