/*
 * Runs one Profiles object through its public calls and checks the signals it emits, the files it
 * leaves and the transfer states it reports. The station is built once, while init() empties the
 * profiles and sequences folders and creates a new manager for each test. Most tests write profile
 * folders with saveProfile(), call updateProfilesList() to read them, and only then use row
 * numbers, since the rows come from that listing. A test that plays a station calls answer() with
 * a saved profile's id, the manager's id or the id of a caught command. It must then let the event
 * loop run before it looks at the result.
 */
#include <station/shell/tests/application/application_station.h>
#include <configuration/d_be_configuration.h>
#include <station/profiles/profiles.h>
#include <station/profiles/tests/profiles_test_files.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/io/zip_archive.h>
#include <test_support/log_capture.h>
#include <test_support/station_configuration.h>
#include <manager_bench.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ProfilesTest;

/*
 * The profiles manager on a temporary station with the real plug-in
 * manager (its bus endpoint) and a real profiles folder. The information
 * server is played by the test: it catches each command the manager
 * emits and answers through the manager's answer slot, queued, as the
 * information server's worker does.
 */
class TestProfiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, then init() and cleanup() around each test function and
    // around each row of a data-driven one, so rows share no manager.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs the two by name: the slot ending in _data fills the table that the slot
    // without the ending reads row by row.
    void versionGetsThreeParts_data();
    void versionGetsThreeParts();
    void listingTakesOnlySavedProfileFolders();
    void statusAnswerWithoutNameIsRefused();
    void failedAnswerWithoutErrorShowsNothing();
    void selectedStationIsLoadedAndPolled();
    void keepAliveDefault();
    void stationOfAnotherVersionIsRefused();
    void selectingTheCurrentProfileOnlyLeavesEditMode();
    void invalidRowsDropTheCurrentProfile();
    void newProfileNeverSavedLeavesNoFolder();
    void backupWithoutElementsLeavesNoFolder();
    void backupGivesItsElementsToTheNewProfile();
    void filtersAndMarks();

    void importFromStationSendsOneRequestPerName();
    void transferAnswers();
    void receivedFileNames_data();
    void receivedFileNames();
    void importFromFiles();
    void exportToFolder();
    void exportToStations();

private:
    //! Answers as the information server does: later, from the event loop.
    void answer(const QUuid &id, const QVariantMap &results);
    // Asks the configuration singleton on each call instead of keeping the path, because the
    // station that sets it up does not exist before initTestCase().
    QString sequencesDirectory() const { return DBeConfiguration::getInstance()->sequencesDirectoryPath(); }

    // Members are destroyed in reverse order, so the manager goes first and the station last. The
    // station stays null until initTestCase(), while the bus below is built together with the test
    // object.
    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    StationTest::ManagerBench m_bus;
    // Replaced for each test. Raw pointers taken from it, such as its timer or its list models,
    // must not be kept past cleanup().
    std::unique_ptr<Profiles> m_profiles;
};

void TestProfiles::initTestCase()
{
    ApplicationTest::ApplicationStation::Options options;
    // Matches QTEST_GUILESS_MAIN at the end, which creates only a core application, without GUI
    // support.
    options.withGuiEngine = false;
    options.editorOnly = true;
    m_station = std::make_unique<ApplicationTest::ApplicationStation>(options);
    QVERIFY(m_station->isValid());
    QVERIFY(StationTest::stationConfiguration());
    // init() deletes this folder recursively. An empty path would make QDir mean the working
    // directory, so the run has to stop here before any test starts.
    QVERIFY(!sequencesDirectory().isEmpty());
}

void TestProfiles::init()
{
    // Both folders are emptied before the manager exists, so it starts with nothing from the
    // previous test. The sequences folder is created again because tests write files straight into
    // it.
    QDir(PreConfiguration::profilesDirectoryPath()).removeRecursively();
    QDir(sequencesDirectory()).removeRecursively();
    QDir().mkpath(sequencesDirectory());
    // The server pointer is null because the test answers in its place. 1.3.0 is the version that
    // the stations' answers are measured against.
    m_profiles = std::make_unique<Profiles>(nullptr, QPointer<DInformationServer>(), QStringLiteral("1.3.0"));
    QVERIFY(m_profiles->statusTimer());
}

void TestProfiles::cleanup()
{
    // Destroying the receiver also discards calls still queued for it, so a late answer cannot
    // reach the manager of the next test.
    m_profiles.reset();
}

// Posts the call instead of making it, so a spy's wait(), which needs an emission after it starts,
// can see the result. Nothing happens until the caller runs the event loop through wait(), a QTRY
// macro or processEvents().
void TestProfiles::answer(const QUuid &id, const QVariantMap &results)
{
    // The slot is found by name and argument types at run time. If either changes, the compiler
    // says nothing, the call is not made, and the tests that wait for its effect time out.
    QMetaObject::invokeMethod(m_profiles.get(), "sltRcvHalvoCommand", Qt::QueuedConnection, Q_ARG(QUuid, id),
        Q_ARG(QVariantMap, results));
}

void TestProfiles::versionGetsThreeParts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("parts");
    // Three parts are a minimum: "1.3" is filled up with a "0", while the four parts of the next
    // row are all kept.
    QTest::newRow("two parts") << "1.3" << QStringList { "1", "3", "0" };
    QTest::newRow("four parts") << "1.3.0.7" << QStringList { "1", "3", "0", "7" };
}

void TestProfiles::versionGetsThreeParts()
{
    QFETCH(QString, version);
    // The version is a constructor argument, so this test needs its own manager beside the one
    // from init().
    Profiles profiles(nullptr, {}, version);
    QTEST(profiles.editorVersion(), "parts");
}

void TestProfiles::listingTakesOnlySavedProfileFolders()
{
    // Two real profiles stand against three decoys, each failing in one way: a UUID folder without
    // config.json, a config.json in a folder not named by a UUID, and a plain file with a UUID as
    // its name.
    const QString remote = saveProfile("S1", "192.168.1.20");
    const QString local = saveProfile("Bench", QString());
    const QString directory = PreConfiguration::profilesDirectoryPath();
    QDir().mkpath(QDir(directory).filePath(QUuid::createUuid().toString())); // no config.json
    QDir().mkpath(QDir(directory).filePath("not-a-uuid"));
    QVERIFY(writeAll(QDir(directory).filePath("not-a-uuid/config.json"), "{}"));
    QVERIFY(writeAll(QDir(directory).filePath(QUuid::createUuid().toString()), "a file"));

    // The spy must exist before the listing, because the status requests go out during
    // updateProfilesList() itself.
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    m_profiles->updateProfilesList();
    QCOMPARE(m_profiles->profilesList()->length(), 2);
    const QList<Sent> commands = sentCommands(sent);
    // Two profiles are listed but one request is sent: the profile saved with an empty address has
    // no station to ask.
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().id, QUuid(remote));
    QCOMPARE(sent.first().at(1).toMap(),
        (QVariantMap { { "targetIp", "192.168.1.20" }, { "command", "getStatus" }, { "parameters", QVariantMap() } }));
    Q_UNUSED(local)
}

void TestProfiles::statusAnswerWithoutNameIsRefused()
{
    const QString remote = saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    QSignalSpy errors(m_profiles.get(), &Profiles::sigShowErrorMessage);
    // The answer reports success and a matching version but has no "appName". That is enough to
    // refuse it: the message ends in " (name)" and the profile stays unconnected.
    answer(QUuid(remote), { { "commandName", "getStatus" }, { "status", true }, { "version", "1.3.0" } });
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().toString(), qtTrId("Profiles_Connection_Done_But_Invalid_HALVO_Config").arg(" (name)"));
    QVERIFY(!m_profiles->profilesList()->m_items.first()->isConnected());
}

void TestProfiles::failedAnswerWithoutErrorShowsNothing()
{
    const QString remote = saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    QSignalSpy errors(m_profiles.get(), &Profiles::sigShowErrorMessage);
    QSignalSpy updated(m_profiles->profilesList()->m_items.first().data(), &ProfileModel::sigProfileUpdated);
    answer(QUuid(remote), { { "commandName", "getStatus" }, { "status", false }, { "error", "" } });
    // The update signal proves that the answer was handled. Without this wait, the zero count
    // below would also hold for an answer still in the queue.
    QVERIFY(updated.wait(5000));
    QCOMPARE(errors.count(), 0);
    // A failure with a reason is shown, even for an id no profile has.
    answer(QUuid::createUuid(), { { "commandName", "getStatus" }, { "status", false }, { "error", "refused" } });
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().toString(), qtTrId("Profiles_Command__1_failed__2").arg("getStatus", "refused"));
}

void TestProfiles::selectedStationIsLoadedAndPolled()
{
    const QString remote = saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    QSharedPointer<ProfileModel> profile = m_profiles->profilesList()->m_items.first();
    QSignalSpy updated(profile.data(), &ProfileModel::sigProfileProcessGetStatusFinished);
    // The station is connected before it is selected, so selectProfile() can ask for its elements
    // at once. stationOfAnotherVersionIsRefused() takes the other order.
    answer(QUuid(remote), { { "commandName", "getStatus" }, { "status", true }, { "appName", "S1" }, { "version", "1.3.0" } });
    QVERIFY(updated.wait(5000));
    QVERIFY(profile->isConnected());

    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    QSignalSpy loadElements(m_profiles.get(), &Profiles::sigLoadElements);
    QSignalSpy loadConfig(m_profiles.get(), &Profiles::sigLoadConfig);
    m_profiles->selectProfile(0);
    QCOMPARE(m_profiles->currentProfile(), profile);
    // sentCommands() leaves the spy's contents in place, so it can be called again for each check.
    QCOMPARE(sentCommands(sent).size(), 1);
    QCOMPARE(sentCommands(sent).first().command, QStringLiteral("getElements"));
    QCOMPARE(sentCommands(sent).first().id, QUuid(remote));

    const QByteArray elements = R"({"lastModification": "2030-01-01T00:00:00", "elements": []})";
    // One answer carries two files: the elements as the body and the configuration in the X-Config
    // header. Both load signals are checked after a single wait, so the configuration has to be
    // announced by the time that wait returns.
    answer(QUuid(remote), { { "commandName", "getElements" }, { "status", true }, { "file", elements },
        { "headers", QVariantMap { { "X-Config", R"({"printers": {}})" } } } });
    QVERIFY(loadElements.wait(5000));
    QCOMPARE(loadElements.first().first().toString(), profile->getElementsFilePath());
    // The element file must hold the received bytes unchanged, not a rewritten form of the same
    // JSON.
    QCOMPARE(readAll(profile->getElementsFilePath()), elements);
    QCOMPARE(loadConfig.count(), 1);
    QCOMPARE(loadConfig.first().first().toString(), profile->getConfigFilePath());

    // The keep-alive goes under the manager's id; a seam shortens its period.
    QVERIFY(m_profiles->statusTimer()->isActive());
    // Changing the interval of a running timer restarts it, so the first poll comes after about 20
    // ms instead of 8 seconds. The spy is cleared next, or the earlier getElements would be taken
    // for the keep-alive.
    m_profiles->statusTimer()->setInterval(20);
    sent.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!sent.isEmpty(), 5000);
    QCOMPARE(sentCommands(sent).first().id, Profiles::c_managerId);
    QCOMPARE(sentCommands(sent).first().command, QStringLiteral("getStatus"));
    // Stopped so that further polls do not mix with the answer below. That answer bears the
    // manager's id, yet its failure must mark the current profile as disconnected.
    m_profiles->statusTimer()->stop();
    answer(Profiles::c_managerId, { { "commandName", "getStatus" }, { "status", false } });
    QTRY_VERIFY_WITH_TIMEOUT(!profile->isConnected(), 5000);

    // A keep-alive answer after the profile was dropped goes nowhere.
    QSignalSpy unloaded(m_profiles.get(), &Profiles::sigUnloadElements);
    m_profiles->clearProfile();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!m_profiles->statusTimer()->isActive());
    QSignalSpy currentUpdated(m_profiles.get(), &Profiles::sigCurrentProfileUpdated);
    answer(Profiles::c_managerId, { { "commandName", "getStatus" }, { "status", true } });
    // Nothing is expected, so there is no signal to wait for. One pass of the event loop delivers
    // the queued answer, and the count then shows that it had no effect.
    QCoreApplication::processEvents();
    QCOMPARE(currentUpdated.count(), 0);
}

void TestProfiles::keepAliveDefault()
{
    QCOMPARE(Profiles::statusInterval(), 8000);
    // Checks the live timer as well as the static value, since the other tests shorten the
    // interval on the timer only.
    QCOMPARE(m_profiles->statusTimer()->interval(), 8000);
}

void TestProfiles::stationOfAnotherVersionIsRefused()
{
    const QString remote = saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    // Selected while its first status request is on the way: the elements follow its answer.
    m_profiles->selectProfile(0);
    QVERIFY(m_profiles->currentProfile());
    QSignalSpy info(m_profiles.get(), &Profiles::sigShowInfoMessage);
    // Created after the selection, so the zero at the end means that no getElements followed the
    // answer.
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    // 2.0.0 against the manager's 1.3.0: the user gets an information message, and the profile
    // leaves both the selection and the list although its status was good.
    answer(QUuid(remote), { { "commandName", "getStatus" }, { "status", true }, { "appName", "S1" }, { "version", "2.0.0" } });
    QVERIFY(info.wait(5000));
    QVERIFY(!info.first().first().toString().isEmpty());
    QVERIFY(!m_profiles->currentProfile());
    QCOMPARE(m_profiles->profilesList()->length(), 0);
    QCOMPARE(sent.count(), 0);
}

void TestProfiles::selectingTheCurrentProfileOnlyLeavesEditMode()
{
    saveProfile("Bench", QString());
    m_profiles->updateProfilesList();
    QSignalSpy loadElements(m_profiles.get(), &Profiles::sigLoadElements);
    m_profiles->selectProfile(0);
    // A local profile falls back to its saved or default element file at once.
    QCOMPARE(loadElements.count(), 1);
    m_profiles->currentProfile()->setIsEditMode(true);
    QSignalSpy unloaded(m_profiles.get(), &Profiles::sigUnloadElements);
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    // Row 0 is already current, so this call may end edit mode but must not unload, reload or ask
    // a station. The load count stays at the 1 from the first selection.
    m_profiles->selectProfile(0);
    QVERIFY(!m_profiles->currentProfile()->isEditMode());
    QCOMPARE(unloaded.count(), 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(loadElements.count(), 1);
}

void TestProfiles::invalidRowsDropTheCurrentProfile()
{
    saveProfile("Bench", QString());
    m_profiles->updateProfilesList();
    // The three methods share one signature, which lets a single loop call them through a member
    // pointer. Each round selects row 0 again because the round before left no current profile.
    for (const auto &call : { &Profiles::selectProfile, &Profiles::editProfile, &Profiles::deleteProfile }) {
        m_profiles->selectProfile(0);
        QVERIFY(m_profiles->currentProfile());
        // A new capture for each round keeps a message logged by an earlier method from satisfying
        // the check for this one.
        StationTest::LogCapture log;
        QSignalSpy changed(m_profiles.get(), &Profiles::sigCurrentProfileChanged);
        (m_profiles.get()->*call)(-1);
        QVERIFY(log.contains("[Profiles] ERROR: Invalid profile index:"));
        QVERIFY(!m_profiles->currentProfile());
        QVERIFY(changed.count() >= 1);
    }
    // Also shows that deleteProfile(-1) removed nothing: row 0 can still be selected, as the last
    // check confirms.
    m_profiles->selectProfile(0);
    StationTest::LogCapture log;
    // Marking a bad row logs the same error but, unlike the three calls above, leaves the current
    // profile in place.
    m_profiles->checkProfile(-1);
    QVERIFY(log.contains("[Profiles] ERROR: Invalid profile index:"));
    QVERIFY(m_profiles->currentProfile());
}

void TestProfiles::newProfileNeverSavedLeavesNoFolder()
{
    m_profiles->initNewProfile();
    const QString folder = m_profiles->currentProfile()->profileFolderPath();
    // The folder is made by hand so that clearProfile() has something to remove for a profile that
    // was not saved.
    QVERIFY(QDir().mkpath(folder));
    m_profiles->clearProfile();
    QVERIFY(!QFileInfo::exists(folder));

    // A saved one keeps its folder.
    m_profiles->initNewProfile();
    m_profiles->currentProfile()->setName("Bench");
    m_profiles->saveProfile();
    const QString saved = m_profiles->currentProfile()->profileFolderPath();
    // Saving stamps the profile with the version the manager was built with.
    QCOMPARE(m_profiles->currentProfile()->getVersionNumber(), QStringLiteral("1.3.0"));
    m_profiles->clearProfile();
    QVERIFY(QFileInfo::exists(saved));
}

void TestProfiles::backupWithoutElementsLeavesNoFolder()
{
    QTemporaryDir work;
    const QString source = QDir(work.path()).filePath("config_system.json");
    QVERIFY(writeAll(source, "{}"));
    const QString archivePath = QDir(work.path()).filePath("backup.cfg");
    {
        // The inner block closes and destroys the archive before the manager opens the same path.
        Zip archive;
        QVERIFY(archive.CreateInMemory(QFile::encodeName(archivePath).toStdString()));
        QVERIFY(archive.AddFile(QFile::encodeName(source).toStdString(), "config_system.json"));
        archive.Close();
    }
    m_profiles->initNewProfile();
    // Taken after the test's own temporary folder and the new profile exist, so both lists contain
    // them. A folder left behind by the failed unpacking would make the lists differ.
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    StationTest::LogCapture log;
    // The backup is named by a file URL here and by a plain path for the missing file below;
    // openBackupFile() has to cope with both forms and return false.
    QVERIFY(!m_profiles->openBackupFile(QUrl::fromLocalFile(archivePath).toString()));
    QVERIFY(log.contains("[Profiles] ERROR: backup file does not contain element file"));
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    QVERIFY(!m_profiles->openBackupFile(QDir(work.path()).filePath("missing.cfg")));
}

void TestProfiles::backupGivesItsElementsToTheNewProfile()
{
    QTemporaryDir work;
    const QString elements = QDir(work.path()).filePath("elements.json");
    // The "from" entry is a marker: finding "backup" in the loaded file later proves that it came
    // from the archive and not from the default elements.
    QVERIFY(writeAll(elements, R"({"lastModification": "2024-01-01T00:00:00", "from": "backup"})"));
    const QString system = QDir(work.path()).filePath("config_system.json");
    QVERIFY(writeAll(system, R"({"system": {"name": "Line 9", "version": "1.3.0"}, "printers": {"a": {}}})"));
    const QString archivePath = QDir(work.path()).filePath("backup.cfg");
    {
        Zip archive;
        QVERIFY(archive.CreateInMemory(QFile::encodeName(archivePath).toStdString()));
        QVERIFY(archive.AddFile(QFile::encodeName(elements).toStdString(), "elements.json"));
        QVERIFY(archive.AddFile(QFile::encodeName(system).toStdString(), "config_system.json"));
        archive.Close();
    }
    m_profiles->initNewProfile();
    QVERIFY(m_profiles->openBackupFile(archivePath));
    // The name is taken from system.name in config_system.json as soon as the backup is opened,
    // before any save.
    QCOMPARE(m_profiles->currentProfile()->getName(), QStringLiteral("Line 9"));
    QSignalSpy loadElements(m_profiles.get(), &Profiles::sigLoadElements);
    // The elements are announced once, when the profile is saved. The spy is created after the
    // backup was opened, so this count covers the save alone.
    m_profiles->saveProfile();
    QCOMPARE(loadElements.count(), 1);
    QVERIFY(readAll(loadElements.first().first().toString()).contains("backup"));
    // init() clears the profiles and sequences folders by path, so this test removes the external
    // folder itself.
    QDir(m_profiles->currentProfile()->externalProfileFolderPath()).removeRecursively();
}

void TestProfiles::filtersAndMarks()
{
    saveProfile("beta", QString());
    saveProfile("Alpha", QString());
    saveProfile("gamma", QString());
    m_profiles->updateProfilesList();
    OLPM_ProfileModel *shown = m_profiles->proxyProfilesList();
    QCOMPARE(shown->length(), 3);
    // Reads the first defined role, which gives the name. Alpha must be in row 0 although beta was
    // saved before it.
    QCOMPARE(shown->index(0, 0).data(ProfileModel::getRoleDefinitions().first().role).toString(), QStringLiteral("Alpha"));
    // The filter looks for the text anywhere and ignores case: "A" is found in Alpha, beta and
    // gamma, so three rows stay, while "ET" below is found in beta alone.
    m_profiles->setProfileNameFilter("A");
    QCOMPARE(shown->length(), 3);
    m_profiles->setProfileNameFilter("ET");
    QCOMPARE(shown->length(), 1);
    QVERIFY(!m_profiles->isProfilesChecked());
    m_profiles->checkProfile(0);
    QVERIFY(m_profiles->isProfilesChecked());
    m_profiles->unselectProfilesList();
    QVERIFY(!m_profiles->isProfilesChecked());
    // Listing again also drops the name filter: "ET" was still set, yet three rows are shown.
    m_profiles->updateProfilesList();
    QCOMPARE(shown->length(), 3);
}

void TestProfiles::importFromStationSendsOneRequestPerName()
{
    const QString remote = saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    QSignalSpy transfers(m_profiles.get(), &Profiles::sigTransfertUpdated);
    // The empty name is skipped and the rest are sorted, so "b", "", "a" gives two requests, first
    // "a" and then "b".
    m_profiles->importSelectedSequencesFromRemote({ "b", "", "a" });
    const QList<Sent> commands = sentCommands(sent);
    QCOMPARE(commands.size(), 2);
    QCOMPARE(commands.at(0).parameters, (QVariantMap { { "sequenceName", "a" } }));
    QCOMPARE(commands.at(1).parameters, (QVariantMap { { "sequenceName", "b" } }));
    QCOMPARE(commands.at(0).command, QStringLiteral("getSequencefile"));
    // Each request has its own id, different from the profile's, because the answer is matched to
    // its transfer by that id alone. The status map uses the same id, as text, for its key.
    QVERIFY(commands.at(0).id != commands.at(1).id);
    QVERIFY(commands.at(0).id != QUuid(remote));
    // The whole batch is announced by one update, not by one for each name.
    QCOMPARE(transfers.count(), 1);
    const QVariantMap status = m_profiles->transfertStatus();
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.value(commands.at(0).id.toString()).toMap(),
        (QVariantMap { { "name", "a" }, { "type", "import" }, { "status", "loading" } }));
    QVERIFY(m_profiles->transfertsInProgress());

    // An empty list changes nothing.
    m_profiles->importSelectedSequencesFromRemote({});
    QCOMPARE(m_profiles->transfertStatus(), status);
}

void TestProfiles::transferAnswers()
{
    saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    m_profiles->importSelectedSequencesFromRemote({ "S1_1_door_V", "S2_1_hood_V" });
    const QList<Sent> commands = sentCommands(sent);
    QCOMPARE(commands.size(), 2);
    QSignalSpy imported(m_profiles.get(), &Profiles::sigSequenceFileImported);
    answer(commands.at(0).id,
        { { "commandName", "getSequencefile" }, { "status", true }, { "file", QByteArray("PK-door") },
            { "fileName", "S1_1_door_V.seq" } });
    // "status" is true but an error code is present and no file came. The error code decides: the
    // transfer ends "nok" and keeps the code for display.
    answer(commands.at(1).id, { { "commandName", "getSequencefile" }, { "status", true }, { "errorCode", 1 } });
    // Both transfers must have left "loading" before the results are read; the two answers arrive
    // in separate event loop calls.
    QTRY_VERIFY_WITH_TIMEOUT(!m_profiles->transfertsInProgress(), 5000);
    QCOMPARE(imported.count(), 1);
    QCOMPARE(imported.first().first().toString(), QStringLiteral("S1_1_door_V.seq"));
    QCOMPARE(readAll(QDir(sequencesDirectory()).filePath("S1_1_door_V.seq")), QByteArray("PK-door"));
    const QVariantMap status = m_profiles->transfertStatus();
    QCOMPARE(status.value(commands.at(0).id.toString()).toMap().value("status"), QVariant("ok"));
    const QVariantMap refused = status.value(commands.at(1).id.toString()).toMap();
    QCOMPARE(refused.value("status"), QVariant("nok"));
    QCOMPARE(refused.value("error_code"), QVariant(1));

    m_profiles->clearProfileList();
    QVERIFY(!m_profiles->transfertsInProgress());
}

void TestProfiles::receivedFileNames_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("stored");
    // The name comes from the station, so only its last part may be used: "../../x.seq" is stored
    // as "x.seq" inside the sequences folder.
    QTest::newRow("directory part dropped") << "../../x.seq" << "x.seq";
    QTest::newRow("absolute path") << "/etc/S1_1_a_V.seq" << "S1_1_a_V.seq";
    // An empty second column means refused. This row lacks the .seq ending, and the last one has
    // nothing in front of it.
    QTest::newRow("not a sequence") << "evil.txt" << "";
    QTest::newRow("parent folder") << ".." << "";
    QTest::newRow("hidden") << ".seq" << "";
}

void TestProfiles::receivedFileNames()
{
    QFETCH(QString, received);
    QFETCH(QString, stored);
    saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    m_profiles->importSelectedSequencesFromRemote({ "x" });
    const QUuid id = sentCommands(sent).first().id;
    // The answer has no "status" entry, and an acceptable name still ends "ok". The outcome here
    // depends on the received name.
    answer(id, { { "commandName", "getSequencefile" }, { "file", QByteArray("bytes") }, { "fileName", received } });
    QTRY_VERIFY_WITH_TIMEOUT(!m_profiles->transfertsInProgress(), 5000);
    const QString status = m_profiles->transfertStatus().value(id.toString()).toMap().value("status").toString();
    QCOMPARE(status, stored.isEmpty() ? QStringLiteral("nok") : QStringLiteral("ok"));
    // Hidden files are listed too, or a stored ".seq" would go unnoticed on Unix.
    const QStringList files = QDir(sequencesDirectory()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, stored.isEmpty() ? QStringList() : QStringList { stored });
    QVERIFY(!QFileInfo::exists(QDir(sequencesDirectory()).filePath("../x.seq")));
}

void TestProfiles::importFromFiles()
{
    QTemporaryDir picked;
    const QString first = QDir(picked.path()).filePath("S1_2_door_V.seq");
    QVERIFY(writeAll(first, "door"));
    saveProfile("Bench", QString());
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QSignalSpy transfers(m_profiles.get(), &Profiles::sigTransfertUpdated);
    // The second file does not exist. Its transfer must end "nok" without keeping the first from
    // being copied. Local copies are finished when the call returns, so no event loop is needed.
    m_profiles->importSelectedSequencesFromFiles(
        { QUrl::fromLocalFile(first).toString(), QUrl::fromLocalFile(QDir(picked.path()).filePath("gone.seq")).toString() });
    QCOMPARE(transfers.count(), 3);
    QCOMPARE(readAll(QDir(sequencesDirectory()).filePath("S1_2_door_V.seq")), QByteArray("door"));
    QStringList results;
    for (const QVariant &entry : m_profiles->transfertStatus())
        results << entry.toMap().value("name").toString() + "=" + entry.toMap().value("status").toString();
    // The map is keyed by transfer ids, whose order says nothing about the files, so the results
    // are sorted before they are compared. The names have lost their .seq ending.
    results.sort();
    QCOMPARE(results, (QStringList { "S1_2_door_V=ok", "gone=nok" }));
}

void TestProfiles::exportToFolder()
{
    QVERIFY(writeAll(QDir(sequencesDirectory()).filePath("S1_1_door_V.seq"), "PK door"));
    saveProfile("Bench", QString());
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QTemporaryDir exports;
    // With true as the last argument, config.cfg is written beside the SEQUENCES folder and counts
    // as a transfer. Two names and the archive make three results, of which the missing sequence
    // is the "nok".
    m_profiles->exportSelectedSequencesToFolder(
        { "S1_1_door_V", "S9_1_missing_V" }, QUrl::fromLocalFile(exports.path()).toString(), true);
    QCOMPARE(readAll(QDir(exports.path()).filePath("SEQUENCES/S1_1_door_V.seq")), QByteArray("PK door"));
    QVERIFY(QFileInfo::exists(QDir(exports.path()).filePath("config.cfg")));
    QStringList results;
    for (const QVariant &entry : m_profiles->transfertStatus())
        results << entry.toMap().value("type").toString() + ":" + entry.toMap().value("status").toString();
    results.sort();
    QCOMPARE(results, (QStringList { "export:nok", "export:ok", "export:ok" }));
    QVERIFY(!m_profiles->transfertsInProgress());
}

void TestProfiles::exportToStations()
{
    QVERIFY(writeAll(QDir(sequencesDirectory()).filePath("S1_1_door_V.seq"), "PK door"));
    saveProfile("S1", "192.168.1.20");
    // Shares its address with S1 on purpose: three marked profiles but two stations.
    saveProfile("S1bis", "192.168.1.20");
    saveProfile("S2", "192.168.1.21");
    m_profiles->updateProfilesList();
    for (int row = 0; row < 3; ++row)
        m_profiles->checkProfile(row);
    m_profiles->selectProfile(0);
    // The current profile's archive needs its element file.
    m_profiles->currentProfile()->setDefaultElementsFile();
    // Created after the listing and the selection, so their own requests are not counted among the
    // five uploads.
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    m_profiles->exportSelectedSequencesToRemote({ "S1_1_door_V" }, true);
    QStringList commands;
    for (const Sent &command : sentCommands(sent))
        commands << command.command + "@" + command.targetIp;
    // The archive goes to every marked profile, the sequences once per address.
    QCOMPARE(commands.size(), 5);
    // The archives come before the sequences, but their order among themselves is not fixed here,
    // so they are sorted. The sequence uploads below are compared as sent, in address order.
    QStringList archives = commands.mid(0, 3);
    archives.sort();
    QCOMPARE(archives,
        (QStringList { "uploadElements@192.168.1.20", "uploadElements@192.168.1.20", "uploadElements@192.168.1.21" }));
    QCOMPARE(commands.mid(3), (QStringList { "uploadSequence@192.168.1.20", "uploadSequence@192.168.1.21" }));
    // Index 3 is the first sequence upload, after the three archives at 0 to 2.
    const Sent upload = sentCommands(sent).at(3);
    QCOMPARE(upload.parameters.value("fileName"), QVariant("S1_1_door_V.seq"));
    QCOMPARE(upload.parameters.value("file").toByteArray(), QByteArray("PK door"));
    QCOMPARE(sentCommands(sent).first().parameters.value("fileName"), QVariant("config.cfg"));

    // An upload refused by the station ends "nok", even with "status" true.
    answer(upload.id, { { "commandName", "uploadSequence" }, { "status", true }, { "errorCode", 4 } });
    QTRY_COMPARE_WITH_TIMEOUT(
        m_profiles->transfertStatus().value(upload.id.toString()).toMap().value("status"), QVariant("nok"), 5000);
}

// Creates the application object whose event loop delivers the queued answers, then runs the
// slots. The moc include below is needed because a class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
