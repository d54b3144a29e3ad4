/*
 * Checks how DHttpClient turns an HTTP response into the map its callers receive. A responder in
 * the test serves a canned status, headers and body; the client fetches it, and the recorded map
 * is compared with the one the row expects. JSON becomes the map itself, other content becomes a
 * file map with the raw bytes and their description, and error statuses yield only an error text.
 * Rows share no state: each has its own responder, client and recorder. The successful rows also
 * pass their headers and body straight to decodeReply(), which must agree with the result over the
 * network.
 */
#include <comm/d_http_client.h>

#include "http_test_responder.h"
#include "reply_recorder.h"

#include <QSignalSpy>
#include <QTest>

using CommTest::CannedResponse;
using CommTest::HttpTestResponder;
using CommTest::ReplyRecorder;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

class TestHttpResponseDecoding : public QObject
{
    Q_OBJECT

private slots:
    void decodesByContentType_data();
    void decodesByContentType();
    void fileMapCarriesEveryHeader();
    void errorStatusIsNotDecoded_data();
    void errorStatusIsNotDecoded();
};

namespace {

// Builds the part of a file map that follows from the body and its type. The same bytes are
// expected under raw and file, and headers is left out because the test compares it separately.
QVariantMap fileMap(const QByteArray &body, const QString &contentType)
{
    return {{"raw", body}, {"file", body}, {"contentType", contentType}};
}

// Works on its own copy of the map, so calls can be nested around fileMap(). The default file name
// is a null string and adds no key, which differs from a key with an empty name.
QVariantMap withDisposition(QVariantMap map, const QString &disposition, const QString &fileName = {})
{
    map.insert("contentDisposition", disposition);
    if (!fileName.isNull())
        map.insert("fileName", fileName);
    return map;
}

} // namespace

void TestHttpResponseDecoding::decodesByContentType_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<HeaderList>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantMap>("expected"); // a file map without its "headers"

    QTest::newRow("JSON object") << 200 << HeaderList{{"Content-Type", "application/json"}}
                                 << QByteArray(R"({"status": "OK"})") << QVariantMap{{"status", "OK"}};
    // The charset parameter must not hide the JSON type. A JSON null arrives as a variant holding
    // nullptr, not as an invalid variant, so the expected list has to spell it that way.
    QTest::newRow("nested object") << 200 << HeaderList{{"Content-Type", "application/json; charset=utf-8"}}
                                   << QByteArray(R"({"a": {"b": [1, "x", null]}, "n": 2.5})")
                                   << QVariantMap{{"a", QVariantMap{{"b", QVariantList{1, "x", QVariant::fromValue(nullptr)}}}},
                                                  {"n", 2.5}};
    // An array has no keys to make a map from, so it is put under the single key array.
    QTest::newRow("JSON array") << 200 << HeaderList{{"Content-Type", "application/json"}} << QByteArray("[1, 2]")
                                << QVariantMap{{"array", QVariantList{1, 2}}};
    QTest::newRow("text that is not JSON") << 200 << HeaderList{{"Content-Type", "text/plain"}} << QByteArray("OK")
                                           << fileMap("OK", "text/plain");
    // A text type does not rule JSON out: the body is tried, and only text that fails to parse,
    // like the OK above, becomes a file map.
    QTest::newRow("JSON sent as text") << 200 << HeaderList{{"Content-Type", "text/plain"}}
                                       << QByteArray(R"({"status": "OK"})") << QVariantMap{{"status", "OK"}};
    QTest::newRow("JSON without a type") << 200 << HeaderList{} << QByteArray("[true]")
                                         << QVariantMap{{"array", QVariantList{true}}};
    // A body that claims to be JSON and does not parse is still delivered, as a file map with the
    // bytes untouched.
    QTest::newRow("broken JSON") << 200 << HeaderList{{"Content-Type", "application/json"}}
                                 << QByteArray(R"({"status": )") << fileMap(R"({"status": )", "application/json");
    // Qt's parser would keep the last value and lose the first one's memory.
    QTest::newRow("member named twice") << 200 << HeaderList{{"Content-Type", "application/json"}}
                                        << QByteArray(R"({"status": "OK", "status": "NOK"})")
                                        << fileMap(R"({"status": "OK", "status": "NOK"})", "application/json");
    // For a binary type the body stays a file even though it would parse. A downloaded JSON
    // document therefore keeps its exact bytes.
    QTest::newRow("octet-stream is not parsed") << 200 << HeaderList{{"Content-Type", "application/octet-stream"}}
                                                << QByteArray(R"({"status": "OK"})")
                                                << fileMap(R"({"status": "OK"})", "application/octet-stream");
    // The type is recognised whatever its case, while contentType keeps the server's spelling.
    QTest::newRow("binary type in capitals") << 200 << HeaderList{{"Content-Type", "Application/PDF"}}
                                             << QByteArray("[1]") << fileMap("[1]", "Application/PDF");
    QTest::newRow("zip") << 200 << HeaderList{{"Content-Type", "application/zip"}} << QByteArray("{}")
                         << fileMap("{}", "application/zip");
    // The explicit length of 5 is needed because the first byte is zero; without it the array
    // would end before it began.
    QTest::newRow("bytes kept as they are")
        << 200 << HeaderList{{"Content-Type", "application/octet-stream"}} << QByteArray("\x00\xff\r\n\x7f", 5)
        << fileMap(QByteArray("\x00\xff\r\n\x7f", 5), "application/octet-stream");

    // The quotes are not part of the name, and the blank between them is.
    const QByteArray quoted = R"(attachment; filename="results 1.db")";
    QTest::newRow("quoted file name") << 200
                                      << HeaderList{{"Content-Type", "application/x-sqlite3"},
                                                    {"Content-Disposition", quoted}}
                                      << QByteArray("SQLite format 3")
                                      << withDisposition(fileMap("SQLite format 3", "application/x-sqlite3"),
                                                         QString::fromLatin1(quoted), "results 1.db");
    // Without quotes the name ends at the semicolon, so size=3 does not become part of it.
    const QByteArray bare = "attachment; filename=report.pdf; size=3";
    QTest::newRow("bare file name") << 200
                                    << HeaderList{{"Content-Type", "application/pdf"}, {"Content-Disposition", bare}}
                                    << QByteArray("%PDF")
                                    << withDisposition(fileMap("%PDF", "application/pdf"),
                                                       QString::fromLatin1(bare), "report.pdf");
    // A disposition without a name gives contentDisposition but no fileName key at all.
    QTest::newRow("no file name") << 200
                                  << HeaderList{{"Content-Type", "application/pdf"},
                                                {"Content-Disposition", "attachment"}}
                                  << QByteArray("%PDF")
                                  << withDisposition(fileMap("%PDF", "application/pdf"), "attachment");
    // Each é is the two bytes c3 a9. Read as Latin-1 they would give two characters each, so this
    // row requires the header to be read as UTF-8.
    const QByteArray utf8 = "attachment; filename=\"r\xc3\xa9sum\xc3\xa9.pdf\"";
    QTest::newRow("UTF-8 file name") << 200
                                     << HeaderList{{"Content-Type", "application/pdf"}, {"Content-Disposition", utf8}}
                                     << QByteArray("%PDF")
                                     << withDisposition(fileMap("%PDF", "application/pdf"),
                                                        QString::fromUtf8(utf8), QStringLiteral("résumé.pdf"));
    // The name is the server's text: a caller storing the file must strip it.
    const QByteArray climbing = R"(attachment; filename="../../station/config.json")";
    QTest::newRow("directory parts kept") << 200
                                          << HeaderList{{"Content-Type", "application/octet-stream"},
                                                        {"Content-Disposition", climbing}}
                                          << QByteArray("x")
                                          << withDisposition(fileMap("x", "application/octet-stream"),
                                                             QString::fromLatin1(climbing),
                                                             "../../station/config.json");
    // When the body decodes as JSON the disposition leaves no trace in the map; it describes files
    // only.
    QTest::newRow("disposition on a JSON reply") << 200
                                                 << HeaderList{{"Content-Type", "application/json"},
                                                               {"Content-Disposition", quoted}}
                                                 << QByteArray(R"({"a": 1})") << QVariantMap{{"a", 1}};
    // An empty body is no JSON, so it gives a file map with empty bytes and an empty type.
    QTest::newRow("204 without a body") << 204 << HeaderList{} << QByteArray() << fileMap(QByteArray(""), "");
}

// Compares three views of one response: the callback's map, the map in the requestFinished signal,
// and the result of decodeReply() on the parts alone.
void TestHttpResponseDecoding::decodesByContentType()
{
    QFETCH(int, status);
    QFETCH(HeaderList, headers);
    QFETCH(QByteArray, body);
    QFETCH(QVariantMap, expected);
    HttpTestResponder responder;
    CannedResponse response;
    response.status = status;
    response.reason = "Reason";
    response.headers = headers;
    response.body = body;
    responder.respond(response);

    DHttpClient client;
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(QStringLiteral("/download")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    QCOMPARE(recorder.calls, 1);
    // A 204 is therefore not ok, although its status and its map are delivered like those of a
    // 200.
    QCOMPARE(recorder.ok, status == 200);
    QCOMPARE(recorder.statusCode, status);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), status);
    QCOMPARE(finished.first().at(1).toMap(), recorder.reply);

    QVariantMap reply = recorder.reply;
    // The key raw marks a file map. Its headers entry is taken out before the comparison because
    // the responder adds headers the row does not list, as fileMapCarriesEveryHeader() shows.
    if (expected.contains("raw")) {
        QVERIFY(reply.contains("headers"));
        reply.remove("headers");
        QCOMPARE(reply.value("raw").toByteArray(), body);
    }
    QCOMPARE(reply, expected);

    // The parts of the reply alone decode the same, as a fuzz target hands them over.
    QString contentType;
    for (const auto &header : headers) {
        // Header names are compared without regard to case. If no type is given, contentType stays
        // null and is passed on like that.
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = QString::fromLatin1(header.second);
    }
    QVariantMap direct = DHttpClient::decodeReply(contentType, headers, body);
    if (expected.contains("raw")) {
        // No responder is involved here, so the count must equal the row's own: 2 for the quoted
        // file name, 1 for the zip. Counting works because no row repeats a header name.
        QCOMPARE(direct.value("headers").toMap().size(), headers.size());
        direct.remove("headers");
    }
    QCOMPARE(direct, expected);
}

// Covers the headers entry that the row-based test removes. Three headers are set here and two
// come from the responder: Connection, and Content-Length with the 10 bytes of the body.
void TestHttpResponseDecoding::fileMapCarriesEveryHeader()
{
    HttpTestResponder responder;
    CannedResponse response = CannedResponse::typed("application/octet-stream", "0123456789");
    response.headers.append(qMakePair(QByteArray("X-Elements-Version"), QByteArray("3")));
    response.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"elements.json\"")));
    responder.respond(response);
    DHttpClient client;
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(QStringLiteral("/elements")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    const QVariantMap headers = recorder.reply.value("headers").toMap();
    // The maps are compared whole, so an additional header would fail the test just as a lost one
    // would.
    QCOMPARE(headers,
             (QVariantMap{{"Content-Type", "application/octet-stream"},
                          {"X-Elements-Version", "3"},
                          {"Content-Disposition", "attachment; filename=\"elements.json\""},
                          {"Content-Length", "10"},
                          {"Connection", "close"}}));
    QCOMPARE(recorder.reply.value("fileName").toString(), QStringLiteral("elements.json"));
    QCOMPARE(recorder.reply.value("file").toByteArray(), QByteArray("0123456789"));
}

// Pairs each status with the name of the QNetworkReply error that Qt reports for it; the client's
// message must end in that name.
void TestHttpResponseDecoding::errorStatusIsNotDecoded_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::newRow("400") << 400 << "ProtocolInvalidOperationError";
    QTest::newRow("401") << 401 << "AuthenticationRequiredError";
    QTest::newRow("404") << 404 << "ContentNotFoundError";
    QTest::newRow("500") << 500 << "InternalServerError";
    QTest::newRow("503") << 503 << "ServiceUnavailableError";
}

// The body is valid JSON with an error key of its own, the same key the client uses for its
// message. The checks can therefore tell the client's text from the server's.
void TestHttpResponseDecoding::errorStatusIsNotDecoded()
{
    QFETCH(int, status);
    QFETCH(QString, name);
    HttpTestResponder responder;
    CannedResponse response = CannedResponse::json(status, "Refused", R"({"error": "from the body"})");
    // HTTP requires a challenge with a 401. No credentials are set on the client, so the request
    // ends in the authentication error.
    if (status == 401)
        response.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"station\"")));
    responder.respond(response);
    DHttpClient client;
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    ReplyRecorder recorder;
    client.getWithCallback(responder.url(QStringLiteral("/missing")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    QCOMPARE(recorder.ok, false);
    QCOMPARE(recorder.statusCode, 0);
    QCOMPARE(recorder.reply.keys(), QStringList{"error"});
    const QString error = recorder.error();
    // For 404 the text has to end in (ContentNotFoundError).
    QVERIFY2(error.endsWith(QStringLiteral(" (%1)").arg(name)), qPrintable(error));
    QVERIFY(!error.contains(QStringLiteral("from the body")));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), error);
    // A failed request raises errorOccurred, with the same text as the callback, and never
    // requestFinished as well. A listener to both signals hears of it once.
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(TestHttpResponseDecoding)
#include "tst_http_response_decoding.moc"
