/*
 * Drives a `DGuiStep` through start, pause, resume, stop, skip and destruction against a test
 * bench that supplies the plug-in manager, recorded plug-in commands and recorded bus traffic. A
 * typical test builds a step from a property map, calls its slots directly, then waits until the
 * bench has recorded what came out on the other side. The manager makes and deletes instances on
 * its own thread, so effects inside the step are compared at once while effects beyond it are
 * awaited. One bench serves the whole run, which is why tests work with fresh UUIDs and clear the
 * traffic before they count it.
 */
#include "step_bench.h"

#include <plugins_management/bus/d_bus_relay.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/run/d_sequence_node.h>
#include <test_support/log_capture.h>
#include <sequencer/run/run_endpoints.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;
using StationTest::StepBench;

namespace {

// The first three values are the kinds under which the bench files what an instance received;
// `c_startStep` is the name of one instruction. An Initialization is looked up by kind alone,
// whereas instructions and commands are also matched by name. In the list given by `names()` an
// instruction appears under its own name, so a normal start reads "Initialization", "startStep".
const QString c_initialization = QStringLiteral("Initialization");
const QString c_instruction = QStringLiteral("Instruction");
const QString c_command = QStringLiteral("Command");
const QString c_startStep = QStringLiteral("startStep");

// Builds the smallest action entry the tests need, an id and a label. The id is what the step uses
// to detect a repeated action.
QVariantMap action(const QString &id, const QString &label)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), label } };
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in `_data`
// first to fill the rows of its namesake. The helper and the bench sit outside the slots section,
// so they are not taken for tests.
class TstDGuiStep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void constructionNamesTheStepAndBuildsItsActions();
    void constructionWithoutLabelNamesTheStepAfterItsEndpoint();
    void stepsThatNeedNoInstance_data();
    void stepsThatNeedNoInstance();
    void startRefusals_data();
    void startRefusals();
    void startBindsAndInitialisesTheInstance();
    void stepIdThatIsNoUuidGetsANewInstanceId();
    void refusedInitializationSendsNoStart();
    void stepOffTheBusStopsTheRunAndReleasesItsInstance();
    void startWithdrawnBeforeTheInstanceIsReadyReleasesIt_data();
    void startWithdrawnBeforeTheInstanceIsReadyReleasesIt();
    void requestDuringTheFirstBuildWithdrawsTheStart_data();
    void requestDuringTheFirstBuildWithdrawsTheStart();
    void resumeDuringTheFirstBuildStartsThatInstance();
    void stopBeforeTheFirstReplyReleasesTheInstance_data();
    void stopBeforeTheFirstReplyReleasesTheInstance();
    void startWithOrderZeroStillStarts();
    void destructionReleasesTheBoundInstance();
    void aStepRunsToItsEndAndReleasesItsInstance();
    void startAfterTheManagerDeletedTheInstanceMakesANewOne();
    void startConfirmationReportsTheStep_data();
    void startConfirmationReportsTheStep();
    void startConfirmationRefusals();
    void newStepRefusesWhatItCannotWire();
    void newStepWiresTheStepToItsSequence();
    void unavailablePointIsAnnouncedOnChangeOnly();

private:
    /*!
     * Waits until the manager has reported \a count deletions of \a id: only
     * then may an instance of that id be made again, while the manager
     * forgets it earlier.
     */
    bool instanceDeleted(const QUuid &id, int count = 1);

    // Lives as long as the test object, so its records, logs and traffic pile up from one test to
    // the next. A check on them has to filter by instance id or clear them first.
    StepBench m_bench;
};

// Runs once before the tests. If the bench cannot start, the failure here makes Qt Test skip the
// remaining functions instead of letting each run into its own timeout.
void TstDGuiStep::initTestCase()
{
    QVERIFY(m_bench.start());
}

void TstDGuiStep::constructionNamesTheStepAndBuildsItsActions()
{
    LogCapture log;
    // Four entries that must yield two actions: index 0 is taken, index 1 is a string and is
    // refused, index 2 is taken, and index 3 repeats the id "a1" and is refused. A bad entry costs
    // just itself; the ones after it are still read.
    const QVariantList actions { action(QStringLiteral("a1"), QStringLiteral("First")), QStringLiteral("not a map"),
                                 action(QStringLiteral("a2"), QStringLiteral("Second")),
                                 action(QStringLiteral("a1"), QStringLiteral("Again")) };
    const QUuid id = QUuid::createUuid();
    QVariantMap map = StepBench::stepMap(id, { { QStringLiteral("actions"), actions } });
    map.insert(QStringLiteral("label"), QStringLiteral("Screw"));
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(map, 3);

    QCOMPARE(step->objectName(), QStringLiteral("GuiStep_Screw"));
    QCOMPARE(step->getIndex(), 3);
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsWaiting);
    QCOMPARE(step->totalActions(), 2);
    // The kept actions close ranks: "a2" stood at index 2 of the input and is found at index 1
    // here.
    QCOMPARE(step->getActions()->m_items.at(0)->getId(), QStringLiteral("a1"));
    QCOMPARE(step->getActions()->m_items.at(1)->getId(), QStringLiteral("a2"));
    QCOMPARE(step->getActions()->m_items.at(1)->getLabel(), QStringLiteral("Second"));
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid step actions data type :")), 1);
    // The reported index is the position in the list that was passed in, not in the list of kept
    // actions. Taking `first()` is fine because the count of one was checked just before, and a
    // failed comparison leaves the test.
    QVERIFY(log.linesContaining(QStringLiteral("ERROR: Invalid step actions data type :"))
                .first()
                .message()
                .endsWith(QStringLiteral("at index 1")));
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to add action, its ID is already known :")), 1);

    // Outside a special function mode the instance starts a fresh run.
    const QVariantMap properties = step->getProperties();
    QCOMPARE(properties.value(QStringLiteral("isContinue")), QVariant(false));
    QCOMPARE(properties.value(QStringLiteral("reworkMode")), QVariant(false));
    QVERIFY(properties.contains(QStringLiteral("amendable")));
    QVERIFY(properties.contains(QStringLiteral("reworkable")));
    QCOMPARE(properties.value(QStringLiteral("isRavikCustom")), QVariant(false));
    // Before any start no action is current, which the step expresses as -1, since 0 would already
    // mean the first action.
    QCOMPARE(step->getCurrentActionIndex(), -1);
    QCOMPARE(step->getDetailImageSource(), QString());
}

// The label is removed from the map, so the name has to come from elsewhere. The pattern fixes its
// form alone, eight lower-case hexadecimal digits: "GuiStep_0a1b2c3d" would pass, a bare
// "GuiStep_" would not.
void TstDGuiStep::constructionWithoutLabelNamesTheStepAfterItsEndpoint()
{
    QVariantMap map = StepBench::stepMap(QUuid::createUuid());
    map.remove(QStringLiteral("label"));
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(map);
    QVERIFY2(QRegularExpression(QStringLiteral("^GuiStep_[0-9a-f]{8}$")).match(step->objectName()).hasMatch(),
             qPrintable(step->objectName()));
    QCOMPARE(step->totalActions(), 0);
}

// The three types finish as soon as they are started. `stopsPolling` marks the one that must also
// tell the sequence and the results manager which polling step to end.
void TstDGuiStep::stepsThatNeedNoInstance_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("stopsPolling");
    QTest::newRow("subIn") << QStringLiteral("subIn") << false;
    QTest::newRow("subOut") << QStringLiteral("subOut") << false;
    QTest::newRow("stopInputPolling") << QStringLiteral("stopInputPolling") << true;
}

void TstDGuiStep::stepsThatNeedNoInstance()
{
    QFETCH(QString, type);
    QFETCH(bool, stopsPolling);
    // The destination is given to all three types, so the rows for "subIn" and "subOut" also prove
    // that it is ignored there.
    const QString pollingStep = QUuid::createUuid().toString();
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(
        StepBench::stepMap(QUuid::createUuid(), { { QStringLiteral("destination"), pollingStep } }, type));
    QSignalSpy finished(step.data(), &DGuiStep::sigStepFinished);
    QSignalSpy stopPolling(step.data(), &DGuiStep::sigStopStepInBackground);
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);
    m_bench.traffic().clear();

    // There is no wait after this call: the finish has to be signalled before the slot returns,
    // because no instance has to be made or answer first.
    step->sltStartStep(step->getId(), 4);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), step->getId());
    QCOMPARE(finished.first().at(1).toMap(), QVariantMap());
    QCOMPARE(build.count(), 0);
    QCOMPARE(stopPolling.count(), stopsPolling ? 1 : 0);
    // The other two types have nothing left to show. Going on would call `first()` on an empty
    // spy.
    if (!stopsPolling)
        return;
    QCOMPARE(stopPolling.first().at(0).toString(), pollingStep);
    // The notice travels over the bus and so has to be awaited, unlike the signals above. The
    // traffic was cleared before the start, so the first command found belongs to this step.
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdatePollingStatus")));
    QCOMPARE(m_bench.traffic().commands(RunEndpoints::c_resultsManagerId).first().data,
             (QVariantMap { { QStringLiteral("name"), QStringLiteral("stopPolling") },
                            { QStringLiteral("value"), pollingStep } }));
}

// `extra` changes the step's map, and `otherId` sends the start with an id that is not the step's.
// An empty `logged` means that no log text is checked, which is the case for a start meant for
// another step: it is passed over without a message box.
void TstDGuiStep::startRefusals_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<bool>("otherId");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("popup");

    QTest::newRow("another step") << QVariantMap() << true << QString() << false;
    QTest::newRow("already done") << QVariantMap { { QStringLiteral("status"), int(DAbstractGui::CeGsSuccess) } }
                                  << false << QStringLiteral("ERROR step already finished") << true;
    QTest::newRow("no plug-in") << QVariantMap { { QStringLiteral("pluginId"), QUuid() } } << false
                                << QStringLiteral("ERROR: Failure to get information about the element") << false;
}

void TstDGuiStep::startRefusals()
{
    QFETCH(QVariantMap, extra);
    QFETCH(bool, otherId);
    QFETCH(QString, logged);
    QFETCH(bool, popup);

    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(QUuid::createUuid(), extra));
    // The status is remembered rather than written out because the rows begin differently: the
    // "already done" row starts at `CeGsSuccess`. A refusal must leave whatever was there.
    const DAbstractGui::EnGuiStatus before = step->getStatus();
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);
    QSignalSpy message(step.data(), &DGuiStep::sigMessageError);
    LogCapture log;

    step->sltStartStep(otherId ? QUuid::createUuid().toString() : step->getId(), 1);

    QCOMPARE(build.count(), 0);
    QCOMPARE(step->getStatus(), before);
    if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);
    QCOMPARE(message.count(), popup ? 1 : 0);
    if (popup) {
        const QVariantMap data = message.first().at(0).toMap();
        // Both sides go through `qtTrId`, so the comparison holds whether or not a translation is
        // loaded; without one, the identifier itself is returned. The identifiers must stay the
        // same as those used by the step.
        QCOMPARE(data.value(QStringLiteral("title")).toString(), qtTrId("DGuiStep_Error__Step_already_done"));
        QCOMPARE(data.value(QStringLiteral("message")).toString(),
                 qtTrId("DGuiStep_The_step_you_are_attempting_to_execute_has_already_been_done__Please_modify_"
                        "your_sequence_in_the_editor_to_avoid_loops_"));
    }
}

// Follows one start from the build request to the plug-in's first instruction and fixes the
// content of both messages. The spy on the build is made before the start because that request is
// the first thing to leave the step.
void TstDGuiStep::startBindsAndInitialisesTheInstance()
{
    const QUuid id = QUuid::createUuid();
    const QVariantMap tools { { QStringLiteral("tool"), QStringLiteral("T1") } };
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(
        StepBench::stepMap(id, { { QStringLiteral("tools"), tools }, { QStringLiteral("nodeKey"), 7 } }));
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);

    QVERIFY(m_bench.startStep(step.data(), 1));

    QCOMPARE(build.count(), 1);
    QCOMPARE(build.first().at(0).toUuid(), StationTest::SequencePluginRecords::stepPluginId());
    // A step id that is a valid UUID is used as the id of the instance too, which lets most tests
    // look up the records with the id they made themselves.
    QCOMPARE(build.first().at(1).toUuid(), id);
    // The full list is compared, so both the order and the absence of anything else are checked:
    // the plug-in must know its tools and parameters before it is told to start.
    QCOMPARE(m_bench.plugins().names(id), (QStringList { c_initialization, c_startStep }));

    const auto init = m_bench.plugins().last(id, c_initialization);
    QVERIFY(init.accepted);
    // The step's map names the tool "T1", but the plug-in receives the id of the matching element
    // under the same key. This translation needs the tools to be known to the step before its
    // start.
    QCOMPARE(init.data.value(QStringLiteral("lowers")).toMap(),
             (QVariantMap { { QStringLiteral("tool"), StepBench::toolElementId(QStringLiteral("T1")) } }));
    const QVariantMap parameters = init.data.value(QStringLiteral("parameters")).toMap();
    // The Initialization carries the properties as they were before the running status.
    QVariantMap properties = step->getProperties();
    // The map is read after the start, when it holds a status the sent parameters did not have.
    // Without the removal the two maps would differ by that entry.
    properties.remove(QStringLiteral("status"));
    QCOMPARE(parameters, properties);
    // "nodeKey" is put in by the test and means nothing to the checks around it, so its arrival
    // shows that extra node properties are handed through to the plug-in.
    QCOMPARE(parameters.value(QStringLiteral("nodeKey")), QVariant(7));
    QCOMPARE(parameters.value(QStringLiteral("isContinue")), QVariant(false));
    QCOMPARE(parameters.value(QStringLiteral("reworkMode")), QVariant(false));

    const auto start = m_bench.plugins().last(id, c_instruction, c_startStep);
    QCOMPARE(start.data, (QVariantMap { { QStringLiteral("stepExecOrder"), 1 } }));
    // The timeout is part of the expected order, so a change to it in the step has to be made here
    // as well.
    QCOMPARE(start.replyTimeout, 9000);
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
}

// "A" cannot serve as an instance id, so the step has to make one. The test can learn it from the
// build request alone and then uses it for the lookups, while the parameters must still carry "A"
// as the step's own id.
void TstDGuiStep::stepIdThatIsNoUuidGetsANewInstanceId()
{
    QVariantMap map = StepBench::stepMap(QUuid::createUuid());
    map.insert(QStringLiteral("id"), QStringLiteral("A"));
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(map);
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);

    step->sltStartStep(QStringLiteral("A"), 1);

    QCOMPARE(build.count(), 1);
    const QUuid instance = build.first().at(1).toUuid();
    QVERIFY(!instance.isNull());
    QVERIFY(m_bench.plugins().waitFor(instance, c_instruction, c_startStep));
    QCOMPARE(m_bench.plugins()
                 .last(instance, c_initialization)
                 .data.value(QStringLiteral("parameters"))
                 .toMap()
                 .value(QStringLiteral("id")),
             QVariant(QStringLiteral("A")));
}

void TstDGuiStep::refusedInitializationSendsNoStart()
{
    LogCapture log;
    const QUuid id = QUuid::createUuid();
    // With "initFails" set, the bench's plug-in receives the Initialization and turns it down. The
    // record therefore exists but is not marked as accepted.
    const QSharedPointer<DGuiStep> step =
        m_bench.makeStep(StepBench::stepMap(id, { { QStringLiteral("initFails"), true } }));

    step->sltStartStep(step->getId(), 1);
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("ERROR: Failure to initialize element")); }));
    QVERIFY(!m_bench.plugins().last(id, c_initialization).accepted);

    // The instance stays bound: a command still reaches it, after anything sent before.
    step->setInput(QStringLiteral("marker"));
    QVERIFY(m_bench.plugins().waitFor(id, c_command, QStringLiteral("userInput")));
    QCOMPARE(m_bench.plugins().names(id), (QStringList { c_initialization, QStringLiteral("userInput") }));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsWaiting);

    // The refusal ended that start: the next one initialises the instance again.
    step->sltStartStep(step->getId(), 1);
    // The empty name matches the Initialization, which has none, and the 2 asks for a second
    // record. The one from the refused start is still in the log and would satisfy a wait for one.
    QVERIFY(m_bench.plugins().waitFor(id, c_initialization, QString(), 2));
}

void TstDGuiStep::stepOffTheBusStopsTheRunAndReleasesItsInstance()
{
    // Made while no relay could be reached, the step's messenger is on no
    // bus: the initialisation of its instance would go nowhere and the run
    // would wait on the step for ever.
    QObject *relay = getPluginsManagerToConnect();
    QVERIFY(relay);
    // The step looks for the relay while it is constructed, so the relay is taken away before
    // `makeStep` and put back right after. No check stands in between: one that failed would leave
    // the test early and the later tests without a relay.
    withdrawPluginsManagerToConnect(relay);
    const QUuid id = QUuid::createUuid();
    QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(id));
    setPluginsManagerToConnect(relay);
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);
    QSignalSpy aborted(step.data(), &DGuiStep::sigAbortSequence);
    QSignalSpy released(step.data(), &DGuiStep::sigDeleteInstance);
    LogCapture log;

    step->sltStartStep(step->getId(), 1);

    // `wait()` notices just what is emitted after it begins, so this also requires the abort to
    // come from the event loop, after the start slot has returned.
    QVERIFY(aborted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(build.count(), 1);
    QVERIFY2(aborted.first().at(0).toMap().value(QStringLiteral("message")).toString().startsWith(
                 QStringLiteral("DGuiStep_step_could_not_be_started")),
             qPrintable(aborted.first().at(0).toMap().value(QStringLiteral("message")).toString()));
    QVERIFY(log.contains(QStringLiteral("ERROR: Messenger not available")));
    // The instance made for it goes, and the step is bound to nothing.
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.first().at(0).toUuid(), id);
    QVERIFY(StationTest::waitUntil([&] { return !m_bench.manager().manager()->hasObject(id); }));
    // The build was requested and the instance existed for a while, yet no Initialization reached
    // it. That is the situation in which the run has to be aborted rather than left waiting.
    QVERIFY(m_bench.plugins().records(id, c_initialization).isEmpty());
    // A new spy counts from zero, since the earlier one already holds the first release. Its
    // recordings can still be read after the step is destroyed.
    QSignalSpy releasedAgain(step.data(), &DGuiStep::sigDeleteInstance);
    step.reset();
    QCOMPARE(releasedAgain.count(), 0);
}

// The two requests differ in the status they leave: a stop counts as a failure, a pause keeps the
// step ready to be resumed.
void TstDGuiStep::startWithdrawnBeforeTheInstanceIsReadyReleasesIt_data()
{
    QTest::addColumn<bool>("pause");
    QTest::addColumn<int>("status");
    QTest::newRow("stop") << false << int(DAbstractGui::CeGsFailure);
    QTest::newRow("pause") << true << int(DAbstractGui::CeGsPaused);
}

void TstDGuiStep::startWithdrawnBeforeTheInstanceIsReadyReleasesIt()
{
    QFETCH(bool, pause);
    QFETCH(int, status);

    const QUuid id = QUuid::createUuid();
    // The script has the plug-in confirm its start with no actions to run. The step is then truly
    // under way when it is paused, so the later resume has to build a second instance.
    const QVariantList script { QVariantMap { { QStringLiteral("eventType"), QStringLiteral("stepStarted") },
                                              { QStringLiteral("returns"),
                                                QVariantMap { { QStringLiteral("actionsNumber"), 0 } } } } };
    const QSharedPointer<DGuiStep> step =
        m_bench.makeStep(StepBench::stepMap(id, { { QStringLiteral("script"), script } }));
    QSignalSpy started(step.data(), &DGuiStep::sigStepStarted);
    QSignalSpy deleted(step.data(), &DGuiStep::sigDeleteInstance);
    QVERIFY(m_bench.startStep(step.data(), 1));
    // The signal may have arrived while `startStep` was still waiting, and `wait()` would then
    // miss it and time out. Testing the count first covers both cases.
    QVERIFY(started.count() == 1 || started.wait());
    step->sltPauseStep(step->getId());
    QVERIFY(deleted.count() == 1 || deleted.wait());
    // The second instance takes the same id, so the manager must have reported the first one's
    // deletion before the resume asks for it.
    QVERIFY(instanceDeleted(id, 1));

    // The resume runs the step at once; the request that follows comes while
    // the manager is still making the new instance, so it cannot reach an
    // order of it: that instance must not start.
    step->sltResumeStep(step->getId());
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    if (pause)
        step->sltPauseStep(step->getId());
    else
        step->sltStopStep(step->getId());
    QCOMPARE(int(step->getStatus()), status);

    // The withdrawn instance is still initialised, which makes two Initializations under this id.
    // What must not follow is its start: the records hold one "startStep", the one from the first
    // run.
    QVERIFY(m_bench.plugins().waitFor(id, c_initialization, QString(), 2, StationTest::c_eventuallyMs));
    QVERIFY(deleted.count() == 2 || deleted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(deleted.last().first().toUuid(), id);
    QVERIFY(instanceDeleted(id, 2));
    QCOMPARE(m_bench.plugins().records(id, c_instruction, c_startStep).size(), 1);
    // Compared a second time because the late instance has come and gone since the first check,
    // and neither event may change the status the request had set.
    QCOMPARE(int(step->getStatus()), status);
}

// Counts the manager's "deleted" reports for this id over the whole run of the bench, so `count`
// is a total and not a number of new deletions: a test that deletes the same id twice asks for 1
// and then for 2. Reports for other ids are in the same log and add 0. Returns false if the total
// is not reached in time.
bool TstDGuiStep::instanceDeleted(const QUuid &id, int count)
{
    const StationTest::SignalLog &managerLog = m_bench.manager().log();
    return StationTest::waitUntil([&] {
        int deletions = 0;
        for (const QVariantList &args : managerLog.emissions(QStringLiteral("deleted")))
            deletions += args.value(0).toUuid() == id ? 1 : 0;
        return deletions >= count;
    });
}

// Stop and skip both end in `CeGsFailure`; the skip is told apart by the comment it stores. Ending
// a polling step counts as a success even though its instance never started.
void TstDGuiStep::requestDuringTheFirstBuildWithdrawsTheStart_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("stop") << QStringLiteral("stop") << int(DAbstractGui::CeGsFailure);
    QTest::newRow("pause") << QStringLiteral("pause") << int(DAbstractGui::CeGsPaused);
    QTest::newRow("skip") << QStringLiteral("skip") << int(DAbstractGui::CeGsFailure);
    QTest::newRow("finish polling") << QStringLiteral("finish") << int(DAbstractGui::CeGsSuccess);
}

void TstDGuiStep::requestDuringTheFirstBuildWithdrawsTheStart()
{
    QFETCH(QString, request);
    QFETCH(int, status);

    const QUuid id = QUuid::createUuid();
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(id));
    QSignalSpy deleted(step.data(), &DGuiStep::sigDeleteInstance);
    // The manager makes the instance on its own thread: every request below
    // comes while the step still waits for it, and so still "NotStarted".
    step->sltStartStep(step->getId(), 1);
    // The status stays at waiting until the instance is there, so the requests below meet a step
    // that has asked for a build but is not yet running.
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsWaiting);
    if (request == QLatin1String("stop"))
        step->sltStopStep(step->getId());
    else if (request == QLatin1String("pause"))
        step->sltPauseStep(step->getId());
    else if (request == QLatin1String("skip"))
        step->sltSkipStep(step->getId(), QStringLiteral("not needed"));
    else
        step->sltFinishPollingStep(step->getId());
    // The status answers the request at once, without waiting for the instance that is still being
    // made.
    QCOMPARE(int(step->getStatus()), status);

    // The build cannot be called back, so the instance arrives, is initialised and is then
    // released. No "startStep" may be recorded for it.
    QVERIFY(m_bench.plugins().waitFor(id, c_initialization, QString()));
    QVERIFY(deleted.count() == 1 || deleted.wait());
    QCOMPARE(deleted.first().first().toUuid(), id);
    QVERIFY(instanceDeleted(id));
    QCOMPARE(m_bench.plugins().records(id, c_instruction, c_startStep).size(), 0);
    QCOMPARE(int(step->getStatus()), status);
    if (request == QLatin1String("skip"))
        QCOMPARE(step->getProperty(QStringLiteral("comment")), QStringLiteral("not needed"));

    if (request == QLatin1String("pause")) {
        // The run resumes the step it paused: a new instance runs it.
        step->sltResumeStep(step->getId());
        QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
        // The record count for "startStep" was 0 just above, so the one awaited here can come only
        // from the instance made for the resume.
        QVERIFY(m_bench.plugins().waitFor(id, c_instruction, c_startStep));
    }
}

void TstDGuiStep::resumeDuringTheFirstBuildStartsThatInstance()
{
    const QUuid id = QUuid::createUuid();
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(id));
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);
    QSignalSpy deleted(step.data(), &DGuiStep::sigDeleteInstance);
    // The three calls follow each other without returning to the event loop, so the step cannot
    // learn of its instance in between. The pause withdraws the start and the resume has to
    // restore it on the same pending build.
    step->sltStartStep(step->getId(), 1);
    step->sltPauseStep(step->getId());
    step->sltResumeStep(step->getId());
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);

    // The instance on its way takes the start back; none other is made.
    QVERIFY(m_bench.plugins().waitFor(id, c_instruction, c_startStep));
    // A second build would ask the manager for an id it is already making. One build, no release
    // and one Initialization show that the pending instance was reused.
    QCOMPARE(build.count(), 1);
    QCOMPARE(deleted.count(), 0);
    QVERIFY(m_bench.manager().manager()->hasObject(id));
    QCOMPARE(m_bench.plugins().records(id, c_initialization).size(), 1);
}

void TstDGuiStep::stopBeforeTheFirstReplyReleasesTheInstance_data()
{
    QTest::addColumn<bool>("pause");
    QTest::newRow("stop") << false;
    QTest::newRow("pause") << true;
}

void TstDGuiStep::stopBeforeTheFirstReplyReleasesTheInstance()
{
    QFETCH(bool, pause);

    // The instance would answer long after the test; its order is stopped before.
    const QUuid id = QUuid::createUuid();
    // The delay of 600000 ms is ten minutes, far longer than the test waits, so the step is
    // running but has had no "stepStarted" when it is stopped.
    const QVariantList script { QVariantMap { { QStringLiteral("delayMs"), 600000 },
                                              { QStringLiteral("eventType"), QStringLiteral("stepStarted") },
                                              { QStringLiteral("returns"),
                                                QVariantMap { { QStringLiteral("actionsNumber"), 0 } } } } };
    const QSharedPointer<DGuiStep> step =
        m_bench.makeStep(StepBench::stepMap(id, { { QStringLiteral("script"), script } }));
    QSignalSpy deleted(step.data(), &DGuiStep::sigDeleteInstance);
    QVERIFY(m_bench.startStep(step.data(), 1));
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);

    if (pause)
        step->sltPauseStep(step->getId());
    else
        step->sltStopStep(step->getId());
    // Deleting the instance is not enough: the plug-in must also have been told to stop. The step
    // may not hold back the release until the delayed answer arrives.
    QVERIFY(m_bench.plugins().waitFor(id, c_instruction, QStringLiteral("stopStep")));
    QVERIFY(deleted.count() == 1 || deleted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(deleted.first().first().toUuid(), id);
    QVERIFY(instanceDeleted(id));
    QCOMPARE(step->getStatus(), pause ? DAbstractGui::CeGsPaused : DAbstractGui::CeGsFailure);
}

// An order of 0 is reported as critical but does not block the start, and it reaches the plug-in
// unchanged. The expected text contains the signature of `sltStartStep`, so a change to its
// parameters has to be repeated here.
void TstDGuiStep::startWithOrderZeroStillStarts()
{
    LogCapture log;
    const QUuid id = QUuid::createUuid();
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(id));

    QVERIFY(m_bench.startStep(step.data(), 0));

    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("null stepExecOrder"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().message().contains(
        QStringLiteral("[-- STEP --] : void DGuiStep::sltStartStep(const QString&, const int&) null stepExecOrder")));
    QCOMPARE(m_bench.plugins().last(id, c_instruction, c_startStep).data.value(QStringLiteral("stepExecOrder")),
             QVariant(0));
}

void TstDGuiStep::destructionReleasesTheBoundInstance()
{
    const QUuid id = QUuid::createUuid();
    QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(id));
    QVERIFY(m_bench.startStep(step.data()));
    QSignalSpy deleteRequest(step.data(), &DGuiStep::sigDeleteInstance);
    StationTest::SignalLog &managerLog = m_bench.manager().log();
    const QString deleted = QStringLiteral("deleted");

    // Drops the last reference and so destroys the step. The count compared next is read without a
    // wait, which means the release has to be asked for during destruction, while the manager's
    // part is awaited.
    step.reset();

    QCOMPARE(deleteRequest.count(), 1);
    QCOMPARE(deleteRequest.first().at(0).toUuid(), id);
    QVERIFY(StationTest::waitUntil([&] {
        // The log also holds deletions from earlier tests, hence the search by id instead of a
        // look at the last entry.
        for (const QVariantList &args : managerLog.emissions(deleted)) {
            if (args.value(0).toUuid() == id)
                return true;
        }
        return false;
    }));
    QVERIFY(StationTest::waitUntil([&] { return !m_bench.manager().manager()->hasObject(id); }));
}

void TstDGuiStep::aStepRunsToItsEndAndReleasesItsInstance()
{
    const QUuid id = QUuid::createUuid();
    // The plug-in plays a whole run by itself: it confirms the start, then reports the end with
    // "doneOk" set, which the step turns into `CeGsSuccess`.
    const QVariantList script {
        QVariantMap { { QStringLiteral("eventType"), QStringLiteral("stepStarted") },
                      { QStringLiteral("returns"), QVariantMap { { QStringLiteral("actionsNumber"), 0 } } } },
        QVariantMap { { QStringLiteral("eventType"), QStringLiteral("stepFinished") },
                      { QStringLiteral("returns"), QVariantMap { { QStringLiteral("doneOk"), true } } } },
    };
    QSharedPointer<DGuiStep> step =
        m_bench.makeStep(StepBench::stepMap(id, { { QStringLiteral("script"), script } }));
    QSignalSpy started(step.data(), &DGuiStep::sigStepStarted);
    QSignalSpy finished(step.data(), &DGuiStep::sigStepFinished);
    QSignalSpy released(step.data(), &DGuiStep::sigDeleteInstance);
    m_bench.traffic().clear();

    QVERIFY(m_bench.startStep(step.data(), 1));
    QVERIFY(finished.wait());
    QCOMPARE(started.count(), 1);
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsSuccess);
    // The instance gets a "stopStep" even though it reported its own end; its release is awaited
    // after that.
    QVERIFY(m_bench.plugins().waitFor(id, c_instruction, QStringLiteral("stopStep")));
    QVERIFY(released.count() == 1 || released.wait());
    QCOMPARE(released.first().at(0).toUuid(), id);
    QVERIFY(StationTest::waitUntil([&] { return !m_bench.manager().manager()->hasObject(id); }));
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_resultsManagerId, QStringLiteral("EndStep")));
    // Compares the complete list, so a repeated or additional message to the results manager would
    // fail. This relies on the traffic having been cleared before the start.
    QCOMPARE(m_bench.traffic().codes(RunEndpoints::c_resultsManagerId),
             (QStringList { QStringLiteral("BeginStep"), QStringLiteral("EndStep") }));

    // The instance is gone and forgotten: the step's end asks for nothing more.
    QSignalSpy releasedAgain(step.data(), &DGuiStep::sigDeleteInstance);
    step.reset();
    QCOMPARE(releasedAgain.count(), 0);
}

void TstDGuiStep::startAfterTheManagerDeletedTheInstanceMakesANewOne()
{
    const QUuid id = QUuid::createUuid();
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(id));
    QVERIFY(m_bench.startStep(step.data()));
    // Made after the first start, so the count of 1 below stands for the second start alone.
    QSignalSpy build(step.data(), &DGuiStep::sigBuildInstance);
    // Queued to this thread like the step's own connection, and made after
    // it: once the count has the report, the step has it too. The report
    // may come before any wait begins.
    QObject receiver;
    int deletions = 0;
    // `receiver` lives in the test's thread, so the lambda runs here and not on the manager's
    // thread, and the counter needs no lock.
    connect(m_bench.manager().manager(), &DPluginsManager::sigPluginInstanceDeleted, &receiver,
            [&](const QUuid &deletedId) { deletions += deletedId == id ? 1 : 0; });
    LogCapture log;

    // The manager drops the instance without the step having asked for it. The step must then
    // forget its binding, or the next start would address an instance that is gone.
    m_bench.manager().remove(id);
    QVERIFY(StationTest::waitUntil([&] { return deletions == 1; }, StationTest::c_eventuallyMs));
    QVERIFY(m_bench.startStep(step.data(), 2));

    QCOMPARE(build.count(), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to make connections between")), 0);
    // Both instances had the same id, so their Initializations are counted together: one from each
    // start.
    QCOMPARE(m_bench.plugins().records(id, c_initialization).size(), 2);
}

// The flag in the plug-in's confirmation decides what the results manager hears: a first run opens
// a new step result, a continued one is reported as resumed.
void TstDGuiStep::startConfirmationReportsTheStep_data()
{
    QTest::addColumn<bool>("isContinue");
    QTest::addColumn<QString>("command");
    QTest::newRow("first run") << false << QStringLiteral("BeginStep");
    QTest::newRow("continued") << true << QStringLiteral("StepResumed");
}

void TstDGuiStep::startConfirmationReportsTheStep()
{
    QFETCH(bool, isContinue);
    QFETCH(QString, command);
    const QUuid id = QUuid::createUuid();
    const QVariantList actions { action(QStringLiteral("a1"), QStringLiteral("First")),
                                 action(QStringLiteral("a2"), QStringLiteral("Second")) };
    // `QVariantMap` is ordered by key, so "bitSocket" with T1 comes before "tool" with T2 although
    // it is written second. The list expected from `sigStepStarted` is T1, T2.
    const QVariantMap tools { { QStringLiteral("tool"), QStringLiteral("T2") },
                              { QStringLiteral("bitSocket"), QStringLiteral("T1") } };
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(
        StepBench::stepMap(id, { { QStringLiteral("actions"), actions }, { QStringLiteral("tools"), tools } }), 2);
    QSignalSpy started(step.data(), &DGuiStep::sigStepStarted);
    m_bench.traffic().clear();

    // "pluginKey" stands for data the step does not know. It has to reach the results manager
    // along with the entries the step adds.
    const QVariantMap data { { QStringLiteral("stepId"), step->getId() },
                             { QStringLiteral("actionsNumber"), 2 },
                             { QStringLiteral("isContinue"), isContinue },
                             { QStringLiteral("pluginKey"), QStringLiteral("kept") } };
    // The confirmation is fed in directly, without a start or an instance, so what is recorded
    // afterwards comes from this call alone.
    QVERIFY(step->runCmdStart(step->getId(), data));

    QCOMPARE(step->getStatus(), DAbstractGui::CeGsRunning);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).toString(), step->getId());
    QCOMPARE(started.first().at(1).toStringList(), (QStringList { QStringLiteral("T1"), QStringLiteral("T2") }));

    // Awaits the information server's message and then reads the results manager's without a wait
    // of its own. The check thus depends on the step sending the latter first.
    QVERIFY(m_bench.traffic().waitFor(RunEndpoints::c_informationServerId, QStringLiteral("updateStatus")));
    QCOMPARE(m_bench.traffic().codes(RunEndpoints::c_resultsManagerId), QStringList { command });
    // The message is the plug-in's data plus what the step knows of itself, so the expected map
    // starts as a copy. The action labels are keyed by action id, and the index is the 2 given to
    // `makeStep`.
    QVariantMap expected = data;
    expected.insert(QStringLiteral("stepName"), step->getLabel());
    expected.insert(QStringLiteral("stepLabel"), QStringLiteral("Step information"));
    expected.insert(QStringLiteral("stepType"), QStringLiteral("testStep"));
    expected.insert(QStringLiteral("stepIndex"), 2);
    expected.insert(QStringLiteral("actionsLabels"),
                    QVariantMap { { QStringLiteral("a1"), QStringLiteral("First") },
                                  { QStringLiteral("a2"), QStringLiteral("Second") } });
    QCOMPARE(m_bench.traffic().commands(RunEndpoints::c_resultsManagerId).first().data, expected);
    QCOMPARE(m_bench.traffic().commands(RunEndpoints::c_informationServerId).first().data,
             (QVariantMap { { QStringLiteral("currentStepIndex"), 2 },
                            { QStringLiteral("stepType"), QStringLiteral("testStep") } }));
}

// Covers two refusals that must leave the status alone and emit no `sigStepStarted`. The first
// shows that a failed step counts as finished too, not just a successful one.
void TstDGuiStep::startConfirmationRefusals()
{
    // A finished step is not started again in the "Normal" mode.
    const QSharedPointer<DGuiStep> done = m_bench.makeStep(StepBench::stepMap(
        QUuid::createUuid(), { { QStringLiteral("status"), int(DAbstractGui::CeGsFailure) } }));
    QSignalSpy doneStarted(done.data(), &DGuiStep::sigStepStarted);
    QVERIFY(!done->runCmdStart(done->getId(), { { QStringLiteral("stepId"), done->getId() } }));
    QCOMPARE(doneStarted.count(), 0);
    QCOMPARE(done->getStatus(), DAbstractGui::CeGsFailure);

    // Tools data that is no list fails the confirmation before the status changes.
    LogCapture log;
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(QUuid::createUuid()));
    QSignalSpy started(step.data(), &DGuiStep::sigStepStarted);
    // A string stands where a list is expected. The tools data has to be examined before the step
    // is set to running, otherwise a refused confirmation would leave it marked as running.
    QVERIFY(!step->runCmdStart(step->getId(), { { QStringLiteral("toolsData"), QStringLiteral("nope") } }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Tools data is not a list")), 1);
    QCOMPARE(started.count(), 0);
    QCOMPARE(step->getStatus(), DAbstractGui::CeGsWaiting);
}

void TstDGuiStep::newStepRefusesWhatItCannotWire()
{
    LogCapture log;
    // Without a node there is nothing to build from, so the result is a null pointer and one log
    // line. The missing sequence is not what gets reported here: the node is examined first.
    QVERIFY(!DGuiStep::newStep(nullptr, 0, nullptr, QSharedPointer<Sequencer>(), nullptr));
    QCOMPARE(log.count(QStringLiteral("newStep: node is null")), 1);

    const QJsonObject node { { QStringLiteral("id"), QUuid::createUuid().toString() },
                             { QStringLiteral("type"), QStringLiteral("testStep") },
                             { QStringLiteral("label"), QStringLiteral("Orphan") } };
    DSequenceNode sequenceNode(node);
    // Now the node is valid and the sequence is still null, so the second check is reached. A step
    // without a sequence would receive no commands, hence a null result instead of an unconnected
    // step.
    QVERIFY(!DGuiStep::newStep(&sequenceNode, 0, nullptr, QSharedPointer<Sequencer>(), nullptr));
    QCOMPARE(log.count(QStringLiteral("ERROR: No parent defined to make connections with DGuiStep")), 1);
}

void TstDGuiStep::newStepWiresTheStepToItsSequence()
{
    const QString id = QUuid::createUuid().toString();
    const QJsonObject node { { QStringLiteral("id"), id },
                             { QStringLiteral("type"), QStringLiteral("testStep") },
                             { QStringLiteral("label"), QStringLiteral("Wired") },
                             { QStringLiteral("wires"), QJsonArray { QJsonObject { { QStringLiteral("id"),
                                                                                     QStringLiteral("B") } } } } };
    DSequenceNode sequenceNode(node);
    DGuiSequence sequence(QSharedPointer<QJsonObject>(), nullptr, QSharedPointer<Sequencer>());

    const QSharedPointer<DGuiStep> step =
        DGuiStep::newStep(&sequenceNode, 4, nullptr, QSharedPointer<Sequencer>(), &sequence);

    QVERIFY(step);
    // The step is held by a `QSharedPointer`. Were the QML engine to own it as well, its garbage
    // collector could delete an object that C++ still refers to.
    QCOMPARE(QQmlEngine::objectOwnership(step.data()), QQmlEngine::CppOwnership);
    QCOMPARE(step->getIndex(), 4);
    // The id of the node's wire becomes the step that follows this one, here "B".
    QCOMPARE(step->getProperty(QStringLiteral("nextId")), QStringLiteral("B"));
    // The node gives a type but no plug-in id, so `newStep` has to have filled it in.
    QCOMPARE(step->getPropertyValue(QStringLiteral("pluginId")).toUuid(),
             StationTest::SequencePluginRecords::stepPluginId());

    // The sequence's commands reach the step: its tools, then its start.
    QSignalSpy initialized(step.data(), &DGuiStep::sigStepInitialized);
    // Emitting the sequence's own signals tests the connections made by `newStep`, as no slot of
    // the step is called here. The tools come first because the Initialization sent by the start
    // draws on them.
    emit sequence.sigSetSeqTools(m_bench.tools());
    QCOMPARE(initialized.count(), 1);
    emit sequence.sigStartStep(id, 1);
    QVERIFY(m_bench.plugins().waitFor(QUuid(id), c_instruction, c_startStep));
}

// The value -1 stands for no unavailable point and is also the initial one, so setting it again is
// silent. Of the two calls with 2, the first changes the value and is announced; the second is
// not, giving one signal in total.
void TstDGuiStep::unavailablePointIsAnnouncedOnChangeOnly()
{
    const QSharedPointer<DGuiStep> step = m_bench.makeStep(StepBench::stepMap(QUuid::createUuid()));
    QSignalSpy changed(step.data(), &DGuiStep::sigUnavailablePointChanged);
    QCOMPARE(step->getUnavailablePointIndex(), -1);
    step->setUnavailablePointIndex(-1);
    QCOMPARE(changed.count(), 0);
    step->setUnavailablePointIndex(2);
    step->setUnavailablePointIndex(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(step->getUnavailablePointIndex(), 2);
}

// Supplies a `main` with a `QCoreApplication`, so the test needs no display but still has the
// event loop that queued signals and waits depend on. The moc output is included below because the
// class with `Q_OBJECT` is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDGuiStep)
#include "tst_d_gui_step.moc"
