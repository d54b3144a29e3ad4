// The products catalogue over a real SQLite file that the test writes with
// a connection of its own: the device and tool lists, their filters, the
// language of the translated columns, the version and the failures.

#include <test_support/log_capture.h>
#include <station/workplace/topology/products_database.h>
#include <station/workplace/tests/products_database_file.h>

#include <utilities/ui/gui_engine.h>
#include <utilities/ui/languages_management.h>

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using StationTest::LogCapture;

namespace {

// Reads one role of every row in the order the model shows them, so that comparing the list checks
// order, count and content at once.
QStringList column(const QAbstractItemModel *model, int role)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->data(model->index(row, 0), role).toString());
    return values;
}

} // namespace

// Writes one catalogue file for all tests and opens it anew in most of them. The tests share that
// file, so none may change it; those that need a damaged, absent or versionless file use another
// name in the same folder.
class TestProductsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("products_database.db"));
        QVERIFY(WorkplaceTest::writeProductsDatabase(m_path));
        // German is offered as a language although the translations table has only the columns en
        // and fr, which lets a test select a language the queries cannot serve.
        LanguagesManagement::initLanguages(
            {{QStringLiteral("languages"), QStringList{"en_GB", "fr_FR", "de_DE"}}});
    }

    // Runs before each test, because the language is shared by the whole process and the language
    // test leaves German selected.
    void init() { LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")); }

    void devicesSitOnTheStationAndHaveNoDevicePlugin()
    {
        ProductsDatabase products(m_path);
        const QAbstractItemModel *devices = products.devicesModel();
        // Catalogue order, ignoring case; the GPIO driver and the product with a device plug-in are not offered.
        QCOMPARE(column(devices, ProductModel::ReferenceRole), (QStringList{"a-7", "XAB-12", "B-100"}));
        // The station's name, not its reference "HC-1"; for tools the same role holds the parent's
        // reference instead.
        QCOMPARE(column(devices, ProductModel::ParentNameRole),
                 (QStringList{"Halvo Corvel", "Halvo Corvel", "Halvo Corvel"}));

        const ProductEntry xab = products.getDeviceFromReference(QStringLiteral("XAB-12"));
        // The name is the manufacturer's; the model column, "Xab", is not what appears here.
        QCOMPARE(xab.name, QStringLiteral("Acme"));
        QCOMPARE(xab.max_children, 2);
        QCOMPARE(xab.family_name, QStringLiteral("Controllers"));
        // The translated name, reached through the plug-in's name_id 11, not the stored
        // "p_device_serial".
        QCOMPARE(xab.plugin_name, QStringLiteral("Serial device"));
        // The file stores this uuid without braces; the entry carries them.
        QCOMPARE(xab.plugin_uuid, QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
        // Taken as stored: the compatibility row of station 1 and product 2 names link plug-in 4,
        // whose uuid column is "link-serial".
        QCOMPARE(xab.link_plugin_uuid, QStringLiteral("link-serial"));
        QCOMPARE(xab.image, QStringLiteral("ctrl.png"));
        QCOMPARE(xab.color, QStringLiteral("ff0000"));
        QCOMPARE(xab.opType, QStringLiteral("opA"));
        QCOMPARE(xab.opRev, QStringLiteral("revA"));
        // A NULL link plug-in gives no link uuid.
        QCOMPARE(products.getDeviceFromReference(QStringLiteral("B-100")).link_plugin_uuid, QString());
        // An unknown reference gives a default entry rather than an error, so callers recognise it
        // by its empty reference.
        QCOMPARE(products.getDeviceFromReference(QStringLiteral("none")).reference, QString());
        QCOMPARE(products.getDeviceFromReference(QStringLiteral("none")).max_children, 0);
        QCOMPARE(products.databaseVersion(), QStringLiteral("2.4.1"));

        // The roles QML reads by name.
        const QHash<int, QByteArray> roles = devices->roleNames();
        QCOMPARE(roles.value(ProductModel::PluginUuidRole), QByteArray("plugin_uuid"));
        QCOMPARE(roles.value(ProductModel::LinkPluginUuidRole), QByteArray("link_plugin_uuid"));
        QCOMPARE(roles.value(ProductModel::OpRevRole), QByteArray("opRev"));
        // Row 1 is XAB-12 in catalogue order, and the count comes back as a number, not as text.
        QCOMPARE(devices->data(devices->index(1, 0), ProductModel::MaxChildrenRole), QVariant(2));
    }

    // Exercises ProductModel alone, without a database, to pin down what its lookups do with
    // duplicate keys and after clearing.
    void modelRowsAndLookups()
    {
        ProductModel model;
        ProductEntry first;
        first.reference = QStringLiteral("R-1");
        first.plugin_uuid = QStringLiteral("{a}");
        first.name = QStringLiteral("first");
        // Copied so that both entries share the reference and the plug-in uuid, the two keys
        // looked up below.
        ProductEntry second = first;
        second.name = QStringLiteral("second");
        second.image = QStringLiteral("second.png");
        model.Append(first);
        model.Append(second);
        // A key twice: the later row wins.
        QCOMPARE(model.getProductFromReference(QStringLiteral("R-1")).name, QStringLiteral("second"));
        QCOMPARE(model.getProductImage(QStringLiteral("{a}")), QStringLiteral("second.png"));
        // The duplicate replaces the earlier entry only in the lookups; both rows stay in the
        // list.
        QCOMPARE(model.rowCount(), 2);
        // With two rows the last valid one is 1, so row 2 yields an invalid QVariant, as does a
        // role past LastRole.
        QVERIFY(!model.data(model.index(2, 0), ProductModel::NameRole).isValid());
        QVERIFY(!model.data(model.index(0, 0), ProductModel::LastRole + 1).isValid());
        QCOMPARE(model.data(model.index(0, 0), ProductModel::IdRole), QVariant(0));
        model.clearItems();
        QCOMPARE(model.rowCount(), 0);
        // Clearing has to empty the lookups along with the rows, or a removed product would still
        // be found.
        QCOMPARE(model.getProduct(QStringLiteral("{a}")).name, QString());
    }

    void toolsNameTheirParentReference()
    {
        ProductsDatabase products(m_path);
        const QAbstractItemModel *tools = products.toolsModel();
        // Ordered by manufacturer before reference: both Acme tools come ahead of beta's "T-B",
        // which would be first by reference alone.
        QCOMPARE(column(tools, ProductModel::ReferenceRole), (QStringList{"T-XAB", "T-XAB2", "T-B"}));
        QCOMPARE(column(tools, ProductModel::ParentNameRole), (QStringList{"XAB-12", "XAB-12", "B-100"}));

        products.filterToolsByParent(QStringLiteral("XAB-12"));
        QCOMPARE(column(tools, ProductModel::ReferenceRole), (QStringList{"T-XAB", "T-XAB2"}));
        // Contained, case-sensitive.
        products.filterToolsByParent(QStringLiteral("B-10"));
        QCOMPARE(column(tools, ProductModel::ReferenceRole), (QStringList{"T-B"}));
        // Lower case matches nothing here, whereas the device text filter ignores case.
        products.filterToolsByParent(QStringLiteral("xab-12"));
        QCOMPARE(tools->rowCount(), 0);
        // An empty parent lifts the filter and brings all tools back.
        products.filterToolsByParent(QString());
        QCOMPARE(tools->rowCount(), 3);
    }

    void textFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("references");
        // The text needs no wildcard at the ends: "ab" is found inside "XAB-12".
        QTest::newRow("found anywhere, any case") << "ab" << QStringList{"XAB-12"};
        // The star stands for any run of characters, here "B-1" between the A and the 2.
        QTest::newRow("wildcard") << "a*2" << QStringList{"XAB-12"};
        QTest::newRow("manufacturer") << "BETA" << QStringList{"B-100"};
        QTest::newRow("info") << "small" << QStringList{"a-7"};
        // B-100 and XAB-12 share family 1, while a-7 belongs to family 2 and drops out.
        QTest::newRow("family") << "controllers" << QStringList{"XAB-12", "B-100"};
        QTest::newRow("empty keeps all") << "" << QStringList{"a-7", "XAB-12", "B-100"};
        // The text does occur in GPIO-1, so this shows that the text filter works on top of the
        // driver's exclusion and does not replace it.
        QTest::newRow("never the GPIO driver") << "gpio" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void textFilter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, references);
        ProductsDatabase products(m_path);
        products.filterDevicesByText(text);
        QCOMPARE(column(products.devicesModel(), ProductModel::ReferenceRole), references);
        // The tool list keeps its own filter.
        QCOMPARE(products.toolsModel()->rowCount(), 3);
    }

    void languageSelectsTheTranslatedColumns()
    {
        QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_FR")));
        {
            ProductsDatabase products(m_path);
            QCOMPARE(products.getDeviceFromReference(QStringLiteral("XAB-12")).family_name,
                     QStringLiteral("Contrôleurs"));
            // The tool query follows the language too: plug-in 3 takes its name from translation
            // 13.
            QCOMPARE(products.getToolFromReference(QStringLiteral("T-B")).plugin_name, QStringLiteral("Clé"));
        }
        // No column for the language: both list queries fail, both lists are empty.
        QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("de_DE")));
        // The database is built after the switch, since the language goes into the statements as a
        // column name.
        ProductsDatabase products(m_path);
        QCOMPARE(products.devicesModel()->rowCount(), 0);
        QCOMPARE(products.toolsModel()->rowCount(), 0);
        // The version is read from the infos table, which has no language column, so it survives
        // the failed list queries.
        QCOMPARE(products.databaseVersion(), QStringLiteral("2.4.1"));
    }

    // The code becomes a column name of the statement: only plain codes go in.
    void languageCodeInTheStatement_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::newRow("two letters") << "fr" << "fr";
        QTest::newRow("three letters") << "fil" << "fil";
        // Two or three ASCII letters pass; a code outside that range falls back to "en", as this
        // one-letter code does.
        QTest::newRow("one letter") << "C" << "en";
        QTest::newRow("four letters") << "abcd" << "en";
        QTest::newRow("SQL") << "en FROM x; --" << "en";
        QTest::newRow("digits") << "e1" << "en";
        // Two characters long and both letters, yet the first is outside ASCII, so length alone
        // does not let a code in.
        QTest::newRow("not ASCII") << QString::fromUtf8("é") + "n" << "en";
        QTest::newRow("empty") << "" << "en";
    }

    void languageCodeInTheStatement()
    {
        QFETCH(QString, code);
        QFETCH(QString, column);
        QCOMPARE(ProductsDatabase::sqlLanguageCode(code), column);
        const QString statement = ProductsDatabase::productsStatement(true, code);
        // The aliases tie the chosen column to the family and plug-in names, so a fallback code
        // must show up in both places.
        QVERIFY(statement.contains(QStringLiteral("f_trans.%1 AS family_name").arg(column)));
        QVERIFY(statement.contains(QStringLiteral("p_trans.%1 AS plugin_name").arg(column)));
        QVERIFY(!statement.contains(QStringLiteral("{{LANGUAGE}}")));
        QVERIFY(statement.startsWith(QLatin1Char('\n')) && statement.endsWith(QLatin1Char('\n')));
    }

    void missingVersionGivesAnEmptyVersion()
    {
        const QString path = m_folder.filePath(QStringLiteral("no_version.db"));
        // Leaves out the Version row only; the infos table still exists and holds the "Other" row.
        QVERIFY(WorkplaceTest::writeProductsDatabase(path, {false}));
        LogCapture log;
        ProductsDatabase products(path);
        QCOMPARE(products.databaseVersion(), QString());
        QVERIFY(log.contains(QStringLiteral("Error: Product database version not found at: ")));
        QVERIFY(log.contains(path));
        // The lists do not depend on the version: the same three devices are offered.
        QCOMPARE(products.devicesModel()->rowCount(), 3);
    }

    void missingFilePublishesNothing()
    {
        QQmlApplicationEngine engine;
        // With a GUI engine in place the models could be published, so their absence below is due
        // to the missing file.
        GuiEngine guiEngine(&engine);
        const QString path = m_folder.filePath(QStringLiteral("absent.db"));
        LogCapture log;
        ProductsDatabase products(path);
        const QList<LogCapture::Line> lines =
            log.linesContaining(QStringLiteral("Error: the products database file does not exist:"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().text.contains(path));
        // An unknown context property reads as an invalid QVariant.
        QVERIFY(!engine.rootContext()->contextProperty(QStringLiteral("devicesModel")).isValid());
        QVERIFY(!engine.rootContext()->contextProperty(QStringLiteral("toolsModel")).isValid());
        QCOMPARE(products.databaseVersion(), QString());
        // The model object exists even without a file and simply has no rows, so callers need no
        // null check.
        QCOMPARE(products.devicesModel()->rowCount(), 0);
    }

    void unreadableFilePublishesEmptyLists()
    {
        QQmlApplicationEngine engine;
        GuiEngine guiEngine(&engine);
        const QString path = m_folder.filePath(QStringLiteral("garbage.db"));
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // The file exists but lacks the SQLite header, so it passes an existence test and fails
        // only when it is read as a database.
        garbage.write(QByteArray(4096, 'x'));
        // Closing flushes the buffered bytes before the database opens the file.
        garbage.close();
        ProductsDatabase products(path);
        QCOMPARE(products.devicesModel()->rowCount(), 0);
        QCOMPARE(products.toolsModel()->rowCount(), 0);
        QCOMPARE(products.databaseVersion(), QString());
        // Unlike with an absent file, the empty models are published here, so QML still finds both
        // names.
        QVERIFY(engine.rootContext()->contextProperty(QStringLiteral("devicesModel")).isValid());
        QVERIFY(engine.rootContext()->contextProperty(QStringLiteral("toolsModel")).isValid());
        // The file is left as it was.
        QCOMPARE(QFileInfo(path).size(), qint64(4096));
    }

    void fileIsOpenedReadOnlyAndLetGo()
    {
        // The whole content is compared, which also catches a write that leaves the size
        // unchanged.
        const QByteArray before = contents(m_path);
        {
            // The inner scope destroys the database object, so the checks after it see what
            // remains once it has let go.
            ProductsDatabase products(m_path);
            QVERIFY(products.devicesModel()->rowCount() > 0);
        }
        QCOMPARE(contents(m_path), before);
        // No connection is left behind, and the default one was never made.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

private:
    // A file that cannot be opened gives an empty array.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Removes the folder and the files the tests wrote when the test object is destroyed.
    QTemporaryDir m_folder;
    QString m_path;
};

QTEST_MAIN(TestProductsDatabase)
#include "tst_products_database.moc"
