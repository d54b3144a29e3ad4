/*
 * Forwards one switch to the driver by way of the base class, which also takes the reply. The
 * wrench itself is sent nothing from here.
 */
#include "d_cmd_set_parallel_listening.h"

namespace StahlwilleDevice {

namespace {

const QString c_parallelListening = QStringLiteral("parallelListening");

} // namespace

DCmdSetParallelListening::DCmdSetParallelListening(const QVariantMap &parameters, QObject *parent)
    : DCmdLinkSetting(QStringLiteral("setParallelListening"),
        QStringLiteral("Enable or disable parallel listening mode"), parameters, parent)
{
    declareAParameter(c_parallelListening, QStringLiteral("bool"), QStringLiteral("Enable parallel listening"), false);
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Command success status "), false);
}

DCmdSetParallelListening::DCmdSetParallelListening(QObject *parent)
    : DCmdSetParallelListening(QVariantMap(), parent)
{
}

bool DCmdSetParallelListening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    // toBool() fixes the type the driver sees, and the declared default makes an order without the
    // parameter switch the mode off.
    sendToDriver({ { c_parallelListening, getParameterValue(c_parallelListening).toBool() } });
    return true;
}

QSharedPointer<ICommand> DCmdSetParallelListening::clone(const QVariantMap &parameters)
{
    // The copy starts from the given parameters alone and shares this command's parent; a serial
    // ID already read here is not carried over.
    return QSharedPointer<DCmdSetParallelListening>(new DCmdSetParallelListening(parameters, parent()));
}

} // namespace StahlwilleDevice
