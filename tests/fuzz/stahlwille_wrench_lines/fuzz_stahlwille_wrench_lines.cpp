// The Stahlwille wrench's answers as the device reads them: the driver's
// deliveries cut into lines (DWrenchLineAssembler), each line tried as the
// status answers the commands wait for and as a tightening record
// (DWrenchRecord), whose "eventData" is built.

#include "d_wrench_frame.h"
#include "d_wrench_line_assembler.h"
#include "d_wrench_record.h"

#include "fuzz_target.h"
#include "serial_fuzz.h"

#include <QtMath>

using namespace StahlwilleDevice;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray serial = serialIdBytes(QStringLiteral("W7"));
    static const QList<QByteArray> words { "OK", "no new saved", "None Saved", "?", "ParseOK" };

    DWrenchLineAssembler lines;
    for (const QByteArray &read : StationFuzz::serialReads(data, size)) {
        for (const QByteArray &line : lines.append(read)) {
            if (line.isEmpty() || line.size() > DWrenchLineAssembler::maxLineLength()
                || line.contains('\r') || line.contains('\n'))
                std::abort();
            for (const QByteArray &word : words)
                isStatusAnswer(line, serial, word);
            if (const auto fields = DWrenchRecord::fieldsOf(line)) {
                const QVariantMap event = DWrenchRecord::eventOf(*fields);
                if (event.size() != 13)
                    std::abort();
                // The tool shows and stores these numbers: each must be one.
                for (const QVariant &value : event) {
                    if (value.userType() == QMetaType::Double && !qIsFinite(value.toDouble()))
                        std::abort();
                }
            }
        }
        if (lines.pending().size() > DWrenchLineAssembler::maxLineLength())
            std::abort();
    }
    return 0;
}
