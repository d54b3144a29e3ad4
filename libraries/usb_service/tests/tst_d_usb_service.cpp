/*
 * Checks DUsbService from two sides: from the bus, where UsbClient objects send it instructions
 * and collect its replies and Commands, and from inside, through its accessors for subscribers,
 * pending subscriptions and reservations. init() makes a fresh folder and relay for each run of a
 * test, makeService() writes a register file into that folder and builds the service on it, and
 * cleanup() takes them down again. The relay has to be up before the service is made, or the
 * service gets no endpoint. Later tests add a FakeUsbTree, whose plug() and unplug() drive the
 * service's device watcher. To show that nothing was sent, a test asks for "list" and relies on
 * messages leaving in order.
 */
#include <usb_service/d_usb_device_watcher.h>
#include <usb_service/d_usb_service.h>

#include <bus_relay.h>
#include <test_support/usb_tree/fake_usb_tree.h>
#include <plugins_management/bus/i_messenger.h>
#include <test_support/log_capture.h>
#include <scripted_peer.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using StationTest::BusMessage;
using StationTest::FakeUsbTree;
using StationTest::ScriptedPeer;

namespace {

// The arguments follow the columns of a register line: bus path, vendor id, product id, serial
// number, subsystem, then paths. Leaving out the paths gives the record of a line with five fields
// or fewer.
DUsbDevice record(const QString &busPath, const QString &vendorId, const QString &productId,
                  const QString &serialNumber, const QString &subsystem, const QStringList &paths = {})
{
    DUsbDevice device;
    device.busPath = busPath;
    device.vendorId = vendorId;
    device.productId = productId;
    device.serialNumber = serialNumber;
    device.subsystem = subsystem;
    device.devicePaths = paths;
    return device;
}

// Every field not named here stays null, and a null field asks for nothing. Pass QString() for a
// product id that does not matter; an empty text "" would ask for a device whose field is empty.
DUsbDevice hint(const QString &subsystem, const QString &productId)
{
    DUsbDevice device;
    device.subsystem = subsystem;
    device.productId = productId;
    return device;
}

// The register most cases run on: a serial adapter, the scanner and a sound card.
const char c_register[] = "\"1-1.2\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n"
                          "\"1-1.3\",\"0c2e\",\"0400\",\"S1\",\"tty\",\"/sys/devices/1-1.3\",\"/dev/ttyACM0\"\n"
                          "\"1-1.4\",\"0d8c\",\"0014\",\"SND\",\"sound\",\"/dev/snd/pcmC1D0p\"\n";

// The three records below are what c_register has to be read as, in the order of its lines. A
// change to one of the two needs the same change in the other.
const DUsbDevice c_adapter = record("1-1.2", "0403", "6001", "A1", "tty", { "/dev/ttyUSB0" });
// The only record with two paths: every field after the fifth is a path, so the sixth and seventh
// fields of its line become a list of two.
const DUsbDevice c_scanner = record("1-1.3", "0c2e", "0400", "S1", "tty", { "/sys/devices/1-1.3", "/dev/ttyACM0" });
// The subsystem "sound" makes this the record that decides whether sound counts as available for
// the register.
const DUsbDevice c_soundCard = record("1-1.4", "0d8c", "0014", "SND", "sound", { "/dev/snd/pcmC1D0p" });

/*!
 * A client of the service on the bus: sends instructions as a messenger
 * would, and waits for their acknowledgement and reply.
 */
class UsbClient
{
public:
    // QVERIFY can stand here because it leaves by a plain return, which a constructor allows.
    // Clients are made while the relay is up.
    UsbClient() { QVERIFY(peer.connectToRelay()); }

    // The id under which the service files this client, so tests compare it with
    // ClientRegister::clientId and with the holder of a reservation.
    QUuid id() const { return peer.id(); }

    //! Sends \a command and returns the order id the service acknowledged it with; 0 when it did not.
    qulonglong order(const QString &command, const QVariantMap &parameters = {})
    {
        // The acknowledgement quotes this message id as originalMessageId. It is the only link
        // between what was sent and the order id the service chose, as one client may have several
        // orders open.
        const qulonglong messageId =
            peer.send(DUsbService::serviceId(), IMessenger::Instruction,
                      { { "commandName", command }, { "instructionParameters", parameters }, { "replyTimeout", 9000 } });
        // Zero stands for "not acknowledged yet", so the wait ends early only on an order id other
        // than zero. The lambda goes through all acknowledgements received so far each time it is
        // called, so one that came in before the wait began is found too.
        qulonglong orderId = 0;
        StationTest::waitUntil([&] {
            for (const BusMessage &message : peer.received(IMessenger::Acknowledge)) {
                if (message.body.value("originalMessageId").toULongLong() == messageId)
                    orderId = message.body.value("orderId").toULongLong();
            }
            return orderId != 0;
        });
        return orderId;
    }

    //! The reply data of \a orderId once it came; the reply is acknowledged.
    QVariantMap replyOf(qulonglong orderId)
    {
        // Stays invalid until a reply with the wanted order id is found; replies to other orders
        // are passed over and remain in the peer's list.
        BusMessage reply;
        StationTest::waitUntil([&] {
            for (const BusMessage &message : peer.received(IMessenger::Reply)) {
                if (message.body.value("orderId").toULongLong() == orderId)
                    reply = message;
            }
            return reply.isValid();
        });
        // A map with a key of its own rather than an empty one, so that a missing reply differs
        // from a reply that carried no data.
        if (!reply.isValid())
            return { { "no reply", true } };
        // Acknowledging does not take the reply out of the peer's list: replyCount() still counts
        // it afterwards.
        peer.acknowledgeReply(reply);
        return reply.body.value("replyData").toMap();
    }

    // Joins order() and replyOf(), and fails with a different key for each half. The order id is
    // handed out before the reply is awaited, so the caller has it even when no reply comes, and
    // gets 0 when the order was not acknowledged. An order that stays open, such as
    // "listenLastUsbConnected", must go through order() instead, since ask() would wait for a
    // reply that is not due yet.
    QVariantMap ask(const QString &command, const QVariantMap &parameters = {}, qulonglong *orderId = nullptr)
    {
        const qulonglong id = order(command, parameters);
        if (orderId)
            *orderId = id;
        if (id == 0)
            return { { "no acknowledgement", true } };
        return replyOf(id);
    }

    //! The success an "unsubscribe" of \a device answered.
    bool unsubscribe(const DUsbDevice &device)
    {
        // The device has to travel as a DUsbDevice inside the QVariant; a plain map of its fields
        // is not taken for a device. A missing "cmd_success" reads as false.
        return ask("unsubscribe", { { DUsbDeviceKeys::usbDev, QVariant::fromValue(device) } })
            .value("cmd_success")
            .toBool();
    }

    // Everything received since the client connected, in order of arrival; reading does not empty
    // the list. Expected sizes therefore count from the start of the test.
    QList<BusMessage> commands() const { return peer.received(IMessenger::Command); }
    //! The Commands \a code received, in order.
    QList<BusMessage> commands(const QString &code) const
    {
        QList<BusMessage> found;
        for (const BusMessage &message : commands()) {
            if (message.body.value("code").toString() == code)
                found.append(message);
        }
        return found;
    }
    //! Waits for the \a count-th Command \a code and gives its data; empty when it did not come.
    QVariantMap waitForCommand(const QString &code, int count = 1) const
    {
        // The count starts at 1 and covers the whole life of the client: asking for the 2nd
        // "usbConnect" waits until two are in the list and then takes index 1. The size check is
        // also what keeps at() within its range.
        if (!StationTest::waitUntil([&] { return commands(code).size() >= count; }))
            return {};
        return commands(code).at(count - 1).body.value("data").toMap();
    }
    // Counts every reply since the client connected, including those to "list" questions a test
    // asked only to see that nothing else came.
    int replyCount() const { return peer.received(IMessenger::Reply).size(); }

    // Public because tests also use it directly, for instance to wait for any Command with
    // waitFor().
    ScriptedPeer peer;
};

// The hint list is put in even when it is empty. That matters: an empty list is a valid
// subscription that matches nothing and waits, while a request without the key counts as having no
// hint and gets no reply.
QVariantMap subscription(const QList<DUsbDevice> &hints, bool reserve = false)
{
    QVariantMap parameters{ { DUsbDeviceKeys::hintList, QVariant::fromValue(hints) } };
    // When nothing is to be reserved the key is left out instead of being set to false, so plain
    // subscriptions also show that a missing "reserve" means no reservation.
    if (reserve)
        parameters.insert("reserve", true);
    return parameters;
}

// Keeps order and repetitions, so comparing the result with a list of ids checks who subscribed
// first and how many entries each client has.
QList<QUuid> clientIds(const QList<DUsbService::ClientRegister> &clients)
{
    QList<QUuid> ids;
    for (const DUsbService::ClientRegister &client : clients)
        ids.append(client.clientId);
    return ids;
}

// The name under which the service announced itself on the bus; null when it did not.
QString announcedName(const StationTest::ScopedBusRelay &relay)
{
    // Only a greeting sent under the service's own id counts. The loop gives the first one; the
    // null string at the end can be told by isNull() from a name that was announced but empty.
    for (const BusMessage &message : relay->received(IMessenger::HelloWord)) {
        if (message.src == DUsbService::serviceId())
            return message.body.value("name").toString();
    }
    return QString();
}

} // namespace

// QtTest runs the private slots in the order declared here and calls a slot ending in _data first,
// for the rows of the test it is named after. A new test has to be declared among the slots, or it
// is never run.
class TestDUsbService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stationRegisterPath_data();
    void stationRegisterPath();
    void readsTheRegister_data();
    void readsTheRegister();
    void withoutARegisterFileHasNoEndpoint();
    void withoutARelayHasNoEndpoint();
    void makesOneServiceAtATime();

    void matchesHints_data();
    void matchesHints();
    void matchesAListOfHints();

    void subscribesToTheFirstMatchingDevice_data();
    void subscribesToTheFirstMatchingDevice();
    void keepsASubscriptionWithoutMatchPending();
    void ignoresASubscribeWithoutHint();
    void reservingTakesTheDeviceFromEarlierSubscribers();
    void reservingAfterSubscribingNotifiesTheReserverToo();
    void reservingLeavesOtherDevicesAlone_data();
    void reservingLeavesOtherDevicesAlone();

    void unsubscribesOneEntryAtATime();
    void unsubscribesAPendingSubscription();
    void leavesAReservationToItsHolder();
    void ignoresAnUnsubscribeWithoutDevice();

    void listsTheRegister();
    void listsAnEmptyRegister();
    void keepsOneLastConnectedListener();
    void onlyTheListenerStopsListening();

    void watchedDevicesLeadTheRegister();
    void readsOnlyUsbDevicesThatHaveANode_data();
    void readsOnlyUsbDevicesThatHaveANode();
    void seesAFolderMadeAfterItStarted();
    void aDevicePluggedInServesItsWaitingSubscriber();
    void aDeviceRemovedTellsItsSubscribersWhoWaitAgain();
    void aDevicePluggedInAgainAtOnceIsSeen();
    void aReservedDeviceComesBackToItsHolder();
    void aKindOfDeviceGivesWayToTheDevicePluggedIn();
    void aClientWaitsOnceForWhatItAsksAgain();
    void answersTheLastConnectedListenerOnce();
    void tellsWhenSoundComesAndGoes();
    void watchingWithoutARegisterFileOpensTheEndpoint();

private:
    //! Writes \a contents as the register and makes a service on it.
    DUsbService *makeService(const QByteArray &contents);

    // The order of these three members matters: they are destroyed from the last to the first, so
    // even without cleanup() the service goes before the relay, and the folder with the register
    // goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StationTest::ScopedBusRelay> m_relay;
    // Owns what makeService() returns. It stays null in tests that build their own service on the
    // stack or through initService().
    std::unique_ptr<DUsbService> m_service;
};

void TestDUsbService::initTestCase()
{
    // Qt looks types up by name when it queues the arguments of a signal, hence the names spelled
    // with their class.
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
    // Records travel inside QVariants and signal arguments, alone and in lists, so their types are
    // registered before any test wraps one. Registration holds for the whole process, which is why
    // it is done once here and not in init().
    DUsbDevice::registerMetaTypes();
}

void TestDUsbService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // When this fails QtTest does not run the test itself, so no test has to check for its folder.
    QVERIFY(m_dir->isValid());
    m_relay = std::make_unique<StationTest::ScopedBusRelay>();
}

void TestDUsbService::cleanup()
{
    // The service is let go while the relay is still there, and the folder last. Without this the
    // next init() would replace the folder first, under a service still in use.
    m_service.reset();
    m_relay.reset();
    m_dir.reset();
}

// The pointer returned is borrowed: m_service keeps the object until cleanup(). It is null when
// the file could not be written in full, so callers check it before use.
DUsbService *TestDUsbService::makeService(const QByteArray &contents)
{
    const QString path = m_dir->filePath(QStringLiteral("usb-register.csv"));
    QFile file(path);
    // Fewer bytes written than asked for counts as a failure as well. Empty contents pass, since 0
    // bytes written equal a size of 0, and leave an empty file, which is a valid register.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return nullptr;
    // Closing flushes QFile's buffer. The service opens the file by its path in the next step and
    // might otherwise find it empty or cut short.
    file.close();
    // A second call in one test would build the new service before the old one is destroyed,
    // because the assignment comes after the construction.
    m_service = std::make_unique<DUsbService>(path);
    return m_service.get();
}

// The rows pin down the format: fields in double quotes, separated by commas, at least four to a
// line. The last two columns tell whether reading has to log an error and whether a sound device
// has to be found.
void TestDUsbService::readsTheRegister_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QList<DUsbDevice>>("devices");
    QTest::addColumn<bool>("invalidLine");
    QTest::addColumn<bool>("sound");

    QTest::newRow("three devices") << QByteArray(c_register) << QList<DUsbDevice>{ c_adapter, c_scanner, c_soundCard }
                                   << false << true;
    // Four fields are the least a line may have. The subsystem expected is the empty text and not
    // null, which readsTheRegister() checks separately.
    QTest::newRow("four fields: empty subsystem, no paths")
        << QByteArray("\"1-1\",\"0403\",\"6001\",\"A1\"\n") << QList<DUsbDevice>{ record("1-1", "0403", "6001", "A1", "") }
        << false << false;
    QTest::newRow("an empty field keeps its column")
        << QByteArray("\"1-1\",\"\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n")
        << QList<DUsbDevice>{ record("1-1", "", "6001", "A1", "tty", { "/dev/ttyUSB0" }) } << false << false;
    // Quotes and commas separate fields only together. In "a,b" the comma has no quotes beside it,
    // and in "x"y" the inner quote has no comma beside it, so both stay part of their field and
    // the line still has five.
    QTest::newRow("lone quotes and commas inside fields")
        << QByteArray("\"1-1\",\"a,b\",\"x\"y\",\"A1\",\"tty\"\n")
        << QList<DUsbDevice>{ record("1-1", "a,b", "x\"y", "A1", "tty") } << false << false;
    // Covers an empty line at the start, several in the middle, and a last line that has no line
    // end.
    QTest::newRow("empty lines are skipped")
        << QByteArray("\n\"1-1.2\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n\n\n"
                      "\"1-1.4\",\"0d8c\",\"0014\",\"SND\",\"sound\",\"/dev/snd/pcmC1D0p\"")
        << QList<DUsbDevice>{ c_adapter, c_soundCard } << false << true;
    QTest::newRow("carriage returns before the line ends")
        << QByteArray(c_register).replace("\n", "\r\n") << QList<DUsbDevice>{ c_adapter, c_scanner, c_soundCard }
        << false << true;
    // The third line is cut to three fields and a complete register follows it as lines four to
    // six. Only the first two records are expected, so reading ends at the bad line, keeps what
    // came before and does not resume. No sound is expected either, as the only complete sound
    // line comes after the stop.
    QTest::newRow("third line of three fields ends the reading")
        << QByteArray(c_register).replace("\"1-1.4\",\"0d8c\",\"0014\",\"SND\",\"sound\",\"/dev/snd/pcmC1D0p\"",
                                          "\"1-1.4\",\"0d8c\",\"0014\"")
                 .append(c_register)
        << QList<DUsbDevice>{ c_adapter, c_scanner } << true << false;
    // The record is kept as written, but "Sound" is not "sound", so no sound device is reported.
    QTest::newRow("a subsystem of another case is no sound device")
        << QByteArray("\"1-1.4\",\"0d8c\",\"0014\",\"SND\",\"Sound\"\n")
        << QList<DUsbDevice>{ record("1-1.4", "0d8c", "0014", "SND", "Sound") } << false << false;
    // Without quotes the five values form one field. One is less than four, so the line is invalid
    // and the register stays empty.
    QTest::newRow("bare commas give one field")
        << QByteArray("1-1,0403,6001,A1,tty\n") << QList<DUsbDevice>() << true << false;
    // No lines means no invalid line: the register is empty, but nothing is logged as an error.
    QTest::newRow("empty file") << QByteArray() << QList<DUsbDevice>() << false << false;
}

void TestDUsbService::readsTheRegister()
{
    QFETCH(QByteArray, contents);
    QFETCH(QList<DUsbDevice>, devices);
    QFETCH(bool, invalidLine);
    QFETCH(bool, sound);

    // Has to exist before makeService(), because the register is read, and its errors are logged,
    // while the service is constructed.
    StationTest::LogCapture log;
    DUsbService *service = makeService(contents);
    QVERIFY(service);
    // Expected in every row, also in those with an invalid line: a bad line shortens the register
    // but does not keep the service off the bus.
    QVERIFY(service->hasEndpoint());
    // The greeting reaches the relay through the event loop, so it is waited for and not looked up
    // at once.
    QVERIFY(StationTest::waitUntil([this] { return announcedName(*m_relay) == QLatin1String("Service USB"); }));
    QCOMPARE(service->devices(), devices);
    QCOMPARE(service->isSoundAvailable(), sound);
    // The two messages belong together: a line with too few fields logs both, and any other
    // register logs neither.
    QCOMPARE(log.contains("ERROR: Invalid line in config file"), invalidLine);
    QCOMPARE(log.contains("ERROR: Config file contain less than 4 fields at line"), invalidLine);

    // Fields read from the file are never null: an empty one asks for an
    // empty field should the record be used as a hint.
    for (const DUsbDevice &device : service->devices()) {
        QVERIFY(!device.subsystem.isNull());
        QVERIFY(!device.vendorId.isNull());
    }

    // What was read is what "list" answers.
    UsbClient client;
    QCOMPARE(client.ask("list").value(DUsbDeviceKeys::usbList).value<QList<DUsbDevice>>(), devices);
}

void TestDUsbService::withoutARegisterFileHasNoEndpoint()
{
    StationTest::LogCapture log;
    const QString missing = m_dir->filePath(QStringLiteral("missing.csv"));
    // Built directly and not through makeService(), which would create the file that has to be
    // missing here.
    DUsbService service(missing);

    QVERIFY(log.contains("ERROR: DUsbService: Could not open"));
    // value(0) gives an empty entry when no line was logged, so the check fails instead of reading
    // past the end of the list.
    QVERIFY(log.linesContaining("ERROR: DUsbService: Could not open").value(0).text.contains(missing));
    QVERIFY(!service.hasEndpoint());
    QVERIFY(service.devices().isEmpty());
    // The service never announced itself, so nothing on the bus answers its id.
    QVERIFY(announcedName(*m_relay).isNull());

    // A valid hint that c_register's scanner would match, so the refusal below is due to the
    // missing endpoint and not to the parameters.
    const QVariantMap parameters = subscription({ hint("tty", "0400") });
    // The slots are called directly because no client can reach a service that is not on the bus.
    // Each has to return false and log its own message, which shows that it notices the missing
    // messenger before using it.
    QVERIFY(!service.subscribe(1, QUuid::createUuid(), "subscribe", parameters, 9000));
    QVERIFY(log.contains("DUsbService::subscribe: m_messenger is null"));
    QVERIFY(!service.unsubscribe(2, QUuid::createUuid(), "unsubscribe",
                                 { { DUsbDeviceKeys::usbDev, QVariant::fromValue(c_scanner) } }, 9000));
    QVERIFY(log.contains("DUsbService::unsubscribe: m_messenger is null"));
    QVERIFY(!service.getList(3, QUuid::createUuid(), "list", {}, 9000));
    QVERIFY(log.contains("DUsbService::getList: m_messenger is null"));
}

void TestDUsbService::withoutARelayHasNoEndpoint()
{
    // Undoes what init() set up. cleanup() copes with it, since resetting an empty unique_ptr does
    // nothing.
    m_relay.reset();
    StationTest::LogCapture log;
    DUsbService *service = makeService(c_register);

    QVERIFY(service);
    QVERIFY(log.contains("ERROR: USB Service: failed to initialise DMessenger instance"));
    QVERIFY(!service->hasEndpoint());
    // The register file exists and is valid, yet no record is expected: without a connection to
    // the bus the service offers no devices at all.
    QVERIFY(service->devices().isEmpty());
    QVERIFY(!service->isSoundAvailable());
}

void TestDUsbService::makesOneServiceAtATime()
{
    // The file is written by hand because makeService() would also make a service and keep it in
    // m_service, while this test needs the one made by initService() and owned by a parent.
    const QString path = m_dir->filePath(QStringLiteral("usb-register.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(c_register);
    file.close();

    // On the heap, so that the owner can be destroyed in the middle of the test.
    auto owner = std::make_unique<QObject>();
    StationTest::LogCapture log;
    // QPointer turns null when its object is deleted, which is how the test sees below that the
    // owner took the service with it.
    const QPointer<DUsbService> first = DUsbService::initService(path, owner.get());
    QVERIFY(first);
    QCOMPARE(first->parent(), owner.get());
    QCOMPARE(first->registerFilePath(), path);
    QCOMPARE(first->devices().size(), 3);
    QVERIFY(!log.contains("ERROR: Usb service already initialized"));

    QObject otherOwner;
    // A second call while the first service lives returns that same service. The other path is not
    // used and the other owner gets no child, so the service keeps its first parent.
    const QPointer<DUsbService> second = DUsbService::initService(m_dir->filePath("other.csv"), &otherOwner);
    QCOMPARE(second, first);
    QVERIFY(log.contains("ERROR: Usb service already initialized"));
    QVERIFY(otherOwner.children().isEmpty());

    // Destroying the parent deletes the service and frees the place for a new one. The third call
    // shows this by giving a service whose parent is the third owner.
    owner.reset();
    QVERIFY(first.isNull());
    QObject thirdOwner;
    const QPointer<DUsbService> third = DUsbService::initService(path, &thirdOwner);
    QVERIFY(third);
    QCOMPARE(third->parent(), &thirdOwner);
    // Deleting a child takes it off its parent's list, so thirdOwner does not delete it again when
    // it leaves the scope.
    delete third.data();
}

// The rule behind the rows: a null field of the hint is not compared, any other field has to equal
// the device's exactly, and paths are looked for among the device's paths.
void TestDUsbService::matchesHints_data()
{
    QTest::addColumn<DUsbDevice>("device");
    QTest::addColumn<DUsbDevice>("hint");
    QTest::addColumn<bool>("matches");

    // Its subsystem is empty but not null. A "tty" hint therefore fails on it, while the hint with
    // the empty subsystem matches it and no tty device.
    const DUsbDevice fourColumns = record("1-1", "0403", "6001", "A1", "");
    QTest::newRow("a default hint matches anything") << c_scanner << DUsbDevice() << true;
    QTest::newRow("tty hint, tty device") << c_adapter << hint("tty", QString()) << true;
    QTest::newRow("tty hint, sound device") << c_soundCard << hint("tty", QString()) << false;
    QTest::newRow("tty hint, four-column device") << fourColumns << hint("tty", QString()) << false;
    QTest::newRow("empty subsystem hint, four-column device") << fourColumns << hint("", QString()) << true;
    QTest::newRow("empty subsystem hint, tty device") << c_adapter << hint("", QString()) << false;
    QTest::newRow("subsystem and product id") << c_scanner << hint("tty", "0400") << true;
    QTest::newRow("other product id") << c_adapter << hint("tty", "0400") << false;

    // The scanner's serial number is "S1", so "s1" differs from it in case alone.
    DUsbDevice serial;
    serial.serialNumber = QStringLiteral("s1");
    QTest::newRow("texts compare case-sensitively") << c_scanner << serial << false;

    DUsbDevice bus;
    bus.busPath = QStringLiteral("1-1.3");
    QTest::newRow("bus path") << c_scanner << bus << true;

    DUsbDevice path;
    path.devicePaths = QStringList{ "/dev/ttyACM0" };
    QTest::newRow("a path among the device's") << c_scanner << path << true;
    QTest::newRow("a path the device lacks") << c_adapter << path << false;
    // Three entries, two of them the same, both known to the scanner but listed in another order.
    // The match is expected all the same, so the lists are not compared as a whole.
    path.devicePaths = QStringList{ "/dev/ttyACM0", "/sys/devices/1-1.3", "/dev/ttyACM0" };
    QTest::newRow("paths in any order and repetition") << c_scanner << path << true;
}

void TestDUsbService::matchesHints()
{
    QFETCH(DUsbDevice, device);
    QFETCH(DUsbDevice, hint);
    QFETCH(bool, matches);
    QCOMPARE(DUsbService::isHintMatching(device, hint), matches);
}

void TestDUsbService::matchesAListOfHints()
{
    // An empty list matches nothing, whereas a single default hint matches any device. The two
    // must not be confused when "no hint" is to be expressed.
    QVERIFY(!DUsbService::isHintMatching(c_scanner, QList<DUsbDevice>()));
    // One fitting hint is enough: the first asks for sound and fails, the second fits. In the next
    // check the second asks for another product id, and none is left.
    QVERIFY(DUsbService::isHintMatching(c_scanner, QList<DUsbDevice>{ hint("sound", QString()), hint("tty", "0400") }));
    QVERIFY(!DUsbService::isHintMatching(c_scanner, QList<DUsbDevice>{ hint("sound", QString()), hint("tty", "1701") }));
}

void TestDUsbService::subscribesToTheFirstMatchingDevice_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<DUsbDevice>("device");

    QTest::newRow("hint list of the scanner") << subscription({ hint("tty", "0400") }) << c_scanner;
    QTest::newRow("single hint") << QVariantMap{ { DUsbDeviceKeys::hint, QVariant::fromValue(hint("tty", "6001")) } }
                                 << c_adapter;
    // The two hints point at different devices, the single one at the adapter and the list at the
    // scanner, so the answer shows which was used.
    QTest::newRow("hint list wins over hint")
        << QVariantMap{ { DUsbDeviceKeys::hint, QVariant::fromValue(hint("tty", "6001")) },
                        { DUsbDeviceKeys::hintList, QVariant::fromValue(QList<DUsbDevice>{ hint("tty", "0400") }) } }
        << c_scanner;
    // The single hint is a map and not a DUsbDevice. That does no harm beside a usable list; sent
    // alone it counts as a missing hint, as ignoresASubscribeWithoutHint() shows.
    QTest::newRow("a hint that is no record, with a hint list")
        << QVariantMap{ { DUsbDeviceKeys::hint, QVariantMap{ { "productId", "6001" } } },
                        { DUsbDeviceKeys::hintList, QVariant::fromValue(QList<DUsbDevice>{ hint("tty", "0400") }) } }
        << c_scanner;
    QTest::newRow("hint list as a variant list")
        << QVariantMap{ { DUsbDeviceKeys::hintList, QVariantList{ QVariant::fromValue(hint("sound", QString())) } } }
        << c_soundCard;
    // The register is searched in its own order, not in the order of the hints. The sound hint
    // comes first but fits only the third record, while the tty hint fits the first one, so the
    // adapter is the answer.
    QTest::newRow("the earliest register device of any hint")
        << subscription({ hint("sound", QString()), hint("tty", QString()) }) << c_adapter;
}

void TestDUsbService::subscribesToTheFirstMatchingDevice()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(DUsbDevice, device);

    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient client;
    qulonglong orderId = 0;
    const QVariantMap reply = client.ask("subscribe", parameters, &orderId);

    // A subscription answers with an int, an unsubscribe with a bool. toInt() would hide the
    // difference by converting, so the type is checked on its own.
    QCOMPARE(reply.value("cmd_success").userType(), int(QMetaType::Int));
    QCOMPARE(reply.value("cmd_success").toInt(), 1);
    QCOMPARE(reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), device);
    const QList<DUsbService::ClientRegister> subscribers = service->subscribers(device);
    QCOMPARE(subscribers.size(), 1);
    QCOMPARE(subscribers.first().clientId, client.id());
    // No "orderId" was among the parameters, so the entry carries the order id of the
    // acknowledgement.
    QCOMPARE(subscribers.first().orderId, orderId);
    // The product id of a ClientRegister is filled for the listener for the last connected device;
    // for a subscriber it stays null.
    QVERIFY(subscribers.first().productId.isNull());
    QVERIFY(service->pendingSubscriptions().isEmpty());
    QVERIFY(service->reservationHolder(device).clientId.isNull());
}

void TestDUsbService::keepsASubscriptionWithoutMatchPending()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient client;
    // Without a match the service still replies at once, with 0, and keeps the request for later.
    // A hint list that is empty takes the same way.
    const QVariantMap reply = client.ask("subscribe", subscription({}, true));

    QCOMPARE(reply.value("cmd_success").toInt(), 0);
    const DUsbDevice none = reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>();
    QVERIFY(none.serialNumber.isNull() && none.subsystem.isNull() && none.busPath.isNull() && none.vendorId.isNull()
            && none.productId.isNull() && none.devicePaths.isEmpty());
    QCOMPARE(clientIds(service->pendingSubscriptions()), QList<QUuid>{ client.id() });

    // Same client but another hint, so this is a second request of its own and does not replace
    // the first.
    client.ask("subscribe", subscription({ hint("tty", "1701") }));
    QCOMPARE(service->pendingSubscriptions().size(), 2);
    QCOMPARE(service->pendingSubscriptions().last().hints, QList<DUsbDevice>{ hint("tty", "1701") });

    // A hint list that is no list stands for no hint at all, though the
    // single hint would have matched: the list always wins.
    const QVariantMap unusableList{ { DUsbDeviceKeys::hint, QVariant::fromValue(hint("tty", "0400")) },
                                    { DUsbDeviceKeys::hintList, QStringLiteral("0400") } };
    QCOMPARE(client.ask("subscribe", unusableList).value("cmd_success").toInt(), 0);
    // This entry has no hints, just like the first one of the same client, but the first asked to
    // reserve. Both are expected to be kept side by side.
    QCOMPARE(service->pendingSubscriptions().size(), 3);
    QVERIFY(service->pendingSubscriptions().last().hints.isEmpty());
    QVERIFY(service->subscribers(c_scanner).isEmpty());
}

// A request without a usable hint is acknowledged and then dropped: one error in the log, no
// reply, no entry among the pending ones or the subscribers.
void TestDUsbService::ignoresASubscribeWithoutHint()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    StationTest::LogCapture log;
    UsbClient client;
    // The product id would fit the scanner, but it comes in a plain map and not in a DUsbDevice,
    // so it is not read as a hint.
    QVERIFY(client.order("subscribe", { { DUsbDeviceKeys::hint, QVariantMap{ { "productId", "0400" } } } }) != 0);
    QVERIFY(client.order("subscribe", { { "reserve", true } }) != 0);

    // Replies leave in order: once the list's reply is in, none came before it.
    QVERIFY(client.ask("list").contains(DUsbDeviceKeys::usbList));
    // The one reply counted is that of "list"; either of the two requests before it would have
    // added another.
    QCOMPARE(client.replyCount(), 1);
    QCOMPARE(log.count("ERROR: USB Service: Missing hint parameter at subscribe. src ="), 2);
    QVERIFY(log.linesContaining("Missing hint parameter").value(0).text.contains(client.id().toString()));
    QVERIFY(service->pendingSubscriptions().isEmpty());
    for (const DUsbDevice &device : service->devices())
        QVERIFY(service->subscribers(device).isEmpty());
}

void TestDUsbService::reservingTakesTheDeviceFromEarlierSubscribers()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient first;
    UsbClient second;
    UsbClient reserver;

    QVariantMap firstParameters = subscription({ hint("tty", "0400") });
    // A client may name the order its later notifications are to carry. The first client names 77
    // and gets it back; the second names none and gets the id its subscription was acknowledged
    // with.
    firstParameters.insert("orderId", 77ULL);
    QCOMPARE(first.ask("subscribe", firstParameters).value("cmd_success").toInt(), 1);
    qulonglong secondOrder = 0;
    QCOMPARE(second.ask("subscribe", subscription({ hint("tty", "0400") }), &secondOrder).value("cmd_success").toInt(),
             1);
    QCOMPARE(clientIds(service->subscribers(c_scanner)), QList<QUuid>({ first.id(), second.id() }));

    const QVariantMap reply = reserver.ask("subscribe", subscription({ hint("tty", "0400") }, true));
    QCOMPARE(reply.value("cmd_success").toInt(), 1);
    QCOMPARE(reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), c_scanner);

    // The Commands go to other clients than the one that asked, so each of them has to be waited
    // for on its own connection.
    QVERIFY(first.peer.waitFor(IMessenger::Command));
    QVERIFY(second.peer.waitFor(IMessenger::Command));
    const struct
    {
        UsbClient *client;
        qulonglong orderId;
    } notified[] = { { &first, 77 }, { &second, secondOrder } };
    for (const auto &expected : notified) {
        const QList<BusMessage> commands = expected.client->commands();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().src, DUsbService::serviceId());
        QCOMPARE(commands.first().body.value("code").toString(), QStringLiteral("usbPermanentDisconnect"));
        const QVariantMap data = commands.first().body.value("data").toMap();
        // Compared as a QVariant holding a bool, unlike the int in the reply to "subscribe".
        QCOMPARE(data.value("cmd_success"), QVariant(true));
        QCOMPARE(data.value("orderId").toULongLong(), expected.orderId);
        QCOMPARE(data.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), c_scanner);
    }
    // The notifications left before the reserver's reply, so none is on its way to it.
    QVERIFY(reserver.commands().isEmpty());
    // The reservation leaves the reserver as the only subscriber: the two earlier entries are
    // gone.
    QCOMPARE(clientIds(service->subscribers(c_scanner)), QList<QUuid>{ reserver.id() });
    QCOMPARE(service->reservationHolder(c_scanner).clientId, reserver.id());
    QVERIFY(service->reservationHolder(c_adapter).clientId.isNull());
}

// A reservation also ends an earlier subscription of the very client that reserves. It gets one
// "usbPermanentDisconnect" with the order of the first subscription, and of two entries only the
// reserving one is left.
void TestDUsbService::reservingAfterSubscribingNotifiesTheReserverToo()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient client;
    qulonglong firstOrder = 0;
    client.ask("subscribe", subscription({ hint("tty", "0400") }), &firstOrder);
    client.ask("subscribe", subscription({ hint("tty", "0400") }, true));

    // No wait is needed: the Command leaves before the reply to the second request, and ask() has
    // already seen that reply.
    QCOMPARE(client.commands().size(), 1);
    QCOMPARE(client.commands().first().body.value("data").toMap().value("orderId").toULongLong(), firstOrder);
    QCOMPARE(service->subscribers(c_scanner).size(), 1);
    QCOMPARE(service->reservationHolder(c_scanner).clientId, client.id());
}

void TestDUsbService::reservingLeavesOtherDevicesAlone_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("otherProductId");
    QTest::addColumn<DUsbDevice>("otherDevice");
    QTest::addColumn<DUsbDevice>("reservedDevice");

    // The plain case: the other client's device shares only the subsystem with the reserved one.
    QTest::newRow("a free device") << QByteArray(c_register) << "6001" << c_adapter << c_scanner;
    // Two devices behind one hub port that report the same serial number.
    QTest::newRow("another device of the same serial number and bus path")
        << QByteArray("\"1-1.2\",\"0403\",\"6001\",\"SAME\",\"tty\",\"/dev/ttyUSB0\"\n"
                      "\"1-1.2\",\"0c2e\",\"0400\",\"SAME\",\"tty\",\"/dev/ttyACM0\"\n")
        << "6001" << record("1-1.2", "0403", "6001", "SAME", "tty", { "/dev/ttyUSB0" })
        << record("1-1.2", "0c2e", "0400", "SAME", "tty", { "/dev/ttyACM0" });
}

void TestDUsbService::reservingLeavesOtherDevicesAlone()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, otherProductId);
    QFETCH(DUsbDevice, otherDevice);
    QFETCH(DUsbDevice, reservedDevice);

    DUsbService *service = makeService(contents);
    QVERIFY(service);
    UsbClient other;
    UsbClient reserver;
    QCOMPARE(other.ask("subscribe", subscription({ hint("tty", otherProductId) }))
                 .value(DUsbDeviceKeys::usbDev)
                 .value<DUsbDevice>(),
             otherDevice);
    // Only the second record has the product id 0400. In the second row it shares serial number
    // and bus path with the other client's device, so a service that compared only those two would
    // send that client away as well.
    const QVariantMap reply = reserver.ask("subscribe", subscription({ hint("tty", "0400") }, true));
    QCOMPARE(reply.value("cmd_success").toInt(), 1);
    QCOMPARE(reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), reservedDevice);

    // Anything sent to the other client before this reply would be in by now.
    QVERIFY(other.ask("list").contains(DUsbDeviceKeys::usbList));
    QVERIFY(other.commands().isEmpty());
    QVERIFY(reserver.commands().isEmpty());
    // Both sides are checked, as a mix-up could also file the reserver under the wrong device or
    // mark the other device as reserved.
    QCOMPARE(clientIds(service->subscribers(otherDevice)), QList<QUuid>{ other.id() });
    QCOMPARE(clientIds(service->subscribers(reservedDevice)), QList<QUuid>{ reserver.id() });
    QVERIFY(service->reservationHolder(otherDevice).clientId.isNull());
    QCOMPARE(service->reservationHolder(reservedDevice).clientId, reserver.id());
}

void TestDUsbService::unsubscribesOneEntryAtATime()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient client;
    UsbClient other;
    // Each matched request adds an entry, even for the same client and hint: two from this client
    // and one from the other make three. Only requests that are still waiting are merged, see
    // aClientWaitsOnceForWhatItAsksAgain().
    client.ask("subscribe", subscription({ hint("tty", "0400") }));
    client.ask("subscribe", subscription({ hint("tty", "0400") }));
    other.ask("subscribe", subscription({ hint("tty", "0400") }));
    QCOMPARE(service->subscribers(c_scanner).size(), 3);

    const QVariantMap unsubscribe{ { DUsbDeviceKeys::usbDev, QVariant::fromValue(c_scanner) } };
    // Removes a single entry of the asking client. From client, client, other remain client,
    // other; the next call removes the client's last entry, and the third finds none and answers
    // false.
    const QVariantMap reply = client.ask("unsubscribe", unsubscribe);
    QCOMPARE(reply.value("cmd_success").userType(), int(QMetaType::Bool));
    QCOMPARE(reply.value("cmd_success").toBool(), true);
    QCOMPARE(clientIds(service->subscribers(c_scanner)), QList<QUuid>({ client.id(), other.id() }));
    QVERIFY(client.unsubscribe(c_scanner));
    QVERIFY(!client.unsubscribe(c_scanner));
    QCOMPARE(clientIds(service->subscribers(c_scanner)), QList<QUuid>{ other.id() });

    QVERIFY(other.unsubscribe(c_scanner));
    QVERIFY(service->subscribers(c_scanner).isEmpty());
    // The adapter is in the register, but this client never subscribed to it, so there is nothing
    // to remove.
    QVERIFY(!other.unsubscribe(c_adapter));
}

void TestDUsbService::unsubscribesAPendingSubscription()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient client;
    UsbClient other;
    client.ask("subscribe", subscription({ hint("tty", "1701") }));
    other.ask("subscribe", subscription({ hint("tty", "1701") }));
    QCOMPARE(service->pendingSubscriptions().size(), 2);

    // This device is not in the register. Its subsystem and product id fit the hint of the waiting
    // requests, and that is how a pending request is found from a device.
    const DUsbDevice absent = record("2-1", "0c2e", "1701", "X9", "tty", { "/dev/ttyACM1" });
    QVERIFY(client.unsubscribe(absent));
    QCOMPARE(clientIds(service->pendingSubscriptions()), QList<QUuid>{ other.id() });
    // The other client's request would fit this device too, but a client can only withdraw its
    // own.
    QVERIFY(!client.unsubscribe(absent));
    // Product id 8802 does not fit the hint for 1701, so the request of this client stays.
    QVERIFY(!other.unsubscribe(record("2-1", "0c2e", "8802", "X9", "tty")));
    QCOMPARE(service->pendingSubscriptions().size(), 1);
}

void TestDUsbService::leavesAReservationToItsHolder()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient holder;
    UsbClient stranger;
    holder.ask("subscribe", subscription({ hint("tty", "0400") }, true));
    QCOMPARE(service->reservationHolder(c_scanner).clientId, holder.id());

    StationTest::LogCapture log;
    // The refusal is an ordinary reply with false, and both the reservation and the holder's
    // subscription stay as they were.
    QVERIFY(!stranger.unsubscribe(c_scanner));
    QCOMPARE(service->reservationHolder(c_scanner).clientId, holder.id());
    QCOMPARE(clientIds(service->subscribers(c_scanner)), QList<QUuid>{ holder.id() });
    QVERIFY(log.contains("WARNING: USB Service: the reservation of"));

    // One "unsubscribe" by the holder gives up both the reservation and the subscription.
    QVERIFY(holder.unsubscribe(c_scanner));
    QVERIFY(service->reservationHolder(c_scanner).clientId.isNull());
    QVERIFY(service->subscribers(c_scanner).isEmpty());
}

void TestDUsbService::ignoresAnUnsubscribeWithoutDevice()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient client;
    client.ask("subscribe", subscription({ hint("tty", "0400") }));

    StationTest::LogCapture log;
    // The right device in the wrong form: a map of its fields instead of a DUsbDevice. Like the
    // call without parameters after it, it is acknowledged and logged but gets no reply.
    QVERIFY(client.order("unsubscribe", { { DUsbDeviceKeys::usbDev, c_scanner.toVariantMap() } }) != 0);
    QVERIFY(client.order("unsubscribe") != 0);
    // The subscription above already brought a reply, so the test compares with this number
    // instead of a fixed one. Only "list" may add to it.
    const int replies = client.replyCount();
    QVERIFY(client.ask("list").contains(DUsbDeviceKeys::usbList));
    QCOMPARE(client.replyCount(), replies + 1);
    QCOMPARE(log.count("ERROR: USB Service: Missing device at unsubscribe. src ="), 2);
    QCOMPARE(clientIds(service->subscribers(c_scanner)), QList<QUuid>{ client.id() });
}

void TestDUsbService::listsTheRegister()
{
    QVERIFY(makeService(c_register));
    UsbClient client;
    const QVariant list = client.ask("list").value(DUsbDeviceKeys::usbList);
    // The type has to survive the bus. As a QVariantList the records would no longer be one
    // QList<DUsbDevice> to the receiver.
    QCOMPARE(list.typeName(), "QList<DUsbDevice>");
    QCOMPARE(list.value<QList<DUsbDevice>>(), QList<DUsbDevice>({ c_adapter, c_scanner, c_soundCard }));
}

void TestDUsbService::listsAnEmptyRegister()
{
    QVERIFY(makeService(QByteArray()));
    UsbClient client;
    const QVariantMap reply = client.ask("list");
    // Checked first because a missing key would also be read as an empty list by the line below.
    QVERIFY(reply.contains(DUsbDeviceKeys::usbList));
    QVERIFY(reply.value(DUsbDeviceKeys::usbList).value<QList<DUsbDevice>>().isEmpty());
}

void TestDUsbService::keepsOneLastConnectedListener()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient detector;
    UsbClient other;

    // order() and not ask(): this order stays open until a device comes, so there is no reply to
    // wait for.
    const qulonglong firstOrder = detector.order("listenLastUsbConnected", { { "productId", "0400" } });
    QVERIFY(firstOrder != 0);
    QCOMPARE(service->lastUsbListener().clientId, detector.id());
    QCOMPARE(service->lastUsbListener().orderId, firstOrder);
    QCOMPARE(service->lastUsbListener().productId, QStringLiteral("0400"));

    // The same client asks again without a product id. The newer order replaces the older one,
    // while the product id given before is kept.
    const qulonglong secondOrder = detector.order("listenLastUsbConnected");
    QVERIFY(secondOrder != 0 && secondOrder != firstOrder);
    QCOMPARE(service->lastUsbListener().orderId, secondOrder);
    QCOMPARE(service->lastUsbListener().productId, QStringLiteral("0400"));

    // There is one place for a listener, and the last to ask gets it: the other client takes over
    // with its own product id.
    QVERIFY(other.order("listenLastUsbConnected", { { "productId", "1701" } }) != 0);
    QCOMPARE(service->lastUsbListener().clientId, other.id());
    QCOMPARE(service->lastUsbListener().productId, QStringLiteral("1701"));

    // The open order gets no reply of its own.
    QVERIFY(detector.ask("list").contains(DUsbDeviceKeys::usbList));
    QCOMPARE(detector.replyCount(), 1);
}

void TestDUsbService::onlyTheListenerStopsListening()
{
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    UsbClient listener;
    UsbClient stranger;
    QVERIFY(listener.order("listenLastUsbConnected", { { "productId", "0400" } }) != 0);

    StationTest::LogCapture log;
    // The order is acknowledged like any other although it is refused. The refusal shows only in
    // the log and in the listener that stays.
    QVERIFY(stranger.order("stopListening") != 0);
    QCOMPARE(service->lastUsbListener().clientId, listener.id());
    QCOMPARE(service->lastUsbListener().productId, QStringLiteral("0400"));
    QVERIFY(log.contains("WARNING: USB Service: stopListening refused"));

    QVERIFY(listener.order("stopListening") != 0);
    QVERIFY(service->lastUsbListener() == DUsbService::ClientRegister());
    // QString treats null and empty as equal when comparing, so only this check shows that the
    // product id was really reset.
    QVERIFY(service->lastUsbListener().productId.isNull());
}

namespace {

// Devices of the fake tree: their nodes are character devices of this machine that nobody opens here.
const FakeUsbTree::Device c_pluggedScanner = FakeUsbTree::device("usb-Velmar_Scanner_PS42-if00", "/dev/null", "3-1", "0c2e",
                                                        "0400", "PS42");
// It uses another node than the scanner so that both can be plugged in together. On Linux
// /dev/zero has the device number 1:5, which is the entry readsOnlyUsbDevicesThatHaveANode() swaps
// in the tree.
const FakeUsbTree::Device c_pluggedAdapter = FakeUsbTree::device("usb-FTDI_FT232R_A5014B7C-if00-port0", "/dev/zero", "3-2",
                                                        "0403", "6001", "A5014B7C");

// The register record of \a device plugged into \a tree, as the watcher reads it.
DUsbDevice recordOf(const FakeUsbTree &tree, const FakeUsbTree::Device &device, const QString &subsystem = "tty")
{
    // A null serial number becomes an empty text, since fields in the register are not null. The
    // node comes first and the link in by-id second; the order counts, as portPath() is expected
    // to give the node.
    return record(device.busPath, device.vendorId, device.productId,
                  device.serialNumber.isNull() ? QStringLiteral("") : device.serialNumber, subsystem,
                  { device.node,
                    QDir(tree.rootPath()).filePath(QStringLiteral("dev/%1/by-id/%2").arg(device.folder, device.linkName)) });
}

} // namespace

void TestDUsbService::watchedDevicesLeadTheRegister()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    // Plugged in before the service exists, so the device has to be found by the first reading of
    // the tree and not by a change in it.
    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    DUsbService *service = makeService(c_register);
    QVERIFY(service);
    QVERIFY(service->watchDevices(tree.rootPath()));

    // Present at start: first in the register, and a subscription finds it before the file's scanner.
    const DUsbDevice scanner = recordOf(tree, c_pluggedScanner);
    // The plugged scanner and the one from the file both have the product id 0400. As the plugged
    // one stands first, the subscription below is given that one.
    QCOMPARE(service->devices(), (QList<DUsbDevice>{ scanner, c_adapter, c_scanner, c_soundCard }));
    UsbClient client;
    const QVariantMap reply = client.ask("subscribe", subscription({ hint("tty", "0400") }));
    QCOMPARE(reply.value("cmd_success").toInt(), 1);
    QCOMPARE(reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), scanner);
    QCOMPARE(reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>().portPath(), QStringLiteral("/dev/null"));

    // Plugged in later: it leads the devices plugged in before it, and the list shows it.
    QSignalSpy arrivals(service->deviceWatcher(), &DUsbDeviceWatcher::deviceArrived);
    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    QVERIFY(arrivals.wait());
    const QList<DUsbDevice> listed = client.ask("list").value(DUsbDeviceKeys::usbList).value<QList<DUsbDevice>>();
    // All watched devices stand before the three records of the file, here the scanner and then
    // the adapter.
    QCOMPARE(listed, (QList<DUsbDevice>{ scanner, recordOf(tree, c_pluggedAdapter), c_adapter, c_scanner, c_soundCard }));
    // Watching can be started once; a second call answers false.
    QVERIFY(!service->watchDevices(tree.rootPath()));
}

// Each row breaks one condition on the way from a link to a device: the target has to exist, it
// has to be a device node, and the node has to belong to a USB device.
void TestDUsbService::readsOnlyUsbDevicesThatHaveANode_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::newRow("a link that names nothing") << "dangling";
    QTest::newRow("a node of no USB device") << "no usb";
    QTest::newRow("a link to a plain file") << "plain file";
}

void TestDUsbService::readsOnlyUsbDevicesThatHaveANode()
{
    QFETCH(QString, spoil);
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    const QString link = tree.plug(c_pluggedAdapter);
    QVERIFY(!link.isEmpty());
    const QDir root(tree.rootPath());
    // plug() has built a complete device. Only the link goes, so that each branch can put a spoilt
    // one in its place while the rest of the tree remains.
    QVERIFY(QFile::remove(link));
    if (spoil == QLatin1String("dangling")) {
        QVERIFY(QFile::link(root.filePath("dev/ttyUSB7"), link));
    } else if (spoil == QLatin1String("no usb")) {
        // An on-board port: its entry leads to no USB device up to the top of the tree.
        QVERIFY(root.mkpath("sys/devices/platform/serial8250/tty/ttyS0"));
        // The entry for number 1:5, which leads from the node to its USB device, is replaced by
        // one that leads to the on-board port.
        QVERIFY(QFile::remove(root.filePath("sys/dev/char/1:5")));
        // A relative target is resolved from the folder of the link. From sys/dev/char the two
        // steps up lead to sys, and so to the ttyS0 folder made above.
        QVERIFY(QFile::link("../../devices/platform/serial8250/tty/ttyS0", root.filePath("sys/dev/char/1:5")));
        // The link names the same node as before, so only the missing USB device can be the reason
        // for leaving it out.
        QVERIFY(QFile::link("/dev/zero", link));
    } else {
        QFile file(root.filePath("dev/notes"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(file.fileName(), link));
    }
    // The watcher is tested by itself, with no service and no bus. It has to start although the
    // tree holds nothing it can use.
    DUsbDeviceWatcher watcher(tree.rootPath());
    QVERIFY(watcher.start());
    QVERIFY(watcher.devices().isEmpty());
}

void TestDUsbService::seesAFolderMadeAfterItStarted()
{
    // Before the first serial device udev has made no "serial" folder.
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    // Only "dev" exists when the watcher starts, so it has to notice the folders below it as they
    // appear.
    QVERIFY(QDir(tree.rootPath()).mkpath("dev"));
    DUsbDeviceWatcher watcher(tree.rootPath());
    QVERIFY(watcher.start());
    QSignalSpy arrivals(&watcher, &DUsbDeviceWatcher::deviceArrived);
    QSignalSpy departures(&watcher, &DUsbDeviceWatcher::deviceLeft);
    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    QVERIFY(StationTest::waitUntil([&] { return arrivals.count() == 1; }));
    QCOMPARE(arrivals.first().first().value<DUsbDevice>(), recordOf(tree, c_pluggedAdapter));

    // And its removal, with the folder itself, as udev does for the last one.
    QVERIFY(tree.unplug(c_pluggedAdapter));
    // With the folder gone, nothing that was watched inside it remains. The second arrival below
    // shows that the watcher goes back to waiting for the folder to be made anew.
    QVERIFY(QDir(QDir(tree.rootPath()).filePath("dev/serial")).removeRecursively());
    QVERIFY(StationTest::waitUntil([&] { return departures.count() == 1; }));
    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    QVERIFY(StationTest::waitUntil([&] { return arrivals.count() == 2; }));
    QCOMPARE(watcher.devices(), QList<DUsbDevice>{ recordOf(tree, c_pluggedAdapter) });
}

void TestDUsbService::aDevicePluggedInServesItsWaitingSubscriber()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    DUsbService *service = makeService(c_register);
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    UsbClient driver;
    UsbClient other;
    // The driver's configured adapter, as its usbPath names it.
    const DUsbDevice wanted = DUsbDevice::fromUsbPath("A5014B7C;tty;0403;6001");
    // The 0 in the reply means that the request waits. The register's own adapter has the same
    // vendor and product id, but its serial number is A1, so it does not fit.
    QCOMPARE(driver.ask("subscribe", { { "hint", QVariant::fromValue(wanted) }, { "orderId", 77 } })
                 .value("cmd_success")
                 .toInt(),
             0);
    QCOMPARE(other.ask("subscribe", subscription({ hint("tty", "1701") })).value("cmd_success").toInt(), 0);

    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    const QVariantMap connected = driver.waitForCommand("usbConnect");
    QCOMPARE(connected.value("cmd_success"), QVariant(true));
    QCOMPARE(connected.value("orderId").toULongLong(), 77ull);
    const DUsbDevice adapter = recordOf(tree, c_pluggedAdapter);
    QCOMPARE(connected.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), adapter);
    // The request has moved from the pending ones to the subscribers of the new device; the other
    // client's request for 1701 is left as it was.
    QCOMPARE(clientIds(service->subscribers(adapter)), QList<QUuid>{ driver.id() });
    QCOMPARE(clientIds(service->pendingSubscriptions()), QList<QUuid>{ other.id() });
    // Only the subscriber it matched hears of it.
    QVERIFY(other.ask("list").contains(DUsbDeviceKeys::usbList));
    QVERIFY(other.commands().isEmpty());
}

void TestDUsbService::aDeviceRemovedTellsItsSubscribersWhoWaitAgain()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    DUsbService *service = makeService(c_register);
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    const DUsbDevice scanner = recordOf(tree, c_pluggedScanner);
    UsbClient reader;
    // The scanner of the register file fits this hint as well. The plugged one is given because
    // watched devices come first.
    QCOMPARE(reader.ask("subscribe", subscription({ hint("tty", "0400") })).value(DUsbDeviceKeys::usbDev)
                 .value<DUsbDevice>(),
             scanner);

    QVERIFY(tree.unplug(c_pluggedScanner));
    const QVariantMap removed = reader.waitForCommand("usbDisconnect");
    QCOMPARE(removed.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), scanner);
    QVERIFY(!service->devices().contains(scanner));
    QVERIFY(service->subscribers(scanner).isEmpty());
    // The subscription goes back to waiting with its hints instead of ending. It is not handed to
    // the scanner in the register file either, although that one fits.
    QCOMPARE(clientIds(service->pendingSubscriptions()), QList<QUuid>{ reader.id() });

    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    // The client did not ask again: the request kept from before is served by the new arrival.
    const QVariantMap back = reader.waitForCommand("usbConnect");
    QCOMPARE(back.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), scanner);
    QCOMPARE(clientIds(service->subscribers(scanner)), QList<QUuid>{ reader.id() });
    QVERIFY(service->pendingSubscriptions().isEmpty());
    // Its order is the one the subscription named.
    QCOMPARE(back.value("orderId"), removed.value("orderId"));
}

// The scanner pulled out and pushed back in faster than the watcher reads
// its folders: the same link, the same attributes, the same node. For its
// subscriber it is another device all the same, whose port must be opened
// anew: it is told that the device left, then that it is back.
void TestDUsbService::aDevicePluggedInAgainAtOnceIsSeen()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    // Differs from the scanner in its product id, 0401, so the reader's hint does not fit it. It
    // is there to show that only the device that was replugged is reported.
    const FakeUsbTree::Device other = FakeUsbTree::device(
        "usb-Velmar_Scanner_PS43-if00", "/dev/zero", "3-4", "0c2e", "0401", "PS43");
    for (const FakeUsbTree::Device &device : { c_pluggedScanner, other })
        QVERIFY(!tree.plug(device).isEmpty());
    DUsbService *service = makeService(c_register);
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    UsbClient reader;
    const QVariantMap subscribed = reader.ask("subscribe", subscription({ hint("tty", "0400") }));
    const DUsbDevice scanner = subscribed.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>();
    QCOMPARE(scanner, recordOf(tree, c_pluggedScanner));
    // Made after watching has begun, so the devices present at the start are not counted.
    QSignalSpy departures(service->deviceWatcher(), &DUsbDeviceWatcher::deviceLeft);
    QSignalSpy arrivals(service->deviceWatcher(), &DUsbDeviceWatcher::deviceArrived);

    // Both within one settling time: no event is handled in between.
    QVERIFY(tree.unplug(c_pluggedScanner));
    // Nothing between the two calls runs the event loop, so the watcher can only look at the tree
    // once both changes are done. The waits below are what lets it run.
    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    const QVariantMap removed = reader.waitForCommand("usbDisconnect");
    QCOMPARE(removed.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), scanner);
    const QVariantMap back = reader.waitForCommand("usbConnect");
    QCOMPARE(back.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), scanner);
    QCOMPARE(back.value("orderId"), removed.value("orderId"));
    QCOMPARE(clientIds(service->subscribers(scanner)), QList<QUuid>{ reader.id() });
    // The other device, left alone, was neither removed nor added.
    QCOMPARE(departures.count(), 1);
    QCOMPARE(arrivals.count(), 1);
    QCOMPARE(departures.first().first().value<DUsbDevice>(), scanner);
    // Two devices as before: the replugged scanner is neither lost nor listed twice.
    QCOMPARE(service->deviceWatcher()->devices().size(), 2);
}

void TestDUsbService::aReservedDeviceComesBackToItsHolder()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    // This register has no scanner. With c_register the second client would be given the one from
    // the file at once, and would not have to wait.
    DUsbService *service = makeService("\"1-1.2\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n");
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    const DUsbDevice scanner = recordOf(tree, c_pluggedScanner);
    UsbClient holder;
    UsbClient other;
    QCOMPARE(holder.ask("subscribe", subscription({ hint("tty", "0400") }, true)).value("cmd_success").toInt(), 1);

    QVERIFY(tree.unplug(c_pluggedScanner));
    QVERIFY(!holder.waitForCommand("usbDisconnect").isEmpty());
    // While it is away another client asks for it, and waits.
    QCOMPARE(other.ask("subscribe", subscription({ hint("tty", "0400") })).value("cmd_success").toInt(), 0);

    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    // The reservation outlives the absence. The returning device goes to its holder, reserved as
    // before, and the other client, whose hint fits equally, goes on waiting without hearing of
    // it.
    QVERIFY(!holder.waitForCommand("usbConnect").isEmpty());
    QCOMPARE(clientIds(service->subscribers(scanner)), QList<QUuid>{ holder.id() });
    QCOMPARE(service->reservationHolder(scanner).clientId, holder.id());
    QVERIFY(other.ask("list").contains(DUsbDeviceKeys::usbList));
    QVERIFY(other.commands().isEmpty());
    QCOMPARE(clientIds(service->pendingSubscriptions()), QList<QUuid>{ other.id() });
}

void TestDUsbService::aKindOfDeviceGivesWayToTheDevicePluggedIn()
{
    // A register line without device node names a kind of device the station knows, not one it can open.
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    // Five fields with empty bus path and serial number, and no path at all. The record can be
    // matched by subsystem and product id but names nothing to open.
    DUsbService *service = makeService("\"\",\"0c2e\",\"0400\",\"\",\"tty\"\n");
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    UsbClient reader;
    const QVariantMap reply = reader.ask("subscribe", subscription({ hint("tty", "0400") }));
    // The subscription succeeds at once, although the record found has no node.
    QCOMPARE(reply.value("cmd_success").toInt(), 1);
    const DUsbDevice kind = reply.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>();
    QVERIFY(kind.devicePaths.isEmpty());

    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    // Being subscribed to a kind does not end the search: when a real device that fits is plugged
    // in, the client is told, and its entry moves from the kind to that device.
    const QVariantMap connected = reader.waitForCommand("usbConnect");
    QCOMPARE(connected.value(DUsbDeviceKeys::usbDev).value<DUsbDevice>(), recordOf(tree, c_pluggedScanner));
    QVERIFY(service->subscribers(kind).isEmpty());
    QCOMPARE(clientIds(service->subscribers(recordOf(tree, c_pluggedScanner))), QList<QUuid>{ reader.id() });
}

void TestDUsbService::aClientWaitsOnceForWhatItAsksAgain()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    DUsbService *service = makeService(c_register);
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    UsbClient driver;
    const DUsbDevice wanted = DUsbDevice::fromUsbPath("A5014B7C;tty;0403;6001");
    // Three requests with the same hint, named 101, 102 and 103. Each replaces the one before, so
    // a single entry with 103 is left, and one arrival causes one Command.
    for (int attempt = 1; attempt <= 3; ++attempt)
        driver.ask("subscribe", { { "hint", QVariant::fromValue(wanted) }, { "orderId", 100 + attempt } });
    QCOMPARE(service->pendingSubscriptions().size(), 1);
    QCOMPARE(service->pendingSubscriptions().first().orderId, 103ull);

    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    QCOMPARE(driver.waitForCommand("usbConnect").value("orderId").toULongLong(), 103ull);
    QVERIFY(driver.ask("list").contains(DUsbDeviceKeys::usbList));
    QCOMPARE(driver.commands("usbConnect").size(), 1);
}

void TestDUsbService::answersTheLastConnectedListenerOnce()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    DUsbService *service = makeService(c_register);
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    QSignalSpy arrivals(service->deviceWatcher(), &DUsbDeviceWatcher::deviceArrived);
    UsbClient detector;
    // The product id works as a filter. The reply to this order comes only when a matching device
    // is plugged in, which is why it is collected with replyOf() further down.
    const qulonglong order = detector.order("listenLastUsbConnected", { { "productId", "6001" } });
    QVERIFY(order != 0);

    // A device of another product does not answer it.
    QVERIFY(!tree.plug(c_pluggedScanner).isEmpty());
    // Without this wait the check could pass merely because the watcher had not seen the scanner
    // yet.
    QVERIFY(arrivals.wait());
    QVERIFY(detector.ask("list").contains(DUsbDeviceKeys::usbList));
    QCOMPARE(detector.replyCount(), 1);

    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    const QVariantMap reply = detector.replyOf(order);
    // The whole reply is compared, so it may hold nothing else. The device is given as its usbPath
    // text here and not as a record.
    QCOMPARE(reply, (QVariantMap{ { DUsbDeviceKeys::usbDev, QStringLiteral("A5014B7C;tty;0403;6001") } }));
    QVERIFY(service->lastUsbListener() == DUsbService::ClientRegister());

    // It listened for one device: the next one answers nobody.
    QSignalSpy departures(service->deviceWatcher(), &DUsbDeviceWatcher::deviceLeft);
    QVERIFY(tree.unplug(c_pluggedAdapter));
    QVERIFY(departures.wait());
    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    // The third arrival: the scanner, the adapter, and the adapter once more.
    QVERIFY(StationTest::waitUntil([&] { return arrivals.count() == 3; }));
    QVERIFY(detector.ask("list").contains(DUsbDeviceKeys::usbList));
    // Two replies to "list" and the one to the listener make three; a second answer to the
    // listener would make four.
    QCOMPARE(detector.replyCount(), 3);
}

void TestDUsbService::tellsWhenSoundComesAndGoes()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    // No sound device in the file, so the state depends on the plugged card alone.
    DUsbService *service = makeService("\"1-1.2\",\"0403\",\"6001\",\"A1\",\"tty\",\"/dev/ttyUSB0\"\n");
    QVERIFY(service && service->watchDevices(tree.rootPath()));
    QVERIFY(!service->isSoundAvailable());
    QSignalSpy sound(service, &DUsbService::sigUpdateSoundStatus);
    // Sound devices lie in the folder "snd" instead of the serial one, while their record gets the
    // subsystem "sound". /dev/full is a node that neither of the other two devices uses.
    const FakeUsbTree::Device card = FakeUsbTree::device("usb-Headset_H1-00", "/dev/full", "3-3", "0d8c", "0014", "H1", "snd");
    QVERIFY(!tree.plug(card).isEmpty());
    QVERIFY(StationTest::waitUntil([&] { return sound.count() == 1; }));
    QCOMPARE(sound.first().first(), QVariant(true));
    QVERIFY(service->isSoundAvailable());
    QCOMPARE(service->devices().first().subsystem, QStringLiteral("sound"));

    QVERIFY(tree.unplug(card));
    // The signal has to come once for each change, so after the removal the count is exactly two
    // and the last one carries false.
    QVERIFY(StationTest::waitUntil([&] { return sound.count() == 2; }));
    QCOMPARE(sound.last().first(), QVariant(false));
    QVERIFY(!service->isSoundAvailable());
}

void TestDUsbService::watchingWithoutARegisterFileOpensTheEndpoint()
{
    FakeUsbTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(!tree.plug(c_pluggedAdapter).isEmpty());
    // No such file was written, so the constructor leaves the service without an endpoint.
    // Watching opens it later: devices that can be plugged in are reason enough to be on the bus.
    DUsbService service(m_dir->filePath(QStringLiteral("no-register.csv")));
    QVERIFY(!service.hasEndpoint());
    QVERIFY(service.watchDevices(tree.rootPath()));
    QVERIFY(service.hasEndpoint());
    UsbClient client;
    // With no file the plugged adapter is the whole register, which also shows that the client
    // reaches the service over the bus.
    QCOMPARE(client.ask("list").value(DUsbDeviceKeys::usbList).value<QList<DUsbDevice>>(),
             QList<DUsbDevice>{ recordOf(tree, c_pluggedAdapter) });
}

void TestDUsbService::stationRegisterPath_data()
{
    // systemMode holds the permissions in octal, and -1 means that the system's file is not made.
    // The system's file is chosen only if the configuration has none and nobody but the owner may
    // write the system's: 0644 passes, 0664 and 0666 do not. In all other cases the
    // configuration's path is returned, even where no file exists there.
    QTest::addColumn<bool>("inConfiguration");
    QTest::addColumn<int>("systemMode");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("the configuration's own") << true << 0644 << "configuration";
    QTest::newRow("the system's, written by its owner alone") << false << 0644 << "system";
    QTest::newRow("the system's, writable by others") << false << 0666 << "configuration";
    QTest::newRow("the system's, writable by its group") << false << 0664 << "configuration";
    QTest::newRow("none") << false << -1 << "configuration";
}

void TestDUsbService::stationRegisterPath()
{
    QFETCH(bool, inConfiguration);
    QFETCH(int, systemMode);
    QFETCH(QString, chosen);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString configuration = folder.filePath(QStringLiteral("configuration"));
    QVERIFY(QDir().mkpath(configuration));
    const QString own = QDir(configuration).filePath(QStringLiteral("usb-register.csv"));
    const QString system = folder.filePath(QStringLiteral("usb-register.csv"));
    // The QFile is closed at the end of the lambda, so the contents are on disk before the
    // permissions are changed.
    const auto write = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("\"1-1\",\"0403\",\"6001\",\"A1\"\n") > 0;
    };
    if (inConfiguration)
        QVERIFY(write(own));
    if (systemMode >= 0) {
        QVERIFY(write(system));
        // The mode is set explicitly because a new file's permissions depend on the umask of the
        // process, which could take away the very bits the rows are about.
        QCOMPARE(::chmod(QFile::encodeName(system).constData(), mode_t(systemMode)), 0);
    }
    // The function is given the configuration's folder but the system's file, so it has to add the
    // name usb-register.csv to the folder itself.
    QCOMPARE(DUsbService::stationRegisterPath(configuration, system), chosen == QLatin1String("system") ? system : own);
}

// Runs the tests under a QCoreApplication: the bus and the signals need an event loop, but no
// display. The .moc file has to be included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestDUsbService)
#include "tst_d_usb_service.moc"
