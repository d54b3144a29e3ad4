/*
 * Looks a program up in the "programList" property of the parent device and converts the matching
 * record with HaitorProgram::presetOf. It depends on a listing having filled that property
 * earlier; before that the search finds nothing. The whole run, lookup and finish, happens in one
 * call.
 */
#include "d_cmd_getPresetData.h"

#include "d_haitor_program.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_haitor.h"

namespace HaitorDevice {

namespace {
const QString c_progId = QStringLiteral("progId");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_presetData = QStringLiteral("presetData");
} // namespace

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Get the configuration of a preset from the stored program list"));
    declareAParameter(c_progId, QStringLiteral("uint"), QStringLiteral("The id of the program"), 1);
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
    // The list lives on the device, so the command works only with a PDeviceHaitor as parent; with
    // another parent it returns false.
    auto *device = qobject_cast<PDeviceHaitor *>(parent());
    if (!commandExecute() || !device)
        return false;
    const int progId = getParameterValue(c_progId).toInt();
    const QVariantList programs = device->getProperty(QStringLiteral("programList")).toList();
    // The failure answer is prepared first and replaced on a match, so both results are written
    // whichever way the search ends.
    QVariantMap results { { c_cmdSuccess, false }, { c_presetData, QVariantMap() } };
    bool found = false;
    for (const QVariant &program : programs) {
        const QVariantMap record = program.toMap();
        // The first record with the id wins. Listed records are numbered from 1, so the default id
        // of 1 picks the first one.
        if (record.value(c_progId).toInt() == progId) {
            results = { { c_cmdSuccess, true },
                { c_presetData, HaitorProgram::presetOf(record, HaitorProgram::PresetRule::StoredList) } };
            found = true;
            break;
        }
    }
    if (!found)
        D_LOG(critical) << "Program ID not found in stored list:" << progId;
    commandUpdateResults(results);
    bool done = true;
    // An unknown id still finishes the run normally; the requester learns of it from
    // "cmd_success".
    return commandFinish(done);
}

} // namespace HaitorDevice
