#pragma once

#include <utilities/utilslib_global.h>

#include <QChar>
#include <QString>
#include <QUuid>
#include <QVariantMap>

/*!
 * \file
 * Version numbers, identifiers, path separators, text tags and file backup:
 * small free functions that hold no state of their own (except newUid()),
 * never throw and report failure by their result.
 */

/*!
 * The number of parts that versionToString() writes. A packed version holds
 * four unsigned 16-bit parts, from the most significant: major (bits 48–63),
 * minor (32–47), patch (16–31) and build (0–15).
 */
enum _enVersionLevel : int {
    CeVlMajor = 0, //!< major only
    CeVlMinor = 1, //!< major and minor
    CeVlPatch = 2, //!< major, minor and patch
    CeVlBuild = 3, //!< all four parts
};

/*!
 * Writes the packed \a version as decimal parts joined by \a separator, as
 * many as \a level asks for; a negative level gives the empty text.
 * versionToString(1·2^48 + 2·2^32 + 3·2^16 + 4, CeVlPatch, '.') is "1.2.3".
 */
UTILSLIB_EXPORT QString versionToString(quint64 version, _enVersionLevel level, QChar separator);

/*!
 * Packs a version text such as "1.0" or "2.5.1.7". Each part must be a
 * decimal number from 0 to 65535 and there are at most four parts. At the
 * first part that fails, \a ok (when given) becomes false and the result is
 * the sum of the parts read before it; otherwise \a ok becomes true.
 */
UTILSLIB_EXPORT quint64 versionFromString(const QString &text, bool *ok, QChar separator);

/*!
 * Raises the patch number of a "major.minor.patch" text: "1.2.3" gives
 * "1.2.4" and "01.02.09" gives "1.2.10". Any other text comes back unchanged.
 */
UTILSLIB_EXPORT QString increaseVersionNumber(const QString &text);

/*!
 * Returns the larger of \a current and n + 1 when \a id is \a prefix followed
 * by the decimal number n, otherwise \a current. Feeding each existing id in
 * turn, with the result passed back as \a current, gives the first free number.
 */
UTILSLIB_EXPORT int getNextId(const QString &id, const QString &prefix, int current);

//! The \a prefix followed by \a number padded with zeros to three digits: "step007".
UTILSLIB_EXPORT QString getListId(const QString &prefix, int number);

//! The \a path with a trailing "/" added when it is not empty and has none.
UTILSLIB_EXPORT QString addLastPathSepIfNeeded(const QString &path);

//! The \a path without its last character when that is "/"; one "/" at most is removed.
UTILSLIB_EXPORT QString delLastPathSepIfPresent(const QString &path);

//! The Latin-1 \a text read as a UUID, braces optional; the null UUID when it is none.
UTILSLIB_EXPORT QUuid toUuid(const QString &text);

//! A new random UUID.
UTILSLIB_EXPORT QUuid newUuid();

/*!
 * A time-based unique id, close to the nanoseconds since the epoch. Calls
 * from several threads are serialised.
 */
UTILSLIB_EXPORT quint64 newUid();

/*!
 * Writes \a uid in base 64 with the alphabet
 * "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.+", most
 * significant digit first, without padding; 0 gives the empty text.
 */
UTILSLIB_EXPORT QString uidToString(quint64 uid);

/*!
 * Reads a text written by uidToString(); the empty text gives 0, and so does
 * a text holding a character outside the alphabet.
 */
UTILSLIB_EXPORT quint64 uidFromString(const QString &text);

/*!
 * Fills the "{{tag}}" placeholders of \a text whose tag is a key of \a values
 * with the value's text; a boolean gives "OK" or "NOK". Unknown tags stay as
 * they are, braces included.
 */
UTILSLIB_EXPORT QString replaceTagsInText(const QString &text, const QVariantMap &values);

/*!
 * The folder that belongs to a file: its absolute folder, "/" and the file's
 * name without its last extension ("/data/seq/line1.rev.seq" gives
 * "/data/seq/line1.rev"), or the empty text when that folder does not exist.
 */
UTILSLIB_EXPORT QString getAssociatedDirectoryPath(const QString &filePath);

/*!
 * Moves the file at \a path aside to \a path followed by \a suffix,
 * replacing an older backup. A missing file is no error. Returns whether no
 * file remains at \a path.
 */
UTILSLIB_EXPORT bool backupFile(const QString &path, const QString &suffix);

/*!
 * Reads a bracketed index such as "[3]". Returns the number with \a status 0
 * when it lies within \a min to \a max (both included); otherwise 0 with
 * status 1 (out of bounds), 3 (no number between the brackets) or 4 (not a
 * bracketed text of at least three characters). \a status may be null.
 */
UTILSLIB_EXPORT int readBracketedIndex(const QString &text, int *status, int min, int max);
