#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariantMap>

namespace VelmarQuendoTool {

/*!
 * What the commands of the Quendo screwdriver tool share: every one of
 * them reaches the hardware only through the tool's device (role
 * "device"), each instruction with 4000 ms, and stamps what it reports
 * with the tool's identity.
 */
namespace QuendoTool {

//! Sends \a name with \a parameters to the device; the instruction id, 0 when nothing went out.
quint64 sendToDevice(DAbstractCommand &command, const QString &name, const QVariantMap &parameters,
    const DReplyCallback &replyCallback = DReplyCallback());

/*!
 * The tool's identity, as text: "serialNumber" and "validityDate" as the
 * command resolves those parameters, and "toolName", the entry "name" of
 * the instance's parameters; an empty text for any that is missing.
 */
QVariantMap toolIdentity(DAbstractCommand &command);

//! What a device's reply holds under a key that must be a map.
enum class MapEntry { Found, Missing, NotAMap };

/*!
 * Puts the map that \a reply holds under \a key into \a entry. A missing
 * entry logs "ERROR: Invalid reply format"; another type logs "ERROR:
 * Reply data format not managed", followed, when \a withReceived, by the
 * type and the value received.
 */
MapEntry takeMap(const QVariantMap &reply, const QString &key, QVariantMap &entry, bool withReceived = false);

//! Whether a "setLock" \a reply confirms both directions locked.
bool confirmsLocked(const QVariantMap &reply);

} // namespace QuendoTool

} // namespace VelmarQuendoTool
