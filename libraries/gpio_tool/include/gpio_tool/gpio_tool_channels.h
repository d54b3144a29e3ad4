#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DAbstractCommand;

namespace GpioTool {

/*!
 * Why a tool channel cannot be addressed on the device. An unlinked tool
 * channel is refused before anything is sent: its device channel would go
 * out as the empty text, which a Modbus unit reads as register 0, so the
 * instruction would reach another output than the one asked for.
 */
enum class ChannelFault {
    None,
    //! The instruction's "channel" is missing or empty.
    Empty,
    //! The tool channel's "direction" is not exactly "out".
    NotOutput,
    //! No pair of the tool's "links" carries the tool channel.
    NotLinked,
};

//! What a command asks of its tool channel before it addresses the device.
enum class ChannelCheck {
    Linked = 0x1,
    //! The channel must be one the tool may write ("direction" "out").
    Output = 0x2,
};
Q_DECLARE_FLAGS(ChannelChecks, ChannelCheck)

//! A tool channel and the device channel it is linked to.
struct ToolChannel
{
    QString id;
    QString deviceChannel;
    ChannelFault fault = ChannelFault::None;

    bool isUsable() const { return fault == ChannelFault::None; }
};

/*!
 * Reads the instruction's "channel" of \a command and checks it as
 * \a checks asks, in this order: empty, not an output, not linked. Nothing
 * is logged here, so that each command's line names its own source file:
 * the caller logs faultText().
 */
ToolChannel resolveChannel(DAbstractCommand &command, ChannelChecks checks);

//! The device channel of the tool channel \a id; the fault is NotLinked when it has none.
ToolChannel linkedChannel(DAbstractCommand &command, const QString &id);

/*!
 * The station's log text for \a channel's fault: "ERROR: Channel not
 * managed", "ERROR: Trying to write on an non output io" or "ERROR: Tool
 * channel: <id> is not linked to device"; empty when there is none.
 */
QString faultText(const ToolChannel &channel);

//! Whether the tool channel \a id may be written: its "direction" is exactly "out".
bool isOutput(DAbstractCommand &command, const QString &id);

/*!
 * The channel entries of a "channels" section, which the configuration
 * gives either as a list of channel maps or as a map keyed by channel id
 * (the form commands receive from the element file). A map entry without
 * "id" gets its key; an entry that is no map is skipped. Entries keep their
 * order (list order, or the map's key order).
 */
QList<QVariantMap> channelEntries(const QVariant &section);

/*!
 * The field \a field of a channel entry, given either directly or as an
 * {"id", "value"} sub-parameter of the entry's "value" list; invalid when
 * it has neither.
 */
QVariant channelField(const QVariantMap &entry, const QString &field);

} // namespace GpioTool

Q_DECLARE_OPERATORS_FOR_FLAGS(GpioTool::ChannelChecks)
