/*
 * Holds the state of a node's port and tells listeners of real changes only: a setter given the
 * value already held returns without a signal, and otherwise the member is stored first, so a slot
 * reads the new value.
 */
#include <graph_kit/qan_port_item.h>

namespace qan {

PortItem::PortItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setSize(QSizeF(9.0, 9.0));
}

void PortItem::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void PortItem::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void PortItem::setType(Type type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

void PortItem::setDockType(NodeItem::Dock dock)
{
    if (m_dockType == dock)
        return;
    m_dockType = dock;
    emit dockTypeChanged();
}

NodeItem *PortItem::getNodeItem() const
{
    return m_nodeItem;
}

void PortItem::setNodeItem(NodeItem *item)
{
    if (m_nodeItem == item)
        return;
    m_nodeItem = item;
    emit nodeItemChanged();
}

void PortItem::hide()
{
    // One pixel, not zero: edges stay bound to the hidden port.
    setWidth(1.0);
    setHeight(1.0);
    setOpacity(0.0);
    setZ(0.0);
    setVisible(false);
}

} // namespace qan
