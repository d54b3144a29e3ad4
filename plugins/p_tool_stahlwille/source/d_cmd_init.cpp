/*
 * Chains up to three device instructions through callbacks: executeTheCommand() sends the first,
 * and each reply handler either waits on, sends the next step with sendStep() or ends the run with
 * conclude(). m_currentInstructionId names the one step whose replies count, so late replies of an
 * earlier step change nothing. m_sentInstructions keeps the ids still to be stopped, which may
 * include an earlier step that was left running.
 */
#include "d_cmd_init.h"

#include "d_stahlwille_wrench.h"
#include <utilities/logging/d_utilities_log.h>

namespace StahlwilleTool {

namespace {
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_serialId = QStringLiteral("serialId");
constexpr int c_stepTimeoutMs = 4000;
} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set initia values of a GPIO pin"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Read before the first sendStep(), which puts m_serial into the parameters of each step.
    m_serial = wrenchSerial(*this);
    if (m_serial.isEmpty())
        sendStep(QStringLiteral("setInitConfig"), { { QStringLiteral("mode"), QStringLiteral("clic") } },
            &DCmdInit::receiveInitConfig);
    else
        sendStep(QStringLiteral("checkConnectionWithSerial"), {}, &DCmdInit::receiveConnectionState);
    // Without a device nothing went out: the run ends at once, undone.
    return m_currentInstructionId != 0;
}

void DCmdInit::sendStep(
    const QString &name, QVariantMap parameters, bool (DCmdInit::*handler)(quint64, const QVariantMap &))
{
    parameters.insert(c_serialId, m_serial);
    m_currentInstructionId = addInstruction(c_device, name, parameters, c_stepTimeoutMs, DReplyCallback(this, handler));
    // An id of 0 stands for an instruction that was not sent, so there is nothing to stop later.
    if (m_currentInstructionId != 0)
        m_sentInstructions.append(m_currentInstructionId);
}

bool DCmdInit::receiveConnectionState(quint64 instructionId, const QVariantMap &reply)
{
    const WrenchOutcome outcome = WrenchOutcome::of(reply);
    if (!isCurrent(instructionId) || !outcome.known())
        return true;
    // Stopped before sendStep() replaces m_currentInstructionId with the id of the next step.
    stopStep(m_currentInstructionId);
    if (outcome.failed) {
        logNotConnected();
        return conclude(false);
    }
    sendStep(QStringLiteral("setInitConfig"), { { QStringLiteral("mode"), QStringLiteral("clic") } },
        &DCmdInit::receiveInitConfig);
    return true;
}

bool DCmdInit::receiveInitConfig(quint64 instructionId, const QVariantMap &reply)
{
    // If instruction 7 answers with neither flag, setLock goes out as, say, 8 while 7 still runs.
    // Further replies of 7 then fail this test, so the lock is not sent twice.
    if (!isCurrent(instructionId))
        return true;
    const WrenchOutcome outcome = WrenchOutcome::of(reply);
    if (outcome.known())
        stopStep(m_currentInstructionId);
    if (outcome.failed) {
        logNotConnected();
        return conclude(false);
    }
    sendStep(QStringLiteral("setLock"), { { QStringLiteral("lock"), true } }, &DCmdInit::receiveLockState);
    return true;
}

bool DCmdInit::receiveLockState(quint64 instructionId, const QVariantMap &reply)
{
    const WrenchOutcome outcome = WrenchOutcome::of(reply);
    if (!isCurrent(instructionId) || !outcome.known())
        return true;
    if (outcome.failed)
        D_LOG(critical) << "ERROR: The wrench" << m_serial << "could not be locked, orderId =" << getOrderId();
    return conclude(outcome.doneOk);
}

void DCmdInit::stopStep(quint64 instructionId)
{
    // removeAll() returns how many entries it took out, so a second call for the same id finds
    // none and sends no second stop.
    if (m_sentInstructions.removeAll(instructionId) > 0)
        stopTheInstruction(instructionId);
}

bool DCmdInit::conclude(bool doneOk)
{
    // A configuration step that moved on without its outcome still runs.
    const QList<quint64> running = m_sentInstructions;
    // The loop walks a copy because stopStep() removes ids from m_sentInstructions.
    for (const quint64 id : running)
        stopStep(id);
    // With no current step left, a reply that still arrives is ignored and cannot conclude the run
    // again.
    m_currentInstructionId = 0;
    commandUpdateResult(c_doneOk, doneOk);
    return true;
}

void DCmdInit::logNotConnected()
{
    D_PLAIN_LOG(info) << "Wrech tool " << getParametersSection(QStringLiteral("name")).toString() << " is not connected";
}

} // namespace StahlwilleTool
