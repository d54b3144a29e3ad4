/*
 * Exercises the syslog client from its configuration file to the bytes that reach a receiver. The
 * client reads its file when it is constructed, so a test writes the file first. It then either
 * starts the client on a thread of its own through start() and feeds it by the fake emitter's
 * signal, or constructs one on the test's thread and calls its slots directly, which leaves the
 * moment of connecting to the test. Outcomes are read from the received bytes, the recorded errors
 * and the length of the client's queue. cleanup() ends the client before the owner and the emitter
 * it was given.
 */
#include <trace/i_log_emitter.h>
#include <trace/syslog_client.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_password_crypto.h>
#include <utilities/ui/keyboard_management.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/succeeding_commands.h>
#include <test_support/temporary_station.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>

using StationTest::c_eventuallyMs;
using StationTest::LogCapture;
using StationTest::TemporaryStation;
using StationTest::TestCertificates;
using StationTest::TlsTestServer;
using StationTest::waitUntil;

namespace {

//! The trace manager as the client sees it: emits lines, records the errors it is told.
class FakeEmitter : public ILogEmitter
{
    Q_OBJECT

public:
    // Returning from here does not mean that the client has the line: after start() the client
    // runs on its own thread, so tests wait for a queue length or for received bytes.
    void log(const QString &line) { emit sendLogMessage(line); }
    QStringList errors() const { return m_errors; }
    bool hasErrorStartingWith(const QString &start) const
    {
        return std::any_of(m_errors.cbegin(), m_errors.cend(), [&](const QString &e) { return e.startsWith(start); });
    }

public slots:
    // The list has no lock. It counts on this slot running on the test's thread, where the emitter
    // is created and where the tests read the list.
    void onErrorOccurred(const QString &errorMessage) override { m_errors.append(errorMessage); }

private:
    QStringList m_errors;
};

//! A security event line as the security log writes it, numbered.
QString eventLine(int number)
{
    // The number appears twice: modulo 60 as two-digit seconds, so the time stays valid, and in
    // full in the message. 7 gives 08:00:07 and "7 logged in", 61 gives 08:00:01 and "61 logged
    // in". The accented letter takes two bytes in UTF-8, so comparing bytes also checks the
    // encoding.
    return QStringLiteral("<13>2026-01-05T08:00:%1Z ST-01 Halvo_Corvel - - "
                          "{\"event_type\":\"USER_CHANGED\",\"message\":\"op\u00e9rateur %2 logged in\"}\n")
        .arg(number % 60, 2, 10, QLatin1Char('0'))
        .arg(number);
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/*!
 * The datagrams \a receiver has, once it has at least \a count of them or
 * the common bound has passed; with \a count 0, what is there now.
 */
QList<QByteArray> receiveDatagrams(QUdpSocket &receiver, int count)
{
    QList<QByteArray> datagrams;
    // Reading is part of the condition, because datagrams arrive one by one. The socket is emptied
    // before the count is looked at, so the list can hold more than asked for, and the caller's
    // comparison then shows the surplus.
    const auto drain = [&] {
        while (receiver.hasPendingDatagrams())
            datagrams.append(receiver.receiveDatagram().data());
        return datagrams.size() >= count;
    };
    // The outcome of the wait is not checked: after a timeout the list is just too short, and the
    // caller's QCOMPARE fails with the datagrams that did arrive.
    if (count > 0)
        waitUntil(drain);
    else
        drain();
    return datagrams;
}

//! The datagrams of the event lines \a first to \a last.
QList<QByteArray> eventDatagrams(int first, int last)
{
    // Both ends are included, so 3 and 5 give three datagrams.
    QList<QByteArray> datagrams;
    for (int i = first; i <= last; ++i)
        datagrams.append(eventLine(i).toUtf8());
    return datagrams;
}

} // namespace

/*
 * The syslog client against receivers of the test on 127.0.0.1: a UDP
 * socket, a TCP server, TLS servers with the fixture's material and the
 * openssl command's own server. One system configuration serves the whole
 * program; every test writes the client's file anew.
 */
class TestSyslogClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this after each test function and each data row, even a failed one, so a test
    // that returns early still has its client shut down.
    void cleanup();

    void defaultOptions();
    void configuration_data();
    void configuration();
    void scrambledPasswordIsUnscrambledOnce();

    void udpEventIsOneDatagram();
    void udpLinesWaitForTheConnection();
    void tcpLinesLoggedBeforeTheServerListensArriveInOrder();
    void tcpServerRestartReceivesLaterEvents_data();
    void tcpServerRestartReceivesLaterEvents();
    void mutualTlsDeliversTheLines();
    void foreignServerIsRefused();
    void opensslServerReceivesTheLines();

    void fullQueueDropsTheOldestLines();
    void overflowReportedAtDisconnection();
    void ownerDestructionEndsTheThread();

private:
    void writeConfiguration(const QJsonObject &object) const;
    QJsonObject tlsConfiguration(quint16 port, int tlsMode) const;
    SyslogClient *start(const SyslogClient::Options &options = SyslogClient::Options());
    void stop();

    TemporaryStation m_station;
    std::unique_ptr<StationTest::SucceedingCommands> m_commands;
    std::unique_ptr<TestCertificates> m_certificates;
    QString m_configurationDirectory;
    QString m_certificatesDirectory;
    std::unique_ptr<DBeConfiguration> m_configurationHolder;
    // The parent handed to initialize(). Destroying it is a second way to end the client, next to
    // stop(); ownerDestructionEndsTheThread() uses it.
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<FakeEmitter> m_emitter;
    // The client is not owned here. The pointer turns null when the client is deleted, and stop()
    // relies on that to know whether there is anything to end.
    QPointer<SyslogClient> m_client;
};

void TestSyslogClient::initTestCase()
{
    // Loading the system configuration may ask for the time zone to be set:
    // a command that only succeeds stands in for it, so this machine's clock is never touched.
    m_commands = std::make_unique<StationTest::SucceedingCommands>(m_station, QStringList{ QStringLiteral("timedatectl") });
    QVERIFY(m_commands->isValid());
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston.ini")));

    // The paths must be stored before initInstance() creates the system configuration, which takes
    // its folder from them. The comparison after it proves that the temporary folder is the one in
    // use.
    PreConfiguration::init(QCoreApplication::instance());
    m_configurationDirectory = m_station.makeFolder(QStringLiteral("config"));
    m_certificatesDirectory = m_station.makeFolder(QStringLiteral("certificates"));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), m_configurationDirectory));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDirectory));
    m_configurationHolder.reset(DBeConfiguration::initInstance(nullptr));
    QVERIFY(DBeConfiguration::getInstance());
    QCOMPARE(DBeConfiguration::getInstance()->configurationDirectoryPath(), m_configurationDirectory);

    // The client's container and the CA it trusts, where the service keeps them.
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    // The client resolves the relative "client.p12" of its file against this "syslog" folder, as
    // the TLS row of configuration_data() expects.
    const QString syslogFolder = m_station.makeFolder(QStringLiteral("certificates/syslog"));
    QVERIFY(QFile::copy(m_certificates->client().p12Path, syslogFolder + QStringLiteral("/client.p12")));
    // The client's file has no key that names the CA, so the TLS tests depend on this copy lying
    // in the folder.
    QVERIFY(QFile::copy(m_certificates->caCertificatePath(), syslogFolder + QStringLiteral("/station_ca.pem")));
}

// The emitter goes after the client, which reports to it. Removing the file matters for the next
// data row: "no file" would otherwise read what the row before it wrote. After a test that never
// called start(), stop() and both resets do nothing.
void TestSyslogClient::cleanup()
{
    stop();
    m_owner.reset();
    m_emitter.reset();
    QFile::remove(m_configurationDirectory + QLatin1Char('/') + SyslogClient::c_configurationFileName);
}

// The station's "config" folder is the one stored as configDirPath, so this is the file the next
// client reads. A client that already exists has read its own before.
void TestSyslogClient::writeConfiguration(const QJsonObject &object) const
{
    m_station.writeFile(QStringLiteral("config/") + SyslogClient::c_configurationFileName, json(object));
}

// Protocol 1 is TCP, the one on which tlsMode takes effect; with protocol 2 the client describes
// no TLS keys even when a mode is given. The password is stored scrambled, which is the only form
// the client can turn back.
QJsonObject TestSyslogClient::tlsConfiguration(quint16 port, int tlsMode) const
{
    return QJsonObject{ { "serverAddress", "127.0.0.1" }, { "port", port }, { "protocol", 1 },
        { "tlsMode", tlsMode }, { "p12FilePath", "client.p12" },
        { "p12Password", DPasswordCrypto::encrypt(TestCertificates::containerPassword()) } };
}

// The client as the trace manager makes it, with a fake manager.
SyslogClient *TestSyslogClient::start(const SyslogClient::Options &options)
{
    // Replacing the owner destroys the previous one, and with it a client still running, so a test
    // calls this once or calls stop() in between. The result is null when the file is disabled or
    // cannot be used; m_client is then null too.
    m_owner = std::make_unique<QObject>();
    m_emitter = std::make_unique<FakeEmitter>();
    m_client = SyslogClient::initialize(m_owner.get(), m_emitter.get(), options);
    return m_client;
}

// The shutdown of the trace manager: disconnect on the client's thread, then end that thread.
void TestSyslogClient::stop()
{
    // This makes a second call do nothing, so a test may stop the client itself and leave
    // cleanup() to call this again. A QVERIFY that fails further down leaves only this function,
    // not the test that called it.
    if (!m_client)
        return;
    // Fetched while the client still exists, since it is gone by the end. The thread object is
    // deleted as well, hence a QPointer and not a plain pointer.
    QPointer<QThread> thread = m_client->thread();
    // A blocking queued call to the thread it is made from would never return, so the threads must
    // be known to differ first.
    QVERIFY(thread && thread != QThread::currentThread());
    QVERIFY(QMetaObject::invokeMethod(m_client, "disconnectFromServer", Qt::BlockingQueuedConnection));
    thread->quit();
    QVERIFY(thread->wait(c_eventuallyMs));
    // The client has to be gone as soon as its thread has ended. The thread object may still need
    // turns of this thread's event loop to be deleted, so that check waits.
    QVERIFY(m_client.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), c_eventuallyMs);
}

void TestSyslogClient::defaultOptions()
{
    const SyslogClient::Options options;
    QCOMPARE(options.maxQueuedLines, 10000);
    QCOMPARE(options.retryIntervalMs, 30000);

    SyslogClient::Options odd;
    // Neither value is usable, and the client puts its defaults in their place: 0 lines become
    // 10000, -5 ms become 30000. It does so even though the file below disables it.
    odd.maxQueuedLines = 0;
    odd.retryIntervalMs = -5;
    writeConfiguration({ { "enabled", false } });
    const SyslogClient client(odd);
    QCOMPARE(client.options().maxQueuedLines, 10000);
    QCOMPARE(client.options().retryIntervalMs, 30000);
}

void TestSyslogClient::configuration_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("logged"); // a client line expected; empty: no client line at all
    QTest::addColumn<QVariantMap>("expected"); // keys of the description and their values
    QTest::addColumn<QStringList>("absent"); // keys the description must not hold

    const QStringList tlsKeys{ "certificatesPath", "p12FilePath", "p12Password" };
    // Over UDP the description must hold none of these. Plain TCP has the first three but none of
    // the TLS keys, which is why the two lists are kept apart.
    const QStringList tcpKeys = QStringList{ "tlsMode", "customizeService", "autoReconnect" } + tlsKeys;
    const QString syslogFolder = m_certificatesDirectory + QStringLiteral("/syslog");

    // The first three rows fail at different steps: opening the file, parsing it, and finding an
    // object at its top level. Each step has a message of its own.
    QTest::newRow("no file") << QByteArray() << false
                             << QStringLiteral("SyslogClient: Cannot open configuration file") << QVariantMap()
                             << QStringList();
    QTest::newRow("not JSON") << QByteArray("{\"serverAddress\": ") << false
                              << QStringLiteral("SyslogClient: JSON parse error in") << QVariantMap() << QStringList();
    QTest::newRow("not an object") << QByteArray("[1, 2]") << false
                                   << QStringLiteral("SyslogClient: Invalid JSON format in") << QVariantMap()
                                   << QStringList();
    // Being switched off is a setting and no error, so no client is made and the log stays silent.
    QTest::newRow("disabled") << json({ { "enabled", false }, { "serverAddress", "127.0.0.1" } }) << false
                              << QString() << QVariantMap() << QStringList();
    QTest::newRow("address alone: UDP to 514")
        << json({ { "serverAddress", "127.0.0.1" } }) << true << QString()
        << QVariantMap{ { "serviceName", "syslog_client" }, { "serverAddress", "127.0.0.1" }, { "serverPort", 514 },
               { "protocol", 0 } }
        << tcpKeys;
    QTest::newRow("address and port: UDP")
        << json({ { "serverAddress", "127.0.0.1" }, { "port", 5514 } }) << true << QString()
        << QVariantMap{ { "serverPort", 5514 }, { "protocol", 0 } } << tcpKeys;
    QTest::newRow("protocol 2 is UDP")
        << json({ { "serverAddress", "127.0.0.1" }, { "port", 5514 }, { "protocol", 2 }, { "tlsMode", 2 } }) << true
        << QString() << QVariantMap{ { "protocol", 2 } } << tcpKeys;
    // 70000 is above 65535, the highest port number. The client is made all the same, with the
    // default 514, and logs the value it did not take.
    QTest::newRow("port out of range keeps 514")
        << json({ { "serverAddress", "127.0.0.1" }, { "port", 70000 } }) << true
        << QStringLiteral("SyslogClient: Invalid port") << QVariantMap{ { "serverPort", 514 } } << tcpKeys;
    // The retry values 3 and 2000 are what the client describes when start() is given default
    // options; the file does not set them.
    QTest::newRow("plain TCP reconnects")
        << json({ { "serverAddress", "127.0.0.1" }, { "port", 5514 }, { "protocol", 1 } }) << true << QString()
        << QVariantMap{ { "protocol", 1 }, { "tlsMode", 0 }, { "customizeService", true }, { "autoReconnect", true },
               { "maxRetries", 3 }, { "retryDelay", 2000 } }
        << tlsKeys;
    // The description holds the full path and the unscrambled password, although the file has a
    // relative path and the scrambled text.
    QTest::newRow("TLS: the service's certificate folder")
        << json(tlsConfiguration(5514, 1)) << true << QString()
        << QVariantMap{ { "tlsMode", 1 }, { "customizeService", true }, { "certificatesPath", syslogFolder },
               { "p12FilePath", QString(syslogFolder + QStringLiteral("/client.p12")) },
               { "p12Password", TestCertificates::containerPassword() } }
        << QStringList();
    // This file loads without error. The failure comes a step later, when the communication client
    // needs a container that is not in the folder, so the message differs from those of the
    // unusable files.
    QTest::newRow("TLS with a container that does not open")
        << json(QJsonObject{ { "serverAddress", "127.0.0.1" }, { "port", 5514 }, { "protocol", 1 }, { "tlsMode", 2 },
               { "p12FilePath", "missing.p12" }, { "p12Password", DPasswordCrypto::encrypt("secret") } })
        << false << QStringLiteral("SyslogClient: Failed to create communication client") << QVariantMap()
        << QStringList();
}

void TestSyslogClient::configuration()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, created);
    QFETCH(QString, logged);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, absent);

    if (!file.isEmpty())
        m_station.writeFile(QStringLiteral("config/") + SyslogClient::c_configurationFileName, file);

    // Must exist before start(), because the lines of interest are logged while the client reads
    // its file.
    LogCapture capture;
    SyslogClient *client = start();
    QCOMPARE(client != nullptr, created);
    // An empty text has two meanings: without a client the log must be silent, with a client it is
    // not checked at all.
    if (logged.isEmpty() && !created)
        QCOMPARE(capture.count(QStringLiteral("SyslogClient")), 0);
    else if (!logged.isEmpty())
        QVERIFY2(capture.contains(logged), qPrintable(logged));
    if (!created) {
        // A file that cannot be used is reported twice: what is wrong, then the outcome.
        if (!logged.isEmpty() && !logged.contains(QLatin1String("communication client")))
            QVERIFY(capture.contains(QStringLiteral("SyslogClient: Failed to load configuration")));
        return;
    }

    // Only the keys named by the row are compared, so others may be added to the description
    // without changing the rows. An expected key that is absent yields an invalid variant and
    // fails the comparison.
    const QVariantMap description = client->clientDescription();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(description.value(it.key()), it.value());
    for (const QString &key : absent)
        QVERIFY2(!description.contains(key), qPrintable(key));
    // The password never reaches a log line, in either form.
    QCOMPARE(capture.count(TestCertificates::containerPassword()), 0);
}

void TestSyslogClient::scrambledPasswordIsUnscrambledOnce()
{
    // A password stored in clear is no scrambled text: it unscrambles to nothing.
    QJsonObject object = tlsConfiguration(5514, 1);
    object.insert("p12Password", TestCertificates::containerPassword());
    writeConfiguration(object);
    // Constructing a client on this thread is enough to read the file; no emitter, connection or
    // thread is involved.
    const SyslogClient clear;
    QCOMPARE(clear.clientDescription().value("p12Password").toString(), QString());

    writeConfiguration(tlsConfiguration(5514, 1));
    const SyslogClient scrambled;
    QCOMPARE(scrambled.clientDescription().value("p12Password").toString(), TestCertificates::containerPassword());
    // The container opens with the unscrambled password, so the communication client could be
    // built.
    QVERIFY(scrambled.hasCommunicationClient());
}

void TestSyslogClient::udpEventIsOneDatagram()
{
    QUdpSocket receiver;
    // Port 0 lets the system choose a free port. The socket is bound before the file is written,
    // because the file has to name the chosen port.
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    writeConfiguration({ { "serverAddress", "127.0.0.1" }, { "port", receiver.localPort() } });
    QVERIFY(start());

    for (int i = 1; i <= 3; ++i)
        m_emitter->log(eventLine(i));

    QList<QByteArray> datagrams = receiveDatagrams(receiver, 3);
    // Reading once more after the shutdown catches a datagram sent twice or sent while
    // disconnecting. The comparison then covers everything the client sent in its life.
    stop();
    datagrams += receiveDatagrams(receiver, 0);
    QCOMPARE(datagrams, eventDatagrams(1, 3));
    QVERIFY(datagrams.first().endsWith('\n'));
    QCOMPARE(m_emitter->errors(), QStringList());
}

// Lines that come before the socket is bound and the server's name
// resolved wait for the connection instead of being lost.
void TestSyslogClient::udpLinesWaitForTheConnection()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    writeConfiguration({ { "serverAddress", "localhost" }, { "port", receiver.localPort() } });
    SyslogClient client; // on this thread, not connected yet
    QSignalSpy errors(&client, &SyslogClient::errorOccurred);
    QSignalSpy loaded(&client, &SyslogClient::sigQueueLoaded);
    // The direct call puts the line into the queue before it returns, so the count below needs no
    // waiting. Each line must announce itself by sigQueueLoaded even while nothing can be sent.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(QMetaObject::invokeMethod(&client, "sendLog", Qt::DirectConnection, Q_ARG(QString, eventLine(i))));
    QCOMPARE(loaded.count(), 3);
    // Let the queued processing run: it must keep the lines.
    QCoreApplication::processEvents();
    QCOMPARE(client.queuedLineCount(), 3);
    QVERIFY(!receiver.hasPendingDatagrams());

    // The receiver is named "localhost" here and not by its address, so connecting includes
    // resolving a name. The three lines must leave in their order once that is done, with no error
    // on the way.
    client.connectToServer();
    QCOMPARE(receiveDatagrams(receiver, 3), eventDatagrams(1, 3));
    QCOMPARE(client.queuedLineCount(), 0);
    QCOMPARE(errors.count(), 0);
}

void TestSyslogClient::tcpLinesLoggedBeforeTheServerListensArriveInOrder()
{
    // Nothing listens on this port yet, so the first attempts are refused.
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port);
    writeConfiguration({ { "serverAddress", "127.0.0.1" }, { "port", port }, { "protocol", 1 } });
    SyslogClient::Options options;
    // Few and quick attempts, then a new round after 200 ms. With the default period of 30000 ms
    // the test could wait half a minute for the connection.
    options.connectionRetries = 2;
    options.connectionRetryDelayMs = 50;
    options.retryIntervalMs = 200;
    QVERIFY(start(options));

    for (int i = 1; i <= 3; ++i)
        m_emitter->log(eventLine(i));
    // Both waits are needed before the server appears: the first shows that all three lines are
    // queued, the second that an attempt has really failed.
    QVERIFY(waitUntil([&] { return m_client->queuedLineCount() == 3; }));
    QVERIFY(waitUntil([&] { return m_emitter->hasErrorStartingWith("Syslog client error: "); }));

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    // The connection may have been accepted before this call, which would then wait in vain for
    // another one. The second condition covers that case.
    QVERIFY(server.waitForNewConnection(c_eventuallyMs) || server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();
    QVERIFY(peer);
    const QByteArray expected = (eventLine(1) + eventLine(2) + eventLine(3)).toUtf8();
    QByteArray received;
    // TCP keeps no line boundaries: one read may return half a line or several. The pieces are
    // gathered until the expected size is reached, then compared as a whole, which also proves the
    // order.
    QVERIFY(waitUntil([&] {
        received += peer->readAll();
        return received.size() >= expected.size();
    }));
    QCOMPARE(received, expected);
}

void TestSyslogClient::tcpServerRestartReceivesLaterEvents_data()
{
    QTest::addColumn<int>("connectionRetries");
    QTest::addColumn<int>("retryIntervalMs");
    QTest::addColumn<bool>("restartAfterGivingUp");

    // The TCP client's own attempts bring the connection back; the client's period never runs out.
    QTest::newRow("within the TCP client's retries") << 1000 << 600000 << false;
    // The TCP client has given up; the client's period connects again.
    QTest::newRow("after the TCP client gave up") << 1 << 200 << true;
}

void TestSyslogClient::tcpServerRestartReceivesLaterEvents()
{
    QFETCH(int, connectionRetries);
    QFETCH(int, retryIntervalMs);
    QFETCH(bool, restartAfterGivingUp);

    auto server = std::make_unique<QTcpServer>();
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    // Kept because the second server must listen on the same port: the client goes on using the
    // one from its file.
    const quint16 port = server->serverPort();
    writeConfiguration({ { "serverAddress", "127.0.0.1" }, { "port", port }, { "protocol", 1 } });
    SyslogClient::Options options;
    options.connectionRetries = connectionRetries;
    options.connectionRetryDelayMs = 50;
    options.retryIntervalMs = retryIntervalMs;
    QVERIFY(start(options));

    QVERIFY(server->waitForNewConnection(c_eventuallyMs) || server->hasPendingConnections());
    QTcpSocket *first = server->nextPendingConnection();
    m_emitter->log(eventLine(1));
    QByteArray received;
    QVERIFY(waitUntil([&] {
        received += first->readAll();
        return received == eventLine(1).toUtf8();
    }));

    // The server goes away with its connection. Lines logged before the
    // client has seen the loss would go into a dead connection.
    first->abort();
    // Sockets returned by nextPendingConnection() are children of the server, so this deletes the
    // first one too; its pointer must not be used afterwards.
    server.reset();
    QVERIFY(waitUntil([&] { return m_emitter->hasErrorStartingWith("Syslog client error: "); }));
    // Without this wait the row could pass by the TCP client's last attempt, and would not show
    // that the client's own period connects again.
    if (restartAfterGivingUp)
        QVERIFY(waitUntil(
            [&] { return m_emitter->errors().contains("Syslog client error: Max reconnection attempts reached"); }));
    m_emitter->log(eventLine(2));
    m_emitter->log(eventLine(3));

    server = std::make_unique<QTcpServer>();
    QVERIFY(server->listen(QHostAddress::LocalHost, port));
    QVERIFY(server->waitForNewConnection(c_eventuallyMs) || server->hasPendingConnections());
    QTcpSocket *second = server->nextPendingConnection();
    const QByteArray expected = (eventLine(2) + eventLine(3)).toUtf8();
    received.clear();
    QVERIFY(waitUntil([&] {
        received += second->readAll();
        return received.size() >= expected.size();
    }));
    QCOMPARE(received, expected);
}

void TestSyslogClient::mutualTlsDeliversTheLines()
{
    QSslConfiguration serverConfiguration = m_certificates->configuration(m_certificates->server());
    serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyPeer); // a client certificate is required
    TlsTestServer server(serverConfiguration);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    writeConfiguration(tlsConfiguration(server.serverPort(), 2));
    QVERIFY(start());

    m_emitter->log(eventLine(1));
    m_emitter->log(eventLine(2));
    const QByteArray expected = (eventLine(1) + eventLine(2)).toUtf8();
    QVERIFY(waitUntil([&] { return server.received().size() >= expected.size(); }));
    QCOMPARE(server.received(), expected);
    // Both lines came over one connection, and the name below shows that the client presented the
    // certificate from its container.
    QCOMPARE(server.encryptedSockets().size(), 1);
    QCOMPARE(server.encryptedSockets().first()->peerCertificate().subjectInfo(QSslCertificate::CommonName),
        QStringList{ "station-client" });
}

// A server the station's CA does not vouch for gets nothing, and the
// failure reaches the trace manager.
void TestSyslogClient::foreignServerIsRefused()
{
    TlsTestServer server(m_certificates->configuration(m_certificates->foreignServer(),
        m_certificates->foreignCaCertificates()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    writeConfiguration(tlsConfiguration(server.serverPort(), 2));
    QVERIFY(start());

    m_emitter->log(eventLine(1));
    QVERIFY(waitUntil([&] { return m_emitter->hasErrorStartingWith("Syslog client error: "); }));
    // The line is still queued after the failed handshake: a refused server costs no event.
    QVERIFY(waitUntil([&] { return m_client->queuedLineCount() == 1; }));
    QCOMPARE(server.received(), QByteArray());
    QCOMPARE(server.encryptedSockets().size(), 0);
}

// openssl's own server, which demands a client certificate of the station CA.
void TestSyslogClient::opensslServerReceivesTheLines()
{
    const StationTest::TlsIdentity identity = m_certificates->server();
    QProcess server;
    // Port 0 stands for "no server yet". It keeps the loop going for up to five attempts, and if
    // it is still 0 afterwards the check below fails with openssl's own output.
    quint16 port = 0;
    // The port is free when chosen; another program could take it before openssl does.
    for (int attempt = 0; attempt < 5 && !port; ++attempt) {
        const quint16 candidate = StationTest::freeStationPort();
        // "-Verify" makes the client certificate mandatory, and "-quiet" keeps session details out
        // of the standard output, where the received lines appear.
        server.start(QStringLiteral("openssl"),
            { "s_server", "-quiet", "-Verify", "1", "-accept", QStringLiteral("127.0.0.1:%1").arg(candidate), "-cert",
                identity.certificatePath, "-key", identity.keyPath, "-CAfile", m_certificates->caCertificatePath() });
        QVERIFY(server.waitForStarted(c_eventuallyMs));
        // Wait until openssl listens (a probe that connects), or until it ends (the port was taken).
        const bool listening = waitUntil([&] {
            // A process that has ended also finishes the wait, to save running into its bound. The
            // state is therefore checked again below to tell this case from a listening server.
            if (server.state() != QProcess::Running)
                return true;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, candidate);
            return probe.waitForConnected(200);
        });
        if (listening && server.state() == QProcess::Running)
            port = candidate;
        else
            server.waitForFinished(c_eventuallyMs);
    }
    QVERIFY2(port, server.readAllStandardError().constData());

    writeConfiguration(tlsConfiguration(port, 2));
    SyslogClient::Options options;
    options.connectionRetryDelayMs = 100;
    options.retryIntervalMs = 300;
    QVERIFY(start(options));
    m_emitter->log(eventLine(1));
    m_emitter->log(eventLine(2));

    const QByteArray expected = (eventLine(1) + eventLine(2)).toUtf8();
    QByteArray received;
    const bool arrived = waitUntil([&] {
        // Looks for the lines within the output instead of comparing all of it, since openssl may
        // write text of its own there.
        received += server.readAllStandardOutput();
        return received.contains(expected);
    });
    // The verdict is only kept so far, so that client and server are ended in order whether or not
    // the lines arrived. It is checked last, with openssl's error output as the message.
    stop();
    server.kill();
    server.waitForFinished(c_eventuallyMs);
    QVERIFY2(arrived, QByteArray(received + server.readAllStandardError()).constData());
}

void TestSyslogClient::fullQueueDropsTheOldestLines()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    writeConfiguration({ { "serverAddress", "127.0.0.1" }, { "port", receiver.localPort() } });
    SyslogClient::Options options;
    options.maxQueuedLines = 3;
    SyslogClient client(options);
    QSignalSpy errors(&client, &SyslogClient::errorOccurred);

    const auto episode = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            QMetaObject::invokeMethod(&client, "sendLog", Qt::DirectConnection, Q_ARG(QString, eventLine(i)));
    };

    // Five lines for three places: 1 and 2 are dropped, 3 to 5 stay. The loss is not reported at
    // this point but once the queue has been sent.
    episode(1, 5);
    QCOMPARE(client.queuedLineCount(), 3);
    QCOMPARE(errors.count(), 0);
    client.connectToServer();
    QCOMPARE(receiveDatagrams(receiver, 3), eventDatagrams(3, 5));
    QTRY_COMPARE(errors.count(), 1);
    // takeFirst() also empties the spy, so the later counts start again from zero.
    QCOMPARE(errors.takeFirst().first().toString(), QStringLiteral("Syslog queue full, 2 events dropped"));

    // Under the bound, nothing is dropped and nothing reported.
    episode(6, 7);
    QCOMPARE(receiveDatagrams(receiver, 2), eventDatagrams(6, 7));
    QCOMPARE(errors.count(), 0);

    // A second episode has a report of its own.
    client.disconnectFromServer();
    episode(8, 11);
    QCOMPARE(client.queuedLineCount(), 3);
    client.connectToServer();
    QCOMPARE(receiveDatagrams(receiver, 3), eventDatagrams(9, 11));
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.takeFirst().first().toString(), QStringLiteral("Syslog queue full, 1 events dropped"));
}

void TestSyslogClient::overflowReportedAtDisconnection()
{
    const quint16 port = StationTest::freeStationPort();
    writeConfiguration({ { "serverAddress", "127.0.0.1" }, { "port", port }, { "protocol", 1 } });
    SyslogClient::Options options;
    options.maxQueuedLines = 2;
    QVERIFY(start(options));
    for (int i = 1; i <= 6; ++i)
        m_emitter->log(eventLine(i));
    // Nothing listens on the port, so the queue cannot empty and stays at its bound of 2.
    QVERIFY(waitUntil([&] { return m_client->queuedLineCount() == 2; }));
    QVERIFY(!m_emitter->errors().contains("Syslog queue full, 4 events dropped"));

    // Six lines less the two kept make four dropped. As they could never be sent, the
    // disconnection is what brings the report, and it must come exactly once.
    stop();
    QVERIFY(waitUntil([&] { return m_emitter->errors().contains("Syslog queue full, 4 events dropped"); }));
    QCOMPARE(m_emitter->errors().filter("Syslog queue full").size(), 1);
}

void TestSyslogClient::ownerDestructionEndsTheThread()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    writeConfiguration({ { "serverAddress", "127.0.0.1" }, { "port", receiver.localPort() } });
    QVERIFY(start());
    QPointer<QThread> thread = m_client->thread();
    QVERIFY(thread->isRunning());
    QCOMPARE(thread->objectName(), QStringLiteral("SyslogClient_Thread"));

    // Neither disconnectFromServer() nor quit() is called here: the end of the owner alone has to
    // bring down the client and its thread. The stop() in cleanup() then finds no client and
    // returns at once.
    m_owner.reset();
    QTRY_VERIFY_WITH_TIMEOUT(m_client.isNull(), c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), c_eventuallyMs);
}

QTEST_GUILESS_MAIN(TestSyslogClient)
#include "tst_syslog_client.moc"
