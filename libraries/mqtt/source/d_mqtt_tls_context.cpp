#include "d_mqtt_tls_context.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

struct X509Deleter
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using X509Pointer = std::unique_ptr<X509, X509Deleter>;

struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};

struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};

//! The reason OpenSSL gave last, emptying its error queue.
QString openSslReason()
{
    QString reason;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = QString::fromLatin1(text);
    }
    return reason.isEmpty() ? QStringLiteral("unknown reason") : reason;
}

X509Pointer toX509(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    return X509Pointer(d2i_X509(nullptr, &data, der.size()));
}

int minimumVersion(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_3:
    case QSsl::TlsV1_3OrLater:
        return TLS1_3_VERSION;
    default:
        // Nothing older than TLS 1.2 is offered to a broker, whatever the
        // configuration allows.
        return TLS1_2_VERSION;
    }
}

bool fail(QString *error, const QString &what)
{
    *error = what + QStringLiteral(": ") + openSslReason();
    return false;
}

bool addTrust(SSL_CTX *context, const QSslConfiguration &configuration, QString *error)
{
    const QList<QSslCertificate> authorities = configuration.caCertificates();
    if (authorities.isEmpty()) {
        if (SSL_CTX_set_default_verify_paths(context) != 1)
            return fail(error, QStringLiteral("cannot load the system's CA certificates"));
        return true;
    }
    X509_STORE *store = SSL_CTX_get_cert_store(context);
    for (const QSslCertificate &authority : authorities) {
        const X509Pointer certificate = toX509(authority);
        if (!certificate || X509_STORE_add_cert(store, certificate.get()) != 1)
            return fail(error, QStringLiteral("CA certificate refused"));
    }
    return true;
}

bool addIdentity(SSL_CTX *context, const QSslConfiguration &configuration, QString *error)
{
    const QList<QSslCertificate> chain = configuration.localCertificateChain();
    const QSslCertificate local = configuration.localCertificate();
    if (local.isNull())
        return true;
    const X509Pointer certificate = toX509(local);
    if (!certificate || SSL_CTX_use_certificate(context, certificate.get()) != 1)
        return fail(error, QStringLiteral("client certificate refused"));
    for (int i = 1; i < chain.size(); ++i) {
        const X509Pointer link = toX509(chain.at(i));
        if (!link || SSL_CTX_add1_chain_cert(context, link.get()) != 1)
            return fail(error, QStringLiteral("certificate of the client chain refused"));
    }

    const QSslKey key = configuration.privateKey();
    if (key.isNull()) {
        *error = QStringLiteral("the client certificate has no private key");
        return false;
    }
    // The key travels from Qt to OpenSSL through memory only; the copy is
    // wiped as soon as OpenSSL holds its own.
    QByteArray pem = key.toPem();
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    std::unique_ptr<EVP_PKEY, KeyDeleter> privateKey(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    pem.fill('\0');
    if (!privateKey || SSL_CTX_use_PrivateKey(context, privateKey.get()) != 1)
        return fail(error, QStringLiteral("private key refused"));
    if (SSL_CTX_check_private_key(context) != 1)
        return fail(error, QStringLiteral("the private key does not match the client certificate"));
    return true;
}

bool setPeerVerification(SSL_CTX *context, const QSslConfiguration &configuration, const QString &host, QString *error)
{
    if (configuration.peerVerifyMode() == QSslSocket::VerifyNone) {
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
        return true;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    const QString &expected = host;
    X509_VERIFY_PARAM *parameters = SSL_CTX_get0_param(context);
    const QByteArray name = expected.toUtf8();
    const bool isAddress = !QHostAddress(expected).isNull();
    const int accepted = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(parameters, name.constData())
                                   : X509_VERIFY_PARAM_set1_host(parameters, name.constData(), name.size());
    if (accepted != 1)
        return fail(error, QStringLiteral("cannot check the broker's name \"%1\"").arg(expected));
    return true;
}

} // namespace

void DSslContextDeleter::operator()(SSL_CTX *context) const
{
    SSL_CTX_free(context);
}

DSslContextPointer makeMqttSslContext(const QSslConfiguration &configuration, const QString &host, QString *error)
{
    ERR_clear_error();
    DSslContextPointer context(SSL_CTX_new(TLS_client_method()));
    if (!context) {
        fail(error, QStringLiteral("cannot create a TLS context"));
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context.get(), minimumVersion(configuration.protocol()));
    if (!addTrust(context.get(), configuration, error) || !addIdentity(context.get(), configuration, error)
        || !setPeerVerification(context.get(), configuration, host, error))
        return nullptr;
    return context;
}
