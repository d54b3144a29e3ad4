// Managers made with the public constructor, each on a certificates
// directory of its own: config.json, the material, validation and expiry,
// the configurations handed out and the peer policy on real sockets.

#include "certificate_manager_fixture.h"

#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QTest>
#include <QTimer>

using StationTest::LogCapture;
using StationTest::TestCertificates;
using StationTest::TlsIdentity;

// Custom material gets into a test in two ways. installCustom prepares the folder and its
// config.json before a manager starts, which tests loading; switchToCustomMode goes through a
// running manager, which tests the change and its signals. Spies and log captures must be set up
// before the step they watch, as a manager loads and validates its material while it is being
// made.
class TestCertificateManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void configFileSetsTheMode_data();
    void configFileSetsTheMode();
    void customModeWithoutFilesFallsBackAndKeepsTheFile();
    void customMaterialLoads();
    void customPasswordProblemsFallBack_data();
    void customPasswordProblemsFallBack();
    void builtInMaterialOfEachKind_data();
    void builtInMaterialOfEachKind();

    void expiryCountsDaysAndWarns_data();
    void expiryCountsDaysAndWarns();
    void expiryWarningTellsOnlyChanges();
    void expiredMaterialFailsAndKeepsTheLastValues();
    void periodicRunReportsTwice();
    void validateCaFile_data();
    void validateCaFile();

    void configurationsOfBothRolesAreTheManagers();
    void customConfigurationOnlyInCustomMode();

    void exportCopiesTheMode_data();
    void exportCopiesTheMode();
    void exportNeedsAConfigFile();
    void exportIntoItsOwnFoldersKeepsTheFiles_data();
    void exportIntoItsOwnFoldersKeepsTheFiles();

    void peerPolicy_data();
    void peerPolicy();
    void nullSocketIsRefused();
    void serverRoleDemandsAStationClient_data();
    void serverRoleDemandsAStationClient();

private:
    // Shared by all tests and ready before the first _data function asks it for files. Tests that
    // need a certain validity period have it make a further identity.
    std::unique_ptr<TestCertificates> m_certificates;
};

void TestCertificateManager::initTestCase()
{
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
}

// Runs after each row, failed ones included. The settings are global to the process: without the
// reset, the editor-only row of builtInMaterialOfEachKind would leave later managers with the
// Editor certificate.
void TestCertificateManager::cleanup()
{
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false);
    DCommSettings::overrideStation(DCommSettings());
}

void TestCertificateManager::configFileSetsTheMode_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("withCustomFiles");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line");

    QTest::newRow("no file") << QByteArray() << false << int(DCertificateManager::DefaultMode)
                             << "DCertificateManager: No configuration file, using defaults";
    // The custom files are in place in this row and in the others that expect default mode, so the
    // files alone must not switch the mode; config.json decides.
    QTest::newRow("default") << QByteArray(R"({"mode": "default"})") << true << int(DCertificateManager::DefaultMode)
                             << "DCertificateManager: Loaded configuration, mode: default";
    // The mode is compared with its exact spelling: "Custom" counts as default, just like a number
    // or a missing entry.
    QTest::newRow("other letter case") << QByteArray(R"({"mode": "Custom"})") << true
                                       << int(DCertificateManager::DefaultMode)
                                       << "DCertificateManager: Loaded configuration, mode: default";
    QTest::newRow("number") << QByteArray(R"({"mode": 1})") << true << int(DCertificateManager::DefaultMode)
                            << "DCertificateManager: Loaded configuration, mode: default";
    QTest::newRow("empty object") << QByteArray("{}") << true << int(DCertificateManager::DefaultMode)
                                  << "DCertificateManager: Loaded configuration, mode: default";
    // A file that does not parse is kept aside, never read as empty and written over.
    QTest::newRow("array") << QByteArray(R"(["custom"])") << true << int(DCertificateManager::DefaultMode)
                           << "DCertificateManager: Failed to parse config, moved aside";
    QTest::newRow("not JSON") << QByteArray("{mode: custom") << true << int(DCertificateManager::DefaultMode)
                              << "DCertificateManager: Failed to parse config, moved aside";
    // The file as a switch writes it: mode, file names, scrambled password.
    QTest::newRow("custom") << QByteArray() << true << int(DCertificateManager::CustomMode)
                            << "DCertificateManager: Loaded configuration, mode: custom";
}

void TestCertificateManager::configFileSetsTheMode()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, withCustomFiles);
    QFETCH(int, mode);
    QFETCH(QString, line);

    CertificatesDirectory directory;
    QVERIFY(directory.isValid());
    // installCustom writes a config.json of its own, so the content of the row has to be written
    // after it.
    if (withCustomFiles)
        QVERIFY(directory.installCustom(m_certificates->client(), {m_certificates->caCertificatePath()}));
    // Null means that nothing is written here: the row "no file" starts without config.json, while
    // "custom" keeps the one from installCustom.
    if (!content.isNull())
        QVERIFY(CertificatesDirectory::writeFile(directory.configPath(), content));
    // Read before the manager starts, because the start itself moves a broken file away.
    const QByteArray before = CertificatesDirectory::readFile(directory.configPath());

    LogCapture log;
    const auto manager = directory.makeManager();
    QCOMPARE(int(manager->mode()), mode);
    QCOMPARE(manager->isCustomMode(), mode == DCertificateManager::CustomMode);
    QCOMPARE(manager->isDefaultMode(), mode == DCertificateManager::DefaultMode);
    QVERIFY2(log.contains(line), qPrintable(line));
    // Default mode must come from reading the file here, not from custom material that failed to
    // load; the result would look the same in mode().
    QVERIFY(!log.contains(QStringLiteral("falling back to default mode")));
    if (line.contains(QStringLiteral("moved aside"))) {
        const QFileInfo config(directory.configPath());
        // The name ends in a part that the test cannot know, hence the wildcard. Exactly one file
        // must be kept, with the bytes of the original.
        const QStringList kept = config.absoluteDir().entryList({ config.fileName() + QStringLiteral(".broken-*") }, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(CertificatesDirectory::readFile(config.absoluteDir().filePath(kept.first())), before);
    } else {
        // Starting a manager only reads a configuration it can parse; it does not write the file
        // anew.
        QCOMPARE(CertificatesDirectory::readFile(directory.configPath()), before);
    }
    QCOMPARE(manager->customCertsPath(), directory.customPath());
}

void TestCertificateManager::customModeWithoutFilesFallsBackAndKeepsTheFile()
{
    CertificatesDirectory directory;
    const QByteArray content = R"({"mode": "custom"})";
    QVERIFY(CertificatesDirectory::writeFile(directory.configPath(), content));

    LogCapture log;
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::DefaultMode);
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Failed to load certificates, falling back to default mode")),
             1);
    // The next start tries the custom material again.
    QCOMPARE(CertificatesDirectory::readFile(directory.configPath()), content);
    // The fallback has to end with a usable built-in certificate, not merely with the mode set
    // back.
    QVERIFY(!manager->getSslConfiguration(DCertificateManager::ClientRole, false).localCertificate().isNull());
}

void TestCertificateManager::customMaterialLoads()
{
    CertificatesDirectory directory;
    const TlsIdentity identity = m_certificates->makeIdentity(QStringLiteral("custom-loaded"), 90);
    // The container carries the station CA as well; only the CA file counts.
    QVERIFY(directory.installCustom(identity, {m_certificates->foreignCaCertificatePath()}));

    LogCapture log;
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    const QSslConfiguration configuration = manager->getSslConfiguration(DCertificateManager::ClientRole, false);
    // Certificate and key come from the container, the CA list from the separate file. Installing
    // the foreign CA makes the two sources distinguishable.
    QCOMPARE(configuration.localCertificate(), identity.certificate());
    QCOMPARE(configuration.privateKey(), identity.key());
    QCOMPARE(configuration.caCertificates(), m_certificates->foreignCaCertificates());
    // The escaped quotes belong to the logged text, as QDebug writes a QString in quotes.
    QCOMPARE(log.count(QStringLiteral("\"Custom certificates loaded\" - \"From: %1\"").arg(directory.customPath())), 1);
    // The timer is found as a child of the manager. A second QTimer child would make this lookup,
    // and those in the expiry tests, ambiguous.
    QTimer *timer = manager->findChild<QTimer *>();
    QVERIFY(timer->isActive());
    // One day in milliseconds: 24 * 60 * 60 * 1000. The timer runs only because the validation at
    // the start succeeded.
    QCOMPARE(timer->interval(), 86400000);

    // Goes through all lines since before the start, as the password of the container must not
    // reach the log at any level.
    for (const LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(identity.p12Password), qPrintable(line.text));
}

void TestCertificateManager::customPasswordProblemsFallBack_data()
{
    QTest::addColumn<QString>("storedPassword");
    QTest::addColumn<QString>("line");
    // The stored text decrypts properly here but yields a password that does not open the
    // container. In the next row the stored text itself cannot be decrypted, which is logged with
    // a line of its own.
    QTest::newRow("wrong password") << DPasswordCrypto::encrypt(QStringLiteral("not the password"))
                                    << "DCertificateManager: Failed to import P12 file (wrong password or corrupt file)";
    QTest::newRow("not scrambled") << QStringLiteral("plain") << "DCertificateManager: Failed to decrypt P12 password";
}

void TestCertificateManager::customPasswordProblemsFallBack()
{
    QFETCH(QString, storedPassword);
    QFETCH(QString, line);
    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_certificates->client(), {m_certificates->caCertificatePath()}));
    // Takes the working configuration and exchanges only the password, so the mode and the file
    // names cannot be the cause of the failure.
    QJsonObject config = QJsonDocument::fromJson(CertificatesDirectory::readFile(directory.configPath())).object();
    config.insert(QStringLiteral("custom_p12_password_enc"), storedPassword);
    QVERIFY(CertificatesDirectory::writeFile(directory.configPath(), QJsonDocument(config).toJson()));

    LogCapture log;
    const auto manager = directory.makeManager();
    QVERIFY(log.contains(line));
    QVERIFY(log.contains(QStringLiteral("falling back to default mode")));
    QCOMPARE(manager->mode(), DCertificateManager::DefaultMode);
    // The common name proves that the built-in certificate has replaced the custom one; the mode
    // alone would not show which material is in use.
    QCOMPARE(manager->getSslConfiguration(DCertificateManager::ClientRole, false)
                 .localCertificate()
                 .subjectInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("Station")});
}

void TestCertificateManager::builtInMaterialOfEachKind_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("commonName");
    QTest::newRow("station") << false << "HALVO" << "Station";
    QTest::newRow("editor-only") << true << "Editor" << "Editor";
}

void TestCertificateManager::builtInMaterialOfEachKind()
{
    QFETCH(bool, editorOnly);
    QFETCH(QString, label);
    QFETCH(QString, commonName);
    // Has to be set before the manager is made, as the manager chooses its built-in certificate
    // while it loads.
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), editorOnly);

    CertificatesDirectory directory;
    LogCapture log;
    const auto manager = directory.makeManager();
    QVERIFY(log.contains(QStringLiteral("\"Default certificates loaded\" - \"Using embedded %1 certificate\"").arg(label)));
    const QSslConfiguration configuration = manager->getSslConfiguration(DCertificateManager::ServerRole, false);
    QCOMPARE(configuration.localCertificate().subjectInfo(QSslCertificate::CommonName), QStringList{commonName});

    // The built-in CA first, then chain certificates it does not hold yet: the CA only once.
    QFile caFile(QStringLiteral(":/certificates/ca_default.crt"));
    QVERIFY(caFile.open(QIODevice::ReadOnly));
    const QList<QSslCertificate> builtInCa = QSslCertificate::fromData(caFile.readAll(), QSsl::Pem);
    // The whole list is compared, so a CA taken a second time from the container's chain would
    // make it too long and fail.
    QCOMPARE(configuration.caCertificates(), builtInCa);

    QFile passwordFile(editorOnly ? QStringLiteral(":/certificates/editor_password.txt")
                                  : QStringLiteral(":/certificates/halvo_password.txt"));
    QVERIFY(passwordFile.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(passwordFile.readAll()).trimmed();
    // Every text contains the empty string, so without this check an empty password would fail the
    // loop below for the wrong reason.
    QVERIFY(!password.isEmpty());
    for (const LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(password), qPrintable(line.text));
}

void TestCertificateManager::expiryCountsDaysAndWarns_data()
{
    QTest::addColumn<int>("validDays");
    QTest::addColumn<bool>("warning");
    QTest::newRow("45 days") << 45 << false;
    // This row and the next stand on either side of the limit: 31 days give no warning, 30 days
    // do.
    QTest::newRow("31 days") << 31 << false;
    QTest::newRow("30 days") << 30 << true;
    QTest::newRow("2 days") << 2 << true;
}

void TestCertificateManager::expiryCountsDaysAndWarns()
{
    QFETCH(int, validDays);
    QFETCH(bool, warning);
    CertificatesDirectory directory;
    const TlsIdentity identity = m_certificates->makeIdentity(QStringLiteral("expiry"), validDays);
    QVERIFY(directory.installCustom(identity, {m_certificates->caCertificatePath()}));

    LogCapture log;
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    // Works out the days from the certificate rather than from the row. daysTo counts the
    // midnights in between, so a certificate made for 45 days gives 45, or 44 if a midnight has
    // passed since; the check below allows for that one day.
    const int days = int(QDateTime::currentDateTime().daysTo(identity.certificate().expiryDate()));
    QVERIFY(days >= validDays - 1);
    QCOMPARE(manager->daysUntilExpiry(), days);
    QCOMPARE(manager->hasExpiryWarning(), warning);
    QCOMPARE(log.count(QStringLiteral("[AUDIT]: \"Certificate expiry warning\" - \"Certificate expires in %1 days\"")
                           .arg(days)),
             warning ? 1 : 0);
    // The line about the successful validation is expected with and without the warning: material
    // close to its end is still valid.
    QCOMPARE(log.count(QStringLiteral("[AUDIT]: \"Certificates validated\" - \"Valid until: %1\"")
                           .arg(identity.certificate().expiryDate().toString(Qt::ISODate))),
             1);
}

void TestCertificateManager::expiryWarningTellsOnlyChanges()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    QVERIFY(!manager->hasExpiryWarning());
    // The flag goes from false to true with the first certificate, stays true on the second run
    // and returns to false with the last one. expiryWarningChanged therefore counts 1, 1 and 2,
    // while certificatesValidated counts each successful run.
    QSignalSpy changed(manager.get(), &DCertificateManager::expiryWarningChanged);
    QSignalSpy validated(manager.get(), &DCertificateManager::certificatesValidated);

    const TlsIdentity soon = m_certificates->makeIdentity(QStringLiteral("soon"), 30);
    LogCapture log;
    // The switch validates the new material by itself; no call of revalidateCertificates is needed
    // before the flag can be read.
    QVERIFY(manager->switchToCustomMode(soon.p12Path, soon.p12Password, m_certificates->caCertificatePath()));
    QVERIFY(manager->hasExpiryWarning());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(validated.count(), 1);
    QCOMPARE(log.count(QStringLiteral("\"Certificate expiry warning\"")), 1);

    // The next run warns again in the log but changes nothing.
    QVERIFY(manager->revalidateCertificates());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(validated.count(), 2);
    QCOMPARE(log.count(QStringLiteral("\"Certificate expiry warning\"")), 2);

    // 200 days lie well above the limit, so the warning has to be withdrawn, which counts as a
    // change as well.
    const TlsIdentity later = m_certificates->makeIdentity(QStringLiteral("later"), 200);
    QVERIFY(manager->switchToCustomMode(later.p12Path, later.p12Password, m_certificates->caCertificatePath()));
    QVERIFY(!manager->hasExpiryWarning());
    QCOMPARE(changed.count(), 2);
}

void TestCertificateManager::expiredMaterialFailsAndKeepsTheLastValues()
{
    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_certificates->expiredClient(), {m_certificates->caCertificatePath()}));
    LogCapture log;
    const auto manager = directory.makeManager();
    // Loading and validating are separate steps. Expired material still loads, so the manager
    // stays in custom mode and does not fall back to the built-in certificate.
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    QVERIFY(log.contains(QStringLiteral("DCertificateManager: Client certificate validation failed: \"Certificate has "
                                        "expired\"")));
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Certificate validation failed")), 1);
    // No validation has succeeded yet for this manager, so there is no day count to keep and the
    // value is -1.
    QCOMPARE(manager->daysUntilExpiry(), -1);
    QTimer *timer = manager->findChild<QTimer *>();
    // The timer exists but has not been started, as daily checks begin only after a successful
    // validation.
    QVERIFY(!timer->isActive());

    // The first validation ran while the manager was being made, before a spy could listen. The
    // signal and its reason therefore need a second run.
    QSignalSpy invalid(manager.get(), &DCertificateManager::certificatesInvalid);
    QSignalSpy validated(manager.get(), &DCertificateManager::certificatesValidated);
    QVERIFY(!manager->revalidateCertificates());
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.at(0).at(0).toString(), QStringLiteral("Certificate has expired"));
    QCOMPARE(validated.count(), 0);
    QCOMPARE(manager->daysUntilExpiry(), -1);
    // Expired material is a failure, not a warning: the flag belongs to certificates that are
    // still valid but close to their end.
    QVERIFY(!manager->hasExpiryWarning());
    QVERIFY(!timer->isActive());
}

void TestCertificateManager::periodicRunReportsTwice()
{
    CertificatesDirectory directory;
    // An expired certificate serves twice here: it keeps the timer stopped after the start, and it
    // makes the run started by hand fail.
    QVERIFY(directory.installCustom(m_certificates->expiredClient(), {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    QTimer *timer = manager->findChild<QTimer *>();
    QVERIFY(!timer->isActive());

    QSignalSpy invalid(manager.get(), &DCertificateManager::certificatesInvalid);
    LogCapture log;
    timer->start(1); // the daily run, now
    // One run sends certificatesInvalid twice, first with the reason from the validation and then
    // with the general text of the periodic check. The count may pass 2, as the timer goes on
    // firing each millisecond until it is stopped; entries 0 and 1 belong to the first run.
    QVERIFY(StationTest::waitUntil([&] { return invalid.count() >= 2; }));
    timer->stop();
    QCOMPARE(invalid.at(0).at(0).toString(), QStringLiteral("Certificate has expired"));
    QCOMPARE(invalid.at(1).at(0).toString(), QStringLiteral("Periodic validation failed"));
    QVERIFY(log.contains(QStringLiteral("DCertificateManager: Periodic certificate validation")));
    QVERIFY(log.contains(QStringLiteral("DCertificateManager: Periodic validation failed")));
}

void TestCertificateManager::validateCaFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: the file is missing
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("line");

    const QByteArray ca = CertificatesDirectory::readFile(m_certificates->caCertificatePath());
    const QByteArray foreign = CertificatesDirectory::readFile(m_certificates->foreignCaCertificatePath());
    // A client certificate stands in as the not yet valid entry; the test is about the dates.
    const QByteArray notYetValid = CertificatesDirectory::readFile(m_certificates->notYetValidClient().certificatePath);
    const QByteArray der = CertificatesDirectory::readFile(
        m_certificates->toDer(m_certificates->caCertificatePath(), QStringLiteral("ca.der")));
    // Without this check a failed conversion would leave the DER row testing an absent or empty
    // file.
    QVERIFY(!der.isEmpty());

    QTest::newRow("two PEM CAs") << ca + foreign << true << QString();
    // The CA file has to be PEM. The same certificate in DER form counts as a file without
    // certificates, although DCertificateData reads both.
    QTest::newRow("DER") << der << false << "DCertificateManager::validateCACertificate: No valid certificates found";
    QTest::newRow("no certificate") << QByteArray("hello\n") << false
                                    << "DCertificateManager::validateCACertificate: No valid certificates found";
    QTest::newRow("missing") << QByteArray() << false << "DCertificateManager::validateCACertificate: Cannot open file:";
    // The bad certificate comes after two good ones, so the row passes only if the check goes
    // through the whole file.
    QTest::newRow("third not yet valid") << ca + foreign + notYetValid << false
                                         << "DCertificateManager::validateCACertificate: Invalid CA: \"Certificate not "
                                            "yet valid\"";
    QTest::newRow("expired CA") << CertificatesDirectory::readFile(m_certificates->expiredCaCertificatePath()) << false
                                << "DCertificateManager::validateCACertificate: Invalid CA: \"Certificate has expired\"";
}

void TestCertificateManager::validateCaFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(QString, line);
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    const QString path = directory.path() + QStringLiteral("/candidate.crt");
    if (!content.isNull())
        QVERIFY(CertificatesDirectory::writeFile(path, content));
    // Taken after the candidate has been written, as the candidate lies in the same folder and
    // would otherwise show up as a change.
    const auto before = directory.snapshot();
    // Validating a candidate is only a question: whether it is good or bad, the files, the
    // configuration in use and certificatesInvalid must stay as they were.
    const QSslConfiguration configuration = manager->getSslConfiguration(DCertificateManager::ServerRole, false);

    LogCapture log;
    QSignalSpy anySignal(manager.get(), &DCertificateManager::certificatesInvalid);
    QCOMPARE(manager->validateCACertificate(path), valid);
    if (!line.isEmpty())
        QVERIFY2(log.contains(line), qPrintable(line));
    QCOMPARE(anySignal.count(), 0);
    QCOMPARE(directory.snapshot(), before);
    QVERIFY(manager->getSslConfiguration(DCertificateManager::ServerRole, false) == configuration);
}

void TestCertificateManager::configurationsOfBothRolesAreTheManagers()
{
    CertificatesDirectory directory;
    const TlsIdentity identity = m_certificates->makeIdentity(QStringLiteral("roles"), 90);
    QVERIFY(directory.installCustom(identity, {m_certificates->caCertificatePath(),
                                               m_certificates->foreignCaCertificatePath()}));
    const auto manager = directory.makeManager();
    QVERIFY(manager->isRoleAvailable(DCertificateManager::ServerRole));
    QVERIFY(manager->isRoleAvailable(DCertificateManager::ClientRole));

    const QSslConfiguration server = manager->getSslConfiguration(DCertificateManager::ServerRole, false);
    const QSslConfiguration client = manager->getSslConfiguration(DCertificateManager::ClientRole, false);
    // The role does not select other material: client and server side share one configuration, so
    // a change made for one of them reaches the other.
    QVERIFY(server == client);
    QCOMPARE(server.protocol(), QSsl::TlsV1_2OrLater);
    // On the server side this makes the client's certificate mandatory;
    // serverRoleDemandsAStationClient shows the effect.
    QCOMPARE(server.peerVerifyMode(), QSslSocket::VerifyPeer);
    QCOMPARE(server.peerVerifyDepth(), 3);
    // The CA list keeps the order in which the certificates were given to installCustom, so the
    // sum must be written in that order.
    QCOMPARE(server.caCertificates(), m_certificates->caCertificates() + m_certificates->foreignCaCertificates());
    QCOMPARE(server.localCertificate(), identity.certificate());
}

void TestCertificateManager::customConfigurationOnlyInCustomMode()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    LogCapture log;
    // The second argument insists on custom material. In default mode the answer is a null
    // configuration, not the built-in one, so the caller has to test for it.
    QVERIFY(manager->getSslConfiguration(DCertificateManager::ClientRole, true).isNull());
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Custom certificates requested but not in custom mode")), 1);

    const TlsIdentity identity = m_certificates->client();
    QVERIFY(manager->switchToCustomMode(identity.p12Path, identity.p12Password, m_certificates->caCertificatePath()));
    const QSslConfiguration custom = manager->getSslConfiguration(DCertificateManager::ClientRole, true);
    QVERIFY(!custom.isNull());
    // Once in custom mode, the argument makes no difference.
    QVERIFY(custom == manager->getSslConfiguration(DCertificateManager::ClientRole, false));
    QCOMPARE(custom.caCertificates(), m_certificates->caCertificates());
}

void TestCertificateManager::exportCopiesTheMode_data()
{
    QTest::addColumn<bool>("custom");
    // Listed in sorted order, because the test sorts the exported names before it compares them.
    QTest::addColumn<QStringList>("files");
    QTest::newRow("default") << false << QStringList{QStringLiteral("config.json")};
    QTest::newRow("custom") << true
                            << QStringList{QStringLiteral("ca.crt"), QStringLiteral("client.p12"),
                                           QStringLiteral("config.json")};
}

void TestCertificateManager::exportCopiesTheMode()
{
    QFETCH(bool, custom);
    QFETCH(QStringList, files);
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    // Either switch writes config.json, without which the export fails as in
    // exportNeedsAConfigFile. That is why the default row switches as well, although a new manager
    // is already in default mode.
    if (custom)
        QVERIFY(manager->switchToCustomMode(m_certificates->client().p12Path, m_certificates->client().p12Password,
                                            m_certificates->caCertificatePath()));
    else
        QVERIFY(manager->switchToDefaultMode(false));

    QTemporaryDir target;
    // Neither of the two folders exists yet, so the export has to create the whole path.
    const QString destination = target.path() + QStringLiteral("/export/here");
    // Twice into the same folder: the second replaces what the first copied.
    for (int round = 0; round < 2; ++round) {
        // A new capture for each round, so that each export must write exactly one audit line.
        LogCapture log;
        QVERIFY(manager->exportConfiguration(destination));
        QCOMPARE(log.count(QStringLiteral("[AUDIT]: \"Configuration exported\" - \"To: %1\"").arg(destination)), 1);
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    QStringList exported = QDir(destination).entryList(QDir::Files | QDir::Hidden);
    exported.sort();
    QCOMPARE(exported, files);
    const auto original = directory.snapshot();
    for (const QString &file : files) {
        // The export is flat while the source is not: config.json lies at the top of the
        // certificates directory, but ca.crt comes from custom/ca.crt.
        const QString source = file == QLatin1String("config.json") ? file : QStringLiteral("custom/") + file;
        QCOMPARE(CertificatesDirectory::readFile(destination + QLatin1Char('/') + file), original.value(source));
    }
}

void TestCertificateManager::exportNeedsAConfigFile()
{
    CertificatesDirectory directory;
    // A start without a configuration file uses the defaults and does not write one, so there is
    // nothing to export here.
    const auto manager = directory.makeManager();
    QTemporaryDir target;
    LogCapture log;
    QVERIFY(!manager->exportConfiguration(target.path()));
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Failed to export configuration")), 1);
    // The audit entry stands for a finished export and must not appear for a failed one.
    QVERIFY(!log.contains(QStringLiteral("[AUDIT]")));
}

void TestCertificateManager::exportIntoItsOwnFoldersKeepsTheFiles_data()
{
    QTest::addColumn<bool>("intoCustom"); // false: the certificates directory itself
    QTest::newRow("certificates directory") << false;
    QTest::newRow("custom directory") << true;
}

void TestCertificateManager::exportIntoItsOwnFoldersKeepsTheFiles()
{
    QFETCH(bool, intoCustom);
    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_certificates->client(), {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    // In either row some source file is its own target. A copy that removes the target first would
    // delete the material it is about to read.
    const auto before = directory.snapshot();

    // A user picking the station's own folder as the export target.
    QVERIFY(manager->exportConfiguration(intoCustom ? directory.customPath() : directory.path()));
    const auto after = directory.snapshot();
    // Only files that existed before are compared. The export may add others, such as a ca.crt
    // beside config.json.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));

    // A second manager on the same folder stands for the next start and shows that the files still
    // load, password included.
    const auto restarted = directory.makeManager();
    QCOMPARE(restarted->mode(), DCertificateManager::CustomMode);
    QCOMPARE(restarted->getSslConfiguration(DCertificateManager::ClientRole, false).localCertificate(),
             m_certificates->client().certificate());
}

void TestCertificateManager::peerPolicy_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("trustedServer"); // false: the server's chain ends at a root nobody here trusts
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<int>("errorsReported");
    QTest::addColumn<QString>("line");

    // The client expects a wrong host name in all rows. Default mode accepts that error if it is
    // the only one; an unknown root on top of it ends the connection. Custom mode refuses the
    // wrong host name on its own.
    QTest::newRow("default, another host name") << false << true << true << 0
                                                << "DCertificateManager: Accepting HostNameMismatch (default mode, IP "
                                                   "connection)";
    QTest::newRow("default, unknown root too") << false << false << false << 0
                                               << "DCertificateManager: Unacceptable SSL error in default mode:";
    QTest::newRow("custom, another host name") << true << true << false << 1
                                               << "DCertificateManager: SSL errors in custom mode (strict validation):";
}

void TestCertificateManager::peerPolicy()
{
    QFETCH(bool, custom);
    QFETCH(bool, trustedServer);
    QFETCH(bool, encrypted);
    QFETCH(int, errorsReported);
    QFETCH(QString, line);

    CertificatesDirectory directory;
    if (custom)
        QVERIFY(directory.installCustom(m_certificates->client(), {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    QCOMPARE(manager->isCustomMode(), custom);

    // The server presents material the manager's CA list verifies (the
    // built-in station's own in default mode), or a foreign chain.
    QSslConfiguration serverConfiguration;
    if (!trustedServer)
        serverConfiguration = m_certificates->configuration(m_certificates->foreignServer());
    else if (custom)
        serverConfiguration = m_certificates->configuration(m_certificates->server());
    else
        serverConfiguration = manager->getSslConfiguration(DCertificateManager::ServerRole, false);
    // The server does not ask for the client's certificate, so the outcome depends on the client's
    // policy alone.
    serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    StationTest::TlsTestServer server(serverConfiguration);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    ClientHandshake client(manager->getSslConfiguration(DCertificateManager::ClientRole, false));
    // The handler must be attached before the handshake starts, as the SSL errors arrive during
    // it.
    manager->setupSslErrorHandling(&client.socket);
    QSignalSpy errors(manager.get(), &DCertificateManager::errorOccurred);
    LogCapture log;
    // Both certificates name localhost and 127.0.0.1; the client expects another host.
    QVERIFY(client.run(server.serverPort(), QStringLiteral("station-7.plant.invalid")));
    QCOMPARE(client.encrypted, encrypted);
    QVERIFY(log.contains(line));
    // errorOccurred belongs to custom mode. In default mode a refused connection is told by the
    // log line only, so the second row expects no signal although it is not encrypted.
    QCOMPARE(errors.count(), errorsReported);
    if (errorsReported)
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("SSL validation failed in custom mode"));
    const int audits = log.count(QStringLiteral(
        "[AUDIT]: \"HostNameMismatch accepted\" - \"Default mode - IP-based connection without DNS\""));
    // The accepted host name is recorded in both default rows, even in the one where the unknown
    // root then ends the connection.
    QCOMPARE(audits, custom ? 0 : 1);
    // The client can finish its handshake before the server does, so the server's side has to be
    // waited for rather than read at once.
    if (encrypted)
        QVERIFY(StationTest::waitUntil([&] { return server.encryptedSockets().size() == 1; }));
}

void TestCertificateManager::nullSocketIsRefused()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    LogCapture log;
    manager->setupSslErrorHandling(nullptr);
    // The call has to return after one log line; the manager must not try to connect to the
    // missing socket.
    QCOMPARE(log.count(QStringLiteral("DCertificateManager::setupSslErrorHandling: null socket")), 1);
}

void TestCertificateManager::serverRoleDemandsAStationClient_data()
{
    QTest::addColumn<QString>("clientIdentity"); // "": no certificate
    QTest::addColumn<bool>("accepted");
    QTest::newRow("station client") << "station" << true;
    QTest::newRow("client of a foreign root") << "foreign" << false;
    QTest::newRow("no client certificate") << "" << false;
}

void TestCertificateManager::serverRoleDemandsAStationClient()
{
    QFETCH(QString, clientIdentity);
    QFETCH(bool, accepted);
    CertificatesDirectory directory;
    // The manager holds the server's identity here, so its certificate matches the CA file given
    // to openssl and the client has no reason of its own to break off.
    QVERIFY(directory.installCustom(m_certificates->server(), {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    StationTest::TlsTestServer server(manager->getSslConfiguration(DCertificateManager::ServerRole, false));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Set up before the client starts, so that a quick handshake cannot be missed.
    QSignalSpy encrypted(&server, &StationTest::TlsTestServer::socketEncrypted);

    // openssl s_client as a TLS stack nobody here wrote; the end of its input ends it after the handshake.
    QStringList arguments{QStringLiteral("s_client"), QStringLiteral("-connect"),
                          QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), QStringLiteral("-CAfile"),
                          m_certificates->caCertificatePath(), QStringLiteral("-verify_return_error")};
    // Without these arguments the client answers the server's request with no certificate, which
    // the server must refuse.
    if (!clientIdentity.isEmpty()) {
        const TlsIdentity identity =
            clientIdentity == QLatin1String("station") ? m_certificates->client() : m_certificates->foreignClient();
        arguments << QStringLiteral("-cert") << identity.certificatePath << QStringLiteral("-key") << identity.keyPath;
    }
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("openssl"), arguments);
    QVERIFY2(client.waitForStarted(StationTest::c_eventuallyMs), qPrintable(client.errorString()));
    client.closeWriteChannel();
    // Either the server completed the handshake, or the client gave up and the connection is gone.
    QVERIFY(StationTest::waitUntil([&] {
        // Waiting for the signal alone would run into the time limit when the client is refused.
        // The client's exit is not enough either: in TLS 1.3 a client may finish before the server
        // has checked its certificate, so the server's socket must be gone too.
        return encrypted.count() > 0
            || (client.state() == QProcess::NotRunning && server.findChildren<QSslSocket *>().isEmpty());
    }));
    QCOMPARE(encrypted.count() > 0, accepted);
    // An accepted client may still be running at this point. It is ended and waited for, because a
    // QProcess should not be destroyed while its process runs.
    client.kill();
    client.waitForFinished(StationTest::c_eventuallyMs);
}

// These tests need no window system: a QCoreApplication is enough for the event loop that drives
// the timers, sockets and processes.
QTEST_GUILESS_MAIN(TestCertificateManager)
#include "tst_certificate_manager.moc"
