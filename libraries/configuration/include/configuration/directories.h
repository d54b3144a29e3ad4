#pragma once

#include <sync/d_sync_manager.h>
#include <utilities/models/file_info.h>
#include <configuration/folder.h>
#include <configuration/sysconfig_global.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class DDirectoriesPaths;
class DMountedDirectoryWatcher;
class ISyncManager;
class QTimer;

/*!
 * The station's storage folders, and for every kind of data the directory
 * it is read from and the one it is written to.
 *
 * Every role ("sequences", "results", "pdfResults", "templates",
 * "toolBackups", "media", "certificates", "scripts") is held by one folder
 * alias, by default the internal folder created for it. Data is always
 * written into the role's internal folder; it is read from the folder that
 * holds the role while that folder's directory exists. The results and PDF
 * results held by a network share are mirrored to it by the file
 * synchronisation.
 *
 * The configuration object owns one Directories, loads it at start-up with
 * loadSettings() and writes it back with saveSettings(); the user interface
 * reaches it as the context property "directories". It also follows the
 * availability of shares and of the removable storage, resets the
 * synchronisation database on request and tests a network share before the
 * user saves it.
 *
 * Lives on the main thread; nothing is locked.
 */
class SYSCONFIG_EXPORT Directories : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QStringList templatesList READ templatesList NOTIFY sigDirectoriesChanged)
    Q_PROPERTY(OLM_Folder *folders READ folders NOTIFY sigDirectoriesChanged)
    Q_PROPERTY(Folder *selectedFolder READ selectedFolderObject NOTIFY selectedFolderChanged)
    Q_PROPERTY(int selectedFolderIndex READ selectedFolderIndex NOTIFY selectedFolderChanged)
    Q_PROPERTY(bool isSelectedFolderEditable READ isSelectedFolderEditable NOTIFY selectedFolderChanged)
    Q_PROPERTY(bool isSelectedFolderDeletable READ isSelectedFolderDeletable NOTIFY selectedFolderChanged)
    Q_PROPERTY(OLM_FileInfo *subDirectories READ subDirectories NOTIFY currentPathChanged)
    Q_PROPERTY(int selectedDirectoryIndex READ selectedDirectoryIndex NOTIFY currentPathChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QString currentRelativePath READ currentRelativePath NOTIFY currentPathChanged)
    Q_PROPERTY(bool currentPathHasParent READ currentPathHasParent NOTIFY currentPathChanged)
    //! False while the browsed folder does not answer (a drive or mount gone silent): nothing is listed then.
    Q_PROPERTY(bool currentDirectoryAnswers READ currentDirectoryAnswers NOTIFY currentPathChanged)
    //! True while the browsed folder is looked at, off the window's thread: nothing is listed yet.
    Q_PROPERTY(bool currentDirectoryLooking READ currentDirectoryLooking NOTIFY currentPathChanged)
    Q_PROPERTY(bool removableStorageAvailable READ removableStorageAvailable NOTIFY removableStorageStateChanged)
    Q_PROPERTY(int configuredNetworkStorageNbr READ configuredNetworkStorageNbr
                   NOTIFY configuredNetworkStorageNbrChanged)
    Q_PROPERTY(int connectedNetworkStorageNbr READ connectedNetworkStorageNbr NOTIFY connectedNetworkStorageNbrChanged)
    Q_PROPERTY(int configuredRemovableStorageNbr READ configuredRemovableStorageNbr
                   NOTIFY configuredRemovableStorageNbrChanged)
    Q_PROPERTY(int connectedRemovableStorageNbr READ connectedRemovableStorageNbr
                   NOTIFY connectedRemovableStorageNbrChanged)
    Q_PROPERTY(bool testInProgress READ testInProgress NOTIFY testInProgressChanged)
    Q_PROPERTY(bool hasSynchronizedDistantFolder READ hasSynchronizedDistantFolder NOTIFY sigDirectoriesChanged)
    Q_PROPERTY(DSyncManager *syncManager READ syncManagerObject CONSTANT)
    Q_PROPERTY(int C_InvalidIndex READ invalidIndex CONSTANT)

public:
    enum EnDirectoriesError {
        CeDeInstanceCreationFailure = 1,
        CeDeAliasAccessFailure = 2,
        CeDeAliasNotFound = 3,
        CeDeInternalCreationFailure = 4,
        CeDeInternalAccessFailure = 5,
        CeDeInternalNotFound = 6,
    };
    Q_ENUM(EnDirectoriesError)

    //! The built-in internal aliases, one per role: maps with "id" (the role), "type" and "aliasName".
    static const QVariantList c_defaultAliases;
    //! The removable-storage alias "USB".
    static const QVariantMap c_defaultUsbAlias;
    //! The roles whose folders are mirrored to a network share, in registration order.
    static const QStringList c_synchronizedRoles;

    //! The id and alias name of a connection test's temporary folder.
    static const QString c_testFolderName;
    //! The file a connection test writes, reads back and deletes on the share.
    static const QString c_testFileName;

    //! The index of no row: no sub-directory picked, no folder selected.
    static constexpr int C_InvalidIndex = -1;

    //! The delays of the connection test and of the synchronisation reset, in milliseconds.
    struct Timings
    {
        int connectionTestTimeoutMs = 10000;
        //! Between the share's availability and the file operations, and between clean-up and result.
        int connectionTestSettleMs = 100;
        int resetMinimumDurationMs = 2000;
        int resetIdleWaitMs = 5000;
    };

    /*!
     * Builds the synchronisation manager from the tracking database path,
     * the trash path, the pass interval and the excluded patterns, as a
     * child of the given parent. A null result means no synchronisation.
     */
    using SyncManagerFactory = std::function<ISyncManager *(const QString &databasePath, const QString &trashPath,
        int syncIntervalMs, const QStringList &excludedPatterns, QObject *parent)>;

    /*!
     * An empty folder list, with the synchronisation manager of
     * \a databasePath unless the station runs in editor-only mode, and the
     * removable storage watched at \a usbKeyPath (never available when
     * empty). Nothing is loaded before loadSettings().
     */
    Directories(const QString &databasePath, const QString &trashPath, const QString &usbKeyPath,
        int syncIntervalMs, const QStringList &excludedPatterns, QObject *parent = nullptr);
    ~Directories() override;

    //! Replaces the synchronisation manager's maker, for tests; an empty factory restores DSyncManager.
    static void setSyncManagerFactory(SyncManagerFactory factory);

    //! Rebuilds the folder list and the role table from the configuration root \a configuration.
    void loadSettings(QJsonValue &configuration);
    //! Writes "folders" and "foldersRoles" into \a configuration; other keys stay as they are.
    void saveSettings(QJsonObject &configuration);

    //! The registry handed to the sequencer; never null.
    QSharedPointer<DDirectoriesPaths> directoriesPaths() const { return m_directoriesPaths; }

    //! Registers the QML types of the folders once per process.
    static void registerClass();

    Timings timings() const { return m_timings; }
    //! Replaces the delays; for tests, which cannot wait for the station's.
    void setTimings(const Timings &timings);

    // Invokable from the user interface, in the order its meta-object lists them.

    /*!
     * Changes the folder \a id, or creates one when \a id is empty, and
     * gives it \a folderRole. Empty on success, else a translation id whose
     * "%1" takes the alias name: an unknown id, a duplicate alias name, or an
     * alias name or path that would leave the storage roots.
     */
    Q_INVOKABLE QString setFolderAlias(const QString &id, const QString &folderRole, const QString &folderType,
        const QString &aliasName, const QString &path, const QString &domain, const QString &address,
        const QString &identifier, const QString &password, bool enable);
    Q_INVOKABLE QString getRoleNameOfFolder(const QString &folderId) const;
    //! The first role (by name) held by \a folderId, or "undefined".
    Q_INVOKABLE QString getRoleOfFolder(const QString &folderId) const;
    /*!
     * The names of the plain files of \a path (no links) matching the
     * wildcards \a filters, by name; none for a folder that does not answer
     * within the folder probe's bound.
     */
    Q_INVOKABLE QStringList getFilesForPath(const QString &path, const QStringList &filters) const;
    /*!
     * Whether the current directory was found by its last look; never while
     * a share is chosen, while it is looked at, nor while it does not
     * answer. Asks no file system: it changes with currentPathChanged().
     */
    Q_INVOKABLE bool isCurrentDirectoryValid() const;
    bool currentDirectoryAnswers() const;
    bool currentDirectoryLooking() const;
    Q_INVOKABLE static QString getInternalStorageDirectoryPath();
    Q_INVOKABLE static QString getRemovableStorageDirectoryPath();
    Q_INVOKABLE QString getTemplatesDirectoryPath()
    {
        return getSecuredFolderPathByRole(Folder::C_folderRoleTemplates);
    }
    Q_INVOKABLE QString getMediaDirectoryPath() { return getSecuredFolderPathByRole(Folder::C_folderRoleMedia); }
    Q_INVOKABLE QString getToolBackupsDirectoryPath()
    {
        return getSecuredFolderPathByRole(Folder::C_folderRoleToolBackups);
    }
    //! The configured path of the folder named exactly \a alias; \a defaultPath when there is none.
    Q_INVOKABLE QString getFolderPathFromAlias(const QString &alias, const QString &defaultPath) const;
    Q_INVOKABLE QString getFolderPathFromAlias(const QString &alias) const;
    /*!
     * \a path with the mounted path of the first folder holding it replaced
     * by the folder's alias name (SEQUENCES/A/b.seq), without trailing
     * separator; a path under no folder comes back as it is.
     */
    Q_INVOKABLE QString getPathRelativeToItsAlias(const QString &path) const;
    /*!
     * The external link of a file on a mounted Windows share, from the
     * mount table: "adress" (the mount's source without its leading "//":
     * server/share), "path" (the file's folder inside the share with a
     * trailing "/", empty at its root) and "name". Empty for a relative path
     * or a file on no share.
     */
    Q_INVOKABLE QVariantMap getWindowsNetworkPath(const QString &path) const;
    //! The local path of a local-file URL; any other text comes back unchanged.
    Q_INVOKABLE QString uriToPath(const QString &uri) const;
    /*!
     * The network location, address "/" path, of the first folder holding
     * \a path; \a path itself when no folder holds it.
     */
    Q_INVOKABLE QString getAddressFromPath(const QString &path) const;
    //! False when a folder, or the removable-storage alias, already has this name ignoring case.
    Q_INVOKABLE bool isThisAliasAvailable(const QString &aliasName) const;
    /*!
     * Whether the file \a filePath (a path or a local-file URL) suits the
     * mode: in external mode only files on network mounts (and UNC paths),
     * in local mode only the others. The mount of the mount table that holds
     * the file decides.
     */
    Q_INVOKABLE bool isFileMatchingMode(const QString &filePath, bool isExternalMode) const;
    Q_INVOKABLE QString getPathOfFile(const QString &filePath) const;
    Q_INVOKABLE QString getNameOfFile(const QString &filePath) const;
    //! A "file" URL of \a filePath; an empty URL for an empty text.
    Q_INVOKABLE QUrl getUrlOfFile(const QString &filePath) const;
    Q_INVOKABLE int externalAliasesCountForRole(const QString &role) const;

    // Alias management

    QSharedPointer<Folder> addNewFolderAlias(const QString &type, const QString &id, const QString &aliasName,
        const QString &path, const QString &domain, const QString &address, const QString &identifier,
        const QString &password, bool enabled, bool passwordScrambled);
    //! A folder from its configuration entry (a missing "enabled" is true, the password scrambled).
    QSharedPointer<Folder> addNewFolderAlias(const QVariantMap &folder);

    void sortFoldersByAliasName();
    QSharedPointer<Folder> getFolderById(const QString &id, bool &found) const;
    //! Compares alias names ignoring case.
    QSharedPointer<Folder> getFolderByName(const QString &aliasName, bool &found) const;

    OLM_Folder *folders() const { return m_folders; }
    QSharedPointer<Folder> selectedFolder() const { return m_selectedFolder; }
    int selectedFolderIndex() const { return m_selectedFolderIndex; }
    bool isSelectedFolderEditable() const;
    bool isSelectedFolderDeletable() const;

    // Roles

    //! The enabled folders that hold \a role or may take it (no role, or the removable alias).
    QList<QSharedPointer<Folder>> getAliasesWithRole(const QString &role) const;
    bool hasSynchronizedDistantFolder() const;
    //! The role table: role name to the id of the folder that holds it.
    QMap<QString, QString> folderRoles() const { return m_folderRoles; }

    // Role paths

    //! The root directory of a folder type; empty, and logged, for an unknown type.
    static QString rootPath(const QString &type);
    QString getDefaultRelativePathForRole(const QString &role) const;
    /*!
     * Where \a role is written: its internal folder, created when missing.
     * Folders are looked at and made through DFolderProbe, so a folder that
     * lies on a share that stopped answering holds the caller at most the
     * probe's bound; its path is still given, and the outage reported once.
     */
    QString getLocalFolderPathByRole(const QString &role);
    /*!
     * Where \a role is read: the directory of the folder that holds it
     * while it exists (and answers), else the local one.
     */
    QString getSecuredFolderPathByRole(const QString &role);

    QString getLocalDatabasesDirectoryPath() { return getLocalFolderPathByRole(Folder::C_folderRoleRawResults); }
    QString getLocalMediaDirectoryPath() { return getLocalFolderPathByRole(Folder::C_folderRoleMedia); }
    QString getLocalPdfReportsDirectoryPath() { return getLocalFolderPathByRole(Folder::C_folderRolePdfResults); }
    QString getLocalSequencesDirectoryPath() { return getLocalFolderPathByRole(Folder::C_folderRoleSequences); }
    QString getLocalTemplatesDirectoryPath() { return getLocalFolderPathByRole(Folder::C_folderRoleTemplates); }
    QString getLocalToolBackupsDirectoryPath() { return getLocalFolderPathByRole(Folder::C_folderRoleToolBackups); }

    QString getDatabasesDirectoryPath() { return getSecuredFolderPathByRole(Folder::C_folderRoleRawResults); }
    QString getPdfReportsDirectoryPath() { return getSecuredFolderPathByRole(Folder::C_folderRolePdfResults); }
    QString getSequencesDirectoryPath() { return getSecuredFolderPathByRole(Folder::C_folderRoleSequences); }

    static QString getMountingStorageDirectoryPath();
    static QString getGeneralScriptsDirectoryPath();
    //! The start-up setting "systemUpdateFolder"; empty when absent.
    static QString getUpdateFolderPath();

    void refreshDirectoriesPaths();

    // Removable storage

    bool removableStorageAvailable() const;

    // Synchronisation and connection tests

    //! The synchronisation manager; null in editor-only mode.
    ISyncManager *syncManager() const { return m_syncManager; }
    //! Registers the folder pair of \a role with the synchronisation manager.
    void synchronizeFolderRole(const QString &role);

    void performWipeAndResync();
    void markResetSyncReady(bool success);
    void tryFinalizeSyncDatabaseReset();
    void finalizeSyncDatabaseReset(bool success);
    //! 5000 ms plus 2000 ms per file directly inside the synchronised local folders, at most 300000 ms.
    int computeResetSyncWatchdogMs();

    bool testInProgress() const { return m_testInProgress; }
    void testFileOperations();
    void cleanupTestFolder();
    void setTestResult(bool success, const QString &message);

    // Browsing

    /*!
     * \a path relative to the root of \a folderType ("internal", "external"
     * or "samba"), without trailing separator. A path outside that root, or
     * for another type, only loses its trailing separator.
     */
    QString getRelativePath(const QString &folderType, const QString &path) const;

    /*!
     * Lists the sub-directories of the current directory into
     * subDirectories(): directories only, no links, by name. The listing
     * runs on a worker through DFolderProbe: the list is emptied and
     * currentDirectoryLooking() is true at once, and currentPathChanged()
     * comes again with the rows, or with currentDirectoryAnswers() false
     * for a folder that does not answer within the probe's bound.
     */
    void updateSubDirectoriesModel();

    OLM_FileInfo *subDirectories() const { return m_subDirectories; }
    int selectedDirectoryIndex() const { return m_selectedDirectoryIndex; }
    /*!
     * What the folder editor stores as a folder's path: the current
     * directory relative to its type's root, then the picked sub-directory.
     */
    QString currentPath() const;
    //! The current directory relative to its type's root; "." at the root.
    QString currentRelativePath() const;
    //! Whether the current directory lies below its type's root.
    bool currentPathHasParent() const;

    // Network locations of files

    /*!
     * The mounted path of the network-share folder whose network address is
     * \a address while it is connected, else its alias name; \a connected
     * receives its state. Empty, \a connected untouched, when no share
     * folder has that address.
     */
    QString getMountedPathFromAdress(const QString &address, bool &connected) const;
    /*!
     * Where the share of \a address (server/share/...) is mounted, with a
     * trailing "/": the first SMB mount of the mount table whose source is
     * //server/share, ignoring case. \a found tells whether there is one; it
     * is left untouched, and the result empty, when \a address names no
     * share or the mount table cannot be read.
     */
    QString networkAddressToLocalDrive(const QString &address, bool &found) const;

    // Templates and storage

    /*!
     * The report templates ("*.lrxml") of the templates folder: the names
     * holding a version "V<major>.<minor>.<patch>" first, highest first,
     * then the others by name. Read afresh at every call.
     */
    QStringList templatesList();
    //! Tells the user interface that the templates changed.
    void updateTemplatesList();

    /*!
     * The \a total and \a available bytes of the internal storage's volume.
     * False, with a log line, when the volume cannot be read or reports no
     * size.
     */
    static bool getStorageSize(qint64 &total, qint64 &available);
    int configuredNetworkStorageNbr() const { return m_networkStorages.size(); }
    int connectedNetworkStorageNbr() const;
    int configuredRemovableStorageNbr() const { return m_removableStorages.size(); }
    int connectedRemovableStorageNbr() const;

public slots:
    //! Only emits sigDirectoriesChanged().
    void reload();
    /*!
     * Deletes the selected folder when the user made it; built-in aliases
     * stay. The roles it held go back to their internal folders, a
     * synchronised one is no longer mirrored to it, and it leaves the counts
     * of configured and connected storages.
     */
    void deleteSelectedFolder();
    void selectFolder(int index);
    //! Takes \a folderType as the browsed type; emits currentPathChanged() when it changes.
    void setCurrentFolderType(const QString &folderType);
    /*!
     * Browses \a path below the root of \a folderType. The path is cleaned
     * and kept inside the root: one that climbs out of it, also through a
     * link, browses the root itself (a link is followed by the listing's
     * look, and the root shown once it answered). Shares ("samba") are not
     * browsed: the current directory becomes empty.
     */
    void setCurrentRelativePath(const QString &folderType, const QString &path);
    //! Goes up one directory, never above the type's root.
    void goToParentDirectory();
    //! Enters the sub-directory of row \a index; any other index drops the pick.
    void changeDirectory(int index);
    //! Picks the sub-directory of row \a index; any other index drops the pick.
    void selectDirectory(int index);
    //! Retries the share of the folder named exactly \a aliasName.
    void retryFolderConnection(const QString &aliasName);
    void pauseAllSync();
    void resumeAllSync();
    //! Wipes and rebuilds the synchronisation database; the outcome comes as syncDatabaseResetDone().
    void resetSyncDatabase();
    /*!
     * Mounts a share with these values, writes, reads back and deletes a
     * file; see testConnectionResult(). An empty \a password takes the
     * stored one of a share with the same address, domain and login.
     */
    void testFolderConnection(const QString &address, const QString &domain, const QString &identifier,
        const QString &password, const QString &path);

signals:
    void sigDirectoriesChanged();
    void selectedFolderChanged();
    void currentPathChanged();
    void folderAliasUnavailable(QString message);
    void internalMemoryAccessError(QString message);
    void configuredNetworkStorageNbrChanged();
    void connectedNetworkStorageNbrChanged();
    void removableStorageStateChanged(bool available);
    void configuredRemovableStorageNbrChanged();
    void connectedRemovableStorageNbrChanged();
    void testInProgressChanged();
    void testConnectionResult(bool success, QString message);
    void networkFolderConnectionError(QString aliasName, QString errorMessage, bool isPermanent);
    void syncDatabaseResetDone(bool success);

private slots:
    void unmountAllNetworkShares();
    void sendError(EnDirectoriesError error, QString parameter) const;
    void sltFolderAliasAvailabilityChanged(QString aliasName, bool available);
    void sltRemovableStorageStateChanged(bool available);
    void sltFolderConnectionFailed(QString aliasName, QString errorMessage, bool isPermanent);

private:
    void reportShareAvailability();
    /*!
     * Makes the role folder \a path unless it is one, and reports a folder
     * that cannot be made (\a missingError) or does not answer
     * (\a silentError) with \a parameter. A folder this station already
     * had is made without a wait on the window's thread: the window goes on
     * at once and the answer is reported when it comes. Elsewhere, and the
     * first time, the caller waits for it (the probe's bound at most), as
     * it is about to write there.
     */
    void ensureRoleDirectory(const QString &path, EnDirectoriesError missingError, EnDirectoriesError silentError,
        const QString &parameter);
    static int invalidIndex() { return C_InvalidIndex; }
    Folder *selectedFolderObject() const { return m_selectedFolder.data(); }
    DSyncManager *syncManagerObject() const;
    //! The translation id that refuses a folder whose name or path would leave its root; empty when safe.
    static QString unsafeFolderReason(const QString &type, const QString &aliasName, const QString &path);
    void applyRemovableStorageRule(bool available);
    void setTestInProgress(bool inProgress);
    //! The stored password of a share with this login, the selected folder first; empty when none.
    QString storedSharePassword(const QString &address, const QString &domain, const QString &identifier) const;
    void startResetDrain();
    void onResetMinimumElapsed();
    void onResetIdleWaitExpired();
    void onResetWatchdogExpired();
    void onTestTimeout();
    // Shows the directory at absolutePath and drops the pick, which named a
    // sub-directory of the directory shown before; a confinedTo root is
    // shown instead of a path whose links lead out of it.
    void browse(const QString &absolutePath, const QString &confinedTo = QString());
    void listCurrentDirectory(const QString &confinedTo);
    void lookAtCurrentDirectory(quint64 request, const QString &confinedTo);
    void dropPick();
    // The first folder, in list order, whose mounted path is the cleaned
    // path or one of its parents; rest receives the part below it ("" or
    // starting with "/").
    QSharedPointer<Folder> folderHoldingPath(const QString &path, QString *rest) const;

    OLM_Folder *m_folders = nullptr;
    QSharedPointer<Folder> m_selectedFolder;
    int m_selectedFolderIndex = -1;
    QMap<QString, QString> m_folderRoles;
    //! The role folders found or made once; asked from several threads.
    QSet<QString> m_madeRoleFolders;
    mutable QMutex m_madeRoleFoldersLock;
    QMap<QString, bool> m_networkStorages;
    QMap<QString, bool> m_removableStorages;
    QString m_usbKeyPath;
    DMountedDirectoryWatcher *m_removableWatcher = nullptr;
    ISyncManager *m_syncManager = nullptr;
    QSharedPointer<DDirectoriesPaths> m_directoriesPaths;
    Timings m_timings;

    // The synchronisation reset.
    bool m_resetInProgress = false;
    bool m_resetReady = false;
    bool m_resetMinimumElapsed = false;
    bool m_resetSuccess = false;
    bool m_resetWasPaused = false;
    QTimer *m_resetMinimumTimer = nullptr;
    QTimer *m_resetIdleWaitTimer = nullptr;
    QTimer *m_resetWatchdog = nullptr;
    QMetaObject::Connection m_drainConnection;
    QMetaObject::Connection m_resyncConnection;

    // The connection test.
    QTimer *m_connectionTestTimer = nullptr;
    QSharedPointer<Folder> m_testFolder;
    bool m_testInProgress = false;
    bool m_testCleanupPending = false;
    bool m_testOutcome = false;
    QString m_testMessage;

    // Browsing.
    QString m_currentFolderType;
    QString m_currentDirectory;
    bool m_currentDirectoryAnswers = true;
    bool m_currentDirectoryLooking = false;
    bool m_currentDirectoryValid = false;
    // Counts the listings asked: only the last one's answer is shown.
    quint64 m_browseRequest = 0;
    QString m_selectedSubDirectory;
    int m_selectedDirectoryIndex = C_InvalidIndex;
    OLM_FileInfo *m_subDirectories = new OLM_FileInfo(this);
};
