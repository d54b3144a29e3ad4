#include "d_cmd_setLockScreen.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdSetLockScreen::DCmdSetLockScreen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLockScreen"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock screen"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetLockScreen::DCmdSetLockScreen(QObject *parent)
    : DCmdSetLockScreen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLockScreen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLockScreen>(new DCmdSetLockScreen(parameters, parent()));
}

bool DCmdSetLockScreen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdSetLockScreen: the command is not available yet";
    return refuseQuendoCommand(*this);
}
