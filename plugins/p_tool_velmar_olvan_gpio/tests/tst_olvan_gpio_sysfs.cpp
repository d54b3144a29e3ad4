/*
 * Checks the tray end to end: commands go in over the bus, and their effect is read from pin
 * files, or pin files are written and the effect is read from the replies. The pins, the driver
 * element and the tray are set up once in initTestCase() and shared by the tests that follow, so
 * pin levels carry over from one test to the next. For that reason each test first writes the
 * levels or sends the command it depends on.
 */
#include "olvan_gpio_bench.h"

#include <gpio_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace OlvanGpioTest;
using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::Exchange;
using StationTest::waitUntil;

/*
 * The tray on the board's GPIO driver, both loaded from their built files
 * by the real manager, over a fake GPIO tree: the test reads the selection
 * outputs' value files and writes the inputs'. The driver polls every
 * 50 ms, so each check waits for the file or the report it expects.
 */
class TestOlvanGpioSysfs : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private:
    // Joins the four output levels into one text, lowest pin first. Bit 0 of a program is
    // therefore the leftmost character: program 5, binary 0101, reads "1010".
    QByteArray outputLevels() const
    {
        QByteArray levels;
        for (int k = 0; k < 4; ++k)
            levels += m_tree.read(c_firstOutputPin + k, QStringLiteral("value")).trimmed();
        return levels;
    }
    // The pin is found from the place of the id in inputs(), the same order in which
    // initTestCase() adds and links the pins. The id must be in that list: indexOf() gives -1 for
    // an unknown one, which would address the pin just below the first input.
    bool setInput(const QString &id, const QByteArray &value)
    {
        return m_tree.write(c_firstInputPin + inputs().indexOf(id), QStringLiteral("value"), value);
    }

    // Declared before the bench, so it is destroyed after it: the tree outlives whatever the bench
    // still holds on its files.
    GpioTree m_tree;
    GpioBench m_bench;
    QUuid m_tray;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void setBitAndInitReachTheOutputFiles();
    void readinessFollowsTheInputFiles();
    void alarmStatusIsReadOnce_data();
    void alarmStatusIsReadOnce();
    void theMonitorShowsEveryPin();
};

// The order matters: the pins are added to the tree before the driver element connects to them,
// and the element exists before the tray that names it as its device. When a check fails here,
// QtTest runs none of the tests.
void TestOlvanGpioSysfs::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVariantList channels;
    QList<QPair<QString, QString>> pairs;
    for (int k = 0; k < 4; ++k) {
        QVERIFY(m_tree.addPin(c_firstOutputPin + k));
        // Channel names count from 1 and pins from 0: k = 0 pairs "out1" with the first output pin
        // and the first id of outputs().
        const QString channel = QStringLiteral("out%1").arg(k + 1);
        channels.append(GpioTest::output(channel, c_firstOutputPin + k, true));
        pairs.append({ channel, outputs().at(k) });
    }
    for (int k = 0; k < inputs().size(); ++k) {
        QVERIFY(m_tree.addPin(c_firstInputPin + k));
        const QString channel = QStringLiteral("in%1").arg(k + 1);
        channels.append(GpioTest::input(channel, c_firstInputPin + k));
        pairs.append({ channel, inputs().at(k) });
    }
    QVERIFY(m_bench.load({ QStringLiteral("plgn_tool_velmar_olvan_gpio") }));
    QVERIFY(GpioBench::connectedOf(m_bench.connectElement(*this, channels)));
    QVariantMap configuration = trayConfiguration("Tray-board", {}, { field("masterSlaveMode", "slave") });
    configuration.insert("links", links(pairs));
    m_tray = m_bench.addUpper(c_pluginId, { { QStringLiteral("device"), m_bench.elementId() } }, configuration);
    QVERIFY(!m_tray.isNull());
    // The tray does not have to be connected when addUpper() returns, and the tests send commands
    // without checking it, so the wait belongs here.
    QVERIFY(waitUntil([&] { return m_bench.isConnected(m_tray); }));
}

// QtTest calls this before each test function and again before each data row, so the bus is joined
// several times for one leaveBus() at the end.
void TestOlvanGpioSysfs::init()
{
    QVERIFY(joinBus(m_tray));
}

void TestOlvanGpioSysfs::cleanupTestCase()
{
    leaveBus();
    m_bench.removeElement();
}

void TestOlvanGpioSysfs::setBitAndInitReachTheOutputFiles()
{
    QCOMPARE(ask("init", {}).value("doneOk"), QVariant(true));
    QCOMPARE(outputLevels(), QByteArray("0000"));
    QCOMPARE(ask("setBit", { { "program", 5 } }).value("doneOk"), QVariant(true));
    // The files are compared without waiting, so "doneOk" must not come before the levels have
    // been written.
    QCOMPARE(outputLevels(), QByteArray("1010"));
    // 20 does not fit on four lines. All lines high, which is 15, is expected; keeping only the
    // low four bits would give 4 and read "0010".
    QCOMPARE(ask("setBit", { { "program", 20 } }).value("doneOk"), QVariant(true));
    QCOMPARE(outputLevels(), QByteArray("1111"));
    // Starting from all lines high, "0000" shows that "init" itself lowers every output.
    QCOMPARE(ask("init", {}).value("doneOk"), QVariant(true));
    QCOMPARE(outputLevels(), QByteArray("0000"));
}

void TestOlvanGpioSysfs::readinessFollowsTheInputFiles()
{
    QVERIFY(setInput("toolAvailable", "1"));
    QVERIFY(setInput("toolUnavailable", "0"));
    const auto listening = send("startListening", {}, true);
    // Replies pile up while the order is open, so only the last one tells the current state. The
    // test for an empty list comes first because last() must not be called on one.
    const auto readyIs = [&](bool ready) {
        return waitUntil([&] { return !listening->replies.isEmpty() && listening->replies.last().value("ready") == ready; });
    };
    QVERIFY(readyIs(true));
    // "toolAvailable" is still 1 here: the tool is ready only with "toolAvailable" at 1 and
    // "toolUnavailable" at 0, and either input alone can end it.
    QVERIFY(setInput("toolUnavailable", "1"));
    QVERIFY(readyIs(false));
    QVERIFY(setInput("toolUnavailable", "0"));
    QVERIFY(readyIs(true));
    QVERIFY(setInput("toolAvailable", "0"));
    QVERIFY(readyIs(false));
    stop(*listening);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*listening); }));
}

void TestOlvanGpioSysfs::alarmStatusIsReadOnce_data()
{
    QTest::addColumn<QByteArray>("available");
    QTest::addColumn<QByteArray>("alarm");
    QTest::addColumn<bool>("ready");
    QTest::newRow("the selected socket taken") << QByteArray("1") << QByteArray("0") << true;
    QTest::newRow("no socket taken") << QByteArray("0") << QByteArray("0") << false;
    QTest::newRow("the wrong socket taken") << QByteArray("0") << QByteArray("1") << false;
    QTest::newRow("available, and the alarm") << QByteArray("1") << QByteArray("1") << false;
}

void TestOlvanGpioSysfs::alarmStatusIsReadOnce()
{
    QFETCH(QByteArray, available);
    QFETCH(QByteArray, alarm);
    QFETCH(bool, ready);
    QVERIFY(setInput("toolAvailable", available));
    QVERIFY(setInput("toolUnavailable", alarm));
    // One answer, and the command is over: what the tightening step asks right after "setBit".
    const auto status = send("getAlarmStatus", {});
    // Waits for the end of the command rather than for its first reply, so that a second reply
    // sent before the end would show in the count below.
    QVERIFY(waitUntil([&] { return status->ended(); }));
    QVERIFY(status->errors.isEmpty());
    QCOMPARE(status->replies.size(), 1);
    QCOMPARE(status->replies.first().value("ready"), QVariant(ready));
}

void TestOlvanGpioSysfs::theMonitorShowsEveryPin()
{
    // Earlier tests leave their levels in the files, so every input is lowered before the one
    // expected high is raised.
    for (const QString &id : inputs())
        QVERIFY(setInput(id, "0"));
    QVERIFY(setInput("progSelectIn2", "1"));
    // Program 3 is binary 0011, which raises the first two selection outputs and leaves the other
    // two low.
    QCOMPARE(ask("setBit", { { "program", 3 } }).value("doneOk"), QVariant(true));
    const auto monitor = send("maintenanceStatus", {}, true);
    QVERIFY(waitUntil([&] { return !monitor->replies.isEmpty(); }));
    // The first report must already hold the level and the "_wired" flag of every pin; the change
    // made further down is looked for in the latest report instead.
    QVariantMap update = monitor->replies.first();
    for (const QString &pin : outputs() + inputs()) {
        QCOMPARE(update.value(pin + "_wired"), QVariant(true));
        const bool high = pin == QLatin1String("progSelectIn2") || pin == QLatin1String("progSelectOut1")
            || pin == QLatin1String("progSelectOut2");
        QCOMPARE(update.value(pin), QVariant(high));
    }
    QVERIFY(setInput("toolAvailable", "1"));
    QVERIFY(waitUntil([&] { return monitor->replies.last().value("toolAvailable") == QVariant(true); }));
    stop(*monitor);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*monitor); }));
}

// The test needs an event loop but no GUI, hence the guiless main. The moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestOlvanGpioSysfs)
#include "tst_olvan_gpio_sysfs.moc"
