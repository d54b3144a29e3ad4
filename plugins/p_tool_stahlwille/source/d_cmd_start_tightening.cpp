/*
 * Runs three device instructions as a chain of callbacks, in which the reply to one sends the next
 * and the last handler publishes the results. The device may answer an instruction more than once,
 * so m_programSent, m_unlockSent and m_reported let each handler act a single time and swallow the
 * repeats. The preset is kept in m_presetData from the first reply until the unlock is confirmed.
 * m_lastInstructionId follows the chain from the program setting to the unlock, so that each can
 * be stopped.
 */
#include "d_cmd_start_tightening.h"

#include "d_stahlwille_wrench.h"

namespace StahlwilleTool {

namespace {
const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_serialId = QStringLiteral("serialId");
constexpr int c_stepTimeoutMs = 3000;
} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString());
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), 0);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Tool"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Tool"));
    // Told apart from the two others, a failed unlock reaches the step as a failure.
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"));
}

DCmdStartTightening::DCmdStartTightening(QObject *parent)
    : DCmdStartTightening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartTightening>(new DCmdStartTightening(parameters, parent()));
}

// Built from the caller's parameter alone, not from a device reply. A value of 1, or the text "1",
// gives locked; 0, 2 or text that is no number gives unlocked.
QVariantMap DCmdStartTightening::lockingData(const QVariant &locking)
{
    const bool locked = locking.toUInt() == 1;
    return { { QStringLiteral("lockStatus"), locked ? QStringLiteral("locked") : QStringLiteral("unlocked") },
        { QStringLiteral("fasteningLocked"), locked }, { QStringLiteral("looseningLocked"), locked } };
}

// Shared by the preset lookup and the program setting, so both name the same program and wrench;
// m_serial must be read before the first call.
QVariantMap DCmdStartTightening::programParameters() const
{
    return { { c_program, getParameterValue(c_program) }, { c_serialId, m_serial } };
}

bool DCmdStartTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_serial = wrenchSerial(*this);
    const quint64 id = addInstruction(c_device, QStringLiteral("getPresetData"), programParameters(), c_stepTimeoutMs,
        DReplyCallback(this, &DCmdStartTightening::receivePresetData));
    return id != 0;
}

bool DCmdStartTightening::receivePresetData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_programSent)
        return true;
    m_presetData.clear();
    // A reply without cmd_success counts as a failed lookup: the preset stays empty and the chain
    // goes on.
    if (reply.value(QStringLiteral("cmd_success")).toBool())
        m_presetData = reply.value(c_presetData).toMap();
    // Set on the first reply, whatever it held, so a repeated lookup reply neither sends the
    // program again nor overwrites the preset.
    m_programSent = true;
    m_lastInstructionId = addInstruction(c_device, QStringLiteral("setProgram"), programParameters(), c_stepTimeoutMs,
        DReplyCallback(this, &DCmdStartTightening::receiveSetProgram));
    return true;
}

bool DCmdStartTightening::receiveSetProgram(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    // The wrench is unlocked whatever `locking` says, and whatever the program answer held.
    if (m_unlockSent)
        return true;
    m_unlockSent = true;
    // The device's program setting runs on after its answer, repeating it, until it is stopped.
    stopTheInstruction(m_lastInstructionId);
    // Replaces the id of the program setting, which is why that instruction is stopped first.
    m_lastInstructionId = addInstruction(c_device, QStringLiteral("setLock"),
        { { QStringLiteral("lock"), false }, { c_serialId, m_serial } }, c_stepTimeoutMs,
        DReplyCallback(this, &DCmdStartTightening::receiveLockingData));
    return true;
}

bool DCmdStartTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const WrenchOutcome outcome = WrenchOutcome::of(reply);
    // A reply with neither flag leaves the unlock running and is waited through; once an outcome
    // is reported, further replies are dropped.
    if (m_reported || !outcome.known())
        return true;
    m_reported = true;
    if (m_lastInstructionId != 0)
        stopTheInstruction(m_lastInstructionId);
    if (outcome.failed)
        // Incomplete, the results go out as they stand once the stopped unlock has ended.
        return commandUpdateResult(c_doneOk, false);
    // The three results go out in one update, so the caller receives doneOk together with the data
    // it confirms.
    return commandUpdateResults({ { c_lockingData, lockingData(getParameterValue(c_locking)) },
        { c_presetData, m_presetData }, { c_doneOk, true } });
}

} // namespace StahlwilleTool
