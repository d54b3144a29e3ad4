#include "d_certificate_manager_p.h"

#include "logging/d_utilities_log.h"

#include <QMetaEnum>

namespace {

const char *roleName(DCertificateManager::CertificateRole role)
{
    return QMetaEnum::fromType<DCertificateManager::CertificateRole>().valueToKey(role);
}

} // namespace

QSslConfiguration DCertificateManager::buildSslConfiguration(CertificateRole role,
                                                             const QVariantMap &serviceConfig) const
{
    if (!d) {
        D_LOG(critical) << "DCertificateManager::buildSslConfiguration: null private implementation";
        return QSslConfiguration();
    }
    if (!isRoleAvailable(role)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::buildSslConfiguration: Role" << roleName(role)
                     << "is not available in this build";
        return QSslConfiguration();
    }
    const bool customize = serviceConfig.value(QStringLiteral("customizeService")).toBool();
    const int tlsMode = serviceConfig.value(QStringLiteral("tlsMode")).toInt();
    if (tlsMode == 0) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::buildSslConfiguration: TLS disabled (tlsMode = 0)";
        return QSslConfiguration();
    }
    D_LOG(debug) << "[-- AI --]" << "DCertificateManager::buildSslConfiguration: role=" << roleName(role)
                 << "customizeService=" << (customize ? "true" : "false") << "tlsMode=" << tlsMode;
    if (!customize)
        return d->cachedConfiguration();

    // Configurations of a service's own container and CA folder are built elsewhere.
    D_LOG(debug) << "[-- SSL --] :"
                 << "DCertificateManager::buildSslConfiguration: customised service configurations are not built here";
    return QSslConfiguration();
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
    result.daysUntilExpiry = static_cast<int>(QDateTime::currentDateTime().daysTo(result.expiryDate));
    result.hasCertificate = true;
    result.hasPrivateKey = true;
    result.datesValid = true;
    result.isValid = true;
    return result;
}
