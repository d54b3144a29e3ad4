#include "d_cmd_set_screen_lock.h"

namespace StahlwilleDevice {

DCmdSetScreenLock::DCmdSetScreenLock(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("setScreenLock"), QString(), QStringLiteral("doneOk"), parameters, parent)
{
    setDescription(QStringLiteral("Lock or unlock the Stahlwille device screen"));
    declareSerialId(QString(QLatin1String("")));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("bool"),
                      QStringLiteral("True to lock (DKS), false to unlock (EKS)"));
    declareOutcomeResults();
}

DCmdSetScreenLock::DCmdSetScreenLock(QObject *parent)
    : DCmdSetScreenLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetScreenLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetScreenLock>(new DCmdSetScreenLock(parameters, parent()));
}

bool DCmdSetScreenLock::executeTheCommand()
{
    return commandExecute() && switchWrench(QStringLiteral("screenLock"), "DKS", "EKS");
}

void DCmdSetScreenLock::outcomeTold(bool success)
{
    Q_UNUSED(success)
    // Without a stop instruction nobody else would end the order or its listening.
    bool done = false;
    finishTheCommand(done);
}

} // namespace StahlwilleDevice
