#pragma once

#include <plugins_management/workers/d_abstract_worker.h>
#include "modbus_utilities.h"

namespace ModbusDriver {

/*!
 * The local worker of the Modbus TCP driver: it owns the driver's link
 * through its base and turns each order into one Modbus TCP request.
 *
 * Worker functions: "modbus_read_coilsRegister", "modbus_read_inputStatus",
 * "modbus_read_holdingRegisters" and "modbus_read_inputRegisters" (one
 * handler; "funcCode" of the input picks the function),
 * "modbus_write_coilsRegister", "modbus_write_singleRegister",
 * "modbus_write_multipleCoils" and "modbus_write_multipleRegisters" (one
 * handler for both), and "modbus_device_information" (report server id).
 *
 * A function that wrote its request answers later: the next whole frame
 * read from the socket, however it was cut on the way, is checked and
 * decoded into {"values", "doneOk"}, or for the device information {"info",
 * "ipAdress", "httpPort", "doneOk"}; a refused reply answers {"doneOk":
 * false, "errDetails": why}, the exception and its meaning for a device's
 * exception, and so does a stream that cannot be Modbus TCP (a length field
 * out of range, another protocol identifier), which is dropped. A request
 * that cannot go out answers so too. Bytes left
 * from an earlier exchange, a partial frame among them, are dropped before
 * each request. Without a link, or without a frame to send, the function
 * fails at once.
 *
 * The keep-alive is a device-information request every 5000 ms, unless the
 * "connect" names a read function and register of its own.
 */
class DWorkerModbus : public DAbstractWorker
{
    Q_OBJECT

public:
    explicit DWorkerModbus(const QString &name);

    bool isConnected() override;
    QVariantMap analyseReceivedData(const QByteArray &data) override;
    //! By the length field of the Modbus TCP header.
    DFrameLength nextFrameLength(const QByteArray &pending) const override;

    bool readRegisters(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool writeSingleCoil(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool writeSingleRegister(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool writeMultiple(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool readDeviceInformation(quint64 orderId, const QVariantMap &in, QVariantMap &out);

    //! Sends the first \a frameLength bytes of the request buffer; false when none or without a link.
    bool sendRequest(quint64 orderId, int frameLength, QVariantMap &out);

    //! The request buffer, holding the last frame built.
    const ModbusUtilities::RequestBuffer &requestBuffer() const { return m_request; }
    int lastRequestLength() const { return m_lastRequestLength; }

protected:
    //! Fails the request that waits: its reply cannot be told from the bytes dropped.
    void receivedBytesRefused(const QByteArray &bytes) override;

private:
    //! Refuses an empty input, and keeps it as the request in progress.
    bool takeRequestParameters(quint64 orderId, const QVariantMap &in);
    //! The "data" of a single write, read from the request in progress; empty when there is nothing to write.
    QList<quint16> singleWriteValues(quint64 orderId, bool *found, bool *valid);

    ModbusUtilities::RequestBuffer m_request {};
    const quint8 m_unitId = 0;
    int m_lastRequestLength = 0;
    //! Bytes were refused since the last request: nothing tells where a frame starts until the next one.
    bool m_outOfStep = false;
};

} // namespace ModbusDriver
