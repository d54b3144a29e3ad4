#pragma once

#include <QString>
#include <QUrl>

class Sequence;

namespace DMediaFile {

/*!
 * The media directory of \a sequence with a trailing "/", or an empty text
 * without a sequence: a source is then taken relative to the process's
 * working directory.
 */
QString directoryOf(const Sequence *sequence);

/*!
 * The local-file URL of the file \a source in \a directory (the working
 * directory when empty). The source comes from a sequence file, so it is
 * confined: the URL is empty when no file is there or when the file's
 * canonical path lies outside the directory's.
 */
QUrl urlOf(const QString &directory, const QString &source);

} // namespace DMediaFile
