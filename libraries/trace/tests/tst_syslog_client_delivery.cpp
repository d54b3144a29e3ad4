// The syslog client against servers of the test on 127.0.0.1: its
// configuration file, one datagram per line over UDP, the queue over TCP
// while the server is away, its bound, and TLS with the client's own
// certificate.
#include <trace/syslog_client.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_password_crypto.h>
#include <trace/i_log_emitter.h>
#include <utilities/ui/keyboard_management.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/station_configuration.h>
#include <test_support/succeeding_commands.h>
#include <test_support/temporary_station.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

namespace {

//! The trace manager's side: keeps the client's reports, on the main thread.
class RecordingEmitter : public ILogEmitter
{
    Q_OBJECT

public:
    QStringList errors;

    void onErrorOccurred(const QString &errorMessage) override { errors.append(errorMessage); }
    bool hasErrorStartingWith(const QString &start) const
    {
        for (const QString &error : errors) {
            if (error.startsWith(start))
                return true;
        }
        return false;
    }
};

//! A plain TCP syslog server: what every connection sends, in arrival order.
class TcpSink : public QTcpServer
{
    Q_OBJECT

public:
    // Shared by all connections, so what comes after a reconnection is appended to what came
    // before. A test that looks at one phase clears it first.
    QByteArray received;
    // Counts over the whole life of the server; stop() does not reset it.
    int connections = 0;

    // Port 0 lets the system choose. The function may be called again after stop(): the unique
    // connection keeps accept() from being connected twice.
    bool listenOn(quint16 port)
    {
        if (!listen(QHostAddress::LocalHost, port))
            return false;
        connect(this, &QTcpServer::newConnection, this, &TcpSink::accept, Qt::UniqueConnection);
        return true;
    }
    //! Closes the listening socket and every accepted connection.
    void stop()
    {
        close();
        // Accepted sockets are children of the server, so this finds them without a list of its
        // own. Closing the server alone would leave them open, and the client would not notice
        // that the server went away.
        const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets) {
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    void accept()
    {
        // One signal can stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
        }
    }
};

QString line(int number)
{
    // The time is the same in all lines; only the number tells them apart. The newline belongs to
    // the line, so an expected TCP stream is just the lines joined.
    return QStringLiteral("<13>2026-01-01T00:00:00Z ST-01 Halvo_Corvel - - {\"message\":\"event %1\"}\n").arg(number);
}

//! Short periods, so that a test waits for events and not for the defaults.
SyslogClient::Options quickOptions(int maxQueuedLines = 10000)
{
    // With the default period of 30000 ms a test that waits for a reconnection could last half a
    // minute; 100 ms keeps it short. Only a test of the overflow needs a bound other than the
    // default.
    SyslogClient::Options options;
    options.maxQueuedLines = maxQueuedLines;
    options.retryIntervalMs = 100;
    options.connectionRetries = 0;
    options.connectionRetryDelayMs = 0;
    return options;
}

} // namespace

class TestSyslogClientDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void configuration_data();
    void configuration();
    void udpSendsEachLineAsOneDatagram();
    void tcpLinesWaitForTheServerAndSurviveItsRestart();
    void fullQueueDropsTheOldestAndReportsOnce();
    void tls_data();
    void tls();
    void shutdownSendsWhatWasLoggedJustBefore();
    void deletedFromAnotherThreadWhileRunning();

private:
    void writeConfiguration(const QByteArray &contents);
    //! Returns once the client's thread has handled everything posted to it so far.
    void flushClientThread() { QMetaObject::invokeMethod(m_client.data(), [] {}, Qt::BlockingQueuedConnection); }
    SyslogClient *start(const SyslogClient::Options &options = SyslogClient::Options());

    StationTest::TemporaryStation m_station;
    StationTest::TestCertificates m_certificates;
    QScopedPointer<StationTest::SucceedingCommands> m_commands;
    // Created by start() and deleted by cleanup(), after the client that reports to it.
    RecordingEmitter *m_emitter = nullptr;
    QPointer<SyslogClient> m_client;
};

void TestSyslogClientDelivery::initTestCase()
{
    QVERIFY(m_station.isValid());
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
    // The configuration may set the time zone: never this machine's.
    m_commands.reset(new StationTest::SucceedingCommands(m_station, { "timedatectl" }));
    QVERIFY(m_commands->isValid());
    // Set before the configuration is loaded, so that the compositor's file is one in the
    // temporary folder.
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath("weston.ini"));

    // The client's container and the CA it trusts, where the client looks for them.
    const QString syslogFolder = m_station.makeFolder("certificates/syslog");
    QVERIFY(QFile::copy(m_certificates.client().p12Path, syslogFolder + "/client.p12"));
    QVERIFY(QFile::copy(m_certificates.caCertificatePath(), syslogFolder + "/ca.pem"));

    const QString configuration = m_station.makeFolder("config");
    // The station's own configuration has to be on disk, and the paths below stored, before
    // stationConfiguration() is called at the end.
    m_station.writeFile("config/config_system.json", R"({"general": {"workplace_name": "ST-01"}})");
    PreConfiguration::init(QCoreApplication::instance());
    QVERIFY(PreConfiguration::updateData("configDirPath", configuration));
    QVERIFY(PreConfiguration::updateData("certificatesDirPath", m_station.filePath("certificates")));
    QVERIFY(PreConfiguration::updateData("isEditorOnly", true));
    QVERIFY(StationTest::stationConfiguration());
}

void TestSyslogClientDelivery::cleanup()
{
    // There is nothing to end for rows that make no client, nor for the tests that have already
    // brought the client down themselves.
    if (m_client) {
        QPointer<QThread> thread = m_client->thread();
        // The call blocks until the client has disconnected on its own thread. Only then is the
        // event loop told to end, or the disconnection might never run.
        QMetaObject::invokeMethod(m_client, "disconnectFromServer", Qt::BlockingQueuedConnection);
        thread->quit();
        QVERIFY(thread->wait(StationTest::c_eventuallyMs));
        // The client goes with its thread's end, the thread object afterwards.
        QTRY_VERIFY(thread.isNull());
        QVERIFY(m_client.isNull());
    }
    // Reached also when start() returned no client, since the emitter is created first. Without
    // any start() the pointer is null, and deleting null does nothing.
    delete m_emitter;
    m_emitter = nullptr;
}

void TestSyslogClientDelivery::writeConfiguration(const QByteArray &contents)
{
    m_station.writeFile("config/" + SyslogClient::c_configurationFileName, contents);
}

SyslogClient *TestSyslogClientDelivery::start(const SyslogClient::Options &options)
{
    // One call per test: a second one would overwrite the pointer to the first emitter. No owner
    // is passed to initialize(), so the client lives until the test or cleanup() ends it.
    m_emitter = new RecordingEmitter;
    m_client = SyslogClient::initialize(nullptr, m_emitter, options);
    return m_client;
}

void TestSyslogClientDelivery::configuration_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("logged"); // empty: no line of the client at all
    QTest::addColumn<QVariantMap>("description");
    QTest::addColumn<QStringList>("absentKeys");

    const QStringList tcpKeys { "tlsMode", "customizeService" };
    const QStringList tlsKeys { "certificatesPath", "p12FilePath", "p12Password" };
    const QString folder = m_station.filePath("certificates") + "/syslog";
    // Put into the JSON text as it is, without escaping, so it must not contain quotes or
    // backslashes.
    const QByteArray scrambled = DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()).toUtf8();

    QTest::newRow("no file") << QByteArray() << false << "SyslogClient: Cannot open configuration file"
                             << QVariantMap() << QStringList();
    QTest::newRow("not JSON") << QByteArray("{\"port\": ") << false << "SyslogClient: JSON parse error in"
                              << QVariantMap() << QStringList();
    QTest::newRow("not an object") << QByteArray("[1, 2]") << false << "SyslogClient: Invalid JSON format in"
                                   << QVariantMap() << QStringList();
    QTest::newRow("disabled") << QByteArray(R"({"enabled": false, "serverAddress": "127.0.0.1"})") << false
                              << QString() << QVariantMap() << QStringList();
    QTest::newRow("address only: UDP to 514")
        << QByteArray(R"({"serverAddress": "127.0.0.1"})") << true << QString()
        << QVariantMap { { "serviceName", "syslog_client" }, { "serverAddress", "127.0.0.1" }, { "serverPort", 514 },
                         { "protocol", 0 } }
        << tcpKeys + tlsKeys;
    // The file asks for a TLS mode, but the protocol is not TCP, so the description must hold
    // neither the TCP nor the TLS keys.
    QTest::newRow("protocol 2 is UDP")
        << QByteArray(R"({"serverAddress": "127.0.0.1", "port": 1514, "protocol": 2, "tlsMode": 1})") << true
        << QString() << QVariantMap { { "serverPort", 1514 }, { "protocol", 2 } } << tcpKeys + tlsKeys;
    QTest::newRow("TCP")
        << QByteArray(R"({"serverAddress": "127.0.0.1", "port": 1514, "protocol": 1})") << true << QString()
        << QVariantMap { { "protocol", 1 }, { "tlsMode", 0 }, { "customizeService", true } } << tlsKeys;
    // "In clear" is about the description: the file holds the scrambled password, and the client
    // describes the one it got from it. The bare file name likewise comes back as a full path.
    QTest::newRow("TLS: the container in the syslog folder, its password in clear")
        << QByteArray(R"({"serverAddress": "127.0.0.1", "port": 1514, "protocol": 1, "tlsMode": 1, )"
                      R"("p12FilePath": "client.p12", "p12Password": ")")
            + scrambled + "\"}"
        << true << QString()
        << QVariantMap { { "tlsMode", 1 }, { "certificatesPath", folder }, { "p12FilePath", QString(folder + "/client.p12") },
                         { "p12Password", StationTest::TestCertificates::containerPassword() } }
        << QStringList();
}

void TestSyslogClientDelivery::configuration()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, made);
    QFETCH(QString, logged);
    QFETCH(QVariantMap, description);
    QFETCH(QStringList, absentKeys);

    // Removed here because cleanup() leaves the file in place: the "no file" row would otherwise
    // read the one of an earlier test.
    QFile::remove(m_station.filePath("config/" + SyslogClient::c_configurationFileName));
    if (!file.isEmpty())
        writeConfiguration(file);

    // Opened before start(), as the client logs while it reads its file.
    StationTest::LogCapture log;
    QCOMPARE(start() != nullptr, made);
    // Without a client and without an expected text, not one line of the client may appear. An
    // expected text must appear exactly once.
    if (logged.isEmpty() && !made)
        QVERIFY2(!log.contains("SyslogClient:"), qPrintable(log.linesContaining("SyslogClient:").value(0).message()));
    else if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);

    // The rows without a client have no description to compare. Returning here keeps the null
    // m_client from being used.
    if (description.isEmpty())
        return;
    const QVariantMap actual = m_client->clientDescription();
    for (auto it = description.cbegin(); it != description.cend(); ++it)
        QCOMPARE(actual.value(it.key()), it.value());
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
    for (const QString &key : qAsConst(absentKeys))
        QVERIFY2(!actual.contains(key), qPrintable(key));
    // The container's password is never written into the traces.
    QVERIFY(!log.contains(StationTest::TestCertificates::containerPassword()));
}

void TestSyslogClientDelivery::udpSendsEachLineAsOneDatagram()
{
    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress::LocalHost, 0));
    writeConfiguration(QString(R"({"serverAddress": "127.0.0.1", "port": %1})").arg(server.localPort()).toUtf8());
    QVERIFY(start());

    // Logged at once, most likely before the socket is bound: they wait for it.
    const QString withAccent = QStringLiteral("<13>x {\"message\":\"\u00e9t\u00e9\"}\n");
    // The three signals follow each other without a wait. The middle line has letters that take
    // two bytes in UTF-8, so a size counted in characters would cut it short.
    emit m_emitter->sendLogMessage(line(1));
    emit m_emitter->sendLogMessage(withAccent);
    emit m_emitter->sendLogMessage(line(3));

    QList<QByteArray> datagrams;
    QVERIFY(StationTest::waitUntil([&] {
        while (server.hasPendingDatagrams()) {
            // The buffer gets exactly the size of the next datagram, so nothing is cut off and
            // nothing is padded.
            QByteArray datagram(int(server.pendingDatagramSize()), '\0');
            server.readDatagram(datagram.data(), datagram.size());
            datagrams.append(datagram);
        }
        return datagrams.size() >= 3;
    }));
    // Compared as a list and not joined, so two lines in one datagram would fail. The extra
    // parentheses keep the commas within the braces from splitting the macro's arguments.
    QCOMPARE(datagrams, (QList<QByteArray> { line(1).toUtf8(), withAccent.toUtf8(), line(3).toUtf8() }));
    QCOMPARE(m_emitter->errors, QStringList());
}

void TestSyslogClientDelivery::tcpLinesWaitForTheServerAndSurviveItsRestart()
{
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    writeConfiguration(QString(R"({"serverAddress": "127.0.0.1", "port": %1, "protocol": 1})").arg(port).toUtf8());
    QVERIFY(start(quickOptions()));
    for (int number = 1; number <= 3; ++number)
        emit m_emitter->sendLogMessage(line(number));

    // No server yet: refused, and the lines stay queued.
    QVERIFY(StationTest::waitUntil([this] { return m_emitter->hasErrorStartingWith("Syslog client error: "); }));
    // The flush is an empty blocking call to the client's thread. Posted calls run in order, so
    // the lines emitted before it have been handled when it returns, and the queue length is
    // final.
    flushClientThread();
    QCOMPARE(m_client->queuedLineCount(), 3);

    TcpSink server;
    QVERIFY(server.listenOn(port));
    const QByteArray firstThree = (line(1) + line(2) + line(3)).toUtf8();
    QVERIFY(StationTest::waitUntil([&] { return server.received.size() >= firstThree.size(); }));
    QCOMPARE(server.received, firstThree);

    // The server goes away and comes back: the client connects again by
    // itself, and what was logged meanwhile arrives.
    server.stop();
    server.received.clear();
    // Once the client has seen the end (a report of it, or a refused attempt,
    // then another refused attempt), a line waits for the next connection.
    const int reportsBefore = m_emitter->errors.size();
    QVERIFY(StationTest::waitUntil([&] { return m_emitter->errors.size() >= reportsBefore + 2; }));
    emit m_emitter->sendLogMessage(line(4));
    QVERIFY(server.listenOn(port));
    emit m_emitter->sendLogMessage(line(5));
    const QByteArray lastTwo = (line(4) + line(5)).toUtf8();
    QVERIFY(StationTest::waitUntil([&] { return server.received.size() >= lastTwo.size(); }));
    QCOMPARE(server.received, lastTwo);
    // The second phase needed a connection of its own. More than two are accepted, as the number
    // of attempts depends on timing.
    QVERIFY(server.connections >= 2);
}

void TestSyslogClientDelivery::fullQueueDropsTheOldestAndReportsOnce()
{
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    writeConfiguration(QString(R"({"serverAddress": "127.0.0.1", "port": %1, "protocol": 1})").arg(port).toUtf8());
    QVERIFY(start(quickOptions(3)));
    for (int number = 1; number <= 5; ++number)
        emit m_emitter->sendLogMessage(line(number));
    // Every line has reached the client's thread once this returns.
    flushClientThread();
    QCOMPARE(m_client->queuedLineCount(), 3);

    TcpSink server;
    QVERIFY(server.listenOn(port));
    const QByteArray newestThree = (line(3) + line(4) + line(5)).toUtf8();
    QVERIFY(StationTest::waitUntil([&] { return server.received.size() >= newestThree.size(); }));
    QCOMPARE(server.received, newestThree);

    const QString report = QStringLiteral("Syslog queue full, 2 events dropped");
    QVERIFY(StationTest::waitUntil([this, &report] { return m_emitter->errors.contains(report); }));
    // A new episode starts from nothing: a line that fits is no overflow.
    emit m_emitter->sendLogMessage(line(6));
    QVERIFY(StationTest::waitUntil([&] { return server.received.endsWith(line(6).toUtf8()); }));
    flushClientThread();
    QCoreApplication::processEvents();
    QCOMPARE(m_emitter->errors.count(report), 1);
    // The check above counts this exact text; this one also catches a second report with another
    // number.
    QCOMPARE(m_emitter->errors.filter("Syslog queue full").size(), 1);
}

void TestSyslogClientDelivery::tls_data()
{
    QTest::addColumn<bool>("foreignServer");
    QTest::newRow("server of the station CA, client certificate required") << false;
    QTest::newRow("server of a foreign CA") << true;
}

void TestSyslogClientDelivery::tls()
{
    // The server trusts the station's CA in both rows and would accept the client. Only the
    // certificate it presents itself differs, so a refusal can come only from the client's check.
    QFETCH(bool, foreignServer);
    // The server demands a client certificate of the station CA.
    StationTest::TlsTestServer server(
        m_certificates.configuration(foreignServer ? m_certificates.foreignServer() : m_certificates.server(),
                                     m_certificates.caCertificates()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray scrambled = DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()).toUtf8();
    // The scrambled password is filled in last, so a percent sign in it cannot be taken for a
    // placeholder.
    writeConfiguration(QString(R"({"serverAddress": "127.0.0.1", "port": %1, "protocol": 1, "tlsMode": 2, )"
                               R"("p12FilePath": "client.p12", "p12Password": "%2"})")
                           .arg(server.serverPort())
                           .arg(QString::fromUtf8(scrambled))
                           .toUtf8());
    QVERIFY(start(quickOptions()));
    emit m_emitter->sendLogMessage(line(1));
    emit m_emitter->sendLogMessage(line(2));

    // A refused server must get nothing, and both lines must still be queued after the failure.
    // The rest of the test is for the accepted server.
    if (foreignServer) {
        QVERIFY(StationTest::waitUntil([this] { return m_emitter->hasErrorStartingWith("Syslog client error: "); }));
        QVERIFY(server.received().isEmpty());
        flushClientThread();
        QCOMPARE(m_client->queuedLineCount(), 2);
        return;
    }
    const QByteArray expected = (line(1) + line(2)).toUtf8();
    QVERIFY(StationTest::waitUntil([&] { return server.received().size() >= expected.size(); }));
    QCOMPARE(server.received(), expected);
    QCOMPARE(server.encryptedSockets().size(), 1);
    // Compares the whole certificate and not just a name, so another one issued to the same
    // subject would fail.
    QCOMPARE(server.encryptedSockets().constFirst()->peerCertificate(), m_certificates.client().certificate());
}

void TestSyslogClientDelivery::shutdownSendsWhatWasLoggedJustBefore()
{
    TcpSink server;
    QVERIFY(server.listenOn(0));
    writeConfiguration(
        QString(R"({"serverAddress": "127.0.0.1", "port": %1, "protocol": 1})").arg(server.serverPort()).toUtf8());
    QVERIFY(start(quickOptions()));
    emit m_emitter->sendLogMessage(line(0));
    QVERIFY(StationTest::waitUntil([&] { return server.received == line(0).toUtf8(); }));

    // As the trace manager ends the process: the events of the last moment,
    // then the disconnection on the client's thread, then the thread's end.
    // The test's server reads on this thread, which therefore keeps running
    // its event loop instead of blocking on the client's thread.
    // More than the socket buffers hold at once: the last of it leaves only
    // after several turns of the client's event loop.
    const QString padding(4000, QLatin1Char('x'));
    QByteArray expected = line(0).toUtf8();
    // 1500 lines of more than 4000 characters each make over 6,000,000 bytes. Their number stays
    // below the bound of 10000 lines, so the queue has no reason to drop any.
    for (int number = 1; number <= 1500; ++number) {
        // Position 10 lies inside the time stamp, well before the newline, so each event still
        // ends as a line does.
        const QString event = line(number).insert(10, padding);
        emit m_emitter->sendLogMessage(event);
        expected += event.toUtf8();
    }
    // Both pointers are taken now: the client is deleted when its thread ends, and the function
    // below runs on that thread, where m_client should not be touched.
    QPointer<QThread> thread = m_client->thread();
    SyslogClient *client = m_client.data();
    QMetaObject::invokeMethod(
        client,
        [client] {
            client->disconnectFromServer();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // The thread object may be deleted between two looks at it, so a null pointer counts as
    // finished. It is tested first, as isFinished() must not be called through it then.
    QVERIFY(StationTest::waitUntil([&] { return thread.isNull() || thread->isFinished(); }));
    QTRY_VERIFY(m_client.isNull());

    // The client no longer exists here. What is still on its way was handed to the system before
    // it went, and the server has only to read it.
    QVERIFY2(StationTest::waitUntil([&] { return server.received.size() >= expected.size(); }),
             qPrintable(QString("%1 of %2 bytes").arg(server.received.size()).arg(expected.size())));
    QCOMPARE(server.received, expected);
}

void TestSyslogClientDelivery::deletedFromAnotherThreadWhileRunning()
{
    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress::LocalHost, 0));
    writeConfiguration(QString(R"({"serverAddress": "127.0.0.1", "port": %1})").arg(server.localPort()).toUtf8());
    QVERIFY(start());
    emit m_emitter->sendLogMessage(line(1));
    // A datagram at the server proves that the client is connected and its thread at work, the
    // state in which the deletion is to be tried.
    QVERIFY(StationTest::waitUntil([&] { return server.hasPendingDatagrams(); }));

    // The end of its thread must not delete the client a second time.
    QPointer<QThread> thread = m_client->thread();
    // Deletes the client from this thread although it lives on another. By the time this returns
    // its thread must have finished, while the thread object still exists and goes only with later
    // turns of the event loop here.
    delete m_client.data();
    QVERIFY(thread);
    QVERIFY(thread->isFinished());
    QTRY_VERIFY(thread.isNull());
}

QTEST_GUILESS_MAIN(TestSyslogClientDelivery)
#include "tst_syslog_client_delivery.moc"
