/*
 * Listens on the tool, pushes replies as the device would and compares the events that come out.
 * The test data starts from reading(), a good fastening, and withEntries replaces or removes
 * single entries of it. init puts the first tool back on the bus and empties the record of sent
 * instructions; cleanup ends the listening held in m_listening, so a test has to store its
 * exchange there. The bench, both tools and the translator last for the whole run.
 */
#include <wrench_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

using namespace WrenchToolTest;
using StationTest::LogCapture;

namespace {

// Has to stay equal to the id in PToolNorbar::pluginIdentity.
const QUuid c_pluginId(QStringLiteral("{0b4346b0-40e8-4b15-bf9a-52189d73900e}"));

//! A reading as the Haitor device reports it: the wrench's texts.
QVariantMap reading()
{
    // The wrench's own number "4" and the delivery's 17 differ on purpose: the value in an event
    // shows which of the two was taken.
    return { { "convertedTorque", "250" }, { "direction", "C" }, { "torqueStatus", "OK" },
        { "snugTorqueAngle", "30" }, { "angleStatus", "OK" }, { "readingNumber", "4" }, { "readingStatus", "OK" },
        { "eventCountNo", 17 }, { "progId", 5 } };
}

// Works on a copy of the event. An invalid QVariant() as a value removes its key, so {
// "angleStatus", QVariant() } gives a reading without an angle status, while any valid value
// replaces or adds the entry.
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
 * The Norbar tool's "startListening": one "eventData" for each reading of
 * the Haitor device, with the tool's status code, program, identity and
 * one-line summary only, and the end of the device's listening with the
 * tool's.
 */
class TestNorbarListening : public QObject
{
    Q_OBJECT

private:
    //! Listens, pushes \a event as a reading and returns the one event it gave.
    QVariantMap eventOf(const QVariantMap &event);

    QTranslator m_translator;
    Bench m_bench { QStringLiteral("plgn_tool_norbar"), c_pluginId };
    QUuid m_tool;
    // Has a serial number and a validity date, which m_tool lacks.
    QUuid m_maintainedTool;
    // A member rather than a local, so that cleanup can end the listening even when a failed check
    // leaves the test early.
    QSharedPointer<Exchange> m_listening;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listeningSubscribesOnTheDevice();
    void aReadingBecomesAnEventOfItsOwn();
    void twoEqualReadingsAreTwoEvents();
    void aReadingWithoutItsNumberTakesTheDeliverys();
    void theTorqueIsKeptInHundredths_data();
    void theTorqueIsKeptInHundredths();
    void theStatusTellsFasteningsAndTheirOutcome_data();
    void theStatusTellsFasteningsAndTheirOutcome();
    void theSummaryShowsProgramTorqueAndAngle_data();
    void theSummaryShowsProgramTorqueAndAngle();
    void withoutATranslationTheIdentifierStands();
    void theToolsMaintenanceDataIsStamped();
    void aReplyWithoutAReadingIsLogged();
    void stopListeningEndsBothListenings();
};

QVariantMap TestNorbarListening::eventOf(const QVariantMap &event)
{
    // Listening has to start before the push, since the event is expected on this exchange.
    m_listening = m_bench.listen(m_tool);
    m_bench.push({ { "eventData", event } });
    // Without an event in time the result is an empty map: the caller's comparison then fails,
    // where first() on an empty list would be invalid.
    if (!StationTest::waitUntil([&] { return !Bench::events(*m_listening).isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    return Bench::events(*m_listening).first();
}

void TestNorbarListening::initTestCase()
{
    // The short summaries expected below, such as "P5 250Nm 30°", come from this translation file;
    // without it the English text appears.
    QVERIFY(
        m_translator.load(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/norbar_texts.qm"))));
    QCoreApplication::installTranslator(&m_translator);
    QVERIFY(m_bench.start());
    // Created without parameters, so its events carry an empty serial number and validity date.
    m_tool = m_bench.addTool({ { "name", "NB-1" } });
    QVERIFY(!m_tool.isNull());
    m_maintainedTool = m_bench.addTool({ { "name", "NB-2" },
        { "parameters", QVariantMap { { "serialNumber", "SN-7" }, { "validityDate", "2031-05-01" } } } });
    QVERIFY(!m_maintainedTool.isNull());
}

void TestNorbarListening::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestNorbarListening::init()
{
    // Repeated for each test because theToolsMaintenanceDataIsStamped joins the other tool.
    QVERIFY(m_bench.joinBus(m_tool));
    // Index 0 of the sent instructions is then the test's own first one.
    m_bench.clearSent();
}

void TestNorbarListening::cleanup()
{
    // Runs after a failed test too, so a listening left open does not receive the next test's
    // readings.
    m_bench.endListening(m_listening);
    m_listening.clear();
}

void TestNorbarListening::listeningSubscribesOnTheDevice()
{
    m_listening = m_bench.listen(m_tool);
    // Listening costs one instruction to the device, the subscription itself.
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(Bench::isSubscription(m_bench.sent().at(0)));
}

void TestNorbarListening::aReadingBecomesAnEventOfItsOwn()
{
    const QVariantMap event = eventOf(reading());
    // The verdict and the summary, the values the results keep (the torque
    // in hundredths), and the device's number of the reading.
    const QVariantMap expected { { "status", 1 }, { "presetNo", 5 }, { "serialNumber", "" }, { "validityDate", "" },
        { "toolName", "NB-1" }, { "abstract", QStringLiteral("P5 250Nm 30°") }, { "convertedTorque", 25000 },
        { "snugTorqueAngle", 30 }, { "eventCountNo", 4 } };
    // The whole map is compared, so an entry passed through from the reading, such as "direction"
    // or "readingStatus", would fail the test as well.
    QCOMPARE(event, expected);
    // QVariant compares numbers across types, so a 1 held as another number type would pass the
    // comparison above. The type is therefore checked apart.
    QCOMPARE(event.value("status").userType(), int(QMetaType::Int));
    QCOMPARE(event.value("presetNo").userType(), int(QMetaType::Int));

    // The second reading still has "readingNumber" "4" and yet gives an event: the command reports
    // repeats and leaves it to the step to recognise them. Only the program and the angle status
    // change, giving 6 and 2.
    m_bench.push({ { "eventData", withEntries(reading(), { { "progId", 6 }, { "angleStatus", "NOK" } }) } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(Bench::events(*m_listening).last().value("status"), QVariant(2));
    QCOMPARE(Bench::events(*m_listening).last().value("presetNo"), QVariant(6));
}

void TestNorbarListening::twoEqualReadingsAreTwoEvents()
{
    // The same torque, angle and verdict twice: two tightenings, told apart by the wrench's numbers.
    QCOMPARE(eventOf(reading()).value("eventCountNo"), QVariant(4));
    // The delivery's number moves on to 18, yet the event must show 5, the wrench's own number.
    m_bench.push({ { "eventData", withEntries(reading(), { { "readingNumber", "5" }, { "eventCountNo", 18 } }) } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 2, StationTest::c_eventuallyMs);
    const QVariantMap second = Bench::events(*m_listening).last();
    QCOMPARE(second.value("eventCountNo"), QVariant(5));
    QCOMPARE(second.value("convertedTorque"), QVariant(25000));
    QCOMPARE(second.value("status"), QVariant(1));
}

void TestNorbarListening::aReadingWithoutItsNumberTakesTheDeliverys()
{
    // 17 is the "eventCountNo" of reading(), used because "readingNumber" is removed.
    QCOMPARE(eventOf(withEntries(reading(), { { "readingNumber", QVariant() } })).value("eventCountNo"), QVariant(17));
}

void TestNorbarListening::theTorqueIsKeptInHundredths_data()
{
    QTest::addColumn<QVariant>("torque");
    QTest::addColumn<int>("hundredths");
    // 10.12 has no exact binary form: multiplied by 100 as a double and cut, such a value can end
    // up a hundredth short. Reading the digits gives 1012.
    QTest::newRow("two decimals, read from the digits") << QVariant("10.12") << 1012;
    QTest::newRow("one decimal") << QVariant("12.5") << 1250;
    QTest::newRow("blanks") << QVariant(" 7.25 ") << 725;
    QTest::newRow("no number") << QVariant("n/a") << 0;
    // An invalid value removes the entry, so this row covers a reading without any torque, unlike
    // the unreadable text above it.
    QTest::newRow("none") << QVariant() << 0;
}

void TestNorbarListening::theTorqueIsKeptInHundredths()
{
    QFETCH(QVariant, torque);
    QFETCH(int, hundredths);
    // Each row runs in a listening of its own, as init and cleanup surround every data row.
    QCOMPARE(eventOf(withEntries(reading(), { { "convertedTorque", torque } })).value("convertedTorque"),
        QVariant(hundredths));
}

void TestNorbarListening::theStatusTellsFasteningsAndTheirOutcome_data()
{
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<int>("status");
    // No replaced entries: the good fastening of reading() as it stands.
    QTest::newRow("fastening ok") << QVariantMap() << 1;
    QTest::newRow("angle not ok") << QVariantMap { { "angleStatus", "NOK" } } << 2;
    // Any text other than "OK" counts as not good, not just "NOK".
    QTest::newRow("torque not ok") << QVariantMap { { "torqueStatus", "LO" } } << 2;
    QTest::newRow("ok in lower case") << QVariantMap { { "torqueStatus", "ok" } } << 2;
    QTest::newRow("no torque status") << QVariantMap { { "torqueStatus", QVariant() } } << 2;
    QTest::newRow("no angle status") << QVariantMap { { "angleStatus", QVariant() } } << 2;
    // Torque and angle remain "OK" in this row and the next two, so the direction alone brings the
    // status down to 0.
    QTest::newRow("loosening") << QVariantMap { { "direction", "A" } } << 0;
    QTest::newRow("direction in lower case") << QVariantMap { { "direction", "c" } } << 0;
    QTest::newRow("no direction") << QVariantMap { { "direction", QVariant() } } << 0;
    // A bad torque does not turn a loosening into a failed fastening: the direction is judged
    // before the statuses.
    QTest::newRow("loosening not ok") << QVariantMap { { "direction", "A" }, { "torqueStatus", "NOK" } } << 0;
}

void TestNorbarListening::theStatusTellsFasteningsAndTheirOutcome()
{
    QFETCH(QVariantMap, entries);
    QFETCH(int, status);
    QCOMPARE(eventOf(withEntries(reading(), entries)).value("status"), QVariant(status));
}

void TestNorbarListening::theSummaryShowsProgramTorqueAndAngle_data()
{
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("abstract");
    QTest::newRow("as the wrench sends them") << QVariantMap() << "P5 250Nm 30°";
    // The wrench's text as the number it is, never its whole-number reading.
    QTest::newRow("decimal torque") << QVariantMap { { "convertedTorque", "12.5" } } << "P5 12.5Nm 30°";
    // A number is shown as it stands: 1250 is not taken for hundredths and turned into 12.5.
    QTest::newRow("torque as a number") << QVariantMap { { "convertedTorque", 1250 } } << "P5 1250Nm 30°";
    QTest::newRow("torque with blanks") << QVariantMap { { "convertedTorque", " 7.25 " } } << "P5 7.25Nm 30°";
    // The summary still gets a torque, 0, in line with the 0 hundredths kept for the same text.
    QTest::newRow("torque that is no number") << QVariantMap { { "convertedTorque", "n/a" } } << "P5 0Nm 30°";
    QTest::newRow("no torque") << QVariantMap { { "convertedTorque", QVariant() } } << "P5 0Nm 30°";
    QTest::newRow("decimal angle, read whole") << QVariantMap { { "snugTorqueAngle", "35.5" } } << "P5 250Nm 0°";
    // A missing program becomes 0 and the event is reported all the same.
    QTest::newRow("no program") << QVariantMap { { "progId", QVariant() } } << "P0 250Nm 30°";
}

void TestNorbarListening::theSummaryShowsProgramTorqueAndAngle()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QString, abstract);
    QCOMPARE(eventOf(withEntries(reading(), entries)).value("abstract"), QVariant(abstract));
}

void TestNorbarListening::withoutATranslationTheIdentifierStands()
{
    // Taken out just for this one event. It is put back before the first check, because a failing
    // QCOMPARE returns at once and the later tests would then run without their translation.
    QCoreApplication::removeTranslator(&m_translator);
    LogCapture log;
    const QVariantMap event = eventOf(reading());
    QCoreApplication::installTranslator(&m_translator);
    // Never the identifier: the English summary, as the step writes its own.
    QCOMPARE(event.value("abstract"), QVariant(QStringLiteral("Prog 5 - C 250Nm - A 30°")));
    // Qt logs a "QString::arg" warning when a text lacks the place marks for its arguments, as a
    // bare identifier would.
    QVERIFY(!log.contains(QStringLiteral("QString::arg")));
}

void TestNorbarListening::theToolsMaintenanceDataIsStamped()
{
    // init has joined m_tool, so the maintained tool has to be joined here. eventOf cannot be used
    // either, since it listens on m_tool.
    QVERIFY(m_bench.joinBus(m_maintainedTool));
    m_listening = m_bench.listen(m_maintainedTool);
    // The reading brings a "toolName" of its own, which must lose against the tool's name "NB-2".
    m_bench.push({ { "eventData", withEntries(reading(), { { "toolName", "device" } }) } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = Bench::events(*m_listening).first();
    QCOMPARE(event.value("serialNumber"), QVariant("SN-7"));
    QCOMPARE(event.value("validityDate"), QVariant("2031-05-01"));
    QCOMPARE(event.value("toolName"), QVariant("NB-2"));
}

void TestNorbarListening::aReplyWithoutAReadingIsLogged()
{
    m_listening = m_bench.listen(m_tool);
    LogCapture log;
    // A reply of the device that has a frame but no "eventData" entry.
    m_bench.push({ { "frame", "RE:F:12" } });
    // The reply is handled after push returns, so the log is polled rather than read once.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("ERROR: No event data provided for instructionId ="),
        StationTest::c_eventuallyMs);
    const QList<LogCapture::Line> lines = log.linesContaining("No event data");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // Listening goes on.
    m_bench.push({ { "eventData", reading() } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    // The reply without a reading must neither end the listening nor keep the next reading from
    // becoming an event.
    QVERIFY(!Bench::ended(*m_listening));
}

void TestNorbarListening::stopListeningEndsBothListenings()
{
    m_listening = m_bench.listen(m_tool);
    // One event first proves that the listening works; otherwise the silence checked at the end
    // would prove nothing.
    m_bench.push({ { "eventData", reading() } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    QVERIFY(m_bench.stop(*m_listening) != 0);
    QTRY_VERIFY_WITH_TIMEOUT(Bench::ended(*m_listening), StationTest::c_eventuallyMs);
    // The first instruction is the subscription, the second the device's own "stopListening".
    QVERIFY(m_bench.waitForSent(2));
    QCOMPARE(m_bench.sent().at(1).name, QStringLiteral("stopListening"));
    // "orderId" names the subscription to end, so it must be the order the device was given when
    // listening began.
    QCOMPARE(m_bench.sent().at(1).parameters.value("orderId").toULongLong(), m_bench.listenOrder());
    // Counts replies of any kind, not just events, so that whatever arrives after the end is
    // noticed.
    const int before = m_listening->replies.size();
    m_bench.push({ { "eventData", withEntries(reading(), { { "eventCountNo", 18 } }) } });
    // That nothing comes can only be shown by waiting: a passing test spends the full 150 ms here.
    QVERIFY(!StationTest::waitUntil([&] { return m_listening->replies.size() > before; }, 150));
}

// The tests need an event loop and a translator but no window, so an application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestNorbarListening)
#include "tst_norbar_listening.moc"
