// The tightening action editor's list of actions over real step nodes of
// the sequence model: taking a step in, walking through its actions,
// adding, duplicating, deleting and saving them, the markers on the
// picture and the step's external parameters. No tool is involved.
#include <station/sequence_editor/actions/be_tightening_actions_editor.h>

#include <test_support/log_capture.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

//! A step of \a type with \a count actions labelled "Screw-1" … as a sequence file gives them.
std::unique_ptr<NodeInfo> step(int count, const QString &type = QStringLiteral("tightening"))
{
    // The caller owns the returned node, while the node keeps its actions as shared pointers.
    // Labels count from 1 although indexes count from 0, so step(3) gives "Screw-1" at index 0 and
    // "Screw-3" at index 2.
    auto node = std::make_unique<NodeInfo>(QUuid::createUuid().toString(), type, QStringLiteral("TIGHTENING 1"),
                                           nullptr);
    for (int i = 0; i < count; ++i)
        node->createAction(ActionData::getDefaultNewAction(QStringLiteral("Screw-%1").arg(i + 1), type, false));
    return node;
}

QStringList labels(const BeTighteningActionsEditor &editor)
{
    // Reads the editor's own list, which can differ from the step's: an action of another kind is
    // missing here, and a cleared target list is empty while the step keeps its actions.
    QStringList found;
    for (int i = 0; i < editor.targetsCount(); ++i)
        found.append(editor.targetAt(i)->label());
    return found;
}

QJsonArray savedActions(const NodeInfo &node)
{
    // Gives an empty array while the field has not been written, because an invalid QVariant
    // converts to one.
    return node.getNodeData().value(NodeInfo::C_ActionsFieldName()).toJsonArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table from which the slot of the same name is run once per
// row. Each test builds its own steps and editors, so a row or test does not depend on the actions
// left by another.
class TestActionEditorModel : public QObject
{
    Q_OBJECT

private slots:
    void registeredForTheScreens();
    void stepTakenInLoadsItsFirstAction();
    void stepWithoutActionsGetsANewOne();
    void addingWithACurrentActionDuplicatesIt();
    void walkingStopsAtBothEnds();
    void deletingTheCurrentAction_data();
    void deletingTheCurrentAction();
    void savingWritesTheStepsActions_data();
    void savingWritesTheStepsActions();
    void sameFactorsTwiceNotifyOnce();
    void markersPlacedMovedAndRemoved();
    void clickSelectsOnlyTheCurrentMarker_data();
    void clickSelectsOnlyTheCurrentMarker();
    void changesOfTheActionNotifyOnceHoweverOftenLoaded();
    void externalParameters_data();
    void externalParameters();
    void clearingTheStepSavesTheCurrentAction();
    void actionsForgetTheFactorsOfAGoneEditor();
    void clearingTheTargetsKeepsTheStepsActions();
};

void TestActionEditorModel::registeredForTheScreens()
{
    // The second call checks that registering again does no harm to the type that the QML below
    // creates.
    BeTighteningActionsEditor::registerClass();
    BeTighteningActionsEditor::registerClass();
    QQmlEngine engine;
    QQmlComponent creatable(&engine);
    creatable.setData("import App 1.0\nBeTighteningActionsEditor { autoSwitchToNextPoint: false }", QUrl());
    std::unique_ptr<QObject> object(creatable.create());
    auto *editor = qobject_cast<BeTighteningActionsEditor *>(object.get());
    // QVERIFY2 returns from the test when it fails, so the uses of the pointer further down are
    // not reached with a null one. The error string says why the component could not be created.
    QVERIFY2(editor, qPrintable(creatable.errorString()));
    QVERIFY(!editor->autoSwitchToNextPoint());

    QQmlComponent uncreatable(&engine);
    uncreatable.setData("import App 1.0\nTighteningActionData {}", QUrl());
    std::unique_ptr<QObject> action(uncreatable.create());
    // For this type a null object is the expected result: QML may know the name but not create it,
    // and the reason given has to mention "interface".
    QVERIFY(!action);
    QVERIFY2(uncreatable.errorString().contains(QStringLiteral("interface")), qPrintable(uncreatable.errorString()));

    // The screens' handler gets the message of the overload with one.
    QQmlComponent handler(&engine);
    // The handler uses the signal's parameter by its name, so renaming "message" in the signal's
    // declaration would break it. The property starts as "none" to show that the later "E" really
    // came through the handler.
    handler.setData("import App 1.0\nBeTighteningActionsEditor {\n property string shown: \"none\"\n"
                    " onErrorMessageChanged: shown = message\n}",
                    QUrl());
    std::unique_ptr<QObject> withHandler(handler.create());
    auto *shown = qobject_cast<BeTighteningActionsEditor *>(withHandler.get());
    QVERIFY2(shown, qPrintable(handler.errorString()));
    Q_EMIT shown->errorMessageChanged(QStringLiteral("E"));
    QCOMPARE(withHandler->property("shown").toString(), QStringLiteral("E"));

    // The screens read the targets as a list.
    const auto node = step(2);
    editor->setCurrentNode(node.get());
    QQmlListReference targets(editor, "targetsModel", &engine);
    QCOMPARE(targets.count(), 2);
    QCOMPARE(targets.at(1), editor->targetAt(1));
    // With two targets the valid indexes are 0 and 1; one past the end gives a null pointer rather
    // than an error.
    QCOMPARE(editor->targetAt(2), nullptr);
    QCOMPARE(editor->pointAxesNames(),
             QStringList({ "TighteningActionPopupPositionPage_Axis_1", "TighteningActionPopupPositionPage_Axis_2",
                           "TighteningActionPopupPositionPage_Axis_3", "TighteningActionPopupPositionPage_Axis_4" }));
}

void TestActionEditorModel::stepTakenInLoadsItsFirstAction()
{
    const auto node = step(3);
    // An action of another kind stays out of the editor's list.
    node->addAction(ActionData::create({ { "label", "Branch" } }, node->getMediaData(), QStringLiteral("switch")));
    BeTighteningActionsEditor editor;
    QSignalSpy nodeChanged(&editor, &BeTighteningActionsEditor::currentNodeChanged);
    QSignalSpy targetsChanged(&editor, &BeTighteningActionsEditor::targetsChanged);
    editor.setCurrentNode(node.get());
    // Taking in the step that is already current must do nothing, which is why both signal counts
    // below stay at 1 after two calls.
    editor.setCurrentNode(node.get());

    QCOMPARE(nodeChanged.count(), 1);
    QCOMPARE(targetsChanged.count(), 1);
    QCOMPARE(editor.currentNode(), node.get());
    // actionsNumber() counts all the step's actions, 3 tightening ones and the "switch" one,
    // whereas the editor's list holds 3. The two numbers are not interchangeable as index limits.
    QCOMPARE(editor.actionsNumber(), 4);
    QCOMPARE(labels(editor), QStringList({ "Screw-1", "Screw-2", "Screw-3" }));
    QCOMPARE(editor.currentActionIndex(), 0);
    QCOMPARE(editor.currentAction(), node->actionList().first().data());
    QVERIFY(editor.addTargetsAllowed());
    QVERIFY(!editor.hasPositioning());
    QVERIFY(!editor.hasCameraPositionning());
    QVERIFY(!editor.hasMedia());
    QVERIFY(editor.targetMedia() == nullptr);

    // The markers go on the step's picture.
    const auto pictured = step(1);
    pictured->setMediaDataFromJson(QJsonObject {
        { "media", QJsonObject { { "type", "image" }, { "source", "wide.jpg" } } }, { "instructions", "Check" } });
    editor.setCurrentNode(pictured.get());
    QVERIFY(editor.hasMedia());
    QVERIFY(editor.targetMedia());
    QCOMPARE(editor.targetMedia()->source(), QStringLiteral("wide.jpg"));
}

void TestActionEditorModel::stepWithoutActionsGetsANewOne()
{
    const auto node = step(0);
    BeTighteningActionsEditor editor;
    // A step without actions is accepted, but leaves no current action: the index is -1, the
    // pointer is null and no marker can be placed until an action is added.
    editor.setCurrentNode(node.get());
    QCOMPARE(editor.actionsNumber(), 0);
    QCOMPARE(editor.currentActionIndex(), -1);
    QVERIFY(!editor.currentAction());
    QVERIFY(!editor.addTargetsAllowed());

    QSignalSpy targetsChanged(&editor, &BeTighteningActionsEditor::targetsChanged);
    // With no current action to copy, addAction() makes a fresh one and also makes it current. Its
    // label ends in its position counted from 1, and the list change is notified once although
    // both the step and the editor's list grow.
    editor.addAction();
    QCOMPARE(editor.actionsNumber(), 1);
    QCOMPARE(editor.targetsCount(), 1);
    QCOMPARE(editor.currentActionIndex(), 0);
    QVERIFY(editor.currentAction());
    QCOMPARE(editor.currentAction()->label(), QStringLiteral("ExternalTighteningStepParameters_Action-1"));
    QCOMPARE(editor.currentAction(), node->actionList().first().data());
    QCOMPARE(editor.currentAction()->getCoordinates(), QStringLiteral("0,0,0,0"));
    QCOMPARE(targetsChanged.count(), 1);
}

void TestActionEditorModel::addingWithACurrentActionDuplicatesIt()
{
    const auto node = step(2);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    // The program is set before the copy, so that finding "7" in the new action shows that the
    // current action was duplicated and not a default one created.
    editor.currentAction()->setProgram(QStringLiteral("7"));
    TighteningActionData *first = editor.currentAction();

    editor.addAction();
    QCOMPARE(editor.actionsNumber(), 3);
    QCOMPARE(editor.targetsCount(), 3);
    // Adding a copy does not move the user: the current index stays 0 and the copy goes to the
    // end, at index 2. The copy is a separate object, held by the step and shown by the editor
    // through the same pointer.
    QCOMPARE(editor.currentActionIndex(), 0);
    QCOMPARE(editor.currentAction(), first);
    QCOMPARE(editor.targetAt(2), node->actionList().at(2).data());
    QVERIFY(editor.targetAt(2) != first);
    QCOMPARE(editor.targetAt(2)->getProgram(), QStringLiteral("7"));

    // Loading one past the end appends an action and makes it current.
    QVERIFY(editor.loadAction(3));
    QCOMPARE(editor.actionsNumber(), 4);
    QCOMPARE(editor.targetsCount(), 4);
    QCOMPARE(editor.currentActionIndex(), 3);
    QCOMPARE(editor.currentAction(), node->actionList().at(3).data());
    // Four actions occupy indexes 0 to 3, so 4 would still append but 5 would leave a gap. It is
    // refused and the current action stays as it was.
    QVERIFY(!editor.loadAction(5));
    QCOMPARE(editor.currentActionIndex(), 3);

    // One call adds two copies, taking the list from 4 to 6 entries. They are appended, so index 3
    // still means the same action and remains current.
    editor.duplicateAction(1, 2);
    QCOMPARE(editor.targetsCount(), 6);
    QCOMPARE(editor.targetAt(5), node->actionList().at(5).data());
    QCOMPARE(editor.currentActionIndex(), 3);
    // A duplication the step refuses leaves the list.
    editor.duplicateAction(17, 1);
    QCOMPARE(editor.targetsCount(), 6);
}

void TestActionEditorModel::walkingStopsAtBothEnds()
{
    const auto node = step(3);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    QSignalSpy actionChanged(&editor, &BeTighteningActionsEditor::currentActionChanged);

    // Walking does not wrap round. With three actions, going back from index 0 and forward from
    // index 2 both return false and leave the index alone.
    QVERIFY(!editor.loadPreviousAction());
    QCOMPARE(editor.currentActionIndex(), 0);
    QVERIFY(editor.loadNextAction());
    QCOMPARE(editor.currentActionIndex(), 1);
    QVERIFY(editor.loadLastAction());
    QCOMPARE(editor.currentActionIndex(), 2);
    QVERIFY(!editor.loadNextAction());
    QCOMPARE(editor.currentActionIndex(), 2);
    QVERIFY(editor.loadFirstAction());
    QCOMPARE(editor.currentActionIndex(), 0);
    QVERIFY(!editor.loadAction(-1));

    // The walk above has already emitted the signal, so the spy is emptied first. Setting the
    // index it already has must then emit nothing.
    actionChanged.clear();
    editor.setCurrentActionIndex(0);
    QCOMPARE(actionChanged.count(), 0);
    editor.setCurrentActionIndex(2);
    QCOMPARE(editor.currentActionIndex(), 2);
    QCOMPARE(editor.currentAction()->label(), QStringLiteral("Screw-3"));
    // The action left was saved: its point id is its position.
    QCOMPARE(editor.targetAt(0)->getPointId(), 1);
    QCOMPARE(editor.targetAt(0)->getProgram(), QStringLiteral("1"));
}

void TestActionEditorModel::deletingTheCurrentAction_data()
{
    // The table gives the number of actions, the index to delete, and then the labels, current
    // index and point ids expected afterwards. In the point ids, 0 marks an action that the
    // deletion did not touch.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QList<int>>("pointIdsAfter");

    // Deleting index 2 of 3 makes index 1 current. Its point id becomes 1 + 1 = 2, while the first
    // action keeps the 0 set by the test.
    QTest::newRow("the last: the previous one becomes current")
        << 3 << 2 << QStringList({ "Screw-1", "Screw-2" }) << 1 << QList<int>({ 0, 2 });
    // Deleting index 1 of 4 moves "Screw-3" and "Screw-4" to indexes 1 and 2, so they get the
    // point ids 2 and 3. "Screw-1" lies before the gap and keeps its 0.
    QTest::newRow("in the middle: the next one becomes current, the following renumbered")
        << 4 << 1 << QStringList({ "Screw-1", "Screw-3", "Screw-4" }) << 1 << QList<int>({ 0, 2, 3 });
    QTest::newRow("the only one: no current action")
        << 1 << 0 << QStringList() << -1 << QList<int>();
}

void TestActionEditorModel::deletingTheCurrentAction()
{
    // QFETCH finds a column by the variable's name and type, so both have to match the addColumn()
    // calls of the _data slot.
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QStringList, left);
    QFETCH(int, currentAfter);
    QFETCH(QList<int>, pointIdsAfter);

    const auto node = step(count);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    QVERIFY(editor.loadAction(current));
    // Loading saved the first action with its point id; start from none.
    for (const QSharedPointer<ActionData> &action : node->actionList())
        qobject_cast<TighteningActionData *>(action.data())->setPointId(0);

    QSignalSpy targetsChanged(&editor, &BeTighteningActionsEditor::targetsChanged);
    editor.deleteCurrentAction();
    QCOMPARE(targetsChanged.count(), 1);
    QCOMPARE(labels(editor), left);
    QCOMPARE(editor.actionsNumber(), left.size());
    QCOMPARE(editor.currentActionIndex(), currentAfter);
    if (currentAfter < 0) {
        QVERIFY(!editor.currentAction());
    } else {
        QCOMPARE(editor.currentAction(), editor.targetAt(currentAfter));
    }
    QList<int> pointIds;
    for (int i = 0; i < editor.targetsCount(); ++i)
        pointIds.append(editor.targetAt(i)->getPointId());
    QCOMPARE(pointIds, pointIdsAfter);

    // Nothing left to delete changes nothing.
    if (currentAfter < 0) {
        // A second deletion on the emptied list has to return without a signal, so the count stays
        // at the 1 of the real deletion.
        editor.deleteCurrentAction();
        QCOMPARE(targetsChanged.count(), 1);
    }
}

void TestActionEditorModel::savingWritesTheStepsActions_data()
{
    // The last two columns are the program and bit id expected for actions whose program the user
    // has not set. The bit id defaults to "1" when a bit socket is used and stays empty without
    // one; external tightening leaves both empty even with a bit socket.
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("bitSocket");
    QTest::addColumn<QString>("defaultProgram");
    QTest::addColumn<QString>("defaultBitId");

    QTest::newRow("tightening with a bit socket") << "tightening" << true << "1" << "1";
    QTest::newRow("tightening without bit socket") << "tightening" << false << "1" << "";
    QTest::newRow("vision") << "vision" << true << "1" << "1";
    QTest::newRow("external tightening keeps empty programs") << "externalTightening" << true << "" << "";
}

void TestActionEditorModel::savingWritesTheStepsActions()
{
    QFETCH(QString, type);
    QFETCH(bool, bitSocket);
    QFETCH(QString, defaultProgram);
    QFETCH(QString, defaultBitId);

    const auto node = step(3, type);
    if (bitSocket)
        node->setToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral("Tray 1"));
    BeTighteningActionsEditor editor;
    // Without a step there is nothing to write, and saving reports that by returning false.
    QVERIFY(!editor.saveAllActions());
    editor.setCurrentNode(node.get());
    QCOMPARE(editor.hasBitSocket(), bitSocket);
    // An explicit program on the second action has to survive the walk and the save, next to two
    // actions that carry the row's default.
    editor.targetAt(1)->setProgram(QStringLiteral("12"));
    // Walk through every action, as the user does.
    QVERIFY(editor.loadNextAction());
    QVERIFY(editor.loadNextAction());
    QVERIFY(editor.loadFirstAction());

    // The copied list holds shared pointers, so the old objects stay alive until the comparison. A
    // replaced action could therefore not reuse an old address and pass as the same one.
    const QList<QSharedPointer<ActionData>> before = node->actionList();
    // The spy is made after the walk, so it counts what the save alone emits: one notification for
    // the whole step, not one for each of its three actions.
    QSignalSpy actionsChanged(node.get(), &NodeInfo::sigActionsChanged);
    QVERIFY(editor.saveAllActions());
    QCOMPARE(actionsChanged.count(), 1);
    // The step keeps its action objects.
    QCOMPARE(node->actionList(), before);

    const QJsonArray saved = savedActions(*node);
    QCOMPARE(saved.size(), 3);
    for (int i = 0; i < saved.size(); ++i) {
        const QJsonObject action = saved.at(i).toObject();
        QCOMPARE(action.value("label").toString(), QStringLiteral("Screw-%1").arg(i + 1));
        QCOMPARE(action.value("pointId").toInt(), i + 1);
        // At i = 1 the expected entry is "Screw-2" with point id 2 and program "12"; the other two
        // entries have the row's default program.
        QCOMPARE(action.value("prog").toString(), i == 1 ? QStringLiteral("12") : defaultProgram);
        QCOMPARE(action.value("bitId").toString(), defaultBitId);
        QCOMPARE(action.value("id").toString(), before.at(i)->id());
    }
}

void TestActionEditorModel::sameFactorsTwiceNotifyOnce()
{
    const auto node = step(1);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    TighteningActionData *action = editor.targetAt(0);
    // Stored positions are percentages of the picture. A picture of 500 by 300 gives the factors
    // 500 / 100 = 5 and 300 / 100 = 3, so (50, 40) is drawn at (250, 120). The marker's size
    // follows the horizontal factor: 25 = 5 * 5.
    action->setTargetPosition(50, 40);
    QSignalSpy factorsChanged(&editor, &BeTighteningActionsEditor::displayFactorsChanged);
    QSignalSpy markerChanged(action, &TighteningActionData::displayFactorsChanged);

    editor.setDisplayFactors(500, 300);
    editor.setDisplayFactors(500, 300);
    QCOMPARE(factorsChanged.count(), 1);
    QCOMPARE(markerChanged.count(), 1);
    QCOMPARE(editor.displayFactors(), QPointF(5, 3));
    QCOMPARE(action->getDispTargetPosition(), QPointF(250, 120));
    QCOMPARE(action->getDispTargetSize(), 25.0);

    // A change of one pixel in one direction is enough to count as new factors, so both the editor
    // and the action notify a second time.
    editor.setDisplayFactors(500, 301);
    QCOMPARE(factorsChanged.count(), 2);
    QCOMPARE(markerChanged.count(), 2);
}

void TestActionEditorModel::markersPlacedMovedAndRemoved()
{
    const auto node = step(2);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    editor.setDisplayFactors(1000, 500);
    TighteningActionData *first = editor.currentAction();
    QVERIFY(editor.addTargetsAllowed());

    QSignalSpy allowed(&editor, &BeTighteningActionsEditor::addTargetsAllowedChanged);
    // This call takes pixels of the drawn picture. With the factors 10 and 5 from the 1000 by 500
    // picture, (250, 100) is stored as (25, 20). An action has one marker, so placing it also
    // withdraws the permission to add.
    editor.addDispTarget(250, 100);
    QCOMPARE(first->getTargetPosition(), QPointF(25, 20));
    QVERIFY(!editor.addTargetsAllowed());
    QCOMPARE(allowed.count(), 1);

    // Moving works on the selected marker, and placing one does not select it; the call returns
    // false until selectTarget() has been called.
    QVERIFY(!editor.moveTarget(1, 1));
    editor.selectTarget(0);
    QCOMPARE(editor.selectedTargetIndex(), 0);
    QCOMPARE(editor.currentDispTarget(), QPointF(250, 100));
    // The arguments are an offset in pixels: 10 / 10 = 1 and 20 / 5 = 4 are added to the stored
    // (25, 20), giving (26, 24). updateDispTarget() below takes an absolute pixel position
    // instead.
    QVERIFY(editor.moveTarget(10, 20));
    QCOMPARE(first->getTargetPosition(), QPointF(26, 24));
    QCOMPARE(editor.currentDispTarget(), QPointF(260, 120));
    editor.updateDispTarget(500, 250);
    QCOMPARE(first->getTargetPosition(), QPointF(50, 50));
    QVERIFY(!editor.updateTarget(2, 1, 1));
    // Stored positions stay within the picture.
    QVERIFY(editor.updateTarget(1, 120, -5));
    QCOMPARE(editor.targetAt(1)->getTargetPosition(), QPointF(100, 0));

    // Removing takes the marker off but keeps the action. The selection is dropped as well, and
    // the current action may be given a marker again.
    editor.removeSelectedTarget();
    QVERIFY(!first->isTargetSet());
    QCOMPARE(editor.selectedTargetIndex(), -1);
    QVERIFY(editor.addTargetsAllowed());
    editor.selectTarget(7);
    QCOMPARE(editor.selectedTargetIndex(), -1);

    // Unlike addDispTarget(), this takes stored percentages, so (10, 10) is kept without
    // conversion.
    editor.addTarget(10, 10);
    QCOMPARE(first->getTargetPosition(), QPointF(10, 10));
    editor.applyThisToAllTargets(12, QStringLiteral("cyan"));
    for (int i = 0; i < editor.targetsCount(); ++i) {
        QCOMPARE(editor.targetAt(i)->getTargetSize(), 12);
        QCOMPARE(editor.targetAt(i)->getTargetColor(), QStringLiteral("cyan"));
    }

    // A long press makes a new action at the pressed point.
    editor.createNewAction(300, 100);
    QCOMPARE(editor.targetsCount(), 3);
    QCOMPARE(editor.currentActionIndex(), 2);
    QCOMPARE(editor.currentAction()->getTargetPosition(), QPointF(30, 20));
    // The new action's position, (300 / 10, 100 / 5) = (30, 20), must not reach the action that
    // was current before the press.
    QCOMPARE(first->getTargetPosition(), QPointF(10, 10));
}

void TestActionEditorModel::clickSelectsOnlyTheCurrentMarker_data()
{
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("selected");

    // The current action (index 1) is drawn at (500, 250) with a size of 50 pixels.
    QTest::newRow("the current marker") << QPointF(0, 0) << 1 << 1;
    // The click is 30 pixels right of the current marker's centre and 40 below it: a distance of
    // 50, which still counts as a hit. The current marker therefore wins over the one reported
    // under the mouse.
    QTest::newRow("another marker under the current one") << QPointF(530, 290) << 2 << 1;
    QTest::newRow("on the edge of the current one") << QPointF(530, 290) << 0 << 1;
    // One pixel further right gives a distance of about 50.6, just outside 50. The other marker is
    // not selected in its place: the result is -1.
    QTest::newRow("another marker elsewhere") << QPointF(531, 290) << 2 << -1;
    QTest::newRow("no marker") << QPointF(900, 20) << -1 << -1;
}

void TestActionEditorModel::clickSelectsOnlyTheCurrentMarker()
{
    QFETCH(QPointF, click);
    QFETCH(int, marker);
    QFETCH(int, selected);

    const auto node = step(3);
    BeTighteningActionsEditor editor;
    {
        // Before a step is taken in there is no current action, and the call has to log that and
        // return -1 instead of using the null pointer. The block limits the capture to this one
        // call.
        StationTest::LogCapture log;
        QCOMPARE(editor.getClickedndex(click, marker), -1);
        QVERIFY(log.contains(QStringLiteral("BeTighteningActionsEditor::getClickedndex: m_currentAction is null")));
    }
    editor.setCurrentNode(node.get());
    editor.setDisplayFactors(1000, 500);
    QVERIFY(editor.loadAction(1));
    editor.currentAction()->setTargetPosition(50, 50);
    editor.currentAction()->setTargetSize(5);
    QCOMPARE(editor.getClickedndex(click, marker), selected);
}

void TestActionEditorModel::changesOfTheActionNotifyOnceHoweverOftenLoaded()
{
    const auto node = step(2);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    // Loads the indexes 0, 1, 0, 1, so the second action is loaded twice. If each load added
    // another connection to the action, one change below would be signalled more than once.
    for (int i = 0; i < 4; ++i)
        QVERIFY(editor.loadAction(i % 2));
    QCOMPARE(editor.currentActionIndex(), 1);

    QSignalSpy actionChanged(&editor, &BeTighteningActionsEditor::currentActionChanged);
    editor.currentAction()->setProgram(QStringLiteral("9"));
    QCOMPARE(actionChanged.count(), 1);
    editor.currentAction()->setLabel(QStringLiteral("Screw A"));
    QCOMPARE(actionChanged.count(), 2);
    editor.currentAction()->setDispTolerance(1, QStringLiteral("300"));
    QCOMPARE(actionChanged.count(), 3);
}

void TestActionEditorModel::externalParameters_data()
{
    QTest::addColumn<QVariant>("parametersList");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("bitId");
    QTest::addColumn<bool>("retries");

    // An invalid QVariant means that the test leaves the step without a parameter list, which is
    // different from the next row, where a list is present but cannot be parsed because its
    // closing brackets are missing.
    QTest::newRow("none") << QVariant() << false << false << false;
    QTest::newRow("not valid JSON") << QVariant(QStringLiteral("[{\"name\": \"Program\", \"value\": \"7\"")) << false
                                    << false << false;
    // A parameter counts when it has a value: "Program" with "7" does, "Bit Id" with an empty
    // value does not. The entry without a name must not disturb the others.
    QTest::newRow("program set, bit id empty")
        << QVariant(QStringLiteral("[{\"name\": \"Program\", \"value\": \"7\"}, {\"name\": \"Bit Id\", \"value\": \"\"},"
                                   " {\"name\": \"\", \"value\": \"x\"}]"))
        << true << false << false;
    QTest::newRow("retries set") << QVariant(QStringLiteral("[{\"name\": \"Retries\", \"value\": \"2\"}]")) << false
                                 << false << true;
}

void TestActionEditorModel::externalParameters()
{
    QFETCH(QVariant, parametersList);
    QFETCH(bool, program);
    QFETCH(bool, bitId);
    QFETCH(bool, retries);

    const auto node = step(1, QStringLiteral("externalTightening"));
    if (parametersList.isValid())
        node->setNodeData(QStringLiteral("parametersList"), parametersList);
    BeTighteningActionsEditor editor;
    QVERIFY(!editor.hasExtProgramPrm());
    editor.setCurrentNode(node.get());
    QCOMPARE(editor.hasExtProgramPrm(), program);
    QCOMPARE(editor.hasValidExternalParameter(QStringLiteral("Program")), program);
    QCOMPARE(editor.hasExtBitIdPrm(), bitId);
    QCOMPARE(editor.hasExtRetriesPrm(), retries);
    // No row names these parameters, so they have to stay false even when others of the list are
    // found.
    QVERIFY(!editor.hasExtRetryProgPrm());
    QVERIFY(!editor.hasExtDetailsTxtPrm());
    QVERIFY(!editor.hasExtDetailsImgPrm());

    // A new step brings its own parameters.
    const auto other = step(1);
    // The second step has no parameter list. What was read from the first one must be dropped, or
    // its "Program" would still be reported here.
    editor.setCurrentNode(other.get());
    QVERIFY(!editor.hasExtProgramPrm());
    QVERIFY(editor.externalParameters().isEmpty());
}

void TestActionEditorModel::clearingTheStepSavesTheCurrentAction()
{
    const auto node = step(3);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    QVERIFY(editor.loadAction(2));
    TighteningActionData *current = editor.currentAction();
    // Loading index 2 saved the action that was left, not the one that became current, so its
    // point id is still 0. That makes the 3 found after clearing proof of a save.
    QCOMPARE(current->getPointId(), 0);

    QList<TighteningActionData *> shown;
    // Records the current action as a listener sees it at each signal. The last entry has to be
    // null: if the signal came before the pointer was cleared, a screen would keep showing an
    // action of the step that is gone.
    connect(&editor, &BeTighteningActionsEditor::currentActionChanged, this,
            [&] { shown.append(editor.currentAction()); });
    QSignalSpy nodeChanged(&editor, &BeTighteningActionsEditor::currentNodeChanged);
    editor.setCurrentNode(nullptr);
    // The save on clearing uses the position counted from 1, so index 2 becomes point id 3.
    QCOMPARE(current->getPointId(), 3);
    QCOMPARE(current->getProgram(), QStringLiteral("1"));
    QCOMPARE(editor.targetsCount(), 0);
    QVERIFY(!editor.currentAction());
    QCOMPARE(editor.currentActionIndex(), -1);
    QCOMPARE(editor.actionsNumber(), 0);
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), nullptr);
    QCOMPARE(nodeChanged.count(), 1);
    // The step's "actions" are written only by saving.
    QVERIFY(!node->getNodeData().contains(NodeInfo::C_ActionsFieldName()));
}

void TestActionEditorModel::actionsForgetTheFactorsOfAGoneEditor()
{
    const auto node = step(2);
    auto *action = qobject_cast<TighteningActionData *>(node->actionList().at(1).data());
    action->setTargetPosition(50, 50);
    {
        // The inner block ends the editor's life while the step and its actions live on, so what
        // the editor left behind in them can be checked after it.
        BeTighteningActionsEditor editor;
        editor.setCurrentNode(node.get());
        editor.setDisplayFactors(1000, 500);
        QCOMPARE(action->getDispTargetPosition(), QPointF(500, 250));
        QVERIFY(editor.loadAction(1));
    }
    // The step outlives the editor; its actions are drawn elsewhere without the editor's factors.
    QCOMPARE(action->getDispTargetPosition(), QPointF(50, 50));
    // The editor saved the action it showed.
    QCOMPARE(action->getPointId(), 2);
}

void TestActionEditorModel::clearingTheTargetsKeepsTheStepsActions()
{
    const auto node = step(2);
    BeTighteningActionsEditor editor;
    editor.setCurrentNode(node.get());
    QSignalSpy targetsChanged(&editor, &BeTighteningActionsEditor::targetsChanged);
    // Empties the editor's list and its current action, with one notification, but leaves both
    // actions in the step. With the current action gone, a later deletion has no target and must
    // not fall back to one of the step's.
    editor.clearAllTargets();
    QCOMPARE(targetsChanged.count(), 1);
    QCOMPARE(editor.targetsCount(), 0);
    QCOMPARE(editor.actionsNumber(), 2);
    QVERIFY(!editor.currentAction());
    QCOMPARE(editor.currentActionIndex(), -1);
    // Nothing is left to delete.
    editor.deleteCurrentAction();
    QCOMPARE(editor.actionsNumber(), 2);
}

// Provides main(), which creates the application object and runs the slots. The .moc file has to
// be included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestActionEditorModel)
#include "tst_action_editor_model.moc"
