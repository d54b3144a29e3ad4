#pragma once

#include <tool_steps/d_listening_step_command.h>

#include <QString>
#include <QVariantMap>

namespace MeasurementStep {

/*!
 * "startStep" of the measurement step, ended by "stopStep".
 *
 * The step's single action describes one measurement: two limits, the
 * condition that judges a value against them ("EQU", "DIF", "IEQ", "SEQ",
 * "BTW"), a unit, a number of retries and optionally the sequence
 * parameter "saveIn" that receives an accepted value. The step asks its
 * measuring tool (role "tool") to listen, reads every new frame's
 * "eventData" {"value" as text, "frameId"} and judges it. An accepted
 * value completes the step; a failed one uses up a retry; with none left
 * the action ends failed and the step waits for a skip or its stop.
 *
 * The chart (MeasurementStatesMachine) only fixes the possible moves; the
 * entry handlers and the reply handler decide. Chart events are queued and
 * handled after the submitting code returns, in submission order.
 *
 * Once the action has ended, later frames are ignored: the sequence keeps
 * the value the step reported. A step map it cannot run (not exactly one
 * action or tool) ends at once with a not-OK final report and never
 * reaches the tool; a listening instruction that is lost ends the step
 * not OK.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DCmdStartStep : public DListeningStepCommand
{
    Q_OBJECT

public:
    DCmdStartStep(const QVariantMap &parameters, QObject *parent);
    ~DCmdStartStep() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Whether \a value meets \a condition against \a lower and \a upper (unknown codes judge as "BTW").
    static bool checkCondition(const QString &condition, double value, double lower, double upper);

protected:
    void toolLost() override;
    bool readAction(const Action &action) override;
    //! "stepStarted", "actionStarted", "actionReady", then "startListening".
    void onListeningEntered() override;
    //! The final report (unless the lost tool's went out).
    void stepDone() override;
    //! Skipped: ends the step, or, waiting in PsStepDone, reports again, now finished.
    void skip(const QString &command) override;
    bool isOver() const override { return false; }

private:
    //! The final report; "stepFinished" and TrStepFinished only when the step is over.
    void reportEnd();
    //! Each reply of "startListening": one frame.
    bool rplEventData(quint64 instructionId, const QVariantMap &reply);
    //! The translated "out of range" text with the last value.
    QString outOfRangeText() const;
    QVariantMap finalMap() const;

    QString m_condition;
    double m_lowerLimit = 0.0;
    double m_upperLimit = 0.0;
    double m_lastValue = 0.0;
    int m_lastFrameId = -1;
    int m_retriesLeft = 0;
    bool m_valueAccepted = false;
    bool m_skipped = false;
    bool m_toolLost = false;
    //! The lost tool's report went out; the chart still has to end.
    bool m_toolLostReported = false;
};

} // namespace MeasurementStep
