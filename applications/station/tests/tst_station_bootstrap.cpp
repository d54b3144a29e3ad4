// The start-up object over a real configuration directory: which settings
// the security log gets, and that an editor-only station has none.
#include "station_bootstrap.h"

#include "d_be_configuration.h"
#include "d_traces_manager.h"
#include "d_utilities_log.h"
#include "environment_guard.h"
#include "pre_configuration_management.h"
#include "succeeding_commands.h"
#include "temporary_station.h"
#include "wait_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// A file that cannot be opened yet reads as empty, so a caller polling for the log's text sees no
// match instead of an error.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStationBootstrap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void securityLogSettings_data();
    void securityLogSettings();
    void editorOnlyStationHasNoSecurityLog();

private:
    // Starts the pre-configuration over a configuration directory holding \a configuration.
    bool prepareStation(const QJsonObject &configuration, bool editorOnly);

    // Declared ahead of m_commands, which is built on it: members go in reverse order, so the
    // folder outlives the commands.
    StationTest::TemporaryStation m_station;
    std::unique_ptr<StationTest::SucceedingCommands> m_commands;
    // Raised once by each prepareStation() call; it names the run's folders, so no run sees the
    // files of an earlier one.
    int m_run = 0;
};

void TestStationBootstrap::initTestCase()
{
    QVERIFY(m_station.isValid());
    // The configuration sets the machine's time zone at start: a command that only succeeds.
    m_commands = std::make_unique<StationTest::SucceedingCommands>(m_station, QStringList{ QStringLiteral("timedatectl") });
    QVERIFY(m_commands->isValid());
    initTraces(m_station.filePath(QStringLiteral("no_trace_configuration.json")));
}

// Runs while m_station still holds its folder, since the test object's members go only after the
// last test function.
void TestStationBootstrap::cleanupTestCase()
{
    DTracesManager::instance().prepareShutdown();
}

bool TestStationBootstrap::prepareStation(const QJsonObject &configuration, bool editorOnly)
{
    // The counter moves here and the lines below reuse its value: the first call works in
    // run1/media and run1/configuration.
    PreConfiguration::overrideDataStorageRootPath(m_station.filePath(QStringLiteral("run%1/media").arg(++m_run)));
    PreConfiguration::init(qApp);
    const QString directory = m_station.makeFolder(QStringLiteral("run%1/configuration").arg(m_run));
    m_station.writeFile(QStringLiteral("run%1/configuration/config_system.json").arg(m_run),
        QJsonDocument(configuration).toJson());
    // The && chain stops at the first failure, so the two values are written only over a valid
    // pre-configuration, and a false result covers all three steps.
    return PreConfiguration::m_instance.m_isValid && PreConfiguration::updateData(QStringLiteral("configDirPath"), directory)
        && PreConfiguration::updateData(QStringLiteral("isEditorOnly"), editorOnly);
}

void TestStationBootstrap::securityLogSettings_data()
{
    QTest::addColumn<bool>("withLoggerSection");
    QTest::newRow("the configuration's logger section") << true;
    QTest::newRow("the pre-configuration's logger") << false;
}

void TestStationBootstrap::securityLogSettings()
{
    QFETCH(bool, withLoggerSection);

    // prepareStation() has not raised the counter yet, hence the + 1: with m_run at 0 the path is
    // run1/own/security.log, in the folder the coming call will use.
    const QString ownLogFile = m_station.filePath(QStringLiteral("run%1/own/security.log").arg(m_run + 1));
    QJsonObject configuration {
        { QStringLiteral("general"), QJsonObject { { QStringLiteral("workplace_name"), QStringLiteral("ST-01") } } },
        { QStringLiteral("regionalSettings"), QJsonObject { { QStringLiteral("city"), QStringLiteral("Paris") } } },
    };
    // Without this section the configuration names no log file, and the path expected below comes
    // from the pre-configuration instead.
    if (withLoggerSection) {
        configuration.insert(QStringLiteral("logger"),
            QJsonObject { { QStringLiteral("securityLogFilePath"), ownLogFile },
                { QStringLiteral("maxLogFileSize"), 4096 } });
    }
    QVERIFY(prepareStation(configuration, false));
    // Read only after prepareStation(), because the fallback path belongs to the pre-configuration
    // which that call has just initialised.
    const QString expectedFile = withLoggerSection
        ? ownLogFile
        : PreConfiguration::getData(QStringLiteral("logger")).toMap().value(QStringLiteral("securityLogFilePath")).toString();
    // Makes sure the log is this run's own before anything is written; the closing slash keeps
    // run1 from also matching run10.
    QVERIFY(expectedFile.startsWith(m_station.filePath(QStringLiteral("run%1/").arg(m_run))));

    StationBootstrap bootstrap;
    QVERIFY(bootstrap.configuration());
    QCOMPARE(DBeConfiguration::getInstance(), bootstrap.configuration());
    QCOMPARE(bootstrap.configuration()->configurationDirectoryPath(), PreConfiguration::getData(QStringLiteral("configDirPath")).toString());
    QVERIFY(bootstrap.securityLoggerStarted());

    securityLog(6, QStringLiteral("APPLICATION"), QStringLiteral("Bootstrap run %1").arg(m_run));
    // The line may reach the file after securityLog() has returned, so the file is read again
    // until the text shows up or the wait gives up.
    QVERIFY2(StationTest::waitUntil([&] { return fileContents(expectedFile).contains("Bootstrap run"); }),
        qPrintable(expectedFile));
    const QByteArray line = fileContents(expectedFile);
    // A syslog priority is the facility times 8 plus the severity: 14 is 1 * 8 + 6, with the 6
    // given to securityLog() above. ST-01 is the workplace_name of the configuration written for
    // this run.
    QVERIFY2(line.contains("<14>") && line.contains(" ST-01 Halvo_Corvel - - "), line.constData());
    QVERIFY(line.contains(QStringLiteral("\"message\":\"Bootstrap run %1\"").arg(m_run).toUtf8()));
}

void TestStationBootstrap::editorOnlyStationHasNoSecurityLog()
{
    QVERIFY(prepareStation(QJsonObject(), true));
    StationBootstrap bootstrap;
    QVERIFY(bootstrap.configuration());
    QVERIFY(!bootstrap.securityLoggerStarted());
}

// The macro creates the application object before the test functions run, which prepareStation()
// relies on when it hands qApp to the pre-configuration.
QTEST_MAIN(TestStationBootstrap)
#include "tst_station_bootstrap.moc"
