// The MQTT service against Debian's mosquitto on 127.0.0.1: its start from
// the configuration file, the topics and envelope of the system status,
// the status inputs, the last will, the offline buffer and the refusal to
// connect over TLS without a usable configuration. mosquitto_sub watches
// what the broker receives; a relay between station and broker breaks the
// link when a test needs an outage.
#include <station/configuration/tests/services/mqtt_service_fixture.h>

#include <core/d_app_data.h>
#include <comm/d_password_crypto.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using MqttServiceTest::BrokerLink;
using MqttServiceTest::Envelope;
using StationTest::LogCapture;
using StationTest::MosquittoSubscriber;

namespace {

//! Whether \a keys appear in \a bytes in this order.
bool keysInOrder(const QByteArray &bytes, const QStringList &keys)
{
    // Looks for each key with its quotes and colon, so a value or a longer name does not match. In
    // {"header":{"date":... the key header is found at 1 and date at 11, so they are in order.
    int last = -1;
    for (const QString &key : keys) {
        const int at = bytes.indexOf('"' + key.toUtf8() + "\":");
        // A missing key gives -1, which is never above last, not even for the first key, so
        // absence counts as out of order.
        if (at <= last)
            return false;
        last = at;
    }
    return true;
}

QStringList statusesOf(const QList<MosquittoSubscriber::Message> &messages)
{
    QStringList statuses;
    for (const auto &message : messages)
        statuses << Envelope(message.payload).text(QStringLiteral("status"));
    return statuses;
}

} // namespace

// The tests share one broker, but each works with its own service, configuration file and serial
// number. Qt Test calls init() before every data row too, so a row does not inherit the file or
// the retained messages of the one before.
class TestDMqttService : public MqttServiceTest::MqttServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startRefused_data();
    void startRefused();
    void clientSettingsFromTheFile_data();
    void clientSettingsFromTheFile();
    void passwordOfTheFile_data();
    void passwordOfTheFile();
    void topics_data();
    void topics();
    void systemStatusEnvelope();
    void statusInputs_data();
    void statusInputs();
    void shutdownWhileNotReadyPublishesNothing();
    void clientErrorsArePassedOn();
    void lastWillOnAbruptLoss();
    void noLastWillAfterShutdown();
    void offlineBufferKeepsTheNewest500();
    void productionMessagesWaitForTheBrokersAcknowledgement();
    void tlsWithoutUsableConfigurationDoesNotConnect_data();
    void tlsWithoutUsableConfigurationDoesNotConnect();
    void mutualTlsWithTheServiceCertificates();

private:
    // Topic of the root FACTORY with the serial number after it, as the first row of topics_data()
    // expects it. It changes with m_serial, so a test has to ask for it after init().
    QString statusTopic() const { return QStringLiteral("FACTORY/%1/STATUS/SYSTEM").arg(m_serial); }

    QString m_serial;
    // Counts the calls of init() and is never set back, so a number is not used twice in one
    // process.
    int m_run = 0;
};

void TestDMqttService::initTestCase()
{
    startBroker();
}

void TestDMqttService::cleanupTestCase()
{
    // startRefused() sets this override for one row; a check that fails there before its own reset
    // would leave it in place.
    DMqttClient::clearMqttAvailableOverride();
    stopStation();
}

void TestDMqttService::init()
{
    clearCertificatesFolder();
    // The path may hold a file or, when startRefused() broke off early, a folder. Each of the two
    // calls removes one kind and does nothing for the other.
    QFile::remove(configPath());
    QDir(configPath()).removeRecursively();
    // An earlier test's unacknowledged messages are not this one's.
    QFile::remove(outboxPath());
    // Each test its own serial number, so retained messages of earlier tests stay out of sight.
    m_serial = QStringLiteral("SN-%1").arg(++m_run);
}

// Each row names a reason why start() must return false: the transport, the content of the file,
// or a path that cannot be read.
void TestDMqttService::startRefused_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<bool>("transport");
    QTest::addColumn<QString>("unreadable"); // how the file cannot be read; empty: it can

    // The rows that use this text expect a refusal, so no broker has to listen on 1883.
    const QByteArray enabled = QJsonDocument(brokerConfig(1883, QStringLiteral("x"))).toJson();
    QTest::newRow("no transport in this build") << enabled << false << QString();
    QTest::newRow("no file") << QByteArray() << true << QString();
    QTest::newRow("disabled") << QByteArray(R"({"enabled": false, "port": 1883})") << true << QString();
    // The page reads a missing "enabled" as enabled; the service does not.
    QTest::newRow("no enabled member") << QByteArray(R"({"serverAddress": "127.0.0.1"})") << true << QString();
    QTest::newRow("enabled not a bool") << QByteArray(R"({"enabled": "true"})") << true << QString();
    QTest::newRow("not JSON") << QByteArray("{\"enabled\": tr") << true << QString();
    QTest::newRow("unreadable") << enabled << true << QStringLiteral("permissions");
    // Also for a user who reads every file.
    QTest::newRow("a folder in its place") << QByteArray() << true << QStringLiteral("folder");
}

// Puts the row's obstacle in place, starts a service and checks three results: the return value, a
// client that stays disconnected, and whether the log speaks of a file that cannot be opened.
void TestDMqttService::startRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, transport);
    QFETCH(QString, unreadable);
    if (!file.isEmpty()) {
        QFile out(configPath());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
    }
    if (unreadable == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(configPath()));
    if (unreadable == QLatin1String("permissions")) {
        // Write permission alone keeps an ordinary user from reading the file. A user such as root
        // reads it all the same, so the probe skips the row instead of letting it fail.
        QVERIFY(QFile::setPermissions(configPath(), QFileDevice::WriteOwner));
        QFile probe(configPath());
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files whatever their permissions");
    }
    if (!transport)
        DMqttClient::overrideMqttAvailable(false);

    LogCapture log;
    DMqttService service;
    QCOMPARE(service.isAvailable(), transport);
    const bool started = start(service, m_serial);
    // The override is static and would reach later tests. It goes before the next checks, because
    // a failed check returns at once.
    DMqttClient::clearMqttAvailableOverride();
    QVERIFY(!started);
    QCOMPARE(clientOf(service)->connectionState(), DMqttClient::CeDisconnected);
    // The log line is expected just where something lies at the path but cannot be opened; a file
    // that is missing gives 0.
    QCOMPARE(log.count(QStringLiteral("DMqttService: cannot open config file: ") + configPath()),
        unreadable.isEmpty() ? 0 : 1);
    if (unreadable == QLatin1String("folder"))
        QVERIFY(QDir(configPath()).removeRecursively());
}

void TestDMqttService::clientSettingsFromTheFile_data()
{
    QTest::addColumn<QJsonObject>("members");
    QTest::addColumn<QString>("brokerSees"); // protocol, clean session and keep-alive as the broker logs them

    // The expected text leaves the bracket open, because the broker's line may go on after the
    // keep-alive, as it does in the row with a user name.
    QTest::newRow("defaults: keep-alive 15, clean session") << QJsonObject() << QStringLiteral("(p2, c1, k15");
    QTest::newRow("keep-alive 30, persistent session")
        << QJsonObject { { "keepAlive", 30 }, { "cleanSession", false } } << QStringLiteral("(p2, c0, k30");
    // The number 30 as text and 0 in place of false are both ignored: the result is 15 and c1, as
    // with no members.
    QTest::newRow("members of another type give the defaults")
        << QJsonObject { { "keepAlive", "30" }, { "cleanSession", 0 } } << QStringLiteral("(p2, c1, k15");
    QTest::newRow("user name and password")
        << QJsonObject { { "username", "station" }, { "password", DPasswordCrypto::encrypt("Pl4nt-S3cret") } }
        << QStringLiteral("(p2, c1, k15, u'station')");
}

// Lays the row's members over the base configuration and reads the outcome from the broker's log,
// so it checks what went over the wire and not what the service believes.
void TestDMqttService::clientSettingsFromTheFile()
{
    QFETCH(QJsonObject, members);
    QFETCH(QString, brokerSees);
    // The serial number makes the client id unique to the row; the log of the shared broker also
    // holds the connections of earlier rows.
    const QString clientId = QStringLiteral("settings-") + m_serial;
    QJsonObject config = brokerConfig(m_broker.port(), clientId);
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
        config.insert(it.key(), it.value());
    writeConfig(config);

    LogCapture log;
    DMqttService service;
    QVERIFY(start(service, m_serial));
    QVERIFY(waitUntilReady(service));
    const QString connectedLine = QStringLiteral("as ") + clientId + QLatin1Char(' ') + brokerSees;
    QVERIFY2(StationTest::waitUntil([&] { return m_broker.log().contains(connectedLine); }),
        qPrintable(m_broker.log().right(2000)));
    // The password reaches the broker and no log line.
    QCOMPARE(log.count(QStringLiteral("Pl4nt-S3cret")), 0);
    service.stop();
}

void TestDMqttService::passwordOfTheFile_data()
{
    QTest::addColumn<QString>("stored"); // the "password" member
    QTest::addColumn<bool>("accepted");

    QTest::newRow("scrambled") << DPasswordCrypto::encrypt(QStringLiteral("Pl4nt-S3cret")) << true;
    // As a plant prepares a station from files: its password through the station's command.
    QProcess scrambler;
    scrambler.start(StationTest::buildPath(QStringLiteral(SCRAMBLE_PASSWORD_FILE)), QStringList());
    scrambler.write("Pl4nt-S3cret\n");
    // The closed input tells the command that no more lines come; without it a reader that waits
    // for the end of its input would not finish.
    scrambler.closeWriteChannel();
    QVERIFY(scrambler.waitForFinished(30000) && scrambler.exitCode() == 0);
    QTest::newRow("scrambled by station_scramble_password")
        << QString::fromUtf8(scrambler.readAllStandardOutput()).trimmed() << true;
    // Sent as it stands, it would be the right one: it must not be sent at all.
    QTest::newRow("stored in clear does not decode") << QStringLiteral("Pl4nt-S3cret") << false;
    QTest::newRow("scrambled, but another one") << DPasswordCrypto::encrypt(QStringLiteral("Pl4nt-Other")) << false;
}

// Runs against a broker of its own that knows one user. A refused password is no failure of
// start(): start() returns true for each row, and the refusal comes later through errorOccurred.
void TestDMqttService::passwordOfTheFile()
{
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    // Makes sure of the row's premise: the clear text must not happen to decode, or the row would
    // prove nothing.
    if (stored.startsWith(QLatin1String("Pl4nt-")))
        QVERIFY(DPasswordCrypto::decrypt(stored, false).isEmpty());
    StationTest::MosquittoBroker secured;
    QVERIFY2(secured.addUser(QStringLiteral("station"), QStringLiteral("Pl4nt-S3cret")), qPrintable(secured.errorString()));
    QVERIFY2(secured.start(), qPrintable(secured.errorString()));
    QJsonObject config = brokerConfig(secured.port(), QStringLiteral("password-") + m_serial);
    config.insert(QStringLiteral("username"), QStringLiteral("station"));
    config.insert(QStringLiteral("password"), stored);
    writeConfig(config);

    LogCapture log;
    DMqttService service;
    // The spy has to be there before start(), or an early error would be missed.
    QSignalSpy errors(&service, &DMqttService::errorOccurred);
    QVERIFY(start(service, m_serial));
    if (accepted) {
        QVERIFY2(waitUntilReady(service), qPrintable(secured.log().right(2000)));
    } else {
        QVERIFY(StationTest::waitUntil([&] { return !errors.isEmpty(); }));
        QVERIFY2(errors.first().first().toString().contains(QLatin1String("refused by the broker")),
            qPrintable(errors.first().first().toString()));
        QVERIFY(!clientOf(service)->isReady());
    }
    QCOMPARE(log.count(QStringLiteral("Pl4nt-")), 0);
    service.stop();
}

// The rows pair a root with the topic expected of it. A root from the file without a placeholder
// gets a level for the serial number after it; PLANT/{{HALVO_NAME}}/cell has a placeholder and
// gets none.
void TestDMqttService::topics_data()
{
    QTest::addColumn<QJsonValue>("rootTopic"); // undefined: no member
    QTest::addColumn<bool>("resolver");
    QTest::addColumn<QString>("statusTopic"); // "%1" the serial number

    QTest::newRow("serial appended and resolved")
        << QJsonValue("FACTORY") << true << QStringLiteral("FACTORY/%1/STATUS/SYSTEM");
    QTest::newRow("default template") << QJsonValue(QJsonValue::Undefined) << true
                                      << QStringLiteral("HALVO_CORVEL/%1/STATUS/SYSTEM");
    QTest::newRow("placeholder kept by the template")
        << QJsonValue("PLANT/{{HALVO_NAME}}/cell") << true << QStringLiteral("PLANT/%1/cell/STATUS/SYSTEM");
    // The empty root still counts as a level: the topic begins with the slash that follows it.
    QTest::newRow("empty root starts with a slash") << QJsonValue("") << true << QStringLiteral("/%1/STATUS/SYSTEM");
    QTest::newRow("root of another type gives the default")
        << QJsonValue(7) << true << QStringLiteral("HALVO_CORVEL/%1/STATUS/SYSTEM");
    // Without a resolver the placeholders stay and the serial number follows the template.
    QTest::newRow("no resolver") << QJsonValue("FACTORY") << false
                                 << QStringLiteral("FACTORY/{{HALVO_SERIAL}}/%1/STATUS/SYSTEM");
}

void TestDMqttService::topics()
{
    QFETCH(QJsonValue, rootTopic);
    QFETCH(bool, resolver);
    QFETCH(QString, statusTopic);
    const QString topic = statusTopic.arg(m_serial);
    // Subscribed to the expected topic alone, so a service that publishes elsewhere fails by
    // timeout, with the subscriber's output as the message.
    MosquittoSubscriber observer(m_broker.port(), topic);
    QVERIFY(observer.waitUntilSubscribed());

    QJsonObject config = brokerConfig(m_broker.port(), QStringLiteral("topics-") + m_serial);
    // Undefined stands for a member that is absent, so whatever brokerConfig() put there has to
    // go.
    if (rootTopic.isUndefined())
        config.remove(QStringLiteral("rootTopic"));
    else
        config.insert(QStringLiteral("rootTopic"), rootTopic);
    writeConfig(config);

    DMqttService service;
    QVERIFY(start(service, m_serial, resolver));
    QVERIFY2(observer.waitForMessages(1), qPrintable(observer.output()));
    QCOMPARE(observer.messages().first().topic, topic);
    QCOMPARE(Envelope(observer.messages().first().payload).text(QStringLiteral("serial_no")), m_serial);
    service.stop();
}

// Checks the whole text of a status once as retained by the broker and once live after a user logs
// in: layout, header, date, payload and QoS.
void TestDMqttService::systemStatusEnvelope()
{
    writeConfig(brokerConfig(m_broker.port(), QStringLiteral("envelope-") + m_serial));
    const QString topic = statusTopic();
    DMqttService service;
    // The date in the header has whole seconds. A status sent at 12:00:05.700 reads 12:00:05 and
    // would lie before a start taken at 12:00:05.400, so one second is taken off.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    QVERIFY(start(service, m_serial));
    QVERIFY(waitUntilReady(service));

    // A client that comes later gets the status the broker retained.
    MosquittoSubscriber observer(m_broker.port(), topic);
    QVERIFY2(observer.waitForMessages(1), qPrintable(observer.output()));
    const MosquittoSubscriber::Message message = observer.messages().first();
    QVERIFY(message.retained);
    const Envelope status(message.payload);

    // Compact, with every object's members in ascending order.
    QCOMPARE(QJsonDocument::fromJson(message.payload).toJson(QJsonDocument::Compact), message.payload);
    QVERIFY2(keysInOrder(message.payload,
                 { "header", "date", "message_type", "protocol_version", "payload", "name", "serial_no",
                     "software_version", "status", "system_version" }),
        message.payload.constData());
    // The exact list also shows that a system status has no message_id, which the production
    // messages of the outbox do have.
    QCOMPARE(status.header.keys(), QStringList({ "date", "message_type", "protocol_version" }));
    QCOMPARE(status.type(), QStringLiteral("iot/system_status"));
    QCOMPARE(status.header.value("protocol_version").toString(), QStringLiteral("1.0.0"));
    const QString date = status.header.value("date").toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(date).hasMatch(),
        qPrintable(date));
    const QDateTime sent = QDateTime::fromString(date, Qt::ISODate);
    QVERIFY(before <= sent && sent <= QDateTime::currentDateTimeUtc());

    // The function mode is still 0, nobody is logged in.
    QCOMPARE(status.payload,
        QJsonObject({ { "status", "BUSY" }, { "software_version", "4.2.0" }, { "system_version", "Debian 12" },
            { "serial_no", m_serial }, { "name", "ST-01" } }));

    // The observer is still connected and gets this one live, as its second message. The user
    // members appear from here on; the comparison above shows they are left out while nobody is
    // logged in.
    service.onUserChanged(QStringLiteral("Lea"), QStringLiteral("Operator"));
    QVERIFY(observer.waitForMessages(2));
    const Envelope withUser(observer.messages().at(1).payload);
    QCOMPARE(withUser.text("user_logged"), QStringLiteral("Lea"));
    QCOMPARE(withUser.text("user_role"), QStringLiteral("Operator"));
    QVERIFY(keysInOrder(observer.messages().at(1).payload,
        { "name", "serial_no", "software_version", "status", "system_version", "user_logged", "user_role" }));
    QCOMPARE(deliveredQos(observer), QList<int>({ 1, 1 }));
    service.stop();
}

void TestDMqttService::statusInputs_data()
{
    // Inputs, one a text: "mode <n> <logged>", "sequencer <mode>", "user <name>" (no name: logged out), "shutdown".
    QTest::addColumn<QStringList>("inputs");
    // The statuses published after the one of the connection ("BUSY": function mode 0).
    QTest::addColumn<QStringList>("published");

    QTest::newRow("welcome, then production")
        << QStringList { "mode 1 0", "mode 4 1" } << QStringList { "NOT_LOGGED", "PRODUCING" };
    QTest::newRow("welcome with a user is idle") << QStringList { "mode 1 1" } << QStringList { "IDLE" };
    // Modes 2, 3, 5 and 6 are busy like the start, so four inputs publish nothing and the fifth
    // gives the one message.
    QTest::newRow("same status twice publishes once")
        << QStringList { "mode 2 1", "mode 3 1", "mode 5 0", "mode 6 1", "mode 1 0" } << QStringList { "NOT_LOGGED" };
    QTest::newRow("an unknown mode is busy")
        << QStringList { "mode 4 1", "mode 42 1" } << QStringList { "PRODUCING", "BUSY" };
    // The function mode stays 4 throughout: the sequencer's mode covers PRODUCING with BUSY and
    // uncovers it again.
    QTest::newRow("rework and amendment are busy")
        << QStringList { "mode 4 1", "sequencer SequenceRework", "sequencer Production", "sequencer StepAmend" }
        << QStringList { "PRODUCING", "BUSY", "PRODUCING", "BUSY" };
    // The user members may have changed: the same status goes out again.
    QTest::newRow("each user change publishes") << QStringList { "mode 1 0", "user Lea", "user Lea", "user" }
                                                << QStringList { "NOT_LOGGED", "IDLE", "IDLE", "NOT_LOGGED" };
    QTest::newRow("shutdown") << QStringList { "mode 4 1", "shutdown" } << QStringList { "PRODUCING", "SHUTTING_DOWN" };
}

// Plays the row's inputs into a connected service and compares the full sequence of statuses.
// Since the absence of a message cannot be waited for, a marker behind the last input shows where
// the sequence ends.
void TestDMqttService::statusInputs()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, published);
    const QString topic = statusTopic();
    MosquittoSubscriber observer(m_broker.port(), topic);
    QVERIFY(observer.waitUntilSubscribed());
    writeConfig(brokerConfig(m_broker.port(), QStringLiteral("inputs-") + m_serial));
    DMqttService service;
    QVERIFY(start(service, m_serial));
    // The first status marks the connection as ready; the inputs are to meet a service that can
    // publish at once.
    QVERIFY(observer.waitForMessages(1));

    // The text "user" alone splits into one word: value(1) is then empty and so is the role, which
    // logs the user out.
    for (const QString &input : inputs) {
        const QStringList words = input.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("mode"))
            service.onFunctionModeChanged(words.at(1).toInt(), words.at(2) == QLatin1String("1"));
        else if (words.first() == QLatin1String("sequencer"))
            service.onSequencerFunctionModeChanged(words.at(1));
        else if (words.first() == QLatin1String("user"))
            service.onUserChanged(words.value(1), words.size() > 1 ? QStringLiteral("Operator") : QString());
        else if (words.first() == QLatin1String("shutdown"))
            service.onShutdown();
    }
    published.prepend(QStringLiteral("BUSY"));
    // No marker after a shutdown, which ends the connection: noLastWillAfterShutdown() sees the
    // client disconnected then.
    if (inputs.last() == QLatin1String("shutdown")) {
        QVERIFY(observer.waitForMessages(published.size()));
    } else {
        // A user change always publishes: once it arrives, everything before it did too.
        service.onUserChanged(QStringLiteral("Marker"), QStringLiteral("Checker"));
        // One more than the row expects. A surplus status would push the marker back and fail the
        // next check or the comparison below.
        QVERIFY(observer.waitForMessages(published.size() + 1));
        QCOMPARE(Envelope(observer.messages().last().payload).text("user_logged"), QStringLiteral("Marker"));
    }
    QList<MosquittoSubscriber::Message> messages = observer.messages();
    if (inputs.last() != QLatin1String("shutdown"))
        messages.removeLast();
    QCOMPARE(statusesOf(messages).join(' '), published.join(' '));
    service.stop();
}

void TestDMqttService::shutdownWhileNotReadyPublishesNothing()
{
    BrokerLink link(m_broker.port());
    // Held before the start, so the service finds no broker behind the relay from its first
    // attempt on.
    link.hold(true);
    writeConfig(brokerConfig(link.port(), QStringLiteral("early-") + m_serial));
    DMqttService service;
    QVERIFY(start(service, m_serial));
    // The first attempt failed; the client waits for the next one.
    QVERIFY(
        StationTest::waitUntil([&] { return clientOf(service)->connectionState() == DMqttClient::CeReconnecting; }));
    service.onFunctionModeChanged(4, true);
    service.onShutdown();
    // Nothing was sent nor kept for later, and the client gave up its attempts.
    QVERIFY(DMqttServicePrivate::get(&service)->offlineBuffer().isEmpty());
    QVERIFY(
        StationTest::waitUntil([&] { return clientOf(service)->connectionState() == DMqttClient::CeDisconnected; }));
    QCOMPARE(link.relayedCount(), 0);
}

void TestDMqttService::clientErrorsArePassedOn()
{
    const quint16 closedPort = StationTest::freeStationPort();
    writeConfig(brokerConfig(closedPort, QStringLiteral("unreachable-") + m_serial));
    DMqttService service;
    QSignalSpy errors(&service, &DMqttService::errorOccurred);
    QVERIFY(start(service, m_serial));
    QVERIFY(StationTest::waitUntil([&] { return !errors.isEmpty(); }));
    // Compares the beginning, with address and port; the reason after it depends on the system.
    QVERIFY2(errors.first().first().toString().startsWith(
                 QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: ").arg(closedPort)),
        qPrintable(errors.first().first().toString()));
    service.stop();
}

// The service connects through the relay and the observer straight to the broker, so the break
// hits the service alone and the observer sees what the broker does.
void TestDMqttService::lastWillOnAbruptLoss()
{
    BrokerLink link(m_broker.port());
    QVERIFY(link.port() != 0);
    const QString topic = statusTopic();
    MosquittoSubscriber observer(m_broker.port(), topic);
    QVERIFY(observer.waitUntilSubscribed());
    writeConfig(brokerConfig(link.port(), QStringLiteral("will-") + m_serial));
    DMqttService service;
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    QVERIFY(start(service, m_serial));
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QVERIFY(observer.waitForMessages(1));
    service.onFunctionModeChanged(4, true);
    QVERIFY(observer.waitForMessages(2));

    // The link breaks without a DISCONNECT, and stays broken.
    link.hold(true);
    // The hold comes before the cut; the other way round the client could reconnect in between and
    // publish a new status.
    link.cut();
    // The third message is the broker's doing: it publishes the will once a connection ends
    // without a DISCONNECT.
    QVERIFY2(observer.waitForMessages(3), qPrintable(statusesOf(observer.messages()).join(' ')));
    QCOMPARE(statusesOf(observer.messages()), QStringList({ "BUSY", "PRODUCING", "DISCONNECTED" }));
    QCOMPARE(deliveredQos(observer), QList<int>({ 1, 1, 1 }));

    // The broker keeps the will as the station's status.
    MosquittoSubscriber late(m_broker.port(), topic);
    QVERIFY(late.waitForMessages(1));
    QVERIFY(late.messages().first().retained);
    const Envelope will(late.messages().first().payload);
    QCOMPARE(will.type(), QStringLiteral("iot/system_status"));
    QVERIFY(!will.header.contains(QStringLiteral("correlation_id")));
    QCOMPARE(will.payload,
        QJsonObject({ { "status", "DISCONNECTED" }, { "software_version", "4.2.0" }, { "system_version", "Debian 12" },
            { "serial_no", m_serial }, { "name", "ST-01" } }));
    // Built once, when the service started.
    const QDateTime willDate = QDateTime::fromString(will.header.value("date").toString(), Qt::ISODate);
    // The date lies by the start and not by the break, so it does not tell when the link was lost.
    QVERIFY(before <= willDate && willDate <= started.addSecs(1));
    service.stop();
}

// After an orderly shutdown the broker must drop the will. Absence cannot be waited for, so a
// marker sent afterwards has to be the next message on the topic.
void TestDMqttService::noLastWillAfterShutdown()
{
    const QString topic = statusTopic();
    MosquittoSubscriber observer(m_broker.port(), topic);
    QVERIFY(observer.waitUntilSubscribed());
    writeConfig(brokerConfig(m_broker.port(), QStringLiteral("shutdown-") + m_serial));
    DMqttService service;
    QVERIFY(start(service, m_serial));
    QVERIFY(observer.waitForMessages(1));
    service.onShutdown();
    QVERIFY(observer.waitForMessages(2));
    QCOMPARE(statusesOf(observer.messages()), QStringList({ "BUSY", "SHUTTING_DOWN" }));
    // The marker may go out only after the connection has ended, since a will would be published
    // at that moment.
    QVERIFY(
        StationTest::waitUntil([&] { return clientOf(service)->connectionState() == DMqttClient::CeDisconnected; }));

    // An orderly end: the next message on the topic is ours, not the will.
    QVERIFY(StationTest::mosquittoPublish(m_broker.port(), topic, "marker", 1));
    QVERIFY(observer.waitForMessages(3));
    QCOMPARE(observer.messages().at(2).payload, QByteArray("marker"));
}

// Fills the offline buffer one past its limit, brings the link back and checks which records
// arrive and in what order. The records are published through the private class, which gives
// control over the retain flag.
void TestDMqttService::offlineBufferKeepsTheNewest500()
{
    BrokerLink link(m_broker.port());
    const QString root = QStringLiteral("FACTORY/%1").arg(m_serial);
    MosquittoSubscriber observer(m_broker.port(), root + QStringLiteral("/#"));
    QVERIFY(observer.waitUntilSubscribed());
    writeConfig(brokerConfig(link.port(), QStringLiteral("buffer-") + m_serial));
    DMqttService service;
    QVERIFY(start(service, m_serial));
    QVERIFY(observer.waitForMessages(1));

    link.hold(true);
    link.cut();
    // Records count as offline once the client has noticed the break; before that they would be
    // sent into the dead connection.
    QVERIFY(StationTest::waitUntil([&] { return !clientOf(service)->isReady(); }));
    QVERIFY(observer.waitForMessages(2)); // the will

    DMqttServicePrivate *d = DMqttServicePrivate::get(&service);
    {
        LogCapture log;
        // 501 records for 500 places: record 1 is dropped and record 2 becomes the oldest. Even
        // numbers are retained, so the flag of record 2 is true and shows that the buffer keeps
        // it.
        for (int record = 1; record <= 501; ++record) {
            d->publishMessage(QStringLiteral("DATA/ACTION"), QStringLiteral("iot/action_data"),
                QJsonObject { { "record", QString::number(record) } }, record % 2 == 0);
        }
        QCOMPARE(d->offlineBuffer().size(), 500);
        QCOMPARE(Envelope(d->offlineBuffer().first().payload).text("record"), QStringLiteral("2"));
        QCOMPARE(d->offlineBuffer().first().retain, true);
        QCOMPARE(
            log.count(QStringLiteral("DMqttService: offline buffer full ( 500 messages), dropping oldest ; topic: ")
                + root + QStringLiteral("/DATA/ACTION")),
            1);
    }

    // Taken while the link is still held, so messages from this index on belong to the
    // reconnection.
    const int seen = observer.messages().size();
    link.hold(false);
    // A message whose acknowledgement the cut lost comes again (QoS 1 delivers
    // at least once): such a copy is not news.
    const auto news = [&] {
        QList<MosquittoSubscriber::Message> fresh;
        const QList<MosquittoSubscriber::Message> all = observer.messages();
        for (int i = seen; i < all.size(); ++i) {
            const bool copy = std::any_of(all.begin(), all.begin() + seen,
                [&](const MosquittoSubscriber::Message &old) { return old.payload == all.at(i).payload; });
            if (!copy)
                fresh << all.at(i);
        }
        return fresh;
    };
    // 501 is the fresh status and the 500 records kept.
    QVERIFY2(StationTest::waitUntil([&] { return news().size() >= 501; }), qPrintable(QString::number(news().size())));
    const QList<MosquittoSubscriber::Message> after = news();
    // The fresh status first, then the records in the order they came.
    QCOMPARE(after.first().topic, root + QStringLiteral("/STATUS/SYSTEM"));
    QCOMPARE(Envelope(after.first().payload).text("status"), QStringLiteral("BUSY"));
    QStringList records;
    QStringList expected;
    // Index 0 is the status. Index 1 must be record 2 and index 500 record 501, hence i + 1.
    for (int i = 1; i < after.size(); ++i) {
        records << after.at(i).topic + QLatin1Char(' ') + Envelope(after.at(i).payload).text("record");
        expected << root + QStringLiteral("/DATA/ACTION ") + QString::number(i + 1);
    }
    QCOMPARE(records, expected);
    QVERIFY(d->offlineBuffer().isEmpty());
    service.stop();
}

// Follows four messages through two lives of the station: one acknowledged, two sent into a dead
// link, one published offline. The three without an acknowledgement must survive the stop on disk
// and reach the broker after the restart.
void TestDMqttService::productionMessagesWaitForTheBrokersAcknowledgement()
{
    BrokerLink link(m_broker.port());
    const QString root = QStringLiteral("FACTORY/%1").arg(m_serial);
    // DATA/# leaves out the system status and the will, which would otherwise mix with the
    // records.
    MosquittoSubscriber observer(m_broker.port(), root + QStringLiteral("/DATA/#"));
    QVERIFY(observer.waitUntilSubscribed());
    writeConfig(brokerConfig(link.port(), QStringLiteral("outbox-") + m_serial));
    const auto record = [](int number) { return QJsonObject { { "record", QString::number(number) } }; };
    {
        // The scope ends the first service before the second starts: both use the same client id
        // and the same outbox.
        DMqttService service;
        QVERIFY(start(service, m_serial));
        QVERIFY(waitUntilReady(service));
        DMqttServicePrivate *d = DMqttServicePrivate::get(&service);
        d->publish(QStringLiteral("DATA/ACTION"), QStringLiteral("iot/action_data"), record(1));
        QVERIFY(observer.waitForMessages(1));
        // The broker acknowledged it: it left the outbox.
        QVERIFY(StationTest::waitUntil([&] { return d->m_outbox.size() == 0; }));

        // The link goes dead unnoticed: these reach no broker, and the client thinks them sent.
        link.stall(true);
        d->publish(QStringLiteral("DATA/ACTION"), QStringLiteral("iot/action_data"), record(2));
        d->publish(QStringLiteral("DATA/STEP"), QStringLiteral("iot/step_data"), record(3));
        // Sending does not empty the outbox; a message leaves it with the broker's
        // acknowledgement, and there is none here.
        QCOMPARE(d->m_outbox.size(), 2);
        // Then the drop is found out, and one more comes while the broker is out of reach.
        link.hold(true);
        link.cut();
        QVERIFY(StationTest::waitUntil([&] { return !clientOf(service)->isReady(); }));
        d->publish(QStringLiteral("DATA/SEQUENCE"), QStringLiteral("iot/sequence_data"), record(4));
        // The station stops before the broker had any of them.
        QCOMPARE(d->m_outbox.size(), 3);
        QVERIFY(d->m_outbox.isOnDisk());
        service.stop();
    }
    link.stall(false);
    link.hold(false);

    // Started again, the station sends them once connected, in their order.
    DMqttService again;
    QVERIFY(start(again, m_serial));
    QStringList records;
    QVERIFY2(StationTest::waitUntil([&] {
        // The poll goes over the whole history each time, so the list must start empty or it would
        // count records twice.
        records.clear();
        QSet<QString> seen;
        // For each message the root and the slash behind it are cut off, so
        // FACTORY/SN-30/DATA/STEP with record 3 becomes DATA/STEP 3.
        for (const MosquittoSubscriber::Message &message : observer.messages()) {
            const Envelope envelope(message.payload);
            // A copy of a message, as QoS 1 allows, has its id.
            if (!seen.contains(envelope.header.value(QStringLiteral("message_id")).toString()))
                records << message.topic.mid(root.size() + 1) + QLatin1Char(' ') + envelope.text("record");
            seen.insert(envelope.header.value(QStringLiteral("message_id")).toString());
        }
        return records.size() >= 4;
    }),
        qPrintable(observer.output()));
    QCOMPARE(records, (QStringList { "DATA/ACTION 1", "DATA/ACTION 2", "DATA/STEP 3", "DATA/SEQUENCE 4" }));
    // The filter above rests on the ids: messages without one would look like copies of each
    // other.
    for (const MosquittoSubscriber::Message &message : observer.messages())
        QVERIFY2(!Envelope(message.payload).header.value(QStringLiteral("message_id")).toString().isEmpty(),
            message.payload.constData());
    // Acknowledged, they leave the outbox.
    QVERIFY(StationTest::waitUntil([&] { return DMqttServicePrivate::get(&again)->m_outbox.size() == 0; }));
    again.stop();
}

// Each row leaves one requirement of the TLS mode unmet; caFile and package say what is put in the
// service's folder.
void TestDMqttService::tlsWithoutUsableConfigurationDoesNotConnect_data()
{
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<QString>("caFile"); // "station", "garbage" or none
    QTest::addColumn<bool>("package");

    QTest::newRow("TLS, no CA in the folder") << 1 << QString() << false;
    QTest::newRow("TLS, a CA file that holds none") << 1 << QStringLiteral("garbage") << false;
    QTest::newRow("mutual TLS without a package") << 2 << QStringLiteral("station") << false;
    // Here the package is present and the password stored beside it is wrong, so the package
    // cannot be opened.
    QTest::newRow("mutual TLS, package with a wrong password") << 2 << QStringLiteral("station") << true;
}

// Unlike a wrong broker password, a TLS setup that cannot work is found out before connecting:
// start() returns false and the client stays disconnected. Neither password may show up in the
// log.
void TestDMqttService::tlsWithoutUsableConfigurationDoesNotConnect()
{
    QFETCH(int, tlsMode);
    QFETCH(QString, caFile);
    QFETCH(bool, package);
    const QString folder = QDir(m_certificatesDir.path()).filePath(QStringLiteral("mqtt"));
    QVERIFY(QDir().mkpath(folder));
    if (caFile == QLatin1String("station"))
        QVERIFY(QFile::copy(m_certificates->caCertificatePath(), folder + QStringLiteral("/ca.pem")));
    if (caFile == QLatin1String("garbage")) {
        QFile garbage(folder + QStringLiteral("/ca.pem"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a certificate\n");
    }
    // The broker's TLS port is a real one, so a missing connection is due to the service's
    // refusal.
    QJsonObject config = brokerConfig(m_broker.tlsPort(), QStringLiteral("tls-refused-") + m_serial);
    config.insert(QStringLiteral("customizeService"), true);
    config.insert(QStringLiteral("tlsMode"), tlsMode);
    config.insert(QStringLiteral("username"), QStringLiteral("station"));
    config.insert(QStringLiteral("password"), DPasswordCrypto::encrypt(QStringLiteral("Br0ker-S3cret")));
    if (package) {
        QVERIFY(QFile::copy(m_certificates->client().p12Path, folder + QStringLiteral("/client.p12")));
        config.insert(QStringLiteral("p12FilePath"), QStringLiteral("client.p12"));
        config.insert(QStringLiteral("p12Password"), DPasswordCrypto::encrypt(QStringLiteral("Wr0ng-P4ss")));
    }
    writeConfig(config);

    LogCapture log;
    DMqttService service;
    QVERIFY(!start(service, m_serial));
    QCOMPARE(log.count(QStringLiteral("DMqttService: TLS mode")), 1);
    QCOMPARE(log.count(QStringLiteral("Br0ker-S3cret")), 0);
    QCOMPARE(log.count(QStringLiteral("Wr0ng-P4ss")), 0);
    QCOMPARE(clientOf(service)->connectionState(), DMqttClient::CeDisconnected);

    // A service that may connect does so, and the broker never heard of the first.
    writeConfig(brokerConfig(m_broker.port(), QStringLiteral("tls-witness-") + m_serial));
    DMqttService witness;
    QVERIFY(start(witness, m_serial));
    // The witness makes the negative check below meaningful: once its connection is in the log, an
    // earlier one would be there as well.
    QVERIFY(StationTest::waitUntil([&] { return m_broker.log().contains(QStringLiteral("tls-witness-") + m_serial); }));
    QVERIFY(!m_broker.log().contains(QStringLiteral("tls-refused-") + m_serial));
    witness.stop();
}

// The counterpart to the refused rows: CA, package and the right password together give a
// connection in mode 2.
void TestDMqttService::mutualTlsWithTheServiceCertificates()
{
    const QString folder = QDir(m_certificatesDir.path()).filePath(QStringLiteral("mqtt"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_certificates->caCertificatePath(), folder + QStringLiteral("/ca.pem")));
    QVERIFY(QFile::copy(m_certificates->client().p12Path, folder + QStringLiteral("/client.p12")));
    QJsonObject config = brokerConfig(m_broker.tlsPort(), QStringLiteral("mtls-") + m_serial);
    config.insert(QStringLiteral("customizeService"), true);
    config.insert(QStringLiteral("tlsMode"), 2);
    config.insert(QStringLiteral("p12FilePath"), QStringLiteral("client.p12"));
    config.insert(QStringLiteral("p12Password"), DPasswordCrypto::encrypt(m_certificates->client().p12Password));
    writeConfig(config);

    const QString topic = statusTopic();
    // The observer uses the plain port, so it needs no certificates and does not depend on the TLS
    // setup under test.
    MosquittoSubscriber observer(m_broker.port(), topic);
    QVERIFY(observer.waitUntilSubscribed());
    LogCapture log;
    DMqttService service;
    QVERIFY(start(service, m_serial));
    // A status on the topic proves both the handshake and the publishing; if none comes, the end
    // of the broker's log may tell why.
    QVERIFY2(observer.waitForMessages(1), qPrintable(m_broker.log().right(2000)));
    QCOMPARE(Envelope(observer.messages().first().payload).text("status"), QStringLiteral("BUSY"));
    QCOMPARE(log.count(m_certificates->client().p12Password), 0);
    service.stop();
}

QTEST_MAIN(TestDMqttService)
#include "tst_d_mqtt_service.moc"
