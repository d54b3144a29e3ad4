#include "modbus_clients.h"
#include "status_bench.h"

#include <test_support/wait_helpers.h>

#include <information_server/d_information_server.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QSignalSpy>
#include <QTcpSocket>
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
//! Clients of the HTTP API, each asking the production status and the identity in turn.
constexpr int c_httpClients = 50;
//! Steps of the run the updates follow.
constexpr int c_steps = 50;
//! Reads that must be answered between two updates, so that the updates and the reads interleave.
constexpr int c_readsPerUpdate = 25;
//! HTTP requests that must be answered between two updates.
constexpr int c_httpRequestsPerUpdate = 10;
//! Reads each client makes at least once the updates are over.
constexpr int c_readsAfterUpdates = 5;

const QVariantMap c_identity { { QStringLiteral("appName"), QStringLiteral("Load bench") },
                               { QStringLiteral("version"), QStringLiteral("2.7.1") } };
const QByteArray c_identityBody = QByteArrayLiteral("{\"appName\":\"Load bench\",\"version\":\"2.7.1\"}");

// The step types the run cycles through, with their register codes.
const QList<QPair<QString, quint16>> c_stepTypes {
    { QStringLiteral("tightening"), 4 }, { QStringLiteral("picking"), 2 }, { QStringLiteral("vision"), 16 },
    { QStringLiteral("message"), 10 },   { QStringLiteral("userInput"), 1 },
};

const QPair<QString, quint16> &stepTypeOf(int step)
{
    return c_stepTypes.at(step % c_stepTypes.size());
}

/*!
 * The updates of one run as the sequence execution sends them: the start,
 * each step's start and its end, the run's end and its closing; and after
 * each of them what plant systems must read: holding registers 0 to 4 and
 * the production status of the HTTP API. State 0 is the one before the run.
 */
class RunStream
{
public:
    RunStream()
    {
        m_registerStates.append({ 0, 0, 0, 0, 0 });
        m_statusStates.append(QJsonObject());
        add({ { "sequenceStatus", 1 } }, { 1, 0, 0, 0, 0 });
        for (int step = 1; step <= c_steps; ++step) {
            const quint16 code = stepTypeOf(step).second;
            const quint16 lastStep = step == 1 ? 0 : 2;
            add({ { "currentStepIndex", step }, { "stepType", stepTypeOf(step).first } },
                { 1, 0, quint16(step), code, lastStep });
            add({ { "lastStepStatus", true }, { "sequenceStatus", 1 } }, { 1, 0, quint16(step), code, 2 });
        }
        // The last step's type stays: the end only clears the step index.
        const quint16 lastCode = stepTypeOf(c_steps).second;
        add({ { "sequenceStatus", 10 } }, { 0, 2, 0, lastCode, 2 });
        add({ { "sequenceStatus", 0 } }, { 0, 2, 0, lastCode, 2 });
    }

    const QList<QVariantMap> &updates() const { return m_updates; }
    int lastState() const { return m_updates.size(); }

    /*!
     * The first state whose registers are \a registers; -1 when none is.
     * Consecutive states may show the same registers (the end of a step
     * writes what its start wrote), so the first of them stands for all.
     */
    int registerState(const QList<quint16> &registers) const { return m_registerStates.indexOf(registers); }
    //! The state a production status reply shows; -1 when it shows none.
    int statusState(const QJsonObject &status) const { return m_statusStates.indexOf(status); }

private:
    void add(const QVariantMap &update, const QList<quint16> &registers)
    {
        m_updates.append(update);
        m_accumulated.insert(update);
        m_registerStates.append(registers);
        m_statusStates.append(QJsonObject::fromVariantMap(m_accumulated));
    }

    QList<QVariantMap> m_updates;
    QVariantMap m_accumulated;
    QList<QList<quint16>> m_registerStates;
    QList<QJsonObject> m_statusStates;
};

const RunStream &run()
{
    static const RunStream stream;
    return stream;
}

//! What one client saw; the counters may be read from any thread.
struct ClientRecord
{
    std::atomic<int> answered { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<int> torn { 0 };
    std::atomic<int> wentBack { 0 };
    int lastState = 0;

    void take(const ModbusAnswer &answer)
    {
        if (!answer.ok) {
            ++failed;
            return;
        }
        const int state = run().registerState(answer.values);
        ++answered;
        if (state < 0) {
            ++torn;
            return;
        }
        if (state < lastState)
            ++wentBack;
        lastState = state;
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

//! The state a production status reply shows, or -1 when it shows none.
int stateOfStatusReply(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return -1;
    return run().statusState(document.object());
}

//! What one HTTP client saw; all on the test's thread.
struct HttpRecord
{
    int answered = 0;
    int failed = 0;
    int wrong = 0;
    int wentBack = 0;
    int statusAnswers = 0;
    int identityAnswers = 0;
    int lastState = 0;
    QByteArray firstWrong;
};

/*!
 * An HTTP client that asks GET /getSequenceStatus and GET /getStatus in
 * turn, each on a connection of its own (the server closes every one after
 * its reply), again as soon as each reply came, until the updates are over
 * and it has made its last requests.
 */
class HttpPoller
{
public:
    HttpPoller(quint16 port, HttpRecord &record, std::atomic<bool> &updatesOver)
        : m_port(port)
        , m_record(record)
        , m_updatesOver(updatesOver)
    {
    }

    ~HttpPoller()
    {
        // A connection still open is aborted as it goes: no next request then.
        m_stopping = true;
        m_sockets.reset();
    }

    bool isDone() const { return m_done; }

    void requestNext()
    {
        if (m_readsAfterUpdates >= c_readsAfterUpdates) {
            m_done = true;
            return;
        }
        const bool over = m_updatesOver;
        const bool askStatus = (m_requests++ % 2) == 0;
        auto *socket = new QTcpSocket(m_sockets.get());
        auto received = std::make_shared<QByteArray>();
        auto finished = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, askStatus] {
            socket->write(QByteArray("GET ") + (askStatus ? "/getSequenceStatus" : "/getStatus")
                          + " HTTP/1.1\r\nHost: station\r\n\r\n");
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received] { *received += socket->readAll(); });
        // The one end of every exchange, answered or not: the connection is gone.
        QObject::connect(socket, &QTcpSocket::stateChanged, socket,
                         [this, socket, received, finished, askStatus, over](QAbstractSocket::SocketState state) {
                             if (state != QAbstractSocket::UnconnectedState || *finished || m_stopping)
                                 return;
                             *finished = true;
                             *received += socket->readAll();
                             take(*received, askStatus);
                             socket->deleteLater();
                             if (over)
                                 ++m_readsAfterUpdates;
                             requestNext();
                         });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

private:
    void take(const QByteArray &reply, bool askedStatus)
    {
        const int split = reply.indexOf("\r\n\r\n");
        if (split < 0) {
            ++m_record.failed;
            return;
        }
        const QByteArray head = reply.left(split);
        const QByteArray body = reply.mid(split + 4);
        const bool framed = head.startsWith("HTTP/1.1 200 OK\r\n")
            && head.contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n");
        ++m_record.answered;
        if (!askedStatus) {
            ++m_record.identityAnswers;
            if (!framed || body != c_identityBody)
                noteWrong(reply);
            return;
        }
        ++m_record.statusAnswers;
        const int state = stateOfStatusReply(body);
        if (!framed || state < 0) {
            noteWrong(reply);
            return;
        }
        if (state < m_record.lastState)
            ++m_record.wentBack;
        m_record.lastState = state;
    }

    void noteWrong(const QByteArray &reply)
    {
        if (m_record.wrong++ == 0)
            m_record.firstWrong = reply;
    }

    quint16 m_port;
    HttpRecord &m_record;
    std::atomic<bool> &m_updatesOver;
    std::unique_ptr<QObject> m_sockets = std::make_unique<QObject>();
    int m_requests = 0;
    int m_readsAfterUpdates = 0;
    bool m_done = false;
    bool m_stopping = false;
};

int totalHttpAnswers(const std::vector<HttpRecord> &records)
{
    int total = 0;
    for (const HttpRecord &record : records)
        total += record.answered + record.failed;
    return total;
}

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
 * Qt's client and half with libmodbus from threads of their own, and fifty
 * more ask the HTTP API for the production status and the station's
 * identity, while the station publishes a stream of status updates as a
 * run sends them.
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
    // Every client has a place of its own: at the connection limits a
    // client that stays silent gives its place to a newcomer, and this
    // test's clients, all on two threads of a loaded machine, may stay
    // silent that long. The limits have tests of their own.
    QVariantMap parameters = c_identity;
    parameters.insert(QStringLiteral("limits"),
        QVariantMap { { QStringLiteral("maxApiConnections"), c_httpClients + 8 },
            { QStringLiteral("maxModbusConnections"), c_qtClients + c_libmodbusClients + 8 } });
    DInformationServer *server = bench.start(parameters);
    QVERIFY(server);
    QVERIFY(StationTest::waitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, bench.apiPort());
        return probe.waitForConnected(1000);
    }));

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
    std::vector<HttpRecord> httpRecords(c_httpClients);
    std::vector<std::unique_ptr<HttpPoller>> httpPollers;
    for (HttpRecord &record : httpRecords)
        httpPollers.push_back(std::make_unique<HttpPoller>(bench.apiPort(), record, updatesOver));
    for (auto &poller : pollers)
        poller->readNext();
    for (auto &poller : httpPollers)
        poller->requestNext();

    QSignalSpy published(server, &DInformationServer::sigUpdateStatus);
    const QList<QVariantMap> &updates = run().updates();
    for (int update = 1; update <= updates.size(); ++update) {
        const int before = totalAnswered(records);
        const int httpBefore = totalHttpAnswers(httpRecords);
        bench.send(updates.at(update - 1));
        QVERIFY2(StationTest::waitUntil([&] {
                     return published.size() >= update && totalAnswered(records) >= before + c_readsPerUpdate
                         && totalHttpAnswers(httpRecords) >= httpBefore + c_httpRequestsPerUpdate;
                 }),
                 qPrintable(QStringLiteral("update %1: %2 published, %3 register answers, %4 HTTP answers")
                                .arg(update)
                                .arg(published.size())
                                .arg(totalAnswered(records) - before)
                                .arg(totalHttpAnswers(httpRecords) - httpBefore)));
    }
    bench.settleWorkers();
    updatesOver = true;

    QVERIFY(StationTest::waitUntil([&] {
        for (const auto &poller : pollers) {
            if (!poller->isDone())
                return false;
        }
        for (const auto &poller : httpPollers) {
            if (!poller->isDone())
                return false;
        }
        return true;
    }));
    joinThreads();

    // The end of the run and its closing show the same registers.
    const int finalRegisters = run().registerState({ 0, 2, 0, stepTypeOf(c_steps).second, 2 });
    QVERIFY(finalRegisters > 0);
    for (int i = 0; i < int(records.size()); ++i) {
        const ClientRecord &record = *records.at(i);
        const QString client = QStringLiteral("client %1").arg(i);
        QVERIFY2(record.failed == 0, qPrintable(client + QStringLiteral(": requests without answer")));
        QVERIFY2(record.torn == 0, qPrintable(client + QStringLiteral(": registers mixed two updates")));
        QVERIFY2(record.wentBack == 0, qPrintable(client + QStringLiteral(": an older state after a newer one")));
        QVERIFY2(record.answered >= c_readsAfterUpdates, qPrintable(client));
        // The reads after the last update show the closed run.
        QVERIFY2(record.lastState == finalRegisters, qPrintable(client + QStringLiteral(" ended on state ")
                                                                + QString::number(record.lastState)));
    }
    QVERIFY(totalAnswered(records) >= updates.size() * c_readsPerUpdate);

    for (int i = 0; i < c_httpClients; ++i) {
        const HttpRecord &record = httpRecords.at(i);
        const QString client = QStringLiteral("HTTP client %1").arg(i);
        QVERIFY2(record.failed == 0, qPrintable(client + QStringLiteral(": requests without a whole reply")));
        QVERIFY2(record.wrong == 0, qPrintable(client + QStringLiteral(": wrong reply ")
                                          + QString::fromLatin1(QByteArray(record.firstWrong).replace("\r\n", " | "))));
        QVERIFY2(record.wentBack == 0, qPrintable(client + QStringLiteral(": an older status after a newer one")));
        QVERIFY2(record.statusAnswers > 0 && record.identityAnswers > 0, qPrintable(client));
        QVERIFY2(record.lastState == run().lastState(), qPrintable(client + QStringLiteral(" ended on state ")
                                                                   + QString::number(record.lastState)));
    }
    QVERIFY(totalHttpAnswers(httpRecords) >= updates.size() * c_httpRequestsPerUpdate);
}

QTEST_GUILESS_MAIN(TestStatusLoad)
#include "tst_status_load.moc"
