/*
 * Selects the preset and sets the lock that the listening command works by. executeTheCommand only
 * asks the device for the preset; the rest happens in receivePreset once the reply is there. That
 * method writes the preset number, the preset and the lock to the parent tool, in this order, and
 * then answers both results together.
 */
#include "d_cmd_start_tightening_tohnichi.h"

#include "d_tohnichi_properties.h"
#include <utilities/tools/d_utilities_conversions.h>

namespace TohnichiTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_locking = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_locked = QStringLiteral("locked");
constexpr int c_presetTimeoutMs = 3000;
constexpr uint c_lockingLocked = 1;

} // namespace

DCmdStartTighteningTohnichi::DCmdStartTighteningTohnichi(DTohnichiToolPlugin::Kind kind, const QVariantMap &parameters,
                                                         QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
    , m_kind(kind)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString());
    declareAParameter(c_locking, QStringLiteral("ui16"), QStringLiteral("Locking state"), 0);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Tool"));
    declareAResult(QStringLiteral("lockingData"), QStringLiteral("varM"), QStringLiteral("Locking data from Tool"));
}

DCmdStartTighteningTohnichi::DCmdStartTighteningTohnichi(DTohnichiToolPlugin::Kind kind, QObject *parent)
    : DCmdStartTighteningTohnichi(kind, QVariantMap(), parent)
{
}

DCmdStartTighteningTohnichi::~DCmdStartTighteningTohnichi() = default;

QSharedPointer<ICommand> DCmdStartTighteningTohnichi::clone(const QVariantMap &parameters)
{
    // The parent is passed on because receivePreset finds the tool by casting it.
    return QSharedPointer<DCmdStartTighteningTohnichi>(new DCmdStartTighteningTohnichi(m_kind, parameters, parent()));
}

bool DCmdStartTighteningTohnichi::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint64 id = addInstruction(QStringLiteral("device"), QStringLiteral("getPresetData"),
        { { QStringLiteral("pset_id"), getParameterValue(c_program) } }, c_presetTimeoutMs,
        DReplyCallback(this, &DCmdStartTighteningTohnichi::receivePreset));
    // True means only that the request went out; preset and lock stay as they are until the reply
    // arrives.
    return id != 0;
}

bool DCmdStartTighteningTohnichi::receivePreset(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    auto *tool = qobject_cast<DTohnichiToolPlugin *>(parent());
    if (!tool)
        return false;
    QString target;
    if (reply.value(QStringLiteral("cmd_success"), false).toBool()) {
        const QVariantMap preset = reply.value(c_presetData).toMap();
        tool->setProperty(Property::virtualPresetNo(), getParameterValue(c_program).toUInt(), true);
        tool->setProperty(Property::virtualPreset(), preset, true);
        // A successful lookup with an empty preset still keeps its program number. The FD
        // listening then refuses lines as misconfigured, unless that number is 0.
        if (!preset.isEmpty()) {
            // Limits of 10.5 and 12.5 give "10.5 - 12.5".
            target = preset.value(QStringLiteral("torqueMin")).toString() + QStringLiteral(" - ")
                + preset.value(QStringLiteral("torqueMax")).toString();
        }
    } else {
        // The previous preset has to go, or the next clicks would be judged by the limits of
        // another program. A failed lookup does not end the method: the lock below is still set.
        tool->setProperty(Property::virtualPresetNo(), 0u, true);
        tool->setProperty(Property::virtualPreset(), QVariant(), true);
    }
    // A value that is no number converts to 0 and therefore unlocks.
    const QString lockStatus
        = getParameterValue(c_locking).toUInt() == c_lockingLocked ? c_locked : QStringLiteral("unlocked");
    const bool locked = lockStatus == c_locked;
    // Written after the preset, so that when this unlocks the tool, the first accepted click
    // already meets the new preset.
    tool->setProperty(Property::lock(), locked, true);

    const QVariantMap lockingData { { QStringLiteral("lockStatus"), lockStatus },
        { QStringLiteral("fasteningLocked"), locked }, { QStringLiteral("looseningLocked"), locked } };
    QVariantMap presetData;
    // The FD target is a text range, empty when the lookup failed or the preset has no entries.
    // The FH target comes from the configured break point alone and does not depend on the lookup.
    if (m_kind == DTohnichiToolPlugin::Kind::Fd) {
        presetData.insert(QStringLiteral("torque_str"), target);
    } else {
        // The FH wrench clicks at its break point: that is its target.
        // In hundredths from the digits, as the listening reports the break point: 12.34 is 1234.
        const QVariant breakPoint = getParameterValue(QStringLiteral("breakPoint"), 0);
        presetData.insert(QStringLiteral("torque"), double(convDecimalToHundredths(breakPoint.toString())));
    }
    return commandUpdateResults({ { QStringLiteral("lockingData"), lockingData }, { c_presetData, presetData } });
}

} // namespace TohnichiTool
