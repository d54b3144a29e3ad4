/*
 * Sends "setBit" and "init" as the step would, answers the resulting writes as the device, and
 * compares channels, levels and the final "doneOk". runWrites() carries this exchange for most
 * tests: it waits for the expected writes, answers them one by one and returns the last reply. Two
 * trays made once for the class cover the default and the configured coding, while tests of other
 * channels or links add their own tray. The data tables hold the coding rules as worked examples.
 */
#include "olvan_gpio_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace OlvanGpioTest;
using StationTest::Exchange;
using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

/*
 * The tray's outputs above a scripted device: how "setBit" codes a program
 * onto the four selection outputs, how "init" clears the digital outputs
 * in both forms of the "channels" section, and when "doneOk" comes.
 */
class TestOlvanGpioOutputs : public QObject
{
    Q_OBJECT

private:
    //! Runs \a command on \a tool; answers each of the \a count writes with \a replies (cycled); the writes through \a writes.
    QVariantMap runWrites(const QUuid &tool, const QString &command, const QVariantMap &parameters, int count,
        QList<Sent> &writes, const QList<QVariantMap> &replies = { { { "doneOk", true } } });

    Bench m_bench;
    // Has no parameters of its own, so what an instruction leaves out falls back to the defaults,
    // master and binary.
    QUuid m_tray;
    QUuid m_slave;

private slots:
    void initTestCase();
    void init();

    void identity();
    void setBitCodesTheProgram_data();
    void setBitCodesTheProgram();
    void onlyConfiguredAndLinkedOutputsAreWritten_data();
    void onlyConfiguredAndLinkedOutputsAreWritten();
    void aRefusedWriteIsNoSuccess();
    void withoutADeviceTheRunEndsAtOnce();
    void initClearsEveryDigitalOutput_data();
    void initClearsEveryDigitalOutput();
};

// Returns an empty map when the writes do not arrive, and one with only "early" when the command
// replied before its last write was answered. Neither contains "doneOk", so the caller's
// comparison fails in both cases.
QVariantMap TestOlvanGpioOutputs::runWrites(const QUuid &tool, const QString &command, const QVariantMap &parameters,
    int count, QList<Sent> &writes, const QList<QVariantMap> &replies)
{
    m_bench.clearSent();
    const auto exchange = m_bench.send(command, parameters);
    // With a count of 0 there is nothing to wait for, and the result is expected without any
    // answer from the device.
    if (count > 0 && !m_bench.waitForSent(count))
        return {};
    // Takes whatever was sent, even beyond \a count, so that a surplus write reaches the caller's
    // comparison.
    writes = m_bench.sent();
    for (int i = 0; i < writes.size(); ++i) {
        // The answer waits for every write.
        if (!exchange->replies.isEmpty())
            return { { "early", true } };
        // The modulo repeats a short list: two replies over four writes are used as first, second,
        // first, second.
        m_bench.answer(writes.at(i), replies.at(i % replies.size()));
    }
    const QVariantMap result = resultOf(exchange);
    m_bench.noOpenOrder(tool);
    return result;
}

void TestOlvanGpioOutputs::initTestCase()
{
    QVERIFY(m_bench.start());
    QStringList all = outputs() + inputs();
    m_tray = m_bench.addTool(trayConfiguration("Tray", all));
    m_slave = m_bench.addTool(trayConfiguration("Tray-slave", all,
        { field("masterSlaveMode", "slave"), field("codingMode", "binary") }));
    QVERIFY(!m_tray.isNull() && !m_slave.isNull());
}

void TestOlvanGpioOutputs::init()
{
    m_bench.clearSent();
}

void TestOlvanGpioOutputs::identity()
{
    DAbstractPlugin *tool = m_bench.instance(m_tray);
    QVERIFY(tool);
    QStringList names;
    QVariant toolType;
    QVariant typeName;
    // The tool is read in its own thread. The blocking connection holds the test until the lambda
    // has run, so the locals captured by reference are filled on return. Called from the tool's
    // own thread it would deadlock.
    QMetaObject::invokeMethod(tool, [&] {
        names = tool->commandNames();
        toolType = tool->getProperty("toolType");
        typeName = tool->getProperty("typeName");
    }, Qt::BlockingQueuedConnection);
    // The names come sorted, not in the order of declaration, and the stop instructions are not
    // among them.
    QCOMPARE(names, (QStringList { "getAlarmStatus", "init", "maintenanceStatus", "setBit", "startListening" }));
    QCOMPARE(toolType, QVariant(5));
    QCOMPARE(typeName, QVariant("bitSocket"));
    QCOMPARE(QString::fromLatin1(tool->pluginSubTypeName()), QStringLiteral("bitSocket"));
    QCOMPARE(tool->pluginName(), QStringLiteral("Tool Velmar BitSocketTray Gpio"));
}

// Lists the level of "DO0" to "DO3", least significant first. Either master with binary or slave
// with binaryPlusOne lowers the program by one; the other two pairs write it as it is.
void TestOlvanGpioOutputs::setBitCodesTheProgram_data()
{
    QTest::addColumn<bool>("slaveTool");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QList<int>>("levels");
    const auto with = [](int program, const QString &mode, const QString &coding) {
        QVariantMap parameters { { "program", program } };
        // A mode or coding that is not given stays out of the instruction, which leaves the choice
        // to the tray's parameters or the defaults.
        if (!mode.isEmpty())
            parameters.insert("masterSlaveMode", mode);
        if (!coding.isEmpty())
            parameters.insert("codingMode", coding);
        return parameters;
    };
    // 5 lowered by one is 4, binary 0100, which reads 0, 0, 1, 0 from the lowest bit.
    QTest::newRow("5, no mode: master, binary") << false << with(5, {}, {}) << QList<int> { 0, 0, 1, 0 };
    QTest::newRow("5, slave, binary") << false << with(5, "slave", "binary") << QList<int> { 1, 0, 1, 0 };
    QTest::newRow("5, master, binaryPlusOne") << false << with(5, "master", "binaryPlusOne") << QList<int> { 1, 0, 1, 0 };
    QTest::newRow("5, slave, binaryPlusOne") << false << with(5, "slave", "binaryPlusOne") << QList<int> { 0, 0, 1, 0 };
    // A program above 15 is limited to 15, not cut to its low four bits: those of 20 would give 4,
    // or 0, 0, 1, 0.
    QTest::newRow("20, slave, binary") << false << with(20, "slave", "binary") << QList<int> { 1, 1, 1, 1 };
    // The limit applies before the step down: 20 becomes 15, then 14, or 0, 1, 1, 1. The other way
    // round, 19 would be limited to 15 and set all four outputs.
    QTest::newRow("20, master") << false << with(20, {}, {}) << QList<int> { 0, 1, 1, 1 };
    QTest::newRow("0 clears") << false << with(0, "slave", "binary") << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("1 under minus one clears") << false << with(1, {}, {}) << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("negative clears") << false << with(-3, "slave", "binary") << QList<int> { 0, 0, 0, 0 };
    // The comparison is case-sensitive, so this mode does not lower the program and 5 is written
    // unchanged.
    QTest::newRow("Master is not master") << false << with(5, "Master", "binary") << QList<int> { 1, 0, 1, 0 };
    QTest::newRow("configured slave, binary") << true << with(5, {}, {}) << QList<int> { 1, 0, 1, 0 };
    // Only the coding comes from the instruction. The mode stays the tray's slave, so 5 is lowered
    // to 4.
    QTest::newRow("instruction's coding first") << true << with(5, {}, "binaryPlusOne") << QList<int> { 0, 0, 1, 0 };
}

void TestOlvanGpioOutputs::setBitCodesTheProgram()
{
    QFETCH(bool, slaveTool);
    QFETCH(QVariantMap, parameters);
    QFETCH(QList<int>, levels);
    const QUuid tool = slaveTool ? m_slave : m_tray;
    QVERIFY(m_bench.joinBus(tool));
    QList<Sent> writes;
    const QVariantMap result = runWrites(tool, "setBit", parameters, 4, writes);
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    QCOMPARE(writes.size(), 4);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(writes.at(k).name, QStringLiteral("setValues"));
        QCOMPARE(writes.at(k).replyTimeout, 4000);
        QCOMPARE(writes.at(k).parameters.value("channel"), QVariant(QStringLiteral("DO%1").arg(k)));
        // The type is checked by itself, because toInt() below would also accept a bool or a
        // numeric string.
        QCOMPARE(writes.at(k).parameters.value("values").userType(), int(QMetaType::Int));
        QCOMPARE(writes.at(k).parameters.value("values").toInt(), levels.at(k));
    }
}

// An output is written only if it is both in the tray's channels and linked. With all four linked
// but only 1 and 3 configured, "DO0" and "DO2" remain. With no link at all there is no write, and
// the run still succeeds.
void TestOlvanGpioOutputs::onlyConfiguredAndLinkedOutputsAreWritten_data()
{
    QTest::addColumn<QStringList>("configured");
    QTest::addColumn<QStringList>("linked");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("1 and 3 configured") << QStringList { "progSelectOut1", "progSelectOut3" } << outputs()
                                        << QStringList { "DO0", "DO2" };
    QTest::newRow("2 not linked") << outputs() << QStringList { "progSelectOut1", "progSelectOut3", "progSelectOut4" }
                                  << QStringList { "DO0", "DO2", "DO3" };
    QTest::newRow("none linked") << outputs() << QStringList() << QStringList();
}

void TestOlvanGpioOutputs::onlyConfiguredAndLinkedOutputsAreWritten()
{
    QFETCH(QStringList, configured);
    QFETCH(QStringList, linked);
    QFETCH(QStringList, written);
    QVariantList channels;
    for (const QString &id : configured)
        channels.append(trayChannel(id, "digitalOutput"));
    const QUuid tool = m_bench.addTool({ { "name", "Tray-part" }, { "channels", channels }, { "links", trayLinks(linked) } });
    QVERIFY(m_bench.joinBus(tool));
    QList<Sent> writes;
    const QVariantMap result = runWrites(tool, "setBit", { { "program", 15 }, { "masterSlaveMode", "slave" } },
        written.size(), writes);
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    QStringList channelsWritten;
    for (const Sent &write : writes)
        channelsWritten.append(write.parameters.value("channel").toString());
    QCOMPARE(channelsWritten, written);
}

// The second and fourth writes are refused. The result has to be false, and it may not come at the
// first refusal, since runWrites() would then see a reply too early.
void TestOlvanGpioOutputs::aRefusedWriteIsNoSuccess()
{
    QVERIFY(m_bench.joinBus(m_tray));
    QList<Sent> writes;
    const QVariantMap result = runWrites(m_tray, "setBit", { { "program", 3 } }, 4, writes,
        { { { "doneOk", true } }, { { "doneOk", false } } });
    QCOMPARE(result.value(c_doneOk), QVariant(false));
}

void TestOlvanGpioOutputs::withoutADeviceTheRunEndsAtOnce()
{
    LogCapture log;
    // The lower element is attached in the role "driver", while the tray looks for "device", so
    // the writes cannot be sent although the outputs are linked.
    const QUuid tool = m_bench.addTool(trayConfiguration("Tray-alone", outputs()), QStringLiteral("driver"));
    QVERIFY(m_bench.joinBus(tool));
    for (const QString &command : { QStringLiteral("setBit"), QStringLiteral("init") }) {
        // Nothing is answered here: the run has to end by itself as soon as sending fails.
        const QVariantMap result = resultOf(m_bench.send(command, { { "program", 5 } }));
        QCOMPARE(result.value(c_doneOk), QVariant(false));
        QVERIFY(m_bench.noOpenOrder(tool));
    }
    QVERIFY(log.contains("could not be sent"));
    QVERIFY(m_bench.sent().isEmpty());
}

void TestOlvanGpioOutputs::initClearsEveryDigitalOutput_data()
{
    QTest::addColumn<QVariantList>("channels");
    QTest::addColumn<QStringList>("cleared");
    QVariantList listForm;
    for (const QString &id : outputs())
        listForm.append(QVariantMap { { "id", id }, { "type", "digitalOutput" } });
    for (const QString &id : inputs())
        listForm.append(QVariantMap { { "id", id }, { "type", "digitalInput" } });
    listForm.append(QVariantMap { { "id", "horn" }, { "type", "digitalOutput" } });
    listForm.append(QVariantMap { { "id", "" }, { "type", "digitalOutput" } });
    // A list keeps its own order, so the horn, appended after the inputs, is cleared last. The
    // inputs must not be written although they are linked.
    QTest::newRow("list of channel maps") << listForm
                                          << QStringList { "DO0", "DO1", "DO2", "DO3", "DO9" };
    QVariantList fileForm = trayChannels();
    // Sorted by id, "horn" comes before "progSelectOut1", which puts "DO9" at the front of the
    // expected list.
    fileForm.append(trayChannel("horn", "digitalOutput"));
    // Keyed by id, the channels come in id order.
    QTest::newRow("map keyed by id") << fileForm << QStringList { "DO9", "DO0", "DO1", "DO2", "DO3" };
}

void TestOlvanGpioOutputs::initClearsEveryDigitalOutput()
{
    QFETCH(QVariantList, channels);
    QFETCH(QStringList, cleared);
    QVariantList linkList = trayLinks(outputs() + inputs());
    // These are copies taken out of variants, so the extended pair list has to be put back into
    // the link, and the link into the tray's configuration below.
    QVariantMap link = linkList.first().toMap();
    QVariantList pairs = link.value("channels").toList();
    pairs.append(QVariantMap { { "id", "DO9" }, { "value", "horn" } });
    link.insert("channels", pairs);
    const QUuid tool = m_bench.addTool({ { "name", "Tray-init" }, { "channels", channels }, { "links", QVariantList { link } } });
    QVERIFY(m_bench.joinBus(tool));
    QList<Sent> writes;
    const QVariantMap result = runWrites(tool, "init", {}, cleared.size(), writes);
    QCOMPARE(result.value(c_doneOk), QVariant(true));
    QStringList channelsCleared;
    for (const Sent &write : writes) {
        channelsCleared.append(write.parameters.value("channel").toString());
        QCOMPARE(write.parameters.value("values"), QVariant(0));
    }
    // Compares the order as well as the set, since that is where the two forms of the channels
    // differ.
    QCOMPARE(channelsCleared, cleared);
}

QTEST_GUILESS_MAIN(TestOlvanGpioOutputs)
#include "tst_olvan_gpio_outputs.moc"
