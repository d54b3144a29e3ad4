// The TLS tests of this library trust the fixture's material to be what it
// says: a handshake between its station identities succeeds, and its
// expired, future and foreign ones fail for their own reason.
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>

#include <test_support/wait_helpers.h>

#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>

using StationTest::TestCertificates;
using StationTest::TlsIdentity;

// The test functions share one fixture and run in the order declared below, after initTestCase().
// The issuers and dates that datesAndNames() checks are what the refused rows of handshake() build
// on: the clients there are known to be foreign, expired or not yet valid.
class TestTestCertificates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void datesAndNames();
    void containersImport();
    void handshake_data();
    void handshake();
    void variations();

private:
    TestCertificates m_certificates;
};

void TestTestCertificates::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so a fixture that could not be
    // built gives one failure with its own error text.
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
}

void TestTestCertificates::datesAndNames()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // subjectInfo() returns a list, as a name may hold the same attribute more than once.
    // Comparing with a one-entry list also proves that there is no second common name.
    QCOMPARE(m_certificates.server().certificate().subjectInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("localhost")});
    QCOMPARE(m_certificates.server().certificate().issuerInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("Station Test CA")});
    QCOMPARE(m_certificates.foreignClient().certificate().issuerInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("Foreign Test CA")});
    QVERIFY(m_certificates.expiredClient().certificate().expiryDate() < now);
    QVERIFY(m_certificates.notYetValidClient().certificate().effectiveDate() > now);
    const QSslCertificate fortyFive = m_certificates.makeIdentity(QStringLiteral("soon"), 45).certificate();
    // daysTo() counts changes of date, not spans of 24 hours: from 1 March at 10:00 to any time on
    // 15 April it gives 45.
    QCOMPARE(now.daysTo(fortyFive.expiryDate()), 45);
    QVERIFY(!m_certificates.server().key().isNull());
    QCOMPARE(m_certificates.caCertificates().size(), 1);
}

// Reads the client's container back with Qt's own import. Qt puts the certificate that belongs to
// the key in an output of its own and the others in the chain, so the chain must equal the CA
// list, without the client's certificate in it.
void TestTestCertificates::containersImport()
{
    const TlsIdentity client = m_certificates.client();
    QFile file(client.p12Path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
    QVERIFY(QSslCertificate::importPkcs12(&file, &key, &certificate, &chain, client.p12Password.toUtf8()));
    QCOMPARE(certificate, client.certificate());
    QCOMPARE(chain, m_certificates.caCertificates());
}

// The client column is a word that handshake() maps to an identity. A word it does not know falls
// through to the not yet valid one, so a new kind of client needs its own branch there.
void TestTestCertificates::handshake_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("station client") << "client" << true;
    QTest::newRow("foreign client") << "foreign" << false;
    QTest::newRow("expired client") << "expired" << false;
    QTest::newRow("not yet valid client") << "future" << false;
}

void TestTestCertificates::handshake()
{
    QFETCH(QString, client);
    QFETCH(bool, accepted);
    const TlsIdentity identity = client == QLatin1String("client")    ? m_certificates.client()
                                 : client == QLatin1String("foreign") ? m_certificates.foreignClient()
                                 : client == QLatin1String("expired") ? m_certificates.expiredClient()
                                                                      : m_certificates.notYetValidClient();
    StationTest::TlsTestServer server(m_certificates.configuration(m_certificates.server()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QSslSocket clientSide;
    clientSide.setSslConfiguration(m_certificates.configuration(identity));
    // The spies exist before the connection starts, so no signal of the handshake can be missed.
    QSignalSpy clientEncrypted(&clientSide, &QSslSocket::encrypted);
    QSignalSpy serverEncrypted(&server, &StationTest::TlsTestServer::socketEncrypted);
    QSignalSpy serverErrors(&server, &StationTest::TlsTestServer::handshakeFailed);
    // QSslSocket matches the host name given here against the server's certificate, whose common
    // name is "localhost". Connecting by another name would fail for a reason that has nothing to
    // do with the client's identity.
    clientSide.connectToHostEncrypted(QStringLiteral("localhost"), server.serverPort());
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(serverEncrypted.count(), 1, StationTest::c_eventuallyMs);
        QTRY_COMPARE_WITH_TIMEOUT(clientEncrypted.count(), 1, StationTest::c_eventuallyMs);
        clientSide.write("hello");
        QTRY_COMPARE_WITH_TIMEOUT(server.received(), QByteArray("hello"), StationTest::c_eventuallyMs);
    } else {
        // The refusal is awaited at the server, the end that judges the client's certificate. With
        // TLS 1.3 a client may report itself encrypted before the server has checked that
        // certificate, so the client's signal would prove nothing here.
        QTRY_COMPARE_WITH_TIMEOUT(serverErrors.count(), 1, StationTest::c_eventuallyMs);
        QCOMPARE(serverEncrypted.count(), 0);
    }
}

void TestTestCertificates::variations()
{
    // An expired CA signed by the station CA.
    const QList<QSslCertificate> expiredCa =
        QSslCertificate::fromPath(m_certificates.expiredCaCertificatePath(), QSsl::Pem);
    // fromPath() gives an empty list for a file it cannot read, so the size is checked before
    // first() is used.
    QCOMPARE(expiredCa.size(), 1);
    QVERIFY(expiredCa.first().expiryDate() < QDateTime::currentDateTimeUtc());
    QCOMPARE(expiredCa.first().issuerInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("Station Test CA")});

    // DER form reads as DER only.
    const QString der = m_certificates.toDer(m_certificates.caCertificatePath(), QStringLiteral("ca.der"));
    QVERIFY(!der.isEmpty());
    // An empty list would also come from a missing file. It is the DER read of the same path below
    // that shows the file is there and whole.
    QVERIFY(QSslCertificate::fromPath(der, QSsl::Pem).isEmpty());
    QCOMPARE(QSslCertificate::fromPath(der, QSsl::Der), m_certificates.caCertificates());

    // Subjects kept as given: two common names, or none.
    const TlsIdentity twoNames = m_certificates.makeIdentityWithSubject(QStringLiteral("/CN=first/CN=second"), 10);
    QStringList names = twoNames.certificate().subjectInfo(QSslCertificate::CommonName);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    const TlsIdentity noName = m_certificates.makeIdentityWithSubject(QStringLiteral("/O=No Name"), 10);
    // A null certificate has no common name either, so it is ruled out before the empty list can
    // count as a result.
    QVERIFY(!noName.certificate().isNull());
    QVERIFY(noName.certificate().subjectInfo(QSslCertificate::CommonName).isEmpty());

    // A container with chosen further certificates.
    const QString p12 = m_certificates.makeContainer(
        m_certificates.client(), {m_certificates.caCertificatePath(), m_certificates.foreignCaCertificatePath()},
        QStringLiteral("two-extra.p12"));
    QFile file(p12);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
    QVERIFY(QSslCertificate::importPkcs12(&file, &key, &certificate, &chain,
                                          TestCertificates::containerPassword().toUtf8()));
    QCOMPARE(certificate, m_certificates.client().certificate());
    // Just the number of further certificates is checked, so their order in the container is left
    // open.
    QCOMPARE(chain.size(), 2);
    const QString bare = m_certificates.makeContainer(m_certificates.client(), {}, QStringLiteral("bare.p12"));
    QFile bareFile(bare);
    QVERIFY(bareFile.open(QIODevice::ReadOnly));
    // A key of its own, as the station's code does: Qt's import leaks the
    // key it overwrites in a key that already holds one.
    QSslKey bareKey;
    QSslCertificate bareCertificate;
    QList<QSslCertificate> bareChain;
    QVERIFY(QSslCertificate::importPkcs12(&bareFile, &bareKey, &bareCertificate, &bareChain,
                                          TestCertificates::containerPassword().toUtf8()));
    QCOMPARE(bareCertificate, m_certificates.client().certificate());
    QVERIFY(bareChain.isEmpty());
}

QTEST_GUILESS_MAIN(TestTestCertificates)
#include "tst_test_certificates.moc"
