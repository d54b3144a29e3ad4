/*
 * Plays both ends of the lock: the step that sends a command and the device that answers the
 * resulting "setValues". Most write tests go through runWrite(), which sends the command, waits
 * for the device instruction, answers it and returns the command's last reply. Four tools are
 * created once and differ in how their "lock" is defined or linked; they keep their properties
 * from one test to the next, so a test that needs an unset state adds a tool of its own. The sent
 * list must be empty before each runWrite(), because it takes the first entry as its instruction.
 */
#include "io_screwdriver_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace IoScrewdriverTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QVariantMap c_written { { "doneOk", true } };
const QVariantMap c_refused { { "doneOk", false } };

// "looseningLocked" is true in both states; only the status text and "fasteningLocked" tell a
// released tool from a locked one.
QVariantMap lockingData(const QString &status, bool fasteningLocked)
{
    return { { "lockStatus", status }, { "fasteningLocked", fasteningLocked }, { "looseningLocked", true } };
}

} // namespace

/*
 * The screwdriver's lock above a scripted device: "init",
 * "startTightening", "stopTightening" and "getDirection", the levels they
 * write, what they answer, and how a device's refusal, silence or a
 * missing link end them.
 */
class TestIoScrewdriverLock : public QObject
{
    Q_OBJECT

private:
    //! Sends \a command to \a tool and answers its one "setValues" with \a reply; the instruction through \a sent.
    QVariantMap runWrite(const QUuid &tool, const QString &command, const QVariantMap &parameters,
        const QVariantMap &reply, Sent *sent = nullptr);

    Bench m_bench;
    QUuid m_high;
    QUuid m_low;
    QUuid m_noField;
    QUuid m_unwired;

private slots:
    void initTestCase();
    void init();

    void identity();
    void connectIsNoCommand();

    void initLocksAtTheInverseOfTheActiveLevel_data();
    void initLocksAtTheInverseOfTheActiveLevel();
    void initKeepsARecordedLockState();
    void startTighteningDrivesTheLock_data();
    void startTighteningDrivesTheLock();
    void startTighteningReportsThePreset_data();
    void startTighteningReportsThePreset();
    void stopTighteningLocksAndDirectionFollows();

    void aRefusedWriteIsNoSuccess_data();
    void aRefusedWriteIsNoSuccess();
    void aSilentDeviceEndsTheCommand();
    void anUnwiredLockIsNeverReportedLocked();
};

QVariantMap TestIoScrewdriverLock::runWrite(const QUuid &tool, const QString &command, const QVariantMap &parameters,
    const QVariantMap &reply, Sent *sent)
{
    // The command goes to the tool that last joined the bus; the tool argument serves only the
    // wait at the end. The caller must therefore join the same tool first.
    const auto exchange = m_bench.send(command, parameters);
    // An empty map means that no instruction reached the device, so a later check of "doneOk"
    // fails instead of passing by accident.
    if (!m_bench.waitForSent(1))
        return {};
    const Sent instruction = m_bench.sent().first();
    if (sent)
        *sent = instruction;
    m_bench.answer(instruction, reply);
    const QVariantMap result = resultOf(exchange);
    // Waits for the tool's orders to end, so that a following command in the same test does not
    // meet one that is still open.
    m_bench.noOpenOrder(tool);
    return result;
}

void TestIoScrewdriverLock::initTestCase()
{
    QVERIFY(m_bench.start());
    // Without any channel definition the lock counts as active high.
    m_high = m_bench.addTool(toolConfiguration("IO-high", allLinked()));
    m_low = m_bench.addTool(toolConfiguration("IO-low", allLinked(),
        { channel("lock", { field("activeLevelHigh", false) }), channel("torqueUp", { field("type", "digitalInput") }) }));
    // The lock is defined here but lacks "activeLevelHigh", which is a different case from having
    // no definition at all.
    m_noField = m_bench.addTool(
        toolConfiguration("IO-nofield", allLinked(), { channel("lock", { field("type", "digitalOutput") }) }));
    // Only "torqueUp" is linked, so this tool has no device channel for its lock.
    m_unwired = m_bench.addTool(toolConfiguration("IO-unwired", { { "DI0", "torqueUp" } }));
    QVERIFY(!m_high.isNull() && !m_low.isNull() && !m_noField.isNull() && !m_unwired.isNull());
}

void TestIoScrewdriverLock::init()
{
    // Instructions left by an earlier test would satisfy waitForSent(1) at once and be answered in
    // place of the new one.
    m_bench.clearSent();
}

void TestIoScrewdriverLock::identity()
{
    DAbstractPlugin *tool = m_bench.instance(m_high);
    QVERIFY(tool);
    QStringList names;
    // The names are read on the instance's own thread, and the blocking call keeps the captured
    // reference valid until the lambda has run.
    QMetaObject::invokeMethod(tool, [&] { names = tool->commandNames(); }, Qt::BlockingQueuedConnection);
    QCOMPARE(names, (QStringList { "getDirection", "init", "startListening", "startTightening", "stopTightening" }));
    QCOMPARE(m_bench.property(m_high, "toolType"), QVariant(0));
    QCOMPARE(m_bench.property(m_high, "typeName"), QVariant("tightening"));
    QCOMPARE(QString::fromLatin1(tool->pluginSubTypeName()), QStringLiteral("tightening"));
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Io screwdriver"));
}

void TestIoScrewdriverLock::connectIsNoCommand()
{
    QVERIFY(m_bench.joinBus(m_high));
    const auto exchange = m_bench.send("connect", {});
    QVERIFY(waitUntil([&] { return exchange->ended(); }));
    QList<int> codes;
    QVERIFY(waitUntil([&] {
        // The lambda runs again at each poll and reads the whole record; without the clear, one
        // error would be collected several times and the comparison with a single code would fail.
        codes.clear();
        for (const StationTest::BusMessage &error : m_bench.relay().received(IMessenger::Error))
            if (error.src == m_high)
                codes << error.body.value(QStringLiteral("errorCode")).toInt();
        return !codes.isEmpty();
    }));
    QCOMPARE(codes, QList<int> { IMessenger::CeUnknownCommand });
    QVERIFY(m_bench.nothingMoreWithin(100));
}

void TestIoScrewdriverLock::initLocksAtTheInverseOfTheActiveLevel_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariant>("level");
    // Active high means that high releases, so the locked level is false.
    QTest::newRow("no lock definition: active high") << "high" << QVariant(false);
    QTest::newRow("activeLevelHigh false") << "low" << QVariant(true);
    // A missing field reads as false, hence active low, and the locked level is true: the opposite
    // of the tool with no definition.
    QTest::newRow("definition without the field") << "noField" << QVariant(true);
}

void TestIoScrewdriverLock::initLocksAtTheInverseOfTheActiveLevel()
{
    QFETCH(QString, tool);
    QFETCH(QVariant, level);
    const QUuid id = tool == "high" ? m_high : tool == "low" ? m_low : m_noField;
    QVERIFY(m_bench.joinBus(id));
    Sent sent;
    const QVariantMap result = runWrite(id, "init", {}, c_written, &sent);
    QCOMPARE(sent.name, QStringLiteral("setValues"));
    QCOMPARE(sent.parameters, (QVariantMap { { "channel", "DO0" }, { "values", level } }));
    // QVariant compares a bool and an int by value, so the comparison above would also accept 0 or
    // 1; the type needs its own check.
    QCOMPARE(sent.parameters.value("values").userType(), int(QMetaType::Bool));
    QCOMPARE(sent.replyTimeout, 4000);
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    QVERIFY(m_bench.nothingMoreWithin(50));
}

void TestIoScrewdriverLock::initKeepsARecordedLockState()
{
    // A new tool is needed because "locking" must still be unset; the shared ones may have
    // recorded a state in another test.
    const QUuid id = m_bench.addTool(toolConfiguration("IO-fresh", allLinked()));
    QVERIFY(m_bench.joinBus(id));
    QVERIFY(!m_bench.property(id, "locking").isValid());
    QCOMPARE(runWrite(id, "init", {}, c_written).value(c_doneOk), QVariant(true));
    // With nothing recorded before, "init" stores the full lock, 1.
    QCOMPARE(m_bench.property(id, "locking"), QVariant(1));

    m_bench.clearSent();
    // Records 0, the released state, which the second "init" must leave alone.
    runWrite(id, "startTightening", { { "program", 7 }, { "locking", 0 } }, c_written);
    m_bench.clearSent();
    Sent sent;
    QCOMPARE(runWrite(id, "init", {}, c_written, &sent).value(c_doneOk), QVariant(true));
    // The output is locked, yet the recorded state stays the requested one.
    QCOMPARE(sent.parameters.value("values"), QVariant(false));
    QCOMPARE(m_bench.property(id, "locking"), QVariant(0));
}

void TestIoScrewdriverLock::startTighteningDrivesTheLock_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("locking");
    QTest::addColumn<int>("level");
    QTest::addColumn<QVariantMap>("lockingData");
    const QVariantMap released = lockingData("unlocked", false);
    const QVariantMap locked = lockingData("locked", true);
    // Only locking 1 asks for the locked level. On an active high tool 0 therefore writes 1 and 1
    // writes 0; on the active low tool both levels are swapped.
    QTest::newRow("high, unlock") << "high" << 0 << 1 << released;
    QTest::newRow("high, full lock") << "high" << 1 << 0 << locked;
    // Values 2 and 3 each lock one direction only. The single output cannot do that, so both write
    // the released level and answer "unlocked", while the property keeps the value that was asked
    // for.
    QTest::newRow("high, loosening locked") << "high" << 2 << 1 << released;
    QTest::newRow("high, fastening locked") << "high" << 3 << 1 << released;
    QTest::newRow("low, unlock") << "low" << 0 << 0 << released;
    QTest::newRow("low, full lock") << "low" << 1 << 1 << locked;
}

void TestIoScrewdriverLock::startTighteningDrivesTheLock()
{
    QFETCH(QString, tool);
    QFETCH(int, locking);
    QFETCH(int, level);
    // From here on the name means the fetched column and hides the helper function of the same
    // name.
    QFETCH(QVariantMap, lockingData);
    const QUuid id = tool == "high" ? m_high : m_low;
    QVERIFY(m_bench.joinBus(id));
    Sent sent;
    const QVariantMap result = runWrite(id, "startTightening", { { "program", 7 }, { "locking", locking } }, c_written, &sent);
    QCOMPARE(sent.parameters, (QVariantMap { { "channel", "DO0" }, { "values", level } }));
    // "startTightening" writes its level as an int, whereas "init" writes a bool.
    QCOMPARE(sent.parameters.value("values").userType(), int(QMetaType::Int));
    QCOMPARE(result.value("lockingData").toMap(), lockingData);
    QCOMPARE(m_bench.property(id, "locking"), QVariant(locking));
}

void TestIoScrewdriverLock::startTighteningReportsThePreset_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("presetNo");
    QTest::addColumn<QVariant>("presetData");
    QTest::addColumn<QVariant>("level");
    // Numbers of the preset come back as text, 90 as "90" and 2.5 as "2.5", while "tcamActm" stays
    // a number.
    QTest::newRow("preset 7") << QVariantMap { { "program", 7 }, { "locking", 0 } } << 7
                              << QVariant(QVariantMap { { "tcamActm", 1 }, { "targetAngle", "90" }, { "torque", "2.5" } })
                              << QVariant(1);
    // Program 3 has no "targetAngle"; the answer still carries the key, with an empty text.
    QTest::newRow("torque only") << QVariantMap { { "program", 3 }, { "locking", 0 } } << 3
                                 << QVariant(QVariantMap { { "tcamActm", 1 }, { "targetAngle", "" }, { "torque", "2.5" } })
                                 << QVariant(1);
    // Program 4 exists but has neither an angle nor a torque, so no "presetData" is answered,
    // though its number is still recorded.
    QTest::newRow("strategy only: no preset") << QVariantMap { { "program", 4 }, { "locking", 0 } } << 4 << QVariant()
                                              << QVariant(1);
    // The program is cut to 16 bits: 70000 - 65536 = 4464, which is a key of the presets.
    QTest::newRow("low sixteen bits") << QVariantMap { { "program", 70000 }, { "locking", 0 } } << 4464
                                      << QVariant(QVariantMap { { "tcamActm", 2 }, { "targetAngle", "45" }, { "torque", "" } })
                                      << QVariant(1);
    QTest::newRow("unknown program") << QVariantMap { { "program", 5 }, { "locking", 0 } } << 5 << QVariant() << QVariant(1);
    // A missing "locking" counts as a full lock, so the active high output gets 0.
    QTest::newRow("nothing asked: preset 0, locked") << QVariantMap() << 0 << QVariant() << QVariant(0);
}

void TestIoScrewdriverLock::startTighteningReportsThePreset()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, presetNo);
    QFETCH(QVariant, presetData);
    QFETCH(QVariant, level);
    // Each row gets a new tool; on a shared one the targets of an earlier row would still be set
    // when this row expects them unset.
    const QUuid id = m_bench.addTool(toolConfiguration("IO-preset", allLinked()));
    QVERIFY(m_bench.joinBus(id));
    Sent sent;
    const QVariantMap result = runWrite(id, "startTightening", parameters, c_written, &sent);
    QCOMPARE(sent.parameters.value("values"), level);
    // A missing key yields an invalid QVariant, which equals the QVariant() of the rows without a
    // preset.
    QCOMPARE(result.value("presetData"), presetData);
    QVERIFY(result.contains("lockingData"));
    QCOMPARE(m_bench.property(id, "presetNo"), QVariant(presetNo));
    const QVariantMap preset = presetData.toMap();
    // Without a preset taken, the targets are not written.
    QCOMPARE(m_bench.property(id, "targetAngle"), presetData.isValid() ? preset.value("targetAngle") : QVariant());
    QCOMPARE(m_bench.property(id, "torque"), presetData.isValid() ? preset.value("torque") : QVariant());
}

void TestIoScrewdriverLock::stopTighteningLocksAndDirectionFollows()
{
    const QUuid id = m_bench.addTool(toolConfiguration("IO-stop", allLinked()));
    QVERIFY(m_bench.joinBus(id));
    // With no lock state recorded yet, the direction is 0, the same as for a released tool.
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction"), QVariant(0));

    Sent sent;
    const QVariantMap stopped = runWrite(id, "stopTightening", {}, c_written, &sent);
    QCOMPARE(sent.parameters, (QVariantMap { { "channel", "DO0" }, { "values", false } }));
    QCOMPARE(stopped.value("lockStatus"), QVariant("locked"));
    QCOMPARE(m_bench.property(id, "presetNo"), QVariant(0));
    // The stop recorded lock state 1, and "getDirection" now answers 1.
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction"), QVariant(1));

    m_bench.clearSent();
    runWrite(id, "startTightening", { { "program", 7 }, { "locking", 0 } }, c_written);
    QCOMPARE(m_bench.ask("getDirection", {}).value("direction"), QVariant(0));
    QVERIFY(m_bench.noOpenOrder(id));

    m_bench.clearSent();
    // Moves the commands over to the active low tool, whose locked level is true.
    QVERIFY(m_bench.joinBus(m_low));
    QCOMPARE(runWrite(m_low, "stopTightening", {}, c_written, &sent).value("lockStatus"), QVariant("locked"));
    QCOMPARE(sent.parameters.value("values"), QVariant(true));
}

void TestIoScrewdriverLock::aRefusedWriteIsNoSuccess_data()
{
    // The "result" column names the key that would announce success. For "init" that is "doneOk"
    // itself, which must be present and false; for the other two the key must be missing.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("result");
    QTest::newRow("init") << "init" << QVariantMap() << "doneOk";
    QTest::newRow("startTightening") << "startTightening" << QVariantMap { { "program", 7 }, { "locking", 0 } }
                                     << "lockingData";
    QTest::newRow("stopTightening") << "stopTightening" << QVariantMap() << "lockStatus";
}

void TestIoScrewdriverLock::aRefusedWriteIsNoSuccess()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, result);
    QVERIFY(m_bench.joinBus(m_high));
    const QVariantMap reply = runWrite(m_high, command, parameters, c_refused);
    QCOMPARE(reply.value(c_doneOk), QVariant(false));
    if (result != c_doneOk)
        QVERIFY(!reply.contains(result));
    QVERIFY(m_bench.noOpenOrder(m_high));
}

void TestIoScrewdriverLock::aSilentDeviceEndsTheCommand()
{
    QVERIFY(m_bench.joinBus(m_high));
    // The test sends no answer, so only the instruction's time-out can end the command: 500 ms *
    // 0.9 = 450 ms, which leaves time to reply before the command itself runs out.
    const auto exchange = m_bench.send("stopTightening", { { "replyTimeout", 500 } }, false, 5000);
    QVERIFY(m_bench.waitForSent(1));
    // 0.9 of the command's own time-out, below the tool's 4000 ms.
    QCOMPARE(m_bench.sent().first().replyTimeout, 450);
    const QVariantMap result = resultOf(exchange);
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(!result.contains("lockStatus"));
    QVERIFY(m_bench.noOpenOrder(m_high));
}

void TestIoScrewdriverLock::anUnwiredLockIsNeverReportedLocked()
{
    LogCapture log;
    QVERIFY(m_bench.joinBus(m_unwired));
    const QString text = QStringLiteral("CRITICAL: Lock channel of tool IO-unwired is not linked to it's device");

    // runWrite() is of no use here: it would wait for an instruction that is not sent.
    QVariantMap result = resultOf(m_bench.send("init", {}));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    // The capture lasts for the whole test, so the count grows by one with each command: 1, 2,
    // then 3.
    QCOMPARE(log.count(text), 1);

    result = resultOf(m_bench.send("stopTightening", {}));
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    QVERIFY(!result.contains("lockStatus"));
    QCOMPARE(log.count(text), 2);

    result = resultOf(m_bench.send("startTightening", { { "program", 7 }, { "locking", 0 } }));
    // Unlike the other two commands, "startTightening" ends here with both result keys present and
    // holding empty maps.
    QCOMPARE(result.value("presetData"), QVariant(QVariantMap()));
    QCOMPARE(result.value("lockingData"), QVariant(QVariantMap()));
    QCOMPARE(log.count(text), 3);
    QVERIFY(m_bench.noOpenOrder(m_unwired));
    // Not one of the three commands may have sent anything to the device.
    QVERIFY(m_bench.sent().isEmpty());
}

// Supplies main() without a GUI application; the included moc output is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIoScrewdriverLock)
#include "tst_io_screwdriver_lock.moc"
