/*
 * Makes a station's certificates with OpenSSL: a self-signed CA and, signed by it, one certificate
 * for the station and one for its client, each with its own key. make() creates a new CA and
 * loadAuthority() reads one from a PKCS#12 package; issue() then signs the other two and can be
 * repeated with the same CA. All results live in one private object, which make() and
 * loadAuthority() replace as a whole. The getters export from it as Qt certificates, PEM or
 * PKCS#12 and give an empty result for what has not been made. Functions that return false leave
 * the reason in errorString().
 */
#include <comm/d_station_certificates.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// With these deleters a unique_ptr releases its OpenSSL object on every path, which the many early
// returns below rely on.
struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

//! The last error of OpenSSL's queue, for errorString().
QString openSslError(const QString &what)
{
    // Takes the earliest queued error, usually the one closest to the cause, and drops the rest,
    // so that a later failure is not explained by an old entry.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + QStringLiteral(": ") + QString::fromLatin1(text);
}

// A new elliptic curve key on P-256, null on failure; the reason then waits in OpenSSL's queue for
// openSslError().
Key newKey()
{
    return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

QByteArray contents(BIO *bio)
{
    char *data = nullptr;
    // The pointer leads into the BIO's own memory, so the bytes are copied out before the caller
    // frees it.
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, int(size)) : QByteArray();
}

QByteArray pemOf(X509 *certificate)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        return QByteArray();
    return contents(bio.get());
}

// The value is written in the syntax of OpenSSL's configuration files, for example
// "critical,CA:FALSE". An extension that depends on the issuer or subject finds them through the
// context.
bool addExtension(X509 *certificate, X509V3_CTX *context, int nid, const QByteArray &value)
{
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.constData());
    if (!extension)
        return false;
    // The certificate receives a copy, so the extension made here is freed whether or not adding
    // it worked. Position -1 appends.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// What makeCertificate() is to write. Host names and addresses are used only when authority is
// false. The validity counts from the moment of making: 30 days end 2,592,000 seconds later.
struct CertificateRequest
{
    QString commonName;
    bool authority = false;
    QStringList hostNames;
    QStringList addresses;
    int validityDays = DStationCertificates::c_defaultValidityDays;
};

struct Pkcs12Deleter
{
    void operator()(PKCS12 *package) const { PKCS12_free(package); }
};
using Package = std::unique_ptr<PKCS12, Pkcs12Deleter>;

/*!
 * A certificate of \a key for \a request, signed by \a issuerKey under the
 * name of \a issuer, or by itself when \a issuer is null.
 */
Certificate makeCertificate(const CertificateRequest &request, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey)
{
    Certificate certificate(X509_new());
    // The version field counts from zero: 2 stands for X.509 version 3, the one that allows
    // extensions.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1)
        return nullptr;
    // A random serial number of 128 bits, positive.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    // Clears the top bit, which DER reads as the sign: a first byte of 0xF3 becomes 0x73, and the
    // number needs no extra leading byte.
    serial[0] &= 0x7F;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    // The number is written into the serial field the certificate already owns. The returned
    // pointer is that same field and must not be freed here.
    ASN1_INTEGER *serialNumber = number ? BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())) : nullptr;
    BN_free(number);
    if (!serialNumber)
        return nullptr;
    // Valid from an hour ago, for clocks of the plant that are a little behind.
    if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), long(request.validityDays) * 24 * 3600)
        || X509_set_pubkey(certificate.get(), key) != 1)
        return nullptr;

    X509_NAME *name = X509_get_subject_name(certificate.get());
    const QByteArray commonName = request.commonName.toUtf8();
    // The first -1 lets OpenSSL measure the text up to its end. OpenSSL accepts 1 to 64 characters
    // for a common name, and the suffixes added by the callers count: with " client" appended, a
    // station name may have at most 57.
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0)
        != 1)
        return nullptr;
    // Without an issuer the certificate names itself, as a self-signed one must.
    if (X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name) != 1)
        return nullptr;

    X509V3_CTX context;
    // The "hash" and "keyid" values below are worked out from this context: the first from the
    // subject's public key, the second from the issuer's subject key identifier. The public key
    // must therefore be set already, and the CA needs its own identifier, which is why that
    // extension is added to every certificate.
    X509V3_set_ctx(&context, issuer ? issuer : certificate.get(), certificate.get(), nullptr, nullptr, 0);
    bool extended = addExtension(certificate.get(), &context, NID_subject_key_identifier, "hash");
    // pathlen:0 lets this CA sign end certificates but no further CA beneath it.
    if (request.authority) {
        extended = extended && addExtension(certificate.get(), &context, NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
            && addExtension(certificate.get(), &context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // One certificate serves a station both ways: it is a server and, to other stations, a client.
        extended = extended && addExtension(certificate.get(), &context, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(certificate.get(), &context, NID_key_usage, "critical,digitalSignature,keyAgreement")
            && addExtension(certificate.get(), &context, NID_ext_key_usage, "serverAuth,clientAuth")
            && addExtension(certificate.get(), &context, NID_authority_key_identifier, "keyid:always");
        QStringList alternatives;
        for (const QString &host : request.hostNames)
            alternatives.append(QStringLiteral("DNS:") + host);
        for (const QString &address : request.addresses)
            alternatives.append(QStringLiteral("IP:") + address);
        if (!alternatives.isEmpty())
            extended = extended
                && addExtension(certificate.get(), &context, NID_subject_alt_name,
                    alternatives.join(QLatin1Char(',')).toUtf8());
    }
    // Signing comes last because the signature covers everything set above. X509_sign() returns
    // the signature's size, so success is any value above zero.
    if (!extended || X509_sign(certificate.get(), issuerKey, EVP_sha256()) <= 0)
        return nullptr;
    return certificate;
}

// Packs the certificate with its key, and the CA's certificate beside them so that the receiver
// has the whole chain. The result is empty when the certificate or key has not been made.
QByteArray packageOf(X509 *certificate, EVP_PKEY *key, X509 *authority, const QString &password, const QString &name)
{
    if (!certificate || !key)
        return QByteArray();
    STACK_OF(X509) *chain = sk_X509_new_null();
    if (!chain || sk_X509_push(chain, authority) <= 0) {
        sk_X509_free(chain);
        return QByteArray();
    }
    const QByteArray passphrase = password.toUtf8();
    const QByteArray friendlyName = name.toUtf8();
    // Key and certificates are both encrypted with AES-256 under a key derived from the password.
    PKCS12 *package = PKCS12_create(passphrase.constData(), friendlyName.constData(), key, certificate, chain,
        NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, PKCS12_DEFAULT_ITER, 0);
    // Frees the stack alone; the CA's certificate in it still belongs to the caller.
    sk_X509_free(chain);
    if (!package)
        return QByteArray();
    Bio bio(BIO_new(BIO_s_mem()));
    const bool written = bio && i2d_PKCS12_bio(bio.get(), package) == 1;
    PKCS12_free(package);
    return written ? contents(bio.get()) : QByteArray();
}

/*!
 * The certificate and key of the PKCS#12 package \a bytes opened with
 * \a password; false when it does not open or lacks either.
 */
bool readPackage(const QByteArray &bytes, const QString &password, Key *key, Certificate *certificate)
{
    // This BIO reads the given bytes in place without copying them, so they must stay alive until
    // parsing is done.
    Bio bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    Package package(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!package)
        return false;
    EVP_PKEY *readKey = nullptr;
    X509 *readCertificate = nullptr;
    STACK_OF(X509) *chain = nullptr;
    const QByteArray passphrase = password.toUtf8();
    const bool read = PKCS12_parse(package.get(), passphrase.constData(), &readKey, &readCertificate, &chain) == 1;
    // Further certificates in the package are not used, so here the stack goes together with its
    // contents.
    sk_X509_pop_free(chain, X509_free);
    // Ownership is taken before the result is checked, so nothing leaks on failure. After false,
    // one of the two may still be set, and the caller has to reset both.
    key->reset(readKey);
    certificate->reset(readCertificate);
    return read && *key && *certificate;
}

// PEM carries the certificate from OpenSSL's type to Qt's. A null pointer or a failed conversion
// gives a null QSslCertificate.
QSslCertificate qtCertificate(X509 *certificate)
{
    const QByteArray pem = certificate ? pemOf(certificate) : QByteArray();
    return pem.isEmpty() ? QSslCertificate() : QSslCertificate(pem, QSsl::Pem);
}

} // namespace

// Each certificate belongs with the key declared before it. When make() or loadAuthority()
// returns, the CA and its key are either both present or both empty.
class DStationCertificatesPrivate
{
public:
    Key caKey;
    Certificate ca;
    Key stationKey;
    Certificate station;
    Key clientKey;
    Certificate client;
    QString stationName;
    QString error;
};

DStationCertificates::DStationCertificates()
    : d(std::make_unique<DStationCertificatesPrivate>())
{
}

DStationCertificates::~DStationCertificates() = default;

DStationCertificates::Names DStationCertificates::namesOfThisComputer(const QString &stationName,
                                                                   const QStringList &extraNames)
{
    Names names;
    const QString host = QHostInfo::localHostName();
    // Still empty when the computer has no host name; make() and issue() then fall back to
    // "station".
    names.stationName = stationName.isEmpty() ? host : stationName;
    names.hostNames.append(host);
    const QString domain = QHostInfo::localDomainName();
    // A host "node1" in the domain "lan" is listed as "node1" and as "node1.lan". A host name that
    // already contains a dot is taken as complete.
    if (!host.isEmpty() && !domain.isEmpty() && !host.contains(QLatin1Char('.')))
        names.hostNames.append(host + QLatin1Char('.') + domain);
    names.hostNames.append(QStringLiteral("localhost"));
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // A scoped address names one link of this computer only.
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !address.scopeId().isEmpty())
            continue;
        names.addresses.append(address.toString());
    }
    for (const QString &name : extraNames) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Whatever parses as an IP address goes to the addresses, the rest to the host names.
        // Writing the address back through QHostAddress gives it one spelling, so
        // "0:0:0:0:0:0:0:1" becomes "::1" and is recognised as a duplicate.
        if (QHostAddress(trimmed).isNull())
            names.hostNames.append(trimmed);
        else
            names.addresses.append(QHostAddress(trimmed).toString());
    }
    // The host name was added without a check and may be empty.
    names.hostNames.removeAll(QString());
    names.hostNames.removeDuplicates();
    names.addresses.removeDuplicates();
    return names;
}

// Whatever the object held before, its CA included, is gone as soon as this starts, even if it
// then fails.
bool DStationCertificates::make(const Names &names, int validityDays, int authorityValidityDays)
{
    d = std::make_unique<DStationCertificatesPrivate>();
    d->stationName = names.stationName.isEmpty() ? QStringLiteral("station") : names.stationName;
    // Checked before any key is made, so that the message can name the bad address; OpenSSL would
    // only fail later, while building the extension.
    for (const QString &address : names.addresses) {
        if (QHostAddress(address).isNull()) {
            d->error = QStringLiteral("Not an IP address: %1").arg(address);
            return false;
        }
    }
    d->caKey = newKey();
    if (!d->caKey) {
        d->error = openSslError(QStringLiteral("No key could be made"));
        return false;
    }
    CertificateRequest authority { d->stationName + QStringLiteral(" CA"), true, {}, {}, authorityValidityDays };
    // No issuer and its own key as the signing key: this certificate signs itself.
    d->ca = makeCertificate(authority, d->caKey.get(), nullptr, d->caKey.get());
    if (!d->ca) {
        d->error = openSslError(QStringLiteral("No certificate could be made"));
        d->caKey.reset();
        return false;
    }
    // On failure issue() has already stored the reason, which stays while the CA is dropped.
    if (issue(names, validityDays))
        return true;
    // Nothing half made is handed out.
    d->ca.reset();
    d->caKey.reset();
    return false;
}

// Replaces everything held before. Only the CA and its key are present afterwards; the station's
// and client's certificates need a call of issue().
bool DStationCertificates::loadAuthority(const QByteArray &package, const QString &password)
{
    d = std::make_unique<DStationCertificatesPrivate>();
    if (!readPackage(package, password, &d->caKey, &d->ca)) {
        d->error = openSslError(QStringLiteral("The CA's package cannot be read"));
        d->caKey.reset();
        d->ca.reset();
        return false;
    }
    return true;
}

bool DStationCertificates::issue(const Names &names, int validityDays)
{
    // The old certificates go first, so a failed call leaves none of them. The CA stays, and the
    // call can be repeated with other names.
    d->station.reset();
    d->client.reset();
    if (!d->ca || !d->caKey) {
        d->error = QStringLiteral("No CA to sign with");
        return false;
    }
    // A given name wins; without one, the name from an earlier make() or issue() is kept.
    if (!names.stationName.isEmpty())
        d->stationName = names.stationName;
    else if (d->stationName.isEmpty())
        d->stationName = QStringLiteral("station");
    for (const QString &address : names.addresses) {
        if (QHostAddress(address).isNull()) {
            d->error = QStringLiteral("Not an IP address: %1").arg(address);
            return false;
        }
    }
    // Every call makes new keys, so certificates issued again never share a key with the earlier
    // ones.
    d->stationKey = newKey();
    d->clientKey = newKey();
    if (!d->stationKey || !d->clientKey) {
        d->error = openSslError(QStringLiteral("No key could be made"));
        return false;
    }
    CertificateRequest station { d->stationName, false, names.hostNames, names.addresses, validityDays };
    d->station = makeCertificate(station, d->stationKey.get(), d->ca.get(), d->caKey.get());
    // The client's certificate differs by its common name and carries no host names or addresses.
    CertificateRequest client { d->stationName + QStringLiteral(" client"), false, {}, {}, validityDays };
    d->client = makeCertificate(client, d->clientKey.get(), d->ca.get(), d->caKey.get());
    // Both certificates are handed out or neither.
    if (!d->station || !d->client) {
        d->error = openSslError(QStringLiteral("No certificate could be made"));
        d->station.reset();
        d->client.reset();
        return false;
    }
    return true;
}

// Meaningful after a call that returned false; the exporting methods report failure only by an
// empty result and set no text here.
QString DStationCertificates::errorString() const
{
    return d->error;
}

QSslCertificate DStationCertificates::caCertificate() const
{
    return qtCertificate(d->ca.get());
}

QSslCertificate DStationCertificates::stationCertificate() const
{
    return qtCertificate(d->station.get());
}

QSslCertificate DStationCertificates::clientCertificate() const
{
    return qtCertificate(d->client.get());
}

QByteArray DStationCertificates::caCertificatePem() const
{
    return d->ca ? pemOf(d->ca.get()) : QByteArray();
}

QByteArray DStationCertificates::clientCertificatePem() const
{
    return d->client ? pemOf(d->client.get()) : QByteArray();
}

QByteArray DStationCertificates::stationPackage(const QString &password) const
{
    return packageOf(d->station.get(), d->stationKey.get(), d->ca.get(), password, d->stationName);
}

// Holds the CA's private key as well, in the form loadAuthority() reads back.
QByteArray DStationCertificates::authorityPackage(const QString &password) const
{
    if (!d->ca || !d->caKey)
        return QByteArray();
    // The CA alone: no further certificate rides along.
    const QByteArray passphrase = password.toUtf8();
    const QByteArray friendlyName = (d->stationName + QStringLiteral(" CA")).toUtf8();
    Package package(PKCS12_create(passphrase.constData(), friendlyName.constData(), d->caKey.get(), d->ca.get(),
        nullptr, NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, PKCS12_DEFAULT_ITER, 0));
    if (!package)
        return QByteArray();
    Bio bio(BIO_new(BIO_s_mem()));
    return bio && i2d_PKCS12_bio(bio.get(), package.get()) == 1 ? contents(bio.get()) : QByteArray();
}

// Opens a package with one password and writes its contents under another, working on the given
// bytes alone and not on the certificates held here. A wrong password, unreadable bytes or a
// missing key or certificate give an empty result.
QByteArray DStationCertificates::repackage(const QByteArray &package, const QString &password,
                                          const QString &newPassword)
{
    Bio in(BIO_new_mem_buf(package.constData(), int(package.size())));
    Package read(in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
    if (!read)
        return QByteArray();
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    STACK_OF(X509) *chain = nullptr;
    const QByteArray passphrase = password.toUtf8();
    if (PKCS12_parse(read.get(), passphrase.constData(), &key, &certificate, &chain) != 1) {
        // No error text is kept here, so the queue is emptied to keep this failure out of a later
        // openSslError().
        ERR_clear_error();
        return QByteArray();
    }
    const Key ownedKey(key);
    const Certificate ownedCertificate(certificate);
    QByteArray made;
    if (ownedKey && ownedCertificate) {
        const QByteArray newPassphrase = newPassword.toUtf8();
        // The further certificates go into the new package too, so a station's package keeps its
        // CA.
        Package again(PKCS12_create(newPassphrase.constData(), nullptr, ownedKey.get(), ownedCertificate.get(), chain,
            NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, PKCS12_DEFAULT_ITER, 0));
        Bio out(BIO_new(BIO_s_mem()));
        if (again && out && i2d_PKCS12_bio(out.get(), again.get()) == 1)
            made = contents(out.get());
    }
    // Only after the new package is written, since it is built from these certificates; this also
    // covers the case where nothing was made.
    sk_X509_pop_free(chain, X509_free);
    return made;
}

QByteArray DStationCertificates::clientPackage(const QString &password) const
{
    return packageOf(d->client.get(), d->clientKey.get(), d->ca.get(), password, d->stationName + QStringLiteral(" client"));
}
