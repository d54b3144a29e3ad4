/*
 * Declares one switch and one outcome; DCmdDrvForward sends the switch to the worker and reads
 * back "doneOk".
 */
#include "d_cmd_drv_set_parallel_listening.h"

namespace SerialDriver {

DCmdDrvSetParallelListening::DCmdDrvSetParallelListening(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvForward(QStringLiteral("setParallelListening"), Result::DoneOk, parameters, parent)
{
    setDescription(QString(QLatin1String("Enable or disable parallel listening mode")));
    // When true, the worker hands each frame to all listeners whatever their validators; when
    // false, only to those sharing the one validator it chose for that frame.
    declareForwarded(QStringLiteral("parallelListening"), QStringLiteral("bool"), QStringLiteral("Enable parallel listening"),
        false);
    declareOutcome(QStringLiteral("cmd_success"), QStringLiteral("bool"),
        QStringLiteral("Return true if parallel listening was set successfully"));
}

DCmdDrvSetParallelListening::DCmdDrvSetParallelListening(QObject *parent)
    : DCmdDrvSetParallelListening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSetParallelListening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSetParallelListening>(new DCmdDrvSetParallelListening(parameters, parent()));
}

} // namespace SerialDriver
