// The chart that a step command builds, starts and traces at construction,
// on the frame's test step linked in.

#include <d_cmd_start_test_step.h>
#include <utilities/logging/d_state_tracer.h>

#include <QSignalSpy>
#include <QtTest>

using FrameTestStep::DCmdStartTestStep;

class TstStepFrameChart : public QObject
{
    Q_OBJECT

private slots:
    void chartStartsInPsStartAndIsTraced();
    void startInputMovesToWaitingInputAndDoneToTheEnd();
};

void TstStepFrameChart::chartStartsInPsStartAndIsTraced()
{
    const int tracersBefore = DStateTracer::liveCount();
    {
        DCmdStartTestStep command(nullptr);
        QVERIFY(command.chart());
        QVERIFY(command.chart()->isRunning());
        QTRY_COMPARE(command.chart()->activeStateNames(), QStringList { QStringLiteral("PsStart") });
        // One tracer per state: "PsStart", "PsWorking", "PsWaitingInput", "PsStepDone", "Final_1".
        QCOMPARE(DStateTracer::liveCount() - tracersBefore, 5);
    }
    QCOMPARE(DStateTracer::liveCount(), tracersBefore);
}

void TstStepFrameChart::startInputMovesToWaitingInputAndDoneToTheEnd()
{
    DCmdStartTestStep command(nullptr);
    QTRY_COMPARE(command.chart()->activeStateNames(), QStringList { QStringLiteral("PsStart") });
    command.chart()->submitEvent(QStringLiteral("TrStartInput"));
    QTRY_VERIFY(command.chart()->isActive(QStringLiteral("PsWaitingInput")));
    QVERIFY(command.chart()->isActive(QStringLiteral("PsWorking")));
    // The done state's handler reports and moves on to the final state.
    QSignalSpy finished(command.chart().data(), &QScxmlStateMachine::finished);
    command.chart()->submitEvent(QStringLiteral("TrStepDone"));
    QVERIFY(finished.wait());
}

QTEST_GUILESS_MAIN(TstStepFrameChart)
#include "tst_step_frame_chart.moc"
