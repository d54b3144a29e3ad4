#pragma once

#include <graph_kit/graph_kit_global.h>

#include <graph_kit/qan_node_item.h>

#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace qan {

/*!
 * A port: an anchor on a side of a node item where edges start or end
 * (Graph::bindEdge()). The node item keeps it on its dock; its centre is
 * the end point of the edges bound to it.
 */
class GRAPH_KIT_EXPORT PortItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString label READ getLabel WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(Type type READ getType WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(qan::NodeItem::Dock dockType READ getDockType WRITE setDockType NOTIFY dockTypeChanged)
    Q_PROPERTY(qan::NodeItem *nodeItem READ getNodeItem NOTIFY nodeItemChanged)

public:
    //! Whether edges leave the port, enter it, or both.
    enum class Type { In, Out, InOut };
    Q_ENUM(Type)

    explicit PortItem(QQuickItem *parent = nullptr);

    QString getId() const { return m_id; }
    void setId(const QString &id);
    QString getLabel() const { return m_label; }
    void setLabel(const QString &label);
    Type getType() const { return m_type; }
    void setType(Type type);
    NodeItem::Dock getDockType() const { return m_dockType; }
    void setDockType(NodeItem::Dock dock);
    NodeItem *getNodeItem() const;
    void setNodeItem(NodeItem *item);

    /*!
     * Makes the port an anchor nobody sees or touches: 1 by 1, transparent,
     * at z 0 and invisible. Edges bound to it still end at its centre.
     */
    Q_INVOKABLE void hide();

signals:
    void idChanged();
    void labelChanged();
    void typeChanged();
    void dockTypeChanged();
    void nodeItemChanged();

private:
    QString m_id;
    QString m_label;
    Type m_type = Type::InOut;
    NodeItem::Dock m_dockType = NodeItem::Dock::Left;
    QPointer<NodeItem> m_nodeItem;
};

//! The port of a node; the kit has one class for both roles.
using Port = PortItem;

} // namespace qan
