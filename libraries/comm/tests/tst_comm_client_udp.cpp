/*
 * Tests DCommClientUdpAdapter on loopback, with QUdpSocket or UdpPythonPeer as the other end.
 * There is no handshake: connectToHost() settles the peer address, binds a local socket and
 * reports the result before it returns, so most checks follow the call directly and waits are
 * needed just where datagrams travel. The local port of the adapter's DUdpSocket child shows
 * whether the socket is open. Two failure tests tamper with that child, binding or deleting it
 * before the adapter uses it.
 */
#include <comm/d_comm_client_udp_adapter.h>
#include <comm/d_udp_socket.h>

#include "comm_client_recorder.h"
#include <test_support/log_capture.h>
#include "udp_python_peer.h"
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using StationTest::LogCapture;

namespace {

using States = CommClientRecorder::States;

//! The local port the adapter's socket is bound to, 0 when it is not.
quint16 boundPort(const DCommClientUdpAdapter &client)
{
    // Looked up anew on each call, so a deleted socket gives 0 just as an unbound one does.
    const DUdpSocket *socket = client.findChild<DUdpSocket *>();
    return socket ? socket->localPort() : 0;
}

} // namespace

// Each test builds its own adapter, so no bound port or recorded signal carries over to the next.
class TestCommClientUdp : public QObject
{
    Q_OBJECT

private slots:
    void connectingBindsAndEstablishesAtOnce();
    void exchangesDatagramsWithPeer();
    void peerAddressResolution_data();
    void peerAddressResolution();
    void unresolvableNameLeavesClientDisconnected();
    void refusesMissingAddress_data();
    void refusesMissingAddress();
    void sendBeforeConnectingIsRefused();
    void secondConnectOnlyWarns();
    void disconnectClosesOnceAndAllowsReconnect();
    void emptyDatagramIsNotDelivered();
    void failedSendIsReported();
    void failedBindIsReported();
    void missingSocketIsReported();
};

void TestCommClientUdp::connectingBindsAndEstablishesAtOnce()
{
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    QCOMPARE(client.state(), DCommClient::Disconnected);
    // Nothing has to listen on port 5514, as connecting sends no datagram to the peer. Storing the
    // address must not open the socket either, which the port of 0 shows.
    client.setConnectionParameters(QStringLiteral("127.0.0.1"), 5514);
    QCOMPARE(boundPort(client), quint16(0));

    client.connectToHost();
    QCOMPARE(client.state(), DCommClient::Connected);
    // No Connecting step for a datagram client.
    QCOMPARE(record.states(), States {DCommClient::Connected});
    QCOMPARE(record.established.count(), 1);
    QCOMPARE(record.errors.count(), 0);
    QVERIFY(boundPort(client) != 0);
    // Reads the state by name through the meta-object, a path that the direct call to state() does
    // not cover.
    QCOMPARE(client.property("state").value<DCommClient::State>(), DCommClient::Connected);
}

void TestCommClientUdp::exchangesDatagramsWithPeer()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    client.setConnectionParameters(QStringLiteral("127.0.0.1"), peer.localPort());
    client.connectToHost();
    QCOMPARE(record.established.count(), 1);

    const QByteArray line = QByteArrayLiteral("<134>1 station trace line");
    client.sendData(line);
    QVERIFY(StationTest::waitUntil([&] { return peer.hasPendingDatagrams(); }));
    const QNetworkDatagram datagram = peer.receiveDatagram();
    QCOMPARE(datagram.data(), line);
    // The datagram must leave from the port the adapter is bound to, or the answers below, sent to
    // its source address, would not come back to the adapter. The cast is there because
    // senderPort() is an int.
    QCOMPARE(datagram.senderPort(), int(boundPort(client)));

    // Two answers, two deliveries, one per datagram.
    peer.writeDatagram("first", datagram.senderAddress(), quint16(datagram.senderPort()));
    peer.writeDatagram("second", datagram.senderAddress(), quint16(datagram.senderPort()));
    // UDP keeps datagram boundaries, so "first" and "second" must come as two signals and not as
    // one joined block.
    QVERIFY(StationTest::waitUntil([&] { return record.received.count() >= 2; }));
    QCOMPARE(record.received.at(0).at(0).toByteArray(), QByteArray("first"));
    QCOMPARE(record.received.at(1).at(0).toByteArray(), QByteArray("second"));
    QCOMPARE(record.errors.count(), 0);
}

void TestCommClientUdp::peerAddressResolution_data()
{
    QTest::addColumn<QString>("host");

    // The three rows take different ways to an address: the literal needs no lookup, "localhost"
    // is handled without one, and the capitals miss that shortcut and go to the resolver.
    QTest::newRow("localhost, without lookup") << "localhost";
    QTest::newRow("address literal") << "127.0.0.1";
    QTest::newRow("name in capitals, looked up") << "LOCALHOST";
}

void TestCommClientUdp::peerAddressResolution()
{
    QFETCH(QString, host);

    UdpPythonPeer peer;
    // The peer starts first, since its port is needed for the connection parameters.
    QVERIFY2(peer.start(), qPrintable(peer.errorOutput()));

    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    client.setConnectionParameters(host, peer.port());
    client.connectToHost();
    QCOMPARE(client.state(), DCommClient::Connected);
    QVERIFY(client.peerAddress().isLoopback());
    // A resolver may answer with the IPv6 loopback address, so the looked-up name has to give a
    // loopback address but not a particular one.
    if (host != QLatin1String("LOCALHOST"))
        QCOMPARE(client.peerAddress(), QHostAddress(QStringLiteral("127.0.0.1")));

    client.sendData("ping");
    quint16 senderPort = 0;
    QCOMPARE(peer.receive(&senderPort), QByteArray("ping"));
    QCOMPARE(senderPort, boundPort(client));
    QCOMPARE(record.errors.count(), 0);
}

void TestCommClientUdp::unresolvableNameLeavesClientDisconnected()
{
    LogCapture log;
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    // The top-level domain "invalid" is reserved and has no hosts, so the lookup must fail on any
    // network.
    const QString host = QStringLiteral("syslog.station-test.invalid");
    client.setConnectionParameters(host, 514);

    QElapsedTimer clock;
    clock.start();
    client.connectToHost();
    // The lookup is finished when connectToHost() returns, so a slow resolver would block the
    // caller; the clock sets a limit to that.
    QVERIFY2(clock.elapsed() < StationTest::c_eventuallyMs, "the lookup of a reserved name took too long");

    QCOMPARE(record.errorTexts(), QStringList {QStringLiteral("Failed to resolve hostname: ") + host});
    QCOMPARE(client.state(), DCommClient::Disconnected);
    // The client never left Disconnected, so there is no change to announce, and the failed lookup
    // must not leave a bound socket or a peer address behind.
    QCOMPARE(record.stateChanges.count(), 0);
    QCOMPARE(record.established.count(), 0);
    QCOMPARE(boundPort(client), quint16(0));
    QVERIFY(client.peerAddress().isNull());
    // The text after the colon comes from the resolver and differs between systems, so the check
    // stops there.
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Failed to resolve hostname ") + host + " :"));

    client.sendData("lost");
    // The failed lookup left its own error first, so the last entry is the one that belongs to
    // this send.
    QCOMPARE(record.errors.last().at(0).toString(), QStringLiteral("Not connected"));
}

void TestCommClientUdp::refusesMissingAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // Each row leaves out one half of the address; either must be enough to refuse.
    QTest::newRow("no host") << "" << 514;
    QTest::newRow("port 0") << "127.0.0.1" << 0;
}

void TestCommClientUdp::refusesMissingAddress()
{
    QFETCH(QString, host);
    QFETCH(int, port);

    LogCapture log;
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    client.setConnectionParameters(host, static_cast<quint16>(port));
    client.connectToHost();
    QCOMPARE(record.errorTexts(), QStringList {QStringLiteral("Server address not configured")});
    QCOMPARE(client.state(), DCommClient::Disconnected);
    QCOMPARE(record.total(), 1);
    // The address is checked before the socket is bound, so a refused connect holds no port.
    QCOMPARE(boundPort(client), quint16(0));
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Cannot connect - server address not configured")));
}

void TestCommClientUdp::sendBeforeConnectingIsRefused()
{
    // A real socket stands at the configured address so that a datagram sent in spite of the
    // refusal could be noticed at the end.
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

    LogCapture log;
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    client.setConnectionParameters(QStringLiteral("127.0.0.1"), peer.localPort());
    client.sendData("too early");
    QCOMPARE(record.errorTexts(), QStringList {QStringLiteral("Not connected")});
    QCOMPARE(boundPort(client), quint16(0));

    // The adapter's lines hold the message alone.
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("DCommClientUdpAdapter"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).type, QtWarningMsg);
    QCOMPARE(lines.at(0).text, QStringLiteral("DCommClientUdpAdapter: Cannot send - not connected"));
    QVERIFY(!peer.hasPendingDatagrams());
}

void TestCommClientUdp::secondConnectOnlyWarns()
{
    DCommClientUdpAdapter client;
    client.setConnectionParameters(QStringLiteral("localhost"), 5514);
    client.connectToHost();
    // Kept for comparison: had the second call bound the socket anew, the system would normally
    // have given it another port.
    const quint16 port = boundPort(client);

    LogCapture log;
    // Attached after the first connect, so a total of 0 speaks for the second call alone.
    CommClientRecorder record(&client);
    client.connectToHost();
    QCOMPARE(record.total(), 0);
    QCOMPARE(boundPort(client), port);
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Already connected")));
}

void TestCommClientUdp::disconnectClosesOnceAndAllowsReconnect()
{
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    // Disconnecting an idle client must stay silent.
    client.disconnectFromHost();
    QCOMPARE(record.total(), 0);

    client.setConnectionParameters(QStringLiteral("localhost"), 5514);
    client.connectToHost();
    // The socket closes within the call, so state and port can be checked without waiting.
    client.disconnectFromHost();
    QCOMPARE(client.state(), DCommClient::Disconnected);
    QCOMPARE(boundPort(client), quint16(0));
    QCOMPARE(record.states(),
             (States {DCommClient::Connected, DCommClient::Disconnected}));
    QCOMPARE(record.disconnections.count(), 1);

    // The second disconnect finds nothing open: the counts stay at two state changes and one
    // disconnection.
    client.disconnectFromHost();
    QCOMPARE(record.stateChanges.count(), 2);
    QCOMPARE(record.disconnections.count(), 1);

    // The address is not set again, so it must have survived the disconnect. Establishment is
    // counted per connection, which makes 2.
    client.connectToHost();
    QCOMPARE(client.state(), DCommClient::Connected);
    QCOMPARE(record.established.count(), 2);
    QCOMPARE(record.errors.count(), 0);
}

void TestCommClientUdp::emptyDatagramIsNotDelivered()
{
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    // Nothing is sent to port 5514 in this test; the adapter just has to be bound so that the peer
    // has a port to aim at.
    client.setConnectionParameters(QStringLiteral("localhost"), 5514);
    client.connectToHost();

    UdpPythonPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorOutput()));
    // send() gives the number of bytes sent, so 0 is success for the empty datagram, as 5 is for
    // "after".
    QCOMPARE(peer.send(boundPort(client), QByteArray()), qint64(0));
    QCOMPARE(peer.send(boundPort(client), QByteArray("after")), qint64(5));

    // Datagrams keep their order: once "after" is delivered, the empty one was read before it.
    QVERIFY(StationTest::waitUntil([&] { return record.received.count() >= 1; }));
    QCOMPARE(record.received.count(), 1);
    QCOMPARE(record.received.at(0).at(0).toByteArray(), QByteArray("after"));
}

void TestCommClientUdp::failedSendIsReported()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

    LogCapture log;
    DCommClientUdpAdapter client;
    CommClientRecorder record(&client);
    client.setConnectionParameters(QStringLiteral("127.0.0.1"), peer.localPort());
    client.connectToHost();

    // Larger than any datagram may be.
    client.sendData(QByteArray(70000, 'x'));
    const QStringList errors = record.errorTexts();
    // One failed send gives three errors in a fixed order: the bare reason, the same reason behind
    // "Failed to send datagram: ", and a general message without it.
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.at(1), QStringLiteral("Failed to send datagram: ") + errors.at(0));
    QCOMPARE(errors.at(2), QStringLiteral("Failed to send UDP datagram"));
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Failed to send UDP datagram, error code: -1")));
    // A failed send does not end the connection; the socket stays bound and later datagrams may
    // still go out.
    QCOMPARE(client.state(), DCommClient::Connected);
}

void TestCommClientUdp::failedBindIsReported()
{
    DCommClientUdpAdapter client;
    // A socket bound behind the adapter's back cannot be bound again.
    DUdpSocket *socket = client.findChild<DUdpSocket *>();
    QVERIFY(socket);
    QVERIFY(socket->bind(QHostAddress::LocalHost, 0));

    LogCapture log;
    CommClientRecorder record(&client);
    client.setConnectionParameters(QStringLiteral("localhost"), 5514);
    client.connectToHost();
    // The reason comes first and the adapter's summary second. The client stays Disconnected, and
    // the failure is logged once, as critical and not as a mere warning.
    QCOMPARE(record.errorTexts(),
             (QStringList {QStringLiteral("Socket is already bound"), QStringLiteral("Failed to bind UDP socket")}));
    QCOMPARE(client.state(), DCommClient::Disconnected);
    QCOMPARE(record.established.count(), 0);
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("Failed to bind UDP socket"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).type, QtCriticalMsg);
}

void TestCommClientUdp::missingSocketIsReported()
{
    DCommClientUdpAdapter client;
    // Deleting the child detaches it from the adapter, which then has to cope without a socket in
    // each of the three calls below.
    delete client.findChild<DUdpSocket *>();
    client.setConnectionParameters(QStringLiteral("localhost"), 5514);

    LogCapture log;
    CommClientRecorder record(&client);
    client.connectToHost();
    client.sendData("x");
    client.disconnectFromHost();
    const QString missing = QStringLiteral("Internal error: UDP socket not initialized");
    // Connecting and sending each report an error; disconnecting leaves just a log line, hence two
    // errors for three calls and no other signal.
    QCOMPARE(record.errorTexts(), (QStringList {missing, missing}));
    QCOMPARE(record.total(), 2);
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Cannot connect - UDP socket is null")));
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Cannot send - UDP socket is null")));
    QVERIFY(log.contains(QStringLiteral("DCommClientUdpAdapter: Cannot disconnect - UDP socket is null")));
}

// Provides main() with an event loop and no GUI; the .moc include belongs to the Q_OBJECT class
// defined in this source file.
QTEST_GUILESS_MAIN(TestCommClientUdp)
#include "tst_comm_client_udp.moc"
