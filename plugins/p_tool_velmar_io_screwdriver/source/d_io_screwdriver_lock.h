#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariant>

namespace IoScrewdriverTool {

//! Every instruction of the tool goes to its lower element in this role, with this reply time-out.
inline const QString c_deviceRole = QStringLiteral("device");
constexpr int c_deviceTimeoutMs = 4000;

//! The tool channel that releases the screwdriver at its active level and locks it at the other.
inline const QString c_lockChannel = QStringLiteral("lock");

/*!
 * The text logged when the tool's "lock" has no device channel: nothing
 * can lock the screwdriver then. Each command logs it itself, so that its
 * line names its own source file.
 */
QString unlinkedLockText(DAbstractCommand &command);

/*!
 * Whether \a channel of the tool is active at the high level: true for a
 * channel without definition, false for a definition that lacks the field.
 */
bool isActiveHigh(DAbstractCommand &command, const QString &channel);

//! Sends "setValues" with \a level to the device channel \a deviceChannel; the instruction id, 0 when nothing went.
quint64 sendLockLevel(DAbstractCommand &command, const QString &deviceChannel, const QVariant &level,
    const DReplyCallback &callback);

} // namespace IoScrewdriverTool
