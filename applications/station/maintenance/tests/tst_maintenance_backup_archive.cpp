/*
 * Checks the backup of a station configuration from the request to the package on disk and back
 * again. MaintenanceBackupArchive builds requests, descriptor and listing; small helpers pass the
 * requests to a real DStorageManagement, which writes or unpacks the zip, so that the tests can
 * compare what was asked for with what lies in the folders. The tests that touch files build their
 * own temporary station and leave nothing to the next one. What they share is the PreConfiguration
 * set up in initTestCase, which has to come first because the default package name is taken from
 * it.
 */
#include <station/maintenance/maintenance_backup_archive.h>

#include <utilities/storage/d_storage_management.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/temporary_station.h>
#include <utilities/io/zip_archive.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <set>
#include <string>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

//! The system object as the descriptor reads it: host name and an interface table.
class FakeSystem : public QObject
{
    Q_OBJECT

public:
    // One line of the interface table. The getters below look the line up again on each call and
    // return one field of it, so the object holds no state.
    struct Row
    {
        QString ip;
        QString mask;
        QString gateway;
        QString mac;
        bool dhcp;
    };

    // The getters are Q_INVOKABLE because the archive gets this object as a plain QObject and can
    // reach them only by name through the meta-object. Their names are thus part of the contract:
    // a renamed getter still compiles here, but the descriptor loses its value.
    Q_INVOKABLE QString getHostname() const { return QStringLiteral("assembly-07"); }
    // The names are out of alphabetical order on purpose of the check: the package test expects
    // eth1 at index 0 and eth0 at index 1, so a descriptor that sorted its interfaces would fail.
    Q_INVOKABLE QStringList getNetworkInterfaces() const { return { QStringLiteral("eth1"), QStringLiteral("eth0") }; }
    Q_INVOKABLE QString getIPFromInterface(const QString &name) const { return row(name).ip; }
    Q_INVOKABLE QString getMaskFromInterface(const QString &name) const { return row(name).mask; }
    Q_INVOKABLE QString getGatewayFromInterface(const QString &name) const { return row(name).gateway; }
    Q_INVOKABLE QString getMacFromInterface(const QString &name) const { return row(name).mac; }
    Q_INVOKABLE bool getDhcpFromInterface(const QString &name) const { return row(name).dhcp; }

private:
    static Row row(const QString &name)
    {
        if (name == QLatin1String("eth0"))
            return { QStringLiteral("10.1.2.3"), QStringLiteral("255.255.0.0"), QStringLiteral("10.1.0.1"),
                QStringLiteral("aa:bb:cc:dd:ee:ff"), false };
        // An interface on DHCP that has no address. Its four texts are empty, and the descriptor
        // must still carry their keys with "" as value instead of leaving them out.
        if (name == QLatin1String("eth1"))
            return { QString(), QString(), QString(), QString(), true };
        return { QString(), QString(), QString(), QString(), false };
    }
};

//! A system object of another shape: interfaces as a property, the DHCP flag as text, no mask, gateway or MAC.
class TextSystem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList netInterfaces READ netInterfaces CONSTANT)

public:
    // There is no getNetworkInterfaces() here, so the interface list can only come from the
    // property. Without that second way the origin would have no interfaces and
    // systemObjectOfAnotherShape would fail on its size of 2.
    QStringList netInterfaces() const { return { QStringLiteral("wlan0"), QStringLiteral("eth0") }; }
    Q_INVOKABLE QString getHostname() const { return QStringLiteral("cell-3"); }
    Q_INVOKABLE QString getIPFromInterface(const QString &name) const { return name + QStringLiteral("-ip"); }
    Q_INVOKABLE QString getDhcpFromInterface(const QString &name) const
    {
        // Both answers are non-empty texts, so the reader has to go by their meaning: taking any
        // non-empty text as true would switch DHCP on for eth0 as well.
        return name == QLatin1String("wlan0") ? QStringLiteral("true") : QStringLiteral("false");
    }
};

//! The configuration folder of the backup run: every file kind of the set, and some that are not in it.
struct ConfigurationFolder
{
    // Fills the folder with known content. The tests compare against these exact bytes, names and
    // omissions, so a file added or dropped here also changes the entries expected in
    // packageHoldsTheConfigurationWithItsDigests.
    explicit ConfigurationFolder(const TemporaryStation &station)
        : path(station.makeFolder(QStringLiteral("config")))
        , certificates(station.makeFolder(QStringLiteral("config/certificates")))
    {
        // The workplace name holds a slash and spaces, but the package name is built from the
        // serial number, so none of this may show up in a file name.
        station.writeFile(
            QStringLiteral("config/config_system.json"), R"({"general": {"workplace_name": "Line 4 / Post 2"}})");
        station.writeFile(QStringLiteral("config/elements.json"), R"({"elements": []})");
        station.writeFile(QStringLiteral("config/sequence_history.json"), "[]");
        // The length is given because the text has a zero byte in it: 15 characters, the zero and
        // the 7 of "tracker" make 23. Without it the array would end at the zero, and the digest
        // check would no longer cover binary content.
        station.writeFile(QStringLiteral("config/sync_tracker.db"), QByteArray("SQLite format 3\0tracker", 23));
        station.writeFile(QStringLiteral("config/config_api_client.json"), R"({"enabled": true})");
        station.writeFile(QStringLiteral("config/config_mqtt_client.json"), R"({"enabled": false})");
        station.writeFile(QStringLiteral("config/config_ravik.json"), R"({"customer": "R"})");
        // Lies next to the configuration files but is not named in fileSet(), so it must not reach
        // the package.
        station.writeFile(QStringLiteral("config/notes.txt"), "not part of the configuration");
        // In the set, but empty: the worker does not store it.
        station.writeFile(QStringLiteral("config/exceptions.json"), QByteArray());
        // One level below the certificates folder, which makes the package walk go into subfolders
        // and keep the relative path: the entry is certificates/mqtt/ca.pem.
        station.writeFile(QStringLiteral("config/certificates/mqtt/ca.pem"), "-----BEGIN CERTIFICATE-----\nMIIB\n");
        station.writeFile(QStringLiteral("config/certificates/api/.hidden"), "skipped by the package walk");
    }

    //! The configuration file set of a station with customer parameters.
    static QStringList fileSet()
    {
        // Two names of this set, config_api_server.json and config_syslog_client.json, have no
        // file in the folder. A backup with this set therefore also shows that a missing file
        // gives neither an entry nor a digest and does not make the request invalid.
        return PreConfiguration::getMainConfigFilesList()
            + QStringList { QStringLiteral("config_api_client.json"), QStringLiteral("config_api_server.json"),
                  QStringLiteral("config_mqtt_client.json"), QStringLiteral("config_syslog_client.json"),
                  QStringLiteral("config_ravik.json"), QStringLiteral("exceptions.json") };
    }

    QString path;
    QString certificates;
};

// Takes the digest from the system's own tool, as a second opinion that shares no code with Qt or
// the archive. The tool prints the digest, blanks and the file name; the first field is the
// digest. A failure returns a text that can't equal a digest, so the comparison in the caller
// fails and shows the reason.
QString sha256sum(const QString &filePath)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), { filePath });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("sha256sum failed");
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

//! Runs one treatment of the real worker on this thread: empty when it succeeded, else what it reported.
QString failureOf(const std::function<void(DStorageManagement &)> &treatment)
{
    // The worker is made for one treatment and used by a direct call, so its outcome is already
    // recorded when the treatment returns and no event loop is needed.
    DStorageManagement storage(QSharedPointer<bool>::create(false));
    // The spy has to be connected before the treatment runs, otherwise a signal sent during the
    // call would be lost and counted as no outcome.
    QSignalSpy done(&storage, &DStorageManagement::operationDone);
    treatment(storage);
    // Exactly one outcome is part of the contract. A worker that reports nothing gives "0
    // outcomes" and one that reports twice gives "2 outcomes"; both fail the caller's comparison
    // with an empty string.
    if (done.count() != 1)
        return QStringLiteral("%1 outcomes").arg(done.count());
    // The second argument of the signal is the success flag and the third the error text, which is
    // passed on so that a failed comparison prints it.
    return done.first().at(1).toBool() ? QString() : done.first().at(2).toString();
}

// Hands the fields of the request to the worker unchanged. The tests thereby prove that a request
// is complete: whatever the worker needs for the package has to be in it.
QString writePackage(const MaintenanceBackupArchive::BackupRequest &request)
{
    return failureOf([&](DStorageManagement &storage) {
        storage.backupToZip(request.reference, request.sourcePath, request.sourceFileNames, request.destinationPath,
            request.destinationFileName, request.extraFolders, request.descriptor, request.descriptorName);
    });
}

// The counterpart of writePackage. The excluded names travel with the request, and they are what
// keeps the descriptor out of the restored configuration.
QString restorePackage(const MaintenanceBackupArchive::RestoreRequest &request)
{
    return failureOf([&](DStorageManagement &storage) {
        storage.restoreFromZip(request.reference, request.sourcePath, request.sourceFileName, request.destinationPath,
            request.excludedFileNames);
    });
}

//! A package made with the archive class itself, for the listing's fixtures.
void writeRawPackage(const QString &path, const QByteArray &descriptor, const QByteArray &configuration)
{
    // The archive adds entries from files on disk, so the bytes take a detour through this folder.
    // It is removed at the end of the function, after the package has been closed.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    Zip package;
    QVERIFY(package.CreateInMemory(path.toStdString()));
    // The QVERIFY lines in here leave only the lambda when they fail, not the surrounding
    // function. The failure is still recorded for the running test.
    const auto add = [&](const QString &name, const QByteArray &bytes) {
        QFile file(scratch.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(package.AddFile(file.fileName().toStdString(), name.toStdString()));
    };
    // Null and empty differ here: QByteArray() leaves the entry out, while QByteArray("") stores
    // an entry of zero bytes. The listing test needs both, for g_plain.cfg and
    // h_empty_descriptor.cfg.
    if (!descriptor.isNull())
        add(QStringLiteral("backup_info.json"), descriptor);
    if (!configuration.isNull())
        add(QStringLiteral("config_system.json"), configuration);
    // Added without a condition, so that a package with neither descriptor nor configuration still
    // has an entry.
    add(QStringLiteral("elements.json"), "{}");
    package.Close();
    QVERIFY(QFileInfo::exists(path));
}

// Builds a small descriptor with the keys that the listing reads. An empty version or date leaves
// its key out, whereas an empty serial number is written as "", which the case of a station
// without a serial number relies on.
QByteArray descriptorOf(const QString &serial, const QString &createdAt, const QString &appVersion = QString())
{
    QJsonObject source { { QStringLiteral("serialNumber"), serial } };
    if (!appVersion.isEmpty())
        source.insert(QStringLiteral("appVersion"), appVersion);
    QJsonObject root { { QStringLiteral("formatVersion"), 1 }, { QStringLiteral("source"), source } };
    if (!createdAt.isEmpty())
        root.insert(QStringLiteral("createdAt"), createdAt);
    return QJsonDocument(root).toJson();
}

// Reduces the listing to its file names in the given order, so that one comparison covers both
// which packages were found and how they are sorted.
QStringList fileNamesOf(const QVariantList &backups)
{
    QStringList names;
    for (const QVariant &backup : backups)
        names.append(backup.toMap().value(QStringLiteral("fileName")).toString());
    return names;
}

} // namespace

// QtTest calls the private slots in the order of their declaration, initTestCase first. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
class TestMaintenanceBackupArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void backupDestinationFileName_data();
    void backupDestinationFileName();

    void packageHoldsTheConfigurationWithItsDigests();
    void descriptorWithoutSystemOrConfigurationObject();
    void systemObjectOfAnotherShape();
    void createdAtIgnoresTheSystemLocale();
    void unreadableFilesGetAnEmptyDigest();

    void certificatesFolderMustBeBelowTheConfiguration_data();
    void certificatesFolderMustBeBelowTheConfiguration();

    void listingOrdersThisStationFirst();

    void restoreBringsTheConfigurationBack();

private:
    // A member and not a local of initTestCase, because the folder is deleted with this object and
    // PreConfiguration keeps pointing to it for the whole run.
    QTemporaryDir m_storageRoot;
};

void TestMaintenanceBackupArchive::initTestCase()
{
    QVERIFY(m_storageRoot.isValid());
    // The override comes before init(), so that the initialization already works with the
    // temporary root and not with the data folder of the machine.
    PreConfiguration::overrideDataStorageRootPath(m_storageRoot.path());
    PreConfiguration::init(QCoreApplication::instance());
    // Checks an assumption of the later tests: a backup without a serial number and a restore with
    // an empty file name both expect config.cfg. If this fails, QtTest does not go on to the other
    // tests.
    QCOMPARE(PreConfiguration::backupConfigFileName(), QStringLiteral("config.cfg"));
}

// The rows fix the naming rule: the serial number goes between base name and extension after an
// underscore, and a character that is neither letter, digit nor one of "-", "." and "_" becomes
// one "-". Thus "A/7 b" with config.cfg gives config_A-7-b.cfg.
void TestMaintenanceBackupArchive::backupDestinationFileName_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("backupFileName");
    QTest::addColumn<QString>("expected");

    // 60 letters and 10 digits make 70 characters, so the cut to 64 keeps the 60 letters and
    // "0123". The end of the text differs from its start, which shows that the tail is dropped.
    const QString seventy = QString(60, QLatin1Char('S')) + QStringLiteral("0123456789");
    // clang-format off
    QTest::newRow("separators and space") << "A/7 b" << "config.cfg" << "config_A-7-b.cfg";
    QTest::newRow("only replaced characters") << "///" << "config.cfg" << "config_---.cfg";
    QTest::newRow("empty serial") << "" << "config.cfg" << "config.cfg";
    QTest::newRow("cut to 64") << seventy << "config.cfg" << "config_" + seventy.left(64) + ".cfg";
    // The 64th character is a letter beyond the basic plane: it is kept whole, never split in half.
    const QString wideAtTheCut = QString(63, QLatin1Char('S')) + QStringLiteral("\U0001D400xyz");
    // The wide letter takes two QChars, so the kept part is 65 QChars long: the limit counts
    // characters, not UTF-16 units. A plain left(64) would leave half a surrogate pair at the end
    // of the name.
    QTest::newRow("cut after a letter beyond the basic plane") << wideAtTheCut << "config.cfg"
        << "config_" + QString(63, QLatin1Char('S')) + QStringLiteral("\U0001D400.cfg");
    QTest::newRow("name without dot") << "S1" << "backup" << "backup_S1";
    QTest::newRow("last dot splits") << "S1" << "my.config.cfg" << "my.config_S1.cfg";
    QTest::newRow("kept punctuation") << "a-b.c_d" << "config.cfg" << "config_a-b.c_d.cfg";
    // The dots stay, but both kinds of slash are replaced. What remains is a single name in the
    // destination folder, not a path that leads out of it.
    QTest::newRow("no way out of the root") << "../..\\x" << "config.cfg" << "config_..-..-x.cfg";
    QTest::newRow("non-ASCII letters and digits") << QStringLiteral("Öl-\u00e9\u0663\u65e5") << "config.cfg"
                                                  << QStringLiteral("config_Öl-\u00e9\u0663\u65e5.cfg");
    // A letter outside the basic plane is one character, kept whole; a symbol there is one "-".
    QTest::newRow("letter beyond the basic plane")
        << QStringLiteral("\U0001D400x") << "config.cfg" << QStringLiteral("config_\U0001D400x.cfg");
    // The symbol is also two QChars but gives one "-". A replacement that went QChar by QChar
    // would yield "a--b".
    QTest::newRow("symbol beyond the basic plane") << QStringLiteral("a\U0001F600b") << "config.cfg"
                                                   << "config_a-b.cfg";
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc") << "config.cfg" << "config_a-b-c.cfg";
    // clang-format on
}

void TestMaintenanceBackupArchive::backupDestinationFileName()
{
    QFETCH(QString, serialNumber);
    QFETCH(QString, backupFileName);
    QFETCH(QString, expected);
    QCOMPARE(MaintenanceBackupArchive::backupDestinationFileName(serialNumber, backupFileName), expected);
}

// Follows one backup through its stages: origin, request, worker, and then the package opened
// again. The descriptor is checked both as bytes in the package and as parsed JSON, and its
// digests against the packaged bytes and the source files.
void TestMaintenanceBackupArchive::packageHoldsTheConfigurationWithItsDigests()
{
    TemporaryStation station;
    const ConfigurationFolder configuration(station);
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    FakeSystem system;
    // The 589 milliseconds are there to be dropped: the descriptor has to say 09:26:53, cut to the
    // second and not rounded up to 54.
    const QDateTime createdAt(QDate(2026, 3, 14), QTime(9, 26, 53, 589));

    const auto origin = MaintenanceBackupArchive::Origin::fromStation(QStringLiteral("A/7 b"), &system, QStringLiteral("4.5.6"));
    // The destination is passed with a trailing slash, as a mount path may have one; the package
    // must still be found directly in the folder.
    const auto request = MaintenanceBackupArchive::backupRequest(QStringLiteral("Configuration"), configuration.path,
        ConfigurationFolder::fileSet(), configuration.certificates, usb + QLatin1Char('/'), origin, createdAt);
    QVERIFY2(request.isValid(), qPrintable(request.errorText));
    QCOMPARE(request.destinationFileName, QStringLiteral("config_A-7-b.cfg"));
    QCOMPARE(request.extraFolders, QStringList { QStringLiteral("certificates") });
    QCOMPARE(request.descriptorName, QStringLiteral("backup_info.json"));
    QCOMPARE(writePackage(request), QString());

    Zip package;
    QVERIFY(package.Open(QDir(usb).filePath(QStringLiteral("config_A-7-b.cfg")).toStdString(), true));
    std::set<QString> entries;
    for (const std::string &name : package.ListFiles()) {
        // Folder entries end with a slash and are left out, since whether the archive stores them
        // is no matter for this test. Only files are compared.
        if (!QString::fromStdString(name).endsWith(QLatin1Char('/')))
            entries.insert(QString::fromStdString(name));
    }
    // Absent from this list are notes.txt (not in the set), exceptions.json (empty), .hidden
    // (skipped by the folder walk) and the two files of the set that don't exist. Comparing whole
    // sets catches an entry too many as well as one too few.
    const std::set<QString> expectedEntries { QStringLiteral("backup_info.json"), QStringLiteral("config_system.json"),
        QStringLiteral("elements.json"), QStringLiteral("sequence_history.json"), QStringLiteral("sync_tracker.db"),
        QStringLiteral("config_api_client.json"), QStringLiteral("config_mqtt_client.json"),
        QStringLiteral("config_ravik.json"), QStringLiteral("certificates/mqtt/ca.pem") };
    QCOMPARE(entries, expectedEntries);

    std::string descriptorText;
    QVERIFY(package.GetFile("backup_info.json", descriptorText));
    // The worker must store the descriptor byte for byte, which allows the checks below to parse
    // the request's copy in place of the packaged one.
    QCOMPARE(QByteArray::fromStdString(descriptorText), request.descriptor);
    QJsonParseError error;
    const QJsonObject descriptor = QJsonDocument::fromJson(request.descriptor, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY2(request.descriptor.contains("\n    \""), "the descriptor is written indented");

    QCOMPARE(descriptor.value(QStringLiteral("formatVersion")).toInt(-1), 1);
    QCOMPARE(descriptor.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-14T09:26:53"));
    const QJsonObject source = descriptor.value(QStringLiteral("source")).toObject();
    // The descriptor keeps the serial number as it is; the replaced characters belong to the file
    // name alone. The listing compares this value to recognize the station's own packages.
    QCOMPARE(source.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("A/7 b"));
    QCOMPARE(source.value(QStringLiteral("appVersion")).toString(), QStringLiteral("4.5.6"));
    QCOMPARE(source.value(QStringLiteral("hostname")).toString(), QStringLiteral("assembly-07"));

    const QJsonArray interfaces
        = descriptor.value(QStringLiteral("network")).toObject().value(QStringLiteral("interfaces")).toArray();
    QCOMPARE(interfaces.size(), 2);
    QCOMPARE(interfaces.at(0).toObject(),
        (QJsonObject {
            { "name", "eth1" }, { "dhcp", true }, { "ip", "" }, { "mask", "" }, { "gateway", "" }, { "mac", "" } }));
    QCOMPARE(interfaces.at(1).toObject(),
        (QJsonObject { { "name", "eth0" }, { "dhcp", false }, { "ip", "10.1.2.3" }, { "mask", "255.255.0.0" },
            { "gateway", "10.1.0.1" }, { "mac", "aa:bb:cc:dd:ee:ff" } }));

    const QJsonObject integrity = descriptor.value(QStringLiteral("integrity")).toObject();
    QCOMPARE(integrity.value(QStringLiteral("algorithm")).toString(), QStringLiteral("SHA-256"));
    const QJsonObject digests = integrity.value(QStringLiteral("files")).toObject();
    std::set<QString> digestKeys;
    for (auto it = digests.begin(); it != digests.end(); ++it)
        digestKeys.insert(it.key());
    std::set<QString> packagedFiles = expectedEntries;
    // The descriptor can't hold its own digest, so it is the one packaged file without a key. The
    // sets must otherwise match: a digest for the unpackaged exceptions.json would name a file
    // that no restore can find.
    packagedFiles.erase(QStringLiteral("backup_info.json"));
    QCOMPARE(digestKeys, packagedFiles);

    const QRegularExpression lowerHex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const QString &name : packagedFiles) {
        const QString digest = digests.value(name).toString();
        QVERIFY2(lowerHex.match(digest).hasMatch(), qPrintable(name + QLatin1String(": ") + digest));
        std::string bytes;
        QVERIFY(package.GetFile(name.toStdString(), bytes));
        QCOMPARE(digest,
            QString::fromLatin1(
                QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex()));
        // The digest must also fit the file in the configuration folder. Together with the check
        // above this shows that packing did not change the content, and that Qt and the system
        // tool agree on it.
        QCOMPARE(digest, sha256sum(QDir(configuration.path).filePath(name)));
    }
    package.Close();

    QCOMPARE(descriptor.value(QStringLiteral("content")).toObject().value(QStringLiteral("folders")).toArray(),
        QJsonArray { QStringLiteral("certificates") });
}

void TestMaintenanceBackupArchive::descriptorWithoutSystemOrConfigurationObject()
{
    TemporaryStation station;
    const ConfigurationFolder configuration(station);
    // Has to exist before fromStation() is called, because it can only count messages that are
    // written during its lifetime.
    LogCapture log;

    const auto origin = MaintenanceBackupArchive::Origin::fromStation(QStringLiteral("S1"), nullptr, QString());
    QCOMPARE(
        log.count(QStringLiteral("BeMaintenanceStorage: no System, backup descriptor without network information")), 1);
    const QJsonObject descriptor
        = QJsonDocument::fromJson(MaintenanceBackupArchive::buildBackupDescriptor(
                                      configuration.path, { QStringLiteral("elements.json") }, {}, origin))
              .object();
    // The whole object is compared, which proves that an empty version and an unknown host name
    // leave no key behind, not even one with an empty value.
    QCOMPARE(descriptor.value(QStringLiteral("source")).toObject(), (QJsonObject { { "serialNumber", "S1" } }));
    QVERIFY(!descriptor.contains(QStringLiteral("network")));
    QCOMPARE(descriptor.value(QStringLiteral("content")).toObject().value(QStringLiteral("folders")).toArray(),
        QJsonArray());
    QCOMPARE(descriptor.value(QStringLiteral("integrity")).toObject().value(QStringLiteral("files")).toObject().keys(),
        QStringList { QStringLiteral("elements.json") });
    // No time was passed here, so the descriptor supplies its own. Its value isn't known to the
    // test; the form is, and it has neither milliseconds nor a zone suffix.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                .match(descriptor.value(QStringLiteral("createdAt")).toString())
                .hasMatch());

    // A system object that cannot answer still gives the sections, empty.
    QObject mute;
    const auto muteOrigin = MaintenanceBackupArchive::Origin::fromStation(QStringLiteral("S1"), &mute, QStringLiteral("4.5.6"));
    // hasSystem tells "no System" from "a System that gave no answers". The descriptor leaves out
    // the network section in the first case, as checked above.
    QVERIFY(muteOrigin.hasSystem);
    QVERIFY(muteOrigin.hostname.isEmpty());
    QVERIFY(muteOrigin.interfaces.isEmpty());
}

void TestMaintenanceBackupArchive::systemObjectOfAnotherShape()
{
    TextSystem system;
    LogCapture log;
    const auto origin = MaintenanceBackupArchive::Origin::fromStation(QStringLiteral("S1"), &system, QStringLiteral("4.5.6"));

    QCOMPARE(origin.hostname, QStringLiteral("cell-3"));
    QCOMPARE(origin.interfaces.size(), 2);
    const MaintenanceBackupArchive::NetworkInterface wlan = origin.interfaces.at(0);
    QCOMPARE(wlan.name, QStringLiteral("wlan0"));
    QCOMPARE(wlan.dhcp, true);
    QCOMPARE(wlan.ip, QStringLiteral("wlan0-ip"));
    // A getter that doesn't exist leaves the field empty, and the interface stays in the list with
    // the values that could be read.
    QCOMPARE(wlan.mask, QString());
    QCOMPARE(origin.interfaces.at(1).name, QStringLiteral("eth0"));
    QCOMPARE(origin.interfaces.at(1).dhcp, false);
    // Mask, gateway and MAC of both interfaces: each missing getter is told, none stops the descriptor.
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceStorage: System cannot answer")), 6);

    const QJsonArray interfaces
        = QJsonDocument::fromJson(MaintenanceBackupArchive::buildBackupDescriptor(QString(), {}, {}, origin))
              .object()
              .value(QStringLiteral("network"))
              .toObject()
              .value(QStringLiteral("interfaces"))
              .toArray();
    QCOMPARE(interfaces.at(0).toObject(),
        (QJsonObject { { "name", "wlan0" }, { "dhcp", true }, { "ip", "wlan0-ip" }, { "mask", "" }, { "gateway", "" },
            { "mac", "" } }));
}

// Runs in two roles. The parent starts the same program again with another locale and judges its
// output; the child, known by the marker variable, goes past the first block and makes the real
// check.
void TestMaintenanceBackupArchive::createdAtIgnoresTheSystemLocale()
{
    // The system locale is taken from the environment when the program starts:
    // the check runs in a child of this test, started in Egyptian Arabic.
    const char *childMarker = "STATION_TEST_LOCALE_CHILD";
    if (!qEnvironmentVariableIsSet(childMarker)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ar_EG.UTF-8"));
        // The marker stops the recursion: without it the child would start a child of its own, and
        // so on.
        environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        // Puts both output channels into one, so that a failure of the child can be shown in full
        // in the parent's message.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("createdAtIgnoresTheSystemLocale") });
        QVERIFY2(child.waitForFinished(60000), "the child test did not end");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // An exit code of 0 isn't enough, because a skipped test ends with it too. The PASS line
        // proves that the check ran to its end in the child.
        QVERIFY2(output.contains("PASS   : TestMaintenanceBackupArchive::createdAtIgnoresTheSystemLocale()"),
            output.constData());
        return;
    }

    // Without digits of its own the locale would not show the fault.
    QVERIFY(QLocale::system().zeroDigit() != QLatin1Char('0'));
    // The date goes in as a fixed value, so a difference from the expected text can only come from
    // the formatting, for example from digits of the system locale.
    const QDateTime createdAt(QDate(2026, 3, 14), QTime(9, 26, 53));
    const QJsonObject descriptor = QJsonDocument::fromJson(MaintenanceBackupArchive::buildBackupDescriptor(QString(),
                                                               {}, {}, MaintenanceBackupArchive::Origin(), createdAt))
                                       .object();
    QCOMPARE(descriptor.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-14T09:26:53"));
}

// An empty digest means "could not be read" and comes with a log message. The messages are counted
// after each call, and the counts add up over the test: the missing file brings "cannot hash" from
// 1 to 2.
void TestMaintenanceBackupArchive::unreadableFilesGetAnEmptyDigest()
{
    TemporaryStation station;
    const ConfigurationFolder configuration(station);
    LogCapture log;

    // A directory cannot be opened as a file; /proc/self/mem opens but fails on its first read.
    QCOMPARE(MaintenanceBackupArchive::fileSha256(configuration.certificates), QString());
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceStorage: cannot hash")), 1);
    QCOMPARE(MaintenanceBackupArchive::fileSha256(QStringLiteral("/proc/self/mem")), QString());
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceStorage: hashing failed on")), 1);
    QCOMPARE(MaintenanceBackupArchive::fileSha256(configuration.path + QStringLiteral("/missing.json")), QString());
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceStorage: cannot hash")), 2);

    // An empty file is readable and gets a real digest, that of zero bytes. This keeps it apart
    // from the unreadable files above, whose result is an empty string.
    const QString empty = station.writeFile(QStringLiteral("config/empty.json"), QByteArray());
    QCOMPARE(MaintenanceBackupArchive::fileSha256(empty),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// Paths are relative to the temporary station. The first four rows are accepted and also give the
// folder name inside the package; the last four are refused, so packagedAs and sampleFile stay
// empty.
void TestMaintenanceBackupArchive::certificatesFolderMustBeBelowTheConfiguration_data()
{
    QTest::addColumn<QString>("configurationFolder");
    QTest::addColumn<QString>("certificatesFolder");
    QTest::addColumn<QString>("packagedAs"); // empty: the request is refused
    QTest::addColumn<QString>("sampleFile"); // a certificate that must come back with the restore

    // clang-format off
    QTest::newRow("below") << "config" << "config/certificates" << "certificates" << "mqtt/ca.pem";
    QTest::newRow("deeper below") << "config" << "config/tls/certificates" << "tls/certificates" << "ca.pem";
    // There is no folder config/x, so the ".." has to be resolved in the text of the path; asking
    // the file system for it would fail.
    QTest::newRow("below through ..") << "config" << "config/x/../certificates" << "certificates" << "mqtt/ca.pem";
    // The configuration is named through the link and the certificates through the real folder. As
    // texts neither path starts with the other, so the links must be resolved before they are
    // compared.
    QTest::newRow("configuration through a link")
        << "config-link" << "config/certificates" << "certificates" << "mqtt/ca.pem";
    QTest::newRow("sibling folder") << "config" << "certificates" << "" << "";
    // "config-certificates" starts with "config" but isn't inside it. A bare prefix test would
    // accept it; the comparison has to respect the end of the folder name.
    QTest::newRow("name sharing the prefix") << "config" << "config-certificates" << "" << "";
    QTest::newRow("the configuration folder itself") << "config" << "config" << "" << "";
    QTest::newRow("parent folder") << "config" << "." << "" << "";
    // clang-format on
}

void TestMaintenanceBackupArchive::certificatesFolderMustBeBelowTheConfiguration()
{
    QFETCH(QString, configurationFolder);
    QFETCH(QString, certificatesFolder);
    QFETCH(QString, packagedAs);
    QFETCH(QString, sampleFile);

    TemporaryStation station;
    const ConfigurationFolder configuration(station);
    // The certificates are written for the refused folders too. Those rows then fail because of
    // where the folder lies and not because it is missing or empty.
    station.writeFile(QStringLiteral("config/tls/certificates/ca.pem"), "ca");
    station.writeFile(QStringLiteral("certificates/ca.pem"), "ca");
    station.writeFile(QStringLiteral("config-certificates/ca.pem"), "ca");
    QVERIFY(QFile::link(configuration.path, station.filePath(QStringLiteral("config-link"))));
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    // The cleaned path is for the test's own steps, deleting the folder and looking for the
    // sample. The request below gets the path uncleaned, since resolving it is what the rows are
    // about.
    const QString certificates = QDir::cleanPath(station.path() + QLatin1Char('/') + certificatesFolder);

    LogCapture log;
    const auto request = MaintenanceBackupArchive::backupRequest(QStringLiteral("Configuration"),
        station.filePath(configurationFolder), ConfigurationFolder::fileSet(),
        station.path() + QLatin1Char('/') + certificatesFolder, usb,
        MaintenanceBackupArchive::Origin::fromStation(QStringLiteral("S1"), nullptr, QStringLiteral("4.5.6")));

    if (packagedAs.isEmpty()) {
        QVERIFY(!request.isValid());
        // The message must name the folder just as it was given, so that the user can recognize
        // the setting.
        QVERIFY2(request.errorText.contains(station.path() + QLatin1Char('/') + certificatesFolder),
            qPrintable(request.errorText));
        // A refused request carries no descriptor and no file name, so nothing in it looks ready
        // to be written.
        QVERIFY(request.descriptor.isEmpty());
        QVERIFY(request.destinationFileName.isEmpty());
        QCOMPARE(log.count(QStringLiteral("is not in the configuration folder")), 1);
        return;
    }
    QVERIFY2(request.isValid(), qPrintable(request.errorText));
    QCOMPARE(request.extraFolders, QStringList { packagedAs });
    QCOMPARE(writePackage(request), QString());

    // What was packaged comes back with the restore.
    QDir(certificates).removeRecursively();
    const auto restore = MaintenanceBackupArchive::restoreRequest(
        QStringLiteral("Configuration"), usb, request.destinationFileName, station.filePath(configurationFolder));
    QCOMPARE(restorePackage(restore), QString());
    QVERIFY(QFileInfo::exists(certificates + QLatin1Char('/') + sampleFile));
}

// Packages are written in an order unlike the expected one, with names that don't follow their
// dates, so that neither creation order nor plain sorting by name can pass for the right result.
void TestMaintenanceBackupArchive::listingOrdersThisStationFirst()
{
    TemporaryStation station;
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    const auto package
        = [&](const QString &name, const QByteArray &descriptor, const QByteArray &configuration = QByteArray()) {
              writeRawPackage(QDir(usb).filePath(name), descriptor, configuration);
          };
    package(QStringLiteral("z_own.cfg"), descriptorOf(QStringLiteral("A/7 b"), QStringLiteral("2024-01-01T00:00:00")));
    package(QStringLiteral("b_own.cfg"),
        descriptorOf(QStringLiteral("A/7 b"), QStringLiteral("2026-06-01T00:00:00"), QStringLiteral("3.2.1")),
        R"({"general": {"workplace_name": "Post 2"}})");
    package(QStringLiteral("a_middle.cfg"), descriptorOf(QStringLiteral("B1"), QStringLiteral("2026-02-01T10:00:00")));
    package(QStringLiteral("c_newest.cfg"), descriptorOf(QStringLiteral("B2"), QStringLiteral("2026-05-01T10:00:00")));
    package(QStringLiteral("d_oldest.cfg"), descriptorOf(QStringLiteral("B3"), QStringLiteral("2025-12-31T23:59:59")));
    package(QStringLiteral("e_undated.cfg"), descriptorOf(QStringLiteral("B4"), QString()));
    package(QStringLiteral("f_bad_json.cfg"), "{ not json", "{ not json either");
    package(QStringLiteral("g_plain.cfg"), QByteArray(), R"({"general": {"workplace_name": "Old post"}})");
    package(QStringLiteral("h_empty_descriptor.cfg"), QByteArray(""));
    // Starts like a zip but can't be opened. Such a file stays in the list, without descriptor
    // data, and doesn't stop the scan of the others.
    station.writeFile(QStringLiteral("usb/broken.cfg"), "PK\x03\x04 truncated");
    station.writeFile(QStringLiteral("usb/notes.txt"), "not a package");
    // A folder whose name ends like a package, and below it a real package in a subfolder. Neither
    // may be listed: the scan takes files of the given folder and does not descend.
    station.makeFolder(QStringLiteral("usb/folder.cfg"));
    station.makeFolder(QStringLiteral("usb/sub"));
    package(QStringLiteral("sub/x.cfg"), descriptorOf(QStringLiteral("A/7 b"), QStringLiteral("2026-01-01T00:00:00")));

    const QVariantList backups = MaintenanceBackupArchive::scanAvailableBackups(usb, QStringLiteral("A/7 b"));
    // The station's own packages lead, newest first, so z_own.cfg of 2024 stands before
    // c_newest.cfg of 2026. Then come the other packages with a descriptor by falling date, those
    // without a date after them, and at the end the packages without a usable descriptor. Names
    // decide between equals, as with broken, g_plain and h_empty_descriptor.
    QCOMPARE(fileNamesOf(backups),
        (QStringList { "b_own.cfg", "z_own.cfg", "c_newest.cfg", "a_middle.cfg", "d_oldest.cfg", "e_undated.cfg",
            "f_bad_json.cfg", "broken.cfg", "g_plain.cfg", "h_empty_descriptor.cfg" }));

    const QVariantMap own = backups.at(0).toMap();
    QCOMPARE(own,
        (QVariantMap { { "fileName", "b_own.cfg" }, { "workplaceName", "Post 2" }, { "serialNumber", "A/7 b" },
            { "appVersion", "3.2.1" }, { "createdAt", "2026-06-01T00:00:00" }, { "hasDescriptor", true },
            { "isCurrent", true } }));
    QCOMPARE(backups.at(1).toMap().value("isCurrent").toBool(), true);
    const QVariantMap other = backups.at(2).toMap();
    QCOMPARE(other.value("serialNumber").toString(), QStringLiteral("B2"));
    QCOMPARE(other.value("isCurrent").toBool(), false);
    QCOMPARE(other.value("hasDescriptor").toBool(), true);

    const QVariantMap badJson = backups.at(6).toMap();
    // A descriptor that is present but can't be parsed still counts as present, with its values
    // empty. The broken configuration likewise gives an empty workplace name and no failure.
    QCOMPARE(badJson,
        (QVariantMap { { "fileName", "f_bad_json.cfg" }, { "workplaceName", "" }, { "serialNumber", "" },
            { "appVersion", "" }, { "createdAt", "" }, { "hasDescriptor", true }, { "isCurrent", false } }));
    // The three are the truncated file, the package without a descriptor and the one whose
    // descriptor has zero bytes; an empty entry is treated like a missing one.
    for (int index : { 7, 8, 9 }) {
        const QVariantMap last = backups.at(index).toMap();
        QCOMPARE(last.value("hasDescriptor").toBool(), false);
        QCOMPARE(last.value("isCurrent").toBool(), false);
        QCOMPARE(last.value("serialNumber").toString(), QString());
    }
    // The workplace name comes from the packaged config_system.json and not from the descriptor,
    // so a package without a descriptor can still show it.
    QCOMPARE(backups.at(8).toMap().value("workplaceName").toString(), QStringLiteral("Old post"));

    // A station without a serial number owns no package, even one whose descriptor has none either.
    package(QStringLiteral("i_no_serial.cfg"), descriptorOf(QString(), QStringLiteral("2026-01-01T00:00:00")));
    // Comparing the serial numbers alone would match empty with empty and mark i_no_serial.cfg,
    // and the packages without a descriptor, as the station's own.
    for (const QVariant &backup : MaintenanceBackupArchive::scanAvailableBackups(usb, QString()))
        QVERIFY(!backup.toMap().value("isCurrent").toBool());

    // A folder that doesn't exist, such as a drive that isn't plugged in, gives an empty list.
    QCOMPARE(
        MaintenanceBackupArchive::scanAvailableBackups(station.filePath(QStringLiteral("no-usb")), QStringLiteral("S")),
        QVariantList());
}

void TestMaintenanceBackupArchive::restoreBringsTheConfigurationBack()
{
    TemporaryStation station;
    const ConfigurationFolder configuration(station);
    const QString usb = station.makeFolder(QStringLiteral("usb"));
    FakeSystem system;

    // Without a serial number the package takes the pre-configuration name, which an empty choice restores.
    const auto backup = MaintenanceBackupArchive::backupRequest(QStringLiteral("Configuration"), configuration.path,
        ConfigurationFolder::fileSet(), configuration.certificates, usb,
        MaintenanceBackupArchive::Origin::fromStation(QString(), &system, QStringLiteral("4.5.6")));
    QCOMPARE(backup.destinationFileName, QStringLiteral("config.cfg"));
    QCOMPARE(writePackage(backup), QString());

    // Read before the changes below, as the measure for the restored files.
    const QByteArray systemFile = station.readFile(QStringLiteral("config/config_system.json"));
    const QByteArray caFile = station.readFile(QStringLiteral("config/certificates/mqtt/ca.pem"));
    // The configuration is damaged in different ways: one file changed, one removed and the
    // certificates folder gone. The restore must overwrite, create files and create folders to
    // bring it back.
    station.writeFile(QStringLiteral("config/config_system.json"), R"({"general": {"workplace_name": "changed"}})");
    station.writeFile(QStringLiteral("config/sync_tracker.db"), "tracker of today");
    QVERIFY(QFile::remove(station.filePath(QStringLiteral("config/config_mqtt_client.json"))));
    QVERIFY(QDir(configuration.certificates).removeRecursively());

    // The empty file name asks for the default package, and the slash after the folder must be
    // gone from sourcePath, as the checks below show.
    const auto restore = MaintenanceBackupArchive::restoreRequest(
        QStringLiteral("Configuration"), usb + "/", QString(), configuration.path);
    QCOMPARE(restore.sourceFileName, QStringLiteral("config.cfg"));
    QCOMPARE(restore.sourcePath, usb);
    QCOMPARE(restore.destinationPath, configuration.path);
    QCOMPARE(restore.excludedFileNames, QStringList { QStringLiteral("backup_info.json") });
    // A chosen file name is taken as it is. The other arguments are fillers for this check; the
    // request is not run.
    QCOMPARE(MaintenanceBackupArchive::restoreRequest(QString(), usb, QStringLiteral("config_A-7-b.cfg"), usb)
                 .sourceFileName,
        QStringLiteral("config_A-7-b.cfg"));

    QCOMPARE(restorePackage(restore), QString());

    QCOMPARE(station.readFile(QStringLiteral("config/config_system.json")), systemFile);
    QCOMPARE(station.readFile(QStringLiteral("config/config_mqtt_client.json")), QByteArray(R"({"enabled": false})"));
    QCOMPARE(station.readFile(QStringLiteral("config/certificates/mqtt/ca.pem")), caFile);
    // The tracker database is in the package, yet the restore must leave the present one alone,
    // although the request doesn't list it among the excluded names. Its content belongs to the
    // running station and not to the saved state.
    QCOMPARE(station.readFile(QStringLiteral("config/sync_tracker.db")), QByteArray("tracker of today"));
    // The descriptor describes the package and is no configuration file, so it must not be left
    // behind in the folder.
    QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("config/backup_info.json"))));
}

// Supplies main() with a QCoreApplication and no GUI, so the test runs without a display. The
// application object exists before initTestCase, which passes it to PreConfiguration, and gives
// the locale test the path of its own program.
QTEST_GUILESS_MAIN(TestMaintenanceBackupArchive)

#include "tst_maintenance_backup_archive.moc"
