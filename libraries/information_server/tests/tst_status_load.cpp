#include "modbus_clients.h"
#include "status_bench.h"

#include <wait_helpers.h>

#include <d_information_server.h>

#include <QModbusReply>
#include <QModbusTcpClient>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using InfoServerTest::QtModbusClient;
using InfoServerTest::StatusBench;

namespace {

constexpr int c_qtClients = 25;
constexpr int c_libmodbusClients = 25;
constexpr int c_updates = 100;
//! Reads that must be answered between two updates, so that the updates and the reads interleave.
constexpr int c_readsPerUpdate = 25;
//! Reads each client makes at least once the updates are over.
constexpr int c_readsAfterUpdates = 5;

// The step types the updates cycle through, with their register codes.
const QList<QPair<QString, quint16>> c_stepTypes {
    { QStringLiteral("tightening"), 4 }, { QStringLiteral("picking"), 2 }, { QStringLiteral("vision"), 16 },
    { QStringLiteral("message"), 10 },   { QStringLiteral("userInput"), 1 },
};

QVariantMap updateNumber(int step)
{
    return { { QStringLiteral("sequenceStatus"), 1 },
             { QStringLiteral("currentStepIndex"), step },
             { QStringLiteral("stepType"), c_stepTypes.at(step % c_stepTypes.size()).first } };
}

/*!
 * Whether holding registers 0 to 4 show one whole state of the run: the
 * state before it, or the state after one of the updates, never a mix of
 * two updates.
 */
bool isWholeState(const QList<quint16> &registers)
{
    if (registers.size() != 5)
        return false;
    if (registers == QList<quint16> { 0, 0, 0, 0, 0 })
        return true;
    const int step = registers.at(2);
    return registers.at(0) == 1 && registers.at(1) == 0 && registers.at(4) == 0 && step >= 1 && step <= c_updates
        && registers.at(3) == c_stepTypes.at(step % c_stepTypes.size()).second;
}

//! What one client saw; the counters may be read from any thread.
struct ClientRecord
{
    std::atomic<int> answered { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<int> torn { 0 };
    std::atomic<int> wentBack { 0 };
    int lastStep = 0;

    void take(const ModbusAnswer &answer)
    {
        if (!answer.ok) {
            ++failed;
            return;
        }
        if (!isWholeState(answer.values))
            ++torn;
        const int step = answer.values.value(2);
        if (step < lastStep)
            ++wentBack;
        lastStep = step;
        ++answered;
    }
};

/*!
 * A Qt Modbus client that reads registers 0 to 4 again as soon as each
 * answer came, until the updates are over and it has made its last reads.
 */
class QtPoller
{
public:
    QtPoller(quint16 port, ClientRecord &record, std::atomic<bool> &updatesOver)
        : m_record(record)
        , m_updatesOver(updatesOver)
        , m_client(port)
    {
    }

    bool connectToServer() { return m_client.connectToServer(); }
    bool isDone() const { return m_done; }

    void readNext()
    {
        if (m_readsAfterUpdates >= c_readsAfterUpdates) {
            m_done = true;
            return;
        }
        const bool over = m_updatesOver;
        QModbusReply *reply = m_client.device()->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 5), 1);
        if (!reply) {
            ++m_record.failed;
            m_done = true;
            return;
        }
        auto taken = [this, reply, over] {
            m_record.take(InfoServerTest::answerOf(*reply));
            reply->deleteLater();
            if (over)
                ++m_readsAfterUpdates;
            readNext();
        };
        if (reply->isFinished())
            taken();
        else
            QObject::connect(reply, &QModbusReply::finished, reply, taken);
    }

private:
    ClientRecord &m_record;
    std::atomic<bool> &m_updatesOver;
    QtModbusClient m_client;
    int m_readsAfterUpdates = 0;
    bool m_done = false;
};

int totalAnswered(const std::vector<std::unique_ptr<ClientRecord>> &records)
{
    int total = 0;
    for (const auto &record : records)
        total += record->answered + record->failed;
    return total;
}

} // namespace

/*!
 * Fifty plant systems poll the status registers at once, half of them with
 * Qt's client and half with libmodbus from threads of their own, while the
 * station publishes a stream of status updates.
 */
class TestStatusLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fiftyClientsDuringUpdates();
};

void TestStatusLoad::fiftyClientsDuringUpdates()
{
    StatusBench bench;
    QVERIFY(bench.isValid());
    DInformationServer *server = bench.start();
    QVERIFY(server);

    std::vector<std::unique_ptr<ClientRecord>> records;
    for (int i = 0; i < c_qtClients + c_libmodbusClients; ++i)
        records.push_back(std::make_unique<ClientRecord>());
    std::atomic<bool> updatesOver { false };

    std::vector<std::unique_ptr<QtPoller>> pollers;
    for (int i = 0; i < c_qtClients; ++i) {
        pollers.push_back(std::make_unique<QtPoller>(bench.modbusPort(), *records.at(i), updatesOver));
        QVERIFY(pollers.back()->connectToServer());
    }

    std::atomic<int> connectedThreads { 0 };
    std::atomic<int> refusedThreads { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < c_libmodbusClients; ++i) {
        ClientRecord &record = *records.at(c_qtClients + i);
        threads.emplace_back([port = bench.modbusPort(), &record, &updatesOver, &connectedThreads, &refusedThreads] {
            LibmodbusClient client(port);
            if (!client.connectToServer()) {
                ++refusedThreads;
                return;
            }
            ++connectedThreads;
            int readsAfterUpdates = 0;
            while (readsAfterUpdates < c_readsAfterUpdates) {
                const bool over = updatesOver;
                record.take(client.readHoldingRegisters(0, 5));
                if (over)
                    ++readsAfterUpdates;
            }
        });
    }
    auto joinThreads = [&] {
        updatesOver = true;
        for (std::thread &thread : threads) {
            if (thread.joinable())
                thread.join();
        }
    };
    const auto joinOnExit = qScopeGuard(joinThreads);
    QVERIFY(StationTest::waitUntil(
        [&] { return connectedThreads + refusedThreads == c_libmodbusClients; }));
    QCOMPARE(refusedThreads.load(), 0);
    for (auto &poller : pollers)
        poller->readNext();

    QSignalSpy published(server, &DInformationServer::sigUpdateStatus);
    for (int step = 1; step <= c_updates; ++step) {
        const int before = totalAnswered(records);
        bench.send(updateNumber(step));
        QVERIFY2(StationTest::waitUntil([&] {
                     return published.size() >= step && totalAnswered(records) >= before + c_readsPerUpdate;
                 }),
                 qPrintable(QStringLiteral("update %1: %2 published, %3 answers")
                                .arg(step)
                                .arg(published.size())
                                .arg(totalAnswered(records) - before)));
    }
    bench.settleWorkers();
    updatesOver = true;

    QVERIFY(StationTest::waitUntil([&] {
        for (const auto &poller : pollers) {
            if (!poller->isDone())
                return false;
        }
        return true;
    }));
    joinThreads();

    for (int i = 0; i < int(records.size()); ++i) {
        const ClientRecord &record = *records.at(i);
        const QString client = QStringLiteral("client %1").arg(i);
        QVERIFY2(record.failed == 0, qPrintable(client + QStringLiteral(": requests without answer")));
        QVERIFY2(record.torn == 0, qPrintable(client + QStringLiteral(": registers mixed two updates")));
        QVERIFY2(record.wentBack == 0, qPrintable(client + QStringLiteral(": an older state after a newer one")));
        QVERIFY2(record.answered >= c_readsAfterUpdates, qPrintable(client));
        // The reads after the last update show the last state.
        QVERIFY2(record.lastStep == c_updates, qPrintable(client + QStringLiteral(" ended on step ")
                                                          + QString::number(record.lastStep)));
    }
    QVERIFY(totalAnswered(records) >= c_updates * c_readsPerUpdate);
}

QTEST_GUILESS_MAIN(TestStatusLoad)
#include "tst_status_load.moc"
