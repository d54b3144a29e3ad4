#pragma once

#include <graph_kit/graph_kit_global.h>

#include <graph_kit/qan_edge.h>
#include <graph_kit/qan_node.h>
#include <graph_kit/qan_node_item.h>
#include <graph_kit/qan_port_item.h>
#include <graph_kit/qan_style.h>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>
#include <functional>

namespace qan {

/*!
 * A graph of nodes, ports and edges on Qt Quick.
 *
 * The graph is the QML item inside a GraphView; node and edge items are its
 * children. It owns every node, port and edge it inserts: they die with
 * clear() or with the graph. Node and edge items are made from QML
 * components (the delegates): the one given to the insertion, else one the
 * graph or the node or edge class names.
 *
 * Selection: with the policy SelectOnClick a click on a selectable node
 * selects it, replacing the selection unless multiple selection is on. The
 * graph forwards each node item's clicks as nodeClicked(),
 * nodeRightClicked() and nodeDoubleClicked(), after the selection changed.
 */
class GRAPH_KIT_EXPORT Graph : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(
        SelectionPolicy selectionPolicy READ getSelectionPolicy WRITE setSelectionPolicy NOTIFY selectionPolicyChanged)
    Q_PROPERTY(bool multipleSelectionEnabled READ getMultipleSelectionEnabled WRITE setMultipleSelectionEnabled NOTIFY
            multipleSelectionEnabledChanged)
    Q_PROPERTY(qreal selectionWeight READ getSelectionWeight WRITE setSelectionWeight NOTIFY selectionWeightChanged)
    Q_PROPERTY(QColor selectionColor READ getSelectionColor WRITE setSelectionColor NOTIFY selectionColorChanged)
    Q_PROPERTY(QQmlComponent *selectionDelegate READ getSelectionDelegate WRITE setSelectionDelegate NOTIFY
            selectionDelegateChanged)
    Q_PROPERTY(QQmlComponent *nodeDelegate READ getNodeDelegate WRITE setNodeDelegate NOTIFY nodeDelegateChanged)
    Q_PROPERTY(QQmlComponent *edgeDelegate READ getEdgeDelegate WRITE setEdgeDelegate NOTIFY edgeDelegateChanged)
    Q_PROPERTY(QQmlComponent *portDelegate READ getPortDelegate WRITE setPortDelegate NOTIFY portDelegateChanged)
    Q_PROPERTY(
        qan::EdgeStyle *defaultEdgeStyle READ defaultEdgeStyle WRITE setDefaultEdgeStyle NOTIFY defaultEdgeStyleChanged)
    Q_PROPERTY(qan::NodeStyle *defaultNodeStyle READ defaultNodeStyle CONSTANT)
    Q_PROPERTY(QVariantList selectedNodes READ selectedNodesList NOTIFY selectionChanged)
    Q_PROPERTY(int nodeCount READ nodeCount NOTIFY topologyChanged)
    Q_PROPERTY(int edgeCount READ edgeCount NOTIFY topologyChanged)

public:
    enum class SelectionPolicy { NoSelection, SelectOnClick, SelectOnCtrlClick };
    Q_ENUM(SelectionPolicy)

    using SelectedNodes = QList<QPointer<Node>>;

    explicit Graph(QQuickItem *parent = nullptr);
    ~Graph() override;

    //! Removes every edge, port and node; their items are deleted later.
    Q_INVOKABLE void clear();

    // Selection.
    SelectionPolicy getSelectionPolicy() const { return m_selectionPolicy; }
    void setSelectionPolicy(SelectionPolicy policy);
    bool getMultipleSelectionEnabled() const { return m_multipleSelection; }
    void setMultipleSelectionEnabled(bool enabled);
    //! The width of the frame drawn around selected nodes.
    qreal getSelectionWeight() const { return m_selectionWeight; }
    void setSelectionWeight(qreal weight);
    QColor getSelectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &color);
    /*!
     * The frame drawn over a selected node, made once per node item with
     * the properties graph and nodeItem set. The graph shows and hides it;
     * a frame that declares a bool property "selected" is told through it
     * instead and shows and hides itself (to animate both ways).
     */
    QQmlComponent *getSelectionDelegate() const;
    void setSelectionDelegate(QQmlComponent *component);

    /*!
     * Selects \a node when it is selectable: it joins the selection when
     * multiple selection is on or Ctrl is held, else it replaces it.
     * Returns whether the node is selected afterwards.
     */
    bool selectNode(Node &node, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    Q_INVOKABLE bool selectNode(qan::Node *node);
    Q_INVOKABLE void unselectNode(qan::Node *node);
    Q_INVOKABLE void clearSelection();
    //! The selected nodes, oldest selection first.
    const SelectedNodes &getSelectedNodes() const { return m_selectedNodes; }
    QVariantList selectedNodesList() const;

    // Delegates.
    QQmlComponent *getNodeDelegate() const;
    void setNodeDelegate(QQmlComponent *component);
    QQmlComponent *getEdgeDelegate() const;
    void setEdgeDelegate(QQmlComponent *component);
    QQmlComponent *getPortDelegate() const;
    void setPortDelegate(QQmlComponent *component);

    // Styles.
    EdgeStyle *defaultEdgeStyle() const;
    /*!
     * Swaps the default edge style: new edges take \a style, and the edges
     * that used the former default follow it. The graph does not own a
     * style given here.
     */
    void setDefaultEdgeStyle(EdgeStyle *style);
    NodeStyle *defaultNodeStyle() const;

    // Nodes.
    /*!
     * Inserts a node of type \a NodeT, whose item is made from \a delegate,
     * else the graph's node delegate, else NodeT::delegate(). The node gets
     * \a style, else the default node style. Returns null, with a warning,
     * when no node could be made.
     */
    template<class NodeT>
    NodeT *insertNode(QQmlComponent *delegate = nullptr, NodeStyle *style = nullptr)
    {
        return static_cast<NodeT *>(insertNodeOf([] { return new NodeT; }, &NodeT::delegate, delegate, style));
    }
    //! Inserts a plain node made from the graph's node delegate or the kit's default one.
    Q_INVOKABLE qan::Node *insertNode(QQmlComponent *delegate = nullptr);
    //! Removes \a node, its ports and every edge that touches it.
    Q_INVOKABLE void removeNode(qan::Node *node);
    const QList<QPointer<Node>> &getNodes() const { return m_nodes; }
    int nodeCount() const { return m_nodes.size(); }

    // Ports.
    /*!
     * Adds a port with \a id on the \a dock side of \a node's item, made from
     * the graph's port delegate (a plain port item without one). Returns
     * null when the node has no item or the delegate gives no port item.
     */
    Q_INVOKABLE qan::PortItem *insertPort(qan::Node *node, qan::NodeItem::Dock dock,
        qan::PortItem::Type portType = qan::PortItem::Type::InOut, const QString &label = QString(),
        const QString &id = QString());

    // Edges.
    /*!
     * Inserts a plain edge from \a source to \a destination, its item made
     * from \a delegate, else the graph's edge delegate, else the kit's
     * default one. Returns null, with a warning, when no edge could be made.
     */
    Q_INVOKABLE qan::Edge *insertEdge(qan::Node *source, qan::Node *destination, QQmlComponent *delegate = nullptr);
    /*!
     * Inserts an edge of type \a EdgeT, its item made from \a delegate, else
     * EdgeT::delegate(), else the graph's edge delegate.
     */
    template<class EdgeT>
    EdgeT *insertEdge(Node &source, Node *destination, QQmlComponent *delegate = nullptr)
    {
        return static_cast<EdgeT *>(
            insertEdgeOf([] { return new EdgeT; }, &EdgeT::delegate, &source, destination, delegate));
    }
    //! Binds the ends of \a edge to \a outPort and \a inPort; false when either is missing.
    Q_INVOKABLE bool bindEdge(qan::Edge *edge, qan::PortItem *outPort, qan::PortItem *inPort);
    Q_INVOKABLE bool bindEdgeSource(qan::Edge *edge, qan::PortItem *outPort);
    Q_INVOKABLE bool bindEdgeDestination(qan::Edge *edge, qan::PortItem *inPort);
    Q_INVOKABLE void removeEdge(qan::Edge *edge);
    const QList<QPointer<Edge>> &getEdges() const { return m_edges; }
    //! The edges as a list for QML (the screens restyle some of them).
    Q_INVOKABLE QVariantList edgesList() const;
    int edgeCount() const { return m_edges.size(); }

    // Stacking of the node and edge items.
    //! Puts \a item below every node and edge item of the graph.
    Q_INVOKABLE void sendToBack(QQuickItem *item);
    //! Puts \a item above every node and edge item of the graph.
    Q_INVOKABLE void sendToFront(QQuickItem *item);
    //! The highest z given to an item so far.
    qreal maxZ() const { return m_maxZ; }

    //! The bounding rectangle of every node and edge item, in the graph's coordinates.
    QRectF contentRect() const;

signals:
    void selectionPolicyChanged();
    void multipleSelectionEnabledChanged();
    void selectionWeightChanged();
    void selectionColorChanged();
    void selectionDelegateChanged();
    void nodeDelegateChanged();
    void edgeDelegateChanged();
    void portDelegateChanged();
    void defaultEdgeStyleChanged();
    void selectionChanged();
    void topologyChanged();

    void nodeClicked(qan::Node *node, QPointF pos);
    void nodeRightClicked(qan::Node *node, QPointF pos);
    void nodeDoubleClicked(qan::Node *node, QPointF pos);
    void nodeInserted(qan::Node *node);
    void nodeRemoved(qan::Node *node);
    void edgeInserted(qan::Edge *edge);
    void edgeRemoved(qan::Edge *edge);

protected:
    using NodeFactory = std::function<Node *()>;
    using NodeDelegateGetter = QQmlComponent *(*)(QQmlEngine &, QObject *);
    using EdgeFactory = std::function<Edge *()>;
    using EdgeDelegateGetter = QQmlComponent *(*)(QQmlEngine &, QObject *);

    Node *insertNodeOf(
        const NodeFactory &factory, NodeDelegateGetter classDelegate, QQmlComponent *delegate, NodeStyle *style);
    Edge *insertEdgeOf(const EdgeFactory &factory, EdgeDelegateGetter classDelegate, Node *source, Node *destination,
        QQmlComponent *delegate);

private:
    friend class NodeItem;
    enum class ItemRemoval { Now, Deferred };
    void removeAll(ItemRemoval removal);
    void retireItemOf(Node &node);
    void retireItemOf(Edge &edge);
    //! Called by a node item on a click: applies the selection policy.
    void nodeItemClicked(NodeItem &item, Qt::KeyboardModifiers modifiers);
    //! Begins an item of \a component as a child of the graph; the caller completes its creation.
    QQuickItem *createItem(QQmlComponent &component);
    void updateSelectionFrame(NodeItem &item);
    void raiseNewItem(QQuickItem &item);
    void setItemSelected(Node &node, bool selected);

    QList<QPointer<Node>> m_nodes;
    QList<QPointer<Edge>> m_edges;
    SelectedNodes m_selectedNodes;
    SelectionPolicy m_selectionPolicy = SelectionPolicy::SelectOnClick;
    bool m_multipleSelection = false;
    qreal m_selectionWeight = 3.0;
    QColor m_selectionColor = QColor(16, 61, 107);
    QPointer<QQmlComponent> m_selectionDelegate;
    QPointer<QQmlComponent> m_nodeDelegate;
    QPointer<QQmlComponent> m_edgeDelegate;
    QPointer<QQmlComponent> m_portDelegate;
    EdgeStyle *m_ownEdgeStyle;
    QPointer<EdgeStyle> m_defaultEdgeStyle;
    NodeStyle *m_defaultNodeStyle;
    qreal m_maxZ = 0.0;
    qreal m_minZ = 0.0;
};

} // namespace qan
