#pragma once

#include "i_instruction.h"

#include <QString>
#include <QVariantMap>

class DAbstractCommand;

/*!
 * How the STANLEY tools' own commands reach their Open Protocol controller
 * device: one instruction to the role "device", with at most 4000 ms for
 * its reply.
 */
namespace StanleyDevice {

constexpr int c_replyTimeoutMs = 4000;

/*!
 * Sends \a name with \a parameters to the device of \a command, \a reply
 * taking its replies. When nothing could be sent, the command ends at
 * once with \a unsentResults, so that its caller hears of it now rather
 * than at its own time-out, and the answer is false; otherwise true.
 */
bool send(DAbstractCommand &command, const QString &name, const QVariantMap &parameters, const DReplyCallback &reply,
    const QVariantMap &unsentResults = QVariantMap());

} // namespace StanleyDevice
