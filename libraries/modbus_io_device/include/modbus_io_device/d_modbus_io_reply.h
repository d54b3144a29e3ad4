#pragma once

#include <modbus_io_device/modbus_io_device_global.h>

#include <QString>
#include <QVariantList>
#include <QVariantMap>

/*!
 * \file
 * How the device commands of Modbus I/O modules judge a reply of the Modbus
 * driver ("read", "write"): its entry "values" must hold a list with at
 * least one element. The driver leaves "values" out when the module answered
 * a write with an exception or a frame of the wrong size, and a write that
 * the module acknowledged with the expected echo answers [1], one it did not
 * acknowledge [0].
 *
 * The check writes no log line: each command logs replyFaultText() itself,
 * so that the line names the command's own source file.
 *
 * \code
 * QVariantList values;
 * const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &values);
 * if (fault != ModbusIoDevice::ReplyFault::None) {
 *     D_LOG(critical) << ModbusIoDevice::replyFaultText(fault);
 *     return false;
 * }
 * const bool acknowledged = values.first().toBool();
 * \endcode
 */
namespace ModbusIoDevice {

//! What is wrong with a reply's "values".
enum class ReplyFault {
    None,       //!< a list of one element or more
    NoValues,   //!< the reply has no entry "values"
    NotAList,   //!< "values" holds something else than a list
    EmptyList   //!< "values" is an empty list
};

/*!
 * Checks the entry "values" of \a reply. When it is a usable list, \a values
 * (when given) receives it; otherwise \a values is left as it was.
 */
MODBUS_IO_DEVICE_EXPORT ReplyFault checkReplyValues(const QVariantMap &reply, QVariantList *values = nullptr);

/*!
 * The station's log text for \a fault:
 * - NoValues: "ERROR: Reply data is not in the correct format";
 * - NotAList: "ERROR: Values list in reply data is not in the correct format";
 * - EmptyList: "ERROR: Reply Values list is empty";
 * - None: the empty text.
 */
MODBUS_IO_DEVICE_EXPORT QString replyFaultText(ReplyFault fault);

/*!
 * Whether the driver's reply to a "write" tells a done write, the way a
 * command reads it whose reply may come without "values": such a reply
 * counts as done, unless it carries "doneOk" false (the driver ends a write
 * the module refused that way); otherwise the first value decides (1 when
 * the module echoed the write). An empty or malformed list is not done, and \a fault
 * (when given) receives the fault for the command to log; it receives
 * ReplyFault::None for every reply that is no fault.
 */
MODBUS_IO_DEVICE_EXPORT bool writeDone(const QVariantMap &reply, ReplyFault *fault = nullptr);

/*!
 * Why the driver's reply to a "read" holds no list of values, as the
 * reading commands log it with the whole reply: "ERROR: replyData does not
 * contain a values field MAP(...)" or "ERROR: replyData values is not a
 * list MAP(...)"; the empty text when "values" is a list, an empty one
 * included.
 */
MODBUS_IO_DEVICE_EXPORT QString readReplyFaultText(const QVariantMap &reply);

} // namespace ModbusIoDevice
