// A station's own TLS material, made in one step: the CA, the station's and
// the client's certificates as openssl and Qt read them, and a mutual-TLS
// exchange between a server on the station's package and a client on the
// client's, where a client of other material is refused.
#include <comm/d_station_certificates.h>
#include <test_support/tls/tls_test_server.h>

#include <test_support/wait_helpers.h>

#include <QBuffer>
#include <QHostInfo>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What import() reads from a package. The chain holds the certificates besides the owner's own.
struct Identity
{
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
};

// Opens a PKCS#12 package from memory, and is false when the password does not fit. The buffer
// must be open for reading first, since importPkcs12() reads from the device as it finds it.
bool import(const QByteArray &package, const QString &password, Identity *identity)
{
    QBuffer buffer;
    buffer.setData(package);
    buffer.open(QIODevice::ReadOnly);
    return QSslCertificate::importPkcs12(&buffer, &identity->key, &identity->certificate, &identity->chain,
        password.toUtf8());
}

// Serves both ends of the connection. VerifyPeer makes a server insist on a client certificate,
// where the default would merely ask for one. The trusted certificate replaces the system's list,
// so nothing else can vouch for the peer. The chain is not set, as the other side already holds
// the issuer.
QSslConfiguration configuration(const Identity &identity, const QSslCertificate &trusted)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(identity.certificate);
    tls.setPrivateKey(identity.key);
    tls.setCaCertificates({ trusted });
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    return tls;
}

} // namespace

class TestStationCertificates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void certificatesSayWhatTheStationIs();
    void packagesOpenWithTheirPasswordOnly();
    void opensslReadsAndVerifiesThem();
    void stationAndClientTrustEachOtherOnly();
    void aBadAddressIsRefused();
    void renewedUnderTheSameAuthority();
    void repackagedUnderAnotherPassword();
    void namesOfThisComputer();

private:
    // Made once in initTestCase() and only read afterwards. Tests that make, load or issue
    // something use an object of their own, so the order of the tests does not matter.
    DStationCertificates m_material;
};

void TestStationCertificates::initTestCase()
{
    // "localhost" has to be among the names: the exchange below connects to it, and the client
    // checks the host name against the station's certificate.
    QVERIFY2(m_material.make({ QStringLiteral("ST-12"), { QStringLiteral("localhost"), QStringLiteral("st-12.plant") },
                                 { QStringLiteral("127.0.0.1"), QStringLiteral("10.0.3.12") } }),
        qPrintable(m_material.errorString()));
}

void TestStationCertificates::certificatesSayWhatTheStationIs()
{
    const QSslCertificate ca = m_material.caCertificate();
    const QSslCertificate station = m_material.stationCertificate();
    const QSslCertificate client = m_material.clientCertificate();
    QVERIFY(!ca.isNull() && !station.isNull() && !client.isNull());
    QCOMPARE(ca.subjectInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("ST-12 CA") });
    QVERIFY(ca.isSelfSigned());
    QCOMPARE(station.subjectInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("ST-12") });
    QCOMPARE(station.issuerInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("ST-12 CA") });
    QCOMPARE(client.subjectInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("ST-12 client") });
    const auto names = station.subjectAlternativeNames();
    // The order is the reverse of the one passed to make(), because QMultiMap::values() gives the
    // entry inserted last first.
    QCOMPARE(names.values(QSsl::DnsEntry), (QList<QString> { QStringLiteral("st-12.plant"), QStringLiteral("localhost") }));
    QCOMPARE(names.values(QSsl::IpAddressEntry).size(), 2);
    // Two years unless asked otherwise, from a little before now; the CA ten, so that renewing changes nothing for clients.
    QVERIFY(station.effectiveDate() <= QDateTime::currentDateTimeUtc());
    // Two years are 730 days. The bounds leave a day on each side, which covers the start lying a
    // little in the past and the time the test takes.
    QVERIFY(station.expiryDate() > QDateTime::currentDateTimeUtc().addDays(729));
    QVERIFY(station.expiryDate() < QDateTime::currentDateTimeUtc().addDays(731));
    QVERIFY(client.expiryDate() < QDateTime::currentDateTimeUtc().addDays(731));
    QVERIFY(ca.expiryDate() > QDateTime::currentDateTimeUtc().addDays(3640));
    // Material made again is other material: no two stations share a CA.
    DStationCertificates other;
    // Empty lists of host names and addresses are accepted; a station name is enough.
    QVERIFY(other.make({ QStringLiteral("ST-12"), {}, {} }));
    QVERIFY(other.caCertificate() != ca);
    // Both authorities are called "ST-12 CA", so the name can't tell them apart. The key must
    // differ, or one station's CA would verify the other's certificates, and so must the serial
    // number, since issuer and serial together identify a certificate.
    QVERIFY(other.caCertificate().publicKey() != ca.publicKey());
    QVERIFY(other.caCertificate().serialNumber() != ca.serialNumber());
}

void TestStationCertificates::packagesOpenWithTheirPasswordOnly()
{
    Identity station;
    QVERIFY(import(m_material.stationPackage(QStringLiteral("station-pass")), QStringLiteral("station-pass"), &station));
    QCOMPARE(station.certificate, m_material.stationCertificate());
    QVERIFY(!station.key.isNull());
    // Exactly the CA and not the station's certificate again, which import() delivers separately.
    QCOMPARE(station.chain, QList<QSslCertificate> { m_material.caCertificate() });
    Identity client;
    QVERIFY(import(m_material.clientPackage(QStringLiteral("client-pass")), QStringLiteral("client-pass"), &client));
    QCOMPARE(client.certificate, m_material.clientCertificate());
    Identity wrong;
    QVERIFY(!import(m_material.clientPackage(QStringLiteral("client-pass")), QStringLiteral("other"), &wrong));
    // Before anything was made there is nothing to hand out.
    DStationCertificates empty;
    // An object without material answers with empty data, so callers have to check for emptiness
    // before they write a file.
    QVERIFY(empty.stationPackage(QStringLiteral("x")).isEmpty());
    QVERIFY(empty.caCertificatePem().isEmpty());
}

// Reads the material with a second implementation, so that a mistake shared by the making and the
// reading side does not go unnoticed.
void TestStationCertificates::opensslReadsAndVerifiesThem()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    // Without the command the test fails and is not skipped.
    QVERIFY2(!openssl.isEmpty(), "the openssl command is installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The file is closed when the lambda returns, so the bytes are on disk before openssl is
    // started.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("ca.crt"), m_material.caCertificatePem()));
    QVERIFY(write(QStringLiteral("client.crt"), m_material.clientCertificatePem()));
    QVERIFY(write(QStringLiteral("client.p12"), m_material.clientPackage(QStringLiteral("pw-1234"))));
    QProcess verify;
    verify.start(openssl, { QStringLiteral("verify"), QStringLiteral("-CAfile"), folder.filePath(QStringLiteral("ca.crt")),
                              folder.filePath(QStringLiteral("client.crt")) });
    // Also false when the process could not be started, so the exit code below is that of a real
    // run.
    QVERIFY(verify.waitForFinished(StationTest::c_eventuallyMs));
    QCOMPARE(verify.exitCode(), 0);
    QProcess package;
    package.start(openssl, { QStringLiteral("pkcs12"), QStringLiteral("-in"), folder.filePath(QStringLiteral("client.p12")),
                               QStringLiteral("-passin"), QStringLiteral("pass:pw-1234"), QStringLiteral("-nokeys") });
    QVERIFY(package.waitForFinished(StationTest::c_eventuallyMs));
    QCOMPARE(package.exitCode(), 0);
    // With -nokeys only certificates are printed, so this shows that the package could be opened
    // and has at least one in it.
    QVERIFY(package.readAllStandardOutput().contains("BEGIN CERTIFICATE"));
}

void TestStationCertificates::stationAndClientTrustEachOtherOnly()
{
    Identity station;
    Identity client;
    QVERIFY(import(m_material.stationPackage(QStringLiteral("s")), QStringLiteral("s"), &station));
    QVERIFY(import(m_material.clientPackage(QStringLiteral("c")), QStringLiteral("c"), &client));
    StationTest::TlsTestServer server(configuration(station, m_material.caCertificate()));
    // Connected before the server listens, so an early refusal can't be missed.
    QSignalSpy refused(&server, &StationTest::TlsTestServer::handshakeFailed);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    QSslSocket ours;
    ours.setSslConfiguration(configuration(client, m_material.caCertificate()));
    ours.connectToHostEncrypted(QStringLiteral("localhost"), server.serverPort());
    // The client's side alone would not do: under TLS 1.3 it is encrypted before the server has
    // judged its certificate.
    QVERIFY(StationTest::waitUntil([&] { return ours.isEncrypted() && server.encryptedSockets().size() == 1; }));

    // A client of other material, the same station name and all, gets nowhere.
    DStationCertificates other;
    QVERIFY(other.make({ QStringLiteral("ST-12"), { QStringLiteral("localhost") }, {} }));
    Identity stranger;
    QVERIFY(import(other.clientPackage(QStringLiteral("o")), QStringLiteral("o"), &stranger));
    QSslSocket theirs;
    // The stranger is told to trust the right CA, so it accepts the station. A refusal can then
    // only come from the server, which does not know the stranger's issuer.
    QSslConfiguration tls = configuration(stranger, m_material.caCertificate());
    theirs.setSslConfiguration(tls);
    theirs.connectToHostEncrypted(QStringLiteral("localhost"), server.serverPort());
    // Either sign will do, as the order in which the two ends notice the failure is not fixed.
    // isEncrypted() of the stranger is not checked: under TLS 1.3 it may be true for a moment
    // before the refusal arrives.
    QVERIFY(StationTest::waitUntil([&] { return !refused.isEmpty() || theirs.state() == QAbstractSocket::UnconnectedState; }));
    // Still the one socket of the accepted client.
    QCOMPARE(server.encryptedSockets().size(), 1);
}

void TestStationCertificates::aBadAddressIsRefused()
{
    DStationCertificates material;
    // One bad address makes the whole call fail. The error names it, and no CA is left behind, so
    // a caller never sees half-made material.
    QVERIFY(!material.make({ QStringLiteral("ST"), {}, { QStringLiteral("not-an-address") } }));
    QVERIFY(material.errorString().contains(QStringLiteral("not-an-address")));
    QVERIFY(material.caCertificate().isNull());
}

void TestStationCertificates::renewedUnderTheSameAuthority()
{
    // The package of the CA itself, with which another object can go on issuing certificates under
    // the same authority.
    const QByteArray authority = m_material.authorityPackage(QStringLiteral("ca-pass"));
    QVERIFY(!authority.isEmpty());
    DStationCertificates renewed;
    // A failed attempt does not spoil the object: the next call with the right password succeeds
    // on the same one.
    QVERIFY(!renewed.loadAuthority(authority, QStringLiteral("wrong")));
    QVERIFY(renewed.loadAuthority(authority, QStringLiteral("ca-pass")));
    QCOMPARE(renewed.caCertificate(), m_material.caCertificate());
    // Loading brings back the CA only. A station certificate exists again once issue() has run.
    QVERIFY(renewed.stationCertificate().isNull());
    QVERIFY2(renewed.issue({ QStringLiteral("ST-12"), { QStringLiteral("st-12.plant") }, { QStringLiteral("10.0.3.12") } }),
             qPrintable(renewed.errorString()));
    QVERIFY(renewed.stationCertificate() != m_material.stationCertificate());
    QCOMPARE(renewed.stationCertificate().issuerInfo(QSslCertificate::CommonName),
             QStringList { QStringLiteral("ST-12 CA") });
    // The CA of before verifies the renewed certificate: openssl says so.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile ca(folder.filePath(QStringLiteral("ca.pem")));
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.write(m_material.caCertificatePem());
    // Closed here, and the station's file below likewise, so that the buffered bytes are written
    // before openssl reads them.
    ca.close();
    QFile station(folder.filePath(QStringLiteral("station.pem")));
    QVERIFY(station.open(QIODevice::WriteOnly));
    station.write(renewed.stationCertificate().toPem());
    station.close();
    QProcess verify;
    // The trust comes from the CA file of the first material, which is what clients already have.
    // Success therefore means that they need no new CA after a renewal.
    verify.start(QStringLiteral("openssl"), { QStringLiteral("verify"), QStringLiteral("-CAfile"), ca.fileName(), station.fileName() });
    QVERIFY(verify.waitForFinished(StationTest::c_eventuallyMs));
    QCOMPARE(verify.exitCode(), 0);
    // A package without its CA's key cannot sign.
    DStationCertificates noKey;
    QVERIFY(!noKey.loadAuthority(m_material.stationPackage(QStringLiteral("s")), QStringLiteral("x")));
    QVERIFY(!noKey.issue({ QStringLiteral("ST-12"), {}, {} }));
}

void TestStationCertificates::repackagedUnderAnotherPassword()
{
    const QByteArray package = m_material.clientPackage(QStringLiteral("first"));
    // A wrong old password gives an empty result, not a package that fails later.
    QVERIFY(DStationCertificates::repackage(package, QStringLiteral("wrong"), QStringLiteral("second")).isEmpty());
    const QByteArray again = DStationCertificates::repackage(package, QStringLiteral("first"), QStringLiteral("second"));
    Identity client;
    QVERIFY(import(again, QStringLiteral("second"), &client));
    QCOMPARE(client.certificate, m_material.clientCertificate());
    // The CA travels along: a repackaged file without it would leave its receiver with no issuer
    // to trust.
    QCOMPARE(client.chain, QList<QSslCertificate> { m_material.caCertificate() });
    // The new password replaces the old one and is not added beside it.
    QVERIFY(!import(again, QStringLiteral("first"), &client));
}

void TestStationCertificates::namesOfThisComputer()
{
    const DStationCertificates::Names names = DStationCertificates::namesOfThisComputer(
        QString(), { QStringLiteral("st-12.plant.example"), QStringLiteral(" 10.3.0.12 "), QString() });
    QCOMPARE(names.stationName, QHostInfo::localHostName());
    QVERIFY(names.hostNames.contains(QHostInfo::localHostName()));
    QVERIFY(names.hostNames.contains(QStringLiteral("localhost")));
    QVERIFY(names.hostNames.contains(QStringLiteral("st-12.plant.example")));
    QVERIFY(names.addresses.contains(QStringLiteral("127.0.0.1")));
    QVERIFY(names.addresses.contains(QStringLiteral("10.3.0.12")));
    // IPv6 link-local addresses can carry a scope, as in fe80::1%eth0. It has meaning on this
    // computer only, and an address in a certificate has no room for it, so it must be gone from
    // the list.
    for (const QString &address : names.addresses)
        QVERIFY2(!address.contains(QLatin1Char('%')), qPrintable(address));
    QCOMPARE(DStationCertificates::namesOfThisComputer(QStringLiteral("ST-12")).stationName, QStringLiteral("ST-12"));
}

// The event loop of a QCoreApplication is enough for the sockets and processes used here.
QTEST_GUILESS_MAIN(TestStationCertificates)
#include "tst_station_certificates.moc"
