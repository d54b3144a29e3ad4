// What the Quendo device makes of its controller's registers, as the Modbus
// driver hands them on:
//   - the identification block ("deviceInformation" bytes) read by
//     DCmdGetInfo::decode() with a reference text, which pick the
//     controller generation, firmware and models;
//   - the registers of an event block or of a preset block, each
//     parameter read by DCmdListenEvents::parseModbusValue() as "int",
//     "list" or "float" over the span its description gives.
//
// Input: a length byte, that many bytes of identification block, a
// reference chunk (a length byte, that many bytes), a register count
// byte, that many registers (two bytes each, high first), then
// descriptions of four bytes each: start index, end index, type (% 4: int,
// list, float, or a name no decoder knows) and a spare byte the index of
// which is added to the end when its top bit is set, so that spans run
// past the block.

#include "d_cmd_getInfo.h"
#include "d_cmd_listenEvents.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QVariantList>

#include <cmath>
#include <cstdlib>

using namespace QuendoDevice;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::InputReader input(data, size);
    static const DCmdGetInfo *const getInfo = new DCmdGetInfo(nullptr);
    const QByteArray block = input.chunk();
    const QString reference = QString::fromLatin1(input.chunk());
    const DCmdGetInfo::Identification identity = getInfo->decode(block, reference);
    // Only the three block sizes the controllers send are recognised.
    if (identity.recognised && block.size() != 12 && block.size() != 13 && block.size() != 17)
        std::abort();

    QVariantList registers;
    const int count = input.byte();
    for (int i = 0; i < count; ++i)
        registers.append(uint((input.byte() << 8) | input.byte()));
    static const char *const types[] = { "int", "list", "float", "text" };
    while (!input.atEnd()) {
        const int start = input.byte();
        int end = input.byte();
        const QString type = QLatin1String(types[input.byte() % 4]);
        const quint8 spare = input.byte();
        if (spare & 0x80)
            end += spare & 0x7F;
        const QVariant value = DCmdListenEvents::parseModbusValue(registers, start, end, type);
        // A float is a whole number of hundredths, and only of two registers.
        if (type == QLatin1String("float") && value.isValid() && end - start != 1)
            std::abort();
    }
    return 0;
}
