// The TLS configuration of single services and the check of a user's
// container, on a manager made with the public constructor over a
// certificates directory of this test's own.

#include <comm/d_certificate_manager.h>
#include <comm/d_password_crypto.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/log_capture.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/tls/tls_test_server.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::TestCertificates;

namespace {

// The manager has no other outlet here for why it chose a path, so the tests match its log lines
// by their text. A reworded message in buildSslConfiguration must be changed here too. Otherwise
// the counts of 1 fail, while the checks that a line is absent go on passing and no longer prove
// anything.
const QString c_tlsDisabled = QStringLiteral("DCertificateManager::buildSslConfiguration: TLS disabled (tlsMode = 0)");
const QString c_loadFailed = QStringLiteral("DCertificateManager::buildSslConfiguration: Failed to load custom P12 from params");
const QString c_noCertificatesPath = QStringLiteral("DCertificateManager::buildSslConfiguration: No certificatesPath provided");
const QString c_noCaLoaded = QStringLiteral(
    "DCertificateManager::buildSslConfiguration: WARNING - No CA certificates loaded, server verification will fail");
// The odd spacing in "tlsMode= 2 ," fits the way QDebug separates streamed items. The number is
// part of the text, so this line can be expected only from configurations with tlsMode 2, which is
// what withoutFolderOrContainer uses in its rows.
const QString c_noP12 = QStringLiteral("DCertificateManager::buildSslConfiguration: No P12 provided (tlsMode= 2 , "
                                       "mTLS requires P12 for client authentication)");

// Copies over an existing target. QFile::copy refuses to overwrite, so the target is removed
// first, and a failing removal of a missing file does not matter. The two paths must differ, or
// the source is gone before it is copied.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// False when the file does not open and also when fewer bytes than given were written, as write()
// returns the count or -1.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes the settings map of a service that brings its own TLS material. The five keys are set even
// when a value is empty, so an empty string here stands for "not given". Tests about a key that is
// absent altogether build their maps by hand.
QVariantMap customised(int tlsMode, const QString &p12Path, const QString &password, const QString &certificatesPath)
{
    return {{QStringLiteral("customizeService"), true},
            {QStringLiteral("tlsMode"), tlsMode},
            {QStringLiteral("p12FilePath"), p12Path},
            {QStringLiteral("p12Password"), password},
            {QStringLiteral("certificatesPath"), certificatesPath}};
}

//! Sorted PEM texts, to compare certificate lists whose order is the folder listing's.
QStringList pemTexts(const QList<QSslCertificate> &certificates)
{
    // Duplicates stay in the list, so a comparison also checks how often a certificate was loaded,
    // not just whether it was.
    QStringList texts;
    for (const QSslCertificate &certificate : certificates)
        texts.append(QString::fromLatin1(certificate.toPem()));
    texts.sort();
    return texts;
}

} // namespace

// QtTest runs initTestCase() once, then for each test its _data() slot followed by the test
// itself, row by row, with cleanup() after every row. The rows share one manager and one working
// folder, so a test must not change the manager's mode and must take its folders from
// freshFolder().
class TestServiceTlsConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void withoutTlsModeGivesNull_data();
    void withoutTlsModeGivesNull();
    void notCustomisedGivesTheManagersConfiguration_data();
    void notCustomisedGivesTheManagersConfiguration();
    void folderFilesAreReadAsPemOrDer();
    void containerCertificatesComeFirst();
    void passwordIsUsedAsGiven_data();
    void passwordIsUsedAsGiven();
    void withoutFolderOrContainer_data();
    void withoutFolderOrContainer();
    void builtConfigurationsHoldInHandshakes_data();
    void builtConfigurationsHoldInHandshakes();

    void validateContainer_data();
    void validateContainer();

private:
    QString freshFolder(const QString &name);

    // The directory the manager works on, kept apart from m_work so that files made by a test
    // can't turn up among the manager's own.
    QTemporaryDir m_certificatesDir;
    QTemporaryDir m_work;
    TestCertificates m_certificates;
    // Declared after the directories on purpose: members are destroyed in reverse order, so the
    // manager goes before its folder is deleted.
    std::unique_ptr<DCertificateManager> m_manager;
    // The fixture's CA once more in DER form. It is filled in initTestCase() because a _data()
    // slot already reads it to build its rows.
    QString m_derCaPath;
};

void TestServiceTlsConfiguration::initTestCase()
{
    QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.errorString()));
    QVERIFY(m_certificatesDir.isValid() && m_work.isValid());
    // The path is set before the manager is made, so that the manager finds this test's folder at
    // whatever moment it reads the setting.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path()));
    m_manager = std::make_unique<DCertificateManager>(nullptr);
    // A manager without a usable configuration of its own would make the comparisons in
    // notCustomisedGivesTheManagersConfiguration() meaningless. A failure here stops the run
    // before any test.
    QVERIFY(!m_manager->getSslConfiguration(DCertificateManager::ClientRole, false).isNull());
    m_derCaPath = m_certificates.toDer(m_certificates.caCertificatePath(), QStringLiteral("station-ca.der"));
    QVERIFY(!m_derCaPath.isEmpty());
}

void TestServiceTlsConfiguration::cleanup()
{
    // Building a configuration for a single service must leave the manager's own mode alone.
    // Checked after every row, so the row that broke it is the one reported.
    QCOMPARE(m_manager->mode(), DCertificateManager::DefaultMode);
}

// Gives an empty folder under m_work, or an empty string when it can't be made. The old contents
// are removed first because m_work lives for the whole run and names come back: each handshake row
// asks for "handshake", and a CA left over from the row before would still be trusted.
QString TestServiceTlsConfiguration::freshFolder(const QString &name)
{
    QDir dir(m_work.filePath(name));
    dir.removeRecursively();
    return QDir().mkpath(dir.path()) ? dir.path() : QString();
}

void TestServiceTlsConfiguration::withoutTlsModeGivesNull_data()
{
    QTest::addColumn<QVariantMap>("config");
    const QString p12 = m_certificates.client().p12Path;
    const QString password = TestCertificates::containerPassword();
    // A missing value and the text "mutual" both give 0 from QVariant::toInt(), so these rows
    // expect the same answer as an explicit tlsMode 0. Two of the customised rows also name a
    // container that would open, to show that the mode decides and not the presence of material.
    QTest::newRow("empty map") << QVariantMap();
    QTest::newRow("customised, no tlsMode") << QVariantMap{{"customizeService", true}, {"p12FilePath", p12},
                                                           {"p12Password", password}};
    QTest::newRow("tlsMode 0") << QVariantMap{{"tlsMode", 0}};
    QTest::newRow("customised, tlsMode 0") << customised(0, p12, password, m_certificates.path());
    QTest::newRow("tlsMode not a number") << QVariantMap{{"tlsMode", "mutual"}};
}

void TestServiceTlsConfiguration::withoutTlsModeGivesNull()
{
    QFETCH(QVariantMap, config);
    LogCapture log;
    QVERIFY(m_manager->buildSslConfiguration(DCertificateManager::ClientRole, config).isNull());
    QCOMPARE(log.count(c_tlsDisabled), 1);
    // TLS off is settled before the container is touched: even a valid path and password cause no
    // loading.
    QVERIFY(!log.contains(QStringLiteral("Loading P12")));
}

void TestServiceTlsConfiguration::notCustomisedGivesTheManagersConfiguration_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariantMap>("config");
    // What a customised service would use is not looked at.
    const QVariantMap ignored{{"p12FilePath", m_work.filePath("missing.p12")}, {"p12Password", "x"},
                              {"certificatesPath", m_work.filePath("missing")}};
    // This map has no customizeService key at all, while the mutual one below sets it to false.
    // Both must count as not customised.
    QVariantMap tls = ignored;
    tls.insert("tlsMode", 1);
    QVariantMap mutual = ignored;
    mutual.insert("tlsMode", 2);
    mutual.insert("customizeService", false);
    QTest::newRow("client, TLS") << int(DCertificateManager::ClientRole) << tls;
    QTest::newRow("client, mutual TLS") << int(DCertificateManager::ClientRole) << mutual;
    // The mode and the role vary, yet the expected configuration is the same in the three rows.
    QTest::newRow("server, mutual TLS") << int(DCertificateManager::ServerRole) << mutual;
}

void TestServiceTlsConfiguration::notCustomisedGivesTheManagersConfiguration()
{
    QFETCH(int, role);
    QFETCH(QVariantMap, config);
    LogCapture log;
    const auto certificateRole = DCertificateManager::CertificateRole(role);
    const QSslConfiguration configuration = m_manager->buildSslConfiguration(certificateRole, config);
    QVERIFY(!configuration.isNull());
    // Compared with the client configuration for the server row too: without customising, the role
    // passed in shows up in the log line only and does not select another configuration.
    QVERIFY(configuration == m_manager->getSslConfiguration(DCertificateManager::ClientRole, false));
    // "Station" is the name in the manager's own certificate. The fixture's client is called
    // "station-client", so the two can't be mistaken for each other.
    QCOMPARE(configuration.localCertificate().subjectInfo(QSslCertificate::CommonName), QStringList{"Station"});
    QVERIFY(log.contains(QStringLiteral("DCertificateManager::buildSslConfiguration: role= %1 customizeService= false tlsMode= %2")
                             .arg(certificateRole == DCertificateManager::ClientRole ? "ClientRole" : "ServerRole")
                             .arg(config.value("tlsMode").toInt())));
    // The ignored paths don't exist, so an attempt to use them would leave one of these traces in
    // the log.
    QVERIFY(!log.contains(QStringLiteral("custom mode")));
    QVERIFY(!log.contains(QStringLiteral("Loading P12")));
}

void TestServiceTlsConfiguration::folderFilesAreReadAsPemOrDer()
{
    const QString folder = freshFolder(QStringLiteral("ca-folder"));
    QVERIFY(!folder.isEmpty());
    const QString foreignDer = m_certificates.toDer(m_certificates.foreignCaCertificatePath(), QStringLiteral("foreign.der"));
    QVERIFY(!foreignDer.isEmpty());
    // The upper-case suffix shows that the file filter does not look at case.
    QVERIFY(copyFile(m_certificates.caCertificatePath(), folder + "/a.PEM"));
    QVERIFY(copyFile(m_certificates.foreignCaCertificatePath(), folder + "/b.crt"));
    QVERIFY(copyFile(foreignDer, folder + "/c.cer")); // a DER file under a PEM name
    QVERIFY(copyFile(m_derCaPath, folder + "/d.der"));
    // A good certificate under a suffix that is not listed. The expired CA is used just for files
    // that must be skipped, so if one of them were read, a certificate of a third kind would
    // appear in the result.
    QVERIFY(copyFile(m_certificates.expiredCaCertificatePath(), folder + "/e.txt"));
    // The suffix fits, but hidden files are left out of the listing.
    QVERIFY(copyFile(m_certificates.expiredCaCertificatePath(), folder + "/.hidden.pem"));
    // A directory whose name fits the filter must not be counted as a file.
    QVERIFY(QDir(folder).mkdir("f.pem"));
    // This one is counted as a certificate file, since its suffix fits, but yields no certificate.
    // It must cause a warning and not make the whole build fail.
    QVERIFY(writeFile(folder + "/g.crt", "neither PEM nor DER\n"));

    LogCapture log;
    const QSslConfiguration configuration =
        m_manager->buildSslConfiguration(DCertificateManager::ClientRole, customised(1, {}, {}, folder));
    QVERIFY(!configuration.isNull());

    // Two copies of each CA are expected: the station's from a.PEM and d.der, the foreign one from
    // b.crt and c.cer. Equal certificates from different files are not merged.
    const QList<QSslCertificate> expected = m_certificates.caCertificates() + m_certificates.foreignCaCertificates()
                                            + m_certificates.foreignCaCertificates() + m_certificates.caCertificates();
    QCOMPARE(pemTexts(configuration.caCertificates()), pemTexts(expected));
    // With tlsMode 1 and no container the service only checks its peer and has nothing to show for
    // itself.
    QVERIFY(configuration.localCertificate().isNull());
    QVERIFY(configuration.privateKey().isNull());

    // Five files found against four certificates loaded: a.PEM, b.crt, c.cer, d.der and g.crt pass
    // the filter, and g.crt gives nothing. The quotes around paths are those QDebug puts around a
    // QString.
    QVERIFY(log.contains(QStringLiteral("DCertificateManager: Found 5 CA certificate file(s) in \"%1\"").arg(folder)));
    for (const QString name : {"a.PEM", "b.crt", "c.cer", "d.der"})
        QCOMPARE(log.count(QStringLiteral("DCertificateManager: Loaded 1 certificate(s) from \"%1/%2\"").arg(folder, name)), 1);
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: WARNING - No certificates found in \"%1/g.crt\"").arg(folder)), 1);
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Total CA certificates loaded: 4")), 1);
    QVERIFY(!log.contains(QStringLiteral("e.txt")));
    QVERIFY(!log.contains(QStringLiteral(".hidden.pem")));
    // These values are set by the build and are not Qt's defaults: the default depth is 0, meaning
    // no limit, and the default mode is AutoVerifyPeer, under which a server asks for a
    // certificate but accepts a client without one.
    QCOMPARE(configuration.protocol(), QSsl::TlsV1_2OrLater);
    QCOMPARE(configuration.peerVerifyMode(), QSslSocket::VerifyPeer);
    QCOMPARE(configuration.peerVerifyDepth(), 3);
}

void TestServiceTlsConfiguration::containerCertificatesComeFirst()
{
    // Three different CAs are used, two in the container and one in the folder, so that the place
    // of each in the final list tells where it came from.
    const QString container = m_certificates.makeContainer(
        m_certificates.client(), {m_certificates.caCertificatePath(), m_certificates.foreignCaCertificatePath()},
        QStringLiteral("two-extra.p12"));
    QVERIFY(!container.isEmpty());
    const QString folder = freshFolder(QStringLiteral("one-ca"));
    QVERIFY(copyFile(m_certificates.expiredCaCertificatePath(), folder + "/expired-ca.pem"));

    LogCapture log;
    const QSslConfiguration configuration = m_manager->buildSslConfiguration(
        DCertificateManager::ServerRole, customised(2, container, TestCertificates::containerPassword(), folder));
    QVERIFY(!configuration.isNull());
    const QList<QSslCertificate> cas = configuration.caCertificates();
    // The size is checked before at(2) is read, as QList::at() requires a valid index. QCOMPARE
    // leaves the function on failure.
    QCOMPARE(cas.size(), 3);
    // The first two are compared without regard to their order: what counts is that the
    // container's certificates stand before the folder's, not how they are arranged among
    // themselves.
    QCOMPARE(pemTexts(cas.mid(0, 2)),
             pemTexts(m_certificates.caCertificates() + m_certificates.foreignCaCertificates()));
    QCOMPARE(cas.at(2), QSslCertificate::fromPath(m_certificates.expiredCaCertificatePath()).first());
    // The extra certificates must not be taken for the identity: the local certificate is the one
    // that belongs to the private key.
    QCOMPARE(configuration.localCertificate(), m_certificates.client().certificate());
    QCOMPARE(configuration.privateKey().toPem(), m_certificates.client().key().toPem());
    QCOMPARE(log.count(QStringLiteral("DCertificateManager: Total CA certificates loaded: 3")), 1);
    QCOMPARE(log.count(QStringLiteral("DCertificateManager::buildSslConfiguration: Loading P12 client certificate")), 1);
    QVERIFY(log.contains(QStringLiteral("DCertificateManager::buildSslConfiguration: custom mode - p12Path: \"%1\" - certsPath: \"%2\"")
                             .arg(container, folder)));
    // The log line above names the container's path, but the password must not reach the log in
    // any message.
    QVERIFY(!log.contains(TestCertificates::containerPassword()));
}

void TestServiceTlsConfiguration::passwordIsUsedAsGiven_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("in clear") << TestCertificates::containerPassword() << true;
    // Maps carry the password in clear: a stored, scrambled one is not unscrambled again.
    QTest::newRow("scrambled") << DPasswordCrypto::encrypt(TestCertificates::containerPassword()) << false;
    // Keep the hyphen: the failure message itself says "wrong password" with a space, and the test
    // checks that the password given is nowhere in the log.
    QTest::newRow("wrong") << QStringLiteral("wrong-password") << false;
}

void TestServiceTlsConfiguration::passwordIsUsedAsGiven()
{
    QFETCH(QString, password);
    QFETCH(bool, opens);
    LogCapture log;
    const QSslConfiguration configuration = m_manager->buildSslConfiguration(
        DCertificateManager::ClientRole, customised(2, m_certificates.client().p12Path, password, {}));
    // A container that was named but can't be opened gives a null configuration, not one that
    // lacks an identity. A service asked to prove itself must not go on without its certificate
    // unnoticed. Compare withoutFolderOrContainer(), where no container is named and the result is
    // usable.
    QCOMPARE(configuration.isNull(), !opens);
    QCOMPARE(log.count(c_loadFailed), opens ? 0 : 1);
    if (!opens)
        QVERIFY(log.contains(QStringLiteral("DCertificateManager: Failed to import P12 file (wrong password or corrupt file)")));
    else
        QCOMPARE(configuration.localCertificate(), m_certificates.client().certificate());
    QVERIFY(!log.contains(password));
}

void TestServiceTlsConfiguration::withoutFolderOrContainer_data()
{
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<QString>("folderLine");
    QTest::addColumn<bool>("hasIdentity");

    // Made here, before the rows run, as the "folder empty" row needs a directory that exists. The
    // missing one is only a path and must never be created.
    const QString empty = freshFolder(QStringLiteral("empty"));
    const QString missing = m_work.filePath(QStringLiteral("no-such-folder"));
    const QString p12 = m_certificates.client().p12Path;
    QTest::newRow("nothing") << customised(2, {}, {}, {}) << c_noCertificatesPath << false;
    // A path alone is not enough: without a password the container counts as not given, so the
    // build does not try to open it and does not fail.
    QTest::newRow("container path without password") << customised(2, p12, {}, {}) << c_noCertificatesPath << false;
    QTest::newRow("folder missing")
        << customised(2, {}, {}, missing)
        << QStringLiteral("DCertificateManager::buildSslConfiguration: certsPath directory does not exist: \"%1\"").arg(missing)
        << false;
    // The path exists, but as a file, and is reported just like a missing directory.
    QTest::newRow("folder is a file")
        << customised(2, {}, {}, p12)
        << QStringLiteral("DCertificateManager::buildSslConfiguration: certsPath directory does not exist: \"%1\"").arg(p12)
        << false;
    QTest::newRow("folder empty")
        << customised(2, {}, {}, empty)
        << QStringLiteral("DCertificateManager: No CA certificate files (.pem, .crt, .cer, .der) found in \"%1\"").arg(empty)
        << false;
    // The fixture's own containers carry their CA, which alone is then trusted.
    QTest::newRow("container with its CA, no folder")
        << customised(2, p12, TestCertificates::containerPassword(), {}) << c_noCertificatesPath << true;
}

void TestServiceTlsConfiguration::withoutFolderOrContainer()
{
    QFETCH(QVariantMap, config);
    QFETCH(QString, folderLine);
    QFETCH(bool, hasIdentity);

    LogCapture log;
    const QSslConfiguration configuration = m_manager->buildSslConfiguration(DCertificateManager::ClientRole, config);
    // Neither a missing folder nor a missing container is an error of the build. The caller gets a
    // configuration and a warning, and the lack shows itself at the handshake.
    QVERIFY(!configuration.isNull());
    QCOMPARE(log.count(folderLine), 1);
    QCOMPARE(configuration.localCertificate().isNull(), !hasIdentity);
    QCOMPARE(log.count(c_noP12), hasIdentity ? 0 : 1);
    if (hasIdentity) {
        // One certificate and no more: neither the system's CAs nor the manager's own are added to
        // those of the container.
        QCOMPARE(configuration.caCertificates(), m_certificates.caCertificates());
        QCOMPARE(log.count(c_noCaLoaded), 0);
    } else {
        // The system's CA certificates are dropped too: the service trusts nobody.
        QVERIFY(configuration.caCertificates().isEmpty());
        QCOMPARE(log.count(c_noCaLoaded), 1);
    }
}

void TestServiceTlsConfiguration::builtConfigurationsHoldInHandshakes_data()
{
    // The rows pair a CA with the expected outcome. The server's certificate stays the same, so
    // the file in the client's folder alone makes the difference between "PEM CA" and "foreign
    // CA".
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<bool>("mutual");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("PEM CA, server proves itself") << m_certificates.caCertificatePath() << false << true;
    QTest::newRow("DER CA, server proves itself") << m_derCaPath << false << true;
    QTest::newRow("DER CA, mutual") << m_derCaPath << true << true;
    QTest::newRow("foreign CA") << m_certificates.foreignCaCertificatePath() << false << false;
}

void TestServiceTlsConfiguration::builtConfigurationsHoldInHandshakes()
{
    QFETCH(QString, caFile);
    QFETCH(bool, mutual);
    QFETCH(bool, accepted);

    // A container without its CA: the folder alone decides whom the client trusts.
    const QString container = m_certificates.makeContainer(m_certificates.client(), {}, QStringLiteral("bare.p12"));
    const QString folder = freshFolder(QStringLiteral("handshake"));
    // Keeps the suffix of the source, since the folder is filtered by it: "station-ca.der" becomes
    // "ca.der". A fixed name would hide whether DER files are picked up under their own suffix.
    QVERIFY(copyFile(caFile, folder + "/ca" + caFile.mid(caFile.lastIndexOf('.'))));
    const QSslConfiguration client = m_manager->buildSslConfiguration(
        DCertificateManager::ClientRole,
        customised(mutual ? 2 : 1, mutual ? container : QString(), TestCertificates::containerPassword(), folder));
    QVERIFY(!client.isNull());

    QSslConfiguration serverConfiguration = m_certificates.configuration(m_certificates.server());
    // In the one-sided rows the client has no certificate. With VerifyNone the server does not
    // request one, so the handshake can succeed and peerCertificate() stays null below.
    if (!mutual)
        serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    StationTest::TlsTestServer server(serverConfiguration);
    // Port 0 lets the system choose a free port, so parallel runs don't collide. The spies are
    // made before the connection starts, so no signal is missed.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QSignalSpy serverEncrypted(&server, &StationTest::TlsTestServer::socketEncrypted);

    QSslSocket socket;
    socket.setSslConfiguration(client);
    QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
    QSignalSpy sslErrors(&socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors));
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    if (accepted) {
        // Both ends are awaited. Under TLS 1.3 the client is done before the server has checked
        // the client's certificate, so the client's signal alone would not prove that mutual TLS
        // worked.
        QVERIFY(StationTest::waitUntil([&] { return encrypted.count() == 1 && serverEncrypted.count() == 1; }));
        // No errors at all, which includes the host name check: the address connected to has to be
        // covered by the server's certificate.
        QVERIFY(sslErrors.isEmpty());
        // The server sees a client certificate exactly in the mutual row, so the identity from the
        // container was really sent.
        QCOMPARE(server.encryptedSockets().first()->peerCertificate().isNull(), !mutual);
    } else {
        // Nobody calls ignoreSslErrors(), so QSslSocket drops the connection after reporting the
        // errors and encrypted() does not follow.
        QVERIFY(sslErrors.wait(StationTest::c_eventuallyMs));
        QVERIFY(encrypted.isEmpty());
    }
}

void TestServiceTlsConfiguration::validateContainer_data()
{
    // An empty error marks a row whose container must be accepted. The test derives the expected
    // flags, expiry date and day count from that alone.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("issuer");

    const QString password = TestCertificates::containerPassword();
    const StationTest::TlsIdentity twoNames =
        m_certificates.makeIdentityWithSubject(QStringLiteral("/CN=first/CN=second"), 60);
    const StationTest::TlsIdentity noName = m_certificates.makeIdentityWithSubject(QStringLiteral("/O=No Name"), 60);
    // Leaves before any row is added when the fixture could not make these identities, so no row
    // runs with an empty path and fails for a misleading reason.
    QVERIFY(!twoNames.p12Path.isEmpty() && !noName.p12Path.isEmpty());
    const QString loadFailed = QStringLiteral("Failed to load P12 file (invalid file or wrong password)");

    QTest::newRow("valid") << m_certificates.client().p12Path << password << QString() << "station-client"
                           << "Station Test CA";
    // Qt gives the common names of such a subject in reverse order of the text.
    QTest::newRow("two common names") << twoNames.p12Path << password << QString() << "second, first"
                                      << "Station Test CA";
    // The subject is built from common names only. A certificate that has just an organisation is
    // still valid and gives an empty text, not an error.
    QTest::newRow("no common name") << noName.p12Path << password << QString() << "" << "Station Test CA";
    // Such a container opens with its password, but a certificate outside its dates is reported by
    // the error alone, with subject and issuer left empty.
    QTest::newRow("expired") << m_certificates.expiredClient().p12Path << password << "Certificate has expired"
                             << QString() << QString();
    QTest::newRow("not yet valid") << m_certificates.notYetValidClient().p12Path << password
                                   << "Certificate not yet valid" << QString() << QString();
    QTest::newRow("wrong password") << m_certificates.client().p12Path << "wrong" << loadFailed << QString() << QString();
    // The password as the user typed it: a scrambled one is not a password.
    QTest::newRow("scrambled password") << m_certificates.client().p12Path << DPasswordCrypto::encrypt(password)
                                        << loadFailed << QString() << QString();
    // A missing file and a wrong password give the same message, so callers can't tell them apart
    // by it.
    QTest::newRow("missing file") << m_work.filePath("none.p12") << password << loadFailed << QString() << QString();
}

void TestServiceTlsConfiguration::validateContainer()
{
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, error);
    QFETCH(QString, subject);
    QFETCH(QString, issuer);

    // The day count depends on the clock, so the time is taken on both sides of the call. daysTo()
    // counts midnights: a run that crosses one may have 30 days before the call and 29 after it,
    // and either answer is right.
    const QDateTime before = QDateTime::currentDateTime();
    const DCertificateValidationResult result = m_manager->validateP12Certificate(path, password);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(result.errorMessage, error);
    const bool valid = error.isEmpty();
    QCOMPARE(result.isValid, valid);
    // The flags stand or fall together. For an expired certificate hasCertificate is false too,
    // although the file does hold one, so it must not be read as a statement about the file's
    // contents.
    QCOMPARE(result.hasCertificate, valid);
    QCOMPARE(result.hasPrivateKey, valid);
    QCOMPARE(result.datesValid, valid);
    QCOMPARE(result.subject, subject);
    QCOMPARE(result.issuer, issuer);
    if (valid) {
        // Reads the leaf again with Qt directly, so the expected date does not come from the code
        // under test. If opening or importing fails the certificate stays null and the check below
        // reports it.
        const QSslCertificate certificate = [&] {
            QFile file(path);
            QSslKey key;
            QSslCertificate leaf;
            if (file.open(QIODevice::ReadOnly))
                QSslCertificate::importPkcs12(&file, &key, &leaf, nullptr, password.toUtf8());
            return leaf;
        }();
        QVERIFY(!certificate.isNull());
        QCOMPARE(result.expiryDate, certificate.expiryDate());
        const QList<int> days{int(before.daysTo(certificate.expiryDate())), int(after.daysTo(certificate.expiryDate()))};
        QVERIFY2(days.contains(result.daysUntilExpiry), qPrintable(QString::number(result.daysUntilExpiry)));
    } else {
        QVERIFY(!result.expiryDate.isValid());
        // Here -1 means "not known", not "expired yesterday": the row with a missing file gives it
        // as well as the one with an expired certificate.
        QCOMPARE(result.daysUntilExpiry, -1);
    }
}

// A QCoreApplication is enough: the sockets need its event loop but no display.
QTEST_GUILESS_MAIN(TestServiceTlsConfiguration)
#include "tst_service_tls_configuration.moc"
