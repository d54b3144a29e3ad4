#include "driver_tcp_bench.h"

#include <test_support/wait_helpers.h>

#include <QtTest>

using DriverTcpTest::DriverBench;
using StationTest::ScriptedTcpPeer;

namespace {

const int c_tolerance = 300;

//! The reads of \a peer from the \a first on that hold exactly \a bytes.
QList<ScriptedTcpPeer::Read> readsOf(const ScriptedTcpPeer &peer, const QByteArray &bytes, int first = 0)
{
    QList<ScriptedTcpPeer::Read> found;
    for (const ScriptedTcpPeer::Read &read : peer.reads().mid(first))
        if (read.bytes == bytes)
            found << read;
    return found;
}

} // namespace

/*
 * The keep-alive of an idle link, at its real period: the TCP driver
 * loaded by the real plug-in manager, against a scripted peer that answers
 * every keep-alive.
 */
class TestPDriverTcpKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anIdleLinkCarriesTheKeepAliveFrame();

private:
    DriverBench m_bench;
};

void TestPDriverTcpKeepAlive::initTestCase()
{
    QVERIFY(m_bench.loadPlugin());
    QVERIFY(m_bench.createDriver());
}

void TestPDriverTcpKeepAlive::anIdleLinkCarriesTheKeepAliveFrame()
{
    ScriptedTcpPeer &peer = m_bench.peer();
    peer.answerEveryRead("ok\r");
    QVERIFY(m_bench.connectDriver() != 0);
    const qint64 connected = peer.elapsed();

    // By default a lone carriage return, every 3000 ms once the link is up.
    QVERIFY(StationTest::waitUntil([&] { return readsOf(peer, "\r").size() >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(peer.reads().size(), 2);
    const QList<ScriptedTcpPeer::Read> lone = readsOf(peer, "\r");
    QVERIFY2(
        qAbs(lone.at(0).at - connected - 3000) <= c_tolerance, qPrintable(QString::number(lone.at(0).at - connected)));
    QVERIFY2(qAbs(lone.at(1).at - lone.at(0).at - 3000) <= c_tolerance,
        qPrintable(QString::number(lone.at(1).at - lone.at(0).at)));

    // A frame of the device's own replaces it, ended by one carriage return only.
    const int before = peer.reads().size();
    const quint64 orderId = m_bench.orderOf(m_bench.send(QStringLiteral("setKeepAliveFonction"), { { "frame", "X" } }));
    QVERIFY(orderId != 0);
    QVERIFY(
        StationTest::waitUntil([&] { return readsOf(peer, "X\r", before).size() >= 2; }, StationTest::c_eventuallyMs));
    const QList<ScriptedTcpPeer::Read> frames = readsOf(peer, "X\r", before);
    QVERIFY2(qAbs(frames.at(1).at - frames.at(0).at - 3000) <= c_tolerance,
        qPrintable(QString::number(frames.at(1).at - frames.at(0).at)));
    QCOMPARE(readsOf(peer, "X\r", before).size(), peer.reads().size() - before);
}

QTEST_GUILESS_MAIN(TestPDriverTcpKeepAlive)
#include "tst_p_driver_tcp_keep_alive.moc"
