#pragma once

#include <graph_kit/graph_kit_global.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>

namespace qan {

class Graph;

/*!
 * The grid painted behind a graph: lines every gridScale pixels of the
 * graph, a thicker one every gridMajor lines. Hide it with visible: false.
 */
class GRAPH_KIT_EXPORT LineGrid : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(qreal gridScale READ gridScale WRITE setGridScale NOTIFY gridChanged)
    Q_PROPERTY(int gridMajor READ gridMajor WRITE setGridMajor NOTIFY gridChanged)
    Q_PROPERTY(QColor thickColor READ thickColor WRITE setThickColor NOTIFY gridChanged)

public:
    explicit LineGrid(QQuickItem *parent = nullptr);

    qreal gridScale() const { return m_gridScale; }
    void setGridScale(qreal scale);
    int gridMajor() const { return m_gridMajor; }
    void setGridMajor(int major);
    QColor thickColor() const { return m_thickColor; }
    void setThickColor(const QColor &color);

    //! Where the graph's origin sits in the grid's coordinates and at which zoom.
    void setOrigin(const QPointF &origin, qreal zoom);

    void paint(QPainter *painter) override;

signals:
    void gridChanged();

private:
    QPointF m_origin;
    qreal m_zoom = 1.0;
    qreal m_gridScale = 25.0;
    int m_gridMajor = 5;
    QColor m_thickColor = QColor(211, 211, 211);
};

/*!
 * The view of a graph: it holds the graph in a container item that it pans
 * and zooms. With navigable on, dragging the background pans and the wheel
 * zooms within [zoomMin, zoomMax]. A click on the background (not on a
 * node) is reported by clicked(), rightClicked() or doubleClicked().
 */
class GRAPH_KIT_EXPORT GraphView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(qan::Graph *graph READ getGraph WRITE setGraph NOTIFY graphChanged)
    Q_PROPERTY(QQuickItem *containerItem READ containerItem CONSTANT)
    Q_PROPERTY(qan::LineGrid *grid READ grid CONSTANT)
    Q_PROPERTY(bool navigable READ getNavigable WRITE setNavigable NOTIFY navigableChanged)
    Q_PROPERTY(bool zoomable READ getZoomable WRITE setZoomable NOTIFY zoomableChanged)
    Q_PROPERTY(qreal zoom READ getZoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(qreal zoomMin READ getZoomMin WRITE setZoomMin NOTIFY zoomMinChanged)
    Q_PROPERTY(qreal zoomMax READ getZoomMax WRITE setZoomMax NOTIFY zoomMaxChanged)
    Q_PROPERTY(qreal zoomIncrement READ getZoomIncrement WRITE setZoomIncrement NOTIFY zoomIncrementChanged)
    Q_PROPERTY(bool dragHorizontally READ getDragHorizontally WRITE setDragHorizontally NOTIFY dragHorizontallyChanged)

public:
    explicit GraphView(QQuickItem *parent = nullptr);
    ~GraphView() override;

    Graph *getGraph() const;
    //! Shows \a graph in the container; the view does not own it.
    void setGraph(Graph *graph);

    QQuickItem *containerItem() const { return m_container; }
    LineGrid *grid() const { return m_grid; }

    bool getNavigable() const { return m_navigable; }
    void setNavigable(bool navigable);
    bool getZoomable() const { return m_zoomable; }
    void setZoomable(bool zoomable);
    bool getDragHorizontally() const { return m_dragHorizontally; }
    void setDragHorizontally(bool enabled);

    qreal getZoom() const { return m_zoom; }
    //! Sets the zoom, bounded to [zoomMin, zoomMax].
    void setZoom(qreal zoom);
    qreal getZoomMin() const { return m_zoomMin; }
    void setZoomMin(qreal zoom);
    qreal getZoomMax() const { return m_zoomMax; }
    void setZoomMax(qreal zoom);
    qreal getZoomIncrement() const { return m_zoomIncrement; }
    void setZoomIncrement(qreal increment);

    //! Zooms and pans so that every node and edge item fits the view.
    Q_INVOKABLE void fitContentInView();
    //! Pans so that \a item's centre is at the centre of the view.
    Q_INVOKABLE void centerOn(QQuickItem *item);
    //! Pans so that \a position (graph coordinates) is at the centre of the view.
    Q_INVOKABLE void centerOnPosition(QPointF position);

signals:
    void graphChanged();
    void navigableChanged();
    void zoomableChanged();
    void zoomChanged();
    void zoomMinChanged();
    void zoomMaxChanged();
    void zoomIncrementChanged();
    void dragHorizontallyChanged();
    //! \a pos is in the view's coordinates.
    void clicked(QPointF pos);
    void rightClicked(QPointF pos);
    void doubleClicked(QPointF pos);

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void zoomAround(qreal zoom, const QPointF &viewPos);
    void updateGrid();

    QQuickItem *m_container;
    LineGrid *m_grid;
    QPointer<Graph> m_graph;
    QPointF m_pressPos;
    QPointF m_pressContainerPos;
    bool m_panning = false;
    bool m_navigable = true;
    bool m_zoomable = true;
    bool m_dragHorizontally = true;
    qreal m_zoom = 1.0;
    qreal m_zoomMin = 0.1;
    qreal m_zoomMax = 3.0;
    qreal m_zoomIncrement = 0.05;
};

} // namespace qan
