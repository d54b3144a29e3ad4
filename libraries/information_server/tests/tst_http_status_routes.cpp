// The station's identity, its production status and remote starts over the
// HTTP API. The identity is asked of a worker on the test's thread; the
// production status and the starts go through the information server as
// the application makes it (its workers on their threads, fed "updateStatus"
// over the bus), with a sequencer of the bench connected to its start
// signal. Peers are raw sockets on 127.0.0.1 and curl.

#include "http_api_bench.h"
#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <information_server/d_information_server.h>
#include <sequencer/controller/lib_sequencer.h>
#include <information_server/modbus_server_worker.h>
#include <sequencer_bench.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using HttpApiTest::RawPeer;
using HttpApiTest::exchange;
using HttpApiTest::jsonReply;
using StationTest::LogCapture;
using StationTest::SequencerBench;

namespace {

// The id, the version 1 and the name reappear in the file names of a run: serial number SN1 gives
// "SN1_SEQ4_1_door.pdf". Changing one of them means changing the literals further down as well.
const QString c_sequenceId = QStringLiteral("SEQ4");
const QString c_sequenceName = QStringLiteral("door");
const char c_reportBytes[] = "%PDF-1.4\n\x00\xff\r\n%%EOF\n";
// The size is passed because the bytes contain a zero. Taken as a C string the report would end
// after 9 bytes; sizeof gives 20, and less the closing zero that leaves all 19.
const QByteArray c_report(c_reportBytes, sizeof(c_reportBytes) - 1);

const QByteArray c_accepted = jsonReply(QByteArray());
// The HTTP status alone does not tell the refusals apart: this one and c_internal are both 500 and
// differ in the error code, 4 against 2, and in the text. The tests therefore compare whole
// replies.
const QByteArray c_notAvailable =
    HttpApiTest::errorReply(500, "Internal Server Error", 4, "sequencer not available");
const QByteArray c_invalid = HttpApiTest::errorReply(400, "Bad Request", 3, "invalid sequence information");
const QByteArray c_notFound = HttpApiTest::errorReply(404, "Not Found", 1, "file not found");
const QByteArray c_internal = HttpApiTest::errorReply(500, "Internal Server Error", 2, "internal error");
const QByteArray c_notConfigured = HttpApiTest::errorReply(
    503, "Service Unavailable", 5, "server not fully configured (workstation name missing)");

QByteArray get(const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: station\r\n\r\n";
}

// Content-Length counts bytes, so the body has to be encoded before it is passed in; m_baseName
// goes through toUtf8() for that. An empty body is sent with a length of 0.
QByteArray postJson(const QByteArray &path, const QByteArray &body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: station\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

//! True once something listens on the loopback \a port.
bool waitForListening(quint16 port)
{
    // Each try uses a new socket, which is dropped without sending a request. It needs no more
    // than a TCP connection, so it works for a TLS port as well.
    return StationTest::waitUntil([port] {
        RawPeer probe;
        return probe.connectTo(port);
    });
}

} // namespace

// The bench and the sequence written for it last for the whole program, while the port, the
// information server and the sequencer are set up again for the tests that need them. The identity
// tests use a bare ResultsServer instead and leave the last two unset.
class TestHttpStatusRoutes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void identity_data();
    void identity();
    void routesWithoutInformationServer_data();
    void routesWithoutInformationServer();

    void productionStatus();
    void productionStatusOverCurl();

    void remoteStart_data();
    void remoteStart();
    void remoteStartOverCurl_data();
    void remoteStartOverCurl();

    void everyRouteOverMutualTls_data();
    void everyRouteOverMutualTls();

private:
    //! The information server as the application makes it, with the sequencer on its start signal.
    bool startInformationServer();
    //! Sends \a update as "updateStatus" on the bus; true once the information server holds it.
    bool report(const QVariantMap &update);

    HttpApiTest::ServiceBench m_services;
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    // Owned by this class: made in initTestCase() and deleted in cleanupTestCase(), not once per
    // test.
    SequencerBench *m_bench = nullptr;
    // The name writeSequence() gave the sequence. Remote starts have to send this whole name, not
    // just "door".
    QString m_baseName;
    QSharedPointer<Sequencer> m_sequencer;
    std::unique_ptr<DInformationServer> m_informationServer;
    quint16 m_port = 0;
};

void TestHttpStatusRoutes::initTestCase()
{
    QString error;
    QVERIFY2(m_services.initialise(&error), qPrintable(error));
    // Another program on the machine may hold the station's fixed Modbus port.
    const quint16 modbusPort = HttpApiTest::freePort();
    QVERIFY(modbusPort);
    // Set before the first information server is made, since its workers are created along with
    // it.
    ModbusServer::setListenPort(modbusPort);
    // One bench for the whole program: the plug-in manager lives as long.
    m_bench = new SequencerBench();
    QVERIFY(m_bench->isValid());
    m_baseName = m_bench->writeSequence(c_sequenceId, 1, c_sequenceName,
                                        SequencerBench::linearSequence(c_sequenceId, c_sequenceName, {}));
    QVERIFY(!m_baseName.isEmpty());
    // One finished run with its report, for the routes over TLS.
    QVERIFY(!m_bench->writeResultsFile(m_bench->resultsLoadPath(), "SN1", c_sequenceId, 1, c_sequenceName, "O")
                 .isEmpty());
    QFile report(QDir(m_bench->reportsLoadPath()).filePath(QStringLiteral("SN1_SEQ4_1_door.pdf")));
    // The write is compared with the full size, so a report cut short fails here and not later in
    // the TLS test. The file is closed, and its buffer written out, when the function returns.
    QVERIFY(report.open(QIODevice::WriteOnly) && report.write(c_report) == c_report.size());
}

void TestHttpStatusRoutes::cleanupTestCase()
{
    ModbusServer::setListenPort(0);
    delete m_bench;
    m_bench = nullptr;
}

void TestHttpStatusRoutes::init()
{
    // A port of 0 means that the set-up failed. The TLS test reuses the port chosen here and
    // replaces just the configuration.
    m_port = m_services.resetToPlainServer();
    QVERIFY(m_port);
}

void TestHttpStatusRoutes::cleanup()
{
    // The information server goes first: its start signal is connected to the sequencer and its
    // workers run on other threads, so the sequencer has to outlive it. Qt Test calls cleanup()
    // after a failed row too, which is why the sequencer may be unset here.
    m_informationServer.reset();
    if (m_sequencer)
        m_bench->destroySequencer(m_sequencer);
}

bool TestHttpStatusRoutes::startInformationServer()
{
    m_sequencer = m_bench->createSequencer();
    if (!m_bench->listSequences(*m_sequencer))
        return false;
    QVariantMap parameters = m_bench->resultsDirectories();
    // These two values are what /getStatus answers in the tests below. Without a name the route
    // would give the 503 reply instead.
    parameters.insert(QStringLiteral("appName"), QStringLiteral("Bench"));
    parameters.insert(QStringLiteral("version"), QStringLiteral("1.0.0"));
    parameters.insert(QStringLiteral("sequencesDirectoryPath"), m_bench->sequencesPath());
    m_informationServer = std::make_unique<DInformationServer>(parameters);
    // As the application links a remote start to production.
    QObject::connect(m_informationServer.get(), &DInformationServer::sigStartSequence, m_sequencer.data(),
                     &Sequencer::sltStartSequence);
    // The API opens its port on a worker's thread, possibly after the constructor has returned, so
    // a request sent at once could be refused.
    return waitForListening(m_port);
}

bool TestHttpStatusRoutes::report(const QVariantMap &update)
{
    m_bench->sendFromApplication(DInformationServer::c_informationServerId, QStringLiteral("updateStatus"), update);
    // The bus delivers the update later and on another thread, so the test waits until the values
    // can be read back. Without this wait a request could overtake the update. Just the reported
    // keys are compared; older ones may stay. Values that are already held end the wait at once,
    // so a report should change something.
    return StationTest::waitUntil([&] {
        const QVariantMap status = m_informationServer->getInfoSystem();
        for (auto it = update.cbegin(); it != update.cend(); ++it) {
            if (status.value(it.key()) != it.value())
                return false;
        }
        return true;
    });
}

// --- Identity

void TestHttpStatusRoutes::identity_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("refusedLine");

    QTest::newRow("name and version")
        << QVariantMap{{"appName", "Line 3"}, {"version", "2.1.0"}}
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 38\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\n\r\n{\"appName\":\"Line 3\",\"version\":\"2.1.0\"}")
        << false;
    // A missing version is no reason to refuse: it is sent as null. Just the name is mandatory.
    QTest::newRow("no version") << QVariantMap{{"appName", "Line 3"}}
                                << jsonReply("{\"appName\":\"Line 3\",\"version\":null}") << false;
    QTest::newRow("blanks around the name are kept")
        << QVariantMap{{"appName", "  Line 3 "}, {"version", "2.1.0"}}
        << jsonReply("{\"appName\":\"  Line 3 \",\"version\":\"2.1.0\"}") << false;
    // Blanks count as no name when the name is checked, but a name that passes is sent untrimmed,
    // as the row above shows.
    QTest::newRow("name of blanks only") << QVariantMap{{"appName", " \t "}, {"version", "2.1.0"}} << c_notConfigured
                                         << true;
    QTest::newRow("no name") << QVariantMap{{"version", "2.1.0"}} << c_notConfigured << true;
}

void TestHttpStatusRoutes::identity()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, reply);
    QFETCH(bool, refusedLine);

    ResultsServer server(parameters, false, nullptr);
    server.sltStartServer();
    // The server lives on this thread, so its line is already in the log when exchange() has
    // returned the reply.
    LogCapture log;
    QCOMPARE(exchange(m_port, get("/getStatus")), reply);
    QCOMPARE(log.contains(QStringLiteral("[ResultsServer] handleGetStatus refused \u2014 mandatory fields missing:")),
             refusedLine);
}

void TestHttpStatusRoutes::routesWithoutInformationServer_data()
{
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("production status") << get("/getSequenceStatus");
    QTest::newRow("remote start") << postJson("/startSequence", "{\"sequenceName\":\"" + m_baseName.toUtf8() + "\"}");
}

void TestHttpStatusRoutes::routesWithoutInformationServer()
{
    QFETCH(QByteArray, request);

    // The sequences directory is given, so that the missing information server is what fails the
    // start. No appName is given either, yet the reply is c_internal and not c_notConfigured: the
    // check of the name does not come first on these routes.
    ResultsServer server({{QStringLiteral("sequencesDirectoryPath"), m_bench->sequencesPath()}}, false, nullptr);
    server.sltStartServer();
    QSignalSpy started(&server, &ResultsServer::sigStartSequence);
    LogCapture log;
    QCOMPARE(exchange(m_port, request), c_internal);
    QVERIFY(log.contains(QStringLiteral("ERROR: information server pointer in invalid")));
    QCOMPARE(started.count(), 0);
}

// --- Production status

void TestHttpStatusRoutes::productionStatus()
{
    QVERIFY(startInformationServer());
    // Before the first report the status is an empty object, not an error.
    QCOMPARE(exchange(m_port, get("/getSequenceStatus")), jsonReply("{}"));

    QVERIFY(report({{"sequenceStatus", 1}}));
    QVERIFY(report({{"currentStepIndex", 3}, {"stepType", "tightening"}}));
    // Two reports are merged into one status. The keys come out in alphabetical order and not in
    // the order reported, so the expected text can be fixed.
    QCOMPARE(exchange(m_port, get("/getSequenceStatus")),
             jsonReply("{\"currentStepIndex\":3,\"sequenceStatus\":1,\"stepType\":\"tightening\"}"));

    // A key reported again takes its new value; a closed run reads 0.
    QVERIFY(report({{"lastStepStatus", 2}}));
    QVERIFY(report({{"sequenceStatus", 0}}));
    QCOMPARE(exchange(m_port, get("/getSequenceStatus")),
             jsonReply("{\"currentStepIndex\":3,\"lastStepStatus\":2,\"sequenceStatus\":0,\"stepType\":\"tightening\"}"));
}

void TestHttpStatusRoutes::productionStatusOverCurl()
{
    QVERIFY(startInformationServer());
    QVERIFY(report({{"sequenceStatus", 10}, {"currentStepIndex", 0}}));

    int exitCode = -1;
    QByteArray errors;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
    // curl's output is compared with the same bytes a raw socket would read, headers included.
    QCOMPARE(HttpApiTest::runCurl({base + "getSequenceStatus"}, &exitCode, &errors),
             jsonReply("{\"currentStepIndex\":0,\"sequenceStatus\":10}"));
    QVERIFY2(exitCode == 0, errors.constData());
    QCOMPARE(HttpApiTest::runCurl({base + "getStatus"}, &exitCode, &errors),
             jsonReply("{\"appName\":\"Bench\",\"version\":\"1.0.0\"}"));
    QVERIFY2(exitCode == 0, errors.constData());
}

// --- Remote start

void TestHttpStatusRoutes::remoteStart_data()
{
    QTest::addColumn<QVariantMap>("status");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("started");

    // Qt Test calls the data functions after initTestCase(), so m_baseName is already set here.
    const QByteArray name = m_baseName.toUtf8();
    const QByteArray start = "{\"sequenceName\":\"" + name + "\"}";

    QTest::newRow("running") << QVariantMap{{"sequenceStatus", 1}} << postJson("/startSequence", start)
                             << c_notAvailable << false;
    // The body is invalid as well, yet the answer is "not available": the state of production is
    // checked before the name. A finished run still blocks a start until its status is 0 again.
    QTest::newRow("finished, not closed, no name")
        << QVariantMap{{"sequenceStatus", 10}} << postJson("/startSequence", "{}") << c_notAvailable << false;
    QTest::newRow("no name") << QVariantMap{} << postJson("/startSequence", "{}") << c_invalid << false;
    QTest::newRow("empty name") << QVariantMap{{"sequenceStatus", 0}}
                                << postJson("/startSequence", "{\"sequenceName\":\"\"}") << c_invalid << false;
    QTest::newRow("empty body") << QVariantMap{} << postJson("/startSequence", QByteArray()) << c_invalid << false;
    // The name has to match in letter case, even where the file system would find the file without
    // it.
    QTest::newRow("other letter case")
        << QVariantMap{} << postJson("/startSequence", "{\"sequenceName\":\"" + name.toLower() + "\"}") << c_notFound
        << false;
    QTest::newRow("unknown name") << QVariantMap{} << postJson("/startSequence", "{\"sequenceName\":\"SEQ9_1_x_V\"}")
                                  << c_notFound << false;
    // The upload carries the right name in its header, but a start takes the name from a JSON body
    // only, so this counts as no name.
    QTest::newRow("a file upload")
        << QVariantMap{}
        << QByteArray("POST /startSequence HTTP/1.1\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"" + name + ".seq\"\r\nContent-Length: 3\r\n\r\nabc")
        << c_invalid << false;
    QTest::newRow("listed, no report yet") << QVariantMap{} << postJson("/startSequence", start) << c_accepted << true;
    QTest::newRow("listed, run closed") << QVariantMap{{"sequenceStatus", 0}} << postJson("/startSequence", start)
                                        << c_accepted << true;
    // A text that is no number does not block the start; it is treated like the closed run above.
    QTest::newRow("status that is no number")
        << QVariantMap{{"sequenceStatus", "busy"}} << postJson("/startSequence", start) << c_accepted << true;
}

void TestHttpStatusRoutes::remoteStart()
{
    QFETCH(QVariantMap, status);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, started);

    QVERIFY(startInformationServer());
    // An empty map means that production has never reported, which differs from a reported 0. The
    // rows check both.
    if (!status.isEmpty())
        QVERIFY(report(status));
    // Both spies are set before the request, since the signals may come while the reply is still
    // being read.
    QSignalSpy relayed(m_informationServer.get(), &DInformationServer::sigStartSequence);
    QSignalSpy opened(m_sequencer.data(), &Sequencer::sigOpenOperationOnLastSequence);

    QCOMPARE(exchange(m_port, request), reply);
    if (started) {
        // The signal may already have come during the exchange. Calling wait() alone would then
        // wait for a second one and fail.
        QVERIFY(opened.count() > 0 || opened.wait(StationTest::c_eventuallyMs));
        QCOMPARE(relayed.count(), 1);
        // The name relayed is the one that was sent, and the single open operation checked next
        // shows that the sequencer acted on it once.
        QCOMPARE(relayed.first().first().toString(), m_baseName);
        QCOMPARE(opened.count(), 1);
    } else {
        // Whatever was going to be relayed has passed the worker's thread once
        // this second request, answered after it, is back.
        QCOMPARE(exchange(m_port, get("/getStatus")), jsonReply("{\"appName\":\"Bench\",\"version\":\"1.0.0\"}"));
        QCOMPARE(relayed.count(), 0);
        QCOMPARE(opened.count(), 0);
    }
}

void TestHttpStatusRoutes::remoteStartOverCurl_data()
{
    QTest::addColumn<int>("sequenceStatus");
    QTest::addColumn<QString>("sequenceName");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("accepted") << 0 << m_baseName << c_accepted;
    QTest::newRow("running") << 1 << m_baseName << c_notAvailable;
    // The id and the version are those of the listed sequence and just the name differs, so a
    // match on the id alone would wrongly start it.
    QTest::newRow("not listed") << 0 << QStringLiteral("SEQ4_1_window_V") << c_notFound;
}

void TestHttpStatusRoutes::remoteStartOverCurl()
{
    QFETCH(int, sequenceStatus);
    QFETCH(QString, sequenceName);
    QFETCH(QByteArray, reply);

    QVERIFY(startInformationServer());
    QVERIFY(report({{"sequenceStatus", sequenceStatus}}));
    QSignalSpy relayed(m_informationServer.get(), &DInformationServer::sigStartSequence);

    int exitCode = -1;
    QByteArray errors;
    // With --data curl sends a POST, but labels it as form data by default, hence the explicit
    // Content-Type.
    const QByteArray output = HttpApiTest::runCurl(
        {"-H", "Content-Type: application/json", "--data",
         QStringLiteral("{\"sequenceName\":\"%1\"}").arg(sequenceName),
         QStringLiteral("http://127.0.0.1:%1/startSequence").arg(m_port)},
        &exitCode, &errors);
    // The refused rows need exit code 0 as well: curl counts an HTTP error status as a finished
    // transfer, and the refusal shows in the reply.
    QVERIFY2(exitCode == 0, errors.constData());
    QCOMPARE(output, reply);
    if (reply == c_accepted)
        QVERIFY(relayed.count() == 1 || relayed.wait(StationTest::c_eventuallyMs));
    // A refusal relays nothing: a relay would have been queued before the reply was written.
    QCOMPARE(relayed.count(), reply == c_accepted ? 1 : 0);
}

// --- TLS

void TestHttpStatusRoutes::everyRouteOverMutualTls_data()
{
    // The last argument of each row is the route, and the test turns it into the URL. What stands
    // before it is passed to curl unchanged.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray reportPath = QDir(m_bench->reportsLoadPath()).filePath(QStringLiteral("SN1_SEQ4_1_door.pdf")).toUtf8();
    QTest::newRow("identity") << QStringList{"/getStatus"}
                              << jsonReply("{\"appName\":\"Bench\",\"version\":\"1.0.0\"}");
    QTest::newRow("production status") << QStringList{"/getSequenceStatus"} << jsonReply("{}");
    QTest::newRow("remote start") << QStringList{"-H", "Content-Type: application/json", "--data",
                                                 "{\"sequenceName\":\"" + m_baseName + "\"}", "/startSequence"}
                                  << c_accepted;
    // With -G curl appends the --data values to the URL as a query and sends a GET. The run and
    // its report are the ones written in initTestCase().
    QTest::newRow("run check") << QStringList{"-G", "--data", "sequenceId=SEQ4", "--data", "serialNumber=SN1",
                                              "/checkStatus"}
                               << jsonReply("{\"fileName\":\"SN1_SEQ4_1_door.pdf\",\"filePath\":\"" + reportPath
                                            + "\",\"sequenceStatus\":\"O\"}");
    QTest::newRow("report") << QStringList{"-G", "--data", "sequenceId=SEQ4", "--data", "serialNumber=SN1",
                                           "/getResultfile"}
                            << "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(c_report.size())
                                   + "\r\nContent-Disposition: attachment; filename=\"SN1_SEQ4_1_door.pdf\"\r\n"
                                     "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n"
                                   + c_report;
}

void TestHttpStatusRoutes::everyRouteOverMutualTls()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);

    // The certificates are made for the first row and kept for the later ones; the other tests in
    // this class do not need them.
    if (!m_certificates) {
        m_certificates = std::make_unique<StationTest::TestCertificates>();
        QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    }
    // This has to come before the information server is started, because it replaces the plain
    // configuration that init() wrote for the same port.
    QVERIFY(m_services.configureMutualTlsServer(m_port, *m_certificates));
    QVERIFY(startInformationServer());

    // takeLast() also removes the route from the arguments, so "/checkStatus" ends up in the URL
    // only and its -G and --data options stay in the list.
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(m_port) + arguments.takeLast();
    // Trust and identity are kept apart so that the second call can leave out the identity alone.
    // It still accepts the server's certificate, so what is missing is the client's own.
    const QStringList trust{"--cacert", m_certificates->caCertificatePath()};
    const QStringList identity{"--cert", m_certificates->client().certificatePath, "--key",
                               m_certificates->client().keyPath};
    int exitCode = -1;
    QByteArray errors;
    QCOMPARE(HttpApiTest::runCurl(trust + identity + arguments + QStringList{url}, &exitCode, &errors), reply);
    QVERIFY2(exitCode == 0, errors.constData());

    // Without a certificate of its own a client gets nothing.
    QSignalSpy relayed(m_informationServer.get(), &DInformationServer::sigStartSequence);
    const QByteArray refused = HttpApiTest::runCurl(trust + arguments + QStringList{url}, &exitCode, &errors);
    QVERIFY(exitCode != 0);
    // For the remote start row an empty reply is not enough: the relay count below has to stay at
    // 0 too.
    QVERIFY(!refused.startsWith("HTTP/"));
    QCOMPARE(relayed.count(), 0);
}

QTEST_MAIN(TestHttpStatusRoutes)
#include "tst_http_status_routes.moc"
