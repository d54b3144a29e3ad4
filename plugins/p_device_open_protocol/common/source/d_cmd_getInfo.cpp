/*
 * Declares the "getInfo" command: one parameter, the spindle, and the results for serial numbers,
 * tightening count and calibration date. The other constructor and clone() both end in the
 * constructor that makes these declarations, so a result added there appears in copies as well.
 * executeTheCommand() sets none of the results itself and returns false.
 */
#include "d_cmd_getInfo.h"

DCmdGetInfo::DCmdGetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get the connected device information"));
    declareAParameter(QStringLiteral("spindle_Id"), QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(
        QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("True when command has succeed"));
    declareAResult(
        QStringLiteral("ctrl_serial_nb"), QStringLiteral("strg"), QStringLiteral("Controller serial number"));
    declareAResult(QStringLiteral("tool_serial_nb"), QStringLiteral("strg"), QStringLiteral("Tool serial number"));
    declareAResult(
        QStringLiteral("nb_tightening"), QStringLiteral("ui32"), QStringLiteral("Total number of tightening"));
    declareAResult(QStringLiteral("calibration"), QStringLiteral("strg"),
        QStringLiteral("Las calibration date format YYYY-MM-DD:HH:MM:SS"));
}

DCmdGetInfo::DCmdGetInfo(QObject *parent)
    : DCmdGetInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetInfo::clone(const QVariantMap &parameters)
{
    // Only the new parameters and the parent are handed on; values held by this command do not
    // reach the copy from here.
    return QSharedPointer<DCmdGetInfo>(new DCmdGetInfo(parameters, parent()));
}

bool DCmdGetInfo::executeTheCommand()
{
    // Not served by this build: the order ends without results.
    commandExecute();
    return false;
}
