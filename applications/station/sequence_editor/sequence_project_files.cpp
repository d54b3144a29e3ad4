/*
 * Decides which identifiers and labels may become part of a file name, finds a free name for a
 * copy and writes that copy. A duplicate takes two calls: copyFilePath() picks the path, then
 * copySequenceFile() checks again that it is free before writing. Failures of the copy are logged
 * here and reported to the caller as false.
 */
#include <station/sequence_editor/sequence_project_files.h>

#include <sequencer/model/sequence_file_infos.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/sequencer_errors.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantMap>

#include <limits>

namespace {

bool isAcceptedName(const QString &name, int maximumLength)
{
    // "\z" accepts only the very end of the text, whereas "$" would let a trailing line break
    // through. The length is checked separately below.
    static const QRegularExpression accepted(
        QStringLiteral("\\A%1+\\z").arg(SequenceProjectFiles::acceptedCharacters()));
    return !name.isEmpty() && name.size() <= maximumLength && accepted.match(name).hasMatch();
}

} // namespace

QString SequenceProjectFiles::acceptedCharacters()
{
    // The hyphen stands last so that it is taken literally; between two characters it would form a
    // range.
    return QStringLiteral("[A-Za-z0-9$%#+-]");
}

bool SequenceProjectFiles::isAcceptedIdentifier(const QString &identifier)
{
    return isAcceptedName(identifier, c_maxIdentifierLength);
}

bool SequenceProjectFiles::isAcceptedLabel(const QString &label)
{
    return isAcceptedName(label, c_maxLabelLength);
}

QString SequenceProjectFiles::copyFilePath(const SequenceFileInfos &source)
{
    // An empty path tells duplicateSequenceFile() that there is nothing to copy.
    if (source.sequenceId.isEmpty() || source.sequenceName.isEmpty() || source.status.isEmpty())
        return QString();
    const QString folder = source.dirPath.isEmpty() ? QFileInfo(source.filePath).absolutePath() : source.dirPath;
    QVariantMap parts {
        { QStringLiteral("version"), source.version },
        { QStringLiteral("sequenceName"), source.sequenceName },
        { QStringLiteral("status"), source.status },
        { QStringLiteral("extension"), QStringLiteral("seq") },
    };
    // The first free number wins, so numbers of deleted copies come back.
    for (int number = 2; number < std::numeric_limits<int>::max(); ++number) {
        // Replaces the number of the previous round. "ABC" gives "ABC#2", or "ABC#3" when that
        // file exists; a copy of "ABC#2" itself becomes "ABC#2#2".
        parts.insert(QStringLiteral("sequenceId"), QString(source.sequenceId + QLatin1Char('#') + QString::number(number)));
        // The identity comes from the file and may start with ':'.
        const QString candidate = entryPath(folder, composeSequenceFileName(parts));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

bool SequenceProjectFiles::copySequenceFile(const QString &sourcePath, const QString &targetPath)
{
    // QSaveFile replaces an existing file on commit, so this check is what keeps one from being
    // overwritten.
    if (targetPath.isEmpty() || QFileInfo::exists(targetPath)) {
        D_STATIC_LOG(critical) << "ERROR: Copy target is missing or exists:" << targetPath;
        return false;
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(critical) << "ERROR: Failed to read file:" << sourcePath << "| Error:" << source.errorString();
        return false;
    }
    // The bytes go to a temporary file first, so every early return below leaves nothing under the
    // target name.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        D_STATIC_LOG(critical) << "ERROR: Failed to create file:" << targetPath << "| Error:" << target.errorString();
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        // An empty read alone does not tell an error from the end of the file, so the error state
        // decides. Reading in pieces of 65536 bytes keeps memory use independent of the file size.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            D_STATIC_LOG(critical) << "ERROR: Failed to read file:" << sourcePath << "| Error:" << source.errorString();
            target.cancelWriting();
            return false;
        }
        if (target.write(chunk) != chunk.size()) {
            D_STATIC_LOG(critical) << "ERROR: Failed to write file:" << targetPath << "| Error:" << target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (!commitSaveFile(target)) {
        D_STATIC_LOG(critical) << "ERROR: Failed to write file:" << targetPath << "| Error:" << target.errorString();
        return false;
    }
    return true;
}

DErrorInfo SequenceProjectFiles::openingError(const DErrorInfo &modelError, const QString &baseName)
{
    // The model's own error is more specific and wins; the general one only fills the gap.
    if (modelError.isValid())
        return modelError;
    return DErrorInfo(SequencerErrors::SEQ_006, { baseName }, __FILE__, __LINE__);
}
