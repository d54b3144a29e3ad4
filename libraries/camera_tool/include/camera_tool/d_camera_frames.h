#pragma once

#include <plugins_management/bus/i_instruction.h>

#include <QString>
#include <QVariantMap>

class DAbstractCommand;

/*!
 * \file
 * Raw frames to a vision sensor. The camera tools talk to the sensor through
 * their element "device", which passes the TCP driver's instructions on
 * unchanged: "send" writes one frame (the driver adds the carriage return)
 * and answers with the sensor's next text under "results" → "replyData".
 */
namespace CameraTool {

//! The reply time-out of every instruction a camera tool sends.
constexpr int c_cameraTimeoutMs = 4000;

/*!
 * Sends "send" {"frame": \a frame} to the role "device" of \a command within
 * 4000 ms, each reply to \a callback; the instruction id, 0 when nothing was
 * sent.
 */
quint64 sendFrame(DAbstractCommand &command, const QString &frame, const DReplyCallback &callback);

//! The sensor's text in a driver's reply ("results" → "replyData"); empty when it carries none.
QString answerText(const QVariantMap &reply);

//! Whether \a reply is the last one of an order ("orderFinished"), which brings no answer of its own.
bool isLastReply(const QVariantMap &reply);

} // namespace CameraTool
