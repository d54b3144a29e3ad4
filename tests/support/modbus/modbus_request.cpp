#include "modbus_request.h"

namespace StationTest {

ModbusRequest ModbusRequest::decoded(const QByteArray &frame)
{
    // MBAP header (7 bytes), then the function code and two big-endian words.
    const auto word = [&frame](int at) {
        return frame.size() > at + 1 ? (quint8(frame.at(at)) << 8) | quint8(frame.at(at + 1)) : -1;
    };
    return { frame.size() > 7 ? quint8(frame.at(7)) : -1, word(8), word(10) };
}

QList<ModbusRequest> ModbusRequest::decoded(const QList<QByteArray> &frames, const QList<int> &functions)
{
    QList<ModbusRequest> requests;
    for (const QByteArray &frame : frames) {
        const ModbusRequest request = decoded(frame);
        if (functions.contains(request.function))
            requests.append(request);
    }
    return requests;
}

QByteArray toText(const ModbusRequest &request)
{
    return "function " + QByteArray::number(request.function) + " at " + QByteArray::number(request.address)
        + ", word " + QByteArray::number(request.word);
}

} // namespace StationTest
