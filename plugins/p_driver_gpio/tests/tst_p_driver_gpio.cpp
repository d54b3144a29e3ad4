/*
 * Connects elements of the GPIO driver through the plug-in manager and checks what "connect"
 * leaves behind: the files of the pins, the orders recorded for the worker, the state of the
 * element and the log. The tree is emptied before each test and the element removed after it, so
 * every test adds the pins it needs before connecting. The reply to "connect" and the state of the
 * element arrive separately and are awaited separately. A failing pin is made by leaving it out or
 * by putting a folder in the place of a file, a refused write by a link that can be opened but not
 * written.
 */
#include "gpio_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_connected = QStringLiteral("connected");
const QString c_direction = QStringLiteral("direction");
const QString c_value = QStringLiteral("value");
//! A tool of the test plug-ins that is up while its device is.
const QUuid c_testToolId { QStringLiteral("{5e0c7a21-3b94-4d1f-8a6e-2c9d0f4b7a03}") };

} // namespace

/*
 * The GPIO driver's identity and "connect", through the real plug-in
 * manager, over a fake GPIO tree.
 */
class TestPDriverGpio : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void theDriverIsADevice();
    void aToolSitsOnTheDriverAsItsDevice();
    void connectSetsUpEveryPinWithADirection();
    void onlyTheDirectionInputMakesAnInput_data();
    void onlyTheDirectionInputMakesAnInput();
    void aPinThatFailsLeavesTheElementDisconnected_data();
    void aPinThatFailsLeavesTheElementDisconnected();
    void aWriteTheTreeRefusesCountsAsDone_data();
    void aWriteTheTreeRefusesCountsAsDone();
    void anElementWithoutChannelsConnects();
    void withoutBaseFolderNoPinIsSetUp();
    void aRegisterThatIsNoPinNumberIsSkipped_data();
    void aRegisterThatIsNoPinNumberIsSkipped();
    void aSuccessfulConnectEndsTheBlinks();

private:
    QSharedPointer<StationTest::Exchange> connectElement(const QVariantList &channels)
    {
        return m_bench.connectElement(*this, channels);
    }
    static bool connectedOf(const QSharedPointer<StationTest::Exchange> &exchange)
    {
        return GpioBench::connectedOf(exchange);
    }

    // Declared before the bench, so the setting points at the fake tree before the bench exists
    // and the folder is removed after the bench is gone.
    GpioTree m_tree;
    GpioBench m_bench;
};

// The extra plug-in provides the tool that is later placed on top of the driver.
void TestPDriverGpio::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load({ QStringLiteral("plgn_test_ws_tool") }));
}

// The folder itself stays the same for the whole run, so the setting remains right; just its
// content is cleared.
void TestPDriverGpio::init()
{
    QVERIFY(m_tree.reset());
}

void TestPDriverGpio::cleanup()
{
    leaveBus();
    m_bench.removeElement();
}

// Repeats the steps of cleanup(), so both calls have to cope with an element that is already gone.
void TestPDriverGpio::cleanupTestCase()
{
    leaveBus();
    m_bench.removeElement();
}

// Adds an element without connecting it; no pin folder is needed for that.
void TestPDriverGpio::theDriverIsADevice()
{
    const QUuid id = m_bench.addElement({ GpioTest::input(QStringLiteral("in1"), 17) });
    QVERIFY(!id.isNull());
    DAbstractPlugin *instance = m_bench.instance();
    QVERIFY(instance);

    // The instance and the manager's record of the element have to agree on the type.
    QCOMPARE(int(instance->pluginType()), 0x44657669);
    QCOMPARE(m_bench.manager().manager()->getElement(id)->pluginType(), 0x44657669);
    QCOMPARE(instance->pluginName(), QStringLiteral("Plugin internal GPIO Driver"));
    // The flag tells a property that exists with an empty text from one that does not exist, which
    // the value alone could not.
    bool found = false;
    const QVariant typeName = instance->getProperty(QStringLiteral("typeName"), &found);
    QVERIFY(found);
    QCOMPARE(typeName.toString(), QString());
    // The whole list is compared, so adding, removing or renaming a command has to be matched
    // here.
    QCOMPARE(instance->commandNames(),
        (QStringList { "connect", "getValue", "init", "listenEvents", "listenToAll", "setBlink", "setValues" }));
    // Its own "connect", not the base's generic one.
    QVERIFY(instance->getFunctionDescription(QStringLiteral("connect")).contains(QStringLiteral("Init internal gpios")));
}

// The device has to be up first; the tool is then added on top of it and comes up without a
// "connect" of its own.
void TestPDriverGpio::aToolSitsOnTheDriverAsItsDevice()
{
    QVERIFY(m_tree.addPin(17));
    const auto connection = connectElement({ GpioTest::input(QStringLiteral("in1"), 17) });
    QVERIFY(connectedOf(connection));
    QVERIFY(waitUntil([&] { return m_bench.isConnected(); }));

    // A tool follows its device's link: it is up once the GPIO element is.
    const QUuid tool = m_bench.addUpper(c_testToolId, { { QStringLiteral("device"), m_bench.elementId() } });
    QVERIFY(!tool.isNull());
    QVERIFY(waitUntil([&] { return m_bench.isConnected(tool); }));
}

// The files start as "unset" and "keep", so a write is told from a file left alone. The input gets
// "in" and "0", the output with a true start value gets "out" and "1". Channel x names a register
// but no direction, and its pin 19 keeps both texts.
void TestPDriverGpio::connectSetsUpEveryPinWithADirection()
{
    for (int pin : { 17, 18, 19 })
        QVERIFY(m_tree.addPin(pin, "keep"));
    const QVariantList channels { GpioTest::input(QStringLiteral("in1"), 17),
        GpioTest::output(QStringLiteral("out1"), 18, true),
        GpioTest::channel(QStringLiteral("x"), { { QStringLiteral("register"), QStringLiteral("19") } }) };

    const auto connection = connectElement(channels);

    QVERIFY(connectedOf(connection));
    QVERIFY(waitUntil([&] { return m_bench.isConnected(); }));
    QCOMPARE(m_tree.read(17, c_direction), QByteArray("in"));
    QCOMPARE(m_tree.read(17, c_value), QByteArray("0"));
    QCOMPARE(m_tree.read(18, c_direction), QByteArray("out"));
    QCOMPARE(m_tree.read(18, c_value), QByteArray("1"));
    QCOMPARE(m_tree.read(19, c_direction), QByteArray("unset"));
    QCOMPARE(m_tree.read(19, c_value), QByteArray("keep"));
    // The pins are exported in channel order: out1 comes last.
    QCOMPARE(m_tree.exported(), QByteArray("18"));

    // The orders reach the worker after the reply, so the log is read once both are in. The blinks
    // have to be stopped before the new state is announced.
    QVERIFY(m_bench.workerLog().waitFor(QStringLiteral("order"), 2));
    QCOMPARE(m_bench.workerFunctions(), (QStringList { "gpio_stop_all", "gpio_connectionChanged" }));
    QCOMPARE(m_bench.workerLog().last(QStringLiteral("order")).value(2).toMap().value(c_connected), QVariant(true));
}

// The word must match exactly, including its case: "Input" and "in" both make an output.
void TestPDriverGpio::onlyTheDirectionInputMakesAnInput_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("input") << "input" << QByteArray("in");
    QTest::newRow("Input") << "Input" << QByteArray("out");
    QTest::newRow("in") << "in" << QByteArray("out");
    QTest::newRow("output") << "output" << QByteArray("out");
}

void TestPDriverGpio::onlyTheDirectionInputMakesAnInput()
{
    QFETCH(QString, direction);
    QFETCH(QByteArray, written);
    QVERIFY(m_tree.addPin(17));
    // The register is given as a number here and as text in the test above; both forms are
    // accepted.
    const auto connection = connectElement({ GpioTest::channel(QStringLiteral("pin"),
        { { QStringLiteral("register"), 17 }, { c_direction, direction } }) });
    QVERIFY(connectedOf(connection));
    QCOMPARE(m_tree.read(17, c_direction), written);
}

// The good channel is called m_in, so a_out sorts before it and z_out after it: the failure is met
// once before and once after the pin that works. An empty file name means that pin 18 is not made
// at all.
void TestPDriverGpio::aPinThatFailsLeavesTheElementDisconnected_data()
{
    QTest::addColumn<QString>("failingChannel");
    QTest::addColumn<QString>("failingFile");
    QTest::newRow("missing pin sorting first") << "a_out" << QString();
    QTest::newRow("missing pin sorting last") << "z_out" << QString();
    QTest::newRow("direction that cannot be opened") << "z_out" << "direction";
    QTest::newRow("value that cannot be opened") << "a_out" << "value";
    QTest::newRow("export that cannot be opened") << "z_out" << "export";
}

// One bad pin must fail the whole connection without keeping the other pin from being set up.
void TestPDriverGpio::aPinThatFailsLeavesTheElementDisconnected()
{
    QFETCH(QString, failingChannel);
    QFETCH(QString, failingFile);
    QVERIFY(m_tree.addPin(17));
    // The export file belongs to no pin, so it is replaced by a folder by hand. It serves both
    // pins, which is why the check of pin 17 at the end leaves this row out.
    if (failingFile == QLatin1String("export")) {
        QVERIFY(m_tree.addPin(18));
        QVERIFY(QFile::remove(m_tree.basePath() + "/export"));
        QVERIFY(QDir().mkpath(m_tree.basePath() + "/export"));
    } else if (!failingFile.isEmpty()) {
        QVERIFY(m_tree.addPin(18));
        QVERIFY(m_tree.makeUnopenable(18, failingFile));
    }
    LogCapture log;

    const auto connection = connectElement(
        { GpioTest::input(QStringLiteral("m_in"), 17), GpioTest::output(failingChannel, 18) });

    QVERIFY(connection);
    // A failed "connect" may come back as a reply or as an error, so either one ends the wait.
    QVERIFY(waitUntil([&] { return !connection->replies.isEmpty() || !connection->errors.isEmpty(); }));
    QVERIFY(!connectedOf(connection));
    QVERIFY(m_bench.workerLog().waitFor(QStringLiteral("order")));
    // Unlike after a success, no gpio_stop_all is sent: a failed connection just announces the
    // lost state.
    QCOMPARE(m_bench.workerFunctions(), QStringList { "gpio_connectionChanged" });
    QCOMPARE(m_bench.workerLog().last(QStringLiteral("order")).value(2).toMap().value(c_connected), QVariant(false));
    QVERIFY(!m_bench.isConnected());
    // The log names the channel that failed and its file.
    bool named = false;
    // One and the same critical line has to hold both the channel's name and a path in the tree;
    // two lines with one half each would not do.
    for (const LogCapture::Line &line : log.linesContaining(failingChannel))
        named = named || (line.type == QtCriticalMsg && line.text.contains(m_tree.basePath()));
    QVERIFY2(named, "no critical line names the failing channel and its file");
    // The other pin was set up all the same.
    if (failingFile != QLatin1String("export"))
        QCOMPARE(m_tree.read(17, c_direction), QByteArray("in"));
}

void TestPDriverGpio::aWriteTheTreeRefusesCountsAsDone_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("pin already exported") << "export";
    QTest::newRow("level of an input") << "value";
}

// The counterpart of the failing pins: there a file cannot be opened, here it opens and the write
// is refused, which must not fail the connection. The direction is still "in" afterwards, so the
// set-up went through in spite of the refusal.
void TestPDriverGpio::aWriteTheTreeRefusesCountsAsDone()
{
    QFETCH(QString, file);
    QVERIFY(m_tree.addPin(17));
    // Pin 0 selects the export file, which lies in the base folder and not in a pin's folder.
    QVERIFY(file == QLatin1String("export") ? m_tree.makeRefusing(0, file) : m_tree.makeRefusing(17, file));

    const auto connection = connectElement({ GpioTest::input(QStringLiteral("in1"), 17) });

    QVERIFY(connectedOf(connection));
    QCOMPARE(m_tree.read(17, c_direction), QByteArray("in"));
}

// Having nothing to set up counts as success, and the worker gets the same two orders as with
// pins.
void TestPDriverGpio::anElementWithoutChannelsConnects()
{
    const auto connection = connectElement({});
    QVERIFY(connectedOf(connection));
    QVERIFY(waitUntil([&] { return m_bench.isConnected(); }));
    QVERIFY(m_bench.workerLog().waitFor(QStringLiteral("order"), 2));
    QCOMPARE(m_bench.workerFunctions(), (QStringList { "gpio_stop_all", "gpio_connectionChanged" }));
    QCOMPARE(m_tree.exported(), QByteArray(""));
}

// With an empty base folder the export path would shrink to "/export" at the root of the file
// system. Whether that file exists is noted first and compared afterwards, as the machine might
// have one of its own.
void TestPDriverGpio::withoutBaseFolderNoPinIsSetUp()
{
    const bool rootExport = QFile::exists(QStringLiteral("/export"));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("internalGpioBasePath"), QString()));
    LogCapture log;

    // Made after the setting changed: its thread reads the setting from then on.
    const auto connection = connectElement({ GpioTest::output(QStringLiteral("out1"), 18) });
    const bool connected = connectedOf(connection);
    // Put back before the results are checked: a failed check leaves the function at once, and the
    // following tests would then run without a base folder.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("internalGpioBasePath"), m_tree.basePath()));

    QVERIFY(!connected);
    QVERIFY(log.contains(QStringLiteral("the GPIO base folder is not set")));
    QCOMPARE(QFile::exists(QStringLiteral("/export")), rootExport);
}

// Appended to "gpio", the first text gives gpio17/../../outside, which goes up two folders and
// ends in the folder beside the tree. "17 " and "0x11" (16 + 1) would both come out as 17 if
// numbers were read leniently, so pin 17 is present and checked for changes.
void TestPDriverGpio::aRegisterThatIsNoPinNumberIsSkipped_data()
{
    QTest::addColumn<QString>("pin");
    QTest::newRow("climbing from a pin folder") << "17/../../outside";
    QTest::newRow("climbing from the gpio prefix") << "/../outside";
    QTest::newRow("parent") << "../x";
    QTest::newRow("trailing blank") << "17 ";
    QTest::newRow("hexadecimal") << "0x11";
    QTest::newRow("negative") << "-17";
}

void TestPDriverGpio::aRegisterThatIsNoPinNumberIsSkipped()
{
    QFETCH(QString, pin);
    QVERIFY(m_tree.addPin(17, "keep"));
    // A folder named by the bare prefix, so that a path such as gpio/../outside can really be
    // followed; without it that row would pass merely because the path leads nowhere.
    QVERIFY(QDir().mkpath(m_tree.basePath() + "/gpio"));
    const QString outside = m_tree.outsidePath();
    LogCapture log;

    const auto connection = connectElement({ GpioTest::channel(QStringLiteral("bad"),
        { { QStringLiteral("register"), pin }, { c_direction, QStringLiteral("output") },
            { QStringLiteral("initial"), true } }) });

    // Skipped as a channel without register: the element is up and nothing was written.
    QVERIFY(connectedOf(connection));
    QCOMPARE(GpioTree::contentOf(outside + "/direction"), QByteArray("outside"));
    QCOMPARE(GpioTree::contentOf(outside + "/value"), QByteArray("outside"));
    QCOMPARE(m_tree.read(17, c_direction), QByteArray("unset"));
    QCOMPARE(m_tree.read(17, c_value), QByteArray("keep"));
    QCOMPARE(m_tree.exported(), QByteArray(""));
    bool logged = false;
    // The rejected channel has to be named in a critical line, as the successful reply gives no
    // hint of it.
    for (const LogCapture::Line &line : log.linesContaining(QStringLiteral("bad")))
        logged = logged || line.type == QtCriticalMsg;
    QVERIFY(logged);
}

// Connects, starts a blink, connects again and checks that the pin is left alone from then on.
void TestPDriverGpio::aSuccessfulConnectEndsTheBlinks()
{
    QVERIFY(m_tree.addPin(18));
    const auto connection = connectElement({ GpioTest::output(QStringLiteral("out1"), 18) });
    QVERIFY(connectedOf(connection));
    QVERIFY(waitUntil([&] { return m_bench.isConnected(); }));
    const QVariantMap blink = ask(QStringLiteral("setBlink"),
        { { QStringLiteral("channel"), QStringLiteral("out1") }, { QStringLiteral("values"), 1 },
            { QStringLiteral("interval"), 100 } });
    QCOMPARE(blink.value(QStringLiteral("doneOk")), QVariant(true));
    // The blink has to be seen writing first, or the quiet at the end would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_tree.read(18, c_value), QByteArray("1"), StationTest::c_eventuallyMs);

    const auto again = send(QStringLiteral("connect"), {}, true);
    QVERIFY(connectedOf(again));
    // The worker runs its orders in turn: once the new state is in, the blinks are over.
    QVERIFY(m_bench.waitForWorker(QStringLiteral("gpio_stop_all"), 2));
    QVERIFY(m_bench.waitForWorker(QStringLiteral("gpio_connectionChanged"), 2));
    QVERIFY(m_tree.write(18, c_value, "kept"));
    // A blink left running would write again within a tick or two.
    QTest::qWait(200);
    QCOMPARE(m_tree.read(18, c_value), QByteArray("kept"));
}

QTEST_MAIN(TestPDriverGpio)
#include "tst_p_driver_gpio.moc"
