/*
 * Checks which network interfaces count as usable, how the mount, unmount and ping commands are
 * put together, and which texts are accepted as their parts. The interface rule is a plain
 * function over records, so made-up interfaces can be tried without touching the computer's own.
 * The excluded address and the override are static state shared by the whole process, and
 * cleanup() puts both back after each case and each data row.
 */
#include <utilities/network/network_share_system.h>

#include <QtTest>

using Record = NetworkShareSystem::InterfaceRecord;
// QFETCH and addColumn() carry values as QVariant, which needs the list type declared to the
// meta-type system.
Q_DECLARE_METATYPE(QList<NetworkShareSystem::InterfaceRecord>)

class TestNetworkShareSystem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void usableNetworkRule_data();
    void usableNetworkRule();
    void excludedAddressSetting();
    void overrideAnswersForTheSystem();
    void commandsAreArgumentLists();
    void validation_data();
    void validation();
};

void TestNetworkShareSystem::cleanup()
{
    NetworkShareSystem::setExcludedLocalAddress(QString());
    NetworkShareSystem::setUsableNetworkOverride({});
}

void TestNetworkShareSystem::usableNetworkRule_data()
{
    QTest::addColumn<QList<Record>>("interfaces");
    QTest::addColumn<bool>("usable");

    // The first flag says that the interface is up, the second that it is the loopback one, as the
    // "down" row below shows by clearing the first.
    const Record loopback { true, true, { "127.0.0.1" } };
    QTest::newRow("none") << QList<Record> {} << false;
    QTest::newRow("loopback only") << QList<Record> { loopback } << false;
    QTest::newRow("down") << QList<Record> { loopback, { false, false, { "192.168.1.20" } } } << false;
    QTest::newRow("up with an address") << QList<Record> { loopback, { true, false, { "192.168.1.20" } } } << true;
    // Two interfaces are up, but both carry only the address that usableNetworkRule() passes as
    // excluded.
    QTest::newRow("only the excluded address")
        << QList<Record> { loopback, { true, false, { "10.9.8.7" } }, { true, false, { "10.9.8.7" } } } << false;
    QTest::newRow("excluded, then another")
        << QList<Record> { { true, false, { "10.9.8.7", "172.16.0.5" } } } << true;
    // An interface without an IPv4 address is given as up with an empty address list.
    QTest::newRow("IPv6 only") << QList<Record> { loopback, { true, false, {} } } << false;
    QTest::newRow("second interface") << QList<Record> { { true, false, {} }, { true, false, { "10.0.0.1" } } }
                                      << true;
}

void TestNetworkShareSystem::usableNetworkRule()
{
    QFETCH(QList<Record>, interfaces);
    QFETCH(bool, usable);
    QCOMPARE(NetworkShareSystem::checkNetworkInterface(interfaces, QStringLiteral("10.9.8.7")), usable);
}

void TestNetworkShareSystem::excludedAddressSetting()
{
    QCOMPARE(NetworkShareSystem::excludedLocalAddress(), QStringLiteral("0.0.0.0"));
    NetworkShareSystem::setExcludedLocalAddress(QStringLiteral("10.9.8.7"));
    QCOMPARE(NetworkShareSystem::excludedLocalAddress(), QStringLiteral("10.9.8.7"));
    NetworkShareSystem::setExcludedLocalAddress(QString());
    QCOMPARE(NetworkShareSystem::excludedLocalAddress(), QStringLiteral("0.0.0.0"));
}

void TestNetworkShareSystem::overrideAnswersForTheSystem()
{
    // The true answer depends on the computer running the test, so it is worked out here and not
    // written down as a constant.
    const bool system = NetworkShareSystem::checkNetworkInterface(
        NetworkShareSystem::systemInterfaces(), NetworkShareSystem::excludedLocalAddress());
    QCOMPARE(NetworkShareSystem::usableNetwork(), system);
    // Returning the opposite of the system's answer proves that the result comes from the
    // override.
    NetworkShareSystem::setUsableNetworkOverride([system] { return !system; });
    QCOMPARE(NetworkShareSystem::usableNetwork(), !system);
    NetworkShareSystem::setUsableNetworkOverride({});
    QCOMPARE(NetworkShareSystem::usableNetwork(), system);
}

void TestNetworkShareSystem::commandsAreArgumentLists()
{
    // Each value is one list entry, so the blank in "plant data" needs no quotes. The account is
    // passed as the path of a credentials file, not as text in the arguments.
    QCOMPARE(NetworkShareSystem::mountCommand("127.0.0.2", "plant data", "/mnt/Plant share", "/run/user/0/c.Ab12"),
        (QStringList { "mount", "-t", "cifs", "//127.0.0.2/plant data", "/mnt/Plant share", "-o",
            "credentials=/run/user/0/c.Ab12" }));
    QCOMPARE(NetworkShareSystem::umountCommand("/mnt/Plant share"), (QStringList { "umount", "-l", "/mnt/Plant share" }));
    QCOMPARE(NetworkShareSystem::pingProgram(), QStringLiteral("ping"));
}

void TestNetworkShareSystem::validation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("mountPoint");
    QTest::addColumn<bool>("account");

    QTest::newRow("address") << "127.0.0.2" << true << true << false << true;
    QTest::newRow("name") << "files.plant.local" << true << true << false << true;
    // An account field may be empty, unlike the other three.
    QTest::newRow("empty") << "" << false << false << false << true;
    // A leading dash would make a program read the text as an option.
    QTest::newRow("option") << "-oexec" << false << false << false << true;
    QTest::newRow("blank") << "plant data" << false << true << false << true;
    QTest::newRow("absolute with blank") << "/mnt/Plant share" << false << true << true << true;
    // A credentials file is read line by line, so a line break in an account field would begin
    // another entry. This and the next row fail all four checks.
    QTest::newRow("line feed") << "/mnt/a\nb" << false << false << false << false;
    QTest::newRow("carriage return") << "a\rb" << false << false << false << false;
    // Qt counts a path beginning with a colon as absolute, but a mount point has to begin with a
    // slash.
    QTest::newRow("resource path") << ":/mnt" << true << true << false << true;
    QTest::newRow("relative") << "mnt/share" << true << true << false << true;
    QTest::newRow("password") << "p@ss wörd=,;$x" << false << true << false << true;
}

void TestNetworkShareSystem::validation()
{
    QFETCH(QString, text);
    QFETCH(bool, host);
    QFETCH(bool, share);
    QFETCH(bool, mountPoint);
    QFETCH(bool, account);
    QCOMPARE(NetworkShareSystem::isValidHost(text), host);
    QCOMPARE(NetworkShareSystem::isValidSharePath(text), share);
    QCOMPARE(NetworkShareSystem::isValidMountPoint(text), mountPoint);
    QCOMPARE(NetworkShareSystem::isValidAccountField(text), account);
}

QTEST_GUILESS_MAIN(TestNetworkShareSystem)
#include "tst_network_share_system.moc"
