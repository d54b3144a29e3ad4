#pragma once

#include <step_frame/d_abstract_step_command.h>
#include <step_frame/d_step_input_combination.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class DMediaData;
class QTimer;

namespace GpioStep {

/*!
 * "startStep" of the GPIO step (stopped by "stopStep"), for the two step
 * types "digitalInput" and "digitalOutput".
 *
 * An input step sends "startListening" {"channel", "edge": the action's
 * "condition"} to its GPIO tool for every action, the last one first, and
 * completes when the inputs meet the step's "combination" ("AND", "OR",
 * "XOR"), or in "non-blocking" mode once every channel reported; it
 * reports each input "ON" or "OFF" from its last level and may store the
 * levels, first action first, as a text of '1' and '0' in "saveIn".
 *
 * An output step waits for the sequence parameters (its "OUTPUT_STATE"),
 * then sends "setValue" (or "switchValue" for the state "SWITCH") for
 * every action, the first one first; once the tool confirmed the outputs
 * it records them in "OUTPUT_STATE", stores that, holds the outputs for
 * the step's "timeout" and reports each output.
 *
 * A start that cannot run (no tool, a type of neither kind) is refused
 * with "stepStarted" "errorOccurred" true; an instruction to the tool
 * that fails ends the step with its final report, "doneOk" false.
 */
class DCmdStartStep : public DAbstractStepCommand
{
    Q_OBJECT

public:
    explicit DCmdStartStep(const QVariantMap &parameters, QObject *parent = nullptr);
    explicit DCmdStartStep(QObject *parent = nullptr);
    ~DCmdStartStep() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    //! Stops the tool's instructions and finishes the command 500 ms later.
    bool finishTheCommand(bool &done) override;

private:
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);
    bool rplIoState(quint64 instructionId, const QVariantMap &reply);
    bool isCombinationMet() const;
    void stopAllInstructions();
    //! "stepStarted"; without actions the step ends at once (false).
    bool announceStart();
    void onInputEntered();
    void onOutputEntered();
    void stepDone();
    void finishTheStep();
    //! Records the confirmed outputs in the OUTPUT_STATE copy, under the tool key.
    void recordOutputStates();
    //! An instruction could not be sent or failed at the tool: the step ends not OK.
    void endOnToolFailure();
    bool isInput() const;
    QVariantMap startedReturns() const;

    QString m_type;
    quint32 m_numberOfActions = 0;
    qint32 m_timeoutValue = 0;
    QTimer *m_timeout = nullptr;
    QString m_saveIn;
    QString m_toolKey;
    DStepInputCombination::Mode m_combination = DStepInputCombination::CeAnd;
    bool m_nonBlocking = false;
    DMediaData *m_mediaData = nullptr;
    QVariantMap m_outputState;
    QMap<quint64, bool> m_values;
    QMap<quint64, bool> m_lastValues;
    QMap<QString, quint64> m_channels;
    bool m_skipped = false;
    bool m_reworkEnded = false;
    //! The final report went out.
    bool m_finished = false;
    //! The command's end is scheduled.
    bool m_finishing = false;
};

} // namespace GpioStep
