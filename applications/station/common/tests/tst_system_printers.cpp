// The printer side of the system object against fake CUPS commands first
// on PATH, a loopback socket printer and a PDF printer read back with
// pdftotext. Nothing on this machine's print system changes.
#include <station/common/system/print_job.h>
#include <station/common/system/printer.h>
#include <station/common/system/system.h>
#include <station/common/system/system_printers_p.h>

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/recording_commands.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>
#include <test_support/cups/cups_server.h>
#include <test_support/environment_guard.h>
#include <utilities/kernel/station_timings.h>
#include <utilities/printing/d_print_system.h>
#include <utilities/processes/d_process_runner.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

using StationTest::LogCapture;
using StationTest::RecordingCommands;
using StationTest::TemporaryStation;
using StationTest::waitUntil;

namespace {

// A CUPS device listing as "lpinfo -v" prints it.
const QByteArray c_deviceListing = "network socket\n"
                                   "network ipp\n"
                                   "network socket://10.0.0.5:9100\n"
                                   "network ipp://192.168.1.20/ipp/print\n"
                                   "network lpd://10.1.2.3/queue\n"
                                   "direct usb://Zebra/ZD420?serial=D4J1\n"
                                   "network dnssd://Office._ipp._tcp.local/?uuid=1\n"
                                   "serial serial:/dev/ttyS0?baud=115200\n"
                                   "file cups-pdf:/\n";

// Turns a printer list into plain strings so that a whole list can be compared in one check. An
// empty slot becomes "<null>", so an unexpected null item shows up as a readable difference
// instead of crashing the test.
QStringList addresses(const OLM_Printer &list)
{
    QStringList result;
    for (const QSharedPointer<Printer> &printer : list.m_items)
        result << (printer ? printer->address() : QStringLiteral("<null>"));
    return result;
}

// Builds one entry of the printer configuration. Width and height are in dots, not millimetres:
// 100 x 50 mm at 300 dpi is 1181 x 590. The protocol is "socket" whatever the address says, so a
// test that compares the protocol of another kind of printer has to overwrite that key.
QJsonObject printerJson(const QString &name, const QString &address, int port, int width, int height, int dpi)
{
    return { { "name", name }, { "address", address }, { "port", port }, { "isRaw", false }, { "width", width },
        { "height", height }, { "dpi", dpi }, { "protocol", "socket" }, { "tracking", "Web" } };
}

// Wraps the entries in the shape that loadPrintersSettings reads: an object "printers" holding the
// default printer's name and the list. The name "default" matches none of the entries used in
// these tests.
QSharedPointer<QJsonObject> configurationWith(const QJsonArray &list)
{
    return QSharedPointer<QJsonObject>::create(
        QJsonObject { { "printers", QJsonObject { { "default_printer", "default" }, { "list", list } } } });
}

// Two installed printers, one address containing the other's.
QSharedPointer<QJsonObject> p1AndP10()
{
    return configurationWith({ printerJson("P1", "socket://10.0.0.5", 9100, 1181, 590, 300),
        printerJson("P10", "socket://10.0.0.50", 9100, 2480, 3507, 300) });
}

} // namespace

// Qt Test runs initTestCase first and then the private slots in the order declared here. A slot
// whose name ends in _data supplies the rows for the slot of the same name without that ending, so
// the two must be renamed together. The tests create their own System and share only the temporary
// station folder.
class TestSystemPrinters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void printerItems_data();
    void printerItems();
    void printerFromAddress_data();
    void printerFromAddress();
    void printerJsonRoundTrip();
    void millimetresAreRounded_data();
    void millimetresAreRounded();

    void printerListing_data();
    void printerListing();
    void deviceListing();
    void defaultPrinterAnswer_data();
    void defaultPrinterAnswer();

    void detectionFillsTheDetectedList();
    void detectionRequestWhileRunningChangesNothing();
    void detectionLineSplitBetweenDeliveries();
    void detectionCommandMissingClearsTheFlag();
    void detectionThatFailsIsLogged();
    void defaultPrinterIsAskedOnceAtStart();

    void installFromTheDetectedList();
    void installingADetectedPrinterTwiceKeepsTheFirst();
    void editingChangesThePrinterAtTheIndex_data();
    void editingChangesThePrinterAtTheIndex();
    void editingAStalePrinterChangesNothing_data();
    void editingAStalePrinterChangesNothing();
    void installNewPrinter();
    void printerAddresses_data();
    void printerAddresses();
    void deletePrinter_data();
    void deletePrinter();
    void names();
    void emptySlotsAreSkipped_data();
    void emptySlotsAreSkipped();
    void installedParametersPreferTheExactName_data();
    void installedParametersPreferTheExactName();
    void detectedQueries();

    void testPageGeometry_data();
    void testPageGeometry();
    void testPageOnAPdfPrinter();
    void testPageOfAnUnknownPrinterPrintsNothing();
    void testPageThatCannotBeginPainting();

    void spooledPrinterGetsTheFileThroughLp();
    void spoolerFailureIsLogged();
    void spooledFileIsFollowedToItsEnd_data();
    void spooledFileIsFollowedToItsEnd();
    void rawPrinterGetsTheBytes();
    void rawPrintToAClosedPortFails();
    void rawPrintToAPrinterThatTakesNothingTimesOut();
    void systemGoingAwayWhileARawPrintRuns();
    // Against a cupsd of the test's own.
    void queuesOfThePrintSystemAreListed();
    void installingCreatesTheQueue();
    void printSystemThatDoesNotAnswerIsSaid();
    void testPageReadsAtArmsLength();

    void printJobResults_data();
    void printJobResults();
    void hostOfAddress_data();
    void hostOfAddress();

private:
    // Shared by the tests for the files and folders they write. Since it lives as long as the test
    // object, two tests that need different contents have to use different file names, as big.bin
    // and big2.bin do.
    TemporaryStation m_station;
};

void TestSystemPrinters::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which would otherwise fail one by one
    // on files that could not be written.
    QVERIFY(m_station.isValid());
}

// Printer items ---------------------------------------------------------

void TestSystemPrinters::printerItems_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<int>("widthDots");
    QTest::addColumn<int>("heightDots");
    QTest::addColumn<int>("readWidthMm");
    QTest::addColumn<int>("readHeightMm");

    // Millimetres become dots by cutting off the fraction: 50 * 300 / 25.4 = 590.55 gives 590.
    // Reading back rounds to nearest instead, 590 * 25.4 / 300 = 49.95 gives 50. With cutting in
    // both directions the user would enter 50 mm and see 49.
    QTest::newRow("100x50 mm at 300 dpi") << 300 << 100 << 50 << 1181 << 590 << 100 << 50;
    QTest::newRow("A4 at 300 dpi") << 300 << 210 << 297 << 2480 << 3507 << 210 << 297;
    QTest::newRow("203 dpi label") << 203 << 101 << 152 << 807 << 1214 << 101 << 152;
    // Without a resolution there is no way to turn millimetres into dots, so the setters leave the
    // size at 0 and reading it back gives 0 rather than dividing by zero.
    QTest::newRow("dpi 0 ignores the mm") << 0 << 100 << 50 << 0 << 0 << 0 << 0;
    QTest::newRow("0 mm is ignored") << 300 << 0 << -5 << 0 << 0 << 0 << 0;
}

// Sets a size in millimetres and checks it in three forms: the dots that are stored, the
// millimetres computed back from them, and the property that exposes the width.
void TestSystemPrinters::printerItems()
{
    QFETCH(int, dpi);
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);

    Printer printer(QStringLiteral("P1"), QStringLiteral("socket://10.0.0.5"), 9100);
    // The resolution has to be set before the size, because the setters convert with the
    // resolution they find. The spy is created after this line, so the change of resolution is not
    // counted.
    printer.setDpi(dpi);
    QSignalSpy changed(&printer, &Printer::sigPrinterChanged);
    printer.setWidth(widthMm);
    printer.setHeight(heightMm);
    QTEST(printer.widthDots(), "widthDots");
    QTEST(printer.heightDots(), "heightDots");
    QTEST(printer.getWidth(), "readWidthMm");
    QTEST(printer.getHeight(), "readHeightMm");
    QTEST(printer.property("width").toInt(), "readWidthMm");
    // One signal is expected for each dimension that was really stored. An ignored value, such as
    // 0 or -5 mm, must not announce a change: the 100x50 row gives 2 signals, the dpi 0 row none.
    QCOMPARE(changed.count(), (printer.widthDots() != 0 ? 1 : 0) + (printer.heightDots() != 0 ? 1 : 0));
}

void TestSystemPrinters::printerFromAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("location");

    QTest::newRow("detected") << "socket://192.168.1.20" << 0 << "socket" << "//192.168.1.20"
                              << "socket://192.168.1.20";
    QTest::newRow("with port") << "socket://10.0.0.5" << 9100 << "socket" << "//10.0.0.5"
                               << "socket://10.0.0.5:9100";
    QTest::newRow("usb") << "usb://Zebra/ZD420" << 0 << "usb" << "//Zebra/ZD420" << "usb://Zebra/ZD420";
    QTest::newRow("no colon") << "Zebra" << 9100 << "" << "" << "Zebra:9100";
    // The address is cut at its colons with empty parts kept, so ":x:y" has the empty protocol and
    // the domain "x". Dropping empty parts would move "x" into the protocol.
    QTest::newRow("empty parts kept") << ":x:y" << 0 << "" << "x" << ":x:y";
}

// Checks what the constructor derives from an address alone. Protocol and domain are the first and
// second part around the colon, so the domain of a socket address keeps its two slashes.
void TestSystemPrinters::printerFromAddress()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    const Printer printer(QString(), address, port);
    QTEST(printer.protocol(), "protocol");
    QTEST(printer.domain(), "domain");
    QTEST(printer.location(), "location");
    QTEST(printer.property("location").toString(), "location");
    QCOMPARE(printer.tracking(), QStringLiteral("Web"));
    QCOMPARE(printer.dpi(), 0);
}

void TestSystemPrinters::printerJsonRoundTrip()
{
    // Without "port" and "tracking": port 0 and tracking "Web".
    const Printer bare(QJsonObject { { "name", "P1" }, { "address", "socket://10.0.0.5" } });
    QCOMPARE(bare.port(), 0);
    QCOMPARE(bare.tracking(), QStringLiteral("Web"));
    // The domain is not worked out from the address when a printer is read from JSON, unlike in
    // the constructor that takes the address as an argument.
    QCOMPARE(bare.domain(), QString());
    // An empty tracking text counts like an absent one and falls back to "Web".
    QCOMPARE(Printer(QJsonObject { { "tracking", "" } }).tracking(), QStringLiteral("Web"));

    QJsonObject json = printerJson("Z", "usb://Zebra", 0, 807, 1215, 203);
    // The values differ from the defaults on purpose: a key that was dropped on reading or writing
    // would come back as its default and make the comparison of the two objects fail.
    json.insert("isRaw", true);
    json.insert("tracking", "Mark");
    json.insert("protocol", "usb");
    const Printer printer(json);
    QCOMPARE(printer.toJson(), json);
    // 807 dots at 203 dpi are 100.97 mm, which rounds to 101.
    QCOMPARE(printer.getWidth(), 101);
}

void TestSystemPrinters::millimetresAreRounded_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("millimetres");
    // 25 dots at 254 dpi are exactly 2.5 mm: halves go away from zero.
    QTest::newRow("a half") << 25 << 254 << 3;
    QTest::newRow("another half") << 15 << 254 << 2;
    QTest::newRow("just under a whole") << 590 << 300 << 50;
    QTest::newRow("no dots") << 0 << 300 << 0;
    // Negative dots or a negative resolution, as a damaged configuration might hold, read as 0 mm
    // and not as a negative size.
    QTest::newRow("negative dots") << -1181 << 300 << 0;
    QTest::newRow("negative dpi") << 1181 << -300 << 0;
}

void TestSystemPrinters::millimetresAreRounded()
{
    QFETCH(int, dots);
    QFETCH(int, dpi);
    // The sizes go in through JSON because that path takes dots directly. The setters take
    // millimetres and could not produce an exact half such as 25 dots on demand.
    const Printer printer(QJsonObject { { "width", dots }, { "height", dots }, { "dpi", dpi } });
    QTEST(printer.getWidth(), "millimetres");
    QTEST(printer.getHeight(), "millimetres");
}

// Listings --------------------------------------------------------------

void TestSystemPrinters::printerListing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hosts");

    const QString header = QStringLiteral("Name                PortName\n");
    QTest::newRow("header only") << header << QStringList();
    QTest::newRow("usb port") << header + "Zebra ZD420  USB001\n" << QStringList();
    QTest::newRow("ip port") << header + "HP LaserJet  192.168.1.20  \n" << QStringList { "192.168.1.20" };
    QTest::newRow("ip and port") << header + "Office  10.0.0.5:9100\n" << QStringList { "10.0.0.5" };
    // An underscore counts as a word character, so there is no word boundary between "IP_" and the
    // first digit, and the address is not picked out of the port name.
    QTest::newRow("no word boundary") << header + "Office  IP_10.0.0.5\n" << QStringList();
    QTest::newRow("ip inside a text") << header + "Office  port 10.0.0.7 raw\n" << QStringList { "10.0.0.7" };
    // A port column that names USB rules the line out even when an address stands in it.
    QTest::newRow("usb with an ip") << header + "Odd  USB 10.0.0.8\n" << QStringList();
    // At least two blanks separate the printer's name from its port. With a single blank the whole
    // line is taken as a name, since names such as "HP LaserJet" hold single blanks themselves.
    QTest::newRow("no two blanks") << header + "Office 10.0.0.5\n" << QStringList();
    QTest::newRow("not an address") << header + "Office  999.0.0.5\n" << QStringList();
    // Empty lines and carriage returns are tolerated, and the USB line between the two network
    // printers does not end the reading.
    QTest::newRow("several, empty lines") << header + "\n\nA  10.0.0.1\r\nB  USB002\nC  10.0.0.3\n"
                                          << QStringList { "10.0.0.1", "10.0.0.3" };
    QTest::newRow("a first line is the header") << QStringLiteral("A  10.0.0.1\n") << QStringList();
}

void TestSystemPrinters::printerListing()
{
    QFETCH(QString, text);
    QTEST(SystemPrinters::hostsFromPrinterListing(text), "hosts");
}

void TestSystemPrinters::deviceListing()
{
    // Of the nine lines three carry a numeric IPv4 address, and just the address is kept: port,
    // path and protocol are dropped. The bare "network socket" and "network ipp" lines name a kind
    // of device without an address, and the dnssd entry has a service name.
    QCOMPARE(SystemPrinters::hostsFromDeviceListing(QString::fromLatin1(c_deviceListing)),
        (QStringList { "10.0.0.5", "192.168.1.20", "10.1.2.3" }));
    // An IPv6 address, a host name and an address with a part above 255 are all left out, so a
    // device of that kind does not reach the detected list.
    QCOMPARE(SystemPrinters::hostsFromDeviceListing(QStringLiteral("network socket://[fe80::1]:9100\n"
                                                                   "network socket://printer.local\n"
                                                                   "network socket://10.0.0.300\n")),
        QStringList());
}

void TestSystemPrinters::defaultPrinterAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("lpstat") << "system default destination: Zebra_1\n" << "Zebra_1";
    QTest::newRow("blanks made single") << "default:   Office \t Printer \n" << "Office Printer";
    // An answer without a colon names no printer, so the name known before is kept rather than
    // cleared. A colon in the very first position is treated the same way.
    QTest::newRow("no default") << "no system default destination\n" << "before";
    QTest::newRow("colon first") << ":P2" << "before";
    QTest::newRow("second colon kept") << "x: ipp://host:631" << "ipp://host:631";
}

void TestSystemPrinters::defaultPrinterAnswer()
{
    // The second argument stands for the default printer known so far. Using the distinct word
    // "before" shows whether the function returned it or found a name in the text.
    QFETCH(QString, text);
    QTEST(SystemPrinters::defaultPrinterFromAnswer(text, QStringLiteral("before")), "name");
}

// Detection ---------------------------------------------------------------

void TestSystemPrinters::detectionFillsTheDetectedList()
{
    // The folder for the fake commands is named after the running test, so the recorded calls of
    // one test do not mix with those of another.
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lpinfo", c_deviceListing));
    QVERIFY(commands.install());

    System system;
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.listNetworkPrinters();
    // The flag has to be set as soon as the call returns. The wait below would otherwise see a
    // detection that has not begun and pass at once.
    QVERIFY(system.isPrinterDetectionRunning());
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    // At least three and not exactly three, because the output may arrive in several deliveries,
    // each with its own signal.
    QVERIFY(changed.count() >= 3); // started, output, ended

    QCOMPARE(commands.calls("lpinfo"), (QList<QStringList> { { "--timeout", "5", "-v" } }));
    // A reference to the list object, not a copy: the check after the second detection reads the
    // new contents through it.
    const OLM_Printer &detected = *system.netPrinters();
    QCOMPARE(addresses(detected),
        (QStringList { "socket://10.0.0.5", "socket://192.168.1.20", "socket://10.1.2.3" }));
    const Printer &second = *detected.m_items.at(1);
    QCOMPARE(second.name(), QString());
    QCOMPARE(second.protocol(), QStringLiteral("socket"));
    QCOMPARE(second.domain(), QStringLiteral("//192.168.1.20"));
    QCOMPARE(second.port(), 0);
    QCOMPARE(second.location(), QStringLiteral("socket://192.168.1.20"));

    // A new detection starts from an empty list.
    QVERIFY(commands.setOutput("lpinfo", "network socket://10.9.9.9\n"));
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    QCOMPARE(addresses(detected), QStringList { "socket://10.9.9.9" });
}

// Holds a detection open and sends a second request into it. The second must neither start another
// process nor empty the list that the first is filling.
void TestSystemPrinters::detectionRequestWhileRunningChangesNothing()
{
    // An lpinfo that has listed one device and then waits until the test
    // lets it end: the second request surely comes while it runs.
    const QString folder = m_station.makeFolder(QStringLiteral("held-lpinfo"));
    const QString started = folder + QStringLiteral("/started");
    const QString release = folder + QStringLiteral("/release");
    QFile script(folder + QStringLiteral("/lpinfo"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends its arguments to the "started" file, so a second start would leave a
    // second line there. It then loops until the "release" file exists, which puts the end of the
    // process in the hands of the test.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "echo \"$@\" >> '%1'\n"
                                "printf 'network socket://10.0.0.5\\n'\n"
                                "while [ ! -e '%2' ]; do sleep 0.05; done\n")
                     .arg(started, release)
                     .toLocal8Bit());
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    // The folder is put in front of the existing PATH rather than replacing it, because the script
    // still needs to find sleep.
    StationTest::EnvironmentGuard path("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));

    System system;
    system.listNetworkPrinters();
    // One device in the list proves that the process has started and its first line has been read.
    // The spies are created after that, so the signals of the first request are not counted as
    // effects of the second.
    QVERIFY(waitUntil([&system] { return system.netPrinters()->length() == 1; }));
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    QSignalSpy reset(system.netPrinters(), &QAbstractItemModel::modelReset);
    system.listNetworkPrinters();
    QCOMPARE(changed.count(), 0);
    // A model reset would mean that the detected list had been emptied and filled anew under the
    // view that shows it.
    QCOMPARE(reset.count(), 0);
    QVERIFY(system.isPrinterDetectionRunning());

    QFile releaseFile(release);
    QVERIFY(releaseFile.open(QIODevice::WriteOnly));
    releaseFile.close();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }, 60000));
    QFile calls(started);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    // A single line of arguments means that lpinfo was started once, although two requests were
    // made.
    QCOMPARE(calls.readAll(), QByteArray("--timeout 5 -v\n"));
    QCOMPARE(addresses(*system.netPrinters()), QStringList { "socket://10.0.0.5" });
}

// Guards the joining of output pieces. Read on its own, the first piece ends in "10.0." and holds
// no whole address, so a reader that handled each delivery separately would lose the first device.
void TestSystemPrinters::detectionLineSplitBetweenDeliveries()
{
    // An lpinfo that stops inside a line and goes on a moment later, and
    // leaves its last line without line end: however the output arrives,
    // every device is read whole.
    const QString folder = m_station.makeFolder(QStringLiteral("split-lpinfo"));
    QFile script(folder + QStringLiteral("/lpinfo"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The last line has no line end, so it can be read only once the process has ended. A reader
    // that waits for a line end would report one device instead of two.
    script.write("#!/bin/sh\n"
                 "printf 'network socket://10.0.'\n"
                 "sleep 0.3\n"
                 "printf '0.5:9100\\nnetwork socket://10.0.0.6'\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    StationTest::EnvironmentGuard path("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));

    System system;
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    QCOMPARE(addresses(*system.netPrinters()), (QStringList { "socket://10.0.0.5", "socket://10.0.0.6" }));
}

void TestSystemPrinters::detectionCommandMissingClearsTheFlag()
{
    // A PATH on which no lpinfo can be found.
    StationTest::EnvironmentGuard path("PATH", m_station.makeFolder("empty-path").toLocal8Bit());
    LogCapture log;
    System system;
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    // One signal when the flag is set and one when it is cleared. A start that fails has to go
    // through the same clearing as a normal end, or the user interface would show a running
    // detection for good.
    QCOMPARE(changed.count(), 2); // started, failed
    // A machine without CUPS: the start-up said so once, each request says nothing more.
    QCOMPARE(log.count(QStringLiteral("the printer detection cannot start")), 0);
    QCOMPARE(log.count(QStringLiteral("cannot start the command")), 0);

    // The next request is not refused as if one still ran.
    system.listNetworkPrinters();
    // Waits for four signals in all, two from each request, and not just for the cleared flag.
    // This shows that the second request really made an attempt of its own instead of being turned
    // away.
    QVERIFY(waitUntil([&system, &changed] { return !system.isPrinterDetectionRunning() && changed.count() == 4; }));
    QCOMPARE(log.count(QStringLiteral("the printer detection cannot start")), 0);
}

// A non-zero exit code is logged with its number and leaves the list empty. It must not block the
// next request, which succeeds here.
void TestSystemPrinters::detectionThatFailsIsLogged()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lpinfo", "lpinfo: Bad file descriptor\n", 1));
    QVERIFY(commands.install());
    LogCapture log;
    System system;
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    QCOMPARE(system.netPrinters()->length(), 0);
    QCOMPARE(log.count(QStringLiteral("the printer detection ended with code 1")), 1);

    QVERIFY(commands.setOutput("lpinfo", "network socket://10.0.0.5\n"));
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    QCOMPARE(system.netPrinters()->length(), 1);
    // Counts over the whole capture with the shorter text, so any exit code would match. The
    // number stays at 1 because the second, successful run adds no entry.
    QCOMPARE(log.count(QStringLiteral("the printer detection ended with code")), 1);
}

// Start-up asks for the default printer, the queues and the network devices. The recorded calls
// show that each question is asked once.
void TestSystemPrinters::defaultPrinterIsAskedOnceAtStart()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lpinfo"));
    QVERIFY(commands.add("lpstat", "system default destination: Zebra_1\n"));
    // The rest of the start-up asks the network and the clock.
    for (const char *other : { "nmcli", "hostnamectl", "timedatectl", "systemctl" })
        QVERIFY(commands.add(QString::fromLatin1(other)));
    QVERIFY(commands.install());

    System system;
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.initialize();
    QVERIFY(waitUntil([&system] { return system.getDefaultPrinter() == QLatin1String("Zebra_1"); }));
    QCOMPARE(system.property("defaultPrinter").toString(), QStringLiteral("Zebra_1"));
    // Once for the default printer, once for the queues, whose answer here holds none.
    QVERIFY(waitUntil([&] { return commands.calls("lpstat").size() == 2; }));
    // The two run at once, in either order.
    QList<QStringList> calls = commands.calls("lpstat");
    // The recorded order depends on which process got to run first. Sorting makes it fixed: the
    // list holding just "-d" comes before the longer one that begins with the same argument.
    std::sort(calls.begin(), calls.end());
    QCOMPARE(calls, (QList<QStringList> { { "-d" }, { "-d", "-v", "-a", "-p" } }));
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));
    QCOMPARE(commands.calls("lpinfo").size(), 1);
}

// Installing and editing --------------------------------------------------

void TestSystemPrinters::installFromTheDetectedList()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lpinfo", "network socket://10.0.0.5\nnetwork socket://10.0.0.6\n"));
    QVERIFY(commands.install());
    System system;
    system.loadPrintersSettings(p1AndP10());
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));

    LogCapture log;
    // With the install flag true, the last argument is an index into the detected list; with false
    // it would be an index into the installed one. Index 1 is the second device found, and the
    // first argument has to match its address.
    system.addPrinter(QStringLiteral("socket://10.0.0.6"), QStringLiteral("Label"), QStringLiteral("socket://10.0.0.6"),
        9100, 100, 50, 300, QStringLiteral("Mark"), true, 1);
    QVERIFY(!log.contains(QStringLiteral("Cannot add printer")));
    QCOMPARE(system.listKnownPrinterNames(), (QStringList { "P1", "P10", "Label" }));
    const QVariantMap parameters = system.getInstalledPrinterParameters(QStringLiteral("Label"));
    QCOMPARE(parameters.value("address").toString(), QStringLiteral("socket://10.0.0.6"));
    QCOMPARE(parameters.value("port").toInt(), 9100);
    // The size is given in millimetres and comes back in dots at 300 dpi: 100 mm is 1181 and 50 mm
    // is 590.
    QCOMPARE(parameters.value("width").toInt(), 1181);
    QCOMPARE(parameters.value("height").toInt(), 590);
    QCOMPARE(parameters.value("dpi").toInt(), 300);
    QCOMPARE(system.printers()->m_items.last()->tracking(), QStringLiteral("Mark"));
    // The item stays in the detected list too.
    QCOMPARE(system.netPrinters()->m_items.at(1), system.printers()->m_items.last());
}

// After the first installation the detected row and the installed entry are one object. The second
// installation from that row has to create another Printer; writing into the shared one would turn
// "Left" into a second "Right".
void TestSystemPrinters::installingADetectedPrinterTwiceKeepsTheFirst()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lpinfo", "network socket://10.0.0.6\n"));
    QVERIFY(commands.install());
    System system;
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));

    // Two queues on one print server: the same detected row, two ports.
    system.addPrinter(QStringLiteral("socket://10.0.0.6"), QStringLiteral("Left"), QStringLiteral("socket://10.0.0.6"),
        9100, 100, 50, 300, QStringLiteral("Web"), true, 0);
    system.addPrinter(QStringLiteral("socket://10.0.0.6"), QStringLiteral("Right"), QStringLiteral("socket://10.0.0.6"),
        9101, 60, 40, 203, QStringLiteral("Mark"), true, 0);

    QCOMPARE(system.listKnownPrinterNames(), (QStringList { "Left", "Right" }));
    // The first printer is checked after the second was installed, since that is the moment at
    // which its values could have been overwritten.
    const Printer &left = *system.printers()->m_items.at(0);
    QCOMPARE(left.port(), 9100);
    QCOMPARE(left.dpi(), 300);
    QCOMPARE(left.getWidth(), 100);
    QCOMPARE(left.tracking(), QStringLiteral("Web"));
    const Printer &right = *system.printers()->m_items.at(1);
    QCOMPARE(right.address(), QStringLiteral("socket://10.0.0.6"));
    QCOMPARE(right.domain(), QStringLiteral("//10.0.0.6"));
    QCOMPARE(right.port(), 9101);
    QCOMPARE(right.dpi(), 203);
    // The size survives the coarser resolution: 60 mm at 203 dpi is 479 dots, which read back as
    // 59.93 mm and round to 60.
    QCOMPARE(right.getWidth(), 60);
    QCOMPARE(right.getHeight(), 40);
    QCOMPARE(right.tracking(), QStringLiteral("Mark"));
}

void TestSystemPrinters::editingChangesThePrinterAtTheIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("at the dialog's index") << 0;
    // With -1 the entry is looked up by the address given as the first argument. That match has to
    // be exact for P1 to be found and P10 left alone.
    QTest::newRow("without index") << -1;
}

void TestSystemPrinters::editingChangesThePrinterAtTheIndex()
{
    QFETCH(int, index);
    System system;
    system.loadPrintersSettings(p1AndP10());
    // A copy of the neighbour, taken before the edit and compared with it afterwards, shows that
    // only one entry was touched.
    const QJsonObject p10Before = system.printers()->m_items.at(1)->toJson();
    QSignalSpy changed(system.printers()->m_items.at(0).data(), &Printer::sigPrinterChanged);

    LogCapture log;
    // The first argument is the address the entry has now and the third is the new one. Both are
    // needed because the address itself may be changed by the edit.
    system.addPrinter(QStringLiteral("socket://10.0.0.5"), QStringLiteral("P1"), QStringLiteral("socket://10.0.0.6"),
        9101, 100, 50, 203, QStringLiteral("Continuous"), false, index);
    QVERIFY(!log.contains(QStringLiteral("Cannot add printer")));
    QVERIFY(changed.count() > 0);

    const Printer &p1 = *system.printers()->m_items.at(0);
    QCOMPARE(p1.address(), QStringLiteral("socket://10.0.0.6"));
    QCOMPARE(p1.domain(), QStringLiteral("//10.0.0.6"));
    QCOMPARE(p1.port(), 9101);
    QCOMPARE(p1.dpi(), 203);
    // The millimetres become dots at the new resolution.
    QCOMPARE(p1.widthDots(), 799);
    QCOMPARE(p1.heightDots(), 399);
    QCOMPARE(p1.tracking(), QStringLiteral("Continuous"));
    QCOMPARE(system.printers()->m_items.at(1)->toJson(), p10Before);
    QCOMPARE(system.printers()->length(), 2);
}

// Each row describes a dialog whose printer no longer matches the list: an index that now points
// to another address, a partial address, an index beyond the two entries, and an index into a
// detected list that was never filled.
void TestSystemPrinters::editingAStalePrinterChangesNothing_data()
{
    QTest::addColumn<QString>("originalAddress");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("install");
    QTest::newRow("address contained in another") << "socket://10.0.0.5" << 1 << false;
    QTest::newRow("part of an address") << "10.0.0.5" << -1 << false;
    QTest::newRow("index past the list") << "socket://10.0.0.5" << 2 << false;
    QTest::newRow("empty detected list") << "socket://10.0.0.5" << 0 << true;
}

void TestSystemPrinters::editingAStalePrinterChangesNothing()
{
    QFETCH(QString, originalAddress);
    QFETCH(int, index);
    QFETCH(bool, install);
    System system;
    system.loadPrintersSettings(p1AndP10());
    const QJsonObject before = system.getPrintersSettings();

    LogCapture log;
    system.addPrinter(originalAddress, QStringLiteral("X"), QStringLiteral("socket://10.0.0.7"), 9100, 100, 50, 300,
        QStringLiteral("Web"), install, index);
    // The refusal has to leave one error in the log, and the complete settings are compared so
    // that a partial change, such as only the name, would be noticed too.
    QCOMPARE(log.count(QStringLiteral("ERROR: Cannot add printer")), 1);
    QCOMPARE(system.getPrintersSettings(), before);
}

void TestSystemPrinters::installNewPrinter()
{
    System system;
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.installNewPrinter(QStringLiteral("P1"), QStringLiteral("socket://10.0.0.5"), 9100);
    QCOMPARE(changed.count(), 1);
    // A printer installed by name, address and port has no size or resolution yet, so these are 0.
    // The protocol "socket" is taken from the address, and the port is stored in its own key.
    QCOMPARE(system.getPrintersSettings().value("list").toArray(),
        (QJsonArray { printerJson("P1", "socket://10.0.0.5", 9100, 0, 0, 0) }));
}

void TestSystemPrinters::printerAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("socket ip") << "socket://10.0.0.5" << true;
    QTest::newRow("socket ip and port") << "socket://10.0.0.5:9100" << true;
    QTest::newRow("socket host name") << "socket://zebra-01.plant.local" << true;
    QTest::newRow("usb device") << "usb://Zebra/ZD420?serial=D4J1" << true;
    QTest::newRow("ipp path") << "ipp://192.168.1.20/ipp/print" << true;
    QTest::newRow("no protocol") << "Zebra_ZD420" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("line break") << "socket://10.0.0.5\nconfdir /x" << false;
    QTest::newRow("blank") << "socket://10.0.0.5 9100" << false;
    // The strict rule is about the socket protocol, where nothing but a host and a port may
    // follow. The ipp row above is accepted with its path.
    QTest::newRow("socket path") << "socket://10.0.0.5/../x" << false;
    QTest::newRow("socket empty host") << "socket://" << false;
    QTest::newRow("socket leading dash") << "socket://-x" << false;
    // A protocol may not begin with a digit. An address with no protocol at all is accepted, as
    // the row "no protocol" shows.
    QTest::newRow("bad protocol") << "1x://host" << false;
}

// Checks the rule itself and then that it is applied at both entrances: when a printer is
// installed and when an existing one is edited.
void TestSystemPrinters::printerAddresses()
{
    QFETCH(QString, address);
    System system;
    QTEST(system.isValidPrinterAddress(address), "valid");

    LogCapture log;
    system.installNewPrinter(QStringLiteral("P"), address, 9100);
    QFETCH(bool, valid);
    QCOMPARE(system.listKnownPrinterNames().size(), valid ? 1 : 0);
    if (!valid) {
        QCOMPARE(log.count(QStringLiteral("Cannot install printer")), 1);
        return;
    }
    // An edit to an invalid address is refused as well.
    system.addPrinter(address, QStringLiteral("P"), QStringLiteral("socket://10.0.0.5\n"), 9100, 100, 50, 300,
        QStringLiteral("Web"), false, 0);
    QCOMPARE(log.count(QStringLiteral("ERROR: Cannot add printer")), 1);
    // The address is still the one from the installation, so the refusal came before anything was
    // written.
    QCOMPARE(system.printers()->m_items.at(0)->address(), address);
}

void TestSystemPrinters::deletePrinter_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("first") << 0 << QStringList { "P10" };
    QTest::newRow("last") << 1 << QStringList { "P1" };
    // Both limits are tried: -1 lies just before the list and 2, the number of entries, just
    // behind it. Each must be refused without removing a neighbour.
    QTest::newRow("-1") << -1 << QStringList { "P1", "P10" };
    QTest::newRow("count") << 2 << QStringList { "P1", "P10" };
}

void TestSystemPrinters::deletePrinter()
{
    QFETCH(int, index);
    QFETCH(QStringList, names);
    System system;
    system.loadPrintersSettings(p1AndP10());
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    LogCapture log;
    system.deletePrinter(index);
    QCOMPARE(system.listKnownPrinterNames(), names);
    // Two printers are loaded, so one remaining name means that the row expects a removal. A
    // removal gives one signal and no error, a refusal one error and no signal.
    const bool removed = names.size() == 1;
    QCOMPARE(changed.count(), removed ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("ERROR: printer index is incorrect")), removed ? 0 : 1);
}

void TestSystemPrinters::names()
{
    System system;
    // This list begins with an empty name even when no printer is installed, which leaves a choice
    // of "no printer" at index 0. An index into it is therefore one higher than the index of the
    // printer; the list of known names has no such entry.
    QCOMPARE(system.listPrinterNames(), QStringList { QString() });
    QCOMPARE(system.listKnownPrinterNames(), QStringList());
    system.loadPrintersSettings(p1AndP10());
    QCOMPARE(system.listPrinterNames(), (QStringList { "", "P1", "P10" }));
    QCOMPARE(system.listKnownPrinterNames(), (QStringList { "P1", "P10" }));
}

// The rows name a method in text form, and the test below turns that into a call. The index in the
// message tells which slot was empty, so it changes if the set-up of the lists changes.
void TestSystemPrinters::emptySlotsAreSkipped_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("known names") << "listKnownPrinterNames" << QVariant(QStringList { "P1", "P10" })
                                 << "System::listKnownPrinterNames: Printer pointer is null";
    QTest::newRow("installed parameters")
        << "getInstalledPrinterParameters" << QVariant("socket://10.0.0.50")
        << "System::getInstalledPrinterParameters: Printer pointer is null at index 1";
    QTest::newRow("detected at index") << "getPrinterFromIndex" << QVariant(QString())
                                       << "System::getPrinterFromIndex: Printer pointer is null at index 0";
    QTest::newRow("detected by address") << "getPrinterFromAddress" << QVariant("socket://10.0.0.50")
                                         << "System::getPrinterFromAddress: Printer pointer is null at index 0";
}

void TestSystemPrinters::emptySlotsAreSkipped()
{
    QFETCH(QString, call);
    System system;
    system.loadPrintersSettings(p1AndP10());
    // The installed list becomes P1, an empty slot, P10. The search for "P10" has to step over
    // index 1 to reach its target. The detected list begins with the empty slot for the same
    // reason.
    system.printers()->m_items.insert(1, QSharedPointer<Printer>());
    system.netPrinters()->setItems({ QSharedPointer<Printer>(),
        QSharedPointer<Printer>::create(QString(), QStringLiteral("socket://10.0.0.50"), 0) });

    LogCapture log;
    QVariant result;
    if (call == QLatin1String("listKnownPrinterNames"))
        result = system.listKnownPrinterNames();
    else if (call == QLatin1String("getInstalledPrinterParameters"))
        result = system.getInstalledPrinterParameters(QStringLiteral("P10")).value("address");
    else if (call == QLatin1String("getPrinterFromIndex"))
        result = system.getPrinterFromIndex(0).value("address", QString());
    else
        result = system.getPrinterFromAddress(QStringLiteral("10.0.0.5")).value("address");
    QTEST(result, "result");
    QFETCH(QString, message);
    // Exactly one message is expected. The search for installed parameters prefers exact names
    // over contained ones, and it must not report the same slot twice on the way.
    QCOMPARE(log.count(message), 1);
}

// "Zebra2" stands first in the list and contains "Zebra", so the first row fails if the search
// stops at the first name that contains the text. With "ebra" no exact name exists and the first
// match, 1000 dots wide, is the answer.
void TestSystemPrinters::installedParametersPreferTheExactName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::newRow("exact name after a longer one") << "Zebra" << 807;
    QTest::newRow("exact longer name") << "Zebra2" << 1000;
    QTest::newRow("contained only") << "ebra" << 1000;
    // An empty text is contained in each name, so the first installed printer is returned.
    QTest::newRow("empty gives the first") << "" << 1000;
    // The width -1 is a marker for the test below: no printer is expected and the returned map
    // must be empty.
    QTest::newRow("unknown") << "Canon" << -1;
}

void TestSystemPrinters::installedParametersPreferTheExactName()
{
    QFETCH(QString, name);
    System system;
    system.loadPrintersSettings(configurationWith({ printerJson("Zebra2", "usb://Zebra2", 0, 1000, 600, 203),
        printerJson("Zebra", "usb://Zebra", 0, 807, 1215, 203) }));
    const QVariantMap parameters = system.getInstalledPrinterParameters(name);
    QFETCH(int, width);
    if (width < 0) {
        QVERIFY(parameters.isEmpty());
        return;
    }
    QCOMPARE(parameters.value("width").toInt(), width);
    // A QVariantMap keeps its keys sorted, so the expected names have to stand in alphabetical
    // order here.
    QCOMPARE(parameters.keys(), (QStringList { "address", "dpi", "height", "port", "protocol", "width" }));
}

void TestSystemPrinters::detectedQueries()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lpinfo", "network socket://10.0.0.50\nnetwork socket://10.0.0.5\n"));
    QVERIFY(commands.install());
    System system;
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&system] { return !system.isPrinterDetectionRunning(); }));

    const QVariantMap second { { "address", "socket://10.0.0.5" }, { "protocol", "socket" }, { "port", 0 } };
    QCOMPARE(system.getPrinterFromIndex(1), second);
    // An index outside the two detected printers gives an empty map. Callers can tell that nothing
    // was found by testing for emptiness.
    QVERIFY(system.getPrinterFromIndex(2).isEmpty());
    QVERIFY(system.getPrinterFromIndex(-1).isEmpty());
    QCOMPARE(system.getPrinterFromAddress(QStringLiteral("")).value("address").toString(),
        QStringLiteral("socket://10.0.0.50"));
    QCOMPARE(system.getPrinterFromAddress(QStringLiteral("10.0.0.5")).value("address").toString(),
        QStringLiteral("socket://10.0.0.50"));
    QVERIFY(system.getPrinterFromAddress(QStringLiteral("10.0.0.6")).isEmpty());
}

// Test page -----------------------------------------------------------------

void TestSystemPrinters::testPageGeometry_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("lineStep");
    QTest::addColumn<QList<int>>("baselines");
    // 5 mm lines: 59 pixels at 300 dpi, 118 at 600; never under 20.
    QTest::newRow("300 dpi") << 300 << 59 << 88 << QList<int> { 118, 206, 294, 382, 470 };
    QTest::newRow("600 dpi") << 600 << 118 << 177 << QList<int> { 236, 413, 590, 767, 944 };
    // This row fixes the rounding. 5 mm at 167 dpi is 32.87 pixels and gives 33, so the pixel size
    // is rounded to nearest, while the step of 49.5 is cut to 49.
    QTest::newRow("167 dpi") << 167 << 33 << 49 << QList<int> { 66, 115, 164, 213, 262 };
    // 5 mm would be just 14 pixels here, so the lower limit of 20 applies. A resolution of 0 ends
    // at the same limit and still gives a usable layout.
    QTest::newRow("72 dpi") << 72 << 20 << 30 << QList<int> { 40, 70, 100, 130, 160 };
    QTest::newRow("0 dpi") << 0 << 20 << 30 << QList<int> { 40, 70, 100, 130, 160 };
}

void TestSystemPrinters::testPageGeometry()
{
    QFETCH(int, dpi);
    const TestPageGeometry geometry = TestPageGeometry::forDpi(dpi);
    QTEST(geometry.pixelSize, "pixelSize");
    QTEST(geometry.lineStep, "lineStep");
    QTEST(geometry.baselines, "baselines");
}

void TestSystemPrinters::testPageOnAPdfPrinter()
{
    // The page can be read back only with this tool, so a machine without it skips the test
    // instead of failing.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    System system;
    system.loadPrintersSettings(p1AndP10());
    const QString pdf = m_station.filePath(QStringLiteral("test-page.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Redirects the test page from a real queue to a printer object held by the test, here one
    // that writes a PDF file.
    system.setTestPagePrinter(&printer);
    system.testPrinterByName(QStringLiteral("P1"));

    QProcess reader;
    reader.start(pdftotext, { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    QStringList lines;
    // Blank lines depend on the layout of the page, and pdftotext ends a page with a form feed.
    // Trimming and dropping what is then empty leaves only the printed text to compare.
    for (const QString &line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    QCOMPARE(lines,
        (QStringList { "Test page :", "Printer name: P1", "Printer adress: socket://10.0.0.5", "Printer port: 9100",
            "Dimensions: 100x50 mm (300 DPI)" }));
    // The resolution and the page size were not set on this QPrinter by the test, so they must
    // have come from the entry P1. The size is compared with a tolerance of 1 mm because the way
    // back from 1181 and 590 dots is not exact.
    QCOMPARE(printer.resolution(), 300);
    const QSizeF page = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    QVERIFY2(qAbs(page.width() - 100) < 1 && qAbs(page.height() - 50) < 1, qPrintable(QString::number(page.width())));
}

void TestSystemPrinters::testPageOfAnUnknownPrinterPrintsNothing()
{
    System system;
    system.loadPrintersSettings(p1AndP10());
    const QString pdf = m_station.filePath(QStringLiteral("unknown.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    system.setTestPagePrinter(&printer);
    // Names are not matched by containment here.
    system.testPrinterByName(QStringLiteral("P"));
    system.testPrinterByName(QString());
    // Opening the printer for painting would already create the file, so its absence shows that
    // painting never began.
    QVERIFY(!QFile::exists(pdf));
}

void TestSystemPrinters::testPageThatCannotBeginPainting()
{
    System system;
    system.loadPrintersSettings(p1AndP10());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the PDF file cannot be opened and beginning to paint fails.
    // The method has to report that with the printer's name.
    printer.setOutputFileName(m_station.filePath(QStringLiteral("no-such-folder/page.pdf")));
    system.setTestPagePrinter(&printer);
    LogCapture log;
    system.testPrinterByName(QStringLiteral("P10"));
    QCOMPARE(log.count(QStringLiteral("System::testPrinterByName: Failed to begin painting on printer P10")), 1);
}

// Printing ------------------------------------------------------------------

void TestSystemPrinters::spooledPrinterGetsTheFileThroughLp()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(commands.add("lp", "request id is P1-1 (1 file(s))\n"));
    QVERIFY(commands.install());
    // The blank in the file name is deliberate: if the command line were put together as one text,
    // the name would reach lp as two arguments.
    const QString file = m_station.writeFile(QStringLiteral("label one.prn"), "^XA^FDHello^FS^XZ");

    System system;
    system.loadPrintersSettings(p1AndP10());
    LogCapture log;
    system.printFile(QStringLiteral("P1"), file);
    QVERIFY(waitUntil([&log] { return log.contains(QStringLiteral("to printer P1")); }));
    // Each a single argument, the job titled with the file's name.
    QCOMPARE(commands.calls("lp"), (QList<QStringList> { { "-d", "P1", "-t", "label one.prn", "--", file } }));
    // Another name prints nowhere, and neither does a missing file name.
    system.printFile(QStringLiteral("P"), file);
    system.printFile(QStringLiteral("P1"), QString());
    QCOMPARE(log.count(QStringLiteral("no file to print on printer P1")), 1);
    const QString second = m_station.writeFile(QStringLiteral("label two.prn"), "^XA^XZ");
    system.printFile(QStringLiteral("P1"), second);
    QVERIFY(waitUntil([&log] { return log.count(QStringLiteral("to printer P1")) == 2; }));
    QCOMPARE(commands.calls("lp"),
        (QList<QStringList> { { "-d", "P1", "-t", "label one.prn", "--", file },
            { "-d", "P1", "-t", "label two.prn", "--", second } }));
}

void TestSystemPrinters::spoolerFailureIsLogged()
{
    RecordingCommands commands(m_station, QString::fromLatin1(QTest::currentTestFunction()));
    // The fake lp writes its complaint and ends with code 1, the way a refused job does. The
    // failure arrives later through the log, because printFile does not wait for the process.
    QVERIFY(commands.add("lp", "lp: The printer or class does not exist.\n", 1));
    QVERIFY(commands.install());
    System system;
    system.loadPrintersSettings(p1AndP10());
    LogCapture log;
    system.printFile(QStringLiteral("P10"), m_station.writeFile(QStringLiteral("x.prn"), "x"));
    QVERIFY(waitUntil([&log] { return log.contains(QStringLiteral("on printer P10 failed")); }));
}

// A printer marked as raw gets the file's bytes over its own connection, without lp. The test
// plays the printer and compares what arrived with what was sent.
void TestSystemPrinters::rawPrinterGetsTheBytes()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    bool closed = false;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] { received += socket->readAll(); });
        // Data may still be waiting when the connection ends, so the rest is read once more before
        // the flag is set. The test looks at the bytes only after this flag.
        connect(socket, &QTcpSocket::disconnected, socket, [&closed, &received, socket] {
            received += socket->readAll();
            closed = true;
        });
    });

    QByteArray bytes;
    // The pattern repeats after 251 bytes, a prime number that does not fit the usual buffer
    // sizes: a lost block of 4096 bytes would shift it by 80. It also contains zero bytes, so any
    // handling of the data as text would show.
    for (int i = 0; i < 200000; ++i)
        bytes += char(i % 251);
    const QString file = m_station.writeFile(QStringLiteral("raw.bin"), bytes);
    QJsonObject raw = printerJson("Raw", "socket://127.0.0.1", server.serverPort(), 0, 0, 0);
    raw.insert("isRaw", true);
    System system;
    system.loadPrintersSettings(configurationWith({ raw }));
    QSignalSpy finished(&system, &System::sigRawPrintFinished);
    system.printFile(QStringLiteral("Raw"), file);

    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("Done"));
    // The job may report "Done" before the event loop of the test has read the last bytes, so the
    // end of the connection has to be awaited separately.
    QVERIFY(waitUntil([&closed] { return closed; }));
    QCOMPARE(received.size(), bytes.size());
    // QVERIFY instead of QCOMPARE, so that a difference does not fill the log with binary data.
    // The sizes were already compared above.
    QVERIFY(received == bytes);
}

void TestSystemPrinters::rawPrintToAClosedPortFails()
{
    // A port with no listener.
    const quint16 port = StationTest::freeStationPort();
    // Port 0 means that no free port was found. The test would then check something other than a
    // refused connection.
    QVERIFY(port != 0);
    System system;
    LogCapture log;
    QSignalSpy finished(&system, &System::sigRawPrintFinished);
    system.printRaw(QStringLiteral("socket://127.0.0.1"), port, m_station.writeFile(QStringLiteral("c.bin"), "abc"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("Fail"));
    QVERIFY(log.contains(QStringLiteral("raw print of")));
}

// The connection itself succeeds, because the operating system accepts it into the backlog. The
// failure must therefore come from the time limit on sending, not from connecting.
void TestSystemPrinters::rawPrintToAPrinterThatTakesNothingTimesOut()
{
    // A printer whose connections are never taken from the backlog, so
    // nothing reads them: far more bytes than the loopback buffers hold
    // can never all be taken.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Without this, the event loop that runs during the wait would accept the connection, and its
    // socket would read the data into memory without limit, so the print would succeed.
    server.pauseAccepting();
    const QString file = m_station.writeFile(QStringLiteral("big.bin"), QByteArray(64 * 1024 * 1024, 'x'));
    System system;
    // The limit is 300 ms to keep the test short. The 60 seconds of the wait below are only a
    // bound for a slow machine.
    system.setRawPrintTimeout(300);
    LogCapture log;
    QSignalSpy finished(&system, &System::sigRawPrintFinished);
    system.printRaw(QStringLiteral("socket://127.0.0.1"), server.serverPort(), file);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("Fail"));
    QVERIFY(log.contains(QStringLiteral("PrintJob: sending to 127.0.0.1")));
}

void TestSystemPrinters::systemGoingAwayWhileARawPrintRuns()
{
    // The owner is destroyed while its job sends to a printer that reads
    // nothing: it waits for the job (bounded by the time-out) instead of
    // leaving a running thread behind, so the job has ended and said why.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString file = m_station.writeFile(QStringLiteral("big2.bin"), QByteArray(64 * 1024 * 1024, 'y'));
    // The log capture is created before the system and so outlives it. The message is written
    // while the system is being destroyed and would be lost otherwise.
    LogCapture log;
    auto system = std::make_unique<System>();
    system->setRawPrintTimeout(3000);
    system->printRaw(QStringLiteral("socket://127.0.0.1"), server.serverPort(), file);
    // Shows that the job has connected before its owner is destroyed. No event loop runs after
    // this line, so the accepted connection stays unread and sending stalls.
    QVERIFY(server.waitForNewConnection(60000));
    // This call blocks until the job has ended, which is why the log can be checked on the next
    // line without waiting.
    system.reset();
    QVERIFY(log.contains(QStringLiteral("ERROR: PrintJob:")));
}

void TestSystemPrinters::printJobResults_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("result");
    // No file name is not an error but nothing to do: the result is an empty text. A name whose
    // file does not exist gives "Fail".
    QTest::newRow("no file name") << QString() << QString();
    QTest::newRow("missing file") << m_station.filePath(QStringLiteral("missing.bin")) << "Fail";
}

void TestSystemPrinters::printJobResults()
{
    QFETCH(QString, fileName);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    PrintJob job(QStringLiteral("127.0.0.1"), server.serverPort(), fileName);
    QSignalSpy result(&job, &PrintJob::resultReady);
    job.start();
    QVERIFY(result.wait(30000));
    QTEST(result.first().first().toString(), "result");
    // The result arrives while the thread may still be finishing. It has to be joined before the
    // job goes out of scope, since destroying a running QThread ends the program.
    QVERIFY(job.wait(30000));
    // The printer must not be contacted when there is nothing to send, so the file has to be
    // opened before the connection is made.
    QVERIFY(!server.hasPendingConnections());
}

void TestSystemPrinters::hostOfAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("socket") << "socket://10.0.0.5" << "10.0.0.5";
    QTest::newRow("with port") << "socket://10.0.0.5:9100" << "10.0.0.5";
    QTest::newRow("bare") << "10.0.0.5" << "10.0.0.5";
    QTest::newRow("name with path") << "ipp://printer.local/ipp/print" << "printer.local";
    QTest::newRow("empty") << "" << "";
}

// The raw print needs a bare host to connect to. Protocol, port and path are cut away, an address
// that is already bare passes unchanged, and an empty one stays empty.
void TestSystemPrinters::hostOfAddress()
{
    QFETCH(QString, address);
    QTEST(PrintJob::hostOfAddress(address), "host");
}

namespace {

//! A cupsd of the test's own with the queue "Labels" (cups-pdf, the default), or why the test must skip.
struct PrintServer : StationTest::ReachablePrintServer
{
    // The tests that use it look at two texts of the base in a fixed order: skipReason first,
    // which skips the test, and then failure, which fails it.
    PrintServer()
        : ReachablePrintServer({ QStringLiteral("Labels") }, QStringLiteral("Labels"))
    {
    }
};

// Produces the operator's text for a kind of problem with all other details left at their
// defaults. Comparing with this keeps the tests independent of the wording.
QString problemText(DPrintProblem::Kind kind)
{
    DPrintProblem problem;
    problem.kind = kind;
    return problem.operatorText();
}

// Finds an installed printer by its exact name and steps over empty slots. It returns a null
// pointer when there is none, so a caller has to know that the entry exists, often by waiting for
// it, before using the result.
QSharedPointer<Printer> installed(System &system, const QString &name)
{
    for (const QSharedPointer<Printer> &printer : system.printers()->m_items) {
        if (printer && printer->name() == name)
            return printer;
    }
    return {};
}

} // namespace

void TestSystemPrinters::queuesOfThePrintSystemAreListed()
{
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));
    QVERIFY(print.cups.addPdfQueue(QStringLiteral("Off")));
    // The two queues differ in what is wrong with them. A disabled queue still takes jobs but does
    // not print them; a rejecting one takes no new jobs. The states must not be mixed up, since
    // the operator has to act differently.
    QVERIFY(print.cups.disable(QStringLiteral("Off"), QStringLiteral("cover open")));
    QVERIFY(print.cups.addPdfQueue(QStringLiteral("Closed")));
    QVERIFY(print.cups.reject(QStringLiteral("Closed"), QStringLiteral("no labels today")));

    System system;
    // "Labels" is known to both sides, "Ghost" only to the configuration, and "Off" and "Closed"
    // only to CUPS. This covers each way in which the two lists can differ.
    system.loadPrintersSettings(configurationWith({ printerJson("Labels", "cups-pdf:/", 0, 1181, 590, 300),
        printerJson("Ghost", "socket://10.0.0.9", 9100, 1181, 590, 300) }));
    system.refreshPrintQueues();
    // The refresh runs in the background. "Closed" is not in the loaded configuration, so its
    // appearance shows that the answer has been merged into the list and the states can be read.
    QVERIFY(waitUntil([&] { return installed(system, QStringLiteral("Closed")); }));
    QCOMPARE(installed(system, QStringLiteral("Labels"))->queueState(), QStringLiteral("idle"));
    // An entry without a queue behind it is marked, and told to the label step's printer choice.
    QCOMPARE(installed(system, QStringLiteral("Ghost"))->queueState(), QStringLiteral("missing"));
    QVERIFY(!system.printerHasQueue(QStringLiteral("Ghost")));
    QVERIFY(system.printerHasQueue(QStringLiteral("Labels")));
    // The queues only CUPS had are listed, with their state and reason.
    QCOMPARE(installed(system, QStringLiteral("Off"))->queueState(), QStringLiteral("disabled"));
    QCOMPARE(installed(system, QStringLiteral("Off"))->queueReason(), QStringLiteral("cover open"));
    QCOMPARE(installed(system, QStringLiteral("Closed"))->queueState(), QStringLiteral("rejecting"));
    QCOMPARE(installed(system, QStringLiteral("Closed"))->address(), QStringLiteral("cups-pdf:/"));
    QCOMPARE(system.getDefaultPrinter(), QStringLiteral("Labels"));
    QVERIFY(!system.printSystemError());
}

void TestSystemPrinters::installingCreatesTheQueue()
{
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));

    System system;
    QSignalSpy told(&system, &System::sigPrintSystemMessageChanged);
    // The return value only says that the entry was accepted. Creating the queue goes on in the
    // background, and its outcome arrives as the message awaited on the next line.
    QVERIFY(system.installNewPrinter(QStringLiteral("Made"), QStringLiteral("socket://127.0.0.1"), 9101));
    QVERIFY(waitUntil([&] { return !system.printSystemMessage().isEmpty(); }));
    QVERIFY2(!system.printSystemError(), qPrintable(system.printSystemMessage()));
    QString listing;
    // Asks the print server itself and not the system object, so the check does not rest on the
    // state the program believes in. A new queue has to accept jobs and be enabled, which are two
    // separate settings in CUPS.
    QVERIFY(print.cups.run(QStringLiteral("lpstat"), { QStringLiteral("-a"), QStringLiteral("Made") }, &listing));
    QVERIFY2(listing.startsWith(QStringLiteral("Made accepting requests")), qPrintable(listing));
    QVERIFY(print.cups.run(QStringLiteral("lpstat"), { QStringLiteral("-p"), QStringLiteral("Made") }, &listing));
    QVERIFY2(listing.contains(QStringLiteral("enabled")), qPrintable(listing));
    // The port of the dialog goes into the socket address, which stays as given otherwise.
    QVERIFY(print.cups.run(QStringLiteral("lpstat"), { QStringLiteral("-v"), QStringLiteral("Made") }, &listing));
    QVERIFY2(listing.contains(QStringLiteral("socket://127.0.0.1:9101")), qPrintable(listing));
    // The state is refreshed after the queue was made and may arrive later than the message. The
    // entry itself exists since the installation, so the result can be used without a null check.
    QVERIFY(waitUntil([&] { return installed(system, QStringLiteral("Made"))->queueState() == QLatin1String("idle"); }));

    // A device the print system refuses: the entry stays, marked, and the operator is told why.
    QVERIFY(system.installNewPrinter(QStringLiteral("Odd"), QStringLiteral("bogus://x"), 0));
    // The installation of "Made" left no error, so the flag can only turn true through the refusal
    // of "Odd".
    QVERIFY(waitUntil([&] { return system.printSystemError(); }));
    QVERIFY(installed(system, QStringLiteral("Odd")));
    QVERIFY(waitUntil([&] { return installed(system, QStringLiteral("Odd"))->queueState() == QLatin1String("missing"); }));
}

void TestSystemPrinters::printSystemThatDoesNotAnswerIsSaid()
{
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));

    System system;
    // Shortens the bound after which an unanswered call is given up. It has to stay above the 3000
    // ms checked below, or a call that blocks until the bound could pass unnoticed.
    system.setPrintSystemCallTimeout(4000);
    // A frozen server still exists but gives no answer. That is a harder case than a stopped one,
    // where connecting can fail at once.
    QVERIFY(print.cups.freeze());
    QElapsedTimer clock;
    clock.start();
    system.refreshPrintQueues();
    system.listNetworkPrinters();
    // The window never waits on the print system: the calls return long before its bound.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(waitUntil([&] { return system.printSystemMessage() == problemText(DPrintProblem::NotAnswering); }));
    QVERIFY(system.printSystemError());
    print.cups.thaw();

    // Stopped for good: "Update list" says so too.
    print.cups.kill();
    // The detection begun while the server was frozen has to end first, because a request made
    // during a running one is ignored and the next step would test nothing.
    QVERIFY(waitUntil([&] { return !system.isPrinterDetectionRunning(); }, 60000));
    system.listNetworkPrinters();
    QVERIFY(waitUntil([&] { return !system.isPrinterDetectionRunning(); }, 60000));
    QVERIFY(waitUntil([&] { return system.printSystemMessage() == problemText(DPrintProblem::NotAnswering); }));
}

// Prints the test page through a real queue and measures the document that CUPS received, so the
// size of the text is judged on paper and not by the numbers given to the painter.
void TestSystemPrinters::testPageReadsAtArmsLength()
{
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));

    System system;
    system.loadPrintersSettings(configurationWith({ printerJson("Labels", "cups-pdf:/", 0, 1181, 590, 300) }));
    system.testPrinterByName(QStringLiteral("Labels"));
    // Job 1 is the first job of this server, which was started for this test alone. The title is
    // empty until the job has been printed.
    QVERIFY(waitUntil([&] { return !print.cups.printedTitle(1).isEmpty(); }));
    QCOMPARE(print.cups.printedTitle(1), QStringLiteral("Labels test page"));
    QVERIFY(waitUntil([&] {
        return system.printSystemMessage().contains(QStringLiteral("ConfigurationPrinter_test_page_printed"));
    }));
    QVERIFY(!system.printSystemError());

    // What CUPS received: the five lines, each at least 4 mm high, on the 100 × 50 mm label.
    const DProcessResult boxes = DProcessRunner().run(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), print.cups.receivedDocument(1), QStringLiteral("-") }, 20000);
    const QString html = QString::fromUtf8(boxes.standardOutput);
    QVERIFY2(html.contains(QStringLiteral("Labels")) && html.contains(QStringLiteral("Dimensions:")), qPrintable(html));
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch pageSize = page.match(html);
    QVERIFY(pageSize.hasMatch());
    // 100 mm are 100 * 72 / 25.4 = 283.5 points. The tolerance of 2 points, about 0.7 mm, allows
    // for the rounding to dots.
    QVERIFY(qAbs(pageSize.captured(1).toDouble() - 283.5) < 2);
    const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Test</word>"));
    const QRegularExpressionMatch first = word.match(html);
    QVERIFY2(first.hasMatch(), qPrintable(html));
    // Converts points to millimetres. The limit of 4 mm corresponds to 11.3 points; the nominal
    // line height of 5 mm leaves some room for the font, whose box need not match the requested
    // size exactly.
    const double heightMm = (first.captured(2).toDouble() - first.captured(1).toDouble()) * 25.4 / 72;
    QVERIFY2(heightMm >= 4.0, qPrintable(QString::number(heightMm)));
}

void TestSystemPrinters::spooledFileIsFollowedToItsEnd_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("error");

    // The message is recognised by the identifier it begins with. A waiting job counts as an error
    // for the operator although it may still be printed later.
    QTest::newRow("printed") << "Labels" << "ConfigurationPrinter_file_printed" << false;
    QTest::newRow("refused") << "Closed" << "ConfigurationPrinter_file_not_printed" << true;
    QTest::newRow("waiting") << "Stuck" << "ConfigurationPrinter_file_waiting" << true;
}

// A file printed on a spooled printer is followed as a label or a report
// is: what became of it is said, the print system's words logged.
void TestSystemPrinters::spooledFileIsFollowedToItsEnd()
{
    QFETCH(QString, printer);
    QFETCH(QString, said);
    QFETCH(bool, error);
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));
    QVERIFY(print.cups.addPdfQueue(QStringLiteral("Closed")));
    // The reason given here must come back word for word at the end of the operator's message, as
    // the check for "Closed" below expects.
    QVERIFY(print.cups.reject(QStringLiteral("Closed"), QStringLiteral("no labels today")));
    QVERIFY(print.cups.addSilentQueue(QStringLiteral("Stuck")));
    // Shortens the time after which an unfinished job is reported as waiting to 1000 ms. The same
    // number appears in the log text checked for "Stuck", so both have to be changed together.
    const StationTimings::Override shortWait { { "system.spooledFile.printedWithin", 1000 } };

    QPdfWriter writer(m_station.filePath(QStringLiteral("parts list.pdf")));
    QPainter painter(&writer);
    painter.drawText(QPoint(100, 100), QStringLiteral("Parts"));
    // Ending the painter completes the PDF file. It has to happen before printFile, or lp would be
    // given an unfinished document.
    QVERIFY(painter.end());
    System system;
    // All three rows describe their printer in the same way and differ only in the name, so the
    // different outcomes come from the queue of that name on the server.
    system.loadPrintersSettings(configurationWith({ printerJson(printer, "cups-pdf:/", 0, 1181, 590, 300) }));
    LogCapture log;
    system.printFile(printer, m_station.filePath(QStringLiteral("parts list.pdf")));

    // Waits for this particular text and not just for any message, because a job may pass through
    // other messages before its final one.
    QVERIFY(waitUntil([&] { return system.printSystemMessage().startsWith(said); }));
    QCOMPARE(system.printSystemError(), error);
    QVERIFY2(system.printSystemMessage().contains(QStringLiteral("parts list.pdf")), qPrintable(system.printSystemMessage()));
    if (printer == QLatin1String("Labels")) {
        QCOMPARE(print.cups.printedTitle(1), QStringLiteral("parts list.pdf"));
    } else if (printer == QLatin1String("Closed")) {
        QVERIFY2(system.printSystemMessage().endsWith(QStringLiteral("no labels today")), qPrintable(system.printSystemMessage()));
        QVERIFY(log.contains(QStringLiteral("on printer Closed failed:")));
        QVERIFY(log.contains(QStringLiteral("\"Closed\" is not accepting jobs")));
    } else {
        QVERIFY(log.contains(QStringLiteral("not printed after 1000 ms")));
    }
}

// Supplies main with the application object and event loop that the signals, sockets and painting
// need. The moc file has to be included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TestSystemPrinters)
#include "tst_system_printers.moc"
