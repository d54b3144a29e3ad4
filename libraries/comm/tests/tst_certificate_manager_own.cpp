// The certificate manager as the station program runs it, without built-in
// material: what it holds and says with none, the material a station makes
// of its own at a start without any, its renewal under the same CA, the
// client package it gives, and two stations that trust each other only
// once each has the other's CA. Handshakes are real, on 127.0.0.1.

#include "certificate_manager_fixture.h"

#include <comm/d_comm_settings.h>
#include <comm/d_tcp_server.h>

#include <test_support/log_capture.h>
#include <test_support/station_texts.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QBuffer>
#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

using StationTest::LogCapture;
using StationTest::TestCertificates;

namespace {

//! The permission bits of \a path; -1 when it does not exist.
int modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

/*!
 * Whether a client on \a clientConfiguration completes a handshake with a
 * TLS server on \a serverConfiguration, as a station's API server and a
 * client of mutual TLS do; the server is named by the address it is
 * reached by (127.0.0.1), as a plant client reaches it.
 */
bool handshakes(const QSslConfiguration &serverConfiguration, const QSslConfiguration &clientConfiguration)
{
    DTcpServer server;
    server.setSslConfiguration(serverConfiguration);
    if (!server.listen(QHostAddress::LocalHost, 0))
        return false;
    QSslSocket client;
    client.setSslConfiguration(clientConfiguration);
    bool encrypted = false;
    bool failed = false;
    QObject::connect(&client, &QSslSocket::encrypted, [&] { encrypted = true; });
    QObject::connect(&client, &QAbstractSocket::errorOccurred, [&] { failed = true; });
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    if (!StationTest::waitUntil([&] { return encrypted || failed; }))
        return false;
    // Under TLS 1.3 the server refuses a client's certificate after the
    // client's side is done: served means handed to the taker.
    return encrypted && StationTest::waitUntil([&] { return server.hasPendingConnections() || failed; })
        && server.hasPendingConnections();
}

//! The PKCS#12 package \a path opened with \a password: its certificate; null when it does not open.
QSslCertificate certificateOf(const QString &path, const QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    QSslKey key;
    QSslCertificate certificate;
    return QSslCertificate::importPkcs12(&file, &key, &certificate, nullptr, password.toUtf8()) ? certificate
                                                                                                : QSslCertificate();
}

//! A client configuration presenting the package \a path (under \a password) and trusting \a ca.
QSslConfiguration clientOf(const QString &path, const QString &password, const QString &ca)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile file(path);
    QSslKey key;
    QSslCertificate certificate;
    if (file.open(QIODevice::ReadOnly) && QSslCertificate::importPkcs12(&file, &key, &certificate, nullptr, password.toUtf8())) {
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
    }
    configuration.setCaCertificates(QSslCertificate::fromPath(ca));
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

const QString c_exportPassword = QStringLiteral("client-12345");

} // namespace

class TestCertificateManagerOwn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void withoutMaterialNothingIsServed();
    void failedDefaultSwitchKeepsTheCustomMaterial();
    void aStationMakesItsOwnWhereItHasNone_data();
    void aStationMakesItsOwnWhereItHasNone();
    void materialOfAUserIsLeftAlone();
    void renewalKeepsTheAuthority();
    void clientPackageIsExportedUnderItsPassword();
    void stationsTrustEachOtherOnceEachHasTheOthersCa();
    void anEditorTakesTheClientPackageOfAStation();
    void userMaterialReplacesTheOwn();

private:
    std::unique_ptr<TestCertificates> m_certificates;
};

void TestCertificateManagerOwn::initTestCase()
{
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    // The program of this test carries no built-in material, as the station's.
    QVERIFY(!QFile::exists(QStringLiteral(":/certificates/halvo_cert.p12")));
}

void TestCertificateManagerOwn::cleanup()
{
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false);
    DCommSettings::overrideStation(DCommSettings());
}

void TestCertificateManagerOwn::withoutMaterialNothingIsServed()
{
    CertificatesDirectory directory;
    LogCapture log;
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::DefaultMode);
    QVERIFY(!manager->hasMaterial());
    QVERIFY(!manager->hasOwnMaterial());
    QVERIFY(!manager->materialError().isEmpty());
    QVERIFY(log.contains(QStringLiteral("this program carries no built-in TLS material")));
    // No material, no validation, no daily check.
    QCOMPARE(manager->daysUntilExpiry(), -1);
    QVERIFY(!manager->hasExpiryWarning());
    QVERIFY(!log.contains(QStringLiteral("Certificates validated")));
    QTimer *timer = manager->findChild<QTimer *>();
    QVERIFY(timer && !timer->isActive());

    // A service on the station's material is refused, with the reason in
    // the words a person reads on the service page.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    QString error;
    const QSslConfiguration configuration = manager->buildSslConfiguration(
        DCertificateManager::ServerRole, { { QStringLiteral("tlsMode"), 2 }, { QStringLiteral("customizeService"), false } },
        &error);
    QVERIFY(configuration.isNull());
    QVERIFY2(error.startsWith(QStringLiteral("The station has no TLS material")), qPrintable(error));
    QVERIFY(!manager->switchToDefaultMode(false));
}

void TestCertificateManagerOwn::failedDefaultSwitchKeepsTheCustomMaterial()
{
    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_certificates->client(), { m_certificates->caCertificatePath() }));
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    const auto before = directory.snapshot();

    // Without built-in material the switch to it fails, and nothing of the custom one is given up.
    QSignalSpy modeChanged(manager.get(), &DCertificateManager::modeChanged);
    LogCapture log;
    QVERIFY(!manager->switchToDefaultMode(true));
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Failed to load default certificates")), 1);
    QCOMPARE(modeChanged.count(), 0);
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    QCOMPARE(directory.snapshot(), before);
    QCOMPARE(manager->localCertificate(), m_certificates->client().certificate());
}

void TestCertificateManagerOwn::aStationMakesItsOwnWhereItHasNone_data()
{
    QTest::addColumn<QByteArray>("config"); // config.json before the start; empty: none

    QTest::newRow("first start") << QByteArray();
    QTest::newRow("a station of the built-in material") << QByteArray(R"({"mode": "default"})");
    QTest::newRow("own material that no longer loads")
        << QByteArray(R"({"mode": "custom", "own_material": true, "custom_p12_file": "station.p12",
                          "custom_ca_file": "station-ca.crt"})");
}

void TestCertificateManagerOwn::aStationMakesItsOwnWhereItHasNone()
{
    QFETCH(QByteArray, config);
    CertificatesDirectory directory;
    if (!config.isEmpty())
        QVERIFY(CertificatesDirectory::writeFile(directory.configPath(), config));
    const auto manager = directory.makeManager();
    QVERIFY(!manager->hasOwnMaterial());

    QSignalSpy changed(manager.get(), &DCertificateManager::certificatesChanged);
    QVERIFY(manager->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    QCOMPARE(changed.count(), 1);
    QVERIFY(manager->hasMaterial());
    QVERIFY(manager->hasOwnMaterial());
    QVERIFY(manager->materialError().isEmpty());
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);

    // What it presents: the station, under a CA of its own, for what it is reached by, for two years.
    const QSslCertificate certificate = manager->localCertificate();
    QCOMPARE(certificate.subjectInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("ST-12") });
    QCOMPARE(certificate.issuerInfo(QSslCertificate::CommonName), QStringList { QStringLiteral("ST-12 CA") });
    const auto names = certificate.subjectAlternativeNames();
    QVERIFY(names.values(QSsl::DnsEntry).contains(QHostInfo::localHostName()));
    QVERIFY(names.values(QSsl::DnsEntry).contains(QStringLiteral("localhost")));
    QVERIFY(names.values(QSsl::IpAddressEntry).contains(QStringLiteral("127.0.0.1")));
    const qint64 days = QDateTime::currentDateTimeUtc().daysTo(certificate.expiryDate());
    QVERIFY2(days >= 729 && days <= 731, qPrintable(QString::number(days)));
    QVERIFY(manager->daysUntilExpiry() >= 729);

    // Its files, the station's account's alone, none with a key or a password in clear.
    QCOMPARE(modeOf(directory.customPath()), 0700);
    QCOMPARE(modeOf(directory.configPath()), 0600);
    for (const QString &name : { QStringLiteral("station.p12"), QStringLiteral("station-ca.crt"),
                                 QStringLiteral("station-ca.p12"), QStringLiteral("station-client.p12") }) {
        const QString path = directory.customPath() + QLatin1Char('/') + name;
        QCOMPARE(modeOf(path), 0600);
        QVERIFY2(!CertificatesDirectory::readFile(path).contains("PRIVATE KEY"), qPrintable(name));
    }
    const QJsonObject saved = QJsonDocument::fromJson(CertificatesDirectory::readFile(directory.configPath())).object();
    QCOMPARE(saved.value(QStringLiteral("mode")).toString(), QStringLiteral("custom"));
    QVERIFY(saved.value(QStringLiteral("own_material")).toBool());
    const QString stationPassword = DPasswordCrypto::decrypt(saved.value(QStringLiteral("custom_p12_password_enc")).toString(), false);
    QVERIFY(!stationPassword.isEmpty());
    QVERIFY(!CertificatesDirectory::readFile(directory.configPath()).contains(stationPassword.toUtf8()));
    QCOMPARE(certificateOf(directory.customPath() + QStringLiteral("/station.p12"), stationPassword), certificate);

    // The next start loads it, and makes nothing new.
    const auto next = directory.makeManager();
    QVERIFY(next->hasOwnMaterial());
    QVERIFY(next->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    QCOMPARE(next->localCertificate(), certificate);

    // Material made again is other material: no two stations share a CA.
    CertificatesDirectory other;
    const auto otherStation = other.makeManager();
    QVERIFY(otherStation->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    // Of the same name, and still another: the two refuse each other.
    QVERIFY(otherStation->localCertificate().publicKey() != certificate.publicKey());
    QVERIFY(!handshakes(otherStation->getSslConfiguration(DCertificateManager::ServerRole, false),
                        manager->getSslConfiguration(DCertificateManager::ClientRole, false)));
}

void TestCertificateManagerOwn::materialOfAUserIsLeftAlone()
{
    // Installed by an integrator and loading: kept.
    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_certificates->client(), { m_certificates->caCertificatePath() }));
    const auto manager = directory.makeManager();
    QVERIFY(manager->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    QVERIFY(!manager->hasOwnMaterial());
    QCOMPARE(manager->localCertificate(), m_certificates->client().certificate());

    // Installed and no longer loading: said, never replaced by other material.
    CertificatesDirectory broken;
    QVERIFY(broken.installCustom(m_certificates->client(), { m_certificates->caCertificatePath() }));
    QVERIFY(QFile::remove(broken.customPath() + QStringLiteral("/client.p12")));
    const auto before = broken.snapshot();
    const auto brokenManager = broken.makeManager();
    QVERIFY(!brokenManager->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    QVERIFY(!brokenManager->hasMaterial());
    QVERIFY2(brokenManager->materialError().contains(broken.customPath()), qPrintable(brokenManager->materialError()));
    QCOMPARE(broken.snapshot(), before);
}

void TestCertificateManagerOwn::renewalKeepsTheAuthority()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    QVERIFY(manager->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    const QSslCertificate first = manager->localCertificate();
    const QString exported = directory.path() + QStringLiteral("/export");
    QVERIFY(manager->exportClientPackage(exported, c_exportPassword));

    QSignalSpy changed(manager.get(), &DCertificateManager::certificatesChanged);
    QVERIFY(manager->renewOwnMaterial());
    QCOMPARE(changed.count(), 1);
    const QSslCertificate renewed = manager->localCertificate();
    QVERIFY(renewed != first);
    QCOMPARE(renewed.issuerInfo(QSslCertificate::CommonName), first.issuerInfo(QSslCertificate::CommonName));
    // The clients that trust the CA see no change: the package exported before is still let in.
    const QSslConfiguration client = clientOf(exported + QStringLiteral("/client.p12"), c_exportPassword,
                                              exported + QStringLiteral("/station-ca.crt"));
    QVERIFY(handshakes(manager->getSslConfiguration(DCertificateManager::ServerRole, false), client));

    // A name the integrator adds is carried from the next start on.
    DCommSettings settings;
    settings.setCertificateNames({ QStringLiteral("st-12.plant.example"), QStringLiteral("10.3.0.12") });
    DCommSettings::overrideStation(settings);
    const auto next = directory.makeManager();
    const auto names = next->localCertificate().subjectAlternativeNames();
    QVERIFY(names.values(QSsl::DnsEntry).contains(QStringLiteral("st-12.plant.example")));
    QVERIFY(names.values(QSsl::IpAddressEntry).contains(QStringLiteral("10.3.0.12")));
    QCOMPARE(next->localCertificate().issuerInfo(QSslCertificate::CommonName), first.issuerInfo(QSslCertificate::CommonName));
    QVERIFY(handshakes(next->getSslConfiguration(DCertificateManager::ServerRole, false), client));
    // Renewed once: the start after it finds it up to date.
    const auto third = directory.makeManager();
    QCOMPARE(third->localCertificate(), next->localCertificate());
}

void TestCertificateManagerOwn::clientPackageIsExportedUnderItsPassword()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    QString error;
    QVERIFY(!manager->exportClientPackage(directory.path() + QStringLiteral("/none"), c_exportPassword, &error));
    QVERIFY(error.contains(QStringLiteral("no material of its own")));
    QVERIFY(manager->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));

    const QString folder = directory.path() + QStringLiteral("/export");
    QVERIFY(manager->exportClientPackage(folder, c_exportPassword, &error));
    const QSslCertificate client = certificateOf(folder + QStringLiteral("/client.p12"), c_exportPassword);
    QVERIFY(!client.isNull());
    QVERIFY(certificateOf(folder + QStringLiteral("/client.p12"), QStringLiteral("another")).isNull());
    QCOMPARE(modeOf(folder + QStringLiteral("/client.p12")), 0600);
    QCOMPARE(QSslCertificate::fromPath(folder + QStringLiteral("/client.crt")), QList<QSslCertificate> { client });
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(folder + QStringLiteral("/station-ca.crt"));
    QCOMPARE(authority.size(), 1);
    QCOMPARE(client.issuerInfo(QSslCertificate::CommonName), authority.first().subjectInfo(QSslCertificate::CommonName));
    QVERIFY(handshakes(manager->getSslConfiguration(DCertificateManager::ServerRole, false),
                       clientOf(folder + QStringLiteral("/client.p12"), c_exportPassword,
                                folder + QStringLiteral("/station-ca.crt"))));
}

void TestCertificateManagerOwn::stationsTrustEachOtherOnceEachHasTheOthersCa()
{
    CertificatesDirectory first;
    const auto a = first.makeManager();
    QVERIFY(a->makeOwnMaterialWhereNone(QStringLiteral("ST-A")));
    CertificatesDirectory second;
    const auto b = second.makeManager();
    QVERIFY(b->makeOwnMaterialWhereNone(QStringLiteral("ST-B")));
    QCOMPARE(b->peerAuthoritiesPath(), second.path() + QStringLiteral("/api_client"));

    // A calls B: refused while neither knows the other.
    QVERIFY(!handshakes(b->getSslConfiguration(DCertificateManager::ServerRole, false),
                        a->getSslConfiguration(DCertificateManager::ClientRole, false)));

    // Each adds the other's CA to the API client's folder, as the page does.
    const QString exportA = first.path() + QStringLiteral("/export");
    const QString exportB = second.path() + QStringLiteral("/export");
    QVERIFY(a->exportClientPackage(exportA, c_exportPassword));
    QVERIFY(b->exportClientPackage(exportB, c_exportPassword));
    QVERIFY(QDir().mkpath(b->peerAuthoritiesPath()));
    QVERIFY(QFile::copy(exportA + QStringLiteral("/station-ca.crt"), b->peerAuthoritiesPath() + QStringLiteral("/st-a.crt")));
    QSignalSpy changed(b.get(), &DCertificateManager::certificatesChanged);
    b->reloadPeerAuthorities();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(b->peerAuthorities().size(), 1);
    // B trusts A both ways now; A does not trust B yet.
    QVERIFY(!handshakes(b->getSslConfiguration(DCertificateManager::ServerRole, false),
                        a->getSslConfiguration(DCertificateManager::ClientRole, false)));
    QVERIFY(QDir().mkpath(a->peerAuthoritiesPath()));
    QVERIFY(QFile::copy(exportB + QStringLiteral("/station-ca.crt"), a->peerAuthoritiesPath() + QStringLiteral("/st-b.crt")));
    a->reloadPeerAuthorities();
    QVERIFY(handshakes(b->getSslConfiguration(DCertificateManager::ServerRole, false),
                       a->getSslConfiguration(DCertificateManager::ClientRole, false)));
    QVERIFY(handshakes(a->getSslConfiguration(DCertificateManager::ServerRole, false),
                       b->getSslConfiguration(DCertificateManager::ClientRole, false)));
    // A's client package is let in by B as well; a CA nobody added still is not.
    QVERIFY(handshakes(b->getSslConfiguration(DCertificateManager::ServerRole, false),
                       clientOf(exportA + QStringLiteral("/client.p12"), c_exportPassword,
                                exportB + QStringLiteral("/station-ca.crt"))));
    QVERIFY(!handshakes(b->getSslConfiguration(DCertificateManager::ServerRole, false),
                        m_certificates->configuration(m_certificates->client(), QSslCertificate::fromPath(exportB + QStringLiteral("/station-ca.crt")))));
    // Unchanged folder, nothing told.
    b->reloadPeerAuthorities();
    QCOMPARE(changed.count(), 1);
}

void TestCertificateManagerOwn::anEditorTakesTheClientPackageOfAStation()
{
    CertificatesDirectory stationFolder;
    const auto station = stationFolder.makeManager();
    QVERIFY(station->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    const QString exported = stationFolder.path() + QStringLiteral("/export");
    QVERIFY(station->exportClientPackage(exported, c_exportPassword));

    // An editor makes no CA: it has nothing until it takes a station's package.
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true);
    CertificatesDirectory editorFolder;
    const auto editor = editorFolder.makeManager();
    QVERIFY(!editor->hasMaterial());
    QVERIFY(editor->switchToCustomMode(exported + QStringLiteral("/client.p12"), c_exportPassword,
                                       exported + QStringLiteral("/station-ca.crt")));
    QVERIFY(editor->hasMaterial());
    QVERIFY(!editor->hasOwnMaterial());
    QVERIFY(handshakes(station->getSslConfiguration(DCertificateManager::ServerRole, false),
                       editor->getSslConfiguration(DCertificateManager::ClientRole, false)));
}

void TestCertificateManagerOwn::userMaterialReplacesTheOwn()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    QVERIFY(manager->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    QVERIFY(manager->switchToCustomMode(m_certificates->server().p12Path, m_certificates->server().p12Password,
                                        m_certificates->caCertificatePath()));
    QVERIFY(!manager->hasOwnMaterial());
    QCOMPARE(manager->localCertificate(), m_certificates->server().certificate());
    // The station's CA key and client package go with it; the user's files take their usual names.
    QVERIFY(!QFile::exists(directory.customPath() + QStringLiteral("/station-ca.p12")));
    QVERIFY(!QFile::exists(directory.customPath() + QStringLiteral("/station-client.p12")));
    QVERIFY(QFile::exists(directory.customPath() + QStringLiteral("/client.p12")));
    QVERIFY(!manager->renewOwnMaterial());
    const QJsonObject saved = QJsonDocument::fromJson(CertificatesDirectory::readFile(directory.configPath())).object();
    QVERIFY(!saved.contains(QStringLiteral("own_material")));
    // And the next start keeps to it.
    const auto next = directory.makeManager();
    QVERIFY(next->makeOwnMaterialWhereNone(QStringLiteral("ST-12")));
    QCOMPARE(next->localCertificate(), m_certificates->server().certificate());
}

QTEST_GUILESS_MAIN(TestCertificateManagerOwn)
#include "tst_certificate_manager_own.moc"
