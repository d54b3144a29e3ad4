#include <comm/d_tcp_server.h>

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

//! One outcome of DTcpServer::testBinding().
struct BindingReport
{
    int calls = 0;
    bool success = false;
    QString text;

    DTcpServer::BindingCallback callback()
    {
        return [this](bool ok, const QString &message) {
            ++calls;
            success = ok;
            text = message;
        };
    }
};

/*!
 * Uses up every descriptor the process may make but the last \a spare, and
 * gives them back when it goes (also when a check failed). The limit is
 * lowered to a little above the highest descriptor in use and the gaps
 * below it are filled, so that poll() on the descriptors in use still
 * works; the spare ones are the highest under the limit.
 */
class DescriptorExhaustion
{
public:
    explicit DescriptorExhaustion(int spare = 0)
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        int highest = 0;
        const QStringList open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
        for (const QString &entry : open)
            highest = qMax(highest, entry.toInt());
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(highest + 16 + spare);
        if (lowered.rlim_cur > m_saved.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return;
        m_lowered = true;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                m_exhausted = errno == EMFILE;
                break;
            }
            m_filler.append(fd);
        }
        for (; spare > 0 && !m_filler.isEmpty(); --spare)
            ::close(m_filler.takeLast());
    }
    ~DescriptorExhaustion() { release(); }
    DescriptorExhaustion(const DescriptorExhaustion &) = delete;
    DescriptorExhaustion &operator=(const DescriptorExhaustion &) = delete;

    bool isExhausted() const { return m_exhausted; }
    void release()
    {
        for (int fd : qAsConst(m_filler))
            ::close(fd);
        m_filler.clear();
        if (m_lowered)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        m_lowered = false;
        m_exhausted = false;
    }

private:
    rlimit m_saved {};
    bool m_lowered = false;
    bool m_exhausted = false;
    QList<int> m_filler;
};

//! The first line the raw socket \a client receives; what came when none did in time.
QByteArray receiveLine(int client)
{
    QByteArray received;
    StationTest::waitUntil([&] {
        char buffer[16];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            received.append(buffer, int(n));
        return received.endsWith('\n');
    });
    return received;
}

} // namespace

class TestTcpServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void plainConnectionIsPendingAtTheFirstSignal();
    void takenSocketCarriesDataBothWays();
    void listenOnPortZeroGivesTheChosenPort();
    void listenTwiceIsRefusedUntilClosed();
    void listenOnABusyPortFails();
    void closeDeletesConnectionsNotTaken();
    void connectionLinesAreBoundedInAFlood();
    void destroyingTheServerDestroysTakenSockets();
    void maxPendingConnectionsHoldsBackAcceptingUntilTaken();
    void aConnectionNotTakenReadsABoundedPart();
    void listenBacklogIsWhatTheSystemQueues();
    void refusedSettings_data();
    void refusedSettings();

    void acceptingResumesAfterRunningOutOfDescriptors();
    void acceptingResumesOnTheThreadTheServerMovedTo();
    void peersNeverTakeTheLastDescriptors();

    void testBinding_data();
    void testBinding();
    void testBindingWithoutCallbackOnlyLogs();
    void testBindingReportsABusyPort();
    void testBindingCallbackMayActOnTheAnswer_data();
    void testBindingCallbackMayActOnTheAnswer();

private:
    //! Connects a client and waits until the server has it pending.
    QTcpSocket *connectClient(DTcpServer &server, QObject *parent);

    QTranslator m_translator;
};

void TestTcpServer::initTestCase()
{
    QVERIFY(m_translator.load(
        QStringLiteral("tcp_server_texts"), StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QCoreApplication::installTranslator(&m_translator);
}

void TestTcpServer::cleanup()
{
    // A client left to the test object by a function would see its peer
    // gone only when a later function runs the event loop, and close its
    // descriptor then: in the middle of that function's shortage of
    // descriptors, which would no longer be one.
    qDeleteAll(findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly));
}

QTcpSocket *TestTcpServer::connectClient(DTcpServer &server, QObject *parent)
{
    auto *client = new QTcpSocket(parent);
    client->connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!StationTest::waitUntil([&] { return server.hasPendingConnections(); }))
        return nullptr;
    return client;
}

void TestTcpServer::plainConnectionIsPendingAtTheFirstSignal()
{
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    bool pendingAtFirstSignal = false;
    int signals_ = 0;
    connect(&server, &DTcpServer::newConnection, this, [&] {
        if (signals_++ == 0)
            pendingAtFirstSignal = server.hasPendingConnections();
    });

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(signals_ > 0, StationTest::c_eventuallyMs);
    QVERIFY(pendingAtFirstSignal);

    QTcpSocket *socket = server.nextPendingConnection();
    QVERIFY(socket);
    QVERIFY(!qobject_cast<QSslSocket *>(socket));
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(server.nextPendingConnection(), nullptr);
    QVERIFY(!server.hasPendingConnections());
    QCOMPARE(signals_, 1);
}

void TestTcpServer::takenSocketCarriesDataBothWays()
{
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *client = connectClient(server, this);
    QVERIFY(client);
    QTcpSocket *socket = server.nextPendingConnection();
    QVERIFY(socket);

    client->write("ping\n");
    QTRY_VERIFY_WITH_TIMEOUT(socket->canReadLine(), StationTest::c_eventuallyMs);
    QCOMPARE(socket->readLine(), QByteArray("ping\n"));

    socket->write("pong\n");
    QTRY_VERIFY_WITH_TIMEOUT(client->canReadLine(), StationTest::c_eventuallyMs);
    QCOMPARE(client->readLine(), QByteArray("pong\n"));

    QSignalSpy disconnected(socket, &QTcpSocket::disconnected);
    client->disconnectFromHost();
    QVERIFY(disconnected.count() > 0 || disconnected.wait(StationTest::c_eventuallyMs));
    delete client;
}

void TestTcpServer::listenOnPortZeroGivesTheChosenPort()
{
    DTcpServer server;
    QVERIFY(!server.isListening());
    QCOMPARE(server.serverPort(), quint16(0));
    QVERIFY(server.serverAddress().isNull());

    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(server.isListening());
    QVERIFY(server.serverPort() != 0);
    QCOMPARE(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

void TestTcpServer::listenTwiceIsRefusedUntilClosed()
{
    DTcpServer server;
    QSignalSpy errors(&server, &DTcpServer::errorOccurred);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();

    QVERIFY(!server.listen(QHostAddress::LocalHost, 0));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Server is already listening"));
    QVERIFY(server.isListening());
    QCOMPARE(server.serverPort(), port);

    server.close();
    QVERIFY(!server.isListening());
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QCOMPARE(errors.count(), 1);
    QVERIFY(connectClient(server, this));
}

void TestTcpServer::listenOnABusyPortFails()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));

    DTcpServer server;
    QSignalSpy errors(&server, &DTcpServer::errorOccurred);
    QVERIFY(!server.listen(QHostAddress::LocalHost, holder.serverPort()));
    QCOMPARE(errors.count(), 1);
    const QString error = errors.at(0).at(0).toString();
    QVERIFY2(error.startsWith(QStringLiteral("Failed to start server: ")), qPrintable(error));
    QVERIFY2(error.size() > QStringLiteral("Failed to start server: ").size(), qPrintable(error));
    QVERIFY(!server.isListening());
}

// A flood of connections writes a few lines of each kind a second, not two
// per connection; the next line written counts those held back, so that
// the log still tells how many came.
void TestTcpServer::connectionLinesAreBoundedInAFlood()
{
    StationTest::LogCapture log;
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int taken = 0;
    connect(&server, &DTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++taken;
            socket->close();
            socket->deleteLater();
        }
    });

    constexpr int flood = 60;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    QElapsedTimer clock;
    clock.start();
    for (int index = 0; index < flood; ++index) {
        clients.emplace_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
    }
    QTRY_COMPARE_WITH_TIMEOUT(taken, flood, StationTest::c_eventuallyMs);
    const qint64 windows = clock.elapsed() / 1000 + 1;
    const QString accepted = QStringLiteral("[DTcpServer] Created QTcpSocket for descriptor:");
    const QString handedOver = QStringLiteral("[DTcpServer] Returning ready socket:");
    QVERIFY2(log.count(accepted) >= 1 && log.count(accepted) <= 3 * windows,
        qPrintable(QString::number(log.count(accepted))));
    QVERIFY2(log.count(handedOver) >= 1 && log.count(handedOver) <= 3 * windows,
        qPrintable(QString::number(log.count(handedOver))));

    // Once the window has passed, a connection is written again, with the count.
    const int linesOfTheFlood = log.count(accepted);
    QTimer another;
    connect(&another, &QTimer::timeout, this, [&] {
        clients.emplace_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
    });
    another.start(200);
    QTRY_VERIFY_WITH_TIMEOUT(log.count(accepted) > linesOfTheFlood, 3 * StationTest::c_eventuallyMs);
    another.stop();
    QTRY_COMPARE_WITH_TIMEOUT(taken, int(clients.size()), StationTest::c_eventuallyMs);

    // Every connection up to the last line written is either a line or in a count.
    const QRegularExpression heldBack(QStringLiteral("\\((\\d+) more not logged\\)$"));
    int told = 0;
    for (const StationTest::LogCapture::Line &line : log.linesContaining(accepted)) {
        const QRegularExpressionMatch match = heldBack.match(line.message());
        told += 1 + (match.hasMatch() ? match.captured(1).toInt() : 0);
    }
    QVERIFY2(told <= taken && told > flood, qPrintable(QStringLiteral("%1 of %2").arg(told).arg(taken)));
}

void TestTcpServer::closeDeletesConnectionsNotTaken()
{
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *client = connectClient(server, this);
    QVERIFY(client);

    server.close();
    QVERIFY(!server.hasPendingConnections());
    QCOMPARE(server.nextPendingConnection(), nullptr);
    // The server's side is gone, so the client sees the connection closed.
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    delete client;
}

void TestTcpServer::destroyingTheServerDestroysTakenSockets()
{
    auto *server = new DTcpServer;
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    QScopedPointer<QTcpSocket> firstClient(connectClient(*server, nullptr));
    QVERIFY(firstClient);
    QPointer<QTcpSocket> kept = server->nextPendingConnection();
    QScopedPointer<QTcpSocket> secondClient(connectClient(*server, nullptr));
    QVERIFY(secondClient);
    QPointer<QTcpSocket> reparented = server->nextPendingConnection();
    QVERIFY(kept && reparented);
    QObject newOwner;
    reparented->setParent(&newOwner);

    delete server;
    QVERIFY(kept.isNull());
    QVERIFY(!reparented.isNull());
    QCOMPARE(reparented->state(), QAbstractSocket::ConnectedState);
}

void TestTcpServer::maxPendingConnectionsHoldsBackAcceptingUntilTaken()
{
    DTcpServer server;
    QCOMPARE(server.maxPendingConnections(), 30);
    server.setMaxPendingConnections(1);
    QCOMPARE(server.maxPendingConnections(), 1);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    QTcpSocket *first = connectClient(server, this);
    QVERIFY(first);
    QSignalSpy newConnections(&server, &DTcpServer::newConnection);
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The second connection waits in the system's backlog, not in the server.
    QVERIFY(second.waitForConnected(StationTest::c_eventuallyMs));
    QVERIFY(!newConnections.wait(300));

    QVERIFY(server.nextPendingConnection());
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), StationTest::c_eventuallyMs);
    QVERIFY(server.nextPendingConnection());
    delete first;
}

void TestTcpServer::aConnectionNotTakenReadsABoundedPart()
{
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *client = connectClient(server, this);
    QVERIFY(client);
    // The connection waiting to be taken, as the server holds it.
    QTcpSocket *waiting = server.findChild<QTcpSocket *>();
    QVERIFY(waiting);

    // The peer sends far more than the system's buffers hold while nobody takes the connection.
    const QByteArray bulk(32 * 1024 * 1024, 'x');
    client->write(bulk);
    QVERIFY(StationTest::waitUntil([&] { return waiting->bytesAvailable() >= DTcpServer::c_pendingReadBufferSize; }));
    // It reads no further: the rest waits in the system, and at the peer.
    QVERIFY(!StationTest::waitUntil([&] { return waiting->bytesAvailable() > DTcpServer::c_pendingReadBufferSize; }, 300));
    QVERIFY(client->bytesToWrite() > 0);

    // Taken, it reads on without a bound of the server's: everything arrives.
    QTcpSocket *socket = server.nextPendingConnection();
    QCOMPARE(socket, waiting);
    QCOMPARE(socket->readBufferSize(), qint64(0));
    qint64 received = 0;
    QVERIFY(StationTest::waitUntil([&] {
        received += socket->readAll().size();
        return received == bulk.size();
    }));
    delete client;
}

namespace {

//! The backlog the system keeps for the socket listening on \a port, as ss(8) shows it ("Send-Q"); -1 when none.
int systemBacklog(quint16 port)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-ltnH"), QStringLiteral("sport = :%1").arg(port)});
    if (!ss.waitForFinished(StationTest::c_eventuallyMs))
        return -1;
    // State, Recv-Q, Send-Q (the backlog of a listening socket), addresses.
    const QList<QByteArray> fields = ss.readAllStandardOutput().simplified().split(' ');
    return fields.size() > 2 ? fields.at(2).toInt() : -1;
}

} // namespace

void TestTcpServer::listenBacklogIsWhatTheSystemQueues()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ss")).isEmpty())
        QSKIP("ss (Debian's iproute2) shows the system's backlog");
    DTcpServer server;
    QCOMPARE(server.listenBacklog(), DTcpServer::c_defaultListenBacklog);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QCOMPARE(systemBacklog(server.serverPort()), DTcpServer::c_defaultListenBacklog);
    server.close();

    // Raised, it is what the system queues from the next listen() on.
    server.setListenBacklog(300);
    QCOMPARE(server.listenBacklog(), 300);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QCOMPARE(systemBacklog(server.serverPort()), 300);
}

void TestTcpServer::refusedSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("error");
    QTest::newRow("no pending connection") << "maxPending0" << "Max pending connections must be positive";
    QTest::newRow("negative pending connections") << "maxPending-1" << "Max pending connections must be positive";
    QTest::newRow("null TLS configuration") << "nullSsl" << "Invalid SSL configuration";
    QTest::newRow("no handshake time") << "handshake0" << "Handshake timeout must be positive";
    QTest::newRow("no handshake connection") << "maxHandshake0" << "Max handshake connections must be positive";
    QTest::newRow("negative handshake connections")
        << "maxHandshake-1" << "Max handshake connections must be positive";
    QTest::newRow("negative replacement age")
        << "replacement-1" << "Handshake replacement age cannot be negative";
    QTest::newRow("no backlog") << "backlog0" << "Listen backlog must be positive";
}

void TestTcpServer::refusedSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, error);

    StationTest::LogCapture log;
    DTcpServer server;
    QSignalSpy errors(&server, &DTcpServer::errorOccurred);
    if (setting == QLatin1String("maxPending0"))
        server.setMaxPendingConnections(0);
    else if (setting == QLatin1String("maxPending-1"))
        server.setMaxPendingConnections(-1);
    else if (setting == QLatin1String("maxHandshake0"))
        server.setMaxHandshakeConnections(0);
    else if (setting == QLatin1String("maxHandshake-1"))
        server.setMaxHandshakeConnections(-1);
    else if (setting == QLatin1String("nullSsl"))
        server.setSslConfiguration(QSslConfiguration());
    else if (setting == QLatin1String("replacement-1"))
        server.setHandshakeReplacementAge(-1);
    else if (setting == QLatin1String("backlog0"))
        server.setListenBacklog(0);
    else
        server.setHandshakeTimeout(0);

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), error);
    QCOMPARE(server.maxPendingConnections(), 30);
    QCOMPARE(server.handshakeTimeout(), DTcpServer::c_defaultHandshakeTimeoutMs);
    QCOMPARE(DTcpServer::c_defaultHandshakeTimeoutMs, 30000);
    QCOMPARE(server.maxHandshakeConnections(), 30);
    QCOMPARE(DTcpServer::c_defaultMaxHandshakeConnections, 30);
    QCOMPARE(server.handshakeReplacementAge(), DTcpServer::c_defaultHandshakeReplacementAgeMs);
    QCOMPARE(DTcpServer::c_defaultHandshakeReplacementAgeMs, 500);
    QCOMPARE(server.listenBacklog(), DTcpServer::c_defaultListenBacklog);
    if (setting == QLatin1String("nullSsl"))
        QCOMPARE(log.count(QStringLiteral("DTcpServer: Cannot set null SSL configuration")), 1);

    // Whatever was refused, the server still hands out plain connections.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QScopedPointer<QTcpSocket> client(connectClient(server, nullptr));
    QVERIFY(client);
    QTcpSocket *socket = server.nextPendingConnection();
    QVERIFY(socket && !qobject_cast<QSslSocket *>(socket));
}

void TestTcpServer::acceptingResumesAfterRunningOutOfDescriptors()
{
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QSignalSpy errors(&server, &DTcpServer::errorOccurred);
    // A connection that is ready but not taken yet must outlive the error and the recovery.
    QScopedPointer<QTcpSocket> earlier(connectClient(server, nullptr));
    QVERIFY(earlier);
    QSignalSpy newConnections(&server, &DTcpServer::newConnection);

    // The client's descriptor is made while there are still some to make.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QVERIFY(client >= 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    {
        DescriptorExhaustion exhaustion;
        QVERIFY(exhaustion.isExhausted());
        const int connected = ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        QVERIFY(connected == 0 || errno == EINPROGRESS);

        // The server cannot take the connection: it says so and keeps listening.
        QVERIFY(errors.wait(StationTest::c_eventuallyMs));
        QVERIFY2(!errors.at(0).at(0).toString().isEmpty(), "the accept error has a text");
        QVERIFY(server.isListening());
        QCOMPARE(newConnections.count(), 0);
    }

    // With descriptors to spare again, the connection waiting in the backlog comes through.
    QVERIFY(newConnections.wait(StationTest::c_eventuallyMs));
    QTcpSocket *first = server.nextPendingConnection();
    QVERIFY(first);
    QCOMPARE(first->state(), QAbstractSocket::ConnectedState);
    earlier->write("still here\n");
    QTRY_VERIFY_WITH_TIMEOUT(first->canReadLine(), StationTest::c_eventuallyMs);
    QCOMPARE(first->readLine(), QByteArray("still here\n"));

    QTcpSocket *socket = server.nextPendingConnection();
    QVERIFY(socket);
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    QVERIFY(newConnections.count() >= 1);

    socket->write("back\n");
    QCOMPARE(receiveLine(client), QByteArray("back\n"));
    ::close(client);

    // And later connections are accepted as before, with no error and no pause.
    QCOMPARE(errors.count(), 1);
    for (int i = 0; i < 3; ++i) {
        QTcpSocket *later = connectClient(server, this);
        QVERIFY(later);
        QVERIFY(server.nextPendingConnection());
        QCOMPARE(errors.count(), 1);
    }
    QVERIFY(server.isListening());
}

void TestTcpServer::acceptingResumesOnTheThreadTheServerMovedTo()
{
    // As the station's servers live: made on one thread, then moved with
    // their owner to a thread of its own, where they listen and accept.
    QThread worker;
    auto *owner = new QObject;
    auto *server = new DTcpServer(owner);
    std::atomic<int> errors { 0 };
    std::atomic<int> answered { 0 };
    connect(server, &DTcpServer::errorOccurred, server, [&] { ++errors; }, Qt::DirectConnection);
    connect(server, &DTcpServer::newConnection, server, [&, server] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            socket->write("back\n");
            ++answered;
        }
    });
    owner->moveToThread(&worker);
    connect(&worker, &QThread::finished, owner, &QObject::deleteLater);
    worker.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(server, [&] {
        if (server->listen(QHostAddress::LocalHost, 0))
            port = server->serverPort();
    }, Qt::BlockingQueuedConnection);
    QVERIFY(port != 0);

    // Both clients' descriptors are made while there are still some to make.
    const int first = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int second = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QVERIFY(first >= 0 && second >= 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto connectClient = [&](int client) {
        const int connected = ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        return connected == 0 || errno == EINPROGRESS;
    };
    {
        DescriptorExhaustion exhaustion;
        QVERIFY(exhaustion.isExhausted());
        QVERIFY(connectClient(first));
        QVERIFY(StationTest::waitUntil([&] { return errors >= 1; }));
        // This one comes while accepting pauses after the error: only the pause's end serves it.
        QVERIFY(connectClient(second));
    }

    // The pause after the error ends on the server's own thread, and the
    // connections that waited in the backlog are served.
    QCOMPARE(receiveLine(second), QByteArray("back\n"));
    QCOMPARE(receiveLine(first), QByteArray("back\n"));
    QCOMPARE(answered.load(), 2);
    ::close(first);
    ::close(second);
    worker.quit();
    QVERIFY(worker.wait(StationTest::c_eventuallyMs));
}

void TestTcpServer::peersNeverTakeTheLastDescriptors()
{
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QSignalSpy errors(&server, &DTcpServer::errorOccurred);
    QSignalSpy newConnections(&server, &DTcpServer::newConnection);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int clients[] = { ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0),
        ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) };
    QVERIFY(clients[0] >= 0 && clients[1] >= 0);

    {
        // One descriptor to spare beside the reserve: one peer gets it, the other is refused.
        DescriptorExhaustion exhaustion(DTcpServer::c_descriptorReserve + 1);
        QVERIFY(exhaustion.isExhausted());
        for (int client : clients) {
            const int connected = ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
            QVERIFY(connected == 0 || errno == EINPROGRESS);
        }
        QVERIFY(errors.wait(StationTest::c_eventuallyMs));
        QVERIFY2(errors.at(0).at(0).toString().contains(QLatin1String("descriptors")),
            qPrintable(errors.at(0).at(0).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), StationTest::c_eventuallyMs);
        QTcpSocket *taken = server.nextPendingConnection();
        QVERIFY(taken);
        QVERIFY(!server.hasPendingConnections());
        // The refused peer hears so at once, the other is served.
        int refused = -1;
        QVERIFY(StationTest::waitUntil([&] {
            for (int client : clients) {
                char byte = 0;
                if (::recv(client, &byte, 1, MSG_DONTWAIT) == 0)
                    refused = client;
            }
            return refused >= 0;
        }));
        taken->write("served\n");
        QCOMPARE(receiveLine(refused == clients[0] ? clients[1] : clients[0]), QByteArray("served\n"));

        // What the reserve is for: the process itself still opens files.
        const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY2(file >= 0, "a file opened beside the peers' connections");
        ::close(file);
        QVERIFY(server.isListening());
    }
    for (int client : clients)
        ::close(client);

    // With descriptors to spare again, peers are accepted once the pause is over.
    QVERIFY(connectClient(server, this));
    QVERIFY(server.nextPendingConnection());
}

void TestTcpServer::testBinding_data()
{
    QTest::addColumn<bool>("zeroPort");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("text"); // %1 stands for the probed port
    QTest::addColumn<QString>("logLine");

    QTest::newRow("port zero") << true << true << "api" << false << "Port cannot be zero" << QString();
    QTest::newRow("port zero needs no context") << true << false << "api" << false << "Port cannot be zero"
                                                << QString();
    QTest::newRow("null context") << false << false << "api" << false << "Internal error: null context"
                                  << "DTcpServer::testBinding: null context, cannot manage server lifecycle";
    QTest::newRow("free, default subject") << false << true << "" << true << "Port %1 is available" << QString();
    QTest::newRow("free, named subject") << false << true << "api server" << true << "Api server %1 is available"
                                         << QString();
}

void TestTcpServer::testBinding()
{
    QFETCH(bool, zeroPort);
    QFETCH(bool, withContext);
    QFETCH(QString, name);
    QFETCH(bool, success);
    QFETCH(QString, text);
    QFETCH(QString, logLine);

    const quint16 port = zeroPort ? 0 : StationTest::freeStationPort();
    QVERIFY(zeroPort || port != 0);
    QObject context;
    BindingReport report;
    StationTest::LogCapture log;
    DTcpServer::testBinding(port, withContext ? &context : nullptr, report.callback(), name);

    QCOMPARE(report.calls, 1);
    QCOMPARE(report.success, success);
    QCOMPARE(report.text, text.contains(QLatin1String("%1")) ? text.arg(port) : text);
    if (logLine.isEmpty()) {
        QVERIFY(!log.contains(QStringLiteral("testBinding")));
    } else {
        QCOMPARE(log.count(logLine), 1);
        QCOMPARE(log.linesContaining(logLine).at(0).type, QtCriticalMsg);
        QVERIFY(log.linesContaining(logLine).at(0).text.contains(QLatin1String("static")));
    }

    // The probe gave the port back at once.
    if (success) {
        QTcpServer again;
        QVERIFY2(again.listen(QHostAddress::Any, port), qPrintable(again.errorString()));
    }
}

void TestTcpServer::testBindingWithoutCallbackOnlyLogs()
{
    QObject context;
    StationTest::LogCapture log;
    DTcpServer::testBinding(StationTest::freeStationPort(), &context, DTcpServer::BindingCallback(), QStringLiteral("api"));
    QCOMPARE(log.count(QStringLiteral("DTcpServer::testBinding: no callback provided")), 1);
    QVERIFY(context.children().isEmpty());
}

void TestTcpServer::testBindingReportsABusyPort()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    QObject context;
    BindingReport report;
    DTcpServer::testBinding(holder.serverPort(), &context, report.callback(), QStringLiteral("api server"));

    QCOMPARE(report.calls, 1);
    QVERIFY(!report.success);
    const QString expectedStart = QStringLiteral("Cannot listen on api server %1: ").arg(holder.serverPort());
    QVERIFY2(report.text.startsWith(expectedStart), qPrintable(report.text));
    QVERIFY2(report.text.size() > expectedStart.size(), "the text ends with the reason");
    QVERIFY(holder.isListening());
}

void TestTcpServer::testBindingCallbackMayActOnTheAnswer_data()
{
    QTest::addColumn<bool>("portFree");
    QTest::addColumn<bool>("deleteContext");
    QTest::newRow("listens on the free port") << true << false;
    QTest::newRow("deletes the context, port free") << true << true;
    QTest::newRow("deletes the context, port busy") << false << true;
}

void TestTcpServer::testBindingCallbackMayActOnTheAnswer()
{
    QFETCH(bool, portFree);
    QFETCH(bool, deleteContext);

    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = portFree ? StationTest::freeStationPort() : holder.serverPort();
    QVERIFY(port != 0);

    auto *context = new QObject;
    QPointer<QObject> contextAlive(context);
    QTcpServer server;
    int calls = 0;
    bool listened = false;
    DTcpServer::testBinding(port, context, [&](bool success, const QString &) {
        ++calls;
        QCOMPARE(success, portFree);
        // What a caller told that the port is free does next: use it.
        if (success && !deleteContext)
            listened = server.listen(QHostAddress::Any, port);
        // A caller done with its probe may end the context, and the probe with it.
        if (deleteContext)
            delete context;
    }, QStringLiteral("api"));

    QCOMPARE(calls, 1);
    if (!deleteContext) {
        QVERIFY2(listened, qPrintable(server.errorString()));
        QCOMPARE(server.serverPort(), port);
        delete context;
    }
    QVERIFY(contextAlive.isNull());
    // The probe's deferred deletion finds nothing left to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_GUILESS_MAIN(TestTcpServer)
#include "tst_tcp_server.moc"
