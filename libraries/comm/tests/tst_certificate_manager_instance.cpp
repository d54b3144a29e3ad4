// The process-wide certificate manager, fixed at its first use: this program
// sets the certificates directory once, before that use.

#include <comm/d_certificate_manager.h>
#include <comm/d_comm_settings.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

// Builds the shared manager in initTestCase() with log capture running, then has the other slots
// examine what that start-up left behind: pointers, directory, log lines and loaded certificates.
// The slots work on the same m_first and m_startLog, because the start-up lines are produced once
// per process and can't be provoked again by a later slot. Qt Test runs initTestCase() first and
// skips the other slots if a check in it fails, so they rely on its results. The last slot
// constructs a separate manager and checks that the shared one stays in place.
class TestCertificateManagerInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void instanceIsCreatedOnceWithItsDirectory();
    void builtInMaterialLoadsAndValidates();
    void resourcesCarryNoPassword();
    void constructedManagerIsAnotherObject();

private:
    // A member and not a local of initTestCase(), since QTemporaryDir deletes its directory on
    // destruction and later slots still look inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<StationTest::LogCapture> m_startLog;
    // Both pointers come from instance() and are not owned here, so nothing in this class deletes
    // them.
    DCertificateManager *m_first = nullptr;
    DCertificateManager *m_second = nullptr;
};

void TestCertificateManagerInstance::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_dir.path()));
    // The capture has to exist before the first instance() call, or the start-up lines counted by
    // later slots would be missed.
    m_startLog = std::make_unique<StationTest::LogCapture>();
    m_first = DCertificateManager::instance();
    // The second call also falls within the capture, so a repeated initialisation would show as a
    // count of 2.
    m_second = DCertificateManager::instance();
}

void TestCertificateManagerInstance::instanceIsCreatedOnceWithItsDirectory()
{
    QVERIFY(m_first);
    QCOMPARE(m_second, m_first);
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("custom"))).exists());
    QCOMPARE(m_first->customCertsPath(), m_dir.path() + QStringLiteral("/custom"));
    QCOMPARE(m_startLog->count(QStringLiteral("DCertificateManager: Initializing certificate manager")), 1);
    QCOMPARE(m_startLog->count(QStringLiteral("DCertificateManager: Created custom certificates directory:")), 1);
    QCOMPARE(m_startLog->count(QStringLiteral("DCertificateManager: No configuration file, using defaults")), 1);
}

void TestCertificateManagerInstance::builtInMaterialLoadsAndValidates()
{
    QCOMPARE(m_first->mode(), DCertificateManager::DefaultMode);
    // The quotes and the spaces around false are what QDebug adds when streaming a QString and
    // separate arguments; the text must match them exactly.
    QVERIFY(m_startLog->contains(QStringLiteral("Runtime mode = \"HALVO\" (isEditorOnly= false )")));
    QCOMPARE(m_startLog->count(QStringLiteral("[AUDIT]: \"Default certificates loaded\" - \"Using embedded HALVO certificate\"")), 1);
    QCOMPARE(m_startLog->count(QStringLiteral("DCertificateManager: Certificates validated successfully")), 1);

    const QSslConfiguration configuration = m_first->getSslConfiguration(DCertificateManager::ServerRole, false);
    QVERIFY(!configuration.isNull());
    QCOMPARE(configuration.localCertificate().subjectInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("Station")});
    QVERIFY(!configuration.privateKey().isNull());
    QVERIFY(!configuration.caCertificates().isEmpty());
    QCOMPARE(configuration.caCertificates().first().subjectInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("Station Default CA")});
    // The bound is strict: 31 days left passes, 30 does not.
    QVERIFY(m_first->daysUntilExpiry() > 30);
    QVERIFY(!m_first->hasExpiryWarning());
    QVERIFY(m_first->revalidateCertificates());
}

void TestCertificateManagerInstance::resourcesCarryNoPassword()
{
    // The test program's own built-in material: the station program carries none.
    QStringList entries = QDir(QStringLiteral(":/certificates")).entryList(QDir::Files);
    // The list is compared element by element, so it is sorted to make the order independent of
    // how the directory is listed.
    entries.sort();
    QCOMPARE(entries, (QStringList{QStringLiteral("ca_default.crt"), QStringLiteral("editor_cert.p12"),
                                   QStringLiteral("editor_password.txt"), QStringLiteral("halvo_cert.p12"),
                                   QStringLiteral("halvo_password.txt")}));
    for (const QString &resource : { QStringLiteral(":/certificates/halvo_password.txt"),
                                     QStringLiteral(":/certificates/editor_password.txt") }) {
        QFile file(resource);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Trimming drops a line end after the password; with it the search below would look for
        // the newline too and could miss a logged password.
        const QString password = QString::fromUtf8(file.readAll()).trimmed();
        // Every string contains the empty string, so an empty password would fail the search below
        // for a misleading reason.
        QVERIFY(!password.isEmpty());
        // Read, used and never written to a line.
        for (const StationTest::LogCapture::Line &line : m_startLog->lines())
            QVERIFY2(!line.text.contains(password), qPrintable(line.text));
    }
}

void TestCertificateManagerInstance::constructedManagerIsAnotherObject()
{
    DCertificateManager own(nullptr);
    QVERIFY(&own != m_first);
    // Asked again while the second object exists: constructing a manager directly must not replace
    // the shared one.
    QCOMPARE(DCertificateManager::instance(), m_first);
    QCOMPARE(own.mode(), DCertificateManager::DefaultMode);
}

// Runs the slots under a QCoreApplication, without a GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCertificateManagerInstance)
#include "tst_certificate_manager_instance.moc"
