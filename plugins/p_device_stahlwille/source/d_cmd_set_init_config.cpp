#include "d_cmd_set_init_config.h"

namespace StahlwilleDevice {

DCmdSetInitConfig::DCmdSetInitConfig(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setInitConfig"), QStringLiteral("stopInitConfig"), parameters, parent)
{
}

DCmdSetInitConfig::DCmdSetInitConfig(QObject *parent)
    : DCmdSetInitConfig(QVariantMap(), parent)
{
}

bool DCmdSetInitConfig::executeTheCommand()
{
    return false;
}

QSharedPointer<ICommand> DCmdSetInitConfig::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetInitConfig>(new DCmdSetInitConfig(parameters, parent()));
}

} // namespace StahlwilleDevice
