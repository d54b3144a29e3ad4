#include "server_tls_policy_p.h"

#include <QSslCipher>
#include <QStringList>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>

namespace {

const QStringList c_serverCipherNames {
    // TLS 1.3
    QStringLiteral("TLS_AES_256_GCM_SHA384"),
    QStringLiteral("TLS_CHACHA20_POLY1305_SHA256"),
    QStringLiteral("TLS_AES_128_GCM_SHA256"),
    // TLS 1.2: forward secret, authenticated encryption; ECDSA keys (the station's own) and RSA (a plant's).
    QStringLiteral("ECDHE-ECDSA-AES256-GCM-SHA384"),
    QStringLiteral("ECDHE-ECDSA-CHACHA20-POLY1305"),
    QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256"),
    QStringLiteral("ECDHE-RSA-AES256-GCM-SHA384"),
    QStringLiteral("ECDHE-RSA-CHACHA20-POLY1305"),
    QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256"),
};

/*!
 * Called by OpenSSL for every connection it creates, as the connection's
 * extra data is set up: its context already holds the trusted CAs that Qt
 * put into it. A server connection that verifies its peer is given their
 * subjects as the names it sends in its certificate request.
 */
void nameAuthoritiesOfNewConnection(void *parent, void *, CRYPTO_EX_DATA *, int, long, void *)
{
    SSL *connection = static_cast<SSL *>(parent);
    if (!connection || !SSL_is_server(connection) || !(SSL_get_verify_mode(connection) & SSL_VERIFY_PEER))
        return;
    SSL_CTX *context = SSL_get_SSL_CTX(connection);
    X509_STORE *store = context ? SSL_CTX_get_cert_store(context) : nullptr;
    if (!store)
        return;
    STACK_OF(X509_NAME) *names = sk_X509_NAME_new_null();
    if (!names)
        return;
    STACK_OF(X509_OBJECT) *objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        X509 *certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        X509_NAME *name = certificate ? X509_NAME_dup(X509_get_subject_name(certificate)) : nullptr;
        if (name && sk_X509_NAME_push(names, name) <= 0)
            X509_NAME_free(name);
    }
    // The connection owns the list from here on.
    SSL_set_client_CA_list(connection, names);
}

} // namespace

namespace ServerTlsPolicy {

QList<QSslCipher> ciphers()
{
    QList<QSslCipher> ciphers;
    for (const QString &name : c_serverCipherNames) {
        const QSslCipher cipher(name);
        if (!cipher.isNull())
            ciphers.append(cipher);
    }
    return ciphers;
}

QSslConfiguration restricted(const QSslConfiguration &configuration)
{
    QSslConfiguration result = configuration;
    switch (configuration.protocol()) {
    case QSsl::TlsV1_2:
    case QSsl::TlsV1_2OrLater:
    case QSsl::TlsV1_3:
    case QSsl::TlsV1_3OrLater:
        break;
    default:
        result.setProtocol(QSsl::TlsV1_2OrLater);
        break;
    }
    result.setCiphers(ciphers());
    return result;
}

void nameTrustedAuthorities()
{
    static std::once_flag once;
    std::call_once(once, [] { SSL_get_ex_new_index(0, nullptr, &nameAuthoritiesOfNewConnection, nullptr, nullptr); });
}

} // namespace ServerTlsPolicy
