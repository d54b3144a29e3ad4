/*
 * Loads the products catalogue from SQLite into memory once, then serves it as filtered lists and
 * as lookups by plug-in id or reference. Construction drives the whole load: two joined statements
 * fill the device and tool models, the version is read, the connection is dropped, and only then
 * are the proxies chained and published. Tools pass through a parent filter and then a text
 * filter; devices pass through a proxy that accepts every row and then a text filter. Later calls
 * change only the filters, while the lookups read the underlying models and so ignore them.
 */
#include <station/workplace/topology/products_database.h>

#include <station/workplace/topology/context_properties.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/languages_management.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

//! The on-board GPIO driver: the station's own I/O, never offered as a product.
const QString c_onBoardGpioPluginUuid = QStringLiteral("{d387a4f6-109d-4dda-831b-10bd179398b4}");
// Stands for a column name of the translations table. SQL parameters can bind values but not
// column names, so the code is inserted by text replacement.
const QString c_languagePlaceholder = QStringLiteral("{{LANGUAGE}}");

// Indexed directly by role, so the order must follow ProductModel::Role: ReferenceRole is 4 and
// "reference" is at index 4. A role added to the enum needs its name at the same position, or
// roleNames() pairs names wrongly or reads past the end.
const char *const c_roleNames[] = {"id", "parent_name", "child_name", "name", "reference", "info",
                                   "max_children", "item_num", "family_name", "plugin_name", "icon", "image",
                                   "color", "plugin_code_name", "plugin_uuid", "link_plugin_uuid", "opType",
                                   "opRev"};

// Covers the text roles only. The two integer roles, IdRole and MaxChildrenRole, are answered by
// data() before it calls here; the default branch would give them an empty text.
QString textOf(const ProductEntry &entry, int role)
{
    switch (role) {
    case ProductModel::ParentNameRole: return entry.parent_name;
    case ProductModel::ChildNameRole: return entry.child_name;
    case ProductModel::NameRole: return entry.name;
    case ProductModel::ReferenceRole: return entry.reference;
    case ProductModel::InfoRole: return entry.info;
    case ProductModel::ItemNumRole: return entry.item_num;
    case ProductModel::FamilyNameRole: return entry.family_name;
    case ProductModel::PluginNameRole: return entry.plugin_name;
    case ProductModel::IconRole: return entry.icon;
    case ProductModel::ImageRole: return entry.image;
    case ProductModel::ColorRole: return entry.color;
    case ProductModel::PluginCodeNameRole: return entry.plugin_code_name;
    case ProductModel::PluginUuidRole: return entry.plugin_uuid;
    case ProductModel::LinkPluginUuidRole: return entry.link_plugin_uuid;
    case ProductModel::OpTypeRole: return entry.opType;
    case ProductModel::OpRevRole: return entry.opRev;
    default: return QString();
    }
}

} // namespace

// ---- ProductModel ----------------------------------------------------------

ProductModel::ProductModel(QObject *parent)
    : QAbstractListModel(parent)
{
    D_LOG(debug) << "VERBOSE:" << "current language" << LanguagesManagement::getCurrentISO639LanguageCode(QStringLiteral("en"));
}

int ProductModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

QVariant ProductModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // The role check protects the lookup from roles above 17, Qt::UserRole among them. Low
    // built-in roles overlap with these: Qt::DisplayRole is 0 and is therefore answered as IdRole.
    if (row < 0 || row >= m_rows.size() || role < IdRole || role > LastRole)
        return QVariant();
    const ProductEntry &entry = m_rows.at(row);
    if (role == IdRole)
        return entry.id;
    if (role == MaxChildrenRole)
        return entry.max_children;
    return textOf(entry, role);
}

QHash<int, QByteArray> ProductModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int role = IdRole; role <= LastRole; ++role)
        names.insert(role, QByteArray(c_roleNames[role]));
    return names;
}

void ProductModel::clearItems()
{
    beginResetModel();
    m_rows.clear();
    // The lookups hold row numbers, so they are emptied within the same reset as the rows. An
    // entry left behind would make getProduct() index a row that is gone.
    m_byPluginUuid.clear();
    m_byReference.clear();
    endResetModel();
}

void ProductModel::Append(const ProductEntry &entry)
{
    // Taken before the append, the old size is the new row's index: with three rows present, the
    // entry becomes row 3. The lookups can keep this number because rows are only added at the end
    // or cleared all together.
    const int row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(entry);
    m_byPluginUuid.insert(entry.plugin_uuid, row);
    m_byReference.insert(entry.reference, row);
    endInsertRows();
}

ProductEntry ProductModel::getProduct(const QString &pluginUuid) const
{
    // The match is exact and includes the braces that readProducts() adds. A miss gives a default
    // entry, recognisable by its empty plugin_uuid, since a loaded row has at least "{}" there.
    const auto it = m_byPluginUuid.constFind(pluginUuid);
    return it == m_byPluginUuid.constEnd() ? ProductEntry() : m_rows.at(it.value());
}

ProductEntry ProductModel::getProductFromReference(const QString &reference) const
{
    // A tool compatible with several parents has one row for each pair, all with the same
    // reference. The entry found is the last of them, so its parent_name names just one of the
    // possible parents.
    const auto it = m_byReference.constFind(reference);
    return it == m_byReference.constEnd() ? ProductEntry() : m_rows.at(it.value());
}

QString ProductModel::getProductImage(const QString &pluginUuid) const
{
    return getProduct(pluginUuid).image;
}

// ---- ProductFilterProxyModel ------------------------------------------------

ProductFilterProxyModel::ProductFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_pattern(QString(), Qt::CaseInsensitive, QRegExp::Wildcard)
    , m_roles({ProductModel::NameRole, ProductModel::ReferenceRole, ProductModel::InfoRole,
               ProductModel::FamilyNameRole})
{
}

void ProductFilterProxyModel::setPattern(const QString &text)
{
    m_pattern.setPattern(text);
    // The base class does not know m_pattern, so it has to be told to run filterAcceptsRow()
    // again; without this the list would keep showing the old result.
    invalidateFilter();
}

bool ProductFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    // Tested before the pattern, so no search text can bring this row back. The comparison is
    // exact and relies on both sides having braces.
    if (source->data(index, ProductModel::PluginUuidRole).toString() == c_onBoardGpioPluginUuid)
        return false;
    // One matching field is enough. indexIn() searches inside the text, so the pattern "ab*9"
    // accepts the reference "XAB-709". An empty pattern is found at position 0 even in an empty
    // field.
    for (int role : m_roles) {
        if (m_pattern.indexIn(source->data(index, role).toString()) >= 0)
            return true;
    }
    return false;
}

// ---- ProductsDatabase --------------------------------------------------------

ProductsDatabase::ProductsDatabase(const QString &path, QObject *parent)
    : QObject(parent)
{
    load(path);
}

ProductsDatabase::~ProductsDatabase() = default;

QString ProductsDatabase::sqlLanguageCode(const QString &code)
{
    // The code becomes a column name inside the statement: only plain
    // language codes may go there.
    if (code.size() < 2 || code.size() > 3)
        return QStringLiteral("en");
    // isLetter() alone would also accept letters such as "é", hence the ASCII test. "de" is
    // returned unchanged, while "pt_BR" fails on its length and "d1" on its digit, so both become
    // "en". A code that passes may still have no column in the translations table; the statement
    // then fails to prepare and load() leaves that list empty.
    for (const QChar c : code) {
        if (c.unicode() > 0x7f || !c.isLetter())
            return QStringLiteral("en");
    }
    return code;
}

// Gives one row for each compatibility pair, not for each product. parent_name holds the parent's
// model for devices but its reference for tools, which is the text filterToolsByParent() matches.
// The result column names are the ones readProducts() looks up, so renaming one here empties that
// field there. The LEFT JOINs keep a pair whose family, plug-in, translation or manufacturer is
// absent, with NULL in those columns.
QString ProductsDatabase::productsStatement(bool devices, const QString &languageCode)
{
    const QStringList lines = {
        devices ? QStringLiteral("SELECT parents.model AS parent_name,")
                : QStringLiteral("SELECT parents.reference AS parent_name,"),
        QStringLiteral("    children.model AS child_name,"),
        QStringLiteral("    manufacturer.name,"),
        QStringLiteral("    manufacturer.op_type AS opType,"),
        QStringLiteral("    manufacturer.op_rev AS opRev,"),
        QStringLiteral("    children.reference,"),
        QStringLiteral("    children.info,"),
        QStringLiteral("    children.max_children,"),
        QStringLiteral("    children.item_num,"),
        QStringLiteral("    f_trans.{{LANGUAGE}} AS family_name,"),
        QStringLiteral("    p_trans.{{LANGUAGE}} AS plugin_name,"),
        QStringLiteral("    family.icon,"),
        QStringLiteral("    family.image,"),
        QStringLiteral("    family.color,"),
        QStringLiteral("    plugins.name as plugin_code_name,"),
        QStringLiteral("    plugins.uuid as plugin_uuid,"),
        QStringLiteral("    link_plugin_id"),
        QString(),
        QStringLiteral("FROM compatibility"),
        QStringLiteral("LEFT JOIN products as parents ON compatibility.parent_id = parents.id"),
        QStringLiteral("LEFT JOIN products as children ON compatibility.child_id = children.id"),
        QStringLiteral("LEFT JOIN family ON children.family_id = family.id"),
        QStringLiteral("LEFT JOIN translations as f_trans ON family.name_id = f_trans.id"),
        QStringLiteral("LEFT JOIN plugins ON children.plugin_id = plugins.id"),
        QStringLiteral("LEFT JOIN translations as p_trans ON plugins.name_id = p_trans.id"),
        QStringLiteral("LEFT JOIN manufacturer ON children.manufacturer_id = manufacturer.id"),
        devices ? QStringLiteral("WHERE parents.model = \"Halvo Corvel\" AND (children.device_plugin_id = \"\" OR "
                                 "children.device_plugin_id IS NULL)")
                : QStringLiteral("WHERE parents.model != \"Halvo Corvel\""),
        QStringLiteral("ORDER BY manufacturer.name COLLATE NOCASE ASC, children.reference COLLATE NOCASE ASC"),
    };
    QString statement = QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    statement.replace(c_languagePlaceholder, sqlLanguageCode(languageCode));
    return statement;
}

void ProductsDatabase::load(const QString &path)
{
    // Returning here also skips chainProxies() and publish(), so the proxies stay without a source
    // model and the lookups find nothing.
    if (!QFileInfo(path).isFile()) {
        D_LOG(critical) << "Error: the products database file does not exist:" << path;
        return;
    }

    // A connection of its own: the default connection belongs to nobody here.
    const QString connectionName =
        QStringLiteral("ProductsDatabase_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    {
        // The handle and the queries live in this inner block so that they are destroyed before
        // removeDatabase() runs. Qt warns that a connection is still in use, and its queries stop
        // working, if it is removed while they exist.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(path);
        // Connect options take effect only when set before open().
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!database.open()) {
            D_LOG(critical) << "Error: connection with database failed";
        } else {
            D_PLAIN_LOG(debug) << "Database: connection ok";
            const QString language = LanguagesManagement::getCurrentISO639LanguageCode(QStringLiteral("en"));

            QSqlQuery devices(database);
            // Rows are read once from first to last, so the driver need not cache them for moving
            // backwards.
            devices.setForwardOnly(true);
            if (devices.prepare(productsStatement(true, language)) && devices.exec()) {
                m_deviceModel.clearItems();
                readProducts(devices, database, m_deviceModel);
            } else {
                // A failed statement is only logged: its list stays empty, and the steps after it
                // still run.
                D_PLAIN_LOG(debug) << "Device query problem: " << devices.lastError().text();
            }
            devices.finish();

            QSqlQuery tools(database);
            tools.setForwardOnly(true);
            if (tools.prepare(productsStatement(false, language)) && tools.exec()) {
                m_toolModel.clearItems();
                readProducts(tools, database, m_toolModel);
            } else {
                D_PLAIN_LOG(debug) << "Tools query problem: " << tools.lastError().text();
            }
            tools.finish();

            QSqlQuery version(database);
            if (!version.exec(QStringLiteral("SELECT value FROM infos WHERE item = 'Version'"))) {
                D_LOG(critical) << "Error: in query :" << version.lastError().text();
            } else if (version.next()) {
                m_version = version.value(0).toString();
            } else {
                D_LOG(critical) << "Error: Product database version not found at: " << path;
            }
            version.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);

    // Runs after a failed open too, so the models are published even when empty. The lists are
    // already filled at this point, so the proxies start from the final rows.
    chainProxies();
    publish();
}

void ProductsDatabase::readProducts(QSqlQuery &query, QSqlDatabase &database, ProductModel &model)
{
    const QSqlRecord record = query.record();
    // indexOf() returns -1 for a name that is not in the result. The readers in the loop below
    // turn that into an empty text or 0 instead of asking the query for column -1. Resolving the
    // indexes once also avoids a search by name for each row.
    const auto column = [&record](const char *name) { return record.indexOf(QLatin1String(name)); };
    const int parentName = column("parent_name");
    const int childName = column("child_name");
    const int name = column("name");
    const int reference = column("reference");
    const int info = column("info");
    const int maxChildren = column("max_children");
    const int itemNum = column("item_num");
    const int familyName = column("family_name");
    const int pluginName = column("plugin_name");
    const int icon = column("icon");
    const int image = column("image");
    const int color = column("color");
    const int pluginCodeName = column("plugin_code_name");
    const int pluginUuid = column("plugin_uuid");
    const int linkPluginId = column("link_plugin_id");
    const int opType = column("opType");
    const int opRev = column("opRev");

    QSqlQuery linkPlugin(database);
    linkPlugin.setForwardOnly(true);
    // Prepared once, then bound again and run for each product row.
    linkPlugin.prepare(QStringLiteral("SELECT uuid FROM plugins WHERE id = ?"));

    while (query.next()) {
        const auto text = [&query](int i) { return i < 0 ? QString() : query.value(i).toString(); };
        const auto number = [&query](int i) { return i < 0 ? 0 : query.value(i).toInt(); };
        ProductEntry entry;
        entry.parent_name = text(parentName);
        entry.child_name = text(childName);
        entry.name = text(name);
        entry.reference = text(reference);
        entry.info = text(info);
        entry.max_children = number(maxChildren);
        entry.item_num = text(itemNum);
        entry.family_name = text(familyName);
        entry.plugin_name = text(pluginName);
        entry.icon = text(icon);
        entry.image = text(image);
        entry.color = text(color);
        entry.plugin_code_name = text(pluginCodeName);
        // The added braces make the id comparable with c_onBoardGpioPluginUuid and with the lookup
        // keys. A product without a plug-in gets "{}", so such rows share one key in the lookup.
        entry.plugin_uuid = QLatin1Char('{') + text(pluginUuid) + QLatin1Char('}');
        entry.link_plugin_id = number(linkPluginId);
        entry.opType = text(opType);
        entry.opRev = text(opRev);

        // A NULL link id was read as 0. When no plug-in has the id, or the query fails,
        // link_plugin_uuid stays empty and the product is still appended.
        linkPlugin.bindValue(0, entry.link_plugin_id);
        if (linkPlugin.exec()) {
            while (linkPlugin.next())
                entry.link_plugin_uuid = linkPlugin.value(0).toString();
        }
        // Releases the result so the statement can be bound and run again for the next row.
        linkPlugin.finish();
        model.Append(entry);
    }
}

void ProductsDatabase::chainProxies()
{
    m_toolParentFilter.setSourceModel(&m_toolModel);
    // The role has to be named, as a proxy filters on Qt::DisplayRole by default, which is IdRole
    // in this model.
    m_toolParentFilter.setFilterRole(ProductModel::ParentNameRole);
    m_toolParentFilter.setFilterCaseSensitivity(Qt::CaseSensitive);
    m_toolParentFilter.setFilterWildcard(QStringLiteral("*"));
    m_toolTextFilter.setSourceModel(&m_toolParentFilter);
    // The text filter is attached before its source has a model of its own; setting that model
    // next resets the proxy, and the reset passes up the chain.
    m_deviceTextFilter.setSourceModel(&m_deviceProxy);
    m_deviceProxy.setSourceModel(&m_deviceModel);
    m_deviceProxy.setFilterRole(ProductModel::NameRole);
    m_deviceProxy.setFilterWildcard(QStringLiteral("*"));
}

void ProductsDatabase::publish()
{
    // QML receives pointers to members of this object, so the two properties are usable only while
    // it lives.
    TopologyEditor::publishContextProperties({{QStringLiteral("devicesModel"), &m_deviceTextFilter},
                                              {QStringLiteral("toolsModel"), &m_toolTextFilter}});
}

ProductEntry ProductsDatabase::getDevice(const QString &pluginUuid) const { return m_deviceModel.getProduct(pluginUuid); }
ProductEntry ProductsDatabase::getTool(const QString &pluginUuid) const { return m_toolModel.getProduct(pluginUuid); }

ProductEntry ProductsDatabase::getDeviceFromReference(const QString &reference) const
{
    return m_deviceModel.getProductFromReference(reference);
}

ProductEntry ProductsDatabase::getToolFromReference(const QString &reference) const
{
    return m_toolModel.getProductFromReference(reference);
}

QString ProductsDatabase::getDeviceImage(const QString &pluginUuid) const { return m_deviceModel.getProductImage(pluginUuid); }
QString ProductsDatabase::getToolImage(const QString &pluginUuid) const { return m_toolModel.getProductImage(pluginUuid); }

void ProductsDatabase::filterDevicesByText(const QString &text) { m_deviceTextFilter.setPattern(text); }
void ProductsDatabase::filterToolsByText(const QString &text) { m_toolTextFilter.setPattern(text); }

void ProductsDatabase::filterToolsByParent(const QString &parentName)
{
    // Replaces the initial "*" pattern. The text is taken literally but matches anywhere in the
    // parent name, so "T1" also keeps the tools of "T10". The text filter sits above this proxy
    // and stays in force.
    m_toolParentFilter.setFilterFixedString(parentName);
}

QAbstractItemModel *ProductsDatabase::devicesModel() const
{
    // This is the last proxy of the chain, so its row numbers are those of the filtered list and
    // not of m_deviceModel. The cast is needed because a const method sees its members as const,
    // while views take a non-const model.
    return const_cast<ProductFilterProxyModel *>(&m_deviceTextFilter);
}

QAbstractItemModel *ProductsDatabase::toolsModel() const
{
    return const_cast<ProductFilterProxyModel *>(&m_toolTextFilter);
}
