// The built stationapp started as a newcomer starts it: from the build tree,
// on its defaults (no development file, no configuration, no station
// settings). It loads every built plug-in, makes its default
// administrator's name, tells the console where to read it and lets that
// name in through the window; a second start keeps the name. Its console
// names source files relative to the source root.
#include <station/shell/tests/process/station_folder.h>
#include "window_driver.h"

#include <test_support/mqtt/mosquitto_broker.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using StationTest::ProgramOutput;
using StationTest::WindowDriver;

namespace {

const QString c_eventLoopStarted = QStringLiteral("------- All preparation done : start event loop -------");

//! The station settings file of this account, where a first start keeps the name it made.
QString localSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("station/access_control.ini"));
}

//! The station's configuration folder in the program's data location.
QString configurationFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Velmar/stationapp/media/internal_storage/.config"));
}

QString securityLog()
{
    // The program's data location: organisation "Velmar", program "stationapp".
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Velmar/stationapp/media/internal_storage/logs/security.log"));
}

} // namespace

class TestStationFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartOnTheDefaults();
    void aSecondStartKeepsTheName();
    void theDefaultAdministratorIsNamedByItsRole();

private:
    //! Starts the built program itself; its window reachable through \a socket.
    bool start(const QString &socket);
    //! SIGTERM, then the end: true for a clean end (exit 0, the event loop's end logged).
    bool terminate();

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<ProgramOutput> m_output;
    WindowDriver m_window;
    QString m_name;
};

void TestStationFirstStart::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first start writes the configuration, which sets the system's time
    // zone: this machine's stays as it is.
    QVERIFY(StationTest::writeSucceedingCommand(m_folder.filePath(QStringLiteral("bin")), QStringLiteral("timedatectl")));
    // The program's own folder holds no development file.
    QVERIFY(!QFileInfo::exists(QFileInfo(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
                                   .dir()
                                   .filePath(QStringLiteral("_isdevapp.json"))));
    QVERIFY(!QFileInfo::exists(localSettingsFile()));
}

bool TestStationFirstStart::start(const QString &socket)
{
    m_window.disconnect();
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(StationTest::stationProgramEnvironment(QProcessEnvironment::systemEnvironment(),
        m_folder.filePath(QStringLiteral("bin")), m_folder.filePath(QStringLiteral("weston.ini"))));
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    m_program->start(
        StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)), { QStringLiteral("--uiAutomationSocket=") + socket });
    m_output = std::make_unique<ProgramOutput>(*m_program);
    return m_window.connectTo(socket, 3 * StationTest::c_eventuallyMs)
        && m_output->waitFor(c_eventLoopStarted, 3 * StationTest::c_eventuallyMs);
}

bool TestStationFirstStart::terminate()
{
    if (::kill(pid_t(m_program->processId()), SIGTERM) != 0)
        return false;
    const bool ended = m_output->waitForEnd(2 * StationTest::c_eventuallyMs);
    m_window.disconnect();
    return ended && m_program->exitStatus() == QProcess::NormalExit && m_program->exitCode() == 0
        && m_output->contains(QStringLiteral("Stop event loop"));
}

void TestStationFirstStart::firstStartOnTheDefaults()
{
    QVERIFY2(start(m_folder.filePath(QStringLiteral("first.sock"))), qPrintable(m_output->text()));

    // Every plug-in the build made, from the build tree's plug-in folder.
    const QDir plugins(StationTest::buildPath(QStringLiteral(STATION_PLUGIN_FOLDER)));
    const int built = plugins.entryList({ QStringLiteral("plgn_*.so") }, QDir::Files).size();
    QVERIFY(built > 40);
    QVERIFY2(m_output->waitFor(QStringLiteral("%1 plug-ins loaded from %2").arg(built).arg(plugins.absolutePath())),
        qPrintable(m_output->text()));

    // The name it made: eight characters, owner-only, told by its file and never shown.
    QSettings settings(localSettingsFile(), QSettings::IniFormat);
    m_name = settings.value(QStringLiteral("accessControl/defaultAdminName")).toString();
    QCOMPARE(m_name.size(), 8);
    QCOMPARE(QFileInfo(localSettingsFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const QString output = m_output->text();
    QVERIFY2(output.contains(QStringLiteral("keeps it in %1").arg(localSettingsFile())), qPrintable(output));
    QVERIFY(!output.contains(m_name, Qt::CaseInsensitive));

    // The default administrator logs in with it.
    QVERIFY(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true));
    QVERIFY(m_window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), m_name));
    QVERIFY(m_window.key(QStringLiteral("Return")));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false),
        qPrintable(m_window.lastError()));

    // Log lines name their source files from the source root, not as the build machine's paths.
    const QRegularExpression sourceItem(QStringLiteral(";\\t ?(\\S+\\.cpp) ;\\t"));
    int sourceItems = 0;
    for (auto match = sourceItem.globalMatch(output); match.hasNext(); ++sourceItems) {
        const QString file = match.next().captured(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^(applications|libraries|plugins|platform)/")).match(file).hasMatch(),
            qPrintable(file));
    }
    QVERIFY2(sourceItems > 10, qPrintable(output.left(2000)));

    QVERIFY2(terminate(), qPrintable(m_output->text().right(3000)));
    QFile security(securityLog());
    QVERIFY(security.open(QIODevice::ReadOnly));
    const QByteArray events = security.readAll();
    QVERIFY2(events.contains("Default administrator name made and stored in"), events.constData());
    QVERIFY(!events.contains(m_name.toUtf8()));

    // Its log, in the logs folder beside the security log, by the log configuration beside the program.
    const QDir logs = QFileInfo(securityLog()).dir();
    const QStringList traces = logs.entryList({ QStringLiteral("trace_*.log") }, QDir::Files);
    QCOMPARE(traces.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^trace_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}\\.log$"))
                 .match(traces.first())
                 .hasMatch(),
        qPrintable(traces.first()));
    QFile trace(logs.filePath(traces.first()));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray lines = trace.readAll();
    QVERIFY(lines.startsWith("Index;Time;Thread;Object;File;Line;Message\n"));
    QVERIFY(lines.contains("------- All preparation done : start event loop -------"));
    QVERIFY(lines.contains("Stop event loop"));
    QVERIFY(!lines.contains(m_name.toUtf8()));
}

void TestStationFirstStart::aSecondStartKeepsTheName()
{
    QVERIFY(!m_name.isEmpty());
    QVERIFY2(start(m_folder.filePath(QStringLiteral("second.sock"))), qPrintable(m_output->text()));
    QVERIFY(!m_output->contains(QStringLiteral("made its default administrator's name")));
    QCOMPARE(QSettings(localSettingsFile(), QSettings::IniFormat).value(QStringLiteral("accessControl/defaultAdminName")).toString(),
        m_name);
    QVERIFY(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true));
    QVERIFY(m_window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), m_name));
    QVERIFY(m_window.key(QStringLiteral("Return")));
    QVERIFY(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false));
    QVERIFY2(terminate(), qPrintable(m_output->text().right(3000)));
}

// The name is the default administrator's only credential: once logged in,
// the header, and the plant reading the station's status on a broker
// without TLS (a subscriber that comes later gets the retained status
// too), see its role, never its name.
void TestStationFirstStart::theDefaultAdministratorIsNamedByItsRole()
{
    QVERIFY(!m_name.isEmpty());
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QFile mqtt(QDir(configurationFolder()).filePath(QStringLiteral("config_mqtt_client.json")));
    QVERIFY(mqtt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mqtt.write(QJsonDocument(QJsonObject { { QStringLiteral("enabled"), true },
                                 { QStringLiteral("serverAddress"), QStringLiteral("127.0.0.1") },
                                 { QStringLiteral("port"), int(broker.port()) },
                                 { QStringLiteral("clientId"), QStringLiteral("first-start") },
                                 { QStringLiteral("tlsMode"), 0 } })
                   .toJson());
    mqtt.close();

    QVERIFY2(start(m_folder.filePath(QStringLiteral("third.sock"))), qPrintable(m_output->text()));
    QVERIFY(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true));
    QVERIFY(m_window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), m_name));
    QVERIFY(m_window.key(QStringLiteral("Return")));
    QVERIFY(m_window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false));
    QVERIFY2(m_window.waitForProperty(QStringLiteral("userNameText"), QStringLiteral("topHeader"), QStringLiteral("text"),
                 QStringLiteral("Default administrator")),
        qPrintable(m_window.lastError()));

    MosquittoSubscriber plant(broker.port(), QStringLiteral("#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));
    QJsonObject status;
    QVERIFY2(StationTest::waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : plant.messages()) {
            const QJsonObject payload
                = QJsonDocument::fromJson(message.payload).object().value(QStringLiteral("payload")).toObject();
            if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM")) && message.retained
                && payload.contains(QStringLiteral("user_logged")))
                status = payload;
        }
        return !status.isEmpty();
    }, 2 * StationTest::c_eventuallyMs),
        qPrintable(plant.output()));
    QCOMPARE(status.value(QStringLiteral("user_logged")).toString(), QStringLiteral("default administrator"));
    for (const MosquittoSubscriber::Message &message : plant.messages())
        QVERIFY2(!message.payload.contains(m_name.toUtf8()), message.topic.toUtf8().constData());
    QVERIFY(!m_output->text().contains(m_name, Qt::CaseInsensitive));

    QVERIFY2(terminate(), qPrintable(m_output->text().right(3000)));
    QVERIFY(QFile::remove(mqtt.fileName()));
}

QTEST_GUILESS_MAIN(TestStationFirstStart)
#include "tst_station_first_start.moc"
