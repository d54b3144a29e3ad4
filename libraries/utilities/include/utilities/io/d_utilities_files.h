#pragma once

#include <utilities/utilslib_global.h>

#include <QString>
#include <QStringList>

class QDir;
class QFileInfo;
class QSaveFile;

/*!
 * \file
 * File and folder helpers that every component calls instead of writing its
 * own loops over QDir, QFile and QDirIterator.
 *
 * The functions hold no state, take no locks and never throw; each runs to
 * completion on the caller's thread. Failures are reported by the result
 * (false, an empty list, a null string) and by critical log lines with
 * "static" in the place of the object.
 *
 * A folder path may end with a separator or not. "Plain files" are what
 * QDir::Files lists: files and links to files, hidden files left out.
 */

/*!
 * Whether \a file lies in \a folder or anywhere below it; the folder itself
 * counts as inside. Both are taken as absolute, cleaned paths and compared
 * case-sensitively. A sibling whose name merely extends the folder's name
 * ("/data/media2" for "/data/media") and a path that climbs out through ".."
 * are outside.
 */
UTILSLIB_EXPORT bool isFileInDirectoryTree(const QDir &folder, const QFileInfo &file);
//! isFileInDirectoryTree() for a folder path and a file path.
UTILSLIB_EXPORT bool isFileInDirectoryTree(const QString &folderPath, const QString &filePath);
//! isFileInDirectoryTree() for a folder path and a file.
UTILSLIB_EXPORT bool isFileInDirectoryTree(const QString &folderPath, const QFileInfo &file);
//! isFileInDirectoryTree() for a folder and a file path.
UTILSLIB_EXPORT bool isFileInDirectoryTree(const QDir &folder, const QString &filePath);

/*!
 * The path of the entry \a name of \a folderPath, joined as text: a folder
 * that ends with a separator gets no second one. An empty folder is no
 * place: the path is refused (an empty text, and a critical line), never
 * resolved against the working folder or the root.
 *
 * Not QDir::filePath(): it takes a name that starts with ':' for a path of
 * Qt's resources and gives it back alone, which the file system then reads
 * as a path below the working folder, so a file meant for the folder lands
 * there. \a name is used as it stands; a name from outside that must stay
 * one entry of the folder is its QFileInfo::fileName().
 */
UTILSLIB_EXPORT QString entryPath(const QString &folderPath, const QString &name);

/*!
 * Finishes \a file: flushes what it still buffers, then commits it, so that
 * the target is replaced by the whole new content or not at all, and syncs
 * the target's folder (syncFolderOf()), so that a power cut after it keeps
 * the new file under its name.
 *
 * QSaveFile::commit() alone misses a failure to write the buffer it flushes
 * itself (a full disk, say) and would then put a truncated file in place of
 * the target. Here any write failure drops the new file and leaves the
 * target as it was. Returns whether the target now holds the new content.
 */
UTILSLIB_EXPORT bool commitSaveFile(QSaveFile &file);

/*!
 * Writes the entries of the folder \a folderPath to the disk: a file made,
 * renamed or removed in it before the call keeps that name, or stays gone,
 * across a power cut. A file's own sync (QSaveFile's, SQLite's) keeps its
 * content, never its name: a rename that makes a file whole is followed by
 * this call. Returns false (logged) when the folder cannot be opened or
 * synced.
 */
UTILSLIB_EXPORT bool syncFolder(const QString &folderPath);
//! syncFolder() of the folder that holds \a filePath.
UTILSLIB_EXPORT bool syncFolderOf(const QString &filePath);

/*!
 * Makes the folder \a folderPath and its missing parents, as
 * QDir::mkpath() does, and syncs the folder above each one it made: a
 * folder made is found after a power cut only once its parent is on the
 * disk, and the files later written and synced in it are lost with it
 * otherwise. True when the folder exists at the end.
 */
UTILSLIB_EXPORT bool makePathDurably(const QString &folderPath);

/*!
 * Writes the content of the file \a filePath to the disk, for a file that
 * another program wrote (a tool's output) before it takes its place.
 * Returns false (logged) when it cannot be opened or synced.
 */
UTILSLIB_EXPORT bool syncFile(const QString &filePath);

/*!
 * Puts the file \a from in the place of \a to in one step (rename(2): a
 * file at \a to is never missing on the way, and QFile::rename() would
 * refuse it), then syncs the folders of both, so that a power cut keeps
 * the file under its new name. The file's content is the caller's to have
 * synced before. False when the rename fails, with errno as rename(2) left
 * it (EXDEV: another file system).
 */
UTILSLIB_EXPORT bool renameOver(const QString &from, const QString &to);

/*!
 * The filter of copyFiles(): receives the path of a source file and returns
 * whether that file is copied.
 */
using DFileFilter = bool (*)(const QString &sourceFilePath);

/*!
 * Copies the plain files of \a sourceFolder into \a destinationFolder, which
 * is created with its parents when missing. Subfolders are not copied.
 *
 * When \a filter is not null only the files it accepts are copied. A
 * destination file that exists is first renamed to its name followed by
 * ".bak" (replacing an older backup); a file whose backup fails is skipped.
 * A failed copy is logged and the next file is copied.
 */
UTILSLIB_EXPORT void copyFiles(
    const QString &sourceFolder, const QString &destinationFolder, DFileFilter filter = nullptr);

/*!
 * The absolute paths of the plain files of \a folderPath (subfolders are not
 * entered) whose name does not begin with "." and contains a match of the
 * regular expression \a pattern anywhere, in the order of a QDirIterator
 * walk. An invalid pattern gives the empty list and a critical line.
 */
UTILSLIB_EXPORT QStringList getFilesFromDir(const QString &folderPath, const QString &pattern);

/*!
 * The files of the whole tree below \a folderPath that match \a nameFilters
 * (wildcards such as "*.json"; none lists every file).
 *
 * The files of each subfolder come before the folder's own files, and both
 * subfolders and files are sorted by name, case-sensitively. Every path is
 * \a folderPath, one separator and the relative part, so the paths are
 * absolute only when \a folderPath is; a trailing separator of \a folderPath
 * is not doubled. A folder reached a second time through a link is not
 * walked again.
 */
UTILSLIB_EXPORT QStringList getFilesRecursively(
    const QString &folderPath, const QStringList &nameFilters = QStringList());

/*!
 * The next free numbered name beside \a filePath: for "/data/reports/run.pdf"
 * in a folder holding run_2.pdf and run_10.pdf it is
 * "/data/reports/run_11.pdf", and with no numbered sibling
 * "/data/reports/run_1.pdf".
 *
 * The base name is the name up to its first "." and the suffix all that
 * follows it. Sibling names are searched for base name, "_", digits, "." and
 * suffix anywhere in the name (base name and suffix taken literally), and
 * the largest number found plus one is used; a number too large for an int
 * counts as 0. A name without suffix gives "<base>_<n>". The file is not
 * created.
 */
UTILSLIB_EXPORT QString incrementFileName(const QString &filePath);

/*!
 * The folder of working files (unpacked sequences, files of a run) that no
 * other user of the computer may read or replace: "stationapp" in the
 * user's runtime folder XDG_RUNTIME_DIR when that is set and is the user's
 * own with no access for others (mode 0700), else "stationapp-<uid>" of the
 * system's temporary folder, made with mode 0700 and used only while it is
 * a real folder of this user that nobody else may enter; when that name is
 * taken otherwise, a fresh folder of a unique name. Made on the first call
 * and the same for the rest of the process; empty only when nothing could
 * be made. What is made inside it keeps the protection of the folder.
 */
UTILSLIB_EXPORT QString privateRuntimeFolder();
/*!
 * The folder of this station's own working files in privateRuntimeFolder(),
 * which several stations of one account share: "station-<key>", the key
 * made from the station's data folder, so that the same station finds it
 * again at its next start and no other station uses it. Made on the first
 * call (mode 0700); empty only when it could not be. What a station cleans
 * up there is its own.
 */
UTILSLIB_EXPORT QString privateStationFolder();
//! Looks the folder of privateRuntimeFolder() up afresh, with the environment of now, and makes it.
UTILSLIB_EXPORT QString findPrivateRuntimeFolder();

/*!
 * Whether the first plain file found in the tree below \a folderPath
 * (following links) opens for reading. A tree without any file gives false.
 * Nothing is logged.
 */
UTILSLIB_EXPORT bool testReadOnlyFolderAccess(const QString &folderPath);

/*!
 * Whether a probe file "test_folder_access.txt" can be written into
 * \a folderPath, read back unchanged and removed again; every failure is
 * logged. The probe is removed whatever the outcome when the folder allows
 * it. Two probes of one folder at the same time interfere with each other.
 */
UTILSLIB_EXPORT bool testReadWriteFolderAccess(const QString &folderPath);

//! Whether the file at \a filePath opens and its whole content parses as a JSON object or array.
UTILSLIB_EXPORT bool isValidJsonFile(const QString &filePath);

/*!
 * Writes each top-level member of the object in \a updateFilePath into the
 * object in \a mainFilePath: added when absent, replaced whole when present
 * (nested objects and arrays are not merged). Members that the update lacks
 * stay.
 *
 * Nothing is written when either file cannot be read or does not hold a
 * JSON object; the main file is replaced whole or not at all. The update
 * file is left in place. Returns whether the main file now holds the merge,
 * so that a caller keeps the update file for another try when it does not.
 */
UTILSLIB_EXPORT bool updateJsonFile(const QString &updateFilePath, const QString &mainFilePath);

/*!
 * Removes each of \a fileNames from \a folderPath; an absolute name stands
 * for itself. Missing files are skipped silently, files that cannot be
 * removed are logged.
 */
UTILSLIB_EXPORT void deleteFilesFromList(const QString &folderPath, const QStringList &fileNames);

/*!
 * The whole UTF-8 text of the file at \a filePath with white space trimmed
 * at both ends; a null string when the file cannot be opened (an empty file
 * gives an empty, not null, string). Nothing is logged.
 */
UTILSLIB_EXPORT QString readTextFile(const QString &filePath);

/*!
 * The names, without folder, of the plain files of \a folderPath that match
 * \a nameFilters and whose UTF-8 text contains \a text (case-sensitive), in
 * QDir's default order. Files that cannot be opened are skipped. The names
 * suit deleteFilesFromList() on the same folder.
 */
UTILSLIB_EXPORT QStringList searchStringInFiles(
    const QString &folderPath, const QString &text, const QStringList &nameFilters);
