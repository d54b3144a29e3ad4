#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QObject;

/*!
 * The configuration package of the storage maintenance: one archive on the
 * root of the removable storage that holds the station's configuration
 * files, its certificates folder and a descriptor, "backup_info.json",
 * telling where the package comes from and the SHA-256 digest of every file
 * it holds.
 *
 * This class only computes: the package's file name, the request that the
 * storage worker (DStorageManagement::backupToZip()) is given, the
 * descriptor, the list of packages offered for a restore and the restore
 * request. It emits nothing and writes nothing; the storage back-end sends
 * the requests to its worker and reports the outcome.
 *
 * \code
 * const auto origin = MaintenanceBackupArchive::Origin::fromStation(serial, system, programVersion);
 * const auto request = MaintenanceBackupArchive::backupRequest(reference, configurationDir, fileSet,
 *     certificatesDir, removableRoot, origin);
 * if (!request.isValid())
 *     fail(request.errorText);
 * else
 *     emit sigBackupToZip(request.reference, request.sourcePath, request.sourceFileNames,
 *         request.destinationPath, request.destinationFileName, request.extraFolders,
 *         request.descriptor, request.descriptorName);
 * \endcode
 *
 * Any thread; the system object given to Origin::fromStation() is read on
 * the caller's thread, which must be its own.
 */
class MaintenanceBackupArchive
{
public:
    //! The descriptor's name inside a package, and the one file a restore leaves out.
    static const QString c_backupDescriptorName;
    //! The descriptor layout written by this station.
    static constexpr int C_DescriptorFormatVersion = 1;
    //! The digest named in the descriptor's "integrity" section.
    static const QString c_integrityAlgorithm;

    //! Keys of a backup list entry (scanAvailableBackups()).
    static const QString c_backupKeyFileName;
    static const QString c_backupKeyWorkplaceName;
    static const QString c_backupKeySerialNumber;
    static const QString c_backupKeyAppVersion;
    static const QString c_backupKeyCreatedAt;
    static const QString c_backupKeyHasDescriptor;
    static const QString c_backupKeyIsCurrent;

    //! One network interface as the descriptor records it.
    struct NetworkInterface
    {
        QString name;
        bool dhcp = false;
        QString ip;
        QString mask;
        QString gateway;
        QString mac;
    };

    //! Where a package comes from: the descriptor's "source" and "network" sections.
    struct Origin
    {
        //! The station's serial number as set, not sanitised.
        QString serialNumber;
        //! Whether "appVersion" is written (the station's configuration object exists).
        bool hasAppVersion = false;
        QString appVersion;
        //! Whether a system object was at hand; without one "hostname" and "network" are left out.
        bool hasSystem = false;
        QString hostname;
        QList<NetworkInterface> interfaces;

        /*!
         * The origin of this station: \a serialNumber, the program's version
         * \a appVersion (none when empty: the station has no configuration
         * object), and the host name and network interfaces
         * that \a system reports through its getHostname(),
         * getNetworkInterfaces() (or its "netInterfaces" property) and
         * get…FromInterface(name) methods. A null \a system gives an origin
         * without them, and the critical line "BeMaintenanceStorage: no
         * System, backup descriptor without network information".
         */
        static Origin fromStation(const QString &serialNumber, QObject *system, const QString &appVersion);
    };

    //! Everything DStorageManagement::backupToZip() needs to write the package.
    struct BackupRequest
    {
        //! Empty when the request can be sent; otherwise why the package cannot be made.
        QString errorText;
        QString reference;
        QString sourcePath;
        QStringList sourceFileNames;
        QString destinationPath;
        QString destinationFileName;
        QStringList extraFolders;
        QByteArray descriptor;
        QString descriptorName;

        bool isValid() const { return errorText.isEmpty(); }
    };

    //! Everything DStorageManagement::restoreFromZip() needs to bring a package back.
    struct RestoreRequest
    {
        QString reference;
        QString sourcePath;
        QString sourceFileName;
        QString destinationPath;
        QStringList excludedFileNames;
    };

    /*!
     * The package's file name for \a serialNumber: each character that is
     * not a letter, a digit, "-", "." or "_" becomes "-", the result is cut
     * to 64 characters and put before the last "." of \a backupFileName
     * after a "_" ("A/7 b" and "config.cfg" give "config_A-7-b.cfg"; a name
     * without "." gets the suffix at its end). An empty serial number gives
     * \a backupFileName unchanged.
     */
    static QString backupDestinationFileName(const QString &serialNumber, const QString &backupFileName);

    /*!
     * The request that packages the files \a configurationFileSet of
     * \a configurationDirectory, the tree \a certificatesDirectory and the
     * descriptor of \a origin into removableRoot/backupDestinationFileName(), the
     * serial number being the origin's and the base name the
     * pre-configuration backup file name. The file set is handed on whole:
     * the worker takes the files that exist.
     *
     * The certificates folder is packaged under its path relative to the
     * configuration directory, the only place a restore brings files back
     * to. A certificates folder that is not below the configuration
     * directory could never come back: the request then carries an error
     * text naming the folder and nothing else.
     */
    static BackupRequest backupRequest(const QString &reference, const QString &configurationDirectory,
        const QStringList &configurationFileSet, const QString &certificatesDirectory, const QString &removableRoot,
        const Origin &origin, const QDateTime &createdAt = QDateTime::currentDateTime());

    /*!
     * The descriptor of a package holding the files \a fileNames of
     * \a sourcePath that exist and are not empty (the worker stores no empty
     * file at the package root) and every file of its sub-folders
     * \a extraFolders that the worker stores (hidden ones are not), as
     * indented UTF-8 JSON: "formatVersion", "createdAt" (\a createdAt to the
     * second, without zone), "source", "network" (with a system), the
     * lower-case SHA-256 of each file under "integrity"/"files" and the
     * folders under "content"/"folders". A file that cannot be read gets an
     * empty digest, which does not stop the backup.
     */
    static QByteArray buildBackupDescriptor(const QString &sourcePath, const QStringList &fileNames,
        const QStringList &extraFolders, const Origin &origin,
        const QDateTime &createdAt = QDateTime::currentDateTime());

    //! The SHA-256 of the whole file \a filePath as 64 lower-case hexadecimal digits; empty when it cannot be read.
    static QString fileSha256(const QString &filePath);

    /*!
     * The packages ("*.cfg" files) directly in \a removableRoot, as maps
     * with the c_backupKey… keys, read from their descriptor and their
     * system configuration file: first those whose descriptor carries
     * \a currentSerialNumber (by file name), then the others with a
     * descriptor, newest "createdAt" first, then those without a descriptor
     * (by file name). A package that cannot be read is listed with empty
     * values among the last.
     */
    static QVariantList scanAvailableBackups(const QString &removableRoot, const QString &currentSerialNumber);

    /*!
     * The request that restores the package \a chosenFileName of
     * \a removableRoot (the pre-configuration backup file name when empty)
     * into \a configurationDirectory, without its descriptor. The worker
     * keeps the existing database files of the configuration directory, the
     * synchronisation tracker among them.
     */
    static RestoreRequest restoreRequest(const QString &reference, const QString &removableRoot,
        const QString &chosenFileName, const QString &configurationDirectory);
};
