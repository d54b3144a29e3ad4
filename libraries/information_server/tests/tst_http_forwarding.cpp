// Commands of the sequence editor forwarded to another station: the sending
// worker and the target station are two real workers in this process, on
// two loopback ports; a recording peer shows the exact requests; a closed
// port stands for a station that is switched off.

#include <comm/d_http_client.h>
#include <information_server/d_information_server.h>
#include "file_routes_bench.h"
#include <test_support/log_capture.h>
#include <test_support/scripted_tcp_peer.h>

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using HttpApiTest::FileRoutesBench;
using StationTest::ScriptedTcpPeer;

namespace {

// Where the sender's client is pointed in a row. Only Recorder shows the text of a request;
// Station rows are judged by the result and the station's files, ClosedPort rows by the reported
// failure.
enum Target { Station, Recorder, ClosedPort };

// One id serves the tests that send a single command at a time. commandsInFlightAreIndependent()
// makes its own ids, since it has to tell four results apart.
const QUuid c_commandId = QUuid::createUuid();

//! Answers each complete HTTP request with a 200 JSON reply of \a body.
ScriptedTcpPeer::Script answerRequests(const QByteArray &body)
{
    // The bytes read so far live behind a shared pointer because the lambda is const and may be
    // copied: every copy must add to the same request.
    auto pending = std::make_shared<QByteArray>();
    return [pending, body](const QByteArray &read) -> QList<ScriptedTcpPeer::Chunk> {
        *pending += read;
        // TCP may deliver a request in pieces of any size, so nothing is answered until the blank
        // line that ends the headers has come.
        const int end = pending->indexOf("\r\n\r\n");
        if (end < 0)
            return {};
        // Stays 0 for a GET without a Content-Length, which is then complete at its blank line.
        int length = 0;
        for (const QByteArray &line : pending->left(end).split('\n')) {
            // "content-length:" has 15 characters, so mid(15) is the value. trimmed() also takes
            // off the '\r' that splitting at '\n' leaves behind.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        }
        // The 4 is the blank line's "\r\n\r\n". With the headers ending at 100 and the 20 bytes of
        // {"sequenceName":"B"} announced, the reply waits for 124 bytes. Replying sooner could
        // leave part of the body out of what the recorder has when the test compares it.
        if (pending->size() < end + 4 + length)
            return {};
        // Emptied before the reply, so that a further request is measured from its own first byte.
        pending->clear();
        // The length is taken from the body itself, so the client knows where the reply ends
        // without waiting for the connection to close.
        return {{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                 0}};
    };
}

//! The worker's own critical lines; the HTTP client reports its failures itself.
QStringList criticalLines(const StationTest::LogCapture &capture)
{
    // Both the prefix and the type must match: a warning of the worker does not count, nor does a
    // critical line of another class.
    QStringList lines;
    for (const auto &line : capture.linesContaining(QStringLiteral("[ResultsServer]"))) {
        if (line.type == QtCriticalMsg)
            lines.append(line.message());
    }
    return lines;
}

} // namespace

// Lets the enum travel in a QVariant, which addColumn() and QFETCH need. The macro has to stand at
// global scope, outside the unnamed namespace, and before the first use as a column.
Q_DECLARE_METATYPE(Target)

class TestHttpForwarding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void forwarding_data();
    void forwarding();
    void commandsInFlightAreIndependent();
    void editorOnlyStationForwards();
    void disabledClientServiceForwardsNothing();
    void elementsReachTheEditor();

private:
    //! A second worker, the sender, listening on a port of its own.
    ResultsServer *startSender();
    //! Points the sender's "api_client" at \a port, by the service file or an override file.
    bool pointClientAt(quint16 port, bool override);
    //! Sends \a data and waits for its one result.
    QVariantMap forward(const QVariantMap &data);

    // One bench for the whole run, reset by init(). It is declared before m_sender, so that on
    // destruction the sender goes first.
    FileRoutesBench m_bench;
    // Null until startSender() has run. forward() and an override through pointClientAt() use it
    // unchecked, so a test must start the sender before either.
    std::unique_ptr<ResultsServer> m_sender;
};

void TestHttpForwarding::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.initialise(&error), qPrintable(error));
}

// Qt Test calls this before every data row too, not just before every test function. The rows
// compare the whole listing of the sequences directory, so an upload or delete of one row must not
// reach the next.
void TestHttpForwarding::init()
{
    QVERIFY(m_bench.reset());
}

// Runs after a failed check as well, because a failing QVERIFY only returns from the test
// function. The sender stops before the station it may still be talking to; resetting a sender
// that was never started does nothing.
void TestHttpForwarding::cleanup()
{
    m_sender.reset();
    m_bench.stopStation();
}

// Returns null when no port was found, the configuration could not be written or the worker did
// not report ready. The caller only tests the pointer; m_sender keeps the ownership. The server
// configuration is written before the worker is made and started.
ResultsServer *TestHttpForwarding::startSender()
{
    const quint16 port = HttpApiTest::freePort();
    if (!port || port == m_bench.stationPort() || !m_bench.services().configurePlainServer(port))
        return nullptr;
    m_sender = std::make_unique<ResultsServer>(QVariantMap{}, false, nullptr);
    // The spy has to exist before the start, and the count is read without waiting: the worker
    // must report ready during the call, and just once.
    QSignalSpy ready(m_sender.get(), &ResultsServer::sigServerReady);
    m_sender->sltStartServer();
    if (ready.count() != 1)
        return nullptr;
    return m_sender.get();
}

// Must run before the command is sent. With an override the path is handed to the running sender,
// so startSender() comes first; without one only the service file is written and m_sender is not
// touched.
bool TestHttpForwarding::pointClientAt(quint16 port, bool override)
{
    const QVariantMap client{{"customizeService", true}, {"tlsMode", 0}, {"port", port}};
    if (!override)
        return m_bench.services().writeServiceFile(QStringLiteral("api_client"), client);
    const QString path = m_bench.services().writeFile(QStringLiteral("client.json"), client);
    m_sender->sltSetClientOverridePath(path);
    return !path.isEmpty();
}

// Returns a value, so QVERIFY, which leaves with a plain return, cannot be used here. A missing,
// repeated or misdirected result comes back as a map with a key in angle brackets instead, which
// no expected result contains, and the caller's comparison fails.
QVariantMap TestHttpForwarding::forward(const QVariantMap &data)
{
    QSignalSpy results(m_sender.get(), &ResultsServer::sigReturnCommandResult);
    m_sender->sltSendCommand(c_commandId, data);
    // The count is looked at before waiting, because wait() only notices signals that arrive after
    // it was called: a result given during sltSendCommand() would otherwise cost the full timeout
    // and fail. The last test then turns down a second result.
    if (!(results.count() > 0 || results.wait(StationTest::c_eventuallyMs)) || results.count() != 1)
        return {{"<results>", results.count()}};
    if (results.first().at(0).toUuid() != c_commandId)
        return {{"<wrong id>", results.first().at(0)}};
    return results.first().at(1).toMap();
}

// Values are streamed in the order of the columns and must have their exact types, which is why an
// empty cell is written QByteArray() in one place and QString() in another.
void TestHttpForwarding::forwarding_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("overrideClient");
    QTest::addColumn<QVariantMap>("command");
    QTest::addColumn<QByteArray>("recorderReply");
    // Every member of the result; an "error" of "*" stands for any non-empty text.
    QTest::addColumn<QVariantMap>("result");
    // The first entry must be the request's first line; the others may stand anywhere in its
    // headers. For the Recorder an empty list means that no connection may be made at all.
    QTest::addColumn<QList<QByteArray>>("requestLines");
    QTest::addColumn<QByteArray>("requestBody");
    // Empty demands that the worker wrote no critical line; otherwise this text must be logged
    // exactly once.
    QTest::addColumn<QString>("log");
    // The complete listing after the command. It is compared in Recorder and ClosedPort rows as
    // well, where the station must be left as it was.
    QTest::addColumn<QStringList>("stationFiles");

    const QList<QByteArray> noLines;
    // The file that forwarding() writes with writeSequence("SEQ1", 2, "Name") before the station
    // starts.
    const QStringList stock{QStringLiteral("SEQ1_2_Name_V.seq")};
    // Builds the expected map. status and commandName are inserted last, so they hold even if the
    // extra members had the same keys.
    const auto result = [](const QString &command, bool status, const QVariantMap &more = {}) {
        QVariantMap map = more;
        map.insert(QStringLiteral("status"), status);
        map.insert(QStringLiteral("commandName"), command);
        return map;
    };

    QTest::newRow("list from the station")
        << Station << false << QVariantMap{{"command", "getSequencesList"}} << QByteArray()
        << result("getSequencesList", true, {{"sequencesList", QVariantList{"SEQ1_2_Name_V"}}}) << noLines
        << QByteArray() << QString() << stock;
    // Same command and same result as the row before; only the way the sender learns the port
    // differs.
    QTest::newRow("list, client by override file")
        << Station << true << QVariantMap{{"command", "getSequencesList"}} << QByteArray()
        << result("getSequencesList", true, {{"sequencesList", QVariantList{"SEQ1_2_Name_V"}}}) << noLines
        << QByteArray() << QString() << stock;
    // The reply carries no status of its own, yet the result has one: the sender adds status and
    // commandName to the members it received.
    QTest::newRow("list: a GET to its path") << Recorder << false << QVariantMap{{"command", "getSequencesList"}}
                                             << QByteArray("{\"sequencesList\":[]}")
                                             << result("getSequencesList", true, {{"sequencesList", QVariantList()}})
                                             << QList<QByteArray>{"GET /getSequencesList HTTP/1.1"} << QByteArray()
                                             << QString() << stock;
    // The value holds an ampersand and a space. Unescaped, the '&' would split it into two query
    // items; it has to go out as %26, and the space as %20, not as a plus sign.
    QTest::newRow("GET parameters become query items")
        << Recorder << false
        << QVariantMap{{"command", "getSequencefile"}, {"parameters", QVariantMap{{"sequenceName", "A&B C"}}}}
        << QByteArray("{}") << result("getSequencefile", true)
        << QList<QByteArray>{"GET /getSequencefile?sequenceName=A%26B%20C HTTP/1.1"} << QByteArray() << QString()
        << stock;

    // The bytes contain a line break and a NUL, so they only survive a path that treats them as
    // binary. The size is passed because a QByteArray made from the bare pointer would stop at the
    // NUL; the 1 taken off is the literal's own terminator.
    static const char archiveBytes[] = "PK\x03\x04 archive\r\n\0bytes";
    const QByteArray archive(archiveBytes, sizeof(archiveBytes) - 1);
    // The listing gains s.seq, which also makes forwarding() compare the stored bytes with the
    // ones sent.
    QTest::newRow("upload to the station")
        << Station << false
        << QVariantMap{{"command", "uploadSequence"}, {"parameters", QVariantMap{{"file", archive}, {"fileName", "s.seq"}}}}
        << QByteArray() << result("uploadSequence", true) << noLines << QByteArray() << QString()
        << QStringList{"SEQ1_2_Name_V.seq", "s.seq"};
    // The first line has to match in full, so "other" cannot be in a query, and the body has to
    // equal the archive, so it cannot be there either. The file name travels in a header of its
    // own.
    QTest::newRow("upload: the bytes with their name, other parameters not sent")
        << Recorder << false
        << QVariantMap{{"command", "uploadSequence"},
                       {"parameters", QVariantMap{{"file", archive}, {"fileName", "s.seq"}, {"other", "x"}}}}
        << QByteArray("{\"status\":true}") << result("uploadSequence", true)
        << QList<QByteArray>{"POST /uploadSequence HTTP/1.1", "Content-Type: application/octet-stream",
                             "Content-Disposition: attachment; filename=\"s.seq\""}
        << archive << QString() << stock;

    QTest::newRow("delete at the station")
        << Station << false
        << QVariantMap{{"command", "deleteSequence"}, {"parameters", QVariantMap{{"sequenceName", "SEQ1_2_Name_V"}}}}
        << QByteArray() << result("deleteSequence", true) << noLines << QByteArray() << QString() << QStringList();
    // The parameters of this command go into the body and not into the query, unlike those of the
    // GET rows: the first line ends right after the path.
    QTest::newRow("delete: a JSON body")
        << Recorder << false
        << QVariantMap{{"command", "deleteSequence"}, {"parameters", QVariantMap{{"sequenceName", "SEQ1_2_Name_V"}}}}
        << QByteArray("{\"status\":true}") << result("deleteSequence", true)
        << QList<QByteArray>{"POST /deleteSequence HTTP/1.1", "Content-Type: application/json"}
        << QByteArray("{\"sequenceName\":\"SEQ1_2_Name_V\"}") << QString() << stock;
    QTest::newRow("start: a JSON body") << Recorder << false
                                        << QVariantMap{{"command", "startSequence"},
                                                       {"parameters", QVariantMap{{"sequenceName", "B"}}}}
                                        << QByteArray("{}") << result("startSequence", true)
                                        << QList<QByteArray>{"POST /startSequence HTTP/1.1"}
                                        << QByteArray("{\"sequenceName\":\"B\"}") << QString() << stock;
    // The reply's text "remote" gives way to the boolean outcome of the command, while appName
    // passes through unchanged.
    QTest::newRow("the target's own status member is overwritten")
        << Recorder << false << QVariantMap{{"command", "getStatus"}}
        << QByteArray("{\"appName\":\"Line 3\",\"status\":\"remote\"}")
        << result("getStatus", true, {{"appName", "Line 3"}}) << QList<QByteArray>{"GET /getStatus HTTP/1.1"}
        << QByteArray() << QString() << stock;

    // The expected map has status false and no "error". forwarding() takes exactly this pair as
    // the sign of a refusal, so a refused row must not be given an error member.
    QTest::newRow("upload without file name: refused, nothing sent")
        << Recorder << false
        << QVariantMap{{"command", "uploadElements"}, {"parameters", QVariantMap{{"file", QByteArray("x")}}}}
        << QByteArray("{}") << result("uploadElements", false) << noLines << QByteArray()
        << QStringLiteral("[ResultsServer] Missing file/fileName for upload command") << stock;
    QTest::newRow("upload without bytes: refused, nothing sent")
        << Recorder << false
        << QVariantMap{{"command", "uploadSequence"}, {"parameters", QVariantMap{{"fileName", "s.seq"}}}}
        << QByteArray("{}") << result("uploadSequence", false) << noLines << QByteArray()
        << QStringLiteral("[ResultsServer] Missing file/fileName for upload command") << stock;
    // The key is present though its value is empty, so forwarding() does not fill in the loopback
    // address.
    QTest::newRow("empty target address: refused at once")
        << Recorder << false << QVariantMap{{"command", "getStatus"}, {"targetIp", ""}} << QByteArray("{}")
        << result("getStatus", false) << noLines << QByteArray() << QStringLiteral("[ResultsServer] target IP is empty")
        << stock;

    // Differs from the next row only in the command and the log: both results carry an error text,
    // but a failed getStatus is not logged as critical.
    QTest::newRow("status of a station that is off: no critical line")
        << ClosedPort << false << QVariantMap{{"command", "getStatus"}} << QByteArray()
        << result("getStatus", false, {{"error", "*"}}) << noLines << QByteArray() << QString() << stock;
    QTest::newRow("another command to a station that is off")
        << ClosedPort << false << QVariantMap{{"command", "getSequencesList"}} << QByteArray()
        << result("getSequencesList", false, {{"error", "*"}}) << noLines << QByteArray()
        << QStringLiteral("[ResultsServer] HTTP error for command") << stock;
    // Here the station is reached and turns the request down, as it has no such sequence. The
    // sender reports that as it does a failed connection, with an error text and one critical
    // line.
    QTest::newRow("an error reply of the station")
        << Station << false << QVariantMap{{"command", "getSequencefile"}, {"parameters", QVariantMap{{"sequenceName", "none"}}}}
        << QByteArray() << result("getSequencefile", false, {{"error", "*"}}) << noLines << QByteArray()
        << QStringLiteral("[ResultsServer] HTTP error for command") << stock;
}

void TestHttpForwarding::forwarding()
{
    QFETCH(Target, target);
    QFETCH(bool, overrideClient);
    QFETCH(QVariantMap, command);
    QFETCH(QByteArray, recorderReply);
    QFETCH(QVariantMap, result);
    QFETCH(QList<QByteArray>, requestLines);
    QFETCH(QByteArray, requestBody);
    QFETCH(QString, log);
    QFETCH(QStringList, stationFiles);

    // The sequence is on disk before the station starts, and the sender exists before
    // pointClientAt(), which may need it for the override.
    QVERIFY(!m_bench.writeSequence(QStringLiteral("SEQ1"), 2, QStringLiteral("Name")).isEmpty());
    QVERIFY(m_bench.startStation());
    QVERIFY(startSender());

    // Started in every row, but the client is pointed at it only in Recorder rows.
    ScriptedTcpPeer recorder;
    recorder.setScript(answerRequests(recorderReply));
    QVERIFY(recorder.isListening());
    quint16 port = m_bench.stationPort();
    // For ClosedPort the number comes from freePort() and the test opens nothing on it, so the
    // connection has no one to answer it.
    if (target == Recorder)
        port = recorder.port();
    else if (target == ClosedPort)
        port = HttpApiTest::freePort();
    QVERIFY(pointClientAt(port, overrideClient));

    // Added only if the row does not name an address, so the row with an empty one keeps it.
    if (!command.contains(QStringLiteral("targetIp")))
        command.insert(QStringLiteral("targetIp"), QStringLiteral("127.0.0.1"));
    // {"status": false} without "error" is a refusal; {"status": false, "error": "*"} is a request
    // that went out and failed. Rows with status true are never refusals.
    const bool refused = !result.value(QStringLiteral("status")).toBool() && !result.contains(QStringLiteral("error"));

    // Begins only now, so lines written while the workers started are not counted.
    StationTest::LogCapture capture;
    QSignalSpy results(m_sender.get(), &ResultsServer::sigReturnCommandResult);
    m_sender->sltSendCommand(c_commandId, command);
    if (refused) {
        // A refusal answers during the call and makes no client.
        QCOMPARE(results.count(), 1);
        QVERIFY(m_sender->findChildren<DHttpClient *>().isEmpty());
    } else {
        QVERIFY(results.count() > 0 || results.wait(StationTest::c_eventuallyMs));
    }
    // wait() returns at the first result; a second one given in the same turn would show here.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toUuid(), c_commandId);
    QVariantMap received = results.first().at(1).toMap();
    // The wording of an error is not fixed by the test. Once it is known not to be empty it is
    // replaced by the row's "*", so the comparison below can still cover the whole map, and an
    // unexpected extra member fails it.
    if (result.value(QStringLiteral("error")) == QLatin1String("*")) {
        QVERIFY(!received.value(QStringLiteral("error")).toString().isEmpty());
        received.insert(QStringLiteral("error"), QStringLiteral("*"));
    }
    QCOMPARE(received, result);

    if (log.isEmpty())
        QCOMPARE(criticalLines(capture), QStringList());
    else
        QCOMPARE(capture.count(log), 1);

    // No connection at all is the proof that a refused command sent nothing; one connection shows
    // that the command was not repeated over a second one.
    if (target == Recorder) {
        QCOMPARE(recorder.connections(), requestLines.isEmpty() ? 0 : 1);
        const QByteArray bytes = recorder.allBytes();
        const int end = bytes.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        for (int i = 0; i < requestLines.size(); ++i) {
            const QByteArray &expected = requestLines.at(i);
            bool found = false;
            for (int l = 0; l < lines.size(); ++l)
                found = found || (lines.at(l).trimmed() == expected && (i > 0 || l == 0));
            QVERIFY2(found, QByteArray(expected + " not in\n" + bytes.left(end)).constData());
        }
        // Takes everything after the blank line, so a body that is too long fails just as one that
        // was cut short.
        if (!requestLines.isEmpty())
            QCOMPARE(bytes.mid(end + 4), requestBody);
    }
    QCOMPARE(FileRoutesBench::entries(m_bench.sequencesPath()), stationFiles);
    // True only for the upload that reaches the station. A file cut at the archive's NUL would
    // still have the right name, so the content is compared too.
    if (stationFiles.contains(QStringLiteral("s.seq")))
        QCOMPARE(FileRoutesBench::readFile(QDir(m_bench.sequencesPath()).filePath(QStringLiteral("s.seq"))),
                 command.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("file")).toByteArray());

    // The client of a finished command is gone once the worker's loop ran.
    QVERIFY(StationTest::waitUntil([this] { return m_sender->findChildren<DHttpClient *>().isEmpty(); }));
}

void TestHttpForwarding::commandsInFlightAreIndependent()
{
    // Commands sent together each get their own client and their own result.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!m_bench.writeSequence(QStringLiteral("SEQ%1").arg(i), 1, QStringLiteral("N")).isEmpty());
    QVERIFY(m_bench.startStation());
    QVERIFY(startSender());
    QVERIFY(pointClientAt(m_bench.stationPort(), false));

    QSignalSpy results(m_sender.get(), &ResultsServer::sigReturnCommandResult);
    // Commands not yet answered, by id. The results may come in any order.
    QMap<QUuid, QString> sent;
    for (int i = 1; i <= 4; ++i) {
        const QUuid id = QUuid::createUuid();
        // Each command asks for a different file, for example SEQ3_1_N_V, so an answer given to
        // the wrong id shows in its name and bytes.
        const QString name = QStringLiteral("SEQ%1_1_N_V").arg(i);
        sent.insert(id, name);
        m_sender->sltSendCommand(id, {{"command", "getSequencefile"},
                                      {"targetIp", "127.0.0.1"},
                                      {"parameters", QVariantMap{{"sequenceName", name}}}});
    }
    QVERIFY(StationTest::waitUntil([&] { return results.count() == 4; }));
    for (const QList<QVariant> &arguments : qAsConst(results)) {
        const QVariantMap result = arguments.at(1).toMap();
        // take() removes the entry, so a second result for the same id finds an empty name, as an
        // unknown id does.
        const QString name = sent.take(arguments.at(0).toUuid());
        QVERIFY2(!name.isEmpty(), "a result for no command, or two for one");
        QCOMPARE(result.value(QStringLiteral("status")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("fileName")).toString(), name + QStringLiteral(".seq"));
        QCOMPARE(result.value(QStringLiteral("file")).toByteArray(),
                 FileRoutesBench::readFile(QDir(m_bench.sequencesPath()).filePath(name + QStringLiteral(".seq"))));
    }
}

void TestHttpForwarding::editorOnlyStationForwards()
{
    // The way the station profiles forward: through the information server of
    // an editor-only computer, to its HTTP worker on that worker's own thread,
    // and the result back as the information server's signal.
    QVERIFY(!m_bench.writeSequence(QStringLiteral("SEQ1"), 2, QStringLiteral("Name")).isEmpty());
    QVERIFY(m_bench.startStation());
    DInformationServer informationServer({{"isEditorOnly", true}});
    const QVariantMap client{{"customizeService", true}, {"tlsMode", 0}, {"port", m_bench.stationPort()}};
    emit informationServer.sigSetClientOverridePath(
        m_bench.services().writeFile(QStringLiteral("editor_client.json"), client));

    // The override went out before the command, since the worker needs its port by the time the
    // command arrives.
    QSignalSpy results(&informationServer, &DInformationServer::sigReturnCommandResult);
    const QUuid id = QUuid::createUuid();
    emit informationServer.sigSendCommand(id, {{"command", "getSequencesList"}, {"targetIp", "127.0.0.1"}});
    // No look at the count first, unlike in forward(): the result comes from another thread and is
    // delivered while wait() runs this thread's event loop.
    QVERIFY(results.wait(StationTest::c_eventuallyMs));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().at(0).toUuid(), id);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(results.first().at(1).toMap(), (QVariantMap{{"sequencesList", QVariantList{"SEQ1_2_Name_V"}},
                                                        {"status", true},
                                                        {"commandName", "getSequencesList"}}));
}

void TestHttpForwarding::disabledClientServiceForwardsNothing()
{
    // Without its client service nothing goes out, not even in the clear to the default port
    // (a port of the test's own here, so that the test needs no fixed port).
    QTcpServer target;
    // Port 0 lets the system choose a free one.
    QVERIFY(target.listen(QHostAddress::LocalHost, 0));
    QVERIFY(startSender());
    // Makes this listener the place where a command would arrive if the sender fell back to its
    // default port.
    ResultsServerTestAccess::setDefaultTargetPort(*m_sender, target.serverPort());
    QVERIFY(m_bench.services().writeServiceFile(QStringLiteral("api_client"), {{"enabled", false}}));

    QSignalSpy results(m_sender.get(), &ResultsServer::sigReturnCommandResult);
    m_sender->sltSendCommand(c_commandId, {{"command", "getSequencesList"}, {"targetIp", "127.0.0.1"}});
    // Read without waiting: the command must be turned down during the call.
    QCOMPARE(results.count(), 1);
    const QVariantMap result = results.first().at(1).toMap();
    QCOMPARE(result.value("status"), QVariant(false));
    QCOMPARE(result.value("commandName"), QVariant("getSequencesList"));
    QVERIFY(!result.value("error").toString().isEmpty());
    // The failed result alone would not rule out a connection, so the listener is given 300 ms in
    // which none may arrive.
    QVERIFY(!target.waitForNewConnection(300));
}

void TestHttpForwarding::elementsReachTheEditor()
{
    // The element file comes back as a file map, with the station's printers in its headers.
    const QString elements = QDir(m_bench.sequencer().rootPath()).filePath(QStringLiteral("line3_elements.json"));
    QVERIFY(FileRoutesBench::writeFile(elements, "{\"elements\":{}}"));
    // The element file is written first, and its path and the printers are handed to the station
    // at its start.
    QVERIFY(m_bench.startStation(
        {{"elementsFilePath", elements}, {"printers", QVariantMap{{"default_printer", "P"}, {"list", QVariantList()}}}}));
    QVERIFY(startSender());
    QVERIFY(pointClientAt(m_bench.stationPort(), false));

    const QVariantMap result = forward({{"command", "getElements"}, {"targetIp", "127.0.0.1"}});
    QCOMPARE(result.value(QStringLiteral("status")).toBool(), true);
    QCOMPARE(result.value(QStringLiteral("commandName")).toString(), QStringLiteral("getElements"));
    QCOMPARE(result.value(QStringLiteral("fileName")).toString(), QStringLiteral("line3_elements.json"));
    QCOMPARE(result.value(QStringLiteral("file")).toByteArray(), QByteArray("{\"elements\":{}}"));
    // Compared as text: compact JSON with the keys in sorted order, default_printer before list.
    QCOMPARE(result.value(QStringLiteral("headers")).toMap().value(QStringLiteral("X-Config")).toString(),
             QStringLiteral("{\"printers\":{\"default_printer\":\"P\",\"list\":[]}}"));

    // And an export goes back the other way, announced once at the station.
    QSignalSpy loaded(m_bench.startStation(), &ResultsServer::sigNewConfigLoaded);
    // Pointed again because the station was started anew for the spy and may have another port.
    QVERIFY(pointClientAt(m_bench.stationPort(), false));
    QCOMPARE(forward({{"command", "uploadElements"},
                      {"targetIp", "127.0.0.1"},
                      {"parameters", QVariantMap{{"file", QByteArray("{}")}, {"fileName", "line3.cfg"}}}}),
             (QVariantMap{{"status", true}, {"commandName", "uploadElements"}}));
    QCOMPARE(loaded.count(), 1);
    // The export lands in a subdirectory of the sequences directory, under the name sent with it.
    QCOMPARE(FileRoutesBench::entries(QDir(m_bench.sequencesPath()).filePath(QStringLiteral("exportsElements"))),
             QStringList{QStringLiteral("line3.cfg")});
}

// Gives the tests a QCoreApplication, whose event loop the sockets, waits and queued signals need,
// but no display.
QTEST_GUILESS_MAIN(TestHttpForwarding)
#include "tst_http_forwarding.moc"
