/*
 * Keeps the API client's settings in step with the file they come from and tests the connection
 * they describe. Binding a profile, enabling its override and resetting it all end in
 * applyConfigSource(), which derives the source from whether the profile's file exists and then
 * reloads. The test runs asynchronously unless it fails before the request, and each outcome goes
 * to onConnectionTestCompleted().
 */
#include <station/configuration/services/be_api_client.h>

#include <comm/d_certificate_manager.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_http_client.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>

namespace {

const QString c_configFileName = QStringLiteral("config_api_client.json");

} // namespace

BeApiClient::BeApiClient(QObject *parent)
    : BeApiBase(c_configFileName, QStringLiteral("api_client"), parent)
{
    setObjectName(QStringLiteral("BeApiClient"));
    BeServiceBase::loadConfiguration();
    // Cleared after the first load, so applyConfigSource() later finds false and puts false back.
    m_suppressConfigurationChanged = false;
}

void BeApiClient::registerClass()
{
    static const bool registered = [] {
        // The base type has its own once-only guard, so this call does no harm when it is
        // registered already.
        BeApiBase::registerClass();
        qmlRegisterType<BeApiClient>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeApiClient");
        return true;
    }();
    Q_UNUSED(registered)
}

QString BeApiClient::defaultConfigFilePath() const
{
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    if (!configuration) {
        D_LOG(critical) << "BeApiClient: DBeConfiguration unavailable, cannot resolve default config path";
        return QString();
    }
    return QDir(configuration->configurationDirectoryPath()).absoluteFilePath(c_configFileName);
}

QString BeApiClient::profileConfigFilePath() const
{
    // The empty case needs its own answer: QDir takes an empty path for the current directory and
    // would yield a file there.
    return m_profileFolder.isEmpty() ? QString() : QDir(m_profileFolder).absoluteFilePath(c_configFileName);
}

void BeApiClient::trustedCertificatesChanged()
{
    if (DCertificateManager *manager = certificateManager())
        manager->reloadPeerAuthorities();
}

void BeApiClient::applyConfigSource()
{
    const QString profileFile = profileConfigFilePath();
    const bool overriding = !profileFile.isEmpty() && QFileInfo::exists(profileFile);
    // The path has to be set before loadConfiguration() below, which would otherwise read the
    // previous file again.
    setConfigFilePath(overriding ? profileFile : defaultConfigFilePath());
    const bool wasOverriding = m_profileOverride;
    m_profileOverride = overriding;
    // Another file is not another configuration: the page has nothing to save.
    const bool suppressed = m_suppressConfigurationChanged;
    m_suppressConfigurationChanged = true;
    loadConfiguration();
    m_suppressConfigurationChanged = suppressed;
    // Signals a flip only: moving from one profile with an override to another with one reloads
    // the settings but emits nothing here.
    if (m_profileOverride != wasOverriding)
        emit profileOverrideChanged();
}

void BeApiClient::setProfileFolder(const QString &profileFolderPath)
{
    // Binding the same folder again does not read the file again, even if it has changed on disk.
    if (profileFolderPath == m_profileFolder)
        return;
    m_profileFolder = profileFolderPath;
    emit allowProfileOverrideChanged();
    applyConfigSource();
}

void BeApiClient::enableProfileOverride()
{
    if (m_profileFolder.isEmpty()) {
        D_LOG(critical) << "BeApiClient::enableProfileOverride: no profile folder set";
        return;
    }
    // An existing override is left as it is, not overwritten with the settings in memory.
    if (m_profileOverride)
        return;
    QDir().mkpath(m_profileFolder);
    // The switch of path comes before the save; otherwise the profile's settings would land in the
    // default file that the other profiles share.
    setConfigFilePath(profileConfigFilePath());
    forgetConfigDigest();
    saveConfiguration();
    // The override flag is not set by hand: the file is looked for on disk, so a save that left
    // none leads back to the default file.
    applyConfigSource();
}

void BeApiClient::resetProfileOverride()
{
    if (m_profileFolder.isEmpty()) {
        D_LOG(critical) << "BeApiClient::resetProfileOverride: no profile folder set";
        return;
    }
    const QString profileFile = profileConfigFilePath();
    // A file that is already gone counts as removed. When removal fails, the method returns before
    // the reload, and the override stays in use.
    if (QFileInfo::exists(profileFile) && !QFile::remove(profileFile)) {
        D_LOG(critical) << "BeApiClient::resetProfileOverride: failed to remove" << profileFile;
        return;
    }
    applyConfigSource();
}

QVariantMap BeApiClient::buildConnectionTestConfig() const
{
    QVariantMap config = BeApiBase::buildConnectionTestConfig();
    // Replaces the address from the base class, following the same choice of target as
    // performConnectionTest().
    if (!m_testTargetAddress.isEmpty())
        config.insert(QStringLiteral("serverAddress"), m_testTargetAddress);
    return config;
}

void BeApiClient::performConnectionTest()
{
    const QString target = m_testTargetAddress.isEmpty() ? serverAddress() : m_testTargetAddress;
    if (target.isEmpty()) {
        //% "No target address available"
        onConnectionTestCompleted(false, qtTrId("BeApiClient_No_target_address"));
        return;
    }
    auto *client = new DHttpClient(this);
    const bool https = tlsMode() != NoTls;
    if (https) {
        const QSslConfiguration ssl = getSslConfiguration(DCertificateManager::ClientRole);
        if (ssl.isNull()) {
            // No request has started yet, so the client can be deleted directly, unlike in the
            // callback below.
            delete client;
            //% "Failed to build SSL configuration"
            onConnectionTestCompleted(false, qtTrId("BeApiClient_Failed_to_build_SSL_configuration"));
            return;
        }
        // The station is judged against the trusted certificates alone, its name included: a
        // self-made root passes by being in that list, and no trust error is ever waived.
        client->setSslConfiguration(ssl);
    }
    client->setTimeout(testTimeout());
    const QUrl url = DHttpClient::buildApiUrl(target, quint16(port()), QStringLiteral("getStatus"), https);
    client->getWithCallback(url, {}, [this, client, https](bool success, int status, const QVariantMap &reply) {
        client->disconnect(this);
        // Deletion waits for the event loop because the client may still be running the code that
        // called this lambda.
        client->deleteLater();
        // Success takes both the flag and status 200: a reply with 204 or 404 ends in the last
        // branch, with whatever error text the reply carries.
        if (success && status == 200 && https) {
            //% "HTTPS connection successful (status 200)"
            onConnectionTestCompleted(true, qtTrId("BeApiClient_HTTPS_connection_successful"));
        } else if (success && status == 200) {
            //% "HTTP connection successful (status 200)"
            onConnectionTestCompleted(true, qtTrId("BeApiClient_HTTP_connection_successful"));
        } else {
            //% "Test failed: %1"
            onConnectionTestCompleted(
                false, qtTrId("BeApiClient_Test_failed__1").arg(reply.value(QStringLiteral("error")).toString()));
        }
    });
}
