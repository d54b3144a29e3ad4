/*
 * Declares the "setLock" command: a lock request for a spindle, answered by a status text, one
 * flag each for fastening and loosening, and "cmd_success". The constructor taking parameters
 * holds the declarations, and the other constructor and clone() pass through it.
 * executeTheCommand() sets none of these results itself and returns false.
 */
#include "d_cmd_setLock.h"

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLock"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock state of the Device"));
    // "lock" is declared without the extra value that "spindle_Id" gets below, so nothing here
    // supplies a lock state when the caller leaves it out.
    declareAParameter(
        QStringLiteral("lock"), QStringLiteral("ui16"), QStringLiteral("Use the cmd_screwdriver convention"));
    declareAParameter(QStringLiteral("spindle_Id"), QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(
        QStringLiteral("lockStatus"), QStringLiteral("strg"), QStringLiteral("String describing lock status"));
    declareAResult(
        QStringLiteral("fasteningLocked"), QStringLiteral("bool"), QStringLiteral("Lock status in fastening mode"));
    declareAResult(
        QStringLiteral("looseningLocked"), QStringLiteral("bool"), QStringLiteral("Lock status in loosening mode"));
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::executeTheCommand()
{
    // Not served by this build: the order ends without results.
    commandExecute();
    return false;
}
