/*
 * Declares the "getPresetData" command, which is asked for a parameter set and a spindle and
 * describes its answer as a single map, "presetData". Declarations are made in one constructor,
 * which the other constructor and clone() reuse. Unlike "getDirection", it declares "spindle_Id"
 * whatever the plug-in flavour, and it declares no "cmd_success".
 */
#include "d_cmd_getPresetData.h"

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Get the direction in the current preset. 1=CW 2=CCW"));
    declareAParameter(
        QStringLiteral("pset_id"), QStringLiteral("uint"), QStringLiteral("The task number"), QVariant(1));
    declareAParameter(QStringLiteral("spindle_Id"), QStringLiteral("ui16"), QStringLiteral("Spindle id"), QVariant(1));
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"),
        QStringLiteral("Variant map containing parameter such as torque and target angle"));
}

DCmdGetPresetData::DCmdGetPresetData(QObject *parent)
    : DCmdGetPresetData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPresetData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetData>(new DCmdGetPresetData(parameters, parent()));
}

bool DCmdGetPresetData::executeTheCommand()
{
    // Not served by this build: the order ends without results.
    commandExecute();
    return false;
}
