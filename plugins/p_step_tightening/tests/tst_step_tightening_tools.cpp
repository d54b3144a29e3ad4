// The working end of the tightening step: what it sends its tool for each
// action, how it reads the tool's results and what it reports of them.

#include <test_support/log_capture.h>
#include <step_runner.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <memory>

using StationTest::StepRunner;
using StationTest::TestTighteningTool;

namespace {

// Id written into each step's configuration by startStep(); the tests expect to read the same
// value back in the "stepId" of the step's events.
const QString c_stepId = QStringLiteral("S1");

// Builds one entry of the step's "actions" list. By default the action is still to be done
// ("PENDING") and its label is derived from the id, so "a1" gets "Label a1". Retries, a point id
// or other settings come in through the extra map.
QVariantMap action(const QString &id, int prog, const QVariantMap &extra = QVariantMap())
{
    QVariantMap map { { QStringLiteral("id"), id },
                      { QStringLiteral("label"), QString(QStringLiteral("Label ") + id) },
                      { QStringLiteral("status"), QStringLiteral("PENDING") },
                      { QStringLiteral("prog"), prog } };
    // Inserting into the map replaces a value that is already there, so an entry in extra wins
    // over a default of the same name.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

//! One result of the tool's "startListening" stream.
QVariantMap result(int count, const QVariant &status, const QVariantMap &extra = QVariantMap())
{
    // The count is what tells one tightening from another: a result that repeats the last count is
    // dropped by the step. A test that pushes several results therefore has to count up, unless
    // the repetition is what it wants to check.
    QVariantMap event { { QStringLiteral("eventCountNo"), count } };
    // An invalid QVariant leaves "status" out altogether, which is not the same as a status of 0.
    // The "no status" row of resultJudgement_data() relies on this.
    if (status.isValid())
        event.insert(QStringLiteral("status"), status);
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        event.insert(it.key(), it.value());
    return { { QStringLiteral("eventData"), event } };
}

// Reads the display fields of an action event, a flat map with keys such as
// "tool.lockStatus.target". A missing entry gives an empty map instead of a failure. It does not
// fit "stepStarted", where "toolsData" is a list of groups.
QVariantMap toolsData(const StepRunner::Event &event)
{
    return event.returns.value(QStringLiteral("toolsData")).toMap();
}

} // namespace

// Runs the step against scripted test tools and checks both ends of it: the orders recorded by the
// tool and the events reported to the runner. The bench and the translator live for the whole run,
// while tools, step and runner belong to one test or data row. A test begins with startStep(),
// waits until the tool is freed, pushes results and compares; cleanup() takes everything down
// again.
class TstStepTighteningTools : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these by name: initTestCase() once before the tests, cleanup() after each test
    // and each data row, also when a check in it failed, and cleanupTestCase() once at the end.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void sequentialFasteningRun();
    void resultJudgement_data();
    void resultJudgement();
    void retries_data();
    void retries();
    void reworkModeMakesTheFirstNokFinal();
    void resultWithoutActionOnlySounds();
    void guidedRequestsThatChangeNothingAreDropped();
    void lockedReplyShowsTheLockState_data();
    void lockedReplyShowsTheLockState();
    void resultWhileTheActionClosesChangesNothing_data();
    void resultWhileTheActionClosesChangesNothing();
    void aToolThatWasNotFreedIsNotReady();
    void programTargetsFromThePresetData_data();
    void programTargetsFromThePresetData();
    void lockDisplay_data();
    void lockDisplay();
    void resultAbstract_data();
    void resultAbstract();

private:
    /*!
     * A step of \a actions on a new test tool, and a guidance tool for each
     * role of \a guides, started; false when it did not start. Every tool
     * takes the scripted \a answers (each only hears its own commands).
     */
    bool startStep(const QVariantList &actions, const QVariantMap &extra = QVariantMap(),
                   const QMap<QString, QVariantMap> &answers = {}, const QStringList &guides = {});
    //! Runs until the tool has \a count "startTightening" and its listen order is open.
    bool waitUntilFreed(int count);
    //! Pushes \a reply on the tool's result stream.
    bool push(const QVariantMap &reply);
    // Looks the tool up by its id on each call, so it may only be used after startStep() has
    // stored a valid m_toolId.
    TestTighteningTool &tool() { return m_bench->tool(m_toolId); }

    // Owned by the class: made in initTestCase(), deleted in cleanupTestCase(), and null outside
    // of that span.
    StationTest::TighteningStepBench *m_bench = nullptr;
    QTranslator m_translator;
    // For this and the other ids, a null value means that the current test has not added such a
    // tool or step. cleanup() depends on that to know what it has to remove.
    QUuid m_toolId;
    QUuid m_positioningId;
    QUuid m_bitSocketId;
    QUuid m_stepId;
    // Drives the step named by m_stepId. It is released before that step is removed from the
    // bench.
    std::unique_ptr<StepRunner> m_runner;
};

// If a check in here fails, Qt Test runs none of the test functions. They can therefore use
// m_bench without asking whether it was started.
void TstStepTighteningTools::initTestCase()
{
    QVERIFY(m_translator.load(
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/tightening_tools_texts.qm"))));
    QCoreApplication::installTranslator(&m_translator);
    m_bench = new StationTest::TighteningStepBench;
    QVERIFY(m_bench->start());
}

void TstStepTighteningTools::cleanupTestCase()
{
    // When initTestCase() stopped before making the bench, the pointer is still null and the
    // delete does nothing.
    delete m_bench;
    m_bench = nullptr;
    QCoreApplication::removeTranslator(&m_translator);
}

// Takes a test down from the top: first the run, then the runner, then the step, and last the
// tools that the step was configured with. A failed check leaves its test function early, so
// nothing here may assume how far the test got.
void TstStepTighteningTools::cleanup()
{
    // Many tests return while the step still waits for a tightening, for example the "ignored"
    // rows of resultJudgement(). Their run has to be stopped here, and its end awaited, before the
    // runner goes away.
    if (m_runner && !m_runner->hasEnded()) {
        m_runner->stop();
        m_runner->waitForEnd(8000);
    }
    m_runner.reset();
    if (!m_stepId.isNull())
        m_bench->remove(m_stepId);
    for (const QUuid &toolId : { m_toolId, m_positioningId, m_bitSocketId }) {
        if (!toolId.isNull())
            m_bench->remove(toolId);
    }
    // Without this reset, a startStep() that fails early in the next test would leave old ids
    // behind, and the cleanup after it would try to remove tools that are already gone.
    m_stepId = QUuid();
    m_toolId = QUuid();
    m_positioningId = QUuid();
    m_bitSocketId = QUuid();
}

// Works in a fixed order: add the tools, add the step, script the answers, build the
// configuration, then initialize and start. It returns once the start is acknowledged, which says
// nothing about the first action yet; a test still has to wait for the order or event it needs.
bool TstStepTighteningTools::startStep(const QVariantList &actions, const QVariantMap &extra,
                                       const QMap<QString, QVariantMap> &answers, const QStringList &guides)
{
    m_toolId = m_bench->addTool(QStringLiteral("tool"));
    QVariantMap lowers { { QStringLiteral("tool"), m_toolId } };
    for (const QString &role : guides) {
        // Any role other than "positioning" is stored as the bit socket. The list may hold one of
        // each at most, since a second one would overwrite the stored id and cleanup() could no
        // longer remove the first tool.
        QUuid &guideId = role == QLatin1String("positioning") ? m_positioningId : m_bitSocketId;
        guideId = m_bench->addTool(role);
        if (guideId.isNull())
            return false;
        lowers.insert(role, guideId);
    }
    m_stepId = m_bench->addStep();
    if (m_toolId.isNull() || m_stepId.isNull())
        return false;
    // The answers are set before the runner starts, so that already the first order of the step
    // meets the scripted reply and not the tool's default one.
    for (auto lower = lowers.constBegin(); lower != lowers.constEnd(); ++lower) {
        for (auto it = answers.constBegin(); it != answers.constEnd(); ++it)
            m_bench->tool(lower.value().toUuid()).setAnswer(it.key(), it.value());
    }
    // The roles are passed on twice: as QUuid values in the map for the runner's initialize(), and
    // here as text, the form used in the step's own configuration.
    QVariantMap tools;
    for (auto lower = lowers.constBegin(); lower != lowers.constEnd(); ++lower)
        tools.insert(lower.key(), lower.value().toUuid().toString());
    QVariantMap step { { QStringLiteral("id"), c_stepId },
                       { QStringLiteral("type"), QStringLiteral("tightening") },
                       { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                       { QStringLiteral("tools"), tools },
                       { QStringLiteral("actions"), actions } };
    // Comes after the defaults, so a test can add settings such as "actionType" or "reworkMode"
    // and can also replace one of those above.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        step.insert(it.key(), it.value());
    m_runner = std::make_unique<StepRunner>(m_stepId);
    if (!m_runner->initialize(lowers, step))
        return false;
    m_runner->start();
    return m_runner->waitForAcknowledge();
}

// The count is the total since the tool was added, not the number since the last call, and a retry
// counts as well. An action with two retries that are both used brings it to 3, so the action
// after it is awaited with 4. The open listen order is checked too because results are pushed on
// that order.
bool TstStepTighteningTools::waitUntilFreed(int count)
{
    return tool().waitForOpenOrder(QStringLiteral("startListening"))
        && tool().waitForRecords(QStringLiteral("startTightening"), count);
}

// Only a return value of exactly 1 from the tool's push() counts as success, so wrapping the call
// in QVERIFY also checks that the result was delivered as expected.
bool TstStepTighteningTools::push(const QVariantMap &reply)
{
    return tool().push(QStringLiteral("startListening"), reply) == 1;
}

// Plays a plain run of three actions that all succeed. The loop checks what repeats for each
// action; the details of the first action and of the step as a whole are read from the recorded
// events afterwards, when the order of arrival no longer matters.
void TstStepTighteningTools::sequentialFasteningRun()
{
    QVERIFY(startStep({ action(QStringLiteral("a1"), 5), action(QStringLiteral("a2"), 6),
                        action(QStringLiteral("a3"), 7) }));
    const QList<int> programs { 5, 6, 7 };
    for (int i = 0; i < programs.size(); ++i) {
        // The tool is freed for the next action only after the one before has been closed, so in
        // the second pass (i = 1) this waits for the second "startTightening" in total.
        QVERIFY(waitUntilFreed(i + 1));
        // The whole parameter map is compared, so an additional parameter would fail the test too.
        // A fastening step sends locking 2; resultJudgement() shows 3 for loosening, and retries()
        // shows 0 for an action that is repeated.
        QCOMPARE(tool().records(QStringLiteral("startTightening")).at(i).parameters,
                 (QVariantMap { { QStringLiteral("program"), programs.at(i) }, { QStringLiteral("locking"), 2 } }));
        QCOMPARE(tool().records(QStringLiteral("startTightening")).at(i).replyTimeout, 5000);
        QVERIFY(m_runner->waitForEvent(QStringLiteral("actionStarted"), i + 1));
        // Taken before the result is pushed, so that the wait below is for the lock order of this
        // action and is not satisfied by that of an earlier one.
        const int finishedBefore = tool().records(QStringLiteral("stopTightening")).size();
        QVERIFY(push(result(i + 1, 1)));
        QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished"), i + 1));
        QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening"), finishedBefore + 1));

        const StepRunner::Event finished = m_runner->events(QStringLiteral("actionFinished")).at(i);
        QCOMPARE(finished.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a%1").arg(i + 1)));
        QCOMPARE(finished.returns.value(QStringLiteral("doneOk")), QVariant(true));
        // The reported status follows the outcome: 2 for an action closed as OK, 3 for one that
        // finally failed, and 1 for one that is to be tried again, as resultJudgement() and
        // retries() show.
        QCOMPARE(finished.returns.value(QStringLiteral("status")), QVariant(2));
        QCOMPARE(finished.returns.value(QStringLiteral("actionRetry")), QVariant(false));
        QCOMPARE(finished.returns.value(QStringLiteral("retriesLeft")), QVariant(0));
        // The sound comes first; the tool is locked again once the action is reported.
        const int finishedAt = m_runner->eventTypes().lastIndexOf(QStringLiteral("actionFinished"));
        // The sound has to be the direct neighbour of the newest "actionFinished". Searching from
        // the end is reliable here, because no result for the next action has been pushed yet and
        // so no later "actionFinished" can exist.
        QCOMPARE(m_runner->eventTypes().at(finishedAt - 1), QStringLiteral("playSound"));
        QCOMPARE(m_runner->events().at(finishedAt - 1).returns,
                 (QVariantMap { { QStringLiteral("soundName"), QStringLiteral("OK") } }));
        // Event and order are recorded in different places, so their sequence can only be compared
        // by time. The 50 ms of slack absorb small differences between the two stamps.
        QVERIFY(tool().last(QStringLiteral("stopTightening")).atMs >= finished.atMs - 50);
    }

    // The run as the sequence runner sees it begins with its request for parameters and the step's fields.
    QCOMPARE(m_runner->eventTypes().mid(0, 2),
             (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted") }));
    // Index 1 is certain to be "stepStarted", since the comparison above has just fixed the first
    // two events.
    const QVariantMap stepStarted = m_runner->events().at(1).returns;
    QCOMPARE(stepStarted.value(QStringLiteral("actionsNumber")), QVariant(3));
    QCOMPARE(stepStarted.value(QStringLiteral("isContinue")), QVariant(false));
    // In this event "toolsData" describes which fields exist: a list with one group per role, each
    // with its "data" list of fields. The action events later send only values for them, keyed by
    // role, field and property.
    const QVariantList groups = stepStarted.value(QStringLiteral("toolsData")).toList();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().toMap().value(QStringLiteral("role")), QVariant(QStringLiteral("tool")));
    QStringList fieldIds;
    for (const QVariant &field : groups.first().toMap().value(QStringLiteral("data")).toList())
        fieldIds.append(field.toMap().value(QStringLiteral("fieldId")).toString());
    // Compared as a list, so the order of the fields counts as well as their names.
    QCOMPARE(fieldIds, (QStringList { QStringLiteral("lockStatus"), QStringLiteral("prog"), QStringLiteral("torque"),
                                      QStringLiteral("angle"), QStringLiteral("retries") }));

    const StepRunner::Event started = m_runner->events(QStringLiteral("actionStarted")).first();
    QCOMPARE(started.returns.value(QStringLiteral("stepId")), QVariant(c_stepId));
    // At this moment the tool has not been freed yet, which is why the lock shows "Locked" and
    // "out" although the program is already given. The bit socket fields are sent even though this
    // step has no bit socket tool. The retries field stays hidden, as the action has none.
    QCOMPARE(toolsData(started),
             (QVariantMap { { QStringLiteral("tool.prog.target"), 5 },
                            { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Locked") },
                            { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("out") },
                            { QStringLiteral("tool.retries.visible"), false },
                            { QStringLiteral("tool.retries.target"), 0 },
                            { QStringLiteral("bitSocket.bitId.target"), 0 },
                            { QStringLiteral("bitSocket.bitId.proximity"), QStringLiteral("in") } }));
    QVERIFY(!started.returns.contains(QStringLiteral("continueMode")));
    // The tool's answer to "startTightening": unlocked the way of the step, and the program's torque.
    const StepRunner::Event ready = m_runner->events(QStringLiteral("actionReady")).first();
    QCOMPARE(ready.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(toolsData(ready),
             (QVariantMap { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Fastening") },
                            { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("in") },
                            { QStringLiteral("tool.angle.visible"), false },
                            { QStringLiteral("tool.torque.target"), QStringLiteral("12.50") },
                            { QStringLiteral("tool.torque.visible"), true } }));
    const StepRunner::Event firstResult = m_runner->events(QStringLiteral("actionFinished")).first();
    // The tool's event data is handed on unchanged, here the count 1 and the status 1 that were
    // pushed for the first action.
    QCOMPARE(firstResult.returns.value(QStringLiteral("results")).toMap(),
             result(1, 1).value(QStringLiteral("eventData")).toMap());

    QVERIFY(m_runner->waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap stepFinished = m_runner->last(QStringLiteral("stepFinished")).returns;
    // The three counters together cover all actions of the step: 3 done, 0 failed and 0 left.
    QCOMPARE(stepFinished.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(stepFinished.value(QStringLiteral("guiCounterDone")), QVariant(3));
    QCOMPARE(stepFinished.value(QStringLiteral("guiCounterFail")), QVariant(0));
    QCOMPARE(stepFinished.value(QStringLiteral("guiCounterTodo")), QVariant(0));
    QCOMPARE(stepFinished.value(QStringLiteral("updateCounterDetails")), QVariant(true));
    // The listen order opened once for the whole run.
    QCOMPARE(tool().records(QStringLiteral("startListening")).size(), 1);
    // One order per action; a fourth would mean that the step freed the tool again without need.
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 3);
}

// The last column names the expected judgement. "OK" and "NOK" close the action and are also the
// names of the sounds, "ignored" must leave no trace, and "direction" only changes the display.
void TstStepTighteningTools::resultJudgement_data()
{
    QTest::addColumn<QString>("actionType");
    QTest::addColumn<int>("locking");
    QTest::addColumn<QList<QVariantMap>>("results");
    QTest::addColumn<QString>("judged");

    // A loosening counts as soon as the torque reaches half of the target, with the limit itself
    // included: 50 of 100 is enough, 49 of 100 is not.
    const QVariantMap loosened { { QStringLiteral("convertedTorque"), 50 }, { QStringLiteral("targetTorque"), 100 } };
    const QVariantMap underLoosened { { QStringLiteral("convertedTorque"), 49 },
                                      { QStringLiteral("targetTorque"), 100 } };
    QTest::newRow("fastening, status 1") << "fastening" << 2 << QList<QVariantMap> { result(1, 1) } << "OK";
    QTest::newRow("fastening, status 2") << "fastening" << 2 << QList<QVariantMap> { result(1, 2) } << "NOK";
    QTest::newRow("fastening, status 0") << "fastening" << 2 << QList<QVariantMap> { result(1, 0) } << "ignored";
    QTest::newRow("fastening, status 7") << "fastening" << 2 << QList<QVariantMap> { result(1, 7) } << "ignored";
    // An empty action type behaves like fastening, both in the locking value sent and in the way
    // the status is judged.
    QTest::newRow("empty action type") << "" << 2 << QList<QVariantMap> { result(1, 1) } << "OK";
    // The status is 0 here, which would be ignored when fastening. In a loosening step the torque
    // decides, and the two rows with status 1 and 2 but without torque values show that the status
    // alone does not.
    QTest::newRow("loosening, half the target") << "loosening" << 3 << QList<QVariantMap> { result(1, 0, loosened) }
                                                << "OK";
    QTest::newRow("loosening, under half") << "loosening" << 3 << QList<QVariantMap> { result(1, 0, underLoosened) }
                                           << "ignored";
    QTest::newRow("loosening, status 1") << "loosening" << 3 << QList<QVariantMap> { result(1, 1) } << "ignored";
    QTest::newRow("loosening, status 2") << "loosening" << 3 << QList<QVariantMap> { result(1, 2) } << "ignored";
    QTest::newRow("direction change") << "fastening" << 2
                                      << QList<QVariantMap> { result(1, 3, { { QStringLiteral("forwardLoosening"), true } }) }
                                      << "direction";
    // The first result is ignored for its status 0, but its count 1 is used up by it. The second
    // one would be an OK by its status and is dropped because it carries the same count.
    QTest::newRow("same count again") << "fastening" << 2 << QList<QVariantMap> { result(1, 0), result(1, 1) }
                                      << "ignored";
    QTest::newRow("count -1") << "fastening" << 2 << QList<QVariantMap> { result(-1, 1) } << "ignored";
    QTest::newRow("no status") << "fastening" << 2 << QList<QVariantMap> { result(1, QVariant()) } << "ignored";
    // Text that cannot be read as a number must be treated like a missing status, not like some
    // valid one.
    QTest::newRow("status not a number") << "fastening" << 2 << QList<QVariantMap> { result(1, QStringLiteral("x")) }
                                         << "ignored";
}

// Sends the results of a row to a step with a single action and compares the events that follow.
// The action has no retries, so a "NOK" is final at once and reported with status 3.
void TstStepTighteningTools::resultJudgement()
{
    QFETCH(QString, actionType);
    QFETCH(int, locking);
    QFETCH(QList<QVariantMap>, results);
    QFETCH(QString, judged);

    QVERIFY(startStep({ action(QStringLiteral("a1"), 4) }, { { QStringLiteral("actionType"), actionType } }));
    QVERIFY(waitUntilFreed(1));
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("locking")),
             QVariant(locking));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionReady")));
    // Both numbers are taken after "actionReady", so the start of the action is behind them and
    // what is added from here on is caused by the pushed results.
    const int before = m_runner->events().size();
    const int changedBefore = m_runner->events(QStringLiteral("actionChanged")).size();
    for (const QVariantMap &one : results)
        QVERIFY(push(one));
    // A direction change is heard at once; behind it, whatever came before is in. A judged
    // result closes the action, and the step may close its listen order before a marker
    // could reach it: there the step's own "actionChanged" is the one to wait for.
    const bool closesTheAction = judged == QLatin1String("OK") || judged == QLatin1String("NOK");
    // This is the marker. Its count 99 differs from those in the rows, so it is not dropped as a
    // repetition, and its status 3 makes the step send an "actionChanged" without closing the
    // action.
    if (!closesTheAction)
        QVERIFY(push(result(99, 3)));
    // How many new "actionChanged" to wait for depends on the row: two for "direction", its own
    // and the marker's, one for "ignored", the marker's alone, and one for a judged result, sent
    // by the step itself.
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionChanged"),
                                   changedBefore + (judged == QLatin1String("direction") ? 2 : 1)));
    const QList<StepRunner::Event> after = m_runner->events().mid(before);
    QVERIFY(!after.isEmpty());

    if (judged == QLatin1String("ignored")) {
        // Only the marker's event may be there. Any sound or report caused by the ignored result
        // would stand before it and make the list longer, and a lock order would show up in the
        // tool's records.
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().eventType, QStringLiteral("actionChanged"));
        QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), 0);
        return;
    }
    if (judged == QLatin1String("direction")) {
        QVERIFY(after.size() >= 2);
        QCOMPARE(after.first().eventType, QStringLiteral("actionChanged"));
        QCOMPARE(after.first().returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
        // Unlocked, but the tool now turns the other way: shown as unlocked, still free.
        QCOMPARE(toolsData(after.first()),
                 (QVariantMap { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Unlocked") },
                                { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("in") } }));
        // Back to fastening: the step's own way again.
        QCOMPARE(toolsData(after.at(1)).value(QStringLiteral("tool.lockStatus.target")),
                 QVariant(QStringLiteral("Fastening")));
        return;
    }
    // The sound comes before any other event of the judgement, and its name is the same text as
    // the judgement in the data row.
    QCOMPARE(after.first().eventType, QStringLiteral("playSound"));
    QCOMPARE(after.first().returns.value(QStringLiteral("soundName")), QVariant(judged));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished")));
    const QVariantMap finished = m_runner->last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(judged == QLatin1String("OK")));
    QCOMPARE(finished.value(QStringLiteral("status")), QVariant(judged == QLatin1String("OK") ? 2 : 3));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
}

// The first column is what the action is configured with, the second the program expected for the
// repeated tightening. A retry program of 0 stands for none, so the action's own program 5 is sent
// again.
void TstStepTighteningTools::retries_data()
{
    QTest::addColumn<int>("retryProg");
    QTest::addColumn<int>("retryProgram");
    QTest::newRow("retry program") << 7 << 7;
    QTest::newRow("no retry program: the action's own") << 0 << 5;
}

// Follows an action with two retries through three bad tightenings. The retries left are reported
// as 1, then 0, then 0 again, and only the third report is a failure. The second action then
// succeeds, which shows that the step recovers its normal program and locking.
void TstStepTighteningTools::retries()
{
    QFETCH(int, retryProg);
    QFETCH(int, retryProgram);

    const QVariantMap retried { { QStringLiteral("retries"), 2 }, { QStringLiteral("retryProg"), retryProg } };
    QVERIFY(startStep({ action(QStringLiteral("a1"), 5, retried), action(QStringLiteral("a2"), 6) },
                      { { QStringLiteral("continueOnNok"), true } }));
    QVERIFY(waitUntilFreed(1));

    // First NOK: a retry, with the retry program and no direction locked.
    QVERIFY(push(result(1, 2)));
    QVERIFY(waitUntilFreed(2));
    QCOMPARE(tool().records(QStringLiteral("startTightening")).at(1).parameters,
             (QVariantMap { { QStringLiteral("program"), retryProgram }, { QStringLiteral("locking"), 0 } }));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished")));
    QStringList types = m_runner->eventTypes();
    const int finishedAt = types.indexOf(QStringLiteral("actionFinished"));
    // The last three events up to the report, in this order: sound, updated display, report. The
    // display must show the program of the retry before the action is reported.
    QCOMPARE(types.mid(finishedAt - 2, 3),
             (QStringList { QStringLiteral("playSound"), QStringLiteral("actionChanged"), QStringLiteral("actionFinished") }));
    // The field shows 2 retries although the report right after it says that 1 is left: the
    // display is sent with the number from before this retry is taken off.
    QCOMPARE(toolsData(m_runner->events().at(finishedAt - 1)),
             (QVariantMap { { QStringLiteral("tool.prog.target"), retryProgram },
                            { QStringLiteral("tool.retries.target"), 2 },
                            { QStringLiteral("tool.retries.visible"), true } }));
    QVariantMap finished = m_runner->last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("status")), QVariant(1));
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("actionRetry")), QVariant(true));
    QCOMPARE(finished.value(QStringLiteral("retriesLeft")), QVariant(1));
    // Between two attempts the tool is freed again directly, without a lock order in between.
    QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), 0);

    // Needs the new count 2; with count 1 the step would take it for the first result again and
    // drop it.
    QVERIFY(push(result(2, 2)));
    QVERIFY(waitUntilFreed(3));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished"), 2));
    QCOMPARE(m_runner->last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("retriesLeft")), QVariant(0));

    // Third NOK: no retry left, the action fails and the tool is locked.
    QVERIFY(push(result(3, 2)));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished"), 3));
    finished = m_runner->last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("status")), QVariant(3));
    QCOMPARE(finished.value(QStringLiteral("actionRetry")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("retriesLeft")), QVariant(0));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));

    // The run goes on with the next action, its own program and locking.
    QVERIFY(waitUntilFreed(4));
    // Index 3 is the fourth order: three belong to the first action, with its first try and two
    // retries, and this one is the first for "a2".
    QCOMPARE(tool().records(QStringLiteral("startTightening")).at(3).parameters,
             (QVariantMap { { QStringLiteral("program"), 6 }, { QStringLiteral("locking"), 2 } }));
    QVERIFY(push(result(4, 1)));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap stepFinished = m_runner->last(QStringLiteral("stepFinished")).returns;
    // One failed action is enough for the step to end as not OK, even though the last action went
    // well. The counters keep the two apart, and the two retries do not add to the failures.
    QCOMPARE(stepFinished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(stepFinished.value(QStringLiteral("guiCounterFail")), QVariant(1));
    QCOMPARE(stepFinished.value(QStringLiteral("guiCounterDone")), QVariant(1));
}

// An action that can be repeated twice in a normal run gets a single attempt when it is redone, so
// its retries and its retry program must have no effect here.
void TstStepTighteningTools::reworkModeMakesTheFirstNokFinal()
{
    QVariantMap redone = action(QStringLiteral("a1"), 5, { { QStringLiteral("retries"), 2 },
                                                           { QStringLiteral("retryProg"), 7 } });
    redone.insert(QStringLiteral("status"), QStringLiteral("NOK"));
    QVERIFY(startStep({ redone }, { { QStringLiteral("reworkMode"), true } }));
    // At the start in rework mode no tool is freed, so waitUntilFreed() would wait in vain. The
    // open listen order is the sign that the step is up and can be asked to redo an action.
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    m_runner->rework({ { QStringLiteral("actionIndex"), 0 } });
    QVERIFY(waitUntilFreed(1));
    // The operator may loosen and tighten again: nothing locked, the action's own program.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters,
             (QVariantMap { { QStringLiteral("program"), 5 }, { QStringLiteral("locking"), 0 } }));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionReady")));
    // Redoing an action does not report it as started; "actionReady" is the first sign of it. Code
    // that waits for "actionStarted" would hang in rework mode.
    QCOMPARE(m_runner->events(QStringLiteral("actionStarted")).size(), 0);
    QCOMPARE(m_runner->events(QStringLiteral("actionReady")).first().returns.value(QStringLiteral("actionId")),
             QVariant(QStringLiteral("a1")));

    QVERIFY(push(result(1, 2)));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished")));
    const QVariantMap finished = m_runner->last(QStringLiteral("actionFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("status")), QVariant(3));
    QCOMPARE(finished.value(QStringLiteral("actionRetry")), QVariant(false));
    // Rework counts no retries down.
    QCOMPARE(finished.value(QStringLiteral("retriesLeft")), QVariant(2));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    // A second order would mean that a retry was started after all.
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);
}

// Without a current action, an OK and a NOK result each play their sound but report nothing
// finished and send the tool no order. A change of direction still updates the display, under the
// action id "na".
void TstStepTighteningTools::resultWithoutActionOnlySounds()
{
    // In rework mode no action is current until one is chosen to redo.
    QVariantMap redone = action(QStringLiteral("a1"), 5);
    redone.insert(QStringLiteral("status"), QStringLiteral("NOK"));
    QVERIFY(startStep({ redone }, { { QStringLiteral("reworkMode"), true } }));
    QVERIFY(tool().waitForOpenOrder(QStringLiteral("startListening")));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("stepStarted")));
    // The step shows its start-up display after it reports itself started.
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionChanged")));
    // Counted only after the start-up display has arrived. Otherwise that "actionChanged" could be
    // mistaken for one of the three events expected below.
    const int before = m_runner->events().size();
    // The step may already have locked the tool while starting, so the check compares with this
    // number and not with zero.
    const int locks = tool().records(QStringLiteral("stopTightening")).size();
    QVERIFY(push(result(1, 1)));
    QVERIFY(push(result(2, 2)));
    QVERIFY(push(result(3, 3)));
    QVERIFY(m_runner->waitForEventCount(before + 3));
    QCOMPARE(m_runner->eventTypes().mid(before),
             (QStringList { QStringLiteral("playSound"), QStringLiteral("playSound"), QStringLiteral("actionChanged") }));
    QCOMPARE(m_runner->events().at(before + 2).returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("na")));
    QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), locks);
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 0);
}

// A positioning tool repeats its report for as long as it is at the point, but the tool must not
// be freed anew each time. The test pushes three reports: the first two arrive before the tool is
// shown as free and each send an order, the third arrives after that and sends none.
void TstStepTighteningTools::guidedRequestsThatChangeNothingAreDropped()
{
    const QVariantMap unlocked { { QStringLiteral("lockingData"),
                                   QVariantMap { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") } } } };
    // The tool takes its time to answer: reports in between find it not free yet.
    QVERIFY(startStep({ action(QStringLiteral("a1"), 4, { { QStringLiteral("pointId"), 3 },
                                                          { QStringLiteral("coord"), QStringLiteral("10;20") } }) },
                      {}, { { QStringLiteral("startTightening"), TestTighteningTool::reply(unlocked, 500) } },
                      { QStringLiteral("positioning") }));
    TestTighteningTool &positioning = m_bench->tool(m_positioningId);
    QVERIFY(positioning.waitForOpenOrder(QStringLiteral("pollPointState")));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionStarted")));
    // Without the point reached the tool stays locked.
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 0);

    // A report that the point of the action is reached; the id 3 is the "pointId" given to the
    // action above. The message has no part in that, it only makes each report differ from the one
    // before.
    const auto atPoint = [](const QString &message) {
        return QVariantMap { { QStringLiteral("pointState"), 2 }, { QStringLiteral("pointId"), 3 },
                             { QStringLiteral("message"), message }, { QStringLiteral("proximity"), QStringLiteral("in") } };
    };
    QVERIFY(positioning.push(QStringLiteral("pollPointState"), atPoint(QStringLiteral("first"))) == 1);
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening")));
    // Before the tool's answer the display is not "in": the request goes again. Its answer
    // differs from the first, or the order would drop it as a repeat of the same event.
    QVariantMap withTarget = unlocked;
    withTarget.insert(QStringLiteral("presetData"), QVariantMap { { QStringLiteral("torque"), 100 } });
    tool().setAnswer(QStringLiteral("startTightening"), TestTighteningTool::reply(withTarget, 500));
    // Has to be pushed while the first answer is still held back by its delay of 500, as only then
    // the display is not yet "in".
    QVERIFY(positioning.push(QStringLiteral("pollPointState"), atPoint(QStringLiteral("second"))) == 1);
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 2));
    // Both orders are answered in the end, so two "actionReady" come. Waiting for the second makes
    // sure that the tool counts as freed before the third report is sent.
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionReady"), 2));
    // The target 100 is only in the second answer and is shown as "1.00", which proves that the
    // last event belongs to that answer.
    QCOMPARE(toolsData(m_runner->last(QStringLiteral("actionReady"))).value(QStringLiteral("tool.torque.target")),
             QVariant(QStringLiteral("1.00")));
    QCOMPARE(toolsData(m_runner->last(QStringLiteral("actionReady"))).value(QStringLiteral("tool.lockStatus.proximity")),
             QVariant(QStringLiteral("in")));

    // Freed for this action and mode: a further report at the point sends nothing.
    const int changed = m_runner->events(QStringLiteral("actionChanged")).size();
    QVERIFY(positioning.push(QStringLiteral("pollPointState"), atPoint(QStringLiteral("third"))) == 1);
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionChanged"), changed + 1));
    // What the step sent the tool while handling that report is in the tool's queue by now:
    // a round trip through the tool's thread brings its records here.
    tool().openOrders(QStringLiteral("startListening"));
    // The records are handed over as posted events of this thread. They have to be delivered
    // before the counts below can prove that nothing more was sent.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 2);
    QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), 0);
}

// The second column says whether the answer is good enough to be shown. Without a lock status the
// other data in the answer, such as the mode, is not reported either.
void TstStepTighteningTools::lockedReplyShowsTheLockState_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("reported");
    QTest::newRow("lock status") << QVariantMap { { QStringLiteral("lockStatus"), QStringLiteral("locked") },
                                                  { QStringLiteral("mode"), 2 } }
                                 << true;
    QTest::newRow("no lock status") << QVariantMap { { QStringLiteral("mode"), 2 } } << false;
}

void TstStepTighteningTools::lockedReplyShowsTheLockState()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, reported);

    // Created before the step starts, so that no message of the run is missed.
    StationTest::LogCapture log;
    QVERIFY(startStep({ action(QStringLiteral("a1"), 4) }, {},
                      { { QStringLiteral("stopTightening"), TestTighteningTool::reply(answer) } }));
    QVERIFY(waitUntilFreed(1));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionReady")));
    const int changedBefore = m_runner->events(QStringLiteral("actionChanged")).size();
    // Entering rework mode locks the tool until an action to redo is chosen.
    m_runner->rework({ { QStringLiteral("reworkMode"), true } });
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    QCOMPARE(tool().last(QStringLiteral("stopTightening")).parameters, QVariantMap());
    if (!reported) {
        // In this case no event will come that could be waited for, so the message in the log is
        // the sign that the answer was handled. Comparing the number of events earlier would prove
        // nothing.
        QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral("ERROR: reply data does not contain locking data")); }));
        QCOMPARE(m_runner->events(QStringLiteral("actionChanged")).size(), changedBefore);
        return;
    }
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionChanged"), changedBefore + 1));
    const QVariantMap changed = m_runner->last(QStringLiteral("actionChanged")).returns;
    // The entries of the tool's answer are passed on beside the "toolsData" built from them, so a
    // listener gets the raw lock status and the text for the display in one event.
    QCOMPARE(changed.value(QStringLiteral("lockStatus")), QVariant(QStringLiteral("locked")));
    QCOMPARE(changed.value(QStringLiteral("mode")), QVariant(2));
    QCOMPARE(changed.value(QStringLiteral("stepId")), QVariant(c_stepId));
    QCOMPARE(changed.value(QStringLiteral("toolsData")).toMap(),
             (QVariantMap { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Locked") },
                            { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("out") } }));
    QVERIFY(!log.contains(QStringLiteral("ERROR: reply data does not contain locking data")));
}

// The first column is the status of the tool's result, the second the status under which the
// action is reported: 1 becomes 2 (OK) and 2 becomes 3 (failed), final at once because the action
// has no retries.
void TstStepTighteningTools::resultWhileTheActionClosesChangesNothing_data()
{
    QTest::addColumn<int>("closingStatus");
    QTest::addColumn<int>("closedAs");
    QTest::newRow("after an OK") << 1 << 2;
    QTest::newRow("after a final NOK") << 2 << 3;
}

// Between the result that decides an action and the tool's answer to the lock order there is a gap
// in which another tightening can arrive. It may be heard, but it must neither change the closed
// action nor count for the one that follows.
void TstStepTighteningTools::resultWhileTheActionClosesChangesNothing()
{
    QFETCH(int, closingStatus);
    QFETCH(int, closedAs);

    // The tool takes its time to lock: a second tightening gets in before.
    const QVariantMap locked { { QStringLiteral("lockStatus"), QStringLiteral("locked") } };
    QVERIFY(startStep({ action(QStringLiteral("a1"), 4), action(QStringLiteral("a2"), 5) }, {},
                      { { QStringLiteral("stopTightening"), TestTighteningTool::reply(locked, 400) } }));
    QVERIFY(waitUntilFreed(1));
    QVERIFY(push(result(1, closingStatus)));
    // The lock order is out and its answer is delayed by 400, so the first action is certain to be
    // closing when the next result is pushed.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening")));
    QVERIFY(push(result(2, 1)));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("playSound"), 2));

    // The closed action keeps its outcome, reported once; the run goes on with the next one.
    QVERIFY(waitUntilFreed(2));
    QCOMPARE(m_runner->events(QStringLiteral("actionFinished")).size(), 1);
    QCOMPARE(m_runner->last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")),
             QVariant(closedAs));
    QCOMPARE(tool().records(QStringLiteral("stopTightening")).size(), 1);
    // Program 5 belongs to "a2", so the run has moved on to the next action and has not started
    // the first one again.
    QCOMPARE(tool().last(QStringLiteral("startTightening")).parameters.value(QStringLiteral("program")), QVariant(5));
    // That result is spent: it does not count for the next action either.
    QVERIFY(push(result(2, 1)));
    // Count 2 was used up while the first action was closing, so the push before this one is
    // dropped; count 3 is new and finishes "a2".
    QVERIFY(push(result(3, 1)));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished"), 2));
    // One sound each for the counts 1, 2 and 3. The repeated count 2 stays silent, otherwise there
    // would be four.
    QCOMPARE(m_runner->events(QStringLiteral("playSound")).size(), 3);
}

void TstStepTighteningTools::aToolThatWasNotFreedIsNotReady()
{
    // The tool answers that it could not take the program: it stays locked,
    // and the action fails with the tool's reason instead of waiting for a
    // tightening that nothing can make.
    const QVariantMap refused { { QStringLiteral("doneOk"), false },
                                { QStringLiteral("errDetails"), QStringLiteral("program 4 unknown") },
                                { QStringLiteral("lockingData"),
                                  QVariantMap { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") } } } };
    StationTest::LogCapture log;
    QVERIFY(startStep({ action(QStringLiteral("a1"), 4) }, {},
                      { { QStringLiteral("startTightening"), TestTighteningTool::reply(refused) } }));
    // Only the order itself is awaited, not the listen order as in waitUntilFreed(), because the
    // refusal may end the run before that could be seen.
    QVERIFY(tool().waitForRecords(QStringLiteral("startTightening"), 1));
    QVERIFY(StationTest::waitUntil([&] {
        return log.contains(QStringLiteral("ERROR: The tool was not freed for the action a1: program 4 unknown"));
    }));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionChanged")));
    const StepRunner::Event changed = m_runner->events(QStringLiteral("actionChanged")).constFirst();
    QCOMPARE(changed.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    // The answer claims that the tool is unlocked, but the refusal in "doneOk" weighs more: the
    // display stays at "Locked" and "out".
    QCOMPARE(toolsData(changed), (QVariantMap { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Locked") },
                                                { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("out") } }));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished")));
    const StepRunner::Event finished = m_runner->last(QStringLiteral("actionFinished"));
    QCOMPARE(finished.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(finished.returns.value(QStringLiteral("doneOk")), QVariant(false));
    // The abstract arrives as UTF-8 bytes and is decoded before the comparison. It carries the
    // tool's "errDetails", so the operator sees the reason and not just a failure.
    QCOMPARE(QString::fromUtf8(finished.returns.value(QStringLiteral("abstract")).toByteArray()),
             QStringLiteral("Tool not ready: program 4 unknown"));
    QVERIFY(tool().waitForRecords(QStringLiteral("stopTightening"), 1));
    // Nothing said that the action was ready to be tightened, nor freed the tool again.
    QVERIFY(m_runner->events(QStringLiteral("actionReady")).isEmpty());
    QCOMPARE(tool().records(QStringLiteral("startTightening")).size(), 1);
}

// Each row pairs an answer to "startTightening" with the complete set of display fields expected
// from it. The lock fields are the same in all rows but the last; what varies is which target is
// shown, the torque, the angle or neither.
void TstStepTighteningTools::programTargetsFromThePresetData_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<QVariantMap>("fields");

    const QVariantMap unlocked { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") } };
    const QVariantMap lockFields { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Fastening") },
                                   { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("in") } };
    const auto with = [&](const QVariantMap &preset) {
        return QVariantMap { { QStringLiteral("lockingData"), unlocked }, { QStringLiteral("presetData"), preset } };
    };
    // Adds the fields of a row to the lock fields, working on a copy so that the next row starts
    // from the same base.
    const auto fields = [&](const QVariantMap &extra) {
        QVariantMap all = lockFields;
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            all.insert(it.key(), it.value());
        return all;
    };
    const QVariantMap torque { { QStringLiteral("tool.angle.visible"), false },
                               { QStringLiteral("tool.torque.visible"), true } };
    const QVariantMap angle { { QStringLiteral("tool.torque.visible"), false },
                              { QStringLiteral("tool.angle.visible"), true } };
    // Takes the map by value for the same reason: "torque" and "angle" are used by several rows
    // and must stay as they are.
    const auto plus = [](QVariantMap map, const QString &key, const QVariant &value) {
        map.insert(key, value);
        return map;
    };

    // With control 0 the torque is the target. It comes in hundredths and is shown with two
    // decimals, so 1250 becomes "12.50".
    QTest::newRow("torque control") << with({ { QStringLiteral("tcamActm"), 0 }, { QStringLiteral("torque"), 1250 } })
                                    << fields(plus(torque, QStringLiteral("tool.torque.target"), QStringLiteral("12.50")));
    // With control 1 the angle is the target. Unlike the torque it is not divided: 90 becomes
    // "90.00".
    QTest::newRow("angle control") << with({ { QStringLiteral("tcamActm"), 1 }, { QStringLiteral("targetAngle"), 90 } })
                                   << fields(plus(angle, QStringLiteral("tool.angle.target"), QStringLiteral("90.00")));
    // A control value that is neither 0 nor 1 here gives no target fields, even though a torque is
    // present.
    QTest::newRow("other control") << with({ { QStringLiteral("tcamActm"), 4 }, { QStringLiteral("torque"), 1250 } })
                                   << lockFields;
    // A ready-made text is shown exactly as it comes, including its unit.
    QTest::newRow("torque text") << with({ { QStringLiteral("torque_str"), QStringLiteral("12 Nm") } })
                                 << fields(plus(torque, QStringLiteral("tool.torque.target"), QStringLiteral("12 Nm")));
    QTest::newRow("torque only") << with({ { QStringLiteral("torque"), 305 } })
                                 << fields(plus(torque, QStringLiteral("tool.torque.target"), QStringLiteral("3.05")));
    // Without a control value the first target that is set decides. A torque of 0 counts as not
    // set, so the angle is shown.
    QTest::newRow("angle only") << with({ { QStringLiteral("torque"), 0 }, { QStringLiteral("targetAngle"), 45.5 } })
                                << fields(plus(angle, QStringLiteral("tool.angle.target"), QStringLiteral("45.50")));
    // The data does speak of a target but holds no usable one, so both fields are hidden. In the
    // next row no known key is present at all, and the fields are left alone instead.
    QTest::newRow("neither") << with({ { QStringLiteral("targetAngle"), 0 } })
                             << fields({ { QStringLiteral("tool.torque.visible"), false },
                                         { QStringLiteral("tool.angle.visible"), false } });
    QTest::newRow("no known key") << with({ { QStringLiteral("name"), QStringLiteral("P4") } }) << lockFields;
    // Even an empty answer makes the action ready, only without any display fields.
    QTest::newRow("nothing at all") << QVariantMap() << QVariantMap();
}

// The whole map is compared, so a field too many fails a row just as a missing or wrong one does.
void TstStepTighteningTools::programTargetsFromThePresetData()
{
    QFETCH(QVariantMap, answer);
    QFETCH(QVariantMap, fields);

    QVERIFY(startStep({ action(QStringLiteral("a1"), 4) }, {},
                      { { QStringLiteral("startTightening"), TestTighteningTool::reply(answer) } }));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionReady")));
    const StepRunner::Event ready = m_runner->last(QStringLiteral("actionReady"));
    QCOMPARE(ready.returns.value(QStringLiteral("actionId")), QVariant(QStringLiteral("a1")));
    QCOMPARE(toolsData(ready), fields);
}

// The text depends on the tool's lock status and on the type of the step. "unlocked" is shown as
// "Fastening" in a fastening step, but as "Unlocked" in a loosening step here. A status that does
// not allow the step's work, or that is unknown, is shown as "Locked" and "out".
void TstStepTighteningTools::lockDisplay_data()
{
    QTest::addColumn<QString>("actionType");
    QTest::addColumn<QString>("lockStatus");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("proximity");

    QTest::newRow("unlocked, fastening") << "fastening" << "unlocked" << "Fastening" << "in";
    QTest::newRow("fastening reported") << "fastening" << "fastening" << "Fastening" << "in";
    QTest::newRow("loosening reported in a fastening step") << "fastening" << "loosening" << "Locked" << "out";
    QTest::newRow("locked") << "fastening" << "locked" << "Locked" << "out";
    QTest::newRow("unlocked, loosening step, tool fastening") << "loosening" << "unlocked" << "Unlocked" << "in";
    QTest::newRow("unknown state") << "fastening" << "jammed" << "Locked" << "out";
}

void TstStepTighteningTools::lockDisplay()
{
    QFETCH(QString, actionType);
    QFETCH(QString, lockStatus);
    QFETCH(QString, label);
    QFETCH(QString, proximity);

    // The answer holds no preset data, so the two lock fields are all that may appear in
    // "toolsData".
    const QVariantMap answer { { QStringLiteral("lockingData"),
                                 QVariantMap { { QStringLiteral("lockStatus"), lockStatus } } } };
    QVERIFY(startStep({ action(QStringLiteral("a1"), 4) }, { { QStringLiteral("actionType"), actionType } },
                      { { QStringLiteral("startTightening"), TestTighteningTool::reply(answer) } }));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionReady")));
    QCOMPARE(toolsData(m_runner->last(QStringLiteral("actionReady"))),
             (QVariantMap { { QStringLiteral("tool.lockStatus.target"), label },
                            { QStringLiteral("tool.lockStatus.proximity"), proximity } }));
}

// An abstract that the tool supplies is taken over as it is. Otherwise one is put together from
// program, torque and angle.
void TstStepTighteningTools::resultAbstract_data()
{
    QTest::addColumn<QVariantMap>("event");
    QTest::addColumn<QString>("abstract");

    QTest::newRow("the tool's own") << QVariantMap { { QStringLiteral("abstract"), QStringLiteral("P4 12.5Nm 30°") } }
                                    << "P4 12.5Nm 30°";
    // The torque is again given in hundredths, but written without trailing zeros: 1250 gives
    // "12.5" here, where the display field shows "12.50". In the next row 800 gives a plain "8",
    // and an angle of 0 is still written out.
    QTest::newRow("program, torque, angle") << QVariantMap { { QStringLiteral("presetNo"), 4 },
                                                             { QStringLiteral("convertedTorque"), 1250 },
                                                             { QStringLiteral("snugTorqueAngle"), 30 } }
                                            << "Prog: 4 / C: 12.5Nm / A: 30°";
    QTest::newRow("whole newton-metres") << QVariantMap { { QStringLiteral("presetNo"), 2 },
                                                          { QStringLiteral("convertedTorque"), 800 },
                                                          { QStringLiteral("snugTorqueAngle"), 0 } }
                                         << "Prog: 2 / C: 8Nm / A: 0°";
}

void TstStepTighteningTools::resultAbstract()
{
    QFETCH(QVariantMap, event);
    QFETCH(QString, abstract);

    QVERIFY(startStep({ action(QStringLiteral("a1"), 4) }));
    QVERIFY(waitUntilFreed(1));
    // The fields of the row are merged into the event data beside count 1 and status 1, so the
    // result is an OK that closes the action at once.
    QVERIFY(push(result(1, 1, event)));
    QVERIFY(m_runner->waitForEvent(QStringLiteral("actionFinished")));
    const QVariantMap finished = m_runner->last(QStringLiteral("actionFinished")).returns;
    // The degree sign takes two bytes in UTF-8, so the bytes have to be decoded as such before the
    // texts can be equal.
    QCOMPARE(QString::fromUtf8(finished.value(QStringLiteral("abstract")).toByteArray()), abstract);
    QVERIFY(!finished.contains(QStringLiteral("actionSkipped")));
    QVERIFY(!finished.contains(QStringLiteral("toolsData")));
}

// Makes a main() with a QCoreApplication, so the test needs no display. The include after it
// brings in the meta-object code, which a class with Q_OBJECT needs when it is defined in a source
// file.
QTEST_GUILESS_MAIN(TstStepTighteningTools)
#include "tst_step_tightening_tools.moc"
