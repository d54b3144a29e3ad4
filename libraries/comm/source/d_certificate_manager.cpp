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

const QString c_modeKey = QStringLiteral("mode");
const QString c_caFileKey = QStringLiteral("custom_ca_file");
const QString c_p12FileKey = QStringLiteral("custom_p12_file");
const QString c_passwordKey = QStringLiteral("custom_p12_password_enc");

// config.json names files inside the custom directory; a name that would
// lead out of it is not taken.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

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
    if (sourceInfo.exists() && sourceInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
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
    validationTimer.setParent(this);
    validationTimer.setInterval(c_validationIntervalMs);
    connect(&validationTimer, &QTimer::timeout, this, &DCertificateManagerPrivate::onValidationTimerTimeout);
}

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
    loadModeConfig();

    const bool loaded = currentMode() == DCertificateManager::CustomMode ? loadCustomCertificates()
                                                                        : loadDefaultCertificates();
    if (!loaded) {
        // The file keeps naming the custom mode, so the next start tries again.
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to load certificates, falling back to default mode";
        setMode(DCertificateManager::DefaultMode);
        if (!loadDefaultCertificates())
            return;
    }
    if (validateCertificates())
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Certificates validated successfully";
    else
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Certificate validation failed";
}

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
    if (object.value(c_modeKey).toString(QStringLiteral("default")) == QLatin1String("custom")) {
        setMode(DCertificateManager::CustomMode);
        customCaFileName = fileNameFrom(object, c_caFileKey, QStringLiteral("ca.crt"));
        customP12FileName = fileNameFrom(object, c_p12FileKey, QStringLiteral("client.p12"));
        scrambledCustomPassword = object.value(c_passwordKey).toString();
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

bool DCertificateManagerPrivate::saveModeConfig(CertificateMode savedMode)
{
    QJsonObject object;
    const bool custom = savedMode == DCertificateManager::CustomMode;
    object.insert(c_modeKey, custom ? QStringLiteral("custom") : QStringLiteral("default"));
    if (custom) {
        object.insert(c_caFileKey, customCaFileName);
        object.insert(c_p12FileKey, customP12FileName);
        object.insert(c_passwordKey, scrambledCustomPassword);
    }
    QDir().mkpath(QFileInfo(configFile).absolutePath());

    // Whole or not at all, its last good version kept: a torn file would cost the mode at the next start.
    if (!DConfigurationFile::write(configFile, QJsonDocument(object).toJson(QJsonDocument::Indented))) {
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
    std::call_once(s_instanceOnce, [] { s_instance = new DCertificateManager(nullptr); });
    return s_instance;
}

DCertificateManager::DCertificateManager(QObject *parent)
    : QObject(parent)
    , d(new DCertificateManagerPrivate(this))
{
    d->initialize();
}

DCertificateManager::~DCertificateManager()
{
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

bool DCertificateManager::isRoleAvailable(CertificateRole role) const
{
    Q_UNUSED(role)
    if (!d) {
        D_LOG(critical) << "DCertificateManager::isRoleAvailable: null private implementation";
        return false;
    }
    return true;
}
