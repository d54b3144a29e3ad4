/*
 * Turns a PKCS#12 container into a certificate, key and chain, judges a single certificate, and
 * builds a TLS configuration from loaded material. These static helpers work on their arguments
 * alone, so candidate material can be tried before anything is installed. The readers at the end
 * are the other half: each takes the manager's mutex, copies one piece of shared state and
 * releases the lock on return.
 */
#include "d_certificate_manager_p.h"

#include <utilities/logging/d_utilities_log.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSslSocket>

bool DCertificateManagerPrivate::loadP12File(const QString &path, const QString &password,
                                             QSslCertificate *certificate, QSslKey *key,
                                             QList<QSslCertificate> *chain)
{
    D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: Attempting to load P12 file:" << path;
    D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: QFile::exists(" << path << ") ="
                        << (QFile::exists(path) ? "true" : "false");
    // Paths starting with ":/" are Qt resources; for these the log also lists what was compiled
    // in, which tells a missing resource from a container that does not open.
    if (path.startsWith(QLatin1String(":/"))) {
        const bool certificatesDirExists = QDir(QStringLiteral(":/certificates")).exists();
        D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: QRC root exists:"
                            << QDir(QStringLiteral(":/")).exists();
        D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: QRC certificates dir exists:"
                            << certificatesDirExists;
        if (certificatesDirExists)
            D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: Files in :/certificates:"
                                << QDir(QStringLiteral(":/certificates")).entryList();
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to open P12 file:" << file.errorString();
        D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: P12 file path:" << path;
        D_STATIC_LOG(debug) << "[-- Service --] :" << "DCertificateManager: QFile error:" << file.error();
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    const QByteArray passPhrase = password.toUtf8();

    // QBuffer reads through the pointer and does not own the array, so the bytes must stay alive
    // and unchanged until the import is done.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to open in-memory P12 buffer";
        return false;
    }
    QSslKey importedKey;
    QSslCertificate importedCertificate;
    QList<QSslCertificate> importedChain;
    if (!QSslCertificate::importPkcs12(&buffer, &importedKey, &importedCertificate, &importedChain, passPhrase)) {
        buffer.close();
        D_STATIC_LOG(debug) << "[-- SSL --] :"
                            << "DCertificateManager: Failed to import P12 file (wrong password or corrupt file)";
        return false;
    }
    buffer.close();
    // An import can succeed without yielding both parts, and a certificate without its key cannot
    // be presented in a handshake.
    if (importedCertificate.isNull() || importedKey.isNull()) {
        D_STATIC_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: P12 file does not contain valid certificate or key";
        return false;
    }
    // Outputs are written only after every check has passed, so a failure leaves the caller's
    // objects untouched. Each pointer may be null when that part is not wanted.
    if (certificate)
        *certificate = importedCertificate;
    if (key)
        *key = importedKey;
    if (chain)
        *chain = importedChain;
    return true;
}

// On success the error text is not cleared, so callers should read it only after a false result.
bool DCertificateManagerPrivate::isCertificateValid(const QSslCertificate &certificate, QString *error)
{
    const auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    if (certificate.isNull())
        return fail("Certificate is null");
    if (certificate.isBlacklisted())
        return fail("Certificate is blacklisted");
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime effective = certificate.effectiveDate();
    const QDateTime expiry = certificate.expiryDate();
    // Both ends are inclusive: a certificate is still accepted at the exact moment of its expiry.
    // An unreadable date is skipped in these two comparisons and refused by the last check, so a
    // certificate that starts tomorrow and has no readable expiry is reported as not yet valid.
    if (effective.isValid() && now < effective)
        return fail("Certificate not yet valid");
    if (expiry.isValid() && expiry < now)
        return fail("Certificate has expired");
    if (!effective.isValid() || !expiry.isValid())
        return fail("Certificate has invalid dates");
    return true;
}

// Takes no lock itself: rebuildSslConfiguration() and getSslConfiguration() call it while holding
// the mutex, and locking that again here would deadlock.
QSslConfiguration DCertificateManagerPrivate::configurationFor(const DCertificateMaterial &material,
                                                               const QList<QSslCertificate> &peerAuthorities)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(material.localCertificate);
    configuration.setPrivateKey(material.privateKey);
    // Merges without duplicates: material CAs A and B with peers B, C and C give A, B, C. Setting
    // the list replaces the default one, so the system's CAs are not trusted unless they are in
    // it.
    QList<QSslCertificate> authorities = material.caCertificates;
    for (const QSslCertificate &peer : peerAuthorities) {
        if (!authorities.contains(peer))
            authorities.append(peer);
    }
    configuration.setCaCertificates(authorities);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setPeerVerifyDepth(3);
    return configuration;
}

// The mode may change right after the return. Code that needs mode and material to match must read
// both under one lock, as getSslConfiguration() does, not through two readers.
DCertificateManagerPrivate::CertificateMode DCertificateManagerPrivate::currentMode() const
{
    QMutexLocker locker(&mutex);
    return mode;
}

// Returns what rebuildSslConfiguration() last stored; nothing is built here.
QSslConfiguration DCertificateManagerPrivate::cachedConfiguration() const
{
    QMutexLocker locker(&mutex);
    return sslConfiguration;
}

// Gives the other stations' CAs alone; the material's own CAs come with materialCopy().
QList<QSslCertificate> DCertificateManagerPrivate::peerAuthoritiesCopy() const
{
    QMutexLocker locker(&mutex);
    return peerAuthorities;
}

// Certificate, key and CA list leave under one lock, so a caller cannot get the certificate of one
// material with the key of another.
DCertificateMaterial DCertificateManagerPrivate::materialCopy() const
{
    QMutexLocker locker(&mutex);
    return material;
}
