#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariantMap>

namespace QuendoDevice {

/*!
 * The register of one configured channel of a Quendo controller, as a
 * command sends it to the Modbus driver.
 *
 * resolve() reads the channel's "register", the register-type field of the
 * access and, on request, its "size", and refuses, with a critical line
 * naming the channel by its id, a channel that is not configured, lacks one
 * of these fields, or names a register beyond 65535: a command never falls
 * back to register 0 of a live controller. The command's reason for the
 * operator names the channel by its channelLabel().
 */
struct DQuendoRegister
{
    enum class Access { Read, Write };
    enum class Size { NotNeeded, Needed };

    QString channelId;
    quint16 address = 0;
    QString registerType;
    quint16 size = 0;

    //! Fills \a target from \a channelId of \a command's element; false, with the log line, when refused.
    static bool resolve(DAbstractCommand &command, const QString &channelId, Access access, DQuendoRegister &target,
        Size size = Size::NotNeeded);

    //! {"register", "registerType"}: the map of a "read" or "write" before its own entries.
    QVariantMap instruction() const;

    /*!
     * Sends \a name ("read", "write", "listen") for this register to the
     * driver with \a entries added to instruction(), with the 3000 ms that
     * every Quendo exchange gets; the instruction id, 0 when nothing went out.
     */
    quint64 sendToDriver(DAbstractCommand &command, const QString &name, const QVariantMap &entries,
        const DReplyCallback &replyCallback) const;
};

/*!
 * The name a person reads for the channel \a channelId, in the station's
 * language: "Tool lock" for "lockChange", "lockChangeV2" and the other
 * generations. A channel the plug-in does not know keeps its id.
 */
QString channelLabel(const QString &channelId);

/*!
 * The single-register write of the set commands: writes \a data to the
 * channel \a baseName of the controller's generation and returns the
 * instruction id; 0, with its critical line, when the command's parent is
 * no Quendo device ("ERROR: <className>: parent is not PDeviceQuendo"),
 * when the channel is refused, or when no driver took the instruction.
 */
quint64 writeQuendoChannel(DAbstractCommand &command, const char *className, const QString &baseName,
    const QVariant &data, const DReplyCallback &replyCallback);

} // namespace QuendoDevice
