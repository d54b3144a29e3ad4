// The barcode scanner's serial line as the reader's worker takes it: each
// read handed to BarcodeReader::takeRead(), which cuts it into scans and
// hands each over as a command (behind the prefix) or as text. The first
// byte's top bit picks the worker with the station's prefix "%" or the one
// with none; the rest are the reads (serialReads()). Closing the port ends
// the input, as the scanner being unplugged does.

#include <barcode_reader/barcode_reader_worker.h>

#include "fuzz_target.h"
#include "serial_fuzz.h"

#include <QCoreApplication>

namespace {

BarcodeReader *worker(bool withPrefix)
{
    static const auto make = [](const QString &prefix) {
        auto *reader = new BarcodeReader(prefix);
        const auto check = [](const QString &scan) {
            if (scan.contains(QChar(0)))
                std::abort();
        };
        QObject::connect(reader, &BarcodeReader::sigReceiveBarcodeCommand, reader, check);
        QObject::connect(reader, &BarcodeReader::sigReceiveBarcodeText, reader, check);
        return reader;
    };
    static BarcodeReader *const prefixed = make(QStringLiteral("%"));
    static BarcodeReader *const bare = make(QString());
    return withPrefix ? prefixed : bare;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    StationFuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    BarcodeReader *reader = worker(!(data[0] & 0x80));
    for (const QByteArray &read : StationFuzz::serialReads(data + 1, size - 1))
        reader->takeRead(read);
    reader->sltReaderDisconnected();
    return 0;
}
