#pragma once

#include <station/configuration/services/be_api_client.h>
#include <station/profiles/profile_model.h>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>

class DBeConfiguration;
class DInformationServer;
class DMessenger;

/*!
 * The station profiles of the editor: the other stations of the plant whose
 * sequences and configuration the editor works on.
 *
 * The manager lists the saved profiles (one braced-uuid folder each, under
 * the pre-configuration's "profilesDirPath"), shows them sorted and
 * filtered, creates, edits, saves and deletes them, and holds the current
 * profile. It asks every listed station for its status, polls the current
 * one every 8000 ms, and, once the current profile is ready, asks the
 * application to load its element file and configuration
 * (sigLoadElements(), sigLoadConfig()), and to unload them when it is
 * dropped (sigUnloadElements()).
 *
 * Stations are reached only through the information server: a command goes
 * out as sigSendHalvoCommand(id, {"targetIp", "command", "parameters"}) and
 * its answer comes back to sltRcvHalvoCommand() under the same id: a
 * profile's uuid for its own commands, the manager's id for the keep-alive
 * and the sequence list, a fresh id per sequence transfer.
 *
 * The transfers move ".seq" files between the editor, folders and stations,
 * and send a profile's configuration archive to stations; each is an entry
 * of transfertStatus, "loading" until it ends "ok" or "nok". A file name
 * received from a station must be a single plain name ending in ".seq",
 * else nothing is stored.
 *
 * Everything runs on the main thread; both links to the information server
 * are queued.
 */
class Profiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProfileModel *currentProfile READ currentProfileObject NOTIFY sigCurrentProfileChanged)
    Q_PROPERTY(BeApiClient *apiClient READ apiClient CONSTANT)
    Q_PROPERTY(QString profilesDirectoryPath READ profilesDirectoryPath CONSTANT)
    Q_PROPERTY(OLPM_ProfileModel *connectedProfilesList READ proxyProfilesList NOTIFY sigProxyProfilesChanged)
    Q_PROPERTY(OLM_ProfileModel *profilesList READ profilesList NOTIFY sigProfilesUpdated)
    Q_PROPERTY(bool profileSelected READ isProfileSelected NOTIFY sigCurrentProfileChanged)
    Q_PROPERTY(bool profileEditing READ isProfileEditing NOTIFY sigCurrentProfileChanged)
    Q_PROPERTY(QVariantMap transfertStatus READ transfertStatus NOTIFY sigTransfertUpdated)
    Q_PROPERTY(bool transfertsInProgress READ transfertsInProgress NOTIFY sigTransfertUpdated)
    Q_PROPERTY(bool profilesChecked READ isProfilesChecked NOTIFY sigProfileCheckedChanged)
    Q_PROPERTY(bool configChanged READ isConfigurationChanged NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString expendendProfileText READ getProfileExtendedText NOTIFY sigUpdateProfileExpandedText)
    Q_PROPERTY(QString C_transfertStatusOk READ statusOk CONSTANT)
    Q_PROPERTY(QString C_transfertStatusNok READ statusNok CONSTANT)
    Q_PROPERTY(QString C_transfertStatusLoading READ statusLoading CONSTANT)

public:
    //! The manager's own bus id, and the id of the commands it sends for itself.
    static const QUuid c_managerId;
    //! The interval of the current station's keep-alive, in ms.
    static constexpr int statusInterval() { return 8000; }

    /*!
     * \a version is the program's version text ("1.3.0"); a version of two
     * parts gets a third part "0". Without a bus endpoint the manager is
     * built without its keep-alive, its link to \a informationServer and
     * its list set-up.
     */
    Profiles(QObject *parent, QPointer<DInformationServer> informationServer, const QString &version);
    ~Profiles() override;

    //! Registers the manager (uncreatable) and the profile types in QML module "App" 1.0.
    static void registerClass();

    //! Nothing to do; true.
    bool initialize() { return true; }

    ProfileModel *currentProfileObject() const { return m_currentProfile.data(); }
    QSharedPointer<ProfileModel> currentProfile() const { return m_currentProfile; }
    BeApiClient *apiClient() const { return m_apiClient; }
    QString profilesDirectoryPath() const;
    OLPM_ProfileModel *proxyProfilesList() const { return m_connectedProfilesList; }
    OLM_ProfileModel *profilesList() const { return m_profilesList; }
    bool isProfileSelected() const { return !m_currentProfile.isNull(); }
    bool isProfileEditing() const { return m_currentProfile && m_currentProfile->isEditMode(); }
    QVariantMap transfertStatus() const { return m_transferStatus; }
    bool transfertsInProgress() const;
    bool isProfilesChecked() const;
    bool isConfigurationChanged() const { return m_configurationChanged; }
    QString getProfileExtendedText() const;
    QStringList editorVersion() const { return m_editorVersion; }
    QTimer *statusTimer() const { return m_statusTimer; }
    static QString statusOk() { return QStringLiteral("ok"); }
    static QString statusNok() { return QStringLiteral("nok"); }
    static QString statusLoading() { return QStringLiteral("loading"); }

    //! The flag is kept only for a current remote profile; always announced.
    void setConfigurationChanged(bool changed);
    //! Hands the editor's configuration to the current profile's update file.
    void updateConfigFile(const QJsonObject &configuration);
    bool isCurrentProfileConnected() const { return m_currentProfile && m_currentProfile->isConnected(); }

    Q_INVOKABLE bool isCurrentProfileValid() const { return m_currentProfile && m_currentProfile->isValid(); }
    Q_INVOKABLE bool isCurrentProfileNotConnected() const { return m_currentProfile && !m_currentProfile->isConnected(); }
    /*!
     * Unpacks the backup archive \a filePath (a path or a file URL) into a
     * temporary folder that the current profile then takes its element
     * file and configuration from; false, with no folder left, when the
     * archive holds no element file.
     */
    Q_INVOKABLE bool openBackupFile(const QString &filePath);
    Q_INVOKABLE QStringList getSequencesList() const { return m_sequencesList; }
    //! The base names of the editor's own sequence files.
    Q_INVOKABLE QStringList getLocalSequencesList() const;
    /*!
     * The parts of the sequence base name \a baseName, for lists that name
     * the sequence to a person: "sequenceId", "version", "sequenceName" and
     * "status"; an empty map for a name that is no sequence file name.
     */
    Q_INVOKABLE QVariantMap sequenceNameParts(const QString &baseName) const;

    //! Sends \a command to the station of \a profile under its uuid; nothing for a local or null profile.
    void sendCommandToHalvo(const QSharedPointer<ProfileModel> &profile, const QString &command,
        const QVariantMap &parameters = QVariantMap());

public Q_SLOTS:
    void updateProfilesList();
    void unselectProfilesList();
    //! Makes the profile at \a index of the shown list current, for work on its station.
    void selectProfile(int index);
    void editProfile(int index);
    //! Points the API client settings and the information server at the current profile's own.
    void applyCommunicationConfiguration();
    void deleteProfile(int index);
    void clearProfileList();
    void initNewProfile();
    //! Drops the current profile; one that was never saved loses its folder.
    void clearProfile();
    void saveProfile();
    void checkStatusFromIp(const QString &ipAdress);
    void checkProfile(int profileIndex);
    void setProfileConnectedFilter();
    void setProfileNameFilter(const QString &name);

    void getRemoteSequencesList();
    void importSelectedSequencesFromRemote(const QStringList &sequencesName);
    void importSelectedSequencesFromFiles(const QStringList &sequencesPaths);
    void exportSelectedSequencesToRemote(
        const QStringList &sequencesName, bool exportProfile = false, bool selectCurrentProfile = false);
    void exportSelectedSequencesToFolder(
        const QStringList &sequencesName, const QString &folderPath, bool exportProfile = false);

Q_SIGNALS:
    void sigProfilesUpdated();
    void sigCurrentProfileChanged();
    void sigCurrentProfileUpdated();
    void sigSequencesListUpdated();
    void sigLoadElements(const QString &elementsFilePath);
    void sigLoadConfig(const QString &configFilePath);
    void sigUnloadElements();
    void sigSendHalvoCommand(const QUuid &srcUuid, const QVariantMap &data);
    void sigTransfertUpdated();
    void sigProxyProfilesChanged();
    void sigUpdateProxyList();
    void sigProfileCheckedChanged();
    void sigConfigurationChanged();
    void sigShowInfoMessage(const QString &message);
    void sigShowErrorMessage(const QString &message);
    void sigUpdateProfileExpandedText();
    void sigSequenceFileImported(const QString &fileName);

private Q_SLOTS:
    void sltConnectionStatusTimout();
    void sltRcvHalvoCommand(const QUuid &commandId, const QVariantMap &results);
    void sltGetElementsForCurrentProfile();
    void sltCurrentProfileReady(bool newElements);

private:
    static QString braced(const QUuid &uuid);
    //! A local path from a path or a "file:" URL.
    static QString localPathOf(const QString &pathOrUrl);
    //! The profile at \a index of the shown list, or null after logging why.
    QSharedPointer<ProfileModel> profileAtProxyRow(int index, bool *validRow) const;
    //! The profile at \a index to make current; null, with none current any more, when there is none.
    QSharedPointer<ProfileModel> profileToTake(int index);
    bool checkCurrentProfileCompatibilityStatus();
    void clearProfilesModel();
    QString sequencesDirectory() const;
    //! Whether \a id is a running transfer; its answer is then consumed.
    bool handleTransferCommand(const QUuid &id, const QVariantMap &results);
    void updateTransferStatus(const QUuid &id, const QString &status, const QVariantMap &extra);
    bool processReceivedFile(const QVariantMap &results);
    void emitCommand(const QUuid &id, const QString &ipAddress, const QString &command, const QVariantMap &parameters);

    DBeConfiguration *m_configuration = nullptr;
    QPointer<DInformationServer> m_informationServer;
    QSharedPointer<DMessenger> m_messenger;
    QStringList m_sequencesList;
    OLM_ProfileModel *m_profilesList;
    OLPM_ProfileModel *m_connectedProfilesList;
    QSharedPointer<ProfileModel> m_currentProfile;
    BeApiClient *m_apiClient;
    QTimer *m_statusTimer = nullptr;
    QVariantMap m_transferStatus;
    bool m_configurationChanged = false;
    QStringList m_editorVersion;
    QString m_version;
};
