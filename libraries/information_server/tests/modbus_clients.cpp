/*
 * Sends Modbus requests to a loopback server through two separate client libraries and turns each
 * outcome into a ModbusAnswer, so tests can compare both the same way. Each client needs a
 * successful connectToServer() before its requests. QtModbusClient runs the event loop while it
 * waits, whereas LibmodbusClient blocks the calling thread, so a server under test with the latter
 * has to be served by another thread.
 */
#include "modbus_clients.h"

#include <test_support/wait_helpers.h>

#include <QModbusReply>
#include <QModbusTcpClient>
#include <QSignalSpy>
#include <QVariant>

#include <modbus/modbus.h>

#include <cerrno>

namespace InfoServerTest {

namespace {

constexpr int c_unit = 1;

} // namespace

ModbusAnswer answerOf(const QModbusReply &reply)
{
    ModbusAnswer answer;
    // Checked first because an unfinished reply also reports NoError and would otherwise pass for
    // a success without values.
    if (!reply.isFinished()) {
        answer.error = QStringLiteral("no answer");
    } else if (reply.error() == QModbusDevice::NoError) {
        answer.ok = true;
        answer.values = reply.result().values().toList();
    } else {
        answer.error = reply.errorString();
        // The exception code is the first data byte of an exception answer.
        // Not through QModbusPdu::exceptionCode(): that inline reads the
        // function code Qt stored sign-extended, outside its enumeration.
        const QByteArray data = reply.rawResult().data();
        // An exception answer with the data byte 0x02 gives exceptionCode 2. Time-outs and
        // connection errors keep 0 and are told by the error text alone.
        if (reply.error() == QModbusDevice::ProtocolError && !data.isEmpty())
            answer.exceptionCode = quint8(data.at(0));
    }
    return answer;
}

// ------------------------------------------------------------ QtModbusClient

QtModbusClient::QtModbusClient(quint16 port)
    : m_port(port)
{
}

QtModbusClient::~QtModbusClient()
{
    if (m_client)
        m_client->disconnectDevice();
}

bool QtModbusClient::connectToServer()
{
    // The server opens its port when its thread has started; until then the
    // connection is refused and tried again.
    return StationTest::waitUntil([this] {
        if (m_client && m_client->state() == QModbusDevice::ConnectedState)
            return true;
        // A client that is still connecting is left alone. One that was refused is replaced by a
        // new object, so a pointer taken from device() earlier must not be used after
        // reconnecting.
        if (!m_client || m_client->state() == QModbusDevice::UnconnectedState) {
            m_client = std::make_unique<QModbusTcpClient>();
            m_client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
            m_client->setConnectionParameter(QModbusDevice::NetworkPortParameter, m_port);
            m_client->setTimeout(StationTest::c_eventuallyMs);
            // Without retries each request goes out once, and a silent server costs a single
            // time-out.
            m_client->setNumberOfRetries(0);
            m_client->connectDevice();
        }
        return false;
    });
}

bool QtModbusClient::isConnected() const
{
    return m_client && m_client->state() == QModbusDevice::ConnectedState;
}

ModbusAnswer QtModbusClient::read(QModbusDataUnit::RegisterType table, int address, int count)
{
    if (!isConnected())
        return { false, {}, 0, QStringLiteral("not connected") };
    return waitForAnswer(m_client->sendReadRequest(QModbusDataUnit(table, address, quint16(count)), c_unit));
}

ModbusAnswer QtModbusClient::writeHoldingRegisters(int address, const QList<quint16> &values)
{
    if (!isConnected())
        return { false, {}, 0, QStringLiteral("not connected") };
    QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, address, values.toVector());
    return waitForAnswer(m_client->sendWriteRequest(unit, c_unit));
}

ModbusAnswer QtModbusClient::waitForAnswer(QModbusReply *reply)
{
    ModbusAnswer answer;
    // Qt returns no reply object when it could not send the request; the reason is then held by
    // the client.
    if (!reply) {
        answer.error = m_client->errorString();
        return answer;
    }
    // A reply that has already finished emits no further signal, so waiting for one would last the
    // full time. If the wait runs out, answerOf() reports "no answer".
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QModbusReply::finished);
        finished.wait(StationTest::c_eventuallyMs);
    }
    answer = answerOf(*reply);
    reply->deleteLater();
    return answer;
}

// ----------------------------------------------------------- LibmodbusClient

struct LibmodbusClient::Context
{
    modbus_t *modbus = nullptr;
};

LibmodbusClient::LibmodbusClient(quint16 port)
    : m_context(std::make_unique<Context>())
{
    // Only allocates the context; the connection is made by connectToServer(). The pointer may be
    // null, which the constructor, the destructor and connectToServer() check, while the requests
    // count on a successful connect.
    m_context->modbus = modbus_new_tcp("127.0.0.1", port);
    if (m_context->modbus) {
        modbus_set_slave(m_context->modbus, c_unit);
        // Whole seconds only: 2500 ms would become 2 s. The constant must be at least 1000, as
        // anything less would give a time-out of zero.
        modbus_set_response_timeout(m_context->modbus, StationTest::c_eventuallyMs / 1000, 0);
    }
}

LibmodbusClient::~LibmodbusClient()
{
    if (m_context->modbus) {
        modbus_close(m_context->modbus);
        modbus_free(m_context->modbus);
    }
}

bool LibmodbusClient::connectToServer()
{
    // A single attempt, unlike the Qt client, so the server must already be listening.
    return m_context->modbus && modbus_connect(m_context->modbus) == 0;
}

namespace {

//! One libmodbus read of \a count values of type \a Value into \a values; libmodbus's result, and its errno kept.
template<typename Value, typename Read>
int readValues(modbus_t *modbus, int address, int count, Read read, QList<quint16> *values)
{
    QVector<Value> buffer(count);
    const int result = read(modbus, address, count, buffer.data());
    // Saved at once, because growing the list may allocate and change errno, which answerOf()
    // reads later. After a failed read the appended values mean nothing, and answerOf() drops
    // them.
    const int error = errno;
    for (Value value : buffer)
        values->append(value);
    errno = error;
    return result;
}

} // namespace

ModbusAnswer LibmodbusClient::readHoldingRegisters(int address, int count)
{
    QList<quint16> values;
    const int result = readValues<uint16_t>(m_context->modbus, address, count, modbus_read_registers, &values);
    return answerOf(result, values);
}

ModbusAnswer LibmodbusClient::readCoils(int address, int count)
{
    QList<quint16> values;
    const int result = readValues<uint8_t>(m_context->modbus, address, count, modbus_read_bits, &values);
    return answerOf(result, values);
}

ModbusAnswer LibmodbusClient::write(int functionCode, int address)
{
    const uint16_t registers[2] = { 7, 8 };
    const uint8_t bits[2] = { 1, 1 };
    uint16_t readBack[2] = { 0, 0 };
    int result = -1;
    switch (functionCode) {
    case 5:
        result = modbus_write_bit(m_context->modbus, address, 1);
        break;
    case 6:
        result = modbus_write_register(m_context->modbus, address, registers[0]);
        break;
    case 15:
        result = modbus_write_bits(m_context->modbus, address, 2, bits);
        break;
    case 16:
        result = modbus_write_registers(m_context->modbus, address, 2, registers);
        break;
    case 22:
        // The result is (current AND and-mask) OR (or-mask AND NOT and-mask). With masks 0x0000
        // and 0x0007 the register becomes 7 whatever it held, the same value that function 6
        // writes.
        result = modbus_mask_write_register(m_context->modbus, address, 0x0000, 0x0007);
        break;
    case 23:
        // Modbus performs the write before the read. The values read back are not returned; only
        // success or the error is.
        result = modbus_write_and_read_registers(m_context->modbus, address, 2, registers, address, 2, readBack);
        break;
    default:
        return { false, {}, 0, QStringLiteral("no such write function") };
    }
    return answerOf(result, {});
}

ModbusAnswer LibmodbusClient::answerOf(int result, const QList<quint16> &values) const
{
    ModbusAnswer answer;
    if (result >= 0) {
        answer.ok = true;
        answer.values = values;
        return answer;
    }
    // Read before any other call can overwrite it.
    const int error = errno;
    answer.error = QString::fromLocal8Bit(modbus_strerror(error));
    // libmodbus numbers server exceptions upwards from MODBUS_ENOBASE: illegal data address is
    // MODBUS_ENOBASE + 2, which gives 2. System errors lie below this range and the library's own
    // errors above it, so both leave 0.
    if (error > MODBUS_ENOBASE && error <= EMBXGTAR)
        answer.exceptionCode = error - MODBUS_ENOBASE;
    return answer;
}

} // namespace InfoServerTest
