#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace CameraTool {

/*!
 * The base of a camera's "setProgram": sends the subclass's frame for the
 * parameter "program" (an unsigned number, 0 when missing) to the sensor and
 * answers "doneOk" with the subclass's reading of the sensor's answer.
 */
class DCameraSetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    ~DCameraSetProgram() override;

    bool executeTheCommand() override;

protected:
    DCameraSetProgram(const QVariantMap &parameters, QObject *parent);

    //! The frame that selects \a program.
    virtual QString frameOf(uint program) const = 0;
    //! Whether the sensor's \a answer says it took \a program.
    virtual bool takes(const QString &answer, int program) const = 0;

private:
    bool receiveAnswer(quint64 instructionId, const QVariantMap &reply);

    int m_program = -1;
};

/*!
 * The base of a camera's "getProgram": sends the frame \a frame to the
 * sensor and answers "prog", the subclass's reading of the sensor's answer.
 */
class DCameraGetProgram : public DAbstractCommand
{
    Q_OBJECT

public:
    ~DCameraGetProgram() override;

    bool executeTheCommand() override;

protected:
    DCameraGetProgram(const QString &frame, const QVariantMap &parameters, QObject *parent);

    //! The program in the sensor's \a answer; -1 when it cannot be read, which the subclass logs.
    virtual int programOf(const QString &answer) const = 0;

private:
    bool receiveAnswer(quint64 instructionId, const QVariantMap &reply);

    const QString m_frame;
};

} // namespace CameraTool
