/*
 * Builds the "sendMid" requests that commands hand to the driver and reads the replies that come
 * back. The functions keep no state and work on plain maps: a request holds the MID, optionally a
 * spindle and fields, while a reply holds "response_id" and "parameters". Missing or malformed
 * content yields a neutral value such as 0, -1 or an empty map.
 */
#include <op_device/d_op_mid_exchange.h>

#include <QCoreApplication>

namespace OpDevice {

namespace OpMidExchange {

namespace {

const QString c_midId = QStringLiteral("mid_id");
const QString c_spindleId = QStringLiteral("spindle_Id");
const QString c_midParam = QStringLiteral("mid_param");

} // namespace

QString driverRole()
{
    return QStringLiteral("driver");
}

QString sendMidInstruction()
{
    return QStringLiteral("sendMid");
}

QVariantMap midRequest(int midId, uint spindleId)
{
    return { { c_midId, midId }, { c_spindleId, spindleId } };
}

QVariantMap midRequest(int midId, uint spindleId, const QVariantMap &fields)
{
    QVariantMap request = midRequest(midId, spindleId);
    request.insert(c_midParam, fields);
    return request;
}

QVariantMap midRequestWithoutSpindle(int midId, const QVariantMap &fields)
{
    QVariantMap request { { c_midId, midId } };
    // Empty fields leave the key out altogether rather than send an empty map.
    if (!fields.isEmpty())
        request.insert(c_midParam, fields);
    return request;
}

int responseId(const QVariantMap &reply)
{
    // A reply without the key gives 0.
    return reply.value(QStringLiteral("response_id")).toInt();
}

QVariantMap fields(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("parameters")).toMap();
}

int errorCode(const QVariantMap &reply)
{
    if (responseId(reply) != c_midError)
        return -1;
    // The driver hands the data of an answer without layout whole.
    const QByteArray data = fields(reply).value(QStringLiteral("-1")).toByteArray();
    bool isNumber = false;
    // The code follows the four digits of the refused MID: "001099" gives 99, and "001299" gives
    // 99 for MID 12. Data shorter than six bytes, or without a number at that place, gives -1.
    const int code = data.size() >= 6 ? data.mid(4, 2).toInt(&isNumber) : -1;
    return isNumber ? code : -1;
}

bool isUnknownMid(const QVariantMap &reply)
{
    return errorCode(reply) == c_errorUnknownMid;
}

bool isUnreadable(const QVariantMap &reply)
{
    // The key alone decides; its value is not looked at.
    return fields(reply).contains(QStringLiteral("unreadable"));
}

QString notAvailableReason()
{
    //% "not available from this controller"
    return qtTrId("OpDevice_not_available_from_this_controller");
}

QString unreadableReason()
{
    //% "the controller's answer could not be read"
    return qtTrId("OpDevice_the_controller_s_answer_could_not_be_read");
}

QString textField(const QVariant &field)
{
    QByteArray bytes = field.toByteArray();
    // Text ends at the first NUL byte, but padding blanks stay: "M8 joint  \0\0" becomes "M8 joint
    // ".
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

quint32 numberField(const QVariant &field)
{
    bool ok = false;
    // Base 10 is explicit and leading zeros are harmless: "00450" gives 450.
    const quint32 number = field.toByteArray().trimmed().toUInt(&ok, 10);
    return ok ? number : 0;
}

QByteArray paddedNumber(qint64 value, int width)
{
    QByteArray digits = QByteArray::number(value);
    // Pads but never cuts: with width 3, 7 becomes "007" and 1000 stays "1000".
    if (digits.size() < width)
        digits.prepend(QByteArray(width - digits.size(), '0'));
    return digits;
}

} // namespace OpMidExchange

} // namespace OpDevice
