/*
 * Owns a graph's nodes and edges together with the Qt Quick items that show them, and keeps
 * selection, stacking, styles and delegates in step. An insert picks a delegate component, builds
 * the node or edge, begins its item, links the two, completes the item, stacks it and then signals
 * the change. Removal takes edges before the nodes they join, and detaches each item so that it
 * can be deleted later from the event loop. Clicks on node items come back through
 * nodeItemClicked, which applies the selection policy before any selection changes.
 */
#include <graph_kit/qan_graph.h>

#include "graph_kit_log.h"
#include <graph_kit/qan_delegate_cache.h>
#include <graph_kit/qan_edge_item.h>

#include <QQmlContext>
#include <QQmlEngine>

#include <exception>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcGraphKit, "station.graphkit")

namespace qan {

namespace {

QString componentErrors(const QQmlComponent &component)
{
    QStringList errors;
    const QList<QQmlError> list = component.errors();
    for (const QQmlError &error : list)
        errors << error.toString();
    return errors.join(QStringLiteral("\n"));
}

//! The context items of \a graph are made in: the graph's own, else its engine's, else the component's.
QQmlContext *itemContext(const QQuickItem &graph, const QQmlComponent &component)
{
    // The order matters for name lookup in the delegate: the graph's own context also sees the ids
    // and properties of the QML document that declares the graph, while the root context sees only
    // what is set engine-wide.
    if (QQmlContext *context = QQmlEngine::contextForObject(&graph))
        return context;
    if (QQmlEngine *engine = qmlEngine(&graph))
        return engine->rootContext();
    if (QQmlContext *context = component.creationContext())
        return context;
    return component.engine() ? component.engine()->rootContext() : nullptr;
}

} // namespace

Graph::Graph(QQuickItem *parent)
    : QQuickItem(parent)
    , m_ownEdgeStyle(new EdgeStyle(this))
    , m_defaultEdgeStyle(m_ownEdgeStyle)
    , m_defaultNodeStyle(new NodeStyle(this))
{
}

Graph::~Graph()
{
    // Items are deleted at once here, because a deferred deletion would leave them waiting for an
    // event loop that may not run again.
    removeAll(ItemRemoval::Now);
}

void Graph::clear()
{
    removeAll(ItemRemoval::Deferred);
}

// Deferred takes each item off its node or edge first, so deleting that object leaves the item
// alive until the event loop runs. Now leaves the item attached, and the Node destructor deletes
// it along with the node. Neither mode emits nodeRemoved or edgeRemoved for the single objects;
// clear() reports the whole change with one topologyChanged.
void Graph::removeAll(ItemRemoval removal)
{
    // Read before the list is emptied, since it decides at the end whether selectionChanged is
    // due.
    const bool hadSelection = !m_selectedNodes.isEmpty();
    m_selectedNodes.clear();
    // Edges first: they follow items of the nodes.
    const QList<QPointer<Edge>> edges = std::exchange(m_edges, {});
    // The loop runs over the swapped-out list, so m_edges is already empty for any code that runs
    // during the deletions. Entries whose object is already gone read as null, and deleting null
    // does nothing.
    for (const QPointer<Edge> &edge : edges) {
        if (edge && removal == ItemRemoval::Deferred)
            retireItemOf(*edge);
        delete edge.data();
    }
    const QList<QPointer<Node>> nodes = std::exchange(m_nodes, {});
    for (const QPointer<Node> &node : nodes) {
        if (node && removal == ItemRemoval::Deferred)
            retireItemOf(*node);
        delete node.data();
    }
    // With no items left the stacking counters start again, so the next inserted item gets z 1.
    m_maxZ = 0.0;
    m_minZ = 0.0;
    // The destructor ends here without signals, as handlers would otherwise be called with a graph
    // that is being torn down.
    if (removal == ItemRemoval::Now)
        return;
    if (hadSelection)
        emit selectionChanged();
    if (!edges.isEmpty() || !nodes.isEmpty())
        emit topologyChanged();
}

namespace {

/*!
 * Takes \a item out of the scene at once and deletes it once control is
 * back in the event loop: the graph is often cleared or changed from a
 * handler of one of its own items (a click on a node, a drop on an edge),
 * and that item must outlive the handler.
 */
void retire(QQuickItem *item)
{
    if (!item)
        return;
    item->setVisible(false);
    item->setEnabled(false);
    item->setParentItem(nullptr);
    item->deleteLater();
}

} // namespace

void Graph::retireItemOf(Node &node)
{
    // The pointer must be read before setItem(nullptr) clears it. Clearing it is what keeps the
    // item alive when the node is deleted next, because the Node destructor deletes whatever item
    // it still holds.
    NodeItem *item = node.getItem();
    node.setItem(nullptr);
    retire(item);
}

void Graph::retireItemOf(Edge &edge)
{
    EdgeItem *item = edge.getItem();
    edge.setItem(nullptr);
    if (item) {
        // The line no longer follows the nodes it joined.
        item->setSourceItem(nullptr);
        item->setDestinationItem(nullptr);
    }
    retire(item);
}

// ---- selection --------------------------------------------------------------

void Graph::setSelectionPolicy(SelectionPolicy policy)
{
    if (m_selectionPolicy == policy)
        return;
    // The policy is stored before the selection is cleared, so handlers of selectionChanged
    // already read the new policy.
    m_selectionPolicy = policy;
    if (policy == SelectionPolicy::NoSelection)
        clearSelection();
    emit selectionPolicyChanged();
}

void Graph::setMultipleSelectionEnabled(bool enabled)
{
    if (m_multipleSelection == enabled)
        return;
    m_multipleSelection = enabled;
    if (!enabled && m_selectedNodes.size() > 1) {
        // Only the newest selection stays.
        const QPointer<Node> newest = m_selectedNodes.last();
        clearSelection();
        if (newest)
            selectNode(*newest);
    }
    emit multipleSelectionEnabledChanged();
}

void Graph::setSelectionWeight(qreal weight)
{
    if (qFuzzyCompare(m_selectionWeight, weight))
        return;
    m_selectionWeight = weight;
    emit selectionWeightChanged();
}

void Graph::setSelectionColor(const QColor &color)
{
    if (m_selectionColor == color)
        return;
    m_selectionColor = color;
    emit selectionColorChanged();
}

QQmlComponent *Graph::getSelectionDelegate() const
{
    return m_selectionDelegate;
}

void Graph::setSelectionDelegate(QQmlComponent *component)
{
    if (m_selectionDelegate == component)
        return;
    m_selectionDelegate = component;
    emit selectionDelegateChanged();
}

// Returns whether the node is selected afterwards, so true also covers a node that was selected
// already. It refuses a node without an item, an item that is not selectable, the NoSelection
// policy and a node of another graph.
bool Graph::selectNode(Node &node, Qt::KeyboardModifiers modifiers)
{
    NodeItem *item = node.getItem();
    if (!item || !item->getSelectable() || m_selectionPolicy == SelectionPolicy::NoSelection)
        return false;
    if (!m_nodes.contains(&node))
        return false;
    // Ctrl extends the selection for this one call even when multiple selection is off.
    const bool adds = m_multipleSelection || modifiers.testFlag(Qt::ControlModifier);
    // Nothing changes, and no signal is sent, when the node is the only one selected. A call that
    // does not add also stops here if the node is part of a larger selection, so with A and B
    // selected a plain click on A keeps both.
    if (m_selectedNodes.contains(&node) && (!adds || m_selectedNodes.size() == 1))
        return true;
    if (!adds) {
        for (const QPointer<Node> &selected : qAsConst(m_selectedNodes)) {
            if (selected && selected != &node)
                setItemSelected(*selected, false);
        }
        // The previous items are told first, through the list that still names them; only then is
        // it emptied to take the new node.
        m_selectedNodes.clear();
    }
    if (!m_selectedNodes.contains(&node))
        m_selectedNodes.append(&node);
    setItemSelected(node, true);
    emit selectionChanged();
    return true;
}

bool Graph::selectNode(Node *node)
{
    return node ? selectNode(*node) : false;
}

void Graph::unselectNode(Node *node)
{
    // The number of entries removed serves as the test: zero means the node was not selected, and
    // then neither the item nor any listener hears of it.
    if (!node || !m_selectedNodes.removeAll(node))
        return;
    setItemSelected(*node, false);
    emit selectionChanged();
}

void Graph::clearSelection()
{
    if (m_selectedNodes.isEmpty())
        return;
    // The list is emptied before the items are told, so a handler of an item's selectedChanged
    // that asks the graph already gets an empty selection. It also keeps the loop on a private
    // copy if such a handler selects something.
    const SelectedNodes selected = std::exchange(m_selectedNodes, {});
    for (const QPointer<Node> &node : selected) {
        if (node)
            setItemSelected(*node, false);
    }
    emit selectionChanged();
}

QVariantList Graph::selectedNodesList() const
{
    QVariantList list;
    for (const QPointer<Node> &node : m_selectedNodes) {
        if (node)
            list << QVariant::fromValue(node.data());
    }
    return list;
}

QVariantList Graph::edgesList() const
{
    QVariantList list;
    for (const QPointer<Edge> &edge : m_edges) {
        if (edge)
            list << QVariant::fromValue(edge.data());
    }
    return list;
}

// Called by NodeItem::click() before the item emits its own click signal. An item with no node
// left is ignored. Under SelectOnCtrlClick the modifiers passed on contain Ctrl, so each such
// click adds to the selection instead of replacing it.
void Graph::nodeItemClicked(NodeItem &item, Qt::KeyboardModifiers modifiers)
{
    Node *node = item.getNode();
    if (!node)
        return;
    switch (m_selectionPolicy) {
    case SelectionPolicy::NoSelection:
        return;
    case SelectionPolicy::SelectOnClick:
        selectNode(*node, modifiers);
        return;
    case SelectionPolicy::SelectOnCtrlClick:
        if (modifiers.testFlag(Qt::ControlModifier))
            selectNode(*node, modifiers);
        return;
    }
}

void Graph::setItemSelected(Node &node, bool selected)
{
    if (NodeItem *item = node.getItem()) {
        // The item comes first because setSelected() may turn the request down for an item that is
        // not selectable, and the frame is then drawn from the state the item really took.
        item->setSelected(selected);
        updateSelectionFrame(*item);
    }
}

// The frame is made on the first selection and then kept in a dynamic property of the item, so
// later changes only show or hide it. An item that has never been selected carries no frame. A new
// selection delegate therefore applies to items that do not have a frame yet.
void Graph::updateSelectionFrame(NodeItem &item)
{
    static const char *const frameProperty = "_graphKitSelectionFrame";
    static const char *const selectedProperty = "selected";
    auto *frame = item.property(frameProperty).value<QQuickItem *>();
    // A frame with a "selected" property shows and hides itself, so that it can animate both.
    const auto tellFrame = [&](bool selected) {
        if (frame->metaObject()->indexOfProperty(selectedProperty) >= 0)
            frame->setProperty(selectedProperty, selected);
        else
            frame->setVisible(selected);
    };
    if (!item.getSelected()) {
        if (frame)
            tellFrame(false);
        return;
    }
    if (!frame) {
        QQmlComponent *component = m_selectionDelegate;
        // Static, so all graphs share this one cache for the default frame; it is asked only when
        // no selection delegate is set.
        static DelegateCache defaultFrame("qrc:/GraphKit/SelectionItem.qml");
        if (!component) {
            if (QQmlEngine *engine = qmlEngine(this))
                component = defaultFrame.get(*engine);
        }
        if (!component)
            return;
        frame = createItem(*component);
        if (!frame)
            return;
        // The visual parent makes the frame move with the node item, and the QObject parent makes
        // it die with the item.
        frame->setParentItem(&item);
        frame->setParent(&item);
        // Set between beginCreate, which ran in createItem(), and completeCreate(), so the frame's
        // completion handlers already find its graph and node item.
        frame->setProperty("graph", QVariant::fromValue(this));
        frame->setProperty("nodeItem", QVariant::fromValue(&item));
        component->completeCreate();
        item.setProperty(frameProperty, QVariant::fromValue(frame));
    }
    tellFrame(true);
}

// ---- delegates and styles ---------------------------------------------------

QQmlComponent *Graph::getNodeDelegate() const
{
    return m_nodeDelegate;
}

void Graph::setNodeDelegate(QQmlComponent *component)
{
    if (m_nodeDelegate == component)
        return;
    m_nodeDelegate = component;
    emit nodeDelegateChanged();
}

QQmlComponent *Graph::getEdgeDelegate() const
{
    return m_edgeDelegate;
}

void Graph::setEdgeDelegate(QQmlComponent *component)
{
    if (m_edgeDelegate == component)
        return;
    m_edgeDelegate = component;
    emit edgeDelegateChanged();
}

QQmlComponent *Graph::getPortDelegate() const
{
    return m_portDelegate;
}

void Graph::setPortDelegate(QQmlComponent *component)
{
    if (m_portDelegate == component)
        return;
    m_portDelegate = component;
    emit portDelegateChanged();
}

EdgeStyle *Graph::defaultEdgeStyle() const
{
    // A style set from outside may be destroyed while it is the default. The guarded pointer then
    // reads null and the graph falls back to the style it owns.
    return m_defaultEdgeStyle ? m_defaultEdgeStyle.data() : m_ownEdgeStyle;
}

void Graph::setDefaultEdgeStyle(EdgeStyle *style)
{
    if (!style)
        style = m_ownEdgeStyle;
    // Must be read before the new style is stored, as it tells which edges were following the
    // default. Those edges move to the new style, while an edge given a style of its own keeps it.
    EdgeStyle *previous = defaultEdgeStyle();
    if (previous == style)
        return;
    m_defaultEdgeStyle = style;
    for (const QPointer<Edge> &edge : qAsConst(m_edges)) {
        if (edge && edge->getStyle() == previous)
            edge->setStyle(style);
    }
    emit defaultEdgeStyleChanged();
}

NodeStyle *Graph::defaultNodeStyle() const
{
    return m_defaultNodeStyle;
}

// ---- items -------------------------------------------------------------------

QQuickItem *Graph::createItem(QQmlComponent &component)
{
    QObject *object = component.beginCreate(itemContext(*this, component));
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (object) {
            component.completeCreate();
            delete object;
        }
        return nullptr;
    }
    // Keeps the QML engine's garbage collector from deleting an item that C++ code still points
    // to.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(this);
    return item;
}

void Graph::raiseNewItem(QQuickItem &item)
{
    // The counter only grows until the graph is emptied, so each raised item lands above those
    // raised before it. Two nodes and then their edge get z 1, 2 and 3.
    m_maxZ += 1.0;
    item.setZ(m_maxZ);
}

void Graph::sendToBack(QQuickItem *item)
{
    if (!item)
        return;
    // Counts down from zero in the same way, so the item sent back last lies lowest, and below
    // every item that was only ever raised.
    m_minZ -= 1.0;
    item->setZ(m_minZ);
}

void Graph::sendToFront(QQuickItem *item)
{
    if (item)
        raiseNewItem(*item);
}

// The result is in the graph's own coordinates, since the items are its direct children. Items at
// (0,0) and (200,100), both 100 by 45, give a rectangle at (0,0) of 300 by 145. With no items it
// is a null rectangle, which GraphView::fitContentInView() tests for.
QRectF Graph::contentRect() const
{
    QRectF rect;
    for (const QPointer<Node> &node : m_nodes) {
        if (node && node->getItem()) {
            QQuickItem *item = node->getItem();
            rect = rect.united(QRectF(item->position(), item->size()));
        }
    }
    for (const QPointer<Edge> &edge : m_edges) {
        if (edge && edge->getItem()) {
            QQuickItem *item = edge->getItem();
            rect = rect.united(QRectF(item->position(), item->size()));
        }
    }
    return rect;
}

// ---- nodes -------------------------------------------------------------------

Node *Graph::insertNode(QQmlComponent *delegate)
{
    return insertNodeOf([] { return new Node; }, &Node::delegate, delegate, nullptr);
}

Node *Graph::insertNodeOf(
    const NodeFactory &factory, NodeDelegateGetter classDelegate, QQmlComponent *delegate, NodeStyle *style)
{
    // A delegate passed by the caller wins over the graph's node delegate, and the one belonging
    // to the node's class comes last. That last one needs a QML engine, so without an engine the
    // insert ends with the warning below.
    QQmlComponent *component = delegate ? delegate : m_nodeDelegate.data();
    if (!component) {
        if (QQmlEngine *engine = qmlEngine(this))
            component = classDelegate(*engine, this);
    }
    if (!component) {
        qCWarning(lcGraphKit) << "qan::Graph::insertNode(): Can't find a valid node delegate component.";
        return nullptr;
    }
    if (component->isError()) {
        qCWarning(lcGraphKit) << "Component error: " << component->errors();
        return nullptr;
    }
    Node *node = nullptr;
    // Every failure in this block arrives at the handler, which deletes the node. Once setItem()
    // has run, that deletion takes the item with it; before that, the item is either not made or
    // deleted on the spot. A factory that throws leaves node null, which is harmless to delete.
    try {
        node = factory();
        node->setParent(this);
        QQmlEngine::setObjectOwnership(node, QQmlEngine::CppOwnership);
        node->setGraph(this);
        NodeStyle *nodeStyle = style ? style : m_defaultNodeStyle;
        if (!nodeStyle)
            throw std::runtime_error("style() factory has returned a nullptr style.");
        node->setStyle(nodeStyle);

        QObject *object = component->beginCreate(itemContext(*this, *component));
        auto *item = qobject_cast<NodeItem *>(object);
        if (!item) {
            if (object) {
                // A begun creation has to be completed even when its object is of the wrong type
                // and is thrown away, or the component could not create again.
                component->completeCreate();
                delete object;
            }
            if (component->isError())
                qCWarning(lcGraphKit) << "Component error: " << component->errors();
            throw std::runtime_error("Node item creation failed.");
        }
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
        // Node and graph are set before completeCreate(), so completion handlers in the delegate
        // can already use them.
        item->setNode(node);
        item->setGraph(this);
        item->setParentItem(this);
        node->setItem(item);
        component->completeCreate();

        // Clicks reach the graph only while the item still has its node.
        connect(item, &NodeItem::nodeClicked, this, [this](NodeItem *source, QPointF pos) {
            if (source && source->getNode())
                emit nodeClicked(source->getNode(), pos);
        });
        connect(item, &NodeItem::nodeRightClicked, this, [this](NodeItem *source, QPointF pos) {
            if (source && source->getNode())
                emit nodeRightClicked(source->getNode(), pos);
        });
        connect(item, &NodeItem::nodeDoubleClicked, this, [this](NodeItem *source, QPointF pos) {
            if (source && source->getNode())
                emit nodeDoubleClicked(source->getNode(), pos);
        });
        // Done after completion, so this z replaces one the delegate has set for itself.
        raiseNewItem(*item);
    } catch (const std::exception &error) {
        qCWarning(lcGraphKit) << qPrintable(
            QStringLiteral("qan::Graph::insertNode(): Error: ") + QString::fromUtf8(error.what()));
        delete node;
        return nullptr;
    }
    if (m_nodes.contains(node)) {
        qCWarning(lcGraphKit) << "qan::Graph::insertNode(): Error: Topology error.";
        delete node;
        return nullptr;
    }
    // The node enters the list before the signals go out, so a handler can at once select it or
    // connect an edge to it.
    m_nodes.append(node);
    emit nodeInserted(node);
    emit topologyChanged();
    return node;
}

void Graph::removeNode(Node *node)
{
    if (!node || !m_nodes.contains(node))
        return;
    // A copy is needed because removeEdge() takes entries out of m_edges during the loop. Each
    // edge removed emits its own topologyChanged, so removing a node with three edges emits it
    // four times.
    const QList<QPointer<Edge>> edges = m_edges;
    for (const QPointer<Edge> &edge : edges) {
        if (edge && (edge->getSource() == node || edge->getDestination() == node))
            removeEdge(edge);
    }
    // Done while the node still has its item, so the item's selected state and frame are cleared
    // too.
    unselectNode(node);
    m_nodes.removeAll(node);
    // Handlers receive a node that still exists and has its item, but is no longer in the graph's
    // list. The pointer is invalid once this function returns.
    emit nodeRemoved(node);
    retireItemOf(*node);
    delete node;
    emit topologyChanged();
}

// ---- ports -------------------------------------------------------------------

PortItem *Graph::insertPort(
    Node *node, NodeItem::Dock dock, PortItem::Type portType, const QString &label, const QString &id)
{
    NodeItem *nodeItem = node ? node->getItem() : nullptr;
    if (!nodeItem) {
        qCWarning(lcGraphKit) << "qan::Graph::insertPort(): Error: no node item to dock the port on.";
        return nullptr;
    }
    PortItem *port = nullptr;
    if (m_portDelegate) {
        QQuickItem *item = createItem(*m_portDelegate);
        port = qobject_cast<PortItem *>(item);
        if (!port) {
            qCWarning(lcGraphKit) << "qan::Graph::insertPort(): Error: the port delegate gives no port item"
                           << componentErrors(*m_portDelegate);
            // The component takes no new creation before this one is complete.
            if (item)
                m_portDelegate->completeCreate();
            delete item;
            return nullptr;
        }
    } else {
        // Without a port delegate a plain PortItem is used, and there is no component creation to
        // complete.
        port = new PortItem;
    }
    port->setParent(nodeItem);
    port->setType(portType);
    port->setDockType(dock);
    port->setLabel(label);
    port->setId(id);
    // Completed after the properties are set but before addPort(), so the first layout uses the
    // size the delegate gives the port.
    if (m_portDelegate)
        m_portDelegate->completeCreate();
    nodeItem->addPort(port);
    return port;
}

// ---- edges -------------------------------------------------------------------

Edge *Graph::insertEdge(Node *source, Node *destination, QQmlComponent *delegate)
{
    // The graph's edge delegate comes before the default of the Edge class here. insertEdgeOf()
    // called directly tries the class delegate first and the graph's delegate last; the null class
    // delegate passed below keeps that step out.
    QQmlComponent *component = delegate ? delegate : m_edgeDelegate.data();
    if (!component) {
        if (QQmlEngine *engine = qmlEngine(this))
            component = Edge::delegate(*engine, this);
    }
    if (!source || !destination)
        return nullptr;
    if (!defaultEdgeStyle()) {
        qCWarning(lcGraphKit) << "qan::Graph::insertEdge(): Error: style() factory has returned a nullptr style.";
        return nullptr;
    }
    return insertEdgeOf([] { return new Edge; }, nullptr, source, destination, component);
}

Edge *Graph::insertEdgeOf(const EdgeFactory &factory, EdgeDelegateGetter classDelegate, Node *source, Node *destination,
    QQmlComponent *delegate)
{
    if (!source || !destination)
        return nullptr;
    QQmlComponent *component = delegate;
    if (!component && classDelegate) {
        if (QQmlEngine *engine = qmlEngine(this))
            component = classDelegate(*engine, this);
    }
    if (!component)
        component = m_edgeDelegate;
    if (!defaultEdgeStyle()) {
        qCWarning(lcGraphKit) << "qan::Graph::insertEdge(): Error: style() factory has returned a nullptr style.";
        return nullptr;
    }
    if (!component || component->isError()) {
        qCWarning(lcGraphKit) << "qan::Graph::insertEdge<>(): Error: Can't find a valid edge delegate component.";
        return nullptr;
    }
    // Both ends must belong to this graph. Equal ends are not turned down here, nor is a second
    // edge between the same two nodes.
    if (!m_nodes.contains(source) || !m_nodes.contains(destination)) {
        qCWarning(lcGraphKit) << "qan::Graph::insertEdge<>(): Error: Topology error.";
        return nullptr;
    }
    Edge *edge = factory();
    edge->setParent(this);
    QQmlEngine::setObjectOwnership(edge, QQmlEngine::CppOwnership);
    edge->setEnds(this, source, destination);
    edge->setStyle(defaultEdgeStyle());

    QObject *object = component->beginCreate(itemContext(*this, *component));
    auto *item = qobject_cast<EdgeItem *>(object);
    // An edge is drawn between items, so both nodes need one. On failure the half-made object and
    // the edge are deleted, and m_edges has not been touched yet.
    if (!item || !source->getItem() || !destination->getItem()) {
        if (object) {
            component->completeCreate();
            delete object;
        }
        qCWarning(lcGraphKit) << "qan::Graph::insertEdge<>(): Error: Internal error during edge configuration.";
        delete edge;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(this);
    item->setGraph(this);
    item->setEdge(edge);
    // The line starts out joined to the node items; bindEdgeSource() and bindEdgeDestination() can
    // later move an end to a port.
    item->setSourceItem(source->getItem());
    item->setDestinationItem(destination->getItem());
    edge->setItem(item);
    component->completeCreate();
    raiseNewItem(*item);

    m_edges.append(edge);
    emit edgeInserted(edge);
    emit topologyChanged();
    return edge;
}

bool Graph::bindEdgeSource(Edge *edge, PortItem *outPort)
{
    if (!edge || !outPort || !edge->getItem())
        return false;
    edge->getItem()->setSourceItem(outPort);
    return true;
}

bool Graph::bindEdgeDestination(Edge *edge, PortItem *inPort)
{
    if (!edge || !inPort || !edge->getItem())
        return false;
    edge->getItem()->setDestinationItem(inPort);
    return true;
}

bool Graph::bindEdge(Edge *edge, PortItem *outPort, PortItem *inPort)
{
    // All arguments are checked before either end is bound, so a missing port leaves the edge as
    // it was instead of half bound.
    if (!edge || !outPort || !inPort || !edge->getItem())
        return false;
    return bindEdgeSource(edge, outPort) && bindEdgeDestination(edge, inPort);
}

void Graph::removeEdge(Edge *edge)
{
    // Taking the edge out of the list doubles as the membership test, so an edge of another graph
    // is left alone. The signal then goes out while the edge and its item still exist.
    if (!edge || !m_edges.removeAll(edge))
        return;
    emit edgeRemoved(edge);
    retireItemOf(*edge);
    delete edge;
    emit topologyChanged();
}

} // namespace qan
