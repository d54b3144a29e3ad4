/*
 * Runs DCommClientTcpAdapter over loopback against plain, silent and TLS peers and against an
 * openssl s_server process, checking its states, signals, error texts and log lines. Most tests
 * attach a recorder to a fresh adapter, set address and options, call connectToHost() and then
 * wait on a condition, because the outcome arrives through the event loop. The recorder must be
 * attached before the action under test, as it sees just what is emitted afterwards. TLS cases
 * share one set of certificates. Some tests reach the adapter's DTcpClient child to read its retry
 * state, raise its signal or delete it.
 */
#include <comm/d_comm_client_tcp_adapter.h>
#include <comm/d_tcp_client.h>

#include "comm_client_recorder.h"

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/silent_tcp_host.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using StationTest::LogCapture;
using StationTest::TestCertificates;
using StationTest::TlsTestServer;

namespace {

const QString c_loopback = QStringLiteral("127.0.0.1");

using States = CommClientRecorder::States;
using Recorder = CommClientRecorder;

//! A plain TCP peer that keeps the sockets it accepts.
class PlainPeer : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, so tests cannot collide; the client is pointed at
    // serverPort() afterwards, which is why start() comes first.
    bool start() { return listen(QHostAddress::LocalHost, 0); }

    //! The next accepted connection, waited for.
    QTcpSocket *nextConnection()
    {
        // Polls the queue instead of waiting for newConnection(), so a connection accepted before
        // this call is found too. A time-out gives null, hence the QVERIFY on the result in the
        // tests. The server owns the returned socket, so no caller deletes it.
        if (!StationTest::waitUntil([this] { return hasPendingConnections(); }))
            return nullptr;
        return nextPendingConnection();
    }
};

//! Reads from \a socket until \a size bytes arrived.
QByteArray readExactly(QTcpSocket *socket, int size)
{
    // TCP may deliver one write in pieces, so the parts are gathered over several polls. On a
    // time-out the shorter buffer is returned and the caller's comparison shows what was missing;
    // if more than size bytes have come in, they are returned as well.
    QByteArray bytes;
    StationTest::waitUntil([&] {
        bytes += socket->readAll();
        return bytes.size() >= size;
    });
    return bytes;
}

} // namespace

// QtTest runs the private slots, each one after the _data slot of the same name where there is
// one. Apart from the certificates, the test functions share no state.
class TestCommClientTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void plainConnectionIsEstablishedWhenConnected();
    void disconnectFromHostFollowsTheClient();
    void reconnectionEstablishesAgain();
    void refusedConnectionEndsDisconnected();
    void disconnectFromHostCancelsAnAttempt_data();
    void disconnectFromHostCancelsAnAttempt();

    void tlsEstablishedAtRequiredLevel_data();
    void tlsEstablishedAtRequiredLevel();
    void untrustedServerIsNeverEstablished();
    void mutualTlsWithIndependentServer();

    void expectedLevelFollowsConfiguration();
    void invalidExpectedLevelIsRefused_data();
    void invalidExpectedLevelIsRefused();
    void refusesMissingAddress_data();
    void refusesMissingAddress();
    void sendBeforeConnectingIsRefused();
    void secondConnectOnlyWarns();
    void lateDisconnectionIsStillReported();
    void missingClientIsReported();

private:
    TestCertificates m_certificates;
};

void TestCommClientTcp::initTestCase()
{
    // A failure in initTestCase() keeps QtTest from running the test functions, so broken
    // certificates show up here once and not as a series of puzzling TLS failures.
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
}

void TestCommClientTcp::plainConnectionIsEstablishedWhenConnected()
{
    // The peer is declared before the client and so destroyed after it: no client outlives the
    // server it talks to.
    PlainPeer peer;
    QVERIFY(peer.start());

    DCommClientTcpAdapter client;
    Recorder record(&client);
    // Without a TLS configuration the plain TCP connection is all that can be reached, so
    // Connected is the level at which communicationEstablished() is due.
    QCOMPARE(client.expectedSecurityLevel(), DCommClient::Connected);
    client.setConnectionParameters(c_loopback, peer.serverPort());
    client.connectToHost();
    // connectToHost() returns while the attempt is still under way. The result needs the event
    // loop, so the wait below cannot have missed the signal.
    QCOMPARE(client.state(), DCommClient::Connecting);

    QVERIFY(record.established.wait(StationTest::c_eventuallyMs));
    // The extra parentheses keep the commas of the list from splitting the macro's arguments; the
    // one-element list below does without them.
    QCOMPARE(record.states(), (States {DCommClient::Connecting, DCommClient::Connected}));
    QCOMPARE(record.establishedIn, States {DCommClient::Connected});

    QTcpSocket *server = peer.nextConnection();
    QVERIFY(server);
    client.sendData("<13>hello");
    // "<13>" has 4 bytes and "hello" 5, which makes the 9 to wait for.
    QCOMPARE(readExactly(server, 9), QByteArray("<13>hello"));
    server->write("answer");
    QVERIFY(StationTest::waitUntil([&] { return record.receivedBytes() == "answer"; }));

    server->disconnectFromHost();
    QVERIFY(StationTest::waitUntil([&] { return record.disconnections.count() == 1; }));
    QCOMPARE(record.states(), (States {DCommClient::Connecting, DCommClient::Connected, DCommClient::Disconnected}));
    // Checked again after the peer closed: losing the connection must not announce another
    // establishment.
    QCOMPARE(record.established.count(), 1);
}

void TestCommClientTcp::disconnectFromHostFollowsTheClient()
{
    PlainPeer peer;
    QVERIFY(peer.start());

    DCommClientTcpAdapter client;
    Recorder record(&client);
    // Nothing is open yet, so the call has to be silent: no state change, no disconnection and no
    // error.
    client.disconnectFromHost();
    QCOMPARE(record.total(), 0);

    client.setConnectionParameters(c_loopback, peer.serverPort());
    client.connectToHost();
    QVERIFY(record.established.wait(StationTest::c_eventuallyMs));
    QTcpSocket *server = peer.nextConnection();
    QVERIFY(server);

    client.disconnectFromHost();
    QVERIFY(StationTest::waitUntil([&] { return record.disconnections.count() == 1; }));
    QCOMPARE(client.state(), DCommClient::Disconnected);
    // The client's own state does not show that the connection has really gone, so the peer's
    // socket has to see the close too.
    QVERIFY(StationTest::waitUntil([&] { return server->state() == QAbstractSocket::UnconnectedState; }));
    // A close asked for by the client is no failure and must not be reported as one.
    QCOMPARE(record.errors.count(), 0);
}

void TestCommClientTcp::reconnectionEstablishesAgain()
{
    PlainPeer peer;
    QVERIFY(peer.start());

    DCommClientTcpAdapter client;
    Recorder record(&client);
    // Reconnection is switched on before the idle disconnectFromHost(), so that the test would
    // notice if that call switched it off. The delay of 50 ms keeps the test short.
    client.setAutoReconnect(true, 3, 50);
    // A cancel on an idle client is no cancel: reconnection stays on.
    client.disconnectFromHost();
    QCOMPARE(record.total(), 0);
    client.setConnectionParameters(c_loopback, peer.serverPort());
    client.connectToHost();
    QVERIFY(record.established.wait(StationTest::c_eventuallyMs));

    QTcpSocket *first = peer.nextConnection();
    QVERIFY(first);
    // The peer closes, so the client sees a loss and tries again. A disconnectFromHost() on the
    // client would cancel the retry.
    first->disconnectFromHost();

    QVERIFY(StationTest::waitUntil([&] { return record.established.count() == 2; }));
    // The first socket has already been taken from the queue, so this one proves that the second
    // establishment rests on a new TCP connection.
    QVERIFY(peer.nextConnection());
    // The retry runs through the full cycle: the loss is shown as Disconnected before Connecting
    // comes again, and it is reported once although the client recovers.
    QCOMPARE(record.states(),
             (States {DCommClient::Connecting, DCommClient::Connected, DCommClient::Disconnected,
                      DCommClient::Connecting, DCommClient::Connected}));
    QCOMPARE(record.disconnections.count(), 1);
    client.disconnectFromHost();
}

void TestCommClientTcp::refusedConnectionEndsDisconnected()
{
    // A port without a listener makes the loopback interface refuse the attempt. freeStationPort()
    // gives 0 when it finds none, and the adapter would reject 0 as a missing address before
    // trying to connect.
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);

    DCommClientTcpAdapter client;
    Recorder record(&client);
    client.setConnectionParameters(c_loopback, port);
    client.connectToHost();

    QVERIFY(StationTest::waitUntil([&] { return client.state() == DCommClient::Disconnected; }));
    QCOMPARE(record.states(), (States {DCommClient::Connecting, DCommClient::Disconnected}));
    QCOMPARE(record.established.count(), 0);
    // The text comes from below the adapter, so neither its wording nor the number of errors is
    // fixed here; it must just not be empty.
    QVERIFY(record.errors.count() >= 1);
    QVERIFY(!record.errors.at(0).at(0).toString().isEmpty());
}

void TestCommClientTcp::disconnectFromHostCancelsAnAttempt_data()
{
    // The kind names what the client is busy with when the cancel arrives: an open attempt, a
    // retry after a working connection was lost, or a retry after a refused attempt.
    QTest::addColumn<QString>("kind");

    QTest::newRow("connecting") << "connecting";
    QTest::newRow("retry armed after a loss") << "lost";
    QTest::newRow("retry armed after a refusal") << "refused";
}

// A cancel is final whatever the TCP client is doing: nothing connects
// afterwards, though reconnection was on.
void TestCommClientTcp::disconnectFromHostCancelsAnAttempt()
{
    QFETCH(QString, kind);

    // One value serves as both reconnection delay and connection time-out, so a single observation
    // period, a multiple of it, covers both timers.
    const int retryDelayMs = 200;
    StationTest::SilentTcpHost silentHost;
    PlainPeer peer;
    QVERIFY(peer.start());
    QSignalSpy peerConnections(&peer, &QTcpServer::newConnection);

    DCommClientTcpAdapter client;
    // The adapter's own state does not tell whether a retry timer is armed, so the test asks the
    // DTcpClient child directly.
    DTcpClient *tcpClient = client.findChild<DTcpClient *>();
    QVERIFY(tcpClient);
    Recorder record(&client);
    client.setAutoReconnect(true, 3, retryDelayMs);
    client.setTimeout(retryDelayMs, 0);

    if (kind == QLatin1String("connecting")) {
        QVERIFY(silentHost.fill());
        client.setConnectionParameters(c_loopback, silentHost.port());
        client.connectToHost();
        QCOMPARE(tcpClient->state(), DTcpClient::Connecting);
    } else if (kind == QLatin1String("lost")) {
        client.setConnectionParameters(c_loopback, peer.serverPort());
        client.connectToHost();
        QVERIFY(record.established.wait(StationTest::c_eventuallyMs));
        QTcpSocket *accepted = peer.nextConnection();
        QVERIFY(accepted);
        // abort() drops the connection at once without a graceful close, which the client must
        // treat as a loss.
        accepted->abort();
        QVERIFY(StationTest::waitUntil([&] { return record.disconnections.count() == 1; }));
        // Without this check the cancel might meet an idle client and the test would pass without
        // testing anything. The branches for the other two kinds make sure of their situation in
        // the same way.
        QVERIFY(tcpClient->isReconnectPending());
    } else {
        const quint16 port = StationTest::freeStationPort();
        QVERIFY(port != 0);
        client.setConnectionParameters(c_loopback, port);
        client.connectToHost();
        QVERIFY(StationTest::waitUntil([&] { return tcpClient->isReconnectPending(); }));
    }
    // Which of the two states the adapter shows while a retry is armed is left open; what counts
    // is the state after the cancel.
    QVERIFY(client.state() == DCommClient::Disconnected || client.state() == DCommClient::Connecting);

    client.disconnectFromHost();
    // No event loop runs between the cancel and these checks, so the cancel must have taken full
    // effect by the time the call returns.
    QCOMPARE(client.state(), DCommClient::Disconnected);
    QCOMPARE(tcpClient->state(), DTcpClient::Disconnected);
    QVERIFY(!tcpClient->isReconnectPending());

    // Several delays and time-outs: long enough for a retry to show.
    const int changesAtCancel = record.stateChanges.count();
    // Waits 4 * 200 = 800 ms for a new connection. In the "lost" case the spy already holds the
    // first one, but wait() reacts just to signals that arrive while it runs. In the other two
    // cases the client was not aimed at this peer; there the wait lets the timers run, and the
    // unchanged count of state changes below proves that nothing started again.
    QVERIFY(!peerConnections.wait(4 * retryDelayMs));
    QCOMPARE(record.stateChanges.count(), changesAtCancel);
    QCOMPARE(client.state(), DCommClient::Disconnected);
    // The "lost" case was connected once before the cancel; the other two never got that far.
    QCOMPARE(record.established.count(), kind == QLatin1String("lost") ? 1 : 0);
    // This text would mean that the attempts had gone on after the cancel until they ran out.
    QVERIFY(!record.errorTexts().contains(QStringLiteral("Max reconnection attempts reached")));
}

void TestCommClientTcp::tlsEstablishedAtRequiredLevel_data()
{
    // The levels are passed as int so that -1 can stand beside the DCommClient states. "expected"
    // is the level asked for, "reached" the state the client ends in, and "establishedAt" the
    // state in which communicationEstablished() is emitted.
    QTest::addColumn<bool>("ownCertificate");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("reached");
    QTest::addColumn<int>("establishedAt");

    // Both constants are -1 but belong to different columns: in "expected" it leaves the level to
    // the TLS configuration, in "establishedAt" it stands for no signal at all.
    const int fromConfiguration = -1;
    const int never = -1;
    QTest::newRow("server proves itself")
        << false << fromConfiguration << int(DCommClient::Encrypted) << int(DCommClient::Encrypted);
    QTest::newRow("mutual") << true << fromConfiguration << int(DCommClient::Identified)
                            << int(DCommClient::Identified);
    // Without an own certificate the handshake ends at Encrypted, below the level asked for: the
    // connection stays up, but establishment is not announced.
    QTest::newRow("identified expected, no own certificate")
        << false << int(DCommClient::Identified) << int(DCommClient::Encrypted) << never;
    // More than was asked for is enough. The signal comes at Identified because the client goes
    // there straight from Connected, without a step at Encrypted.
    QTest::newRow("encrypted expected, own certificate")
        << true << int(DCommClient::Encrypted) << int(DCommClient::Identified) << int(DCommClient::Identified);
    // Reached at the TCP connection; the handshake's end does not report it again.
    QTest::newRow("connected expected over TLS")
        << false << int(DCommClient::Connected) << int(DCommClient::Encrypted) << int(DCommClient::Connected);
}

void TestCommClientTcp::tlsEstablishedAtRequiredLevel()
{
    QFETCH(bool, ownCertificate);
    QFETCH(int, expected);
    QFETCH(int, reached);
    QFETCH(int, establishedAt);

    // The server asks for a client certificate only when the client has one.
    QSslConfiguration serverConfiguration = m_certificates.configuration(m_certificates.server());
    if (!ownCertificate)
        serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    TlsTestServer server(serverConfiguration);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The spy has to exist before the client connects, or a quick handshake could end unseen.
    QSignalSpy serverEncrypted(&server, &TlsTestServer::socketEncrypted);

    QSslConfiguration configuration = m_certificates.configuration(m_certificates.client());
    // Takes away just the client's own identity. What remains of the configuration still lets it
    // accept the server, as the rows ending in Encrypted require.
    if (!ownCertificate) {
        configuration.setLocalCertificate(QSslCertificate());
        configuration.setPrivateKey(QSslKey());
    }

    DCommClientTcpAdapter client;
    Recorder record(&client);
    client.setSslConfiguration(configuration);
    // Comes after setSslConfiguration(), which sets the expected level itself, as
    // expectedLevelFollowsConfiguration() shows.
    if (expected >= 0)
        client.setExpectedSecurityLevel(static_cast<DCommClient::State>(expected));
    client.setConnectionParameters(c_loopback, server.serverPort());
    client.connectToHost();

    // Waits for the state and not for communicationEstablished(), because one row expects that
    // signal not to come.
    QVERIFY2(StationTest::waitUntil([&] { return int(client.state()) == reached; }), qPrintable(record.errorTexts().join('\n')));
    // The two ends need not finish the handshake at the same moment. If the server was first, its
    // signal is already counted and wait() alone would run into its time-out.
    QVERIFY(serverEncrypted.count() == 1 || serverEncrypted.wait(StationTest::c_eventuallyMs));
    QCOMPARE(record.states(),
             (States {DCommClient::Connecting, DCommClient::Connected, static_cast<DCommClient::State>(reached)}));
    // Once per connection, at the level asked for.
    QCOMPARE(record.establishedIn,
             establishedAt < 0 ? States {} : States {static_cast<DCommClient::State>(establishedAt)});

    // Sent in each row, also where establishment was not announced: the expected level decides
    // about the signal, not about whether data may pass.
    client.sendData("over TLS");
    QVERIFY(StationTest::waitUntil([&] { return server.received() == "over TLS"; }));
    QCOMPARE(record.errors.count(), 0);
}

void TestCommClientTcp::untrustedServerIsNeverEstablished()
{
    // This server's identity and CA certificates are a foreign set, which the client's
    // configuration does not accept.
    TlsTestServer server(m_certificates.configuration(m_certificates.foreignServer(),
                                                      m_certificates.foreignCaCertificates()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    DCommClientTcpAdapter client;
    Recorder record(&client);
    client.setSslConfiguration(m_certificates.configuration(m_certificates.client()));
    client.setConnectionParameters(c_loopback, server.serverPort());
    client.connectToHost();

    // Error and disconnection are awaited together, so the test does not depend on which of them
    // comes first.
    QVERIFY(StationTest::waitUntil([&] {
        return client.state() == DCommClient::Disconnected && record.errorTexts().join('\n').contains("SSL Error:");
    }));
    QCOMPARE(record.established.count(), 0);
    // Connected is not ruled out here, since the TCP connection exists before the handshake fails.
    // What must not appear is either of the two TLS levels, and the server must not have an
    // encrypted socket either.
    QVERIFY(!record.states().contains(DCommClient::Encrypted));
    QVERIFY(!record.states().contains(DCommClient::Identified));
    QVERIFY(server.encryptedSockets().isEmpty());
}

// openssl s_server demands a client certificate: a stack nobody here wrote
// agrees that the adapter presents its own.
void TestCommClientTcp::mutualTlsWithIndependentServer()
{
    const StationTest::TlsIdentity identity = m_certificates.server();
    QProcess openssl;
    // The output serves as a source for the port, as proof of the received data and as the failure
    // message, so both channels go into one buffer.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:0"),
                   QStringLiteral("-cert"), identity.certificatePath, QStringLiteral("-key"), identity.keyPath,
                   QStringLiteral("-CAfile"), m_certificates.caCertificatePath(), QStringLiteral("-Verify"),
                   QStringLiteral("1"), QStringLiteral("-verify_return_error"), QStringLiteral("-ign_eof")});
    QVERIFY2(openssl.waitForStarted(StationTest::c_eventuallyMs), qPrintable(openssl.errorString()));
    QByteArray output;
    quint16 port = 0;
    const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    QVERIFY(StationTest::waitUntil([&] {
        output += openssl.readAll();
        const QRegularExpressionMatch match = accept.match(QString::fromLatin1(output));
        port = match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
        return port != 0 || openssl.state() == QProcess::NotRunning;
    }));
    QVERIFY2(port != 0, output.constData());

    {
        // The inner scope destroys recorder and client before openssl is killed, so the kill is
        // not recorded as a lost connection.
        DCommClientTcpAdapter client;
        Recorder record(&client);
        client.setSslConfiguration(m_certificates.configuration(m_certificates.client()));
        QCOMPARE(client.expectedSecurityLevel(), DCommClient::Identified);
        client.setConnectionParameters(c_loopback, port);
        client.connectToHost();
        QVERIFY2(record.established.wait(StationTest::c_eventuallyMs) || record.established.count() == 1,
                 qPrintable(record.errorTexts().join('\n')));
        QCOMPARE(record.establishedIn, States {DCommClient::Identified});

        client.sendData("identified line\n");
        // s_server prints what it receives, so finding the text in its output proves that the line
        // was decrypted at the far end.
        QVERIFY2(StationTest::waitUntil([&] {
                     output += openssl.readAll();
                     return output.contains("identified line");
                 }),
                 output.constData());
        QCOMPARE(record.errors.count(), 0);
    }
    // The server would go on accepting connections, so it is killed. Waiting for its end keeps the
    // QProcess from being destroyed while the process still runs.
    openssl.kill();
    openssl.waitForFinished(StationTest::c_eventuallyMs);
}

void TestCommClientTcp::expectedLevelFollowsConfiguration()
{
    DCommClientTcpAdapter client;
    QSignalSpy errors(&client, &DCommClient::errorOccurred);

    // Three configurations follow each other on one client, and each must replace the level
    // derived from the one before: no own certificate gives Encrypted, a certificate with key
    // gives Identified, a null configuration leads back to Connected.
    QSslConfiguration withoutCertificate = m_certificates.configuration(m_certificates.client());
    withoutCertificate.setLocalCertificate(QSslCertificate());
    withoutCertificate.setPrivateKey(QSslKey());
    client.setSslConfiguration(withoutCertificate);
    QCOMPARE(client.expectedSecurityLevel(), DCommClient::Encrypted);

    client.setSslConfiguration(m_certificates.configuration(m_certificates.client()));
    QCOMPARE(client.expectedSecurityLevel(), DCommClient::Identified);

    client.setSslConfiguration(QSslConfiguration());
    QCOMPARE(client.expectedSecurityLevel(), DCommClient::Connected);
    QVERIFY(client.sslConfiguration().isNull());
    QCOMPARE(errors.count(), 0);
}

void TestCommClientTcp::invalidExpectedLevelIsRefused_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");

    // The second column is the state's name as the warning has to spell it, with the class in
    // front.
    QTest::newRow("connecting") << int(DCommClient::Connecting) << "DCommClient::Connecting";
    QTest::newRow("disconnected") << int(DCommClient::Disconnected) << "DCommClient::Disconnected";
}

void TestCommClientTcp::invalidExpectedLevelIsRefused()
{
    QFETCH(int, level);
    QFETCH(QString, name);

    DCommClientTcpAdapter client;
    // Encrypted differs from the initial Connected, so the test can tell a refused call, which
    // keeps the level, from one that falls back to the default.
    client.setExpectedSecurityLevel(DCommClient::Encrypted);
    LogCapture log;
    client.setExpectedSecurityLevel(static_cast<DCommClient::State>(level));
    QCOMPARE(client.expectedSecurityLevel(), DCommClient::Encrypted);

    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("DCommClientTcpAdapter"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).type, QtWarningMsg);
    QCOMPARE(lines.at(0).text, QStringLiteral("DCommClientTcpAdapter: Invalid expected state %1 - must be Connected, "
                                              "Encrypted, or Identified")
                                   .arg(name));
}

void TestCommClientTcp::refusesMissingAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // Each row lacks one half of the address and has a valid other half, so either one missing
    // must be enough for the refusal.
    QTest::newRow("no host") << "" << 514;
    QTest::newRow("port 0") << c_loopback << 0;
}

void TestCommClientTcp::refusesMissingAddress()
{
    QFETCH(QString, host);
    QFETCH(int, port);

    LogCapture log;
    DCommClientTcpAdapter client;
    Recorder record(&client);
    client.setConnectionParameters(host, static_cast<quint16>(port));
    client.connectToHost();
    QCOMPARE(record.errorTexts(), QStringList {QStringLiteral("Server address not configured")});
    // The error is the one thing recorded: the refusal comes before any Connecting state, and no
    // disconnection follows.
    QCOMPARE(record.total(), 1);
    QCOMPARE(client.state(), DCommClient::Disconnected);
    QVERIFY(log.contains(QStringLiteral("DCommClientTcpAdapter: Cannot connect - server address not configured")));
}

void TestCommClientTcp::sendBeforeConnectingIsRefused()
{
    LogCapture log;
    DCommClientTcpAdapter client;
    Recorder record(&client);
    client.sendData("too early");
    QCOMPARE(record.errorTexts(), QStringList {QStringLiteral("Not connected")});
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("DCommClientTcpAdapter"));
    // One refused call gives one error signal and one log line, not several.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).text, QStringLiteral("DCommClientTcpAdapter: Cannot send - not connected"));
}

void TestCommClientTcp::secondConnectOnlyWarns()
{
    PlainPeer peer;
    QVERIFY(peer.start());
    DCommClientTcpAdapter client;
    // A bare spy follows the first connection, so that the recorder can be attached later and
    // start out empty for the second call.
    QSignalSpy established(&client, &DCommClient::communicationEstablished);
    client.setConnectionParameters(c_loopback, peer.serverPort());
    client.connectToHost();
    QVERIFY(established.wait(StationTest::c_eventuallyMs));
    // Taking the first connection off the queue matters for the last check, which would otherwise
    // find it still pending.
    QVERIFY(peer.nextConnection());

    LogCapture log;
    Recorder record(&client);
    client.connectToHost();
    QCOMPARE(record.total(), 0);
    QCOMPARE(client.state(), DCommClient::Connected);
    QVERIFY(log.contains(QStringLiteral("DCommClientTcpAdapter: Already connected")));
    // Still the one connection.
    QVERIFY(!peer.hasPendingConnections());
}

void TestCommClientTcp::lateDisconnectionIsStillReported()
{
    DCommClientTcpAdapter client;
    DTcpClient *tcpClient = client.findChild<DTcpClient *>();
    QVERIFY(tcpClient);
    Recorder record(&client);
    // Raises the child's signal while the adapter is already Disconnected. There is no state to
    // change, yet the disconnection has to be passed on.
    emit tcpClient->disconnected();
    QCOMPARE(record.stateChanges.count(), 0);
    QCOMPARE(record.disconnections.count(), 1);
}

void TestCommClientTcp::missingClientIsReported()
{
    DCommClientTcpAdapter client;
    // Deleting the child also takes it off the adapter's list of children, so it is not deleted
    // twice. From here on each call has to notice the missing client.
    delete client.findChild<DTcpClient *>();
    client.setConnectionParameters(c_loopback, 514);

    LogCapture log;
    Recorder record(&client);
    client.connectToHost();
    client.sendData("x");
    client.disconnectFromHost();
    client.setSslConfiguration(m_certificates.configuration(m_certificates.client()));
    client.setAutoReconnect(true, 3, 100);
    client.setTimeout(100, 100);

    const QString missing = QStringLiteral("Internal error: TCP client not initialized");
    // Six calls, two errors: connecting and sending report the missing client by signal, while
    // disconnecting and the three settings just log a warning.
    QCOMPARE(record.errorTexts(), (QStringList {missing, missing}));
    QCOMPARE(record.total(), 2);
    // The configuration had no client to go to, so it reads back as null, and the expected level
    // must not rise to Identified on its account.
    QVERIFY(client.sslConfiguration().isNull());
    QCOMPARE(client.expectedSecurityLevel(), DCommClient::Connected);
    // Each of the six calls has a warning of its own. The text doubles as the failure message, so
    // a failing run names the one that is missing.
    for (const char *warning :
         {"Cannot connect - TCP client is null", "Cannot send - TCP client is null",
          "Cannot disconnect - TCP client is null", "Cannot configure TLS - TCP client is null",
          "Cannot configure auto-reconnect - TCP client is null", "Cannot configure timeout - TCP client is null"})
        QVERIFY2(log.contains(QStringLiteral("DCommClientTcpAdapter: ") + QLatin1String(warning)), warning);
}

// Supplies main() with an event loop but no GUI. The .moc include is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestCommClientTcp)
#include "tst_comm_client_tcp.moc"
