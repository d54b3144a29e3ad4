#pragma once

#include <camera_tool/d_camera_program_commands.h>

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
class DCmdSetProgram : public CameraTool::DCameraSetProgram
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);
    ~DCmdSetProgram() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    QString frameOf(uint program) const override;
    bool takes(const QString &answer, int program) const override;
};

} // namespace BaumerCameraTool
