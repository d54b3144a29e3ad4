#pragma once

#include <camera_tool/d_camera_program_commands.h>

namespace BaumerCameraTool {

/*!
 * "getProgram" of the Baumer camera: asks the sensor's status with the
 * frame "GS" and answers "prog", the active task of the status answer. An
 * answer that is no readable status gives -1 and the critical line
 * "ERROR: Baumer camera 'getProgram' failed: <answer>": job 0 is a real
 * job, so an unreadable answer must not pass for it.
 */
class DCmdGetProgram : public CameraTool::DCameraGetProgram
{
    Q_OBJECT

public:
    DCmdGetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetProgram(QObject *parent);
    ~DCmdGetProgram() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    int programOf(const QString &answer) const override;
};

} // namespace BaumerCameraTool
