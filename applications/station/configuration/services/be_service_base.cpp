/*
 * Keeps a network service's settings in memory between its JSON file and the page that edits them.
 * A load starts from the metadata defaults, lays the file over them, lists the certificates folder
 * and then notifies the page. Setters change memory only and raise configurationChanged(), which
 * marks the state unsaved; a save merges that state back into the file. Certificates and packages
 * take another path: they are copied into the service's folder at once. A connection test runs
 * from the event loop on the values in memory, with one client and one timer, and ends by
 * reporting a single result.
 */
#include <station/configuration/services/be_service_base.h>
#include <utilities/json/json_tools.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_certificate_manager.h>
#include <comm/d_comm_client.h>
#include <comm/d_connection_manager.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/models/q_object_list_model.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaObject>
#include <QQmlEngine>
#include <QSaveFile>
#include <QTimer>

namespace {

const QString c_configPrefix = QStringLiteral("config_");
const QString c_configSuffix = QStringLiteral(".json");
// Name filters of QDir ignore case by default, so "CA.PEM" is listed too. A .p12 package lies in
// the same folder and matches none of these, so it never shows up as a trusted certificate.
const QStringList c_certificateFilters = { QStringLiteral("*.pem"), QStringLiteral("*.crt"),
    QStringLiteral("*.cer"), QStringLiteral("*.der") };

// Bounds the wait for the connection only. The settling time below starts once it is established,
// so a mutual TLS test can last nearly 5000 + 3000 ms.
constexpr int c_connectTimeoutMs = 5000;
constexpr int c_settleMs = 1000;
constexpr int c_mutualSettleMs = 3000;

constexpr QFileDevice::Permissions c_ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

BeServiceBase::BeServiceBase(const QString &configFileName, const QString &certificatesFolderName, QObject *parent)
    : QObject(parent)
    , m_certificatesFolderName(certificatesFolderName)
    , m_serverCertificates(new OLM_DCertificateData)
{
    m_serverCertificates->setParent(this);
    // The strict size test refuses "config_.json", which would leave an empty name between prefix
    // and suffix. "config_syslog_client.json" has 25 characters, so mid(7, 25 - 7 - 5) takes the
    // 13 of "syslog_client". The name is the key into the services metadata; without it the
    // built-in defaults of loadMetadata() apply.
    if (configFileName.startsWith(c_configPrefix) && configFileName.endsWith(c_configSuffix)
        && configFileName.size() > c_configPrefix.size() + c_configSuffix.size()) {
        m_serviceName = configFileName.mid(c_configPrefix.size(),
            configFileName.size() - c_configPrefix.size() - c_configSuffix.size());
    }
    if (DBeConfiguration *configuration = DBeConfiguration::getInstance())
        m_configFilePath = QDir(configuration->configurationDirectoryPath()).filePath(configFileName);

    m_certificateManager = DCertificateManager::instance();
    if (m_certificateManager) {
        connect(m_certificateManager.data(), &DCertificateManager::certificatesChanged, this,
            &BeServiceBase::certificatesChanged);
        // The notice is computed from the manager's mode and material as well as from this
        // object's fields, so each of those sources has to announce it, here and in the loop
        // below.
        connect(m_certificateManager.data(), &DCertificateManager::modeChanged, this,
            &BeServiceBase::securityNoticeChanged);
        connect(m_certificateManager.data(), &DCertificateManager::certificatesChanged, this,
            &BeServiceBase::securityNoticeChanged);
    } else {
        D_LOG(critical) << "BeServiceBase: Failed to get DCertificateManager instance";
    }
    // securityNotice() stores nothing and has no setter: these connections are what makes a bound
    // page read it again. A new field used in its computation needs its signal added here. The
    // same goes for isServerAddressMissing() and the next loop.
    for (auto changed : { &BeServiceBase::serviceEnabledChanged, &BeServiceBase::tlsModeChanged,
             &BeServiceBase::customizeServiceChanged })
        connect(this, changed, this, &BeServiceBase::securityNoticeChanged);
    for (auto changed : { &BeServiceBase::serviceEnabledChanged, &BeServiceBase::serverAddressChanged })
        connect(this, changed, this, &BeServiceBase::serverAddressMissingChanged);
    // Whatever the user changes is told by this signal, the base's settings
    // and the derived pages' own alike; loads and programmatic updates are
    // not (their notifications are suppressed).
    connect(this, &BeServiceBase::configurationChanged, this, [this] { m_unsavedChanges = true; });
}

bool BeServiceBase::isServerAddressMissing() const
{
    return m_serviceEnabled && usesServerAddress() && m_serverAddress.trimmed().isEmpty();
}

// The order of the tests ranks the notices: a disabled service has none, and plain TCP is told
// before anything about certificates, which play no part in it.
int BeServiceBase::securityNotice() const
{
    if (!m_serviceEnabled)
        return NoNotice;
    if (m_tlsMode == NoTls)
        return PlainNotice;
    // A missing manager counts as having no material. This also protects the next test: when it
    // reaches m_certificateManager with an uncustomised service, the pointer is known not to be
    // null.
    if (!m_customizeService && (!m_certificateManager || !m_certificateManager->hasMaterial()))
        return NoMaterialNotice;
    if (!m_customizeService && m_certificateManager->isDefaultMode())
        return BuiltInMaterialNotice;
    return NoNotice;
}

BeServiceBase::~BeServiceBase()
{
    // A test still running ends without a result; its client must not outlive us.
    if (m_testClient) {
        // Disconnected first, so that whatever disconnectFromHost() signals cannot call
        // finishTest() on an object being destroyed.
        m_testClient->disconnect(this);
        m_testClient->disconnectFromHost();
        delete m_testClient.data();
    }
}

void BeServiceBase::registerClass()
{
    // The initialiser of a local static runs once, so later calls register nothing again.
    static const bool registered = [] {
        qmlRegisterUncreatableType<BeServiceBase>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeServiceBase", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

// Fills the mutable cache behind canBeDisabled(), isServerRole() and usesServerAddress(), which is
// why it is const. It runs on first need, once the constructor has set the service name.
void BeServiceBase::loadMetadata() const
{
    if (m_metadataLoaded)
        return;
    // Set before the resource is read: a failed read is not tried again, and the defaults below
    // stay for the life of the object.
    m_metadataLoaded = true;
    m_canBeDisabledValue = true;
    m_serverRole = false;
    m_usesServerAddressValue = false;
    m_metadataDefaults = QJsonObject();
    if (m_serviceName.isEmpty())
        return;
    QFile file(QString::fromLatin1(DConnectionManager::c_servicesMetadataResource));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(file.readAll(), &error);
    // A service absent from the metadata is treated like an unreadable resource: it may be
    // disabled, is a client and uses no server address.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !document.object().contains(m_serviceName))
        return;
    const QJsonObject entry = document.object().value(m_serviceName).toObject();
    m_canBeDisabledValue = entry.value(QStringLiteral("canBeDisabled")).toBool(true);
    m_serverRole = entry.value(QStringLiteral("role")).toString() == QLatin1String("server");
    m_usesServerAddressValue = entry.value(QStringLiteral("usesServerAddress")).toBool(false);
    m_metadataDefaults = entry.value(QStringLiteral("default")).toObject();
}

bool BeServiceBase::canBeDisabled() const
{
    loadMetadata();
    return m_canBeDisabledValue;
}

bool BeServiceBase::isServerRole() const
{
    loadMetadata();
    return m_serverRole;
}

bool BeServiceBase::usesServerAddress() const
{
    loadMetadata();
    return m_usesServerAddressValue;
}

// A server presents its own certificate in every TLS mode, a client only in mutual TLS. For
// ServerOnly (1) the answer is therefore true for a server and false for a client. Loading and
// saving both rely on it to decide whether the package keys count.
bool BeServiceBase::packageApplies(int tlsMode) const
{
    return isServerRole() ? tlsMode != NoTls : tlsMode == ClientAndServer;
}

bool BeServiceBase::tlsFieldsApply() const
{
    return m_serviceEnabled && (m_customizeService || canBeDisabled());
}

QString BeServiceBase::getCertificatesPath() const
{
    return PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString() + QLatin1Char('/')
        + m_certificatesFolderName;
}

QString BeServiceBase::getP12FilePath() const
{
    if (m_p12FileName.isEmpty())
        return QString();
    return getCertificatesPath() + QLatin1Char('/') + m_p12FileName;
}

bool BeServiceBase::effectiveAllowSelfSigned() const
{
    if (!PreConfiguration::isEditorOnly())
        return true;
    return m_customizeService ? m_allowSelfSigned : true;
}

// Assigns the members directly instead of using the setters, so the base's own settings raise no
// configurationChanged() here. Changes not yet saved are dropped. The metadata must come first, as
// the default port and TLS mode are taken from it.
void BeServiceBase::loadConfiguration()
{
    loadMetadata();
    m_serviceEnabled = true;
    m_storedSettingsUnread = false;
    m_customizeService = false;
    m_allowSelfSigned = false;
    m_p12FileName.clear();
    m_p12Password.clear();
    m_tlsMode = m_metadataDefaults.value(QStringLiteral("tlsMode")).toInt(0);
    m_serverAddress.clear();
    m_port = m_metadataDefaults.value(QStringLiteral("port")).toInt(0);
    m_unsavedChanges = false;

    // A file that does not parse is moved aside and its last good version used.
    const DConfigurationFile::Reading reading = DConfigurationFile::read(m_configFilePath);
    if (reading.outcome != DConfigurationFile::Outcome::Read
        && reading.outcome != DConfigurationFile::Outcome::RestoredLastGood) {
        // An empty digest equals no MD5 sum, so the next save that has changes writes the file
        // whatever its content.
        m_configDigest.clear();
    } else {
        const QByteArray bytes = reading.contents;
        // Taken over the bytes as read, not over the parsed object: a file with the same settings
        // but other spacing differs from what a save produces, and is rewritten by the next save
        // with changes.
        m_configDigest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
        const QJsonDocument document = JsonTools::parseDocument(bytes);
        if (!document.isObject()) {
            D_LOG(critical) << "BeServiceBase: Invalid configuration file format";
            m_configDigest.clear();
        } else {
            const QJsonObject json = document.object();
            if (json.contains(QStringLiteral("enabled")))
                m_serviceEnabled = json.value(QStringLiteral("enabled")).toBool(true);
            // Set only while setServiceEnabled() turns a stored disabled service back on: the file
            // still says disabled, but its settings are wanted.
            if (m_readStoredSettings)
                m_serviceEnabled = true;
            // Remembers that the rest of the file was skipped, so that memory holds defaults which
            // must not be taken for the user's settings.
            m_storedSettingsUnread = !m_serviceEnabled;
            if (m_serviceEnabled) {
                if (json.contains(QStringLiteral("customizeService")))
                    m_customizeService = json.value(QStringLiteral("customizeService")).toBool(false);
                // A service that cannot be disabled follows its own connection settings only when
                // customised; otherwise the metadata defaults set above stand, even if the file
                // holds other values. saveConfiguration() writes under the same condition, and the
                // two must stay alike.
                if (m_customizeService || canBeDisabled()) {
                    if (json.contains(QStringLiteral("tlsMode")))
                        m_tlsMode = json.value(QStringLiteral("tlsMode")).toInt(m_tlsMode);
                    if (json.contains(QStringLiteral("port")))
                        m_port = json.value(QStringLiteral("port")).toInt(m_port);
                    if (usesServerAddress() && json.contains(QStringLiteral("serverAddress")))
                        m_serverAddress = json.value(QStringLiteral("serverAddress")).toString();
                    // Depends on the TLS mode read just above, so that key has to be handled
                    // first.
                    if (packageApplies(m_tlsMode)) {
                        m_p12FileName = json.value(QStringLiteral("p12FilePath")).toString();
                        // The same object reads and later scrambles the password, which lets it
                        // keep the stored text while the password is unchanged.
                        m_p12Password = m_storedP12Password.read(json.value(QStringLiteral("p12Password")).toString());
                    }
                    if (m_tlsMode != NoTls)
                        m_allowSelfSigned = json.value(QStringLiteral("allowSelfSigned")).toBool(false);
                }
                loadSpecificConfiguration(json);
            }
        }
    }

    // The metadata outweighs the file: "enabled": false has no effect on a service that may not be
    // disabled.
    if (!canBeDisabled() && !m_serviceEnabled)
        m_serviceEnabled = true;

    // Done for a disabled service too. The list comes from the folder's content, as the
    // configuration file does not name the trusted certificates.
    loadCertificatesFromDisk(m_serverCertificates, getCertificatesPath());

    // Sent only now that every member and the certificate list are in place, so a slot reading
    // several properties sees one consistent state. They are sent even for values that did not
    // change.
    emit serviceEnabledChanged();
    emit customizeServiceChanged();
    emit allowSelfSignedChanged();
    emit p12FilePathChanged();
    emit p12PasswordChanged();
    emit tlsModeChanged();
    emit serverAddressChanged();
    emit portChanged();
    emit certificatesChanged();
    D_LOG(debug) << "BeServiceBase: Configuration loaded from" << m_configFilePath;
}

void BeServiceBase::saveConfiguration()
{
    // A page only looked at writes nothing: a service whose file is missing
    // stays without one (and off), one whose file was written by hand keeps it.
    if (!m_unsavedChanges)
        return;
    // Enabled without the address it connects to, a service would only
    // report errors at every start: its settings are kept, disabled.
    const bool addressMissing = isServerAddressMissing();

    // Written over the file as it stands: what the page does not write (the
    // settings of a disabled service, its accepted senders, keys of other
    // versions) stays as it was.
    QJsonObject json;
    QFile stored(m_configFilePath);
    if (!m_configFilePath.isEmpty() && stored.open(QIODevice::ReadOnly)) {
        // A file that does not parse gives no object: json then starts empty and only the keys
        // inserted below are written.
        const QJsonDocument document = QJsonDocument::fromJson(stored.readAll());
        if (document.isObject())
            json = document.object();
        stored.close();
    }
    json.insert(QStringLiteral("enabled"), m_serviceEnabled);
    if (m_serviceEnabled) {
        json.insert(QStringLiteral("customizeService"), m_customizeService);
        if (m_customizeService || canBeDisabled()) {
            json.insert(QStringLiteral("tlsMode"), m_tlsMode);
            json.insert(QStringLiteral("port"), m_port);
            if (usesServerAddress())
                json.insert(QStringLiteral("serverAddress"), m_serverAddress);
            if (packageApplies(m_tlsMode)) {
                json.insert(QStringLiteral("p12FilePath"), m_p12FileName);
                // No password is no text at all, not a scrambled empty one.
                json.insert(QStringLiteral("p12Password"),
                    m_p12Password.isEmpty() ? QString() : m_storedP12Password.scrambled(m_p12Password));
            } else {
                // A mode without a package keeps no package password behind.
                json.remove(QStringLiteral("p12FilePath"));
                json.remove(QStringLiteral("p12Password"));
            }
            if (m_tlsMode != NoTls)
                json.insert(QStringLiteral("allowSelfSigned"), m_allowSelfSigned);
        }
        // Called for an enabled service only, so the derived page's keys of a disabled one stay as
        // they are in the file.
        saveSpecificConfiguration(json);
    }
    // Comes after the settings were written as for an enabled service, and overrides the flag
    // inserted above. m_serviceEnabled itself stays true, so once an address is entered the next
    // save writes the service enabled.
    if (addressMissing)
        json.insert(QStringLiteral("enabled"), false);

    // QJsonObject keeps its keys sorted, so equal settings give equal bytes and the digest can
    // stand for the content.
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    if (addressMissing) {
        D_LOG(warning) << "WARNING: BeServiceBase:" << m_serviceName << "saved disabled: it has no server address";
        //% "Without a server address the service cannot connect: it was saved disabled."
        emit errorOccurred(qtTrId("BeServiceBase_Saved_disabled_without_address"));
    }
    // The file must also still exist: one deleted since it was read is written again despite an
    // equal digest.
    if (digest == m_configDigest && QFileInfo::exists(m_configFilePath)) {
        m_unsavedChanges = false;
        return;
    }

    // The file holds the package password: written whole, its last good
    // version kept beside it, both readable by their owner only.
    const bool saved = DConfigurationFile::write(m_configFilePath, bytes, c_ownerOnly);
    // On failure the digest and the unsaved mark are left alone, so the next save tries again.
    if (!saved) {
        D_LOG(critical) << "BeServiceBase: Failed to save configuration to" << m_configFilePath;
        emit errorOccurred(QStringLiteral("Échec de la sauvegarde de la configuration"));
        return;
    }
    m_configDigest = digest;
    m_unsavedChanges = false;
}

void BeServiceBase::enterConfigurationMode()
{
    emit configurationModeEntered();
}

void BeServiceBase::exitConfigurationMode()
{
    emit configurationModeExited();
}

// While suppressed, a change is not marked as unsaved either, since the mark is set by the signal
// itself. Suppression is on from construction until the derived class clears it.
void BeServiceBase::notifyConfigurationChanged()
{
    if (!m_suppressConfigurationChanged)
        emit configurationChanged();
}

template<typename T>
void BeServiceBase::setValue(T &member, const T &value, void (BeServiceBase::*changed)())
{
    // Also stops a binding from looping when it writes back the value it was just told.
    if (member == value)
        return;
    member = value;
    emit (this->*changed)();
    notifyConfigurationChanged();
}

void BeServiceBase::setServiceEnabled(bool enabled)
{
    if (enabled && !m_serviceEnabled && m_storedSettingsUnread) {
        // Disabled, the service showed its initial values; its settings
        // stayed in its file, and enabled again it takes them back.
        m_readStoredSettings = true;
        // Replaces everything in memory by the file's settings and leaves the service enabled with
        // m_storedSettingsUnread false. Switching it off and on again before the next load then
        // takes the plain path below and keeps what is in memory.
        loadConfiguration();
        m_readStoredSettings = false;
        // The load has just cleared the unsaved mark, yet the file still says disabled: without
        // this the next save would write nothing.
        notifyConfigurationChanged();
        return;
    }
    setValue(m_serviceEnabled, enabled, &BeServiceBase::serviceEnabledChanged);
}

void BeServiceBase::setTlsMode(int mode)
{
    setValue(m_tlsMode, mode, &BeServiceBase::tlsModeChanged);
}

void BeServiceBase::setServerAddress(const QString &address)
{
    setValue(m_serverAddress, address, &BeServiceBase::serverAddressChanged);
}

void BeServiceBase::setPort(int port)
{
    // Tested before the range: without a default port the current value is 0, and a page writing
    // that 0 back is ignored rather than told of an error.
    if (m_port == port)
        return;
    if (port < 1 || port > 65535) {
        emit errorOccurred(QStringLiteral("Port invalide (doit être entre 1 et 65535)"));
        return;
    }
    setValue(m_port, port, &BeServiceBase::portChanged);
}

void BeServiceBase::setCustomizeService(bool customize)
{
    if (m_customizeService == customize)
        return;
    // hasP12File() is true for any service not customised and is announced by
    // p12FilePathChanged(), so that signal is needed although the package name itself did not
    // change.
    m_customizeService = customize;
    emit customizeServiceChanged();
    // What the page shows of the package depends on it.
    emit p12FilePathChanged();
    emit p12PasswordChanged();
    notifyConfigurationChanged();
}

void BeServiceBase::setP12FilePath(const QString &fileName)
{
    // Without its package a password opens nothing: it goes with it, from
    // memory now and from the file at the next save.
    if (fileName.isEmpty())
        setValue(m_p12Password, QString(), &BeServiceBase::p12PasswordChanged);
    // Comes after the password is cleared, so whoever hears of the missing package already finds
    // no password. A name that is not empty leaves the password as it was.
    setValue(m_p12FileName, fileName, &BeServiceBase::p12FilePathChanged);
}

void BeServiceBase::setP12Password(const QString &password)
{
    setValue(m_p12Password, password, &BeServiceBase::p12PasswordChanged);
}

void BeServiceBase::setAllowSelfSigned(bool allow)
{
    setValue(m_allowSelfSigned, allow, &BeServiceBase::allowSelfSignedChanged);
}

bool BeServiceBase::copyInto(const QString &source, const QString &destination)
{
    // The canonical path resolves links and "..", so two spellings of one file compare equal. It
    // is empty for a missing file, hence the test that keeps two missing files from passing as the
    // same one.
    const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
    if (!sourceCanonical.isEmpty() && sourceCanonical == QFileInfo(destination).canonicalFilePath())
        return true; // already in place: removing the destination would lose the only copy
    // QFile::copy() does not overwrite, so an existing destination has to go first.
    if (QFileInfo::exists(destination) && !QFile::remove(destination))
        return false;
    return QFile::copy(source, destination);
}

void BeServiceBase::addServerCertificate(const QString &filePath)
{
    addCertificateToModel(m_serverCertificates, filePath, getCertificatesPath());
    // Runs after a refused addition too, so an override must cope with a list that did not change.
    trustedCertificatesChanged();
}

void BeServiceBase::removeServerCertificate(int index)
{
    removeCertificateFromModel(m_serverCertificates, index, getCertificatesPath());
    trustedCertificatesChanged();
}

void BeServiceBase::reloadServerCertificate(int index)
{
    reloadCertificateInModel(m_serverCertificates, index);
}

bool BeServiceBase::acceptModel(OLM_DCertificateData *model)
{
    if (model)
        return true;
    D_LOG(critical) << "BeServiceBase: null certificates model";
    emit errorOccurred(QStringLiteral("Erreur interne: modèle de certificats null"));
    return false;
}

// With three rows, indexes 0 to 2 pass; -1 and 3 are refused. The model is tested first because
// its length is needed.
bool BeServiceBase::acceptModelRow(OLM_DCertificateData *model, int index)
{
    if (!acceptModel(model))
        return false;
    if (index >= 0 && index < model->length())
        return true;
    emit errorOccurred(QStringLiteral("Index de certificat invalide"));
    return false;
}

void BeServiceBase::addCertificateToModel(
    OLM_DCertificateData *model, const QString &filePath, const QString &destinationDir)
{
    if (!acceptModel(model))
        return;
    if (filePath.isEmpty()) {
        emit errorOccurred(QStringLiteral("Chemin de fichier vide"));
        return;
    }
    // Read and checked at its original place, so a file that is refused leaves nothing in the
    // certificates folder.
    const QSharedPointer<DCertificateData> certificate = DCertificateData::create(filePath);
    if (!certificate) {
        emit errorOccurred(QStringLiteral("Échec de la création du certificat"));
        return;
    }
    if (!certificate->isValid()) {
        emit errorOccurred(QStringLiteral("Le certificat n'est pas valide"));
        return;
    }
    QDir().mkpath(destinationDir);
    // Only the file name is kept: "/a/ca.pem" and "/b/ca.pem" both go to "ca.pem", the later copy
    // replacing the earlier file.
    const QString destination = destinationDir + QLatin1Char('/') + QFileInfo(filePath).fileName();
    if (!copyInto(filePath, destination)) {
        emit errorOccurred(QStringLiteral("Échec de la copie du certificat"));
        return;
    }
    // From here the row stands for the copy. removeCertificateFromModel() deletes a file only if
    // its path lies in the folder, so the original path would leave the copy behind.
    certificate->setFilePath(destination);
    model->append(certificate);
    emit certificatesChanged();
    // Emitted directly, so the suppression of notifyConfigurationChanged() does not apply: adding
    // or removing a certificate always marks the configuration unsaved.
    emit configurationChanged();
}

void BeServiceBase::removeCertificateFromModel(OLM_DCertificateData *model, int index, const QString &certificatesDir)
{
    if (!acceptModelRow(model, index))
        return;
    const QString path = model->m_items.at(index)->getFilePath();
    // Files outside the folder are only dropped from the list. The added slash keeps
    // "/certs/api2/ca.pem" from counting as part of "/certs/api". An empty folder name deletes
    // nothing.
    if (!certificatesDir.isEmpty() && path.startsWith(certificatesDir + QLatin1Char('/')))
        QFile::remove(path);
    model->removeAt(index);
    emit certificatesChanged();
    emit configurationChanged();
}

void BeServiceBase::reloadCertificateInModel(OLM_DCertificateData *model, int index)
{
    if (!acceptModelRow(model, index))
        return;
    model->m_items.at(index)->reload();
    // No configurationChanged() here: reading a certificate again alters no setting and leaves
    // nothing to save.
    emit certificatesChanged();
}

// Replaces the whole list and emits nothing; the caller announces it, as loadConfiguration() does
// with certificatesChanged().
void BeServiceBase::loadCertificatesFromDisk(OLM_DCertificateData *model, const QString &dirPath)
{
    if (!model) {
        D_LOG(critical) << "BeServiceBase: null certificates model";
        return;
    }
    model->clear();
    const QDir dir(dirPath);
    if (!dir.exists()) {
        QDir().mkpath(dirPath);
        return;
    }
    // Unsorted: rows come in the order the system gives them, so an index means nothing beyond the
    // current list.
    const QFileInfoList files = dir.entryInfoList(c_certificateFilters, QDir::Files, QDir::NoSort);
    for (const QFileInfo &info : files) {
        const QSharedPointer<DCertificateData> certificate = DCertificateData::create(info.absoluteFilePath());
        if (!certificate) {
            D_LOG(critical) << "BeServiceBase: failed to create certificate from" << info.absoluteFilePath();
            continue;
        }
        // Left out of the list without a message; the file stays in the folder.
        if (!certificate->isValid())
            continue;
        model->append(certificate);
    }
}

void BeServiceBase::selectP12File(const QString &filePath)
{
    if (filePath.isEmpty()) {
        emit errorOccurred(QStringLiteral("Chemin de fichier P12 vide"));
        return;
    }
    const QFileInfo source(filePath);
    if (!source.exists()) {
        emit errorOccurred(QStringLiteral("Le fichier P12 n'existe pas"));
        return;
    }
    if (!source.isFile()) {
        emit errorOccurred(QStringLiteral("Le chemin ne pointe pas vers un fichier"));
        return;
    }
    const QString folder = getCertificatesPath();
    QDir().mkpath(folder);
    const QString destination = folder + QLatin1Char('/') + source.fileName();
    if (!copyInto(filePath, destination)) {
        emit errorOccurred(QStringLiteral("Échec de la copie du fichier P12"));
        return;
    }
    // The package holds a private key.
    QFile::setPermissions(destination, c_ownerOnly);
    // Only the name is a setting. Choosing a file of the same name again replaces the package on
    // disk but changes nothing to save, so nothing is signalled. The password is kept in either
    // case.
    if (source.fileName() != m_p12FileName) {
        m_p12FileName = source.fileName();
        emit p12FilePathChanged();
        notifyConfigurationChanged();
    }
}

// Takes the values as the page has them now, saved or not. Here "p12FilePath" is the full path,
// while the key of that name in the configuration file holds the file name alone.
QVariantMap BeServiceBase::buildConnectionTestConfig() const
{
    return QVariantMap {
        { QStringLiteral("serviceName"), m_serviceName },
        { QStringLiteral("serverAddress"), m_serverAddress },
        { QStringLiteral("port"), m_port },
        { QStringLiteral("tlsMode"), m_tlsMode },
        { QStringLiteral("customizeService"), m_customizeService },
        { QStringLiteral("allowSelfSigned"), effectiveAllowSelfSigned() },
        { QStringLiteral("certificatesPath"), getCertificatesPath() },
        { QStringLiteral("p12FilePath"), getP12FilePath() },
        { QStringLiteral("p12Password"), m_p12Password },
    };
}

void BeServiceBase::testConnection()
{
    if (m_testRunning)
        return;
    m_testRunning = true;
    emit testRunningChanged();
    // Queued, so the caller returns and the page can show the running state before the test
    // starts. The flag is already set, so a second call in between is ignored. If this object is
    // destroyed first, Qt drops the queued call.
    QMetaObject::invokeMethod(this, [this] { performConnectionTest(); }, Qt::QueuedConnection);
}

void BeServiceBase::onConnectionTestCompleted(bool success, const QString &message)
{
    // Cleared before the result is emitted, so a slot receiving the result may start the next
    // test.
    if (m_testRunning) {
        m_testRunning = false;
        emit testRunningChanged();
    }
    emit connectionTestResult(success, message);
}

void BeServiceBase::finishTest(bool success, const QString &message)
{
    // Comes first: an error or disconnected signal raised by disconnectFromHost() below would
    // otherwise enter this method again and report a second result.
    if (m_testClient)
        m_testClient->disconnect(this);
    if (m_testTimer) {
        m_testTimer->stop();
        m_testTimer->disconnect(this);
        // Deferred deletion, here and for the client: this method is usually running inside a
        // signal of one of them, which must outlive the call.
        m_testTimer->deleteLater();
        m_testTimer = nullptr;
    }
    if (m_testClient) {
        DCommClient *client = m_testClient.data();
        m_testClient = nullptr;
        client->disconnectFromHost();
        client->deleteLater();
    }
    // Last, when both pointers are null again, so that a test started from the result slot does
    // not have its client or timer cleared by this call.
    onConnectionTestCompleted(success, message);
}

void BeServiceBase::performConnectionTest()
{
    const QVariantMap config = buildConnectionTestConfig();
    DConnectionManager *manager = DConnectionManager::instance();
    if (!manager) {
        D_LOG(critical) << "BeServiceBase: Failed to get DConnectionManager instance";
        //% "Internal error: connection manager unavailable"
        onConnectionTestCompleted(false, qtTrId("BeServiceBase_Connection_manager_unavailable"));
        return;
    }
    DCommClient *client = manager->createClient(config);
    if (!client) {
        D_LOG(critical) << "BeServiceBase: Failed to create test client for" << m_serviceName;
        //% "Failed to create test client"
        onConnectionTestCompleted(false, qtTrId("BeServiceBase_Failed_to_create_test_client"));
        return;
    }
    m_testClient = client;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(c_connectTimeoutMs);
    m_testTimer = timer;
    // Taken from the description the client was created with, as the user may change the mode on
    // the page while the test runs.
    const int mode = config.value(QStringLiteral("tlsMode")).toInt();

    // Being connected is not yet success. A server may close the link just afterwards, for
    // instance when it rejects the client's certificate, so a second phase waits for a quiet
    // period before reporting.
    connect(client, &DCommClient::communicationEstablished, this, [this, client, mode] {
        if (m_testTimer) {
            m_testTimer->stop();
            m_testTimer->disconnect(this);
            m_testTimer->deleteLater();
        }
        // Drops the handlers of the first phase. Left in place, the error handler would be
        // connected twice, and a repeated signal would start another settling timer.
        client->disconnect(this);
        auto *settle = new QTimer(this);
        settle->setSingleShot(true);
        // Mode 2 waits 3000 ms, the others 1000 ms: with mutual TLS the server's refusal can
        // arrive after the client already holds the handshake to be finished.
        settle->setInterval(mode == ClientAndServer ? c_mutualSettleMs : c_settleMs);
        // Replaces the connection timer, so finishTest() and the timeout handling need to know
        // only one timer at a time.
        m_testTimer = settle;
        connect(client, &DCommClient::errorOccurred, this, [this](const QString &text) { finishTest(false, text); });
        connect(client, &DCommClient::disconnected, this, [this] {
            //% "Server closed connection (TLS mode mismatch or certificate rejected)"
            finishTest(false, qtTrId("BeServiceBase_Server_closed_connection"));
        });
        // Reached only if neither an error nor a disconnection ended the test first, as
        // finishTest() stops this timer. The mode only chooses the wording; any value other than 0
        // and 2 gets the plain TLS message.
        connect(settle, &QTimer::timeout, this, [this, mode] {
            if (mode == NoTls) {
                //% "TCP connection OK (no encryption)"
                finishTest(true, qtTrId("BeServiceBase_TCP_connection_OK"));
            } else if (mode == ClientAndServer) {
                //% "mTLS connection established (client certificate sent)"
                finishTest(true, qtTrId("BeServiceBase_mTLS_connection_established"));
            } else {
                //% "TLS connection successful"
                finishTest(true, qtTrId("BeServiceBase_TLS_connection_successful"));
            }
        });
        settle->start();
    });
    connect(client, &DCommClient::errorOccurred, this, [this](const QString &text) { finishTest(false, text); });
    //% "Connection timeout"
    connect(timer, &QTimer::timeout, this, [this] { finishTest(false, qtTrId("BeServiceBase_Connection_timeout")); });
    // The handlers are connected and the timer is running before connectToHost(), so a failure
    // signalled from within that call is handled like a later one.
    timer->start();
    client->connectToHost();
}
