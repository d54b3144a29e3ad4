#include "d_cmd_getRegister.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdGetRegister::DCmdGetRegister(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getRegister"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(
        QStringLiteral("channel"), QStringLiteral("strg"), QStringLiteral("Channel name"), QString(QLatin1String("")));
    declareAResult(QStringLiteral("values"), QStringLiteral("vart"), QStringLiteral("Return register data values"));
}

DCmdGetRegister::DCmdGetRegister(QObject *parent)
    : DCmdGetRegister(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetRegister::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetRegister>(new DCmdGetRegister(parameters, parent()));
}

bool DCmdGetRegister::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdGetRegister: the command is not available yet";
    return refuseQuendoCommand(*this);
}
