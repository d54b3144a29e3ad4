/*
 * Builds one GPIO driver and one tool on a fake pin tree, then checks the tool's maintenance panel
 * against pin levels and bus traffic. The first three tests work on the loaded page, which
 * refreshes by itself. The fourth closes that page, and from there on the tests make their own
 * back-end and call its methods by name. Bus traffic is judged from the relay's record, cleared
 * just before the step being measured. Pin levels carry over from one test to the next, so a test
 * writes or waits for the level it starts from.
 */
#include "gpio_tool_bench.h"

#include <bus_relay.h>
#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <gpio_bench.h>
#include <test_support/maintenance_page/maintenance_page.h>
#include <test_support/wait_helpers.h>

#include <QColor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using GpioToolTest::links;
using GpioToolTest::toolChannel;
using StationTest::MaintenancePage;
using StationTest::waitUntil;

namespace {

// No test writes the door pin, so the channels linked to it keep their starting level, which is
// expected to read as 0.
constexpr int c_lampPin = 17;
constexpr int c_sensorPin = 19;
constexpr int c_doorPin = 20;

// Paths of object names from the panel down to a column's repeater. The columns are named from the
// device's side: the "inputs" column holds the channels that the tool writes.
const QString c_inputs = QStringLiteral("maintenance_panel_tool_gpio.idInputs.idRepeater");
const QString c_outputs = QStringLiteral("maintenance_panel_tool_gpio.idOutputs.idRepeater");
// Six characters longer than the 64 that the channel's name is expected to keep.
const QString c_longName = QString(70, QLatin1Char('n'));

// The rows the panel makes, in the order of the configuration.
const QStringList c_rows { "lamp", "stuck", "sensor", "level", "dial", "untyped" };
// These numbers index c_rows and also serve as the row given to item(), clickedOnChannel and
// isTreatmentPending, so they must follow any change in the order of the channels.
constexpr int c_lampRow = 0;
constexpr int c_stuckRow = 1;
constexpr int c_sensorRow = 2;

// The row is the index in the model, not the place within the column: "sensor" is idChannelRow_2
// although it is the first entry of its column.
QString rowName(const QString &column, int row)
{
    return column + QStringLiteral(".idChannelRow_%1").arg(row);
}

} // namespace

/*
 * The GPIO tool's maintenance page as a technician uses it: served by the
 * tool instance through the real plug-in manager, shown offscreen over the
 * station's own QML, its back-end reading and switching the tool's
 * channels through the real tool above the real GPIO driver on a fake GPIO
 * tree. The treatments themselves are followed on a back-end without a
 * page, so that no panel refresh comes between them, and seen as the
 * instructions the bus carried to the tool.
 */
class TestGpioToolPanel : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void thePageListsThePublicChannelsInTheirColumns();
    void anInputLampFollowsItsPin();
    void aClickSetsTheOutputAndTheBoxFollowsTheReadBack();

    void aRefreshReadsEveryRowOnceUnderItsIndex();
    void anAcceptedClickIsReadBackARefusedOneIsNot();
    void aClickWhileTheReadWaitsGoesOutOnceAfterIt();
    void aReplyOnlyTellsAChangedValue();
    void aTreatmentEndingInABusErrorLeavesTheRefreshFree();

private:
    // The caller owns the result. The tests hold it in a local variable, so it is gone before
    // m_engine, which it was made with.
    std::unique_ptr<DAbstractPluginBackend> bareBackend()
    {
        return StationTest::makeBackendWithoutPage(m_engine, "PlgLibToolGpio", "BeMaintenanceToolGpio", m_tool);
    }
    // Name and parameters of the instructions recorded for m_tool since the relay was last
    // cleared, in the order they were sent.
    QList<StationTest::SentTreatment> toTool() const { return StationTest::treatmentsSent(*m_relay.relay(), m_tool); }
    QObject *channelAt(QObject *backend, int row) const;

    // Members are destroyed in reverse order, so the engine, the page and the bench go while the
    // relay still exists.
    StationTest::ScopedBusRelay m_relay;
    GpioTree m_tree;
    GpioBench m_bench;
    QUuid m_tool;
    MaintenancePage m_page;
    QQmlEngine m_engine;
};

// The order matters: the pins must exist before the driver connects to them, the tool names the
// driver as its device, and the page is fetched for a connected tool. A failure here makes QtTest
// skip the test functions.
void TestGpioToolPanel::initTestCase()
{
    QVERIFY(m_tree.isValid());
    for (int pin : { c_lampPin, c_sensorPin, c_doorPin })
        QVERIFY(m_tree.addPin(pin));
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_gpio") }));
    // The names out1, in1 and in2 are those that the tool's links refer to below.
    const auto connection = m_bench.connectElement(*this,
        { GpioTest::output("out1", c_lampPin), GpioTest::input("in1", c_sensorPin), GpioTest::input("in2", c_doorPin) });
    QVERIFY(GpioBench::connectedOf(connection));

    // The entries to be left out stand between the good ones, so that an index counting them would
    // show up: "sensor" is the fourth entry of the list but must become row 2.
    QVariantMap sensor = toolChannel("sensor", "in", "digitalOutput");
    sensor.insert(QStringLiteral("name"), c_longName);
    QVariantMap hidden = toolChannel("hidden", "out", "digitalInput");
    hidden.insert(QStringLiteral("visibility"), QStringLiteral("private"));
    QVariantMap bare = toolChannel("bare", "out", "digitalInput");
    bare.remove(QStringLiteral("visibility"));
    const QVariantList channels { toolChannel("lamp", "out", "digitalInput"), hidden,
        // An input the panel offers as writable: the tool refuses to write it.
        toolChannel("stuck", "in", "digitalInput"), sensor, bare, QStringLiteral("junk"),
        toolChannel("level", "in", "analogOutput"), toolChannel("dial", "in", "analogInput"),
        toolChannel("untyped", "in") };
    // Several channels share a pin: in1 feeds both "sensor" and "level", while in2 feeds "stuck",
    // "dial" and "untyped". One write to the sensor pin is therefore seen in rows 2 and 3.
    m_tool = m_bench.addDescribedUpper(GpioToolTest::c_pluginId, { { QStringLiteral("device"), m_bench.elementId() } },
        { { "name", "GPIO" }, { "channels", channels },
            { "links",
                links({ { "out1", "lamp" }, { "in2", "stuck" }, { "in1", "sensor" }, { "in1", "level" },
                    { "in2", "dial" }, { "in2", "untyped" } }) } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(waitUntil([&] { return m_bench.isConnected(m_tool); }));

    QVERIFY(m_page.load(MaintenancePage::fetch(m_bench.manager(), m_tool)));
    QVERIFY(m_page.backend());
    // The back-end may report its connection only after the page is loaded, so this polls while
    // the event loop runs.
    QTRY_VERIFY(m_page.backend()->property("isConnected").toBool());
}

// The page is already closed once aRefreshReadsEveryRowOnceUnderItsIndex has run. Closing it here
// serves a run of the page tests alone.
void TestGpioToolPanel::cleanupTestCase()
{
    m_page.close();
    leaveBus();
    m_bench.removeElement();
}



// Reaches the model through the meta-object system, so the test needs no header of the plug-in.
// The result is null if the model has no such row object; callers use it unchecked and must pass
// an existing row.
QObject *TestGpioToolPanel::channelAt(QObject *backend, int row) const
{
    QObject *model = backend->property("channelsModel").value<QObject *>();
    QVariant item;
    QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, item), Q_ARG(int, row));
    return item.value<QObject *>();
}

void TestGpioToolPanel::thePageListsThePublicChannelsInTheirColumns()
{
    QCOMPARE(m_page.panel()->objectName(), QStringLiteral("maintenance_panel_tool_gpio"));
    // A panel can load and still have binding errors, so the warnings are checked as well.
    QVERIFY2(m_page.warnings().isEmpty(), qPrintable(m_page.warnings().join('\n')));
    QObject *backend = m_page.backend();
    QObject *model = backend->property("channelsModel").value<QObject *>();
    QVERIFY(model);
    // Private, without visibility and not a map: no row.
    QCOMPARE(model->property("length").toInt(), c_rows.size());
    for (int row = 0; row < c_rows.size(); ++row)
        QCOMPARE(channelAt(backend, row)->property("id").toString(), c_rows.at(row));
    // The 70 characters of the configured name come back cut to the first 64.
    QCOMPARE(channelAt(backend, c_sensorRow)->property("name").toString(), c_longName.left(64));
    // Row 5 is "untyped", configured without a type.
    QCOMPARE(channelAt(backend, 5)->property("type").toInt(), 0);
    // Initialised again, the list stays as it was.
    QVERIFY(QMetaObject::invokeMethod(backend, "abstractBackendInitialized"));
    QCOMPARE(model->property("length").toInt(), c_rows.size());

    // What the tool writes on the left, what it reads on the right, the unknown nowhere.
    const QList<int> left { 0, 1, 4 };
    const QList<int> right { 2, 3 };
    // Both columns are asked for each row, so a row shown in the wrong column or in both fails
    // too. Row 0 must be found only on the left, and row 5 in neither.
    for (int row = 0; row < c_rows.size(); ++row) {
        QCOMPARE(m_page.item(rowName(c_inputs, row)) != nullptr, left.contains(row));
        QCOMPARE(m_page.item(rowName(c_outputs, row)) != nullptr, right.contains(row));
    }
    QCOMPARE(m_page.item(rowName(c_inputs, c_lampRow) + ".idChannelId")->property("text").toString(),
        QStringLiteral("lamp"));
    // The control is the counterpart of the channel's type: a "digitalInput" of the device is
    // something the tool sets, so its row shows idDigitalOutput.
    QVERIFY(m_page.item(rowName(c_inputs, c_lampRow) + ".idDigitalOutput")->isVisible());
    QVERIFY(m_page.item(rowName(c_outputs, c_sensorRow) + ".idDigitalInput")->isVisible());
    QVERIFY(m_page.item(rowName(c_outputs, 3) + ".idAnalogOutput")->isVisible());
    QVERIFY(m_page.item(rowName(c_outputs, 3) + ".idValue")->isVisible());
    // Row 4 is an analog channel: it has its place in the left column but offers no digital box to
    // click.
    QVERIFY(!m_page.item(rowName(c_inputs, 4) + ".idDigitalOutput")->isVisible());
}

void TestGpioToolPanel::anInputLampFollowsItsPin()
{
    QQuickItem *lamp = m_page.item(rowName(c_outputs, c_sensorRow) + ".idDigitalInput");
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "0"));
    // Waits until the 0 has been read, otherwise the colour taken as "off" next could belong to an
    // earlier value.
    QTRY_COMPARE(channelAt(m_page.backend(), c_sensorRow)->property("value").toInt(), 0);
    const QColor off = lamp->property("statusColor").value<QColor>();
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "1"));
    QTRY_VERIFY(lamp->property("statusColor").value<QColor>() != off);
    // The analog row shows the same reading as its value.
    QTRY_COMPARE(m_page.item(rowName(c_outputs, 3) + ".idValueText")->property("text").toString(), QStringLiteral("1"));
    // Going back to 0 must restore the very same colour, which shows that the lamp follows the
    // level and does not just change once.
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "0"));
    QTRY_COMPARE(lamp->property("statusColor").value<QColor>(), off);
}

void TestGpioToolPanel::aClickSetsTheOutputAndTheBoxFollowsTheReadBack()
{
    const QString box = rowName(c_inputs, c_lampRow) + ".idDigitalOutput";
    // A click sends the opposite of the last value read, so the test needs a known 0 before the
    // first click.
    QTRY_COMPARE(channelAt(m_page.backend(), c_lampRow)->property("value").toInt(), 0);
    QVERIFY(!m_page.item(box)->property("checked").toBool());
    QVERIFY(m_page.click(box));
    // The click does not change the box by itself.
    QVERIFY(!m_page.item(box)->property("checked").toBool());
    QTRY_COMPARE(m_tree.read(c_lampPin, QStringLiteral("value")).trimmed(), QByteArray("1"));
    // The box is checked only when the value read back from the tool has arrived, which may be
    // later than the change of the pin.
    QTRY_VERIFY(m_page.item(box)->property("checked").toBool());
    // The value is now 1, so the same click switches the output off and leaves the pin at 0.
    QVERIFY(m_page.click(box));
    QTRY_COMPARE(m_tree.read(c_lampPin, QStringLiteral("value")).trimmed(), QByteArray("0"));
    QTRY_VERIFY(!m_page.item(box)->property("checked").toBool());
}

void TestGpioToolPanel::aRefreshReadsEveryRowOnceUnderItsIndex()
{
    // The page stays closed for the tests that follow; its own refreshes would add "getValue"
    // instructions to the relay's record.
    m_page.close();
    const auto backend = bareBackend();
    QVERIFY(backend);
    // Cleared after the back-end is made, so that nothing sent while creating it is counted.
    m_relay->clear();
    // The call runs directly and no event loop turns before the checks below, so no reply can have
    // ended a treatment yet.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QVERIFY(backend->hasPendingTreatments());
    for (int row = 0; row < c_rows.size(); ++row)
        QVERIFY(backend->isTreatmentPending(row));
    // A refresh while the last one waits sends nothing.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QTRY_VERIFY(!backend->hasPendingTreatments());
    // Six instructions in row order. Had the second refresh been sent as well, there would be
    // twelve.
    QList<QPair<QString, QVariantMap>> expected;
    for (const QString &id : c_rows)
        expected.append({ QStringLiteral("getValue"), { { "channel", id } } });
    QCOMPARE(toTool(), expected);
}

void TestGpioToolPanel::anAcceptedClickIsReadBackARefusedOneIsNot()
{
    const auto backend = bareBackend();
    QVERIFY(backend);
    // The pin is set and read first because the click depends on the value held: 1 makes it send
    // false and "OFF".
    QVERIFY(m_tree.write(c_lampPin, QStringLiteral("value"), "1"));
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(channelAt(backend.get(), c_lampRow)->property("value").toInt(), 1);
    QCOMPARE(channelAt(backend.get(), c_stuckRow)->property("value").toInt(), 0);

    m_relay->clear();
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, c_lampRow));
    QTRY_COMPARE(m_tree.read(c_lampPin, QStringLiteral("value")).trimmed(), QByteArray("0"));
    // The pin changes before the read-back is over, so the instructions are compared only once
    // nothing is pending.
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(toTool(),
        (QList<QPair<QString, QVariantMap>> {
            { "setValue", { { "channel", "lamp" }, { "value", false }, { "state", "OFF" } } },
            { "getValue", { { "channel", "lamp" } } } }));
    QCOMPARE(channelAt(backend.get(), c_lampRow)->property("value").toInt(), 0);

    // The tool writes no input: "doneOk" false, and nothing read back.
    m_relay->clear();
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, c_stuckRow));
    // Makes sure the click started a treatment; without this the wait below could succeed before
    // anything was sent.
    QVERIFY(backend->isTreatmentPending(c_stuckRow));
    QTRY_VERIFY(!backend->hasPendingTreatments());
    // "stuck" was read as 0, so the click asks for true and "ON". A single instruction in the
    // record shows that no "getValue" followed the refusal.
    QCOMPARE(toTool(),
        (QList<QPair<QString, QVariantMap>> {
            { "setValue", { { "channel", "stuck" }, { "value", true }, { "state", "ON" } } } }));
    QCOMPARE(channelAt(backend.get(), c_stuckRow)->property("value").toInt(), 0);
}

void TestGpioToolPanel::aClickWhileTheReadWaitsGoesOutOnceAfterIt()
{
    const auto backend = bareBackend();
    QVERIFY(backend);
    QVERIFY(m_tree.write(c_lampPin, QStringLiteral("value"), "0"));
    // The signal is given by its text because the back-end is known here only by its abstract
    // type.
    QSignalSpy delayed(backend.get(), SIGNAL(delayingClickedOnChannel(int)));
    m_relay->clear();
    // The three calls follow one another without an event loop between them, so the read of the
    // lamp is still waiting at both clicks. The second click joins the first and is not announced
    // again.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, c_lampRow));
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, c_lampRow));
    QCOMPARE(delayed.count(), 1);
    // Sent once, after the read, with the opposite of what it brought (0).
    QTRY_COMPARE(m_tree.read(c_lampPin, QStringLiteral("value")).trimmed(), QByteArray("1"));
    QTRY_VERIFY(!backend->hasPendingTreatments());
    // The refresh also reads the other five rows, so only the lamp's instructions are kept for the
    // comparison.
    QList<QPair<QString, QVariantMap>> lamp;
    for (const auto &instruction : toTool())
        if (instruction.second.value("channel") == QLatin1String("lamp"))
            lamp.append(instruction);
    QCOMPARE(lamp,
        (QList<QPair<QString, QVariantMap>> { { "getValue", { { "channel", "lamp" } } },
            { "setValue", { { "channel", "lamp" }, { "value", true }, { "state", "ON" } } },
            { "getValue", { { "channel", "lamp" } } } }));
    // The click that was put off went out without being put off a second time.
    QCOMPARE(delayed.count(), 1);
    QCOMPARE(channelAt(backend.get(), c_lampRow)->property("value").toInt(), 1);
}

void TestGpioToolPanel::aReplyOnlyTellsAChangedValue()
{
    const auto backend = bareBackend();
    QVERIFY(backend);
    QVERIFY(m_tree.write(c_sensorPin, QStringLiteral("value"), "1"));
    // The channel object is fetched once and watched over both refreshes, so the spy sees the
    // changes of either.
    QObject *sensor = channelAt(backend.get(), c_sensorRow);
    QSignalSpy changed(sensor, SIGNAL(valueChanged()));
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(sensor->property("value").toInt(), 1);
    QCOMPARE(changed.count(), 1);
    // The pin still reads 1, so this reply brings nothing new and the count must stay at one.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QTRY_VERIFY(!backend->hasPendingTreatments());
    QCOMPARE(changed.count(), 1);
}

void TestGpioToolPanel::aTreatmentEndingInABusErrorLeavesTheRefreshFree()
{
    // Pointed at the driver itself, which has no "setValue": the bus answers the click with an error.
    const QUuid driver = m_bench.elementId();
    const auto backend = StationTest::makeBackendWithoutPage(m_engine, "PlgLibToolGpio", "BeMaintenanceToolGpio", driver);
    QVERIFY(backend);
    // The driver has channels of its own, which gives the click below a row 0 to act on.
    QVERIFY(backend->property("channelsModel").value<QObject *>()->property("length").toInt() > 0);
    m_relay->clear();
    QMetaObject::invokeMethod(backend.get(), "clickedOnChannel", Q_ARG(int, 0));
    QVERIFY(backend->isTreatmentPending(0));
    QTRY_VERIFY(!backend->hasPendingTreatments());
    // The relay may have recorded other errors too, so it is enough that one of them has the
    // expected code.
    bool unknownCommand = false;
    for (const StationTest::BusMessage &error : m_relay->received(IMessenger::Error))
        unknownCommand |= error.body.value(QStringLiteral("errorCode")).toInt() == IMessenger::CeUnknownCommand;
    QVERIFY(unknownCommand);

    m_relay->clear();
    // A row that is still pending is not read again. If the error had left row 0 pending, this
    // refresh would send no "getValue" for it.
    QMetaObject::invokeMethod(backend.get(), "updateChannelsValue");
    QVERIFY(backend->isTreatmentPending(0));
    QTRY_VERIFY(!backend->hasPendingTreatments());
    const QList<StationTest::SentTreatment> sent = StationTest::treatmentsSent(*m_relay.relay(), driver);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().first, QStringLiteral("getValue"));
    QVERIFY(channelAt(backend.get(), 0)->property("value").isValid());
}

// The page needs a GUI application, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGpioToolPanel)
#include "tst_gpio_tool_panel.moc"
