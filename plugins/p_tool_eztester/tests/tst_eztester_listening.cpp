/*
 * Drives the listening command through a test bench that loads the tool plug-in, stands in for its
 * device and pushes frames to it. Most tests set the virtual preset and lock straight on the tool,
 * open a listening, push one or more lines and examine the events that come back. Before each test
 * or data row the preset is reset and the record of sent instructions cleared; after it the
 * listening is ended, so that rows do not affect each other. Where a line must give nothing,
 * either a valid line is pushed after it or a short, bounded wait is used.
 */
#include <wrench_tool_bench.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace WrenchToolTest;
using StationTest::LogCapture;

namespace {

// The same id as in the tool's plug-in identity.
const QUuid c_pluginId(QStringLiteral("{95a076e0-ab9b-44ef-96eb-5c12ceee25fa}"));
// This text and the next are compared with the whole logged message, so they must follow the
// command's wording letter for letter.
const QString c_sizeError = QStringLiteral("ERROR: listen EZ tester data frame does not match expected size");
const QString c_formatError = QStringLiteral("ERROR: listen EZ tester data frame does not match expected format");
// Stops just before the instruction id, which the test reads from the subscription and appends.
const QString c_presetError = QStringLiteral(
    "ERROR: Configuration (preset) is incorect. There might be a misconfiguration. instructionId =");

//! A result line of the tester, 36 bytes with an execution time.
QByteArray line(const QByteArray &counter, const QByteArray &torque, const QByteArray &sign = "=",
    const QByteArray &time = "0.42")
{
    // Clock time and date are fixed, because the event does not carry them.
    return counter + "  " + torque + " N.m " + sign + " " + time + "  10:15 28Dec26";
}

} // namespace

/*
 * The EzTester tool's "startListening": each result line of the tester,
 * as the device hands it on, judged against the virtual preset and lock
 * that start and stop tightening left on the tool.
 */
class TestEzTesterListening : public QObject
{
    Q_OBJECT

private:
    //! Sets the virtual preset and lock as a start tightening would.
    void setPreset(const QVariant &presetNo, const QVariant &preset, bool locked = false);
    //! Listens, pushes \a frame and returns the one event it gave; empty when it gave none.
    QVariantMap eventOf(const QByteArray &frame);
    //! Whether pushing \a frame gives no event while a later valid line still does.
    bool dropped(const QByteArray &frame);

    Bench m_bench { QStringLiteral("plgn_tool_eztester"), c_pluginId };
    QUuid m_tool;
    // Has a serial number and a validity date in its parameters, which the other tool lacks.
    QUuid m_maintainedTool;
    // Kept as a member so that the clean-up can end it even when a test stops at a failed check.
    QSharedPointer<Exchange> m_listening;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listeningSubscribesOnTheDevice();
    void aResultLineBecomesAnEvent_data();
    void aResultLineBecomesAnEvent();
    void theTorqueIsJudgedAgainstThePreset_data();
    void theTorqueIsJudgedAgainstThePreset();
    void withoutAPresetOnlyZeroIsOk();
    void theToolsMaintenanceDataIsStamped();
    void aLineThatIsNoResultIsDropped_data();
    void aLineThatIsNoResultIsDropped();
    void aPresetWithoutBothLimitsDropsEveryLine();
    void aLockedToolDropsLinesWithoutTrace();
    void stopAndStartTighteningLockAndFreeTheListening();
    void aReplyWithoutFrameIsLogged();
    void stopListeningEndsBothListenings();
};

// Acts on the first tool alone and goes past the start command, so no "getPresetData" shows up
// among the sent instructions.
void TestEzTesterListening::setPreset(const QVariant &presetNo, const QVariant &preset, bool locked)
{
    m_bench.setProperty(m_tool, QStringLiteral("virtualPresetNo"), presetNo);
    m_bench.setProperty(m_tool, QStringLiteral("virtualPreset"), preset);
    m_bench.setProperty(m_tool, QStringLiteral("lock"), locked);
}

QVariantMap TestEzTesterListening::eventOf(const QByteArray &frame)
{
    // The listening has to be open before the frame is pushed, or nobody would receive it.
    m_listening = m_bench.listen(m_tool);
    // The "other" entry is there to show that what comes beside the frame does not leak into the
    // event.
    m_bench.push({ { "frame", frame }, { "other", 1 } });
    if (!StationTest::waitUntil([&] { return !Bench::events(*m_listening).isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    return Bench::events(*m_listening).first();
}

// That something does not happen cannot be waited for directly, so a second line marks the point
// by which the first must have been dealt with.
bool TestEzTesterListening::dropped(const QByteArray &frame)
{
    m_listening = m_bench.listen(m_tool);
    m_bench.push({ { "frame", frame } });
    // The valid line after it is handled after it: its event is the first one.
    m_bench.push({ { "frame", line("0099", "0.00") } });
    if (!StationTest::waitUntil([&] { return !Bench::events(*m_listening).isEmpty(); }, StationTest::c_eventuallyMs))
        return false;
    const QList<QVariantMap> events = Bench::events(*m_listening);
    // Exactly one event, with the second line's counter. Its torque of 0.00 is below the limits 2
    // - 3 and judged 2, but an event is due all the same.
    return events.size() == 1 && events.first().value("eventCountNo") == QVariant("0099");
}

void TestEzTesterListening::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "EZ-1" } });
    QVERIFY(!m_tool.isNull());
    m_maintainedTool = m_bench.addTool({ { "name", "EZ-2" },
        { "parameters", QVariantMap { { "serialNumber", "SN-7" }, { "validityDate", "2031-05-01" } } } });
    QVERIFY(!m_maintainedTool.isNull());
}

void TestEzTesterListening::init()
{
    // One test joins the bus for the second tool, so the first is joined again before each test.
    QVERIFY(m_bench.joinBus(m_tool));
    // Lets the tests count and index sent instructions from zero.
    m_bench.clearSent();
    // Properties outlive a test, so the default limits 2 and 3 and the free lock are set again
    // here.
    setPreset(3, QVariantMap { { "torqueMin", 2 }, { "torqueMax", 3 } });
}

void TestEzTesterListening::cleanup()
{
    // Qt Test also calls this after a failed row, so no listening is left to pick up the next
    // row's frames.
    m_bench.endListening(m_listening);
    m_listening.clear();
}

void TestEzTesterListening::listeningSubscribesOnTheDevice()
{
    m_listening = m_bench.listen(m_tool);
    // Opening a listening sends the device one instruction, the subscription, and nothing else.
    QCOMPARE(m_bench.sent().size(), 1);
    QVERIFY(Bench::isSubscription(m_bench.sent().at(0)));
}

void TestEzTesterListening::aResultLineBecomesAnEvent_data()
{
    QTest::addColumn<QByteArray>("frame");
    // A row names just the entries it is about; the others are not compared.
    QTest::addColumn<QVariantMap>("entries");
    QTest::newRow("equal, with execution time")
        << line("0007", "2.50")
        << QVariantMap { { "eventCountNo", "0007" }, { "convertedTorque", 250.0 }, { "unit", "N.m" },
               { "sign", "EQU" }, { "executionTime", "0.42" } };
    // 31 bytes: the shortest line that is a result.
    QTest::newRow("above, without execution time")
        << QByteArray("0008  2.50 N.m >  10:15 28Dec26")
        << QVariantMap { { "eventCountNo", "0008" }, { "sign", "SUP" }, { "executionTime", "" } };
    // The tester's sign is passed on as a name and has no part in the judgement, which rests on
    // the torque and the limits.
    QTest::newRow("below, signed torque") << line("0009", "+2.25", "<")
                                          << QVariantMap { { "sign", "INF" }, { "convertedTorque", 225.0 } };
    QTest::newRow("hundredths exactly") << line("0010", "13.01") << QVariantMap { { "convertedTorque", 1301.0 } };
    // The point moves two places within the text, "2.505" to "250.5", so the third decimal is
    // kept.
    QTest::newRow("more decimals") << line("0011", "2.505") << QVariantMap { { "convertedTorque", 250.5 } };
    // The minus sign stays in front when the point moves: "-0.29" is read as "-029".
    QTest::newRow("negative") << line("0012", "-0.29") << QVariantMap { { "convertedTorque", -29.0 } };
    // Only the text before a zero byte is read; the size counts every byte.
    QTest::newRow("zero byte after the line")
        << QByteArray("0013  2.50 N.m >  10:15 28Dec26") + QByteArray("\0garbage", 8)
        << QVariantMap { { "eventCountNo", "0013" } };
}

void TestEzTesterListening::aResultLineBecomesAnEvent()
{
    QFETCH(QByteArray, frame);
    QFETCH(QVariantMap, entries);
    const QVariantMap event = eventOf(frame);
    QVERIFY(!event.isEmpty());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        QCOMPARE(event.value(it.key()), it.value());
    // Checked apart, because QVariant compares an integer and a double by value and would not
    // notice a change of type.
    QCOMPARE(event.value("convertedTorque").userType(), int(QMetaType::Double));
    // The property was set as a signed 3; the command reads and reports it as unsigned.
    QCOMPARE(event.value("presetNo"), QVariant(3u));
    QCOMPARE(event.value("range"), QVariant("2 - 3"));
    QCOMPARE(event.value("toolName"), QVariant("EZ-1"));
    QCOMPARE(event.value("serialNumber"), QVariant(""));
    QCOMPARE(event.value("validityDate"), QVariant(""));
    // The reply's other entries are no part of the event.
    QVERIFY(!event.contains("other"));
    // Five entries from the line, then status, preset number and range, then tool name, serial
    // number and validity date: 11. A new event entry has to be counted here too.
    QCOMPARE(event.size(), 11);
}

void TestEzTesterListening::theTorqueIsJudgedAgainstThePreset_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QByteArray>("torque");
    QTest::addColumn<int>("status");
    // Limits are in whole units and become 200 and 300 hundredths, both inclusive.
    const QVariantMap preset { { "torqueMin", 2 }, { "torqueMax", 3 } };
    QTest::newRow("inside") << preset << QByteArray("2.50") << 1;
    QTest::newRow("on the maximum") << preset << QByteArray("3.00") << 1;
    // 301 against a maximum of 300: the smallest step above that two decimals can show.
    QTest::newRow("just above") << preset << QByteArray("3.01") << 2;
    QTest::newRow("on the minimum") << preset << QByteArray("2.00") << 1;
    QTest::newRow("just below") << preset << QByteArray("1.99") << 2;
    const QVariantMap twelve { { "torqueMin", 12 }, { "torqueMax", 13 } };
    QTest::newRow("13.00 on 12 - 13") << twelve << QByteArray("13.00") << 1;
    // 1301 against 1300. The row above sits exactly on the maximum and must still pass.
    QTest::newRow("13.01 on 12 - 13") << twelve << QByteArray("13.01") << 2;
    // A decimal limit is no nearer or further than it reads.
    const QVariantMap decimal { { "torqueMin", 0.29 }, { "torqueMax", "12.3" } };
    // One limit is a number and the other a text, so both ways a preset may hold them are covered.
    // The number 0.29 has to give the same 29 as the line's text.
    QTest::newRow("on a decimal minimum") << decimal << QByteArray("0.29") << 1;
    // "12.3" is padded to 1230 and so equals the torque "12.30"; 1231 in the next row is above it.
    QTest::newRow("on a decimal maximum") << decimal << QByteArray("12.30") << 1;
    QTest::newRow("above a decimal maximum") << decimal << QByteArray("12.31") << 2;
    // Both limits are present, so no configuration error is due, but as texts without a number
    // each counts as 0 and the torque 0.00 lies on both.
    QTest::newRow("limits that are no numbers")
        << QVariantMap { { "torqueMin", "low" }, { "torqueMax", "high" } } << QByteArray("0.00") << 1;
}

void TestEzTesterListening::theTorqueIsJudgedAgainstThePreset()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QByteArray, torque);
    QFETCH(int, status);
    // Replaces the default preset that was set before the row.
    setPreset(3, preset);
    const QVariantMap event = eventOf(line("0001", torque));
    QCOMPARE(event.value("status"), QVariant(status));
    QCOMPARE(event.value("presetNo"), QVariant(3u));
}

void TestEzTesterListening::withoutAPresetOnlyZeroIsOk()
{
    // The state that a start tightening leaves when the device has no preset: number 0 and an
    // invalid value.
    setPreset(0, QVariant());
    LogCapture log;
    m_listening = m_bench.listen(m_tool);
    m_bench.push({ { "frame", line("0001", "0.00") } });
    // 0.01 is 1 hundredth, above the maximum of 0, so it is judged 2.
    m_bench.push({ { "frame", line("0002", "0.01") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 2, StationTest::c_eventuallyMs);
    const QList<QVariantMap> events = Bench::events(*m_listening);
    QCOMPARE(events.at(0).value("status"), QVariant(1));
    QCOMPARE(events.at(1).value("status"), QVariant(2));
    // Neither limit exists, so the range shows the defaults.
    QCOMPARE(events.at(0).value("range"), QVariant("0 - 0"));
    QCOMPARE(events.at(0).value("presetNo"), QVariant(0u));
    // Number 0 is exempt from the check for limits; any other number with this empty preset would
    // be logged.
    QVERIFY(!log.contains("Configuration (preset)"));
}

void TestEzTesterListening::theToolsMaintenanceDataIsStamped()
{
    QVERIFY(m_bench.joinBus(m_maintainedTool));
    m_listening = m_bench.listen(m_maintainedTool);
    // No preset was set on this tool, but the event is still sent and stamped; its status is not
    // looked at.
    m_bench.push({ { "frame", line("0001", "2.50") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    const QVariantMap event = Bench::events(*m_listening).first();
    QCOMPARE(event.value("serialNumber"), QVariant("SN-7"));
    QCOMPARE(event.value("validityDate"), QVariant("2031-05-01"));
    QCOMPARE(event.value("toolName"), QVariant("EZ-2"));
}

void TestEzTesterListening::aLineThatIsNoResultIsDropped_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("error");
    // One blank instead of two after the counter. The pattern would match this line, so the row
    // shows that the size rule alone rejects it.
    QTest::newRow("30 bytes of a matching line") << QByteArray("0001 2.50 N.m >  10:15 28Dec26") << c_sizeError;
    QTest::newRow("empty") << QByteArray() << c_sizeError;
    // From here on the lines have at least 31 bytes, so they pass the size check and fail on their
    // form.
    QTest::newRow("three-digit counter") << QByteArray("001  2.50 N.m = 0.42  10:15 28Dec26") << c_formatError;
    QTest::newRow("no sign") << QByteArray("0001  2.50 N.m  0.42  10:15 28Dec26") << c_formatError;
    // The pattern requires a decimal point in the torque, so "250" is refused rather than read as
    // 250 units.
    QTest::newRow("torque without a point") << QByteArray("0001  250 N.m = 0.42  10:15 28Dec26") << c_formatError;
    QTest::newRow("a line end inside") << line("0001", "2.50") + "\n" << c_formatError;
    // The 37 bytes pass the size check, but the text ends at the zero byte and so lacks the clock
    // time and date.
    QTest::newRow("zero byte inside") << QByteArray("0001  2.50 N.m = 0.42") + QByteArray(1, '\0') + "  10:15 28Dec26" << c_formatError;
    QTest::newRow("garbage") << QByteArray(40, '\xff') << c_formatError;
}

void TestEzTesterListening::aLineThatIsNoResultIsDropped()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, error);
    LogCapture log;
    QVERIFY(dropped(frame));
    const QList<LogCapture::Line> lines = log.linesContaining(error);
    // The valid line that follows the dropped one must not log the error again, hence exactly one.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().message(), error);
}

void TestEzTesterListening::aPresetWithoutBothLimitsDropsEveryLine()
{
    // The maximum is missing while the preset number is not 0, which makes this a configuration
    // error rather than the case without a preset.
    setPreset(3, QVariantMap { { "torqueMin", 2 } });
    LogCapture log;
    m_listening = m_bench.listen(m_tool);
    m_bench.push({ { "frame", line("0001", "2.50") } });
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(c_presetError), StationTest::c_eventuallyMs);
    // The logged id is not that of the subscription itself but the parent id it carries in its
    // parameters.
    const quint64 instructionId = m_bench.sent().at(0).message.body.value("instructionParameters").toMap()
                                      .value("parentInstructionId").toULongLong();
    QCOMPARE(log.linesContaining(c_presetError).first().message(), c_presetError + QStringLiteral(" %1").arg(instructionId));
    // A preset fixed by the next start takes effect from the next line on.
    setPreset(3, QVariantMap { { "torqueMin", 2 }, { "torqueMax", 3 } });
    m_bench.push({ { "frame", line("0002", "2.50") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(Bench::events(*m_listening).first().value("eventCountNo"), QVariant("0002"));
    // Still one: the second line was judged normally, in the same listening.
    QCOMPARE(log.count(c_presetError), 1);
}

void TestEzTesterListening::aLockedToolDropsLinesWithoutTrace()
{
    // The preset is valid and 2.50 lies inside it, so nothing but the lock can hold the lines
    // back.
    setPreset(3, QVariantMap { { "torqueMin", 2 }, { "torqueMax", 3 } }, true);
    LogCapture log;
    m_listening = m_bench.listen(m_tool);
    // Not even a malformed line is logged while locked.
    m_bench.push({ { "frame", line("0001", "2.50") } });
    // Five bytes would bring a size error if the tool were free.
    m_bench.push({ { "frame", QByteArray("short") } });
    m_bench.push({ { "frame", line("0002", "2.50") } });
    // Looks at all replies, not just events, and gives them 150 ms to show up.
    QVERIFY(!StationTest::waitUntil([&] { return !m_listening->replies.isEmpty(); }, 150));
    // Freed without a new listening: the lock is read at each line.
    m_bench.setProperty(m_tool, QStringLiteral("lock"), false);
    m_bench.push({ { "frame", line("0003", "2.50") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(Bench::events(*m_listening).first().value("eventCountNo"), QVariant("0003"));
    // Both frame errors contain this text, so it catches either one.
    QVERIFY(!log.contains("EZ tester"));
}

void TestEzTesterListening::stopAndStartTighteningLockAndFreeTheListening()
{
    m_listening = m_bench.listen(m_tool);
    QCOMPARE(m_bench.ask("stopTightening", {}).value("lockStatus"), QVariant("locked"));
    // Against the limits 2 - 3 this line would still give an event with status 2, so silence
    // proves the lock and not the judgement.
    m_bench.push({ { "frame", line("0001", "12.50") } });
    QVERIFY(!StationTest::waitUntil([&] { return !Bench::events(*m_listening).isEmpty(); }, 150));

    // The step's next start frees the tool on its program's preset.
    const auto start = m_bench.send("startTightening", { { "program", 3 }, { "locking", 0 } });
    // Two instructions: the subscription and the start's "getPresetData". The stop has sent none.
    QVERIFY(m_bench.waitForSent(2));
    m_bench.answer(m_bench.sent().at(1),
        { { "cmd_success", true }, { "presetData", QVariantMap { { "torqueMin", 12 }, { "torqueMax", 13 } } } });
    // The preset and lock are stored when the device's answer is handled, so the lines must not be
    // pushed before the start has ended.
    QVERIFY(StationTest::waitUntil([&] { return start->ended(); }, StationTest::c_eventuallyMs));
    m_bench.push({ { "frame", line("0002", "13.00") } });
    m_bench.push({ { "frame", line("0003", "13.01") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 2, StationTest::c_eventuallyMs);
    const QList<QVariantMap> events = Bench::events(*m_listening);
    QCOMPARE(events.at(0).value("eventCountNo"), QVariant("0002"));
    QCOMPARE(events.at(0).value("status"), QVariant(1));
    QCOMPARE(events.at(0).value("presetNo"), QVariant(3u));
    // The start's limits have replaced the default 2 - 3, while the listening opened before it
    // goes on.
    QCOMPARE(events.at(0).value("range"), QVariant("12 - 13"));
    QCOMPARE(events.at(1).value("status"), QVariant(2));
}

void TestEzTesterListening::aReplyWithoutFrameIsLogged()
{
    LogCapture log;
    m_listening = m_bench.listen(m_tool);
    // A reply without the "frame" entry.
    m_bench.push({ { "value", 1 } });
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("ERROR: No frame provided for instructionId ="), StationTest::c_eventuallyMs);
    m_bench.push({ { "frame", line("0001", "2.50") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    // The refused reply is logged but does not end the listening, as the event after it shows.
    QVERIFY(!Bench::ended(*m_listening));
}

void TestEzTesterListening::stopListeningEndsBothListenings()
{
    m_listening = m_bench.listen(m_tool);
    m_bench.push({ { "frame", line("0001", "2.50") } });
    QTRY_COMPARE_WITH_TIMEOUT(Bench::events(*m_listening).size(), 1, StationTest::c_eventuallyMs);
    QVERIFY(m_bench.stop(*m_listening) != 0);
    // The step's order ends with a last reply, and the device is told to stop its own.
    QTRY_VERIFY_WITH_TIMEOUT(Bench::ended(*m_listening), StationTest::c_eventuallyMs);
    QVERIFY(m_bench.waitForSent(2));
    const Sent stop = m_bench.sent().at(1);
    QCOMPARE(stop.name, QStringLiteral("stopListening"));
    // The stop names the order of the subscription on the device, not the order of the step.
    QCOMPARE(stop.parameters.value("orderId").toULongLong(), m_bench.listenOrder());
    // Taken after the last reply has come, so that any growth can be put down to the line pushed
    // next.
    const int before = m_listening->replies.size();
    m_bench.push({ { "frame", line("0002", "2.50") } });
    QVERIFY(!StationTest::waitUntil([&] { return m_listening->replies.size() > before; }, 150));
}

QTEST_GUILESS_MAIN(TestEzTesterListening)
#include "tst_eztester_listening.moc"
