/*
 * Locks the wrench through one exchange with the device, under the busy flag of the shared locking
 * base. sendLock() raises the flag and sends the instruction; the reply releases it first and then
 * reports success or refusal.
 */
#include "d_cmd_stop_tightening.h"

namespace HytorcTool {

namespace {

const QString c_lockStatus = QStringLiteral("lockStatus");
constexpr int c_deviceTimeoutMs = 3000;

} // namespace

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DLockingExchange(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Stop tightening: Lock the tool"));
    declareAResult(c_lockStatus, QStringLiteral("strg"), QStringLiteral("Final tool locking status"));
    // Declared so that a refused lock can say so to the step.
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Tool locked"));
}

DCmdStopTightening::DCmdStopTightening(QObject *parent)
    : DCmdStopTightening(QVariantMap(), parent)
{
}

DCmdStopTightening::~DCmdStopTightening() = default;

QSharedPointer<ICommand> DCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::sendExchange()
{
    return sendLock();
}

bool DCmdStopTightening::sendLock()
{
    // The flag goes up before the instruction is sent, so that the reply finds it raised and can
    // release it.
    raiseLockingBusy();
    return addInstruction(QStringLiteral("device"), QStringLiteral("setLock"), { { QStringLiteral("lock"), true } },
               c_deviceTimeoutMs, DReplyCallback(this, &DCmdStopTightening::receiveLockingData))
        != 0;
}

bool DCmdStopTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    releaseLockingBusy();
    // The status is a fixed word that stands for the device's acceptance; it is not read from the
    // reply. A refusal passes no status on, so nobody is told "locked" for a wrench that refused.
    if (reply.value(QStringLiteral("cmd_success")).toBool())
        reportOutcome(true, { { c_lockStatus, QStringLiteral("locked") } });
    else
        reportOutcome(false);
    return true;
}

} // namespace HytorcTool
