// The serial driver's reception: the reads of the line cut into frames
// (DSerialFrameCutter, as the worker cuts them), the remainder taken once
// the line is quiet, and every frame matched against validators of the
// kinds the devices listen under.

#include "d_serial_frame_cutter.h"
#include "d_worker_serial.h"

#include "fuzz_target.h"
#include "serial_fuzz.h"

using SerialDriver::DSerialFrameCutter;
using SerialDriver::DWorkerSerial;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<QByteArray> validators { QByteArray(), QByteArrayLiteral("eventData"),
        QByteArray::fromHex("0003"), QByteArrayLiteral("program||OK"), QByteArrayLiteral("||\r\n") };

    DSerialFrameCutter cutter;
    qint64 framed = 0;
    const auto check = [&](const QByteArray &frame) {
        if (frame.isEmpty())
            std::abort();
        framed += frame.size();
        for (const QByteArray &validator : validators)
            DWorkerSerial::frameMatchesValidator(frame, validator);
    };
    const QList<QByteArray> reads = StationFuzz::serialReads(data, size);
    for (int i = 0; i < reads.size(); ++i) {
        cutter.append(reads.at(i));
        QByteArray frame;
        while (cutter.takeFrame(frame)) {
            // Every frame but a quiet remainder ends with its terminator.
            if (!frame.endsWith('\r') && !frame.endsWith('\n'))
                std::abort();
            check(frame);
        }
        const bool waiting = cutter.settle();
        // A quiet line after every third read hands over what waits.
        if (waiting && i % 3 == 2)
            check(cutter.takeRemainder());
    }
    if (!cutter.isEmpty())
        check(cutter.takeRemainder());
    // Below the bound on a remainder no byte is dropped, none read twice.
    if (size > 0 && size - 1 <= size_t(DSerialFrameCutter::maxPendingBytes) && framed != qint64(size - 1))
        std::abort();
    return 0;
}
