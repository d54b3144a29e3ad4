/*
 * Sends status updates through a bench and checks what Modbus clients then read, which reads and
 * writes the server refuses, what it logs, and which port it listens on. One bench serves the
 * whole class, while the information server is started in each test and stopped in cleanup(), so
 * every data row begins with registers at 0. Most tests go through startAndConnect(), then
 * alternate m_bench->update() with compareRegisters(). The port tests start the bench themselves,
 * because there the listening is what is being tested.
 */
#include "modbus_clients.h"
#include "status_bench.h"

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <information_server/d_information_server.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QtTest>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using InfoServerTest::QtModbusClient;
using InfoServerTest::StatusBench;
using StationTest::LogCapture;

namespace {

//! One status update and holding registers 0 to 4 after it.
struct Step
{
    // Holds only the keys that change. The server merges them into what it has stored, so the
    // expected registers follow from all updates so far, not from this one alone.
    QVariantMap update;
    QList<quint16> registers;
};
using Steps = QList<Step>;

// Exception codes of the Modbus protocol: a write is expected to fail with the first, a read
// beyond a table with the second.
constexpr int c_illegalFunction = 1;
constexpr int c_illegalDataAddress = 2;

// Turns an answer into text for failure messages, for example "1,0,3,4,0". Tests that expect a
// refusal use it too, so a read that succeeds by mistake shows the values it got.
QString describe(const ModbusAnswer &answer)
{
    if (answer.ok) {
        QStringList values;
        for (quint16 value : answer.values)
            values.append(QString::number(value));
        return values.join(QLatin1Char(','));
    }
    return QStringLiteral("error \"%1\", exception %2").arg(answer.error).arg(answer.exceptionCode);
}

QString describePorts(const QList<quint16> &ports)
{
    QStringList texts;
    for (quint16 port : ports)
        texts.append(QString::number(port));
    return QStringLiteral("this process listens on ") + texts.join(QStringLiteral(", "));
}

} // namespace

// QFETCH and addColumn need the type declared to Qt's meta-type system. The macro has to stand
// outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(Steps)

/*!
 * The status registers as plant systems read them: every update is sent on
 * the bus as the sequence execution sends it, and the registers are read
 * with Qt's Modbus client and with libmodbus.
 */
class TestModbusStatusServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void registersFollowTheRun_data();
    void registersFollowTheRun();
    void stepTypeCodes_data();
    void stepTypeCodes();
    void wholeMapIsReadable();
    void readsOutsideTheMapAreRefused_data();
    void readsOutsideTheMapAreRefused();
    void clientWritesAreRefused_data();
    void clientWritesAreRefused();
    void unknownKeysAreLoggedAndSkipped();
    void takenPortIsLogged();
    void stationSettingMovesThePort_data();
    void stationSettingMovesThePort();

private:
    //! Starts the information server and connects both clients.
    void startAndConnect();
    void compareRegisters(const QList<quint16> &expected, const QString &when);

    // Lives from initTestCase() on and keeps its Modbus port across the tests; the two clients
    // below last for one test or data row.
    std::unique_ptr<StatusBench> m_bench;
    std::unique_ptr<QtModbusClient> m_qtClient;
    std::unique_ptr<LibmodbusClient> m_libmodbus;
};

void TestModbusStatusServer::initTestCase()
{
    m_bench = std::make_unique<StatusBench>();
    QVERIFY(m_bench->isValid());
}

// Runs after every data row, also after a failed one. The clients are closed before the server
// stops; in tests that never made them the pointers are null and reset() does nothing.
void TestModbusStatusServer::cleanup()
{
    m_qtClient.reset();
    m_libmodbus.reset();
    m_bench->stop();
}

void TestModbusStatusServer::startAndConnect()
{
    QVERIFY(m_bench->start());
    m_qtClient = std::make_unique<QtModbusClient>(m_bench->modbusPort());
    QVERIFY(m_qtClient->connectToServer());
    m_libmodbus = std::make_unique<LibmodbusClient>(m_bench->modbusPort());
    QVERIFY(m_libmodbus->connectToServer());
}

// Compares with QVERIFY2 instead of QCOMPARE so that the message can name the update and list all
// the values read. A failure returns from this helper only, not from the test that called it.
void TestModbusStatusServer::compareRegisters(const QList<quint16> &expected, const QString &when)
{
    const ModbusAnswer qt = m_qtClient->read(QModbusDataUnit::HoldingRegisters, 0, 5);
    QVERIFY2(qt.ok, qPrintable(when + QStringLiteral(": ") + describe(qt)));
    QVERIFY2(qt.values == expected, qPrintable(when + QStringLiteral(": Qt client read ") + describe(qt)));
    const ModbusAnswer lib = m_libmodbus->readHoldingRegisters(0, 5);
    QVERIFY2(lib.ok, qPrintable(when + QStringLiteral(": ") + describe(lib)));
    QVERIFY2(lib.values == expected, qPrintable(when + QStringLiteral(": libmodbus read ") + describe(lib)));
}

void TestModbusStatusServer::registersFollowTheRun_data()
{
    // How to read the rows: register 0 is 1 only for status 1. Register 1 becomes 2 on status 10
    // and 3 on status 11, and other statuses leave it. Register 2 is the step index, shown while
    // the status is 1 or none has come yet. Register 3 is the step type's code. Register 4 is 2
    // after a step that was OK and 3 after one that was not.
    QTest::addColumn<Steps>("steps");

    QTest::newRow("a run that ends done")
        << Steps { { { { "sequenceStatus", 1 } }, { 1, 0, 0, 0, 0 } },
                   { { { "currentStepIndex", 3 }, { "stepType", "tightening" } }, { 1, 0, 3, 4, 0 } },
                   { { { "lastStepStatus", true }, { "sequenceStatus", 1 } }, { 1, 0, 3, 4, 2 } },
                   { { { "sequenceStatus", 10 } }, { 0, 2, 0, 4, 2 } },
                   { { { "sequenceStatus", 0 } }, { 0, 2, 0, 4, 2 } } };
    // The sixth update carries only the status, yet register 2 shows 2 again: the index was stored
    // while hidden. The old result 3 stands in register 1 until status 10 replaces it with 2.
    QTest::newRow("a failed run's result is kept through the next start")
        << Steps { { { { "sequenceStatus", 1 } }, { 1, 0, 0, 0, 0 } },
                   { { { "currentStepIndex", 2 }, { "stepType", "picking" } }, { 1, 0, 2, 2, 0 } },
                   { { { "lastStepStatus", false }, { "sequenceStatus", 1 } }, { 1, 0, 2, 2, 3 } },
                   { { { "sequenceStatus", 11 } }, { 0, 3, 0, 2, 3 } },
                   { { { "sequenceStatus", 0 } }, { 0, 3, 0, 2, 3 } },
                   { { { "sequenceStatus", 1 } }, { 1, 3, 2, 2, 3 } },
                   { { { "sequenceStatus", 10 } }, { 0, 2, 0, 2, 3 } } };
    // Pausing hides the index, and resuming brings back the stored 5 without it being sent again.
    QTest::newRow("a paused run keeps the step type only")
        << Steps { { { { "sequenceStatus", 1 } }, { 1, 0, 0, 0, 0 } },
                   { { { "currentStepIndex", 5 }, { "stepType", "vision" } }, { 1, 0, 5, 16, 0 } },
                   { { { "sequenceStatus", 2 } }, { 0, 0, 0, 16, 0 } },
                   { { { "sequenceStatus", 1 } }, { 1, 0, 5, 16, 0 } } };
    // Reported as the failure status (11): not OK, though 11 is no 0.
    QTest::newRow("a skipped step, then a stop")
        << Steps { { { { "sequenceStatus", 1 } }, { 1, 0, 0, 0, 0 } },
                   { { { "currentStepIndex", 1 }, { "stepType", "userInput" } }, { 1, 0, 1, 1, 0 } },
                   { { { "lastStepStatus", 11 } }, { 1, 0, 1, 1, 3 } },
                   { { { "sequenceStatus", 9 } }, { 0, 0, 0, 1, 3 } } };
    // 70000 - 65536 = 4464.
    QTest::newRow("the step index is cut to 16 bits")
        << Steps { { { { "sequenceStatus", 1 }, { "currentStepIndex", 70000 } }, { 1, 0, 4464, 0, 0 } } };
    // With no status stored the index is shown although register 0 is 0. A stored status of 0
    // hides it, as the end of the first row shows.
    QTest::newRow("a step index before any sequence status")
        << Steps { { { { "currentStepIndex", 7 } }, { 0, 0, 7, 0, 0 } } };
    QTest::newRow("step type names are case-sensitive")
        << Steps { { { { "sequenceStatus", 1 }, { "stepType", "tightening" } }, { 1, 0, 0, 4, 0 } },
                   { { { "stepType", "Tightening" } }, { 1, 0, 0, 0, 0 } } };
    // Status 12 ends the running state and hides the index, but unlike 10 and 11 it writes no
    // result, so the 2 of the earlier run remains.
    QTest::newRow("status 12 leaves the last result")
        << Steps { { { { "sequenceStatus", 1 }, { "currentStepIndex", 4 } }, { 1, 0, 4, 0, 0 } },
                   { { { "sequenceStatus", 10 } }, { 0, 2, 0, 0, 0 } },
                   { { { "sequenceStatus", 1 } }, { 1, 2, 4, 0, 0 } },
                   { { { "sequenceStatus", 12 } }, { 0, 2, 0, 0, 0 } } };
    // Text that is no number counts as not running: registers 0 and 2 fall to 0 and no result is
    // written.
    QTest::newRow("a status that is no number")
        << Steps { { { { "sequenceStatus", 1 }, { "currentStepIndex", 2 } }, { 1, 0, 2, 0, 0 } },
                   { { { "sequenceStatus", "running" } }, { 0, 0, 0, 0, 0 } } };
    QTest::newRow("a negative status")
        << Steps { { { { "sequenceStatus", 1 }, { "currentStepIndex", 2 } }, { 1, 0, 2, 0, 0 } },
                   { { { "sequenceStatus", -1 } }, { 0, 0, 0, 0, 0 } } };
    // Text is judged as Qt converts a string to bool: "false", "0" and the empty string are false
    // and give 3, while "1" is true and gives 2.
    QTest::newRow("a step result given as text")
        << Steps { { { { "lastStepStatus", "false" } }, { 0, 0, 0, 0, 3 } },
                   { { { "lastStepStatus", "0" } }, { 0, 0, 0, 0, 3 } },
                   { { { "lastStepStatus", "" } }, { 0, 0, 0, 0, 3 } },
                   { { { "lastStepStatus", "1" } }, { 0, 0, 0, 0, 2 } } };
}

void TestModbusStatusServer::registersFollowTheRun()
{
    QFETCH(Steps, steps);

    startAndConnect();
    // Shows that nothing is left over from the row before, so each expected value below comes from
    // this row's updates.
    compareRegisters({ 0, 0, 0, 0, 0 }, QStringLiteral("at start"));
    for (int i = 0; i < steps.size(); ++i) {
        QVERIFY(m_bench->update(steps.at(i).update));
        compareRegisters(steps.at(i).registers, QStringLiteral("after update %1").arg(i + 1));
        // A failed comparison has only left the helper. Without this check the loop would go on
        // and bury the first wrong update under later ones.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestModbusStatusServer::stepTypeCodes_data()
{
    QTest::addColumn<QString>("stepType");
    QTest::addColumn<int>("code");

    // The position in the list is the code that clients read, from 0 for no type to 17 for
    // "measurement". Clients rely on these numbers, so a new type belongs at the end: inserted
    // earlier, it would shift all codes after it.
    const QStringList names { "",
                              "userInput",
                              "picking",
                              "switch",
                              "tightening",
                              "labelPrint",
                              "photoInput",
                              "digitalInput",
                              "digitalOutput",
                              "analogInput",
                              "message",
                              "buttonInput",
                              "inputPolling",
                              "stopInputPolling",
                              "variablesExtractor",
                              "externalData",
                              "vision",
                              "measurement" };
    // Row names should not be empty, so code 0 gets a name of its own. addRow() takes a format
    // string, hence the "%s".
    for (int code = 0; code < names.size(); ++code)
        QTest::addRow("%s", code == 0 ? "empty" : qPrintable(names.at(code))) << names.at(code) << code;
    QTest::newRow("unknown type") << QStringLiteral("externalTightening") << 0;
    // Names are matched as they come, without trimming, so the leading space makes this one
    // unknown.
    QTest::newRow("padded name") << QStringLiteral(" tightening") << 0;
}

void TestModbusStatusServer::stepTypeCodes()
{
    QFETCH(QString, stepType);
    QFETCH(int, code);

    startAndConnect();
    // A known type first, so that a code of 0 shows a write and not the initial value.
    QVERIFY(m_bench->update({ { "sequenceStatus", 1 }, { "stepType", "measurement" } }));
    compareRegisters({ 1, 0, 0, 17, 0 }, QStringLiteral("after the first step"));
    // In the "measurement" row the code is 17 before and after. There, only the index going from 0
    // to 6 shows that the second update arrived.
    QVERIFY(m_bench->update({ { "currentStepIndex", 6 }, { "stepType", stepType } }));
    compareRegisters({ 1, 0, 6, quint16(code), 0 }, QStringLiteral("after the second step"));
}

void TestModbusStatusServer::wholeMapIsReadable()
{
    startAndConnect();
    // The full size of each table, read in a single request from address 0. The refusal tests use
    // the first address after these sizes.
    const QList<QPair<QModbusDataUnit::RegisterType, int>> tables {
        { QModbusDataUnit::Coils, 10 },
        { QModbusDataUnit::DiscreteInputs, 10 },
        { QModbusDataUnit::InputRegisters, 10 },
        { QModbusDataUnit::HoldingRegisters, 50 },
    };
    for (const auto &table : tables) {
        const ModbusAnswer answer = m_qtClient->read(table.first, 0, table.second);
        QVERIFY2(answer.ok, qPrintable(describe(answer)));
        // The expected list goes through QVector for its constructor that takes a count and a
        // value.
        QCOMPARE(answer.values, QList<quint16>(QVector<quint16>(table.second, 0).toList()));
    }
}

void TestModbusStatusServer::readsOutsideTheMapAreRefused_data()
{
    QTest::addColumn<QModbusDataUnit::RegisterType>("table");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");

    QTest::newRow("holding register 50") << QModbusDataUnit::HoldingRegisters << 50 << 1;
    // Registers 45 to 49 exist and 50 to 54 do not. The whole read must be refused, not cut to the
    // five that exist.
    QTest::newRow("holding registers 45 to 54") << QModbusDataUnit::HoldingRegisters << 45 << 10;
    QTest::newRow("coil 10") << QModbusDataUnit::Coils << 10 << 1;
    QTest::newRow("discrete input 10") << QModbusDataUnit::DiscreteInputs << 10 << 1;
    QTest::newRow("input register 10") << QModbusDataUnit::InputRegisters << 10 << 1;
}

void TestModbusStatusServer::readsOutsideTheMapAreRefused()
{
    QFETCH(QModbusDataUnit::RegisterType, table);
    QFETCH(int, address);
    QFETCH(int, count);

    startAndConnect();
    const ModbusAnswer qt = m_qtClient->read(table, address, count);
    QVERIFY2(!qt.ok, qPrintable(describe(qt)));
    QCOMPARE(qt.exceptionCode, c_illegalDataAddress);

    ModbusAnswer lib;
    // The libmodbus client is asked only for holding registers and coils. The rows for discrete
    // inputs and input registers end here, after the check with Qt's client.
    if (table == QModbusDataUnit::HoldingRegisters)
        lib = m_libmodbus->readHoldingRegisters(address, count);
    else if (table == QModbusDataUnit::Coils)
        lib = m_libmodbus->readCoils(address, count);
    else
        return;
    QVERIFY2(!lib.ok, qPrintable(describe(lib)));
    QCOMPARE(lib.exceptionCode, c_illegalDataAddress);

    // The connection stays usable.
    compareRegisters({ 0, 0, 0, 0, 0 }, QStringLiteral("after the refusal"));
}

void TestModbusStatusServer::clientWritesAreRefused_data()
{
    QTest::addColumn<int>("functionCode");
    QTest::addColumn<int>("address");

    QTest::newRow("write single coil 0") << 5 << 0;
    QTest::newRow("write single register 0") << 6 << 0;
    // Register 40 is inside the map but holds no status. It must be refused like the others, as
    // the refusal does not depend on the address.
    QTest::newRow("write single register 40") << 6 << 40;
    QTest::newRow("write multiple coils 0-1") << 15 << 0;
    QTest::newRow("write multiple registers 0-1") << 16 << 0;
    QTest::newRow("mask write register 0") << 22 << 0;
    QTest::newRow("read/write multiple registers 0-1") << 23 << 0;
}

void TestModbusStatusServer::clientWritesAreRefused()
{
    QFETCH(int, functionCode);
    QFETCH(int, address);

    startAndConnect();
    // Puts values other than 0 into the registers first, so that a write that got through would be
    // seen.
    QVERIFY(m_bench->update({ { "sequenceStatus", 1 }, { "currentStepIndex", 3 }, { "stepType", "tightening" } }));
    compareRegisters({ 1, 0, 3, 4, 0 }, QStringLiteral("before the write"));

    // Each row sends its own function code through libmodbus. The write through Qt's client below
    // is the same in every row.
    const ModbusAnswer lib = m_libmodbus->write(functionCode, address);
    QVERIFY2(!lib.ok, qPrintable(describe(lib)));
    // The expected code is illegal function, not illegal address: it is the kind of request that
    // is turned down, although the addresses exist.
    QCOMPARE(lib.exceptionCode, c_illegalFunction);
    // 7 differs from the 1 that register 0 holds, so an accepted write would fail the comparison
    // below.
    const ModbusAnswer qt = m_qtClient->writeHoldingRegisters(0, { 7 });
    QVERIFY2(!qt.ok, qPrintable(describe(qt)));
    QCOMPARE(qt.exceptionCode, c_illegalFunction);

    compareRegisters({ 1, 0, 3, 4, 0 }, QStringLiteral("after the write"));
    const ModbusAnswer holding = m_qtClient->read(QModbusDataUnit::HoldingRegisters, 0, 50);
    QVERIFY(holding.ok);
    // Registers 5 to 49, the part of the map that compareRegisters() does not look at.
    QCOMPARE(holding.values.mid(5), QList<quint16>(QVector<quint16>(45, 0).toList()));
    const ModbusAnswer coils = m_qtClient->read(QModbusDataUnit::Coils, 0, 10);
    QVERIFY(coils.ok);
    QCOMPARE(coils.values, QList<quint16>(QVector<quint16>(10, 0).toList()));

    // The station's own writes go on.
    QVERIFY(m_bench->update({ { "sequenceStatus", 10 } }));
    // Register 4 is still 0 because no step result was sent, while the end status sets register 1
    // to 2.
    compareRegisters({ 0, 2, 0, 4, 0 }, QStringLiteral("after the next update"));
}

void TestModbusStatusServer::unknownKeysAreLoggedAndSkipped()
{
    startAndConnect();
    // Captured from here on, so the counts cover the two updates and not the start.
    LogCapture log;
    QVERIFY(m_bench->update({ { "operator", "Ann" }, { "sequenceStatus", 1 } }));
    // The unknown key came in the same update as the status, and the status must still reach its
    // register.
    compareRegisters({ 1, 0, 0, 0, 0 }, QStringLiteral("after the first update"));
    QCOMPARE(log.count(QStringLiteral("ERROR: command name not found")), 1);

    // The stored key comes again with every update.
    QVERIFY(m_bench->update({ { "currentStepIndex", 2 } }));
    compareRegisters({ 1, 0, 2, 0, 0 }, QStringLiteral("after the second update"));
    // The count is a running total: one line for each of the two updates.
    QCOMPARE(log.count(QStringLiteral("ERROR: command name not found")), 2);
}

void TestModbusStatusServer::takenPortIsLogged()
{
    QTcpServer holder;
    QVERIFY2(holder.listen(QHostAddress::AnyIPv4, m_bench->modbusPort()), qPrintable(holder.errorString()));

    // The capture has to exist before the start, since the lines it looks for are written while
    // the server tries to listen.
    LogCapture log;
    // The start itself must succeed: a Modbus port that cannot be opened does not keep the
    // information server from running.
    QVERIFY(m_bench->start());
    QVERIFY(StationTest::waitUntil([&] {
        return log.contains(QStringLiteral("[ModbusServer] ERROR: Modbus server connection error, ip = 0.0.0.0"));
    }));
    // The line names the port taken, and the server's warning before it the reason.
    QCOMPARE(log.count(QStringLiteral("connection error, ip = 0.0.0.0, port = %1").arg(m_bench->modbusPort())), 1);
    QCOMPARE(log.count(QStringLiteral("[ModbusServer] WARNING: Failed to start server:")), 1);

    // Updates still merge and reach the idle worker without harm.
    QVERIFY(m_bench->update({ { "sequenceStatus", 1 } }));
    // With no listener there are no registers to read, so the merged status is checked on the
    // server directly.
    QCOMPARE(m_bench->server()->getInfoSystem(), QVariantMap({ { "sequenceStatus", 1 } }));

    // Once the port is free again nothing listens on it: no retry.
    holder.close();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_bench->modbusPort());
    QVERIFY(StationTest::waitUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState; }));
    QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
}

void TestModbusStatusServer::stationSettingMovesThePort_data()
{
    // When "setting" is true the test puts in a free port that it finds while running, which a
    // data row cannot know. Otherwise "value" is used as it is, and an invalid QVariant means that
    // the key is left out.
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QVariant>("value");

    // Without a usable setting the worker keeps the process's port (5000 on
    // a station; the bench's own free port here).
    QTest::newRow("no setting") << false << QVariant();
    QTest::newRow("a port of its own") << true << QVariant();
    // Cut to 16 bits, 70000 would become the usable port 4464. The row expects the setting to be
    // ignored instead.
    QTest::newRow("beyond 65535") << false << QVariant(70000);
    QTest::newRow("negative") << false << QVariant(-1);
    // Listening on port 0 would let the system choose a port, and clients would not know which.
    QTest::newRow("zero") << false << QVariant(0);
}

void TestModbusStatusServer::stationSettingMovesThePort()
{
    QFETCH(bool, setting);
    QFETCH(QVariant, value);

    const quint16 own = StatusBench::freeLoopbackPort();
    // The two ports must differ, otherwise the check that the other one is closed could not hold.
    QVERIFY(own != 0 && own != m_bench->modbusPort());
    QVariantMap parameters;
    if (setting)
        parameters.insert(QStringLiteral("modbusPort"), int(own));
    else if (value.isValid())
        parameters.insert(QStringLiteral("modbusPort"), value);
    QVERIFY(m_bench->start(parameters));
    const quint16 expected = setting ? own : m_bench->modbusPort();
    // The port that must stay closed: the process's port when the setting counts, the unused free
    // port when it is ignored.
    const quint16 other = setting ? m_bench->modbusPort() : own;

    QtModbusClient client(expected);
    QVERIFY2(client.connectToServer(), qPrintable(QStringLiteral("nothing answers on %1").arg(expected)));
    // Reading back a 1 after this update shows that it is this station that answers on the port,
    // and not merely something that accepts connections.
    QVERIFY(m_bench->update({ { "sequenceStatus", 1 } }));
    const ModbusAnswer answer = client.read(QModbusDataUnit::HoldingRegisters, 0, 1);
    QVERIFY2(answer.ok, qPrintable(describe(answer)));
    QCOMPARE(answer.values, QList<quint16> { 1 });

    // The station listens on that port and not on the other one. Asked of
    // this process's own sockets: another program may hold either port
    // meanwhile.
    const QList<quint16> listening = StationTest::listeningTcpPorts();
    QVERIFY2(listening.contains(expected), qPrintable(describePorts(listening)));
    QVERIFY2(!listening.contains(other), qPrintable(describePorts(listening)));
}

QTEST_GUILESS_MAIN(TestModbusStatusServer)
#include "tst_modbus_status_server.moc"
