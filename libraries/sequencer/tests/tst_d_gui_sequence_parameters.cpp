#include "running_sequence_fixture.h"

#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QtTest>

using RunningSequence = RunningSequenceFixture;
using namespace RunGraph;

namespace {
const QString c_handStep = QStringLiteral("handDriven");

QSharedPointer<QJsonObject> stationConfiguration()
{
    return QSharedPointer<QJsonObject>::create(
        QJsonObject { { "general", QJsonObject { { "workplace_name", "Station 4" } } },
            { "_hidden_", QJsonObject { { "userName", "alice" } } } });
}

QList<QJsonObject> nodesWithParameters()
{
    return { tab(QJsonArray(), { { "parameters", QJsonObject { { "LIMIT", "7" }, { "SERIAL_NUMBER", "general" } } } }),
        linkIn("A"), step("A", c_handStep, { "out" }), linkOut() };
}

//! A -> B -> switch W -> X -> out, and a loop C -> D -> C.
QList<QJsonObject> pathNodes()
{
    return { tab(), linkIn("A"), step("A", c_handStep, { "B" }), step("B", c_handStep, { "W" }),
        step("W", QStringLiteral("switch"), { "X", "out" }), step("X", c_handStep, { "out" }),
        step("C", c_handStep, { "D" }), step("D", c_handStep, { "C" }), step("E", c_handStep, { "out" }), linkOut() };
}
} // namespace

class TestDGuiSequenceParameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerRunMetaTypes(); }
    void publishedValuesAndBuiltIns();
    void withoutConfiguration();
    void stepsPathStopsAtASwitch();
    void stepsPathEdges();
    void skipToStep();
    void skipToStepRefusals_data();
    void skipToStepRefusals();
};

void TestDGuiSequenceParameters::publishedValuesAndBuiltIns()
{
    RunningSequence run(stationConfiguration());
    QVERIFY(run.load(nodesWithParameters()));
    run.sequence->setSerialNumber("SN1");
    run.sequence->setRawInput("raw-scan");

    run.sequence->sltUpdateSequenceParameters({ { "X", 1 } });
    const QVariantMap answer = run.sequence->sltUpdateSequenceParameters({ { "X", 2 }, { "SERIAL_NUMBER", "step" } });

    QCOMPARE(answer.value("X"), QVariant(2));
    QCOMPARE(answer.value("SEQUENCE_STATE"), QVariant(true));
    QCOMPARE(answer.value("LAST_STEP_STATE"), QVariant(true));
    QCOMPARE(answer.value("JOB_ID"), QVariant("tab1"));
    QCOMPARE(answer.value("JOB_NAME"), QVariant("Door"));
    QCOMPARE(answer.value("JOB_DESCRIPTION"), QVariant("Front door"));
    QCOMPARE(answer.value("JOB_VERSION"), QVariant("3"));
    QCOMPARE(answer.value("JOB_ID_INPUT"), QVariant("raw-scan"));
    QCOMPARE(answer.value("USER_NAME"), QVariant("alice"));
    QCOMPARE(answer.value("HALVO_NAME"), QVariant("Station 4"));
    QCOMPARE(answer.value("LIMIT"), QVariant("7"));
    // The sequence's own parameter wins over the built-in value and the published one.
    QCOMPARE(answer.value("SERIAL_NUMBER"), QVariant("general"));

    // Only the published values are kept.
    const QVariantMap kept = run.sequence->getSequenceData();
    QCOMPARE(kept, (QVariantMap { { "X", 2 }, { "SERIAL_NUMBER", "step" } }));

    // An empty publication still answers the whole set.
    const QVariantMap again = run.sequence->sltUpdateSequenceParameters({});
    QCOMPARE(again, answer);
}

void TestDGuiSequenceParameters::withoutConfiguration()
{
    RunningSequence run;
    QVERIFY(run.load(nodesWithParameters()));
    run.sequence->setSerialNumber("SN1");
    StationTest::LogCapture capture;

    const QVariantMap answer = run.sequence->sltUpdateSequenceParameters({ { "SERIAL_NUMBER", "step" } });

    QCOMPARE(capture.count("DGuiSequence::sltUpdateSequenceParameters: m_configMainObject is null"), 1);
    QVERIFY(!answer.contains("USER_NAME"));
    QVERIFY(!answer.contains("HALVO_NAME"));
    QVERIFY(!answer.contains("LIMIT"));
    QCOMPARE(answer.value("SERIAL_NUMBER"), QVariant("SN1"));
}

void TestDGuiSequenceParameters::stepsPathStopsAtASwitch()
{
    RunningSequence run;
    QVERIFY(run.load(pathNodes()));
    run.sequence->setCurrentNodeId("A");
    QCOMPARE(run.sequence->getStepsPath(), (QStringList { "Step B", "Step W" }));

    run.sequence->setCurrentNodeId("X");
    QCOMPARE(run.sequence->getStepsPath(), QStringList());
}

void TestDGuiSequenceParameters::stepsPathEdges()
{
    RunningSequence run;
    QVERIFY(run.load(pathNodes()));
    StationTest::LogCapture capture;

    QCOMPARE(run.sequence->getStepsPath(), QStringList());
    QCOMPARE(capture.count("ERROR: could not get step path, currentStepId is not valid"), 1);

    // A loop ends at the repeated step, which is the last entry.
    run.sequence->setCurrentNodeId("C");
    QCOMPARE(run.sequence->getStepsPath(), (QStringList { "Step D", "Step C" }));
    QCOMPARE(capture.count("ERROR: Infinite loop detected with stepId = "), 1);
}

void TestDGuiSequenceParameters::skipToStep()
{
    RunningSequence run;
    QVERIFY(run.load(pathNodes()));
    run.sequence->startNewSequence("SN1");
    run.sequence->start();
    QCOMPARE(run.sequence->getCurrentStepId(), QStringLiteral("A"));
    QSignalSpy skip(run.sequence.get(), &DGuiSequence::sigSkipStep);
    QSignalSpy started(run.sequence.get(), &DGuiSequence::sigStartStep);

    QCOMPARE(run.sequence->getStepsPath(), (QStringList { "Step B", "Step W" }));
    run.sequence->sltSkipToStep("Step W");
    QCOMPARE(skip.size(), 1);
    QCOMPARE(skip.first(), (QVariantList { "A", "Skipping to Step W" }));

    // When the skipped step ends, the walk goes to the target, not along the wire.
    run.sequence->sltStepFinished("A", { { "doneOk", false }, { "currentStepExecOrder", 1 } });
    QCOMPARE(started.last(), (QVariantList { "W", 2 }));
    QCOMPARE(run.sequence->steps()->m_items.at(1)->getStatus(), DAbstractGui::CeGsWaiting);

    // The path was used up: a second skip needs a new one.
    StationTest::LogCapture capture;
    run.sequence->sltSkipToStep("Step W");
    QCOMPARE(capture.count("ERROR: stepsPath map does not contain required keys"), 1);
}

void TestDGuiSequenceParameters::skipToStepRefusals_data()
{
    QTest::addColumn<bool>("computePath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("log");

    QTest::newRow("empty name") << true << ""
                                << "ERROR: stepName is empty";
    QTest::newRow("no path") << false << "Step B"
                             << "ERROR: stepsPath map does not contain required keys";
    QTest::newRow("unknown name") << true << "Step Q"
                                  << "' not found in names list";
}

void TestDGuiSequenceParameters::skipToStepRefusals()
{
    QFETCH(bool, computePath);
    QFETCH(QString, name);
    QFETCH(QString, log);

    RunningSequence run;
    QVERIFY(run.load(pathNodes()));
    run.sequence->setCurrentNodeId("A");
    if (computePath)
        run.sequence->getStepsPath();
    QSignalSpy skip(run.sequence.get(), &DGuiSequence::sigSkipStep);
    StationTest::LogCapture capture;

    run.sequence->sltSkipToStep(name);

    QVERIFY(skip.isEmpty());
    QCOMPARE(capture.count(log), 1);
    if (computePath) {
        // A failed skip keeps the path for another try.
        run.sequence->sltSkipToStep("Step B");
        QCOMPARE(skip.size(), 1);
    }
}

QTEST_MAIN(TestDGuiSequenceParameters)
#include "tst_d_gui_sequence_parameters.moc"
