// The receivers on the serial driver share one line assembler
// (ReceiverDevice::DLineAssembler); each cuts lines its own way and hands
// them to its own reader. The first byte picks the receiver:
//   0  Tohnichi MFD/MFH: CR LF lines, read as the FD tool judges a click;
//   1  EzTester: every CR or LF, lines of 30 bytes or fewer joined to the
//      next, read as the EzTester tool reads a result line;
//   2  Mitutoyo caliper: CR-ended readings.
// The next byte and the rest are the line's reads (serialReads()). Every
// line gets its "frameId" as the Tohnichi listening gives it.

#include "d_cmd_listen.h"
#include "d_fd_judgement.h"
#include <receiver_device/d_frame_id_sequence.h>
#include <receiver_device/d_line_assembler.h>

#include "fuzz_target.h"
#include "serial_fuzz.h"

#include <QtMath>

using ReceiverDevice::DFrameIdSequence;
using ReceiverDevice::DLineAssembler;

namespace {

void judgeFdClick(const QByteArray &line)
{
    static const QVariantMap preset { { QStringLiteral("torqueMin"), 10.5 }, { QStringLiteral("torqueMax"), 12 },
        { QStringLiteral("angleMin"), 20 }, { QStringLiteral("angleMax"), 40 } };
    const auto serial = [](const QByteArray &field) {
        const int end = field.indexOf('\0');
        return QString::fromUtf8(end < 0 ? field : field.left(end)) == QLatin1String("123456");
    };
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() == 7)
        TohnichiTool::DFdJudgement::torqueOnly(fields, preset, serial);
    else if (fields.size() == 8)
        TohnichiTool::DFdJudgement::torqueAndAngle(fields, preset, serial);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int receiver = data[0] % 3;
    DLineAssembler lines(receiver == 0 ? DLineAssembler::LineEnd::CrLf
            : receiver == 1            ? DLineAssembler::LineEnd::CrOrLf
                                       : DLineAssembler::LineEnd::Cr);
    if (receiver == 1)
        lines.setShortLineLimit(30); // as the EzTester device joins them
    DFrameIdSequence frameIds;
    quint32 number = 0;
    for (const QByteArray &read : StationFuzz::serialReads(data + 1, size - 1)) {
        ++number;
        for (const QByteArray &line : lines.append(read)) {
            const quint32 last = frameIds.last();
            if (frameIds.next(number) <= last || line.size() > lines.capacity())
                std::abort();
            if (receiver == 0)
                judgeFdClick(line);
            else if (receiver == 1) {
                // The tool judges this torque against its limits: it must be a number.
                const QVariant torque = EzTesterTool::DCmdListen::frameToEventData(line).value(
                    QStringLiteral("convertedTorque"));
                if (torque.isValid() && !qIsFinite(torque.toDouble()))
                    std::abort();
            }
        }
        if (lines.pending().size() > lines.capacity())
            std::abort();
    }
    return 0;
}
