/*
 * Checks what TlsMaterial takes from a PKCS#12 package and what it keeps from one load to the
 * next. The fixture supplies packages with the issuing CA inside, and initTestCase() adds one
 * without it. The tests call loadP12Package() and then compare the getters and the error text with
 * the fixture's certificates. Between them they pin the state rules: a refused load changes
 * nothing but the error text, a good one clears that text, and the CA list is replaced only by a
 * package that brings further certificates.
 */
#include <comm/d_password_crypto.h>
#include <comm/d_tls_material.h>

#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Used both to make an import fail and as the text that neverLogsThePassword() looks for in the
// log, so it must be a string that no ordinary message contains.
const QString c_wrongPassword = QStringLiteral("not-the-password");

} // namespace

class TestTlsMaterial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void refusedPackages_data();
    void refusedPackages();
    void opensWithStoredOrPlainPassword_data();
    void opensWithStoredOrPlainPassword();
    void packageWithoutFurtherCertificatesLeavesTheCaListEmpty();
    void furtherCertificatesBecomeTheCaList();
    void failedLoadKeepsWhatWasLoaded();
    void neverLogsThePassword();

private:
    StationTest::TestCertificates m_certificates;
    QTemporaryDir m_dir;
    // Path of a package with the client's certificate and key but no further certificates. It is
    // made once in initTestCase() and only read afterwards.
    QString m_bareContainer;
};

void TestTlsMaterial::initTestCase()
{
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
    QVERIFY(m_dir.isValid());
    m_bareContainer = m_certificates.makeContainer(m_certificates.client(), {}, QStringLiteral("bare.p12"));
    QVERIFY(!m_bareContainer.isEmpty());
}

void TestTlsMaterial::refusedPackages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");

    const QString password = StationTest::TestCertificates::containerPassword();
    const QString missing = m_dir.filePath(QStringLiteral("missing.p12"));
    // This row and the next two carry the right password, so the path alone can be the cause of
    // the refusal.
    QTest::newRow("empty path") << QString() << password << "P12 package path is empty";
    QTest::newRow("missing file") << missing << password
                                  << QStringLiteral("P12 package file does not exist: %1").arg(missing);
    // A folder exists but cannot be read as a file: the file's own error text follows.
    QTest::newRow("folder") << m_dir.path() << password << "Failed to open P12 package file: ";
    // A wrong password, an empty one and a file of another format share one error text, as the
    // import does not tell them apart.
    QTest::newRow("wrong password") << m_certificates.client().p12Path << c_wrongPassword
                                    << "Failed to import P12 package (invalid format or wrong password)";
    QTest::newRow("empty password") << m_certificates.client().p12Path << QString()
                                    << "Failed to import P12 package (invalid format or wrong password)";
    QTest::newRow("PEM file, not a package") << m_certificates.client().certificatePath << password
                                             << "Failed to import P12 package (invalid format or wrong password)";
}

void TestTlsMaterial::refusedPackages()
{
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, error);

    // Each row starts from a new object, so the empty getters at the end show that a refused
    // package leaves nothing behind.
    TlsMaterial material;
    QVERIFY(!material.loadP12Package(path, password));
    // An expected text ending in ": " is a prefix, used where the rest comes from the system and
    // may differ between platforms. The size check then insists that some reason does follow it.
    if (error.endsWith(QLatin1String(": "))) {
        QVERIFY2(material.errorString().startsWith(error), qPrintable(material.errorString()));
        QVERIFY(material.errorString().size() > error.size());
    } else {
        QCOMPARE(material.errorString(), error);
    }
    QVERIFY(!material.hasClientIdentity());
    QVERIFY(!material.hasCaCertificates());
    QVERIFY(material.localCertificate().isNull());
    QVERIFY(material.privateKey().isNull());
    QVERIFY(material.caCertificates().isEmpty());
}

void TestTlsMaterial::opensWithStoredOrPlainPassword_data()
{
    QTest::addColumn<QString>("password");
    const QString plain = StationTest::TestCertificates::containerPassword();
    const QString stored = DPasswordCrypto::encrypt(plain);
    // If encrypt() gave the password back unchanged, both rows would test the plain form and the
    // stored one would go untested.
    QVERIFY(!stored.isEmpty() && stored != plain);
    QTest::newRow("stored, scrambled") << stored;
    QTest::newRow("plain") << plain;
}

void TestTlsMaterial::opensWithStoredOrPlainPassword()
{
    QFETCH(QString, password);

    TlsMaterial material;
    // Nothing tells loadP12Package() which form of the password it gets; both rows must open the
    // same package through the same call.
    QVERIFY2(material.loadP12Package(m_certificates.client().p12Path, password), qPrintable(material.errorString()));
    QVERIFY(material.errorString().isEmpty());
    QVERIFY(material.hasClientIdentity());
    QCOMPARE(material.localCertificate(), m_certificates.client().certificate());
    QCOMPARE(material.privateKey().toPem(), m_certificates.client().key().toPem());
}

void TestTlsMaterial::packageWithoutFurtherCertificatesLeavesTheCaListEmpty()
{
    TlsMaterial material;
    QVERIFY2(material.loadP12Package(m_bareContainer, StationTest::TestCertificates::containerPassword()),
             qPrintable(material.errorString()));
    QVERIFY(material.hasClientIdentity());
    QVERIFY(!material.hasCaCertificates());
    QVERIFY(material.caCertificates().isEmpty());
}

void TestTlsMaterial::furtherCertificatesBecomeTheCaList()
{
    // The fixture's own containers carry the issuing CA; a later package
    // without further certificates keeps that list.
    TlsMaterial material;
    QVERIFY(material.loadP12Package(m_certificates.client().p12Path, StationTest::TestCertificates::containerPassword()));
    QVERIFY(material.hasCaCertificates());
    QCOMPARE(material.caCertificates(), m_certificates.caCertificates());

    // This load succeeds, yet the CA list is still the one from the first package: an empty chain
    // does not clear it.
    QVERIFY(material.loadP12Package(m_bareContainer, StationTest::TestCertificates::containerPassword()));
    QCOMPARE(material.caCertificates(), m_certificates.caCertificates());
    QVERIFY(material.hasCaCertificates());
}

void TestTlsMaterial::failedLoadKeepsWhatWasLoaded()
{
    TlsMaterial material;
    QVERIFY(material.loadP12Package(m_certificates.client().p12Path, StationTest::TestCertificates::containerPassword()));
    // The refused package belongs to another identity with another CA, so anything taken over from
    // it would show in the comparisons below.
    QVERIFY(!material.loadP12Package(m_certificates.foreignClient().p12Path, c_wrongPassword));
    QCOMPARE(material.errorString(), QStringLiteral("Failed to import P12 package (invalid format or wrong password)"));
    QCOMPARE(material.localCertificate(), m_certificates.client().certificate());
    QCOMPARE(material.caCertificates(), m_certificates.caCertificates());
    QVERIFY(material.hasClientIdentity());

    // The next success clears the error text.
    QVERIFY(material.loadP12Package(m_certificates.foreignClient().p12Path,
                                    StationTest::TestCertificates::containerPassword()));
    QVERIFY(material.errorString().isEmpty());
    QCOMPARE(material.localCertificate(), m_certificates.foreignClient().certificate());
    // A package that does bring further certificates replaces the list and does not add to it: the
    // station CA from the first load is gone.
    QCOMPARE(material.caCertificates(), m_certificates.foreignCaCertificates());
}

void TestTlsMaterial::neverLogsThePassword()
{
    const QString plain = StationTest::TestCertificates::containerPassword();
    // The capture starts before the first load, so it covers both a load that succeeds and one
    // that is refused for its password.
    StationTest::LogCapture log;
    TlsMaterial material;
    QVERIFY(material.loadP12Package(m_certificates.client().p12Path, plain));
    QVERIFY(!material.loadP12Package(m_certificates.client().p12Path, c_wrongPassword));
    QVERIFY(!log.contains(plain));
    QVERIFY(!log.contains(c_wrongPassword));
}

QTEST_GUILESS_MAIN(TestTlsMaterial)
#include "tst_tls_material.moc"
