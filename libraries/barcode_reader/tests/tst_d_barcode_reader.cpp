/*
 * Runs the barcode reader against a bus relay, a messenger that receives its commands and a
 * pseudo-terminal that plays the scanner, and checks which command a scan becomes and when the
 * port opens and closes. The usual path is to start the reader, record patterns and destinations,
 * answer its subscription with a device path, wait until the open is logged, write bytes to the
 * line and drain it with a sentinel scan. Commands collect in one list in order of arrival, which
 * the tests then compare. Two tests let a DUsbService answer the subscription in place of the
 * scripted peer.
 */
#include <barcode_reader/barcode_reader_worker.h>
#include <barcode_reader/d_barcode_reader.h>
#include <test_support/pseudo_terminal.h>

#include <bus_relay.h>
#include <usb_service/d_usb_device_watcher.h>
#include <test_support/usb_tree/fake_usb_tree.h>
#include <scripted_peer.h>

#include <plugins_management/bus/d_messenger.h>
#include <usb_service/d_usb_service.h>
#include <utilities/usb/d_usb_device.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using StationTest::PseudoTerminal;
using StationTest::BusMessage;
using StationTest::LogCapture;
using StationTest::ScriptedPeer;
using StationTest::waitUntil;

namespace {

// Both the messenger's own id and the destination the tests record, so that the reader's commands
// come back to the bench.
const QUuid c_appId(QStringLiteral("{0b6f5a43-2d1e-4c59-9a31-7f3e1c2d4b60}"));
// The port is opened and closed on the worker's thread, so the tests learn from these log texts
// that it has happened. If the worker's wording changes, the waits time out.
const QString c_connected = QStringLiteral("Barcode reader connected to");
const QString c_disconnected = QStringLiteral("Barcode reader is disconnected");
// Must stay plain text: it has no "%" prefix, and the login pattern wants two capitals followed by
// digits. It therefore comes back through the text destination and cannot be mistaken for a
// command under test.
const QByteArray c_sentinel = "SENTINEL\r\n";

// One command as the messenger's handler got it. The handler's QUuid argument is not kept.
struct SentCommand
{
    QString code;
    QVariantMap data;
};

// Builds the device that a notification carries. A null path leaves devicePaths empty, which is
// how the tests describe a device with no port to open; an empty but non-null string would instead
// give a list holding one empty path. The other fields are fixed, so two devices made here differ
// in their path alone.
DUsbDevice scannerOn(const QString &path)
{
    DUsbDevice device;
    device.serialNumber = QStringLiteral("SN-1");
    device.subsystem = QStringLiteral("tty");
    device.busPath = QStringLiteral("1-1.2");
    device.vendorId = QStringLiteral("0c2e");
    device.productId = QStringLiteral("0400");
    if (!path.isNull())
        device.devicePaths = QStringList{ path };
    return device;
}

// The same map serves as the answer to a subscription and as the data of usbConnect and
// usbDisconnect. With success false it counts as failed even if the device has a path. The orderId
// repeats the 7 under which answerSubscribe() acknowledges and replies.
QVariantMap notification(const DUsbDevice &device, bool success = true)
{
    return { { QStringLiteral("cmd_success"), success },
             { QStringLiteral("orderId"), quint64(7) },
             { QStringLiteral("usbDev"), QVariant::fromValue(device) } };
}

/*!
 * The barcode reader as the station runs it: the real plug-in manager's
 * relay, a messenger playing the application core that configures the
 * reader and collects the commands it sends, and a scripted peer in the
 * USB device service's place. The scanner is a pseudo-terminal.
 */
class ReaderBench : public QObject
{
public:
    //! \a scriptedUsbService false leaves the USB device service's id to a real service.
    explicit ReaderBench(bool scriptedUsbService = true)
        : usbService(scriptedUsbService ? DBarcodeReader::UsbServiceId : QUuid::createUuid())
    {
        // The peer joins the relay in the constructor, while the reader is made later by start(),
        // so the reader's first subscription already has a receiver.
        usbService.connectToRelay();
        app = DMessenger::createAndInitMessenger(QStringLiteral("ApplicationCore"), c_appId);
        app->connectToManager();
        // One handler takes all five codes and fills a single list, so the order of commands can
        // be compared across codes. configure() does not use "duplicate": tests give it to an
        // additional or a refused entry, and its arrival tells that this entry was used.
        for (const QString code : { "setLanguage", "startCommand", "setLogin", "setText", "duplicate" })
            app->declareCommand(code, DMessenger::CommandHandler(this, [this](const QUuid &, const QString &code,
                                                                               const QVariantMap &data) {
                                    received.append({ code, data });
                                }));
    }

    // Ends the reader while the other members still exist. By declaration order alone, received
    // and subscribe would be destroyed before it.
    ~ReaderBench() override { reader.reset(); }

    // Kept apart from the constructor so that a test can first prepare a register and a USB device
    // service. A scan that begins with "%" is a command, and the prefix is taken off before
    // patterns are matched: "%LNG-fr" is reported as "LNG-fr".
    void start() { reader = std::make_unique<DBarcodeReader>(QStringLiteral("%")); }

    void command(const QString &code, const QVariantMap &data) { app->sendACommand(DBarcodeReader::Id, code, data); }

    //! What the application core records at start-up.
    void configure()
    {
        // Named groups become keys of the command's data: "LNG-fr" gives command "LNG" and
        // language "fr". The quantifier {0,2} lets the language be empty and stops it after two
        // characters.
        command(QStringLiteral("RecordCommand"),
                { { "pattern", R"((?<command>LNG)-(?<language>\S{0,2}))" },
                  { "destination", c_appId },
                  { "commandName", "setLanguage" } });
        command(QStringLiteral("RecordCommand"),
                { { "pattern", "(?<command>START)" }, { "destination", c_appId }, { "commandName", "startCommand" } });
        // This pattern is tried on scans without the prefix. commandParameter names the key under
        // which the matched text is sent; "login" is also the key used when it is left out.
        command(QStringLiteral("SetLoginPattern"),
                { { "pattern", R"([A-Z]{2}\d{4,8})" },
                  { "destination", c_appId },
                  { "commandName", "setLogin" },
                  { "commandParameter", "login" } });
        // Takes the scans that are neither command nor login. drain() depends on it, since the
        // sentinel arrives as text.
        command(QStringLiteral("SetTextDestination"), { { "destination", c_appId }, { "commandName", "setText" } });
    }

    //! Waits for the reader's "subscribe" and answers it with \a reply.
    bool answerSubscribe(const QVariantMap &reply)
    {
        // Returns false if no instruction arrives in time, so a caller's QVERIFY stops the test
        // there instead of waiting for a port that will not open.
        const BusMessage instruction = usbService.waitForMessage(IMessenger::Instruction);
        if (!instruction.isValid())
            return false;
        subscribe = instruction;
        // The acknowledgement goes out before the reply and both carry the same number, which ties
        // the reply to this instruction.
        usbService.acknowledgeInstruction(instruction, 7);
        usbService.reply(DBarcodeReader::Id, 7, reply, true);
        return true;
    }

    void notify(const QString &code, const QVariantMap &data)
    {
        // Goes out under the peer's own id. The reader ignores connect and disconnect notices from
        // anyone but the USB device service, so this works only on a bench built with
        // scriptedUsbService true.
        usbService.send(DBarcodeReader::Id, IMessenger::Command, { { "code", code }, { "data", data } });
    }

    //! Waits until the worker has logged its \a count-th successful open.
    bool waitOpened(int count = 1)
    {
        // Counts the opens logged since the bench was made, not since this call. A reopen has to
        // be awaited with 2, because 1 is already met by the first open.
        return waitUntil([&] { return log.count(c_connected) >= count; });
    }

    //! Sends the sentinel scan and waits for it, so that every scan before it has been routed.
    bool drain()
    {
        // The scan before it must be complete. If "AB" were still held without its line end, the
        // sentinel would be joined to it as "ABSENTINEL" and the wait would fail.
        if (!line.write(c_sentinel))
            return false;
        if (!waitUntil([&] {
                return !received.isEmpty()
                       && received.last().data.value("rawData").toString() == QString::fromLatin1(c_sentinel);
            }))
            return false;
        // Taken out again so that the tests count and compare only their own scans.
        received.removeLast();
        return true;
    }

    // Members are built in this order and destroyed in reverse. The relay is up before the peer
    // and the messenger connect to it and outlives both, and the log records before anything else
    // can write to it.
    StationTest::ScopedBusRelay relay;
    LogCapture log;
    // Belongs to the bench and not to the reader, so it survives an unplug or the end of the
    // reader and its descriptors can still be counted.
    PseudoTerminal line;
    ScriptedPeer usbService;
    QSharedPointer<DMessenger> app;
    std::unique_ptr<DBarcodeReader> reader;
    // Set only by answerSubscribe(), for tests that look into the instruction afterwards.
    BusMessage subscribe;
    // In order of arrival. drain() removes its sentinel from the end, so a test must not read the
    // list by position from the back before draining.
    QList<SentCommand> received;
};

} // namespace

using Writes = QList<QByteArray>;
using Expected = QList<QPair<QString, QVariantMap>>;

// Each test makes a bench of its own, so patterns, subscriptions and open ports are not carried
// from one test to the next.
class TestDBarcodeReader : public QObject
{
    Q_OBJECT

private slots:
    void identityAndDefaults();
    void scansBecomeCommands_data();
    void scansBecomeCommands();
    void everyMatchingPatternSendsItsCommand();
    void loginScanIsRouted_data();
    void loginScanIsRouted();
    void scanWithoutLineEndIsText();
    void refusedConfigurationChangesNothing_data();
    void refusedConfigurationChangesNothing();
    void notificationsOpenAndClosePort();
    void subscriptionWithoutDeviceLeavesPortClosed();
    void portOfTheDeviceUnderDevIsOpened();
    void scannerFoundThroughTheUsbDeviceService();
    void scannerPluggedInWhileTheReaderRuns();
};

void TestDBarcodeReader::identityAndDefaults()
{
    // The ids and timeouts are written out as literals so that a changed constant fails here.
    // Peers on the bus address the endpoints by these ids and would no longer reach them.
    QCOMPARE(DBarcodeReader::Id, QUuid(QStringLiteral("{eca66712-9618-4455-9bdc-7f569f013a9d}")));
    QCOMPARE(DBarcodeReader::UsbServiceId, QUuid(QStringLiteral("{bda37598-42df-4a9a-9786-06da1d4815b6}")));
    QCOMPARE(DBarcodeReader::SubscribeTimeout, 9000);
    QCOMPARE(DBarcodeReader::ThreadStopTimeout, 2000);

    ReaderBench bench;
    bench.start();
    QCOMPARE(bench.reader->objectName(), QStringLiteral("BarcodeReader"));
    // The endpoint announces itself by its name.
    QVERIFY(waitUntil([&] {
        // Other endpoints may greet on the same relay, so the reader's greeting is picked by its
        // source id before the name is compared.
        for (const BusMessage &hello : bench.relay->received(IMessenger::HelloWord))
            if (hello.src == DBarcodeReader::Id)
                return hello.body.value("name").toString() == QStringLiteral("BarcodeReader");
        return false;
    }));
    // The subscription stays unanswered; the test needs only the instruction, to see that the
    // timeout constant is really what goes out on the bus.
    const BusMessage subscribe = bench.usbService.waitForMessage(IMessenger::Instruction);
    QVERIFY(subscribe.isValid());
    QCOMPARE(subscribe.src, DBarcodeReader::Id);
    QCOMPARE(subscribe.body.value("replyTimeout").toInt(), DBarcodeReader::SubscribeTimeout);
}

void TestDBarcodeReader::scansBecomeCommands_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<Expected>("expected");

    // rawData is the scan without its prefix but with CR LF, while param0 is only the matched
    // part. Named groups appear under their names and not also as param1 and param2; the whole map
    // is compared, so an additional key would fail the row.
    const QVariantMap language{ { "rawData", "LNG-fr\r\n" },
                                { "param0", "LNG-fr" },
                                { "command", "LNG" },
                                { "language", "fr" } };
    QTest::newRow("language command") << Writes{ "%LNG-fr\r\n" } << Expected{ { "setLanguage", language } };
    QTest::newRow("split language command is one command")
        << Writes{ "%LNG-", "fr\r\n" } << Expected{ { "setLanguage", language } };
    // The pattern is searched for anywhere in the scan: "RESTART" contains "START", so param0 is
    // "START" while rawData keeps the whole scan.
    QTest::newRow("unanchored pattern")
        << Writes{ "%RESTART\r\n" }
        << Expected{ { "startCommand", { { "rawData", "RESTART\r\n" }, { "param0", "START" }, { "command", "START" } } } };
    // The login value comes without the line end, whereas the text value in the next row keeps it.
    QTest::newRow("login") << Writes{ "AB1234\r\n" }
                           << Expected{ { "setLogin", { { "login", "AB1234" }, { "rawData", "AB1234\r\n" } } } };
    QTest::newRow("lower case is text")
        << Writes{ "ab1234\r\n" } << Expected{ { "setText", { { "text", "ab1234\r\n" }, { "rawData", "ab1234\r\n" } } } };
    // One write holds both scans. They take different routes, login and command, and must still
    // arrive in the order scanned.
    QTest::newRow("joined login and command")
        << Writes{ "AB1234\r\n%LNG-fr\r\n" }
        << Expected{ { "setLogin", { { "login", "AB1234" }, { "rawData", "AB1234\r\n" } } }, { "setLanguage", language } };
    // A prefixed scan that fits no pattern is dropped, not passed on as text. The sentinel shows
    // that it has been handled, so an empty list means that nothing was sent rather than that the
    // test looked too early.
    QTest::newRow("matching no pattern sends nothing") << Writes{ "%NOTHING\r\n" } << Expected{};
    QTest::newRow("garbage is text")
        << Writes{ "\x01\x02?\r\n" }
        << Expected{ { "setText", { { "text", "\x01\x02?\r\n" }, { "rawData", "\x01\x02?\r\n" } } } };
}

void TestDBarcodeReader::scansBecomeCommands()
{
    QFETCH(Writes, writes);
    QFETCH(Expected, expected);

    // Must be set before the reader is made, so that its worker starts with this gap. Ten minutes
    // keep a slow second write in the same scan; with the default of 50 ms, "%LNG-" could be
    // handed over on its own.
    const StationTimings::Override longGap { { BarcodeReader::QuietGapTiming, 600000 } };
    ReaderBench bench;
    QVERIFY(bench.line.isValid());
    bench.start();
    bench.configure();
    // The patterns are sent before the subscription is answered. The port has no path to open
    // until that answer, so no scan can come in ahead of the configuration being sent.
    QVERIFY(bench.answerSubscribe(notification(scannerOn(bench.line.slaveName()))));
    QVERIFY(bench.waitOpened());

    // Nothing here forces the parts into separate reads. The expected commands are the same
    // whether they arrive split or joined.
    for (const QByteArray &part : writes)
        QVERIFY(bench.line.write(part));
    QVERIFY(bench.drain());

    // A failed QCOMPARE leaves the function, so at(i) below is reached only with both lists
    // equally long.
    QCOMPARE(bench.received.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(bench.received.at(i).code, expected.at(i).first);
        QCOMPARE(bench.received.at(i).data, expected.at(i).second);
    }
}

void TestDBarcodeReader::everyMatchingPatternSendsItsCommand()
{
    // Here too a pause must not end the scan early, as both commands have to come from one and the
    // same scan.
    const StationTimings::Override longGap { { BarcodeReader::QuietGapTiming, 600000 } };
    ReaderBench bench;
    bench.start();
    // Recorded first, but its text sorts after the language pattern's, so it is matched second.
    bench.command(QStringLiteral("RecordCommand"),
                  { { "pattern", "L(N)(X)?" }, { "destination", c_appId }, { "commandName", "duplicate" } });
    bench.configure();
    QVERIFY(bench.answerSubscribe(notification(scannerOn(bench.line.slaveName()))));
    QVERIFY(bench.waitOpened());

    QVERIFY(bench.line.write("%LNG-fr\r\n"));
    QVERIFY(bench.drain());
    // One scan gives two commands, because a match does not end the search. The order follows the
    // pattern texts: '(' is 0x28 and comes before 'L', 0x4c.
    QCOMPARE(bench.received.size(), 2);
    QCOMPARE(bench.received.at(0).code, QStringLiteral("setLanguage"));
    QCOMPARE(bench.received.at(1).code, QStringLiteral("duplicate"));
    const QVariantMap unnamed = bench.received.at(1).data;
    // A QVariantMap returns its keys in ascending order, so the expected list is sorted too.
    // param2 is present although its group matched nothing.
    QCOMPARE(unnamed.keys(), (QStringList{ "param0", "param1", "param2", "rawData" }));
    QCOMPARE(unnamed.value("rawData").toString(), QStringLiteral("LNG-fr\r\n"));
    // In "LNG-fr" the pattern L(N)(X)? finds "LN": the first group takes "N", and the optional
    // second finds "G" where it wants "X".
    QCOMPARE(unnamed.value("param0").toString(), QStringLiteral("LN"));
    QCOMPARE(unnamed.value("param1").toString(), QStringLiteral("N"));
    // A group that took no part in the match carries no text.
    QVERIFY(unnamed.value("param2").toString().isEmpty());
}

void TestDBarcodeReader::loginScanIsRouted_data()
{
    QTest::addColumn<QVariantMap>("loginPattern");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariantMap>("data");

    // Leaves out commandParameter, so the first row shows the default key; the badge row adds it
    // to a copy.
    const QVariantMap login{ { "pattern", R"([A-Z]{2}\d{4,8})" },
                             { "destination", c_appId },
                             { "commandName", "setLogin" } };
    const QString scan = QStringLiteral("AB1234\r\n");
    QTest::newRow("no parameter: login")
        << login << "setLogin" << QVariantMap{ { "login", "AB1234" }, { "rawData", scan } };
    // "badge" replaces the key "login" instead of joining it, as the data is compared as a whole.
    QVariantMap badge = login;
    badge.insert("commandParameter", "badge");
    QTest::newRow("named parameter")
        << badge << "setLogin" << QVariantMap{ { "badge", "AB1234" }, { "rawData", scan } };
    // Until a login pattern is accepted, no scan is taken for a login.
    QTest::newRow("no login pattern: plain text")
        << QVariantMap{} << "setText" << QVariantMap{ { "text", scan }, { "rawData", scan } };
}

void TestDBarcodeReader::loginScanIsRouted()
{
    QFETCH(QVariantMap, loginPattern);
    QFETCH(QString, code);
    QFETCH(QVariantMap, data);

    ReaderBench bench;
    bench.start();
    // An empty map means that no SetLoginPattern is sent at all, not that one is sent without
    // content.
    if (!loginPattern.isEmpty())
        bench.command(QStringLiteral("SetLoginPattern"), loginPattern);
    // Sent for each row, even where the scan is a login, because the sentinel needs a text
    // destination to come back.
    bench.command(QStringLiteral("SetTextDestination"), { { "destination", c_appId }, { "commandName", "setText" } });
    QVERIFY(bench.answerSubscribe(notification(scannerOn(bench.line.slaveName()))));
    QVERIFY(bench.waitOpened());

    QVERIFY(bench.line.write("AB1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 1);
    QCOMPARE(bench.received.first().code, code);
    QCOMPARE(bench.received.first().data, data);
}

void TestDBarcodeReader::scanWithoutLineEndIsText()
{
    // A login must end with CR LF; the same characters from a scanner without
    // a suffix are plain text, handed over once the line has gone quiet.
    ReaderBench bench;
    // The quiet gap is not overridden here: the default has to run out for the scan to be handed
    // over.
    bench.start();
    bench.configure();
    QVERIFY(bench.answerSubscribe(notification(scannerOn(bench.line.slaveName()))));
    QVERIFY(bench.waitOpened());

    // Not followed by drain(): a sentinel written at once would be joined to these bytes and give
    // them the line end that this test must do without.
    QVERIFY(bench.line.write("AB1234"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.received.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(bench.received.first().code, QStringLiteral("setText"));
    // Both values are equal to the bytes written; no line end is added to a scan that the gap has
    // ended.
    QCOMPARE(bench.received.first().data,
             (QVariantMap{ { "text", QStringLiteral("AB1234") }, { "rawData", QStringLiteral("AB1234") } }));
}

void TestDBarcodeReader::refusedConfigurationChangesNothing_data()
{
    // A row holds one faulty setting, the errors it must log and a scan whose route shows that the
    // good setting made before it still holds. Where the faulty one names "duplicate", taking it
    // over would send the scan there.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QStringList>("logLines");
    QTest::addColumn<QByteArray>("scan");
    QTest::addColumn<QString>("routedTo");

    QTest::newRow("empty record") << "RecordCommand" << QVariantMap{}
                                  << QStringList{ "ERROR: data received is empty" } << QByteArray("%START\r\n")
                                  << "startCommand";
    QTest::newRow("record without pattern")
        << "RecordCommand" << QVariantMap{ { "destination", c_appId }, { "commandName", "duplicate" } }
        << QStringList{ "ERROR: data received does not contain pattern" } << QByteArray("%START\r\n")
        << "startCommand";
    // Patterns are told apart by their text. The second entry does not replace the first, so the
    // scan goes to "startCommand" once and "duplicate" gets nothing.
    QTest::newRow("same pattern again")
        << "RecordCommand"
        << QVariantMap{ { "pattern", "(?<command>START)" }, { "destination", c_appId }, { "commandName", "duplicate" } }
        << QStringList{ "ERROR: Barcode command already exist" } << QByteArray("%START\r\n") << "startCommand";
    // The quoted part is the regular expression engine's own message, so an engine that words it
    // differently fails this row even though the pattern is still refused.
    QTest::newRow("login pattern with an unclosed bracket")
        << "SetLoginPattern"
        << QVariantMap{ { "pattern", "[A-Z" }, { "destination", c_appId }, { "commandName", "duplicate" } }
        << QStringList{ "ERROR: data received does not contain a valid pattern : \"missing terminating ] for "
                        "character class\"" }
        << QByteArray("AB1234\r\n") << "setLogin";
    // The check does not stop at the first missing key. All three are reported, in the order
    // pattern, destination, commandName, and the test compares that order.
    QTest::newRow("login without pattern, destination and name")
        << "SetLoginPattern" << QVariantMap{ { "commandParameter", "user" } }
        << QStringList{ "ERROR: data received does not contain pattern",
                        "ERROR: data received does not contain destination",
                        "ERROR: data received does not contain commandName" }
        << QByteArray("AB1234\r\n") << "setLogin";
    // A key that is present but empty is reported differently from a missing one, and "x" is
    // reported as no valid UUID in the same pass.
    QTest::newRow("login with an empty pattern and a bad destination")
        << "SetLoginPattern" << QVariantMap{ { "pattern", "" }, { "destination", "x" }, { "commandName", "duplicate" } }
        << QStringList{ "ERROR: data received contains an empty pattern",
                        "ERROR: data received does not contain a valid destination UUID" }
        << QByteArray("AB1234\r\n") << "setLogin";
    QTest::newRow("text destination that is no UUID")
        << "SetTextDestination" << QVariantMap{ { "destination", "not-a-uuid" }, { "commandName", "duplicate" } }
        << QStringList{ "ERROR: data received does not contain a valid destination UUID" }
        << QByteArray("ab1234\r\n") << "setText";
    QTest::newRow("text destination without either key")
        << "SetTextDestination" << QVariantMap{ { "other", 1 } }
        << QStringList{ "ERROR: data received does not contain destination",
                        "ERROR: data received does not contain commandName" }
        << QByteArray("ab1234\r\n") << "setText";
    // An empty name is refused as invalid, while the row above reports an absent one as not
    // contained.
    QTest::newRow("text destination with an empty name")
        << "SetTextDestination" << QVariantMap{ { "destination", c_appId }, { "commandName", "" } }
        << QStringList{ "ERROR: data received does not contain a valid commandName" } << QByteArray("ab1234\r\n")
        << "setText";
}

void TestDBarcodeReader::refusedConfigurationChangesNothing()
{
    QFETCH(QString, code);
    QFETCH(QVariantMap, data);
    QFETCH(QStringList, logLines);
    QFETCH(QByteArray, scan);
    QFETCH(QString, routedTo);

    ReaderBench bench;
    bench.start();
    bench.configure();
    // Sent after configure(), so that it meets settings already made. Sent first, it could not
    // show that they survive.
    bench.command(code, data);
    QVERIFY(bench.answerSubscribe(notification(scannerOn(bench.line.slaveName()))));
    QVERIFY(bench.waitOpened());

    QVERIFY(bench.line.write(scan));
    QVERIFY(bench.drain());
    // Exactly one command: a second would mean that the refused entry had been recorded beside the
    // good one.
    QCOMPARE(bench.received.size(), 1);
    QCOMPARE(bench.received.first().code, routedTo);

    QStringList errors;
    // Only lines of critical type are kept, in the order logged. The complete list is compared, so
    // one error too many fails as well as one too few.
    for (const LogCapture::Line &line : bench.log.linesContaining(QStringLiteral("ERROR: ")))
        if (line.type == QtCriticalMsg)
            errors.append(line.message());
    QCOMPARE(errors, logLines);
}

void TestDBarcodeReader::notificationsOpenAndClosePort()
{
    ReaderBench bench;
    bench.start();
    bench.configure();
    // The spies are attached before the subscription is answered. The reader knows no device path
    // until then, so they cannot miss an open.
    QSignalSpy connected(bench.reader.get(), &DBarcodeReader::sigReaderConnected);
    QSignalSpy disconnected(bench.reader.get(), &DBarcodeReader::sigReaderDisconnected);

    // The subscription goes to the USB device service with the worker's hints.
    QVERIFY(bench.answerSubscribe(notification(scannerOn(QString()), false)));
    // The instruction stored by answerSubscribe() is read here; its answer was a failure without a
    // path, so the port is still closed.
    QCOMPARE(bench.subscribe.body.value("commandName").toString(), QStringLiteral("subscribe"));
    QCOMPARE(bench.subscribe.body.value("replyTimeout").toInt(), 9000);
    const QVariantMap params = bench.subscribe.body.value("instructionParameters").toMap();
    QCOMPARE(params.value("hintList").value<QList<DUsbDevice>>().size(), 4);

    // Neither a device without a path nor a failed notification opens anything.
    bench.notify(QStringLiteral("usbConnect"), notification(scannerOn(QString())));
    bench.notify(QStringLiteral("usbConnect"), notification(scannerOn(bench.line.slaveName()), false));
    bench.notify(QStringLiteral("usbConnect"), notification(scannerOn(bench.line.slaveName())));
    // The three notices are handled in the order sent. Once the last has opened the port, the two
    // before it are done, and a single signal shows that they opened nothing.
    QVERIFY(bench.waitOpened(1));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected.first().first().toString(), bench.line.slaveName());
    // The port is read on the reader's own thread.
    QVERIFY(bench.log.linesContaining(c_connected).constFirst().text.contains(QStringLiteral("BarcodeReaderThread")));

    QVERIFY(bench.line.write("%LNG-fr\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 1);
    QCOMPARE(bench.received.first().code, QStringLiteral("setLanguage"));

    // Another device unplugged, or a notice sent by anyone but the service:
    // the scanner's port stays open and goes on reading.
    bench.notify(QStringLiteral("usbDisconnect"), notification(scannerOn(QStringLiteral("/dev/other"))));
    // Has an id of its own, while its notices carry the scanner's real path. Only the sender is
    // wrong, so only the sender can be the reason to ignore them.
    ScriptedPeer forger;
    QVERIFY(forger.connectToRelay());
    forger.send(DBarcodeReader::Id, IMessenger::Command,
                { { "code", "usbDisconnect" }, { "data", notification(scannerOn(bench.line.slaveName())) } });
    forger.send(DBarcodeReader::Id, IMessenger::Command,
                { { "code", "usbConnect" }, { "data", notification(scannerOn(bench.line.slaveName())) } });
    // Both notices must have been seen and ignored before the next scan is written. Otherwise the
    // scan might be read ahead of them and prove nothing.
    QVERIFY(waitUntil([&] { return bench.log.count(QStringLiteral("ignored from")) == 2; }));
    QVERIFY(bench.line.write("%START\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 2);
    QCOMPARE(disconnected.size(), 0);
    QCOMPARE(connected.size(), 1);
    // Drops the START command, leaving the language command alone, so the count of 2 at the end
    // stands for language and login.
    bench.received.removeLast();

    // The scanner unplugged: its port closes.
    bench.notify(QStringLiteral("usbDisconnect"), notification(scannerOn(bench.line.slaveName())));
    // The signal alone would only show that the close was asked for; the log line comes from the
    // worker.
    QVERIFY(waitUntil([&] { return bench.log.count(c_disconnected) == 1; }));
    QCOMPARE(disconnected.size(), 1);
    QVERIFY(bench.log.linesContaining(c_disconnected).constFirst().text.contains(QStringLiteral("VERBOSE:")));

    // Gone for good changes nothing; plugged in again, the port reopens.
    bench.notify(QStringLiteral("usbPermanentDisconnect"), notification(scannerOn(bench.line.slaveName())));
    bench.notify(QStringLiteral("usbConnect"), notification(scannerOn(bench.line.slaveName())));
    QVERIFY(bench.waitOpened(2));
    // One open more and no further close: the permanent disconnect sent before the reconnect
    // caused neither signal.
    QCOMPARE(connected.size(), 2);
    QCOMPARE(disconnected.size(), 1);
    QVERIFY(bench.line.write("AB1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 2);
    QCOMPARE(bench.received.last().code, QStringLiteral("setLogin"));
    QCOMPARE(bench.received.last().data.value("login").toString(), QStringLiteral("AB1234"));
}

void TestDBarcodeReader::subscriptionWithoutDeviceLeavesPortClosed()
{
    ReaderBench bench;
    bench.start();
    QSignalSpy connected(bench.reader.get(), &DBarcodeReader::sigReaderConnected);
    QVariantMap reply = notification(scannerOn(QString()));
    // Replaces the boolean by the integer 0, which the reader must also take as a failure. The
    // device has no path either.
    reply.insert(QStringLiteral("cmd_success"), 0);
    QVERIFY(bench.answerSubscribe(reply));
    // A notification sent after the reply is handled after it.
    bench.notify(QStringLiteral("usbConnect"), notification(scannerOn(bench.line.slaveName())));
    QVERIFY(bench.waitOpened());
    // The one open belongs to the notification, so the reply before it opened nothing.
    QCOMPARE(connected.size(), 1);
    QCOMPARE(bench.log.count(QStringLiteral("Failure to stop")), 0);
    // The worker's port is open next to the pair's own descriptor.
    QCOMPARE(bench.line.slaveDescriptors(), 2);
    // Destroys the reader while the bench lives on, so that its log and the pseudo-terminal can be
    // examined afterwards.
    bench.reader.reset();
    QCOMPARE(bench.log.count(QStringLiteral("ERROR: Failure to stop the BarcodeReader Thread")), 0);
    // The worker went with its thread and closed the port.
    QCOMPARE(bench.line.slaveDescriptors(), 1);
}

void TestDBarcodeReader::portOfTheDeviceUnderDevIsOpened()
{
    ReaderBench bench;
    bench.start();
    bench.configure();
    DUsbDevice device = scannerOn(bench.line.slaveName());
    // The terminal's path is now second in the list. A reader that took the first path would try
    // the /sys entry and never log a successful open.
    device.devicePaths.prepend(QStringLiteral("/sys/devices/pci0000:00/usb1/1-1.3"));
    QVERIFY(bench.answerSubscribe(notification(device)));
    QVERIFY(bench.waitOpened());
    QVERIFY(bench.line.write("ab1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 1);
    QCOMPARE(bench.received.first().code, QStringLiteral("setText"));
}

void TestDBarcodeReader::scannerFoundThroughTheUsbDeviceService()
{
    // With false the scripted peer gets a random id, which leaves the service's id free for the
    // DUsbService created below.
    ReaderBench bench(false);
    QTemporaryDir configuration;
    QVERIFY(configuration.isValid());
    const QString registerPath = configuration.filePath(QStringLiteral("usb-register.csv"));
    QFile registerFile(registerPath);
    QVERIFY(registerFile.open(QIODevice::WriteOnly));
    registerFile.write("\"1-1.2\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB9\"\n");
    // The only row that fits the reader's hints: subsystem "tty" with product id 0400. The first
    // row is a "tty" with another product id, and the third differs in both. Of the two paths
    // listed here, the one under /dev has to be opened.
    registerFile.write("\"1-1.3\",\"0c2e\",\"0400\",\"S1\",\"tty\",\"/sys/devices/1-1.3\",\""
                       + bench.line.slaveName().toUtf8() + "\"\n");
    registerFile.write("\"1-1.4\",\"0d8c\",\"0014\",\"C1\",\"sound\",\"/dev/snd/pcmC1D0p\"\n");
    // Closing writes out the buffered rows before the service is given the path.
    registerFile.close();
    QObject owner;
    // The QPointer only observes the service and does not keep it alive; it turns null if the
    // service is destroyed, which the check below would catch.
    const QPointer<DUsbService> service = DUsbService::initService(registerPath, &owner);
    QVERIFY(service && service->hasEndpoint());

    // Started only after the service has its endpoint, so that the subscription has someone to
    // answer it. No answerSubscribe() follows, since the service replies by itself.
    bench.start();
    bench.configure();
    QVERIFY(bench.waitOpened());
    QVERIFY(bench.log.linesContaining(c_connected).constFirst().text.contains(bench.line.slaveName()));
    QVERIFY(bench.line.write("%LNG-fr\r\nAB1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 2);
    QCOMPARE(bench.received.at(0).code, QStringLiteral("setLanguage"));
    QCOMPARE(bench.received.at(0).data.value("language").toString(), QStringLiteral("fr"));
    QCOMPARE(bench.received.at(1).code, QStringLiteral("setLogin"));

    // Another client reserves the scanner: the reader is told it is gone for
    // good, which it takes without closing the port.
    DUsbDevice hint;
    // Names the same subsystem and product id as the register's scanner row, so the reservation
    // hits the device that the reader is using.
    hint.subsystem = QStringLiteral("tty");
    hint.productId = QStringLiteral("0400");
    // The peer with its random id now plays the second client, and "reserve" asks to have the
    // device for itself.
    bench.usbService.send(DUsbService::serviceId(), IMessenger::Instruction,
                          { { "commandName", "subscribe" },
                            { "instructionParameters",
                              QVariantMap{ { "hint", QVariant::fromValue(hint) }, { "reserve", true } } },
                            { "replyTimeout", 9000 } });
    QVERIFY(bench.usbService.waitFor(IMessenger::Reply));
    // Watches the traffic at the relay, because the reader takes this notice without closing the
    // port and there is no close to wait for.
    QVERIFY(waitUntil([&] {
        for (const BusMessage &message : bench.relay->received(IMessenger::Command, DBarcodeReader::Id))
            if (message.body.value("code").toString() == QStringLiteral("usbPermanentDisconnect"))
                return true;
        return false;
    }));
    QVERIFY(bench.line.write("ab1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 3);
    QCOMPARE(bench.received.last().code, QStringLiteral("setText"));
    // Checked after the drain: the scan has passed through the port since the notice, so a zero
    // here is not merely an early look.
    QCOMPARE(bench.log.count(c_disconnected), 0);
}

void TestDBarcodeReader::scannerPluggedInWhileTheReaderRuns()
{
    ReaderBench bench(false);
    StationTest::FakeUsbTree tree;
    QTemporaryDir configuration;
    QVERIFY(tree.isValid() && configuration.isValid());
    // The register lists a serial adapter alone: the scanner is not there yet.
    const QString registerPath = configuration.filePath(QStringLiteral("usb-register.csv"));
    // The register must exist before the service starts. Its adapter is a "tty" but has product id
    // 6001, which is in none of the reader's hints.
    QFile registerFile(registerPath);
    QVERIFY(registerFile.open(QIODevice::WriteOnly));
    registerFile.write("\"1-1.2\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB9\"\n");
    registerFile.close();
    QObject owner;
    const QPointer<DUsbService> service = DUsbService::initService(registerPath, &owner);
    // Points the watcher at the fake tree, so that plug() and unplug() below take the place of
    // real device changes.
    QVERIFY(service && service->watchDevices(tree.rootPath()));

    bench.start();
    bench.configure();
    // The service keeps the subscription waiting because no device fits. Plugging in before this
    // point could test a scanner present at start-up instead.
    QVERIFY(waitUntil([&] { return service->pendingSubscriptions().size() == 1; }));
    QCOMPARE(bench.log.count(c_connected), 0);

    // The operator plugs the scanner in: udev's link names the scanner's line.
    const StationTest::FakeUsbTree::Device scanner = StationTest::FakeUsbTree::device(
        QStringLiteral("usb-Velmar_Scanner_S9-if00"), bench.line.slaveName(), QStringLiteral("3-1"),
        QStringLiteral("0c2e"), QStringLiteral("0400"), QStringLiteral("S9"));
    QVERIFY(!tree.plug(scanner).isEmpty());
    // No notification is sent by hand: the open can come only from the watcher noticing the new
    // device and the service telling the waiting reader.
    QVERIFY(bench.waitOpened());
    QVERIFY(bench.log.linesContaining(c_connected).constFirst().text.contains(bench.line.slaveName()));
    QVERIFY(bench.line.write("AB1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 1);
    QCOMPARE(bench.received.first().code, QStringLiteral("setLogin"));

    // Unplugged: the port closes; plugged in again: it opens again and reads.
    QVERIFY(tree.unplug(scanner));
    // Waiting for the close keeps unplugging and plugging apart; the last part of the test does
    // both without this pause.
    QVERIFY(waitUntil([&] { return bench.log.count(c_disconnected) == 1; }));
    QVERIFY(!tree.plug(scanner).isEmpty());
    QVERIFY(bench.waitOpened(2));
    QVERIFY(bench.line.write("%START\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 2);
    QCOMPARE(bench.received.last().code, QStringLiteral("startCommand"));

    // Pulled out and pushed back in at once, within the watcher's settling
    // time: the port the old device left is closed and the new one opened.
    QVERIFY(tree.unplug(scanner));
    QVERIFY(!tree.plug(scanner).isEmpty());
    // The counts are totals, so this is the second close and the next line the third open. The
    // close has to come first, because the worker refuses to open a port while another is still
    // open.
    QVERIFY(waitUntil([&] { return bench.log.count(c_disconnected) == 2; }));
    QVERIFY(bench.waitOpened(3));
    QVERIFY(bench.line.write("AB1234\r\n"));
    QVERIFY(bench.drain());
    QCOMPARE(bench.received.size(), 3);
    QCOMPARE(bench.received.last().code, QStringLiteral("setLogin"));
}

// Supplies a main() with a QCoreApplication, so the tests have an event loop but need no display.
// The moc output is included after it because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_GUILESS_MAIN(TestDBarcodeReader)
#include "tst_d_barcode_reader.moc"
