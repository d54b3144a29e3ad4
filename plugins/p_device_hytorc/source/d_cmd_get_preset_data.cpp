/*
 * Looks up one program in the listing kept as a property on the device instance and answers with
 * its preset. The whole run happens inside executeTheCommand(): past the two early exits, each
 * outcome goes through answer(), which sets both results and finishes the command. The listing is
 * only read here; DCmdListPrograms is what stores it.
 */
#include "d_cmd_get_preset_data.h"

#include <utilities/logging/d_utilities_log.h>
#include "hytorc_program.h"
#include "p_device_hytorc.h"

namespace HytorcDevice {

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Get the configuration of a preset from the stored HYTORC program list"));
    declareAParameter(QStringLiteral("progId"), QStringLiteral("uint"), QStringLiteral("The id of the program"), 1);
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Success of the command"),
                   false);
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"), QStringLiteral("the presets data"));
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
    PDeviceHytorc *device = qobject_cast<PDeviceHytorc *>(parent());
    if (!device)
        return false;

    const QVariant requested = getParameterValue(QStringLiteral("progId"));
    bool isNumber = false;
    // Text such as "abc" clears isNumber, and the test below also turns away 0 and negative ids,
    // since stored programs are numbered from 1.
    const int progId = requested.toInt(&isNumber);
    if (!isNumber || progId <= 0) {
        D_PLAIN_LOG(warning) << "[HYTORC-GET_PRESET] Invalid progId:" << requested;
        answer(false, QVariantMap());
        return true;
    }

    const QVariant stored = device->getProperty(HytorcProgram::listProperty());
    // An empty list passes this test and ends in the failure answer at the bottom, without a
    // warning.
    if (!stored.canConvert<QVariantList>()) {
        D_PLAIN_LOG(warning) << "[HYTORC-GET_PRESET] Invalid program list property type";
        answer(false, QVariantMap());
        return true;
    }
    const QVariantList list = stored.toList();
    for (const QVariant &element : list) {
        const QVariantMap entry = element.toMap();
        // Matches the id held in the entry, not its position. An entry without the key reads as 0
        // and cannot match, because progId is at least 1 here.
        if (entry.value(QStringLiteral("progId")).toInt() == progId) {
            answer(true, HytorcProgram::buildPresetData(entry));
            return true;
        }
    }
    answer(false, QVariantMap());
    return true;
}

void DCmdGetPresetData::answer(bool success, const QVariantMap &presetData)
{
    commandUpdateResults({ { QStringLiteral("cmd_success"), success }, { QStringLiteral("presetData"), presetData } });
    // finishTheCommand() takes its flag by reference, hence the named variable.
    bool done = true;
    finishTheCommand(done);
}

} // namespace HytorcDevice
