/*
 * Shows a graph that can be panned and zoomed over a line grid. The graph is a child of a
 * container item whose position is the pan and whose scale is the zoom, so a graph at the
 * container's origin shows its point p at container position plus p times zoom. Wheel, drag,
 * fitting and centring all end in changes to that container. Its position signals and setZoom()
 * pass the new state to the grid, which repaints its lines from origin and zoom rather than being
 * scaled itself.
 */
#include <graph_kit/qan_graph_view.h>

#include <graph_kit/qan_graph.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <QtMath>

namespace qan {

// ---- grid --------------------------------------------------------------------

LineGrid::LineGrid(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void LineGrid::setGridScale(qreal scale)
{
    if (scale <= 0.0 || qFuzzyCompare(m_gridScale, scale))
        return;
    m_gridScale = scale;
    emit gridChanged();
    update();
}

void LineGrid::setGridMajor(int major)
{
    if (major <= 0 || m_gridMajor == major)
        return;
    m_gridMajor = major;
    emit gridChanged();
    update();
}

void LineGrid::setThickColor(const QColor &color)
{
    if (m_thickColor == color)
        return;
    m_thickColor = color;
    emit gridChanged();
    update();
}

void LineGrid::setOrigin(const QPointF &origin, qreal zoom)
{
    m_origin = origin;
    m_zoom = zoom;
    if (isVisible())
        update();
}

void LineGrid::paint(QPainter *painter)
{
    // The distance between lines in view pixels. Below two pixels the lines would merge into a
    // solid area and cost a great deal to draw, so none are drawn.
    const qreal step = m_gridScale * m_zoom;
    if (step < 2.0)
        return;
    const QColor thin = m_thickColor.lighter(115);
    const auto drawLines = [&](bool vertical) {
        const qreal extent = vertical ? width() : height();
        const qreal origin = vertical ? m_origin.x() : m_origin.y();
        // Index of the last line at or before the view's left or top edge. With a step of 10 and
        // an origin of 35 this is floor(-3.5) = -4, so drawing starts at -5, just outside, and
        // goes on at 5, 15 and 25.
        const int first = qFloor(-origin / step);
        for (int i = first; origin + i * step <= extent; ++i) {
            const qreal at = origin + i * step;
            // Lines are counted from the graph's origin and not from the edge of the view, so the
            // thick ones stay on the same graph coordinates while panning. With a major of 5,
            // lines -5, 0 and 5 are thick.
            painter->setPen(QPen(i % m_gridMajor == 0 ? m_thickColor : thin, 1.0));
            if (vertical)
                painter->drawLine(QPointF(at, 0), QPointF(at, height()));
            else
                painter->drawLine(QPointF(0, at), QPointF(width(), at));
        }
    };
    drawLines(true);
    drawLines(false);
}

// ---- view --------------------------------------------------------------------

GraphView::GraphView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_container(new QQuickItem(this))
    , m_grid(new LineGrid(this))
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setFlag(ItemClipsChildrenToShape, true);
    m_grid->setZ(-1.0);
    // Scaling must leave the container's top left corner in place, because the formulas in
    // zoomAround() and centerOnPosition() take its position as the fixed point.
    m_container->setTransformOrigin(QQuickItem::TopLeft);
    connect(m_container, &QQuickItem::xChanged, this, &GraphView::updateGrid);
    connect(m_container, &QQuickItem::yChanged, this, &GraphView::updateGrid);
    // updateGrid() skips a hidden grid, so the grid has to catch up with pan and zoom when it is
    // shown again.
    connect(m_grid, &QQuickItem::visibleChanged, this, &GraphView::updateGrid);
}

GraphView::~GraphView() = default;

Graph *GraphView::getGraph() const
{
    return m_graph;
}

void GraphView::setGraph(Graph *graph)
{
    if (m_graph == graph)
        return;
    // The old graph is only taken out of the view, not deleted, and only if nobody has given it
    // another parent in the meantime.
    if (m_graph && m_graph->parentItem() == m_container)
        m_graph->setParentItem(nullptr);
    m_graph = graph;
    if (graph)
        graph->setParentItem(m_container);
    emit graphChanged();
}

void GraphView::setNavigable(bool navigable)
{
    if (m_navigable == navigable)
        return;
    m_navigable = navigable;
    emit navigableChanged();
}

void GraphView::setZoomable(bool zoomable)
{
    if (m_zoomable == zoomable)
        return;
    m_zoomable = zoomable;
    emit zoomableChanged();
}

void GraphView::setDragHorizontally(bool enabled)
{
    if (m_dragHorizontally == enabled)
        return;
    m_dragHorizontally = enabled;
    emit dragHorizontallyChanged();
}

void GraphView::setZoom(qreal zoom)
{
    // Each zoom change passes through this clamp, so callers must read m_zoom afterwards instead
    // of relying on the value they asked for.
    zoom = qBound(m_zoomMin, zoom, m_zoomMax);
    if (qFuzzyCompare(m_zoom, zoom))
        return;
    m_zoom = zoom;
    m_container->setScale(zoom);
    updateGrid();
    emit zoomChanged();
}

void GraphView::setZoomMin(qreal zoom)
{
    if (zoom <= 0.0 || qFuzzyCompare(m_zoomMin, zoom))
        return;
    m_zoomMin = zoom;
    emit zoomMinChanged();
    // Applies the new limit to the current zoom: at 0.2, raising the minimum to 0.5 moves the zoom
    // to 0.5.
    setZoom(m_zoom);
}

void GraphView::setZoomMax(qreal zoom)
{
    if (zoom <= 0.0 || qFuzzyCompare(m_zoomMax, zoom))
        return;
    m_zoomMax = zoom;
    emit zoomMaxChanged();
    setZoom(m_zoom);
}

void GraphView::setZoomIncrement(qreal increment)
{
    if (increment <= 0.0 || qFuzzyCompare(m_zoomIncrement, increment))
        return;
    m_zoomIncrement = increment;
    emit zoomIncrementChanged();
}

void GraphView::zoomAround(qreal zoom, const QPointF &viewPos)
{
    // The graph point under viewPos stays under it.
    const QPointF graphPos = (viewPos - m_container->position()) / m_zoom;
    setZoom(zoom);
    // Uses m_zoom as clamped by setZoom(). From zoom 1 and position (0,0), zooming to 2 around
    // (100,50) moves the container to (-100,-50); if the maximum were 1.5, it would move to
    // (-50,-25).
    m_container->setPosition(viewPos - graphPos * m_zoom);
}

void GraphView::fitContentInView()
{
    if (!m_graph || width() <= 0 || height() <= 0)
        return;
    const QRectF content = m_graph->contentRect();
    if (content.isEmpty() && content.size().isNull())
        return;
    const qreal margin = 10.0;
    // The margin is kept free on both sides, and the lower bound of 1 avoids dividing by zero for
    // flat content. A view 220 wide with content 400 wide gives 200 / 400 = 0.5. The smaller of
    // the two factors is used so that both directions fit, within the zoom limits.
    const qreal zoomX = (width() - 2 * margin) / qMax<qreal>(content.width(), 1.0);
    const qreal zoomY = (height() - 2 * margin) / qMax<qreal>(content.height(), 1.0);
    setZoom(qMin(zoomX, zoomY));
    centerOnPosition(content.center());
}

void GraphView::centerOn(QQuickItem *item)
{
    if (!item || !m_graph)
        return;
    centerOnPosition(item->mapToItem(m_graph, QPointF(item->width() / 2, item->height() / 2)));
}

void GraphView::centerOnPosition(QPointF position)
{
    // The position is in graph coordinates, so the graph's own offset in the container is added
    // before scaling. In a view of 400 by 300 at zoom 2, centring (50,50) of a graph without
    // offset puts the container at (100,50).
    const QPointF graphOrigin = m_graph ? m_graph->position() : QPointF();
    m_container->setPosition(QPointF(width() / 2, height() / 2) - (position + graphOrigin) * m_zoom);
}

void GraphView::updateGrid()
{
    if (!m_grid->isVisible())
        return;
    m_grid->setOrigin(m_container->position(), m_zoom);
}

void GraphView::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    m_grid->setSize(newGeometry.size());
    updateGrid();
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->localPos();
    m_pressContainerPos = m_container->position();
    m_panning = false;
    // Accepting the press makes the view receive the moves and the release that follow.
    event->accept();
}

void GraphView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_navigable || !(event->buttons() & Qt::LeftButton))
        return;
    QPointF delta = event->localPos() - m_pressPos;
    // The threshold counts only until panning starts, so dragging back close to the press point
    // still moves the graph.
    if (!m_panning && delta.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_panning = true;
    if (!m_dragHorizontally)
        delta.setX(0.0);
    // Always computed from the state at the press, so rounding cannot add up over many moves.
    m_container->setPosition(m_pressContainerPos + delta);
    event->accept();
}

void GraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning) {
        // A release that ends a pan is not reported as a click.
        m_panning = false;
        return;
    }
    if (event->button() == Qt::LeftButton)
        emit clicked(event->localPos());
    else if (event->button() == Qt::RightButton)
        emit rightClicked(event->localPos());
}

void GraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(event->localPos());
    event->accept();
}

void GraphView::wheelEvent(QWheelEvent *event)
{
    if (!m_navigable || !m_zoomable) {
        event->ignore();
        return;
    }
    // The division drops fractions: a delta of 240 gives two steps, and one of 60 gives none and
    // is accepted without zooming.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    // Multiplying per step makes the zoom reversible: with an increment of 0.1, one step up gives
    // 1.1 times the zoom and one step down divides by 1.1 again.
    zoomAround(m_zoom * qPow(1.0 + m_zoomIncrement, steps), event->position());
    event->accept();
}

} // namespace qan
