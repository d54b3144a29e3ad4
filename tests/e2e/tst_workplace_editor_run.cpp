// A station built in the workplace editor as an operator builds it: the
// configuration page offscreen over the real topology editor and the real
// workspace of a headless station, the Modbus driver → Quendo device →
// Quendo screwdriver chain added from the products catalogue with clicks
// on the drawing and the product lists, the tool named in the parameter
// pane, the element file saved; then a new workspace started on that file
// brings the chain up against the Quendo controller on 127.0.0.1.
// Before that, the catalogue the station ships, installed into a fresh
// configuration folder as the program installs it, with every built device,
// tool and driver plug-in loaded: the station node lists its devices with
// their pictures, a search and a click add the Quendo controller with its
// driver, the device's "+" offers the one tool that fits it, and a
// controller run by jobs comes with its operation type and its own driver.

#include "headless_station.h"
#include <station/workplace/tests/products_database_file.h>
#include <controller_simulation/quendo_controller.h>
#include <station/shell/station_shipped_data.h>
#include <station/workplace/tests/workplace_screens/workplace_screen_setup.h>
#include <station/workplace/tests/workplace_screens/workplace_stand_ins.h>

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <configuration/d_be_configuration.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <utilities/configuration/element.h>
#include <station/shell/glyph.h>
#include <test_support/plugin_files.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/workplace/topology/product_node.h>
#include <test_support/quick_item_search.h>
#include <station/workplace/topology/root_node.h>
#include <station/shell/station_qml_types.h>
#include <station/workplace/topology/topology_graph.h>
#include <utilities/ui/gui_engine.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workplace_controller.h>
#include <station/workplace/workspace/workspace.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;
using StationTest::QuendoStation::c_devicePluginId;
using StationTest::QuendoStation::c_driverPluginId;
using StationTest::QuendoStation::c_toolPluginId;

namespace {

/*
 * The catalogue the editor offers, in the tables of the workplace tests'
 * catalogue file with rows of its own: the Quendo controller fits the
 * station and is reached through the Modbus driver; the Quendo screwdriver
 * fits the controller.
 */
bool writeQuendoCatalogue(const QString &path)
{
    if (!WorkplaceTest::writeProductsDatabase(path))
        return false;
    const QString connection = QStringLiteral("e2e_catalogue_writer");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open();
        QStringList statements;
        for (const char *table : { "compatibility", "products", "family", "translations", "plugins", "manufacturer", "infos" })
            statements.append(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        statements << "INSERT INTO infos VALUES ('Version', '7')"
                   << "INSERT INTO translations VALUES (1, 'Controllers', 'Contrôleurs')"
                   << "INSERT INTO translations VALUES (2, 'Screwdrivers', 'Visseuses')"
                   << "INSERT INTO translations VALUES (11, 'Quendo controller', 'Contrôleur Quendo')"
                   << "INSERT INTO translations VALUES (12, 'Quendo screwdriver', 'Visseuse Quendo')"
                   << "INSERT INTO translations VALUES (13, 'Modbus TCP', 'Modbus TCP')"
                   << "INSERT INTO family VALUES (1, 1, '', '', '134980')"
                   << "INSERT INTO family VALUES (2, 2, '', '', '2a7a38')"
                   << "INSERT INTO manufacturer VALUES (1, 'Velmar', 'QC', '2')"
                   << QStringLiteral("INSERT INTO plugins VALUES (1, 'p_device_quendo', '%1', 11)")
                          .arg(c_devicePluginId.toString(QUuid::WithoutBraces))
                   << QStringLiteral("INSERT INTO plugins VALUES (2, 'p_tool_velmar_quendo', '%1', 12)")
                          .arg(c_toolPluginId.toString(QUuid::WithoutBraces))
                   << QStringLiteral("INSERT INTO plugins VALUES (3, 'p_driver_modbus', '%1', 13)").arg(c_driverPluginId.toString())
                   << "INSERT INTO products VALUES (1, 'Halvo Corvel', 'HC-1', '', 0, '', 0, 0, 0, NULL)"
                   << "INSERT INTO products VALUES (2, 'Quendo controller', 'QC-200', '', 1, '1', 1, 1, 1, NULL)"
                   << "INSERT INTO products VALUES (3, 'Quendo screwdriver', 'QS-10', '', 0, '2', 2, 2, 1, NULL)"
                   << "INSERT INTO compatibility VALUES (1, 1, 2, 3)"
                   << "INSERT INTO compatibility VALUES (2, 2, 3, NULL)";
        for (const QString &statement : qAsConst(statements)) {
            QSqlQuery query(db);
            ok = ok && query.exec(statement);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

bool writeJson(const QString &path, const QJsonObject &object)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

//! The first element of \a elements of the plug-in \a pluginId, with its object id.
QPair<QUuid, QJsonObject> elementOf(const QJsonObject &elements, const QUuid &pluginId)
{
    for (auto it = elements.constBegin(); it != elements.constEnd(); ++it) {
        const QJsonObject element = it.value().toObject();
        if (QUuid(element.value(QStringLiteral("plgId")).toString()) == pluginId)
            return { QUuid(it.key()), element };
    }
    return {};
}

// Every device, tool and driver plug-in the build makes for the station.
QStringList stationPluginTargets()
{
    const QString folder = QFileInfo(StationTest::pluginFile(QStringLiteral("plgn_driver_modbus"))).absolutePath();
    QStringList targets;
    for (const QString &target : StationTest::pluginTargets()) {
        if (QFileInfo(StationTest::pluginFile(target)).absolutePath() == folder
            && (target.startsWith(QLatin1String("plgn_device_")) || target.startsWith(QLatin1String("plgn_tool_"))
                || target.startsWith(QLatin1String("plgn_driver_"))))
            targets.append(target);
    }
    return targets;
}

//! Writes the element file \a path of a station with nothing on it yet: the root element alone.
bool writeEmptyStation(const QString &path, const QString &name)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QJsonObject root { { QStringLiteral("objId"), Workspace::c_workspaceId.toString() },
        { QStringLiteral("plgId"), Workspace::c_rootPluginId.toString() }, { QStringLiteral("name"), name },
        { QStringLiteral("reference"), QString() }, { QStringLiteral("opType"), QString() },
        { QStringLiteral("opRev"), QString() }, { QStringLiteral("links"), QJsonArray() } };
    return writeJson(path,
        QJsonObject { { QStringLiteral("elements"), QJsonObject { { Workspace::c_workspaceId.toString(), root } } } });
}

QStringList linkIds(const QJsonObject &element)
{
    QStringList ids;
    for (const QJsonValue &link : element.value(QStringLiteral("links")).toArray())
        ids.append(QUuid(link.toObject().value(QStringLiteral("objId")).toString()).toString());
    return ids;
}

} // namespace

class TestWorkplaceEditorRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void shippedCatalogueOffersItsProducts();
    void chainBuiltInTheEditorRunsAfterRestart();

private:
    //! Shows the page over an editor of the catalogue \a catalogue with its pictures in \a iconsFolder.
    bool showPage(const QString &catalogue, const QString &iconsFolder);
    void closePage();
    CustomGraph *graph() const;
    //! The product node of \a type ("root", "device", "tool") drawn now, or null.
    ProductNode *node(const QString &type) const;
    int nodeCount(const QString &type) const;
    QQuickItem *item(const QString &objectName) const;
    bool click(QQuickItem *item) const;
    //! Clicks the row \a index of the product list \a listName, then its "+".
    bool clickProductRow(const QString &listName, int index = 0);
    QQuickItem *productRow(const QString &listName, int index) const;
    //! The picture of \a card once read from its file; null when it shows none.
    QQuickItem *loadedPicture(QQuickItem *card) const;
    void typeText(const QString &text) const;
    bool unloadEditingWorkspace();

    QuendoController m_controller;
    QTemporaryDir m_catalogueFolder;
    std::unique_ptr<HeadlessStation> m_station;
    std::unique_ptr<Workspace> m_editing;
    std::unique_ptr<WorkplaceTest::StandInApplication> m_application;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    std::unique_ptr<TopologyGraph> m_topology;
    QQuickWindow *m_window = nullptr;
    Glyph *m_glyph = nullptr;
};

void TestWorkplaceEditorRun::initTestCase()
{
    QVERIFY(m_catalogueFolder.isValid());
    m_controller.setPreset(3, 12.5, 90);
    QVERIFY(m_controller.start());
    m_station = std::make_unique<HeadlessStation>();
    QVERIFY(m_station->loadPlugins(stationPluginTargets()));
    m_glyph = WorkplaceTest::prepareWorkplaceScreens();
    QVERIFY(m_glyph);
}

void TestWorkplaceEditorRun::cleanupTestCase()
{
    closePage();
    unloadEditingWorkspace();
    m_station.reset();
    m_controller.stop();
}

bool TestWorkplaceEditorRun::showPage(const QString &catalogue, const QString &iconsFolder)
{
    m_application = std::make_unique<WorkplaceTest::StandInApplication>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("application"), m_application.get());
    // The stand-in also takes what the screens ask of the workplace.
    WorkplaceController::registerQmlSingleton(m_application.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_topology = std::make_unique<TopologyGraph>(m_engine.get(), catalogue, iconsFolder);
    // The application's part: drawings, additions and the redraw once the workspace built what was added.
    Workspace *workspace = m_editing.get();
    TopologyGraph *topology = m_topology.get();
    m_application->draw = [workspace, topology](const QString &graphName, bool readOnly) {
        topology->initialize(workspace, graphName, readOnly);
    };
    m_application->onAddDevice = [workspace](const QStringList &a) { workspace->addDevice(a[0], a[1], a[2], a[3], a[4]); };
    m_application->onAddTool = [workspace](const QStringList &a) { workspace->addTool(a[0], a[1], a[2]); };
    // As the application redraws each time the workspace reports its instances initialised.
    connect(workspace, &Workspace::sigInitPluginsDone, m_application.get(), [this](bool doneOk) {
        if (doneOk)
            m_application->initializeTopologyGraph();
    });

    m_engine->loadData(WorkplaceTest::c_workplacePageQml, QUrl(QStringLiteral("qrc:/view-configuration/tst_editor_run_root.qml")));
    m_window = m_engine->rootObjects().isEmpty() ? nullptr
                                                 : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    return m_window && QTest::qWaitForWindowExposed(m_window);
}

void TestWorkplaceEditorRun::closePage()
{
    m_engine.reset();
    m_guiEngine.reset();
    m_topology.reset();
    m_window = nullptr;
}

CustomGraph *TestWorkplaceEditorRun::graph() const
{
    QPointer<CustomGraph> found;
    CustomGraph::findGraph(QStringLiteral("graph"), &found);
    return found;
}

int TestWorkplaceEditorRun::nodeCount(const QString &type) const
{
    int count = 0;
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Node> &n : g->getNodes()) {
            auto *product = qobject_cast<ProductNode *>(n.data());
            count += product && product->type() == type && product->getItem() ? 1 : 0;
        }
    }
    return count;
}

ProductNode *TestWorkplaceEditorRun::node(const QString &type) const
{
    CustomGraph *g = graph();
    if (!g)
        return nullptr;
    for (const QPointer<qan::Node> &n : g->getNodes()) {
        auto *product = qobject_cast<ProductNode *>(n.data());
        if (product && product->type() == type && product->getItem())
            return product;
    }
    return nullptr;
}

QQuickItem *TestWorkplaceEditorRun::item(const QString &objectName) const
{
    return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
}

bool TestWorkplaceEditorRun::click(QQuickItem *target) const
{
    if (!target || !target->isVisible() || !target->isEnabled() || !WorkplaceTest::waitForLayout(target))
        return false;
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

QQuickItem *TestWorkplaceEditorRun::productRow(const QString &listName, int index) const
{
    QQuickItem *list = item(listName);
    return list ? StationTest::findVisualItem(list, QStringLiteral("productRow_%1").arg(index)) : nullptr;
}

QQuickItem *TestWorkplaceEditorRun::loadedPicture(QQuickItem *card) const
{
    QQuickItem *picture = card ? StationTest::findVisualItem(card, QStringLiteral("cardPicture")) : nullptr;
    // Image.Loading is 2, Image.Ready 1.
    if (!picture || !StationTest::waitUntil([picture] { return picture->property("status").toInt() != 2; }))
        return nullptr;
    return picture->property("status").toInt() == 1 && picture->property("implicitWidth").toReal() > 0 ? picture
                                                                                                       : nullptr;
}

bool TestWorkplaceEditorRun::clickProductRow(const QString &listName, int index)
{
    QQuickItem *row = nullptr;
    if (!StationTest::waitUntil([&] { return (row = productRow(listName, index)) != nullptr; }))
        return false;
    if (!click(row))
        return false;
    QQuickItem *add = StationTest::findVisualItem(row, QStringLiteral("addProductButton"));
    return StationTest::waitUntil([&] { return add->isVisible() && add->isEnabled(); }) && click(add);
}

void TestWorkplaceEditorRun::typeText(const QString &text) const
{
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key(character.toUpper().unicode()), QString(character),
            Qt::NoModifier);
}

bool TestWorkplaceEditorRun::unloadEditingWorkspace()
{
    if (!m_editing)
        return true;
    DPluginsManager *manager = m_station->bench().manager().manager();
    QSet<QUuid> built;
    for (const QUuid &objectId : m_editing->elementIds()) {
        if (manager->getElement(objectId))
            built.insert(objectId);
    }
    QSet<QUuid> deleted;
    QObject context;
    connect(manager, &DPluginsManager::sigPluginInstanceDeleted, &context,
        [&deleted](const QUuid &objectId) { deleted.insert(objectId); }, Qt::QueuedConnection);
    m_editing->disconnectTools();
    m_editing->unloadAll();
    const bool gone = StationTest::waitUntil([&] { return deleted.contains(built); });
    m_editing.reset();
    return gone;
}

void TestWorkplaceEditorRun::shippedCatalogueOffersItsProducts()
{
    // The shipped catalogue, installed as the station installs it at start.
    const QString catalogue = QDir(m_catalogueFolder.path()).filePath(QStringLiteral("shipped/products_database.db"));
    const QString icons = QDir(m_catalogueFolder.path()).filePath(QStringLiteral("shipped/productsIcons"));
    QVERIFY(StationShippedData().installCatalogue(catalogue, icons));

    const QString elementsPath = m_station->elementsFilePath();
    QVERIFY(writeEmptyStation(elementsPath, QStringLiteral("Catalogue station")));
    m_editing = std::make_unique<Workspace>(nullptr, m_station->bench().configuration());
    QVERIFY(m_editing->initialize(elementsPath));
    QVERIFY(showPage(catalogue, icons));
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("root")), StationTest::c_eventuallyMs);

    // The station node lists the catalogue's devices, each card with its picture.
    QVERIFY(click(node(QStringLiteral("root"))->getItem()));
    QTRY_VERIFY_WITH_TIMEOUT(productRow(QStringLiteral("deviceProductList"), 0), StationTest::c_eventuallyMs);
    QQuickItem *list = item(QStringLiteral("deviceProductList"));
    QVERIFY(list->property("count").toInt() >= 15);
    QVERIFY2(loadedPicture(productRow(QStringLiteral("deviceProductList"), 0)), "the first device card shows no picture");

    // Searching the controller leaves its card alone; "+" adds it.
    QVERIFY(click(item(QStringLiteral("productsSearchField"))));
    typeText(QStringLiteral("QC-200"));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, StationTest::c_eventuallyMs);
    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = productRow(QStringLiteral("deviceProductList"), 0)), StationTest::c_eventuallyMs);
    QCOMPARE(StationTest::findVisualItem(row, QStringLiteral("cardLine1"))->property("text").toString(),
        QStringLiteral("Velmar QUENDO QC-200"));
    QVERIFY(loadedPicture(row));
    QVERIFY(clickProductRow(QStringLiteral("deviceProductList")));
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("device")), StationTest::c_eventuallyMs);

    // Drawn with the catalogue's picture and reference.
    ProductNode *device = node(QStringLiteral("device"));
    QCOMPARE(device->childrenName(), QStringLiteral("QUENDO QC-200"));
    QCOMPARE(QFileInfo(device->image()).fileName(), QStringLiteral("screwdriver_controller.svg"));
    QVERIFY(loadedPicture(device->getItem()));

    // The device's "+" offers the one tool that fits it.
    QVERIFY(click(device->getItem()));
    QTRY_COMPARE_WITH_TIMEOUT(m_topology->getSelectedDeviceUid(), device->uuid(), StationTest::c_eventuallyMs);
    QQuickItem *addChild = StationTest::findVisualItem(device->getItem(), QStringLiteral("addChildButton"));
    QTRY_VERIFY_WITH_TIMEOUT(addChild && addChild->isVisible(), StationTest::c_eventuallyMs);
    QVERIFY(click(addChild));
    QTRY_VERIFY_WITH_TIMEOUT(productRow(QStringLiteral("toolProductList"), 0), StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("toolProductList"))->property("count").toInt(), 1);
    QVERIFY(loadedPicture(productRow(QStringLiteral("toolProductList"), 0)));
    QVERIFY(clickProductRow(QStringLiteral("toolProductList")));
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("tool")), StationTest::c_eventuallyMs);
    ProductNode *tool = node(QStringLiteral("tool"));
    QCOMPARE(QFileInfo(tool->image()).fileName(), QStringLiteral("screwdriver.svg"));
    QVERIFY(loadedPicture(tool->getItem()));
    // The controller takes one screwdriver: once it has it, no other.
    QTRY_VERIFY_WITH_TIMEOUT((device = node(QStringLiteral("device"))), StationTest::c_eventuallyMs);
    QVERIFY(click(device->getItem()));
    QTRY_COMPARE_WITH_TIMEOUT(m_topology->getSelectedDeviceUid(), device->uuid(), StationTest::c_eventuallyMs);
    QVERIFY(!m_topology->canAddChildren());

    // A controller run by jobs comes with its operation type and its Open Protocol driver.
    QVERIFY(click(node(QStringLiteral("root"))->getItem()));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("deviceProductList")), StationTest::c_eventuallyMs);
    QVERIFY(click(item(QStringLiteral("productsSearchField"))));
    typeText(QStringLiteral("jobs"));
    list = item(QStringLiteral("deviceProductList"));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, StationTest::c_eventuallyMs);
    QVERIFY(clickProductRow(QStringLiteral("deviceProductList")));
    QTRY_COMPARE_WITH_TIMEOUT(nodeCount(QStringLiteral("device")), 2, StationTest::c_eventuallyMs);

    // Saved with the catalogue's references, each device on its driver, the tool on its device.
    m_editing->saveSettings();
    const QJsonObject saved = readJson(elementsPath).value(QStringLiteral("elements")).toObject();
    const auto [quendoId, quendo] = elementOf(saved, c_devicePluginId);
    const auto [screwdriverId, screwdriver] = elementOf(saved, c_toolPluginId);
    const auto [modbusId, modbus] = elementOf(saved, c_driverPluginId);
    QCOMPARE(quendo.value(QStringLiteral("reference")).toString(), QStringLiteral("QUENDO QC-200"));
    QCOMPARE(screwdriver.value(QStringLiteral("reference")).toString(), QStringLiteral("QUENDO QS-10"));
    QCOMPARE(linkIds(quendo), QStringList { modbusId.toString() });
    QCOMPARE(linkIds(screwdriver), QStringList { quendoId.toString() });
    const auto [controllerId, controller] = elementOf(saved, QUuid(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}")));
    const auto [openProtocolId, openProtocol]
        = elementOf(saved, QUuid(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}")));
    QCOMPARE(controller.value(QStringLiteral("reference")).toString(), QStringLiteral("Controller (jobs)"));
    QCOMPARE(controller.value(QStringLiteral("opType")).toString(), QStringLiteral("job"));
    QVERIFY(!openProtocolId.isNull());
    QCOMPARE(linkIds(controller), QStringList { openProtocolId.toString() });

    closePage();
    QVERIFY(unloadEditingWorkspace());
}

void TestWorkplaceEditorRun::chainBuiltInTheEditorRunsAfterRestart()
{
    // A station with nothing on it yet: the root element alone.
    const QString elementsPath = m_station->elementsFilePath();
    QVERIFY(writeEmptyStation(elementsPath, QStringLiteral("Editor station")));
    m_editing = std::make_unique<Workspace>(nullptr, m_station->bench().configuration());
    QVERIFY(m_editing->initialize(elementsPath));

    const QString catalogue = QDir(m_catalogueFolder.path()).filePath(QStringLiteral("products_database.db"));
    QVERIFY(writeQuendoCatalogue(catalogue));
    QVERIFY(showPage(catalogue, m_catalogueFolder.path()));
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("root")), StationTest::c_eventuallyMs);

    // The station node offers the devices that fit it; "+" on the controller adds it with its driver.
    QVERIFY(click(node(QStringLiteral("root"))->getItem()));
    QCOMPARE(m_topology->selection(), QStringLiteral("root"));
    QVERIFY(clickProductRow(QStringLiteral("deviceProductList")));
    QTRY_COMPARE_WITH_TIMEOUT(m_application->count(QStringLiteral("addDevice(")), 1, StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("device")), StationTest::c_eventuallyMs);

    // The device's "+" offers the tools that fit it; "+" on the screwdriver puts it on the device.
    ProductNode *device = node(QStringLiteral("device"));
    QCOMPARE(device->childrenName(), QStringLiteral("QC-200"));
    QVERIFY(click(device->getItem()));
    QTRY_COMPARE_WITH_TIMEOUT(m_topology->getSelectedDeviceUid(), device->uuid(), StationTest::c_eventuallyMs);
    QQuickItem *addChild = StationTest::findVisualItem(device->getItem(), QStringLiteral("addChildButton"));
    QTRY_VERIFY_WITH_TIMEOUT(addChild && addChild->isVisible(), StationTest::c_eventuallyMs);
    QVERIFY(click(addChild));
    QVERIFY(!m_topology->edit());
    QVERIFY(clickProductRow(QStringLiteral("toolProductList")));
    QTRY_COMPARE_WITH_TIMEOUT(m_application->count(QStringLiteral("addTool(")), 1, StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("tool")), StationTest::c_eventuallyMs);

    // The operator names the screwdriver in the parameter pane.
    ProductNode *tool = node(QStringLiteral("tool"));
    const QUuid toolId(tool->uuid());
    QVERIFY(click(tool->getItem()));
    QTRY_COMPARE_WITH_TIMEOUT(m_topology->currentNodeUid(), tool->uuid(), StationTest::c_eventuallyMs);
    QQuickItem *nameField = item(QStringLiteral("elementNameField"));
    QTRY_VERIFY_WITH_TIMEOUT(nameField && nameField->isVisible(), StationTest::c_eventuallyMs);
    QVERIFY(click(nameField));
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("T1"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_editing->element(toolId)->name, QStringLiteral("T1"), StationTest::c_eventuallyMs);
    QVERIFY(m_application->count(QStringLiteral("setConfigChanged()")) >= 1);

    // Saved as the configuration page saves it.
    m_editing->saveSettings();
    const QJsonObject saved = readJson(elementsPath).value(QStringLiteral("elements")).toObject();
    const auto [driverId, driver] = elementOf(saved, c_driverPluginId);
    const auto [deviceId, deviceEntry] = elementOf(saved, c_devicePluginId);
    const auto [savedToolId, toolEntry] = elementOf(saved, c_toolPluginId);
    QVERIFY(!driverId.isNull() && !deviceId.isNull());
    QCOMPARE(savedToolId, toolId);
    QCOMPARE(toolEntry.value(QStringLiteral("name")).toString(), QStringLiteral("T1"));
    QCOMPARE(toolEntry.value(QStringLiteral("reference")).toString(), QStringLiteral("QS-10"));
    QCOMPARE(deviceEntry.value(QStringLiteral("reference")).toString(), QStringLiteral("QC-200"));
    QCOMPARE(deviceEntry.value(QStringLiteral("opType")).toString(), QStringLiteral("QC"));
    QCOMPARE(linkIds(toolEntry), QStringList { deviceId.toString() });
    QCOMPARE(linkIds(deviceEntry), QStringList { driverId.toString() });
    const QStringList rootLinks = linkIds(saved.value(Workspace::c_workspaceId.toString()).toObject());
    QVERIFY(rootLinks.contains(deviceId.toString()) && rootLinks.contains(toolId.toString()));

    closePage();
    QVERIFY(unloadEditingWorkspace());

    // What a catalogue product does not carry is set at commissioning: the
    // controller's address, its register map and the screwdriver's identity.
    QJsonObject commissioned = saved;
    QJsonObject driverSettings = driver;
    driverSettings.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    driverSettings.insert(QStringLiteral("port"), m_controller.port());
    commissioned.insert(driverId.toString(), driverSettings);
    QJsonObject deviceSettings = deviceEntry;
    const QVariantMap registers = QuendoController::deviceConfiguration();
    for (auto it = registers.cbegin(); it != registers.cend(); ++it) {
        if (it.key() != QLatin1String("channels")) {
            deviceSettings.insert(it.key(), QJsonValue::fromVariant(it.value()));
            continue;
        }
        QJsonArray channels;
        const QVariantMap byId = it.value().toMap();
        for (auto channel = byId.cbegin(); channel != byId.cend(); ++channel) {
            QJsonObject entry = QJsonObject::fromVariantMap(channel.value().toMap());
            entry.insert(QStringLiteral("id"), channel.key());
            channels.append(entry);
        }
        deviceSettings.insert(QStringLiteral("channels"), channels);
    }
    commissioned.insert(deviceId.toString(), deviceSettings);
    QJsonObject toolSettings = toolEntry;
    toolSettings.insert(QStringLiteral("parameters"),
        QJsonObject { { QStringLiteral("serialNumber"), QStringLiteral("QS-0042") },
            { QStringLiteral("name"), QStringLiteral("T1") } });
    commissioned.insert(toolId.toString(), toolSettings);
    QVERIFY(writeJson(elementsPath, QJsonObject { { QStringLiteral("elements"), commissioned } }));

    // The station starts again on the file: the chain comes up against the controller, locked by its "init".
    QVERIFY(m_station->startOnElementsFile(driverId, deviceId, toolId, QStringLiteral("T1"), c_toolPluginId));
    QCOMPARE(m_station->workspace()->element(toolId)->name, QStringLiteral("T1"));
    QCOMPARE(m_controller.lockState(), 1);
}

QTEST_MAIN(TestWorkplaceEditorRun)
#include "tst_workplace_editor_run.moc"
