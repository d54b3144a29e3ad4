/*
 * Tests the TCP driver plug-in from both ends: orders go in through the bench, and the checks
 * compare the bytes a scripted peer read from the socket with the replies gathered under each
 * order's id. The library is loaded once, while every test gets a new driver instance that is
 * deleted afterwards. Tests that exchange frames must connect first. Long-running orders are ended
 * by sending their stop command with the id of the order that started them, so tests keep that id.
 */
#include "driver_identity.h"
#include "driver_tcp_bench.h"

#include <plugins_management/plugin/d_abstract_driver_plugin.h>
#include <plugins_management/workers/d_abstract_worker.h>
#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

using DriverTcpTest::DriverBench;
using StationTest::LogCapture;
using StationTest::ScriptedTcpPeer;

namespace {

const QString c_results = QStringLiteral("results");

// Builds the complete reply expected from a successful exchange. Tests compare whole maps, so an
// additional or missing key fails as surely as a wrong value.
QVariantMap results(const QString &replyData)
{
    return { { c_results,
        QVariantMap { { QStringLiteral("doneOk"), true }, { QStringLiteral("replyData"), replyData } } } };
}

} // namespace

/*
 * The TCP driver plug-in loaded by the real plug-in manager, driven over
 * the real bus by a device endpoint, against a scripted TCP peer.
 */
class TestPDriverTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theLibraryCarriesTheDriversIdentity();
    void anInstanceDeclaresItsCommandsAndBindsItsWorker();
    void eachInstanceHasAWorkerOfItsOwnOnItsThread();
    void sendReportsTheDevicesNextAnswer();
    void sendWithoutFrameWritesALoneCarriageReturn();
    void listeningPollsUntilStopped();
    void listeningWithoutIntervalDoesNotPoll();
    void aClosedLinkEndsThePollingForGood();
    void disconnectClosesTheLink();
    void deletingTheInstanceClosesTheLink();

private:
    DriverBench m_bench;
};

// Qt Test calls this once before the first test; a failure here keeps all the tests from running.
void TestPDriverTcp::initTestCase()
{
    QVERIFY(m_bench.loadPlugin());
}

void TestPDriverTcp::init()
{
    QVERIFY(m_bench.createDriver());
}

// Runs after each test, even a failed one. After deletingTheInstanceClosesTheLink it is the second
// deletion in a row, so deleteDriver has to accept an instance that is already gone.
void TestPDriverTcp::cleanup()
{
    m_bench.deleteDriver();
}

void TestPDriverTcp::theLibraryCarriesTheDriversIdentity()
{
    QPluginLoader loader(StationTest::pluginFile(QStringLiteral("plgn_driver_tcp")));
    // Metadata is read from the library file without creating a plug-in instance, so these checks
    // don't depend on the manager.
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("fr.velmar.rd.box.PDriverTcp"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("PDriverTcp"));
    QVERIFY(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());

    QCOMPARE(m_bench.manager().manager()->getPluginsName().value(DriverTcpTest::pluginId),
        QStringLiteral("Plugin TCP Driver"));
    DAbstractPlugin *driver = m_bench.driver();
    // Comparing the returned text with an empty string, rather than testing a boolean, makes a
    // failure print what is wrong.
    QCOMPARE(StationTest::driverIdentityFault(driver, DriverTcpTest::pluginId, QStringLiteral("Plugin TCP Driver")),
        QString());
    QCOMPARE(QByteArray(driver->pluginSubTypeName()), QByteArray());
}

void TestPDriverTcp::anInstanceDeclaresItsCommandsAndBindsItsWorker()
{
    const pDElement element = m_bench.manager().manager()->getElement(m_bench.driverId());
    QVERIFY(element);
    // The command list is filled asynchronously after creation, so it is polled until it is no
    // longer empty. The comparison that follows is sensitive to order and shows that stop commands
    // are not listed there.
    QTRY_VERIFY_WITH_TIMEOUT(!element->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(element->pluginCommandList(),
        (QStringList { "connect", "init", "listenEventsData", "send", "setKeepAliveFonction" }));

    DAbstractPlugin *driver = m_bench.driver();
    QStringList withStops;
    // Runs on the driver's own thread. The blocking call makes it valid to fill a local by
    // reference, but it would deadlock if the driver lived in the calling thread.
    QMetaObject::invokeMethod(
        driver, [&] { withStops = driver->getFunctions(true); }, Qt::BlockingQueuedConnection);
    QVERIFY(withStops.contains(QStringLiteral("connect;disconnect")));
    QVERIFY(withStops.contains(QStringLiteral("listenEventsData;stopListening")));

    // Bound before the commands were announced: the first instruction finds the worker.
    QVERIFY(m_bench.connectDriver() != 0);
}

void TestPDriverTcp::eachInstanceHasAWorkerOfItsOwnOnItsThread()
{
    const QUuid otherId = QUuid::createUuid();
    QVERIFY(m_bench.manager().create(DriverTcpTest::pluginId, otherId).first);
    // A failing QVERIFY returns from the function at once; the guard still removes the second
    // instance, which cleanup() doesn't know about.
    const auto removeOther = qScopeGuard([&] { m_bench.manager().remove(otherId); });

    struct Seen
    {
        QThread *instanceThread = nullptr;
        QThread *workerThread = nullptr;
        DAbstractWorker *worker = nullptr;
    };
    // Takes a snapshot of one instance from inside its own thread. A plug-in that is not a driver
    // yields null pointers, which the worker check below turns into a failure.
    const auto look = [](DAbstractPlugin *plugin) {
        Seen seen;
        auto *driver = qobject_cast<DAbstractDriverPlugin *>(plugin);
        if (!driver)
            return seen;
        QMetaObject::invokeMethod(
            driver,
            [&] {
                seen.instanceThread = driver->thread();
                seen.worker = driver->worker();
                if (seen.worker)
                    seen.workerThread = seen.worker->thread();
            },
            Qt::BlockingQueuedConnection);
        return seen;
    };
    const Seen first = look(m_bench.driver());
    const Seen second = look(m_bench.manager().instanceOf(otherId));
    for (const Seen &seen : { first, second }) {
        QVERIFY(seen.worker);
        QCOMPARE(seen.worker->metaObject()->className(), "TcpDriver::DWorkerTcp");
        QCOMPARE(seen.workerThread, seen.instanceThread);
    }
    QVERIFY(first.worker != second.worker);
    QVERIFY(first.instanceThread != second.instanceThread);
}

void TestPDriverTcp::sendReportsTheDevicesNextAnswer()
{
    QVERIFY(m_bench.connectDriver() != 0);
    m_bench.peer().answerEveryRead("OK\r\n");
    const quint64 orderId = m_bench.orderOf(m_bench.send(QStringLiteral("send"), { { "frame", "T1" } }));
    QVERIFY(orderId != 0);
    QVERIFY(m_bench.peer().waitForReads(1));
    // The bytes are "T1" followed by a carriage return: the driver adds the terminator to the
    // frame it is given.
    QCOMPARE(m_bench.peer().reads().first().bytes, QByteArray("\x54\x31\x0d"));
    QVERIFY(m_bench.waitForReplies(orderId, 1));
    // The peer sent "OK\r\n" but the reply holds only "OK", so the line ending is stripped; the
    // second exchange shows the same for a lone "\r".
    QCOMPARE(m_bench.repliesOf(orderId).first(), results(QStringLiteral("OK")));

    // A later exchange shows that the first order sent nothing more.
    m_bench.peer().answerEveryRead("done\r");
    const quint64 next = m_bench.orderOf(m_bench.send(QStringLiteral("send"), { { "frame", "T2" } }));
    QVERIFY(m_bench.waitForReplies(next, 1));
    QCOMPARE(m_bench.repliesOf(next).first(), results(QStringLiteral("done")));
    QCOMPARE(m_bench.repliesOf(orderId).size(), 1);
}

void TestPDriverTcp::sendWithoutFrameWritesALoneCarriageReturn()
{
    QVERIFY(m_bench.connectDriver() != 0);
    m_bench.peer().answerEveryRead("ok\r");
    const quint64 orderId = m_bench.orderOf(m_bench.send(QStringLiteral("send"), QVariantMap()));
    QVERIFY(m_bench.peer().waitForReads(1));
    QCOMPARE(m_bench.peer().reads().first().bytes, QByteArray("\x0d"));
    QVERIFY(m_bench.waitForReplies(orderId, 1));
    QCOMPARE(m_bench.repliesOf(orderId).first(), results(QStringLiteral("ok")));
}

void TestPDriverTcp::listeningPollsUntilStopped()
{
    QVERIFY(m_bench.connectDriver() != 0);
    int polls = 0;
    // Numbering the answers E1, E2, E3 lets the test notice a lost, repeated or reordered reply.
    m_bench.peer().setScript([&polls](const QByteArray &) {
        return QList<ScriptedTcpPeer::Chunk> { { QByteArray("E") + QByteArray::number(++polls) + '\r', 0 } };
    });
    const qint64 started = m_bench.peer().elapsed();
    const quint64 orderId = m_bench.orderOf(
        m_bench.send(QStringLiteral("listenEventsData"), { { "frame", "T1" }, { "recurrentInterval", 200 } }));
    QVERIFY(orderId != 0);
    QVERIFY(m_bench.waitForReplies(orderId, 1));
    // The order is first acknowledged with empty results. Poll answers therefore start at index 1,
    // and three of them need four replies in total.
    QCOMPARE(m_bench.repliesOf(orderId).first(), (QVariantMap { { c_results, QVariantMap() } }));

    QVERIFY(m_bench.peer().waitForReads(4));
    qint64 previous = started;
    for (const ScriptedTcpPeer::Read &read : m_bench.peer().reads().mid(0, 4)) {
        QCOMPARE(read.bytes, QByteArray("T1\r"));
        // Each gap is measured from the previous read, so small delays don't add up. The first is
        // measured from just before the order was sent: a read 230 ms later passes, while an
        // immediate one fails, as polling starts after one full interval.
        QVERIFY2(qAbs(read.at - previous - 200) <= 60, qPrintable(QString::number(read.at - previous)));
        previous = read.at;
    }
    QVERIFY(m_bench.waitForReplies(orderId, 4));
    const QList<QVariantMap> replies = m_bench.repliesOf(orderId);
    QCOMPARE(replies.mid(1, 3), (QList<QVariantMap> { results("E1"), results("E2"), results("E3") }));

    m_bench.stop(QStringLiteral("stopListening"), orderId);
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> all = m_bench.repliesOf(orderId);
        return !all.isEmpty() && all.last().contains(QStringLiteral("orderFinished"));
    }));
    const int frames = m_bench.peer().reads().size();
    // One more read is tolerated, since a poll may already be under way when the stop takes
    // effect. With 5 reads counted, the test fails only if a seventh arrives; polling every 200 ms
    // would get there well within the wait.
    QVERIFY(!m_bench.peer().waitForReads(frames + 2, 600));
}

void TestPDriverTcp::listeningWithoutIntervalDoesNotPoll()
{
    QVERIFY(m_bench.connectDriver() != 0);
    // The capture must exist before the order is sent, or the message could be missed.
    LogCapture log;
    const quint64 orderId = m_bench.orderOf(m_bench.send(QStringLiteral("listenEventsData"), { { "frame", "T1" } }));
    QVERIFY(m_bench.waitForReplies(orderId, 1));
    QCOMPARE(m_bench.repliesOf(orderId), (QList<QVariantMap> { { { c_results, QVariantMap() } } }));
    QVERIFY(log.contains(QStringLiteral("[TCP DRIVER] listening timeout value is invalid")));
    QVERIFY(!m_bench.peer().waitForReads(1, 1500));
    QCOMPARE(m_bench.repliesOf(orderId).size(), 1);
}

void TestPDriverTcp::aClosedLinkEndsThePollingForGood()
{
    const quint64 connectId = m_bench.connectDriver();
    QVERIFY(connectId != 0);
    m_bench.peer().answerEveryRead("E\r");
    const quint64 orderId = m_bench.orderOf(
        m_bench.send(QStringLiteral("listenEventsData"), { { "frame", "T1" }, { "recurrentInterval", 200 } }));
    // Proves that polling is running before the link is cut; otherwise its later absence would
    // mean nothing.
    QVERIFY(m_bench.peer().waitForReads(1));

    LogCapture log;
    m_bench.peer().closeClient();
    QVERIFY(StationTest::waitUntil([&] { return log.contains(QStringLiteral(", Driver not connected!")); }));
    const QString line = log.linesContaining(QStringLiteral(", Driver not connected!")).first().message();
    QVERIFY(
        QRegularExpression(QStringLiteral("^ERROR: OrderId = \\d+ , Driver not connected!$")).match(line).hasMatch());
    // The device's connect order hears that the link is gone.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> replies = m_bench.repliesOf(connectId);
        return !replies.isEmpty() && replies.last().value(QStringLiteral("connected")) == QVariant(false);
    }));

    // The device reconnects its driver: the link is back, the polling is not.
    m_bench.stop(QStringLiteral("disconnect"), connectId);
    QVERIFY(m_bench.connectDriver() != 0);
    QCOMPARE(m_bench.peer().connections(), 2);
    // Counted after the reconnection. The wait spans three intervals of 200 ms and, unlike after a
    // stop, not even one further read is accepted.
    const int frames = m_bench.peer().reads().size();
    QVERIFY(!m_bench.peer().waitForReads(frames + 1, 700));
    m_bench.stop(QStringLiteral("stopListening"), orderId);
}

void TestPDriverTcp::disconnectClosesTheLink()
{
    const quint64 connectId = m_bench.connectDriver();
    QVERIFY(connectId != 0);
    QVERIFY(m_bench.peer().hasClient());
    m_bench.stop(QStringLiteral("disconnect"), connectId);
    QVERIFY(StationTest::waitUntil([this] { return !m_bench.peer().hasClient(); }));
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QVariantMap> replies = m_bench.repliesOf(connectId);
        return !replies.isEmpty() && replies.last().contains(QStringLiteral("orderFinished"));
    }));
    // The reply that finishes the connect order is also the one that reports the link as down.
    QCOMPARE(m_bench.repliesOf(connectId).last().value(QStringLiteral("connected")), QVariant(false));
}

void TestPDriverTcp::deletingTheInstanceClosesTheLink()
{
    QVERIFY(m_bench.connectDriver() != 0);
    // No disconnect order is sent, so deletion alone has to close the socket, as seen from the
    // peer's side.
    m_bench.deleteDriver();
    QVERIFY(StationTest::waitUntil([this] { return !m_bench.peer().hasClient(); }));
}

// Runs on a QCoreApplication, which provides an event loop without needing a display.
QTEST_GUILESS_MAIN(TestPDriverTcp)
#include "tst_p_driver_tcp.moc"
