#include <utilities/io/d_configuration_file.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/json/json_tools.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

namespace {

const QString c_lastGoodSuffix = QStringLiteral(".last-good");
const QString c_brokenSuffix = QStringLiteral(".broken-");

QMutex &filesMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<DConfigurationFile::Recovery> &recoveryList()
{
    static QList<DConfigurationFile::Recovery> list;
    return list;
}

//! The whole content of \a path; false when it cannot be read (missing included).
bool readWhole(const QString &path, QByteArray *contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *contents = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeWhole(const QString &path, const QByteArray &contents, QFileDevice::Permissions permissions = {})
{
    // QSaveFile syncs the new file to the disk before it takes the old one's place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        D_STATIC_LOG(critical) << "ERROR: Cannot write the file" << path << ":" << file.errorString();
        return false;
    }
    // Before a byte of it: a file that holds a secret is never readable by others.
    if (permissions != QFileDevice::Permissions())
        file.setPermissions(permissions);
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!commitSaveFile(file))
        return false;
    if (permissions != QFileDevice::Permissions())
        QFile::setPermissions(path, permissions);
    return true;
}

/*!
 * Keeps \a contents of the good file \a path as its last good version,
 * with the file's permissions, unless it holds them already: a file the
 * station never wrote (an upgraded station's, one written by hand) has one
 * from its first good read on.
 */
void keepAsLastGood(const QString &path, const QByteArray &contents)
{
    const QString lastGood = DConfigurationFile::lastGoodPath(path);
    QByteArray kept;
    if (QFileInfo::exists(lastGood) && readWhole(lastGood, &kept) && kept == contents)
        return;
    QSaveFile file(lastGood);
    if (!file.open(QIODevice::WriteOnly))
        return; // a folder the station may not write: nothing to keep
    file.setPermissions(QFile::permissions(path));
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        file.commit();
        return;
    }
    commitSaveFile(file);
}

//! A free name beside \a path for a broken copy: the time, and a number when that name is taken.
QString brokenCopyPath(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = path + c_brokenSuffix + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + c_brokenSuffix + stamp + QLatin1Char('-') + QString::number(n);
    return candidate;
}

QString outcomeText(DConfigurationFile::Outcome outcome)
{
    switch (outcome) {
    case DConfigurationFile::Outcome::RestoredLastGood:
        return QStringLiteral("its last good version is used");
    case DConfigurationFile::Outcome::NoGoodVersion:
        return QStringLiteral("it has no good version: its default is used");
    case DConfigurationFile::Outcome::Read:
    case DConfigurationFile::Outcome::Missing:
        break;
    }
    return QString();
}

//! Outside the files' lock: a receiver may read a file in turn.
void report(const DConfigurationFile::Recovery &recovery)
{
    {
        QMutexLocker locker(&filesMutex());
        recoveryList().append(recovery);
    }
    const QString what = recovery.movedTo.isEmpty()
        ? QStringLiteral("was missing")
        : QStringLiteral("could not be read and was moved aside as %1").arg(recovery.movedTo);
    D_STATIC_LOG(critical) << qUtf8Printable(QStringLiteral("CRITICAL: Configuration file %1 %2; %3")
                                                 .arg(recovery.filePath, what, outcomeText(recovery.outcome)));
    emit DConfigurationRecoveries::instance()->recovered(
        recovery.filePath, int(recovery.outcome), recovery.movedTo, recovery.lastGoodTime);
}

} // namespace

bool DConfigurationFile::isJsonObject(const QByteArray &contents)
{
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(contents, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

QString DConfigurationFile::lastGoodPath(const QString &path)
{
    return path + c_lastGoodSuffix;
}

QStringList DConfigurationFile::keptVersionFilters(const QString &fileName)
{
    return { fileName + c_lastGoodSuffix, fileName + c_brokenSuffix + QLatin1Char('*') };
}

bool DConfigurationFile::hasKeptVersions(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    return !QDir(file.absolutePath()).entryList(keptVersionFilters(file.fileName()), QDir::Files | QDir::Hidden).isEmpty();
}

DConfigurationFile::Reading DConfigurationFile::read(const QString &path, const Check &isGood, bool restoreMissing)
{
    Reading reading;
    if (path.isEmpty())
        return reading;
    QMutexLocker locker(&filesMutex());
    // A file is recovered once, whatever thread reads it first.
    const bool exists = QFileInfo::exists(path);
    if (exists && !readWhole(path, &reading.contents)) {
        // Not read is not broken: it stays as it is, and is not used.
        D_STATIC_LOG(critical) << "ERROR: The configuration file" << path << "cannot be read";
        reading.contents.clear();
        return reading;
    }
    if (exists && isGood(reading.contents)) {
        reading.outcome = Outcome::Read;
        keepAsLastGood(path, reading.contents);
        return reading;
    }
    reading.contents.clear();
    if (!exists && !restoreMissing)
        return reading;

    Recovery recovery;
    recovery.filePath = path;
    if (exists) {
        // Kept as it was, for whoever wants to see what broke it; never overwritten.
        recovery.movedTo = brokenCopyPath(path);
        if (!QFile::rename(path, recovery.movedTo)) {
            D_STATIC_LOG(critical) << "ERROR: The broken configuration file" << path << "cannot be moved aside";
            recovery.movedTo.clear();
        }
    }
    const QString lastGood = lastGoodPath(path);
    QByteArray good;
    if (readWhole(lastGood, &good) && isGood(good) && writeWhole(path, good)) {
        reading.outcome = Outcome::RestoredLastGood;
        reading.contents = good;
        recovery.lastGoodTime = QFileInfo(lastGood).lastModified();
    } else if (!exists) {
        // Missing, and nothing to restore it from: as if it had never been.
        return reading;
    } else {
        reading.outcome = Outcome::NoGoodVersion;
    }
    recovery.outcome = reading.outcome;
    locker.unlock();
    report(recovery);
    return reading;
}

QJsonObject DConfigurationFile::readObject(const QString &path, Outcome *outcome, bool restoreMissing)
{
    const Reading reading = read(path, isJsonObject, restoreMissing);
    if (outcome)
        *outcome = reading.outcome;
    if (reading.outcome != Outcome::Read && reading.outcome != Outcome::RestoredLastGood)
        return QJsonObject();
    return JsonTools::parseDocument(reading.contents).object();
}

bool DConfigurationFile::write(const QString &path, const QByteArray &contents, QFileDevice::Permissions permissions)
{
    if (path.isEmpty())
        return false;
    QMutexLocker locker(&filesMutex());
    if (!writeWhole(path, contents, permissions))
        return false;
    // The file is in place: a failure here only loses the stand-in of a later break.
    if (!writeWhole(lastGoodPath(path), contents, permissions))
        D_STATIC_LOG(warning) << "WARNING: The last good version of" << path << "could not be kept";
    return true;
}

QList<DConfigurationFile::Recovery> DConfigurationFile::recoveries()
{
    QMutexLocker locker(&filesMutex());
    return recoveryList();
}

DConfigurationRecoveries *DConfigurationRecoveries::instance()
{
    static DConfigurationRecoveries *const recoveries = new DConfigurationRecoveries;
    return recoveries;
}
