/*
 * Checks the commands that address one pin by preparing pin files, sending an instruction and
 * comparing the replies with the files. The setup before each data row connects the same element,
 * with working channels on four pins and three whose register is absent or leads out of the tree,
 * so a case only picks a channel by name and spoils files where it needs to. Listening cases
 * follow the list of replies as it grows. Cases that must fail also check that no level was
 * reported or that no file was written where it should not be.
 */
#include "gpio_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QtTest>

using GpioTest::GpioBench;
using GpioTest::GpioTree;
using StationTest::Exchange;
using StationTest::waitUntil;

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_edge = QStringLiteral("edge");
const QString c_value = QStringLiteral("value");
const QString c_values = QStringLiteral("values");
//! Long enough that no keep-alive repeats a reply while a case runs.
const int c_listenTimeout = 120000;

//! The level a "listenEvents" reply carries: {"values": {"values": [level]}}; invalid in any other form.
QVariant levelOf(const QVariantMap &reply)
{
    // toMap() and toList() give empty containers for a missing key or another type, so a malformed
    // reply ends at the size check and yields no level instead of passing as low.
    const QVariantList levels = reply.value(c_values).toMap().value(c_values).toList();
    return levels.size() == 1 ? levels.first() : QVariant();
}

bool failed(const QSharedPointer<Exchange> &exchange)
{
    // An error on the bus counts as a failure, and so does a last reply whose "doneOk" is false.
    // The key must be present: toBool() of a missing value is false as well, and an ordinary level
    // report would then look like a failure.
    return !exchange->errors.isEmpty()
        || (!exchange->replies.isEmpty() && exchange->replies.last().contains(c_doneOk)
            && !exchange->replies.last().value(c_doneOk).toBool());
}

} // namespace

/*
 * The GPIO driver's single-pin commands, "listenEvents", "getValue" and
 * "setValues", through the real plug-in manager, over a fake GPIO tree.
 */
class TestPDriverGpioChannels : public QObject, public StationTest::InstructionSender
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listeningReportsTheLevelAtOnce_data();
    void listeningReportsTheLevelAtOnce();
    void listeningReportsEachChangeOfTheFileOnce();
    void listeningThatCouldNeverReportFails_data();
    void listeningThatCouldNeverReportFails();
    void stopListeningEndsTheOrder();
    void getValueReadsThePin_data();
    void getValueReadsThePin();
    void getValueOfAPinThatCannotBeReadFails_data();
    void getValueOfAPinThatCannotBeReadFails();
    void setValuesAnswersOnceTheFileHoldsTheLevel_data();
    void setValuesAnswersOnceTheFileHoldsTheLevel();
    void setValuesThatCannotWriteAnswersUndone_data();
    void setValuesThatCannotWriteAnswersUndone();

private:
    GpioTree m_tree;
    GpioBench m_bench;
};

void TestPDriverGpioChannels::initTestCase()
{
    QVERIFY(m_tree.isValid());
    QVERIFY(m_bench.load());
}

void TestPDriverGpioChannels::init()
{
    QVERIFY(m_tree.reset());
    // The pin numbers are repeated in the channels below and in the cases that map a channel name
    // back to its pin; change them together.
    for (int pin : { 17, 18, 20, 21 })
        QVERIFY(m_tree.addPin(pin));
    // With this folder in place, a path made of "gpio" and the register "/../outside" resolves on
    // disk. Without it, opening such a path would fail for the missing folder alone, and the
    // "prefix" row would prove nothing.
    QVERIFY(QDir().mkpath(m_tree.basePath() + "/gpio"));
    m_tree.outsidePath();
    // The three channels without a usable register do not keep the element from connecting. They
    // are refused only when a command names them, which the failing rows rely on.
    const auto connection = m_bench.connectElement(*this, { GpioTest::input(QStringLiteral("in1"), 17),
        GpioTest::input(QStringLiteral("inv"), 20, true), GpioTest::output(QStringLiteral("out1"), 18),
        GpioTest::channel(QStringLiteral("outInv"),
            { { QStringLiteral("register"), QStringLiteral("21") }, { QStringLiteral("direction"), QStringLiteral("output") },
                { QStringLiteral("inverted"), true } }),
        GpioTest::channel(QStringLiteral("noRegister"), { { QStringLiteral("type"), QStringLiteral("digitalInput") } }),
        GpioTest::channel(QStringLiteral("climbing"), { { QStringLiteral("register"), QStringLiteral("17/../../outside") } }),
        GpioTest::channel(QStringLiteral("prefix"), { { QStringLiteral("register"), QStringLiteral("/../outside") } }) },
        c_listenTimeout);
    QVERIFY(GpioBench::connectedOf(connection));
    QVERIFY(waitUntil([&] { return m_bench.isConnected(); }));
}

void TestPDriverGpioChannels::cleanup()
{
    leaveBus();
    m_bench.removeElement();
}

void TestPDriverGpioChannels::cleanupTestCase()
{
    cleanup();
}

void TestPDriverGpioChannels::listeningReportsTheLevelAtOnce_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("level");
    QTest::newRow("1 and a line feed") << "in1" << QByteArray("1\n") << true;
    QTest::newRow("1 and a line feed, inverted") << "inv" << QByteArray("1\n") << false;
    QTest::newRow("0") << "in1" << QByteArray("0") << false;
    QTest::newRow("0, inverted") << "inv" << QByteArray("0") << true;
    QTest::newRow("2 reads low") << "in1" << QByteArray("2") << false;
    // The text is reduced to high or low first and inverted afterwards: "2" is low, so the
    // inverted channel reports true.
    QTest::newRow("2 reads low, inverted") << "inv" << QByteArray("2") << true;
    QTest::newRow("not a number reads low") << "in1" << QByteArray("high") << false;
}

void TestPDriverGpioChannels::listeningReportsTheLevelAtOnce()
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, content);
    QFETCH(bool, level);
    // Only "inv" sits on pin 20; the other rows use "in1" on pin 17.
    const int pin = channel == QLatin1String("inv") ? 20 : 17;
    // Written before the order, so the first reply tells the level found at the start and not a
    // change seen later.
    QVERIFY(m_tree.write(pin, c_value, content));

    const auto listening = send(QStringLiteral("listenEvents"), { { c_channel, channel } }, true, c_listenTimeout);

    QVERIFY(waitUntil([&] { return !listening->replies.isEmpty(); }));
    QCOMPARE(levelOf(listening->replies.first()), QVariant(level));
    // By the time of the first report the edge file has been set to "none". A pin whose edge file
    // cannot be opened is refused, as a row of the failing cases shows.
    QCOMPARE(m_tree.read(pin, c_edge), QByteArray("none"));
    stop(*listening);
}

void TestPDriverGpioChannels::listeningReportsEachChangeOfTheFileOnce()
{
    QVERIFY(m_tree.write(17, c_value, "1\n"));
    const auto listening = send(QStringLiteral("listenEvents"), { { c_channel, QStringLiteral("in1") } }, true, c_listenTimeout);
    // The starting level is the first reply. The waits here ask for an exact count, so a level
    // reported twice would shift the indexes read below or break the final count.
    QVERIFY(waitUntil([&] { return listening->replies.size() == 1; }));

    QVERIFY(m_tree.write(17, c_value, "0"));
    QVERIFY(waitUntil([&] { return listening->replies.size() == 2; }));
    QCOMPARE(levelOf(listening->replies.at(1)), QVariant(false));

    // Back to high before the next step: the "2" below reads low, and straight after the "0" it
    // would carry the same level as the reply before it.
    QVERIFY(m_tree.write(17, c_value, "1"));
    QVERIFY(waitUntil([&] { return listening->replies.size() == 3; }));
    QCOMPARE(levelOf(listening->replies.at(2)), QVariant(true));

    // Any number but 1 reads low.
    QVERIFY(m_tree.write(17, c_value, "2"));
    QVERIFY(waitUntil([&] { return listening->replies.size() == 4; }));
    QCOMPARE(levelOf(listening->replies.at(3)), QVariant(false));

    // Several polls over a steady file report nothing.
    QTest::qWait(300);
    QCOMPARE(listening->replies.size(), 4);
    stop(*listening);
}

void TestPDriverGpioChannels::listeningThatCouldNeverReportFails_data()
{
    QTest::addColumn<QString>("channel");
    // The text selects the damage by an exact match in the case below. A text that matches no
    // branch leaves the files whole, and a row for "in1" would then wait for a failure that never
    // comes.
    QTest::addColumn<QString>("broken");
    QTest::newRow("missing value file") << "in1" << "value missing";
    QTest::newRow("value file that is a folder") << "in1" << "value folder";
    QTest::newRow("edge file that cannot be opened") << "in1" << "edge folder";
    QTest::newRow("unknown channel") << "nowhere" << QString();
    QTest::newRow("channel without register") << "noRegister" << QString();
    QTest::newRow("register climbing out of the tree") << "climbing" << QString();
    QTest::newRow("no channel") << QString() << QString();
}

void TestPDriverGpioChannels::listeningThatCouldNeverReportFails()
{
    QFETCH(QString, channel);
    QFETCH(QString, broken);
    if (broken == QLatin1String("value missing"))
        QVERIFY(QFile::remove(m_tree.pinFile(17, c_value)));
    else if (broken == QLatin1String("value folder"))
        QVERIFY(m_tree.makeUnopenable(17, c_value));
    else if (broken == QLatin1String("edge folder"))
        QVERIFY(m_tree.makeUnopenable(17, c_edge));
    // Taken before the order, so that the comparison at the end shows whether the climbing
    // register got through to this file.
    const QByteArray outsideBefore = GpioTree::contentOf(m_tree.outsidePath() + "/value");

    const auto listening = send(QStringLiteral("listenEvents"), { { c_channel, channel } }, true, c_listenTimeout);

    QVERIFY(waitUntil([&] { return failed(listening); }));
    // An order that fails must not have reported a level on the way, not even before the failing
    // reply.
    for (const QVariantMap &reply : qAsConst(listening->replies))
        QVERIFY(!reply.contains(c_values));
    QCOMPARE(GpioTree::contentOf(m_tree.outsidePath() + "/value"), outsideBefore);
    // With an empty pin part the path would be "gpio/edge", inside the folder made in init(). A
    // file there would mean that the driver went on writing after the lookup had failed.
    QVERIFY(!QFile::exists(m_tree.basePath() + "/gpio/edge"));
}

void TestPDriverGpioChannels::stopListeningEndsTheOrder()
{
    const auto listening = send(QStringLiteral("listenEvents"), { { c_channel, QStringLiteral("in1") } }, true, c_listenTimeout);
    QVERIFY(waitUntil([&] { return !listening->replies.isEmpty(); }));
    // A nonzero result means that the stop was sent; the order itself is over only when the reply
    // with "orderFinished" arrives.
    QVERIFY(stop(*listening) != 0);
    QVERIFY(waitUntil([&] {
        return !listening->replies.isEmpty() && listening->replies.last().contains(QStringLiteral("orderFinished"));
    }));
    // Polling is over with the order.
    const int replies = listening->replies.size();
    // A newly added pin reads low, so this 1 is a change that a poll still running would report
    // within the wait.
    QVERIFY(m_tree.write(17, c_value, "1"));
    QTest::qWait(300);
    QCOMPARE(listening->replies.size(), replies);
}

void TestPDriverGpioChannels::getValueReadsThePin_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("level");
    QTest::newRow("0") << "in1" << QByteArray("0") << false;
    QTest::newRow("1 and a line feed") << "in1" << QByteArray("1\n") << true;
    QTest::newRow("1, inverted") << "inv" << QByteArray("1") << false;
    // Reading is not limited to inputs: the level of an output comes from its value file in the
    // same way.
    QTest::newRow("an output") << "out1" << QByteArray("1") << true;
}

void TestPDriverGpioChannels::getValueReadsThePin()
{
    QFETCH(QString, channel);
    QFETCH(QByteArray, content);
    QFETCH(bool, level);
    // Has to match the channels connected in init(): "inv" on 20, "out1" on 18 and "in1" on 17.
    const int pin = channel == QLatin1String("inv") ? 20 : channel == QLatin1String("out1") ? 18 : 17;
    QVERIFY(m_tree.write(pin, c_value, content));
    const QVariantMap reply = ask(QStringLiteral("getValue"), { { c_channel, channel } });
    QCOMPARE(reply.value(c_value).toBool(), level);
    // toBool() of a missing value is false, so without this check the rows that expect low would
    // pass on a reply that carries no value at all.
    QVERIFY(reply.contains(c_value));
}

void TestPDriverGpioChannels::getValueOfAPinThatCannotBeReadFails_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("unknown channel") << "nowhere";
    QTest::newRow("channel without register") << "noRegister";
    QTest::newRow("register climbing out of the tree") << "climbing";
    QTest::newRow("value file that is a folder") << "in1";
}

void TestPDriverGpioChannels::getValueOfAPinThatCannotBeReadFails()
{
    QFETCH(QString, channel);
    // Done for every row, though only "in1" reads this file; the other rows have to fail at
    // finding the pin.
    QVERIFY(m_tree.makeUnopenable(17, c_value));
    // Sent with send() so that the whole exchange can be examined: the failure may come as an
    // error or as a reply with "doneOk" false, and failed() takes both.
    const auto reading = send(QStringLiteral("getValue"), { { c_channel, channel } });
    QVERIFY(waitUntil([&] { return reading->ended(); }));
    QVERIFY(failed(reading));
    for (const QVariantMap &reply : qAsConst(reading->replies))
        QVERIFY(!reply.contains(c_value));
}

void TestPDriverGpioChannels::setValuesAnswersOnceTheFileHoldsTheLevel_data()
{
    QTest::addColumn<QString>("channel");
    // A QVariant column lets one case send texts, numbers and booleans, and an invalid one stands
    // for a missing parameter.
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("text 1") << "out1" << QVariant("1") << QByteArray("1");
    QTest::newRow("number 1") << "out1" << QVariant(1) << QByteArray("1");
    QTest::newRow("true") << "out1" << QVariant(true) << QByteArray("1");
    // The expected levels agree with QVariant::toBool(): a text is false when it is empty, "0" or
    // "false" in any case, and true otherwise, so "on" writes 1 and "FALSE" writes 0.
    QTest::newRow("on") << "out1" << QVariant("on") << QByteArray("1");
    QTest::newRow("text 0") << "out1" << QVariant("0") << QByteArray("0");
    QTest::newRow("number 0") << "out1" << QVariant(0) << QByteArray("0");
    QTest::newRow("false") << "out1" << QVariant(false) << QByteArray("0");
    QTest::newRow("FALSE") << "out1" << QVariant("FALSE") << QByteArray("0");
    QTest::newRow("no values") << "out1" << QVariant() << QByteArray("0");
    // Inversion does not apply to writing: 1 puts "1" into the file of "outInv", whereas reading
    // an inverted input flips the level.
    QTest::newRow("inverted output, high") << "outInv" << QVariant(1) << QByteArray("1");
    QTest::newRow("inverted output, low") << "outInv" << QVariant(0) << QByteArray("0");
}

void TestPDriverGpioChannels::setValuesAnswersOnceTheFileHoldsTheLevel()
{
    QFETCH(QString, channel);
    QFETCH(QVariant, values);
    QFETCH(QByteArray, written);
    const int pin = channel == QLatin1String("outInv") ? 21 : 18;
    // A text that is no level, so the rows that expect "0" cannot pass on what the pin held from
    // the start.
    QVERIFY(m_tree.write(pin, c_value, "before"));
    QVariantMap parameters { { c_channel, channel } };
    // For the row "no values" the key is left out of the instruction altogether, and the driver
    // has to write 0 by itself.
    if (values.isValid())
        parameters.insert(c_values, values);

    const QVariantMap reply = ask(QStringLiteral("setValues"), parameters);

    QCOMPARE(reply.value(c_doneOk), QVariant(true));
    // The answer waits for the worker: the file holds the level already.
    QCOMPARE(m_tree.read(pin, c_value), written);
}

void TestPDriverGpioChannels::setValuesThatCannotWriteAnswersUndone_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("unknown channel") << "nowhere";
    QTest::newRow("channel without register") << "noRegister";
    QTest::newRow("register climbing out of a pin folder") << "climbing";
    QTest::newRow("register climbing out of the gpio prefix") << "prefix";
    QTest::newRow("value file that is a folder") << "out1";
    // A second way to fail besides the folder of "out1", on another pin, so that both can be
    // prepared at once for all rows.
    QTest::newRow("value file that refuses the level") << "outInv";
    QTest::newRow("no channel") << QString();
}

void TestPDriverGpioChannels::setValuesThatCannotWriteAnswersUndone()
{
    QFETCH(QString, channel);
    QVERIFY(m_tree.makeUnopenable(18, c_value));
    QVERIFY(m_tree.makeRefusing(21, c_value));
    // Pin 17 is the one whose folder the register of "climbing" passes through; the marker shows
    // at the end that its value file was left alone.
    QVERIFY(m_tree.write(17, c_value, "before"));
    const QByteArray outsideBefore = GpioTree::contentOf(m_tree.outsidePath() + "/value");

    const auto setting = send(QStringLiteral("setValues"), { { c_channel, channel }, { c_values, 1 } });
    QVERIFY(waitUntil([&] { return setting->ended(); }));

    QVERIFY(!setting->replies.isEmpty());
    // The first reply already has to be the refusal. A "doneOk" of true that is taken back later
    // would tell the sender that the level was written.
    QCOMPARE(setting->replies.first().value(c_doneOk), QVariant(false));
    QCOMPARE(GpioTree::contentOf(m_tree.outsidePath() + "/value"), outsideBefore);
    QCOMPARE(m_tree.read(17, c_value), QByteArray("before"));
    // Catches a write with an empty pin part, which would end up in the "gpio" folder made in
    // init().
    QVERIFY(!QFile::exists(m_tree.basePath() + "/gpio/value"));
}

QTEST_MAIN(TestPDriverGpioChannels)
#include "tst_p_driver_gpio_channels.moc"
