// The two switches of the certificate manager: what a refused switch keeps
// (files, config.json, mode, material), what a successful one writes and
// tells, and the daily validation timer across switches.

#include "certificate_manager_fixture.h"

#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QSslKey>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

using StationTest::LogCapture;
using StationTest::TestCertificates;
using StationTest::TlsIdentity;

namespace {

//! The manager's mode and material signals, in the order they came.
struct SignalOrder
{
    // One entry per signal received, with the message text for the two kinds that carry one.
    // Comparing the whole list therefore checks kind, order and text, and that none of the other
    // recorded signals came as well.
    QStringList names;

    // The lambdas keep a pointer to this object, so it must stay at its address after the call and
    // not be copied elsewhere. The tests attach after makeManager(), which leaves signals from
    // construction out of the list. Using the manager as context ends the connections with it.
    void attach(DCertificateManager &manager)
    {
        QObject::connect(&manager, &DCertificateManager::modeChanged, &manager,
                         [this](DCertificateManager::CertificateMode mode) {
                             // Any mode other than CustomMode is recorded as default.
                             names.append(mode == DCertificateManager::CustomMode ? QStringLiteral("modeChanged(custom)")
                                                                                  : QStringLiteral("modeChanged(default)"));
                         });
        QObject::connect(&manager, &DCertificateManager::certificatesChanged, &manager,
                         [this] { names.append(QStringLiteral("certificatesChanged")); });
        QObject::connect(&manager, &DCertificateManager::errorOccurred, &manager,
                         [this](const QString &error) { names.append(QStringLiteral("errorOccurred: ") + error); });
        QObject::connect(&manager, &DCertificateManager::certificatesInvalid, &manager, [this](const QString &reason) {
            names.append(QStringLiteral("certificatesInvalid: ") + reason);
        });
    }
};

// Content that is not a JSON object yields an empty object, so a damaged config.json shows up as a
// failed comparison in the caller.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(CertificatesDirectory::readFile(path)).object();
}

} // namespace

// Certificates are made once for the whole class, while each test or data row builds its own
// CertificatesDirectory and manager, so files and modes don't carry over between them. The usual
// pattern is to start a manager, take a snapshot, attach a SignalOrder, switch, and then compare
// signals, mode, files and configuration.
class TestCertificateManagerModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refusedSwitchChangesNothing_data();
    void refusedSwitchChangesNothing();
    void failedValidationKeepsTheWorkingMaterial();
    void unwritableConfigKeepsTheWorkingMaterial_data();
    void unwritableConfigKeepsTheWorkingMaterial();
    void switchToCustomWritesAndTells();
    void switchBackToDefault_data();
    void switchBackToDefault();
    void laterSuccessStartsTheDailyValidation();
    void readersOnAnotherThreadSeeWholeMaterial();

private:
    std::unique_ptr<TestCertificates> m_certificates;
    // The identity installed as working custom material before a switch is tried. The switches
    // offer a different one, client(), so comparing certificates tells which of the two is in use.
    TlsIdentity m_previous;
};

void TestCertificateManagerModes::initTestCase()
{
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    m_previous = m_certificates->makeIdentity(QStringLiteral("previous-station"), 120);
    // An empty path would make the later tests fail far from the cause; failing here stops the run
    // at once.
    QVERIFY(!m_previous.p12Path.isEmpty());
}

// Qt Test calls this after each test function and data row, also after a failed one, so the next
// starts with default-constructed settings as the override.
void TestCertificateManagerModes::cleanup()
{
    DCommSettings::overrideStation(DCommSettings());
}

// Each row is a switch that must be refused; the last column is the text expected after
// "errorOccurred: ". Apart from the fault being tested, a row uses matching material, so the
// refusal can be traced to that one fault.
void TestCertificateManagerModes::refusedSwitchChangesNothing_data()
{
    QTest::addColumn<QString>("p12Path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caPath");
    QTest::addColumn<QString>("error");

    const TlsIdentity client = m_certificates->client();
    const QString ca = m_certificates->caCertificatePath();
    const QString missing = m_certificates->path() + QStringLiteral("/no-such-ca.crt");
    QFile probe(missing);
    // The failed open fills in the error string used in the "missing CA file" row. Taking it from
    // the system avoids a fixed text that would differ between platforms.
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    // The same CA in another encoding, so the refusal in its row comes from the format and not
    // from the certificate.
    const QString der = m_certificates->toDer(ca, QStringLiteral("ca-only.der"));
    QVERIFY(!der.isEmpty());

    QTest::newRow("wrong password") << client.p12Path << "not the password" << ca << "Invalid P12 file or password";
    QTest::newRow("missing container") << m_certificates->path() + QStringLiteral("/none.p12") << client.p12Password
                                       << ca << "Invalid P12 file or password";
    // The password belongs to the container, so it opens and the refusal comes from the validity
    // dates.
    QTest::newRow("expired client") << m_certificates->expiredClient().p12Path
                                    << m_certificates->expiredClient().p12Password << ca
                                    << "Certificate validation failed: Certificate has expired";
    QTest::newRow("not yet valid client") << m_certificates->notYetValidClient().p12Path
                                          << m_certificates->notYetValidClient().p12Password << ca
                                          << "Certificate validation failed: Certificate not yet valid";
    QTest::newRow("missing CA file") << client.p12Path << client.p12Password << missing
                                     << QStringLiteral("Cannot open CA file: %1").arg(probe.errorString());
    QTest::newRow("DER-only CA file") << client.p12Path << client.p12Password << der
                                      << "No valid CA certificates in file";
}

// Starts from a manager already running on custom material, so that there are files, a mode and a
// configuration to lose. The switch must then report exactly one error and leave all of these as
// they were.
void TestCertificateManagerModes::refusedSwitchChangesNothing()
{
    QFETCH(QString, p12Path);
    QFETCH(QString, password);
    QFETCH(QString, caPath);
    QFETCH(QString, error);

    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_previous, {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    // Taken after the manager was built, so anything its start-up writes is in both snapshots and
    // only the switch can make them differ.
    const auto before = directory.snapshot();
    const QSslConfiguration configuration = manager->getSslConfiguration(DCertificateManager::ClientRole, false);

    SignalOrder order;
    order.attach(*manager);
    LogCapture log;
    QVERIFY(!manager->switchToCustomMode(p12Path, password, caPath));
    QCOMPARE(order.names, QStringList{QStringLiteral("errorOccurred: ") + error});
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    QCOMPARE(directory.snapshot(), before);
    // QSslConfiguration compares by value, so this covers the certificate, key and CA list without
    // needing the same object.
    QVERIFY(manager->getSslConfiguration(DCertificateManager::ClientRole, false) == configuration);
    for (const LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(password), qPrintable(line.text));
}

// Covers a refusal that comes later than those in the table above: it is reported through
// certificatesInvalid and not through errorOccurred. The old material is then used in a real
// handshake, which proves more than unchanged files do.
void TestCertificateManagerModes::failedValidationKeepsTheWorkingMaterial()
{
    CertificatesDirectory directory;
    QVERIFY(directory.installCustom(m_previous, {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    const auto before = directory.snapshot();
    const int daysBefore = manager->daysUntilExpiry();

    // Passes every check of the files; the expired CA shows in the validation.
    const QString caFile = m_certificates->path() + QStringLiteral("/with-expired-ca.crt");
    // The valid CA comes first and the expired one second, so the file does contain a usable CA
    // and the refusal depends on the second entry being examined too.
    QVERIFY(CertificatesDirectory::writeFile(
        caFile, CertificatesDirectory::concatenated(
                    {m_certificates->caCertificatePath(), m_certificates->expiredCaCertificatePath()})));
    SignalOrder order;
    order.attach(*manager);
    QVERIFY(!manager->switchToCustomMode(m_certificates->client().p12Path, m_certificates->client().p12Password,
                                         caFile));
    QCOMPARE(order.names, QStringList{QStringLiteral("certificatesInvalid: Certificate has expired")});
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);
    QCOMPARE(manager->daysUntilExpiry(), daysBefore);
    // Byte-identical files and no staged copy left behind.
    QCOMPARE(directory.snapshot(), before);

    // The previous material still makes a mutual-TLS handshake.
    StationTest::TlsTestServer server(m_certificates->configuration(m_certificates->server()));
    // Port 0 lets the system choose a free port, which serverPort() reports to the client below.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    ClientHandshake client(manager->getSslConfiguration(DCertificateManager::ClientRole, false));
    QVERIFY(client.run(server.serverPort(), QStringLiteral("localhost")));
    QVERIFY(client.encrypted);
    // The two ends finish the handshake at different moments, so the client being encrypted
    // doesn't yet mean the server's list is filled.
    QVERIFY(StationTest::waitUntil([&] { return server.encryptedSockets().size() == 1; }));
    // The server saw the previous identity's certificate, which a client can present only if it
    // also holds the matching private key.
    QCOMPARE(server.encryptedSockets().first()->peerCertificate(), m_previous.certificate());
}

// The two rows differ in what has to survive: the built-in material in the first, installed custom
// files in the second.
void TestCertificateManagerModes::unwritableConfigKeepsTheWorkingMaterial_data()
{
    QTest::addColumn<bool>("startCustom");
    QTest::newRow("from default") << false;
    QTest::newRow("from custom") << true;
}

// Blocks the saving of config.json, expects the switch to undo itself, then removes the obstacle
// and starts a second manager. That restart shows whether the files on disk still belong together,
// which the running manager alone can't show.
void TestCertificateManagerModes::unwritableConfigKeepsTheWorkingMaterial()
{
    QFETCH(bool, startCustom);
    CertificatesDirectory directory;
    if (startCustom)
        QVERIFY(directory.installCustom(m_previous, {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    QCOMPARE(manager->isCustomMode(), startCustom);
    // Kept in memory because the file is removed below; the restart in the custom row needs these
    // same bytes back.
    const QByteArray config = CertificatesDirectory::readFile(directory.configPath());
    const QSslConfiguration configuration = manager->getSslConfiguration(DCertificateManager::ClientRole, false);

    // config.json can no longer be replaced: a folder has taken its name.
    QFile::remove(directory.configPath());
    QVERIFY(QDir().mkpath(directory.configPath()));
    // Must follow the creation of the folder, or the obstacle itself would count as a change made
    // by the switch.
    const auto before = directory.snapshot();

    SignalOrder order;
    order.attach(*manager);
    QVERIFY(!manager->switchToCustomMode(m_certificates->client().p12Path, m_certificates->client().p12Password,
                                         m_certificates->caCertificatePath()));
    QCOMPARE(order.names, QStringList{QStringLiteral("errorOccurred: Cannot save the certificate configuration to %1")
                                          .arg(directory.configPath())});
    QCOMPARE(manager->isCustomMode(), startCustom);
    QCOMPARE(directory.snapshot(), before);
    QVERIFY(manager->getSslConfiguration(DCertificateManager::ClientRole, false) == configuration);

    // The next start finds the files that config.json's password opens.
    QVERIFY(QDir(directory.configPath()).removeRecursively());
    // In the default row nothing is written back, so the restarted manager finds no config.json
    // and must come up in default mode.
    if (startCustom)
        QVERIFY(CertificatesDirectory::writeFile(directory.configPath(), config));
    const auto restarted = directory.makeManager();
    QCOMPARE(restarted->isCustomMode(), startCustom);
    // The restored config.json holds the previous identity's password. Had the refused switch left
    // the new client.p12 in place, the two would no longer match.
    if (startCustom)
        QCOMPARE(restarted->getSslConfiguration(DCertificateManager::ClientRole, false).localCertificate(),
                 m_previous.certificate());
}

// Follows one successful switch through its results: signals, copied files, config.json, log, and
// finally a second manager that has only the directory to start from.
void TestCertificateManagerModes::switchToCustomWritesAndTells()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    QCOMPARE(manager->mode(), DCertificateManager::DefaultMode);
    const TlsIdentity identity = m_certificates->client();

    SignalOrder order;
    order.attach(*manager);
    LogCapture log;
    QVERIFY(manager->switchToCustomMode(identity.p12Path, identity.p12Password, m_certificates->caCertificatePath()));
    // The mode is announced before the material; the list comparison fixes this order.
    QCOMPARE(order.names, (QStringList{QStringLiteral("modeChanged(custom)"), QStringLiteral("certificatesChanged")}));
    QCOMPARE(manager->mode(), DCertificateManager::CustomMode);

    QCOMPARE(CertificatesDirectory::readFile(directory.customPath() + QStringLiteral("/client.p12")),
             CertificatesDirectory::readFile(identity.p12Path));
    QCOMPARE(CertificatesDirectory::readFile(directory.customPath() + QStringLiteral("/ca.crt")),
             CertificatesDirectory::readFile(m_certificates->caCertificatePath()));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // found.
    QStringList custom = QDir(directory.customPath()).entryList(QDir::Files | QDir::Hidden);
    custom.sort();
    QCOMPARE(custom, (QStringList{QStringLiteral("ca.crt"), QStringLiteral("client.p12")}));
    // The private key stays the owner's.
    QCOMPARE(QFile::permissions(directory.customPath() + QStringLiteral("/client.p12"))
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());

    // The raw bytes are kept beside the parsed object because the password search further down
    // must cover the whole file, not just the known keys.
    const QByteArray saved = CertificatesDirectory::readFile(directory.configPath());
    const QJsonObject config = readJson(directory.configPath());
    // QJsonObject returns its keys sorted, hence the alphabetical list. An additional key would
    // fail the comparison as well.
    QCOMPARE(config.keys(), (QStringList{QStringLiteral("custom_ca_file"), QStringLiteral("custom_p12_file"),
                                         QStringLiteral("custom_p12_password_enc"), QStringLiteral("mode")}));
    QCOMPARE(config.value(QStringLiteral("mode")).toString(), QStringLiteral("custom"));
    // The configuration stores bare file names, not the paths that were passed to the switch.
    QCOMPARE(config.value(QStringLiteral("custom_ca_file")).toString(), QStringLiteral("ca.crt"));
    QCOMPARE(config.value(QStringLiteral("custom_p12_file")).toString(), QStringLiteral("client.p12"));
    // Decrypting gives the original password back, so the stored value is usable; the check after
    // it shows that the plain text is not in the file.
    QCOMPARE(DPasswordCrypto::decrypt(config.value(QStringLiteral("custom_p12_password_enc")).toString(), false),
             identity.p12Password);
    QVERIFY(!saved.contains(identity.p12Password.toUtf8()));

    QCOMPARE(log.count(QStringLiteral("[AUDIT]: \"Switched to custom mode\" - \"Using certificates from: %1\"")
                           .arg(directory.customPath())),
             1);
    for (const LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(identity.p12Password), qPrintable(line.text));

    // What the switch stored is what the next start loads.
    const auto restarted = directory.makeManager();
    QCOMPARE(restarted->mode(), DCertificateManager::CustomMode);
    QCOMPARE(restarted->getSslConfiguration(DCertificateManager::ClientRole, false).localCertificate(),
             identity.certificate());
}

// The "already default" row has no custom files to begin with and checks that the switch is still
// carried out in full.
void TestCertificateManagerModes::switchBackToDefault_data()
{
    QTest::addColumn<bool>("startCustom");
    QTest::addColumn<bool>("confirmDelete");
    QTest::newRow("from custom, deleting") << true << true;
    QTest::newRow("from custom, keeping the files") << true << false;
    QTest::newRow("already default") << false << true;
}

void TestCertificateManagerModes::switchBackToDefault()
{
    QFETCH(bool, startCustom);
    QFETCH(bool, confirmDelete);
    CertificatesDirectory directory;
    if (startCustom)
        QVERIFY(directory.installCustom(m_previous, {m_certificates->caCertificatePath()}));
    const auto manager = directory.makeManager();
    QCOMPARE(manager->isCustomMode(), startCustom);
    const auto before = directory.snapshot();

    SignalOrder order;
    order.attach(*manager);
    LogCapture log;
    // With confirmDelete true the call passes no argument, so these rows also fix the default
    // argument: leaving it out must delete the files.
    QVERIFY(confirmDelete ? manager->switchToDefaultMode() : manager->switchToDefaultMode(false));
    // Expected in the "already default" row too, so both signals come even when the mode stays the
    // same.
    QCOMPARE(order.names, (QStringList{QStringLiteral("modeChanged(default)"), QStringLiteral("certificatesChanged")}));
    QCOMPARE(manager->mode(), DCertificateManager::DefaultMode);
    // The object must hold the mode and nothing else: file names and the encrypted password leave
    // config.json even when the files themselves are kept.
    QCOMPARE(readJson(directory.configPath()), (QJsonObject{{QStringLiteral("mode"), QStringLiteral("default")}}));
    QCOMPARE(log.count(QStringLiteral(
                 "[AUDIT]: \"Switched to default mode\" - \"Using embedded default certificates\"")),
             1);
    QCOMPARE(manager->getSslConfiguration(DCertificateManager::ClientRole, false)
                 .localCertificate()
                 .subjectInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("Station")});

    const bool filesKept = QFile::exists(directory.customPath() + QStringLiteral("/client.p12"))
        && QFile::exists(directory.customPath() + QStringLiteral("/ca.crt"));
    // Worked through the rows: custom and deleting gives false, custom and keeping gives true,
    // already default gives false because no files were there.
    QCOMPARE(filesKept, startCustom && !confirmDelete);
    if (filesKept) {
        QCOMPARE(CertificatesDirectory::readFile(directory.customPath() + QStringLiteral("/client.p12")),
                 before.value(QStringLiteral("custom/client.p12")));
    }
    // The count follows the argument and not the files: the "already default" row expects this
    // line once although it had nothing to delete.
    QCOMPARE(log.count(QStringLiteral("\"Custom certificates deleted\"")), confirmDelete ? 1 : 0);
}

// Starts a manager whose validation fails, so its timer is idle, and then checks that a refused
// switch leaves it idle while a successful one starts it.
void TestCertificateManagerModes::laterSuccessStartsTheDailyValidation()
{
    CertificatesDirectory directory;
    // The expired identity is placed in the directory directly, because switchToCustomMode() would
    // refuse it.
    QVERIFY(directory.installCustom(m_certificates->expiredClient(), {m_certificates->caCertificatePath()}));
    LogCapture log;
    const auto manager = directory.makeManager();
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Certificate validation failed")), 1);
    // The timer is found as a QObject child of the manager. The search goes by type alone, so a
    // further QTimer below the manager could make it return the wrong one.
    QTimer *timer = manager->findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());

    // A refused switch leaves it stopped.
    QVERIFY(!manager->switchToCustomMode(m_certificates->client().p12Path, QStringLiteral("wrong"),
                                         m_certificates->caCertificatePath()));
    QVERIFY(!timer->isActive());

    // Attached only after the refused switch, whose error would otherwise be the first entry in
    // the list.
    SignalOrder order;
    order.attach(*manager);
    QVERIFY(manager->switchToCustomMode(m_certificates->client().p12Path, m_certificates->client().p12Password,
                                        m_certificates->caCertificatePath()));
    QCOMPARE(order.names, (QStringList{QStringLiteral("modeChanged(custom)"), QStringLiteral("certificatesChanged")}));
    QVERIFY(timer->isActive());
    // The interval is in milliseconds: 24 × 60 × 60 × 1000 = 86400000, one day.
    QCOMPARE(timer->interval(), 86400000);
}

// One thread reads configurations without pause while this one switches back and forth. Each read
// must be entirely built-in or entirely custom; which of the two it is depends on timing and is
// not checked.
void TestCertificateManagerModes::readersOnAnotherThreadSeeWholeMaterial()
{
    CertificatesDirectory directory;
    const auto manager = directory.makeManager();
    // Fetched before the reader starts, as the reference for built-in material. It is for the
    // server role while the reader asks for the client role, so the reader compares certificate,
    // key and CA list and not whole configurations.
    const QSslConfiguration builtIn = manager->getSslConfiguration(DCertificateManager::ServerRole, false);
    const TlsIdentity custom = m_certificates->client();

    // A worker (the information server's, say) reads while the main thread switches.
    std::atomic<bool> stop{false};
    // Atomic because the reader increments them while this thread reads them.
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    // The lambda captures by reference, so the manager, both references and the counters must
    // outlive the thread; the join below ensures that on the normal path.
    std::thread reader([&] {
        while (!stop.load()) {
            const QSslConfiguration read = manager->getSslConfiguration(DCertificateManager::ClientRole, false);
            const QSslCertificate certificate = read.localCertificate();
            // All three parts must come from the same set. The built-in certificate with the
            // custom key, for instance, matches neither half and counts as torn.
            const bool whole = (certificate == builtIn.localCertificate() && read.privateKey() == builtIn.privateKey()
                                && read.caCertificates() == builtIn.caCertificates())
                || (certificate == custom.certificate() && read.privateKey() == custom.key()
                    && read.caCertificates() == m_certificates->caCertificates());
            if (!whole)
                ++torn;
            ++reads;
        }
    });
    // Six rounds of two switches give twelve changes of material for the reader to run into.
    for (int round = 0; round < 6; ++round) {
        QVERIFY(manager->switchToCustomMode(custom.p12Path, custom.p12Password, m_certificates->caCertificatePath()));
        QVERIFY(manager->switchToDefaultMode(true));
    }
    // Make sure the reader ran alongside, however the threads were scheduled.
    const int target = reads.load() + 100;
    // Waits for a hundred further reads after the last switch: with 40 done the target is 140, and
    // with none done yet it is 100, so the test can't pass without any reading.
    QVERIFY(StationTest::waitUntil([&] { return reads.load() >= target; }));
    stop = true;
    // Joining before the comparison makes the torn count final, and ends the thread before the
    // locals it refers to are destroyed.
    reader.join();
    QCOMPARE(torn.load(), 0);
}

// A QCoreApplication is enough here: it provides the event loop support that sockets and timers
// need.
QTEST_GUILESS_MAIN(TestCertificateManagerModes)
#include "tst_certificate_manager_modes.moc"
