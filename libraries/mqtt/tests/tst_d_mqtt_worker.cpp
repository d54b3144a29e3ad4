/*
 * Drives a DMqttWorker through reconnection, TLS selection, connection attempts and subscription
 * without needing a real broker. Many tests hand the worker a QTimer of their own, call its
 * methods directly, then read the timer's interval, the worker's state and the recorded signals.
 * Those that need no network never enter the event loop, so a started timer cannot fire in them.
 * Two tests talk to local TCP peers, one silent and one speaking just enough MQTT to refuse a
 * subscription, and wait on signals. Spies are created before the call under test, so signals
 * emitted inside it are counted too.
 */
#include <mqtt/d_mqtt_worker.h>
#include <test_support/log_capture.h>
#include <test_support/silent_tcp_host.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using State = DMqttClient::EnConnectionState;
Q_DECLARE_METATYPE(QList<int>)

class TestDMqttWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void reconnectPolicy();
    void resetBringsBackTheFirstWait();
    void noTimerNoReconnection();
    void disconnectSuppressesReconnection();
    void secondRecoveryDoesNothing();
    void equalStateEmitsNothing();
    // QTest runs the slot ending in _data first, then calls the slot without that ending once per
    // row, so the two names must stay in step.
    void sslFlag_data();
    void sslFlag();
    void silentBrokerAttemptIsGivenUp_data();
    void silentBrokerAttemptIsGivenUp();
    void unusableSettingsAreReported_data();
    void unusableSettingsAreReported();
    void refusedSubscriptionIsReported();
};

void TestDMqttWorker::defaults()
{
    DMqttWorker worker;
    QCOMPARE(worker.state(), DMqttClient::CeDisconnected);
    QCOMPARE(worker.reconnectDelayMs(), 1000);
    QCOMPARE(DMqttWorker::c_initialReconnectDelayMs, 1000);
    QCOMPARE(DMqttWorker::c_maximumReconnectDelayMs, 30000);
    QVERIFY(!worker.useSsl());
    // A new worker already has a timer. The other tests replace it through setReconnectTimer() to
    // be able to read and stop it.
    QVERIFY(worker.reconnectTimer());
    QVERIFY(worker.reconnectTimer()->isSingleShot());
    QVERIFY(!worker.reconnectTimer()->isActive());
    QCOMPARE(worker.connectTimeoutMs(), 10000);
    QCOMPARE(DMqttWorker::c_connectTimeoutMs, 10000);
}

void TestDMqttWorker::reconnectPolicy()
{
    DMqttWorker worker;
    QTimer timer;
    timer.setSingleShot(true);
    worker.setReconnectTimer(&timer);
    QSignalSpy states(&worker, &DMqttWorker::stateChanged);

    QList<int> waits;
    // The wait doubles from 1000 ms and is capped: the sixth would be 32000 but becomes 30000, and
    // the seventh shows that it stays there.
    for (int attempt = 0; attempt < 7; ++attempt) {
        worker.scheduleReconnect();
        QVERIFY(timer.isActive());
        waits << timer.interval();
        // Stopped so that the isActive() check of the next round proves a fresh start and not a
        // leftover one.
        timer.stop();
    }
    QCOMPARE(waits, (QList<int> { 1000, 2000, 4000, 8000, 16000, 30000, 30000 }));
    QCOMPARE(worker.state(), DMqttClient::CeReconnecting);
    // Seven calls give one signal, because the worker is already reconnecting from the second call
    // on.
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<State>(), DMqttClient::CeReconnecting);
}

void TestDMqttWorker::resetBringsBackTheFirstWait()
{
    DMqttWorker worker;
    QTimer timer;
    worker.setReconnectTimer(&timer);
    // The waits run 1000, 2000, 4000, 8000. The timer is not stopped in between, so this also
    // shows that a call made during a pending wait replaces it with the next longer one.
    for (int attempt = 0; attempt < 4; ++attempt)
        worker.scheduleReconnect();
    QCOMPARE(timer.interval(), 8000);
    worker.resetReconnectDelay();
    worker.scheduleReconnect();
    QCOMPARE(timer.interval(), 1000);
    // Doubling starts over after the reset; the first wait is not merely used once before the old
    // sequence resumes.
    worker.scheduleReconnect();
    QCOMPARE(timer.interval(), 2000);
    timer.stop();
}

void TestDMqttWorker::noTimerNoReconnection()
{
    DMqttWorker worker;
    // Takes away the timer the worker was constructed with. Both ways of starting a reconnection
    // must then leave state and wait untouched, or the worker would report a reconnection that
    // nothing can trigger.
    worker.setReconnectTimer(nullptr);
    QSignalSpy states(&worker, &DMqttWorker::stateChanged);
    worker.scheduleReconnect();
    worker.triggerRecovery();
    QCOMPARE(worker.state(), DMqttClient::CeDisconnected);
    QCOMPARE(worker.reconnectDelayMs(), 1000);
    QVERIFY(states.isEmpty());
}

void TestDMqttWorker::disconnectSuppressesReconnection()
{
    DMqttWorker worker;
    QTimer timer;
    worker.setReconnectTimer(&timer);
    QSignalSpy disconnected(&worker, &DMqttWorker::disconnected);
    // A requested disconnect holds against later calls too: neither scheduleReconnect() nor
    // triggerRecovery() may start the timer afterwards, even though no connection ever existed.
    worker.doDisconnect();
    worker.scheduleReconnect();
    worker.triggerRecovery();
    QVERIFY(!timer.isActive());
    QCOMPARE(worker.state(), DMqttClient::CeDisconnected);
    QVERIFY(disconnected.isEmpty()); // it was never connected
}

void TestDMqttWorker::secondRecoveryDoesNothing()
{
    DMqttWorker worker;
    QTimer timer;
    worker.setReconnectTimer(&timer);
    worker.triggerRecovery();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 1000);
    // With the timer stopped by hand, a restart by the second recovery would show. It also means
    // that a running timer cannot be what holds that recovery back.
    timer.stop();

    QSignalSpy states(&worker, &DMqttWorker::stateChanged);
    worker.triggerRecovery();
    QVERIFY(!timer.isActive());
    // reconnectDelayMs() is the wait for the next attempt, not the one just started: 1000 was
    // used, so 2000 is due. A second recovery that took effect would have moved it to 4000.
    QCOMPARE(worker.reconnectDelayMs(), 2000);
    QVERIFY(states.isEmpty());
}

void TestDMqttWorker::equalStateEmitsNothing()
{
    DMqttWorker worker;
    QSignalSpy states(&worker, &DMqttWorker::stateChanged);
    // A new worker is already disconnected, so setting that state is no change.
    worker.setState(DMqttClient::CeDisconnected);
    QVERIFY(states.isEmpty());
    worker.setState(DMqttClient::CeConnecting);
    worker.setState(DMqttClient::CeConnecting);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<State>(), DMqttClient::CeConnecting);
    QCOMPARE(worker.state(), DMqttClient::CeConnecting);
}

void TestDMqttWorker::sslFlag_data()
{
    QTest::addColumn<QList<int>>("configurations"); // 1: a real configuration, 0: a null one
    QTest::addColumn<bool>("useSsl");
    QTest::newRow("null") << QList<int> { 0 } << false;
    QTest::newRow("configuration") << QList<int> { 1 } << true;
    QTest::newRow("null after a configuration") << QList<int> { 1, 0 } << false;
    QTest::newRow("configuration after a null one") << QList<int> { 0, 1 } << true;
}

void TestDMqttWorker::sslFlag()
{
    QFETCH(QList<int>, configurations);
    QFETCH(bool, useSsl);
    QSslConfiguration real = QSslConfiguration::defaultConfiguration();
    // An explicit verify mode differs from that of a default-constructed configuration, which
    // keeps isNull() false whatever the platform's defaults are.
    real.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QVERIFY(!real.isNull());

    DMqttWorker worker;
    // The last configuration decides: 1 then 0 must switch TLS off again, so the flag has to
    // follow each call and not just the first real one.
    for (int kind : configurations)
        worker.setSslConfiguration(kind ? real : QSslConfiguration());
    QCOMPARE(worker.useSsl(), useSsl);
}

void TestDMqttWorker::silentBrokerAttemptIsGivenUp_data()
{
    // An attempt can stall in two places: after TCP connects, waiting for the MQTT answer, or
    // earlier, while TCP itself is still connecting. The same time limit must end both.
    QTest::addColumn<bool>("completesHandshake");
    QTest::newRow("takes the connection, never answers") << true;
    QTest::newRow("never completes the connection") << false;
}

void TestDMqttWorker::silentBrokerAttemptIsGivenUp()
{
    QFETCH(bool, completesHandshake);
    StationTest::SilentTcpHost host;
    QVERIFY(host.port() != 0);
    if (!completesHandshake)
        QVERIFY(host.fill());

    DMqttWorker worker;
    QTimer timer;
    worker.setReconnectTimer(&timer);
    // Far below the default 10000 ms to keep the test short. The figure reappears in the expected
    // message, so change both together.
    worker.setConnectTimeout(300);
    worker.setConnectionConfig(
        QStringLiteral("127.0.0.1"), host.port(), QStringLiteral("silent"), QString(), QString());
    QSignalSpy errors(&worker, &DMqttWorker::errorOccurred);
    worker.doConnect();
    // doConnect() returns with the attempt still pending; the failure arrives later through the
    // event loop.
    QCOMPARE(worker.state(), DMqttClient::CeConnecting);
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(errors.at(0).at(0).toString(),
        QStringLiteral("MQTT connection to 127.0.0.1:%1 failed: no answer from the broker within 300 ms")
            .arg(host.port()));
    // Unlike refused settings, a timeout is worth retrying, so the first wait of 1000 ms is
    // already running when the error has been seen.
    QCOMPARE(worker.state(), DMqttClient::CeReconnecting);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 1000);
    timer.stop();
}

void TestDMqttWorker::unusableSettingsAreReported_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("certificateWithoutKey");
    QTest::addColumn<QString>("willTopic");
    QTest::addColumn<int>("keepAlive");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no broker") << QString() << false << QString() << 15
                               << "MQTT connection failed: no broker host and port set";
    // 4 and 65536 lie just outside the accepted range of 5 to 65535; the remaining settings of
    // these rows are usable, so the keep-alive alone causes the refusal.
    QTest::newRow("keep-alive too short") << "127.0.0.1" << false << QString() << 4
                                          << "MQTT settings refused: keep-alive of 4 s (0, or 5 to 65535 s)";
    QTest::newRow("keep-alive too long") << "127.0.0.1" << false << QString() << 65536
                                         << "MQTT settings refused: keep-alive of 65536 s (0, or 5 to 65535 s)";
    QTest::newRow("certificate without key")
        << "127.0.0.1" << true << QString()
        << 15 << "MQTT TLS configuration refused: the client certificate has no private key";
    // MQTT allows # in subscription filters but not in a topic that is published to, as a last
    // will is. The end of the expected text is mosquitto's own error string, so it depends on the
    // library's wording.
    QTest::newRow("wildcard in the last will's topic")
        << "127.0.0.1" << false << "station/#" << 15
        << "MQTT settings refused: last will refused: Invalid function arguments provided.";
}

void TestDMqttWorker::unusableSettingsAreReported()
{
    QFETCH(QString, host);
    QFETCH(bool, certificateWithoutKey);
    QFETCH(QString, willTopic);
    QFETCH(int, keepAlive);
    QFETCH(QString, expected);

    StationTest::TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.errorString()));
    DMqttWorker worker;
    QTimer timer;
    worker.setReconnectTimer(&timer);
    worker.setConnectionConfig(host, host.isEmpty() ? 0 : 1883, QStringLiteral("station"), QString(), QString());
    worker.setKeepAlive(keepAlive);
    if (certificateWithoutKey) {
        QSslConfiguration configuration = certificates.configuration(certificates.client());
        // Removes the key but keeps the client certificate, the combination the worker has to
        // refuse.
        configuration.setPrivateKey(QSslKey());
        worker.setSslConfiguration(configuration);
    }
    if (!willTopic.isEmpty())
        worker.setLastWillAndTestament(willTopic, "offline", 1, true);
    QSignalSpy errors(&worker, &DMqttWorker::errorOccurred);
    worker.doConnect();
    // Checked without waiting: the error must be emitted inside doConnect(), before any network
    // traffic.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), expected);
    QCOMPARE(worker.state(), DMqttClient::CeDisconnected);
    QVERIFY(!timer.isActive()); // settings that cannot work are not retried
}

void TestDMqttWorker::refusedSubscriptionIsReported()
{
    // mosquitto grants every subscription and filters on delivery, so a
    // broker that refuses one (an access rule of another broker) is
    // played by a peer answering CONNECT with acceptance and SUBSCRIBE
    // with the refusal 0x80.
    QTcpServer broker;
    QVERIFY(broker.listen(QHostAddress::LocalHost, 0));
    // TCP is a byte stream, so one read may bring part of a packet or several; bytes stay here
    // until a whole packet is present. Like peer, it is declared outside the handlers because they
    // refer to it after the outer one has returned.
    QByteArray pending;
    QTcpSocket *peer = nullptr;
    connect(&broker, &QTcpServer::newConnection, this, [&] {
        peer = broker.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, this, [&] {
            pending += peer->readAll();
            // The packets of this exchange are all shorter than 128 bytes:
            // their length is one byte.
            while (pending.size() >= 2 && pending.size() >= 2 + quint8(pending.at(1))) {
                // Type byte and length byte, then as many bytes as the length says. The
                // subscription to station/commands has 2 for the id, 2 for the topic length, 16
                // for the topic and 1 for the QoS, so length 21 and 23 bytes in all.
                const QByteArray packet = pending.left(2 + quint8(pending.at(1)));
                pending.remove(0, packet.size());
                // The packet type is in the upper four bits; the lower ones are flags. SUBSCRIBE
                // starts with 0x82, which gives 8.
                const int type = quint8(packet.at(0)) >> 4;
                // Replies follow the same layout. 20 02 00 00 is a CONNACK with return code 0,
                // accepted. 90 03 opens a SUBACK of three bytes: the packet id, found right after
                // the two header bytes of the request, and one return code.
                if (type == 1) // CONNECT
                    peer->write(QByteArray::fromHex("20020000"));
                else if (type == 8) // SUBSCRIBE: refuse it, echoing its packet id
                    peer->write(QByteArray::fromHex("9003") + packet.mid(2, 2) + QByteArray::fromHex("80"));
            }
        });
    });

    DMqttWorker worker;
    QTimer timer;
    worker.setReconnectTimer(&timer);
    worker.setConnectionConfig(
        QStringLiteral("127.0.0.1"), broker.serverPort(), QStringLiteral("restricted"), QString(), QString());
    QSignalSpy connected(&worker, &DMqttWorker::connected);
    QSignalSpy errors(&worker, &DMqttWorker::errorOccurred);
    worker.doConnect();
    // The subscription is sent once the broker has accepted the connection, so the error that
    // follows can only concern the subscription.
    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
    worker.doSubscribe(QStringLiteral("station/commands"), 1);
    QVERIFY(errors.wait(StationTest::c_eventuallyMs));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("MQTT subscription to station/commands refused by the broker"));
    // A refused subscription is reported but leaves the connection up; no reconnection starts.
    QCOMPARE(worker.state(), DMqttClient::CeReady);
}

QTEST_GUILESS_MAIN(TestDMqttWorker)
#include "tst_d_mqtt_worker.moc"
