/*
 * Runs a tightening step above test tools and checks the events it sends to its sequence runner. A
 * test has prepareRun() put tools and a step instance on the shared bench and initialise a
 * StepRunner with them, then starts it, waits for one event and compares what that event returns.
 * Answers that a tool or the runner is to give must be set between prepareRun() and start().
 * release() ends the run and takes the instances off the bench again, as bench and translator
 * serve all tests from initTestCase() to cleanupTestCase().
 */
#include "step_map.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>
#include <step_runner.h>
#include <test_tightening_tool.h>
#include <tightening_step_bench.h>

#include <QTranslator>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::TestTighteningTool;

namespace {

// The id expected back in the events. Nothing here writes it into a step, so the maps built by
// StepMap have to carry the same one.
const QString c_stepId = QStringLiteral("S1");

//! An announced field record: what it must carry besides its empty target and current values.
QVariantMap field(const QString &fieldId, const QString &label, bool grouped, const QVariant &proximity = QVariant(),
                  const QVariant &visible = QVariant())
{
    QVariantMap record { { QStringLiteral("fieldId"), fieldId },
                         { QStringLiteral("label"), label },
                         { QStringLiteral("grouped"), grouped } };
    // An invalid variant means "not given" and leaves the key out. Records are compared as whole
    // maps, where a missing key and a key with a null value differ. A visible of false is a valid
    // variant, so it is inserted.
    if (proximity.isValid())
        record.insert(QStringLiteral("proximity"), proximity);
    if (visible.isValid())
        record.insert(QStringLiteral("visible"), visible);
    return record;
}

QVariantMap group(const QString &role, const QVariantList &records)
{
    return { { QStringLiteral("role"), role }, { QStringLiteral("data"), records } };
}

// The expected group of the "tool" role. The torque record carries "visible" in both cases, true
// or false, while angle and retries are expected hidden whatever the argument. The order of the
// records counts, since lists are compared element by element.
QVariantMap toolGroup(bool torqueVisible)
{
    return group(QStringLiteral("tool"),
                 { field(QStringLiteral("lockStatus"), QStringLiteral("Status"), true, QStringLiteral("out")),
                   field(QStringLiteral("prog"), QStringLiteral("Prog."), true),
                   field(QStringLiteral("torque"), QStringLiteral("Torque (Nm)"), true, QVariant(), torqueVisible),
                   field(QStringLiteral("angle"), QStringLiteral("Angle (°)"), true, QVariant(), false),
                   field(QStringLiteral("retries"), QStringLiteral("Retries remaining"), true, QStringLiteral("near"),
                         false) });
}

// The "Position" record is the one expected ungrouped; its status is grouped but hidden at the
// start.
const QVariantMap c_positioningGroup = group(
    QStringLiteral("positioning"),
    { field(QStringLiteral("targetId"), QStringLiteral("Position"), false, QStringLiteral("out")),
      field(QStringLiteral("posStatusId"), QStringLiteral("Status"), true, QStringLiteral("out"), false) });

const QVariantMap c_bitSocketGroup
    = group(QStringLiteral("bitSocket"),
            { field(QStringLiteral("bitId"), QStringLiteral("Bit slot"), true, QStringLiteral("out")) });

/*!
 * The announced groups with each record's target and current checked
 * empty and taken out, so that what is left compares with the expected
 * records; empty when a record lacks either.
 */
QVariantList withoutEmptyValues(const QVariantList &groups)
{
    QVariantList result;
    for (const QVariant &item : groups) {
        QVariantMap announced = item.toMap();
        QVariantList records;
        for (const QVariant &recordItem : announced.value(QStringLiteral("data")).toList()) {
            QVariantMap record = recordItem.toMap();
            // contains() is asked first because take() also gives a null variant for a key that is
            // not there. take() then removes the key while its value is checked, so a good record
            // ends up without both.
            for (const QString &key : { QStringLiteral("target"), QStringLiteral("current") }) {
                if (!record.contains(key) || !record.take(key).isNull())
                    return {};
            }
            records.append(record);
        }
        // Replaces the records under the same key; the rest of the group, its role included, stays
        // and takes part in the comparison.
        announced.insert(QStringLiteral("data"), records);
        result.append(announced);
    }
    return result;
}

} // namespace

/*
 * What the tightening step tells its sequence runner: the "stepStarted"
 * announcement with its display fields, the tool's direction, and the
 * error form of "stepStarted".
 */
class TestStepTighteningEvents : public QObject
{
    Q_OBJECT

private:
    // One prepared run: the tool ids by role, the step instance and its runner. The runner is
    // shared so that a Run can be returned by value; a null runner marks a preparation that
    // failed.
    struct Run
    {
        QVariantMap lowers;
        QUuid step;
        QSharedPointer<StepRunner> runner;
    };
    //! Tools in \a roles and a step of \a map (its "tools" set to them), initialised but not started.
    Run prepareRun(const QStringList &roles, QVariantMap map);
    void release(const Run &run);
    TestTighteningTool &tool(const Run &run, const QString &role)
    {
        // The id comes from the role given to prepareRun(). The tool is on the bench only until
        // release(), so its records have to be read before that.
        return m_bench->tool(run.lowers.value(role).toUuid());
    }

    // Owned by this object and shared by the tests, which is why a test hands its instances back
    // through release().
    StationTest::TighteningStepBench *m_bench = nullptr;
    // Installing does not pass ownership to the application, so it is a member that lives on until
    // cleanupTestCase() has taken it out.
    QTranslator m_translator;

private slots:
    void initTestCase();
    void cleanupTestCase();

    void stepStartedAnnouncesTheFields_data();
    void stepStartedAnnouncesTheFields();
    void stepStartedCountsTheActions_data();
    void stepStartedCountsTheActions();
    void theDirectionReplyShowsTheLockState();
    void aDirectionReplyWithoutDirectionChangesNothing();
    void unusableExternalDataGivesTheErrorForm();
};

void TestStepTighteningEvents::initTestCase()
{
    // The folder macro has to be a string literal, as it is joined with the file name at compile
    // time.
    QVERIFY(
        m_translator.load(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/step_fields.qm"))));
    QCoreApplication::installTranslator(&m_translator);
    m_bench = new StationTest::TighteningStepBench;
    QVERIFY(m_bench->start());
}

void TestStepTighteningEvents::cleanupTestCase()
{
    delete m_bench;
    m_bench = nullptr;
    QCoreApplication::removeTranslator(&m_translator);
}

// Adds one tool per role and one step, then initialises the runner. A "tools" entry already in the
// map is replaced. If initialising fails the result is an empty Run, so a caller must check its
// runner before using it.
TestStepTighteningEvents::Run TestStepTighteningEvents::prepareRun(const QStringList &roles, QVariantMap map)
{
    Run run;
    QVariantMap tools;
    for (const QString &role : roles) {
        const QUuid id = m_bench->addTool(role);
        // The same id is needed in two forms: as a QUuid for the runner and as text in the step's
        // own map.
        run.lowers.insert(role, id);
        tools.insert(role, id.toString());
    }
    map.insert(QStringLiteral("tools"), tools);
    run.step = m_bench->addStep();
    run.runner.reset(new StepRunner(run.step));
    if (!run.runner->initialize(run.lowers, map))
        return Run();
    return run;
}

// The order matters: the run is stopped and has ended before its step is removed, and the step
// goes before the tools it was given. A failing QVERIFY leaves only this function, but still marks
// the test as failed. The runner must not be null.
void TestStepTighteningEvents::release(const Run &run)
{
    run.runner->stop();
    QVERIFY(run.runner->waitForEnd());
    QVERIFY(m_bench->remove(run.step));
    for (const QVariant &id : run.lowers)
        QVERIFY(m_bench->remove(id.toUuid()));
}

void TestStepTighteningEvents::stepStartedAnnouncesTheFields_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantList>("groups");

    QTest::newRow("tool only") << QStringList { QStringLiteral("tool") } << QStringLiteral("tightening")
                               << QVariantList { toolGroup(true) };
    // The torque record is still announced for a vision step, only with "visible" false.
    QTest::newRow("vision hides the torque") << QStringList { QStringLiteral("tool") } << QStringLiteral("vision")
                                             << QVariantList { toolGroup(false) };
    // The announced order is tool, positioning, bitSocket. It follows neither the order of the
    // roles in this row nor the alphabetical one of the maps that prepareRun() fills.
    QTest::newRow("positioning and tray")
        << QStringList { QStringLiteral("bitSocket"), QStringLiteral("tool"), QStringLiteral("positioning") }
        << QStringLiteral("tightening") << QVariantList { toolGroup(true), c_positioningGroup, c_bitSocketGroup };
    QTest::newRow("tray only") << QStringList { QStringLiteral("tool"), QStringLiteral("bitSocket") }
                               << QStringLiteral("tightening") << QVariantList { toolGroup(true), c_bitSocketGroup };
}

void TestStepTighteningEvents::stepStartedAnnouncesTheFields()
{
    QFETCH(QStringList, roles);
    QFETCH(QString, type);
    QFETCH(QVariantList, groups);

    const Run run = prepareRun(roles, StepMap::step(QUuid(), { StepMap::action(QStringLiteral("a1"), 5) },
                                                    { { QStringLiteral("type"), type } }));
    QVERIFY(run.runner);
    run.runner->start();
    QVERIFY(run.runner->waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap returns = run.runner->last(QStringLiteral("stepStarted")).returns;
    const QVariantList announced = returns.value(QStringLiteral("toolsData")).toList();
    // If a record lacks its empty target or current, the left side is an empty list, which equals
    // none of the expected ones, so the comparison fails.
    QCOMPARE(withoutEmptyValues(announced), groups);
    release(run);
}

void TestStepTighteningEvents::stepStartedCountsTheActions_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<int>("actionsNumber");

    const QStringList toolOnly { QStringLiteral("tool") };
    // The rows share the same three actions, the first already DONE. The expected 3 therefore
    // shows that finished work is counted, also when the step is continued.
    QTest::newRow("sequential") << toolOnly << QVariantMap() << 3;
    QTest::newRow("continued") << toolOnly << QVariantMap { { QStringLiteral("isContinue"), true } } << 3;
    // In non-sequential mode the finished actions are filed apart, and counted too.
    QTest::newRow("non-sequential")
        << QStringList { QStringLiteral("tool"), QStringLiteral("positioning") }
        << QVariantMap { { QStringLiteral("sequenceType"), QStringLiteral("non-sequential") } } << 3;
}

void TestStepTighteningEvents::stepStartedCountsTheActions()
{
    QFETCH(QStringList, roles);
    QFETCH(QVariantMap, extra);
    QFETCH(int, actionsNumber);

    const QVariantList actions { StepMap::action(QStringLiteral("a1"), 5, QStringLiteral("DONE")),
                                 StepMap::action(QStringLiteral("a2"), 6), StepMap::action(QStringLiteral("a3"), 7) };
    const Run run = prepareRun(roles, StepMap::step(QUuid(), actions, extra));
    QVERIFY(run.runner);
    run.runner->start();
    QVERIFY(run.runner->waitForEvent(QStringLiteral("stepStarted")));
    QVariantMap returns = run.runner->last(QStringLiteral("stepStarted")).returns;
    // Taken out so that the rest can be compared as a whole map, which also proves that no further
    // key, such as "errorOccurred", was sent.
    QVERIFY(returns.take(QStringLiteral("toolsData")).isValid());
    // Only the presence of the key is looked at, which is enough because the one row that has it
    // sets it to true. The outer parentheses keep the commas of the initialiser from splitting the
    // macro's arguments.
    QCOMPARE(returns, (QVariantMap { { QStringLiteral("stepId"), c_stepId },
                                     { QStringLiteral("actionsNumber"), actionsNumber },
                                     { QStringLiteral("isContinue"), extra.contains(QStringLiteral("isContinue")) } }));
    release(run);
}

void TestStepTighteningEvents::theDirectionReplyShowsTheLockState()
{
    // Without actions nothing frees the tool: the direction comes while it is locked, and no action runs.
    Run run = prepareRun({ QStringLiteral("tool") }, StepMap::step(QUuid(), {}));
    QVERIFY(run.runner);
    // Set before the start, because the step asks for the direction by itself once it runs.
    tool(run, QStringLiteral("tool"))
        .setAnswer(QStringLiteral("getDirection"), TestTighteningTool::reply({ { QStringLiteral("direction"), true } }));
    run.runner->start();
    QVERIFY(run.runner->waitForEvent(QStringLiteral("actionChanged")));
    // With no action running the id is "na". The changes come as one flat map whose keys join
    // role, field and property, as in "tool.lockStatus.target".
    QCOMPARE(run.runner->last(QStringLiteral("actionChanged")).returns,
             (QVariantMap { { QStringLiteral("stepId"), c_stepId },
                            { QStringLiteral("actionId"), QStringLiteral("na") },
                            { QStringLiteral("toolsData"),
                              QVariantMap { { QStringLiteral("tool.lockStatus.target"), QStringLiteral("Locked") },
                                            { QStringLiteral("tool.lockStatus.proximity"), QStringLiteral("out") } } } }));
    // One query without parameters is expected for the run.
    QCOMPARE(tool(run, QStringLiteral("tool")).records(QStringLiteral("getDirection")).size(), 1);
    QCOMPARE(tool(run, QStringLiteral("tool")).last(QStringLiteral("getDirection")).parameters, QVariantMap());
    release(run);
}

void TestStepTighteningEvents::aDirectionReplyWithoutDirectionChangesNothing()
{
    // Created before the run starts, so that no line of it is missed.
    LogCapture log;
    Run run = prepareRun({ QStringLiteral("tool") }, StepMap::step(QUuid(), {}));
    QVERIFY(run.runner);
    tool(run, QStringLiteral("tool"))
        .setAnswer(QStringLiteral("getDirection"), TestTighteningTool::reply({ { QStringLiteral("forward"), true } }));
    run.runner->start();
    QVERIFY(run.runner->waitForEvent(QStringLiteral("stepFinished")));
    // The reply was handed on to the command's own handling, which knows no such result.
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral(": Try to set unmanaged result key")), StationTest::c_eventuallyMs);
    // Checked only after the log line has shown that the reply was handled; an empty list before
    // that would prove nothing.
    QVERIFY(run.runner->events(QStringLiteral("actionChanged")).isEmpty());
    release(run);
}

void TestStepTighteningEvents::unusableExternalDataGivesTheErrorForm()
{
    LogCapture log;
    const QString message = QStringLiteral("ERROR: Variable to extract data from has not been found");
    Run run = prepareRun({ QStringLiteral("tool") },
                         StepMap::step(QUuid(), { StepMap::action(QStringLiteral("a1"), 5) },
                                       { { QStringLiteral("type"), QStringLiteral("externalTightening") },
                                         { QStringLiteral("extractFrom"), QStringLiteral("screws") } }));
    QVERIFY(run.runner);
    // The step wants the variable "screws" but is answered with one named "other", so the lookup
    // fails although the answer itself is well formed.
    run.runner->answerEvent(QStringLiteral("updateSequenceParameters"), QStringLiteral("UpdateSequenceParameters"),
                            { { QStringLiteral("parameters"),
                                QVariantMap { { QStringLiteral("other"), QStringLiteral("[]") } } } });
    run.runner->start();
    QVERIFY(run.runner->waitForEvent(QStringLiteral("stepStarted")));
    // The action a1 is not counted here: the error form gives 0 and carries no "toolsData".
    QCOMPARE(run.runner->last(QStringLiteral("stepStarted")).returns,
             (QVariantMap { { QStringLiteral("stepId"), c_stepId },
                            { QStringLiteral("actionsNumber"), 0 },
                            { QStringLiteral("errorOccurred"), true },
                            { QStringLiteral("message"), message } }));
    // A message that already is an error line is logged as it stands.
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("Variable to extract data from"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().message(), message);
    release(run);
}

// Runs the tests with a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStepTighteningEvents)
#include "tst_step_tightening_events.moc"
