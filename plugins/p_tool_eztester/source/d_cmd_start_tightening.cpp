/*
 * Fetches the preset of the requested program from the device and leaves it, with the requested
 * lock, in the tool's properties, where the listening finds them. Execution merely sends the
 * request; everything is stored and reported when the reply arrives. Until then the listening goes
 * on with the earlier preset and lock.
 */
#include "d_cmd_start_tightening.h"

#include <utilities/logging/d_utilities_log.h>
#include <wrench_tool/d_wrench_values.h>
#include "p_tool_eztester.h"

namespace EzTesterTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
constexpr int c_presetTimeoutMs = 3000;

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString());
    // The default of 0 frees the tool when the caller names no locking state.
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), 0);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Tool"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Tool"));
}

DCmdStartTightening::DCmdStartTightening(QObject *parent)
    : DCmdStartTightening(QVariantMap(), parent)
{
}

DCmdStartTightening::~DCmdStartTightening() = default;

QSharedPointer<ICommand> DCmdStartTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartTightening>(new DCmdStartTightening(parameters, parent()));
}

// Returns false when the base refuses the execution or when no instruction id (0) comes back for
// the request.
bool DCmdStartTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Passed on as received: the device reads it as the preset's key.
    return addInstruction(QStringLiteral("device"), QStringLiteral("getPresetData"),
               { { QStringLiteral("pset_id"), getParameterValue(c_program) } }, c_presetTimeoutMs,
               DReplyCallback(this, &DCmdStartTightening::receivePsets))
        != 0;
}

bool DCmdStartTightening::receivePsets(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    auto *tool = qobject_cast<PToolEzTester *>(parent());
    // The properties belong to the tool, so without it the reply can be neither stored nor
    // answered.
    if (!tool) {
        D_LOG(critical) << "DCmdStartTightening::receivePsets: parent is not a PToolEzTester instance";
        return false;
    }
    QString torqueText;
    if (reply.value(QStringLiteral("cmd_success")).toBool()) {
        const QVariantMap preset = reply.value(c_presetData).toMap();
        tool->setProperty(QStringLiteral("virtualPresetNo"), getParameterValue(c_program).toUInt(), true);
        tool->setProperty(QStringLiteral("virtualPreset"), preset, true);
        // A successful reply with an empty preset leaves the text empty, yet the program number is
        // already stored. For a program other than 0 the listening then reports the missing limits
        // instead of judging.
        if (!preset.isEmpty())
            torqueText = QString(preset.value(QStringLiteral("torqueMin")).toString() + QStringLiteral(" - ")
                + preset.value(QStringLiteral("torqueMax")).toString());
    } else {
        // No preset: the listening judges against none rather than a stale one.
        tool->setProperty(QStringLiteral("virtualPresetNo"), 0, true);
        // Together with number 0 this reads as an empty map in the listening, which takes both
        // limits as 0.
        tool->setProperty(QStringLiteral("virtualPreset"), QVariant(), true);
    }
    // Outside the branches on purpose of effect: the lock follows the request whether or not the
    // device had a preset.
    const QVariantMap locking = WrenchTool::lockingData(getParameterValue(c_locking));
    tool->setProperty(QStringLiteral("lock"), locking.value(QStringLiteral("fasteningLocked")).toBool(), true);
    return commandUpdateResults({ { c_lockingData, locking },
        { c_presetData, QVariantMap { { QStringLiteral("torque_str"), torqueText } } } });
}

} // namespace EzTesterTool
