#pragma once

#include <graph_kit/graph_kit_global.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QQmlComponent;
class QQmlEngine;

namespace qan {

class EdgeItem;
class EdgeStyle;
class Graph;
class Node;

/*!
 * An edge of a graph from a source node to a destination node: the data
 * side, which the graph owns; its item (getItem()) paints it. Derive from it
 * for edges that carry data of their own, with a static delegate() that
 * names their QML component.
 */
class GRAPH_KIT_EXPORT Edge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ getLabel WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(bool locked READ getLocked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(qan::EdgeItem *item READ getItem NOTIFY itemChanged)
    Q_PROPERTY(qan::Node *source READ getSource CONSTANT)
    Q_PROPERTY(qan::Node *destination READ getDestination CONSTANT)
    Q_PROPERTY(qan::EdgeStyle *style READ getStyle WRITE setStyle NOTIFY styleChanged)

public:
    explicit Edge(QObject *parent = nullptr);
    ~Edge() override;

    //! The kit's default edge component ("qrc:/GraphKit/Edge.qml"), one per engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);

    EdgeItem *getItem() const;
    void setItem(EdgeItem *item);

    Graph *getGraph() const;
    Node *getSource() const;
    Node *getDestination() const;
    //! Called by the graph when it enters the edge in its topology.
    void setEnds(Graph *graph, Node *source, Node *destination);

    QString getLabel() const { return m_label; }
    void setLabel(const QString &label);

    //! A locked edge can be neither moved nor reconnected by the user.
    bool getLocked() const { return m_locked; }
    void setLocked(bool locked);

    //! The style the edge is drawn with; shared with other edges, never owned.
    EdgeStyle *getStyle() const;
    void setStyle(EdgeStyle *style);

signals:
    void labelChanged();
    void lockedChanged();
    void itemChanged();
    void styleChanged();

private:
    QPointer<EdgeItem> m_item;
    QPointer<Graph> m_graph;
    QPointer<Node> m_source;
    QPointer<Node> m_destination;
    QPointer<EdgeStyle> m_style;
    QString m_label;
    bool m_locked = false;
};

} // namespace qan
