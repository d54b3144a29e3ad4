#pragma once

#include <op_device/op_device_global.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace OpDevice {

/*!
 * The conventions by which the Open Protocol devices talk to their driver:
 * each request is an instruction "sendMid" to the role "driver" naming the
 * MID, the spindle and, for MIDs that carry data, the data fields keyed by
 * field number; each answer comes back as {"response_id": the answering
 * MID, "parameters": its data fields as raw bytes, keyed by number}.
 */
namespace OpMidExchange {

//! The role of the lower element that speaks Open Protocol.
OP_DEVICE_EXPORT QString driverRole();
//! The driver's instruction that sends one MID and returns its answer.
OP_DEVICE_EXPORT QString sendMidInstruction();
//! How long a device waits for the answer to one MID.
constexpr int c_midTimeoutMs = 3000;

//! Open Protocol's "command accepted" and "command error" answers.
constexpr int c_midAccepted = 5;
constexpr int c_midError = 4;

//! The error of a "command error" answer by which a controller says it does not implement the MID.
constexpr int c_errorUnknownMid = 99;
//! The errors by which a controller says it holds no such parameter set, or no such job.
constexpr int c_errorParameterSetNotPresent = 2;
constexpr int c_errorJobNotPresent = 20;

//! A "sendMid" request for \a midId on \a spindleId, without data fields.
OP_DEVICE_EXPORT QVariantMap midRequest(int midId, uint spindleId);
//! The same with the data fields \a fields (field number as text → bytes).
OP_DEVICE_EXPORT QVariantMap midRequest(int midId, uint spindleId, const QVariantMap &fields);
//! A "sendMid" request that names no spindle, so that the driver's own default applies.
OP_DEVICE_EXPORT QVariantMap midRequestWithoutSpindle(int midId, const QVariantMap &fields = QVariantMap());

//! The MID number of an answer; 0 when it names none.
OP_DEVICE_EXPORT int responseId(const QVariantMap &reply);
//! The data fields of an answer; empty when it carries none.
OP_DEVICE_EXPORT QVariantMap fields(const QVariantMap &reply);
/*!
 * The error code of a "command error" answer: the two digits that follow
 * the number of the MID it refuses; -1 for another answer, or one whose
 * code does not read.
 */
OP_DEVICE_EXPORT int errorCode(const QVariantMap &reply);
//! Whether the controller does not implement the MID that \a reply answers (error 99).
OP_DEVICE_EXPORT bool isUnknownMid(const QVariantMap &reply);
/*!
 * Whether \a reply is a message of the controller that did not fit its
 * layout: the driver refused it, and it holds no field to read.
 */
OP_DEVICE_EXPORT bool isUnreadable(const QVariantMap &reply);

//! "not available from this controller", in the station's language: why a controller gives no such data.
OP_DEVICE_EXPORT QString notAvailableReason();
//! "the controller's answer could not be read", in the station's language.
OP_DEVICE_EXPORT QString unreadableReason();

//! A text field: its bytes up to the first NUL byte, decoded as UTF-8.
OP_DEVICE_EXPORT QString textField(const QVariant &field);
//! A number field read as a decimal unsigned number; 0 when missing or not a number.
OP_DEVICE_EXPORT quint32 numberField(const QVariant &field);
//! \a value in decimal, padded on the left with "0" to \a width digits, never cut.
OP_DEVICE_EXPORT QByteArray paddedNumber(qint64 value, int width);

} // namespace OpMidExchange

} // namespace OpDevice
