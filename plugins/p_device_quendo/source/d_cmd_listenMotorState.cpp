#include "d_cmd_listenMotorState.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdListenMotorRun::DCmdListenMotorRun(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenMotorRunState"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAResult(QStringLiteral("isRunning"), QStringLiteral("bool"),
        QStringLiteral("Recieving events of the connected device and send a notification when the value changed"));
}

DCmdListenMotorRun::DCmdListenMotorRun(QObject *parent)
    : DCmdListenMotorRun(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenMotorRun::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenMotorRun>(new DCmdListenMotorRun(parameters, parent()));
}

bool DCmdListenMotorRun::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdListenMotorRun: the command is not available yet";
    return refuseQuendoCommand(*this);
}
