/*
 * Drives single DGuiStep objects to pin down how the step type and the sequencer's function mode
 * together decide which flags a step has, whether its actions can be clicked and which "rework"
 * commands go out. Tests of plain flags build a step without a sequencer. Tests of traffic start
 * an instance on the bench, send data, then stop the step and read what was recorded before the
 * stop. One bench and one sequencer serve the whole run, so the function mode is shared state that
 * init() sets back before every test function and data row.
 */
#include "rework_user.h"
#include "step_bench.h"

#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;
using StationTest::SequencePluginRecords;
using StationTest::StepBench;

namespace {

const QString c_command = QStringLiteral("Command");
const QString c_rework = QStringLiteral("rework");

// Any type other than "message", even one in no type list such as "testStep", gets the general
// step plug-in, so a step of any type string can be built. The new id per call keeps the records
// of one step apart from those of the others.
QVariantMap stepOfType(const QString &type)
{
    const QUuid plugin = type == QLatin1String("message") ? SequencePluginRecords::messageStepPluginId()
                                                         : SequencePluginRecords::stepPluginId();
    return StepBench::stepMap(QUuid::createUuid(), { { QStringLiteral("pluginId"), QVariant::fromValue(plugin) } },
        type);
}

} // namespace

/*!
 * What a running step does for step amends and sequence reworks: which
 * types take part, when the operator may click actions, and the "rework"
 * commands that reach the step plug-in.
 */
class TstDGuiStepRework : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void typeLists_data();
    void typeLists();
    void clickableActions_data();
    void clickableActions();
    void reworkChoiceToggles();
    void normalModeSendsOnlyTheModeSwitch();
    void specialModeSendsTheActionChoice();
    void otherTypesNeverSend();

private:
    QSharedPointer<DGuiStep> makeStep(const QString &type, const QSharedPointer<Sequencer> &sequencer);
    //! The "rework" data the instance of \a step received before its "stopStep".
    QList<QVariantMap> reworkDataUpToStop(DGuiStep *step);

    StepBench m_bench;
    // Keeps its function mode from one test to the next, which is why init() resets it.
    QSharedPointer<Sequencer> m_sequencer;
};

// A QVERIFY that fails here makes QTest skip all test functions, so they can rely on the bench and
// the sequencer.
void TstDGuiStepRework::initTestCase()
{
    QVERIFY(m_bench.start());
    QVERIFY(StationTest::loginReworkUser());
    m_sequencer = Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
    QVERIFY(m_sequencer);
}

void TstDGuiStepRework::init()
{
    // A mode left over from an amend or rework test would change what the next step may click and
    // send.
    m_sequencer->setFunctionMode(Sequencer::C_functionModeNormal);
}

void TstDGuiStepRework::cleanupTestCase()
{
    m_sequencer.reset();
}

// Setting the tools completes the step's initialization, so the callers get a step that is ready
// to start. A null sequencer is allowed and gives a step whose actions cannot be clicked.
QSharedPointer<DGuiStep> TstDGuiStepRework::makeStep(const QString &type, const QSharedPointer<Sequencer> &sequencer)
{
    QSharedPointer<DGuiStep> step(new DGuiStep(stepOfType(type), 0, nullptr, sequencer));
    step->sltSetSeqTools(m_bench.tools());
    return step;
}

// Stops the step and uses the recorded "stopStep" as an end mark: once it is there, the list of
// rework commands is complete. If the stop does not arrive, the result is one "error" entry
// instead of an empty list. Otherwise a test that expects no commands would pass although nothing
// had been observed.
QList<QVariantMap> TstDGuiStepRework::reworkDataUpToStop(DGuiStep *step)
{
    const QUuid id(step->getId());
    step->sltStopStep(step->getId());
    // The stop leaves the step's endpoint after every command sent before it.
    if (!m_bench.plugins().waitFor(id, QStringLiteral("Instruction"), QStringLiteral("stopStep")))
        return { { { "error", "no stopStep" } } };
    QList<QVariantMap> data;
    for (const SequencePluginRecords::Record &record : m_bench.plugins().records(id, c_command, c_rework))
        data.append(record.data);
    return data;
}

// The three flags are independent columns because no flag follows from another: "message" is
// reworkable but not amendable, and "labelPrint" is reworkable but not skippable.
void TstDGuiStepRework::typeLists_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("amendable");
    QTest::addColumn<bool>("reworkable");
    QTest::addColumn<bool>("skippable");

    QTest::newRow("tightening") << "tightening" << true << true << true;
    QTest::newRow("externalTightening") << "externalTightening" << true << true << true;
    QTest::newRow("vision") << "vision" << true << true << true;
    QTest::newRow("labelPrint: printed again, never skipped") << "labelPrint" << false << true << false;
    QTest::newRow("message") << "message" << false << true << true;
    for (const char *type : { "analogInput", "buttonInput", "digitalInput", "digitalOutput", "picking", "photoInput",
             "userInput", "measurement" })
        QTest::newRow(type) << type << false << true << true;
    QTest::newRow("subIn") << "subIn" << false << false << false;
    QTest::newRow("inputPolling") << "inputPolling" << false << false << false;
    QTest::newRow("letter case counts") << "Tightening" << false << false << false;
}

void TstDGuiStepRework::typeLists()
{
    QFETCH(QString, type);
    QFETCH(bool, amendable);
    QFETCH(bool, reworkable);
    QFETCH(bool, skippable);

    // No sequencer is given, so the flags have to come from the step type alone.
    const QSharedPointer<DGuiStep> step = makeStep(type, {});
    QCOMPARE(step->isAmendableStep(), amendable);
    QCOMPARE(step->isReworkableStep(), reworkable);
    QCOMPARE(step->isSkippableReworkStep(), skippable);
    // The production tiles read the flags from the step's properties.
    QCOMPARE(step->isAmendable(), amendable);
    QCOMPARE(step->isReworkable(), reworkable);
}

// In "Normal" no type is clickable. "StepAmend" opens the amendable types and "SequenceRework" the
// reworkable ones, so "message" is false in the first and true in the second. Being skippable
// plays no part: "labelPrint" is clickable in a rework.
void TstDGuiStepRework::clickableActions_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("clickable");

    for (const char *type : { "tightening", "vision", "message", "labelPrint", "subIn" })
        QTest::addRow("Normal, %s", type) << "Normal" << type << false;
    QTest::newRow("StepAmend, tightening") << "StepAmend" << "tightening" << true;
    QTest::newRow("StepAmend, message") << "StepAmend" << "message" << false;
    QTest::newRow("SequenceRework, message") << "SequenceRework" << "message" << true;
    QTest::newRow("SequenceRework, labelPrint") << "SequenceRework" << "labelPrint" << true;
    QTest::newRow("SequenceRework, subIn") << "SequenceRework" << "subIn" << false;
}

void TstDGuiStepRework::clickableActions()
{
    QFETCH(QString, mode);
    QFETCH(QString, type);
    QFETCH(bool, clickable);

    const QSharedPointer<DGuiStep> step = makeStep(type, m_sequencer);
    QSignalSpy changed(step.data(), &DGuiStep::isActionsClickableChanged);
    // The sequencer takes the mode first and the slot is then called by hand. Together they must
    // raise exactly one signal, also in the rows where the answer stays false, so the signal means
    // "read again" and not "the value is different".
    m_sequencer->setFunctionMode(mode);
    step->sltFunctionModeChanged(mode);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(step->isActionsClickable(), clickable);
    QCOMPARE(step->property("isActionsClickable").toBool(), clickable);

    // A step whose sequencer is gone clicks nothing.
    const QSharedPointer<DGuiStep> orphan = makeStep(type, {});
    QVERIFY(!orphan->isActionsClickable());
}

// Two clicks on a reworkable step go from false to true and back, with one signal each. A "subIn"
// step is not reworkable, so its click must neither change the choice nor raise the signal.
void TstDGuiStepRework::reworkChoiceToggles()
{
    const QSharedPointer<DGuiStep> message = makeStep("message", {});
    QSignalSpy toggled(message.data(), &DAbstractGui::reworkToDoChanged);
    message->clickToSwitchReworkToDo();
    QVERIFY(message->isReworkToDo());
    message->clickToSwitchReworkToDo();
    QVERIFY(!message->isReworkToDo());
    QCOMPARE(toggled.size(), 2);

    const QSharedPointer<DGuiStep> subIn = makeStep("subIn", {});
    QSignalSpy untouched(subIn.data(), &DAbstractGui::reworkToDoChanged);
    subIn->clickToSwitchReworkToDo();
    QVERIFY(!subIn->isReworkToDo());
    QVERIFY(untouched.isEmpty());
}

// Four attempts give two records. The one before the start is dropped for want of an instance, and
// the "actionIndex" is dropped because the mode is normal. The "reworkMode" switch passes, and
// ending the step adds a second switch that also carries "finishStep".
void TstDGuiStepRework::normalModeSendsOnlyTheModeSwitch()
{
    const QSharedPointer<DGuiStep> step = makeStep("message", m_sequencer);
    // No instance yet: nothing can be sent, and nothing is logged.
    LogCapture log;
    step->sendReworkData({ { "reworkMode", false } });
    QVERIFY(!log.contains("sendReworkData"));

    QVERIFY(m_bench.startStep(step.data()));
    step->sendReworkData({ { "reworkMode", false } });
    step->sendReworkData({ { "actionIndex", 2 } });
    step->endStepOfSequenceRework();

    // The parentheses around the expected list keep its commas from being read as separators of
    // macro arguments.
    QCOMPARE(reworkDataUpToStop(step.data()),
        (QList<QVariantMap> { { { "reworkMode", false } }, { { "reworkMode", false }, { "finishStep", true } } }));
}

void TstDGuiStepRework::specialModeSendsTheActionChoice()
{
    // The mode has to be set before the start, because the test expects the start itself to
    // announce that actions are clickable.
    m_sequencer->setFunctionMode(Sequencer::C_functionModeSequenceRework);
    const QSharedPointer<DGuiStep> step = makeStep("message", m_sequencer);
    QSignalSpy clickable(step.data(), &DGuiStep::isActionsClickableChanged);
    QVERIFY(m_bench.startStep(step.data()));
    // Started in a rework, the step tells QML that its actions may be clicked.
    QVERIFY(!clickable.isEmpty());
    QVERIFY(step->isActionsClickable());

    step->sendReworkData({ { "actionIndex", 2 } });
    // Without a running sequence the step is nobody's current step: no mode switch.
    step->sltFunctionModeChanged(Sequencer::C_functionModeNormal);

    // The single entry shows that "actionIndex" passes in this mode and that the slot call above
    // added no "reworkMode" record.
    QCOMPARE(reworkDataUpToStop(step.data()), (QList<QVariantMap> { { { "actionIndex", 2 } } }));
}

// "testStep" is outside the type lists, so even the "reworkMode" switch, which a "message" step
// sends in normal mode, is held back here. The empty result is meaningful because a missed stop
// would have produced an "error" entry.
void TstDGuiStepRework::otherTypesNeverSend()
{
    m_sequencer->setFunctionMode(Sequencer::C_functionModeStepAmend);
    const QSharedPointer<DGuiStep> step = makeStep("testStep", m_sequencer);
    QVERIFY(m_bench.startStep(step.data()));
    step->sendReworkData({ { "reworkMode", true } });
    step->sendReworkData({ { "actionIndex", 1 } });
    QCOMPARE(reworkDataUpToStop(step.data()), QList<QVariantMap>());
}

QTEST_MAIN(TstDGuiStepRework)
#include "tst_d_gui_step_rework.moc"
