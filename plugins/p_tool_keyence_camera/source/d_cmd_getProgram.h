#pragma once

#include <camera_tool/d_camera_program_commands.h>

namespace KeyenceCameraTool {

/*!
 * "getProgram" of the Keyence camera: asks the sensor's program with the
 * frame "PR" and answers "prog". The answer "PR,<n>" gives n (0 when n is no
 * number); any other answer gives -1, logged with the answer's text as
 * "ERROR: Keyence camera 'getProgram' failed: <text>".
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

} // namespace KeyenceCameraTool
