/*
 * Ends a tightening by clearing the program and driving the lock output to its locked level.
 * executeTheCommand records program 0 and lock state 1 and then sends the level; cbSetValuesReply
 * reports "lockStatus" once the device has confirmed the write. The properties change first, so
 * they show the requested state even when the write fails.
 */
#include "d_cmd_stopTightening.h"

#include "d_io_screwdriver_lock.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_outputs.h>
#include "p_tool_velmar_io_screwdriver.h"

namespace IoScrewdriverTool {

namespace {

const QString c_lockStatus = QStringLiteral("lockStatus");

} // namespace

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_lockStatus, QStringLiteral("strg"), QStringLiteral("Locking status from io screwdriver"));
}

DCmdStopTightening::DCmdStopTightening(QObject *parent)
    : DCmdStopTightening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *tool = qobject_cast<PToolVelmarIoScrewdriver *>(parent());
    if (!tool)
        return false;
    // Program 0 takes the place of the finished one, so events sent from now on no longer carry
    // its number.
    tool->updateProperty(QStringLiteral("presetNo"), 0, true);
    tool->updateProperty(QStringLiteral("locking"), 1, true);
    const QString lock = getLinkedChannel(c_lockChannel);
    if (lock.isEmpty()) {
        // Refused: the order answers "doneOk" false, and no "lockStatus".
        D_LOG(critical) << qUtf8Printable(unlinkedLockText(*this));
        return false;
    }
    // The locked level is the inverse of the active one: 0 for an active-high lock, 1 for an
    // active-low one. A send that returns 0 makes the order fail here, as no reply would follow.
    const bool lockedLevel = !isActiveHigh(*this, c_lockChannel);
    return sendLockLevel(*this, lock, lockedLevel, DReplyCallback(this, &DCmdStopTightening::cbSetValuesReply)) != 0;
}

bool DCmdStopTightening::cbSetValuesReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0) {
        D_LOG(critical) << "ERROR: Invalid reply";
        return false;
    }
    // Without a confirmed write the command ends as not done and "lockStatus" is left out, so a
    // caller never reads "locked" for a tool that may still be free to run.
    if (!GpioTool::writeConfirmed(reply)) {
        D_LOG(critical) << "ERROR: The device did not take the lock level: the tool may not be locked";
        bool done = false;
        commandFinishUndone(done);
        return true;
    }
    return commandUpdateResult(c_lockStatus, QStringLiteral("locked"));
}

} // namespace IoScrewdriverTool
