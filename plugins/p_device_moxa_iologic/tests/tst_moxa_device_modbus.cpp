/*
 * Runs the device commands through the whole chain: the bench sends a command to the device, the
 * device asks the driver, and the driver talks Modbus TCP to a simulated module. Tests check both
 * ends, the reply that comes back and the requests or register contents the module saw. One device
 * and one module serve all the tests; initTestCase() sets them up, and init() clears the fault and
 * the request list before each test. Register contents are not reset there, so a test must set the
 * cells it depends on.
 */
#include "moxa_fixture.h"

#include <device_bench.h>
#include <test_support/log_capture.h>
#include <test_support/modbus/modbus_request.h>
#include <controller_simulation/modbus_tcp_peer.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QtTest>

using StationTest::LogCapture;
using ControllerSimulation::ModbusTcpPeer;

namespace {

const QUuid c_modbusDriverId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
// The identity registers sit at 5000 to 5032.
constexpr int c_tableSize = 5100;

using Request = StationTest::ModbusRequest;

} // namespace

namespace QTest {
// QCOMPARE prints a request through this when a comparison fails. The text is a qstrdup() copy
// because QTest releases it with delete[].
template<>
char *toString(const Request &request)
{
    return qstrdup(StationTest::toText(request).constData());
}
} // namespace QTest

/*
 * The Moxa ioLogik device above the real Modbus driver, both loaded from
 * their built files by the real manager, against a libmodbus server on
 * 127.0.0.1 that plays an E1212 module.
 */
class TestMoxaDeviceModbus : public QObject
{
    Q_OBJECT

private:
    QVariantMap ask(const QString &command, const QVariantMap &parameters)
    {
        return m_bench.ask(m_device, command, parameters);
    }
    //! The requests of \a functions the module received since the last clear, in order.
    QList<Request> requests(const QList<int> &functions = { 1, 2, 3, 4, 5, 6, 15, 16 }) const;

    // Declared before the bench and therefore destroyed after it, so the module outlives the
    // driver connected to it.
    ModbusTcpPeer m_peer { c_tableSize };
    StationTest::DeviceBench m_bench;
    const QUuid m_device = QUuid::createUuid();

private slots:
    void initTestCase();
    void init();

    void aSingleReadReachesItsTable_data();
    void aSingleReadReachesItsTable();
    void aRunReadGivesTheModulesValues();

    void setValueDrivesThePulseRegisters_data();
    void setValueDrivesThePulseRegisters();
    void aMaskedWriteKeepsTheOtherBits_data();
    void aMaskedWriteKeepsTheOtherBits();

    void setValuesWritesTheCallersWidths_data();
    void setValuesWritesTheCallersWidths();
    void aListOfValuesReachesConsecutiveCoils();
    void aSingleValueIsAListOfOne_data();
    void aSingleValueIsAListOfOne();
    void refusedWritesReachNothing_data();
    void refusedWritesReachNothing();
    void anExceptionOnTheStatusIsAFailure();

    void listeningFollowsTheInput();

    void deviceInformationIsDecoded();
    void theElementRecordHoldsTheModelsChannels();
};

// A request is written as function, address and a third number. For functions 1 to 4 and 15 that
// number is the count of items, for function 6 it is the word written.
QList<Request> TestMoxaDeviceModbus::requests(const QList<int> &functions) const
{
    return Request::decoded(m_peer.requests(), functions);
}

void TestMoxaDeviceModbus::initTestCase()
{
    // The module has to listen first, since its port is needed below for the driver's parameters.
    QVERIFY(m_peer.start());
    const QVariantMap element = MoxaTest::element(
        QStringLiteral("ioLogik E1212"), { { QStringLiteral("E1212_channels"), MoxaTest::e1212Table() } });
    // As in a station, the element's settings are in the configuration the instance is made with.
    QJsonObject section = QJsonObject::fromVariantMap(element);
    section.insert(QStringLiteral("plgId"), MoxaTest::c_moxaPluginId.toString());
    // The instance finds its settings by its own id under "elements", so the section is keyed with
    // m_device, the id the device is added with afterwards.
    const auto configuration = QSharedPointer<QJsonObject>::create(
        QJsonObject { { QStringLiteral("elements"), QJsonObject { { m_device.toString(), section } } } });
    QVERIFY(m_bench.start({ StationTest::pluginFile(QStringLiteral("plgn_device_moxa_iologik")),
                              StationTest::pluginFile(QStringLiteral("plgn_driver_modbus")) },
        configuration));
    // The element is handed over a second time here, next to the driver's host and port, although
    // the configuration already holds it.
    QVERIFY(m_bench.addDeviceOnDriver(MoxaTest::c_moxaPluginId, m_device, c_modbusDriverId,
        { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), m_peer.port() } },
        element));
}

void TestMoxaDeviceModbus::init()
{
    // A fault left by a test would otherwise make later requests fail, and old requests would
    // spoil the exact comparisons of request lists.
    m_peer.setFault(ModbusTcpPeer::Fault::None, 0);
    m_peer.clearRequests();
}

void TestMoxaDeviceModbus::aSingleReadReachesItsTable_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address");
    QTest::addColumn<uint>("value");

    // A single read of output 2 goes to the pulse status, 16 + 2 = 18, and not to coil 2. Inputs
    // have no such offset.
    QTest::newRow("a coil, through its pulse status") << "DO2" << 1 << 18 << 1u;
    QTest::newRow("a discrete input at its own address") << "DI2" << 2 << 2 << 1u;
    QTest::newRow("an analog input") << "AI0" << 4 << 10 << 4095u;
}

void TestMoxaDeviceModbus::aSingleReadReachesItsTable()
{
    QFETCH(QString, channel);
    QFETCH(int, function);
    QFETCH(int, address);
    QFETCH(uint, value);

    // The three cells are set for every row and lie in different Modbus tables, so a read through
    // the wrong function or address is caught by the request comparison below.
    m_peer.setCoil(18, true);
    m_peer.setDiscreteInput(2, true);
    m_peer.setInputRegister(10, 4095);
    QCOMPARE(ask("getValue", { { "channel", channel } }).value("value"), QVariant(value));
    QCOMPARE(requests(), (QList<Request> { { function, address, 1 } }));
}

void TestMoxaDeviceModbus::aRunReadGivesTheModulesValues()
{
    // Inputs 0, 3, 4 and 6 are set, which gives 1 + 8 + 16 + 64 = 89, or 0b01011001. The reply is
    // thus a list of one number for eight inputs, while the registers further down come back as
    // one entry each.
    const QList<int> inputs { 1, 0, 0, 1, 1, 0, 1, 0 };
    for (int i = 0; i < inputs.size(); ++i)
        m_peer.setDiscreteInput(i, inputs.at(i) != 0);
    // The driver hands the bits of a multiple read packed, first input lowest.
    QCOMPARE(ask("getValues", { { "channel", "DI0" } }).value(c_values).toList(), (QVariantList { 0b01011001 }));
    QCOMPARE(requests(), (QList<Request> { { 2, 0, 8 } }));

    // The request of the first read is dropped so that the next comparison sees only the block
    // read.
    m_peer.clearRequests();
    QVariantList block;
    for (int i = 0; i < 9; ++i) {
        m_peer.setHoldingRegister(200 + i, quint16(1000 + i));
        block.append(1000 + i);
    }
    QCOMPARE(ask("getValues", { { "channel", "HR200" } }).value(c_values).toList(), block);
    QCOMPARE(requests(), (QList<Request> { { 3, 200, 9 } }));
}

void TestMoxaDeviceModbus::setValueDrivesThePulseRegisters_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("onWidth");
    QTest::addColumn<int>("offWidth");
    QTest::addColumn<bool>("status");

    // DO3 is active high at 3, DO4 active low at 4.
    QTest::newRow("on, active high") << "DO3" << QVariant(1) << 65535 << 1 << true;
    // With an active-low output the two widths change places: the long one goes to the off width.
    // Switching off writes 1 to both, whatever the level.
    QTest::newRow("on, active low") << "DO4" << QVariant(1) << 1 << 65535 << true;
    QTest::newRow("off") << "DO3" << QVariant(0) << 1 << 1 << false;
    QTest::newRow("off as the panel sends it") << "DO4" << QVariant(false) << 1 << 1 << false;
    // The low 16 bits of 65536 are 0, and the row expects the same three writes as for 0.
    QTest::newRow("65536 is off") << "DO3" << QVariant(65536) << 1 << 1 << false;
}

void TestMoxaDeviceModbus::setValueDrivesThePulseRegisters()
{
    QFETCH(QString, channel);
    QFETCH(QVariant, value);
    QFETCH(int, onWidth);
    QFETCH(int, offWidth);
    QFETCH(bool, status);

    const int output = channel == "DO3" ? 3 : 4;
    // The status starts as the opposite of what is expected, so the final check cannot pass unless
    // the write took place.
    m_peer.setCoil(16 + output, !status);
    QCOMPARE(ask("setValue", { { "channel", channel }, { "value", value } }), (QVariantMap { { c_doneOk, true } }));
    // The order is part of the check: both widths are in the module before the status coil starts
    // or stops the output. For DO3 the addresses are 32 + 3, 48 + 3 and 16 + 3.
    QCOMPARE(requests(),
        (QList<Request> { { 6, 32 + output, onWidth }, { 6, 48 + output, offWidth }, { 15, 16 + output, 1 } }));
    QCOMPARE(int(m_peer.holdingRegister(32 + output)), onWidth);
    QCOMPARE(int(m_peer.holdingRegister(48 + output)), offWidth);
    QCOMPARE(m_peer.coil(16 + output), status);
}

void TestMoxaDeviceModbus::aMaskedWriteKeepsTheOtherBits_data()
{
    QTest::addColumn<int>("bitMask");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("written");

    // The register holds 240, binary 11110000. The mask 15 clears the low four bits and 9 fills
    // them, giving 240 + 9 = 249.
    QTest::newRow("low nibble") << 15 << 9 << 249;
    // 25 is binary 11001; under the mask 15 only 1001 is left, which is 9, so the result is again
    // 249.
    QTest::newRow("value bits outside the mask are dropped") << 15 << 25 << 249;
    // With a mask of 0 no bit changes, yet 240 is still written back.
    QTest::newRow("no bit") << 0 << 9 << 240;
}

void TestMoxaDeviceModbus::aMaskedWriteKeepsTheOtherBits()
{
    QFETCH(int, bitMask);
    QFETCH(int, value);
    QFETCH(int, written);

    m_peer.setHoldingRegister(100, 240);
    QCOMPARE(ask("setValue", { { "channel", "HR100" }, { "bitMask", bitMask }, { "value", value } }),
        (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(int(m_peer.holdingRegister(100)), written);
    // The kept bits come from the module itself, so a masked write costs a read before the write.
    // Another writer between the two requests would be overwritten.
    QCOMPARE(requests(), (QList<Request> { { 3, 100, 1 }, { 6, 100, written } }));
}

void TestMoxaDeviceModbus::setValuesWritesTheCallersWidths_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QVariant>("onWidth");
    QTest::addColumn<QVariant>("offWidth");
    QTest::addColumn<int>("onWord");
    QTest::addColumn<int>("offWord");

    QTest::newRow("active high") << "setValues" << "DO2" << QVariant(500) << QVariant(250) << 500 << 250;
    // The caller names widths by the logical state. On an active-low output the registers are
    // exchanged, so 500 lands in the off width.
    QTest::newRow("active low: exchanged") << "setValues" << "DO4" << QVariant(500) << QVariant(250) << 250 << 500;
    QTest::newRow("absent widths") << "setValues" << "DO2" << QVariant() << QVariant() << 1 << 1;
    // A width whose low 16 bits are 0 becomes 1, the same word as for an absent width. 65536 is
    // such a case.
    QTest::newRow("0 and 65536") << "setValues" << "DO2" << QVariant(0) << QVariant(65536) << 1 << 1;
    // Only the low 16 bits are written: 70000 - 65536 = 4464.
    QTest::newRow("70000") << "setValues" << "DO2" << QVariant(70000) << QVariant(250) << 4464 << 250;
    QTest::newRow("setBlink alike") << "setBlink" << "DO2" << QVariant(500) << QVariant(250) << 500 << 250;
}

void TestMoxaDeviceModbus::setValuesWritesTheCallersWidths()
{
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QVariant, onWidth);
    QFETCH(QVariant, offWidth);
    QFETCH(int, onWord);
    QFETCH(int, offWord);

    const int output = channel == "DO2" ? 2 : 4;
    m_peer.setCoil(16 + output, false);
    QVariantMap parameters { { "channel", channel }, { c_values, QVariantList { 1 } } };
    // An invalid QVariant in the row means that the parameter is left out of the command, not sent
    // empty.
    if (onWidth.isValid())
        parameters.insert("pulseOnWidth", onWidth);
    if (offWidth.isValid())
        parameters.insert("pulseOffWidth", offWidth);
    QCOMPARE(ask(command, parameters), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(requests(),
        (QList<Request> { { 6, 32 + output, onWord }, { 6, 48 + output, offWord }, { 15, 16 + output, 1 } }));
    QVERIFY(m_peer.coil(16 + output));
}

void TestMoxaDeviceModbus::aListOfValuesReachesConsecutiveCoils()
{
    // The coils start as 0, 1, 0, the reverse of the list to be written, so each of the three must
    // change.
    for (int coil : { 18, 19, 20 })
        m_peer.setCoil(coil, coil == 19);
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, QVariantList { 1, 0, 1 } } }),
        (QVariantMap { { c_doneOk, true } }));
    // Only the status write is looked at, since the command also writes widths with function 6.
    // One request covers all three coils from 18 on.
    QCOMPARE(requests({ 15 }), (QList<Request> { { 15, 18, 3 } }));
    QCOMPARE((QList<bool> { m_peer.coil(18), m_peer.coil(19), m_peer.coil(20) }), (QList<bool> { true, false, true }));
}

void TestMoxaDeviceModbus::aSingleValueIsAListOfOne_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("level");
    // As the GPIO tool writes a level, and the I/O tools their lock.
    QTest::newRow("an integer 1") << QVariant(1) << true;
    QTest::newRow("an integer 0") << QVariant(0) << false;
    QTest::newRow("a boolean") << QVariant(true) << true;
}

void TestMoxaDeviceModbus::aSingleValueIsAListOfOne()
{
    QFETCH(QVariant, value);
    QFETCH(bool, level);
    m_peer.setCoil(18, !level);
    // The value is passed bare, not inside a list, and is expected to be written as a list with
    // one entry.
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, value } }), (QVariantMap { { c_doneOk, true } }));
    QCOMPARE(requests({ 15 }), (QList<Request> { { 15, 18, 1 } }));
    QCOMPARE(m_peer.coil(18), level);
}

void TestMoxaDeviceModbus::refusedWritesReachNothing_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("line");

    QTest::newRow("unknown channel") << QVariantMap { { "channel", "DO9" }, { c_values, QVariantList { 1 } } }
                                     << "ERROR: Channel not found in the channel table";
    // A pulse width alone is not enough to start a write; the command is refused before the width
    // reaches the module.
    QTest::newRow("no values") << QVariantMap { { "channel", "DO2" }, { "pulseOnWidth", 500 } }
                               << "ERROR: No list of values to write on the channel";
}

void TestMoxaDeviceModbus::refusedWritesReachNothing()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, line);

    // The capture has to exist before the command runs, or the error line would be missed.
    LogCapture log;
    QCOMPARE(ask("setValues", parameters).value(c_doneOk), QVariant(false));
    QVERIFY(log.contains(line));
    // What the device sent would be read before the answer to this one.
    QVERIFY(ask("getValue", { { "channel", "DI2" } }).contains("value"));
    // The request of the getValue above is the only one, so the refused command sent neither
    // widths nor a status.
    QCOMPARE(requests(), (QList<Request> { { 2, 2, 1 } }));
}

void TestMoxaDeviceModbus::anExceptionOnTheStatusIsAFailure()
{
    // Every time: the driver tries a failed request again.
    m_peer.setFault(ModbusTcpPeer::Fault::ExceptionCode, 15, 18, -1);
    // The counter is read beforehand because it may already hold faults from earlier; the rise
    // shows that the failure came from the exception and not from a refusal before sending.
    const int served = m_peer.faultsServed();
    QCOMPARE(ask("setValues", { { "channel", "DO2" }, { c_values, QVariantList { 1 } } }).value(c_doneOk),
        QVariant(false));
    QVERIFY(m_peer.faultsServed() > served);
}

void TestMoxaDeviceModbus::listeningFollowsTheInput()
{
    m_peer.setDiscreteInput(3, false);
    // A listening order stays open and keeps adding to exchange->replies, so the test watches that
    // list instead of waiting for one answer.
    const auto exchange = m_bench.send(m_device, "listenEvents", { { "channel", "DI3" } });
    // Waits until the latest reply holds the value. The emptiness check comes first because last()
    // needs an entry.
    const auto reading = [&](int value) {
        return StationTest::waitUntil([&] {
            return !exchange->replies.isEmpty()
                && exchange->replies.last().value(c_values) == QVariant(QVariantList { value });
        });
    };
    QVERIFY(reading(0));
    // Each level is waited for before the input changes again; a level that lasted less than one
    // poll could go unseen.
    m_peer.setDiscreteInput(3, true);
    QVERIFY(reading(1));
    m_peer.setDiscreteInput(3, true);
    m_peer.setDiscreteInput(3, false);
    QVERIFY(reading(0));

    // Neighbouring equal replies count once, so the check holds however often a reading is
    // repeated: 0, 0, 1, 1, 0 becomes 0, 1, 0.
    QList<QVariant> seen;
    for (const QVariantMap &reply : exchange->replies) {
        if (seen.isEmpty() || seen.last() != reply.value(c_values))
            seen.append(reply.value(c_values));
    }
    QCOMPARE(seen, (QList<QVariant> { QVariantList { 0 }, QVariantList { 1 }, QVariantList { 0 } }));
    // The order is stopped before the requests are examined, so polling has ended by then.
    QVERIFY(m_bench.stopAndWait(exchange));
    for (const Request &request : requests())
        QCOMPARE(request, (Request { 2, 3, 1 }));
}

void TestMoxaDeviceModbus::deviceInformationIsDecoded()
{
    // Words are taken high byte first: 0x4531 gives "E" and "1". The zero byte in 0x3200 ends the
    // name at "E1212".
    const QList<quint16> model { 0x4531, 0x3231, 0x3200, 0 };
    for (int i = 0; i < model.size(); ++i)
        m_peer.setInputRegister(5000 + i, model.at(i));
    // The bytes are shown as decimal numbers: 0x0302 and 0x0100 give 3.2.1, and 0x1403 with 0x1516
    // gives 20, 03, 21, 22 for the build.
    const QList<quint16> firmware { 0x0302, 0x0100, 0x1403, 0x1516 };
    for (int i = 0; i < firmware.size(); ++i)
        m_peer.setInputRegister(5029 + i, firmware.at(i));
    const QList<quint16> mac { 0x0090, 0xE80A, 0x1B2C };
    for (int i = 0; i < mac.size(); ++i)
        m_peer.setInputRegister(5024 + i, mac.at(i));

    QCOMPARE(ask("getInfo", {}).value("deviceInformation"),
        QVariant(QVariantMap { { "modelName", "E1212" }, { "softwareVersion", "V3.2.1 Build20032122" },
            { "serialNumber", "" }, { "macAddress", "00:90:E8:0A:1B:2C" } }));
    // One command needs three reads of input registers, and the reply is formed from all of them
    // together.
    QCOMPARE(requests(), (QList<Request> { { 4, 5000, 10 }, { 4, 5029, 4 }, { 4, 5024, 3 } }));
}

void TestMoxaDeviceModbus::theElementRecordHoldsTheModelsChannels()
{
    // The record the station lists the module's channels from holds the table
    // its reference names, taken out of its parameters, not the parameters' node.
    const pDElement record = m_bench.manager().manager()->getElement(m_device);
    QVERIFY(record);
    // toList() gives an empty list if the record held anything but a list, so a wrong form shows
    // up as missing ids.
    const QVariantList channels = record->instanceData().value(QStringLiteral("channels")).toList();
    QStringList ids;
    for (const QVariant &channel : channels)
        ids << channel.toMap().value(QStringLiteral("id")).toString();
    QStringList expected;
    for (const QVariant &channel : MoxaTest::e1212Table())
        expected << channel.toMap().value(QStringLiteral("id")).toString();
    // Comparing the lists checks the order of the channels as well as their presence.
    QCOMPARE(ids, expected);
}

QTEST_GUILESS_MAIN(TestMoxaDeviceModbus)
#include "tst_moxa_device_modbus.moc"
