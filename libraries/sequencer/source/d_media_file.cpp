/*
 * Turns the media names of a sequence into local file URLs, and gives an empty URL for a name
 * whose real file lies outside the media directory.
 */
#include "d_media_file.h"

#include "d_utilities_versions.h"
#include "sequence.h"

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
    const QString root = QFileInfo(directory.isEmpty() ? QDir::currentPath() : directory).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    // Canonical paths have ".." and symbolic links resolved; the closing separator keeps "/media2"
    // from passing as inside "/media".
    if (root.isEmpty() || !canonical.startsWith(addLastPathSepIfNeeded(root)))
        return QUrl();
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

} // namespace DMediaFile
