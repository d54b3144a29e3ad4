// The measurement step over the real plug-in manager and bus: the step is
// loaded from its built file, the test plays the sequence runner
// (StepRunner) and the step's measuring tool (the test tool's "tool"
// role, whose "startListening" frames the test pushes as the caliper tool
// sends them: {"eventData": {"value" as text, "frameId", …}}).

#include <listening_step_bench.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::ListeningStepBench;

namespace {

// Must stay equal to the UUID in PStepMeasurement::pluginIdentity, since the bench is told by it
// which plug-in to use.
const QUuid c_stepPluginId(QStringLiteral("{e84c3136-bb81-4c06-af64-1c9adc4439b5}"));
// The infinity sign, expected in place of a limit that counts as missing.
const QString c_infinity = QString(QChar(0x221E));

// The default action accepts 10 to 20 mm with two retries. Entries in extra replace defaults, such
// as "retries", or add keys, such as "saveIn".
QVariantMap measureAction(const QVariantMap &extra = {})
{
    QVariantMap action { { "id", "M1" }, { "label", "Diameter" }, { "unit", "mm" }, { "lowerLimit", 10 },
        { "upperLimit", 20 }, { "condition", "BTW" }, { "retries", 2 } };
    return ListeningStepBench::merged(action, extra);
}

// Skips in the tests must name the id "S3" to reach this step.
QVariantMap stepMap(const QVariantList &actions, const QVariantMap &extra = {})
{
    QVariantMap map { { "id", "S3" }, { "label", "Measure" }, { "actions", actions } };
    return ListeningStepBench::merged(map, extra);
}

// The step reads only "value" and "frameId"; the other entries imitate a real tool's reply.
// Successive frames need different numbers, or the step takes them for repeats.
QVariantMap frame(const QString &value, int frameId)
{
    return { { "eventData",
        QVariantMap { { "value", value }, { "frameId", frameId }, { "serialNumber", "CAL-1" },
            { "validityDate", "2031-01-01" }, { "toolName", "CAL1" } } } };
}

} // namespace

// The test functions share one bench: the plug-in is loaded once in initTestCase, and cleanup
// tears the run down after each function or data row. Expected statuses are plain numbers: 2 for
// done, 3 for failed and 4 for skipped.
class TstStepMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void failedValuesUseRetriesUntilOneIsAccepted();
    void outOfRetriesTheStepWaitsForASkip();
    void framesThatCannotBeReadChangeNothing();
    void missingLimitsAreShownInfinite();
    void unknownConditionJudgesBetween();
    void skipsWhileListeningEndTheStep_data();
    void skipsWhileListeningEndTheStep();
    void reworkExitLeavesTheActionOk();
    void stepMapsThatCannotRunEndAtOnce_data();
    void stepMapsThatCannotRunEndAtOnce();
    void lostListeningEndsTheStepNotOk();
    void silenceIsFilledWithRunning();

private:
    bool startListening(const QVariantMap &map) { return m_bench.startListening(map); }
    StepRunner &runner() { return m_bench.runner(); }
    StationTest::TestTighteningTool &tool() { return m_bench.tool(); }
    static QVariantMap toolsData(const StepRunner::Event &event) { return ListeningStepBench::toolsData(event); }
    //! Pushes \a reply and waits until the step has answered it with \a count events of \a eventType in all.
    bool pushAndWait(const QVariantMap &reply, const QString &eventType, int count);

    ListeningStepBench m_bench { QStringLiteral("plgn_step_measurement"), c_stepPluginId };
};

void TstStepMeasurement::initTestCase()
{
    QVERIFY(m_bench.load());
}

void TstStepMeasurement::cleanup()
{
    QVERIFY(m_bench.tearDown());
}

// The count is a total for the run, not an increase. Starting already sends one "actionReady", so
// the first retry is awaited with 2 and the second with 3.
bool TstStepMeasurement::pushAndWait(const QVariantMap &reply, const QString &eventType, int count)
{
    return tool().push(QStringLiteral("startListening"), reply) == 1 && runner().waitForEvent(eventType, count);
}

// With two retries, 25 fails and leaves 1, 9.9 fails and leaves 0, and 15 is still judged and
// accepted.
void TstStepMeasurement::failedValuesUseRetriesUntilOneIsAccepted()
{
    QVERIFY(startListening(stepMap({ measureAction({ { "saveIn", "diameter" } }) })));
    QCOMPARE(runner().eventTypes(), (QStringList { "stepStarted", "actionStarted", "actionReady" }));
    const QVariantList fields =
        runner().last("stepStarted").returns.value("toolsData").toList().first().toMap().value("data").toList();
    // Three fields come from limitFields; the hidden retries field is appended fourth, hence index
    // 3 below.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(3).toMap().value("fieldId"), QVariant("retries"));
    QCOMPARE(fields.at(3).toMap().value("visible"), QVariant(false));
    QCOMPARE(fields.at(3).toMap().value("proximity"), QVariant("near"));
    const QVariantMap targets = toolsData(runner().last("actionStarted"));
    QCOMPARE(targets.value("tool.lowerLimit.target"), QVariant("10 mm"));
    QCOMPARE(targets.value("tool.lowerLimit.visible"), QVariant(true));
    QCOMPARE(targets.value("tool.upperLimit.target"), QVariant("20 mm"));
    QCOMPARE(targets.value("tool.upperLimit.visible"), QVariant(true));
    QCOMPARE(targets.value("tool.rawValue.target"), QVariant("-"));
    QCOMPARE(tool().last(QStringLiteral("startListening")).parameters.value("channel"), QVariant());
    QCOMPARE(tool().last(QStringLiteral("startListening")).replyTimeout, 5000);

    // Waiting for "actionReady" also covers "actionFinished", which the step sends just before it.
    QVERIFY(pushAndWait(frame("25", 1), "actionReady", 2));
    QVariantMap retry = runner().last("actionFinished").returns;
    QCOMPARE(retry.value("actionRetry"), QVariant(true));
    QCOMPARE(retry.value("retriesLeft"), QVariant(1));
    QCOMPARE(retry.value("status"), QVariant(3));
    QCOMPARE(retry.value("doneOk"), QVariant(false));
    // qtTrId returns the id itself when no translation is found, so the expected text starts with
    // the id.
    QCOMPARE(retry.value("abstract"), QVariant("DCmdStartStep_out_of_range: 25 mm"));
    QCOMPARE(retry.value("results").toMap().value("extractedValue"), QVariant("25 mm"));
    QCOMPARE(toolsData(runner().last("actionReady")).value("tool.retries.target"), QVariant(1));
    QCOMPARE(toolsData(runner().last("actionReady")).value("tool.retries.visible"), QVariant(true));
    QCOMPARE(toolsData(runner().last("actionChanged")).value("tool.rawValue.proximity"), QVariant("out"));

    // 9.9 misses the lower limit, where 25 missed the upper one. Zero retries left still means
    // that one more value is judged.
    QVERIFY(pushAndWait(frame("9.9", 2), "actionReady", 3));
    QCOMPARE(runner().last("actionFinished").returns.value("retriesLeft"), QVariant(0));
    QCOMPARE(toolsData(runner().last("actionReady")).value("tool.retries.target"), QVariant(0));

    // A frame number seen already is the same frame again.
    QCOMPARE(tool().push("startListening", frame("15", 2)), 1);
    // The same 15 now has a new number and is judged. Three "actionChanged" events in all, for
    // frames 1, 2 and 3, show that the repeat was not displayed.
    QVERIFY(pushAndWait(frame("15", 3), "stepFinished", 1));
    QCOMPARE(runner().events("actionChanged").size(), 3);
    QCOMPARE(toolsData(runner().last("actionChanged")).value("tool.rawValue.target"), QVariant("15 mm"));
    QCOMPARE(toolsData(runner().last("actionChanged")).value("tool.rawValue.proximity"), QVariant("in"));
    // The sequence receives the bare number under the name given in "saveIn"; the text with the
    // unit goes into the reports only.
    QCOMPARE(runner().last("updateSequenceParameters").returns, (QVariantMap { { "diameter", 15.0 } }));
    const QVariantMap finished = runner().last("stepFinished").returns;
    QCOMPARE(finished.value("doneOk"), QVariant(true));
    QCOMPARE(finished.value("status"), QVariant(2));
    QCOMPARE(finished.value("abstract"), QVariant("15 mm"));
    QCOMPARE(finished.value("results").toMap().value("extractedValue"), QVariant("15 mm"));
    // Both events carry the one map that reportEnd built.
    QCOMPARE(runner().last("actionFinished").returns, finished);
    // The parameter must be updated before the reports, so that the sequence has the value when it
    // learns that the step is finished.
    QCOMPARE(runner().eventTypes().mid(runner().indexOf("updateSequenceParameters")),
        (QStringList { "updateSequenceParameters", "actionFinished", "stepFinished" }));

    // A later frame is neither shown nor stored: the sequence keeps 15.
    QCOMPARE(tool().push("startListening", frame("16", 4)), 1);
    // Frame 16 was pushed after the readings were closed, so the counts checked after the stop
    // must not have grown.
    QVERIFY(m_bench.step().stop());
    QCOMPARE(runner().events("actionChanged").size(), 3);
    QCOMPARE(runner().events("updateSequenceParameters").size(), 1);
    QVERIFY(tool().waitForRecords(QStringLiteral("stopListening")));
}

void TstStepMeasurement::outOfRetriesTheStepWaitsForASkip()
{
    // With no retries the first failed value ends the action, but not the step: "stepFinished" has
    // to wait for the skip.
    QVERIFY(startListening(stepMap({ measureAction({ { "retries", 0 }, { "saveIn", "diameter" } }) })));
    QVERIFY(pushAndWait(frame("25", 1), "actionFinished", 1));
    QVariantMap failed = runner().last("actionFinished").returns;
    QCOMPARE(failed.value("status"), QVariant(3));
    QCOMPARE(failed.value("doneOk"), QVariant(false));
    // The key belongs to the retry report only; its absence shows that this is the final report.
    QVERIFY(!failed.contains("actionRetry"));
    QCOMPARE(failed.value("abstract"), QVariant("DCmdStartStep_out_of_range: 25 mm"));

    // The failed action is not undone by a value within the limits.
    QCOMPARE(tool().push("startListening", frame("15", 2)), 1);
    // "S9" is not this step's id, so this skip must have no effect; only the next one counts.
    runner().skipStep(QStringLiteral("S9"));
    runner().skipStep(QStringLiteral("S3"));
    QVERIFY(runner().waitForEvent("stepFinished"));
    // mid(3) leaves out the three start events. The first "actionFinished" reports the failed
    // value, the second comes from the skip. A single "actionChanged" shows that 15 was not
    // displayed.
    QCOMPARE(runner().eventTypes().mid(3),
        (QStringList { "actionChanged", "actionFinished", "actionFinished", "stepFinished" }));
    const QVariantMap skipped = runner().last("stepFinished").returns;
    QCOMPARE(skipped.value("status"), QVariant(4));
    QCOMPARE(skipped.value("doneOk"), QVariant(false));
    // Neither the failed 25 nor the late 15 may reach "saveIn".
    QVERIFY(runner().events("updateSequenceParameters").isEmpty());
}

void TstStepMeasurement::framesThatCannotBeReadChangeNothing()
{
    LogCapture log;
    // Five retries leave room for the judged 1234567, which uses one. The unreadable frames return
    // before the retry count is touched.
    QVERIFY(startListening(stepMap({ measureAction({ { "retries", 5 } }) })));
    // The step's last frame number starts at -1, so this otherwise good value is passed over as a
    // repeat.
    QCOMPARE(tool().push("startListening", frame("12", -1)), 1);
    // Without "eventData" the reply is ignored silently; the next one has it but lacks "frameId",
    // which is logged as an error.
    QCOMPARE(tool().push("startListening", { { "value", 12 } }), 1);
    QCOMPARE(tool().push("startListening", { { "eventData", QVariantMap { { "value", "12" } } } }), 1);
    // Frame 1 is refused for its decimal comma. The number is used up all the same, so the
    // readable frame comes as 2.
    QCOMPARE(tool().push("startListening", frame("12,5", 1)), 1);
    // Only the last, readable frame is shown: 1234567 in exponent notation.
    QVERIFY(pushAndWait(frame("1234567", 2), "actionChanged", 1));
    QCOMPARE(toolsData(runner().last("actionChanged")).value("tool.rawValue.target"), QVariant("1.23457e+06 mm"));
    QCOMPARE(runner().events("actionChanged").size(), 1);
    QVERIFY(log.contains(QStringLiteral("ERROR: Invalid floating point value received for value: 12,5")));
    QVERIFY(log.contains(QStringLiteral("ERROR: Reply data does not contain value")));

    // Texts with a decimal point and trailing zeros read as numbers.
    QVERIFY(pushAndWait(frame("12.3456789", 3), "actionChanged", 2));
    // Values are shown with six significant digits, but judged in full. This one lies between 10
    // and 20, so it also ends the step.
    QCOMPARE(toolsData(runner().last("actionChanged")).value("tool.rawValue.target"), QVariant("12.3457 mm"));
    QVERIFY(runner().waitForEvent("stepFinished"));
}

void TstStepMeasurement::missingLimitsAreShownInfinite()
{
    // Exactly the two bounds at which a limit stops being shown: the step tests with strict
    // comparisons, so these values already count as missing.
    QVERIFY(startListening(stepMap({ measureAction({ { "lowerLimit", -99999 }, { "upperLimit", 99999 } }) })));
    const QVariantMap targets = toolsData(runner().last("actionStarted"));
    QCOMPARE(targets.value("tool.lowerLimit.target").toString(), QString("-" + c_infinity));
    QCOMPARE(targets.value("tool.lowerLimit.visible"), QVariant(false));
    QCOMPARE(targets.value("tool.upperLimit.target").toString(), c_infinity);
    QCOMPARE(targets.value("tool.upperLimit.visible"), QVariant(false));
    // The shown bounds still judge: 99999 itself lies within.
    QVERIFY(pushAndWait(frame("99999", 1), "stepFinished", 1));
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(true));
}

void TstStepMeasurement::unknownConditionJudgesBetween()
{
    LogCapture log;
    // Lower case is not the known code "BTW", yet the judgement is the same; only the log line
    // tells them apart.
    QVERIFY(startListening(stepMap({ measureAction({ { "condition", "btw" } }) })));
    QVERIFY(pushAndWait(frame("25", 1), "actionReady", 2));
    QCOMPARE(log.count(QStringLiteral("Unknown condition:")), 1);
    QVERIFY(pushAndWait(frame("20", 2), "stepFinished", 1));
    // The code is looked up again for each judged value, so two frames give two log lines.
    QCOMPARE(log.count(QStringLiteral("Unknown condition:")), 2);
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(true));
}

// Both commands must have the same result, because the step has a single action.
void TstStepMeasurement::skipsWhileListeningEndTheStep_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep") << "skipStep";
    QTest::newRow("skipAction") << "skipAction";
}

void TstStepMeasurement::skipsWhileListeningEndTheStep()
{
    QFETCH(QString, command);
    QVERIFY(startListening(stepMap({ measureAction() })));
    // Sent with both ids, so the same arguments fit either command.
    runner().sendCommand(command, { { "stepId", "S3" }, { "actionId", "M1" } });
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(runner().eventTypes().mid(3), (QStringList { "actionFinished", "stepFinished" }));
    const QVariantMap skipped = runner().last("stepFinished").returns;
    QCOMPARE(skipped.value("status"), QVariant(4));
    QCOMPARE(skipped.value("doneOk"), QVariant(false));
    // No frame was read, so the reports carry the initial last value of 0.
    QCOMPARE(skipped.value("abstract"), QVariant("DCmdStartStep_out_of_range: 0 mm"));
    QCOMPARE(skipped.value("results").toMap().value("extractedValue"), QVariant("0 mm"));
}

void TstStepMeasurement::reworkExitLeavesTheActionOk()
{
    // Naming the current action in the step map makes this a continued run, which "stepStarted"
    // marks with "isContinue".
    QVERIFY(startListening(stepMap({ measureAction() }, { { "currentActionIndex", "M1" } })));
    QCOMPARE(runner().last("stepStarted").returns.value("isContinue"), QVariant(true));
    runner().rework({ { "reworkMode", true } });
    // Turning rework mode off with "finishStep" is what makes the step leave its action.
    runner().rework({ { "reworkMode", false }, { "finishStep", true } });
    QVERIFY(runner().waitForEvent("actionLeaved"));
    // No value was accepted; doneOk comes from the rework exit alone.
    QCOMPARE(runner().last("actionLeaved").returns.value("doneOk"), QVariant(true));
    QCOMPARE(runner().last("actionLeaved").returns.value("status"), QVariant(2));
    // It waits in its done state; the runner's skip then finishes it.
    runner().skipStep(QStringLiteral("S3"));
    QVERIFY(runner().waitForEvent("stepFinished"));
    // The skip reports the end a second time. The exit by rework still holds, so the event is
    // "actionLeaved" again, now followed by "stepFinished".
    QCOMPARE(runner().eventTypes().mid(3), (QStringList { "actionLeaved", "actionLeaved", "stepFinished" }));
    QCOMPARE(runner().last("stepFinished").returns.value("status"), QVariant(4));
}

// Each row breaks one half of the rule of exactly one action and one tool, and names the log line
// expected for it.
void TstStepMeasurement::stepMapsThatCannotRunEndAtOnce_data()
{
    QTest::addColumn<QVariantList>("actions");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("two actions") << QVariantList { measureAction(), measureAction({ { "id", "M2" } }) }
                                 << QStringList { "tool" } << "ERROR: actions number is incorrect";
    QTest::newRow("two tools") << QVariantList { measureAction() } << QStringList { "tool", "positioning" }
                               << "ERROR: Step does not contain tools";
}

void TstStepMeasurement::stepMapsThatCannotRunEndAtOnce()
{
    QFETCH(QVariantList, actions);
    QFETCH(QStringList, roles);
    QFETCH(QString, logLine);
    LogCapture log;
    // Started directly rather than through startListening, since these steps never get as far as
    // listening.
    QVERIFY(m_bench.newStep().start(stepMap(actions), roles));
    QVERIFY(runner().waitForEvent("stepFinished"));
    // No "stepStarted" comes first, because it is sent on entering the listening state, which is
    // not reached.
    QCOMPARE(runner().eventTypes(), (QStringList { "actionFinished", "stepFinished" }));
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(false));
    QCOMPARE(runner().last("stepFinished").returns.value("status"), QVariant(3));
    QVERIFY(log.contains(logLine));
    QVERIFY(m_bench.step().stop());
    QVERIFY(m_bench.tool().records(QStringLiteral("startListening")).isEmpty());
}

void TstStepMeasurement::lostListeningEndsTheStepNotOk()
{
    QVERIFY(startListening(stepMap({ measureAction() })));
    // Ends the listening order from the tool's side while the step still needs it, which is what
    // the step treats as a lost tool.
    QCOMPARE(tool().endOrders("startListening"), 1);
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(runner().eventTypes().mid(3), (QStringList { "actionFinished", "stepFinished" }));
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(false));
    QCOMPARE(runner().last("stepFinished").returns.value("status"), QVariant(3));
    QVERIFY(m_bench.step().stop());
    // The loss is reported at once, and the chart reaches its done state afterwards; that must not
    // produce a second "stepFinished".
    QCOMPARE(runner().events("stepFinished").size(), 1);
}

void TstStepMeasurement::silenceIsFilledWithRunning()
{
    QVERIFY(m_bench.startListening(stepMap({ measureAction() }), 1000));
    QVERIFY(runner().waitForEvent("running"));
    QCOMPARE(runner().last("running").returns, (QVariantMap { { "stepId", "S3" } }));
    // Index 3 places it right after the three start events, as no frame was pushed in between.
    QCOMPARE(runner().indexOf("running"), 3);
}

QTEST_MAIN(TstStepMeasurement)
#include "tst_step_measurement.moc"
