/*
 * Sends one read of the alarm channel per execution; the base class declares and delivers the
 * "ready" result.
 */
#include "d_cmd_getAlarmStatus.h"

namespace BitSocketTrayTool {

DCmdGetValue::DCmdGetValue(const QVariantMap &parameters, QObject *parent)
    : DTrayAlarmCommand(QStringLiteral("getAlarmStatus"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Get the value of a GPIO pin"));
    declareReady();
}

DCmdGetValue::DCmdGetValue(QObject *parent)
    : DCmdGetValue(QVariantMap(), parent)
{
}

DCmdGetValue::~DCmdGetValue() = default;

QSharedPointer<ICommand> DCmdGetValue::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetValue>(new DCmdGetValue(parameters, parent()));
}

bool DCmdGetValue::executeTheCommand()
{
    // Has to succeed before anything is sent: on false, the controller gets no read.
    if (!commandExecute())
        return false;
    return sendAlarmRead(QStringLiteral("getValues"));
}

} // namespace BitSocketTrayTool
