/*
 * Exercises program listing, preset lookup and program selection on a device whose driver is
 * scripted, so the test decides what each written frame is answered with. A case adds a device,
 * sends it a command, and either lets play() answer the frames or delivers lines by hand. It then
 * checks three things: the reply, the exact frames written, and the device properties programList,
 * programListCount and currentProgId. The bench is shared by all cases, but each works on devices
 * it adds itself, so frames and properties start afresh. Where a frame needs an answer, the
 * listening must be up before a line is delivered.
 */
#include "haitor_scripted_bench.h"

#include <haitor_timings.h>
#include <test_support/log_capture.h>

#include <QtTest>

#include <optional>

using HaitorTest::HaitorScriptedBench;
using StationTest::DeviceBench;

namespace {
const QByteArray c_first = "OK:UNT0,TRQ25,ANG30,NUM0";
// Exercises the parser's corner cases: "XY" disappears, "ADTA" splits into ADT with value "A", and
// SNG5 followed by SNG6 leaves a single SNG of "6".
const QByteArray c_second = "OK:UNT1,TRQ12.5,ANG0,NUM2,XY,SNG5,ADTA,SNG6";
} // namespace

/*
 * The program commands above the scripted test driver: the listing read
 * from the wrench and kept on the device, the presets answered from it,
 * and the selection stepped to on the wrench.
 */
class TestHaitorPrograms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theListingIsKeptOnTheDevice();
    void aSingleProgramEndsWhenItComesRound();
    void aRefusedIdleIsRetriedThenFails();
    void anErrorAfterARecordCompletesTheListing();
    void presetsFromTheStoredList_data();
    void presetsFromTheStoredList();
    void theSelectionStepsToTheProgram_data();
    void theSelectionStepsToTheProgram();
    void anIdOutOfRangeIsRefusedAndChangesNothing_data();
    void anIdOutOfRangeIsRefusedAndChangesNothing();
    void theCurrentProgramIsUnlockedAndAnswered();

private:
    // Returns the whole history of the device's frames, not just those since the last call, so
    // expected lists and counts accumulate within a case.
    QStringList written(const QUuid &device);
    //! Answers each frame the device writes from \a script (frame text → lines), until \a exchange has a reply.
    bool play(const QUuid &device, const QSharedPointer<DeviceBench::Exchange> &exchange,
        const std::function<QByteArrayList(const QString &frame, int index)> &script);
    //! A device holding the two programs, as a listing leaves it.
    QUuid listedDevice();

    HaitorScriptedBench m_bench;
    // An optional, so that the override starts in initTestCase() and is dropped in
    // cleanupTestCase() instead of lasting as long as the test object.
    std::optional<StationTimings::Override> m_shortWaits;
};

void TestHaitorPrograms::initTestCase()
{
    QVERIFY(m_bench.start());
    m_shortWaits.emplace(StationTimings::Override::Entries { { HaitorDevice::Timings::lockAnswer, 300 } });
}

void TestHaitorPrograms::cleanupTestCase()
{
    m_shortWaits.reset();
}

QStringList TestHaitorPrograms::written(const QUuid &device)
{
    QStringList frames;
    // Cuts the two-character line ending, so that expectations can be written as plain text.
    // chopped() requires at least two characters in every frame.
    for (const QByteArray &frame : m_bench.written(device))
        frames << QString::fromUtf8(frame).chopped(2);
    return frames;
}

bool TestHaitorPrograms::play(const QUuid &device, const QSharedPointer<DeviceBench::Exchange> &exchange,
    const std::function<QByteArrayList(const QString &, int)> &script)
{
    // Lives outside the polled lambda so that it survives from one poll to the next. As written()
    // returns the full history, this count is what keeps a frame from being answered twice, and it
    // is also the index given to the script: index 0 is the first frame the device ever wrote.
    int answered = 0;
    // The condition does the work as well as the check: each poll answers the frames that are new,
    // then looks at the exchange. Frames written in response to these lines are not in the
    // snapshot and are picked up by the next poll.
    return StationTest::waitUntil([&] {
        const QStringList frames = written(device);
        while (answered < frames.size()) {
            const QByteArrayList lines = script(frames.at(answered), answered);
            ++answered;
            for (const QByteArray &line : lines)
                m_bench.deliver(device, line + "\r\n");
        }
        // True means that a reply has arrived or that the exchange has ended, whichever is seen
        // first.
        return !exchange->replies.isEmpty() || exchange->ended;
    });
}

// Sets the three properties directly instead of running a listing, so the device has written
// nothing yet and a case can assert that it stays silent. The second program has no ANG and a unit
// code of 7, which gives the preset cases a missing field and an unknown unit. Program 2 is
// current.
QUuid TestHaitorPrograms::listedDevice()
{
    const QUuid device = m_bench.addDevice();
    m_bench.setProperty(device, QStringLiteral("programList"),
        QVariantList { QVariantMap { { "UNT", "0" }, { "TRQ", "25" }, { "ANG", "30" }, { "NUM", "0" }, { "progId", 1 } },
            QVariantMap { { "UNT", "7" }, { "TRQ", "12.5" }, { "NUM", "2" }, { "progId", 2 } } });
    m_bench.setProperty(device, QStringLiteral("programListCount"), 2);
    m_bench.setProperty(device, QStringLiteral("currentProgId"), 2);
    return device;
}

// The scripted wrench alternates between two records, so the third "TR:C" brings back the first
// one. That repetition is what ends the listing, with two programs numbered from 1 in the order
// they were read.
void TestHaitorPrograms::theListingIsKeptOnTheDevice()
{
    const QUuid device = m_bench.addDevice();
    auto listing = m_bench.bench().send(device, QStringLiteral("listProgram"), QVariantMap(), 4000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    int records = 0;
    QVERIFY(play(device, listing, [&](const QString &frame, int) -> QByteArrayList {
        // The echo precedes the real answer here and for "TR:C". The frame list checked below
        // holds a single "IDLE", so the echo neither counts as a refusal nor triggers another
        // send.
        if (frame == "IDLE")
            return { "IDLE", "OK" };
        if (frame == "TR:C")
            return { frame.toUtf8(), (records++ % 2 == 0) ? c_first : c_second };
        return { "OK" };
    }));
    const QVariantMap reply = listing->replies.last();
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(true));
    const QVariantList list = reply.value(QStringLiteral("programList")).toList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toMap(),
        (QVariantMap { { "UNT", "0" }, { "TRQ", "25" }, { "ANG", "30" }, { "NUM", "0" }, { "progId", 1 } }));
    // A field shorter than a code is dropped, a bare code kept empty, a repeated code keeps the later value.
    QCOMPARE(list.at(1).toMap(),
        (QVariantMap { { "UNT", "1" }, { "TRQ", "12.5" }, { "ANG", "0" }, { "NUM", "2" }, { "SNG", "6" }, { "ADT", "A" },
            { "progId", 2 } }));
    // "TR:C" reads a record and "TR:N" moves on. The last "TR:C" yields the repeated record, which
    // is not stored again.
    QCOMPARE(written(device), (QStringList { "IDLE", "TR:C", "TR:N", "TR:C", "TR:N", "TR:C" }));
    QCOMPARE(m_bench.property(device, QStringLiteral("programList")), QVariant(list));
    QCOMPARE(m_bench.property(device, QStringLiteral("programListCount")), QVariant(2));
    // The last program stored becomes the current one, although the final record read was that of
    // program 1.
    QCOMPARE(m_bench.property(device, QStringLiteral("currentProgId")), QVariant(2));
    // Once the listing has answered, its listening on the driver must be gone too.
    QVERIFY(m_bench.waitForListenings(device, 0));
}

// Every "TR:C" returns the same record, so the second read already matches the first and the list
// closes with one entry, which is also the current program.
void TestHaitorPrograms::aSingleProgramEndsWhenItComesRound()
{
    const QUuid device = m_bench.addDevice();
    auto listing = m_bench.bench().send(device, QStringLiteral("listProgram"), QVariantMap(), 4000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    QVERIFY(play(device, listing, [&](const QString &frame, int) -> QByteArrayList {
        if (frame == "TR:C")
            return { c_first };
        return { "OK" };
    }));
    QCOMPARE(listing->replies.last().value(QStringLiteral("programList")).toList().size(), 1);
    QCOMPARE(m_bench.property(device, QStringLiteral("programListCount")), QVariant(1));
    QCOMPARE(m_bench.property(device, QStringLiteral("currentProgId")), QVariant(1));
}

// Starts from a device that already holds a list, because the point is that a failed listing
// leaves the stored list, count and current program as they were.
void TestHaitorPrograms::aRefusedIdleIsRetriedThenFails()
{
    const QUuid device = listedDevice();
    const QVariant stored = m_bench.property(device, QStringLiteral("programList"));
    auto listing = m_bench.bench().send(device, QStringLiteral("listProgram"), QVariantMap(), 4000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    QVERIFY(play(device, listing, [&](const QString &, int) -> QByteArrayList { return { "ERR:1" }; }));
    // One first attempt and five retries, all refused. No "TR:C" follows, since reading starts
    // only after an accepted "IDLE".
    QCOMPARE(written(device), (QStringList { "IDLE", "IDLE", "IDLE", "IDLE", "IDLE", "IDLE" }));
    const QVariantMap reply = listing->replies.last();
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
    QCOMPARE(reply.value(QStringLiteral("failed")), QVariant(true));
    QCOMPARE(m_bench.property(device, QStringLiteral("programList")), stored);
    QCOMPARE(m_bench.property(device, QStringLiteral("programListCount")), QVariant(2));
    QCOMPARE(m_bench.property(device, QStringLiteral("currentProgId")), QVariant(2));
}

// Once a record has been read, an error on "TR:N" means the end of the list rather than a failure:
// the reply is a success holding that one program.
void TestHaitorPrograms::anErrorAfterARecordCompletesTheListing()
{
    const QUuid device = m_bench.addDevice();
    auto listing = m_bench.bench().send(device, QStringLiteral("listProgram"), QVariantMap(), 4000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    QVERIFY(play(device, listing, [&](const QString &frame, int index) -> QByteArrayList {
        // Tested before the frame's text, because frame 0 is itself an "IDLE" and would otherwise
        // be accepted at once.
        if (index == 0)
            return { "ERR:4" }; // a refused IDLE is sent again
        if (frame == "IDLE")
            return { "OK" };
        if (frame == "TR:C")
            return { c_second };
        return { "ERR:9" };
    }));
    QCOMPARE(written(device), (QStringList { "IDLE", "IDLE", "TR:C", "TR:N" }));
    QCOMPARE(listing->replies.last().value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(listing->replies.last().value(QStringLiteral("programList")).toList().size(), 1);
    QCOMPARE(m_bench.property(device, QStringLiteral("currentProgId")), QVariant(1));
}

// The expected preset keeps the stored fields and adds derived ones. The torque is TRQ times 100
// as an integer, so "25" gives 2500 and "12.5" gives 1250. A NUM of 0 becomes one reading, while 2
// stays 2.
void TestHaitorPrograms::presetsFromTheStoredList_data()
{
    QTest::addColumn<int>("progId");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("preset");
    QTest::newRow("first") << 1 << true
                           << QVariantMap { { "UNT", "0" }, { "TRQ", "25" }, { "ANG", "30" }, { "NUM", "0" },
                                  { "progId", 1 }, { "unit", "N.m" }, { "torque", 2500 }, { "targetAngle", "30" },
                                  { "snugTorque", "" }, { "auditMode", "" }, { "numberOfReadings", "1" } };
    // Unit code 7 falls back to "N.m", and the absent ANG gives an empty targetAngle instead of a
    // missing key.
    QTest::newRow("unknown unit, decimal torque")
        << 2 << true
        << QVariantMap { { "UNT", "7" }, { "TRQ", "12.5" }, { "NUM", "2" }, { "progId", 2 }, { "unit", "N.m" },
               { "torque", 1250 }, { "targetAngle", "" }, { "snugTorque", "" }, { "auditMode", "" },
               { "numberOfReadings", "2" } };
    QTest::newRow("not in the list") << 5 << false << QVariantMap();
}

void TestHaitorPrograms::presetsFromTheStoredList()
{
    QFETCH(int, progId);
    QFETCH(bool, success);
    QFETCH(QVariantMap, preset);
    const QUuid device = listedDevice();
    // Has to exist before the request, since the warning is logged while the command is handled.
    StationTest::LogCapture log;
    const QVariantMap reply
        = m_bench.bench().ask(device, QStringLiteral("getPresetData"), { { QStringLiteral("progId"), progId } });
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(success));
    // An absent "presetData" also converts to an empty map, so the failing row does not tell a
    // missing key from an empty one.
    QCOMPARE(reply.value(QStringLiteral("presetData")).toMap(), preset);
    // Checks both directions: the warning must appear for the unknown id and must not appear for a
    // stored one.
    QCOMPARE(log.contains(QStringLiteral("Program ID not found in stored list: %1").arg(progId)), !success);
    // The preset comes from the stored list alone, without a frame to the wrench.
    QCOMPARE(written(device), QStringList());
}

// In both rows the number of "TR:N" frames is the id minus one, whatever the stored current
// program: 1 gives none, 3 gives two. These presets follow other rules than those of
// getPresetData: the unknown unit code 9 gives an empty unit, a NUM of 0 stays "0", and no progId
// is included.
void TestHaitorPrograms::theSelectionStepsToTheProgram_data()
{
    QTest::addColumn<int>("progId");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QVariantMap>("preset");
    QTest::newRow("program 1: no step") << 1 << QStringList { "IDLE", "TR:C" }
                                        << QVariantMap { { "UNT", "9" }, { "TRQ", "25" }, { "NUM", "0" },
                                               { "unit", "" }, { "torque", 2500 }, { "targetAngle", "" },
                                               { "snugTorque", "" }, { "auditMode", "" }, { "numberOfReadings", "0" } };
    QTest::newRow("program 3: two steps")
        << 3 << QStringList { "IDLE", "TR:N", "TR:N", "TR:C" }
        << QVariantMap { { "UNT", "9" }, { "TRQ", "25" }, { "NUM", "0" }, { "unit", "" }, { "torque", 2500 },
               { "targetAngle", "" }, { "snugTorque", "" }, { "auditMode", "" }, { "numberOfReadings", "0" } };
}

void TestHaitorPrograms::theSelectionStepsToTheProgram()
{
    QFETCH(int, progId);
    QFETCH(QStringList, frames);
    QFETCH(QVariantMap, preset);
    const QUuid device = m_bench.addDevice();
    // Only the count and the current id are set. The count puts id 3 in range, and with no
    // programList stored the preset has to come from the record that "TR:C" returns.
    m_bench.setProperty(device, QStringLiteral("programListCount"), 3);
    m_bench.setProperty(device, QStringLiteral("currentProgId"), 2);
    auto selection = m_bench.bench().send(device, QStringLiteral("setProgram"), { { "progId", progId } }, 3000);
    QVERIFY(m_bench.waitForListenings(device, 1));
    QVERIFY(play(device, selection, [&](const QString &frame, int) -> QByteArrayList {
        // The echo, an error and a record before "TR:C" lead nowhere.
        if (frame == "TR:C")
            return { "TR:C", "OK:UNT9,TRQ25,NUM0" };
        return { frame.toUtf8(), "ERR:1", "OK" };
    }));
    // An exact match, so it also shows that the "ERR:1" ahead of each "OK" caused no frame to be
    // sent again.
    QCOMPARE(written(device), frames);
    QCOMPARE(selection->replies.last().value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(selection->replies.last().value(QStringLiteral("presetData")).toMap(), preset);
    QCOMPARE(m_bench.property(device, QStringLiteral("currentProgId")), QVariant(progId));
}

// Valid ids run from 1 to the stored count, which is 2 on a listed device, so 3 and 0 are the
// nearest values outside.
void TestHaitorPrograms::anIdOutOfRangeIsRefusedAndChangesNothing_data()
{
    QTest::addColumn<int>("progId");
    QTest::newRow("above the count") << 3;
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
}

void TestHaitorPrograms::anIdOutOfRangeIsRefusedAndChangesNothing()
{
    QFETCH(int, progId);
    const QUuid device = listedDevice();
    // Asked twice, to show that a first refusal leaves nothing behind that would let the second
    // request through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QVariantMap reply
            = m_bench.bench().ask(device, QStringLiteral("setProgram"), { { QStringLiteral("progId"), progId } });
        QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
        QCOMPARE(m_bench.property(device, QStringLiteral("currentProgId")), QVariant(2));
    }
    // The refusal comes before the driver is involved: no frame is written and no listening is
    // requested.
    QCOMPARE(written(device), QStringList());
    QCOMPARE(m_bench.driver(device).records(QStringLiteral("listenEventsData")).size(), 0);

    // With nothing stored, 0 is refused all the same.
    const QUuid empty = m_bench.addDevice();
    const QVariantMap reply = m_bench.bench().ask(empty, QStringLiteral("setProgram"), { { "progId", 0 } });
    QCOMPARE(reply.value(QStringLiteral("cmd_success")), QVariant(false));
}

// Selecting the program that is already current skips "IDLE" and the stepping. Only the unlock is
// written, and the preset is taken from the stored list, where TRQ 12.5 gives 1250. Three
// selections run on the same device, so the written counts waited for are cumulative: 1, 2, then
// 3.
void TestHaitorPrograms::theCurrentProgramIsUnlockedAndAnswered()
{
    const QUuid device = listedDevice();
    auto selection = m_bench.bench().send(device, QStringLiteral("setProgram"), { { "progId", 2 } }, 3000);
    // It unlocks the wrench through its own "setLock", and the wrench confirms.
    QVERIFY(m_bench.waitForWritten(device, 1));
    QCOMPARE(written(device), QStringList { "DT:0" });
    // The answer may only be delivered once the device is listening, otherwise nothing would be
    // there to receive it.
    QVERIFY(m_bench.waitForListenings(device, 1));
    m_bench.deliver(device, "OK:0\r\n");
    QVERIFY(m_bench.bench().waitForReplies(selection, 1));
    QCOMPARE(selection->replies.last().value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(selection->replies.last().value(QStringLiteral("presetData")).toMap().value(QStringLiteral("torque")),
        QVariant(1250));
    QCOMPARE(written(device), QStringList { "DT:0" });
    QCOMPARE(m_bench.property(device, QStringLiteral("lock")), QVariant(false));

    // A wrench that does not confirm the unlock fails the selection.
    auto refused = m_bench.bench().send(device, QStringLiteral("setProgram"), { { "progId", 2 } }, 3000);
    QVERIFY(m_bench.waitForWritten(device, 2));
    QVERIFY(m_bench.waitForListenings(device, 1));
    m_bench.deliver(device, "ERR:3\r\n");
    QVERIFY(m_bench.bench().waitForReplies(refused, 1));
    QCOMPARE(refused->replies.last().value(QStringLiteral("cmd_success")), QVariant(false));

    // The current program missing from the list answers false, not an empty success.
    m_bench.setProperty(device, QStringLiteral("programList"), QVariantList());
    auto missing = m_bench.bench().send(device, QStringLiteral("setProgram"), { { "progId", 2 } }, 3000);
    QVERIFY(m_bench.waitForWritten(device, 3));
    QVERIFY(m_bench.waitForListenings(device, 1));
    m_bench.deliver(device, "OK:0\r\n");
    QVERIFY(m_bench.bench().waitForReplies(missing, 1));
    QCOMPARE(missing->replies.last().value(QStringLiteral("cmd_success")), QVariant(false));
    // Compares the variant itself, not its toMap(), so the reply has to carry the key with an
    // empty map.
    QCOMPARE(missing->replies.last().value(QStringLiteral("presetData")), QVariant(QVariantMap()));
}

QTEST_MAIN(TestHaitorPrograms)
#include "tst_haitor_programs.moc"
