/*
 * Selects a tightening program, sets the lock and reads the preset, and reports success when all
 * of it has worked. executeTheCommand sends the program alone; once that is confirmed,
 * receiveSetProgram sends the lock and the preset request together. Their handlers each raise a
 * flag, m_lockingSet or m_presetSet, and call reportWhenComplete, so the two replies may come in
 * either order. finishTheCommand reads the same flags to turn an incomplete run into "doneOk"
 * false.
 */
#include "d_cmd_startTightening.h"

#include "d_quendo_tool_device.h"
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_errDetails = QStringLiteral("errDetails");
const int c_looseningLocked = 2;

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString(QLatin1String("")));
    // A caller that names no locking state gets 2, so the lock instruction is sent in any case
    // once the program is set.
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), QVariant(c_looseningLocked));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Quendo"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Quendo"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Program selected, lock set and preset read"));
    declareAResult(c_errDetails, QStringLiteral("strg"), QStringLiteral("Why the device could not do it, in its words"));
}

DCmdStartTightening::DCmdStartTightening(QObject *parent)
    : DCmdStartTightening(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartTightening>(new DCmdStartTightening(parameters, parent()));
}

bool DCmdStartTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Text that is no number, like the empty default, converts to 0 and is caught by the check
    // below; "3" gives 3.
    const uint program = getParameterValue(c_program).toUInt();
    if (program == 0) {
        // No program is no selection: the tool must not be freed on whatever it runs.
        D_LOG(critical) << "ERROR: Set program failed for instructionId =" << 0 << ": no program given";
        //% "no program is given"
        setFailureDetails(qtTrId("DCmdStartTightening_No_program"));
        return false;
    }
    const quint64 id = QuendoTool::sendToDevice(*this, QStringLiteral("setProgram"), { { c_program, program } },
        DReplyCallback(this, &DCmdStartTightening::receiveSetProgram));
    return id != 0;
}

// Sets "errDetails" just when the reply has some text, so a reply without details does not
// overwrite a reason given earlier with an empty one.
void DCmdStartTightening::relayDeviceDetails(const QVariantMap &reply)
{
    // The operator is shown why the tool is not ready: the device's own
    // words, as it gave them.
    const QString details = reply.value(c_errDetails).toString();
    if (!details.isEmpty())
        commandUpdateResult(c_errDetails, details);
}

bool DCmdStartTightening::receiveSetProgram(quint64 instructionId, const QVariantMap &reply)
{
    // A reply without "doneOk" reads as false and counts as a failure too.
    if (!reply.value(c_doneOk).toBool()) {
        D_LOG(critical) << "ERROR: Set program failed for instructionId =" << instructionId;
        relayDeviceDetails(reply);
        // The reply is handled, though the program was refused. Neither the lock nor the preset is
        // requested, so both flags stay false and finishTheCommand reports the failure.
        return true;
    }
    // Sent after the program is confirmed, not alongside it: otherwise the lock could change while
    // the tool is still on another program.
    const uint lock = getParameterValue(c_locking).toUInt();
    QuendoTool::sendToDevice(*this, QStringLiteral("setLock"), { { QStringLiteral("lock"), lock } },
        DReplyCallback(this, &DCmdStartTightening::receiveLockingData));
    QuendoTool::sendToDevice(*this, QStringLiteral("getPresetData"),
        { { QStringLiteral("preset"), getParameterValue(c_program) } },
        DReplyCallback(this, &DCmdStartTightening::receivePresetData));
    return true;
}

// Checks that all three keys are present, not what they hold; the caller gets the whole reply as
// "lockingData" and can read the state from it.
bool DCmdStartTightening::receiveLockingData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    for (const char *key : { "lockStatus", "fasteningLocked", "looseningLocked" }) {
        if (!reply.contains(QLatin1String(key))) {
            D_LOG(critical) << "ERROR: Invalid reply format";
            relayDeviceDetails(reply);
            return false;
        }
    }
    if (!commandUpdateResult(c_lockingData, reply))
        return false;
    // Raised after the result is stored, so "doneOk" cannot become true without the locking data
    // beside it.
    m_lockingSet = true;
    return reportWhenComplete();
}

bool DCmdStartTightening::receivePresetData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap presetData;
    // The order of the two conditions matters: presetData is filled by takeMap, and it is stored
    // just when a map was found. Either failure leaves m_presetSet as it was.
    if (QuendoTool::takeMap(reply, c_presetData, presetData) != QuendoTool::MapEntry::Found
        || !commandUpdateResult(c_presetData, presetData)) {
        relayDeviceDetails(reply);
        return false;
    }
    m_presetSet = true;
    return reportWhenComplete();
}

// Called after each of the two replies. With the lock in and the preset still open it returns true
// and reports nothing, as waiting is no error; the second reply makes both flags true and sends
// "doneOk".
bool DCmdStartTightening::reportWhenComplete()
{
    return !(m_lockingSet && m_presetSet) || commandUpdateResult(c_doneOk, true);
}

bool DCmdStartTightening::finishTheCommand(bool &done)
{
    // Whatever is missing — the program, the lock or the preset — the
    // caller must not take this tightening as started.
    if (!(m_lockingSet && m_presetSet))
        commandUpdateResult(c_doneOk, false);
    // Comes last, so that a "doneOk" of false is set before the command finishes.
    return commandFinish(done);
}

} // namespace VelmarQuendoTool
