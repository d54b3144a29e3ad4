#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OpDevice {

/*!
 * "setProgram": makes the controller select the tightening program
 * "program" for its spindle "spindle_Id", never blindly.
 *
 * The command first asks the controller for the programs it holds (job
 * list, MID 30/31), selects the program (MID 38) only when it is in that
 * list, and answers "cmd_success" true once the controller accepted the
 * selection (MID 5). On the generic device the element's "opType" chooses
 * between jobs ("job") and parameter sets (MID 10/11, then MID 18), and
 * "ignoreSetProgram" in its "parameters" section makes the command succeed
 * without talking to the controller.
 *
 * The list is optional in Open Protocol: a controller that does not know
 * the list request (MID 0004 error 99), or whose list cannot be read, gets
 * the selection directly, and its own answer decides. A refusal answers
 * "cmd_success" false with "errDetails", the reason in the station's
 * language naming the program ("the controller does not hold program 9"),
 * and the log line says the same.
 */
class DCmdSetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveProgramList(quint64 instructionId, const QVariantMap &reply);
    bool receiveProgramSelected(quint64 instructionId, const QVariantMap &reply);

    //! Sends the selection of the program; true, whether or not it could be queued.
    bool selectProgram();
    uint spindleId() const;
    //! Sets "cmd_success" false with \a reason, and returns false, for the callbacks' failure paths.
    bool fail(const QString &reason = QString());
    //! "the controller does not hold program N", in the station's language.
    QString notHeldReason() const;

    qint32 m_program = 0;
    bool m_isJob = true;
};

} // namespace OpDevice
