/*
 * Drives a real information server through one shared bench and watches it from outside: by its
 * signals, its status copy, its child threads and the ports it opens. Status maps go in through
 * the bench, the server merges them, and sigUpdateStatus carries the merged map that the tests
 * compare with getInfoSystem(). The bench is built once before the tests, a test that needs a
 * server starts one, and cleanup stops it. Workers run on their own threads, so most results are
 * awaited with waitUntil before they are compared.
 */
#include "status_bench.h"

#include <test_support/log_capture.h>
#include <test_support/qml_type_check.h>
#include <test_support/wait_helpers.h>

#include <information_server/d_information_server.h>
#include <information_server/modbus_server_worker.h>
#include <sequencer/run/run_endpoints.h>

#include <QAtomicInt>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>

using InfoServerTest::StatusBench;

namespace {

// Makes a single attempt and returns true only for an explicit refusal. A connection that
// succeeds, ends in another error or is still pending when the wait runs out gives false, so a
// slow port is not mistaken for a closed one.
bool portRefuses(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    StationTest::waitUntil([&] {
        return probe.state() == QAbstractSocket::ConnectedState || probe.state() == QAbstractSocket::UnconnectedState;
    });
    return probe.state() == QAbstractSocket::UnconnectedState
        && probe.error() == QAbstractSocket::ConnectionRefusedError;
}

//! Whether a connection to \a port is accepted, trying again while it is refused.
bool portAcceptsEventually(quint16 port)
{
    QTcpSocket probe;
    return StationTest::waitUntil([&] {
        // A refused socket falls back to UnconnectedState, which starts the next attempt; while an
        // attempt is pending the socket is left alone.
        if (probe.state() == QAbstractSocket::UnconnectedState)
            probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.state() == QAbstractSocket::ConnectedState;
    });
}

//! Whether connections to \a port are refused, trying again while one is accepted.
bool portRefusesEventually(quint16 port)
{
    // Each try calls portRefuses() afresh and so uses a new socket; one that had connected earlier
    // would say nothing about whether the port still accepts.
    return StationTest::waitUntil([&] { return portRefuses(port); });
}

QVariantMap plainClientOn(quint16 port)
{
    return { { "customizeService", true }, { "tlsMode", 0 }, { "port", port } };
}

} // namespace

/*!
 * The information server on the bus: the status it keeps from the
 * "updateStatus" commands, the workers it starts, and its small calls.
 */
class TestInformationServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void identity();
    void fixedModbusPort();
    void statusIsEmptyBeforeAnyUpdate();
    void updatesAreMerged_data();
    void updatesAreMerged();
    void readersSeeWholeUpdates();
    void modbusWorkerListens();
    void editorOnlyHasNoModbusWorker();
    void targetCheckNeedsAnAddress();
    void registerClassRegistersOnce();
    void apiCallsReachTheWorker();

private:
    // Shared by all tests in the class, so a setting changed through it or through the static
    // listen port carries over to the next test unless it is put back.
    std::unique_ptr<StatusBench> m_bench;
};

void TestInformationServer::initTestCase()
{
    m_bench = std::make_unique<StatusBench>();
    QVERIFY(m_bench->isValid());
}

void TestInformationServer::cleanup()
{
    // Qt Test runs this after each test, also when a check has returned early. It follows tests
    // that never started a server and one that already stopped it, so stop() has to cope with
    // both.
    m_bench->stop();
}

void TestInformationServer::identity()
{
    // The sequence execution addresses its updates to this identity.
    QCOMPARE(DInformationServer::c_informationServerId, QUuid(QStringLiteral("{5bad5cb4-96f6-47ac-8455-2ab33f3deef8}")));
    // Sender and receiver take the identity from separate constants; if they differed, updates
    // would be addressed to nobody here.
    QCOMPARE(DInformationServer::c_informationServerId, RunEndpoints::c_informationServerId);
    DInformationServer *server = m_bench->start();
    QCOMPARE(server->objectName(), QStringLiteral("InformationServer"));
}

void TestInformationServer::fixedModbusPort()
{
    // Plant systems read the registers on 5000; only tests move it.
    const quint16 benchPort = ModbusServer::listenPort();
    QCOMPARE(benchPort, m_bench->modbusPort());
    // Zero selects the default port rather than a free one, as the next check shows.
    ModbusServer::setListenPort(0);
    QCOMPARE(ModbusServer::listenPort(), quint16(5000));
    // The listen port is static and outlives this test; left at the default, later servers would
    // open 5000 while the tests probe the bench's port.
    ModbusServer::setListenPort(benchPort);
}

void TestInformationServer::statusIsEmptyBeforeAnyUpdate()
{
    DInformationServer *server = m_bench->start();
    QVERIFY(server->getInfoSystem().isEmpty());
}

void TestInformationServer::updatesAreMerged_data()
{
    // Entry i of "published" is the whole map expected after update i, not just the keys that
    // update carried.
    QTest::addColumn<QList<QVariantMap>>("updates");
    QTest::addColumn<QList<QVariantMap>>("published");

    QTest::newRow("a second key joins the first")
        << QList<QVariantMap> { { { "sequenceStatus", 1 } }, { { "currentStepIndex", 3 } } }
        << QList<QVariantMap> { { { "sequenceStatus", 1 } }, { { "sequenceStatus", 1 }, { "currentStepIndex", 3 } } };
    QTest::newRow("a repeated key takes the new value, the others stay")
        << QList<QVariantMap> { { { "sequenceStatus", 1 }, { "stepType", "picking" } }, { { "sequenceStatus", 10 } } }
        << QList<QVariantMap> { { { "sequenceStatus", 1 }, { "stepType", "picking" } },
                                { { "sequenceStatus", 10 }, { "stepType", "picking" } } };
    // The second update turns lastStepStatus from the bool true into the number 11, so a key is
    // not tied to the type it first had.
    QTest::newRow("any key and any type is kept")
        << QList<QVariantMap> { { { "lastStepStatus", true } }, { { "lastStepStatus", 11 }, { "operator", "Ann" } } }
        << QList<QVariantMap> { { { "lastStepStatus", true } }, { { "lastStepStatus", 11 }, { "operator", "Ann" } } };
    QTest::newRow("an empty update publishes what is kept")
        << QList<QVariantMap> { { { "sequenceStatus", 2 } }, {} }
        << QList<QVariantMap> { { { "sequenceStatus", 2 } }, { { "sequenceStatus", 2 } } };
}

void TestInformationServer::updatesAreMerged()
{
    QFETCH(QList<QVariantMap>, updates);
    QFETCH(QList<QVariantMap>, published);

    DInformationServer *server = m_bench->start();
    QSignalSpy spy(server, &DInformationServer::sigUpdateStatus);
    for (const QVariantMap &update : updates)
        m_bench->send(update);
    // Waiting for "at least" lets the exact comparison below report a surplus signal instead of
    // running into a timeout.
    QVERIFY(StationTest::waitUntil([&] { return spy.size() >= updates.size(); }));
    QCOMPARE(spy.size(), updates.size());
    for (int i = 0; i < published.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toMap(), published.at(i));
    // The stored status must equal the last map sent out. In the first row that is sequenceStatus
    // 1 together with currentStepIndex 3, though the last update held only the step index.
    QCOMPARE(server->getInfoSystem(), published.constLast());
}

void TestInformationServer::readersSeeWholeUpdates()
{
    // Each update sets both keys to the same number: a copy taken while an
    // update is half merged would show two different numbers.
    DInformationServer *server = m_bench->start();
    // Written by the test thread and read by the reader thread, hence atomic.
    std::atomic<bool> stop { false };
    QAtomicInt reads;
    QAtomicInt torn;
    QScopedPointer<QThread> reader(QThread::create([&] {
        while (!stop) {
            const QVariantMap status = server->getInfoSystem();
            // Before the first update both lookups give an invalid QVariant; these compare equal,
            // so early reads do not count as torn.
            if (status.value("currentStepIndex") != status.value("sequenceStatus"))
                torn.fetchAndAddRelaxed(1);
            reads.fetchAndAddRelaxed(1);
        }
    }));
    reader->start();

    constexpr int c_updates = 200;
    QSignalSpy spy(server, &DInformationServer::sigUpdateStatus);
    for (int i = 1; i <= c_updates; ++i)
        m_bench->send({ { "currentStepIndex", i }, { "sequenceStatus", i } });
    QVERIFY(StationTest::waitUntil([&] { return spy.size() == c_updates; }));
    // Requires at least one more read after the last update. Without it a reader that never got to
    // run would leave torn at 0 and the test would pass without having checked anything.
    const int readsAtEnd = reads.loadRelaxed();
    QVERIFY(StationTest::waitUntil([&] { return reads.loadRelaxed() > readsAtEnd; }));
    stop = true;
    // Joining the thread comes after setting stop, or the loop would never end, and before reading
    // torn, so that the count is final.
    reader->wait();

    QCOMPARE(torn.loadRelaxed(), 0);
    QCOMPARE(server->getInfoSystem(), QVariantMap({ { "currentStepIndex", c_updates }, { "sequenceStatus", c_updates } }));
    // Updates reach the workers in the order they were sent.
    for (int i = 0; i < c_updates; ++i)
        QCOMPARE(spy.at(i).at(0).toMap().value("sequenceStatus").toInt(), i + 1);
}

void TestInformationServer::modbusWorkerListens()
{
    DInformationServer *server = m_bench->start();
    // Only direct children count, so threads owned by deeper objects do not change the number. The
    // editor-only test expects one fewer.
    QCOMPARE(server->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    QTcpSocket probe;
    // The worker may not be listening yet when start() returns, so a refused attempt is repeated.
    QVERIFY(StationTest::waitUntil([&] {
        if (probe.state() == QAbstractSocket::UnconnectedState)
            probe.connectToHost(QHostAddress::LocalHost, m_bench->modbusPort());
        return probe.state() == QAbstractSocket::ConnectedState;
    }));
    probe.disconnectFromHost();

    // Stopping closes the port.
    m_bench->stop();
    // Checked with one attempt and no retry: the port has to be closed by the time stop() returns.
    QVERIFY(portRefuses(m_bench->modbusPort()));
}

void TestInformationServer::editorOnlyHasNoModbusWorker()
{
    DInformationServer *server = m_bench->start({ { "isEditorOnly", true } });
    QCOMPARE(server->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // A refusal right after start could merely mean that a worker had not yet come round to
    // listening, so the workers are settled before the ports are probed.
    m_bench->settleWorkers();
    QVERIFY(portRefuses(m_bench->modbusPort()));
    QVERIFY(portRefuses(m_bench->apiPort()));

    // The status is still kept, and other stations can still be checked.
    QVERIFY(m_bench->update({ { "sequenceStatus", 1 } }));
    QCOMPARE(server->getInfoSystem(), QVariantMap({ { "sequenceStatus", 1 } }));
    QSignalSpy checks(server, &DInformationServer::sigCheckTargetIp);
    server->checkTargetHalvoConnection(QStringLiteral("127.0.0.1"));
    // Compared without waiting, so the signal must be emitted within the call itself.
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checks.at(0).at(0).toString(), QStringLiteral("127.0.0.1"));
}

void TestInformationServer::targetCheckNeedsAnAddress()
{
    DInformationServer *server = m_bench->start();
    QSignalSpy checks(server, &DInformationServer::sigCheckTargetIp);
    server->checkTargetHalvoConnection(QString());
    // A null and an empty string are distinct in Qt; both must be dropped.
    server->checkTargetHalvoConnection(QStringLiteral(""));
    QCOMPARE(checks.size(), 0);
    server->checkTargetHalvoConnection(QStringLiteral("10.1.2.3"));
    // The accepted address also shows that the spy is connected, which gives the zero above its
    // meaning.
    QCOMPARE(checks.size(), 1);
}

void TestInformationServer::registerClassRegistersOnce()
{
    DInformationServer::registerClass();
    const int typeId = qmlTypeId("App", 1, 0, "DInformationServer");
    QVERIFY(typeId >= 0);
    DInformationServer::registerClass();
    // An unchanged id shows that the second call did not register the type anew.
    QCOMPARE(qmlTypeId("App", 1, 0, "DInformationServer"), typeId);

    // QML may name the type but not make one.
    const QString error = StationTest::createRegisteredType(QStringLiteral("App"), QStringLiteral("DInformationServer"));
    QVERIFY2(error.contains(QStringLiteral("interface")), qPrintable(error));
}

void TestInformationServer::apiCallsReachTheWorker()
{
    // The default "api_client" points at a closed port, the override file at a listening one.
    QTcpServer target;
    QVERIFY(target.listen(QHostAddress::LocalHost, 0));
    // Nothing listens on this port, so a check against it should report false; zero would mean
    // that no port was found.
    const quint16 closedPort = StatusBench::freeLoopbackPort();
    QVERIFY(closedPort != 0);
    QVERIFY(m_bench->writeServiceFile(QStringLiteral("api_client"), plainClientOn(closedPort)));
    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    const QString overridePath = profile.filePath(QStringLiteral("config_api_client.json"));
    QFile overrideFile(overridePath);
    QVERIFY(overrideFile.open(QIODevice::WriteOnly));
    overrideFile.write(QJsonDocument::fromVariant(plainClientOn(target.serverPort())).toJson());
    // Closing flushes the buffered JSON, so the whole file is on disk before its path is handed to
    // the server.
    overrideFile.close();

    DInformationServer *server = m_bench->start();
    QSignalSpy reachable(server, &DInformationServer::sigRecieveTargetStatus);
    server->checkTargetHalvoConnection(QStringLiteral("127.0.0.1"));
    // The first answer is awaited before the override is set, so entry 0 belongs to the closed
    // port and entry 1 to the listening one.
    QVERIFY(StationTest::waitUntil([&] { return reachable.size() == 1; }));
    QCOMPARE(reachable.at(0).at(0).toBool(), false);

    // Given to a server that is already running: the next check has to use the new port without a
    // restart.
    server->setClientOverridePath(overridePath);
    server->checkTargetHalvoConnection(QStringLiteral("127.0.0.1"));
    QVERIFY(StationTest::waitUntil([&] { return reachable.size() == 2; }));
    QCOMPARE(reachable.at(1).at(0).toBool(), true);

    // Suspending and resuming the API server closes and opens its port.
    QVERIFY(portAcceptsEventually(m_bench->apiPort()));
    // The port was seen open just before, so the refusal that follows can be put down to the
    // suspension. Both calls take effect on the worker with a delay, hence the retrying helpers.
    server->suspendApiServer();
    QVERIFY(portRefusesEventually(m_bench->apiPort()));
    server->resumeApiServer();
    QVERIFY(portAcceptsEventually(m_bench->apiPort()));
}

// Runs on a QCoreApplication: sockets and queued signals get their event loop, and no display is
// needed.
QTEST_GUILESS_MAIN(TestInformationServer)
#include "tst_information_server.moc"
