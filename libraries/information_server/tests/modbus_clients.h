#pragma once

#include <QList>
#include <QModbusDataUnit>
#include <QModbusPdu>
#include <QObject>
#include <QString>

#include <memory>

class QModbusReply;
class QModbusTcpClient;

namespace InfoServerTest {

//! What a client got for one request: the values, or the exception code the server answered.
struct ModbusAnswer
{
    bool ok = false;
    QList<quint16> values;
    //! The server's exception code; 0 when the request got a normal answer or no answer at all.
    int exceptionCode = 0;
    QString error;
};

//! The answer a finished \a reply carries.
ModbusAnswer answerOf(const QModbusReply &reply);

/*!
 * Qt's Modbus TCP client on 127.0.0.1, unit 1, on the calling thread. Each
 * request runs the event loop until its reply has finished.
 */
class QtModbusClient
{
public:
    explicit QtModbusClient(quint16 port);
    ~QtModbusClient();

    //! Connects, trying again while the port refuses, until connected or the common bound.
    bool connectToServer();
    bool isConnected() const;
    ModbusAnswer read(QModbusDataUnit::RegisterType table, int address, int count);
    ModbusAnswer writeHoldingRegisters(int address, const QList<quint16> &values);
    //! The client itself, for requests that do not wait; null before connectToServer().
    QModbusTcpClient *device() const { return m_client.get(); }

private:
    ModbusAnswer waitForAnswer(QModbusReply *reply);

    quint16 m_port;
    std::unique_ptr<QModbusTcpClient> m_client;
};

/*!
 * A client on Debian's libmodbus, which nobody here wrote: blocking calls
 * to 127.0.0.1, unit 1, each bounded by a response time-out.
 */
class LibmodbusClient
{
public:
    explicit LibmodbusClient(quint16 port);
    ~LibmodbusClient();
    LibmodbusClient(const LibmodbusClient &) = delete;
    LibmodbusClient &operator=(const LibmodbusClient &) = delete;

    bool connectToServer();
    ModbusAnswer readHoldingRegisters(int address, int count);
    ModbusAnswer readCoils(int address, int count);
    //! Sends one write request of \a functionCode (5, 6, 15, 16, 22 or 23) to \a address.
    ModbusAnswer write(int functionCode, int address);

private:
    ModbusAnswer answerOf(int result, const QList<quint16> &values) const;

    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace InfoServerTest
