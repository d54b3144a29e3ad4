#include "d_cmd_resetAlarm.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdResetAlarm::DCmdResetAlarm(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("resetAlarm"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock state of the screwdriver Driver Lock"));
}

DCmdResetAlarm::DCmdResetAlarm(QObject *parent)
    : DCmdResetAlarm(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdResetAlarm::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdResetAlarm>(new DCmdResetAlarm(parameters, parent()));
}

bool DCmdResetAlarm::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdResetAlarm: the command is not available yet";
    return refuseQuendoCommand(*this);
}
