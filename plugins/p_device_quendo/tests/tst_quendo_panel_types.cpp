/*
 * Checks the plug-in's QML types and lookup tables without a device, a driver or a visible page.
 * The first case makes the root object, which registers the types, and then builds a small QML
 * document from them; the others call the channel class and its tables directly. Together they fix
 * the rules the page depends on: which ids give which channel type, which index each command uses,
 * and how a received list becomes the shown value.
 */
#include "be_maintenance_plugin.h"
#include "p_device_quendo.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtTest>

using namespace QuendoDevice;

/*
 * The types the Quendo plug-in registers for its maintenance page, made
 * by a real QML engine, and the constant tables the page relies on.
 */
class TestQuendoPanelTypes : public QObject
{
    Q_OBJECT

private slots:
    void thePluginRegistersThePanelTypes();
    void tablesOfThePanel();
    void theDirectionShowsAsText_data();
    void theDirectionShowsAsText();
};

void TestQuendoPanelTypes::thePluginRegistersThePanelTypes()
{
    // The library's root object registers the types, as the loader makes it.
    PDeviceQuendo root;
    QCOMPARE(root.getProperty(QStringLiteral("typeName")), QVariant(QString()));
    // Made after the root object, because the import below resolves only once the types are
    // registered.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import PlgLibDeviceQuendo 1.0\n"
                      "QtObject {\n"
                      "    property BeMaintenanceDeviceQuendo backend: BeMaintenanceDeviceQuendo {}\n"
                      "    property DQuendoChannel channel: DQuendoChannel {}\n"
                      "    property int lamp: DQuendoChannel.CeCtBool\n"
                      "    property bool empty: backend.statusChannelsModel.isEmpty\n"
                      "}\n",
        QUrl(QStringLiteral("qrc:/panel_types_test.qml")));
    // create() hands its object to the caller, and the scoped pointer deletes it before the engine
    // declared above goes. A null result means the QML failed to load, and errorString() says why.
    QScopedPointer<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    // Fixes the number behind CeCtBool as QML sees it.
    QCOMPARE(page->property("lamp").toInt(), 2);
    QCOMPARE(page->property("empty").toBool(), true);
    auto *backend = page->property("backend").value<BeMaintenanceDeviceQuendo *>();
    QVERIFY(backend);
    QCOMPARE(backend->deviceInfo(), QVariantList());
    QCOMPARE(backend->connectionPath(), QString());
}

void TestQuendoPanelTypes::tablesOfThePanel()
{
    // isTreatmentPending() takes these indexes as well as row numbers, so they start at 100, away
    // from the first rows.
    QCOMPARE(BeMaintenanceDeviceQuendo::c_commandsChannelsIndex,
        (QMap<QString, int> { { "setLock", 100 }, { "setProgram", 200 }, { "setDirection", 300 } }));
    // "getInfo" isn't in the table, and QMap::value() gives 0 for a missing key.
    QCOMPARE(BeMaintenanceDeviceQuendo::c_commandsChannelsIndex.value("getInfo"), 0);
    // The code read from the controller is the index into this list, so 0 to 3 are the codes it
    // covers.
    QCOMPARE(DQuendoChannel::c_directionCodeToString, (QStringList { "Fastening", "Loosening", "", "" }));
    // The same "bool" entry is given to three ids and yields three different types, so the id
    // decides and not the entry's word.
    const QVariantList typed { QVariantMap { { "id", "type" }, { "value", "bool" } } };
    QCOMPARE(DQuendoChannel::create({ { "id", "motorRun" }, { "value", typed } })->type(), DQuendoChannel::CeCtBool);
    QCOMPARE(DQuendoChannel::create({ { "id", "currentPreset" }, { "value", typed } })->type(),
        DQuendoChannel::CeCtString);
    QCOMPARE(DQuendoChannel::create({ { "id", "torqueUnit" }, { "value", typed } })->type(),
        DQuendoChannel::CeCtUnknown);
    // Without its "type" sub-entry a channel shows its name only, whatever its id.
    QCOMPARE(DQuendoChannel::create({ { "id", "motorRun" } })->type(), DQuendoChannel::CeCtUnknown);
    // Without an id no channel is made and the result is null.
    QVERIFY(!DQuendoChannel::create({}));
    QVERIFY(!DQuendoChannel::create({ { "id", "direction" } })->parent());
}

// A list of exactly one value is unwrapped, so { 1 } becomes 1; anything else leaves a new
// channel's value invalid. For direction the value is then looked up as a code, and -1 and 9 test
// both ends of the range.
void TestQuendoPanelTypes::theDirectionShowsAsText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("received");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("fastening") << "direction" << QVariant(QVariantList { 0 }) << QVariant("Fastening");
    QTest::newRow("loosening") << "direction" << QVariant(QVariantList { 1 }) << QVariant("Loosening");
    QTest::newRow("code 3") << "direction" << QVariant(QVariantList { 3 }) << QVariant("");
    QTest::newRow("unknown code") << "direction" << QVariant(QVariantList { 9 }) << QVariant("");
    QTest::newRow("negative code") << "direction" << QVariant(QVariantList { -1 }) << QVariant("");
    QTest::newRow("another channel") << "motorRun" << QVariant(QVariantList { 1 }) << QVariant(1);
    QTest::newRow("two values change nothing") << "motorRun" << QVariant(QVariantList { 1, 0 }) << QVariant();
    QTest::newRow("no list changes nothing") << "motorRun" << QVariant(1) << QVariant();
}

void TestQuendoPanelTypes::theDirectionShowsAsText()
{
    QFETCH(QString, id);
    QFETCH(QVariant, received);
    QFETCH(QVariant, shown);
    // Made without a "type" entry, so the conversion to text is seen to depend on the id alone.
    const auto channel = DQuendoChannel::create({ { "id", id } });
    // True is expected in each row, even where the value stays unchanged, so the result doesn't
    // tell whether anything was stored.
    QVERIFY(channel->setValue(received));
    QCOMPARE(channel->value(), shown);
}

// No window or Quick item is made here, so a core application object is enough.
QTEST_GUILESS_MAIN(TestQuendoPanelTypes)
#include "tst_quendo_panel_types.moc"
