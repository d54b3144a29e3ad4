#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace BitSocketTrayTool {

/*!
 * A tray command that selects a program (a tray slot) on the tray
 * controller with its instruction "program": "doneOk" is the controller's
 * own verdict on the write, false when it gives none, so that a refused
 * selection never lets the operator take from the wrong slot.
 */
class DTrayProgramCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    DTrayProgramCommand(const QString &name, const QVariantMap &parameters, QObject *parent);
    ~DTrayProgramCommand() override;

protected:
    //! Sends "program" with \a program as it is; false when it cannot go out.
    bool sendProgram(const QVariant &program);

private:
    bool cbProgramReply(quint64 instructionId, const QVariantMap &reply);
};

/*!
 * A tray command that reads the controller's alarm channel "alarm" with
 * \a instruction ("getValues" once, or the recurrent "startListening") and
 * reports "ready", the negation of the single alarm value. A reply without
 * a one-value list is logged and sets nothing.
 */
class DTrayAlarmCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    DTrayAlarmCommand(const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent);
    ~DTrayAlarmCommand() override;

protected:
    //! Declares the result "ready".
    void declareReady();
    //! Sends \a instruction on the channel "alarm"; false when it cannot go out.
    bool sendAlarmRead(const QString &instruction);

private:
    bool cbValuesReply(quint64 instructionId, const QVariantMap &reply);
};

} // namespace BitSocketTrayTool
