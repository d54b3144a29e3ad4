#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace StationTest {

//! The files of one TLS identity, made by the openssl command.
struct TlsIdentity
{
    QString certificatePath; //!< PEM
    QString keyPath; //!< PEM, unencrypted (EC P-256)
    QString p12Path; //!< PKCS#12 with today's openssl defaults: certificate, key and the issuing CA
    QString p12Password;

    QSslCertificate certificate() const;
    QSslKey key() const;
};

/*!
 * TLS material for one test, made fresh in a temporary folder by the
 * openssl command, so that no private key is ever committed: a station CA,
 * a foreign CA nobody trusts, and identities signed by them.
 *
 * Every leaf certificate names DNS "localhost" and IP 127.0.0.1 and may
 * serve both as server and as client. Containers are made with openssl's
 * default algorithms (AES, PBKDF2); Qt on OpenSSL 3 refuses the legacy ones.
 * Making everything takes a few hundred milliseconds.
 */
class TestCertificates
{
public:
    TestCertificates();

    //! Whether everything was made; errorString() says what failed otherwise.
    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }

    //! The station CA, "Station Test CA", as a PEM file.
    QString caCertificatePath() const;
    QList<QSslCertificate> caCertificates() const;
    //! A second self-signed root, "Foreign Test CA", that station peers do not trust.
    QString foreignCaCertificatePath() const;
    QList<QSslCertificate> foreignCaCertificates() const;

    TlsIdentity server() const { return m_server; } //!< CN "localhost", station CA
    TlsIdentity client() const { return m_client; } //!< CN "station-client", station CA
    TlsIdentity foreignServer() const { return m_foreignServer; } //!< CN "localhost", foreign CA
    TlsIdentity foreignClient() const { return m_foreignClient; } //!< CN "foreign-client", foreign CA
    TlsIdentity expiredClient() const { return m_expiredClient; } //!< station CA, ended last year
    TlsIdentity notYetValidClient() const { return m_notYetValidClient; } //!< station CA, starts next year

    /*!
     * Another identity signed by the station CA, or by the foreign one,
     * valid from a minute ago for \a validDays days. Empty paths when
     * openssl failed; the reason is logged as a test warning.
     */
    TlsIdentity makeIdentity(const QString &commonName, int validDays, bool foreign = false) const;

    /*!
     * Like makeIdentity(), with the subject \a subject in openssl's form
     * ("/CN=first/CN=second", "/O=No Name" for none), kept as given.
     */
    TlsIdentity makeIdentityWithSubject(const QString &subject, int validDays) const;

    //! A CA certificate (PEM) signed by the station CA that ended last year.
    QString expiredCaCertificatePath() const { return m_expiredCaPath; }

    /*!
     * Writes the first certificate of the PEM file \a pemPath in DER form
     * as \a fileName in the fixture's folder; returns its path, empty when
     * openssl failed.
     */
    QString toDer(const QString &pemPath, const QString &fileName) const;

    /*!
     * A PKCS#12 container \a fileName in the fixture's folder with the
     * certificate and key of \a identity and, as further certificates, those
     * of the PEM files \a extraCertificatePaths (none when empty), under the
     * fixture's password. Empty when openssl failed.
     */
    QString makeContainer(const TlsIdentity &identity, const QStringList &extraCertificatePaths,
                          const QString &fileName) const;

    //! The password of every container the fixture makes.
    static QString containerPassword();

    /*!
     * A configuration presenting \a identity and trusting \a trusted (the
     * station CA when empty): peer verification on, TLS 1.2 or later.
     */
    QSslConfiguration configuration(const TlsIdentity &identity,
                                    const QList<QSslCertificate> &trusted = {}) const;

private:
    struct Validity;
    bool makeCa(const QString &name, const QString &commonName);
    TlsIdentity makeLeaf(const QString &name, const QString &subject, const QString &ca,
                         const Validity &validity, QString *error) const;
    bool run(const QStringList &arguments, QString *error) const;

    QTemporaryDir m_dir;
    QString m_error;
    TlsIdentity m_server;
    TlsIdentity m_client;
    TlsIdentity m_foreignServer;
    TlsIdentity m_foreignClient;
    TlsIdentity m_expiredClient;
    TlsIdentity m_notYetValidClient;
    QString m_expiredCaPath;
    mutable int m_serial = 0;
};

} // namespace StationTest
