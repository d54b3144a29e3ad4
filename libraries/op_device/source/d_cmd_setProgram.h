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

    uint spindleId() const;
    //! Sets "cmd_success" false and returns false, for the callbacks' failure paths.
    bool fail();

    qint32 m_program = 0;
    bool m_isJob = true;
};

} // namespace OpDevice
