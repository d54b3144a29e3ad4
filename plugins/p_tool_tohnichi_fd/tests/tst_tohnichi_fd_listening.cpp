/*
 * Plays the receiver below a running "startListening" order: a test unlocks the tool with a
 * preset, opens the listening, feeds in receiver lines and then reads the events reported upwards
 * and the sendJudgement instructions sent downwards. Those instructions need an answer, which
 * judgements() gives while it collects them, so polling it is part of keeping the order alive. Its
 * counter m_answered refers to the bench's list of sent instructions, and init() resets both
 * together. cleanup() stops the listening after each test or data row, so the next one opens its
 * own.
 */
#include <tohnichi_tool_bench.h>

#include <test_support/log_capture.h>

#include <QtTest>

using namespace TohnichiTest;

namespace {

const QUuid c_pluginId(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}"));
// The marker's torque of 11 lies inside these limits, so a marker judged against either preset has
// an acceptable torque.
const QVariantMap c_torquePreset { { "torqueMin", 10 }, { "torqueMax", 12 } };
const QVariantMap c_anglePreset { { "torqueMin", 10 }, { "torqueMax", 12 }, { "angleMin", 30 }, { "angleMax", 60 } };

//! A torque-only line of the wrench \a serial.
QByteArray fdd(const QByteArray &torque, const QByteArray &tag, const QByteArray &serial = "WR-01")
{
    // Seven fields, six commas. The serial is the fifth field and the tag the last.
    return "FDD,01," + torque + ",N.m," + serial + ",x," + tag;
}

//! A torque-and-angle line.
QByteArray fddad(const QByteArray &torque, const QByteArray &angle, const QByteArray &tag,
    const QByteArray &serial = "WR-01")
{
    // The angle sits before the serial and moves it to the sixth field, so the tool has to know
    // the line's kind before it can pick out the serial.
    return "FDDAD,01," + torque + ",N.m," + angle + "," + serial + ",x," + tag;
}

using Judgement = QPair<int, int>;

} // namespace

/*
 * The FD tool's "startListening" above a scripted MFD receiver: which
 * receiver lines become events, the verdict against the virtual preset,
 * and what the wrench is told back.
 *
 * A line that gives no event or no judgement is followed by a marker line
 * that gives both: the tool handles the lines in order, so once the
 * marker's event and judgement are in, anything the first line caused is
 * in too.
 */
class TestTohnichiFdListening : public QObject
{
    Q_OBJECT

private:
    //! Sends the OK marker line \a tag with the id \a frameId.
    void marker(const QByteArray &tag, int frameId) { m_bench.line(fdd("11", tag), frameId); }
    //! The judgements the device received since the listening opened, each answered.
    QList<Judgement> judgements();
    bool waitForJudgements(int count);
    //! A tool element with the given \a parameters, unlocked on \a preset, listening.
    QUuid addListeningTool(const QVariantMap &parameters, const QVariantMap &preset);

    TohnichiToolBench m_bench { QStringLiteral("plgn_tool_tohnichi_fd"), c_pluginId };
    QUuid m_tool;
    // How many of the sendJudgement instructions in the bench's list have been answered. It has to
    // go back to 0 whenever that list is cleared: left at 2, the next test's first two judgements
    // would get no answer.
    int m_answered = 0;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listensToTheDevice();
    void eachClickIsJudged_data();
    void eachClickIsJudged();
    void repeatedDeliveriesGiveOneEvent();
    void theFirstLineIsTaken();
    void wrongSerial_data();
    void wrongSerial();
    void anUnconfiguredSerialFailsEveryClick();
    void lockedClicksLeaveNoTrace();
    void malformedRepliesGiveNoEvent_data();
    void malformedRepliesGiveNoEvent();
    void stopEndsTheOrderAndTheDevicesListening();
    void aDeviceThatFailsTheListeningEndsIt_data();
    void aDeviceThatFailsTheListeningEndsIt();
    void aFailedJudgementLeavesTheListeningRunning_data();
    void aFailedJudgementLeavesTheListeningRunning();
};

void TestTohnichiFdListening::initTestCase()
{
    QVERIFY(m_bench.start());
    // "serial" is what the tool compares with the serial in a line; "serialNumber" and
    // "validityDate" are only passed through into the events.
    m_tool = m_bench.addTool({ { "name", "FD1" },
        { "parameters", QVariantMap { { "serial", "WR-01" }, { "serialNumber", "SN-4" }, { "validityDate", "2030-01-31" } } } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestTohnichiFdListening::init()
{
    // Joined again each time, because some tests put a tool of their own on the bus and the shared
    // one has to be the partner again.
    QVERIFY(m_bench.joinBus(m_tool));
    m_bench.clearSent();
    m_answered = 0;
}

void TestTohnichiFdListening::cleanup()
{
    // Qt Test calls this after a failed row as well. It also runs where the order has already
    // ended, so the bench's stop has to succeed with nothing left to stop.
    QVERIFY(m_bench.stopListening());
}

void TestTohnichiFdListening::cleanupTestCase()
{
    m_bench.leaveBus();
}

QList<Judgement> TestTohnichiFdListening::judgements()
{
    QList<Judgement> found;
    const QList<Sent> sent = m_bench.sentNamed(QStringLiteral("sendJudgement"));
    // The list is walked from its start on each call, and the size after the append is the entry's
    // number counted from 1. With m_answered at 1 and two instructions sent, entry 1 is skipped (1
    // > 1 is false) and entry 2 is answered (2 > 1), so none gets a second answer.
    for (const Sent &instruction : sent) {
        found.append({ instruction.parameters.value("torque").toInt(), instruction.parameters.value("angle").toInt() });
        // An unanswered judgement would end the listening once its time-out passed.
        if (found.size() > m_answered) {
            m_bench.answer(instruction, { { "doneOk", true } });
            ++m_answered;
        }
    }
    return found;
}

bool TestTohnichiFdListening::waitForJudgements(int count)
{
    // Each poll goes through judgements() and so answers what has come in. More than count also
    // satisfies the wait; tests that need an exact number compare the size afterwards.
    return StationTest::waitUntil([&] { return judgements().size() >= count; }, StationTest::c_eventuallyMs);
}

QUuid TestTohnichiFdListening::addListeningTool(const QVariantMap &parameters, const QVariantMap &preset)
{
    const QUuid tool = m_bench.addTool({ { "name", "FD2" }, { "parameters", parameters } });
    // The steps depend on their order and stop at the first failure: unlock() names no tool, so
    // the new one has to be on the bus before. The null id returned then is what the caller
    // checks.
    if (tool.isNull() || !m_bench.joinBus(tool) || !m_bench.unlock(preset) || !m_bench.listen(tool))
        return {};
    return tool;
}

void TestTohnichiFdListening::listensToTheDevice()
{
    QVERIFY(m_bench.listen(m_tool));
    const Sent &listening = m_bench.listenInstruction();
    QCOMPARE(listening.parameters, QVariantMap({ { "subscription", true } }));
    // The device has this long to acknowledge the listening; the "silent" row of
    // aDeviceThatFailsTheListeningEndsIt() waits for it to pass.
    QCOMPARE(listening.replyTimeout, 4000);
}

void TestTohnichiFdListening::eachClickIsJudged_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QList<Judgement>>("sentBack");

    // Builds the complete event expected for the line with id 7. Status 1 is OK and 2 is not OK,
    // and convertedTorque is the line's torque times 100, so 11.25 becomes 1125. Entries in more
    // are added to the common ones or replace them.
    const auto event = [](int status, int torque, const QVariantMap &more = {}) {
        QVariantMap map { { "status", status }, { "convertedTorque", torque }, { "presetNo", 2u },
            { "eventCountNo", 7 }, { "serialNumber", "SN-4" }, { "validityDate", "2030-01-31" }, { "toolName", "FD1" } };
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };
    const QVariantMap range { { "range", "10 - 12" } };
    using J = QList<Judgement>;

    // A judgement is a torque code and an angle code: 0 inside the limits, 1 above, 2 below. The
    // angle code is -1 for a line without an angle.
    QTest::newRow("inside") << c_torquePreset << fdd("11.25", "0001") << event(1, 1125, range) << J { { 0, -1 } };
    // Both limits belong to the accepted range: 12 and 10 pass, while 12.01 fails as high.
    QTest::newRow("the maximum is OK") << c_torquePreset << fdd("12", "0001") << event(1, 1200, range) << J { { 0, -1 } };
    QTest::newRow("the minimum is OK") << c_torquePreset << fdd("10", "0001") << event(1, 1000, range) << J { { 0, -1 } };
    QTest::newRow("high") << c_torquePreset << fdd("12.01", "0001") << event(2, 1201, range) << J { { 1, -1 } };
    QTest::newRow("low") << c_torquePreset << fdd("9.5", "0001") << event(2, 950, range) << J { { 2, -1 } };
    // Text that is no number reads as -1, which the factor of 100 turns into -100. The click is
    // reported as not OK, but there is nothing to tell the wrench. A real -1 in the line takes the
    // same way, as the next row shows.
    QTest::newRow("no number: no judgement") << c_torquePreset << fdd("abc", "0001") << event(2, -100, range) << J {};
    QTest::newRow("-1: no judgement") << c_torquePreset << fdd("-1", "0001") << event(2, -100, range) << J {};
    QTest::newRow("nan is no torque") << c_torquePreset << fdd("nan", "0001") << event(2, -100, range) << J {};
    // A limit of -1 counts as not set. Without both torque limits the torque is not evaluated:
    // convertedTorque is a plain -1, not -100, and the event has no range.
    QTest::newRow("a limit missing")
        << QVariantMap { { "torqueMin", -1 }, { "torqueMax", 12 } } << fdd("11", "0001") << event(2, -1) << J {};
    // The preset has both pairs of limits and the torque pair makes the range. The angle limits
    // play no part in judging a torque-only line, so the angle code stays -1.
    QTest::newRow("angle limits make the range")
        << QVariantMap { { "torqueMin", 10 }, { "torqueMax", 12 }, { "angleMin", 20 }, { "angleMax", 40 } }
        << fdd("11", "0001") << event(1, 1100, range) << J { { 0, -1 } };
    // Here the angle pair fills in as the range, but the torque still has nothing to be compared
    // with, so the click fails without a judgement.
    QTest::newRow("the range without torque limits")
        << QVariantMap { { "angleMin", 20 }, { "angleMax", 40 } } << fdd("11", "0001")
        << event(2, -1, { { "range", "20 - 40" } }) << J {};
    // Only the leading digits of the angle count: "045deg" is 45, inside 30 to 60.
    QTest::newRow("torque and angle inside")
        << c_anglePreset << fddad("11", "045deg", "0001") << event(1, 1100, { { "snugTorqueAngle", 45 }, { "range", "10 - 12" } })
        << J { { 0, 0 } };
    // The fraction is cut off, not rounded: "61.9" becomes 61, which is still above 60.
    QTest::newRow("angle high") << c_anglePreset << fddad("11", "61.9", "0001")
                                << event(2, 1100, { { "snugTorqueAngle", 61 }, { "range", "10 - 12" } })
                                << J { { 0, 1 } };
    // Both values are judged independently, so the wrench is told low for each: 9.99 is under 10
    // and 29 under 30.
    QTest::newRow("torque low, angle low") << c_anglePreset << fddad("9.99", "029", "0001")
                                           << event(2, 999, { { "snugTorqueAngle", 29 }, { "range", "10 - 12" } })
                                           << J { { 2, 2 } };
    // Without a leading digit the angle reads as -1. The torque is still reported as 1100, but the
    // click is not OK and no judgement goes out, not even for the torque.
    QTest::newRow("an angle that is no number")
        << c_anglePreset << fddad("11", "x45", "0001")
        << event(2, 1100, { { "snugTorqueAngle", -1 }, { "range", "10 - 12" } }) << J {};
    // A torque-and-angle line needs all four limits. With only the torque pair set, neither value
    // is evaluated and both read -1, although the range can still be shown.
    QTest::newRow("torque and angle, a limit missing")
        << c_torquePreset << fddad("11", "045", "0001") << event(2, -1, { { "snugTorqueAngle", -1 }, { "range", "10 - 12" } })
        << J {};
    // The limit is far below 1 but still a limit: as an integer it is 0 and not -1, so the test
    // counts on a judgement for the marker too.
    QTest::newRow("small limits in exponent form")
        << QVariantMap { { "torqueMin", 0.000015 }, { "torqueMax", 1200 } } << fdd("11", "0001")
        << event(1, 1100, { { "range", "1.5e-05 - 1200" } }) << J { { 0, -1 } };
}

void TestTohnichiFdListening::eachClickIsJudged()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QByteArray, frame);
    QFETCH(QVariantMap, expected);
    QFETCH(QList<Judgement>, sentBack);

    QVERIFY(m_bench.unlock(preset));
    QVERIFY(m_bench.listen(m_tool));
    m_bench.line(frame, 7);
    // The marker is judged against the same preset; only its arrival matters here.
    marker("MARK", 8);
    QVERIFY(m_bench.waitForEvents(2));
    // Compares the whole map, so an entry too many fails as well; that is how a row without a
    // range checks that none is given.
    QCOMPARE(m_bench.events().first(), expected);
    // The marker gets a judgement only if the preset has a torque minimum other than -1. For
    // "inside" that makes 1 + 1 = 2, for "no number" 0 + 1 = 1 and for "a limit missing" 0 + 0 =
    // 0.
    QVERIFY(waitForJudgements(sentBack.size() + (preset.value("torqueMin", -1).toInt() == -1 ? 0 : 1)));
    QList<Judgement> got = judgements();
    if (preset.value("torqueMin", -1).toInt() != -1)
        got.removeLast();
    QCOMPARE(got, sentBack);
}

void TestTohnichiFdListening::repeatedDeliveriesGiveOneEvent()
{
    QVERIFY(m_bench.unlock(c_torquePreset));
    QVERIFY(m_bench.listen(m_tool));
    m_bench.line(fdd("11", "0001"), 3);
    // The device's keep-alive repeats its last reply.
    m_bench.line(fdd("11", "0001"), 3);
    // The same click delivered once more under a new id.
    m_bench.line(fdd("11.5", "0001"), 4);
    marker("MARK", 5);
    QVERIFY(m_bench.waitForEvents(2));
    const QList<QVariantMap> events = m_bench.events();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).value("eventCountNo"), QVariant(3));
    QCOMPARE(events.at(0).value("convertedTorque"), QVariant(1100));
    QCOMPARE(events.at(1).value("eventCountNo"), QVariant(5));
    QVERIFY(waitForJudgements(2));
    // The dropped deliveries are not judged either: one judgement for the click and one for the
    // marker.
    QCOMPARE(judgements().size(), 2);
}

void TestTohnichiFdListening::theFirstLineIsTaken()
{
    QVERIFY(m_bench.unlock(c_torquePreset));
    QVERIFY(m_bench.listen(m_tool));
    // A first line numbered 0, with an empty tag: nothing was taken before it.
    m_bench.line("FDD,01,11,N.m,WR-01,x,", 0);
    QVERIFY(m_bench.waitForEvents(1));
    QCOMPARE(m_bench.events().first().value("eventCountNo"), QVariant(0));
    QCOMPARE(m_bench.events().first().value("status"), QVariant(1));
}

void TestTohnichiFdListening::wrongSerial_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<Judgement>("sentBack");

    // The torque of 11 lies within the limits in these rows, so the low verdict comes from the
    // serial alone. The comparison is exact: letter case and a trailing blank both count. The
    // angle code is 2 only for a line that has an angle.
    QTest::newRow("letter case differs") << fdd("11", "0001", "wr-01") << false << Judgement { 2, -1 };
    QTest::newRow("another wrench, torque and angle") << fddad("11", "045", "0001", "WR-02") << false << Judgement { 2, 2 };
    QTest::newRow("a blank more") << fdd("11", "0001", "WR-01 ") << false << Judgement { 2, -1 };
    QTest::newRow("ignored by the receiver") << fdd("11", "0001", "wr-01") << true << Judgement { 2, -1 };
}

void TestTohnichiFdListening::wrongSerial()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, ignore);
    QFETCH(Judgement, sentBack);

    QVERIFY(m_bench.unlock(c_anglePreset));
    QVERIFY(m_bench.listen(m_tool));
    m_bench.line(frame, 7, ignore);
    marker("MARK", 8);
    // An ignored line gives no event, so the only one to wait for is the marker's, with id 8.
    QVERIFY(m_bench.waitForEvents(ignore ? 1 : 2));
    const QList<QVariantMap> events = m_bench.events();
    if (ignore) {
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value("eventCountNo"), QVariant(8));
    } else {
        QCOMPARE(events.first().value("status"), QVariant(2));
        QCOMPARE(events.first().value("abstract"), QVariant(QStringLiteral("Status: WRONG SERIAL")));
        QCOMPARE(events.first().value("range"), QVariant(QStringLiteral("10 - 12")));
    }
    // The wrench is told low in either case.
    QVERIFY(waitForJudgements(2));
    QCOMPARE(judgements().first(), sentBack);
}

void TestTohnichiFdListening::anUnconfiguredSerialFailsEveryClick()
{
    StationTest::LogCapture log;
    QVERIFY(!addListeningTool({}, c_torquePreset).isNull());
    // The line's serial is empty and so is the configured one. They would compare equal, yet the
    // click has to fail: a missing configuration never matches.
    m_bench.line(fdd("11", "0001", ""), 1);
    QVERIFY(m_bench.waitForEvents(1));
    QCOMPARE(m_bench.events().first().value("abstract"), QVariant(QStringLiteral("Status: WRONG SERIAL")));
    QCOMPARE(m_bench.events().first().value("toolName"), QVariant(QStringLiteral("FD2")));
    // The capture spans the tool's creation, its start and the click, and over all of that the
    // error may appear only once.
    QCOMPARE(log.count(QStringLiteral("ERROR: Serial number not provided in configuration")), 1);
    QVERIFY(waitForJudgements(1));
    QCOMPARE(judgements(), QList<Judgement>({ { 2, -1 } }));
}

void TestTohnichiFdListening::lockedClicksLeaveNoTrace()
{
    // A tool of its own is needed, since the shared one has been unlocked by the tests before and
    // would not show the lock a new tool starts with.
    const QUuid fresh = m_bench.addTool({ { "name", "FD3" }, { "parameters", QVariantMap { { "serial", "WR-01" } } } });
    QVERIFY(!fresh.isNull());
    QVERIFY(m_bench.joinBus(fresh));
    StationTest::LogCapture log;
    // Never started: locked.
    QVERIFY(m_bench.listen(fresh));
    m_bench.line(fdd("11", "0001"), 1);
    // On an unlocked tool a line without commas is logged as an unsupported frame. The final count
    // of 0 errors therefore shows that the lock is looked at before the line is taken apart.
    m_bench.line("garbage", 2);
    QVERIFY(m_bench.unlock(c_torquePreset));
    // The first line after the unlock may carry an id a locked line had.
    m_bench.line(fdd("11", "0002"), 2);
    QVERIFY(m_bench.waitForEvents(1));
    QCOMPARE(m_bench.events().size(), 1);
    QCOMPARE(m_bench.events().first().value("eventCountNo"), QVariant(2));

    // Locks the tool in the middle of the listening without ending it: the line with id 5 below is
    // reported although nobody has opened a new listening.
    const auto stop = m_bench.send(QStringLiteral("stopTightening"), {});
    QVERIFY(StationTest::waitUntil([&] { return stop->ended(); }, StationTest::c_eventuallyMs));
    QCOMPARE(stop->replies.first().value("lockStatus"), QVariant(QStringLiteral("locked")));
    m_bench.line(fdd("11", "0003"), 3);
    m_bench.line("garbage", 4);
    // Taken while the tool is still locked and compared at the end, once the later line has been
    // handled.
    const QList<QVariantMap> beforeUnlock = m_bench.events();
    QVERIFY(m_bench.unlock(c_torquePreset));
    m_bench.line(fdd("11", "0004"), 5);
    QVERIFY(m_bench.waitForEvents(2));
    QCOMPARE(m_bench.events().size(), 2);
    QCOMPARE(m_bench.events().last().value("eventCountNo"), QVariant(5));
    QCOMPARE(beforeUnlock.size(), 1);
    QVERIFY(waitForJudgements(2));
    QCOMPARE(judgements().size(), 2);
    // Nothing about the locked lines, garbage included.
    QCOMPARE(log.count(QStringLiteral("ERROR")), 0);
}

void TestTohnichiFdListening::malformedRepliesGiveNoEvent_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("logged");

    // Each row stops at a different check: no frame at all, a frame with too few commas (an FDD
    // line has six), and a well-formed line that meets an empty preset.
    QTest::newRow("no frame") << c_torquePreset << QVariantMap { { "frameId", 7 }, { "ignore", false } }
                              << "ERROR: No frame provided for instructionId =";
    QTest::newRow("five commas") << c_torquePreset << QVariantMap { { "frame", "1,OK1,WR-01,x,y,z" }, { "frameId", 7 } }
                                 << "ERROR: Received unsupported frame:";
    QTest::newRow("no comma") << c_torquePreset << QVariantMap { { "frame", "probe" }, { "frameId", 7 } }
                              << "ERROR: Received unsupported frame:";
    QTest::newRow("a program without preset data")
        << QVariantMap() << QVariantMap { { "frame", fdd("11", "0001") }, { "frameId", 7 } }
        << "ERROR: Configuration (preset) is empty. There might be a misconfiguration. instructionId =";
}

void TestTohnichiFdListening::malformedRepliesGiveNoEvent()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QVariantMap, reply);
    QFETCH(QString, logged);

    QVERIFY(m_bench.unlock(preset));
    StationTest::LogCapture log;
    QVERIFY(m_bench.listen(m_tool));
    m_bench.deviceReply(reply);
    // Waiting for the message replaces the marker here: once it is logged, the reply has been
    // handled and the preset may be changed.
    QVERIFY(StationTest::waitUntil([&] { return log.count(logged) == 1; }, StationTest::c_eventuallyMs));
    QCOMPARE(log.linesContaining(logged).first().type, QtCriticalMsg);
    // The listening goes on.
    QVERIFY(m_bench.unlock(c_torquePreset));
    marker("MARK", 8);
    QVERIFY(m_bench.waitForEvents(1));
    QCOMPARE(m_bench.events().size(), 1);
    QCOMPARE(m_bench.events().first().value("eventCountNo"), QVariant(8));
    QVERIFY(waitForJudgements(1));
}

void TestTohnichiFdListening::stopEndsTheOrderAndTheDevicesListening()
{
    QVERIFY(m_bench.unlock(c_torquePreset));
    const auto listening = m_bench.listen(m_tool);
    QVERIFY(listening);
    marker("MARK", 1);
    QVERIFY(m_bench.waitForEvents(1));
    QVERIFY(waitForJudgements(1));
    QVERIFY(m_bench.stopListening());
    QVERIFY(listening->errors.isEmpty());
    // The order ends without an error for whoever started it, and the tool also passes the stop on
    // to the receiver, which would otherwise keep listening.
    QVERIFY(m_bench.waitForNamed(QStringLiteral("stopListening"), 1));
}

void TestTohnichiFdListening::aDeviceThatFailsTheListeningEndsIt_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("unknown command") << "error";
    QTest::newRow("refused") << "refuse";
    // Past the listening's 4000 ms without an acknowledgement.
    QTest::newRow("silent") << "silent";
}

void TestTohnichiFdListening::aDeviceThatFailsTheListeningEndsIt()
{
    QFETCH(QString, device);

    // Sent directly, so that the device's answer to listenEventsData is left to the branches
    // below. "silent" matches neither of them and sends nothing.
    const auto listening = m_bench.send(QStringLiteral("startListening"), {}, true);
    QVERIFY(m_bench.waitForNamed(QStringLiteral("listenEventsData"), 1));
    const Sent asked = m_bench.sentNamed(QStringLiteral("listenEventsData")).first();
    if (device == QLatin1String("error"))
        m_bench.device().error(m_tool, asked.message.id, int(IMessenger::CeUnknownCommand));
    else if (device == QLatin1String("refuse"))
        m_bench.device().acknowledgeInstruction(asked.message, 0);
    // The limit of 10000 leaves room for the 4000 ms that the silent device uses up first.
    QVERIFY(StationTest::waitUntil(
        [&] { return !listening->replies.isEmpty() && listening->replies.last().contains("orderFinished"); }, 10000));
    QCOMPARE(listening->replies.last().value("doneOk"), QVariant(false));
    for (const QVariantMap &reply : listening->replies)
        QVERIFY(!reply.contains("eventData"));
}

void TestTohnichiFdListening::aFailedJudgementLeavesTheListeningRunning_data()
{
    // Silence is not among the rows, as an unanswered judgement does end the listening after its
    // time-out. An error or a refusal counts as an answer.
    QTest::addColumn<QString>("device");
    QTest::newRow("answered with an Error") << "error";
    QTest::newRow("refused") << "refuse";
}

void TestTohnichiFdListening::aFailedJudgementLeavesTheListeningRunning()
{
    QFETCH(QString, device);
    QVERIFY(m_bench.unlock(c_torquePreset));
    const auto listening = m_bench.listen(m_tool);
    QVERIFY(listening);

    // The wrench's display is not told: the click is still reported.
    m_bench.line(fdd("11", "0001"), 1);
    // Waits by name and not with waitForJudgements(), which would answer the instruction with
    // doneOk before the row's failure could be sent.
    QVERIFY(m_bench.waitForNamed(QStringLiteral("sendJudgement"), 1));
    const Sent judgement = m_bench.sentNamed(QStringLiteral("sendJudgement")).first();
    if (device == QLatin1String("error"))
        m_bench.device().error(m_tool, judgement.message.id, int(IMessenger::CeGeneralError));
    else
        m_bench.device().acknowledgeInstruction(judgement.message, 0);
    // Counts the failed judgement as answered, so that judgements() skips it and answers only the
    // next click's.
    m_answered = 1;
    QVERIFY(m_bench.waitForEvents(1));

    // The next click is judged and reported as well: the listening runs on.
    marker("0002", 2);
    QVERIFY(waitForJudgements(2));
    QVERIFY(m_bench.waitForEvents(2));
    QCOMPARE(m_bench.events().at(1).value("status"), QVariant(1));
    // An order that had ended would have said so with orderFinished in one of its replies.
    for (const QVariantMap &reply : listening->replies)
        QVERIFY(!reply.contains("orderFinished"));
}

QTEST_GUILESS_MAIN(TestTohnichiFdListening)
#include "tst_tohnichi_fd_listening.moc"
