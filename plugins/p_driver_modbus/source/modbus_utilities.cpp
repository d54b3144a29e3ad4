/*
 * Turns order parameters into Modbus TCP request frames, and replies back into data bytes. For a
 * request, the readers fetch 16-bit numbers through getModbusParameter(), and a builder writes its
 * fields behind the header laid down by putHeader(). For a reply, frameLength() tells where the
 * frame ends in the stream, checkReplyHeader() judges its header, and decodeReplyData() extracts
 * the payload or compares an echo with the request. No state is kept between calls, so the caller
 * must hold the request buffer and its length until the reply has been decoded.
 */
#include "modbus_utilities.h"

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QStringList>

namespace ModbusDriver {

namespace ModbusUtilities {

namespace {

constexpr int c_headerSize = 8; // MBAP header and function code
constexpr int c_echoSize = 12;  // header, function, address and value or quantity
constexpr quint8 c_exceptionFlag = 0x80;

// A plain char may be negative from 0x80 up, which would spoil the shifts and comparisons built on
// this value, hence the cast. The index must lie inside the array.
quint8 byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

// 0x1234 is stored as 0x12, then 0x34. Both index and index + 1 must lie in the buffer; callers
// settle that by a fixed or previously checked frame size.
void putWord(RequestBuffer &buffer, int index, quint16 value)
{
    buffer[index] = static_cast<quint8>(value >> 8);
    buffer[index + 1] = static_cast<quint8>(value & 0xFF);
}

//! Writes the header and function code for \a pduDataSize bytes of function data; the frame size.
int putHeader(RequestBuffer &buffer, quint8 unitId, quint16 functionCode, int pduDataSize)
{
    buffer[0] = 0xAA;
    buffer[1] = 0xBB;
    buffer[2] = 0x00;
    buffer[3] = 0x00;
    // The length field also counts the unit identifier and the function code: a read with 4 data
    // bytes announces 6, and the whole frame has 6 + 6 = 12 bytes.
    putWord(buffer, 4, static_cast<quint16>(pduDataSize + 2));
    buffer[6] = unitId;
    buffer[7] = static_cast<quint8>(functionCode);
    return c_headerSize + pduDataSize;
}

//! A single-element text list reads as its text, as QVariant converts it.
bool isListValue(const QVariant &value)
{
    // An empty text list still counts as a list, so it is refused rather than converted as a
    // single value.
    const int type = value.userType();
    if (type == QMetaType::QStringList)
        return value.toStringList().size() != 1;
    return type == QMetaType::QVariantList;
}

void logMissingField(quint64 orderId, const QVariantMap &parameters, const QString &key, const QString &alternateKey)
{
    const QString field = alternateKey.isEmpty() ? QStringLiteral("\"%1\"").arg(key)
                                                 : QStringLiteral("\"%1\" or \"%2\"").arg(key, alternateKey);
    D_STATIC_LOG(critical) << "ERROR: OrderId =" << orderId << ", No" << qPrintable(field)
                           << "field available in parameters :" << parameters;
}

// Both ends of the range are included and both frames must reach index to; decodeReplyData()
// checks the sizes before it compares bytes 6 to 11.
bool sameBytes(const QByteArray &reply, const RequestBuffer &request, int from, int to)
{
    for (int i = from; i <= to; ++i) {
        if (byteAt(reply, i) != request[i])
            return false;
    }
    return true;
}

} // namespace

DFrameLength frameLength(const QByteArray &pending)
{
    constexpr int lengthEnd = 6;
    if (pending.size() < lengthEnd)
        return DFrameLength::unknown();
    const int protocol = (byteAt(pending, 2) << 8) | byteAt(pending, 3);
    const int length = (byteAt(pending, 4) << 8) | byteAt(pending, 5);
    // Refusing an oversized length at once keeps a reader from waiting for as many as 6 + 65535
    // bytes on the word of a corrupt field.
    if (protocol != 0 || length < 2 || lengthEnd + length > MaxFrameSize)
        return DFrameLength::garbage();
    return DFrameLength::of(lengthEnd + length);
}

quint16 functionCodeFromRegisterType(const QString &registerType)
{
    if (registerType == QLatin1String("coilsRegister"))
        return ReadCoils;
    if (registerType == QLatin1String("inputStatus"))
        return ReadDiscreteInputs;
    if (registerType == QLatin1String("holdingRegisters"))
        return ReadHoldingRegisters;
    if (registerType == QLatin1String("inputRegisters"))
        return ReadInputRegisters;
    return 0;
}

quint16 toUInt16(const QVariant &value, quint16 defaultValue, bool *ok)
{
    // Cleared first, so that the early returns below report failure by themselves.
    if (ok)
        *ok = false;
    if (!value.isValid() || isListValue(value))
        return defaultValue;
    bool converted = false;
    // A one-element text list is converted through its text, and blanks around the number are
    // dropped: " 42 " gives 42.
    const qlonglong number = value.userType() == QMetaType::QStringList
        ? value.toString().trimmed().toLongLong(&converted)
        : value.toLongLong(&converted);
    // The number stays in 64 bits up to this check, so 65536 or -1 yields the default instead of
    // wrapping to 0 or 65535.
    if (!converted || number < 0 || number > 0xFFFF)
        return defaultValue;
    if (ok)
        *ok = true;
    return static_cast<quint16>(number);
}

quint16 getModbusParameter(quint64 orderId, const QVariantMap &parameters, const QString &key,
                           const QString &alternateKey, quint16 defaultValue, bool *found, bool *valid,
                           QList<quint16> *values)
{
    QVariant value;
    // Presence decides, not quality: a bad value under key is not replaced by a good one under
    // alternateKey.
    if (parameters.contains(key))
        value = parameters.value(key);
    else if (!alternateKey.isEmpty() && parameters.contains(alternateKey))
        value = parameters.value(alternateKey);
    else {
        if (found)
            logMissingField(orderId, parameters, key, alternateKey);
        if (valid)
            *valid = false;
        return defaultValue;
    }

    // Stays false for a list when the caller gave no values, so the single-number readers report a
    // list as invalid.
    bool ok = false;
    quint16 result = defaultValue;
    if (isListValue(value)) {
        if (!values) {
            D_STATIC_LOG(critical) << "ERROR: OrderId =" << orderId << ", Multiple values isn't managed :" << value;
        } else {
            const QVariantList list = value.toList();
            // The elements gather in a local list so that a bad one leaves the caller's values
            // untouched: { 1, "x" } stops at the second element and nothing is copied.
            QList<quint16> converted;
            // An empty list does not enter the loop, so it is settled as invalid here.
            ok = !list.isEmpty();
            for (const QVariant &element : list) {
                converted.append(toUInt16(element, 0, &ok));
                if (!ok)
                    break;
            }
            if (ok)
                *values = converted;
            else
                D_STATIC_LOG(critical) << "ERROR: data is not valid";
        }
    } else {
        result = toUInt16(value, defaultValue, &ok);
        if (values) {
            if (ok)
                *values = { result };
            else
                D_STATIC_LOG(critical) << "ERROR: data is not valid";
        }
    }
    // Set for a key that is present even when its value was refused; valid tells those two cases
    // apart.
    if (found)
        *found = true;
    if (valid)
        *valid = ok;
    return result;
}

quint16 getFunctionCode(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid,
                        quint16 defaultValue)
{
    return getModbusParameter(orderId, parameters, QStringLiteral("funcCode"), QString(), defaultValue, found, valid);
}

quint16 getRegister(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid, quint16 defaultValue)
{
    return getModbusParameter(orderId, parameters, QStringLiteral("register"), QStringLiteral("start_address"),
                              defaultValue, found, valid);
}

quint16 getDataSize(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid, quint16 defaultValue)
{
    return getModbusParameter(orderId, parameters, QStringLiteral("dataSize"), QStringLiteral("nb_words"),
                              defaultValue, found, valid);
}

QList<quint16> getData(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid,
                       const QList<quint16> &defaultValue)
{
    // Starts as the default, which therefore survives a missing key as well as invalid data.
    QList<quint16> values = defaultValue;
    getModbusParameter(orderId, parameters, QStringLiteral("data"), QString(), 0, found, valid, &values);
    return values;
}

int buildReadRequest(quint16 functionCode, RequestBuffer &buffer, quint8 unitId, quint16 startAddress,
                     quint16 quantity)
{
    // Refused before the buffer is touched, which includes the 0 that
    // functionCodeFromRegisterType() gives for an unknown text.
    if (functionCode < ReadCoils || functionCode > ReadInputRegisters)
        return -1;
    const int size = putHeader(buffer, unitId, functionCode, 4);
    putWord(buffer, 8, startAddress);
    putWord(buffer, 10, quantity);
    return size;
}

int buildWriteSingleCoilRequest(RequestBuffer &buffer, quint8 unitId, quint16 address, bool on)
{
    const int size = putHeader(buffer, unitId, WriteSingleCoil, 4);
    putWord(buffer, 8, address);
    putWord(buffer, 10, on ? 0xFF00 : 0x0000);
    return size;
}

int buildWriteSingleRegisterRequest(quint16 functionCode, RequestBuffer &buffer, quint8 unitId, quint16 address,
                                    quint16 value)
{
    if (functionCode != WriteSingleRegister)
        return -1;
    const int size = putHeader(buffer, unitId, functionCode, 4);
    putWord(buffer, 8, address);
    putWord(buffer, 10, value);
    return size;
}

int buildWriteMultipleRequest(quint16 functionCode, RequestBuffer &buffer, const QList<quint16> &values,
                              quint8 unitId, quint16 startAddress, int count)
{
    // Keeps values.at() in range in the loops below; values beyond count are ignored.
    if (count < 1 || count > values.size())
        return -1;
    int byteCount = 0;
    // Registers take two bytes each; coils take one bit each, rounded up to whole bytes: 10 coils
    // need (10 + 7) / 8 = 2.
    if (functionCode == WriteMultipleRegisters)
        byteCount = 2 * count;
    else if (functionCode == WriteMultipleCoils)
        byteCount = (count + 7) / 8;
    else
        return -1;
    // The values start at byte 13, after header and function code (8), address (2), count (2) and
    // byte count (1). So 121 registers make 242 + 13 = 255 bytes and fit, while 122 make 257 and
    // are refused before anything is written.
    if (byteCount + 13 > RequestBufferSize)
        return -1;

    const int size = putHeader(buffer, unitId, functionCode, 5 + byteCount);
    putWord(buffer, 8, startAddress);
    putWord(buffer, 10, static_cast<quint16>(count));
    buffer[12] = static_cast<quint8>(byteCount);
    if (functionCode == WriteMultipleRegisters) {
        for (int i = 0; i < count; ++i)
            putWord(buffer, 13 + 2 * i, values.at(i));
    } else {
        // The loop below can set bits but not clear them, so leftovers of an earlier frame in the
        // same buffer have to go first.
        std::fill(buffer.begin() + 13, buffer.begin() + 13 + byteCount, quint8(0));
        // Coils fill each byte from its lowest bit: index 9 is bit 1 of buffer[14].
        for (int i = 0; i < count; ++i) {
            if (values.at(i) != 0)
                buffer[13 + i / 8] |= static_cast<quint8>(1u << (i % 8));
        }
    }
    return size;
}

int buildReportServerIdRequest(RequestBuffer &buffer, quint8 unitId)
{
    return putHeader(buffer, unitId, ReportServerId, 0);
}

ReplyHeaderStatus checkReplyHeader(const QByteArray &reply, quint8 unitId, quint16 functionCode)
{
    if (reply.size() < c_headerSize)
        return ReplyBadLength;
    // Exception, function and length are checked whatever unit answered: a
    // reply from another unit is tolerated, never taken unchecked as data.
    const quint8 function = byteAt(reply, 7);
    // Tested before the function comparison, because an exception to function 3 arrives as 0x83
    // and would otherwise be reported as an unexpected function.
    if (function >= c_exceptionFlag)
        return ReplyException;
    if (function != static_cast<quint8>(functionCode & 0xFF))
        return ReplyUnexpectedFunction;
    const int length = (byteAt(reply, 4) << 8) | byteAt(reply, 5);
    // The length field counts from byte 6 on, so a 13-byte reply has to state 7.
    if (reply.size() != length + 6)
        return ReplyBadLength;
    if (byteAt(reply, 6) != unitId)
        return ReplyUnitMismatch;
    return ReplyOk;
}

bool decodeReplyData(const QByteArray &reply, const RequestBuffer &request, int requestLength,
                     quint16 functionCode, int dataSize, const QVariantMap &requestParameters, QByteArray *data)
{
    const int size = reply.size();
    QByteArray bytes;
    switch (functionCode) {
    case ReadCoils:
    case ReadDiscreteInputs:
    case ReadHoldingRegisters:
    case ReadInputRegisters:
    case ReportServerId:
        if (size < c_headerSize + 1) {
            logRefusedReply("ERROR: !!!!!  REPLY SIZE TOO SHORT  !!!!! Reply =", reply, requestParameters);
            return false;
        }
        // Nine bytes precede the payload, the last of them its byte count: a 13-byte reply has to
        // state 4.
        if (byteAt(reply, 8) != size - 9) {
            logRefusedReply("ERROR: !!!!!  MALFORMED REPLY SIZE  !!!!! Reply =", reply, requestParameters);
            return false;
        }
        bytes = reply.mid(9);
        // For 10 coils the last byte holds 2 of them, so the mask is (1 << 2) - 1 = 0x03 and the
        // padding bits are cleared; for 8 coils the mask is 0xFF and changes nothing.
        if ((functionCode == ReadCoils || functionCode == ReadDiscreteInputs) && !bytes.isEmpty()) {
            // Only the bits of the items asked for count in the last byte.
            const quint8 mask = dataSize < 1 ? 0 : static_cast<quint8>((1u << (((dataSize - 1) % 8) + 1)) - 1);
            bytes[bytes.size() - 1] = static_cast<char>(byteAt(bytes, bytes.size() - 1) & mask);
        }
        break;
    case WriteSingleCoil:
    case WriteSingleRegister:
        if (size == requestLength) {
            if (size != c_echoSize) {
                logRefusedReply("ERROR: !!!!!  MALFORMED REPLY SIZE  !!!!! Reply =", reply, requestParameters);
                return false;
            }
            // A differing echo is not a refusal: the function still returns true, and the data
            // byte 0 carries the outcome.
            bytes = QByteArray(1, sameBytes(reply, request, 6, 11) ? 1 : 0);
        } else if (size >= c_headerSize && ((byteAt(reply, 4) << 8) | byteAt(reply, 5)) + 6 == size
                   && byteAt(reply, 6) == request[6] && byteAt(reply, 7) == static_cast<quint8>(functionCode)) {
            // A reply of another size counts as success on its header alone, once its length is
            // consistent and unit and function match the request.
            bytes = QByteArray(1, 1);
        } else {
            logRefusedReply("ERROR: !!!!!  NOT CORRECT REPLY SIZE  !!!!! Reply =", reply, requestParameters);
            return false;
        }
        break;
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
        // The reply repeats just the address and count of the request, so it has 12 bytes however
        // many values were sent. The request must reach byte 11 as well for the comparison.
        if (size != c_echoSize || requestLength < c_echoSize) {
            logRefusedReply("ERROR: !!!!!  NOT CORRECT REPLY SIZE  !!!!! Reply =", reply, requestParameters);
            return false;
        }
        bytes = QByteArray(1, sameBytes(reply, request, 6, 11) ? 1 : 0);
        break;
    // Other function codes have no decoding rule here; they give empty data and true.
    default:
        break;
    }
    // A refusal has returned before this point, so it leaves data unchanged.
    if (data)
        *data = bytes;
    return true;
}

void logRefusedReply(const char *text, const QByteArray &reply, const QVariantMap &requestParameters)
{
    D_STATIC_LOG(critical) << text << reply.toHex(':').toUpper().constData() << ", request ="
                           << qPrintable(convVariantMapToString(requestParameters));
}

} // namespace ModbusUtilities

} // namespace ModbusDriver
