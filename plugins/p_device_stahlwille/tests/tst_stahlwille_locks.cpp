/*
 * Sends the two lock commands to one shared wrench and plays its answers. A test sends the
 * command, waits until the driver holds the listening, delivers bytes or ends the listening, and
 * then examines the flags of the replies. The branches on the command name reflect two ways of
 * ending: setLock stays open until the test stops it, while setScreenLock finishes by itself after
 * its reply. Since the wrench is shared, a test has to leave no listening behind for the next one.
 */
#include "scripted_wrench_bench.h"

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;
using StahlwilleTest::ScriptedWrenchBench;

namespace {
const QString c_doneOk = QStringLiteral("doneOk");
// Compared as a whole with what flags() returns for "doneOk", so both values must fit; the refused
// pair is the exact reverse.
const QVariantList c_confirmed { true, false };
const QVariantList c_refused { false, true };
} // namespace

/*
 * "setLock" and "setScreenLock" of the Stahlwille device, loaded from its
 * built file by the real manager over the real bus, above the scripted
 * test driver: the frame and the listening of each, the one answer that
 * confirms, the time-out, and how each order ends.
 */
class TestStahlwilleLocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void eachCommandWritesItsFrame_data();
    void eachCommandWritesItsFrame();
    void onlyTheSerialAndOkConfirm_data();
    void onlyTheSerialAndOkConfirm();
    void anEmptySerialTakesABareOk();
    void theLockStopEndsItsOrderAndItsListening();
    void aListeningTheDriverEndsFailsTheLock();

private:
    ScriptedWrenchBench m_wrenches;
    // Null until initTestCase() has added the wrench; a null ID from addWrench() fails the run
    // there.
    QUuid m_device;
};

void TestStahlwilleLocks::initTestCase()
{
    QVERIFY(m_wrenches.start());
    m_device = m_wrenches.addWrench();
    QVERIFY(!m_device.isNull());
}

// Clears the records alone, so counts such as the two records expected of a command start from
// zero. Open orders are not touched.
void TestStahlwilleLocks::init()
{
    m_wrenches.driver(m_device).clearRecords();
}

void TestStahlwilleLocks::eachCommandWritesItsFrame_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("frame");
    // The name under which the device asks the driver to listen; it depends on the command, not on
    // whether it locks or unlocks.
    QTest::addColumn<QString>("validator");

    QTest::newRow("lock") << "setLock" << QVariantMap { { "lock", true }, { "serialId", "W7" } } << QByteArray("W7LCK\r")
                          << "lock";
    QTest::newRow("unlock") << "setLock" << QVariantMap { { "lock", false }, { "serialId", "W7" } }
                            << QByteArray("W7UCK\r") << "lock";
    // A missing "lock" parameter counts as false and writes the same frame as an explicit unlock.
    QTest::newRow("lock absent") << "setLock" << QVariantMap { { "serialId", "W7" } } << QByteArray("W7UCK\r") << "lock";
    QTest::newRow("screen lock") << "setScreenLock" << QVariantMap { { "lock", true }, { "serialId", "W7" } }
                                 << QByteArray("W7DKS\r") << "screenLock";
    QTest::newRow("screen unlock") << "setScreenLock" << QVariantMap { { "lock", false }, { "serialId", "W7" } }
                                   << QByteArray("W7EKS\r") << "screenLock";
}

void TestStahlwilleLocks::eachCommandWritesItsFrame()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, frame);
    QFETCH(QString, validator);
    ScriptedDriver &driver = m_wrenches.driver(m_device);

    const auto exchange = m_wrenches.bench().send(m_device, command, parameters);
    QVERIFY(driver.waitForRecords(QStringLiteral("write"), 1));
    const QList<ScriptedDriver::Record> records = driver.records();
    // Two records in a fixed order: the listening is requested before the frame is written, so a
    // quick answer from the wrench finds a listener.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).command, QStringLiteral("listenEventsData"));
    QCOMPARE(records.at(0).parameters, (QVariantMap { { "validator", validator } }));
    QCOMPARE(records.at(1).parameters, (QVariantMap { { "frame", frame } }));
    QCOMPARE(records.at(1).replyTimeout, 2000);

    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    // The answer is split over two deliveries, so the device has to join "W7" and "OK" before it
    // compares.
    m_wrenches.deliver(m_device, "W7");
    m_wrenches.deliver(m_device, "OK\r\n");
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_doneOk), c_confirmed);
    if (command == QLatin1String("setLock")) {
        // setLock remains open after confirming, so the order is stopped here; otherwise it would
        // run on into the next row.
        QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    } else {
        // Without a stop instruction the command ends after its reply, and gives up its listening.
        QVERIFY(driver.waitForRecords(QStringLiteral("stopListening"), 1));
        QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    }
    // The confirmation must stay the first of the distinct replies, whatever the end of the order
    // added.
    QCOMPARE(ScriptedWrenchBench::distinctReplies(*exchange).first(), exchange->replies.first());
}

void TestStahlwilleLocks::onlyTheSerialAndOkConfirm_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("confirmed");

    // Five answers for both commands make ten rows; the outcome must not depend on which command
    // is asked.
    for (const char *command : { "setLock", "setScreenLock" }) {
        const QString name = QString::fromLatin1(command);
        QTest::addRow("%s W7OK", command) << name << QByteArray("W7OK\r") << true;
        // The second OK must change nothing: the number of distinct replies checked later is the
        // same as for a single one.
        QTest::addRow("%s OK twice", command) << name << QByteArray("W7OK\r\nW7OK\r\n") << true;
        QTest::addRow("%s another wrench", command) << name << QByteArray("W8OK\r") << false;
        QTest::addRow("%s a trailing blank", command) << name << QByteArray("W7OK \r") << false;
        // With a serial set, a bare OK is not enough; anEmptySerialTakesABareOk() shows the same
        // bytes confirming when no serial is given.
        QTest::addRow("%s no serial", command) << name << QByteArray("OK\r") << false;
    }
}

void TestStahlwilleLocks::onlyTheSerialAndOkConfirm()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, answer);
    QFETCH(bool, confirmed);

    QElapsedTimer clock;
    // Started before the command is sent, so the measured time includes the device's whole wait
    // and cannot come out shorter than it.
    clock.start();
    const auto exchange = m_wrenches.bench().send(m_device, command, { { "lock", true }, { "serialId", "W7" } });
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    m_wrenches.deliver(m_device, answer);

    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_doneOk), confirmed ? c_confirmed : c_refused);
    // A wrong answer is not refused at once: it is ignored, and the failure comes from the
    // time-out. A reply before 2850 would mean that the answer itself had ended the wait.
    if (!confirmed)
        QVERIFY(clock.elapsed() >= 2850);
    // The outcome is given up by neither order; a failure also ends the listening.
    if (command == QLatin1String("setLock"))
        QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    // Stopping setLock adds one distinct reply to the outcome; setScreenLock is not stopped and
    // has just the outcome.
    QCOMPARE(ScriptedWrenchBench::distinctReplies(*exchange).size(), command == QLatin1String("setLock") ? 2 : 1);
    // The reply added by the stop must repeat the outcome, so a caller reading just the last reply
    // still learns the right result.
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(ScriptedWrenchBench::flags(reply, c_doneOk), confirmed ? c_confirmed : c_refused);
}

void TestStahlwilleLocks::anEmptySerialTakesABareOk()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    // No "serialId" is passed, so the frame has no prefix and the expected answer is "OK" alone.
    const auto exchange = m_wrenches.bench().send(m_device, QStringLiteral("setLock"), { { "lock", true } });
    QVERIFY(driver.waitForRecords(QStringLiteral("write"), 1));
    QCOMPARE(driver.records(QStringLiteral("write")).first().parameters.value("frame").toByteArray(),
        QByteArray("LCK\r"));
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    m_wrenches.deliver(m_device, "OK\r");
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_doneOk), c_confirmed);
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
}

void TestStahlwilleLocks::theLockStopEndsItsOrderAndItsListening()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    const auto exchange =
        m_wrenches.bench().send(m_device, QStringLiteral("setLock"), { { "lock", true }, { "serialId", "W7" } });
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));

    // Stopped before any answer: the order ends, and no time-out follows.
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    // Exactly one request to stop listening, even though the order ends before any answer has
    // come.
    QCOMPARE(driver.records(QStringLiteral("stopListening")).size(), 1);
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    // Being stopped is not a failure: none of the replies received may have "failed" set.
    for (const QVariantMap &reply : exchange->replies)
        QVERIFY(!reply.value(QStringLiteral("failed")).toBool());
}

void TestStahlwilleLocks::aListeningTheDriverEndsFailsTheLock()
{
    const auto exchange =
        m_wrenches.bench().send(m_device, QStringLiteral("setLock"), { { "lock", true }, { "serialId", "W7" } });
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    // Ends the listening from the driver's side; the result 1 confirms that the lock's listening
    // was the one order open.
    QCOMPARE(m_wrenches.driver(m_device).abort(QStringLiteral("listenEventsData")), 1);

    // No answer can come any more: the caller hears of the failure, and the order ends.
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_doneOk), c_refused);
    // The failure alone does not close the exchange: setLock still takes its stop, and the replies
    // checked afterwards must go on showing the refusal.
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(ScriptedWrenchBench::flags(reply, c_doneOk), c_refused);
}

QTEST_GUILESS_MAIN(TestStahlwilleLocks)
#include "tst_stahlwille_locks.moc"
