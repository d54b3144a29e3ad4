#pragma once

#include <graph_kit/graph_kit_global.h>

#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace qan {

class Graph;
class Node;
class PortItem;

/*!
 * The item of a node: the root item of every node delegate. It turns mouse
 * presses into clicks, double clicks and right clicks (which the graph
 * forwards as its own signals), lets the graph select it, may be dragged,
 * and lays out its ports along the side each is docked on.
 */
class GRAPH_KIT_EXPORT NodeItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(qan::Node *node READ getNode NOTIFY nodeChanged)
    Q_PROPERTY(qan::Graph *graph READ getGraph NOTIFY graphChanged)
    Q_PROPERTY(bool selectable READ getSelectable WRITE setSelectable NOTIFY selectableChanged)
    Q_PROPERTY(bool selected READ getSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool resizable READ getResizable WRITE setResizable NOTIFY resizableChanged)
    Q_PROPERTY(bool draggable READ getDraggable WRITE setDraggable NOTIFY draggableChanged)
    Q_PROPERTY(bool droppable READ getDroppable WRITE setDroppable NOTIFY droppableChanged)
    Q_PROPERTY(bool acceptDrops READ getAcceptDrops WRITE setAcceptDrops NOTIFY acceptDropsChanged)
    Q_PROPERTY(QSizeF minimumSize READ getMinimumSize WRITE setMinimumSize NOTIFY minimumSizeChanged)

public:
    //! The side of the item a port sits on.
    enum class Dock { Top, Bottom, Left, Right };
    Q_ENUM(Dock)

    explicit NodeItem(QQuickItem *parent = nullptr);
    ~NodeItem() override;

    Node *getNode() const;
    void setNode(Node *node);
    Graph *getGraph() const;
    void setGraph(Graph *graph);

    bool getSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool getSelected() const { return m_selected; }
    //! Set by the graph's selection; an unselectable item stays unselected.
    void setSelected(bool selected);

    bool getResizable() const { return m_resizable; }
    void setResizable(bool resizable);
    bool getDraggable() const { return m_draggable; }
    void setDraggable(bool draggable);
    bool getDroppable() const { return m_droppable; }
    void setDroppable(bool droppable);
    bool getAcceptDrops() const;
    void setAcceptDrops(bool accept);
    /*!
     * The smallest size the user may resize the item to; empty by default.
     * It never changes a size the program gives: a drawing lays its items
     * out with exact rectangles, some lower than this bound.
     */
    QSizeF getMinimumSize() const { return m_minimumSize; }
    void setMinimumSize(const QSizeF &size);
    /*!
     * Resizes the item as the user asks, bounded below by the minimum size;
     * nothing happens when the item is not resizable. Returns whether the
     * size was taken.
     */
    Q_INVOKABLE bool resizeByUser(const QSizeF &size);

    /*!
     * Answers a click on a part of the node's drawing that lies outside
     * the item, such as a label beside it, as a click on the item itself:
     * the graph selects the node by its policy, then nodeClicked() follows.
     * \a pos is in the item's coordinates, \a modifiers the keyboard's
     * (Qt::KeyboardModifiers as a number, as QML's mouse events give them).
     */
    Q_INVOKABLE void click(QPointF pos, int modifiers = Qt::NoModifier);
    //! The same for a double click: nodeDoubleClicked() follows.
    Q_INVOKABLE void doubleClick(QPointF pos);

    //! The ports of the item, in insertion order.
    const QList<QPointer<PortItem>> &getPorts() const { return m_ports; }
    //! The first port whose id is \a id, or null.
    Q_INVOKABLE qan::PortItem *findPort(const QString &id) const;
    //! Adopts \a port on its dock; called by Graph::insertPort().
    void addPort(PortItem *port);

signals:
    void nodeChanged();
    void graphChanged();
    void selectableChanged();
    void selectedChanged();
    void resizableChanged();
    void draggableChanged();
    void droppableChanged();
    void acceptDropsChanged();
    void minimumSizeChanged();
    //! \a pos is in the item's coordinates.
    void nodeClicked(qan::NodeItem *item, QPointF pos);
    void nodeRightClicked(qan::NodeItem *item, QPointF pos);
    void nodeDoubleClicked(qan::NodeItem *item, QPointF pos);

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void layoutPorts();

    QPointer<Node> m_node;
    QPointer<Graph> m_graph;
    QList<QPointer<PortItem>> m_ports;
    QSizeF m_minimumSize;
    QPointF m_pressScenePos;
    QPointF m_pressItemPos;
    bool m_dragging = false;
    bool m_selectable = true;
    bool m_selected = false;
    bool m_resizable = true;
    bool m_draggable = true;
    bool m_droppable = true;
};

} // namespace qan
