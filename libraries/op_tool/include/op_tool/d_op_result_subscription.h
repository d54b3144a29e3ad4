#pragma once

#include <op_tool/op_tool_global.h>

#include <QVariant>
#include <QVariantMap>

class DAbstractCommand;

namespace OpTool {

/*!
 * The result listening that the tools on an Open Protocol controller device
 * share: the subscription they ask of the device's "listenEventsData" (by
 * default the last tightening result: subscribe 60, result 61, acknowledge
 * 62, unsubscribe 63, revision 1) and the reading of what it passes up.
 */
namespace OpResultSubscription {

//! Data fields of the last tightening result, revision 1, by number.
enum EnResultField : int {
    CeFieldJob = 5,
    CeFieldParameterSet = 6,
    CeFieldTighteningStatus = 9,
    CeFieldTorqueStatus = 10,
    CeFieldAngleStatus = 11,
    CeFieldTorque = 15,
    CeFieldAngle = 19,
    CeFieldTimeStamp = 20,
    CeFieldBatchStatus = 22,
    CeFieldTighteningId = 23,
};

//! A torque or angle status of the result: below its limits, within them, above them.
enum EnLimitStatus : int {
    CeLimitLow = 0,
    CeLimitOk = 1,
    CeLimitHigh = 2,
};

//! The "status" of a tightening event.
enum EnEventStatus : int {
    CeStatusOther = 0,
    CeStatusOk = 1,
    CeStatusNotOk = 2,
};

/*!
 * Declares on a listening \a command the six subscription parameters with
 * their defaults, "lastEventCountNo" (none by default), and its
 * "eventData" result.
 */
OP_TOOL_EXPORT void declare(DAbstractCommand &command);

//! The "listenEventsData" request of \a command for \a spindle, from its subscription parameters.
OP_TOOL_EXPORT QVariantMap request(const DAbstractCommand &command, const QVariant &spindle);

/*!
 * Whether \a reply of the device's listening tells that it has ended undone
 * (a refused or lost subscription): no result can come on it any more.
 */
OP_TOOL_EXPORT bool endedUndone(const QVariantMap &reply);

/*!
 * Whether the "parameters" of a reply hold a data field of a message, keyed
 * by its number, beside what the device adds: the device's acceptance of
 * the subscription holds none, and is no result.
 */
OP_TOOL_EXPORT bool holdsDataFields(const QVariantMap &parameters);

/*!
 * The data field \a number of a result as an unsigned decimal number; 0
 * when it is missing or holds no such number. The controller's values are
 * kept unscaled.
 */
OP_TOOL_EXPORT quint32 numberField(const QVariantMap &fields, int number);

//! The program a result ran: its job (field 5) when there is one, else its parameter set (field 6).
OP_TOOL_EXPORT quint32 presetNo(const QVariantMap &fields);

/*!
 * Adds to \a event what the controller records of the tightening beside
 * its values: "tighteningId" (field 23, the controller's own number of
 * it), "controllerTime" (field 20, its time stamp, as sent), and
 * "torqueStatus" and "angleStatus" (fields 10 and 11: 0 low, 1 OK, 2
 * high), each when the result holds it. When a status is not OK,
 * "nokCause" says which, in the station's language ("Torque high",
 * "Torque low, angle high").
 */
OP_TOOL_EXPORT void addControllerRecord(QVariantMap &event, const QVariantMap &fields);

/*!
 * Whether the "parameters" of a reply hold a message the driver refused,
 * for it did not fit its layout: it holds no value to read.
 */
OP_TOOL_EXPORT bool isUnreadable(const QVariantMap &parameters);
//! "The controller's answer could not be read", in the station's language.
OP_TOOL_EXPORT QString unreadableText();

} // namespace OpResultSubscription

} // namespace OpTool
