// Remote commands and login through the real application object: scans
// written on a pseudo-terminal reach the application's own barcode reader,
// which sends the recorded commands over the real bus; commands of other
// senders come from a scripted bus peer; the step sounds reach the real
// media player; the recovery code is provisioned with python3's hashlib.
// Each case makes its application in a process of its own.
#include <station/shell/tests/application/application_station.h>

#include <test_support/log_capture.h>
#include <test_support/pseudo_terminal.h>
#include "scripted_peer.h"
#include <test_support/wait_helpers.h>

#include <access_management/access_control_manager.h>
#include <access_management/login_throttle.h>
#include <access_management/access_control_settings.h>
#include <barcode_reader/d_barcode_reader.h>
#include <configuration/d_be_configuration.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/usb/d_usb_device.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>

using ApplicationTest::ApplicationStation;
using StationTest::PseudoTerminal;
using StationTest::LogCapture;
using StationTest::ScriptedPeer;
using StationTest::waitUntil;

namespace {

const QString c_reservedAdmin = QStringLiteral("Sup3rv1s");
const QString c_badge = QStringLiteral("AB123456");
const QString c_badgeUser = QStringLiteral("Badge user");
const QString c_rescueNumber = QStringLiteral("RESCUE7731");
const QString c_rescueUser = QStringLiteral("Rescue user");
const QString c_sentinel = QStringLiteral("SENTINEL");
//! The button name of the bus marker, which no case clicks.
const QString c_settleButton = QStringLiteral("SETTLE-BUS");

//! One signal of the application as the test saw it: its name and arguments.
using Event = QPair<QString, QVariantList>;
using Events = QList<Event>;

Event seen(const char *name, const QVariantList &arguments = QVariantList())
{
    return { QString::fromLatin1(name), arguments };
}

//! The users of these cases: a badge holder, a holder of full access, and one numbered like the rescue code.
bool loadUsers(AccessControlManager *manager)
{
    AccessControlSettings::overrideStation(
        AccessControlSettings(AccessControlSettings::DefaultGroupSet, c_reservedAdmin));
    const QJsonArray groups { QJsonObject { { "id", "g-O" }, { "name", "Operators" }, { "roles", "O" } },
        QJsonObject { { "id", "g-F" }, { "name", "Chiefs" }, { "roles", "F" } } };
    auto user = [](const QString &name, const QString &number, const QString &group, const QString &roles) {
        return QJsonObject { { "id", QUuid::createUuid().toString() }, { "name", name }, { "number", number },
            { "groupId", group }, { "roles", roles }, { "permanent", true } };
    };
    const QJsonArray users { user(c_badgeUser, c_badge, "g-O", "O"), user("Chief", "CH0001", "g-F", "F"),
        user(c_rescueUser, c_rescueNumber, "g-O", "O") };
    if (!manager->loadUsers(QJsonObject { { "userGroups", groups }, { "users", users } },
            [](const QDate &date) { return date.toString(Qt::ISODate); },
            [](const QString &text) { return QDate::fromString(text, Qt::ISODate); }))
        return false;
    manager->logout();
    return true;
}

/*!
 * Provisions the recovery code \a code in \a filePath as a station would,
 * with python3's hashlib, the file made owner-only from the start; then
 * gives it \a mode. \a line, when set, is written in place of the record.
 */
bool provisionRecoveryCode(const QString &filePath, const QString &code, int mode, const QString &line = QString())
{
    const QString script = QStringLiteral(
        "import hashlib, os, sys\n"
        "path, code, mode, line = sys.argv[1], sys.argv[2], int(sys.argv[3], 8), sys.argv[4]\n"
        "if not line:\n"
        "    salt = os.urandom(16)\n"
        "    key = hashlib.pbkdf2_hmac('sha256', code.encode('utf-8'), salt, 1000)\n"
        "    line = 'pbkdf2-sha256:1000:%s:%s' % (salt.hex(), key.hex())\n"
        "fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)\n"
        "os.write(fd, (line + '\\n').encode())\n"
        "os.close(fd)\n"
        "os.chmod(path, mode)\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"), script, filePath, code, QString::number(mode, 8), line });
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

} // namespace

class TestApplicationRemote : public QObject
{
    Q_OBJECT

private slots:
    void scansThroughTheReader_data();
    void scansThroughTheReader();
    void commandsOfOtherSendersAreIgnored_data();
    void commandsOfOtherSendersAreIgnored();
    void stepSounds_data();
    void stepSounds();
    void recoveryCode_data();
    void recoveryCode();
    void scansGoOnAtOnceWhileTypedLoginsWait();

private:
    //! The station, its application and the scanner line, made at the first call of the process.
    Application *application();
    //! Sends \a command to the application as the endpoint \a sender.
    void sendCommand(const QUuid &sender, const QString &command, const QVariantMap &parameters = QVariantMap());
    /*!
     * Waits until the application has handled everything sent before: a
     * button click of the barcode reader, sent after, must come back with a
     * button name no case uses. Its event is then dropped.
     */
    bool settleBus();
    //! Writes the sentinel scan and waits for it, so that every scan before it has been handled; drops it.
    bool settleScans();

    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<ApplicationStation> m_station;
    std::unique_ptr<PseudoTerminal> m_line;
    std::unique_ptr<ScriptedPeer> m_peer;
    Events m_events;
};

Application *TestApplicationRemote::application()
{
    if (m_station)
        return m_station->application();
    m_station = std::make_unique<ApplicationStation>();
    if (!m_station->isValid())
        return nullptr;
    Application *application = m_station->makeApplication();
    // After the station's traces, which install a message handler of their own.
    m_log = std::make_unique<LogCapture>(true);
    if (!loadUsers(AccessControlManager::getInstance(QString())))
        return nullptr;
    // A second call changes nothing: every command below must act once.
    application->loadBarcodeCommands();
    // Each command of the scans and of the step sounds has its one handler on the station's endpoint.
    auto *messenger = application->findChild<DMessenger *>(QString(), Qt::FindDirectChildrenOnly);
    if (!messenger)
        return nullptr;
    for (const char *command : { "setLanguage", "clickButton", "startCommand", "stopCommand", "validateInstruction",
             "returnInstruction", "PageSelectCommand", "setLogin", "setText", "MainScreenCommand", "playSound" }) {
        if (messenger->commandHandlerCount(QString::fromLatin1(command)) != 1)
            return nullptr;
    }

    auto record = [this, application](auto signal, const char *name) {
        connect(application, signal, this, [this, name](auto... arguments) {
            m_events.append(seen(name, QVariantList { QVariant::fromValue(arguments)... }));
        });
    };
    record(&Application::sigCmdCbStart, "start");
    record(&Application::sigCmdCbStop, "stop");
    record(&Application::sigCmdCbValidate, "validate");
    record(&Application::sigCmdCbReturn, "return");
    record(&Application::sigCmdCbOpenMainScreen, "mainScreen");
    record(&Application::sigCmdCbOpenPage, "page");
    record(&Application::sigClickButtonByBarcode, "button");
    record(&Application::sigTextSetByBarcode, "text");
    record(&Application::sigMaintenanceCbReceived, "maintenance");

    m_peer = std::make_unique<ScriptedPeer>();
    if (!m_peer->connectToRelay() || !settleBus())
        return nullptr;

    // The scanner: the launch controller's reader opens the slave side, as on a notification of the USB device service.
    m_line = std::make_unique<PseudoTerminal>();
    auto *reader = application->launchController()->findChild<DBarcodeReader *>();
    if (!m_line->isValid() || !reader)
        return nullptr;
    DUsbDevice scanner;
    scanner.subsystem = QStringLiteral("tty");
    scanner.devicePaths = QStringList { m_line->slaveName() };
    if (!reader->sendReaderConnect({ { QStringLiteral("cmd_success"), true },
            { QString::fromLatin1(DUsbDeviceKeys::usbDev), QVariant::fromValue(scanner) } }))
        return nullptr;
    if (!waitUntil([this] { return m_log->contains(QStringLiteral("Barcode reader connected to")); }))
        return nullptr;
    return application;
}

void TestApplicationRemote::sendCommand(const QUuid &sender, const QString &command, const QVariantMap &parameters)
{
    m_peer->send(Application::c_messengerId, IMessenger::Command,
        { { QStringLiteral("code"), command }, { QStringLiteral("data"), parameters } }, sender);
}

bool TestApplicationRemote::settleBus()
{
    // The bus relays the messages of one thread in the order they were
    // sent, and the application takes them in that order.
    // The marker must differ from every event a case expects: a case that
    // itself sends "MainScreenCommand" would otherwise take its own event
    // for the marker, whenever the marker has not yet been handled.
    const Event marker = seen("button", { c_settleButton });
    sendCommand(DBarcodeReader::Id, QStringLiteral("clickButton"), { { QStringLiteral("button"), c_settleButton } });
    if (!waitUntil([&] { return !m_events.isEmpty() && m_events.last() == marker; }))
        return false;
    m_events.removeLast();
    return true;
}

bool TestApplicationRemote::settleScans()
{
    if (!m_line->write(c_sentinel.toLatin1() + "\r\n"))
        return false;
    // Shown as typed text, or to the maintenance page while it captures scans.
    if (!waitUntil([this] {
            return !m_events.isEmpty() && m_events.last().second.value(0).toString().startsWith(c_sentinel);
        }))
        return false;
    m_events.removeLast();
    return true;
}

void TestApplicationRemote::scansThroughTheReader_data()
{
    QTest::addColumn<QByteArray>("scan");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<Events>("expected");
    QTest::addColumn<QString>("loggedUser");

    QTest::newRow("start") << QByteArray("%START\r\n") << false << Events { seen("start") } << QString();
    QTest::newRow("stop") << QByteArray("%STOP\r\n") << false << Events { seen("stop") } << QString();
    QTest::newRow("validate") << QByteArray("%VALIDATE\r\n") << false << Events { seen("validate") } << QString();
    QTest::newRow("return") << QByteArray("%RETURN\r\n") << false << Events { seen("return") } << QString();
    QTest::newRow("button") << QByteArray("%BTN-OK\r\n") << false << Events { seen("button", { "OK" }) }
                            << QString();
    QTest::newRow("long button name is cut to ten")
        << QByteArray("%BTN-ABCDEFGHIJKL\r\n") << false << Events { seen("button", { "ABCDEFGHIJ" }) } << QString();
    QTest::newRow("results page") << QByteArray("%RESULTS\r\n") << false
                                  << Events { seen("page", { "viewReport" }) } << QString();
    QTest::newRow("operation page") << QByteArray("%OPERATION\r\n") << false
                                    << Events { seen("page", { "production" }) } << QString();
    QTest::newRow("job manager page") << QByteArray("%JOB_MANAGER\r\n") << false
                                      << Events { seen("page", { "editor" }) } << QString();
    QTest::newRow("maintenance page") << QByteArray("%MAINTENANCE\r\n") << false
                                      << Events { seen("page", { "maintenance" }) } << QString();
    QTest::newRow("rework page") << QByteArray("%REWORK\r\n") << false
                                 << Events { seen("page", { "sequenceRework" }) } << QString();
    QTest::newRow("main screen") << QByteArray("%MAIN_SCREEN\r\n") << false << Events { seen("mainScreen") }
                                 << QString();
    QTest::newRow("language does nothing") << QByteArray("%LNG-fr\r\n") << false << Events {} << QString();
    QTest::newRow("unknown command does nothing") << QByteArray("%NOTHING\r\n") << false << Events {} << QString();
    QTest::newRow("text with line end is confirmed")
        << QByteArray("abc123\r\n") << false << Events { seen("text", { "abc123", true }) } << QString();
    QTest::newRow("text without line end is not")
        << QByteArray("abc123") << false << Events { seen("text", { "abc123", false }) } << QString();
    QTest::newRow("known badge logs in and types nothing")
        << QByteArray("AB123456\r\n") << false << Events {} << c_badgeUser;
    QTest::newRow("unknown badge is confirmed text")
        << QByteArray("CD654321\r\n") << false << Events { seen("text", { "CD654321", true }) } << QString();

    QTest::newRow("captured stop") << QByteArray("%STOP\r\n") << true
                                   << Events { seen("maintenance", { "STOP\r\n" }) } << QString();
    QTest::newRow("captured language") << QByteArray("%LNG-fr\r\n") << true
                                       << Events { seen("maintenance", { "LNG-fr\r\n" }) } << QString();
    QTest::newRow("captured text") << QByteArray("abc123\r\n") << true
                                   << Events { seen("maintenance", { "abc123\r\n" }) } << QString();
    QTest::newRow("captured badge logs nobody in")
        << QByteArray("AB123456\r\n") << true << Events { seen("maintenance", { "AB123456\r\n" }) } << QString();
}

void TestApplicationRemote::scansThroughTheReader()
{
    QFETCH(QByteArray, scan);
    QFETCH(bool, capture);
    QFETCH(Events, expected);
    QFETCH(QString, loggedUser);

    Application *app = application();
    QVERIFY(app);
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    access->logout();
    m_events.clear();
    app->catchCbForMaintenance(capture);

    QVERIFY(m_line->write(scan));
    if (!scan.endsWith("\r\n")) {
        // A scan without a line end is one once the line has gone quiet: the
        // sentinel may follow only then.
        QVERIFY(waitUntil([&] { return m_events.size() >= expected.size(); }));
    }
    QVERIFY(settleScans());
    app->catchCbForMaintenance(false);

    QCOMPARE(m_events, expected);
    QCOMPARE(access->getUserName(), loggedUser);
}

void TestApplicationRemote::commandsOfOtherSendersAreIgnored_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<Event>("fromTheReader");

    const QVariantMap none;
    QTest::newRow("setLanguage") << "setLanguage" << QVariantMap { { "language", "fr" }, { "rawData", "LNG-fr" } }
                                 << Event();
    QTest::newRow("clickButton") << "clickButton" << QVariantMap { { "button", "OK" } } << seen("button", { "OK" });
    QTest::newRow("startCommand") << "startCommand" << none << seen("start");
    QTest::newRow("stopCommand") << "stopCommand" << none << seen("stop");
    QTest::newRow("validateInstruction") << "validateInstruction" << none << seen("validate");
    QTest::newRow("returnInstruction") << "returnInstruction" << none << seen("return");
    QTest::newRow("PageSelectCommand") << "PageSelectCommand" << QVariantMap { { "command", "RESULTS" } }
                                       << seen("page", { "viewReport" });
    QTest::newRow("setLogin") << "setLogin" << QVariantMap { { "login", c_badge } } << Event();
    QTest::newRow("setText") << "setText" << QVariantMap { { "text", "abc\r\n" } } << seen("text", { "abc", true });
    QTest::newRow("MainScreenCommand") << "MainScreenCommand" << none << seen("mainScreen");
}

void TestApplicationRemote::commandsOfOtherSendersAreIgnored()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(Event, fromTheReader);

    QVERIFY(application());
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    access->logout();
    m_events.clear();
    m_log->clear();

    const QUuid intruder = QUuid::createUuid();
    sendCommand(intruder, command, parameters);
    QVERIFY(settleBus());
    QCOMPARE(m_events, Events());
    QVERIFY(access->getUserName().isEmpty());
    QList<LogCapture::Line> warnings;
    QList<LogCapture::Line> events;
    for (const LogCapture::Line &line : m_log->linesContaining(intruder.toString()))
        (line.text.contains(QStringLiteral("[SECURITY]")) ? events : warnings).append(line);
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().type, QtWarningMsg);
    QVERIFY2(warnings.first().text.contains(QStringLiteral("\"%1\"").arg(command)), qPrintable(warnings.first().text));
    // A refused command of the bus is a security event of its sender.
    QCOMPARE(events.size(), 1);
    QVERIFY2(events.first().text.contains(QStringLiteral("REMOTE_COMMAND_REFUSED")), qPrintable(events.first().text));

    // The same command from the reader acts.
    sendCommand(DBarcodeReader::Id, command, parameters);
    QVERIFY(settleBus());
    QCOMPARE(m_events, fromTheReader.first.isEmpty() ? Events() : Events { fromTheReader });
    if (command == QLatin1String("setLogin")) {
        QCOMPARE(access->getUserName(), c_badgeUser);
        access->logout();
    }
}

void TestApplicationRemote::stepSounds_data()
{
    QTest::addColumn<bool>("player");
    QTest::addColumn<QString>("soundName");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QUrl>("media");
    QTest::addColumn<QString>("error");

    const QString unknown = QStringLiteral("ERROR: sound name not available");
    QTest::newRow("NOK at 50") << true << "NOK" << 50 << QUrl("qrc:/sounds/beep_nok.wav") << QString();
    QTest::newRow("OK at 30") << true << "OK" << 30 << QUrl("qrc:/sounds/beep_ok.wav") << QString();
    QTest::newRow("POS at 100") << true << "POS" << 100 << QUrl("qrc:/sounds/beep_pos.wav") << QString();
    QTest::newRow("volume 0 plays nothing") << true << "NOK" << 0 << QUrl() << QString();
    QTest::newRow("unknown name") << true << "XYZ" << 50 << QUrl() << unknown;
    QTest::newRow("names are case-sensitive") << true << "nok" << 50 << QUrl() << unknown;
    QTest::newRow("no player, nothing") << false << "NOK" << 50 << QUrl() << QString();
}

void TestApplicationRemote::stepSounds()
{
    QFETCH(bool, player);
    QFETCH(QString, soundName);
    QFETCH(int, volume);
    QFETCH(QUrl, media);
    QFETCH(QString, error);

    Application *app = application();
    QVERIFY(app);
    app->sltUpdateSound(player);
    QPointer<QMediaPlayer> mediaPlayer = app->findChild<QMediaPlayer *>();
    QCOMPARE(!mediaPlayer.isNull(), player);
    if (mediaPlayer) {
        mediaPlayer->setMedia(QMediaContent());
        mediaPlayer->setVolume(1);
    }
    DBeConfiguration::getInstance()->setSoundVolume(volume);
    m_log->clear();
    m_events.clear();

    // The sounds come from the running steps' endpoints, of ids made afresh.
    sendCommand(QUuid::createUuid(), QStringLiteral("playSound"), { { QStringLiteral("soundName"), soundName } });
    QVERIFY(settleBus());

    if (mediaPlayer) {
        QCOMPARE(mediaPlayer->media().request().url(), media);
        QCOMPARE(mediaPlayer->volume(), media.isEmpty() ? 1 : volume);
    }
    QCOMPARE(m_log->count(QStringLiteral("ERROR: sound name not available")), error.isEmpty() ? 0 : 1);
    QCOMPARE(m_log->count(QStringLiteral("ignored")), 0);
    // The player goes by a deferred delete; the next row must not find it.
    app->sltUpdateSound(false);
    QVERIFY(waitUntil([&] { return app->findChildren<QMediaPlayer *>().isEmpty(); }));
}

void TestApplicationRemote::recoveryCode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("restores");
    QTest::addColumn<QString>("warning");

    // The code is also a user's number: where recovery is off, it logs that user in.
    QTest::newRow("provisioned code restores the administrator") << 0600 << QString() << true << QString();
    QTest::newRow("no file: an ordinary login") << -1 << QString() << false << QString();
    QTest::newRow("file open to other accounts is refused")
        << 0644 << QString() << false << QStringLiteral("is not a file of the station's account alone");
    QTest::newRow("malformed file is refused")
        << 0600 << QStringLiteral("pbkdf2-sha256:1000:zz:00") << false << QStringLiteral("is malformed");
    QTest::newRow("too many iterations are refused")
        << 0600 << QStringLiteral("pbkdf2-sha256:2000000:00ff:%1").arg(QString(64, QLatin1Char('0'))) << false
        << QStringLiteral("is malformed");
}

void TestApplicationRemote::recoveryCode()
{
    QFETCH(int, mode);
    QFETCH(QString, record);
    QFETCH(bool, restores);
    QFETCH(QString, warning);

    Application *app = application();
    QVERIFY(app);
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    QVERIFY(loadUsers(access));
    // A holder of full access exists, so the default administrator is not listed.
    QVERIFY(!access->setUserFromId(c_reservedAdmin));

    const QString filePath = app->recoveryCodeFilePath();
    QCOMPARE(filePath, QDir(DBeConfiguration::getInstance()->configurationDirectoryPath()).filePath("recovery_code"));
    QFile::remove(filePath);
    if (mode >= 0)
        QVERIFY(provisionRecoveryCode(filePath, c_rescueNumber, mode, record));
    m_log->clear();
    const QByteArray restored = "Default administrator restored";
    const int restoredBefore = m_station->securityLog().count(restored);

    const bool loggedIn = app->checkLogin(c_rescueNumber);
    QCOMPARE(loggedIn, !restores);
    QCOMPARE(access->getUserName(), restores ? QString() : c_rescueUser);
    if (!warning.isEmpty()) {
        const QList<LogCapture::Line> lines = m_log->linesContaining(warning);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().text.contains(filePath));
    }
    for (const LogCapture::Line &line : m_log->lines())
        QVERIFY2(!line.text.contains(c_rescueNumber) || !restores, qPrintable(line.text));

    access->logout();
    // The default administrator exists again only after a restore.
    QCOMPARE(access->setUserFromId(c_reservedAdmin), restores);
    access->logout();
    if (restores) {
        QVERIFY(waitUntil([&] { return m_station->securityLog().count(restored) == restoredBefore + 1; }));
        const QList<QByteArray> lines = m_station->securityLog().split('\n');
        const auto line
            = std::find_if(lines.cbegin(), lines.cend(), [&](const QByteArray &text) { return text.contains(restored); });
        QVERIFY(line->contains("USER_CHANGED"));
        QVERIFY(!line->contains(c_rescueNumber.toLatin1()));
    } else {
        QCOMPARE(m_station->securityLog().count(restored), restoredBefore);
    }
    // A wrong text next to a provisioned code is an ordinary login attempt.
    QVERIFY(app->checkLogin(c_badge));
    QCOMPARE(access->getUserName(), c_badgeUser);
    access->logout();
    QFile::remove(filePath);
}

void TestApplicationRemote::scansGoOnAtOnceWhileTypedLoginsWait()
{
    Application *app = application();
    QVERIFY(app);
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    access->logout();
    qint64 now = 1000;
    access->users()->loginThrottle() = LoginThrottle([&now] { return now; });

    // Identifiers typed at machine speed: logins now wait, the recovery code and the right badge too.
    for (int i = 0; i < 40; ++i)
        QVERIFY(!app->checkLogin(QStringLiteral("9%1").arg(i)));
    QVERIFY(access->isLoginWaiting());
    const int refusals = access->users()->loginThrottle().refusalsInARow();
    QVERIFY(!app->checkLogin(c_badge));
    QCOMPARE(access->getUserName(), QString());

    // Meanwhile a scan goes on as text at once, a known badge's too, and none is counted.
    m_events.clear();
    QVERIFY(m_line->write("CD654321\r\n"));
    QVERIFY(m_line->write(c_badge.toLatin1() + "\r\n"));
    QVERIFY(settleScans());
    QCOMPARE(m_events, (Events { seen("text", { "CD654321", true }), seen("text", { c_badge, true }) }));
    QCOMPARE(access->getUserName(), QString());
    QCOMPARE(access->users()->loginThrottle().refusalsInARow(), refusals);

    // Once the wait is over, the badge scanned logs in.
    now += LoginThrottle::c_longestWaitMs;
    m_events.clear();
    QVERIFY(m_line->write(c_badge.toLatin1() + "\r\n"));
    QVERIFY(settleScans());
    QCOMPARE(m_events, Events {});
    QCOMPARE(access->getUserName(), c_badgeUser);
    access->logout();
    access->users()->loginThrottle() = LoginThrottle();
}

QTEST_MAIN(TestApplicationRemote)
#include "tst_application_remote.moc"
