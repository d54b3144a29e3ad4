#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

class QSqlDatabase;
class QSqlQuery;

//! One product row of the products catalogue: a device or a compatible tool.
struct ProductEntry
{
    int id = 0;
    QString parent_name;
    QString child_name;
    //! The manufacturer's name.
    QString name;
    QString reference;
    QString info;
    //! The maximum number of tools a device carries; 0 or less: no limit.
    int max_children = 0;
    QString item_num;
    QString family_name;
    QString plugin_name;
    QString icon;
    //! A file name in the products icons folder.
    QString image;
    //! Six hexadecimal digits.
    QString color;
    QString plugin_code_name;
    //! The plug-in id in braces.
    QString plugin_uuid;
    int link_plugin_id = 0;
    //! The link plug-in's id as stored, without added braces.
    QString link_plugin_uuid;
    QString opType;
    QString opRev;
};

/*!
 * A list of product rows in catalogue order, with lookups by plug-in id and
 * by reference (for a key that occurs twice the later row wins).
 *
 * Roles are the small integers 0 … 17 (not counted from Qt::UserRole),
 * named after the fields: id, parent_name, child_name, name, reference,
 * info, max_children, item_num, family_name, plugin_name, icon, image,
 * color, plugin_code_name, plugin_uuid, link_plugin_uuid, opType, opRev.
 */
class ProductModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = 0,
        ParentNameRole,
        ChildNameRole,
        NameRole,
        ReferenceRole,
        InfoRole,
        MaxChildrenRole,
        ItemNumRole,
        FamilyNameRole,
        PluginNameRole,
        IconRole,
        ImageRole,
        ColorRole,
        PluginCodeNameRole,
        PluginUuidRole,
        LinkPluginUuidRole,
        OpTypeRole,
        OpRevRole,
        LastRole = OpRevRole
    };

    explicit ProductModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    //! Removes every row (a model reset).
    void clearItems();
    //! Appends one row and enters it in both lookups.
    void Append(const ProductEntry &entry);

    //! The row of that plug-in id, or an empty row.
    ProductEntry getProduct(const QString &pluginUuid) const;
    //! The row of that reference, or an empty row.
    ProductEntry getProductFromReference(const QString &reference) const;
    //! The image of the row of that plug-in id, or empty.
    QString getProductImage(const QString &pluginUuid) const;

private:
    QVector<ProductEntry> m_rows;
    QHash<QString, int> m_byPluginUuid;
    QHash<QString, int> m_byReference;
};

/*!
 * The text filter of a product list: a row passes when the wildcard
 * pattern (case-insensitive, not anchored) is found in its manufacturer
 * name, reference, info or family name. Rows of the on-board GPIO driver,
 * the station's own I/O, never pass.
 */
class ProductFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProductFilterProxyModel(QObject *parent = nullptr);

    //! Sets the pattern and filters again; an empty text passes every row but the GPIO driver's.
    void setPattern(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QRegExp m_pattern;
    QList<int> m_roles;
};

/*!
 * The products catalogue: the SQLite file "products_database.db",
 * delivered with the station and only read here.
 *
 * Construction opens the file read-only on a connection of its own, copies
 * the devices (products that sit directly on the station product and have
 * no device plug-in) and the tools (every compatible pair whose parent is
 * another product) into two in-memory lists, reads the database version,
 * closes the file and publishes the filtered lists as the QML context
 * properties "devicesModel" and "toolsModel". A missing file publishes
 * nothing; a file that cannot be opened publishes two empty lists.
 *
 * The current language's code selects the translated columns; only a code
 * of two or three ASCII letters is put into the statements, any other
 * falls back to "en".
 */
class ProductsDatabase : public QObject
{
    Q_OBJECT

public:
    explicit ProductsDatabase(const QString &path, QObject *parent = nullptr);
    ~ProductsDatabase() override;

    ProductEntry getDevice(const QString &pluginUuid) const;
    ProductEntry getTool(const QString &pluginUuid) const;
    ProductEntry getDeviceFromReference(const QString &reference) const;
    ProductEntry getToolFromReference(const QString &reference) const;
    QString getDeviceImage(const QString &pluginUuid) const;
    QString getToolImage(const QString &pluginUuid) const;

    void filterDevicesByText(const QString &text);
    void filterToolsByText(const QString &text);
    //! Keeps the tool rows whose parent_name contains \a parentName (case-sensitive); "" keeps all.
    void filterToolsByParent(const QString &parentName);

    //! The version row of the file, empty when none was read.
    QString databaseVersion() const { return m_version; }

    //! "devicesModel": the device text filter.
    QAbstractItemModel *devicesModel() const;
    //! "toolsModel": the tool text filter.
    QAbstractItemModel *toolsModel() const;

    //! \a code when it is two or three ASCII letters, else "en".
    static QString sqlLanguageCode(const QString &code);
    //! The device (\a devices) or tool statement for the language \a languageCode.
    static QString productsStatement(bool devices, const QString &languageCode);

private:
    void load(const QString &path);
    void readProducts(QSqlQuery &query, QSqlDatabase &database, ProductModel &model);
    void chainProxies();
    void publish();

    ProductModel m_deviceModel;
    ProductModel m_toolModel;
    QSortFilterProxyModel m_deviceProxy;
    ProductFilterProxyModel m_deviceTextFilter;
    QSortFilterProxyModel m_toolParentFilter;
    ProductFilterProxyModel m_toolTextFilter;
    QString m_version;
};
