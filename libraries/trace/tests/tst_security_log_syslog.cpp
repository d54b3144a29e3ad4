#include <configuration/d_be_configuration.h>
#include <trace/d_traces_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <test_support/environment_guard.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/standard_output_capture.h>
#include <test_support/station_configuration.h>
#include <test_support/succeeding_commands.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// The security event log with its syslog client: the client's reports
// carry its service name, and the shutdown stops its thread too.
class TestSecurityLogSyslog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void syslogErrorsCarryTheirServiceName();
    void shutdownStopsBothWriters();

private:
    StationTest::TemporaryStation m_station;
    QScopedPointer<StationTest::SucceedingCommands> m_commands;
};

void TestSecurityLogSyslog::initTestCase()
{
    QVERIFY(m_station.isValid());
    // The configuration may set the time zone: never this machine's.
    m_commands.reset(new StationTest::SucceedingCommands(m_station, { "timedatectl" }));
    QVERIFY(m_commands->isValid());
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath("weston.ini"));

    // A server that refuses: its port was free a moment ago.
    quint16 port = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    const QString configuration = m_station.makeFolder("config");
    m_station.writeFile("config/config_system.json", R"({"general": {"workplace_name": "ST-01"}})");
    m_station.writeFile("config/config_syslog_client.json",
                        QString(R"({"serverAddress": "127.0.0.1", "port": %1, "protocol": 1})").arg(port).toUtf8());
    PreConfiguration::init(QCoreApplication::instance());
    QVERIFY(PreConfiguration::updateData("configDirPath", configuration));
    QVERIFY(PreConfiguration::updateData("isEditorOnly", true));
    QVERIFY(StationTest::stationConfiguration());

    initTraces(QString());
}

void TestSecurityLogSyslog::syslogErrorsCarryTheirServiceName()
{
    QSignalSpy reports(&DTracesManager::instance(), &DTracesManager::internalServiceError);
    initSecurityLogger("ST-01", {}, {}, { { "securityLogFilePath", m_station.filePath("logs/security.log") } });
    securityLog(5, "USER_CHANGED", "alice logged in");

    QVERIFY(StationTest::waitUntil([&reports] { return !reports.isEmpty(); }));
    for (const QList<QVariant> &report : qAsConst(reports)) {
        QCOMPARE(report.at(0).toString(), QString("DTracesManager_Syslog"));
        QVERIFY2(report.at(1).toString().startsWith("Syslog client error: "), qPrintable(report.at(1).toString()));
    }
    // The file writer is not held up by the syslog client.
    QVERIFY(StationTest::waitUntil(
        [this] { return m_station.readFile("logs/security.log").contains(R"("message":"alice logged in")"); }));
}

void TestSecurityLogSyslog::shutdownStopsBothWriters()
{
    securityLog(6, "APPLICATION", "Quit application");
    StationTest::StandardOutputCapture output(m_station.filePath("stdout.txt"));
    DTracesManager::instance().prepareShutdown();
    // Both threads ended within the bound: none was left running.
    const QString printed = QString::fromLocal8Bit(output.release());
    QVERIFY2(!printed.contains("The log writers did not stop in time"), qPrintable(printed));

    // What was queued when the shutdown began is in the file.
    QVERIFY(m_station.readFile("logs/security.log").contains(R"("message":"Quit application")"));
    // Events after it are built and go nowhere.
    QSignalSpy lines(&DTracesManager::instance(), &ILogEmitter::sendLogMessage);
    securityLog(6, "APPLICATION", "late");
    QCOMPARE(lines.count(), 1);
}

QTEST_GUILESS_MAIN(TestSecurityLogSyslog)
#include "tst_security_log_syslog.moc"
