#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <QString>
#include <QVariantMap>

/*!
 * The command base of a step whose work hangs on one instruction to the
 * step's tool (role "tool"): the analog-input and measurement steps'
 * "startListening", the picking step's "startPicking".
 *
 * A tool instruction that ends while the step still needs it (an Error or
 * a missing acknowledgement at the bus, the tool ending its order) would
 * otherwise leave the run waiting for a "stepFinished" that never comes:
 * the base logs it at critical level with the instruction's name and calls
 * toolLost(), where the step sends its not-OK final report at once. An end
 * the step brought about itself (stopToolInstruction(), the runner's
 * "stopStep") or that comes once the step no longer needs the tool
 * (needsTool() false) is no loss.
 *
 * Everything runs on the plug-in instance's thread; nothing is locked.
 */
class DToolStepCommand : public DAbstractStepCommand
{
    Q_OBJECT

public:
    //! The reply time-out of the tool instruction.
    static constexpr int c_toolTimeoutMs = 5000;

    DToolStepCommand(const QString &description, const QVariantMap &parameters, QObject *parent);
    ~DToolStepCommand() override;

    /*!
     * Stops the tool instruction, then finishes as the frame does. The end
     * is left to a queued call: when the tool instruction failed, the base
     * calls this first and the step's final report goes out right after,
     * before the command ends. Always true.
     */
    bool finishTheCommand(bool &done) override;

protected:
    /*!
     * Sends \a name with \a parameters to the role "tool", its replies to
     * \a onReply. When it cannot be sent the tool counts as lost at once
     * (toolLost()). Returns its id, 0 when nothing was sent.
     */
    quint64 startToolInstruction(const QString &name, const QVariantMap &parameters, const DReplyCallback &onReply);
    //! The running tool instruction's id, 0 for none.
    quint64 toolInstructionId() const { return m_toolInstructionId; }
    //! Stops the tool instruction, if one runs: the step's own doing, no loss.
    void stopToolInstruction();

    //! Whether the step still needs its tool instruction; an end after its work is over is no loss.
    virtual bool needsTool() const = 0;
    //! The tool instruction was lost (already logged): the step ends not OK at once, its final report sent here.
    virtual void toolLost() = 0;

private:
    void onToolInstructionEnded(quint64 instructionId, bool doneOk);

    quint64 m_toolInstructionId = 0;
    QString m_toolInstructionName;
    //! The step ended its tool instruction itself.
    bool m_ownStop = false;
    //! finishTheCommand() was called; the command's end is on its way.
    bool m_finishing = false;
};
