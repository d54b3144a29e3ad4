/*
 * Selects a tightening program and drives the lock output to match the requested lock state.
 * executeTheCommand records both values in the tool's properties, sends the level and then lets
 * takePreset publish the program's targets. The device's reply arrives in cbSetValuesReply, which
 * reports the lock state from m_locking, kept for that purpose. The recorded properties are also
 * what DCmdEventListen reads for its events and motor limits.
 */
#include "d_cmd_startTightening.h"

#include "d_io_screwdriver_lock.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_outputs.h>
#include "p_tool_velmar_io_screwdriver.h"

namespace IoScrewdriverTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
const QString c_tcamActm = QStringLiteral("tcamActm");
const QString c_targetAngle = QStringLiteral("targetAngle");
const QString c_torque = QStringLiteral("torque");
constexpr quint16 c_lockedAll = 1;

// Cuts a value to 16 bits: 65537 becomes 1, and text that is not a number becomes 0. For "locking"
// that decides the outcome, since 1 locks and 0 releases.
quint16 lowWord(const QVariant &value)
{
    return quint16(value.toUInt() & 0xFFFFu);
}

/*
 * What the tool may do after the lock was driven. The one output cannot
 * tell the directions apart: every request but a full lock releases it,
 * and those are the requests the tightening step sends.
 */
QVariantMap lockingDataOf(quint16 locking)
{
    // The map is built from the request and not from a level read back, so it holds true only
    // after a confirmed write.
    if (locking == c_lockedAll) {
        return { { QStringLiteral("lockStatus"), QStringLiteral("locked") },
            { QStringLiteral("fasteningLocked"), true }, { QStringLiteral("looseningLocked"), true } };
    }
    return { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") },
        { QStringLiteral("fasteningLocked"), false }, { QStringLiteral("looseningLocked"), true } };
}

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString(""));
    // The default is the full lock, so an order that names no "locking" does not release the tool.
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), 1);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from IO"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from IO"));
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
    const quint16 program = lowWord(getParameterValue(c_program));
    m_locking = lowWord(getParameterValue(c_locking));
    auto *tool = qobject_cast<PToolVelmarIoScrewdriver *>(parent());
    if (!tool)
        return false;
    // Both properties are recorded before the lock is driven, so the listening command can take
    // over the program's motor limits before the tool is released.
    tool->updateProperty(QStringLiteral("presetNo"), int(program), true);
    tool->updateProperty(c_locking, int(m_locking), true);

    const QString lock = getLinkedChannel(c_lockChannel);
    if (lock.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(unlinkedLockText(*this));
        // Both declared results are answered with empty maps, so a caller waiting for either one
        // gets it before the command ends.
        commandUpdateResult(c_presetData, QVariantMap());
        commandUpdateResult(c_lockingData, QVariantMap());
        // With no instruction to wait for, nothing else would end the order.
        bool finished = false;
        commandFinish(finished);
        return true;
    }
    const bool release = m_locking != c_lockedAll;
    // The level is 1 when release and active-high agree. Releasing an active-high lock gives 1 and
    // locking it gives 0; releasing an active-low lock gives 0 and locking it gives 1.
    const int level = release == isActiveHigh(*this, c_lockChannel) ? 1 : 0;
    // Nothing sent means nothing would ever end the command.
    if (sendLockLevel(*this, lock, level, DReplyCallback(this, &DCmdStartTightening::cbSetValuesReply)) == 0)
        return false;
    // The targets follow a write that was sent, without waiting for the device to confirm it.
    takePreset(program);
    return true;
}

void DCmdStartTightening::takePreset(quint16 program)
{
    const QVariantMap presets = getParameterValue(QStringLiteral("presets")).toMap();
    if (presets.isEmpty())
        return;
    const QVariantMap preset = presets.value(QString::number(program)).toMap();
    // A preset with "tcamActm" and "torque" is taken, and its missing "targetAngle" is reported as
    // empty text. One with "tcamActm" alone is passed over, and the tool's target properties stay
    // as they were.
    if (!preset.contains(c_tcamActm) || (!preset.contains(c_targetAngle) && !preset.contains(c_torque)))
        return;
    const QString targetAngle = preset.value(c_targetAngle).toString();
    const QString torque = preset.value(c_torque).toString();
    commandUpdateResult(c_presetData,
        QVariantMap { { c_tcamActm, preset.value(c_tcamActm) }, { c_targetAngle, targetAngle }, { c_torque, torque } });
    // The cast is not checked here because executeTheCommand has already returned when the parent
    // is not the tool; a new caller must make the same check first.
    auto *tool = qobject_cast<PToolVelmarIoScrewdriver *>(parent());
    tool->updateProperty(c_targetAngle, targetAngle, true);
    tool->updateProperty(c_torque, torque, true);
}

bool DCmdStartTightening::cbSetValuesReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0) {
        D_LOG(critical) << "ERROR: Invalid reply";
        return false;
    }
    // No "lockingData" is reported on this path, since the lock's state is not known. The reply
    // itself counts as handled, hence the true.
    if (!GpioTool::writeConfirmed(reply)) {
        D_LOG(critical) << "ERROR: The device did not take the lock level: the tool's lock is unknown";
        bool done = false;
        commandFinishUndone(done);
        return true;
    }
    return commandUpdateResult(c_lockingData, lockingDataOf(m_locking));
}

} // namespace IoScrewdriverTool
