/*
 * Exercises DHttpClient's URL building, request encoding, refusals, error reporting, cancellation,
 * time-outs and progress, mostly over real loopback connections. A typical test starts a responder
 * on this machine, sends a request through a client of its own, and waits for a ReplyRecorder
 * callback or a signal spy while the event loop runs. It then compares what the responder received
 * with what the client reported. Refusals are different: they must have reached the callback
 * before the sending call returns, so those tests check without waiting. Tests about things that
 * must not happen first wait for the connection to close or send a follow-up request, so that a
 * stray signal or request has had time to show.
 */
#include <comm/d_http_client.h>

#include "http_test_responder.h"
#include "reply_recorder.h"

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>

using CommTest::CannedResponse;
using CommTest::HttpTestResponder;
using CommTest::ReplyRecorder;

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data
// first, to fill the rows for the slot of the same name. The class has no fields; each test builds
// its own client, so a test can be added, moved or run alone without affecting the others.
class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void buildApiUrl_data();
    void buildApiUrl();
    void serviceUrlNeedsAnEndpoint();
    void timeoutSetting();

    void queryParameters_data();
    void queryParameters();
    void jsonBodies_data();
    void jsonBodies();
    void deleteSendsNoBody();
    void binaryUpload();
    void binaryUploadRefusals_data();
    void binaryUploadRefusals();
    void headerThatWouldEndItsLineIsRefused_data();
    void headerThatWouldEndItsLineIsRefused();
    void systemProxyNeverApplies();

    void callbackOutcomes_data();
    void callbackOutcomes();
    void refusedConnectionNamesTheError();
    void emptyCallbackSendsNothing();

    void timeoutIsReportedOnce();
    void timeoutCountsFromSendingNotFromProgress();
    void requestFromCallbackRunsToItsOwnResult_data();
    void requestFromCallbackRunsToItsOwnResult();
    void newRequestCancelsTheOneInFlight();
    void abortReportsCancellationOnce();
    void destroyingTheClientDropsTheRequest();

    void progress_data();
    void progress();
};

void TestHttpClient::buildApiUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("https");
    QTest::addColumn<QString>("url");
    QTest::newRow("leading slash") << "10.0.0.7" << 80 << "/loadPoints" << false << "http://10.0.0.7:80/loadPoints";
    QTest::newRow("no leading slash") << "10.0.0.7" << 80 << "loadPoints" << false << "http://10.0.0.7:80/loadPoints";
    // A slash is added when the path has none in front, but existing ones are not collapsed:
    // "//loadPoints" goes out with both.
    QTest::newRow("two slashes keep one") << "10.0.0.7" << 80 << "//loadPoints" << false
                                          << "http://10.0.0.7:80//loadPoints";
    QTest::newRow("https") << "station-2" << 8080 << "getStatus" << true << "https://station-2:8080/getStatus";
    // An empty path still yields the root "/", and the port is written out like in the other rows.
    QTest::newRow("empty path") << "localhost" << 8080 << "" << true << "https://localhost:8080/";
    // A link-local address names its interface after a "%"; that is the host's own text, not a placeholder.
    QTest::newRow("IPv6 with a zone index") << "[fe80::1%2]" << 8080 << "getStatus" << false
                                            << "http://[fe80::1%252]:8080/getStatus";
}

void TestHttpClient::buildApiUrl()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(bool, https);
    QFETCH(QString, url);
    // The column is an int so that rows can use plain literals; their values all fit the 16-bit
    // port. In the zone row the host's "%" must come out encoded as "%25", which turns "%2" into
    // "%252". The text comparison below would catch a host that had been used as a format string.
    const QUrl built = DHttpClient::buildApiUrl(host, quint16(port), path, https);
    QVERIFY(built.isValid());
    QCOMPARE(built.toString(), url);
}

// A new client has no service endpoint, so buildServiceUrl() logs a line and returns an empty URL.
// That empty URL is then handed to getWithCallback() to show that a caller who ignores the failure
// still gets an answer: "Invalid URL" with status 0.
void TestHttpClient::serviceUrlNeedsAnEndpoint()
{
    StationTest::LogCapture log;
    DHttpClient client;
    const QUrl none = client.buildServiceUrl(QStringLiteral("127.0.0.1"), QStringLiteral("test"));
    QVERIFY(none.isEmpty());
    QVERIFY(log.contains(QStringLiteral("DHttpClient: buildServiceUrl() called without service endpoint")));

    ReplyRecorder recorder;
    client.getWithCallback(none, {}, recorder.callback());
    QCOMPARE(recorder.calls, 1); // before the call returned
    QCOMPARE(recorder.ok, false);
    QCOMPARE(recorder.statusCode, 0);
    QCOMPARE(recorder.reply, (QVariantMap{{QStringLiteral("error"), QStringLiteral("Invalid URL")}}));
    QVERIFY(log.contains(QStringLiteral("DHttpClient: Invalid URL in get()")));

    client.setServiceEndpoint(8443, true);
    QCOMPARE(client.buildServiceUrl(QStringLiteral("10.0.0.9"), QStringLiteral("/getStatus")),
             QUrl(QStringLiteral("https://10.0.0.9:8443/getStatus")));
    // Port 0 means no endpoint, whatever the https flag says, so this call takes back the one set
    // above and the next URL is empty again.
    client.setServiceEndpoint(0, true);
    QVERIFY(client.buildServiceUrl(QStringLiteral("10.0.0.9"), QStringLiteral("/getStatus")).isEmpty());
}

void TestHttpClient::timeoutSetting()
{
    StationTest::LogCapture log;
    DHttpClient client;
    QCOMPARE(client.timeout(), 30000);
    client.setTimeout(1234);
    QCOMPARE(client.timeout(), 1234);
    // Zero and negative values are both rejected: each logs one line, hence the count of 2, and
    // the earlier 1234 stays in force.
    client.setTimeout(0);
    client.setTimeout(-5);
    QCOMPARE(client.timeout(), 1234);
    QCOMPARE(log.count(QStringLiteral("DHttpClient: Invalid timeout value:")), 2);
    client.setTimeout(600000); // no upper bound
    QCOMPARE(client.timeout(), 600000);
}

void TestHttpClient::queryParameters_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("target");
    // A non-empty map replaces the whole query instead of being merged into it: "old=1" disappears
    // although the map has no such key, and "b=y" gives way to "b=x".
    QTest::newRow("replaces the URL's query") << "/items?old=1&b=y" << QVariantMap{{"a", 1}, {"b", "x"}}
                                              << QByteArray("/items?a=1&b=x");
    QTest::newRow("empty map keeps the URL's query") << "/items?old=1" << QVariantMap{}
                                                     << QByteArray("/items?old=1");
    // QVariantMap keeps its keys sorted, so the query comes out as a, m, z whatever the order of
    // insertion. The number and the bool are sent in their text form.
    QTest::newRow("key order") << "/items" << QVariantMap{{"z", true}, {"m", 2.5}, {"a", "first"}}
                               << QByteArray("/items?a=first&m=2.5&z=true");
    // Characters with a meaning in a query are sent encoded, so that they
    // reach the server as given instead of splitting or altering the value.
    QTest::newRow("reserved characters") << "/items" << QVariantMap{{"q", "1+1&x=%41 #"}, {"k&=", "v"}}
                                         << QByteArray("/items?k%26%3D=v&q=1%2B1%26x%3D%2541%20%23");
    // "ü" is the two bytes C3 BC in UTF-8, and each is percent-encoded on its own.
    QTest::newRow("UTF-8") << "/items" << QVariantMap{{"name", QStringLiteral("Prüfstand")}}
                           << QByteArray("/items?name=Pr%C3%BCfstand");
}

void TestHttpClient::queryParameters()
{
    QFETCH(QString, path);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, target);
    HttpTestResponder responder;
    QVERIFY(responder.isListening());
    DHttpClient client;
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(path), parameters, recorder.callback());
    QVERIFY(recorder.wait());
    QVERIFY2(recorder.ok, qPrintable(recorder.error()));
    // A failing QCOMPARE returns from the test, so this size check also keeps first() below from
    // being called on an empty list.
    QCOMPARE(responder.requests().size(), 1);
    QCOMPARE(responder.requests().first().method, QByteArray("GET"));
    // The target is compared as it was sent, before any decoding. In the reserved-characters row
    // "+" must be "%2B", since many servers read a bare plus as a space, and the "%" of "%41" must
    // be "%25", or the server would decode the value to "A".
    QCOMPARE(responder.requests().first().target, target);
    QVERIFY(responder.requests().first().body.isEmpty());
}

void TestHttpClient::jsonBodies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("post") << QByteArray("POST");
    QTest::newRow("put") << QByteArray("PUT");
}

// post() and put() are used here without a callback, so the end of the request is seen through
// requestFinished. The spy is connected before sending; the answer arrives through the event loop,
// which does not run until wait(), so the signal cannot slip by in between.
void TestHttpClient::jsonBodies()
{
    QFETCH(QByteArray, method);
    HttpTestResponder responder;
    DHttpClient client;
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    const QVariantMap data{{"name", "a"}, {"n", 2}, {"nested", QVariantMap{{"list", QVariantList{1, "two"}}}}};
    // With a body, the data map does not touch the URL's query: "page=1" must arrive unchanged,
    // unlike in a GET with parameters.
    const QUrl url = responder.url(QStringLiteral("/loadPoints?page=1"));
    if (method == "POST")
        client.post(url, data);
    else
        client.put(url, data);
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(responder.requests().size(), 1);
    const CommTest::ReceivedRequest request = responder.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, QByteArray("/loadPoints?page=1"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
    // The body is compact JSON with keys in sorted order, so "n" comes before "name" although the
    // map above lists them the other way round. Numbers stay numbers and nested maps and lists
    // keep their structure.
    QCOMPARE(request.body, QByteArray(R"({"n":2,"name":"a","nested":{"list":[1,"two"]}})"));
}

// The parameters of a DELETE travel in the query, under the same rule as for GET: "force=1"
// replaces the URL's "keep=1". Neither a body nor a content type may be sent.
void TestHttpClient::deleteSendsNoBody()
{
    HttpTestResponder responder;
    DHttpClient client;
    ReplyRecorder recorder;
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    client.deleteResource(responder.url(QStringLiteral("/results/7?keep=1")), {{"force", 1}});
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    const CommTest::ReceivedRequest request = responder.requests().first();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.target, QByteArray("/results/7?force=1"));
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.headers.contains("content-type"));
}

void TestHttpClient::binaryUpload()
{
    HttpTestResponder responder;
    DHttpClient client;
    ReplyRecorder recorder;
    // The explicit length is needed because the data starts with a zero byte, where a constructor
    // measuring a C string would stop. The 14 bytes are the 13 written ones plus the literal's own
    // terminating zero. The blank line inside the data would end an HTTP head, so it shows that
    // the body is passed through by length and not by content.
    const QByteArray data("\x00\x01\xfe\xff page\r\n\r\n", 14);
    client.postBinaryWithCallback(responder.url(QStringLiteral("/upload")), data,
                                  QStringLiteral("application/octet-stream"), recorder.callback(),
                                  {{"X-File-Name", "results 1.db"}, {"X-Station", 7}});
    QVERIFY(recorder.wait());
    QVERIFY2(recorder.ok, qPrintable(recorder.error()));
    const CommTest::ReceivedRequest request = responder.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, data);
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(request.headers.value("x-file-name"), QByteArray("results 1.db"));
    // Header values come from a QVariantMap, so the integer 7 must arrive as the text "7".
    QCOMPARE(request.headers.value("x-station"), QByteArray("7"));

    // A header entry naming Content-Type replaces the content type.
    ReplyRecorder second;
    client.postBinaryWithCallback(responder.url(QStringLiteral("/upload")), "p1;p2", QStringLiteral("text/plain"),
                                  second.callback(), {{"Content-Type", "text/csv"}});
    QVERIFY(second.wait());
    QCOMPARE(responder.requests().size(), 2);
    QCOMPARE(responder.requests().last().headers.value("content-type"), QByteArray("text/csv"));
    // The raw head is searched, because a lookup by name could hide a second header line. Leaving
    // off the first letter lets the count match either capitalisation of it.
    QCOMPARE(responder.requests().last().head.count("ontent-Type"), 1);
}

void TestHttpClient::binaryUploadRefusals_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("logLine");
    // The URL is valid, so the empty data alone causes the refusal. Nothing needs to listen on
    // that port, as no connection is attempted.
    QTest::newRow("empty data") << QUrl(QStringLiteral("http://127.0.0.1:1/upload")) << QByteArray() << "Empty data"
                                << "DHttpClient: Empty data in postBinary()";
    // The space in the host makes the URL invalid, and the data is empty too. The expected error
    // therefore fixes the order of the checks: URL first, then data.
    QTest::newRow("invalid URL first") << QUrl(QStringLiteral("http://exa mple:80/")) << QByteArray() << "Invalid URL"
                                       << "DHttpClient: Invalid URL in postBinary()";
}

void TestHttpClient::binaryUploadRefusals()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    QFETCH(QString, logLine);
    StationTest::LogCapture log;
    DHttpClient client;
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    ReplyRecorder recorder;
    client.postBinaryWithCallback(url, data, QStringLiteral("application/octet-stream"), recorder.callback());
    // Checked without waiting, because a refusal runs the callback inside the call. errorOccurred
    // is raised once as well, so code listening to the signal learns of it too.
    QCOMPARE(recorder.calls, 1);
    QCOMPARE(recorder.ok, false);
    QCOMPARE(recorder.statusCode, 0);
    QCOMPARE(recorder.reply, (QVariantMap{{QStringLiteral("error"), error}}));
    QCOMPARE(errors.size(), 1);
    QVERIFY(log.contains(logLine));
}

void TestHttpClient::headerThatWouldEndItsLineIsRefused_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QVariantMap>("headers");
    QTest::addColumn<QString>("error");
    // Sent as it is, this value would end its own line and add a second header, "X-Admin: 1". The
    // error names the header but leaves out the value.
    QTest::newRow("line break in a value") << "text/plain" << QVariantMap{{"X-Name", "a\r\nX-Admin: 1"}}
                                           << "Invalid header: X-Name";
    QTest::newRow("bare line feed in a name") << "text/plain" << QVariantMap{{"X-A\nX-B", "1"}}
                                              << "Invalid header: X-A\nX-B";
    // Written out, this name and its value would read as two headers, "X-A: 1" and "X-B: 1".
    QTest::newRow("colon in a name") << "text/plain" << QVariantMap{{"X-A: 1\r\nX-B", "1"}}
                                     << "Invalid header: X-A: 1\r\nX-B";
    // The content type arrives as a separate argument but ends up in a header line, so the same
    // rule covers it, and the error uses the header's name.
    QTest::newRow("line break in the content type") << "text/plain\r\nX-Admin: 1" << QVariantMap{}
                                                    << "Invalid header: Content-Type";
}

void TestHttpClient::headerThatWouldEndItsLineIsRefused()
{
    QFETCH(QString, contentType);
    QFETCH(QVariantMap, headers);
    QFETCH(QString, error);
    StationTest::LogCapture log;
    HttpTestResponder responder;
    DHttpClient client;
    ReplyRecorder refused;
    client.postBinaryWithCallback(responder.url(QStringLiteral("/upload")), "body", contentType, refused.callback(),
                                  headers);
    QCOMPARE(refused.calls, 1);
    QCOMPARE(refused.error(), error);
    QVERIFY(log.contains(QStringLiteral("DHttpClient: Invalid header in postBinary()")));

    // Nothing reached the wire: the next request is the responder's first.
    ReplyRecorder next;
    client.getWithCallback(responder.url(QStringLiteral("/next")), {}, next.callback());
    QVERIFY(next.wait());
    QCOMPARE(responder.requests().size(), 1);
    QCOMPARE(responder.requests().first().target, QByteArray("/next"));
}

// The client must connect directly even when the application has a proxy configured. The responder
// would be out of reach through the dead proxy, so a successful reply shows that the proxy was not
// used.
void TestHttpClient::systemProxyNeverApplies()
{
    // A proxy that does not exist: a request through it would fail.
    const quint16 deadPort = StationTest::freeStationPort();
    QVERIFY(deadPort != 0);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), deadPort));
    // The application proxy is shared by the whole process. The guard resets it even when a
    // failing check returns early; otherwise the dead proxy would stay set for the tests that
    // follow.
    const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });

    HttpTestResponder responder;
    DHttpClient client;
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(QStringLiteral("/direct")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    QVERIFY2(recorder.ok, qPrintable(recorder.error()));
    QCOMPARE(responder.requests().first().target, QByteArray("/direct"));
}

void TestHttpClient::callbackOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("reportedStatus");
    QTest::addColumn<QVariantMap>("reply");
    QTest::newRow("200 object") << 200 << QByteArray("OK") << QByteArray(R"({"status": "OK"})") << true << 200
                                << QVariantMap{{"status", "OK"}};
    // The callback takes a map, so a top-level JSON array is delivered under the key "array".
    QTest::newRow("200 array") << 200 << QByteArray("OK") << QByteArray("[1, 2]") << true << 200
                               << QVariantMap{{"array", QVariantList{1, 2}}};
    // Of the statuses listed here, 200 alone counts as ok. The others still deliver their real
    // status and parsed body, so a caller can look further.
    QTest::newRow("201 is not ok") << 201 << QByteArray("Created") << QByteArray(R"({"id": 4})") << false << 201
                                   << QVariantMap{{"id", 4}};
    QTest::newRow("302 is not followed") << 302 << QByteArray("Found") << QByteArray(R"({"moved": true})") << false
                                         << 302 << QVariantMap{{"moved", true}};
}

void TestHttpClient::callbackOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, reportedStatus);
    QFETCH(QVariantMap, reply);
    HttpTestResponder responder;
    CannedResponse response = CannedResponse::json(status, reason, body);
    // Each row gets this header, though it matters for the 302. It points back to the same
    // responder, so a followed redirect would show up as a second request in the count at the end.
    response.headers.append(qMakePair(QByteArray("Location"), QByteArray(responder.url(QStringLiteral("/elsewhere")).toEncoded())));
    responder.respond(response);
    DHttpClient client;
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(QStringLiteral("/getStatus")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    QCOMPARE(recorder.calls, 1);
    QCOMPARE(recorder.ok, ok);
    QCOMPARE(recorder.statusCode, reportedStatus);
    QCOMPARE(recorder.reply, reply);
    QCOMPARE(finished.size(), 1);
    // A 201 or 302 has ok false but is still a finished request: requestFinished is raised and
    // errorOccurred is not.
    QCOMPARE(errors.size(), 0);
    QCOMPARE(responder.requests().size(), 1);
}

void TestHttpClient::refusedConnectionNamesTheError()
{
    const quint16 closedPort = StationTest::freeStationPort();
    QVERIFY(closedPort != 0);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/getStatus").arg(closedPort));

    StationTest::LogCapture log;
    DHttpClient client;
    ReplyRecorder recorder;
    client.getWithCallback(url, {}, recorder.callback());
    QVERIFY(recorder.wait());
    QCOMPARE(recorder.ok, false);
    // No HTTP answer arrived, so there is no status to report and the callback gets 0.
    QCOMPARE(recorder.statusCode, 0);
    // The error is a readable message followed by the name of the QNetworkReply error in brackets.
    // The message differs between platforms, so just the suffix is compared; the size check below
    // makes sure that some text stands in front of it.
    QVERIFY2(recorder.error().endsWith(QStringLiteral(" (ConnectionRefusedError)")), qPrintable(recorder.error()));
    QVERIFY(recorder.error().size() > QStringLiteral(" (ConnectionRefusedError)").size());
    QVERIFY(log.contains(QStringLiteral("DHttpClient: Network error: QNetworkReply::ConnectionRefusedError -")));
}

// Without a callback there is nobody to report to, so the three methods log a line and return
// without sending. This is not treated as a request error, hence no errorOccurred.
void TestHttpClient::emptyCallbackSendsNothing()
{
    StationTest::LogCapture log;
    HttpTestResponder responder;
    DHttpClient client;
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    client.getWithCallback(responder.url(QStringLiteral("/a")), {}, HttpReplyCallback());
    client.postWithCallback(responder.url(QStringLiteral("/b")), {{"k", 1}}, HttpReplyCallback());
    client.postBinaryWithCallback(responder.url(QStringLiteral("/c")), "x", QStringLiteral("text/plain"),
                                  HttpReplyCallback());
    QVERIFY(log.contains(QStringLiteral("DHttpClient::getWithCallback: null callback provided")));
    QVERIFY(log.contains(QStringLiteral("DHttpClient::postWithCallback: null callback provided")));
    QVERIFY(log.contains(QStringLiteral("DHttpClient::postBinaryWithCallback: null callback provided")));
    QCOMPARE(errors.size(), 0);

    ReplyRecorder next;
    // This request gives the event loop time to run. If one of the three calls above had gone out,
    // "/next" would not be the one request received.
    client.getWithCallback(responder.url(QStringLiteral("/next")), {}, next.callback());
    QVERIFY(next.wait());
    QCOMPARE(responder.requests().size(), 1);
    QCOMPARE(responder.requests().first().target, QByteArray("/next"));
}

void TestHttpClient::timeoutIsReportedOnce()
{
    StationTest::LogCapture log;
    HttpTestResponder responder;
    responder.respond(CannedResponse::held());

    DHttpClient client;
    client.setTimeout(300);
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(QStringLiteral("/slow")), {}, recorder.callback());
    // The deadline is fixed when a request is sent. If this change reached the request in flight,
    // it would run for two minutes instead of 300 ms, and the log line below would show the wrong
    // number.
    client.setTimeout(120000); // for the requests sent from now on
    QVERIFY(recorder.wait());
    QCOMPARE(recorder.ok, false);
    QCOMPARE(recorder.statusCode, 0);
    QCOMPARE(recorder.error(), QStringLiteral("Request timeout"));
    QVERIFY(log.contains(QStringLiteral("DHttpClient: Request timeout after 300 ms")));

    // The connection is closed by the abort; by then every signal the
    // abandoned reply could raise has been raised.
    QVERIFY(responder.waitForDisconnections(1));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.calls, 1);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Request timeout"));
    // A time-out ends in errorOccurred alone; requestFinished must not follow.
    QCOMPARE(finished.size(), 0);
    // Aborting a QNetworkReply makes Qt report OperationCanceledError. That is a side effect of
    // the time-out here and must not surface as a second error.
    QVERIFY(!log.contains(QStringLiteral("OperationCanceledError")));

    // The client stays usable, with the settings it had.
    responder.respond(CannedResponse::json(200, "OK", R"({"fast": true})"));
    ReplyRecorder next;
    client.getWithCallback(responder.url(QStringLiteral("/fast")), {}, next.callback());
    QVERIFY(next.wait());
    QCOMPARE(next.reply, (QVariantMap{{"fast", true}}));
    QCOMPARE(client.timeout(), 120000);
}

void TestHttpClient::timeoutCountsFromSendingNotFromProgress()
{
    // The body trickles in a byte every 50 ms and would take 10 s: the
    // download keeps progressing, and the deadline still ends it.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The sockets are children of the server and the timer is a child of its socket, so all of
    // them go away with the server. The server is declared before the client and therefore
    // outlives it.
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 200\r\n\r\n");
            auto *trickle = new QTimer(socket);
            connect(trickle, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            trickle->start(50);
        });
    });
    DHttpClient client;
    client.setTimeout(600);
    QSignalSpy progress(&client, &DHttpClient::progressChanged);
    QElapsedTimer clock;
    clock.start();
    ReplyRecorder recorder;
    client.getWithCallback(QUrl(QStringLiteral("http://127.0.0.1:%1/partial").arg(server.serverPort())), {},
                           recorder.callback());
    QVERIFY(recorder.wait());
    QCOMPARE(recorder.error(), QStringLiteral("Request timeout"));
    // The clock starts before the request, so it cannot read less than the deadline did. Five
    // percent off 600 ms gives 570, and 540 leaves some more room.
    QVERIFY(clock.elapsed() >= 540); // a coarse timer may fire 5 % early
    QVERIFY(!progress.isEmpty());
    // The signal carries the bytes so far and then the total, which comes from Content-Length.
    // Fewer than 200 bytes at the end shows that the transfer was cut off midway.
    QCOMPARE(progress.last().at(1).toLongLong(), 200);
    QVERIFY(progress.last().at(0).toLongLong() < 200);
}

void TestHttpClient::requestFromCallbackRunsToItsOwnResult_data()
{
    QTest::addColumn<int>("firstDelayMs");
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<QString>("firstError");
    QTest::newRow("after a success") << 0 << 200 << QString();
    QTest::newRow("after a server error") << 0 << 500 << "(InternalServerError)";
    // A delay of -1 holds the answer back, so the request runs into its time-out and the status in
    // this row is never used.
    QTest::newRow("after a time-out") << -1 << 200 << "Request timeout";
}

// The client is used again from inside its own callback, so it must be done with the first request
// before it calls back. Any clean-up done afterwards would hit the second request instead, by
// cancelling it, dropping its callback or stopping its timer.
void TestHttpClient::requestFromCallbackRunsToItsOwnResult()
{
    // As a caller that sends its next page, or retries, from the callback.
    QFETCH(int, firstDelayMs);
    QFETCH(int, firstStatus);
    QFETCH(QString, firstError);
    HttpTestResponder responder;
    responder.setHandler([=](const CommTest::ReceivedRequest &request) {
        if (request.target == "/page/1") {
            CannedResponse first = CannedResponse::json(firstStatus, "First", R"({"page": 1})");
            first.delayMs = firstDelayMs;
            return first;
        }
        return CannedResponse::json(200, "OK", R"({"page": 2})");
    });
    DHttpClient client;
    // The short time-out is for the held row alone; the answered rows get ample time, so that a
    // slow machine does not turn them into time-outs.
    client.setTimeout(firstDelayMs < 0 ? 300 : 30000);
    ReplyRecorder first;
    ReplyRecorder second;
    client.getWithCallback(responder.url(QStringLiteral("/page/1")), {},
                           [&](bool ok, int status, const QVariantMap &reply) {
                               first.callback()(ok, status, reply);
                               // Set before the next request is sent, because that is when the
                               // value is taken. Otherwise the second page of the held row would
                               // have just 300 ms.
                               client.setTimeout(30000);
                               client.getWithCallback(responder.url(QStringLiteral("/page/2")), {},
                                                      second.callback());
                           });
    QVERIFY(second.wait());
    QCOMPARE(first.calls, 1);
    if (firstError.isEmpty())
        QCOMPARE(first.reply, (QVariantMap{{"page", 1}}));
    else
        QVERIFY2(first.error().endsWith(firstError), qPrintable(first.error()));
    QCOMPARE(second.calls, 1);
    QCOMPARE(second.ok, true);
    QCOMPARE(second.reply, (QVariantMap{{"page", 2}}));
    QCOMPARE(responder.requests().size(), 2);

    // Whatever the first connection still does (closing, a late answer)
    // reaches neither callback.
    QVERIFY(responder.waitForDisconnections(2));
    QCoreApplication::processEvents();
    QCOMPARE(first.calls, 1);
    QCOMPARE(second.calls, 1);
}

// A client carries one request at a time: sending a new one cancels the one in flight. The first
// callback hears of it before the second call returns, with status 0 and OperationCanceledError.
void TestHttpClient::newRequestCancelsTheOneInFlight()
{
    HttpTestResponder responder;
    responder.setHandler([](const CommTest::ReceivedRequest &request) {
        // The reply repeats the request's target, so the test can tell that the second callback
        // got the answer to its own request.
        CannedResponse response = CannedResponse::json(200, "OK", "{\"target\": \"" + request.target + "\"}");
        if (request.target == "/held")
            response.delayMs = -1;
        return response;
    });
    DHttpClient client;
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    ReplyRecorder held;
    ReplyRecorder next;
    client.getWithCallback(responder.url(QStringLiteral("/held")), {}, held.callback());
    // Makes sure that "/held" has really reached the responder, so that the next call interrupts a
    // running request and not one still being connected.
    QVERIFY(responder.waitForRequests(1));
    client.getWithCallback(responder.url(QStringLiteral("/next")), {}, next.callback());
    QCOMPARE(held.calls, 1); // reported before the next request was sent
    QCOMPARE(held.statusCode, 0);
    QVERIFY2(held.error().endsWith(QStringLiteral(" (OperationCanceledError)")), qPrintable(held.error()));
    QVERIFY(next.wait());
    QCOMPARE(next.reply, (QVariantMap{{"target", "/next"}}));
    QCOMPARE(held.calls, 1);
    QCOMPARE(next.calls, 1);
    // One outcome per request: the error belongs to "/held" and the finished signal to "/next".
    QCOMPARE(errors.size(), 1);
    QCOMPARE(finished.size(), 1);
}

void TestHttpClient::abortReportsCancellationOnce()
{
    HttpTestResponder responder;
    responder.respond(CannedResponse::held());
    DHttpClient client;
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    client.abort(); // nothing in flight: nothing happens
    QCOMPARE(errors.size(), 0);

    ReplyRecorder recorder;
    client.postWithCallback(responder.url(QStringLiteral("/held")), {{"k", 1}}, recorder.callback());
    QVERIFY(responder.waitForRequests(1));
    client.abort();
    QCOMPARE(recorder.calls, 1);
    QVERIFY2(recorder.error().endsWith(QStringLiteral(" (OperationCanceledError)")), qPrintable(recorder.error()));
    QVERIFY(responder.waitForDisconnections(1));
    QCoreApplication::processEvents();
    // The request has already been reported, so aborting again must do nothing, just like the
    // abort before any request was sent.
    client.abort();
    QCOMPARE(recorder.calls, 1);
    QCOMPARE(errors.size(), 1);
}

// Destroying the client closes the connection but does not run the callback, unlike abort(). What
// a callback refers to may be going away together with the client, so a late call could touch dead
// objects.
void TestHttpClient::destroyingTheClientDropsTheRequest()
{
    HttpTestResponder responder;
    responder.respond(CannedResponse::held());
    ReplyRecorder recorder;
    auto client = std::make_unique<DHttpClient>();
    client->getWithCallback(responder.url(QStringLiteral("/held")), {}, recorder.callback());
    QVERIFY(responder.waitForRequests(1));
    client.reset();
    // The closed connection shows that the request was really given up. The event loop then runs
    // once more, so that a late callback would be counted.
    QVERIFY(responder.waitForDisconnections(1));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.calls, 0);
}

void TestHttpClient::progress_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("reported");
    QTest::newRow("GET download") << QByteArray("GET") << true;
    QTest::newRow("POST upload") << QByteArray("POST") << true;
    QTest::newRow("PUT upload") << QByteArray("PUT") << true;
    QTest::newRow("binary upload") << QByteArray("BINARY") << true;
    // A DELETE gets the same large reply as the other rows and still must not report progress.
    QTest::newRow("DELETE") << QByteArray("DELETE") << false;
}

void TestHttpClient::progress()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, reported);
    HttpTestResponder responder;
    // The reply is 4011 bytes long: 4000 of padding and 11 of JSON around it. That puts a complete
    // download above the 3000-byte limit used at the end.
    responder.respond(CannedResponse::json(200, "OK", "{\"pad\": \"" + QByteArray(4000, 'x') + "\"}"));
    DHttpClient client;
    QSignalSpy progress(&client, &DHttpClient::progressChanged);
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    const QUrl url = responder.url(QStringLiteral("/progress"));
    const QVariantMap data{{"pad", QString(3000, QLatin1Char('y'))}};
    if (method == "GET")
        client.get(url);
    else if (method == "POST")
        client.post(url, data);
    else if (method == "PUT")
        client.put(url, data);
    else if (method == "BINARY")
        client.postBinary(url, QByteArray(3000, 'z'), QStringLiteral("application/octet-stream"));
    else
        client.deleteResource(url);
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(!progress.isEmpty(), reported);
    // The whole transfer is reported, whatever Qt adds at the end (an
    // upload closes with (0, 0)).
    const bool whole = std::any_of(progress.cbegin(), progress.cend(), [](const QList<QVariant> &values) {
        // An entry counts as whole when the bytes done equal the total and reach 3000. The binary
        // upload is exactly 3000 bytes, the JSON ones slightly more. Without the lower limit the
        // closing (0, 0) would pass as a complete transfer.
        return values.at(0).toLongLong() >= 3000 && values.at(0) == values.at(1);
    });
    QCOMPARE(whole, reported);
}

// Runs the tests under a QCoreApplication, which supplies the event loop that the network classes
// need and requires no display. The moc include after it is needed because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
