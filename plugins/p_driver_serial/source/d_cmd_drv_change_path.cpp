/*
 * Defines the command by declarations alone: the constructor names the instruction, its forwarded
 * parameters and its outcome, and execution is left to the DCmdDrvForward base.
 */
#include "d_cmd_drv_change_path.h"

namespace SerialDriver {

DCmdDrvChangePath::DCmdDrvChangePath(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvForward(QStringLiteral("changeDevicePath"), Result::WholeAnswer, parameters, parent)
{
    setDescription(QString(QLatin1String("Change device path and reconnect with same parameters")));
    // No default is passed for the path, unlike the two flags below, which fall back to false.
    declareForwarded(QStringLiteral("devicePath"), QStringLiteral("str"), QStringLiteral("New device path"));
    declareForwarded(QStringLiteral("rawMode"), QStringLiteral("bool"), QStringLiteral("Enable raw binary mode"), false);
    declareForwarded(QStringLiteral("parallelListening"), QStringLiteral("bool"), QStringLiteral("Enable raw binary mode"),
        false);
    declareOutcome(QStringLiteral("results"), QStringLiteral("varM"), QStringLiteral("Connection results"));
}

DCmdDrvChangePath::DCmdDrvChangePath(QObject *parent)
    : DCmdDrvChangePath(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvChangePath::clone(const QVariantMap &parameters)
{
    // The new command gets this one's parent but only the parameters passed in; values held here
    // are not carried over.
    return QSharedPointer<DCmdDrvChangePath>(new DCmdDrvChangePath(parameters, parent()));
}

} // namespace SerialDriver
