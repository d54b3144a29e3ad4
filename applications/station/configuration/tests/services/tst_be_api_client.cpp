/*
 * Drives BeApiClient through its setters and reads the outcome back from its getters, its signals
 * and the JSON files on disk. Two files named config_api_client.json compete, one in the
 * configuration directory and one in a profile folder, and the ports written into them differ so
 * that port() tells which one was loaded. The station is started once for the run, while init()
 * removes the default file, empties the certificates folder and makes a new profile folder before
 * each test. The connection tests listen on a port the system picks, hand that port to the client
 * and read a result of two values, a success flag and a text.
 */
#include <station/configuration/services/be_api_client.h>
#include <comm/d_certificate_manager.h>
#include <comm/d_http_server.h>
#include <test_support/log_capture.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <test_support/station_texts.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/*
 * The API client's settings in the station's configuration directory and
 * in a profile folder, and its connection test against a station played by
 * an HTTP server of the station's own on 127.0.0.1, plain or in mutual TLS
 * with certificates made by openssl.
 */
class TestBeApiClient : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void identity();
    void profileFileIsUsedWhenPresent();
    void sameFolderTwiceChangesNothing();
    void overrideIsWrittenFromMemory();
    void overrideNeedsAFolder();
    void resetReturnsToTheDefault();

    void otherStationsAuthoritiesAreTrustedAtOnce();

    void testWithoutTargetSendsNothing();
    void testAgainstStation_data();
    void testAgainstStation();

private:
    // Replaces the whole file at path with object. QVERIFY returns from this helper only, so after
    // a failed open the failure is recorded but the calling test runs on.
    void writeJson(const QString &path, const QJsonObject &object) const;
    QString defaultPath() const { return configFilePath(QStringLiteral("config_api_client.json")); }

    // Replaced in init(); the old QTemporaryDir removes its folder, with the profile files written
    // there, as it is destroyed.
    std::unique_ptr<QTemporaryDir> m_profile;
};

void TestBeApiClient::initTestCase()
{
    // The connection tests' verdicts are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    startStation();
}

void TestBeApiClient::init()
{
    // The client loads this file as it is constructed, so a leftover would decide the next test's
    // port. The return value is ignored because there may be no file to remove.
    QFile::remove(defaultPath());
    clearCertificatesFolder();
    m_profile = std::make_unique<QTemporaryDir>();
    QVERIFY(m_profile->isValid());
}

void TestBeApiClient::cleanupTestCase()
{
    stopStation();
}

void TestBeApiClient::writeJson(const QString &path, const QJsonObject &object) const
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson());
}

// With neither a settings file nor a profile folder the client points at the default path, and an
// override is neither in use nor allowed: a folder has to be set first.
void TestBeApiClient::identity()
{
    BeApiClient client;
    QCOMPARE(client.serviceName(), QStringLiteral("api_client"));
    QVERIFY(client.getCertificatesPath().endsWith(QStringLiteral("/api_client")));
    QCOMPARE(client.configFilePath(), defaultPath());
    QVERIFY(!client.isProfileOverride());
    QVERIFY(!client.allowProfileOverride());
}

void TestBeApiClient::profileFileIsUsedWhenPresent()
{
    writeJson(defaultPath(), { { "customizeService", true }, { "port", 8100 } });
    writeJson(QDir(m_profile->path()).filePath("config_api_client.json"), { { "customizeService", true }, { "port", 8200 } });
    BeApiClient client;
    // Construction alone reads the default file, here 8100; the profile's 8200 counts once the
    // folder is known.
    QCOMPARE(client.port(), 8100);
    // The spies are made after construction, so they count what setProfileFolder() emits and
    // nothing from the first load.
    QSignalSpy overrideChanged(&client, &BeApiClient::profileOverrideChanged);
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    client.setProfileFolder(m_profile->path());
    QVERIFY(client.allowProfileOverride());
    QVERIFY(client.isProfileOverride());
    QCOMPARE(client.port(), 8200);
    QCOMPARE(overrideChanged.count(), 1);
    // A switch of file is not a change to save.
    QCOMPARE(changed.count(), 0);

    // An empty folder name ends the override and loads the default file again: the port goes from
    // 8200 back to 8100.
    client.setProfileFolder(QString());
    QVERIFY(!client.isProfileOverride());
    QCOMPARE(client.port(), 8100);
}

// The folder is set while it is still empty, then a file with port 8300 is put into it and the
// same folder is set again. The second call must do nothing: had it looked into the folder again,
// the client would be on the override and on port 8300.
void TestBeApiClient::sameFolderTwiceChangesNothing()
{
    BeApiClient client;
    client.setProfileFolder(m_profile->path());
    QSignalSpy allowChanged(&client, &BeApiClient::allowProfileOverrideChanged);
    QSignalSpy portChanged(&client, &BeServiceBase::portChanged);
    writeJson(QDir(m_profile->path()).filePath("config_api_client.json"), { { "customizeService", true }, { "port", 8300 } });
    client.setProfileFolder(m_profile->path());
    QCOMPARE(allowChanged.count(), 0);
    QVERIFY(!client.isProfileOverride());
    // Compared with 8300 rather than with the default number, so the test does not depend on what
    // the default port is.
    QVERIFY(client.port() != 8300);
}

void TestBeApiClient::overrideIsWrittenFromMemory()
{
    writeJson(defaultPath(), { { "customizeService", true }, { "port", 8100 } });
    BeApiClient client;
    // Nothing in the test makes this subfolder, yet the file is read from it below, so the
    // back-end has to create it. The braces also check that such a name is taken literally as a
    // path.
    client.setProfileFolder(QDir(m_profile->path()).filePath("{new}"));
    // 8444 exists in memory only. Found in the profile's file, it shows that the override is
    // written from the current values and is not a copy of the default file, which says 8100.
    client.setPort(8444);
    QSignalSpy overrideChanged(&client, &BeApiClient::profileOverrideChanged);
    client.enableProfileOverride();
    QVERIFY(client.isProfileOverride());
    QCOMPARE(overrideChanged.count(), 1);
    const QString file = QDir(m_profile->path()).filePath("{new}/config_api_client.json");
    QCOMPARE(client.configFilePath(), file);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(written.readAll()).object().value("port").toInt(), 8444);
    // The default file keeps its own settings.
    QFile shared(defaultPath());
    QVERIFY(shared.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(shared.readAll()).object().value("port").toInt(), 8100);

    // Enabling an override that is already on emits nothing more.
    client.enableProfileOverride();
    QCOMPARE(overrideChanged.count(), 1);
}

// Without a profile folder both calls log a warning under their own name and leave the client on
// the default file.
void TestBeApiClient::overrideNeedsAFolder()
{
    BeApiClient client;
    StationTest::LogCapture log;
    client.enableProfileOverride();
    client.resetProfileOverride();
    QVERIFY(log.contains("BeApiClient::enableProfileOverride: no profile folder set"));
    QVERIFY(log.contains("BeApiClient::resetProfileOverride: no profile folder set"));
    QVERIFY(!client.isProfileOverride());
    QCOMPARE(client.configFilePath(), defaultPath());
}

void TestBeApiClient::resetReturnsToTheDefault()
{
    writeJson(defaultPath(), { { "customizeService", true }, { "port", 8100 } });
    const QString file = QDir(m_profile->path()).filePath("config_api_client.json");
    writeJson(file, { { "customizeService", true }, { "port", 8200 } });
    BeApiClient client;
    client.setProfileFolder(m_profile->path());
    QCOMPARE(client.port(), 8200);
    // Deletes the profile's file and loads the default one in the same call, so the port falls
    // from 8200 to 8100 without another setProfileFolder().
    client.resetProfileOverride();
    QVERIFY(!QFile::exists(file));
    QVERIFY(!client.isProfileOverride());
    QCOMPARE(client.port(), 8100);
    // Again, with no file left: still the default.
    client.resetProfileOverride();
    QCOMPARE(client.port(), 8100);
}

void TestBeApiClient::otherStationsAuthoritiesAreTrustedAtOnce()
{
    DCertificateManager *manager = DCertificateManager::instance();
    QVERIFY(manager);
    // The page's folder and the certificate manager's are one: the station's certificates directory.
    const QString directory = QFileInfo(manager->customCertsPath()).path();
    // PreConfiguration outlives this test, so the old value is kept and put back at the end for
    // the tests that follow.
    const QString previous = PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString();
    PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), directory);
    BeApiClient client;
    QCOMPARE(client.getCertificatesPath(), manager->peerAuthoritiesPath());
    // The service is not customised here: an authority added on the page counts for the station's
    // own material all the same.
    QVERIFY(!client.customizeService());
    // The manager is one shared instance that may hold authorities already, so the checks below
    // count from this number and not from zero.
    const int before = manager->peerAuthorities().size();

    // Added on the page, another station's CA is trusted by the station's material from then on.
    QSignalSpy changed(manager, &DCertificateManager::certificatesChanged);
    client.addServerCertificate(m_certificates->foreignCaCertificatePath());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager->peerAuthorities().size(), before + 1);
    // The configuration is asked for anew after the change; the one for the server role has to
    // list the added CA without a restart.
    QVERIFY(manager->getSslConfiguration(DCertificateManager::ServerRole, false)
                .caCertificates()
                .contains(m_certificates->foreignCaCertificates().first()));
    // And removed, no more.
    client.removeServerCertificate(client.getServerCertificates()->rowCount() - 1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(manager->peerAuthorities().size(), before);
    QVERIFY(!manager->getSslConfiguration(DCertificateManager::ServerRole, false)
                 .caCertificates()
                 .contains(m_certificates->foreignCaCertificates().first()));
    PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), previous);
}

// The client gets the port of a server that really listens, but no target address. Had it fallen
// back to the local host, the handler would have counted a request.
void TestBeApiClient::testWithoutTargetSendsNothing()
{
    DHttpServer station;
    int requests = 0;
    station.setDefaultHandler([&requests](const QString &, const QString &, const QVariantMap &, const QByteArray &) {
        ++requests;
        return QVariantMap { { "appName", "S2" } };
    });
    QVERIFY(station.listen(QHostAddress::LocalHost, 0));
    BeApiClient client;
    client.setPort(station.serverPort());
    const QList<QVariant> result = runConnectionTest(client, BeApiClient::testTimeout() * 3);
    // On an empty result value() gives an invalid QVariant, which is false as well; the text
    // compared next tells a reported failure from a missing result.
    QCOMPARE(result.value(0).toBool(), false);
    QCOMPARE(result.value(1).toString(), QStringLiteral("No target address available"));
    QCOMPARE(requests, 0);
}

void TestBeApiClient::testAgainstStation_data()
{
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<bool>("trustedStation");
    QTest::addColumn<bool>("success");
    // A prefix of the result's text, since the reason after "Test failed: " is not fixed here.
    QTest::addColumn<QString>("message");
    QTest::newRow("plain HTTP") << 0 << true << true << "HTTP connection successful (status 200)";
    QTest::newRow("mutual TLS, trusted station") << 2 << true << true << "HTTPS connection successful (status 200)";
    // Allowing self-signed roots never lets a station outside the trust list through.
    QTest::newRow("mutual TLS, foreign station") << 2 << false << false << "Test failed: ";
}

void TestBeApiClient::testAgainstStation()
{
    QFETCH(int, tlsMode);
    QFETCH(bool, trustedStation);
    DHttpServer station;
    QStringList paths;
    station.registerRoute(QStringLiteral("GET"), QStringLiteral("/getStatus"),
        [&paths](const QString &, const QString &path, const QVariantMap &, const QByteArray &) {
            paths.append(path);
            return QVariantMap { { "appName", "S2" }, { "version", "1.3.0" } };
        });
    if (tlsMode != 0) {
        // The station trusts the station CA, so the editor's client certificate passes.
        station.setSslConfiguration(
            m_certificates->configuration(trustedStation ? m_certificates->server() : m_certificates->foreignServer()));
    }
    // Port 0 lets the system choose, so serverPort() is known only after this call and the client
    // is set up below it.
    QVERIFY(station.listen(QHostAddress::LocalHost, 0));

    BeApiClient client;
    client.setCustomizeService(true);
    client.setAllowSelfSigned(true);
    client.setPort(station.serverPort());
    client.setTlsMode(tlsMode);
    // The client needs both halves for mutual TLS: the CA it trusts the station by, and its own
    // package with the password that opens it.
    if (tlsMode != 0) {
        client.addServerCertificate(m_certificates->caCertificatePath());
        client.selectP12File(m_certificates->client().p12Path);
        client.setP12Password(m_certificates->client().p12Password);
    }
    client.setTestTargetAddress(QStringLiteral("127.0.0.1"));
    const QList<QVariant> result = runConnectionTest(client, BeApiClient::testTimeout() * 3);
    // Checked before at(), which must not be called beyond the end of the list.
    QCOMPARE(result.size(), 2);
    QTEST(result.at(0).toBool(), "success");
    QFETCH(QString, message);
    QVERIFY2(result.at(1).toString().startsWith(message), qPrintable(result.at(1).toString()));
    // The route notes each path it is asked for. A trusted station sees exactly one GET of
    // /getStatus; the foreign one sees none, so the client gave up in the handshake, before any
    // HTTP request left it.
    QCOMPARE(paths, trustedStation ? QStringList { "/getStatus" } : QStringList());
    QVERIFY(!client.isTestRunning());
}

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it;
// without that line the test would not link.
QTEST_MAIN(TestBeApiClient)
#include "tst_be_api_client.moc"
