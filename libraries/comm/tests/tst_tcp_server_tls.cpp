/*
 * Runs DTcpServer on the loopback interface against real peers (QSslSocket clients, bare
 * QTcpSockets and the openssl command) and checks which connections it hands out, which it drops,
 * when, and what it logs. A connection that gets through raises newConnection() twice: right after
 * acceptance, with nothing pending yet, and again once its handshake is done and
 * nextPendingConnection() has an encrypted socket to give. Most assertions rest on that pair, on
 * the server's log lines and on the number of handshakes running. Certificates are made once
 * before the first test, while each test function has a server of its own on a port picked by the
 * system. Limits are set and observers attached before the peers they concern connect, because a
 * connection that is already accepted would escape them.
 */
#include <comm/d_tcp_server.h>

#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCipher>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>
#include <memory>

using StationTest::TlsIdentity;

//! What a client presents: its identity, and the certificates it sends along after its own.
struct ClientMaterial
{
    TlsIdentity identity; //!< empty: no certificate at all
    QList<QSslCertificate> chainTail;
};

// QFETCH and addColumn() carry the struct through QVariant, which needs this declaration. It has
// to stand at global scope, so ClientMaterial stays outside the unnamed namespace below.
Q_DECLARE_METATYPE(ClientMaterial)

namespace {

// Matched as a substring. The descriptor and the name of the error follow it in the line, so tests
// look for the name separately.
const QString c_sslErrorLine = QStringLiteral("[DTcpServer] SSL error on descriptor:");

//! Counts the server's newConnection() and notes whether something was pending each time.
struct SignalLog
{
    // One entry for each signal: { false } for a peer that was accepted and then dropped, { false,
    // true } for one whose handshake completed.
    QList<bool> pending;

    // The lambda keeps the address of this object, so a log must not be moved or copied once
    // attached. Callers pass the test object as context, so it is the end of the server that cuts
    // the connection.
    void attach(DTcpServer &server, QObject *context)
    {
        QObject::connect(&server, &DTcpServer::newConnection, context,
                         [this, &server] { pending.append(server.hasPendingConnections()); });
    }

    //! Connects \a socket without starting TLS and waits until the server has accepted it.
    bool connectInTheClear(QTcpSocket &socket, const DTcpServer &server)
    {
        // Counted before connecting, so that a second call on the same log waits for its own
        // acceptance and is not satisfied by an earlier one.
        const int before = pending.size();
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        // Both conditions are needed: the server may announce the connection before the client
        // socket has noticed that it is connected, and the other way round.
        return StationTest::waitUntil(
            [&] { return pending.size() > before && socket.state() == QAbstractSocket::ConnectedState; });
    }
};

/*!
 * The most handshakes the server ran at a time, looked at each time the
 * server accepted a connection (newConnection() comes right after each
 * acceptance), and the number of connections it accepted so far.
 */
struct HandshakeWatch
{
    // Captures from construction on, so the watch has to exist before the first client connects or
    // the acceptances counted from the log come out too low.
    StationTest::LogCapture log;
    int accepted = 0;
    int peak = 0;
    //! Called right after each acceptance, before the server accepts anything more.
    std::function<void(int accepted)> onAccepted;

    // newConnection() also comes when a handshake completes, so the signal alone does not tell an
    // acceptance. The number of "Starting SSL handshake" lines does: it grows on an acceptance and
    // stays the same on a completion, and onAccepted is called only when it has grown.
    void attach(DTcpServer &server, QObject *context)
    {
        QObject::connect(&server, &DTcpServer::newConnection, context, [this, &server] {
            peak = std::max(peak, server.handshakeConnectionCount());
            const int acceptedNow = log.count(QStringLiteral("[DTcpServer] Starting SSL handshake for descriptor:"));
            if (acceptedNow > accepted && onAccepted)
                onAccepted(acceptedNow);
            // Updated after the callback, which therefore gets the new total as its argument while
            // this field still holds the previous one.
            accepted = acceptedNow;
        });
    }
};

/*!
 * The lines of \a log holding \a needle and those the server held back
 * before each of them ("(N more not logged)"): how many times it happened.
 */
int occurrences(const StationTest::LogCapture &log, const QString &needle)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression heldBack(QStringLiteral("\\((\\d+) more not logged\\)"));
    int count = 0;
    for (const StationTest::LogCapture::Line &line : log.linesContaining(needle)) {
        const QRegularExpressionMatch match = heldBack.match(line.text);
        // A line stands for itself plus the number it reports. Two lines, the second ending in "(4
        // more not logged)", give 1 + (1 + 4) = 6. Events held back after the last line are not in
        // the sum until a later line reports them.
        count += 1 + (match.hasMatch() ? match.captured(1).toInt() : 0);
    }
    return count;
}

//! Whether every peer of \a peers has connected, or gone already.
bool allConnectedOrGone(const std::vector<std::unique_ptr<QTcpSocket>> &peers)
{
    // A peer the server has already dropped is back in UnconnectedState and would never satisfy a
    // wait for ConnectedState alone. A socket that has not been told to connect is in that state
    // too, so connectToHost() must come first for each peer.
    return StationTest::waitUntil([&] {
        return std::all_of(peers.cbegin(), peers.cend(), [](const auto &peer) {
            return peer->state() == QAbstractSocket::ConnectedState || peer->state() == QAbstractSocket::UnconnectedState;
        });
    });
}

} // namespace

// Qt Test runs initTestCase() first and skips the tests if it fails, so they use m_certificates
// and m_openssl without checking them. A slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row.
class TestTcpServerTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void stationClientIsHandedOutAfterItsHandshake();
    void tlsAppliesToConnectionsAcceptedFromThenOn();
    void refusedClients_data();
    void refusedClients();
    void trustErrorPolicy_data();
    void trustErrorPolicy();
    void silentPeerIsDroppedAfterTheHandshakeLimit();
    void peerLeavingDuringTheHandshakeIsForgotten_data();
    void peerLeavingDuringTheHandshakeIsForgotten();
    void handshakeRunningAtCloseStillCompletes();
    void destroyingTheServerEndsRunningHandshakes();
    void manyClientsAgainstASmallHandshakeMaximum();
    void handshakeMaximumHoldsBackUntilAHandshakeEnds_data();
    void handshakeMaximumHoldsBackUntilAHandshakeEnds();
    void floodOfSilentPeersDoesNotShutOutAClient();
    void silentPeersGiveTheirPlacesToAClient();
    void silentPeerIsDroppedAfterTheHelloTimeout_data();
    void silentPeerIsDroppedAfterTheHelloTimeout();
    void silentPeersGiveWayBeforeRunningHandshakes();
    void offersOnlyAuthenticatedSuites_data();
    void offersOnlyAuthenticatedSuites();
    void namesTheAuthoritiesItTrusts();
    void opensslClient_data();
    void opensslClient();

private:
    //! A TLS server presenting the station's server identity, trusting \a trusted (the station CA by default).
    std::unique_ptr<DTcpServer> startServer(const QList<QSslCertificate> &trusted = {});
    //! What a client that trusts the station CA and presents \a material uses.
    QSslConfiguration clientConfiguration(const ClientMaterial &material) const;
    //! A client with clientConfiguration(), connecting to \a port.
    QSslSocket *startClient(const ClientMaterial &material, quint16 port, QObject *parent);
    //! A certificate that signs itself, with its key, made by openssl.
    TlsIdentity selfSignedIdentity();

    // Shared by the tests and left unchanged by them, except that selfSignedIdentity() adds two
    // files to its directory.
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    QString m_openssl;
};

void TestTcpServerTls::initTestCase()
{
    // The command is a requirement, not an option: without it the whole run fails here instead of
    // passing with the openssl tests left out.
    m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY2(!m_openssl.isEmpty(), "the openssl command is installed");
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
}

std::unique_ptr<DTcpServer> TestTcpServerTls::startServer(const QList<QSslCertificate> &trusted)
{
    auto server = std::make_unique<DTcpServer>();
    // Set before listen(), so that even the first connection is accepted with TLS.
    server->setSslConfiguration(m_certificates->configuration(m_certificates->server(), trusted));
    // Port 0 lets the system choose a free port, which callers read from serverPort(). A failure
    // to listen comes back as null, and each caller checks for it before using the server.
    if (!server->listen(QHostAddress::LocalHost, 0))
        return nullptr;
    return server;
}

QSslConfiguration TestTcpServerTls::clientConfiguration(const ClientMaterial &material) const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the system's authorities, so the client accepts a server only if its certificate
    // leads to the station CA.
    configuration.setCaCertificates(m_certificates->caCertificates());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Without a certificate path the configuration keeps no local certificate and no key. The
    // client then still connects, and answers the server's request for a certificate with none.
    if (!material.identity.certificatePath.isEmpty()) {
        // TLS wants the peer's own certificate first and the issuers behind it, hence the tail
        // after the identity. The key set next belongs to that first certificate.
        configuration.setLocalCertificateChain(QList<QSslCertificate>({material.identity.certificate()})
                                               + material.chainTail);
        configuration.setPrivateKey(material.identity.key());
    }
    return configuration;
}

QSslSocket *TestTcpServerTls::startClient(const ClientMaterial &material, quint16 port, QObject *parent)
{
    // Callers pass no parent and hold the result in a unique_ptr, so the client is destroyed when
    // its test function returns, also when a check fails half-way.
    auto *client = new QSslSocket(parent);
    client->setSslConfiguration(clientConfiguration(material));
    // Returns at once; the connection and the handshake proceed while the caller waits. The
    // address given here is also the name the client checks the server's certificate against.
    client->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return client;
}

TlsIdentity TestTcpServerTls::selfSignedIdentity()
{
    TlsIdentity identity;
    identity.certificatePath = m_certificates->path() + QStringLiteral("/self-signed.crt");
    identity.keyPath = m_certificates->path() + QStringLiteral("/self-signed.key");
    QProcess openssl;
    // openssl writes its diagnostics to standard error; merging the channels brings them into the
    // warning below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // With -x509 the command writes a certificate signed with its own new key instead of a signing
    // request. With -nodes the key is stored without a passphrase, so nothing has to be entered to
    // create or load it.
    openssl.start(m_openssl,
                  { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=self-signed-client"),
                    QStringLiteral("-keyout"), identity.keyPath, QStringLiteral("-out"), identity.certificatePath });
    // Also covers a command that could not be started, since waitForFinished() returns false then.
    // The empty identity returned would mean "no certificate" to clientConfiguration(), so
    // trustErrorPolicy() checks for it before using its row.
    if (!openssl.waitForFinished(StationTest::c_eventuallyMs) || openssl.exitCode() != 0) {
        qWarning() << "openssl req failed:" << openssl.readAll();
        return TlsIdentity();
    }
    return identity;
}

void TestTcpServerTls::stationClientIsHandedOutAfterItsHandshake()
{
    auto server = startServer();
    QVERIFY(server);
    QVERIFY(!server->ignoreTrustErrors());
    SignalLog signalLog;
    signalLog.attach(*server, this);

    std::unique_ptr<QSslSocket> client(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));
    // Waits for the second signal, the one that follows the handshake. The first comes with
    // nothing pending, and a caller that took it for a ready connection would get null.
    QTRY_COMPARE_WITH_TIMEOUT(signalLog.pending.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(signalLog.pending, QList<bool>({ false, true }));

    QTcpSocket *taken = server->nextPendingConnection();
    // nextPendingConnection() is declared to return a plain QTcpSocket, and the cast shows that
    // the object behind it is the TLS socket.
    auto *socket = qobject_cast<QSslSocket *>(taken);
    QVERIFY(socket);
    QVERIFY(socket->isEncrypted());
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(socket->peerCertificate(), m_certificates->client().certificate());
    // Two signals, but one connection: the acceptance put nothing of its own in the queue.
    QCOMPARE(server->nextPendingConnection(), nullptr);

    // The two ends finish the handshake at different moments, so the server having its socket
    // ready does not mean that the client is encrypted yet.
    QTRY_VERIFY_WITH_TIMEOUT(client->isEncrypted(), StationTest::c_eventuallyMs);
    client->write("request\n");
    QTRY_VERIFY_WITH_TIMEOUT(socket->canReadLine(), StationTest::c_eventuallyMs);
    QCOMPARE(socket->readLine(), QByteArray("request\n"));
    socket->write("answer\n");
    QTRY_VERIFY_WITH_TIMEOUT(client->canReadLine(), StationTest::c_eventuallyMs);
    QCOMPARE(client->readLine(), QByteArray("answer\n"));
    // The exchange of data raised no further newConnection().
    QCOMPARE(signalLog.pending.size(), 2);
}

void TestTcpServerTls::tlsAppliesToConnectionsAcceptedFromThenOn()
{
    // Built by hand instead of with startServer(), because this server has to begin without a TLS
    // configuration.
    DTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket plainClient;
    plainClient.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The plain connection must be accepted before TLS is switched on. Without this wait it could
    // still be in the backlog and would then be treated as a TLS connection.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), StationTest::c_eventuallyMs);

    server.setSslConfiguration(m_certificates->configuration(m_certificates->server()));
    std::unique_ptr<QSslSocket> tlsClient(startClient({ m_certificates->client(), {} }, server.serverPort(), nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(tlsClient->isEncrypted(), StationTest::c_eventuallyMs);

    // Both connections share one queue and come out in the order they became ready, so the plain
    // one is first. It stays a plain socket although the server has a TLS configuration by now.
    QTcpSocket *first = server.nextPendingConnection();
    QVERIFY(first && !qobject_cast<QSslSocket *>(first));
    // The client can count itself encrypted before the server has checked the client's
    // certificate, as in TLS 1.3, so the server's side needs a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), StationTest::c_eventuallyMs);
    auto *second = qobject_cast<QSslSocket *>(server.nextPendingConnection());
    QVERIFY(second && second->isEncrypted());
}

void TestTcpServerTls::refusedClients_data()
{
    QTest::addColumn<ClientMaterial>("material");
    QTest::addColumn<QString>("errorName");

    // The client sends the foreign root along, so the server can follow the chain to its end and
    // finds a self-signed root there that it does not trust.
    QTest::newRow("chain ending at a foreign root")
        << ClientMaterial { m_certificates->foreignClient(), m_certificates->foreignCaCertificates() }
        << "(SelfSignedCertificateInChain)";
    // The same certificate without its issuer: the server cannot build the chain at all, which is
    // a different error from the row above.
    QTest::newRow("foreign certificate alone")
        << ClientMaterial { m_certificates->foreignClient(), {} } << "(UnableToGetLocalIssuerCertificate)";
    QTest::newRow("expired") << ClientMaterial { m_certificates->expiredClient(), {} } << "(CertificateExpired)";
    QTest::newRow("not yet valid") << ClientMaterial { m_certificates->notYetValidClient(), {} }
                                   << "(CertificateNotYetValid)";
    QTest::newRow("no certificate") << ClientMaterial {} << "(NoPeerCertificate)";
}

void TestTcpServerTls::refusedClients()
{
    QFETCH(ClientMaterial, material);
    QFETCH(QString, errorName);

    // Created before the server and the client, so that no line about this connection is missed.
    StationTest::LogCapture log;
    auto server = startServer();
    QVERIFY(server);
    SignalLog signalLog;
    signalLog.attach(*server, this);
    QSignalSpy errors(server.get(), &DTcpServer::errorOccurred);

    std::unique_ptr<QSslSocket> client(startClient(material, server->serverPort(), nullptr));
    QVERIFY(StationTest::waitUntil([&] { return log.contains(c_sslErrorLine); }));
    const QList<StationTest::LogCapture::Line> lines = log.linesContaining(c_sslErrorLine);
    // One refused certificate can raise several errors, each with its own line, so the expected
    // name may be in any of them.
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [&](const StationTest::LogCapture::Line &line) { return line.text.contains(errorName); }),
             qPrintable(lines.constFirst().text));
    QVERIFY(lines.constFirst().text.contains(QLatin1String("[-- SSL --] : [DTcpServer] SSL error on descriptor:")));

    // The server's side is gone: the client ends up disconnected, and nothing was ever pending.
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    // The refused connection left no trace for a user of the server: nothing to take, only the
    // signal of the acceptance, and no errorOccurred(), which would report trouble of the server
    // itself.
    QVERIFY(!server->hasPendingConnections());
    QCOMPARE(server->nextPendingConnection(), nullptr);
    QCOMPARE(signalLog.pending, QList<bool>({ false }));
    QCOMPARE(errors.count(), 0);
}

void TestTcpServerTls::trustErrorPolicy_data()
{
    QTest::addColumn<ClientMaterial>("material");
    QTest::addColumn<bool>("ignoreTrustErrors");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("loggedErrors");

    // The server trusts only the foreign root, so a station chain ends at a
    // root the server does not know.
    const ClientMaterial stationChain { m_certificates->client(), m_certificates->caCertificates() };
    // Sending the root along matters here: it makes the error SelfSignedCertificateInChain, the
    // one the waiver is about, and not a missing issuer.
    const ClientMaterial expiredChain { m_certificates->expiredClient(), m_certificates->caCertificates() };

    // The waived error is not logged either, hence the empty list.
    QTest::newRow("self-signed root in chain, waived") << stationChain << true << true << QStringList();
    QTest::newRow("self-signed root in chain, not waived")
        << stationChain << false << false << QStringList({ "(SelfSignedCertificateInChain)" });
    // The waiver covers the unknown root and nothing else. The expiry still refuses the client,
    // and then both errors are logged, in this order.
    QTest::newRow("expired as well")
        << expiredChain << true << false
        << QStringList({ "(SelfSignedCertificateInChain)", "(CertificateExpired)" });
    // A certificate that signs itself is its own root, with no chain behind it. The error has a
    // different name, SelfSignedCertificate, and is not waived. The openssl command runs here,
    // while the rows are being built.
    QTest::newRow("self-signed peer certificate") << ClientMaterial { selfSignedIdentity(), {} } << true << false
                                                  << QStringList({ "(SelfSignedCertificate)" });
}

void TestTcpServerTls::trustErrorPolicy()
{
    QFETCH(ClientMaterial, material);
    QFETCH(bool, ignoreTrustErrors);
    QFETCH(bool, accepted);
    QFETCH(QStringList, loggedErrors);
    // Empty if openssl could not make the self-signed certificate. The row would then test a
    // client without any certificate.
    QVERIFY(!material.identity.certificatePath.isEmpty());

    StationTest::LogCapture log;
    auto server = startServer(m_certificates->foreignCaCertificates());
    QVERIFY(server);
    // Set before the client connects, so that its handshake runs under this policy.
    server->setIgnoreTrustErrors(ignoreTrustErrors);
    QCOMPARE(server->ignoreTrustErrors(), ignoreTrustErrors);

    std::unique_ptr<QSslSocket> client(startClient(material, server->serverPort(), nullptr));
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
        auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
        QVERIFY(socket && socket->isEncrypted());
        QCOMPARE(socket->peerCertificate(), material.identity.certificate());
        // Checked after the connection was handed out, when its certificate has been judged.
        QVERIFY(!log.contains(c_sslErrorLine));
        return;
    }

    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    QVERIFY(!server->hasPendingConnections());
    const QList<StationTest::LogCapture::Line> lines = log.linesContaining(c_sslErrorLine);
    // Number and order are both compared, so one error more than the row names fails the test,
    // unlike in refusedClients(), where other errors may stand beside the expected one.
    QCOMPARE(lines.size(), loggedErrors.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).text.contains(loggedErrors.at(i)), qPrintable(lines.at(i).text));
}

void TestTcpServerTls::silentPeerIsDroppedAfterTheHandshakeLimit()
{
    StationTest::LogCapture log;
    auto server = startServer();
    QVERIFY(server);
    QCOMPARE(server->handshakeTimeout(), DTcpServer::c_defaultHandshakeTimeoutMs);
    const int limitMs = 300;
    server->setHandshakeTimeout(limitMs);
    QCOMPARE(server->handshakeTimeout(), limitMs);
    SignalLog signalLog;
    signalLog.attach(*server, this);

    // Started before the peer connects. The measured time then contains the whole limit, and a
    // slow connection can only make it longer.
    QElapsedTimer clock;
    clock.start();
    QTcpSocket silent;
    QVERIFY(signalLog.connectInTheClear(silent, *server));
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    QVERIFY2(clock.elapsed() >= limitMs, "never dropped sooner than the limit");

    // Exactly one line: the deadline fires once for the connection and is not repeated.
    QCOMPARE(log.count(QStringLiteral("[DTcpServer] SSL handshake timed out for descriptor:")), 1);
    QVERIFY(!server->hasPendingConnections());
    QCOMPARE(signalLog.pending, QList<bool>({ false }));
}

void TestTcpServerTls::peerLeavingDuringTheHandshakeIsForgotten_data()
{
    QTest::addColumn<QByteArray>("sent"); // before the peer leaves; empty: nothing

    QTest::newRow("silent peer") << QByteArray();
    // Bytes that cannot be the beginning of a TLS handshake, so the server's side may fail on them
    // before or after it sees the peer leave. The test expects the same outcome either way.
    QTest::newRow("plain HTTP instead of TLS") << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QTest::newRow("truncated client hello") << QByteArray::fromHex("160301020001000200");
}

void TestTcpServerTls::peerLeavingDuringTheHandshakeIsForgotten()
{
    QFETCH(QByteArray, sent);

    StationTest::LogCapture log;
    auto server = startServer();
    QVERIFY(server);
    SignalLog signalLog;
    signalLog.attach(*server, this);

    QTcpSocket leaving;
    QVERIFY(signalLog.connectInTheClear(leaving, *server));
    if (!sent.isEmpty()) {
        leaving.write(sent);
        // Gets the bytes out of the socket's buffer before the peer leaves, so that the row
        // differs from the silent one.
        QVERIFY(leaving.waitForBytesWritten(StationTest::c_eventuallyMs));
    }
    leaving.disconnectFromHost();

    // One log line serves the three rows: whatever the peer sent, its connection ends as one that
    // went away during the handshake.
    QVERIFY(StationTest::waitUntil(
        [&] { return log.contains(QStringLiteral("[DTcpServer] Socket disconnected during handshake, descriptor:")); }));
    QVERIFY(!server->hasPendingConnections());
    QCOMPARE(signalLog.pending, QList<bool>({ false }));
    // The connection was let go for good: its deadline never fires.
    QVERIFY(!log.contains(QStringLiteral("timed out")));

    // And the server goes on serving.
    std::unique_ptr<QSslSocket> client(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));
    // A complete handshake after the broken one shows that nothing of the lost connection stands
    // in the way of the next.
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
}

void TestTcpServerTls::handshakeRunningAtCloseStillCompletes()
{
    auto server = startServer();
    QVERIFY(server);
    SignalLog signalLog;
    signalLog.attach(*server, this);

    // The client connects in the clear and begins its handshake only once the server is closed.
    QSslSocket client;
    client.setSslConfiguration(clientConfiguration({ m_certificates->client(), {} }));
    // connectInTheClear() returns only after the acceptance. A connection still in the backlog
    // would be lost with the listening socket instead of being completed.
    QVERIFY(signalLog.connectInTheClear(client, *server));
    // Ends the listening only; the connection accepted before stays with the server, which goes on
    // with its handshake.
    server->close();
    QVERIFY(!server->isListening());
    client.startClientEncryption();

    QTRY_COMPARE_WITH_TIMEOUT(signalLog.pending, QList<bool>({ false, true }), StationTest::c_eventuallyMs);
    // QTcpServer prints this warning when asked for a connection while closed. The expectation has
    // to be set before the call, and Qt Test fails the test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "QTcpServer::nextPendingConnection() called while not listening");
    auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
    QVERIFY(socket && socket->isEncrypted());
}

void TestTcpServerTls::destroyingTheServerEndsRunningHandshakes()
{
    auto server = startServer();
    QVERIFY(server);
    SignalLog signalLog;
    signalLog.attach(*server, this);
    QTcpSocket waiting;
    // Makes sure that the server holds the connection as a running handshake when it is destroyed,
    // and not merely the system in its backlog.
    QVERIFY(signalLog.connectInTheClear(waiting, *server));

    // The peer neither sends nor closes anything, so its connection can only end from the server's
    // side.
    server.reset();
    QTRY_COMPARE_WITH_TIMEOUT(waiting.state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
}

void TestTcpServerTls::manyClientsAgainstASmallHandshakeMaximum()
{
    auto server = startServer();
    QVERIFY(server);
    QCOMPARE(server->maxHandshakeConnections(), DTcpServer::c_defaultMaxHandshakeConnections);
    const int maximum = 3;
    server->setMaxHandshakeConnections(maximum);
    QCOMPARE(server->maxHandshakeConnections(), maximum);
    // However long a handshake takes on a loaded machine, it keeps its place.
    server->setHandshakeReplacementAge(0);
    HandshakeWatch watch;
    // Attached before the lambda that takes the connections. Qt calls slots in the order they were
    // connected, so the watch sees the state as the server left it.
    watch.attach(*server, this);
    // Ready connections are taken at once, so only the handshake maximum holds anything back.
    QList<QPointer<QTcpSocket>> taken;
    connect(server.get(), &DTcpServer::newConnection, this, [&] {
        // Does nothing on the signal of an acceptance, when the queue is empty, and drains it on
        // the signal of a completed handshake.
        while (server->hasPendingConnections())
            taken.append(server->nextPendingConnection());
    });

    const int clientCount = 12;
    std::vector<std::unique_ptr<QSslSocket>> clients;
    for (int i = 0; i < clientCount; ++i)
        clients.emplace_back(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));

    // Both ends are awaited, since the server may have a socket ready before its client knows of
    // it, and the reverse.
    QVERIFY(StationTest::waitUntil([&] {
        return taken.size() == clientCount
            && std::all_of(clients.cbegin(), clients.cend(), [](const auto &client) { return client->isEncrypted(); });
    }));
    // Only an upper bound: on a quick machine the handshakes may hardly overlap. The two checks
    // that follow show that the twelve clients were each accepted once and that their places were
    // given back.
    QVERIFY2(watch.peak <= maximum, qPrintable(QStringLiteral("%1 handshakes at a time").arg(watch.peak)));
    QCOMPARE(watch.accepted, clientCount);
    QCOMPARE(server->handshakeConnectionCount(), 0);
    for (const QPointer<QTcpSocket> &socket : qAsConst(taken)) {
        auto *sslSocket = qobject_cast<QSslSocket *>(socket.data());
        QVERIFY(sslSocket && sslSocket->isEncrypted());
        QCOMPARE(sslSocket->state(), QAbstractSocket::ConnectedState);
    }
}

void TestTcpServerTls::handshakeMaximumHoldsBackUntilAHandshakeEnds_data()
{
    // How the handshake that fills the only place ends.
    QTest::addColumn<QString>("ending");
    // Each row frees the place in a different way, and after each of them the server must go back
    // to the backlog by itself. A way that forgot to do so would leave the second client waiting
    // until the test fails.
    QTest::newRow("completed") << "completed";
    QTest::newRow("refused certificate") << "refused";
    QTest::newRow("peer gone") << "gone";
    QTest::newRow("timed out") << "timeout";
}

void TestTcpServerTls::handshakeMaximumHoldsBackUntilAHandshakeEnds()
{
    QFETCH(QString, ending);

    auto server = startServer();
    QVERIFY(server);
    // With a single place, the second client can be accepted only after the first handshake has
    // ended.
    server->setMaxHandshakeConnections(1);
    // The place is held until the handshake ends by itself.
    server->setHandshakeReplacementAge(0);
    // Only the row about time-outs may see one; the others would fail their wait first.
    server->setHandshakeTimeout(ending == QLatin1String("timeout") ? 500 : 10 * StationTest::c_eventuallyMs);
    HandshakeWatch watch;
    // The callback set below raises the limit right after the first acceptance as well. The
    // "timeout" row relies on a running handshake keeping the limit it was accepted with: the
    // first connection still ends after 500 ms, while the second gets the long one.
    watch.attach(*server, this);
    // The connection that waits gets all the time it needs, however loaded the machine.
    watch.onAccepted = [&](int) { server->setHandshakeTimeout(10 * StationTest::c_eventuallyMs); };
    SignalLog signalLog;
    signalLog.attach(*server, this);

    // The first connection takes the place and keeps it while its peer stays silent.
    const TlsIdentity blockerIdentity =
        ending == QLatin1String("refused") ? m_certificates->expiredClient() : m_certificates->client();
    QSslSocket blocker;
    blocker.setSslConfiguration(clientConfiguration({ blockerIdentity, {} }));
    // Accepted but silent: the TLS part starts only when the row calls for it further down.
    QVERIFY(signalLog.connectInTheClear(blocker, *server));
    QCOMPARE(server->handshakeConnectionCount(), 1);

    // The second one waits in the backlog, though connected as far as its peer can tell.
    std::unique_ptr<QSslSocket> waiting(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));
    // The system completes a TCP connection for a listening port before the server accepts it, so
    // the client is connected while the server knows nothing of it.
    QTRY_COMPARE_WITH_TIMEOUT(waiting->state(), QAbstractSocket::ConnectedState, StationTest::c_eventuallyMs);
    QCOMPARE(watch.accepted, 1);
    QVERIFY(!waiting->isEncrypted());

    if (ending == QLatin1String("completed") || ending == QLatin1String("refused"))
        blocker.startClientEncryption();
    else if (ending == QLatin1String("gone"))
        blocker.abort();

    // Reached only if the end of the first handshake made the server accept the waiting
    // connection.
    QTRY_VERIFY_WITH_TIMEOUT(waiting->isEncrypted(), StationTest::c_eventuallyMs);
    QCOMPARE(watch.accepted, 2);
    QCOMPARE(watch.peak, 1);

    // What became of the first connection is what the row says, and nothing else.
    QList<QSslSocket *> ready;
    // The client can be encrypted before the server has queued its socket, so the loop keeps
    // draining until the expected number is there: two if the first handshake completed as well,
    // otherwise only the second client's.
    QVERIFY(StationTest::waitUntil([&] {
        while (server->hasPendingConnections())
            ready.append(qobject_cast<QSslSocket *>(server->nextPendingConnection()));
        return ready.size() == (ending == QLatin1String("completed") ? 2 : 1);
    }));
    if (ending != QLatin1String("completed"))
        QTRY_COMPARE_WITH_TIMEOUT(blocker.state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    QCOMPARE(watch.log.count(QStringLiteral("SSL handshake timed out")), ending == QLatin1String("timeout") ? 1 : 0);
    // Compared as a yes or no, since one refused certificate may take more than one line.
    QCOMPARE(watch.log.count(c_sslErrorLine) > 0, ending == QLatin1String("refused"));
    // The second client's socket is the last one in each row: either alone, or behind the first,
    // whose handshake ended before the second was accepted.
    QCOMPARE(ready.last()->peerCertificate(), m_certificates->client().certificate());
}

void TestTcpServerTls::floodOfSilentPeersDoesNotShutOutAClient()
{
    auto server = startServer();
    QVERIFY(server);
    const int maximum = 4;
    const int silentCount = 10;
    const int limitMs = 400;
    server->setMaxHandshakeConnections(maximum);
    server->setHandshakeTimeout(limitMs);
    // Without replacement only the time-out frees the places.
    server->setHandshakeReplacementAge(0);
    HandshakeWatch watch;
    watch.attach(*server, this);
    // The client that comes after the flood gets all the time it needs, however loaded the machine.
    watch.onAccepted = [&](int accepted) {
        // At the tenth acceptance the ten silent peers already run under the short limit, and the
        // next connection accepted is the client's. Raising the limit earlier would let silent
        // peers hold their places for the long time.
        if (accepted == silentCount)
            server->setHandshakeTimeout(10 * StationTest::c_eventuallyMs);
    };

    // Started before the flood, because the places fill up as soon as the first peers connect.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < silentCount; ++i) {
        silent.emplace_back(new QTcpSocket);
        silent.back()->connectToHost(QHostAddress::LocalHost, server->serverPort());
    }
    // All of them are queued ahead of the client before it connects.
    QVERIFY(allConnectedOrGone(silent));
    std::unique_ptr<QSslSocket> client(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));

    // With four places and 400 ms each, peers 1 to 4 leave after about 400 ms and peers 5 to 8
    // after about 800 ms. The client then comes in beside peers 9 and 10. The bound checked below
    // is 2 * 400 * 95 / 100 = 760 ms.
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
    auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
    QVERIFY(socket && socket->isEncrypted());
    QCOMPARE(socket->peerCertificate(), m_certificates->client().certificate());
    // Ten peers holding one of four places each for the limit: two rounds of
    // them at least went first (less the 5% a coarse timer may fire early).
    QVERIFY2(clock.elapsed() >= 2 * limitMs * 95 / 100, qPrintable(QStringLiteral("served after %1 ms").arg(clock.elapsed())));

    // The last two silent peers were accepted together with the client and still have their limit
    // to run when it is served.
    QVERIFY(StationTest::waitUntil([&] {
        return std::all_of(silent.cbegin(), silent.cend(),
                           [](const auto &peer) { return peer->state() == QAbstractSocket::UnconnectedState; });
    }));
    QCOMPARE(watch.log.count(QStringLiteral("[DTcpServer] SSL handshake timed out for descriptor:")), silentCount);
    // Ten silent peers and the client: each was accepted once, none was skipped or taken twice.
    QCOMPARE(watch.accepted, silentCount + 1);
    QVERIFY2(watch.peak <= maximum, qPrintable(QStringLiteral("%1 handshakes at a time").arg(watch.peak)));
    QVERIFY(!server->hasPendingConnections());
}

void TestTcpServerTls::silentPeersGiveTheirPlacesToAClient()
{
    auto server = startServer();
    QVERIFY(server);
    const int maximum = 4;
    // Three times as many silent peers as places, so the client cannot be served by one round of
    // replacement alone.
    const int silentCount = 3 * maximum;
    const int replacementMs = 200;
    server->setMaxHandshakeConnections(maximum);
    // The silent peers would hold their places far longer than the test runs.
    server->setHandshakeTimeout(20 * StationTest::c_eventuallyMs);
    // Once a connection has held its place this long, it can be made to give way to one that
    // waits. If each round took the full age, twelve peers in four places would need three rounds,
    // 3 * 200 = 600 ms, before the client's turn.
    server->setHandshakeReplacementAge(replacementMs);
    QCOMPARE(server->handshakeReplacementAge(), replacementMs);
    HandshakeWatch watch;
    watch.attach(*server, this);

    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < silentCount; ++i) {
        silent.emplace_back(new QTcpSocket);
        silent.back()->connectToHost(QHostAddress::LocalHost, server->serverPort());
    }
    // Puts the silent peers ahead of the client in the backlog. Some may have been replaced
    // already while the test waits here.
    QVERIFY(allConnectedOrGone(silent));
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QSslSocket> client(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));

    // Behind the flood, in rounds of the replacement age rather than of the time-out.
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
    auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
    QVERIFY(socket && socket->isEncrypted());
    QCOMPARE(socket->peerCertificate(), m_certificates->client().certificate());
    // Far below the handshake time-out, so the places cannot have come free by time-outs.
    QVERIFY2(clock.elapsed() < server->handshakeTimeout() / 2,
             qPrintable(QStringLiteral("served after %1 ms").arg(clock.elapsed())));
    QVERIFY2(watch.peak <= maximum, qPrintable(QStringLiteral("%1 handshakes at a time").arg(watch.peak)));
    // Lines about silent peers are bounded (three a second): the drops below count them all.
    QVERIFY(watch.log.contains(QStringLiteral("gives its place after")));
    QCOMPARE(watch.log.count(QStringLiteral("SSL handshake timed out")), 0);
    // The peers that gave their places were dropped, not served.
    QVERIFY(StationTest::waitUntil([&] {
        // At least 12 - 4 = 8 peers must be gone. The last ones may keep their places, because
        // replacement needs a connection that waits, and after the client there is none.
        return std::count_if(silent.cbegin(), silent.cend(), [](const auto &peer) {
            return peer->state() == QAbstractSocket::UnconnectedState;
        }) >= silentCount - maximum;
    }));
    QVERIFY(!server->hasPendingConnections());
}

void TestTcpServerTls::silentPeerIsDroppedAfterTheHelloTimeout_data()
{
    QTest::addColumn<QByteArray>("sent"); // before the peer stops; empty: nothing
    QTest::addColumn<bool>("droppedAtHello");

    // The hello limit ends at the first bytes of a peer: the silent one falls under it, while the
    // one that sent part of a hello is left to the handshake limit.
    QTest::newRow("silent peer") << QByteArray() << true;
    QTest::newRow("truncated client hello") << QByteArray::fromHex("160301020001000200") << false;
}

void TestTcpServerTls::silentPeerIsDroppedAfterTheHelloTimeout()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, droppedAtHello);

    StationTest::LogCapture log;
    auto server = startServer();
    QVERIFY(server);
    // The hello limit starts out as 0, so the tests that do not set it see only the handshake
    // limit and the replacement.
    QCOMPARE(server->helloTimeout(), 0);
    const int helloMs = 300;
    // Five times the hello limit, so the time at which a peer is dropped tells clearly which of
    // the two limits ended it.
    const int handshakeMs = 1500;
    server->setHelloTimeout(helloMs);
    server->setHandshakeTimeout(handshakeMs);
    QCOMPARE(server->helloTimeout(), helloMs);
    QSignalSpy refused(server.get(), &DTcpServer::errorOccurred);
    // A negative value is refused: it raises errorOccurred() once and leaves the limit set before
    // in force, which the rest of the test then uses.
    server->setHelloTimeout(-1);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(server->helloTimeout(), helloMs);
    SignalLog signalLog;
    signalLog.attach(*server, this);

    QElapsedTimer clock;
    clock.start();
    QTcpSocket peer;
    QVERIFY(signalLog.connectInTheClear(peer, *server));
    if (!sent.isEmpty()) {
        peer.write(sent);
        QVERIFY(peer.waitForBytesWritten(StationTest::c_eventuallyMs));
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    // Never sooner than its limit; a peer that began its handshake has the whole handshake time.
    QVERIFY2(clock.elapsed() >= (droppedAtHello ? helloMs : handshakeMs),
             qPrintable(QStringLiteral("dropped after %1 ms").arg(clock.elapsed())));
    // Exactly one of the two lines is logged for each row. The times have lower bounds only, so it
    // is the log that shows which limit did the work.
    QCOMPARE(log.count(QStringLiteral("sent nothing within")), droppedAtHello ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("SSL handshake timed out")), droppedAtHello ? 0 : 1);
    QVERIFY(!server->hasPendingConnections());
    // The dropped peer no longer counts against the maximum.
    QCOMPARE(server->handshakeConnectionCount(), 0);
}

void TestTcpServerTls::silentPeersGiveWayBeforeRunningHandshakes()
{
    StationTest::LogCapture log;
    auto server = startServer();
    QVERIFY(server);
    const int maximum = 2;
    server->setMaxHandshakeConnections(maximum);
    // Longer than the test: a running handshake keeps its place.
    server->setHandshakeReplacementAge(20 * StationTest::c_eventuallyMs);
    server->setHandshakeTimeout(40 * StationTest::c_eventuallyMs);
    SignalLog signalLog;
    signalLog.attach(*server, this);

    // The first place: a handshake that has begun and stopped half-way.
    QTcpSocket halfway;
    // Returns after the acceptance, so this peer is certain to have the first place and the silent
    // one the second. The older connection is the one that must stay, so giving way cannot go by
    // age alone.
    QVERIFY(signalLog.connectInTheClear(halfway, *server));
    halfway.write(QByteArray::fromHex("160301020001000200"));
    QVERIFY(halfway.waitForBytesWritten(StationTest::c_eventuallyMs));
    // The second: a peer that says nothing.
    QTcpSocket silent;
    QVERIFY(signalLog.connectInTheClear(silent, *server));
    // Both places are taken, so the client below can only be accepted if one of these two goes.
    QCOMPARE(server->handshakeConnectionCount(), maximum);

    // A client coming now takes the silent peer's place, not the running handshake's.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QSslSocket> client(startClient({ m_certificates->client(), {} }, server->serverPort(), nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
    auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
    QVERIFY(socket && socket->isEncrypted());
    QCOMPARE(socket->peerCertificate(), m_certificates->client().certificate());
    // The client is served, the silent peer is gone and the half-way one is still there: together
    // they show whose place was taken.
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, StationTest::c_eventuallyMs);
    QCOMPARE(halfway.state(), QAbstractSocket::ConnectedState);
    // occurrences() instead of a plain count of lines, because the server may hold back lines of
    // this kind and report their number later.
    QCOMPARE(occurrences(log, QStringLiteral("the silent peer of descriptor")), 1);
    // Printed for information. How soon a silent peer gives way depends on the load of the
    // machine, so the time is not checked.
    qInfo().noquote() << QStringLiteral("served after %1 ms").arg(clock.elapsed());
}

void TestTcpServerTls::offersOnlyAuthenticatedSuites_data()
{
    QTest::addColumn<QStringList>("offer"); // what the client offers, besides its certificate
    QTest::addColumn<bool>("answered"); // the server chose something of it

    QTest::newRow("TLS 1.3") << QStringList { QStringLiteral("-tls1_3") } << true;
    QTest::newRow("TLS 1.2, AEAD") << QStringList { QStringLiteral("-tls1_2") } << true;
    // The -cipher option governs the suites up to TLS 1.2 only. The rows that use it therefore fix
    // the version too, or the client would offer TLS 1.3 suites besides and get an answer.
    QTest::newRow("TLS 1.2, PSK only") << QStringList { QStringLiteral("-tls1_2"), QStringLiteral("-cipher"),
        QStringLiteral("PSK"), QStringLiteral("-psk"), QStringLiteral("1a2b3c4d") } << false;
    // Removing the GCM and CCM suites leaves those that encrypt and authenticate in separate
    // steps.
    QTest::newRow("TLS 1.2, CBC only")
        << QStringList { QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("AES:CAMELLIA:!AESGCM:!AESCCM") }
        << false;
    QTest::newRow("TLS 1.2, without forward secrecy")
        << QStringList { QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("kRSA") } << false;
    // Recent OpenSSL does not offer TLS 1.1 at its default security level. Lowering the level
    // makes sure that the refusal comes from the server and not from the client itself.
    QTest::newRow("TLS 1.1") << QStringList { QStringLiteral("-tls1_1"), QStringLiteral("-cipher"),
        QStringLiteral("DEFAULT:@SECLEVEL=0") } << false;
}

void TestTcpServerTls::offersOnlyAuthenticatedSuites()
{
    QFETCH(QStringList, offer);
    QFETCH(bool, answered);

    // A server given Qt's default suites, as any caller may build its configuration.
    auto server = startServer();
    QVERIFY(server);
    int exitCode = -1;
    QProcess sClient;
    sClient.setProcessChannelMode(QProcess::MergedChannels);
    // With -msg, s_client prints the handshake messages as they pass, which is how the test can
    // see whether a ServerHello came.
    sClient.start(m_openssl,
                  QStringList { QStringLiteral("s_client"), QStringLiteral("-connect"),
                                QStringLiteral("127.0.0.1:%1").arg(server->serverPort()), QStringLiteral("-cert"),
                                m_certificates->client().certificatePath, QStringLiteral("-key"),
                                m_certificates->client().keyPath, QStringLiteral("-CAfile"),
                                m_certificates->caCertificatePath(), QStringLiteral("-msg") }
                      + offer);
    QVERIFY(sClient.waitForStarted(StationTest::c_eventuallyMs));
    // At the end of its input s_client closes the connection and exits. With its input left open,
    // an answered handshake would keep it running.
    sClient.closeWriteChannel();
    // The server's socket is taken, so that a completed handshake ends with the client's input.
    connect(server.get(), &DTcpServer::newConnection, this, [&] {
        // Only rows with a completed handshake get here with something pending. Closing the
        // connection from this side as well lets s_client finish.
        while (server->hasPendingConnections())
            server->nextPendingConnection()->disconnectFromHost();
    });
    // Waits on the process state instead of blocking in waitForFinished(), because the server in
    // this same process must go on handling events for the handshake to proceed.
    QVERIFY(StationTest::waitUntil([&] { return sClient.state() == QProcess::NotRunning; }));
    exitCode = sClient.exitCode();
    const QString output = QString::fromLocal8Bit(sClient.readAll());
    // The server's hello says it took one of the client's suites.
    QCOMPARE(output.contains(QStringLiteral("ServerHello")), answered);
    // The suite must be one that encrypts and authenticates in one step:
    // "ECDHE-ECDSA-AES256-GCM-SHA384" matches, while "ECDHE-ECDSA-AES256-SHA384" does not. TLS 1.3
    // suites are named TLS_..., without a key exchange in the name.
    if (answered)
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("Cipher is (TLS_AES|TLS_CHACHA20|ECDHE-ECDSA-(AES\\d+-GCM|CHACHA20))"))),
                 qPrintable(output));
    Q_UNUSED(exitCode)
}

void TestTcpServerTls::namesTheAuthoritiesItTrusts()
{
    // Trusting the station CA and the foreign one: both are named.
    auto server = startServer(m_certificates->caCertificates() + m_certificates->foreignCaCertificates());
    QVERIFY(server);
    // The versions carry the names differently, TLS 1.2 in the certificate request itself and TLS
    // 1.3 in an extension of it, so each is tried on its own.
    for (const QString &version : { QStringLiteral("-tls1_2"), QStringLiteral("-tls1_3") }) {
        QProcess sClient;
        sClient.setProcessChannelMode(QProcess::MergedChannels);
        // The client has no certificate to present. That does not matter here: the names arrive
        // with the server's request, before the client's answer can be refused.
        sClient.start(m_openssl,
                      { QStringLiteral("s_client"), QStringLiteral("-connect"),
                        QStringLiteral("127.0.0.1:%1").arg(server->serverPort()), QStringLiteral("-CAfile"),
                        m_certificates->caCertificatePath(), version });
        QVERIFY(sClient.waitForStarted(StationTest::c_eventuallyMs));
        sClient.closeWriteChannel();
        QVERIFY(StationTest::waitUntil([&] { return sClient.state() == QProcess::NotRunning; }));
        const QString output = QString::fromLocal8Bit(sClient.readAll());
        const int names = output.indexOf(QStringLiteral("Acceptable client certificate CA names"));
        QVERIFY2(names >= 0, qPrintable(version + QLatin1Char('\n') + output));
        // Only the part between the two headings is searched. The names of authorities also appear
        // elsewhere in the output, for example as the issuer of the server's certificate, and must
        // not count.
        const QString list = output.mid(names, output.indexOf(QStringLiteral("Requested Signature"), names) - names);
        QVERIFY2(list.contains(QStringLiteral("Station Test CA")) && list.contains(QStringLiteral("Foreign Test CA")),
                 qPrintable(version + QLatin1Char('\n') + list));
        // Leaves nothing pending from one version to the next.
        while (server->hasPendingConnections())
            server->nextPendingConnection()->abort();
    }
}

void TestTcpServerTls::opensslClient_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("errorName"); // empty: accepted

    QTest::newRow("station client") << "client" << QString();
    // s_client sends only its own certificate here, without the foreign root, so the error is the
    // missing issuer and not a self-signed root in the chain.
    QTest::newRow("foreign client") << "foreign" << "(UnableToGetLocalIssuerCertificate)";
    QTest::newRow("expired client") << "expired" << "(CertificateExpired)";
}

void TestTcpServerTls::opensslClient()
{
    QFETCH(QString, identity);
    QFETCH(QString, errorName);
    // The data rows carry names instead of identities; a name other than the first two stands for
    // the expired client.
    const TlsIdentity presented = identity == QLatin1String("client") ? m_certificates->client()
        : identity == QLatin1String("foreign")                          ? m_certificates->foreignClient()
                                                                        : m_certificates->expiredClient();

    StationTest::LogCapture log;
    auto server = startServer();
    QVERIFY(server);

    QProcess sClient;
    // The -quiet option keeps session details out of the output but also makes s_client ignore the
    // end of its input. -no_ign_eof takes that back, and the end of the conversation below depends
    // on it. With -verify_return_error the client gives up if the server's certificate does not
    // verify.
    sClient.start(m_openssl,
                  { QStringLiteral("s_client"), QStringLiteral("-connect"),
                    QStringLiteral("127.0.0.1:%1").arg(server->serverPort()), QStringLiteral("-cert"),
                    presented.certificatePath, QStringLiteral("-key"), presented.keyPath, QStringLiteral("-CAfile"),
                    m_certificates->caCertificatePath(), QStringLiteral("-verify_return_error"),
                    QStringLiteral("-quiet"), QStringLiteral("-no_ign_eof") });
    QVERIFY2(sClient.waitForStarted(StationTest::c_eventuallyMs), qPrintable(sClient.errorString()));
    // Written before the handshake is done. The line waits in the pipe and s_client sends it once
    // the connection is up.
    sClient.write("hello from openssl\n");

    if (errorName.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), StationTest::c_eventuallyMs);
        auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
        QVERIFY(socket && socket->isEncrypted());
        QCOMPARE(socket->peerCertificate(), presented.certificate());
        QTRY_VERIFY_WITH_TIMEOUT(socket->canReadLine(), StationTest::c_eventuallyMs);
        QCOMPARE(socket->readLine(), QByteArray("hello from openssl\n"));
        socket->write("hello from the station\n");
        QByteArray output;
        // The answer may arrive in pieces, so the output is collected over several reads and
        // searched as a whole.
        QVERIFY(StationTest::waitUntil([&] {
            output += sClient.readAllStandardOutput();
            return output.contains("hello from the station");
        }));
        // s_client ends the conversation when its input ends.
        QSignalSpy disconnected(socket, &QSslSocket::disconnected);
        // Closing the input makes s_client close the connection, which the server's socket reports
        // as disconnected().
        sClient.closeWriteChannel();
        QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    } else {
        // The line about the error is the server's own verdict on the certificate; the client's
        // exit alone would not tell why it was refused.
        QVERIFY(StationTest::waitUntil([&] { return log.contains(c_sslErrorLine); }));
        QVERIFY2(log.linesContaining(c_sslErrorLine).constFirst().text.contains(errorName),
                 qPrintable(log.linesContaining(c_sslErrorLine).constFirst().text));
        QVERIFY(!server->hasPendingConnections());
    }
    // In the refused rows the input is still open, so s_client can only end because the server
    // closed the connection.
    QVERIFY2(sClient.waitForFinished(StationTest::c_eventuallyMs), "s_client ends with its connection");
    QVERIFY(!server->hasPendingConnections());
}

// Gives the tests a QCoreApplication with an event loop but no GUI, so they run without a display.
// The .moc file is included below because the class with Q_OBJECT is defined in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestTcpServerTls)
#include "tst_tcp_server_tls.moc"
