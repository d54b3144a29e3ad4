// The product catalogue the station ships, used as an integrator uses it:
// installed into a fresh station's configuration folder, then the workplace
// configuration page offscreen over the real topology editor and the real
// workspace of a headless station with every built device, tool and driver
// plug-in. The station node's "+" lists the catalogue's devices with their
// pictures; a search and a click add the Quendo controller with its driver,
// the device's "+" lists the tools that fit it, and the
// screwdriver added to it is drawn with its picture and saved; a controller
// run by jobs comes with its operation type and its own driver.

#include "headless_station.h"
#include "station_shipped_data.h"
#include "workplace_screen_setup.h"
#include "workplace_stand_ins.h"

#include <custom_graph.h>
#include <element.h>
#include <glyph.h>
#include <plugin_files.h>
#include <pre_configuration_management.h>
#include <product_node.h>
#include <quick_item_search.h>
#include <root_node.h>
#include <topology_graph.h>
#include <ui/gui_engine.h>
#include <wait_helpers.h>
#include <workspace/workspace.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using StationTest::HeadlessStation;

namespace {

// Plug-in ids compared with the "plgId" of the saved elements. A malformed string would give a
// null QUuid, and elementOf would then match any entry without a readable "plgId".
const QUuid c_quendoDevice(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid c_quendoTool(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}"));
const QUuid c_modbusDriver(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));

// A file that cannot be opened and one that does not parse both give an empty object, so a failed
// read shows up as missing values in the comparisons of the caller.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves an
// earlier file untouched. The folder must already exist.
bool writeJson(const QString &path, const QJsonObject &object)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write needs no check of its own: commit returns false after a failed write.
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

//! The first element of \a elements of the plug-in \a pluginId.
QJsonObject elementOf(const QJsonObject &elements, const QUuid &pluginId)
{
    // QJsonObject iterates in key order, so "first" means the lowest key, not the element added
    // first.
    for (auto it = elements.constBegin(); it != elements.constEnd(); ++it) {
        // Compared as QUuid rather than as text, so upper or lower case digits make no difference.
        if (QUuid(it.value().toObject().value(QStringLiteral("plgId")).toString()) == pluginId)
            return it.value().toObject();
    }
    // Every value read from this empty object is empty too, so callers can chain value() calls
    // without a null check.
    return {};
}

// Every device, tool and driver plug-in the build makes.
QStringList stationPluginTargets()
{
    // The Modbus driver's folder serves as the reference: a target counts as a station plug-in
    // only if its file lies in that same folder.
    const QString folder = QFileInfo(StationTest::pluginFile(QStringLiteral("plgn_driver_modbus"))).absolutePath();
    QStringList targets;
    // The table ends with an entry whose target is null.
    for (const auto *entry = StationTest::Detail::c_builtPluginFiles; entry->target; ++entry) {
        const QString target = QString::fromUtf8(entry->target);
        if (QFileInfo(QString::fromUtf8(entry->file)).absolutePath() == folder
            && (target.startsWith(QLatin1String("plgn_device_")) || target.startsWith(QLatin1String("plgn_tool_"))
                || target.startsWith(QLatin1String("plgn_driver_"))))
            targets.append(target);
    }
    return targets;
}

} // namespace

// Holds one station and one page for the whole run: initTestCase installs the catalogue and loads
// the plug-ins, the test creates the workspace and calls showPage, and cleanupTestCase takes
// everything down in a fixed order.
class TestWorkplaceCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controllerAndScrewdriverComeFromTheCatalogue();

private:
    bool showPage();
    ProductNode *node(const QString &type) const;
    int nodeCount(const QString &type) const;
    QQuickItem *item(const QString &objectName) const;
    bool click(QQuickItem *item) const;
    void typeText(const QString &text) const;
    QQuickItem *productRow(const QString &listName, int index) const;
    //! The picture of \a card, once it has been read from its file; null when it is not shown.
    QQuickItem *loadedPicture(QQuickItem *card) const;

    // Declared first and so destroyed last: the folder with the catalogue and the pictures
    // outlives every member that was given its paths.
    QTemporaryDir m_configuration;
    std::unique_ptr<HeadlessStation> m_station;
    std::unique_ptr<Workspace> m_editing;
    // Declared before the engine, which refers to it as a context property, so that it is
    // destroyed after it.
    std::unique_ptr<WorkplaceTest::StandInApplication> m_application;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    std::unique_ptr<TopologyGraph> m_topology;
    // Owned by the engine as its root object, so valid only as long as m_engine lives.
    QQuickWindow *m_window = nullptr;
    Glyph *m_glyph = nullptr;
    QString m_catalogue;
    QString m_icons;
};

void TestWorkplaceCatalogue::initTestCase()
{
    QVERIFY(m_configuration.isValid());
    // The shipped catalogue, installed as the station installs it at start.
    m_catalogue = m_configuration.filePath(QStringLiteral("products_database.db"));
    m_icons = m_configuration.filePath(QStringLiteral("productsIcons"));
    QVERIFY(StationShippedData().installCatalogue(m_catalogue, m_icons));
    QVERIFY(QFileInfo(m_catalogue).isFile());

    m_station = std::make_unique<HeadlessStation>();
    QVERIFY(m_station->loadPlugins(stationPluginTargets()));
    m_glyph = WorkplaceTest::prepareWorkplaceScreens();
    QVERIFY(m_glyph);
}

void TestWorkplaceCatalogue::cleanupTestCase()
{
    // The page goes first, because its bindings can still reach the topology and the context
    // objects. The workspace follows the topology that was initialized with its raw pointer, and
    // the station goes last because the workspace was built on its configuration.
    m_engine.reset();
    m_guiEngine.reset();
    m_topology.reset();
    // Null when the run ended before the test created the workspace.
    if (m_editing) {
        m_editing->disconnectTools();
        m_editing->unloadAll();
        m_editing.reset();
    }
    m_station.reset();
}

// Needs m_editing to be set, since the handlers below keep its raw pointer. Returns false when the
// QML gives no window or the window is not exposed in time.
bool TestWorkplaceCatalogue::showPage()
{
    m_application = std::make_unique<WorkplaceTest::StandInApplication>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    // The context properties are set before loadData, because the page's bindings look up these
    // names while it is being created.
    m_engine->rootContext()->setContextProperty(QStringLiteral("application"), m_application.get());
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_topology = std::make_unique<TopologyGraph>(m_engine.get(), m_catalogue, m_icons);
    Workspace *workspace = m_editing.get();
    TopologyGraph *topology = m_topology.get();
    // The handlers capture plain pointers by value, so they may be called only while the workspace
    // and the topology exist.
    m_application->draw = [workspace, topology](const QString &graphName, bool readOnly) {
        topology->initialize(workspace, graphName, readOnly);
    };
    // Arguments are passed by position: the page must send at least five strings for a device and
    // three for a tool.
    m_application->onAddDevice = [workspace](const QStringList &a) { workspace->addDevice(a[0], a[1], a[2], a[3], a[4]); };
    m_application->onAddTool = [workspace](const QStringList &a) { workspace->addTool(a[0], a[1], a[2]); };
    // The graph is drawn once the workspace reports its plug-ins as initialized. If that fails
    // nothing is drawn, and the test's wait for the root node times out. With m_application as
    // context object the connection ends when it is destroyed.
    connect(workspace, &Workspace::sigInitPluginsDone, m_application.get(), [this](bool doneOk) {
        if (doneOk)
            m_application->initializeTopologyGraph();
    });
    // The URL is only the base against which the page's relative imports and files are resolved;
    // the QML itself comes from the constant.
    m_engine->loadData(WorkplaceTest::c_workplacePageQml, QUrl(QStringLiteral("qrc:/view-configuration/tst_catalogue_root.qml")));
    // The engine has no root objects when the QML fails to load.
    m_window = m_engine->rootObjects().isEmpty() ? nullptr
                                                 : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    return m_window && QTest::qWaitForWindowExposed(m_window);
}

// Looks the graph up afresh on each call and returns the first node of the type that already has
// its visual item. Null means "not yet" as much as "not there", so callers retry it.
ProductNode *TestWorkplaceCatalogue::node(const QString &type) const
{
    QPointer<CustomGraph> graph;
    CustomGraph::findGraph(QStringLiteral("graph"), &graph);
    if (!graph)
        return nullptr;
    for (const QPointer<qan::Node> &n : graph->getNodes()) {
        // A node deleted meanwhile leaves a null QPointer, which qobject_cast passes on as null.
        auto *product = qobject_cast<ProductNode *>(n.data());
        if (product && product->type() == type && product->getItem())
            return product;
    }
    return nullptr;
}

// Complements node(), which returns the first match and so cannot tell a second device from the
// first. Without a graph the count is 0.
int TestWorkplaceCatalogue::nodeCount(const QString &type) const
{
    QPointer<CustomGraph> graph;
    CustomGraph::findGraph(QStringLiteral("graph"), &graph);
    int count = 0;
    if (graph) {
        for (const QPointer<qan::Node> &n : graph->getNodes()) {
            auto *product = qobject_cast<ProductNode *>(n.data());
            count += product && product->type() == type && product->getItem() ? 1 : 0;
        }
    }
    return count;
}

QQuickItem *TestWorkplaceCatalogue::item(const QString &objectName) const
{
    return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
}

// True means the mouse event was sent, not that the page reacted, so callers wait for the effect.
// Nothing is sent to a target that is null, hidden, disabled or not laid out.
bool TestWorkplaceCatalogue::click(QQuickItem *target) const
{
    if (!target || !target->isVisible() || !target->isEnabled() || !WorkplaceTest::waitForLayout(target))
        return false;
    // Aims at the centre: an item of 200 by 40 is hit at its own point (100, 20), mapped to window
    // coordinates.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

// Sends to the item with keyboard focus, so the field must be clicked first.
void TestWorkplaceCatalogue::typeText(const QString &text) const
{
    // Qt's key codes equal the upper-case character codes for letters, digits and the hyphen: 'j'
    // is sent as Key_J with the text "j". Case travels in the text, as no Shift is sent.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key(character.toUpper().unicode()), QString(character),
            Qt::NoModifier);
}

QQuickItem *TestWorkplaceCatalogue::productRow(const QString &listName, int index) const
{
    QQuickItem *list = item(listName);
    return list ? StationTest::findVisualItem(list, QStringLiteral("productRow_%1").arg(index)) : nullptr;
}

QQuickItem *TestWorkplaceCatalogue::loadedPicture(QQuickItem *card) const
{
    QQuickItem *picture = card ? StationTest::findVisualItem(card, QStringLiteral("cardPicture")) : nullptr;
    // Status 2 is Image.Loading. The wait also ends on an error or an empty source, which the
    // check below tells apart from a loaded picture.
    if (!picture || !StationTest::waitUntil([picture] { return picture->property("status").toInt() != 2; }))
        return nullptr;
    // Image.Ready, with a size of its own.
    return picture->property("status").toInt() == 1 && picture->property("implicitWidth").toReal() > 0 ? picture : nullptr;
}

// The steps share one station and build on each other: the tool needs the device added before it,
// and the last part expects the first controller to be there still.
void TestWorkplaceCatalogue::controllerAndScrewdriverComeFromTheCatalogue()
{
    // A station with nothing on it yet.
    const QString elementsPath = m_station->elementsFilePath();
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(elementsPath).absolutePath());
    // The root element carries the same id as its key in "elements", and its empty "links" leave
    // it without a parent.
    const QJsonObject root { { QStringLiteral("objId"), Workspace::c_workspaceId.toString() },
        { QStringLiteral("plgId"), Workspace::c_rootPluginId.toString() },
        { QStringLiteral("name"), QStringLiteral("Catalogue station") }, { QStringLiteral("reference"), QString() },
        { QStringLiteral("opType"), QString() }, { QStringLiteral("opRev"), QString() },
        { QStringLiteral("links"), QJsonArray() } };
    QVERIFY(writeJson(elementsPath,
        QJsonObject { { QStringLiteral("elements"), QJsonObject { { Workspace::c_workspaceId.toString(), root } } } }));
    m_editing = std::make_unique<Workspace>(nullptr, m_station->bench().configuration());
    QVERIFY(m_editing->initialize(elementsPath));

    QVERIFY(showPage());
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
    // Waiting for the filtered count comes first; otherwise row 0 could still be the first card of
    // the full list.
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, StationTest::c_eventuallyMs);
    QQuickItem *row = nullptr;
    // The assignment is repeated on each retry, so row holds the card found by the last attempt.
    QTRY_VERIFY_WITH_TIMEOUT((row = productRow(QStringLiteral("deviceProductList"), 0)), StationTest::c_eventuallyMs);
    QCOMPARE(StationTest::findVisualItem(row, QStringLiteral("cardLine1"))->property("text").toString(),
        QStringLiteral("Velmar QUENDO QC-200"));
    QVERIFY(loadedPicture(row));
    QVERIFY(click(row));
    QQuickItem *add = StationTest::findVisualItem(row, QStringLiteral("addProductButton"));
    // The button is looked up once after the click on its card; only its visibility and enabled
    // state are polled.
    QTRY_VERIFY_WITH_TIMEOUT(add && add->isVisible() && add->isEnabled(), StationTest::c_eventuallyMs);
    QVERIFY(click(add));
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("device")), StationTest::c_eventuallyMs);

    // Drawn with the catalogue's picture, name and family.
    ProductNode *device = node(QStringLiteral("device"));
    QCOMPARE(device->childrenName(), QStringLiteral("QUENDO QC-200"));
    // Only the file name is compared, because the folder is a temporary one that changes with each
    // run.
    QCOMPARE(QFileInfo(device->image()).fileName(), QStringLiteral("screwdriver_controller.svg"));
    QVERIFY(loadedPicture(device->getItem()));

    // The device's "+" offers the one tool that fits it.
    QVERIFY(click(device->getItem()));
    // The click takes effect through the event loop, so the test goes on only when the topology
    // has this device selected.
    QTRY_COMPARE_WITH_TIMEOUT(m_topology->getSelectedDeviceUid(), device->uuid(), StationTest::c_eventuallyMs);
    // Searched below the device's own item, so a button of the same name on another node is not
    // picked.
    QQuickItem *addChild = StationTest::findVisualItem(device->getItem(), QStringLiteral("addChildButton"));
    QTRY_VERIFY_WITH_TIMEOUT(addChild && addChild->isVisible(), StationTest::c_eventuallyMs);
    QVERIFY(click(addChild));
    QTRY_VERIFY_WITH_TIMEOUT(productRow(QStringLiteral("toolProductList"), 0), StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("toolProductList"))->property("count").toInt(), 1);
    row = productRow(QStringLiteral("toolProductList"), 0);
    QVERIFY(loadedPicture(row));
    QVERIFY(click(row));
    add = StationTest::findVisualItem(row, QStringLiteral("addProductButton"));
    QTRY_VERIFY_WITH_TIMEOUT(add && add->isVisible() && add->isEnabled(), StationTest::c_eventuallyMs);
    QVERIFY(click(add));
    QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral("tool")), StationTest::c_eventuallyMs);
    ProductNode *tool = node(QStringLiteral("tool"));
    QCOMPARE(QFileInfo(tool->image()).fileName(), QStringLiteral("screwdriver.svg"));
    QVERIFY(loadedPicture(tool->getItem()));
    // The controller takes one screwdriver: once it has it, no other.
    QTRY_VERIFY_WITH_TIMEOUT((device = node(QStringLiteral("device"))), StationTest::c_eventuallyMs);
    QVERIFY(click(device->getItem()));
    // canAddChildren is asked without naming a device, so the selection has to be settled first.
    QTRY_COMPARE_WITH_TIMEOUT(m_topology->getSelectedDeviceUid(), device->uuid(), StationTest::c_eventuallyMs);
    QVERIFY(!m_topology->canAddChildren());

    // Saved with the catalogue's references, the driver and the parameters the plug-ins declare.
    m_editing->saveSettings();
    // Read back from disk, so the checks cover what was written and not the workspace's state in
    // memory.
    const QJsonObject saved = readJson(elementsPath).value(QStringLiteral("elements")).toObject();
    const QJsonObject deviceEntry = elementOf(saved, c_quendoDevice);
    const QJsonObject toolEntry = elementOf(saved, c_quendoTool);
    const QJsonObject driverEntry = elementOf(saved, c_modbusDriver);
    QCOMPARE(deviceEntry.value(QStringLiteral("reference")).toString(), QStringLiteral("QUENDO QC-200"));
    QCOMPARE(toolEntry.value(QStringLiteral("reference")).toString(), QStringLiteral("QUENDO QS-10"));
    // Without this check a missing driver would compare as an empty id in the link test below.
    QVERIFY(!driverEntry.isEmpty());
    // Links point from child to parent: with driver A, device B and tool C, the first link of B
    // holds A and the first link of C holds B.
    QCOMPARE(deviceEntry.value(QStringLiteral("links")).toArray().at(0).toObject().value(QStringLiteral("objId")).toString(),
        driverEntry.value(QStringLiteral("objId")).toString());
    QCOMPARE(toolEntry.value(QStringLiteral("links")).toArray().at(0).toObject().value(QStringLiteral("objId")).toString(),
        deviceEntry.value(QStringLiteral("objId")).toString());

    // A controller of the catalogue run by jobs is added with its operation type and its Open Protocol driver.
    QVERIFY(click(node(QStringLiteral("root"))->getItem()));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("deviceProductList")), StationTest::c_eventuallyMs);
    QVERIFY(click(item(QStringLiteral("productsSearchField"))));
    typeText(QStringLiteral("jobs"));
    // Looked up again, since the list may have been rebuilt while the tools were shown.
    list = item(QStringLiteral("deviceProductList"));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT((row = productRow(QStringLiteral("deviceProductList"), 0)), StationTest::c_eventuallyMs);
    QVERIFY(click(row));
    add = StationTest::findVisualItem(row, QStringLiteral("addProductButton"));
    QTRY_VERIFY_WITH_TIMEOUT(add && add->isVisible() && add->isEnabled(), StationTest::c_eventuallyMs);
    QVERIFY(click(add));
    const QUuid openProtocolDevice(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));
    const QUuid openProtocolDriver(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));
    // Waits for two devices, because node("device") would already be satisfied by the first
    // controller.
    QTRY_COMPARE_WITH_TIMEOUT(nodeCount(QStringLiteral("device")), 2, StationTest::c_eventuallyMs);
    m_editing->saveSettings();
    // A fresh read after the second save; the earlier snapshot does not contain this controller.
    const QJsonObject elements = readJson(elementsPath).value(QStringLiteral("elements")).toObject();
    const QJsonObject controller = elementOf(elements, openProtocolDevice);
    QCOMPARE(controller.value(QStringLiteral("reference")).toString(), QStringLiteral("Controller (jobs)"));
    QCOMPARE(controller.value(QStringLiteral("opType")).toString(), QStringLiteral("job"));
    QCOMPARE(controller.value(QStringLiteral("links")).toArray().at(0).toObject().value(QStringLiteral("objId")).toString(),
        elementOf(elements, openProtocolDriver).value(QStringLiteral("objId")).toString());
}

QTEST_MAIN(TestWorkplaceCatalogue)
#include "tst_workplace_catalogue.moc"
