/*
 * Adds up the bytes under a folder and turns byte counts into the items and texts of the memory
 * bar. newMemoryItem() stores exact bytes and an unrounded fraction under the same keys that
 * formatLegend() reads back, so rounding happens only when text is written. No state is kept
 * between calls.
 */
#include <station/maintenance/be_maintenance_storage_memory.h>

#include <station/maintenance/be_maintenance_storage.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

#include <sys/stat.h>

namespace {

// The size of the link itself (the length of the path it holds).
qint64 linkOwnSize(const QString &path)
{
    struct stat status;
    // lstat() describes the link itself, where stat() would follow it to its target; a link that
    // cannot be read counts as 0.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return qint64(status.st_size);
}

qint64 roundHalfUp(double value)
{
    return qint64(std::floor(value + 0.5));
}

} // namespace

// Adds to *bytes without resetting it, so the caller sets the start value; the recursion sums into
// the same counter.
bool MaintenanceStorageMemory::getFolderSize(const QString &folderPath, qint64 *bytes)
{
    // The station folder itself may be a link to where it is kept; links
    // below it are counted, not followed.
    if (!QFileInfo(folderPath).isDir()) {
        D_STATIC_LOG(critical) << "ERROR: Folder" << folderPath << "does not exist.";
        return false;
    }
    const QFileInfoList entries = QDir(folderPath).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink()) {
            *bytes += linkOwnSize(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            // A sub-folder that fails makes the result false, but its siblings are still counted.
            if (!getFolderSize(entry.absoluteFilePath(), bytes))
                ok = false;
        } else {
            *bytes += entry.size();
        }
    }
    return ok;
}

QString MaintenanceStorageMemory::bytesSizeToString(qint64 bytes)
{
    //% "B;kB;MB;GB;TB"
    const QStringList units = qtTrId("BeMaintenanceStorage_B_kB_MB_GB_TB").split(QLatin1Char(';'));
    // The comparison is strict, so 1048576 bytes do not reach MB and give "1024 kB".
    for (int power = units.size() - 1; power >= 1; --power) {
        const double unitSize = std::pow(1024.0, power);
        if (unitSize < double(bytes))
            return QStringLiteral("%1 %2").arg(roundHalfUp(double(bytes) / unitSize)).arg(units.at(power));
    }
    return QStringLiteral("%1 %2").arg(bytes > 0 ? bytes : 0).arg(units.at(0));
}

QVariantMap MaintenanceStorageMemory::newMemoryItem(const QString &name, qint64 bytes, qint64 total)
{
    // A zero total gives the portion 0.0 instead of an infinity or NaN that roundHalfUp() could
    // not convert.
    return { { BeMaintenanceStorage::C_ModelKeyName, name }, { BeMaintenanceStorage::C_ModelKeyBytesSize, bytes },
        { BeMaintenanceStorage::C_ModelKeyPortion, total != 0 ? double(bytes) / double(total) : 0.0 } };
}

QString MaintenanceStorageMemory::formatLegend(const QVariantMap &item)
{
    return QStringLiteral("%1 : %2 / %3 %")
        .arg(item.value(BeMaintenanceStorage::C_ModelKeyName).toString(),
            bytesSizeToString(item.value(BeMaintenanceStorage::C_ModelKeyBytesSize).toLongLong()))
        .arg(roundHalfUp(item.value(BeMaintenanceStorage::C_ModelKeyPortion).toDouble() * 100.0));
}
