#include "scripted_wrench_bench.h"
#include "serial_wrench_bench.h"

#include <stahlwille_timings.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

#include <optional>

namespace Timings = StahlwilleDevice::Timings;
using StahlwilleTest::ScriptedWrenchBench;
using StahlwilleTest::SerialWrenchBench;

namespace {
const QByteArray c_programFrame("W7STA,0020000,+0001000,-0001000,0005000,0300,+0050,-0050\r");
} // namespace

/*
 * The Stahlwille device over the real serial driver, both loaded from
 * their files by the real manager, the driver's device found through the
 * real USB device service on a pseudo-terminal whose master side the
 * wrench simulator holds: a wrench made ready as the Stahlwille tool does
 * it, checked, reset, programmed and locked.
 */
class TestStahlwilleEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aWrenchIsCheckedResetProgrammedAndLocked();
    void aSilentWrenchFailsTheCheck();
    void anotherFramesAcknowledgementConfirmsNothing();

private:
    //! Runs \a command to its outcome (a reply whose \a success or "failed" is true), then stops it.
    QVariantMap runToOutcome(const QString &command, const QVariantMap &parameters, const QString &success);

    StahlwilleTest::SerialWrenchBench m_bench;
    QUuid m_device = QUuid::createUuid();
    std::optional<StationTimings::Override> m_slowChecks;
};

void TestStahlwilleEndToEnd::initTestCase()
{
    // One query must be enough however slow the machine: no second one comes while the first is answered.
    m_slowChecks.emplace(StationTimings::Override::Entries { { Timings::checkInterval, StationTest::c_eventuallyMs } });
    const QVariantMap presets { { "3",
        QVariantMap { { "targetTorque", 20 }, { "startTorque", 5 }, { "angle", 30 }, { "torqueTol", 1 },
            { "angleTol", 5 }, { "priority", "torque" } } } };
    QVERIFY(m_bench.start(m_device, { { QStringLiteral("presets"), presets } }));
}

void TestStahlwilleEndToEnd::cleanupTestCase()
{
    m_slowChecks.reset();
}

QVariantMap TestStahlwilleEndToEnd::runToOutcome(
    const QString &command, const QVariantMap &parameters, const QString &success)
{
    const auto exchange = m_bench.station().send(m_device, command, parameters);
    QVariantMap outcome;
    StationTest::waitUntil([&] {
        for (const QVariantMap &reply : exchange->replies)
            if (reply.value(success).toBool() || reply.value(QStringLiteral("failed")).toBool()) {
                outcome = reply;
                return true;
            }
        return false;
    });
    if (!m_bench.station().stopAndWait(exchange))
        return {};
    return outcome;
}

void TestStahlwilleEndToEnd::aWrenchIsCheckedResetProgrammedAndLocked()
{
    const QString doneOk = QStringLiteral("doneOk");
    const QString cmdSuccess = QStringLiteral("cmd_success");
    const QVariantList success { true, false };
    const QVariantMap serial { { QStringLiteral("serialId"), QStringLiteral("W7") } };
    QVariantMap program = serial;
    program.insert(QStringLiteral("program"), 3);
    QVariantMap lock = serial;
    lock.insert(QStringLiteral("lock"), true);

    QCOMPARE(ScriptedWrenchBench::flags(runToOutcome(QStringLiteral("checkConnectionWithSerial"), serial, doneOk), doneOk),
        success);
    QCOMPARE(ScriptedWrenchBench::flags(runToOutcome(QStringLiteral("setInitConfig"), serial, doneOk), doneOk), success);
    QCOMPARE(ScriptedWrenchBench::flags(runToOutcome(QStringLiteral("setProgram"), program, cmdSuccess), cmdSuccess),
        success);
    QCOMPARE(ScriptedWrenchBench::flags(runToOutcome(QStringLiteral("setLock"), lock, doneOk), doneOk), success);

    // Every frame reached the wrench once, in the order sent.
    QCOMPARE(m_bench.wrench().received(), QByteArray("W7BAT\rW7DEL\r") + c_programFrame + "W7LCK\r");

    // The tightening that follows is reported under the program the wrench took.
    m_bench.wrench().queueRecord("0,125,200,10,-3,30,30,5,-5,0,1001,ok,M,T,NM");
    const auto listening = m_bench.station().send(m_device, QStringLiteral("listenEventsData"), serial);
    QVERIFY(StationTest::waitUntil([&] {
        return !listening->replies.isEmpty() && listening->replies.last().contains(QStringLiteral("eventData"));
    }));
    const QVariantMap event = listening->replies.last().value(QStringLiteral("eventData")).toMap();
    QCOMPARE(event.value(QStringLiteral("presetNo")).toInt(), 3);
    QCOMPARE(event.value(QStringLiteral("timestamp")).toInt(), 1001);
    QVERIFY(m_bench.station().stopAndWait(listening));
}

void TestStahlwilleEndToEnd::aSilentWrenchFailsTheCheck()
{
    const int intervalMs = 200;
    const StationTimings::Override shortChecks { { Timings::checkInterval, intervalMs } };
    m_bench.wrench().clearReceived();
    m_bench.wrench().setAnswer("BAT", {});
    QElapsedTimer clock;
    clock.start();

    const QVariantMap outcome = runToOutcome(QStringLiteral("checkConnectionWithSerial"),
        { { QStringLiteral("serialId"), QStringLiteral("W7") } }, QStringLiteral("doneOk"));
    QCOMPARE(ScriptedWrenchBench::flags(outcome, QStringLiteral("doneOk")), (QVariantList { false, true }));
    QVERIFY(clock.elapsed() >= 5 * intervalMs * 9 / 10);
    QCOMPARE(m_bench.wrench().count("BAT"), 5);
}

void TestStahlwilleEndToEnd::anotherFramesAcknowledgementConfirmsNothing()
{
    const QVariantList success { true, false };
    const QVariantMap serial { { QStringLiteral("serialId"), QStringLiteral("W7") } };
    QCOMPARE(ScriptedWrenchBench::flags(runToOutcome(QStringLiteral("setInitConfig"), serial, QStringLiteral("doneOk")),
                 QStringLiteral("doneOk")),
        success);
    const StationTimings::Override shortConfirmation { { Timings::confirmation, 1500 } };
    m_bench.wrench().clearReceived();
    // This wrench does not take the lock: it never answers "LCK".
    m_bench.wrench().setAnswer("LCK", {});

    QVariantMap lock = serial;
    lock.insert(QStringLiteral("lock"), true);
    const auto locking = m_bench.station().send(m_device, QStringLiteral("setLock"), lock);
    QVERIFY(m_bench.wrench().waitForCommand("LCK", 1));
    // The tightening listening starts while the lock waits: the wrench acknowledges its "CLR".
    const auto listening = m_bench.station().send(m_device, QStringLiteral("listenEventsData"), serial);

    QVariantMap outcome;
    QVERIFY(StationTest::waitUntil([&] {
        for (const QVariantMap &reply : locking->replies)
            if (reply.value(QStringLiteral("doneOk")).toBool() || reply.value(QStringLiteral("failed")).toBool()) {
                outcome = reply;
                return true;
            }
        return false;
    }));
    // That "OK" answered the "CLR", not the lock: the lock is not reported as taken.
    QCOMPARE(ScriptedWrenchBench::flags(outcome, QStringLiteral("doneOk")), (QVariantList { false, true }));
    QVERIFY(m_bench.station().stopAndWait(locking));
    // The "CLR" went out once the lock had its outcome, and the listening took its acknowledgement.
    QVERIFY(m_bench.wrench().waitForCommand("CLR", 1));
    const QByteArray received = m_bench.wrench().received();
    QVERIFY2(received.indexOf("W7LCK\r") < received.indexOf("W7CLR\r"), received.constData());
    m_bench.wrench().queueRecord("0,125,200,10,-3,30,30,5,-5,0,2002,ok,M,T,NM");
    QVERIFY(StationTest::waitUntil([&] { return !SerialWrenchBench::events(*listening).isEmpty(); }));
    QCOMPARE(SerialWrenchBench::events(*listening).first().value(QStringLiteral("timestamp")).toInt(), 2002);
    QVERIFY(m_bench.station().stopAndWait(listening));

    m_bench.wrench().setAnswer("LCK", { "W7OK" });
}

QTEST_GUILESS_MAIN(TestStahlwilleEndToEnd)
#include "tst_stahlwille_end_to_end.moc"
