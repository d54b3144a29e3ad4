/*
 * Loads the driver's maintenance page over a fake GPIO tree and checks it from both ends: files
 * changed in the tree must show on the page, and clicks on the page must reach the files. The
 * plug-in manager is loaded once, while the tree, the element and the page are set up anew for
 * each test. Channel values travel through the driver to the back-end's model, which valueAt()
 * reads, and the visible items are looked up by object name. As the values arrive later, most
 * checks on them retry until they hold.
 */
#include "gpio_bench.h"

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <test_support/log_capture.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/wait_helpers.h>

#include <QColor>
#include <QQuickItem>
#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::MaintenancePage;

namespace {

// These two pins carry the channels in rows 0 and 1 of the page; the other channels share pin 20.
constexpr int c_inputPin = 17;
constexpr int c_outputPin = 18;

} // namespace

/*
 * The GPIO driver's maintenance page as a technician uses it: served by
 * the driver instance through the real plug-in manager and shown offscreen
 * over the station's own QML, its back-end reading and switching the pins
 * of the fake GPIO tree through the real driver.
 */
class TestGpioPanel : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void thePageListsThePublicChannels();
    void anInputLampFollowsItsPin();
    void aClickSetsTheOutputAndTheBoxFollowsTheReadBack();
    void aClickWhileTheReadWaitsGoesOutOnceAfterIt();

private:
    QObject *backend() const { return m_page.backend(); }
    QVariant valueAt(int row) const;
    int pendingTreatments() const;

    // The order matters: the tree is built first, so the setting points at it before the bench
    // exists, and it is destroyed last, after the page and the bench.
    GpioTree m_tree;
    GpioBench m_bench;
    MaintenancePage m_page;
};

void TestGpioPanel::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load());
}

// Six channels are connected, of which the page should list four: in1, out1, bare and odd, in rows
// 0 to 3. The element must be up before the page is fetched, and the back-end then has to learn of
// the connection as well, so three separate waits stand in a row.
void TestGpioPanel::init()
{
    QVERIFY(m_tree.reset());
    for (int pin : { c_inputPin, c_outputPin, 20 })
        QVERIFY(m_tree.addPin(pin));
    QVariantMap readOnly = GpioTest::input(QStringLiteral("readOnly"), 20);
    readOnly.insert(QStringLiteral("visibility"), QStringLiteral("readonly"));
    // Lacks both the visibility and the name, to show what the page falls back to.
    QVariantMap bare = GpioTest::input(QStringLiteral("bare"), 20);
    bare.remove(QStringLiteral("visibility"));
    bare.remove(QStringLiteral("name"));
    // Marked hidden in the element: the record keeps the mark.
    QVariantMap hidden = GpioTest::input(QStringLiteral("hidden"), 20);
    hidden.insert(QStringLiteral("visibility"), QStringLiteral("hidden"));
    const QVariantMap odd = GpioTest::channel(QStringLiteral("odd"),
        { { QStringLiteral("register"), QStringLiteral("20") }, { QStringLiteral("type"), QStringLiteral("analog") } });
    const auto connection = m_bench.connectElement(*this,
        { GpioTest::input(QStringLiteral("in1"), c_inputPin), GpioTest::output(QStringLiteral("out1"), c_outputPin),
            readOnly, hidden, bare, odd });
    QVERIFY(GpioBench::connectedOf(connection));
    QVERIFY(StationTest::waitUntil([&] { return m_bench.isConnected(); }));
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_bench.elementId())));
    QVERIFY(backend());
    QTRY_VERIFY(backend()->property("isConnected").toBool());
}

// The page is closed while its element still exists; the element goes last.
void TestGpioPanel::cleanup()
{
    m_page.close();
    leaveBus();
    m_bench.removeElement();
}

// The model is reached by name through the meta-object system, as the page reaches it. A row
// without a channel gives an invalid variant, whose toInt() is 0, so waiting for 1 is the stronger
// check.
QVariant TestGpioPanel::valueAt(int row) const
{
    QObject *model = backend()->property("channelsModel").value<QObject *>();
    QVariant item;
    QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, item), Q_ARG(int, row));
    QObject *channel = item.value<QObject *>();
    return channel ? channel->property("value") : QVariant();
}

// A flag in the form of a number, not a count: 1 while something is pending, otherwise 0. It is
// also 0 when the back-end is not of the expected type.
int TestGpioPanel::pendingTreatments() const
{
    auto *base = qobject_cast<DAbstractPluginBackend *>(backend());
    return base && base->hasPendingTreatments() ? 1 : 0;
}

void TestGpioPanel::thePageListsThePublicChannels()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_driver_gpio"));
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    QObject *model = backend()->property("channelsModel").value<QObject *>();
    QVERIFY(model);
    // Read-only and hidden channels are left out; one without visibility is listed.
    QCOMPARE(model->property("length").toInt(), 4);
    QStringList ids;
    // A missing or invisible label adds an empty text, so the list keeps one entry per row and the
    // positions stay comparable.
    for (int row = 0; row < 4; ++row) {
        const QQuickItem *label = m_page.item(QStringLiteral("maintenance_panel_gpio_id_%1").arg(row));
        ids << (label && label->isVisible() ? label->property("text").toString() : QString());
    }
    // The unknown type is polled but shown in neither column.
    QCOMPARE(ids, (QStringList { "in1", "out1", "bare", QString() }));
    // Without a name, the id on both lines.
    QCOMPARE(m_page.item(QStringLiteral("maintenance_panel_gpio_name_2"))->property("text").toString(),
        QStringLiteral("bare"));
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_gpio_lamp_0"))->isVisible());
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_gpio_box_1"))->isVisible());
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_gpio_inputs"))
                ->isAncestorOf(m_page.item(QStringLiteral("maintenance_panel_gpio_lamp_0"))));
    QVERIFY(m_page.item(QStringLiteral("maintenance_panel_gpio_outputs"))
                ->isAncestorOf(m_page.item(QStringLiteral("maintenance_panel_gpio_box_1"))));
    // Row 4 is one past the last of the four rows and must give no object.
    QVariant outside;
    QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, outside), Q_ARG(int, 4));
    QVERIFY(!outside.value<QObject *>());
}

void TestGpioPanel::anInputLampFollowsItsPin()
{
    QQuickItem *lamp = m_page.item(QStringLiteral("maintenance_panel_gpio_lamp_0"));
    QTRY_COMPARE(valueAt(0).toInt(), 0);
    // The colour is remembered and not written into the test, so the page may change its colours
    // as long as on and off differ.
    const QColor off = lamp->property("statusColor").value<QColor>();
    QVERIFY(m_tree.write(c_inputPin, QStringLiteral("value"), "1"));
    QTRY_COMPARE(valueAt(0).toInt(), 1);
    QTRY_VERIFY(lamp->property("statusColor").value<QColor>() != off);
    QVERIFY(m_tree.write(c_inputPin, QStringLiteral("value"), "0"));
    QTRY_COMPARE(lamp->property("statusColor").value<QColor>(), off);
}

// Each click asks for the opposite of the value last read, and the box changes only when the new
// value has come back from the pin. The page is loaded again to get a back-end that has not read
// anything yet.
void TestGpioPanel::aClickSetsTheOutputAndTheBoxFollowsTheReadBack()
{
    // Before any read, the box shows off and a click asks for 1.
    m_page.close();
    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_bench.elementId())));
    QQuickItem *box = m_page.item(QStringLiteral("maintenance_panel_gpio_box_1"));
    QVERIFY(!box->property("checked").toBool());
    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_gpio_box_1")));
    // The click does not change the box by itself.
    QVERIFY(!box->property("checked").toBool());
    QTRY_COMPARE(m_tree.read(c_outputPin, QStringLiteral("value")).trimmed(), QByteArray("1"));
    QTRY_VERIFY(box->property("checked").toBool());

    QVERIFY(m_page.click(QStringLiteral("maintenance_panel_gpio_box_1")));
    QTRY_COMPARE(m_tree.read(c_outputPin, QStringLiteral("value")).trimmed(), QByteArray("0"));
    QTRY_VERIFY(!box->property("checked").toBool());
}

// The model holds 1 while the file already holds 0. A click answered from the old value would send
// 0 and leave the output low; one that waits for the read sends 1. Two clicks sent separately
// could cancel each other out, so they must merge into one.
void TestGpioPanel::aClickWhileTheReadWaitsGoesOutOnceAfterIt()
{
    QVERIFY(m_tree.write(c_outputPin, QStringLiteral("value"), "1"));
    QTRY_COMPARE(valueAt(1).toInt(), 1);
    // No earlier request may be pending, or it could be the one that delays the clicks.
    QTRY_COMPARE(pendingTreatments(), 0);
    QSignalSpy delayed(backend(), SIGNAL(delayingClickedOnChannel(int)));
    // The read of every row goes out; the clicks come while it waits.
    QVERIFY(m_tree.write(c_outputPin, QStringLiteral("value"), "0"));
    // The test does not return to the event loop between these three calls, so the clicks come
    // while the read is still open.
    QMetaObject::invokeMethod(backend(), "updateChannelsValue");
    QMetaObject::invokeMethod(backend(), "clickedOnChannel", Q_ARG(int, 1));
    QMetaObject::invokeMethod(backend(), "clickedOnChannel", Q_ARG(int, 1));
    QCOMPARE(delayed.count(), 1);
    // Sent after the read, with the opposite of what it brought (0): the output goes to 1.
    QTRY_COMPARE(m_tree.read(c_outputPin, QStringLiteral("value")).trimmed(), QByteArray("1"));
    QTRY_COMPARE(valueAt(1).toInt(), 1);
    QTRY_COMPARE(pendingTreatments(), 0);
    // Counted again at the end, to show that the delayed click was not delayed a second time.
    QCOMPARE(delayed.count(), 1);
}

QTEST_MAIN(TestGpioPanel)
#include "tst_gpio_panel.moc"
