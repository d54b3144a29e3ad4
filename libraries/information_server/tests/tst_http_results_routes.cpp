// How a run ended and its PDF report, over the HTTP API, and the file
// download reply the file routes share. Results files and reports are real
// files in the sequencer bench's folders; the worker lives on the test's
// thread; peers are raw sockets on 127.0.0.1 and curl.

#include "http_api_bench.h"
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <sequencer_bench.h>

#include <QDir>
#include <QFile>
#include <QtTest>

using HttpApiTest::exchange;
using HttpApiTest::jsonReply;
using StationTest::LogCapture;
using StationTest::SequencerBench;

namespace {

// Both routes log this one line for a refused character, whichever of the three values holds it.
// The encoded and direct lookup tests count it and expect exactly one per request.
const QString c_invalidCharacterLine =
    QStringLiteral("[ResultsServer] ERROR: invalid character in sequenceId, serialNumber or label");
const QString c_emptyLine = QStringLiteral("[ResultsServer] ERROR: sequenceId or serialNumber is empty");
const QString c_notFoundLine = QStringLiteral("ERROR: result file is not found");
// Only the fixed start of the message, so rows can look for it with contains() without knowing
// which path failed to open.
const QString c_openFailedLine = QStringLiteral("[ResultsServer] Failed to open file:");

// Report bytes that a text reading would spoil: a NUL, a high byte, a bare CR LF.
const QByteArray c_reportV1 = QByteArray("%PDF-1.4\n\x00\x01\xff\r\n1 0 obj SN1 v1\n%%EOF\n", 35);
// Also 35 bytes, so Content-Length cannot tell the two versions apart; the content and the offered
// name do. The explicit length is needed because a QByteArray built from a plain char pointer
// stops at the first NUL, here after 9 bytes.
const QByteArray c_reportV2 = QByteArray("%PDF-1.4\n\x00\x02\xfe\r\n1 0 obj SN1 v2\n%%EOF\n", 35);
const QByteArray c_reportK = QByteArrayLiteral("%PDF-1.4\n1 0 obj SN3\n%%EOF\n");

// The download reply's form of error code 3. /checkStatus hands out the same code as a small JSON
// object instead, so the two routes need different expected replies for one cause.
const QByteArray c_invalid = HttpApiTest::errorReply(400, "Bad Request", 3, "invalid sequence information");
const QByteArray c_notFound = HttpApiTest::errorReply(404, "Not Found", 1, "file not found");

//! A download reply: the headers in the order the reply writes them, then \a content.
QByteArray fileReply(const QByteArray &content, const QList<QByteArray> &headers)
{
    // The length counts the bytes of the content alone: 35 for c_reportV1, its NUL included. Tests
    // compare whole replies byte for byte, so header order, spelling and line ends all matter
    // here.
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n";
    for (const QByteArray &header : headers)
        reply += header + "\r\n";
    // The blank line after "Connection: close" ends the headers; everything behind it is body.
    return reply + "Connection: close\r\n\r\n" + content;
}

// The reply when no extra header changes anything: the offered name first, then the generic binary
// type.
QByteArray reportReply(const QByteArray &content, const QByteArray &name)
{
    return fileReply(content, {"Content-Disposition: attachment; filename=\"" + name + '"',
                               "Content-Type: application/octet-stream"});
}

// True only if the file opened and took every byte; a failed open skips the write. Truncate keeps
// the tail of an older, longer file from surviving, and the QFile closes the file as it leaves
// scope.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

/*!
 * The real worker with one route more, "GET /download", that answers every
 * call with the file download reply of the map the test sets.
 */
class DownloadServer : public ResultsServer
{
public:
    explicit DownloadServer(const QVariantMap &parameters)
        : ResultsServer(parameters, false, nullptr)
    {
        // The handler is a member of the derived class, so it has to be cast to the handler type
        // of the base. That holds because the route is added to this same object, which is a
        // DownloadServer whenever the handler runs.
        ResultsServerTestAccess::addRoute(*this, QStringLiteral("GET"), QStringLiteral("download"),
                                          static_cast<RouteHandler>(&DownloadServer::handleDownload));
    }

    // Read when a call arrives, not when the route is added, so a test must set it before it sends
    // the request. Each row gets a new server and so starts with an empty map.
    QVariantMap request;

private:
    // The parameters parsed from the HTTP request are ignored; the reply depends on the request
    // member alone.
    void handleDownload(QTcpSocket *socket, const QVariantMap &)
    {
        ResultsServerTestAccess::sendFileResponse(*this, socket, request);
    }
};

} // namespace

// Files are written once in initTestCase() and only read afterwards, while each row gets its own
// server from init(). QtTest runs a _data function before the init() of its first row, so the
// _data functions may use m_bench but not m_server or m_port.
class TestHttpResultsRoutes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void resultsRoutes_data();
    void resultsRoutes();
    void encodedValuesReachNoOtherRun_data();
    void encodedValuesReachNoOtherRun();
    void lookupNeverWidensToOtherRuns_data();
    void lookupNeverWidensToOtherRuns();
    void fileDownload_data();
    void fileDownload();
    void curlRequests_data();
    void curlRequests();

private:
    QString reportPath(const QString &name) const { return QDir(m_bench->reportsLoadPath()).filePath(name); }

    HttpApiTest::ServiceBench m_services;
    // Owned here, from initTestCase() to cleanupTestCase(). It stays null if the services fail to
    // initialise, since QVERIFY2 then returns early.
    SequencerBench *m_bench = nullptr;
    // Lives for one row: made in init(), dropped in cleanup().
    std::unique_ptr<DownloadServer> m_server;
    quint16 m_port = 0;
};

void TestHttpResultsRoutes::initTestCase()
{
    QString error;
    QVERIFY2(m_services.initialise(&error), qPrintable(error));
    m_bench = new SequencerBench();
    QVERIFY(m_bench->isValid());

    // Two versions of one run, a run without report, and a failed run.
    const QString results = m_bench->resultsLoadPath();
    // The arguments show up again in the report names: SN1, SEQ1, version 1 and door give
    // SN1_SEQ1_1_door.pdf. The last one is the status that /checkStatus returns. Each serial
    // number has its own role: SN1 has two versions, SN2 ("P") has no report, SN3 ("K") is the
    // failed run.
    QVERIFY(!m_bench->writeResultsFile(results, "SN1", "SEQ1", 1, "door", "O").isEmpty());
    QVERIFY(!m_bench->writeResultsFile(results, "SN1", "SEQ1", 2, "door", "O").isEmpty());
    QVERIFY(!m_bench->writeResultsFile(results, "SN2", "SEQ1", 1, "door", "P").isEmpty());
    QVERIFY(!m_bench->writeResultsFile(results, "SN3", "SEQ1", 1, "door", "K").isEmpty());
    // These names must match the results files above part by part, or the routes would find a run
    // but not its report. The contents differ, so a reply with the wrong version cannot pass.
    QVERIFY(writeFile(reportPath("SN1_SEQ1_1_door.pdf"), c_reportV1));
    QVERIFY(writeFile(reportPath("SN1_SEQ1_2_door.pdf"), c_reportV2));
    QVERIFY(writeFile(reportPath("SN3_SEQ1_1_door.pdf"), c_reportK));
}

void TestHttpResultsRoutes::cleanupTestCase()
{
    // Deleting null does nothing, so this also works when initTestCase() stopped before the bench
    // was made.
    delete m_bench;
    m_bench = nullptr;
}

void TestHttpResultsRoutes::init()
{
    m_port = m_services.resetToPlainServer();
    // Port 0 means there is no usable port; the row stops here and m_server stays empty.
    QVERIFY(m_port);
    m_server = std::make_unique<DownloadServer>(m_bench->resultsDirectories());
    m_server->sltStartServer();
}

void TestHttpResultsRoutes::cleanup()
{
    // Ends the server with its row, so neither its request map nor its state reaches the next one.
    m_server.reset();
}

void TestHttpResultsRoutes::resultsRoutes_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("reply");
    // An empty logLine is a check of its own in this table: the log must then hold no "ERROR" at
    // all.
    QTest::addColumn<QString>("logLine");

    // Writes the JSON by hand because replies are compared as bytes: the keys must stand in this
    // order, without spaces. The path goes in unescaped, so it must hold no quote or backslash.
    const auto found = [this](const QByteArray &name, const QByteArray &status) {
        return jsonReply("{\"fileName\":\"" + name + "\",\"filePath\":\"" + reportPath(name).toUtf8()
                         + "\",\"sequenceStatus\":\"" + status + "\"}");
    };
    // Code 3 covers both an empty and a refused value, and only the log line tells them apart.
    // Code 1 means that no run matched. The object holds nothing but the code, with no empty name
    // or path beside it.
    const QByteArray incomplete = jsonReply("{\"errorCode\":3}");
    const QByteArray noRun = jsonReply("{\"errorCode\":1}");

    QTest::newRow("check, no serial number") << QByteArray("/checkStatus?sequenceId=SEQ1") << incomplete
                                             << c_emptyLine;
    QTest::newRow("check, no sequence id") << QByteArray("/checkStatus?serialNumber=SN1") << incomplete
                                           << c_emptyLine;
    QTest::newRow("check, empty serial number") << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=")
                                                << incomplete << c_emptyLine;
    QTest::newRow("check, no such run") << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=SN9") << noRun
                                        << c_notFoundLine;
    QTest::newRow("check, other sequence") << QByteArray("/checkStatus?sequenceId=SEQ2&serialNumber=SN1") << noRun
                                           << c_notFoundLine;
    QTest::newRow("check, failed run") << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=SN3")
                                       << found("SN3_SEQ1_1_door.pdf", "K") << QString();
    // SN1 has versions 1 and 2 with the same label, so the reply has to name version 2.
    QTest::newRow("check, highest version") << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=SN1")
                                            << found("SN1_SEQ1_2_door.pdf", "O") << QString();
    QTest::newRow("check, with its label") << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=SN1&label=door")
                                           << found("SN1_SEQ1_2_door.pdf", "O") << QString();
    // SN1 has runs, but none labelled window. Code 1 shows that a label narrows the search and is
    // not dropped when nothing fits it.
    QTest::newRow("check, other label") << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=SN1&label=window")
                                        << noRun << c_notFoundLine;
    // A report that was not made is named by nothing: the download would answer 404.
    QTest::newRow("check, report missing")
        << QByteArray("/checkStatus?sequenceId=SEQ1&serialNumber=SN2")
        << jsonReply("{\"fileName\":\"\",\"filePath\":\"\",\"sequenceStatus\":\"P\"}") << QString();

    QTest::newRow("report, no serial number") << QByteArray("/getResultfile?sequenceId=SEQ1") << c_invalid
                                              << c_emptyLine;
    QTest::newRow("report, no such run") << QByteArray("/getResultfile?sequenceId=SEQ1&serialNumber=SN9")
                                         << c_notFound << c_notFoundLine;
    // The same 404 as for an unknown run, for another reason: the results file of SN2 is found,
    // but its report cannot be opened. Only the log line separates the two cases.
    QTest::newRow("report, never produced") << QByteArray("/getResultfile?sequenceId=SEQ1&serialNumber=SN2")
                                            << c_notFound << c_openFailedLine;
    QTest::newRow("report, highest version") << QByteArray("/getResultfile?sequenceId=SEQ1&serialNumber=SN1")
                                             << reportReply(c_reportV2, "SN1_SEQ1_2_door.pdf") << QString();
    QTest::newRow("report, failed run") << QByteArray("/getResultfile?sequenceId=SEQ1&serialNumber=SN3&label=door")
                                        << reportReply(c_reportK, "SN3_SEQ1_1_door.pdf") << QString();

    // Wildcards, bracket sets and separators would let one request reach
    // other products' runs or other folders.
    const QList<QPair<const char *, QByteArray>> widening{
        {"serial number *", "sequenceId=SEQ1&serialNumber=*"},
        {"serial number ?", "sequenceId=SEQ1&serialNumber=SN?"},
        {"serial number in brackets", "sequenceId=SEQ1&serialNumber=SN[1-3]"},
        {"closing bracket", "sequenceId=SEQ1&serialNumber=SN1]"},
        {"sequence id *", "sequenceId=*&serialNumber=SN1"},
        {"label *", "sequenceId=SEQ1&serialNumber=SN1&label=*"},
        {"label ?", "sequenceId=SEQ1&serialNumber=SN1&label=d?or"},
        {"slash", "sequenceId=SEQ1&serialNumber=../SN1"},
        {"backslash", "sequenceId=SEQ1&serialNumber=SN1%5C"},
    };
    // Each entry is tried on both routes, which must refuse it with the same log line but in their
    // own reply form. As patterns, "SN?" and "SN[1-3]" would both fit SN1, SN2 and SN3, and "d?or"
    // would fit door.
    for (const auto &row : widening) {
        QTest::addRow("check, %s", row.first) << "/checkStatus?" + row.second << incomplete << c_invalidCharacterLine;
        QTest::addRow("report, %s", row.first) << "/getResultfile?" + row.second << c_invalid
                                               << c_invalidCharacterLine;
    }
}

void TestHttpResultsRoutes::resultsRoutes()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, reply);
    QFETCH(QString, logLine);

    // Must exist before the request is sent, or the lines logged while it is answered would be
    // missed.
    LogCapture log;
    QCOMPARE(exchange(m_port, "GET " + target + " HTTP/1.1\r\nHost: station\r\n\r\n"), reply);
    // Failing rows ask for their line among whatever else was logged; rows that succeed allow no
    // error line.
    if (!logLine.isEmpty())
        QVERIFY2(log.contains(logLine), qPrintable(logLine));
    else
        QVERIFY(!log.contains(QStringLiteral("ERROR")));
}

void TestHttpResultsRoutes::encodedValuesReachNoOtherRun_data()
{
    QTest::addColumn<QByteArray>("query");

    // Decoded, these would be live patterns or paths: "%2A" is "*", "SN%5B13%5D" is "SN[13]" and
    // fits SN1 and SN3, "do%3Fr" is "do?r" and fits door, "..%2FSN1" is "../SN1" and leaves the
    // folder.
    QTest::newRow("encoded *") << QByteArray("sequenceId=SEQ1&serialNumber=%2A");
    QTest::newRow("encoded * in lower case") << QByteArray("sequenceId=SEQ1&serialNumber=SN%2a");
    QTest::newRow("encoded ?") << QByteArray("sequenceId=SEQ1&serialNumber=SN%3F");
    QTest::newRow("encoded slash") << QByteArray("sequenceId=SEQ1&serialNumber=..%2FSN1");
    QTest::newRow("encoded backslash") << QByteArray("sequenceId=SEQ1&serialNumber=..%5CSN1");
    QTest::newRow("encoded brackets") << QByteArray("sequenceId=SEQ1&serialNumber=SN%5B13%5D");
    QTest::newRow("encoded * in the sequence id") << QByteArray("sequenceId=SEQ%2A&serialNumber=SN1");
    QTest::newRow("encoded ? in the label") << QByteArray("sequenceId=SEQ1&serialNumber=SN1&label=do%3Fr");
}

void TestHttpResultsRoutes::encodedValuesReachNoOtherRun()
{
    QFETCH(QByteArray, query);

    // An encoded wildcard, bracket or separator is refused like a plain one,
    // whether it reaches the route decoded or as its literal text.
    for (const QByteArray &route : {QByteArray("/checkStatus?"), QByteArray("/getResultfile?")}) {
        // A new capture for each route, so that the count of one below belongs to a single
        // request.
        LogCapture log;
        const QByteArray reply = exchange(m_port, "GET " + route + query + " HTTP/1.1\r\nHost: station\r\n\r\n");
        // The check route answers with JSON, the report route with the 400 reply; both stand for
        // code 3.
        QCOMPARE(reply, route.startsWith("/check") ? jsonReply("{\"errorCode\":3}") : c_invalid);
        QCOMPARE(log.count(c_invalidCharacterLine), 1);
    }
}

void TestHttpResultsRoutes::lookupNeverWidensToOtherRuns_data()
{
    QTest::addColumn<QVariantMap>("params");

    // These maps go straight to the lookup, past HTTP parsing and decoding, so the refusal has to
    // come from the lookup itself and not from the way a URL is read.
    QTest::newRow("every serial number") << QVariantMap{{"sequenceId", "SEQ1"}, {"serialNumber", "*"}};
    QTest::newRow("part of a serial number") << QVariantMap{{"sequenceId", "SEQ1"}, {"serialNumber", "SN*"}};
    QTest::newRow("every sequence") << QVariantMap{{"sequenceId", "*"}, {"serialNumber", "SN3"}};
    QTest::newRow("a set of serial numbers") << QVariantMap{{"sequenceId", "SEQ1"}, {"serialNumber", "SN[123]"}};
    QTest::newRow("into another folder")
        << QVariantMap{{"sequenceId", "SEQ1"}, {"serialNumber", "SN1"}, {"label", "door/../../x"}};
}

void TestHttpResultsRoutes::lookupNeverWidensToOtherRuns()
{
    QFETCH(QVariantMap, params);

    // Every one of these would match files of the folder as a pattern.
    LogCapture log;
    // The whole map is compared, so a refused lookup may not hand back a file name, path or status
    // beside the code. The parentheses around the braces keep the macro from splitting its
    // arguments at the comma.
    QCOMPARE(ResultsServerTestAccess::findResultFile(*m_server, params), QVariantMap({{"errorCode", 3}}));
    QCOMPARE(log.count(c_invalidCharacterLine), 1);
}

void TestHttpResultsRoutes::fileDownload_data()
{
    QTest::addColumn<QVariantMap>("request");
    QTest::addColumn<QByteArray>("reply");
    // Unlike in resultsRoutes_data(), an empty logLine here means that the log is not checked.
    QTest::addColumn<QString>("logLine");

    const QString v1 = reportPath("SN1_SEQ1_1_door.pdf");
    const QByteArray octet = "Content-Type: application/octet-stream";

    // Without a fileName the offered name is the last part of the path; the next row shows that an
    // empty name counts as none.
    QTest::newRow("named by its path") << QVariantMap{{"filePath", v1}}
                                       << reportReply(c_reportV1, "SN1_SEQ1_1_door.pdf") << QString();
    QTest::newRow("empty name") << QVariantMap{{"filePath", v1}, {"fileName", ""}}
                                << reportReply(c_reportV1, "SN1_SEQ1_1_door.pdf") << QString();
    // The offered name is independent of the file on disk: the bytes still come from version 1.
    QTest::newRow("offered name") << QVariantMap{{"filePath", v1}, {"fileName", "B.seq"}}
                                  << reportReply(c_reportV1, "B.seq") << QString();
    // An extra Content-Type takes the place of the default one; the reply must not carry both.
    QTest::newRow("type replaced")
        << QVariantMap{{"filePath", v1}, {"extraHeaders", QVariantMap{{"Content-Type", "application/pdf"}}}}
        << fileReply(c_reportV1, {"Content-Disposition: attachment; filename=\"SN1_SEQ1_1_door.pdf\"",
                                  "Content-Type: application/pdf"})
        << QString();
    // Header names are matched without regard to case, but written in the caller's spelling.
    QTest::newRow("type replaced, other letter case")
        << QVariantMap{{"filePath", v1}, {"extraHeaders", QVariantMap{{"content-type", "application/pdf"}}}}
        << fileReply(c_reportV1, {"Content-Disposition: attachment; filename=\"SN1_SEQ1_1_door.pdf\"",
                                  "content-type: application/pdf"})
        << QString();
    // The length always comes from the file: the reply still says 35, not 1, since a wrong length
    // would make the client cut the body short.
    QTest::newRow("length not taken")
        << QVariantMap{{"filePath", v1}, {"extraHeaders", QVariantMap{{"Content-Length", 1}}}}
        << reportReply(c_reportV1, "SN1_SEQ1_1_door.pdf") << QString();
    // Other headers follow the two default ones. QVariantMap keeps its keys sorted, so X-Config
    // comes before X-Count. The string goes out unchanged, without added quotes, and the number 2
    // becomes "2".
    QTest::newRow("further header, written as text")
        << QVariantMap{{"filePath", v1},
                       {"fileName", "elements.json"},
                       {"extraHeaders", QVariantMap{{"X-Config", "{\"printers\":{\"list\":[]}}"}, {"X-Count", 2}}}}
        << fileReply(c_reportV1, {"Content-Disposition: attachment; filename=\"elements.json\"", octet,
                                  "X-Config: {\"printers\":{\"list\":[]}}", "X-Count: 2"})
        << QString();
    // The path names a file that exists, yet the reply is 404: an error code wins over a path.
    QTest::newRow("error 1") << QVariantMap{{"errorCode", 1}, {"filePath", v1}} << c_notFound << QString();
    QTest::newRow("error 3") << QVariantMap{{"errorCode", 3}} << c_invalid << QString();
    QTest::newRow("error 5")
        << QVariantMap{{"errorCode", 5}}
        << HttpApiTest::errorReply(400, "Bad Request", 5, "server not fully configured (workstation name missing)")
        << QString();
    // An unknown code is still passed on in the reply, with status 400 and a general text.
    QTest::newRow("error outside the table") << QVariantMap{{"errorCode", 9}}
                                             << HttpApiTest::errorReply(400, "Bad Request", 9, "internal error")
                                             << QString();
    // Neither a code nor a path: the reply is a 500 with code 2, unlike a path that cannot be
    // opened, which gives 404.
    QTest::newRow("no path") << QVariantMap{{"fileName", "x.pdf"}}
                             << HttpApiTest::errorReply(500, "Internal Server Error", 2, "internal error") << QString();
    QTest::newRow("missing file") << QVariantMap{{"filePath", reportPath("none.pdf")}} << c_notFound
                                  << c_openFailedLine;
    // The path exists but is a folder, which cannot be opened for reading as a file, so it ends
    // like a missing file.
    QTest::newRow("a folder") << QVariantMap{{"filePath", m_bench->reportsLoadPath()}} << c_notFound
                              << c_openFailedLine;
}

void TestHttpResultsRoutes::fileDownload()
{
    QFETCH(QVariantMap, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, logLine);

    // Has to come before exchange(), because the handler reads the map while it answers.
    m_server->request = request;
    LogCapture log;
    QCOMPARE(exchange(m_port, "GET /download HTTP/1.1\r\nHost: station\r\n\r\n"), reply);
    if (!logLine.isEmpty())
        QVERIFY2(log.contains(logLine), qPrintable(logLine));
}

void TestHttpResultsRoutes::curlRequests_data()
{
    // The last argument of each row is only the path of the URL; curlRequests() puts host and port
    // in front, since the port is not known yet when this table is built.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray v2Path = reportPath("SN1_SEQ1_2_door.pdf").toUtf8();
    // With -G curl sends a GET and joins the --data parts into the query
    // "sequenceId=SEQ1&serialNumber=SN1". Plain --data is sent as written, so the "*" in later
    // rows arrives unencoded.
    QTest::newRow("check, found")
        << QStringList{"-G", "--data", "sequenceId=SEQ1", "--data", "serialNumber=SN1", "/checkStatus"}
        << jsonReply("{\"fileName\":\"SN1_SEQ1_2_door.pdf\",\"filePath\":\"" + v2Path + "\",\"sequenceStatus\":\"O\"}");
    QTest::newRow("check, every serial number")
        << QStringList{"-G", "--data", "sequenceId=SEQ1", "--data", "serialNumber=*", "/checkStatus"}
        << jsonReply("{\"errorCode\":3}");
    QTest::newRow("report, found")
        << QStringList{"-G", "--data", "sequenceId=SEQ1", "--data", "serialNumber=SN1", "/getResultfile"}
        << reportReply(c_reportV2, "SN1_SEQ1_2_door.pdf");
    QTest::newRow("report, every serial number")
        << QStringList{"-G", "--data", "sequenceId=SEQ1", "--data", "serialNumber=*", "/getResultfile"}
        << c_invalid;
    // curl encodes what it is given: the routes see "%2A", "%3F", "%2F"
    // and "%5B" as literal text, and still refuse them.
    for (const char *serial : {"*", "SN?", "../SN1", "SN[13]", "SN1\\..\\x"}) {
        // --data-urlencode encodes only what follows the first "=", so the parameter name stays
        // readable: "serialNumber=SN[13]" is sent as "serialNumber=SN%5B13%5D".
        const QStringList arguments{"-G", "--data", "sequenceId=SEQ1", "--data-urlencode",
                                    QStringLiteral("serialNumber=") + serial};
        QTest::addRow("check, encoded %s", serial) << arguments + QStringList{"/checkStatus"}
                                                   << jsonReply("{\"errorCode\":3}");
        QTest::addRow("report, encoded %s", serial) << arguments + QStringList{"/getResultfile"} << c_invalid;
    }
    QTest::newRow("report, never produced")
        << QStringList{"-G", "--data", "sequenceId=SEQ1", "--data", "serialNumber=SN2", "/getResultfile"}
        << c_notFound;
    // Both routes are read-only: a POST finds no route.
    QTest::newRow("check, POST") << QStringList{"--data", "sequenceId=SEQ1&serialNumber=SN1", "/checkStatus"}
                                 << HttpApiTest::errorReply(500, "Internal Server Error", 3,
                                                            "invalid sequence information");
    // Without the -H option curl would label the --data body as form data. The refusal differs
    // from the one above: a 404 with code 1 here, a 500 with code 3 for the form sent to
    // /checkStatus.
    QTest::newRow("report, POST JSON")
        << QStringList{"-H", "Content-Type: application/json", "--data",
                       "{\"sequenceId\":\"SEQ1\",\"serialNumber\":\"SN1\"}", "/getResultfile"}
        << c_notFound;
}

void TestHttpResultsRoutes::curlRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);

    arguments.last() = QStringLiteral("http://127.0.0.1:%1").arg(m_port) + arguments.last();
    // Starts as a failure, so the check below cannot pass unless runCurl() reports an exit code of
    // 0.
    int exitCode = -1;
    QByteArray errors;
    const QByteArray output = HttpApiTest::runCurl(arguments, &exitCode, &errors);
    // Tells whether the transfer worked, not whether the route accepted the request: rows that
    // expect a 400 or 404 also need exit code 0. Checked first, so that a failed curl shows its
    // own error text instead of a mismatch.
    QVERIFY2(exitCode == 0, errors.constData());
    QCOMPARE(output, reply);
}

// Builds a main() with a QCoreApplication, which gives the sockets an event loop without needing a
// display. The moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpResultsRoutes)
#include "tst_http_results_routes.moc"
