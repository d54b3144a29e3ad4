// The TCP client's connection test against peers on 127.0.0.1: Qt's plain
// and TLS servers, a port that never completes a connection, a peer that
// never answers the handshake, and python3's ssl module as a TLS stack
// nobody here wrote. The process-wide certificate manager works on a
// certificates directory of this test's own.

#include <comm/d_certificate_manager.h>
#include <comm/d_password_crypto.h>
#include <comm/d_ssl_errors.h>
#include <comm/d_tcp_client.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/silent_tcp_host.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

using StationTest::c_eventuallyMs;
using StationTest::TestCertificates;
using StationTest::waitUntil;

namespace {

// A literal address needs no name lookup, so the time-outs measured below cover only the
// connection and the handshake. The expected texts spell out the same address, so changing it here
// means changing them too.
const QString c_host = QStringLiteral("127.0.0.1");
//! Time allowed where the peer answers: generous, the machine may be loaded.
constexpr int c_answeringTimeoutMs = 10000;
//! Time allowed where the peer never answers: what the test waits out.
constexpr int c_silentTimeoutMs = 800;
// The least time, in milliseconds, that mutualTlsAccepted() requires between the end of the
// client's handshake and the report of success. Under TLS 1.3 a client completes its handshake
// before the server has judged the client certificate, so a refusal can still arrive after the
// client counts as encrypted. An earlier report of success could be wrong.
constexpr int c_mutualTlsSettleMs = 3000;

//! Every report of one test, with the time it came.
class Reports : public QObject
{
    Q_OBJECT

public:
    // A plain value. first() returns a default-made one when nothing was reported, so success is
    // then false, the text empty and the time 0.
    struct Report
    {
        bool success;
        QString text;
        // Milliseconds since the Reports object was made, not since testConnection() was called.
        // The tests make the object just before the call, so the value includes the short set-up
        // between the two.
        qint64 atMs;
    };

    Reports() { m_clock.start(); }

    // The returned function captures this object by address, so the Reports must outlive any probe
    // that can still report through it.
    DTcpClient::TestCallback callback()
    {
        return [this](bool success, const QString &text) { record(success, text); };
    }
    // Public so that a test with a callback of its own can still store its report here, as
    // callbackMayDeleteTheContext() does. Reports are appended and none is replaced, which lets
    // count() reveal a second one.
    void record(bool success, const QString &text)
    {
        m_reports.append({success, text, m_clock.elapsed()});
        emit reported();
    }

    int count() const { return m_reports.size(); }
    Report first() const { return m_reports.value(0); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // Polls through waitUntil() and looks at the list, not at the signal. A report made before the
    // wait began, even inside testConnection() itself, therefore counts.
    bool waitForFirst() { return waitUntil([this] { return !m_reports.isEmpty(); }); }

signals:
    void reported();

private:
    QElapsedTimer m_clock;
    QList<Report> m_reports;
};

//! A receiver of the member-function form.
class ResultReceiver : public QObject
{
public:
    // Passed as a member-function pointer, so it needs no slot declaration. The counter tells one
    // call from two, which the last values alone would not.
    void onResult(bool success, const QString &text)
    {
        ++calls;
        lastSuccess = success;
        lastText = text;
    }
    int calls = 0;
    bool lastSuccess = false;
    QString lastText;
};

/*!
 * A peer on 127.0.0.1 that never lets a test finish: one that takes the
 * connection and never writes (so a TLS handshake never completes), or a
 * port whose full backlog never completes the connection.
 */
class UnansweringPeer
{
public:
    // The handler is connected before start() makes the server listen, so no connection is missed.
    // One signal may stand for several connections, hence the loop until the server has none left.
    // The sockets stay children of m_server and go with it, so m_taken owns nothing.
    explicit UnansweringPeer(bool takesConnection)
        : m_takesConnection(takesConnection)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_taken.append(socket);
        });
    }

    // Returns whether the chosen peer is ready. Port 0 lets the system pick a free port, so port()
    // has a useful value only after this has succeeded.
    bool start() { return m_takesConnection ? m_server.listen(QHostAddress::LocalHost, 0) : m_backlog.fill(); }
    quint16 port() const { return m_takesConnection ? m_server.serverPort() : m_backlog.port(); }
    //! The connections taken, which stay open until the peer on the other end goes.
    QList<QTcpSocket *> taken() const { return m_taken; }

private:
    // True picks the listening server, false the filled backlog. With false m_server never
    // listens, so taken() stays empty and a test must not read its first element.
    const bool m_takesConnection;
    QTcpServer m_server;
    StationTest::SilentTcpHost m_backlog;
    QList<QTcpSocket *> m_taken;
};

/*!
 * A TLS server of python3's ssl module, demanding a client certificate that
 * \a caPath signed. It prints "ACCEPTED <common name>" for each client it
 * accepts (and holds the connection until the client closes it), "REFUSED
 * <reason>" for each one it refuses.
 */
class PythonTlsServer
{
public:
    // Blocks until the script has printed its port or has ended. If python3 cannot be started, or
    // ends before it prints a port, port() stays 0, and the tests check for that before they
    // connect.
    PythonTlsServer(const StationTest::TlsIdentity &identity, const QString &caPath)
    {
        // With "-c" as the program, sys.argv[0] is "-c" itself, so the certificate, its key and
        // the CA arrive as arguments 1 to 3. Each print flushes because Python buffers output to a
        // pipe in blocks, and the waiting test would otherwise see nothing. Clients are served one
        // at a time: the next is accepted only after the current one has closed or been refused.
        static const char script[] = R"(
import socket, ssl, sys
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
context.load_verify_locations(sys.argv[3])
context.verify_mode = ssl.CERT_REQUIRED
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(5)
print("PORT", server.getsockname()[1], flush=True)
while True:
    connection, _ = server.accept()
    try:
        tls = context.wrap_socket(connection, server_side=True)
        subject = dict(item[0] for item in tls.getpeercert()["subject"])
        print("ACCEPTED", subject["commonName"], flush=True)
        while tls.recv(1024):
            pass
        tls.close()
    except (ssl.SSLError, OSError) as error:
        print("REFUSED", error, flush=True)
        connection.close()
)";
        // Python's error output goes straight to the test's own, where a traceback can be read,
        // and standard output carries only the lines the tests search for.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script),
                                                    identity.certificatePath, identity.keyPath, caPath});
        if (!m_process.waitForStarted(c_eventuallyMs))
            return;
        static const QRegularExpression portLine(QStringLiteral("PORT (\\d+)"));
        // The whole output so far is searched on each poll, since the line need not come with the
        // first read. A process that has ended also stops the wait, so a script that fails at once
        // does not cost the full time-out.
        waitUntil([&] {
            const QRegularExpressionMatch match = portLine.match(QString::fromLatin1(output()));
            if (match.hasMatch())
                m_port = match.captured(1).toUShort();
            return m_port != 0 || m_process.state() == QProcess::NotRunning;
        });
    }
    // The script loops for ever, so it has to be killed. Waiting for its end keeps the QProcess
    // from being destroyed while the process still runs.
    ~PythonTlsServer()
    {
        m_process.kill();
        m_process.waitForFinished(c_eventuallyMs);
    }

    quint16 port() const { return m_port; }
    // Reading drains the process's buffer, so what was read is kept and the complete output
    // returned. A later poll can then still find a line that an earlier one consumed.
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};

} // namespace

// Most tests share one path. testConnection() makes a probe as a child of the context object, a
// QTcpSocket for a plain test or a DTcpClient for a TLS one. The test finds that child before the
// event loop runs again, then waits for the report and for the child's end, and compares the
// report's text. What the peer saw is checked last, where it matters. Spies and log captures are
// set up before the call, so they miss nothing.
class TestTcpConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void argumentsAreReportedBeforeReturn_data();
    void argumentsAreReportedBeforeReturn();
    void emptyCallbackOnlyLogs();

    void plainPeerAnswers_data();
    void plainPeerAnswers();
    void plainPeerRefuses();
    void plainConnectNeverCompletes_data();
    void plainConnectNeverCompletes();
    void mutualTlsPackageIsCheckedBeforeAPlainTest();

    void deletingTheContextEndsTheTestSilently_data();
    void deletingTheContextEndsTheTestSilently();
    void callbackMayDeleteTheContext();
    void memberFunctionForm();

    void tlsPeerAnswers_data();
    void tlsPeerAnswers();
    void untrustedServerCertificate_data();
    void untrustedServerCertificate();
    void mutualTlsAccepted();
    void mutualTlsAcceptedByAnotherStack();
    void mutualTlsRefused_data();
    void mutualTlsRefused();
    void tlsPeerNeverCompletes_data();
    void tlsPeerNeverCompletes();
    void tlsPeerRefuses();

private:
    //! Waits for the report and for the probe to be gone, past which nothing can report.
    void waitForTheEnd(Reports &reports, const QPointer<QObject> &probe);

    // Both directories, and the key material written into them, are removed when the test object
    // is destroyed.
    QTemporaryDir m_certificatesDir;
    QTemporaryDir m_work;
    // A member because installing a translator does not hand over ownership: it has to live as
    // long as its texts are wanted.
    QTranslator m_translator;
    TestCertificates m_certificates;
    QString m_caFolder;
    QString m_bareContainer;
    // The container's password in the encrypted form that DPasswordCrypto makes. Most TLS tests
    // pass this form; one row of tlsPeerAnswers_data() passes the clear text instead.
    QString m_storedPassword;
};

// Qt Test runs this once before any test or _data function, so the rows can use the paths and the
// password set here. If a check fails here, the tests are not run, and none of them works with
// half-made material.
void TestTcpConnectionTest::initTestCase()
{
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
    QVERIFY(m_certificatesDir.isValid() && m_work.isValid());
    // Reports are compared with complete texts, so the translator must be loaded and installed
    // before any probe words its result. A missing translation file fails here and not as a text
    // mismatch in many tests.
    QVERIFY(m_translator.load(QStringLiteral("tcp_connection_test_texts"),
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QCoreApplication::installTranslator(&m_translator);

    // The built-in material loads from the resources; the tests that bring
    // their own container decide the probe's trust with it.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path()));
    // The manager is asked for only after the directory path has been set above. It is shared by
    // the whole process, so asking earlier could bind it to another directory. DefaultMode
    // confirms that it runs on the built-in material, which a row of tlsPeerAnswers() uses for
    // both ends.
    QVERIFY(DCertificateManager::instance());
    QCOMPARE(DCertificateManager::instance()->mode(), DCertificateManager::DefaultMode);

    m_caFolder = m_work.filePath(QStringLiteral("ca"));
    QVERIFY(QDir().mkpath(m_caFolder));
    // The folder holds this one CA, so a server certificate signed by another one has no issuer
    // here. untrustedServerCertificate() depends on that.
    QVERIFY(QFile::copy(m_certificates.caCertificatePath(), m_caFolder + QStringLiteral("/station.pem")));
    // Without its CA inside, the folder alone says whom the probe trusts.
    m_bareContainer = m_certificates.makeContainer(m_certificates.client(), {}, QStringLiteral("client.p12"));
    QVERIFY(!m_bareContainer.isEmpty());
    m_storedPassword = DPasswordCrypto::encrypt(TestCertificates::containerPassword());
    QVERIFY(!m_storedPassword.isEmpty());
}

// A failed check in here returns from this helper only, and the calling test goes on; its own
// checks then see a default-made report. The order matters: the number of reports is compared
// after the probe has gone, so a second report sent between the first and the probe's end is
// caught as well. A probe that is already null passes the second wait at once.
void TestTcpConnectionTest::waitForTheEnd(Reports &reports, const QPointer<QObject> &probe)
{
    QVERIFY(reports.waitForFirst());
    QVERIFY2(waitUntil([&] { return probe.isNull(); }), "the probe outlives the test");
    QCOMPARE(reports.count(), 1);
}

// Each row is refused before anything connects, so port 1 needs no peer behind it. The rows also
// fix the order of the checks: an empty host or port 0 is reported even when the context is
// missing too, so those two come before the context. An empty logLine means that the row makes no
// demand on the log.
void TestTcpConnectionTest::argumentsAreReportedBeforeReturn_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<bool>("useTls");
    QTest::addColumn<QString>("p12Path");
    QTest::addColumn<QString>("p12Password");
    QTest::addColumn<bool>("mutualTls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logLine");

    const QString missing = m_work.filePath(QStringLiteral("missing.p12"));
    const QString p12 = m_bareContainer;
    const QString stored = m_storedPassword;
    const QString packageMissing = QStringLiteral("Mutual TLS needs a client certificate package");

    QTest::newRow("empty host") << QString() << quint16(1) << true << false << QString() << QString() << false
                                << "Host address cannot be empty" << QString();
    QTest::newRow("empty host, no context") << QString() << quint16(1) << false << false << QString() << QString()
                                            << false << "Host address cannot be empty" << QString();
    QTest::newRow("port 0") << c_host << quint16(0) << true << true << QString() << QString() << false
                            << "Port cannot be zero" << QString();
    QTest::newRow("port 0, no context") << c_host << quint16(0) << false << false << QString() << QString() << false
                                        << "Port cannot be zero" << QString();
    // Host and port are valid here, so the check reaches the context. The report keeps to a short
    // text, and the log names the function and the consequence.
    QTest::newRow("no context") << c_host << quint16(1) << false << false << QString() << QString() << false
                                << "Internal error: null context"
                                << "DTcpClient::testConnection: null context, cannot manage client lifecycle";
    // A password without a package path does not count as a package. Together with the next row
    // this shows that the demand holds whether or not TLS was asked for.
    QTest::newRow("mutual TLS without package, plain") << c_host << quint16(1) << true << false << QString() << stored
                                                       << true << packageMissing
                                                       << "DTcpClient::testConnection: mTLS requested but no P12 certificate provided";
    QTest::newRow("mutual TLS without package, TLS") << c_host << quint16(1) << true << true << QString() << stored
                                                     << true << packageMissing
                                                     << "DTcpClient::testConnection: mTLS requested but no P12 certificate provided";
    // The report and the log carry the same reason, but in the log it stands in quotation marks,
    // so the two expected texts cannot be shared.
    QTest::newRow("mutual TLS, package missing")
        << c_host << quint16(1) << true << true << missing << stored << true
        << QStringLiteral("The client certificate package cannot be used: P12 package file does not exist: %1").arg(missing)
        << QStringLiteral("DTcpClient::testConnection: P12 validation failed: \"P12 package file does not exist: %1\"").arg(missing);
    // The password is encrypted properly but is the wrong one, so the row reaches the import of
    // the container instead of failing on an unreadable password. Only the start of the log line
    // is given, because the lines are searched for a part.
    QTest::newRow("mutual TLS, wrong password")
        << c_host << quint16(1) << true << true << p12 << DPasswordCrypto::encrypt(QStringLiteral("wrong")) << true
        << "The client certificate package cannot be used: Failed to import P12 package (invalid format or wrong password)"
        << "DTcpClient::testConnection: P12 validation failed:";
    // Without mutual TLS the package is not checked first: the configuration fails.
    QTest::newRow("TLS configuration cannot be built")
        << c_host << quint16(1) << true << true << p12 << QStringLiteral("not-the-container-password") << false
        << "No TLS configuration could be made for the test"
        << "DTcpClient::testConnection: Failed to build SSL configuration";
}

void TestTcpConnectionTest::argumentsAreReportedBeforeReturn()
{
    QFETCH(QString, host);
    QFETCH(quint16, port);
    QFETCH(bool, withContext);
    QFETCH(bool, useTls);
    QFETCH(QString, p12Path);
    QFETCH(QString, p12Password);
    QFETCH(bool, mutualTls);
    QFETCH(QString, text);
    QFETCH(QString, logLine);

    QObject context;
    Reports reports;
    StationTest::LogCapture log;
    DTcpClient::testConnection(host, port, 1000, withContext ? &context : nullptr, reports.callback(),
                               QStringLiteral("Broker"), useTls, m_caFolder, p12Path, p12Password, mutualTls);
    // The event loop has not run since the call, so a count of 1 proves that the report was made
    // before testConnection() returned.
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().success, false);
    QCOMPARE(reports.first().text, text);
    if (!logLine.isEmpty()) {
        const QList<StationTest::LogCapture::Line> lines = log.linesContaining(logLine);
        // Exactly one line: the same failure must not be logged twice, and it has to be logged as
        // critical.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtCriticalMsg);
    }
    // Nothing was left to connect.
    QVERIFY(context.children().isEmpty());
    // Neither the container's real password nor the one this row passed may show up in the log,
    // whether the test got as far as using it or not.
    QVERIFY(!log.contains(TestCertificates::containerPassword()));
    // Qt finds an empty string in any text, so a row without a password would fail this check for
    // no reason. It searches for a control character instead.
    QVERIFY(!log.contains(p12Password.isEmpty() ? QStringLiteral("\x01") : p12Password));
}

// Both forms are tried, an empty function and a null receiver with a member function. Each must
// end in the same single critical line. The total of two lines also shows that nothing else was
// logged, and the childless context that no probe was made.
void TestTcpConnectionTest::emptyCallbackOnlyLogs()
{
    QObject context;
    StationTest::LogCapture log;
    DTcpClient::testConnection(c_host, 1, 1000, &context, DTcpClient::TestCallback());
    ResultReceiver *nobody = nullptr;
    DTcpClient::testConnection(c_host, 1, 1000, &context, nobody, &ResultReceiver::onResult);
    const QList<StationTest::LogCapture::Line> lines = log.lines();
    QCOMPARE(lines.size(), 2);
    for (const StationTest::LogCapture::Line &line : lines) {
        QCOMPARE(line.type, QtCriticalMsg);
        QCOMPARE(line.message(), QStringLiteral("DTcpClient::testConnection: no callback provided"));
    }
    QVERIFY(context.children().isEmpty());
}

void TestTcpConnectionTest::plainPeerAnswers_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("no label") << QString() << QString();
    QTest::newRow("label") << QStringLiteral("Syslog collector") << QStringLiteral("Syslog collector ");
    // A "%" in a value is not read as a placeholder.
    QTest::newRow("label with placeholder") << QStringLiteral("%2 line") << QStringLiteral("%2 line ");
}

void TestTcpConnectionTest::plainPeerAnswers()
{
    QFETCH(QString, label);
    QFETCH(QString, prefix);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, reports.callback(), label);
    // The probe exists as soon as the call returns, and it has to be fetched now: once the event
    // loop runs it may report and be deleted.
    const QPointer<QObject> probe = context.findChild<QTcpSocket *>();
    QVERIFY(probe);
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, true);
    // arg() is applied to the literal alone, before the prefix is put in front. The "%2" of the
    // third row therefore stays as it is in the expected text.
    QCOMPARE(reports.first().text, prefix + QStringLiteral("127.0.0.1:%1 answers over TCP").arg(server.serverPort()));

    // The probe closed its end: the server sees the connection end.
    QVERIFY(waitUntil([&] { return server.hasPendingConnections(); }));
    // The connection was completed by the system's listen queue, so the probe could succeed before
    // the server picked it up. The socket belongs to the server and is not deleted here.
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(accepted);
    QVERIFY(waitUntil([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }));
}

void TestTcpConnectionTest::plainPeerRefuses()
{
    // Nothing listens on this port, so the system answers with a refusal and the test ends long
    // before its 10 s are over.
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, port, c_answeringTimeoutMs, &context, reports.callback(), QStringLiteral("API"));
    const QPointer<QObject> probe = context.findChild<QTcpSocket *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, false);
    QCOMPARE(reports.first().text, QStringLiteral("Cannot connect to API 127.0.0.1:%1: Connection refused").arg(port));
}

void TestTcpConnectionTest::plainConnectNeverCompletes_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("no label") << QString() << QString();
    QTest::newRow("label") << QStringLiteral("Broker") << QStringLiteral("Broker ");
}

void TestTcpConnectionTest::plainConnectNeverCompletes()
{
    QFETCH(QString, label);
    QFETCH(QString, prefix);

    StationTest::SilentTcpHost host;
    QVERIFY(host.fill());
    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, host.port(), c_silentTimeoutMs, &context, reports.callback(), label);
    const QPointer<QObject> probe = context.findChild<QTcpSocket *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, false);
    QCOMPARE(reports.first().text, QStringLiteral("Timeout connexion au ") + prefix
                                       + QStringLiteral("127.0.0.1:%1 (%2 ms)").arg(host.port()).arg(c_silentTimeoutMs));
    // The report must not come before the time allowed has passed, which rules out that some other
    // failure was worded as a time-out.
    QVERIFY(reports.first().atMs >= c_silentTimeoutMs);
}

// Mutual TLS is asked for while TLS is off. A valid package lets the test go on, but as a plain
// one: the probe is a QTcpSocket, no DTcpClient exists, and the text says TCP without a word on
// the certificate. The row "mutual TLS without package, plain" above covers the refusal.
void TestTcpConnectionTest::mutualTlsPackageIsCheckedBeforeAPlainTest()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, reports.callback(),
                               QString(), false, QString(), m_bareContainer, m_storedPassword, true);
    const QPointer<QObject> probe = context.findChild<QTcpSocket *>();
    QVERIFY(probe);
    QVERIFY(!context.findChild<DTcpClient *>());
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, true);
    QCOMPARE(reports.first().text, QStringLiteral("127.0.0.1:%1 answers over TCP").arg(server.serverPort()));
}

void TestTcpConnectionTest::deletingTheContextEndsTheTestSilently_data()
{
    QTest::addColumn<bool>("useTls");
    QTest::newRow("plain, connecting") << false;
    QTest::newRow("TLS, in the handshake") << true;
}

void TestTcpConnectionTest::deletingTheContextEndsTheTestSilently()
{
    QFETCH(bool, useTls);

    // Plain: a connection that never completes; TLS: a peer that takes the
    // connection and never answers the handshake.
    UnansweringPeer peer(useTls);
    QVERIFY(peer.start());
    const quint16 port = peer.port();

    // On the heap because it is deleted in the middle of the test. The Reports object stays, so a
    // late report would be recorded and counted.
    auto *context = new QObject;
    Reports reports;
    DTcpClient::testConnection(c_host, port, c_silentTimeoutMs, context, reports.callback(), QString(), useTls,
                               m_caFolder, m_bareContainer, m_storedPassword);
    // The two branches have different pointer types, which the conditional operator does not join
    // by itself, so both are cast to their common base.
    const QPointer<QObject> probe = useTls ? static_cast<QObject *>(context->findChild<DTcpClient *>())
                                           : static_cast<QObject *>(context->findChild<QTcpSocket *>());
    QVERIFY(probe);
    // Waiting for the peer to take the connection puts the deletion into the handshake and not
    // into the connecting phase. The plain row has nothing to wait for, since its connection never
    // completes.
    if (useTls)
        QVERIFY(waitUntil([&] { return peer.taken().size() == 1; }));
    // Deleting a QObject deletes its children at once. The probe must therefore be gone on the
    // next line, without a turn of the event loop.
    delete context;
    QVERIFY(probe.isNull());

    // Past the test's time-out nothing comes.
    QTimer pastTheDeadline;
    pastTheDeadline.setSingleShot(true);
    // The wait runs the event loop for 800 + 500 = 1300 ms after the deletion, so anything still
    // armed for the 800 ms time-out would fire and be counted. A plain sleep would deliver no
    // events and prove nothing.
    QSignalSpy passed(&pastTheDeadline, &QTimer::timeout);
    pastTheDeadline.start(c_silentTimeoutMs + 500);
    QVERIFY(passed.wait(c_eventuallyMs));
    QCOMPARE(reports.count(), 0);
    // Only the TLS row has a connection to look at. Its end must reach the peer, so deleting the
    // context closes the socket as well.
    if (useTls)
        QVERIFY(waitUntil([&] { return peer.taken().first()->state() == QAbstractSocket::UnconnectedState; }));
}

// The callback deletes the context, and with it the probe that is calling, while the report is
// still being delivered. The code behind testConnection() must not touch the probe after that
// call.
void TestTcpConnectionTest::callbackMayDeleteTheContext()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    auto *context = new QObject;
    QPointer<QObject> guard(context);
    Reports reports;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, context,
                               [&](bool success, const QString &text) {
                                   // Deleted first and recorded second, so a recorded report means
                                   // that the deletion has been survived. Both names are captured
                                   // by reference and stay valid, since the test waits in this
                                   // function.
                                   delete context;
                                   reports.record(success, text);
                               });
    // The context may still be used here because a valid test reports from the event loop and not
    // from inside the call.
    const QPointer<QObject> probe = context->findChild<QTcpSocket *>();
    waitForTheEnd(reports, probe);
    QVERIFY(guard.isNull());
    QCOMPARE(reports.first().success, true);
}

void TestTcpConnectionTest::memberFunctionForm()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QObject context;
    ResultReceiver receiver;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, &receiver,
                               &ResultReceiver::onResult, QStringLiteral("Peer"));
    QVERIFY(waitUntil([&] { return receiver.calls > 0; }));
    QCOMPARE(receiver.lastSuccess, true);
    QCOMPARE(receiver.lastText, QStringLiteral("Peer 127.0.0.1:%1 answers over TCP").arg(server.serverPort()));

    // A receiver gone before the report hears nothing, and nothing breaks.
    auto *gone = new ResultReceiver;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, gone,
                               &ResultReceiver::onResult);
    const QPointer<QObject> probe = context.findChild<QTcpSocket *>();
    QVERIFY(probe);
    // Deleted before the event loop runs, so the receiver is gone while the connection is still
    // being made. The probe must nevertheless finish and remove itself, which the next line waits
    // for.
    delete gone;
    QVERIFY(waitUntil([&] { return probe.isNull(); }));
    // The second test has not reached the first receiver: its count is still the one call from
    // before.
    QCOMPARE(receiver.calls, 1);
}

void TestTcpConnectionTest::tlsPeerAnswers_data()
{
    QTest::addColumn<bool>("stationMaterial");
    QTest::addColumn<QString>("password");
    // Both ends on the station's built-in material: the test brings no package.
    QTest::newRow("built-in material") << true << QString();
    // Both forms of the password must open the same container, the encrypted one as it is stored
    // and the clear one.
    QTest::newRow("own package, stored password") << false << m_storedPassword;
    QTest::newRow("own package, password in clear") << false << TestCertificates::containerPassword();
}

void TestTcpConnectionTest::tlsPeerAnswers()
{
    QFETCH(bool, stationMaterial);
    QFETCH(QString, password);

    QSslConfiguration serverConfiguration;
    if (stationMaterial) {
        serverConfiguration = DCertificateManager::instance()->getSslConfiguration(DCertificateManager::ServerRole, false);
    } else {
        serverConfiguration = m_certificates.configuration(m_certificates.server());
        // The server asks for no client certificate here, so the result depends only on whether
        // the probe trusts the server.
        serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    StationTest::TlsTestServer server(serverConfiguration);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QSignalSpy serverEncrypted(&server, &StationTest::TlsTestServer::socketEncrypted);

    QObject context;
    Reports reports;
    // With the built-in material the folder, the package and the password are all empty, and the
    // probe falls back on what the manager provides.
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, reports.callback(),
                               QStringLiteral("API"), true, stationMaterial ? QString() : m_caFolder,
                               stationMaterial ? QString() : m_bareContainer, password);
    const QPointer<QObject> probe = context.findChild<DTcpClient *>();
    QVERIFY(probe);
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().text, QStringLiteral("API 127.0.0.1:%1 answers over TLS").arg(server.serverPort()));
    QCOMPARE(reports.first().success, true);
    // Awaited and not compared at once, since the server's side of the handshake may complete
    // after the client has already reported.
    QVERIFY(waitUntil([&] { return serverEncrypted.count() == 1; }));
}

// Each row is a server identity that the probe must reject for a different reason: one signed by a
// CA that is not in its folder, and one whose validity is over. The second uses a client's
// certificate as the server's. The last column is the name of the QSslError value that the report
// has to mention.
void TestTcpConnectionTest::untrustedServerCertificate_data()
{
    QTest::addColumn<QString>("p12Path");
    QTest::addColumn<QString>("certificatePath");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("errorName");
    QTest::newRow("foreign CA") << m_certificates.foreignServer().p12Path
                                << m_certificates.foreignServer().certificatePath
                                << m_certificates.foreignServer().keyPath << "UnableToGetLocalIssuerCertificate";
    QTest::newRow("expired") << m_certificates.expiredClient().p12Path << m_certificates.expiredClient().certificatePath
                             << m_certificates.expiredClient().keyPath << "CertificateExpired";
}

void TestTcpConnectionTest::untrustedServerCertificate()
{
    QFETCH(QString, certificatePath);
    QFETCH(QString, keyPath);
    QFETCH(QString, errorName);

    StationTest::TlsIdentity identity;
    identity.certificatePath = certificatePath;
    identity.keyPath = keyPath;
    QSslConfiguration serverConfiguration = m_certificates.configuration(identity);
    serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    StationTest::TlsTestServer server(serverConfiguration);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, reports.callback(),
                               QString(), true, m_caFolder, m_bareContainer, m_storedPassword);
    const QPointer<QObject> probe = context.findChild<DTcpClient *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, false);
    const QString head = QStringLiteral("The certificate of 127.0.0.1:%1 is not trusted:\n").arg(server.serverPort());
    QVERIFY2(reports.first().text.startsWith(head), qPrintable(reports.first().text));

    // After the heading comes one error per line, as a readable text followed by the error's name
    // in brackets. From "The certificate has expired (CertificateExpired)" the second group takes
    // "CertificateExpired". The pattern is anchored at both ends, so brackets inside the readable
    // text do not confuse it.
    const QStringList details = reports.first().text.mid(head.size()).split(QLatin1Char('\n'));
    QVERIFY(!details.isEmpty());
    static const QRegularExpression form(QStringLiteral("^(.+) \\(([A-Za-z]+)\\)$"));
    QStringList names;
    for (const QString &line : details) {
        const QRegularExpressionMatch match = form.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        names.append(match.captured(2));
    }
    // One certificate can raise several errors, so the expected name has to be among them and need
    // not be the only one.
    QVERIFY2(names.contains(errorName), qPrintable(names.join(QLatin1Char(','))));
}

void TestTcpConnectionTest::mutualTlsAccepted()
{
    StationTest::TlsTestServer server(m_certificates.configuration(m_certificates.server()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QSignalSpy serverEncrypted(&server, &StationTest::TlsTestServer::socketEncrypted);

    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, server.serverPort(), c_answeringTimeoutMs, &context, reports.callback(),
                               QStringLiteral("API"), true, m_caFolder, m_bareContainer, m_storedPassword, true);
    const QPointer<DTcpClient> probe = context.findChild<DTcpClient *>();
    QVERIFY(probe);
    QElapsedTimer sinceHandshake;
    // Connecting after the call is early enough, because the handshake cannot complete before the
    // event loop runs. The clock starts at the client's own end of the handshake.
    connect(probe, &DTcpClient::encrypted, this, [&] { sinceHandshake.start(); });

    waitForTheEnd(reports, QPointer<QObject>(probe.data()));
    QVERIFY(sinceHandshake.isValid());
    // Read after the probe has gone, so it covers the whole time between handshake and report. For
    // 3000 ms the client has to keep listening for a late refusal before it calls the certificate
    // accepted.
    QVERIFY2(sinceHandshake.elapsed() >= c_mutualTlsSettleMs, qPrintable(QString::number(sinceHandshake.elapsed())));
    QCOMPARE(reports.first().success, true);
    QCOMPARE(reports.first().text, QStringLiteral("API 127.0.0.1:%1 answers over TLS, client certificate accepted")
                                       .arg(server.serverPort()));
    QCOMPARE(serverEncrypted.count(), 1);
    // The signal carries the server's socket, and the certificate received there must be the one
    // from the container. This shows that the probe really presented it, which the report alone
    // would not.
    QCOMPARE(serverEncrypted.first().first().value<QSslSocket *>()->peerCertificate(),
             m_certificates.client().certificate());
}

void TestTcpConnectionTest::mutualTlsAcceptedByAnotherStack()
{
    PythonTlsServer server(m_certificates.server(), m_certificates.caCertificatePath());
    QVERIFY2(server.port() != 0, "python3 TLS server did not start");

    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, server.port(), c_answeringTimeoutMs, &context, reports.callback(),
                               QString(), true, m_caFolder, m_bareContainer, m_storedPassword, true);
    const QPointer<QObject> probe = context.findChild<DTcpClient *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().text,
             QStringLiteral("127.0.0.1:%1 answers over TLS, client certificate accepted").arg(server.port()));
    QCOMPARE(reports.first().success, true);
    // The name comes from the certificate that Python verified, so the line confirms the
    // acceptance from the server's side. It is polled because the output arrives on its own time.
    QVERIFY(waitUntil([&] { return server.output().contains("ACCEPTED station-client"); }));
}

void TestTcpConnectionTest::mutualTlsRefused_data()
{
    QTest::addColumn<bool>("python");
    QTest::newRow("Qt server") << false;
    QTest::newRow("python3 server") << true;
}

void TestTcpConnectionTest::mutualTlsRefused()
{
    QFETCH(bool, python);

    // The servers trust only the foreign CA, which did not sign the probe's certificate.
    std::unique_ptr<StationTest::TlsTestServer> qtServer;
    std::unique_ptr<PythonTlsServer> pythonServer;
    quint16 port = 0;
    if (python) {
        // The constructor returns once the port is known or the script has ended, so the port can
        // be read straight away.
        pythonServer = std::make_unique<PythonTlsServer>(m_certificates.server(), m_certificates.foreignCaCertificatePath());
        port = pythonServer->port();
    } else {
        // The server keeps its usual certificate, which the probe trusts, and only the CAs it
        // accepts are exchanged. The failure can then come only from the client certificate.
        qtServer = std::make_unique<StationTest::TlsTestServer>(
            m_certificates.configuration(m_certificates.server(), m_certificates.foreignCaCertificates()));
        QVERIFY(qtServer->listen(QHostAddress::LocalHost, 0));
        port = qtServer->serverPort();
    }
    QVERIFY(port != 0);

    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, port, c_answeringTimeoutMs, &context, reports.callback(), QString(), true,
                               m_caFolder, m_bareContainer, m_storedPassword, true);
    const QPointer<QObject> probe = context.findChild<DTcpClient *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, false);
    const QString text = reports.first().text;
    // Two texts are allowed because the moment of the refusal is not fixed. It can break the
    // handshake itself, or arrive after the client has finished its part, as TLS 1.3 permits.
    // Either way the test must not report success.
    QVERIFY2(text == QStringLiteral("127.0.0.1:%1 refused the client certificate").arg(port)
                 || text.startsWith(QStringLiteral("TLS connection to 127.0.0.1:%1 failed: ").arg(port)),
             qPrintable(text));
    if (python)
        QVERIFY(waitUntil([&] { return pythonServer->output().contains("REFUSED"); }));
}

void TestTcpConnectionTest::tlsPeerNeverCompletes_data()
{
    QTest::addColumn<bool>("connects");
    QTest::newRow("takes the connection, never answers the handshake") << true;
    QTest::newRow("never completes the connection") << false;
}

void TestTcpConnectionTest::tlsPeerNeverCompletes()
{
    QFETCH(bool, connects);

    UnansweringPeer peer(connects);
    QVERIFY(peer.start());
    const quint16 port = peer.port();

    QObject context;
    Reports reports;
    // One time allowance covers both phases: whether the connection or the handshake hangs, the
    // report comes with the same text after the same 800 ms.
    DTcpClient::testConnection(c_host, port, c_silentTimeoutMs, &context, reports.callback(), QStringLiteral("Broker"),
                               true, m_caFolder, m_bareContainer, m_storedPassword);
    const QPointer<QObject> probe = context.findChild<DTcpClient *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, false);
    QCOMPARE(reports.first().text,
             QStringLiteral("Timeout connexion TLS au Broker 127.0.0.1:%1 (%2 ms)").arg(port).arg(c_silentTimeoutMs));
    QVERIFY(reports.first().atMs >= c_silentTimeoutMs);
    if (connects) {
        // The attempt was given up: the peer sees its end.
        QCOMPARE(peer.taken().size(), 1);
        QVERIFY(waitUntil([&] { return peer.taken().first()->state() == QAbstractSocket::UnconnectedState; }));
    }
}

void TestTcpConnectionTest::tlsPeerRefuses()
{
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    QObject context;
    Reports reports;
    DTcpClient::testConnection(c_host, port, c_answeringTimeoutMs, &context, reports.callback(), QString(), true,
                               m_caFolder, m_bareContainer, m_storedPassword);
    const QPointer<QObject> probe = context.findChild<DTcpClient *>();
    waitForTheEnd(reports, probe);
    QCOMPARE(reports.first().success, false);
    // The same refusal as in plainPeerRefuses(), but a TLS test words it as a failed TLS
    // connection and not as "Cannot connect to".
    QCOMPARE(reports.first().text, QStringLiteral("TLS connection to 127.0.0.1:%1 failed: Connection refused").arg(port));
}

QTEST_GUILESS_MAIN(TestTcpConnectionTest)
#include "tst_tcp_connection_test.moc"
