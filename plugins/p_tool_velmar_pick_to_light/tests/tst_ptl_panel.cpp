/*
 * Pin files of a fake GPIO tree stand at one end of these tests and the maintenance page's rows at
 * the other, with the driver, the tool and the page's back-end working in between. The first three
 * tests use the shared page and its own refreshing. The later ones close it and call a separate
 * back-end by method name, then compare the instructions recorded by m_relay. That order matters:
 * once the page is closed, no later test may use m_page. init() sets the four pins to 0 before
 * each test function and each data row.
 */
#include "ptl_on_gpio_driver.h"

#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <gpio_bench.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/wait_helpers.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::MaintenancePage;
using StationTest::waitUntil;

namespace {

const QString c_value = QStringLiteral("value");
constexpr int c_x1Light = 17;
constexpr int c_x1Detector = 18;
constexpr int c_x2Light = 19;
constexpr int c_x2Detector = 20;
// Path of object names from the panel down to a row; the row index and the item's name are
// appended, so the light's box of the second row is this prefix followed by "1.idDigitalOutput".
const QString c_rowPrefix = QStringLiteral("maintenance_panel_tool_pick_to_light.idColumn.idRepeater.idChannelItem_");

// Uses the id as the name too, which lets a test tell from a row's name which channel entry it was
// built from.
QVariantMap entry(const QString &id, const QString &visibility = QStringLiteral("public"))
{
    return { { "id", id }, { "name", id }, { "visibility", visibility } };
}

using Instructions = QList<QPair<QString, QVariantMap>>;

} // namespace

/*
 * The pick-to-light tool's maintenance page as a technician uses it:
 * served by the tool instance through the real plug-in manager, shown
 * offscreen over the station's own QML, its back-end reading and
 * switching the positions through the real tool above the real GPIO
 * driver on a fake GPIO tree. The treatments themselves are followed on a
 * back-end without a page, so that no panel refresh comes between them,
 * and seen as the instructions the bus carried to the tool.
 */
class TestPtlPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void thePageMakesOneRowPerPublicPosition();
    void theRowsFollowTheDetectorAndTheLight();
    void aClickOnTheBoxSwitchesTheLight();

    void aRefreshReadsEachDetectorThenEachLight();
    void aClickSendsTheOppositeOfTheLastReading();
    void noRefreshWhileAClickWaits();
    void aReadingTakesOneLevelOrANumber_data();
    void aReadingTakesOneLevelOrANumber();
    void morePositionsThanIndicesAreLeftOut();

private:
    //! A back-end on \a tool without a page; the bus records start from it.
    std::unique_ptr<DAbstractPluginBackend> bareBackend(const QUuid &tool)
    {
        auto backend = StationTest::makeBackendWithoutPage(m_engine, "PlgLibToolPtl", "BeMaintenanceToolPtl", tool);
        // Drops what was recorded while the back-end was being made, so that toTool() returns only
        // the instructions a test causes afterwards.
        m_relay->clear();
        return backend;
    }
    Instructions toTool(const QUuid &tool) const { return StationTest::treatmentsSent(*m_relay.relay(), tool); }
    static QObject *rowAt(QObject *backend, int row);
    QByteArray level(int pin) const { return m_tree.read(pin, c_value).trimmed(); }

    // Declared first because members are constructed in this order and destroyed in reverse: the
    // relay is there before the bench and the driver link, and outlives them.
    StationTest::ScopedBusRelay m_relay;
    GpioTree m_tree;
    GpioBench m_bench;
    StationTest::InstructionSender m_driverLink;
    QUuid m_tool;
    MaintenancePage m_page;
    QQmlEngine m_engine;
};

// The steps build on each other: the pins exist before the driver is connected to them, the driver
// is connected before the tool is put on it, and the page is fetched from the finished tool.
void TestPtlPanel::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_velmar_pick_to_light") }));
    for (int pin : { c_x1Light, c_x1Detector, c_x2Light, c_x2Detector })
        QVERIFY(m_tree.addPin(pin));
    const auto connection = m_bench.connectElement(m_driverLink,
        { GpioTest::output("DO1", c_x1Light), GpioTest::input("DI1", c_x1Detector),
            GpioTest::output("DO2", c_x2Light), GpioTest::input("DI2", c_x2Detector) });
    QVERIFY(GpioBench::connectedOf(connection));

    QVariantMap x1Light = entry("X1.EN");
    x1Light.insert("activeLevelHigh", true);
    QVariantMap x2Light = entry("X2.EN");
    x2Light.insert("activeLevelHigh", true);
    // Only X1, X2, X3 and X5 become rows. X2 lists its detector before its light to show which
    // entry names the row, X3 has no detector, and X5 has neither ".EN" nor ".ST". The rest is
    // passed over: "Public" differs in case from "public", the ids "X4", "X4.EN.1", ".EN" and
    // "X4." are not one position and one suffix joined by a dot, and "junk" is not a map.
    const QVariantList channels { x1Light, entry("X1.ST"), entry("X2.ST"), x2Light, entry("X3.EN"), entry("X5.XX"),
        entry("X4.EN", "Public"), entry("X4"), entry("X4.EN.1"), entry(".EN"), entry("X4."), QStringLiteral("junk") };
    m_tool = PickToLightTest::addToolOnGpioDriver(m_bench,
        { { "name", "PTL" }, { "channels", channels },
            { "links",
                PickToLightTest::links({ { "DO1", "X1.EN" }, { "DI1", "X1.ST" }, { "DO2", "X2.EN" }, { "DI2", "X2.ST" } }) } },
        true);
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_tool)));
    QVERIFY(m_page.backend());
    // The tests read and click at once, so the set-up waits until the back-end reports its
    // connection.
    QTRY_VERIFY(m_page.backend()->property("isConnected").toBool());
}

// Both linked lights are active high, so 0 means off. A page that is still open learns of the
// reset only with a later refresh, which is why its tests first wait for an unchecked box.
void TestPtlPanel::init()
{
    QVERIFY(m_tree.write(c_x1Light, c_value, "0"));
    QVERIFY(m_tree.write(c_x1Detector, c_value, "0"));
    QVERIFY(m_tree.write(c_x2Light, c_value, "0"));
    QVERIFY(m_tree.write(c_x2Detector, c_value, "0"));
}

// The page goes first, while the driver and the tool that its back-end talks to still exist. It
// may already have been closed by a test.
void TestPtlPanel::cleanupTestCase()
{
    m_page.close();
    m_driverLink.leaveBus();
    m_bench.removeElement();
}



// The model is known here only as a QObject, so its "item" method is called by name and hands the
// row over inside a QVariant. If that holds no object, the result is null.
QObject *TestPtlPanel::rowAt(QObject *backend, int row)
{
    QObject *model = backend->property("channelsModel").value<QObject *>();
    QVariant item;
    QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, item), Q_ARG(int, row));
    return item.value<QObject *>();
}

// The label of a row shows the position's id, such as "X2", while the row's "name" property keeps
// the name of the entry that came first, here "X2.ST".
void TestPtlPanel::thePageMakesOneRowPerPublicPosition()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_tool_pick_to_light"));
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    QObject *backend = m_page.backend();
    QObject *model = backend->property("channelsModel").value<QObject *>();
    QCOMPARE(model->property("length").toInt(), 4);
    QStringList ids;
    QStringList names;
    for (int row = 0; row < 4; ++row) {
        ids << rowAt(backend, row)->property("id").toString();
        names << rowAt(backend, row)->property("name").toString();
        QCOMPARE(m_page.item(c_rowPrefix + QString::number(row) + ".idChannelName")->property("text").toString(),
            ids.last());
    }
    QCOMPARE(ids, (QStringList { "X1", "X2", "X3", "X5" }));
    // Each row is named after its position's first entry.
    QCOMPARE(names, (QStringList { "X1.EN", "X2.ST", "X3.EN", "X5.XX" }));
    // Four rows have the indices 0 to 3, so index 4 must lead to no item.
    QVERIFY(!m_page.item(c_rowPrefix + "4"));

    // Built again, the rows are found by their id: none is added.
    QVERIFY(QMetaObject::invokeMethod(backend, "abstractBackendInitialized"));
    QCOMPARE(model->property("length").toInt(), 4);
}

// Row 1 is X2. The test only writes the pin files and waits, so the page has to pick up the
// changes by itself. The detector is changed before the light to show that the lamp and the box
// follow separate channels, and row 0 must stay unaffected.
void TestPtlPanel::theRowsFollowTheDetectorAndTheLight()
{
    QQuickItem *lamp = m_page.item(c_rowPrefix + "1.idDigitalInput");
    QQuickItem *box = m_page.item(c_rowPrefix + "1.idDigitalOutput");
    QTRY_VERIFY(!box->property("checked").toBool());
    // The colour before the change serves as the reference, so the test does not depend on a
    // particular colour.
    const QColor off = lamp->property("statusColor").value<QColor>();
    QVERIFY(m_tree.write(c_x2Detector, c_value, "1"));
    QTRY_VERIFY(lamp->property("statusColor").value<QColor>() != off);
    QVERIFY(!box->property("checked").toBool());
    QVERIFY(m_tree.write(c_x2Light, c_value, "1"));
    QTRY_VERIFY(box->property("checked").toBool());
    QVERIFY(rowAt(m_page.backend(), 1)->property("value").toBool());
    QVERIFY(!rowAt(m_page.backend(), 0)->property("value").toBool());
}

void TestPtlPanel::aClickOnTheBoxSwitchesTheLight()
{
    const QString box = c_rowPrefix + "0.idDigitalOutput";
    QTRY_VERIFY(!m_page.item(box)->property("checked").toBool());
    QVERIFY(m_page.click(box));
    QTRY_COMPARE(level(c_x1Light), QByteArray("1"));
    // The second click has to wait for this: a click sends the opposite of the last reading, and
    // with the old reading still in place it would switch the light on again.
    QTRY_VERIFY(m_page.item(box)->property("checked").toBool());
    QVERIFY(m_page.click(box));
    QTRY_COMPARE(level(c_x1Light), QByteArray("0"));
    QTRY_VERIFY(!m_page.item(box)->property("checked").toBool());
}

// Each of the four rows queues two reads, the detector under the row index and the light under the
// row index plus 100. Row 1 thus uses 1 and 101, and the refresh sends eight instructions,
// detector before light, row by row.
void TestPtlPanel::aRefreshReadsEachDetectorThenEachLight()
{
    // The page's own refreshes would add reads to the record. It stays closed for the tests that
    // follow.
    m_page.close();
    const auto backend = bareBackend(m_tool);
    QVERIFY(backend);
    QVERIFY(m_tree.write(c_x2Light, c_value, "1"));
    QVERIFY(m_tree.write(c_x1Detector, c_value, "1"));
    // The call runs directly on this thread, so the reads can be seen pending before the event
    // loop handles any answer.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    for (int row = 0; row < 4; ++row) {
        QVERIFY(backend->isTreatmentPending(row));
        QVERIFY(backend->isTreatmentPending(row + 100));
    }
    QTRY_VERIFY(!backend->hasPendingTreatments());
    const auto read = [](const QString &channel) {
        return QPair<QString, QVariantMap> { "getValue", { { "channel", channel } } };
    };
    // Without a state channel the read goes out with an empty one, and the tool refuses it.
    QCOMPARE(toTool(m_tool),
        (Instructions { read("X1.ST"), read("X1.EN"), read("X2.ST"), read("X2.EN"), read(""), read("X3.EN"), read(""),
            read("") }));
    // Index 100 and up are the lights, below the detectors.
    QVERIFY(rowAt(backend.get(), 0)->property("value").toBool());
    // The pins are set crosswise, X1 with the detector on and the light off, X2 the other way
    // round. A mix-up of the two channels or of the two rows would show in these properties.
    QVERIFY(!rowAt(backend.get(), 0)->property("enableStatus").toBool());
    QVERIFY(!rowAt(backend.get(), 1)->property("value").toBool());
    QVERIFY(rowAt(backend.get(), 1)->property("enableStatus").toBool());
}

// A new back-end holds "enableStatus" false, so the first click sends true with "ON". Only after a
// refresh has read the light as on does the next click send false with "OFF".
void TestPtlPanel::aClickSendsTheOppositeOfTheLastReading()
{
    const auto backend = bareBackend(m_tool);
    QVERIFY(backend);
    QObject *x1 = rowAt(backend.get(), 0);
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, 0));
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(level(c_x1Light), QByteArray("1"));
    // The box changes with the next read of the light only.
    QVERIFY(!x1->property("enableStatus").toBool());
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QVERIFY(x1->property("enableStatus").toBool());

    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, 0));
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(level(c_x1Light), QByteArray("0"));
    // The record holds the first click, the eight reads of the refresh and the second click, so
    // the two clicks are its first and last entries.
    const Instructions sent = toTool(m_tool);
    QCOMPARE(sent.first(),
        (QPair<QString, QVariantMap> { "setValue", { { "channel", "X1.EN" }, { "value", true }, { "state", "ON" } } }));
    QCOMPARE(sent.last(),
        (QPair<QString, QVariantMap> { "setValue", { { "channel", "X1.EN" }, { "value", false }, { "state", "OFF" } } }));
}

// Two orders are tried. A refresh called while a click is pending is dropped as a whole, so the
// click's setValue is the only instruction. A click made while reads are pending is held back
// until they are done.
void TestPtlPanel::noRefreshWhileAClickWaits()
{
    const auto backend = bareBackend(m_tool);
    QVERIFY(backend);
    QSignalSpy delayed(backend.get(), SIGNAL(delayingClickedOnChannel(int)));
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, 1));
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(toTool(m_tool),
        (Instructions { { "setValue", { { "channel", "X2.EN" }, { "value", true }, { "state", "ON" } } } }));
    QCOMPARE(level(c_x2Light), QByteArray("1"));

    // A click while the row's detector read waits goes out once, after it.
    m_relay->clear();
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, 1));
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, 1));
    // The spy has been counting since the start of the test: the very first click was not delayed,
    // and the two clicks during the refresh together give one signal.
    QCOMPARE(delayed.count(), 1);
    // Nine is the eight reads plus the one delayed click. Waiting for the number as well makes
    // sure that the click has really gone out before the record is examined.
    QTRY_VERIFY(waitUntil([&] { return !backend->hasPendingTreatments() && toTool(m_tool).size() == 9; }));
    const Instructions sent = toTool(m_tool);
    int setValues = 0;
    for (const auto &instruction : sent)
        setValues += instruction.first == QLatin1String("setValue") ? 1 : 0;
    QCOMPARE(setValues, 1);
    QCOMPARE(sent.last().first, QStringLiteral("setValue"));
}

// A list counts only when it holds exactly one level. With two levels or no reading the row keeps
// what it had; the lit variant of the two levels shows that they are ignored and not read as off.
void TestPtlPanel::aReadingTakesOneLevelOrANumber_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QVariant>("reading");
    QTest::addColumn<bool>("after");
    QTest::newRow("one level") << false << QVariant(QVariantList { true }) << true;
    QTest::newRow("two levels") << false << QVariant(QVariantList { true, false }) << false;
    QTest::newRow("two levels, lit") << true << QVariant(QVariantList { true, false }) << true;
    QTest::newRow("zero") << true << QVariant(0) << false;
    QTest::newRow("one") << false << QVariant(1) << true;
    QTest::newRow("missing") << true << QVariant() << true;
}

// The row is first brought to the "before" state through the same setValue that is tested, then
// given the reading.
void TestPtlPanel::aReadingTakesOneLevelOrANumber()
{
    QFETCH(bool, before);
    QFETCH(QVariant, reading);
    QFETCH(bool, after);
    QQmlComponent component(&m_engine);
    // The row type is created through its QML import, as the test has no C++ declaration of it.
    component.setData(QByteArrayLiteral("import QtQuick 2.15\nimport PlgLibToolPtl 1.0\nDPtlChannel {}\n"),
        QUrl(QStringLiteral("qrc:/view-maintenance/row")));
    std::unique_ptr<QObject> row(component.create());
    QVERIFY2(row, qPrintable(component.errorString()));
    bool taken = false;
    QVERIFY(QMetaObject::invokeMethod(row.get(), "setValue", Q_RETURN_ARG(bool, taken), Q_ARG(QVariant, QVariant(before))));
    QCOMPARE(row->property("value").toBool(), before);
    QVERIFY(QMetaObject::invokeMethod(row.get(), "setValue", Q_RETURN_ARG(bool, taken), Q_ARG(QVariant, reading)));
    // Even a reading that leaves the value unchanged is reported as taken, since this holds for
    // each data row.
    QVERIFY(taken);
    QCOMPARE(row->property("value").toBool(), after);
}

// Light indices start at 100, so detectors may use only 0 to 99 and lights 100 to 199. The loop
// makes 101 positions, P0 to P100. An extra row 100 would have its detector under 100, the index
// of row 0's light, so P100 is left out and named once in the log.
void TestPtlPanel::morePositionsThanIndicesAreLeftOut()
{
    QVariantList channels;
    for (int position = 0; position <= 100; ++position) {
        channels << entry(QStringLiteral("P%1.EN").arg(position)) << entry(QStringLiteral("P%1.ST").arg(position));
    }
    const QUuid tool = PickToLightTest::addToolOnGpioDriver(m_bench, { { "name", "PTL wide" }, { "channels", channels } }, true);
    QVERIFY(!tool.isNull());
    // Starts after the tool has been added, so the two counts below cover the making of the
    // back-end and not the tool's own start.
    StationTest::LogCapture log;
    const auto backend = bareBackend(tool);
    QVERIFY(backend);
    QObject *model = backend->property("channelsModel").value<QObject *>();
    QCOMPARE(model->property("length").toInt(), 100);
    QCOMPARE(rowAt(backend.get(), 99)->property("id").toString(), QStringLiteral("P99"));
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolPtl::initBackend:")), 1);
    QCOMPARE(log.count(QStringLiteral("P100")), 1);
    // The last row's light is read under 199, apart from every detector.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QVERIFY(backend->isTreatmentPending(199));
    QTRY_VERIFY(!backend->hasPendingTreatments());
}

QTEST_MAIN(TestPtlPanel)
#include "tst_ptl_panel.moc"
