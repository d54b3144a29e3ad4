/*
 * Declares the lock order and leaves the whole exchange with the wrench to the base's
 * switchWrench().
 */
#include "d_cmd_set_lock.h"

namespace StahlwilleDevice {

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("setLock"), QStringLiteral("stopSetLock"), QStringLiteral("doneOk"), parameters,
                     parent)
{
    setDescription(QStringLiteral("Lock or unlock the Stahlwille device"));
    declareSerialId(QString(QLatin1String("")));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("bool"), QStringLiteral("True to lock, false to unlock"));
    declareOutcomeResults();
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
    // The base must have started the order before anything is sent, so a failed commandExecute()
    // skips the exchange. A true "lock" selects the first frame name, false the second.
    return commandExecute() && switchWrench(QStringLiteral("lock"), "LCK", "UCK");
}

} // namespace StahlwilleDevice
