#include <sync/d_sync_task.h>
#include <utilities/io/d_utilities_files.h>

#include <sync/d_sync_database.h>
#include <utilities/tools/d_utilities_versions.h>

#include <utilities/tools/d_stop_point.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// The temporary files of the copies under way, by cleaned absolute path.
struct TemporaryFiles
{
    QMutex mutex;
    QSet<QString> paths;
};

TemporaryFiles &temporaryFiles()
{
    static TemporaryFiles files;
    return files;
}

QString normalized(const QString &path)
{
    return QDir::cleanPath(QDir().absoluteFilePath(path));
}

/*
 * "<path>.xxxx", four hexadecimal digits cut from a fresh UUID, free at the
 * time of the call and held for the copy until the object goes.
 */
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &path)
    {
        TemporaryFiles &files = temporaryFiles();
        QMutexLocker locker(&files.mutex);
        do {
            const QString digits = QUuid::createUuid().toString(QUuid::Id128);
            m_path = path + QLatin1Char('.') + digits.mid(QRandomGenerator::global()->bounded(28), 4);
            m_key = normalized(m_path);
        } while (exists(m_path) || files.paths.contains(m_key));
        files.paths.insert(m_key);
    }
    ~TemporaryFile()
    {
        TemporaryFiles &files = temporaryFiles();
        QMutexLocker locker(&files.mutex);
        files.paths.remove(m_key);
    }
    Q_DISABLE_COPY(TemporaryFile)

    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_key;
};

/*
 * Writes the rest of \a source into a new file at \a path, with the
 * source's permissions. The file carries its final name from the start, so
 * that a listing of its folder never shows it under another one; it is
 * removed again when the copy fails.
 */
bool copyContents(QFile &source, const QString &path)
{
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    char block[64 * 1024];
    bool ok = true;
    for (;;) {
        const qint64 read = source.read(block, sizeof block);
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        if (target.write(block, read) != read) {
            ok = false;
            break;
        }
        // A test may stop the station after the first block: it stands in the file then.
        if (target.pos() == read) {
            target.flush();
            StationStopPoint::reached("shareCopyWritten");
        }
    }
    // The data must be on the disk before a rename makes it the destination,
    // or a power cut can leave an empty file under the destination's name.
    ok = ok && target.flush() && ::fsync(target.handle()) == 0;
    // Some shares cannot store permission bits (FAT, SMB without UNIX
    // extensions): the contents matter, the mode is kept where it can be.
    if (ok)
        target.setPermissions(source.permissions());
    target.close();
    ok = ok && target.error() == QFileDevice::NoError;
    if (!ok)
        target.remove();
    return ok;
}

// Whether the two files hold the same bytes.
bool sameContents(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    char blockA[64 * 1024];
    char blockB[64 * 1024];
    for (;;) {
        const qint64 readA = a.read(blockA, sizeof blockA);
        const qint64 readB = b.read(blockB, sizeof blockB);
        if (readA != readB || readA < 0)
            return false;
        if (readA == 0)
            return true;
        if (memcmp(blockA, blockB, size_t(readA)) != 0)
            return false;
    }
}

QString quoted(const QString &path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

} // namespace

pDSyncTask DSyncTask::create(const QString &srcFilePath, const QString &dstFilePath, int operation)
{
    // A move back reads its destination (the trash copy) and writes its
    // source (the local file), which a restore usually finds missing: the
    // file that must exist is the one the operation reads.
    if (!exists(operation == ceStoMoveBack ? dstFilePath : srcFilePath))
        return pDSyncTask();
    pDSyncTask task(new DSyncTask);
    task->m_srcFilePath = srcFilePath;
    task->m_dstFilePath = dstFilePath;
    task->m_operation = operation;
    return task;
}

QString DSyncTask::operationName(int operation)
{
    switch (operation) {
    case ceStoCopy:
        return QStringLiteral("ceStoCopy");
    case ceStoMove:
        return QStringLiteral("ceStoMove");
    case ceStoMoveBack:
        return QStringLiteral("ceStoMoveBack");
    case ceStoRename:
        return QStringLiteral("ceStoRename");
    }
    return QString();
}

bool DSyncTask::isTemporaryFileInUse(const QString &path)
{
    TemporaryFiles &files = temporaryFiles();
    QMutexLocker locker(&files.mutex);
    return files.paths.contains(normalized(path));
}

DSyncTask::DSyncTask(QObject *parent)
    : QObject(parent)
{
}

void DSyncTask::withdraw()
{
    QMutexLocker locker(&m_withdrawMutex);
    m_withdrawn = true;
}

bool DSyncTask::isWithdrawn() const
{
    QMutexLocker locker(&m_withdrawMutex);
    return m_withdrawn;
}

bool DSyncTask::replaceUnlessWithdrawn(const QString &from, const QString &to, bool &withdrawn)
{
    // Checked and renamed in one step: a withdrawal that came just before
    // the rename would otherwise see its destination replaced after it.
    QMutexLocker locker(&m_withdrawMutex);
    withdrawn = m_withdrawn;
    return !withdrawn && renameOver(from, to);
}

bool DSyncTask::runTask()
{
    if (isWithdrawn() || !checkFilePath(m_dstFilePath))
        return false;
    switch (m_operation) {
    case ceStoMove:
        return doMove();
    case ceStoCopy:
        return doCopy();
    case ceStoMoveBack:
        return doMoveBack();
    case ceStoRename:
        return doRename();
    }
    return false;
}

bool DSyncTask::checkFilePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (exists(path) || QFileInfo(QFileInfo(path).absolutePath()).exists())
        return true;
    setError(QStringLiteral("ERROR: Task can't run, destination path not available: ") + quoted(path)
                 + QLatin1Char('.'),
        ceSecDistantDirMissing);
    return false;
}

bool DSyncTask::copySource(const QString &from, const QString &to)
{
    m_copyStartedAt = QDateTime::currentDateTime();
    const QFileInfo before(from);
    const qint64 size = before.size();
    const QDateTime modified = before.lastModified();
    if (!runSecuredCopy(from, to, ceSecNone))
        return false;
    // A write while the copy read the file may have left the destination
    // with part of each version: it is then no copy of any of them.
    const QFileInfo after(from);
    const bool unchanged = after.exists() && after.size() == size && after.lastModified() == modified;
    m_copiedLastModified = unchanged ? modified : QDateTime();
    return true;
}

bool DSyncTask::checkSameContents(const QString &kept, const QString &removed)
{
    if (sameContents(kept, removed))
        return true;
    setError(QStringLiteral("ERROR: The copy differs from its source, which is kept: ") + quoted(removed)
                 + QLatin1Char('.'),
        ceSecCopyFailed);
    return false;
}

bool DSyncTask::doCopy()
{
    return copySource(m_srcFilePath, m_dstFilePath) && handleAssociatedDirectory(m_srcFilePath, m_dstFilePath);
}

bool DSyncTask::doMove()
{
    if (!copySource(m_srcFilePath, m_dstFilePath) || !handleAssociatedDirectory(m_srcFilePath, m_dstFilePath))
        return false;
    // The source is the only whole copy until the destination holds its bytes.
    if (!checkSameContents(m_dstFilePath, m_srcFilePath))
        return false;
    QFile::remove(m_srcFilePath);
    const QString associated = getAssociatedDirectoryPath(m_srcFilePath);
    if (!associated.isEmpty() && !QDir(associated).removeRecursively()) {
        setError(QStringLiteral("Failed to remove source directory: ") + associated, ceSecLocalDirRemoveFailed);
        return false;
    }
    return true;
}

bool DSyncTask::doMoveBack()
{
    if (!copySource(m_dstFilePath, m_srcFilePath) || !checkSameContents(m_srcFilePath, m_dstFilePath))
        return false;
    QFile::remove(m_dstFilePath);
    return true;
}

bool DSyncTask::doRename()
{
    if (!exists(m_srcFilePath))
        return true;
    if (exists(m_dstFilePath) && !QFile::remove(m_dstFilePath)) {
        setError(QStringLiteral("ERROR: Cannot remove existing destination before rename: ") + quoted(m_dstFilePath)
                     + QLatin1Char('.'),
            ceSecDistantRenameFailed);
        return false;
    }
    if (!QFile::rename(m_srcFilePath, m_dstFilePath)) {
        setError(QStringLiteral("ERROR: Failed to rename distant file from ") + quoted(m_srcFilePath)
                     + QStringLiteral(" to ") + quoted(m_dstFilePath) + QLatin1Char('.'),
            ceSecDistantRenameFailed);
        return false;
    }
    return true;
}

bool DSyncTask::runSecuredCopy(const QString &from, const QString &to, int overrideCode)
{
    const auto fail = [this, overrideCode](const QString &message, int defaultCode) {
        setError(message, overrideCode != ceSecNone ? overrideCode : defaultCode);
        return false;
    };

    if (!exists(from))
        return fail(QStringLiteral("Source file does not exist: ") + quoted(from) + QLatin1Char('.'),
            ceSecLocalFileMissing);

    // A new destination is written directly; an existing one is replaced
    // only once a complete copy stands beside it.
    const bool replacing = exists(to);
    // Released only once the work file has been renamed or removed, so that
    // a pass never finds it unclaimed.
    std::unique_ptr<TemporaryFile> temporary = replacing ? std::make_unique<TemporaryFile>(to) : nullptr;
    const QString workPath = replacing ? temporary->path() : to;

    const QString folder = QFileInfo(to).absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return fail(QStringLiteral("Destination directory does not exist: ") + quoted(folder) + QLatin1Char('.'),
            ceSecDistantDirMissing);
    if (!folderInfo.isWritable())
        return fail(QStringLiteral("Destination directory is not writable: ") + quoted(folder) + QLatin1Char('.'),
            ceSecDistantDirNotWritable);

    bool result = false;
    // Whether the work file is ours: a name taken meanwhile by someone else is not removed.
    bool copied = false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("File can't be opened: ") + quoted(from) + QStringLiteral(". Error: ")
                 + source.errorString(),
            ceSecLocalFileNotReadable);
    } else {
        copied = copyContents(source, workPath);
        source.close();
        if (!copied) {
            fail(QStringLiteral("Failure to copy file: ") + quoted(from) + QStringLiteral(" to ") + quoted(workPath)
                     + QLatin1Char('.'),
                ceSecCopyFailed);
        } else if (!replacing) {
            result = true;
        } else {
            const qint64 sourceSize = QFileInfo(from).size();
            const qint64 workSize = QFileInfo(workPath).size();
            bool withdrawn = false;
            if (sourceSize != workSize)
                fail(QStringLiteral("Failure to copy file: ") + quoted(from)
                         + QStringLiteral(", file sizes are different. Source: ") + QString::number(sourceSize)
                         + QStringLiteral(", Temp: ") + QString::number(workSize),
                    ceSecCopySizeMismatch);
            else if (replaceUnlessWithdrawn(workPath, to, withdrawn))
                result = true;
            else if (withdrawn)
                fail(QStringLiteral("Copy withdrawn before it replaced: ") + quoted(to) + QLatin1Char('.'),
                    ceSecCopyFailed);
            else
                fail(QStringLiteral("Failed to rename temporary file to destination: ") + quoted(workPath)
                         + QStringLiteral(" to ") + quoted(to) + QLatin1Char('.'),
                    ceSecRenameFailed);
        }
    }
    if (!result && replacing && copied && exists(workPath))
        QFile::remove(workPath);
    return result;
}

bool DSyncTask::handleAssociatedDirectory(const QString &src, const QString &dst)
{
    const QString sourceFolder = getAssociatedDirectoryPath(src);
    if (sourceFolder.isEmpty())
        return true;
    const QFileInfo destination(dst);
    const QString targetFolder = destination.absolutePath() + QLatin1Char('/') + destination.completeBaseName();
    if (!QDir().mkpath(targetFolder)) {
        setError(QStringLiteral("Failed to create associated directory: ") + targetFolder, ceSecAssocDirCopyFailed);
        return false;
    }

    bool result = true;
    const QStringList entries =
        QDir(sourceFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString sourcePath = sourceFolder + QLatin1Char('/') + entry;
        const QString targetPath = targetFolder + QLatin1Char('/') + entry;
        if (!QFileInfo(sourcePath).isDir()) {
            result = runSecuredCopy(sourcePath, targetPath, ceSecAssocDirCopyFailed) && result;
            continue;
        }
        if (!QDir().mkpath(targetPath)) {
            setError(QStringLiteral("Failed to create subdirectory: ") + targetPath, ceSecAssocDirCopyFailed);
            result = false;
            continue;
        }
        // Only one level down: deeper folders are not carried along.
        const QStringList files = QDir(sourcePath).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString &file : files)
            result = runSecuredCopy(sourcePath + QLatin1Char('/') + file, targetPath + QLatin1Char('/') + file,
                         ceSecAssocDirCopyFailed)
                     && result;
    }
    return result;
}

void DSyncTask::setError(const QString &message, int code)
{
    m_errors << message;
    m_errorCode = code;
    emit errorOccurred(message);
}
