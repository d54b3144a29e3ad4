/*
 * Sends the bulk listening and blink commands over the bus and checks the replies collected in an
 * exchange, the files of the fake pin tree, and the captured log or the worker's order log. Each
 * case adds its pins to a freshly reset tree, connects one element and only then sends its
 * command. Replies come asynchronously, so a case waits for a condition first and compares exact
 * values afterwards; silence is checked by waiting several periods. Cleanup leaves the bus before
 * it removes the element.
 */
#include "gpio_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_interval = QStringLiteral("interval");
const QString c_value = QStringLiteral("value");
const QString c_values = QStringLiteral("values");
//! Long enough that no keep-alive repeats a reply while a case runs.
const int c_listenTimeout = 120000;
//! The poll period of "listenToAll".
const int c_pollMs = 150;

//! The masks an exchange received, in their order.
QList<int> masksOf(const QSharedPointer<Exchange> &exchange)
{
    // The test is on the key and not on the value, so a mask of 0 is kept while replies without a
    // mask, such as the closing "orderFinished", are skipped. An empty list therefore means that
    // no mask has come, not that no reply has.
    QList<int> masks;
    for (const QVariantMap &reply : qAsConst(exchange->replies))
        if (reply.contains(c_value))
            masks.append(reply.value(c_value).toInt());
    return masks;
}

} // namespace

/*
 * "listenToAll" and "setBlink" of the GPIO driver, through the real
 * plug-in manager, over a fake GPIO tree.
 */
class TestPDriverGpioBulk : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void inputsAllLowAreReportedAfterTheFirstPoll();
    // QtTest pairs a slot with its rows by the "_data" suffix, so renaming one of the two means
    // renaming both.
    void aSteadyMaskIsReportedOnceAfterTheSecondPoll_data();
    void aSteadyMaskIsReportedOnceAfterTheSecondPoll();
    void inputsBeyondTheThirtySecondHaveNoBit();
    void anElementWithoutInputsNeverReportsAndStops();
    void aPollThatFailsReportsNothingAndPollingGoesOn();
    void setBlinkStartsTheBlinkOfTheOutput();
    void setBlinkWithoutValuesStopsTheBlink();
    void setValuesEndsTheBlinkAndItsLevelStays();
    void setBlinkWithoutPinFails_data();
    void setBlinkWithoutPinFails();

private:
    //! Makes the element with \a channels and connects it.
    bool connectElement(const QVariantList &channels);

    // Declared ahead of m_bench, so it is constructed first and destroyed last; the element on the
    // bench works on its files.
    GpioTree m_tree;
    GpioBench m_bench;
};

void TestPDriverGpioBulk::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load());
}

void TestPDriverGpioBulk::init()
{
    // QtTest calls init() before each data row as well, which lets every row add the same pins
    // again.
    QVERIFY(m_tree.reset());
}

void TestPDriverGpioBulk::cleanup()
{
    leaveBus();
    m_bench.removeElement();
}

void TestPDriverGpioBulk::cleanupTestCase()
{
    // The last case has been cleaned up already, so leaveBus() and removeElement() have to bear a
    // second call in a row.
    cleanup();
}

bool TestPDriverGpioBulk::connectElement(const QVariantList &channels)
{
    // The bench is asked for its own state only after the exchange has reported the connection; if
    // that fails, && skips the second wait. Callers wrap the result in QVERIFY, so no command is
    // sent to an element that is not connected.
    return GpioBench::connectedOf(m_bench.connectElement(*this, channels, c_listenTimeout))
        && waitUntil([&] { return m_bench.isConnected(); });
}

namespace {

//! Inputs in2, in10 and in1 on the pins 22, 30 and 17, an inverted one and an output.
QVariantList threeInputs()
{
    // The list order in2, in10, in1 differs from the name order in1, in10, in2 that gives the
    // bits, so a mask built in list order would come out wrong. The output takes no bit. Keep in2
    // first: the steady mask case replaces entry 0 to invert it.
    return { GpioTest::input(QStringLiteral("in2"), 22), GpioTest::input(QStringLiteral("in10"), 30),
        GpioTest::input(QStringLiteral("in1"), 17), GpioTest::output(QStringLiteral("out1"), 18) };
}

} // namespace

void TestPDriverGpioBulk::inputsAllLowAreReportedAfterTheFirstPoll()
{
    for (int pin : { 17, 18, 22, 30 })
        QVERIFY(m_tree.addPin(pin));
    QVERIFY(connectElement(threeInputs()));

    const auto listening = send(QStringLiteral("listenToAll"), {}, true, c_listenTimeout);

    QVERIFY(waitUntil([&] { return !masksOf(listening).isEmpty(); }));
    QCOMPARE(masksOf(listening), QList<int> { 0 });
    // Once a mask has arrived, the polled inputs have "none" in their edge files, while the
    // output, which is not part of the mask, reads "both".
    for (int pin : { 17, 22, 30 })
        QCOMPARE(m_tree.read(pin, QStringLiteral("edge")), QByteArray("none"));
    QCOMPARE(m_tree.read(18, QStringLiteral("edge")), QByteArray("both"));
}

void TestPDriverGpioBulk::aSteadyMaskIsReportedOnceAfterTheSecondPoll_data()
{
    QTest::addColumn<QList<int>>("highPins");
    QTest::addColumn<bool>("invertIn2");
    QTest::addColumn<int>("mask");
    // Bit 0 is in1, bit 1 is in10, bit 2 is in2: names in plain character order.
    QTest::newRow("in10") << QList<int> { 30 } << false << 2;
    QTest::newRow("in1") << QList<int> { 17 } << false << 1;
    QTest::newRow("in2") << QList<int> { 22 } << false << 4;
    QTest::newRow("all") << QList<int> { 17, 22, 30 } << false << 7;
    // Pin 22 stays low and is inverted, so in2 counts as high: 4 from bit 2 plus 2 from in10 make
    // 6.
    QTest::newRow("in2 inverted and low") << QList<int> { 30 } << true << 6;
    // Here the inversion turns the high pin 22 into a low in2, and only the 2 of in10 is left.
    QTest::newRow("in2 inverted and high") << QList<int> { 22, 30 } << true << 2;
}

void TestPDriverGpioBulk::aSteadyMaskIsReportedOnceAfterTheSecondPoll()
{
    QFETCH(QList<int>, highPins);
    QFETCH(bool, invertIn2);
    QFETCH(int, mask);
    for (int pin : { 17, 18, 22, 30 })
        QVERIFY(m_tree.addPin(pin));
    QVariantList channels = threeInputs();
    channels[0] = GpioTest::input(QStringLiteral("in2"), 22, invertIn2);
    QVERIFY(connectElement(channels));
    // The levels are set before listening starts, so the first poll already sees the final mask
    // and no earlier 0 can get into the list.
    for (int pin : qAsConst(highPins))
        QVERIFY(m_tree.write(pin, c_value, "1\n"));

    // Started before the order is sent, so the measured time includes the sending and can only
    // exceed the time of the polls. With a period of 150 ms the lower bound below is 300 * 95 /
    // 100 - 1 = 284 ms.
    QElapsedTimer clock;
    clock.start();
    const auto listening = send(QStringLiteral("listenToAll"), {}, true, c_listenTimeout);

    QVERIFY(waitUntil([&] { return !masksOf(listening).isEmpty(); }));
    // Two polls read it first. Polls come late on a loaded machine; a coarse
    // timer may fire up to 5 % early, never more.
    QVERIFY2(clock.elapsed() >= 2 * c_pollMs * 95 / 100 - 1, qPrintable(QString::number(clock.elapsed())));
    // Four more periods, 600 ms, give a repeated report time to show up before the list is
    // compared.
    QTest::qWait(4 * c_pollMs);
    QCOMPARE(masksOf(listening), QList<int> { mask });
}

void TestPDriverGpioBulk::inputsBeyondTheThirtySecondHaveNoBit()
{
    QVariantList channels;
    for (int k = 0; k < 33; ++k) {
        QVERIFY(m_tree.addPin(100 + k));
        // Names are padded to two digits, in00 to in32, so that character order is also number
        // order. Unpadded, in10 would sort before in2 and the bits would no longer follow k.
        channels.append(GpioTest::input(QStringLiteral("in%1").arg(k, 2, 10, QLatin1Char('0')), 100 + k));
    }
    QVERIFY(connectElement(channels));
    // in32, the 33rd, would share bit 0 with in00.
    QVERIFY(m_tree.write(132, c_value, "1"));
    // Pin 101 is in01 with bit 1, so the mask must be 2; if in32 wrapped round to bit 0, it would
    // be 3.
    QVERIFY(m_tree.write(101, c_value, "1"));
    LogCapture log;

    const auto listening = send(QStringLiteral("listenToAll"), {}, true, c_listenTimeout);

    QVERIFY(waitUntil([&] { return !masksOf(listening).isEmpty(); }));
    QCOMPARE(masksOf(listening), QList<int> { 2 });
    QCOMPARE(log.count(QStringLiteral("ERROR: Too many GPIO inputs")), 1);
    // The input without a bit is left out of polling altogether: its edge file is not switched to
    // "none".
    QCOMPARE(m_tree.read(132, QStringLiteral("edge")), QByteArray("both"));
}

void TestPDriverGpioBulk::anElementWithoutInputsNeverReportsAndStops()
{
    QVERIFY(m_tree.addPin(18));
    QVERIFY(connectElement({ GpioTest::output(QStringLiteral("out1"), 18) }));
    // Set up before the order goes out, since the error may be logged as soon as the order is
    // handled.
    LogCapture log;

    const auto listening = send(QStringLiteral("listenToAll"), {}, true, c_listenTimeout);

    QVERIFY(waitUntil([&] { return log.contains(QStringLiteral("ERROR: channel list is empty")); }));
    QTest::qWait(4 * c_pollMs);
    QVERIFY(masksOf(listening).isEmpty());
    // The order is not refused for lack of inputs. It stays open without a word until the sender
    // stops it.
    QVERIFY(listening->errors.isEmpty());
    QVERIFY(stop(*listening) != 0);
    // The emptiness check has to come first, because last() must not be called on an empty list.
    QVERIFY(waitUntil([&] {
        return !listening->replies.isEmpty() && listening->replies.last().contains(QStringLiteral("orderFinished"));
    }));
    QVERIFY(masksOf(listening).isEmpty());
}

void TestPDriverGpioBulk::aPollThatFailsReportsNothingAndPollingGoesOn()
{
    for (int pin : { 17, 18, 22, 30 })
        QVERIFY(m_tree.addPin(pin));
    QVERIFY(connectElement(threeInputs()));
    LogCapture log;
    const auto listening = send(QStringLiteral("listenToAll"), {}, true, c_listenTimeout);
    // Waiting for the first 0 shows that polling works before the file is spoiled, and fixes the
    // list that must stay unchanged.
    QVERIFY(waitUntil([&] { return masksOf(listening) == QList<int> { 0 }; }));

    // Two digits make the size 2 that the message names. A line feed does no such harm: the steady
    // mask rows write "1\n" and get their mask.
    QVERIFY(m_tree.write(30, c_value, "10"));
    QVERIFY(waitUntil([&] { return log.contains(QStringLiteral("ERROR: GPIO value has unexpected size: 2")); }));
    // Failing polls go on without a report, and are logged once.
    QTest::qWait(4 * c_pollMs);
    QCOMPARE(masksOf(listening), QList<int> { 0 });
    QCOMPARE(log.count(QStringLiteral("ERROR: GPIO value has unexpected size: 2")), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Cannot read gpio values")), 1);

    // Pin 30 is in10 with bit 1, so the first good poll with a new mask adds 2. The list 0, 2 also
    // shows that the failed polls left no entry between them.
    QVERIFY(m_tree.write(30, c_value, "1"));
    QVERIFY(waitUntil([&] { return masksOf(listening) == (QList<int> { 0, 2 }); }));
    QCOMPARE(log.count(QStringLiteral("GPIO values can be read again")), 1);
}

void TestPDriverGpioBulk::setBlinkStartsTheBlinkOfTheOutput()
{
    QVERIFY(m_tree.addPin(18));
    QVERIFY(connectElement({ GpioTest::output(QStringLiteral("out1"), 18) }));
    // Connecting may have given the worker orders already, so the blink is awaited as order number
    // before + 1.
    const int before = m_bench.workerFunctions().size();

    QElapsedTimer clock;
    clock.start();
    const QVariantMap reply = ask(QStringLiteral("setBlink"),
        { { c_channel, QStringLiteral("out1") }, { c_values, 1 }, { c_interval, 1000 } });

    QCOMPARE(reply.value(c_doneOk), QVariant(true));
    QVERIFY(m_bench.workerLog().waitFor(QStringLiteral("order"), before + 1));
    const QVariantList order = m_bench.workerLog().last(QStringLiteral("order"));
    // Entry 1 of a logged order is the function name and entry 2 its parameters. value() gives an
    // invalid QVariant beyond the end, so a short order fails the comparison instead of crashing
    // the test.
    QCOMPARE(order.value(1).toString(), QStringLiteral("gpio_start_blink"));
    const QVariantMap input = order.value(2).toMap();
    // The worker is given the path of the value file under the key "channel", not the channel's
    // name.
    QCOMPARE(input.value(c_channel).toString(), m_tree.pinFile(18, c_value));
    QCOMPARE(input.value(c_interval), QVariant(1000));
    QCOMPARE(input.value(QStringLiteral("dutyCycle")), QVariant(0));

    // Half an interval high, half low; ticks come late on a loaded machine, never early.
    QTRY_COMPARE_WITH_TIMEOUT(m_tree.read(18, c_value), QByteArray("1"), StationTest::c_eventuallyMs);
    QVERIFY2(clock.elapsed() >= 500 - 1, qPrintable(QString::number(clock.elapsed())));
    // A 1 has been seen just before, so this 0 is the fall after the high half and not the level
    // the pin started with. At an interval of 1000 ms the rise is due after 500 ms and the fall
    // after 1000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(m_tree.read(18, c_value), QByteArray("0"), StationTest::c_eventuallyMs);
    QVERIFY2(clock.elapsed() >= 1000 - 1, qPrintable(QString::number(clock.elapsed())));
}

void TestPDriverGpioBulk::setBlinkWithoutValuesStopsTheBlink()
{
    QVERIFY(m_tree.addPin(18));
    QVERIFY(connectElement({ GpioTest::output(QStringLiteral("out1"), 18) }));
    QCOMPARE(ask(QStringLiteral("setBlink"), { { c_channel, QStringLiteral("out1") }, { c_values, 1 }, { c_interval, 100 } })
                 .value(c_doneOk),
        QVariant(true));
    // Makes sure that the blink really runs; otherwise the stop below would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_tree.read(18, c_value), QByteArray("1"), StationTest::c_eventuallyMs);

    QCOMPARE(ask(QStringLiteral("setBlink"), { { c_channel, QStringLiteral("out1") } }).value(c_doneOk), QVariant(true));
    QVERIFY(m_bench.waitForWorker(QStringLiteral("gpio_stop_blink")));
    const QVariantList order = m_bench.workerLog().last(QStringLiteral("order"));
    QCOMPARE(order.value(1).toString(), QStringLiteral("gpio_stop_blink"));
    QCOMPARE(order.value(2).toMap().value(c_channel).toString(), m_tree.pinFile(18, c_value));
    QVERIFY(!order.value(2).toMap().contains(c_interval));
    // A blink writes only 0 or 1, so this text survives only if nobody writes any more. At an
    // interval of 100 ms a tick comes every 50 ms, and the wait spans four of them.
    QVERIFY(m_tree.write(18, c_value, "kept"));
    QTest::qWait(4 * 50);
    QCOMPARE(m_tree.read(18, c_value), QByteArray("kept"));
}

void TestPDriverGpioBulk::setValuesEndsTheBlinkAndItsLevelStays()
{
    QVERIFY(m_tree.addPin(18));
    QVERIFY(connectElement({ GpioTest::output(QStringLiteral("out1"), 18) }));
    ask(QStringLiteral("setBlink"), { { c_channel, QStringLiteral("out1") }, { c_values, 1 }, { c_interval, 100 } });
    QTRY_COMPARE_WITH_TIMEOUT(m_tree.read(18, c_value), QByteArray("1"), StationTest::c_eventuallyMs);

    QCOMPARE(ask(QStringLiteral("setValues"), { { c_channel, QStringLiteral("out1") }, { c_values, 1 } }).value(c_doneOk),
        QVariant(true));
    // Read without waiting: once setValues has answered, the level is in the file, whichever half
    // the blink was in.
    QCOMPARE(m_tree.read(18, c_value), QByteArray("1"));
    QVERIFY(m_tree.write(18, c_value, "kept"));
    // A blink left running would write again within a tick or two.
    QTest::qWait(4 * 50);
    QCOMPARE(m_tree.read(18, c_value), QByteArray("kept"));
}

void TestPDriverGpioBulk::setBlinkWithoutPinFails_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("logged");
    QTest::newRow("channel without register") << "noRegister" << "Error: could not find gpio channel name";
    QTest::newRow("register climbing out of the tree") << "climbing" << "Error: could not find gpio channel name";
    QTest::newRow("unknown channel") << "nowhere" << "Error: could not find gpio channel name";
    QTest::newRow("no channel") << QString() << "Error: Error: channel name is empty";
}

void TestPDriverGpioBulk::setBlinkWithoutPinFails()
{
    QFETCH(QString, channel);
    QFETCH(QString, logged);
    QVERIFY(m_tree.addPin(18));
    // Neither extra channel keeps the element from connecting; they fail only when a command names
    // them. One has no register and the other's climbs two folders up from pin 18, and both are
    // reported like a name that does not exist.
    QVERIFY(connectElement({ GpioTest::output(QStringLiteral("out1"), 18),
        GpioTest::channel(QStringLiteral("noRegister"), { { QStringLiteral("direction"), QStringLiteral("output") } }),
        GpioTest::channel(QStringLiteral("climbing"), { { QStringLiteral("register"), QStringLiteral("18/../../outside") } }) }));
    const int before = m_bench.workerFunctions().size();
    LogCapture log;

    const auto blinking = send(QStringLiteral("setBlink"), { { c_channel, channel }, { c_values, 1 }, { c_interval, 100 } });

    QVERIFY(waitUntil([&] { return blinking->ended(); }));
    QVERIFY(!blinking->replies.isEmpty());
    QCOMPARE(blinking->replies.last().value(c_doneOk), QVariant(false));
    QVERIFY(log.contains(logged));
    // A refused blink must not reach the worker. Comparing with the count taken after connecting
    // leaves out the orders of the connection.
    QCOMPARE(m_bench.workerFunctions().size(), before);
}

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it;
// without that include its meta-object would be missing at link time.
QTEST_MAIN(TestPDriverGpioBulk)
#include "tst_p_driver_gpio_bulk.moc"
