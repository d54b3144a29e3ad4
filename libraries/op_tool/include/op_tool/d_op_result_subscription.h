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
    CeFieldTorque = 15,
    CeFieldAngle = 19,
    CeFieldBatchStatus = 22,
};

//! The "status" of a tightening event.
enum EnEventStatus : int {
    CeStatusOther = 0,
    CeStatusOk = 1,
    CeStatusNotOk = 2,
};

//! Declares on a listening \a command the six subscription parameters with their defaults, and its "eventData" result.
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

} // namespace OpResultSubscription

} // namespace OpTool
