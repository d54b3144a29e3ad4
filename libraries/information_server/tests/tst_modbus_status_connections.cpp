// The connections of the status registers: Modbus TCP framing as Qt's own
// server reads it, and the bounds on what one client may take: the
// connection limit and who gives way at it, the idle time, and a client
// that leaves its answers unread. The worker runs on the test's thread;
// peers are raw sockets on 127.0.0.1.
#include <information_server/modbus_server_worker.h>
#include <information_server/modbus_tcp_framing.h>

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/test_slowdown.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

//! A read of holding registers 0 to 4 of \a unit, transaction \a id.
QByteArray readRequest(quint16 id, quint8 unit = 1)
{
    return QByteArray::fromHex(QByteArray::number(id, 16).rightJustified(4, '0') + "00000006"
        + QByteArray::number(unit, 16).rightJustified(2, '0') + "0300000005");
}

//! The answer to readRequest(): five registers, all 0.
QByteArray readAnswer(quint16 id, quint8 unit = 1)
{
    return QByteArray::fromHex(QByteArray::number(id, 16).rightJustified(4, '0') + "0000000D"
        + QByteArray::number(unit, 16).rightJustified(2, '0') + "030A00000000000000000000");
}

struct Peer
{
    QTcpSocket socket;
    QByteArray received;

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(StationTest::c_eventuallyMs);
    }
    bool waitForBytes(int count)
    {
        return waitUntil([&] {
            received += socket.readAll();
            return received.size() >= count;
        });
    }
    bool waitForClosed()
    {
        return waitUntil([&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
};

//! A raw client socket connected to 127.0.0.1:\a port with a receive buffer of 4 kB; -1 when it failed.
int connectWithSmallWindow(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/*!
 * What waits in the system's receive queue of the connection from
 * 127.0.0.1:\a remotePort to 127.0.0.1:\a localPort, as /proc/net/tcp shows
 * it; -1 when there is no such connection.
 */
qint64 receiveQueue(quint16 localPort, quint16 remotePort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(localPort, 16).rightJustified(4, '0').toUpper();
    const QByteArray remote = "0100007F:" + QByteArray::number(remotePort, 16).rightJustified(4, '0').toUpper();
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue ...
        if (fields.size() > 4 && fields.at(1) == local && fields.at(2) == remote)
            return fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
    }
    return -1;
}

//! Two places, and room enough for every answer: no client is ever held back.
InformationServerSettings twoPlacesWithRoomForEveryAnswer()
{
    InformationServerSettings limits;
    limits.setMaxModbusConnections(2);
    limits.setModbusMaxUnsentBytes(16 * 1024 * 1024);
    return limits;
}

} // namespace

class TestModbusStatusConnections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framing_data();
    void framing();
    void frameOfImpossibleLength_data();
    void frameOfImpossibleLength();
    void silentClientIsDropped();
    void silentLongestGivesItsPlace();
    void aRequestWaitingInTheSocketKeepsItsPlace();
    void aClientTakingItsAnswersKeepsItsPlace();
    void clientThatNeverReadsIsDropped();
    void aNewcomerIsClosedAtOnceWhenNoneMayGiveWay();
    void aTakenPortIsTriedAgainUntilItOpens();

private:
    //! A started worker on a port of its own with \a limits.
    std::unique_ptr<ModbusServer> start(const InformationServerSettings &limits = InformationServerSettings());
};

std::unique_ptr<ModbusServer> TestModbusStatusConnections::start(const InformationServerSettings &limits)
{
    auto server = std::make_unique<ModbusServer>();
    server->setPort(StationTest::freeStationPort());
    server->setLimits(limits);
    QSignalSpy ready(server.get(), &ModbusServer::sigServerReady);
    server->sltStartServer();
    return ready.count() == 1 ? std::move(server) : nullptr;
}

void TestModbusStatusConnections::framing_data()
{
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<QByteArray>("answers");

    const QByteArray one = readRequest(1);
    QList<QByteArray> bytes;
    for (char c : one)
        bytes.append(QByteArray(1, c));
    QTest::newRow("one request") << QList<QByteArray> { one } << readAnswer(1);
    QTest::newRow("byte by byte") << bytes << readAnswer(1);
    QTest::newRow("two in one segment") << QList<QByteArray> { one + readRequest(2) } << readAnswer(1) + readAnswer(2);
    // Another unit's request is no one's here: no answer, and the next one is served.
    QTest::newRow("another unit first") << QList<QByteArray> { readRequest(7, 2) + readRequest(8) } << readAnswer(8);
    QTest::newRow("unit 0 first") << QList<QByteArray> { readRequest(7, 0) + readRequest(8) } << readAnswer(8);
    // The protocol id is echoed, as Qt's server does.
    QTest::newRow("protocol id echoed") << QList<QByteArray> { QByteArray::fromHex("000900010006010300000005") }
                                        << QByteArray::fromHex("00090001000D01030A00000000000000000000");
}

void TestModbusStatusConnections::framing()
{
    QFETCH(QList<QByteArray>, segments);
    QFETCH(QByteArray, answers);
    const std::unique_ptr<ModbusServer> server = start();
    QVERIFY(server);
    Peer peer;
    QVERIFY(peer.connectTo(server->port()));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 1; }));
    for (const QByteArray &segment : segments) {
        peer.socket.write(segment);
        QVERIFY(peer.socket.waitForBytesWritten(StationTest::c_eventuallyMs));
    }
    QVERIFY(peer.waitForBytes(answers.size()));
    QCOMPARE(peer.received.toHex(), answers.toHex());
    QCOMPARE(peer.socket.state(), QAbstractSocket::ConnectedState);
}

void TestModbusStatusConnections::frameOfImpossibleLength_data()
{
    QTest::addColumn<QByteArray>("header");
    // A length field of 0 would have Qt's server wait for 65535 bytes; 300 is past any PDU.
    QTest::newRow("length 0") << QByteArray::fromHex("00010000000001");
    QTest::newRow("length 1") << QByteArray::fromHex("00010000000101");
    QTest::newRow("length 255") << QByteArray::fromHex("000100000" "0FF01");
    QTest::newRow("length 300") << QByteArray::fromHex("0001000001" "2C01");
}

void TestModbusStatusConnections::frameOfImpossibleLength()
{
    QFETCH(QByteArray, header);
    const std::unique_ptr<ModbusServer> server = start();
    QVERIFY(server);
    LogCapture log;
    Peer peer;
    QVERIFY(peer.connectTo(server->port()));
    peer.socket.write(header);
    QVERIFY(peer.waitForClosed());
    QCOMPARE(peer.received, QByteArray());
    QCOMPARE(log.count(QStringLiteral("sent a frame of impossible length")), 1);
    // Plain functions: what a fuzzer calls.
    QByteArray buffer = header + QByteArray(300, '\0');
    ModbusTcpFraming::Adu adu;
    QCOMPARE(ModbusTcpFraming::takeFrame(&buffer, &adu), ModbusTcpFraming::Result::Invalid);
}

void TestModbusStatusConnections::silentClientIsDropped()
{
    InformationServerSettings limits;
    limits.setModbusIdleTimeoutMs(300);
    const std::unique_ptr<ModbusServer> server = start(limits);
    QVERIFY(server);
    LogCapture log;
    Peer peer;
    QVERIFY(peer.connectTo(server->port()));
    QElapsedTimer clock;
    clock.start();
    // A request keeps a client: the time starts again with each one.
    peer.socket.write(readRequest(1));
    QVERIFY(peer.waitForBytes(readAnswer(1).size()));
    QVERIFY(peer.waitForClosed());
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(log.count(QStringLiteral("sent no request within the idle time")), 1);
    QCOMPARE(InformationServerSettings::c_defaultModbusIdleTimeoutMs, 60000);
}

void TestModbusStatusConnections::silentLongestGivesItsPlace()
{
    InformationServerSettings limits;
    limits.setMaxModbusConnections(2);
    const std::unique_ptr<ModbusServer> server = start(limits);
    QVERIFY(server);
    QCOMPARE(InformationServerSettings::c_defaultMaxModbusConnections, 16);
    LogCapture log;
    Peer silent;
    Peer polling;
    QVERIFY(silent.connectTo(server->port()));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 1; }));
    QVERIFY(polling.connectTo(server->port()));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 2; }));
    polling.socket.write(readRequest(1));
    QVERIFY(polling.waitForBytes(readAnswer(1).size()));
    // The one that never asked has been silent long enough to give way.
    QTest::qWait(InformationServerSettings::c_replacementAgeMs + 100);
    polling.socket.write(readRequest(2));
    QVERIFY(polling.waitForBytes(readAnswer(1).size() + readAnswer(2).size()));

    // A third client: the one that never asked gives way, the one that did stays.
    Peer third;
    QVERIFY(third.connectTo(server->port()));
    third.socket.write(readRequest(5));
    QVERIFY(third.waitForBytes(readAnswer(5).size()));
    QCOMPARE(third.received, readAnswer(5));
    QVERIFY(silent.waitForClosed());
    QCOMPARE(polling.socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(log.count(QStringLiteral("gives its place")), 1);
    QCOMPARE(server->connectionCount(), 2);
}

void TestModbusStatusConnections::aRequestWaitingInTheSocketKeepsItsPlace()
{
    InformationServerSettings limits;
    limits.setMaxModbusConnections(2);
    const std::unique_ptr<ModbusServer> server = start(limits);
    QVERIFY(server);
    LogCapture log;
    Peer polling;
    Peer silent;
    QVERIFY(polling.connectTo(server->port()));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 1; }));
    QVERIFY(silent.connectTo(server->port()));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 2; }));
    // The polling client's last answered request is the older one.
    polling.socket.write(readRequest(1));
    QVERIFY(polling.waitForBytes(readAnswer(1).size()));
    silent.socket.write(readRequest(2));
    QVERIFY(silent.waitForBytes(readAnswer(2).size()));

    // It asks again while the server, busy elsewhere (here: its thread is
    // held), reads nothing; meanwhile a third client connects.
    polling.socket.write(readRequest(3));
    QVERIFY(polling.socket.waitForBytesWritten(StationTest::c_eventuallyMs));
    QThread::msleep(InformationServerSettings::c_replacementAgeMs + 200);
    Peer third;
    QVERIFY(third.connectTo(server->port()));

    // The request waiting in its socket counts as asked: the other gives way.
    third.socket.write(readRequest(4));
    QVERIFY(third.waitForBytes(readAnswer(4).size()));
    QVERIFY(silent.waitForClosed());
    QVERIFY(polling.waitForBytes(readAnswer(1).size() + readAnswer(3).size()));
    QCOMPARE(polling.received, readAnswer(1) + readAnswer(3));
    QCOMPARE(polling.socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(log.count(QStringLiteral("gives its place")), 1);
}

void TestModbusStatusConnections::aClientTakingItsAnswersKeepsItsPlace()
{
    const std::unique_ptr<ModbusServer> server = start(twoPlacesWithRoomForEveryAnswer());
    QVERIFY(server);
    LogCapture log;

    // A client with a small receive window asks a lot at once and takes its
    // answers slowly: long after its last request, answers still wait to leave.
    const int fd = connectWithSmallWindow(server->port());
    QVERIFY(fd >= 0);
    sockaddr_in own {};
    socklen_t ownSize = sizeof own;
    QCOMPARE(::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &ownSize), 0);
    QVERIFY(waitUntil([&] { return server->connectionCount() == 1; }));
    // 20000 reads of the 50 registers: 240 kB asked, 2 MB to answer.
    const QByteArray one = QByteArray::fromHex("000100000006010300000032");
    const int requests = 20000;
    QByteArray burst;
    for (int i = 0; i < requests; ++i)
        burst += one;
    // The server reads and answers them one by one: a while in an instrumented build.
    const int longWaitMs = StationTest::c_eventuallyMs * StationTest::slowdown();
    qint64 sent = 0;
    QVERIFY(waitUntil([&] {
        const ssize_t now = ::send(fd, burst.constData() + sent, size_t(burst.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
        sent += now > 0 ? now : 0;
        return sent == burst.size();
    }, longWaitMs));
    // Every request read by the server.
    QVERIFY(waitUntil([&] { return receiveQueue(server->port(), ntohs(own.sin_port)) == 0; }, longWaitMs));
    QCoreApplication::processEvents();

    // Another client asks once, later, and says nothing more.
    Peer silent;
    QVERIFY(silent.connectTo(server->port()));
    QVERIFY(waitUntil([&] { return server->connectionCount() == 2; }));
    silent.socket.write(readRequest(2));
    QVERIFY(silent.waitForBytes(readAnswer(2).size()));
    QTest::qWait(InformationServerSettings::c_replacementAgeMs + 100);

    // A third client: the one that said nothing gives way, not the one still taking its answers.
    Peer third;
    QVERIFY(third.connectTo(server->port()));
    third.socket.write(readRequest(4));
    QVERIFY(third.waitForBytes(readAnswer(4).size()));
    QVERIFY(silent.waitForClosed());
    QCOMPARE(log.count(QStringLiteral("gives its place")), 1);

    // The slow client then takes every answer.
    const qint64 expected = qint64(requests) * (9 + 100);
    qint64 received = 0;
    char chunk[65536];
    QVERIFY(waitUntil([&] {
        const ssize_t now = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        received += now > 0 ? now : 0;
        return received >= expected || now == 0;
    }, longWaitMs));
    ::close(fd);
    QCOMPARE(received, expected);
}

void TestModbusStatusConnections::clientThatNeverReadsIsDropped()
{
    InformationServerSettings limits;
    limits.setModbusMaxUnsentBytes(4096);
    limits.setModbusUnsentTimeoutMs(500);
    const std::unique_ptr<ModbusServer> server = start(limits);
    QVERIFY(server);
    LogCapture log;
    // Requests sent as fast as they go, answers never read, on a small receive window.
    const int fd = connectWithSmallWindow(server->port());
    QVERIFY(fd >= 0);
    QByteArray burst;
    for (int i = 0; i < 200; ++i)
        burst += readRequest(quint16(i));
    bool dropped = false;
    QVERIFY(waitUntil([&] {
        const ssize_t sent = ::send(fd, burst.constData(), size_t(burst.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        dropped = sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
        return dropped;
    }));
    ::close(fd);
    QVERIFY(log.count(QStringLiteral("no longer read from")) >= 1);
    QCOMPARE(log.count(QStringLiteral("left its answers unread")), 1);
    QVERIFY(waitUntil([&] { return server->connectionCount() == 0; }));
}

void TestModbusStatusConnections::aNewcomerIsClosedAtOnceWhenNoneMayGiveWay()
{
    const std::unique_ptr<ModbusServer> server = start(twoPlacesWithRoomForEveryAnswer());
    QVERIFY(server);
    LogCapture log;

    // Two clients that ask a lot on small receive windows: answers wait in
    // the server for each of them, so neither is silent, however long it takes.
    const QByteArray burst = QByteArray::fromHex("000100000006010300000032").repeated(20000);
    QList<int> busy;
    for (int i = 0; i < 2; ++i) {
        const int fd = connectWithSmallWindow(server->port());
        QVERIFY(fd >= 0);
        busy.append(fd);
        QVERIFY(waitUntil([&] { return server->connectionCount() == i + 1; }));
        QVERIFY(::send(fd, burst.constData(), 4096, MSG_NOSIGNAL) == 4096);
    }
    QVERIFY(waitUntil([&] { return log.count(QStringLiteral("no longer read from")) == 0 && server->connectionCount() == 2; }));

    // A third client, asking as fast as it can: closed at once, nothing answered.
    Peer third;
    QVERIFY(third.connectTo(server->port()));
    third.socket.write(burst);
    QVERIFY(third.waitForClosed());
    QVERIFY(third.received.isEmpty());
    QCOMPARE(log.count(QStringLiteral("refused")), 1);
    QCOMPARE(server->connectionCount(), 2);
    QCOMPARE(log.count(QStringLiteral("gives its place")), 0);
    for (int fd : qAsConst(busy))
        ::close(fd);
}

void TestModbusStatusConnections::aTakenPortIsTriedAgainUntilItOpens()
{
    QCOMPARE(InformationServerSettings::c_defaultListenRetryMs, 5000);
    // Another program holds the port as the station starts.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, StationTest::freeStationPort()));
    InformationServerSettings limits;
    limits.setListenRetryMs(100);
    ModbusServer server;
    server.setPort(holder.serverPort());
    server.setLimits(limits);
    QSignalSpy ready(&server, &ModbusServer::sigServerReady);
    LogCapture log;
    server.sltStartServer();
    QVERIFY(!server.isListening());
    QCOMPARE(log.count(QStringLiteral("Modbus server connection error")), 1);
    // The station publishes meanwhile.
    server.sltUpdateStatus({ { QStringLiteral("sequenceStatus"), 1 }, { QStringLiteral("currentStepIndex"), 3 } });

    // Tried again and again, told once.
    QTest::qWait(5 * 100);
    QVERIFY(!server.isListening());
    QCOMPARE(log.count(QStringLiteral("Modbus server connection error")), 1);
    QCOMPARE(log.count(QStringLiteral("Failed to start server")), 1);

    // Free again: the registers are served, with what was published meanwhile.
    holder.close();
    QVERIFY(ready.wait(StationTest::c_eventuallyMs));
    QVERIFY(server.isListening());
    QCOMPARE(log.count(QStringLiteral("Listening on port %1 for the status registers after").arg(server.port())), 1);
    Peer client;
    QVERIFY(client.connectTo(server.port()));
    client.socket.write(readRequest(7));
    QVERIFY(client.waitForBytes(readAnswer(7).size()));
    QCOMPARE(client.received, QByteArray::fromHex("00070000000D01030A00010000000300000000"));
}

QTEST_GUILESS_MAIN(TestModbusStatusConnections)
#include "tst_modbus_status_connections.moc"
