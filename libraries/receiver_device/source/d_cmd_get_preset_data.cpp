/*
 * Answers a preset query from the command's own parameters, without any instruction to a driver.
 * executeTheCommand() hands the "presets" table and the wanted id to the static lookup(),
 * publishes the two results it gives and ends the order at once. lookup() keeps no state, so it
 * can be called without a running command.
 */
#include <receiver_device/d_cmd_get_preset_data.h>

namespace ReceiverDevice {

namespace {

const QString c_psetId = QStringLiteral("pset_id");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_presetData = QStringLiteral("presetData");

} // namespace

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Get the configuration of a preset in the config file"));
    declareAParameter(c_psetId, QStringLiteral("uint"), QStringLiteral("The id of the preset"), 1);
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Success of the command"), false);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("the presets data"));
}

DCmdGetPresetData::DCmdGetPresetData(QObject *parent)
    : DCmdGetPresetData(QVariantMap(), parent)
{
}

DCmdGetPresetData::~DCmdGetPresetData() = default;

QSharedPointer<ICommand> DCmdGetPresetData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetData>(new DCmdGetPresetData(parameters, parent()));
}

bool DCmdGetPresetData::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // A preset that is not found is still an answer: it shows as cmd_success = false in the
    // results, not as a failed command.
    const bool answered
        = commandUpdateResults(lookup(getParameterValue(QStringLiteral("presets")), getParameterValue(c_psetId)));
    // The answer is complete: nothing else is awaited.
    bool done = false;
    commandFinish(done);
    return answered;
}

QVariantMap DCmdGetPresetData::lookup(const QVariant &presets, const QVariant &psetId)
{
    const QVariantMap notFound { { c_cmdSuccess, false }, { c_presetData, QVariantMap() } };
    if (presets.userType() != QMetaType::QVariantMap && !presets.canConvert<QVariantMap>())
        return notFound;
    const QVariantMap table = presets.toMap();
    // The id becomes a number and then text again, so 3 and "3" both find the key "3", while a key
    // "03" is never matched.
    const auto entry = table.constFind(QString::number(psetId.toUInt()));
    if (entry == table.constEnd())
        return notFound;
    // Only the key decides: an entry that is no map counts as found, with an empty map as its
    // data.
    return { { c_cmdSuccess, true }, { c_presetData, entry->toMap() } };
}

} // namespace ReceiverDevice
