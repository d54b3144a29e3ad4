#pragma once

#include <step_frame/d_abstract_step_command.h>
#include <step_frame/d_step_input_combination.h>

#include <QMap>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class DMediaData;

namespace InputPollingStep {

/*!
 * "startStep" of the input-polling step (stopped by "stopStep"). It does
 * not hold the sequence: it opens one "startListening" per action on its
 * tool's inputs ("HL" and "LL" exchanged, "recurrentInterval" 100),
 * reports "stepInBackground", and the run goes on while it watches.
 * Whenever the inputs meet the step's "combination" ("AND", "OR", "XOR")
 * it asks the runner to abort the run ("stepEvent" {"eventType":
 * "abortSequence", "message", "title", "image"}); requests that come in
 * the first 1500 ms are held back and the last of them goes out then.
 *
 * A skip with the step's id, or the stop, sends the final report once:
 * every action with its input's last state "ON" or "OFF", then
 * "stepFinished" with "stepPollingFinished" true. A start without tools is
 * refused with "stepStarted" "errorOccurred" true; a listening that fails
 * ends the watch with the final report, "doneOk" false.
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
    //! Sends the final report unless it went already, then finishes the command.
    bool finishTheCommand(bool &done) override;

    //! The start delay during which abort requests are held back: 1500 ms.
    static constexpr int c_startDelayMs = 1500;

private:
    void cmdSkip(const QVariantMap &data);
    bool rplInputState(quint64 instructionId, const QVariantMap &reply);
    bool isCombinationMet() const;
    void sendPendingEvent();
    //! The action events, then the end of the polling; once per run.
    void stepDone();
    void sendPollingFinished();
    void stopAllInstructions();

    qint32 m_stepExecOrder = 0;
    quint32 m_numberOfActions = 0;
    DStepInputCombination::Mode m_combination = DStepInputCombination::CeAnd;
    bool m_nokOnActivation = true;
    DMediaData *m_mediaData = nullptr;
    QMap<quint64, bool> m_inputStates;
    QMap<QString, quint64> m_channels;
    QVariantMap m_pendingEvent;
    QTimer m_startDelay;
    //! The final report went out: a later skip or stop sends no second one.
    bool m_reported = false;
};

} // namespace InputPollingStep
