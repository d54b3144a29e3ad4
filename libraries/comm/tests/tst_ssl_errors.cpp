/*
 * Checks how TLS errors are turned into text, from single names up to lists. Numeric values are
 * mapped to enumerator names, a description adds that name to Qt's own sentence, and several
 * descriptions are joined by line breaks. No socket or certificate is needed, as QSslError objects
 * are made directly.
 */
#include <comm/d_ssl_errors.h>

#include <QSslCertificate>
#include <QTest>

class TestSslErrors : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void descriptionPutsQtTextFirst();
    void descriptionsAreJoinedByLines();
};

void TestSslErrors::names_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // The known values run from -1 to 36, and the rows sit on both edges: 36 still has a name,
    // while 37 and -2 fall back to a text with the number in it.
    QTest::newRow("unspecified") << -1 << "UnspecifiedError";
    QTest::newRow("no error") << 0 << "NoError";
    QTest::newRow("expired") << 6 << "CertificateExpired";
    QTest::newRow("self-signed in chain") << 10 << "SelfSignedCertificateInChain";
    QTest::newRow("host name") << 22 << "HostNameMismatch";
    // The missing "i" is in Qt's own enumerator, so don't correct it here.
    QTest::newRow("spelled as the enumerator") << 31 << "OcspSigRequred";
    QTest::newRow("last known") << 36 << "OcspStatusUnknown";
    QTest::newRow("past the table") << 37 << "UnknownSslError(37)";
    QTest::newRow("below the table") << -2 << "UnknownSslError(-2)";
}

void TestSslErrors::names()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(sslErrorName(static_cast<QSslError::SslError>(value)), name);
}

void TestSslErrors::descriptionPutsQtTextFirst()
{
    const QSslError expired(QSslError::CertificateExpired);
    QCOMPARE(sslErrorDescription(expired), expired.errorString() + QStringLiteral(" (CertificateExpired)"));
}

void TestSslErrors::descriptionsAreJoinedByLines()
{
    const QSslError expired(QSslError::CertificateExpired);
    const QSslError host(QSslError::HostNameMismatch);
    QCOMPARE(sslErrorDescriptions({expired, host}),
             sslErrorDescription(expired) + QLatin1Char('\n') + sslErrorDescription(host));
    // An empty list gives an empty text, without a stray line break.
    QCOMPARE(sslErrorDescriptions({}), QString());
}

QTEST_GUILESS_MAIN(TestSslErrors)
#include "tst_ssl_errors.moc"
