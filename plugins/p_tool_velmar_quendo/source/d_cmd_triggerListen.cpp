/*
 * Runs as a chain of device replies: the receive methods check "doneOk" and send the next
 * instruction, so the order of the steps is held by the callbacks and a few flags. The chain leads
 * from the prepared trigger program to its selection, then to the unlock and the event listening,
 * and ends when the event count changes. A stop can arrive between two replies; m_finishing then
 * turns the remaining replies into a countdown in m_pendingOnFinish, and the base's
 * commandFinish() is called when it reaches 0.
 */
#include "d_cmd_triggerListen.h"

#include "d_quendo_tool_device.h"
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
const int c_triggerProgram = 15;

} // namespace

DCmdTriggerListen::DCmdTriggerListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenTrigger"), QStringLiteral("stopTriggerListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen trigger state"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Trigger done"));
}

DCmdTriggerListen::DCmdTriggerListen(QObject *parent)
    : DCmdTriggerListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdTriggerListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdTriggerListen>(new DCmdTriggerListen(parameters, parent()));
}

bool DCmdTriggerListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint64 id = QuendoTool::sendToDevice(
        *this, QStringLiteral("SetTriggerProgram"), {}, DReplyCallback(this, &DCmdTriggerListen::receiveTriggerProgram));
    // Lets a stop know that this answer is still out; with id 0 no answer will come and there is
    // nothing to wait for.
    m_preparing = id != 0;
    return id != 0;
}

bool DCmdTriggerListen::receiveTriggerProgram(quint64 instructionId, const QVariantMap &reply)
{
    m_preparing = false;
    if (!reply.value(c_doneOk).toBool()) {
        abandon("the trigger program was not prepared", instructionId);
        // finishTheCommand() counted this answer among those it waits for, so a refusal has to be
        // counted off too.
        if (m_finishing)
            finishWhenSettled();
        return true;
    }
    m_triggerProgramWritten = true;
    if (m_finishing) {
        // Stopped while program 15 was being prepared: put it back as well,
        // the reset counted before the preparation's own answer is.
        resetTriggerProgram();
        finishWhenSettled();
        return true;
    }
    QuendoTool::sendToDevice(*this, QStringLiteral("setProgram"), { { QStringLiteral("program"), c_triggerProgram } },
        DReplyCallback(this, &DCmdTriggerListen::receiveProgram));
    return true;
}

bool DCmdTriggerListen::receiveProgram(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.value(c_doneOk).toBool()) {
        abandon("the trigger program was not selected", instructionId);
        return true;
    }
    // The stop has already ordered the lock; going on here would free the tool again.
    if (m_finishing)
        return true;
    QuendoTool::sendToDevice(*this, QStringLiteral("setLock"), { { QStringLiteral("lock"), 0 } },
        DReplyCallback(this, &DCmdTriggerListen::receiveUnlock));
    m_listenInstructionId = QuendoTool::sendToDevice(
        *this, QStringLiteral("listenEventsData"), {}, DReplyCallback(this, &DCmdTriggerListen::receiveEventData));
    return true;
}

bool DCmdTriggerListen::receiveUnlock(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.value(c_doneOk).toBool())
        abandon("the tool was not unlocked", instructionId);
    return true;
}

bool DCmdTriggerListen::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap event;
    const QuendoTool::MapEntry entry = QuendoTool::takeMap(reply, c_values, event, true);
    // A reply without "values" makes the callback fail, while one with another type is taken as
    // handled; takeMap() has logged either.
    if (entry != QuendoTool::MapEntry::Found)
        return entry == QuendoTool::MapEntry::NotAMap;
    if (m_triggered || m_abandoned || m_finishing)
        return true;
    const int count = event.value(QStringLiteral("eventCountNo")).toInt();
    // The first event only tells where the counter stands; the device
    // reports -1 until the controller's counter first moves, so a stored
    // -1 differs from the first real count. A repeated event (the bus's
    // keep-alive) has the same count and is no run.
    if (m_countRecorded && count >= 0 && count != m_lastEventCount) {
        // Set before the orders go out, so that later events are ignored and receiveLockState()
        // knows the lock belongs to a run. With counts 7, 7, 8 the first is recorded, the second
        // is a repeat and the third gets here.
        m_triggered = true;
        resetTriggerProgram();
        lockTool();
    }
    m_countRecorded = true;
    m_lastEventCount = count;
    return true;
}

void DCmdTriggerListen::lockTool()
{
    // The id is cleared so that a later lockTool() or abandon() does not stop the same instruction
    // twice.
    if (m_listenInstructionId != 0) {
        stopTheInstruction(m_listenInstructionId);
        m_listenInstructionId = 0;
    }
    // Only a lock that went out during the stop is counted, since a failed send brings no answer
    // to count off.
    if (QuendoTool::sendToDevice(*this, QStringLiteral("setLock"), { { QStringLiteral("lock"), 1 } },
            DReplyCallback(this, &DCmdTriggerListen::receiveLockState))
        != 0 && m_finishing)
        ++m_pendingOnFinish;
}

void DCmdTriggerListen::resetTriggerProgram()
{
    if (QuendoTool::sendToDevice(*this, QStringLiteral("SetTriggerProgram"), { { QStringLiteral("resetMode"), true } },
            DReplyCallback(this, &DCmdTriggerListen::receiveReset))
        != 0 && m_finishing)
        ++m_pendingOnFinish;
}

bool DCmdTriggerListen::receiveLockState(quint64 instructionId, const QVariantMap &reply)
{
    if (m_finishing) {
        if (!QuendoTool::confirmsLocked(reply))
            D_LOG(critical) << "ERROR: Tool not locked at the end of the trigger listening, instructionId ="
                            << instructionId;
        finishWhenSettled();
        return true;
    }
    if (!m_triggered)
        return true;
    if (QuendoTool::confirmsLocked(reply)) {
        // True then false makes the trigger a pulse: the result does not stay true after the run.
        commandUpdateResult(c_doneOk, true);
        commandUpdateResult(c_doneOk, false);
    } else {
        D_LOG(critical) << "ERROR: Tool not locked after trigger, instructionId =" << instructionId;
        commandUpdateResult(c_doneOk, false);
    }
    return true;
}

bool DCmdTriggerListen::receiveReset(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.value(c_doneOk).toBool())
        D_LOG(critical) << "ERROR: Trigger program reset failed, instructionId =" << instructionId;
    if (m_finishing)
        finishWhenSettled();
    return true;
}

void DCmdTriggerListen::abandon(const char *what, quint64 instructionId)
{
    D_LOG(critical) << "ERROR: Trigger listening abandoned:" << what << ", instructionId =" << instructionId;
    if (m_abandoned || m_finishing)
        return;
    m_abandoned = true;
    if (m_listenInstructionId != 0) {
        stopTheInstruction(m_listenInstructionId);
        m_listenInstructionId = 0;
    }
    if (m_triggerProgramWritten)
        resetTriggerProgram();
    commandUpdateResult(c_doneOk, false);
}

bool DCmdTriggerListen::finishTheCommand(bool &done)
{
    if (m_finishing) {
        // A second call: the stop's lock or reset itself failed, or the
        // answers are in. Nothing is left to wait for.
        return commandFinish(done);
    }
    // Must be set before lockTool() and resetTriggerProgram(), which count their orders only while
    // it is true.
    m_finishing = true;
    lockTool();
    if (m_triggerProgramWritten)
        resetTriggerProgram();
    // Program 15 may be rewritten still: its preparation's answer tells
    // whether it has to be put back.
    if (m_preparing)
        ++m_pendingOnFinish;
    // The base's finish stops every instruction still out: the lock and
    // the reset just sent must reach the controller first.
    if (m_pendingOnFinish == 0)
        return commandFinish(done);
    return true;
}

// With the preparation still out at the stop, the count starts at 2 (lock and preparation). The
// lock's answer makes it 1, the confirmed preparation adds the reset and is itself counted off (2,
// then 1), and the reset's answer brings 0.
void DCmdTriggerListen::finishWhenSettled()
{
    if (m_pendingOnFinish > 0)
        --m_pendingOnFinish;
    if (m_pendingOnFinish == 0) {
        bool done = false;
        commandFinish(done);
    }
}

} // namespace VelmarQuendoTool
