/*
 * Drives a DTcpClient through real sockets on the local machine and checks what it reports, in
 * which order and how soon. A typical test sets up a peer, creates the client, attaches a
 * ClientRecorder before connecting, and then waits for recorded events while the event loop runs.
 * The peers range from scripted and silent ones to TLS servers, one of them an external openssl
 * process. Expected event lists are compared whole, so an extra or reordered signal fails a test
 * as surely as a missing one. The certificates are created once, before the first test, and shared
 * by the TLS tests; clients and peers are local to each test.
 */
#include <comm/d_tcp_client.h>

#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/scripted_tcp_peer.h>
#include <test_support/silent_tcp_host.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using StationTest::c_eventuallyMs;
using StationTest::waitUntil;

using ClientCall = std::function<void(DTcpClient &)>;
// The refusedCalls() table stores its calls in a QVariant, and QFETCH takes them out again; both
// need the type known to Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ClientCall)

namespace {

//! Everything a client reports, in order, with the time it came.
class ClientRecorder : public QObject
{
public:
    // Only signals emitted after construction are recorded, so create the recorder before the call
    // whose events matter. In the tests it is declared after the client and therefore destroyed
    // first, which means that what the client emits from its destructor does not reach it.
    explicit ClientRecorder(DTcpClient *client)
    {
        m_clock.start();
        // Turns the enum value into its key, so DTcpClient::Connecting becomes "state:Connecting".
        // Renaming a State enumerator therefore changes the strings the tests compare with.
        const QMetaEnum states = QMetaEnum::fromType<DTcpClient::State>();
        connect(client, &DTcpClient::stateChanged, this, [this, states](DTcpClient::State state) {
            add(QStringLiteral("state:") + QLatin1String(states.valueToKey(state)));
        });
        connect(client, &DTcpClient::connected, this, [this] { add(QStringLiteral("connected")); });
        connect(client, &DTcpClient::disconnected, this, [this] { add(QStringLiteral("disconnected")); });
        connect(client, &DTcpClient::encrypted, this, [this] { add(QStringLiteral("encrypted")); });
        // The errors of successive signals are gathered in one list until clear(), while each
        // signal adds one event.
        connect(client, &DTcpClient::sslErrors, this, [this](const QList<QSslError> &errors) {
            m_sslErrors += errors;
            add(QStringLiteral("sslErrors"));
        });
        connect(client, &DTcpClient::errorOccurred, this, [this](const QString &error) {
            m_errors.append(error);
            add(QStringLiteral("error:") + error);
        });
    }

    // Builds a new list on each call. A caller can keep the result as a snapshot while further
    // events come in.
    QStringList events() const
    {
        QStringList names;
        for (const Event &event : m_events)
            names.append(event.what);
        return names;
    }
    QStringList errors() const { return m_errors; }
    QList<QSslError> sslErrors() const { return m_sslErrors; }
    // Compares whole strings, case included: "disconnected", the signal, is counted apart from
    // "state:Disconnected", the state change.
    int count(const QString &what) const { return events().count(what); }

    //! The time of the \a occurrence-th event \a what, or -1.
    qint64 timeOf(const QString &what, int occurrence = 1) const
    {
        // Occurrences are numbered from 1. The counter goes down only on a match, because && skips
        // the decrement otherwise: with occurrence 2, the first match brings it to 1, and the
        // second to 0 and returns its time.
        for (const Event &event : m_events) {
            if (event.what == what && --occurrence == 0)
                return event.at;
        }
        return -1;
    }

    // Counts everything since the last clear(), so it succeeds at once when the event has already
    // come. With a growing occurrences value a test can wait for the second or third connection
    // without clearing in between.
    bool waitFor(const QString &what, int occurrences = 1, int timeoutMs = c_eventuallyMs) const
    {
        return waitUntil([&] { return count(what) >= occurrences; }, timeoutMs);
    }

    // Drops the events but leaves the clock running, so later times are still measured from the
    // recorder's construction. Occurrence numbers start again from 1.
    void clear()
    {
        m_events.clear();
        m_errors.clear();
        m_sslErrors.clear();
    }

private:
    // The time is in milliseconds since the recorder was constructed.
    struct Event
    {
        qint64 at;
        QString what;
    };

    void add(const QString &what) { m_events.append({ m_clock.elapsed(), what }); }

    QElapsedTimer m_clock;
    QList<Event> m_events;
    QStringList m_errors;
    QList<QSslError> m_sslErrors;
};

//! The frames of a keep-alive generator bound to a member function.
class FrameSource : public QObject
{
public:
    // Numbers the frames from 1, so the first is "KA1\n" and the third "KA3\n". A skipped,
    // repeated or reordered call therefore shows in the bytes the peer receives.
    QByteArray next()
    {
        ++calls;
        return QByteArray("KA") + QByteArray::number(calls) + '\n';
    }
    // Equals the number in the latest frame, which lets a test work out what the last frame on the
    // wire must be.
    int calls = 0;
};

//! An `openssl s_server` on 127.0.0.1, as a TLS stack nobody here wrote.
class OpenSslServer
{
public:
    // Port 0 lets the system pick a free port, and the constructor then reads the chosen one from
    // the server's output. If the program cannot be started or ends early, port() stays 0; the
    // tests check that first and show the output as the reason.
    explicit OpenSslServer(const QStringList &arguments)
    {
        // Error messages of the server then end up in the same buffer as its normal output, so
        // output() can explain a failed start.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("openssl"),
            QStringList { QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:0") }
                + arguments);
        if (!m_process.waitForStarted(c_eventuallyMs))
            return;
        static const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
        waitUntil([&] {
            m_output += m_process.readAll();
            const QRegularExpressionMatch match = accept.match(QString::fromLatin1(m_output));
            if (match.hasMatch())
                m_port = match.captured(1).toUShort();
            return m_port != 0 || m_process.state() == QProcess::NotRunning;
        });
    }
    // The server may still be listening when a test ends, so it is killed here. Waiting for it to
    // finish keeps QProcess from being destroyed with a running child.
    ~OpenSslServer()
    {
        m_process.kill();
        m_process.waitForFinished(c_eventuallyMs);
    }

    quint16 port() const { return m_port; }
    // Returns everything printed since the start, not just the new part. Reading takes the bytes
    // out of the process, so they have to be kept in m_output, where the port search has already
    // put the first ones.
    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    // Searches the accumulated output, so text that arrives split over two reads is still found,
    // and text printed earlier matches at once.
    bool waitForOutput(const QByteArray &needle)
    {
        return waitUntil([&] { return output().contains(needle); });
    }
    // Feeds the server's standard input, which s_server sends on to the connected client over TLS.
    void write(const QByteArray &bytes) { m_process.write(bytes); }

private:
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};

/*!
 * A peer that takes every TCP connection and never writes a byte, so a TLS
 * client's handshake never completes. It keeps the connections it took.
 */
class StalledHandshakePeer : public QTcpServer
{
public:
    // The loop empties the queue of pending connections, and nextPendingConnection() ends it by
    // returning null. The sockets are children of the server, so the list holds plain pointers and
    // deletes nothing.
    StalledHandshakePeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                m_sockets.append(socket);
        });
    }

    // Listens on a port chosen by the system; serverPort() tells which one afterwards. Until this
    // succeeds the peer takes no connection.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    // Counts closed connections too, since nothing is removed from the list. That is what shows
    // how many attempts a client made.
    int taken() const { return m_sockets.count(); }
    //! How many of the connections taken are still open.
    int open() const
    {
        // A socket learns of the client's close only through the event loop, so the tests wait for
        // this number to change instead of reading it once.
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(),
            [](const QTcpSocket *socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
    }

private:
    QList<QTcpSocket *> m_sockets;
};

//! A client configuration that trusts the station CA and presents no certificate.
QSslConfiguration anonymousClientConfiguration(const StationTest::TestCertificates &certificates)
{
    // Gives the client no certificate and no key of its own, while the station CA still lets it
    // verify the server. A handshake that fails with this configuration is therefore one the
    // server refused.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(certificates.caCertificates());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

} // namespace

// Qt Test runs each private slot as a test, calling the slot with the same name plus _data first
// to fill its table. initTestCase() runs once before them. A new test has to be declared among the
// private slots, or it will not run.
class TestTcpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void refusedCalls_data();
    void refusedCalls();
    void refusedTimeoutKeepsThePreviousOne();
    void writeWhileConnectingIsRefused();

    void plainConnectionExchangesData_data();
    void plainConnectionExchangesData();
    void disconnectFromHostClosesInOrder();
    void destroyingTheClientReportsTheEnd();
    void readTimeoutAbortsSilentConnection();
    void readTimeoutRunsFromTheLastArrival();

    void failedAttemptEndsDisconnected_data();
    void failedAttemptEndsDisconnected();
    void lostConnectionIsRetriedAfterTheDelay();
    void failedRetriesGoOnUntilOneConnects();
    void establishedRetryResetsTheCount();
    void lostConnectionWithoutRetriesEndsQuietly();
    void disconnectFromHostEndsReconnection();
    void newConnectionSupersedesAnArmedRetry();
    void disconnectFromHostCancelsAnAttempt_data();
    void disconnectFromHostCancelsAnAttempt();
    void cancelFromAStateSlotIsFinal_data();
    void cancelFromAStateSlotIsFinal();

    void keepAliveSendsTheFixedFrame();
    void keepAliveAsksTheBoundGenerator();
    void keepAliveSkipsEmptyFrames();
    void keepAliveStartsAtOnceOnConnectedClient();

    void tlsTakesEffectAtTheNextConnection();
    void mutualTlsExchangesData();
    void untrustedServerReportsEveryErrorAndStopsRetrying_data();
    void untrustedServerReportsEveryErrorAndStopsRetrying();
    void refusedHandshakesUseUpTheAttempts();
    void stalledHandshakeEndsAtTheConnectTimeout_data();
    void stalledHandshakeEndsAtTheConnectTimeout();
    void openSslServerTakesMutualTls();
    void openSslServerRefusesForeignClient();

private:
    //! `openssl s_server` as a station server: the station identity, and a client certificate required.
    QStringList stationServerArguments() const;

    // Created in initTestCase() rather than with the object, so that a failure is reported as a
    // test failure. The TLS tests dereference it without checking.
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
};

// The capital -Verify makes a client certificate mandatory, and -verify_return_error ends the
// handshake when that certificate fails verification; without it s_server would carry on after the
// error. Callers append options of their own, such as the TLS version or the number of
// connections. Needs m_certificates.
QStringList TestTcpClient::stationServerArguments() const
{
    const StationTest::TlsIdentity identity = m_certificates->server();
    return { QStringLiteral("-cert"), identity.certificatePath, QStringLiteral("-key"), identity.keyPath,
        QStringLiteral("-CAfile"), m_certificates->caCertificatePath(), QStringLiteral("-Verify"), QStringLiteral("2"),
        QStringLiteral("-verify_return_error") };
}

// When this check fails, Qt Test skips the test functions, so none of them meets certificates that
// are unusable.
void TestTcpClient::initTestCase()
{
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
}

// ---------------------------------------------------------------------------
// Arguments

void TestTcpClient::refusedCalls_data()
{
    // Each row holds a call to make on a fresh client and the error it must report. An empty error
    // means the call has to be accepted without a word.
    QTest::addColumn<ClientCall>("call");
    QTest::addColumn<QString>("error");

    // A working generator, so that in the row using it the interval of -5 ms is the one thing to
    // refuse.
    const DTcpClient::KeepAliveGenerator generator = [] { return QByteArray("x"); };

    QTest::newRow("empty host") << ClientCall([](DTcpClient &c) { c.connectToHost(QString(), 1); })
                                << "Host address is empty";
    QTest::newRow("port 0") << ClientCall([](DTcpClient &c) { c.connectToHost(QStringLiteral("127.0.0.1"), 0); })
                            << "Port number is invalid (0)";
    QTest::newRow("negative retries") << ClientCall([](DTcpClient &c) { c.setAutoReconnect(true, -1, 100); })
                                      << "Auto-reconnect: maxRetries cannot be negative";
    QTest::newRow("negative delay") << ClientCall([](DTcpClient &c) { c.setAutoReconnect(true, 1, -1); })
                                    << "Auto-reconnect: delay cannot be negative";
    // The limits apply only when reconnection is being switched on; the same -1 values with true
    // are refused in the rows above.
    QTest::newRow("disabling takes any value")
        << ClientCall([](DTcpClient &c) { c.setAutoReconnect(false, -1, -1); }) << QString();
    QTest::newRow("keep-alive every 0 ms")
        << ClientCall([](DTcpClient &c) { c.setKeepAlive(true, 0, QByteArray("x")); })
        << "Keep-alive interval must be positive";
    QTest::newRow("generated keep-alive every -5 ms")
        << ClientCall([generator](DTcpClient &c) { c.setKeepAlive(true, -5, generator); })
        << "Keep-alive interval must be positive";
    // The interval is valid here, which leaves the empty callback as the one reason to refuse.
    QTest::newRow("empty generator") << ClientCall([](DTcpClient &c) {
        c.setKeepAlive(true, 100, DTcpClient::KeepAliveGenerator());
    }) << "Keep-alive generator callback cannot be empty when enabled";
    // Switching off ignores the interval and the frame, so 0 and an empty frame raise no error.
    // Other tests rely on this form to stop a running keep-alive.
    QTest::newRow("keep-alive off") << ClientCall([](DTcpClient &c) { c.setKeepAlive(false, 0, QByteArray()); })
                                    << QString();
    QTest::newRow("negative connect time-out")
        << ClientCall([](DTcpClient &c) { c.setTimeout(-1, 0); }) << "Connect timeout cannot be negative";
    QTest::newRow("negative read time-out")
        << ClientCall([](DTcpClient &c) { c.setTimeout(0, -1); }) << "Read timeout cannot be negative";
    // Two bad values still give one error, the one for the connect time-out, because that is
    // checked first.
    QTest::newRow("both negative, connect first")
        << ClientCall([](DTcpClient &c) { c.setTimeout(-1, -1); }) << "Connect timeout cannot be negative";
    QTest::newRow("null TLS configuration")
        << ClientCall([](DTcpClient &c) { c.setSslConfiguration(QSslConfiguration()); }) << "Invalid SSL configuration";
    // This client has no socket either, so the row also fixes the order of the checks: the empty
    // data is reported, not the absent socket. A failing QCOMPARE inside the lambda marks the test
    // as failed but only leaves the lambda.
    QTest::newRow("empty write") << ClientCall([](DTcpClient &c) { QCOMPARE(c.write(QByteArray()), -1); })
                                 << "Cannot write empty data";
    // Before the first connectToHost() there is no socket at all. Once there is one, a write
    // outside a connection gives "Cannot write: not connected" instead.
    QTest::newRow("write without socket")
        << ClientCall([](DTcpClient &c) { QCOMPARE(c.write("x"), -1); }) << "Cannot write: socket not initialized";
}

// Runs one row against a new client. The spies are attached before the call because a refusal is
// reported while the call is still running; the counts are read right after it, with no event loop
// in between.
void TestTcpClient::refusedCalls()
{
    QFETCH(ClientCall, call);
    QFETCH(QString, error);

    DTcpClient client;
    QSignalSpy errors(&client, &DTcpClient::errorOccurred);
    QSignalSpy states(&client, &DTcpClient::stateChanged);
    call(client);

    QCOMPARE(errors.count(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QCOMPARE(errors.first().first().toString(), error);
    // A refused connectToHost() must not even pass through Connecting, so the state signal has to
    // stay silent, not merely end up at Disconnected.
    QCOMPARE(states.count(), 0);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
    QVERIFY(!client.isConnected());
    QCOMPARE(client.bytesAvailable(), 0);
    QVERIFY(client.readAll().isEmpty());
}

// Proves that a refused setTimeout() changes neither value. In the second call the read time-out
// of 0 is valid by itself; were it stored before the connect value is checked, it would switch the
// 300 ms limit off and the awaited error would not come.
void TestTcpClient::refusedTimeoutKeepsThePreviousOne()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setTimeout(0, 300);
    client.setTimeout(-1, 0); // refused: the read time-out stays 300 ms
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());

    QVERIFY(recorder.waitFor(QStringLiteral("error:Read timeout")));
    QCOMPARE(recorder.errors(),
        (QStringList { QStringLiteral("Connect timeout cannot be negative"), QStringLiteral("Read timeout") }));
}

// The attempt has to stay open while write() is tried. The filled host leaves it unanswered, and
// setTimeout(0, 0) removes both limits, so the client is still Connecting when the write is made.
void TestTcpClient::writeWhileConnectingIsRefused()
{
    StationTest::SilentTcpHost listener;
    QVERIFY(listener.fill());
    DTcpClient client;
    client.setTimeout(0, 0);
    QSignalSpy errors(&client, &DTcpClient::errorOccurred);
    client.connectToHost(QStringLiteral("127.0.0.1"), listener.port());

    QCOMPARE(client.state(), DTcpClient::Connecting);
    QCOMPARE(client.write("early"), -1);
    QCOMPARE(errors.count(), 1);
    // The text differs from the one for a client without a socket: here the socket exists but has
    // no connection yet.
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Cannot write: not connected"));
}

// ---------------------------------------------------------------------------
// Plain connections

void TestTcpClient::plainConnectionExchangesData_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("address") << QStringLiteral("127.0.0.1");
    // Looked up by the client on a thread of its own.
    QTest::newRow("host name") << QStringLiteral("localhost");
}

// Follows one request and its answer through the client, once with an address and once with a name
// that needs a lookup. The expected events are the same for both.
void TestTcpClient::plainConnectionExchangesData()
{
    QFETCH(QString, host);
    StationTest::ScriptedTcpPeer peer;
    peer.answerEveryRead("pong\n");
    DTcpClient client;
    ClientRecorder recorder(&client);
    QSignalSpy written(&client, &DTcpClient::bytesWritten);
    QSignalSpy ready(&client, &DTcpClient::readyRead);

    client.connectToHost(host, peer.port());
    // The state changes inside connectToHost() itself, before the event loop runs, even when the
    // host name still has to be looked up.
    QCOMPARE(client.state(), DTcpClient::Connecting);
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    // The state is already Connected when connected() is emitted, so a slot on that signal can
    // rely on it.
    QCOMPARE(recorder.events(), (QStringList { "state:Connecting", "state:Connected", "connected" }));
    QVERIFY(client.isConnected());
    QVERIFY(!client.isEncrypted());

    QCOMPARE(client.write("ping\n"), qint64(5));
    QVERIFY(peer.waitForReads(1));
    QCOMPARE(peer.allBytes(), QByteArray("ping\n"));
    // TCP may deliver the answer in pieces, so the test waits for the number of bytes and not for
    // the first readyRead().
    QVERIFY(waitUntil([&] { return client.bytesAvailable() >= 5; }));
    QVERIFY(ready.count() >= 1);
    QCOMPARE(client.readAll(), QByteArray("pong\n"));
    QCOMPARE(client.bytesAvailable(), 0);
    QVERIFY(written.count() >= 1);
    qlonglong total = 0;
    // One write may be reported in several bytesWritten() signals, so their sum is compared with
    // the 5 bytes of "ping\n".
    for (const QList<QVariant> &arguments : written)
        total += arguments.first().toLongLong();
    QCOMPARE(total, qlonglong(5));
    QVERIFY(recorder.errors().isEmpty());
}

// Closing from the client's side is no error: the events are the state change and then
// disconnected(), with nothing else between or after them.
void TestTcpClient::disconnectFromHostClosesInOrder()
{
    StationTest::ScriptedTcpPeer peer;
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    // The client can report its connection before the peer has taken it. Without this wait, the
    // later check that the peer has no client could pass too early.
    QVERIFY(waitUntil([&] { return peer.hasClient(); }));

    recorder.clear();
    client.disconnectFromHost();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    QCOMPARE(recorder.events(), (QStringList { "state:Disconnected", "disconnected" }));
    QCOMPARE(client.state(), DTcpClient::Disconnected);
    QVERIFY(waitUntil([&] { return !peer.hasClient(); }));
    QCOMPARE(client.write("late"), -1);
    // The close itself left the error list empty, so the one entry comes from the late write.
    QCOMPARE(recorder.errors(), QStringList { QStringLiteral("Cannot write: not connected") });
}

// Deleting a connected client must still report the end of the connection. The client is on the
// heap so the test can choose the moment, and the signals go to a separate observer that outlives
// it.
void TestTcpClient::destroyingTheClientReportsTheEnd()
{
    StationTest::ScriptedTcpPeer peer;
    auto *client = new DTcpClient;
    QStringList seen;
    QObject observer;
    connect(client, &DTcpClient::stateChanged, &observer,
        [&](DTcpClient::State state) { seen.append(QString::number(state)); });
    connect(client, &DTcpClient::disconnected, &observer, [&] { seen.append(QStringLiteral("disconnected")); });
    client->connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(waitUntil([&] { return client->isConnected() && peer.hasClient(); }));

    seen.clear();
    delete client;
    // The signals are emitted while the destructor runs, so the list is complete as soon as delete
    // returns and needs no wait.
    QCOMPARE(seen, (QStringList { QString::number(DTcpClient::Disconnected), QStringLiteral("disconnected") }));
    QVERIFY(waitUntil([&] { return !peer.hasClient(); }));
}

// The peer stays silent, so the read time-out of 300 ms has to end the connection, and the
// client's own write must not postpone it.
void TestTcpClient::readTimeoutAbortsSilentConnection()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    StationTest::LogCapture log;
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setTimeout(0, 300);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    // Writing does not count as activity.
    QCOMPARE(client.write("hello"), qint64(5));

    QVERIFY(recorder.waitFor(QStringLiteral("error:Read timeout")));
    // Here the error comes last, after the disconnection. When the connect time-out ends an
    // attempt the order is the other way round: the error first, then state:Disconnected.
    QCOMPARE(recorder.events(),
        (QStringList { "state:Connecting", "state:Connected", "connected", "state:Disconnected", "disconnected",
            "error:Read timeout" }));
    // Expects 250 ms and not the full 300, which leaves room for a timer that fires a little early
    // and for the time between starting it and recording the event.
    QVERIFY(
        recorder.timeOf(QStringLiteral("error:Read timeout")) - recorder.timeOf(QStringLiteral("connected")) >= 250);
    QVERIFY(!client.isConnected());
    // The time-out is logged once and as critical. The capture has to exist before the client
    // connects, or the line would be missed.
    QCOMPARE(log.linesContaining(QStringLiteral("DTcpClient: read timeout occurred")).count(), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("DTcpClient: read timeout occurred")).first().type, QtCriticalMsg);
    QVERIFY(waitUntil([&] { return !peer.hasClient(); }));
}

// Checks that arriving data restarts the read time-out. The single write brings a single answer,
// after which the peer is quiet and the time-out has to run its full length again.
void TestTcpClient::readTimeoutRunsFromTheLastArrival()
{
    StationTest::ScriptedTcpPeer peer;
    // Each read is answered after 150 ms, inside the 400 ms time-out.
    peer.setScript([](const QByteArray &) {
        return QList<StationTest::ScriptedTcpPeer::Chunk> { { QByteArray("a"), 150 } };
    });
    DTcpClient client;
    ClientRecorder recorder(&client);
    QElapsedTimer sinceArrival;
    // The timer becomes valid at the first arrival, which the wait below uses as its sign that the
    // answer is in. Reading the data keeps it from piling up in the client.
    connect(&client, &DTcpClient::readyRead, &client, [&] {
        client.readAll();
        sinceArrival.start();
    });
    client.setTimeout(0, 400);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    client.write("1");
    QVERIFY(waitUntil([&] { return sinceArrival.isValid(); }));

    // The answer comes about 150 ms after the write, so the error is due some 400 ms later. A
    // time-out counted from the connection would strike about 250 ms after the answer, well below
    // the 350 ms demanded below.
    QVERIFY(recorder.waitFor(QStringLiteral("error:Read timeout")));
    // The time-out ran from the answer, not from the connection.
    QVERIFY2(sinceArrival.elapsed() >= 350, qPrintable(QString::number(sinceArrival.elapsed())));
}

// ---------------------------------------------------------------------------
// Failed attempts and reconnection

void TestTcpClient::failedAttemptEndsDisconnected_data()
{
    // An empty error means the text comes from elsewhere and is only required not to be empty; the
    // connect time-out has a fixed text of the client's own.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused") << "refused" << QString();
    QTest::newRow("connect time-out") << "stalled"
                                      << "Connection timeout";
    QTest::newRow("host not found") << "unknown host" << QString();
}

void TestTcpClient::failedAttemptEndsDisconnected()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    std::unique_ptr<StationTest::SilentTcpHost> stalled;
    QString host = QStringLiteral("127.0.0.1");
    // Each kind must set a port other than 0, because the client refuses 0 before it makes an
    // attempt.
    quint16 port = 0;
    if (kind == QLatin1String("refused")) {
        // Nothing listens on a port that has just been found free, so the attempt is refused.
        port = StationTest::freeStationPort();
    } else if (kind == QLatin1String("stalled")) {
        stalled = std::make_unique<StationTest::SilentTcpHost>();
        QVERIFY(stalled->fill());
        port = stalled->port();
    } else {
        // Names under .invalid are reserved and do not resolve, so the attempt fails in the
        // lookup. The port is not reached but has to be valid.
        host = QStringLiteral("station-peer.invalid");
        port = 9;
    }

    // Each kind of failure is played twice with a new client: once as a single attempt and once
    // with two retries 50 ms apart. The connect time-out of 300 ms applies to each attempt.
    for (const bool retrying : { false, true }) {
        DTcpClient client;
        ClientRecorder recorder(&client);
        client.setTimeout(300, 0);
        if (retrying)
            client.setAutoReconnect(true, 2, 50);
        client.connectToHost(host, port);

        if (!retrying) {
            QVERIFY(recorder.waitFor(QStringLiteral("state:Disconnected")));
            QCOMPARE(recorder.errors().count(), 1);
            if (!error.isEmpty())
                QCOMPARE(recorder.errors().first(), error);
            QVERIFY(!recorder.errors().first().isEmpty());
            // The error precedes the state change. There is no disconnected() because that signal
            // is kept for connections that were once established, which the checks at the end of
            // the loop confirm for the retries too.
            QCOMPARE(recorder.events(),
                (QStringList { "state:Connecting", "error:" + recorder.errors().first(), "state:Disconnected" }));
        } else {
            // The first attempt and two retries, each failing, then the final report.
            QVERIFY(recorder.waitFor(QStringLiteral("error:Max reconnection attempts reached")));
            // A retry passes through Reconnecting and then Connecting. One first attempt and two
            // retries give 2 Reconnecting, 3 Connecting and 3 Disconnected, and the report that
            // the attempts are used up comes after the last of them.
            QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 2);
            QCOMPARE(recorder.count(QStringLiteral("state:Connecting")), 3);
            QCOMPARE(recorder.count(QStringLiteral("state:Disconnected")), 3);
            QCOMPARE(recorder.events().last(), QStringLiteral("error:Max reconnection attempts reached"));
        }
        QCOMPARE(client.state(), DTcpClient::Disconnected);
        QCOMPARE(recorder.count(QStringLiteral("disconnected")), 0);
        QCOMPARE(recorder.count(QStringLiteral("connected")), 0);
    }
}

// Measures the pause before each retry: the first from the loss of the connection, the later ones
// from the failure of the retry before.
void TestTcpClient::lostConnectionIsRetriedAfterTheDelay()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 3, 2000);
    client.connectToHost(QStringLiteral("127.0.0.1"), port);
    QVERIFY(server.waitForNewConnection(c_eventuallyMs));
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));

    // The peer goes away: it closes the connection and stops listening, so
    // every retry is refused and arms the next one.
    server.close();
    // Ends the accepted connection at once, so the client sees a loss it did not ask for, the case
    // that arms a retry.
    accepted->abort();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    QVERIFY(recorder.waitFor(QStringLiteral("error:Max reconnection attempts reached")));

    const qint64 lost = recorder.timeOf(QStringLiteral("disconnected"));
    qint64 previous = lost;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const qint64 at = recorder.timeOf(QStringLiteral("state:Reconnecting"), attempt);
        // With a delay of 2000 ms this leaves 100 ms, or 5 %, for a timer that fires early. A
        // retry that came at once, or a delay counted from the original loss only, would fall far
        // short.
        QVERIFY2(at - previous >= 1900,
            qPrintable(QStringLiteral("attempt %1 after %2 ms").arg(attempt).arg(at - previous)));
        // The first state:Disconnected belongs to the lost connection itself, so the failure of
        // retry n is number n + 1: retry 1 ends with the second one.
        previous = recorder.timeOf(QStringLiteral("state:Disconnected"), attempt + 1);
        // Also fails when the event is absent, because timeOf() then returns -1.
        QVERIFY(previous > at);
    }
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 3);
    // The three failed retries add none, since none of them got a connection to lose.
    QCOMPARE(recorder.count(QStringLiteral("disconnected")), 1);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
}

void TestTcpClient::failedRetriesGoOnUntilOneConnects()
{
    // The peer is down at first; the retry that finally reaches it ends the series.
    QTcpServer server;
    // The port is only looked up here. The server starts to listen on it later, so the first
    // attempts are refused.
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);

    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 5, 100);
    client.connectToHost(QStringLiteral("127.0.0.1"), port);
    // The second Reconnecting proves that a failed retry armed the next one. Only then does the
    // peer come up, with three of the five retries at most still to come.
    QVERIFY(recorder.waitFor(QStringLiteral("state:Reconnecting"), 2));
    QVERIFY(server.listen(QHostAddress::LocalHost, port));

    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    QCOMPARE(client.state(), DTcpClient::Connected);
    QVERIFY(recorder.count(QStringLiteral("state:Reconnecting")) <= 5);
    QVERIFY(!recorder.errors().contains(QStringLiteral("Max reconnection attempts reached")));
}

// The count of used retries goes back to zero when a connection is established. With one retry
// allowed, the second loss in the loop would otherwise end in the error that the attempts are used
// up.
void TestTcpClient::establishedRetryResetsTheCount()
{
    StationTest::ScriptedTcpPeer peer;
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 1, 50);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());

    // One retry allowed, yet every loss is retried: each established
    // connection gives the attempt back.
    for (int connection = 1; connection <= 3; ++connection) {
        QVERIFY(peer.waitForConnections(connection));
        QVERIFY(recorder.waitFor(QStringLiteral("connected"), connection));
        // closeClient() needs a connection at the peer to close, and the client may report
        // connected before the peer has it.
        QVERIFY(waitUntil([&] { return peer.hasClient(); }));
        peer.closeClient();
        QVERIFY(recorder.waitFor(QStringLiteral("disconnected"), connection));
    }
    // The original connection and one retry after each of the three losses make 4 connections and
    // 3 Reconnecting states.
    QVERIFY(recorder.waitFor(QStringLiteral("connected"), 4));
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 3);
    QVERIFY(!recorder.errors().contains(QStringLiteral("Max reconnection attempts reached")));
}

// With no attempts allowed a lost connection simply ends: no attempt was
// made, so none failed to report.
void TestTcpClient::lostConnectionWithoutRetriesEndsQuietly()
{
    StationTest::ScriptedTcpPeer peer;
    DTcpClient client;
    ClientRecorder recorder(&client);
    // Reconnection is on, but with no attempts to use. That is a valid setting, unlike a negative
    // number.
    client.setAutoReconnect(true, 0, 50);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    QVERIFY(waitUntil([&] { return peer.hasClient(); }));

    recorder.clear();
    peer.closeClient();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    // The peer's close is reported as the socket's error; nothing follows it.
    QCOMPARE(recorder.errors().count(), 1);
    // On a loss caused by the peer, the socket's error is reported before the state change and
    // disconnected(). An end asked for by the client has the same two events without the error.
    QCOMPARE(recorder.events(),
        (QStringList { "error:" + recorder.errors().first(), "state:Disconnected", "disconnected" }));
    QVERIFY(!client.isReconnectPending());
    QCOMPARE(client.state(), DTcpClient::Disconnected);
}

// disconnectFromHost() switches reconnection off for good, not just for the connection it closes.
// A caller who wants retries again has to call setAutoReconnect() again, as the last part shows.
void TestTcpClient::disconnectFromHostEndsReconnection()
{
    StationTest::ScriptedTcpPeer peer;
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 3, 50);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));

    client.disconnectFromHost();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    // A later connection that is lost is not retried either...
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected"), 2));
    QVERIFY(peer.waitForConnections(2));
    QVERIFY(waitUntil([&] { return peer.hasClient(); }));
    peer.closeClient();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected"), 2));
    QTest::qWait(300); // six delays: long enough for a retry to show
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 0);

    // ...until reconnection is switched on again.
    client.setAutoReconnect(true, 3, 50);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected"), 3));
    // Waits until the peer holds the third connection, so that closeClient() cuts that one and the
    // loss is certain to concern the connection made with reconnection switched on.
    QVERIFY(waitUntil([&] { return peer.connections() == 3 && peer.hasClient(); }));
    peer.closeClient();
    QVERIFY(recorder.waitFor(QStringLiteral("state:Reconnecting")));
    QVERIFY(recorder.waitFor(QStringLiteral("connected"), 4));
}

// Covers the two ways in which a new connectToHost() meets an earlier connection: while it is
// still up, and while a retry for it is waiting.
void TestTcpClient::newConnectionSupersedesAnArmedRetry()
{
    StationTest::ScriptedTcpPeer first;
    StationTest::ScriptedTcpPeer second;
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 3, 200);
    client.connectToHost(QStringLiteral("127.0.0.1"), first.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));

    recorder.clear();
    // No disconnectFromHost() is needed first: the client closes the old connection itself and
    // reports its end.
    client.connectToHost(QStringLiteral("127.0.0.1"), second.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    // The end of the first connection is reported before the new attempt.
    QCOMPARE(recorder.events(),
        (QStringList { "state:Disconnected", "disconnected", "state:Connecting", "state:Connected", "connected" }));
    QVERIFY(waitUntil([&] { return !first.hasClient(); }));

    // Replacing a connection arms no retry that could replace the new one.
    QTest::qWait(600);
    // Three delays of 200 ms have gone by. A retry armed by the replacement would have shown up by
    // now and pulled the client away from the second peer.
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 0);
    QCOMPARE(second.connections(), 1);
    QVERIFY(client.isConnected());

    // A retry armed by a loss gives way to a connection asked for meanwhile.
    recorder.clear();
    QVERIFY(waitUntil([&] { return second.hasClient(); }));
    second.closeClient();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    // Comes well within the 200 ms delay, so the retry towards the second peer is still waiting
    // when the client is sent to the first one.
    client.connectToHost(QStringLiteral("127.0.0.1"), first.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));
    QTest::qWait(600);
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 0);
    // The first peer saw the opening connection and this last one, the second peer only its own. A
    // retry left running would have raised one of these numbers.
    QCOMPARE(first.connections(), 2);
    QCOMPARE(second.connections(), 1);
    QVERIFY(client.isConnected());
}

void TestTcpClient::disconnectFromHostCancelsAnAttempt_data()
{
    // The rows name the moment of the cancel: before TCP connects, during the TLS handshake, or in
    // the pause before a retry.
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<bool>("tls");
    QTest::newRow("connecting") << "connecting" << false;
    QTest::newRow("connecting over TLS") << "connecting" << true;
    QTest::newRow("handshaking") << "handshaking" << true;
    QTest::newRow("retry armed") << "retry armed" << false;
}

void TestTcpClient::disconnectFromHostCancelsAnAttempt()
{
    QFETCH(QString, attempt);
    QFETCH(bool, tls);

    // Both helpers exist in each row, but only the one the row needs is set going. In the
    // remaining row nothing listens on the port, so the attempt fails and arms a retry.
    StationTest::SilentTcpHost unanswered;
    StalledHandshakePeer stalled;
    quint16 port = 0;
    if (attempt == QLatin1String("connecting")) {
        QVERIFY(unanswered.fill());
        port = unanswered.port();
    } else if (attempt == QLatin1String("handshaking")) {
        QVERIFY(stalled.start());
        port = stalled.serverPort();
    } else {
        port = StationTest::freeStationPort();
    }

    DTcpClient client;
    ClientRecorder recorder(&client);
    // Every timer that could bring the attempt back is running, but for the
    // handshake, which the test must catch before its time-out.
    client.setTimeout(attempt == QLatin1String("handshaking") ? 0 : 200, 0);
    // Reconnection is on, so a cancel that stopped only the current attempt would be followed by a
    // retry within 50 ms.
    client.setAutoReconnect(true, 3, 50);
    if (tls)
        client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));

    QStringList atCancel;
    bool done = false;
    // Clears the recorder first and copies the events right after the call, so atCancel holds just
    // what disconnectFromHost() reports before it returns.
    const auto cancel = [&] {
        recorder.clear();
        client.disconnectFromHost();
        atCancel = recorder.events();
        done = true;
    };
    // What the cancel must report depends on how far the attempt got. Before TCP connects it is
    // the state change alone; during the handshake disconnected() is added, because connected()
    // was already emitted; with a retry waiting the client is already Disconnected, so nothing is
    // reported.
    QStringList cancelled { "state:Disconnected" };
    if (attempt == QLatin1String("retry armed")) {
        // Posted from the failure, the cancel comes after the retry is armed
        // and before its timer can fire.
        connect(&client, &DTcpClient::stateChanged, &client, [&](DTcpClient::State state) {
            // The done flag keeps later changes to Disconnected from posting a second cancel,
            // which would clear the recorder and end the connection made at the end of the test.
            if (state == DTcpClient::Disconnected && !done)
                QMetaObject::invokeMethod(&client, cancel, Qt::QueuedConnection);
        });
        cancelled.clear();
    }
    client.connectToHost(QStringLiteral("127.0.0.1"), port);

    if (attempt == QLatin1String("connecting")) {
        cancel();
    } else if (attempt == QLatin1String("handshaking")) {
        QVERIFY(recorder.waitFor(QStringLiteral("connected")));
        QVERIFY(waitUntil([&] { return stalled.open() == 1; }));
        QVERIFY(recorder.errors().isEmpty());
        cancelled << "disconnected";
        cancel();
    }
    // In the first kinds the cancel has already run at this point. With a retry armed it is still
    // queued and needs the event loop, which this wait provides.
    QVERIFY(waitUntil([&] { return done; }));
    QCOMPARE(atCancel, cancelled);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
    QVERIFY(!client.isConnected());
    // Longer than the connect time-out and a few retry delays: nothing of
    // the cancelled attempt comes back.
    recorder.clear();
    QTest::qWait(500);
    QCOMPARE(recorder.events(), QStringList());
    if (attempt == QLatin1String("handshaking")) {
        // The peer sees its one connection closed, and no second one was opened during the wait.
        QVERIFY(waitUntil([&] { return stalled.open() == 0; }));
        QCOMPARE(stalled.taken(), 1);
    }

    // The next connection is made as usual.
    recorder.clear();
    if (tls) {
        StationTest::TlsTestServer server(m_certificates->configuration(m_certificates->server()));
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        client.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY2(recorder.waitFor(QStringLiteral("encrypted")), qPrintable(recorder.events().join(QLatin1Char('\n'))));
    } else {
        StationTest::ScriptedTcpPeer peer;
        client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        QVERIFY2(recorder.waitFor(QStringLiteral("connected")), qPrintable(recorder.events().join(QLatin1Char('\n'))));
    }
    QVERIFY(recorder.errors().isEmpty());
}

void TestTcpClient::cancelFromAStateSlotIsFinal_data()
{
    // The state is kept as an int because int needs no registration to be stored in a test table.
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("first attempt starting") << int(DTcpClient::Connecting);
    QTest::newRow("retry starting") << int(DTcpClient::Reconnecting);
}

// Calls disconnectFromHost() from inside the client's own state signal. The client is then in the
// middle of starting an attempt and has to notice, once the signal returns, that the attempt is no
// longer wanted.
void TestTcpClient::cancelFromAStateSlotIsFinal()
{
    QFETCH(int, cancelAt);

    StationTest::ScriptedTcpPeer peer;
    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 3, 50);
    // A retry needs a connection to lose, so one is established first. The cancelling slot is
    // attached only after that.
    if (cancelAt == DTcpClient::Reconnecting) {
        client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        QVERIFY(recorder.waitFor(QStringLiteral("connected")));
        QVERIFY(waitUntil([&] { return peer.hasClient(); }));
    }
    // Qt calls slots in the order they were connected, and the recorder came first. So
    // state:Connecting is noted before this slot causes the nested state:Disconnected; attached
    // the other way round, the two would appear reversed.
    connect(&client, &DTcpClient::stateChanged, &client, [&client, cancelAt](DTcpClient::State state) {
        if (state == cancelAt)
            client.disconnectFromHost();
    });
    recorder.clear();
    if (cancelAt == DTcpClient::Reconnecting) {
        peer.closeClient();
        QVERIFY(recorder.waitFor(QStringLiteral("state:Reconnecting")));
        // The peer's close is reported as an error; what matters is the states.
        const QStringList events = recorder.events().filter(QRegularExpression(QStringLiteral("^(?!error:)")));
        // No state:Connecting follows state:Reconnecting: the retry is dropped before it opens a
        // connection. There is no second disconnected() either, as no connection was up at that
        // moment.
        QCOMPARE(events, (QStringList { "state:Disconnected", "disconnected", "state:Reconnecting", "state:Disconnected" }));
    } else {
        client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        // The attempt begins and ends within connectToHost(), so the list is complete without a
        // wait.
        QCOMPARE(recorder.events(), (QStringList { "state:Connecting", "state:Disconnected" }));
    }

    // One number serves two checks. In the retry case the peer saw one connection, the one set up
    // at the start, and its close gave one error; in the other case there is neither.
    const int connections = cancelAt == DTcpClient::Reconnecting ? 1 : 0;
    // Six times the retry delay, long enough for an attempt that survived the cancel to reach the
    // peer.
    QTest::qWait(300);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
    QCOMPARE(recorder.count(QStringLiteral("connected")), 0);
    QCOMPARE(peer.connections(), connections);
    QCOMPARE(recorder.errors().count(), connections);
}

// ---------------------------------------------------------------------------
// Keep-alive

void TestTcpClient::keepAliveSendsTheFixedFrame()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    DTcpClient client;
    ClientRecorder recorder(&client);
    // Set before there is a connection; the sending begins once the client is connected.
    client.setKeepAlive(true, 100, QByteArray("KA\n"));
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(recorder.waitFor(QStringLiteral("connected")));

    QVERIFY(waitUntil([&] { return peer.allBytes().count("KA\n") >= 3; }));
    // Checks the whole stream and not just the frames counted: 9 bytes must equal three frames,
    // while 10 bytes would be compared with the same three and fail. A stray or cut-off byte
    // therefore shows.
    QCOMPARE(peer.allBytes(), QByteArray("KA\n").repeated(peer.allBytes().size() / 3));

    client.setKeepAlive(false, 0, QByteArray());
    const int sent = peer.allBytes().size();
    // Four intervals of 100 ms: a timer still running would have added frames by then.
    QTest::qWait(400);
    QCOMPARE(peer.allBytes().size(), sent);
    QVERIFY(recorder.errors().isEmpty());
}

void TestTcpClient::keepAliveAsksTheBoundGenerator()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    // On the heap so that it can be deleted while the client is still connected and its keep-alive
    // is still on.
    auto *source = new FrameSource;
    DTcpClient client;
    client.setKeepAlive(true, 80, source, &FrameSource::next);
    // More than two intervals of 80 ms. The generator must not be asked while there is nowhere to
    // send, or the numbering of the frames would start too high.
    QTest::qWait(200);
    QCOMPARE(source->calls, 0); // no tick before a connection

    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(waitUntil([&] { return peer.allBytes().contains("KA3\n"); }));
    // Frames may arrive joined in one read, so the test looks at all bytes received. The numbers
    // prove that each frame came from a call of its own, in order.
    QVERIFY(peer.allBytes().startsWith("KA1\nKA2\nKA3\n"));

    // Once the bound object is gone, the ticks send nothing. Frames made
    // before are let through first.
    const QByteArray last = "KA" + QByteArray::number(source->calls) + '\n';
    delete source;
    // With 5 calls made, the last frame is "KA5\n". Clearing the reads before it has arrived would
    // let it be mistaken for a frame sent after the deletion.
    QVERIFY(waitUntil([&] { return peer.allBytes().endsWith(last); }));
    peer.clearReads();
    QTest::qWait(300);
    QVERIFY(peer.allBytes().isEmpty());
    // Losing the generator stops the frames but leaves the connection up.
    QVERIFY(client.isConnected());
}

void TestTcpClient::keepAliveSkipsEmptyFrames()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    DTcpClient client;
    ClientRecorder recorder(&client);
    int calls = 0;
    // The generator returns nothing for its first three calls and "X" from the fourth on, so any
    // byte at the peer shows that the ticks went on after the empty frames.
    client.setKeepAlive(true, 50, DTcpClient::KeepAliveGenerator([&calls] {
        ++calls;
        return calls <= 3 ? QByteArray() : QByteArray("X");
    }));
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(peer.waitForReads(1));

    QVERIFY(calls >= 4);
    QVERIFY(peer.allBytes().startsWith("X"));
    QCOMPARE(peer.allBytes(), QByteArray("X").repeated(peer.allBytes().size()));
    // An empty frame is skipped in silence, whereas a direct write() of empty data reports "Cannot
    // write empty data".
    QVERIFY(recorder.errors().isEmpty());
}

void TestTcpClient::keepAliveStartsAtOnceOnConnectedClient()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    DTcpClient client;
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    // The connection is up before keep-alive is set. setKeepAlive() thus has to start the ticking
    // itself, since no further connection comes that could do it.
    QVERIFY(waitUntil([&] { return client.isConnected(); }));

    client.setKeepAlive(true, 50, QByteArray("beat"));
    QVERIFY(peer.waitForReads(1));
    QVERIFY(peer.allBytes().startsWith("beat"));
}

// ---------------------------------------------------------------------------
// TLS

void TestTcpClient::tlsTakesEffectAtTheNextConnection()
{
    StationTest::ScriptedTcpPeer peer;
    peer.beSilent();
    DTcpClient client;
    // The peer does not answer, so without a read time-out both the plain connection and the
    // unanswered handshake can stay open as long as the test needs.
    client.setTimeout(0, 0);
    {
        StationTest::LogCapture log;
        // A null configuration is refused and logged as critical. It neither switches TLS on nor
        // disturbs the plain connection made next.
        client.setSslConfiguration(QSslConfiguration()); // refused: stays plain
        QCOMPARE(log.linesContaining(QStringLiteral("DTcpClient: Cannot set null SSL configuration")).count(), 1);
        QCOMPARE(log.linesContaining(QStringLiteral("DTcpClient: Cannot set null SSL configuration")).first().type,
            QtCriticalMsg);
    }
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(waitUntil([&] { return client.isConnected(); }));
    client.write("plain");
    QVERIFY(peer.waitForReads(1));
    QCOMPARE(peer.allBytes(), QByteArray("plain"));

    // A second capture for the second call; the first one ended with its block.
    StationTest::LogCapture log;
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    QVERIFY(log.contains(QStringLiteral("[-- SSL --] : DTcpClient: SSL configuration set successfully")));
    QVERIFY(client.isConnected()); // the current connection is not touched
    QVERIFY(!client.isEncrypted());

    // Drops the bytes of the plain connection, so that the first byte checked below belongs to the
    // new one.
    peer.clearReads();
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(peer.waitForConnections(2));
    QVERIFY(peer.waitForReads(1));
    // A TLS handshake record opens the new connection.
    QCOMPARE(peer.allBytes().at(0), char(0x16));
}

void TestTcpClient::mutualTlsExchangesData()
{
    StationTest::TlsTestServer server(m_certificates->configuration(m_certificates->server()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Becomes null by itself when the server deletes the socket, so the pointer cannot dangle
    // after the close at the end.
    QPointer<QSslSocket> serverSocket;
    connect(&server, &StationTest::TlsTestServer::socketEncrypted, &server,
        [&serverSocket](QSslSocket *socket) { serverSocket = socket; });

    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    client.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(recorder.waitFor(QStringLiteral("encrypted")));
    // With TLS, connected() reports the TCP connection and encrypted() the finished handshake.
    // Between the two, isConnected() alone does not tell that the link is protected.
    QCOMPARE(recorder.events(), (QStringList { "state:Connecting", "state:Connected", "connected", "encrypted" }));
    QVERIFY(client.isEncrypted());

    QVERIFY(waitUntil([&] { return !serverSocket.isNull(); }));
    // The server received the client's own certificate, which shows that the authentication went
    // both ways.
    QCOMPARE(serverSocket->peerCertificate(), m_certificates->client().certificate());

    QVERIFY(client.write("measurement 1\n") > 0);
    QVERIFY(waitUntil([&] { return server.received() == "measurement 1\n"; }));
    serverSocket->write("ack\n");
    // Waits for the 4 bytes of "ack\n" before reading, since they may come in pieces.
    QVERIFY(waitUntil([&] { return client.bytesAvailable() >= 4; }));
    QCOMPARE(client.readAll(), QByteArray("ack\n"));

    // An orderly close: the server sees the connection end.
    client.disconnectFromHost();
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    QVERIFY(waitUntil([&] { return server.encryptedSockets().isEmpty(); }));
    QVERIFY(recorder.errors().isEmpty());
}

void TestTcpClient::untrustedServerReportsEveryErrorAndStopsRetrying_data()
{
    // The errorName column holds a key of the QSslError::SslError enum, from which the test builds
    // the full text it expects.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("errorName");
    QTest::newRow("foreign CA") << "foreign"
                                << "SelfSignedCertificateInChain";
    QTest::newRow("expired") << "expired"
                             << "CertificateExpired";
    QTest::newRow("not yet valid") << "not yet valid"
                                   << "CertificateNotYetValid";
}

void TestTcpClient::untrustedServerReportsEveryErrorAndStopsRetrying()
{
    QFETCH(QString, server);
    QFETCH(QString, errorName);
    // The foreign server brings an identity from another CA along with that CA's certificates. The
    // other two rows use station identities whose validity period is wrong; they were made for
    // clients but serve here as the server's.
    const QSslConfiguration serverConfiguration = server == QLatin1String("foreign")
        ? m_certificates->configuration(m_certificates->foreignServer(), m_certificates->foreignCaCertificates())
        : m_certificates->configuration(
            server == QLatin1String("expired") ? m_certificates->expiredClient() : m_certificates->notYetValidClient());
    StationTest::TlsTestServer peer(serverConfiguration);
    QVERIFY(peer.listen(QHostAddress::LocalHost, 0));

    DTcpClient client;
    ClientRecorder recorder(&client);
    // Retries are allowed, so that their absence at the end is the client's decision and not a
    // matter of settings.
    client.setAutoReconnect(true, 3, 50);
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.serverPort());
    QVERIFY(recorder.waitFor(QStringLiteral("sslErrors")));
    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));

    const QList<QSslError> errors = recorder.sslErrors();
    QVERIFY(!errors.isEmpty());
    const QString report = recorder.errors().first();
    QVERIFY(report.startsWith(QStringLiteral("SSL Error:\n")));
    // "SSL Error:\n" is 11 characters long; what follows is one line for each error in the
    // signal's list, in the same order.
    const QStringList lines = report.mid(11).split(QLatin1Char('\n'));
    QCOMPARE(lines.count(), errors.count());
    // The form of a line is the error's text and then the enum key in brackets, for example a text
    // ending in " (CertificateExpired)".
    static const QRegularExpression form(QStringLiteral("^.+ \\([A-Za-z0-9]+\\)$"));
    for (int i = 0; i < lines.count(); ++i) {
        QVERIFY2(form.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        QVERIFY(lines.at(i).startsWith(errors.at(i).errorString()));
    }
    // Goes from the key to the enum value and lets QSslError supply the text, so the test does not
    // depend on Qt's exact wording. Other errors may be listed as well; this one has to be among
    // them.
    const QString expected
        = QSslError(QSslError::SslError(QMetaEnum::fromType<QSslError::SslError>().keyToValue(qPrintable(errorName))))
              .errorString()
        + QStringLiteral(" (") + errorName + QLatin1Char(')');
    QVERIFY2(lines.contains(expected), qPrintable(report + QStringLiteral("\n-- expected: ") + expected));
    // The error text comes before the signal with the list.
    QVERIFY(recorder.events().indexOf("error:" + report) < recorder.events().indexOf(QStringLiteral("sslErrors")));
    QVERIFY(!recorder.events().contains(QStringLiteral("encrypted")));

    // A certificate the client refuses is not retried.
    QTest::qWait(400);
    // Eight delays of 50 ms have passed. Trying again would meet the same certificate, so the
    // client gives up although three retries were allowed.
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 0);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
}

void TestTcpClient::refusedHandshakesUseUpTheAttempts()
{
    // The server requires a client certificate the client does not have and,
    // on TLS 1.2, refuses the handshake before it completes: each attempt
    // connects over TCP but never establishes the connection.
    OpenSslServer server(stationServerArguments() << QStringLiteral("-tls1_2"));
    // A port of 0 means the openssl process did not get as far as listening; its output then says
    // why.
    QVERIFY2(server.port() != 0, server.output().constData());

    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setAutoReconnect(true, 2, 50);
    client.setSslConfiguration(anonymousClientConfiguration(*m_certificates));
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());

    QVERIFY2(recorder.waitFor(QStringLiteral("error:Max reconnection attempts reached")),
        qPrintable(recorder.events().join(QLatin1Char('\n'))));
    // TCP connects three times, yet the retries run out. Over TLS the count is therefore not given
    // back at connected(); if it were, each attempt would restore the next one and the final error
    // would not come.
    QCOMPARE(recorder.count(QStringLiteral("connected")), 3);
    QCOMPARE(recorder.count(QStringLiteral("disconnected")), 3);
    QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 2);
    QCOMPARE(recorder.count(QStringLiteral("encrypted")), 0);
    // The client accepted the server's certificate. The refusal is the server's, so the client
    // goes on retrying, unlike when it rejects a certificate itself.
    QCOMPARE(recorder.count(QStringLiteral("sslErrors")), 0);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
}

void TestTcpClient::stalledHandshakeEndsAtTheConnectTimeout_data()
{
    QTest::addColumn<bool>("retrying");
    QTest::newRow("one attempt") << false;
    QTest::newRow("with retries") << true;
}

void TestTcpClient::stalledHandshakeEndsAtTheConnectTimeout()
{
    QFETCH(bool, retrying);

    StalledHandshakePeer peer;
    QVERIFY(peer.start());
    DTcpClient client;
    ClientRecorder recorder(&client);
    // No read time-out: only the connect time-out bounds the handshake.
    client.setTimeout(300, 0);
    if (retrying)
        client.setAutoReconnect(true, 2, 50);
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.serverPort());

    if (!retrying) {
        QVERIFY2(recorder.waitFor(QStringLiteral("disconnected")), qPrintable(recorder.events().join(QLatin1Char('\n'))));
        // The connect time-out goes on past the TCP connection until the handshake is done. The
        // error comes before the state change, as with a TCP connection that is not answered, but
        // disconnected() follows because connected() was emitted.
        QCOMPARE(recorder.events(),
            (QStringList { "state:Connecting", "state:Connected", "connected", "error:Connection timeout",
                "state:Disconnected", "disconnected" }));
        // The time counts from the recorder's construction, just before the attempt. The 50 ms
        // below the limit of 300 allow for a timer that fires early.
        QVERIFY(recorder.timeOf(QStringLiteral("error:Connection timeout")) >= 250);
    } else {
        // The first attempt and two retries, each given up, then the final report.
        QVERIFY2(recorder.waitFor(QStringLiteral("error:Max reconnection attempts reached")),
            qPrintable(recorder.events().join(QLatin1Char('\n'))));
        QCOMPARE(recorder.count(QStringLiteral("connected")), 3);
        QCOMPARE(recorder.count(QStringLiteral("error:Connection timeout")), 3);
        QCOMPARE(recorder.count(QStringLiteral("disconnected")), 3);
        QCOMPARE(recorder.count(QStringLiteral("state:Reconnecting")), 2);
        QCOMPARE(recorder.events().last(), QStringLiteral("error:Max reconnection attempts reached"));
    }
    QCOMPARE(recorder.count(QStringLiteral("encrypted")), 0);
    QCOMPARE(client.state(), DTcpClient::Disconnected);
    // The peer's view agrees with the client's: one connection for each attempt, so three with two
    // retries.
    QCOMPARE(peer.taken(), retrying ? 3 : 1);
    // Giving up closes the connection as well; none of the stalled ones is left open at the peer.
    QVERIFY(waitUntil([&] { return peer.open() == 0; }));
}

void TestTcpClient::openSslServerTakesMutualTls()
{
    // With -naccept 1 the server ends after one connection, which is all this test makes.
    OpenSslServer server(stationServerArguments() << QStringLiteral("-naccept") << QStringLiteral("1"));
    QVERIFY2(server.port() != 0, server.output().constData());

    DTcpClient client;
    ClientRecorder recorder(&client);
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(recorder.waitFor(QStringLiteral("encrypted")));

    client.write("hello from the station\n");
    QVERIFY2(server.waitForOutput("hello from the station"), server.output().constData());
    // s_server prints the subject of the certificate the client presented, so the name shows which
    // identity arrived.
    QVERIFY(server.output().contains("station-client"));
    server.write("hello from openssl\n");
    // "hello from openssl\n" is 19 bytes long, newline included.
    QVERIFY(waitUntil([&] { return client.bytesAvailable() >= 19; }));
    QCOMPARE(client.readAll(), QByteArray("hello from openssl\n"));
    QVERIFY(recorder.errors().isEmpty());
}

void TestTcpClient::openSslServerRefusesForeignClient()
{
    OpenSslServer server(stationServerArguments() << QStringLiteral("-naccept") << QStringLiteral("1"));
    QVERIFY2(server.port() != 0, server.output().constData());

    DTcpClient client;
    ClientRecorder recorder(&client);
    // The client trusts the server, but its own certificate is from the foreign CA.
    client.setSslConfiguration(
        m_certificates->configuration(m_certificates->foreignClient(), m_certificates->caCertificates()));
    // In TLS 1.3 the client can finish its side of the handshake before the server has judged the
    // client's certificate. encrypted() may thus be emitted for a connection about to be refused,
    // and this write tries to use that gap. The test makes no claim about encrypted() itself.
    connect(&client, &DTcpClient::encrypted, &client, [&client] { client.write("must not arrive\n"); });
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());

    QVERIFY(recorder.waitFor(QStringLiteral("disconnected")));
    QVERIFY(!recorder.errors().isEmpty());
    // The client found nothing wrong with the server's certificate, so the failure is reported
    // through errorOccurred() alone.
    QCOMPARE(recorder.count(QStringLiteral("sslErrors")), 0);
    QVERIFY(!server.output().contains("must not arrive"));
    QCOMPARE(client.state(), DTcpClient::Disconnected);
}

// Creates a QCoreApplication without a GUI, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTcpClient)
#include "tst_tcp_client.moc"
