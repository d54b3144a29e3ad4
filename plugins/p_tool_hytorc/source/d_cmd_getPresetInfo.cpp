/*
 * Asks the device for one preset and turns the answer into a map of translated labels and whole
 * numbers for display. The run has a single exchange: executeTheCommand() sends the request, and
 * receivePresetInfo() publishes the result and finishes the command, whether or not the device
 * delivered.
 */
#include "d_cmd_getPresetInfo.h"

#include "d_hytorc_values.h"
#include <utilities/logging/d_utilities_log.h>

namespace HytorcTool {

namespace {

const QString c_prog = QStringLiteral("prog");
const QString c_presetData = QStringLiteral("presetData");
const QString c_targetAngle = QStringLiteral("targetAngle");
constexpr int c_deviceTimeoutMs = 4000;

} // namespace

DCmdGetPresetInfo::DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Return the structured configuration of a HYTORC preset"));
    declareAParameter(c_prog, QStringLiteral("int"), QStringLiteral("The program ID"), QString(QLatin1String("")));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Formatted preset data values"));
}

DCmdGetPresetInfo::DCmdGetPresetInfo(QObject *parent)
    : DCmdGetPresetInfo(QVariantMap(), parent)
{
}

DCmdGetPresetInfo::~DCmdGetPresetInfo() = default;

QSharedPointer<ICommand> DCmdGetPresetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetInfo>(new DCmdGetPresetInfo(parameters, parent()));
}

bool DCmdGetPresetInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Passed on as received: the device checks it.
    const QVariant program = getParameterValue(c_prog, QVariant());
    // An instruction id of 0 means nothing was sent, and the command then reports that it did not
    // start.
    return addInstruction(QStringLiteral("device"), QStringLiteral("getPresetData"), { { QStringLiteral("progId"), program } },
               c_deviceTimeoutMs, DReplyCallback(this, &DCmdGetPresetInfo::receivePresetInfo))
        != 0;
}

bool DCmdGetPresetInfo::receivePresetInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.value(QStringLiteral("cmd_success")).toBool() && reply.contains(c_presetData)) {
        const QVariantMap preset = reply.value(c_presetData).toMap();
        QVariantMap shown;
        // An empty preset, or a value that is no map, still publishes a result: an empty map.
        if (!preset.isEmpty()) {
            // The keys are translated texts, so they change with the language and cannot serve as
            // fixed names. A torque of 1299 hundredths is shown as 12.
            shown.insert(qtTrId("GetPresetInfo_Target_torque"),
                wholeUnits(roundedInteger(preset.value(QStringLiteral("torque")))));
            // Without this check a preset lacking an angle would show a target of 0.
            if (preset.contains(c_targetAngle))
                shown.insert(qtTrId("GetPresetInfo_Target_Angle"), preset.value(c_targetAngle).toInt());
        }
        commandUpdateResult(c_presetData, shown);
    } else {
        D_LOG(critical) << "[HYTORC-TOOL] Failed to get preset info from device";
    }
    // finishTheCommand() takes its argument by reference, so a named variable is needed.
    bool done = false;
    return finishTheCommand(done);
}

} // namespace HytorcTool
