/*
 * Readies a tool for tightening through a chain of three device instructions: setProgram, then
 * setLock, then getPresetData. executeTheCommand() sends the first, and the reply handlers check
 * their reply, record their step in a flag and send what comes next, so a failed step ends the
 * chain there. finishTheCommand() joins the three flags into the "doneOk" result. The spindle id
 * read at the start is shared by the three instructions.
 */
#include <plugins_management/tightening/d_cmd_start_tightening.h>

#include "d_tightening_spindle.h"
#include <utilities/d_utilities.h>

namespace {

const QString c_device = QStringLiteral("device");
const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_doneOk = QStringLiteral("doneOk");
const int c_deviceTimeoutMs = 4000;

} // namespace

DAbstractCmdStartTightening::DAbstractCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString());
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), QVariant(int(0)));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Tool"), QVariant());
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Tool"), QVariant());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Program selected, lock set and preset read"),
        QVariant());
}

DAbstractCmdStartTightening::DAbstractCmdStartTightening(QObject *parent)
    : DAbstractCmdStartTightening(QVariantMap(), parent)
{
}

// The clone is built from the given parameters and the same parent; the spindle id and the
// progress flags of this object are not carried over.
QSharedPointer<ICommand> DAbstractCmdStartTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DAbstractCmdStartTightening>(new DAbstractCmdStartTightening(parameters, parent()));
}

// Returns the id of the instruction, or 0 when none was sent, which the callers turn into false.
// The member passed as "receive" handles the reply. A spindle id of 0 leaves "spindle_Id" out, so
// the device as a whole is addressed.
quint64 DAbstractCmdStartTightening::sendToDevice(const QString &name, const QVariantMap &parameters,
    bool (DAbstractCmdStartTightening::*receive)(quint64, const QVariantMap &))
{
    return addInstruction(c_device, name, withTighteningSpindleId(parameters, m_spindleId), c_deviceTimeoutMs,
        DReplyCallback(this, receive));
}

bool DAbstractCmdStartTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Read before the first send, as sendToDevice() adds it to each instruction of the chain.
    m_spindleId = tighteningSpindleId(*this);
    const uint program = getParameterValue(c_program, QVariant()).toUInt();
    return sendToDevice(
               QStringLiteral("setProgram"), { { c_program, program } }, &DAbstractCmdStartTightening::receiveSetProgram)
        != 0;
}

bool DAbstractCmdStartTightening::receiveSetProgram(quint64 instructionId, const QVariantMap &reply)
{
    // A reply without "cmd_success" counts as a refusal, the same as one that holds false; no lock
    // is then sent and m_programSet is not set.
    if (!reply.contains(c_cmdSuccess) || !reply.value(c_cmdSuccess).toBool()) {
        const QString reason = reply.value(QStringLiteral("errDetails")).toString();
        D_LOG(critical) << "ERROR: Set program failed for instructionId =" << instructionId
                        << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
        // The operator reads why the device refused, in its words.
        if (!reason.isEmpty())
            setFailureDetails(reason);
        return false;
    }
    m_programSet = true;
    const uint lock = getParameterValue(c_locking, QVariant()).toUInt();
    return sendToDevice(QStringLiteral("setLock"), { { QStringLiteral("lock"), lock } },
               &DAbstractCmdStartTightening::receiveLockingData)
        != 0;
}

bool DAbstractCmdStartTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    // Only the presence of the three keys is checked, not their values: a reply with "lockStatus"
    // false still passes, is stored whole and counts as the lock step done.
    Q_UNUSED(instructionId)
    for (const char *key : { "lockStatus", "fasteningLocked", "looseningLocked" }) {
        if (!reply.contains(QLatin1String(key))) {
            D_LOG(critical) << "ERROR: Invalid reply format";
            return false;
        }
    }
    commandUpdateResult(c_lockingData, reply);
    m_lockingSet = true;
    return sendToDevice(QStringLiteral("getPresetData"),
               { { QStringLiteral("preset"), getParameterValue(c_program, QVariant()) } },
               &DAbstractCmdStartTightening::receivePresetData)
        != 0;
}

bool DAbstractCmdStartTightening::receivePresetData(quint64 instructionId, const QVariantMap &reply)
{
    const QString reason = reply.value(QStringLiteral("reason")).toString();
    // Must be tested before the plain failure below, which would match it too. With "cmd_success"
    // false, "reason" "no data" and an empty "presetData" map, the result is an empty map and the
    // step counts as done; without a reason or a map the reply falls through to the failure.
    if (reply.contains(c_cmdSuccess) && !reply.value(c_cmdSuccess).toBool() && !reason.isEmpty()
        && reply.value(c_presetData).userType() == QMetaType::QVariantMap) {
        // A controller that gives no preset data still tightens: the tool
        // is freed, without targets to show.
        D_LOG(info) << "INFO: No preset data for instructionId =" << instructionId << ":" << reason;
        m_presetSet = commandUpdateResult(c_presetData, QVariantMap());
        return m_presetSet;
    }
    if (reply.contains(c_cmdSuccess) && !reply.value(c_cmdSuccess).toBool()) {
        // Taken, not rejected: the default handling would store the preset
        // map of a failed read as if it were the program's.
        D_LOG(critical) << "ERROR: Failure to retrieve preset data for instructionId =" << instructionId;
        // m_presetSet is not set here, so "doneOk" comes out false although the reply is accepted.
        return true;
    }
    // Reached when "cmd_success" is true or absent, so the type of "presetData" decides whether
    // the reply is valid.
    const QVariant presetData = reply.value(c_presetData);
    if (presetData.userType() != QMetaType::QVariantMap) {
        D_LOG(critical) << "ERROR: Invalid or null format for presetData for instructionId =" << instructionId;
        return false;
    }
    m_presetSet = commandUpdateResult(c_presetData, presetData);
    return m_presetSet;
}

bool DAbstractCmdStartTightening::finishTheCommand(bool &done)
{
    // The caller must tell a tool readied for the tightening from one left
    // locked on whatever program it had: a refused program, lock or preset
    // read answers "doneOk" false, never an empty reply that looks fine.
    if (!m_finished)
        commandUpdateResult(c_doneOk, m_programSet && m_lockingSet && m_presetSet);
    // A repeated call keeps the first verdict. With program and lock set but no preset read, that
    // verdict is false.
    m_finished = true;
    return commandFinish(done);
}
