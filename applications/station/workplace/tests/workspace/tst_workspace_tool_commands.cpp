// The editors' named commands to live tools: which instruction goes where
// with which parameters, what comes back as commandReplyReceived(), and the
// pending slots of "checkStatus" and "listenTrigger".
#include <station/workplace/tests/workspace/bench_fixture.h>

#include <station/workplace/workspace/workspace.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <workspace_bench.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using StationTest::WorkspaceBench;

namespace {

// Builds the JSON string arrays for the "commands" entries from plain literals; the order of the
// arguments is kept.
QJsonArray names(std::initializer_list<const char *> list)
{
    QJsonArray array;
    for (const char *name : list)
        array.append(QString::fromLatin1(name));
    return array;
}

// Looks the text up by its id, as a translated message would be, so no wording is fixed here.
// Without a loaded translation qtTrId() returns the id itself.
QString notConnectedText()
{
    return qtTrId("TighteningActionPopupPositionPage_tool_not_connected");
}

} // namespace

// Drives Workspace::sendCommandTo() and sendGpioValue() against scripted tools and compares two
// sides: the records the bench keeps of what instances received, and the commandReplyReceived()
// signals the workspace emits. Each test or data row calls start() for a fresh plant with new ids,
// then sends commands and waits for records or replies. To show that something did not happen, a
// test calls fence() first and counts afterwards. The bench itself is loaded once and shared.
class TestWorkspaceToolCommands : public QObject, protected WorkspaceTests::BenchFixture
{
    Q_OBJECT

private:
    /*!
     * A connected device "D" with a tool "T1" that declares every command,
     * a tool "T2" that declares only "addPoint" and "stopPointAuto", a tool
     * "T3" linked to "D" and to a second device "DX" that never connects,
     * a tool "TX" on "DX", and a tool "T4" whose "startListening" is a
     * listening, stopped by "stopListening".
     */
    struct Plant
    {
        // Maps the short keys such as "T1" to the ids of this plant. An unknown key yields a null
        // QUuid, which the "no tool" row of gpioOutputs() uses on purpose.
        QMap<QString, QUuid> ids;
        // Owned by the plant, so the workspace is destroyed when the test function that declared
        // the plant returns.
        QScopedPointer<Workspace> workspace;
    };

    bool start(Plant &plant)
    {
        // New ids for each plant keep rows apart: the bench is shared, and its records are looked
        // up by object id, so counts such as "one instruction sent" start from zero.
        for (const char *key : {"DRV", "D", "T1", "T2", "T3", "DX", "TX", "T4"})
            plant.ids.insert(QString::fromLatin1(key), QUuid::createUuid());
        const auto id = [&](const char *key) { return plant.ids.value(QString::fromLatin1(key)); };

        // "backup" is declared by the device and by none of the tools, so a backup asked for a
        // tool can be answered only by its device.
        const QJsonObject deviceBehaviour {
            {"commands", names({"backup"})},
            {"replies", QJsonObject {{"backup", QJsonArray {QJsonObject {{"doneOk", true}, {"file", "b.json"}}}}}},
        };
        // A command with an entry under "replies" is answered from the script. "checkStatus" and
        // "listenTrigger" have none, so they stay pending until a test stops them, ends them with
        // an error or replies through the bench. "recurrent" pairs each of them with the name of
        // its stop.
        const QJsonObject allCommands {
            {"commands", names({"addPoint", "deletePoint", "startPointAuto", "stopPointAuto", "checkStatus",
                                "listenTrigger", "startListening", "getPresetInfo", "setValue"})},
            {"replies",
             QJsonObject {
                 {"addPoint", QJsonArray {QJsonObject {{"doneOk", true}, {"point", 3}}}},
                 {"deletePoint", QJsonArray {QJsonObject {{"doneOk", true}, {"deleted", 2}}}},
                 {"startPointAuto", QJsonArray {QJsonObject {{"doneOk", false}, {"reason", "busy"}}}},
                 {"stopPointAuto", QJsonArray {QJsonObject {{"doneOk", true}}}},
                 {"startListening", QJsonArray {QJsonObject {{"value", "abc"}}}},
                 {"getPresetInfo", QJsonArray {QJsonObject {{"presetData", QJsonObject {{"torque", 2.5}}}}}},
             }},
            {"recurrent",
             QJsonObject {{"checkStatus", "stopCheckStatus"}, {"listenTrigger", "stopTriggerListening"}}},
        };
        // Here "startListening" is recurrent and has no scripted reply, whereas in the full
        // command set it is answered once with "abc". Tests of a lasting listening therefore need
        // "T4" and not "T1".
        const QJsonObject listeningTool {
            {"commands", names({"startListening", "stopPointAuto"})},
            {"replies", QJsonObject {{"stopPointAuto", QJsonArray {QJsonObject {{"doneOk", true}}}}}},
            {"recurrent", QJsonObject {{"startListening", "stopListening"}}},
        };
        const QJsonObject fewCommands {
            {"commands", names({"addPoint", "stopPointAuto"})},
            {"replies", QJsonObject {{"addPoint", QJsonArray {QJsonObject {{"doneOk", true}}}},
                                     {"stopPointAuto", QJsonArray {QJsonObject {{"doneOk", true}}}}}},
        };

        QJsonObject elements;
        // Adds one element under its id. The name joins the key and the first eight digits of the
        // id, skipping the opening brace, for example "Elt T1 1234abcd". Names are thus distinct
        // within a plant and between plants.
        const auto add = [&](const char *key, const QUuid &plugin, const QJsonArray &links,
                             const QJsonObject &behaviour = {}) {
            elements.insert(id(key).toString(), WorkspaceBench::element(id(key), plugin,
                                                                        QStringLiteral("Elt %1 %2")
                                                                            .arg(QString::fromLatin1(key))
                                                                            .arg(id(key).toString().mid(1, 8)),
                                                                        {}, links, behaviour));
        };
        add("DRV", WorkspaceBench::c_driverPluginId, {});
        add("D", WorkspaceBench::c_devicePluginId, {WorkspaceBench::link(id("DRV"))}, deviceBehaviour);
        // The device refuses its connection, which keeps "TX" disconnected for good and "T3"
        // waiting.
        add("DX", WorkspaceBench::c_devicePluginId, {WorkspaceBench::link(id("DRV"))}, {{"connect", "refused"}});
        add("T1", WorkspaceBench::c_toolPluginId, {WorkspaceBench::link(id("D"))}, allCommands);
        add("T2", WorkspaceBench::c_toolPluginId, {WorkspaceBench::link(id("D"))}, fewCommands);
        add("T3", WorkspaceBench::c_toolPluginId, {WorkspaceBench::link(id("D")), WorkspaceBench::link(id("DX"))},
            allCommands);
        add("TX", WorkspaceBench::c_toolPluginId, {WorkspaceBench::link(id("DX"))}, allCommands);
        add("T4", WorkspaceBench::c_toolPluginId, {WorkspaceBench::link(id("D"))}, listeningTool);
        // The driver is not linked from the root; it is reached through the links of "D" and "DX".
        QJsonArray rootLinks;
        for (const char *key : {"D", "DX", "T1", "T2", "T3", "TX", "T4"})
            rootLinks.append(WorkspaceBench::link(id(key)));
        elements.insert(Workspace::c_workspaceId.toString(),
                        WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId,
                                                QStringLiteral("Workplace"), {}, rootLinks));

        const QString path = m_bench->writeElementsFile(elements);
        plant.workspace.reset(new Workspace(nullptr, m_bench->mainConfig()));
        QSignalSpy toolsDone(plant.workspace.data(), &Workspace::sigInitToolsDone);
        // The spy is set before initialize() so that an early end of the initialisation is not
        // missed.
        QSignalSpy pluginsDone(plant.workspace.data(), &Workspace::sigInitPluginsDone);
        if (!plant.workspace->initialize(path))
            return false;
        // The signal's argument tells success from failure, so its arrival alone is not enough.
        if (!StationTest::waitUntil([&] { return !pluginsDone.isEmpty(); }) || !pluginsDone.first().first().toBool())
            return false;
        // Ready: the tools on D alone are connected and initialised (T3
        // also waits for DX, which never comes).
        return StationTest::waitUntil([&] {
            return plant.workspace->checkToolConnectionStatus(id("T1"))
                && plant.workspace->checkToolConnectionStatus(id("T2"))
                && plant.workspace->checkToolConnectionStatus(id("T4"))
                && plant.workspace->hasToolCommandName(id("T1"), QStringLiteral("getPresetInfo"));
        });
    }

    // Picks the replies to one command out of the signals caught so far, in order of emission.
    // Argument 0 is the command name and argument 1 the reply, so answers to a fence do not mix
    // with those under test.
    static QList<QVariantMap> repliesOf(const QSignalSpy &spy, const QString &command)
    {
        QList<QVariantMap> found;
        for (const QList<QVariant> &arguments : spy) {
            if (arguments.at(0).toString() == command)
                found.append(arguments.at(1).toMap());
        }
        return found;
    }

    /*!
     * Sends "stopPointAuto" to \a objectId, which every instance answers
     * (by a reply, an unknown-command error or a refusal), and waits for
     * the answer: what the instance got before has been handled by then.
     */
    static bool fence(Workspace *workspace, const QUuid &objectId)
    {
        // A spy of its own, created just before sending, means that an answer to an earlier
        // "stopPointAuto" cannot end the wait too soon.
        QSignalSpy replies(workspace, &Workspace::commandReplyReceived);
        workspace->sendCommandTo(QStringLiteral("stopPointAuto"), objectId, {});
        return StationTest::waitUntil([&] { return !repliesOf(replies, QStringLiteral("stopPointAuto")).isEmpty(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadBench());
    }

    void oneCommand_data()
    {
        QTest::addColumn<QString>("command");
        // "target" and "sentTo" are keys of the plant. An empty "sentTo" states that no instance
        // may receive the command, and "known" is the expected return value of sendCommandTo(),
        // which is true even when a known command is not sent.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("sentTo");
        QTest::addColumn<QVariantMap>("sentParameters");
        // The replies the command is answered with; "busError" stands for
        // the answer to an instruction that ended on the bus.
        QTest::addColumn<QVariantList>("replies");

        const QVariantMap none;
        const QVariantMap busError {{"busError", true}};
        // The name differs from "stopListening" in its first letter only, so command names are
        // compared with letter case.
        QTest::newRow("a known name in other letter case")
            << "StopListening" << "T1" << none << false << "" << none << QVariantList();
        // The refusal comes from the workspace itself and carries the not-connected text, in
        // contrast to the bus errors of other rows.
        QTest::newRow("addPoint to a disconnected tool")
            << "addPoint" << "TX" << QVariantMap {{"x", 1}} << true << "" << none
            << QVariantList {QVariantMap {{"doneOk", false}, {"errorMessage", notConnectedText()}}};
        QTest::newRow("deletePoint to a disconnected tool")
            << "deletePoint" << "TX" << none << true << "" << none
            << QVariantList {QVariantMap {{"doneOk", false}, {"errorMessage", notConnectedText()}}};
        // Unlike the two rows above, this command is not held back for a missing connection. The
        // tool still records nothing, and the answer is the failure of the instruction.
        QTest::newRow("stopPointAuto to a disconnected tool is still sent")
            << "stopPointAuto" << "TX" << none << true << "" << none << QVariantList {busError};
        QTest::newRow("addPoint with the caller's parameters")
            << "addPoint" << "T1" << QVariantMap {{"x", 1}, {"y", 2}} << true << "T1"
            << QVariantMap {{"x", 1}, {"y", 2}} << QVariantList {QVariantMap {{"doneOk", true}, {"point", 3}}};
        QTest::newRow("deletePoint") << "deletePoint" << "T1" << QVariantMap {{"index", 2}} << true << "T1"
                                     << QVariantMap {{"index", 2}}
                                     << QVariantList {QVariantMap {{"doneOk", true}, {"deleted", 2}}};
        QTest::newRow("startPointAuto, refused by the tool")
            << "startPointAuto" << "T1" << QVariantMap {{"speed", 4}} << true << "T1" << QVariantMap {{"speed", 4}}
            << QVariantList {QVariantMap {{"doneOk", false}, {"reason", "busy"}}};
        QTest::newRow("stopPointAuto drops the caller's parameters")
            << "stopPointAuto" << "T1" << QVariantMap {{"x", 1}} << true << "T1" << none
            << QVariantList {QVariantMap {{"doneOk", true}}};
        // "T2" is connected but declares neither "deletePoint" nor a reply to it. The instruction
        // goes out, fails, and the failure is relayed to the editor.
        QTest::newRow("an instruction the tool does not know is answered")
            << "deletePoint" << "T2" << none << true << "" << none << QVariantList {busError};
        // In contrast to "deletePoint" on the same tool, the missing command leads to silence:
        // nothing is sent and nothing is answered.
        QTest::newRow("listenTrigger to a tool without that command")
            << "listenTrigger" << "T2" << none << true << "" << none << QVariantList();
        QTest::newRow("listenTrigger to a disconnected tool")
            << "listenTrigger" << "TX" << none << true << "" << none << QVariantList();
        // The text "5" arrives as the number 5, while "name" and "step" are dropped. On the way
        // back the content of "presetData" is relayed without its wrapper, so the editor sees
        // "torque" at the top level.
        QTest::newRow("getPresetInfo keeps only the program, as a number")
            << "getPresetInfo" << "T1" << QVariantMap {{"prog", "5"}, {"name", "x"}, {"step", 2}} << true << "T1"
            << QVariantMap {{"prog", 5}} << QVariantList {QVariantMap {{"torque", 2.5}}};
        // The program must be a number above zero. This row and the next three give 0, -3, no
        // program and a text that is no number; each is dropped without an instruction or an
        // answer.
        QTest::newRow("getPresetInfo with program 0")
            << "getPresetInfo" << "T1" << QVariantMap {{"prog", 0}} << true << "" << none << QVariantList();
        QTest::newRow("getPresetInfo with a negative program")
            << "getPresetInfo" << "T1" << QVariantMap {{"prog", -3}} << true << "" << none << QVariantList();
        QTest::newRow("getPresetInfo without program")
            << "getPresetInfo" << "T1" << QVariantMap {{"name", "x"}} << true << "" << none << QVariantList();
        QTest::newRow("getPresetInfo with a program that is no number")
            << "getPresetInfo" << "T1" << QVariantMap {{"prog", "five"}} << true << "" << none << QVariantList();
        QTest::newRow("getPresetInfo to a tool without that command")
            << "getPresetInfo" << "T2" << QVariantMap {{"prog", 5}} << true << "" << none << QVariantList();
        // The editor names the tool, the instruction is recorded at the device "D" with the
        // parameters unchanged, and the device's reply comes back under the same command.
        QTest::newRow("backup goes to the tool's device")
            << "backup" << "T1" << QVariantMap {{"target", "usb"}} << true << "D" << QVariantMap {{"target", "usb"}}
            << QVariantList {QVariantMap {{"doneOk", true}, {"file", "b.json"}}};
        // "T3" is linked to "D" and "DX", so there is no single device to back up and nothing is
        // sent to either.
        QTest::newRow("backup of a tool on two elements")
            << "backup" << "T3" << QVariantMap {{"target", "usb"}} << true << "" << none << QVariantList();
        // The caller's "x" is replaced by the tool's name. The name is not known until the plant
        // exists, so the key "T1" holds its place and oneCommand() swaps it. No reply is expected,
        // as the instruction stays pending.
        QTest::newRow("checkStatus names the tool")
            << "checkStatus" << "T1" << QVariantMap {{"x", 1}} << true << "T1" << QVariantMap {{"toolName", "T1"}}
            << QVariantList();
        // The refusal has the form of a status, with a colour and a message, and not the "doneOk"
        // form used for the point commands.
        QTest::newRow("checkStatus to a disconnected tool")
            << "checkStatus" << "TX" << none << true << "" << none
            << QVariantList {QVariantMap {{"color", "red"}, {"message", notConnectedText()}}};
        // The tool's scripted value is "abc". As it does not convert to a number, the editor gets
        // 0 with "validity" false, so a real 0 can still be told apart.
        QTest::newRow("startListening with a value that is no number")
            << "startListening" << "T1" << QVariantMap {{"channel", "analogInput1"}} << true << "T1"
            << QVariantMap {{"channel", "analogInput1"}}
            << QVariantList {QVariantMap {{"value", 0}, {"validity", false}}};
        // No reply reaches the editor in this case; the trace is an error in the log, which
        // oneCommand() checks at its end.
        QTest::newRow("startListening to a disconnected tool")
            << "startListening" << "TX" << QVariantMap {{"channel", "analogInput1"}} << true << "" << none
            << QVariantList();
    }

    void oneCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, known);
        QFETCH(QString, sentTo);
        QFETCH(QVariantMap, sentParameters);
        QFETCH(QVariantList, replies);

        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid targetId = plant.ids.value(target);
        // The tool's name stands for the key in the expected parameters.
        if (sentParameters.value(QStringLiteral("toolName")) == target)
            sentParameters.insert(QStringLiteral("toolName"), workspace->getToolNameByid(targetId));

        StationTest::LogCapture log;
        // Log capture and spy start after the plant is ready, so nothing from the start-up is
        // counted.
        QSignalSpy emitted(workspace, &Workspace::commandReplyReceived);
        QCOMPARE(workspace->sendCommandTo(command, targetId, parameters), known);
        if (!known) {
            QVERIFY(log.contains(QStringLiteral("ERROR: Unknown command: ") + command));
        }

        const QString instruction = command;
        if (!sentTo.isEmpty()) {
            const QUuid destination = plant.ids.value(sentTo);
            QVERIFY(waitForInstruction(destination, instruction));
            const QList<QVariantMap> sent = instructions(destination, instruction);
            // Exactly one instruction: a repeated send would pass a mere wait for the first
            // record.
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().value(QStringLiteral("parameters")).toMap(), sentParameters);
        }
        // Rows that expect an instruction but no reply skip this block, as the record above is
        // what they wait for. For rows that expect no reply the wait ends at once, since any count
        // is at least zero, and it is the fences that give a stray instruction or answer time to
        // show up.
        if (!replies.isEmpty() || sentTo.isEmpty()) {
            // Wait for the expected answers, then make sure nothing else
            // was sent to the target or its devices, nor answered.
            QVERIFY(StationTest::waitUntil([&] { return repliesOf(emitted, command).size() >= replies.size(); }));
            // The fence itself sends "stopPointAuto", so for that command it would add answers and
            // records of its own and spoil the counts below.
            if (command != QLatin1String("stopPointAuto")) {
                for (const char *key : {"D", "DX", "T1", "T2", "T3", "TX"})
                    QVERIFY(fence(workspace, plant.ids.value(QString::fromLatin1(key))));
            }
        }
        const QList<QVariantMap> answered = repliesOf(emitted, command);
        // Compares the exact count, after the fences where they ran, so a surplus answer fails the
        // row as a missing one does.
        QCOMPARE(answered.size(), replies.size());
        for (int i = 0; i < replies.size(); ++i) {
            const QVariantMap expected = replies.at(i).toMap();
            // The full text of a bus error is not fixed here. It is enough that the answer is a
            // failure, names the command, and is not the workspace's own not-connected refusal.
            if (expected.contains(QStringLiteral("busError"))) {
                QCOMPARE(answered.at(i).value(QStringLiteral("doneOk")), QVariant(false));
                const QString message = answered.at(i).value(QStringLiteral("errorMessage")).toString();
                QVERIFY2(message.contains(command), qPrintable(message));
                QVERIFY(message != notConnectedText());
            } else {
                QCOMPARE(answered.at(i), expected);
            }
        }
        // Goes through all objects of the plant, including the driver and "T4". Only the expected
        // receiver is skipped; with an empty "sentTo" even the target must have no record.
        for (const QUuid &objectId : plant.ids) {
            if (sentTo.isEmpty() || objectId != plant.ids.value(sentTo))
                QVERIFY2(instructions(objectId, instruction).isEmpty(), qPrintable(objectId.toString()));
        }
        if (target == QLatin1String("TX") && command == QLatin1String("startListening"))
            QVERIFY(log.contains(QStringLiteral("ERROR: Tool not connected")));
    }

    void checkStatusWaitsForItsStop()
    {
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid tool = plant.ids.value(QStringLiteral("T1"));
        const QString checkStatus = QStringLiteral("checkStatus");

        QVERIFY(workspace->sendCommandTo(checkStatus, tool, {}));
        QVERIFY(waitForInstruction(tool, checkStatus));
        // The first "checkStatus" is still pending, so this one is accepted with true but not
        // sent. The fence after it proves that: the count of instructions stays at one.
        QVERIFY(workspace->sendCommandTo(checkStatus, tool, {}));
        QVERIFY(fence(workspace, tool));
        QCOMPARE(instructions(tool, checkStatus).size(), 1);

        QVERIFY(workspace->sendCommandTo(QStringLiteral("stopCheckStatus"), tool, {}));
        // Matches event, object and name together, so the stop of another tool or another command
        // cannot satisfy the wait.
        QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
            return record.value(QStringLiteral("event")) == QLatin1String("stop")
                && record.value(QStringLiteral("objectId")).toUuid() == tool
                && record.value(QStringLiteral("name")) == QLatin1String("stopCheckStatus");
        }));
        QVERIFY(workspace->sendCommandTo(checkStatus, tool, {}));
        // Records add up over the test, so the third argument is 2: the first "checkStatus" plus
        // the one sent after the stop.
        QVERIFY(waitForInstruction(tool, checkStatus, 2));
        // Nothing pending is nothing to stop.
        QVERIFY(workspace->sendCommandTo(QStringLiteral("stopCheckStatus"), tool, {}));
        // Only the first of these two stops has something pending. With the stop sent earlier the
        // total is two; a third record would mean that the second call went out as well.
        QVERIFY(workspace->sendCommandTo(QStringLiteral("stopCheckStatus"), tool, {}));
        // A stop asked before the instruction's acknowledgement goes out with
        // it: wait for that stop, then make sure no third one follows.
        QVERIFY(StationTest::waitUntil([&] { return m_bench->records(QStringLiteral("stop"), tool).size() >= 2; }));
        QVERIFY(fence(workspace, tool));
        QCOMPARE(m_bench->records(QStringLiteral("stop"), tool).size(), 2);
    }

    void aFailedInstructionFreesItsSlot_data()
    {
        QTest::addColumn<QString>("command");
        // Whether the answer also reads as a status: a colour and a message.
        QTest::addColumn<bool>("asStatus");
        // Both commands hold a slot while pending, but only the failure of "checkStatus" must also
        // carry "color" and "message", because its answers are shown as a status.
        QTest::newRow("checkStatus") << "checkStatus" << true;
        QTest::newRow("listenTrigger") << "listenTrigger" << false;
    }

    void aFailedInstructionFreesItsSlot()
    {
        QFETCH(QString, command);
        QFETCH(bool, asStatus);
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid tool = plant.ids.value(QStringLiteral("T1"));
        QSignalSpy emitted(workspace, &Workspace::commandReplyReceived);

        // The command has no scripted reply, so it is certain to be still pending when the bench
        // ends it with an error.
        QVERIFY(workspace->sendCommandTo(command, tool, {}));
        QVERIFY(waitForInstruction(tool, command));
        // The order ends as a time-out ends it: the editor hears of it.
        m_bench->endWithError(tool, command);
        QVERIFY(StationTest::waitUntil([&] { return !repliesOf(emitted, command).isEmpty(); }));
        const QVariantMap answer = repliesOf(emitted, command).first();
        QCOMPARE(answer.value(QStringLiteral("doneOk")), QVariant(false));
        const QString message = answer.value(QStringLiteral("errorMessage")).toString();
        // The text starts from the command's name, for example: Command "checkStatus" failed: and
        // then the reason, which is checked apart in the next line.
        QVERIFY2(message.contains(QStringLiteral("Command \"%1\" failed: ").arg(command)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("did not reply in time")), qPrintable(message));
        if (asStatus) {
            QCOMPARE(answer.value(QStringLiteral("color")), QVariant(QStringLiteral("red")));
            // The status text is the same string as "errorMessage", so both forms of the answer
            // tell the editor the same thing.
            QCOMPARE(answer.value(QStringLiteral("message")), QVariant(message));
        } else {
            QVERIFY(!answer.contains(QStringLiteral("color")));
        }
        // The two forms travel in one reply; a separate signal for the status would make the count
        // two.
        QCOMPARE(repliesOf(emitted, command).size(), 1);

        // And the next one is sent.
        QVERIFY(workspace->sendCommandTo(command, tool, {}));
        // A slot left occupied by the failure would swallow this second command, and the wait for
        // two records would run out.
        QVERIFY(waitForInstruction(tool, command, 2));
    }

    void aStopBeforeTheAcknowledgeStillStops_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stop");
        QTest::newRow("listenTrigger") << "T1" << "listenTrigger" << "stopTriggerListening";
        // "T4" is needed here, since it is the tool of the plant that declares "startListening" as
        // recurrent with a stop.
        QTest::newRow("startListening") << "T4" << "startListening" << "stopListening";
        QTest::newRow("checkStatus") << "T1" << "checkStatus" << "stopCheckStatus";
    }

    void aStopBeforeTheAcknowledgeStillStops()
    {
        QFETCH(QString, tool);
        QFETCH(QString, command);
        QFETCH(QString, stop);
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid toolId = plant.ids.value(tool);

        // The editor closes in the very turn that opened the listening.
        QVERIFY(workspace->sendCommandTo(command, toolId, {}));
        // No event loop runs between the two calls, so the tool cannot have acknowledged the
        // command yet. The stop has to be remembered and not dropped, or the listening would stay
        // open with no editor to end it.
        QVERIFY(workspace->sendCommandTo(stop, toolId, {}));
        // The early stop does not cancel the sending: the instruction still reaches the tool, and
        // its stop is awaited next.
        QVERIFY(waitForInstruction(toolId, command));
        QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
            return record.value(QStringLiteral("event")) == QLatin1String("stop")
                && record.value(QStringLiteral("objectId")).toUuid() == toolId
                && record.value(QStringLiteral("name")) == stop;
        }));
        // And the slot is free for the next one.
        QVERIFY(workspace->sendCommandTo(command, toolId, {}));
        QVERIFY(waitForInstruction(toolId, command, 2));
    }

    void aSecondListeningStopsTheFirst()
    {
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid tool = plant.ids.value(QStringLiteral("T4"));
        const QString startListening = QStringLiteral("startListening");

        QVERIFY(workspace->sendCommandTo(startListening, tool, {}));
        QVERIFY(waitForInstruction(tool, startListening));
        // Makes sure the tool has handled the first listening before the second is asked for,
        // which sets this case apart from a stop that precedes the acknowledgement.
        QVERIFY(fence(workspace, tool));
        // While "checkStatus" ignores a repeat, a second "startListening" is sent and takes the
        // place of the first.
        QVERIFY(workspace->sendCommandTo(startListening, tool, {}));
        QVERIFY(waitForInstruction(tool, startListening, 2));
        // The first is stopped: nobody would stop it after this.
        QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
            return record.value(QStringLiteral("event")) == QLatin1String("stop")
                && record.value(QStringLiteral("objectId")).toUuid() == tool;
        }));
        QVERIFY(fence(workspace, tool));
        // One stop belongs to the replaced listening. A second one here would mean that the new
        // listening had been ended along with it.
        QCOMPARE(m_bench->records(QStringLiteral("stop"), tool).size(), 1);
        // The editor's stop then ends the second.
        QVERIFY(workspace->sendCommandTo(QStringLiteral("stopListening"), tool, {}));
        // The count rises from one to two, so the editor's stop reaches the listening that is
        // still open and is sent once.
        QVERIFY(StationTest::waitUntil([&] { return m_bench->records(QStringLiteral("stop"), tool).size() == 2; }));
    }

    void oneTriggerEndsTheListening()
    {
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid tool = plant.ids.value(QStringLiteral("T1"));
        const QString listenTrigger = QStringLiteral("listenTrigger");
        QSignalSpy emitted(workspace, &Workspace::commandReplyReceived);

        QVERIFY(workspace->sendCommandTo(listenTrigger, tool, {}));
        QVERIFY(waitForInstruction(tool, listenTrigger));
        // Sent while the first is pending, so it must add no instruction; the count of one further
        // down covers it.
        QVERIFY(workspace->sendCommandTo(listenTrigger, tool, {}));

        // A reply without "doneOk" is not relayed; one with false is, and
        // the listening goes on.
        m_bench->reply(tool, listenTrigger, {{"pressed", true}});
        // Sent after the reply without "doneOk". Once this one has been relayed, a relay of the
        // earlier one would already be in the list, so comparing the whole list shows that it was
        // held back.
        m_bench->reply(tool, listenTrigger, {{"doneOk", false}});
        QVERIFY(StationTest::waitUntil([&] { return !repliesOf(emitted, listenTrigger).isEmpty(); }));
        QCOMPARE(repliesOf(emitted, listenTrigger), (QList<QVariantMap> {QVariantMap {{"doneOk", false}}}));
        // If the false reply had freed the slot, this command would be sent and the count after
        // the fence would be two.
        QVERIFY(workspace->sendCommandTo(listenTrigger, tool, {}));
        QVERIFY(fence(workspace, tool));
        QCOMPARE(instructions(tool, listenTrigger).size(), 1);

        // The trigger: relayed, the listening stopped and the slot free.
        m_bench->reply(tool, listenTrigger, {{"doneOk", true}});
        // Two replies in all: the one with false from before and now the one with true.
        QVERIFY(StationTest::waitUntil([&] { return repliesOf(emitted, listenTrigger).size() == 2; }));
        QCOMPARE(repliesOf(emitted, listenTrigger).last(), (QVariantMap {{"doneOk", true}}));
        // No stop command was sent by the test, so this record shows that the workspace stops the
        // listening itself once the trigger has come.
        QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
            return record.value(QStringLiteral("event")) == QLatin1String("stop")
                && record.value(QStringLiteral("objectId")).toUuid() == tool;
        }));
        QVERIFY(workspace->sendCommandTo(listenTrigger, tool, {}));
        // The second record is possible only if the trigger freed the slot, as the two repeats
        // sent earlier were both ignored.
        QVERIFY(waitForInstruction(tool, listenTrigger, 2));
    }

    void gpioOutputs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("state");
        QTest::addColumn<QString>("sentState");
        QTest::addColumn<QString>("logLine");
        // The boolean state is sent as text: true becomes "ON" and false becomes "OFF". An empty
        // "sentState" marks the rows in which no instruction may go out.
        QTest::newRow("on") << "T1" << "digitalOutput1" << true << "ON" << QString();
        QTest::newRow("off") << "T1" << "digitalOutput2" << false << "OFF" << QString();
        QTest::newRow("no channel") << "T1" << "" << true << "" << "[Workspace] ERROR: channel name is empty";
        // An empty channel and a null tool are each turned away with a log line of their own. The
        // row for the disconnected tool expects no particular line, and so leaves the log
        // unchecked.
        QTest::newRow("no tool") << "" << "digitalOutput1" << true << "" << "[Workspace] ERROR: toolUuid is null";
        QTest::newRow("a disconnected tool") << "TX" << "digitalOutput1" << true << "" << QString();
    }

    void gpioOutputs()
    {
        QFETCH(QString, target);
        QFETCH(QString, channel);
        QFETCH(bool, state);
        QFETCH(QString, sentState);
        QFETCH(QString, logLine);
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        const QUuid tool = plant.ids.value(target);
        const QString setValue = QStringLiteral("setValue");
        StationTest::LogCapture log;
        QSignalSpy emitted(workspace, &Workspace::commandReplyReceived);

        // The call's result is not looked at; the effect is read from the bench records and the
        // log.
        workspace->sendGpioValue(tool, channel, state);
        if (!sentState.isEmpty()) {
            QVERIFY(waitForInstruction(tool, setValue));
            // Comparing the whole map makes sure that channel and state are the only parameters
            // sent.
            QCOMPARE(instructions(tool, setValue).first().value(QStringLiteral("parameters")).toMap(),
                     (QVariantMap {{"channel", channel}, {"state", sentState}}));
        }
        if (!logLine.isEmpty())
            QVERIFY(log.contains(logLine));
        // Its answers reach no editor; nothing else is sent.
        for (const char *key : {"T1", "TX"})
            QVERIFY(fence(workspace, plant.ids.value(QString::fromLatin1(key))));
        // The fences have passed by now, so an answer to "setValue" would have been caught. None
        // may be relayed, unlike the answers to the editors' named commands.
        QVERIFY(repliesOf(emitted, setValue).isEmpty());
        // Counts on "T1" whatever the row's target, which also catches a value sent to the wrong
        // tool: one record for "on" and "off", none for the other rows.
        QCOMPARE(instructions(plant.ids.value(QStringLiteral("T1")), setValue).size(), sentState.isEmpty() ? 0 : 1);
    }

    void connectionQueries()
    {
        Plant plant;
        QVERIFY(start(plant));
        Workspace *workspace = plant.workspace.data();
        QVERIFY(workspace->checkToolConnectionStatus(plant.ids.value(QStringLiteral("T1"))));
        QVERIFY(!workspace->checkToolConnectionStatus(plant.ids.value(QStringLiteral("TX"))));
        // A null id and an id that belongs to no object both read as not connected, so callers may
        // ask before a tool has been chosen.
        QVERIFY(!workspace->checkToolConnectionStatus(QUuid()));
        QVERIFY(!workspace->checkToolConnectionStatus(QUuid::createUuid()));
        QVERIFY(workspace->hasToolCommandName(plant.ids.value(QStringLiteral("T1")), QStringLiteral("listenTrigger")));
        // The capital "L" is the only difference from the name accepted just above, so the lookup
        // respects letter case.
        QVERIFY(!workspace->hasToolCommandName(plant.ids.value(QStringLiteral("T1")), QStringLiteral("ListenTrigger")));
        QVERIFY(!workspace->hasToolCommandName(plant.ids.value(QStringLiteral("T2")), QStringLiteral("listenTrigger")));
        // The command exists on two kinds of tool in this plant, but a null id names none of them
        // and gives false.
        QVERIFY(!workspace->hasToolCommandName(QUuid(), QStringLiteral("addPoint")));
        // No station GPIO tool here.
        QVERIFY(!workspace->isInternalGpioToolConnected());
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceToolCommands)
#include "tst_workspace_tool_commands.moc"
