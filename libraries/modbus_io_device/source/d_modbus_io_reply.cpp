/*
 * Sorts driver replies by their entry "values" and derives from it the verdict on a write and the
 * log texts. writeDone() builds on checkReplyValues() but reads a reply without values in its own
 * way; readReplyFaultText() makes its own test, because an empty list is no fault for it.
 */
#include <modbus_io_device/d_modbus_io_reply.h>

#include <utilities/tools/d_utilities_conversions.h>

namespace ModbusIoDevice {

ReplyFault checkReplyValues(const QVariantMap &reply, QVariantList *values)
{
    const auto found = reply.constFind(QStringLiteral("values"));
    if (found == reply.constEnd())
        return ReplyFault::NoValues;
    // The type must be exactly a variant list: a text or a QStringList is refused, although
    // QVariant could convert it.
    if (found->userType() != QMetaType::QVariantList)
        return ReplyFault::NotAList;
    const QVariantList list = found->toList();
    if (list.isEmpty())
        return ReplyFault::EmptyList;
    if (values)
        *values = list;
    return ReplyFault::None;
}

QString replyFaultText(ReplyFault fault)
{
    switch (fault) {
    case ReplyFault::NoValues:
        return QStringLiteral("ERROR: Reply data is not in the correct format");
    case ReplyFault::NotAList:
        return QStringLiteral("ERROR: Values list in reply data is not in the correct format");
    case ReplyFault::EmptyList:
        return QStringLiteral("ERROR: Reply Values list is empty");
    case ReplyFault::None:
        break;
    }
    return QString();
}

bool writeDone(const QVariantMap &reply, ReplyFault *fault)
{
    QVariantList values;
    const ReplyFault found = checkReplyValues(reply, &values);
    // Missing values are reported as no fault, since "doneOk" judges such a reply below. For
    // {"doneOk": false} the answer is therefore false while the fault is None.
    if (fault)
        *fault = found == ReplyFault::NoValues ? ReplyFault::None : found;
    switch (found) {
    case ReplyFault::None:
        // ReplyFault::None guarantees at least one element, so first() is valid here. Later
        // elements do not count: [0, 1] is not done.
        return values.first().toBool();
    case ReplyFault::NoValues:
        // The driver's own end of a write it could not do: no values, and it says so.
        return reply.value(QStringLiteral("doneOk"), true).toBool();
    case ReplyFault::NotAList:
    case ReplyFault::EmptyList:
        break;
    }
    return false;
}

QString readReplyFaultText(const QVariantMap &reply)
{
    const auto values = reply.constFind(QStringLiteral("values"));
    if (values == reply.constEnd())
        return QStringLiteral("ERROR: replyData does not contain a values field ") + convVariantMapToString(reply);
    if (values->userType() != QMetaType::QVariantList)
        return QStringLiteral("ERROR: replyData values is not a list ") + convVariantMapToString(reply);
    return QString();
}

} // namespace ModbusIoDevice
