#include "d_cmd_stop_tightening.h"

#include "d_stahlwille_wrench.h"

namespace StahlwilleTool {

namespace {
const QString c_lockStatus = QStringLiteral("lockStatus");
const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_lockTimeoutMs = 4000;
} // namespace

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_lockStatus, QStringLiteral("strg"), QStringLiteral("Locking status from Stahlwille"));
    // Told apart from the lock status, a failed lock reaches the step as a failure.
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"));
}

DCmdStopTightening::DCmdStopTightening(QObject *parent)
    : DCmdStopTightening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_serial = wrenchSerial(*this);
    m_lockInstructionId = addInstruction(c_device, QStringLiteral("setLock"),
        { { QStringLiteral("lock"), true }, { QStringLiteral("serialId"), m_serial } }, c_lockTimeoutMs,
        DReplyCallback(this, &DCmdStopTightening::receiveLockingData));
    // Nothing sent, nothing would ever answer: the run ends at once, undone.
    return m_lockInstructionId != 0;
}

bool DCmdStopTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const WrenchOutcome outcome = WrenchOutcome::of(reply);
    if (m_reported || !outcome.known())
        return true;
    m_reported = true;
    if (m_lockInstructionId != 0)
        stopTheInstruction(m_lockInstructionId);
    if (outcome.failed)
        // Incomplete, the results go out as they stand once the stopped lock has ended.
        return commandUpdateResult(c_doneOk, false);
    return commandUpdateResults({ { c_lockStatus, QStringLiteral("locked") }, { c_doneOk, true } });
}

} // namespace StahlwilleTool
