#pragma once

#include <d_abstract_command.h>

namespace BaumerCameraTool {

/*!
 * "setProgram" of the Baumer camera: selects the sensor's job "program"
 * with the frame "SJ" and the job in four upper-case hexadecimal digits
 * (program 10 gives SJ000A). The sensor answers with its status ("RS…");
 * "doneOk" is true only when that answer is readable and its active task
 * is the requested job. Another task (an unreadable answer counts as task
 * 0) is logged as "[Verisens camera] ERROR: cannot select program: <job>,
 * current program: <task>".
 */
class DCmdSetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);
    ~DCmdSetProgram() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The job selection frame of \a program.
    static QString frameOf(uint program);

private:
    bool receiveAnswer(quint64 instructionId, const QVariantMap &reply);

    int m_program = -1;
};

} // namespace BaumerCameraTool
