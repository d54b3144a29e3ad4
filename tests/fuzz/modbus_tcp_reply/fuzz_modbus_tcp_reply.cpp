// Modbus TCP replies as the Modbus driver's worker reads them off its socket.
//
// The worker runs its orders as its local destination starts them, over an
// in-process link whose peer is the fuzzer: each chunk goes straight to the
// worker's reading. The input is a series of steps:
//
//     step   := op byte, its parameter bytes, count byte, count × chunk
//     chunk  := length byte, that many reply bytes
//
// op % 10 picks the order: 0..3 a read of function 1..4 (register byte,
// quantity byte), 4 a single coil write (register, value), 5 a single
// register write (register, two value bytes), 6 and 7 a multiple coil or
// register write (register, count byte, then count value bytes), 8 the
// device information, 9 none: the chunks come unasked. Up to three chunks
// follow each step, each taken in by the worker before the next is written,
// so that replies meet the worker cut anywhere, joined, stale or garbled.
// Past the first StationFuzz::c_ordersPerInput orders, steps only write.

#include "d_worker_modbus.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QVariantList>

using namespace ModbusDriver;

namespace {

struct Order
{
    QString command;
    QVariantMap parameters;
};

const char *const c_readTypes[] = { "coilsRegister", "inputStatus", "holdingRegisters", "inputRegisters" };

QVariantList values(StationFuzz::InputReader &input, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(int(input.byte()));
    return list;
}

/*!
 * The order a step names, its parameter bytes read; an empty command for
 * none. With \a wanted false the bytes are read all the same but no order
 * is made: past the first orders of an input, steps only write, and making
 * an order's map for nothing cost a tenth of the run.
 */
Order orderOf(quint8 op, StationFuzz::InputReader &input, bool wanted)
{
    static const QString funcCode = QStringLiteral("funcCode");
    static const QString reg = QStringLiteral("register");
    static const QString dataSize = QStringLiteral("dataSize");
    static const QString data = QStringLiteral("data");
    const int kind = op % 10;
    if (kind < 4) {
        const int function = kind + 1;
        const int address = input.byte();
        const int quantity = input.byte();
        if (!wanted)
            return {};
        return { QStringLiteral("modbus_read_") + QLatin1String(c_readTypes[kind]),
                 { { funcCode, function }, { reg, address }, { dataSize, quantity } } };
    }
    switch (kind) {
    case 4: {
        const int address = input.byte();
        const int value = input.byte() & 1;
        if (!wanted)
            return {};
        return { QStringLiteral("modbus_write_coilsRegister"), { { funcCode, 5 }, { reg, address }, { data, value } } };
    }
    case 5: {
        const int address = input.byte();
        const int value = (input.byte() << 8) | input.byte();
        if (!wanted)
            return {};
        return { QStringLiteral("modbus_write_singleRegister"), { { funcCode, 6 }, { reg, address }, { data, value } } };
    }
    case 6:
    case 7: {
        const int address = input.byte();
        const int count = input.byte() % 130 + 1;
        if (!wanted) {
            input.take(size_t(count));
            return {};
        }
        return { kind == 6 ? QStringLiteral("modbus_write_multipleCoils") : QStringLiteral("modbus_write_multipleRegisters"),
                 { { funcCode, kind == 6 ? 15 : 16 }, { reg, address }, { data, values(input, count) } } };
    }
    case 8:
        if (!wanted)
            return {};
        return { QStringLiteral("modbus_device_information"), {} };
    default:
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::quietApplication();
    auto &bench = StationFuzz::InProcessWorker<DWorkerModbus>::reused(QStringLiteral("modbus"));

    StationFuzz::InputReader input(data, size);
    quint64 orderId = 100;
    while (!input.atEnd()) {
        const Order order = orderOf(input.byte(), input, orderId < 100 + StationFuzz::c_ordersPerInput);
        if (!order.command.isEmpty())
            bench.start(++orderId, order.command, order.parameters);
        const int chunks = input.byte() % 4;
        for (int i = 0; i < chunks && bench.feed(input.chunk()); ++i) {
        }
    }
    return 0;
}
