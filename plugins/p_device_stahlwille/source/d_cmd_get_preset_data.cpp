/*
 * Looks up one preset by program number in the "presets" map and returns it with derived entries
 * added. The command works entirely from its parameter values and gives its result within
 * executeTheCommand(), with no reply to wait for. completedPreset() does the deriving, and
 * labelNumber() formats the numbers for its label.
 */
#include "d_cmd_get_preset_data.h"

namespace StahlwilleDevice {

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_presetData = QStringLiteral("presetData");

//! At most six significant digits, a point, no trailing zeros: 25.5, 60, 1.23457e+06.
QString labelNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Get the configuration of a preset in the config file"));
    declareAParameter(QStringLiteral("program"), QStringLiteral("uint"), QStringLiteral("The id of the preset"), 1);
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Success of the command"), false);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("the presets data"));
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
    if (!commandExecute())
        return false;
    // Going through an unsigned number normalises the key: "03" becomes "3", and text that is not
    // a number becomes "0".
    const QString key = QString::number(getParameterValue(QStringLiteral("program")).toUInt());
    const QVariantMap presets = getParameterValue(QStringLiteral("presets")).toMap();
    if (!presets.contains(key))
        return commandUpdateResults({ { c_cmdSuccess, false }, { c_presetData, QVariantMap() } });
    return commandUpdateResults(
        { { c_cmdSuccess, true }, { c_presetData, completedPreset(key, presets.value(key).toMap()) } });
}

// The preset is taken by value, so the insertions leave the configured map unchanged. Configured
// entries named like a derived one are overwritten.
QVariantMap DCmdGetPresetData::completedPreset(const QString &key, QVariantMap preset)
{
    preset.insert(QStringLiteral("presetNo"), key);
    // A missing or non-numeric entry reads as 0, which leaves out the label below but still gives
    // "targetAngle" or "torque" the value 0.
    const double angle = preset.value(QStringLiteral("angle")).toDouble();
    const double targetTorque = preset.value(QStringLiteral("targetTorque")).toDouble();
    if (angle > 0 && targetTorque > 0) {
        const QString degrees = labelNumber(angle) + QChar(0x00B0);
        const QString newtonMetres = labelNumber(targetTorque) + QStringLiteral("Nm");
        const bool angleFirst = preset.value(QStringLiteral("priority")).toString() == QLatin1String("angle");
        // Without both values no label is built, and a "torque_str" already in the configuration
        // stays as it was.
        preset.insert(QStringLiteral("torque_str"),
            angleFirst ? QStringLiteral("%1 (%2)").arg(degrees, newtonMetres)
                       : QStringLiteral("%1 (%2)").arg(newtonMetres, degrees));
    }
    preset.insert(QStringLiteral("targetAngle"), angle);
    // A target torque of 25.5 gives 2550 here, while the label keeps the unscaled 25.5.
    preset.insert(QStringLiteral("torque"), targetTorque * 100);
    return preset;
}

} // namespace StahlwilleDevice
