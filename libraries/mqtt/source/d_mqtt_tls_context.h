#pragma once

#include <QString>

#include <memory>

class QSslConfiguration;
typedef struct ssl_ctx_st SSL_CTX;

struct DSslContextDeleter
{
    void operator()(SSL_CTX *context) const;
};
using DSslContextPointer = std::unique_ptr<SSL_CTX, DSslContextDeleter>;

/*!
 * Builds the OpenSSL client context of one MQTT connection from a Qt TLS
 * configuration, all in memory: trusted CAs (the system's when the
 * configuration holds none), the local certificate with its chain and the
 * private key, peer verification with the broker's name or address checked
 * against \a host, and TLS 1.2 at least. No key or certificate is written
 * to a file on the way.
 *
 * Returns null and sets \a error when a part of the configuration is refused.
 */
DSslContextPointer makeMqttSslContext(const QSslConfiguration &configuration, const QString &host, QString *error);
