#pragma once

#include <plugins_management/workers/d_frame_buffer.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>

namespace ModbusDriver {

/*!
 * Modbus TCP framing of the Modbus driver: the numbers of a request read
 * from an order's parameters, request frames built byte by byte, and the
 * checks and decoding of replies.
 *
 * Every request is one application data unit: a 7-byte header (transaction
 * 0xAABB, protocol 0, length, unit identifier) then the function code and
 * its data, 16-bit fields high byte first. A reply is one whole frame, cut
 * from the stream by the length field of its header (frameLength()), and
 * every field of it is bounds checked before it is read, whatever the peer
 * sends.
 */
namespace ModbusUtilities {

//! The size of the request buffer; a frame that would not fit is not built.
constexpr int RequestBufferSize = 256;
using RequestBuffer = std::array<quint8, RequestBufferSize>;

//! The longest Modbus TCP frame: a 7-byte header and a protocol data unit of at most 253 bytes.
constexpr int MaxFrameSize = 260;

//! The largest counts that still fit the buffer: 121 registers, 1944 coils.
constexpr int MaxWriteRegisters = 121;
constexpr int MaxWriteCoils = 1944;

enum FunctionCode : quint16 {
    ReadCoils = 1,
    ReadDiscreteInputs = 2,
    ReadHoldingRegisters = 3,
    ReadInputRegisters = 4,
    WriteSingleCoil = 5,
    WriteSingleRegister = 6,
    WriteMultipleCoils = 15,
    WriteMultipleRegisters = 16,
    ReportServerId = 17,
};

enum ReplyHeaderStatus {
    ReplyOk = 0,
    ReplyUnitMismatch = 1,
    ReplyException = 2,
    ReplyUnexpectedFunction = 3,
    ReplyBadLength = 4,
};

/*!
 * The length of the frame at the head of \a pending, by its header: six
 * bytes, then as many as the length field counts (the unit identifier and
 * the protocol data unit). Unknown while the header is not whole; garbage
 * when the protocol identifier is not 0 or the length cannot be a Modbus
 * frame (below 2, above 254), as nothing then tells where a frame starts.
 */
DFrameLength frameLength(const QByteArray &pending);

//! The read function of "coilsRegister", "inputStatus", "holdingRegisters" or "inputRegisters"; 0 for any other text.
quint16 functionCodeFromRegisterType(const QString &registerType);

//! \a value as a number in 0..65535 (a number, a boolean or a decimal text); else \a defaultValue and \a ok false.
quint16 toUInt16(const QVariant &value, quint16 defaultValue, bool *ok = nullptr);

/*!
 * Reads one 16-bit number of \a parameters under \a key, or \a alternateKey
 * when \a key is absent. Giving \a found makes the key required: a missing
 * one is logged. \a found is only ever set to true, so that several readers
 * can share one pair of flags; \a valid always gets this call's outcome.
 * With \a values a list is read too, element by element, into \a values.
 */
quint16 getModbusParameter(quint64 orderId, const QVariantMap &parameters, const QString &key,
                           const QString &alternateKey, quint16 defaultValue, bool *found = nullptr,
                           bool *valid = nullptr, QList<quint16> *values = nullptr);

//! "funcCode".
quint16 getFunctionCode(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid,
                        quint16 defaultValue = 0);
//! "register", else "start_address".
quint16 getRegister(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid,
                    quint16 defaultValue = 0);
//! "dataSize", else "nb_words"; optional unless \a found is given.
quint16 getDataSize(quint64 orderId, const QVariantMap &parameters, bool *found = nullptr, bool *valid = nullptr,
                    quint16 defaultValue = 1);
//! "data": one number or a list of them.
QList<quint16> getData(quint64 orderId, const QVariantMap &parameters, bool *found, bool *valid,
                       const QList<quint16> &defaultValue = QList<quint16>());

/*!
 * The builders write a request into \a buffer and return its length in
 * bytes; a result below 1 means that nothing was built.
 */
//! Functions 1 to 4.
int buildReadRequest(quint16 functionCode, RequestBuffer &buffer, quint8 unitId, quint16 startAddress,
                     quint16 quantity);
//! Function 5: 0xFF00 for \a on, 0x0000 for off.
int buildWriteSingleCoilRequest(RequestBuffer &buffer, quint8 unitId, quint16 address, bool on);
//! Function 6.
int buildWriteSingleRegisterRequest(quint16 functionCode, RequestBuffer &buffer, quint8 unitId, quint16 address,
                                    quint16 value);
//! Functions 15 (one bit per value, set when not 0) and 16; -1 when the frame would not fit the buffer.
int buildWriteMultipleRequest(quint16 functionCode, RequestBuffer &buffer, const QList<quint16> &values,
                              quint8 unitId, quint16 startAddress, int count);
//! Function 17.
int buildReportServerIdRequest(RequestBuffer &buffer, quint8 unitId);

/*!
 * Checks the header of \a reply against the request's unit identifier and
 * function code. A reply shorter than a header is ReplyBadLength. A reply
 * from another unit is ReplyUnitMismatch only when it passes the exception,
 * function and length checks, which are made for every reply.
 */
ReplyHeaderStatus checkReplyHeader(const QByteArray &reply, quint8 unitId, quint16 functionCode);

/*!
 * Applies the rules of \a functionCode to \a reply and puts its data bytes
 * into \a data; false when the reply is refused, with a log line naming the
 * reply and \a requestParameters. \a request is the frame that was sent,
 * \a requestLength its length; \a dataSize is the number of coils or inputs
 * asked for by functions 1 and 2.
 */
bool decodeReplyData(const QByteArray &reply, const RequestBuffer &request, int requestLength,
                     quint16 functionCode, int dataSize, const QVariantMap &requestParameters, QByteArray *data);

//! The critical line of a refused reply: \a text, the reply in hexadecimal, ", request =" and the request.
void logRefusedReply(const char *text, const QByteArray &reply, const QVariantMap &requestParameters);

} // namespace ModbusUtilities

} // namespace ModbusDriver
