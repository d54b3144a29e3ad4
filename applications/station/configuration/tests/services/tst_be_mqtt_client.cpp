/*
 * Checks how BeMqttClient loads, cleans, changes and saves its settings, and what its connection
 * test reports against real and false peers. Settings go in as JSON written before a back-end is
 * constructed, since construction loads the file, and come out through properties, signals and the
 * saved file. Two Mosquitto brokers started once serve all connection tests, and two small TCP
 * servers play peers that hang up or stay silent. runTest() carries out the connection tests and
 * returns an empty list whenever a test does not end with exactly one result. The broker's log is
 * shared by all cases, so a test that reads it notes its length first and looks at what came
 * after.
 */
#include <station/configuration/services/be_mqtt_client.h>
#include <comm/d_certificate_manager.h>
#include <mqtt/d_mqtt_client.h>
#include <comm/d_password_crypto.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/mqtt/mosquitto_broker.h>
#include <station/configuration/tests/services/mqtt_client_test_fixture.h>
#include <test_support/station_texts.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString c_user = QStringLiteral("alice");
const QString c_userPassword = QStringLiteral("Line-3-Broker-Secret");
// Without anchors, so that it can match a whole id in isUuid() and also stand inside the pattern
// for the broker's log line.
const QString c_uuidPattern = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
const QString c_refused = QStringLiteral("Broker refused the connection (check username, password or ACL)");

// The whole text has to match, in lower case: an id in braces or with a word in front of it is not
// accepted.
bool isUuid(const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(c_uuidPattern)).match(text).hasMatch();
}

//! A peer that takes every connection and closes it at once, before any answer.
class Closer : public QTcpServer
{
public:
    // Connections closed so far; connectionTest() reads it to be sure that the client did reach
    // this peer.
    int closed = 0;

protected:
    // Overridden so that the connection is dropped as it arrives, instead of queueing for
    // nextPendingConnection(). The socket takes over the descriptor, and abort() closes it without
    // sending anything.
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket socket;
        socket.setSocketDescriptor(descriptor);
        socket.abort();
        ++closed;
    }
};

//! A peer that takes every connection and never says a word.
class BlackHole : public QTcpServer
{
public:
    // The open connections. The sockets are children of the server and go with it, so the list
    // owns nothing.
    QList<QTcpSocket *> held;

protected:
    // Accepts the descriptor and keeps the socket open. The client sees a connection that works
    // but gets no answer to its MQTT CONNECT, so its time limit alone can end the test.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        held << socket;
    }
};

} // namespace

// The base class gives access to the settings file and the certificates. The brokers are members
// because starting them for each test would be slow; init() clears the files but leaves the
// brokers running.
class TestBeMqttClient : public MqttClientTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void identityAndDefaults();
    void loadAppliesTheFileRules_data();
    void loadAppliesTheFileRules();
    void emptyClientIdGetsAFreshIdAtEachLoad();
    void disabledServiceShowsTheInitialValues();
    void saveWritesEveryMember();
    void passwordIsScrambledAndAnUnchangedPageLeavesTheFile();
    void setters_data();
    void setters();
    void keepAliveRange_data();
    void keepAliveRange();
    void acceptedSendersAreCleaned();
    void qmlSeesTheType();

    void connectionTest_data();
    void connectionTest();
    void silentPeerTimesOutAfterTenSeconds();
    void tlsConnectionTest_data();
    void tlsConnectionTest();
    void tlsWithoutConfigurationNeverConnectsInPlain();
    void noTransportEndsAtOnce();

private:
    //! Runs one test of \a client and returns its one result.
    static QList<QVariant> runTest(BeMqttClient &client, int timeoutMs = StationTest::c_eventuallyMs);

    StationTest::MosquittoBroker m_broker; // plain listener with a password file, TLS listener for mutual TLS
    StationTest::MosquittoBroker m_tlsBroker; // TLS listener that asks for no client certificate
};

void TestBeMqttClient::initTestCase()
{
    // The connection tests' verdicts are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    startStation();
    const StationTest::TlsIdentity server = m_certificates->server();
    // Users and TLS are set before start(), so that the broker comes up with them.
    QVERIFY2(m_broker.addUser(c_user, c_userPassword), qPrintable(m_broker.errorString()));
    // The last value asks for a client certificate: true here, false for m_tlsBroker, which is the
    // one difference between the two TLS set-ups.
    m_broker.setTls({ m_certificates->caCertificatePath(), server.certificatePath, server.keyPath, true });
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_tlsBroker.setTls({ m_certificates->caCertificatePath(), server.certificatePath, server.keyPath, false });
    QVERIFY2(m_tlsBroker.start(), qPrintable(m_tlsBroker.errorString()));
}

void TestBeMqttClient::init()
{
    QFile::remove(configPath());
    clearCertificatesFolder();
}

void TestBeMqttClient::cleanup()
{
    // Done after each test, failed ones too, so that the override set by noTransportEndsAtOnce()
    // cannot reach another test.
    DMqttClient::clearMqttAvailableOverride();
}

void TestBeMqttClient::cleanupTestCase()
{
    m_broker.stop();
    m_tlsBroker.stop();
    stopStation();
}

// Presses the button twice, waits for the result, then waits until the back-end has no client or
// timer left. Whatever goes wrong gives an empty list, so callers check for a size of 2 before
// they read the flag and the text.
QList<QVariant> TestBeMqttClient::runTest(BeMqttClient &client, int timeoutMs)
{
    QSignalSpy results(&client, &BeServiceBase::connectionTestResult);
    client.testConnection();
    client.testConnection(); // a second press while one runs starts nothing
    // wait() counts only signals that arrive while it runs. A result emitted inside
    // testConnection() itself would therefore be missed: even a test that fails at once has to
    // report from the event loop.
    if (!results.wait(timeoutMs) || results.count() != 1)
        return {};
    // The test's client and timer are gone once the result is out: nothing can report twice.
    if (!StationTest::waitUntil([&] {
            return client.findChildren<DMqttClient *>().isEmpty() && client.findChildren<QTimer *>().isEmpty();
        }))
        return {};
    // Counted again after the clean-up, as a second result could have come in while waiting for
    // it.
    if (results.count() != 1 || client.isTestRunning())
        return {};
    return results.takeFirst();
}

// init() removed the settings file, so these are the values of a service that was never
// configured.
void TestBeMqttClient::identityAndDefaults()
{
    BeMqttClient client;
    QCOMPARE(client.serviceName(), QStringLiteral("mqtt_client"));
    QCOMPARE(client.configFilePath(), configPath());
    // The folder is "mqtt", although the service's name is "mqtt_client".
    QCOMPARE(client.getCertificatesPath(), m_certificatesDir.path() + QStringLiteral("/mqtt"));
    QCOMPARE(client.port(), 1883);
    QCOMPARE(client.tlsMode(), int(BeServiceBase::NoTls));
    QVERIFY(client.canBeDisabled());
    QVERIFY(client.usesServerAddress());
    QVERIFY(!client.isServerRole());

    // With no file to take an id from, the back-end makes one up as it is constructed.
    QVERIFY2(isUuid(client.clientId()), qPrintable(client.clientId()));
    QVERIFY(client.username().isEmpty());
    QVERIFY(client.password().isEmpty());
    QCOMPARE(client.keepAlive(), 15);
    QVERIFY(client.cleanSession());
    // The variable stays in the text as it is; the property does not put the serial number in its
    // place.
    QCOMPARE(client.rootTopic(), QStringLiteral("HALVO_CORVEL/{{HALVO_SERIAL}}"));
    QCOMPARE(client.commandTopic(), QStringLiteral("COMMAND"));
    QCOMPARE(client.responseTopic(), QStringLiteral("RESPONSE"));
    QVERIFY(client.acceptedSenders().isEmpty());
    QCOMPARE(client.connectionTestTimeout(), 10000);

    // Two pages never share a client id.
    BeMqttClient other;
    QVERIFY(other.clientId() != client.clientId());

    // The construction's load does not count as a change of the configuration.
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    // One count for this one change; anything emitted during construction came before the spy
    // existed.
    client.setUsername(QStringLiteral("bob"));
    QCOMPARE(changed.count(), 1);
}

void TestBeMqttClient::loadAppliesTheFileRules_data()
{
    // The whole settings file. None of the rows has an "enabled" member, and their values are
    // loaded all the same: a service counts as enabled when its file does not say otherwise.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");

    // A root topic without a variable gets "/{{HALVO_SERIAL}}" appended, so FACTORY becomes
    // FACTORY/{{HALVO_SERIAL}}. This keeps stations that share the same text on topics of their
    // own.
    QTest::newRow("a root topic without a variable gets the serial")
        << QByteArray(R"({"rootTopic": "FACTORY"})") << "rootTopic" << QVariant("FACTORY/{{HALVO_SERIAL}}");
    QTest::newRow("a root topic with a variable stays")
        << QByteArray(R"({"rootTopic": "FACTORY/{{PROD_LINE_NAME}}"})") << "rootTopic"
        << QVariant("FACTORY/{{PROD_LINE_NAME}}");
    QTest::newRow("an empty root topic is the default")
        << QByteArray(R"({"rootTopic": ""})") << "rootTopic" << QVariant("HALVO_CORVEL/{{HALVO_SERIAL}}");
    QTest::newRow("a root topic that is no text is the default")
        << QByteArray(R"({"rootTopic": 12})") << "rootTopic" << QVariant("HALVO_CORVEL/{{HALVO_SERIAL}}");
    QTest::newRow("an empty command topic is the default")
        << QByteArray(R"({"commandTopic": ""})") << "commandTopic" << QVariant("COMMAND");
    QTest::newRow("a command topic") << QByteArray(R"({"commandTopic": "CMD"})") << "commandTopic" << QVariant("CMD");
    QTest::newRow("an empty response topic is the default")
        << QByteArray(R"({"responseTopic": ""})") << "responseTopic" << QVariant("RESPONSE");
    QTest::newRow("a response topic")
        << QByteArray(R"({"responseTopic": "ANSWER"})") << "responseTopic" << QVariant("ANSWER");
    QTest::newRow("a user name") << QByteArray(R"({"username": "alice"})") << "username" << QVariant("alice");
    QTest::newRow("a client id") << QByteArray(R"({"clientId": "station-12"})") << "clientId"
                                 << QVariant("station-12");
    QTest::newRow("a keep-alive") << QByteArray(R"({"keepAlive": 60})") << "keepAlive" << QVariant(60);
    QTest::newRow("a keep-alive of 0 turns it off") << QByteArray(R"({"keepAlive": 0})") << "keepAlive"
                                                    << QVariant(0);
    // A number written as text is not converted: "60" in quotes counts as no number and gives the
    // default of 15.
    QTest::newRow("a keep-alive that is no number is 15")
        << QByteArray(R"({"keepAlive": "60"})") << "keepAlive" << QVariant(15);
    QTest::newRow("a keep-alive out of range is 15")
        << QByteArray(R"({"keepAlive": 70000})") << "keepAlive" << QVariant(15);
    QTest::newRow("clean session off") << QByteArray(R"({"cleanSession": false})") << "cleanSession"
                                       << QVariant(false);
    QTest::newRow("a clean session that is no bool is on")
        << QByteArray(R"({"cleanSession": "no"})") << "cleanSession" << QVariant(true);
    // An undecodable value is dropped and not taken as the password itself.
    QTest::newRow("a password that does not decode is empty")
        << QByteArray(R"({"password": "plain-text"})") << "password" << QVariant(QString());
    // Entries are trimmed, and empty ones, those that are no text and repeated ones are left out:
    // of the five here "mes-1" and "mes-2" remain, in their order.
    QTest::newRow("accepted senders")
        << QByteArray(R"({"acceptedSenders": ["mes-1", " mes-2 ", "", 7, "mes-1"]})") << "acceptedSenders"
        << QVariant(QStringList { "mes-1", "mes-2" });
    QTest::newRow("accepted senders that are no list are none")
        << QByteArray(R"({"acceptedSenders": "mes-1"})") << "acceptedSenders" << QVariant(QStringList());
}

void TestBeMqttClient::loadAppliesTheFileRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    // Has to come before the back-end is constructed, which is when the file is read.
    writeConfig(content);
    BeMqttClient client;
    // Read by name through the meta-object, so one body serves all the rows whatever the member's
    // type.
    QCOMPARE(client.property(qPrintable(property)), value);

    // Reloading notifies every member, so the page shows what was read.
    QSignalSpy rootTopic(&client, &BeMqttClient::rootTopicChanged);
    QSignalSpy senders(&client, &BeMqttClient::acceptedSendersChanged);
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    client.loadConfiguration();
    QCOMPARE(rootTopic.count(), 1);
    QCOMPARE(senders.count(), 1);
    // Loading must not count as an edit, or a page that was merely opened would seem to have
    // something to save.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(client.property(qPrintable(property)), value);
}

void TestBeMqttClient::emptyClientIdGetsAFreshIdAtEachLoad()
{
    // The id is present but empty, which is treated like a missing one.
    writeConfig(R"({"enabled": true, "serverAddress": "broker.plant", "clientId": ""})");
    BeMqttClient client;
    const QString first = client.clientId();
    QVERIFY2(isUuid(first), qPrintable(first));
    client.loadConfiguration();
    QVERIFY2(isUuid(client.clientId()), qPrintable(client.clientId()));
    QVERIFY(client.clientId() != first);

    // Until the page saves one, with the first change made on it.
    client.setKeepAlive(client.keepAlive() + 1);
    client.saveConfiguration();
    const QString saved = readConfig().value(QStringLiteral("clientId")).toString();
    QCOMPARE(saved, client.clientId());
    BeMqttClient reloaded;
    QCOMPARE(reloaded.clientId(), saved);
}

void TestBeMqttClient::disabledServiceShowsTheInitialValues()
{
    writeConfig(R"({"enabled": false, "username": "alice", "rootTopic": "FACTORY", "keepAlive": 60,
        "acceptedSenders": ["mes-1"]})");
    {
        // The block ends the back-end's life before the file is read, so a write made on
        // destruction would be noticed as well.
        BeMqttClient client;
        QVERIFY(!client.isServiceEnabled());
        // The page shows initial values and not those of the file: no user name instead of
        // "alice", 15 instead of 60.
        QVERIFY(client.username().isEmpty());
        QCOMPARE(client.rootTopic(), QStringLiteral("HALVO_CORVEL/{{HALVO_SERIAL}}"));
        QCOMPARE(client.keepAlive(), 15);
        client.setUsername(QStringLiteral("bob"));
        client.saveConfiguration();
    }
    // The disabled service's settings stay in its file as they were, the page's initial values unwritten.
    QCOMPARE(readConfig(),
        QJsonObject({ { "enabled", false }, { "username", "alice" }, { "rootTopic", "FACTORY" }, { "keepAlive", 60 },
            { "acceptedSenders", QJsonArray { "mes-1" } } }));
    // Enabled again, it has them back, its accepted senders among them.
    {
        // This instance also starts with the initial values. That "alice" and "mes-1" are there
        // after its save shows that enabling the service brings the file's settings back and does
        // not overwrite them with the defaults.
        BeMqttClient client;
        client.setServiceEnabled(true);
        client.setServerAddress(QStringLiteral("broker.plant"));
        client.saveConfiguration();
    }
    {
        BeMqttClient client;
        QVERIFY(client.isServiceEnabled());
        QCOMPARE(client.acceptedSenders(), QStringList { QStringLiteral("mes-1") });
        QCOMPARE(client.username(), QStringLiteral("alice"));
    }
}

void TestBeMqttClient::saveWritesEveryMember()
{
    // These two members are not set again below; finding them after the save shows that loaded
    // values are carried through.
    writeConfig(R"({"rootTopic": "FACTORY", "acceptedSenders": ["mes-1"]})");
    {
        BeMqttClient client;
        QCOMPARE(client.rootTopic(), QStringLiteral("FACTORY/{{HALVO_SERIAL}}"));
        client.setServerAddress(QStringLiteral("broker.plant"));
        client.setPort(8883);
        client.setClientId(QStringLiteral("station-12"));
        client.setUsername(QStringLiteral("alice"));
        client.setKeepAlive(30);
        client.setCleanSession(false);
        client.setCommandTopic(QStringLiteral("CMD"));
        client.setResponseTopic(QStringLiteral("ANSWER"));
        client.saveConfiguration();
    }
    const QJsonObject json = readConfig();
    QCOMPARE(json.value(QStringLiteral("enabled")).toBool(), true);
    QCOMPARE(json.value(QStringLiteral("serverAddress")).toString(), QStringLiteral("broker.plant"));
    QCOMPARE(json.value(QStringLiteral("port")).toInt(), 8883);
    QCOMPARE(json.value(QStringLiteral("clientId")).toString(), QStringLiteral("station-12"));
    QCOMPARE(json.value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
    // Written although no password was set, so that the member is there in each saved file of an
    // enabled service.
    QVERIFY(json.value(QStringLiteral("password")).isString());
    QCOMPARE(json.value(QStringLiteral("keepAlive")).toInt(), 30);
    // The default of true makes a missing member fail here; with the usual default of false it
    // would pass for the expected value.
    QCOMPARE(json.value(QStringLiteral("cleanSession")).toBool(true), false);
    // What the file said is what goes back: the service applies the same rule.
    QCOMPARE(json.value(QStringLiteral("rootTopic")).toString(), QStringLiteral("FACTORY/{{HALVO_SERIAL}}"));
    QCOMPARE(json.value(QStringLiteral("commandTopic")).toString(), QStringLiteral("CMD"));
    QCOMPARE(json.value(QStringLiteral("responseTopic")).toString(), QStringLiteral("ANSWER"));
    // The page never drops the senders the service accepts.
    QCOMPARE(json.value(QStringLiteral("acceptedSenders")).toArray(), QJsonArray({ QStringLiteral("mes-1") }));
    // The file holds the broker's password, so neither the group nor others may read it.
    QVERIFY(!(QFileInfo(configPath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

    BeMqttClient reloaded;
    QCOMPARE(reloaded.clientId(), QStringLiteral("station-12"));
    QCOMPARE(reloaded.keepAlive(), 30);
    QVERIFY(!reloaded.cleanSession());
    QCOMPARE(reloaded.acceptedSenders(), QStringList { QStringLiteral("mes-1") });
}

void TestBeMqttClient::passwordIsScrambledAndAnUnchangedPageLeavesTheFile()
{
    // The letter outside ASCII checks that the text survives encoding and decoding unchanged.
    const QString typed = QStringLiteral("Plant-Broker-Pässword");
    {
        BeMqttClient client;
        client.setServerAddress(QStringLiteral("broker.plant"));
        client.setPassword(typed);
        client.saveConfiguration();
    }
    const QByteArray bytes = readBytes();
    // Looks through the raw bytes of the file, so the typed text would be found under any member.
    QVERIFY(!bytes.contains(typed.toUtf8()));
    const QString stored = readConfig().value(QStringLiteral("password")).toString();
    QVERIFY(!stored.isEmpty());
    QCOMPARE(DPasswordCrypto::decrypt(stored, false), typed);

    // The scrambling is salted, yet closing an unchanged page rewrites nothing.
    QFile file(configPath());
    // A file time can be set only on an open file; ReadWrite opens it without emptying it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Ten seconds back, so that a rewrite shows in the time even on a file system that counts in
    // whole seconds.
    const QDateTime stamped = QFileInfo(configPath()).fileTime(QFileDevice::FileModificationTime).addSecs(-10);
    QVERIFY(file.setFileTime(stamped, QFileDevice::FileModificationTime));
    file.close();
    {
        BeMqttClient client;
        QCOMPARE(client.password(), typed);
        client.saveConfiguration();
        client.saveConfiguration();
    }
    // With a fresh salt the same password gives different bytes, so equal bytes prove that nothing
    // was scrambled and written again.
    QCOMPARE(readBytes(), bytes);
    QCOMPARE(QFileInfo(configPath()).fileTime(QFileDevice::FileModificationTime), stamped);

    // A new password is scrambled anew.
    {
        // Here the password did change, so the save has to write, and the new text has to come
        // back out of the file.
        BeMqttClient client;
        client.setPassword(QStringLiteral("other"));
        client.saveConfiguration();
    }
    QCOMPARE(DPasswordCrypto::decrypt(readConfig().value(QStringLiteral("password")).toString(), false),
        QStringLiteral("other"));
}

void TestBeMqttClient::setters_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // How often both the member's own signal and configurationChanged are expected: 1 for a new
    // value, 0 for one equal to the initial value, such as the empty user name or a keep-alive of
    // 15.
    QTest::addColumn<int>("changes"); // the value is new

    QTest::newRow("client id") << "clientId" << QVariant("station-12") << 1;
    QTest::newRow("user name") << "username" << QVariant("alice") << 1;
    QTest::newRow("same user name") << "username" << QVariant(QString()) << 0;
    QTest::newRow("password") << "password" << QVariant("secret") << 1;
    QTest::newRow("keep-alive") << "keepAlive" << QVariant(65535) << 1;
    QTest::newRow("same keep-alive") << "keepAlive" << QVariant(15) << 0;
    QTest::newRow("clean session") << "cleanSession" << QVariant(false) << 1;
    // The setter does not append the serial as loading does; otherwise the text would change under
    // the cursor while someone types it.
    QTest::newRow("a root topic is stored as typed") << "rootTopic" << QVariant("FACTORY") << 1;
    QTest::newRow("command topic") << "commandTopic" << QVariant("CMD") << 1;
    QTest::newRow("response topic") << "responseTopic" << QVariant("ANSWER") << 1;
    QTest::newRow("accepted senders") << "acceptedSenders" << QVariant(QStringList { "mes-1" }) << 1;
}

void TestBeMqttClient::setters()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(int, changes);
    BeMqttClient client;
    // Takes the notify signal from the property itself, so that each row watches the right one
    // without naming it in the table.
    const QMetaProperty meta = client.metaObject()->property(client.metaObject()->indexOfProperty(qPrintable(property)));
    QSignalSpy notified(&client, meta.notifySignal());
    QSignalSpy changed(&client, &BeServiceBase::configurationChanged);
    // setProperty() returns false for a name that is not a declared property, so a misspelt row
    // fails here.
    QVERIFY(client.setProperty(qPrintable(property), value));
    QCOMPARE(client.property(qPrintable(property)), value);
    QCOMPARE(notified.count(), changes);
    QCOMPARE(changed.count(), changes);
}

// MQTT sends the keep-alive as an unsigned 16-bit number of seconds, so 0 and 65535 are the last
// values inside the range and -1 and 65536 the first outside it.
void TestBeMqttClient::keepAliveRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("65535") << 65535 << true;
    QTest::newRow("65536") << 65536 << false;
    QTest::newRow("-1") << -1 << false;
}

void TestBeMqttClient::keepAliveRange()
{
    QFETCH(int, value);
    QFETCH(bool, accepted);
    BeMqttClient client;
    // 20 is neither the default nor a value of the table: after a refusal it shows that the old
    // value was kept and not replaced by 15 or by the nearest limit.
    client.setKeepAlive(20);
    QSignalSpy errors(&client, &BeServiceBase::errorOccurred);
    QSignalSpy notified(&client, &BeMqttClient::keepAliveChanged);
    client.setKeepAlive(value);
    QCOMPARE(client.keepAlive(), accepted ? value : 20);
    QCOMPARE(notified.count(), accepted ? 1 : 0);
    if (accepted) {
        QVERIFY(errors.isEmpty());
    } else {
        // A refused value is reported once through errorOccurred, and keepAliveChanged stays
        // silent.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(),
            QStringLiteral("Keep-Alive invalide (doit être entre 0 et 65535 secondes)"));
    }
}

void TestBeMqttClient::acceptedSendersAreCleaned()
{
    BeMqttClient client;
    // The setter cleans as loading does: four entries become two, as the empty one goes and the
    // second "mes-1" is a repetition once the blanks are trimmed.
    client.setAcceptedSenders({ QStringLiteral(" mes-1"), QString(), QStringLiteral("mes-2 "), QStringLiteral("mes-1") });
    QCOMPARE(client.acceptedSenders(), QStringList({ QStringLiteral("mes-1"), QStringLiteral("mes-2") }));
    QSignalSpy notified(&client, &BeMqttClient::acceptedSendersChanged);
    // Differs as typed but is the same list once cleaned, and the comparison is made after
    // cleaning, so nothing is notified.
    client.setAcceptedSenders({ QStringLiteral("mes-1"), QStringLiteral(" mes-2") });
    QCOMPARE(notified.count(), 0);
}

void TestBeMqttClient::qmlSeesTheType()
{
    BeMqttClient::registerClass();
    BeMqttClient::registerClass(); // a second call registers nothing twice
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Both the type and the enumeration of its base class are used from App 1.0, as the pages do;
    // the text is compiled in place, without a file.
    component.setData("import QtQml 2.15\nimport App 1.0\n"
                      "BeMqttClient { keepAlive: 42; rootTopic: 'LINE'\n"
                      "  property int none: BeServiceBase.NoTls }",
        QUrl());
    // create() hands the object to the caller. Declared after the engine, it is destroyed before
    // it, as it must be.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *client = qobject_cast<BeMqttClient *>(object.get());
    QVERIFY(client);
    QCOMPARE(client->keepAlive(), 42);
    QCOMPARE(client->rootTopic(), QStringLiteral("LINE"));
}

void TestBeMqttClient::connectionTest_data()
{
    QTest::addColumn<QString>("peer"); // "broker", "closed", "closing", "silent"
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("success");
    // The port is known at run time only, so "%1" stands for it until connectionTest() fills it
    // in.
    QTest::addColumn<QString>("message"); // a prefix of the result's text

    QTest::newRow("right credentials") << "broker" << c_userPassword << true << "Connection successful";
    QTest::newRow("wrong password is the broker's refusal") << "broker" << "guess" << false << c_refused;
    QTest::newRow("closed port gives the client's error")
        << "closed" << c_userPassword << false << "MQTT connection to 127.0.0.1:%1 failed: ";
    QTest::newRow("a peer that closes before answering gives the client's error")
        << "closing" << c_userPassword << false << "MQTT connection to 127.0.0.1:%1 failed: ";
    // The limit is set to 1500 ms for this row, and the message gives it in whole seconds, as 2.
    QTest::newRow("silent peer times out") << "silent" << c_userPassword << false
                                           << "Connection timed out after 2 seconds";
}

void TestBeMqttClient::connectionTest()
{
    QFETCH(QString, peer);
    QFETCH(QString, password);
    QFETCH(QString, message);

    // Both peers exist in all rows but listen only in their own; they outlive the back-end, which
    // is declared later.
    BlackHole silent;
    Closer closing;
    quint16 port = m_broker.port();
    if (peer == QLatin1String("closed")) {
        // A port that was just found free: nothing listens there, so the connection is refused.
        port = StationTest::freeStationPort();
    } else if (peer == QLatin1String("closing")) {
        QVERIFY(closing.listen(QHostAddress::LocalHost));
        port = closing.serverPort();
    } else if (peer == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        port = silent.serverPort();
    }
    QVERIFY(port != 0);

    StationTest::LogCapture log;
    BeMqttClient client;
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    client.setUsername(c_user);
    client.setPassword(password);
    // These three values differ from the defaults, so that the broker's log shows which of them
    // the test uses: the keep-alive of 37 is passed on, the session flag and the client id are
    // not.
    client.setKeepAlive(37);
    client.setCleanSession(false);
    client.setClientId(QStringLiteral("station-configured"));
    // Only the silent peer waits out the limit: the others keep the full
    // time, so a slow machine cannot turn their answer into a time-out.
    if (peer == QLatin1String("silent"))
        client.setConnectionTestTimeout(1500);
    // The broker's log holds the earlier tests as well, so only what is added from here on may
    // count.
    const int brokerLogStart = m_broker.log().size();

    const QList<QVariant> result = runTest(client);
    QCOMPARE(result.size(), 2);
    QTEST(result.at(0).toBool(), "success");
    if (message.contains(QLatin1String("%1")))
        message = message.arg(port);
    QVERIFY2(result.at(1).toString().startsWith(message), qPrintable(result.at(1).toString()));

    // In the broker's line c1 stands for a clean session and k37 for the keep-alive. Had the
    // page's setting of false been used, it would read c0 and the pattern would not match.
    if (peer == QLatin1String("broker") && result.at(0).toBool()) {
        // The test's own id and a clean session, whatever the page holds; the page's keep-alive.
        const QRegularExpression connection(
            QStringLiteral("New client connected from 127\\.0\\.0\\.1:\\d+ as halvo-test-(%1) \\(p2, c1, k37, u'alice'\\)")
                .arg(c_uuidPattern));
        // The broker writes its log from a process of its own, so the line may arrive after the
        // test's result.
        QVERIFY2(StationTest::waitUntil([&] { return m_broker.log().mid(brokerLogStart).contains(connection); }),
            qPrintable(m_broker.log().mid(brokerLogStart)));
    }
    // An MQTT broker disconnects a client when another one connects with the same id, so a test
    // under the configured id would cut off a station that is connected.
    QVERIFY(!m_broker.log().mid(brokerLogStart).contains(QStringLiteral("station-configured")));
    if (peer == QLatin1String("silent"))
        QTRY_COMPARE(silent.held.size(), 1);
    if (peer == QLatin1String("closing"))
        QVERIFY(closing.closed >= 1);
    // Neither the password nor the test's description reach a log line, though the test is logged.
    QVERIFY(log.contains(QStringLiteral("BeMqttClient: testing the connection to")));
    // In the row with the wrong password this looks for "guess": a refused password must not be
    // logged either.
    for (const StationTest::LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(password), qPrintable(line.text));
}

// connectionTest() shortens the limit to save time; here the default of 10000 ms is waited out for
// real.
void TestBeMqttClient::silentPeerTimesOutAfterTenSeconds()
{
    BlackHole silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    BeMqttClient client;
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(silent.serverPort());
    QElapsedTimer elapsed;
    elapsed.start();
    // The 30 seconds given to runTest() have to outlast the back-end's own 10, or the wait would
    // end first and give an empty result.
    const QList<QVariant> result = runTest(client, 30000);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toBool(), false);
    QCOMPARE(result.at(1).toString(), QStringLiteral("Connection timed out after 10 seconds"));
    // A tenth of a second is allowed below the 10 seconds, as a timer may fire slightly early.
    QVERIFY(elapsed.elapsed() >= 9900);
}

void TestBeMqttClient::tlsConnectionTest_data()
{
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<bool>("stationCa"); // the broker's CA in "mqtt", or a foreign one
    QTest::addColumn<bool>("package"); // the station client's package for mutual TLS
    QTest::addColumn<bool>("success");

    QTest::newRow("TLS with the broker's CA") << 1 << true << false << true;
    QTest::newRow("TLS with another CA") << 1 << false << false << false;
    QTest::newRow("mutual TLS with the client's package") << 2 << true << true << true;
    // The CA is right in this row; what is missing is a certificate for the listener that requires
    // one, so the broker is the side that ends the connection.
    QTest::newRow("mutual TLS without a package is refused") << 2 << true << false << false;
}

void TestBeMqttClient::tlsConnectionTest()
{
    QFETCH(int, tlsMode);
    QFETCH(bool, stationCa);
    QFETCH(bool, package);
    QFETCH(bool, success);

    // Mode 1 goes to the listener that asks for no certificate, mode 2 to the one that requires it.
    StationTest::MosquittoBroker &broker = tlsMode == 1 ? m_tlsBroker : m_broker;
    StationTest::LogCapture log;
    BeMqttClient client;
    client.setCustomizeService(true);
    client.setTlsMode(tlsMode);
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(broker.tlsPort());
    // Made before the certificates are added, so that material that cannot be taken over is found
    // as a set-up error and not mistaken for a refused connection.
    QSignalSpy errors(&client, &BeServiceBase::errorOccurred);
    client.addServerCertificate(
        stationCa ? m_certificates->caCertificatePath() : m_certificates->foreignCaCertificatePath());
    if (package) {
        client.selectP12File(m_certificates->client().p12Path);
        client.setP12Password(m_certificates->client().p12Password);
    }
    // The text is read only if there is an error, as at(0) on an empty spy would be out of range.
    QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.at(0).at(0).toString()));

    const QList<QVariant> result = runTest(client);
    QCOMPARE(result.size(), 2);
    QVERIFY2(result.at(0).toBool() == success, qPrintable(result.at(1).toString()));
    // A failed handshake is reported as the client's error with address and port; the reason after
    // it depends on the TLS library, so only the start is compared.
    if (success)
        QCOMPARE(result.at(1).toString(), QStringLiteral("Connection successful"));
    else
        QVERIFY2(result.at(1).toString().startsWith(
                     QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: ").arg(broker.tlsPort())),
            qPrintable(result.at(1).toString()));
    for (const StationTest::LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(m_certificates->client().p12Password), qPrintable(line.text));
}

void TestBeMqttClient::tlsWithoutConfigurationNeverConnectsInPlain()
{
    // A package whose password is wrong yields no TLS configuration. The
    // port is the plain listener's, which would let the login in.
    BeMqttClient client;
    client.setCustomizeService(true);
    client.setTlsMode(BeServiceBase::ClientAndServer);
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(m_broker.port());
    // The login is right on purpose: a fall-back to a connection without TLS would succeed here
    // and turn the expected failure into a success.
    client.setUsername(c_user);
    client.setPassword(c_userPassword);
    client.addServerCertificate(m_certificates->caCertificatePath());
    client.selectP12File(m_certificates->client().p12Path);
    client.setP12Password(QStringLiteral("not the package's"));
    const int brokerLogStart = m_broker.log().size();

    const QList<QVariant> result = runTest(client);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toBool(), false);
    // The exact text shows that the test ended while it prepared TLS, before it tried to connect.
    QCOMPARE(result.at(1).toString(), QStringLiteral("Failed to build TLS configuration"));
    // The plain listener saw no one; a connection it takes shows in its log.
    const QString plainConnection = QStringLiteral(" on port %1.").arg(m_broker.port());
    QVERIFY2(!m_broker.log().mid(brokerLogStart).contains(plainConnection),
        qPrintable(m_broker.log().mid(brokerLogStart)));
}

void TestBeMqttClient::noTransportEndsAtOnce()
{
    // Static, so it holds for back-ends created later; cleanup() takes it back.
    DMqttClient::overrideMqttAvailable(false);
    BeMqttClient client;
    client.setServerAddress(QStringLiteral("127.0.0.1"));
    client.setPort(m_broker.port());
    QSignalSpy running(&client, &BeServiceBase::testRunningChanged);
    for (int press = 0; press < 2; ++press) {
        // The button is usable again after each result.
        const QList<QVariant> result = runTest(client);
        QCOMPARE(result.size(), 2);
        QCOMPARE(result.at(0).toBool(), false);
        QCOMPARE(result.at(1).toString(), QStringLiteral("MQTT support is not available in this build"));
        QVERIFY(!client.isTestRunning());
    }
    // Two changes for each of the two tests, on and off again. The second press inside runTest()
    // adds none, since a test is already running then.
    QCOMPARE(running.count(), 4);
}

QTEST_MAIN(TestBeMqttClient)
#include "tst_be_mqtt_client.moc"
