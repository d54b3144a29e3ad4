#pragma once

#include <comm/commlib_global.h>

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

/*!
 * TLS material loaded from files, with one error text that says what is
 * wrong with it. The connection test checks the PKCS#12 package of a
 * mutual-TLS probe with one before it connects, so that a missing file or a
 * wrong password is reported as such rather than as a failed handshake.
 *
 * \code
 * TlsMaterial material;
 * if (!material.loadP12Package(path, storedPassword))
 *     report(material.errorString());
 * \endcode
 *
 * A plain value: it logs nothing, takes no lock and belongs to the thread
 * that uses it.
 */
class COMMLIB_EXPORT TlsMaterial
{
public:
    TlsMaterial() = default;

    /*!
     * Loads the certificate, its key and the further certificates of the
     * PKCS#12 package \a path. \a password may be the stored, scrambled form
     * (DPasswordCrypto) or the password in clear. On success the identity
     * replaces the one held, and the further certificates, when the package
     * has any, replace the CA certificates. On failure nothing changes but
     * errorString():
     * - "P12 package path is empty"
     * - "P12 package file does not exist: <path>"
     * - "Failed to open P12 package file: <the file's error text>"
     * - "Failed to import P12 package (invalid format or wrong password)"
     * - "P12 package does not contain a valid certificate"
     * - "P12 package does not contain a valid private key"
     */
    bool loadP12Package(const QString &path, const QString &password);

    //! Why the last load failed; empty after a success.
    QString errorString() const { return m_errorString; }

    QList<QSslCertificate> caCertificates() const { return m_caCertificates; }
    QSslCertificate localCertificate() const { return m_localCertificate; }
    QSslKey privateKey() const { return m_privateKey; }
    //! Whether a load put CA certificates in place.
    bool hasCaCertificates() const { return m_hasCaCertificates; }
    //! Whether a load put a certificate with its private key in place.
    bool hasClientIdentity() const { return m_hasClientIdentity; }

private:
    bool fail(const QString &error);

    QList<QSslCertificate> m_caCertificates;
    QSslCertificate m_localCertificate;
    QSslKey m_privateKey;
    QString m_errorString;
    bool m_hasCaCertificates = false;
    bool m_hasClientIdentity = false;
};
