/*
 * Turns a service's TLS settings into a QSslConfiguration by one of two routes. A service that is
 * not customized gets the certificate manager's own material, provided there is some; a customized
 * one has its mode, folder and optional package gathered into a map from which the manager builds
 * the result. The first route that cannot go on returns a null configuration, so the callers need
 * a single check.
 */
#include <station/configuration/services/be_api_base.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QMetaEnum>
#include <QQmlEngine>
#include <QVariantMap>

BeApiBase::BeApiBase(const QString &configFileName, const QString &certificatesFolderName, QObject *parent)
    : BeServiceBase(configFileName, certificatesFolderName, parent)
{
    // Only logged here: construction goes on, and getSslConfiguration() looks the manager up again
    // on each call.
    if (!certificateManager()) {
        D_LOG(debug) << "[-- SSL --] :"
                     << "BeApiBase: DCertificateManager not available (should have been set by BeServiceBase)";
    }
}

void BeApiBase::registerClass()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<BeApiBase>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeApiBase", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

QSslConfiguration BeApiBase::getSslConfiguration(DCertificateManager::CertificateRole role) const
{
    return getSslConfiguration(role, nullptr);
}

QSslConfiguration BeApiBase::getSslConfiguration(DCertificateManager::CertificateRole role, QString *error) const
{
    DCertificateManager *manager = certificateManager();
    if (!manager) {
        D_LOG(critical) << "BeApiBase::getSslConfiguration: no certificate manager available";
        if (error)
            *error = QStringLiteral("No certificate manager");
        return QSslConfiguration();
    }
    // The material is checked first so that the caller learns the reason, which the call below has
    // no parameter to report.
    if (!customizeService()) {
        if (!manager->hasMaterial()) {
            if (error)
                *error = QStringLiteral("The station has no TLS material: %1").arg(manager->materialError());
            return QSslConfiguration();
        }
        return manager->getSslConfiguration(role, false);
    }

    // The two package entries join the map only when a file name is set: three entries without a
    // package, five with one.
    QVariantMap map {
        { QStringLiteral("customizeService"), true },
        { QStringLiteral("tlsMode"), tlsMode() },
        { QStringLiteral("certificatesPath"), getCertificatesPath() },
    };
    if (!getP12FileName().isEmpty()) {
        map.insert(QStringLiteral("p12FilePath"), getP12FilePath());
        map.insert(QStringLiteral("p12Password"), getP12Password());
    }
    D_LOG(debug) << "[-- AI --]"
                 << "BeApiBase::getSslConfiguration: custom mode, role:"
                 << QMetaEnum::fromType<DCertificateManager::CertificateRole>().valueToKey(role)
                 << "certsPath:" << getCertificatesPath() << "p12:" << getP12FileName();
    return manager->buildSslConfiguration(role, map, error);
}
