#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QByteArray>
#include <QString>

/*!
 * A sequence file that another station sent: the bytes of its answer and
 * the name it gave them. The name is the peer's text; only a plain sequence
 * file name may choose where the bytes land.
 */
namespace ReceivedSequenceFile {

/*!
 * \a name as a file of the sequences folder may be called: its last path
 * component when that is a plain name ending in ".seq" (not hidden, not
 * ".seq" alone, without "\\", short enough for the file system to hold a
 * temporary file beside it: at most 248 bytes as the system writes it);
 * else an empty text.
 */
SEQUENCERLIB_EXPORT QString acceptedName(const QString &name);

/*!
 * Writes \a bytes whole into \a folder as acceptedName(\a name), in place
 * of a file of that name. Returns the path written; an empty text when the
 * name is refused, there are no bytes, or the file could not be written,
 * in which case an earlier file of that name stays as it was.
 */
SEQUENCERLIB_EXPORT QString store(const QByteArray &bytes, const QString &name, const QString &folder);

} // namespace ReceivedSequenceFile
