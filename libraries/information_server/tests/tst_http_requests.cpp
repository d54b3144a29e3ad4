// The HTTP API's request side and replies: framing of raw bytes, the
// parameter maps of GET and POST requests, routing, the exact reply bytes,
// and the bounds on what one connection may hold. The worker lives on the
// test's thread; peers are raw sockets on 127.0.0.1 and curl.

#include "http_api_bench.h"
#include <information_server/information_server_settings.h>
#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

using HttpApiTest::RawPeer;
using HttpApiTest::RecordingServer;

using Reply = std::function<void(RecordingServer &, QTcpSocket *)>;
// Test table cells are stored by meta type, so a column of std::function needs this declaration
// before addColumn and QFETCH can use it. The macro specialises a template of Qt's global
// namespace, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(Reply)

namespace {

// errorReply() takes the status, its reason phrase, the error code of the JSON body and that
// body's text. Code 3 comes with 400, 413 and 500 alike, so for these three replies only the
// status line tells a malformed body from one too large or of an unsupported type.
const QByteArray c_notFound = HttpApiTest::errorReply(404, "Not Found", 1, "file not found");
const QByteArray c_badRequest = HttpApiTest::errorReply(400, "Bad Request", 3, "invalid sequence information");
const QByteArray c_tooLarge = HttpApiTest::errorReply(413, "Payload Too Large", 3, "invalid sequence information");
// The same status also goes out with code 5 for a server not configured (see replyBytes_data()),
// so a client that must tell the two apart has to read the error code.
const QByteArray c_tooManyUploads =
    HttpApiTest::errorReply(503, "Service Unavailable", 2, "internal error");
const QByteArray c_unsupported =
    HttpApiTest::errorReply(500, "Internal Server Error", 3, "invalid sequence information");
// The bound is inclusive: the framing rows have 1000 bytes accepted and 1001 refused.
const qint64 c_testBodyLimit = 1000;
// Used only by the servers of startWithShortIdleTime(). The number is also part of the log lines
// the tests look for, so they build those lines from this constant.
const int c_testIdleTimeoutMs = 300;

// Cuts a request into segments of one byte. exchange() then waits for the worker's buffer after
// each of them, so every possible split of the request is tried in one run, those inside a header
// name, the blank line and the body included.
QList<QByteArray> bytesOf(const QByteArray &request)
{
    QList<QByteArray> segments;
    for (char c : request)
        segments.append(QByteArray(1, c));
    return segments;
}

// Builds a POST whose Content-Length is counted from the body. The extra headers are pasted in
// just before that line, so the argument is either empty or ends with CR LF; without it the last
// header and Content-Length would run into one line. A test that wants a body cut short chops the
// finished request, which leaves the announced length as it was.
QByteArray post(const QByteArray &path, const QByteArray &headers, const QByteArray &body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: station\r\n" + headers + "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

/*!
 * A client on a blocking socket of the system's own: it connects and sends
 * without the test's event loop turning, so that the worker, which lives
 * on that loop, meets all it did at once when the loop turns next.
 */
class BlockingPeer
{
public:
    // A failed socket() leaves -1 here. Nothing is reported at once: connectTo() then returns
    // false and the destructor has nothing to close.
    BlockingPeer()
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
    }
    ~BlockingPeer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    // The object owns its descriptor. A copy would close the same number a second time, by when
    // the system may have given it to another socket of this process, such as one of the server's.
    BlockingPeer(const BlockingPeer &) = delete;
    BlockingPeer &operator=(const BlockingPeer &) = delete;

    //! Connects to the loopback \a port; the system completes it against the listening socket's backlog.
    bool connectTo(quint16 port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Address and port go to the system in network byte order. localPort() converts the other
        // way, so callers deal in host order throughout.
        address.sin_port = htons(port);
        return m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    // The port the system chose for this end, known once connectTo() has succeeded. The server
    // sees it as the peer port of the accepted socket, which is how HttpApiTest::acceptedSocket()
    // is asked for the matching one. A failure gives 0.
    quint16 localPort() const
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        return ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0 ? ntohs(address.sin_port)
                                                                                               : 0;
    }
    bool send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the whole test program. A send that takes only part of the bytes counts as failed,
        // which suits the short requests used here.
        return ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    //! Takes what has come, without waiting; true once the server has closed (or reset) the connection.
    bool readWhatCame()
    {
        char buffer[4096];
        // Reads until the system has nothing more to give. Bytes are kept across calls, so a
        // caller may poll this inside a wait condition and look at received() once it returns
        // true. Polling again after the end is harmless, since recv() goes on returning 0.
        for (;;) {
            const ssize_t length = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (length > 0) {
                m_received.append(buffer, int(length));
                continue;
            }
            // Three ways to get here: 0 is the orderly end of the stream, EAGAIN or EWOULDBLOCK
            // means the connection is open with nothing to read, and another error, such as a
            // reset, counts as closed. Only the middle one returns false and keeps a waiting
            // caller polling.
            return length == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    QByteArray received() const { return m_received; }

private:
    int m_socket;
    QByteArray m_received;
};

} // namespace

// QtTest runs the private slots as tests, in the order declared, and feeds each one the rows of
// the slot of the same name ending in _data. Server and worker share the test's thread, so the
// server makes progress only while a test lets the event loop turn. Several tests depend on that,
// holding the loop still to arrange what the worker will meet next.
class TestHttpRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase() runs once, while init() and cleanup() run around each data row. A row
    // therefore starts with a new server and an empty list of calls, and may expect callReply(1)
    // for its first request whatever ran before it.
    void initTestCase();
    void init();
    void cleanup();

    void replyBytes_data();
    void replyBytes();
    void replyClosesAKeptAliveConnection();

    void framing_data();
    void framing();

    void postBodies_data();
    void postBodies();

    void routeTable();
    void partialRequestGoesWithItsSocket();
    void connectionsAcceptedElsewhere();
    void idleConnectionsAreDropped_data();
    void idleConnectionsAreDropped();
    void refusedBodyIsNotWaitedForEndlessly();
    void curlReplies_data();
    void curlReplies();
    void oversizedBodyRefusedUnread_data();
    void oversizedBodyRefusedUnread();
    void bodyLimitFollowsTheRoute_data();
    void bodyLimitFollowsTheRoute();
    void uploadsAtATimeAreBounded();
    void slowRequestIsDroppedAtTheRequestTime();
    void newConnectionTakesThePlaceOfTheOldest();
    void connectionsWithTheirRequestKeepTheirPlaces_data();
    void connectionsWithTheirRequestKeepTheirPlaces();
    void aConnectionWhosePeerLeftGivesItsPlaceFirst();

    void settingsFile_data();
    void settingsFile();

private:
    //! A server of its own, on a port of its own, whose idle time is the test's short one.
    std::unique_ptr<RecordingServer> startWithShortIdleTime(quint16 *port);
    //! A server of its own, on a port of its own, with \a limits.
    std::unique_ptr<RecordingServer> startWithLimits(const InformationServerSettings &limits, quint16 *port);
    //! A server of two connections at a time, either of which may give its place at once.
    std::unique_ptr<RecordingServer> startWithTwoPlaces(quint16 *port);
    //! Connects \a peer, which sends \a begun and pauses; true once the worker holds those bytes.
    static bool beginAndPause(const RecordingServer &server, RawPeer &peer, quint16 port, const QByteArray &begun);
    //! Sends \a segments, each once the worker holds the bytes before it; returns everything received.
    QByteArray exchange(const QList<QByteArray> &segments);

    // Declared first, so destroyed last: the configuration it provides outlives the server and the
    // certificates.
    HttpApiTest::ServiceBench m_bench;
    // The plain server that init() starts for each row and that exchange() talks to. Tests needing
    // other limits start a second one beside it and leave this one running.
    std::unique_ptr<RecordingServer> m_server;
    // Made by the first row that needs TLS and kept for the later ones, so the certificates are
    // generated once at most and not at all when only plain rows are run.
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    // The port of m_server, chosen anew by init(). The TLS rows keep it when they replace the
    // plain server.
    quint16 m_port = 0;
};

void TestHttpRequests::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.initialise(&error), qPrintable(error));
    // The idle time stays long here: a loaded machine may pause between two
    // segments. idleConnectionsAreDropped() makes a server of its own.
    InformationServerSettings limits;
    // Both bounds are set because they govern different routes: requests to /startSequence fall
    // under the command bound, those to /uploadSequence under the request bound. With one number
    // for both, the framing rows and the upload rows can expect the same limit.
    limits.setMaxRequestBodySize(c_testBodyLimit);
    limits.setMaxCommandBodySize(c_testBodyLimit);
    InformationServerSettings::overrideStation(limits);
}

// Order matters here: the bench is reset and configured with the port before the server is
// constructed and started. A free port of 0 means none was found and stops the row before anything
// is configured.
void TestHttpRequests::init()
{
    QVERIFY(m_bench.reset());
    m_port = HttpApiTest::freePort();
    QVERIFY(m_port);
    QVERIFY(m_bench.configurePlainServer(m_port));
    m_server = std::make_unique<RecordingServer>(QVariantMap{}, false);
    // The spy is in place before the start because the signal is emitted while sltStartServer()
    // runs. The count is compared directly afterwards, with no wait, so a start that became
    // asynchronous would fail here.
    QSignalSpy ready(m_server.get(), &ResultsServer::sigServerReady);
    m_server->sltStartServer();
    QCOMPARE(ready.count(), 1);
}

void TestHttpRequests::cleanup()
{
    // The server goes after each row, a failed one included, so its connections and its port do
    // not reach into the next.
    m_server.reset();
}

std::unique_ptr<RecordingServer> TestHttpRequests::startWithShortIdleTime(quint16 *port)
{
    // Starts from the station's settings rather than the defaults, so the body limit of
    // initTestCase() still holds and only the idle time differs.
    // refusedBodyIsNotWaitedForEndlessly() relies on this to get its 413.
    InformationServerSettings limits = InformationServerSettings::station();
    limits.setRequestIdleTimeoutMs(c_testIdleTimeoutMs);
    return startWithLimits(limits, port);
}

std::unique_ptr<RecordingServer> TestHttpRequests::startWithLimits(const InformationServerSettings &limits,
                                                                   quint16 *port)
{
    // The station's settings are shared by the whole process, so they are remembered here and put
    // back as soon as the server is constructed. A server therefore has to take its limits in its
    // constructor; one that read them later would get the restored values.
    const InformationServerSettings previous = InformationServerSettings::station();
    *port = HttpApiTest::freePort();
    // Leaves before the override, so there is nothing to put back on this path. The caller gets a
    // null pointer and checks it with QVERIFY.
    if (!*port || !m_bench.configurePlainServer(*port))
        return nullptr;
    InformationServerSettings::overrideStation(limits);
    auto server = std::make_unique<RecordingServer>(QVariantMap{}, false);
    InformationServerSettings::overrideStation(previous);
    QSignalSpy ready(server.get(), &ResultsServer::sigServerReady);
    server->sltStartServer();
    // The move has to be written out: a local inside a conditional expression is not moved by
    // itself, and a unique_ptr cannot be copied.
    return ready.count() == 1 ? std::move(server) : nullptr;
}

std::unique_ptr<RecordingServer> TestHttpRequests::startWithTwoPlaces(quint16 *port)
{
    // Built from the defaults, so the times and body bounds are the built-in ones and not those of
    // initTestCase().
    InformationServerSettings limits;
    limits.setMaxApiConnections(2);
    // Only what each connection holds decides which one gives way.
    limits.setApiReplacementAgeMs(1);
    return startWithLimits(limits, port);
}

bool TestHttpRequests::beginAndPause(const RecordingServer &server, RawPeer &peer, quint16 port, const QByteArray &begun)
{
    // The steps have a fixed order: connect, wait until the server has accepted, write, wait until
    // the buffer equals the bytes sent. Accepting first settles which of two peers is the older.
    // The bytes must be an unfinished request, because a whole one would be dispatched instead of
    // staying in the buffer.
    if (!peer.connectTo(port))
        return false;
    const QTcpSocket *accepted = HttpApiTest::acceptedSocket(server, peer.localPort());
    if (!accepted)
        return false;
    peer.write(begun);
    return StationTest::waitUntil([&] { return ResultsServerTestAccess::bufferedRequest(server, accepted) == begun; });
}

// Failures come back as text in angle brackets. No HTTP reply starts that way, so the caller's
// QCOMPARE fails and prints the stage reached. An empty result is a valid outcome: the server
// closed the connection without a reply.
QByteArray TestHttpRequests::exchange(const QList<QByteArray> &segments)
{
    RawPeer peer;
    if (!peer.connectTo(m_port))
        return "<not connected>";
    QTcpSocket *accepted = HttpApiTest::acceptedSocket(*m_server, peer.localPort());
    if (!accepted)
        return "<not accepted>";
    QByteArray sent;
    for (int i = 0; i < segments.size(); ++i) {
        sent += segments.at(i);
        peer.write(segments.at(i));
        // No wait after the last segment, since it may complete the request, and the worker then
        // empties its buffer. Before that point a recorded call would mean that the worker acted
        // on part of a request, which the check below reports.
        if (i + 1 < segments.size()) {
            // The next segment goes only once the worker holds all bytes so far.
            if (!StationTest::waitUntil(
                    [&] { return ResultsServerTestAccess::bufferedRequest(*m_server, accepted) == sent; }))
                return "<segment " + QByteArray::number(i) + " not buffered>";
            if (!m_server->calls.isEmpty())
                return "<dispatched before its last byte>";
        }
    }
    // Waiting for the close, not just for the reply, also proves that the server ends the
    // connection and that no bytes follow the expected ones.
    if (!peer.waitForClosed())
        return "<still open> " + peer.received();
    return peer.received();
}

// --- Replies

void TestHttpRequests::replyBytes_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("expected");

    // Each reply cell is a function that the recording server runs in place of its default answer,
    // with the socket of the request. The body length is written even when it is 0, so a client
    // need not wait for the close to know that nothing follows.
    QTest::newRow("empty body") << Reply([](RecordingServer &s, QTcpSocket *socket) {
        ResultsServerTestAccess::sendHttpResponse(s, socket, 200, "OK", QByteArray(), {});
    }) << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

    QTest::newRow("caller's Content-Length in any case is not written")
        << Reply([](RecordingServer &s, QTcpSocket *socket) {
               // The caller's 99 and "7" are both dropped, whatever their type or letter case, and
               // the length is taken from the body: "abc" gives 3. Writing them as well would give
               // one reply three lengths that disagree.
               ResultsServerTestAccess::sendHttpResponse(s, socket, 200, "OK", "abc",
                                                         {{"content-length", 99}, {"CONTENT-LENGTH", "7"}});
           })
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");

    // The headers are passed in another order than they are sent: the map sorts them by name.
    // Content-Length always leads and Connection always ends the block, outside that order. The
    // number 42 is written as the text 42.
    QTest::newRow("headers in name order, numbers as decimal text")
        << Reply([](RecordingServer &s, QTcpSocket *socket) {
               ResultsServerTestAccess::sendHttpResponse(s, socket, 200, "OK", "{}",
                                                         {{"X-Config", "{\"printers\":[]}"},
                                                          {"Content-Type", "application/octet-stream"},
                                                          {"Content-Disposition", "attachment; filename=\"a.seq\""},
                                                          {"X-Count", 42}});
           })
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                      "Content-Disposition: attachment; filename=\"a.seq\"\r\n"
                      "Content-Type: application/octet-stream\r\nX-Config: {\"printers\":[]}\r\nX-Count: 42\r\n"
                      "Connection: close\r\n\r\n{}");

    // Both the CR LF pair and the lone LF go, while the text around them stays. A break left in
    // would end the header there and make "Set-Cookie: b=1" a header of its own, which matters
    // since file names end up in this value.
    QTest::newRow("line breaks in a header value are dropped")
        << Reply([](RecordingServer &s, QTcpSocket *socket) {
               ResultsServerTestAccess::sendHttpResponse(
                   s, socket, 200, "OK", "x",
                   {{"Content-Disposition", "attachment; filename=\"a\r\nSet-Cookie: b=1\n.seq\""}});
           })
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n"
                      "Content-Disposition: attachment; filename=\"aSet-Cookie: b=1.seq\"\r\n"
                      "Connection: close\r\n\r\nx");

    // The 43 is the length of the compact text, without spaces or a final line break. An invalid
    // QVariant is written as null, and 1, 1.5 and true stay numbers and a boolean instead of
    // becoming strings.
    QTest::newRow("JSON reply: compact, keys in order, nested values keep their types")
        << Reply([](RecordingServer &s, QTcpSocket *socket) {
               ResultsServerTestAccess::sendJsonResponse(
                   s, socket,
                   {{"b", QVariantList{1, "two", true}}, {"a", QVariantMap{{"z", 1.5}, {"y", QVariant()}}}});
           })
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 43\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\n\r\n{\"a\":{\"y\":null,\"z\":1.5},\"b\":[1,\"two\",true]}");

    // Makes a reply function for one pair of status and code. Both are captured by value because
    // the function runs long after this data slot has returned.
    const auto error = [](int status, EnApiErrorCode code) {
        return Reply([status, code](RecordingServer &s, QTcpSocket *socket) {
            ResultsServerTestAccess::sendErrorResponse(s, socket, status, code);
        });
    };
    QTest::newRow("404, code 1") << error(404, CeApiFileNotFound) << c_notFound;
    QTest::newRow("500, code 2") << error(500, CeApiInternalError)
                                 << HttpApiTest::errorReply(500, "Internal Server Error", 2, "internal error");
    QTest::newRow("400, code 3") << error(400, CeApiInvalidSequenceInformation) << c_badRequest;
    QTest::newRow("500, code 4") << error(500, CeApiSequencerNotAvailable)
                                 << HttpApiTest::errorReply(500, "Internal Server Error", 4, "sequencer not available");
    QTest::newRow("503, code 5") << error(503, CeApiServerNotConfigured)
                                 << HttpApiTest::errorReply(503, "Service Unavailable", 5,
                                                            "server not fully configured (workstation name missing)");
    // An unlisted status gets the reason "Error" and an unlisted code the text "internal error",
    // but the numbers 409 and 9 themselves are sent unchanged. The cast makes a value the
    // enumeration does not name.
    QTest::newRow("a status and a code outside the tables")
        << error(409, static_cast<EnApiErrorCode>(9)) << HttpApiTest::errorReply(409, "Error", 9, "internal error");
}

void TestHttpRequests::replyBytes()
{
    QFETCH(Reply, reply);
    QFETCH(QByteArray, expected);

    // Set before the request goes out, as the server answers while exchange() is waiting. The
    // single call checked at the end shows that the reply came from this function and was asked
    // for once.
    m_server->reply = reply;
    QCOMPARE(exchange({"GET /getStatus HTTP/1.1\r\n\r\n"}), expected);
    QCOMPARE(m_server->calls.size(), 1);
}

void TestHttpRequests::replyClosesAKeptAliveConnection()
{
    // The request asks to keep the connection open, yet exchange() returns a plain reply only once
    // the server has closed it. Ignoring the wish shows up as equality here; honouring it would
    // give "<still open>".
    QCOMPARE(exchange({"GET /getStatus HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"}), RecordingServer::callReply(1));
}

// --- Framing

void TestHttpRequests::framing_data()
{
    // Three kinds of outcome appear in these rows: a call with its reply, an error reply without a
    // call, and an empty reply without a call, which means that the connection was closed with no
    // word. A call list holding one empty map stands for one call without parameters, unlike the
    // empty list.
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QVariantMap>>("calls");

    const QByteArray get = "GET /getStatus?x=1&x=2&flag HTTP/1.1\r\nHost: station\r\n\r\n";
    // A parameter given twice keeps its last value, so x=1&x=2 gives "2". One without an equals
    // sign is present with an empty value.
    const QVariantMap getParams{{"x", "2"}, {"flag", ""}};
    const QByteArray json = post("/startSequence", "Content-Type: application/json\r\n", "{\"name\":\"A\"}");
    const QVariantMap jsonParams{{"name", "A"}};

    QTest::newRow("byte by byte") << bytesOf(get) << RecordingServer::callReply(1) << QList<QVariantMap>{getParams};
    QTest::newRow("POST byte by byte") << bytesOf(json) << RecordingServer::callReply(1)
                                       << QList<QVariantMap>{jsonParams};
    // The request ends with CR LF CR LF. Cutting off three bytes leaves a single CR at the end of
    // the first segment and LF CR LF for the second, so a search for the blank line that looked
    // only at newly arrived bytes would miss it.
    QTest::newRow("split inside the separator")
        << QList<QByteArray>{get.left(get.size() - 3), get.right(3)} << RecordingServer::callReply(1)
        << QList<QVariantMap>{getParams};
    // The body is 12 bytes long and its last 4 are held back, so the worker has the whole header
    // block and 8 of 12 bytes. It must wait for the rest instead of parsing what it has.
    QTest::newRow("split inside the body")
        << QList<QByteArray>{json.left(json.size() - 4), json.right(4)} << RecordingServer::callReply(1)
        << QList<QVariantMap>{jsonParams};
    // Every reply says "Connection: close": what follows the first request is never served.
    QTest::newRow("two requests in one segment, the first one served")
        << QList<QByteArray>{"GET /getStatus?n=1 HTTP/1.1\r\n\r\nGET /getStatus?n=2 HTTP/1.1\r\n\r\n"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{{{"n", "1"}}};
    QByteArray pipelined = "POST /startSequence HTTP/1.1\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}";
    // Together with the first that makes 101 commands in one segment, each of them valid alone.
    // One call is expected, so the remaining hundred have to be thrown away with the connection.
    for (int i = 0; i < 100; ++i)
        pipelined += "POST /startSequence HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
    QTest::newRow("a hundred commands after \"Connection: close\"")
        << QList<QByteArray>{pipelined} << RecordingServer::callReply(1) << QList<QVariantMap>{{}};
    // Blank bytes ahead of the request line are not skipped. This and the one-word request line
    // below are closed without a reply, while a well-formed line with an unknown method or path
    // gets a 404.
    QTest::newRow("bytes starting with CR LF")
        << QList<QByteArray>{"\r\nGET /getStatus HTTP/1.1\r\n\r\n"} << QByteArray() << QList<QVariantMap>{};
    QTest::newRow("request line of one word") << QList<QByteArray>{"GET\r\n\r\n"} << QByteArray()
                                              << QList<QVariantMap>{};
    // Methods are compared with their letter case, so "get" finds no route. It still counts as a
    // readable request and is answered.
    QTest::newRow("lower-case method") << QList<QByteArray>{"get /getStatus HTTP/1.1\r\n\r\n"} << c_notFound
                                       << QList<QVariantMap>{};
    QTest::newRow("trailing slash") << QList<QByteArray>{"GET /getStatus/ HTTP/1.1\r\n\r\n"} << c_notFound
                                    << QList<QVariantMap>{};
    QTest::newRow("POST to a GET route, empty body")
        << QList<QByteArray>{"POST /getStatus HTTP/1.1\r\nContent-Length: 0\r\n\r\n"} << c_notFound
        << QList<QVariantMap>{};
    // The valid body passes examination and the request then fails on its route alone. With an
    // empty body, as in the row above, the result is the same, so the method decides in both
    // cases.
    QTest::newRow("POST to a GET route, valid body")
        << QList<QByteArray>{post("/getStatus", "Content-Type: application/json\r\n", "{}")} << c_notFound
        << QList<QVariantMap>{};
    QTest::newRow("GET to a POST route") << QList<QByteArray>{"GET /startSequence HTTP/1.1\r\n\r\n"} << c_notFound
                                         << QList<QVariantMap>{};
    QTest::newRow("another method") << QList<QByteArray>{"PUT /getStatus HTTP/1.1\r\n\r\n"} << c_notFound
                                    << QList<QVariantMap>{};
    // %53 is the letter S, so the path is decoded before the route is looked up. In the query %20
    // becomes a space but a plus sign stays a plus sign, unlike the decoding used for HTML forms.
    QTest::newRow("percent-encoded letter in the path")
        << QList<QByteArray>{"GET /get%53tatus?x=a%20b+c HTTP/1.1\r\n\r\n"} << RecordingServer::callReply(1)
        << QList<QVariantMap>{{{"x", "a b+c"}}};
    QTest::newRow("absolute URL target")
        << QList<QByteArray>{"GET http://h:1/getStatus?x=1 HTTP/1.1\r\n\r\n"} << RecordingServer::callReply(1)
        << QList<QVariantMap>{{{"x", "1"}}};
    QTest::newRow("header names in other letter case")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\ncontent-length: 12\r\nCONTENT-TYPE: application/json"
                             "\r\n\r\n{\"name\":\"A\"}"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{jsonParams};
    // Had the first header counted, the type would be text/plain and the answer a 500. The
    // repeated Content-Length rows below follow a stricter rule, because there the choice would
    // decide where the body ends.
    QTest::newRow("of one header in two letter cases, the last counts")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Type: text/plain\r\ncontent-type: "
                             "application/json\r\nContent-Length: 12\r\n\r\n{\"name\":\"A\"}"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{jsonParams};
    // With a length of 0 the request is complete at its blank line and is dispatched without
    // parameters. The second request in the same segment is then neither read as a body nor
    // served.
    QTest::newRow("Content-Length: abc counts as 0, and nothing after is served")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Length: abc\r\nContent-Type: application/json"
                             "\r\n\r\nGET /getStatus?n=2 HTTP/1.1\r\n\r\n"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{{}};
    // Lengths that disagree leave the end of the body to a guess.
    QTest::newRow("two Content-Length values that disagree")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 40\r\n"
                             "Content-Type: application/json\r\n\r\n{}"}
        << c_badRequest << QList<QVariantMap>{};
    QTest::newRow("a Content-Length list that disagrees")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\ncontent-length: 2, 3\r\n\r\n{}"} << c_badRequest
        << QList<QVariantMap>{};
    // Equal values leave no doubt about where the body ends, so they are accepted, even under
    // names in different letter case. The body {} gives an empty parameter map.
    QTest::newRow("one Content-Length value given twice")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Length: 2\r\nCONTENT-LENGTH: 2\r\n\r\n{}"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{{}};
    // Transfer-Encoding is not acted upon. With no Content-Length the body counts as empty and the
    // command is called without parameters as soon as the header block ends.
    QTest::newRow("chunked body counts as none")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{{}};
    QTest::newRow("header block past 64 KiB without its end")
        << QList<QByteArray>{"GET /getStatus HTTP/1.1\r\nX-Filler: " + QByteArray(70 * 1024, 'a')} << QByteArray()
        << QList<QVariantMap>{};
    // The filler value alone is 65536 bytes, so the block is over the bound however its other
    // lines are counted. That the block is complete does not help it: it is closed without a
    // reply, like the endless one above.
    QTest::newRow("complete header block past 64 KiB")
        << QList<QByteArray>{"GET /getStatus HTTP/1.1\r\nX-Filler: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n"}
        << QByteArray() << QList<QVariantMap>{};
    // Only the header block is sent, with a length of 1001. The refusal has to come from the
    // number alone, since a server that waited for the body would not answer here.
    QTest::newRow("Content-Length above the setting")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(c_testBodyLimit + 1) + "\r\n\r\n"}
        << c_tooLarge << QList<QVariantMap>{};
    // A number too large for 64 bits counts as too large, not as unreadable. Treating it like
    // "abc" would make it 0 and start the command without its body.
    QTest::newRow("Content-Length past 64 bits")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n"}
        << c_tooLarge << QList<QVariantMap>{};
    const QByteArray atLimit(int(c_testBodyLimit), 'x');
    QTest::newRow("Content-Length at the setting")
        << QList<QByteArray>{post("/startSequence",
                                  "Content-Type: application/octet-stream\r\n"
                                  "Content-Disposition: attachment; filename=\"big.seq\"\r\n",
                                  atLimit)}
        << RecordingServer::callReply(1) << QList<QVariantMap>{{{"file", atLimit}, {"fileName", "big.seq"}}};
    // The outcome matches the row for "abc": the command runs without a body and what follows is
    // not served.
    QTest::newRow("negative Content-Length counts as 0")
        << QList<QByteArray>{"POST /startSequence HTTP/1.1\r\nContent-Length: -5\r\n\r\nGET /getStatus?n=2 "
                             "HTTP/1.1\r\n\r\n"}
        << RecordingServer::callReply(1) << QList<QVariantMap>{{}};
}

void TestHttpRequests::framing()
{
    QFETCH(QList<QByteArray>, segments);
    QFETCH(QByteArray, reply);
    QFETCH(QList<QVariantMap>, calls);

    QCOMPARE(exchange(segments), reply);
    // Comparing the whole list checks the number of calls and the parameters of each together.
    QCOMPARE(m_server->calls, calls);
}

// --- Dispatch of POST bodies

void TestHttpRequests::postBodies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QVariantMap>>("calls");
    // Rows name as much of the log line as they depend on. An empty text means that the row makes
    // no claim about the log.
    QTest::addColumn<QString>("logLine");

    const QString invalidJson = QStringLiteral("[ResultsServer] ERROR: Invalid JSON in POST body");
    const QString unsupported = QStringLiteral("[ResultsServer] ERROR: Unsupported Content-Type: \"text/plain\"");
    const QByteArray jsonType = "Content-Type: application/json\r\n";
    const QByteArray octet = "Content-Type: application/octet-stream\r\n";

    QTest::newRow("invalid JSON") << post("/startSequence", jsonType, "{\"name\":") << c_badRequest
                                  << QList<QVariantMap>{} << invalidJson;
    QTest::newRow("JSON array") << post("/startSequence", jsonType, "[1,2]") << c_badRequest << QList<QVariantMap>{}
                                << invalidJson;
    QTest::newRow("bare JSON value") << post("/startSequence", jsonType, "1") << c_badRequest << QList<QVariantMap>{}
                                     << invalidJson;
    // The hexadecimal escape stops at the bracket, so the string holds the one byte 0x1b followed
    // by "[2Jb". JSON allows control characters in strings only in escaped form, and the body is
    // refused as a whole.
    QTest::newRow("a raw control character in a string")
        << post("/startSequence", jsonType, "{\"name\":\"a\x1b[2Jb\"}") << c_badRequest << QList<QVariantMap>{}
        << invalidJson;
    // A member given twice is refused instead of settled in favour of one of them. A parser that
    // kept one value would start the command with a name the sender may not have meant.
    QTest::newRow("a member named twice")
        << post("/startSequence", jsonType, R"({"name":{"a":1},"name":"B"})") << c_badRequest << QList<QVariantMap>{}
        << invalidJson;
    // The answer is 400 and not 404, so the body is parsed before the route is looked up. The same
    // holds for an unsupported type in the next row of this path.
    QTest::newRow("invalid JSON to a path without route")
        << post("/nowhere", jsonType, "{") << c_badRequest << QList<QVariantMap>{} << invalidJson;
    QTest::newRow("no content type: JSON") << post("/startSequence", "", "{\"a\":[1,{\"b\":false}]}")
                                           << RecordingServer::callReply(1)
                                           << QList<QVariantMap>{{{"a", QVariantList{1, QVariantMap{{"b", false}}}}}}
                                           << QString();
    QTest::newRow("text/plain") << post("/startSequence", "Content-Type: text/plain\r\n", "hello") << c_unsupported
                                << QList<QVariantMap>{} << unsupported;
    // The type is sent as "Text/Plain" and logged as "text/plain": it is put into lower case
    // before it is compared and reported.
    QTest::newRow("text/plain to a path without route")
        << post("/nowhere", "Content-Type: Text/Plain\r\n", "hello") << c_unsupported << QList<QVariantMap>{}
        << unsupported;
    QTest::newRow("octet-stream without file name")
        << post("/startSequence", octet, "bytes") << c_badRequest << QList<QVariantMap>{}
        << QStringLiteral("[ResultsServer] ERROR: No filename found in Content-Disposition header");
    // The octet-stream type has to match exactly, so a parameter after it makes it unsupported.
    // JSON is treated differently: the next row adds a charset and is accepted.
    QTest::newRow("octet-stream with a parameter")
        << post("/startSequence", "Content-Type: application/octet-stream; x=1\r\n", "bytes") << c_unsupported
        << QList<QVariantMap>{} << QStringLiteral("[ResultsServer] ERROR: Unsupported Content-Type:");
    // The two bytes are one character in UTF-8. Content-Length counts bytes, so a body measured in
    // characters would be cut by one.
    QTest::newRow("JSON with a charset") << post("/startSequence", "Content-Type: application/json; charset=utf-8\r\n",
                                                 "{\"name\":\"\xc3\xa9\"}")
                                         << RecordingServer::callReply(1)
                                         << QList<QVariantMap>{{{"name", QString::fromUtf8("\xc3\xa9")}}} << QString();
    // Inside quotes a semicolon belongs to the file name. In the row after it, with no quotes, the
    // semicolon ends the name and "size=3" is left out.
    QTest::newRow("quoted file name, spaces and ';' included")
        << post("/startSequence", octet + "Content-Disposition: attachment; filename=\"a b;c.seq\"\r\n", "bytes")
        << RecordingServer::callReply(1)
        << QList<QVariantMap>{{{"file", QByteArray("bytes")}, {"fileName", "a b;c.seq"}}} << QString();
    QTest::newRow("bare file name ends at ';'")
        << post("/startSequence", octet + "content-disposition: attachment; filename=abc.seq; size=3\r\n", "bytes")
        << RecordingServer::callReply(1)
        << QList<QVariantMap>{{{"file", QByteArray("bytes")}, {"fileName", "abc.seq"}}} << QString();
    // With no body there is nothing to interpret, so the type that is refused above with "hello"
    // is not looked at here.
    QTest::newRow("empty body, any content type")
        << post("/startSequence", "Content-Type: text/plain\r\n", "") << RecordingServer::callReply(1)
        << QList<QVariantMap>{{}} << QString();
}

void TestHttpRequests::postBodies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QList<QVariantMap>, calls);
    QFETCH(QString, logLine);

    // Started before the request so that lines written while the worker handles it are caught.
    StationTest::LogCapture log;
    QCOMPARE(exchange({request}), reply);
    QCOMPARE(m_server->calls, calls);
    // Exactly one line is asked for, so an error reported twice fails as well.
    if (!logLine.isEmpty())
        QCOMPARE(log.count(logLine), 1);
    // The body is examined before the route.
    if (calls.isEmpty())
        QCOMPARE(log.count(QStringLiteral("Route not found")), 0);
}

// --- Routes and limits

void TestHttpRequests::routeTable()
{
    // The real table, with the recorder in two of its places.
    ResultsServer server({}, false, nullptr);
    // The seven GET and four POST commands checked below make up the 11. The count together with
    // the loops proves that the table holds no further route, so a new command has to be added
    // here too.
    QCOMPARE(ResultsServerTestAccess::routeCount(server), 11);
    for (const QString &command : QStringList{"getStatus", "getSequenceStatus", "getSequencesList", "getElements",
                                              "checkStatus", "getResultfile", "getSequencefile"}) {
        QVERIFY2(ResultsServerTestAccess::hasRoute(server, "GET", "/" + command), qPrintable(command));
        QVERIFY(!ResultsServerTestAccess::hasRoute(server, "POST", "/" + command));
    }
    for (const QString &command : QStringList{"uploadSequence", "uploadElements", "deleteSequence", "startSequence"}) {
        QVERIFY2(ResultsServerTestAccess::hasRoute(server, "POST", "/" + command), qPrintable(command));
        QVERIFY(ResultsServer::isPostCommand(command));
        // Of the four POST commands the two whose names start with "upload" count as uploads, the
        // other two do not. The lines after the loop show that both tests depend on letter case.
        QCOMPARE(ResultsServer::isUploadCommand(command), command.startsWith("upload"));
    }
    QVERIFY(!ResultsServer::isPostCommand("getStatus"));
    QVERIFY(!ResultsServer::isPostCommand("StartSequence"));
    QVERIFY(!ResultsServer::isUploadCommand("UploadSequence"));

    // An editor-only computer has no routes.
    ResultsServer editor({}, true, nullptr);
    QCOMPARE(ResultsServerTestAccess::routeCount(editor), 0);

    // A route not found is logged with its method and path.
    StationTest::LogCapture log;
    // The path holds an encoded S and the log line shows it decoded. The route exists for GET, so
    // here it is the method that finds nothing.
    QCOMPARE(exchange({"DELETE /get%53equencesList HTTP/1.1\r\n\r\n"}), c_notFound);
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] Route not found: \"DELETE\" \"/getSequencesList\"")), 1);
}

void TestHttpRequests::partialRequestGoesWithItsSocket()
{
    const QByteArray partial = "GET /getStatus HTTP/1.1\r\nHost: sta";
    RawPeer peer;
    QVERIFY(peer.connectTo(m_port));
    // A guarded pointer, because the test learns of the socket's deletion by this pointer turning
    // null. A plain pointer would dangle after the disconnect.
    const QPointer<QTcpSocket> accepted = HttpApiTest::acceptedSocket(*m_server, peer.localPort());
    QVERIFY(accepted);
    peer.write(partial);
    QVERIFY(StationTest::waitUntil(
        [&] { return ResultsServerTestAccess::bufferedRequest(*m_server, accepted) == partial; }));
    peer.socket().disconnectFromHost();
    QVERIFY(StationTest::waitUntil([&] { return accepted.isNull(); }));
    // The peer left in the middle of a header, and what it had sent must not be taken for a
    // request on the way out.
    QVERIFY(m_server->calls.isEmpty());
}

// A connection taken by a listener other than the worker's own (one that
// undid TLS, say) is served like its own: bytes that came before it was
// handed over count, and the socket goes once the reply is out. One whose
// peer has gone already is deleted unread.
void TestHttpRequests::connectionsAcceptedElsewhere()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));

    RawPeer peer;
    QVERIFY(peer.connectTo(listener.serverPort()));
    // The connection may already be queued, as connecting can turn the event loop.
    // waitForNewConnection() alone would then wait for a further one and time out, so the queue is
    // looked at first.
    QVERIFY(listener.hasPendingConnections() || listener.waitForNewConnection(5000));
    const QPointer<QTcpSocket> accepted = listener.nextPendingConnection();
    QVERIFY(accepted);
    peer.write("GET /getStatus?n=1 HTTP/1.1\r\n\r\n");
    // Nobody reads the accepted socket yet: the bytes wait in its buffer.
    QTRY_VERIFY(accepted->bytesAvailable() > 0);
    // The socket has already announced these bytes with a signal nobody was connected to, and no
    // more will come. The worker has to look at the buffer when it takes the socket over; waiting
    // for the next signal would leave the request unanswered.
    m_server->serveConnection(accepted);
    QVERIFY(peer.waitForClosed());
    QCOMPARE(peer.received(), RecordingServer::callReply(1));
    QCOMPARE(m_server->calls, (QList<QVariantMap>{{{"n", "1"}}}));
    QTRY_VERIFY(accepted.isNull());

    RawPeer gone;
    QVERIFY(gone.connectTo(listener.serverPort()));
    QVERIFY(listener.hasPendingConnections() || listener.waitForNewConnection(5000));
    const QPointer<QTcpSocket> closed = listener.nextPendingConnection();
    QVERIFY(closed);
    // Closes the accepted socket before the worker gets it, so it is handed over already
    // disconnected and will not emit another disconnect to be cleaned up by. The call count
    // checked below stays at the one from the first peer.
    closed->abort();
    m_server->serveConnection(closed);
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(m_server->calls.size(), 1);
}

void TestHttpRequests::idleConnectionsAreDropped_data()
{
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("silent peer") << QByteArray();
    QTest::newRow("header block never ends") << QByteArray("GET /getStatus HTTP/1.1\r\nHost: sta");
    // The request announces 12 body bytes and brings 9, so the worker waits for three that do not
    // come.
    QTest::newRow("body never complete") << post("/startSequence", "", "{\"name\":\"A\"}").chopped(3);
}

void TestHttpRequests::idleConnectionsAreDropped()
{
    QFETCH(QByteArray, sent);

    quint16 port = 0;
    const std::unique_ptr<RecordingServer> shortIdle = startWithShortIdleTime(&port);
    QVERIFY(shortIdle);
    RecordingServer &server = *shortIdle;

    StationTest::LogCapture log;
    RawPeer peer;
    QVERIFY(peer.connectTo(port));
    peer.write(sent);
    QVERIFY(peer.waitForClosed());
    // Silence is answered with a bare close, not with an error reply, even when the header block
    // had arrived in full.
    QCOMPARE(peer.received(), QByteArray());
    QVERIFY(server.calls.isEmpty());
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] ERROR: Connection idle for %1 ms").arg(c_testIdleTimeoutMs)),
             1);
}

// The body announced here is far over the 1000 bytes allowed, so the refusal goes out on the
// header block alone. Since the peer keeps sending, an idle timer would not run out; the server
// has to bound the time it spends taking in a refused body. The script ends normally only if its
// sending fails with a reset or a broken pipe. Its 20 second timeout raises another exception,
// which gives a nonzero exit code.
void TestHttpRequests::refusedBodyIsNotWaitedForEndlessly()
{
    quint16 port = 0;
    const std::unique_ptr<RecordingServer> shortIdle = startWithShortIdleTime(&port);
    QVERIFY(shortIdle);
    RecordingServer &server = *shortIdle;

    // A peer that reads the refusal, ignores the end of the stream and goes
    // on sending a body that never ends, until the station drops it.
    const QString script = QStringLiteral(
        "import socket, sys\n"
        "peer = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=20)\n"
        "peer.sendall(b'POST /uploadSequence HTTP/1.1\\r\\nContent-Type: application/octet-stream\\r\\n'\n"
        "             b'Content-Disposition: attachment; filename=\"big.seq\"\\r\\n'\n"
        "             b'Content-Length: 1000000000000\\r\\n\\r\\n')\n"
        "reply = b''\n"
        "while not reply.endswith(b'}'):\n"
        "    reply += peer.recv(4096)\n"
        "sys.stdout.write(reply.decode())\n"
        "try:\n"
        "    while True:\n"
        "        peer.sendall(b'x' * 16384)\n"
        "except (ConnectionResetError, BrokenPipeError):\n"
        "    sys.stdout.write(' dropped')\n");
    StationTest::LogCapture log;
    int exitCode = -1;
    QByteArray errors;
    const QByteArray output =
        HttpApiTest::runProgram(QStringLiteral("python3"), {"-c", script, QString::number(port)}, &exitCode, &errors);
    QVERIFY2(exitCode == 0, errors.constData());
    // The refusal has to arrive complete before the drop: the script prints it up to the closing
    // brace and only then starts sending.
    QCOMPARE(output, c_tooLarge + " dropped");
    QVERIFY(server.calls.isEmpty());
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] ERROR: Refused body still arriving after %1 ms")
                           .arg(c_testIdleTimeoutMs)),
             1);
}

void TestHttpRequests::curlReplies_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("calls");

    // The %1 stands for the port, which the test fills in when the row runs, because init() picks
    // a new port for each row.
    QTest::newRow("GET, no route") << QStringList{"http://127.0.0.1:%1/getNothing"} << c_notFound << 0;
    QTest::newRow("POST, JSON array")
        << QStringList{"-H", "Content-Type: application/json", "--data", "[1,2]", "http://127.0.0.1:%1/startSequence"}
        << c_badRequest << 0;
    // With --data and no type header curl announces a form, application/x-www-form-urlencoded,
    // which is not among the accepted types.
    QTest::newRow("POST, form data") << QStringList{"--data", "name=A", "http://127.0.0.1:%1/startSequence"}
                                     << c_unsupported << 0;
    QTest::newRow("GET with a query") << QStringList{"http://127.0.0.1:%1/getStatus?x=1"}
                                      << RecordingServer::callReply(1) << 1;
}

void TestHttpRequests::curlReplies()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(int, calls);

    // Only the last argument is filled in, so the address has to stay at the end of each row's
    // list.
    arguments.last() = arguments.last().arg(m_port);
    int exitCode = -1;
    QByteArray errors;
    const QByteArray output = HttpApiTest::runCurl(arguments, &exitCode, &errors);
    QVERIFY2(exitCode == 0, errors.constData());
    QCOMPARE(output, reply);
    QCOMPARE(m_server->calls.size(), calls);
}

void TestHttpRequests::oversizedBodyRefusedUnread_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<bool>("tls");

    // Three clients over two transports make six rows. addRow() formats its name like printf(),
    // which keeps the row names distinct.
    for (const bool tls : {false, true}) {
        const char *transport = tls ? "mutual TLS" : "plain";
        // curl watches for an early reply while it sends; with "Expect" it
        // waits for the server's word before the body.
        QTest::addRow("curl, body sent at once, %s", transport) << "curl" << tls;
        QTest::addRow("curl, body announced with Expect, %s", transport) << "curl-expect" << tls;
        // Python's client sends the whole body before it reads a byte of the
        // reply: a connection closed with the body unread resets it.
        QTest::addRow("python, whole body before the reply, %s", transport) << "python" << tls;
    }
}

void TestHttpRequests::oversizedBodyRefusedUnread()
{
    QFETCH(QString, client);
    QFETCH(bool, tls);

    if (tls) {
        if (!m_certificates) {
            m_certificates = std::make_unique<StationTest::TestCertificates>();
            QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
        }
        // The plain server from init() has to be gone before its successor starts, since the new
        // one listens on the same port.
        m_server.reset();
        QVERIFY(m_bench.configureMutualTlsServer(m_port, *m_certificates));
        m_server = std::make_unique<RecordingServer>(QVariantMap{}, false);
        QSignalSpy ready(m_server.get(), &ResultsServer::sigServerReady);
        m_server->sltStartServer();
        QCOMPARE(ready.count(), 1);
    }

    // Far more than the systems of both ends buffer, so most of it is still
    // to be sent when the refusal goes out.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString bodyPath = directory.filePath(QStringLiteral("body.seq"));
    QFile bodyFile(bodyPath);
    QVERIFY(bodyFile.open(QIODevice::WriteOnly));
    const QByteArray block(1024 * 1024, 'x');
    // Sixteen blocks of 1 MiB against a limit of 1000 bytes. The file is closed before a client
    // reads it, so its buffer is written out.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(bodyFile.write(block), qint64(block.size()));
    bodyFile.close();

    int exitCode = -1;
    QByteArray errors;
    QByteArray received;
    QByteArray expected;
    if (client.startsWith(QLatin1String("curl"))) {
        // "Expect:" with nothing after it takes away the header curl may add to large uploads by
        // itself, so that the body really is sent at once. The other form asks for the pause
        // explicitly.
        QStringList arguments{"-H", client == QLatin1String("curl") ? "Expect:" : "Expect: 100-continue",
                              "-H", "Content-Type: application/octet-stream",
                              "-H", "Content-Disposition: attachment; filename=\"big.seq\"",
                              "--data-binary", "@" + bodyPath};
        if (tls)
            arguments << "--cacert" << m_certificates->caCertificatePath() << "--cert"
                      << m_certificates->client().certificatePath << "--key" << m_certificates->client().keyPath;
        arguments << QStringLiteral("%1://127.0.0.1:%2/uploadSequence").arg(tls ? "https" : "http").arg(m_port);
        received = HttpApiTest::runCurl(arguments, &exitCode, &errors);
        expected = c_tooLarge;
    } else {
        // The server's certificate is checked against the test authority but not against the host
        // name, as the client connects by address. With -c the first argument is the option
        // itself, so more than three entries mean that the three certificate paths were passed and
        // TLS is wanted. An exception while the body is being sent ends the script with an error,
        // which the exit code check reports.
        const QString script = QStringLiteral(
            "import http.client, ssl, sys\n"
            "body = open(sys.argv[2], 'rb').read()\n"
            "if len(sys.argv) > 3:\n"
            "    context = ssl.create_default_context(cafile=sys.argv[3])\n"
            "    context.check_hostname = False\n"
            "    context.load_cert_chain(sys.argv[4], sys.argv[5])\n"
            "    connection = http.client.HTTPSConnection('127.0.0.1', int(sys.argv[1]), timeout=20, context=context)\n"
            "else:\n"
            "    connection = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=20)\n"
            "connection.request('POST', '/uploadSequence', body, {'Content-Type': 'application/octet-stream',\n"
            "                   'Content-Disposition': 'attachment; filename=\"big.seq\"'})\n"
            "reply = connection.getresponse()\n"
            "sys.stdout.write('%d %s' % (reply.status, reply.read().decode()))\n");
        QStringList arguments{"-c", script, QString::number(m_port), bodyPath};
        if (tls)
            arguments << m_certificates->caCertificatePath() << m_certificates->client().certificatePath
                      << m_certificates->client().keyPath;
        received = HttpApiTest::runProgram(QStringLiteral("python3"), arguments, &exitCode, &errors);
        // Python's client splits the reply itself, so the script prints only status and body,
        // where curl's output is compared with the whole reply.
        expected = "413 {\"error\":\"invalid sequence information\",\"errorCode\":3}";
    }
    QVERIFY2(exitCode == 0, errors.constData());
    QCOMPARE(received, expected);
    QVERIFY(m_server->calls.isEmpty());
}

// Each route bounds its body: only uploads may be large, and each kind to its own bound.
void TestHttpRequests::bodyLimitFollowsTheRoute_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("refused");

    // The rows stand at and just past the bounds of 100, 500 and 1000 set in the test. A path
    // without a route is held to the smallest of them, and is refused for its size before the
    // lookup could give a 404.
    QTest::newRow("a command at its bound") << QByteArray("/startSequence") << 100 << false;
    QTest::newRow("a command past its bound") << QByteArray("/startSequence") << 101 << true;
    QTest::newRow("a route that does not exist") << QByteArray("/nowhere") << 101 << true;
    QTest::newRow("an element file past the command bound") << QByteArray("/uploadElements") << 400 << false;
    QTest::newRow("an element file past its own bound") << QByteArray("/uploadElements") << 501 << true;
    QTest::newRow("a sequence past the element bound") << QByteArray("/uploadSequence") << 900 << false;
    QTest::newRow("a sequence past its own bound") << QByteArray("/uploadSequence") << 1001 << true;
}

void TestHttpRequests::bodyLimitFollowsTheRoute()
{
    QFETCH(QByteArray, path);
    QFETCH(int, bodySize);
    QFETCH(bool, refused);

    InformationServerSettings limits;
    // Three different values, so that each row shows which bound was applied. With 400 bytes, for
    // example, an element file passes its own 500 but would fail the command bound of 100.
    limits.setMaxCommandBodySize(100);
    limits.setMaxElementsBodySize(500);
    limits.setMaxRequestBodySize(1000);
    quint16 port = 0;
    const std::unique_ptr<RecordingServer> server = startWithLimits(limits, &port);
    QVERIFY(server);
    // A name no upload route stores: a body that passes its bound is read and refused for its name.
    const QByteArray reply = HttpApiTest::exchange(
        port, post(path, "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                         "filename=\"a.txt\"\r\n",
                  QByteArray(bodySize, 'x')));
    // A body within its bound may still be refused for another reason, depending on the route, so
    // such rows only rule out the 413.
    if (refused)
        QCOMPARE(reply, c_tooLarge);
    else
        QVERIFY2(!reply.startsWith("HTTP/1.1 413"), reply.constData());
}

void TestHttpRequests::uploadsAtATimeAreBounded()
{
    InformationServerSettings limits;
    limits.setMaxCommandBodySize(10);
    limits.setMaxRequestBodySize(1000);
    limits.setMaxConcurrentUploads(1);
    quint16 port = 0;
    const std::unique_ptr<RecordingServer> server = startWithLimits(limits, &port);
    QVERIFY(server);
    // Puts the recorder on the upload route. A complete upload is then answered with the running
    // number of the call, which the end of this test uses to count.
    server->recordRoute(QStringLiteral("POST"), QStringLiteral("uploadSequence"));
    const QByteArray head = "POST /uploadSequence HTTP/1.1\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"a.seq\"\r\nContent-Length: 500\r\n\r\n";

    // The first upload is on its way...
    RawPeer first;
    QVERIFY(first.connectTo(port));
    QTcpSocket *accepted = HttpApiTest::acceptedSocket(*server, first.localPort());
    QVERIFY(accepted);
    first.write(head + QByteArray(100, 'x'));
    // The first upload must be known to the worker before the second arrives, otherwise the second
    // could take the only place. The wait ends when the header block and 100 of the 500 body bytes
    // are in the buffer.
    QVERIFY(StationTest::waitUntil(
        [&] { return ResultsServerTestAccess::bufferedRequest(*server, accepted).size() == head.size() + 100; }));

    // ... so a second one is refused at once, before a byte of its body.
    StationTest::LogCapture log;
    // Only the header block is sent, so the reply cannot depend on the body.
    QCOMPARE(HttpApiTest::exchange(port, head), c_tooManyUploads);
    QCOMPARE(log.count(QStringLiteral("uploads already being received, refused")), 1);
    // A command with a small body still passes meanwhile.
    QCOMPARE(HttpApiTest::exchange(port, "GET /getStatus?n=1 HTTP/1.1\r\n\r\n"), RecordingServer::callReply(1));

    // Once the first is whole, the place is free again.
    first.write(QByteArray(400, 'x'));
    QVERIFY(first.waitForClosed());
    // Call 1 was the small request in between, so number 2 here shows that the refused upload was
    // not recorded. The last upload then becomes call 3.
    QCOMPARE(first.received(), RecordingServer::callReply(2));
    QCOMPARE(HttpApiTest::exchange(port, head + QByteArray(500, 'y')), RecordingServer::callReply(3));
}

void TestHttpRequests::slowRequestIsDroppedAtTheRequestTime()
{
    // Silence alone never ends it: a byte comes far more often than the idle time.
    InformationServerSettings limits;
    limits.setRequestTimeoutMs(600);
    // Far longer than the test takes, so that if the connection is closed, the idle time cannot be
    // the reason.
    limits.setRequestIdleTimeoutMs(20 * StationTest::c_eventuallyMs);
    quint16 port = 0;
    const std::unique_ptr<RecordingServer> server = startWithLimits(limits, &port);
    QVERIFY(server);

    StationTest::LogCapture log;
    RawPeer peer;
    QVERIFY(peer.connectTo(port));
    QElapsedTimer clock;
    clock.start();
    QTimer drip;
    int sent = 0;
    // More than 10000 bytes at one per 50 ms would take over eight minutes. The request cannot
    // finish within 600 ms, in which about a dozen bytes are sent.
    const QByteArray request = "GET /getStatus?x=" + QByteArray(10000, 'a') + " HTTP/1.1\r\n\r\n";
    connect(&drip, &QTimer::timeout, this, [&] { peer.write(request.mid(sent++, 1)); });
    drip.start(50);
    QVERIFY(peer.waitForClosed());
    drip.stop();
    // Checks the lower bound: the connection is not dropped before its time. The upper one is left
    // to waitForClosed(), as a loaded machine may be late.
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(peer.received(), QByteArray());
    QVERIFY(server->calls.isEmpty());
    QCOMPARE(log.count(QStringLiteral("[ResultsServer] ERROR: Request not done within 600 ms")), 1);
    // Pins the built-in times of two minutes for a request and 30 seconds of silence, so a change
    // to either has to be made here as well.
    QCOMPARE(InformationServerSettings::c_defaultRequestTimeoutMs, 120000);
    QCOMPARE(InformationServerSettings::c_defaultRequestIdleTimeoutMs, 30000);
}

void TestHttpRequests::newConnectionTakesThePlaceOfTheOldest()
{
    InformationServerSettings limits;
    limits.setMaxApiConnections(2);
    quint16 port = 0;
    const std::unique_ptr<RecordingServer> server = startWithLimits(limits, &port);
    QVERIFY(server);
    QCOMPARE(InformationServerSettings::c_defaultMaxApiConnections, 32);

    // Two peers hold both places with requests they never finish.
    RawPeer oldest;
    RawPeer younger;
    QVERIFY(oldest.connectTo(port));
    // Waiting for the server to accept the first peer before the second connects fixes which one
    // is the older.
    QVERIFY(HttpApiTest::acceptedSocket(*server, oldest.localPort()));
    oldest.write("GET /getStatus HTTP/1.1\r\nHost: a");
    QVERIFY(younger.connectTo(port));
    QVERIFY(HttpApiTest::acceptedSocket(*server, younger.localPort()));
    younger.write("GET /getStatus HTTP/1.1\r\nHost: b");

    // A third is served all the same: the oldest gives way, once it has had its second.
    StationTest::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(HttpApiTest::exchange(port, "GET /getStatus?n=1 HTTP/1.1\r\n\r\n"), RecordingServer::callReply(1));
    QVERIFY(oldest.waitForClosed());
    QCOMPARE(oldest.received(), QByteArray());
    // Only one place was needed, so the younger connection must survive, unfinished as it is.
    // Together with the single log line this shows that one connection was replaced, not both.
    QCOMPARE(younger.socket().state(), QAbstractSocket::ConnectedState);
    QCOMPARE(log.count(QStringLiteral("connections served, the limit")), 1);
    // Ten times the age leaves room for a slow machine while still showing that the newcomer was
    // let in by replacement and did not have to wait for the long idle time.
    QVERIFY2(clock.elapsed() < 10 * InformationServerSettings::c_replacementAgeMs,
             qPrintable(QString::number(clock.elapsed())));
}

void TestHttpRequests::connectionsWithTheirRequestKeepTheirPlaces_data()
{
    QTest::addColumn<bool>("answeredFirst");
    // When the newcomer comes, the older connection's request waits unread in the system...
    QTest::newRow("request unread") << false;
    // ... or it was answered, and its reply waits in the socket for the event loop to write it.
    QTest::newRow("reply unwritten") << true;
}

void TestHttpRequests::connectionsWithTheirRequestKeepTheirPlaces()
{
    QFETCH(bool, answeredFirst);
    // Each round on a server of its own, so that no connection of an
    // earlier round holds a place.
    for (int round = 0; round < 3; ++round) {
        quint16 port = 0;
        const std::unique_ptr<RecordingServer> server = startWithTwoPlaces(&port);
        QVERIFY(server);

        // The older place: a peer about to send its request. The younger:
        // a peer that began its request and pauses.
        BlockingPeer early;
        // The early peer connects first and sends nothing yet. By age alone it would be the one to
        // go, as in newConnectionTakesThePlaceOfTheOldest(); what it sends later has to protect
        // it.
        QVERIFY(early.connectTo(port));
        QVERIFY(HttpApiTest::acceptedSocket(*server, early.localPort()));
        RawPeer paused;
        QVERIFY(beginAndPause(*server, paused, port, "GET /getStatus HTTP/1.1\r\nHost: a"));

        // Then, while the worker does not run: a newcomer with its request,
        // and the early peer's request before or after it. Whatever the
        // worker meets first, the early connection's request is there (read
        // or about to be, answered or about to close): that connection is
        // not the one to give way, and its reply reaches its peer.
        BlockingPeer newcomer;
        const QByteArray newcomerRequest = "GET /getStatus?newcomer HTTP/1.1\r\n\r\n";
        bool newcomerSent = false;
        if (answeredFirst) {
            server->reply = [&](RecordingServer &recorder, QTcpSocket *socket) {
                ResultsServerTestAccess::sendJsonResponse(recorder, socket, { { "call", recorder.calls.size() } });
                // On the first call the newcomer connects from inside the handler, while the early
                // peer's reply is queued and the event loop has had no turn to write it. The
                // newcomer's own request is call 2 and must not connect again.
                if (recorder.calls.size() == 1)
                    newcomerSent = newcomer.connectTo(port) && newcomer.send(newcomerRequest);
            };
            QVERIFY(early.send("GET /getStatus?early HTTP/1.1\r\n\r\n"));
            QVERIFY(StationTest::waitUntil([&] { return server->calls.size() >= 1; }));
        } else {
            QVERIFY(early.send("GET /getStatus?early HTTP/1.1\r\n\r\n"));
            // No event loop turns between the two sends, so the worker finds the early request and
            // the new connection together, in whichever order the system reports them.
            newcomerSent = newcomer.connectTo(port) && newcomer.send(newcomerRequest);
        }
        QVERIFY(newcomerSent);

        // The newcomer is read only after the early peer has been closed. Nothing is lost by that,
        // as its bytes wait in the system until they are taken.
        QVERIFY(StationTest::waitUntil([&] { return early.readWhatCame() && newcomer.readWhatCame(); }));
        QVERIFY2(early.received().startsWith("HTTP/1.1 200 OK\r\n"), early.received().constData());
        QVERIFY2(newcomer.received().startsWith("HTTP/1.1 200 OK\r\n"), newcomer.received().constData());
        // One call for the early peer and one for the newcomer. The paused peer did not finish its
        // request and must not be counted.
        QCOMPARE(server->calls.size(), 2);
    }
}

void TestHttpRequests::aConnectionWhosePeerLeftGivesItsPlaceFirst()
{
    quint16 port = 0;
    const std::unique_ptr<RecordingServer> server = startWithTwoPlaces(&port);
    QVERIFY(server);

    // The older place: a peer that began its request and pauses. The
    // younger: a peer that began its own, then left.
    RawPeer paused;
    QVERIFY(beginAndPause(*server, paused, port, "GET /getStatus?paused HTTP/1.1\r\nHost: a"));
    // Held by a pointer so that the peer can be closed at a chosen moment in the middle of the
    // test.
    auto gone = std::make_unique<BlockingPeer>();
    QVERIFY(gone->connectTo(port));
    QTcpSocket *goneAccepted = HttpApiTest::acceptedSocket(*server, gone->localPort());
    QVERIFY(goneAccepted);
    QVERIFY(gone->send("GET /getStatus HTTP/1.1\r\n"));
    // Makes sure that the worker holds a begun request for this peer too. Both old connections are
    // then in the same state, and the only difference left is that one peer has gone.
    QVERIFY(StationTest::waitUntil(
        [&] { return !ResultsServerTestAccess::bufferedRequest(*server, goneAccepted).isEmpty(); }));

    // While the worker does not run, the younger peer leaves and a newcomer
    // comes: the place of the one that left is free, the paused one keeps its own.
    gone.reset();
    BlockingPeer newcomer;
    QVERIFY(newcomer.connectTo(port));
    QVERIFY(newcomer.send("GET /getStatus?newcomer HTTP/1.1\r\n\r\n"));
    QVERIFY(StationTest::waitUntil([&] { return newcomer.readWhatCame(); }));
    QVERIFY2(newcomer.received().startsWith("HTTP/1.1 200 OK\r\n"), newcomer.received().constData());
    QCOMPARE(paused.socket().state(), QAbstractSocket::ConnectedState);
    // These bytes end the Host line and the header block, completing the request begun before the
    // newcomer came. The reply proves that the connection kept its buffer as well as its place.
    paused.write("\r\n\r\n");
    QVERIFY(paused.waitForClosed());
    QVERIFY2(paused.received().startsWith("HTTP/1.1 200 OK\r\n"), paused.received().constData());
}

// --- Settings

void TestHttpRequests::settingsFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<qint64>("maxBody");
    QTest::addColumn<int>("idleMs");

    const qint64 defaultBody = InformationServerSettings::c_defaultMaxRequestBodySize;
    const int defaultIdle = InformationServerSettings::c_defaultRequestIdleTimeoutMs;
    // With an empty content the test creates no file at all, so this row covers reading a path
    // that does not exist.
    QTest::newRow("no file") << QString() << defaultBody << defaultIdle;
    QTest::newRow("both set") << "[informationServer]\nmaxRequestBodySize=1048576\nrequestIdleTimeoutMs=5000\n"
                              << qint64(1048576) << 5000;
    // The 0x prefix is understood, so 0x100 is read as 256.
    QTest::newRow("hexadecimal") << "[informationServer]\nmaxRequestBodySize=0x100\n" << qint64(256) << defaultIdle;
    // Unreadable and negative values fall back to the default, each setting on its own. The row
    // below treats zero the same way, so a file cannot switch a limit off.
    QTest::newRow("not numbers") << "[informationServer]\nmaxRequestBodySize=big\nrequestIdleTimeoutMs=-1\n"
                                 << defaultBody << defaultIdle;
    QTest::newRow("zero") << "[informationServer]\nmaxRequestBodySize=0\nrequestIdleTimeoutMs=0\n" << defaultBody
                          << defaultIdle;
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become 0, so the range has
    // to be checked before the number is converted.
    QTest::newRow("idle time beyond an int") << "[informationServer]\nrequestIdleTimeoutMs=4294967296\n"
                                             << defaultBody << defaultIdle;
    QTest::newRow("other group") << "[communication]\nmaxRequestBodySize=5\n" << defaultBody << defaultIdle;
}

void TestHttpRequests::settingsFile()
{
    QFETCH(QString, content);
    QFETCH(qint64, maxBody);
    QFETCH(int, idleMs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("information_server.ini"));
    if (!content.isEmpty()) {
        // The file object ends with this block, which closes the file and writes its contents out
        // before readFile() opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    const InformationServerSettings settings = InformationServerSettings::readFile(path);
    QCOMPARE(settings.maxRequestBodySize(), maxBody);
    QCOMPARE(settings.requestIdleTimeoutMs(), idleMs);
    // Only the end of the path is compared, as the directory above it depends on the computer.
    QVERIFY(InformationServerSettings::fileName().endsWith(QStringLiteral("station/information_server.ini")));
}

// Provides a main() with an application object but no graphical one, so the event loop runs on a
// machine without a display. The moc file is included below because the class with Q_OBJECT is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestHttpRequests)
#include "tst_http_requests.moc"
