#pragma once

#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QVariantMap>


/*!
 * The state and work of DConnectionManager, one source file per concern:
 * - d_connection_manager.cpp: construction, the instance, the public
 *   operations and their guards;
 * - d_connection_manager_services.cpp: the metadata, the configuration
 *   files, resolution and validation;
 * - d_connection_manager_creation.cpp: the clients and servers.
 *
 * Threads: services are resolved and objects created on many threads (the
 * information server's worker, the syslog thread, the main thread). The
 * base path and the metadata are written under \c mutex and read as
 * copies; the rest is fixed at construction.
 */
class DConnectionManagerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DConnectionManagerPrivate(DConnectionManager *q);

    // --- Thread-safe readers and writers.
    QString basePath() const;
    void setBasePath(const QString &path);
    QJsonObject metadataOf(const QString &serviceName) const;

    // --- Metadata, files, resolution (d_connection_manager_services.cpp).
    bool loadServicesMetadata();
    QVariantMap loadConfigurationFile(const QString &serviceName) const;
    QVariantMap readConfigurationFile(const QString &serviceName, const QString &configFilePath) const;
    //! The same, against the base path \a base read by the caller.
    QVariantMap readConfigurationFile(const QString &base, const QString &serviceName,
                                      const QString &configFilePath) const;
    QVariantMap resolveConfiguration(const QString &serviceName, const QString &configFilePath) const;
    bool validateConfiguration(const QVariantMap &configuration, const QString &serviceName) const;
    enum class FileReading { Read, NotOpened, NotJson, NotAnObject };
    //! The JSON object of the file \a path into \a content; the parser's text into \a parseError.
    static FileReading readJsonObject(const QString &path, QVariantMap *content, QString *parseError);
    /*!
     * The password that a configuration file keeps scrambled, in clear;
     * empty for none, and empty with a critical line when \a stored is no
     * scrambled text (a file written by hand, another station's key).
     */
    static QString unscrambledPassword(const QString &stored, const QString &serviceName);
    //! "config_<service>.json" made absolute against \a base (the current directory when empty).
    static QString configurationFilePath(const QString &base, const QString &serviceName);
    /*!
     * The service's certificates folder: "<certificatesDirPath>/<folder>",
     * the folder the service pages list and copy into (the metadata's
     * "certificatesFolder", the service name without one); without a
     * certificates directory, <base>/../certificates/<service>. Absolute
     * and cleaned.
     */
    QString certificatesPath(const QString &base, const QString &serviceName) const;

    // --- Creation (d_connection_manager_creation.cpp).
    /*!
     * The service's file as a creation map with "serviceName" set, for
     * \a operation ("createClient", "createServer"); empty, logged, when
     * the name is empty or the file cannot be loaded.
     */
    QVariantMap creationMapFromFile(const QString &serviceName, const char *operation) const;
    //! Whether \a configuration names a service and suits it; logs the refusal for \a operation.
    bool admitCreationMap(const QVariantMap &configuration, const char *operation) const;
    /*!
     * The resolved configuration of an enabled service, for \a operation
     * ("createHttpClient", "createTcpServer"); empty for a disabled one
     * (silently), an empty name or a missing certificate manager (logged).
     */
    QVariantMap enabledServiceConfiguration(const QString &serviceName, const QString &configFilePath,
                                            const char *operation) const;
    /*!
     * The certificate manager's configuration of the service for \a role;
     * null, logged for \a operation, on failure, with its reason in \a error.
     */
    QSslConfiguration serviceSslConfiguration(DCertificateManager::CertificateRole role,
                                              const QVariantMap &configuration, const char *operation,
                                              QString *error = nullptr) const;
    DCommClient *createClientInternal(const QVariantMap &configuration) const;
    DCommServer *createServerInternal(const QVariantMap &configuration) const;
    DHttpClient *createHttpClient(const QString &serviceName, const QString &configFilePath) const;
    DTcpServer *createTcpServer(const QString &serviceName, QString *error) const;

    // --- What the servers made serve (d_connection_manager_creation.cpp).
    struct ServerState
    {
        QString error; //!< why no server was made; empty when one was
        QSslCertificate certificate; //!< what it presents; null when plain
    };
    //! Records \a state for \a serviceName and tells it (serverStateChanged()); a record, not a setting: any thread.
    void setServerState(const QString &serviceName, const ServerState &state) const;
    ServerState serverState(const QString &serviceName) const;
    /*!
     * Keeps \a server, made for \a serviceName on the station's own
     * material, on the certificate manager's material as it changes
     * (renewed, made again, other stations' CAs added).
     */
    void followMaterial(DTcpServer *server, const QString &serviceName) const;

    DConnectionManager *q = nullptr;
    //! Taken at construction, not owned; the certificate manager is never destroyed.
    QPointer<DCertificateManager> certificateManager;

private:
    mutable QMutex mutex;
    QString configurationBasePath;
    QJsonObject servicesMetadata;
    mutable QHash<QString, ServerState> serverStates;
};
