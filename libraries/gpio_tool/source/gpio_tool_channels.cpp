/*
 * Turns the tool channel an instruction names into the device channel it is linked to, and reads
 * the channel entries of a configuration section. resolveChannel runs the checks, asking isOutput
 * for the direction and linkedChannel for the link; the outcome travels back in the ToolChannel's
 * fault, from which faultText makes the log line. The section readers work on plain variants and
 * need no command: channelEntries brings both forms to one list, and channelField then looks
 * inside an entry of it.
 */
#include <gpio_tool/gpio_tool_channels.h>

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioTool {

namespace {

const QString c_channelKey = QStringLiteral("channel");
const QString c_idKey = QStringLiteral("id");
const QString c_valueKey = QStringLiteral("value");

} // namespace

ToolChannel linkedChannel(DAbstractCommand &command, const QString &id)
{
    ToolChannel channel;
    channel.id = id;
    channel.deviceChannel = command.getLinkedChannel(id);
    // An empty text is the only sign of a missing link, so it is turned into a fault here.
    if (channel.deviceChannel.isEmpty())
        channel.fault = ChannelFault::NotLinked;
    return channel;
}

ToolChannel resolveChannel(DAbstractCommand &command, ChannelChecks checks)
{
    const QString id = command.getParameterValue(c_channelKey).toString();
    if (id.isEmpty()) {
        ToolChannel channel;
        channel.fault = ChannelFault::Empty;
        return channel;
    }
    // Checked before the link, so an input that is also unlinked is reported as NotOutput.
    if (checks.testFlag(ChannelCheck::Output) && !isOutput(command, id)) {
        ToolChannel channel;
        channel.id = id;
        channel.fault = ChannelFault::NotOutput;
        return channel;
    }
    ToolChannel channel = linkedChannel(command, id);
    // Without the Linked flag a missing link is no fault: the channel comes back usable with an
    // empty deviceChannel, which such a caller must not send to the device.
    if (!checks.testFlag(ChannelCheck::Linked) && channel.fault == ChannelFault::NotLinked)
        channel.fault = ChannelFault::None;
    return channel;
}

QString faultText(const ToolChannel &channel)
{
    switch (channel.fault) {
    case ChannelFault::None:
        return QString();
    case ChannelFault::Empty:
        return QStringLiteral("ERROR: Channel not managed");
    case ChannelFault::NotOutput:
        return QStringLiteral("ERROR: Trying to write on an non output io");
    case ChannelFault::NotLinked:
        return QStringLiteral("ERROR: Tool channel: %1 is not linked to device").arg(channel.id);
    }
    return QString();
}

bool isOutput(DAbstractCommand &command, const QString &id)
{
    // An invalid result converts to an empty text and so counts as not writable.
    return command.getInfoFromChannel(id, QStringLiteral("direction"), QMetaType::QString).toString()
        == QLatin1String("out");
}

QList<QVariantMap> channelEntries(const QVariant &section)
{
    QList<QVariantMap> entries;
    if (section.userType() == QMetaType::QVariantList) {
        for (const QVariant &element : section.toList()) {
            if (element.userType() == QMetaType::QVariantMap)
                entries.append(element.toMap());
        }
    } else if (section.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = section.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it.value().userType() != QMetaType::QVariantMap)
                continue;
            QVariantMap entry = it.value().toMap();
            // Only a missing "id" is filled in; an entry that has one keeps it, even where it
            // differs from the key.
            if (!entry.contains(c_idKey))
                entry.insert(c_idKey, it.key());
            entries.append(entry);
        }
    }
    return entries;
}

QVariant channelField(const QVariantMap &entry, const QString &field)
{
    const auto direct = entry.constFind(field);
    // A direct field wins over a sub-parameter of the same name.
    if (direct != entry.constEnd())
        return *direct;
    for (const QVariant &element : entry.value(c_valueKey).toList()) {
        // An element that is no map reads as an empty map, whose empty id matches no named field.
        // The first match is returned.
        const QVariantMap subParameter = element.toMap();
        if (subParameter.value(c_idKey).toString() == field)
            return subParameter.value(c_valueKey);
    }
    return QVariant();
}

} // namespace GpioTool
