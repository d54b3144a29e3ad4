/*
 * Checks how a DElement behaves: what it reads from a description map, which state changes it
 * signals, how records link to each other, and when and on which thread they are deleted.
 * Descriptions come from two helpers, one with fixed ids for exact comparisons and one with a
 * fresh id per call for tests that need several records. Table-driven tests take their rows from
 * the slot of the same name ending in _data. Two tests run a second thread against the main one to
 * check signal order and whole reads, and a third creates records on a thread of its own. Records
 * that are linked or shared come from DElement::create and are held as pDElement, while tests that
 * only read or set values also build them on the stack.
 */
#include <plugins_management/plugin/d_element.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QAtomicPointer>
#include <QDate>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// The four letters are packed with the first in the highest byte: 0x53 is 'S', 0x74 't', 0x65 'e',
// 0x70 'p'. All four constants are positive ints, so none can equal the -1 that a record without a
// type reports.
constexpr int stepType = 0x53746570; // "Step"
constexpr int toolType = 0x546F6F6C; // "Tool"
constexpr int deviceType = 0x44657669; // "Devi"
constexpr int driverType = 0x44726976; // "Driv"

// Both ids are repeated as text in the expected string of writesItselfToDebugStreams, so a change
// here must be made there too.
const QUuid objectUuid = QUuid(QStringLiteral("{398400b8-461f-429c-b9fc-83b40c5e4b72}"));
const QUuid pluginUuid = QUuid(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));

// Gives a complete description that is valid for the types used here. A key in extra replaces the
// default of the same name, which is how a test swaps in a broken objectUuid.
QVariantMap description(int type, const QVariantMap &extra = QVariantMap())
{
    QVariantMap map { { "pluginType", type }, { "pluginUuid", pluginUuid.toString() },
        { "objectUuid", objectUuid.toString() }, { "objectName", "I/O" }, { "pluginName", "GPIO tool" } };
    // QMap::insert overwrites an existing key, so extra has to be applied after the defaults.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// One entry of the "parameters" list: the record finds a parameter by its id and then takes the
// value.
QVariantMap parameter(const QString &id, const QVariant &value)
{
    return QVariantMap { { "id", id }, { "value", value } };
}

// The new id on every call keeps two records distinct even under the same name. Here the id is
// handed over as a QUuid, while description() passes it as text.
pDElement namedRecord(const QString &name)
{
    return DElement::create(
        QVariantMap { { "pluginType", deviceType }, { "objectUuid", QUuid::createUuid() }, { "objectName", name } });
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only fills the
// table for its namesake, which then runs once per row.
class TestDElement : public QObject
{
    Q_OBJECT

private slots:
    void readsTheDescription();
    void readsTypeDependentMembers_data();
    void readsTypeDependentMembers();
    void readsMaintenanceParameters();
    void takesChannelsOfTheReference_data();
    void takesChannelsOfTheReference();
    void emptyDescriptionGivesInvalidRecord();
    void testsTheValidityDate_data();
    void testsTheValidityDate();
    void connectionStateAndInitialisation();
    void keepsOnlyItsOwnConnectionSignals();
    void signalsFollowTransitionsFromTwoThreads();
    void maintenanceDataIsReadWhileWritten();
    void linksBothWaysOnce();
    void isFreedWhenTheLastHolderGoes();
    void isDeletedOnItsOwnThread();
    void writesItselfToDebugStreams();
};

void TestDElement::readsTheDescription()
{
    const pDElement element = DElement::create(description(toolType,
        { { "toolType", 3 }, { "typeName", "GPIO" }, { "reference", "REF 1" }, { "features", QVariantList { "f" } },
            { "presets", QVariantList { 1 } } }));
    QVERIFY(element->isValid());
    // Comparing shared pointers compares addresses, so this holds only if the record hands out a
    // pointer to itself and not to a copy.
    QCOMPARE(element->sharedSelf(), element);
    QCOMPARE(element->pluginType(), toolType);
    QCOMPARE(element->toolType(), 3);
    QCOMPARE(element->typeName(), QString("GPIO"));
    QCOMPARE(element->objectId(), objectUuid);
    QCOMPARE(element->pluginId(), pluginUuid);
    QCOMPARE(element->objectName(), QString("I/O"));
    QCOMPARE(element->pluginName(), QString("GPIO tool"));
    QCOMPARE(element->reference(), QString("REF 1"));
    // The cast selects QObject's own name, which is stored apart from the record's objectName().
    // Only containment is checked, so the QObject name may carry further text.
    QVERIFY(static_cast<QObject *>(element.data())->objectName().contains("I/O"));

    const QVariantMap data = element->instanceData();
    // A QVariantMap returns its keys sorted, so the expected list must stay in alphabetical order.
    // Keys the description never gave, such as "channels" and "parameters", are expected as well.
    QCOMPARE(data.keys(),
        (QStringList { "channelModel", "channels", "driverDefaultParameters", "features", "parameters", "presets" }));
    QCOMPARE(data.value("features"), QVariant(QVariantList { "f" }));
    QCOMPARE(data.value("presets"), QVariant(QVariantList { 1 }));
    // The key is present, as the list above shows, but its value is an invalid QVariant because
    // the description had no channel model.
    QVERIFY(!data.value("channelModel").isValid());

    element->setPluginCommandList({ "connect", "init" });
    QCOMPARE(element->pluginCommandList(), (QStringList { "connect", "init" }));
}

// Only a tool keeps its tool type, and only tools and steps keep the type name. The highest number
// accepted is 8: 9, -2 and text that is no number all fall back to -1.
void TestDElement::readsTypeDependentMembers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("givenToolType");
    QTest::addColumn<int>("toolType");
    QTest::addColumn<QString>("typeName");

    QTest::newRow("device ignores both") << deviceType << QVariant(2) << -1 << "";
    QTest::newRow("driver ignores both") << driverType << QVariant(2) << -1 << "";
    QTest::newRow("step reads its type name only") << stepType << QVariant(2) << -1 << "Sub";
    QTest::newRow("tool 6") << toolType << QVariant(6) << 6 << "Sub";
    QTest::newRow("tool -1") << toolType << QVariant(-1) << -1 << "Sub";
    QTest::newRow("tool 7, a vision sensor") << toolType << QVariant(7) << 7 << "Sub";
    QTest::newRow("tool 8, a caliper") << toolType << QVariant(8) << 8 << "Sub";
    QTest::newRow("tool 9 is out of range") << toolType << QVariant(9) << -1 << "Sub";
    QTest::newRow("tool -2 is out of range") << toolType << QVariant(-2) << -1 << "Sub";
    QTest::newRow("tool text is no number") << toolType << QVariant("two") << -1 << "Sub";
}

void TestDElement::readsTypeDependentMembers()
{
    QFETCH(int, type);
    QFETCH(QVariant, givenToolType);
    QFETCH(int, toolType);
    QFETCH(QString, typeName);

    // The stack is enough here because the getters under test need no shared owner.
    const DElement element(description(type, { { "toolType", givenToolType }, { "typeName", "Sub" } }));
    QCOMPARE(element.toolType(), toolType);
    QCOMPARE(element.typeName(), typeName);
}

void TestDElement::readsMaintenanceParameters()
{
    // The entry with the capital S comes last on purpose: if ids were matched without regard to
    // case, "wrong case" would replace "SN-42".
    const DElement element(description(toolType,
        { { "parameters",
            QVariantList { parameter("alertBeforeExpiration", 30), parameter("validityDate", "2030-01-31"),
                parameter("serialNumber", "SN-42"), parameter("SerialNumber", "wrong case") } } }));
    QCOMPARE(element.stbExpiredDelay(), 30);
    QCOMPARE(element.validityDate(), QString("2030-01-31"));
    QCOMPARE(element.serialNumber(), QString("SN-42"));

    // A value that does not convert keeps the member as it was.
    const DElement unconverted(description(toolType,
        { { "parameters",
            QVariantList {
                parameter("alertBeforeExpiration", "soon"), parameter("validityDate", QVariantList { 1 }) } } }));
    QCOMPARE(unconverted.stbExpiredDelay(), 0);
    QCOMPARE(unconverted.validityDate(), QString());

    // Setters must also work on a record that was built without any description.
    DElement edited;
    edited.setSerialNumber("SN-1");
    edited.setValidityDate("2031-02-03");
    edited.setStbExpiredDelay(5);
    QCOMPARE(edited.serialNumber(), QString("SN-1"));
    QCOMPARE(edited.validityDate(), QString("2031-02-03"));
    QCOMPARE(edited.stbExpiredDelay(), 5);
}

// The last word of the reference plus "_channels" gives the id of the parameter to look up: "Model
// A" leads to "A_channels". If that parameter is absent or its list is empty, the description's
// own channels stay.
void TestDElement::takesChannelsOfTheReference_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QVariantList>("parameters");
    // The column holds a QVariant, so each row must stream exactly that type; this is why the
    // lists are wrapped in QVariant(...) below.
    QTest::addColumn<QVariant>("channels");

    const QVariant ownChannels = QVariantList { "own" };
    const QVariantList referenceChannels { "ref1", "ref2" };
    QTest::newRow("last word names the channels")
        << "Model A" << QVariantList { parameter("A_channels", referenceChannels) } << QVariant(referenceChannels);
    QTest::newRow("empty list keeps the description's")
        << "Model A" << QVariantList { parameter("A_channels", QVariantList()) } << ownChannels;
    QTest::newRow("other word keeps the description's")
        << "Model B" << QVariantList { parameter("A_channels", referenceChannels) } << ownChannels;
    // Splitting "Model " at the blank leaves an empty last word, so the id becomes "_channels".
    QTest::newRow("trailing blank looks up _channels")
        << "Model " << QVariantList { parameter("_channels", referenceChannels) } << QVariant(referenceChannels);
    // An empty reference must not be treated like the trailing blank above: the same "_channels"
    // parameter is on offer, yet the description's channels are expected.
    QTest::newRow("no reference") << "" << QVariantList { parameter("_channels", referenceChannels) } << ownChannels;
}

void TestDElement::takesChannelsOfTheReference()
{
    QFETCH(QString, reference);
    QFETCH(QVariantList, parameters);
    QFETCH(QVariant, channels);

    const DElement element(description(toolType,
        { { "reference", reference }, { "parameters", parameters }, { "channels", QVariantList { "own" } } }));
    QCOMPARE(element.instanceData().value("channels"), channels);
}

void TestDElement::emptyDescriptionGivesInvalidRecord()
{
    // Even an empty map yields an object, so callers have to ask isValid() and cannot rely on a
    // null pointer.
    const pDElement element = DElement::create(QVariantMap());
    QVERIFY(element);
    QVERIFY(!element->isValid());
    QCOMPARE(element->pluginType(), -1);
    QVERIFY(element->objectId().isNull());
    QVERIFY(element->instanceData().isEmpty());

    // Text that does not parse gives a null QUuid, and one bad object id is enough to make an
    // otherwise complete description invalid.
    QVERIFY(!DElement(description(toolType, { { "objectUuid", "not a uuid" } })).isValid());
    QVERIFY(DElement(description(stepType)).isValid());
}

// A record counts as soon expired when it is still valid and has fewer days left than the delay.
// With 10 days left, a delay of 10 gives false and 11 gives true. An empty date means no limit,
// while text that is not an ISO date is invalid.
void TestDElement::testsTheValidityDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("soonExpired");

    const QDate today = QDate::currentDate();
    const auto iso = [](const QDate &date) { return date.toString(Qt::ISODate); };
    QTest::newRow("no date") << "" << 10 << true << false;
    QTest::newRow("not a date") << "31/01/2030" << 10 << false << false;
    QTest::newRow("today, delay 1") << iso(today) << 1 << true << true;
    QTest::newRow("today, delay 0") << iso(today) << 0 << true << false;
    // An expired date is not reported as soon expired, although -1 days left is below the delay of
    // 30.
    QTest::newRow("yesterday") << iso(today.addDays(-1)) << 30 << false << false;
    QTest::newRow("10 days ahead, delay 10") << iso(today.addDays(10)) << 10 << true << false;
    QTest::newRow("10 days ahead, delay 11") << iso(today.addDays(10)) << 11 << true << true;
}

void TestDElement::testsTheValidityDate()
{
    QFETCH(QString, date);
    QFETCH(int, delay);
    QFETCH(bool, valid);
    QFETCH(bool, soonExpired);

    DElement element;
    element.setValidityDate(date);
    element.setStbExpiredDelay(delay);
    QCOMPARE(element.validityDateIsValid(), valid);
    QCOMPARE(element.validityDateSTBExpired(), soonExpired);
}

void TestDElement::connectionStateAndInitialisation()
{
    const pDElement element = DElement::create(description(toolType));
    QSignalSpy connection(element.data(), &DElement::connectionChanged);
    QSignalSpy initDone(element.data(), &DElement::initDoneChanged);

    // A new record starts disconnected, so this writes the state it already has. setConnected
    // returns true only when the state changes.
    QVERIFY(!element->setConnected(false));
    QVERIFY(element->setConnected(true));
    QVERIFY(!element->setConnected(true));
    element->setInitDone();
    element->setInitDone();
    // The second setInitDone() finds the flag already set and stays silent.
    QCOMPARE(initDone.count(), 1);
    QCOMPARE(initDone.at(0).at(0).toUuid(), objectUuid);

    // Disconnecting also clears the initialisation flag, but without an initDoneChanged signal, so
    // that count stays at 1 while connectionChanged reaches 2.
    QVERIFY(element->setConnected(false));
    QVERIFY(!element->isInitDone());
    QCOMPARE(initDone.count(), 1);
    QCOMPARE(connection.count(), 2);
    QCOMPARE(connection.at(1), (QVariantList { objectUuid, false }));

    // The flag was cleared by the disconnection, so setting it is a change again and is signalled,
    // even though the record is not connected.
    element->setInitDone();
    QCOMPARE(initDone.count(), 2);
}

void TestDElement::keepsOnlyItsOwnConnectionSignals()
{
    const pDElement element = DElement::create(description(toolType));
    QSignalSpy connection(element.data(), &DElement::connectionChanged);

    // A foreign id is ignored. The error that follows has the right id but finds the record
    // already disconnected, so neither call may signal.
    element->sltPluginConnectionChanged(QUuid::createUuid(), true);
    element->sltPluginConnectionError(objectUuid);
    QCOMPARE(connection.count(), 0);

    element->sltPluginConnectionChanged(objectUuid, true);
    element->sltPluginConnectionChanged(objectUuid, true);
    element->setInitDone();
    element->sltPluginConnectionError(QUuid::createUuid());
    QVERIFY(element->isConnected());
    // An error for the record's own id works like a disconnection: it signals false and clears the
    // initialisation flag.
    element->sltPluginConnectionError(objectUuid);
    QVERIFY(!element->isConnected());
    QVERIFY(!element->isInitDone());
    QCOMPARE(connection.count(), 2);
    QCOMPARE(connection.at(1), (QVariantList { objectUuid, false }));
}

void TestDElement::signalsFollowTransitionsFromTwoThreads()
{
    // The manager's thread reports the instance's connection while the main
    // thread writes the workspace's outcome: receivers must hear the
    // transitions in the order they were made, ending on the final state.
    const pDElement element = DElement::create(description(toolType));
    QMutex guard;
    QList<bool> heard;
    // The direct connection runs the lambda on whichever thread made the transition. A queued
    // delivery for the manager's calls would lose the order under test. As both threads may
    // append, the list needs the mutex.
    connect(
        element.data(), &DElement::connectionChanged, element.data(),
        [&](const QUuid &, bool isConnected) {
            QMutexLocker locker(&guard);
            heard.append(isConnected);
        },
        Qt::DirectConnection);

    constexpr int rounds = 20000;
    QScopedPointer<QThread> manager(QThread::create([&] {
        for (int i = 0; i < rounds; ++i)
            element->sltPluginConnectionChanged(objectUuid, true);
    }));
    manager->start();
    for (int i = 0; i < rounds; ++i)
        element->setConnected(false);
    QVERIFY(manager->wait(StationTest::c_eventuallyMs));

    // The list can be read without the mutex now that the manager thread has ended. It cannot be
    // empty: the record starts disconnected, so the first effective write of true is a transition,
    // and it must be the first one heard.
    QVERIFY(!heard.isEmpty());
    QCOMPARE(heard.constFirst(), true);
    // With only two states, real transitions must alternate. Two equal neighbours would mean a
    // signal was repeated or delivered out of order.
    for (int i = 1; i < heard.size(); ++i)
        QVERIFY2(heard.at(i) != heard.at(i - 1), qPrintable(QString("signal %1 repeats the state").arg(i)));
    QCOMPARE(heard.constLast(), element->isConnected());
}

void TestDElement::maintenanceDataIsReadWhileWritten()
{
    // A maintenance back-end edits a tool's data on the main thread while the
    // sequencer's checks and the manager's thread read and relink the record:
    // every read must give a whole value that was written. Each write makes
    // a new text, so a read that raced with it would copy a freed one.
    const pDElement element = namedRecord("tool");
    // The date lies far ahead so that validityDateIsValid() stays true for every value written,
    // and a false result can only come from a bad read.
    const QDate firstDate(2090, 1, 1);
    // Both values are set before the reader starts, so even its first read finds a well-formed
    // text.
    element->setSerialNumber(QStringLiteral("SN-0"));
    element->setValidityDate(firstDate.toString(Qt::ISODate));

    constexpr int rounds = 20000;
    // The reader counts bad reads because a QVERIFY inside the lambda would only return from the
    // lambda; the main thread checks the total after the wait.
    QAtomicInt torn;
    QScopedPointer<QThread> reader(QThread::create([&] {
        for (int i = 0; i < rounds; ++i) {
            const QString serial = element->serialNumber();
            const QDate date = QDate::fromString(element->validityDate(), Qt::ISODate);
            // Text that does not parse gives an invalid QDate, which sorts before every valid one,
            // so the date comparison catches it too. The writer drops each lower record before it
            // links the next, so more than one is also counted as an error.
            if (!serial.startsWith(QLatin1String("SN-")) || date < firstDate || !element->validityDateIsValid()
                || element->lowerElts().size() > 1)
                torn.ref();
        }
    }));
    reader->start();
    for (int i = 0; i < rounds; ++i) {
        element->setSerialNumber(QStringLiteral("SN-%1").arg(i));
        // The remainder keeps the dates between 2090-01-01 and 2090-12-31, never before firstDate.
        element->setValidityDate(firstDate.addDays(i % 365).toString(Qt::ISODate));
        element->setStbExpiredDelay(i);
        // Each lower record lives for one round only, so its link comes and goes.
        element->addLowerElt(namedRecord(QStringLiteral("device")));
    }
    QVERIFY(reader->wait(StationTest::c_eventuallyMs));
    QCOMPARE(torn.loadRelaxed(), 0);
    // The last round has i = 19999, so the final serial number is "SN-19999" and the delay 19999.
    QCOMPARE(element->serialNumber(), QStringLiteral("SN-%1").arg(rounds - 1));
    QCOMPARE(element->stbExpiredDelay(), rounds - 1);
    QVERIFY(element->lowerElts().isEmpty());
}

void TestDElement::linksBothWaysOnce()
{
    const pDElement tool = namedRecord("tool");
    const pDElement device = namedRecord("device");

    // One call sets both ends of the link: the device appears below the tool and the tool above
    // the device.
    QVERIFY(tool->addLowerElt(device));
    QCOMPARE(tool->lowerElts(), QList<pDElement> { device });
    QCOMPARE(device->upperElts(), QList<pDElement> { tool });
    QVERIFY(tool->upperElts().isEmpty());
    QVERIFY(device->lowerElts().isEmpty());

    // The pair is already linked, so a second attempt from either side returns false and leaves
    // both lists at one entry.
    QVERIFY(!tool->addLowerElt(device));
    QVERIFY(!device->addUpperElt(tool));
    QCOMPARE(tool->lowerElts().size(), 1);
    QCOMPARE(device->upperElts().size(), 1);

    // The workspace links from the lower side.
    const pDElement secondTool = namedRecord("second tool");
    QVERIFY(device->addUpperElt(secondTool));
    QCOMPARE(secondTool->lowerElts(), QList<pDElement> { device });
    // Upper records are listed in the order they were linked.
    QCOMPARE(device->upperElts(), (QList<pDElement> { tool, secondTool }));

    // Even a record linked to itself holds the link in both directions.
    const pDElement loop = namedRecord("loop");
    QVERIFY(loop->addLowerElt(loop));
    QCOMPARE(loop->lowerElts(), QList<pDElement> { loop });
    QCOMPARE(loop->upperElts(), QList<pDElement> { loop });

    StationTest::LogCapture log;
    // Linking to null must return false and log one message that names the refusing method.
    QVERIFY(!tool->addLowerElt(pDElement()));
    QVERIFY(!tool->addUpperElt(pDElement()));
    QCOMPARE(log.count("DElement::addLowerElt: element is null"), 1);
    QCOMPARE(log.count("DElement::addUpperElt: element is null"), 1);
}

void TestDElement::isFreedWhenTheLastHolderGoes()
{
    pDElement tool = namedRecord("tool");
    pDElement device = namedRecord("device");
    QVERIFY(tool->addLowerElt(device));
    // The weak pointer shows that no holder is left, and the QPointer shows that the object itself
    // has been destroyed. Both must be null right after reset(), since the record belongs to this
    // thread and no event loop runs in between.
    const QWeakPointer<DElement> weakTool = tool;
    QPointer<DElement> toolObject = tool.data();

    tool.reset();
    QVERIFY(weakTool.isNull());
    QVERIFY(toolObject.isNull());
    // The survivor's link loses the record that went.
    QVERIFY(device->upperElts().isEmpty());
    const pDElement newTool = namedRecord("new tool");
    // Adding a link after one has died must leave only the living record in the list.
    QVERIFY(device->addUpperElt(newTool));
    QCOMPARE(device->upperElts(), QList<pDElement> { newTool });

    // newTool is still linked to the device here, yet resetting the test's pointer must free it:
    // links do not count as holders.
    const QWeakPointer<DElement> weakDevice = device;
    device.reset();
    QVERIFY(weakDevice.isNull());
    QVERIFY(newTool->lowerElts().isEmpty());
    QCOMPARE(newTool->sharedSelf(), newTool);

    // A receiver may drop the last holder while it hears the record.
    pDElement dropped = namedRecord("dropped");
    QPointer<DElement> droppedObject = dropped.data();
    // The lambda runs inside setConnected() and releases the only outside holder, so the record
    // has to stay alive until that call has returned its result. Only then may it be gone.
    connect(
        dropped.data(), &DElement::connectionChanged, this, [&] { dropped.reset(); }, Qt::DirectConnection);
    QVERIFY(dropped->setConnected(true));
    QVERIFY(droppedObject.isNull());
}

void TestDElement::isDeletedOnItsOwnThread()
{
    QThread managerThread;
    managerThread.setObjectName("PluginsManager_Thread");
    QObject context;
    // Calls invoked through context run on the thread it lives on, which makes it the way onto the
    // manager thread.
    context.moveToThread(&managerThread);
    managerThread.start();

    const auto createOnManagerThread = [&] {
        pDElement element;
        // The blocking call waits until the lambda has finished, so it may write to the local by
        // reference. It must not be made from the manager thread, which would wait for itself.
        QMetaObject::invokeMethod(
            &context, [&] { element = namedRecord("remote"); }, Qt::BlockingQueuedConnection);
        return element;
    };

    pDElement element = createOnManagerThread();
    // A QObject belongs to the thread that creates it, so the record lives on the manager thread
    // although the main thread holds it.
    QCOMPARE(element->thread(), &managerThread);
    // The manager hands records to the main thread through queued signals.
    QCOMPARE(QMetaType::type("pDElement"), qMetaTypeId<pDElement>());
    // Written on the manager's thread; a QPointer turns null before
    // destroyed() is emitted, so the test waits on this value itself.
    QAtomicPointer<QThread> deletingThread;
    // With a direct connection the lambda runs on the thread that destroys the record, whatever
    // thread the receiver lives on, so currentThread() names the deleting thread.
    connect(
        element.data(), &QObject::destroyed, this,
        [&] { deletingThread.storeRelease(QThread::currentThread()); }, Qt::DirectConnection);
    QPointer<DElement> tracker = element.data();
    const QWeakPointer<DElement> weak = element;
    element.reset();
    // The holder count drops to zero at once on the main thread, while the deletion is left to the
    // manager thread and has to be waited for.
    QVERIFY(weak.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(deletingThread.loadAcquire() != nullptr, StationTest::c_eventuallyMs);
    QCOMPARE(deletingThread.loadAcquire(), &managerThread);
    QVERIFY(tracker.isNull());

    // Once the thread has ended, nothing would run a deferred deletion there.
    element = createOnManagerThread();
    tracker = element.data();
    // The thread must have ended before the reset, so that the record is dropped with no event
    // loop left to delete it. The record must then be destroyed directly, and tracker is null
    // without any waiting. Ending the thread is also required before managerThread goes out of
    // scope.
    managerThread.quit();
    QVERIFY(managerThread.wait(StationTest::c_eventuallyMs));
    element.reset();
    QVERIFY(tracker.isNull());
}

void TestDElement::writesItselfToDebugStreams()
{
    const auto text = [](const pDElement &element) {
        QString out;
        // QDebug adds a blank after the value, which trimmed() removes. The temporary stream ends
        // with this statement, so out is complete when it is read.
        QDebug(&out) << element;
        return out.trimmed();
    };
    QCOMPARE(text(pDElement()), QString("pDElement(null)"));

    const pDElement element = DElement::create(description(toolType));
    // The lower record has no holder beyond this statement, so the output must show nbLwrElt=0:
    // only living links are counted. The upper record below is held by a local and gives
    // nbUprElt=1.
    element->addLowerElt(namedRecord("gone at once"));
    const pDElement upper = namedRecord("upper");
    element->addUpperElt(upper);
    element->setConnected(true);
    QCOMPARE(text(element),
        QString("pDElement(objectId=\"{398400b8-461f-429c-b9fc-83b40c5e4b72}\", objectName=\"I/O\", "
                "pluginId=\"{78c1adc4-57e9-4b97-bb64-a19f85c099a2}\", pluginName=\"GPIO tool\", "
                "nbUprElt=1, nbLwrElt=0, connected=true)"));
}

// Runs the tests under a QCoreApplication, which supplies the event handling without needing a
// display. The .moc include that follows is needed because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_GUILESS_MAIN(TestDElement)
#include "tst_d_element.moc"
