/*
 * Builds the connection manager's clients and servers. Generic clients and servers come from a map
 * that admitCreationMap() has accepted, while HTTP clients and TCP servers start from the resolved
 * configuration of an enabled service. A failed TLS setup gives null instead of an object without
 * TLS. createTcpServer() also records the error or the certificate in serverStates, and
 * followMaterial() keeps the record and the running server in step with new certificates. The
 * objects returned have no parent and belong to the caller.
 */
#include "d_connection_manager_p.h"

#include <comm/d_certificate_manager.h>
#include <comm/d_comm_client_tcp_adapter.h>
#include <comm/d_comm_client_udp_adapter.h>
#include <comm/d_comm_server_http_adapter.h>
#include <comm/d_http_client.h>
#include <comm/d_tcp_server.h>
#include <utilities/logging/d_utilities_log.h>

#include <QHostAddress>
#include <QSslConfiguration>

#include <memory>

namespace {

//! "port" when present (even 0), else "serverPort", else 0; cut to 16 bits.
quint16 remotePort(const QVariantMap &configuration)
{
    // With port 0 and serverPort 4000 the result is 0; without port it is 4000. A value of 70000
    // comes out as 4464, which is 70000 - 65536.
    const QVariant port = configuration.contains(QStringLiteral("port"))
        ? configuration.value(QStringLiteral("port"))
        : configuration.value(QStringLiteral("serverPort"), 0);
    return static_cast<quint16>(port.toUInt());
}

//! "DConnectionManager::<operation>: <text>": the message of a step that several operations share.
QByteArray operationText(const char *operation, const char *text)
{
    // The result is a temporary, so a pointer from its constData() is valid only within the
    // statement that makes it.
    return QByteArray("DConnectionManager::") + operation + ": " + text;
}

const char *yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// An empty map is the sign of failure. A successful one always holds at least serviceName, so the
// two cannot be confused. The operation is used only for the log messages.
QVariantMap DConnectionManagerPrivate::creationMapFromFile(const QString &serviceName, const char *operation) const
{
    if (serviceName.isEmpty()) {
        D_LOG(critical) << operationText(operation, "Service name is empty").constData();
        return QVariantMap();
    }
    QVariantMap configuration = loadConfigurationFile(serviceName);
    if (configuration.isEmpty()) {
        D_LOG(critical) << operationText(operation, "Failed to load configuration for").constData()
                        << serviceName;
        return QVariantMap();
    }
    // admitCreationMap() and the steps after it know the service only from this entry; it replaces
    // a value that the file may hold under the same key.
    configuration.insert(QStringLiteral("serviceName"), serviceName);
    return configuration;
}

// Both internal creation methods pass through here before they allocate anything, so a map given
// by a caller meets the same checks as one read from a file.
bool DConnectionManagerPrivate::admitCreationMap(const QVariantMap &configuration, const char *operation) const
{
    const QString serviceName = configuration.value(QStringLiteral("serviceName")).toString();
    if (serviceName.isEmpty()) {
        D_LOG(critical) << operationText(operation, "serviceName not specified in config").constData();
        return false;
    }
    if (!validateConfiguration(configuration, serviceName)) {
        D_LOG(critical) << operationText(operation, "Configuration validation failed").constData();
        return false;
    }
    return true;
}

DCommClient *DConnectionManagerPrivate::createClientInternal(const QVariantMap &configuration) const
{
    if (!admitCreationMap(configuration, "createClientInternal"))
        return nullptr;
    const QString serviceName = configuration.value(QStringLiteral("serviceName")).toString();

    const QJsonObject metadata = metadataOf(serviceName);
    // A missing protocol reads as -1 and leaves the choice to the service's defaultProtocol. Code
    // 1 is TCP, and other codes from 0 up give UDP whatever the metadata says. A service without
    // defaultProtocol also ends at UDP when no code is given.
    const int code = configuration.value(QStringLiteral("protocol"), -1).toInt();
    const bool tcp = code == 1
        || (code < 0 && metadata.value(QStringLiteral("defaultProtocol")).toString() == QLatin1String("tcp"));
    const QString host = configuration.value(QStringLiteral("serverAddress")).toString();
    const quint16 port = remotePort(configuration);

    // A UDP client is complete at this point; the entries for TLS, reconnection and timeouts below
    // are read for TCP only.
    if (!tcp) {
        auto *udpClient = new DCommClientUdpAdapter;
        udpClient->setConnectionParameters(host, port);
        return udpClient;
    }

    // Held by a unique_ptr until it is complete: the early returns below delete it, and release()
    // hands it to the caller.
    auto tcpClient = std::make_unique<DCommClientTcpAdapter>();
    tcpClient->setConnectionParameters(host, port);

    const int mode = configuration.value(QStringLiteral("tlsMode"), 0).toInt();
    if (mode > 0) {
        const bool support = metadata.value(QStringLiteral("defaultCertificatesSupport")).toBool(false);
        const bool custom = configuration.value(QStringLiteral("customizeService"), false).toBool();
        D_LOG(debug) << "[-- AI --]" << "DConnectionManager: TLS config for" << serviceName << "- tlsMode:" << mode
                     << "- customizeService:" << yesNo(custom) << "- defaultCertificatesSupport:" << yesNo(support);
        // A copy, because the flag set below is meant for the certificate manager and the caller's
        // map stays as it is.
        QVariantMap tlsConfiguration = configuration;
        // Only when both values are false is the flag changed: the builder must not be asked for
        // default certificates that the service does not have. The other three combinations pass
        // unchanged.
        if (!support && !custom) {
            D_LOG(debug) << "[-- AI --]" << "DConnectionManager: Service" << serviceName
                         << "has no default certificates, forcing customizeService=true";
            tlsConfiguration.insert(QStringLiteral("customizeService"), true);
        }
        if (!certificateManager) {
            D_LOG(critical) << "DConnectionManager::createClientInternal: no DCertificateManager";
            return nullptr;
        }
        const QSslConfiguration sslConfiguration
            = certificateManager->buildSslConfiguration(DCertificateManager::ClientRole, tlsConfiguration);
        if (sslConfiguration.isNull())
            return nullptr; // the builder has logged why; the adapter goes with tcpClient
        tcpClient->setSslConfiguration(sslConfiguration);
        // Has to follow setSslConfiguration(), which derives a level of its own. With tlsMode 1
        // and a local certificate that level would be Identified; here it is lowered to Encrypted,
        // so the client does not demand more than the mode asks for.
        tcpClient->setExpectedSecurityLevel(mode == 2 ? DCommClient::Identified : DCommClient::Encrypted);
    }

    // Without autoReconnect the TCP client keeps its own reconnection settings, and maxRetries or
    // retryDelay alone have no effect.
    if (configuration.contains(QStringLiteral("autoReconnect"))) {
        tcpClient->setAutoReconnect(configuration.value(QStringLiteral("autoReconnect")).toBool(),
                                    configuration.value(QStringLiteral("maxRetries"), 3).toInt(),
                                    configuration.value(QStringLiteral("retryDelay"), 2000).toInt());
    }
    // Unlike the reconnection, the timeouts are set in every case, to 30000 and 0 when the map
    // does not name them.
    tcpClient->setTimeout(configuration.value(QStringLiteral("connectionTimeout"), 30000).toInt(),
                          configuration.value(QStringLiteral("readTimeout"), 0).toInt());
    return tcpClient.release();
}

DCommServer *DConnectionManagerPrivate::createServerInternal(const QVariantMap &configuration) const
{
    if (!admitCreationMap(configuration, "createServerInternal"))
        return nullptr;
    const QString serviceName = configuration.value(QStringLiteral("serviceName")).toString();
    const QJsonObject metadata = metadataOf(serviceName);
    // An unknown service has empty metadata and therefore no role, so it is refused here as well.
    if (metadata.value(QStringLiteral("role")).toString() != QLatin1String("server")) {
        D_LOG(critical) << "DConnectionManager::createServerInternal:" << serviceName << "is no server service";
        return nullptr;
    }

    // The service's server speaks HTTP on every address of the station, on
    // the service's own port unless the map names one.
    const bool portGiven
        = configuration.contains(QStringLiteral("port")) || configuration.contains(QStringLiteral("serverPort"));
    // A port named in the map wins even when it is 0. With serverPort 9000 alone the result is
    // 9000; with neither key it is the port under "default" in the metadata.
    const quint16 port = portGiven
        ? remotePort(configuration)
        : quint16(metadata.value(QStringLiteral("default")).toObject().value(QStringLiteral("port")).toInt());
    auto server = std::make_unique<DCommServerHttpAdapter>();
    server->setListenAddress(QHostAddress::Any, port);
    if (configuration.value(QStringLiteral("tlsMode"), 0).toInt() > 0) {
        if (!certificateManager) {
            D_LOG(critical) << "DConnectionManager::createServerInternal: no DCertificateManager";
            return nullptr;
        }
        // The same rule as for clients: a service without default certificates is treated as
        // customized. Setting the flag when it is already true changes nothing, so it is not
        // tested first.
        QVariantMap tlsConfiguration = configuration;
        if (!metadata.value(QStringLiteral("defaultCertificatesSupport")).toBool(false))
            tlsConfiguration.insert(QStringLiteral("customizeService"), true);
        const QSslConfiguration sslConfiguration
            = serviceSslConfiguration(DCertificateManager::ServerRole, tlsConfiguration, "createServerInternal");
        if (sslConfiguration.isNull())
            return nullptr;
        // Client certificates are verified against the service's CA list and nothing is waived.
        server->setSslConfiguration(sslConfiguration);
    }
    // The server is set up but does not listen yet; the caller can connect to its signals before
    // calling startServer().
    return server.release();
}

// The steps that createHttpClient() and createTcpServer() have in common. An empty map tells them
// to return null, either after a logged error or because the service is switched off. A missing
// "enabled" counts as switched on.
QVariantMap DConnectionManagerPrivate::enabledServiceConfiguration(const QString &serviceName,
                                                                   const QString &configFilePath,
                                                                   const char *operation) const
{
    if (serviceName.isEmpty()) {
        D_LOG(critical) << operationText(operation, "empty service name").constData();
        return QVariantMap();
    }
    // Demanded even for a service without TLS, whereas createClientInternal() asks for the manager
    // only when tlsMode is above 0.
    if (!certificateManager) {
        D_LOG(critical) << operationText(operation, "no DCertificateManager").constData();
        return QVariantMap();
    }
    const QVariantMap configuration = resolveConfiguration(serviceName, configFilePath);
    // Switching a service off is no failure: nothing is made, nothing logged.
    if (!configuration.value(QStringLiteral("enabled"), true).toBool())
        return QVariantMap();
    return configuration;
}

// certificateManager must not be null here; the callers test it beforehand. The error pointer may
// be null.
QSslConfiguration DConnectionManagerPrivate::serviceSslConfiguration(DCertificateManager::CertificateRole role,
                                                                     const QVariantMap &configuration,
                                                                     const char *operation, QString *error) const
{
    // Kept in a string of its own because the log message needs the reason even when the caller
    // gives no error pointer.
    QString reason;
    const QSslConfiguration sslConfiguration = certificateManager->buildSslConfiguration(role, configuration, &reason);
    if (sslConfiguration.isNull()) {
        D_LOG(critical) << operationText(operation, "failed to build SSL configuration for").constData()
                        << configuration.value(QStringLiteral("serviceName")).toString() << ":" << qUtf8Printable(reason);
    }
    // Written after a successful build too, so *error then holds whatever the builder has left in
    // the reason.
    if (error)
        *error = reason;
    return sslConfiguration;
}

DHttpClient *DConnectionManagerPrivate::createHttpClient(const QString &serviceName,
                                                         const QString &configFilePath) const
{
    const QVariantMap configuration = enabledServiceConfiguration(serviceName, configFilePath, "createHttpClient");
    if (configuration.isEmpty())
        return nullptr;

    auto client = std::make_unique<DHttpClient>();
    const int mode = configuration.value(QStringLiteral("tlsMode"), 0).toInt();
    // Only the port and the choice between HTTP and HTTPS are fixed here; the station to be
    // addressed is not part of the endpoint.
    client->setServiceEndpoint(static_cast<quint16>(configuration.value(QStringLiteral("port")).toUInt()), mode != 0);
    // Of the four combinations of customizeService and allowSelfSigned, only a customized service
    // without allowSelfSigned keeps the host name check.
    if (mode != 0) {
        const QSslConfiguration sslConfiguration
            = serviceSslConfiguration(DCertificateManager::ClientRole, configuration, "createHttpClient");
        if (sslConfiguration.isNull())
            return nullptr;
        client->setSslConfiguration(sslConfiguration);
        // The chain is always verified against the service's CA list, so a
        // self-signed root is accepted only when that list holds it; trust
        // errors are never waived. Stations reach each other by address,
        // which their certificates need not name: on the station's own
        // material, or when the user allowed self-signed stations, a
        // certificate that does not name the address is still accepted.
        if (!configuration.value(QStringLiteral("customizeService"), false).toBool()
            || configuration.value(QStringLiteral("allowSelfSigned"), false).toBool())
            client->setIgnoreHostNameMismatch(true);
    }
    return client.release();
}

DTcpServer *DConnectionManagerPrivate::createTcpServer(const QString &serviceName, QString *error) const
{
    const QVariantMap configuration = enabledServiceConfiguration(serviceName, QString(), "createTcpServer");
    if (configuration.isEmpty())
        return nullptr;

    auto server = std::make_unique<DTcpServer>();
    // Gets the error when TLS fails and the certificate when it succeeds; for a server without TLS
    // it stays empty.
    ServerState state;
    if (configuration.value(QStringLiteral("tlsMode"), 0).toInt() != 0) {
        const QSslConfiguration sslConfiguration
            = serviceSslConfiguration(DCertificateManager::ServerRole, configuration, "createTcpServer", &state.error);
        if (sslConfiguration.isNull()) {
            // serverError() returns an empty text when nothing is wrong, so a failure has to carry
            // some text.
            if (state.error.isEmpty())
                state.error = QStringLiteral("Its TLS configuration cannot be built");
            // The failure is recorded and announced although there is no server. It replaces the
            // state of an earlier server of the same service, whose certificate is no longer
            // returned.
            setServerState(serviceName, state);
            if (error)
                *error = state.error;
            return nullptr;
        }
        // Client certificates are verified against the service's CA list
        // and nothing is waived: a self-signed root counts only when listed.
        server->setSslConfiguration(sslConfiguration);
        // Kept for servedCertificate(), so that others can see what the server presents without
        // access to the server itself.
        state.certificate = sslConfiguration.localCertificate();
        // A customized service has certificates of its own and is not touched when the station's
        // change.
        if (!configuration.value(QStringLiteral("customizeService"), false).toBool())
            followMaterial(server.get(), serviceName);
    }
    // Recorded for a server without TLS too: the empty state then clears an error or a certificate
    // left by an earlier attempt.
    setServerState(serviceName, state);
    return server.release();
}

void DConnectionManagerPrivate::followMaterial(DTcpServer *server, const QString &serviceName) const
{
    // Delivered on the server's own thread: it takes the new material for
    // the connections it accepts from then on.
    const QPointer<DCertificateManager> manager = certificateManager;
    // A plain pointer without a guard: the private object has to outlive the server, as it does
    // with the manager that instance() makes and does not delete.
    const DConnectionManagerPrivate *self = this;
    // With the server as context object the connection ends when the server is destroyed, so the
    // captured server pointer is not used after that.
    QObject::connect(certificateManager.data(), &DCertificateManager::certificatesChanged, server,
                     [self, manager, server, serviceName] {
                         // A queued call can arrive after the certificate manager is gone, which
                         // the QPointer shows as null.
                         if (!manager)
                             return;
                         const QSslConfiguration configuration
                             = manager->getSslConfiguration(DCertificateManager::ServerRole, false);
                         // Starts without an error, so a successful change also clears an error
                         // recorded earlier.
                         ServerState state;
                         if (configuration.localCertificate().isNull()) {
                             // Nothing to present: the material in use is kept.
                             state = self->serverState(serviceName);
                         } else {
                             // The server gets the material before the record changes, so that
                             // serverStateChanged() announces a certificate already in use.
                             server->setSslConfiguration(configuration);
                             state.certificate = configuration.localCertificate();
                             D_STATIC_LOG(info) << "DConnectionManager: INFO: The server of" << serviceName
                                         << "presents the certificate of"
                                         << state.certificate.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(' '))
                                         << "valid until" << state.certificate.expiryDate().toString(Qt::ISODate)
                                         << "from now on";
                         }
                         // Also called when the old state was kept: it is written back unchanged,
                         // and listeners are told all the same.
                         self->setServerState(serviceName, state);
                     });
}

void DConnectionManagerPrivate::setServerState(const QString &serviceName, const ServerState &state) const
{
    {
        // The lock ends with this block, before the signal. A directly connected slot may call
        // serverError() or servedCertificate(), which take the same mutex and would otherwise wait
        // for it without end.
        QMutexLocker locker(&mutex);
        serverStates.insert(serviceName, state);
    }
    emit q->serverStateChanged(serviceName);
}

DConnectionManagerPrivate::ServerState DConnectionManagerPrivate::serverState(const QString &serviceName) const
{
    QMutexLocker locker(&mutex);
    // A copy made under the lock; a service without a record gives a fresh state with no error and
    // a null certificate.
    return serverStates.value(serviceName);
}
