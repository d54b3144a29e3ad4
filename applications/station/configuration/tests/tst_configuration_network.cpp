// The network page as an operator uses it, over a real system object whose
// network service, host name and clock commands are recording fakes first
// on PATH: what the page hands over is seen where it ends, in the commands
// run when the program ends.
#include <station/configuration/tests/configuration_page_fixture.h>

#include <test_support/recording_commands.h>
#include <test_support/station_texts.h>
#include <station/common/system/system.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QSysInfo>

using Calls = QList<QStringList>;

// Every test function gets its own folder, fakes and System from init(), so calls recorded in one
// never reach the next. A test shows the page, edits through the window, waits until the edit has
// settled and then calls endApplication(). That is when nmcli and hostnamectl are run, so their
// recorded argument lists are compared after it; a comparison before it can only show that nothing
// has run yet.
class TestConfigurationNetwork : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStation(); }
    void cleanupTestCase() { stopStation(); }
    void init();
    void cleanup();

    void pageShowsTheInterfaces();
    void pageSaysWhenNoInterfaceIsFound();
    void typedHostname_data();
    void typedHostname();
    void editedInterface_data();
    void editedInterface();
    void dhcpSwitchedOff();
    void refreshKeepsAValidHostname();
    void leavingHandsOverWhatWaits();

private:
    // Shows the page over the scripted interfaces.
    QQuickItem *showNetworkPage();
    // Selects the whole text of \a field and types \a text over it.
    bool retype(const QString &field, const QString &text);
    // Waits until \a field has committed its edit and the page has handed its rows over.
    bool waitForTheSave(const QString &field);

    // The fakes are built on the folder, so it is declared first: members are destroyed in reverse
    // order, which keeps it alive longest, as cleanup() does by hand.
    std::unique_ptr<StationTest::TemporaryStation> m_folder;
    std::unique_ptr<StationTest::RecordingCommands> m_commands;
    std::unique_ptr<System> m_system;
};

// Rebuilds the whole chain for one test. The fakes have to be scripted and installed before System
// asks for the connections, or it would not get these answers.
void TestConfigurationNetwork::init()
{
    m_folder = std::make_unique<StationTest::TemporaryStation>();
    m_commands = std::make_unique<StationTest::RecordingCommands>(*m_folder);
    for (const char *name : { "nmcli", "hostnamectl", "timedatectl", "systemctl" })
        QVERIFY(m_commands->add(QString::fromLatin1(name)));
    // The terse nmcli output separates its fields with colons and escapes a colon inside a value
    // with a backslash. The second connection is therefore named "Office: 2", and the later
    // queries must use that unescaped name to match their script.
    QVERIFY(m_commands->setOutputFor("nmcli", { "-t", "-f", "DEVICE,TYPE,STATE,CONNECTION", "device" },
        "eth0:ethernet:connected:LAN\nwlan0:wifi:connected:Office\\: 2\nlo:loopback:unmanaged:\n"));
    QVERIFY(m_commands->setOutputFor("nmcli", { "-t", "-f", "IP4.ADDRESS,IP4.GATEWAY", "device", "show", "eth0" },
        "IP4.ADDRESS[1]:192.168.10.20/24\nIP4.GATEWAY:192.168.10.1\n"));
    QVERIFY(m_commands->setOutputFor("nmcli", { "-t", "-f", "ipv4.method", "connection", "show", "LAN" },
        "ipv4.method:manual\n"));
    // A prefix of 16 stands for the mask 255.255.0.0. The "--" is how nmcli writes a missing
    // gateway, and the page must show it as an empty field.
    QVERIFY(m_commands->setOutputFor("nmcli", { "-t", "-f", "IP4.ADDRESS,IP4.GATEWAY", "device", "show", "wlan0" },
        "IP4.ADDRESS[1]:10.1.2.3/16\nIP4.GATEWAY:--\n"));
    QVERIFY(m_commands->setOutputFor("nmcli", { "-t", "-f", "ipv4.method", "connection", "show", "Office: 2" },
        "ipv4.method:auto\n"));
    QVERIFY(m_commands->install());
    m_system = std::make_unique<System>();
    m_system->listConnections();
    // Listing the connections has itself run nmcli. Forgetting those calls lets a test compare the
    // record with exactly what its own edits caused.
    m_commands->clearCalls();
    // The page reaches this object as "system" while m_system keeps the ownership, so the object
    // has to outlive the page.
    setContextObject(QStringLiteral("system"), m_system.get());
}

// Takes things down in the reverse order of init(): the page goes before the System it is bound
// to, and the fakes go before the folder they were built on.
void TestConfigurationNetwork::cleanup()
{
    closePage();
    m_system.reset();
    m_commands.reset();
    m_folder.reset();
}

// Returns null when the page cannot be shown, so callers check the result first. The application
// calls made while opening are dropped, which leaves a test with those that its edits cause.
QQuickItem *TestConfigurationNetwork::showNetworkPage()
{
    QQuickItem *page = showPage(QStringLiteral("ConfigurationNetwork.qml"));
    if (page)
        m_application->clearCalls();
    return page;
}

// Reports a failed click as false rather than using QVERIFY, which would return from this helper
// alone and let the test run on. With an empty text the old one merely stays selected, so emptying
// a field needs a Delete key instead.
bool TestConfigurationNetwork::retype(const QString &field, const QString &text)
{
    if (!click(item(field)))
        return false;
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    // Key by key over the selection, as type() does after its own click.
    for (const QChar character : text) {
        // Qt's key codes for Latin letters and digits equal their upper-case character codes: 'p'
        // becomes Key_P and '7' becomes Key_7. A dot or hyphen is sent as Key_unknown, and the
        // field takes it from the event's text.
        const Qt::Key key = character.isLetterOrNumber() ? Qt::Key(character.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_window.get(), key, QString(character), Qt::NoModifier);
    }
    return true;
}

// An edit passes through two pauses, the field's own and then the page's. Both flags must be down
// in the same check, since the field may be done while the page still holds the rows. The field
// must exist on the shown page.
bool TestConfigurationNetwork::waitForTheSave(const QString &field)
{
    return StationTest::waitUntil([&] {
        return !item(field)->property("isCommitPending").toBool() && !m_page->property("savePending").toBool();
    });
}

void TestConfigurationNetwork::pageShowsTheInterfaces()
{
    QQuickItem *page = showNetworkPage();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("ConfigurationNetwork"));
    QCOMPARE(page->property("configChanged").toBool(), false);
    // The expected name is read from the machine running the test, as no fixed value would hold
    // everywhere.
    QCOMPARE(item("hostnameField")->property("text").toString(), QSysInfo::machineHostName());

    QCOMPARE(item("interfaceName_0")->property("text").toString(), QStringLiteral("LAN"));
    QCOMPARE(item("ipField_0")->property("text").toString(), QStringLiteral("192.168.10.20"));
    // The page shows the prefix as a dotted mask: 24 leading one bits give 255.255.255.0.
    QCOMPARE(item("maskField_0")->property("text").toString(), QStringLiteral("255.255.255.0"));
    QCOMPARE(item("gatewayField_0")->property("text").toString(), QStringLiteral("192.168.10.1"));
    QVERIFY(item("ipField_0")->isEnabled());
    // The "LAN" connection is always set by hand: no DHCP box.
    QVERIFY(!item("dhcpCheckBox_0")->isVisible());

    QCOMPARE(item("interfaceName_1")->property("text").toString(), QStringLiteral("Office: 2"));
    QVERIFY(item("dhcpCheckBox_1")->isVisible());
    // The scripted method "auto" ticks the box, and a ticked box locks the address, mask and
    // gateway fields checked below.
    QCOMPARE(item("dhcpCheckBox_1")->property("checked").toBool(), true);
    QVERIFY(!item("ipField_1")->isEnabled());
    QVERIFY(!item("maskField_1")->isEnabled());
    QVERIFY(!item("gatewayField_1")->isEnabled());
    QCOMPARE(item("gatewayField_1")->property("text").toString(), QString());
    // Rows count from 0 and the unmanaged loopback device gets none, so two connected devices end
    // at row 1.
    QVERIFY(!item("interfaceRow_2"));
    QVERIFY(!item("noInterfaceLabel")->isVisible());

    // Opening the page changes nothing.
    QCOMPARE(m_application->calls(), QStringList());
    // Ending the program would run whatever was waiting, so the empty records below show that
    // nothing had been queued.
    m_system->endApplication(4);
    QCOMPARE(m_commands->calls("nmcli"), Calls());
    QCOMPARE(m_commands->calls("hostnamectl"), Calls());
}

void TestConfigurationNetwork::pageSaysWhenNoInterfaceIsFound()
{
    // The network manager lists nothing connected: the page tells so under its title.
    QVERIFY(StationTest::installStationTexts());
    // This answers the same arguments as in init() and takes the place of that answer. The fakes
    // are installed and the connections listed again because System already holds the two earlier
    // interfaces.
    QVERIFY(m_commands->setOutputFor("nmcli", { "-t", "-f", "DEVICE,TYPE,STATE,CONNECTION", "device" },
        "lo:loopback:unmanaged:\n"));
    QVERIFY(m_commands->install());
    m_system->listConnections();
    QVERIFY(showNetworkPage());
    QVERIFY(!item("interfaceRow_0"));
    QQuickItem *note = item("noInterfaceLabel");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->property("text").toString(),
        QStringLiteral("No connected network interface was found. Connect the station to the network and refresh."));
    QVERIFY(note->y() > item("interfacesTitle")->y());
}

void TestConfigurationNetwork::typedHostname_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << "panel-07" << true;
    QTest::newRow("leading hyphen") << "-a" << false;
    QTest::newRow("dot") << "panel.07" << false;
}

// A refused name stays in the field as typed and is marked invalid, but it goes no further: no
// application call, no change flag and no hostnamectl command.
void TestConfigurationNetwork::typedHostname()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QQuickItem *page = showNetworkPage();
    QVERIFY(page);
    QVERIFY(retype("hostnameField", typed));
    QCOMPARE(item("hostnameField")->property("text").toString(), typed);
    QCOMPARE(item("hostnameField")->property("isInvalid").toBool(), !valid);
    // The wait matters for refused names too: without it, the empty call list could merely mean
    // that the pause was not over.
    QVERIFY(waitForTheSave("hostnameField"));

    const QStringList changed { "setNextRebootHardOne()", "setConfigChanged()" };
    QCOMPARE(m_application->calls(), valid ? changed : QStringList());
    QCOMPARE(page->property("configChanged").toBool(), valid);
    m_system->endApplication(4);
    const Calls hostnameCalls = valid ? Calls { { "set-hostname", typed } } : Calls();
    QCOMPARE(m_commands->calls("hostnamectl"), hostnameCalls);
    // The rows were handed over as they are: no interface changes.
    QCOMPARE(m_commands->calls("nmcli"), Calls());
}

// The typed text and the shown text are separate columns because the field may refuse a key. An
// empty call list means that the edit must not be handed over.
void TestConfigurationNetwork::editedInterface_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Calls>("calls");
    QTest::newRow("address") << "ipField_0" << "192.168.10.30" << "192.168.10.30"
                             << Calls { { "connection", "modify", "LAN", "ipv4.method", "manual", "ipv4.addresses",
                                            "192.168.10.30/24", "ipv4.gateway", "192.168.10.1" },
                                    { "connection", "up", "LAN" } };
    QTest::newRow("mask") << "maskField_0" << "255.255.0.0" << "255.255.0.0"
                          << Calls { { "connection", "modify", "LAN", "ipv4.method", "manual", "ipv4.addresses",
                                         "192.168.10.20/16", "ipv4.gateway", "192.168.10.1" },
                                 { "connection", "up", "LAN" } };
    // An empty gateway is allowed, unlike an empty address, and is passed as an empty argument,
    // which clears the setting in nmcli.
    QTest::newRow("no gateway") << "gatewayField_0" << "" << ""
                                << Calls { { "connection", "modify", "LAN", "ipv4.method", "manual",
                                               "ipv4.addresses", "192.168.10.20/24", "ipv4.gateway", "" },
                                       { "connection", "up", "LAN" } };
    // An address not typed to its end is never handed over.
    QTest::newRow("unfinished address") << "ipField_0" << "192.168." << "192.168." << Calls();
    QTest::newRow("emptied address") << "ipField_0" << "" << "" << Calls();
    // The field takes no number above 255: the last digit is refused.
    QTest::newRow("number above 255") << "ipField_0" << "10.0.0.256" << "10.0.0.25"
                                      << Calls { { "connection", "modify", "LAN", "ipv4.method", "manual",
                                                     "ipv4.addresses", "10.0.0.25/24", "ipv4.gateway", "192.168.10.1" },
                                             { "connection", "up", "LAN" } };
}

void TestConfigurationNetwork::editedInterface()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(Calls, calls);
    QQuickItem *page = showNetworkPage();
    QVERIFY(page);
    if (typed.isEmpty()) {
        QVERIFY(click(item(field)));
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
    } else {
        QVERIFY(retype(field, typed));
    }
    QCOMPARE(item(field)->property("text").toString(), shown);
    QVERIFY(waitForTheSave(field));
    // The change flag must agree with the commands expected later: an edit that is not handed over
    // must not mark the configuration changed either.
    QCOMPARE(page->property("configChanged").toBool(), !calls.isEmpty());
    QCOMPARE(m_commands->calls("nmcli"), Calls()); // pending until the end

    m_system->endApplication(4);
    QCOMPARE(m_commands->calls("nmcli"), calls);
}

void TestConfigurationNetwork::dhcpSwitchedOff()
{
    QQuickItem *page = showNetworkPage();
    QVERIFY(page);
    QVERIFY(click(item("dhcpCheckBox_1")));
    QCOMPARE(item("dhcpCheckBox_1")->property("checked").toBool(), false);
    QVERIFY(item("ipField_1")->isEnabled());
    QTRY_VERIFY(!page->property("savePending").toBool());
    QCOMPARE(m_application->calls(), (QStringList { "setNextRebootHardOne()", "setConfigChanged()" }));

    m_system->endApplication(4);
    QCOMPARE(m_commands->calls("nmcli"),
        (Calls { { "connection", "modify", "Office: 2", "ipv4.method", "manual", "ipv4.addresses", "10.1.2.3/16",
                     "ipv4.gateway", "" },
            { "connection", "up", "Office: 2" } }));
}

// Refreshing drops the waiting interface edit but not the waiting host name, so the program's end
// runs hostnamectl and leaves nmcli alone.
void TestConfigurationNetwork::refreshKeepsAValidHostname()
{
    QQuickItem *page = showNetworkPage();
    QVERIFY(page);
    QVERIFY(retype("hostnameField", "panel-07"));
    QVERIFY(waitForTheSave("hostnameField"));
    QVERIFY(retype("ipField_0", "192.168.10.30"));
    QVERIFY(waitForTheSave("ipField_0"));

    QVERIFY(click(item("refreshButton")));
    // The rows show the interfaces as they are again.
    QTRY_COMPARE(item("ipField_0")->property("text").toString(), QStringLiteral("192.168.10.20"));
    m_system->endApplication(4);
    QCOMPARE(m_commands->calls("hostnamectl"), (Calls { { "set-hostname", "panel-07" } }));
    QCOMPARE(m_commands->calls("nmcli"), Calls());
}

void TestConfigurationNetwork::leavingHandsOverWhatWaits()
{
    // Leaving at once after an edit: the pauses are not waited for, the
    // edit is handed over all the same.
    QQuickItem *page = showNetworkPage();
    QVERIFY(page);
    QVERIFY(retype("ipField_0", "192.168.10.30"));
    // Proves that the edit is still waiting; had it been committed already, the test would say
    // nothing about leaving early.
    QVERIFY(item("ipField_0")->property("isCommitPending").toBool());
    closePage();
    m_system->endApplication(4);
    QCOMPARE(m_commands->calls("nmcli"),
        (Calls { { "connection", "modify", "LAN", "ipv4.method", "manual", "ipv4.addresses", "192.168.10.30/24",
                     "ipv4.gateway", "192.168.10.1" },
            { "connection", "up", "LAN" } }));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestConfigurationNetwork)
#include "tst_configuration_network.moc"
