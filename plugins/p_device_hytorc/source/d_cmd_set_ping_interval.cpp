/*
 * Builds the ping interval setting from the caller's value, or from the default when that value is
 * unusable, and sends it through applySetting().
 */
#include "d_cmd_set_ping_interval.h"

namespace HytorcDevice {

DCmdSetPingInterval::DCmdSetPingInterval(const QVariantMap &parameters, QObject *parent)
    : DHcpSettingCommand(QStringLiteral("setPingInterval"), parameters, parent)
{
    setDescription(QStringLiteral("Set HYTORC tool PING interval (HCP-e)"));
    declareAParameter(QStringLiteral("interval"), QStringLiteral("int"), QStringLiteral("Ping interval in ms"),
                      defaultIntervalMs());
}

DCmdSetPingInterval::DCmdSetPingInterval(QObject *parent)
    : DCmdSetPingInterval(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetPingInterval::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetPingInterval>(new DCmdSetPingInterval(parameters, parent()));
}

bool DCmdSetPingInterval::executeTheCommand()
{
    if (!commandExecute())
        return false;
    bool ok = false;
    // The flag tells a failed conversion from a real number: text such as "abc", or digits too
    // large for an int, clears it and leads to the default.
    const int interval = getParameterValue(QStringLiteral("interval")).toInt(&ok);
    m_interval = ok && interval > 0 ? interval : defaultIntervalMs();
    // An interval of 300 gives "SET PING INTERVAL", a CR LF and "300"; -5 gives 150 on the second
    // line.
    return applySetting(QVariantMap(), QStringLiteral("SET PING INTERVAL\r\n%1").arg(m_interval));
}

} // namespace HytorcDevice
