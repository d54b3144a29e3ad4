/*
 * Keeps an edge's item stretched between the centres of its two end items. Setters store what to
 * follow and connect to its change signals; these all lead to updateGeometry(), which recomputes
 * the item's box, end points and control points and then emits geometryUpdated(). Line type, width
 * and colour are read from the edge's style on demand, while the end shapes can be overridden per
 * item.
 */
#include <graph_kit/qan_edge_item.h>

#include <graph_kit/qan_edge.h>
#include <graph_kit/qan_graph.h>

namespace qan {

EdgeItem::EdgeItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Clicks go through an edge to what lies below it.
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemAcceptsDrops, true);
}

EdgeItem::~EdgeItem()
{
    // Cut before the members and base classes are torn down, so that no late signal reaches
    // updateGeometry() on a half destroyed item.
    for (const auto &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    for (const auto &connection : qAsConst(m_destinationConnections))
        disconnect(connection);
    disconnect(m_styleConnection);
}

Edge *EdgeItem::getEdge() const
{
    return m_edge;
}

void EdgeItem::setEdge(Edge *edge)
{
    if (m_edge == edge)
        return;
    // Drops every connection from the old edge to this item, or its style changes would still
    // arrive here.
    if (m_edge)
        disconnect(m_edge, nullptr, this, nullptr);
    m_edge = edge;
    if (edge)
        connect(edge, &Edge::styleChanged, this, &EdgeItem::watchStyle);
    // Also runs for a null edge, where it just releases the old style and announces the fallback
    // values.
    watchStyle();
    emit edgeChanged();
}

Graph *EdgeItem::getGraph() const
{
    return m_graph;
}

void EdgeItem::setGraph(Graph *graph)
{
    if (m_graph == graph)
        return;
    m_graph = graph;
    emit graphChanged();
    updateGeometry();
}

QQuickItem *EdgeItem::getSourceItem() const
{
    return m_sourceItem;
}

void EdgeItem::setSourceItem(QQuickItem *item)
{
    if (m_sourceItem == item)
        return;
    m_sourceItem = item;
    follow(item, m_sourceConnections);
    emit sourceItemChanged();
    updateGeometry();
}

QQuickItem *EdgeItem::getDestinationItem() const
{
    return m_destinationItem;
}

void EdgeItem::setDestinationItem(QQuickItem *item)
{
    if (m_destinationItem == item)
        return;
    m_destinationItem = item;
    follow(item, m_destinationConnections);
    emit destinationItemChanged();
    updateGeometry();
}

// Replaces the connections of one end. The walk climbs from the item through its parents and stops
// below the graph set at the time of the call; with no graph it runs up to the root item. A port
// inside a node item thus gives ten connections, five for each of the two.
void EdgeItem::follow(QQuickItem *item, QVector<QMetaObject::Connection> &connections)
{
    for (const auto &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    // A port moves with its node item, so both are followed up to the graph.
    for (QQuickItem *watched = item; watched && watched != m_graph.data(); watched = watched->parentItem()) {
        connections << connect(watched, &QQuickItem::xChanged, this, &EdgeItem::updateGeometry)
                    << connect(watched, &QQuickItem::yChanged, this, &EdgeItem::updateGeometry)
                    << connect(watched, &QQuickItem::widthChanged, this, &EdgeItem::updateGeometry)
                    << connect(watched, &QQuickItem::heightChanged, this, &EdgeItem::updateGeometry)
                    << connect(watched, &QQuickItem::parentChanged, this, &EdgeItem::updateGeometry);
    }
}

void EdgeItem::watchStyle()
{
    // The old style may be shared and live on with other edges, so its connection is cut
    // explicitly.
    disconnect(m_styleConnection);
    if (m_edge && m_edge->getStyle())
        m_styleConnection = connect(m_edge->getStyle(), &EdgeStyle::styleModified, this, [this] {
            // A shape set on the item itself hides the style's shape, so its change signal is held
            // back then.
            emit styleUpdated();
            if (!m_srcShapeSet)
                emit srcShapeChanged();
            if (!m_dstShapeSet)
                emit dstShapeChanged();
            updateGeometry();
        });
    // The style object itself may have changed, so everything derived from it is announced without
    // comparing values.
    emit styleUpdated();
    emit srcShapeChanged();
    emit dstShapeChanged();
    updateGeometry();
}

void EdgeItem::updateGeometry()
{
    // Until the graph and both ends are known there is nothing to compute, so the setters may come
    // in any order and the last one produces the geometry. The flag stops a nested call, should
    // moving or resizing the item below trigger one.
    if (m_updating || !m_graph || !m_sourceItem || !m_destinationItem)
        return;
    m_updating = true;
    const auto centreIn
        = [this](QQuickItem *item) { return item->mapToItem(m_graph, QPointF(item->width() / 2, item->height() / 2)); };
    // Both centres are mapped to the graph's coordinates, since the ends may have different
    // parents. For centres (100, 50) and (40, 170) the box starts at (40, 50) and measures 60 by
    // 120.
    m_sourcePoint = centreIn(m_sourceItem);
    m_destinationPoint = centreIn(m_destinationItem);

    const QPointF topLeft(
        qMin(m_sourcePoint.x(), m_destinationPoint.x()), qMin(m_sourcePoint.y(), m_destinationPoint.y()));
    const QPointF bottomRight(
        qMax(m_sourcePoint.x(), m_destinationPoint.x()), qMax(m_sourcePoint.y(), m_destinationPoint.y()));
    // The item's origin is the top left corner of the line's box, in the graph's coordinates.
    const QPointF origin = parentItem() ? parentItem()->mapFromItem(m_graph, topLeft) : topLeft;
    setPosition(origin);
    setSize(QSizeF(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));

    // The points become relative to the box, so the line can be drawn in the item's own
    // coordinates: in the example (60, 0) and (0, 120).
    m_p1 = m_sourcePoint - topLeft;
    m_p2 = m_destinationPoint - topLeft;
    if (lineType() == EdgeStyle::LineType::Curved) {
        // Leave and enter vertically when the ends are above each other,
        // horizontally when they are side by side.
        const QPointF delta = m_p2 - m_p1;
        // Equal distances count as vertical. With the example, delta is (-60, 120), so the control
        // points are (60, 60) and (0, 60), both at half height.
        if (qAbs(delta.y()) >= qAbs(delta.x())) {
            m_c1 = QPointF(m_p1.x(), m_p1.y() + delta.y() / 2);
            m_c2 = QPointF(m_p2.x(), m_p2.y() - delta.y() / 2);
        } else {
            m_c1 = QPointF(m_p1.x() + delta.x() / 2, m_p1.y());
            m_c2 = QPointF(m_p2.x() - delta.x() / 2, m_p2.y());
        }
    } else {
        // A straight line is a curve whose control points lie on it.
        m_c1 = m_p1 + (m_p2 - m_p1) / 3;
        m_c2 = m_p1 + (m_p2 - m_p1) * 2 / 3;
    }
    // Released before the signal, so a listener that changes something can start a fresh update.
    m_updating = false;
    emit geometryUpdated();
}

EdgeStyle::LineType EdgeItem::lineType() const
{
    // Without an edge or a style this and the next two getters fall back to the values a new
    // EdgeStyle starts with.
    return m_edge && m_edge->getStyle() ? m_edge->getStyle()->lineType() : EdgeStyle::LineType::Straight;
}

qreal EdgeItem::lineWidth() const
{
    return m_edge && m_edge->getStyle() ? m_edge->getStyle()->lineWidth() : 2.0;
}

QColor EdgeItem::lineColor() const
{
    return m_edge && m_edge->getStyle() ? m_edge->getStyle()->lineColor() : QColor(Qt::black);
}

EdgeStyle::ArrowShape EdgeItem::getSrcShape() const
{
    // The item's own shape wins once set; it is also the fallback when there is no style to ask.
    if (m_srcShapeSet || !m_edge || !m_edge->getStyle())
        return m_srcShape;
    return m_edge->getStyle()->srcShape();
}

void EdgeItem::setSrcShape(EdgeStyle::ArrowShape shape)
{
    // The flag is part of the test because the first call must take effect even if the shape
    // equals the stored one: it pins the shape against later style changes.
    if (m_srcShapeSet && m_srcShape == shape)
        return;
    m_srcShapeSet = true;
    m_srcShape = shape;
    emit srcShapeChanged();
}

EdgeStyle::ArrowShape EdgeItem::getDstShape() const
{
    if (m_dstShapeSet || !m_edge || !m_edge->getStyle())
        return m_dstShape;
    return m_edge->getStyle()->dstShape();
}

void EdgeItem::setDstShape(EdgeStyle::ArrowShape shape)
{
    if (m_dstShapeSet && m_dstShape == shape)
        return;
    m_dstShapeSet = true;
    m_dstShape = shape;
    emit dstShapeChanged();
}

void EdgeItem::setDraggable(bool draggable)
{
    if (m_draggable == draggable)
        return;
    m_draggable = draggable;
    emit draggableChanged();
}

bool EdgeItem::getAcceptDrops() const
{
    // The item flag is the only store for this setting, so getter and setter cannot disagree.
    return flags().testFlag(ItemAcceptsDrops);
}

void EdgeItem::setAcceptDrops(bool accept)
{
    if (getAcceptDrops() == accept)
        return;
    setFlag(ItemAcceptsDrops, accept);
    emit acceptDropsChanged();
}

} // namespace qan
