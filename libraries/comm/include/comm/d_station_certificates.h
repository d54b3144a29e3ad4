#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

class DStationCertificatesPrivate;

/*!
 * A station's own TLS material: a certificate authority of its own, the
 * station's certificate signed by it, and a client certificate, signed by
 * it too, for the editors, plant clients and other stations that talk to
 * the station.
 *
 * Material made here exists nowhere else: every station makes its own, as
 * a computer makes its SSH host keys. Installed as the certificate
 * manager's custom material (DCertificateManager::makeOwnMaterial()), the
 * station then presents its own certificate and trusts only clients whose
 * certificate its CA signed.
 *
 * \code
 * DStationCertificates material;
 * if (!material.make(DStationCertificates::namesOfThisComputer("ST-12")))
 *     report(material.errorString());
 * write("station.p12", material.stationPackage(password));   // for the certificate manager
 * write("station-ca.crt", material.caCertificatePem());      // for every client
 * write("client.p12", material.clientPackage(exportPassword));
 * write("station-ca.p12", material.authorityPackage(caPassword)); // to renew, kept by the station only
 * \endcode
 *
 * The station's and the client's certificates run c_defaultValidityDays
 * (two years), a span a plant can renew; the CA runs
 * c_defaultAuthorityValidityDays, so that renewing the station's
 * certificates (loadAuthority(), then issue()) changes nothing for the
 * clients that trust the CA. The CA's key leaves the object only in
 * authorityPackage(), for the station itself.
 *
 * Keys are EC P-256 and signatures SHA-256; packages are PKCS#12 with
 * AES-256 and PBKDF2, which Qt on OpenSSL 3 reads. The material lives in
 * memory only, as long as the object; a plain value of one thread.
 */
class COMMLIB_EXPORT DStationCertificates
{
public:
    //! The names the station's certificate carries.
    struct Names
    {
        //! The common name of the CA ("<name> CA") and of the station's certificate.
        QString stationName;
        //! DNS names of the station's certificate.
        QStringList hostNames;
        //! IP addresses of the station's certificate, as text.
        QStringList addresses;
    };

    static constexpr int c_defaultValidityDays = 730;
    static constexpr int c_defaultAuthorityValidityDays = 3650;

    DStationCertificates();
    ~DStationCertificates();
    DStationCertificates(const DStationCertificates &) = delete;
    DStationCertificates &operator=(const DStationCertificates &) = delete;

    /*!
     * What a station's certificate names on this computer: \a stationName
     * (the host name when empty), the host name, its name in the local
     * domain when one is set, "localhost", every address of the computer
     * but link-local IPv6 ones, and \a extraNames (DNS names or addresses
     * an integrator adds: the names the plant's clients use). No name is
     * looked up.
     */
    static Names namesOfThisComputer(const QString &stationName, const QStringList &extraNames = {});

    //! Makes a new CA, the station's and the client's certificates and keys; false with errorString() on failure.
    bool make(const Names &names, int validityDays = c_defaultValidityDays,
              int authorityValidityDays = c_defaultAuthorityValidityDays);
    /*!
     * Takes the CA of \a package (authorityPackage() of earlier material),
     * opened with \a password, for issue(); the station's and the client's
     * certificates are gone until then.
     */
    bool loadAuthority(const QByteArray &package, const QString &password);
    //! New certificates of the station and the client under the CA held, for \a names.
    bool issue(const Names &names, int validityDays = c_defaultValidityDays);
    QString errorString() const;

    QSslCertificate caCertificate() const;
    QSslCertificate stationCertificate() const;
    QSslCertificate clientCertificate() const;
    //! The CA's certificate in PEM form, what clients trust.
    QByteArray caCertificatePem() const;
    //! The client's certificate in PEM form.
    QByteArray clientCertificatePem() const;
    /*!
     * The station's certificate, its key and the CA as a PKCS#12 package
     * protected by \a password; empty before make() or on failure.
     */
    QByteArray stationPackage(const QString &password) const;
    //! The client's certificate, its key and the CA, as stationPackage() makes it.
    QByteArray clientPackage(const QString &password) const;
    //! The CA's certificate and key as a PKCS#12 package; empty without them.
    QByteArray authorityPackage(const QString &password) const;

    /*!
     * The PKCS#12 package \a package, opened with \a password, made again
     * under \a newPassword with the same certificate, key and further
     * certificates; empty when it does not open.
     */
    static QByteArray repackage(const QByteArray &package, const QString &password, const QString &newPassword);

private:
    std::unique_ptr<DStationCertificatesPrivate> d;
};
