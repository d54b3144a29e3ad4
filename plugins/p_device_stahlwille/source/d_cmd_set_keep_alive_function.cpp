/*
 * Gathers the keep-alive parameters into one settings map and hands it to the driver through the
 * base's sendToDriver(). The serial ID has to be read first, since it becomes part of the frame.
 */
#include "d_cmd_set_keep_alive_function.h"

namespace StahlwilleDevice {

namespace {

const QString c_frame = QStringLiteral("frame");
const QString c_responseFrame = QStringLiteral("responseFrame");
const QString c_timeout = QStringLiteral("timeout");
const QString c_parallelListening = QStringLiteral("parallelListening");

} // namespace

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent)
    : DCmdLinkSetting(QStringLiteral("setKeepAliveFonction"), QStringLiteral("Set the keep alive function parameters"),
        parameters, parent)
{
    declareAParameter(c_frame, QStringLiteral("byAr"), QStringLiteral("Binary frame to send"));
    declareAParameter(c_responseFrame, QStringLiteral("byAr"), QStringLiteral("Expected NACK frame"));
    declareAParameter(c_timeout, QStringLiteral("int"), QStringLiteral("Keep alive timeout"), 5000);
    declareAParameter(c_parallelListening, QStringLiteral("bool"), QStringLiteral("Enable raw binary mode"), false);
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Command success status "), false);
}

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(QObject *parent)
    : DCmdSetKeepAliveFonction(QVariantMap(), parent)
{
}

bool DCmdSetKeepAliveFonction::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    // Only the frame to send gets the prefix: with m_serialId "A1" and "frame" "XY" the driver
    // receives "A1XY". The explicit QByteArray matters when Qt's string builder is enabled, as the
    // sum is then a builder expression and not a value for a QVariant.
    sendToDriver({
        { c_frame, QByteArray(m_serialId + getParameterValue(c_frame).toByteArray()) },
        { c_responseFrame, getParameterValue(c_responseFrame).toByteArray() },
        { c_timeout, getParameterValue(c_timeout).toInt() },
        { c_parallelListening, getParameterValue(c_parallelListening).toBool() },
    });
    // True means that the setting was handed on; whether the driver accepted it comes with its
    // reply.
    return true;
}

QSharedPointer<ICommand> DCmdSetKeepAliveFonction::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetKeepAliveFonction>(new DCmdSetKeepAliveFonction(parameters, parent()));
}

} // namespace StahlwilleDevice
