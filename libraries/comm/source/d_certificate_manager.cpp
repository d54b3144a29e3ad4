/*
 * Manages the station's TLS material in a default or a custom mode and keeps that choice in
 * config.json. The public object is a process-wide singleton that checks its private object for
 * null and forwards to it. At construction the private object sets its paths and timer;
 * initialize() then reads the configuration, loads the authorities of other stations and the
 * material, falls back to the default mode when loading fails, renews the station's own
 * certificate if it is due, and validates. A mutex guards the shared material, authorities and SSL
 * configuration.
 */
#include <comm/d_certificate_manager.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/json/json_tools.h>

#include "d_certificate_manager_p.h"
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <mutex>

namespace {

DCertificateManager *s_instance = nullptr;
std::once_flag s_instanceOnce;

// These field names are shared by loadModeConfig() and saveModeConfig(). Renaming one makes the
// value in a config.json already on disk unreadable, and its fallback is taken in silence.
const QString c_modeKey = QStringLiteral("mode");
const QString c_caFileKey = QStringLiteral("custom_ca_file");
const QString c_p12FileKey = QStringLiteral("custom_p12_file");
const QString c_passwordKey = QStringLiteral("custom_p12_password_enc");
const QString c_ownMaterialKey = QStringLiteral("own_material");
const QString c_ownStationNameKey = QStringLiteral("own_station_name");
const QString c_ownAuthorityFileKey = QStringLiteral("own_ca_p12_file");
const QString c_ownAuthorityPasswordKey = QStringLiteral("own_ca_password_enc");
const QString c_ownClientFileKey = QStringLiteral("own_client_p12_file");
const QString c_ownClientPasswordKey = QStringLiteral("own_client_password_enc");

// config.json names files inside the custom directory; a name that would
// lead out of it is not taken.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Returns a name that can be appended to the custom directory. A missing key or a value that is
// not a string gives the fallback through toString(); a name such as "../ca.crt" holds a slash,
// fails isPlainFileName() and gives the fallback too. The fallback itself is not checked, so
// callers pass a plain name.
QString fileNameFrom(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QString name = object.value(key).toString(fallback);
    return isPlainFileName(name) ? name : fallback;
}

/*!
 * Copies \a source over \a target. An export into the manager's own folders
 * names the source itself as the target: it is in place already, and
 * removing the target first would destroy it.
 */
bool replaceCopy(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    // The exists() test is needed because canonicalFilePath() is empty for a missing file: with
    // both files missing, two empty strings would compare equal and the copy would be reported as
    // done.
    if (sourceInfo.exists() && sourceInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    // QFile::copy() never overwrites, so this first try succeeds only where the target does not
    // exist yet. An existing target is removed below and the copy tried again.
    if (QFile::copy(source, target))
        return true;
    QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

// --- The private object: construction, start-up, config.json, audit, export.

DCertificateManagerPrivate::DCertificateManagerPrivate(DCertificateManager *q)
    : QObject(q)
    , q(q)
{
    const QString base = PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString();
    customDir = base + QStringLiteral("/custom");
    configFile = base + QStringLiteral("/config.json");
    peerAuthoritiesDir = base + QLatin1Char('/') + QLatin1String(DCertificateManager::c_peerAuthoritiesFolder);
    // The timer is a member that also has a parent. It is not deleted twice: members are destroyed
    // before the QObject base, and the timer leaves the list of children as it goes.
    validationTimer.setParent(this);
    validationTimer.setInterval(c_validationIntervalMs);
    connect(&validationTimer, &QTimer::timeout, this, &DCertificateManagerPrivate::onValidationTimerTimeout);
}

// Runs once from the public constructor. The order matters: the configuration decides which
// material is loaded, the fallback depends on that load, and renewal and validation work on
// whatever is loaded in the end.
void DCertificateManagerPrivate::initialize()
{
    if (!q) {
        D_LOG(critical) << "DCertificateManagerPrivate::initialize: null public pointer";
        return;
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Initializing certificate manager";
    if (!QDir(customDir).exists()) {
        QDir().mkpath(customDir);
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Created custom certificates directory:" << customDir;
    }
    // Keys live there: only the station's account may enter.
    QFile::setPermissions(customDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    loadModeConfig();
    {
        // The folder is read before the lock is taken, so that other threads do not wait on the
        // disk.
        const QList<QSslCertificate> peers = readPeerAuthorities();
        QMutexLocker locker(&mutex);
        peerAuthorities = peers;
    }

    // Keeps the mode as it was configured. The error text below depends on it, and setMode() in
    // the fallback changes what currentMode() returns.
    const bool custom = currentMode() == DCertificateManager::CustomMode;
    const bool loaded = custom ? loadCustomCertificates() : loadDefaultCertificates();
    if (!loaded) {
        // The file keeps naming the custom mode, so the next start tries
        // again. Without built-in material nothing is served: said, never
        // replaced by other material in silence.
        setMaterialError(custom ? QStringLiteral("The certificates in %1 cannot be loaded").arg(customDir)
                                : QStringLiteral("The station has no TLS material of its own yet"));
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to load certificates, falling back to default mode";
        setMode(DCertificateManager::DefaultMode);
        // After a custom failure this is the first try at the default material. If it fails too,
        // the start ends here with the error set above, and the renewal and validation are skipped
        // since there is nothing to work on.
        if (!loadDefaultCertificates())
            return;
    }
    // The station's own certificate is renewed under its CA before it ends,
    // or when it lacks a name the station is reached by.
    if (ownMaterial && currentMode() == DCertificateManager::CustomMode
        && ownMaterialIsDue(materialCopy().localCertificate))
        renewOwnMaterialImpl();
    // The result is only logged: material that fails validation does not stop the start.
    if (validateCertificates())
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Certificates validated successfully";
    else
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Certificate validation failed";
}

// Fills the mode, the file names and the scrambled passwords from config.json. A missing or
// unusable file returns before any of them is set, so they keep the values they had at
// construction.
void DCertificateManagerPrivate::loadModeConfig()
{
    // A file that does not parse is moved aside and its last good version used.
    DConfigurationFile::Outcome outcome = DConfigurationFile::Outcome::Missing;
    const QJsonObject object = DConfigurationFile::readObject(configFile, &outcome);
    if (outcome == DConfigurationFile::Outcome::Missing) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: No configuration file, using defaults";
        return;
    }
    if (outcome == DConfigurationFile::Outcome::NoGoodVersion) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to parse config, moved aside: using defaults";
        return;
    }
    // Only the exact text "custom" selects the custom mode. A missing key, another type or another
    // spelling such as "Custom" leads to the default mode.
    if (object.value(c_modeKey).toString(QStringLiteral("default")) == QLatin1String("custom")) {
        setMode(DCertificateManager::CustomMode);
        // Records what the file asks for, apart from the mode in use, which initialize() may set
        // back to default when the certificates do not load.
        customConfigured = true;
        customCaFileName = fileNameFrom(object, c_caFileKey, QStringLiteral("ca.crt"));
        customP12FileName = fileNameFrom(object, c_p12FileKey, QStringLiteral("client.p12"));
        // Kept scrambled in memory and written back in the same form by saveModeConfig().
        scrambledCustomPassword = object.value(c_passwordKey).toString();
        ownMaterial = object.value(c_ownMaterialKey).toBool();
        // The fields of the station's own CA and client package are read only under this flag, as
        // saveModeConfig() writes them only under it. Both sides must change together.
        if (ownMaterial) {
            ownStationName = object.value(c_ownStationNameKey).toString();
            ownAuthorityFileName = fileNameFrom(object, c_ownAuthorityFileKey, QStringLiteral("station-ca.p12"));
            scrambledAuthorityPassword = object.value(c_ownAuthorityPasswordKey).toString();
            ownClientFileName = fileNameFrom(object, c_ownClientFileKey, QStringLiteral("station-client.p12"));
            scrambledClientPassword = object.value(c_ownClientPasswordKey).toString();
        }
    } else {
        setMode(DCertificateManager::DefaultMode);
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Loaded configuration, mode:"
                 << (currentMode() == DCertificateManager::CustomMode ? "custom" : "default");
}

bool DCertificateManagerPrivate::saveModeConfig()
{
    return saveModeConfig(currentMode());
}

// Takes the mode as an argument, so that a mode other than the current one can be written. The
// names and passwords come from the members, which must already hold what belongs to that mode.
// False means that the file was not written.
bool DCertificateManagerPrivate::saveModeConfig(CertificateMode savedMode)
{
    QJsonObject object;
    const bool custom = savedMode == DCertificateManager::CustomMode;
    object.insert(c_modeKey, custom ? QStringLiteral("custom") : QStringLiteral("default"));
    // In default mode the file holds the mode key alone. Names and passwords of custom material
    // are thereby dropped from it, though the members in memory are not touched here.
    if (custom) {
        object.insert(c_caFileKey, customCaFileName);
        object.insert(c_p12FileKey, customP12FileName);
        object.insert(c_passwordKey, scrambledCustomPassword);
        if (ownMaterial) {
            object.insert(c_ownMaterialKey, true);
            object.insert(c_ownStationNameKey, ownStationName);
            object.insert(c_ownAuthorityFileKey, ownAuthorityFileName);
            object.insert(c_ownAuthorityPasswordKey, scrambledAuthorityPassword);
            object.insert(c_ownClientFileKey, ownClientFileName);
            object.insert(c_ownClientPasswordKey, scrambledClientPassword);
        }
    }
    // The folder may not exist at the first save; mkpath() also succeeds when it is there already.
    QDir().mkpath(QFileInfo(configFile).absolutePath());

    // Whole or not at all, its last good version kept: a torn file would cost the mode at the next start.
    // It holds scrambled passwords: the station's account alone reads it.
    if (!DConfigurationFile::write(configFile, QJsonDocument(object).toJson(QJsonDocument::Indented),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to save config" << configFile;
        return false;
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Configuration saved";
    return true;
}

void DCertificateManagerPrivate::auditLog(const QString &event, const QString &details, bool flag) const
{
    // The flag marks the events a reviewer looks for first; the line is the same.
    Q_UNUSED(flag)
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager [AUDIT]:" << event << "-" << details;
}

// Copies config.json and, in custom mode, the P12 and CA files into a folder, which is created if
// needed. config.json must exist on disk, or the export fails. It stops at the first failure, and
// files copied before that stay in the folder.
bool DCertificateManagerPrivate::exportConfiguration(const QString &destinationPath) const
{
    if (!QDir(destinationPath).exists() && !QDir().mkpath(destinationPath)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to create export directory:" << destinationPath;
        return false;
    }
    if (!replaceCopy(configFile, destinationPath + QStringLiteral("/config.json"))) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to export configuration";
        return false;
    }
    if (currentMode() == DCertificateManager::CustomMode) {
        // The copies keep the names that config.json gives them, so the exported configuration
        // matches the files beside it.
        const QString p12Target = destinationPath + QLatin1Char('/') + customP12FileName;
        const QString caTarget = destinationPath + QLatin1Char('/') + customCaFileName;
        if (!replaceCopy(customP12Path(), p12Target)) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to export P12";
            return false;
        }
        if (!replaceCopy(customCaPath(), caTarget)) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to export CA";
            return false;
        }
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Configuration exported to:" << destinationPath;
    auditLog(QStringLiteral("Configuration exported"), QStringLiteral("To: %1").arg(destinationPath), false);
    return true;
}

// --- The public object.

DCertificateManager *DCertificateManager::instance()
{
    // Threads that arrive during the first call wait until the constructor, with all of
    // initialize(), has finished. Code reached from that constructor must therefore not call
    // instance(): it would wait for itself.
    std::call_once(s_instanceOnce, [] { s_instance = new DCertificateManager(nullptr); });
    return s_instance;
}

DCertificateManager::DCertificateManager(QObject *parent)
    : QObject(parent)
    , d(new DCertificateManagerPrivate(this))
{
    // Called here and not in the private constructor, so that d is already set when the start-up
    // work runs.
    d->initialize();
}

DCertificateManager::~DCertificateManager()
{
    // The private object is also a QObject child of this one. Deleting it here takes it off the
    // list of children, so the base destructor does not delete it again.
    delete d;
    d = nullptr;
}

DCertificateManager::CertificateMode DCertificateManager::mode() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::mode: null private implementation";
        return DefaultMode;
    }
    return d->currentMode();
}

bool DCertificateManager::isDefaultMode() const
{
    return mode() == DefaultMode;
}

bool DCertificateManager::isCustomMode() const
{
    return mode() == CustomMode;
}

QString DCertificateManager::customCertsPath() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::customCertsPath: null private implementation";
        return QString();
    }
    return d->customDir;
}

// Returns a stored number and does not look at the clock, so it is only as fresh as its last
// update. The -1 below is the answer without a private object.
int DCertificateManager::daysUntilExpiry() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::daysUntilExpiry: null private implementation";
        return -1;
    }
    return d->daysUntilExpiry;
}

bool DCertificateManager::hasExpiryWarning() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::hasExpiryWarning: null private implementation";
        return false;
    }
    return d->expiryWarning;
}

bool DCertificateManager::switchToCustomMode(const QString &p12FilePath, const QString &password,
                                             const QString &caFilePath)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::switchToCustomMode: null private implementation";
        return false;
    }
    return d->switchToCustomModeImpl(p12FilePath, password, caFilePath);
}

bool DCertificateManager::switchToDefaultMode(bool confirmDelete)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::switchToDefaultMode: null private implementation";
        return false;
    }
    return d->switchToDefaultModeImpl(confirmDelete);
}

// Passes true for confirmDelete without asking anyone. A caller that needs the user's consent must
// get it first or use the overload with the argument.
bool DCertificateManager::switchToDefaultMode()
{
    return switchToDefaultMode(true);
}

bool DCertificateManager::validateCACertificate(const QString &caFilePath)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::validateCACertificate: null private implementation";
        return false;
    }
    return d->validateCACertificate(caFilePath);
}

bool DCertificateManager::revalidateCertificates()
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::revalidateCertificates: null private implementation";
        return false;
    }
    return d->validateCertificates();
}

bool DCertificateManager::exportConfiguration(const QString &destinationPath)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::exportConfiguration: null private implementation";
        return false;
    }
    return d->exportConfiguration(destinationPath);
}

// Material counts as loaded only with both a certificate and its private key, since a TLS server
// cannot identify itself with one of them alone.
bool DCertificateManager::hasMaterial() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::hasMaterial: null private implementation";
        return false;
    }
    // Both tests look at one copy, so a change of material between them cannot mix the certificate
    // of one set with the key of another.
    const DCertificateMaterial material = d->materialCopy();
    return !material.localCertificate.isNull() && !material.privateKey.isNull();
}

QString DCertificateManager::materialError() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::materialError: null private implementation";
        return QStringLiteral("Internal error: null implementation");
    }
    // Held over the material and the error text together, so that the answer describes a single
    // state.
    QMutexLocker locker(&d->mutex);
    // Loaded material outweighs a recorded error. If the custom files failed at the start but the
    // default material loaded, the text set by initialize() may still be there, yet the result is
    // empty.
    if (!d->material.localCertificate.isNull() && !d->material.privateKey.isNull())
        return QString();
    return d->materialError.isEmpty() ? QStringLiteral("No TLS material is loaded") : d->materialError;
}

bool DCertificateManager::hasOwnMaterial() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::hasOwnMaterial: null private implementation";
        return false;
    }
    QMutexLocker locker(&d->mutex);
    // The flag alone is not enough: it is read from config.json and can still be set after a
    // fallback to the default mode, when other material is in use.
    return d->ownMaterial && d->mode == CustomMode && !d->material.localCertificate.isNull();
}

QSslCertificate DCertificateManager::localCertificate() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::localCertificate: null private implementation";
        return QSslCertificate();
    }
    return d->materialCopy().localCertificate;
}

QList<QSslCertificate> DCertificateManager::peerAuthorities() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::peerAuthorities: null private implementation";
        return {};
    }
    return d->peerAuthoritiesCopy();
}

QString DCertificateManager::peerAuthoritiesPath() const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::peerAuthoritiesPath: null private implementation";
        return QString();
    }
    return d->peerAuthoritiesDir;
}

bool DCertificateManager::makeOwnMaterial(const QString &stationName)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::makeOwnMaterial: null private implementation";
        return false;
    }
    return d->makeOwnMaterialImpl(stationName);
}

// Makes own material only where it replaces nobody's choice. In custom mode, nothing is made and
// the answer is whether material is loaded. The same holds when custom material that is not the
// station's own was configured but failed to load. If the station's own material was configured
// and failed to load, the mode is default and ownMaterial is set, so new material is made.
bool DCertificateManager::makeOwnMaterialWhereNone(const QString &stationName)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::makeOwnMaterialWhereNone: null private implementation";
        return false;
    }
    // Material an integrator installed is theirs, loaded or not: a failure is said, not replaced.
    if (d->currentMode() == CustomMode || (d->customMaterialConfigured() && !d->ownMaterial))
        return hasMaterial();
    // Without a name from the caller, the one stored in config.json is used again, so remade
    // material keeps the station's name.
    return d->makeOwnMaterialImpl(stationName.isEmpty() ? d->ownStationName : stationName);
}

bool DCertificateManager::renewOwnMaterial()
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::renewOwnMaterial: null private implementation";
        return false;
    }
    return d->renewOwnMaterialImpl();
}

bool DCertificateManager::exportClientPackage(const QString &folder, const QString &password, QString *error)
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::exportClientPackage: null private implementation";
        // The error pointer is optional; callers may pass null and rely on the result alone.
        if (error)
            *error = QStringLiteral("Internal error: null implementation");
        return false;
    }
    return d->exportClientPackageImpl(folder, password, error);
}

// Reads the authorities of other stations from their folder again and puts them to use without
// touching the station's own certificate or key.
void DCertificateManager::reloadPeerAuthorities()
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::reloadPeerAuthorities: null private implementation";
        return;
    }
    const QList<QSslCertificate> peers = d->readPeerAuthorities();
    {
        QMutexLocker locker(&d->mutex);
        // An unchanged list ends here, so that listeners are not told to reload for nothing.
        if (peers == d->peerAuthorities)
            return;
        d->peerAuthorities = peers;
        // Rebuilt under the same lock as the list, so no thread can see the new authorities
        // together with the old SSL configuration.
        d->sslConfiguration = DCertificateManagerPrivate::configurationFor(d->material, peers);
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: The authorities of other stations:" << peers.size();
    // Emitted after the lock is released. Directly connected slots run inside this call and may
    // ask for the new state, for instance through materialError(), which takes the same mutex.
    emit certificatesChanged();
}

bool DCertificateManager::isRoleAvailable(CertificateRole role) const
{
    // The role does not influence the answer. True does not mean that material is loaded either;
    // hasMaterial() tells that.
    Q_UNUSED(role)
    if (!d) {
        D_LOG(critical) << "DCertificateManager::isRoleAvailable: null private implementation";
        return false;
    }
    return true;
}
