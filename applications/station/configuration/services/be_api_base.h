#pragma once

#include <station/configuration/services/be_service_base.h>
#include <comm/d_certificate_manager.h>

#include <QSslConfiguration>

/*!
 * The common back-end of the REST API client and server pages: it turns the
 * service's certificate settings into the TLS configuration of the HTTP
 * client or server, either the certificate manager's built-in material or
 * the service's own PKCS#12 package and CA folder.
 *
 * The self-signed choice is not part of the configuration; callers apply
 * effectiveAllowSelfSigned() to their client or server themselves.
 */
class BeApiBase : public BeServiceBase
{
    Q_OBJECT

public:
    //! Registers the type in QML module "App" 1.0 as uncreatable, on the first call only.
    static void registerClass();

    /*!
     * The TLS configuration for \a role. Null without a certificate manager
     * and on every failure of the manager (unreadable package, wrong
     * password, no CA certificate); callers treat null as a failure.
     */
    QSslConfiguration getSslConfiguration(DCertificateManager::CertificateRole role) const;
    //! The same, with the reason of a failure in \a error (no material, a package without a password …).
    QSslConfiguration getSslConfiguration(DCertificateManager::CertificateRole role, QString *error) const;

protected:
    BeApiBase(const QString &configFileName, const QString &certificatesFolderName, QObject *parent);
};
