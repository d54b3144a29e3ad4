#pragma once

#include <station/maintenance/d_maintenance_operation_model.h>
#include <station/common/system/system.h>

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <memory>

class DStorageManagement;
class MaintenanceStorageRun;
class QThread;

/*!
 * The back-end of the storage maintenance page (QML type
 * "BeMaintenanceStorage" of "App" 1.0).
 *
 * Three operations work on the station's eight storage folder kinds
 * (configuration, sequences, PDF and database results, media, start
 * scripts, tool backups, logs):
 * - a backup copies the chosen folders to the removable (USB) storage, each
 *   into its own folder there, the configuration as one package
 *   "config_<serial>.cfg" on its root; it starts at once;
 * - a restore copies them back; it waits for restoreConfirmation(), which
 *   names the chosen package when the configuration is included;
 * - a deletion empties the chosen folders on the station, optionally only
 *   of files older than a date; it waits for operationConfirmation().
 *
 * Each run becomes a queue of folder jobs, handed one after the other to a
 * storage worker (DStorageManagement) on a thread of this object's own.
 * Every run, cancelled or not, ends with one file-system synchronisation
 * and then exactly one operationDone(), whose message gathers the lines of
 * every job. A run that restored the configuration then emits
 * configUpdated(); one that deleted it, configReseted().
 *
 * No run begins before the last one has ended, even before the worker has
 * reported itself busy, and a run keeps the filter date and the package it
 * began with. A restored package, the chosen one or the start-up settings'
 * "config.cfg", must be a plain file name of the removable storage's root.
 * A configuration whose certificates folder is not below it fails its job
 * with that folder's name, since a restore could never bring it back.
 *
 * The page also shows how the internal storage is used per folder kind
 * (updateMemoryUsage(), formatMemoryLegend()). Symbolic links in the
 * measured folders count with their own size and are never followed. The
 * sizes are written in the translated units "BeMaintenanceStorage_B_kB_MB_GB_TB".
 *
 * GUI thread only; the worker's reports arrive through queued connections.
 */
class BeMaintenanceStorage : public QObject
{
    Q_OBJECT

    Q_PROPERTY(DMaintenanceOperationModel *backupModel READ backupModel NOTIFY backupModelChanged)
    Q_PROPERTY(DMaintenanceOperationModel *deleteModel READ deleteModel NOTIFY deleteModelChanged)
    Q_PROPERTY(DMaintenanceOperationModel *restoreModel READ restoreModel NOTIFY restoreModelChanged)
    //! One map per measured share: {"name", "bytesSize", "portion"}; the system share first, the free space last.
    Q_PROPERTY(QVariantList memoryUsage READ memoryUsage NOTIFY memoryUsageChanged)
    Q_PROPERTY(bool systemBusy READ systemBusy NOTIFY systemBusyChanged)
    Q_PROPERTY(System *system READ system WRITE setSystem NOTIFY systemChanged)
    Q_PROPERTY(QString halvoSerialNumber READ halvoSerialNumber WRITE setHalvoSerialNumber NOTIFY
            halvoSerialNumberChanged)
    //! The program's version, written as "appVersion" into the packages' descriptor; the screens set it.
    Q_PROPERTY(QString programVersion READ programVersion WRITE setProgramVersion NOTIFY programVersionChanged)
    //! The lines of the current run, separated by "\n".
    Q_PROPERTY(QString returnMessage READ returnMessage NOTIFY returnMessageChanged)
    //! The progress of the current folder job, from 0 to 1.
    Q_PROPERTY(double progression READ progression NOTIFY progressionChanged)
    //! Whether the customer parameter files belong to the configuration.
    Q_PROPERTY(bool hasRavikCustomizations READ hasRavikCustomizations WRITE setHasRavikCustomizations NOTIFY
            hasRavikCustomizationsChanged)

    Q_PROPERTY(QString C_ModelKeyName READ keyModelKeyName CONSTANT)
    Q_PROPERTY(QString C_ModelKeyValue READ keyModelKeyValue CONSTANT)
    Q_PROPERTY(QString C_ModelKeyBytesSize READ keyModelKeyBytesSize CONSTANT)
    Q_PROPERTY(QString C_ModelKeyPortion READ keyModelKeyPortion CONSTANT)
    Q_PROPERTY(QString C_ModelKeyExternalPath READ keyModelKeyExternalPath CONSTANT)
    Q_PROPERTY(QString C_ModelKeyDeletable READ keyModelKeyDeletable CONSTANT)
    Q_PROPERTY(QString C_BackupKeyFileName READ keyBackupKeyFileName CONSTANT)
    Q_PROPERTY(QString C_BackupKeyWorkplaceName READ keyBackupKeyWorkplaceName CONSTANT)
    Q_PROPERTY(QString C_BackupKeySerialNumber READ keyBackupKeySerialNumber CONSTANT)
    Q_PROPERTY(QString C_BackupKeyAppVersion READ keyBackupKeyAppVersion CONSTANT)
    Q_PROPERTY(QString C_BackupKeyCreatedAt READ keyBackupKeyCreatedAt CONSTANT)
    Q_PROPERTY(QString C_BackupKeyHasDescriptor READ keyBackupKeyHasDescriptor CONSTANT)
    Q_PROPERTY(QString C_BackupKeyIsCurrent READ keyBackupKeyIsCurrent CONSTANT)

public:
    //! The operations; the page's operation index and the signals carry this value.
    enum EnOperationTypes {
        CeOtBackup = 0,
        CeOtRestore = 1,
        CeOtDelete = 2,
        _CeOtNbr = 3,
    };
    Q_ENUM(EnOperationTypes)

    //! One pending folder job of a run.
    struct stFolders
    {
        //! The kind's display name, also the reference the worker reports the job under.
        QString reference;
        QString stationPath;
        QString removablePath;
        DMaintenanceOperationModel::EnFolderType type = DMaintenanceOperationModel::CeFtConfiguration;
    };

    /*!
     * The folder kinds in the order they are listed, measured and
     * processed: one map per kind with "value" (the kind), "extPath" (its
     * folder on the removable storage, empty for its root) and "deletable".
     */
    static const QVariantList c_foldersModel;

    static const QString C_ModelKeyName;
    static const QString C_ModelKeyValue;
    static const QString C_ModelKeyBytesSize;
    static const QString C_ModelKeyPortion;
    static const QString C_ModelKeyExternalPath;
    static const QString C_ModelKeyDeletable;
    static const QString C_BackupKeyFileName;
    static const QString C_BackupKeyWorkplaceName;
    static const QString C_BackupKeySerialNumber;
    static const QString C_BackupKeyAppVersion;
    static const QString C_BackupKeyCreatedAt;
    static const QString C_BackupKeyHasDescriptor;
    static const QString C_BackupKeyIsCurrent;

    //! How long the destruction waits for the worker thread to stop.
    static constexpr int WorkerStopTimeoutMs = 2000;

    explicit BeMaintenanceStorage(QObject *parent = nullptr);
    //! Cancels a running job and waits at most WorkerStopTimeoutMs for the worker thread.
    ~BeMaintenanceStorage() override;

    /*!
     * Registers, once per process, in "App" 1.0: DMaintenanceOperationModel,
     * the uncreatable type "System" and the type "BeMaintenanceStorage".
     */
    static void registerMe();

    DMaintenanceOperationModel *backupModel() const { return m_models.value(CeOtBackup); }
    DMaintenanceOperationModel *deleteModel() const { return m_models.value(CeOtDelete); }
    DMaintenanceOperationModel *restoreModel() const { return m_models.value(CeOtRestore); }
    QVariantList memoryUsage() const { return m_memoryUsage; }
    bool systemBusy() const { return m_systemBusy; }
    System *system() const { return m_system; }
    void setSystem(System *system);
    QString halvoSerialNumber() const { return m_halvoSerialNumber; }
    void setHalvoSerialNumber(const QString &serialNumber);
    QString programVersion() const { return m_programVersion; }
    void setProgramVersion(const QString &version);
    QString returnMessage() const { return m_returnMessage; }
    double progression() const { return m_progression; }
    bool hasRavikCustomizations() const { return m_hasRavikCustomizations; }
    void setHasRavikCustomizations(bool hasCustomizations);

    //! The removable storage directory, with a trailing separator.
    QString removableStoragePath() const { return m_removableStoragePath; }

    //! The translated display name of folder kind \a type; empty outside the table.
    static QString getFolderTypeName(int type);
    //! The station folder of kind \a type, from the start-up settings; a refused role folder gives its default.
    static QString getStationFolderPath(DMaintenanceOperationModel::EnFolderType type);
    /*!
     * The configuration files a backup packages and a deletion removes:
     * the main configuration files, the network services' files, and the
     * customer parameter files when hasRavikCustomizations().
     */
    QStringList configurationFileSet() const;

    //! The name of this station's configuration package: "config_<serial>.cfg" with the default settings.
    QString backupDestinationFileName() const;
    /*!
     * The descriptor "backup_info.json" of a package holding the files
     * \a fileNames of \a sourcePath and the sub-folders \a extraFolders,
     * with this station's serial number, version and network.
     */
    QByteArray buildBackupDescriptor(
        const QString &sourcePath, const QStringList &fileNames, const QStringList &extraFolders) const;
    //! The packages on the removable storage's root, this station's first, as offered for a restore.
    QVariantList scanAvailableBackups() const;
    //! The lower-case hexadecimal SHA-256 of the file \a filePath; empty when it cannot be read.
    static QString fileSha256(const QString &filePath);

    /*!
     * "<name> : <size> / <portion> %" for the item \a index of
     * memoryUsage(); empty for an index out of range.
     */
    Q_INVOKABLE QString formatMemoryLegend(int index) const;

public Q_SLOTS:
    //! Measures the internal storage again; an unreadable storage size empties memoryUsage().
    void updateMemoryUsage();
    /*!
     * Starts the operation \a operationIndex with the kinds its model has
     * selected, from or before \a filterDate when \a applyFilter. A backup
     * runs at once; a restore or a deletion asks for its confirmation.
     */
    void runOperation(int operationIndex, bool applyFilter, const QDate &filterDate);
    //! Runs the asked deletion when \a operationIndex is CeOtDelete and \a confirmed.
    void operationConfirmation(int operationIndex, bool confirmed);
    /*!
     * Runs the asked restore when \a confirmed, with the configuration from
     * the package \a backupFileName of the removable storage's root (the
     * start-up settings' backup file name when empty).
     */
    void restoreConfirmation(bool confirmed, const QString &backupFileName);
    //! Drops the pending jobs and stops the running one; the run still ends with its synchronisation.
    void cancelOperation();
    //! The page has shown the outcome: measures the storage again and leaves the busy state.
    void operationAcknowledge();
    void clearReturnMessage();

Q_SIGNALS:
    void backupModelChanged();
    void deleteModelChanged();
    void restoreModelChanged();
    void memoryUsageChanged();
    void systemBusyChanged();
    void systemChanged();
    void halvoSerialNumberChanged();
    void programVersionChanged();
    void returnMessageChanged(QString returnMessage);
    void progressionChanged();
    void hasRavikCustomizationsChanged();

    //! A deletion of the kinds \a ItemNames waits for operationConfirmation().
    void wantedConfirmation(int operationIndex, QString title, QStringList ItemNames);
    //! A restore waits for restoreConfirmation(); \a backups lists the packages when the configuration is included.
    void wantedRestoreConfirmation(QString title, QVariantList backups, bool configurationIncluded);
    void startOperation(int operationIndex, QString title);
    //! Once per run, after its synchronisation; \a doneOk when every job of the run succeeded.
    void operationDone(int operationIndex, bool doneOk, QString returnMessage);
    //! A run that included the configuration's restore ended, cancelled or not.
    void configUpdated();
    //! A run that included the configuration's deletion ended.
    void configReseted();

    // Requests to the worker, each queued to its slot of the same name without "sig".
    void sigBackupToZip(QString reference, QString sourcePath, QStringList sourceFilenames, QString destinationPath,
        QString destinationFilename, QStringList extraFolders, QByteArray descriptor, QString descriptorName);
    void sigRestoreFromZip(QString reference, QString sourcePath, QString sourceFilename, QString destinationPath,
        QStringList excludedFilenames);
    void sigCopyFolder(QString reference, QString sourcePath, QString destinationPath, QDate filterDate);
    void sigDeleteFolderContent(QString reference, QString sourcePath, QDate filterDate);
    void sigSynchronizeFileSystem(QString reference);
    void sigDeleteFilesFromFolder(QString reference, QString sourcePath, QStringList sourceFilenames);

private Q_SLOTS:
    void sltOperationStarted(const QString &reference);
    void sltOperationProgress(const QString &reference, int nbDone, int nbOperations);
    void sltOperationDone(const QString &reference, bool doneOk, const QString &returnMessage);

private:
    QString keyModelKeyName() const { return C_ModelKeyName; }
    QString keyModelKeyValue() const { return C_ModelKeyValue; }
    QString keyModelKeyBytesSize() const { return C_ModelKeyBytesSize; }
    QString keyModelKeyPortion() const { return C_ModelKeyPortion; }
    QString keyModelKeyExternalPath() const { return C_ModelKeyExternalPath; }
    QString keyModelKeyDeletable() const { return C_ModelKeyDeletable; }
    QString keyBackupKeyFileName() const { return C_BackupKeyFileName; }
    QString keyBackupKeyWorkplaceName() const { return C_BackupKeyWorkplaceName; }
    QString keyBackupKeySerialNumber() const { return C_BackupKeySerialNumber; }
    QString keyBackupKeyAppVersion() const { return C_BackupKeyAppVersion; }
    QString keyBackupKeyCreatedAt() const { return C_BackupKeyCreatedAt; }
    QString keyBackupKeyHasDescriptor() const { return C_BackupKeyHasDescriptor; }
    QString keyBackupKeyIsCurrent() const { return C_BackupKeyIsCurrent; }

    void createModels();
    void startWorker();
    void InitializeOperation(EnOperationTypes kind, const QList<DMaintenanceOperationModel::EnFolderType> &chosenKinds);
    void executeOperation();
    //! Sends the configuration's package request; false, with the reason in the message, when it cannot be made.
    bool requestConfigurationBackup(const stFolders &job);
    void requestSynchronization();
    void completeRun();
    void addReturnMessage(const QString &text);
    void setSystemBusy(bool busy);
    void setProgression(double progression);
    void setMemoryUsage(const QVariantList &memoryUsage);
    void setStopRequested(bool requested);

    const QString m_removableStoragePath;
    QVector<DMaintenanceOperationModel *> m_models;
    QVariantList m_memoryUsage;
    bool m_systemBusy = false;
    QPointer<System> m_system;
    QString m_halvoSerialNumber;
    QString m_programVersion;
    std::unique_ptr<MaintenanceStorageRun> m_run;
    //! What the page asked last; a run takes them when it begins.
    QDate m_filterDate;
    QString m_chosenBackupFileName;
    QString m_returnMessage;
    double m_progression = 0.0;
    //! Shared with the worker, which only reads it; written through DStorageManagement::setCancelRequested().
    QSharedPointer<bool> m_stopRequested;
    const QString m_synchronizationReference;
    bool m_hasRavikCustomizations = false;
    QThread *m_workerThread = nullptr;
    DStorageManagement *m_worker = nullptr;
};
