// The analog-input step over the real plug-in manager and bus: the step is
// loaded from its built file, the test plays the sequence runner
// (StepRunner) and the step's I/O tool (the test tool's "tool" role, whose
// "startListening" replies the test pushes as an I/O tool sends them).

#include <listening_step_bench.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::ListeningStepBench;

namespace {

const QUuid c_stepPluginId(QStringLiteral("{d0f54553-52cf-45c5-8a55-e2623a1feb81}"));
const QString c_infinity = QString(QChar(0x221E));

QVariantMap analogAction(const QVariantMap &extra = {})
{
    QVariantMap action { { "id", "A1" }, { "label", "Pressure" }, { "channel", "AI1" }, { "unit", "mA" },
        { "lowerLimit", 400 }, { "upperLimit", 2000 } };
    return ListeningStepBench::merged(action, extra);
}

QVariantMap stepMap(const QVariantList &actions, const QVariantMap &extra = {})
{
    QVariantMap map { { "id", "S7" }, { "label", "Analog" }, { "actions", actions } };
    return ListeningStepBench::merged(map, extra);
}

} // namespace

class TstStepAnalogInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stepStartedDefinesTheLimitFields();
    void convertedReadingWithinTheLimitsCompletesTheStep();
    void limitsAndTheirDisplay_data();
    void limitsAndTheirDisplay();
    void fallingConversionStillAccepts();
    void skipsEndTheStepNotOk_data();
    void skipsEndTheStepNotOk();
    void reworkExitEndsTheStepOk();
    void stepMapsThatCannotRunEndAtOnce_data();
    void stepMapsThatCannotRunEndAtOnce();
    void lostListeningEndsTheStepNotOk_data();
    void lostListeningEndsTheStepNotOk();
    void continuedRunsReportContinue_data();
    void continuedRunsReportContinue();
    void silenceIsFilledWithRunning();

private:
    bool startListening(const QVariantMap &map, int replyTimeoutMs = -1)
    {
        return m_bench.startListening(map, replyTimeoutMs);
    }
    StepRunner &runner() { return m_bench.runner(); }
    StationTest::TestTighteningTool &tool() { return m_bench.tool(); }
    static QVariantMap toolsData(const StepRunner::Event &event) { return ListeningStepBench::toolsData(event); }

    ListeningStepBench m_bench { QStringLiteral("plgn_step_analog_input"), c_stepPluginId };
};

void TstStepAnalogInput::initTestCase()
{
    QVERIFY(m_bench.load());
}

void TstStepAnalogInput::cleanup()
{
    QVERIFY(m_bench.tearDown());
}

void TstStepAnalogInput::stepStartedDefinesTheLimitFields()
{
    QVERIFY(startListening(stepMap({ analogAction() })));
    const QVariantMap stepStarted = runner().events().first().returns;
    QCOMPARE(runner().events().first().eventType, QStringLiteral("stepStarted"));
    QCOMPARE(stepStarted.value("stepId"), QVariant("S7"));
    QCOMPARE(stepStarted.value("actionsNumber"), QVariant(1));
    QCOMPARE(stepStarted.value("actionId"), QVariant("A1"));
    QCOMPARE(stepStarted.value("isContinue"), QVariant(false));
    const QVariantList groups = stepStarted.value("toolsData").toList();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().toMap().value("role"), QVariant("tool"));
    QStringList fieldIds;
    for (const QVariant &field : groups.first().toMap().value("data").toList())
        fieldIds << field.toMap().value("fieldId").toString();
    QCOMPARE(fieldIds, (QStringList { "lowerLimit", "rawValue", "upperLimit" }));
    QCOMPARE(groups.first().toMap().value("data").toList().at(1).toMap().value("proximity"), QVariant("out"));
}

void TstStepAnalogInput::convertedReadingWithinTheLimitsCompletesTheStep()
{
    QVERIFY(startListening(stepMap({ analogAction(
        { { "convertValues", true }, { "paramA", 0.01 }, { "paramB", 4 }, { "saveIn", "pressure" } }) })));
    QCOMPARE(runner().eventTypes(), (QStringList { "stepStarted", "actionStarted", "actionReady" }));
    const QVariantMap targets = toolsData(runner().last("actionStarted"));
    QCOMPARE(targets.value("tool.lowerLimit.target"), QVariant("8 mA"));
    QCOMPARE(targets.value("tool.upperLimit.target"), QVariant("24 mA"));
    QCOMPARE(targets.value("tool.rawValue.target"), QVariant("mA"));
    QCOMPARE(runner().last("actionReady").returns, runner().last("actionStarted").returns);
    const auto listening = tool().last(QStringLiteral("startListening"));
    QCOMPARE(listening.parameters.value("channel"), QVariant("AI1"));
    QCOMPARE(listening.replyTimeout, 5000);

    // Below the limits: shown, and the step waits; a reading that is no number changes nothing.
    QCOMPARE(tool().push("startListening", { { "value", 300 }, { "lastValue", 300 } }), 1);
    QCOMPARE(tool().push("startListening", { { "value", "high" } }), 1);
    QCOMPARE(tool().push("startListening", { { "value", 1200 }, { "lastValue", 1200 } }), 1);
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(runner().eventTypes(),
        (QStringList { "stepStarted", "actionStarted", "actionReady", "actionChanged", "actionChanged",
            "updateSequenceParameters", "actionFinished", "stepFinished" }));
    const QList<StepRunner::Event> changes = runner().events("actionChanged");
    QCOMPARE(toolsData(changes.at(0)).value("tool.rawValue.target"), QVariant("7 mA"));
    QCOMPARE(toolsData(changes.at(0)).value("tool.rawValue.proximity"), QVariant("out"));
    QCOMPARE(toolsData(changes.at(1)).value("tool.rawValue.target"), QVariant("16 mA"));
    QCOMPARE(toolsData(changes.at(1)).value("tool.rawValue.proximity"), QVariant("in"));
    QCOMPARE(runner().last("updateSequenceParameters").returns, (QVariantMap { { "pressure", 16.0 } }));
    const QVariantMap finished = runner().last("actionFinished").returns;
    QCOMPARE(finished.value("status"), QVariant(2));
    QCOMPARE(finished.value("doneOk"), QVariant(true));
    QCOMPARE(finished.value("actionId"), QVariant("A1"));
    QCOMPARE(finished.value("results").toMap().value("extractedValue"), QVariant("16 mA"));
    QCOMPARE(runner().last("stepFinished").returns, finished);

    // A later reading within the limits is neither shown nor stored: the sequence keeps 16.
    QCOMPARE(tool().push("startListening", { { "value", 1500 }, { "lastValue", 1500 } }), 1);
    QVERIFY(m_bench.step().stop());
    QCOMPARE(runner().events("actionChanged").size(), 2);
    QCOMPARE(runner().events("updateSequenceParameters").size(), 1);
    // The runner's stop ends the listening at the tool.
    QVERIFY(tool().waitForRecords(QStringLiteral("stopListening")));
}

void TstStepAnalogInput::limitsAndTheirDisplay_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QString>("lowerText");
    QTest::addColumn<QString>("upperText");
    QTest::addColumn<int>("accepted");
    QTest::newRow("no limits") << -32767 << 32767 << QString("-" + c_infinity) << c_infinity << -30000;
    QTest::newRow("real extreme limits") << -32766 << 32766 << "-32766 mA" << "32766 mA" << 32766;
    QTest::newRow("a reading on the lower limit") << 400 << 2000 << "400 mA" << "2000 mA" << 400;
}

void TstStepAnalogInput::limitsAndTheirDisplay()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(QString, lowerText);
    QFETCH(QString, upperText);
    QFETCH(int, accepted);
    QVERIFY(startListening(stepMap({ analogAction({ { "lowerLimit", lower }, { "upperLimit", upper } }) })));
    const QVariantMap targets = toolsData(runner().last("actionStarted"));
    QCOMPARE(targets.value("tool.lowerLimit.target").toString(), lowerText);
    QCOMPARE(targets.value("tool.upperLimit.target").toString(), upperText);
    // The real limits' neighbours are outside; the given reading is inside.
    if (lower > -32767)
        QCOMPARE(tool().push("startListening", { { "value", lower - 1 } }), 1);
    QCOMPARE(tool().push("startListening", { { "value", accepted } }), 1);
    QVERIFY(runner().waitForEvent("stepFinished"));
    const QList<StepRunner::Event> changes = runner().events("actionChanged");
    QCOMPARE(changes.size(), lower > -32767 ? 2 : 1);
    QCOMPARE(toolsData(changes.last()).value("tool.rawValue.proximity"), QVariant("in"));
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(true));
    // Nothing is stored without "saveIn".
    QVERIFY(runner().events("updateSequenceParameters").isEmpty());
}

void TstStepAnalogInput::fallingConversionStillAccepts()
{
    // 400 → 16 and 2000 → 0: the converted limits are 0 to 16, not an empty range.
    QVERIFY(startListening(stepMap({ analogAction({ { "convertValues", true }, { "paramA", -0.01 }, { "paramB", 20 } }) })));
    QVariantMap targets = toolsData(runner().last("actionStarted"));
    QCOMPARE(targets.value("tool.lowerLimit.target"), QVariant("0 mA"));
    QCOMPARE(targets.value("tool.upperLimit.target"), QVariant("16 mA"));
    QCOMPARE(tool().push("startListening", { { "value", 1200 } }), 1);
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(toolsData(runner().last("actionChanged")).value("tool.rawValue.target"), QVariant("8 mA"));
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(true));
    QVERIFY(m_bench.step().tearDown());

    // A missing raw lower limit becomes a missing converted upper one.
    QVERIFY(startListening(stepMap({ analogAction(
        { { "convertValues", true }, { "paramA", -1.0 }, { "paramB", 0 }, { "lowerLimit", -40000 } }) })));
    targets = toolsData(runner().last("actionStarted"));
    QCOMPARE(targets.value("tool.lowerLimit.target"), QVariant("-2000 mA"));
    QCOMPARE(targets.value("tool.upperLimit.target").toString(), c_infinity);
}

void TstStepAnalogInput::skipsEndTheStepNotOk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("finalEvents");
    QTest::newRow("skipStep") << "skipStep" << QStringList { "actionFinished", "stepFinished" };
    QTest::newRow("skipAction") << "skipAction" << QStringList { "stepFinished" };
}

void TstStepAnalogInput::skipsEndTheStepNotOk()
{
    QFETCH(QString, command);
    QFETCH(QStringList, finalEvents);
    QVERIFY(startListening(stepMap({ analogAction() })));
    QCOMPARE(tool().push("startListening", { { "value", 100 } }), 1);
    QVERIFY(runner().waitForEvent("actionChanged"));
    // Another step's skip changes nothing; this step's ends it.
    runner().sendCommand(command, { { "stepId", "S8" }, { "actionId", "A1" } });
    runner().sendCommand(command, { { "stepId", "S7" }, { "actionId", "A1" } });
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(runner().eventTypes().mid(4), finalEvents);
    const QVariantMap finished = runner().last("stepFinished").returns;
    QCOMPARE(finished.value("doneOk"), QVariant(false));
    QCOMPARE(finished.value("status"), QVariant(4));
    QCOMPARE(finished.value("results").toMap().value("extractedValue"), QVariant(QString()));
    QCOMPARE(runner().events("stepFinished").size(), 1);
}

void TstStepAnalogInput::reworkExitEndsTheStepOk()
{
    QVERIFY(startListening(stepMap({ analogAction() }, { { "reworkMode", true } })));
    QCOMPARE(runner().last("stepStarted").returns.value("isContinue"), QVariant(true));
    runner().rework({ { "reworkMode", true } });
    runner().rework({ { "reworkMode", false }, { "finishStep", true } });
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(runner().eventTypes().mid(3), (QStringList { "actionFinished", "actionLeaved", "stepFinished" }));
    const QVariantMap finished = runner().last("actionLeaved").returns;
    QCOMPARE(finished.value("doneOk"), QVariant(true));
    QCOMPARE(finished.value("status"), QVariant(2));
    QCOMPARE(finished.value("results").toMap().value("extractedValue"), QVariant(QString()));
}

void TstStepAnalogInput::stepMapsThatCannotRunEndAtOnce_data()
{
    QTest::addColumn<QVariantList>("actions");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("empty channel") << QVariantList { analogAction({ { "channel", "" } }) } << QStringList { "tool" }
                                   << "ERROR: channel is empty";
    QTest::newRow("two actions") << QVariantList { analogAction(), analogAction({ { "id", "A2" } }) }
                                 << QStringList { "tool" } << "ERROR: actions number is incorrect";
    QTest::newRow("no action") << QVariantList {} << QStringList { "tool" } << "ERROR: actions number is incorrect";
    QTest::newRow("two tools") << QVariantList { analogAction() } << QStringList { "tool", "positioning" }
                               << "ERROR: Step does not contain tools";
}

void TstStepAnalogInput::stepMapsThatCannotRunEndAtOnce()
{
    QFETCH(QVariantList, actions);
    QFETCH(QStringList, roles);
    QFETCH(QString, logLine);
    LogCapture log;
    QVERIFY(m_bench.newStep().start(stepMap(actions), roles));
    QVERIFY(runner().waitForEvent("stepFinished"));
    QCOMPARE(runner().eventTypes(), (QStringList { "actionFinished", "stepFinished" }));
    QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(false));
    QCOMPARE(runner().last("stepFinished").returns.value("status"), QVariant(4));
    QVERIFY(log.contains(logLine));
    QVERIFY(m_bench.step().stop());
    QVERIFY(m_bench.tool().records(QStringLiteral("startListening")).isEmpty());
}

void TstStepAnalogInput::lostListeningEndsTheStepNotOk_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the tool refuses it") << true;
    QTest::newRow("the tool ends its order") << false;
}

void TstStepAnalogInput::lostListeningEndsTheStepNotOk()
{
    QFETCH(bool, refused);
    LogCapture log;
    if (refused) {
        // A tool that knows no "startListening" refuses it on the bus.
        const QUuid toolId = m_bench.bench().addTool(QStringLiteral("pickToLight"));
        const QUuid stepId = m_bench.bench().addStep(c_stepPluginId);
        QVERIFY(!toolId.isNull() && !stepId.isNull());
        StepRunner runner(stepId);
        QVERIFY(runner.initialize({ { "tool", toolId } },
            stepMap({ analogAction() }, { { "tools", QVariantMap { { "tool", toolId.toString() } } } })));
        QVERIFY(runner.start() != 0);
        QVERIFY(runner.waitForEvent("stepFinished"));
        QCOMPARE(runner.eventTypes().mid(3), (QStringList { "actionFinished", "stepFinished" }));
        QCOMPARE(runner.last("stepFinished").returns.value("doneOk"), QVariant(false));
        QCOMPARE(runner.last("stepFinished").returns.value("status"), QVariant(3));
        runner.stop();
        QVERIFY(runner.waitForEnd());
        QCOMPARE(runner.events("stepFinished").size(), 1);
        QVERIFY(m_bench.bench().remove(stepId));
        QVERIFY(m_bench.bench().remove(toolId));
    } else {
        QVERIFY(startListening(stepMap({ analogAction() })));
        QCOMPARE(tool().endOrders("startListening"), 1);
        QVERIFY(runner().waitForEvent("stepFinished"));
        QCOMPARE(runner().eventTypes().mid(3), (QStringList { "actionFinished", "stepFinished" }));
        QCOMPARE(runner().last("stepFinished").returns.value("doneOk"), QVariant(false));
        QCOMPARE(runner().last("stepFinished").returns.value("status"), QVariant(3));
        QVERIFY(m_bench.step().stop());
        QCOMPARE(runner().events("stepFinished").size(), 1);
    }
    QVERIFY(log.contains(QStringLiteral("startListening")));
}

void TstStepAnalogInput::continuedRunsReportContinue_data()
{
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<bool>("reported");
    QTest::newRow("fresh run") << QVariantMap {} << false;
    QTest::newRow("resumed inside the step") << QVariantMap { { "currentActionIndex", "A1" } } << true;
    QTest::newRow("rework") << QVariantMap { { "reworkMode", true } } << true;
    QTest::newRow("continue") << QVariantMap { { "isContinue", true } } << true;
}

void TstStepAnalogInput::continuedRunsReportContinue()
{
    QFETCH(QVariantMap, keys);
    QFETCH(bool, reported);
    QVERIFY(startListening(stepMap({ analogAction() }, keys)));
    QCOMPARE(runner().last("stepStarted").returns.value("isContinue"), QVariant(reported));
    QCOMPARE(runner().last("actionStarted").returns.value("isContinue"), QVariant(reported));
}

void TstStepAnalogInput::silenceIsFilledWithRunning()
{
    QVERIFY(startListening(stepMap({ analogAction() }), 1000));
    QVERIFY(runner().waitForEvent("running"));
    QCOMPARE(runner().last("running").returns, (QVariantMap { { "stepId", "S7" } }));
    QCOMPARE(runner().indexOf("running"), 3);
}

QTEST_MAIN(TstStepAnalogInput)
#include "tst_step_analog_input.moc"
