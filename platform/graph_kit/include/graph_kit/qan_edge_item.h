#pragma once

#include <graph_kit/graph_kit_global.h>

#include <graph_kit/qan_style.h>

#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVector>

namespace qan {

class Edge;
class Graph;

/*!
 * The item of an edge: the root item of every edge delegate. It follows its
 * two ends (the bound ports, or the node items while unbound) and offers the
 * delegate the line to paint in its own coordinates: p1 to p2, with the
 * control points c1 and c2 of a curved line. The item covers the bounding
 * box of the line, so its origin is the box's top left corner.
 *
 * The kit's EdgeTemplate paints it with Qt Quick Shapes.
 */
class GRAPH_KIT_EXPORT EdgeItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(qan::Edge *edge READ getEdge NOTIFY edgeChanged)
    Q_PROPERTY(qan::Graph *graph READ getGraph NOTIFY graphChanged)
    Q_PROPERTY(QQuickItem *sourceItem READ getSourceItem NOTIFY sourceItemChanged)
    Q_PROPERTY(QQuickItem *destinationItem READ getDestinationItem NOTIFY destinationItemChanged)
    Q_PROPERTY(QPointF p1 READ getP1 NOTIFY geometryUpdated)
    Q_PROPERTY(QPointF p2 READ getP2 NOTIFY geometryUpdated)
    Q_PROPERTY(QPointF c1 READ getC1 NOTIFY geometryUpdated)
    Q_PROPERTY(QPointF c2 READ getC2 NOTIFY geometryUpdated)
    Q_PROPERTY(QPointF sourcePoint READ sourcePoint NOTIFY geometryUpdated)
    Q_PROPERTY(QPointF destinationPoint READ destinationPoint NOTIFY geometryUpdated)
    Q_PROPERTY(qan::EdgeStyle::LineType lineType READ lineType NOTIFY styleUpdated)
    Q_PROPERTY(qreal lineWidth READ lineWidth NOTIFY styleUpdated)
    Q_PROPERTY(QColor lineColor READ lineColor NOTIFY styleUpdated)
    Q_PROPERTY(qan::EdgeStyle::ArrowShape srcShape READ getSrcShape WRITE setSrcShape NOTIFY srcShapeChanged)
    Q_PROPERTY(qan::EdgeStyle::ArrowShape dstShape READ getDstShape WRITE setDstShape NOTIFY dstShapeChanged)
    Q_PROPERTY(bool draggable READ getDraggable WRITE setDraggable NOTIFY draggableChanged)
    Q_PROPERTY(bool acceptDrops READ getAcceptDrops WRITE setAcceptDrops NOTIFY acceptDropsChanged)

public:
    explicit EdgeItem(QQuickItem *parent = nullptr);
    ~EdgeItem() override;

    Edge *getEdge() const;
    void setEdge(Edge *edge);
    Graph *getGraph() const;
    void setGraph(Graph *graph);

    QQuickItem *getSourceItem() const;
    //! Follows \a item (a node item or a port item) as the start of the line.
    void setSourceItem(QQuickItem *item);
    QQuickItem *getDestinationItem() const;
    void setDestinationItem(QQuickItem *item);

    QPointF getP1() const { return m_p1; }
    QPointF getP2() const { return m_p2; }
    QPointF getC1() const { return m_c1; }
    QPointF getC2() const { return m_c2; }
    //! The ends of the line in the graph's coordinates.
    QPointF sourcePoint() const { return m_sourcePoint; }
    QPointF destinationPoint() const { return m_destinationPoint; }

    EdgeStyle::LineType lineType() const;
    qreal lineWidth() const;
    QColor lineColor() const;

    //! The end shapes start as the style's; setting one overrides it for this item.
    EdgeStyle::ArrowShape getSrcShape() const;
    void setSrcShape(EdgeStyle::ArrowShape shape);
    EdgeStyle::ArrowShape getDstShape() const;
    void setDstShape(EdgeStyle::ArrowShape shape);

    bool getDraggable() const { return m_draggable; }
    void setDraggable(bool draggable);
    bool getAcceptDrops() const;
    void setAcceptDrops(bool accept);

public slots:
    //! Recomputes the line from the current place of both ends.
    void updateGeometry();

signals:
    void edgeChanged();
    void graphChanged();
    void sourceItemChanged();
    void destinationItemChanged();
    void geometryUpdated();
    void styleUpdated();
    void srcShapeChanged();
    void dstShapeChanged();
    void draggableChanged();
    void acceptDropsChanged();

private:
    void follow(QQuickItem *item, QVector<QMetaObject::Connection> &connections);
    void watchStyle();

    QPointer<Edge> m_edge;
    QPointer<Graph> m_graph;
    QPointer<QQuickItem> m_sourceItem;
    QPointer<QQuickItem> m_destinationItem;
    QVector<QMetaObject::Connection> m_sourceConnections;
    QVector<QMetaObject::Connection> m_destinationConnections;
    QMetaObject::Connection m_styleConnection;
    QPointF m_p1, m_p2, m_c1, m_c2;
    QPointF m_sourcePoint, m_destinationPoint;
    bool m_srcShapeSet = false;
    bool m_dstShapeSet = false;
    EdgeStyle::ArrowShape m_srcShape = EdgeStyle::ArrowShape::None;
    EdgeStyle::ArrowShape m_dstShape = EdgeStyle::ArrowShape::None;
    bool m_draggable = true;
    bool m_updating = false;
};

} // namespace qan
