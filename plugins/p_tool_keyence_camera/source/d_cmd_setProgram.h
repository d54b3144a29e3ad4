#pragma once

#include <camera_tool/d_camera_program_commands.h>

namespace KeyenceCameraTool {

/*!
 * "setProgram" of the Keyence camera: switches the sensor to "program"
 * with the frame "PW,<program>" (decimal, no leading zeros) and answers
 * "doneOk" true when the sensor's answer begins with "PW". An error answer
 * ("ER,PW,22"), any other text or no text gives false.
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

} // namespace KeyenceCameraTool
