#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <information_server/d_information_server.h>
#include <information_server/modbus_server_worker.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

/*!
 * An information server in a process without a plug-in manager: its
 * messenger cannot join the bus, so it stays detached.
 */
class TestInformationServerDetached : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutBusNothingStarts();
};

void TestInformationServerDetached::withoutBusNothingStarts()
{
    QVERIFY(!getPluginsManagerToConnect());
    // A port of the test's own: other programs may hold the fixed one.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::AnyIPv4, 0));
        port = probe.serverPort();
    }
    ModbusServer::setListenPort(port);

    StationTest::LogCapture log;
    auto server = std::make_unique<DInformationServer>(QVariantMap());
    QCOMPARE(log.count(QStringLiteral("Failed to initialize messenger")), 1);
    QVERIFY(server->findChildren<QThread *>().isEmpty());

    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(StationTest::waitUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState; }));
    QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);

    QSignalSpy checks(server.get(), &DInformationServer::sigCheckTargetIp);
    server->checkTargetHalvoConnection(QStringLiteral("127.0.0.1"));
    QCOMPARE(checks.size(), 0);
    QVERIFY(server->getInfoSystem().isEmpty());

    // The destructor has no thread to stop.
    server.reset();
    QCOMPARE(log.count(QStringLiteral("Failed to initialize messenger")), 1);
}

QTEST_GUILESS_MAIN(TestInformationServerDetached)
#include "tst_information_server_detached.moc"
