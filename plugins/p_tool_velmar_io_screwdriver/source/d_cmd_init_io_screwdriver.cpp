/*
 * Locks the tool by one write to the "lock" output and reports whether the device confirmed it.
 * executeTheCommand records the state, finds the channel and sends the level; cbSetValuesReply
 * later turns the device's reply into "doneOk". Without a linked channel there is no reply to wait
 * for, so executeTheCommand answers and ends the command itself.
 */
#include "d_cmd_init_io_screwdriver.h"

#include "d_io_screwdriver_lock.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_outputs.h>
#include "p_tool_velmar_io_screwdriver.h"

namespace IoScrewdriverTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init io screwdriver"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *tool = qobject_cast<PToolVelmarIoScrewdriver *>(parent());
    if (!tool) {
        D_LOG(critical) << "DCmdInit::executeTheCommand: parent cast to PToolVelmarIoScrewdriver failed";
        return false;
    }
    // This comes before the channel is looked up, so the recorded state does not prove that the
    // output was driven; "doneOk" tells that.
    tool->setProperty(QStringLiteral("locking"), 1, false);
    // An active-high lock is locked by level 0, an active-low one by level 1.
    const QString lock = getLinkedChannel(c_lockChannel);
    if (lock.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(unlinkedLockText(*this));
        commandUpdateResult(c_doneOk, false);
        // With no instruction to wait for, nothing else would end the order.
        bool finished = false;
        commandFinish(finished);
        return true;
    }
    // The inverse of the active level locks the tool.
    const bool lockedLevel = !isActiveHigh(*this, c_lockChannel);
    // Nothing sent means nothing would ever end the command.
    return sendLockLevel(*this, lock, lockedLevel, DReplyCallback(this, &DCmdInit::cbSetValuesReply)) != 0;
}

bool DCmdInit::cbSetValuesReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    // This is the one place where "doneOk" can become true. A refused write is still answered,
    // with false, so the caller gets a result either way.
    const bool locked = GpioTool::writeConfirmed(reply);
    if (!locked)
        D_LOG(critical) << "ERROR: The device did not take the lock level: the tool may not be locked";
    return commandUpdateResult(c_doneOk, locked);
}

} // namespace IoScrewdriverTool
