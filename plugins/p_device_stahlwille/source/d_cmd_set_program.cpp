#include "d_cmd_set_program.h"

namespace StahlwilleDevice {

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setProgram"), QStringLiteral("stopSetProgram"), parameters, parent)
{
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

bool DCmdSetProgram::executeTheCommand()
{
    return false;
}

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

} // namespace StahlwilleDevice
