/*
 * Shows one node and turns mouse input on it into dragging, selection and click signals. A press
 * records where things stood, a move past the drag threshold shifts the item, and a release
 * without a drag counts as a click. Clicks go to the graph for selection first and are then
 * emitted as signals. The item also owns the ports docked on its sides and lays them out again
 * when its size, a port's size or a port's dock changes.
 */
#include <graph_kit/qan_node_item.h>

#include <graph_kit/qan_graph.h>
#include <graph_kit/qan_node.h>
#include <graph_kit/qan_port_item.h>

#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QStyleHints>

namespace qan {

NodeItem::NodeItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    // The kit's node size until a delegate or the caller sets one.
    setSize(QSizeF(100.0, 45.0));
}

NodeItem::~NodeItem()
{
    // Ports destroyed earlier have left null entries behind, which delete ignores.
    for (const QPointer<PortItem> &port : qAsConst(m_ports))
        delete port.data();
}

Node *NodeItem::getNode() const
{
    return m_node;
}

void NodeItem::setNode(Node *node)
{
    if (m_node == node)
        return;
    m_node = node;
    emit nodeChanged();
}

Graph *NodeItem::getGraph() const
{
    return m_graph;
}

void NodeItem::setGraph(Graph *graph)
{
    if (m_graph == graph)
        return;
    m_graph = graph;
    emit graphChanged();
}

void NodeItem::setSelectable(bool selectable)
{
    if (m_selectable == selectable)
        return;
    // The flag is changed before the graph is asked to unselect. The graph calls back
    // setSelected(false) and hides the frame, so list, item and frame stay in agreement.
    m_selectable = selectable;
    if (!selectable && m_selected && m_graph && m_node)
        m_graph->unselectNode(m_node);
    emit selectableChanged();
}

void NodeItem::setSelected(bool selected)
{
    // An item that is not selectable can be switched off but never on.
    selected = selected && m_selectable;
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}

void NodeItem::setResizable(bool resizable)
{
    if (m_resizable == resizable)
        return;
    m_resizable = resizable;
    emit resizableChanged();
}

void NodeItem::setDraggable(bool draggable)
{
    if (m_draggable == draggable)
        return;
    m_draggable = draggable;
    emit draggableChanged();
}

void NodeItem::setDroppable(bool droppable)
{
    if (m_droppable == droppable)
        return;
    m_droppable = droppable;
    emit droppableChanged();
}

bool NodeItem::getAcceptDrops() const
{
    // The item's own flag is the only store for this setting, so it cannot drift from what Qt
    // Quick acts on.
    return flags().testFlag(ItemAcceptsDrops);
}

void NodeItem::setAcceptDrops(bool accept)
{
    if (getAcceptDrops() == accept)
        return;
    setFlag(ItemAcceptsDrops, accept);
    emit acceptDropsChanged();
}

void NodeItem::setMinimumSize(const QSizeF &size)
{
    if (m_minimumSize == size)
        return;
    // Only stored here; the present size stays as it is, and the minimum takes effect in
    // resizeByUser().
    m_minimumSize = size;
    emit minimumSizeChanged();
}

bool NodeItem::resizeByUser(const QSizeF &size)
{
    if (!m_resizable)
        return false;
    // Each dimension is raised to the minimum by itself: asking for 50 by 80 with a minimum of 60
    // by 40 gives 60 by 80. Plain setSize() calls are not limited.
    setSize(size.expandedTo(m_minimumSize));
    return true;
}

PortItem *NodeItem::findPort(const QString &id) const
{
    for (const QPointer<PortItem> &port : m_ports) {
        if (port && port->getId() == id)
            return port;
    }
    return nullptr;
}

void NodeItem::addPort(PortItem *port)
{
    // Adding a port twice would connect its signals twice and give it two places on its side.
    if (!port || m_ports.contains(port))
        return;
    m_ports.append(port);
    port->setNodeItem(this);
    port->setParentItem(this);
    // A port moves when its dock changes or its size does.
    connect(port, &PortItem::dockTypeChanged, this, &NodeItem::layoutPorts);
    connect(port, &QQuickItem::widthChanged, this, &NodeItem::layoutPorts);
    connect(port, &QQuickItem::heightChanged, this, &NodeItem::layoutPorts);
    layoutPorts();
}

void NodeItem::layoutPorts()
{
    // Grouped by side because the spacing depends on how many ports share it. Within a side the
    // ports keep the order in which they were added; the order of the sides themselves does not
    // matter.
    QHash<int, QList<PortItem *>> byDock;
    for (const QPointer<PortItem> &port : qAsConst(m_ports)) {
        if (port)
            byDock[static_cast<int>(port->getDockType())].append(port);
    }
    for (auto it = byDock.cbegin(); it != byDock.cend(); ++it) {
        const auto dock = static_cast<Dock>(it.key());
        const QList<PortItem *> &ports = it.value();
        const int count = ports.size();
        for (int i = 0; i < count; ++i) {
            PortItem *port = ports.at(i);
            // Ports of one side are spread evenly along it, centred on its line.
            const qreal along = (i + 1) / qreal(count + 1);
            switch (dock) {
            case Dock::Top:
                port->setPosition(QPointF(width() * along - port->width() / 2, -port->height() / 2));
                break;
            case Dock::Bottom:
                port->setPosition(QPointF(width() * along - port->width() / 2, height() - port->height() / 2));
                break;
            case Dock::Left:
                port->setPosition(QPointF(-port->width() / 2, height() * along - port->height() / 2));
                break;
            case Dock::Right:
                port->setPosition(QPointF(width() - port->width() / 2, height() * along - port->height() / 2));
                break;
            }
        }
    }
}

void NodeItem::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // Ports are placed relative to this item and move with it, so a change of position alone needs
    // no new layout.
    if (newGeometry.size() != oldGeometry.size())
        layoutPorts();
}

void NodeItem::mousePressEvent(QMouseEvent *event)
{
    // Window coordinates are used because the item moves under the pointer during a drag, which
    // would shift positions measured in the item itself.
    m_pressScenePos = event->windowPos();
    m_pressItemPos = position();
    m_dragging = false;
    event->accept();
}

void NodeItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_draggable)
        return;
    const QPointF delta = event->windowPos() - m_pressScenePos;
    if (!m_dragging && delta.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_dragging = true;
    // The move is in the window's pixels; the graph may be zoomed.
    const qreal scale = parentItem()
        ? parentItem()->mapToScene(QPointF(1, 0)).x() - parentItem()->mapToScene(QPointF(0, 0)).x()
        : 1.0;
    setPosition(m_pressItemPos + delta / (scale > 0 ? scale : 1.0));
    event->accept();
}

void NodeItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // The end of a drag neither selects the node nor emits a click.
        m_dragging = false;
        return;
    }
    if (event->button() == Qt::LeftButton)
        click(event->localPos(), int(event->modifiers()));
    else if (event->button() == Qt::RightButton)
        emit nodeRightClicked(this, event->localPos());
}

void NodeItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        doubleClick(event->localPos());
    event->accept();
}

void NodeItem::click(QPointF pos, int modifiers)
{
    // The selection is updated first, so handlers of nodeClicked already see it. If a selection
    // handler clears the graph, this item is only scheduled for deletion, and the emit below still
    // has a live sender.
    if (m_graph)
        m_graph->nodeItemClicked(*this, Qt::KeyboardModifiers(modifiers));
    emit nodeClicked(this, pos);
}

void NodeItem::doubleClick(QPointF pos)
{
    emit nodeDoubleClicked(this, pos);
}

} // namespace qan
