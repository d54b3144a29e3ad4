// The workplace configuration page and the maintenance drawing offscreen,
// as an operator uses them: clicks on the nodes of the real editor's
// drawing and on the product lists of the real catalogue file, and what
// the editor, the application and the workspace's element records then
// hold.

#include <station/workplace/tests/workplace_screens/workplace_screen_fixture.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace WorkplaceTest;

namespace {

const QString c_pageUrl = QStringLiteral("qrc:/view-configuration/tst_workplace_page_root.qml");

const char c_maintenanceQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import Station.Workplace 1.0
Window {
    width: 1800; height: 1000; visible: true
    Workplace {
        anchors.fill: parent
        workplaceName: "maintenanceGraph"
        Component.onCompleted: WorkplaceController.initializeMaintenanceGraph()
    }
}
)";
const QString c_maintenanceUrl = QStringLiteral("qrc:/workplace/tst_workplace_maintenance_root.qml");

} // namespace

class TestWorkplacePage : public ScreenFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stationNodeOffersTheDevicesAndAddsOne();
    void devicePlusOffersTheFittingToolsAndAddsOne();
    void searchFiltersTheListShownOnly();
    void nodesSwitchTheRightPane();
    void fullDeviceCannotTakeMoreTools();
    void doubleClickOpensConnectionsOfLinksOnly();
    void connectionChoicesAreStoredOnOk();
    void maintenanceDrawingIsReadOnly();
    void drawnItemsKeepTheirRectanglesAndFrames();
    void theFrameLeftBehindOnlyFades();
    void stationProductCannotBeDeleted();
    void nameTypedInThePaneRenamesTheElement();

private:
    bool showPage() { return showQml(c_workplacePageQml, c_pageUrl); }

    // Fresh in every test function: instances of the one before may still be going.
    QUuid m_serial;
    QUuid m_end;
    QUuid m_d1;
    QUuid m_t1;
    QUuid m_t2;
};

void TestWorkplacePage::initTestCase()
{
    startBench();
}

void TestWorkplacePage::init()
{
    for (QUuid *id : { &m_serial, &m_end, &m_d1, &m_t1, &m_t2 })
        *id = QUuid::createUuid();
    // D1 (product XAB-12, at most two tools) on a serial driver, with T1 (with channels) and T2.
    const QJsonObject d1Channels { { "channels",
        QJsonArray { channel("DO1", "Output 1", "digitalOutput"), channel("DO2", "Output 2", "digitalOutput"),
            channel("DI1", "Input 1", "digitalInput"), channel("AO1", "Analog out", "analogOutput"),
            channel("SECRET", "Hidden", "digitalOutput", "private") } } };
    const QJsonObject t1Channels { { "channels",
        QJsonArray { channel("I2", "Tool input 2", "digitalInput"), channel("I1", "Tool input 1", "digitalInput"),
            channel("X1", "Odd one", "pulse") } } };
    QVERIFY(m_bench.load({ element(m_serial, c_serialDriverPluginId, "Line", m_end), endOf(m_end),
                             element(m_d1, WorkspaceBench::c_devicePluginId, "D1", m_serial, "XAB-12", d1Channels),
                             element(m_t1, WorkspaceBench::c_toolPluginId, "T1", m_d1, "T-XAB", t1Channels),
                             element(m_t2, WorkspaceBench::c_toolPluginId, "T2", m_d1, "T-XAB2") },
        { m_d1, m_t1, m_t2 }));
}

void TestWorkplacePage::cleanup()
{
    closeScreen();
    m_bench.unload();
}

void TestWorkplacePage::stationNodeOffersTheDevicesAndAddsOne()
{
    QVERIFY(showPage());
    QCOMPARE(m_application->count(QStringLiteral("draw(graph)")), 1);
    QVERIFY(click(rootNode()));
    QCOMPARE(m_editor->selection(), QStringLiteral("root"));
    QVERIFY(!m_editor->edit());
    QTRY_VERIFY(productRow(QStringLiteral("deviceProductList"), 1));
    QVERIFY(!item(QStringLiteral("toolProductList")));
    QVERIFY(!item(QStringLiteral("RightPaneParameters"))->isVisible());

    // The second row is XAB-12: a click makes it current and shows its "+".
    QQuickItem *row = productRow(QStringLiteral("deviceProductList"), 1);
    QQuickItem *add = itemIn(row, QStringLiteral("addProductButton"));
    QVERIFY(!add->isVisible());
    QVERIFY(click(row));
    QTRY_VERIFY(add->isVisible());
    QVERIFY(click(add));
    QCOMPARE(m_application->calls.filter(QStringLiteral("addDevice(")),
        QStringList { QStringLiteral("addDevice({11111111-1111-1111-1111-111111111111},link-serial,XAB-12,opA,revA)") });
}

void TestWorkplacePage::devicePlusOffersTheFittingToolsAndAddsOne()
{
    QVERIFY(showPage());
    // T2 goes, so that D1 has room for one more tool.
    QVERIFY(m_bench.workspace()->deleteTool(m_t2.toString(), false));
    m_editor->initialize(m_bench.workspace(), QStringLiteral("graph"), false);
    QVERIFY(click(node(m_d1)));
    QCOMPARE(m_editor->selection(), QStringLiteral("device"));
    QVERIFY(m_editor->edit());
    QCOMPARE(m_editor->currentNodeUid(), m_d1.toString());
    QVERIFY(m_editor->canAddChildren());

    QQuickItem *plus = itemIn(node(m_d1)->getItem(), QStringLiteral("addChildButton"));
    QTRY_VERIFY(plus->isVisible());
    QVERIFY(click(plus));
    QVERIFY(!m_editor->edit());
    // The tools that fit XAB-12.
    QTRY_VERIFY(productRow(QStringLiteral("toolProductList"), 1));
    QVERIFY(!productRow(QStringLiteral("toolProductList"), 2));
    QQuickItem *row = productRow(QStringLiteral("toolProductList"), 0);
    QVERIFY(click(row));
    QQuickItem *add = itemIn(row, QStringLiteral("addProductButton"));
    QTRY_VERIFY(add->isVisible() && add->isEnabled());
    QVERIFY(click(add));
    QCOMPARE(m_application->calls.filter(QStringLiteral("addTool(")),
        QStringList { QStringLiteral("addTool({33333333-3333-3333-3333-333333333333},%1,T-XAB)").arg(m_d1.toString()) });
    // The current row is cleared: its "+" is gone until another row is chosen.
    QTRY_VERIFY(!add->isVisible());
}

void TestWorkplacePage::searchFiltersTheListShownOnly()
{
    QVERIFY(showPage());
    QVERIFY(click(rootNode()));
    QTRY_VERIFY(productRow(QStringLiteral("deviceProductList"), 2));
    QVERIFY(replaceText(item(QStringLiteral("productsSearchField")), QStringLiteral("XAB")));
    QTRY_VERIFY(!productRow(QStringLiteral("deviceProductList"), 1));
    QVERIFY(productRow(QStringLiteral("deviceProductList"), 0));

    // Switching to the tool list empties the field and both filters.
    QVERIFY(click(node(m_d1)));
    m_editor->setSelection(QStringLiteral("device"));
    m_editor->setEdit(false);
    QTRY_VERIFY(item(QStringLiteral("toolProductList")));
    QCOMPARE(item(QStringLiteral("productsSearchField"))->property("text").toString(), QString());
    QVERIFY(click(rootNode()));
    QTRY_VERIFY(productRow(QStringLiteral("deviceProductList"), 2));
    // The list of what can be added takes the hint's place.
    QVERIFY(!item(QStringLiteral("productsPaneHint"))->isVisible());
}

void TestWorkplacePage::nodesSwitchTheRightPane()
{
    QVERIFY(showPage());
    QQuickItem *parameters = item(QStringLiteral("RightPaneParameters"));
    QQuickItem *products = item(QStringLiteral("RightPaneProductsList"));

    // Before any touch the pane says what a touch gives, instead of staying blank.
    QTRY_VERIFY(products->isVisible());
    QQuickItem *hint = item(QStringLiteral("productsPaneHint"));
    QVERIFY(hint && hint->isVisible());
    QVERIFY(!hint->property("text").toString().isEmpty());

    QVERIFY(click(node(m_t1)));
    QCOMPARE(m_editor->selection(), QStringLiteral("tool"));
    QTRY_VERIFY(parameters->isVisible());
    QVERIFY(!products->isVisible());
    QTRY_COMPARE(item(QStringLiteral("elementNameField"))->property("text").toString(), QStringLiteral("T1"));

    // A driver keeps the selection and shows its own parameters.
    QVERIFY(click(roundNode(QStringLiteral("driver"))));
    QCOMPARE(m_editor->selection(), QStringLiteral("tool"));
    QCOMPARE(m_editor->currentNodeUid(), m_serial.toString());
    QVERIFY(m_editor->isUsbDriver());
    QTRY_COMPARE(item(QStringLiteral("elementNameField"))->property("text").toString(), QStringLiteral("Line"));

    // A channel link offers nothing.
    QVERIFY(click(roundNode(QStringLiteral("link"))));
    QCOMPARE(m_editor->selection(), QStringLiteral("channels"));
    QTRY_VERIFY(products->isVisible());
    QVERIFY(!item(QStringLiteral("deviceProductList")) && !item(QStringLiteral("toolProductList")));

    // The background gives nothing either, and leaves edit mode as it was.
    QVERIFY(click(node(m_t1)));
    QTRY_VERIFY(parameters->isVisible());
    QQuickItem *view = item(QStringLiteral("workplaceGraphView"));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
        view->mapToScene(QPointF(view->width() - 20, view->height() - 20)).toPoint());
    QCOMPARE(m_editor->selection(), QString());
    QVERIFY(m_editor->edit());
    QVERIFY(parameters->isVisible());
}

void TestWorkplacePage::fullDeviceCannotTakeMoreTools()
{
    QVERIFY(showPage());
    QVERIFY(click(node(m_d1)));
    QVERIFY(!m_editor->canAddChildren());
    QQuickItem *plus = itemIn(node(m_d1)->getItem(), QStringLiteral("addChildButton"));
    QTRY_VERIFY(plus->isVisible());
    QVERIFY(!plus->isEnabled());
    // The bin deletes without a question, through the application.
    QQuickItem *bin = itemIn(node(m_d1)->getItem(), QStringLiteral("deleteNodeButton"));
    QVERIFY(bin->isEnabled());
    QVERIFY(click(bin));
    QCOMPARE(m_application->calls.filter(QStringLiteral("delete")),
        QStringList { QStringLiteral("deleteDevice(%1)").arg(m_d1.toString()) });
    QVERIFY(click(node(m_t2)));
    QQuickItem *toolBin = itemIn(node(m_t2)->getItem(), QStringLiteral("deleteNodeButton"));
    QTRY_VERIFY(toolBin->isVisible());
    QVERIFY(!itemIn(node(m_t2)->getItem(), QStringLiteral("addChildButton"))->isVisible());
    QVERIFY(click(toolBin));
    QCOMPARE(m_application->calls.filter(QStringLiteral("deleteTool(")),
        QStringList { QStringLiteral("deleteTool(%1)").arg(m_t2.toString()) });
}

void TestWorkplacePage::doubleClickOpensConnectionsOfLinksOnly()
{
    QVERIFY(showPage());
    QObject *connection = m_window->findChild<QObject *>(QStringLiteral("PopupEditConnection"));
    QVERIFY(connection);
    QVERIFY(doubleClick(roundNode(QStringLiteral("driver"))));
    QVERIFY(!connection->property("opened").toBool());

    QVERIFY(doubleClick(roundNode(QStringLiteral("link"))));
    QTRY_VERIFY(connection->property("opened").toBool());
    QCOMPARE(connection->property("leftName").toString(), QStringLiteral("D1"));
    QCOMPARE(connection->property("rightName").toString(), QStringLiteral("T1"));
    // One row per listed tool channel, each offered the device's channels of the matching kind.
    QTRY_VERIFY(item(QStringLiteral("connectionRow_2")));
    QVERIFY(!item(QStringLiteral("connectionRow_3")));
    QCOMPARE(item(QStringLiteral("connectionChoice_0"))->property("count").toInt(), 3);
    QCOMPARE(item(QStringLiteral("connectionChoice_2"))->property("count").toInt(), 0);
    QCOMPARE(item(QStringLiteral("connectionChoice_0"))->property("displayText").toString(), QString());
    QCOMPARE(item(QStringLiteral("connectionIcon_0"))->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/icons/io_input.png")));
    QCOMPARE(item(QStringLiteral("connectionIcon_2"))->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/icons/mux.png")));

    // OK without a choice stores one empty link per tool channel shown, in the order of the tool channels.
    QVERIFY(click(item(QStringLiteral("connectionOk"))));
    QTRY_VERIFY(!connection->property("visible").toBool());
    const QJsonArray links = m_bench.elementOf(m_t1)->linkChannels.value(m_d1.toString()).toArray();
    QCOMPARE(links,
        (QJsonArray { QJsonObject { { "id", "" }, { "value", "I1" } }, QJsonObject { { "id", "" }, { "value", "I2" } },
            QJsonObject { { "id", "" }, { "value", "X1" } } }));
    QVERIFY(m_application->count(QStringLiteral("setConfigChanged()")) == 1);
}

void TestWorkplacePage::connectionChoicesAreStoredOnOk()
{
    QVERIFY(showPage());
    QObject *connection = m_window->findChild<QObject *>(QStringLiteral("PopupEditConnection"));
    QVERIFY(doubleClick(roundNode(QStringLiteral("link"))));
    QTRY_VERIFY(item(QStringLiteral("connectionChoice_1")));
    // Row 1 is the tool's "I1": the operator picks the device's second output with the keyboard.
    QQuickItem *choice = item(QStringLiteral("connectionChoice_1"));
    QVERIFY(click(choice));
    QTRY_VERIFY(choice->property("popup").value<QObject *>()->property("opened").toBool());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!choice->property("popup").value<QObject *>()->property("opened").toBool());
    QTest::keyClick(m_window, Qt::Key_Down);
    QTest::keyClick(m_window, Qt::Key_Down);
    QCOMPARE(choice->property("currentIndex").toInt(), 2);
    QCOMPARE(m_editor->getDeviceLink(QStringLiteral("I1")), QStringLiteral("DO2"));
    QVERIFY(click(item(QStringLiteral("connectionOk"))));
    QTRY_VERIFY(!connection->property("visible").toBool());
    const QJsonArray links = m_bench.elementOf(m_t1)->linkChannels.value(m_d1.toString()).toArray();
    QCOMPARE(links.at(0).toObject(), (QJsonObject { { "id", "DO2" }, { "value", "I1" } }));

    // Opened again, the row shows the stored choice.
    QVERIFY(doubleClick(roundNode(QStringLiteral("link"))));
    QTRY_VERIFY(item(QStringLiteral("connectionChoice_1")));
    QCOMPARE(item(QStringLiteral("connectionChoice_1"))->property("displayText").toString(), QStringLiteral("Output 2"));
    // Cancel leaves the stored links alone.
    QVERIFY(click(item(QStringLiteral("connectionCancel"))));
    QTRY_VERIFY(!connection->property("visible").toBool());
    QCOMPARE(m_bench.elementOf(m_t1)->linkChannels.value(m_d1.toString()).toArray(), links);
}

void TestWorkplacePage::maintenanceDrawingIsReadOnly()
{
    QVERIFY(showQml(c_maintenanceQml, c_maintenanceUrl));
    QCOMPARE(m_application->count(QStringLiteral("draw(maintenanceGraph)")), 1);
    QTRY_VERIFY(node(m_d1.toString(), QStringLiteral("maintenanceGraph")));
    auto *device = qobject_cast<ProductNode *>(node(m_d1.toString(), QStringLiteral("maintenanceGraph")));
    auto *tool = qobject_cast<ProductNode *>(node(m_t1.toString(), QStringLiteral("maintenanceGraph")));
    QVERIFY(device->isReadOnly() && tool->isReadOnly());
    QVERIFY(click(device));
    QVERIFY(device->getItem()->getSelected());
    QVERIFY(!itemIn(device->getItem(), QStringLiteral("productNodeButtons"))->isVisible());
    QVERIFY(click(tool));
    QVERIFY(!itemIn(tool->getItem(), QStringLiteral("productNodeButtons"))->isVisible());
}

void TestWorkplacePage::drawnItemsKeepTheirRectanglesAndFrames()
{
    QVERIFY(showPage());
    // Device and tool items are given a minimum of 400 x 400 and keep the lower heights of the drawing.
    const auto rect = [](qan::Node *n) {
        QQuickItem *i = n->getItem();
        return QRectF(i->x(), i->y(), i->width(), i->height());
    };
    QCOMPARE(rect(node(m_d1)), QRectF(352, 32, 400, 240));
    QCOMPARE(node(m_d1)->getItem()->getMinimumSize(), QSizeF(400, 400));
    QCOMPARE(rect(node(m_t2)), QRectF(976, 160, 400, 112));
    QCOMPARE(rect(roundNode(QStringLiteral("driver"))), QRectF(192, 104, 96, 96));
    QCOMPARE(roundNode(QStringLiteral("driver"))->title(), QStringLiteral("USB Serial"));
    QCOMPARE(itemIn(rootNode()->getItem(), QStringLiteral("rootNodeTitle"))->property("text").toString(),
        QStringLiteral("Halvo Corvel®"));

    // The selection frame of a round node is round; a card's has the selection radius.
    QVERIFY(click(roundNode(QStringLiteral("driver"))));
    QQuickItem *frame = roundNode(QStringLiteral("driver"))->getItem()->property("_graphKitSelectionFrame").value<QQuickItem *>();
    QVERIFY(frame);
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(frame->property("radius").toReal(), frame->height() / 2);
    QTRY_COMPARE(frame->opacity(), 0.8);
    QVERIFY(click(node(m_t1)));
    QQuickItem *cardFrame = node(m_t1)->getItem()->property("_graphKitSelectionFrame").value<QQuickItem *>();
    QVERIFY(cardFrame);
    QCOMPARE(cardFrame->property("radius").toReal(), cardFrame->property("selectionRadius").toReal());
    // The frame left behind fades out, then hides.
    QTRY_VERIFY(!frame->isVisible());
}

// Once another element is chosen, the frame of the former one goes; it
// never stands out more than it did while its element was selected.
void TestWorkplacePage::theFrameLeftBehindOnlyFades()
{
    QVERIFY(showPage());
    QVERIFY(click(node(m_d1)));
    QQuickItem *frame = node(m_d1)->getItem()->property("_graphKitSelectionFrame").value<QQuickItem *>();
    QVERIFY(frame);
    QTRY_COMPARE(frame->opacity(), 0.8);
    QTRY_COMPARE(frame->scale(), 1.0);

    qreal highestOpacity = frame->opacity();
    qreal largestScale = frame->scale();
    connect(frame, &QQuickItem::opacityChanged, this, [&] { highestOpacity = qMax(highestOpacity, frame->opacity()); });
    connect(frame, &QQuickItem::scaleChanged, this, [&] { largestScale = qMax(largestScale, frame->scale()); });
    QVERIFY(click(node(m_t1)));
    QTRY_VERIFY(!frame->isVisible());
    frame->disconnect(this);
    QCOMPARE(highestOpacity, 0.8);
    QCOMPARE(largestScale, 1.0);
}

void TestWorkplacePage::stationProductCannotBeDeleted()
{
    // A device of the station product's own family ("a-7" here) keeps its bin disabled.
    const QUuid end = QUuid::createUuid();
    const QUuid board = QUuid::createUuid();
    m_bench.unload();
    QVERIFY(m_bench.load({ endOf(end), element(board, WorkspaceBench::c_devicePluginId, "Board", end, "a-7") }, { board }));
    QVERIFY(showPage());
    auto *device = qobject_cast<ProductNode *>(node(board));
    QVERIFY(device);
    QVERIFY(!device->canDelete());
    QCOMPARE(device->description(), QStringLiteral("Halvo Corvel"));
    QVERIFY(click(device));
    QQuickItem *bin = itemIn(device->getItem(), QStringLiteral("deleteNodeButton"));
    QTRY_VERIFY(bin->isVisible());
    QVERIFY(!bin->isEnabled());
    // Its product has no maximum of tools.
    QVERIFY(itemIn(device->getItem(), QStringLiteral("addChildButton"))->isEnabled());
}

void TestWorkplacePage::nameTypedInThePaneRenamesTheElement()
{
    QVERIFY(showPage());
    QVERIFY(click(node(m_t1)));
    QQuickItem *field = item(QStringLiteral("elementNameField"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("T1"));
    // A name still waiting for its pause is committed when the screen saves.
    QVERIFY(replaceText(field, QStringLiteral("Zeta")));
    QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("ConfigurationWorkplace")), "commitPending"));
    QCOMPARE(m_bench.elementOf(m_t1)->name, QStringLiteral("Zeta"));
    QCOMPARE(qobject_cast<ProductNode *>(node(m_t1))->title(), QStringLiteral("Zeta"));
    QCOMPARE(m_editor->getCurrentNodeName(), QStringLiteral("Zeta"));
    QVERIFY(m_application->count(QStringLiteral("setConfigChanged()")) >= 1);
    // Emptied, the name stays as it was.
    QVERIFY(replaceText(field, QString()));
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(m_bench.elementOf(m_t1)->name, QStringLiteral("Zeta"));
}

QTEST_MAIN(TestWorkplacePage)
#include "tst_workplace_page.moc"
