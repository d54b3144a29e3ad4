/*
 * Starts the controller's recurrent alarm reading with a single instruction and leaves the rest to
 * the base class, whose reply handler turns the values that come back into "ready".
 */
#include "d_cmd_listenEvents.h"

namespace BitSocketTrayTool {

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DTrayAlarmCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen events from the alarmOutput channel and master slave mode"));
    // The base constructor does not declare "ready" itself, so each alarm command has to do it.
    declareReady();
}

DCmdListenEvents::DCmdListenEvents(QObject *parent)
    : DCmdListenEvents(QVariantMap(), parent)
{
}

DCmdListenEvents::~DCmdListenEvents() = default;

QSharedPointer<ICommand> DCmdListenEvents::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenEvents>(new DCmdListenEvents(parameters, parent()));
}

bool DCmdListenEvents::executeTheCommand()
{
    if (!commandExecute())
        return false;
    return sendAlarmRead(QStringLiteral("startListening"));
}

} // namespace BitSocketTrayTool
