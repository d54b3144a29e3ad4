/*
 * Drives DHttpClient against python servers that report back what they received, so the checks
 * compare the client's requests as another HTTP stack parsed them. The plain HTTP tests cover
 * methods, parameters, bodies, downloads and status codes; the HTTPS tests cover which
 * certificates are accepted, refused or waived. Each test starts its own peer, sends a request and
 * lets a ReplyRecorder wait for the callback before it looks at the result. The certificates and
 * the temporary folder are shared: they are filled once at the start, and the trust tests later
 * find files there by name.
 */
#include <comm/d_http_client.h>

#include "python_http_peer.h"
#include "reply_recorder.h"

#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using CommTest::PythonHttpPeer;
using CommTest::ReplyRecorder;

// Requests to python3's http.server, over HTTP and HTTPS: what another
// HTTP stack reads from the client, and how the client judges real TLS peers.
class TestHttpClientPeers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void requestsAsPythonReadsThem();
    void downloadsAFile();
    void statusCodes();

    void httpsWithTheStationCa();
    void mutualTls();
    void trustPolicy_data();
    void trustPolicy();
    void nullConfigurationKeepsThePreviousOne();

private:
    //! A self-signed certificate and its key, made by openssl in the test's folder.
    bool makeSelfSigned(const QString &name, const QString &subjectAltName);
    //! The leaf of \a identity followed by the CA that signed it, as one PEM chain.
    QString chainFile(const QString &name, const StationTest::TlsIdentity &identity, const QString &caPath);
    QSslConfiguration trusting(const QList<QSslCertificate> &certificates) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    QTemporaryDir m_dir;
};

// The order matters: makeSelfSigned() writes into m_dir, so the folder is checked first. A failure
// here stops the whole run, which lets the tests use m_certificates unchecked.
void TestHttpClientPeers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    // The alternative name covers the address the peer is reached at, so this server fails on
    // trust alone and not on its name as well.
    QVERIFY(makeSelfSigned(QStringLiteral("self-signed"), QStringLiteral("IP:127.0.0.1")));
    // The top-level domain .invalid is reserved and names no real host, so this certificate
    // mismatches whatever address the peer has.
    QVERIFY(makeSelfSigned(QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.invalid")));
}

// Blocks until openssl has written name.key and name.crt into the folder. trustPolicy() builds the
// same two file names from its row, so the suffixes have to agree in both places.
bool TestHttpClientPeers::makeSelfSigned(const QString &name, const QString &subjectAltName)
{
    QProcess openssl;
    // openssl reports its errors on stderr; merged, they reach the readAll() of the warning below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), path(name + ".key"), QStringLiteral("-out"), path(name + ".crt"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), "/CN=" + name,
                   QStringLiteral("-addext"), "subjectAltName=" + subjectAltName});
    // waitForFinished() is false when openssl could not be started and when it ran out of time.
    // The exit code counts only after a normal exit, which is why it is asked last.
    const bool made = openssl.waitForFinished(StationTest::c_eventuallyMs) && openssl.exitStatus() == QProcess::NormalExit
                      && openssl.exitCode() == 0;
    if (!made)
        qWarning() << "openssl req failed:" << openssl.errorString() << openssl.readAll();
    return made;
}

// Returns an empty string if one of the three files cannot be opened. The leaf comes first because
// a TLS server presents its own certificate ahead of the issuers.
QString TestHttpClientPeers::chainFile(const QString &name, const StationTest::TlsIdentity &identity,
                                       const QString &caPath)
{
    QFile leaf(identity.certificatePath);
    QFile ca(caPath);
    QFile chain(path(name));
    if (!leaf.open(QIODevice::ReadOnly) || !ca.open(QIODevice::ReadOnly) || !chain.open(QIODevice::WriteOnly))
        return QString();
    chain.write(leaf.readAll() + ca.readAll());
    // The destructor closes the chain file on return, which flushes it before a peer is started
    // with this path.
    return chain.fileName();
}

// The list replaces the default roots, so a server passes only if its chain leads to one of the
// given certificates. Verification is on and versions below TLS 1.2 are ruled out.
QSslConfiguration TestHttpClientPeers::trusting(const QList<QSslCertificate> &certificates) const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(certificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

// One client sends all five requests in turn. GET, POST and the binary upload answer through
// callbacks, PUT and DELETE through the requestFinished signal, so both ways of getting a reply
// are covered.
void TestHttpClientPeers::requestsAsPythonReadsThem()
{
    PythonHttpPeer peer;
    QVERIFY2(peer.start({}), qPrintable(peer.errorString()));
    DHttpClient client;

    ReplyRecorder get;
    // Every special character here changes meaning if it goes out unescaped: a plus would be read
    // as a blank, an ampersand would start a new parameter, and %41 would arrive as the letter A.
    // The number 3 comes back as the text "3".
    const QVariantMap parameters{{"serial", "A+B&C=1 %41"}, {"station", 3}};
    // The URL already has a query, yet the expected map holds only serial and station: the
    // parameters replace dropped=1 instead of joining it.
    client.getWithCallback(peer.url(QStringLiteral("/items?dropped=1")), parameters, get.callback());
    QVERIFY(get.wait());
    QVERIFY2(get.ok, qPrintable(get.error()));
    QCOMPARE(get.reply.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(get.reply.value("path").toString(), QStringLiteral("/items"));
    QCOMPARE(get.reply.value("query").toMap(),
             (QVariantMap{{"serial", QVariantList{"A+B&C=1 %41"}}, {"station", QVariantList{"3"}}}));

    ReplyRecorder post;
    client.postWithCallback(peer.url(QStringLiteral("/loadPoints")), {{"name", "a"}, {"points", QVariantList{1, 2}}},
                            post.callback());
    QVERIFY(post.wait());
    QCOMPARE(post.reply.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(post.reply.value("headers").toMap().value("content-type").toString(), QStringLiteral("application/json"));
    // The body is compact JSON, without blanks after colons and commas, and it is compared as
    // text.
    QCOMPARE(post.reply.value("body").toString(), QStringLiteral(R"({"name":"a","points":[1,2]})"));

    // The spy starts after the GET and the POST, so its first entry belongs to the PUT. Each
    // wait() needs a further signal, and last() then picks the newest reply, whose map is the
    // second argument.
    QSignalSpy finished(&client, &DHttpClient::requestFinished);
    // A character outside ASCII shows that the body travels as UTF-8.
    client.put(peer.url(QStringLiteral("/config")), {{"k", "ü"}});
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.last().at(1).toMap().value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(finished.last().at(1).toMap().value("body").toString(), QStringLiteral(R"({"k":"ü"})"));

    // DELETE carries its parameters in the query, not in a body: true becomes the text force=true.
    client.deleteResource(peer.url(QStringLiteral("/results/9")), {{"force", true}});
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));
    QCOMPARE(finished.last().at(1).toMap().value("method").toString(), QStringLiteral("DELETE"));
    QCOMPARE(finished.last().at(1).toMap().value("rawQuery").toString(), QStringLiteral("force=true"));

    ReplyRecorder upload;
    // The length is given by hand: two letters, two control bytes, a blank and six letters make
    // 11, the value Content-Length must show below.
    const QByteArray bytes("PK\x03\x04 zipped", 11);
    client.postBinaryWithCallback(peer.url(QStringLiteral("/upload")), bytes, QStringLiteral("application/zip"),
                                  upload.callback(), {{"X-File-Name", "results.zip"}});
    QVERIFY(upload.wait());
    const QVariantMap headers = upload.reply.value("headers").toMap();
    QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/zip"));
    QCOMPARE(headers.value("x-file-name").toString(), QStringLiteral("results.zip"));
    QCOMPARE(headers.value("content-length").toString(), QStringLiteral("11"));
    // All the bytes are below 0x80, so the trip through a QString and back to UTF-8 loses nothing.
    QCOMPARE(upload.reply.value("body").toString().toUtf8(), bytes);
}

void TestHttpClientPeers::downloadsAFile()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile pdf(root.filePath(QStringLiteral("report 7.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    // 9 bytes of header line, 70000 of filling and 6 of trailer make 70015, too many for a single
    // IP packet. The client has to gather the whole body before it calls back.
    const QByteArray content = QByteArray("%PDF-1.4\n") + QByteArray(70000, '\x01') + QByteArray("\n%%EOF");
    pdf.write(content);
    // Closing flushes the file; the server could otherwise serve a shortened one.
    pdf.close();

    PythonHttpPeer peer;
    QVERIFY2(peer.start({root.path(), {}, {}, {}}), qPrintable(peer.errorString()));
    DHttpClient client;
    ReplyRecorder recorder;
    // The blank is escaped in the URL, while fileName below has to come back with the blank
    // itself.
    client.getWithCallback(peer.url(QStringLiteral("/files/report%207.pdf")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    QVERIFY2(recorder.ok, qPrintable(recorder.error()));
    QCOMPARE(recorder.reply.value("contentType").toString(), QStringLiteral("application/pdf"));
    QCOMPARE(recorder.reply.value("fileName").toString(), QStringLiteral("report 7.pdf"));
    QCOMPARE(recorder.reply.value("file").toByteArray(), content);
    QCOMPARE(recorder.reply.value("headers").toMap().value("Content-Length").toString(),
             QString::number(content.size()));
}

// Separates two kinds of reply that are not ok: a success status other than 200, which still
// brings its code and its decoded body, and an HTTP error, which brings only an error text.
void TestHttpClientPeers::statusCodes()
{
    PythonHttpPeer peer;
    QVERIFY2(peer.start({}), qPrintable(peer.errorString()));
    DHttpClient client;
    ReplyRecorder created;
    client.getWithCallback(peer.url(QStringLiteral("/status/201")), {}, created.callback());
    QVERIFY(created.wait());
    // ok stands for status 200, not for the whole 2xx range.
    QCOMPARE(created.ok, false);
    QCOMPARE(created.statusCode, 201);
    QCOMPARE(created.reply, (QVariantMap{{"status", 201}}));

    ReplyRecorder missing;
    client.getWithCallback(peer.url(QStringLiteral("/status/404")), {}, missing.callback());
    QVERIFY(missing.wait());
    // For an HTTP error the callback gets 0 as its status; what happened has to be read from the
    // error name at the end of the text.
    QCOMPARE(missing.statusCode, 0);
    QVERIFY2(missing.error().endsWith(QStringLiteral(" (ContentNotFoundError)")), qPrintable(missing.error()));
}

void TestHttpClientPeers::httpsWithTheStationCa()
{
    PythonHttpPeer peer;
    const StationTest::TlsIdentity server = m_certificates->server();
    QVERIFY2(peer.start({{}, server.certificatePath, server.keyPath, {}}), qPrintable(peer.errorString()));

    StationTest::LogCapture log;
    DHttpClient client;
    client.setSslConfiguration(trusting(m_certificates->caCertificates()));
    QVERIFY(log.contains(QStringLiteral("DHttpClient: SSL configuration set successfully")));
    // The same server is reached by address and by name, so its certificate must cover both. Each
    // pass needs a fresh recorder, or wait() could be met by the earlier call.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        ReplyRecorder recorder;
        client.postWithCallback(peer.url(QStringLiteral("/secure"), host), {{"k", 1}}, recorder.callback());
        QVERIFY(recorder.wait());
        QVERIFY2(recorder.ok, qPrintable(host + ": " + recorder.error()));
        QCOMPARE(recorder.reply.value("body").toString(), QStringLiteral(R"({"k":1})"));
    }
    QVERIFY(log.contains(QStringLiteral("DHttpClient: Applied SSL configuration to request")));

    // Without a configuration of its own the client trusts only the
    // system's roots, which do not know the station CA.
    DHttpClient plain;
    ReplyRecorder refused;
    plain.getWithCallback(peer.url(QStringLiteral("/secure")), {}, refused.callback());
    QVERIFY(refused.wait());
    QCOMPARE(refused.ok, false);
    QVERIFY2(refused.error().startsWith(QStringLiteral("SSL errors:\n")), qPrintable(refused.error()));
}

// Passing a CA as the fourth option makes the server ask clients for a certificate, so the same
// server accepts the first client and refuses the second.
void TestHttpClientPeers::mutualTls()
{
    PythonHttpPeer peer;
    const StationTest::TlsIdentity server = m_certificates->server();
    QVERIFY2(peer.start({{}, server.certificatePath, server.keyPath, m_certificates->caCertificatePath()}),
             qPrintable(peer.errorString()));

    DHttpClient client;
    client.setSslConfiguration(m_certificates->configuration(m_certificates->client()));
    ReplyRecorder accepted;
    client.getWithCallback(peer.url(QStringLiteral("/mutual")), {}, accepted.callback());
    QVERIFY(accepted.wait());
    QVERIFY2(accepted.ok, qPrintable(accepted.error()));

    // A client without a certificate of its own is turned away by the server.
    DHttpClient anonymous;
    // This configuration trusts the server just as well but offers no client certificate, so the
    // refusal cannot come from the client's own check.
    anonymous.setSslConfiguration(trusting(m_certificates->caCertificates()));
    ReplyRecorder refused;
    anonymous.getWithCallback(peer.url(QStringLiteral("/mutual")), {}, refused.callback());
    QVERIFY(refused.wait());
    // In TLS 1.3 a client can finish its side of the handshake before the server's refusal
    // arrives, so the form of the failure may vary. The checks hold for each form: not ok, and
    // reported once.
    QCOMPARE(refused.ok, false);
    QCOMPARE(refused.calls, 1);
}

// Each row pairs what the server presents with what the client trusts and states which errors
// remain. Together the rows show that the flag waives a self-signed root in the chain and a wrong
// host name, and that one error outside these two refuses the request.
void TestHttpClientPeers::trustPolicy_data()
{
    QTest::addColumn<QString>("serverMaterial");
    QTest::addColumn<QString>("trusted");
    QTest::addColumn<bool>("ignoreTrustErrors");
    // The error names the failure lists, in order; empty when the request is accepted.
    QTest::addColumn<QStringList>("errorNames");

    QTest::newRow("station server") << "station" << "station" << false << QStringList();
    QTest::newRow("station server, flag set") << "station" << "station" << true << QStringList();
    QTest::newRow("self-signed root in the chain") << "foreign chain" << "station" << false
                                                   << QStringList{"SelfSignedCertificateInChain"};
    QTest::newRow("self-signed root in the chain, waived") << "foreign chain" << "station" << true << QStringList();
    // The same leaf as above, sent without its root. One cause gives two errors here, and the flag
    // covers neither.
    QTest::newRow("unknown issuer, never waived") << "foreign leaf" << "station" << true
                                                  << QStringList{"UnableToGetLocalIssuerCertificate",
                                                                 "UnableToVerifyFirstCertificate"};
    QTest::newRow("self-signed server, never waived") << "self-signed" << "station" << true
                                                      << QStringList{"SelfSignedCertificate"};
    // Trusting elsewhere.crt itself removes the trust error, so the wrong name is the only one
    // left.
    QTest::newRow("host name mismatch") << "elsewhere" << "elsewhere" << false << QStringList{"HostNameMismatch"};
    QTest::newRow("host name mismatch, waived") << "elsewhere" << "elsewhere" << true << QStringList();
    // The same server, now not trusted: a mismatch that could be waived alone comes with an error
    // that cannot, and both are reported.
    QTest::newRow("mismatch with another error, never waived") << "elsewhere" << "station" << true
                                                               << QStringList{"HostNameMismatch",
                                                                              "SelfSignedCertificate"};
    // An expired client certificate serves as the server's own here.
    QTest::newRow("expired server, never waived") << "expired" << "station" << true
                                                  << QStringList{"CertificateExpired"};
}

// Turns the row's words into files, sends one request and compares the outcome. Accepted rows end
// early; refused ones go on to take the error text apart and to reuse the client for a second
// server.
void TestHttpClientPeers::trustPolicy()
{
    QFETCH(QString, serverMaterial);
    QFETCH(QString, trusted);
    QFETCH(bool, ignoreTrustErrors);
    QFETCH(QStringList, errorNames);

    const StationTest::TestCertificates &certificates = *m_certificates;
    QString certificate;
    QString key;
    if (serverMaterial == "station") {
        certificate = certificates.server().certificatePath;
        key = certificates.server().keyPath;
    } else if (serverMaterial == "foreign chain") {
        certificate = chainFile(QStringLiteral("foreign-chain.pem"), certificates.foreignServer(),
                                certificates.foreignCaCertificatePath());
        key = certificates.foreignServer().keyPath;
    } else if (serverMaterial == "foreign leaf") {
        certificate = certificates.foreignServer().certificatePath;
        key = certificates.foreignServer().keyPath;
    } else if (serverMaterial == "expired") {
        certificate = certificates.expiredClient().certificatePath;
        key = certificates.expiredClient().keyPath;
    } else {
        // Any other word is the base name of files made by makeSelfSigned(): elsewhere gives
        // elsewhere.crt and elsewhere.key.
        certificate = path(serverMaterial + ".crt");
        key = path(serverMaterial + ".key");
    }
    const QList<QSslCertificate> trustedCertificates = trusted == "station"
        ? certificates.caCertificates()
        : QSslCertificate::fromPath(path(trusted + ".crt"), QSsl::Pem);
    // fromPath() returns an empty list for a missing file; without this check the client would
    // trust nothing and the row would fail for a misleading reason.
    QVERIFY(!trustedCertificates.isEmpty());

    PythonHttpPeer peer;
    QVERIFY2(peer.start({{}, certificate, key, {}}), qPrintable(peer.errorString()));
    // The capture has to exist before the request, since the log lines counted below are written
    // while it runs.
    StationTest::LogCapture log;
    DHttpClient client;
    client.setSslConfiguration(trusting(trustedCertificates));
    client.setIgnoreTrustErrors(ignoreTrustErrors);
    QSignalSpy errors(&client, &DHttpClient::errorOccurred);
    ReplyRecorder recorder;
    client.getWithCallback(peer.url(QStringLiteral("/policy")), {}, recorder.callback());
    QVERIFY(recorder.wait());

    if (errorNames.isEmpty()) {
        QVERIFY2(recorder.ok, qPrintable(recorder.error()));
        QCOMPARE(recorder.reply.value("path").toString(), QStringLiteral("/policy"));
        // A waived error leaves no error line in the log either.
        QVERIFY(!log.contains(QStringLiteral("DHttpClient: SSL error:")));
        return;
    }
    QCOMPARE(recorder.ok, false);
    QCOMPARE(recorder.statusCode, 0);
    const QString error = recorder.error();
    QVERIFY2(error.startsWith(QStringLiteral("SSL errors:\n")), qPrintable(error));
    // After the heading each error has a line of its own. A heading followed by two lines that end
    // in (HostNameMismatch) and (SelfSignedCertificate) yields these two names in that order.
    const QStringList lines = error.mid(QStringLiteral("SSL errors:\n").size()).split(QLatin1Char('\n'));
    QStringList names;
    // The pattern is anchored at both ends and takes the last word in parentheses, so parentheses
    // inside the description do no harm.
    static const QRegularExpression line(QStringLiteral("^.+ \\((\\w+)\\)$"));
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        names << match.captured(1);
    }
    QCOMPARE(names, errorNames);
    // The log has one line for each error, while the callback and errorOccurred report the whole
    // list once, as the last two checks confirm.
    QCOMPARE(log.count(QStringLiteral("DHttpClient: SSL error:")), errorNames.size());

    // The handshake failure that the abandoned reply still raises is no
    // second report: the event loop runs through a whole later request.
    PythonHttpPeer station;
    QVERIFY2(station.start({{}, certificates.server().certificatePath, certificates.server().keyPath, {}}),
             qPrintable(station.errorString()));
    // The same client is set back to strict checking with the station CA, so the request has to
    // succeed on the station's certificate and not on a leftover waiver.
    client.setIgnoreTrustErrors(false);
    client.setSslConfiguration(trusting(certificates.caCertificates()));
    ReplyRecorder next;
    client.getWithCallback(station.url(QStringLiteral("/after")), {}, next.callback());
    QVERIFY(next.wait());
    QVERIFY2(next.ok, qPrintable(next.error()));
    QCOMPARE(recorder.calls, 1);
    // The spy has been counting since before the refused request, so a size of 1 also shows that
    // the later request raised no error.
    QCOMPARE(errors.size(), 1);
}

// A default-constructed QSslConfiguration is null, and the client logs that and keeps the one it
// has. Had the null one taken over, the station CA would be unknown and the request would fail as
// it does for the plain client in httpsWithTheStationCa().
void TestHttpClientPeers::nullConfigurationKeepsThePreviousOne()
{
    PythonHttpPeer peer;
    QVERIFY2(peer.start({{}, m_certificates->server().certificatePath, m_certificates->server().keyPath, {}}),
             qPrintable(peer.errorString()));
    StationTest::LogCapture log;
    DHttpClient client;
    client.setSslConfiguration(trusting(m_certificates->caCertificates()));
    client.setSslConfiguration(QSslConfiguration());
    QVERIFY(log.contains(QStringLiteral("DHttpClient: Cannot set null SSL configuration")));
    ReplyRecorder recorder;
    client.getWithCallback(peer.url(QStringLiteral("/still")), {}, recorder.callback());
    QVERIFY(recorder.wait());
    QVERIFY2(recorder.ok, qPrintable(recorder.error()));
}

QTEST_GUILESS_MAIN(TestHttpClientPeers)
#include "tst_http_client_peers.moc"
