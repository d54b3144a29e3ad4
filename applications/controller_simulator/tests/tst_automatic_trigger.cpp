// The simulator's hand on the trigger, played against by a libmodbus client
// as the station's Modbus driver would: it tightens only once the
// screwdriver is free and the block is listened to, with the preset's
// values, and NOK while the NOK file exists.
#include "automatic_trigger.h"

#include <controller_simulation/quendo_controller.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <modbus.h>

#include <cstring>
#include <memory>

using ControllerSimulation::QuendoController;
using ControllerSimulator::AutomaticTrigger;

namespace {

//! The last tightening as a client reads it.
struct Block
{
    bool read = false;
    int counter = 0;
    int status = 0;
    int program = 0;
    double torque = 0;
    int angle = 0;
};

double floatOf(quint16 high, quint16 low)
{
    const quint32 bits = (quint32(high) << 16) | low;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return double(value);
}

//! A Modbus TCP client nobody here wrote: Debian's libmodbus.
class Station
{
public:
    explicit Station(quint16 port)
        : m_modbus(modbus_new_tcp("127.0.0.1", port), &modbus_free)
    {
        // The controller answers unit 0, as the device addresses it.
        modbus_set_slave(m_modbus.get(), 0);
        m_connected = modbus_connect(m_modbus.get()) == 0;
    }
    ~Station()
    {
        if (m_connected)
            modbus_close(m_modbus.get());
    }
    bool connected() const { return m_connected; }

    bool write(int address, int value) { return modbus_write_register(m_modbus.get(), address, value) == 1; }
    //! The holding register \a address; -1 when the controller did not answer.
    int read(int address)
    {
        uint16_t word = 0;
        return modbus_read_registers(m_modbus.get(), address, 1, &word) == 1 ? int(word) : -1;
    }
    Block readBlock()
    {
        uint16_t words[QuendoController::c_eventSize] = {};
        Block block;
        block.read = modbus_read_registers(m_modbus.get(), QuendoController::c_eventRegister,
                         QuendoController::c_eventSize, words) == QuendoController::c_eventSize;
        block.counter = words[0];
        block.status = words[1];
        block.program = words[2];
        block.torque = floatOf(words[3], words[4]);
        block.angle = words[7];
        return block;
    }

private:
    std::unique_ptr<modbus_t, decltype(&modbus_free)> m_modbus;
    bool m_connected = false;
};

} // namespace

class TestAutomaticTrigger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tightensTheFreedScrewdriverOnceListened_data();
    void tightensTheFreedScrewdriverOnceListened();
    void aLockedScrewdriverIsNeverTightened();
    void theStationReadsTheTorqueTheConsoleShows();
    void aTechniciansToolIsServedBesideTheStation();

private:
    std::unique_ptr<QuendoController> m_controller;
    std::unique_ptr<AutomaticTrigger> m_trigger;
    QTemporaryDir m_folder;
};

void TestAutomaticTrigger::init()
{
    QVERIFY(m_folder.isValid());
    m_controller = std::make_unique<QuendoController>();
    m_controller->setPreset(1, 4.5, 180);
    m_controller->setPreset(2, 6.0, 0);
    QVERIFY(m_controller->start());
    m_trigger = std::make_unique<AutomaticTrigger>(*m_controller);
    m_trigger->setTriggerDelayMs(0);
    m_trigger->setNokFile(m_folder.filePath(QStringLiteral("nok")));
    m_trigger->start();
}

void TestAutomaticTrigger::cleanup()
{
    m_trigger.reset();
    m_controller.reset();
    QFile::remove(m_folder.filePath(QStringLiteral("nok")));
}

void TestAutomaticTrigger::tightensTheFreedScrewdriverOnceListened_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("nok");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("torque");
    QTest::addColumn<int>("angle");

    QTest::newRow("OK on the preset's values") << 1 << false << 1 << 4.5 << 180;
    // A preset without an angle: the usual 180°.
    QTest::newRow("OK, preset without angle") << 2 << false << 1 << 6.0 << 180;
    QTest::newRow("NOK while the file exists") << 1 << true << 2 << 0.6 * 4.5 << 90;
}

void TestAutomaticTrigger::tightensTheFreedScrewdriverOnceListened()
{
    QFETCH(int, program);
    QFETCH(bool, nok);
    QFETCH(int, status);
    QFETCH(double, torque);
    QFETCH(int, angle);
    if (nok) {
        QFile file(m_folder.filePath(QStringLiteral("nok")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    Station station(m_controller->port());
    QVERIFY(station.connected());
    QSignalSpy lock(m_trigger.get(), &AutomaticTrigger::lockChanged);
    QSignalSpy tightened(m_trigger.get(), &AutomaticTrigger::tightened);
    QVERIFY(station.write(QuendoController::c_programRegister, program));
    QVERIFY(station.write(QuendoController::c_lockRegister, 0));
    // Seen free, but the station has not listened since: no tightening.
    QVERIFY(lock.wait());
    QCOMPARE(lock.takeFirst().at(0).toBool(), true);
    QVERIFY(tightened.isEmpty());
    const Block before = station.readBlock();
    QVERIFY(before.read);

    // The station's baseline read: the operator's hand comes.
    QVERIFY(tightened.wait());
    const Block after = station.readBlock();
    QVERIFY(after.read);
    QCOMPARE(after.counter, before.counter + 1);
    QCOMPARE(after.status, status);
    QCOMPARE(after.program, program);
    QVERIFY2(qAbs(after.torque - torque) <= 0.02 * (nok ? 4.5 : torque) + 1e-6, qPrintable(QString::number(after.torque)));
    QVERIFY2(qAbs(after.angle - angle) <= (nok ? 0 : 10), qPrintable(QString::number(after.angle)));
    QCOMPARE(tightened.takeFirst().at(1).toBool(), !nok);
}

void TestAutomaticTrigger::aLockedScrewdriverIsNeverTightened()
{
    Station station(m_controller->port());
    QVERIFY(station.connected());
    QSignalSpy selected(m_trigger.get(), &AutomaticTrigger::programSelected);
    QVERIFY(station.write(QuendoController::c_programRegister, 1));
    // Locked for loosening only is still free to fasten; locked for fastening is not.
    QVERIFY(station.write(QuendoController::c_lockRegister, 3));
    QVERIFY(selected.wait());
    const int counter = station.readBlock().counter;
    for (int i = 0; i < 5; ++i)
        QVERIFY(station.readBlock().read);
    // Two looks of the trigger after the reads: still nothing.
    QSignalSpy looked(m_trigger.get(), &AutomaticTrigger::programSelected);
    QVERIFY(station.write(QuendoController::c_programRegister, 2));
    QVERIFY(looked.wait());
    QVERIFY(station.write(QuendoController::c_programRegister, 1));
    QVERIFY(looked.wait());
    QCOMPARE(station.readBlock().counter, counter);
}

void TestAutomaticTrigger::theStationReadsTheTorqueTheConsoleShows()
{
    Station station(m_controller->port());
    QVERIFY(station.connected());
    QSignalSpy lock(m_trigger.get(), &AutomaticTrigger::lockChanged);
    QSignalSpy tightened(m_trigger.get(), &AutomaticTrigger::tightened);
    QVERIFY(station.write(QuendoController::c_programRegister, 1));
    QVERIFY(station.write(QuendoController::c_lockRegister, 0));
    QVERIFY(lock.wait());
    // Many draws, since a torque between two hundredths shows only now and then.
    for (int tightening = 0; tightening < 40; ++tightening) {
        // Each read listens, and the next tightening follows it.
        QVERIFY(station.readBlock().read);
        QVERIFY(tightened.wait());
        const Block block = station.readBlock();
        QVERIFY(block.read);
        // The console's two decimals, and the hundredths a station keeps of the float.
        const QString told = QString::number(tightened.takeFirst().at(2).toDouble(), 'f', 2);
        const qint32 kept = qint32(float(block.torque) * 100.0f);
        QCOMPARE(QString::number(kept / 100.0, 'f', 2), told);
    }
}

void TestAutomaticTrigger::aTechniciansToolIsServedBesideTheStation()
{
    // The station holds its connection for the whole run; a technician's
    // Modbus tool connects beside it, and both see the one register bank.
    Station station(m_controller->port());
    QVERIFY(station.connected());
    QVERIFY(station.write(QuendoController::c_programRegister, 2));
    Station tool(m_controller->port());
    QVERIFY(tool.connected());
    QCOMPARE(tool.read(QuendoController::c_programRegister), 2);
    QSignalSpy selected(m_trigger.get(), &AutomaticTrigger::programSelected);
    QVERIFY(tool.write(QuendoController::c_programRegister, 1));
    QCOMPARE(station.read(QuendoController::c_programRegister), 1);
    QVERIFY(selected.wait());

    // A third client that comes and goes disturbs neither.
    {
        Station passing(m_controller->port());
        QVERIFY(passing.connected());
        QCOMPARE(passing.read(QuendoController::c_programRegister), 1);
    }

    // The station's run goes on while the tool stays connected, and the tool reads its result.
    QSignalSpy lock(m_trigger.get(), &AutomaticTrigger::lockChanged);
    QSignalSpy tightened(m_trigger.get(), &AutomaticTrigger::tightened);
    QVERIFY(station.write(QuendoController::c_lockRegister, 0));
    QVERIFY(lock.wait());
    const Block before = station.readBlock();
    QVERIFY(before.read);
    QVERIFY(tightened.wait());
    const Block seenByTheStation = station.readBlock();
    const Block seenByTheTool = tool.readBlock();
    QVERIFY(seenByTheStation.read && seenByTheTool.read);
    QCOMPARE(seenByTheStation.counter, before.counter + 1);
    QCOMPARE(seenByTheTool.counter, seenByTheStation.counter);
    QCOMPARE(seenByTheTool.torque, seenByTheStation.torque);
    QCOMPARE(m_controller->peer().acceptedClients(), 3);
}

QTEST_GUILESS_MAIN(TestAutomaticTrigger)
#include "tst_automatic_trigger.moc"
