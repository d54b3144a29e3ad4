// A configuration package of the storage maintenance (a "*.cfg" archive on
// the removable storage, written by this or another station) as the
// maintenance reads it: listed among the packages offered for a restore
// (MaintenanceBackupArchive::scanAvailableBackups(), its descriptor and
// system configuration read), then restored into a configuration folder
// by the storage worker (DStorageManagement::restoreFromZip(), through the
// request MaintenanceBackupArchive::restoreRequest() makes).
//
// The input is the package's bytes. The configuration folder holds a
// database file, which a restore never replaces. Nothing may be written
// outside the configuration folder (the package's own temporary copy
// included, which the worker removes), and the database keeps its content.
// A link the station's owner put in the configuration folder is the
// owner's: the restore copies through it, so the folder here has none.

#include <station/maintenance/maintenance_backup_archive.h>

#include "fuzz_files.h"
#include "fuzz_target.h"

#include <utilities/storage/d_storage_management.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    const QString scratch = StationFuzz::scratchFolder();
    const QString removable = scratch + QStringLiteral("/usb");
    const QString configuration = scratch + QStringLiteral("/configuration");
    const QString package = removable + QStringLiteral("/config_SN-7.cfg");
    const QByteArray database = QByteArrayLiteral("SQLite format 3\0kept");
    StationFuzz::writeInput(package, StationFuzz::bytes(data, size));
    StationFuzz::writeInput(configuration + QStringLiteral("/results.db"), database);

    MaintenanceBackupArchive::scanAvailableBackups(removable, QStringLiteral("SN-7"));
    const MaintenanceBackupArchive::RestoreRequest request = MaintenanceBackupArchive::restoreRequest(
        QStringLiteral("restore"), removable, QFileInfo(package).fileName(), configuration);
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    storage.restoreFromZip(request.reference, request.sourcePath, request.sourceFileName, request.destinationPath,
                           request.excludedFileNames);

    StationFuzz::requireConfined(scratch, { removable, configuration });
    QFile kept(configuration + QStringLiteral("/results.db"));
    if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != database) {
        std::fprintf(stderr, "a restore replaced the database file\n");
        std::abort();
    }
    return 0;
}
