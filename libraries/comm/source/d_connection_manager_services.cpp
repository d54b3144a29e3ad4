#include "d_connection_manager_p.h"
#include <utilities/io/d_configuration_file.h>
#include <utilities/json/json_tools.h>

#include <comm/d_password_crypto.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>

namespace {

const QString c_serviceName = QStringLiteral("serviceName");
const QString c_enabled = QStringLiteral("enabled");
const QString c_customizeService = QStringLiteral("customizeService");
const QString c_certificatesPath = QStringLiteral("certificatesPath");
const QString c_tlsMode = QStringLiteral("tlsMode");
const QString c_port = QStringLiteral("port");
const QString c_serverAddress = QStringLiteral("serverAddress");
const QString c_p12FilePath = QStringLiteral("p12FilePath");
const QString c_p12Password = QStringLiteral("p12Password");
const QString c_allowSelfSigned = QStringLiteral("allowSelfSigned");
const QString c_protocol = QStringLiteral("protocol");

//! The file's value under \a key, else the default's, else 0.
int fileOrDefault(const QVariantMap &file, const QJsonObject &defaults, const QString &key)
{
    if (file.contains(key))
        return file.value(key).toInt();
    return defaults.value(key).toInt(0);
}

} // namespace

DConnectionManagerPrivate::FileReading DConnectionManagerPrivate::readJsonObject(const QString &path,
                                                                                  QVariantMap *content,
                                                                                  QString *parseError)
{
    // A file that does not parse is moved aside and its last good version
    // used: never read as empty and then written over.
    const DConfigurationFile::Reading reading = DConfigurationFile::read(path);
    switch (reading.outcome) {
    case DConfigurationFile::Outcome::Read:
    case DConfigurationFile::Outcome::RestoredLastGood:
        *content = JsonTools::parseDocument(reading.contents).object().toVariantMap();
        return FileReading::Read;
    case DConfigurationFile::Outcome::NoGoodVersion:
        *parseError = QStringLiteral("no JSON object; moved aside, without a good version");
        return FileReading::NotJson;
    case DConfigurationFile::Outcome::Missing:
        break;
    }
    return FileReading::NotOpened;
}

QString DConnectionManagerPrivate::unscrambledPassword(const QString &stored, const QString &serviceName)
{
    if (stored.isEmpty())
        return QString();
    const QString password = DPasswordCrypto::decrypt(stored, false);
    if (password.isEmpty())
        D_STATIC_LOG(critical) << "DConnectionManager: Cannot unscramble the container password of service"
                               << serviceName;
    return password;
}

QString DConnectionManagerPrivate::configurationFilePath(const QString &base, const QString &serviceName)
{
    return QDir(base).absoluteFilePath(QStringLiteral("config_%1.json").arg(serviceName));
}

QString DConnectionManagerPrivate::certificatesPath(const QString &base, const QString &serviceName) const
{
    // One folder for the service page and the service: the page lists and
    // copies into the station's certificates directory.
    const QString directory = PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString();
    if (!directory.isEmpty()) {
        const QString folder = metadataOf(serviceName).value(QStringLiteral("certificatesFolder")).toString(serviceName);
        return QDir::cleanPath(QFileInfo(QDir(directory).filePath(folder)).absoluteFilePath());
    }
    const QString certificatesRoot = QFileInfo(QDir(base).filePath(QStringLiteral("../certificates"))).absoluteFilePath();
    return QDir::cleanPath(QDir(certificatesRoot).filePath(serviceName));
}

bool DConnectionManagerPrivate::loadServicesMetadata()
{
    QFile file(QString::fromLatin1(DConnectionManager::c_servicesMetadataResource));
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "DConnectionManager: Cannot open services_metadata.json from resources";
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        D_LOG(critical) << "DConnectionManager: JSON parse error in services_metadata.json:"
                        << error.errorString();
        return false;
    }
    if (!document.isObject()) {
        D_LOG(critical) << "DConnectionManager: services_metadata.json is not an object";
        return false;
    }
    QMutexLocker locker(&mutex);
    servicesMetadata = document.object();
    return true;
}

QVariantMap DConnectionManagerPrivate::loadConfigurationFile(const QString &serviceName) const
{
    const QString base = basePath();
    if (base.isEmpty()) {
        D_LOG(critical) << "DConnectionManager: Configuration base path not set";
        return QVariantMap();
    }
    const QString path = configurationFilePath(base, serviceName);
    QVariantMap content;
    QString error;
    switch (readJsonObject(path, &content, &error)) {
    case FileReading::Read:
        break;
    case FileReading::NotOpened:
        D_LOG(critical) << "DConnectionManager: Cannot open configuration file" << path;
        break;
    case FileReading::NotJson:
        D_LOG(critical) << "DConnectionManager: JSON parse error in" << path << ":" << error;
        break;
    case FileReading::NotAnObject:
        D_LOG(critical) << "DConnectionManager: Invalid JSON format in" << path;
        break;
    }
    return content;
}

QVariantMap DConnectionManagerPrivate::readConfigurationFile(const QString &serviceName,
                                                             const QString &configFilePath) const
{
    return readConfigurationFile(basePath(), serviceName, configFilePath);
}

QVariantMap DConnectionManagerPrivate::readConfigurationFile(const QString &base, const QString &serviceName,
                                                             const QString &configFilePath) const
{
    // A folder at the named path is no configuration file either.
    const QString path = !configFilePath.isEmpty() && QFileInfo(configFilePath).isFile()
        ? configFilePath
        : configurationFilePath(base, serviceName);
    QVariantMap content;
    QString error;
    switch (readJsonObject(path, &content, &error)) {
    case FileReading::Read:
    case FileReading::NotOpened: // a service that was never configured has no file: no error
        break;
    case FileReading::NotJson:
        D_LOG(critical) << "DConnectionManager: Invalid JSON in" << path << ":" << error;
        break;
    case FileReading::NotAnObject:
        D_LOG(critical) << "DConnectionManager: Invalid JSON in" << path << ":" << "the document is not an object";
        break;
    }
    return content;
}

QVariantMap DConnectionManagerPrivate::resolveConfiguration(const QString &serviceName,
                                                            const QString &configFilePath) const
{
    const QJsonObject metadata = metadataOf(serviceName);
    const QJsonObject defaults = metadata.value(QStringLiteral("default")).toObject();
    // One reading of the base path for the file and the certificates
    // folder alike, so that a resolution never mixes two base paths.
    const QString base = basePath();
    const QVariantMap file = readConfigurationFile(base, serviceName, configFilePath);

    QVariantMap result;
    result.insert(c_serviceName, serviceName);
    const bool enabled = file.value(c_enabled, true).toBool();
    result.insert(c_enabled, enabled);
    if (!enabled)
        return result;

    const bool custom = file.value(c_customizeService, false).toBool();
    result.insert(c_customizeService, custom);
    const QString certificatesFolder = certificatesPath(base, serviceName);
    result.insert(c_certificatesPath, certificatesFolder);
    const bool usesServerAddress = metadata.value(QStringLiteral("usesServerAddress")).toBool();

    if (!custom) {
        // The file's tlsMode, port and serverAddress belong to the customised form only.
        result.insert(c_tlsMode, defaults.value(c_tlsMode).toInt(0));
        result.insert(c_port, defaults.value(c_port).toInt(0));
        if (usesServerAddress)
            result.insert(c_serverAddress, QString());
    } else {
        result.insert(c_tlsMode, fileOrDefault(file, defaults, c_tlsMode));
        result.insert(c_port, fileOrDefault(file, defaults, c_port));
        if (usesServerAddress)
            result.insert(c_serverAddress, file.value(c_serverAddress).toString());

        const int mode = result.value(c_tlsMode).toInt();
        const bool server = metadata.value(QStringLiteral("role")).toString() == QLatin1String("server");
        // A server always proves its identity under TLS; a client only under mutual TLS.
        const bool needsOwnContainer = server ? mode != 0 : mode == 2;
        if (needsOwnContainer) {
            const QString containerPath = file.value(c_p12FilePath).toString();
            if (!containerPath.isEmpty())
                result.insert(c_p12FilePath, QDir(certificatesFolder).absoluteFilePath(containerPath));
            const QString stored = file.value(c_p12Password).toString();
            const QString password = unscrambledPassword(stored, serviceName);
            if (!password.isEmpty())
                result.insert(c_p12Password, password);
            else if (!stored.isEmpty())
                // A password in clear is never taken; the builder says so.
                result.insert(QStringLiteral("p12PasswordUnreadable"), true);
        }
    }

    // Self-made roots are trusted only where the user chose so for a
    // customised TLS service; the station's own material always verifies
    // its peers against its CA list.
    const int mode = result.value(c_tlsMode).toInt();
    result.insert(c_allowSelfSigned, mode != 0 && custom && file.value(c_allowSelfSigned, false).toBool());

    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (it.key() != c_port && it.key() != c_tlsMode && !result.contains(it.key()))
            result.insert(it.key(), it.value().toVariant());
    }
    // The container keys are resolution's own: the file's raw values (a
    // relative path, a scrambled password) never reach the map.
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        if (it.key() != c_p12FilePath && it.key() != c_p12Password && !result.contains(it.key()))
            result.insert(it.key(), it.value());
    }
    return result;
}

bool DConnectionManagerPrivate::validateConfiguration(const QVariantMap &configuration,
                                                      const QString &serviceName) const
{
    const QJsonObject metadata = metadataOf(serviceName);
    if (metadata.isEmpty())
        return false;
    const QJsonArray required = metadata.value(QStringLiteral("requiredParams")).toArray();
    for (const QJsonValue &name : required) {
        if (!configuration.contains(name.toString())) {
            D_LOG(critical) << "DConnectionManager: Missing required parameter" << name.toString() << "for service"
                            << serviceName;
            return false;
        }
    }
    const int code = configuration.value(c_protocol, -1).toInt();
    if (code < 0)
        return true;
    const QString protocol = code == 1 ? QStringLiteral("tcp") : QStringLiteral("udp");
    if (metadata.value(QStringLiteral("protocols")).toArray().contains(protocol))
        return true;
    D_LOG(critical) << "DConnectionManager: Protocol" << protocol << "not supported for service" << serviceName;
    return false;
}
