#include "d_cmd_setTriggerProgram.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdSetTriggerProgram::DCmdSetTriggerProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("SetTriggerProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Set the tightening program by its number"));
    declareAParameter(QStringLiteral("resetMode"), QStringLiteral("bool"), QStringLiteral("Reset program 15"), false);
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetTriggerProgram::DCmdSetTriggerProgram(QObject *parent)
    : DCmdSetTriggerProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetTriggerProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetTriggerProgram>(new DCmdSetTriggerProgram(parameters, parent()));
}

bool DCmdSetTriggerProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdSetTriggerProgram: the command is not available yet";
    return refuseQuendoCommand(*this);
}
