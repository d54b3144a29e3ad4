// A restart the station asks for comes back in place, under whatever started
// it. Through ./run.sh, on the built tree: without a display (the virtual
// screen of scripts/with-virtual-screen), on an X server of the test's own
// and on the offscreen platform; and the program started by hand, as an installed one is. Each case
// commissions a fresh station as its README says: the default
// administrator's name logs in, the configuration gets the workstation name
// it insists on, and leaving it restarts the station. The station then comes
// back as a child of the same starter, on the same screen, with its window;
// Ctrl+C then ends it for good, cleanly.
#include <station/shell/tests/process/process_tree.h>
#include <station/shell/tests/process/station_folder.h>
#include <station/shell/tests/process/x_server.h>
#include "window_driver.h"

#include <test_support/tree_paths.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::environmentOf;
using StationTest::isRunningProcess;
using StationTest::killTree;
using StationTest::ProgramOutput;
using StationTest::WindowDriver;

namespace {

const QString c_eventLoopStarted = QStringLiteral("------- All preparation done : start event loop -------");
const QString c_workstationName = QStringLiteral("Line-1 Station 12");

} // namespace

class TestStationRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void throughRunScript_data();
    void throughRunScript();
    void byHandRestartsInTheSameProcess();

private:
    //! The environment of a fresh account that starts the station.
    QProcessEnvironment accountEnvironment() const;
    //! The first start's default administrator logs in; the configuration is given its name and left: restart.
    bool commissionAndRestart(WindowDriver &window);
    QString configurationFile() const;
    QString socketPath() const { return m_account->filePath(QStringLiteral("ui.sock")); }

    QTemporaryDir m_folder;
    std::unique_ptr<QTemporaryDir> m_account;
    QString m_error;
};

void TestStationRestart::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The configuration sets the time zone; a restart of the machine, asked
    // of a station that is not supervised, must never reach this one.
    for (const QString &command : { QStringLiteral("timedatectl"), QStringLiteral("systemctl") })
        QVERIFY(StationTest::writeSucceedingCommand(m_folder.filePath(QStringLiteral("bin")), command));
}

void TestStationRestart::init()
{
    m_account = std::make_unique<QTemporaryDir>();
    QVERIFY(m_account->isValid());
    QFile::setPermissions(m_account->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_error.clear();
}

void TestStationRestart::cleanup()
{
    m_account.reset();
}

QProcessEnvironment TestStationRestart::accountEnvironment() const
{
    QProcessEnvironment environment = StationTest::stationProgramEnvironment(QProcessEnvironment::systemEnvironment(),
        m_folder.filePath(QStringLiteral("bin")), m_account->filePath(QStringLiteral("weston.ini")));
    environment.insert(QStringLiteral("HOME"), m_account->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_account->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_account->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_account->filePath(QStringLiteral("cache")));
    return environment;
}

QString TestStationRestart::configurationFile() const
{
    const QStringList found = StationTest::filesNamed(m_account->path(), QStringLiteral("config_system.json"));
    return found.isEmpty() ? QString() : found.constFirst();
}

bool TestStationRestart::commissionAndRestart(WindowDriver &window)
{
    const auto fail = [this, &window](const QString &why) {
        m_error = why + QStringLiteral(": ") + window.lastError();
        return false;
    };
    // The name the first start made, where the console said it keeps it.
    const QString settings = m_account->filePath(QStringLiteral("config/station/access_control.ini"));
    const QString name = QSettings(settings, QSettings::IniFormat).value(QStringLiteral("accessControl/defaultAdminName")).toString();
    if (name.size() != 8)
        return fail(QStringLiteral("no default administrator's name in ") + settings);
    if (!window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true)
        || !window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), name) || !window.key(QStringLiteral("Return"))
        || !window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false))
        return fail(QStringLiteral("the default administrator did not log in"));
    // Each page once it has come in whole: a touch while it slides lands beside its fields.
    const auto settled = [&window](const QString &page) {
        return StationTest::waitUntil([&] {
            return window.property(page, QString(), QStringLiteral("visible")).toBool()
                && !window.property(QStringLiteral("pageStack"), QString(), QStringLiteral("busy")).toBool()
                && !window.property(QStringLiteral("loginPopup"), QString(), QStringLiteral("visible")).toBool();
        });
    };
    if (!settled(QStringLiteral("MainPage")))
        return fail(QStringLiteral("no main menu after the login"));
    if (!window.click(QStringLiteral("configButton")) || !settled(QStringLiteral("ObjectConfigurationPage"))
        || !window.waitForItem(QStringLiteral("workstationNameField")))
        return fail(QStringLiteral("no configuration page"));
    if (!window.type(QStringLiteral("workstationNameField"), QString(), c_workstationName))
        return fail(QStringLiteral("the workstation name cannot be typed"));
    if (!window.click(QStringLiteral("configurationTab_home"))
        || !window.waitForProperty(QStringLiteral("configurationChoicePopup"), QString(), QStringLiteral("opened"), true))
        return fail(QStringLiteral("leaving the configuration asked nothing"));
    if (!window.waitForItem(QStringLiteral("choiceButton0")))
        return fail(QStringLiteral("no restart button"));
    // The station may close before it answers the touch that closes it.
    window.ask({ { QStringLiteral("op"), QStringLiteral("click") }, { QStringLiteral("name"), QStringLiteral("choiceButton0") } });
    return true;
}

void TestStationRestart::throughRunScript_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("without a display") << "virtual";
    QTest::newRow("on a display") << "display";
    // A platform that needs no screen: no virtual one, the program as supervised as on the others.
    QTest::newRow("offscreen platform") << "offscreen";
}

void TestStationRestart::throughRunScript()
{
    QFETCH(QString, screen);
    const bool withDisplay = screen == QLatin1String("display");
    const bool onX = screen != QLatin1String("offscreen");

    StationTest::XServer server;
    QProcessEnvironment environment = accountEnvironment();
    for (const QString &variable : { QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
             QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("QT_QUICK_BACKEND") })
        environment.remove(variable);
    if (withDisplay) {
        QVERIFY2(server.start(), qPrintable(server.errors()));
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        // Xvfb draws OpenGL in software, slowly: the window is drawn by Qt Quick's own software renderer.
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    }
    if (!onX)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The tree this test was built in, started as it stands.
    environment.insert(QStringLiteral("STATION_SKIP_BUILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STATION_BUILD_DIR"), StationTest::buildTree());

    // As a terminal's shell starts a command: a session and process group of
    // its own, SIGINT not ignored.
    QProcess wrapper;
    wrapper.setProcessEnvironment(environment);
    wrapper.setProcessChannelMode(QProcess::MergedChannels);
    wrapper.setWorkingDirectory(m_account->path());
    wrapper.start(QStringLiteral("setsid"),
        { QStringLiteral("env"), QStringLiteral("--default-signal=INT"), StationTest::sourcePath(QStringLiteral("run.sh")),
            QStringLiteral("--uiAutomationSocket=") + socketPath() });
    ProgramOutput output(wrapper);
    const auto stop = qScopeGuard([&wrapper] { killTree(wrapper); });
    QVERIFY2(output.waitFor(c_eventLoopStarted, 3 * StationTest::c_eventuallyMs), qPrintable(output.text()));
    WindowDriver window;
    QVERIFY2(window.connectTo(socketPath()), qPrintable(output.text()));

    qint64 starter = 0;
    const qint64 first = StationTest::programBelow(wrapper.processId(), QStringLiteral("stationapp"), &starter);
    QVERIFY2(first != 0, qPrintable(output.text()));
    const QByteArray display = environmentOf(first, "DISPLAY");
    QVERIFY2(display.startsWith(':') == onX, display.constData());
    if (withDisplay)
        QCOMPARE(QString::fromLatin1(display), server.display());
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(display.mid(1));

    QVERIFY2(commissionAndRestart(window), qPrintable(m_error + QLatin1Char('\n') + output.text().right(3000)));

    // The station ends asking for a restart, and its starter starts it again.
    QVERIFY2(output.waitFor(QStringLiteral("supervise: the station asked for a restart"), 2 * StationTest::c_eventuallyMs),
        qPrintable(output.text().right(3000)));
    QVERIFY2(StationTest::waitUntil([&output] { return output.text().count(c_eventLoopStarted) == 2; },
                 3 * StationTest::c_eventuallyMs),
        qPrintable(output.text().right(3000)));
    window.disconnect();
    QVERIFY2(window.connectTo(socketPath()), qPrintable(output.text().right(3000)));
    QVERIFY(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true));

    // A new process, under the same starter, on the same screen, which stayed.
    qint64 restartedStarter = 0;
    const qint64 second = StationTest::programBelow(wrapper.processId(), QStringLiteral("stationapp"), &restartedStarter);
    QVERIFY(second != 0 && second != first);
    QVERIFY(!isRunningProcess(first));
    QCOMPARE(restartedStarter, starter);
    QCOMPARE(environmentOf(second, "DISPLAY"), display);
    QVERIFY(!onX || QFileInfo::exists(socket));
    // What was saved before the restart is what it started on.
    const QJsonObject saved = QJsonDocument::fromJson(StationTest::fileContents(configurationFile())).object();
    QVERIFY2(QJsonDocument(saved).toJson().contains(c_workstationName.toUtf8()), qPrintable(configurationFile()));
    QVERIFY(!output.contains(QStringLiteral("could not connect to display")));

    // Ctrl+C on the terminal ends it for good, cleanly.
    QVERIFY(::kill(-pid_t(wrapper.processId()), SIGINT) == 0);
    QVERIFY2(output.waitForEnd(2 * StationTest::c_eventuallyMs), qPrintable(output.text().right(3000)));
    QCOMPARE(wrapper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(wrapper.exitCode(), 0);
    QCOMPARE(output.text().count(QStringLiteral("Quit requested by signal")), 1);
    QCOMPARE(output.text().count(c_eventLoopStarted), 2);
    QVERIFY(!isRunningProcess(second));
    if (screen == QLatin1String("virtual")) // the virtual screen went after the program
        QVERIFY(StationTest::waitUntil([&socket] { return !QFileInfo::exists(socket); }));
}

void TestStationRestart::byHandRestartsInTheSameProcess()
{
    // The program alone, as an installed one is started from a terminal or
    // a session: its restart replaces it in the same process, which whatever
    // started it still holds.
    QProcess program;
    program.setProcessEnvironment(accountEnvironment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(m_account->path());
    program.start(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)),
        { QStringLiteral("--uiAutomationSocket=") + socketPath() });
    ProgramOutput output(program);
    const auto stop = qScopeGuard([&program] { killTree(program); });
    WindowDriver window;
    QVERIFY2(window.connectTo(socketPath(), 3 * StationTest::c_eventuallyMs), qPrintable(output.text()));
    QVERIFY2(output.waitFor(c_eventLoopStarted), qPrintable(output.text()));
    const qint64 pid = program.processId();

    QVERIFY2(commissionAndRestart(window), qPrintable(m_error + QLatin1Char('\n') + output.text().right(3000)));
    QVERIFY2(output.waitFor(QStringLiteral("the station starts again in place"), 2 * StationTest::c_eventuallyMs),
        qPrintable(output.text().right(3000)));
    QVERIFY2(StationTest::waitUntil([&output] { return output.text().count(c_eventLoopStarted) == 2; },
                 3 * StationTest::c_eventuallyMs),
        qPrintable(output.text().right(3000)));
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(program.processId(), pid);
    window.disconnect();
    QVERIFY2(window.connectTo(socketPath()), qPrintable(output.text().right(3000)));
    QVERIFY(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true));
    // Nothing of the first image stays open in the second: its ports were free again.
    QVERIFY2(!output.contains(QStringLiteral("Address already in use")), qPrintable(output.text().right(3000)));

    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QVERIFY2(output.waitForEnd(2 * StationTest::c_eventuallyMs), qPrintable(output.text().right(3000)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestStationRestart)
#include "tst_station_restart.moc"
