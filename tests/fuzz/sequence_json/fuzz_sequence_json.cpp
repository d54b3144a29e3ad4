// A sequence.json as an editor or another station writes it: the bytes are
// the file, packed by the station's own Zip writer into a sequence archive
// beside a media picture, which the sequencer then opens as it loads a
// sequence (general object, nodes, actions, wires, media, external links)
// and the editor compares with what it would save.
//
// Nothing may be written outside the sequence's working directory, and no
// external link may fetch a file from outside its share.

#include "fuzz_sequence_open.h"
#include "fuzz_target.h"

#include <utilities/io/zip_archive.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeSequenceTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    const QString scratch = StationFuzz::scratchFolder();
    const StationFuzz::SequenceFolders folders(scratch);
    StationFuzz::prepareSequenceFolders(folders);

    // Packed outside the folders the opening may touch, then moved in.
    const QString definition = folders.sequences + QStringLiteral("/sequence.json");
    const QString picture = folders.sequences + QStringLiteral("/a.png");
    StationFuzz::writeInput(definition, StationFuzz::bytes(data, size));
    StationFuzz::writeInput(picture, StationFuzz::sharedPicture());
    Zip zip;
    if (!zip.CreateInMemory(folders.archive().toStdString()) || !zip.AddFile(definition.toStdString(), "sequence.json")
        || !zip.AddFile(picture.toStdString(), "media/a.png")) {
        std::fprintf(stderr, "cannot pack the sequence archive\n");
        std::abort();
    }
    zip.Close();
    QFile::remove(definition);
    QFile::remove(picture);

    StationFuzz::openSequence(folders);
    return 0;
}
