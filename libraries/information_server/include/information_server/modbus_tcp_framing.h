#pragma once

#include <information_server/infoserver_global.h>

#include <QByteArray>
#include <QtGlobal>

/*!
 * The frames of Modbus TCP as the status registers read and answer them:
 * an MBAP header (transaction id, protocol id, the length of what follows,
 * unit id; seven bytes, big-endian) before each PDU.
 *
 * \code
 * ModbusTcpFraming::Adu request;
 * while (ModbusTcpFraming::takeFrame(&buffer, &request) == ModbusTcpFraming::Result::Frame)
 *     socket->write(ModbusTcpFraming::answerFrame(request, answer(request.pdu)));
 * \endcode
 *
 * A frame is at most c_maxAduSize bytes, so a connection never needs to
 * hold more than that of a frame to come. Plain functions of their
 * arguments: callable from any thread, and from a fuzzer.
 */
namespace ModbusTcpFraming {

//! One application data unit: the header's fields and the PDU after it.
struct Adu
{
    quint16 transactionId = 0;
    quint16 protocolId = 0;
    quint8 unitId = 0;
    //! The function code and its data.
    QByteArray pdu;
};

enum class Result {
    Incomplete, //!< the buffer does not hold a whole frame yet
    Frame, //!< one frame was taken from the front of the buffer
    Invalid, //!< the header announces a length no frame may have: the stream cannot be read on
};

//! The header, in bytes.
constexpr int c_headerSize = 7;
//! The longest PDU of the protocol, in bytes.
constexpr int c_maxPduSize = 253;
//! The longest frame, header included.
constexpr int c_maxAduSize = c_headerSize + c_maxPduSize;

/*!
 * Takes the first frame of \a buffer into \a adu and removes it from the
 * buffer. A header whose length field is below 2 (a unit id and a function
 * code) or above c_maxPduSize + 1 gives Invalid and leaves both alone; so
 * does nothing else: the protocol id is carried, not checked, as the
 * answer echoes it.
 */
INFOSERVER_EXPORT Result takeFrame(QByteArray *buffer, Adu *adu);

//! The frame that answers \a request with the PDU \a responsePdu: the request's header fields, the new length.
INFOSERVER_EXPORT QByteArray answerFrame(const Adu &request, const QByteArray &responsePdu);

} // namespace ModbusTcpFraming
