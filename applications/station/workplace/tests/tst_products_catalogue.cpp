// The product catalogue the station ships, built from products.json at
// build time, read as the workplace editor reads it and held against the
// device and tool plug-ins of the build: one product per plug-in, of the
// plug-in's own kind, reached through a driver the build makes, with a
// picture of its own in both languages.

#include <test_support/log_capture.h>
#include <station/workplace/topology/products_database.h>
#include <station/shell/station_shipped_data.h>

#include <plugins_management/plugin/d_plugin_factory.h>
#include <plugins_management/plugin/i_plugin.h>
#include <test_support/plugin_files.h>

#include <utilities/ui/gui_engine.h>
#include <utilities/ui/languages_management.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPluginLoader>
#include <QQmlApplicationEngine>
#include <QSet>
#include <QTest>

namespace {

// What initTestCase() learns from one loaded station plug-in; the tests compare the catalogue's
// rows with these records.
struct BuiltPlugin
{
    // The build target's name; its prefix, such as "plgn_device_" or "plgn_tool_", tells the tests
    // which kind to expect.
    QString target;
    // Written with braces, as ProductEntry::plugin_uuid is, so the two compare as plain strings.
    QString uuid;
    // The kind the plug-in itself reports, held against the one its target name promises.
    IPlugin::Type type;
};

// The rows of a product list as QML reads them, by role.
QList<ProductEntry> rows(const QAbstractItemModel *model)
{
    QList<ProductEntry> entries;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const auto text = [&index](int role) { return index.data(role).toString(); };
        // Only the roles read below are filled; the other fields, such as max_children, keep their
        // defaults.
        ProductEntry entry;
        entry.parent_name = text(ProductModel::ParentNameRole);
        entry.name = text(ProductModel::NameRole);
        entry.reference = text(ProductModel::ReferenceRole);
        entry.family_name = text(ProductModel::FamilyNameRole);
        entry.plugin_name = text(ProductModel::PluginNameRole);
        entry.image = text(ProductModel::ImageRole);
        entry.color = text(ProductModel::ColorRole);
        entry.plugin_uuid = text(ProductModel::PluginUuidRole);
        entry.link_plugin_uuid = text(ProductModel::LinkPluginUuidRole);
        entries.append(entry);
    }
    return entries;
}

// Every device, the station's own I/O (which the list never offers) included.
QList<ProductEntry> allDevices(const ProductsDatabase &products)
{
    QList<ProductEntry> devices = rows(products.devicesModel());
    // The lookup by reference finds the I/O although the list hides it. An unknown reference would
    // add an empty entry, whose empty plug-in uuid then fails the tests' checks.
    devices.append(products.getDeviceFromReference(QStringLiteral("Halvo Corvel I/O")));
    return devices;
}

} // namespace

// Loads the station's plug-ins once, then lets each test open the shipped catalogue through a
// ProductsDatabase of its own, so that a filter or language set by one test does not reach the
// model of the next.
class TestProductsCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void everyDeviceAndToolPluginHasAProductOfItsKind();
    void devicesAreReachedThroughBuiltDrivers();
    void toolsFitDevicesOfTheCatalogue();
    void everyProductHasAPictureThatDraws();
    void bothLanguagesNameFamiliesAndPlugins();

private:
    QString m_catalogue;
    QString m_icons;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Holds a raw pointer to m_engine, so it is made after the engine and released before it.
    std::unique_ptr<GuiEngine> m_guiEngine;
    QList<BuiltPlugin> m_plugins;
    // Shared pointers, because a QPluginLoader cannot be copied into a list.
    QList<QSharedPointer<QPluginLoader>> m_loaders;
};

void TestProductsCatalogue::initTestCase()
{
    const StationShippedData shipped;
    m_catalogue = shipped.catalogueFilePath();
    // The pictures are looked up here by the bare file name that a product's image column holds.
    m_icons = QDir(shipped.directory()).filePath(QStringLiteral("productsIcons"));
    QVERIFY2(QFileInfo(m_catalogue).isFile(), qPrintable(m_catalogue));
    LanguagesManagement::initLanguages({ { QStringLiteral("languages"), QStringList { "en_GB", "fr_FR" } } });
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());

    // The station's plug-ins sit in one folder; the tests' own elsewhere.
    const QString stationPlugins = QFileInfo(StationTest::pluginFile(QStringLiteral("plgn_driver_modbus"))).absolutePath();
    for (const QString &target : StationTest::pluginTargets()) {
        const QString file = StationTest::pluginFile(target);
        // A plug-in from another folder is skipped before it is loaded, so the tests' own plug-ins
        // never count as products the catalogue has to name.
        if (QFileInfo(file).absolutePath() != stationPlugins)
            continue;
        auto loader = QSharedPointer<QPluginLoader>::create(file);
        // The library is loaded by this call; on failure it returns null and errorString() tells
        // why.
        QObject *root = loader->instance();
        QVERIFY2(root, qPrintable(file + QStringLiteral(": ") + loader->errorString()));
        // qt_metacast() looks the interface up by its id string and returns a void pointer already
        // adjusted to that interface, or null when the class does not declare it. The cast must
        // therefore name exactly IPlugin.
        auto *plugin = static_cast<IPlugin *>(root->qt_metacast(DPluginFactory::PluginInterfaceId));
        QVERIFY2(plugin, qPrintable(file));
        m_plugins.append({ target, plugin->pluginUuid().toString(), plugin->pluginType() });
        m_loaders.append(loader);
    }
    // The tests loop over this list, and an empty or nearly empty one would let their loops pass
    // without checking anything.
    QVERIFY(m_plugins.size() > 30);
}

void TestProductsCatalogue::cleanupTestCase()
{
    // Dropping a loader does not unload its library, so plug-in code stays mapped while the
    // engines below are taken down.
    m_loaders.clear();
    m_guiEngine.reset();
    m_engine.reset();
}

// Runs before each test and brings back English, which the tests' expected names rely on, after a
// test that switched to French.
void TestProductsCatalogue::init()
{
    if (LanguagesManagement::getCurrentLanguageCode() != QLatin1String("en_GB"))
        QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")));
}

void TestProductsCatalogue::everyDeviceAndToolPluginHasAProductOfItsKind()
{
    // Made before the database, so that the messages logged while the catalogue is opened and
    // queried are captured.
    StationTest::LogCapture log;
    ProductsDatabase products(m_catalogue);
    QCOMPARE(log.count(QStringLiteral("query problem")), 0);
    QVERIFY(!products.databaseVersion().isEmpty());

    // Sets, because several products may share one plug-in; here it only matters that each plug-in
    // is named at least once.
    QSet<QString> devicePlugins;
    for (const ProductEntry &device : allDevices(products))
        devicePlugins.insert(device.plugin_uuid);
    QSet<QString> toolPlugins;
    for (const ProductEntry &tool : rows(products.toolsModel()))
        toolPlugins.insert(tool.plugin_uuid);

    int devices = 0;
    int tools = 0;
    for (const BuiltPlugin &plugin : qAsConst(m_plugins)) {
        if (plugin.target.startsWith(QLatin1String("plgn_device_"))) {
            ++devices;
            // The name's prefix picks the branch, and the plug-in's own type must agree with it.
            QCOMPARE(plugin.type, IPlugin::Device);
            QVERIFY2(devicePlugins.contains(plugin.uuid), qPrintable(plugin.target));
        } else if (plugin.target.startsWith(QLatin1String("plgn_tool_"))) {
            ++tools;
            QCOMPARE(plugin.type, IPlugin::Tool);
            QVERIFY2(toolPlugins.contains(plugin.uuid), qPrintable(plugin.target));
        }
    }
    // These floors keep the loop above from passing when few or no targets carry the expected
    // prefixes.
    QVERIFY(devices >= 15);
    QVERIFY(tools >= 20);

    // No product names a plug-in the build does not make, nor one of the other kind.
    QSet<QString> built;
    // The kind is put in front of the uuid so that one set serves both checks. A tool product that
    // named a device plug-in would be looked up as "tool {...}" while the set holds only "device
    // {...}", and would fail.
    for (const BuiltPlugin &plugin : qAsConst(m_plugins)) {
        // The GPIO driver counts as a device here, since the station's own I/O product names its
        // driver as its plug-in.
        if (plugin.type == IPlugin::Device || plugin.target == QLatin1String("plgn_driver_gpio"))
            built.insert(QStringLiteral("device ") + plugin.uuid);
        else if (plugin.type == IPlugin::Tool)
            built.insert(QStringLiteral("tool ") + plugin.uuid);
    }
    for (const QString &uuid : qAsConst(devicePlugins))
        QVERIFY2(built.contains(QStringLiteral("device ") + uuid), qPrintable(uuid));
    for (const QString &uuid : qAsConst(toolPlugins))
        QVERIFY2(built.contains(QStringLiteral("tool ") + uuid), qPrintable(uuid));
}

void TestProductsCatalogue::devicesAreReachedThroughBuiltDrivers()
{
    ProductsDatabase products(m_catalogue);
    // The uuids carry braces, as they come from BuiltPlugin.
    QSet<QString> drivers;
    for (const BuiltPlugin &plugin : qAsConst(m_plugins)) {
        if (plugin.target.startsWith(QLatin1String("plgn_driver_")))
            drivers.insert(plugin.uuid);
    }
    const QString onBoardGpio = QStringLiteral("{d387a4f6-109d-4dda-831b-10bd179398b4}");
    for (const ProductEntry &device : allDevices(products)) {
        QCOMPARE(device.parent_name, QStringLiteral("Halvo Corvel"));
        // The station's own I/O is its driver; every other device comes with the driver it is added on.
        if (device.plugin_uuid == onBoardGpio)
            continue;
        // The link uuid comes from the catalogue without braces, unlike plugin_uuid, so they are
        // added before the lookup. A device with no link plug-in would give "{}" and fail.
        QVERIFY2(drivers.contains(QStringLiteral("{%1}").arg(device.link_plugin_uuid)), qPrintable(device.reference));
    }

    // The list offers every device but the station's own I/O, which is there from the start.
    const QList<ProductEntry> offered = rows(products.devicesModel());
    QCOMPARE(offered.size(), allDevices(products).size() - 1);
    for (const ProductEntry &device : offered)
        QVERIFY(device.plugin_uuid != onBoardGpio);
    // The station's own I/O is drawn as the station's, which may not be deleted.
    QCOMPARE(products.getDeviceFromReference(QStringLiteral("Halvo Corvel I/O")).family_name, QStringLiteral("Halvo Corvel"));
}

void TestProductsCatalogue::toolsFitDevicesOfTheCatalogue()
{
    ProductsDatabase products(m_catalogue);
    QSet<QString> deviceReferences;
    for (const ProductEntry &device : allDevices(products))
        deviceReferences.insert(device.reference);
    // The filters below act on this same model, so the pointer is fetched once and shows each new
    // selection.
    const QAbstractItemModel *tools = products.toolsModel();
    QVERIFY(tools->rowCount() > 0);
    // A tool's parent_name holds the reference of the device it fits, not a display name, which is
    // why it is looked up among references.
    for (const ProductEntry &tool : rows(tools))
        QVERIFY2(deviceReferences.contains(tool.parent_name), qPrintable(tool.reference + " on " + tool.parent_name));

    // The list of a device offers the tools that fit it, and only those.
    products.filterToolsByParent(QStringLiteral("QUENDO QC-200"));
    // The filter replaces the former one; exactly one row means that no tool of another device
    // slips through.
    QCOMPARE(tools->rowCount(), 1);
    QCOMPARE(tools->data(tools->index(0, 0), ProductModel::ReferenceRole).toString(), QStringLiteral("QUENDO QS-10"));
    products.filterToolsByParent(QStringLiteral("Halvo Corvel I/O"));
    QStringList onStationIo;
    for (const ProductEntry &tool : rows(tools))
        onStationIo.append(tool.reference);
    QVERIFY2(onStationIo.contains(QStringLiteral("I/O")), qPrintable(onStationIo.join(", ")));
    // The station's default I/O tool is drawn from the catalogue.
    QCOMPARE(products.getToolFromReference(QStringLiteral("I/O")).plugin_uuid, QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));
}

void TestProductsCatalogue::everyProductHasAPictureThatDraws()
{
    ProductsDatabase products(m_catalogue);
    QList<ProductEntry> all = allDevices(products);
    all.append(rows(products.toolsModel()));
    for (const ProductEntry &product : qAsConst(all)) {
        QVERIFY2(!product.image.isEmpty(), qPrintable(product.reference));
        // Six characters without a leading number sign, such as "ff0000".
        QVERIFY2(product.color.size() == 6, qPrintable(product.reference));
        QImageReader reader(QDir(m_icons).filePath(product.image));
        // A fixed size keeps the pixel loop short and gives the same measure to small and large
        // pictures.
        reader.setScaledSize(QSize(96, 96));
        const QImage picture = reader.read();
        // A missing file and an undecodable one both end here, with the reader's reason in the
        // message.
        QVERIFY2(!picture.isNull(), qPrintable(product.image + QStringLiteral(": ") + reader.errorString()));
        // Counts the pixels that are not fully transparent, since a picture can decode well and
        // still show nothing.
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        }
        // More than a twentieth must be drawn: of 96 x 96 = 9216 pixels, integer division gives
        // 460, so at least 461.
        QVERIFY2(inked > picture.width() * picture.height() / 20, qPrintable(product.image));
    }
}

void TestProductsCatalogue::bothLanguagesNameFamiliesAndPlugins()
{
    // The English family and plug-in names by device reference, kept for comparison after the
    // switch.
    QMap<QString, QPair<QString, QString>> english;
    {
        ProductsDatabase products(m_catalogue);
        for (const ProductEntry &device : allDevices(products))
            english.insert(device.reference, { device.family_name, device.plugin_name });
    }
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_FR")));
    // A new database is opened after the switch, so that its names are read in French.
    ProductsDatabase products(m_catalogue);
    const QList<ProductEntry> french = allDevices(products);
    // The map keeps one entry per reference, so equal sizes also show that no reference was listed
    // twice in English.
    QCOMPARE(french.size(), english.size());
    int translated = 0;
    for (const ProductEntry &device : french) {
        QVERIFY2(!device.family_name.isEmpty() && !device.plugin_name.isEmpty(), qPrintable(device.reference));
        translated += english.value(device.reference).first != device.family_name ? 1 : 0;
    }
    // Brand names stay; the kinds of product are French.
    QVERIFY(translated > french.size() / 2);
    QCOMPARE(products.getDeviceFromReference(QStringLiteral("QUENDO QC-200")).family_name, QStringLiteral("Contrôleurs de visseuses"));
    QCOMPARE(products.getDeviceFromReference(QStringLiteral("Halvo Corvel I/O")).family_name, QStringLiteral("Halvo Corvel"));
}

QTEST_MAIN(TestProductsCatalogue)
#include "tst_products_catalogue.moc"
