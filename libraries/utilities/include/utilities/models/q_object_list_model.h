#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QModelIndex>
#include <QQmlEngine>
#include <QScopedValueRollback>
#include <QSharedPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

#include <type_traits>

/*!
 * \file
 * Object-list models: the list models behind every list of objects that QML
 * shows.
 *
 * A model holds shared pointers to QObject items of one class \c T, shows
 * each item to QML delegates as the role "modelData" and answers a small
 * fixed QML interface: \c length, \c isEmpty, \c header(section),
 * \c item(i) and the signal \c changed(). A proxy over it filters rows by
 * property values and sorts them by a named property.
 *
 * Q_OBJECT classes cannot be templates, so the behaviour lives in the
 * templates QObjectListModelBase and QObjectListModelProxy, and each item
 * class gets its concrete pair declared next to it with the body macros:
 *
 * \code
 * class UTILSLIB_EXPORT OLM_FileInfo : public __qobjectsqmllist::QObjectListModelBase<FileInfo>
 * {
 *     Q_OBJECT
 *     D_OBJECT_LIST_MODEL
 * };
 *
 * class UTILSLIB_EXPORT OLPM_FileInfo : public __qobjectsqmllist::QObjectListModelProxy<FileInfo>
 * {
 *     Q_OBJECT
 *     D_OBJECT_LIST_PROXY_MODEL
 * };
 * \endcode
 *
 * Q_OBJECT stays in the declaration itself so that AUTOMOC finds the class;
 * moc expands the body macro.
 *
 * An item class with named roles provides
 * \c{static const QList<RoleDefinition> &getRoleDefinitions()} and the
 * public static counters \c{int m_lastRoleIndex} (starting at Qt::UserRole)
 * and \c{int m_lastColumnIndex} (starting at -1), from which
 * makeRoleDefinition() numbers its roles. Item classes without named roles
 * declare nothing: their models show the items through "modelData" only.
 *
 * Models and proxies take no locks: they are changed and read on the thread
 * that owns them, the user-interface thread for every model shown in QML.
 */
namespace __qobjectsqmllist {

//! The role name under which QML delegates reach the item itself.
inline constexpr char ITEM_ROLE_NAME[] = "modelData";
//! The item role. It is never a named role: named roles start above it.
inline constexpr int ITEM_ROLE = Qt::UserRole;
//! The role that a property name without role definition reads: the first named role of a class.
inline constexpr int FALLBACK_ROLE = Qt::UserRole + 1;
//! The parent of every row of a list model.
inline const QModelIndex ROOT_MODEL_INDEX;
//! The QML module in which item classes register themselves and their models.
inline constexpr char QML_MODULE_URI[] = "App";

//! One named role of an item class.
struct RoleDefinition
{
    //! The item's Qt property that the role reads.
    QString propertyName;
    //! The role number, above ITEM_ROLE.
    int role;
    //! The header section that shows the role, or -1.
    int column;
    //! The section's title; when empty, propertyName is the title.
    QString headerText;
};

/*!
 * Makes the next role definition of the item class \c T from its counters:
 * the role number is \c{++T::m_lastRoleIndex} and, for a header column,
 * the column is \c{++T::m_lastColumnIndex}; other roles get the column -1.
 * Call it only while building the class's definitions, once per process.
 */
template<class T>
RoleDefinition makeRoleDefinition(
    const QString &propertyName, bool isColumn = false, const QString &headerText = QString())
{
    const int role = ++T::m_lastRoleIndex;
    const int column = isColumn ? ++T::m_lastColumnIndex : -1;
    return RoleDefinition { propertyName, role, column, headerText };
}

template<class T, class = void>
struct RoleDefinitionsOf
{
    static const QList<RoleDefinition> &get()
    {
        static const QList<RoleDefinition> none;
        return none;
    }
};

template<class T>
struct RoleDefinitionsOf<T, std::void_t<decltype(T::getRoleDefinitions())>>
{
    static const QList<RoleDefinition> &get() { return T::getRoleDefinitions(); }
};

//! The role definitions of \c T: its getRoleDefinitions(), or an empty list for a class that has none.
template<class T>
const QList<RoleDefinition> &roleDefinitions()
{
    return RoleDefinitionsOf<T>::get();
}

//! The role that reads the property \a propertyName of a \c T, FALLBACK_ROLE when no definition names it.
template<class T>
int roleOfProperty(const QString &propertyName)
{
    for (const RoleDefinition &definition : roleDefinitions<T>()) {
        if (definition.propertyName == propertyName)
            return definition.role;
    }
    return FALLBACK_ROLE;
}

/*!
 * Registers, once per process and in QML_MODULE_URI 1.0, the item class
 * \c Item as a creatable type and each of \c Models as an uncreatable type
 * ("interface"), all under their C++ class names. Item classes call it from
 * their registerClass(); later calls register nothing.
 */
template<class Item, class... Models>
void registerQmlTypesOnce()
{
    static const bool registered = [] {
        qmlRegisterType<Item>(QML_MODULE_URI, 1, 0, Item::staticMetaObject.className());
        (qmlRegisterUncreatableType<Models>(
             QML_MODULE_URI, 1, 0, Models::staticMetaObject.className(), QStringLiteral("interface")),
            ...);
        return true;
    }();
    Q_UNUSED(registered)
}

/*!
 * The list model over shared pointers to items of class \c T, in display
 * order.
 *
 * The model shares the items with their other holders and never deletes
 * one that is held elsewhere. A null pointer in the list reads as an
 * invalid value. Concrete models (OLM_<T>, declared with
 * D_OBJECT_LIST_MODEL) implement emitChanged() by emitting \c changed(),
 * which follows every change of the rows.
 */
template<class T>
class QObjectListModelBase : public QAbstractListModel
{
public:
    explicit QObjectListModelBase(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

    //! The number of items at the root; the rows have no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.size();
    }

    /*!
     * The item's property named by the first role definition of \a role,
     * the item itself as a QObject* for ITEM_ROLE, and an invalid value for
     * any other role, a row outside the list or a null item.
     */
    QVariant data(const QModelIndex &index, int role) const override
    {
        T *item = itemAtRow(index.row());
        if (!item)
            return QVariant();
        for (const RoleDefinition &definition : roleDefinitions<T>()) {
            if (definition.role == role)
                return item->property(definition.propertyName.toUtf8().constData());
        }
        if (role == ITEM_ROLE)
            return QVariant::fromValue(static_cast<QObject *>(item));
        return QVariant();
    }

    /*!
     * The title of the horizontal section \a section: the header text of the
     * role definition with that column. Invalid for a vertical header, a
     * section without definition, or while the model has no item. Every
     * \a role gets the same answer.
     */
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        Q_UNUSED(role)
        // Column -1 marks the roles that are no column. A proxy asked for a
        // section past its single column maps it to -1, which must not find
        // the first such role's title.
        if (m_items.isEmpty() || orientation != Qt::Horizontal || section < 0)
            return QVariant();
        for (const RoleDefinition &definition : roleDefinitions<T>()) {
            if (definition.column == section)
                return definition.headerText.isEmpty() ? definition.propertyName : definition.headerText;
        }
        return QVariant();
    }

    /*!
     * Qt's default role names and "modelData" for ITEM_ROLE. The named roles
     * are left out on purpose: delegates read the item's properties through
     * modelData; the named roles serve data(), headerData() and the proxy.
     */
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractListModel::roleNames();
        names.insert(ITEM_ROLE, QByteArray(ITEM_ROLE_NAME));
        return names;
    }

    //! Emits the concrete model's changed() signal; owners call it after replacing m_items.
    virtual void emitChanged() = 0;

    //! Adds \a item as the last row.
    void append(const QSharedPointer<T> &item)
    {
        const int row = m_items.size();
        beginInsertRows(ROOT_MODEL_INDEX, row, row);
        m_items.append(item);
        endInsertRows();
        emitChanged();
    }

    //! Removes every item, dropping the model's share of each.
    void clear() { setItems(QList<QSharedPointer<T>>()); }

    //! Removes the item at \a i. A position outside the list changes and emits nothing.
    void removeAt(int i)
    {
        if (i < 0 || i >= m_items.size())
            return;
        beginRemoveRows(ROOT_MODEL_INDEX, i, i);
        m_items.removeAt(i);
        endRemoveRows();
        emitChanged();
    }

    //! Replaces the whole list by \a items in one model reset.
    void setItems(const QList<QSharedPointer<T>> &items)
    {
        beginResetModel();
        m_items = items;
        endResetModel();
        emitChanged();
    }

    //! The number of items (the QML property \c length).
    int length() const { return m_items.size(); }
    //! 1 when there is no item, else 0 (the QML property \c isEmpty, an int for QML's sake).
    int isEmpty() const { return m_items.isEmpty() ? 1 : 0; }

    // Owners that replace m_items in place bracket the change with these,
    // then call emitChanged().
    using QAbstractListModel::beginResetModel;
    using QAbstractListModel::endResetModel;

    /*!
     * The items in display order. Owners read items through it and may
     * replace the whole list between beginResetModel() and endResetModel();
     * every other change goes through append(), removeAt() or clear() so
     * that views are told.
     */
    QList<QSharedPointer<T>> m_items;

protected:
    //! The item at \a i for QML: a T* that the QML engine never deletes, or invalid.
    QVariant itemForQml(int i) const
    {
        T *item = itemAtRow(i);
        if (!item)
            return QVariant();
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
        return QVariant::fromValue(item);
    }

private:
    T *itemAtRow(int row) const { return row >= 0 && row < m_items.size() ? m_items.at(row).data() : nullptr; }
};

/*!
 * A filtering and sorting proxy over an object-list model of items of
 * class \c T.
 *
 * Filters map a property name to a wanted value; a row passes when all
 * filters match (FilterMatchAll, the default) or when one does
 * (FilterMatchAny). A property name reads the role of its definition, or
 * FALLBACK_ROLE when none names it. Concrete proxies (OLPM_<T>, declared
 * with D_OBJECT_LIST_PROXY_MODEL) implement emitChanged() by emitting
 * \c changed(), once after each filter or sort change and after each row
 * change that reaches the proxy from its source.
 *
 * The owner sets the source model with setSourceModel() and usually the
 * filter and sort case sensitivity.
 */
template<class T>
class QObjectListModelProxy : public QSortFilterProxyModel
{
public:
    enum FilterMatchMode {
        FilterMatchAll = 0, //!< every filter must match
        FilterMatchAny = 1, //!< one matching filter suffices
    };

    explicit QObjectListModelProxy(QObject *parent = nullptr)
        : QSortFilterProxyModel(parent)
    {
        setDynamicSortFilter(true);
        // Rows also come and go with the source model; QML bindings on
        // length and isEmpty must hear of those too.
        const auto rowsChanged = [this] {
            if (!m_changingRows)
                emitChanged();
        };
        connect(this, &QAbstractItemModel::rowsInserted, this, rowsChanged);
        connect(this, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
        connect(this, &QAbstractItemModel::modelReset, this, rowsChanged);
    }

    /*!
     * Whether the source row passes the filters. The filters are taken in
     * ascending order of their property names. A filter matches a valid
     * value that is a string containing the wanted text; else a value that
     * converts to a boolean and equals the wanted value read as a boolean;
     * else a value that converts to a string containing the wanted text;
     * else any valid value. Texts are compared with the filter case
     * sensitivity; an empty wanted text matches every valid string.
     */
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (m_filters.isEmpty())
            return true;
        const QModelIndex index = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
        const bool matchAny = m_matchMode != FilterMatchAll;
        for (auto filter = m_filters.cbegin(); filter != m_filters.cend(); ++filter) {
            const bool match = matches(index.data(roleOfProperty<T>(filter.key())), filter.value());
            if (match == matchAny)
                return matchAny;
        }
        return !matchAny;
    }

    //! Emits the concrete proxy's changed() signal.
    virtual void emitChanged() = 0;

    //! Sorts the rows in ascending order of the property \a propertyName.
    void setSortField(const QString &propertyName)
    {
        changeRows([&] {
            m_sortField = propertyName;
            setSortRole(roleOfProperty<T>(propertyName));
            sort(0, Qt::AscendingOrder);
        });
    }
    //! The property the rows are sorted by (the QML property \c sortField).
    QString sortField() const { return m_sortField; }

    //! Re-sorts column 0 in \a order (the QML property \c sortOrder).
    void setSortOrder(Qt::SortOrder order)
    {
        changeRows([&] { sort(0, order); });
    }

    //! Sets the filter of the property \a propertyName to \a value, replacing an earlier one.
    void setFilterValue(const QString &propertyName, const QVariant &value)
    {
        changeRows([&] {
            m_filters.insert(propertyName, value);
            invalidateFilter();
        });
    }

    //! Removes every filter; with no filter set it does nothing.
    void clearFilters()
    {
        if (m_filters.isEmpty())
            return;
        changeRows([&] {
            m_filters.clear();
            invalidateFilter();
        });
    }

    //! Filters the rows again; owners connect it to their own signals that announce a changed list.
    void forceUpdate()
    {
        changeRows([&] { invalidateFilter(); });
    }

    //! The filters, from property name to wanted value.
    QMap<QString, QVariant> filters() const { return m_filters; }

    //! The match mode: FilterMatchAll (0) or any other value for "any".
    int matchMode() const { return m_matchMode; }
    void setMatchMode(int mode)
    {
        if (mode == m_matchMode)
            return;
        changeRows([&] {
            m_matchMode = mode;
            invalidateFilter();
        });
    }

    //! The number of rows that pass the filters (the QML property \c length).
    int length() const { return rowCount(); }
    //! 1 when no row passes the filters, else 0 (the QML property \c isEmpty).
    int isEmpty() const { return rowCount() == 0 ? 1 : 0; }

private:
    // Runs a change of the rows and then emits changed() once, however many
    // row signals the change itself gives.
    template<class Change>
    void changeRows(Change &&change)
    {
        {
            const QScopedValueRollback<bool> changing(m_changingRows, true);
            change();
        }
        emitChanged();
    }

    bool matches(const QVariant &value, const QVariant &wanted) const
    {
        if (!value.isValid())
            return false;
        const bool isText = value.userType() == QMetaType::QString;
        if (!isText && value.canConvert<bool>())
            return value == QVariant(wanted.toBool());
        if (isText || value.canConvert<QString>())
            return value.toString().contains(wanted.toString(), filterCaseSensitivity());
        return true;
    }

    QMap<QString, QVariant> m_filters;
    int m_matchMode = FilterMatchAll;
    QString m_sortField;
    bool m_changingRows = false;
};

} // namespace __qobjectsqmllist

// The part of the QML interface that models and proxies share.
#define D_OBJECT_LIST_INTERFACE_                                                                                       \
    Q_PROPERTY(int length READ length NOTIFY changed)                                                                  \
    Q_PROPERTY(int isEmpty READ isEmpty NOTIFY changed)                                                                \
public:                                                                                                                \
    Q_INVOKABLE QVariant header(int section) const                                                                     \
    {                                                                                                                  \
        return headerData(section, Qt::Horizontal, Qt::DisplayRole);                                                   \
    }                                                                                                                  \
    void emitChanged() override                                                                                        \
    {                                                                                                                  \
        Q_EMIT changed();                                                                                              \
    }                                                                                                                  \
Q_SIGNALS:                                                                                                             \
    void changed();

/*!
 * The body of a concrete object-list model OLM_<T>, after its Q_OBJECT:
 * the signal \c changed(), the invokables \c header and (protected)
 * \c item, the properties \c length and \c isEmpty, and emitChanged().
 */
#define D_OBJECT_LIST_MODEL                                                                                            \
    D_OBJECT_LIST_INTERFACE_                                                                                           \
public:                                                                                                                \
    using QObjectListModelBase::QObjectListModelBase;                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    Q_INVOKABLE QVariant item(int i) const                                                                             \
    {                                                                                                                  \
        return itemForQml(i);                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

/*!
 * The body of a concrete object-list proxy OLPM_<T>, after its Q_OBJECT:
 * the signal \c changed(), the invokable \c header, the properties
 * \c length, \c isEmpty, \c sortField and \c sortOrder, and emitChanged().
 */
#define D_OBJECT_LIST_PROXY_MODEL                                                                                      \
    D_OBJECT_LIST_INTERFACE_                                                                                           \
                                                                                                                       \
public:                                                                                                                \
    Q_PROPERTY(QString sortField READ sortField NOTIFY changed)                                                        \
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY changed)                               \
    using QObjectListModelProxy::QObjectListModelProxy;                                                                \
                                                                                                                       \
private:
