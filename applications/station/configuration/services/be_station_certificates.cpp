#include <station/configuration/services/be_station_certificates.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_certificate_manager.h>
#include <comm/d_station_certificates.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QDir>
#include <QFileDevice>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int c_securityLevel = 4;

//! What the station's certificate names: this computer's name, localhost and every address it has.
DStationCertificates::Names stationNames()
{
    DStationCertificates::Names names;
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    names.stationName = configuration && !configuration->workplaceName().isEmpty() ? configuration->workplaceName()
                                                                                   : QHostInfo::localHostName();
    names.hostNames = QStringList { QHostInfo::localHostName(), QStringLiteral("localhost") };
    names.hostNames.removeDuplicates();
    names.hostNames.removeAll(QString());
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // A scoped address names one link of this computer only.
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !address.scopeId().isEmpty())
            continue;
        names.addresses.append(address.toString());
    }
    names.addresses.removeDuplicates();
    return names;
}

//! A password nobody types: the station's package is opened by the certificate manager only.
QString randomPassword()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    for (int i = 0; i < 32; ++i)
        password.append(QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]));
    return password;
}

bool writeWhole(const QString &path, const QByteArray &bytes, bool secret)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return commitSaveFile(file);
}

} // namespace

BeStationCertificates::BeStationCertificates(QObject *parent)
    : QObject(parent)
    , m_certificateManager(DCertificateManager::instance())
    , m_exportFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                         .filePath(QStringLiteral("certificates-export")))
{
    if (m_certificateManager)
        connect(m_certificateManager.data(), &DCertificateManager::modeChanged, this,
            &BeStationCertificates::ownMaterialChanged);
}

void BeStationCertificates::registerClass()
{
    static const bool registered = [] {
        qmlRegisterType<BeStationCertificates>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeStationCertificates");
        return true;
    }();
    Q_UNUSED(registered)
}

bool BeStationCertificates::hasOwnMaterial() const
{
    return m_certificateManager && m_certificateManager->isCustomMode();
}

void BeStationCertificates::setExportFolder(const QString &folder)
{
    if (folder == m_exportFolder)
        return;
    m_exportFolder = folder;
    emit exportFolderChanged();
}

int BeStationCertificates::makeOwnMaterial(const QString &clientPassword)
{
    if (clientPassword.size() < c_minimumPasswordLength)
        return finish(CePasswordTooShort);
    if (m_exportFolder.isEmpty() || !QDir().mkpath(m_exportFolder) || !QFileInfo(m_exportFolder).isWritable())
        return finish(CeFolderUnwritable);
    if (!m_certificateManager)
        return finish(CeNotInstalled);

    DStationCertificates material;
    if (!material.make(stationNames())) {
        D_LOG(critical) << "BeStationCertificates: ERROR: no material could be made:"
                        << qUtf8Printable(material.errorString());
        return finish(CeNotMade);
    }
    // The station's package passes through a folder only this user may enter.
    QTemporaryDir staging(QDir(privateRuntimeFolder()).filePath(QStringLiteral("certificates-XXXXXX")));
    const QString password = randomPassword();
    const QString package = staging.filePath(QStringLiteral("station.p12"));
    const QString authority = staging.filePath(QStringLiteral("station-ca.crt"));
    if (!staging.isValid() || !writeWhole(package, material.stationPackage(password), true)
        || !writeWhole(authority, material.caCertificatePem(), false)) {
        D_LOG(critical) << "BeStationCertificates: ERROR: the material could not be staged in" << staging.path();
        return finish(CeNotMade);
    }
    const QDir exportFolder(m_exportFolder);
    const QByteArray clientPackage = material.clientPackage(clientPassword);
    if (clientPackage.isEmpty())
        return finish(CeNotMade);
    if (!m_certificateManager->switchToCustomMode(package, password, authority))
        return finish(CeNotInstalled);
    if (!writeWhole(exportFolder.filePath(QStringLiteral("station-ca.crt")), material.caCertificatePem(), false)
        || !writeWhole(exportFolder.filePath(QStringLiteral("client.p12")), clientPackage, true)
        || !writeWhole(exportFolder.filePath(QStringLiteral("client.crt")), material.clientCertificatePem(), false))
        return finish(CeFolderUnwritable);

    D_LOG(debug) << "BeStationCertificates: the station's own certificates are installed; its CA and a client"
                   " package are in" << m_exportFolder;
    securityLog(c_securityLevel, QStringLiteral("CERTIFICATES_CHANGED"),
        QStringLiteral("The station's own TLS material was made and installed; its CA was exported to %1")
            .arg(m_exportFolder));
    return finish(CeMade);
}

int BeStationCertificates::finish(int outcome)
{
    emit finished(outcome);
    return outcome;
}
