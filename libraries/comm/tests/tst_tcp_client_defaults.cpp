#include <comm/d_tcp_client.h>

#include <test_support/scripted_tcp_peer.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using StationTest::c_eventuallyMs;

/*!
 * The time-outs of a client made directly, which every other test shortens:
 * 30 s of silence end a connection, whatever the client writes meanwhile.
 */
class TestTcpClientDefaults : public QObject
{
    Q_OBJECT

private slots:
    void silentPeerIsDroppedAfterThirtySeconds();
};

void TestTcpClientDefaults::silentPeerIsDroppedAfterThirtySeconds()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    DTcpClient client;
    QSignalSpy connected(&client, &DTcpClient::connected);
    QSignalSpy errors(&client, &DTcpClient::errorOccurred);
    QTimer writer;
    connect(&writer, &QTimer::timeout, &client, [&client] { client.write("still here\n"); });

    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(connected.wait(c_eventuallyMs));
    QElapsedTimer sinceConnected;
    sinceConnected.start();
    writer.start(5000);

    QVERIFY(errors.wait(30000 + c_eventuallyMs));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Read timeout"));
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceConnected.elapsed() >= 28500, qPrintable(QString::number(sinceConnected.elapsed())));
    QVERIFY(peer.allBytes().count("still here\n") >= 3);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
}

QTEST_GUILESS_MAIN(TestTcpClientDefaults)
#include "tst_tcp_client_defaults.moc"
