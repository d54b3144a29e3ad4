/*
 * Turns the source named in a sequence into a local-file URL, after checking that the file lies
 * within the media directory.
 */
#include "d_media_file.h"

#include <utilities/io/d_utilities_files.h>
#include <utilities/tools/d_utilities_versions.h>
#include <sequencer/model/sequence.h>

#include <QDir>
#include <QFileInfo>

namespace DMediaFile {

QString directoryOf(const Sequence *sequence)
{
    return sequence ? addLastPathSepIfNeeded(sequence->unpackedMediaDirectoryPath()) : QString();
}

QUrl urlOf(const QString &directory, const QString &source)
{
    const QFileInfo file(directory + source);
    if (!file.isFile())
        return QUrl();
    // Canonical paths have links and ".." resolved, so for the directory "/m/" the source
    // "../a.png" becomes "/a.png" and is refused.
    const QString root = QFileInfo(directory.isEmpty() ? QDir::currentPath() : directory).canonicalFilePath();
    if (root.isEmpty() || !isFileInDirectoryTree(root, file.canonicalFilePath()))
        return QUrl();
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

} // namespace DMediaFile
