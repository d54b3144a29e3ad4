#pragma once

#include <tool_steps/d_tool_step_command.h>

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class QTimer;

namespace ToolBackupStep {

/*!
 * "startStep" of the tool-backup step, ended by "stopStep".
 *
 * Half a second after "stepStarted" the step asks its screwdriver (role
 * "tool") to "restore" {"filePath", "startPreset", "endPreset",
 * "loadControllerParams"}: the presets from the smaller to the larger of
 * "firstPreset" and "lastPreset", out of the file "backupFileName" of the
 * sequence's tool-backups folder ("toolBackupPath"). The step never opens
 * the file; the tool and its controller read it.
 *
 * Every reply's "statusData" goes to the operator's panel as "stepReturn":
 * "doneOk" 1 is progress, 2 ends the step OK (the tool's last "toolInfo"
 * and the file name as the results), 3 is a failure shown with "isError"
 * after which the step waits to be skipped. A missing file name or folder
 * is shown the same way and nothing is sent. A file name that would leave
 * the folder (a "..", an absolute path) is refused likewise: the name comes
 * with the sequence, and the tool would read whatever file it points at.
 *
 * A "restore" the bus reports as failed ends the step not OK with its
 * final report, rather than leave the run waiting. Any "skipStep" or
 * "skipAction" ends the whole step not OK.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DCmdStartStepToolBackup : public DToolStepCommand
{
    Q_OBJECT

public:
    //! How long after the start the "restore" goes out.
    static constexpr int c_startDelayMs = 500;

    DCmdStartStepToolBackup(const QVariantMap &parameters, QObject *parent);
    ~DCmdStartStepToolBackup() override;

    //! Reads the step map, sends "stepStarted" and starts the start timer.
    bool executeTheCommand() override;
    //! Stops the start timer, then finishes as the tool-step base does.
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool needsTool() const override;
    void toolLost() override;

private:
    //! Expiry of the start timer: checks the file name and folder, then sends "restore".
    void startRestore();
    //! Each reply of "restore": the tool's "statusData".
    bool rplRestore(quint64 instructionId, const QVariantMap &reply);
    //! "skipStep" or "skipAction": the step ends not OK.
    void cmdSkip();
    //! The final report: the action events of every action with an id, then "stepFinished".
    void finishTheStep();
    //! Shows \a message on the panel and logs it; the step then waits.
    void reportError(const QString &message);
    void stopStartTimer();

    QPointer<QTimer> m_startTimer;
    //! The tool's "toolInfo" of the last reply that carried one.
    QVariantMap m_backupResults;
    //! The tool reported the restore failed: an end of its order after that is no loss.
    bool m_restoreFailed = false;
};

} // namespace ToolBackupStep
