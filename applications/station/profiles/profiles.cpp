// The profiles manager: the list, the current profile and its station's answers.

#include <station/profiles/profiles.h>

#include <configuration/d_be_configuration.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <information_server/d_information_server.h>
#include <utilities/io/zip_archive.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QUrl>

const QUuid Profiles::c_managerId(QStringLiteral("{1845470b-b343-4a63-9320-c1eaaae62c74}"));

QString Profiles::braced(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithBraces);
}

QString Profiles::localPathOf(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    return url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
}

Profiles::Profiles(QObject *parent, QPointer<DInformationServer> informationServer, const QString &version)
    : QObject(parent)
    , m_configuration(DBeConfiguration::getInstance())
    , m_informationServer(informationServer)
    , m_profilesList(new OLM_ProfileModel(this))
    , m_connectedProfilesList(new OLPM_ProfileModel(this))
    , m_apiClient(new BeApiClient(this))
    , m_version(version)
{
    setObjectName(QStringLiteral("Profiles manager"));
    m_messenger = DMessenger::createAndInitMessenger(objectName(), c_managerId);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return;
    }
    if (!m_messenger->connectToManager())
        return;
    // The manager sends commands through the information server, never instructions on the bus:
    // its endpoint needs no instruction runner.

    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(statusInterval());
    connect(m_statusTimer, &QTimer::timeout, this, &Profiles::sltConnectionStatusTimout);

    if (m_informationServer) {
        connect(this, &Profiles::sigSendHalvoCommand, m_informationServer.data(), &DInformationServer::sigSendCommand,
            Qt::QueuedConnection);
        connect(m_informationServer.data(), &DInformationServer::sigReturnCommandResult, this,
            &Profiles::sltRcvHalvoCommand, Qt::QueuedConnection);
    }

    m_editorVersion = version.split(QLatin1Char('.'));
    while (m_editorVersion.size() < 3)
        m_editorVersion.append(QStringLiteral("0"));

    m_connectedProfilesList->setSourceModel(m_profilesList);
    m_connectedProfilesList->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_connectedProfilesList->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_connectedProfilesList->setSortField(QStringLiteral("name"));
    connect(m_connectedProfilesList, &OLPM_ProfileModel::changed, this, &Profiles::sigProxyProfilesChanged);
    connect(this, &Profiles::sigUpdateProxyList, m_connectedProfilesList, [this] { m_connectedProfilesList->forceUpdate(); });
    connect(this, &Profiles::sigCurrentProfileChanged, this, &Profiles::sigUpdateProfileExpandedText);
}

Profiles::~Profiles()
{
    m_messenger.reset();
}

void Profiles::registerClass()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<Profiles>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "Profiles", QStringLiteral("interface"));
        ProfileModel::registerClass();
        BeApiClient::registerClass();
        return true;
    }();
    Q_UNUSED(registered)
}

QString Profiles::profilesDirectoryPath() const
{
    return PreConfiguration::profilesDirectoryPath();
}

bool Profiles::isProfilesChecked() const
{
    for (const auto &profile : qAsConst(m_profilesList->m_items)) {
        if (profile && profile->isChecked())
            return true;
    }
    return false;
}

QString Profiles::getProfileExtendedText() const
{
    if (m_currentProfile && !m_currentProfile->isEditMode())
        return m_currentProfile->getName();
    //% "No workstation selected"
    return qtTrId("WorkplaceProfileBar_no_workstation_selected");
}

void Profiles::setConfigurationChanged(bool changed)
{
    m_configurationChanged = changed && m_currentProfile && !m_currentProfile->isLocalProfile();
    emit sigConfigurationChanged();
}

void Profiles::updateConfigFile(const QJsonObject &configuration)
{
    if (m_currentProfile)
        m_currentProfile->saveConfigUpdateFile(configuration);
}

void Profiles::clearProfilesModel()
{
    m_profilesList->clear();
}

void Profiles::updateProfilesList()
{
    if (!m_connectedProfilesList->filters().isEmpty())
        m_connectedProfilesList->clearFilters();
    clearProfilesModel();

    const QString directory = profilesDirectoryPath();
    if (!QDir(directory).exists() && !QDir().mkpath(directory))
        D_LOG(critical) << "[Profiles] Failed to create profiles directory:" << directory;

    const QStringList folders = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &folder : folders) {
        const QUuid uuid(folder);
        if (uuid.isNull() || braced(uuid) != folder.toLower())
            continue;
        if (!QFileInfo::exists(PreConfiguration::editorConfigFilePath(folder)))
            continue;
        QSharedPointer<ProfileModel> profile;
        const bool isCurrent = m_currentProfile && m_currentProfile->getUuid() == uuid;
        if (isCurrent) {
            profile = m_currentProfile;
            profile->setIsChecked(false);
        } else {
            profile = QSharedPointer<ProfileModel>::create(uuid);
        }
        profile->setCurrentVersion(m_editorVersion);
        m_profilesList->append(profile);
        connect(profile.data(), &ProfileModel::sigProfileUpdated, this, &Profiles::sigUpdateProxyList,
            Qt::UniqueConnection);
        if (!profile->isLocalProfile()) {
            if (!isCurrent)
                profile->setConnecting(true);
            sendCommandToHalvo(profile, QStringLiteral("getStatus"));
        }
    }
    emit sigProfilesUpdated();
}

void Profiles::sendCommandToHalvo(
    const QSharedPointer<ProfileModel> &profile, const QString &command, const QVariantMap &parameters)
{
    if (!profile || profile->isLocalProfile())
        return;
    emitCommand(profile->getUuid(), profile->getIpAdress(), command, parameters);
}

void Profiles::emitCommand(const QUuid &id, const QString &ipAddress, const QString &command, const QVariantMap &parameters)
{
    emit sigSendHalvoCommand(id,
        { { QStringLiteral("targetIp"), ipAddress }, { QStringLiteral("command"), command },
            { QStringLiteral("parameters"), parameters } });
}

void Profiles::sltConnectionStatusTimout()
{
    if (m_currentProfile && !m_currentProfile->isLocalProfile() && m_currentProfile->isValid())
        emitCommand(c_managerId, m_currentProfile->getIpAdress(), QStringLiteral("getStatus"), {});
}

void Profiles::sltRcvHalvoCommand(const QUuid &commandId, const QVariantMap &results)
{
    const QString command = results.value(QStringLiteral("commandName")).toString();
    if (commandId == c_managerId) {
        if (command == QLatin1String("getSequencesList")) {
            m_sequencesList = results.value(QStringLiteral("sequencesList")).toStringList();
            emit sigSequencesListUpdated();
        } else if (m_currentProfile) {
            m_currentProfile->handleKeepAliveData(results);
            emit sigCurrentProfileUpdated();
        }
        return;
    }
    if (m_transferStatus.contains(braced(commandId)) && handleTransferCommand(commandId, results))
        return;

    const bool ok = results.value(QStringLiteral("status"), true).toBool();
    const QString error = results.value(QStringLiteral("error")).toString();
    if (!ok && !error.isEmpty())
        //% "The command %1 failed: %2"
        emit sigShowErrorMessage(qtTrId("Profiles_Command__1_failed__2").arg(command, error));

    QSharedPointer<ProfileModel> profile;
    if (m_currentProfile && m_currentProfile->getUuid() == commandId) {
        profile = m_currentProfile;
        profile->rcvCommandResults(results);
        emit sigCurrentProfileUpdated();
    } else {
        for (const auto &listed : qAsConst(m_profilesList->m_items)) {
            if (listed && listed->getUuid() == commandId) {
                profile = listed;
                profile->rcvCommandResults(results);
                break;
            }
        }
    }
    if (!profile)
        return;
    if (ok && command == QLatin1String("getStatus") && profile->isConnected() && !profile->isValid()) {
        QStringList missing;
        if (profile->getName().trimmed().isEmpty())
            missing.append(QStringLiteral("name"));
        const QString detail = missing.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(missing.join(QStringLiteral(", ")));
        //% "Connected, but the workstation's configuration is incomplete%1"
        emit sigShowErrorMessage(qtTrId("Profiles_Connection_Done_But_Invalid_HALVO_Config").arg(detail));
        profile->setConnected(false);
    }
}

QSharedPointer<ProfileModel> Profiles::profileAtProxyRow(int index, bool *validRow) const
{
    *validRow = index >= 0 && index < m_connectedProfilesList->rowCount();
    if (!*validRow) {
        D_LOG(critical) << "[Profiles] ERROR: Invalid profile index:" << index;
        return {};
    }
    const int row = m_connectedProfilesList->mapToSource(m_connectedProfilesList->index(index, 0)).row();
    const QSharedPointer<ProfileModel> profile = m_profilesList->m_items.value(row);
    if (!profile)
        D_LOG(critical) << "[Profiles] ERROR: Profile at index" << index << "is null!";
    return profile;
}

QSharedPointer<ProfileModel> Profiles::profileToTake(int index)
{
    bool validRow = false;
    const QSharedPointer<ProfileModel> profile = profileAtProxyRow(index, &validRow);
    if (!profile) {
        // A row that holds no profile leaves none current.
        clearProfile();
        emit sigCurrentProfileChanged();
    }
    return profile;
}

void Profiles::selectProfile(int index)
{
    const QSharedPointer<ProfileModel> profile = profileToTake(index);
    if (!profile)
        return;
    if (m_currentProfile && m_currentProfile->getUuid() == profile->getUuid()) {
        // Leaving edit mode makes the profile ready: the screens read their pages again.
        if (m_currentProfile->isEditMode()) {
            m_currentProfile->setIsEditMode(false);
            emit sigCurrentProfileChanged();
        }
        return;
    }
    clearProfile();
    m_currentProfile = profile;
    profile->setIsEditMode(false);
    connect(profile.data(), &ProfileModel::sigLoadingFinished, this, &Profiles::sltCurrentProfileReady,
        Qt::UniqueConnection);
    emit sigCurrentProfileChanged();
    applyCommunicationConfiguration();
    if (profile->isConnected()) {
        sltGetElementsForCurrentProfile();
    } else {
        connect(profile.data(), &ProfileModel::sigProfileProcessGetStatusFinished, this,
            &Profiles::sltGetElementsForCurrentProfile, Qt::UniqueConnection);
        if (!profile->isConnecting())
            profile->setDefaultElementsFile();
    }
}

bool Profiles::checkCurrentProfileCompatibilityStatus()
{
    if (!m_currentProfile || m_currentProfile->getCompatibleStatus() <= ProfileModel::CeVersionCompatible)
        return true;
    emit sigShowInfoMessage(m_currentProfile->getCompatibleStatusErrorMessage());
    clearProfile();
    clearProfileList();
    return false;
}

void Profiles::sltGetElementsForCurrentProfile()
{
    if (!m_currentProfile || !checkCurrentProfileCompatibilityStatus())
        return;
    if (!m_currentProfile->isConnected())
        return;
    if (m_currentProfile->isElementsLoaded()) {
        disconnect(m_currentProfile.data(), &ProfileModel::sigProfileProcessGetStatusFinished, this,
            &Profiles::sltGetElementsForCurrentProfile);
    } else {
        sendCommandToHalvo(m_currentProfile, QStringLiteral("getElements"));
    }
}

void Profiles::sltCurrentProfileReady(bool newElements)
{
    if (!m_currentProfile)
        return;
    setConfigurationChanged(newElements);
    const QString elements = m_currentProfile->getElementsFilePath();
    if (!elements.isEmpty()) {
        emit sigLoadElements(elements);
        const QString configuration = m_currentProfile->getConfigFilePath();
        if (!configuration.isEmpty())
            emit sigLoadConfig(configuration);
    }
    if (m_statusTimer && !m_currentProfile->isLocalProfile() && !m_statusTimer->isActive())
        m_statusTimer->start();
    emit sigUpdateProfileExpandedText();
}

void Profiles::editProfile(int index)
{
    const QSharedPointer<ProfileModel> profile = profileToTake(index);
    if (!profile)
        return;
    clearProfile();
    m_currentProfile = profile;
    profile->setIsEditMode(true);
    connect(profile.data(), &ProfileModel::sigProfileUpdated, this, &Profiles::sigCurrentProfileUpdated,
        Qt::UniqueConnection);
    emit sigCurrentProfileChanged();
}

void Profiles::initNewProfile()
{
    clearProfile();
    m_currentProfile = QSharedPointer<ProfileModel>::create();
    connect(m_currentProfile.data(), &ProfileModel::sigProfileUpdated, this, &Profiles::sigCurrentProfileUpdated,
        Qt::UniqueConnection);
    emit sigCurrentProfileChanged();
}

void Profiles::checkStatusFromIp(const QString &ipAdress)
{
    if (!m_currentProfile)
        return;
    m_currentProfile->clearProfileData();
    m_currentProfile->setCurrentVersion(m_editorVersion);
    m_currentProfile->setIpAdress(ipAdress);
    m_currentProfile->setConnecting(true);
    applyCommunicationConfiguration();
    sendCommandToHalvo(m_currentProfile, QStringLiteral("getStatus"));
}

void Profiles::saveProfile()
{
    if (!m_currentProfile)
        return;
    m_currentProfile->saveProfileConfiguration();
    connect(m_currentProfile.data(), &ProfileModel::sigLoadingFinished, this, &Profiles::sltCurrentProfileReady);
    if (m_currentProfile->isLocalProfile()) {
        if (m_currentProfile->getVersionNumber().isEmpty())
            m_currentProfile->setVersionNumber(m_version);
        m_currentProfile->setDefaultElementsFile();
    }
    sltGetElementsForCurrentProfile();
    emit sigCurrentProfileChanged();
    applyCommunicationConfiguration();
}

void Profiles::clearProfile()
{
    if (m_currentProfile) {
        const QString id = braced(m_currentProfile->getUuid());
        const QString folder = PreConfiguration::profileDirectoryPath(id);
        if (!QFileInfo::exists(PreConfiguration::editorConfigFilePath(id)) && QFileInfo(folder).isDir())
            QDir(folder).removeRecursively();
        QObject::disconnect(m_currentProfile.data(), nullptr, nullptr, nullptr);
        m_currentProfile.reset();
        emit sigUnloadElements();
        emit sigCurrentProfileChanged();
        setConfigurationChanged(false);
    }
    if (m_statusTimer && m_statusTimer->isActive())
        m_statusTimer->stop();
}

void Profiles::clearProfileList()
{
    m_sequencesList.clear();
    clearProfilesModel();
    m_transferStatus.clear();
}

void Profiles::deleteProfile(int index)
{
    bool validRow = false;
    const QSharedPointer<ProfileModel> profile = profileAtProxyRow(index, &validRow);
    if (!validRow) {
        clearProfile();
        emit sigCurrentProfileChanged();
        return;
    }
    if (!profile)
        return;
    if (m_currentProfile && m_currentProfile->getUuid() == profile->getUuid())
        clearProfile();
    profile->deleteProfileConfiguration();
    updateProfilesList();
}

void Profiles::applyCommunicationConfiguration()
{
    if (!m_currentProfile || m_currentProfile->isLocalProfile()) {
        m_apiClient->setProfileFolder(QString());
        return;
    }
    const QString folder = PreConfiguration::profileDirectoryPath(braced(m_currentProfile->getUuid()));
    m_apiClient->setProfileFolder(folder);
    if (m_informationServer)
        m_informationServer->setClientOverridePath(folder + QStringLiteral("/config_api_client.json"));
}

bool Profiles::openBackupFile(const QString &filePath)
{
    if (!m_currentProfile) {
        D_LOG(critical) << "[Profiles] ERROR: profile not loadded";
        return false;
    }
    const QString path = localPathOf(filePath);
    if (!QFileInfo::exists(path)) {
        D_LOG(critical) << "[Profiles] ERROR: Config file not found :" << path;
        return false;
    }
    const QString folder = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder)) {
        D_LOG(critical) << "[Profiles] ERROR: Cannot create temporary folder :" << folder;
        return false;
    }
    const std::vector<std::string> extracted
        = Zip::Unzip(QFile::encodeName(path).toStdString(), QFile::encodeName(folder).toStdString(), std::string());
    if (extracted.empty()) {
        D_LOG(critical) << "[Profiles] ERROR: Cannot open zip file";
        QDir(folder).removeRecursively();
        return false;
    }
    if (!QFileInfo::exists(PreConfiguration::elementsConfigFilePath(folder))) {
        D_LOG(critical) << "[Profiles] ERROR: backup file does not contain element file";
        QDir(folder).removeRecursively();
        return false;
    }
    m_currentProfile->setExternalProfileFolderPath(folder);
    const QString configuration = PreConfiguration::configurationFilePath(folder);
    if (QFileInfo::exists(configuration))
        m_currentProfile->loadConfigFromFile(configuration);
    return true;
}

void Profiles::checkProfile(int profileIndex)
{
    bool validRow = false;
    const QSharedPointer<ProfileModel> profile = profileAtProxyRow(profileIndex, &validRow);
    if (!profile)
        return;
    profile->setIsChecked(!profile->isChecked());
    emit sigProfileCheckedChanged();
}

void Profiles::unselectProfilesList()
{
    for (const auto &profile : qAsConst(m_profilesList->m_items)) {
        if (profile)
            profile->setIsChecked(false);
    }
    emit sigProfileCheckedChanged();
}

void Profiles::setProfileNameFilter(const QString &name)
{
    m_connectedProfilesList->setFilterValue(QStringLiteral("name"), name);
}

void Profiles::setProfileConnectedFilter()
{
    m_connectedProfilesList->setFilterValue(QStringLiteral("connected"), true);
}
