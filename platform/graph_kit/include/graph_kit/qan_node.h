#pragma once

#include <graph_kit/graph_kit_global.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QQmlComponent;
class QQmlEngine;

namespace qan {

class Graph;
class NodeItem;
class NodeStyle;

/*!
 * A node of a graph: the data side, which the graph owns. What the user
 * sees is its item (getItem()), made from a QML delegate when the node is
 * inserted (Graph::insertNode()). Derive from it for nodes that carry data
 * of their own, and give the derived class a static delegate() that names
 * its QML component.
 */
class GRAPH_KIT_EXPORT Node : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ getLabel WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(qan::NodeItem *item READ getItem NOTIFY itemChanged)
    Q_PROPERTY(qan::Graph *graph READ getGraph CONSTANT)
    Q_PROPERTY(qan::NodeStyle *style READ getStyle NOTIFY styleChanged)

public:
    explicit Node(QObject *parent = nullptr);
    ~Node() override;

    //! The kit's default node component ("qrc:/GraphKit/Node.qml"), one per engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);

    NodeItem *getItem() const;
    void setItem(NodeItem *item);

    Graph *getGraph() const;
    void setGraph(Graph *graph);

    QString getLabel() const { return m_label; }
    void setLabel(const QString &label);

    NodeStyle *getStyle() const;
    void setStyle(NodeStyle *style);

signals:
    void labelChanged();
    void itemChanged();
    void styleChanged();

private:
    QPointer<NodeItem> m_item;
    QPointer<Graph> m_graph;
    QPointer<NodeStyle> m_style;
    QString m_label;
};

} // namespace qan
