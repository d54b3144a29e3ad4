// The Haitor radio link as the device reads it: the driver's deliveries cut
// into CR LF lines (DHaitorLineBuffer), each line read as the commands read
// it: a wrench reading ("RE:F:"), a scan answer of the module ("RESP"), and
// a program record ("OK:UNT0,TRQ25,…") with the presets made of it. As the
// commands do, only a line naming a torque ("TRQ") is taken for a record:
// a listed record ("OK:" first) gives the stored list's preset, any other
// the selection's (the wrench's answer to a selection, whose "OK:" the
// command drops, reads the same with or without it).

#include "d_cmd_listen.h"
#include "d_haitor_line_buffer.h"
#include "d_haitor_program.h"
#include "d_haitor_scan.h"

#include "fuzz_target.h"
#include "serial_fuzz.h"

using namespace HaitorDevice;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DHaitorLineBuffer buffer;
    DHaitorScan scan;
    const QList<QByteArray> reads = StationFuzz::serialReads(data, size);
    for (const QByteArray &read : reads) {
        const QList<QByteArray> lines = buffer.append(read);
        for (const QByteArray &bytes : lines) {
            if (bytes.contains("\r\n"))
                std::abort();
            const QString line = QString::fromUtf8(bytes).trimmed();
            DCmdListen::readingOf(line);
            scan.take(line);
            if (!line.contains(QLatin1String("TRQ")))
                continue;
            const bool listed = line.startsWith(QLatin1String("OK:"));
            const QVariantMap record = HaitorProgram::parseRecord(listed ? line.mid(3) : line);
            HaitorProgram::presetOf(record,
                listed ? HaitorProgram::PresetRule::StoredList : HaitorProgram::PresetRule::Selection);
        }
        if (buffer.pending().size() > DHaitorLineBuffer::maxPendingBytes())
            std::abort();
    }
    scan.entries();
    return 0;
}
