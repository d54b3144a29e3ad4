/*
 * Readies the spindles in two stages: the program first, then lock and preset. receiveSetProgram()
 * collects the confirmations and starts the second stage through readyTheSpindles(). The lock and
 * preset answers may come in either order: each handler stores its result, sets its flag and calls
 * reportWhenComplete(), which reports "doneOk" true once both flags are set. finishTheCommand()
 * reports false when either is missing.
 */
#include "d_cmd_startTightening.h"

#include <op_tool/d_op_tool_device.h>
#include <utilities/logging/d_utilities_log.h>

namespace MultispindleTool {

using namespace OpTool;

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
const QString c_lockStatus = QStringLiteral("lockStatus");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_looseningLocked = 2;

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString(QLatin1String("")));
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), QVariant(c_looseningLocked));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Quendo"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Quendo"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Program selected, lock set and preset read"));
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

bool DCmdStartTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Without spindles no "setProgram" answer would arrive to start the second stage, so it is
    // started directly.
    if (Spindles::spindleCount(*this) == 0)
        return readyTheSpindles();
    return Spindles::sendToEverySpindle(*this, QStringLiteral("setProgram"),
        { { c_program, getParameterValue(c_program).toUInt() } },
        DReplyCallback(this, &DCmdStartTightening::receiveSetProgram), m_programStates);
}

bool DCmdStartTightening::receiveSetProgram(quint64 instructionId, const QVariantMap &reply)
{
    // An answer to an instruction this command does not await is logged and otherwise ignored; it
    // neither confirms a program nor fails the command.
    if (!m_programStates.isExpected(instructionId)) {
        D_LOG(critical) << "ERROR: recieved unknown instruction id";
        return true;
    }
    // A reply without "cmd_success" reads as false and therefore counts as a refusal.
    if (!reply.value(c_cmdSuccess).toBool()) {
        // The spindles stay locked: freed, they would run the program they had.
        D_LOG(critical) << "ERROR: Set program failed for instructionId =" << instructionId;
        // Needed only because finishTheCommand() takes a reference; its value is not used here.
        bool done = false;
        finishTheCommand(done);
        return true;
    }
    m_programStates.answer(instructionId, true);
    // With three spindles, the first two confirmations return here and the third starts the second
    // stage.
    if (m_programStates.state() != DSpindleAnswers::CeAwaited)
        return true;
    return readyTheSpindles();
}

bool DCmdStartTightening::readyTheSpindles()
{
    // The locks go out first: if they cannot be sent, the preset is not requested at all.
    if (!Spindles::sendToEverySpindle(*this, QStringLiteral("setLock"),
            { { QStringLiteral("lock"), getParameterValue(c_locking).toUInt() } },
            DReplyCallback(this, &DCmdStartTightening::receiveLockingData), m_lockStates))
        return false;
    const QVariantMap request { { QStringLiteral("preset"), getParameterValue(c_program) },
        { QStringLiteral("spindle_Id"), Spindles::spindleId(*this, 1) } };
    // A return value of 0 counts as a request that was not sent and makes the whole step fail.
    return OpToolDevice::send(*this, QStringLiteral("getPresetData"), request,
               DReplyCallback(this, &DCmdStartTightening::receivePresetData))
        != 0;
}

bool DCmdStartTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    // This outcome is returned only while answers are due; after the last one, the success of the
    // reports decides.
    const bool outcome = m_lockStates.answerLockStatus(instructionId, reply, QStringLiteral("unlocked"));
    const DSpindleAnswers::EnState state = m_lockStates.state();
    if (state == DSpindleAnswers::CeWaiting)
        return outcome;
    // One spindle still locked keeps the whole tool locked.
    QVariantMap lockingData = reply;
    // If spindle 1 answered "locked" and spindle 2 then "unlocked", the copied last reply says
    // "unlocked" and is corrected here. Its other entries stay those of spindle 2.
    if (state == DSpindleAnswers::CeOther)
        lockingData.insert(c_lockStatus, QStringLiteral("locked"));
    if (!commandUpdateResult(c_lockingData, lockingData))
        return false;
    m_lockingSet = true;
    return reportWhenComplete();
}

bool DCmdStartTightening::receivePresetData(quint64 instructionId, const QVariantMap &reply)
{
    const auto presetData = reply.constFind(c_presetData);
    // Tested before "cmd_success", so a failed read that carries no "presetData" is treated as a
    // format error.
    if (presetData == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // Unlike in receiveSetProgram(), a missing "cmd_success" is accepted here; only an explicit
    // false rejects the preset.
    if (reply.contains(c_cmdSuccess) && !reply.value(c_cmdSuccess).toBool()) {
        // Taken, not stored: a failed read's map is not the program's preset.
        D_LOG(critical) << "ERROR: Failure to retrieve preset data for instructionId =" << instructionId;
        // m_presetSet stays false, so this reply cannot lead to "doneOk" true.
        return true;
    }
    if (presetData->userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: Reply data format not managed";
        return false;
    }
    if (!commandUpdateResult(c_presetData, *presetData))
        return false;
    // Set only after the result is stored, so "doneOk" true never precedes the data it vouches
    // for.
    m_presetSet = true;
    return reportWhenComplete();
}

bool DCmdStartTightening::reportWhenComplete()
{
    // Returns true while one of the two is still missing, because waiting is not a failure.
    return !(m_lockingSet && m_presetSet) || commandUpdateResult(c_doneOk, true);
}

// m_finished limits the false report to the first call, since receiveSetProgram() may already have
// ended the command when another call arrives.
bool DCmdStartTightening::finishTheCommand(bool &done)
{
    // Whatever is missing — a program, a lock or the preset — the caller
    // must not take this tightening as started.
    if (!m_finished && !(m_lockingSet && m_presetSet))
        commandUpdateResult(c_doneOk, false);
    // Set before commandFinish(), so a nested call from there would not report again.
    m_finished = true;
    return commandFinish(done);
}

} // namespace MultispindleTool
