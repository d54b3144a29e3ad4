// The start-up's diagnostics only write traces; these tests read them back.
#include <station/shell/startup_diagnostics.h>

#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <test_support/closed_tcp_port.h>
#include <utilities/processes/optional_commands.h>

#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>

using StationTest::LogCapture;

// Feeds the start-up reports and compares the trace lines they leave, captured by a LogCapture,
// with expected text. The OpenSSL verdict is checked on fixed version pairs and once on the
// libraries loaded here. The printer, network and command tests first arrange or read the
// surroundings, through environment variables, a temporary folder or Qt's own interface list, and
// then derive what the report has to say. A capture is declared just before the call it observes,
// so that earlier lines do not count.
class TestStartupDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void openSslVerdict_data();
    void openSslVerdict();
    void openSslOfThisProcess();
    void printersWithoutPrintServer();
    void networkInterfaces();
    void missingCommandsToldOnce();
};

void TestStartupDiagnostics::openSslVerdict_data()
{
    // A row holds the four inputs of the report first, then the message type, the verdict line and
    // an optional further text expected in the traces.
    QTest::addColumn<QString>("runtimeText");
    QTest::addColumn<qlonglong>("runtimeNumber");
    QTest::addColumn<QString>("buildText");
    QTest::addColumn<qlonglong>("buildNumber");
    QTest::addColumn<int>("verdictType");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("detail");

    // A different major number is the one case expected at info level, and the only one with a
    // fourth line.
    QTest::newRow("major mismatch") << "OpenSSL 3.0.0" << qlonglong(0x30000020) << "OpenSSL 1.1.1"
                                    << qlonglong(0x1010100f) << int(QtInfoMsg)
                                    << "CRITICAL: OpenSSL MAJOR VERSION MISMATCH detected!"
                                    << "Qt was compiled with OpenSSL 1.x but runtime is using OpenSSL 3.x";
    // The same major version with another patch level stays a debug message. The escaped quotes in
    // the detail belong to the expected trace, which shows each version text between quotes.
    QTest::newRow("minor mismatch") << "OpenSSL 3.0.17 1 Jul 2025" << qlonglong(0x30000110)
                                    << "OpenSSL 3.0.2 15 Mar 2022" << qlonglong(0x30000020) << int(QtDebugMsg)
                                    << "WARNING: OpenSSL minor version mismatch (usually safe)"
                                    << "\"Build: OpenSSL 3.0.2 15 Mar 2022\" \"Runtime: OpenSSL 3.0.17 1 Jul 2025\"";
    // Equal versions leave nothing to explain, so the detail is empty and its check is skipped.
    QTest::newRow("match") << "OpenSSL 3.0.2 15 Mar 2022" << qlonglong(0x30000020) << "OpenSSL 3.0.2 15 Mar 2022"
                           << qlonglong(0x30000020) << int(QtDebugMsg)
                           << "INFO: OpenSSL versions match - SSL/TLS should work correctly" << QString();
}

void TestStartupDiagnostics::openSslVerdict()
{
    QFETCH(QString, runtimeText);
    QFETCH(qlonglong, runtimeNumber);
    QFETCH(QString, buildText);
    QFETCH(qlonglong, buildNumber);
    QFETCH(int, verdictType);
    QFETCH(QString, verdict);
    QFETCH(QString, detail);

    LogCapture log;
    reportOpenSslVersions(runtimeText, runtimeNumber, buildText, buildNumber);

    const QList<LogCapture::Line> lines = log.lines();
    // Two version lines and one verdict make three; the major mismatch adds its explanation as a
    // fourth.
    QCOMPARE(lines.size(), verdictType == QtInfoMsg ? 4 : 3);
    // The number is written in hexadecimal without leading zeros: 0x30000020 gives "(0x30000020)".
    // Passing both texts to one arg() call keeps a percent sign in a version text from being taken
    // for a place marker.
    QCOMPARE(lines.at(0).message(),
             QStringLiteral("OpenSSL runtime version : %1 (0x%2)").arg(runtimeText, QString::number(runtimeNumber, 16)));
    QCOMPARE(lines.at(1).message(),
             QStringLiteral("OpenSSL build version   : %1 (0x%2)").arg(buildText, QString::number(buildNumber, 16)));
    // The size is checked before first() is used, because first() on an empty list is invalid.
    const QList<LogCapture::Line> verdicts = log.linesContaining(verdict);
    QCOMPARE(verdicts.size(), 1);
    QCOMPARE(int(verdicts.first().type), verdictType);
    if (!detail.isEmpty())
        QVERIFY2(log.contains(detail), qPrintable(lines.last().text));
    // Exactly one verdict.
    int found = 0;
    // The counts of the three phrases are added up, so a second verdict of another kind fails the
    // row even when the expected one is present.
    for (const char *text : {"MAJOR VERSION MISMATCH", "minor version mismatch", "versions match"})
        found += log.count(QLatin1String(text));
    QCOMPARE(found, 1);
}

void TestStartupDiagnostics::openSslOfThisProcess()
{
    LogCapture log;
    checkOpenSslCompatibility();
    QVERIFY(log.contains(QStringLiteral("OpenSSL runtime version : ")));
    // Qt and the run-time library are both OpenSSL 3 on this machine.
    QVERIFY(!log.contains(QStringLiteral("MAJOR VERSION MISMATCH")));
    // Either verdict will do, since the library installed here may have another patch level than
    // the one Qt was built with.
    QVERIFY(log.contains(QStringLiteral("versions match")) || log.contains(QStringLiteral("minor version mismatch")));
}

void TestStartupDiagnostics::printersWithoutPrintServer()
{
    // A print server that is not there: never the machine's own.
    StationTest::ClosedTcpPort nobody;
    // The variable has to be set before the listing starts, so that the query goes to the closed
    // port and the result does not depend on the printers of this machine.
    StationTest::EnvironmentGuard server("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(nobody.port()));
    LogCapture log;
    listPrintersOnTraces();
    // Exactly one list line is expected even without a server, and this check also makes the
    // first() below valid.
    QCOMPARE(log.linesContaining(QStringLiteral("VERBOSE: PRINTERS =")).size(), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("VERBOSE: PRINTERS =")).first().message(),
        QStringLiteral("VERBOSE: PRINTERS = ()"));
    QCOMPARE(log.linesContaining(QStringLiteral("VERBOSE: Default printer =")).first().message(),
        QStringLiteral("VERBOSE: Default printer = \"\""));
    // Why the list is empty is said too, in the command's own words.
    QCOMPARE(log.linesContaining(QStringLiteral("VERBOSE: PRINTERS unknown:")).size(), 1);
}

void TestStartupDiagnostics::networkInterfaces()
{
    // The expected values come from Qt's view of the same machine, so the test holds for whatever
    // interfaces it has, even none of the listed kinds.
    int expectedUp = 0;
    int expectedAll = 0;
    // The line of each listed interface, in the platform's order, for the listing of every interface.
    QStringList expectedLines;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        // Other types, the loopback among them, are left out of both counts and of the expected
        // lines.
        if (interface.type() != QNetworkInterface::Ethernet && interface.type() != QNetworkInterface::Wifi)
            continue;
        ++expectedAll;
        const bool up = interface.flags().testFlag(QNetworkInterface::IsUp);
        if (up)
            ++expectedUp;
        QStringList addresses;
        // An interface that is down is expected with an empty address text, even if Qt still knows
        // addresses for it.
        for (const QNetworkAddressEntry &entry : (up ? interface.addressEntries() : QList<QNetworkAddressEntry>()))
            addresses << QLatin1Char('{') + entry.ip().toString() + QLatin1Char('/')
                    + QString::number(entry.prefixLength()) + QLatin1Char('}');
        // The blank between %4 and %5 stays in the result, so an active wired interface reads
        // "type = Ethernet , UP , addresses = ...". The whole message is compared later, so each
        // blank counts.
        expectedLines << QStringLiteral(
            R"([-- DBG --] : Interface : { mac = "%1" , id = "%2" , name = "%3" , type = %4 %5 , addresses = "%6" })")
                             .arg(interface.hardwareAddress(), interface.name(), interface.humanReadableName(),
                                 interface.type() == QNetworkInterface::Wifi ? QStringLiteral("Wifi")
                                                                             : QStringLiteral("Ethernet"),
                                 up ? QStringLiteral(", UP") : QStringLiteral(", DOWN"), addresses.join(", "));
    }

    LogCapture upOnly;
    listNetworkAddressesOnTraces(true);
    QCOMPARE(upOnly.count(QStringLiteral("[-- DBG --] : Interface :")), expectedUp);
    QCOMPARE(upOnly.count(QStringLiteral(", DOWN")), 0);
    // The lines are read before the second listing runs, so they come from the listing of active
    // interfaces alone.
    for (const LogCapture::Line &line : upOnly.lines()) {
        QVERIFY2(!line.text.contains(QStringLiteral("id = \"lo\"")), qPrintable(line.text));
        QVERIFY2(line.text.contains(QStringLiteral(", type = Ethernet")) || line.text.contains(QStringLiteral(", type = Wifi")),
                 qPrintable(line.text));
    }

    LogCapture all;
    listNetworkAddressesOnTraces(false);
    QCOMPARE(all.count(QStringLiteral("[-- DBG --] : Interface :")), expectedAll);
    QStringList listed;
    for (const LogCapture::Line &line : all.lines())
        listed << line.message();
    // Comparing whole lists checks the text, the number and the order of the lines in one go; any
    // extra trace from the listing would fail here as well.
    QCOMPARE(listed, expectedLines);
    for (const LogCapture::Line &line : all.linesContaining(QStringLiteral(", DOWN")))
        QVERIFY2(line.text.contains(QStringLiteral(", addresses = \"\" }")), qPrintable(line.text));
}

void TestStartupDiagnostics::missingCommandsToldOnce()
{
    // A machine with NetworkManager and nothing else of the optional commands.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile nmcli(folder.filePath(QStringLiteral("nmcli")));
    QVERIFY(nmcli.open(QIODevice::WriteOnly));
    // The command only has to be found, so a script that does nothing is enough.
    nmcli.write("#!/bin/sh\nexit 0\n");
    nmcli.close();
    // A newly written file has no execute permission, and a search for commands passes over files
    // that cannot be executed.
    QVERIFY(nmcli.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    // PATH now holds this folder alone, which hides the commands really installed on the machine.
    // It must be set before the first query below.
    StationTest::EnvironmentGuard path("PATH", QFile::encodeName(folder.path()));

    QVERIFY(OptionalCommands::isMissing(QStringLiteral("lpinfo")));
    QVERIFY(!OptionalCommands::isMissing(QStringLiteral("nmcli")));
    // Only the optional commands are ever "missing": another is the caller's error.
    QVERIFY(!OptionalCommands::isMissing(QStringLiteral("station-command-nobody-has")));

    LogCapture log;
    reportMissingCommands();
    const QList<LogCapture::Line> lines = log.lines();
    // All missing commands share a single line, however many there are.
    QCOMPARE(lines.size(), 1);
    const QString line = lines.first().message();
    QVERIFY2(line.startsWith(QStringLiteral("Not on this machine, so these features are off: ")), qPrintable(line));
    for (const QString &told : { QStringLiteral("timedatectl (clock and time zone)"), QStringLiteral("lpinfo (printer detection)"),
             QStringLiteral("lpstat (printer list)"), QStringLiteral("pdfunite (merged PDF reports)") })
        QVERIFY2(line.contains(told), qPrintable(line));
    QVERIFY(!line.contains(QStringLiteral("nmcli")));

    // A machine that has them all: nothing to tell.
    for (const char *name : { "timedatectl", "hostnamectl", "systemctl", "lpinfo", "lpstat", "lp", "pdfunite",
             "bluetoothctl", "rfcomm" }) {
        // Each link leads to the same script under another name. nmcli is not in the list because
        // it exists already, and linking to an existing name would fail.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("nmcli")), folder.filePath(QLatin1String(name))));
    }
    LogCapture quiet;
    // The same process now has to find the new links, so an answer remembered from the first
    // report would fail this check.
    reportMissingCommands();
    QCOMPARE(quiet.lines().size(), 0);
}

// These tests need no window, so a core application is enough and no display is required.
QTEST_GUILESS_MAIN(TestStartupDiagnostics)
#include "tst_startup_diagnostics.moc"
