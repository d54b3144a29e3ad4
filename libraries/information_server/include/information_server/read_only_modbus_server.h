#pragma once

#include <QModbusDataUnit>
#include <QModbusPdu>
#include <QModbusTcpServer>

/*!
 * The Modbus TCP server of the status registers: it serves reads as
 * QModbusTcpServer does and refuses every request that writes.
 *
 * The registers carry what the station published and nothing else: any
 * host on the network reaches the port, and nothing in the station reads
 * what a client would write. A write (function codes 5, 6, 15, 16, 21, 22
 * and 23) is answered with an "illegal function" exception. The station's
 * own setData() does not pass through here.
 *
 * processRequest() is where every request of a client ends up, once Qt has
 * cut it out of the byte stream: the fuzz target of the requests
 * (tests/fuzz/modbus_status_request) calls it directly.
 */
class ReadOnlyModbusTcpServer : public QModbusTcpServer
{
public:
    using QModbusTcpServer::QModbusTcpServer;

    /*!
     * The map the server serves: coils, discrete inputs and input
     * registers 0 to 9, holding registers 0 to 49, all 0 until written.
     */
    static QModbusDataUnitMap statusRegisterMap()
    {
        QModbusDataUnitMap map;
        map.insert(QModbusDataUnit::Coils, QModbusDataUnit(QModbusDataUnit::Coils, 0, 10));
        map.insert(QModbusDataUnit::DiscreteInputs, QModbusDataUnit(QModbusDataUnit::DiscreteInputs, 0, 10));
        map.insert(QModbusDataUnit::InputRegisters, QModbusDataUnit(QModbusDataUnit::InputRegisters, 0, 10));
        map.insert(QModbusDataUnit::HoldingRegisters, QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 50));
        return map;
    }

    //! The answer to one request of a client, as the server gives it.
    QModbusResponse answer(const QModbusRequest &request) { return processRequest(request); }

    static bool writes(QModbusPdu::FunctionCode code)
    {
        switch (code) {
        case QModbusPdu::WriteSingleCoil:
        case QModbusPdu::WriteSingleRegister:
        case QModbusPdu::WriteMultipleCoils:
        case QModbusPdu::WriteMultipleRegisters:
        case QModbusPdu::WriteFileRecord:
        case QModbusPdu::MaskWriteRegister:
        case QModbusPdu::ReadWriteMultipleRegisters:
            return true;
        default:
            return false;
        }
    }

protected:
    QModbusResponse processRequest(const QModbusPdu &request) override
    {
        if (writes(request.functionCode()))
            return QModbusExceptionResponse(request.functionCode(), QModbusExceptionResponse::IllegalFunction);
        return QModbusTcpServer::processRequest(request);
    }
};
