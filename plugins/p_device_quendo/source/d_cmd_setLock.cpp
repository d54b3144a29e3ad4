#include "d_cmd_setLock.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLock"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock state of the screwdriver Driver Lock"));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("ui16"),
        QStringLiteral("Lock state (0: Unlock 1: Lock all directions 2: Lock Loosening 3: Lock Fastening)"),
        QString(QLatin1String("")));
    declareAResult(QStringLiteral("lockStatus"), QStringLiteral("strg"),
        QStringLiteral("Chaine de caracters indiquant l'etat du lock"));
    declareAResult(
        QStringLiteral("fasteningLocked"), QStringLiteral("bool"), QStringLiteral("Etat du lock en mode serrage"));
    declareAResult(
        QStringLiteral("looseningLocked"), QStringLiteral("bool"), QStringLiteral("Etat du lock en mode desserrage"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("lock done"));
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
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdSetLock: the command is not available yet";
    return refuseQuendoCommand(*this);
}
