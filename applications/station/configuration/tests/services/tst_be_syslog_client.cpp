/*
 * Tests the syslog back-end from its JSON file up to real sockets. One group of tests writes or
 * reads the configuration file around a BeSyslogClient and counts its signals; the other opens a
 * peer on the loopback address, runs testConnection() and waits for connectionTestResult.
 * Constructing a client loads whatever configuration file is present, so init() removes that file
 * and clears the certificates folder before each test and each data row. In the tables the
 * protocol is a plain integer, 0 for UDP and 1 for TCP.
 */
#include <station/configuration/services/be_syslog_client.h>
#include <configuration/d_be_configuration.h>
#include <comm/d_certificate_manager.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <test_support/station_texts.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString c_fileName = QStringLiteral("config_syslog_client.json");

//! Lets a test hold the notification suppression a load sets.
class SuppressibleSyslogClient : public BeSyslogClient
{
public:
    // Sets the inherited flag directly, so that setProtocol can be tried in the state of a load
    // without a file being read.
    void setSuppressed(bool suppressed) { m_suppressConfigurationChanged = suppressed; }
};

} // namespace

class TestBeSyslogClient : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void identityAndDefaults();
    void loadReadsTheProtocol_data();
    void loadReadsTheProtocol();
    void setProtocol_data();
    void setProtocol();
    void saveWritesTheProtocolOfAnEnabledService_data();
    void saveWritesTheProtocolOfAnEnabledService();
    void qmlSeesTheTypeAndItsProtocols();

    void connectionTestUsesTheTransport_data();
    void connectionTestUsesTheTransport();
    void tlsConnectionTestOverTcp_data();
    void tlsConnectionTestOverTcp();

private:
    QString configPath() const { return QDir(m_configDir).filePath(c_fileName); }
    // QVERIFY and QCOMPARE return from this helper only: after a failure here the calling test
    // goes on, already marked as failed. Truncate matters when a shorter text replaces a longer
    // one.
    void writeConfig(const QByteArray &bytes) const
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A missing file or invalid JSON gives an empty object, so a caller sees absent keys and not
    // an error.
    QJsonObject readConfig() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

};

void TestBeSyslogClient::initTestCase()
{
    // The connection tests' verdicts are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    // The station is started once for all tests; what must be fresh for each of them is reset in
    // init().
    startStation();
}

void TestBeSyslogClient::init()
{
    // remove() merely returns false when there is no file, so the first test needs no special
    // case.
    QFile::remove(configPath());
    clearCertificatesFolder();
}

void TestBeSyslogClient::cleanupTestCase()
{
    stopStation();
}

void TestBeSyslogClient::identityAndDefaults()
{
    BeSyslogClient client;
    QCOMPARE(client.serviceName(), QStringLiteral("syslog_client"));
    QCOMPARE(client.configFilePath(), configPath());
    QCOMPARE(client.getCertificatesPath(), m_certificatesDir.path() + QStringLiteral("/syslog"));
    QCOMPARE(client.protocol(), int(BeSyslogClient::UDP));
    QCOMPARE(client.port(), 514);
    QCOMPARE(client.tlsMode(), int(BeServiceBase::ServerOnly));
    QVERIFY(client.canBeDisabled());
    QVERIFY(client.usesServerAddress());

    // The construction's load does not count as a change of the configuration.
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    // TCP differs from the UDP default, so this is a real change. A count of 1 also shows that the
    // constructor's load did not leave the notifications suppressed.
    client.setProtocol(BeSyslogClient::TCP);
    QCOMPARE(changed.count(), 1);
}

void TestBeSyslogClient::loadReadsTheProtocol_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<int>("fresh"); // what a back-end made afresh from the file holds

    QTest::newRow("TCP") << 0 << QByteArray(R"({"enabled": true, "protocol": 1})") << 1 << 1 << 1;
    // There is no "enabled" key here, yet the protocol is read: only an explicit false, as in the
    // last row, keeps it from being loaded.
    QTest::newRow("UDP") << 1 << QByteArray(R"({"protocol": 0})") << 0 << 1 << 0;
    QTest::newRow("another integer is kept as it is") << 0 << QByteArray(R"({"protocol": 7})") << 7 << 1 << 7;
    // The client keeps the 1 it had before the load, while a fresh one ends at its default 0. The
    // signal comes although the value stays the same, so protocolChanged after a load does not
    // prove a new value.
    QTest::newRow("a missing key keeps the protocol and still notifies")
        << 1 << QByteArray(R"({"enabled": true, "port": 1514})") << 1 << 1 << 0;
    // The text is not parsed: "tcp" is no JSON number and ends as 0, even though the client stood
    // at 1.
    QTest::newRow("a string loads as UDP") << 1 << QByteArray(R"({"protocol": "tcp"})") << 0 << 1 << 0;
    // The load leaves the protocol alone and sends no protocolChanged: the client stays at 1, and
    // a fresh one stays at 0 although the file says 1.
    QTest::newRow("a disabled service reads no protocol")
        << 1 << QByteArray(R"({"enabled": false, "protocol": 1})") << 1 << 0 << 0;
}

void TestBeSyslogClient::loadReadsTheProtocol()
{
    QFETCH(int, before);
    QFETCH(QByteArray, content);
    BeSyslogClient client;
    // Set before the spies exist, so that its own signals are not counted with those of the load.
    client.setProtocol(before);
    writeConfig(content);

    QSignalSpy notified(&client, &BeSyslogClient::protocolChanged);
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    client.loadConfiguration();
    QTEST(client.protocol(), "protocol");
    QTEST(int(notified.count()), "notifications");
    // Loading is not an edit: the protocol may notify, but the configuration must not be reported
    // as changed.
    QCOMPARE(changed.count(), 0);


    // A back-end made afresh starts from UDP.
    BeSyslogClient fresh;
    QTEST(fresh.protocol(), "fresh");
}

void TestBeSyslogClient::setProtocol_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("suppressed");
    QTest::addColumn<int>("notifications");
    QTest::addColumn<int>("changes");

    QTest::newRow("the current value does nothing") << 0 << false << 0 << 0;
    QTest::newRow("a new value marks the configuration changed") << 1 << false << 1 << 1;
    // The setter does not check the range, so -3 is stored and notified like a known protocol.
    QTest::newRow("any integer is stored") << -3 << false << 1 << 1;
    QTest::newRow("during a load only the protocol notifies") << 1 << true << 1 << 0;
}

void TestBeSyslogClient::setProtocol()
{
    QFETCH(int, value);
    QFETCH(bool, suppressed);
    SuppressibleSyslogClient client;
    // The flag must be set before setProtocol, which consults it when deciding whether to emit
    // configurationChanged.
    client.setSuppressed(suppressed);
    QSignalSpy notified(&client, &BeSyslogClient::protocolChanged);
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    client.setProtocol(value);
    QCOMPARE(client.protocol(), value);
    QTEST(int(notified.count()), "notifications");
    QTEST(int(changed.count()), "changes");
}

void TestBeSyslogClient::saveWritesTheProtocolOfAnEnabledService_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("protocol");
    QTest::newRow("enabled TCP") << true << 1;
    QTest::newRow("enabled UDP") << true << 0;
    // The chosen TCP is not written for a disabled service, so a reload comes back with UDP: 1
    // goes in and 0 comes out.
    QTest::newRow("disabled TCP") << false << 1;
}

void TestBeSyslogClient::saveWritesTheProtocolOfAnEnabledService()
{
    QFETCH(bool, enabled);
    QFETCH(int, protocol);
    {
        // The inner block destroys the client before the file is read, so the checks below rest on
        // what was saved and not on a live object.
        BeSyslogClient client;
        client.setServerAddress(QStringLiteral("logs.plant"));
        client.setProtocol(protocol);
        client.setServiceEnabled(enabled);
        client.saveConfiguration();
    }
    const QJsonObject json = readConfig();
    QCOMPARE(json.value(QStringLiteral("enabled")).toBool(), enabled);
    QCOMPARE(json.contains(QStringLiteral("protocol")), enabled);
    // The fallback of -1 is neither protocol, so a value that is not a number cannot pass for UDP,
    // which is 0.
    if (enabled)
        QCOMPARE(json.value(QStringLiteral("protocol")).toInt(-1), protocol);

    BeSyslogClient reloaded;
    QCOMPARE(reloaded.isServiceEnabled(), enabled);
    QCOMPARE(reloaded.protocol(), enabled ? protocol : int(BeSyslogClient::UDP));
}

void TestBeSyslogClient::qmlSeesTheTypeAndItsProtocols()
{
    BeSyslogClient::registerClass();
    BeSyslogClient::registerClass(); // a second call registers nothing twice
    // The engine is declared first and so destroyed last, after the component and the object made
    // from it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport App 1.0\n"
                      "BeSyslogClient { protocol: BeSyslogClient.TCP\n"
                      "  property int udp: BeSyslogClient.UDP }",
        QUrl());
    // create() returns null when the text does not compile or the type is unknown; the component's
    // error string then explains the failure.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // The cast proves that the QML name stands for the C++ class itself, so the protocol set in
    // QML can be read through its getter.
    auto *client = qobject_cast<BeSyslogClient *>(object.get());
    QVERIFY(client);
    QCOMPARE(client->protocol(), int(BeSyslogClient::TCP));
    QCOMPARE(object->property("udp").toInt(), int(BeSyslogClient::UDP));
}

void TestBeSyslogClient::connectionTestUsesTheTransport_data()
{
    // The peer listens on one transport only; the test must reach it with the chosen one.
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("peer"); // "udp" or "tcp"
    QTest::addColumn<bool>("success");
    QTest::newRow("UDP to a UDP receiver") << 0 << "udp" << true;
    QTest::newRow("TCP to a TCP receiver") << 1 << "tcp" << true;
    // The UDP receiver is up, but the TCP side of its port refuses, so a test that fell back to
    // UDP would wrongly report success.
    QTest::newRow("TCP where only UDP is received") << 1 << "udp" << false;
}

void TestBeSyslogClient::connectionTestUsesTheTransport()
{
    QFETCH(int, protocol);
    QFETCH(QString, peer);
    QUdpSocket udpReceiver;
    QTcpServer tcpReceiver;
    quint16 port = 0;
    // A UDP port number says nothing of TCP: another test may listen on the
    // same number over TCP. A TCP socket bound to it but not listening keeps
    // the number for this test and refuses every connection.
    int tcpReservation = -1;
    // A failed QVERIFY returns from the function early; the guard closes the reserved descriptor
    // on that path too. The -1 means that nothing is held yet.
    const auto releaseReservation = qScopeGuard([&] {
        if (tcpReservation >= 0)
            ::close(tcpReservation);
    });
    if (peer == QLatin1String("udp")) {
        // Port 0 lets the system choose a free UDP number, which is then tried for TCP. If, say,
        // 40000 is free for UDP but taken for TCP, the reservation is closed and the next pass
        // asks for another number, 20 times at most.
        for (int attempt = 0; attempt < 20 && tcpReservation < 0; ++attempt) {
            // A socket that is already bound cannot be bound again, so each retry has to start
            // from a closed one.
            udpReceiver.close();
            QVERIFY(udpReceiver.bind(QHostAddress::LocalHost, 0));
            port = udpReceiver.localPort();
            const int reservation = ::socket(AF_INET, SOCK_STREAM, 0);
            QVERIFY(reservation >= 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            // The socket API takes the port and the address in network byte order, while
            // localPort() returns the port in host order.
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(reservation, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                tcpReservation = reservation;
            else
                ::close(reservation);
        }
        QVERIFY2(tcpReservation >= 0, "no port number free for both UDP and TCP");
    } else {
        QVERIFY(tcpReceiver.listen(QHostAddress::LocalHost));
        port = tcpReceiver.serverPort();
    }

    BeSyslogClient client;
    client.setProtocol(protocol);
    // A new client starts in ServerOnly mode, as identityAndDefaults shows; without this line the
    // plain TCP receiver would be met with a TLS handshake.
    client.setTlsMode(BeServiceBase::NoTls);
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    QSignalSpy results(&client, &BeServiceBase::connectionTestResult);
    client.testConnection();
    // wait() returns true only for a signal emitted while it runs, so this relies on the result
    // arriving after testConnection() has returned. It also runs the event loop that the peer in
    // this thread needs.
    QVERIFY(results.wait(20000));
    QCOMPARE(results.count(), 1);
    // The first argument is the verdict and the second the message for the person, which must not
    // be empty on failure either.
    QTEST(results.at(0).at(0).toBool(), "success");
    QVERIFY(!results.at(0).at(1).toString().isEmpty());
    // Nothing takes the connection from the server's queue, so it is still pending here and proves
    // that the client really connected.
    if (peer == QLatin1String("tcp"))
        QVERIFY(tcpReceiver.hasPendingConnections());
}

void TestBeSyslogClient::tlsConnectionTestOverTcp_data()
{
    QTest::addColumn<bool>("foreignServer");
    QTest::addColumn<bool>("success");
    QTest::newRow("server of the station CA") << false << true;
    QTest::newRow("server of a foreign CA is refused") << true << false;
}

void TestBeSyslogClient::tlsConnectionTestOverTcp()
{
    QFETCH(bool, foreignServer);
    QSslConfiguration configuration
        = m_certificates->configuration(foreignServer ? m_certificates->foreignServer() : m_certificates->server());
    // The server asks for no client certificate, so the outcome depends on whether the client
    // accepts the server's.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    StationTest::TlsTestServer server(configuration);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    BeSyslogClient client;
    client.setProtocol(BeSyslogClient::TCP);
    client.setCustomizeService(true);
    client.setTlsMode(BeServiceBase::ServerOnly);
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(server.serverPort());
    // This CA is the client's ground for trust: it issued the certificate of server(), but not
    // that of foreignServer().
    client.addServerCertificate(m_certificates->caCertificatePath());
    QSignalSpy results(&client, &BeServiceBase::connectionTestResult);
    client.testConnection();
    QVERIFY(results.wait(20000));
    QCOMPARE(results.count(), 1);
    QFETCH(bool, success);
    QCOMPARE(results.at(0).at(0).toBool(), success);
    // Only the success text is fixed. It is compared word for word, which is why initTestCase
    // installs the station's texts first.
    if (success)
        QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("TLS connection successful"));
    // The server must agree with the client's verdict: with the foreign certificate success is
    // false and the list of encrypted sockets has to be empty.
    QCOMPARE(server.encryptedSockets().isEmpty(), !success);
}

QTEST_MAIN(TestBeSyslogClient)
#include "tst_be_syslog_client.moc"
