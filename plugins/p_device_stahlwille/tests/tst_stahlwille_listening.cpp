/*
 * Plays the wrench to a listening device: the tests push driver deliveries and compare the frames
 * written in return and the events reported. startListening() opens a listening on cleared
 * records, push() feeds it, events() filters its replies, and cleanup() stops it, so a test has to
 * start a listening before it reads events. Where a test must prove that a line was ignored,
 * deliverSentinel() adds a record that has to be taken; once its event with time stamp 999 is in,
 * the events before it are complete. Tests that depend on polling or the watchdog shorten those
 * waits with local overrides.
 */
#include "device_bench.h"
#include "scripted_driver.h"

#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <stahlwille_timings.h>

#include <QtTest>

namespace Timings = StahlwilleDevice::Timings;
using StationTest::DeviceBench;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_pluginId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));
const QString c_write = QStringLiteral("write");
const QString c_listen = QStringLiteral("listenEventsData");
const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");
const QString c_eventData = QStringLiteral("eventData");
const QByteArray c_serial = QByteArrayLiteral("W7");

//! A tightening record of the wrench: fields 0 to 14, field 10 being \a key, \a changes replacing others.
QByteArray record(const QByteArray &key, const QMap<int, QByteArray> &changes = {})
{
    // Fifteen fields make fourteen commas, which is the least a line needs to pass as a record.
    // The numeric defaults are in tenths where the device reports torque or angle: "125" becomes
    // 12.5.
    QList<QByteArray> fields { "R1", "125", "200", "10", "-3", "305", "450", "20", "-20", "x", key, "ok", "Mode A",
        "Click", "NM" };
    // Applied after the key is set, so a change to field 10 wins over the key argument. Positions
    // must lie within 0 to 14, as the list is indexed without growing.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        fields[it.key()] = it.value();
    // No line end is added: callers append "\r\n", "\r" or more fields, depending on what they
    // test.
    return fields.join(',');
}

QVariantMap delivery(const QByteArray &frame, int number)
{
    return { { c_frame, frame }, { c_number, number } };
}

// A reply lacking the number that delivery() adds; the device is expected to ignore it.
QVariantMap unnumbered(const QByteArray &frame)
{
    return { { c_frame, frame } };
}

} // namespace

/*
 * "listenEventsData" of the Stahlwille device, loaded from its built file
 * by the real manager, above the scripted test driver: what it writes to
 * the wrench, which of the wrench's lines it takes, the tightening data it
 * makes of a record, its watchdog and its stop. The wrench's lines reach it
 * as the driver's numbered deliveries, pushed by the test.
 */
class TestStahlwilleListening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void itListensByNameAndClearsFirst_data();
    void itListensByNameAndClearsFirst();
    void aRecordPausesPollingUntilTheWrenchIsEmpty();
    void aRecordBecomesTighteningData_data();
    void aRecordBecomesTighteningData();
    void onlyNewRecordsAfterAnAcknowledgementAreTaken_data();
    void onlyNewRecordsAfterAnAcknowledgementAreTaken();
    void noDataAnswersResumePolling_data();
    void noDataAnswersResumePolling();
    void aRecordSplitOverDeliveriesCountsItsLastOne();
    void aLineWithoutEndIsBounded();
    void aSilentWrenchGetsItsLinkClosedOnce();
    void stopEndsTheOrderAndTheDriversListening();

private:
    //! Starts a listening for \a serial; true once its first frame is written.
    bool startListening(const QByteArray &serial = c_serial);
    //! The frames written so far, in order.
    QList<QByteArray> writes() const;
    //! The tightening data reported so far, keep-alive repeats left out.
    QList<QVariantMap> events() const;
    // Counts over the whole listening, not since the last call, and is satisfied by more events
    // than asked for.
    bool waitForEvents(int count) const;
    //! An acknowledgement and a new record, delivered; true once its event came.
    bool deliverSentinel();
    //! \a frames from the first that is not a poll on.
    static QList<QByteArray> withoutLeadingPolls(QList<QByteArray> frames);
    void push(const QVariantMap &reply) { m_driver->push(c_listen, reply); }

    DeviceBench m_station;
    QUuid m_device = QUuid::createUuid();
    ScriptedDriver *m_driver = nullptr;
    // Set by startListening() and reset by cleanup(); events() dereferences it without a check.
    QSharedPointer<DeviceBench::Exchange> m_listening;
    // Starts above the numbers the tests assign by hand, which end at 22, because a delivery
    // repeating the previous number is dropped. It keeps counting from test to test.
    int m_nextNumber = 100;
};

void TestStahlwilleListening::initTestCase()
{
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")) }));
    QVERIFY(m_station.addDevice(c_pluginId, m_device));
    m_driver = &m_station.driver(m_device);
}

// Qt Test calls this after every data row, failed ones included, so a listening left open by an
// early return is still stopped.
void TestStahlwilleListening::cleanup()
{
    // An exchange is over when it is marked as ended or when its last reply carries
    // "orderFinished"; stopping is then left out.
    const bool finished = m_listening
        && (m_listening->ended
            || (!m_listening->replies.isEmpty() && m_listening->replies.last().contains(QStringLiteral("orderFinished"))));
    if (m_listening && !finished)
        QVERIFY(m_station.stopAndWait(m_listening));
    // The driver must have no listening left, because the next startListening() waits for a count
    // of exactly one and a leftover would be mistaken for the new one or spoil the count.
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->openOrders(c_listen), 0, StationTest::c_eventuallyMs);
    m_listening.reset();
}

bool TestStahlwilleListening::startListening(const QByteArray &serial)
{
    // Answers and records are reset before the command is sent, so the first write on record
    // belongs to this listening. closeConnection gets an answer too, since the watchdog may send
    // it.
    m_driver->clearAnswers();
    m_driver->setAnswer(c_write, ScriptedDriver::replies({ { { QStringLiteral("cmd_success"), true } } }));
    m_driver->setAnswer(
        QStringLiteral("closeConnection"), ScriptedDriver::replies({ { { QStringLiteral("cmd_success"), true } } }));
    m_driver->clearRecords();
    m_listening = m_station.send(m_device, c_listen, { { QStringLiteral("serialId"), QString::fromUtf8(serial) } });
    // Both conditions matter: with the driver's order open, a pushed line has a receiver, and with
    // the first frame written, the clear has gone out before the test acknowledges it.
    return StationTest::waitUntil([&] { return m_driver->openOrders(c_listen) == 1; })
        && m_driver->waitForRecords(c_write, 1);
}

QList<QByteArray> TestStahlwilleListening::writes() const
{
    QList<QByteArray> frames;
    for (const ScriptedDriver::Record &write : m_driver->records(c_write))
        frames << write.parameters.value(c_frame).toByteArray();
    return frames;
}

QList<QVariantMap> TestStahlwilleListening::events() const
{
    // Drops replies without event data and merges equal neighbours: A, A, B gives A, B. A record
    // wrongly taken twice still shows as two events, because "eventCountNo" holds the delivery
    // number and so differs between them.
    QList<QVariantMap> found;
    for (const QVariantMap &reply : m_listening->replies) {
        const QVariantMap event = reply.value(c_eventData).toMap();
        if (!event.isEmpty() && (found.isEmpty() || found.last() != event))
            found << event;
    }
    return found;
}

bool TestStahlwilleListening::waitForEvents(int count) const
{
    return StationTest::waitUntil([&] { return events().size() >= count; });
}

bool TestStahlwilleListening::deliverSentinel()
{
    // Whatever state the listening is in, this brings it back to polling
    // with its clear acknowledged, and then hands it a record it must take.
    const QList<QByteArray> lines { c_serial + "OK", c_serial + "None Saved", c_serial + "OK", record("999") };
    // While polling is paused, the first OK merely causes another clear, "None Saved" resumes
    // polling, the second OK acknowledges and the record is taken. If an unfinished line swallows
    // the first OK, the other three lines still suffice.
    for (const QByteArray &line : lines)
        push(delivery(line + "\r\n", m_nextNumber++));
    // Events come in order: once it is in, every event before it is too.
    return StationTest::waitUntil([&] {
        // The last event is compared, so tests must not use key 999 themselves, and one call per
        // listening is the limit: a second could find the earlier 999 still in last place and
        // return at once.
        const QList<QVariantMap> found = events();
        return !found.isEmpty() && found.last().value(QStringLiteral("timestamp")) == QVariant(999);
    });
}

QList<QByteArray> TestStahlwilleListening::withoutLeadingPolls(QList<QByteArray> frames)
{
    // Matches polls with or without a serial in front. Only the leading ones go: a poll that
    // follows another frame stays in the list and makes the comparison fail.
    while (!frames.isEmpty() && frames.first().endsWith("GDS\r"))
        frames.removeFirst();
    return frames;
}

void TestStahlwilleListening::itListensByNameAndClearsFirst_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("clear");
    QTest::addColumn<QByteArray>("poll");
    QTest::newRow("two-character serial") << QByteArray("W7") << QByteArray("W7CLR\r") << QByteArray("W7GDS\r");
    // Without a serial the frames carry no prefix at all.
    QTest::newRow("no serial") << QByteArray() << QByteArray("CLR\r") << QByteArray("GDS\r");
}

void TestStahlwilleListening::itListensByNameAndClearsFirst()
{
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, clear);
    QFETCH(QByteArray, poll);
    QVERIFY(startListening(serial));

    const QList<ScriptedDriver::Record> listens = m_driver->records(c_listen);
    QCOMPARE(listens.size(), 1);
    // The validator asked of the driver names the kind of lines wanted; the lock commands use
    // other values here.
    QCOMPARE(listens.first().parameters.value(QStringLiteral("validator")), QVariant(QStringLiteral("eventData")));
    QCOMPARE(listens.first().replyTimeout, 2000);
    const ScriptedDriver::Record first = m_driver->records(c_write).first();
    // The whole parameter map is compared: the write carries the frame and nothing else.
    QCOMPARE(first.parameters, (QVariantMap { { c_frame, clear } }));
    QCOMPARE(first.replyTimeout, 2000);
    // No line has been pushed, so this also shows that polling starts without waiting for the
    // clear to be acknowledged.
    QVERIFY(m_driver->waitForRecords(c_write, 3));
    QCOMPARE(writes().mid(0, 3), (QList<QByteArray> { clear, poll, poll }));
}

void TestStahlwilleListening::aRecordPausesPollingUntilTheWrenchIsEmpty()
{
    // A short poll interval: a poll that should not happen would show at once.
    const StationTimings::Override shortPolls { { Timings::pollInterval, 20 } };
    QVERIFY(startListening());
    push(delivery(c_serial + "OK\r\n", 1));
    // The clear and two polls: polling is demonstrably running before the record is to pause it.
    QVERIFY(m_driver->waitForRecords(c_write, 3));

    // A poll may still be written between this and the handling of the record, which is why the
    // comparisons below skip leading polls.
    m_driver->clearRecords();
    push(delivery(record("1001") + "\r\n", 2));
    QVERIFY(waitForEvents(1));
    // The acknowledgement of the clear, while polling is paused, asks for another clear.
    push(delivery(c_serial + "OK\r\n", 3));
    // The record itself causes the first clear, the OK after it the second. A poll between them,
    // due after 20 at this interval, would appear in the exact comparison that follows.
    QVERIFY(StationTest::waitUntil([&] { return withoutLeadingPolls(writes()).size() >= 2; }));
    QCOMPARE(withoutLeadingPolls(writes()), (QList<QByteArray> { "W7CLR\r", "W7CLR\r" }));

    push(delivery(c_serial + "None Saved\r\n", 4));
    QVERIFY(StationTest::waitUntil([&] { return withoutLeadingPolls(writes()).size() >= 4; }));
    // Skips the two clears already checked; the next two frames must be polls, so "None Saved"
    // restarted the polling.
    QCOMPARE(withoutLeadingPolls(writes()).mid(2, 2), (QList<QByteArray> { "W7GDS\r", "W7GDS\r" }));

    // The same record again: not a second tightening.
    push(delivery(c_serial + "OK\r\n", 5));
    // Polling has resumed and the clear is acknowledged, so nothing but the unchanged record
    // itself can be the reason for leaving it out.
    push(delivery(record("1001") + "\r\n", 6));
    QVERIFY(deliverSentinel());
    // The first 1001 and the sentinel's 999.
    QCOMPARE(events().size(), 2);
    QCOMPARE(events().first().value(QStringLiteral("timestamp")), QVariant(1001));
}

void TestStahlwilleListening::aRecordBecomesTighteningData_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // Torque, tolerance and angle values are divided by ten: 125 gives 12.5, and the decimal point
    // in " 30.5 " is kept, giving 3.05 once the blanks are gone.
    QTest::newRow("torque in tenths") << 1 << QByteArray("125") << "convertedTorque" << QVariant(12.5);
    QTest::newRow("negative tolerance") << 4 << QByteArray("-3") << "torqueTolNeg" << QVariant(-0.3);
    QTest::newRow("blanks and a point") << 5 << QByteArray(" 30.5 ") << "snugTorqueAngle" << QVariant(3.05);
    // Unreadable numbers do not reject the record: the field is reported as 0.0 and the event
    // still comes.
    QTest::newRow("not a number") << 2 << QByteArray("12a") << "setpointTorque" << QVariant(0.0);
    // Text such as "nan" or "inf" can pass Qt's conversion to double, so it needs its own rows:
    // the event must carry 0.0 instead.
    QTest::newRow("nan is no torque") << 1 << QByteArray("nan") << "convertedTorque" << QVariant(0.0);
    QTest::newRow("infinity is no tolerance") << 3 << QByteArray(" -inf") << "torqueTolPos" << QVariant(0.0);
    // A comma inside the text would split the field in two, hence the semicolon.
    QTest::newRow("a decimal comma is no number") << 6 << QByteArray("4;5") << "setpointAngle" << QVariant(0.0);
    QTest::newRow("time stamp") << 10 << QByteArray("1001") << "timestamp" << QVariant(1001);
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold; it is
    // reported as 0.
    QTest::newRow("time stamp beyond 32 bits") << 10 << QByteArray("4294967296") << "timestamp" << QVariant(0);
    QTest::newRow("status in capitals") << 11 << QByteArray("nok") << "eventStatus" << QVariant("NOK");
    QTest::newRow("mode as received") << 12 << QByteArray("Mode b") << "mode" << QVariant("Mode b");
    // Two bytes of UTF-8 form one letter, so a byte-by-byte conversion would yield a different
    // string. The escape ends before "p", which is not a hexadecimal digit.
    QTest::newRow("method in UTF-8") << 13 << QByteArray("Kn\xc3\xb6pfe") << "method"
                                     << QVariant(QString::fromUtf8("Kn\xc3\xb6pfe"));
    QTest::newRow("unit in lower case") << 14 << QByteArray("NM") << "torqueUnit" << QVariant("nm");
}

void TestStahlwilleListening::aRecordBecomesTighteningData()
{
    QFETCH(int, field);
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QVERIFY(startListening());
    push(delivery(c_serial + "OK\r\n", 7));
    // The two surplus fields make seventeen; the record must still be taken and the surplus
    // ignored. For the time stamp rows the key argument and the change to field 10 carry the same
    // text.
    push(delivery(record(field == 10 ? text : QByteArray("5"), { { field, text } }) + ",extra,fields\r\n", 8));
    QVERIFY(waitForEvents(1));

    const QVariantMap event = events().first();
    QCOMPARE(event.value(key), value);
    // Equal values may differ in type, as 0 and 0.0 do, so the type is checked on its own.
    QCOMPARE(event.value(key).userType(), value.userType());
    // The number of the delivery that brought the record, 8 as pushed above.
    QCOMPARE(event.value(QStringLiteral("eventCountNo")), QVariant(8));
    // No program was selected on this device.
    QCOMPARE(event.value(QStringLiteral("presetNo")), QVariant(0));
    // QMap returns its keys sorted, so this list has to stay in alphabetical order when a key is
    // added.
    QCOMPARE(event.keys(),
        (QStringList { "angleTolNeg", "angleTolPos", "convertedTorque", "eventCountNo", "eventStatus", "method",
            "mode", "presetNo", "setpointAngle", "setpointTorque", "snugTorqueAngle", "timestamp", "torqueTolNeg",
            "torqueTolPos", "torqueUnit" }));
}

void TestStahlwilleListening::onlyNewRecordsAfterAnAcknowledgementAreTaken_data()
{
    QTest::addColumn<QVariantList>("deliveries");
    // The time stamps expected before the sentinel's 999, in order.
    QTest::addColumn<QVariantList>("taken");

    const QByteArray ok = c_serial + "OK\r\n";
    const QByteArray recordA = record("1001") + "\r\n";
    QTest::newRow("acknowledged, then a record") << QVariantList { delivery(ok, 1), delivery(recordA, 2) }
                                                 << QVariantList { 1001 };
    // The early record is not kept for later: the OK that follows does not bring it back.
    QTest::newRow("a record before the acknowledgement")
        << QVariantList { delivery(recordA, 1), delivery(ok, 2) } << QVariantList();
    // The acknowledgement must be the serial directly followed by "OK"; a blank on either side of
    // "OK" or a foreign serial leaves the clear unacknowledged, and the record is dropped.
    QTest::newRow("a blank between serial and OK") << QVariantList { delivery(c_serial + " OK\r\n", 1), delivery(recordA, 2) }
                                                   << QVariantList();
    QTest::newRow("a blank after OK") << QVariantList { delivery(c_serial + "OK \r\n", 1), delivery(recordA, 2) }
                                      << QVariantList();
    QTest::newRow("another wrench's OK") << QVariantList { delivery("W8OK\r\n", 1), delivery(recordA, 2) }
                                         << QVariantList();
    // The repeat arrives while polling is still paused;
    // aRecordPausesPollingUntilTheWrenchIsEmpty() covers a repeat after polling has resumed.
    QTest::newRow("the same record twice")
        << QVariantList { delivery(ok, 1), delivery(recordA, 2), delivery(ok, 3), delivery(recordA, 4) }
        << QVariantList { 1001 };
    // The line begins "W7R1,125": a serial in front of the first field does not stop the record
    // from being taken.
    QTest::newRow("a record behind the serial ID")
        << QVariantList { delivery(ok, 1), delivery(c_serial + recordA, 2) } << QVariantList { 1001 };
    // Cutting at the last comma removes ",NM" and leaves thirteen commas; the comma added again
    // makes fourteen with an empty last field, which is enough. The next row leaves it out and
    // falls one short.
    QTest::newRow("fourteen commas") << QVariantList { delivery(ok, 1), delivery(record("7").left(record("7").lastIndexOf(',')) + ",\r\n", 2) }
                                     << QVariantList { 7 };
    QTest::newRow("thirteen commas") << QVariantList { delivery(ok, 1), delivery(record("7").left(record("7").lastIndexOf(',')) + "\r\n", 2) }
                                     << QVariantList();
    // An empty key gives time stamp 0 and must not be taken for a repeat when no record came
    // before. The line ends with a lone CR here.
    QTest::newRow("a first record without key") << QVariantList { delivery(ok, 1), delivery(record("") + "\r", 2) }
                                                << QVariantList { 0 };
    // The CR already ends the first line, so the LF opening the next delivery must not spoil the
    // record behind it.
    QTest::newRow("CR LF ends one line") << QVariantList { delivery(c_serial + "OK\r", 1), delivery("\n" + recordA, 2) }
                                         << QVariantList { 1001 };
    // Zero is a valid delivery number and must not be treated as a missing one.
    QTest::newRow("the first delivery of the driver") << QVariantList { delivery(ok, 0), delivery(recordA, 1) }
                                                      << QVariantList { 1001 };
    // The OK has no number and is ignored, so the record arrives with the clear unacknowledged.
    QTest::newRow("an unnumbered reply") << QVariantList { unnumbered(ok), delivery(recordA, 1) } << QVariantList();
    QTest::newRow("a repeated number") << QVariantList { delivery(ok, 1), delivery(recordA, 1) } << QVariantList();
    // The reply without frame still uses up number 2, so the record that follows under the same
    // number is dropped as a repeat.
    QTest::newRow("a reply without frame")
        << QVariantList { delivery(ok, 1), QVariantMap { { c_number, 2 } }, delivery(recordA, 2) } << QVariantList();
}

void TestStahlwilleListening::onlyNewRecordsAfterAnAcknowledgementAreTaken()
{
    QFETCH(QVariantList, deliveries);
    QFETCH(QVariantList, taken);
    QVERIFY(startListening());
    // Created after the listening has started, so messages from the start are not counted.
    StationTest::LogCapture log;
    for (const QVariant &one : deliveries)
        push(one.toMap());
    QVERIFY(deliverSentinel());

    QVariantList timestamps;
    for (const QVariantMap &event : events())
        timestamps << event.value(QStringLiteral("timestamp"));
    // Comparing the complete list shows both that the expected records came and that no other did.
    QCOMPARE(timestamps, taken + QVariantList { 999 });
    const bool frameless = QByteArray(QTest::currentDataTag()) == "a reply without frame";
    QCOMPARE(log.count(QStringLiteral("ERROR: replyData contains no frame for instructionId =")), frameless ? 1 : 0);
}

void TestStahlwilleListening::noDataAnswersResumePolling_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("noData");
    QTest::newRow("no new saved") << QByteArray("W7no new saved") << true;
    QTest::newRow("None Saved") << QByteArray("W7None Saved") << true;
    QTest::newRow("question mark") << QByteArray("W7?") << true;
    // The no-data answers are matched exactly: letter case, trailing blanks and the serial all
    // count.
    QTest::newRow("other letter case") << QByteArray("W7none saved") << false;
    QTest::newRow("a blank after it") << QByteArray("W7None Saved ") << false;
    QTest::newRow("another wrench's") << QByteArray("W8None Saved") << false;
}

void TestStahlwilleListening::noDataAnswersResumePolling()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, noData);
    QVERIFY(startListening());
    push(delivery(c_serial + "OK\r\n", 1));
    push(delivery(record("1001") + "\r\n", 2));
    // Polling is paused by the record, so this OK leads to another clear instead of opening the
    // way for a record.
    push(delivery(c_serial + "OK\r\n", 3));
    // Polling resumed, the next acknowledgement lets a new record in; still
    // paused, it is answered by another clear and the record is dropped.
    push(delivery(line + "\r\n", 4));
    push(delivery(c_serial + "OK\r\n", 5));
    push(delivery(record("2002") + "\r\n", 6));
    QVERIFY(deliverSentinel());

    QVariantList timestamps;
    for (const QVariantMap &event : events())
        timestamps << event.value(QStringLiteral("timestamp"));
    // With polling still paused, 2002 is lost and the sentinel has to resume polling first, which
    // leaves 1001 and 999.
    const QVariantList taken = noData ? QVariantList { 1001, 2002, 999 } : QVariantList { 1001, 999 };
    QCOMPARE(timestamps, taken);
}

void TestStahlwilleListening::aRecordSplitOverDeliveriesCountsItsLastOne()
{
    QVERIFY(startListening());
    const QByteArray line = record("1001");
    push(delivery(c_serial + "O", 20));
    // Finishes "W7OK" and starts the record in the same delivery; the first nine bytes,
    // "R1,125,20", break off inside the third field.
    push(delivery("K\r\n" + line.left(9), 21));
    push(delivery(line.mid(9) + "\r", 22));
    QVERIFY(waitForEvents(1));
    // Of the deliveries 21 and 22 that carried the record, the one that completed it counts.
    QCOMPARE(events().first().value(QStringLiteral("eventCountNo")), QVariant(22));
    QVERIFY(deliverSentinel());
    QCOMPARE(events().size(), 2);
}

void TestStahlwilleListening::aLineWithoutEndIsBounded()
{
    QVERIFY(startListening());
    StationTest::LogCapture log;
    // A wrong baud rate: bytes that never end a line.
    push(delivery(QByteArray(5000, 'x'), 1));
    // 10000 bytes without a line end in all, yet a single message is expected.
    push(delivery(QByteArray(5000, 'y'), 2));
    QVERIFY(deliverSentinel());
    // The sentinel alone: the listening has recovered from the discarded bytes and made no event
    // of them.
    QCOMPARE(events().size(), 1);
    QCOMPARE(log.count(QStringLiteral("bytes without an end: discarded")), 1);
}

void TestStahlwilleListening::aSilentWrenchGetsItsLinkClosedOnce()
{
    // The watchdog wait is ten poll intervals long, so polls are written well before it runs out.
    const StationTimings::Override shortWaits { { Timings::watchdog, 200 }, { Timings::pollInterval, 20 } };
    QVERIFY(startListening());
    // Nothing is pushed before this: polls written to the wrench do not count as a sign of life
    // from it.
    QVERIFY(m_driver->waitForRecords(QStringLiteral("closeConnection"), 1));
    const ScriptedDriver::Record close = m_driver->records(QStringLiteral("closeConnection")).first();
    QCOMPARE(close.parameters, QVariantMap());
    QCOMPARE(close.replyTimeout, 2000);

    // Polling goes on, for many times the watchdog's wait, with no second close.
    const int polled = writes().count("W7GDS\r");
    // Forty polls at an interval of 20 take about 800, four times the watchdog's 200, so a
    // repeated close would have had time to appear.
    QVERIFY(StationTest::waitUntil([&] { return writes().count("W7GDS\r") >= polled + 40; }));
    QCOMPARE(m_driver->records(QStringLiteral("closeConnection")).size(), 1);

    // A line from the wrench arms the watchdog again: the silence after it brings a second close,
    // while the caller's order stays open.
    push(delivery(c_serial + "None Saved\r\n", 1));
    QVERIFY(m_driver->waitForRecords(QStringLiteral("closeConnection"), 2));
    QVERIFY(!m_listening->ended);
}

void TestStahlwilleListening::stopEndsTheOrderAndTheDriversListening()
{
    QVERIFY(startListening());
    QVERIFY(m_station.stopAndWait(m_listening));
    // Ending the caller's order is not enough: the device must also tell the driver to stop, or
    // the driver's listening would stay open.
    QVERIFY(m_driver->waitForRecords(QStringLiteral("stopListening"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->openOrders(c_listen), 0, StationTest::c_eventuallyMs);
}

QTEST_GUILESS_MAIN(TestStahlwilleListening)
#include "tst_stahlwille_listening.moc"
