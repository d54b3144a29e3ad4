/*
 * Follows a "setProgram" order from the configured preset to the frame written, and from the
 * wrench's bytes to the reply. Most tests begin with startProgram(), which returns once the
 * scripted driver has recorded a write; they then deliver bytes, wait for the reply and stop the
 * exchange. All of them use one device and its one driver, so recorded calls must be cleared
 * between orders and a changed driver answer must be put back. The device also remembers the last
 * program taken, which is why the test of that value first has one confirmed.
 */
#include "scripted_wrench_bench.h"

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;
using StahlwilleTest::ScriptedWrenchBench;

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_setProgram = QStringLiteral("setProgram");
// What flags() must yield for a successful reply; a refusal is the exact reverse.
const QVariantList c_confirmed { true, false };
const QVariantList c_refused { false, true };

// An empty priority leaves the entry out altogether, so the device sees a preset that has none.
QVariantMap preset(double targetTorque, double startTorque, double angle, double torqueTol, double angleTol,
    const QString &priority = QString())
{
    QVariantMap preset { { "targetTorque", targetTorque }, { "startTorque", startTorque }, { "angle", angle },
        { "torqueTol", torqueTol }, { "angleTol", angleTol } };
    if (!priority.isEmpty())
        preset.insert(QStringLiteral("priority"), priority);
    return preset;
}

//! The presets of the device under test, one per frame form.
const QVariantMap c_presets {
    { "1", preset(20, 5, 30, 1, 5, "torque") },
    { "2", preset(20, 5, 30, 1, 5, "ANGLE") },
    { "3", preset(0, 3, 45, 0, 0) },
    { "4", preset(8.25, 0, 0, 0.4, 0) },
    { "5", preset(0, 0, 0, 0, 0) },
    { "6", preset(12.5, 0, 90, 0, 0, "Angle") },
    { "7", preset(0.0005, 0, 0, 0, 0) },
};

} // namespace

/*
 * "setProgram" of the Stahlwille device, loaded from its built file by the
 * real manager over the real bus, above the scripted test driver: the
 * program frame it builds from the device's own preset, the confirmations
 * it takes and those it does not, its time-out, and the program it then
 * records for the tightening data.
 */
class TestStahlwilleProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void thePresetBecomesOneProgramFrame_data();
    void thePresetBecomesOneProgramFrame();
    void confirmationsAndLinesThatAreNone_data();
    void confirmationsAndLinesThatAreNone();
    void aLateConfirmationChangesNothing();
    void onlyATakenProgramBecomesTheCurrentOne();
    void aFrameTheDriverDidNotWriteFailsAtOnce();
    void theStopEndsTheOrderAndItsListening();

private:
    //! Starts "setProgram" for \a program and waits until its frame is written.
    QSharedPointer<DeviceBench::Exchange> startProgram(const QVariant &program);

    ScriptedWrenchBench m_wrenches;
    QUuid m_device;
};

void TestStahlwilleProgram::initTestCase()
{
    QVERIFY(m_wrenches.start());
    m_device = m_wrenches.addWrench({ { QStringLiteral("presets"), c_presets } });
    QVERIFY(!m_device.isNull());
}

// Qt Test calls this before every test function and every data row. Without it startProgram()
// could take the write of an earlier order for its own.
void TestStahlwilleProgram::init()
{
    m_wrenches.driver(m_device).clearRecords();
}

// Gives a null pointer if no write was recorded, so callers check the result first. Orders that
// must not write anything cannot be started this way.
QSharedPointer<DeviceBench::Exchange> TestStahlwilleProgram::startProgram(const QVariant &program)
{
    QVariantMap parameters { { "serialId", "W7" } };
    // An invalid program is left out of the instruction, which tests the default.
    if (program.isValid())
        parameters.insert(QStringLiteral("program"), program);
    const auto exchange = m_wrenches.bench().send(m_device, c_setProgram, parameters);
    if (!m_wrenches.driver(m_device).waitForRecords(QStringLiteral("write"), 1))
        return {};
    return exchange;
}

void TestStahlwilleProgram::thePresetBecomesOneProgramFrame_data()
{
    QTest::addColumn<QVariant>("program");
    QTest::addColumn<QByteArray>("frame");

    // Torques are sent times 1000 in seven digits and angles times 10 in four. For preset 1 the
    // target torque 20 gives 0020000, its tolerance 1 gives +0001000 and -0001000, the start
    // torque 5 gives 0005000, the angle 30 gives 0300 and its tolerance 5 gives +0050 and -0050.
    const QByteArray first("W7STA,0020000,+0001000,-0001000,0005000,0300,+0050,-0050\r");
    QTest::newRow("torque first") << QVariant(1) << first;
    QTest::newRow("no program is the first") << QVariant() << first;
    QTest::newRow("program as text") << QVariant("1") << QByteArray("W7STA,0020000,+0001000,-0001000,0005000,0300,+0050,-0050\r");
    // The same numbers as preset 1 with the priority "ANGLE": the start torque and the angle now
    // lead, and the target torque follows with its tolerance. Upper case is accepted here.
    QTest::newRow("angle first") << QVariant(2) << QByteArray("W7SAT,0005000,0300,+0050,-0050,0020000,+0001000,-0001000\r");
    // Without a target torque only the start torque 3 and the angle 45 are sent; tolerances of 0
    // leave their fields out.
    QTest::newRow("angle only") << QVariant(3) << QByteArray("W7SEA,0003000,0450\r");
    QTest::newRow("torque only") << QVariant(4) << QByteArray("W7SET,0008250,+0000400,-0000400\r");
    // Preset 6 has a start torque of 0, so the target 12.5 takes its place and 0012500 appears
    // twice.
    QTest::newRow("start torque is the target") << QVariant(6) << QByteArray("W7SAT,0012500,0900,0012500\r");
    // 0.0005 times 1000 is 0.5, which must become 1 and not 0.
    QTest::newRow("a half rounds up") << QVariant(7) << QByteArray("W7SET,0000001\r");
}

void TestStahlwilleProgram::thePresetBecomesOneProgramFrame()
{
    QFETCH(QVariant, program);
    QFETCH(QByteArray, frame);
    ScriptedDriver &driver = m_wrenches.driver(m_device);

    const auto exchange = startProgram(program);
    QVERIFY(exchange);

    // The listening is there before the frame goes out, so no answer is missed.
    const QList<ScriptedDriver::Record> records = driver.records();
    // Exactly two calls: the listening and a single write. The order of the records is the order
    // in which the driver was called.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).command, QStringLiteral("listenEventsData"));
    QCOMPARE(records.at(0).parameters, (QVariantMap { { "validator", "program" } }));
    QCOMPARE(records.at(0).replyTimeout, 2000);
    QCOMPARE(records.at(1).command, QStringLiteral("write"));
    QCOMPARE(records.at(1).parameters, (QVariantMap { { "frame", frame } }));
    QCOMPARE(records.at(1).replyTimeout, 2000);
    // No answer was delivered, so the order is still waiting and has to be ended here.
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
}

void TestStahlwilleProgram::confirmationsAndLinesThatAreNone_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<bool>("confirmed");

    // The bytes are collected until a line end comes, so a confirmation may arrive split.
    QTest::newRow("OK in two pieces") << QList<QByteArray> { "W7O", "K\r" } << true;
    // "ParseOK" may be followed by more text, whereas "OK" has to be the whole rest of the line.
    QTest::newRow("ParseOK with its text") << QList<QByteArray> { "W7ParseOK 3\r\n" } << true;
    // Empty lines, the line of W8 and even this wrench's own NOK are passed over, and the OK after
    // them still counts. A bare '\n' ends a line as well.
    QTest::newRow("after other lines") << QList<QByteArray> { "\r\nW8OK\rW7NOK\n", "W7OK\n" } << true;
    QTest::newRow("a trailing blank") << QList<QByteArray> { "W7OK \r" } << false;
    QTest::newRow("OKAY") << QList<QByteArray> { "W7OKAY\r" } << false;
    QTest::newRow("NOK") << QList<QByteArray> { "W7NOK\r" } << false;
    QTest::newRow("another wrench") << QList<QByteArray> { "W8OK\r" } << false;
    // Without a line end the text is never taken as a line, although it reads "W7OK".
    QTest::newRow("no line end") << QList<QByteArray> { "W7OK" } << false;
}

void TestStahlwilleProgram::confirmationsAndLinesThatAreNone()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, confirmed);

    const auto exchange = startProgram(1);
    QVERIFY(exchange);
    // Bytes delivered before the listening is open would reach nobody.
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    for (const QByteArray &piece : pieces)
        QCOMPARE(m_wrenches.deliver(m_device, piece), 1);

    // A NOK does not end the wait, so in the refused rows the reply comes only when the order
    // times out.
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    const QList<QVariantMap> replies = ScriptedWrenchBench::distinctReplies(*exchange);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(ScriptedWrenchBench::flags(replies.first(), c_cmdSuccess), confirmed ? c_confirmed : c_refused);
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
}

void TestStahlwilleProgram::aLateConfirmationChangesNothing()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    // Started before the order is sent, so the measured time covers the whole wait for a
    // confirmation.
    QElapsedTimer clock;
    clock.start();
    const auto exchange = startProgram(1);
    QVERIFY(exchange);

    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    // The order must hold out longer than the 2000 ms reply time-out it gives to the driver calls.
    QVERIFY(clock.elapsed() >= 2850);
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_cmdSuccess), c_refused);
    // The failure stands: the listening is given up, a late OK reaches nothing.
    QVERIFY(driver.waitForRecords(QStringLiteral("stopListening"), 1));
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    // The number of listenings reached is not checked, since none is left to take the line.
    m_wrenches.deliver(m_device, "W7OK\r");

    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    // Goes through every reply, so a success sent after the failure would be noticed.
    for (const QVariantMap &reply : exchange->replies)
        QCOMPARE(ScriptedWrenchBench::flags(reply, c_cmdSuccess), c_refused);
}

void TestStahlwilleProgram::onlyATakenProgramBecomesTheCurrentOne()
{
    const QString current = QStringLiteral("currentProgId");
    const auto taken = startProgram(3);
    QVERIFY(taken);
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    m_wrenches.deliver(m_device, "W7ParseOK\r");
    QVERIFY(m_wrenches.bench().waitForReplies(taken, 1));
    QCOMPARE(ScriptedWrenchBench::flags(taken->replies.first(), c_cmdSuccess), c_confirmed);
    // The program is recorded as an unsigned number, and only once the wrench has confirmed it.
    QCOMPARE(m_wrenches.deviceProperty(m_device, current), QVariant(3u));
    QVERIFY(m_wrenches.bench().stopAndWait(taken));

    // Refused by the wrench: the program in use stays the one it took.
    m_wrenches.driver(m_device).clearRecords();
    // The records were cleared just before, so the write awaited here is the one for program 4.
    const auto refused = startProgram(4);
    QVERIFY(refused);
    m_wrenches.deliver(m_device, "W7NOK\r");
    QVERIFY(m_wrenches.bench().waitForReplies(refused, 1));
    QCOMPARE(ScriptedWrenchBench::flags(refused->replies.first(), c_cmdSuccess), c_refused);
    QCOMPARE(m_wrenches.deviceProperty(m_device, current), QVariant(3u));
    QVERIFY(m_wrenches.bench().stopAndWait(refused));

    // Nothing to write: an unknown preset, or one with neither angle nor torque.
    for (const int program : { 5, 42 }) {
        m_wrenches.driver(m_device).clearRecords();
        // Sent directly, because startProgram() would wait for a write that must not happen.
        // Preset 5 consists of zeros and 42 is not among the presets.
        const auto nothing = m_wrenches.bench().send(m_device, c_setProgram, { { "program", program }, { "serialId", "W7" } });
        QVERIFY(m_wrenches.bench().waitForReplies(nothing, 1));
        QCOMPARE(ScriptedWrenchBench::flags(nothing->replies.first(), c_cmdSuccess), c_refused);
        QVERIFY(m_wrenches.bench().stopAndWait(nothing));
        // The records were cleared at the start of this round, so none may have been added by this
        // order.
        QCOMPARE(m_wrenches.driver(m_device).records(QStringLiteral("write")).size(), 0);
        QCOMPARE(m_wrenches.deviceProperty(m_device, current), QVariant(3u));
    }
}

void TestStahlwilleProgram::aFrameTheDriverDidNotWriteFailsAtOnce()
{
    ScriptedDriver &driver = m_wrenches.driver(m_device);
    // The driver now reports the write itself as failed. No bytes are delivered in this test, so
    // the refusal does not come from the wrench.
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { c_cmdSuccess, false } } }));
    const auto exchange = startProgram(1);
    QVERIFY(exchange);
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.first(), c_cmdSuccess), c_refused);
    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    // The driver is shared with the other tests, which need their writes to succeed.
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { c_cmdSuccess, true } } }));
}

void TestStahlwilleProgram::theStopEndsTheOrderAndItsListening()
{
    const auto exchange = startProgram(1);
    QVERIFY(exchange);
    QVERIFY(m_wrenches.waitForListenings(m_device, 1));
    m_wrenches.deliver(m_device, "W7OK\r");
    QVERIFY(m_wrenches.bench().waitForReplies(exchange, 1));

    QVERIFY(m_wrenches.bench().stopAndWait(exchange));
    // One order opens one listening, so stopping it must close exactly one.
    QCOMPARE(m_wrenches.driver(m_device).records(QStringLiteral("stopListening")).size(), 1);
    QVERIFY(m_wrenches.waitForListenings(m_device, 0));
    // The stop must not turn the confirmed order into a failed one: the last reply is still the
    // success.
    QCOMPARE(ScriptedWrenchBench::flags(exchange->replies.last(), c_cmdSuccess), c_confirmed);
}

QTEST_GUILESS_MAIN(TestStahlwilleProgram)
#include "tst_stahlwille_program.moc"
