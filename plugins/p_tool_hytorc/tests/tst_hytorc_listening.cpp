/*
 * Drives a listening of the tool from both ends: the test sends "startListening" as the step and
 * answers as the device. listen() opens the run and stores its tool, exchange and device order in
 * members; push() then sends device replies on that order, and events() picks the relayed ones out
 * of what the step received. So listen() has to come before push(). init() and cleanup() run
 * around each test and each data row: they put the bench back on the first tool, forget earlier
 * instructions and stop a listening that still runs.
 */
#include "hytorc_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

using namespace HytorcTest;
using StationTest::Exchange;
using StationTest::LogCapture;

namespace {

//! A tightening as the HYTORC device reports it.
QVariantMap deviceEvent()
{
    // The torque counts hundredths, so 12345 shows as 123.45 in the summary, while the angle is a
    // text. Tests raise "eventCountNo" from 17 when they need an event that differs from this one.
    return { { "date", "2026-12-28" }, { "time", "10:15:02" }, { "duration", 3 }, { "jobId", "J-1" },
        { "profileName", "Flange" }, { "status", "OK" }, { "convertedTorque", 12345 }, { "torqueUnit", "N.m" },
        { "snugTorqueAngle", "30" }, { "angleUnit", "DEG" }, { "direction", "T" }, { "mode", "TQ" }, { "progId", 4 },
        { "eventCountNo", 17 }, { "eventType", "result" } };
}

// Works on its own copy of the event. An entry with an invalid QVariant takes the key out instead
// of setting it: { "status", QVariant() } gives an event with no status at all.
QVariantMap withEntries(QVariantMap event, const QVariantMap &entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it.value().isValid())
            event.insert(it.key(), it.value());
        else
            event.remove(it.key());
    }
    return event;
}

} // namespace

/*
 * The HYTORC tool's "startListening": one "eventData" for each event of
 * the device, with the tool's status code, program, identity and one-line
 * summary, and the end of the device's listening with the tool's.
 */
class TestHytorcListening : public QObject
{
    Q_OBJECT

private:
    //! Starts listening on the tool the bench addresses and accepts the device's subscription.
    QSharedPointer<Exchange> listen(const QUuid &tool);
    // Addresses the order that the last listen() had accepted. Before that m_order is 0 and the
    // reply belongs to no listening.
    void push(const QVariantMap &reply) { m_bench.reply(m_listeningTool, m_order, reply); }
    //! Every "eventData" the step received, in order.
    static QList<QVariantMap> events(const Exchange &exchange);
    // True once the latest reply carries "orderFinished", whatever its value; earlier replies are
    // not looked at.
    static bool ended(const Exchange &exchange);

    // A member, because one test takes it out of the application and puts it back for the tests
    // after it.
    QTranslator m_translator;
    Bench m_bench;
    QUuid m_tool;
    // The tool that was added with a serial number and a validity date; m_tool has neither.
    QUuid m_maintainedTool;
    // Where push() sends its replies; differs from m_tool when a test listens on the maintained
    // tool.
    QUuid m_listeningTool;
    // Kept so that cleanup() can stop the run even when a failed check has left the test early.
    QSharedPointer<Exchange> m_listening;
    // The device's order for the subscription, which the tool has to name again when it stops it.
    qulonglong m_order = 0;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listeningSubscribesOnTheDevice();
    void eachEventIsRelayedWithTheToolsEntries();
    void theStatusTellsTighteningsAndTheirOutcome_data();
    void theStatusTellsTighteningsAndTheirOutcome();
    void theSummaryShowsTheMeasuredNumbers_data();
    void theSummaryShowsTheMeasuredNumbers();
    void withoutATranslationTheIdentifierStands();
    void theToolsMaintenanceDataIsStamped();
    void aReplyWithoutAnEventIsNoTightening_data();
    void aReplyWithoutAnEventIsNoTightening();
    void aKeepAliveRepeatIsNoSecondTightening();
    void stopListeningEndsBothListenings();
    void aListeningTheDeviceRefusesEndsTheTools();
};

// If no subscription arrives in time, nothing is accepted and m_order stays 0; the run is returned
// all the same and the caller's own checks fail on it.
QSharedPointer<Exchange> TestHytorcListening::listen(const QUuid &tool)
{
    m_listeningTool = tool;
    // A long reply time-out: the tool's own keep-alive repeats stay out of the counts.
    const auto exchange = m_bench.send("startListening", {}, true, 60000);
    // Stored before the wait, so that cleanup() knows the run even if the device is never asked.
    m_listening = exchange;
    // Index 0 is this run's subscription because init() has cleared the list. The second argument
    // names the command that stops the device's order.
    if (m_bench.waitForSent(1))
        m_order = m_bench.accept(m_bench.sent().at(0), QStringLiteral("stopListening"));
    return exchange;
}

QList<QVariantMap> TestHytorcListening::events(const Exchange &exchange)
{
    QList<QVariantMap> found;
    // Replies without an "eventData", such as a closing one, are passed over, so the size of the
    // result counts relayed events and not replies.
    for (const QVariantMap &reply : exchange.replies) {
        if (reply.contains(QStringLiteral("eventData")))
            found.append(reply.value(QStringLiteral("eventData")).toMap());
    }
    return found;
}

bool TestHytorcListening::ended(const Exchange &exchange)
{
    return !exchange.replies.isEmpty() && exchange.replies.last().contains(QStringLiteral("orderFinished"));
}

void TestHytorcListening::initTestCase()
{
    // The short summaries such as "P4 123.45Nm 30°" come from this translation; without it the
    // tool writes a longer English text, and the expected strings below would not match.
    QVERIFY(
        m_translator.load(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/hytorc_texts.qm"))));
    QCoreApplication::installTranslator(&m_translator);
    QVERIFY(m_bench.start());
    // Has a name and no parameters, so its events are expected with an empty serial number and an
    // empty validity date.
    m_tool = m_bench.addTool({ { "name", "HT-1" } });
    QVERIFY(!m_tool.isNull());
    // The maintenance entries sit in a nested "parameters" map, apart from the name.
    m_maintainedTool = m_bench.addTool({ { "name", "HT-2" },
        { "parameters", QVariantMap { { "serialNumber", "SN-7" }, { "validityDate", "2031-05-01" } } } });
    QVERIFY(!m_maintainedTool.isNull());
}

void TestHytorcListening::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestHytorcListening::init()
{
    // Done before each test, since one of them moves the bench to the maintained tool and the next
    // would otherwise address that one.
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
}

void TestHytorcListening::cleanup()
{
    // The device's listening is stopped before the next test counts what it receives.
    if (m_listening && !ended(*m_listening)) {
        // Stopping has two effects to wait for: the step's run ends, and the tool sends the device
        // its own stop as second instruction. Without the second wait that instruction could
        // arrive after init() has cleared the list and be taken for the next test's first one.
        m_bench.stop(*m_listening);
        StationTest::waitUntil([&] { return ended(*m_listening); }, StationTest::c_eventuallyMs);
        m_bench.waitForSent(2);
    }
    // Dropped together with the order, so that a later cleanup() does not stop this run a second
    // time.
    m_listening.clear();
    m_order = 0;
}

void TestHytorcListening::listeningSubscribesOnTheDevice()
{
    listen(m_tool);
    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).name, QStringLiteral("listenEventsData"));
    QCOMPARE(sent.at(0).parameters, (QVariantMap { { "subscription", true } }));
    // The subscription has a wait of its own: the 60000 ms that listen() gives the tool's run are
    // not passed on to the device.
    QCOMPARE(sent.at(0).replyTimeout, 4000);
}

void TestHytorcListening::eachEventIsRelayedWithTheToolsEntries()
{
    const auto exchange = listen(m_tool);
    push({ { "eventData", deviceEvent() } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    // Every device entry passes on; its status text gives way to the code.
    const QVariantMap expected = withEntries(deviceEvent(),
        { { "status", 1 }, { "presetNo", 4 }, { "serialNumber", "" }, { "validityDate", "" }, { "toolName", "HT-1" },
            { "abstract", QStringLiteral("P4 123.45Nm 30°") } });
    // Compares whole maps, so an entry that is lost, added or changed on the way fails here, not
    // just the six that the tool sets.
    QCOMPARE(events(*exchange).first(), expected);
    // Checked apart because QVariant compares numbers by value: a 1 held in a longer integer type
    // would pass the comparison above.
    QCOMPARE(events(*exchange).first().value("status").userType(), int(QMetaType::Int));

    // Count and status both change, so the second event cannot be taken for a repeat of the first;
    // its "NOK" has to come out as 2.
    QVariantMap second = deviceEvent();
    second.insert("eventCountNo", 18);
    second.insert("status", "NOK");
    push({ { "eventData", second } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).last().value("status"), QVariant(2));
    QCOMPARE(events(*exchange).last().value("eventCountNo"), QVariant(18));
}

void TestHytorcListening::theStatusTellsTighteningsAndTheirOutcome_data()
{
    // Direction and status are QVariant columns so that a row can hold an invalid one, which
    // withEntries() turns into an absent entry. The code is 0 for anything but a tightening, 1 for
    // a tightening that is OK and 2 for a tightening with another outcome.
    QTest::addColumn<QVariant>("direction");
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<int>("code");
    QTest::newRow("tightening ok") << QVariant("T") << QVariant("OK") << 1;
    // The status is matched with its case: "ok" is not "OK" and counts as a bad outcome.
    QTest::newRow("tightening, ok in lower case") << QVariant("T") << QVariant("ok") << 2;
    QTest::newRow("tightening not ok") << QVariant("T") << QVariant("NOK") << 2;
    QTest::newRow("tightening without status") << QVariant("T") << QVariant() << 2;
    // The direction decides first: without "T" the code is 0 even though the status says "OK".
    QTest::newRow("loosening") << QVariant("L") << QVariant("OK") << 0;
    QTest::newRow("direction in lower case") << QVariant("t") << QVariant("OK") << 0;
    QTest::newRow("empty direction") << QVariant("") << QVariant("OK") << 0;
    QTest::newRow("no direction") << QVariant() << QVariant("OK") << 0;
}

void TestHytorcListening::theStatusTellsTighteningsAndTheirOutcome()
{
    QFETCH(QVariant, direction);
    QFETCH(QVariant, status);
    QFETCH(int, code);
    // Each row has a listening of its own, so the first event found is the one this row pushed.
    const auto exchange = listen(m_tool);
    push({ { "eventData", withEntries(deviceEvent(), { { "direction", direction }, { "status", status } }) } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).first().value("status"), QVariant(code));
}

void TestHytorcListening::theSummaryShowsTheMeasuredNumbers_data()
{
    // The entries of a row are laid over deviceEvent(), so a row names just what differs from
    // program 4, 123.45 Nm and 30°.
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("abstract");
    QTest::addColumn<int>("presetNo");
    // The torque to the hundredth the device gives, never cut to whole units.
    QTest::newRow("as the device gives them") << QVariantMap() << "P4 123.45Nm 30°" << 4;
    // The sign is kept and no zero is added: -150 hundredths are -1.5, not -1.50.
    QTest::newRow("negative torque") << QVariantMap { { "convertedTorque", -150 } } << "P4 -1.5Nm 30°" << 4;
    QTest::newRow("whole torque") << QVariantMap { { "convertedTorque", 1200 } } << "P4 12Nm 30°" << 4;
    // 12399.6 is first rounded to 12400 hundredths, which gives 124. Dividing without rounding
    // would show 123.996.
    QTest::newRow("torque with a fraction, rounded first")
        << QVariantMap { { "convertedTorque", 12399.6 } } << "P4 124Nm 30°" << 4;
    // Rounding would give 13 here; the angle is cut to 12.
    QTest::newRow("decimal angle truncated") << QVariantMap { { "snugTorqueAngle", "12.5" } } << "P4 123.45Nm 12°" << 4;
    // Cut toward zero: -7.9 becomes -7, where rounding or flooring would give -8.
    QTest::newRow("negative decimal angle") << QVariantMap { { "snugTorqueAngle", "-7.9" } } << "P4 123.45Nm -7°" << 4;
    QTest::newRow("angle as a number") << QVariantMap { { "snugTorqueAngle", 45 } } << "P4 123.45Nm 45°" << 4;
    // A text that cannot be read as a number counts as 0 and the event is still relayed.
    QTest::newRow("angle that is no number") << QVariantMap { { "snugTorqueAngle", "n/a" } } << "P4 123.45Nm 0°" << 4;
    // The invalid value removes "progId" from the event; both the summary and "presetNo" then fall
    // back to 0.
    QTest::newRow("no program") << QVariantMap { { "progId", QVariant() } } << "P0 123.45Nm 30°" << 0;
    QTest::newRow("no torque, no angle")
        << QVariantMap { { "convertedTorque", QVariant() }, { "snugTorqueAngle", QVariant() } } << "P4 0Nm 0°" << 4;
}

void TestHytorcListening::theSummaryShowsTheMeasuredNumbers()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QString, abstract);
    QFETCH(int, presetNo);
    const auto exchange = listen(m_tool);
    // Kept in a variable because the last check compares the relayed entries with what was really
    // pushed, including entries that a row removed.
    const QVariantMap device = withEntries(deviceEvent(), entries);
    push({ { "eventData", device } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = events(*exchange).first();
    QCOMPARE(event.value("abstract"), QVariant(abstract));
    QCOMPARE(event.value("presetNo"), QVariant(presetNo));
    // The event's own entries stay as the device gave them.
    for (const char *key : { "convertedTorque", "snugTorqueAngle" })
        QCOMPARE(event.value(key), device.value(key));
}

void TestHytorcListening::withoutATranslationTheIdentifierStands()
{
    // Taken out before the event is pushed, as the tool looks the text up while it relays the
    // event.
    QCoreApplication::removeTranslator(&m_translator);
    const auto exchange = listen(m_tool);
    LogCapture log;
    push({ { "eventData", deviceEvent() } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    QCoreApplication::installTranslator(&m_translator);
    // Never the identifier: the English summary, as the step writes its own, and nothing logged about it.
    QCOMPARE(events(*exchange).first().value("abstract"), QVariant(QStringLiteral("Prog 4 - C 123.45Nm - A 30°")));
    // Qt logs a "QString::arg" warning when a value is filled into a text without a place marker
    // such as %1. Its absence shows that the bare identifier was not used as a format.
    QVERIFY(!log.contains(QStringLiteral("QString::arg")));
}

void TestHytorcListening::theToolsMaintenanceDataIsStamped()
{
    // Moves the bench to the second tool; init() brings it back for the next test.
    QVERIFY(m_bench.joinBus(m_maintainedTool));
    const auto exchange = listen(m_maintainedTool);
    // What the device may call these is the device's; the event carries the tool's.
    push({ { "eventData",
        withEntries(deviceEvent(), { { "serialNumber", "DEVICE" }, { "toolName", "device" } }) } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = events(*exchange).first();
    // The device's "DEVICE" gives way to the tool's own number, and its name likewise. The
    // validity date was not in the device's event, so here the tool adds an entry instead of
    // replacing one.
    QCOMPARE(event.value("serialNumber"), QVariant("SN-7"));
    QCOMPARE(event.value("validityDate"), QVariant("2031-05-01"));
    QCOMPARE(event.value("toolName"), QVariant("HT-2"));
}

void TestHytorcListening::aReplyWithoutAnEventIsNoTightening_data()
{
    // In no row can "eventData" be read as a map: it is absent, a list or a text. The last two
    // check that the presence of the key alone is not enough.
    QTest::addColumn<QVariantMap>("reply");
    QTest::newRow("no event") << QVariantMap { { "frame", "GET STATE BATTERY" } };
    QTest::newRow("an event that is a list") << QVariantMap { { "eventData", QVariantList { 1, 2 } } };
    QTest::newRow("an event that is a text") << QVariantMap { { "eventData", "T;OK;12345" } };
}

void TestHytorcListening::aReplyWithoutAnEventIsNoTightening()
{
    QFETCH(QVariantMap, reply);
    const auto exchange = listen(m_tool);
    // Starts after the subscription, so that the lines it holds come from the reply pushed next.
    LogCapture log;
    push(reply);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("ERROR: No event data provided for instructionId ="),
        StationTest::c_eventuallyMs);
    const QList<LogCapture::Line> lines = log.linesContaining("No event data");
    // One bad reply gives one line, logged as critical and with its source file in the text.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().text.contains(QLatin1String("d_cmd_listen.cpp")));
    // The device instruction carries the id of the step's instruction as "parentInstructionId"
    // among its parameters. The expected message is built from that id, since it differs from run
    // to run.
    const quint64 instructionId = m_bench.sent().at(0).message.body.value("instructionParameters").toMap()
                                      .value("parentInstructionId").toULongLong();
    QCOMPARE(lines.first().message(),
        QStringLiteral("ERROR: No event data provided for instructionId = %1").arg(instructionId));

    // Nothing reached the step, and listening goes on.
    QVERIFY(!StationTest::waitUntil([&] { return !exchange->replies.isEmpty(); }, 100));
    // A good event on the same order shows that the bad reply did not end the listening.
    push({ { "eventData", deviceEvent() } });
    QTRY_COMPARE_WITH_TIMEOUT(exchange->replies.size(), 1, StationTest::c_eventuallyMs);
    // One reply and one event: the bad reply did not reach the step late either.
    QCOMPARE(events(*exchange).size(), 1);
    QCOMPARE(events(*exchange).first().value("eventCountNo"), QVariant(17));
    QVERIFY(!ended(*exchange));
}

void TestHytorcListening::aKeepAliveRepeatIsNoSecondTightening()
{
    const auto exchange = listen(m_tool);
    push({ { "eventData", deviceEvent() } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    // The device's order repeats its last reply while no new event comes.
    push({ { "eventData", deviceEvent() } });
    // Pushed after the repeat to make the check conclusive. Had the repeat been relayed, the
    // second event would still carry 17, or there would be three of them.
    QVariantMap next = deviceEvent();
    next.insert("eventCountNo", 18);
    push({ { "eventData", next } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(events(*exchange).last().value("eventCountNo"), QVariant(18));
}

void TestHytorcListening::stopListeningEndsBothListenings()
{
    const auto exchange = listen(m_tool);
    push({ { "eventData", deviceEvent() } });
    QTRY_COMPARE_WITH_TIMEOUT(events(*exchange).size(), 1, StationTest::c_eventuallyMs);
    // A result of 0 would mean that no stop was sent.
    QVERIFY(m_bench.stop(*exchange) != 0);
    // The step's order ends with a last reply...
    QTRY_VERIFY_WITH_TIMEOUT(ended(*exchange), StationTest::c_eventuallyMs);
    // ...and the device is told to stop its own listening.
    QVERIFY(m_bench.waitForSent(2));
    // Index 0 is the subscription, so the stop is the second instruction the device received.
    const Sent stop = m_bench.sent().at(1);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The tool has to name the order that the device gave out in accept(); with another id the
    // device would go on listening.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), m_order);
    // Events the device still sends reach nobody.
    const int before = exchange->replies.size();
    // Count 19 makes this a new event, so its absence cannot be explained by the filter for
    // repeats.
    QVariantMap late = deviceEvent();
    late.insert("eventCountNo", 19);
    push({ { "eventData", late } });
    // The step must stay without any further reply for the whole 150 ms, so this test takes at
    // least that long when it passes.
    QVERIFY(!StationTest::waitUntil([&] { return exchange->replies.size() > before; }, 150));
}

void TestHytorcListening::aListeningTheDeviceRefusesEndsTheTools()
{
    // Opens the listening by hand, because listen() would accept the subscription that has to be
    // refused here.
    m_listeningTool = m_tool;
    const auto exchange = m_bench.send("startListening", {}, true, 60000);
    m_listening = exchange;
    QVERIFY(m_bench.waitForSent(1));
    // The error names the instruction's message id: nothing was accepted, so there is no order to
    // answer on.
    m_bench.device().error(m_tool, m_bench.sent().at(0).message.id, int(IMessenger::CeUnknownCommand));
    // The step is told at once that no tightening will come.
    QTRY_VERIFY_WITH_TIMEOUT(ended(*exchange), StationTest::c_eventuallyMs);
    // The outcome comes in the same reply that ends the order, so a step that reads just the last
    // reply learns both.
    QCOMPARE(exchange->replies.last().value("doneOk"), QVariant(false));
    QVERIFY(events(*exchange).isEmpty());
}

// Runs with a QCoreApplication and no window system. The test class is declared in a source file,
// so the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestHytorcListening)
#include "tst_hytorc_listening.moc"
