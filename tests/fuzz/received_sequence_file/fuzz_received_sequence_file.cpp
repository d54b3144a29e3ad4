// A sequence file another station sent in answer to "getSequencefile", as
// the profiles import stores it in the sequences folder
// (ReceivedSequenceFile::store()): the name is the peer's text, the bytes
// its file. Twice under the same name, as a second import replaces the
// first.
//
// Input: the name up to the first line feed, then the file's bytes; the
// second file is the first one's bytes reversed.

#include <sequencer/model/received_sequence_file.h>

#include <fuzz_target.h>

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

using StationFuzz::check;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the folder holds after a store of \a bytes under \a accepted.
void checkFolder(const QString &folder, const QString &accepted, const QString &written, const QByteArray &bytes)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (accepted.isEmpty()) {
        check(written.isEmpty(), "a refused name was written");
        check(entries.isEmpty(), "a refused name left a file");
        return;
    }
    check(entries.size() <= 1, "more than the one file in the folder");
    if (written.isEmpty())
        return;
    check(written == folder + QLatin1Char('/') + accepted, "the file written is not the accepted name in the folder");
    check(entries == QStringList { accepted }, "the folder does not hold the accepted name alone");
    check(contents(written) == bytes, "the file written does not hold the bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    const QByteArray input = StationFuzz::bytes(data, size);
    const int end = input.indexOf('\n');
    const QString name = QString::fromUtf8(end < 0 ? input : input.left(end));
    const QByteArray bytes = end < 0 ? QByteArray() : input.mid(end + 1);

    const QString accepted = ReceivedSequenceFile::acceptedName(name);
    if (!accepted.isEmpty()) {
        check(!accepted.contains(QLatin1Char('/')) && !accepted.contains(QLatin1Char('\\')),
            "an accepted name names a folder");
        check(!accepted.startsWith(QLatin1Char('.')) && accepted.endsWith(QLatin1String(".seq")) && accepted.size() > 4,
            "an accepted name is no plain sequence file name");
    }

    const QString folder = StationFuzz::scratchFolder();
    const QString written = ReceivedSequenceFile::store(bytes, name, folder);
    check(written.isEmpty() || !bytes.isEmpty(), "no bytes were written as a file");
    checkFolder(folder, bytes.isEmpty() ? QString() : accepted, written, bytes);

    QByteArray reversed = bytes;
    std::reverse(reversed.begin(), reversed.end());
    const QString replaced = ReceivedSequenceFile::store(reversed, name, folder);
    check(replaced == written, "the second file went elsewhere");
    checkFolder(folder, bytes.isEmpty() ? QString() : accepted, replaced, reversed);
    return 0;
}
