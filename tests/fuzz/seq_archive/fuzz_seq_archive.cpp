// A ".seq" archive as it comes from a USB stick or another station: the bytes
// are the archive file. The Zip class reads it from memory (names, every
// entry's content and CRC), unpacks it below a folder that holds a link to a
// folder outside, and the sequencer opens it as it loads a sequence.
//
// No entry may be written outside the folder it is unpacked to, through a
// name or through the link, no file may stay there unreported (an archive
// refused for unpacking beyond its bounds leaves nothing), and the opening
// writes nothing outside the sequence's working directory.

#include "fuzz_sequence_open.h"
#include "fuzz_target.h"

#include <utilities/io/zip_archive.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The Zip class on its own: what every reader of archives goes through.
void readWithZip(const QByteArray &input, const QString &scratch)
{
    Zip zip;
    if (zip.Open(input.toStdString(), false)) {
        for (const std::string &name : zip.ListFiles()) {
            std::string content;
            zip.GetFile(name, content);
            zip.contains(name);
        }
    }
    zip.Close();

    const QString destination = scratch + QStringLiteral("/unzip");
    const QString outside = scratch + QStringLiteral("/beyond");
    QDir().mkpath(destination);
    QDir().mkpath(outside);
    QFile::link(outside, destination + QStringLiteral("/media"));
    const QString archive = scratch + QStringLiteral("/archive.zip");
    StationFuzz::writeInput(archive, input);

    // Small bounds, so that inputs of a few kilobytes reach the refusal of
    // an archive that unpacks into more.
    ZipExtractionLimits limits;
    limits.largestEntry = 1 << 20;
    limits.largestTotal = 2 << 20;
    const std::vector<std::string> written
        = Zip::Unzip(archive.toStdString(), destination.toStdString(), std::string(), limits);

    StationFuzz::requireEmpty(outside);
    StationFuzz::requireConfined(scratch, { destination, outside, archive });
    QSet<QString> reported;
    for (const std::string &path : written) {
        if (!StationFuzz::isAtOrBelow(QFileInfo(QString::fromStdString(path)).canonicalFilePath(),
                QFileInfo(destination).canonicalFilePath())) {
            std::fprintf(stderr, "unpacked outside its folder: %s\n", path.c_str());
            std::abort();
        }
        reported.insert(QDir::cleanPath(QString::fromStdString(path)));
    }
    // Every file there was reported: a refused archive leaves none behind.
    QDirIterator files(destination, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QDir::cleanPath(files.next());
        if (!reported.contains(path)) {
            std::fprintf(stderr, "unpacked but not reported: %s\n", qPrintable(path));
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeSequenceTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    const QByteArray input = StationFuzz::bytes(data, size);
    readWithZip(input, StationFuzz::scratchFolder());

    const StationFuzz::SequenceFolders folders(StationFuzz::scratchFolder());
    StationFuzz::prepareSequenceFolders(folders);
    StationFuzz::writeInput(folders.archive(), input);
    StationFuzz::openSequence(folders);
    return 0;
}
