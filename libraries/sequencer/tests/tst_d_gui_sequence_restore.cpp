#include <sequence_plugin_records.h>
#include <sequencer_bench.h>

#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <sequencer/model/sequence.h>
#include <test_support/wait_helpers.h>

#include <QGlobalStatic>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using StationTest::LogCapture;
using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

Q_GLOBAL_STATIC(SequencerBench, bench)

namespace {

QVariantMap actionNode(const QString &id)
{
    return { { "id", id }, { "label", id.toUpper() } };
}

//! The saved state of a run stopped in step B, as the results manager answers it.
QVariantMap continueFixture()
{
    return {
        { "sequenceData",
            QVariantMap { { "JOB_ID_INPUT", "raw" }, { "SERIAL_NUMBER", "SN1" },
                { "OUTPUT_STATE", "{\"T1\":[{\"ch\":1}]}" }, { "POLLING_STATE", "P;;Q" },
                { "lastChronoState", 120 } } },
        { "steps",
            QVariantMap {
                { "A",
                    QVariantMap { { "status", "OK" }, { "stepExecOrder", 1 },
                        { "actions", QVariantMap { { "a1", QVariantMap { { "status", "OK" }, { "abstract", "12 Nm" } } } } } } },
                { "B",
                    QVariantMap { { "status", "IN_PROGRESS" }, { "stepExecOrder", 2 },
                        { "actions",
                            QVariantMap { { "b1", QVariantMap { { "status", "SKIP" } } },
                                { "b2", QVariantMap { { "status", "NOK" }, { "retriesLeft", 1 } } } } } } } } },
        { "currentStepId", "B" },
        { "currentStepExec", 2 },
        { "currentActionId", "b2" },
        { "sequenceStatus", "FAILED" },
    };
}

QVariantMap savedStep(const QString &status, const QVariant &order, const QVariantMap &actions = {})
{
    QVariantMap step { { "status", status }, { "actions", actions } };
    if (order.isValid())
        step.insert("stepExecOrder", order);
    return step;
}

//! A finished run whose steps were executed in the order C, B, A.
QVariantMap reworkFixture()
{
    return {
        { "sequenceData", QVariantMap { { "SERIAL_NUMBER", "SN1" }, { "lastChronoState", 30 } } },
        { "steps",
            QVariantMap {
                { "A", savedStep("OK", 3, { { "a1", QVariantMap { { "status", "OK" }, { "lastResults", "r-a1" } } } }) },
                { "B", savedStep("NOK", 2) },
                { "C", savedStep("DONE", 1) },
            } },
        { "sequenceStatus", "FAILED" },
        { "lastStepState", "DONE" },
    };
}

} // namespace

/*!
 * A run taken up again from the saved state of its results database: the
 * continue of an interrupted run and the rework of a finished one, on a
 * running sequence with the test step and tool plug-ins.
 */
class TestDGuiSequenceRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void continueRestoresStepsAndActions();
    void continueStartsTheInterruptedStep();
    void continueTellsWhereTheToolsNumbersStand();
    void continueFailures_data();
    void continueFailures();
    void continueWithoutStepInProgress_data();
    void continueWithoutStepInProgress();
    void continueWithoutLastStepState();
    void continueKeepsAStepSavedWithoutStatus();
    void reworkOrdersTheSavedSteps();
    void reworkResumesTheFirstMarkedStep();
    void reworkWithNothingMarked();
    void reworkRefusesAStepWithoutOrder();
    void reworkStartsTheMarkedStep();

private:
    DGuiStep *step(const QString &id) const;
    DGuiAction *action(const QString &stepId, const QString &actionId) const;
    QStringList orderedIds() const;

    QSharedPointer<Sequencer> m_sequencer;
    Sequence m_sequenceFile;
    QPointer<DGuiSequence> m_sequence;
};

void TestDGuiSequenceRestore::initTestCase()
{
    QVERIFY(bench->isValid());
    QVERIFY(bench->loadPlugins({ SequencePluginRecords::stepPluginFile(), SequencePluginRecords::toolPluginFile() }));
    QVERIFY(!bench->addTool("T1", SequencePluginRecords::toolPluginId()).isNull());
}

void TestDGuiSequenceRestore::init()
{
    m_sequencer = bench->createSequencer();
    m_sequence = new DGuiSequence(bench->configuration(), &m_sequenceFile, m_sequencer, m_sequencer.data());
    const QJsonArray nodes = SequencerBench::linearSequence("SEQ1", "Restored",
        { { { "id", "A" }, { "actions", QVariantList { actionNode("a1") } } },
            { { "id", "B" }, { "actions", QVariantList { actionNode("b1"), actionNode("b2") } } }, { { "id", "C" } } });
    for (const QJsonValue &node : nodes)
        QVERIFY(m_sequence->loadSequenceNodes(node.toObject()));
    QCOMPARE(m_sequence->steps()->length(), 3);
    bench->clearCommands();
}

void TestDGuiSequenceRestore::cleanup()
{
    delete m_sequence;
    bench->destroySequencer(m_sequencer);
}

DGuiStep *TestDGuiSequenceRestore::step(const QString &id) const
{
    for (const QSharedPointer<DGuiStep> &candidate : m_sequence->steps()->m_items) {
        if (candidate->getId() == id)
            return candidate.data();
    }
    return nullptr;
}

DGuiAction *TestDGuiSequenceRestore::action(const QString &stepId, const QString &actionId) const
{
    for (const QSharedPointer<DGuiAction> &candidate : step(stepId)->getActions()->m_items) {
        if (candidate->getId() == actionId)
            return candidate.data();
    }
    return nullptr;
}

QStringList TestDGuiSequenceRestore::orderedIds() const
{
    QStringList ids;
    for (const QSharedPointer<DGuiStep> &entry : m_sequence->orderedSteps()->m_items)
        ids << entry->getId();
    return ids;
}

void TestDGuiSequenceRestore::continueRestoresStepsAndActions()
{
    SequencePluginRecords tools;
    QVERIFY(tools.connectToBus());
    QSignalSpy loaded(m_sequence.data(), &DGuiSequence::sigSequenceLoaded);
    QSignalSpy ready(m_sequence.data(), &DGuiSequence::sigSequenceReady);

    QVERIFY(m_sequence->restoreSequenceInfo(continueFixture()));

    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0).toBool(), true);
    QCOMPARE(step("A")->getStatus(), DAbstractGui::CeGsSuccess);
    QCOMPARE(action("A", "a1")->getProperty("info"), QString("12 Nm"));
    QCOMPARE(action("B", "b1")->getStatus(), DAbstractGui::CeGsFailure);
    QCOMPARE(action("B", "b1")->getProperty("comment"), QString("Action skipped"));
    QCOMPARE(action("B", "b1")->getProperty("info"), QString("Action skipped"));
    QCOMPARE(action("B", "b2")->getStatus(), DAbstractGui::CeGsFailure);

    DGuiStep *b = step("B");
    QCOMPARE(b->getStatus(), DAbstractGui::CeGsRunning);
    QCOMPARE(b->getPropertyValue("isContinue"), QVariant(true));
    QCOMPARE(b->getPropertyValue("currentActionIndex"), QVariant("b2"));
    const QVariantList actions = b->getPropertyValue("actions").toList();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0).toMap().value("status"), QVariant("SKIP"));
    QCOMPARE(actions.at(0).toMap().value("retries"), QVariant(0));
    QCOMPARE(actions.at(1).toMap().value("status"), QVariant("NOK"));
    QCOMPARE(actions.at(1).toMap().value("retries"), QVariant(1));
    QVERIFY(!actions.at(1).toMap().contains("lastResults"));
    // A step that was not interrupted is not continued.
    QVERIFY(!step("A")->getPropertyValue("isContinue").toBool());
    QCOMPARE(step("C")->getStatus(), DAbstractGui::CeGsWaiting);

    QCOMPARE(m_sequence->getCurrentStep()->getId(), QString("B"));
    QCOMPARE(m_sequence->property("currentStepExecOrder").toInt(), 1);
    QCOMPARE(m_sequence->getSerialNumber(), QString("SN1"));
    QCOMPARE(m_sequence->getSequenceStatus(), QString("notStarted"));

    // The saved tool outputs are given back to the tool.
    const QUuid t1 = bench->toolId("T1");
    QVERIFY(tools.waitFor(t1, "Instruction", "setValue"));
    QCOMPARE(tools.records(t1, "Instruction", "setValue").size(), 1);
    QCOMPARE(tools.last(t1, "Instruction", "setValue").data.value("ch"), QVariant(1));

    // Every step takes its tools again and reports ready.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(ready.first().at(0).toBool(), true);
}

void TestDGuiSequenceRestore::continueStartsTheInterruptedStep()
{
    QSignalSpy ready(m_sequence.data(), &DGuiSequence::sigSequenceReady);
    QVERIFY(m_sequence->restoreSequenceInfo(continueFixture()));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, StationTest::c_eventuallyMs);
    QSignalSpy started(m_sequence.data(), &DGuiSequence::sigStartStep);
    LogCapture log;

    m_sequence->start();

    // The interrupted step runs again under its saved order, the clock goes on from the saved time.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().at(0).toString(), QString("B"));
    QCOMPARE(started.first().at(1).toInt(), 2);
    QVERIFY(m_sequence->chronometer()->getElapsedSeconds() >= 120);
    // The saved background steps "P", "" and "Q" are looked for; none is a step here.
    QCOMPARE(log.count("ERROR: step id is not found in step ids list"), 3);
    m_sequence->stopSequence();
}

void TestDGuiSequenceRestore::continueTellsWhereTheToolsNumbersStand()
{
    // The last results the run stored, each with its annexes, as the results database keeps them.
    QVariantMap state = continueFixture();
    QVariantMap steps = state.value("steps").toMap();
    QVariantMap a = steps.value("A").toMap();
    a.insert("actions", QVariantMap { { "a1", QVariantMap { { "status", "OK" },
        { "lastResults", R"([{"toolName":"T1","eventCountNo":4},{"toolName":"T2","eventCountNo":3}])" } } } });
    steps.insert("A", a);
    QVariantMap b = steps.value("B").toMap();
    QVariantMap bActions = b.value("actions").toMap();
    bActions.insert("b2", QVariantMap { { "status", "NOK" }, { "retriesLeft", 1 },
        { "lastResults", R"([{"toolName":"T1","eventCountNo":8,"annexData":[]},{"toolName":"T1","eventCountNo":9}])" } });
    b.insert("actions", bActions);
    steps.insert("B", b);
    state.insert("steps", steps);

    QVERIFY(m_sequence->restoreSequenceInfo(state));
    // Every step of the run knows it: whichever uses a tool first goes on after its highest number.
    const QVariantMap expected { { "T1", 9ull }, { "T2", 3ull } };
    for (const QString &id : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
        QCOMPARE(step(id)->getPropertyValue("lastEventCounts").toMap(), expected);
}

void TestDGuiSequenceRestore::continueFailures_data()
{
    QTest::addColumn<QVariantMap>("state");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("stepsRestored");

    QVariantMap withoutData = continueFixture();
    withoutData.remove("sequenceData");
    QTest::newRow("no run values") << withoutData << "ERROR: sequence state does not contain sequenceData" << false;

    QVariantMap emptyData = continueFixture();
    emptyData.insert("sequenceData", QVariantMap());
    QTest::newRow("empty run values") << emptyData << "ERROR: sequenceData is empty" << false;

    QVariantMap noSteps = continueFixture();
    noSteps.insert("steps", QVariantMap());
    QTest::newRow("no steps") << noSteps << "ERROR: steps list is empty" << false;

    // No step in progress, and the step executed last is not in the graph: nowhere to go on from.
    QVariantMap noCurrent = continueFixture();
    noCurrent.remove("currentStepId");
    QVariantMap lostSteps = noCurrent.value("steps").toMap();
    lostSteps.insert("Z", QVariantMap { { "status", "OK" }, { "stepExecOrder", 3 } });
    noCurrent.insert("steps", lostSteps);
    QTest::newRow("no current step, the last one unknown") << noCurrent << "ERROR: current stepId is empty" << false;

    QVariantMap noSerial = continueFixture();
    QVariantMap values = noSerial.value("sequenceData").toMap();
    values.remove("SERIAL_NUMBER");
    noSerial.insert("sequenceData", values);
    QTest::newRow("no serial number, after the steps") << noSerial << "ERROR: sequence serial number is empty" << true;
}

void TestDGuiSequenceRestore::continueFailures()
{
    QFETCH(QVariantMap, state);
    QFETCH(QString, logged);
    QFETCH(bool, stepsRestored);
    QSignalSpy loaded(m_sequence.data(), &DGuiSequence::sigSequenceLoaded);
    LogCapture log;

    QVERIFY(!m_sequence->restoreSequenceInfo(state));
    QVERIFY(log.contains(logged));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0).toBool(), false);
    QCOMPARE(step("A")->getStatus(), stepsRestored ? DAbstractGui::CeGsSuccess : DAbstractGui::CeGsWaiting);
}

void TestDGuiSequenceRestore::continueWithoutStepInProgress_data()
{
    QTest::addColumn<QVariantMap>("steps");
    QTest::addColumn<QString>("currentNode");
    QTest::addColumn<int>("lastOrder");
    // Stopped before its first step: it goes on from its start.
    QTest::newRow("before the first step")
        << QVariantMap { { "A", QVariantMap() }, { "B", QVariantMap() } } << "in" << 0;
    // Stopped between two steps: it goes on with the step after the one executed last.
    QTest::newRow("between two steps")
        << QVariantMap { { "A", QVariantMap { { "status", "OK" }, { "stepExecOrder", 1 } } }, { "B", QVariantMap() } }
        << "B" << 1;
    // Every step executed: it stands at its end, and ends as it starts.
    QTest::newRow("after the last step")
        << QVariantMap { { "A", QVariantMap { { "status", "OK" }, { "stepExecOrder", 1 } } },
               { "B", QVariantMap { { "status", "OK" }, { "stepExecOrder", 2 } } },
               { "C", QVariantMap { { "status", "OK" }, { "stepExecOrder", 3 } } } }
        << "out" << 3;
}

void TestDGuiSequenceRestore::continueWithoutStepInProgress()
{
    QFETCH(QVariantMap, steps);
    QFETCH(QString, currentNode);
    QFETCH(int, lastOrder);
    QVariantMap state = continueFixture();
    state.remove("currentStepId");
    state.remove("currentActionId");
    state.insert("currentStepExec", -1);
    state.insert("sequenceStatus", "IN_PROGRESS");
    state.insert("steps", steps);

    QVERIFY(m_sequence->restoreSequenceInfo(state));
    QCOMPARE(m_sequence->getCurrentStepId(), currentNode);
    // The next step runs under the order after the last one.
    QCOMPARE(m_sequence->property("currentStepExecOrder").toInt(), lastOrder);
}

void TestDGuiSequenceRestore::continueWithoutLastStepState()
{
    QVariantMap state = continueFixture();
    state.remove("currentActionId");
    state.remove("currentStepExec");
    state.insert("sequenceStatus", "IN_PROGRESS");
    QVERIFY(m_sequence->restoreSequenceInfo(state));
    // Started again from its first action, with the order the start adds one to.
    QCOMPARE(step("B")->getPropertyValue("currentActionIndex"), QVariant(QString()));
    QCOMPARE(step("B")->getPropertyValue("isContinue"), QVariant(true));
    QCOMPARE(m_sequence->property("currentStepExecOrder").toInt(), -1);
    QCOMPARE(m_sequence->getSequenceStatus(), QString("notStarted"));
}

void TestDGuiSequenceRestore::continueKeepsAStepSavedWithoutStatus()
{
    QVariantMap state = continueFixture();
    QVariantMap steps = state.value("steps").toMap();
    QVariantMap current = steps.value("B").toMap();
    current.insert("status", "");
    steps.insert("B", current);
    state.insert("steps", steps);

    QVERIFY(m_sequence->restoreSequenceInfo(state));

    // The interrupted step without a saved status is neither restored nor continued...
    DGuiStep *b = step("B");
    QCOMPARE(b->getStatus(), DAbstractGui::CeGsWaiting);
    QVERIFY(!b->getPropertyValue("isContinue").toBool());
    QVERIFY(!b->getPropertyValue("currentActionIndex").isValid());
    // ...but its actions come back from their own saved states.
    QCOMPARE(action("B", "b1")->getStatus(), DAbstractGui::CeGsFailure);
    QCOMPARE(action("B", "b1")->getProperty("info"), QString("Action skipped"));
    QCOMPARE(b->getPropertyValue("actions").toList().value(1).toMap().value("retries"), QVariant(1));
}

void TestDGuiSequenceRestore::reworkOrdersTheSavedSteps()
{
    QVariantMap state = reworkFixture();
    QVariantMap steps = state.value("steps").toMap();
    // Saved with B's order: of the two, the later step in the sequence stays.
    steps.insert("C", savedStep("DONE", 2));
    state.insert("steps", steps);
    step("B")->setReworkToDo(true);
    QSignalSpy ordered(m_sequence.data(), &DGuiSequence::sigOrderedStepsChanged);

    QVERIFY(m_sequence->restoreReworkInfo(state));

    QCOMPARE(ordered.size(), 1);
    QCOMPARE(orderedIds(), (QStringList { "C", "A" }));
    QCOMPARE(step("B")->getPropertyValue("execOrder"), QVariant(2));
    QCOMPARE(step("A")->getPropertyValue("execOrder"), QVariant(3));
    QCOMPARE(step("A")->getStatus(), DAbstractGui::CeGsSuccess);
    QCOMPARE(step("B")->getStatus(), DAbstractGui::CeGsFailure);
    QCOMPARE(step("A")->getPropertyValue("actions").toList().value(0).toMap().value("lastResults"), QVariant("r-a1"));
    // Only a marked step of the ordered list resumes.
    QVERIFY(!step("B")->getPropertyValue("isContinue").toBool());
}

void TestDGuiSequenceRestore::reworkResumesTheFirstMarkedStep()
{
    QVariantMap state = reworkFixture();
    QVariantMap steps = state.value("steps").toMap();
    // Saved without a status: it keeps its order but is not offered for rework.
    steps.insert("C", savedStep("", 1));
    state.insert("steps", steps);
    step("A")->setReworkToDo(true);
    step("B")->setReworkToDo(true);

    QVERIFY(m_sequence->restoreReworkInfo(state));

    QCOMPARE(orderedIds(), (QStringList { "B", "A" }));
    QCOMPARE(step("C")->getStatus(), DAbstractGui::CeGsWaiting);
    QCOMPARE(step("C")->getPropertyValue("execOrder"), QVariant(1));
    // The first marked step in saved order resumes from its first action; the later one does not.
    QCOMPARE(step("B")->getPropertyValue("isContinue"), QVariant(true));
    QCOMPARE(step("B")->getPropertyValue("currentActionIndex"), QVariant(QString()));
    QVERIFY(!step("A")->getPropertyValue("isContinue").toBool());
    QVERIFY(!step("A")->getPropertyValue("currentActionIndex").isValid());
}

void TestDGuiSequenceRestore::reworkWithNothingMarked()
{
    QSignalSpy started(m_sequence.data(), &DGuiSequence::sigStartStep);
    QVERIFY(m_sequence->restoreReworkInfo(reworkFixture()));
    QCOMPARE(orderedIds(), (QStringList { "C", "B", "A" }));

    QVERIFY(m_sequence->startRework());
    QVERIFY(started.isEmpty());
    // The saved state is gone once used.
    LogCapture log;
    QVERIFY(!m_sequence->startRework());
    QVERIFY(log.contains("ERROR: sequence state does not contain sequenceData"));
}

void TestDGuiSequenceRestore::reworkRefusesAStepWithoutOrder()
{
    QVariantMap state = reworkFixture();
    QVariantMap steps = state.value("steps").toMap();
    steps.insert("B", savedStep("NOK", QVariant()));
    state.insert("steps", steps);
    QVERIFY(m_sequence->restoreReworkInfo(state));
    step("B")->setReworkToDo(true);
    QSignalSpy started(m_sequence.data(), &DGuiSequence::sigStartStep);
    QSignalSpy messages(m_sequence.data(), &DGuiSequence::sigMessageError);
    LogCapture log;

    QVERIFY(!m_sequence->startRework());
    QCOMPARE(log.count("ERROR: cannot start rework on step"), 1);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(0).toMap().value("message").toString(),
        qtTrId("DGuiSequence_rework_missing_exec_order"));
    QVERIFY(m_sequence->property("paused").toBool());
    QVERIFY(started.isEmpty());

    // The saved state is kept; a second try logs again and shows nothing more,
    // and leaves the run paused, its clock stopped, as the first one did.
    QVERIFY(!m_sequence->startRework());
    QCOMPARE(log.count("ERROR: cannot start rework on step"), 2);
    QCOMPARE(messages.size(), 1);
    QVERIFY(m_sequence->property("paused").toBool());
    QCOMPARE(m_sequence->chronometer()->displayValue(), QString("--:--:--"));
    QVERIFY(started.isEmpty());
}

void TestDGuiSequenceRestore::reworkStartsTheMarkedStep()
{
    m_sequencer->setFunctionMode(Sequencer::C_functionModeSequenceRework);
    QVERIFY(m_sequence->restoreReworkInfo(reworkFixture()));
    step("B")->setReworkToDo(true);
    QSignalSpy started(m_sequence.data(), &DGuiSequence::sigStartStep);
    QSignalSpy modes(m_sequence.data(), &DGuiSequence::sigFunctionModeChanged);

    QVERIFY(m_sequence->startRework());

    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().at(0).toString(), QString("B"));
    QCOMPARE(started.first().at(1).toInt(), 2);
    QCOMPARE(m_sequence->getCurrentStep()->getId(), QString("B"));
    QCOMPARE(m_sequence->property("currentStepExecOrder").toInt(), 1);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.first().at(0).toString(), QString("SequenceRework"));
    // The started step reports its own "updateStatus" too, in no fixed order with the sequence's.
    const QUuid sequenceId = m_sequence->messengerId();
    QVERIFY(StationTest::waitUntil([sequenceId] {
        const auto commands = bench->informationServerCommands().commands();
        return std::any_of(commands.cbegin(), commands.cend(), [sequenceId](const StationTest::BusCommandLog::Command &command) {
            return command.src == sequenceId && command.code == QLatin1String("updateStatus")
                && command.data.value("sequenceStatus") == QVariant(int(DAbstractGui::CeGsRunning));
        });
    }, StationTest::c_eventuallyMs));
    m_sequence->stopSequence();
    m_sequencer->setFunctionMode(Sequencer::C_functionModeNormal);
}

QTEST_MAIN(TestDGuiSequenceRestore)
#include "tst_d_gui_sequence_restore.moc"
