#pragma once

#include <QString>
#include <QVariantMap>

/*!
 * How the storage page measures and writes sizes: the bytes under a
 * folder, a byte count as text in the translated units, and the items of
 * the memory bar.
 *
 * A measure never follows a symbolic link: a link counts with its own
 * size, so a link to a folder outside, or a link cycle, cannot make the
 * measure wrong or endless.
 */
class MaintenanceStorageMemory
{
public:
    /*!
     * The bytes of every file under \a folderPath, sub-folders, hidden and
     * system files included, in \a bytes. False, with the critical line
     * "ERROR: Folder <path> does not exist.", when the folder does not
     * exist.
     */
    static bool getFolderSize(const QString &folderPath, qint64 *bytes);

    /*!
     * \a bytes in the largest unit of the translated list
     * "BeMaintenanceStorage_B_kB_MB_GB_TB" (";"-separated, each 1024 times
     * the one before) that it exceeds, rounded half up: "1024 B", "1 kB",
     * "2 kB" for 1536. Zero and negative counts give "0" and the byte unit.
     */
    static QString bytesSizeToString(qint64 bytes);

    //! {"name": \a name, "bytesSize": \a bytes, "portion": \a bytes / \a total}.
    static QVariantMap newMemoryItem(const QString &name, qint64 bytes, qint64 total);

    //! "<name> : <size> / <portion> %" of \a item, the portion in percent rounded half up.
    static QString formatLegend(const QVariantMap &item);
};
