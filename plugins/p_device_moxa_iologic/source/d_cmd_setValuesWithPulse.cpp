#include "d_cmd_setValuesWithPulse.h"

#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

DCmdSetValuesWithPulse::DCmdSetValuesWithPulse(const QVariantMap &parameters, QObject *parent)
    : DCmdSetValues(QStringLiteral("setBlink"), parameters, parent)
{
}

DCmdSetValuesWithPulse::DCmdSetValuesWithPulse(QObject *parent)
    : DCmdSetValuesWithPulse(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetValuesWithPulse::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetValuesWithPulse>(new DCmdSetValuesWithPulse(parameters, parent()));
}

void DCmdSetValuesWithPulse::logCritical(const QString &text)
{
    D_LOG(critical) << qUtf8Printable(text);
}

} // namespace MoxaIoLogicDevice
