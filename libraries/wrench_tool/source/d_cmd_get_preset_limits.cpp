/*
 * Fetches a preset's torque limits in two steps: executeTheCommand() sends the request and
 * returns, and presetDataReceived() later turns the device's reply into the labelled result. The
 * base class does the sending and the checking of the reply; only the device key and the display
 * are chosen here.
 */
#include <wrench_tool/d_cmd_get_preset_limits.h>

namespace WrenchTool {

DCmdGetPresetLimits::DCmdGetPresetLimits(const QVariantMap &parameters, const QString &programParameter,
                                         QObject *parent)
    : DCmdGetPresetInfo(parameters, programParameter, parent)
{
}

DCmdGetPresetLimits::DCmdGetPresetLimits(const QString &programParameter, QObject *parent)
    : DCmdGetPresetLimits(QVariantMap(), programParameter, parent)
{
}

DCmdGetPresetLimits::~DCmdGetPresetLimits() = default;

QSharedPointer<ICommand> DCmdGetPresetLimits::clone(const QVariantMap &parameters)
{
    // The parameter name is handed on, so that the clone of a command built for "preset" does not
    // look under "prog".
    return QSharedPointer<DCmdGetPresetLimits>(new DCmdGetPresetLimits(parameters, programParameter(), parent()));
}

bool DCmdGetPresetLimits::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // True means only that the request is on its way; the result is set when the reply arrives.
    return requestPreset(QStringLiteral("pset_id"), DReplyCallback(this, &DCmdGetPresetLimits::presetDataReceived));
}

bool DCmdGetPresetLimits::presetDataReceived(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap limits;
    if (!readPresetData(reply, limits))
        return false;
    QVariantMap shown;
    // Without this test an empty preset would show two limits of 0.0. A preset with only
    // "torqueMin" 10.5 does show both labels, 10.5 and 0.0.
    if (!limits.isEmpty()) {
        // The limits are in the tool's own unit, which the judgement compares
        // its torque with: they are shown as they stand.
        shown.insert(qtTrId("GetPresetInfo_Torque_min"), limits.value(QStringLiteral("torqueMin")).toDouble());
        shown.insert(qtTrId("GetPresetInfo_Torque_max"), limits.value(QStringLiteral("torqueMax")).toDouble());
    }
    return commandUpdateResult(QStringLiteral("presetData"), shown);
}

} // namespace WrenchTool
