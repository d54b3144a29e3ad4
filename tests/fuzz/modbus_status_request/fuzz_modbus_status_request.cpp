// Requests of Modbus clients to the status registers, as the server of the
// information server answers them once Qt has cut them out of the byte
// stream: ReadOnlyModbusTcpServer::processRequest(), over the map the
// station serves.
//
// Input: ten bytes, the five holding registers the station publishes (two
// bytes each, high first), then requests:
//
//     request := function code byte, length byte, that many data bytes
//
// Every request is answered; one that writes is refused with an "illegal
// function" exception, and no request changes what the station published.

#include <information_server/read_only_modbus_server.h>

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QModbusDataUnit>

#include <cstdlib>

namespace {

constexpr int c_publishedRegisters = 5;

//! The server with its handling of a request in reach.
class StatusServer : public ReadOnlyModbusTcpServer
{
public:
    using ReadOnlyModbusTcpServer::processRequest;
};

QVector<quint16> holdingRegisters(const QModbusServer &server)
{
    QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0, 50);
    if (!server.data(&unit))
        std::abort();
    return unit.values();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::quietApplication();
    // One server per input: a diagnostics request may change its counters
    // and modes, which the next input must not inherit.
    StatusServer made;
    StatusServer *const server = &made;
    server->setServerAddress(1);

    StationFuzz::InputReader input(data, size);
    server->setMap(ReadOnlyModbusTcpServer::statusRegisterMap());
    for (int address = 0; address < c_publishedRegisters; ++address)
        server->setData(QModbusDataUnit::HoldingRegisters, quint16(address), quint16((input.byte() << 8) | input.byte()));
    const QVector<quint16> published = holdingRegisters(*server);

    while (!input.atEnd()) {
        const auto code = QModbusPdu::FunctionCode(input.byte());
        const QModbusRequest request(code, input.chunk());
        const QModbusResponse response = server->processRequest(request);
        if (ReadOnlyModbusTcpServer::writes(code)
            && (!response.isException() || response.exceptionCode() != QModbusPdu::IllegalFunction))
            std::abort();
    }
    if (holdingRegisters(*server) != published)
        std::abort();
    return 0;
}
