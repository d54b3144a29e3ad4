#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/*!
 * Writes a products catalogue as the station receives it: the seven tables
 * the catalogue's statements read, through a connection of the test's own
 * (never the default one), closed before the code under test opens the file.
 *
 * The station product is "Halvo Corvel" (id 1, reference "HC-1"). Devices
 * on it, in catalogue order (manufacturer, then reference, ignoring case):
 * "a-7" (acme), "XAB-12" (Acme, at most 2 tools, link plug-in uuid
 * "link-serial"), "B-100" (beta), the on-board GPIO driver "GPIO-1"
 * (Board), and "DP-1", which has a device plug-in and is no device of the
 * list. Tools: "T-XAB" and "T-XAB2" fit XAB-12, "T-B" fits B-100.
 */
namespace WorkplaceTest {

struct ProductsFileOptions
{
    bool withVersion = true;
};

inline bool writeProductsDatabase(const QString &path, const ProductsFileOptions &options = {})
{
    const QString connection = QStringLiteral("test_products_writer");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QStringList statements = {
            "CREATE TABLE compatibility (id INTEGER PRIMARY KEY, parent_id INTEGER, child_id INTEGER, "
            "link_plugin_id INTEGER)",
            "CREATE TABLE products (id INTEGER PRIMARY KEY, model TEXT, reference TEXT, info TEXT, "
            "max_children INTEGER, item_num TEXT, family_id INTEGER, plugin_id INTEGER, manufacturer_id INTEGER, "
            "device_plugin_id TEXT)",
            "CREATE TABLE family (id INTEGER PRIMARY KEY, name_id INTEGER, icon TEXT, image TEXT, color TEXT)",
            "CREATE TABLE translations (id INTEGER PRIMARY KEY, en TEXT, fr TEXT)",
            "CREATE TABLE plugins (id INTEGER PRIMARY KEY, name TEXT, uuid TEXT, name_id INTEGER)",
            "CREATE TABLE manufacturer (id INTEGER PRIMARY KEY, name TEXT, op_type TEXT, op_rev TEXT)",
            "CREATE TABLE infos (item TEXT, value TEXT)",
            // Translations: families 1-3, plug-ins 11-15.
            "INSERT INTO translations VALUES (1, 'Controllers', 'Contrôleurs')",
            "INSERT INTO translations VALUES (2, 'Halvo Corvel', 'Halvo Corvel')",
            "INSERT INTO translations VALUES (3, 'Wrenches', 'Clés')",
            "INSERT INTO translations VALUES (11, 'Serial device', 'Appareil série')",
            "INSERT INTO translations VALUES (12, 'GPIO', 'GPIO')",
            "INSERT INTO translations VALUES (13, 'Wrench', 'Clé')",
            "INSERT INTO family VALUES (1, 1, 'icon-ctrl', 'ctrl.png', 'ff0000')",
            "INSERT INTO family VALUES (2, 2, 'icon-hc', 'hc.png', '00ff00')",
            "INSERT INTO family VALUES (3, 3, 'icon-wrench', 'wrench.png', '0000ff')",
            "INSERT INTO plugins VALUES (1, 'p_device_serial', '11111111-1111-1111-1111-111111111111', 11)",
            "INSERT INTO plugins VALUES (2, 'p_driver_gpio', 'd387a4f6-109d-4dda-831b-10bd179398b4', 12)",
            "INSERT INTO plugins VALUES (3, 'p_tool_wrench', '33333333-3333-3333-3333-333333333333', 13)",
            "INSERT INTO plugins VALUES (4, 'p_driver_serial', 'link-serial', 11)",
            "INSERT INTO manufacturer VALUES (1, 'Acme', 'opA', 'revA')",
            "INSERT INTO manufacturer VALUES (2, 'beta', 'opB', 'revB')",
            "INSERT INTO manufacturer VALUES (3, 'acme', 'opa', 'reva')",
            "INSERT INTO manufacturer VALUES (4, 'Board', '', '')",
            "INSERT INTO products VALUES (1, 'Halvo Corvel', 'HC-1', 'station', 0, 'i1', 2, NULL, 1, NULL)",
            "INSERT INTO products VALUES (2, 'Xab', 'XAB-12', 'controller', 2, 'i2', 1, 1, 1, '')",
            "INSERT INTO products VALUES (3, 'Bee', 'B-100', 'other', 0, 'i3', 1, 1, 2, NULL)",
            "INSERT INTO products VALUES (4, 'Gpio', 'GPIO-1', 'board io', 0, 'i4', 2, 2, 4, NULL)",
            "INSERT INTO products VALUES (5, 'Dp', 'DP-1', 'with device plug-in', 0, 'i5', 1, 1, 1, '7')",
            "INSERT INTO products VALUES (6, 'Aa', 'a-7', 'small', 0, 'i6', 2, 1, 3, NULL)",
            "INSERT INTO products VALUES (7, 'Txab', 'T-XAB', 'wrench', 0, 'i7', 3, 3, 1, NULL)",
            "INSERT INTO products VALUES (8, 'Tb', 'T-B', 'wrench', 0, 'i8', 3, 3, 2, NULL)",
            "INSERT INTO products VALUES (9, 'Txab2', 'T-XAB2', 'wrench', 0, 'i9', 3, 3, 1, NULL)",
            "INSERT INTO compatibility VALUES (1, 1, 2, 4)",
            "INSERT INTO compatibility VALUES (2, 1, 3, NULL)",
            "INSERT INTO compatibility VALUES (3, 1, 4, NULL)",
            "INSERT INTO compatibility VALUES (4, 1, 5, NULL)",
            "INSERT INTO compatibility VALUES (5, 1, 6, NULL)",
            "INSERT INTO compatibility VALUES (6, 2, 7, NULL)",
            "INSERT INTO compatibility VALUES (7, 3, 8, NULL)",
            "INSERT INTO compatibility VALUES (8, 2, 9, NULL)",
        };
        if (options.withVersion)
            statements.append("INSERT INTO infos VALUES ('Version', '2.4.1')");
        statements.append("INSERT INTO infos VALUES ('Other', 'x')");
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace WorkplaceTest
