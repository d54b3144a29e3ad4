#pragma once

#include <d_abstract_command.h>

namespace KeyenceCameraTool {

/*!
 * "setProgram" of the Keyence camera: switches the sensor to "program"
 * with the frame "PW,<program>" (decimal, no leading zeros) and answers
 * "doneOk" true when the sensor's answer begins with "PW". An error answer
 * ("ER,PW,22"), any other text or no text gives false.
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

private:
    bool receiveAnswer(quint64 instructionId, const QVariantMap &reply);
};

} // namespace KeyenceCameraTool
