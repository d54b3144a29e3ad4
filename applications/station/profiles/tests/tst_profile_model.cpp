/*
 * Checks ProfileModel by what it leaves behind: getter values, emitted signals, log lines and the
 * bytes of files in a temporary profiles folder. initTestCase() points the configuration at that
 * folder once, and init() empties it before every test and data row, so no test sees the files of
 * another. Most tests start from savedRemoteProfile(), then either call the model's file functions
 * or play the station by passing an answer map straight to rcvCommandResults(). Where a slot has a
 * twin ending in _data, the twin supplies the rows and the slot runs once per row.
 */
#include <station/profiles/profile_model.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/zip_archive.h>
#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

namespace {

// Kept as separate parts because setCurrentVersion() takes a list, while the station's version
// arrives as one dotted text. The pair to keep in mind is this list against "1.3.0", which
// compares as compatible.
const QStringList c_programVersion { QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("0") };

// Equal arguments give equal bytes, since QJsonObject orders its keys, so a test can compare a
// file on disk with a fresh call. The marker tells two files apart even when their dates agree: a
// file made with "station" can't be mistaken for one made with "local".
QByteArray elementsFile(const QString &lastModification, const QByteArray &marker = "local")
{
    return QJsonDocument(QJsonObject { { QStringLiteral("lastModification"), lastModification },
                             { QStringLiteral("marker"), QString::fromLatin1(marker) } })
        .toJson();
}

// A file that can't be opened reads as empty, the same as a file of no bytes. Comparisons with
// non-empty content therefore fail on a missing file without a separate existence check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Does not make the parent folder, so a path inside a profile folder works after
// savedRemoteProfile() has created it. True means that the file was opened and that the write took
// as many bytes as were given.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

//! A saved remote profile of the program at 1.3.0, its folder made.
std::unique_ptr<ProfileModel> savedRemoteProfile(const QString &name = QStringLiteral("S1"))
{
    auto profile = std::make_unique<ProfileModel>();
    profile->setCurrentVersion(c_programVersion);
    profile->setIpAdress(QStringLiteral("192.168.1.20"));
    profile->setName(name);
    // Saving comes last so that the file holds the address and the name. It also ends edit mode,
    // which statusAnswerSetsIdentityAndSaves() depends on for the automatic save.
    profile->saveProfileConfiguration();
    return profile;
}

} // namespace

/*
 * Station profiles against a real profiles folder: the profile's identity
 * and version comparison, its files (written whole or not at all), and
 * what it makes of the answers its station sends.
 */
class TestProfileModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void versionComparison_data();
    void versionComparison();
    void comparisonNeedsThreeProgramParts();
    void compatibilityErrorShowsStationTextAsText();
    void jsonFormKeepsItsThreeKeys();
    void namedLocalProfileLoadsCompatible();
    void connectionStateAndColours();
    void roleDefinitions();

    void savedConfigurationIsIndentedAndEndsEditMode();
    void savedProfileLoadsBack();
    void emptyOrHomelessBytesWriteNothing();
    void staleTemporaryFileIsOverwritten();
    void failedRenameKeepsTheTarget();
    void fullDiskKeepsTheElementsFile();
    void elementDates_data();
    void elementDates();
    void defaultElementFileIsInstalledWritable();
    void existingElementFileIsKept();
    void copyReplaceFile();
    void backupArchiveHoldsTheProfileFiles();
    void stationConfigurationGivesNameVersionAndPrinters();

    void statusAnswerSetsIdentityAndSaves();
    void firstFailedStatusInstallsElementsOnce();
    void elementsAnswer_data();
    void elementsAnswer();
    void configHeaderKeepsOnlyPrinters();
    void configHeaderThatIsNotAnObjectStoresNothing_data();
    void configHeaderThatIsNotAnObjectStoresNothing();
    void keepAliveTouchesOnlyTheConnection();
    void unansweredAttemptEndsRed();

private:
    // Owned by the test object, so the folder goes away with it. init() deletes and recreates the
    // folder under the same path, which keeps the path stored in the configuration usable for the
    // whole run.
    QTemporaryDir m_profiles;
};

void TestProfileModel::initTestCase()
{
    // The result tells whether a development computer file was read, not a failure.
    PreConfiguration::init(QCoreApplication::instance());
    QVERIFY(m_profiles.isValid());
    // Has to be in place before a test saves a profile: savedProfileLoadsBack() expects profile
    // folders directly below this path.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("profilesDirPath"), m_profiles.path()));
}

void TestProfileModel::init()
{
    // This removes the folder itself as well as its content, hence the mkpath() that follows.
    // Without it, saveFileFromByteArray() would refuse targets placed directly in this folder, as
    // it does not create missing folders.
    QDir(m_profiles.path()).removeRecursively();
    QDir().mkpath(m_profiles.path());
}

void TestProfileModel::versionComparison_data()
{
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<QString>("station");
    // Carried as a plain int so that the test can compare it both with the model's status and with
    // the bound 2.
    QTest::addColumn<int>("status");
    const QStringList v130 = c_programVersion;
    // The status describes the station as seen from the program: 0.0.0 is below 1.3.0, so the
    // station is the older one.
    QTest::newRow("empty is 0.0.0") << v130 << QString() << int(ProfileModel::CeOlderVersion);
    // A missing third part counts as 0, so "1.3" is read as 1.3.0 and equals the program.
    QTest::newRow("two parts") << v130 << QStringLiteral("1.3") << int(ProfileModel::CeVersionCompatible);
    // The comparison stops after three parts: the trailing 7 does not make the station newer.
    QTest::newRow("four parts") << v130 << QStringLiteral("1.3.0.7") << int(ProfileModel::CeVersionCompatible);
    // The program is 1.9.0 here. As numbers 10 is above 9, so the station is newer; compared as
    // text, "10" would sort before "9" and give the opposite answer.
    QTest::newRow("numbers, not text")
        << QStringList { QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("0") } << QStringLiteral("1.10.0")
        << int(ProfileModel::CeNewerVersion);
    // The middle part becomes 0, giving 1.0.0. Since 0 is below 3, the station counts as older.
    QTest::newRow("not a number is 0") << v130 << QStringLiteral("1.x.0") << int(ProfileModel::CeOlderVersion);
}

void TestProfileModel::versionComparison()
{
    QFETCH(QStringList, program);
    QFETCH(QString, station);
    QFETCH(int, status);
    ProfileModel profile;
    profile.setCurrentVersion(program);
    // With a name in place, isValid() follows the version status, which is what the checks below
    // rely on.
    profile.setName(QStringLiteral("S1"));
    // Attached after the setters, so that the single expected signal is the one from
    // checkVersionCompatible().
    QSignalSpy updated(&profile, &ProfileModel::sigProfileUpdated);
    profile.checkVersionCompatible(station);
    QCOMPARE(int(profile.getCompatibleStatus()), status);
    QCOMPARE(updated.count(), 1);
    // The expectations lean on the numeric order of the status enum: below 2 means compatible,
    // valid and without texts, while 2 and above means refused, with both the message and the
    // short text filled. Inserting or reordering enum values can break this.
    QCOMPARE(profile.isVersionCompatible(), status < 2);
    QCOMPARE(profile.isValid(), status < 2);
    QCOMPARE(profile.getCompatibleStatusErrorMessage().isEmpty(), status < 2);
    QCOMPARE(profile.getCompatibleStatusString().isEmpty(), status < 2);
}

// With a program version of two parts no comparison takes place: the status stays unchecked and no
// signal goes out. The station's 2.0.0 already differs from 1.3 in its first part, so a comparison
// that ran anyway would show up here.
void TestProfileModel::comparisonNeedsThreeProgramParts()
{
    ProfileModel profile;
    profile.setCurrentVersion({ QStringLiteral("1"), QStringLiteral("3") });
    QSignalSpy updated(&profile, &ProfileModel::sigProfileUpdated);
    profile.checkVersionCompatible(QStringLiteral("2.0.0"));
    QCOMPARE(profile.getCompatibleStatus(), ProfileModel::CeVersionNotChecked);
    QCOMPARE(updated.count(), 0);
}

void TestProfileModel::compatibilityErrorShowsStationTextAsText()
{
    ProfileModel profile;
    profile.setCurrentVersion(c_programVersion);
    // The leading 9 makes the station newer than 1.3.0 whatever becomes of the third part, so an
    // error message is produced. The tag rides along in the version text, which comes from the
    // station and ends up in that message.
    profile.setVersionNumber(QStringLiteral("9.9.9<img src=x>"));
    profile.checkVersionCompatible(profile.getVersionNumber());
    const QString message = profile.getCompatibleStatusErrorMessage();
    // The message is itself markup: its own line breaks must survive while the station's text is
    // escaped. Escaping the whole message would fail here, and escaping nothing would fail on the
    // next check.
    QVERIFY(message.contains(QStringLiteral(".<br><br>")));
    QVERIFY2(!message.contains(QStringLiteral("<img")), qPrintable(message));
}

void TestProfileModel::jsonFormKeepsItsThreeKeys()
{
    ProfileModel profile;
    profile.setName(QStringLiteral("S1"));
    const QJsonObject json = profile.toJsonObject();
    // QJsonObject lists its keys sorted, so the expected order is alphabetical and says nothing
    // about the order of insertion. The address key is present although no address was set.
    QCOMPARE(json.keys(), (QStringList { "ipAddress", "name", "versionNumber" }));
    QCOMPARE(json.value("ipAddress").toString(), QString());

    // A value of the wrong type is passed over without giving up the rest of the object: the
    // number 5 leaves the name "S1", and the address beside it is still taken.
    profile.loadFromJson({ { "name", 5 }, { "ipAddress", "10.0.0.2" } });
    QCOMPARE(profile.getName(), QStringLiteral("S1"));
    QCOMPARE(profile.getIpAdress(), QStringLiteral("10.0.0.2"));
}

// A profile without an address is local, and it has no station whose version could differ. Loading
// it with a name is enough to make it compatible and valid, without a call to
// checkVersionCompatible().
void TestProfileModel::namedLocalProfileLoadsCompatible()
{
    ProfileModel profile;
    profile.loadFromJson({ { "name", "Bench" } });
    QVERIFY(profile.isLocalProfile());
    QCOMPARE(profile.getCompatibleStatus(), ProfileModel::CeVersionCompatible);
    QVERIFY(profile.isValid());
}

void TestProfileModel::connectionStateAndColours()
{
    ProfileModel local;
    QSignalSpy localUpdates(&local, &ProfileModel::sigProfileUpdated);
    // A local profile has nothing to connect to, so the request changes no state and emits
    // nothing.
    local.setConnecting(true);
    QCOMPARE(localUpdates.count(), 0);
    QVERIFY(!local.isConnecting());
    local.setConnected(true);
    // Gray holds for a local profile even when it is marked connected. The red, orange and green
    // below belong to profiles with an address.
    QCOMPARE(local.getStatusColor(), QStringLiteral("gray"));

    ProfileModel remote;
    remote.setIpAdress(QStringLiteral("10.0.0.2"));
    // Setting the address alone does not mark the profile as modified.
    QVERIFY(!remote.isModified());
    QCOMPARE(remote.getStatusColor(), QStringLiteral("red"));
    remote.setConnecting(true);
    QCOMPARE(remote.getStatusColor(), QStringLiteral("orange"));
    remote.setConnected(true);
    QCOMPARE(remote.getStatusColor(), QStringLiteral("green"));
    // Becoming connected also ends the connecting state, so the two flags are not left set
    // together after a successful attempt.
    QVERIFY(!remote.isConnecting());

    QSignalSpy checked(&remote, &ProfileModel::sigCheckedUpdated);
    remote.setIsChecked(false);
    QCOMPARE(checked.count(), 1);
}

// Pins the role numbers, their order and their columns. 257 and 258 are the first two values above
// Qt::UserRole, which is 256, so a role inserted in front would shift the others and fail here.
void TestProfileModel::roleDefinitions()
{
    const auto &roles = ProfileModel::getRoleDefinitions();
    QCOMPARE(roles.size(), 2);
    QCOMPARE(roles.at(0).propertyName, QStringLiteral("name"));
    QCOMPARE(roles.at(0).role, 257);
    QCOMPARE(roles.at(0).column, 0);
    QCOMPARE(roles.at(0).headerText, QStringLiteral("Name"));
    QCOMPARE(roles.at(1).propertyName, QStringLiteral("connected"));
    QCOMPARE(roles.at(1).role, 258);
    QCOMPARE(roles.at(1).column, -1);
}

// A new profile starts in edit mode, and saving ends both that mode and the modified state. The
// file is compared byte for byte with the indented JSON form, so a change of formatting fails as
// well as a change of content.
void TestProfileModel::savedConfigurationIsIndentedAndEndsEditMode()
{
    ProfileModel profile;
    QVERIFY(profile.isEditMode());
    profile.setName(QStringLiteral("S1"));
    QVERIFY(profile.isModified());
    profile.saveProfileConfiguration();
    QVERIFY(!profile.isModified());
    QVERIFY(!profile.isEditMode());
    const QString path = PreConfiguration::editorConfigFilePath(profile.getUuid().toString(QUuid::WithBraces));
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes, QJsonDocument(profile.toJsonObject()).toJson(QJsonDocument::Indented));
    // Saving goes through a file with this suffix that is then renamed onto the target. One left
    // behind would mean that the last step did not complete.
    QVERIFY(!QFile::exists(path + ".tmp"));
}

void TestProfileModel::savedProfileLoadsBack()
{
    const auto saved = savedRemoteProfile(QStringLiteral("Line 4"));
    // Building a profile from a uuid reads its saved configuration. It comes back outside edit
    // mode and unmodified, unlike a profile built without a uuid.
    ProfileModel loaded(saved->getUuid());
    QCOMPARE(loaded.getName(), QStringLiteral("Line 4"));
    QCOMPARE(loaded.getIpAdress(), QStringLiteral("192.168.1.20"));
    QVERIFY(!loaded.isEditMode());
    QVERIFY(!loaded.isModified());
    QCOMPARE(loaded.profileFolderPath(), QDir(m_profiles.path()).filePath(saved->getUuid().toString()));

    loaded.deleteProfileConfiguration();
    // Deleting the configuration takes away the whole profile folder, not just the file inside it.
    QVERIFY(!QFileInfo::exists(loaded.profileFolderPath()));
}

// Two refusals of saveFileFromByteArray(): empty bytes, even for a folder that exists, and a
// target whose folder does not exist. In both cases neither the target nor its temporary file may
// remain, and the missing folder must not be created on the way.
void TestProfileModel::emptyOrHomelessBytesWriteNothing()
{
    const QString missing = QDir(m_profiles.path()).filePath("nowhere/elements.json");
    QVERIFY(!ProfileModel::saveFileFromByteArray(QByteArray(), QDir(m_profiles.path()).filePath("a.json")));
    QVERIFY(!QFile::exists(QDir(m_profiles.path()).filePath("a.json")));
    QVERIFY(!QFile::exists(QDir(m_profiles.path()).filePath("a.json.tmp")));
    QVERIFY(!ProfileModel::saveFileFromByteArray("{}", missing));
    QVERIFY(!QFile::exists(missing + ".tmp"));
    QVERIFY(!QFileInfo::exists(QFileInfo(missing).path()));
}

void TestProfileModel::staleTemporaryFileIsOverwritten()
{
    const QString target = QDir(m_profiles.path()).filePath("elements.json");
    // Stands for the remains of an interrupted save. The new content is 8 bytes against 4096 here,
    // so a temporary file that was not truncated would carry a long tail of x into the target.
    QVERIFY(writeAll(target + ".tmp", QByteArray(4096, 'x')));
    QVERIFY(ProfileModel::saveFileFromByteArray("{\"a\": 1}", target));
    QCOMPARE(readAll(target), QByteArray("{\"a\": 1}"));
    QVERIFY(!QFile::exists(target + ".tmp"));
}

void TestProfileModel::failedRenameKeepsTheTarget()
{
    // A folder in the target's place cannot be replaced by a file: the rename fails.
    const QString target = QDir(m_profiles.path()).filePath("elements.json");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(writeAll(target + "/kept", "old"));
    // The capture must exist before the call whose log line it is to catch.
    StationTest::LogCapture log;
    QVERIFY(!ProfileModel::saveFileFromByteArray("{\"new\": true}", target));
    QVERIFY(log.contains("[ProfileModel] ERROR: Unable to rename temporary file to: "));
    QCOMPARE(readAll(target + "/kept"), QByteArray("old"));
    // A failed rename must clean up after itself, or the next listing of the folder would show a
    // stray file.
    QVERIFY(!QFile::exists(target + ".tmp"));
}

void TestProfileModel::fullDiskKeepsTheElementsFile()
{
    // Run by its own test entry, which mounts a small tmpfs for it.
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    // Without the mount the disk could not be filled, so the test is skipped instead of failing.
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");
    const QString target = mountPoint + QStringLiteral("/elements.json");
    const QByteArray previous = elementsFile("2024-05-02T10:00:10");
    QVERIFY(writeAll(target, previous));
    // 2 MiB is 2097152 bytes; the mount must have less room than that for the write to fail. The
    // space runs out while the temporary file is being written, so the previous target is still
    // whole.
    QVERIFY(!ProfileModel::saveFileFromByteArray(QByteArray(2 * 1024 * 1024, ' '), target));
    QCOMPARE(readAll(target), previous);
    // Hidden files are listed too, so a leftover temporary file is noticed whatever its name
    // starts with.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList { "elements.json" });
}

// A received date counts as more recent as long as it lies less than 10 s before the local one.
// Against 10:00:10, the received 10:00:01 is 9 s older and accepted, while 10:00:00 is exactly 10
// s older and refused, so the limit itself is outside.
void TestProfileModel::elementDates_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("moreRecent");
    const QByteArray at10 = elementsFile("2024-05-02T10:00:10");
    QTest::newRow("9 s older") << at10 << "2024-05-02T10:00:01" << true;
    QTest::newRow("10 s older") << at10 << "2024-05-02T10:00:00" << false;
    // The gap is 9.5 s, still under 10. The row also requires that a local date with a fraction of
    // a second is understood.
    QTest::newRow("milliseconds") << elementsFile("2024-05-02T10:00:10.500") << "2024-05-02T10:00:01" << true;
    QTest::newRow("newer") << at10 << "2024-05-02T11:00:00" << true;
    QTest::newRow("not a date") << at10 << "x" << false;
    // A local file that carries no date gives way even to a date of the year 2000.
    QTest::newRow("local without date") << QByteArray("{\"a\": 1}") << "2000-01-01T00:00:00" << true;
    // With no local file the answer is yes although "x" is no date, so here the absent file
    // decides and not the received text.
    QTest::newRow("no local file") << QByteArray() << "x" << true;
}

void TestProfileModel::elementDates()
{
    QFETCH(QByteArray, local);
    QFETCH(QString, received);
    QFETCH(bool, moreRecent);
    const auto profile = savedRemoteProfile();
    // Empty bytes stand for "no file". Writing them would create an empty file, which is a
    // different case.
    if (!local.isEmpty())
        QVERIFY(writeAll(PreConfiguration::elementsConfigFilePath(profile->profileFolderPath()), local));
    QCOMPARE(profile->isElementDateMoreRecent(received), moreRecent);
}

void TestProfileModel::defaultElementFileIsInstalledWritable()
{
    const auto profile = savedRemoteProfile();
    QSignalSpy finished(profile.get(), &ProfileModel::sigLoadingFinished);
    profile->setDefaultElementsFile();
    const QString installed = profile->getElementsFilePath();
    QVERIFY(!installed.isEmpty());
    QCOMPARE(readAll(installed), readAll(PreConfiguration::defaultElementsConfigFilePath()));
    // Checked apart from the bytes, because a file copy can take over read-only permissions from
    // its source.
    QVERIFY(QFileInfo(installed).isWritable());
    QVERIFY(profile->isElementsLoaded());
    QCOMPARE(finished.count(), 1);
    // The argument is false when the element file was put in place anew. elementsAnswer() shows
    // the counterpart: true when the existing file was kept.
    QCOMPARE(finished.first().first().toBool(), false);
}

void TestProfileModel::existingElementFileIsKept()
{
    const auto profile = savedRemoteProfile();
    const QString path = PreConfiguration::elementsConfigFilePath(profile->profileFolderPath());
    QVERIFY(writeAll(path, elementsFile("2024-05-02T10:00:10")));
    QSignalSpy finished(profile.get(), &ProfileModel::sigLoadingFinished);
    profile->setDefaultElementsFile();
    QCOMPARE(readAll(path), elementsFile("2024-05-02T10:00:10"));
    // Keeping the existing file does not count as loading it, yet the finished signal is still
    // sent, so a listener waiting for the end of loading gets its answer.
    QVERIFY(!profile->isElementsLoaded());
    QCOMPARE(finished.count(), 1);

    // From an unpacked backup, its element file replaces the profile's.
    QTemporaryDir backup;
    QVERIFY(writeAll(PreConfiguration::elementsConfigFilePath(backup.path()), elementsFile("2030-01-01T00:00:00", "b")));
    // From here on the element file of this folder takes precedence over the profile's own, which
    // the same call left alone a moment ago. The marker "b" and the date show which file won.
    profile->setExternalProfileFolderPath(backup.path());
    profile->setDefaultElementsFile();
    QCOMPARE(readAll(path), elementsFile("2030-01-01T00:00:00", "b"));
    QVERIFY(profile->isElementsLoaded());
}

void TestProfileModel::copyReplaceFile()
{
    QTemporaryDir source;
    QTemporaryDir target;
    const QString file = QDir(source.path()).filePath("A.seq");
    QVERIFY(writeAll(file, "new"));
    QVERIFY(writeAll(QDir(target.path()).filePath("A.seq"), "old"));
    // The second argument is the target folder; the file keeps its name there. The existing
    // "A.seq" is replaced and no temporary file stays beside it.
    QVERIFY(ProfileModel::copyReplaceFile(file, target.path()));
    QCOMPARE(readAll(QDir(target.path()).filePath("A.seq")), QByteArray("new"));
    QVERIFY(!QFile::exists(QDir(target.path()).filePath("A.seq.tmp")));

    // Onto itself: nothing is lost.
    QVERIFY(ProfileModel::copyReplaceFile(file, source.path()));
    QCOMPARE(readAll(file), QByteArray("new"));

    // A source that does not exist is reported by the return value.
    QVERIFY(!ProfileModel::copyReplaceFile(QDir(source.path()).filePath("missing.seq"), target.path()));
}

void TestProfileModel::backupArchiveHoldsTheProfileFiles()
{
    auto profile = savedRemoteProfile();
    // Connected and compatible is the state in which the export is tried. The bare profile at the
    // end of this test shows the opposite: it is refused as not valid.
    profile->setConnected(true);
    profile->checkVersionCompatible(QStringLiteral("1.3.0"));
    QVERIFY(writeAll(PreConfiguration::elementsConfigFilePath(profile->profileFolderPath()), elementsFile("2024-01-01T00:00:00")));
    QVERIFY(profile->saveConfigUpdateFile({ { "printers", QJsonObject { { "label", "Zebra" } } } }));

    QTemporaryDir exports;
    QVERIFY(profile->exportCurrentProfileToBackupFile(exports.path()));
    Zip archive;
    // The archive is opened by its path with true here, and from bytes in memory with false
    // further down. encodeName() gives the path in the encoding that the file system expects.
    QVERIFY(archive.Open(QFile::encodeName(QDir(exports.path()).filePath("config.cfg")).toStdString(), true));
    std::string elements;
    QVERIFY(archive.GetFile("elements.json", elements));
    QCOMPARE(QByteArray::fromStdString(elements), elementsFile("2024-01-01T00:00:00"));
    QVERIFY(archive.contains("config_update.json"));
    archive.Close();

    const QByteArray bytes = profile->getBackupFile();
    Zip inMemory;
    QVERIFY(inMemory.Open(bytes.toStdString(), false));
    QVERIFY(inMemory.contains("elements.json"));
    // getBackupFile() hands over the archive as bytes and must not leave an archive file in the
    // profile folder.
    QVERIFY(!QFile::exists(QDir(profile->profileFolderPath()).filePath("config.cfg")));

    StationTest::LogCapture log;
    ProfileModel invalid;
    // A single call is expected to log both errors, so finding the profile invalid must not end
    // the checks before the empty folder path is reported.
    QVERIFY(!invalid.exportCurrentProfileToBackupFile(QString()));
    QVERIFY(log.contains("[ProfileModel] ERROR: Current profile is not valid, cannot export to file"));
    QVERIFY(log.contains("[ProfileModel] ERROR: export folder path is empty"));
}

void TestProfileModel::stationConfigurationGivesNameVersionAndPrinters()
{
    const auto profile = savedRemoteProfile();
    QTemporaryDir backup;
    const QString path = QDir(backup.path()).filePath("config_system.json");
    QVERIFY(writeAll(path,
        R"({"system": {"name": "Line 7", "version": "1.3.0"}, "printers": {"label": {"name": "Zebra"}}, "users": []})"));
    profile->loadConfigFromFile(path);
    QCOMPARE(profile->getName(), QStringLiteral("Line 7"));
    QCOMPARE(profile->getVersionNumber(), QStringLiteral("1.3.0"));
    const QJsonObject update = QJsonDocument::fromJson(readAll(profile->getConfigFilePath())).object();
    // The station's file also has "system" and "users". Name and version are taken into the
    // profile itself, and of the rest just the printers reach the update file.
    QCOMPARE(update.keys(), QStringList { "printers" });

    // Without printers, the name and version still apply and the update stays.
    QVERIFY(writeAll(path, R"({"system": {"name": "Line 8"}})"));
    profile->loadConfigFromFile(path);
    QCOMPARE(profile->getName(), QStringLiteral("Line 8"));
    QCOMPARE(profile->getVersionNumber(), QStringLiteral("1.3.0"));
    // A file without printers must not wipe the settings stored by the first load, so the update
    // is compared with the one read before. The absent version likewise leaves 1.3.0 in place.
    QCOMPARE(QJsonDocument::fromJson(readAll(profile->getConfigFilePath())).object(), update);
}

void TestProfileModel::statusAnswerSetsIdentityAndSaves()
{
    auto profile = savedRemoteProfile(QStringLiteral("old"));
    QSignalSpy finished(profile.get(), &ProfileModel::sigProfileProcessGetStatusFinished);
    // The answer is handled within the call, so the checks can follow at once without an event
    // loop.
    profile->rcvCommandResults(
        { { "commandName", "getStatus" }, { "status", true }, { "appName", "S1" }, { "version", "1.3.0" } });
    QVERIFY(profile->isConnected());
    QCOMPARE(profile->getName(), QStringLiteral("S1"));
    QCOMPARE(profile->getVersionNumber(), QStringLiteral("1.3.0"));
    QCOMPARE(profile->getCompatibleStatus(), ProfileModel::CeVersionCompatible);
    QCOMPARE(finished.count(), 1);
    // Outside edit mode the changed identity is saved by itself.
    ProfileModel reloaded(profile->getUuid());
    QCOMPARE(reloaded.getName(), QStringLiteral("S1"));

    // Without a version the stored one stays, but the comparison reads 0.0.0.
    profile->rcvCommandResults({ { "commandName", "getStatus" }, { "status", true }, { "appName", "S1" } });
    QCOMPARE(profile->getVersionNumber(), QStringLiteral("1.3.0"));
    QCOMPARE(profile->getCompatibleStatus(), ProfileModel::CeOlderVersion);

    // A command name in another case is not the status answer.
    profile->rcvCommandResults({ { "commandName", "GetStatus" }, { "status", true }, { "appName", "other" } });
    QCOMPARE(profile->getName(), QStringLiteral("S1"));
}

// A station that can't be reached still gets a default element file, but just at the first failed
// status. Trace: the first failure installs the file, sends one signal and clears the pending
// flag; after the file is removed, a second failure installs nothing and the count stays at 1.
void TestProfileModel::firstFailedStatusInstallsElementsOnce()
{
    const auto profile = savedRemoteProfile();
    QSignalSpy finished(profile.get(), &ProfileModel::sigLoadingFinished);
    profile->rcvCommandResults({ { "commandName", "getStatus" }, { "status", false } });
    QVERIFY(!profile->getElementsFilePath().isEmpty());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!profile->isFirstStatusPending());
    QFile::remove(profile->getElementsFilePath());
    profile->rcvCommandResults({ { "commandName", "getStatus" }, { "status", false } });
    QVERIFY(profile->getElementsFilePath().isEmpty());
    QCOMPARE(finished.count(), 1);
}

void TestProfileModel::elementsAnswer_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("newer") << "2024-05-02T10:05:00" << true;
    // Local is 10:00:10, so the received file is exactly 10 s older and falls under the same limit
    // as in elementDates_data(): it is not taken.
    QTest::newRow("older by 10 s") << "2024-05-02T10:00:00" << false;
}

void TestProfileModel::elementsAnswer()
{
    QFETCH(QString, received);
    QFETCH(bool, replaced);
    const auto profile = savedRemoteProfile();
    const QString path = PreConfiguration::elementsConfigFilePath(profile->profileFolderPath());
    QVERIFY(writeAll(path, elementsFile("2024-05-02T10:00:10")));
    const QByteArray file = elementsFile(received, "station");
    QSignalSpy finished(profile.get(), &ProfileModel::sigLoadingFinished);
    profile->rcvCommandResults({ { "commandName", "getElements" }, { "status", true }, { "file", file },
        { "headers", QVariantMap { { "X-Config", R"({"printers": {"label": "Zebra"}})" } } } });
    QCOMPARE(readAll(path), replaced ? file : elementsFile("2024-05-02T10:00:10"));
    QCOMPARE(finished.count(), 1);
    // The argument is the reverse of "replaced": true tells the listener that the file on disk
    // stayed as it was.
    QCOMPARE(finished.first().first().toBool(), !replaced);
    // An answer from the station counts as loaded even when the local file was kept. That differs
    // from setDefaultElementsFile(), which leaves the flag unset in that case.
    QVERIFY(profile->isElementsLoaded());
    // The printer settings are stored either way.
    QCOMPARE(QJsonDocument::fromJson(readAll(profile->getConfigFilePath())).object().value("printers").toObject(),
        (QJsonObject { { "label", "Zebra" } }));
}

void TestProfileModel::configHeaderKeepsOnlyPrinters()
{
    const auto profile = savedRemoteProfile();
    // This answer carries no "status" entry, and its header is evaluated all the same. The user
    // entry stands for station data that must not reach the profile's files.
    profile->rcvCommandResults({ { "commandName", "getElements" }, { "file", elementsFile("2024-05-02T10:00:10") },
        { "headers",
            QVariantMap { { "X-Config", R"({"printers": {"label": "Zebra"}, "users": [{"login": "root"}]})" } } } });
    const QJsonObject update = QJsonDocument::fromJson(readAll(profile->getConfigFilePath())).object();
    QCOMPARE(update.keys(), QStringList { "printers" });
}

void TestProfileModel::configHeaderThatIsNotAnObjectStoresNothing_data()
{
    QTest::addColumn<QString>("header");
    // Valid JSON, but a list has no "printers" member to take, so it is treated like a header that
    // can't be parsed.
    QTest::newRow("array") << "[1, 2]";
    // The server is a peer: Qt's parser would lose the first value's memory.
    QTest::newRow("member named twice") << R"({"printers": {}, "printers": {"label": "Zebra"}})";
}

void TestProfileModel::configHeaderThatIsNotAnObjectStoresNothing()
{
    QFETCH(QString, header);
    const auto profile = savedRemoteProfile();
    StationTest::LogCapture log;
    profile->rcvCommandResults({ { "commandName", "getElements" }, { "file", elementsFile("2024-05-02T10:00:10") },
        { "headers", QVariantMap { { "X-Config", header } } } });
    QVERIFY(log.contains("[ProfileModel] Failed to parse X-Config header:"));
    QVERIFY(profile->getConfigFilePath().isEmpty());
    // A bad header costs the printer settings but not the elements: the file in the same answer is
    // still taken.
    QVERIFY(profile->isElementsLoaded());
}

void TestProfileModel::keepAliveTouchesOnlyTheConnection()
{
    const auto profile = savedRemoteProfile();
    profile->rcvCommandResults(
        { { "commandName", "getStatus" }, { "status", true }, { "appName", "S1" }, { "version", "1.3.0" } });
    QCOMPARE(profile->getStatusColor(), QStringLiteral("green"));
    // Attached after the status answer, so that the signals of that answer are not counted.
    QSignalSpy updated(profile.get(), &ProfileModel::sigProfileUpdated);
    // Keep-alive data without a "status" entry says nothing about the connection. Both maps must
    // pass without a signal.
    profile->handleKeepAliveData({});
    profile->handleKeepAliveData({ { "other", 1 } });
    QCOMPARE(updated.count(), 0);
    profile->handleKeepAliveData({ { "status", false } });
    QCOMPARE(profile->getStatusColor(), QStringLiteral("red"));
    // Losing the connection keeps what was learned from the earlier answer: version status and
    // name stay as they were.
    QCOMPARE(profile->getCompatibleStatus(), ProfileModel::CeVersionCompatible);
    QCOMPARE(profile->getName(), QStringLiteral("S1"));
}

// An answer to another command, even a successful one, ends the connecting state without making
// the profile connected. Otherwise the profile would stay orange with no status answer on its way.
void TestProfileModel::unansweredAttemptEndsRed()
{
    const auto profile = savedRemoteProfile();
    profile->setConnecting(true);
    profile->rcvCommandResults({ { "commandName", "getSequencesList" }, { "status", true } });
    QVERIFY(!profile->isConnecting());
    QCOMPARE(profile->getStatusColor(), QStringLiteral("red"));
}

// A core application is enough, since no window is opened. The macro creates it before the tests
// run, which initTestCase() needs when it passes QCoreApplication::instance() on.
QTEST_GUILESS_MAIN(TestProfileModel)
#include "tst_profile_model.moc"
