#pragma once

#include <configuration/i_share_manager.h>
#include <configuration/sysconfig_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QTimer;
class SimpleCrypt;

/*!
 * One storage folder alias of the station: an internal directory, a
 * directory on the removable storage ("external") or a network share
 * ("samba") mounted under the mounting root.
 *
 * A folder gives its local ("mounted") path and the path shown to the
 * user, writes its entry of the configuration's "folders" array, keeps its
 * share mounted through a share manager and passes the share's progress
 * on, and tracks whether it is available.
 *
 * Names and paths are confined to the root of their type: an alias name
 * that is not a plain name or a path that climbs out ("..") makes no
 * folder (see isSafeAliasName() and isSafeRelativePath()).
 *
 * The share password is kept in memory for the share manager only: the
 * user interface never reads it back (the property \c password is always
 * empty) and the configuration file holds it scrambled under the station's
 * scrambler key (ConfigurationSettings).
 *
 * Folders live on the thread of the Directories object; so does their
 * share manager, a child of the folder.
 */
class SYSCONFIG_EXPORT Folder : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString id READ id NOTIFY sigChanged)
    Q_PROPERTY(QString type READ type NOTIFY sigChanged)
    Q_PROPERTY(QString typeAlias READ typeAlias NOTIFY sigChanged)
    Q_PROPERTY(QString typeName READ typeName NOTIFY sigChanged)
    Q_PROPERTY(QString aliasName READ aliasName NOTIFY sigChanged)
    Q_PROPERTY(QString domain READ domain NOTIFY sigChanged)
    Q_PROPERTY(QString address READ address NOTIFY sigChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY sigChanged)
    //! Always empty: a stored password is never shown back. An empty field given to update() keeps it.
    Q_PROPERTY(QString password READ password NOTIFY sigChanged)
    Q_PROPERTY(QString path READ path NOTIFY sigChanged)
    Q_PROPERTY(QString displayPath READ displayPath NOTIFY sigChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY sigChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY sigChanged)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(QVariantList typesModel READ typesModel CONSTANT)
    Q_PROPERTY(QVariantList rolesModel READ rolesModel CONSTANT)

    Q_PROPERTY(QString C_modelKeyAddress MEMBER C_modelKeyAddress CONSTANT)
    Q_PROPERTY(QString C_modelKeyAlias MEMBER C_modelKeyAlias CONSTANT)
    Q_PROPERTY(QString C_modelKeyDomain MEMBER C_modelKeyDomain CONSTANT)
    Q_PROPERTY(QString C_modelKeyEnabled MEMBER C_modelKeyEnabled CONSTANT)
    Q_PROPERTY(QString C_modelKeyId MEMBER C_modelKeyId CONSTANT)
    Q_PROPERTY(QString C_modelKeyLogin MEMBER C_modelKeyLogin CONSTANT)
    Q_PROPERTY(QString C_modelKeyLocked MEMBER C_modelKeyLocked CONSTANT)
    Q_PROPERTY(QString C_modelKeyName MEMBER C_modelKeyName CONSTANT)
    Q_PROPERTY(QString C_modelKeyPassword MEMBER C_modelKeyPassword CONSTANT)
    Q_PROPERTY(QString C_modelKeyPath MEMBER C_modelKeyPath CONSTANT)
    Q_PROPERTY(QString C_modelKeyType MEMBER C_modelKeyType CONSTANT)
    Q_PROPERTY(QString C_modelKeyValue MEMBER C_modelKeyValue CONSTANT)
    Q_PROPERTY(QString C_folderTypeRemovable MEMBER C_folderTypeRemovable CONSTANT)
    Q_PROPERTY(QString C_folderTypeInternal MEMBER C_folderTypeInternal CONSTANT)
    Q_PROPERTY(QString C_folderTypeNetwork MEMBER C_folderTypeNetwork CONSTANT)
    Q_PROPERTY(QString C_folderRoleSequences MEMBER C_folderRoleSequences CONSTANT)
    Q_PROPERTY(QString C_folderRoleRawResults MEMBER C_folderRoleRawResults CONSTANT)
    Q_PROPERTY(QString C_folderRolePdfResults MEMBER C_folderRolePdfResults CONSTANT)
    Q_PROPERTY(QString C_folderRoleTemplates MEMBER C_folderRoleTemplates CONSTANT)
    Q_PROPERTY(QString C_folderRoleMedia MEMBER C_folderRoleMedia CONSTANT)
    Q_PROPERTY(QString C_folderRoleUsb MEMBER C_folderRoleUsb CONSTANT)
    Q_PROPERTY(QString C_folderRoleScripts MEMBER C_folderRoleScripts CONSTANT)
    Q_PROPERTY(QString C_folderRoleToolBackups MEMBER C_folderRoleToolBackups CONSTANT)
    Q_PROPERTY(QString C_folderRoleCertificates MEMBER C_folderRoleCertificates CONSTANT)
    Q_PROPERTY(QString C_folderRoleUndefined MEMBER C_folderRoleUndefined CONSTANT)

public:
    enum EnFolderType {
        CeFtUndefined = 0,
        CeFtInternal = 1,
        CeFtRemovable = 2,
        CeFtNetwork = 3,
    };
    Q_ENUM(EnFolderType)

    enum EnFolderRole {
        CeFrUndefined = 0,
        CeFrSequences = 1,
        CeFrRawResults = 2,
        CeFrPdfResults = 3,
        CeFrTemplates = 4,
        CeFrToolBackups = 5,
        CeFrMedia = 6,
        CeFrScripts = 7,
    };
    Q_ENUM(EnFolderRole)

    static const QString C_modelKeyAddress;
    static const QString C_modelKeyAlias;
    static const QString C_modelKeyDomain;
    static const QString C_modelKeyEnabled;
    static const QString C_modelKeyId;
    static const QString C_modelKeyLogin;
    static const QString C_modelKeyLocked;
    static const QString C_modelKeyName;
    static const QString C_modelKeyPassword;
    static const QString C_modelKeyPath;
    static const QString C_modelKeyType;
    static const QString C_modelKeyValue;
    static const QString C_folderTypeRemovable;
    static const QString C_folderTypeInternal;
    static const QString C_folderTypeNetwork;
    static const QString C_folderRoleSequences;
    static const QString C_folderRoleRawResults;
    static const QString C_folderRolePdfResults;
    static const QString C_folderRoleTemplates;
    static const QString C_folderRoleMedia;
    static const QString C_folderRoleUsb;
    static const QString C_folderRoleScripts;
    static const QString C_folderRoleToolBackups;
    static const QString C_folderRoleCertificates;
    static const QString C_folderRoleUndefined;

    //! The folder types: maps with "value", "id", "locked" and "aliasName" (the display prefix).
    static const QVariantList c_folderTypes;
    //! The roles a folder can hold: maps with "value" and "id".
    static const QVariantList c_folderRoles;

    //! The polling interval a folder starts with, and the lowest one it takes.
    static constexpr int DefaultPollingIntervalMs = 5000;
    static constexpr int MinimumPollingIntervalMs = 1000;

    //! Builds the share manager of a network-share folder, as a child of \a parent.
    using ShareManagerFactory = std::function<IShareManager *(const IShareManager::Settings &, QObject *parent)>;

    //! A folder without type; the user interface's "FolderAlias" singleton, for its constants and tables.
    Folder();
    ~Folder() override;

    /*!
     * A new folder of \a type. A null \a id gets a new braced UUID; any other
     * id, an empty one too, is taken as given (a folder without type keeps an
     * empty id). \a passwordScrambled tells that \a password is the
     * scrambled form read from the configuration file. The caller connects
     * the folder's signals and then calls make().
     */
    static QSharedPointer<Folder> configure(const QString &type, const QString &id, const QString &aliasName,
        const QString &path, const QString &domain, const QString &address, const QString &identifier,
        const QString &password, bool enabled, bool passwordScrambled, int pollingInterval);

    /*!
     * Takes the values given and rebuilds the folder when one of them
     * differs; true then. Credentials and the enabled flag count for
     * network shares only. An empty clear \a password keeps the current one.
     */
    bool update(const QString &type, const QString &aliasName, const QString &path, const QString &domain,
        const QString &address, const QString &identifier, const QString &password, bool enabled,
        bool passwordScrambled);

    /*!
     * Prepares the folder: creates an internal folder's directory, checks a
     * removable one, starts mounting an enabled share. False for a disabled
     * share, a directory that cannot be made, an unknown type or an unsafe
     * name or path.
     */
    bool make();

    //! Values below MinimumPollingIntervalMs become it.
    void setPollingInterval(int pollingInterval);
    int pollingInterval() const { return m_pollingInterval; }

    QString id() const { return m_id; }
    QString type() const { return m_type; }
    QString aliasName() const { return m_aliasName; }
    QString path() const { return m_path; }
    QString domain() const { return m_domain; }
    QString address() const { return m_address; }
    QString identifier() const { return m_identifier; }
    //! Always empty, see the class description.
    QString password() const { return QString(); }
    bool isEnabled() const { return m_enabled; }
    //! Whether the folder was made by the user (its id is a UUID); built-in aliases cannot be deleted.
    bool canDelete() const;
    /*!
     * Whether the mounted path exists, at each call; for a share, also
     * whether the share is mounted there. Asked through DFolderProbe: a
     * path that does not answer within its bound (a share whose server went
     * away) is not available, and holds the caller no longer.
     */
    bool isAvailable() const;
    QVariantList typesModel() const { return m_typesModel; }
    QVariantList rolesModel() const { return m_rolesModel; }

    //! The local directory: the type's root, "/", the path (the alias name for a share); empty for no type.
    QString mountedPath() const;
    //! The type's prefix, the address and "/" for a share, then the path: "ext://server/data".
    QString displayPath() const;
    //! A share's address, "/" and path; empty for the other types.
    QString networkAdress() const;
    QString typeAlias() const;
    QString typeName() const;
    static QString typeName(EnFolderType type);
    //! The entry of the configuration's "folders" array; a share's password is scrambled.
    QJsonObject toJsonObject() const;

    //! Whether \a path exists; asked as isAvailable() asks.
    static bool isValidPath(const QString &path);
    static QString getRoleName(EnFolderRole role);
    static QString getRoleName(const QString &roleId);
    /*!
     * Whether \a aliasName can name a folder and a mount point: not empty,
     * not "." or "..", without "/", "\\" or NUL.
     */
    static bool isSafeAliasName(const QString &aliasName);
    //! Whether \a path stays below the root it is joined to: relative, without a ".." part, NUL or "\\".
    static bool isSafeRelativePath(const QString &path);

    //! Registers "FolderAlias" (singleton) and "Folder" (uncreatable) in "App" 1.0, once per process.
    static void registerClass();

    //! Replaces the share managers' maker, for tests; an empty factory restores the station's.
    static void setShareManagerFactory(ShareManagerFactory factory);

    //! The role chooser's rows for an alias \a aliasId whose role is \a currentRole.
    Q_INVOKABLE QVariantList availableRolesModel(QString aliasId, QString currentRole, bool isUpdatable) const;

public slots:
    void removableStorageStateChanged(bool connected);
    void retryConnection();

signals:
    void sigChanged();
    void isAvailableChanged(bool isAvailable);
    void availabilityChanged(QString aliasName, bool availability);
    void folderStatusChanged(QString aliasName, QVariantMap statusData);
    void folderConnectionFailed(QString aliasName, QString errorMessage, bool isPermanent);

private slots:
    void updateAvailability();
    void sltShareStatusChanged(QString path, bool connected);
    void sltRemovableStorageChanged(bool mountingState, QString path);
    void sltServerDetectionStarted();
    void sltServerDetectionRetrying(int nextIntervalMs);
    void sltServerResponded();
    void sltMountAttemptStarted(int attemptNumber, int maxAttempts);
    void sltMountAttemptFailed(int attemptNumber, int maxAttempts, QString reason);
    void sltPermanentMountFailure(QString reason);

private:
    // Directories reuses a stored share password to test that share again.
    friend class Directories;

    //! The clear password, when this is a share of \a address reached with \a domain and \a identifier.
    QString storedPasswordFor(const QString &address, const QString &domain, const QString &identifier) const;
    //! Takes the values that differ; true when one did.
    bool assign(const QString &type, const QString &aliasName, const QString &path, const QString &domain,
        const QString &address, const QString &identifier, const QString &password, bool enabled,
        bool passwordScrambled);
    bool renameShareMountPoint(const QString &newAliasName);
    void discardShareManager();
    bool startShareManager();
    void emitStatus(const QString &state, const QVariantMap &extra = QVariantMap());

    QString m_id;
    QString m_type;
    QString m_aliasName;
    QString m_path;
    QString m_domain;
    QString m_address;
    QString m_identifier;
    QString m_password;
    bool m_enabled = true;
    int m_pollingInterval = DefaultPollingIntervalMs;
    bool m_available = false;
    bool m_removableConnected = false;
    QVariantList m_typesModel;
    QVariantList m_rolesModel;
    QMap<QString, int> m_typeIndex;
    QMap<QString, int> m_roleIndex;
    std::unique_ptr<SimpleCrypt> m_scrambler;
    QPointer<IShareManager> m_shareManager;
    QTimer *m_availabilityTimer = nullptr;
};

//! The folder list of Directories, shown in QML.
class SYSCONFIG_EXPORT OLM_Folder : public __qobjectsqmllist::QObjectListModelBase<Folder>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
