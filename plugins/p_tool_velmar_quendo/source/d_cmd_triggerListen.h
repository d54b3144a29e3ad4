#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace VelmarQuendoTool {

/*!
 * "listenTrigger" of the Quendo screwdriver (stop "stopTriggerListening"):
 * teaches a tightening point by one run of the screwdriver.
 *
 * Each step waits for the device's confirmation of the one before: the
 * trigger program is prepared ("SetTriggerProgram"), selected
 * ("setProgram" 15), and only then is the tool freed ("setLock" 0) and
 * its events listened to — a tool is never freed on another program. The
 * first event only records the controller's counter; the first later
 * event with another count (0 or more) is the run: the trigger program is
 * put back, the listening stopped and the tool locked again. Once the lock
 * is confirmed the caller gets "doneOk" true, then "doneOk" false.
 *
 * A step the device refuses ends the teaching with one "doneOk" false,
 * the tool left locked and the trigger program put back when it was
 * prepared. On the stop the tool is locked, and the trigger program put
 * back, before the command ends.
 */
class DCmdTriggerListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdTriggerListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdTriggerListen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;

private:
    bool receiveTriggerProgram(quint64 instructionId, const QVariantMap &reply);
    bool receiveProgram(quint64 instructionId, const QVariantMap &reply);
    bool receiveUnlock(quint64 instructionId, const QVariantMap &reply);
    bool receiveEventData(quint64 instructionId, const QVariantMap &reply);
    bool receiveLockState(quint64 instructionId, const QVariantMap &reply);
    bool receiveReset(quint64 instructionId, const QVariantMap &reply);

    //! Stops the listening, if it runs, and locks the tool.
    void lockTool();
    //! Puts the controller's program 15 back as it was before the teaching.
    void resetTriggerProgram();
    //! Ends the teaching after a refusal, with the tool locked and one "doneOk" false.
    void abandon(const char *what, quint64 instructionId);
    //! Ends the command once the stop's lock and reset have been answered.
    void finishWhenSettled();

    quint64 m_listenInstructionId = 0;
    bool m_finishing = false;
    int m_lastEventCount = -1;
    bool m_countRecorded = false;
    bool m_triggerProgramWritten = false;
    //! The trigger program's preparation not answered yet.
    bool m_preparing = false;
    bool m_triggered = false;
    bool m_abandoned = false;
    //! The stop's lock and reset not answered yet.
    int m_pendingOnFinish = 0;
};

} // namespace VelmarQuendoTool
