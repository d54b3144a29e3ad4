#include "modbus_clients.h"
#include "status_bench.h"

#include <sequence_plugin_records.h>
#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <information_server/d_information_server.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using InfoServerTest::QtModbusClient;
using InfoServerTest::StatusBench;
using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

namespace {

// The ids chain the nodes in runDrivesTheRegisters(): the link-in node points to the message step,
// and the message step names the closing step as its successor.
const QString c_messageStep = QStringLiteral("{0a000000-0000-4000-8000-0000000000a1}");
const QString c_closingStep = QStringLiteral("{0b000000-0000-4000-8000-0000000000b1}");

// Builds one entry of a step's script: the event to report and the values that come with it.
QVariantMap reply(const QString &eventType, const QVariantMap &returns)
{
    return { { "eventType", eventType }, { "returns", returns } };
}

//! A step that starts, then waits for the operator's input before it ends with \a doneOk.
QVariantMap waitingForInput(bool doneOk)
{
    // The wait hangs on the finish entry, not on the start. The step therefore reports itself
    // started and stays the current one while the registers are read.
    QVariantMap finish = reply("stepFinished", { { "doneOk", doneOk } });
    finish.insert("waitFor", "userInput");
    return { { "script", QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }), finish } } };
}

//! A step that starts and ends at once with \a doneOk.
QVariantMap immediate(bool doneOk)
{
    return { { "script",
               QVariantList { reply("stepStarted", { { "actionsNumber", 0 } }),
                              reply("stepFinished", { { "doneOk", doneOk } }) } } };
}

} // namespace

/*!
 * A real run drives the registers: the sequence execution sends its status
 * on the bus, and plant systems read the result over Modbus while the run
 * goes on.
 */
class TestModbusStatusRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void runDrivesTheRegisters_data();
    void runDrivesTheRegisters();

private:
    void compareRegisters(const QList<quint16> &expected, const QString &when);

    std::unique_ptr<SequencerBench> m_sequencer;
    std::unique_ptr<StatusBench> m_status;
    std::unique_ptr<QtModbusClient> m_qtClient;
    std::unique_ptr<LibmodbusClient> m_libmodbus;
};

void TestModbusStatusRun::initTestCase()
{
    // Qt can queue or record signal arguments only of types its meta-type system knows, so both
    // are registered before any bench exists.
    qRegisterMetaType<ResultsDatabaseStatus::SequenceStatus>();
    qRegisterMetaType<DAbstractGui::EnGuiStatus>();
    m_sequencer = std::make_unique<SequencerBench>();
    QVERIFY(m_sequencer->isValid());
    // The plugins are loaded first because the tool added below is named by its plugin's id. T1 is
    // the tool that the sequence's general node asks for.
    QVERIFY(m_sequencer->loadPlugins({ SequencePluginRecords::stepPluginFile(),
                                       SequencePluginRecords::messageStepPluginFile(),
                                       SequencePluginRecords::toolPluginFile() }));
    QVERIFY(!m_sequencer->addTool("T1", SequencePluginRecords::toolPluginId()).isNull());

    m_status = std::make_unique<StatusBench>();
    QVERIFY(m_status->isValid());
    QVERIFY(m_status->start());
    // Both connections stay open over all data rows, so the second run is read by clients that
    // have already seen the first.
    m_qtClient = std::make_unique<QtModbusClient>(m_status->modbusPort());
    QVERIFY(m_qtClient->connectToServer());
    m_libmodbus = std::make_unique<LibmodbusClient>(m_status->modbusPort());
    QVERIFY(m_libmodbus->connectToServer());
}

void TestModbusStatusRun::cleanupTestCase()
{
    // The clients go before the server they are connected to. After an initTestCase() that stopped
    // half way, some pointers are still null, and reset() does nothing on those.
    m_qtClient.reset();
    m_libmodbus.reset();
    m_status.reset();
    m_sequencer.reset();
}

// Reads the same five registers through both client libraries. A failed check returns from this
// helper only, so the calling test goes on with its next statement.
void TestModbusStatusRun::compareRegisters(const QList<quint16> &expected, const QString &when)
{
    const ModbusAnswer qt = m_qtClient->read(QModbusDataUnit::HoldingRegisters, 0, 5);
    QVERIFY2(qt.ok, qPrintable(when + QStringLiteral(": ") + qt.error));
    QCOMPARE(qt.values, expected);
    const ModbusAnswer lib = m_libmodbus->readHoldingRegisters(0, 5);
    QVERIFY2(lib.ok, qPrintable(when + QStringLiteral(": ") + lib.error));
    QCOMPARE(lib.values, expected);
}

void TestModbusStatusRun::runDrivesTheRegisters_data()
{
    QTest::addColumn<bool>("lastStepOk");
    QTest::addColumn<int>("endStatus");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("lastStepResult");
    QTest::addColumn<int>("previousResult");

    // The rows run one after the other on one station: registers 1 and 4
    // show the previous run's results until the next ones come.
    QTest::newRow("a run that ends done") << true << 10 << 2 << 2 << 0;
    // The previous result of 2 is what the row above leaves in registers 1 and 4. The order of the
    // rows matters: on a fresh station this row would find 0 there.
    QTest::newRow("a run whose last step fails") << false << 11 << 3 << 3 << 2;
}

void TestModbusStatusRun::runDrivesTheRegisters()
{
    QFETCH(bool, lastStepOk);
    QFETCH(int, endStatus);
    QFETCH(int, result);
    QFETCH(int, lastStepResult);
    QFETCH(int, previousResult);

    DInformationServer *server = m_status->server();
    // The path is in, message step, closing step, out. Only the closing step's result differs
    // between the rows, and it decides how the run ends: status 10 when it is OK, 11 when not.
    auto sequence = m_sequencer->makeReadySequence(
        { SequencerBench::generalNode("SEQ1", "Door", { "T1" }), SequencerBench::linkInNode("in", c_messageStep),
          SequencerBench::stepNode(c_messageStep, "message", "Read me", { c_closingStep }, waitingForInput(true)),
          SequencerBench::stepNode(c_closingStep, "testStep", "Close", { "out" }, immediate(lastStepOk)),
          SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    // The spy is attached before the start, so no finish can go unrecorded.
    QSignalSpy finished(sequence.get(), &DGuiSequence::sigSequenceFinished);

    sequence->start();
    // While the message step waits for the operator.
    QVERIFY(StationTest::waitUntil([&] {
        // Both values are awaited together, since the status alone could already be 1 before the
        // message step is reported.
        const QVariantMap status = server->getInfoSystem();
        return status.value("stepType") == QStringLiteral("message") && status.value("sequenceStatus") == 1;
    }));
    // The merged status can be ahead of the registers, so the workers are settled before the
    // clients read.
    m_status->settleWorkers();
    // The index is taken from the server's own status, so the test does not depend on how the
    // sequencer numbers its nodes.
    const quint16 messageIndex = quint16(server->getInfoSystem().value("currentStepIndex").toUInt());
    // 10 is the type code of a message step. In the second row this expects 1, 2, the index, 10,
    // 2: running, with the first run's results still standing.
    compareRegisters({ 1, quint16(previousResult), messageIndex, 10, quint16(previousResult) }, QStringLiteral("during the run"));

    sequence->getCurrentStep()->setInput(QStringLiteral("read"));
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    // The sequencer's finish signal and the status on the bus are separate paths, so the end
    // status is awaited on the server as well.
    QVERIFY(StationTest::waitUntil([&] { return server->getInfoSystem().value("sequenceStatus") == endStatus; }));
    m_status->settleWorkers();
    // Register 3 must be 0 too. An end status sent alone leaves the type code standing, so this
    // checks more of the run's reports than its last status.
    compareRegisters({ 0, quint16(result), 0, 0, quint16(lastStepResult) }, QStringLiteral("after the run"));
}

QTEST_GUILESS_MAIN(TestModbusStatusRun)
#include "tst_modbus_status_run.moc"
