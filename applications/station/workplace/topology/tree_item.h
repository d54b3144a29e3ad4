#pragma once

#include <QVariant>
#include <QVector>

/*!
 * One node of a TreeModel: a value and the child items it owns.
 *
 * Deleting an item deletes its whole subtree. A pointer occurs at most
 * once among the children of one item. Not a QObject; main thread only.
 */
class TreeItem
{
public:
    TreeItem() = default;
    explicit TreeItem(const QVariant &data);
    virtual ~TreeItem();
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    //! The parent, null for the root and for an item not yet attached.
    TreeItem *parentItem() const { return m_parent; }
    //! Sets the parent pointer only; no child list changes.
    void setParentItem(TreeItem *parent) { m_parent = parent; }

    //! The child at \a row, or null outside 0 … childCount() - 1.
    TreeItem *child(int row) const;
    int childCount() const { return m_children.size(); }

    //! The row's value: a JsonEntry in the parameter trees.
    QVariant data() const { return m_data; }
    void setData(const QVariant &data) { m_data = data; }

    bool isLeaf() const { return m_children.isEmpty(); }
    //! The number of ancestors: 1 for a top-level item under the root.
    int depth() const;
    //! 0 without parent; otherwise the position among the parent's children, -1 when not found there.
    int row() const;

    //! Appends \a child; null, or a child already there, changes nothing. The item then owns it.
    void appendChild(TreeItem *child);
    //! Removes every occurrence of \a child without deleting it; the caller owns it again.
    void removeChild(TreeItem *child);

private:
    QVariant m_data;
    TreeItem *m_parent = nullptr;
    QVector<TreeItem *> m_children;
};
