/*
 * Decodes captured Modbus TCP frames into function code, address and word, so tests can check what
 * a client sent and in which order. The list form of decoded() filters by function code and keeps
 * capture order, which readAfterLastWrite() relies on.
 */
#include <test_support/modbus/modbus_request.h>

namespace StationTest {

ModbusRequest ModbusRequest::decoded(const QByteArray &frame)
{
    // MBAP header (7 bytes), then the function code and two big-endian words.
    const auto word = [&frame](int at) {
        return frame.size() > at + 1 ? (quint8(frame.at(at)) << 8) | quint8(frame.at(at + 1)) : -1;
    };
    // A frame too short for a field gives -1 there. 00 01 00 00 00 06 01 03 00 10 00 02 decodes to
    // function 3, address 16, word 2.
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

bool ModbusRequest::readAfterLastWrite(const QList<QByteArray> &frames, int readFunction, int address)
{
    const QList<ModbusRequest> requests = decoded(frames, { readFunction, 5, 6, 15, 16 });
    int lastWrite = -1;
    for (int i = 0; i < requests.size(); ++i) {
        if (requests.at(i).function != readFunction)
            lastWrite = i;
    }
    // Without a write there is nothing to read back, so the answer is false even when reads exist.
    if (lastWrite < 0)
        return false;
    for (int i = lastWrite + 1; i < requests.size(); ++i) {
        if (requests.at(i).address == address)
            return true;
    }
    return false;
}

QByteArray toText(const ModbusRequest &request)
{
    return "function " + QByteArray::number(request.function) + " at " + QByteArray::number(request.address)
        + ", word " + QByteArray::number(request.word);
}

} // namespace StationTest
