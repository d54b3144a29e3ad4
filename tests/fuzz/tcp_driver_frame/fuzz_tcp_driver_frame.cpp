// Lines of a device as the raw TCP driver's worker reads them off its socket.
//
// The worker runs its orders as its local destination starts them, over an
// in-process link whose peer is the fuzzer: each chunk goes straight to the
// worker's reading. The input is a series of steps:
//
//     step   := op byte, [repeat byte], count byte, count × chunk
//     chunk  := length byte, that many bytes
//
// op % 6 picks what the step does first: 0 a "send" (the next line answers
// it), 1 a "startListening" whose polling never comes due (every line
// answers it), 2 a "stopListening", 3 a "setKeepAliveFonction", 4 nothing,
// 5 a flood: the step's first chunk, its carriage returns left out,
// written (repeat + 1) × 2 times in one go and ended by one carriage
// return when the chunk held any, so that lines longer than the worker
// keeps are met too (the short lines of a chunk are met unflooded). Up to three
// chunks follow, each taken in by the worker before the next is written.
// Past the first StationFuzz::c_ordersPerInput orders, steps only write.

#include "d_worker_tcp.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

using namespace TcpDriver;

namespace {

//! An hour: the polling is armed but never writes within a run.
constexpr int c_neverDue = 3600 * 1000;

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
    auto &bench = StationFuzz::InProcessWorker<DWorkerTcp>::reused(QStringLiteral("tcp"));

    StationFuzz::InputReader input(data, size);
    quint64 orderId = 100;
    while (!input.atEnd()) {
        const int op = input.byte() % 6;
        switch (orderId < 100 + StationFuzz::c_ordersPerInput ? op : 4) {
        case 0:
            bench.start(++orderId, QStringLiteral("send"), { { "frame", "TRIGGER" } });
            break;
        case 1:
            bench.start(++orderId, QStringLiteral("startListening"),
                        { { "frame", "POLL" }, { "interval", c_neverDue }, { "subscription", true } });
            break;
        case 2:
            bench.start(++orderId, QStringLiteral("stopListening"), {});
            break;
        case 3:
            bench.start(++orderId, QStringLiteral("setKeepAliveFonction"), { { "frame", "ALIVE" } });
            break;
        default:
            break;
        }
        const int repeat = op == 5 ? (input.byte() + 1) * 2 : 1;
        const int chunks = input.byte() % 4;
        for (int i = 0; i < chunks; ++i) {
            QByteArray chunk = input.chunk();
            if (i == 0 && op == 5) {
                const bool ends = chunk.contains('\r');
                chunk = chunk.replace('\r', QByteArray()).repeated(repeat);
                if (ends)
                    chunk += '\r';
            }
            if (!bench.feed(chunk))
                break;
        }
    }
    return 0;
}
