/*
 * Checks how a service back-end reads, changes and saves its JSON configuration, keeps
 * certificates and a PKCS#12 package in its folder, and tests a connection. Two small subclasses
 * make the abstract bases usable: they load in their constructor, and the tests then drive them
 * through setters, signals and saveConfiguration(). The result is judged from outside, by the
 * bytes, time stamps and permissions of the files, by signal counts and by what a local TCP or TLS
 * listener saw. The tests share the folders and the isEditorOnly setting, so init() resets these
 * before each test row. Many tests build a second service on the same file name, which shows what
 * survived in the file rather than in memory.
 */
#include <station/configuration/services/be_api_base.h>
#include <station/configuration/services/be_service_base.h>
#include <comm/d_password_crypto.h>
#include <test_support/log_capture.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <test_support/station_texts.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

//! A service with one key of its own, "note", and a TCP connection test.
class TestService : public BeServiceBase
{
public:
    // The file name selects the rules the service follows, so the same class stands in for syslog,
    // MQTT, API client and API server. The folder names the place of its certificates below the
    // certificates directory.
    explicit TestService(const QString &fileName, const QString &folder = QStringLiteral("test"))
        : BeServiceBase(fileName, folder, nullptr)
    {
        // Loading is called here and not left to a base constructor, because a virtual call
        // reaches the overrides below only once this class is under construction and its fields
        // have their initial values.
        loadConfiguration();
        // Cleared after the load, so that loading itself is over before changes are announced. The
        // tests that count configurationChanged depend on the setters being heard from here on.
        m_suppressConfigurationChanged = false;
    }

    QString note = QStringLiteral("default");
    // Counts the calls of the load hook, which tells whether the base went on to the service's own
    // keys or stopped earlier.
    int specificLoads = 0;

protected:
    void loadSpecificConfiguration(const QJsonObject &json) override
    {
        ++specificLoads;
        // The present value is the fallback, so a file without the key, or with a value that is
        // not a string, leaves "default" in place.
        note = json.value(QStringLiteral("note")).toString(note);
    }
    void saveSpecificConfiguration(QJsonObject &json) const override
    {
        json.insert(QStringLiteral("note"), note);
    }
    QVariantMap buildConnectionTestConfig() const override
    {
        QVariantMap map = BeServiceBase::buildConnectionTestConfig();
        // The base map is kept and one entry is set in it. QVariantMap::insert() replaces a value
        // already stored under that key, so TCP wins whatever the base put there.
        map.insert(QStringLiteral("protocol"), 1); // TCP
        return map;
    }
};

// An API back-end with no keys of its own. It is needed for getSslConfiguration(), and loads in
// its constructor for the same reason as TestService.
class TestApi : public BeApiBase
{
public:
    explicit TestApi(const QString &fileName, const QString &folder) : BeApiBase(fileName, folder, nullptr)
    {
        loadConfiguration();
        m_suppressConfigurationChanged = false;
    }

protected:
    void loadSpecificConfiguration(const QJsonObject &) override {}
    void saveSpecificConfiguration(QJsonObject &) const override {}
};

//! A TLS listener on 127.0.0.1 presenting \a identity; with \a caPath it also asks for a client certificate.
class TlsListener : public QTcpServer
{
public:
    TlsListener(const QSslConfiguration &configuration) : m_configuration(configuration) {}
    // Handshakes completed on the server side. An accepted TCP connection whose handshake fails
    // does not count, so a refusal by the client leaves it at 0.
    int encrypted = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The socket is a child of the listener and is not queued as a pending connection, so it
        // lives until the listener goes and nobody has to fetch it.
        auto *socket = new QSslSocket(this);
        // The certificate, key and verify mode must be set before startServerEncryption(), as the
        // handshake takes them from the socket's configuration.
        socket->setSslConfiguration(m_configuration);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QSslSocket::encrypted, this, [this] { ++encrypted; });
        socket->startServerEncryption();
    }

private:
    QSslConfiguration m_configuration;
};

// Gives empty bytes for a file that cannot be opened as well as for an empty one. Tests for which
// the difference matters check QFile::exists() or that the bytes are not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing file, broken JSON and a root that is not an object all end as an empty object. A key
// then reads as undefined, so the callers choose the fallback of toBool() or toInt() such that an
// absent key fails the comparison where it matters.
QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestBeServiceBase : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void loadAppliesTheServiceRules_data();
    void loadAppliesTheServiceRules();
    void saveWritesTheKeysThatApply_data();
    void saveWritesTheKeysThatApply();
    void unchangedSaveLeavesTheFile();
    void visitedPageWritesNothing_data();
    void visitedPageWritesNothing();
    void serviceWithoutAddressIsSavedDisabled_data();
    void serviceWithoutAddressIsSavedDisabled();
    void unwritableFileIsReported();
    void passwordIsScrambledInTheFile();
    void portRange_data();
    void portRange();
    void fileNameOfAnotherFormHasNoMetadata();
    void effectiveAllowSelfSigned();

    void certificateList();
    void certificateAlreadyInTheFolderIsKept();
    void packageSelection_data();
    void packageSelection();
    void packageAlreadyInTheFolderIsKept();

    void tcpConnectionTest_data();
    void tcpConnectionTest();
    void secondTestCallStartsOneTest();
    void tlsConnectionTest_data();
    void tlsConnectionTest();

    void apiSslConfiguration();

private:
    QString configPath(const QString &fileName) const { return QDir(m_configDir).filePath(fileName); }
    // Mirrors where the service is expected to keep its files: one folder for each service below
    // the shared certificates directory.
    QString certificatesFolder(const QString &folder) const { return m_certificatesDir.path() + '/' + folder; }
    // Truncates, so the file holds exactly the given bytes. This matters where a test later
    // compares the file byte for byte.
    void writeConfig(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(configPath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

};

void TestBeServiceBase::initTestCase()
{
    // The connection tests' verdicts are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    startStation();
}

// Runs before each data row too, not just before each test function. Without it a row that expects
// defaults from a missing file would read what the row before had saved.
void TestBeServiceBase::init()
{
    // The files, and what they kept beside them (last good versions, copies moved aside).
    for (const QString &name : QDir(m_configDir).entryList({ QStringLiteral("config_*_*.json*") }, QDir::Files))
        QFile::remove(configPath(name));
    // Certificates copied by an earlier test would otherwise be listed by the next service on the
    // same folder, and certificateList() starts by expecting an empty list.
    clearCertificatesFolder();
    // effectiveAllowSelfSigned() sets this to true and leaves it so. Resetting it here also covers
    // the case where that test stops halfway.
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false);
}

void TestBeServiceBase::cleanupTestCase()
{
    stopStation();
}

// The rows pair a file with the state expected after loading. The column specificLoads shows how
// far the load went: 0 when it stopped before the service's own keys, 1 when it reached them.
void TestBeServiceBase::loadAppliesTheServiceRules_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("customize");
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("specificLoads");

    // The file asks for mode 2, but a disabled service does not read on: mode 1 and port 514 are
    // the syslog defaults.
    QTest::newRow("disabled syslog keeps the default mode")
        << "config_syslog_client.json" << QByteArray(R"({"enabled": false, "tlsMode": 2})") << false << false << 1
        << 514 << QString() << 0;
    // Disabling is ignored for this service, yet the rest of such a file is dropped as well:
    // customizeService stays false and the port is 8080, not 9000.
    QTest::newRow("api server cannot be disabled, nothing else is read")
        << "config_api_server.json" << QByteArray(R"({"enabled": false, "customizeService": true, "port": 9000})")
        << true << false << 2 << 8080 << QString() << 0;
    // Mode 0 and port 1 from the file are passed over in favour of 2 and 8080, because the service
    // is not customised. Its own keys are still read, hence one load.
    QTest::newRow("api client not customised takes the metadata")
        << "config_api_client.json" << QByteArray(R"({"customizeService": false, "tlsMode": 0, "port": 1})") << true
        << false << 2 << 8080 << QString() << 1;
    QTest::newRow("customised api server reads its values")
        << "config_api_server.json" << QByteArray(R"({"customizeService": true, "tlsMode": 1, "port": 9443})")
        << true << true << 1 << 9443 << QString() << 1;
    // The file has no customizeService, and the column expects it to be false, yet port 8883 and
    // mode 1 are taken. The need to customise first, seen in the API rows, does not hold here.
    QTest::newRow("mqtt reads its address") << "config_mqtt_client.json"
                                            << QByteArray(R"({"serverAddress": "broker", "port": 8883, "tlsMode": 1})")
                                            << true << false << 1 << 8883 << "broker" << 1;
    // The address "peer" must not come through, since this service uses no server address. Mode
    // and port are absent from the file and keep their defaults even though it is customised.
    QTest::newRow("api client ignores an address")
        << "config_api_client.json" << QByteArray(R"({"customizeService": true, "serverAddress": "peer"})") << true
        << true << 2 << 8080 << QString() << 1;
    QTest::newRow("missing file gives the defaults")
        << "config_syslog_client.json" << QByteArray() << true << false << 1 << 514 << QString() << 0;
    // The text is valid JSON, but its root is an array. The outcome is the same as without a file:
    // mode 0 and port 1883 for MQTT, and no call of the load hook.
    QTest::newRow("no JSON object gives the defaults")
        << "config_mqtt_client.json" << QByteArray("[1, 2]") << true << false << 0 << 1883 << QString() << 0;
}

void TestBeServiceBase::loadAppliesTheServiceRules()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    // Empty content means that no file is made at all, which is how the row for the missing file
    // works.
    if (!content.isEmpty())
        writeConfig(fileName, content);

    TestService service(fileName);
    QTEST(service.isServiceEnabled(), "enabled");
    QTEST(service.customizeService(), "customize");
    QTEST(service.tlsMode(), "tlsMode");
    QTEST(service.port(), "port");
    QTEST(service.serverAddress(), "address");
    QTEST(service.specificLoads, "specificLoads");
}

// QJsonObject returns its keys sorted, so the expected lists must be in alphabetical order. A key
// added to a list in another place fails the comparison.
void TestBeServiceBase::saveWritesTheKeysThatApply_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("customize");
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("disabled syslog") << "config_syslog_client.json" << false << false << 1
                                     << QStringList { "enabled" };
    // Mode and port are left out while the service is not customised, which matches the load: it
    // would not read them from such a file.
    QTest::newRow("api server by default")
        << "config_api_server.json" << true << false << 2 << QStringList { "customizeService", "enabled", "note" };
    // A client in mode 1 presents no certificate, so the package path and password are not written
    // although the test sets both. The API server in the same mode does write them, as a server
    // needs its own certificate.
    QTest::newRow("customised api client in mode 1")
        << "config_api_client.json" << true << true << 1
        << QStringList { "allowSelfSigned", "customizeService", "enabled", "note", "port", "tlsMode" };
    QTest::newRow("customised api server in mode 1")
        << "config_api_server.json" << true << true << 1
        << QStringList { "allowSelfSigned", "customizeService", "enabled", "note", "p12FilePath", "p12Password",
               "port", "tlsMode" };
    // Mode 0 has no TLS, so allowSelfSigned and the package keys are absent. No address is set
    // here, and such a service is saved as disabled, yet with its full set of keys. The row
    // compares the keys and not their values.
    QTest::newRow("mqtt in mode 0")
        << "config_mqtt_client.json" << true << false << 0
        << QStringList { "customizeService", "enabled", "note", "port", "serverAddress", "tlsMode" };
    // Mode 2 uses certificates on both sides, so here a client writes the package keys too.
    QTest::newRow("syslog in mode 2")
        << "config_syslog_client.json" << true << false << 2
        << QStringList { "allowSelfSigned", "customizeService", "enabled", "note", "p12FilePath", "p12Password",
               "port", "serverAddress", "tlsMode" };
}

void TestBeServiceBase::saveWritesTheKeysThatApply()
{
    QFETCH(QString, fileName);
    QFETCH(bool, enabled);
    QFETCH(bool, customize);
    QFETCH(int, tlsMode);
    QFETCH(QStringList, keys);

    {
        TestService service(fileName);
        service.setCustomizeService(customize);
        service.setTlsMode(tlsMode);
        // Path and password are set in each row, also where they must not be written. This makes
        // their absence from the key list a real result.
        service.setP12FilePath(QStringLiteral("client.p12"));
        service.setP12Password(QStringLiteral("secret"));
        service.setServiceEnabled(enabled);
        service.saveConfiguration();
    }
    const QByteArray bytes = readAll(configPath(fileName));
    // Parsing the file and printing it indented must give the same bytes, which pins the layout as
    // well as the content.
    QCOMPARE(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Indented), bytes);
    QCOMPARE(readObject(configPath(fileName)).keys(), keys);
    QVERIFY(!bytes.contains("secret"));
    // The mask keeps just the read and write bits of group and others. None may remain, so the
    // file is open to its owner alone.
    QCOMPARE(QFileInfo(configPath(fileName)).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                 | QFile::WriteOther),
        QFile::Permissions());
    // For a disabled service the value is compared too: the file is the single pair "enabled":
    // false.
    if (!enabled)
        QCOMPARE(readObject(configPath(fileName)), QJsonObject({ { "enabled", false } }));
}

void TestBeServiceBase::unchangedSaveLeavesTheFile()
{
    const QString fileName = QStringLiteral("config_syslog_client.json");
    const QString path = configPath(fileName);
    {
        TestService service(fileName);
        // Building the service must not create the file. It appears with the first save after a
        // change.
        QVERIFY(!QFile::exists(path));
        service.setServerAddress(QStringLiteral("logs.example"));
        service.saveConfiguration(); // a missing file is created
    }
    QVERIFY(QFile::exists(path));
    const QByteArray digest = QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5);
    const QDateTime modified = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    // Long enough for any file system's time stamp to tell two writes apart.
    QFile file(path);
    // Setting a file's time needs an open file. ReadWrite opens it without truncating, so the
    // content measured above stays.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified.addSecs(-10), QFileDevice::FileModificationTime));
    file.close();
    // Read back rather than calculated, since a file system may store the time more coarsely than
    // it was given.
    const QDateTime stamped = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    {
        TestService service(fileName);
        QCOMPARE(service.serverAddress(), QStringLiteral("logs.example"));
        // Saved twice, so that a first save which wrongly marked the configuration as changed
        // would show in the second.
        service.saveConfiguration();
        service.saveConfiguration();
    }
    QCOMPARE(QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5), digest);
    QCOMPARE(QFileInfo(path).fileTime(QFileDevice::FileModificationTime), stamped);

    // A hand-written file in another layout is kept as it is while nothing
    // changes, and rewritten, indented, at the first save of a change.
    writeConfig(fileName, R"({"enabled":false})");
    {
        TestService service(fileName);
        service.saveConfiguration();
    }
    QCOMPARE(readAll(path), QByteArray(R"({"enabled":false})"));
    {
        TestService service(fileName);
        // The value goes from false to true and back, ending where it began, and the file is still
        // expected to be rewritten. What counts is that a setter changed something since the load,
        // not that the final state differs from the file.
        service.setServiceEnabled(true);
        service.setServiceEnabled(false);
        service.saveConfiguration();
    }
    // The bytes show the layout of a rewrite: four spaces of indent and a newline at the end, in
    // place of the compact text written above.
    QCOMPARE(readAll(path), QByteArray("{\n    \"enabled\": false\n}\n"));
}

void TestBeServiceBase::visitedPageWritesNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // none: no file
    QTest::newRow("syslog without a file") << "config_syslog_client.json" << QByteArray();
    QTest::newRow("mqtt without a file") << "config_mqtt_client.json" << QByteArray();
    QTest::newRow("api server without a file") << "config_api_server.json" << QByteArray();
    // Most keys are missing here. Loading fills them with defaults in memory, and these must not
    // find their way into the file.
    QTest::newRow("hand-written syslog file")
        << "config_syslog_client.json" << QByteArray(R"({"serverAddress":"logs","port":514})");
    // The key "x" is unknown to the service and would be lost in a rewrite, so the row also shows
    // that foreign keys survive a visit.
    QTest::newRow("file of another version") << "config_mqtt_client.json" << QByteArray(R"({"enabled":true,"x":1})");
}

void TestBeServiceBase::visitedPageWritesNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = configPath(fileName);
    if (!content.isEmpty())
        writeConfig(fileName, content);
    {
        // As a page does: the back-end made, its values shown, the page left.
        TestService service(fileName);
        QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
        QVERIFY(!service.hasUnsavedChanges());
        // Setting a property to the value it already has must not count as a change, or else
        // showing a page would be enough to write its file.
        service.setPort(service.port());
        service.setServerAddress(service.serverAddress());
        service.saveConfiguration();
        // Several rows have an enabled service without an address, which a real save reports. No
        // error may appear here, because a save with nothing changed ends before that point.
        QCOMPARE(errors.count(), 0);
    }
    // Checked after the service is destroyed, so a write made on destruction would be noticed as
    // well.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
    if (!content.isEmpty())
        QCOMPARE(readAll(path), content);

    // A change is written, once.
    {
        TestService service(fileName);
        service.setPort(1234);
        QVERIFY(service.hasUnsavedChanges());
        service.saveConfiguration();
        QVERIFY(!service.hasUnsavedChanges());
    }
    QVERIFY(QFile::exists(path));
    // The API server is not customised, so its file is written without a port, and the absent key
    // reads as 0. The other services store 1234.
    QCOMPARE(readObject(path).value(QStringLiteral("port")).toInt(),
        fileName == QLatin1String("config_api_server.json") ? 0 : 1234);
}

void TestBeServiceBase::serviceWithoutAddressIsSavedDisabled_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("address");
    QTest::newRow("syslog, no address") << "config_syslog_client.json" << QString();
    // Blanks must count as no address. A plain check for an empty string would let this row
    // through as enabled.
    QTest::newRow("mqtt, blanks only") << "config_mqtt_client.json" << QStringLiteral("   ");
}

void TestBeServiceBase::serviceWithoutAddressIsSavedDisabled()
{
    QFETCH(QString, fileName);
    QFETCH(QString, address);
    const QString path = configPath(fileName);
    {
        TestService service(fileName);
        QSignalSpy missing(&service, &BeServiceBase::serverAddressMissingChanged);
        QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
        QVERIFY(service.isServiceEnabled());
        // A new service is enabled and has no address, so the warning state holds from the start
        // and not only after an edit.
        QVERIFY(service.isServerAddressMissing());
        service.setServerAddress(QStringLiteral("logs.example"));
        QVERIFY(!service.isServerAddressMissing());
        service.setServerAddress(address);
        QVERIFY(service.isServerAddressMissing());
        // Setting an address and then taking it away flips the state twice. The lower bound leaves
        // room for further signals.
        QVERIFY(missing.count() >= 2);
        // 6514 is the default of neither service in the table (514 and 1883), so finding it later
        // proves that it came from the file.
        service.setPort(6514);
        service.saveConfiguration();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(),
            QStringLiteral("Without a server address the service cannot connect: it was saved disabled."));
    }
    // Saved as a disabled service that keeps what was set.
    const QJsonObject saved = readObject(path);
    // The fallback is true, the opposite of what is expected, so a file without the key fails here
    // instead of passing by chance. The check for enabled further down uses false for the same
    // reason.
    QCOMPARE(saved.value(QStringLiteral("enabled")).toBool(true), false);
    QCOMPARE(saved.value(QStringLiteral("port")).toInt(), 6514);
    {
        TestService service(fileName);
        QVERIFY(!service.isServiceEnabled());
        // The address is still missing, but a disabled service needs none, so the state is not
        // raised.
        QVERIFY(!service.isServerAddressMissing());
        // Enabled again it takes its settings back, and with an address it is saved enabled.
        service.setServiceEnabled(true);
        QCOMPARE(service.port(), 6514);
        service.setServerAddress(QStringLiteral("logs.example"));
        QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
        service.saveConfiguration();
        QCOMPARE(errors.count(), 0);
    }
    QCOMPARE(readObject(path).value(QStringLiteral("enabled")).toBool(false), true);
    QCOMPARE(readObject(path).value(QStringLiteral("serverAddress")).toString(), QStringLiteral("logs.example"));

    // A service that connects to no address of its own is saved as it is.
    {
        TestService service(QStringLiteral("config_api_client.json"));
        QVERIFY(!service.isServerAddressMissing());
        service.setCustomizeService(true);
        service.saveConfiguration();
    }
    QCOMPARE(readObject(configPath(QStringLiteral("config_api_client.json"))).value(QStringLiteral("enabled")).toBool(),
        true);
}

void TestBeServiceBase::unwritableFileIsReported()
{
    const QString fileName = QStringLiteral("config_mqtt_client.json");
    // Writing fails because a folder holds the name. This works whatever rights the user running
    // the test has, unlike a read-only file.
    QVERIFY(QDir(m_configDir).mkdir(fileName)); // a folder where the file should be
    TestService service(fileName);
    QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
    // With an address set, the failed write is the one thing to report. Without it the save would
    // also complain about the missing address and the count below would be wrong.
    service.setServerAddress(QStringLiteral("broker"));
    service.saveConfiguration();
    // Removed before the comparisons, which leave the test when they fail. init() deletes files
    // only and would not clear a folder of this name, so the later MQTT tests would fail too.
    QDir(configPath(fileName)).removeRecursively();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Échec de la sauvegarde de la configuration"));
}

void TestBeServiceBase::passwordIsScrambledInTheFile()
{
    const QString fileName = QStringLiteral("config_api_server.json");
    // Opened before the password is first set, so that the check near the end covers saving,
    // reloading and changing it.
    StationTest::LogCapture log;
    {
        TestService service(fileName);
        service.setCustomizeService(true);
        service.setTlsMode(BeServiceBase::ServerOnly);
        service.setP12FilePath(QStringLiteral("server.p12"));
        service.setP12Password(QStringLiteral("s3cr3t-pass"));
        service.saveConfiguration();
    }
    const QJsonObject saved = readObject(configPath(fileName));
    const QString stored = saved.value(QStringLiteral("p12Password")).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != QStringLiteral("s3cr3t-pass"));
    // The stored text must be reversible, since the service needs the plain password to open the
    // package.
    QCOMPARE(DPasswordCrypto::decrypt(stored, false), QStringLiteral("s3cr3t-pass"));
    QCOMPARE(saved.value(QStringLiteral("p12FilePath")).toString(), QStringLiteral("server.p12"));

    const QByteArray bytes = readAll(configPath(fileName));
    QFile file(configPath(fileName));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moves the time ten seconds back, so a rewrite would show in the time stamp even if it
    // produced the same bytes.
    const QDateTime stamped = QFileInfo(file).fileTime(QFileDevice::FileModificationTime).addSecs(-10);
    QVERIFY(file.setFileTime(stamped, QFileDevice::FileModificationTime));
    file.close();
    {
        TestService reloaded(fileName);
        QCOMPARE(reloaded.getP12Password(), QStringLiteral("s3cr3t-pass"));
        // The file holds just the name "server.p12", while the getter returns the full path in the
        // service's certificates folder.
        QCOMPARE(reloaded.getP12FilePath(), certificatesFolder("test") + QStringLiteral("/server.p12"));
        // The scrambling is salted, yet an unchanged configuration keeps its file.
        reloaded.saveConfiguration();
        reloaded.saveConfiguration();
    }
    QCOMPARE(readAll(configPath(fileName)), bytes);
    QCOMPARE(QFileInfo(configPath(fileName)).fileTime(QFileDevice::FileModificationTime), stamped);
    {
        // A new password is scrambled anew.
        TestService changed(fileName);
        changed.setP12Password(QStringLiteral("other-pass"));
        changed.saveConfiguration();
    }
    QCOMPARE(DPasswordCrypto::decrypt(readObject(configPath(fileName)).value(QStringLiteral("p12Password")).toString(),
                 false),
        QStringLiteral("other-pass"));
    QVERIFY(!log.contains(QStringLiteral("s3cr3t-pass")));
    {
        // Clearing the package takes its password with it, from memory and from the file.
        TestService cleared(fileName);
        // Clearing the path has to announce the password change as well, or else a bound password
        // field would go on showing the old text.
        QSignalSpy passwordChanges(&cleared, &BeServiceBase::p12PasswordChanged);
        cleared.setP12FilePath(QString());
        QCOMPARE(cleared.getP12Password(), QString());
        QCOMPARE(passwordChanges.count(), 1);
        cleared.saveConfiguration();
    }
    const QJsonObject clearedFile = readObject(configPath(fileName));
    QCOMPARE(clearedFile.value(QStringLiteral("p12FilePath")).toString(), QString());
    QCOMPARE(clearedFile.value(QStringLiteral("p12Password")).toString(), QString());
    QVERIFY(!readAll(configPath(fileName)).contains("other-pass"));

    // A stored text that is no scrambled password loads as no password.
    writeConfig(fileName, R"({"customizeService": true, "tlsMode": 1, "p12FilePath": "a.p12", "p12Password": "plain"})");
    TestService plain(fileName);
    QCOMPARE(plain.getP12Password(), QString());
}

// The rows sit on both sides of each limit: 0 and 65536 are refused, 1 and 65535 are accepted. A
// refused port leaves the syslog default of 514 in place.
void TestBeServiceBase::portRange_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0") << 0 << 514 << true;
    QTest::newRow("65536") << 65536 << 514 << true;
    QTest::newRow("-1") << -1 << 514 << true;
    QTest::newRow("65535") << 65535 << 65535 << false;
    QTest::newRow("1") << 1 << 1 << false;
}

void TestBeServiceBase::portRange()
{
    QFETCH(int, port);
    TestService service(QStringLiteral("config_syslog_client.json"));
    QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
    QSignalSpy changes(&service, &BeServiceBase::configurationChanged);
    service.setPort(port);
    QTEST(service.port(), "expected");
    QFETCH(bool, refused);
    QCOMPARE(errors.count(), refused ? 1 : 0);
    // A refusal gives one error and no change signal, an accepted port the reverse. A refused
    // value therefore cannot mark the configuration as changed.
    QCOMPARE(changes.count(), refused ? 0 : 1);
    if (refused)
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Port invalide (doit être entre 1 et 65535)"));
}

void TestBeServiceBase::fileNameOfAnotherFormHasNoMetadata()
{
    // The name does not begin with "config_", so no service name can be taken from it. The service
    // then falls back to neutral values: it can be disabled, is no server, uses no address, and
    // has port 0 and mode 0. For "config_api_server.json" the part between the prefix and the
    // extension, "api_server", is the name.
    TestService service(QStringLiteral("settings_syslog_client.json"));
    QCOMPARE(service.serviceName(), QString());
    QVERIFY(service.canBeDisabled());
    QVERIFY(!service.isServerRole());
    QVERIFY(!service.usesServerAddress());
    QCOMPARE(service.port(), 0);
    QCOMPARE(service.tlsMode(), 0);
    TestService api(QStringLiteral("config_api_server.json"));
    QCOMPARE(api.serviceName(), QStringLiteral("api_server"));
    QVERIFY(!api.canBeDisabled());
    QVERIFY(api.isServerRole());
}

// The stored setting counts only when the editor-only flag is set and the service is customised.
// With the stored value false, the result goes from true (station) to false (editor, customised)
// and back to true (editor, not customised).
void TestBeServiceBase::effectiveAllowSelfSigned()
{
    TestService service(QStringLiteral("config_api_client.json"));
    service.setAllowSelfSigned(false);
    service.setCustomizeService(true);
    QVERIFY(service.effectiveAllowSelfSigned()); // a station build
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true);
    QVERIFY(!service.effectiveAllowSelfSigned());
    service.setAllowSelfSigned(true);
    QVERIFY(service.effectiveAllowSelfSigned());
    service.setAllowSelfSigned(false);
    service.setCustomizeService(false);
    QVERIFY(service.effectiveAllowSelfSigned());
    // The effective value is worked out on request. The stored property keeps what was set, so
    // nothing of the override reaches the file.
    QCOMPARE(service.property("allowSelfSigned").toBool(), false);
}

void TestBeServiceBase::certificateList()
{
    TestService service(QStringLiteral("config_syslog_client.json"), QStringLiteral("syslog"));
    const QString folder = certificatesFolder(QStringLiteral("syslog"));
    QVERIFY(QFileInfo(folder).isDir()); // made when the list is loaded
    QCOMPARE(service.getServerCertificates()->length(), 0);
    QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
    QSignalSpy changes(&service, &BeServiceBase::configurationChanged);

    service.addServerCertificate(m_certificates->caCertificatePath());
    QCOMPARE(errors.count(), 0);
    QCOMPARE(service.getServerCertificates()->length(), 1);
    const QString copied = folder + '/' + QFileInfo(m_certificates->caCertificatePath()).fileName();
    QCOMPARE(readAll(copied), readAll(m_certificates->caCertificatePath()));
    // The listed entry must point to the copy in the folder, not to the source, so the list stays
    // valid if the source goes away.
    QCOMPARE(service.getServerCertificates()->m_items.at(0)->getFilePath(), copied);
    QCOMPARE(changes.count(), 1);

    // A DER copy outside the folder is listed after a reload only when it is inside.
    const QString der = m_certificates->toDer(m_certificates->foreignCaCertificatePath(), QStringLiteral("foreign.der"));
    QVERIFY(!der.isEmpty());
    service.addServerCertificate(der);
    QCOMPARE(service.getServerCertificates()->length(), 2);

    // Refusals.
    const QString notACertificate = m_certificatesDir.path() + QStringLiteral("/junk.pem");
    // The temporary QFile creates an empty file and closes it at the end of the statement. It
    // exists and has the right ending, but holds no certificate.
    QVERIFY(QFile(notACertificate).open(QIODevice::WriteOnly));
    service.addServerCertificate(notACertificate);
    service.addServerCertificate(QString());
    // The list has two rows, so 2 is the first index past the end. Together with -1 on the next
    // call both limits are covered.
    service.removeServerCertificate(2);
    service.reloadServerCertificate(-1);
    // The spy has counted since before the first certificate was added, so four errors for four
    // refusals also shows that adding the DER file raised none.
    QCOMPARE(errors.count(), 4);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Le certificat n'est pas valide"));
    QCOMPARE(errors.at(1).at(0).toString(), QStringLiteral("Chemin de fichier vide"));
    QCOMPARE(errors.at(2).at(0).toString(), QStringLiteral("Index de certificat invalide"));
    QCOMPARE(errors.at(3).at(0).toString(), QStringLiteral("Index de certificat invalide"));

    // A file of the folder is deleted with its row; a file elsewhere only loses its row.
    service.removeServerCertificate(0);
    QVERIFY(!QFile::exists(copied));
    QCOMPARE(service.getServerCertificates()->length(), 1);
    TestService again(QStringLiteral("config_syslog_client.json"), QStringLiteral("syslog"));
    QCOMPARE(again.getServerCertificates()->length(), 1); // foreign.der, loaded from the folder
    const QString outside = m_certificatesDir.path() + QStringLiteral("/outside.pem");
    QVERIFY(QFile::copy(m_certificates->caCertificatePath(), outside));
    // Appended to the list directly, because addServerCertificate() would copy the file into the
    // folder and the case of a file outside could not arise.
    again.getServerCertificates()->append(DCertificateData::create(outside));
    // Row 0 is foreign.der from the folder, so the file outside is row 1.
    again.removeServerCertificate(1);
    QVERIFY(QFile::exists(outside));
    QCOMPARE(again.getServerCertificates()->length(), 1);
}

void TestBeServiceBase::certificateAlreadyInTheFolderIsKept()
{
    TestService service(QStringLiteral("config_syslog_client.json"), QStringLiteral("syslog"));
    service.addServerCertificate(m_certificates->caCertificatePath());
    const QString inFolder = service.getServerCertificates()->m_items.at(0)->getFilePath();
    QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
    // Source and target of the copy are the same file here. Clearing the target before copying
    // would destroy the certificate, so the content is compared afterwards.
    service.addServerCertificate(inFolder);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(readAll(inFolder), readAll(m_certificates->caCertificatePath()));
}

void TestBeServiceBase::packageSelection_data()
{
    // The rows hold a word instead of a path, since the paths lie in temporary folders and are
    // chosen by the test function.
    QTest::addColumn<QString>("source"); // "" empty, "missing", "folder", "package"
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "" << "Chemin de fichier P12 vide";
    QTest::newRow("missing") << "missing" << "Le fichier P12 n'existe pas";
    QTest::newRow("folder") << "folder" << "Le chemin ne pointe pas vers un fichier";
    QTest::newRow("package") << "package" << "";
}

void TestBeServiceBase::packageSelection()
{
    QFETCH(QString, source);
    QFETCH(QString, error);
    QString path;
    if (source == QLatin1String("missing"))
        path = m_certificatesDir.path() + QStringLiteral("/nothing.p12");
    else if (source == QLatin1String("folder"))
        path = m_certificatesDir.path();
    else if (source == QLatin1String("package"))
        path = m_certificates->client().p12Path;

    TestService service(QStringLiteral("config_api_client.json"), QStringLiteral("api_client"));
    QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
    QSignalSpy names(&service, &BeServiceBase::p12FilePathChanged);
    service.selectP12File(path);
    if (!error.isEmpty()) {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), error);
        // A refused selection must leave the package name empty, so a later save cannot store a
        // path that does not work.
        QCOMPARE(service.getP12FileName(), QString());
        return;
    }
    QCOMPARE(errors.count(), 0);
    QCOMPARE(names.count(), 1);
    const QString copied = certificatesFolder(QStringLiteral("api_client")) + '/' + QFileInfo(path).fileName();
    QCOMPARE(service.getP12FilePath(), copied);
    QCOMPARE(readAll(copied), readAll(path));
    // The package contains a private key, so neither group nor others may read the copy, whatever
    // the permissions of the source.
    QCOMPARE(QFileInfo(copied).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    service.selectP12File(path); // the same name again: no change
    QCOMPARE(names.count(), 1);
}

void TestBeServiceBase::packageAlreadyInTheFolderIsKept()
{
    TestService service(QStringLiteral("config_api_client.json"), QStringLiteral("api_client"));
    service.selectP12File(m_certificates->client().p12Path);
    const QString inFolder = service.getP12FilePath();
    const QByteArray bytes = readAll(inFolder);
    // readAll() also returns nothing for a missing file. Without this check a lost package would
    // compare equal to itself at the end.
    QVERIFY(!bytes.isEmpty());
    QSignalSpy errors(&service, &BeServiceBase::errorOccurred);
    service.selectP12File(inFolder);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(readAll(inFolder), bytes);
}

void TestBeServiceBase::tcpConnectionTest_data()
{
    QTest::addColumn<QString>("peer"); // "keeps", "closes", "none"
    QTest::addColumn<bool>("success");
    // An empty message means that the wording is left open, but some reason must still be given.
    QTest::addColumn<QString>("message");
    QTest::newRow("server keeps the connection") << "keeps" << true << "TCP connection OK (no encryption)";
    // Whether the client first reports the closing as an error or as a
    // disconnection, the test fails with a reason and never succeeds.
    QTest::newRow("server closes at once") << "closes" << false << "";
    QTest::newRow("closed port") << "none" << false << "";
}

void TestBeServiceBase::tcpConnectionTest()
{
    QFETCH(QString, peer);
    QTcpServer server;
    // No port is named, so the system picks a free one and test runs side by side do not collide.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Read before the server may be closed below, because a closed server reports port 0.
    const quint16 port = server.serverPort();
    QList<QTcpSocket *> accepted;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // The peer accepts and then hangs up, so the client sees a connection that succeeds
            // and is lost shortly after. A verdict given at the moment of connecting would wrongly
            // be a success.
            if (peer == QLatin1String("closes"))
                socket->disconnectFromHost();
            accepted.append(socket);
        }
    });
    // Closing the listener leaves a port that was free a moment ago and now has nobody listening.
    if (peer == QLatin1String("none"))
        server.close();

    TestService service(QStringLiteral("config_syslog_client.json"));
    service.setTlsMode(BeServiceBase::NoTls);
    service.setServerAddress(QStringLiteral("127.0.0.1"));
    service.setPort(port);
    QSignalSpy results(&service, &BeServiceBase::connectionTestResult);
    QSignalSpy running(&service, &BeServiceBase::testRunningChanged);
    service.testConnection();
    // The call returns while the test is still under way. The wait that follows runs the event
    // loop, which serves the client and the server in this same thread.
    QVERIFY(service.isTestRunning());
    QVERIFY(results.wait(15000));
    QCOMPARE(results.count(), 1);
    QVERIFY(!service.isTestRunning());
    // One signal for the start and one for the end, so a page bound to the running state is
    // released after failures too.
    QCOMPARE(running.count(), 2);
    QTEST(results.at(0).at(0).toBool(), "success");
    QFETCH(QString, message);
    if (message.isEmpty())
        QVERIFY(!results.at(0).at(1).toString().isEmpty());
    else
        QCOMPARE(results.at(0).at(1).toString(), message);
    if (peer == QLatin1String("keeps")) {
        // The test client goes away after the result.
        QCOMPARE(accepted.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.first()->state(), QAbstractSocket::UnconnectedState, 10000);
    }
}

void TestBeServiceBase::secondTestCallStartsOneTest()
{
    QTcpServer server;
    // Nobody fetches the connection here. The listening server accepts it on its own, which is
    // enough for the client to call the test a success.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TestService service(QStringLiteral("config_syslog_client.json"));
    service.setTlsMode(BeServiceBase::NoTls);
    service.setServerAddress(QStringLiteral("127.0.0.1"));
    service.setPort(server.serverPort());
    QSignalSpy results(&service, &BeServiceBase::connectionTestResult);
    service.testConnection();
    // Made while the first test is still running, so it has to be dropped rather than queued or
    // started beside it.
    service.testConnection();
    QVERIFY(results.wait(15000));
    QCOMPARE(results.at(0).at(0).toBool(), true);
    // The stabilising wait of a second test would have ended by now.
    QVERIFY(!results.wait(2500));
    QCOMPARE(results.count(), 1);
}

void TestBeServiceBase::tlsConnectionTest_data()
{
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<bool>("foreignServer");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("TLS to a server of the station CA") << 1 << false << true << "TLS connection successful";
    QTest::newRow("mutual TLS") << 2 << false << true << "mTLS connection established (client certificate sent)";
    // The client is given the station CA and meets a server signed by another one. The message is
    // left open, since its wording may come from the TLS library.
    QTest::newRow("server of a foreign CA is refused") << 1 << true << false << "";
}

void TestBeServiceBase::tlsConnectionTest()
{
    QFETCH(int, tlsMode);
    QFETCH(bool, foreignServer);
    QSslConfiguration configuration = m_certificates->configuration(
        foreignServer ? m_certificates->foreignServer() : m_certificates->server());
    // In mode 2 the listener demands a client certificate and checks it, so the handshake fails if
    // the service sends none. In mode 1 it does not ask.
    configuration.setPeerVerifyMode(tlsMode == 2 ? QSslSocket::VerifyPeer : QSslSocket::VerifyNone);
    TlsListener listener(configuration);
    QVERIFY(listener.listen(QHostAddress::LocalHost));

    TestService service(QStringLiteral("config_syslog_client.json"), QStringLiteral("syslog"));
    service.setCustomizeService(true);
    service.setTlsMode(tlsMode);
    service.setServerAddress(QStringLiteral("127.0.0.1"));
    service.setPort(listener.serverPort());
    // This certificate is what the server is checked against, so it has to be in the list before
    // the test starts.
    service.addServerCertificate(m_certificates->caCertificatePath());
    if (tlsMode == 2) {
        service.selectP12File(m_certificates->client().p12Path);
        service.setP12Password(m_certificates->client().p12Password);
    }
    QSignalSpy results(&service, &BeServiceBase::connectionTestResult);
    service.testConnection();
    QVERIFY(results.wait(20000));
    QCOMPARE(results.count(), 1);
    QTEST(results.at(0).at(0).toBool(), "success");
    QFETCH(QString, message);
    if (!message.isEmpty())
        QCOMPARE(results.at(0).at(1).toString(), message);
    QFETCH(bool, success);
    // Compares the verdict with what the server saw. A success needs a completed handshake, and a
    // refusal must have stopped it before the server counted it as encrypted.
    QCOMPARE(listener.encrypted > 0, success);
}

void TestBeServiceBase::apiSslConfiguration()
{
    TestApi api(QStringLiteral("config_api_client.json"), QStringLiteral("api_client"));
    api.setCustomizeService(true);
    api.setTlsMode(BeServiceBase::ClientAndServer);
    api.addServerCertificate(m_certificates->caCertificatePath());
    api.selectP12File(m_certificates->client().p12Path);
    api.setP12Password(m_certificates->client().p12Password);

    // Starts after the package is set up, so the log checks below concern the building of the TLS
    // configuration alone.
    StationTest::LogCapture log;
    const QSslConfiguration custom = api.getSslConfiguration(DCertificateManager::ClientRole);
    QVERIFY(!custom.isNull());
    QVERIFY(!custom.localCertificate().isNull());
    // The common name identifies the certificate as the one from the selected package, not just as
    // some certificate.
    QCOMPARE(custom.localCertificate().subjectInfo(QSslCertificate::CommonName),
        QStringList { QStringLiteral("station-client") });
    QVERIFY(custom.caCertificates().contains(m_certificates->caCertificates().first()));
    QVERIFY(log.contains(QStringLiteral("custom mode")));
    QVERIFY(!log.contains(m_certificates->client().p12Password));

    // Without a package name nothing of a package is handed on.
    api.setP12FilePath(QString());
    const QSslConfiguration withoutPackage = api.getSslConfiguration(DCertificateManager::ClientRole);
    // A null local certificate shows that the package used a moment ago is not remembered from the
    // previous call.
    QVERIFY(withoutPackage.localCertificate().isNull());

    // Not customised: the service's folder and package play no part.
    api.selectP12File(m_certificates->client().p12Path);
    api.setCustomizeService(false);
    const QSslConfiguration builtIn = api.getSslConfiguration(DCertificateManager::ClientRole);
    // Only the difference is checked, so this holds both when the built-in configuration has
    // another certificate and when it has none.
    QVERIFY(builtIn.localCertificate() != custom.localCertificate());
}

// The test class with Q_OBJECT is defined in this source and not in a header, so the output of moc
// has to be included below for its slots to be found and linked.
QTEST_MAIN(TestBeServiceBase)
#include "tst_be_service_base.moc"
