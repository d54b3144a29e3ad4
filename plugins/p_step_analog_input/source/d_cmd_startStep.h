#pragma once

#include <tool_steps/d_listening_step_command.h>

#include <QString>
#include <QVariantMap>

namespace AnalogInputStep {

/*!
 * "startStep" of the analog-input step, ended by "stopStep".
 *
 * The step's single action names one channel of the step's single tool
 * (role "tool"). The step asks the tool to listen to it ("startListening"
 * {"channel"}), turns each raw reading ("value") into a value (as it is,
 * or a × raw + b), shows it between its limits and completes on the first
 * reading within them, storing it in the sequence parameter "saveIn" when
 * one is named. A reading outside the limits is shown and the step keeps
 * waiting: it has no retries and no time limit of its own.
 *
 * The chart (AnalogInputStatesMachine) only fixes the possible moves; the
 * entry handlers and the reply handler decide. Chart events are queued and
 * handled after the submitting code returns, in submission order.
 *
 * Once the step is done, later readings are ignored: the value the
 * sequence holds is the one the step reported as accepted. A falling
 * conversion (a < 0) swaps the converted limits, so that a reading can be
 * accepted at all. A step map it cannot run (not exactly one action or
 * tool, an empty channel) ends at once with a not-OK final report and
 * never reaches the tool; a listening instruction that is lost ends the
 * step not OK, its action failed.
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

    //! The limits in converted units, each with its no-limit flag.
    struct Limits
    {
        double lower = 0.0;
        double upper = 0.0;
        bool noLower = false;
        bool noUpper = false;
    };
    /*!
     * The limits of the raw limits \a lowerRaw and \a upperRaw: −32767 or
     * less is no lower limit, 32767 or more no upper one; with \a convert
     * each is a × raw + b, and a falling conversion swaps them, each
     * no-limit flag going with its limit.
     */
    static Limits limitsOf(int lowerRaw, int upperRaw, bool convert, double a, double b);

protected:
    void toolLost() override;
    bool readAction(const Action &action) override;
    //! "stepStarted", "actionStarted", "actionReady", then "startListening" {"channel"}.
    void onListeningEntered() override;
    //! The final report (unless the lost tool's went out), then TrStepFinished.
    void stepDone() override;
    void skip(const QString &command) override;
    bool isOver() const override { return m_finalReportSent; }

private:
    //! Each reply of "startListening": one reading.
    bool rplEventData(quint64 instructionId, const QVariantMap &reply);
    //! "actionFinished" (not after "skipAction"), "actionLeaved" (after a rework exit), "stepFinished".
    void sendFinalReport();
    QVariantMap finalMap() const;

    QString m_channel;
    bool m_convertValues = false;
    double m_a = 0.0;
    double m_b = 0.0;
    Limits m_limits;
    double m_lastValue = 0.0;
    bool m_valueAccepted = false;
    bool m_actionSkipped = false;
    bool m_toolFailed = false;
    bool m_finalReportSent = false;
};

} // namespace AnalogInputStep
