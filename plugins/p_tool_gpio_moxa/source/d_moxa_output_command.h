#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioMoxaTool {

/*!
 * The base of the commands that write one output of the unit ("setValue",
 * "switchValue"): the result "doneOk" and the handler of the unit's answer
 * to a write, which sets it. A reply whose "doneOk" is false is a failed
 * write; one without "doneOk" counts as done, as the unit's answers need
 * not carry it.
 */
class DMoxaOutputCommand : public DAbstractCommand
{
    Q_OBJECT

protected:
    DMoxaOutputCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);

    //! Declares the result "doneOk", false by default.
    void declareDoneOk();
    //! Sends \a instruction with \a parameters to the unit, its answer setting "doneOk"; false when nothing left.
    bool sendWrite(const QString &instruction, const QVariantMap &parameters);
    //! Sends \a instruction with \a parameters to the unit, its answer going to the results as it stands.
    bool sendUnanswered(const QString &instruction, const QVariantMap &parameters);

    //! The time-out of every instruction to the unit.
    static constexpr int c_unitTimeoutMs = 4000;

private:
    bool rplDone(quint64 instructionId, const QVariantMap &reply);
};

} // namespace GpioMoxaTool
