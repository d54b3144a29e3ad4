/*
 * Checks the device against a scripted driver that answers as each test dictates, so replies a
 * real module would not give can be tried too. A test sets answers for "read" or "write", or
 * pushes readings into an open "listen" order, sends a command through the bench, and then
 * examines the replies, the captured log and the driver's records of what it was asked. init()
 * empties the answers and records before each test and makes writes succeed by default. One device
 * is shared by most tests, while the channel table test adds a fresh one per row, because a table
 * is selected when an instance is initialised.
 */
#include "moxa_fixture.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");

//! The table of the fixture with two channels whose addresses do not fit in 16 bits once offset.
QVariantList farTable()
{
    QVariantList table = MoxaTest::e1212Table();
    using MoxaTest::field;
    // With the status base of 16 added, this register becomes 65546, which is 10 once cut to 16
    // bits. Reads and writes treat that case differently, so both are tested with it.
    table.append(MoxaTest::channel(QStringLiteral("DO_FAR"),
        { field("register", 65530), field("readRegisterType", "coilsRegister"), field("activeLevelHigh", true) }));
    // Too large even without an offset: 70000 - 65536 = 4464.
    table.append(MoxaTest::channel(QStringLiteral("DI_FAR"),
        { field("register", 70000), field("readRegisterType", "inputStatus") }));
    return table;
}

// A driver reply with a single value. For a write, one(1) means acknowledged and one(0) refused.
QVariantMap one(int value)
{
    return { { c_values, QVariantList { value } } };
}

//! \a replies without the repeats that an order's keep-alive may add.
QList<QVariantMap> changes(const QList<QVariantMap> &replies)
{
    // Only neighbours are compared, so a value that comes back later is kept: 0, 1, 1, 0 gives 0,
    // 1, 0.
    QList<QVariantMap> distinct;
    for (const QVariantMap &reply : replies) {
        if (distinct.isEmpty() || distinct.last() != reply)
            distinct.append(reply);
    }
    return distinct;
}

} // namespace

/*
 * The Moxa ioLogik device loaded from its plug-in file by the real manager,
 * above the scripted test driver: the channel table its instance selects,
 * what each command asks of the driver, and what it makes of replies that
 * no module sends.
 */
class TestMoxaDeviceReplies : public QObject
{
    Q_OBJECT

private:
    ScriptedDriver &driver() { return m_bench.driver(m_device); }
    QVariantMap ask(const QString &command, const QVariantMap &parameters)
    {
        return m_bench.ask(m_device, command, parameters);
    }
    //! The first reply of a one-shot order, which may carry no result at all.
    QVariantMap firstReply(const QString &command, const QVariantMap &parameters, bool &replied)
    {
        // Waits for a first reply without demanding a result in it. The flag tells "no reply" from
        // "an empty reply", since value(0) gives an empty map in both cases.
        const auto exchange = m_bench.send(m_device, command, parameters);
        replied = m_bench.waitForReplies(exchange, 1);
        return exchange->replies.value(0);
    }
    //! Runs \a job on the instance's thread.
    template<typename Job>
    auto onInstance(const QUuid &objectId, Job job);

    DeviceBench m_bench;
    // The id under which the shared device is added and by which its driver, its instance and its
    // orders are found.
    QUuid m_device = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void theReferenceSelectsTheChannelTable_data();
    void theReferenceSelectsTheChannelTable();
    void theCommandsAreDeclared();

    void aSingleReadReachesItsAddress_data();
    void aSingleReadReachesItsAddress();
    void aSingleReadJudgesItsReply_data();
    void aSingleReadJudgesItsReply();
    void aRunReadIsHandedOnUnchanged_data();
    void aRunReadIsHandedOnUnchanged();

    void unknownChannelsAreRefusedBeforeSending_data();
    void unknownChannelsAreRefusedBeforeSending();
    void missingValuesAreRefused_data();
    void missingValuesAreRefused();

    void aMaskedWriteNeedsAUsableRead_data();
    void aMaskedWriteNeedsAUsableRead();
    void everyPulseWriteMustBeAcknowledged_data();
    void everyPulseWriteMustBeAcknowledged();

    void listeningPassesOnEachChangedReading();
    void listeningAsksOneItemOfTheReducedRegister();
    void listeningWithoutChannelSendsNothing();

    void deviceInformationIsSetOnceInAnyOrder();
    void deviceInformationFailures_data();
    void deviceInformationFailures();
};

// Reads the state of an instance from the test. The instance works on a thread of its own, so the
// job is posted there and the caller waits for its result.
template<typename Job>
auto TestMoxaDeviceReplies::onInstance(const QUuid &objectId, Job job)
{
    DAbstractPlugin *instance = m_bench.manager().instanceOf(objectId);
    // Value-initialised, so an unknown instance gives an empty result (0 or an invalid QVariant)
    // and the comparison in the test fails instead of the process crashing.
    decltype(job(instance)) result {};
    // The blocking connection keeps the captured references alive until the job is done. It would
    // deadlock if the instance lived on the calling thread.
    if (instance)
        QMetaObject::invokeMethod(instance, [&] { result = job(instance); }, Qt::BlockingQueuedConnection);
    return result;
}

void TestMoxaDeviceReplies::initTestCase()
{
    // Only the device's plug-in file is loaded; the driver's place is taken by the scripted one.
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_moxa_iologik")) }));
    QVERIFY(m_bench.addDevice(MoxaTest::c_moxaPluginId, m_device,
        MoxaTest::element(QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), farTable() } })));
}

void TestMoxaDeviceReplies::init()
{
    // Answers go first because a script for one address, left over from an earlier row, would
    // outlast that row.
    driver().clearAnswers();
    driver().clearRecords();
    // Every write is acknowledged unless a test scripts another answer, so tests that are about
    // something else need not care about the three pulse writes.
    driver().setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ one(1) }));
}

void TestMoxaDeviceReplies::theReferenceSelectsTheChannelTable_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("table");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("logged");

    const QVariantList table { MoxaTest::channel("DO1", { MoxaTest::field("register", 1) }) };
    const QStringList one { "DO1" };
    QTest::newRow("last of two words") << "ioLogik E1212" << "E1212_channels" << table << one << true << false;
    QTest::newRow("one word") << "E1212" << "E1212_channels" << table << one << true << false;
    // The text after the final blank is an empty word, so the key is "_channels" alone. The blank
    // is not trimmed away before the split.
    QTest::newRow("ending with a blank") << "ioLogik " << "_channels" << table << one << true << false;
    // An empty table counts as found: the parameter exists with no channels in it, and nothing is
    // logged. This differs from the next row, where the key is missing.
    QTest::newRow("an empty table is kept") << "ioLogik E1212" << "E1212_channels" << QVariantList()
                                            << QStringList() << true << false;
    QTest::newRow("no table for the model") << "ioLogik E2242" << "E1212_channels" << table << QStringList()
                                            << false << true;
    // Without a reference there is no model to look up, so the table is left alone and no line is
    // logged.
    QTest::newRow("no reference") << "" << "E1212_channels" << table << QStringList() << false << false;
}

void TestMoxaDeviceReplies::theReferenceSelectsTheChannelTable()
{
    QFETCH(QString, reference);
    QFETCH(QString, key);
    QFETCH(QVariantList, table);
    QFETCH(QStringList, channels);
    QFETCH(bool, stored);
    QFETCH(bool, logged);

    // Started before the device is added, because the table is selected while the instance is set
    // up.
    LogCapture log;
    const QUuid device = QUuid::createUuid();
    QVERIFY(m_bench.addDevice(MoxaTest::c_moxaPluginId, device, MoxaTest::element(reference, { { key, table } })));
    // The parameter is read on the instance's own thread, where it is also written.
    const QVariant selected
        = onInstance(device, [](DAbstractPlugin *instance) { return instance->getFromParameters("channels"); });
    QCOMPARE(selected.isValid(), stored);
    // The configuration gives the table as a list, while the instance holds it as a map with the
    // channel ids as keys.
    QCOMPARE(selected.toMap().keys(), channels);
    const QList<LogCapture::Line> lines = log.linesContaining("PDeviceMoxaIoLogic: no channel table for reference");
    QCOMPARE(lines.size(), logged ? 1 : 0);
    if (logged) {
        // The line names the reference that failed, so a wrong station configuration can be found
        // from the log.
        QVERIFY2(lines.first().message().contains(reference), qPrintable(lines.first().text));
        QVERIFY(lines.first().text.contains("plugins/p_device_moxa_iologic/source/p_device_moxa_iologic"));
    }
    // Without a table the commands are declared all the same.
    QCOMPARE(onInstance(device, [](DAbstractPlugin *instance) { return instance->commandNames().size(); }), 9);
}

void TestMoxaDeviceReplies::theCommandsAreDeclared()
{
    // Besides the seven commands of the device the list holds "connect" and "init". It is compared
    // in alphabetical order.
    QCOMPARE(onInstance(m_device, [](DAbstractPlugin *instance) { return instance->commandNames(); }),
        (QStringList { "connect", "getInfo", "getValue", "getValues", "init", "listenEvents", "setBlink", "setValue",
            "setValues" }));
}

void TestMoxaDeviceReplies::aSingleReadReachesItsAddress_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("registerType");

    QTest::newRow("a coil through its pulse status") << "DO2" << 18 << "coilsRegister";
    QTest::newRow("a discrete input at its own") << "DI2" << 2 << "inputStatus";
    // 65530 + 16 = 65546, and 65546 - 65536 = 10. A read goes ahead at the reduced address,
    // whereas the write commands refuse this channel.
    QTest::newRow("the sum modulo 65536") << "DO_FAR" << 10 << "coilsRegister";
}

void TestMoxaDeviceReplies::aSingleReadReachesItsAddress()
{
    QFETCH(QString, channel);
    QFETCH(int, address);
    QFETCH(QString, registerType);

    driver().setAnswer("read", ScriptedDriver::replies({ one(1) }));
    QCOMPARE(ask("getValue", { { "channel", channel } }).value("value"), QVariant(1u));
    const QList<ScriptedDriver::Record> reads = driver().records("read");
    // The count is checked before first() is used, which needs an entry.
    QCOMPARE(reads.size(), 1);
    // The whole map is compared, so an extra parameter would fail the test too. A single read
    // sends no "dataSize", unlike a run read.
    QCOMPARE(reads.first().parameters, (QVariantMap { { "register", address }, { "registerType", registerType } }));
    QCOMPARE(reads.first().replyTimeout, 3000);
}

void TestMoxaDeviceReplies::aSingleReadJudgesItsReply_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");

    QTest::newRow("one value") << one(4095) << QVariant(4095u) << QString();
    QTest::newRow("two values: the first") << QVariantMap { { "values", QVariantList { 7, 9 } } } << QVariant(7u)
                                           << QString();
    // A value that does not convert becomes 0 and is still reported as a reading, without an error
    // line.
    QTest::newRow("not a number") << QVariantMap { { "values", QVariantList { "abc" } } } << QVariant(0u)
                                  << QString();
    // The three malformed replies have different error lines: an empty list, "values" that are no
    // list, and no "values" at all. None of them gives a value.
    QTest::newRow("empty list") << QVariantMap { { "values", QVariantList() } } << QVariant()
                                << "ERROR: Reply Values list is empty";
    QTest::newRow("not a list") << QVariantMap { { "values", 5 } } << QVariant()
                                << "ERROR: Values list in reply data is not in the correct format";
    QTest::newRow("no values") << QVariantMap { { "doneOk", true } } << QVariant()
                               << "ERROR: Reply data is not in the correct format";
}

void TestMoxaDeviceReplies::aSingleReadJudgesItsReply()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QVariant, value);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("read", ScriptedDriver::replies({ reply }));
    bool replied = false;
    // firstReply() is used because half of the rows expect a reply without a value.
    const QVariantMap results = firstReply("getValue", { { "channel", "AI0" } }, replied);
    QVERIFY(replied);
    // For the failing rows this compares two invalid variants, so a stray 0 in the reply would be
    // noticed.
    QCOMPARE(results.value("value"), value);
    if (!line.isEmpty()) {
        const QList<LogCapture::Line> lines = log.linesContaining(line);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().text.contains("plugins/p_device_moxa_iologic/source/d_cmd_getValue"));
    }
}

void TestMoxaDeviceReplies::aRunReadIsHandedOnUnchanged_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QVariantMap>("read");
    QTest::addColumn<QVariant>("values");

    QTest::newRow("eight inputs") << "DI0"
                                  << QVariantMap { { "register", 0 }, { "dataSize", 8 }, { "registerType", "inputStatus" } }
                                  << QVariant(QVariantList { 1, 0, 1, 1, 0, 0, 0, 1 });
    // A run read uses the channel's own register, 2, and not the pulse status at 18 that a single
    // read of DO2 goes to. Without a size field in the table, 0 is sent as the size.
    QTest::newRow("a coil channel: no pulse base, no size")
        << "DO2" << QVariantMap { { "register", 2 }, { "dataSize", 0 }, { "registerType", "coilsRegister" } }
        << QVariant(QVariantList { 1, 0 });
    // The values are passed on without a look at their form; only the single read takes them
    // apart.
    QTest::newRow("not a list goes as it came")
        << "DI0" << QVariantMap { { "register", 0 }, { "dataSize", 8 }, { "registerType", "inputStatus" } }
        << QVariant(QStringLiteral("x"));
}

void TestMoxaDeviceReplies::aRunReadIsHandedOnUnchanged()
{
    QFETCH(QString, channel);
    QFETCH(QVariantMap, read);
    QFETCH(QVariant, values);

    driver().setAnswer("read", ScriptedDriver::replies({ { { "values", values } } }));
    QCOMPARE(ask("getValues", { { "channel", channel } }).value("values"), values);
    // value(0) gives an empty record if nothing was asked, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(driver().records("read").value(0).parameters, read);
}

void TestMoxaDeviceReplies::unknownChannelsAreRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("source");

    // Both "value" and "values" are present, so each command has what it needs except a known
    // channel and can only be refused for that.
    const QVariantMap unknown { { "channel", "DO9" }, { "values", QVariantList { 1 } }, { "value", 1 } };
    QTest::newRow("getValue") << "getValue" << unknown << "d_cmd_getValue";
    QTest::newRow("getValues") << "getValues" << unknown << "d_cmd_getValues";
    QTest::newRow("getValues without channel") << "getValues" << QVariantMap() << "d_cmd_getValues";
    QTest::newRow("setValue") << "setValue" << unknown << "d_cmd_setValue";
    QTest::newRow("setValue masked") << "setValue" << QVariantMap { { "channel", "DO9" }, { "bitMask", 15 } }
                                     << "d_cmd_setValue";
    QTest::newRow("setValues") << "setValues" << unknown << "d_cmd_setValues";
    QTest::newRow("setBlink") << "setBlink" << unknown << "d_cmd_setValuesWithPulse";
    QTest::newRow("listenEvents") << "listenEvents" << unknown << "d_cmd_listenEvents";
    // The status address 65546 does not fit in a Modbus address. A write cut down to 10 would
    // switch another output, so the command is refused, although DO_FAR is in the table.
    QTest::newRow("setValues, status beyond 65535")
        << "setValues" << QVariantMap { { "channel", "DO_FAR" }, { "values", QVariantList { 1 } } }
        << "d_cmd_setValues";
    QTest::newRow("setValue, status beyond 65535") << "setValue" << QVariantMap { { "channel", "DO_FAR" }, { "value", 1 } }
                                                   << "d_cmd_setValue";
}

void TestMoxaDeviceReplies::unknownChannelsAreRefusedBeforeSending()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, source);

    LogCapture log;
    const auto exchange = m_bench.send(m_device, command, parameters);
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value(c_doneOk), QVariant(false));
    // A caller that looks only for a value must not find one in a refused reply.
    QVERIFY(!exchange->replies.last().contains("value"));
    QVERIFY(!exchange->replies.last().contains("values"));
    // A listening order normally stays open, so after a refusal the reply has to say that the
    // order is over.
    if (command == "listenEvents")
        QVERIFY(exchange->replies.last().contains("orderFinished"));
    const QString file = "plugins/p_device_moxa_iologic/source/" + source;
    // Looks for a critical line from the expected source file instead of a fixed text, since the
    // commands word their refusals differently. It waits because the line may come after the
    // reply.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<LogCapture::Line> lines = log.lines();
        return std::any_of(lines.cbegin(), lines.cend(),
            [&](const LogCapture::Line &line) { return line.type == QtCriticalMsg && line.text.contains(file); });
    }));
    // No records of any kind: the channel is checked before the first request goes down.
    QCOMPARE(driver().records().size(), 0);
}

void TestMoxaDeviceReplies::missingValuesAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariant>("values");

    QTest::newRow("setValues without values") << "setValues" << QVariant();
    // An empty list is as good as none: there is no coil to write.
    QTest::newRow("setValues with an empty list") << "setValues" << QVariant(QVariantList());
    // A bare text is refused, even one that reads as a number, while a bare integer or boolean is
    // taken as a list of one.
    QTest::newRow("setValues with a text") << "setValues" << QVariant(QStringLiteral("1"));
    QTest::newRow("setBlink without values") << "setBlink" << QVariant();
}

void TestMoxaDeviceReplies::missingValuesAreRefused()
{
    QFETCH(QString, command);
    QFETCH(QVariant, values);

    LogCapture log;
    // The channel is known and a width is given, so the missing list is the only ground for
    // refusal.
    QVariantMap parameters { { "channel", "DO2" }, { "pulseOnWidth", 500 } };
    if (values.isValid())
        parameters.insert("values", values);
    QCOMPARE(ask(command, parameters).value(c_doneOk), QVariant(false));
    QVERIFY(log.contains("ERROR: No list of values to write on the channel"));
    // The widths would go out before the status, so the values must be checked before any write,
    // or a refused command would leave changed widths behind.
    QCOMPARE(driver().records().size(), 0);
}

void TestMoxaDeviceReplies::aMaskedWriteNeedsAUsableRead_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");

    QTest::newRow("empty list") << QVariantMap { { "values", QVariantList() } } << "ERROR: Reply Values list is empty";
    QTest::newRow("an undone read") << QVariantMap { { "doneOk", false } }
                                    << "ERROR: Reply data is not in the correct format";
}

void TestMoxaDeviceReplies::aMaskedWriteNeedsAUsableRead()
{
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);

    LogCapture log;
    driver().setAnswer("read", ScriptedDriver::replies({ reply }));
    QCOMPARE(ask("setValue", { { "channel", "HR100" }, { "bitMask", 15 }, { "value", 9 } }).value(c_doneOk),
        QVariant(false));
    // Exactly one line: the failure is reported where it is found and not again by the step that
    // follows.
    QCOMPARE(log.count(line), 1);
    QCOMPARE(driver().records("read").size(), 1);
    // Without the current register content the bits outside the mask are unknown, so nothing is
    // written.
    QCOMPARE(driver().records("write").size(), 0);
}

void TestMoxaDeviceReplies::everyPulseWriteMustBeAcknowledged_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("address");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("line");

    const QVariantMap setValues { { "channel", "DO2" }, { "values", QVariantList { 1 } } };
    // For output 2 the status is at 16 + 2 = 18, the on width at 32 + 2 = 34 and the off width at
    // 48 + 2 = 50. Each row spoils the reply of one of these addresses.
    QTest::newRow("setValue: all acknowledged") << "setValue" << 18 << one(1) << true << QString();
    // An answer of 0 is a well-formed refusal: the command fails, but no format error is logged.
    QTest::newRow("setValue: status not echoed") << "setValue" << 18 << one(0) << false << QString();
    QTest::newRow("setValue: on-width not echoed") << "setValue" << 34 << one(0) << false << QString();
    QTest::newRow("setValues: no values") << "setValues" << 18 << QVariantMap() << false
                                          << "ERROR: Reply data is not in the correct format";
    QTest::newRow("setValues: empty list") << "setValues" << 18 << QVariantMap { { "values", QVariantList() } }
                                           << false << "ERROR: Reply Values list is empty";
    QTest::newRow("setValues: not a list") << "setValues" << 18 << QVariantMap { { "values", 5 } } << false
                                           << "ERROR: Values list in reply data is not in the correct format";
    QTest::newRow("setBlink: off-width without values") << "setBlink" << 50 << QVariantMap { { "doneOk", true } }
                                                        << false << "ERROR: Reply data is not in the correct format";
}

void TestMoxaDeviceReplies::everyPulseWriteMustBeAcknowledged()
{
    QFETCH(QString, command);
    QFETCH(int, address);
    QFETCH(QVariantMap, reply);
    QFETCH(bool, doneOk);
    QFETCH(QString, line);

    LogCapture log;
    // The answer for this one address takes the place of the general one from init(); the other
    // two writes are still acknowledged.
    driver().setAnswer("write", address, ScriptedDriver::replies({ reply }));
    // setValue reads "value" while the other two commands read "values", so the parameters depend
    // on the command.
    const QVariantMap parameters = command == "setValue"
        ? QVariantMap { { "channel", "DO2" }, { "value", 1 } }
        : QVariantMap { { "channel", "DO2" }, { "values", QVariantList { 1 } } };
    QCOMPARE(ask(command, parameters).value(c_doneOk), QVariant(doneOk));
    QList<int> addresses;
    for (const ScriptedDriver::Record &write : driver().records("write"))
        addresses.append(write.parameters.value("register").toInt());
    // All three writes go out in this order even when an earlier one fails. The failure only shows
    // in the final doneOk.
    QCOMPARE(addresses, (QList<int> { 34, 50, 18 }));
    if (!line.isEmpty()) {
        const QList<LogCapture::Line> lines = log.linesContaining(line);
        QCOMPARE(lines.size(), 1);
        // The rows for setValue carry no log line, so just the two list commands need a source
        // name here.
        const QString source = command == "setBlink" ? "d_cmd_setValuesWithPulse" : "d_cmd_setValues";
        QVERIFY(lines.first().text.contains("plugins/p_device_moxa_iologic/source/" + source));
    }
}

void TestMoxaDeviceReplies::listeningPassesOnEachChangedReading()
{
    LogCapture log;
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "DI3" } });
    QVERIFY(driver().waitForRecords("listen", 1));
    // A reading can only be pushed into an open order, so the test waits for the order to be open
    // and not merely recorded.
    QVERIFY(StationTest::waitUntil([&] { return driver().openOrders("listen") == 1; }));

    // Waits until the latest reply carries the expected value, so each pushed reading has passed
    // through the device before the next one is sent.
    const auto pushAndWait = [&](const QVariantMap &reply, const QVariantMap &expected) {
        driver().push("listen", reply);
        return m_bench.waitForReplies(exchange, 1)
            && StationTest::waitUntil([&] { return exchange->replies.last().value(c_values) == expected.value(c_values); });
    };
    QVERIFY(pushAndWait(one(0), one(0)));
    QVERIFY(pushAndWait(one(1), one(1)));
    // The same reading again; it must not show up as a change in the comparison below.
    driver().push("listen", one(1));
    // Readings that are no reading are dropped; the next good one still comes through.
    driver().push("listen", { { "values", QVariantList { 0, 1 } } });
    driver().push("listen", { { "values", 5 } });
    driver().push("listen", { { "doneOk", true } });
    // This also marks the end of the bad readings: once the 0 has arrived, those pushed before it
    // have been dealt with and their log lines can be counted.
    QVERIFY(pushAndWait(one(0), one(0)));

    // Had the first entry of the two-value reading been passed on, the zeros and ones would still
    // look plausible, so the log lines below confirm that it was dropped.
    QCOMPARE(changes(exchange->replies), (QList<QVariantMap> { one(0), one(1), one(0) }));
    // The three bad readings leave four lines in all, each exactly once.
    QCOMPARE(log.count("ERROR: Command returns unwaited number of data : 2 expected 1"), 1);
    QCOMPARE(log.count("ERROR: Command returns unwaited number of data : 0 expected 1"), 1);
    QCOMPARE(log.count("ERROR: Reply data format not managed"), 1);
    QCOMPARE(log.count("ERROR: Invalid reply format"), 1);

    QVERIFY(m_bench.stopAndWait(exchange));
    // Stopping the order at the device must reach the driver too, or the driver would go on
    // polling for nobody.
    QVERIFY(driver().waitForRecords("stopListening", 1));
}

void TestMoxaDeviceReplies::listeningAsksOneItemOfTheReducedRegister()
{
    // The register of this channel, 70000, is sent as 4464. Listening reduces the address as a
    // single read does and does not refuse it.
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "DI_FAR" } });
    QVERIFY(driver().waitForRecords("listen", 1));
    const ScriptedDriver::Record listen = driver().records("listen").first();
    // One item is asked for even though the channel has no size field, because a reading with any
    // other number of values is dropped.
    QCOMPARE(listen.parameters,
        (QVariantMap { { "register", 70000 % 65536 }, { "registerType", "inputStatus" }, { "dataSize", 1 } }));
    QCOMPARE(listen.replyTimeout, 3000);
    QVERIFY(m_bench.stopAndWait(exchange));
}

void TestMoxaDeviceReplies::listeningWithoutChannelSendsNothing()
{
    LogCapture log;
    // An empty channel name is a case of its own with its own error line, unlike a name that is
    // not in the table.
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "" } });
    QVERIFY(m_bench.waitForReplies(exchange, 1));
    QCOMPARE(exchange->replies.last().value(c_doneOk), QVariant(false));
    QCOMPARE(log.count("ERROR: Register number not valid"), 1);
    QCOMPARE(driver().records().size(), 0);
}

void TestMoxaDeviceReplies::deviceInformationIsSetOnceInAnyOrder()
{
    // The MAC address first, the firmware last.
    driver().setAnswer("read", 5024,
        ScriptedDriver::replies({ { { "values", QVariantList { 0x0090, 0xE80A, 0x1B2C } } } }));
    // The delays of 20 and 40 put the model name second and the firmware last, so the order of the
    // replies differs from that of the requests. The name comes with 5 words, fewer than the 10
    // asked for in a real read.
    driver().setAnswer("read", 5000,
        ScriptedDriver::delayedReplies({ { { "values", QVariantList { 0x4531, 0x3231, 0x3200, 0, 0 } } } }, 20));
    driver().setAnswer("read", 5029,
        ScriptedDriver::delayedReplies({ { { "values", QVariantList { 0x0302, 0x0100, 0x1403, 0x1516 } } } }, 40));
    const auto exchange = m_bench.send(m_device, "getInfo", {});
    QVERIFY(StationTest::waitUntil([&] { return exchange->ended || !exchange->replies.isEmpty(); }));
    QVERIFY(driver().waitForRecords("read", 3));
    // The very first reply already holds the complete information, so nothing is sent while parts
    // are still missing.
    QCOMPARE(exchange->replies.first().value("deviceInformation"),
        QVariant(QVariantMap { { "modelName", "E1212" }, { "softwareVersion", "V3.2.1 Build20032122" },
            { "serialNumber", "" }, { "macAddress", "00:90:E8:0A:1B:2C" } }));
    // Repeats are allowed but must equal the first, so no partial or changed information follows.
    QVERIFY(std::all_of(exchange->replies.cbegin(), exchange->replies.cend(),
        [&](const QVariantMap &reply) { return reply == exchange->replies.first(); }));
}

void TestMoxaDeviceReplies::deviceInformationFailures_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("modelName");

    QTest::newRow("firmware of 3 words") << 5029 << QVariantMap { { "values", QVariantList { 1, 2, 3 } } }
                                         << "DCmdGetInfo::rplFirmwareInfo : expected 4 words, got 3" << QString();
    QTest::newRow("MAC address without values") << 5024 << QVariantMap { { "doneOk", true } }
                                                << "DCmdGetInfo::rplMacAddress : reply does not contain values"
                                                << QString();
    QTest::newRow("MAC address of 2 words") << 5024 << QVariantMap { { "values", QVariantList { 1, 2 } } }
                                            << "DCmdGetInfo::rplMacAddress : expected 3 words, got 2" << QString();
    QTest::newRow("model name not a list") << 5000 << QVariantMap { { "values", 5 } }
                                           << "DCmdGetInfo::rplModelName : reply values are not a list" << QString();
    // A leading zero byte ends the name at once. The result is an empty name and not a failure, so
    // no log line is expected.
    QTest::newRow("model name beginning with 0") << 5000 << QVariantMap { { "values", QVariantList { 0, 0x4531 } } }
                                                 << QString() << QString("");
    // 0x20 is a blank, 0x45 and 0x41 are "E" and "A", and the zero byte after them ends the name.
    // The word 0x3131 behind it is ignored, and trimming removes the leading blank.
    QTest::newRow("blanks trimmed, a zero byte ends the name")
        << 5000 << QVariantMap { { "values", QVariantList { 0x2045, 0x4100, 0x3131 } } } << QString()
        << QString("EA");
}

void TestMoxaDeviceReplies::deviceInformationFailures()
{
    QFETCH(int, address);
    QFETCH(QVariantMap, reply);
    QFETCH(QString, line);
    QFETCH(QString, modelName);

    LogCapture log;
    // Four words are enough for each of the three reads, so only the reply scripted next, for the
    // row's address, can make the command fail.
    driver().setAnswer("read", ScriptedDriver::replies({ { { "values", QVariantList { 0x4531, 0, 0, 0 } } } }));
    driver().setAnswer("read", address, ScriptedDriver::replies({ reply }));
    bool replied = false;
    const QVariantMap results = firstReply("getInfo", {}, replied);
    QVERIFY(replied);
    // A row without a log line is one in which the information is still formed; only its model
    // name is of interest then.
    if (line.isEmpty()) {
        QCOMPARE(results.value("deviceInformation").toMap().value("modelName"), QVariant(modelName));
        return;
    }
    // One bad reply out of three withholds the whole information instead of leaving a gap in it.
    QVERIFY(!results.contains("deviceInformation"));
    const QList<LogCapture::Line> lines = log.linesContaining(line);
    // The line appears once and names the step at fault, so the log tells which of the three reads
    // failed.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().text.contains("plugins/p_device_moxa_iologic/source/d_cmd_getInfo"));
}

QTEST_GUILESS_MAIN(TestMoxaDeviceReplies)
#include "tst_moxa_device_replies.moc"
