/*
 * Makes the key, certificate and chain of a peer with a foreign name by running the openssl
 * command twice: a new key with a signing request, then a certificate signed by one of the
 * fixture's two CAs. Each step needs the files of the one before, so the first failure ends the
 * work and comes back as empty paths plus a reason. The chain writer also stands on its own, for
 * tests that have their certificates already.
 */
#include "host_name_test_identity.h"

#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace CommTest {

namespace {

// Blocks the caller until openssl ends or the time limit passes. The error text is written on
// failure alone and its pointer must not be null.
bool runOpenssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // openssl complains on standard error; merged, those lines are part of what readAll() puts
    // into the error text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (openssl.waitForFinished(StationTest::c_eventuallyMs) && openssl.exitStatus() == QProcess::NormalExit
        && openssl.exitCode() == 0)
        return true;
    // Also reached when openssl has ended with a failure code, where there is nothing left to
    // kill. After a timeout the second wait lets the process end before its QProcess is destroyed.
    openssl.kill();
    openssl.waitForFinished(StationTest::c_eventuallyMs);
    *error = QStringLiteral("openssl %1: %2 %3")
                 .arg(arguments.value(0), openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
    return false;
}

} // namespace

QString writeChainFile(const QString &certificatePath, const QString &caPath, const QString &chainPath)
{
    QFile leaf(certificatePath);
    QFile ca(caPath);
    QFile chain(chainPath);
    if (!leaf.open(QIODevice::ReadOnly) || !ca.open(QIODevice::ReadOnly) || !chain.open(QIODevice::WriteOnly))
        return QString();
    // The leaf comes first because a TLS peer takes the first certificate of a chain as the
    // sender's own.
    const QByteArray bytes = leaf.readAll() + ca.readAll();
    return chain.write(bytes) == bytes.size() ? chainPath : QString();
}

ElsewhereIdentity makeIdentityNamedElsewhere(const StationTest::TestCertificates &certificates, const QString &folder,
                                             bool foreign, QString *error)
{
    // The fixture keeps each CA's key beside its certificate.
    const QString caCertificate = foreign ? certificates.foreignCaCertificatePath() : certificates.caCertificatePath();
    QString caKey = caCertificate;
    // Swaps the last four characters, so the certificate path must end in a dot and three letters:
    // "ca.crt" has 6 characters, and replacing from position 2 gives "ca.key".
    caKey.replace(caKey.size() - 4, 4, QStringLiteral(".key"));
    // Separate base names let both variants be made in one folder without overwriting each other.
    const QString name = foreign ? QStringLiteral("elsewhere-foreign") : QStringLiteral("elsewhere");
    const QDir dir(folder);

    QFile extensions(dir.filePath(name + QStringLiteral(".ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        *error = extensions.errorString();
        return {};
    }
    extensions.write("basicConstraints = CA:FALSE\n"
                     "keyUsage = critical, digitalSignature, keyAgreement\n"
                     "extendedKeyUsage = serverAuth, clientAuth\n"
                     "subjectAltName = DNS:elsewhere.invalid\n");
    // Closing flushes the text to disk; openssl, a separate process, reads this file in the second
    // run.
    extensions.close();

    ElsewhereIdentity identity;
    const QString csr = dir.filePath(name + QStringLiteral(".csr"));
    const QString certificate = dir.filePath(name + QStringLiteral(".crt"));
    const QString key = dir.filePath(name + QStringLiteral(".key"));
    // The signing run takes its extensions from the file above, not from the request. Its serial
    // is given outright, so openssl needs no serial file beside the CA.
    const bool made
        = runOpenssl(folder,
                     {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                      QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), key, QStringLiteral("-out"), csr, QStringLiteral("-subj"),
                      QStringLiteral("/CN=elsewhere.invalid")},
                     error)
        && runOpenssl(folder,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
                       caCertificate, QStringLiteral("-CAkey"), caKey, QStringLiteral("-set_serial"),
                       foreign ? QStringLiteral("4243") : QStringLiteral("4242"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-sha256"), QStringLiteral("-extfile"), extensions.fileName(),
                       QStringLiteral("-out"), certificate},
                      error);
    if (!made)
        return {};

    identity.chainPath = writeChainFile(certificate, caCertificate, dir.filePath(name + QStringLiteral("-chain.pem")));
    if (identity.chainPath.isEmpty()) {
        *error = QStringLiteral("cannot write the chain file");
        return {};
    }
    identity.certificatePath = certificate;
    identity.keyPath = key;
    return identity;
}

} // namespace CommTest
