/*
 * Reads TLS material, meaning a certificate, its private key and the CA certificates, from
 * built-in resources or from files on disk, and puts it into use. Both read methods collect into a
 * local object and hand it out only when every part has loaded, so a failed load leaves the
 * material in use as it was. The load methods chain such a read with installMaterial and an audit
 * entry. installMaterial swaps the material and the SSL configuration derived from it under the
 * mutex, because readers on other threads share both.
 */
#include "d_certificate_manager_p.h"

#include <utilities/configuration/pre_configuration_management.h>
#include <comm/d_password_crypto.h>
#include <utilities/logging/d_utilities_log.h>

#include <QFile>

namespace {

//! The PEM certificates of \a file, read whole; the file is closed after.
QList<QSslCertificate> readPemCertificates(QFile &file)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    file.close();
    return certificates;
}

} // namespace

// The candidate is written in the last step, so on a false return it is still what the caller
// passed in. The label may be null; it is set before the first file is opened and so is filled
// even when loading fails.
bool DCertificateManagerPrivate::readDefaultMaterial(DCertificateMaterial *candidate, QString *label) const
{
    const bool editorOnly = PreConfiguration::getData(QStringLiteral("isEditorOnly")).toBool();
    const QString kind = editorOnly ? QStringLiteral("Editor") : QStringLiteral("HALVO");
    // Container and password are picked by the same flag so that they stay a pair; caResource
    // serves both kinds.
    const QString containerResource = editorOnly ? editorContainerResource : stationContainerResource;
    const QString passwordResource = editorOnly ? editorPasswordResource : stationPasswordResource;
    if (label)
        *label = kind;
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Runtime mode =" << kind
                 << "(isEditorOnly=" << (editorOnly ? "true" : "false") << ")";

    // The station program carries no built-in material (no key is shared by
    // two stations); a test program may link some.
    QFile passwordFile(passwordResource);
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "DCertificateManager: Failed to open" << kind << "password file:" << passwordResource << "-"
                        << passwordFile.errorString() << "(this program carries no built-in TLS material)";
        return false;
    }
    // Up to the first NUL, without the blanks around it; it lives only in this scope.
    const QByteArray bytes = passwordFile.readAll();
    passwordFile.close();
    // The cut comes before the trim: the bytes "abc \0xyz" give "abc " up to the NUL and then
    // "abc". Without a NUL indexOf returns -1 and the whole content is used.
    const QString password = QString::fromUtf8(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')))
                                 .trimmed();
    // A file of blanks only, or one that starts with a NUL, ends up empty here and is refused
    // before the container is tried.
    if (password.isEmpty()) {
        D_LOG(critical) << "DCertificateManager:" << kind << "P12 password is empty (" << passwordResource << ")";
        return false;
    }

    DCertificateMaterial loaded;
    QList<QSslCertificate> chain;
    if (!loadP12File(containerResource, password, &loaded.localCertificate, &loaded.privateKey, &chain)) {
        D_LOG(critical) << "DCertificateManager: Failed to load" << kind << "P12 file:" << containerResource;
        return false;
    }
    QFile caFile(caResource);
    if (!caFile.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "DCertificateManager: Failed to open default CA file:" << caFile.errorString();
        return false;
    }
    loaded.caCertificates = readPemCertificates(caFile);
    // fromData skips what it cannot parse and returns an empty list, so a file that opened can
    // still yield no certificate.
    if (loaded.caCertificates.isEmpty()) {
        D_LOG(critical) << "DCertificateManager: No CA certificates found in default CA file";
        return false;
    }
    // The chain packed in the built-in container joins the CA list, behind the certificates of the
    // CA file and without duplicates. A CA file with A and a chain of A and B end as A, B.
    for (const QSslCertificate &certificate : qAsConst(chain)) {
        if (!loaded.caCertificates.contains(certificate))
            loaded.caCertificates.append(certificate);
    }
    *candidate = loaded;
    return true;
}

// Loads without judging: the switching and renewing code runs checkMaterial on the result itself.
// The paths may name installed files or staged copies that are not in place yet.
bool DCertificateManagerPrivate::readCustomMaterial(const QString &p12Path, const QString &password,
                                                    const QString &caPath, DCertificateMaterial *candidate)
{
    DCertificateMaterial loaded;
    if (!loadP12File(p12Path, password, &loaded.localCertificate, &loaded.privateKey, nullptr)) {
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to load custom P12 file:" << p12Path;
        return false;
    }
    QFile caFile(caPath);
    if (!caFile.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to open custom CA file:"
                            << caFile.errorString();
        return false;
    }
    // Only the CA file is trusted; the container's own chain is not.
    loaded.caCertificates = readPemCertificates(caFile);
    if (loaded.caCertificates.isEmpty()) {
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: No CA certificates found in custom CA file";
        return false;
    }
    *candidate = loaded;
    return true;
}

bool DCertificateManagerPrivate::loadDefaultCertificates()
{
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Loading default certificates from resources";
    DCertificateMaterial candidate;
    QString label;
    if (!readDefaultMaterial(&candidate, &label))
        return false;
    installMaterial(candidate);
    auditLog(QStringLiteral("Default certificates loaded"), QStringLiteral("Using embedded %1 certificate").arg(label),
             false);
    return true;
}

bool DCertificateManagerPrivate::loadCustomCertificates()
{
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Loading custom certificates from filesystem";
    QString password;
    // With no stored password the container is opened with an empty one. When one is stored, an
    // empty result from decrypt counts as a failure, and the container is not tried at all.
    if (!scrambledCustomPassword.isEmpty()) {
        password = DPasswordCrypto::decrypt(scrambledCustomPassword, false);
        if (password.isEmpty()) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to decrypt P12 password";
            return false;
        }
    }
    DCertificateMaterial candidate;
    if (!readCustomMaterial(customP12Path(), password, customCaPath(), &candidate))
        return false;
    installMaterial(candidate);
    auditLog(QStringLiteral("Custom certificates loaded"), QStringLiteral("From: %1").arg(customDir), false);
    return true;
}

// Leaves the mode untouched, for loads that do not change it; a switch uses the overload that
// takes the new mode. Clearing materialError drops the reason of an earlier refusal once material
// is in place.
void DCertificateManagerPrivate::installMaterial(const DCertificateMaterial &newMaterial)
{
    // One step for readers on other threads: never new material beside an old configuration.
    {
        QMutexLocker locker(&mutex);
        material = newMaterial;
        sslConfiguration = configurationFor(material, peerAuthorities);
        materialError.clear();
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: SSL configuration built successfully";
}

void DCertificateManagerPrivate::installMaterial(const DCertificateMaterial &newMaterial, CertificateMode newMode)
{
    // The mode moves with its material, so that getSslConfiguration(…, true)
    // on another thread never sees custom material under the old mode.
    {
        QMutexLocker locker(&mutex);
        material = newMaterial;
        sslConfiguration = configurationFor(material, peerAuthorities);
        mode = newMode;
        materialError.clear();
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: SSL configuration built successfully";
}

void DCertificateManagerPrivate::setMode(CertificateMode newMode)
{
    QMutexLocker locker(&mutex);
    mode = newMode;
}
