#pragma once

#include <QAbstractItemModel>
#include <QJSValue>
#include <QModelIndex>
#include <QVariant>

class TreeItem;

/*!
 * A one-column tree of variant values for the QML tree view: the channels,
 * parameters and presets of the element selected in the topology editor.
 *
 * The model owns one root item, never exposed as an index; its children
 * are the top-level rows. An index carries the item pointer as its
 * internal pointer and is valid until the next clear().
 *
 * Filling follows Qt's model contract: addItem() and removeItem() announce
 * only the rows they move, clear() is a model reset, and updateLayout()
 * (which the filler calls once a tree is loaded) is a whole
 * layoutAboutToBeChanged()/layoutChanged() pair, on which the QML views
 * re-read their rows. clear() also ends with layoutChanged() for them.
 */
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY layoutChanged)

public:
    explicit TreeModel(QObject *parent = nullptr);
    ~TreeModel() override;

    //! Registers the model type for QML and the JsonEntry meta-type, once.
    static void registerClass();

    //! The root item, for filling the tree.
    TreeItem *rootItem() const { return m_root; }
    /*!
     * Makes \a item the last child of \a parent, moving it from its present
     * parent when it has one (under the same parent it moves to the end).
     * A null item or parent is logged and changes nothing. The model owns
     * the item from then on.
     */
    void addItem(TreeItem *parent, TreeItem *item);
    //! addItem(rootItem(), item); a null item changes nothing.
    void addTopLevelItem(TreeItem *item);
    //! Detaches \a item from its parent without deleting it; the caller owns it again.
    void removeItem(TreeItem *item);
    //! Announces a whole layout change; call once after a tree is loaded.
    void updateLayout();

    //! True while the root has no children.
    bool isEmpty() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex &index) const override;
    /*!
     * For QML, data(index): the row's value (a JsonEntry in the parameter
     * trees); an invalid variant for an invalid index.
     */
    Q_INVOKABLE QVariant data(const QModelIndex &index) const;
    /*!
     * For item views: the display role gives the row's value as text (a
     * JsonEntry's key), as Qt's model contract wants of it; any other role
     * an invalid variant.
     */
    QVariant data(const QModelIndex &index, int role) const override;
    //! Replaces the item's value whatever the role and emits dataChanged() with the edit role.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    //! The nesting level: 0 for a top-level row and for an invalid index.
    Q_INVOKABLE int depth(const QModelIndex &index) const;
    //! An edit request from the view: emits sigEditIndex() and nothing else.
    Q_INVOKABLE void editIndex(const QModelIndex &index, const QModelIndex &parentIndex, const QJSValue &itemData);
    //! Empties the tree (model reset, then layoutChanged()).
    Q_INVOKABLE void clear();
    //! The invalid index, which stands for the root.
    Q_INVOKABLE QModelIndex rootIndex() const { return QModelIndex(); }

Q_SIGNALS:
    void sigEditIndex(const QModelIndex &index, const QModelIndex &parentIndex, const QJSValue &itemData);

private:
    TreeItem *itemOf(const QModelIndex &index) const;
    QModelIndex indexOf(TreeItem *item) const;

    TreeItem *m_root;
};
