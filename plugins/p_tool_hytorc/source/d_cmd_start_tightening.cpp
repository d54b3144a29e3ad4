/*
 * Prepares the wrench for tightening in two chained exchanges with the device: select the program,
 * then unlock. The reply to the first sends the second, and the reply to the second reports the
 * outcome, so the unlock is never requested for a program the device refused. The preset from the
 * first reply is held in a member until then. A busy flag from the shared locking base is raised
 * before the first instruction and spans both exchanges.
 */
#include "d_cmd_start_tightening.h"

#include <utilities/logging/d_utilities_log.h>

namespace HytorcTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_locked = QStringLiteral("locked");
constexpr uint c_lockedMode = 1;
constexpr int c_deviceTimeoutMs = 3000;

// Mode 1 gives "locked" with both directions true; 0, 2 or any other value gives "unlocked" with
// both false.
QVariantMap lockingData(uint locking)
{
    const QString status = locking == c_lockedMode ? c_locked : QStringLiteral("unlocked");
    const bool locked = status == c_locked;
    return { { QStringLiteral("lockStatus"), status }, { QStringLiteral("fasteningLocked"), locked },
        { QStringLiteral("looseningLocked"), locked } };
}

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DLockingExchange(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start tightening sequence: Select program and Unlock tool"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString(QLatin1String("")));
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), QVariant(int(0)));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Tool"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Tool"));
    // Declared so that a refused program or unlock can say so to the step.
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Program selected and tool unlocked"));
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
    return sendSetProgram();
}

void DCmdStartTightening::gaveUpWaiting()
{
    // The number of attempts is fixed text here; it does not follow a change to the waiting
    // itself.
    D_PLAIN_LOG(warning) << "[HYTORC-START] Tool still busy after 10 attempts. Aborting start.";
}

bool DCmdStartTightening::sendSetProgram()
{
    // Raised before sending, so the flag is already up when the reply arrives.
    raiseLockingBusy();
    // Passed on as received: the device reads it as the program's position.
    const QVariant program = getParameterValue(c_program, QVariant());
    return addInstruction(QStringLiteral("device"), QStringLiteral("setProgram"), { { QStringLiteral("progId"), program } },
               c_deviceTimeoutMs, DReplyCallback(this, &DCmdStartTightening::receiveSetProgram))
        != 0;
}

bool DCmdStartTightening::receiveSetProgram(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.value(c_cmdSuccess).toBool()) {
        D_PLAIN_LOG(warning) << "[HYTORC-START] Failed to set program";
        // No unlock follows a refused program, so the flag has to come down here.
        releaseLockingBusy();
        reportOutcome(false);
        return true;
    }
    // Kept for receiveLockingData(), which reports it with the locking data. A reply without a
    // preset leaves an empty map.
    m_presetData = reply.value(c_presetData).toMap();
    // The flag stays raised through the unlock: the exchange is not over.
    if (addInstruction(QStringLiteral("device"), QStringLiteral("setLock"), { { QStringLiteral("lock"), false } },
            c_deviceTimeoutMs, DReplyCallback(this, &DCmdStartTightening::receiveLockingData))
        == 0)
        reportOutcome(false);
    return true;
}

bool DCmdStartTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    releaseLockingBusy();
    // The flag is already released at this point, so a refused unlock does not leave it raised.
    if (!reply.value(c_cmdSuccess).toBool()) {
        D_PLAIN_LOG(warning) << "[HYTORC-START] Failed to unlock tool";
        reportOutcome(false);
        return true;
    }
    // The reported state comes from the command's own parameter, not from the device's reply. With
    // the default of 0 it reads "unlocked".
    const uint locking = getParameterValue(c_locking).toUInt();
    reportOutcome(true, { { c_lockingData, lockingData(locking) }, { c_presetData, m_presetData } });
    return true;
}

} // namespace HytorcTool
