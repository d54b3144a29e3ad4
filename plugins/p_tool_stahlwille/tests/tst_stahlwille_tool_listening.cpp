/*
 * Runs the tool's "startListening" against a device played by the bench and checks what reaches
 * the caller. Before each test, init() clears the bench's record and listen() opens a listening,
 * leaving its exchange in m_listening and the device's order in m_order. relay() then answers as
 * the device and hands back the event that arrived. cleanup() ends a listening that is still open,
 * so that each test begins with an order of its own.
 */
#include "stahlwille_tool_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QTranslator>
#include <QtTest>

using namespace StahlwilleToolTest;
using StationTest::LogCapture;

/*
 * The Stahlwille tool's listening: every event of the device relayed with
 * its status, the tool's identity and its summary, and the order's end on
 * a stop or when the device's listening ends.
 */
class TestStahlwilleToolListening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void anEventIsRelayedWithItsStatusIdentityAndSummary();
    void theStatusIsOneForOkOnly_data();
    void theStatusIsOneForOkOnly();
    void theSummaryRoundsTorqueAndAngle_data();
    void theSummaryRoundsTorqueAndAngle();
    void withoutTranslationTheSummaryIsTheIdentifier();
    void theMaintenanceDataIsStamped();
    void aReplyWithoutEventDataIsNoEvent();
    void stopListeningEndsTheOrderAndTheDevicesListening();
    void theEndOfTheDevicesListeningEndsTheOrder();

private:
    //! Opens a listening on \a tool; the device's order once it is accepted, 0 on failure.
    qulonglong listen(const QUuid &tool);
    //! The event of the device's reply \a eventData relayed by the listening.
    QVariantMap relay(const QVariant &eventData);
    //! The events the listening reported so far.
    QList<QVariantMap> events() const;

    Bench m_bench;
    // Installed for the whole run except for a moment in the test of the untranslated summary;
    // expected texts such as "P3 15Nm 40°" come from it.
    QTranslator m_translator;
    QUuid m_tool;
    QUuid m_maintained;
    // Replaced by each listen() that gets as far as sending, so events() counts from zero for a
    // new listening.
    QSharedPointer<Exchange> m_listening;
    // The device's side of the listening, needed for each reply sent in its name; 0 when listen()
    // failed.
    qulonglong m_order = 0;
};

void TestStahlwilleToolListening::initTestCase()
{
    QVERIFY(m_translator.load(
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/stahlwille_tool_texts.qm"))));
    QVERIFY(QCoreApplication::installTranslator(&m_translator));
    QVERIFY(m_bench.start());
    // Has no maintenance data, so its events must carry empty texts for it, unlike those of
    // m_maintained below.
    m_tool = m_bench.addTool({ { "name", "SW-1" }, { "parameters", QVariantMap { { "serial", "SW-1" } } } });
    QVERIFY(!m_tool.isNull());
    m_maintained = m_bench.addTool({ { "name", "SW-3" }, { "serialNumber", "M-778" }, { "validityDate", "2027-06-30" },
        { "parameters", QVariantMap { { "serial", "SW-3" } } } });
    QVERIFY(!m_maintained.isNull());
}

void TestStahlwilleToolListening::init()
{
    // Clearing first makes the listening's instruction number 1 in the record, which first() and
    // waitForInstruction(2) in the tests count on.
    m_bench.clearSent();
    m_order = listen(m_tool);
    QVERIFY(m_order != 0);
}

void TestStahlwilleToolListening::cleanup()
{
    // Tests that end the order themselves are done here: their last reply already holds
    // "orderFinished".
    if (m_listening && !m_listening->replies.isEmpty() && m_listening->replies.last().contains("orderFinished"))
        return;
    // The next test starts once this listening and the device's are over.
    const int before = m_bench.sent().size();
    m_bench.stop(*m_listening);
    // Counting from the record's size keeps this right whatever the test has sent: with one
    // instruction so far, the stop is awaited as the second.
    QCOMPARE(m_bench.waitForInstruction(before + 1).name, QStringLiteral("stopListening"));
    QVERIFY(Bench::waitForOrderEnd(m_listening));
}

void TestStahlwilleToolListening::cleanupTestCase()
{
    m_bench.leaveBus();
    QCoreApplication::removeTranslator(&m_translator);
}

qulonglong TestStahlwilleToolListening::listen(const QUuid &tool)
{
    if (!m_bench.joinBus(tool))
        return 0;
    const int before = m_bench.sent().size();
    m_listening = m_bench.send("startListening", {}, true);
    const Sent instruction = m_bench.waitForInstruction(before + 1);
    if (instruction.name != QLatin1String("listenEventsData"))
        return 0;
    return m_bench.accept(instruction, "stopListening");
}

QVariantMap TestStahlwilleToolListening::relay(const QVariant &eventData)
{
    // The count before the reply tells the new event from older ones; on a time-out the empty map
    // returned makes the caller's check of the status fail.
    const int before = events().size();
    m_bench.reply(m_tool, m_order, { { "eventData", eventData } });
    if (!StationTest::waitUntil([&] { return events().size() > before; }))
        return {};
    return events().last();
}

QList<QVariantMap> TestStahlwilleToolListening::events() const
{
    QList<QVariantMap> found;
    // Replies without "eventData", such as a bare "orderFinished", are left out, so the list's
    // size counts events alone.
    for (const QVariantMap &reply : m_listening->replies) {
        if (reply.contains("eventData"))
            found.append(reply.value("eventData").toMap());
    }
    return found;
}

void TestStahlwilleToolListening::anEventIsRelayedWithItsStatusIdentityAndSummary()
{
    const Sent instruction = m_bench.sent().first();
    QCOMPARE(instruction.parameters, (QVariantMap { { "serialId", "SW-1" } }));
    QCOMPARE(instruction.replyTimeout, 4000);

    const QVariantMap event = relay(QVariantMap { { "eventStatus", "OK" }, { "presetNo", 3 },
        { "convertedTorque", 1234 }, { "snugTorqueAngle", 35.26 }, { "mode", "x" } });
    QCOMPARE(event.value("status"), QVariant(1));
    QCOMPARE(event.value("mode"), QVariant("x"));
    QCOMPARE(event.value("convertedTorque"), QVariant(1234));
    QCOMPARE(event.value("snugTorqueAngle"), QVariant(35.26));
    QCOMPARE(event.value("presetNo"), QVariant(3));
    // The keys are there even for a tool without maintenance data, with an empty text rather than
    // no value.
    QCOMPARE(event.value("serialNumber"), QVariant(QString()));
    QCOMPARE(event.value("validityDate"), QVariant(QString()));
    QCOMPARE(event.value("toolName"), QVariant("SW-1"));
    // The torque comes in hundredths, so 1234 gives 12.34Nm; the angle 35.26 is rounded to one
    // decimal.
    QCOMPARE(event.value("abstract"), QVariant("P3 12.34Nm 35.3°"));
    // The five values sent plus status, serialNumber, validityDate, toolName and abstract: nothing
    // else is added.
    QCOMPARE(event.size(), 10);

    // The next tightening is relayed as well; the tool compares no serial.
    const QVariantMap next = relay(QVariantMap { { "eventStatus", "NOK" }, { "presetNo", 3 },
        { "convertedTorque", 1500 }, { "snugTorqueAngle", 40 }, { "serial", "other" } });
    QCOMPARE(next.value("status"), QVariant(2));
    QCOMPARE(next.value("abstract"), QVariant("P3 15Nm 40°"));
    QCOMPARE(events().size(), 2);
}

void TestStahlwilleToolListening::theStatusIsOneForOkOnly_data()
{
    QTest::addColumn<QVariant>("eventStatus");
    QTest::addColumn<int>("status");
    QTest::newRow("OK") << QVariant("OK") << 1;
    // The comparison is case-sensitive: "ok" counts as not OK.
    QTest::newRow("ok") << QVariant("ok") << 2;
    QTest::newRow("NOK") << QVariant("NOK") << 2;
    QTest::newRow("none") << QVariant() << 2;
}

void TestStahlwilleToolListening::theStatusIsOneForOkOnly()
{
    QFETCH(QVariant, eventStatus);
    QFETCH(int, status);
    QVariantMap data { { "presetNo", 1 } };
    // The invalid value of the "none" row leaves the key out altogether, instead of sending it
    // empty.
    if (eventStatus.isValid())
        data.insert("eventStatus", eventStatus);
    QCOMPARE(relay(data).value("status"), QVariant(status));
}

void TestStahlwilleToolListening::theSummaryRoundsTorqueAndAngle_data()
{
    QTest::addColumn<QVariant>("eventData");
    QTest::addColumn<QString>("abstract");
    QTest::newRow("half a hundredth up")
        << QVariant(QVariantMap { { "presetNo", 3 }, { "convertedTorque", 1234.5 }, { "snugTorqueAngle", 35.26 } })
        << "P3 12.35Nm 35.3°";
    QTest::newRow("negative torque")
        << QVariant(QVariantMap { { "presetNo", 3 }, { "convertedTorque", -150 }, { "snugTorqueAngle", 2 } })
        << "P3 -1.5Nm 2°";
    // Halves go up, not away from zero: -250.5 becomes -250, shown as -2.5, and -0.25 becomes
    // -0.2; the other way would give -2.51 and -0.3.
    QTest::newRow("negative half toward plus")
        << QVariant(QVariantMap { { "presetNo", 1 }, { "convertedTorque", -250.5 }, { "snugTorqueAngle", -0.25 } })
        << "P1 -2.5Nm -0.2°";
    // 12.04 rounds to 12.0, and the trailing zero is dropped.
    QTest::newRow("values as texts")
        << QVariant(QVariantMap { { "presetNo", "7" }, { "convertedTorque", "1000" }, { "snugTorqueAngle", "12.04" } })
        << "P7 10Nm 12°";
    QTest::newRow("nothing given") << QVariant(QVariantMap { { "mode", "x" } }) << "P0 0Nm 0°";
    QTest::newRow("program not a number")
        << QVariant(QVariantMap { { "presetNo", "A" }, { "convertedTorque", 100 } }) << "P0 1Nm 0°";
    QTest::newRow("event not a map") << QVariant("garbage") << "P0 0Nm 0°";
}

void TestStahlwilleToolListening::theSummaryRoundsTorqueAndAngle()
{
    QFETCH(QVariant, eventData);
    QFETCH(QString, abstract);
    const QVariantMap event = relay(eventData);
    QCOMPARE(event.value("abstract").toString(), abstract);
    if (eventData.userType() == QMetaType::QVariantMap) {
        // The event's own values stay as they came.
        const QVariantMap data = eventData.toMap();
        // Where a row leaves a key out, both sides are invalid variants, so this also checks that
        // no default is filled in.
        QCOMPARE(event.value("convertedTorque"), data.value("convertedTorque"));
        QCOMPARE(event.value("snugTorqueAngle"), data.value("snugTorqueAngle"));
    } else {
        // Data that is no map is still relayed, as not OK and with the tool's identity, rather
        // than dropped.
        QCOMPARE(event.value("status"), QVariant(2));
        QCOMPARE(event.value("toolName"), QVariant("SW-1"));
    }
}

void TestStahlwilleToolListening::withoutTranslationTheSummaryIsTheIdentifier()
{
    QVERIFY(QCoreApplication::removeTranslator(&m_translator));
    const QVariantMap event
        = relay(QVariantMap { { "eventStatus", "OK" }, { "presetNo", 3 }, { "convertedTorque", 1234 } });
    // Put back before the comparison: a failing QCOMPARE returns at once and would leave the later
    // tests without their texts.
    QVERIFY(QCoreApplication::installTranslator(&m_translator));
    // Never the identifier: the English summary, as the step writes its own.
    QCOMPARE(event.value("abstract"), QVariant(QStringLiteral("Prog 3 - C 12.34Nm - A 0°")));
}

void TestStahlwilleToolListening::theMaintenanceDataIsStamped()
{
    // Ends the listening init() opened on the other tool; the record is then cleared so that
    // first() below is the new instruction.
    cleanup();
    m_bench.clearSent();
    m_order = listen(m_maintained);
    QVERIFY(m_order != 0);
    QCOMPARE(m_bench.sent().first().parameters, (QVariantMap { { "serialId", "SW-3" } }));
    const int before = events().size();
    // relay() answers as m_tool, so the reply for this tool is sent by hand.
    m_bench.reply(m_maintained, m_order, { { "eventData", QVariantMap { { "eventStatus", "OK" } } } });
    QVERIFY(StationTest::waitUntil([&] { return events().size() > before; }));
    const QVariantMap event = events().last();
    QCOMPARE(event.value("serialNumber"), QVariant("M-778"));
    QCOMPARE(event.value("validityDate"), QVariant("2027-06-30"));
    QCOMPARE(event.value("toolName"), QVariant("SW-3"));
}

void TestStahlwilleToolListening::aReplyWithoutEventDataIsNoEvent()
{
    // Must exist before the reply, or the line could be missed.
    LogCapture log;
    m_bench.reply(m_tool, m_order, { { "doneOk", false }, { "failed", false } });
    const QString line = QStringLiteral("ERROR: No eventData provided for instructionId =");
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(line), StationTest::c_eventuallyMs);
    QCOMPARE(log.linesContaining(line).first().type, QtCriticalMsg);
    QVERIFY(QRegularExpression(QStringLiteral("instructionId = \\d+$")).match(log.linesContaining(line).first().message()).hasMatch());
    // A good event after it still comes through, and is the only one.
    QCOMPARE(relay(QVariantMap { { "eventStatus", "OK" } }).value("status"), QVariant(1));
    QCOMPARE(events().size(), 1);
}

void TestStahlwilleToolListening::stopListeningEndsTheOrderAndTheDevicesListening()
{
    relay(QVariantMap { { "eventStatus", "OK" } });
    m_bench.stop(*m_listening);
    // The second instruction since init(): the first was "listenEventsData".
    const Sent stop = m_bench.waitForInstruction(2);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    QVERIFY(Bench::waitForOrderEnd(m_listening));
}

void TestStahlwilleToolListening::theEndOfTheDevicesListeningEndsTheOrder()
{
    // The final true, which relay() does not pass, marks the reply as the device's last; the order
    // must end without a stop from the caller.
    m_bench.reply(m_tool, m_order, { { "eventData", QVariantMap { { "eventStatus", "OK" } } } }, true);
    QVERIFY(Bench::waitForOrderEnd(m_listening));
}

QTEST_GUILESS_MAIN(TestStahlwilleToolListening)
#include "tst_stahlwille_tool_listening.moc"
