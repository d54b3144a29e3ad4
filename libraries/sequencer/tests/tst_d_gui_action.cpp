/*
 * Drives DGuiAction objects with the commands a step sends and checks the status, text and signals
 * that result. Most tests build actions from a small map with a null sequencer and call the
 * command slots directly; one test goes through the signals of a real step. ActionSet hands a
 * command to each action in index order, so a test sees how the addressed action and its siblings
 * react to the same call. Where media data is involved, one DMediaData is shared by the whole set
 * and has to be attached before the start that it should record.
 */
#include "step_reply_bench.h"

#include <sequencer/run/d_gui_action.h>
#include <sequencer/media/d_media_data.h>

#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QTest>

using Status = DAbstractGui::EnGuiStatus;

namespace {

// Builds the smallest definition these tests need. The label derives from the id: "a3" gives
// "Label a3", which shows up again in the object name "GuiAction-Label a3".
QVariantMap actionMap(const QString &id, int status = DAbstractGui::CeGsWaiting)
{
    // The explicit QString matters when string concatenation yields a QStringBuilder expression:
    // QVariant needs a finished string, and the braces would otherwise ask for two user
    // conversions in a row.
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), QString(QStringLiteral("Label ") + id) },
             { QStringLiteral("status"), status } };
}

/*!
 * The actions of one step. A step hands every action command to all its
 * actions; the helpers below do the same.
 */
struct ActionSet
{
    // Ids count from one and indices from zero, so statuses { 0, 0, 0 } give a1 at index 0, a2 at
    // index 1 and a3 at index 2. Commands address the index; the media object names the id.
    explicit ActionSet(const QList<int> &statuses)
    {
        for (int i = 0; i < statuses.size(); ++i)
            actions.append(QSharedPointer<DGuiAction>::create(actionMap(QStringLiteral("a%1").arg(i + 1),
                                                                         statuses.at(i)),
                                                               i, QSharedPointer<Sequencer>()));
    }

    // Takes any callable that accepts a DGuiAction pointer. The pointer is only lent: the set
    // keeps ownership, so a command must not delete it.
    template<typename Command>
    void broadcast(Command command)
    {
        // qAsConst keeps the range loop from detaching the shared list, as this method is not
        // const. In statuses() the member is const already.
        for (const auto &action : qAsConst(actions))
            command(action.data());
    }

    // Returns plain integers in index order, so that one comparison checks the addressed action
    // and its siblings together.
    QList<int> statuses() const
    {
        QList<int> result;
        for (const auto &action : actions)
            result.append(action->getStatus());
        return result;
    }

    // Holds the owning references. A raw pointer taken from here stays valid for as long as the
    // set lives and the list is left alone.
    QList<QSharedPointer<DGuiAction>> actions;
};

} // namespace

class TestDGuiAction : public QObject
{
    Q_OBJECT

private slots:
    void objectNameFollowsTheLabel_data();
    void objectNameFollowsTheLabel();
    void propertiesReadTheActionMap();
    void createWithoutStepFails();
    void createWiresTheActionToItsStep();
    void propertyChangesAreRelayedAsActionChanges();
    void runCommands_data();
    void runCommands();
    void startingAnotherActionSendsTheRunningOneBack();
    void stopUpdatesMediaAndInformationLine_data();
    void stopUpdatesMediaAndInformationLine();
    void startMakesTheActionTheMediaCurrentAction();
    void informationUpdatesOnlyTheAddressedAction();
    void mediaDataChangesAreAnnouncedOnce();
};

void TestDGuiAction::objectNameFollowsTheLabel_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("objectName");
    QTest::newRow("label") << QVariantMap{ { QStringLiteral("label"), QStringLiteral("Screw 1") } }
                           << QStringLiteral("GuiAction-Screw 1");
    // Without a label the prefix and its dash remain, so the object name is not empty.
    QTest::newRow("no label") << QVariantMap() << QStringLiteral("GuiAction-");
}

void TestDGuiAction::objectNameFollowsTheLabel()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, objectName);
    DGuiAction action(map, 0, QSharedPointer<Sequencer>());
    QCOMPARE(action.objectName(), objectName);
}

void TestDGuiAction::propertiesReadTheActionMap()
{
    // Two keys differ from the property that reads them: "label" is read as "name" and "info" as
    // "displayInfo". The numbers mix double and int on purpose of the check below, which reads 40
    // back as 40.0.
    const QVariantMap map{ { QStringLiteral("id"), QStringLiteral("a1") },
                           { QStringLiteral("label"), QStringLiteral("Screw") },
                           { QStringLiteral("info"), QStringLiteral("12 Nm") },
                           { QStringLiteral("instructions"), QStringLiteral("Hold") },
                           { QStringLiteral("color"), QStringLiteral("#ff0000") },
                           { QStringLiteral("x"), 12.5 },
                           { QStringLiteral("y"), 40 },
                           { QStringLiteral("size"), 3 } };
    DGuiAction action(map, 2, QSharedPointer<Sequencer>());
    QCOMPARE(action.property("id").toString(), QStringLiteral("a1"));
    QCOMPARE(action.property("name").toString(), QStringLiteral("Screw"));
    QCOMPARE(action.property("displayInfo").toString(), QStringLiteral("12 Nm"));
    QCOMPARE(action.property("instructions").toString(), QStringLiteral("Hold"));
    QCOMPARE(action.property("color").toString(), QStringLiteral("#ff0000"));
    QCOMPARE(action.property("x").toDouble(), 12.5);
    QCOMPARE(action.property("y").toDouble(), 40.0);
    QCOMPARE(action.property("size").toDouble(), 3.0);
    // The map has no "updated" key; a newly built action reports true by itself.
    QCOMPARE(action.property("updated").toBool(), true);
    // The index comes from the constructor argument, not from the map.
    QCOMPARE(action.getIndex(), 2);

    // Missing keys read as an empty string or as 0, so an action can be built from an empty map.
    DGuiAction empty(QVariantMap(), 0, QSharedPointer<Sequencer>());
    QCOMPARE(empty.property("id").toString(), QString());
    QCOMPARE(empty.property("x").toDouble(), 0.0);
    QCOMPARE(empty.property("size").toDouble(), 0.0);
}

// The step is the parent that create() connects to. Given a null one, it returns a null pointer
// and logs a single critical line, so callers have to test the result.
void TestDGuiAction::createWithoutStepFails()
{
    StationTest::LogCapture log;
    QVERIFY(DGuiAction::create(actionMap(QStringLiteral("a1")), 0, QSharedPointer<Sequencer>(), nullptr).isNull());
    const auto lines = log.linesContaining(QStringLiteral("ERROR: No parent defined to make connections with DGuiAction"));
    // The size is compared first because a failed QCOMPARE leaves the test function; first() on an
    // empty list would be invalid.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
}

// Uses the step's own signals instead of calling the slots, which proves the connections made by
// create(). The statuses run on from one command to the next, so the order of the blocks matters.
void TestDGuiAction::createWiresTheActionToItsStep()
{
    StationTest::StepReplyBench bench;
    // The step's map names a1 and a2, so the actions created below go on with the indices 2 and 3.
    auto step = bench.makeStep(StationTest::StepReplyBench::stepMap({ QStringLiteral("a1"), QStringLiteral("a2") }));
    const QSharedPointer<DGuiAction> action =
        DGuiAction::create(actionMap(QStringLiteral("a3")), 2, QSharedPointer<Sequencer>(), step.get());
    QVERIFY(action);
    QCOMPARE(action->objectName(), QStringLiteral("GuiAction-Label a3"));
    QSignalSpy current(step.get(), &DGuiStep::sigCurrentActionChanged);

    // Each command of the step reaches the action; its changes come back as the step's.
    emit step->sigStartAction(2);
    QCOMPARE(action->getStatus(), DAbstractGui::CeGsRunning);
    // Only a lower bound is checked: the start has to reach the step as a change, however many
    // signals that takes.
    QVERIFY(current.count() >= 1);
    emit step->sigPauseAction(2);
    QCOMPARE(action->getStatus(), DAbstractGui::CeGsPaused);
    emit step->sigResumeAction(2);
    QCOMPARE(action->getStatus(), DAbstractGui::CeGsRunning);
    emit step->sigUpdateActionInfo(2, QStringLiteral("retry"));
    QCOMPARE(action->getDisplayInfo(), QStringLiteral("retry"));
    // This signal carries no index. The running action goes back to waiting, which is why it is
    // started again before the skip.
    emit step->sigLeaveAction();
    QCOMPARE(action->getStatus(), DAbstractGui::CeGsWaiting);
    emit step->sigStartAction(2);
    emit step->sigSkipAction(2, QStringLiteral("c"));
    QCOMPARE(action->getStatus(), DAbstractGui::CeGsFailure);

    // The skip left a3 with a final status, so the remaining commands are tried on a fresh action.
    const QSharedPointer<DGuiAction> other =
        DGuiAction::create(actionMap(QStringLiteral("a4")), 3, QSharedPointer<Sequencer>(), step.get());
    emit step->sigStartAction(3);
    emit step->sigForceLeaveAction(3);
    QCOMPARE(other->getStatus(), DAbstractGui::CeGsWaiting);
    // After the forced leave the action is waiting again and accepts another start; the stop then
    // ends it with success because its second argument is true.
    emit step->sigStartAction(3);
    emit step->sigStopAction(3, true, false, QString());
    QCOMPARE(other->getStatus(), DAbstractGui::CeGsSuccess);
}

// One property write travels through two signals: the first names the key, here "color", and the
// second names the action by index and id, here 4 and "a7".
void TestDGuiAction::propertyChangesAreRelayedAsActionChanges()
{
    DGuiAction action(actionMap(QStringLiteral("a7")), 4, QSharedPointer<Sequencer>());
    QSignalSpy myChanges(&action, &DGuiAction::sigMyPropertiesChanged);
    QSignalSpy actionChanges(&action, &DGuiAction::sigActionChanged);

    action.setPropertyValue(QStringLiteral("color"), QStringLiteral("blue"));
    QCOMPARE(myChanges.count(), 1);
    QCOMPARE(myChanges.first().first().toString(), QStringLiteral("color"));
    QCOMPARE(actionChanges.count(), 1);
    QCOMPARE(actionChanges.first().at(0).toInt(), 4);
    QCOMPARE(actionChanges.first().at(1).toString(), QStringLiteral("a7"));

    // Writing the value that is already there counts as no change, so the total stays at 1.
    action.setPropertyValue(QStringLiteral("color"), QStringLiteral("blue"));
    QCOMPARE(actionChanges.count(), 1);
}

void TestDGuiAction::runCommands_data()
{
    // "from" is the initial status of both actions. "addressedTo" is what index 0 should end with
    // and "siblingTo" what index 1 should end with after receiving the same command.
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("addressedTo");
    QTest::addColumn<int>("siblingTo");

    const int waiting = DAbstractGui::CeGsWaiting;
    const int running = DAbstractGui::CeGsRunning;
    const int paused = DAbstractGui::CeGsPaused;
    const int success = DAbstractGui::CeGsSuccess;
    const int failure = DAbstractGui::CeGsFailure;

    QTest::newRow("start waiting") << waiting << "start" << running << waiting;
    // The sibling is paused as well, and the start of index 0 sends it back to waiting. A sibling
    // therefore does not keep its paused state when another action starts.
    QTest::newRow("start paused") << paused << "start" << running << waiting;
    QTest::newRow("pause running") << running << "pause" << paused << waiting;
    QTest::newRow("pause waiting is refused") << waiting << "pause" << waiting << waiting;
    QTest::newRow("resume paused") << paused << "resume" << running << waiting;
    QTest::newRow("stop ok") << running << "stopOk" << success << waiting;
    QTest::newRow("stop nok") << paused << "stopNok" << failure << waiting;
    // A final status resists a later stop: success stays success although the command asks for a
    // failure. The sibling is final too and is not sent back.
    QTest::newRow("stop final is refused") << success << "stopNok" << success << success;
    QTest::newRow("skip running") << running << "skip" << failure << waiting;
    QTest::newRow("leave running") << running << "leave" << waiting << waiting;
    QTest::newRow("leave keeps final") << success << "leave" << success << success;
    // The forced leave is the command here that spares the sibling: index 0 goes from paused to
    // waiting while index 1 stays paused. The other accepted commands above send an unfinished
    // sibling to waiting.
    QTest::newRow("force leave paused") << paused << "forceLeave" << waiting << paused;
}

// Each row makes one broadcast and compares both statuses. For "pause running" the set starts as
// running and running, and ends as paused and waiting.
void TestDGuiAction::runCommands()
{
    QFETCH(int, from);
    QFETCH(QString, command);
    QFETCH(int, addressedTo);
    QFETCH(int, siblingTo);

    // The addressed action (index 0) and a sibling (index 1) start in the same status.
    ActionSet set({ from, from });
    // The name picks the slot, so a new row needs a branch here: an unknown name calls nothing and
    // leaves both statuses as they were. "stopNok" passes the index alone and so relies on the
    // default for the result.
    set.broadcast([&](DGuiAction *action) {
        if (command == QLatin1String("start"))
            action->cmdStartAction(0);
        else if (command == QLatin1String("pause"))
            action->cmdPauseAction(0);
        else if (command == QLatin1String("resume"))
            action->cmdResumeAction(0);
        else if (command == QLatin1String("stopOk"))
            action->cmdStopAction(0, true);
        else if (command == QLatin1String("stopNok"))
            action->cmdStopAction(0);
        else if (command == QLatin1String("skip"))
            action->cmdSkipAction(0, QStringLiteral("skipped by hand"));
        else if (command == QLatin1String("leave"))
            action->cmdLeaveAction();
        else if (command == QLatin1String("forceLeave"))
            action->cmdForceLeaveAction(0);
    });
    QCOMPARE(set.statuses(), (QList<int>{ addressedTo, siblingTo }));
    // The reason given with a skip is kept under the "comment" property of the addressed action.
    if (command == QLatin1String("skip"))
        QCOMPARE(set.actions.first()->getProperty(QStringLiteral("comment")), QStringLiteral("skipped by hand"));
}

void TestDGuiAction::startingAnotherActionSendsTheRunningOneBack()
{
    ActionSet set({ DAbstractGui::CeGsSuccess, DAbstractGui::CeGsWaiting, DAbstractGui::CeGsWaiting });
    set.broadcast([](DGuiAction *action) { action->cmdStartAction(1); });
    // In these lists 10 is success, 1 running and 0 waiting. The start of index 1 moves only a2;
    // a1 is final and keeps its 10.
    QCOMPARE(set.statuses(), (QList<int>{ 10, 1, 0 }));
    // The same broadcast reaches a2, which falls back from 1 to 0, and a3, which goes from 0 to 1.
    // This is how at most one action of the set ends up running.
    set.broadcast([](DGuiAction *action) { action->cmdStartAction(2); });
    QCOMPARE(set.statuses(), (QList<int>{ 10, 0, 1 }));
}

void TestDGuiAction::stopUpdatesMediaAndInformationLine_data()
{
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<bool>("forceStatus");
    QTest::addColumn<QString>("displayInfo");
    QTest::addColumn<int>("status");
    // Counts sigActionUpdated during the stop. It follows the text and not the result: an empty
    // text gives 0, a filled one gives 1.
    QTest::addColumn<int>("updates");

    QTest::newRow("ok") << true << false << QString() << int(DAbstractGui::CeGsSuccess) << 0;
    // False, false and an empty text select the short call in the test, so this row checks that
    // the defaults of cmdStopAction amount to a failure.
    QTest::newRow("default arguments") << false << false << QString() << int(DAbstractGui::CeGsFailure) << 0;
    // With the forced flag the action stays running, yet the text is still stored and announced.
    QTest::newRow("forced keeps the status") << false << true << QStringLiteral("x") << int(DAbstractGui::CeGsRunning)
                                             << 1;
    QTest::newRow("with text") << true << false << QStringLiteral("11.9 Nm") << int(DAbstractGui::CeGsSuccess) << 1;
}

void TestDGuiAction::stopUpdatesMediaAndInformationLine()
{
    QFETCH(bool, doneOk);
    QFETCH(bool, forceStatus);
    QFETCH(QString, displayInfo);
    QFETCH(int, status);
    QFETCH(int, updates);

    // Declared before the set, so it is destroyed after the actions that refer to it.
    DMediaData media;
    ActionSet set({ DAbstractGui::CeGsWaiting, DAbstractGui::CeGsWaiting, DAbstractGui::CeGsWaiting });
    // Has to come before the start: the start is what writes the action's id into the media
    // object, and index 2 becomes "a3".
    set.broadcast([&](DGuiAction *action) { action->setMediaData(&media); });
    set.broadcast([](DGuiAction *action) { action->cmdStartAction(2); });
    QCOMPARE(media.currentAction(), QStringLiteral("a3"));

    DGuiAction *third = set.actions.at(2).data();
    // Created after the start, so the count covers the stop alone.
    QSignalSpy updated(third, &DGuiAction::sigActionUpdated);
    set.broadcast([&](DGuiAction *action) {
        if (doneOk || forceStatus || !displayInfo.isEmpty())
            action->cmdStopAction(2, doneOk, forceStatus, displayInfo);
        else
            action->cmdStopAction(2);
    });

    QCOMPARE(int(third->getStatus()), status);
    // The media object forgets its current action in every row, even in the forced one where the
    // action itself keeps running.
    QCOMPARE(media.currentAction(), QString());
    QCOMPARE(updated.count(), updates);
    if (!displayInfo.isEmpty())
        QCOMPARE(third->property("displayInfo").toString(), displayInfo);
}

void TestDGuiAction::startMakesTheActionTheMediaCurrentAction()
{
    DMediaData media;
    ActionSet set({ DAbstractGui::CeGsWaiting, DAbstractGui::CeGsWaiting });
    set.broadcast([&](DGuiAction *action) { action->setMediaData(&media); });

    set.broadcast([](DGuiAction *action) { action->cmdStartAction(1); });
    QCOMPARE(media.currentAction(), QStringLiteral("a2"));

    // A refused start (a final action in "Normal" mode) leaves the media alone.
    set.actions.first()->setStatus(DAbstractGui::CeGsSuccess);
    // Both actions receive this start. Index 0 refuses it, and a2, which is not addressed, does
    // not clear its own id from the media object either.
    set.broadcast([](DGuiAction *action) { action->cmdStartAction(0); });
    QCOMPARE(media.currentAction(), QStringLiteral("a2"));
}

void TestDGuiAction::informationUpdatesOnlyTheAddressedAction()
{
    DGuiAction action(actionMap(QStringLiteral("a1")), 1, QSharedPointer<Sequencer>());
    QSignalSpy updated(&action, &DGuiAction::sigActionUpdated);
    QSignalSpy changed(&action, &DGuiAction::sigActionChanged);

    // Neither call has an effect: the first addresses index 0 while this action has index 1, and
    // the second carries an empty text.
    action.cmdUpdateActionInfo(0, QStringLiteral("other"));
    action.cmdUpdateActionInfo(1, QString());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(changed.count(), 0);

    action.cmdUpdateActionInfo(1, QStringLiteral("retry 1"));
    // Repeating the text is announced again as an update, but not as a change, since the stored
    // value stays the same. Hence 2 updates against 1 change.
    action.cmdUpdateActionInfo(1, QStringLiteral("retry 1"));
    QCOMPARE(updated.count(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(action.getDisplayInfo(), QStringLiteral("retry 1"));
}

void TestDGuiAction::mediaDataChangesAreAnnouncedOnce()
{
    DGuiAction action(actionMap(QStringLiteral("a1")), 0, QSharedPointer<Sequencer>());
    QSignalSpy changed(&action, &DGuiAction::sigActionChanged);
    // On the heap because the test deletes it while the action still refers to it.
    auto *media = new DMediaData;
    DMediaData other;

    action.setMediaData(media);
    action.setMediaData(media);
    // Two calls with the same object make one change; only a different pointer adds to the count.
    QCOMPARE(changed.count(), 1);
    action.setMediaData(&other);
    QCOMPARE(changed.count(), 2);

    // A deleted media object counts as none: setting none then changes nothing.
    action.setMediaData(media);
    QCOMPARE(changed.count(), 3);
    delete media;
    // The action's reference turns null when the object dies, so no stale pointer remains. The
    // deletion adds no signal of its own: the count is still 3 at the end.
    QVERIFY(action.mediaData().isNull());
    action.setMediaData(nullptr);
    QCOMPARE(changed.count(), 3);
}

// A core application without a GUI is enough here. The moc output is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDGuiAction)
#include "tst_d_gui_action.moc"
