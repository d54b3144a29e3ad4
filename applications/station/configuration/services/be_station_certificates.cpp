/*
 * Carries out a page's requests to make, export or import TLS material through the certificate
 * manager and turns each result into an Outcome, which finish() both emits and returns. Making and
 * exporting pass checkExport() first; importing writes no export files and needs only the manager.
 * The manager is held by a QPointer, which turns null when it is destroyed, so the getters and
 * requests test it before use.
 */
#include <station/configuration/services/be_station_certificates.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_certificate_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QStandardPaths>

namespace {

constexpr int c_securityLevel = 4;

} // namespace

// Only the path of the export folder is set here; the folder itself is created by checkExport().
BeStationCertificates::BeStationCertificates(QObject *parent)
    : QObject(parent)
    , m_certificateManager(DCertificateManager::instance())
    , m_exportFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                         .filePath(QStringLiteral("certificates-export")))
{
    if (m_certificateManager) {
        // Both manager signals end in one notifier, since ownMaterial, hasMaterial and
        // materialError are all read again on it.
        connect(m_certificateManager.data(), &DCertificateManager::modeChanged, this,
            &BeStationCertificates::ownMaterialChanged);
        connect(m_certificateManager.data(), &DCertificateManager::certificatesChanged, this,
            &BeStationCertificates::ownMaterialChanged);
    }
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
    return m_certificateManager && m_certificateManager->hasOwnMaterial();
}

bool BeStationCertificates::hasMaterial() const
{
    return m_certificateManager && m_certificateManager->hasMaterial();
}

QString BeStationCertificates::materialError() const
{
    return m_certificateManager ? m_certificateManager->materialError() : QString();
}

void BeStationCertificates::setExportFolder(const QString &folder)
{
    // The path is not examined here; an unusable one shows up as CeFolderUnwritable at the next
    // export.
    if (folder == m_exportFolder)
        return;
    m_exportFolder = folder;
    emit exportFolderChanged();
}

// Although const, this creates the export folder when it is missing. The password comes first, so
// one that is too short leaves the disk untouched: 7 characters give CePasswordTooShort, 8 go on
// to the folder.
int BeStationCertificates::checkExport(const QString &password) const
{
    if (password.size() < c_minimumPasswordLength)
        return CePasswordTooShort;
    if (m_exportFolder.isEmpty() || !QDir().mkpath(m_exportFolder) || !QFileInfo(m_exportFolder).isWritable())
        return CeFolderUnwritable;
    if (!m_certificateManager)
        return CeNotInstalled;
    // Zero cannot stand for success here because CeMade is 0; callers therefore test for >= 0.
    return -1;
}

int BeStationCertificates::makeOwnMaterial(const QString &clientPassword)
{
    // Must come before the making: new material shuts out the clients of the former CA, so a bad
    // password or folder has to be found while the old one is still in place. Passing it also
    // proves the manager is not null, which the calls below rely on.
    const int refused = checkExport(clientPassword);
    if (refused >= 0)
        return finish(refused);
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    const QString stationName = configuration ? configuration->workplaceName() : QString();
    if (!m_certificateManager->makeOwnMaterial(stationName)) {
        D_LOG(critical) << "BeStationCertificates: ERROR: no material could be made:"
                        << qUtf8Printable(m_certificateManager->materialError());
        return finish(CeNotMade);
    }
    // The new material already exists at this point and is not taken back. CeFolderUnwritable here
    // means that only the client's files failed, and exportClientPackage() can be called for them
    // again.
    if (!m_certificateManager->exportClientPackage(m_exportFolder, clientPassword))
        return finish(CeFolderUnwritable);

    D_LOG(debug) << "BeStationCertificates: the station's own certificates were made again; its CA and a client"
                   " package are in" << m_exportFolder;
    securityLog(c_securityLevel, QStringLiteral("CERTIFICATES_CHANGED"),
        QStringLiteral("The station's own TLS material was made again; its CA was exported to %1").arg(m_exportFolder));
    return finish(CeMade);
}

int BeStationCertificates::exportClientPackage(const QString &clientPassword)
{
    const int refused = checkExport(clientPassword);
    if (refused >= 0)
        return finish(refused);
    QString error;
    if (!m_certificateManager->exportClientPackage(m_exportFolder, clientPassword, &error)) {
        D_LOG(warning) << "BeStationCertificates: WARNING: no client package was exported:" << qUtf8Printable(error);
        // The manager's failure is told apart by what it holds: with own material the writing is
        // blamed, without it there was nothing to export.
        return finish(m_certificateManager->hasOwnMaterial() ? CeFolderUnwritable : CeNotMade);
    }
    securityLog(c_securityLevel, QStringLiteral("CLIENT_PACKAGE_EXPORTED"),
        QStringLiteral("The station's CA and a client package were exported to %1").arg(m_exportFolder));
    return finish(CeExported);
}

int BeStationCertificates::importClientPackage(const QString &packagePath, const QString &password, const QString &caPath)
{
    // checkExport() is not used here, so the manager needs its own test; neither the password's
    // length nor the export folder matters for an import.
    if (!m_certificateManager)
        return finish(CeNotInstalled);
    if (!m_certificateManager->switchToCustomMode(packagePath, password, caPath))
        return finish(CeNotInstalled);
    D_LOG(info) << "BeStationCertificates: INFO: the client package of a station is this installation's material";
    return finish(CeImported);
}

int BeStationCertificates::finish(int outcome)
{
    // Directly connected handlers run before the caller receives the return value.
    emit finished(outcome);
    return outcome;
}
