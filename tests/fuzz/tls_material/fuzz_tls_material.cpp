// The TLS material a user gives the station: PKCS#12 containers and PEM CA
// files of the custom mode and of customised services, read from files as
// the station reads them:
//   - TlsMaterial::loadP12Package(), the connection test's check of a
//     mutual-TLS container, with the password in clear or stored;
//   - DCertificateManager::validateP12Certificate() and
//     validateCACertificate(), the checks of the custom mode's files before
//     they are used;
//   - DCertificateManager::buildSslConfiguration() for a customised service
//     naming the container and a folder holding the CA file.
//
// Input:
//
//     input     := scene byte, password chunk, container, CA file
//     container := (scene bit 0 clear) two length bytes, that many bytes
//                | (scene bit 0 set) edit count byte, edits on a container
//                  made at start-up
//     edit      := two offset bytes, one byte XORed there
//     CA file   := the rest: (scene bit 1 clear) the file's bytes, or (set)
//                  edits on a CA file made at start-up
//
// The material made at start-up (an EC key, a certificate for it valid for
// a year, a container of both with the password "fuzz") never leaves the
// process: no key is kept in the corpus, whose seeds edit it instead.
// Scene bits 2-3 pick the readers: 0 all, 1 the container check, 2 the
// manager's checks, 3 the service's configuration.

#include <comm/d_certificate_manager.h>
#include <comm/d_password_crypto.h>
#include <comm/d_tls_material.h>

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Material
{
    QByteArray container;
    QByteArray caFile;
};

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

/*!
 * A key, its self-signed certificate and their container, made with
 * OpenSSL's defaults but for one round of the key derivation and of the MAC:
 * the readers take the same paths whatever the count, and the default 2048
 * rounds made every reading of the container cost milliseconds.
 */
Material makeMaterial()
{
    Material material;
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();
    if (!key || !certificate) {
        std::fprintf(stderr, "cannot make the TLS material\n");
        std::abort();
    }
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 365L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("station-7"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());

    PKCS12 *container = PKCS12_create("fuzz", "station-7", key, certificate, nullptr, 0, 0, 1, 1, 0);
    BIO *containerBio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(containerBio, container);
    material.container = bioBytes(containerBio);
    BIO *pemBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pemBio, certificate);
    material.caFile = bioBytes(pemBio);

    BIO_free(pemBio);
    BIO_free(containerBio);
    PKCS12_free(container);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return material;
}

const Material &material()
{
    static const Material made = makeMaterial();
    return made;
}

QByteArray edited(QByteArray bytes, StationFuzz::InputReader &input, int edits)
{
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const int offset = ((input.byte() << 8) | input.byte()) % bytes.size();
        bytes[offset] = char(bytes.at(offset) ^ input.byte());
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

DCertificateManager &manager()
{
    static DCertificateManager *instance = new DCertificateManager;
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::quietApplication();
    material();
    manager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::InputReader input(data, size);
    const quint8 scene = input.byte();
    const QString password = QString::fromUtf8(input.chunk());
    QByteArray container;
    if (scene & 0x01) {
        container = edited(material().container, input, input.byte());
    } else {
        const int length = (input.byte() << 8) | input.byte();
        container = input.take(size_t(length));
    }
    const QByteArray rest = input.take(size);
    QByteArray caFile = rest;
    if (scene & 0x02) {
        StationFuzz::InputReader edits(reinterpret_cast<const uint8_t *>(rest.constData()), size_t(rest.size()));
        caFile = edited(material().caFile, edits, rest.size() / 3);
    }

    const QString folder = StationFuzz::scratchFolder();
    const QString containerPath = folder + QStringLiteral("/client.p12");
    const QString caFolder = folder + QStringLiteral("/ca");
    const QString caPath = caFolder + QStringLiteral("/ca.pem");
    QDir().mkpath(caFolder);
    writeFile(containerPath, container);
    writeFile(caPath, caFile);

    const int readers = (scene >> 2) & 0x03;
    if (readers == 0 || readers == 1) {
        TlsMaterial tls;
        const bool loaded = tls.loadP12Package(containerPath, password);
        if (loaded && (!tls.hasClientIdentity() || tls.localCertificate().isNull() || tls.privateKey().isNull()))
            std::abort();
        if (!loaded && tls.errorString().isEmpty())
            std::abort();
        // The stored form of a password typed in clear opens the same container.
        TlsMaterial stored;
        if (DPasswordCrypto::decrypt(password, false).isEmpty()
            && stored.loadP12Package(containerPath, DPasswordCrypto::encrypt(password)) != loaded)
            std::abort();
    }
    if (readers == 0 || readers == 2) {
        manager().validateP12Certificate(containerPath, password);
        manager().validateCACertificate(caPath);
    }
    if (readers == 0 || readers == 3) {
        const QVariantMap service { { "tlsMode", 1 },
                                    { "customizeService", true },
                                    { "p12FilePath", containerPath },
                                    { "p12Password", password },
                                    { "certificatesPath", caFolder } };
        manager().buildSslConfiguration(DCertificateManager::ClientRole, service);
        manager().buildSslConfiguration(DCertificateManager::ServerRole, service);
    }
    return 0;
}
