/*
 * Makes throwaway certificate authorities and TLS identities for tests by running the openssl
 * command in a temporary folder. The constructor writes openssl's configuration and database,
 * makes two unrelated authorities, and then signs the ready identities: good, foreign, expired and
 * not yet valid. Other methods make further identities, convert files, or build a Qt TLS
 * configuration from them. An identity carries only paths, so its certificate and key are read
 * from disk at each request. The constructor reports its first failure in m_error; the later
 * makers warn and return an empty value.
 */
#include <test_support/tls/test_certificates.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QTest>

namespace StationTest {

namespace {

// Protects the PKCS#12 files made here, by makeLeaf and makeContainer alike, so one password opens
// them all.
const QString c_password = QStringLiteral("fixture-container-password");

// One configuration for every call: the CA extensions for "req -x509", the
// leaf extensions and a CA database for "ca", which alone can sign with a
// start date in the past or the future.
const char c_config[] = R"([ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ ca_ext ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ ca ]
default_ca = test_ca
[ test_ca ]
database = index.txt
serial = serial.txt
new_certs_dir = issued
default_md = sha256
policy = any_name
unique_subject = no
copy_extensions = none
email_in_dn = no
[ any_name ]
commonName = optional
[ leaf_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth, clientAuth
subjectAltName = DNS:localhost, IP:127.0.0.1, IP:127.0.0.2
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ signed_ca_ext ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
)";

// The form openssl takes for -startdate and -enddate. The trailing Z means UTC, so the time is
// converted first: 7:08:09 UTC on 5 March 2031 becomes 20310305070809Z.
QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
}

// An unreadable file gives empty bytes, from which Qt builds a null certificate or key; callers
// see that instead of an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The first and last moment at which a leaf is valid. Both are explicit, so that a window can lie
// wholly in the past or the future.
struct TestCertificates::Validity
{
    QDateTime start;
    QDateTime end;
};

QSslCertificate TlsIdentity::certificate() const
{
    return QSslCertificate(readAll(certificatePath), QSsl::Pem);
}

QSslKey TlsIdentity::key() const
{
    // The algorithm must match the "-newkey ec" used in makeLeaf. No passphrase is given because
    // -nodes leaves the key file unencrypted.
    return QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
}

// The order matters: the configuration, database and serial must exist before "openssl ca" runs,
// and an authority before the leaves it signs. The first failure ends the work and leaves the
// remaining identities empty.
TestCertificates::TestCertificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("No temporary folder: ") + m_dir.errorString();
        return;
    }
    QFile config(m_dir.filePath(QStringLiteral("openssl.cnf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(c_config) < 0) {
        m_error = QStringLiteral("Cannot write the openssl configuration");
        return;
    }
    // Closing flushes Qt's buffer, so that the openssl processes see the whole file.
    config.close();
    // The configuration's new_certs_dir; "openssl ca" puts its own copy of each certificate there
    // and does not make the folder itself.
    QDir(m_dir.path()).mkpath(QStringLiteral("issued"));
    // An empty file is a valid database with nothing issued yet. Both authorities share it, and
    // unique_subject = no lets it hold the same subject twice, as the server and the foreign
    // server need with /CN=localhost.
    QFile index(m_dir.filePath(QStringLiteral("index.txt")));
    if (!index.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write the CA database");
        return;
    }
    index.close();
    // The next serial number in hexadecimal. "openssl ca" raises it after each signing, so numbers
    // do not repeat across the two authorities.
    QFile serial(m_dir.filePath(QStringLiteral("serial.txt")));
    if (!serial.open(QIODevice::WriteOnly) || serial.write("01\n") < 0) {
        m_error = QStringLiteral("Cannot write the CA serial");
        return;
    }
    serial.close();

    // The second authority has no link to the first: what it signs is well formed but fails
    // against a peer that trusts only the first. makeCa fills m_error itself.
    if (!makeCa(QStringLiteral("ca"), QStringLiteral("Station Test CA"))
        || !makeCa(QStringLiteral("foreign-ca"), QStringLiteral("Foreign Test CA")))
        return;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Starting a minute back makes a certificate valid at once, even when clocks differ by a few
    // seconds.
    const Validity current{now.addSecs(-60), now.addDays(365)};
    const QString ca = QStringLiteral("ca");
    const QString foreign = QStringLiteral("foreign-ca");
    // run() writes the error only on failure, so an empty m_error means that all went well so far.
    // Each step below checks it, which keeps the first message from being overwritten.
    m_server = makeLeaf(QStringLiteral("server"), QStringLiteral("/CN=localhost"), ca, current, &m_error);
    if (m_error.isEmpty())
        m_client = makeLeaf(QStringLiteral("client"), QStringLiteral("/CN=station-client"), ca, current, &m_error);
    if (m_error.isEmpty())
        m_foreignServer = makeLeaf(QStringLiteral("foreign-server"), QStringLiteral("/CN=localhost"), foreign,
                                   current, &m_error);
    if (m_error.isEmpty())
        m_foreignClient = makeLeaf(QStringLiteral("foreign-client"), QStringLiteral("/CN=foreign-client"), foreign,
                                   current, &m_error);
    // Signed by the trusted authority, so the dates alone are what a peer can reject: the window
    // closed a year ago.
    if (m_error.isEmpty())
        m_expiredClient = makeLeaf(QStringLiteral("expired-client"), QStringLiteral("/CN=expired-client"), ca,
                                   {now.addYears(-2), now.addYears(-1)}, &m_error);
    // The opposite case, a window that opens in a year.
    if (m_error.isEmpty())
        m_notYetValidClient = makeLeaf(QStringLiteral("future-client"), QStringLiteral("/CN=future-client"), ca,
                                       {now.addYears(1), now.addYears(2)}, &m_error);
    // An intermediate authority whose time has passed, signed by the first one. makeCa cannot make
    // it, since its -days counts from now; hence a request is signed by "openssl ca" with the
    // signed_ca_ext section. The path is set only when both steps succeed.
    if (m_error.isEmpty()) {
        const QString csr = QStringLiteral("expired-ca.csr");
        if (run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), QStringLiteral("openssl.cnf"),
                 QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                 QStringLiteral("expired-ca.key"), QStringLiteral("-out"), csr, QStringLiteral("-subj"),
                 QStringLiteral("/CN=Expired Test CA")},
                &m_error)
            && run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"),
                    QStringLiteral("-config"), QStringLiteral("openssl.cnf"), QStringLiteral("-cert"),
                    QStringLiteral("ca.crt"), QStringLiteral("-keyfile"), QStringLiteral("ca.key"),
                    QStringLiteral("-extensions"), QStringLiteral("signed_ca_ext"), QStringLiteral("-startdate"),
                    timeText(now.addYears(-2)), QStringLiteral("-enddate"), timeText(now.addYears(-1)),
                    QStringLiteral("-in"), csr, QStringLiteral("-out"), QStringLiteral("expired-ca.crt")},
                   &m_error))
            m_expiredCaPath = m_dir.filePath(QStringLiteral("expired-ca.crt"));
    }
}

QString TestCertificates::containerPassword()
{
    return c_password;
}

// Takes a whole subject in openssl's form, such as /O=Example/CN=device, where makeIdentity takes
// just the common name. The first authority signs it. A failure is warned about and does not touch
// m_error.
TlsIdentity TestCertificates::makeIdentityWithSubject(const QString &subject, int validDays) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString error;
    // The counter is shared with makeIdentity, so the files extra-1, extra-2 and so on never
    // overwrite each other. It is separate from the certificate serial in serial.txt.
    TlsIdentity identity = makeLeaf(QStringLiteral("extra-%1").arg(++m_serial), subject, QStringLiteral("ca"),
                                    {now.addSecs(-60), now.addDays(validDays)}, &error);
    if (!error.isEmpty()) {
        QTest::qWarn(qPrintable(error));
        return TlsIdentity();
    }
    return identity;
}

// The result lands in the temporary folder, because openssl runs there and fileName is relative to
// it. Returns an empty string on failure.
QString TestCertificates::toDer(const QString &pemPath, const QString &fileName) const
{
    QString error;
    if (!run({QStringLiteral("x509"), QStringLiteral("-in"), pemPath, QStringLiteral("-outform"), QStringLiteral("DER"),
              QStringLiteral("-out"), fileName},
             &error)) {
        QTest::qWarn(qPrintable(error));
        return QString();
    }
    return m_dir.filePath(fileName);
}

// Packs an identity's key and certificate with exactly the further certificates named. Unlike the
// container from makeLeaf, it holds the issuer only if the caller lists it.
QString TestCertificates::makeContainer(const TlsIdentity &identity, const QStringList &extraCertificatePaths,
                                        const QString &fileName) const
{
    QStringList arguments{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                          identity.keyPath, QStringLiteral("-in"), identity.certificatePath};
    // The further certificates are joined into one PEM file to be passed as a single -certfile.
    // For client.p12 that is client.p12.extra.pem. Without any, the option is left out.
    if (!extraCertificatePaths.isEmpty()) {
        QByteArray bundle;
        for (const QString &path : extraCertificatePaths)
            bundle += readAll(path);
        const QString bundlePath = m_dir.filePath(fileName + QStringLiteral(".extra.pem"));
        QFile file(bundlePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bundle) != bundle.size()) {
            QTest::qWarn("Cannot write the bundle of further certificates");
            return QString();
        }
        // The bundle must be on disk before openssl opens it.
        file.close();
        arguments << QStringLiteral("-certfile") << bundlePath;
    }
    arguments << QStringLiteral("-passout") << QStringLiteral("pass:") + c_password << QStringLiteral("-out") << fileName;
    QString error;
    if (!run(arguments, &error)) {
        QTest::qWarn(qPrintable(error));
        return QString();
    }
    return m_dir.filePath(fileName);
}

QString TestCertificates::caCertificatePath() const
{
    return m_dir.filePath(QStringLiteral("ca.crt"));
}

QList<QSslCertificate> TestCertificates::caCertificates() const
{
    return QSslCertificate::fromPath(caCertificatePath(), QSsl::Pem);
}

QString TestCertificates::foreignCaCertificatePath() const
{
    return m_dir.filePath(QStringLiteral("foreign-ca.crt"));
}

QList<QSslCertificate> TestCertificates::foreignCaCertificates() const
{
    return QSslCertificate::fromPath(foreignCaCertificatePath(), QSsl::Pem);
}

// Picks the signing authority by the flag: foreign gives an identity that peers trusting only the
// first authority reject. The name goes into openssl's -subj text unescaped, so a slash in it
// would start another field.
TlsIdentity TestCertificates::makeIdentity(const QString &commonName, int validDays, bool foreign) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString error;
    const QString name = QStringLiteral("extra-%1").arg(++m_serial);
    TlsIdentity identity = makeLeaf(name, QStringLiteral("/CN=") + commonName, foreign ? QStringLiteral("foreign-ca") : QStringLiteral("ca"),
                                    {now.addSecs(-60), now.addDays(validDays)}, &error);
    if (!error.isEmpty()) {
        QTest::qWarn(qPrintable(error));
        return TlsIdentity();
    }
    return identity;
}

// Works for either end of a connection, with TLS 1.2 as the lowest version.
QSslConfiguration TestCertificates::configuration(const TlsIdentity &identity,
                                                  const QList<QSslCertificate> &trusted) const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate());
    configuration.setPrivateKey(identity.key());
    // Replaces the system's authorities, so only the given ones count. An empty list stands for
    // the first test authority, not for trusting nobody.
    configuration.setCaCertificates(trusted.isEmpty() ? caCertificates() : trusted);
    // On a server socket this makes Qt demand a client certificate and verify it, where the
    // default mode would only ask for one.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

// Makes a self-signed authority valid for 3650 days from now. The name is the link to makeLeaf:
// "ca" gives ca.key and ca.crt, which makeLeaf finds when passed "ca". The key has no passphrase,
// so that later signing does not stop to ask for one.
bool TestCertificates::makeCa(const QString &name, const QString &commonName)
{
    return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), QStringLiteral("openssl.cnf"),
                QStringLiteral("-extensions"), QStringLiteral("ca_ext"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                name + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                QStringLiteral("/CN=") + commonName},
               &m_error);
}

// Makes a key and request, has the authority sign it, then packs key, certificate and issuer into
// a PKCS#12 file. Each step reads what the one before wrote, and the first failure stops the
// chain. The name becomes the stem of every file, so reusing one overwrites the earlier identity.
TlsIdentity TestCertificates::makeLeaf(const QString &name, const QString &subject, const QString &ca,
                                       const Validity &validity, QString *error) const
{
    TlsIdentity identity;
    const QString csr = name + QStringLiteral(".csr");
    // The signing needs -preserveDN: the any_name policy lists only commonName, and without the
    // option openssl would drop the subject's other fields. The -batch option keeps openssl from
    // waiting for a confirmation.
    const bool made =
        run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), QStringLiteral("openssl.cnf"),
             QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             name + QStringLiteral(".key"), QStringLiteral("-out"), csr, QStringLiteral("-subj"),
             subject},
            error)
        && run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"), QStringLiteral("-preserveDN"),
                QStringLiteral("-config"),
                QStringLiteral("openssl.cnf"), QStringLiteral("-cert"), ca + QStringLiteral(".crt"),
                QStringLiteral("-keyfile"), ca + QStringLiteral(".key"),
                QStringLiteral("-extensions"), QStringLiteral("leaf_ext"), QStringLiteral("-startdate"),
                timeText(validity.start), QStringLiteral("-enddate"), timeText(validity.end), QStringLiteral("-in"),
                csr, QStringLiteral("-out"), name + QStringLiteral(".crt")},
               error)
        && run({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), name + QStringLiteral(".key"),
                QStringLiteral("-in"), name + QStringLiteral(".crt"), QStringLiteral("-certfile"),
                ca + QStringLiteral(".crt"), QStringLiteral("-passout"), QStringLiteral("pass:") + c_password,
                QStringLiteral("-out"), name + QStringLiteral(".p12")},
               error);
    // Still empty here, even if some of the files were written; a caller never gets a half-made
    // identity.
    if (!made)
        return identity;
    // openssl was given bare names, which mean something only inside the temporary folder; callers
    // get full paths.
    identity.certificatePath = m_dir.filePath(name + QStringLiteral(".crt"));
    identity.keyPath = m_dir.filePath(name + QStringLiteral(".key"));
    identity.p12Path = m_dir.filePath(name + QStringLiteral(".p12"));
    identity.p12Password = c_password;
    return identity;
}

// Runs one openssl command and waits for it. The error must point to a string: it is written on
// failure and left alone on success, which the callers rely on. The argument list must start with
// the subcommand, which the message quotes.
bool TestCertificates::run(const QStringList &arguments, QString *error) const
{
    QProcess openssl;
    // Makes the relative names in the arguments and in openssl.cnf, such as index.txt, resolve in
    // the temporary folder.
    openssl.setWorkingDirectory(m_dir.path());
    // openssl explains its failures on standard error; merged, that text reaches the message
    // through readAll().
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // Covers an openssl that cannot be started, runs longer than 30 seconds, crashes or exits with
    // a code other than 0. The exit status is checked first because the code means nothing after a
    // crash.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2 %3")
                     .arg(arguments.first(), openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

} // namespace StationTest
