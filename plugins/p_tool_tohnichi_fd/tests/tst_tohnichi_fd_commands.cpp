/*
 * Sends commands to one FD tool on a test bench, plays the receiver device's answers where the
 * tool asks for them, and checks three things: the reply to the command, the instructions the
 * device received, and the properties left on the tool. The bench and the tool are created once in
 * initTestCase() and shared, so virtualPresetNo and lock carry over from one test to the next. Qt
 * Test runs the slots in the order of their declaration, which lets identityAndCommands() see the
 * tool before its first start. Tests that depend on a certain preset or lock begin with a
 * startTightening of their own.
 */
#include <tohnichi_tool_bench.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>

#include <QtTest>

using namespace TohnichiTest;

namespace {

const QUuid c_pluginId(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}"));

} // namespace

/*
 * The FD tool's commands but its listening: what it is, and what reaches
 * its receiver device for "startTightening", "stopTightening",
 * "getPresetInfo", "init" and "getDirection".
 */
class TestTohnichiFdCommands : public QObject
{
    Q_OBJECT

private:
    //! Runs \a work on the tool instance's thread and waits for it.
    template<typename Work>
    void onToolThread(Work work)
    {
        DAbstractPlugin *tool = m_bench.instance(m_tool);
        // The tool is the context object, so the functor runs in the thread the tool lives in. The
        // blocking connection returns only after work has finished, which is why callers may
        // capture their locals by reference. Called from the tool's own thread it would deadlock.
        QMetaObject::invokeMethod(tool, [&] { work(*tool); }, Qt::BlockingQueuedConnection);
    }

    TohnichiToolBench m_bench { QStringLiteral("plgn_tool_tohnichi_fd"), c_pluginId };
    QUuid m_tool;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void identityAndCommands();
    void undeclaredCommandsAreUnknown();
    void answeredWithoutTheDevice_data();
    void answeredWithoutTheDevice();
    void startSelectsTheVirtualPresetAndLock_data();
    void startSelectsTheVirtualPresetAndLock();
    void aSilentDeviceChangesNothing();
    void stopLocksAndKeepsThePreset();
    void presetInfo_data();
    void presetInfo();
    void malformedPresetInfoGivesNoResult_data();
    void malformedPresetInfoGivesNoResult();
};

void TestTohnichiFdCommands::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { "name", "FD1" }, { "parameters", QVariantMap { { "serial", "WR-01" } } } });
    QVERIFY(!m_tool.isNull());
    QVERIFY(m_bench.joinBus(m_tool));
}

void TestTohnichiFdCommands::init()
{
    // Runs before each data row too, so a row sees only its own instructions:
    // startSelectsTheVirtualPresetAndLock() expects exactly one, and presetInfo() takes the first
    // as its own.
    m_bench.clearSent();
}

void TestTohnichiFdCommands::cleanupTestCase()
{
    m_bench.leaveBus();
}

void TestTohnichiFdCommands::identityAndCommands()
{
    QStringList commands;
    QVariant toolType, typeName, lock;
    QString subType;
    // Properties are read into locals on the tool's thread and compared afterwards on the test's
    // thread. A failing QCOMPARE returns from the enclosing function, so inside the lambda it
    // would leave only the lambda.
    onToolThread([&](DAbstractPlugin &tool) {
        commands = tool.commandNames();
        toolType = tool.getProperty(QStringLiteral("toolType"));
        typeName = tool.getProperty(QStringLiteral("typeName"));
        lock = tool.getProperty(QStringLiteral("lock"), true);
        subType = QString::fromLatin1(tool.pluginSubTypeName());
    });
    // The list is compared with its order, so adding, removing or renaming a command fails here
    // until the expected list is adapted at the same position.
    QCOMPARE(commands,
        QStringList({ "getDirection", "getPresetInfo", "init", "startListening", "startTightening", "stopTightening" }));
    QCOMPARE(toolType, QVariant(0));
    QCOMPARE(typeName, QVariant(QStringLiteral("tightening")));
    QCOMPARE(subType, QStringLiteral("tightening"));
    // Until a first start, the tool counts as locked.
    QCOMPARE(lock, QVariant(true));
    const DAbstractPlugin *tool = m_bench.instance(m_tool);
    QCOMPARE(tool->pluginName(), QStringLiteral("Plugin Tool Tohnichi fd/fdw"));
    QCOMPARE(tool->pluginType(), IPlugin::Tool);
    // The class name carries its namespace. QCOMPARE compares two C strings by their content, not
    // by their addresses.
    QCOMPARE(tool->metaObject()->className(), "TohnichiFdTool::PToolTohnichiFd");
}

void TestTohnichiFdCommands::undeclaredCommandsAreUnknown()
{
    for (const char *command : { "connect", "disconnect" }) {
        // Cleared in each round, so the one error expected below belongs to this command and not
        // to the one before.
        m_bench.relay().clear();
        const auto exchange = m_bench.send(QString::fromLatin1(command), {});
        QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
        QCOMPARE(m_bench.unknownCommandErrors(m_tool), 1);
    }
    // Neither command was passed on: the tool's side rejects them before anything goes to the
    // receiver.
    QVERIFY(m_bench.sent().isEmpty());
}

void TestTohnichiFdCommands::answeredWithoutTheDevice_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("direction, clockwise as an integer") << "getDirection" << "direction" << QVariant(1);
    QTest::newRow("init") << "init" << "doneOk" << QVariant(true);
}

void TestTohnichiFdCommands::answeredWithoutTheDevice()
{
    QFETCH(QString, command);
    QFETCH(QString, result);
    QFETCH(QVariant, value);

    // The second run shows that answering once leaves nothing behind that changes the next answer.
    for (int run = 0; run < 2; ++run) {
        const auto exchange = m_bench.send(command, {});
        QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
        QVERIFY(exchange->errors.isEmpty());
        const QVariant got = exchange->replies.first().value(result);
        QCOMPARE(got, value);
        // QVariants of different numeric types can compare equal, 1 and 1.0 for example, so the
        // type is checked on its own. The direction has to stay an int and doneOk a bool.
        QCOMPARE(got.userType(), value.userType());
    }
    // Leaves time for an instruction that goes out after the reply; without the wait the emptiness
    // check could pass too early.
    QVERIFY(m_bench.nothingMoreWithin(50));
    QVERIFY(m_bench.sent().isEmpty());
}

void TestTohnichiFdCommands::startSelectsTheVirtualPresetAndLock_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("deviceReply");
    QTest::addColumn<QVariantMap>("lockingData");
    QTest::addColumn<QString>("torqueText");
    QTest::addColumn<uint>("presetNo");

    // Both locking flags go together with lockStatus in these rows. Only locking 1 locks; 0, 3 and
    // an absent value unlock.
    const QVariantMap unlocked { { "lockStatus", "unlocked" }, { "fasteningLocked", false }, { "looseningLocked", false } };
    const QVariantMap locked { { "lockStatus", "locked" }, { "fasteningLocked", true }, { "looseningLocked", true } };
    // The text is the two limits joined by " - ", so torqueMin 1200 and torqueMax 1500 give "1200
    // - 1500".
    const QVariantMap found { { "cmd_success", true },
        { "presetData", QVariantMap { { "torqueMin", 1200 }, { "torqueMax", 1500 } } } };
    QTest::newRow("unlocked") << QVariantMap { { "program", 2 }, { "locking", 0 } } << found << unlocked
                              << "1200 - 1500" << 2u;
    QTest::newRow("locking 1 locks") << QVariantMap { { "program", 2 }, { "locking", 1 } } << found << locked
                                     << "1200 - 1500" << 2u;
    QTest::newRow("locking 3 unlocks") << QVariantMap { { "program", 2 }, { "locking", 3 } } << found << unlocked
                                       << "1200 - 1500" << 2u;
    QTest::newRow("no locking unlocks") << QVariantMap { { "program", 2 } } << found << unlocked << "1200 - 1500" << 2u;
    // A failed lookup does not keep the tool locked: locking 0 still unlocks it. The rows before
    // store preset 2, so the expected 0 shows that the number is reset and not just left alone.
    QTest::newRow("unknown program")
        << QVariantMap { { "program", 9 }, { "locking", 0 } }
        << QVariantMap { { "cmd_success", false }, { "presetData", QVariantMap() } } << unlocked << "" << 0u;
    // The preset is not empty, so the text is still put together, but both limits are blank and
    // only the separator remains. The program number is stored all the same.
    QTest::newRow("a preset without torque limits")
        << QVariantMap { { "program", 4 }, { "locking", 0 } }
        << QVariantMap { { "cmd_success", true }, { "presetData", QVariantMap { { "angleMin", 20 } } } } << unlocked
        << " - " << 4u;
    // The success flag decides about the number and the preset's content about the text: a
    // successful lookup with nothing in it stores 5 and gives an empty text, where the failed one
    // above stores 0.
    QTest::newRow("an empty preset") << QVariantMap { { "program", 5 }, { "locking", 0 } }
                                     << QVariantMap { { "cmd_success", true }, { "presetData", QVariantMap() } }
                                     << unlocked << "" << 5u;
}

void TestTohnichiFdCommands::startSelectsTheVirtualPresetAndLock()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, deviceReply);
    QFETCH(QVariantMap, lockingData);
    QFETCH(QString, torqueText);
    QFETCH(uint, presetNo);

    const QVariantMap reply = m_bench.startTightening(parameters, deviceReply);
    QCOMPARE(reply.value("lockingData").toMap(), lockingData);
    // The whole map is compared: the reply shows the torque text and nothing else of the preset,
    // neither the raw limits nor the angles.
    QCOMPARE(reply.value("presetData").toMap(), QVariantMap({ { "torque_str", torqueText } }));

    const QList<Sent> sent = m_bench.sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().name, QStringLiteral("getPresetData"));
    // The program is handed on unchanged as pset_id, whether or not the device knows it. The
    // single instruction also shows that the lock is not sent to the receiver.
    QCOMPARE(sent.first().parameters, QVariantMap({ { "pset_id", parameters.value("program") } }));
    QCOMPARE(sent.first().replyTimeout, 3000);

    QVariant storedNo, lock;
    onToolThread([&](DAbstractPlugin &tool) {
        storedNo = tool.getProperty(QStringLiteral("virtualPresetNo"));
        lock = tool.getProperty(QStringLiteral("lock"));
    });
    QCOMPARE(storedNo.toUInt(), presetNo);
    // The stored lock has to agree with what the reply claimed, as later commands and receiver
    // lines go by the stored one.
    QCOMPARE(lock.toBool(), lockingData.value("fasteningLocked").toBool());
}

void TestTohnichiFdCommands::aSilentDeviceChangesNothing()
{
    // Known starting point: preset 2, unlocked. The second start asks for program 7 and for the
    // lock, so a change to either property would show.
    QVERIFY(!m_bench.startTightening({ { "program", 2 }, { "locking", 0 } },
        { { "cmd_success", true }, { "presetData", QVariantMap { { "torqueMin", 1 }, { "torqueMax", 2 } } } })
                 .isEmpty());
    const auto exchange = m_bench.send(QStringLiteral("startTightening"), { { "program", 7 }, { "locking", 1 } });
    // The first start's lookup is still in the list, as nothing was cleared in between; the second
    // entry is the one left unanswered.
    QVERIFY(m_bench.waitForNamed(QStringLiteral("getPresetData"), 2));
    // The lookup's 3000 ms pass without an answer.
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, 10000));
    QCOMPARE(exchange->replies.last().value("doneOk"), QVariant(false));
    QVERIFY(!exchange->replies.last().contains("lockingData"));
    QVariant storedNo, lock;
    onToolThread([&](DAbstractPlugin &tool) {
        storedNo = tool.getProperty(QStringLiteral("virtualPresetNo"));
        lock = tool.getProperty(QStringLiteral("lock"));
    });
    QCOMPARE(storedNo.toUInt(), 2u);
    QCOMPARE(lock, QVariant(false));
}

void TestTohnichiFdCommands::stopLocksAndKeepsThePreset()
{
    QVERIFY(!m_bench.startTightening({ { "program", 3 }, { "locking", 0 } },
        { { "cmd_success", true }, { "presetData", QVariantMap { { "torqueMin", 1 }, { "torqueMax", 2 } } } })
                 .isEmpty());
    // Drops the lookup made by the start above, so that the final check speaks for the two stops
    // alone.
    m_bench.clearSent();
    // The second stop meets a tool that is already locked and has to answer just like the first.
    for (int run = 0; run < 2; ++run) {
        const auto exchange = m_bench.send(QStringLiteral("stopTightening"), {});
        QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
        QCOMPARE(exchange->replies.first().value("lockStatus"), QVariant(QStringLiteral("locked")));
    }
    QVariant storedNo, lock;
    onToolThread([&](DAbstractPlugin &tool) {
        storedNo = tool.getProperty(QStringLiteral("virtualPresetNo"));
        lock = tool.getProperty(QStringLiteral("lock"));
    });
    // Stopping touches the lock only; the preset number 3 survives for whatever reads it next.
    QCOMPARE(storedNo.toUInt(), 3u);
    QCOMPARE(lock, QVariant(true));
    QVERIFY(m_bench.sent().isEmpty());
}

void TestTohnichiFdCommands::presetInfo_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QVariantMap>("shown");

    // The limits as the judgement compares the wrench's torque with them, in its unit.
    QTest::newRow("torque and angles as the judgement reads them")
        << QVariantMap { { "prog", 3 } }
        << QVariantMap { { "torqueMin", 12.5 }, { "torqueMax", 15 }, { "angleMin", 30 }, { "angleMax", 90 } }
        << QVariantMap { { "GetPresetInfo_Torque_min", 12.5 }, { "GetPresetInfo_Torque_max", 15.0 },
               { "GetPresetInfo_Angle_min", 30 }, { "GetPresetInfo_Angle_max", 90 } };
    // Torque limits come back as doubles and angle limits as integers, so a missing one reads 0.0
    // or 0. This holds only if the preset has at least one entry; the empty preset below gives an
    // empty map instead of four zeros.
    QTest::newRow("missing limits read as 0")
        << QVariantMap { { "prog", 1 } } << QVariantMap { { "torqueMax", 10 } }
        << QVariantMap { { "GetPresetInfo_Torque_min", 0.0 }, { "GetPresetInfo_Torque_max", 10.0 },
               { "GetPresetInfo_Angle_min", 0 }, { "GetPresetInfo_Angle_max", 0 } };
    QTest::newRow("an empty preset") << QVariantMap { { "prog", 4 } } << QVariantMap() << QVariantMap();
    QTest::newRow("no program") << QVariantMap() << QVariantMap() << QVariantMap();
}

void TestTohnichiFdCommands::presetInfo()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, preset);
    QFETCH(QVariantMap, shown);

    const auto exchange = m_bench.send(QStringLiteral("getPresetInfo"), parameters);
    QVERIFY(m_bench.waitForNamed(QStringLiteral("getPresetData"), 1));
    const Sent asked = m_bench.sent().first();
    // Without a program the lookup is still sent, with an empty string as its pset_id.
    QCOMPARE(asked.parameters, QVariantMap({ { "pset_id", parameters.value("prog", QString()) } }));
    QCOMPARE(asked.replyTimeout, 4000);
    // Success is derived from the row's preset: the two rows with an empty one play a failed
    // lookup, which still has to end without an error and with an empty presetData.
    m_bench.answer(asked, { { "cmd_success", !preset.isEmpty() }, { "presetData", preset } });
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
    QVERIFY(exchange->errors.isEmpty());
    QCOMPARE(exchange->replies.first().value("presetData").toMap(), shown);
}

void TestTohnichiFdCommands::malformedPresetInfoGivesNoResult_data()
{
    QTest::addColumn<QVariantMap>("deviceReply");
    QTest::addColumn<QString>("logged");

    QTest::newRow("no preset data") << QVariantMap { { "cmd_success", true } } << "ERROR: Invalid reply format";
    QTest::newRow("a list") << QVariantMap { { "cmd_success", true }, { "presetData", QVariantList { 1250, 1500 } } }
                            << "ERROR: Reply data format not managed";
}

void TestTohnichiFdCommands::malformedPresetInfoGivesNoResult()
{
    QFETCH(QVariantMap, deviceReply);
    QFETCH(QString, logged);

    // Has to exist before the command is sent, or the message could be logged before anyone
    // captures it.
    StationTest::LogCapture log;
    const auto exchange = m_bench.send(QStringLiteral("getPresetInfo"), { { "prog", 2 } });
    QVERIFY(m_bench.waitForNamed(QStringLiteral("getPresetData"), 1));
    m_bench.answer(m_bench.sent().first(), deviceReply);
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs));
    // The exchange ends in both rows, but none of its replies may carry presetData, not even an
    // empty one. That sets a malformed answer apart from a failed lookup, which gives an empty
    // map.
    for (const QVariantMap &reply : exchange->replies)
        QVERIFY(!reply.contains("presetData"));
    const auto lines = log.linesContaining(logged);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included below, after the
// class. The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTohnichiFdCommands)
#include "tst_tohnichi_fd_commands.moc"
