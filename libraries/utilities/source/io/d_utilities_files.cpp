/*
 * Gathers the file work that has to survive a power cut or an unfriendly folder: durable saves,
 * renames and folder creation, private working folders, searches by name or content, and merging
 * of JSON files. Writers go through QSaveFile and commitSaveFile(), which swaps the new content in
 * and then syncs the folder through syncFolderOf() and syncPath(). Private folders are checked by
 * isPrivateFolder() before use, and the two found for the process are worked out once and then
 * kept. Most failures are logged here and told to the caller by false or an empty result.
 */
#include <utilities/io/d_utilities_files.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/json/json_tools.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String c_runtimeFolderName("stationapp");

//! Whether \a path is a folder (not a link to one) of this user that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    // lstat() does not follow a link, so a link to a folder fails the S_ISDIR test below.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // The mask 077 covers all rights of group and others: mode 0700 passes, while 0750 leaves 050
    // and is refused.
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

//! \a path as a private folder: made with mode 0700 when missing; false when it is anything else.
bool makePrivateFolder(const QString &path)
{
    // Making first and judging afterwards leaves no gap between a check and the creation. EEXIST
    // is no failure yet: isPrivateFolder() decides whether what is already there will do.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

} // namespace

// Tries three places in turn: a subfolder of XDG_RUNTIME_DIR, if that folder is private itself,
// then a fixed name in the temporary folder, such as "/tmp/stationapp-1000" for user 1000, and
// last a new folder with a random name. The first two are found again by a later call or another
// process of the user; the last one differs at each call. Empty when all three fail.
QString findPrivateRuntimeFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        const QString folder = QDir(runtime).filePath(c_runtimeFolderName);
        if (makePrivateFolder(folder))
            return folder;
    }
    const QString shared = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(c_runtimeFolderName).arg(::getuid()));
    if (makePrivateFolder(shared))
        return shared;
    // The name is someone else's, or not a folder: one of our own, unguessable.
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(c_runtimeFolderName + QLatin1String("-XXXXXX")));
    // mkdtemp() writes the chosen letters over the X's in the buffer, so the pattern holds the
    // real name afterwards, and makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    D_STATIC_LOG(critical) << "ERROR: No private folder for working files could be made in" << QDir::tempPath();
    return QString();
}

namespace {

const QLatin1String c_probeFileName("test_folder_access.txt");
const QByteArray c_probeContent("test");
const QLatin1String c_backupSuffix(".bak");

// Station files are UTF-8 whatever the locale of the panel says.
QString readWholeText(QFile &file)
{
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
}

// Reads the JSON object of a file for updateJsonFile(). The open-failure
// message is the caller's; anything that is not an object is refused, so a
// broken file can never be taken for an empty configuration.
bool readJsonObjectFile(const QString &path, const char *openFailure, const char *parseFailure, QJsonObject *object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_STATIC_LOG(critical) << openFailure << path;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        D_STATIC_LOG(critical) << parseFailure << path << ":" << error.errorString();
        return false;
    }
    // Valid JSON may still be an array, which has no members to merge.
    if (!document.isObject()) {
        D_STATIC_LOG(critical) << parseFailure << path << ": not a JSON object";
        return false;
    }
    *object = document.object();
    // The caller's object is written only on success.
    return true;
}

// Appends the files of the subfolders first, then those of the folder itself, each level sorted by
// name. Paths begin with the folder as the caller wrote it. Hidden files and folders are left out,
// as the filters do not ask for them.
void collectFilesRecursively(
    const QString &folderPath, const QStringList &nameFilters, QSet<QString> *visited, QStringList *files)
{
    const QDir folder(folderPath);
    // A link back up the tree would otherwise make the walk endless.
    if (visited->contains(folder.canonicalPath()))
        return;
    // The canonical path is the same by whichever link the folder is reached, so a folder met
    // twice is listed once, under the first path that led to it.
    visited->insert(folder.canonicalPath());

    QString base = folderPath;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');

    // Name filters are applied to files only: a subfolder is entered whatever its name.
    const QStringList subfolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &subfolder : subfolders)
        collectFilesRecursively(base + subfolder, nameFilters, visited, files);

    const QStringList names = folder.entryList(nameFilters, QDir::Files, QDir::Name);
    for (const QString &name : names)
        files->append(base + name);
}

} // namespace

// True means that the new content has taken the target's place. A failed sync of the folder is
// logged but does not change the result, since the replacement can no longer be taken back.
bool commitSaveFile(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // drops the new file; the target stays as it was
        return false;
    }
    if (!file.commit())
        return false;
    // The content is on the disk, its new name only once the folder is.
    syncFolderOf(file.fileName());
    return true;
}

namespace {

// Opens \a path with \a flags and syncs it to the disk.
bool syncPath(const QString &path, int flags, const char *what)
{
    if (path.isEmpty())
        return false;
    // O_CLOEXEC keeps the descriptor out of programs started by another thread meanwhile.
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        D_STATIC_LOG(critical) << "ERROR: The" << what << path << "cannot be opened to sync it:" << std::strerror(errno);
        return false;
    }
    int synced = 0;
    // A signal can interrupt fsync() before it is done; only then is it repeated.
    do
        synced = ::fsync(descriptor);
    while (synced != 0 && errno == EINTR);
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    // A file system that keeps nothing to sync (some network shares) says so: nothing is lost then.
    if (synced != 0 && error != EINVAL && error != EROFS) {
        D_STATIC_LOG(critical) << "ERROR: The" << what << path << "cannot be synced:" << std::strerror(error);
        return false;
    }
    return true;
}

} // namespace

bool syncFolder(const QString &folderPath)
{
    // With O_DIRECTORY the opening fails when the path is not a folder.
    return syncPath(folderPath, O_RDONLY | O_DIRECTORY, "folder");
}

bool syncFile(const QString &filePath)
{
    return syncPath(filePath, O_RDONLY, "file");
}

// Like mkpath(), but also syncs the parent of each folder that was missing, because a new folder's
// name is an entry of its parent. With only "/data" there, "/data/a/b" gives the list "/data/a",
// "/data/a/b", and "/data" is synced first, then "/data/a". Sync failures are logged and the
// result stays true.
bool makePathDurably(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return false;
    // The missing folders, from the deepest up to the first that exists.
    QStringList missing;
    for (QString path = QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath()); !QFileInfo(path).isDir();) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        // The root is its own parent; without this stop the loop would not end when even the root
        // is no folder.
        if (parent == path)
            break;
        path = parent;
    }
    if (missing.isEmpty())
        return true;
    if (!QDir().mkpath(folderPath))
        return false;
    for (const QString &made : qAsConst(missing))
        syncFolderOf(made);
    return true;
}

bool syncFolderOf(const QString &filePath)
{
    // For a folder's path without a closing slash this is the parent: "/data/a" syncs "/data".
    return syncFolder(QFileInfo(filePath).absolutePath());
}

// Unlike QFile::rename(), std::rename() replaces an existing target, and does so in one step. It
// fails between different file systems, and then nothing is synced.
bool renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    const QString target = QFileInfo(to).absolutePath();
    const QString source = QFileInfo(from).absolutePath();
    // A move changes two folders. The target comes first, so the new name is forced to the disk
    // before the removal of the old one.
    syncFolder(target);
    if (source != target)
        syncFolder(source);
    return true;
}

// Compares paths as text, without asking the disk or resolving links. The folder itself counts as
// inside.
bool isFileInDirectoryTree(const QDir &folder, const QFileInfo &file)
{
    const QString filePath = file.absoluteFilePath();
    const QString folderPath = folder.absolutePath();
    // A common beginning is not enough: "/data/ab/x" starts with "/data/a", but its relative path
    // is "../ab/x", which the last test refuses.
    if (!filePath.startsWith(folderPath, Qt::CaseSensitive))
        return false;
    // Only a leading ".." segment climbs out; a name such as "..notes" is inside.
    const QString relative = folder.relativeFilePath(filePath);
    return relative != QLatin1String("..") && !relative.startsWith(QLatin1String("../"));
}

QString entryPath(const QString &folderPath, const QString &name)
{
    // No folder is no place: never the working folder, nor the root.
    if (folderPath.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: No folder to find" << name << "in: the path is refused";
        return QString();
    }
    // The root "/" and folders written with a closing slash would otherwise get a double one.
    if (folderPath.endsWith(QLatin1Char('/')))
        return folderPath + name;
    return folderPath + QLatin1Char('/') + name;
}

bool isFileInDirectoryTree(const QString &folderPath, const QString &filePath)
{
    return isFileInDirectoryTree(QDir(folderPath), QFileInfo(filePath));
}

bool isFileInDirectoryTree(const QString &folderPath, const QFileInfo &file)
{
    return isFileInDirectoryTree(QDir(folderPath), file);
}

bool isFileInDirectoryTree(const QDir &folder, const QString &filePath)
{
    return isFileInDirectoryTree(folder, QFileInfo(filePath));
}

// Copies the files directly in the source folder, not those of its subfolders. The filter gets the
// full source path and drops a file by answering false; an empty filter takes all. One file's
// failure does not stop the others, and the caller learns of it from the log only.
void copyFiles(const QString &sourceFolder, const QString &destinationFolder, DFileFilter filter)
{
    const QDir destination(destinationFolder);
    if (!destination.exists() && !QDir().mkpath(destinationFolder)) {
        D_STATIC_LOG(critical) << "ERROR: Unable to create destination directory:" << destinationFolder;
        return;
    }

    const QDir source(sourceFolder);
    const QStringList names = source.entryList(QDir::Files);
    for (const QString &name : names) {
        const QString sourcePath = entryPath(sourceFolder, name);
        if (filter && !filter(sourcePath))
            continue;
        // QFile::copy() refuses an existing destination, so the backup has to come before it.
        const QString destinationPath = destination.absolutePath() + QLatin1Char('/') + name;
        // backupFile() logs its own failure; the old file then stays as it is.
        if (!backupFile(destinationPath, c_backupSuffix))
            continue;
        if (!QFile::copy(sourcePath, destinationPath))
            D_STATIC_LOG(critical) << "ERROR: File copy failed:" << sourcePath << "to" << destinationPath;
    }
}

// Looks in the folder itself only, and the order is the one the file system gives. The pattern may
// match anywhere in the name: "log" also finds "catalog.txt", so callers who mean the whole name
// need "^" and "$". An invalid pattern gives an empty list, just like no match.
QStringList getFilesFromDir(const QString &folderPath, const QString &pattern)
{
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        D_STATIC_LOG(critical) << "ERROR: Invalid file name pattern:" << pattern << ":" << expression.errorString();
        return QStringList();
    }

    QStringList files;
    QDirIterator iterator(folderPath, QDir::Files);
    while (iterator.hasNext()) {
        iterator.next();
        const QFileInfo info = iterator.fileInfo();
        if (!info.fileName().startsWith(QLatin1Char('.')) && expression.match(info.fileName()).hasMatch())
            files.append(info.absoluteFilePath());
    }
    return files;
}

QStringList getFilesRecursively(const QString &folderPath, const QStringList &nameFilters)
{
    QStringList files;
    // Shared by the whole walk, so that a folder seen in one branch is skipped in the others.
    QSet<QString> visited;
    collectFilesRecursively(folderPath, nameFilters, &visited, &files);
    return files;
}

// Answers the given name with the next number after the highest one in use: beside "rep_1.txt" and
// "rep_7.txt", "rep.txt" becomes "rep_8.txt", and gaps are not filled. Without any numbered file
// it is "rep_1.txt", whether or not "rep.txt" exists. Nothing is created, so the name is not
// reserved.
QString incrementFileName(const QString &filePath)
{
    const QFileInfo file(filePath);
    // The name is split at its first dot: "a.tar.gz" gives "a" and "tar.gz", hence "a_1.tar.gz".
    const QString baseName = file.baseName();
    const QString suffix = file.completeSuffix();
    const QDir folder = file.dir();

    // Names come from serial numbers and may hold "(", "+" or ".": they are
    // matched literally, or an existing report would be taken for a free name.
    QString pattern = QRegularExpression::escape(baseName) + QLatin1String("_(\\d+)");
    if (suffix.isEmpty())
        pattern += QLatin1Char('$');
    else
        pattern += QLatin1String("\\.") + QRegularExpression::escape(suffix);
    const QRegularExpression expression(pattern);

    qint64 largest = 0;
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = expression.match(name);
        if (match.hasMatch())
            largest = qMax<qint64>(largest, match.capturedRef(1).toInt());
    }

    const QString number = QString::number(largest + 1);
    if (suffix.isEmpty())
        return QStringLiteral("%1/%2_%3").arg(folder.path(), baseName, number);
    // One arg() call fills all four places at once, so a "%3" within a file name is not taken for
    // a place marker.
    return QStringLiteral("%1/%2_%4.%3").arg(folder.path(), baseName, suffix, number);
}

// Tries to open the first file found in the folder or below it, links followed, and judges the
// whole tree by it. A folder without files answers false, as there is nothing to prove the access
// with.
bool testReadOnlyFolderAccess(const QString &folderPath)
{
    QDirIterator iterator(folderPath, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    if (!iterator.hasNext())
        return false;
    iterator.next();
    const QString canonicalPath = iterator.fileInfo().canonicalFilePath();
    // The canonical path is empty when the file no longer exists.
    if (canonicalPath.isEmpty())
        return false;
    QFile file(canonicalPath);
    const bool readable = file.open(QIODevice::ReadOnly);
    file.close();
    return readable;
}

// Proves the access by writing, reading back and removing a small file. A file of that name
// already in the folder is replaced and removed, so the name must stay reserved for this test.
bool testReadWriteFolderAccess(const QString &folderPath)
{
    const QString probePath = folderPath + QLatin1Char('/') + c_probeFileName;
    bool accessible = false;

    QSaveFile probe(probePath);
    const bool written
        = probe.open(QIODevice::WriteOnly) && probe.write(c_probeContent) == c_probeContent.size() && commitSaveFile(probe);
    if (!written) {
        probe.cancelWriting();
        D_STATIC_LOG(critical) << "ERROR: failure to write a file into the folder" << folderPath;
    } else if (!QFile::exists(probePath)) {
        D_STATIC_LOG(critical) << "ERROR: failure to write the file into the folder" << folderPath;
    } else {
        QFile file(probePath);
        accessible = file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == QLatin1String("test");
        file.close();
        if (!accessible)
            D_STATIC_LOG(critical) << "ERROR: failure to read a file into the folder" << folderPath;
    }

    // Reached after a failed write too, as an earlier run may have left its file. A file that can
    // be written but not removed counts as no full access.
    if (QFile::exists(probePath) && !QFile::remove(probePath)) {
        D_STATIC_LOG(critical) << "ERROR: failure to remove a file into the folder" << folderPath;
        accessible = false;
    }
    return accessible;
}

// Checks the syntax only: unlike readJsonObjectFile(), it also accepts an array.
bool isValidJsonFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot open json file:" << filePath;
        return false;
    }
    QJsonParseError error;
    JsonTools::parseDocument(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        D_STATIC_LOG(critical) << "ERROR: Cannot parse JSON file:" << error.errorString();
        return false;
    }
    return true;
}

// Merges the top level only: a member of the update replaces the main file's member whole. Main
// {"a":{"x":1,"y":2}} with update {"a":{"x":3}} ends as {"a":{"x":3}}, without "y". Members the
// update does not name are kept. Both files must exist and hold an object before anything is
// written.
bool updateJsonFile(const QString &updateFilePath, const QString &mainFilePath)
{
    QJsonObject update;
    if (!readJsonObjectFile(
            updateFilePath, "ERROR: Cannot open update file:", "ERROR: Cannot parse update file:", &update))
        return false;
    QJsonObject main;
    if (!readJsonObjectFile(mainFilePath, "ERROR: Cannot open main file:", "ERROR: Cannot parse main file:", &main))
        return false;

    for (auto member = update.constBegin(); member != update.constEnd(); ++member)
        main.insert(member.key(), member.value());

    QSaveFile file(mainFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot open main file for writing:" << mainFilePath;
        return false;
    }
    const QByteArray contents = QJsonDocument(main).toJson(QJsonDocument::Indented);
    // A short write, as on a full disk, is caught here before the commit, so the main file keeps
    // its old content.
    if (file.write(contents) != contents.size() || !commitSaveFile(file)) {
        file.cancelWriting();
        D_STATIC_LOG(critical) << "ERROR: Cannot write main file:" << mainFilePath;
        return false;
    }
    return true;
}

void deleteFilesFromList(const QString &folderPath, const QStringList &fileNames)
{
    for (const QString &name : fileNames) {
        // An absolute path stands for itself; a name starting with ':' is
        // an entry of the folder, not a path of Qt's resources.
        const bool absolute = !name.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(name);
        // With an empty folder entryPath() gives an empty path, which does not exist, so a
        // relative name then deletes nothing.
        const QString path = absolute ? name : entryPath(folderPath, name);
        if (QFile::exists(path) && !QFile::remove(path))
            D_STATIC_LOG(critical) << "ERROR: cannot delete file:" << name;
    }
}

QString readTextFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString text = readWholeText(file).trimmed();
    // Only an unreadable file answers null; an empty one is an empty text.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Answers bare file names, not paths, from the folder itself without its subfolders. Files that
// cannot be opened are passed over without a message, and an empty text is found in every file
// that can be read.
QStringList searchStringInFiles(const QString &folderPath, const QString &text, const QStringList &nameFilters)
{
    QDir folder(folderPath);
    folder.setNameFilters(nameFilters);
    QStringList matches;
    const QFileInfoList files = folder.entryInfoList(QDir::Files);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        if (readWholeText(file).contains(text, Qt::CaseSensitive))
            matches.append(info.fileName());
    }
    return matches;
}

QString privateRuntimeFolder()
{
    static std::once_flag made;
    static QString folder;
    // Runs once per process, and threads that arrive meanwhile wait for it. A second search could
    // end in another random folder, and callers would no longer share one. A failure is kept as
    // well: the empty answer stays until the program ends.
    std::call_once(made, [] { folder = findPrivateRuntimeFolder(); });
    return folder;
}

QString privateStationFolder()
{
    static std::once_flag made;
    static QString folder;
    // This flag is separate from the one in privateRuntimeFolder(), so the call inside does not
    // wait for itself. As there, an empty result is final.
    std::call_once(made, [] {
        const QString runtime = privateRuntimeFolder();
        if (runtime.isEmpty())
            return;
        // The station is its data folder: one name for it, the same at every start.
        const QString root = QDir(PreConfiguration::getDataStorageRootPath(QString(), false)).absolutePath();
        // The hash turns a path of any length, slashes included, into 16 hexadecimal digits fit
        // for a folder name. Programs with the same data folder and the same runtime folder arrive
        // at the same one.
        const QByteArray key = QCryptographicHash::hash(QFile::encodeName(root), QCryptographicHash::Sha1).toHex().left(16);
        const QString path = QDir(runtime).filePath(QStringLiteral("station-") + QString::fromLatin1(key));
        if (makePrivateFolder(path))
            folder = path;
        else
            D_STATIC_LOG(critical) << "ERROR: No private folder of the station's own could be made in" << runtime;
    });
    return folder;
}
