#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariant>

namespace PositioningTool {

/*!
 * How the arm's commands reach the Tessaro controller: only through the
 * device's "setValues" and "getValues" on the channels of its table, each
 * allowed 4000 ms.
 */
namespace ControllerChannels {

constexpr int c_replyTimeoutMs = 4000;

//! Sends "setValues" {"channel", "values"} to the device; the instruction id, 0 when nothing went out.
quint64 write(DAbstractCommand &command, const QString &channel, const QVariant &values, const DReplyCallback &callback);
//! Sends "getValues" {"channel"} to the device; the instruction id, 0 when nothing went out.
quint64 read(DAbstractCommand &command, const QString &channel, const DReplyCallback &callback);

} // namespace ControllerChannels

} // namespace PositioningTool
