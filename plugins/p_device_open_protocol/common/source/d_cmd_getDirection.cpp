/*
 * Declares what the "getDirection" command takes and gives back, in one constructor that the other
 * constructor and clone() both go through. Its parameter list depends on the plug-in flavour found
 * for the command: "spindle_Id" exists only for Stanley, so code that handles both flavours cannot
 * count on it. executeTheCommand() sets neither declared result itself and returns false.
 */
#include "d_cmd_getDirection.h"

#include "d_op_device_plugin.h"

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Get the direction in the current preset."));
    declareAParameter(
        QStringLiteral("pset_id"), QStringLiteral("uint"), QStringLiteral("The task number"), QVariant(1));
    // The generic controller's direction query addresses no spindle.
    if (DOpDevicePlugin::flavourOf(this) == DOpDevicePlugin::Flavour::Stanley)
        declareAParameter(
            QStringLiteral("spindle_Id"), QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(
        QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("True when command has succeed"));
    declareAResult(
        QStringLiteral("values"), QStringLiteral("bool"), QStringLiteral("true: loosening, false: tightening"));
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    // The copy goes through the constructor again with the same parent, so the flavour test runs
    // anew for it and "spindle_Id" is declared or left out by that test, not copied.
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

bool DCmdGetDirection::executeTheCommand()
{
    // Not served by this build: the order ends without results.
    commandExecute();
    return false;
}
