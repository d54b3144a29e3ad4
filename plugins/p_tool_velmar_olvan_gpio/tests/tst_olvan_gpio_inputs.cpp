/*
 * Plays both neighbours of the tray plug-in to check how input levels become replies: the test
 * sends a command as the step would, then answers as the device. start() sends a listening
 * command, accepts the "listenEvents" orders that reach the device and keeps their ids by device
 * channel. feed() uses those ids to send readings, and stopAndCollect() ends the command and
 * gathers the ids that were stopped. "getAlarmStatus" is answered directly in its test, because it
 * asks once and opens no lasting order. The tests share one bench and four trays that differ in
 * their links, so each has to stop what it started.
 */
#include "olvan_gpio_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace OlvanGpioTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

//! The values of \a key in the replies of \a exchange, orderFinished excluded.
QVariantList valuesOf(const Exchange &exchange, const QString &key)
{
    // Keeps the order of arrival and the repeats, so a test can compare the whole published
    // sequence. The closing reply is skipped even if it carries the key, as it is no new reading.
    QVariantList values;
    for (const QVariantMap &reply : exchange.replies) {
        if (reply.contains(key) && !reply.contains(QStringLiteral("orderFinished")))
            values.append(reply.value(key));
    }
    return values;
}

QVariantList readyOf(const Exchange &exchange)
{
    return valuesOf(exchange, QStringLiteral("ready"));
}

} // namespace

/*
 * The tray's inputs above a scripted device: the readiness that
 * "startListening" publishes for the tightening step, and the pin monitor
 * "maintenanceStatus" of the maintenance panel, with the reply forms the
 * devices send and those they must not.
 */
class TestOlvanGpioInputs : public QObject
{
    Q_OBJECT

private:
    // One running command seen from both sides: the exchange is what the step receives, while the
    // order ids are what the device needs to send a reading.
    struct Listening
    {
        QUuid tool;
        QSharedPointer<Exchange> exchange;
        //! The device's order of each listened device channel.
        QMap<QString, qulonglong> orders;
    };
    // Waits for \a count instructions at the device. If they do not come, "orders" stays empty,
    // which the caller notices when it compares the channels.
    Listening start(const QUuid &tool, const QString &command, int count);
    void feed(const Listening &listening, const QString &deviceChannel, const QVariantMap &reply)
    {
        // A channel that was not accepted by start() gives the order id 0, the default of
        // QMap::value().
        m_bench.reply(listening.tool, listening.orders.value(deviceChannel), reply);
    }
    void feed(const Listening &listening, const QString &deviceChannel, const QVariant &level)
    {
        // Uses the list form of a reading: true becomes "values": [true]. Tests of other forms
        // pass the whole reply map to the overload above.
        feed(listening, deviceChannel, QVariantMap { { "values", QVariantList { level } } });
    }
    //! Stops \a listening; the order ids of the stops the device received.
    QSet<qulonglong> stopAndCollect(const Listening &listening, int count);

    // One bench serves the whole class, so instructions left from an earlier test would show up in
    // sent() unless they are cleared.
    Bench m_bench;
    // All ten channels are linked here, the outputs as well, so the maintenance monitor has ten
    // pins to listen to.
    QUuid m_both;
    QUuid m_alarmOnly;
    QUuid m_availableOnly;
    // Has its four outputs linked but no input, so a failure comes from the missing inputs and not
    // from a tray without links.
    QUuid m_neither;

private slots:
    // QtTest calls initTestCase() once before the tests, and init() before each test function and
    // each of its data rows.
    void initTestCase();
    void init();

    void readinessFollowsTheLinkedInputs_data();
    void readinessFollowsTheLinkedInputs();
    void bothInputsPublishFromTheFirstReply();
    void withNeitherInputTheListeningFails();
    void replyFormsOfALevel_data();
    void replyFormsOfALevel();
    void stoppingTheListeningStopsBothInputs();

    void alarmStatusAsksEachWiredInputOnce_data();
    void alarmStatusAsksEachWiredInputOnce();
    void alarmStatusWithNeitherInputFails();

    void maintenanceWithNoPinLinked();
    void maintenanceWaitsForEveryLinkedPin();
    void maintenanceIgnoresUnreadableReplies_data();
    void maintenanceIgnoresUnreadableReplies();
    void maintenanceStopEndsWhatWentOut();
};

TestOlvanGpioInputs::Listening TestOlvanGpioInputs::start(const QUuid &tool, const QString &command, int count)
{
    Listening listening;
    listening.tool = tool;
    m_bench.joinBus(tool);
    // Cleared before the command goes out, so that the count below covers only what this command
    // causes.
    m_bench.clearSent();
    listening.exchange = m_bench.send(command, {}, true);
    // A count of 0 skips the wait, for a tray from which no instruction is expected.
    if (count > 0 && !m_bench.waitForSent(count))
        return listening;
    for (const Sent &sent : m_bench.sent()) {
        // The device channel is the key, so a second order on the same channel would replace the
        // first and lower the number of entries.
        if (sent.name == QLatin1String("listenEvents"))
            listening.orders.insert(sent.parameters.value("channel").toString(), m_bench.accept(sent, "stopListening"));
    }
    // From here on sent() fills only with what follows the start, which lets stopAndCollect()
    // count the stops from zero.
    m_bench.clearSent();
    return listening;
}

// Sends the step's stop, waits for \a count instructions at the device, then for the end of the
// step's order. The ids come back as a set because the order of the stops does not matter. If too
// few instructions arrive the set is empty, so a comparison with the accepted ids fails.
QSet<qulonglong> TestOlvanGpioInputs::stopAndCollect(const Listening &listening, int count)
{
    m_bench.stop(*listening.exchange);
    QSet<qulonglong> stopped;
    if (count > 0 && !m_bench.waitForSent(count))
        return stopped;
    waitUntil([&] { return GpioToolTest::orderFinished(*listening.exchange); });
    for (const Sent &sent : m_bench.sent()) {
        if (sent.name == QLatin1String("stopListening"))
            stopped.insert(sent.parameters.value("orderId").toULongLong());
    }
    m_bench.noOpenOrder(listening.tool);
    return stopped;
}

void TestOlvanGpioInputs::initTestCase()
{
    QVERIFY(m_bench.start());
    // The links follow the positions in outputs() and inputs(): "toolAvailable" is "DI0",
    // "toolUnavailable" is "DI1", and the program feedback takes "DI2" to "DI5".
    m_both = m_bench.addTool(trayConfiguration("Tray", outputs() + inputs()));
    m_alarmOnly = m_bench.addTool(trayConfiguration("Tray-alarm", { "toolUnavailable" }));
    m_availableOnly = m_bench.addTool(trayConfiguration("Tray-available", { "toolAvailable" }));
    m_neither = m_bench.addTool(trayConfiguration("Tray-none", outputs()));
    QVERIFY(!m_both.isNull() && !m_alarmOnly.isNull() && !m_availableOnly.isNull() && !m_neither.isNull());
}

void TestOlvanGpioInputs::init()
{
    m_bench.clearSent();
}

void TestOlvanGpioInputs::readinessFollowsTheLinkedInputs_data()
{
    QTest::addColumn<bool>("alarmOnly");
    QTest::addColumn<QString>("deviceChannel");
    QTest::addColumn<QVariantList>("levels");
    // Holds one value more than "levels", because the first readiness is published before the
    // device has sent a reading.
    QTest::addColumn<QVariantList>("ready");
    // Without its wire the tray counts as available; without an alarm wire, as free of alarm.
    QTest::newRow("only the alarm") << true << "DI1" << QVariantList { true, false }
                                    << QVariantList { true, false, true };
    // An available input that is linked but not yet read counts as false, hence the leading false.
    // The reading true then gives true, and the reading false gives false again.
    QTest::newRow("only the available input") << false << "DI0" << QVariantList { true, false }
                                              << QVariantList { false, true, false };
}

void TestOlvanGpioInputs::readinessFollowsTheLinkedInputs()
{
    QFETCH(bool, alarmOnly);
    QFETCH(QString, deviceChannel);
    QFETCH(QVariantList, levels);
    QFETCH(QVariantList, ready);
    const Listening listening = start(alarmOnly ? m_alarmOnly : m_availableOnly, "startListening", 1);
    // The input without a link must not be listened to, so exactly one channel may appear.
    QCOMPARE(listening.orders.keys(), QStringList { deviceChannel });
    QVERIFY(waitUntil([&] { return readyOf(*listening.exchange).size() == 1; }));
    for (int i = 0; i < levels.size(); ++i) {
        feed(listening, deviceChannel, levels.at(i));
        // After reading i there are i + 2 values: the initial one and i + 1 answers. For i = 0
        // that is 2. Waiting here before the next reading ties each value to the level that caused
        // it.
        QVERIFY(waitUntil([&] { return readyOf(*listening.exchange).size() == i + 2; }));
    }
    QCOMPARE(readyOf(*listening.exchange), ready);
    QCOMPARE(stopAndCollect(listening, 1).size(), 1);
}

// With both inputs linked, the first value waits for a reading, unlike with a single one. "DI0"
// true gives ready true while the alarm is still unread, and "DI1" true then turns it to false
// although the tray is still available.
void TestOlvanGpioInputs::bothInputsPublishFromTheFirstReply()
{
    const Listening listening = start(m_both, "startListening", 2);
    QCOMPARE(listening.orders.keys(), (QStringList { "DI0", "DI1" }));
    feed(listening, "DI0", true);
    QVERIFY(waitUntil([&] { return !readyOf(*listening.exchange).isEmpty(); }));
    // Nothing went out before the first reply, which comes before the alarm's.
    QCOMPARE(readyOf(*listening.exchange), QVariantList { true });
    feed(listening, "DI1", true);
    QVERIFY(waitUntil([&] { return readyOf(*listening.exchange).size() == 2; }));
    QCOMPARE(readyOf(*listening.exchange).last(), QVariant(false));
    // Both accepted ids have to come back, so neither input goes on reporting after the stop.
    QCOMPARE(stopAndCollect(listening, 2), QSet<qulonglong>(listening.orders.begin(), listening.orders.end()));
}

void TestOlvanGpioInputs::withNeitherInputTheListeningFails()
{
    // Created before the command is sent, so that an error logged at once is not missed.
    LogCapture log;
    QVERIFY(m_bench.joinBus(m_neither));
    const auto exchange = m_bench.send("startListening", {}, true);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*exchange); }));
    QCOMPARE(exchange->replies.last().value("doneOk"), QVariant(false));
    QVERIFY(!exchange->replies.last().contains("ready"));
    QVERIFY(log.contains("ERROR: neither toolAvailable nor toolUnavailable is linked to a device channel"));
    // The failure is decided before anything goes to the device. This test does not use start(),
    // so it relies on init() having emptied the list.
    QVERIFY(m_bench.sent().isEmpty());
}

void TestOlvanGpioInputs::replyFormsOfALevel_data()
{
    QTest::addColumn<QVariantMap>("reply");
    // An invalid variant marks a reply that must be refused. Its row then names the expected log
    // line, which is empty for the readable forms.
    QTest::addColumn<QVariant>("ready");
    QTest::addColumn<QString>("log");
    const auto values = [](const QVariant &value) { return QVariantMap { { "values", value } }; };
    QTest::newRow("[1]") << values(QVariantList { 1 }) << QVariant(true) << QString();
    QTest::newRow("1") << values(1) << QVariant(true) << QString();
    QTest::newRow("[0]") << values(QVariantList { 0 }) << QVariant(false) << QString();
    QTest::newRow("0") << values(0) << QVariant(false) << QString();
    QTest::newRow("\"0\"") << values("0") << QVariant(false) << QString();
    // The list may sit one map deeper under a second "values" key. A map without that key, as in
    // the row "a map", is refused.
    QTest::newRow("driver's wrapped list") << values(QVariantMap { { "values", QVariantList { true } } })
                                           << QVariant(true) << QString();
    QTest::newRow("[]") << values(QVariantList()) << QVariant()
                        << "ERROR: reply values list does not have the correct size 0";
    QTest::newRow("[1, 0]") << values(QVariantList { 1, 0 }) << QVariant()
                            << "ERROR: reply values list does not have the correct size 2";
    QTest::newRow("a map") << values(QVariantMap { { "a", 1 } }) << QVariant() << "ERROR: reply values in unexpected format";
    QTest::newRow("no values") << QVariantMap { { "value", 1 } } << QVariant() << "ERROR: reply does not contain values";
}

// Brings every row to the same published list, false then true. A true reading gets there by
// itself. After a false or refused reply a true reading is fed as well, and it has to be the only
// change that was published.
void TestOlvanGpioInputs::replyFormsOfALevel()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariant, ready);
    QFETCH(QString, log);
    LogCapture capture;
    const Listening listening = start(m_availableOnly, "startListening", 1);
    QVERIFY(waitUntil([&] { return readyOf(*listening.exchange).size() == 1; }));
    feed(listening, "DI0", reply);
    if (ready.isValid()) {
        // A false reading repeats the published false: only a change reaches the step.
        if (ready.toBool())
            QVERIFY(waitUntil([&] { return readyOf(*listening.exchange).size() == 2; }));
        else
            feed(listening, "DI0", true);
    } else {
        // The log line proves that the refused reply was handled before the good one is sent.
        // Without this wait the test could pass on the good reading alone.
        QVERIFY(waitUntil([&] { return capture.contains(log); }));
        feed(listening, "DI0", true);
    }
    QVERIFY(waitUntil([&] { return readyOf(*listening.exchange).last() == QVariant(true); }));
    const QVariantList published = readyOf(*listening.exchange);
    // A false published twice would make this false, false, true, and a refused reply taken as a
    // level could add a value as well.
    QCOMPARE(published, (QVariantList { false, true }));
    stopAndCollect(listening, 1);
}

// Stops before any reading has arrived, so the stops have to depend on the accepted orders and not
// on a received level.
void TestOlvanGpioInputs::stoppingTheListeningStopsBothInputs()
{
    const Listening listening = start(m_both, "startListening", 2);
    const QSet<qulonglong> stopped = stopAndCollect(listening, 2);
    QCOMPARE(stopped, QSet<qulonglong>(listening.orders.begin(), listening.orders.end()));
    QVERIFY(listening.exchange->replies.last().contains("orderFinished"));
}

void TestOlvanGpioInputs::alarmStatusAsksEachWiredInputOnce_data()
{
    QTest::addColumn<QString>("tray");
    // Keyed by device channel, one entry for each input that must be asked. An invalid value asks
    // the test to answer without a "value" field.
    QTest::addColumn<QVariantMap>("answers");
    QTest::addColumn<QVariant>("ready");
    QTest::newRow("both wired, the right socket")
        << "both" << QVariantMap { { "DI0", 1 }, { "DI1", 0 } } << QVariant(true);
    QTest::newRow("both wired, the wrong socket")
        << "both" << QVariantMap { { "DI0", 0 }, { "DI1", 1 } } << QVariant(false);
    // Without its available wire the tray counts as available.
    QTest::newRow("the alarm alone, quiet") << "alarm" << QVariantMap { { "DI1", 0 } } << QVariant(true);
    QTest::newRow("the alarm alone, raised") << "alarm" << QVariantMap { { "DI1", 1 } } << QVariant(false);
    QTest::newRow("an answer without a level")
        << "alarm" << QVariantMap { { "DI1", QVariant() } } << QVariant();
}

// Checks the one-shot question: one "getValue" for each wired input, then a single ready. Here the
// level is expected under "value", whereas a listening reads "values". With "DI0" at 0 and "DI1"
// at 1 the result is false.
void TestOlvanGpioInputs::alarmStatusAsksEachWiredInputOnce()
{
    QFETCH(QString, tray);
    QFETCH(QVariantMap, answers);
    QFETCH(QVariant, ready);
    const QUuid tool = tray == QLatin1String("both") ? m_both : m_alarmOnly;
    QVERIFY(m_bench.joinBus(tool));
    m_bench.clearSent();
    LogCapture log;
    const auto status = m_bench.send("getAlarmStatus", {});
    QVERIFY(m_bench.waitForSent(answers.size()));
    QStringList asked;
    for (const Sent &sent : m_bench.sent()) {
        QCOMPARE(sent.name, QStringLiteral("getValue"));
        const QString channel = sent.parameters.value("channel").toString();
        asked.append(channel);
        const QVariant level = answers.value(channel);
        // The malformed answer still holds a level, but under the key of the listening replies, so
        // accepting that key by mistake would show as a published ready.
        m_bench.answer(sent, level.isValid() ? QVariantMap { { "value", level } } : QVariantMap { { "values", 1 } });
    }
    // The keys of the map are sorted, so this also requires "DI0" to be asked before "DI1".
    QCOMPARE(asked, answers.keys());
    if (ready.isValid()) {
        QVERIFY(waitUntil([&] { return status->ended(); }));
        QCOMPARE(readyOf(*status), QVariantList { ready });
    } else {
        QVERIFY(waitUntil([&] { return log.contains("ERROR: reply does not contain value"); }));
        // No readiness may be made up from an answer that could not be read, and the order still
        // has to end, as checked below.
        QVERIFY(readyOf(*status).isEmpty());
    }
    QVERIFY(m_bench.noOpenOrder(tool));
}

void TestOlvanGpioInputs::alarmStatusWithNeitherInputFails()
{
    LogCapture log;
    QVERIFY(m_bench.joinBus(m_neither));
    const auto status = m_bench.send("getAlarmStatus", {});
    QVERIFY(waitUntil([&] { return status->ended(); }));
    QVERIFY(readyOf(*status).isEmpty());
    QVERIFY(log.contains("ERROR: neither toolAvailable nor toolUnavailable is linked to a device channel"));
    // Depends on init() having cleared the list, since nothing in this test does.
    QVERIFY(m_bench.sent().isEmpty());
}

void TestOlvanGpioInputs::maintenanceWithNoPinLinked()
{
    const QUuid tool = m_bench.addTool({ { "name", "Tray-bare" }, { "channels", trayChannels() } });
    const Listening listening = start(tool, "maintenanceStatus", 0);
    QVERIFY(waitUntil([&] { return !listening.exchange->replies.isEmpty(); }));
    const QVariantMap update = listening.exchange->replies.first();
    // Ten pins with two keys each, the level and the "_wired" flag, make 20. With no pin to wait
    // for, the update comes without any reading.
    QCOMPARE(update.size(), 20);
    for (const QString &pin : outputs() + inputs()) {
        QCOMPARE(update.value(pin), QVariant(false));
        QCOMPARE(update.value(pin + "_wired"), QVariant(false));
    }
    // It runs until its stop, with nothing to stop below.
    m_bench.stop(*listening.exchange);
    QVERIFY(waitUntil([&] { return GpioToolTest::orderFinished(*listening.exchange); }));
    QVERIFY(m_bench.sent().isEmpty());
    QVERIFY(m_bench.noOpenOrder(tool));
}

// Nothing is published until the linked pin has been read, because an earlier update would show a
// level nobody measured. After that each change brings a full update, in which the nine unlinked
// pins read false and not wired.
void TestOlvanGpioInputs::maintenanceWaitsForEveryLinkedPin()
{
    const Listening listening = start(m_availableOnly, "maintenanceStatus", 1);
    QCOMPARE(listening.orders.keys(), QStringList { "DI0" });
    QVERIFY(listening.exchange->replies.isEmpty());
    feed(listening, "DI0", QVariantMap { { "values", 1 } });
    QVERIFY(waitUntil([&] { return listening.exchange->replies.size() == 1; }));
    QVariantMap update = listening.exchange->replies.first();
    for (const QString &pin : outputs() + inputs()) {
        // One flag serves both checks, as the only linked pin is also the only one that was read
        // as high.
        const bool expected = pin == QLatin1String("toolAvailable");
        QCOMPARE(update.value(pin), QVariant(expected));
        QCOMPARE(update.value(pin + "_wired"), QVariant(expected));
    }
    feed(listening, "DI0", false);
    QVERIFY(waitUntil([&] { return listening.exchange->replies.size() == 2; }));
    QCOMPARE(listening.exchange->replies.last().value("toolAvailable"), QVariant(false));
    QCOMPARE(stopAndCollect(listening, 1).size(), 1);
}

void TestOlvanGpioInputs::maintenanceIgnoresUnreadableReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("log");
    QTest::newRow("[]") << QVariantMap { { "values", QVariantList() } }
                        << "DCmdMaintenanceStatus: reply for toolAvailable has an unexpected values list size 0";
    QTest::newRow("no values") << QVariantMap { { "value", 1 } }
                               << "DCmdMaintenanceStatus: reply for toolAvailable does not contain values";
    QTest::newRow("text") << QVariantMap { { "values", "high" } }
                          << "DCmdMaintenanceStatus: reply for toolAvailable has an unexpected values shape";
}

// Puts the unreadable reply between true and false. Exactly two updates may result: a third would
// mean it was published, and a changed level would show in the compared values.
void TestOlvanGpioInputs::maintenanceIgnoresUnreadableReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, log);
    LogCapture capture;
    const Listening listening = start(m_availableOnly, "maintenanceStatus", 1);
    feed(listening, "DI0", true);
    QVERIFY(waitUntil([&] { return listening.exchange->replies.size() == 1; }));
    feed(listening, "DI0", reply);
    QVERIFY(waitUntil([&] { return capture.contains(log); }));
    feed(listening, "DI0", false);
    QVERIFY(waitUntil([&] { return listening.exchange->replies.size() == 2; }));
    // The unreadable reply changed nothing and sent nothing.
    QCOMPARE(valuesOf(*listening.exchange, "toolAvailable"), (QVariantList { true, false }));
    stopAndCollect(listening, 1);
}

// The monitor listens to the four outputs as well as the six inputs, so ten orders go out and ten
// stops must follow, even though no pin has reported yet.
void TestOlvanGpioInputs::maintenanceStopEndsWhatWentOut()
{
    const Listening listening = start(m_both, "maintenanceStatus", 10);
    // Ten entries also prove ten different channels, as the map keeps one order per channel.
    QCOMPARE(listening.orders.size(), 10);
    const QSet<qulonglong> stopped = stopAndCollect(listening, 10);
    QCOMPARE(stopped, QSet<qulonglong>(listening.orders.begin(), listening.orders.end()));
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOlvanGpioInputs)
#include "tst_olvan_gpio_inputs.moc"
