/*
 * Has the device select a tightening program and tells the step how that ended. sendExchange
 * raises the tool's busy flag and sends "setProgram"; the reply arrives in receiveSetProgram,
 * which lowers the flag and reports either a bare failure or the preset and locking data. While
 * the flag is up, other starts and stops of the same tool wait.
 */
#include "d_cmd_start_tightening.h"

#include "d_norbar_log.h"
#include <wrench_tool/d_wrench_values.h>

namespace NorbarTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
constexpr int c_deviceTimeoutMs = 3000;

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DLockingExchange(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString());
    // The default 0 makes a run without "locking" report an unlocked wrench.
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), 0);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Tool"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Tool"));
    // Declared so that a refused program can say so to the step.
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Program selected"));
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

bool DCmdStartTightening::sendExchange()
{
    // Raised before the instruction goes out, so that a run checking during the exchange already
    // finds the tool busy.
    raiseLockingBusy();
    // Passed on as received: the device checks the program's range.
    return addInstruction(QStringLiteral("device"), QStringLiteral("setProgram"),
               { { QStringLiteral("progId"), getParameterValue(c_program) } }, c_deviceTimeoutMs,
               DReplyCallback(this, &DCmdStartTightening::receiveSetProgram))
        != 0;
}

void DCmdStartTightening::toolFreedAfter(int attempts)
{
    logToolFreed(attempts);
}

bool DCmdStartTightening::receiveSetProgram(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    releaseLockingBusy();
    // Tested after the flag is lowered, so a refusal frees the tool too. A reply without
    // "cmd_success" counts as refused, even if it holds a preset.
    if (!reply.value(QStringLiteral("cmd_success")).toBool()) {
        reportOutcome(false);
        return true;
    }
    // The locking data comes from this run's own "locking" parameter, not from the reply: 1
    // reports locked, 0 unlocked. A reply without a preset gives an empty map.
    reportOutcome(true,
        { { c_lockingData, WrenchTool::lockingData(getParameterValue(c_locking)) },
            { c_presetData, reply.value(c_presetData).toMap() } });
    return true;
}

} // namespace NorbarTool
