/*
 * Sends one HTTPS GET for each data row to a python server and checks whether DHttpClient accepts
 * the certificate it is shown. The identities are made once before the first row and shared by all
 * of them. A row names a server identity, the state of the waiver and the outcome; the test turns
 * the name into a chain and a key file, starts a peer with them and asks it with a client that
 * trusts the station CA alone. Between rows only the certificate and the flag differ, so a failing
 * row points at one of the two.
 */
#include <comm/d_http_client.h>

#include "host_name_test_identity.h"
#include "python_http_peer.h"
#include "reply_recorder.h"
#include <test_support/tls/test_certificates.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using CommTest::PythonHttpPeer;
using CommTest::ReplyRecorder;

/*!
 * The host-name waiver of the HTTP client against python's HTTPS server:
 * it lets a certificate that names another host through, and nothing else.
 */
class TestHttpClientHostName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void waiver_data();
    void waiver();

private:
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    QTemporaryDir m_dir;
    CommTest::ElsewhereIdentity m_elsewhere;
    CommTest::ElsewhereIdentity m_foreignElsewhere;
};

// Qt Test calls this before the rows and runs none of them if a check here fails, so waiver() can
// dereference m_certificates without a test of its own.
void TestHttpClientHostName::initTestCase()
{
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    QVERIFY(m_dir.isValid());
    QString error;
    // An empty chainPath is the sign of failure, and error then holds the text for the message.
    m_elsewhere = CommTest::makeIdentityNamedElsewhere(*m_certificates, m_dir.path(), false, &error);
    QVERIFY2(!m_elsewhere.chainPath.isEmpty(), qPrintable(error));
    m_foreignElsewhere = CommTest::makeIdentityNamedElsewhere(*m_certificates, m_dir.path(), true, &error);
    QVERIFY2(!m_foreignElsewhere.chainPath.isEmpty(), qPrintable(error));
}

void TestHttpClientHostName::waiver_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("ignoreHostNameMismatch");
    QTest::addColumn<bool>("expectOk");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("station CA, other name, waived") << "elsewhere" << true << true << QString();
    QTest::newRow("station CA, other name, not waived") << "elsewhere" << false << false << "(HostNameMismatch)";
    QTest::newRow("station CA, right name, not waived") << "station" << false << true << QString();
    // The waiver is on while the name is right, so the refusal shows that the flag does not reach
    // trust errors.
    QTest::newRow("foreign root, right name, waived") << "foreign" << true << false
                                                      << "(SelfSignedCertificateInChain)";
    // Both faults at once: waiving the name must not carry the chain error along with it.
    QTest::newRow("foreign root, other name, waived") << "foreign elsewhere" << true << false
                                                      << "(SelfSignedCertificateInChain)";
}

void TestHttpClientHostName::waiver()
{
    QFETCH(QString, server);
    QFETCH(bool, ignoreHostNameMismatch);
    QFETCH(bool, expectOk);
    QFETCH(QString, expectedError);

    PythonHttpPeer::Options options;
    if (server == QLatin1String("elsewhere")) {
        options.certificate = m_elsewhere.chainPath;
        options.key = m_elsewhere.keyPath;
    } else if (server == QLatin1String("foreign elsewhere")) {
        options.certificate = m_foreignElsewhere.chainPath;
        options.key = m_foreignElsewhere.keyPath;
    } else {
        const StationTest::TlsIdentity identity
            = server == QLatin1String("foreign") ? m_certificates->foreignServer() : m_certificates->server();
        // The chain needs the CA that belongs to the leaf. Sending the root along is also what
        // makes the foreign row fail with SelfSignedCertificateInChain rather than with a missing
        // issuer.
        const QString ca = server == QLatin1String("foreign") ? m_certificates->foreignCaCertificatePath()
                                                              : m_certificates->caCertificatePath();
        // The row's server name is part of the file name, giving station-chain.pem or
        // foreign-chain.pem, so neither chain overwrites the other in the shared folder.
        options.certificate = CommTest::writeChainFile(identity.certificatePath, ca,
                                                       m_dir.filePath(server + QStringLiteral("-chain.pem")));
        QVERIFY(!options.certificate.isEmpty());
        options.key = identity.keyPath;
    }
    PythonHttpPeer peer;
    QVERIFY2(peer.start(options), qPrintable(peer.errorString()));

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the default list of roots, so a foreign root stays unknown whatever the
    // machine trusts.
    configuration.setCaCertificates(m_certificates->caCertificates());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    DHttpClient client;
    client.setSslConfiguration(configuration);
    client.setIgnoreHostNameMismatch(ignoreHostNameMismatch);

    ReplyRecorder reply;
    client.getWithCallback(peer.url(QStringLiteral("/status")), {}, reply.callback());
    QVERIFY(reply.wait());
    QCOMPARE(reply.calls, 1);
    QVERIFY2(reply.ok == expectOk, qPrintable(reply.error()));
    if (!expectOk)
        QVERIFY2(reply.error().contains(expectedError), qPrintable(reply.error()));
    else
        QCOMPARE(reply.reply.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
}

QTEST_GUILESS_MAIN(TestHttpClientHostName)
#include "tst_http_client_host_name.moc"
