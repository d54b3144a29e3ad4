/*
 * Writes one short query and finishes at once, so success means that the command ran and says
 * nothing about the wrench answering.
 */
#include "d_cmd_keep_alive.h"

namespace HaitorDevice {

DCmdKeepAlive::DCmdKeepAlive(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("setKeepAlive"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("set Keep alive command"));
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Success"), false);
}

DCmdKeepAlive::DCmdKeepAlive(QObject *parent)
    : DCmdKeepAlive(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdKeepAlive::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdKeepAlive>(new DCmdKeepAlive(parameters, parent()));
}

bool DCmdKeepAlive::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Without a serial number nothing is written, yet the run goes on to the same successful
    // finish.
    if (!getParameterValue(QStringLiteral("serialId")).toString().isEmpty())
        writeText(QStringLiteral("DI:C"), false);
    commandUpdateResult(QStringLiteral("cmd_success"), true);
    bool done = true;
    return commandFinish(done);
}

// The run is over before an answer could matter, so lines are left unread and false is returned
// for each of them.
bool DCmdKeepAlive::takeLine(const QString &line)
{
    Q_UNUSED(line)
    return false;
}

} // namespace HaitorDevice
