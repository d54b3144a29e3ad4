#include <comm/d_certificate_manager.h>
#include "d_certificate_manager_p.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSslSocket>
#include <QStringList>

namespace {

const char *roleName(DCertificateManager::CertificateRole role)
{
    const char *name = QMetaEnum::fromType<DCertificateManager::CertificateRole>().valueToKey(role);
    return name ? name : "UnknownRole";
}

/*!
 * The certificates of one CA file: PEM first, and DER when the file holds
 * no PEM certificate, so that a CA exported in either form is trusted (the
 * service forms list both alike).
 */
QList<QSslCertificate> certificatesOf(const QByteArray &bytes)
{
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    return certificates;
}

} // namespace

QSslConfiguration DCertificateManager::buildSslConfiguration(CertificateRole role,
                                                             const QVariantMap &serviceConfig) const
{
    return buildSslConfiguration(role, serviceConfig, nullptr);
}

QSslConfiguration DCertificateManager::buildSslConfiguration(CertificateRole role, const QVariantMap &serviceConfig,
                                                             QString *error) const
{
    // The reason goes to the log in English and to the caller, which shows
    // it to a person, in the station's language.
    const auto fail = [error](const QString &reason, const char *id, const QStringList &values) {
        if (error)
            *error = UserText::filled(id, values);
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::buildSslConfiguration:" << qUtf8Printable(reason);
        return QSslConfiguration();
    };
    if (error)
        error->clear();
    if (!d) {
        D_LOG(critical) << "DCertificateManager::buildSslConfiguration: null private implementation";
        return QSslConfiguration();
    }
    if (!isRoleAvailable(role)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::buildSslConfiguration: Role" << roleName(role)
                     << "is not available in this build";
        return QSslConfiguration();
    }

    const bool customize = serviceConfig.value(QStringLiteral("customizeService"), false).toBool();
    const int tlsMode = serviceConfig.value(QStringLiteral("tlsMode"), 0).toInt();
    if (tlsMode == 0) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::buildSslConfiguration: TLS disabled (tlsMode = 0)";
        return QSslConfiguration();
    }
    D_LOG(debug) << "[-- AI --]" << "DCertificateManager::buildSslConfiguration: role=" << roleName(role)
                 << "customizeService=" << (customize ? "true" : "false") << "tlsMode=" << tlsMode;

    // Services that keep the station's material share the manager's
    // configuration; TLS and mutual TLS differ only in what the callers
    // demand of the peer.
    if (!customize) {
        // Without material (a program that carries none, material that did
        // not load) nothing can be served: said, never left to fail at every
        // handshake.
        if (!hasMaterial())
            //% "The station has no TLS material: %1"
            return fail(QStringLiteral("The station has no TLS material: %1").arg(materialError()),
                QT_TRID_NOOP("CertificateManager_No_material"), { materialError() });
        return d->cachedConfiguration();
    }

    const QString p12Path = serviceConfig.value(QStringLiteral("p12FilePath")).toString();
    // In clear: whoever read the service file has unscrambled it already.
    const QString p12Password = serviceConfig.value(QStringLiteral("p12Password")).toString();
    const QString certsPath = serviceConfig.value(QStringLiteral("certificatesPath")).toString();
    D_LOG(debug) << "[-- AI --]" << "DCertificateManager::buildSslConfiguration: custom mode"
                 << "- p12Path:" << (p12Path.isEmpty() ? QStringLiteral("(empty)") : p12Path)
                 << "- certsPath:" << (certsPath.isEmpty() ? QStringLiteral("(empty)") : certsPath);

    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> caCertificates;
    const bool server = role == ServerRole;
    const QString packageName = QFileInfo(p12Path).fileName();

    // A password kept in clear in the file is never taken: passwords are
    // stored scrambled only.
    if (serviceConfig.value(QStringLiteral("p12PasswordUnreadable")).toBool())
        //% "The password of the package %1 is not in its scrambled form in the service's file: a password is never kept in clear; type it on the service page"
        return fail(QStringLiteral("The password of the package %1 is not in its scrambled form in the service's file: "
                                   "a password is never kept in clear; type it on the service page")
                        .arg(packageName),
            QT_TRID_NOOP("CertificateManager_Password_in_clear"), { packageName });
    if (!p12Path.isEmpty() && !p12Password.isEmpty()) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::buildSslConfiguration: Loading P12 client certificate";
        if (!QFileInfo::exists(p12Path))
            //% "The package %1 is not in %2"
            return fail(QStringLiteral("The package %1 is not in %2").arg(packageName, QFileInfo(p12Path).absolutePath()),
                QT_TRID_NOOP("CertificateManager_Package_not_found"), { packageName, QFileInfo(p12Path).absolutePath() });
        if (!DCertificateManagerPrivate::loadP12File(p12Path, p12Password, &certificate, &key, &caCertificates)) {
            D_LOG(debug) << "[-- SSL --] :"
                         << "DCertificateManager::buildSslConfiguration: Failed to load custom P12 from params";
            //% "The package %1 does not open with its password (a wrong password, a damaged file, or a container of legacy algorithms)"
            return fail(QStringLiteral("The package %1 does not open with its password (a wrong password, a damaged "
                                       "file, or a container of legacy algorithms)")
                            .arg(packageName),
                QT_TRID_NOOP("CertificateManager_Package_does_not_open"), { packageName });
        }
    } else {
        D_LOG(debug) << "[-- AI --]" << "DCertificateManager::buildSslConfiguration: No P12 provided"
                     << "(tlsMode=" << tlsMode << ", mTLS requires P12 for client authentication)";
        // A server has nothing to present without a package; a package
        // without a pass phrase counts as none.
        if (server && p12Path.isEmpty())
            //% "No PKCS#12 package is chosen for the server"
            return fail(QStringLiteral("No PKCS#12 package is chosen for the server"),
                QT_TRID_NOOP("CertificateManager_No_server_package"), {});
        if (server)
            //% "The package %1 has no password: a package without a pass phrase counts as none"
            return fail(QStringLiteral("The package %1 has no password: a package without a pass phrase counts as none")
                            .arg(packageName),
                QT_TRID_NOOP("CertificateManager_Package_without_password"), { packageName });
    }

    if (certsPath.isEmpty()) {
        D_LOG(debug) << "[-- AI --]" << "DCertificateManager::buildSslConfiguration: No certificatesPath provided";
    } else if (!QDir(certsPath).exists()) {
        D_LOG(debug) << "[-- AI --]" << "DCertificateManager::buildSslConfiguration: certsPath directory does not exist:"
                     << certsPath;
    } else {
        // Read afresh on every call: the user may change the folder at any time.
        const QStringList names = QDir(certsPath).entryList(
            {QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer"), QStringLiteral("*.der")},
            QDir::Files, QDir::Unsorted);
        if (names.isEmpty()) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: No CA certificate files (.pem, .crt, .cer, .der) found in"
                         << certsPath;
        } else {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Found" << names.size()
                         << "CA certificate file(s) in" << certsPath;
            for (const QString &name : names) {
                const QString filePath = certsPath + QLatin1Char('/') + name;
                QFile file(filePath);
                if (!file.open(QIODevice::ReadOnly)) {
                    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: WARNING - Failed to read CA file:" << filePath;
                    continue;
                }
                const QList<QSslCertificate> certificates = certificatesOf(file.readAll());
                file.close();
                if (certificates.isEmpty()) {
                    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: WARNING - No certificates found in" << filePath;
                    continue;
                }
                caCertificates += certificates;
                D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Loaded" << certificates.size()
                             << "certificate(s) from" << filePath;
            }
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Total CA certificates loaded:" << caCertificates.size();
        }
    }

    if (caCertificates.isEmpty()) {
        D_LOG(debug) << "[-- SSL --] :"
                     << "DCertificateManager::buildSslConfiguration: WARNING - No CA certificates loaded, server verification will fail";
        // A server of mutual TLS would then refuse every client.
        if (server && tlsMode == 2) {
            //% "the service's folder"
            const QString folder = certsPath.isEmpty() ? qtTrId("CertificateManager_Service_folder") : certsPath;
            //% "No CA certificate of the clients is in %1: no client could be let in"
            return fail(QStringLiteral("No CA certificate of the clients is in %1: no client could be let in")
                            .arg(certsPath.isEmpty() ? QStringLiteral("the service's folder") : certsPath),
                QT_TRID_NOOP("CertificateManager_No_client_authority"), { folder });
        }
    }

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!certificate.isNull()) {
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
    }
    // The service trusts its own CAs only, none of the system's.
    configuration.setCaCertificates(caCertificates);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setPeerVerifyDepth(3);
    return configuration;
}

DCertificateValidationResult DCertificateManager::validateP12Certificate(const QString &p12FilePath,
                                                                         const QString &password)
{
    DCertificateValidationResult result;
    if (!d) {
        result.errorMessage = QStringLiteral("Internal error: null implementation");
        return result;
    }

    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> chain;
    if (!DCertificateManagerPrivate::loadP12File(p12FilePath, password, &certificate, &key, &chain)) {
        result.errorMessage = QStringLiteral("Failed to load P12 file (invalid file or wrong password)");
        return result;
    }
    QString error;
    if (!DCertificateManagerPrivate::isCertificateValid(certificate, &error)) {
        result.errorMessage = error;
        return result;
    }

    result.subject = certificate.subjectInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    result.issuer = certificate.issuerInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    result.expiryDate = certificate.expiryDate();
    result.daysUntilExpiry = int(QDateTime::currentDateTime().daysTo(result.expiryDate));
    result.hasCertificate = true;
    result.hasPrivateKey = true;
    result.datesValid = true;
    result.isValid = true;
    return result;
}
