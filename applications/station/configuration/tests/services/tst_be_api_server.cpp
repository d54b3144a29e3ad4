/*
 * Runs the self-test of BeApiServer, which listens on the configured port for a moment and reports
 * whether it could serve there. The tests look at the verdict, the log and the port itself,
 * before, during and after a run. Around its own listening the back-end emits
 * configurationModeEntered and configurationModeExited, by which a live server gives up the port
 * and takes it back; a QTcpServer plays that live server here. The settings file and the
 * certificates are cleared before each test, and the ports are looked up at run time.
 */
#include <station/configuration/services/be_api_server.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Tries to listen on the port on all interfaces and takes a failure as "taken". The probe is
// closed as the function returns, so asking does not keep the port occupied.
bool portIsTaken(quint16 port)
{
    QTcpServer probe;
    return !probe.listen(QHostAddress::Any, port);
}

} // namespace

class TestBeApiServer : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void identity();
    void selfTest_data();
    void selfTest();
    void occupiedPortFailsAtOnce();
    void testTakesThePortFromTheLiveServerForItsTime();
    void disabledFlagIsPutRightWithoutSaving();
    void destructionDuringTestReportsNothing();

private:
    QString configPath() const { return QDir(m_configDir).filePath(QStringLiteral("config_api_server.json")); }

};

void TestBeApiServer::initTestCase()
{
    // The self-test's verdicts are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    startStation();
}

void TestBeApiServer::init()
{
    QFile::remove(configPath());
    clearCertificatesFolder();
}

void TestBeApiServer::cleanupTestCase()
{
    stopStation();
}

void TestBeApiServer::identity()
{
    BeApiServer server;
    QCOMPARE(server.objectName(), QStringLiteral("BeApiServer"));
    QCOMPARE(server.serviceName(), QStringLiteral("api_server"));
    QVERIFY(!server.canBeDisabled());
    QVERIFY(server.getCertificatesPath().endsWith(QStringLiteral("/api_server")));

    // Configuration mode alone asks nothing of the live server; leaving it
    // lets the live server listen again on what is configured.
    QSignalSpy entered(&server, &BeServiceBase::configurationModeEntered);
    QSignalSpy exited(&server, &BeServiceBase::configurationModeExited);
    server.enterConfigurationMode();
    QCOMPARE(entered.count(), 0);
    server.exitConfigurationMode();
    QCOMPARE(entered.count(), 0);
    QCOMPARE(exited.count(), 1);
}

void TestBeApiServer::selfTest_data()
{
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<bool>("withPackage");
    QTest::addColumn<bool>("success");
    // Text the failure message must contain. It is empty for the rows that succeed, where
    // selfTest() looks for the port number instead.
    QTest::addColumn<QString>("messageId");
    QTest::newRow("plain HTTP") << 0 << true << true << "";
    QTest::newRow("HTTPS with a package of the trusted CA") << 1 << true << true << "";
    QTest::newRow("mutual TLS with a package of the trusted CA") << 2 << true << true << "";
    // Without a certificate to present the server could not serve: said at once, with the reason.
    QTest::newRow("HTTPS without a server package") << 1 << false << false << "No PKCS#12 package is chosen for the server";
}

void TestBeApiServer::selfTest()
{
    QFETCH(int, tlsMode);
    QFETCH(bool, withPackage);
    BeApiServer server;
    const quint16 port = StationTest::freeStationPort();
    // 0 means that no free port was found; the test cannot go on without one.
    QVERIFY(port != 0);
    server.setPort(port);
    server.setCustomizeService(true);
    server.setTlsMode(tlsMode);
    if (tlsMode != 0) {
        server.addServerCertificate(m_certificates->caCertificatePath());
        if (withPackage) {
            server.selectP12File(m_certificates->server().p12Path);
            server.setP12Password(m_certificates->server().p12Password);
        }
    }

    // Started after the set-up, so the lines checked below are those of the self-test.
    StationTest::LogCapture log;
    const QList<QVariant> result = runConnectionTest(server);
    QCOMPARE(result.count(), 2);
    const QString message = result.at(1).toString();
    QTEST(result.at(0).toBool(), "success");
    QVERIFY(!server.isTestRunning());
    QFETCH(bool, success);
    QFETCH(QString, messageId);
    // A success names the port and leaves no line with the back-end's tag in the log; a failure
    // logs the very text it reports, behind that tag.
    if (success) {
        QVERIFY2(message.contains(QString::number(port)), qPrintable(message));
        QVERIFY(!log.contains(QStringLiteral("[BeApiServer]")));
    } else {
        QVERIFY2(message.contains(messageId), qPrintable(message));
        QVERIFY(log.contains(QStringLiteral("[BeApiServer] ") + message));
    }
    // Holds for each row, the failing one included: the package's password must not reach a log
    // line.
    QVERIFY(!log.contains(m_certificates->server().p12Password));
    // The test server is gone with the test: the port is free again.
    QVERIFY(!portIsTaken(port));
}

// In configuration mode a test asks the live server (here a listening
// socket) for its port just before it listens, and gives it back once its
// own server is closed, before it reports.
void TestBeApiServer::testTakesThePortFromTheLiveServerForItsTime()
{
    QTcpServer live;
    QVERIFY(live.listen(QHostAddress::Any));
    const quint16 port = live.serverPort();
    BeApiServer server;
    server.setPort(port);
    QStringList events;
    // Back-end and context object live in one thread, so the lambda runs inside the emit: the live
    // socket is closed before the back-end goes on to listen on the same port.
    connect(&server, &BeServiceBase::configurationModeEntered, this, [&] {
        events << QStringLiteral("suspend");
        live.close();
    });
    // Listening again works only if the test's own server has already let go of the port, so the
    // event's text records that too.
    connect(&server, &BeServiceBase::configurationModeExited, this, [&] {
        events << QStringLiteral("resume, free: %1").arg(live.listen(QHostAddress::Any, port) ? "true" : "false");
    });
    connect(&server, &BeServiceBase::connectionTestResult, this, [&] { events << QStringLiteral("result"); });

    server.enterConfigurationMode();
    QVERIFY(events.isEmpty());
    QVERIFY(live.isListening());
    const QList<QVariant> result = runConnectionTest(server);
    QCOMPARE(result.count(), 2);
    QVERIFY2(result.at(0).toBool(), qPrintable(result.at(1).toString()));
    // The order is the contract: the port is given up, taken back, and only then is the result
    // reported, so whoever reads the result finds the live server answering again.
    QCOMPARE(events, (QStringList { "suspend", "resume, free: true", "result" }));
    QVERIFY(live.isListening());

    server.exitConfigurationMode();
    // Three events from the test and one from leaving the mode. The live socket is listening
    // already, so its second listen() returns false and the text ends in "free: false"; hence only
    // the start of it is compared.
    QCOMPARE(events.size(), 4);
    QVERIFY(events.last().startsWith(QLatin1String("resume")));
}

void TestBeApiServer::occupiedPortFailsAtOnce()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any));
    BeApiServer server;
    server.setPort(holder.serverPort());

    StationTest::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const QList<QVariant> result = runConnectionTest(server);
    QCOMPARE(result.count(), 2);
    QCOMPARE(result.at(0).toBool(), false);
    const QString message = result.at(1).toString();
    QVERIFY2(message.contains(QString::number(holder.serverPort())), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("in use")));
    QVERIFY(log.contains(QStringLiteral("[BeApiServer] ") + message));
    // Less than the test's own time limit has passed, so the failure came from the refused listen
    // and not from waiting for an answer.
    QVERIFY(clock.elapsed() < BeApiServer::testTimeout());

    // A second test after the failure runs and reports again.
    holder.close();
    const QList<QVariant> again = runConnectionTest(server);
    QCOMPARE(again.count(), 2);
    QCOMPARE(again.at(0).toBool(), true);
}

void TestBeApiServer::disabledFlagIsPutRightWithoutSaving()
{
    BeApiServer server;
    server.setPort(StationTest::freeStationPort());
    server.saveConfiguration();
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes are kept, to show at the end that the self-test did not write the file
    // again.
    const QByteArray saved = file.readAll();
    file.close();

    // Switched off before the spies are made, so this change is not counted. The self-test then
    // switches the service on again in memory, without a signal and without saving.
    server.setServiceEnabled(false);
    QSignalSpy changed(&server, &BeServiceBase::configurationChanged);
    QSignalSpy enabledChanged(&server, &BeServiceBase::serviceEnabledChanged);
    const QList<QVariant> result = runConnectionTest(server);
    QCOMPARE(result.count(), 2);
    QVERIFY(result.at(0).toBool());
    QVERIFY(server.isServiceEnabled());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(enabledChanged.count(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

void TestBeApiServer::destructionDuringTestReportsNothing()
{
    // Held by pointer so that the back-end can be destroyed in the middle of a running test.
    auto server = std::make_unique<BeApiServer>();
    const quint16 port = StationTest::freeStationPort();
    server->setPort(port);
    QSignalSpy results(server.get(), &BeServiceBase::connectionTestResult);
    server->testConnection();
    // Waits until the test's server really listens; destroying the back-end earlier would not show
    // that the port is released.
    QVERIFY(StationTest::waitUntil([port] { return portIsTaken(port); }));

    server.reset();
    // Carries out pending deleteLater() calls at once, as no event loop runs between the
    // destruction and the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(results.count(), 0);
    QVERIFY(!portIsTaken(port));
    // The request that was due is not sent by a destroyed back-end.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::Any, port));
    // Waits twice the delay after which the request would have been sent, on the port it would
    // have gone to, so a request still pending would show as a connection.
    QVERIFY(!listener.waitForNewConnection(2 * BeApiServer::requestDelay()));
}

QTEST_MAIN(TestBeApiServer)
#include "tst_be_api_server.moc"
