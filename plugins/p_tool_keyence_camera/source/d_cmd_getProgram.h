#pragma once

#include <d_abstract_command.h>

namespace KeyenceCameraTool {

/*!
 * "getProgram" of the Keyence camera: asks the sensor's program with the
 * frame "PR" and answers "prog". The answer "PR,<n>" gives n (0 when n is no
 * number); any other answer gives -1, logged with the answer's text as
 * "ERROR: Keyence camera 'getProgram' failed: <text>".
 */
class DCmdGetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetProgram(QObject *parent);
    ~DCmdGetProgram() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The program in the sensor's answer \a text, -1 when the answer is not "PR,<field>" (\a read false).
    static int programOf(const QString &text, bool *read = nullptr);

private:
    bool receiveAnswer(quint64 instructionId, const QVariantMap &reply);
};

} // namespace KeyenceCameraTool
