/*
 * Tests DUdpSocket against real sockets on the local machine. Its counterpart is either a plain
 * QUdpSocket or UdpPythonPeer, a second process that can hold a port or send datagrams. The tests
 * compare return values with the texts that errorOccurred delivers, and where two texts come,
 * their order counts. The probe tests call the static testBinding() and collect its answer in a
 * ProbeReport. A translator is installed for the whole run, before the first socket is made, and
 * removed at the end.
 */
#include <comm/d_udp_socket.h>

#include <test_support/log_capture.h>
#include "udp_python_peer.h"
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QUdpSocket>

using StationTest::LogCapture;

namespace {

// Collects what testBinding() reports. The callback holds a pointer to this object, so the object
// must stay in place and alive until the callback has run. Counting the calls shows both a missing
// answer and a repeated one.
struct ProbeReport
{
    int calls = 0;
    bool ok = false;
    QString text;

    DUdpSocket::BindingCallback callback()
    {
        return [this](bool result, const QString &message) {
            ++calls;
            ok = result;
            text = message;
        };
    }
};

// Takes the first argument of each recorded signal, in the order of emission, so a whole run of
// error texts can be compared at once.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

} // namespace

class TestUdpSocket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void bindChoosesPortOnceUntilClosed();
    void bindOnPortHeldByAnotherProgramFails();
    void writeRefusesBadArguments_data();
    void writeRefusesBadArguments();
    void firstWriteBindsAndReachesPeer();
    void failedSendGivesSocketTextThenOperationText();
    void readGivesDatagramAndSender();
    void readWithNothingPendingLeavesBuffer();
    void emptyDatagramReadsAsZeroBytes();
    void multicastRefusals_data();
    void multicastRefusals();

    void probeReports_data();
    void probeReports();
    void probeOfHeldPortFails();
    void probeWithoutContextOrCallback();
    void probeSocketIsDeletedAndContextMayGo();

    void missingSocketIsReported();

private:
    QTranslator m_translator;
};

void TestUdpSocket::initTestCase()
{
    // Failing here stops the run before any text is compared, so a translation file that was not
    // built does not show up as many wrong messages.
    QVERIFY(m_translator.load(
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/udp_socket_texts.qm"))));
    QCoreApplication::installTranslator(&m_translator);
}

void TestUdpSocket::cleanupTestCase()
{
    // The application keeps a pointer to the translator, so it is taken out while the member still
    // exists.
    QCoreApplication::removeTranslator(&m_translator);
}

void TestUdpSocket::bindChoosesPortOnceUntilClosed()
{
    DUdpSocket socket;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    QCOMPARE(socket.localPort(), quint16(0));
    QVERIFY(socket.localAddress().isNull());

    // Port 0 asks the system for a free port; localPort() must then give the real one.
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    const quint16 port = socket.localPort();
    QVERIFY(port != 0);
    QCOMPARE(socket.localAddress(), QHostAddress(QHostAddress::LocalHost));

    // A second bind is refused even though port 0 could be met again, and the port compared below
    // shows that the first binding stays in force.
    QVERIFY(!socket.bind(QHostAddress::LocalHost, 0));
    QCOMPARE(texts(errors), QStringList {QStringLiteral("Socket is already bound")});
    QCOMPARE(socket.localPort(), port);

    socket.close();
    QCOMPARE(socket.localPort(), quint16(0));
    QVERIFY(socket.bind(QHostAddress::Any, 0));
    QVERIFY(socket.localPort() != 0);
    // Still the one error from the refused bind: neither close() nor the new bind reported
    // anything.
    QCOMPARE(errors.count(), 1);
}

void TestUdpSocket::bindOnPortHeldByAnotherProgramFails()
{
    UdpPythonPeer peer;
    // start() returns true only after the peer has named its port, so the port is already held
    // when the socket below tries to take it.
    QVERIFY2(peer.start(), qPrintable(peer.errorOutput()));

    DUdpSocket socket;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    QVERIFY(!socket.bind(QHostAddress::LocalHost, peer.port()));
    QCOMPARE(socket.localPort(), quint16(0));

    // The socket's own report comes first, then the operation's.
    QCOMPARE(errors.count(), 2);
    const QString socketText = errors.at(0).at(0).toString();
    QVERIFY(!socketText.isEmpty());
    QCOMPARE(errors.at(1).at(0).toString(), QStringLiteral("Failed to bind socket: ") + socketText);
}

void TestUdpSocket::writeRefusesBadArguments_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("error");

    // Each row mends one more argument than the row before. The first has all three wrong and must
    // complain of the data, the second of the address, the third of the port, which fixes the
    // order of the checks.
    QTest::newRow("empty data is checked first") << QByteArray() << "" << 0 << "Cannot send empty datagram";
    QTest::newRow("then the address") << QByteArray("x") << "" << 0 << "Destination host address is invalid";
    QTest::newRow("then the port") << QByteArray("x") << "127.0.0.1" << 0 << "Destination port is invalid (0)";
}

void TestUdpSocket::writeRefusesBadArguments()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, error);

    DUdpSocket socket;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    // An empty address text gives a null QHostAddress, which is the invalid address of the first
    // two rows.
    QCOMPARE(socket.writeDatagram(data, QHostAddress(address), static_cast<quint16>(port)), qint64(-1));
    QCOMPARE(texts(errors), QStringList {error});
    // Nothing went out, so nothing bound the socket either.
    QCOMPARE(socket.localPort(), quint16(0));
}

void TestUdpSocket::firstWriteBindsAndReachesPeer()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

    DUdpSocket socket;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    const QByteArray line = QByteArrayLiteral("<14>station: run 42 done");
    // The socket was never bound by the test: the write itself must bind it, and the peer must
    // then see that same port as the sender.
    QCOMPARE(socket.writeDatagram(line, QHostAddress::LocalHost, peer.localPort()), qint64(line.size()));
    QVERIFY(socket.localPort() != 0);

    QVERIFY(StationTest::waitUntil([&] { return peer.hasPendingDatagrams(); }));
    const QNetworkDatagram received = peer.receiveDatagram();
    QCOMPARE(received.data(), line);
    QCOMPARE(received.senderPort(), int(socket.localPort()));
    QCOMPARE(errors.count(), 0);
}

void TestUdpSocket::failedSendGivesSocketTextThenOperationText()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));

    DUdpSocket socket;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    // Larger than any datagram may be.
    const QByteArray tooLarge(70000, 'x');
    QVERIFY(socket.writeDatagram(tooLarge, QHostAddress::LocalHost, peer.localPort()) < 0);

    // Exactly two texts: the implicit bind succeeded without a report, and the failed send gives
    // the socket's text and then the operation's, which quotes it.
    QCOMPARE(errors.count(), 2);
    const QString socketText = errors.at(0).at(0).toString();
    QVERIFY(!socketText.isEmpty());
    QCOMPARE(errors.at(1).at(0).toString(), QStringLiteral("Failed to send datagram: ") + socketText);
}

void TestUdpSocket::readGivesDatagramAndSender()
{
    DUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    QSignalSpy ready(&socket, &DUdpSocket::readyRead);

    UdpPythonPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorOutput()));
    const QByteArray tenBytes = QByteArrayLiteral("0123456789");
    QCOMPARE(peer.send(socket.localPort(), tenBytes), qint64(10));

    // The signal may already have come while the peer's answer was awaited. wait() looks only for
    // a further signal, so the count is checked first.
    QVERIFY(ready.count() > 0 || ready.wait(StationTest::c_eventuallyMs));
    QVERIFY(socket.hasPendingDatagrams());
    QCOMPARE(socket.pendingDatagramSize(), qint64(10));

    // The buffer starts with 21 bytes, more than the 10 that arrive, so a read that failed to
    // shrink it would leave old bytes at the end.
    QByteArray data("left over from before");
    QHostAddress sender;
    quint16 senderPort = 0;
    QCOMPARE(socket.readDatagram(data, &sender, &senderPort), qint64(10));
    QCOMPARE(data, tenBytes);
    QCOMPARE(sender.toIPv4Address(), QHostAddress(QHostAddress::LocalHost).toIPv4Address());
    QCOMPARE(senderPort, peer.port());
    QVERIFY(!socket.hasPendingDatagrams());
    // With nothing pending the size is -1, as 0 is the size of an empty datagram.
    QCOMPARE(socket.pendingDatagramSize(), qint64(-1));
}

void TestUdpSocket::readWithNothingPendingLeavesBuffer()
{
    DUdpSocket socket;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    QByteArray data("untouched");
    // A value that a read would overwrite, so that finding 7 again proves the output was left
    // alone.
    quint16 port = 7;
    // Read once unbound and once bound. Both give -1 without an error signal, since having nothing
    // to read is not a failure, and a null sender pointer is accepted.
    QCOMPARE(socket.readDatagram(data, nullptr, &port), qint64(-1));
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    QCOMPARE(socket.readDatagram(data, nullptr, &port), qint64(-1));
    QCOMPARE(data, QByteArray("untouched"));
    QCOMPARE(port, quint16(7));
    QCOMPARE(errors.count(), 0);
}

void TestUdpSocket::emptyDatagramReadsAsZeroBytes()
{
    DUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));

    UdpPythonPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorOutput()));
    QCOMPARE(peer.send(socket.localPort(), QByteArray()), qint64(0));
    QVERIFY(StationTest::waitUntil([&] { return socket.hasPendingDatagrams(); }));

    QByteArray data("not empty");
    // 0 is a successful read and clears the buffer, unlike the -1 for nothing pending, which
    // leaves it untouched. Code that loops over datagrams must not take 0 for the end.
    QCOMPARE(socket.readDatagram(data), qint64(0));
    QVERIFY(data.isEmpty());
}

void TestUdpSocket::multicastRefusals_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("error");

    const QString group = QStringLiteral("239.255.10.20");
    // The null group is tried on a bound socket and the valid group on an unbound one, so each row
    // has a single cause for its refusal.
    QTest::newRow("join a null group") << true << true << "" << "Multicast group address is invalid";
    QTest::newRow("leave a null group") << false << true << "" << "Multicast group address is invalid";
    QTest::newRow("join unbound") << true << false << group << "Failed to join multicast group: ";
    QTest::newRow("leave unbound") << false << false << group << "Failed to leave multicast group: ";
}

void TestUdpSocket::multicastRefusals()
{
    QFETCH(bool, join);
    QFETCH(bool, bound);
    QFETCH(QString, group);
    QFETCH(QString, error);

    DUdpSocket socket;
    // Bound to IPv4 alone, because Qt does not join an IPv4 group on a socket bound to both
    // protocols.
    if (bound)
        QVERIFY(socket.bind(QHostAddress::AnyIPv4, 0));
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    QVERIFY(!(join ? socket.joinMulticastGroup(QHostAddress(group))
                  : socket.leaveMulticastGroup(QHostAddress(group))));
    QCOMPARE(errors.count(), 1);
    // The first two rows give the whole text and the others its beginning; comparing the start
    // serves both.
    QVERIFY2(errors.at(0).at(0).toString().startsWith(error), qPrintable(errors.at(0).at(0).toString()));
}

void TestUdpSocket::probeReports_data()
{
    QTest::addColumn<bool>("chosenBySystem");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");

    // The prefix holds the space after the name, so a report without a name must start directly
    // with "UDP port".
    QTest::newRow("system port, named") << true << "Trace output" << "Trace output ";
    QTest::newRow("system port, no name") << true << "" << "";
    QTest::newRow("given port, named") << false << "Syslog" << "Syslog ";
    QTest::newRow("given port, no name") << false << "" << "";
}

void TestUdpSocket::probeReports()
{
    QFETCH(bool, chosenBySystem);
    QFETCH(QString, name);
    QFETCH(QString, prefix);

    quint16 port = 0;
    if (!chosenBySystem) {
        // A port free a moment ago.
        QUdpSocket earlier;
        QVERIFY(earlier.bind(QHostAddress::Any, 0));
        // The number is read while the socket still holds it; the end of this block then closes
        // the socket and frees the port for the probe.
        port = earlier.localPort();
    }

    QObject context;
    ProbeReport report;
    DUdpSocket::testBinding(port, &context, report.callback(), name);
    // No event loop has run since the call, so the callback must have been called before
    // testBinding() returned.
    QCOMPARE(report.calls, 1);
    QVERIFY2(report.ok, qPrintable(report.text));
    if (chosenBySystem) {
        const QString start = prefix + QStringLiteral("UDP port ");
        const QString end = QStringLiteral(" chosen by the system can be bound");
        QVERIFY2(report.text.startsWith(start) && report.text.endsWith(end), qPrintable(report.text));
        // Cuts out what stands between the fixed parts. In "Trace output UDP port 50123 chosen by
        // the system can be bound" the start has 22 characters and the end 34, which leaves 61 -
        // 22 - 34 = 5, the "50123". toUInt() gives 0 for anything that is not a number.
        const QString chosen = report.text.mid(start.size(), report.text.size() - start.size() - end.size());
        QVERIFY2(chosen.toUInt() > 0, qPrintable(report.text));
    } else {
        QCOMPARE(report.text, QStringLiteral("%1UDP port %2 can be bound on %3")
                                  .arg(prefix, QString::number(port), QHostAddress(QHostAddress::Any).toString()));
    }
}

void TestUdpSocket::probeOfHeldPortFails()
{
    UdpPythonPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorOutput()));

    QObject context;
    ProbeReport report;
    DUdpSocket::testBinding(peer.port(), &context, report.callback(), QStringLiteral("Trace output"));
    QCOMPARE(report.calls, 1);
    QVERIFY(!report.ok);
    const QString start = QStringLiteral("Trace output UDP port %1 cannot be bound: ").arg(peer.port());
    // The second condition insists on a reason after the colon.
    QVERIFY2(report.text.startsWith(start) && report.text.size() > start.size(), qPrintable(report.text));
}

void TestUdpSocket::probeWithoutContextOrCallback()
{
    LogCapture log;
    ProbeReport report;
    // Without a context the callback is still called, with a failure, so a caller waiting for an
    // answer gets one.
    DUdpSocket::testBinding(0, nullptr, report.callback(), QStringLiteral("Trace output"));
    QCOMPARE(report.calls, 1);
    QVERIFY(!report.ok);
    QCOMPARE(report.text, QStringLiteral("Internal error: null context"));

    QObject context;
    DUdpSocket::testBinding(0, &context, DUdpSocket::BindingCallback(), QString());
    // Without a callback there is nobody to tell, and no probe socket may stay behind as a child
    // of the context.
    QVERIFY(context.findChildren<QUdpSocket *>().isEmpty());

    // Bare lines: the message alone, without time stamp or source items.
    QStringList warnings;
    // Other kinds of message are left out, so the comparison fixes the two warnings and their
    // order but not what else is logged.
    for (const LogCapture::Line &line : log.lines()) {
        if (line.type == QtWarningMsg)
            warnings << line.text;
    }
    QCOMPARE(warnings, (QStringList {QStringLiteral("DUdpSocket::testBinding: null context, cannot manage socket lifecycle"),
                                     QStringLiteral("DUdpSocket::testBinding: no callback provided")}));
}

void TestUdpSocket::probeSocketIsDeletedAndContextMayGo()
{
    QObject context;
    ProbeReport report;
    DUdpSocket::testBinding(0, &context, report.callback());
    QCOMPARE(report.calls, 1);
    // The probe socket may outlive the callback for a while, so its removal from the context is
    // awaited and not expected at once.
    QTRY_VERIFY_WITH_TIMEOUT(context.findChildren<QUdpSocket *>().isEmpty(), StationTest::c_eventuallyMs);

    // A caller that drops its context from the callback.
    auto *owner = new QObject;
    int calls = 0;
    // Deleting the owner also deletes its children, in the middle of testBinding(). After the
    // callback that function must therefore touch neither the context nor a socket parented to it.
    DUdpSocket::testBinding(0, owner, [&](bool, const QString &) {
        ++calls;
        delete owner;
    });
    QCOMPARE(calls, 1);
}

void TestUdpSocket::missingSocketIsReported()
{
    DUdpSocket socket;
    // Reaches the inner socket through the object tree and deletes it, to show that DUdpSocket
    // notices the loss and does not use a dangling pointer.
    QUdpSocket *inner = socket.findChild<QUdpSocket *>();
    QVERIFY(inner);
    delete inner;

    LogCapture log;
    QSignalSpy errors(&socket, &DUdpSocket::errorOccurred);
    QVERIFY(!socket.bind(QHostAddress::LocalHost, 0));
    // The arguments are valid, so the missing socket is the only thing left to complain of.
    QCOMPARE(socket.writeDatagram("x", QHostAddress::LocalHost, 9), qint64(-1));
    QVERIFY(!socket.joinMulticastGroup(QHostAddress(QStringLiteral("239.255.10.20"))));
    QByteArray data;
    QCOMPARE(socket.readDatagram(data), qint64(-1));
    QCOMPARE(socket.localPort(), quint16(0));

    const QString missing = QStringLiteral("Socket not initialized");
    // Five calls were made but only three signals come, while the log below must name all five
    // operations.
    QCOMPARE(texts(errors), (QStringList {missing, missing, missing}));
    for (const char *operation : {"bind", "writeDatagram", "joinMulticastGroup", "readDatagram", "localPort"})
        QVERIFY2(log.contains(QStringLiteral("DUdpSocket: socket is null in ") + QLatin1String(operation)), operation);
}

QTEST_GUILESS_MAIN(TestUdpSocket)
#include "tst_udp_socket.moc"
