#include <station/shell/tests/application/application_station.h>
#include <configuration/d_be_configuration.h>
#include <comm/d_connection_manager.h>
#include <information_server/d_information_server.h>
#include <comm/d_password_crypto.h>
#include <station/profiles/profiles.h>
#include <station/profiles/tests/profiles_test_files.h>
#include <information_server/results_server_worker.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <manager_bench.h>
#include <test_support/free_ports.h>
#include <test_support/station_configuration.h>
#include <test_support/tls/test_certificates.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ProfilesTest;

namespace {

bool writeJson(const QString &path, const QVariantMap &content)
{
    return writeAll(path, QJsonDocument::fromVariant(content).toJson());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

/*!
 * A TCP relay in front of a station, on an address of the loopback net of
 * its own: it passes bytes both ways, unchanged (TLS goes through it
 * whole). Told to, it cuts a connection once so many bytes went towards the
 * station, as a network that fails in the middle of a transfer.
 */
class StationRelay : public QObject
{
public:
    StationRelay(const QHostAddress &address, quint16 port, quint16 stationPort)
        : m_stationPort(stationPort)
    {
        m_listening = m_server.listen(address, port);
        connect(&m_server, &QTcpServer::newConnection, this, &StationRelay::accept);
    }

    bool isListening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }
    //! Cuts each later connection once \a bytes went towards the station; 0 never cuts.
    void cutAfter(qint64 bytes) { m_cutAfter = bytes; }
    int cuts() const { return m_cuts; }
    qint64 forwarded() const { return m_forwarded; }

private:
    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *station = new QTcpSocket(client);
            auto *sent = new qint64(0);
            connect(client, &QObject::destroyed, [sent] { delete sent; });
            const qint64 limit = m_cutAfter;
            connect(client, &QTcpSocket::readyRead, client, [this, client, station, sent, limit] {
                QByteArray bytes = client->readAll();
                if (limit > 0 && *sent + bytes.size() >= limit) {
                    bytes.truncate(int(limit - *sent));
                    station->write(bytes);
                    station->flush();
                    m_forwarded += bytes.size();
                    ++m_cuts;
                    station->abort();
                    client->abort();
                    client->deleteLater();
                    return;
                }
                *sent += bytes.size();
                m_forwarded += bytes.size();
                station->write(bytes);
            });
            connect(station, &QTcpSocket::readyRead, client, [client, station] { client->write(station->readAll()); });
            connect(station, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            connect(client, &QTcpSocket::disconnected, client, [client, station] {
                station->disconnectFromHost();
                client->deleteLater();
            });
            station->connectToHost(QHostAddress::LocalHost, m_stationPort);
        }
    }

    QTcpServer m_server;
    quint16 m_stationPort = 0;
    qint64 m_cutAfter = 0;
    int m_cuts = 0;
    qint64 m_forwarded = 0;
    bool m_listening = false;
};

} // namespace

/*
 * Sequences moved between the editor and two stations over the station API,
 * in mutual TLS. The editor is the real profiles manager over the real
 * editor-only information server, whose HTTP worker forwards its commands;
 * each station is the real API server with its real routes, on a loopback
 * port of its own, serving a sequences folder of its own. The editor reaches
 * the stations by address, 127.0.0.1 and 127.0.0.2, on one port, as on a
 * plant network: a relay on each address leads to its station (and can cut
 * a transfer in the middle). Both stations trust the clients of the plant's
 * authority, which issued the editor's certificate.
 */
class TestStationTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void stationAnswersAndItsSequencesComeAndGo();
    void transferCutMidwayKeepsTheStationsVersionWhole();
    void stationThatDoesNotTrustTheEditorRefusesTheTransfer();

private:
    //! Starts a station's API server on \a port, trusting the clients of \a clientCa, from a service folder of its own.
    std::unique_ptr<ResultsServer> startStation(
        const QString &name, quint16 port, const QString &clientCa, const QString &sequences, QTemporaryDir &services);
    //! Makes the profile named \a name current; false when it is not listed.
    bool selectProfileNamed(const QString &name);
    //! The transfer entries' final statuses, waited for.
    QStringList finishedStatuses();
    QString editorSequences() const { return DBeConfiguration::getInstance()->sequencesDirectoryPath(); }

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    StationTest::ManagerBench m_bus;
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    QTemporaryDir m_certificatesDir;
    QTemporaryDir m_servicesA;
    QTemporaryDir m_servicesB;
    QTemporaryDir m_editorServices;
    QTemporaryDir m_sequencesA;
    QTemporaryDir m_sequencesB;
    std::unique_ptr<ResultsServer> m_stationA;
    std::unique_ptr<ResultsServer> m_stationB;
    std::unique_ptr<StationRelay> m_relayA;
    std::unique_ptr<StationRelay> m_relayB;
    std::unique_ptr<DInformationServer> m_informationServer;
    std::unique_ptr<Profiles> m_profiles;
};

std::unique_ptr<ResultsServer> TestStationTransfers::startStation(
    const QString &name, quint16 port, const QString &clientCa, const QString &sequences, QTemporaryDir &services)
{
    // The server takes its settings and trust when it is made and started.
    const QString base = services.filePath(QStringLiteral("configuration"));
    // The folder the service page lists, below the certificates directory the stations of this test share.
    QDir().mkpath(QDir(m_certificatesDir.path()).filePath(QStringLiteral("api_server")));
    QFile::copy(clientCa, QDir(m_certificatesDir.path()).filePath(QStringLiteral("api_server/clients-ca.pem")));
    const bool written = writeJson(QDir(base).filePath(QStringLiteral("config_api_server.json")),
        { { "customizeService", true }, { "tlsMode", 2 }, { "port", port },
            { "p12FilePath", m_certificates->server().p12Path },
            { "p12Password", DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } });
    if (!written)
        return nullptr;
    DConnectionManager::instance()->setConfigurationBasePath(base);
    auto station = std::make_unique<ResultsServer>(
        QVariantMap { { "sequencesDirectoryPath", sequences }, { "appName", name }, { "version", "1.3.0" } }, false,
        nullptr);
    QSignalSpy ready(station.get(), &ResultsServer::sigServerReady);
    station->sltStartServer();
    return ready.count() == 1 ? std::move(station) : nullptr;
}

void TestStationTransfers::initTestCase()
{
    ApplicationTest::ApplicationStation::Options options;
    options.withGuiEngine = false;
    options.editorOnly = true;
    m_station = std::make_unique<ApplicationTest::ApplicationStation>(options);
    QVERIFY(m_station->isValid());
    QVERIFY(StationTest::stationConfiguration());
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path()));
    QVERIFY(DConnectionManager::instance());
    m_certificates = std::make_unique<StationTest::TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));

    const quint16 portA = StationTest::freeStationPort();
    const quint16 portB = StationTest::freeStationPort();
    QVERIFY(portA && portB && portA != portB);
    m_stationA = startStation("Line A", portA, m_certificates->caCertificatePath(), m_sequencesA.path(), m_servicesA);
    QVERIFY(m_stationA);
    m_stationB = startStation("Line B", portB, m_certificates->caCertificatePath(), m_sequencesB.path(), m_servicesB);
    QVERIFY(m_stationB);

    m_relayA = std::make_unique<StationRelay>(QHostAddress(QStringLiteral("127.0.0.1")), 0, portA);
    QVERIFY(m_relayA->isListening());
    m_relayB = std::make_unique<StationRelay>(QHostAddress(QStringLiteral("127.0.0.2")), m_relayA->port(), portB);
    QVERIFY2(m_relayB->isListening(), "the loopback address 127.0.0.2 cannot be used here");

    // The editor's client: its own certificate from the station authority, the stations' authority trusted.
    const QString editorBase = m_editorServices.filePath(QStringLiteral("configuration"));
    QVERIFY(writeJson(QDir(editorBase).filePath(QStringLiteral("config_api_client.json")),
        { { "customizeService", true }, { "tlsMode", 2 }, { "port", m_relayA->port() },
            { "p12FilePath", m_certificates->client().p12Path },
            { "p12Password", DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } }));
    QVERIFY(QDir().mkpath(QDir(m_certificatesDir.path()).filePath(QStringLiteral("api_client"))));
    QVERIFY(QFile::copy(m_certificates->caCertificatePath(),
        QDir(m_certificatesDir.path()).filePath(QStringLiteral("api_client/stations-ca.pem"))));
    DConnectionManager::instance()->setConfigurationBasePath(editorBase);
}

void TestStationTransfers::init()
{
    QDir(PreConfiguration::profilesDirectoryPath()).removeRecursively();
    QDir(editorSequences()).removeRecursively();
    QVERIFY(QDir().mkpath(editorSequences()));
    for (const QString &folder : { m_sequencesA.path(), m_sequencesB.path() }) {
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
    m_relayA->cutAfter(0);
    m_informationServer = std::make_unique<DInformationServer>(QVariantMap { { "isEditorOnly", true } });
    m_profiles = std::make_unique<Profiles>(
        nullptr, QPointer<DInformationServer>(m_informationServer.get()), QStringLiteral("1.3.0"));
}

void TestStationTransfers::cleanup()
{
    m_profiles.reset();
    m_informationServer.reset();
}

void TestStationTransfers::cleanupTestCase()
{
    m_relayA.reset();
    m_relayB.reset();
    m_stationA.reset();
    m_stationB.reset();
}

bool TestStationTransfers::selectProfileNamed(const QString &name)
{
    OLPM_ProfileModel *shown = m_profiles->proxyProfilesList();
    const QList<QSharedPointer<ProfileModel>> items = m_profiles->profilesList()->m_items;
    for (int row = 0; row < shown->rowCount(); ++row) {
        m_profiles->selectProfile(row);
        if (m_profiles->currentProfile() && m_profiles->currentProfile()->getName() == name)
            return true;
    }
    return false;
}

QStringList TestStationTransfers::finishedStatuses()
{
    if (!QTest::qWaitFor([this] { return !m_profiles->transfertsInProgress(); }, 20000))
        return { QStringLiteral("<still loading>") };
    QStringList statuses;
    for (const QVariant &entry : m_profiles->transfertStatus())
        statuses << entry.toMap().value("name").toString() + QStringLiteral(":") + entry.toMap().value("status").toString();
    statuses.sort();
    return statuses;
}

void TestStationTransfers::stationAnswersAndItsSequencesComeAndGo()
{
    QVERIFY(writeAll(QDir(m_sequencesA.path()).filePath("S1_1_door_V.seq"), "PK door of line A"));
    QVERIFY(writeAll(QDir(editorSequences()).filePath("S2_1_hood_V.seq"), "PK hood of the editor"));
    const QString uuid = saveProfile(QString(), QStringLiteral("127.0.0.1"));

    // Listing the profiles asks the station who it is, over the relay, in mutual TLS.
    m_profiles->updateProfilesList();
    QSharedPointer<ProfileModel> profile = m_profiles->profilesList()->m_items.first();
    QSignalSpy status(profile.data(), &ProfileModel::sigProfileProcessGetStatusFinished);
    QVERIFY(status.wait(20000));
    QVERIFY(profile->isConnected());
    QCOMPARE(profile->getName(), QStringLiteral("Line A"));
    QCOMPARE(profile->getVersionNumber(), QStringLiteral("1.3.0"));
    m_profiles->selectProfile(0);
    QVERIFY(m_profiles->isCurrentProfileConnected());

    // Its list and a file of it come to the editor.
    QSignalSpy listed(m_profiles.get(), &Profiles::sigSequencesListUpdated);
    m_profiles->getRemoteSequencesList();
    QVERIFY(listed.wait(20000));
    QCOMPARE(m_profiles->getSequencesList(), QStringList { QStringLiteral("S1_1_door_V") });
    QSignalSpy imported(m_profiles.get(), &Profiles::sigSequenceFileImported);
    m_profiles->importSelectedSequencesFromRemote({ QStringLiteral("S1_1_door_V") });
    QCOMPARE(finishedStatuses(), QStringList { QStringLiteral("S1_1_door_V:ok") });
    QCOMPARE(imported.count(), 1);
    QCOMPARE(readAll(QDir(editorSequences()).filePath("S1_1_door_V.seq")), QByteArray("PK door of line A"));

    // And the editor's sequence goes to the station, whole.
    m_profiles->exportSelectedSequencesToRemote({ QStringLiteral("S2_1_hood_V") }, false, true);
    QCOMPARE(finishedStatuses().filter(QStringLiteral("S2_1_hood_V")),
        QStringList { QStringLiteral("Line A - S2_1_hood_V:ok") });
    QCOMPARE(readAll(QDir(m_sequencesA.path()).filePath("S2_1_hood_V.seq")), QByteArray("PK hood of the editor"));
    QCOMPARE(m_relayA->cuts(), 0);
    Q_UNUSED(uuid)
}

void TestStationTransfers::transferCutMidwayKeepsTheStationsVersionWhole()
{
    const QByteArray oldVersion("PK the version the station runs");
    QVERIFY(writeAll(QDir(m_sequencesA.path()).filePath("S3_1_frame_V.seq"), oldVersion));
    QByteArray newVersion(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(newVersion.data()), newVersion.size() / 4);
    QVERIFY(writeAll(QDir(editorSequences()).filePath("S3_1_frame_V.seq"), newVersion));
    saveProfile(QStringLiteral("Line A"), QStringLiteral("127.0.0.1"));
    m_profiles->updateProfilesList();
    QVERIFY(selectProfileNamed(QStringLiteral("Line A")));

    // The network goes down a quarter of the way through the upload.
    m_relayA->cutAfter(newVersion.size() / 4);
    m_profiles->exportSelectedSequencesToRemote({ QStringLiteral("S3_1_frame_V") }, false, true);
    QCOMPARE(finishedStatuses(), QStringList { QStringLiteral("Line A - S3_1_frame_V:nok") });
    // The client tries again on a cut connection; each try is cut.
    QVERIFY(m_relayA->cuts() >= 1);

    // The station still holds its own version, whole, and nothing half-written beside it.
    QTRY_COMPARE(entries(m_sequencesA.path()), QStringList { QStringLiteral("S3_1_frame_V.seq") });
    QCOMPARE(readAll(QDir(m_sequencesA.path()).filePath("S3_1_frame_V.seq")), oldVersion);

    // Once the network is back, the same transfer goes through.
    m_relayA->cutAfter(0);
    m_profiles->exportSelectedSequencesToRemote({ QStringLiteral("S3_1_frame_V") }, false, true);
    QTRY_VERIFY_WITH_TIMEOUT(readAll(QDir(m_sequencesA.path()).filePath("S3_1_frame_V.seq")) == newVersion, 20000);
}

void TestStationTransfers::stationThatDoesNotTrustTheEditorRefusesTheTransfer()
{
    const QByteArray stationVersion("PK line B's own version");
    QVERIFY(writeAll(QDir(m_sequencesB.path()).filePath("S4_1_panel_V.seq"), stationVersion));
    QVERIFY(writeAll(QDir(editorSequences()).filePath("S4_1_panel_V.seq"), "PK the editor's version"));
    const QString uuid = saveProfile(QStringLiteral("Line B"), QStringLiteral("127.0.0.2"));

    // The profile reaches its station with a certificate of its own, which
    // an authority the station does not know issued.
    QVERIFY(writeJson(QDir(PreConfiguration::profileDirectoryPath(uuid)).filePath(QStringLiteral("config_api_client.json")),
        { { "customizeService", true }, { "tlsMode", 2 }, { "port", m_relayA->port() },
            { "p12FilePath", m_certificates->foreignClient().p12Path },
            { "p12Password", DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } }));
    m_profiles->updateProfilesList();
    QVERIFY(selectProfileNamed(QStringLiteral("Line B")));

    m_profiles->exportSelectedSequencesToRemote({ QStringLiteral("S4_1_panel_V") }, false, true);
    QCOMPARE(finishedStatuses(), QStringList { QStringLiteral("Line B - S4_1_panel_V:nok") });
    QCOMPARE(entries(m_sequencesB.path()), QStringList { QStringLiteral("S4_1_panel_V.seq") });
    QCOMPARE(readAll(QDir(m_sequencesB.path()).filePath("S4_1_panel_V.seq")), stationVersion);
    // It was the station that said no: the editor did reach it.
    QVERIFY(m_relayB->forwarded() > 0);

    // With the editor's own certificate the same transfer is taken.
    QVERIFY(QFile::remove(QDir(PreConfiguration::profileDirectoryPath(uuid)).filePath(QStringLiteral("config_api_client.json"))));
    m_profiles->applyCommunicationConfiguration();
    m_profiles->exportSelectedSequencesToRemote({ QStringLiteral("S4_1_panel_V") }, false, true);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(QDir(m_sequencesB.path()).filePath("S4_1_panel_V.seq")),
        QByteArray("PK the editor's version"), 20000);
}

QTEST_MAIN(TestStationTransfers)
#include "tst_station_transfers.moc"
