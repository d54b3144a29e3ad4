#include "d_cmd_setValues.h"

#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

DCmdSetValues::DCmdSetValues(const QVariantMap &parameters, QObject *parent)
    : DCmdSetValues(QStringLiteral("setValues"), parameters, parent)
{
}

DCmdSetValues::DCmdSetValues(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DMoxaPulseCommand(commandName, parameters, parent)
{
    declareCallerPulse();
}

DCmdSetValues::DCmdSetValues(QObject *parent)
    : DCmdSetValues(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetValues::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetValues>(new DCmdSetValues(parameters, parent()));
}

bool DCmdSetValues::executeTheCommand()
{
    return writeCallerPulse();
}

void DCmdSetValues::logCritical(const QString &text)
{
    D_LOG(critical) << qUtf8Printable(text);
}

} // namespace MoxaIoLogicDevice
