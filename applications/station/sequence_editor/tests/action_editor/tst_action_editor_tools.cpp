// The tightening action editor's dialogue with the tools of its step,
// through the real workspace: the real plug-in manager runs the workspace
// test plug-ins as a positioning arm, a camera positioning tool and a
// nutrunner on one device; each records the instructions it receives, and
// the test answers them as the tool would. The application object is a
// small IPanelApplication over that workspace and the manager, forwarding
// as the station's application does.
#include <station/sequence_editor/actions/be_tightening_actions_editor.h>

#include <station/common/i_panel_application.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <test_support/log_capture.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>
#include "workspace_bench.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using StationTest::WorkspaceBench;

namespace {

//! The application's side of the editors' tool commands, over a workspace.
class WorkspaceApplication : public QObject, public IPanelApplication
{
    Q_OBJECT
    Q_INTERFACES(IPanelApplication)

public:
    // The workspace is borrowed, not owned, and must outlive this object. Plant keeps that order
    // by declaring its workspace before its application, so the application is destroyed first.
    explicit WorkspaceApplication(Workspace *workspace)
        : m_workspace(workspace)
    {
        // Signal to signal: a workspace reply goes out again with the same command name and data,
        // which is what the editor and the spies of the tests listen to.
        connect(workspace, &Workspace::commandReplyReceived, this, &WorkspaceApplication::commandReplyReceived);
    }

    void sendCommandTo(const QString &command, const QUuid &destinationUuid, const QVariantMap &parameters) override
    {
        m_workspace->sendCommandTo(command, destinationUuid, parameters);
    }
    QUuid getToolObjectIdFromName(const QString &objectName) const override
    {
        // With no manager yet, the result is a null id, the same as a caller has to expect for an
        // unresolved name. start() therefore polls this method until the names it needs resolve.
        const QSharedPointer<IPluginsManager> manager = getPluginsManager();
        return manager ? manager->getObjectIdFromName(objectName) : QUuid();
    }
    bool isCameraPositioningTool(const QString &toolName) const override
    {
        return m_workspace->isCameraPositioningTool(toolName);
    }
    // Sequence rework has no part in the tool dialogue, so the answer is fixed.
    bool prepareSequenceRework(const QString &, const QString &, const QString &) override { return false; }

signals:
    void commandReplyReceived(const QString &command, const QVariantMap &data);

private:
    Workspace *m_workspace;
};

// Builds the "commands" list of a test plug-in's behaviour, that is, the orders the simulated tool
// knows.
QJsonArray names(std::initializer_list<const char *> list)
{
    QJsonArray array;
    for (const char *name : list)
        array.append(QString::fromLatin1(name));
    return array;
}

//! The reply texts the editor shows, in order.
QStringList messages(const QSignalSpy &spy)
{
    // Empty texts are kept: the editor clears its message when it starts an order, so a refused
    // order reads as "" followed by the error.
    QStringList found;
    for (const QList<QVariant> &arguments : spy)
        found.append(arguments.at(0).toString());
    return found;
}

} // namespace

// Each test builds a plant of its own with fresh ids while the bench is shared, so records are
// told apart by object id. The tests move in lock step with the tools: wait for an instruction,
// answer it through the bench, wait for the reply to pass the application, then check the editor.
class TestActionEditorTools : public QObject
{
    Q_OBJECT

private:
    //! A device with a positioning arm, a camera positioning tool and a nutrunner, all connected.
    struct Plant
    {
        // The ids are created by start(). The bench's records and replies are addressed by them,
        // whereas a step refers to its tools by the names below.
        QUuid arm;
        QUuid camera;
        QUuid nutrunner;
        //! A positioning arm on a second device, which never connects.
        QUuid farArm;
        QString armName;
        QString farArmName;
        QString cameraName;
        QString nutrunnerName;
        //! The nutrunner answers each preset query at once; otherwise the test answers it.
        bool presetsAnswered = true;
        // Declared before the application, which holds a plain pointer to it; members are
        // destroyed in reverse order.
        QScopedPointer<Workspace> workspace;
        QScopedPointer<WorkspaceApplication> application;
    };

    // Writes an elements file that describes the plant, lets a real workspace load it and waits
    // until the near tools are usable. Returns false when initialization fails, when the plug-ins
    // report failure or when a wait times out. Set presetsAnswered before the call, since it
    // decides what goes into the file.
    bool start(Plant &plant)
    {
        const QUuid driver = QUuid::createUuid();
        const QUuid device = QUuid::createUuid();
        plant.arm = QUuid::createUuid();
        plant.camera = QUuid::createUuid();
        plant.nutrunner = QUuid::createUuid();
        plant.farArm = QUuid::createUuid();
        const QUuid farDevice = QUuid::createUuid();
        // Names of this plant alone: instances of earlier plants may still exist.
        const QString suffix = plant.arm.toString().mid(1, 8);
        // The text of a QUuid starts with a brace, so mid(1, 8) takes the first eight hex digits:
        // "{1b2c3d4e-..." gives "1b2c3d4e" and the arm is called "Arm 1b2c3d4e".
        plant.armName = QStringLiteral("Arm ") + suffix;
        plant.cameraName = QStringLiteral("Camera ") + suffix;
        plant.nutrunnerName = QStringLiteral("Nutrunner ") + suffix;
        plant.farArmName = QStringLiteral("Far arm ") + suffix;

        // The tools leave every order open until the test answers it, but
        // for the nutrunner's preset data.
        const QJsonObject arm { { "commands", names({ "addPoint", "deletePoint", "startPointAuto", "stopPointAuto" }) } };
        // "recurrent" pairs an order that goes on until it is ended with the name of the order
        // that ends it. Ending checkStatus is recorded as a "stop" event named stopCheckStatus,
        // which the camera test waits for.
        const QJsonObject camera { { "commands", names({ "addPoint", "deletePoint", "checkStatus" }) },
                                   { "recurrent", QJsonObject { { "checkStatus", "stopCheckStatus" } } } };
        QJsonObject nutrunner {
            { "commands", names({ "listenTrigger", "getPresetInfo" }) },
            { "recurrent", QJsonObject { { "listenTrigger", "stopTriggerListening" } } },
        };
        // With this entry the nutrunner answers getPresetInfo by itself with a torque of 2.5.
        // Without it the query stays open, so a test can choose when the answer arrives.
        if (plant.presetsAnswered)
            nutrunner.insert("replies", QJsonObject { { "getPresetInfo",
                QJsonArray { QJsonObject { { "presetData", QJsonObject { { "torque", 2.5 } } } } } } });

        QJsonObject elements;
        // Files an element under the text of its id. The links say what the element depends on:
        // tools link to their device, and devices link to the driver.
        const auto add = [&](const QUuid &id, const QUuid &plugin, const QString &name, const QJsonArray &links,
                             const QJsonObject &behaviour = {}) {
            elements.insert(id.toString(), WorkspaceBench::element(id, plugin, name, {}, links, behaviour));
        };
        add(driver, WorkspaceBench::c_driverPluginId, QStringLiteral("Driver ") + suffix, {});
        add(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Controller ") + suffix,
            { WorkspaceBench::link(driver) });
        add(plant.arm, WorkspaceBench::c_positioningPluginId, plant.armName, { WorkspaceBench::link(device) }, arm);
        add(plant.camera, WorkspaceBench::c_artPluginId, plant.cameraName, { WorkspaceBench::link(device) }, camera);
        add(plant.nutrunner, WorkspaceBench::c_nutrunnerPluginId, plant.nutrunnerName, { WorkspaceBench::link(device) },
            nutrunner);
        // This device refuses to connect, so the far arm has a name that resolves but no
        // connection. That is the difference between an unreachable tool and an unknown one.
        add(farDevice, WorkspaceBench::c_devicePluginId, QStringLiteral("Far controller ") + suffix,
            { WorkspaceBench::link(driver) }, { { "connect", "refused" } });
        add(plant.farArm, WorkspaceBench::c_positioningPluginId, plant.farArmName, { WorkspaceBench::link(farDevice) },
            arm);
        QJsonArray rootLinks;
        // The driver is left out of the root's links; it is tied in through the links of the two
        // devices.
        for (const QUuid &id : { device, plant.arm, plant.camera, plant.nutrunner, farDevice, plant.farArm })
            rootLinks.append(WorkspaceBench::link(id));
        elements.insert(Workspace::c_workspaceId.toString(),
                        WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId,
                                                QStringLiteral("Workplace"), {}, rootLinks));

        const QString path = m_bench->writeElementsFile(elements);
        plant.workspace.reset(new Workspace(nullptr, m_bench->mainConfig()));
        // The spy exists before initialize() runs, so a signal emitted during that call is caught
        // too.
        QSignalSpy pluginsDone(plant.workspace.data(), &Workspace::sigInitPluginsDone);
        if (!plant.workspace->initialize(path))
            return false;
        // Two ways to fail: the signal does not come in time, or it comes with false as its first
        // argument.
        if (!StationTest::waitUntil([&] { return !pluginsDone.isEmpty(); }) || !pluginsDone.first().first().toBool())
            return false;
        plant.application.reset(new WorkspaceApplication(plant.workspace.data()));
        Workspace *workspace = plant.workspace.data();
        // A connection alone is not enough. The editor looks tools up by name, and the preset
        // tests need getPresetInfo to be known, so both are awaited as well. The far arm is
        // awaited by name but not by connection, which it refuses.
        return StationTest::waitUntil([&] {
            return workspace->checkToolConnectionStatus(plant.arm) && workspace->checkToolConnectionStatus(plant.camera)
                && workspace->checkToolConnectionStatus(plant.nutrunner)
                && workspace->hasToolCommandName(plant.nutrunner, QStringLiteral("getPresetInfo"))
                && !plant.application->getToolObjectIdFromName(plant.nutrunnerName).isNull()
                && !plant.application->getToolObjectIdFromName(plant.farArmName).isNull();
        });
    }

    //! A tightening step with \a count actions on \a positioning and the plant's nutrunner (unless \a noTool).
    static std::unique_ptr<NodeInfo> step(const Plant &plant, int count, const QString &positioning,
                                          bool noTool = false)
    {
        // The node has no parent and belongs to the caller, who must keep it alive as long as an
        // editor works on it.
        auto node = std::make_unique<NodeInfo>(QUuid::createUuid().toString(), QStringLiteral("tightening"),
                                               QStringLiteral("TIGHTENING 1"), nullptr);
        // An empty name leaves the field unset, which gives a step without any positioning tool.
        if (!positioning.isEmpty())
            node->setToolUsed(NodeInfo::C_ToolsPositioningFieldName(), positioning);
        if (!noTool)
            node->setToolUsed(NodeInfo::C_ToolFieldName(), plant.nutrunnerName);
        // Camera actions have a different layout: 11 coordinate entries, against 4 for an arm. The
        // kind has to be known when the action is created.
        const bool camera = positioning == plant.cameraName;
        for (int i = 0; i < count; ++i) {
            // Names count from 1 while indexes count from 0. The point ids sent to the arm also
            // count from 1: the action at index 1 is "Screw-2" with point 2.
            node->createAction(ActionData::getDefaultNewAction(QStringLiteral("Screw-%1").arg(i + 1),
                                                               QStringLiteral("tightening"), camera));
        }
        return node;
    }

    //! An editor over a step of a started plant, with the application set first, as the screen does.
    struct Session
    {
        // The order of the members matters: the editor goes first, then the node it edits, then
        // the application and workspace it talks through.
        Plant plant;
        std::unique_ptr<NodeInfo> node;
        std::unique_ptr<BeTighteningActionsEditor> editor;
    };

    //! Opens the editor on a step of \a count actions on the plant's tool named by \a positioning.
    bool open(Session &session, int count, QString Plant::*positioning)
    {
        // A false result leaves node and editor null, so callers wrap open() in QVERIFY before
        // they dereference the editor.
        if (!start(session.plant))
            return false;
        // The tool is chosen by a pointer to member because its name does not exist until start()
        // has made it up.
        session.node = step(session.plant, count, session.plant.*positioning);
        session.editor = std::make_unique<BeTighteningActionsEditor>();
        session.editor->setApplicationObject(session.plant.application.data());
        session.editor->setCurrentNode(session.node.get());
        return true;
    }

    // Picks from the bench's records the parameters of the instructions that one tool received
    // under one name. The list covers the whole life of that object, not just the time since the
    // last call.
    QList<QVariantMap> instructions(const QUuid &objectId, const QString &name) const
    {
        QList<QVariantMap> found;
        for (const QVariantMap &record : m_bench->records(QStringLiteral("instruction"), objectId)) {
            if (record.value(QStringLiteral("name")).toString() == name)
                found.append(record.value(QStringLiteral("parameters")).toMap());
        }
        return found;
    }

    // The count is a running total, so the second order of a kind is awaited with 2, and waiting
    // for 1 again would succeed at once on the first.
    bool waitForInstruction(const QUuid &objectId, const QString &name, int count = 1,
                            int timeoutMs = StationTest::c_eventuallyMs) const
    {
        return StationTest::waitUntil([&] { return instructions(objectId, name).size() >= count; }, timeoutMs);
    }

    //! Waits until the application re-emitted a reply to \a command, which the editor then has handled.
    static bool waitForReply(QSignalSpy &replies, const QString &command, int count = 1)
    {
        // Counts from the creation of the spy, unlike waitForInstruction(), which counts from the
        // start of the plant. A spy made after the first reply has to be asked for 1 when the
        // second one is meant.
        return StationTest::waitUntil([&] {
            int found = 0;
            for (const QList<QVariant> &arguments : replies)
                found += arguments.at(0).toString() == command ? 1 : 0;
            return found >= count;
        });
    }

    /*!
     * Sends "stopPointAuto" to \a objectId, which every instance answers
     * (by a reply or an unknown-command error), and waits for the answer:
     * what the instance got and acknowledged before has reached the
     * workspace by then.
     */
    static bool fence(const Plant &plant, const QUuid &objectId)
    {
        // Listens before the order is sent, so that even an immediate answer is counted.
        QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);
        // The nutrunner does not list this command and so answers with the error. Either answer
        // comes back under the name of the command, which is all the wait looks at.
        plant.application->sendCommandTo(QStringLiteral("stopPointAuto"), objectId, {});
        return waitForReply(replies, QStringLiteral("stopPointAuto"));
    }

    // Created once in initTestCase() and shared by all tests, because it holds the loaded
    // plug-ins. It records for every plant, hence the filtering by object id.
    QScopedPointer<WorkspaceBench> m_bench;

private slots:
    // Qt Test runs this slot first, and a slot ending in _data supplies the rows for the test of
    // the same name.
    void initTestCase();
    void toolsResolvedFromTheStep();
    void armPointReplies_data();
    void armPointReplies();
    void unreachableToolIsShown();
    void recordingWithAutomaticTolerances();
    void triggerRecordsThePointWithTheShownTolerances();
    void deletingAPositionListensAgain();
    void tolerancesOfTheArm();
    void presetAskedOnceAfterTheLastChange();
    void externalProgramNeverAsksForPresets();
    void aProgramChangeShowsTheNewProgramsPresetOnly();
    void cameraPositionReplies_data();
    void cameraPositionReplies();
    void cameraStatusAndTolerancesForAll();
    void closingTheEditorStopsTheListening();
};

void TestActionEditorTools::initTestCase()
{
    m_bench.reset(new WorkspaceBench);
    // When this fails, Qt Test skips the other test functions, so none of them runs without
    // plug-ins.
    QVERIFY(m_bench->loadPlugins());
}

// Whether a tool is available depends on both the step, which names it, and the application, which
// resolves the name. The test sets them in either order and then switches between steps with a
// camera, an arm, no tool and an unknown name.
void TestActionEditorTools::toolsResolvedFromTheStep()
{
    Plant plant;
    QVERIFY(start(plant));

    BeTighteningActionsEditor editor;
    // The step first, as bindings may set it: the tools follow the application.
    const auto cameraStep = step(plant, 2, plant.cameraName);
    // Without an application the name cannot be resolved, so no positioning is reported although
    // the step names a camera.
    editor.setCurrentNode(cameraStep.get());
    QVERIFY(!editor.hasPositioning());
    QVERIFY(!editor.hasCameraPositionning());
    QSignalSpy nodeChanged(&editor, &BeTighteningActionsEditor::currentNodeChanged);
    QSignalSpy applicationChanged(&editor, &BeTighteningActionsEditor::applicationObjectChanged);
    editor.setApplicationObject(plant.application.data());
    // Setting the same object again must change nothing: both counts below stay at 1.
    editor.setApplicationObject(plant.application.data());
    QCOMPARE(applicationChanged.count(), 1);
    // The step itself is unchanged, but its tools are known only now, so the change of node is
    // announced once more for whatever is bound to it.
    QCOMPARE(nodeChanged.count(), 1);
    QCOMPARE(editor.applicationObject(), plant.application.data());
    QVERIFY(editor.hasPositioning());
    QVERIFY(editor.hasCameraPositionning());
    QVERIFY(editor.tighteningToolSelected());
    QVERIFY(editor.triggerByToolAvailable());
    for (int i = 0; i < editor.targetsCount(); ++i)
        QCOMPARE(editor.targetAt(i)->getParametersNumber(), 11);

    const auto armStep = step(plant, 1, plant.armName);
    editor.setCurrentNode(armStep.get());
    QVERIFY(editor.hasPositioning());
    QVERIFY(!editor.hasCameraPositionning());
    QCOMPARE(editor.currentAction()->getParametersNumber(), 4);

    // The tightening tool is left out too, which turns off the trigger as well as the positioning.
    const auto toolless = step(plant, 1, QString(), true);
    editor.setCurrentNode(toolless.get());
    QVERIFY(!editor.hasPositioning());
    QVERIFY(!editor.tighteningToolSelected());
    QVERIFY(!editor.triggerByToolAvailable());

    // A tool name that no element bears.
    const auto unknown = step(plant, 1, QStringLiteral("Gone arm"));
    editor.setCurrentNode(unknown.get());
    // The name resolves to a null id and so counts as no positioning. The trigger is then
    // unavailable even though the nutrunner is selected, because there is no tool to record a
    // point with.
    QVERIFY(!editor.hasPositioning());
    QVERIFY(editor.tighteningToolSelected());
    QVERIFY(!editor.triggerByToolAvailable());
}

// The starting tolerances are 800, 250, 800 and 800; the test sets the 250 itself. The rows show
// what a reply overwrites and where the editor goes afterwards.
void TestActionEditorTools::armPointReplies_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QStringList>("coordinates");
    QTest::addColumn<QStringList>("tolerances");
    QTest::addColumn<QStringList>("shownMessages");
    QTest::addColumn<int>("indexAfter");

    // Integers, a double and strings are mixed deliberately: whatever the type, the action must
    // hold the plain text, such as "20.5" for 20.5 and "-3" for "-3". tolerance3 is absent, so the
    // third value keeps its 800 while 250 becomes 200.
    const QVariantMap recorded { { "doneOk", true },     { "axis1", 10 },       { "axis2", 20.5 },
                                 { "axis3", "-3" },      { "axis4", 90 },       { "tolerance1", 100 },
                                 { "tolerance2", "200" }, { "tolerance4", 400 } };
    QTest::newRow("recorded without a third tolerance")
        << 2 << recorded << QStringList({ "10", "20.5", "-3", "90" }) << QStringList({ "100", "200", "800", "400" })
        << QStringList({ "" }) << 1;
    // The axis value in a refused reply must not be taken over: axis1 is 5, yet the coordinates
    // stay zero. The editor still goes from index 0 to 1.
    QTest::newRow("refused by the tool: moved on all the same")
        << 2 << QVariantMap { { "doneOk", false }, { "errorMessage", "E" }, { "axis1", 5 } }
        << QStringList({ "0", "0", "0", "0" }) << QStringList({ "800", "800", "800", "800" }) << QStringList({ "", "E" })
        << 1;
    // The same reply with a single action: there is no index 1 to move to, so the index stays 0.
    QTest::newRow("recorded at the last action: it stays current")
        << 1 << recorded << QStringList({ "10", "20.5", "-3", "90" }) << QStringList({ "100", "200", "800", "400" })
        << QStringList({ "" }) << 0;
}

// With automatic tolerances off, recording is one exchange: addPoint goes out with the point and
// its tolerances, and the reply fills in the action and moves the editor on.
void TestActionEditorTools::armPointReplies()
{
    QFETCH(int, count);
    QFETCH(QVariantMap, reply);
    QFETCH(QStringList, coordinates);
    QFETCH(QStringList, tolerances);
    QFETCH(QStringList, shownMessages);
    QFETCH(int, indexAfter);

    Session session;
    QVERIFY(open(session, count, &Plant::armName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    TighteningActionData *action = editor.currentAction();
    // The index counts from 0 and the parameter names from 1, so this value must turn up as
    // tolerance2 in the order. A value unlike the others reveals a swap.
    action->setDispTolerance(1, QStringLiteral("250"));
    // The signal shares its name with an overload, so the version with the text has to be picked
    // explicitly.
    QSignalSpy shown(&editor, qOverload<const QString &>(&BeTighteningActionsEditor::errorMessageChanged));

    editor.setPointPosition();
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("addPoint")));
    const QVariantMap sent = instructions(plant.arm, QStringLiteral("addPoint")).first();
    QCOMPARE(sent.value("pointId").toInt(), 1);
    QCOMPARE(sent.value("tolerance1").toString(), QStringLiteral("800"));
    QCOMPARE(sent.value("tolerance2").toString(), QStringLiteral("250"));
    QCOMPARE(sent.value("tolerance3").toString(), QStringLiteral("800"));
    QCOMPARE(sent.value("tolerance4").toString(), QStringLiteral("800"));
    // The point id and four tolerances, and nothing else.
    QCOMPARE(sent.size(), 5);
    // Sending the order clears the previous message before any answer is in.
    QCOMPARE(messages(shown), QStringList({ "" }));

    // The spy is made after the editor was given the application. Qt runs directly connected slots
    // in the order of their connection, so an editor slot connected back then has finished by the
    // time the spy counts the reply.
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);
    m_bench->reply(plant.arm, QStringLiteral("addPoint"), reply);
    QVERIFY(waitForReply(replies, QStringLiteral("addPoint")));
    QCOMPARE(action->getDispCoordinates(), coordinates);
    // A refusal must leave the tolerances as they were, including the 250 set above.
    if (reply.value("doneOk").toBool())
        QCOMPARE(action->getDispTolerances(), tolerances);
    else
        QCOMPARE(action->getDispTolerances(), QStringList({ "800", "250", "800", "800" }));
    QCOMPARE(messages(shown), shownMessages);
    QCOMPARE(editor.currentActionIndex(), indexAfter);
}

// The far arm is known by name but not connected. The order is turned down by the workspace before
// it reaches the tool, and the editor treats that like a refusal: it shows a message, stores no
// point and moves on.
void TestActionEditorTools::unreachableToolIsShown()
{
    Session session;
    QVERIFY(open(session, 2, &Plant::farArmName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    // Positioning depends on the name being resolved, not on the connection.
    QVERIFY(editor.hasPositioning());
    QSignalSpy shown(&editor, qOverload<const QString &>(&BeTighteningActionsEditor::errorMessageChanged));

    // The workspace answers for a tool it cannot reach.
    editor.setPointPosition();
    // The first message is the clearing on sending, the second the workspace's answer.
    QVERIFY(StationTest::waitUntil([&] { return shown.size() >= 2; }));
    QCOMPARE(messages(shown), QStringList({ "", qtTrId("TighteningActionPopupPositionPage_tool_not_connected") }));
    QCOMPARE(editor.targetAt(0)->getDispCoordinates(), QStringList({ "0", "0", "0", "0" }));
    QCOMPARE(editor.currentActionIndex(), 1);
    QVERIFY(instructions(plant.farArm, QStringLiteral("addPoint")).isEmpty());
}

// With automatic tolerances, recording is a pair of orders: startPointAuto opens it and
// stopPointAuto returns the point together with the measured tolerances. The test goes through a
// refused start, a result for another point and a complete recording.
void TestActionEditorTools::recordingWithAutomaticTolerances()
{
    Session session;
    QVERIFY(open(session, 2, &Plant::armName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    TighteningActionData *first = editor.currentAction();
    QSignalSpy toleranceAutoChanged(&editor, &BeTighteningActionsEditor::toleranceAutoChanged);
    editor.setToleranceAuto(true);
    // Repeating the value must not emit the signal again.
    editor.setToleranceAuto(true);
    QCOMPARE(toleranceAutoChanged.count(), 1);
    QSignalSpy recordingChanged(&editor, &BeTighteningActionsEditor::recordingPositionChanged);
    QSignalSpy shown(&editor, qOverload<const QString &>(&BeTighteningActionsEditor::errorMessageChanged));
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);

    // Refused first.
    editor.setPointPosition();
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("startPointAuto")));
    // No tolerances are sent, because in this mode they come back with the result.
    QCOMPARE(instructions(plant.arm, QStringLiteral("startPointAuto")).first(), QVariantMap({ { "pointId", 1 } }));
    m_bench->reply(plant.arm, QStringLiteral("startPointAuto"), { { "doneOk", false }, { "errorMessage", "busy" } });
    QVERIFY(waitForReply(replies, QStringLiteral("startPointAuto")));
    // The recording state follows the tool's answer, not the request, so a refusal leaves it off.
    QVERIFY(!editor.recordingPosition());
    QCOMPARE(messages(shown), QStringList({ "", "busy" }));

    // Then accepted: the arm records while the operator moves it.
    editor.setPointPosition();
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("startPointAuto"), 2));
    m_bench->reply(plant.arm, QStringLiteral("startPointAuto"), { { "doneOk", true } });
    QVERIFY(waitForReply(replies, QStringLiteral("startPointAuto"), 2));
    QVERIFY(editor.recordingPosition());
    // One change in total: the refused attempt has not switched the state on and off again.
    QCOMPARE(recordingChanged.count(), 1);
    // No second recording meanwhile.
    editor.setPointPosition();

    // The state drops at once, without waiting for the arm, while the point itself arrives with
    // the reply.
    editor.stopRecordingPointPosition();
    QVERIFY(!editor.recordingPosition());
    QCOMPARE(recordingChanged.count(), 2);
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("stopPointAuto")));
    // The point of another action is not this one's.
    m_bench->reply(plant.arm, QStringLiteral("stopPointAuto"), { { "doneOk", true }, { "pointId", 2 }, { "axis1", 5 } });
    QVERIFY(waitForReply(replies, QStringLiteral("stopPointAuto")));
    // The reply names point 2 but the current action is point 1. Its axis1 of 5 is therefore
    // dropped, and the editor stays on index 0.
    QCOMPARE(first->getDispCoordinates(), QStringList({ "0", "0", "0", "0" }));
    QCOMPARE(editor.currentActionIndex(), 0);
    // Checks the attempt made during the recording: there are still two starts, the refused one
    // and the accepted one. By now the later stop order has made its full round trip.
    QCOMPARE(instructions(plant.arm, QStringLiteral("startPointAuto")).size(), 2);
    QCOMPARE(instructions(plant.arm, QStringLiteral("addPoint")).size(), 0);

    // A second recording brings the point and its tolerances.
    editor.setPointPosition();
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("startPointAuto"), 3));
    m_bench->reply(plant.arm, QStringLiteral("startPointAuto"), { { "doneOk", true } });
    QVERIFY(waitForReply(replies, QStringLiteral("startPointAuto"), 3));
    editor.stopRecordingPointPosition();
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("stopPointAuto"), 2));
    // This time the point id matches, so four axes and four tolerances are stored and the editor
    // moves on to index 1.
    m_bench->reply(plant.arm, QStringLiteral("stopPointAuto"),
                   { { "doneOk", true }, { "pointId", 1 }, { "axis1", 1 }, { "axis2", 2 }, { "axis3", 3 },
                     { "axis4", 4 }, { "tolerance1", 50 }, { "tolerance2", 60 }, { "tolerance3", 70 },
                     { "tolerance4", 80 } });
    QVERIFY(waitForReply(replies, QStringLiteral("stopPointAuto"), 2));
    QCOMPARE(first->getDispCoordinates(), QStringList({ "1", "2", "3", "4" }));
    QCOMPARE(first->getDispTolerances(), QStringList({ "50", "60", "70", "80" }));
    QCOMPARE(editor.currentActionIndex(), 1);
}

// Pulling the nutrunner's trigger stands in for the record button. The point is stored with the
// tolerances on display, so the trigger turns automatic mode off and sends a plain addPoint.
void TestActionEditorTools::triggerRecordsThePointWithTheShownTolerances()
{
    Session session;
    QVERIFY(open(session, 2, &Plant::armName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    // Switched on so that the test can see the trigger switch it off again.
    editor.setToleranceAuto(true);
    editor.setPositionningPanelOpened(true);
    QSignalSpy toleranceAutoChanged(&editor, &BeTighteningActionsEditor::toleranceAutoChanged);
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);

    editor.startTriggerListening();
    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("listenTrigger")));
    // listenTrigger stays open until the trigger is pulled, so answering it is the pull.
    m_bench->reply(plant.nutrunner, QStringLiteral("listenTrigger"), { { "doneOk", true } });
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("addPoint")));
    QVERIFY(!editor.toleranceAuto());
    QCOMPARE(toleranceAutoChanged.count(), 1);
    QVERIFY(!editor.recordingPosition());
    const QVariantMap sent = instructions(plant.arm, QStringLiteral("addPoint")).first();
    QCOMPARE(sent.value("pointId").toInt(), 1);
    QCOMPARE(sent.value("tolerance4").toString(), QStringLiteral("800"));
    QCOMPARE(instructions(plant.arm, QStringLiteral("startPointAuto")).size(), 0);

    // The point recorded, the next action is loaded and listened for.
    m_bench->reply(plant.arm, QStringLiteral("addPoint"),
                   { { "doneOk", true }, { "axis1", 1 }, { "axis2", 2 }, { "axis3", 3 }, { "axis4", 4 } });
    QVERIFY(waitForReply(replies, QStringLiteral("addPoint")));
    QCOMPARE(editor.currentActionIndex(), 1);
    // The editor renews the listening by itself after moving on; the test does not call
    // startTriggerListening() a second time.
    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("listenTrigger"), 2));

    // A trigger over an action whose position is set records nothing.
    editor.targetAt(1)->setDispCoordinates({ "5", "0", "0", "0" });
    // One axis other than zero is enough for a position to count as set, so this pull must not
    // overwrite it.
    m_bench->reply(plant.nutrunner, QStringLiteral("listenTrigger"), { { "doneOk", true } });
    QVERIFY(waitForReply(replies, QStringLiteral("listenTrigger"), 2));
    QCOMPARE(instructions(plant.arm, QStringLiteral("addPoint")).size(), 1);
}

// Deleting clears the action locally, tells the arm to forget the point and listens for the
// trigger again, since the action is now open for a new position.
void TestActionEditorTools::deletingAPositionListensAgain()
{
    Session session;
    QVERIFY(open(session, 2, &Plant::armName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    // The second action is used so that its point id, 2, differs from its index, 1.
    QVERIFY(editor.loadAction(1));
    TighteningActionData *action = editor.currentAction();
    action->setDispCoordinates({ "1", "2", "3", "4" });
    QVERIFY(action->isPositionSet());

    editor.deletePointPosition();
    // Cleared immediately, before the arm has even received the order.
    QCOMPARE(action->getDispCoordinates(), QStringList({ "0", "0", "0", "0" }));
    QVERIFY(waitForInstruction(plant.arm, QStringLiteral("deletePoint")));
    QCOMPARE(instructions(plant.arm, QStringLiteral("deletePoint")).first().value("pointId").toInt(), 2);
    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("listenTrigger")));

    // The tool's answer carries the position it now holds.
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);
    m_bench->reply(plant.arm, QStringLiteral("deletePoint"), { { "doneOk", true } });
    QVERIFY(waitForReply(replies, QStringLiteral("deletePoint")));
    QCOMPARE(action->getDispCoordinates(), QStringList({ "0", "0", "0", "0" }));
    // Unlike recording, deleting does not move the editor to another action.
    QCOMPARE(editor.currentActionIndex(), 1);
}

void TestActionEditorTools::tolerancesOfTheArm()
{
    Session session;
    QVERIFY(open(session, 3, &Plant::armName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;

    editor.setCurrentActionTolerance(0, QStringLiteral("120"));
    // Neither of these two calls may change anything: the first has no numeric value, the second
    // an index beyond the four tolerances, 0 to 3. Of the three calls, 120 at index 0 is the one
    // that takes effect.
    editor.setCurrentActionTolerance(2, QStringLiteral("no number"));
    editor.setCurrentActionTolerance(7, QStringLiteral("5"));
    QCOMPARE(editor.currentAction()->getDispTolerances(), QStringList({ "120", "800", "800", "800" }));

    editor.applyThisTolerancesToAllActions({ "10", "20", "30", "40" });
    // The current action is included, so its 120 from above is replaced by 10.
    for (int i = 0; i < editor.targetsCount(); ++i)
        QCOMPARE(editor.targetAt(i)->getDispTolerances(), QStringList({ "10", "20", "30", "40" }));

    StationTest::LogCapture log;
    // On an arm step the camera variant must refuse. An arm action has four coordinates and no
    // tolerance volume to copy, so the call logs an error and leaves the actions alone.
    editor.applyThisTolerancesToAllCameraActions();
    QVERIFY(log.contains(QStringLiteral("ERROR: camera positionning tool not selected")));
    QCOMPARE(editor.targetAt(1)->getDispCoordinates(), QStringList({ "0", "0", "0", "0" }));
}

// Preset queries are delayed by a single-shot timer that every request restarts. A quick run of
// program changes thus costs the tool one query, for the program chosen last.
void TestActionEditorTools::presetAskedOnceAfterTheLastChange()
{
    Plant plant;
    QVERIFY(start(plant));
    const auto node = step(plant, 1, plant.armName);
    BeTighteningActionsEditor editor;
    // The timer is reached as a child object of the editor, which ties this test to the editor
    // having it as a QTimer child.
    auto *timer = editor.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 1000);
    editor.setApplicationObject(plant.application.data());
    QSignalSpy presets(&editor, &BeTighteningActionsEditor::rcvPresetData);

    // Loading the first action asks too; then the program changes five times.
    editor.setCurrentNode(node.get());
    QVERIFY(timer->isActive());
    // Each pass restarts the delay well before it runs out. Programs 1 to 4 are therefore never
    // asked for, and the single query carries prog 5.
    for (int program = 1; program <= 5; ++program) {
        editor.currentAction()->setProgram(QString::number(program));
        editor.requestPresetData();
    }
    QElapsedTimer sinceLastChange;
    sinceLastChange.start();

    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("getPresetInfo")));
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(sinceLastChange.elapsed() >= 950, qPrintable(QString::number(sinceLastChange.elapsed())));
    QVERIFY(StationTest::waitUntil([&] { return !presets.isEmpty(); }));
    QCOMPARE(presets.first().first().toMap(), QVariantMap({ { "torque", 2.5 } }));
    // Single shot: after the answer no further query is scheduled.
    QVERIFY(!timer->isActive());
    const QList<QVariantMap> sent = instructions(plant.nutrunner, QStringLiteral("getPresetInfo"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("prog").toInt(), 5);
}

// When the program comes from the step's own parameters, the action's program does not decide and
// there is no preset to ask for. The timer must then not even start.
void TestActionEditorTools::externalProgramNeverAsksForPresets()
{
    Plant plant;
    QVERIFY(start(plant));
    const auto node = step(plant, 1, plant.armName);
    // Set before the node is handed to the editor, so that the parameter is already there when the
    // step is loaded.
    node->setNodeData(QStringLiteral("parametersList"), QStringLiteral("[{\"name\": \"Program\", \"value\": \"7\"}]"));
    BeTighteningActionsEditor editor;
    auto *timer = editor.findChild<QTimer *>();
    editor.setApplicationObject(plant.application.data());
    editor.setCurrentNode(node.get());
    QVERIFY(editor.hasExtProgramPrm());
    QVERIFY(!timer->isActive());
    editor.requestPresetData();
    QVERIFY(!timer->isActive());

    // Nor without a tightening tool.
    const auto toolless = step(plant, 1, plant.armName, true);
    editor.setCurrentNode(toolless.get());
    editor.requestPresetData();
    QVERIFY(!timer->isActive());
    QVERIFY(instructions(plant.nutrunner, QStringLiteral("getPresetInfo")).isEmpty());
}

// The nutrunner answers the query of the former program after the program
// changed: that answer is not the new program's and never shows; the new
// program's answer does.
void TestActionEditorTools::aProgramChangeShowsTheNewProgramsPresetOnly()
{
    Plant plant;
    // Must come before start(), which writes the nutrunner's behaviour into the elements file.
    plant.presetsAnswered = false;
    QVERIFY(start(plant));
    const auto node = step(plant, 1, plant.armName);
    BeTighteningActionsEditor editor;
    editor.setApplicationObject(plant.application.data());
    QSignalSpy presets(&editor, &BeTighteningActionsEditor::rcvPresetData);
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);

    // A new action's program is the first.
    editor.setCurrentNode(node.get());
    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("getPresetInfo")));
    QCOMPARE(instructions(plant.nutrunner, QStringLiteral("getPresetInfo")).first().value("prog").toString(),
             QStringLiteral("1"));

    // The operator moves on to program 2 before the tool answered for program 1.
    editor.currentAction()->setProgram(QStringLiteral("2"));
    // Restarts the delay, so the query for program 2 is still to be sent when the answer for
    // program 1 arrives.
    editor.requestPresetData();
    m_bench->reply(plant.nutrunner, QStringLiteral("getPresetInfo"),
                   { { "presetData", QVariantMap { { "torque", 1.1 } } } });
    // Makes sure the late answer has gone through before its absence from the signal is checked.
    // The reply holds just the preset data and no program number, so the editor has to know by
    // itself which query it belongs to.
    QVERIFY(waitForReply(replies, QStringLiteral("getPresetInfo")));
    QVERIFY2(presets.isEmpty(), "the former program's preset is shown under the new one");

    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("getPresetInfo"), 2));
    QCOMPARE(instructions(plant.nutrunner, QStringLiteral("getPresetInfo")).last().value("prog").toString(),
             QStringLiteral("2"));
    m_bench->reply(plant.nutrunner, QStringLiteral("getPresetInfo"),
                   { { "presetData", QVariantMap { { "torque", 2.2 } } } });
    QVERIFY(StationTest::waitUntil([&] { return !presets.isEmpty(); }));
    // One emission over the whole test, with 2.2: the 1.1 has not been shown late either.
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets.first().first().toMap(), QVariantMap({ { "torque", 2.2 } }));
}

// A camera action has 11 entries: six for the pose, followed by five for the tolerance volume. A
// reply may touch the pose alone.
void TestActionEditorTools::cameraPositionReplies_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QStringList>("coordinates");

    // location1 to location3 go to entries 0 to 2 and axis1 to axis3 to entries 3 to 5, giving
    // 1.5, 2, 3, 0, 0.5, 1. The axis1 of 0 is a valid value, distinct from an absent one.
    const QVariantMap pose { { "doneOk", true }, { "location1", 1.5 }, { "location2", 2 }, { "location3", 3 },
                             { "axis1", 0 },     { "axis2", 0.5 },     { "axis3", 1 } };
    QTest::newRow("the pose replaces entries 0 to 5 only")
        << pose << QStringList({ "1.5", "2", "3", "0", "0.5", "1", "5", "6", "7", "8", "9" });
    QVariantMap partial = pose;
    // The pose is taken whole or not at all: with five of six values present, even location1 is
    // not stored.
    partial.remove("axis3");
    QTest::newRow("a pose without axis3 is ignored")
        << partial << QStringList({ "0", "0", "0", "0", "0", "0", "5", "6", "7", "8", "9" });
}

void TestActionEditorTools::cameraPositionReplies()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QStringList, coordinates);

    Session session;
    QVERIFY(open(session, 1, &Plant::cameraName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    QVERIFY(editor.hasCameraPositionning());
    TighteningActionData *action = editor.currentAction();
    // The volume gets values other than zero, so that it would show if a reply or a deletion
    // overwrote it.
    action->setDispCoordinates({ "0", "0", "0", "0", "0", "0", "5", "6", "7", "8", "9" });

    editor.setPointPosition();
    QVERIFY(waitForInstruction(plant.camera, QStringLiteral("addPoint")));
    // Unlike the arm, the camera gets neither a point id nor tolerances.
    QCOMPARE(instructions(plant.camera, QStringLiteral("addPoint")).first(), QVariantMap());
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);
    m_bench->reply(plant.camera, QStringLiteral("addPoint"), reply);
    QVERIFY(waitForReply(replies, QStringLiteral("addPoint")));
    QCOMPARE(action->getDispCoordinates(), coordinates);
    // The step has a single action, so there is nowhere to move on to.
    QCOMPARE(editor.currentActionIndex(), 0);

    // Clearing the position keeps the tolerance volume.
    editor.deletePointPosition();
    QCOMPARE(action->getDispCoordinates(), QStringList({ "0", "0", "0", "0", "0", "0", "5", "6", "7", "8", "9" }));
    QVERIFY(waitForInstruction(plant.camera, QStringLiteral("deletePoint")));
}

// Covers the camera's running status, copying the tolerance volume to all actions, and reading the
// status with no action selected.
void TestActionEditorTools::cameraStatusAndTolerancesForAll()
{
    Session session;
    QVERIFY(open(session, 3, &Plant::cameraName));
    Plant &plant = session.plant;
    BeTighteningActionsEditor &editor = *session.editor;
    QSignalSpy statusChanged(&editor, &BeTighteningActionsEditor::artStatusChanged);

    editor.startTriggerListening();
    // On a camera step, listening opens two lasting orders: the status of the camera and the
    // trigger of the nutrunner.
    QVERIFY(waitForInstruction(plant.camera, QStringLiteral("checkStatus")));
    QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("listenTrigger")));
    m_bench->reply(plant.camera, QStringLiteral("checkStatus"), { { "color", "green" }, { "message", "Ready" } });
    QVERIFY(StationTest::waitUntil([&] { return !statusChanged.isEmpty(); }));
    QCOMPARE(editor.artStatusText(), QStringLiteral("Ready"));
    QCOMPARE(editor.artStatusColor(), QStringLiteral("green"));
    editor.stopTriggerListening();
    // The end of a recurrent order is recorded as a "stop" event rather than an instruction, so
    // instructions() would not find it.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == QLatin1String("stop") && record.value("objectId").toUuid() == plant.camera
            && record.value("name") == QLatin1String("stopCheckStatus");
    }));

    TighteningActionData *current = editor.currentAction();
    // Pose 1 to 6, volume 10 to 14: the two ranges do not overlap, so the comparison below shows
    // which part was copied.
    current->setDispCoordinates({ "1", "2", "3", "4", "5", "6", "10", "11", "12", "13", "14" });
    current->setToleranceKind(QStringLiteral("cylinder"));
    current->setAngleControl(15);
    // A complete set of 11 entries with its own pose: the 9s must survive and the zeros become 10
    // to 14.
    editor.targetAt(1)->setDispCoordinates({ "9", "9", "9", "9", "9", "9", "0", "0", "0", "0", "0" });
    // Four entries, as an arm would leave them, do not hold a camera pose. There is nothing to
    // keep, so the action receives all 11 values of the current one, pose included.
    editor.targetAt(2)->setData(QStringLiteral("coord"), QStringLiteral("1,2,3,4"));
    editor.applyThisTolerancesToAllCameraActions();
    QCOMPARE(editor.targetAt(1)->getDispCoordinates(),
             QStringList({ "9", "9", "9", "9", "9", "9", "10", "11", "12", "13", "14" }));
    QCOMPARE(editor.targetAt(2)->getDispCoordinates(), current->getDispCoordinates());
    // The kind and the angle are copied along with the volume, whichever way the coordinates were
    // handled.
    for (int i = 0; i < editor.targetsCount(); ++i) {
        QCOMPARE(editor.targetAt(i)->getToleranceKind(), QStringLiteral("cylinder"));
        QCOMPARE(editor.targetAt(i)->getAngleControl(), 15);
    }

    // Without a current action the status reads empty.
    editor.setCurrentNode(nullptr);
    StationTest::LogCapture log;
    // Both getters must cope with the null node by returning an empty string and logging, instead
    // of reading through an absent action.
    QCOMPARE(editor.artStatusText(), QString());
    QCOMPARE(editor.artStatusColor(), QString());
    QVERIFY(log.contains(QStringLiteral("ERROR: current action not selected")));
}

// Destroying the editor has to do three things: stop the trigger listening, save the action on
// display and drop the delayed preset query.
void TestActionEditorTools::closingTheEditorStopsTheListening()
{
    Plant plant;
    QVERIFY(start(plant));
    // Lives outside the inner scope, so the saved action can be read after the editor is gone.
    const auto node = step(plant, 2, plant.armName);
    {
        BeTighteningActionsEditor editor;
        editor.setApplicationObject(plant.application.data());
        editor.setCurrentNode(node.get());
        editor.startTriggerListening();
        QVERIFY(waitForInstruction(plant.nutrunner, QStringLiteral("listenTrigger")));
        // The workspace stops only a listening the tool has acknowledged.
        QVERIFY(fence(plant, plant.nutrunner));
        // A preset query is still waiting for its delay, which makes the check at the end
        // meaningful.
        QVERIFY(editor.findChild<QTimer *>()->isActive());
        // The editor is closed on the second action, so the save on closing can be seen in an
        // action other than the first.
        QVERIFY(editor.loadAction(1));
    }
    // The workspace ends the listening under the name given in the nutrunner's "recurrent" entry.
    QVERIFY(m_bench->waitForRecord([&](const QVariantMap &record) {
        return record.value("event") == QLatin1String("stop") && record.value("objectId").toUuid() == plant.nutrunner
            && record.value("name") == QLatin1String("stopTriggerListening");
    }));
    // The action shown was saved.
    QCOMPARE(qobject_cast<TighteningActionData *>(node->actionList().at(1).data())->getPointId(), 2);
    // No preset query outlives the editor: ask the tool once more and see that
    // its answer is the only one.
    QSignalSpy replies(plant.application.data(), &WorkspaceApplication::commandReplyReceived);
    // Program 3 differs from the program 1 of a new action, so a query left over from the editor
    // could not be mistaken for this one.
    plant.application->sendCommandTo(QStringLiteral("getPresetInfo"), plant.nutrunner, { { "prog", 3 } });
    QVERIFY(waitForReply(replies, QStringLiteral("getPresetInfo")));
    const QList<QVariantMap> sent = instructions(plant.nutrunner, QStringLiteral("getPresetInfo"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("prog").toInt(), 3);
}

// The Q_OBJECT classes are defined in this source file, so moc's output for them has to be
// included after their definitions.
QTEST_MAIN(TestActionEditorTools)
#include "tst_action_editor_tools.moc"
