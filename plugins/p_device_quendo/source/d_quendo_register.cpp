/*
 * Finds the register behind a configured channel and sends one exchange for it to the driver.
 * writeQuendoChannel() is the whole path for a write: the parent plug-in extends the base name
 * with its generation, resolve() checks the channel's fields, and sendToDriver() joins address and
 * type with the data. A failed check ends the path before anything is sent. resolve() then leaves
 * two traces, a log line with the channel's id and, on the command, a reason with its
 * channelLabel().
 */
#include "d_quendo_register.h"

#include <plugins_management/commands/d_abstract_command.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>
#include "p_device_quendo.h"

#include <QRegularExpression>

namespace QuendoDevice {

namespace {

// Serves both as the field read from the channel and as the key sent to the driver.
const QString c_register = QStringLiteral("register");
const QString c_registerType = QStringLiteral("registerType");
constexpr int c_driverTimeoutMs = 3000;

//! The raw field, invalid when the channel lacks it.
QVariant rawField(DAbstractCommand &command, const QString &channelId, const QString &field)
{
    return command.getInfoFromChannel(channelId, field, QMetaType::UnknownType, QVariant());
}

} // namespace

QString channelLabel(const QString &channelId)
{
    // The generation suffixes: "Gen1V1" for the first firmware, "V2", "V3"…
    static const QRegularExpression generation(QStringLiteral("(Gen1V1|V\\d+)$"));
    struct Label
    {
        const char *baseName;
        const char *textId;
    };
    // Each //% line is the source text Qt's translation tools attach to the id after it, so the
    // pair must stay together. Names are compared whole, so "direction" cannot match a
    // "directionChange" channel whatever the row order.
    static const Label labels[] = {
        //% "Tool lock"
        { "lockChange", QT_TRID_NOOP("DQuendoRegister_Channel_lockChange") },
        //% "Program selection"
        { "presetChange", QT_TRID_NOOP("DQuendoRegister_Channel_presetChange") },
        //% "Direction change"
        { "directionChange", QT_TRID_NOOP("DQuendoRegister_Channel_directionChange") },
        //% "Direction"
        { "direction", QT_TRID_NOOP("DQuendoRegister_Channel_direction") },
        //% "Screen lock"
        { "lockScreen", QT_TRID_NOOP("DQuendoRegister_Channel_lockScreen") },
        //% "Motor running"
        { "motorRun", QT_TRID_NOOP("DQuendoRegister_Channel_motorRun") },
        //% "Current program"
        { "currentPreset", QT_TRID_NOOP("DQuendoRegister_Channel_currentPreset") },
        //% "Programs"
        { "presets", QT_TRID_NOOP("DQuendoRegister_Channel_presets") },
        //% "Tightening results"
        { "eventData", QT_TRID_NOOP("DQuendoRegister_Channel_eventData") },
        //% "Alarm reset"
        { "alarmReset", QT_TRID_NOOP("DQuendoRegister_Channel_alarmReset") },
        //% "Torque unit"
        { "torqueUnit", QT_TRID_NOOP("DQuendoRegister_Channel_torqueUnit") },
    };
    QString baseName = channelId;
    // In "eventDataGen1V1" the match begins at "Gen", left of where "V1" alone would, so
    // "eventData" remains. An id without such an ending stays whole.
    baseName.remove(generation);
    for (const Label &label : labels) {
        if (baseName == QLatin1String(label.baseName))
            return qtTrId(label.textId);
    }
    // A channel a caller named: its id is all there is to show.
    return channelId;
}

// Stops at the first check that fails. \a target is filled only after the last one, so a refusal
// leaves it as it was.
bool DQuendoRegister::resolve(
    DAbstractCommand &command, const QString &channelId, Access access, DQuendoRegister &target, Size size)
{
    // The reason goes with the refusal too: the operator reads it where the
    // tool says it is not ready, by the channel's name; the log keeps its id.
    const QString label = channelLabel(channelId);
    if (!command.getChannelsList().contains(channelId)) {
        D_STATIC_LOG(critical) << "ERROR: channel" << channelId << "is not configured, nothing is sent";
        //% "the channel \"%1\" is not configured"
        command.setFailureDetails(UserText::filled(QT_TRID_NOOP("DQuendoRegister_Channel_not_configured"), { label }));
        return false;
    }
    bool numeric = false;
    const QVariant address = rawField(command, channelId, c_register);
    const uint addressValue = address.toUInt(&numeric);
    // The cast below keeps 16 bits: without the upper bound, 65536 would become register 0.
    if (!address.isValid() || !numeric || addressValue > 0xFFFF) {
        D_STATIC_LOG(critical) << "ERROR: channel" << channelId << "has no valid register:" << address
                               << ", nothing is sent";
        //% "the channel \"%1\" has no valid register"
        command.setFailureDetails(UserText::filled(QT_TRID_NOOP("DQuendoRegister_Channel_without_register"), { label }));
        return false;
    }
    // Reading and writing have separate type fields, so a channel with only "writeRegisterType"
    // resolves for a write and is refused for a read.
    const QString typeField
        = access == Access::Write ? QStringLiteral("writeRegisterType") : QStringLiteral("readRegisterType");
    const QString registerType = rawField(command, channelId, typeField).toString();
    if (registerType.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: channel" << channelId << "has no" << typeField << ", nothing is sent";
        if (access == Access::Write) {
            //% "the channel \"%1\" has no register type to write"
            command.setFailureDetails(UserText::filled(QT_TRID_NOOP("DQuendoRegister_Channel_without_write_type"), { label }));
        } else {
            //% "the channel \"%1\" has no register type to read"
            command.setFailureDetails(UserText::filled(QT_TRID_NOOP("DQuendoRegister_Channel_without_read_type"), { label }));
        }
        return false;
    }
    // Stays 0 when no size was asked for; a needed size of 0 is refused, so 0 in the target means
    // it was not read.
    uint sizeValue = 0;
    if (size == Size::Needed) {
        const QVariant count = rawField(command, channelId, QStringLiteral("size"));
        sizeValue = count.toUInt(&numeric);
        if (!count.isValid() || !numeric || sizeValue == 0 || sizeValue > 0xFFFF) {
            D_STATIC_LOG(critical) << "ERROR: channel" << channelId << "has no valid size:" << count
                                   << ", nothing is sent";
            //% "the channel \"%1\" has no valid size"
            command.setFailureDetails(UserText::filled(QT_TRID_NOOP("DQuendoRegister_Channel_without_size"), { label }));
            return false;
        }
    }
    target.channelId = channelId;
    target.address = quint16(addressValue);
    target.registerType = registerType;
    target.size = quint16(sizeValue);
    return true;
}

QVariantMap DQuendoRegister::instruction() const
{
    return { { c_register, int(address) }, { c_registerType, registerType } };
}

quint64 DQuendoRegister::sendToDriver(DAbstractCommand &command, const QString &name, const QVariantMap &entries,
    const DReplyCallback &replyCallback) const
{
    QVariantMap parameters = instruction();
    // insert() replaces: an entry called "register" or "registerType" would override the resolved
    // value.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        parameters.insert(it.key(), it.value());
    return command.addInstruction(QStringLiteral("driver"), name, parameters, c_driverTimeoutMs, replyCallback);
}

quint64 writeQuendoChannel(DAbstractCommand &command, const char *className, const QString &baseName,
    const QVariant &data, const DReplyCallback &replyCallback)
{
    // The cast gives null for a command without a parent as well as for a parent of another class,
    // so one test covers both.
    const auto *plugin = qobject_cast<PDeviceQuendo *>(command.parent());
    if (!plugin) {
        D_STATIC_LOG(critical) << qPrintable(
            QStringLiteral("ERROR: %1: parent is not PDeviceQuendo").arg(QLatin1String(className)));
        return 0;
    }
    // On a generation-2 instance "presetChange" is looked up as "presetChangeV2", with no fallback
    // to the plain name if only that one is configured.
    DQuendoRegister target;
    if (!DQuendoRegister::resolve(command, plugin->channelId(baseName), DQuendoRegister::Access::Write, target))
        return 0;
    return target.sendToDriver(command, QStringLiteral("write"), { { QStringLiteral("data"), data } }, replyCallback);
}

} // namespace QuendoDevice
