// The tool's job profiles through the HYTORC device on the real serial
// driver, the tool emulator on the line: the listing, the presets taken
// from it, and the selection of a program.

#include "hytorc_serial_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <hytorc_timings.h>
#include <test_support/log_capture.h>

#include <QtTest>

using HytorcDeviceTest::HytorcSerialBench;
using StationTest::HytorcToolEmulator;

// All tests share one device instance, and its stored listing outlives each test. Those after the
// first therefore make a listing of their own before they check anything that depends on it.
class TestHytorcPrograms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Has to stay the first test: Qt Test runs the slots in the order of declaration, and this one
    // needs an instance that has never stored a listing.
    void aPresetBeforeAnyListingIsRefused();
    void theListingIsKeptOnTheInstance();
    void aListingInSeveralFrames();
    void aListingAnsweredAgainAfterARestartIsReadOnce();
    void aRefusedListingKeepsTheStoredOne_data();
    void aRefusedListingKeepsTheStoredOne();
    void presetsComeFromTheStoredListing_data();
    void presetsComeFromTheStoredListing();
    void aSelectionSendsTheWholeProfile_data();
    void aSelectionSendsTheWholeProfile();
    void aRefusedProfileKeepsTheCurrentProgram();
    void aNumberOutsideTheListingSendsNothing_data();
    void aNumberOutsideTheListingSendsNothing();

private:
    QVariant property(const QString &name) const;
    QVariantMap ask(const QString &command, const QVariantMap &parameters);

    HytorcSerialBench m_bench;
    QUuid m_device = QUuid::createUuid();
};

void TestHytorcPrograms::initTestCase()
{
    QVERIFY(m_bench.start(m_device));
}

void TestHytorcPrograms::init()
{
    // Forgets the recorded frames only; the listing and the current program stay on the device
    // instance.
    m_bench.tool().clear();
}

QVariant TestHytorcPrograms::property(const QString &name) const
{
    // The cast lets this const helper call station() on the bench. m_bench itself is not a const
    // object, so that is allowed.
    DAbstractPlugin *instance = const_cast<HytorcSerialBench &>(m_bench).station().manager().instanceOf(m_device);
    return instance ? instance->getProperty(name) : QVariant();
}

QVariantMap TestHytorcPrograms::ask(const QString &command, const QVariantMap &parameters)
{
    // Only the final reply is handed on; a test that needs the ones before it has to call send()
    // itself.
    return HytorcSerialBench::finalReply(m_bench.station().send(m_device, command, parameters));
}

void TestHytorcPrograms::aPresetBeforeAnyListingIsRefused()
{
    StationTest::LogCapture log;
    const QVariantMap reply = ask(QStringLiteral("getPresetData"), { { "progId", 1 } });
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    // toMap() gives an empty map for a missing entry too, so this holds whether "presetData" is
    // empty or absent.
    QCOMPARE(reply.value("presetData").toMap(), QVariantMap());
    QCOMPARE(log.count(QStringLiteral("[HYTORC-GET_PRESET] Invalid program list property type")), 1);
    // Not even an opening frame: presets are looked up in the stored listing, without the tool.
    QVERIFY(m_bench.tool().frames().isEmpty());
}

void TestHytorcPrograms::theListingIsKeptOnTheInstance()
{
    // The first profile has only the four leading fields, the second has all seven and one more.
    // Absent fields get no key, the surplus "X" is dropped, and "progId" is the position counted
    // from 1.
    const QVariantMap reply = m_bench.listPrograms(m_device, { "A,TQ,NM,100", "B,TQ,FTLB,55.5,30,5,LH,X" });
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    const QVariantList expected {
        QVariantMap { { "name", "A" }, { "type", "TQ" }, { "unit", "NM" }, { "torque", "100" }, { "progId", 1 } },
        QVariantMap { { "name", "B" }, { "type", "TQ" }, { "unit", "FTLB" }, { "torque", "55.5" }, { "angle", "30" },
            { "release", "5" }, { "fastener", "LH" }, { "progId", 2 } },
    };
    QCOMPARE(reply.value("programList").toList(), expected);
    QCOMPARE(property("programList").toList(), expected);
    QCOMPARE(property("programListCount"), QVariant(2));
    // A listing makes the first program the current one.
    QCOMPARE(property("currentProgId"), QVariant(1));
    // What the tool saw: the opening frame, the command, the ACK of its answer.
    const QList<HytorcToolEmulator::Frame> frames = m_bench.tool().frames();
    QCOMPARE(frames.size(), 3);
    QVERIFY(frames.at(0).isOpening());
    QCOMPARE(frames.at(1).payload, QByteArray("GET JOBS PROFILE\r\n"));
    QCOMPARE(frames.at(1).sequence(), 1);
    QVERIFY(frames.at(2).isAck());
}

void TestHytorcPrograms::aListingInSeveralFrames()
{
    // "X,Y,Z" has too few fields for a profile and is skipped without using up a number, so P2
    // still gets "progId" 2. The "JOBS" line is no profile either.
    m_bench.tool().setReply("GET JOBS PROFILE",
        { "RESPONSE\r\nGET JOBS PROFILE\r\nJOBS\r\nP1,TQ,NM,10\r\n", "X,Y,Z\r\nP2,TA,NM,20,45\r\nERRORCODE,0\r\n" });
    const QVariantMap reply = ask(QStringLiteral("listProgram"), {});
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    const QVariantList list = reply.value("programList").toList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toMap().value("name"), QVariant("P1"));
    QCOMPARE(list.at(1).toMap().value("progId"), QVariant(2));
    // One ACK for each frame of the answer. They are waited for, as the reply may be ready before
    // the emulator has read the last one.
    QVERIFY(m_bench.tool().waitForAcks(2));
    QCOMPARE(property("programListCount"), QVariant(2));
}

void TestHytorcPrograms::aListingAnsweredAgainAfterARestartIsReadOnce()
{
    // Shortens the wait for the response, so the restart comes quickly. It must stay a named
    // local: a temporary would be gone before ask() runs.
    const StationTimings::Override shortResponse { { HytorcDevice::Timings::hcpResponse, 100 } };
    const QByteArray first = "RESPONSE\r\nGET JOBS PROFILE\r\nA,TQ,NM,100\r\n";
    const QByteArray rest = "B,TQ,NM,200\r\nERRORCODE,0\r\n";
    // The tool stops after its first frame; the device's exchange starts
    // again, and the tool answers it in full.
    m_bench.tool().queueReply("GET JOBS PROFILE", { first }, false);
    // The queued answer serves the first command, this standing one the repeated command.
    m_bench.tool().setReply("GET JOBS PROFILE", { first, rest });
    const QVariantMap reply = ask(QStringLiteral("listProgram"), {});
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    QStringList names;
    for (const QVariant &entry : reply.value("programList").toList())
        names.append(entry.toMap().value("name").toString());
    // Profiles read before the restart must be thrown away. If they were kept, the list would be
    // A, A, B and the count 3.
    QCOMPARE(names, (QStringList { "A", "B" }));
    QCOMPARE(property("programListCount"), QVariant(2));
    // Two opening frames show that the exchange starts again from the opening, not just from the
    // command.
    QCOMPARE(m_bench.tool().openingFrames().size(), 2);
    QCOMPARE(m_bench.tool().commandFrames().size(), 2);
}

void TestHytorcPrograms::aRefusedListingKeepsTheStoredOne_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("FAILED") << QByteArray("RESPONSE\r\nFAILED\r\n");
    // The command is echoed as in a good answer; only the code other than 0 makes it a refusal.
    QTest::newRow("an error code") << QByteArray("RESPONSE\r\nGET JOBS PROFILE\r\nERRORCODE,4\r\n");
}

void TestHytorcPrograms::aRefusedListingKeepsTheStoredOne()
{
    QFETCH(QByteArray, answer);
    QCOMPARE(m_bench.listPrograms(m_device, { "A,TQ,NM,100", "B,TQ,NM,200", "C,TQ,NM,300" }).value("cmd_success"),
        QVariant(true));
    m_bench.tool().setReply("GET JOBS PROFILE", { answer });
    const QVariantMap reply = ask(QStringLiteral("listProgram"), {});
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    // The entry is absent rather than empty, so a caller cannot take a refusal for a tool without
    // programs.
    QVERIFY(!reply.contains("programList"));
    QCOMPARE(property("programListCount"), QVariant(3));
    QCOMPARE(property("programList").toList().size(), 3);
}

void TestHytorcPrograms::presetsComeFromTheStoredListing_data()
{
    QTest::addColumn<QVariant>("progId");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<int>("warnings");
    // The torque becomes a whole number of hundredths (55.5 gives 5550), the unit is respelled,
    // and "angle" turns into the number "targetAngle". "release" stays text.
    QTest::newRow("2") << QVariant(2) << true
                       << QVariantMap { { "name", "B" }, { "type", "TQ" }, { "unit", "ft.lb" }, { "torque", 5550 },
                              { "targetAngle", 30 }, { "release", "5" }, { "fastener", "LH" }, { "progId", 2 } }
                       << 0;
    // The listing below gives 0.29 here. In floating point 0.29 * 100 is slightly less than 29, so
    // cutting off the fraction would give 28: the result has to be rounded. The missing angle gets
    // no key.
    QTest::newRow("1, no angle") << QVariant(1) << true
                                 << QVariantMap { { "name", "A" }, { "type", "TQ" }, { "unit", "N.m" },
                                        { "torque", 29 }, { "progId", 1 } }
                                 << 0;
    QTest::newRow("as text") << QVariant("2") << true
                             << QVariantMap { { "name", "B" }, { "type", "TQ" }, { "unit", "ft.lb" },
                                    { "torque", 5550 }, { "targetAngle", 30 }, { "release", "5" },
                                    { "fastener", "LH" }, { "progId", 2 } }
                             << 0;
    // A valid number that is merely not in the list fails silently; the rows below are no usable
    // numbers and log one warning each.
    QTest::newRow("5, past the list") << QVariant(5) << false << QVariantMap() << 0;
    QTest::newRow("0") << QVariant(0) << false << QVariantMap() << 1;
    QTest::newRow("-3") << QVariant(-3) << false << QVariantMap() << 1;
    QTest::newRow("abc") << QVariant("abc") << false << QVariantMap() << 1;
}

void TestHytorcPrograms::presetsComeFromTheStoredListing()
{
    QFETCH(QVariant, progId);
    QFETCH(bool, success);
    QFETCH(QVariantMap, preset);
    QFETCH(int, warnings);
    QCOMPARE(m_bench.listPrograms(m_device, { "A,TQ,NM,0.29", "B,TQ,FTLB,55.5,30,5,LH,X" }).value("cmd_success"),
        QVariant(true));
    // Drops the listing's frames, so the last check speaks of the preset request alone.
    m_bench.tool().clear();
    StationTest::LogCapture log;
    const QVariantMap reply = ask(QStringLiteral("getPresetData"), { { "progId", progId } });
    QCOMPARE(reply.value("cmd_success"), QVariant(success));
    QCOMPARE(reply.value("presetData").toMap(), preset);
    QCOMPARE(log.count(QStringLiteral("[HYTORC-GET_PRESET] Invalid progId:")), warnings);
    // The same count for the bare tag: no other line of this command may appear.
    QCOMPARE(log.count(QStringLiteral("[HYTORC-GET_PRESET]")), warnings);
    QVERIFY(m_bench.tool().frames().isEmpty());
}

void TestHytorcPrograms::aSelectionSendsTheWholeProfile_data()
{
    QTest::addColumn<int>("progId");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVariantMap>("preset");
    // The tool is sent seven fields even when it listed four: "P1,TQ,NM,100" is completed with
    // "0,0,RH". The preset in the reply gives the same filled-in angle and the torque in
    // hundredths.
    QTest::newRow("optional fields filled in") << 1 << QByteArray("SET JOBS PROFILE\r\nP1,TQ,NM,100,0,0,RH\r\n")
                                               << QVariantMap { { "targetAngle", "0" }, { "torque", 10000 } };
    QTest::newRow("as listed") << 2 << QByteArray("SET JOBS PROFILE\r\nB,TQ,FTLB,55.5,30,5,LH\r\n")
                               << QVariantMap { { "targetAngle", "30" }, { "torque", 5550 } };
}

void TestHytorcPrograms::aSelectionSendsTheWholeProfile()
{
    QFETCH(int, progId);
    QFETCH(QByteArray, payload);
    QFETCH(QVariantMap, preset);
    QCOMPARE(m_bench.listPrograms(m_device, { "P1,TQ,NM,100", "B,TQ,FTLB,55.5,30,5,LH" }).value("cmd_success"),
        QVariant(true));
    // The listing has just set this to 1, so for the first row only the frame below proves that a
    // selection was sent.
    QCOMPARE(property("currentProgId"), QVariant(1));
    m_bench.tool().clear();
    const QVariantMap reply = ask(QStringLiteral("setProgram"), { { "progId", progId } });
    QCOMPARE(reply.value("cmd_success"), QVariant(true));
    QCOMPARE(reply.value("presetData").toMap(), preset);
    QCOMPARE(property("currentProgId"), QVariant(progId));
    const QList<HytorcToolEmulator::Frame> commands = m_bench.tool().commandFrames();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().payload, payload);
}

void TestHytorcPrograms::aRefusedProfileKeepsTheCurrentProgram()
{
    QCOMPARE(m_bench.listPrograms(m_device, { "P1,TQ,NM,100", "P2,TQ,NM,200" }).value("cmd_success"), QVariant(true));
    m_bench.tool().setReply("SET JOBS PROFILE", { "RESPONSE\r\nFAILED\r\n" });
    StationTest::LogCapture log;
    const QVariantMap reply = ask(QStringLiteral("setProgram"), { { "progId", 2 } });
    // Put back before the first check: a failing QCOMPARE leaves the function at once, and the
    // refusal would then stay set for the tests that follow.
    m_bench.tool().setReply("SET JOBS PROFILE", { HytorcToolEmulator::replyPayload({}, {}) });
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    // The preset is in the reply although the tool refused it: 200 becomes 20000, and the missing
    // angle "0".
    QCOMPARE(reply.value("presetData").toMap(), (QVariantMap { { "targetAngle", "0" }, { "torque", 20000 } }));
    // The 1 comes from the listing above, which resets the current program even when the test
    // before left it at 2.
    QCOMPARE(property("currentProgId"), QVariant(1));
    const QList<StationTest::LogCapture::Line> warnings = log.linesContaining(QStringLiteral("[HYTORC-SET_PROG]"));
    // One warning for the whole command, not one for each try.
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().type, QtWarningMsg);
    QCOMPARE(warnings.first().text, QStringLiteral("[HYTORC-SET_PROG] Failed after retries: \"Tool returned error: FAILED\""));
}

void TestHytorcPrograms::aNumberOutsideTheListingSendsNothing_data()
{
    // The listing holds three programs, so 0 and 4 lie just outside the valid range of 1 to 3.
    QTest::addColumn<QVariant>("progId");
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("past the list") << QVariant(4);
    QTest::newRow("abc") << QVariant("abc");
}

void TestHytorcPrograms::aNumberOutsideTheListingSendsNothing()
{
    QFETCH(QVariant, progId);
    QCOMPARE(m_bench.listPrograms(m_device, { "A,TQ,NM,1", "B,TQ,NM,2", "C,TQ,NM,3" }).value("cmd_success"),
        QVariant(true));
    m_bench.tool().clear();
    StationTest::LogCapture log;
    const QVariantMap reply = ask(QStringLiteral("setProgram"), { { "progId", progId } });
    QCOMPARE(reply.value("cmd_success"), QVariant(false));
    // Unlike a profile the tool refuses, a number without a profile yields no preset at all.
    QVERIFY(!reply.contains("presetData"));
    QVERIFY(!log.contains(QStringLiteral("[HYTORC-SET_PROG]")));
    // The number is checked before the exchange is opened, so there is no opening frame either.
    QVERIFY(m_bench.tool().frames().isEmpty());
}

QTEST_MAIN(TestHytorcPrograms)
#include "tst_hytorc_programs.moc"
