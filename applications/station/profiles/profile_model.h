#pragma once

#include <utilities/models/q_object_list_model.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

/*!
 * One station the editor works with: another station reached at its IPv4
 * address (a remote profile), or a configuration kept on this computer
 * with no station behind it (a local profile, whose address is empty).
 *
 * A profile keeps the station's identity (name, address, program version),
 * its connection state, how the station's version compares with this
 * program's, and the folder of its files: "config.json" (the profile
 * itself), a copy of the station's "elements.json" and its
 * "config_update.json" (printer settings), all named by the
 * pre-configuration. That folder is the profiles directory followed by the
 * braced uuid of the profile.
 *
 * The station's answers to the commands the profiles manager sends for the
 * profile come back through rcvCommandResults() and handleKeepAliveData();
 * they set the connection state and identity, and store the station's
 * element file and printer settings: of the station's "X-Config" header
 * only "printers" is kept, every other key is dropped with a warning.
 * Version texts shown as rich text are escaped.
 *
 * Every file this class writes is replaced only once its successor is
 * whole beside it: a failed write keeps the previous file.
 *
 * Profiles live on the main thread, as QML and the profiles manager do.
 */
class ProfileModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY sigProfileUpdated)
    Q_PROPERTY(QString uuid READ uuidText NOTIFY sigProfileUpdated)
    Q_PROPERTY(QString ipAdress READ getIpAdress WRITE setIpAdress NOTIFY sigProfileUpdated)
    Q_PROPERTY(QString versionNumber READ getVersionNumber NOTIFY sigProfileUpdated)
    //! "gray" for a local profile; else "orange" while connecting, "green" when connected, "red".
    Q_PROPERTY(QString statusColor READ getStatusColor NOTIFY sigProfileUpdated)
    Q_PROPERTY(bool connected READ isConnected NOTIFY sigProfileUpdated)
    Q_PROPERTY(bool connecting READ isConnecting NOTIFY sigProfileUpdated)
    //! A name, and a version that is not known to differ from this program's.
    Q_PROPERTY(bool valid READ isValid NOTIFY sigProfileUpdated)
    Q_PROPERTY(bool checked READ isChecked WRITE setIsChecked NOTIFY sigCheckedUpdated)
    Q_PROPERTY(bool local READ isLocalProfile NOTIFY sigProfileUpdated)
    Q_PROPERTY(bool elementsLoaded READ isElementsLoaded NOTIFY sigProfileUpdated)
    Q_PROPERTY(bool compatible READ isVersionCompatible NOTIFY sigProfileUpdated)
    //! Empty while the versions are not known to differ; else the translated label of the difference.
    Q_PROPERTY(QString compatibilityLabel READ getCompatibleStatusString NOTIFY sigProfileUpdated)
    //! Rich text for a label; empty while the versions are not known to differ.
    Q_PROPERTY(QString compatibilityError READ getCompatibleStatusErrorMessage NOTIFY sigProfileUpdated)

public:
    enum EnVersionCompatibility {
        CeVersionNotChecked = 0, //!< not compared
        CeVersionCompatible = 1, //!< the three parts are equal; also a loaded local profile
        CeNewerVersion = 2, //!< the station's version is higher than this program's
        CeOlderVersion = 3, //!< the station's version is lower than this program's
    };
    Q_ENUM(EnVersionCompatibility)

    //! A new profile with a new uuid, in edit mode; nothing is written.
    ProfileModel();
    //! The saved profile \a uuid, read from its folder.
    explicit ProfileModel(const QUuid &uuid);

    // --- identity and state ---------------------------------------------
    QUuid getUuid() const { return m_uuid; }
    QString getName() const { return m_name; }
    QString getIpAdress() const { return m_ipAdress; }
    QString getVersionNumber() const { return m_versionNumber; }
    //! A changed name marks the profile modified.
    void setName(const QString &name);
    //! A changed address does not mark the profile modified.
    void setIpAdress(const QString &ipAdress);
    //! An empty text is ignored; a changed one marks the profile modified.
    void setVersionNumber(const QString &versionNumber);

    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }
    //! Sets the connection state and ends any connection attempt; always announced.
    void setConnected(bool connected);
    //! Starts or ends a connection attempt of a remote profile; a local profile ignores it.
    void setConnecting(bool connecting);

    bool isValid() const;
    bool isLocalProfile() const { return m_ipAdress.isEmpty(); }
    QString getStatusColor() const;
    bool isElementsLoaded() const { return m_elementsLoaded; }
    bool isModified() const { return m_modified; }
    bool isFirstStatusPending() const { return m_firstStatusPending; }
    QString profileFolderPath() const { return m_profileFolderPath; }
    QDateTime elementsLastModification() const { return m_elementsLastModification; }

    //! Forgets the station's name and version and the comparison; the address and flags stay.
    Q_INVOKABLE void clearProfileData();

    // --- versions -------------------------------------------------------
    //! This program's version, in its three parts; no new comparison.
    void setCurrentVersion(const QStringList &parts) { m_currentVersion = parts; }
    //! Compares \a stationVersion with this program's version (three parts, each a decimal number).
    void checkVersionCompatible(const QString &stationVersion);
    bool isVersionCompatible() const { return m_compatibilityStatus < CeNewerVersion; }
    EnVersionCompatibility getCompatibleStatus() const { return m_compatibilityStatus; }
    QString getCompatibleStatusString() const;
    QString getCompatibleStatusErrorMessage() const;

    bool isEditMode() const { return m_editMode; }
    void setIsEditMode(bool editMode) { m_editMode = editMode; }
    bool isChecked() const { return m_checked; }
    //! Always announced, changed or not.
    void setIsChecked(bool checked);

    //! "name", "ipAddress" and "versionNumber", the content of the profile's "config.json".
    QJsonObject toJsonObject() const;
    //! Takes each of the three keys that holds a string; a named local profile becomes compatible.
    void loadFromJson(const QJsonObject &object);

    // --- files ----------------------------------------------------------
    void loadProfileConfiguration();
    //! Writes "config.json", creating the folder; success clears modified and ends edit mode.
    void saveProfileConfiguration();
    //! Removes the profile's folder with everything in it.
    void deleteProfileConfiguration();
    //! The profile's element file when it exists, else empty.
    QString getElementsFilePath() const;
    //! The profile's configuration update file when it exists as a regular file, else empty.
    QString getConfigFilePath() const;
    //! The folder of an unpacked backup from which setDefaultElementsFile() takes the element file.
    void setExternalProfileFolderPath(const QString &path) { m_externalProfileFolderPath = path; }
    QString externalProfileFolderPath() const { return m_externalProfileFolderPath; }
    /*!
     * Makes sure the profile has an element file: the backup's when an
     * external folder is set, else the existing one, else the program's
     * default; then sigLoadingFinished(false).
     */
    void setDefaultElementsFile();
    //! Writes \a object, indented, as the profile's configuration update file.
    bool saveConfigUpdateFile(const QJsonObject &object);
    //! Takes the name, version and printer settings of a station's system configuration file.
    void loadConfigFromFile(const QString &path);
    //! Writes the backup archive "config.cfg" (element file, configuration update) into \a folder.
    bool exportCurrentProfileToBackupFile(const QString &folder);
    //! The backup archive as bytes, made in the profile's folder and removed from it; empty on failure.
    QByteArray getBackupFile();
    QByteArray readFileFromPath(const QString &path) const;
    QJsonObject byteArrayToJsonObject(const QByteArray &bytes) const;
    //! The "lastModification" text of the element file at \a path; empty when missing or unreadable.
    QString getCurrentElementsLastModification(const QString &path) const;
    /*!
     * Whether a received element file of \a receivedDate replaces the local
     * one: always when there is none or its date cannot be read, never when
     * \a receivedDate is not a date, else when it is at most 9 seconds older.
     */
    bool isElementDateMoreRecent(const QString &receivedDate);
    bool isFileExist(const QString &path) const;

    /*!
     * Copies \a source into \a folder under its own name, replacing a file
     * of that name only once the copy is whole. Copying a file onto itself
     * succeeds and touches nothing.
     */
    static bool copyReplaceFile(const QString &source, const QString &folder);
    /*!
     * Writes \a bytes to \a path through "<path>.tmp", which then replaces
     * the target in one rename. On any failure the previous file stays and
     * no temporary file is left. The folder is not created.
     */
    static bool saveFileFromByteArray(const QByteArray &bytes, const QString &path);

    // --- station replies ------------------------------------------------
    //! A result of a command sent for this profile: connection state, then "getStatus" or "getElements".
    void rcvCommandResults(const QVariantMap &results);
    void processGetStatusCommand(const QVariantMap &results);
    void processGetElementsCommand(const QVariantMap &results);
    //! An answer of the periodic status check: the connection state only.
    void handleKeepAliveData(const QVariantMap &data);

    // --- lists ----------------------------------------------------------
    //! Registers the type once, uncreatable, as "ProfileModel" in the QML module "App" 1.0.
    static void registerClass();
    //! "name" (role 257, column 0, "Name") and "connected" (role 258, no column), built once.
    static const QList<__qobjectsqmllist::RoleDefinition> &getRoleDefinitions();
    static int m_lastRoleIndex;
    static int m_lastColumnIndex;

Q_SIGNALS:
    //! Any property but checked may have changed.
    void sigProfileUpdated();
    void sigCheckedUpdated();
    /*!
     * The element file is settled. \a newElements is true when the local
     * file was kept because the station's copy was older, or could not be
     * stored: the local configuration then has changes of its own.
     */
    void sigLoadingFinished(bool newElements);
    void sigProfileProcessGetStatusFinished();

private:
    void buildCompatibilityTexts();
    QString uuidText() const { return m_uuid.toString(QUuid::WithBraces); }
    //! Copies \a source onto \a target through a temporary file beside it; false, logged, on failure.
    static bool replaceWithCopy(const QString &source, const QString &target);

    QMap<EnVersionCompatibility, QString> m_compatibilityLabels;
    QMap<EnVersionCompatibility, QString> m_compatibilityErrorMessages;
    QUuid m_uuid;
    QString m_ipAdress;
    QString m_name;
    QString m_versionNumber;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_modified = false;
    bool m_elementsLoaded = false;
    bool m_firstStatusPending = true;
    QString m_profileFolderPath;
    QString m_externalProfileFolderPath;
    QDateTime m_elementsLastModification;
    QStringList m_currentVersion;
    EnVersionCompatibility m_compatibilityStatus = CeVersionNotChecked;
    bool m_editMode = false;
    bool m_checked = false;
};

//! The object-list model of station profiles.
class OLM_ProfileModel : public __qobjectsqmllist::QObjectListModelBase<ProfileModel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

//! The filtering and sorting proxy over an OLM_ProfileModel.
class OLPM_ProfileModel : public __qobjectsqmllist::QObjectListModelProxy<ProfileModel>
{
    Q_OBJECT
    D_OBJECT_LIST_PROXY_MODEL
};
