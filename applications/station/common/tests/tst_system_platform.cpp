// The system object's machine side: host name, network interfaces and
// their pending settings, clock, time zone, time synchronisation file,
// power board and closing modes. Every command is a recording fake first
// on PATH; the power board is a pseudo-terminal pair.
#include <station/common/system/system.h>

#include <test_support/log_capture.h>
#include <test_support/recording_commands.h>
#include <test_support/temporary_station.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using StationTest::LogCapture;
using StationTest::RecordingCommands;
using StationTest::TemporaryStation;

using Calls = QList<QStringList>;

// init() and cleanup() give every row a new station folder and new fakes. A test usually installs
// the fakes, scripts their answers, acts on a System and then compares the recorded calls with the
// exact argument lists it expects.
class TestSystemPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hostnameRule_data();
    void hostnameRule();
    void pendingHostnameAppliedAtTheEnd_data();
    void pendingHostnameAppliedAtTheEnd();
    void hostnameChangeOutcome_data();
    void hostnameChangeOutcome();
    void resetDropsPendingSettings();

    void interfacesFromTheNetworkService();
    void interfacesWithoutNetworkService();
    void connectionNamesReadWhole();
    void macAddressOfTheInterfaceAddress_data();
    void macAddressOfTheInterfaceAddress();
    void pendingInterfaceSettingsReachTheNetworkService_data();
    void pendingInterfaceSettingsReachTheNetworkService();
    void failedChangeDoesNotBringTheConnectionUp();
    void hungNetworkServiceCannotHoldTheEnd();
    void oneInterfaceReadAndChanged_data();
    void oneInterfaceReadAndChanged();

    void timeSynchronisationSwitch_data();
    void timeSynchronisationSwitch();
    void clockSetOnlyToARealTime_data();
    void clockSetOnlyToARealTime();
    void timezoneSetOnlyToAZone_data();
    void timezoneSetOnlyToAZone();
    void currentClockSettingsReadOnce();

    void preferredServerWritten_data();
    void preferredServerWritten();
    void refusedServerLeavesTheFile_data();
    void refusedServerLeavesTheFile();
    void unreadableSynchronisationFile();
    void fullDiskKeepsTheSynchronisationFile();

    void powerBoardGetsTheCommand();
    void missingPowerBoard();

    void shutDownFadesOutAfterApplying();
    void unknownModeOnlyApplies();
    void closingActions_data();
    void closingActions();
    void supervisedClosingsLeaveTheMachineAlone_data();
    void supervisedClosingsLeaveTheMachineAlone();
    void closingActionNeedsEndApplication();
    void failingClosingActionIsReported();

private:
    // The fakes of one test, first on PATH.
    std::unique_ptr<TemporaryStation> m_station;
    // Built on the station, so it must go first: it is declared after it and also reset before it
    // in cleanup().
    std::unique_ptr<RecordingCommands> m_commands;

    bool installFakes();
    // Scripts the network service with two connections: "LAN" on eth0 with a
    // static address, "Office: 2" on wlan0 from DHCP, and devices not shown.
    void scriptNetworkService(const QString &lanAddress = QStringLiteral("192.168.10.20/24"));
};

namespace {

// These argument lists serve twice: as the key under which a scripted answer is stored and as the
// call expected in the record. A change in how the system object asks must be made here too.
const QStringList c_deviceList { "-t", "-f", "DEVICE,TYPE,STATE,CONNECTION", "device" };

// Asks for the addresses and the gateway, which belong to the device.
QStringList deviceShow(const QString &device)
{
    return { "-t", "-f", "IP4.ADDRESS,IP4.GATEWAY", "device", "show", device };
}

// Asks for the address method, which belongs to the connection and not to the device, hence a
// second query by connection name.
QStringList methodShow(const QString &connection)
{
    return { "-t", "-f", "ipv4.method", "connection", "show", connection };
}

// The chrony file of the fixture: a pool, a preferred server and another one.
const QByteArray c_chronyFile = "pool 2.debian.pool.ntp.org iburst\n"
                                "server 10.0.0.1 iburst prefer\n"
                                "server 10.0.0.2 iburst\n";
// The fixture without its preferred server. The other lines keep their text and order, which the
// tests compare byte for byte.
const QByteArray c_chronyKept = "pool 2.debian.pool.ntp.org iburst\n"
                                "server 10.0.0.2 iburst\n";

// Runs the event loop in which \a action runs, then asks the loop to end
// with \a otherStatus: the loop returns 0 when the action ended it first.
int runLoop(const std::function<void()> &action, int otherStatus)
{
    // What is still queued when the loop ends goes with this object.
    QObject scope;
    // A timer of zero fires once exec() below is running, so the action can really end the loop;
    // an exit asked for before exec() has no effect.
    QTimer::singleShot(0, &scope, [&] {
        action();
        // Queued after the action, so a quit asked for by the action wins. The caller must pass a
        // status other than 0 to tell the two endings apart.
        QTimer::singleShot(0, &scope, [otherStatus] { QCoreApplication::exit(otherStatus); });
    });
    return QCoreApplication::exec();
}

} // namespace

void TestSystemPlatform::init()
{
    m_station = std::make_unique<TemporaryStation>();
    QVERIFY(m_station->isValid());
    m_commands = std::make_unique<RecordingCommands>(*m_station);
}

void TestSystemPlatform::cleanup()
{
    // The fakes were built on the station's folder, so they are dropped while it still exists.
    m_commands.reset();
    m_station.reset();
}

bool TestSystemPlatform::installFakes()
{
    // The commands for network, host name, clock and power are faked together, so that a test
    // cannot reach the machine's own through one it did not think of.
    for (const char *name : { "nmcli", "hostnamectl", "timedatectl", "systemctl" }) {
        if (!m_commands->add(QString::fromLatin1(name)))
            return false;
    }
    return m_commands->install();
}

void TestSystemPlatform::scriptNetworkService(const QString &lanAddress)
{
    // Five devices, of which two are to be shown. The colon inside the second connection name is
    // escaped with a backslash, as the terse form of nmcli does to tell it from its field
    // separator.
    QVERIFY(m_commands->setOutputFor("nmcli", c_deviceList,
        "eth0:ethernet:connected:LAN\n"
        "wlan0:wifi:connected:Office\\: 2\n"
        "eth1:ethernet:unavailable:\n"
        "docker0:bridge:connected (externally):docker0\n"
        "lo:loopback:unmanaged:--\n"));
    // The second address is there to show that the first one is taken. The first can be replaced
    // by the caller, which the hardware address test uses.
    QVERIFY(m_commands->setOutputFor("nmcli", deviceShow("eth0"),
        "IP4.ADDRESS[1]:" + lanAddress.toUtf8() + "\nIP4.ADDRESS[2]:192.168.10.21/24\nIP4.GATEWAY:192.168.10.1\n"));
    QVERIFY(m_commands->setOutputFor("nmcli", methodShow("LAN"), "ipv4.method:manual\n"));
    // Two dashes stand for a missing gateway and have to be read as an empty text.
    QVERIFY(m_commands->setOutputFor("nmcli", deviceShow("wlan0"), "IP4.ADDRESS[1]:10.1.2.3/16\nIP4.GATEWAY:--\n"));
    QVERIFY(m_commands->setOutputFor("nmcli", methodShow("Office: 2"), "ipv4.method:auto\n"));
}

// Host name -----------------------------------------------------------------

void TestSystemPlatform::hostnameRule_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one letter") << "a" << true;
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("inner hyphen") << "panel-07" << true;
    // 63 characters is the longest name accepted; the next row is one longer and refused.
    QTest::newRow("63 characters") << QString(63, QLatin1Char('a')) << true;
    QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << false;
    QTest::newRow("leading hyphen") << "-a" << false;
    QTest::newRow("trailing hyphen") << "a-" << false;
    QTest::newRow("underscore") << "a_b" << false;
    // The rule is for a single label, so a name with a domain is refused.
    QTest::newRow("dot") << "a.b" << false;
    QTest::newRow("empty") << "" << false;
    // A pattern closed with a dollar sign can match before a final line break, and this row
    // catches a check written that way.
    QTest::newRow("line break at the end") << "a\n" << false;
    QTest::newRow("not ASCII") << QString::fromUtf8("pané") << false;
}

void TestSystemPlatform::hostnameRule()
{
    QFETCH(QString, hostname);
    QFETCH(bool, valid);
    System system;
    QCOMPARE(system.isValidHostname(hostname), valid);
}

// Each row gives the calls expected at the end and the message expected in the log, where an empty
// message means that the log is not checked.
void TestSystemPlatform::pendingHostnameAppliedAtTheEnd_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<QString>("logged");
    QTest::newRow("valid") << "panel-07" << Calls { { "set-hostname", "panel-07" } } << "";
    QTest::newRow("invalid") << "-a" << Calls {} << "System::setHostname: invalid hostname";
    // A name that starts with hyphens would be read by hostnamectl as an option, so it must be
    // refused before the command is built.
    QTest::newRow("option-like") << "--static" << Calls {} << "System::setHostname: invalid hostname";
    // Saving the name the computer already has is no change, so no command is run.
    QTest::newRow("the current one") << QSysInfo::machineHostName() << Calls {} << "";
    QTest::newRow("none") << "" << Calls {} << "";
}

void TestSystemPlatform::pendingHostnameAppliedAtTheEnd()
{
    QFETCH(QString, hostname);
    QFETCH(Calls, calls);
    QFETCH(QString, logged);
    QVERIFY(installFakes());
    LogCapture log;
    System system;
    system.saveHostname(hostname);
    QVERIFY(m_commands->calls("hostnamectl").isEmpty()); // pending until the end
    // endApplication() is the step that applies what was saved; this closing mode adds no action
    // of its own.
    system.endApplication(System::CeCmNothing);
    QCOMPARE(m_commands->calls("hostnamectl"), calls);
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));

    // Applied once: a second end finds nothing pending.
    m_commands->clearCalls();
    system.endApplication(System::CeCmNothing);
    QCOMPARE(m_commands->calls("hostnamectl"), Calls {});
}

// The exit code is what the fake answers, the result is what setHostname() returns, and the calls
// count how often the command ran. The row with the current name expects success although the fake
// would fail, which shows that the command is not run at all.
void TestSystemPlatform::hostnameChangeOutcome_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("calls");
    QTest::newRow("changed") << "panel-07" << 0 << true << 1;
    QTest::newRow("refused by the computer") << "panel-07" << 1 << false << 1;
    // Only a computer whose own name is valid can be given it again.
    if (System().isValidHostname(QSysInfo::machineHostName()))
        QTest::newRow("already the name") << QSysInfo::machineHostName() << 1 << true << 0;
    // The fake would succeed here, so the refusal can only come from the check of the name.
    QTest::newRow("invalid") << "a_b" << 0 << false << 0;
}

void TestSystemPlatform::hostnameChangeOutcome()
{
    QFETCH(QString, hostname);
    QFETCH(int, exitCode);
    QFETCH(bool, result);
    QFETCH(int, calls);
    QVERIFY(installFakes());
    // The same error text is printed in every row; only the exit code decides whether the change
    // counts as done.
    QVERIFY(m_commands->setOutput("hostnamectl", "Could not set static hostname: Access denied\n", exitCode));
    LogCapture log;
    System system;
    QCOMPARE(system.setHostname(hostname), result);
    QCOMPARE(m_commands->calls("hostnamectl").size(), calls);
    // A failure is never silent.
    QCOMPARE(log.contains("ERROR:"), !result);
}

void TestSystemPlatform::resetDropsPendingSettings()
{
    QVERIFY(installFakes());
    scriptNetworkService();
    System system;
    // The connections must be known before settings are saved. Changes to an unknown one are
    // ignored, and the test would then pass without any reset.
    system.listConnections();
    system.saveHostname("panel-07");
    system.saveNetworkSettings("LAN", "192.168.10.30", "255.255.255.0", "192.168.10.1", false);
    system.resetNetworkSettings();
    // Drops the queries made by listConnections(), so that the list below holds just what the end
    // would run.
    m_commands->clearCalls();
    // Mode 4 applies what is pending without any closing action, as unknownModeOnlyApplies()
    // shows.
    system.endApplication(4);
    QCOMPARE(m_commands->calls("hostnamectl"), Calls {});
    QCOMPARE(m_commands->calls("nmcli"), Calls {});
}

// Network interfaces ----------------------------------------------------------

void TestSystemPlatform::interfacesFromTheNetworkService()
{
    QVERIFY(installFakes());
    scriptNetworkService();
    System system;
    system.listConnections();

    // Shown: the connections on an Ethernet or Wi-Fi device, by connection name.
    QCOMPARE(system.getNetworkInterfaces(), (QStringList { "LAN", "Office: 2" }));
    QCOMPARE(system.getIPFromInterface("LAN"), QStringLiteral("192.168.10.20"));
    QCOMPARE(system.getMaskFromInterface("LAN"), QStringLiteral("255.255.255.0"));
    QCOMPARE(system.getGatewayFromInterface("LAN"), QStringLiteral("192.168.10.1"));
    QCOMPARE(system.getDhcpFromInterface("LAN"), false);
    QCOMPARE(system.getIPFromInterface("Office: 2"), QStringLiteral("10.1.2.3"));
    QCOMPARE(system.getMaskFromInterface("Office: 2"), QStringLiteral("255.255.0.0"));
    // The two dashes of the service come back as an empty text.
    QCOMPARE(system.getGatewayFromInterface("Office: 2"), QString());
    QCOMPARE(system.getDhcpFromInterface("Office: 2"), true);

    // A wired device that is not connected, a bridge and the loopback device are left out. Asking
    // for one of them gives empty texts and false, not an error.
    for (const QString &unknown : { QStringLiteral("eth1"), QStringLiteral("docker0"), QStringLiteral("lo") }) {
        QCOMPARE(system.getIPFromInterface(unknown), QString());
        QCOMPARE(system.getMaskFromInterface(unknown), QString());
        QCOMPARE(system.getGatewayFromInterface(unknown), QString());
        QCOMPARE(system.getDhcpFromInterface(unknown), false);
    }
    // One list query, then two queries for each connection shown. No call follows from the getters
    // above, so they answer from what listConnections() stored.
    QCOMPARE(m_commands->calls("nmcli"),
        (Calls { c_deviceList, deviceShow("eth0"), methodShow("LAN"), deviceShow("wlan0"), methodShow("Office: 2") }));
}

void TestSystemPlatform::interfacesWithoutNetworkService()
{
    // No nmcli on the PATH at all: nothing to show, and no error either:
    // the start-up told once that the machine lacks it.
    QVERIFY(m_commands->add("hostnamectl"));
    QVERIFY(m_commands->install());
    const QByteArray path = qgetenv("PATH");
    // The search path is cut down to the folder of the fakes, which holds no nmcli yet, so an
    // installed one cannot be found either.
    qputenv("PATH", QFile::encodeName(m_commands->folder()));
    LogCapture log;
    System system;
    system.listConnections();
    // Put back before the first check, since a failing check returns and would leave the later
    // tests without their commands.
    qputenv("PATH", path);
    QCOMPARE(system.getNetworkInterfaces(), QStringList());
    // The missing program is mentioned in the log, but not as an error.
    QVERIFY(log.contains("nmcli"));
    QVERIFY(!log.contains("ERROR"));

    // A service that answers with an error leaves the list empty too.
    QVERIFY(installFakes());
    // Now the command exists and fails with exit code 8, which must lead to the same empty list.
    QVERIFY(m_commands->setOutput("nmcli", "Error: NetworkManager is not running.\n", 8));
    system.listConnections();
    QCOMPARE(system.getNetworkInterfaces(), QStringList());
}

void TestSystemPlatform::connectionNamesReadWhole()
{
    // Blanks at either end, an escaped separator and an escaped backslash
    // are all part of the name the connection is changed by.
    QVERIFY(installFakes());
    // After the C++ escapes the second name reads A\\B\:C in the output. Undoing the service's own
    // escapes turns the double backslash into one and the escaped colon into a plain one, which
    // gives A\B:C.
    QVERIFY(m_commands->setOutputFor("nmcli", c_deviceList,
        "eth0:ethernet:connected: Hall 3 \n"
        "wlan0:wifi:connected:A\\\\B\\:C\n"));
    System system;
    system.listConnections();
    QCOMPARE(system.getNetworkInterfaces(), (QStringList { " Hall 3 ", "A\\B:C" }));
    // The method is asked for with the restored name, outer blanks included; a trimmed or still
    // escaped name would address another connection.
    QCOMPARE(m_commands->calls("nmcli"),
        (Calls { c_deviceList, deviceShow("eth0"), methodShow(" Hall 3 "), deviceShow("wlan0"),
            methodShow("A\\B:C") }));
}

void TestSystemPlatform::macAddressOfTheInterfaceAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("mac");

    // The loopback address is on every computer: its interface's hardware address.
    QString loopbackMac;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // The first hardware address found is kept, should several interfaces carry the
            // loopback address.
            if (entry.ip().toString() == QLatin1String("127.0.0.1") && loopbackMac.isNull())
                loopbackMac = interface.hardwareAddress();
        }
    }
    // The expected value is read from the running computer, so the row does not depend on one
    // machine.
    QTest::newRow("address of this computer") << "127.0.0.1/8" << "LAN" << loopbackMac;
    // A documentation address, on no computer.
    QTest::newRow("address of no interface") << "192.0.2.77/24" << "LAN" << "";
    QTest::newRow("unknown interface") << "127.0.0.1/8" << "WAN" << "";
    QTest::newRow("interface without address") << "" << "LAN" << "";
}

void TestSystemPlatform::macAddressOfTheInterfaceAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, interfaceName);
    QFETCH(QString, mac);
    QVERIFY(installFakes());
    // The row's address becomes the first address of the LAN connection; the rest of the script
    // stays the same.
    scriptNetworkService(address);
    System system;
    system.listConnections();
    // The hardware address is found through the connection's address among the computer's own
    // interfaces, so the fake device name eth0 need not exist here.
    QCOMPARE(system.getMacFromInterface(interfaceName), mac);
}

// An empty list of calls stands for two different cases: settings equal to the current ones, and
// settings refused. The test tells them apart by the log.
void TestSystemPlatform::pendingInterfaceSettingsReachTheNetworkService_data()
{
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<Calls>("calls");

    QTest::newRow("static address")
        << "LAN" << "192.168.10.30" << "255.255.254.0" << "192.168.10.254" << false
        << Calls { { "connection", "modify", "LAN", "ipv4.method", "manual", "ipv4.addresses", "192.168.10.30/23",
                       "ipv4.gateway", "192.168.10.254" },
               { "connection", "up", "LAN" } };
    // An empty gateway is still passed as an empty argument, which clears the one stored in the
    // connection.
    QTest::newRow("static address without gateway")
        << "Office: 2" << "10.1.2.9" << "255.0.0.0" << "" << false
        << Calls { { "connection", "modify", "Office: 2", "ipv4.method", "manual", "ipv4.addresses", "10.1.2.9/8",
                       "ipv4.gateway", "" },
               { "connection", "up", "Office: 2" } };
    // The static values given along with DHCP are dropped, and the stored address and gateway are
    // cleared so that they do not remain beside the automatic ones.
    QTest::newRow("DHCP") << "LAN" << "192.168.10.20" << "255.255.255.0" << "192.168.10.1" << true
                          << Calls { { "connection", "modify", "LAN", "ipv4.method", "auto", "ipv4.addresses", "",
                                         "ipv4.gateway", "" },
                                 { "connection", "up", "LAN" } };
    QTest::newRow("unchanged static") << "LAN" << "192.168.10.20" << "255.255.255.0" << "192.168.10.1" << false
                                      << Calls {};
    // The connection has an address from the service while the row gives none. With DHCP on both
    // sides this is no difference, so nothing is run.
    QTest::newRow("unchanged DHCP") << "Office: 2" << "" << "" << "" << true << Calls {};
    QTest::newRow("address out of range") << "LAN" << "192.168.10.300" << "255.255.255.0" << "" << false << Calls {};
    // The text would add another setting if it were split at its blanks, so it is refused as a
    // whole and not cut down to the address at its start.
    QTest::newRow("address with an option")
        << "LAN" << "192.168.10.30 ipv4.dns 1.1.1.1" << "255.255.255.0" << "" << false << Calls {};
    QTest::newRow("empty address") << "LAN" << "" << "255.255.255.0" << "" << false << Calls {};
    // The one bits of a mask must stand together. This one has zeros between them, so no prefix
    // length describes it.
    QTest::newRow("mask with a gap") << "LAN" << "192.168.10.30" << "255.0.255.0" << "" << false << Calls {};
    // A mask without any one bit is refused as well, although it could be written as a prefix
    // length of 0.
    QTest::newRow("empty mask") << "LAN" << "192.168.10.30" << "0.0.0.0" << "" << false << Calls {};
    QTest::newRow("gateway no address") << "LAN" << "192.168.10.30" << "255.255.255.0" << "gw" << false << Calls {};
    // The name is that of a device without a connection on it, so it is not among the connections
    // that were read.
    QTest::newRow("unknown interface") << "eth1" << "192.168.10.30" << "255.255.255.0" << "" << false << Calls {};
}

void TestSystemPlatform::pendingInterfaceSettingsReachTheNetworkService()
{
    QFETCH(QString, interfaceName);
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(bool, dhcp);
    QFETCH(Calls, calls);
    QVERIFY(installFakes());
    scriptNetworkService();
    System system;
    system.listConnections();
    // Removes the queries of listConnections() from the record; from here on it holds the changes
    // alone.
    m_commands->clearCalls();

    LogCapture log;
    system.saveNetworkSettings(interfaceName, ip, mask, gateway, dhcp);
    QCOMPARE(m_commands->calls("nmcli"), Calls {}); // pending until the end
    system.endApplication(4);
    QCOMPARE(m_commands->calls("nmcli"), calls);
    // A refused change has to leave a trace in the log, as nobody else is told that the saved
    // settings were not applied. The unchanged rows are left out because they have nothing to
    // report.
    if (calls.isEmpty() && QTest::currentDataTag() != QLatin1String("unchanged static")
        && QTest::currentDataTag() != QLatin1String("unchanged DHCP"))
        QVERIFY(log.contains("ignored"));
}

void TestSystemPlatform::failedChangeDoesNotBringTheConnectionUp()
{
    QVERIFY(installFakes());
    scriptNetworkService();
    System system;
    system.listConnections();
    const QStringList modify { "connection", "modify", "LAN", "ipv4.method", "auto", "ipv4.addresses", "",
        "ipv4.gateway", "" };
    // The failure is tied to this exact argument list, so the fake would not refuse a call that
    // brings the connection up.
    QVERIFY(m_commands->setOutputFor("nmcli", modify, "Error: failed to modify connection 'LAN'.\n", 1));
    m_commands->clearCalls();
    LogCapture log;
    system.saveNetworkSettings("LAN", "", "", "", true);
    system.endApplication(4);
    // One call means that the second command was not tried after the first had failed: the
    // connection is not restarted for a change it did not get.
    QCOMPARE(m_commands->calls("nmcli"), Calls { modify });
    QVERIFY(log.contains("ERROR:"));
}

// The time given to applying the settings is shared by all pending changes. Once it is used up the
// remaining commands are skipped and logged, so that a service which does not answer cannot keep
// the program from closing.
void TestSystemPlatform::hungNetworkServiceCannotHoldTheEnd()
{
    QVERIFY(installFakes());
    scriptNetworkService();
    System system;
    system.listConnections();
    // From now on every nmcli call hangs far beyond any time-out of ours.
    QVERIFY(m_commands->setDelay("nmcli", 30));
    m_commands->clearCalls();
    // Three seconds, a tenth of the time one fake call hangs, so the first call is enough to use
    // it up.
    system.setNetworkApplyBudget(3000);
    system.saveNetworkSettings("LAN", "192.168.10.30", "255.255.255.0", "", false);
    system.saveNetworkSettings("Office: 2", "10.1.2.9", "255.0.0.0", "", false);
    // A third change through another command shows that the limit covers the host name too and not
    // just the network.
    system.saveHostname("panel-07");

    LogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    system.endApplication(4);
    // The first change used the whole time; nothing else was started.
    QVERIFY2(elapsed.elapsed() < 60000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(m_commands->calls("nmcli").size() <= 1);
    // The fake for the host name does not hang, so its empty record shows that it was not started
    // once the time was gone.
    QCOMPARE(m_commands->calls("hostnamectl"), Calls {});
    QVERIFY(log.contains("No time left to run"));

    // The budget holds for the end only: later commands have their own time-outs.
    QVERIFY(m_commands->setDelay("nmcli", 0));
    // Saved again on the same object, so a budget left over from the first end would show here.
    system.saveNetworkSettings("LAN", "192.168.10.30", "255.255.255.0", "", false);
    m_commands->clearCalls();
    system.endApplication(4);
    // The change and the command that brings the connection up, both run in full.
    QCOMPARE(m_commands->calls("nmcli").size(), 2);
}

// The last two columns are the result of setSettings() and the number of nmcli calls: two for a
// full change, one when the first command is refused, none when there is nothing to do or the
// address is wrong.
void TestSystemPlatform::oneInterfaceReadAndChanged_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<bool>("modifyFails");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("commands");

    QTest::newRow("a new static address") << "192.168.10.30" << "255.255.0.0" << false << false << true << 2;
    // Nothing is run, and the result is still true: the connection has the settings asked for.
    QTest::newRow("the address it has") << "192.168.10.20" << "255.255.255.0" << false << false << true << 0;
    QTest::newRow("DHCP") << "" << "" << true << false << true << 2;
    QTest::newRow("an address that is none") << "192.168.10" << "255.255.255.0" << false << false << false << 0;
    QTest::newRow("a refused change") << "" << "" << true << true << false << 1;
}

void TestSystemPlatform::oneInterfaceReadAndChanged()
{
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(bool, dhcp);
    QFETCH(bool, modifyFails);
    QFETCH(bool, changed);
    QFETCH(int, commands);
    QVERIFY(installFakes());
    scriptNetworkService();
    if (modifyFails) {
        // Only the change to DHCP is made to fail, with the full argument list that this change
        // uses.
        QVERIFY(m_commands->setOutputFor("nmcli",
            { "connection", "modify", "LAN", "ipv4.method", "auto", "ipv4.addresses", "", "ipv4.gateway", "" },
            "Error: failed to modify connection 'LAN'.\n", 1));
    }
    System system;

    // One interface read on its own: the device's addresses, the connection's method.
    system.getSettings("eth0", "LAN");
    QCOMPARE(m_commands->calls("nmcli"), (Calls { deviceShow("eth0"), methodShow("LAN") }));
    // Reading one interface is enough to make it known; listConnections() was not called.
    QCOMPARE(system.getNetworkInterfaces(), QStringList { "LAN" });
    QCOMPARE(system.getIPFromInterface("LAN"), QStringLiteral("192.168.10.20"));
    QCOMPARE(system.getMaskFromInterface("LAN"), QStringLiteral("255.255.255.0"));
    QCOMPARE(system.getGatewayFromInterface("LAN"), QStringLiteral("192.168.10.1"));
    QVERIFY(!system.getDhcpFromInterface("LAN"));
    System::NetSettings office;
    // Fills the structure of the caller from the connection's method alone, so the address stays
    // empty.
    system.getDhcpProps("Office: 2", office);
    QVERIFY(office.dhcp);
    QVERIFY(office.ip.isEmpty());

    // Changed at once, and known as changed: the same change again asks nothing.
    m_commands->clearCalls();
    LogCapture log;
    // Unlike saveNetworkSettings(), this runs the commands at once and returns whether the change
    // was made.
    QCOMPARE(system.setSettings("LAN", ip, mask, "192.168.10.1", dhcp), changed);
    QCOMPARE(m_commands->calls("nmcli").size(), commands);
    if (!changed)
        QVERIFY(log.contains("ERROR:"));
    if (changed) {
        m_commands->clearCalls();
        // After a success the stored settings follow the change, so the same request finds no
        // difference and asks the service nothing.
        QVERIFY(system.setSettings("LAN", ip, mask, "192.168.10.1", dhcp));
        QCOMPARE(m_commands->calls("nmcli"), Calls {});
        QCOMPARE(system.getDhcpFromInterface("LAN"), dhcp);
    }
    // The connection is called "Office: 2"; a name that merely begins like it is not known, and
    // the change is refused.
    QVERIFY(!system.setSettings("Office", "10.1.2.9", "255.0.0.0", "", false));
}

// Clock -----------------------------------------------------------------------

void TestSystemPlatform::timeSynchronisationSwitch_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("argument");
    QTest::newRow("on") << true << "true";
    QTest::newRow("off") << false << "false";
}

void TestSystemPlatform::timeSynchronisationSwitch()
{
    QFETCH(bool, enable);
    QFETCH(QString, argument);
    QVERIFY(installFakes());
    System system;
    system.setNTP(enable);
    QCOMPARE(m_commands->calls("timedatectl"), (Calls { { "set-ntp", argument } }));
}

// The date comes as month/day/year without leading zeros, and the command wants year-month-day
// with two digits each: 3/9/2026 at 7 and 5 becomes 2026-03-09 07:05:00, with the seconds set to
// zero.
void TestSystemPlatform::clockSetOnlyToARealTime_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<Calls>("calls");
    QTest::newRow("morning") << 7 << 5 << "3/9/2026" << Calls { { "set-time", "2026-03-09 07:05:00" } };
    QTest::newRow("last minute") << 23 << 59 << "12/31/2025" << Calls { { "set-time", "2025-12-31 23:59:00" } };
    // 2028 is a leap year, so 29 February exists, and hour 0 is accepted as the first of the day.
    QTest::newRow("midnight") << 0 << 0 << "2/29/2028" << Calls { { "set-time", "2028-02-29 00:00:00" } };
    QTest::newRow("hour 24") << 24 << 0 << "3/9/2026" << Calls {};
    QTest::newRow("negative hour") << -1 << 0 << "3/9/2026" << Calls {};
    QTest::newRow("minute 60") << 12 << 60 << "3/9/2026" << Calls {};
    QTest::newRow("negative minute") << 12 << -1 << "3/9/2026" << Calls {};
    QTest::newRow("30 February") << 12 << 0 << "2/30/2026" << Calls {};
    // Read as month first this asks for month 31, so the date is refused and not turned round.
    QTest::newRow("day first") << 12 << 0 << "31/12/2025" << Calls {};
    QTest::newRow("other form") << 12 << 0 << "2026-03-09" << Calls {};
    QTest::newRow("no date") << 12 << 0 << "" << Calls {};
}

void TestSystemPlatform::clockSetOnlyToARealTime()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(QString, date);
    QFETCH(Calls, calls);
    QVERIFY(installFakes());
    LogCapture log;
    System system;
    system.setClock(hours, minutes, date);
    QCOMPARE(m_commands->calls("timedatectl"), calls);
    // The message has to appear exactly when no command was run: a refused time is reported, and a
    // valid one is not.
    QCOMPARE(log.contains("System::setClock: invalid date or time"), calls.isEmpty());
}

void TestSystemPlatform::timezoneSetOnlyToAZone_data()
{
    QTest::addColumn<QString>("timezone");
    QTest::addColumn<Calls>("calls");
    QTest::newRow("city") << "Europe/Paris" << Calls { { "set-timezone", "Europe/Paris" } };
    // A zone may have more than two parts and an underscore, so a check for one slash alone would
    // be too narrow.
    QTest::newRow("three levels") << "America/Argentina/Buenos_Aires"
                                  << Calls { { "set-timezone", "America/Argentina/Buenos_Aires" } };
    QTest::newRow("UTC") << "UTC" << Calls { { "set-timezone", "UTC" } };
    // Dots leading out of the folder of zones are no zone name, and the next row would be read as
    // an option by the command. Neither may reach it.
    QTest::newRow("path") << "../../etc/passwd" << Calls {};
    QTest::newRow("option") << "--help" << Calls {};
    // A line break after a valid zone is refused and not trimmed.
    QTest::newRow("line break") << "Europe/Paris\n" << Calls {};
    QTest::newRow("empty") << "" << Calls {};
}

void TestSystemPlatform::timezoneSetOnlyToAZone()
{
    QFETCH(QString, timezone);
    QFETCH(Calls, calls);
    QVERIFY(installFakes());
    System system;
    system.setTimezone(timezone);
    QCOMPARE(m_commands->calls("timedatectl"), calls);
}

void TestSystemPlatform::currentClockSettingsReadOnce()
{
    QVERIFY(installFakes());
    // The two queries differ by the property asked for, and each gets its own scripted answer.
    const QStringList ntp { "show", "-p", "NTP", "--value" };
    const QStringList timezone { "show", "-p", "Timezone", "--value" };
    QVERIFY(m_commands->setOutputFor("timedatectl", ntp, "yes\n"));
    QVERIFY(m_commands->setOutputFor("timedatectl", timezone, "Europe/Paris\n"));
    System system;
    QCOMPARE(system.getCurrentNtp(), true);
    QCOMPARE(system.getCurrentTimezone(), QStringLiteral("Europe/Paris"));
    // The properties are read after the getters, and the record below still holds two calls, so
    // the second reading comes from stored values.
    QCOMPARE(system.property("currentNtp").toBool(), true);
    QCOMPARE(system.property("currentTimezone").toString(), QStringLiteral("Europe/Paris"));
    // Constant properties: the computer is asked once.
    QCOMPARE(m_commands->calls("timedatectl"), (Calls { ntp, timezone }));

    QVERIFY(m_commands->setOutputFor("timedatectl", ntp, "no\n"));
    // A new object is needed to see the changed answer, because the first keeps what it has read.
    System other;
    QCOMPARE(other.getCurrentNtp(), false);

    // A computer without the clock service: off, and no time zone.
    QVERIFY(m_commands->setOutput("timedatectl", "", 1));
    QVERIFY(m_commands->setOutputFor("timedatectl", ntp, "", 1));
    QVERIFY(m_commands->setOutputFor("timedatectl", timezone, "", 1));
    System without;
    QCOMPARE(without.getCurrentNtp(), false);
    QCOMPARE(without.getCurrentTimezone(), QString());
}

// Time synchronisation file -------------------------------------------------------

void TestSystemPlatform::preferredServerWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("logged");

    // The messages are compared in the language in which they are logged; the accented letters
    // need the conversion from UTF-8.
    const QString updated = QString::fromUtf8("Configuration NTP mise à jour avec succès dans");
    const QString reset = QString::fromUtf8("Les serveurs NTP préférés ont été réinitialisés dans");
    // The old preferred server is removed and the new one added as the last line, so one server is
    // marked as preferred afterwards.
    QTest::newRow("IPv4 address") << c_chronyFile << "10.0.0.9"
                                  << c_chronyKept + "server 10.0.0.9 iburst minpoll 2 prefer\n" << updated;
    QTest::newRow("host name") << c_chronyFile << "ntp.example.org"
                               << c_chronyKept + "server ntp.example.org iburst minpoll 2 prefer\n" << updated;
    // An IPv6 address is given in square brackets and written with them; the bare form is refused
    // in the test below.
    QTest::newRow("IPv6 address") << c_chronyFile << "[2001:db8::1]"
                                  << c_chronyKept + "server [2001:db8::1] iburst minpoll 2 prefer\n" << updated;
    // A null server resets to the default servers.
    QTest::newRow("reset") << c_chronyFile << QString() << c_chronyKept << reset;
    // Here the word follows the address directly, without another option between them, and the
    // line still has to be recognised.
    QTest::newRow("reset drops a server whose only option is prefer")
        << QByteArray("server 10.0.0.1 prefer\nserver 10.0.0.2 iburst\n") << QString()
        << QByteArray("server 10.0.0.2 iburst\n") << reset;
    // Only lines that begin with the server directive are dropped: the comment, the pool and the
    // empty line remain. The last line has no line end before and gets one when the file is
    // written.
    QTest::newRow("reset keeps other lines with prefer")
        << QByteArray("# server 10.0.0.1 iburst prefer\npool ntp.example.org prefer\n\nmakestep 1 3")
        << QString() << QByteArray("# server 10.0.0.1 iburst prefer\npool ntp.example.org prefer\n\nmakestep 1 3\n")
        << reset;
}

void TestSystemPlatform::preferredServerWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, server);
    QFETCH(QByteArray, after);
    QFETCH(QString, logged);
    const QString path = m_station->writeFile("etc/chrony/chrony.conf", before);
    LogCapture log;
    System system;
    system.setChronyConfigurationPath(path);
    QCOMPARE(system.chronyConfigurationPath(), path);
    // Null and empty are different here. The rows without a server hold a null text, which selects
    // the reset, while an empty text given to setNtpServer() is refused.
    if (server.isNull())
        system.resetNtpServerToDefault();
    else
        system.setNtpServer(server);
    // The whole file is compared, so a changed order or a lost line fails as well as a wrong
    // server.
    QCOMPARE(m_station->readFile("etc/chrony/chrony.conf"), after);
    QVERIFY(log.contains(logged));
    QVERIFY(log.contains(path));
}

void TestSystemPlatform::refusedServerLeavesTheFile_data()
{
    QTest::addColumn<QString>("server");
    // Written as it stands, this text would put a second directive on a line of its own into the
    // configuration.
    QTest::newRow("a directive after a line break") << "10.0.0.9\nconfdir /x";
    QTest::newRow("a line break at the end") << "10.0.0.9\n";
    // The options are added by the system object, so a server text that brings its own is refused.
    QTest::newRow("options") << "10.0.0.9 iburst";
    QTest::newRow("name without domain") << "ntpserver";
    QTest::newRow("bare IPv6 address") << "2001:db8::1";
    // An empty text does not mean a reset; that has its own method.
    QTest::newRow("empty") << "";
}

void TestSystemPlatform::refusedServerLeavesTheFile()
{
    QFETCH(QString, server);
    const QString path = m_station->writeFile("chrony.conf", c_chronyFile);
    LogCapture log;
    System system;
    system.setChronyConfigurationPath(path);
    system.setNtpServer(server);
    // The old preferred server must still be there: the check of the address comes before any
    // change to the file.
    QCOMPARE(m_station->readFile("chrony.conf"), c_chronyFile);
    QVERIFY(log.contains("System::setNtpServer: invalid server address"));
}

void TestSystemPlatform::unreadableSynchronisationFile()
{
    const QString path = m_station->filePath("missing/chrony.conf");
    LogCapture log;
    System system;
    // The default path is read before it is replaced, so that the test does not touch the
    // computer's own file.
    QCOMPARE(system.chronyConfigurationPath(), QStringLiteral("/etc/chrony/chrony.conf"));
    system.setChronyConfigurationPath(path);
    system.setNtpServer("10.0.0.9");
    system.resetNtpServerToDefault();
    // One message for each of the two calls.
    QCOMPARE(log.count(QString::fromUtf8("Erreur : impossible d'ouvrir")), 2);
    // A file that cannot be read is not created either, as it would hold the new server and none
    // of the other settings.
    QVERIFY(!QFile::exists(path));
}

void TestSystemPlatform::fullDiskKeepsTheSynchronisationFile()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");

    const QString path = mountPoint + QStringLiteral("/chrony.conf");
    {
        // Closed at the end of the inner scope, so the content is on the mount before the
        // remaining room is filled.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(c_chronyFile), qint64(c_chronyFile.size()));
    }
    // Whatever room is left goes to another file.
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Without a buffer each write goes straight to the file system, so a full disk shows at
        // once in the number of bytes written.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Goes on in blocks of 4096 bytes until one no longer fits whole.
        while (filler.write(block) == block.size()) {
        }
    }
    LogCapture log;
    System system;
    system.setChronyConfigurationPath(path);
    system.setNtpServer("10.0.0.9");
    QVERIFY(log.contains("Erreur : impossible de sauvegarder dans"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content must survive a failed save, which a helper that emptied the file before
    // writing could not ensure.
    QCOMPARE(file.readAll(), c_chronyFile);
}

// Power board ---------------------------------------------------------------------

void TestSystemPlatform::powerBoardGetsTheCommand()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // Opens a pair of connected terminals and fills in the path of the slave side, which plays the
    // serial device; what is written there can be read from the master.
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    // The test holds the slave side open too, raw, so that what the port
    // wrote stays readable once the port is closed.
    termios raw {};
    QVERIFY(::tcgetattr(slave, &raw) == 0);
    ::cfmakeraw(&raw);
    // Raw mode keeps the terminal from changing or echoing bytes, so the comparison sees what was
    // really sent.
    QVERIFY(::tcsetattr(slave, TCSANOW, &raw) == 0);
    QVERIFY(::tcgetattr(master, &raw) == 0);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);

    LogCapture log;
    System system;
    // The default device is checked before it is replaced by the terminal of the test.
    QCOMPARE(system.powerBoardDevice(), QStringLiteral("/dev/ttyUSB0"));
    system.setPowerBoardDevice(QString::fromLocal8Bit(name));
    system.sendCommandToPowerManagement("OFF");

    // Everything the port wrote, up to a pause with nothing more to read.
    QByteArray received;
    pollfd readable { master, POLLIN, 0 };
    // Waits up to 10 seconds while fewer than the 3 bytes of the command have come, then 200
    // milliseconds for anything more. An added line end would be caught by this second wait.
    while (::poll(&readable, 1, received.size() < 3 ? 10000 : 200) > 0 && (readable.revents & POLLIN)) {
        char buffer[64];
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        // Zero or a negative count means that nothing more can be read, and the comparison below
        // judges what was received so far.
        if (count <= 0)
            break;
        received.append(buffer, int(count));
    }
    ::close(slave);
    ::close(master);
    QCOMPARE(received, QByteArray("OFF"));
    QVERIFY(!log.contains("Error opening serial port:"));
}

void TestSystemPlatform::missingPowerBoard()
{
    LogCapture log;
    System system;
    system.setPowerBoardDevice(m_station->filePath("ttyUSB9"));
    system.sendCommandToPowerManagement("OFF");
    QVERIFY(log.contains("Error opening serial port:"));
    // Opening the port must not create a plain file in place of the missing device, since the
    // command would then seem to have been sent.
    QVERIFY(!QFile::exists(m_station->filePath("ttyUSB9")));
}

// Closing modes -------------------------------------------------------------------

void TestSystemPlatform::shutDownFadesOutAfterApplying()
{
    QVERIFY(installFakes());
    System system;
    system.saveHostname("panel-07");
    QStringList events;
    // The handler counts the host name calls at the moment of the signal. A count of 1 proves that
    // the pending name was applied before the fade began.
    connect(&system, &System::sigApplyFadeOut, this, [&] {
        events << QStringLiteral("fade out, host name calls: %1").arg(m_commands->calls("hostnamectl").size());
    });
    const int status = runLoop(
        [&] {
            system.endApplication(System::CeCmShutDown);
            events << QStringLiteral("end asked");
        },
        1);
    events << QStringLiteral("loop ended with %1").arg(status);
    // The order shows that the signal came during endApplication(), and status 0 shows that this
    // call ended the loop before runLoop() could end it with 1.
    QCOMPARE(events, (QStringList { "fade out, host name calls: 1", "end asked", "loop ended with 0" }));
}

void TestSystemPlatform::unknownModeOnlyApplies()
{
    QVERIFY(installFakes());
    System system;
    QSignalSpy faded(&system, &System::sigApplyFadeOut);
    system.saveHostname("panel-07");
    // Mode 4 belongs to no closing, so the loop is not ended by the call and returns the 7 given
    // to runLoop().
    const int status = runLoop([&] { system.endApplication(4); }, 7);
    QCOMPARE(status, 7); // the loop went on after the call
    QCOMPARE(faded.count(), 0);
    QCOMPARE(m_commands->calls("hostnamectl"), (Calls { { "set-hostname", "panel-07" } }));
    // There is nothing to run after the loop either.
    QVERIFY(system.closingCommand().isEmpty());
}

// Each row gives the calls expected from systemctl and from the restart command; a mode leads to
// one of them at most.
void TestSystemPlatform::closingActions_data()
{
    QTest::addColumn<int>("closingMode");
    QTest::addColumn<Calls>("systemctl");
    QTest::addColumn<Calls>("restart");
    QTest::newRow("nothing") << int(System::CeCmNothing) << Calls {} << Calls {};
    QTest::newRow("shut down") << int(System::CeCmShutDown) << Calls { { "poweroff" } } << Calls {};
    QTest::newRow("restart the system") << int(System::CeCmHardReboot) << Calls { { "reboot" } } << Calls {};
    // An argument with a blank and an empty one must both arrive as they are, which shows that the
    // command line is not joined and split again.
    QTest::newRow("restart the program")
        << int(System::CeCmSoftReboot) << Calls {} << Calls { { "--traceConfig=/x y", "" } };
}

void TestSystemPlatform::closingActions()
{
    QFETCH(int, closingMode);
    QFETCH(Calls, systemctl);
    QFETCH(Calls, restart);
    QVERIFY(installFakes());
    QVERIFY(m_commands->add("station-restart"));
    System system;
    // A fake takes the place of the program, which would otherwise be this test starting itself
    // again.
    system.setRestartCommand(m_commands->folder() + "/station-restart", { "--traceConfig=/x y", "" });
    system.endApplication(closingMode);
    QVERIFY(m_commands->calls("systemctl").isEmpty()); // only once the loop has ended

    // The second half of closing: endApplication() chooses the action and applies the settings,
    // and this call runs what was chosen.
    system.runClosingAction();
    QCOMPARE(m_commands->calls("systemctl"), systemctl);
    // The restarted program is not waited for by the system object, so the fake may record its
    // call later than this line. The other modes have nothing to wait for.
    if (!restart.isEmpty()) // started on its own: waited for here
        QTRY_VERIFY_WITH_TIMEOUT(!m_commands->calls("station-restart").isEmpty(), 30000);
    QCOMPARE(m_commands->calls("station-restart"), restart);
}

// Under a supervisor the closing is told through the exit code: both kinds of restart give the
// same special code, and the other two modes give 0.
void TestSystemPlatform::supervisedClosingsLeaveTheMachineAlone_data()
{
    QTest::addColumn<int>("closingMode");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("nothing") << int(System::CeCmNothing) << 0;
    QTest::newRow("shut down") << int(System::CeCmShutDown) << 0;
    QTest::newRow("restart the system") << int(System::CeCmHardReboot) << System::c_restartExitCode;
    QTest::newRow("restart the program") << int(System::CeCmSoftReboot) << System::c_restartExitCode;
}

void TestSystemPlatform::supervisedClosingsLeaveTheMachineAlone()
{
    QFETCH(int, closingMode);
    QFETCH(int, exitCode);
    QVERIFY(installFakes());
    QVERIFY(m_commands->add("station-restart"));
    System system;
    // Before any closing is asked for, the exit code is the normal one.
    QCOMPARE(system.closingExitCode(), 0);
    system.setSupervised(true);
    // A restart command is set on purpose, to show that it is not used while the program is
    // supervised.
    system.setRestartCommand(m_commands->folder() + "/station-restart", {});
    system.endApplication(closingMode);
    QVERIFY(system.closingCommand().isEmpty());
    QCOMPARE(system.closingExitCode(), exitCode);
    // Whatever the closing, the supervisor's machine is neither turned off nor
    // restarted, and the program is not started again behind its back: no
    // command at all, so nothing runs later either.
    system.runClosingAction();
    QCOMPARE(m_commands->calls("systemctl"), Calls {});
    QCOMPARE(m_commands->calls("station-restart"), Calls {});
}

void TestSystemPlatform::closingActionNeedsEndApplication()
{
    QVERIFY(installFakes());
    System system;
    QVERIFY(system.closingCommand().isEmpty());
    // Without a closing asked for, this is a call with nothing to do and not an error.
    system.runClosingAction();
    QCOMPARE(m_commands->calls("systemctl"), Calls {});

    // By default the program starts itself again with its own arguments.
    system.endApplication(System::CeCmSoftReboot);
    const System::ClosingCommand command = system.closingCommand();
    QCOMPARE(command.program, QCoreApplication::applicationFilePath());
    // The first entry of the arguments is the program itself, which is already given as the
    // program to start.
    QCOMPARE(command.arguments, QCoreApplication::arguments().mid(1));
    // The new program has to outlive the one that starts it.
    QVERIFY(command.detached);
}

void TestSystemPlatform::failingClosingActionIsReported()
{
    QVERIFY(installFakes());
    QVERIFY(m_commands->setOutput("systemctl", "Failed to power off system via logind\n", 1));
    LogCapture log;
    // The fields are the program, its arguments and whether it runs detached. An attached command
    // is waited for, so its exit code 1 becomes a failed result.
    QVERIFY(!System::runClosingCommand({ "systemctl", { "poweroff" }, false }));
    QVERIFY(log.contains("ERROR:"));
    // A detached command has no exit code to look at, but a program that cannot be started is
    // still reported as a failure.
    QVERIFY(!System::runClosingCommand({ m_station->filePath("no-such-program"), {}, true }));
    // An empty command means that no action was chosen, and doing nothing counts as a success.
    QVERIFY(System::runClosingCommand({}));
}

QTEST_GUILESS_MAIN(TestSystemPlatform)
#include "tst_system_platform.moc"
