#include "d_cmd_check_connection_with_serial.h"

namespace StahlwilleDevice {

DCmdCheckConnectionWithSerial::DCmdCheckConnectionWithSerial(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("checkConnectionWithSerial"), QStringLiteral("stopCheck"), parameters, parent)
{
}

DCmdCheckConnectionWithSerial::DCmdCheckConnectionWithSerial(QObject *parent)
    : DCmdCheckConnectionWithSerial(QVariantMap(), parent)
{
}

bool DCmdCheckConnectionWithSerial::executeTheCommand()
{
    return false;
}

QSharedPointer<ICommand> DCmdCheckConnectionWithSerial::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdCheckConnectionWithSerial>(new DCmdCheckConnectionWithSerial(parameters, parent()));
}

} // namespace StahlwilleDevice
