#include <mqtt/d_mqtt_client.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/mqtt/mosquitto_broker.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>

using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using State = DMqttClient::EnConnectionState;

namespace {

//! How many threads of this process carry \a name (as the kernel shows it, cut to 15 characters).
int threadsNamed(const QString &name)
{
    const QString shown = name.left(15);
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == shown)
            ++count;
    }
    return count;
}

QList<State> statesOf(const QSignalSpy &spy)
{
    QList<State> states;
    for (const QList<QVariant> &arguments : spy)
        states << arguments.at(0).value<State>();
    return states;
}

} // namespace

class TestDMqttClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void construction();
    void destructionJoinsTheThread();
    void connectReachesReady();
    void closedPortReportsOnceAndRetries();
    void connectTimeoutReachesTheWorker();
    void settingsReachTheBroker_data();
    void settingsReachTheBroker();
    void publish_data();
    void publish();
    void publishWhileDisconnectedIsAnError();
    void subscribeDeliversMessages();
    void unsubscribeStopsDelivery();
    void lastWillOnAbruptEnd();
    void noLastWillOnCleanDisconnect_data();
    void noLastWillOnCleanDisconnect();
    void brokerRestartReconnectsAndSubscribesAgain();
    void persistentSessionKeepsMessages();
    void credentials_data();
    void credentials();
    void tls_data();
    void tls();
    void tlsBrokerMustBearTheHostName();
    void passwordNeverLogged();

private:
    std::unique_ptr<DMqttClient> connectedClient(quint16 port, const QString &clientId);
    //! Publishes with mosquitto_pub until \a received has an entry, since nothing says when the subscription took hold.
    bool publishUntilReceived(quint16 port, const QString &topic, const QByteArray &payload, QSignalSpy &received);

    StationTest::TestCertificates m_certificates;
    MosquittoBroker m_broker;
};

void TestDMqttClient::initTestCase()
{
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
    const StationTest::TlsIdentity server = m_certificates.server();
    m_broker.setTls({ m_certificates.caCertificatePath(), server.certificatePath, server.keyPath });
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
}

std::unique_ptr<DMqttClient> TestDMqttClient::connectedClient(quint16 port, const QString &clientId)
{
    auto client = std::make_unique<DMqttClient>();
    QSignalSpy connected(client.get(), &DMqttClient::connected);
    client->setConnectionConfig(QStringLiteral("127.0.0.1"), port, clientId, QString(), QString());
    client->connectToHost();
    if (!connected.wait(StationTest::c_eventuallyMs))
        return nullptr;
    return client;
}

bool TestDMqttClient::publishUntilReceived(
    quint16 port, const QString &topic, const QByteArray &payload, QSignalSpy &received)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (received.isEmpty() && elapsed.elapsed() < StationTest::c_eventuallyMs) {
        if (!StationTest::mosquittoPublish(port, topic, payload, 1))
            return false;
        received.wait(500);
    }
    return !received.isEmpty();
}

void TestDMqttClient::construction()
{
    QVERIFY(QMetaType::type("DMqttClient::EnConnectionState") != QMetaType::UnknownType);
    QVERIFY(DMqttClient::isMqttAvailable());
    // The test seam answers what it was told until it is cleared.
    DMqttClient::overrideMqttAvailable(false);
    QVERIFY(!DMqttClient::isMqttAvailable());
    DMqttClient::clearMqttAvailableOverride();
    QVERIFY(DMqttClient::isMqttAvailable());

    DMqttClient client;
    QCOMPARE(client.connectionState(), DMqttClient::CeDisconnected);
    QVERIFY(!client.isReady());
    QVERIFY(StationTest::waitUntil([] { return threadsNamed(QStringLiteral("MqttWorkerThread")) >= 1; }));
}

void TestDMqttClient::destructionJoinsTheThread()
{
    QTRY_COMPARE_WITH_TIMEOUT(threadsNamed(QStringLiteral("MqttWorkerThread")), 0, StationTest::c_eventuallyMs);
    auto client = connectedClient(m_broker.port(), QStringLiteral("joined"));
    QVERIFY(client);
    QCOMPARE(threadsNamed(QStringLiteral("MqttWorkerThread")), 1);
    // Destroying a thread that still runs would abort the test; the worker
    // ends its session on its own thread before that thread ends, so the
    // broker sees a clean disconnection rather than a dropped connection.
    client.reset();
    QVERIFY2(
        StationTest::waitUntil([&] { return m_broker.log().contains(QLatin1String("Client joined disconnected.")); }),
        qPrintable(m_broker.log()));
    QVERIFY(!m_broker.log().contains(QLatin1String("Client joined closed its connection.")));
    // The kernel lets the thread go a moment after it was joined.
    QTRY_COMPARE_WITH_TIMEOUT(threadsNamed(QStringLiteral("MqttWorkerThread")), 0, StationTest::c_eventuallyMs);
}

void TestDMqttClient::connectReachesReady()
{
    DMqttClient client;
    QSignalSpy states(&client, &DMqttClient::connectionStateChanged);
    QSignalSpy connected(&client, &DMqttClient::connected);
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    QThread *const testThread = QThread::currentThread();
    bool signalledOnOwnThread = true;
    connect(&client, &DMqttClient::connectionStateChanged, this,
        [&] { signalledOnOwnThread &= QThread::currentThread() == testThread; });

    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), m_broker.port(), QStringLiteral("ready"), QString(), QString());
    client.connectToHost();
    // Returned at once: nothing reached this thread yet.
    QCOMPARE(client.connectionState(), DMqttClient::CeDisconnected);
    QVERIFY(states.isEmpty());

    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
    QTRY_COMPARE(client.connectionState(), DMqttClient::CeReady);
    QVERIFY(client.isReady());
    QCOMPARE(
        statesOf(states), (QList<State> { DMqttClient::CeConnecting, DMqttClient::CeConnected, DMqttClient::CeReady }));
    QVERIFY(signalledOnOwnThread);
    QVERIFY(errors.isEmpty());

    QSignalSpy disconnected(&client, &DMqttClient::disconnected);
    client.disconnectFromHost();
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    QTRY_COMPARE(client.connectionState(), DMqttClient::CeDisconnected);
}

void TestDMqttClient::connectTimeoutReachesTheWorker()
{
    // A peer that takes the connection and never answers CONNECT.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    DMqttClient client;
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    client.setConnectTimeout(700);
    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("silent"), QString(), QString());
    client.connectToHost();
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(errors.at(0).at(0).toString(),
        QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: no answer from the broker within 700 ms")
            .arg(silent.serverPort()));
}

void TestDMqttClient::closedPortReportsOnceAndRetries()
{
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    DMqttClient client;
    QSignalSpy states(&client, &DMqttClient::connectionStateChanged);
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    QSignalSpy connected(&client, &DMqttClient::connected);
    QSignalSpy refusals(&client, &DMqttClient::connectionRefused);
    client.setConnectionConfig(QStringLiteral("127.0.0.1"), port, QStringLiteral("refused"), QString(), QString());
    client.connectToHost();

    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    // A socket nobody accepts is no broker's refusal.
    QVERIFY(refusals.isEmpty());
    const QString text = errors.at(0).at(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: ").arg(port)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(text));

    // The second attempt, a second later, fails too and is not reported again.
    QVERIFY(StationTest::waitUntil([&] {
        return statesOf(states).count(DMqttClient::CeConnecting) >= 2
            && client.connectionState() == DMqttClient::CeReconnecting;
    }));
    QCOMPARE(errors.count(), 1);
    QVERIFY(connected.isEmpty());
}

void TestDMqttClient::settingsReachTheBroker_data()
{
    QTest::addColumn<int>("keepAlive");
    QTest::addColumn<bool>("cleanSession");
    QTest::addColumn<QString>("logged"); // the broker's note: protocol 3.1.1 (its number 2), clean flag, keep-alive
    QTest::newRow("defaults") << 0 << true << "(p2, c1, k15)";
    QTest::newRow("keep-alive 7 s, persistent session") << 7 << false << "(p2, c0, k7)";
}

void TestDMqttClient::settingsReachTheBroker()
{
    QFETCH(int, keepAlive);
    QFETCH(bool, cleanSession);
    QFETCH(QString, logged);
    const QString clientId = QStringLiteral("settings-%1").arg(keepAlive);

    DMqttClient client;
    QSignalSpy connected(&client, &DMqttClient::connected);
    client.setConnectionConfig(QStringLiteral("127.0.0.1"), m_broker.port(), clientId, QString(), QString());
    if (keepAlive != 0)
        client.setKeepAlive(keepAlive);
    client.setCleanSession(cleanSession);
    client.connectToHost();
    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
    const QString expected = QStringLiteral(" as %1 %2").arg(clientId, logged);
    QVERIFY2(StationTest::waitUntil([&] { return m_broker.log().contains(expected); }), qPrintable(m_broker.log()));
}

void TestDMqttClient::publish_data()
{
    QTest::addColumn<int>("qos");
    QTest::addColumn<bool>("retain");
    QTest::newRow("QoS 0") << 0 << false;
    QTest::newRow("QoS 1") << 1 << false;
    QTest::newRow("retained") << 1 << true;
}

void TestDMqttClient::publish()
{
    QFETCH(int, qos);
    QFETCH(bool, retain);
    const QString topic = QStringLiteral("station/publish/%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QByteArray payload("{\"result\": \"OK\", \"torque\": 12.5}\n\0end", 38);

    auto client = connectedClient(m_broker.port(), QStringLiteral("publisher"));
    QVERIFY(client);
    QSignalSpy errors(client.get(), &DMqttClient::errorOccurred);
    QSignalSpy published(client.get(), &DMqttClient::published);

    std::unique_ptr<MosquittoSubscriber> subscriber;
    if (!retain) {
        subscriber = std::make_unique<MosquittoSubscriber>(m_broker.port(), topic);
        QVERIFY2(subscriber->waitUntilSubscribed(), qPrintable(subscriber->output()));
    }
    const quint64 token = client->publish(topic, payload, qos, retain);
    QVERIFY(token != 0);
    // Once the broker has it (acknowledged at QoS 1, sent at QoS 0), and once.
    QVERIFY(published.wait(StationTest::c_eventuallyMs));
    QCOMPARE(published.count(), 1);
    QCOMPARE(published.at(0).at(0).value<quint64>(), token);
    QCOMPARE(client->publish(topic, payload, qos, retain), token + 1);
    QVERIFY(published.wait(StationTest::c_eventuallyMs));
    if (retain) {
        // Only a retained message reaches a client that subscribes afterwards;
        // the client's own disconnection makes sure the broker has it.
        QSignalSpy disconnected(client.get(), &DMqttClient::disconnected);
        client->disconnectFromHost();
        QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
        subscriber = std::make_unique<MosquittoSubscriber>(m_broker.port(), topic);
    }
    QVERIFY2(subscriber->waitForMessages(1), qPrintable(subscriber->output()));
    const MosquittoSubscriber::Message message = subscriber->messages().at(0);
    QCOMPARE(published.count(), 2);
    QCOMPARE(message.topic, topic);
    QCOMPARE(message.payload, payload);
    QCOMPARE(message.retained, retain);
    QVERIFY(errors.isEmpty());
}

void TestDMqttClient::publishWhileDisconnectedIsAnError()
{
    DMqttClient client;
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    client.publish(QStringLiteral("station/lost"), "data", 1, false);
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("MQTT publish to station/lost failed: not connected"));
}

void TestDMqttClient::subscribeDeliversMessages()
{
    auto client = connectedClient(m_broker.port(), QStringLiteral("subscriber"));
    QVERIFY(client);
    QSignalSpy received(client.get(), &DMqttClient::messageReceived);
    client->subscribe(QStringLiteral("station/commands/#"), 1);

    const QByteArray payload("{\"command\": \"start\"}");
    QVERIFY(publishUntilReceived(m_broker.port(), QStringLiteral("station/commands/run"), payload, received));
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("station/commands/run"));
    QCOMPARE(received.at(0).at(1).toByteArray(), payload);
}

void TestDMqttClient::unsubscribeStopsDelivery()
{
    auto client = connectedClient(m_broker.port(), QStringLiteral("unsubscriber"));
    QVERIFY(client);
    QSignalSpy received(client.get(), &DMqttClient::messageReceived);
    client->subscribe(QStringLiteral("station/a"), 1);
    client->subscribe(QStringLiteral("station/b"), 1);
    QVERIFY(publishUntilReceived(m_broker.port(), QStringLiteral("station/a"), "first", received));
    QVERIFY(publishUntilReceived(m_broker.port(), QStringLiteral("station/b"), "first", received));

    client->unsubscribe(QStringLiteral("station/a"));
    // Once a message of b published later arrives, one of a published
    // before it would have arrived too if a were still subscribed.
    received.clear();
    QVERIFY(StationTest::waitUntil([&] {
        received.clear();
        StationTest::mosquittoPublish(m_broker.port(), QStringLiteral("station/a"), "late", 1);
        StationTest::mosquittoPublish(m_broker.port(), QStringLiteral("station/b"), "marker", 1);
        return received.wait(1000) && received.last().at(1).toByteArray() == "marker"
            && std::none_of(received.cbegin(), received.cend(),
                [](const QList<QVariant> &m) { return m.at(1).toByteArray() == "late"; });
    }));
}

void TestDMqttClient::lastWillOnAbruptEnd()
{
    const QString willTopic = QStringLiteral("station/will/abrupt");
    MosquittoSubscriber watcher(m_broker.port(), willTopic);
    QVERIFY2(watcher.waitUntilSubscribed(), qPrintable(watcher.output()));

    QProcess station;
    station.start(StationTest::buildPath(QStringLiteral(MQTT_WILL_CLIENT_FILE)),
        { QString::number(m_broker.port()), willTopic, "offline" });
    QVERIFY(station.waitForStarted(StationTest::c_eventuallyMs));
    QVERIFY2(StationTest::waitUntil([&] { return station.canReadLine() || station.state() == QProcess::NotRunning; })
            && station.readLine() == "ready\n",
        station.readAllStandardError().constData());
    QVERIFY(watcher.messages().isEmpty());

    station.kill();
    QVERIFY(station.waitForFinished(StationTest::c_eventuallyMs));
    QVERIFY2(watcher.waitForMessages(1), qPrintable(m_broker.log()));
    QCOMPARE(watcher.messages().at(0).payload, QByteArray("offline"));
}

void TestDMqttClient::noLastWillOnCleanDisconnect_data()
{
    QTest::addColumn<int>("published");

    QTest::newRow("idle connection") << 0;
    // The broker's acknowledgements are still on their way when the
    // disconnection is asked for, right after the messages: closing on
    // them unread resets the connection, and messages not yet handled by
    // the broker are lost with the DISCONNECT. Enough of them that the
    // acknowledgements of the first ones are back before the last is sent.
    QTest::newRow("right after publishing") << 50;
}

void TestDMqttClient::noLastWillOnCleanDisconnect()
{
    QFETCH(int, published);
    const QString willTopic = QStringLiteral("station/will/clean/%1").arg(published);
    MosquittoSubscriber watcher(m_broker.port(), willTopic);
    QVERIFY2(watcher.waitUntilSubscribed(), qPrintable(watcher.output()));

    DMqttClient client;
    QSignalSpy connected(&client, &DMqttClient::connected);
    QSignalSpy disconnected(&client, &DMqttClient::disconnected);
    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), m_broker.port(), QStringLiteral("clean"), QString(), QString());
    client.setLastWillAndTestament(willTopic, "offline", 1, false);
    client.connectToHost();
    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
    for (int message = 0; message < published; ++message)
        client.publish(willTopic, "last words", 1, false);
    client.disconnectFromHost();
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));

    // The broker handles our DISCONNECT before a message published after
    // it; so the first message seen after ours must be that one, not the will.
    QVERIFY(StationTest::mosquittoPublish(m_broker.port(), willTopic, "marker", 1));
    QVERIFY(watcher.waitForMessages(published + 1));
    QCOMPARE(watcher.messages().at(published).payload, QByteArray("marker"));
}

void TestDMqttClient::brokerRestartReconnectsAndSubscribesAgain()
{
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    auto client = connectedClient(broker.port(), QStringLiteral("restarted"));
    QVERIFY(client);
    QSignalSpy received(client.get(), &DMqttClient::messageReceived);
    client->subscribe(QStringLiteral("station/restart"), 1);
    QVERIFY(publishUntilReceived(broker.port(), QStringLiteral("station/restart"), "before", received));

    QSignalSpy connected(client.get(), &DMqttClient::connected);
    QSignalSpy disconnected(client.get(), &DMqttClient::disconnected);
    QSignalSpy errors(client.get(), &DMqttClient::errorOccurred);
    broker.stop();
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    QTRY_COMPARE_WITH_TIMEOUT(client->connectionState(), DMqttClient::CeReconnecting, StationTest::c_eventuallyMs);

    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QVERIFY(connected.wait(StationTest::c_eventuallyMs + 30000));
    QVERIFY(client->isReady());

    // Subscribed again without being asked (the session was a clean one).
    received.clear();
    QVERIFY(publishUntilReceived(broker.port(), QStringLiteral("station/restart"), "after", received));
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("after"));
    QVERIFY(errors.count() <= 1); // at most the one report of the failed attempts
}

void TestDMqttClient::persistentSessionKeepsMessages()
{
    const QString topic = QStringLiteral("station/persistent");
    const auto makeClient = [&] {
        auto client = std::make_unique<DMqttClient>();
        client->setConnectionConfig(
            QStringLiteral("127.0.0.1"), m_broker.port(), QStringLiteral("persistent"), QString(), QString());
        client->setCleanSession(false);
        return client;
    };
    {
        auto client = makeClient();
        QSignalSpy received(client.get(), &DMqttClient::messageReceived);
        QSignalSpy connected(client.get(), &DMqttClient::connected);
        client->connectToHost();
        QVERIFY(connected.wait(StationTest::c_eventuallyMs));
        client->subscribe(topic, 1);
        QVERIFY(publishUntilReceived(m_broker.port(), topic, "online", received));
        QSignalSpy disconnected(client.get(), &DMqttClient::disconnected);
        client->disconnectFromHost();
        QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    }
    // Published while the station is away: the broker keeps it for the session.
    QVERIFY(StationTest::mosquittoPublish(m_broker.port(), topic, "while away", 1));

    auto client = makeClient();
    QSignalSpy received(client.get(), &DMqttClient::messageReceived);
    client->connectToHost();
    QVERIFY(received.wait(StationTest::c_eventuallyMs));
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("while away"));
}

void TestDMqttClient::credentials_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << "Line-3-Secret" << true;
    QTest::newRow("wrong password") << "guess" << false;
}

void TestDMqttClient::credentials()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    MosquittoBroker broker;
    QVERIFY2(
        broker.addUser(QStringLiteral("station"), QStringLiteral("Line-3-Secret")), qPrintable(broker.errorString()));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));

    DMqttClient client;
    QSignalSpy connected(&client, &DMqttClient::connected);
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    QSignalSpy states(&client, &DMqttClient::connectionStateChanged);
    QSignalSpy refusals(&client, &DMqttClient::connectionRefused);
    // Which of the two came first: a refusal must be told apart from the error that follows it.
    QStringList order;
    connect(&client, &DMqttClient::connectionRefused, this, [&order] { order << QStringLiteral("refused"); });
    connect(&client, &DMqttClient::errorOccurred, this, [&order] { order << QStringLiteral("error"); });
    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), broker.port(), QStringLiteral("login"), QStringLiteral("station"), password);
    client.connectToHost();
    if (accepted) {
        QVERIFY(connected.wait(StationTest::c_eventuallyMs));
        QVERIFY(errors.isEmpty());
        QVERIFY(refusals.isEmpty());
        return;
    }
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(refusals.at(0).at(0).toInt(), 5); // not authorised
    QCOMPARE(order.mid(0, 2), QStringList({ QStringLiteral("refused"), QStringLiteral("error") }));
    const QString text = errors.at(0).at(0).toString();
    QVERIFY2(text.contains(QStringLiteral("refused by the broker")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("not authorised")), qPrintable(text));
    // A refusal is retried like any failed attempt, once, after 1000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(client.connectionState(), DMqttClient::CeReconnecting, StationTest::c_eventuallyMs);
    QCOMPARE(statesOf(states).count(DMqttClient::CeReconnecting), 1);
    QVERIFY(connected.isEmpty());
}

void TestDMqttClient::tls_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("trustStationCa");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("station client") << "client" << true << true;
    QTest::newRow("foreign client refused by the broker") << "foreign" << true << false;
    QTest::newRow("broker not trusted") << "client" << false << false;
}

void TestDMqttClient::tls()
{
    QFETCH(QString, identity);
    QFETCH(bool, trustStationCa);
    QFETCH(bool, accepted);

    const StationTest::TlsIdentity presented
        = identity == QLatin1String("client") ? m_certificates.client() : m_certificates.foreignClient();
    const QSslConfiguration configuration = m_certificates.configuration(
        presented, trustStationCa ? m_certificates.caCertificates() : m_certificates.foreignCaCertificates());

    DMqttClient client;
    QSignalSpy connected(&client, &DMqttClient::connected);
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), m_broker.tlsPort(), QStringLiteral("tls-") + identity, QString(), QString());
    client.setSslConfiguration(configuration);
    client.connectToHost();

    if (accepted) {
        QVERIFY2(connected.wait(StationTest::c_eventuallyMs),
            errors.isEmpty() ? "" : qPrintable(errors.at(0).at(0).toString()));
        QVERIFY(client.isReady());
        QSignalSpy received(&client, &DMqttClient::messageReceived);
        client.subscribe(QStringLiteral("station/tls"), 1);
        client.publish(QStringLiteral("station/tls"), "over TLS", 1, false);
        // Our own message comes back once the subscription holds.
        QVERIFY(StationTest::waitUntil([&] {
            if (!received.isEmpty())
                return true;
            client.publish(QStringLiteral("station/tls"), "over TLS", 1, false);
            return received.wait(500);
        }));
        QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("over TLS"));
    } else {
        QVERIFY(errors.wait(StationTest::c_eventuallyMs));
        const QString text = errors.at(0).at(0).toString();
        QVERIFY2(text.startsWith(QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: ").arg(m_broker.tlsPort())),
            qPrintable(text));
        QVERIFY(connected.isEmpty());
        QVERIFY(!client.isReady());
    }
}

void TestDMqttClient::tlsBrokerMustBearTheHostName()
{
    // A broker certificate signed by the trusted CA, but for another host:
    // the chain alone must not let the client in.
    const QDir dir(m_certificates.path());
    QFile extensions(dir.filePath(QStringLiteral("other-host.ext")));
    QVERIFY(extensions.open(QIODevice::WriteOnly));
    extensions.write("subjectAltName = DNS:broker.plant\nextendedKeyUsage = serverAuth\n");
    extensions.close();
    const auto openssl = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        const bool ok = process.waitForFinished(StationTest::c_eventuallyMs)
            && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok)
            qWarning("openssl %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), process.readAll().constData());
        return ok;
    };
    QVERIFY(openssl({ QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
        QStringLiteral("-keyout"), QStringLiteral("other-host.key"), QStringLiteral("-out"),
        QStringLiteral("other-host.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=broker.plant") }));
    QVERIFY(openssl({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
        QStringLiteral("other-host.csr"), QStringLiteral("-CA"), m_certificates.caCertificatePath(),
        QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("other-host.ext"),
        QStringLiteral("-out"), QStringLiteral("other-host.crt") }));

    MosquittoBroker broker;
    broker.setTls({ m_certificates.caCertificatePath(), dir.filePath(QStringLiteral("other-host.crt")),
        dir.filePath(QStringLiteral("other-host.key")) });
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));

    DMqttClient client;
    QSignalSpy connected(&client, &DMqttClient::connected);
    QSignalSpy errors(&client, &DMqttClient::errorOccurred);
    client.setConnectionConfig(
        QStringLiteral("127.0.0.1"), broker.tlsPort(), QStringLiteral("tls-name"), QString(), QString());
    client.setSslConfiguration(m_certificates.configuration(m_certificates.client(), m_certificates.caCertificates()));
    client.connectToHost();
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    const QString text = errors.at(0).at(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: ").arg(broker.tlsPort())),
        qPrintable(text));
    // libmosquitto names the verification failure when OpenSSL's error queue still holds it when the
    // failure is reported, and otherwise only a TLS error; which one depends on the threads' timing.
    QVERIFY2(text.contains(QStringLiteral("certificate verify failed"))
            || text.contains(QStringLiteral("A TLS error occurred")),
        qPrintable(text));
    QVERIFY(connected.isEmpty());
    QVERIFY(!client.isReady());
}

void TestDMqttClient::passwordNeverLogged()
{
    StationTest::LogCapture log;
    const QString password = QStringLiteral("Plant-Secret-4711");
    DMqttClient client;
    QSignalSpy connected(&client, &DMqttClient::connected);
    client.setConnectionConfig(QStringLiteral("127.0.0.1"), m_broker.port(), QStringLiteral("with-password"),
        QStringLiteral("station"), password);
    client.connectToHost();
    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
    client.disconnectFromHost();
    QTRY_COMPARE(client.connectionState(), DMqttClient::CeDisconnected);
    QVERIFY(log.contains(QStringLiteral("MQTT connected to")));
    QVERIFY(!log.contains(password));
}

QTEST_GUILESS_MAIN(TestDMqttClient)
#include "tst_d_mqtt_client.moc"
