#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

class DStationCertificatesPrivate;

/*!
 * A station's own TLS material, made in one step: a certificate authority
 * of its own, the station's certificate signed by it, and a client
 * certificate, signed by it too, for the editors and plant clients that
 * talk to the station.
 *
 * The built-in material is the same in every copy of the program; material
 * made here exists nowhere else. Installed as the certificate manager's
 * custom material (DCertificateManager::switchToCustomMode()), the station
 * then presents its own certificate and trusts only clients whose
 * certificate its CA signed.
 *
 * \code
 * DStationCertificates material;
 * if (!material.make({ "ST-12", { "st-12.plant", "localhost" }, { "10.0.3.12", "127.0.0.1" } }))
 *     report(material.errorString());
 * write("station.p12", material.stationPackage(password));   // for the certificate manager
 * write("station-ca.crt", material.caCertificatePem());      // for every client
 * write("client.p12", material.clientPackage(exportPassword));
 * \endcode
 *
 * Keys are EC P-256 and signatures SHA-256; packages are PKCS#12 with
 * AES-256 and PBKDF2, which Qt on OpenSSL 3 reads. The CA's own key is
 * never handed out: new certificates mean new material. The material lives
 * in memory only, as long as the object; a plain value of one thread.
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

    static constexpr int c_defaultValidityDays = 3650;

    DStationCertificates();
    ~DStationCertificates();
    DStationCertificates(const DStationCertificates &) = delete;
    DStationCertificates &operator=(const DStationCertificates &) = delete;

    //! Makes the CA, the station's and the client's certificates and keys; false with errorString() on failure.
    bool make(const Names &names, int validityDays = c_defaultValidityDays);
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

private:
    std::unique_ptr<DStationCertificatesPrivate> d;
};
