// A step of external data takes its actions' parameters from a sequence
// variable that the sequence runner sends back when asked, and runs only the
// actions that data names; "tightening" and "vision" steps never wait for it.

#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>
#include <step_runner.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QTest>
#include <QTranslator>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::TestTighteningTool;

namespace {

// prepare() writes this id into the step and verifyErrorForm() expects it back.
const QString c_stepId = QStringLiteral("S1");
// Used on both sides, as the step's "extractFrom" and as the key in variables(), so that the
// lookup succeeds unless a test changes one of them.
const QString c_variable = QStringLiteral("ext");
// Expected when the data can be read but leaves no row with a usable label.
const QString c_noAction = QStringLiteral("ERROR: No action available from extracted data");

// One action of a step map. Its "prog" is what the tool later gets as "program", unless the
// external data replaces it.
QVariantMap action(const QString &id, const QString &label, int prog, const QString &status = QStringLiteral("PENDING"))
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), label }, { QStringLiteral("status"), status },
        { QStringLiteral("prog"), prog }, { QStringLiteral("retries"), 0 } };
}

// One entry of "parametersList": the display name of a parameter and the field of a data row that
// holds its value. With item("Program", "prog") a row with "prog" 3 makes the action run program
// 3.
QVariantMap item(const QString &name, const QString &value)
{
    return { { QStringLiteral("name"), name }, { QStringLiteral("value"), value } };
}

//! Two PENDING actions, a1 "A1" (program 5) and a2 "A2" (program 6).
QVariantList twoActions()
{
    return { action(QStringLiteral("a1"), QStringLiteral("A1"), 5),
        action(QStringLiteral("a2"), QStringLiteral("A2"), 6) };
}

//! The external data as the sequence runner hands it: a map of sequence variables.
QVariantMap variables(const QVariant &value)
{
    return { { c_variable, value } };
}

// The result a test pushes to the tool's listening order to end an action as OK. The count is 1
// for the first result of a run and 2 for the second.
QVariantMap okResult(int count)
{
    return { { QStringLiteral("eventData"),
        QVariantMap { { QStringLiteral("eventCountNo"), count }, { QStringLiteral("status"), 1 } } } };
}

} // namespace

// A test describes a step, and startExternal() completes it, sets the runner's answer and starts
// it, using prepare() for the instances. From there the test plays the tool: it waits for an
// order, pushes a result and reads the events. The ids and the runner are members, so that
// cleanup() can take everything down even when a test returns early.
class TstStepTighteningExternal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void externalDataRunsOnlyTheActionsItNames();
    void continuedStepStartsAtItsFirstActionLeft();
    void nonSequentialStepKeepsTheDataOfItsFinishedActions();
    void rowsMatchByLabelWithoutParametersList();
    void jsonArraySkipsElementsThatAreNotObjects();
    void dataErrorsAreReportedAndNothingRuns_data();
    void dataErrorsAreReportedAndNothingRuns();
    void unmanagedLabelsWithoutLanguageFiles();
    void laterDataStartsTheRunOfAStepFoundWrong();
    void dataAfterTheStartChangesNothing();
    void wrongStepSetUpEndsNotOk_data();
    void wrongStepSetUpEndsNotOk();
    void runningTypesIgnoreTheExternalData_data();
    void runningTypesIgnoreTheExternalData();

private:
    //! A step instance above fresh tools, initialised with \a step (its "tools" filled in).
    StepRunner *prepare(QVariantMap step, bool withPositioning);
    //! \a step as an external step reading "ext", the runner answering with \a sequenceVariables.
    StepRunner *startExternal(QVariantMap step, const QVariantMap &sequenceVariables, bool withPositioning = false);
    // Valid once prepare() has added the tool and until cleanup() removes it.
    TestTighteningTool &tool() { return m_bench->tool(m_toolId); }
    //! Checks the error form of "stepStarted" and that no action ran.
    void verifyErrorForm(const QString &message, bool messageIsPrefix = false);

    // Created in initTestCase() and deleted in cleanupTestCase(); the instances on it change with
    // each test.
    StationTest::TighteningStepBench *m_bench = nullptr;
    QTranslator m_translator;
    // Null as long as prepare() has not added the instance; cleanup() relies on that for this id
    // and the two below.
    QUuid m_toolId;
    QUuid m_positioningId;
    QUuid m_stepInstance;
    // Owns the runner. The plain pointers that prepare() and startExternal() return are borrowed
    // from it and end with cleanup().
    QScopedPointer<StepRunner> m_runner;
};

void TstStepTighteningExternal::initTestCase()
{
    m_bench = new StationTest::TighteningStepBench;
    QVERIFY(m_bench->start());
    // The name goes without its suffix and the folder apart; QTranslator tries ".qm" by itself.
    QVERIFY(m_translator.load(QStringLiteral("step_external_test"),
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QVERIFY(QCoreApplication::installTranslator(&m_translator));
}

void TstStepTighteningExternal::cleanupTestCase()
{
    delete m_bench;
    m_bench = nullptr;
}

// Called by Qt Test after each test function and each data row. It ends the run first, then
// removes the step, then the tools below it.
void TstStepTighteningExternal::cleanup()
{
    // Null if the test gave up before prepare() had made a runner.
    if (m_runner) {
        // Some tests have stopped the run themselves, verifyErrorForm() among them; others return
        // while it is still open and leave the stopping to this place.
        if (!m_runner->hasEnded()) {
            m_runner->stop();
            QVERIFY(m_runner->waitForEnd());
        }
        m_runner.reset();
    }
    if (!m_stepInstance.isNull())
        QVERIFY(m_bench->remove(m_stepInstance));
    // The positioning id stays null in runs without that tool, so it is skipped.
    for (const QUuid &tool : { m_toolId, m_positioningId }) {
        if (!tool.isNull())
            QVERIFY(m_bench->remove(tool));
    }
    // Without the reset, a later test that adds no positioning tool would try to remove the old
    // one again.
    m_stepInstance = QUuid();
    m_toolId = QUuid();
    m_positioningId = QUuid();
}

// Adds fresh instances and fills in what the step needs to refer to them. It returns null when an
// instance could not be added or the runner could not be initialised, so callers check the pointer
// first.
StepRunner *TstStepTighteningExternal::prepare(QVariantMap step, bool withPositioning)
{
    m_toolId = m_bench->addTool(QStringLiteral("tool"));
    QVariantMap lowers { { QStringLiteral("tool"), m_toolId } };
    if (withPositioning) {
        m_positioningId = m_bench->addTool(QStringLiteral("positioning"));
        lowers.insert(QStringLiteral("positioning"), m_positioningId);
    }
    m_stepInstance = m_bench->addStep();
    // Checked after the ids were stored, so cleanup() still removes whatever had been added when
    // this returns early.
    if (m_toolId.isNull() || (withPositioning && m_positioningId.isNull()) || m_stepInstance.isNull())
        return nullptr;
    QVariantMap tools;
    // The runner gets the ids as QUuid, the step map gets the same ids as text under the same
    // roles.
    for (auto it = lowers.constBegin(); it != lowers.constEnd(); ++it)
        tools.insert(it.key(), it.value().toUuid().toString());
    step.insert(QStringLiteral("id"), c_stepId);
    step.insert(QStringLiteral("tools"), tools);
    // A default only: the non-sequential test brings its own value.
    if (!step.contains(QStringLiteral("sequenceType")))
        step.insert(QStringLiteral("sequenceType"), QStringLiteral("sequential"));
    m_runner.reset(new StepRunner(m_stepInstance));
    if (!m_runner->initialize(lowers, step))
        return nullptr;
    return m_runner.data();
}

// Fills in type and variable name only where the step lacks the key. An empty string counts as
// present, which lets the tests of a wrong set-up pass an empty "extractFrom" or "type" through.
StepRunner *TstStepTighteningExternal::startExternal(
    QVariantMap step, const QVariantMap &sequenceVariables, bool withPositioning)
{
    if (!step.contains(QStringLiteral("type")))
        step.insert(QStringLiteral("type"), QStringLiteral("externalTightening"));
    if (!step.contains(QStringLiteral("extractFrom")))
        step.insert(QStringLiteral("extractFrom"), c_variable);
    StepRunner *runner = prepare(step, withPositioning);
    if (!runner)
        return nullptr;
    // Must be set before start(), as the step asks for the sequence variables at the beginning of
    // its run. The values are sent back under "parameters".
    runner->answerEvent(QStringLiteral("updateSequenceParameters"), QStringLiteral("UpdateSequenceParameters"),
        { { QStringLiteral("parameters"), sequenceVariables } });
    // A start() that returns 0 is taken as a failure and reported as null.
    if (runner->start() == 0)
        return nullptr;
    return runner;
}

// Waits for the error form, then ends the run itself, so a caller can go on to check a complete
// log. A failing check leaves only this function; the caller goes on after it.
void TstStepTighteningExternal::verifyErrorForm(const QString &message, bool messageIsPrefix)
{
    QVERIFY(m_runner->waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap returns = m_runner->last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(returns.value(QStringLiteral("stepId")).toString(), c_stepId);
    QCOMPARE(returns.value(QStringLiteral("actionsNumber")).toInt(), 0);
    QCOMPARE(returns.value(QStringLiteral("errorOccurred")).toBool(), true);
    // The prefix form serves the broken JSON row, where only the text up to the colon is fixed.
    if (messageIsPrefix)
        QVERIFY2(returns.value(QStringLiteral("message")).toString().startsWith(message),
            qPrintable(returns.value(QStringLiteral("message")).toString()));
    else
        QCOMPARE(returns.value(QStringLiteral("message")).toString(), message);
    // The normal "stepStarted" brings the display fields; the error form must not.
    QVERIFY(!returns.contains(QStringLiteral("toolsData")));

    // The step stays where it is until it is stopped: nothing reaches the
    // tool beyond the direction query, and the run never finishes.
    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    // The checks for absence come after the end of the run, when no late event or order can
    // follow. One "stepStarted" also means that the error was announced once.
    QCOMPARE(m_runner->events(QStringLiteral("stepStarted")).size(), 1);
    QVERIFY(!m_runner->eventTypes().contains(QStringLiteral("stepFinished")));
    QVERIFY(!m_runner->eventTypes().contains(QStringLiteral("actionStarted")));
    QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
    QVERIFY(tool().records(QStringLiteral("startListening")).isEmpty());
}

// The full path of one external step. The row names A1 only, so a1 runs with the row's program 3
// in place of its own 5, and a2, which has no row, is neither announced nor run.
void TstStepTighteningExternal::externalDataRunsOnlyTheActionsItNames()
{
    const QVariantMap step { { QStringLiteral("actions"), twoActions() },
        { QStringLiteral("parametersList"),
            QVariantList { item(QStringLiteral("Program"), QStringLiteral("prog")),
                item(QStringLiteral("Details text"), QStringLiteral("txt")) } } };
    StepRunner *runner
        = startExternal(step, variables(QStringLiteral("[{\"label\":\"A1\",\"prog\":3,\"txt\":\"see drawing\"}]")));
    QVERIFY(runner);

    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    // The request for the variables comes before anything else and carries no values of its own;
    // "stepStarted" has to wait for the answer.
    QCOMPARE(runner->eventTypes().mid(0, 1), QStringList { QStringLiteral("updateSequenceParameters") });
    QCOMPARE(runner->events().first().returns, QVariantMap());
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(started.value(QStringLiteral("actionsNumber")).toInt(), 1);
    // Maps the id of each remaining action to its label; a2 is already gone here.
    QCOMPARE(started.value(QStringLiteral("actions")).toMap(),
        (QVariantMap { { QStringLiteral("a1"), QStringLiteral("A1") } }));
    QVERIFY(!started.contains(QStringLiteral("errorOccurred")));
    const QVariantMap external = started.value(QStringLiteral("externalDataActionsParameters")).toMap();
    QCOMPARE(external.keys(), QStringList { QStringLiteral("a1") });
    const QVariantMap entry = external.value(QStringLiteral("a1")).toMap();
    // QMap gives its keys sorted, hence this order. The row's own fields are kept, and
    // "detailsText" is added with the value that "txt" holds, because the list maps "Details text"
    // to that field.
    QCOMPARE(entry.keys(),
        (QStringList {
            QStringLiteral("detailsText"), QStringLiteral("label"), QStringLiteral("prog"), QStringLiteral("txt") }));
    QCOMPARE(entry.value(QStringLiteral("label")).toString(), QStringLiteral("A1"));
    QCOMPARE(entry.value(QStringLiteral("prog")).toInt(), 3);
    QCOMPARE(entry.value(QStringLiteral("txt")).toString(), QStringLiteral("see drawing"));
    QCOMPARE(entry.value(QStringLiteral("detailsText")).toString(), QStringLiteral("see drawing"));

    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    const QVariantMap start = tool().last(QStringLiteral("startTightening")).parameters;
    // Shows that the data reached the tool and not just the announcement.
    QCOMPARE(start.value(QStringLiteral("program")).toInt(), 3);
    QCOMPARE(start.value(QStringLiteral("locking")).toInt(), 2);

    // The result answers this order, so it has to be open before the push. The 1 that push()
    // returns is checked to be sure that the result was taken.
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(1)), 1);
    QVERIFY(runner->waitForEvent(QStringLiteral("actionFinished")));
    const QVariantMap finished = runner->last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QCOMPARE(finished.value(QStringLiteral("doneOk")).toBool(), true);
    // The text from the data travels on into the results of the finished action.
    QCOMPARE(finished.value(QStringLiteral("results")).toMap().value(QStringLiteral("detailsText")).toString(),
        QStringLiteral("see drawing"));

    QVERIFY(runner->waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap end = runner->last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(end.value(QStringLiteral("doneOk")).toBool(), true);
    // The counters cover only the actions left after the selection: 1 done, 0 to do, though the
    // step was given two.
    QCOMPARE(end.value(QStringLiteral("guiCounterDone")).toInt(), 1);
    QCOMPARE(end.value(QStringLiteral("guiCounterTodo")).toInt(), 0);
    // Data that comes once the work is over changes nothing.
    runner->updateSequenceParameters(variables(QStringLiteral("[{\"label\":\"A2\"},{\"label\":\"X\"}]")));
    // Stopping and waiting lets the late data be handled before the events are counted; otherwise
    // a second "stepStarted" could still be on its way.
    runner->stop();
    QVERIFY(runner->waitForEnd());
    QCOMPARE(runner->events(QStringLiteral("stepStarted")).size(), 1);
    QCOMPARE(runner->events(QStringLiteral("stepFinished")).size(), 1);
    // a2 has no row: it never starts.
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);
    // The number of these events is left open; what counts is that none belongs to a2.
    for (const StepRunner::Event &event : runner->events(QStringLiteral("actionStarted")))
        QCOMPARE(event.returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
}

// A step taken up again with a1 already DONE and no row for it. The run must begin at a2 with
// program 12 and go on to a3 with 13, in place of their own 6 and 7.
void TstStepTighteningExternal::continuedStepStartsAtItsFirstActionLeft()
{
    const QVariantList actions { action(QStringLiteral("a1"), QStringLiteral("A1"), 5, QStringLiteral("DONE")),
        action(QStringLiteral("a2"), QStringLiteral("A2"), 6), action(QStringLiteral("a3"), QStringLiteral("A3"), 7) };
    const QVariantMap step { { QStringLiteral("actions"), actions }, { QStringLiteral("isContinue"), true },
        { QStringLiteral("parametersList"),
            QVariantList { item(QStringLiteral("Program"), QStringLiteral("prog")) } } };
    // The rows are given as a ready list here, not as JSON text; the step accepts both.
    const QVariantList rows { QVariantMap {
                                  { QStringLiteral("label"), QStringLiteral("A2") }, { QStringLiteral("prog"), 12 } },
        QVariantMap { { QStringLiteral("label"), QStringLiteral("A3") }, { QStringLiteral("prog"), 13 } } };
    StepRunner *runner = startExternal(step, variables(rows));
    QVERIFY(runner);

    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    // The finished a1 has no row, so it drops out and 2 is expected, not 3.
    QCOMPARE(started.value(QStringLiteral("actionsNumber")).toInt(), 2);
    QCOMPARE(started.value(QStringLiteral("isContinue")).toBool(), true);
    QCOMPARE(started.value(QStringLiteral("actions")).toMap().keys(),
        (QStringList { QStringLiteral("a2"), QStringLiteral("a3") }));

    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 12);
    QVERIFY(runner->waitForEvent(QStringLiteral("actionStarted")));
    const QVariantMap first = runner->events(QStringLiteral("actionStarted")).first().returns;
    QCOMPARE(first.value(QStringLiteral("actionId")).toString(), QStringLiteral("a2"));
    // Only the first action started after the continuation carries this mark; further down the
    // second is checked to come without it.
    QCOMPARE(first.value(QStringLiteral("continueMode")).toBool(), true);

    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(1)), 1);
    // The 2 is a total that includes the order for a2. Waiting for one record would return at once
    // on the old order, and the program read next would still be 12.
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 13);
    QVERIFY(runner->waitForEvent(QStringLiteral("actionStarted"), 2));
    const QVariantMap second = runner->events(QStringLiteral("actionStarted")).at(1).returns;
    QCOMPARE(second.value(QStringLiteral("actionId")).toString(), QStringLiteral("a3"));
    QVERIFY(!second.contains(QStringLiteral("continueMode")));

    // There is no wait for another listening order here; the returned 1 is what shows that one is
    // open for the second result.
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(2)), 1);
    QVERIFY(runner->waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap end = runner->last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(end.value(QStringLiteral("doneOk")).toBool(), true);
    // Counts a2 and a3; the action finished before the continuation is not added.
    QCOMPARE(end.value(QStringLiteral("guiCounterDone")).toInt(), 2);
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 2);
}

void TstStepTighteningExternal::nonSequentialStepKeepsTheDataOfItsFinishedActions()
{
    // The positioning tool learns the points that the data gives; a finished
    // action keeps its row and is announced, an action without row is dropped.
    QVariantMap done = action(QStringLiteral("a1"), QStringLiteral("A1"), 5, QStringLiteral("DONE"));
    // The actions' own point ids 1 to 3 differ from those in the data, so the result tells which
    // of them were used.
    done.insert(QStringLiteral("pointId"), 1);
    QVariantMap pending = action(QStringLiteral("a2"), QStringLiteral("A2"), 6);
    pending.insert(QStringLiteral("pointId"), 2);
    QVariantMap dropped = action(QStringLiteral("a3"), QStringLiteral("A3"), 7);
    dropped.insert(QStringLiteral("pointId"), 3);
    const QVariantMap step { { QStringLiteral("sequenceType"), QStringLiteral("non-sequential") },
        { QStringLiteral("actions"), QVariantList { done, pending, dropped } },
        { QStringLiteral("parametersList"), QVariantList { item(QStringLiteral("Point Id"), QStringLiteral("pt")) } } };
    // The data gives 11 to A1 and 12 to A2 and leaves out A3. The last argument adds the
    // positioning tool that this mode loads the points into.
    StepRunner *runner = startExternal(
        step, variables(QStringLiteral("[{\"label\":\"A1\",\"pt\":11},{\"label\":\"A2\",\"pt\":12}]")), true);
    QVERIFY(runner);

    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    // The finished a1 counts because it has a row; the 2 is a1 and a2, without a3.
    QCOMPARE(started.value(QStringLiteral("actionsNumber")).toInt(), 2);
    QCOMPARE(started.value(QStringLiteral("actions")).toMap(),
        (QVariantMap {
            { QStringLiteral("a1"), QStringLiteral("A1") }, { QStringLiteral("a2"), QStringLiteral("A2") } }));
    const QVariantMap external = started.value(QStringLiteral("externalDataActionsParameters")).toMap();
    QCOMPARE(external.keys(), (QStringList { QStringLiteral("a1"), QStringLiteral("a2") }));
    // Under the parameter's own name "pointId" stands the value of the row's "pt", here 11 in
    // place of 1.
    QCOMPARE(external.value(QStringLiteral("a1")).toMap().value(QStringLiteral("pointId")).toInt(), 11);

    // Looked up by its own id, since tool() gives the tightening tool only.
    TestTighteningTool &positioning = m_bench->tool(m_positioningId);
    QVERIFY(positioning.waitForRecords(QStringLiteral("loadPoints")));
    QList<int> pointIds;
    for (const QVariant &point :
        positioning.last(QStringLiteral("loadPoints")).parameters.value(QStringLiteral("points")).toList())
        pointIds.append(point.toMap().value(QStringLiteral("pointId")).toInt());
    // Both the finished and the pending point are loaded, in the order of the actions. Neither the
    // old ids nor the 3 of the dropped action may appear.
    QCOMPARE(pointIds, (QList<int> { 11, 12 }));
}

void TstStepTighteningExternal::rowsMatchByLabelWithoutParametersList()
{
    // A list value is taken as it is; rows are matched by their own "label"
    // field, and the actions keep their parameters.
    const QVariantList rows { QVariantMap { { QStringLiteral("label"), QStringLiteral("A2") },
                                  { QStringLiteral("prog"), 40 },
                                  { QStringLiteral("operator"), QStringLiteral("night shift") } },
        QStringLiteral("not a row"), QVariantMap { { QStringLiteral("name"), QStringLiteral("no label") } } };
    // Of the three elements only the first is usable: the second is a string and the third has no
    // label. Neither stops the step, so a2 alone is left.
    StepRunner *runner = startExternal({ { QStringLiteral("actions"), twoActions() } }, variables(rows));
    QVERIFY(runner);

    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(started.value(QStringLiteral("actionsNumber")).toInt(), 1);
    const QVariantMap external = started.value(QStringLiteral("externalDataActionsParameters")).toMap();
    // The row is passed on unchanged, including "operator", a field that no parameter knows.
    QCOMPARE(external.value(QStringLiteral("a2")).toMap(), rows.first().toMap());
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // The row's "prog" 40 has no effect without a list that maps it, so a2 keeps its program 6.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 6);
}

void TstStepTighteningExternal::jsonArraySkipsElementsThatAreNotObjects()
{
    // A mapped field that a row lacks leaves that parameter as the action had it.
    LogCapture log;
    const QVariantMap step { { QStringLiteral("actions"), twoActions() },
        { QStringLiteral("parametersList"),
            QVariantList { item(QStringLiteral("Label"), QStringLiteral("ref")),
                item(QStringLiteral("Program"), QStringLiteral("prog")) } } };
    // The number, the string and the inner array are skipped, which leaves one row. Its label is
    // read from "ref", as the list maps "Label" there, and it matches A1.
    StepRunner *runner = startExternal(step, variables(QStringLiteral("[1, {\"ref\": \"A1\"}, \"x\", [2]]")));
    QVERIFY(runner);

    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    QCOMPARE(started.value(QStringLiteral("actionsNumber")).toInt(), 1);
    QCOMPARE(started.value(QStringLiteral("actions")).toMap().keys(), QStringList { QStringLiteral("a1") });
    // One warning for each skipped element: 1, "x" and [2].
    QCOMPARE(log.count(QStringLiteral("Warning: Skipping non-object element in JSON array")), 3);
    const QList<LogCapture::Line> missing
        = log.linesContaining(QStringLiteral("ERROR: extracted data does not contained parameter"));
    // The remaining row has no "prog". That is logged as one error naming the field, but the step
    // still runs.
    QCOMPARE(missing.size(), 1);
    QCOMPARE(missing.first().type, QtCriticalMsg);
    QVERIFY(missing.first().message().endsWith(QLatin1String("parameter prog")));

    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // The program that a1 brought with it, as the row had none to offer.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 5);
}

// Each row gives data or a list that cannot be used and the message expected in the error form. An
// empty logLine means that the log shows the same text as the event.
void TstStepTighteningExternal::dataErrorsAreReportedAndNothingRuns_data()
{
    QTest::addColumn<QVariantMap>("sequenceVariables");
    QTest::addColumn<QVariantList>("parametersList");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("messageIsPrefix");
    QTest::addColumn<QString>("logLine");

    // Stands for a step without "parametersList": the test leaves the key out when the list is
    // empty.
    const QVariantList none;
    const QString oneRow = QStringLiteral("[{\"label\":\"A1\"}]");
    QTest::newRow("variable absent") << QVariantMap { { QStringLiteral("other"), oneRow } } << none
                                     << QStringLiteral("ERROR: Variable to extract data from has not been found")
                                     << false << QString();
    QTest::newRow("map value") << variables(QVariantMap { { QStringLiteral("x"), 1 } }) << none
                               << QStringLiteral("ERROR: Incorrect extracted data type: QVariantMap") << false
                               << QString();
    QTest::newRow("number value") << variables(12) << none
                                  << QStringLiteral("ERROR: Incorrect extracted data type: int") << false << QString();
    // Valid JSON, but only an array is accepted at the top level.
    QTest::newRow("JSON object") << variables(QStringLiteral("{\"a\":1}")) << none
                                 << QStringLiteral("ERROR: Incorrect extracted data: JSON data is not an array")
                                 << false << QString();
    QTest::newRow("broken JSON") << variables(QStringLiteral("[1,")) << none
                                 << QStringLiteral("ERROR: Incorrect extracted data: JSON parsing error: ") << true
                                 << QString();
    QTest::newRow("empty array") << variables(QStringLiteral("[]")) << none << c_noAction << false << QString();
    QTest::newRow("array without object")
        << variables(QStringLiteral("[1, 2]")) << none << c_noAction << false << QString();
    QTest::newRow("empty list") << variables(QVariantList()) << none << c_noAction << false << QString();
    QTest::newRow("rows lacking the label field")
        << variables(QStringLiteral("[{\"prog\":3},{\"name\":\"A1\"}]")) << none << c_noAction << false << QString();
    // The row has a "label", but the list says to read the label from "ref", which the row lacks.
    // The plain field is not used as a fallback.
    QTest::newRow("label field mapped elsewhere")
        << variables(oneRow) << QVariantList { item(QStringLiteral("Label"), QStringLiteral("ref")) } << c_noAction
        << false << QString();
    QTest::newRow("unknown display name")
        << variables(oneRow) << QVariantList { QVariantMap { { QStringLiteral("name"), QStringLiteral("Torque") } } }
        << QStringLiteral("ERROR: parameters list is invalid") << false << QString();
    QTest::newRow("item not a map") << variables(oneRow) << QVariantList { QStringLiteral("x") }
                                    << QStringLiteral("ERROR: parameters list item is not a map") << false << QString();
    // A1 is known, yet one foreign label is enough to refuse the data as a whole. Event and log
    // differ here: the event has the wording from the language file, the log a fixed line.
    QTest::newRow("one unknown label") << variables(QStringLiteral("[{\"label\":\"A1\"},{\"label\":\"X\"}]")) << none
                                       << QStringLiteral("Unknown action in the data: X") << false
                                       << QStringLiteral("ERROR: extracted data contains 1 unmanaged actions: X");
    // X stands in two rows but is counted and named once, so the message speaks of 2 and lists X,
    // Y. The known A2 between them is not mentioned.
    QTest::newRow("two unknown labels") << variables(
        QStringLiteral("[{\"label\":\"X\"},{\"label\":\"A2\"},{\"label\":\"Y\"},{\"label\":\"X\"}]"))
                                        << none << QStringLiteral("2 unknown actions in the data: X, Y") << false
                                        << QStringLiteral("ERROR: extracted data contains 2 unmanaged actions: X, Y");
}

void TstStepTighteningExternal::dataErrorsAreReportedAndNothingRuns()
{
    QFETCH(QVariantMap, sequenceVariables);
    QFETCH(QVariantList, parametersList);
    QFETCH(QString, message);
    QFETCH(bool, messageIsPrefix);
    QFETCH(QString, logLine);

    // Starts before the step does, so that the error line is caught.
    LogCapture log;
    QVariantMap step { { QStringLiteral("actions"), twoActions() } };
    if (!parametersList.isEmpty())
        step.insert(QStringLiteral("parametersList"), parametersList);
    // The returned pointer only tells whether the start worked; verifyErrorForm() uses the runner
    // kept in m_runner.
    QVERIFY(startExternal(step, sequenceVariables));
    verifyErrorForm(message, messageIsPrefix);

    // Read after verifyErrorForm() has ended the run, so a repeated report would be in the log by
    // now and break the count of one.
    const QList<LogCapture::Line> lines = log.linesContaining(logLine.isEmpty() ? message : logLine);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    if (!messageIsPrefix)
        QCOMPARE(lines.first().message(), logLine.isEmpty() ? message : logLine);
}

void TstStepTighteningExternal::unmanagedLabelsWithoutLanguageFiles()
{
    // Without the station's language files the operator still learns which labels are wrong.
    QCoreApplication::removeTranslator(&m_translator);
    // Puts the translator back on every way out, also when a QVERIFY returns early, because other
    // tests compare the translated messages.
    const auto reinstall = qScopeGuard([this] { QCoreApplication::installTranslator(&m_translator); });
    QVERIFY(startExternal(
        { { QStringLiteral("actions"), twoActions() } }, variables(QStringLiteral("[{\"label\":\"X\"}]"))));
    // The built-in text differs from the translated "Unknown action in the data: X", which shows
    // that no language file was used.
    verifyErrorForm(QStringLiteral("Extracted data contains one unmanaged action: X"));
}

void TstStepTighteningExternal::laterDataStartsTheRunOfAStepFoundWrong()
{
    // The first data names the unknown X beside A1, so the step reports the error form and waits.
    StepRunner *runner = startExternal({ { QStringLiteral("actions"), twoActions() } },
        variables(QStringLiteral("[{\"label\":\"A1\"},{\"label\":\"X\"}]")));
    QVERIFY(runner);
    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    QVERIFY(runner->last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("errorOccurred")).toBool());

    // The run starts on the data that came last, but the step stays not OK.
    runner->updateSequenceParameters(variables(QStringLiteral("[{\"label\":\"A2\"}]")));
    // Waits for the second announcement in total; the first one, with the error, is already
    // recorded.
    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted"), 2));
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    QVERIFY(!started.contains(QStringLiteral("errorOccurred")));
    // The selection is made anew from the last data: only a2 remains, although the refused data
    // had named A1.
    QCOMPARE(started.value(QStringLiteral("actions")).toMap().keys(), QStringList { QStringLiteral("a2") });
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // The row brings no program, so a2 runs with its own 6.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 6);
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(1)), 1);
    QVERIFY(runner->waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap end = runner->last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(end.value(QStringLiteral("guiCounterDone")).toInt(), 1);
    // The one action was done and is counted, but the earlier error is not forgotten in the step's
    // overall result.
    QCOMPARE(end.value(QStringLiteral("doneOk")).toBool(), false);
}

void TstStepTighteningExternal::dataAfterTheStartChangesNothing()
{
    LogCapture log;
    const QVariantMap step { { QStringLiteral("actions"), twoActions() },
        { QStringLiteral("parametersList"),
            QVariantList { item(QStringLiteral("Program"), QStringLiteral("prog")) } } };
    StepRunner *runner = startExternal(
        step, variables(QStringLiteral("[{\"label\":\"A1\",\"prog\":3},{\"label\":\"A2\",\"prog\":4}]")));
    QVERIFY(runner);
    // Both waits make sure that a1 is running before the new data is sent; sent earlier, it could
    // still take part in the start.
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 3);

    // While a1 runs, data naming only a2 neither drops a1 nor restarts the run.
    runner->updateSequenceParameters(variables(QStringLiteral("[{\"label\":\"A2\",\"prog\":9}]")));
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(1)), 1);
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    // The 4 comes from the data of the start. A 9 would mean that the later row had been taken
    // over.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 4);
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(2)), 1);
    QVERIFY(runner->waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap end = runner->last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(end.value(QStringLiteral("doneOk")).toBool(), true);
    QCOMPARE(end.value(QStringLiteral("guiCounterDone")).toInt(), 2);
    QCOMPARE(runner->events(QStringLiteral("stepStarted")).size(), 1);
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 2);
    // The late data is dropped with one log line, so it leaves a trace although nothing else
    // changes.
    QCOMPARE(log.count(QStringLiteral("sequence parameters ignored")), 1);
}

// Set-ups that can never run, with the log line each must give. The last column tells whether the
// step still asks for the variables: it does with a known type, but not when the type itself is
// wrong.
void TstStepTighteningExternal::wrongStepSetUpEndsNotOk_data()
{
    QTest::addColumn<QVariantMap>("step");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("asksForParameters");

    QTest::newRow("extractFrom empty") << QVariantMap { { QStringLiteral("actions"), twoActions() },
        { QStringLiteral("extractFrom"), QString() } }
                                       << QStringLiteral("ERROR: ExtractFrom is empty") << true;
    // Without actions there would be nothing to do anyway, but the wrong set-up must still end the
    // step as not OK.
    QTest::newRow("extractFrom empty, no action")
        << QVariantMap { { QStringLiteral("actions"), QVariantList() }, { QStringLiteral("extractFrom"), QString() } }
        << QStringLiteral("ERROR: ExtractFrom is empty") << true;
    QTest::newRow("unknown type") << QVariantMap { { QStringLiteral("actions"), twoActions() },
        { QStringLiteral("type"), QStringLiteral("weld") } }
                                  << QStringLiteral("ERROR: Step type is incorrect") << false;
    // The empty type is passed on as it is, because startExternal() fills in the default only when
    // the key is missing.
    QTest::newRow("no type, no action") << QVariantMap { { QStringLiteral("actions"), QVariantList() },
        { QStringLiteral("type"), QString() } }
                                        << QStringLiteral("ERROR: Step type is incorrect") << false;
}

void TstStepTighteningExternal::wrongStepSetUpEndsNotOk()
{
    QFETCH(QVariantMap, step);
    QFETCH(QString, logLine);
    QFETCH(bool, asksForParameters);

    LogCapture log;
    // The answer itself would be usable, so whatever goes wrong comes from the step's set-up.
    StepRunner *runner = startExternal(step, variables(QStringLiteral("[{\"label\":\"A1\"}]")));
    QVERIFY(runner);
    // Unlike a data error, which leaves the step waiting for better data, a wrong set-up finishes
    // it by itself.
    QVERIFY(runner->waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner->last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")).toBool(), false);
    // Whatever the runner answers meanwhile has been handled once the order has ended.
    runner->stop();
    QVERIFY(runner->waitForEnd());
    QCOMPARE(runner->eventTypes().contains(QStringLiteral("updateSequenceParameters")), asksForParameters);
    // The step ends without having been announced, not even in the error form.
    QVERIFY(!runner->eventTypes().contains(QStringLiteral("stepStarted")));
    const QList<LogCapture::Line> lines = log.linesContaining(logLine);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().message(), logLine);
    // The direction is asked whatever the type.
    QVERIFY(tool().waitForRecords(QStringLiteral("getDirection")));
    // Asking for the direction is the step's only contact checked for here; no tightening may be
    // ordered.
    QVERIFY(tool().records(QStringLiteral("startTightening")).isEmpty());
}

// The two types that run on the actions' own parameters; both must behave the same in this test.
void TstStepTighteningExternal::runningTypesIgnoreTheExternalData_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("tightening") << QStringLiteral("tightening");
    QTest::newRow("vision") << QStringLiteral("vision");
}

void TstStepTighteningExternal::runningTypesIgnoreTheExternalData()
{
    QFETCH(QString, type);

    // Data that an external step would refuse, and that would drop a2.
    const QVariantMap step { { QStringLiteral("type"), type }, { QStringLiteral("actions"), twoActions() } };
    StepRunner *runner = startExternal(step, variables(QStringLiteral("[{\"label\":\"A1\"},{\"label\":\"X\"}]")));
    QVERIFY(runner);

    QVERIFY(runner->waitForEvent(QStringLiteral("stepStarted")));
    // These types also send the request first, but what comes back has no influence on the run.
    QCOMPARE(runner->eventTypes().first(), QStringLiteral("updateSequenceParameters"));
    const QVariantMap started = runner->last(QStringLiteral("stepStarted")).returns;
    // Both actions stay: neither the unknown X nor the missing A2 in the data counts.
    QCOMPARE(started.value(QStringLiteral("actionsNumber")).toInt(), 2);
    // The two entries that an external step adds to its announcement must be absent.
    QVERIFY(!started.contains(QStringLiteral("externalDataActionsParameters")));
    QVERIFY(!started.contains(QStringLiteral("actions")));

    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(1)), 1);
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    // The second order carries a2's own program, so the action that the data left out really ran.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")).toInt(), 6);
    QCOMPARE(tool().push(QStringLiteral("startListening"), okResult(2)), 1);
    QVERIFY(runner->waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner->last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")).toBool(), true);
    // The answer to the request did not cause a second announcement.
    QCOMPARE(runner->events(QStringLiteral("stepStarted")).size(), 1);
}

// No GUI is needed, so a QCoreApplication is enough, and the translator is installed on it. The
// moc output follows because the test class is defined in this source file.
QTEST_GUILESS_MAIN(TstStepTighteningExternal)
#include "tst_step_tightening_external.moc"
