/*
 * Tests that the connection manager turns a configuration map, or a service's JSON file, into the
 * right client or server, and that the result behaves so against live peers on the loopback
 * address. A one-time setup points the certificate manager at generated material before the
 * singletons are first fetched; a per-test setup then gives the manager a new, empty folder for
 * service files. A typical test writes a map or file, asks the manager for an object, inspects its
 * type and TLS configuration, then connects it and waits for signals. Refusals are judged by a
 * null result together with the captured log lines. Peers and tested objects mostly share the
 * test's thread, so waits have to keep its event loop running.
 */
#include <comm/d_certificate_manager.h>
#include <comm/d_comm_client_tcp_adapter.h>
#include <comm/d_comm_client_udp_adapter.h>
#include <comm/d_comm_server_http_adapter.h>
#include <comm/d_connection_manager.h>
#include <comm/d_http_server.h>
#include <comm/d_http_client.h>
#include <comm/d_password_crypto.h>
#include <comm/d_tcp_client.h>
#include <comm/d_tcp_server.h>

#include "host_name_test_identity.h"
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include "python_http_peer.h"
#include "reply_recorder.h"
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <memory>
#include <thread>

// Qt's table of hooks for tools (GammaRay, Qt Creator), a stable part of
// QtCore's ABI: entries 3 and 4 are called for every QObject made and
// destroyed.
extern quintptr Q_CORE_EXPORT qtHookData[];

using StationTest::LogCapture;
using StationTest::TlsIdentity;

namespace {

/*!
 * The number of QObjects made and not yet destroyed on the thread that
 * made the count, while it lives, through QtCore's tool hooks.
 */
class LiveObjectCount
{
public:
    // Saves the hooks in place, then sets the count and the thread, and installs its own hooks
    // last, so that added() and removed() find their state ready. The state is static, so one
    // instance may live at a time: a second would save added() as the previous hook, and added()
    // would then call itself without end.
    LiveObjectCount()
    {
        s_previousAdd = reinterpret_cast<Callback>(qtHookData[c_addObject]);
        s_previousRemove = reinterpret_cast<Callback>(qtHookData[c_removeObject]);
        s_count = 0;
        s_thread = std::this_thread::get_id();
        qtHookData[c_addObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[c_removeObject] = reinterpret_cast<quintptr>(&removed);
    }
    // Puts back the saved hooks, so that a tool which had installed its own is called directly
    // again.
    ~LiveObjectCount()
    {
        qtHookData[c_addObject] = reinterpret_cast<quintptr>(s_previousAdd);
        qtHookData[c_removeObject] = reinterpret_cast<quintptr>(s_previousRemove);
    }
    // A net balance: objects made less objects destroyed since construction. Three made and three
    // destroyed give 0; destroying an object older than the count takes it down by one.
    int count() const { return s_count; }

private:
    using Callback = void (*)(QObject *);
    static constexpr int c_addObject = 3;
    static constexpr int c_removeObject = 4;

    // Runs on whichever thread makes the object, hence the thread check: an object made by a
    // worker thread leaves the count alone. The previous hook is called for objects of either
    // kind, so a tool that was listening misses nothing.
    static void added(QObject *object)
    {
        if (std::this_thread::get_id() == s_thread)
            ++s_count;
        if (s_previousAdd)
            s_previousAdd(object);
    }
    // The mirror of added(). The thread compared is the one that destroys the object, not the one
    // that made it.
    static void removed(QObject *object)
    {
        if (std::this_thread::get_id() == s_thread)
            --s_count;
        if (s_previousRemove)
            s_previousRemove(object);
    }

    // Static because the hooks are plain function pointers and carry no instance. Inline lets the
    // members be defined inside the class.
    static inline std::atomic<int> s_count{0};
    static inline std::thread::id s_thread;
    static inline Callback s_previousAdd = nullptr;
    static inline Callback s_previousRemove = nullptr;
};

// What the TCP server logs when a handshake fails. tcpServerRefusesOtherClients() waits for this
// text, so a change of the server's wording has to be made here too.
const QString c_sslErrorLine = QStringLiteral("[DTcpServer] SSL error on descriptor:");

//! The errors that \a client reports while its connectToHost() runs.
QStringList errorsOfConnecting(DCommClient &client)
{
    // Gathers what is emitted before connectToHost() returns; an error that comes later from the
    // event loop is not in the list. The lambda holds a reference to this local list, so the
    // connection has to be cut before the function returns, or a later error would write to a list
    // that is gone.
    QStringList errors;
    const QMetaObject::Connection recording = QObject::connect(
        &client, &DCommClient::errorOccurred, &client, [&errors](const QString &error) { errors.append(error); });
    client.connectToHost();
    QObject::disconnect(recording);
    return errors;
}

} // namespace

/*!
 * The clients and servers the connection manager makes, against real
 * peers on 127.0.0.1. The certificate manager runs on material made for
 * the test: the fixture's station identity (server(), signed by the
 * station CA) installed as its custom material before its first use.
 */
class TestConnectionManagerCreation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests, and init() before each test function and
    // again before each of its data rows. A slot whose name ends in _data supplies the rows for
    // the test of the same name.
    void initTestCase();
    void init();

    void udpClientFromANameAlone();
    void transportAndPort_data();
    void transportAndPort();
    void refusedMaps_data();
    void refusedMaps();
    void clientFromTheServiceFile();
    void clientFromTheServiceFileUnscramblesItsPassword();
    void securityLevelFollowsTlsMode_data();
    void securityLevelFollowsTlsMode();
    void mutualTlsClientReachesAStationPeer();
    void serviceWithoutDefaultCertificatesIsCustomised();
    void reconnection_data();
    void reconnection();
    void failedTlsConfigurationLeavesNothingBehind();
    void serversAreCheckedBeforeTheyAreMade();
    void serverServesHttpUntilItStops();
    void serverFromTheServiceFileAsksForStationClients();
    void serverOnATakenPortStaysStopped();

    void httpClientForDisabledServiceIsNotMade();
    void httpClientEndpoint();
    void httpClientOnStationMaterial_data();
    void httpClientOnStationMaterial();
    void customisedHttpClient_data();
    void customisedHttpClient();
    void allowSelfSignedNeverWaivesTrust();

    void tcpServerHandsOutStationClients();
    void tcpServerRefusesOtherClients_data();
    void tcpServerRefusesOtherClients();
    void tcpServerDropsASilentPeer();
    void tcpServerAgainstOpensslClient();
    void tcpServerForDisabledOrPlainService();

private:
    // A failed check inside this helper marks the test as failed but returns from the helper
    // alone; the calling test goes on to its next statement.
    void writeServiceFile(const QString &serviceName, const QVariantMap &content);
    //! A folder holding the station CA, for customised services.
    QString stationCaFolder(const QString &serviceName);
    //! A QSslSocket presenting \a identity (none when empty) with \a chainTail, trusting the station CA.
    QSslSocket *startTlsClient(const TlsIdentity &identity, const QList<QSslCertificate> &chainTail, quint16 port,
                               QObject *parent) const;
    QSslConfiguration peerConfiguration(const TlsIdentity &identity) const;

    // Made in initTestCase() and kept for the whole run, since the tests read paths, keys and
    // certificates from it.
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    // The station's certificates directory, shared by the whole run because the certificate
    // manager is set up once. init() removes the service folders below it but leaves "custom" in
    // place.
    QTemporaryDir m_certificatesDir;
    // Holds the certificate chains written for the HTTP peers. It outlives the single tests,
    // unlike m_root.
    QTemporaryDir m_dir;
    // Replaced by init(); letting go of the old directory object deletes the folder with the
    // service files the previous test wrote.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_base;
    CommTest::ElsewhereIdentity m_elsewhere;
    // The process-wide instance, borrowed and not deleted here. Its base path carries over from
    // test to test unless init() resets it.
    DConnectionManager *m_manager = nullptr;
};

// The order matters: the container, the CA and config.json have to be on disk, and the
// pre-configuration has to name their directory, before DCertificateManager::instance() is first
// called. The connection manager is fetched after that.
void TestConnectionManagerCreation::initTestCase()
{
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    QVERIFY(m_certificatesDir.isValid());
    QVERIFY(m_dir.isValid());
    QString error;
    m_elsewhere = CommTest::makeIdentityNamedElsewhere(*m_certificates, m_dir.path(), false, &error);
    // An empty chain path is how the helper reports failure; the reason is then in error.
    QVERIFY2(!m_elsewhere.chainPath.isEmpty(), qPrintable(error));

    // The station's material is the fixture's: custom mode with its station identity.
    const QDir certificates(m_certificatesDir.path());
    QVERIFY(certificates.mkpath(QStringLiteral("custom")));
    // The fixture's server() identity goes in under the name client.p12. That is why later tests
    // expect server().certificate() from the station even when it acts as the client.
    QVERIFY(QFile::copy(m_certificates->server().p12Path, certificates.filePath(QStringLiteral("custom/client.p12"))));
    QVERIFY(QFile::copy(m_certificates->caCertificatePath(), certificates.filePath(QStringLiteral("custom/ca.crt"))));
    QFile config(certificates.filePath(QStringLiteral("config.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The container password is stored scrambled, as the key's value is expected to be; the
    // matching clear text is what opens the copied container.
    config.write(QJsonDocument::fromVariant(
                     QVariantMap{{"mode", "custom"},
                                 {"custom_p12_password_enc",
                                  DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword())}})
                     .toJson());
    // Closing flushes the JSON to disk, so the certificate manager does not find an empty or
    // partial file.
    config.close();
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path()));

    DCertificateManager *certificateManager = DCertificateManager::instance();
    QVERIFY(certificateManager);
    // Shows that config.json was found and read. Without this check a wrong directory would
    // surface much later, as certificates that do not match.
    QVERIFY(certificateManager->isCustomMode());
    m_manager = DConnectionManager::instance();
    QVERIFY(m_manager);
}

// Gives each test and data row a clean start: no service file, so the manager falls back on
// defaults until one is written, and no service folders. Removing a folder that does not exist
// counts as success. The cleaning also matters to tests that copy own.p12, because QFile::copy()
// fails when its target exists.
void TestConnectionManagerCreation::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_base = m_root->filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(m_base));
    // The manager is a singleton and still holds the previous test's path, whose folder has just
    // been deleted.
    m_manager->setConfigurationBasePath(m_base);
    // The services' folders, below the station's certificates directory, start empty.
    for (const char *folder : { "api_client", "api_server", "syslog", "mqtt" })
        QVERIFY(QDir(QDir(m_certificatesDir.path()).filePath(QLatin1String(folder))).removeRecursively());
}

// Writes config_<service>.json, the name the manager looks for; "api_client" gives
// config_api_client.json. Truncating lets a test write the same service twice without remains of a
// longer first version. The file is closed when the function returns, so the content is on disk
// before the manager is asked to read it.
void TestConnectionManagerCreation::writeServiceFile(const QString &serviceName, const QVariantMap &content)
{
    QFile file(QDir(m_base).filePath(QStringLiteral("config_%1.json").arg(serviceName)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument::fromVariant(content).toJson());
}

QString TestConnectionManagerCreation::stationCaFolder(const QString &serviceName)
{
    // The folder the service page lists: below the station's certificates directory.
    const QString folder = QDir(m_certificatesDir.path()).filePath(serviceName);
    QDir().mkpath(folder);
    // When the copy is already there, QFile::copy() refuses to overwrite it and the existing one
    // serves, as it holds the same CA.
    QFile::copy(m_certificates->caCertificatePath(), folder + QStringLiteral("/station-ca.pem"));
    return folder;
}

QSslConfiguration TestConnectionManagerCreation::peerConfiguration(const TlsIdentity &identity) const
{
    return m_certificates->configuration(identity);
}

// Starts the connection and returns before the handshake, which proceeds while the caller runs the
// event loop. Verification is on and no error is ignored, so the socket becomes encrypted only if
// the server's certificate leads to the station CA and matches 127.0.0.1. The parent owns the
// socket; the tests delete it earlier themselves, and the parent clears up when a failed check
// leaves a test early.
QSslSocket *TestConnectionManagerCreation::startTlsClient(const TlsIdentity &identity,
                                                         const QList<QSslCertificate> &chainTail, quint16 port,
                                                         QObject *parent) const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(m_certificates->caCertificates());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // A default-made identity has no certificate path, and the client then offers no certificate
    // at all.
    if (!identity.certificatePath.isEmpty()) {
        // TLS wants the client's own certificate first and the issuers after it, so the tail is
        // appended.
        configuration.setLocalCertificateChain(QList<QSslCertificate>{identity.certificate()} + chainTail);
        configuration.setPrivateKey(identity.key());
    }
    auto *socket = new QSslSocket(parent);
    // Has to come before connectToHostEncrypted(), which starts the handshake with the
    // configuration the socket holds.
    socket->setSslConfiguration(configuration);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return socket;
}

// --- Communication clients

void TestConnectionManagerCreation::udpClientFromANameAlone()
{
    // A map with nothing but the service name is enough to make a client, and for syslog that is a
    // UDP one. What is missing shows up on connecting, not on creation. The client comes without a
    // parent, so the unique_ptr is its sole owner.
    std::unique_ptr<DCommClient> client(m_manager->createClient(QVariantMap{{"serviceName", "syslog_client"}}));
    QVERIFY(qobject_cast<DCommClientUdpAdapter *>(client.get()));
    QVERIFY(!client->parent());
    QCOMPARE(errorsOfConnecting(*client), QStringList{"Server address not configured"});
}

// The last column says whether TCP is expected; otherwise UDP is. An absent protocol gives UDP for
// syslog but TCP for api_client, and a negative code such as -4 is not refused but treated as UDP.
void TestConnectionManagerCreation::transportAndPort_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QVariant>("protocol"); // invalid: absent
    QTest::addColumn<bool>("tcp");

    QTest::newRow("syslog, default transport") << "syslog_client" << QVariant() << false;
    QTest::newRow("syslog, code 0") << "syslog_client" << QVariant(0) << false;
    QTest::newRow("syslog, code 1") << "syslog_client" << QVariant(1) << true;
    QTest::newRow("syslog, negative code") << "syslog_client" << QVariant(-4) << false;
    QTest::newRow("api_client, default transport") << "api_client" << QVariant() << true;
}

// Opens a TCP and a UDP peer but hands the client the port of the expected kind, so the data
// arriving there confirms the transport as well as the port.
void TestConnectionManagerCreation::transportAndPort()
{
    QFETCH(QString, service);
    QFETCH(QVariant, protocol);
    QFETCH(bool, tcp);

    QTcpServer tcpPeer;
    QVERIFY(tcpPeer.listen(QHostAddress::LocalHost));
    QUdpSocket udpPeer;
    // Port 0 lets the system choose a free port, so the test does not depend on a fixed one being
    // available.
    QVERIFY2(udpPeer.bind(QHostAddress::LocalHost, 0), qPrintable(udpPeer.errorString()));
    const quint16 port = tcp ? tcpPeer.serverPort() : udpPeer.localPort();

    // The TCP peer is a plain QTcpServer that cannot answer a handshake, hence "tlsMode" 0.
    QVariantMap map{{"serviceName", service}, {"serverAddress", "127.0.0.1"}, {"serverPort", port}, {"tlsMode", 0}};
    if (protocol.isValid())
        map.insert("protocol", protocol);
    std::unique_ptr<DCommClient> client(m_manager->createClient(map));
    QVERIFY(client);
    // Together the two casts show that the client is exactly one of the adapters, the one the row
    // names.
    QCOMPARE(qobject_cast<DCommClientTcpAdapter *>(client.get()) != nullptr, tcp);
    QCOMPARE(qobject_cast<DCommClientUdpAdapter *>(client.get()) != nullptr, !tcp);

    // The client reaches the peer on "serverPort".
    QSignalSpy established(client.get(), &DCommClient::communicationEstablished);
    client->connectToHost();
    // The signal may come while connectToHost() still runs. Waiting alone would then miss it and
    // time out, so the count is looked at first.
    QVERIFY(established.count() == 1 || established.wait(StationTest::c_eventuallyMs));
    if (tcp) {
        QVERIFY(StationTest::waitUntil([&] { return tcpPeer.hasPendingConnections(); }));
    } else {
        client->sendData("<14>hello");
        QVERIFY(StationTest::waitUntil([&] { return udpPeer.hasPendingDatagrams(); }));
        // The buffer takes the size of the waiting datagram, so the comparison below covers the
        // whole message, nothing cut off or added.
        QByteArray datagram(int(udpPeer.pendingDatagramSize()), '\0');
        udpPeer.readDatagram(datagram.data(), datagram.size());
        QCOMPARE(datagram, QByteArray("<14>hello"));
    }

    // "port" wins when present, even at 0, which leaves the client without a peer.
    map.insert("port", 0);
    // The map still holds a good "serverPort" here. That the client reports a missing address
    // shows the manager does not fall back from a "port" of 0 to it.
    std::unique_ptr<DCommClient> portless(m_manager->createClient(map));
    QVERIFY(portless);
    QCOMPARE(errorsOfConnecting(*portless), QStringList{"Server address not configured"});
}

// The second column lists the critical log lines a refusal has to leave. MQTT over UDP leaves two,
// one from the protocol check and one from the creation that gives up because of it; the other
// rows leave one.
void TestConnectionManagerCreation::refusedMaps_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QVariantMap{} << QStringList{"DConnectionManager::createClient: Configuration map is empty"};
    QTest::newRow("no service name") << QVariantMap{{"protocol", 1}}
                                     << QStringList{"DConnectionManager::createClientInternal: serviceName not specified in config"};
    QTest::newRow("mqtt over udp") << QVariantMap{{"serviceName", "mqtt_client"}, {"protocol", 0}}
                                   << QStringList{"DConnectionManager: Protocol",
                                                  "DConnectionManager::createClientInternal: Configuration validation failed"};
    QTest::newRow("unknown service") << QVariantMap{{"serviceName", "ftp_client"}}
                                     << QStringList{"DConnectionManager::createClientInternal: Configuration validation failed"};
}

// Counts the critical messages first and then looks for each expected one. For the MQTT row the
// total has to be 2 and each of the two texts has to be found once, so an additional critical
// message fails the test even when the expected ones are there.
void TestConnectionManagerCreation::refusedMaps()
{
    QFETCH(QVariantMap, map);
    QFETCH(QStringList, lines);

    LogCapture log;
    QVERIFY(!m_manager->createClient(map));
    int criticalLines = 0;
    for (const LogCapture::Line &line : log.lines())
        criticalLines += line.type == QtCriticalMsg ? 1 : 0;
    QCOMPARE(criticalLines, lines.size());
    for (const QString &line : lines)
        QCOMPARE(log.count(line), 1);
}

// Goes through the overload that takes a service name and loads the map from disk. It covers an
// empty name, a missing file and a file whose content disagrees with the name.
void TestConnectionManagerCreation::clientFromTheServiceFile()
{
    LogCapture log;
    QVERIFY(!m_manager->createClient(QString()));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createClient: Service name is empty")), 1);
    // init() left the folder empty, so the file cannot be opened. Two lines tell of it: one from
    // the reader and one from createClient().
    QVERIFY(!m_manager->createClient(QStringLiteral("syslog_client")));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager: Cannot open configuration file")), 1);
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createClient: Failed to load configuration for")), 1);

    // The file as it stands, even for a disabled service; its own
    // "serviceName" gives way to the name asked for (MQTT would refuse UDP).
    QUdpSocket peer;
    QVERIFY2(peer.bind(QHostAddress::LocalHost, 0), qPrintable(peer.errorString()));
    writeServiceFile(QStringLiteral("syslog_client"),
                     {{"serviceName", "mqtt_client"}, {"enabled", false}, {"protocol", 0},
                      {"serverAddress", "127.0.0.1"}, {"port", peer.localPort()}});
    std::unique_ptr<DCommClient> client(m_manager->createClient(QStringLiteral("syslog_client")));
    QVERIFY(qobject_cast<DCommClientUdpAdapter *>(client.get()));
    client->connectToHost();
    client->sendData("<14>from the file");
    // The arrival shows that address and port were read from the file, since nothing else told the
    // client where the peer is.
    QVERIFY(StationTest::waitUntil([&] { return peer.hasPendingDatagrams(); }));
}

// In a service file the container password is scrambled, and the route by service name unscrambles
// it before the container is opened. failedTlsConfigurationLeavesNothingBehind() shows the other
// route, where a map passed directly carries the password in clear.
void TestConnectionManagerCreation::clientFromTheServiceFileUnscramblesItsPassword()
{
    const QString password = StationTest::TestCertificates::containerPassword();
    writeServiceFile(QStringLiteral("api_client"), {{"customizeService", true},
                                                    {"tlsMode", 2},
                                                    {"serverAddress", "127.0.0.1"},
                                                    {"port", 8443},
                                                    {"certificatesPath", stationCaFolder(QStringLiteral("api_client"))},
                                                    {"p12FilePath", m_certificates->client().p12Path},
                                                    {"p12Password", DPasswordCrypto::encrypt(password)}});
    LogCapture log;
    std::unique_ptr<DCommClient> client(m_manager->createClient(QStringLiteral("api_client")));
    auto *adapter = qobject_cast<DCommClientTcpAdapter *>(client.get());
    QVERIFY(adapter);
    // The certificate is the one from the service's own container, not the station's, which is
    // possible only if the password was recovered correctly.
    QCOMPARE(adapter->sslConfiguration().localCertificate(), m_certificates->client().certificate());
    QCOMPARE(adapter->expectedSecurityLevel(), DCommClient::Identified);
    // The clear password must not reach the log on the way. The same check is repeated below for
    // the failing case.
    QCOMPARE(log.count(password), 0);
    QCOMPARE(log.count(QStringLiteral("Cannot unscramble")), 0);

    // A password kept in clear is no scrambled text: it is not used as one.
    QVariantMap file = m_manager->readConfigurationFile(QStringLiteral("api_client"));
    file.insert("p12Password", password);
    writeServiceFile(QStringLiteral("api_client"), file);
    // The new client is made before reset() deletes the old one. From then on adapter points to a
    // deleted object until the next line sets it again.
    client.reset(m_manager->createClient(QStringLiteral("api_client")));
    adapter = qobject_cast<DCommClientTcpAdapter *>(client.get());
    QVERIFY(adapter);
    // A client is still made, but without a certificate of its own. This differs from a password
    // that unscrambles well and is merely wrong: there the manager returns null.
    QVERIFY(adapter->sslConfiguration().localCertificate().isNull());
    QCOMPARE(log.count(QStringLiteral("DConnectionManager: Cannot unscramble the container password of service")), 1);
    QCOMPARE(log.count(password), 0);
}

// The level is the state a client has to reach to count as connected: Identified for mode 2,
// Encrypted for mode 1 and Connected for mode 0.
void TestConnectionManagerCreation::securityLevelFollowsTlsMode_data()
{
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<int>("level");

    QTest::newRow("mutual TLS") << 2 << int(DCommClient::Identified);
    QTest::newRow("TLS") << 1 << int(DCommClient::Encrypted);
    QTest::newRow("plain") << 0 << int(DCommClient::Connected);
}

void TestConnectionManagerCreation::securityLevelFollowsTlsMode()
{
    QFETCH(int, tlsMode);
    QFETCH(int, level);

    LogCapture log;
    // Port 1 merely makes the map complete; this test creates the client and inspects it without
    // connecting.
    std::unique_ptr<DCommClient> client(m_manager->createClient(
        QVariantMap{{"serviceName", "api_client"}, {"serverAddress", "127.0.0.1"}, {"port", 1}, {"tlsMode", tlsMode}}));
    auto *adapter = qobject_cast<DCommClientTcpAdapter *>(client.get());
    QVERIFY(adapter);
    QCOMPARE(int(adapter->expectedSecurityLevel()), level);
    if (tlsMode == 0) {
        QVERIFY(adapter->sslConfiguration().isNull());
        QCOMPARE(log.count(QStringLiteral("[-- AI --]")), 0);
    } else {
        // The station's own material, as the certificate manager hands it out.
        QCOMPARE(adapter->sslConfiguration().localCertificate(), m_certificates->server().certificate());
        const QList<QSslCertificate> trusted = adapter->sslConfiguration().caCertificates();
        // Needed because the loop below would pass without checking anything if the list were
        // empty. The entries are compared one by one, so the station CA may appear more than once.
        QVERIFY(!trusted.isEmpty());
        for (const QSslCertificate &certificate : trusted)
            QCOMPARE(certificate, m_certificates->caCertificates().constFirst());
        QCOMPARE(log.count(QStringLiteral("DConnectionManager: TLS config for")), 1);
        // api_client has default certificates, so it is not switched to customised mode, in
        // contrast to syslog in serviceWithoutDefaultCertificatesIsCustomised().
        QCOMPARE(log.count(QStringLiteral("forcing customizeService=true")), 0);
    }
}

// The roles are swapped on purpose: the peer presents the fixture's client() certificate, while
// the manager's client presents the station's server() one. As the two differ, the comparison at
// the end tells which side sent which.
void TestConnectionManagerCreation::mutualTlsClientReachesAStationPeer()
{
    StationTest::TlsTestServer peer(peerConfiguration(m_certificates->client()));
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    std::unique_ptr<DCommClient> client(m_manager->createClient(QVariantMap{
        {"serviceName", "api_client"}, {"serverAddress", "127.0.0.1"}, {"port", peer.serverPort()}, {"tlsMode", 2}}));
    QVERIFY(client);
    QSignalSpy established(client.get(), &DCommClient::communicationEstablished);
    client->connectToHost();
    QVERIFY(established.wait(StationTest::c_eventuallyMs));
    QCOMPARE(client->state(), DCommClient::Identified);
    // The two ends complete the handshake at different moments, so the client's signal does not
    // yet mean that the peer's socket is encrypted.
    QVERIFY(StationTest::waitUntil([&] { return !peer.encryptedSockets().isEmpty(); }));
    QCOMPARE(peer.encryptedSockets().first()->peerCertificate(), m_certificates->server().certificate());
}

void TestConnectionManagerCreation::serviceWithoutDefaultCertificatesIsCustomised()
{
    // Syslog has no built-in certificates: its TLS configuration is built
    // as a customised one, from its own CA folder.
    StationTest::TlsTestServer peer(peerConfiguration(m_certificates->server()));
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    const QVariantMap map{{"serviceName", "syslog_client"},
                          {"protocol", 1},
                          {"serverAddress", "127.0.0.1"},
                          {"serverPort", peer.serverPort()},
                          {"tlsMode", 1},
                          {"certificatesPath", stationCaFolder(QStringLiteral("syslog_client"))}};
    // Kept to show that the forced "customizeService" is set on the manager's own copy and does
    // not show up in the caller's map.
    const QVariantMap before = map;
    LogCapture log;
    std::unique_ptr<DCommClient> client(m_manager->createClient(map));
    QCOMPARE(map, before);
    QVERIFY(!map.contains("customizeService"));
    auto *adapter = qobject_cast<DCommClientTcpAdapter *>(client.get());
    QVERIFY(adapter);
    QCOMPARE(log.count(QStringLiteral("has no default certificates, forcing customizeService=true")), 1);
    // The whole list is compared here: the trust comes from the one CA file in the service's
    // folder and nothing is added from elsewhere.
    QCOMPARE(adapter->sslConfiguration().caCertificates(), m_certificates->caCertificates());
    // The map names no container, so the client has no certificate to present. With "tlsMode" 1
    // that is enough, and Encrypted is the level expected.
    QVERIFY(adapter->sslConfiguration().localCertificate().isNull());
    QCOMPARE(adapter->expectedSecurityLevel(), DCommClient::Encrypted);

    QSignalSpy established(client.get(), &DCommClient::communicationEstablished);
    client->connectToHost();
    QVERIFY(established.wait(StationTest::c_eventuallyMs));
    QCOMPARE(client->state(), DCommClient::Encrypted);
}

void TestConnectionManagerCreation::reconnection_data()
{
    QTest::addColumn<QVariant>("autoReconnect"); // invalid: absent
    QTest::addColumn<bool>("reconnects");

    QTest::newRow("absent: the client's default") << QVariant() << false;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
}

// The peer closes an established connection, and the test then looks at whether the client has a
// retry waiting. When reconnection is on, it also waits for the second connection to arrive.
void TestConnectionManagerCreation::reconnection()
{
    QFETCH(QVariant, autoReconnect);
    QFETCH(bool, reconnects);

    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    // A small "retryDelay" brings the retry well within the time the test is ready to wait.
    QVariantMap map{{"serviceName", "mqtt_client"}, {"serverAddress", "127.0.0.1"}, {"port", peer.serverPort()},
                    {"retryDelay", 50}};
    if (autoReconnect.isValid())
        map.insert("autoReconnect", autoReconnect);
    std::unique_ptr<DCommClient> client(m_manager->createClient(map));
    QVERIFY(client);
    // The adapter does not show the pending retry itself, so the test reaches for the DTcpClient
    // among its children.
    auto *tcpClient = client->findChild<DTcpClient *>();
    QVERIFY(tcpClient);

    QSignalSpy established(client.get(), &DCommClient::communicationEstablished);
    client->connectToHost();
    QVERIFY(established.wait(StationTest::c_eventuallyMs));
    QVERIFY(StationTest::waitUntil([&] { return peer.hasPendingConnections(); }));
    // Taking the connection out of the queue matters: hasPendingConnections() at the end then
    // answers for a new connection and not for this first one.
    QTcpSocket *accepted = peer.nextPendingConnection();
    QVERIFY(accepted);

    QSignalSpy lost(client.get(), &DCommClient::disconnected);
    // The loss has to come from the peer. Closing from the client's side would be a wanted
    // disconnection and would not put reconnection to the test.
    accepted->disconnectFromHost();
    QVERIFY(lost.wait(StationTest::c_eventuallyMs));
    QCOMPARE(tcpClient->isReconnectPending(), reconnects);
    if (reconnects)
        QVERIFY(StationTest::waitUntil([&] { return peer.hasPendingConnections(); }));
}

// Checks that a refused creation destroys what it had made so far, by counting live QObjects
// around the call. The second half repeats the call with the right password, to show that the
// password is what made the difference.
void TestConnectionManagerCreation::failedTlsConfigurationLeavesNothingBehind()
{
    // A customised service whose container does not open with its password.
    const QString folder = stationCaFolder(QStringLiteral("api_client"));
    const QVariantMap map{{"serviceName", "api_client"},
                          {"serverAddress", "127.0.0.1"},
                          {"port", 8443},
                          {"tlsMode", 2},
                          {"customizeService", true},
                          {"certificatesPath", folder},
                          {"p12FilePath", m_certificates->client().p12Path},
                          {"p12Password", "not the password"}};
    {
        // The block ends this count before the next one begins, as two may not overlap.
        LiveObjectCount live;
        QVERIFY(!m_manager->createClient(map));
        // The test has not gone back to its event loop here, so an object merely handed to
        // deleteLater() would normally still be counted.
        QCOMPARE(live.count(), 0);
    }
    // The same map with the right password makes a client, which the count sees.
    QVariantMap good = map;
    good.insert("p12Password", StationTest::TestCertificates::containerPassword());
    LiveObjectCount live;
    std::unique_ptr<DCommClient> client(m_manager->createClient(good));
    QVERIFY(client);
    // Shows that the hooks really do count. If they were not called, the 0 above would be reached
    // without proving anything.
    QVERIFY(live.count() > 0);
    QCOMPARE(qobject_cast<DCommClientTcpAdapter *>(client.get())->sslConfiguration().localCertificate(),
             m_certificates->client().certificate());
}

// Walks through the refusals of both overloads, by map and by name, using one log. Each text is
// specific to its step, so a count of 1 ties it to the call just made. The end makes a valid
// server and checks its state before it is started.
void TestConnectionManagerCreation::serversAreCheckedBeforeTheyAreMade()
{
    LogCapture log;
    QVERIFY(!m_manager->createServer(QVariantMap{}));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createServer: Configuration map is empty")), 1);
    QVERIFY(!m_manager->createServer(QVariantMap{{"port", 1}}));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createServerInternal: serviceName not specified in config")), 1);
    QVERIFY(!m_manager->createServer(QVariantMap{{"serviceName", "mqtt_client"}, {"protocol", 0}}));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createServerInternal: Configuration validation failed")), 1);
    QVERIFY(!m_manager->createServer(QString()));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createServer: Service name is empty")), 1);
    // No service file exists yet for this name, so loading fails just as it does for a client.
    QVERIFY(!m_manager->createServer(QStringLiteral("api_server")));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createServer: Failed to load configuration for")), 1);
    // A client service has no server.
    QVERIFY(!m_manager->createServer(QVariantMap{{"serviceName", "api_client"}}));
    QCOMPARE(log.count(QStringLiteral("is no server service")), 1);

    // The server service's map makes a server, not started, on the port it names.
    log.clear();
    // The log was cleared just before, so the check for 0 manager lines covers this creation and
    // not the refusals above.
    std::unique_ptr<DCommServer> server(m_manager->createServer(QVariantMap{{"serviceName", "api_server"}, {"port", 8123}}));
    QVERIFY(server);
    QCOMPARE(log.count(QStringLiteral("DConnectionManager")), 0);
    QVERIFY(!server->parent());
    QCOMPARE(server->state(), DCommServer::Stopped);
    auto *http = qobject_cast<DCommServerHttpAdapter *>(server.get());
    QVERIFY(http);
    // The map names no address, and the server then listens on all interfaces.
    // serverOnATakenPortStaysStopped() relies on that.
    QCOMPARE(http->listenAddress(), QHostAddress(QHostAddress::Any));
    QCOMPARE(http->listenPort(), quint16(8123));
    // Without a "tlsMode" in the map the server has no TLS configuration and speaks plain HTTP.
    QVERIFY(http->sslConfiguration().isNull());
}

namespace {

struct CurlResult
{
    // Stays at -1 when curl is not installed, does not start or does not end in time. As -1 also
    // satisfies a check for "not 0", the tests first make a request that has to give 0 and look at
    // refusals afterwards.
    int exitCode = -1;
    QByteArray output;
};

// curl, while this thread's event loop serves the request.
CurlResult curl(const QStringList &arguments)
{
    CurlResult result;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (program.isEmpty())
        return result;
    QProcess process;
    // Waiting on the signal keeps the event loop running, which the server in this same thread
    // needs to answer. A blocking waitForFinished() would hold the server up until curl ran into
    // its own time limit.
    QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    process.start(program, QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("20")} + arguments);
    // The process may already have ended when the wait begins, so the count is looked at first. On
    // a timeout the function returns and the QProcess destructor kills a curl that still runs.
    if (!process.waitForStarted(StationTest::c_eventuallyMs)
        || !(finished.count() > 0 || finished.wait(StationTest::c_eventuallyMs)))
        return result;
    result.exitCode = process.exitCode();
    // Takes standard output alone, which is the body of the answer; curl's error messages go to
    // standard error and do not disturb the JSON.
    result.output = process.readAllStandardOutput();
    return result;
}

// Gives the server one route with a fixed answer. The handler ignores its arguments and returns a
// map, which reaches curl as a JSON object, so the tests can look for "answer" with the value
// "pong".
void registerPing(DCommServerHttpAdapter &server)
{
    server.httpServer()->registerRoute(QStringLiteral("GET"), QStringLiteral("/ping"),
                                       [](const QString &, const QString &, const QVariantMap &, const QByteArray &) {
                                           return QVariantMap{{"answer", "pong"}};
                                       });
}

} // namespace

// Follows one server from start to a second stop. Port 0 in the map lets the system choose, so the
// real port has to be asked for after the start.
void TestConnectionManagerCreation::serverServesHttpUntilItStops()
{
    std::unique_ptr<DCommServer> made(
        m_manager->createServer(QVariantMap{{"serviceName", "api_server"}, {"port", 0}, {"tlsMode", 0}}));
    auto *server = qobject_cast<DCommServerHttpAdapter *>(made.get());
    QVERIFY(server);
    registerPing(*server);
    QSignalSpy states(server, &DCommServer::stateChanged);
    QSignalSpy ready(server, &DCommServer::serverReady);
    QSignalSpy stopped(server, &DCommServer::stopped);

    server->startServer();
    // Read without waiting: startServer() has to report readiness before it returns.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(server->state(), DCommServer::Listening);
    QVERIFY(server->serverPort() != 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/ping").arg(server->serverPort());
    const CurlResult answer = curl({url});
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(answer.output).object().value("answer").toString(), QStringLiteral("pong"));

    // Has to be remembered before stopping, because the stopped server reports port 0, and the
    // test still wants to knock at the old one.
    const quint16 port = server->serverPort();
    server->stopServer();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(server->state(), DCommServer::Stopped);
    QCOMPARE(server->serverPort(), quint16(0));
    // Shows that the port is really closed and that the change is not just one of reported state.
    QVERIFY(curl({QStringLiteral("http://127.0.0.1:%1/ping").arg(port)}).exitCode != 0);
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).at(0).value<DCommServer::State>(), DCommServer::Listening);
    QCOMPARE(states.at(1).at(0).value<DCommServer::State>(), DCommServer::Stopped);

    // Stopping again tells it again, without a change of state.
    server->stopServer();
    QCOMPARE(stopped.count(), 2);
    QCOMPARE(states.count(), 2);
}

void TestConnectionManagerCreation::serverFromTheServiceFileAsksForStationClients()
{
    // The station's own material, mutual TLS: the file used as it stands.
    writeServiceFile(QStringLiteral("api_server"), {{"customizeService", false}, {"tlsMode", 2}, {"port", 0}});
    std::unique_ptr<DCommServer> made(m_manager->createServer(QStringLiteral("api_server")));
    auto *server = qobject_cast<DCommServerHttpAdapter *>(made.get());
    QVERIFY(server);
    QVERIFY(!server->sslConfiguration().isNull());
    registerPing(*server);
    server->startServer();
    QCOMPARE(server->state(), DCommServer::Listening);

    const QString url = QStringLiteral("https://127.0.0.1:%1/ping").arg(server->serverPort());
    const TlsIdentity client = m_certificates->client();
    // curl is told to trust the station CA and given the client's certificate and key, so both
    // sides can check each other.
    const CurlResult answer = curl({QStringLiteral("--cacert"), m_certificates->caCertificatePath(),
                                    QStringLiteral("--cert"), client.certificatePath, QStringLiteral("--key"),
                                    client.keyPath, url});
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(answer.output).object().value("answer").toString(), QStringLiteral("pong"));

    // A client without a certificate of the station's CA is turned away.
    const TlsIdentity foreign = m_certificates->foreignClient();
    // Both refused requests still trust the server through --cacert, so the client's certificate
    // is the one thing that differs from the request that succeeded: first missing, then issued by
    // a foreign CA.
    QVERIFY(curl({QStringLiteral("--cacert"), m_certificates->caCertificatePath(), url}).exitCode != 0);
    QVERIFY(curl({QStringLiteral("--cacert"), m_certificates->caCertificatePath(), QStringLiteral("--cert"),
                  foreign.certificatePath, QStringLiteral("--key"), foreign.keyPath, url})
                .exitCode
            != 0);
}

void TestConnectionManagerCreation::serverOnATakenPortStaysStopped()
{
    QTcpServer holder;
    // Holds the port on all interfaces, as the server wants it. A creation that succeeds followed
    // by a start that fails shows that the port is not touched until startServer().
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    std::unique_ptr<DCommServer> server(m_manager->createServer(
        QVariantMap{{"serviceName", "api_server"}, {"port", holder.serverPort()}, {"tlsMode", 0}}));
    QVERIFY(server);
    QSignalSpy errors(server.get(), &DCommServer::errorOccurred);
    QSignalSpy ready(server.get(), &DCommServer::serverReady);
    server->startServer();
    // The failure is reported during the call, so the counts are read at once. The server neither
    // signals readiness nor leaves the Stopped state.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Failed to start server"));
    QCOMPARE(ready.count(), 0);
    QCOMPARE(server->state(), DCommServer::Stopped);
}

// --- HTTP clients

void TestConnectionManagerCreation::httpClientForDisabledServiceIsNotMade()
{
    // Unlike createClient(), which makes a client even for a disabled service, createHttpClient()
    // respects "enabled". Being disabled is an ordinary case and leaves no log line, while an
    // empty name is a mistake by the caller and does.
    writeServiceFile(QStringLiteral("api_client"), {{"enabled", false}});
    LogCapture log;
    QVERIFY(!m_manager->createHttpClient(QStringLiteral("api_client")));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager")), 0);
    QVERIFY(!m_manager->createHttpClient(QString()));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createHttpClient: empty service name")), 1);
}

void TestConnectionManagerCreation::httpClientEndpoint()
{
    // No service file exists here, so this shows the defaults: HTTPS on port 8080.
    std::unique_ptr<DHttpClient> client(m_manager->createHttpClient(QStringLiteral("api_client")));
    QVERIFY(client);
    QVERIFY(!client->parent());
    QCOMPARE(client->buildServiceUrl(QStringLiteral("10.1.2.3"), QStringLiteral("getStatus")),
             QUrl(QStringLiteral("https://10.1.2.3:8080/getStatus")));

    // With customising on, the file decides: "tlsMode" 0 turns the scheme to http, and the port
    // becomes 8081.
    writeServiceFile(QStringLiteral("api_client"), {{"customizeService", true}, {"tlsMode", 0}, {"port", 8081}});
    std::unique_ptr<DHttpClient> plain(m_manager->createHttpClient(QStringLiteral("api_client")));
    QVERIFY(plain);
    QCOMPARE(plain->buildServiceUrl(QStringLiteral("10.1.2.3"), QStringLiteral("getStatus")),
             QUrl(QStringLiteral("http://10.1.2.3:8081/getStatus")));
}

// With the station's material a peer may lack the address it is reached by, as long as its chain
// ends at the station CA. A peer whose chain ends elsewhere is refused, and the error text tells
// that the root was the reason.
void TestConnectionManagerCreation::httpClientOnStationMaterial_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("expectOk");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("station peer named elsewhere") << "elsewhere" << true << QString();
    QTest::newRow("station peer") << "station" << true << QString();
    QTest::newRow("peer of a foreign root") << "foreign" << false << "(SelfSignedCertificateInChain)";
}

void TestConnectionManagerCreation::httpClientOnStationMaterial()
{
    QFETCH(QString, server);
    QFETCH(bool, expectOk);
    QFETCH(QString, expectedError);

    // Mutual TLS: the peer asks for a certificate of the station CA.
    CommTest::PythonHttpPeer::Options options;
    options.clientCa = m_certificates->caCertificatePath();
    if (server == QLatin1String("elsewhere")) {
        options.certificate = m_elsewhere.chainPath;
        options.key = m_elsewhere.keyPath;
    } else {
        const bool foreign = server == QLatin1String("foreign");
        const TlsIdentity identity = foreign ? m_certificates->foreignServer() : m_certificates->server();
        // Puts the server's certificate and its CA into one file, so the peer sends the root
        // along. For the foreign peer the client therefore sees an untrusted self-signed root in
        // the chain, which gives the error named in the row.
        options.certificate = CommTest::writeChainFile(
            identity.certificatePath,
            foreign ? m_certificates->foreignCaCertificatePath() : m_certificates->caCertificatePath(),
            m_dir.filePath(server + QStringLiteral("-chain.pem")));
        QVERIFY(!options.certificate.isEmpty());
        options.key = identity.keyPath;
    }
    CommTest::PythonHttpPeer peer;
    QVERIFY2(peer.start(options), qPrintable(peer.errorString()));
    // "allowSelfSigned" is on for all the rows, the foreign peer included, which has to be refused
    // nevertheless.
    writeServiceFile(QStringLiteral("api_client"), {{"customizeService", false}, {"allowSelfSigned", true}});

    std::unique_ptr<DHttpClient> client(m_manager->createHttpClient(QStringLiteral("api_client")));
    QVERIFY(client);
    CommTest::ReplyRecorder reply;
    client->getWithCallback(peer.url(QStringLiteral("/getStatus")), {}, reply.callback());
    QVERIFY(reply.wait());
    // The callback has to run once per request, whether it succeeded or failed.
    QCOMPARE(reply.calls, 1);
    QVERIFY2(reply.ok == expectOk, qPrintable(reply.error()));
    if (!expectOk)
        QVERIFY2(reply.error().contains(expectedError), qPrintable(reply.error()));
}

// The first two rows differ in "allowSelfSigned" alone and meet the same peer, so the name check
// is what decides between them. In the last row no client is made, and its final column is not
// looked at.
void TestConnectionManagerCreation::customisedHttpClient_data()
{
    QTest::addColumn<bool>("allowSelfSigned");
    QTest::addColumn<QString>("password"); // in clear; scrambled into the file
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("expectOk");

    QTest::newRow("strict: the peer's name must match") << false << StationTest::TestCertificates::containerPassword()
                                                        << true << false;
    QTest::newRow("self-signed allowed") << true << StationTest::TestCertificates::containerPassword() << true << true;
    QTest::newRow("wrong container password") << false << "not the password" << false << false;
}

void TestConnectionManagerCreation::customisedHttpClient()
{
    QFETCH(bool, allowSelfSigned);
    QFETCH(QString, password);
    QFETCH(bool, made);
    QFETCH(bool, expectOk);

    const QString folder = stationCaFolder(QStringLiteral("api_client"));
    // The file names the container as plain "own.p12" and gives no "certificatesPath", so the
    // manager has to find both container and CA in the service's folder below the station's
    // certificates directory.
    QVERIFY(QFile::copy(m_certificates->client().p12Path, folder + QStringLiteral("/own.p12")));
    writeServiceFile(QStringLiteral("api_client"), {{"customizeService", true},
                                                    {"tlsMode", 2},
                                                    {"allowSelfSigned", allowSelfSigned},
                                                    {"p12FilePath", "own.p12"},
                                                    {"p12Password", DPasswordCrypto::encrypt(password)}});
    LogCapture log;
    std::unique_ptr<DHttpClient> client(m_manager->createHttpClient(QStringLiteral("api_client")));
    QCOMPARE(client != nullptr, made);
    QCOMPARE(log.count(password), 0);
    if (!made) {
        QCOMPARE(log.count(QStringLiteral(
                     "DConnectionManager::createHttpClient: failed to build SSL configuration for")),
                 1);
        // There is no client to send a request with, so the part with the peer is skipped.
        return;
    }

    CommTest::PythonHttpPeer peer;
    // The options are filled by position: the first stays empty, then come chain, key and the CA
    // for client certificates. A change in the order of the struct's fields would have to be
    // followed here.
    QVERIFY2(peer.start({QString(), m_elsewhere.chainPath, m_elsewhere.keyPath, m_certificates->caCertificatePath()}),
             qPrintable(peer.errorString()));
    CommTest::ReplyRecorder reply;
    client->getWithCallback(peer.url(QStringLiteral("/getStatus")), {}, reply.callback());
    QVERIFY(reply.wait());
    QVERIFY2(reply.ok == expectOk, qPrintable(reply.error()));
    if (!expectOk)
        QVERIFY2(reply.error().contains(QStringLiteral("(HostNameMismatch)")), qPrintable(reply.error()));
}

// "Allow self-signed" tolerates a peer that does not name the address it
// is reached by; it never makes an unknown root trusted, on either side.
void TestConnectionManagerCreation::allowSelfSignedNeverWaivesTrust()
{
    const QString folder = stationCaFolder(QStringLiteral("api_client"));
    QVERIFY(QFile::copy(m_certificates->client().p12Path, folder + QStringLiteral("/own.p12")));
    writeServiceFile(QStringLiteral("api_client"), {{"customizeService", true},
                                                    {"tlsMode", 2},
                                                    {"allowSelfSigned", true},
                                                    {"p12FilePath", "own.p12"},
                                                    {"p12Password", DPasswordCrypto::encrypt(
                                                                        StationTest::TestCertificates::containerPassword())}});
    std::unique_ptr<DHttpClient> client(m_manager->createHttpClient(QStringLiteral("api_client")));
    QVERIFY(client);

    CommTest::PythonHttpPeer::Options options;
    options.clientCa = m_certificates->caCertificatePath();
    const TlsIdentity foreign = m_certificates->foreignServer();
    options.certificate = CommTest::writeChainFile(foreign.certificatePath, m_certificates->foreignCaCertificatePath(),
                                                   m_dir.filePath(QStringLiteral("foreign-chain.pem")));
    QVERIFY(!options.certificate.isEmpty());
    options.key = foreign.keyPath;
    CommTest::PythonHttpPeer peer;
    QVERIFY2(peer.start(options), qPrintable(peer.errorString()));
    CommTest::ReplyRecorder reply;
    client->getWithCallback(peer.url(QStringLiteral("/getStatus")), {}, reply.callback());
    QVERIFY(reply.wait());
    QVERIFY(!reply.ok);
    // The text matters as much as the failure: a refused connection or a wrong name would also
    // clear reply.ok, but would not show that the root was rejected.
    QVERIFY2(reply.error().contains(QStringLiteral("(SelfSignedCertificateInChain)")), qPrintable(reply.error()));

    const QString serverFolder = stationCaFolder(QStringLiteral("api_server"));
    QVERIFY(QFile::copy(m_certificates->server().p12Path, serverFolder + QStringLiteral("/own.p12")));
    writeServiceFile(QStringLiteral("api_server"), {{"customizeService", true},
                                                    {"tlsMode", 2},
                                                    {"allowSelfSigned", true},
                                                    {"p12FilePath", "own.p12"},
                                                    {"p12Password", DPasswordCrypto::encrypt(
                                                                        StationTest::TestCertificates::containerPassword())}});
    std::unique_ptr<DTcpServer> server(m_manager->createTcpServer(QStringLiteral("api_server")));
    QVERIFY(server);
    // The file asks for "allowSelfSigned", and still the server does not pass over trust errors in
    // its clients' certificates.
    QVERIFY(!server->ignoreTrustErrors());
}

// --- TCP servers

void TestConnectionManagerCreation::tcpServerHandsOutStationClients()
{
    // With no service file the server is made from the station's material. It comes back not
    // listening: the caller chooses address and port, and servicePort() tells which port is
    // configured, 8080 by default. The test takes a free one instead.
    std::unique_ptr<DTcpServer> server(m_manager->createTcpServer(QStringLiteral("api_server")));
    QVERIFY(server);
    QVERIFY(!server->isListening());
    QVERIFY(!server->ignoreTrustErrors());
    QCOMPARE(m_manager->servicePort(QStringLiteral("api_server")), quint16(8080));
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));

    QSslSocket *client = startTlsClient(m_certificates->client(), {}, server->serverPort(), this);
    // The macro keeps the event loop running, which both ends of the handshake need, as they live
    // in this thread.
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
    auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
    QVERIFY(socket);
    // A connection is handed out after its handshake and not before, so the caller can read the
    // peer's certificate straight away.
    QVERIFY(socket->isEncrypted());
    QCOMPARE(socket->peerCertificate(), m_certificates->client().certificate());
    QVERIFY(StationTest::waitUntil([&] { return client->isEncrypted(); }));
    QCOMPARE(client->peerCertificate(), m_certificates->server().certificate());
    delete client;
}

void TestConnectionManagerCreation::tcpServerRefusesOtherClients_data()
{
    QTest::addColumn<QString>("client");

    QTest::newRow("chain ending at a foreign root") << "foreign";
    QTest::newRow("expired certificate") << "expired";
    QTest::newRow("no certificate") << "none";
}

// The client is made from the row's name. Success is not judged by the client's isEncrypted(),
// because under TLS 1.3 a client can finish its side before the server has refused its
// certificate. The server's log line and the closed connection are the evidence.
void TestConnectionManagerCreation::tcpServerRefusesOtherClients()
{
    QFETCH(QString, client);

    std::unique_ptr<DTcpServer> server(m_manager->createTcpServer(QStringLiteral("api_server")));
    QVERIFY(server);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));

    // Left as it is for the row "none", which makes startTlsClient() offer no certificate.
    TlsIdentity identity;
    QList<QSslCertificate> chainTail;
    if (client == QLatin1String("foreign")) {
        identity = m_certificates->foreignClient();
        // Sending the foreign root along gives the server a complete chain, so it is the root that
        // is refused and not a gap in the chain.
        chainTail = m_certificates->foreignCaCertificates();
    } else if (client == QLatin1String("expired")) {
        identity = m_certificates->expiredClient();
    }
    LogCapture log;
    QSslSocket *socket = startTlsClient(identity, chainTail, server->serverPort(), this);
    QVERIFY(StationTest::waitUntil([&] { return log.contains(c_sslErrorLine); }));
    QVERIFY(StationTest::waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }));
    // Looked at after the connection has closed, so a socket queued late would be seen as well.
    QVERIFY(!server->hasPendingConnections());
    delete socket;
}

void TestConnectionManagerCreation::tcpServerDropsASilentPeer()
{
    std::unique_ptr<DTcpServer> server(m_manager->createTcpServer(QStringLiteral("api_server")));
    QVERIFY(server);
    // Set before listening, so it holds for the connection made below. The short limit lets the
    // drop come within the time the test waits.
    server->setHandshakeTimeout(300);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    // A plain socket connects but sends no TLS greeting, so the handshake never begins.
    QTcpSocket silent;
    QSignalSpy dropped(&silent, &QTcpSocket::disconnected);
    silent.connectToHost(QHostAddress::LocalHost, server->serverPort());
    // This blocks the event loop, yet succeeds, because the system completes the TCP connection
    // for a listening port by itself. The server takes notice in the wait that follows.
    QVERIFY(silent.waitForConnected(StationTest::c_eventuallyMs));
    QVERIFY(dropped.wait(StationTest::c_eventuallyMs));
    QVERIFY(!server->hasPendingConnections());
}

// Repeats the exchange with a client that is not built on Qt, so that a habit shared by both of
// Qt's ends cannot hide a problem. It also covers data sent right after the handshake and the
// closing of the connection.
void TestConnectionManagerCreation::tcpServerAgainstOpensslClient()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY2(!openssl.isEmpty(), "the openssl command is installed");
    std::unique_ptr<DTcpServer> server(m_manager->createTcpServer(QStringLiteral("api_server")));
    QVERIFY(server);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));

    const TlsIdentity presented = m_certificates->client();
    QProcess sClient;
    // The option -verify_return_error makes s_client give up if it cannot verify the server,
    // instead of going on. The option -quiet would also make it ignore the end of its input, so
    // -no_ign_eof follows to undo that.
    sClient.start(openssl, {QStringLiteral("s_client"), QStringLiteral("-connect"),
                            QStringLiteral("127.0.0.1:%1").arg(server->serverPort()), QStringLiteral("-cert"),
                            presented.certificatePath, QStringLiteral("-key"), presented.keyPath,
                            QStringLiteral("-CAfile"), m_certificates->caCertificatePath(),
                            QStringLiteral("-verify_return_error"), QStringLiteral("-quiet"),
                            QStringLiteral("-no_ign_eof")});
    QVERIFY2(sClient.waitForStarted(StationTest::c_eventuallyMs), qPrintable(sClient.errorString()));
    // May be written before the handshake is done: the line waits in the process's input until
    // s_client is ready to pass it on.
    sClient.write("GET /getStatus HTTP/1.1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
    auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
    QVERIFY(socket && socket->isEncrypted());
    QCOMPARE(socket->peerCertificate(), presented.certificate());
    QTRY_VERIFY_WITH_TIMEOUT(socket->canReadLine(), StationTest::c_eventuallyMs);
    QCOMPARE(socket->readLine(), QByteArray("GET /getStatus HTTP/1.1\r\n"));
    QSignalSpy disconnected(socket, &QSslSocket::disconnected);
    // Ends the input of s_client, which then closes the connection. The server's socket has to
    // notice, and the process has to end by itself.
    sClient.closeWriteChannel();
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    QVERIFY2(sClient.waitForFinished(StationTest::c_eventuallyMs), "s_client ends with its connection");
}

void TestConnectionManagerCreation::tcpServerForDisabledOrPlainService()
{
    LogCapture log;
    QVERIFY(!m_manager->createTcpServer(QString()));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createTcpServer: empty service name")), 1);

    writeServiceFile(QStringLiteral("api_server"), {{"enabled", false}});
    log.clear();
    // As with HTTP clients, a disabled service gives null without a log line. The log was cleared
    // just before, so the message about the empty name is not counted.
    QVERIFY(!m_manager->createTcpServer(QStringLiteral("api_server")));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager")), 0);

    // Customised without TLS: a plain server, whose connections are ready at once.
    writeServiceFile(QStringLiteral("api_server"), {{"customizeService", true}, {"tlsMode", 0}});
    std::unique_ptr<DTcpServer> server(m_manager->createTcpServer(QStringLiteral("api_server")));
    QVERIFY(server);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
    QTcpSocket *socket = server->nextPendingConnection();
    QVERIFY(socket);
    // The socket handed out is a plain QTcpSocket, so code that casts to QSslSocket has to expect
    // null for a service without TLS.
    QVERIFY(!qobject_cast<QSslSocket *>(socket));

    // Customised TLS with a container that does not open: no server.
    writeServiceFile(QStringLiteral("api_server"), {{"customizeService", true},
                                                    {"tlsMode", 2},
                                                    {"p12FilePath", m_certificates->server().p12Path},
                                                    {"p12Password", DPasswordCrypto::encrypt("not the password")}});
    // The earlier calls share this log; clearing it ties the count at the end to the failing call
    // alone.
    log.clear();
    {
        // The password unscrambles properly but does not fit the container. The block keeps the
        // count to the one call, and the result of 0 shows that no half-made server or helper
        // object is left.
        LiveObjectCount live;
        QVERIFY(!m_manager->createTcpServer(QStringLiteral("api_server")));
        QCOMPARE(live.count(), 0);
    }
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createTcpServer: failed to build SSL configuration for")),
             1);
}

// Supplies main() with a QCoreApplication, which is enough for sockets, processes and timers and
// needs no display. The moc file has to be included because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestConnectionManagerCreation)
#include "tst_connection_manager_creation.moc"
