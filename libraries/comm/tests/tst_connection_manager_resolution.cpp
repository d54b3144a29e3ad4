/*
 * Checks how DConnectionManager merges built-in service metadata with a JSON file per service into
 * one resolved map. The manager is a single instance shared by the whole run, so what one test
 * sets on it stays until something sets it again. One-time setup points the station's certificates
 * directory at a temporary folder and only then asks for the manager; before each test or data row
 * a fresh base path is made and handed to it. A typical test writes a service file, resolves the
 * service, and compares the map with the shortcuts for port and HTTPS. Several tests also capture
 * the log, because which message appears, and how often, is part of the expected behaviour.
 */
#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>
#include <comm/d_password_crypto.h>

#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

using StationTest::LogCapture;

/*!
 * How the connection manager turns a service name into its configuration:
 * the built-in metadata, the service's file in a temporary base path
 * "<tmp>/services", and what is derived from both.
 */
class TestConnectionManagerResolution : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and init() again before each test and each
    // data row.
    void initTestCase();
    void init();

    // The slots run in the order of declaration. One whose name ends in _data is not a test
    // itself: it supplies the rows for the slot of the same name without the suffix.
    void metadataOfTheFourServices();
    void apiServerWithoutFile();
    void disabledServiceResolvesToItsNameAlone();
    void fileValuesCountOnlyWhenCustomised_data();
    void fileValuesCountOnlyWhenCustomised();
    void certificateContainer_data();
    void certificateContainer();
    void scrambledPasswordResolvesToThePlainOne();
    void passwordStoredInClearIsNotPassedOn();
    void allowSelfSigned_data();
    void allowSelfSigned();
    void metadataDefaultsComeBeforeTheFilesOtherKeys();
    void namedFileIsReadWhenItExists();
    void unreadableFiles_data();
    void unreadableFiles();
    void withoutBasePath();
    void certificatesFolderIsThePagesOne();
    void validation_data();
    void validation();
    void resolutionOnSeveralThreads();

private:
    //! Writes \a json as the file of \a serviceName in the base path.
    void writeServiceFile(const QString &serviceName, const QByteArray &json);
    // Gives the folder the tests expect, worked out here and not asked of the manager, so that the
    // two can be compared.
    QString certificatesFolder(const QString &serviceName) const;

    // Lives as long as the test object, because the station's setting refers to it throughout the
    // run.
    QTemporaryDir m_certificatesDir;
    // Replaced before each test; the replaced directory is deleted with the files in it.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_base;
    // Points to the shared instance and is not owned here, so it is never deleted.
    DConnectionManager *m_manager = nullptr;
};

// Sets up the certificates directory first, then creates the manager under contention. The later
// tests rely on both.
void TestConnectionManagerResolution::initTestCase()
{
    QVERIFY(m_certificatesDir.isValid());
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path()));
    // The certificate manager belongs to the main thread, which asks first.
    QVERIFY(DCertificateManager::instance());

    // The first request for the connection manager comes from several
    // threads at once: each gets the one manager, which belongs to the
    // main thread whichever thread made it.
    DConnectionManager *seen[8] = {};
    // Starts at zero, so each thread blocks in acquire() until all eight exist. That makes the
    // first calls to instance() overlap as closely as possible.
    QSemaphore start;
    std::vector<std::thread> threads;
    for (DConnectionManager *&slot : seen) {
        // The captured slot refers to an array element, not to the loop variable, so each thread
        // writes its own element and no lock is needed.
        threads.emplace_back([&start, &slot] {
            start.acquire();
            slot = DConnectionManager::instance();
        });
    }
    // Eight permits at once, one for each waiting thread.
    start.release(int(std::size(seen)));
    // All joins come before the first check: a failing QVERIFY returns from the method, and
    // destroying a std::thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY(seen[0]);
    for (DConnectionManager *manager : seen)
        QCOMPARE(manager, seen[0]);
    QCOMPARE(DConnectionManager::instance(), seen[0]);
    // An object made on a worker would otherwise belong to that worker, which has already finished
    // here, and queued calls to it would not be delivered.
    QCOMPARE(seen[0]->thread(), QCoreApplication::instance()->thread());
}

// Gives each test an empty base path. This also undoes what an earlier test left in the shared
// manager, such as the empty path of withoutBasePath() or a path whose temporary directory is
// gone.
void TestConnectionManagerResolution::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // A sub-folder and not the root itself, so that tests can put things beside the base path,
    // such as a named file or the fallback "certificates" folder.
    m_base = m_root->filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(m_base));
    m_manager = DConnectionManager::instance();
    QVERIFY(m_manager);
    m_manager->setConfigurationBasePath(m_base);
}

// The name is built as the manager looks it up: "api_server" becomes "config_api_server.json". An
// existing file is replaced. A failed check leaves only this helper; the calling test goes on but
// is recorded as failed. The file is closed, and so flushed, when the method ends.
void TestConnectionManagerResolution::writeServiceFile(const QString &serviceName, const QByteArray &json)
{
    QFile file(QDir(m_base).filePath(QStringLiteral("config_%1.json").arg(serviceName)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(json), qint64(json.size()));
}

// Two services use a shorter folder name than their own: "syslog_client" gives "syslog" and
// "mqtt_client" gives "mqtt". Any other name is used as it stands.
QString TestConnectionManagerResolution::certificatesFolder(const QString &serviceName) const
{
    // The folder the service page lists and copies into, below the station's certificates directory.
    const QString folder = serviceName == QLatin1String("syslog_client") ? QStringLiteral("syslog")
        : serviceName == QLatin1String("mqtt_client")                    ? QStringLiteral("mqtt")
                                                                          : serviceName;
    return QDir(m_certificatesDir.path()).filePath(folder);
}

// Reads the embedded metadata independently of the manager and requires the same objects back. An
// unknown service gives an empty object.
void TestConnectionManagerResolution::metadataOfTheFourServices()
{
    QFile resource(QString::fromLatin1(DConnectionManager::c_servicesMetadataResource));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(resource.readAll()).object();
    // QJsonObject returns its keys sorted, so the expected list has to be in alphabetical order. A
    // service added to the metadata fails here until it is listed.
    QCOMPARE(document.keys(), (QStringList{"api_client", "api_server", "mqtt_client", "syslog_client"}));

    for (const QString &service : document.keys())
        QCOMPARE(m_manager->getServiceMetadata(service), document.value(service).toObject());
    QCOMPARE(m_manager->getServiceMetadata(QStringLiteral("api_server")).value("role").toString(),
             QStringLiteral("server"));
    QVERIFY(m_manager->getServiceMetadata(QStringLiteral("ftp_client")).isEmpty());
}

// Without a file the metadata defaults make up the result. The whole map is compared, so an extra
// key fails as well: although tlsMode is 2, neither a container path nor a password may appear.
void TestConnectionManagerResolution::apiServerWithoutFile()
{
    const QVariantMap resolved = m_manager->resolveConfiguration(QStringLiteral("api_server"));
    const QVariantMap expected{{"serviceName", "api_server"},
                               {"enabled", true},
                               {"customizeService", false},
                               {"certificatesPath", certificatesFolder(QStringLiteral("api_server"))},
                               {"tlsMode", 2},
                               {"port", 8080},
                               {"allowSelfSigned", false}};
    QCOMPARE(resolved, expected);
    QCOMPARE(m_manager->servicePort(QStringLiteral("api_server")), quint16(8080));
    QVERIFY(m_manager->serviceUsesHttps(QStringLiteral("api_server")));
}

// Being disabled outranks customisation. The file asks for port 1884 and TLS, yet the map holds
// two keys, the port is reported as 0 and HTTPS as off.
void TestConnectionManagerResolution::disabledServiceResolvesToItsNameAlone()
{
    writeServiceFile(QStringLiteral("mqtt_client"),
                     R"({"enabled": false, "customizeService": true, "port": 1884, "tlsMode": 1})");
    QCOMPARE(m_manager->resolveConfiguration(QStringLiteral("mqtt_client")),
             (QVariantMap{{"serviceName", "mqtt_client"}, {"enabled", false}}));
    QCOMPARE(m_manager->servicePort(QStringLiteral("mqtt_client")), quint16(0));
    QVERIFY(!m_manager->serviceUsesHttps(QStringLiteral("mqtt_client")));
}

void TestConnectionManagerResolution::fileValuesCountOnlyWhenCustomised_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<QVariant>("serverAddress"); // invalid: the key is absent

    // The same file values in two rows, with only customizeService changed: port 9000 is ignored
    // and 8080 stays when it is false, while 9000 and TLS mode 0 win when it is true.
    QTest::newRow("api_server, not customised") << "api_server"
                                                << QByteArray(R"({"customizeService": false, "port": 9000, "tlsMode": 0})")
                                                << 8080 << 2 << QVariant();
    QTest::newRow("api_server, customised") << "api_server"
                                            << QByteArray(R"({"customizeService": true, "port": 9000, "tlsMode": 0})")
                                            << 9000 << 0 << QVariant();
    // Customising alone changes nothing: a key the file leaves out keeps its metadata default.
    QTest::newRow("api_server, customised, no values") << "api_server" << QByteArray(R"({"customizeService": true})")
                                                       << 8080 << 2 << QVariant();
    // A file without the customizeService key counts as not customised. The address key is still
    // present, with an empty string, which is not the same as the invalid variant of the
    // api_server rows.
    QTest::newRow("syslog, not customised") << "syslog_client"
                                            << QByteArray(R"({"port": 6514, "serverAddress": "10.0.0.9"})") << 514 << 1
                                            << QVariant(QString());
    QTest::newRow("syslog, customised")
        << "syslog_client" << QByteArray(R"({"customizeService": true, "port": 6514, "serverAddress": "10.0.0.9"})")
        << 6514 << 1 << QVariant(QStringLiteral("10.0.0.9"));
}

// Runs each row through the full map and through the two shortcuts, which must agree with it.
void TestConnectionManagerResolution::fileValuesCountOnlyWhenCustomised()
{
    QFETCH(QString, service);
    QFETCH(QByteArray, file);
    QFETCH(int, port);
    QFETCH(int, tlsMode);
    QFETCH(QVariant, serverAddress);

    writeServiceFile(service, file);
    const QVariantMap resolved = m_manager->resolveConfiguration(service);
    QCOMPARE(resolved.value("port"), QVariant(port));
    QCOMPARE(resolved.value("tlsMode"), QVariant(tlsMode));
    // value() returns an invalid QVariant for an absent key, so this one comparison covers both an
    // expected address and an expected absence.
    QCOMPARE(resolved.value("serverAddress"), serverAddress);
    QCOMPARE(m_manager->servicePort(service), quint16(port));
    // Any mode other than 0 counts as HTTPS, whatever the service: the syslog_client rows expect
    // true with mode 1.
    QCOMPARE(m_manager->serviceUsesHttps(service), tlsMode != 0);
}

// Whether the container is resolved depends on the role as well as the mode. In mode 1 the server
// already presents a certificate and gets its container, while api_client gets one only in mode 2.
// In mode 0 nobody does.
void TestConnectionManagerResolution::certificateContainer_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<QString>("p12FilePath"); // as in the file
    QTest::addColumn<QString>("expectedPath"); // empty: neither container key is resolved

    // Built from the temporary directory so that it is absolute on each platform, and cleaned
    // because the test cleans the resolved path before comparing.
    const QString absolute = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/elsewhere/own.p12"));
    QTest::newRow("syslog, no TLS") << "syslog_client" << 0 << "client.p12" << QString();
    QTest::newRow("api_client, TLS") << "api_client" << 1 << "client.p12" << QString();
    QTest::newRow("api_client, mutual TLS") << "api_client" << 2 << "client.p12" << "api_client/client.p12";
    // A relative path is joined to the service's certificates folder with its sub-folder kept,
    // whereas the absolute path in the next row is taken unchanged.
    QTest::newRow("api_client, mutual TLS, sub-folder") << "api_client" << 2 << "own/client.p12"
                                                        << "api_client/own/client.p12";
    QTest::newRow("api_client, mutual TLS, absolute") << "api_client" << 2 << absolute << absolute;
    QTest::newRow("api_server, TLS") << "api_server" << 1 << "server.p12" << "api_server/server.p12";
    QTest::newRow("api_server, no TLS") << "api_server" << 0 << "server.p12" << QString();
}

void TestConnectionManagerResolution::certificateContainer()
{
    QFETCH(QString, service);
    QFETCH(int, tlsMode);
    QFETCH(QString, p12FilePath);
    QFETCH(QString, expectedPath);

    // The password goes into the file scrambled, as the manager expects to find it; stored in
    // clear it would not be resolved.
    QVariantMap file{{"customizeService", true},
                     {"tlsMode", tlsMode},
                     {"serverAddress", "plant.example"},
                     {"p12FilePath", p12FilePath},
                     {"p12Password", DPasswordCrypto::encrypt(QStringLiteral("secret"))}};
    writeServiceFile(service, QJsonDocument::fromVariant(file).toJson());
    const QVariantMap resolved = m_manager->resolveConfiguration(service);

    if (expectedPath.isEmpty()) {
        // The file's raw values never take the place of resolved ones.
        QVERIFY(!resolved.contains("p12FilePath"));
        QVERIFY(!resolved.contains("p12Password"));
    } else {
        // The relative paths in the rows start at the certificates directory:
        // "api_client/client.p12" is expected at "<certificates directory>/api_client/client.p12".
        const QString expected = QDir::isAbsolutePath(expectedPath)
            ? expectedPath
            : QDir(m_certificatesDir.path()).filePath(expectedPath);
        QCOMPARE(QDir::cleanPath(resolved.value("p12FilePath").toString()), expected);
        QCOMPARE(resolved.value("p12Password").toString(), QStringLiteral("secret"));
    }
    // Dropping the container must not drop the other customised values: the syslog row has no TLS
    // but keeps its server address.
    if (service == QLatin1String("syslog_client"))
        QCOMPARE(resolved.value("serverAddress").toString(), QStringLiteral("plant.example"));
    QCOMPARE(resolved.value("certificatesPath").toString(), certificatesFolder(service));
}

// Takes a password through scrambling, the JSON file and resolution. The text has umlauts and a
// euro sign, which Latin-1 cannot hold, so a narrow encoding on the way would show. No tlsMode is
// written: the default of 2 is enough for the container to be resolved.
void TestConnectionManagerResolution::scrambledPasswordResolvesToThePlainOne()
{
    const QString password = QStringLiteral("pässwörd€");
    const QString scrambled = DPasswordCrypto::encrypt(password);
    QVERIFY(!scrambled.isEmpty());
    // Without this, an encrypt() that returned its input could let the comparison below succeed
    // with nothing unscrambled.
    QVERIFY(scrambled != password);
    writeServiceFile(QStringLiteral("api_server"),
                     QJsonDocument::fromVariant(QVariantMap{{"customizeService", true},
                                                            {"p12FilePath", "server.p12"},
                                                            {"p12Password", scrambled}})
                         .toJson());
    // Created before the resolution so that its messages are captured; the password must not be
    // among them.
    LogCapture log;
    QCOMPARE(m_manager->resolveConfiguration(QStringLiteral("api_server")).value("p12Password").toString(), password);
    QCOMPARE(log.count(password), 0);
}

// A password that cannot be unscrambled is left out and replaced by a marker, while the container
// path is still resolved. One log line reports it, and the stored text must not show up in the
// log.
void TestConnectionManagerResolution::passwordStoredInClearIsNotPassedOn()
{
    writeServiceFile(QStringLiteral("api_server"),
                     R"({"customizeService": true, "p12FilePath": "server.p12", "p12Password": "in-clear"})");
    LogCapture log;
    const QVariantMap resolved = m_manager->resolveConfiguration(QStringLiteral("api_server"));
    QVERIFY(!resolved.contains("p12Password"));
    // Marked, so that the server says why it serves nothing.
    QVERIFY(resolved.value("p12PasswordUnreadable").toBool());
    QCOMPARE(resolved.value("p12FilePath").toString(), certificatesFolder(QStringLiteral("api_server")) + "/server.p12");
    QCOMPARE(log.count(QStringLiteral("DConnectionManager: Cannot unscramble the container password of service")), 1);
    QCOMPARE(log.count(QStringLiteral("in-clear")), 0);
}

// The result is true only when three things hold together: the service is customised, its TLS mode
// is not 0 and the file says true. Each of the other rows breaks at least one of them.
void TestConnectionManagerResolution::allowSelfSigned_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("expected");

    QTest::newRow("not customised, file says true") << "api_server"
                                                    << QByteArray(R"({"allowSelfSigned": true})") << false;
    // The row does write a file, but one holding an empty object, so the defaults apply.
    QTest::newRow("not customised, no file") << "api_client" << QByteArray("{}") << false;
    QTest::newRow("customised TLS, file says true")
        << "api_server" << QByteArray(R"({"customizeService": true, "allowSelfSigned": true})") << true;
    QTest::newRow("customised TLS, file says false")
        << "api_client" << QByteArray(R"({"customizeService": true, "allowSelfSigned": false})") << false;
    QTest::newRow("customised TLS, file silent") << "syslog_client" << QByteArray(R"({"customizeService": true})")
                                                 << false;
    // The file's true does not count here because tlsMode 0 switches TLS off.
    QTest::newRow("customised without TLS, file says true")
        << "api_server" << QByteArray(R"({"customizeService": true, "tlsMode": 0, "allowSelfSigned": true})") << false;
}

void TestConnectionManagerResolution::allowSelfSigned()
{
    QFETCH(QString, service);
    QFETCH(QByteArray, file);
    QFETCH(bool, expected);

    writeServiceFile(service, file);
    const QVariantMap resolved = m_manager->resolveConfiguration(service);
    // Checked separately because toBool() on an absent key is also false and would hide that the
    // key is missing.
    QVERIFY(resolved.contains("allowSelfSigned"));
    QCOMPARE(resolved.value("allowSelfSigned").toBool(), expected);
}

// A key with a resolved value is not overwritten by the file's raw one, even when customised:
// protocol stays "udp" despite the 1 in the file, and "/x" does not replace the certificates
// folder. A key without such a value, here facility, is carried over from the file.
void TestConnectionManagerResolution::metadataDefaultsComeBeforeTheFilesOtherKeys()
{
    writeServiceFile(QStringLiteral("syslog_client"),
                     R"({"customizeService": true, "protocol": 1, "facility": "local3", "certificatesPath": "/x"})");
    const QVariantMap resolved = m_manager->resolveConfiguration(QStringLiteral("syslog_client"));
    QCOMPARE(resolved.value("protocol").toString(), QStringLiteral("udp"));
    QCOMPARE(resolved.value("facility").toString(), QStringLiteral("local3"));
    QCOMPARE(resolved.value("certificatesPath").toString(), certificatesFolder(QStringLiteral("syslog_client")));
}

// A file given by path takes precedence over the service's own. The two use different ports, 9443
// and 8443, so each result shows which file was read.
void TestConnectionManagerResolution::namedFileIsReadWhenItExists()
{
    writeServiceFile(QStringLiteral("api_client"), R"({"customizeService": true, "port": 8443})");
    // Lies outside the "services" folder, so it can be found only through the path passed in.
    const QString own = m_root->filePath(QStringLiteral("information_server_api.json"));
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"customizeService": true, "port": 9443, "tlsMode": 0})");
    // Closing flushes the buffered text; the manager opens the file by itself right after.
    file.close();

    QCOMPARE(m_manager->readConfigurationFile(QStringLiteral("api_client"), own).value("port").toInt(), 9443);
    QCOMPARE(m_manager->servicePort(QStringLiteral("api_client"), own), quint16(9443));
    QVERIFY(!m_manager->serviceUsesHttps(QStringLiteral("api_client"), own));
    // A named file that does not exist falls back to the service's own.
    const QString missing = m_root->filePath(QStringLiteral("missing.json"));
    QCOMPARE(m_manager->servicePort(QStringLiteral("api_client"), missing), quint16(8443));
    // True again, because the service's own file sets no tlsMode and the default applies, unlike
    // the named file with its mode 0.
    QVERIFY(m_manager->serviceUsesHttps(QStringLiteral("api_client"), missing));
    // So does a folder: it exists, but it is no file.
    QCOMPARE(m_manager->readConfigurationFile(QStringLiteral("api_client"), m_root->path()).value("port").toInt(), 8443);
    QCOMPARE(m_manager->servicePort(QStringLiteral("api_client"), m_root->path()), quint16(8443));
}

// The array row is valid JSON, but its top level is not an object, so it is handled like the text
// that is cut off.
void TestConnectionManagerResolution::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("readLine"); // empty: read silently
    QTest::addColumn<QString>("loadLine");

    // A file that does not parse is moved aside at its first read: the next finds none.
    QTest::newRow("array") << QByteArray(R"([{"customizeService": true, "port": 9000}])")
                           << "DConnectionManager: Invalid JSON in"
                           << "DConnectionManager: Cannot open configuration file";
    QTest::newRow("broken") << QByteArray(R"({"customizeService": true, "port": )")
                            << "DConnectionManager: Invalid JSON in"
                            << "DConnectionManager: Cannot open configuration file";
    QTest::newRow("missing") << QByteArray() << QString() << "DConnectionManager: Cannot open configuration file";
}

// Follows one file through three calls: the read, which sets bad content aside; the resolution,
// which then uses defaults; and the load, which finds no file and reports that as critical. For a
// missing file only the load says anything.
void TestConnectionManagerResolution::unreadableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, readLine);
    QFETCH(QString, loadLine);

    if (!content.isEmpty())
        writeServiceFile(QStringLiteral("api_server"), content);
    const QString path = QDir(m_base).filePath(QStringLiteral("config_api_server.json"));

    LogCapture log;
    QVERIFY(m_manager->readConfigurationFile(QStringLiteral("api_server")).isEmpty());
    if (readLine.isEmpty()) {
        QCOMPARE(log.count(QStringLiteral("DConnectionManager")), 0);
    } else {
        QCOMPARE(log.count(readLine), 1);
        QCOMPARE(log.linesContaining(readLine).first().text.contains(path), true);
        // Kept aside as it was, never read as empty and written over.
        const QStringList kept = QDir(m_base).entryList({ QStringLiteral("config_api_server.json.broken-*") }, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile copy(QDir(m_base).filePath(kept.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
    }
    // Resolution goes on as if there were no file.
    QCOMPARE(m_manager->servicePort(QStringLiteral("api_server")), quint16(8080));

    // Discards the messages of the read and the resolution, so that the counts below cover the
    // load alone.
    log.clear();
    QVERIFY(m_manager->loadConfigurationFile(QStringLiteral("api_server")).isEmpty());
    QCOMPARE(log.count(loadLine), 1);
    QVERIFY(log.linesContaining(loadLine).first().text.contains(path));
    QCOMPARE(log.linesContaining(loadLine).first().type, QtCriticalMsg);
}

// With an empty base path the two ways of reading differ: loading refuses and logs it, while
// resolving looks for "config_api_server.json" in the current directory and finds port 9001.
void TestConnectionManagerResolution::withoutBasePath()
{
    // The current directory stands in for a base path not yet set.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_base));
    writeServiceFile(QStringLiteral("api_server"), R"({"customizeService": true, "port": 9001})");
    m_manager->setConfigurationBasePath(QString());
    QCOMPARE(m_manager->configurationBasePath(), QString());

    LogCapture log;
    QVERIFY(m_manager->loadConfigurationFile(QStringLiteral("api_server")).isEmpty());
    QCOMPARE(log.count(QStringLiteral("DConnectionManager: Configuration base path not set")), 1);
    const QVariantMap resolved = m_manager->resolveConfiguration(QStringLiteral("api_server"));
    // The current directory is process-wide and lies inside a temporary folder that is soon
    // removed, so it is put back before the resolved values are checked, as a failed check leaves
    // the method at once.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(resolved.value("port").toInt(), 9001);
    QCOMPARE(resolved.value("certificatesPath").toString(), certificatesFolder(QStringLiteral("api_server")));
    // Creating a client gives null and one log line while the base path is unset, even though
    // resolving the same service has just worked.
    QVERIFY(!m_manager->createClient(QStringLiteral("api_server")));
    QCOMPARE(log.count(QStringLiteral("DConnectionManager::createClient: Failed to load configuration for")), 1);
}

void TestConnectionManagerResolution::certificatesFolderIsThePagesOne()
{
    // One folder for the page and the service: "<certificatesDirPath>/<the page's folder>".
    const QStringList services { QStringLiteral("api_server"), QStringLiteral("api_client"),
                                 QStringLiteral("syslog_client"), QStringLiteral("mqtt_client") };
    // Matches the list above by position: services.at(2), "syslog_client", belongs to
    // folders.at(2), "syslog". Both lists must keep the same order and length.
    const QStringList folders { QStringLiteral("api_server"), QStringLiteral("api_client"), QStringLiteral("syslog"),
                                QStringLiteral("mqtt") };
    for (int i = 0; i < services.size(); ++i) {
        QCOMPARE(m_manager->resolveConfiguration(services.at(i)).value("certificatesPath").toString(),
                 QDir(m_certificatesDir.path()).filePath(folders.at(i)));
        QCOMPARE(m_manager->getServiceMetadata(services.at(i)).value(QStringLiteral("certificatesFolder")).toString(),
                 folders.at(i));
    }
    // Without a certificates directory, beside the configuration folder as before.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), QString()));
    const QString resolved = m_manager->resolveConfiguration(QStringLiteral("api_server")).value("certificatesPath").toString();
    // Restored before the comparison, since a failure there would return and leave the later tests
    // without a certificates directory.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path()));
    // The base path is "<root>/services", so the fallback is its sibling "<root>/certificates"
    // with the service's folder below it.
    QCOMPARE(resolved, m_root->filePath(QStringLiteral("certificates/api_server")));
}

// Codes map to protocols as the rows show: 0 is udp and 1 is tcp. An unknown code such as 7 is
// taken as udp and refused for mqtt_client, while a negative code passes like a missing one. An
// unknown service is invalid, but without a message.
void TestConnectionManagerResolution::validation_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("refusedProtocol"); // empty: no message at all

    QTest::newRow("mqtt over udp") << "mqtt_client" << QVariantMap{{"protocol", 0}} << false << "udp";
    QTest::newRow("mqtt, code 7 is udp") << "mqtt_client" << QVariantMap{{"protocol", 7}} << false << "udp";
    QTest::newRow("mqtt without protocol") << "mqtt_client" << QVariantMap{} << true << QString();
    QTest::newRow("mqtt, negative code") << "mqtt_client" << QVariantMap{{"protocol", -1}} << true << QString();
    QTest::newRow("mqtt over tcp") << "mqtt_client" << QVariantMap{{"protocol", 1}} << true << QString();
    QTest::newRow("syslog over udp") << "syslog_client" << QVariantMap{{"protocol", 0}} << true << QString();
    QTest::newRow("syslog over tcp") << "syslog_client" << QVariantMap{{"protocol", 1}} << true << QString();
    QTest::newRow("unknown service") << "ftp_client" << QVariantMap{{"protocol", 1}} << false << QString();
}

void TestConnectionManagerResolution::validation()
{
    QFETCH(QString, service);
    QFETCH(QVariantMap, map);
    QFETCH(bool, valid);
    QFETCH(QString, refusedProtocol);

    LogCapture log;
    QCOMPARE(m_manager->validateConfiguration(map, service), valid);
    // Covers the valid rows and the unknown service: neither may log anything from the manager.
    if (refusedProtocol.isEmpty()) {
        QCOMPARE(log.count(QStringLiteral("DConnectionManager")), 0);
        return;
    }
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("DConnectionManager: Protocol"));
    // Has to hold before first() is used, which requires a list that is not empty.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    const QString message = lines.first().message();
    // The message must name both the protocol and the service, so that the log alone tells which
    // setting was refused.
    QVERIFY2(message.contains(refusedProtocol) && message.contains(QStringLiteral("not supported for service"))
                 && message.contains(service),
             qPrintable(message));
}

void TestConnectionManagerResolution::resolutionOnSeveralThreads()
{
    // Two base paths whose api_server files differ in their port: each
    // resolution must come wholly from one of them while the base path
    // changes under it; the certificates folder is the station's, below its
    // certificates directory, whichever base path is read.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString otherBase = other.filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(otherBase));
    writeServiceFile(QStringLiteral("api_server"), R"({"customizeService": true, "port": 9001})");
    QFile otherFile(QDir(otherBase).filePath(QStringLiteral("config_api_server.json")));
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write(R"({"customizeService": true, "port": 9002})");
    otherFile.close();
    // Both ports lead to the same folder. Any other port, such as the default 8080 after a file
    // was not found, looks up an empty string, which does not match the resolved folder and so
    // counts as mixed.
    const QHash<int, QString> folderOfPort{
        {9001, certificatesFolder(QStringLiteral("api_server"))},
        {9002, certificatesFolder(QStringLiteral("api_server"))}};

    std::atomic<bool> resolving{true};
    // Alternates without pause until told to stop: even rounds set m_base, odd rounds set the
    // other path.
    std::thread switcher([&] {
        for (int round = 0; resolving; ++round)
            m_manager->setConfigurationBasePath(round % 2 ? otherBase : m_base);
    });
    constexpr int c_threads = 4;
    constexpr int c_rounds = 300;
    // The workers only count, and the totals are compared on the main thread after the joins. A
    // check macro inside a lambda would return from that lambda only, not from the test.
    std::atomic<int> mixed{0};
    std::atomic<int> resolved{0};
    std::vector<std::thread> resolvers;
    for (int i = 0; i < c_threads; ++i) {
        resolvers.emplace_back([&] {
            for (int round = 0; round < c_rounds; ++round) {
                const QVariantMap configuration = m_manager->resolveConfiguration(QStringLiteral("api_server"));
                const int port = configuration.value("port").toInt();
                if (folderOfPort.value(port) != configuration.value("certificatesPath").toString())
                    ++mixed;
                ++resolved;
            }
        });
    }
    for (std::thread &resolver : resolvers)
        resolver.join();
    // Cleared only after the resolvers are done, so that the base path keeps changing during their
    // whole run. The switcher is joined before any check can return, because it uses local
    // variables by reference.
    resolving = false;
    switcher.join();
    // 4 threads with 300 rounds each give 1200, which shows that each resolution ran to its end
    // and the zero below is not the result of skipped work.
    QCOMPARE(resolved.load(), c_threads * c_rounds);
    QCOMPARE(mixed.load(), 0);
}

// Runs the tests under a QCoreApplication, with no display needed; its thread is the one the
// manager is expected to belong to. The .moc include below is needed because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestConnectionManagerResolution)
#include "tst_connection_manager_resolution.moc"
