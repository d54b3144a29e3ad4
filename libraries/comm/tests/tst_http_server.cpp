/*
 * Runs a live DHttpServer on loopback ports and checks the exact bytes, signals, counters and log
 * lines it produces. Before a test runs, init() puts a fresh server with a GET /test route on a
 * port the system picks; tests that need other settings build a server of their own. Requests come
 * from exchange() for one complete conversation, from OpenClient for connections held open side by
 * side, and from external programs as independent peers. The server lives in the test's own
 * thread, so a wait for its answer has to let events run, as waitUntil() does. Expected answers
 * are built by jsonResponse() and errorResponse() and compared byte for byte.
 */
#include <comm/d_http_server.h>

#include <test_support/log_capture.h>
#include <test_support/sanitizer_build.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using StationTest::c_eventuallyMs;
using StationTest::waitUntil;

namespace {

//! What a client read from the server up to the close, cut into its parts.
struct Reply
{
    QByteArray raw;
    // Set when the client socket reports the disconnect. Tests check it before they look at the
    // content, since a raw value taken without it may be cut short by the wait's time limit.
    bool closed = false;

    QByteArray statusLine() const { return raw.left(raw.indexOf("\r\n")); }
    // The second word of the status line: "HTTP/1.1 404 Not Found" gives 404. A missing or
    // non-numeric word gives 0.
    int statusCode() const { return statusLine().split(' ').value(1).toInt(); }
    QByteArray head() const { return raw.left(raw.indexOf("\r\n\r\n")); }
    QByteArray body() const
    {
        const int end = raw.indexOf("\r\n\r\n");
        // The four bytes of the blank-line separator are skipped. Without a separator there is no
        // body yet, and the check keeps -1 from being used as a position.
        return end < 0 ? QByteArray() : raw.mid(end + 4);
    }
    // Names are compared without regard to case and the first match wins. Splitting at LF leaves a
    // CR at the end of a line, which trimmed() removes together with the space after the colon;
    // the status line is passed over because it holds no colon.
    QByteArray header(const QByteArray &name) const
    {
        const QList<QByteArray> lines = head().split('\n');
        for (const QByteArray &line : lines) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
};

//! The exact bytes of a response with a JSON body.
QByteArray jsonResponse(const QByteArray &statusLine, const QVariantMap &body)
{
    // toJson() writes the indented form with sorted keys and a final line feed, so the expected
    // text does not depend on the order in which a test lists its entries. Content-Length is taken
    // from these encoded bytes, not from a count of characters.
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(body)).toJson();
    return statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size())
        + "\r\nConnection: close\r\n\r\n" + json;
}

// The reason phrase appears twice, in the status line and as "error" in the body, and the code as
// a number under "statusCode". For 404 and "Not Found" the body comes to 52 bytes, which routes()
// checks as a plain number.
QByteArray errorResponse(int statusCode, const QByteArray &reason)
{
    return jsonResponse("HTTP/1.1 " + QByteArray::number(statusCode) + ' ' + reason,
        {{"error", QString::fromLatin1(reason)}, {"statusCode", statusCode}});
}

/*!
 * Writes \a parts to \a socket once it is connected, each from its own
 * single-shot timer \a gapMs after the previous one, so that the server
 * reads them separately; collects what arrives until the server closes.
 */
Reply exchange(QTcpSocket &socket, const QList<QByteArray> &parts, int gapMs = 40)
{
    Reply reply;
    // The slots write into the local reply, so the function has to stay in its waits while the
    // conversation runs. Reading as data arrives also keeps the receive buffer from filling up.
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { reply.raw += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&] {
        // Whatever is still buffered is taken before closed is set; a waiter that sees closed
        // therefore finds raw complete.
        reply.raw += socket.readAll();
        reply.closed = true;
    });
    // Sends one part and schedules the next, so the parts go out in order. With two parts, index 0
    // and 1 are written and the call with index 2 ends the chain. The state check ends it early
    // once the server has closed, so the remaining parts are dropped instead of being written to a
    // dead socket.
    std::function<void(int)> sendFrom = [&](int index) {
        if (index >= parts.size() || socket.state() != QAbstractSocket::ConnectedState)
            return;
        socket.write(parts.at(index));
        // Flushing hands the part to the system now; otherwise it could stay in the socket's
        // buffer and leave together with the next one.
        socket.flush();
        QTimer::singleShot(gapMs, &socket, [&sendFrom, index] { sendFrom(index + 1); });
    };
    // The second condition covers a server that accepts and closes before this wait looks again:
    // the state is then no longer connected, but the exchange is over.
    if (waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || reply.closed; }))
        sendFrom(0);
    // A server that never closes ends this wait by its time limit, and the caller gets a reply
    // with closed still false.
    waitUntil([&] { return reply.closed; });
    return reply;
}

// The socket lives only for this call, so the client side is gone when the reply is returned. Use
// the overload above when the socket needs its own setup, as tlsExchange() does.
Reply exchange(quint16 port, const QList<QByteArray> &parts, int gapMs = 40)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return exchange(socket, parts, gapMs);
}

//! Runs an independent client to its end within the common bound; its standard output.
QByteArray runClient(const QString &program, const QStringList &arguments, const QByteArray &input = {},
    int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // On a failed start exitCode is left untouched. Callers set it to -1 beforehand, so their
    // comparison with 0 still fails.
    if (!process.waitForStarted(c_eventuallyMs)) {
        qWarning() << program << "did not start:" << process.errorString();
        return QByteArray();
    }
    if (!input.isEmpty())
        process.write(input);
    // Closing standard input gives the program its end of file; a client that reads its input to
    // the end would otherwise wait for more.
    process.closeWriteChannel();
    QByteArray output;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { output += process.readAllStandardOutput(); });
    // waitForFinished() is not used here because it would block the event loop, and the server
    // that has to answer this client depends on that loop.
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; });
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    // Picks up what arrived after the last readyRead signal was handled.
    output += process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        qInfo().noquote() << program << "wrote:" << QString::fromLocal8Bit(errors).trimmed();
    // A program that was killed at the time limit or that crashed is reported as -1, so it can't
    // be taken for one that ended with code 0.
    if (exitCode)
        *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return output;
}

//! The peak resident memory of this process since the last resetPeakMemory(), in KiB.
qint64 peakMemoryKiB()
{
    // The figure comes from the kernel's own accounting on Linux. On a system without this file
    // the result is -1, which the caller rejects by asking for a value above 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From a line such as "VmHWM:     5120 kB" the first six characters are cut off, the rest
        // is trimmed and the first word, 5120, is the result.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

//! Sets the peak resident memory back to the current one; false where the system does not allow it.
bool resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

DHttpServer::RequestHandler answer(const QVariantMap &result)
{
    // The map is captured by value, so the handler stays valid after the caller's map is gone and
    // gives the same answer on each request.
    return [result](const QString &, const QString &, const QVariantMap &, const QByteArray &) { return result; };
}

//! A handler that counts its calls in \a calls and answers an empty map.
DHttpServer::RequestHandler countCalls(int *calls)
{
    // Only the pointer is stored. The counter has to stay alive for as long as the server can
    // still receive a request.
    return [calls](const QString &, const QString &, const QVariantMap &, const QByteArray &) {
        ++*calls;
        return QVariantMap();
    };
}

/*!
 * Connects \a client to \a port and sends \a bytes, a request that is not
 * complete; returns once the server has read them, so that a connection
 * stands open on the server. \a closed is set when the server closes.
 */
bool openIncompleteRequest(QTcpSocket &client, quint16 port, const QByteArray &bytes, bool &closed)
{
    // The capture has to stand before the bytes are sent, because the log line it waits for is the
    // only sign here that the server has read them. The client's own state shows no more than that
    // they were sent.
    StationTest::LogCapture log;
    QObject::connect(&client, &QTcpSocket::disconnected, &client, [&closed] { closed = true; });
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }))
        return false;
    client.write(bytes);
    return waitUntil([&] { return log.contains("[DHttpConnection] Read"); });
}

// On the wire "n" comes before "ok", since both the map and the JSON object sort their keys.
const QVariantMap c_testAnswer{{"ok", true}, {"n", 2}};

/*!
 * A client that connects to the server, plain or over TLS with \a tls, and
 * sends \a first once it can; more follows with send(). What the server
 * answers is collected in reply until it closes.
 */
class OpenClient
{
public:
    // Returns at once; connecting, the handshake and the first send happen later from the event
    // loop. The slots hold this, so an object must keep its address, which is why OpenClients
    // stores pointers: a growing vector moves those and leaves the clients in place.
    OpenClient(quint16 port, const QByteArray &first, const QSslConfiguration &tls = {})
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { reply.raw += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
            reply.raw += m_socket.readAll();
            reply.closed = true;
        });
        // first is captured by copy because this runs after the constructor has returned and the
        // caller's bytes may be gone.
        const auto sendFirst = [this, first] {
            m_open = true;
            send(first);
        };
        // A default-built configuration is null and selects plain TCP. A QSslSocket opened with
        // connectToHost() behaves like an ordinary TCP socket, so one member serves both cases.
        if (tls.isNull()) {
            QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, sendFirst);
            m_socket.connectToHost(QHostAddress::LocalHost, port);
        } else {
            QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket, sendFirst);
            m_socket.setSslConfiguration(tls);
            m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("localhost"));
        }
    }

    //! Whether the connection is up (with TLS: encrypted) and \a first was sent.
    bool isOpen() const { return m_open; }
    void send(const QByteArray &bytes)
    {
        // An empty array makes a silent peer: the connection opens and nothing is ever written on
        // it.
        if (!bytes.isEmpty()) {
            m_socket.write(bytes);
            m_socket.flush();
        }
    }
    void leave() { m_socket.disconnectFromHost(); }

    // Declared before m_socket on purpose: members are destroyed in reverse order, so if the
    // socket still signals a disconnect while it is destroyed, the slot finds a live reply.
    Reply reply;

private:
    QSslSocket m_socket;
    bool m_open = false;
};

using OpenClients = std::vector<std::unique_ptr<OpenClient>>;

bool allOpen(const OpenClients &clients)
{
    return std::all_of(clients.cbegin(), clients.cend(), [](const auto &client) { return client->isOpen(); });
}

bool allClosed(const OpenClients &clients)
{
    return std::all_of(clients.cbegin(), clients.cend(), [](const auto &client) { return client->reply.closed; });
}

//! The most connections \a server had open at a time, looked at on each request and whenever asked.
struct ConnectionWatch
{
    int peak = 0;
    const DHttpServer *server = nullptr;

    void attach(DHttpServer &watched, QObject *context)
    {
        server = &watched;
        // The slot holds the watch's address, so the watch must not move and must stay alive while
        // requests can still arrive. context only decides when the connection is dropped and in
        // which thread the slot runs.
        QObject::connect(&watched, &DHttpServer::requestReceived, context, [this] { look(); });
    }
    // attach() has to come first, as server is used without a check for null.
    int look()
    {
        peak = std::max(peak, server->connectionCount());
        return server->connectionCount();
    }
};

//! Starts curl on \a url, bounded in time, writing the body of the answer to its standard output.
std::unique_ptr<QProcess> startCurl(const QString &url)
{
    auto curl = std::make_unique<QProcess>();
    curl->start("curl", {"--silent", "--show-error", "--max-time", "20", url});
    return curl;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data supplies the rows for the slot named before the suffix, and init() and cleanup() run
// around each row, so no state of m_server carries over from one row to the next.
class TestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The response on the wire.
    void exactResponse();
    void pythonClientReadsResponse();
    void curlPostsBody();

    // Routes and what a handler gets.
    void routes_data();
    void routes();
    void handlerSeesRequest_data();
    void handlerSeesRequest();
    void chunkedBodyIsNotRead();
    void expectContinueGetsNoInterimAnswer_data();
    void expectContinueGetsNoInterimAnswer();
    void reservedKeys_data();
    void reservedKeys();

    // Answers of the connection itself.
    void malformedRequestLine_data();
    void malformedRequestLine();
    void incompleteRequestTimesOut_data();
    void incompleteRequestTimesOut();
    void timeoutIsFixedAtAcceptance();

    // Bounds on what a peer may send.
    void defaults();
    void headerBlockBound_data();
    void headerBlockBound();
    void declaredBodyBound_data();
    void declaredBodyBound();
    void memoryStaysFlatWhileStreaming_data();
    void memoryStaysFlatWhileStreaming();
    void peerStillSendingReadsTheAnswer_data();
    void peerStillSendingReadsTheAnswer();

    // The limit on open connections.
    void connectionMaximumHoldsFurtherClientsBack_data();
    void connectionMaximumHoldsFurtherClientsBack();
    void curlClientsWaitTheirTurn();
    void silentPeersHoldNoPlaceLongerThanTheTimeout();
    void peerLeavingWhileItWaitsGivesUpItsTurn();
    void raisingTheMaximumServesWaitingClients();
    void waitingRequestIsServedBeforeItsTimerCanFire();

    // Lifecycle.
    void listenReportsChosenPort();
    void listenTwiceIsRefused();
    void listenOnTakenPortFails();
    void closeWithoutListening();
    void closeDropsOpenConnectionAndListensAgain();
    void destructionDropsOpenConnection();
    void handlerMayCloseOrDeleteServer_data();
    void handlerMayCloseOrDeleteServer();

    // TLS.
    void tlsClientsGetSameAnswer();
    void plainClientOnTlsPortReachesNoHandler();
    void tlsConfigurationAppliesAtNextListen();
    void handshakeCompletedAfterCloseIsLetGo();

private:
    quint16 listen(DHttpServer &server);
    Reply tlsExchange(quint16 port, const QByteArray &request);

    // Made by init() and dropped by cleanup(). A test may reset it earlier, as
    // destructionDropsOpenConnection() does.
    std::unique_ptr<DHttpServer> m_server;
    // The port from init(). It is not updated when a test closes m_server and listens again; such
    // a test has to use the value that listen() returns.
    quint16 m_port = 0;
    // Made once in initTestCase() and shared by the TLS tests, for the server's identity as well
    // as the client's.
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
};

// Listens on loopback with port 0, so the system picks a free one and parallel runs don't collide.
// 0 is returned on failure, which is unambiguous because it is never a port one can connect to.
quint16 TestHttpServer::listen(DHttpServer &server)
{
    // The spy has to be in place before listen(), which emits the signal before it returns. Asking
    // for exactly one emission makes each caller check the signal as well.
    QSignalSpy started(&server, &DHttpServer::serverStarted);
    if (!server.listen(QHostAddress::LocalHost, 0) || started.count() != 1)
        return 0;
    return quint16(started.at(0).at(0).value<ushort>());
}

void TestHttpServer::initTestCase()
{
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    // When this fails, Qt Test runs none of the test functions, so they may use the certificates
    // without checking them again.
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
}

void TestHttpServer::init()
{
    m_server = std::make_unique<DHttpServer>();
    m_server->registerRoute("GET", "/test", answer(c_testAnswer));
    m_port = listen(*m_server);
    QVERIFY(m_port != 0);
}

void TestHttpServer::cleanup()
{
    // Destroying the server here also ends connections a test left open. After a test that has
    // already reset the pointer this does nothing.
    m_server.reset();
}

void TestHttpServer::exactResponse()
{
    const Reply reply = exchange(m_port, {"GET /test HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
    QVERIFY(reply.closed);
    // Written out by hand, not built with jsonResponse(): this ties the JSON layout to literal
    // text, so a mistake shared by the helper and the server would show up here. The body has 31
    // bytes, which has to be the Content-Length.
    const QByteArray body = "{\n    \"n\": 2,\n    \"ok\": true\n}\n";
    QCOMPARE(reply.raw,
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body);
}

void TestHttpServer::pythonClientReadsResponse()
{
    // The script prints one line for the status, reason and Connection header and one with the
    // parsed body, keys sorted. The body goes through a real JSON parser, so this checks its
    // meaning while exactResponse() checks its bytes.
    const QString script = QStringLiteral(
        "import http.client, json, sys\n"
        "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=20)\n"
        "c.request('GET', '/test')\n"
        "r = c.getresponse()\n"
        "print(r.status, r.reason, r.getheader('Connection'), sep='|')\n"
        "print(json.dumps(json.loads(r.read()), sort_keys=True))\n");
    int exitCode = -1;
    const QByteArray output = runClient("python3", {"-c", script, QString::number(m_port)}, {}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(output, QByteArray("200|OK|close\n{\"n\": 2, \"ok\": true}\n"));
}

void TestHttpServer::curlPostsBody()
{
    QVariantMap seen;
    // Registered as "post" while curl sends POST, so the route is found only if the method is
    // matched without regard to case. The handler echoes the body with a suffix, which proves that
    // the answer was made from what arrived.
    m_server->registerRoute("post", "/echo", [&](const QString &method, const QString &path,
                                                 const QVariantMap &headers, const QByteArray &body) {
        seen = {{"method", method}, {"path", path}, {"type", headers.value("content-type")}};
        return QVariantMap{{"_rawBody", QByteArray(body + " back")}, {"_contentType", "text/plain"}, {"_statusCode", 201}};
    });
    int exitCode = -1;
    // With -i curl puts the response head in front of the body on its standard output, so the
    // output can be parsed as a Reply below. Sending data makes curl choose POST by itself.
    const QByteArray output = runClient("curl",
        {"-sS", "-i", "--max-time", "20", "-H", "Content-Type: text/plain", "--data-binary", "hello",
            QStringLiteral("http://127.0.0.1:%1/echo").arg(m_port)},
        {}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(seen, (QVariantMap{{"method", "POST"}, {"path", "/echo"}, {"type", "text/plain"}}));
    const Reply reply{output, true};
    QCOMPARE(reply.statusLine(), QByteArray("HTTP/1.1 201 Created"));
    QCOMPARE(reply.header("content-type"), QByteArray("text/plain"));
    QCOMPARE(reply.body(), QByteArray("hello back"));
}

void TestHttpServer::routes_data()
{
    // setup names what is changed on top of the plain GET /test route: a default handler, a second
    // registration, an empty handler or a cleared table. answeredBy is the value the winning
    // handler puts under "by", and is empty for the 404 rows.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QString>("answeredBy");

    QTest::newRow("method registered in lower case") << "" << QByteArray("GET /test HTTP/1.1") << 200 << "route";
    QTest::newRow("method requested in lower case") << "" << QByteArray("get /test HTTP/1.1") << 200 << "route";
    QTest::newRow("no protocol version") << "" << QByteArray("GET /test") << 200 << "route";
    QTest::newRow("path differs in case") << "" << QByteArray("GET /Test HTTP/1.1") << 404 << "";
    // The path is matched as sent, query included: "/test?x=1" is not "/test" and gives 404, or
    // goes to the default handler if there is one, as the next row shows.
    QTest::newRow("query, no default") << "" << QByteArray("GET /test?x=1 HTTP/1.1") << 404 << "";
    QTest::newRow("query, default set") << "default" << QByteArray("GET /test?x=1 HTTP/1.1") << 200 << "default";
    QTest::newRow("registered twice") << "twice" << QByteArray("GET /test HTTP/1.1") << 200 << "second";
    // The route is found although it has no handler to call, so the search ends there with 404 and
    // does not fall back to the default.
    QTest::newRow("empty handler beats default") << "empty" << QByteArray("GET /test HTTP/1.1") << 404 << "";
    QTest::newRow("after clearRoutes") << "cleared" << QByteArray("GET /test HTTP/1.1") << 404 << "";
}

void TestHttpServer::routes()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, requestLine);
    QFETCH(int, statusCode);
    QFETCH(QString, answeredBy);

    // Removes the route from init(), so that the handler identified by "route" is the one that can
    // answer.
    m_server->clearRoutes();
    m_server->registerRoute("get", "/test", answer({{"by", "route"}}));
    if (setup == "default" || setup == "empty" || setup == "cleared")
        m_server->setDefaultHandler(answer({{"by", "default"}}));
    if (setup == "twice")
        m_server->registerRoute("GET", "/test", answer({{"by", "second"}}));
    if (setup == "empty")
        m_server->registerRoute("GET", "/test", DHttpServer::RequestHandler());
    // The default handler was set above, yet this row expects 404: clearRoutes() drops that
    // handler along with the routes.
    if (setup == "cleared")
        m_server->clearRoutes();

    QSignalSpy received(m_server.get(), &DHttpServer::requestReceived);
    QSignalSpy completed(m_server.get(), &DHttpServer::requestCompleted);
    const Reply reply = exchange(m_port, {requestLine + "\r\nHost: x\r\n\r\n"});
    QVERIFY(reply.closed);

    const QList<QByteArray> fields = requestLine.split(' ');
    // The signals carry the method in upper case, whatever the client sent, but the path unchanged
    // with its query.
    const QString method = QString::fromLatin1(fields.at(0)).toUpper();
    const QString path = QString::fromLatin1(fields.at(1));
    if (statusCode == 404) {
        QCOMPARE(reply.raw, errorResponse(404, "Not Found"));
        QCOMPARE(reply.body().size(), 52);
    } else {
        QCOMPARE(reply.raw, jsonResponse("HTTP/1.1 200 OK", {{"by", answeredBy}}));
    }
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0), (QVariantList{method, path, "127.0.0.1"}));
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0), (QVariantList{method, path, statusCode}));
    QCOMPARE(m_server->totalRequests(), qint64(1));
    // A 404 is a completed request: it is counted in totalRequests() and emits both signals, but
    // it is not an error of the server.
    QCOMPARE(m_server->totalErrors(), qint64(0));
}

void TestHttpServer::handlerSeesRequest_data()
{
    // Holds one case for each header rule: padding around a value, a repeated name in different
    // case, a line without a colon and a line that starts with one. The target contains an escape
    // and a query to show that neither is touched.
    const QByteArray head = "post /a%20b?q=1 HTTP/1.1\r\n"
                            "X-Token:   abc  \r\n"
                            "X-A: first\r\n"
                            "a line without colon\r\n"
                            ": starts with a colon\r\n"
                            "x-a: second\r\n"
                            "Content-Length: 10\r\n"
                            "\r\n";
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::newRow("one write") << QList<QByteArray>{head + "0123456789EXTRA"};
    QTest::newRow("body in three writes") << QList<QByteArray>{head + "012", "3456", "789EXTRA"};
    // The cuts fall in awkward places. The request line takes 26 bytes, so the first 30 end inside
    // a name, after "X-To", and the next 40 end after "a line without". The server has to join the
    // pieces before it parses them.
    QTest::newRow("header block split") << QList<QByteArray>{head.left(30), head.mid(30, 40), head.mid(70),
        "0123456789EXTRA"};
}

void TestHttpServer::handlerSeesRequest()
{
    QFETCH(QList<QByteArray>, parts);
    QVariantList calls;
    m_server->setDefaultHandler([&](const QString &method, const QString &path, const QVariantMap &headers,
                                    const QByteArray &body) {
        // The inner QVariant is needed: appending a bare QVariantList would add its four elements
        // one by one, and calls.size() would no longer count calls.
        calls.append(QVariant(QVariantList{method, path, headers, body}));
        return QVariantMap();
    });
    const Reply reply = exchange(m_port, parts);
    QVERIFY(reply.closed);
    QCOMPARE(reply.statusLine(), QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(calls.size(), 1);
    // Names arrive in lower case, values trimmed, and of the two "X-A" lines the later one stays.
    // The two lines without a usable name are left out.
    const QVariantMap headers{{"x-token", "abc"}, {"x-a", "second"}, {"content-length", "10"}};
    // The body stops at the declared 10 bytes, so "EXTRA" never reaches the handler, and it is
    // called once however the request was cut.
    QCOMPARE(calls.at(0).toList(), (QVariantList{"POST", "/a%20b?q=1", headers, QByteArray("0123456789")}));
}

void TestHttpServer::chunkedBodyIsNotRead()
{
    // Starts with text that differs from an empty body, so the final comparison also shows that
    // the handler ran.
    QByteArray body = "not read";
    m_server->registerRoute("POST", "/upload", [&](const QString &, const QString &, const QVariantMap &,
                                                   const QByteArray &received) {
        body = received;
        return QVariantMap{{"_statusCode", 201}};
    });
    // Without a Content-Length the body counts as empty and the answer follows the header block.
    // The gap of 500 ms leaves time for that, so the chunks are held back while the handler runs,
    // and exchange() drops them once the connection is closed.
    const Reply reply = exchange(m_port,
        {"POST /upload HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "5\r\nhello\r\n0\r\n\r\n"}, 500);
    QVERIFY(reply.closed);
    QCOMPARE(reply.statusLine(), QByteArray("HTTP/1.1 201 Created"));
    QCOMPARE(body, QByteArray());
}

void TestHttpServer::expectContinueGetsNoInterimAnswer_data()
{
    QTest::addColumn<bool>("bodySent");
    QTest::newRow("body sent anyway") << true;
    QTest::newRow("body never sent") << false;
}

void TestHttpServer::expectContinueGetsNoInterimAnswer()
{
    QFETCH(bool, bodySent);
    // The row without a body can end only by the time-out, so that is kept short. The other row
    // pauses 200 ms before the body and needs a limit far above that.
    m_server->setRequestTimeout(bodySent ? 30000 : 300);
    m_server->registerRoute("POST", "/upload", [](const QString &, const QString &, const QVariantMap &,
                                                  const QByteArray &received) {
        return QVariantMap{{"body", QString::fromLatin1(received)}};
    });
    QList<QByteArray> parts{"POST /upload HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"};
    if (bodySent)
        parts.append("hello");
    // The body follows after a pause, as from a client that waited for an interim answer and gave up.
    const Reply reply = exchange(m_port, parts, 200);
    QVERIFY(reply.closed);
    // The whole exchange is the one final answer: nothing of a "100 Continue" before it.
    if (bodySent)
        QCOMPARE(reply.raw, jsonResponse("HTTP/1.1 200 OK", {{"body", "hello"}}));
    else
        QCOMPARE(reply.raw, errorResponse(408, "Request Timeout"));
}

void TestHttpServer::reservedKeys_data()
{
    // The keys with a leading underscore steer the response and do not appear in its JSON body;
    // the other keys form that body.
    QTest::addColumn<QVariantMap>("result");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("statusCode");

    const QByteArray png("\x89PNG\r", 5);
    const auto raw = [](const QByteArray &statusLine, const QByteArray &type, const QByteArray &body) -> QByteArray {
        return statusLine + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    };
    QTest::newRow("created") << QVariantMap{{"_statusCode", 201}, {"id", 7}}
                             << jsonResponse("HTTP/1.1 201 Created", {{"id", 7}}) << 201;
    // Text that is no number turns into 0 and goes out as such, with the phrase "Unknown" that
    // codes without a known phrase also get.
    QTest::newRow("status not a number") << QVariantMap{{"_statusCode", "abc"}}
                                         << jsonResponse("HTTP/1.1 0 Unknown", {}) << 0;
    QTest::newRow("code without phrase") << QVariantMap{{"_statusCode", 418}}
                                         << jsonResponse("HTTP/1.1 418 Unknown", {}) << 418;
    QTest::newRow("server error") << QVariantMap{{"_statusCode", 500}, {"error", "disk"}}
                                  << jsonResponse("HTTP/1.1 500 Internal Server Error", {{"error", "disk"}}) << 500;
    // The body and its Content-Length are sent even with 204; the status code does not change how
    // the response is put together.
    QTest::newRow("no content keeps its body") << QVariantMap{{"_statusCode", 204}, {"x", 1}}
                                               << jsonResponse("HTTP/1.1 204 No Content", {{"x", 1}}) << 204;
    // An empty map still gives a JSON object: "{\n}\n", four bytes. It is written out here to fix
    // the length independently of the helper.
    QTest::newRow("empty map") << QVariantMap() << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4\r\nConnection: close\r\n\r\n{\n}\n")
                               << 200;
    QTest::newRow("nested data") << QVariantMap{{"list", QVariantList{1, "a"}}, {"map", QVariantMap{{"k", true}}}}
                                 << jsonResponse("HTTP/1.1 200 OK",
                                        {{"list", QVariantList{1, "a"}}, {"map", QVariantMap{{"k", true}}}})
                                 << 200;
    // Once "_rawBody" is present the bytes are sent as they are, and the remaining ordinary keys
    // have no effect.
    QTest::newRow("raw bytes") << QVariantMap{{"_rawBody", png}, {"_contentType", "image/png"}, {"ignored", 1}}
                               << raw("HTTP/1.1 200 OK", "image/png", png) << 200;
    // Text is encoded as UTF-8: one character here makes two bytes, so the Content-Length has to
    // be 2.
    QTest::newRow("raw text") << QVariantMap{{"_rawBody", QString::fromUtf8("é")}, {"_contentType", "text/plain"}}
                              << raw("HTTP/1.1 200 OK", "text/plain", "\xc3\xa9") << 200;
    // The presence of the key decides, not its content: an empty raw body gives length 0 instead
    // of an empty JSON object. Without "_contentType" the type stays application/json.
    QTest::newRow("empty raw body") << QVariantMap{{"_rawBody", QByteArray()}}
                                    << raw("HTTP/1.1 200 OK", "application/json", "") << 200;
}

void TestHttpServer::reservedKeys()
{
    QFETCH(QVariantMap, result);
    QFETCH(QByteArray, expected);
    QFETCH(int, statusCode);
    m_server->registerRoute("GET", "/r", answer(result));
    QSignalSpy completed(m_server.get(), &DHttpServer::requestCompleted);
    const Reply reply = exchange(m_port, {"GET /r HTTP/1.1\r\n\r\n"});
    QVERIFY(reply.closed);
    QCOMPARE(reply.raw, expected);
    QCOMPARE(completed.count(), 1);
    // The signal reports the code that was sent, including 0 and codes without a phrase.
    QCOMPARE(completed.at(0).at(2).toInt(), statusCode);
}

void TestHttpServer::malformedRequestLine_data()
{
    QTest::addColumn<QByteArray>("request");
    // These header blocks are complete but their first line names no path. The server can
    // therefore refuse them at once, without waiting for a body that may be declared.
    QTest::newRow("one word") << QByteArray("GET\r\n\r\n");
    QTest::newRow("one word with headers") << QByteArray("GET\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    QTest::newRow("empty header block") << QByteArray("\r\n\r\n");
}

void TestHttpServer::malformedRequestLine()
{
    QFETCH(QByteArray, request);
    int calls = 0;
    m_server->setDefaultHandler(countCalls(&calls));
    QSignalSpy received(m_server.get(), &DHttpServer::requestReceived);
    const Reply reply = exchange(m_port, {request});
    QVERIFY(reply.closed);
    QCOMPARE(reply.raw, errorResponse(400, "Bad Request"));
    QCOMPARE(calls, 0);
    // The refusal comes before routing: no signal announces the request and neither counter moves,
    // unlike a 404, which counts as a request.
    QCOMPARE(received.count(), 0);
    QCOMPARE(m_server->totalRequests(), qint64(0));
    QCOMPARE(m_server->totalErrors(), qint64(0));
}

void TestHttpServer::incompleteRequestTimesOut_data()
{
    QTest::addColumn<QByteArray>("request");
    // A header block ends only at CR LF CR LF. With bare line feeds that sequence never comes, so
    // the request stays incomplete although it looks finished.
    QTest::newRow("lines end in a bare LF") << QByteArray("GET /test HTTP/1.1\nHost: x\n\n");
    QTest::newRow("header block never ends") << QByteArray("GET /test HTTP/1.1\r\nHost: x\r\n");
    QTest::newRow("body shorter than declared") << QByteArray("GET /test HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345");
}

void TestHttpServer::incompleteRequestTimesOut()
{
    QFETCH(QByteArray, request);
    StationTest::LogCapture log;
    m_server->setRequestTimeout(300);
    QSignalSpy received(m_server.get(), &DHttpServer::requestReceived);
    QElapsedTimer clock;
    // Started before the client connects, so the measured time includes the server's whole waiting
    // period.
    clock.start();
    const Reply reply = exchange(m_port, {request});
    QVERIFY(reply.closed);
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(reply.raw, errorResponse(408, "Request Timeout"));
    QCOMPARE(received.count(), 0);
    // The time-out is the case that counts as an error, and it does not count as a request. It is
    // logged once, as critical.
    QCOMPARE(m_server->totalErrors(), qint64(1));
    QCOMPARE(m_server->totalRequests(), qint64(0));
    const auto lines = log.linesContaining("[DHttpConnection] Request timeout");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).type, QtCriticalMsg);
}

void TestHttpServer::timeoutIsFixedAtAcceptance()
{
    // The early connection gets its 60 s limit here, before the value changes; the later one is
    // accepted under 300 ms.
    m_server->setRequestTimeout(60000);
    QTcpSocket early;
    bool earlyClosed = false;
    QVERIFY(openIncompleteRequest(early, m_port, "GET /test HTTP/1.1\r\n", earlyClosed));

    m_server->setRequestTimeout(300);
    QCOMPARE(m_server->requestTimeout(), 300);
    const Reply late = exchange(m_port, {"GET /test HTTP/1.1\r\n"});
    QCOMPARE(late.raw, errorResponse(408, "Request Timeout"));
    // The earlier connection started first and would have timed out first under the new value.
    QVERIFY(!earlyClosed);
    // Nothing reads from this socket, so a 408 sent to it would still be waiting in its buffer.
    // The single error counted below belongs to the later client.
    QCOMPARE(early.bytesAvailable(), qint64(0));
    QCOMPARE(m_server->totalErrors(), qint64(1));
}

void TestHttpServer::defaults()
{
    DHttpServer server;
    QCOMPARE(server.requestTimeout(), 30000);
    QCOMPARE(server.maxBodySize(), qint64(16 * 1024 * 1024));
    QCOMPARE(DHttpServer::maxHeaderBlockSize(), 64 * 1024);
    QVERIFY(!server.isListening());
    QCOMPARE(server.serverPort(), quint16(0));
    QCOMPARE(server.totalRequests(), qint64(0));
    QCOMPARE(server.totalErrors(), qint64(0));

    QSignalSpy errors(&server, &DHttpServer::errorOccurred);
    // A negative bound is reported and the old value kept. Zero, set just below, is a valid bound
    // for bodies, while the connection maximum must be at least 1.
    server.setMaxBodySize(-1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(server.maxBodySize(), qint64(16 * 1024 * 1024));
    server.setMaxBodySize(0);
    QCOMPARE(server.maxBodySize(), qint64(0));

    QCOMPARE(server.maxConnections(), 64);
    QCOMPARE(DHttpServer::defaultMaxConnections(), 64);
    server.setMaxConnections(0);
    server.setMaxConnections(-5);
    // One error came from the negative body size and two from the connection values, so the
    // messages checked next are at index 1 and 2.
    QCOMPARE(errors.count(), 3);
    QCOMPARE(errors.at(1).at(0).toString(), QString("Max connections must be positive"));
    QCOMPARE(errors.at(2).at(0).toString(), QString("Max connections must be positive"));
    QCOMPARE(server.maxConnections(), 64);
    server.setMaxConnections(1);
    QCOMPARE(server.maxConnections(), 1);
    QCOMPARE(server.connectionCount(), 0);
}

void TestHttpServer::headerBlockBound_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("statusCode");
    // The bound applies to the block without the blank line that ends it: 65536 bytes pass and
    // 65537 are refused.
    QTest::newRow("exactly at the bound") << DHttpServer::maxHeaderBlockSize() << 200;
    QTest::newRow("one byte over") << DHttpServer::maxHeaderBlockSize() + 1 << 400;
    QTest::newRow("70 KiB") << 70 * 1024 << 400;
}

void TestHttpServer::headerBlockBound()
{
    QFETCH(int, blockSize);
    QFETCH(int, statusCode);
    QByteArray block = "GET /test HTTP/1.1\r\nX-Fill: ";
    // Fills the block up to the exact size. The text before it has 28 bytes, so for 65536 it adds
    // 65508 letters.
    block += QByteArray(blockSize - block.size(), 'a');
    QCOMPARE(block.size(), blockSize);
    m_server->setRequestTimeout(60000);

    const Reply reply = exchange(m_port, {block + "\r\n\r\n"});
    QVERIFY(reply.closed);
    QCOMPARE(reply.statusCode(), statusCode);
    if (statusCode == 400) {
        QCOMPARE(reply.raw, errorResponse(400, "Bad Request"));
        QCOMPARE(m_server->totalRequests(), qint64(0));
    }
    QCOMPARE(m_server->totalErrors(), qint64(0));
}

void TestHttpServer::declaredBodyBound_data()
{
    QTest::addColumn<qint64>("maxBodySize");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("statusCode");
    // The value -1 is a mark of this table for leaving the server's default in place; the test
    // does not pass it on.
    QTest::newRow("1 GiB, default bound") << qint64(-1)
                                          << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 1073741824\r\n\r\n")
                                          << 413;
    // The number doesn't fit in 64 bits. It must count as too large, and not turn into 0 or a
    // small value by a failed or wrapped conversion.
    QTest::newRow("beyond any number") << qint64(-1)
                                       << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n")
                                       << 413;
    QTest::newRow("one byte over a set bound") << qint64(10)
                                               << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 11\r\n\r\n")
                                               << 413;
    QTest::newRow("at a set bound") << qint64(10)
                                    << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789")
                                    << 200;
}

void TestHttpServer::declaredBodyBound()
{
    QFETCH(qint64, maxBodySize);
    QFETCH(QByteArray, request);
    QFETCH(int, statusCode);
    if (maxBodySize >= 0)
        m_server->setMaxBodySize(maxBodySize);
    // Far longer than the test may take: a 413 here is never the time-out.
    m_server->setRequestTimeout(60000);
    // Shows whether the handler ran: the text must be unchanged after a 413 and replaced by the
    // sent bytes after a 200.
    QByteArray body = "not called";
    m_server->registerRoute("POST", "/b", [&](const QString &, const QString &, const QVariantMap &,
                                              const QByteArray &received) {
        body = received;
        return QVariantMap();
    });

    // The body is never sent: the answer must come right after the header block.
    const Reply reply = exchange(m_port, {request});
    QVERIFY(reply.closed);
    if (statusCode == 413) {
        QCOMPARE(reply.raw, errorResponse(413, "Payload Too Large"));
        QCOMPARE(body, QByteArray("not called"));
        QCOMPARE(m_server->totalRequests(), qint64(0));
    } else {
        QCOMPARE(reply.statusCode(), 200);
        QCOMPARE(body, QByteArray("0123456789"));
    }
    QCOMPARE(m_server->totalErrors(), qint64(0));
}

void TestHttpServer::memoryStaysFlatWhileStreaming_data()
{
    QTest::addColumn<QByteArray>("prefix");
    // The stream has no line end at all, so the bound on the header block has to stop it; in the
    // next row the declared length does.
    QTest::newRow("header-less bytes") << QByteArray();
    QTest::newRow("body over the bound") << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 1073741824\r\n\r\n");
}

void TestHttpServer::memoryStaysFlatWhileStreaming()
{
    QFETCH(QByteArray, prefix);
    int calls = 0;
    m_server->setDefaultHandler(countCalls(&calls));
    m_server->setRequestTimeout(60000);

    // An independent process streams 100 MiB, so that none of it sits in this process's memory.
    const QString script = QStringLiteral(
        "import socket, sys\n"
        "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=20)\n"
        "s.sendall(sys.argv[2].encode())\n"
        "chunk = b'x' * (1024 * 1024)\n"
        "sent = 0\n"
        "try:\n"
        "    for _ in range(100):\n"
        "        s.sendall(chunk)\n"
        "        sent += len(chunk)\n"
        "    s.shutdown(socket.SHUT_WR)\n"
        "    reply = s.recv(64)\n"
        "except OSError:\n"
        "    reply = b''\n"
        "print(sent, reply.split(b'\\r\\n')[0].decode())\n");

    // The peak never falls by itself. If it can't be reset, an earlier high mark may hide some
    // growth, so the log line below says which case applied.
    const bool peakReset = resetPeakMemory();
    const qint64 before = peakMemoryKiB();
    QVERIFY(before > 0);
    int exitCode = -1;
    const QByteArray output = runClient("python3", {"-c", script, QString::number(m_port), QString::fromLatin1(prefix)},
        {}, &exitCode);
    QCOMPARE(exitCode, 0);
    const qint64 growthKiB = peakMemoryKiB() - before;
    qInfo() << "peer sent and read:" << output.trimmed() << "- peak memory grew by" << growthKiB << "KiB"
            << (peakReset ? "" : "(peak not reset)");
    // AddressSanitizer keeps up to 256 MiB of freed blocks resident in its
    // quarantine, so resident memory says nothing about what the server holds there.
    if (!StationTest::c_addressSanitizer)
        QVERIFY2(growthKiB < 24 * 1024, qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(growthKiB)));
    QCOMPARE(calls, 0);
    QCOMPARE(m_server->totalRequests(), qint64(0));
    QCOMPARE(m_server->totalErrors(), qint64(0));
}

void TestHttpServer::peerStillSendingReadsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("header block over the bound") << QByteArray("GET /test HTTP/1.1\r\nX-Fill: ")
                                                 << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("body over the bound") << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 1073741824\r\n\r\n")
                                         << QByteArray("HTTP/1.1 413 Payload Too Large");
}

void TestHttpServer::peerStillSendingReadsTheAnswer()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, statusLine);
    m_server->setRequestTimeout(60000);

    // The peer keeps sending until it sees the answer; closing on its unread
    // bytes would reset the connection and could take the answer with it.
    const QString script = QStringLiteral(
        "import select, socket, sys\n"
        "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=20)\n"
        "s.sendall(sys.argv[2].encode())\n"
        "reply = b''\n"
        "for _ in range(1600):\n"
        "    if select.select([s], [], [], 0)[0]:\n"
        "        break\n"
        "    s.sendall(b'x' * 65536)\n"
        "while True:\n"
        "    data = s.recv(65536)\n"
        "    if not data:\n"
        "        break\n"
        "    reply += data\n"
        "sys.stdout.buffer.write(reply)\n");
    int exitCode = -1;
    const QByteArray output = runClient("python3", {"-c", script, QString::number(m_port), QString::fromLatin1(prefix)},
        {}, &exitCode);
    QCOMPARE(exitCode, 0);
    const Reply reply{output, true};
    QCOMPARE(reply.statusLine(), statusLine);
    // The reason phrase starts after the 13 characters of "HTTP/1.1 413 ", so the whole expected
    // answer follows from the status line of the row.
    QCOMPARE(reply.raw, errorResponse(reply.statusCode(), statusLine.mid(13)));
}

void TestHttpServer::connectionMaximumHoldsFurtherClientsBack_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

void TestHttpServer::connectionMaximumHoldsFurtherClientsBack()
{
    QFETCH(bool, tls);
    StationTest::LogCapture log;
    DHttpServer server;
    server.registerRoute("GET", "/test", answer(c_testAnswer));
    if (tls)
        server.setSslConfiguration(m_certificates->configuration(m_certificates->server()));
    const int maximum = 3;
    server.setMaxConnections(maximum);
    // The maximum and the TLS setup are in place before the server listens, so they hold from the
    // first client on.
    const quint16 port = listen(server);
    QVERIFY(port != 0);
    ConnectionWatch watch;
    watch.attach(server, this);

    // Each client opens its request and leaves it unfinished, holding its connection open.
    const int clientCount = 8;
    // A null configuration makes OpenClient connect without TLS, so one loop serves both rows.
    const QSslConfiguration clientTls = tls ? m_certificates->configuration(m_certificates->client()) : QSslConfiguration();
    OpenClients clients;
    for (int i = 0; i < clientCount; ++i)
        clients.emplace_back(std::make_unique<OpenClient>(port, "GET /test HTTP/1.1\r\n", clientTls));

    // Every one of them is ready on the TCP server; only the maximum is served.
    const QString ready = tls ? QStringLiteral("[DTcpServer] SSL handshake completed successfully")
                              : QStringLiteral("[DHttpServer] onNewConnection received");
    // The log has to show all eight before the count is taken. With only some of them arrived,
    // three open connections would not prove that the others are being held back.
    QVERIFY(waitUntil([&] { return allOpen(clients) && log.count(ready) == clientCount; }));
    QCOMPARE(watch.look(), maximum);

    // The end of the request goes to all clients at once, also to those without a place. Their
    // bytes wait in the socket until a place is free.
    for (const auto &client : clients)
        client->send("Host: localhost\r\n\r\n");
    QVERIFY(waitUntil([&] {
        watch.look();
        return allClosed(clients);
    }));
    for (const auto &client : clients)
        QCOMPARE(client->reply.raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    QVERIFY2(watch.peak <= maximum, qPrintable(QStringLiteral("%1 connections open at a time").arg(watch.peak)));
    QCOMPARE(server.totalRequests(), qint64(clientCount));
    // The client may see the close before the server has removed the connection from its count, so
    // the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 0, c_eventuallyMs);
}

void TestHttpServer::curlClientsWaitTheirTurn()
{
    StationTest::LogCapture log;
    const int maximum = 2;
    m_server->setMaxConnections(maximum);
    ConnectionWatch watch;
    watch.attach(*m_server, this);
    const QString accepted = QStringLiteral("[DHttpServer] onNewConnection received");

    OpenClients holders;
    for (int i = 0; i < maximum; ++i)
        holders.emplace_back(std::make_unique<OpenClient>(m_port, "GET /test HTTP/1.1\r\n"));
    // Both places must be taken before curl starts; otherwise a curl could be served at once and
    // the check that all of them still run would fail.
    QVERIFY(waitUntil([&] { return allOpen(holders) && watch.look() == maximum; }));

    const int curlCount = 4;
    std::vector<std::unique_ptr<QProcess>> curls;
    for (int i = 0; i < curlCount; ++i)
        curls.push_back(startCurl(QStringLiteral("http://127.0.0.1:%1/test").arg(m_port)));
    // Two holders and four curls make six accepted connections. From here on the curls are known
    // to be waiting at the server and not just slow to start.
    QVERIFY(waitUntil([&] { return log.count(accepted) == maximum + curlCount; }));
    QCOMPARE(watch.look(), maximum);
    for (const auto &curl : curls)
        QCOMPARE(curl->state(), QProcess::Running);

    // The blank line completes the holders' requests. Their answers free the two places, and the
    // four curls follow through them.
    for (const auto &holder : holders)
        holder->send("\r\n");
    QVERIFY(waitUntil([&] {
        // The holders' sockets and the curl processes end independently, so one wait covers both
        // before any output is compared.
        return allClosed(holders)
            && std::all_of(curls.cbegin(), curls.cend(), [](const auto &curl) { return curl->state() == QProcess::NotRunning; });
    }));
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(c_testAnswer)).toJson();
    for (const auto &curl : curls) {
        QCOMPARE(curl->exitCode(), 0);
        QCOMPARE(curl->readAllStandardOutput(), body);
    }
    for (const auto &holder : holders)
        QCOMPARE(holder->reply.raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    QVERIFY2(watch.peak <= maximum, qPrintable(QStringLiteral("%1 connections open at a time").arg(watch.peak)));
    QCOMPARE(m_server->totalRequests(), qint64(maximum + curlCount));
}

void TestHttpServer::silentPeersHoldNoPlaceLongerThanTheTimeout()
{
    StationTest::LogCapture log;
    const int maximum = 3;
    const int silentCount = 6;
    const int timeoutMs = 400;
    m_server->setMaxConnections(maximum);
    m_server->setRequestTimeout(timeoutMs);
    ConnectionWatch watch;
    watch.attach(*m_server, this);

    // Started before the first peer connects, so the time measured for curl covers both rounds of
    // silent peers.
    QElapsedTimer clock;
    clock.start();
    OpenClients silent;
    for (int i = 0; i < silentCount; ++i)
        silent.emplace_back(std::make_unique<OpenClient>(m_port, QByteArray()));
    // All of them wait ahead of curl before it connects.
    QVERIFY(waitUntil([&] { return log.count("[DHttpServer] onNewConnection received") == silentCount; }));
    std::unique_ptr<QProcess> curl = startCurl(QStringLiteral("http://127.0.0.1:%1/test").arg(m_port));

    QVERIFY(waitUntil([&] {
        watch.look();
        return curl->state() == QProcess::NotRunning;
    }));
    // Six peers holding one of three places each for the time-out: two rounds
    // of them went first (less the 5% a coarse timer may fire early).
    QVERIFY2(clock.elapsed() >= 2 * timeoutMs * 95 / 100, qPrintable(QStringLiteral("served after %1 ms").arg(clock.elapsed())));
    QCOMPARE(curl->exitCode(), 0);
    QCOMPARE(curl->readAllStandardOutput(), QJsonDocument(QJsonObject::fromVariantMap(c_testAnswer)).toJson());

    QVERIFY(waitUntil([&] { return allClosed(silent); }));
    // A peer that sent nothing gets the same 408 as one with a half-finished request, and counts
    // as an error in the same way.
    for (const auto &peer : silent)
        QCOMPARE(peer->reply.raw, errorResponse(408, "Request Timeout"));
    QCOMPARE(m_server->totalErrors(), qint64(silentCount));
    QCOMPARE(m_server->totalRequests(), qint64(1));
    QVERIFY2(watch.peak <= maximum, qPrintable(QStringLiteral("%1 connections open at a time").arg(watch.peak)));
}

void TestHttpServer::peerLeavingWhileItWaitsGivesUpItsTurn()
{
    StationTest::LogCapture log;
    const QString accepted = QStringLiteral("[DHttpServer] onNewConnection received");
    m_server->setMaxConnections(1);
    QSignalSpy received(m_server.get(), &DHttpServer::requestReceived);

    OpenClient holder(m_port, "GET /test HTTP/1.1\r\n");
    // Each client is confirmed before the next one connects, which fixes the order of the queue:
    // the holder in its place, then the leaving peer, then the waiting one.
    QVERIFY(waitUntil([&] { return holder.isOpen() && m_server->connectionCount() == 1; }));
    OpenClient leaving(m_port, QByteArray());
    QVERIFY(waitUntil([&] { return leaving.isOpen() && log.count(accepted) == 2; }));
    leaving.leave();
    OpenClient waiting(m_port, "GET /test HTTP/1.1\r\n\r\n");
    QVERIFY(waitUntil([&] { return waiting.isOpen() && log.count(accepted) == 3; }));

    // Whether the server sees the peer gone before or at its turn, the turn passes on.
    holder.send("\r\n");
    QVERIFY(waitUntil([&] { return holder.reply.closed && waiting.reply.closed; }));
    QCOMPARE(holder.reply.raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    QCOMPARE(waiting.reply.raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    // Only the holder and the waiting client made a request. A place kept for the peer that left
    // would block the single slot, and the waiting client would never be answered.
    QCOMPARE(received.count(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 0, c_eventuallyMs);
}

void TestHttpServer::raisingTheMaximumServesWaitingClients()
{
    StationTest::LogCapture log;
    m_server->setMaxConnections(1);
    OpenClient holder(m_port, "GET /test HTTP/1.1\r\n");
    QVERIFY(waitUntil([&] { return holder.isOpen() && m_server->connectionCount() == 1; }));
    OpenClient waiting(m_port, "GET /test HTTP/1.1\r\n\r\n");
    QVERIFY(waitUntil([&] { return waiting.isOpen() && log.count("[DHttpServer] onNewConnection received") == 2; }));
    QCOMPARE(m_server->connectionCount(), 1);

    // Raising the limit has to start the waiting connection by itself, since no connection ends
    // here that could pass on its place.
    m_server->setMaxConnections(2);
    QVERIFY(waitUntil([&] { return waiting.reply.closed; }));
    QCOMPARE(waiting.reply.raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    // The first connection was never in the way: it is still open, waiting for the rest of its request.
    QVERIFY(!holder.reply.closed);
    QCOMPARE(m_server->connectionCount(), 1);
}

void TestHttpServer::waitingRequestIsServedBeforeItsTimerCanFire()
{
    StationTest::LogCapture log;
    m_server->setMaxConnections(1);
    OpenClient holder(m_port, "GET /test HTTP/1.1\r\n");
    // Waits for the first read, so that the count of 2 below can only come from the holder's
    // second write.
    QVERIFY(waitUntil([&] { return holder.isOpen() && log.count("[DHttpConnection] Read") == 1; }));
    OpenClient waiting(m_port, "GET /test HTTP/1.1\r\n\r\n");
    QVERIFY(waitUntil([&] { return waiting.isOpen() && log.count("[DHttpServer] onNewConnection received") == 2; }));
    // Sent after the waiting request: once the server has read these bytes,
    // it has read that request too, into the socket that waits for its turn.
    holder.send("Host: x\r\n");
    QVERIFY(waitUntil([&] { return log.count("[DHttpConnection] Read") == 2; }));

    // No new bytes will announce the waiting request: its connection must
    // read what its socket holds as it starts, ahead of even the shortest time-out.
    m_server->setRequestTimeout(1);
    // The holder goes away with its request unfinished, which frees the only place. That is no
    // error of the server, as the count at the end shows.
    holder.leave();
    QVERIFY(waitUntil([&] { return waiting.reply.closed; }));
    QCOMPARE(waiting.reply.raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    // Shows that the request was found in the socket at the start and not announced by a later
    // arrival of data.
    QVERIFY(log.contains("[DHttpConnection] Data already available:"));
    QCOMPARE(m_server->totalErrors(), qint64(0));
}

void TestHttpServer::listenReportsChosenPort()
{
    DHttpServer server;
    QSignalSpy started(&server, &DHttpServer::serverStarted);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QCOMPARE(started.count(), 1);
    const quint16 port = quint16(started.at(0).at(0).value<ushort>());
    QVERIFY(port != 0);
    QCOMPARE(server.serverPort(), port);
    QVERIFY(server.isListening());
    QCOMPARE(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

void TestHttpServer::listenTwiceIsRefused()
{
    QSignalSpy errors(m_server.get(), &DHttpServer::errorOccurred);
    QSignalSpy started(m_server.get(), &DHttpServer::serverStarted);
    QVERIFY(!m_server->listen(QHostAddress::LocalHost, 0));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Server is already listening"));
    QCOMPARE(started.count(), 0);
    // The refused call must leave the running server as it was: same port, and still answering on
    // it.
    QCOMPARE(m_server->serverPort(), m_port);
    QCOMPARE(exchange(m_port, {"GET /test HTTP/1.1\r\n\r\n"}).statusCode(), 200);
}

void TestHttpServer::listenOnTakenPortFails()
{
    // A plain TCP server takes a port and keeps it to the end of the test, so the address is
    // certain to be in use.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    DHttpServer server;
    QSignalSpy errors(&server, &DHttpServer::errorOccurred);
    QSignalSpy started(&server, &DHttpServer::serverStarted);
    QVERIFY(!server.listen(QHostAddress::LocalHost, holder.serverPort()));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("Failed to start server"));
    QCOMPARE(started.count(), 0);
    QVERIFY(!server.isListening());
}

void TestHttpServer::closeWithoutListening()
{
    DHttpServer server;
    QSignalSpy stopped(&server, &DHttpServer::serverStopped);
    server.close();
    // The signal follows the call and not a change of state: it comes even though the server never
    // listened, and again on the second close.
    QCOMPARE(stopped.count(), 1);
    server.close();
    QCOMPARE(stopped.count(), 2);
}

void TestHttpServer::closeDropsOpenConnectionAndListensAgain()
{
    QTcpSocket client;
    bool closed = false;
    QVERIFY(openIncompleteRequest(client, m_port, "GET /test HTTP/1.1\r\n", closed));

    QSignalSpy stopped(m_server.get(), &DHttpServer::serverStopped);
    m_server->close();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!m_server->isListening());
    QVERIFY(waitUntil([&] { return closed; }));
    // The client sees only the end of the connection. The unfinished request gets no 408 or other
    // answer.
    QCOMPARE(client.readAll(), QByteArray());

    const quint16 port = listen(*m_server);
    QVERIFY(port != 0);
    // The route from init() is still registered after the close. The request that was cut off
    // never counted, so the total below is 1.
    QCOMPARE(exchange(port, {"GET /test HTTP/1.1\r\n\r\n"}).raw, jsonResponse("HTTP/1.1 200 OK", c_testAnswer));
    QCOMPARE(m_server->totalRequests(), qint64(1));
}

void TestHttpServer::destructionDropsOpenConnection()
{
    QTcpSocket client;
    bool closed = false;
    QVERIFY(openIncompleteRequest(client, m_port, "GET /te", closed));

    int emitted = 0;
    // In contrast to close(), destruction has to stay silent: a slot called from here would get a
    // server that is already being taken apart.
    connect(m_server.get(), &DHttpServer::serverStopped, this, [&] { ++emitted; });
    connect(m_server.get(), &DHttpServer::requestCompleted, this, [&] { ++emitted; });
    m_server.reset();
    QVERIFY(waitUntil([&] { return closed; }));
    QCOMPARE(client.readAll(), QByteArray());
    QCOMPARE(emitted, 0);
}

void TestHttpServer::handlerMayCloseOrDeleteServer_data()
{
    QTest::addColumn<bool>("deleteServer");
    QTest::newRow("close") << false;
    QTest::newRow("delete") << true;
}

void TestHttpServer::handlerMayCloseOrDeleteServer()
{
    QFETCH(bool, deleteServer);
    // The QPointer turns null when the handler deletes the server, which the test uses to tell the
    // two rows apart.
    QPointer<DHttpServer> server = new DHttpServer;
    server->registerRoute("GET", "/stop", [&](const QString &, const QString &, const QVariantMap &, const QByteArray &) {
        if (deleteServer)
            delete server.data();
        else
            server->close();
        return QVariantMap{{"stopped", true}};
    });
    const quint16 port = listen(*server);
    QVERIFY(port != 0);
    const Reply reply = exchange(port, {"GET /stop HTTP/1.1\r\n\r\n"});
    QVERIFY(reply.closed);
    // The connection goes down with the server or its close, so the map the handler returned has
    // no one left to go to and the client reads nothing.
    QCOMPARE(reply.raw, QByteArray());
    QCOMPARE(server.isNull(), deleteServer);
    // Frees the server in the "close" row. In the other row the pointer is already null, and
    // deleting null does nothing.
    delete server.data();
}

Reply TestHttpServer::tlsExchange(quint16 port, const QByteArray &request)
{
    QSslSocket socket;
    socket.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    // The request may go out only after the handshake, so it is sent from here and not handed to
    // exchange(), which starts sending once the TCP connection stands.
    connect(&socket, &QSslSocket::encrypted, &socket, [&] {
        socket.write(request);
        socket.flush();
    });
    socket.connectToHostEncrypted("127.0.0.1", port, "localhost");
    // With no parts, exchange() only collects the answer and waits for the close.
    Reply reply = exchange(socket, {}, 0);
    // A failed handshake leaves nothing but an empty reply, so the socket's own errors are logged
    // to show the cause.
    if (!socket.isEncrypted() && reply.raw.isEmpty())
        qInfo() << "TLS client ended:" << socket.errorString() << socket.sslHandshakeErrors();
    return reply;
}

void TestHttpServer::tlsClientsGetSameAnswer()
{
    DHttpServer server;
    server.registerRoute("GET", "/test", answer(c_testAnswer));
    server.setSslConfiguration(m_certificates->configuration(m_certificates->server()));
    QSignalSpy received(&server, &DHttpServer::requestReceived);
    const quint16 port = listen(server);
    QVERIFY(port != 0);

    const QByteArray request = "GET /test HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const QByteArray expected = jsonResponse("HTTP/1.1 200 OK", c_testAnswer);
    const Reply reply = tlsExchange(port, request);
    QVERIFY(reply.closed);
    QCOMPARE(reply.raw, expected);

    const StationTest::TlsIdentity client = m_certificates->client();
    int exitCode = -1;
    // With -quiet s_client keeps the connection open after its input ends, which matters because
    // runClient() closes that input right after the request. It also keeps session details out of
    // the output, so the output can be compared with the bare response.
    const QByteArray output = runClient("openssl",
        {"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), "-servername", "localhost", "-cert",
            client.certificatePath, "-key", client.keyPath, "-CAfile", m_certificates->caCertificatePath(),
            "-verify_return_error", "-quiet"},
        request, &exitCode);
    QCOMPARE(output, expected);
    QCOMPARE(received.count(), 2);
    QCOMPARE(server.totalRequests(), qint64(2));
}

void TestHttpServer::plainClientOnTlsPortReachesNoHandler()
{
    DHttpServer server;
    int calls = 0;
    server.setDefaultHandler(countCalls(&calls));
    server.setSslConfiguration(m_certificates->configuration(m_certificates->server()));
    const quint16 port = listen(server);
    QVERIFY(port != 0);

    const Reply reply = exchange(port, {"GET /test HTTP/1.1\r\nHost: localhost\r\n\r\n"});
    QVERIFY(reply.closed);
    // The client may receive bytes of the TLS protocol, such as an alert, so the reply is not
    // required to be empty. It only must not be an HTTP answer.
    QVERIFY(!reply.raw.startsWith("HTTP/"));
    QCOMPARE(calls, 0);
    QCOMPARE(server.totalRequests(), qint64(0));
}

void TestHttpServer::tlsConfigurationAppliesAtNextListen()
{
    const QByteArray request = "GET /test HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const QByteArray expected = jsonResponse("HTTP/1.1 200 OK", c_testAnswer);

    m_server->setSslConfiguration(m_certificates->configuration(m_certificates->server()));
    // The server is already listening, so the new configuration has no effect yet and a plain
    // client is still answered.
    QCOMPARE(exchange(m_port, {request}).raw, expected);

    m_server->close();
    const quint16 port = listen(*m_server);
    QVERIFY(port != 0);
    // After listening again the same port type speaks TLS only: the plain request gets no HTTP
    // answer, and the TLS client gets the usual one.
    QVERIFY(!exchange(port, {request}).raw.startsWith("HTTP/"));
    QCOMPARE(tlsExchange(port, request).raw, expected);

    // A null configuration is never handed on: the server stays on TLS.
    m_server->setSslConfiguration(QSslConfiguration());
    m_server->close();
    const quint16 again = listen(*m_server);
    QVERIFY(again != 0);
    QCOMPARE(tlsExchange(again, request).raw, expected);
}

void TestHttpServer::handshakeCompletedAfterCloseIsLetGo()
{
    DHttpServer server;
    int calls = 0;
    server.setDefaultHandler(countCalls(&calls));
    server.setSslConfiguration(m_certificates->configuration(m_certificates->server()));
    const quint16 port = listen(server);
    QVERIFY(port != 0);

    StationTest::LogCapture log;
    QSslSocket client;
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    QSignalSpy encrypted(&client, &QSslSocket::encrypted);
    QSignalSpy disconnected(&client, &QSslSocket::disconnected);
    // Opens only the TCP connection. Since the client holds back its side of the handshake, the
    // server is kept in the middle of it until startClientEncryption() below.
    client.connectToHost(QStringLiteral("localhost"), port);
    // The server has the connection in its handshake before it is closed.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[DTcpServer] Starting SSL handshake for descriptor:")),
                             StationTest::c_eventuallyMs);
    server.close();

    client.startClientEncryption();
    // The handshake still completes although the server is closed, so there is a finished TLS
    // connection that no one will serve. The test is about what becomes of it.
    QVERIFY(encrypted.wait(StationTest::c_eventuallyMs));
    client.write("GET /test HTTP/1.1\r\nHost: localhost\r\n\r\n");
    // The connection has to be ended from the server's side, as the client never closes it. A
    // request already sent on it must reach no handler.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, StationTest::c_eventuallyMs);
    QVERIFY(!client.readAll().startsWith("HTTP/"));
    QCOMPARE(calls, 0);
    QCOMPARE(server.totalRequests(), qint64(0));
}

// Supplies main() with an application object, whose event loop the sockets, timers and processes
// rely on. The class uses Q_OBJECT inside a .cpp file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestHttpServer)
#include "tst_http_server.moc"
