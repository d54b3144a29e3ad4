/*
 * Parent pointers and child lists are stored and changed separately: row() and depth() start from
 * the parent pointer, ownership follows the list, so code that attaches or detaches an item must
 * update both sides.
 */
#include <station/workplace/topology/tree_item.h>

TreeItem::TreeItem(const QVariant &data)
    : m_data(data)
{
}

TreeItem::~TreeItem()
{
    // The parent's list is not touched here, so detach an attached item with removeChild() before
    // deleting it alone.
    qDeleteAll(m_children);
}

TreeItem *TreeItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int TreeItem::depth() const
{
    int depth = 0;
    for (const TreeItem *ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        ++depth;
    return depth;
}

int TreeItem::row() const
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<TreeItem *>(this));
}

void TreeItem::appendChild(TreeItem *child)
{
    if (!child || m_children.contains(child))
        return;
    m_children.append(child);
}

void TreeItem::removeChild(TreeItem *child)
{
    if (!child)
        return;
    m_children.removeAll(child);
}
