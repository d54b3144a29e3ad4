#pragma once

#include <comm/commlib_global.h>

#include <QJsonObject>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QVariantMap>

class DCommClient;
class DCommServer;
class DConnectionManagerPrivate;
class DHttpClient;
class DTcpServer;

/*!
 * The registry of the station's four named network services
 * ("syslog_client", "mqtt_client", "api_client", "api_server"), and the
 * factory of the clients and servers that serve them.
 *
 * What it knows of each service comes from two places:
 * - the built-in metadata (c_servicesMetadataResource, read once at
 *   construction): the transports, the role, the default port and TLS mode;
 * - the service's configuration file "config_<service>.json" in
 *   configurationBasePath(), written by the service pages and read anew on
 *   every call, so a change takes effect at the next resolution.
 *
 * resolveConfiguration() merges both into one map with these keys:
 *
 * | key | value |
 * |---|---|
 * | "serviceName", "enabled", "customizeService" | as named; a disabled service resolves to the first two alone |
 * | "certificatesPath" | the service's CA folder, the one its page lists: <certificatesDirPath>/<the metadata's "certificatesFolder"> (<base>/../certificates/<service> without a certificates directory) |
 * | "tlsMode", "port" | the file's values for a customised service, else the metadata's |
 * | "serverAddress" | for services that reach a remote host; the file's for a customised one |
 * | "p12FilePath", "p12Password" | a customised service's own container (absolute) and its password in clear, when it needs one |
 * | "p12PasswordUnreadable" | true when the file's password is not in its scrambled form (written in clear): refused |
 * | "allowSelfSigned" | the file's choice for a customised TLS service, false otherwise |
 *
 * tlsMode is 0 (no TLS), 1 (TLS, only the server proves its identity) or 2
 * (mutual TLS). In every map this class hands on, "p12Password" is in
 * clear; the configuration files keep it scrambled (DPasswordCrypto), and
 * it is unscrambled once, where the file is read.
 *
 * Objects made by the create…() operations have no parent and belong to
 * the caller; they live on the calling thread. Their TLS configuration
 * comes from the certificate manager (DCertificateManager::buildSslConfiguration());
 * an object whose configuration cannot be built is never handed out.
 *
 * Every operation may be called from any thread. The first instance()
 * call must come from the main thread, or follow the first
 * DCertificateManager::instance() call there, since it asks for the
 * certificate manager.
 */
class COMMLIB_EXPORT DConnectionManager : public QObject
{
    Q_OBJECT

public:
    //! The built-in service metadata; the service pages read the same resource.
    static constexpr const char c_servicesMetadataResource[] = ":/comm/services_metadata.json";

    //! The one manager, made at the first call (once, whichever threads call) and never destroyed.
    static DConnectionManager *instance();

    ~DConnectionManager() override;

    //! The folder of the services' configuration files, taken as given.
    void setConfigurationBasePath(const QString &path);
    //! Empty until set.
    QString configurationBasePath() const;

    /*!
     * Reads the metadata resource again and replaces the held metadata;
     * false, keeping what was held, when the resource cannot be read or is
     * no JSON object.
     */
    bool loadServicesMetadata();
    //! The metadata of \a serviceName; an empty object for an unknown service.
    QJsonObject getServiceMetadata(const QString &serviceName) const;

    /*!
     * The service's configuration file in the base path, as it stands.
     * Empty, with a critical line saying why, without a base path or when
     * the file cannot be read, parsed, or is no JSON object.
     */
    QVariantMap loadConfigurationFile(const QString &serviceName) const;
    /*!
     * The file \a configFilePath when it names an existing file, else the
     * service's own file in the base path (the current directory without
     * one). A missing file gives an empty map silently (a service never
     * configured); a file that is no JSON object gives an empty map and a
     * critical line.
     */
    QVariantMap readConfigurationFile(const QString &serviceName, const QString &configFilePath = QString()) const;
    //! The merged configuration described above; \a configFilePath as for readConfigurationFile().
    QVariantMap resolveConfiguration(const QString &serviceName, const QString &configFilePath = QString()) const;

    /*!
     * Whether the creation map \a configuration suits \a serviceName: the
     * service is known, the map holds its required keys, and its
     * "protocol" (1 TCP, other non-negative values UDP, absent or negative
     * the default) is one the service accepts. Each refusal but the
     * unknown service writes a critical line.
     */
    bool validateConfiguration(const QVariantMap &configuration, const QString &serviceName) const;

    //! The resolved port; 0 for a disabled service.
    quint16 servicePort(const QString &serviceName, const QString &configFilePath = QString()) const;
    //! Whether the resolved service uses TLS; false for a disabled service.
    bool serviceUsesHttps(const QString &serviceName, const QString &configFilePath = QString()) const;

    //! Who besides its rightful peers can use a service, as it is resolved now.
    enum ServiceExposure {
        OwnMaterial = 0, //!< TLS on material of the station's own (or the service is off, or serves nothing)
        BuiltInMaterial = 1, //!< TLS on the built-in material, the same in every copy of the program
        NoTls = 2, //!< no TLS: anyone on the network
    };
    Q_ENUM(ServiceExposure)
    /*!
     * The exposure of the resolved service: NoTls when its tlsMode is 0;
     * BuiltInMaterial when it is not customised and the certificate
     * manager runs on built-in material (test programs only); OwnMaterial
     * otherwise.
     */
    ServiceExposure serviceExposure(const QString &serviceName, const QString &configFilePath = QString()) const;
    /*!
     * The warning line the station writes while a service runs exposed
     * (empty for OwnMaterial), naming \a what ("The API server"); English,
     * for the logs.
     */
    static QString exposureWarning(ServiceExposure exposure, const QString &what);

    /*!
     * A communication client from the service's configuration file, used
     * as it stands (no resolution) apart from its scrambled "p12Password",
     * which is unscrambled. The file's "enabled" is not looked at.
     */
    DCommClient *createClient(const QString &serviceName);
    /*!
     * A communication client from the creation map \a configuration:
     * "serviceName" (required), "protocol", "serverAddress", "port" (or
     * "serverPort"), and for TCP "tlsMode", "customizeService",
     * "certificatesPath", "p12FilePath", "p12Password" (in clear),
     * "autoReconnect", "maxRetries", "retryDelay", "connectionTimeout",
     * "readTimeout". UDP unless the map or the service's default says TCP.
     * A TCP client with TLS expects the Identified level for mutual TLS
     * and Encrypted otherwise. Null when the map is refused or its TLS
     * configuration cannot be built.
     */
    DCommClient *createClient(const QVariantMap &configuration);

    /*!
     * A server for the service of the server role \a serviceName, from its
     * configuration file used as it stands (apart from its scrambled
     * "p12Password", which is unscrambled), as createServer(const QVariantMap &).
     */
    DCommServer *createServer(const QString &serviceName);
    /*!
     * A server from the creation map \a configuration: "serviceName"
     * (required; a service of the server role), "port" (or "serverPort";
     * the service's default port when neither is given),
     * and "tlsMode", "customizeService", "certificatesPath", "p12FilePath",
     * "p12Password" (in clear) for its TLS. A DCommServerHttpAdapter, not
     * started, that listens on every address at that port, with the server
     * role's TLS configuration when tlsMode is not 0; client certificates
     * are verified against the service's CA list. The caller owns it. Null,
     * with a critical line, when the map is refused or its TLS configuration
     * cannot be built.
     */
    DCommServer *createServer(const QVariantMap &configuration);

    /*!
     * An HTTP client for the resolved service: its endpoint is the service
     * port, over HTTPS when tlsMode is not 0, with the service's TLS
     * configuration. A service on the station's own material tolerates a
     * host-name mismatch alone (stations reach each other by address; the
     * chain must still verify); so does a customised one whose file allows
     * self-signed peers. Trust errors are never waived: a self-signed root
     * is trusted only when the service's CA list holds it. Null, silently, for a
     * disabled service; null with a critical line on failure.
     */
    DHttpClient *createHttpClient(const QString &serviceName, const QString &configFilePath = QString());

    /*!
     * A TCP server for the resolved service (its own file in the base
     * path), with the server role's TLS configuration when tlsMode is not
     * 0; not listening yet (listen on servicePort()). Client certificates
     * are verified against the service's CA list and trust errors are
     * never waived. A server on the station's own material (not
     * customised) keeps to the certificate manager's material as it is
     * renewed or made again, for the connections it accepts from then on.
     * Null, silently, for a disabled service; null with a critical line on
     * failure, whose reason serverError() then gives (and \a error).
     */
    DTcpServer *createTcpServer(const QString &serviceName);
    DTcpServer *createTcpServer(const QString &serviceName, QString *error);

    /*!
     * Why no server could be made for \a serviceName at its last creation
     * (no material, a package that does not open …); empty when one was,
     * or none was asked for.
     */
    QString serverError(const QString &serviceName) const;
    //! The certificate the server made for \a serviceName presents now; null when plain or when none was made.
    QSslCertificate servedCertificate(const QString &serviceName) const;

signals:
    /*!
     * A server was made for \a serviceName, or could not be, or took new
     * material: serverError() and servedCertificate() tell. Emitted on the
     * thread that made or holds the server.
     */
    void serverStateChanged(const QString &serviceName);

public:

private:
    explicit DConnectionManager(QObject *parent = nullptr);

    DCommClient *createClientInternal(const QVariantMap &configuration);
    DCommServer *createServerInternal(const QVariantMap &configuration);

    friend class DConnectionManagerPrivate;
    DConnectionManagerPrivate *d = nullptr;
};
