#include <sequencer/model/received_sequence_file.h>

#include <utilities/io/d_utilities_files.h>

#include <QFileInfo>
#include <QSaveFile>

#include <climits>

namespace ReceivedSequenceFile {

namespace {

// A file is replaced through a temporary beside it, named after it with
// ".XXXXXX" appended: a longer name would be written once and could never
// be replaced whole.
constexpr int c_longestEncodedName = NAME_MAX - 7;

} // namespace

QString acceptedName(const QString &name)
{
    const QString bare = QFileInfo(name).fileName();
    if (bare.isEmpty() || bare.startsWith(QLatin1Char('.')) || !bare.endsWith(QLatin1String(".seq"))
        || bare.size() <= 4 || bare.contains(QLatin1Char('\\'))
        || QFile::encodeName(bare).size() > c_longestEncodedName)
        return QString();
    return bare;
}

QString store(const QByteArray &bytes, const QString &name, const QString &folder)
{
    const QString bare = acceptedName(name);
    if (bare.isEmpty() || bytes.isEmpty() || folder.isEmpty())
        return QString();
    const QString path = entryPath(folder, bare);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QString();
    }
    return commitSaveFile(file) ? path : QString();
}

} // namespace ReceivedSequenceFile
