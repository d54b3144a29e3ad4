// The HTTP API server's life: start, suspend and resume on a changed port,
// the refused stop and restart, a port already taken, an editor-only
// computer, the reachability check of another station, and TLS with client
// certificates. The worker lives on the test's thread; peers are raw
// sockets, Qt TLS sockets and curl on 127.0.0.1.

#include <comm/d_http_client.h>
#include "http_api_bench.h"
#include <test_support/log_capture.h>
#include <test_support/silent_tcp_host.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

using HttpApiTest::RawPeer;
using HttpApiTest::RecordingServer;

namespace {

// This GET asks for no "Connection: close", so a reader that waits for the end of the connection
// relies on the server closing it after its reply.
const QByteArray c_request = "GET /getStatus HTTP/1.1\r\nHost: station\r\n\r\n";

//! Whether a new connection to \a port is refused.
bool refuses(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Settled means connected or failed. If the wait runs out while the socket is still
    // connecting, the result below is false, so a port that gives no answer does not count as
    // refused.
    StationTest::waitUntil([&] {
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    });
    return socket.state() == QAbstractSocket::UnconnectedState
           && socket.error() == QAbstractSocket::ConnectionRefusedError;
}

//! One request on a new connection to \a port; the whole reply.
QByteArray request(quint16 port)
{
    RawPeer peer;
    // The marker is no HTTP reply, so the caller's comparison fails and shows the reason instead
    // of an empty text.
    if (!peer.connectTo(port))
        return "<not connected>";
    peer.write(c_request);
    peer.waitForClosed();
    return peer.received();
}

} // namespace

// One bench and one set of certificates serve all the tests, while each test makes its own server
// as a local object, gone before the next one begins. Qt Test calls init() before each data row,
// so a row starts from a reset bench and has to configure its services itself, before it uses the
// server.
class TestHttpServerLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void suspendAndResumeOnAChangedPort();
    void restartWhileListeningMovesToTheConfiguredPort();
    void refusedStopAndRestart_data();
    void refusedStopAndRestart();
    void portAlreadyTaken();
    void aTakenPortIsTriedAgainUntilItOpens();
    void aServerStoppedOnPurposeIsNotTriedAgain();
    void editorOnlyServesNothing();
    void noServerForADisabledService();
    void noApiClientWithoutItsService_data();
    void noApiClientWithoutItsService();
    void defaultPort_data();
    void defaultPort();

    void reachability_data();
    void reachability();
    void reachabilityIsBounded();

    void tlsServesOnlyAfterTheHandshake_data();
    void tlsServesOnlyAfterTheHandshake();
    void tlsPlainBytesAreNeverServed();

private:
    bool configureTlsServer(quint16 port);

    HttpApiTest::ServiceBench m_bench;
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
};

// If a check fails here, Qt Test runs none of the test functions, so they may use the bench and
// the certificates without testing them again.
void TestHttpServerLife::initTestCase()
{
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    QString error;
    QVERIFY2(m_bench.initialise(&error), qPrintable(error));
}

void TestHttpServerLife::init()
{
    QVERIFY(m_bench.reset());
}

bool TestHttpServerLife::configureTlsServer(quint16 port)
{
    return m_bench.configureMutualTlsServer(port, *m_certificates);
}

// --- Start, stop, restart

void TestHttpServerLife::suspendAndResumeOnAChangedPort()
{
    const quint16 first = HttpApiTest::freePort();
    QVERIFY(m_bench.configurePlainServer(first));
    RecordingServer server({}, false);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);
    server.sltStartServer();
    // The count is read without running the event loop, so sltStartServer() has to open the port
    // and send the signal before it returns.
    QCOMPARE(ready.count(), 1);
    // The number in callReply() counts the calls this server has answered. It runs on as 1, 2 and
    // 3 through the stop and the restart, which shows that one object served them all and that no
    // other call slipped in.
    QCOMPARE(request(first), RecordingServer::callReply(1));

    // A connection accepted before the stop finishes its exchange.
    RawPeer early;
    QVERIFY(early.connectTo(first));
    // A client can be connected while its connection still waits in the listener's backlog, where
    // closing the listener would drop it. Finding the server's socket by the client's local port
    // proves that it was accepted before the stop.
    QVERIFY(HttpApiTest::acceptedSocket(server, early.localPort()));

    StationTest::LogCapture log;
    server.sltStopServer();
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] sltStopServer() called")), 1);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] Calling m_server->close()")), 1);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] Server closed, isListening: false")), 1);
    // Counts the tagged lines of the whole stop, one more than the three texts checked above, so a
    // tagged line added to or removed from that path has to be reflected here.
    QCOMPARE(log.count(QStringLiteral("[-- AI --]")), 4);
    QVERIFY(refuses(first));

    early.write(c_request);
    QVERIFY(early.waitForClosed());
    QCOMPARE(early.received(), RecordingServer::callReply(2));

    // The services were configured on another port meanwhile.
    const quint16 second = HttpApiTest::freePort();
    // The stop has released the first port, so it could be handed out again. With equal ports the
    // checks below would prove no move.
    QVERIFY(second != first);
    QVERIFY(m_bench.configurePlainServer(second));
    log.clear();
    server.sltRestartServer();
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] sltRestartServer() called")), 1);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] Calling m_server->listen()")), 1);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] listen() succeeded")), 1);
    QCOMPARE(request(second), RecordingServer::callReply(3));
    QVERIFY(refuses(first));
    // A restart does not send sigServerReady: the one signal counted is still that of the first
    // start.
    QCOMPARE(ready.count(), 1);
}

// A restart without a stop, once the services name another port: the API
// answers on the new port and no longer on the old one. A move to a port
// another program holds leaves the API where it was.
void TestHttpServerLife::restartWhileListeningMovesToTheConfiguredPort()
{
    const quint16 first = HttpApiTest::freePort();
    QVERIFY(m_bench.configurePlainServer(first));
    RecordingServer server({}, false);
    server.sltStartServer();
    QCOMPARE(request(first), RecordingServer::callReply(1));

    const quint16 second = HttpApiTest::freePort();
    QVERIFY(second != first);
    QVERIFY(m_bench.configurePlainServer(second));
    StationTest::LogCapture log;
    server.sltRestartServer();
    QCOMPARE(log.count(QStringLiteral("The API server moves from port %1 to %2").arg(first).arg(second)), 1);
    QCOMPARE(request(second), RecordingServer::callReply(2));
    // sltStopServer() was never called, so the move itself has to close the old port.
    QVERIFY(refuses(first));

    // Port 0 lets the system pick a port, which the holder keeps until the end of the test. It
    // listens on all addresses, so the server cannot open the same port beside it.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    QVERIFY(m_bench.configurePlainServer(holder.serverPort()));
    log.clear();
    server.sltRestartServer();
    QCOMPARE(log.count(QStringLiteral("Failed to restart server on port %1").arg(holder.serverPort())), 1);
    QCOMPARE(log.count(QStringLiteral("The API server stays on port %1").arg(second)), 1);
    QCOMPARE(request(second), RecordingServer::callReply(3));
}

// Each row calls a slot that must change nothing. The column "listening" is both the state to set
// up and the state expected afterwards. The restart row leaves the configured port as it is and is
// refused; with a changed port the same call moves the server, as the test above shows.
void TestHttpServerLife::refusedStopAndRestart_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("line");

    const QString cannotStop = QStringLiteral("[ResultsServer] Server not listening or null, cannot stop");
    const QString cannotRestart = QStringLiteral("[ResultsServer] Server already listening or null, cannot restart");
    QTest::newRow("restart while listening") << false << true << true << cannotRestart;
    QTest::newRow("stop while stopped") << false << false << false << cannotStop;
    QTest::newRow("editor-only stop") << true << false << false << cannotStop;
    QTest::newRow("editor-only restart") << true << false << true << cannotRestart;
}

void TestHttpServerLife::refusedStopAndRestart()
{
    QFETCH(bool, editorOnly);
    QFETCH(bool, listening);
    QFETCH(bool, restart);
    QFETCH(QString, line);

    const quint16 port = HttpApiTest::freePort();
    QVERIFY(m_bench.configurePlainServer(port));
    RecordingServer server({}, editorOnly);
    if (listening)
        server.sltStartServer();

    // The capture begins after the optional start, whose own lines would otherwise be counted with
    // those of the refused call.
    StationTest::LogCapture log;
    if (restart)
        server.sltRestartServer();
    else
        server.sltStopServer();
    const QList<StationTest::LogCapture::Line> refused = log.linesContaining(line);
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused.first().text.contains(QStringLiteral("[-- AI --]")));
    // Closing and listening are both logged with this text, as the suspend test shows, so zero
    // means that neither was reached.
    QCOMPARE(log.count(QStringLiteral("Calling m_server")), 0);
    QCOMPARE(log.count(QStringLiteral("isListening: %1").arg(listening ? "true" : "false")), 1);
    if (listening)
        QCOMPARE(request(port), RecordingServer::callReply(1));
    else
        QVERIFY(refuses(port));
}

void TestHttpServerLife::portAlreadyTaken()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = holder.serverPort();
    QVERIFY(m_bench.configurePlainServer(port));
    RecordingServer server({}, false);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);

    StationTest::LogCapture log;
    server.sltStartServer();
    QCOMPARE(ready.count(), 0);
    const QList<StationTest::LogCapture::Line> lines = log.lines();
    // Here -1 means "not found". The loop keeps the last match of each text, and the checks after
    // it require both lines, the cause before the summary. With the cause at index 2 and the
    // summary at 3 they pass; with the summary first or missing they fail.
    int reason = -1;
    int failure = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).text.contains(QStringLiteral("[ResultsServer] DTcpServer error: \"Failed to start server: ")))
            reason = i;
        if (lines.at(i).text.contains(QStringLiteral("[ResultsServer] Failed to start server (error logged by DTcpServer)")))
            failure = i;
    }
    QVERIFY(reason >= 0);
    QVERIFY(failure > reason);

    // Still taken: the restart fails the same way.
    log.clear();
    server.sltRestartServer();
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] Failed to restart server on port %1").arg(port)), 1);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] listen() failed")), 1);

    // Once the port is free, a restart serves, although the start never did.
    holder.close();
    server.sltRestartServer();
    QCOMPARE(request(port), RecordingServer::callReply(1));
    // A retry that opened the port would have sent sigServerReady, so the count of 0 shows that
    // the explicit restart did it.
    QCOMPARE(ready.count(), 0);
}

namespace {

//! Parameters of a worker that tries a taken port again every 100 ms.
QVariantMap quickRetry()
{
    // The interval belongs in a nested map under "limits", not at the top level of the parameters.
    // It comes back as the last argument of sigListeningChanged, where the next test checks it.
    return { { QStringLiteral("limits"), QVariantMap { { InformationServerSettings::c_keyListenRetryMs, 100 } } } };
}

} // namespace

void TestHttpServerLife::aTakenPortIsTriedAgainUntilItOpens()
{
    // Pins the default interval. The test itself uses 100 ms, or four attempts would take 15
    // seconds.
    QCOMPARE(InformationServerSettings::c_defaultListenRetryMs, 5000);
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = holder.serverPort();
    QVERIFY(m_bench.configurePlainServer(port));
    RecordingServer server(quickRetry(), false);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);
    QSignalSpy listening(&server, &ResultsServer::sigListeningChanged);

    StationTest::LogCapture log;
    server.sltStartServer();
    QCOMPARE(ready.count(), 0);
    // Tried again and again, the reason given each time, logged once.
    QVERIFY(StationTest::waitUntil([&] { return listening.count() >= 4; }));
    // QSignalSpy is a list, and qAsConst() keeps the range loop from detaching it. Each entry is
    // one failed attempt: not listening, the port, the reason and the retry interval.
    for (const QList<QVariant> &attempt : qAsConst(listening)) {
        QCOMPARE(attempt.at(0).toBool(), false);
        QCOMPARE(attempt.at(1).toInt(), int(port));
        QVERIFY2(attempt.at(2).toString().contains(QStringLiteral("Failed to start server")), qPrintable(attempt.at(2).toString()));
        QCOMPARE(attempt.at(3).toInt(), 100);
    }
    // At least four attempts have failed by now, yet each line stands once: a repeated failure is
    // signalled again but not logged again.
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] DTcpServer error")), 1);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] Failed to start server")), 1);

    // Free again: the API is served, and it is said once.
    holder.close();
    // No event runs between closing the holder and this wait, so the signal cannot be missed.
    // Unlike a restart, a retry that succeeds does send sigServerReady.
    QVERIFY(ready.wait(StationTest::c_eventuallyMs));
    QCOMPARE(listening.last().at(0).toBool(), true);
    QCOMPARE(request(port), RecordingServer::callReply(1));
    QCOMPARE(log.count(QStringLiteral("Listening on port %1 for the API server after").arg(port)), 1);
}

void TestHttpServerLife::aServerStoppedOnPurposeIsNotTriedAgain()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = holder.serverPort();
    QVERIFY(m_bench.configurePlainServer(port));
    RecordingServer server(quickRetry(), false);
    QSignalSpy listening(&server, &ResultsServer::sigListeningChanged);
    server.sltStartServer();
    // Two signals mean that the first attempt and a retry have both failed, so the stop meets a
    // server that is busy retrying.
    QVERIFY(StationTest::waitUntil([&] { return listening.count() >= 2; }));

    // Stopped while it tries (a service being configured): it no longer does.
    server.sltStopServer();
    holder.close();
    // This check passes by running out of time: for 500 ms, five retry intervals, no connection
    // may succeed. The holder is closed, so a retry still pending would open the port within that
    // time.
    QVERIFY(!StationTest::waitUntil([&] { return !refuses(port); }, 5 * 100));
    // A restart listens again.
    server.sltRestartServer();
    QCOMPARE(request(port), RecordingServer::callReply(1));
}

void TestHttpServerLife::editorOnlyServesNothing()
{
    const quint16 port = HttpApiTest::freePort();
    QVERIFY(m_bench.configurePlainServer(port));
    RecordingServer server({}, true);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);
    server.sltStartServer();
    QCOMPARE(ready.count(), 0);
    QVERIFY(server.findChildren<QTcpServer *>().isEmpty());
    QVERIFY(refuses(port));

    // Its client side still works.
    QTcpServer target;
    QVERIFY(target.listen(QHostAddress::LocalHost, 0));
    server.sltSetClientOverridePath(m_bench.writeFile(
        QStringLiteral("client.json"), {{"customizeService", true}, {"tlsMode", 0}, {"port", target.serverPort()}}));
    QSignalSpy status(&server, &ResultsServer::sigSendTargetStatus);
    server.sltCheckTargetIp(QStringLiteral("127.0.0.1"));
    // The signal is counted right after the call, so sltCheckTargetIp() has to block until it
    // knows the answer and report it before it returns.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toBool(), true);
    QVERIFY(server.createApiClient());
    // The server is the client's parent, so Qt deletes the client with it and the test has nothing
    // to free.
    QCOMPARE(server.createApiClient()->parent(), &server);
}

void TestHttpServerLife::noServerForADisabledService()
{
    QVERIFY(m_bench.writeServiceFile(QStringLiteral("api_server"), {{"enabled", false}}));
    // The capture has to begin before the constructor, because the error is logged there and not
    // by sltStartServer().
    StationTest::LogCapture log;
    ResultsServer server({}, false, nullptr);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] ERROR: The API server could not be created")), 1);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);
    server.sltStartServer();
    QCOMPARE(ready.count(), 0);
    QCOMPARE(ResultsServerTestAccess::routeCount(server), 0);
}

void TestHttpServerLife::noApiClientWithoutItsService_data()
{
    QTest::addColumn<QVariantMap>("service");
    QTest::newRow("switched off") << QVariantMap{{"enabled", false}};
}

void TestHttpServerLife::noApiClientWithoutItsService()
{
    QFETCH(QVariantMap, service);
    // Rather no client than one without the service's settings: nothing may leave in the clear.
    QVERIFY(m_bench.writeServiceFile(QStringLiteral("api_client"), service));
    ResultsServer server({}, true, nullptr);
    StationTest::LogCapture log;
    QVERIFY(!server.createApiClient());
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] ERROR: createHttpClient failed")), 1);
    // The failed call may leave no half-made client behind among the server's children.
    QCOMPARE(server.findChildren<DHttpClient *>().size(), 0);
}

// Port 0 is a case of its own: handed on to listen() as it is, it would make the system choose a
// port that no client knows. A port of 0 and a missing one both have to end at 8080.
void TestHttpServerLife::defaultPort_data()
{
    QTest::addColumn<QVariantMap>("service");

    QTest::newRow("port 0") << QVariantMap{{"customizeService", true}, {"tlsMode", 0}, {"port", 0}};
    QTest::newRow("no port") << QVariantMap{{"customizeService", true}, {"tlsMode", 0}};
}

void TestHttpServerLife::defaultPort()
{
    QFETCH(QVariantMap, service);

    {
        // The probe has a block of its own so that its destructor frees port 8080 before the
        // server tries it. Without the block the test would hold the port against itself.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::Any, 8080))
            QSKIP("port 8080 is used by another program on this machine");
    }
    QVERIFY(m_bench.writeServiceFile(QStringLiteral("api_server"), service));
    RecordingServer server({}, false);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);
    server.sltStartServer();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(request(8080), RecordingServer::callReply(1));
}

// --- Reachability of another station

void TestHttpServerLife::reachability_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("override");
    // The number of status signals expected: none for an empty address, one for each other row,
    // with the value of the column "listening".
    QTest::addColumn<int>("reports");

    QTest::newRow("empty address") << QString() << true << true << 0;
    QTest::newRow("listening port, override file") << "127.0.0.1" << true << true << 1;
    QTest::newRow("listening port, service file") << "127.0.0.1" << true << false << 1;
    QTest::newRow("closed port") << "127.0.0.1" << false << true << 1;
}

void TestHttpServerLife::reachability()
{
    QFETCH(QString, target);
    QFETCH(bool, listening);
    QFETCH(bool, override);
    QFETCH(int, reports);

    // The closed-port row listens first too. That yields a real port number, and closing it again
    // makes sure that the connection is refused.
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
    const quint16 port = peer.serverPort();
    if (!listening)
        peer.close();
    const QVariantMap client{{"customizeService", true}, {"tlsMode", 0}, {"port", port}};
    ResultsServer server({}, true, nullptr);
    // Each row writes just one of the two sources, which shows that either is enough to give the
    // check its port.
    if (override)
        server.sltSetClientOverridePath(m_bench.writeFile(QStringLiteral("client.json"), client));
    else
        QVERIFY(m_bench.writeServiceFile(QStringLiteral("api_client"), client));

    QSignalSpy status(&server, &ResultsServer::sigSendTargetStatus);
    server.sltCheckTargetIp(target);
    QCOMPARE(status.count(), reports);
    if (reports)
        QCOMPARE(status.first().first().toBool(), listening);
}

void TestHttpServerLife::reachabilityIsBounded()
{
    // A host whose handshakes never complete: the check gives up after its 3000 ms.
    StationTest::SilentTcpHost host;
    // Once the host is filled, a connection attempt gets neither an answer nor a refusal, so the
    // check's own timeout has to end it.
    QVERIFY(host.fill());
    ResultsServer server({}, true, nullptr);
    server.sltSetClientOverridePath(m_bench.writeFile(
        QStringLiteral("client.json"), {{"customizeService", true}, {"tlsMode", 0}, {"port", host.port()}}));
    QSignalSpy status(&server, &ResultsServer::sigSendTargetStatus);
    QElapsedTimer elapsed;
    elapsed.start();
    server.sltCheckTargetIp(QStringLiteral("127.0.0.1"));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toBool(), false);
    // The lower bound tells a timeout from a quick failure: 2995 ms passes, a refusal after 2 ms
    // does not. The 100 ms below 3000 leave room for a timer that fires a little early.
    QVERIFY2(elapsed.elapsed() >= 2900, qPrintable(QString::number(elapsed.elapsed())));
}

// --- TLS

void TestHttpServerLife::tlsServesOnlyAfterTheHandshake_data()
{
    QTest::addColumn<bool>("clientCertificate");
    QTest::addColumn<bool>("served");

    QTest::newRow("curl with the station's client certificate") << true << true;
    QTest::newRow("curl without a client certificate") << false << false;
}

void TestHttpServerLife::tlsServesOnlyAfterTheHandshake()
{
    QFETCH(bool, clientCertificate);
    QFETCH(bool, served);

    const quint16 port = HttpApiTest::freePort();
    QVERIFY(configureTlsServer(port));
    RecordingServer server({}, false);
    QSignalSpy ready(&server, &ResultsServer::sigServerReady);
    server.sltStartServer();
    QCOMPARE(ready.count(), 1);

    // Both rows trust the authority that signed the server's certificate, so they differ in
    // nothing but the client certificate.
    QStringList arguments{QStringLiteral("--cacert"), m_certificates->caCertificatePath()};
    if (clientCertificate)
        arguments << QStringLiteral("--cert") << m_certificates->client().certificatePath << QStringLiteral("--key")
                  << m_certificates->client().keyPath;
    // The query gives the recorded call something to compare: "?x=1" has to arrive as the key x
    // with the text "1".
    arguments << QStringLiteral("https://127.0.0.1:%1/getStatus?x=1").arg(port);
    int exitCode = -1;
    QByteArray errors;
    const QByteArray output = HttpApiTest::runCurl(arguments, &exitCode, &errors);
    if (served) {
        QVERIFY2(exitCode == 0, errors.constData());
        QCOMPARE(output, RecordingServer::callReply(1));
        QCOMPARE(server.calls, (QList<QVariantMap>{{{"x", "1"}}}));
    } else {
        QVERIFY(exitCode != 0);
        // A failing exit code does not rule out that a reply was sent, so the output and the
        // recorded calls are checked as well.
        QVERIFY(!output.startsWith("HTTP/"));
        QVERIFY(server.calls.isEmpty());
    }
}

void TestHttpServerLife::tlsPlainBytesAreNeverServed()
{
    const quint16 port = HttpApiTest::freePort();
    QVERIFY(configureTlsServer(port));
    RecordingServer server({}, false);
    server.sltStartServer();

    // A request in clear is no handshake: the connection is dropped unserved.
    RawPeer plain;
    QVERIFY(plain.connectTo(port));
    plain.write(c_request);
    QVERIFY(plain.waitForClosed());
    QVERIFY(!plain.received().startsWith("HTTP/"));
    QVERIFY(server.calls.isEmpty());

    // A TLS client is handed to the worker once its handshake is done, and
    // served on the same connection.
    QSslSocket tls;
    tls.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    QByteArray received;
    // Connected before the connection is opened, so that what arrives while the waits below run
    // the event loop is collected too.
    connect(&tls, &QSslSocket::readyRead, this, [&] { received += tls.readAll(); });
    tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    QVERIFY(StationTest::waitUntil([&] { return tls.isEncrypted(); }));
    // The client's local port identifies the server's end of this connection. The cast gives null
    // both when no such socket is found and when it is not a TLS socket.
    auto *accepted = qobject_cast<QSslSocket *>(HttpApiTest::acceptedSocket(server, tls.localPort()));
    QVERIFY(accepted);
    // The client may finish its side first; the server's follows.
    QVERIFY(StationTest::waitUntil([&] { return accepted->isEncrypted(); }));
    // A finished handshake alone is no call; the server records one when a request has come in.
    QVERIFY(server.calls.isEmpty());
    tls.write(c_request);
    QVERIFY(StationTest::waitUntil([&] { return tls.state() == QAbstractSocket::UnconnectedState; }));
    QCOMPARE(received, RecordingServer::callReply(1));
}

// The sockets need the event loop of an application object, but no GUI. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHttpServerLife)
#include "tst_http_server_life.moc"
