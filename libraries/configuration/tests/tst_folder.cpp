/*
 * Drives Folder through configure(), make() and update() for samba shares, internal directories
 * and removable storage, and checks the outcome through getters, signals, log text and the disk.
 * Share tests first put a FakeShareManagerFactory on the stack, then take the manager it handed
 * out from last() and emit its signals by hand to play the server's side. initTestCase() places
 * the storage roots in one temporary directory that the tests share, so what one test creates
 * there is still present for the next. The scrambler key setting and the QML registration are
 * tested here as well.
 */
#include <configuration/configuration_settings.h>
#include <configuration/directories.h>
#include "fake_share_manager.h"
#include <configuration/folder.h>
#include "storage_roots.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>
#include <utilities/tools/simple_crypt.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using SysconfigTest::FakeShareManager;
using SysconfigTest::FakeShareManagerFactory;

namespace {

// Builds an enabled share in which just the alias and the password vary. The null id makes
// configure() generate a UUID. Callers create their FakeShareManagerFactory first, so that it is
// in place for the folder and, as locals are destroyed in reverse order, outlives it.
QSharedPointer<Folder> share(const QString &alias, const QString &password = QStringLiteral("s3cret"))
{
    return Folder::configure(QStringLiteral("samba"), QString(), alias, QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"), password, true, false, 5000);
}

} // namespace

class TestFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void paths_data();
    void paths();
    void unsafeNamesStayInsideTheirRoot_data();
    void unsafeNamesStayInsideTheirRoot();
    void makeCreatesAnInternalDirectory();
    void makeReportsAnInternalDirectoryItCannotCreate();
    void updateWithTheSameValuesChangesNothing();
    void configureGivesUserFoldersAUuid();
    void pollingIntervalHasAFloor();

    void sharePasswordIsScrambledAndReadBackUnchanged();
    void passwordIsNeverReadBackAndAnEmptyFieldKeepsIt();
    void scramblerKeyComesFromTheStationSetting();
    void scramblerKeySettingFile();
    void removableFolderEntryHasNoCredentials();

    void shareProgressBecomesStatusMaps();
    void permanentFailureIsReported();
    void caseOnlyRenameMovesTheMountPoint();
    void removableFolderFollowsTheStorage();
    void availableRolesOfABuiltInAlias();
    void qmlTypes();

private:
    // Removed with its contents when the test object is destroyed, not between tests. A new test
    // therefore needs directory names of its own, or it finds what an earlier one left.
    QTemporaryDir m_root;
};

void TestFolder::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Qt Test runs initTestCase() ahead of the _data functions too, which matters because
    // paths_data() already reads the storage roots to build its expected paths.
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
}

void TestFolder::paths_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("displayPath");
    QTest::addColumn<QString>("networkAdress");
    QTest::addColumn<QString>("mountedPath");

    const QString internal = PreConfiguration::getInternalStorageDirectoryPath();
    // A share is mounted under its alias, while its network address uses its path: alias NAS with
    // path data is mounted in NAS below the mounting root, but addressed as the host followed by
    // /data.
    QTest::newRow("share") << "samba" << "data" << "ext://10.0.0.5/data" << "10.0.0.5/data"
                           << PreConfiguration::getMountingStorageDirectoryPath() + "/NAS";
    // For the internal and removable types the directory comes from the path, so the alias NAS set
    // in paths() must not show up in these rows.
    QTest::newRow("internal") << "internal" << "A/b" << "int://A/b" << "" << internal + "/A/b";
    QTest::newRow("removable") << "external" << "docs" << "usb://docs" << ""
                               << PreConfiguration::getRemovableStorageDirectoryPath() + "/docs";
    // Without a type there is no scheme to put before the path and no root to place it under, so
    // the display path is the bare path and the mounted path is empty.
    QTest::newRow("no type") << "" << "docs" << "docs" << "" << "";
}

void TestFolder::paths()
{
    QFETCH(QString, type);
    QFETCH(QString, path);
    FakeShareManagerFactory shares;
    const auto folder = Folder::configure(type, QString(), QStringLiteral("NAS"), path, QStringLiteral("WG"),
        QStringLiteral("10.0.0.5"), QStringLiteral("op"), QString(), true, false, 5000);
    // QTEST compares with the named column of the current row, which is why these three columns
    // are not fetched above.
    QTEST(folder->displayPath(), "displayPath");
    QTEST(folder->networkAdress(), "networkAdress");
    QTEST(folder->mountedPath(), "mountedPath");
}

void TestFolder::unsafeNamesStayInsideTheirRoot_data()
{
    // Each row spoils the input that decides the directory for its type: the alias for a share,
    // the path for the other two. In a/../../b the first step up only cancels a, and the second
    // one leaves the root.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("aliasName");
    QTest::addColumn<QString>("path");

    QTest::newRow("share alias climbing") << "samba" << "../outside" << "data";
    QTest::newRow("share alias with a slash") << "samba" << "a/b" << "data";
    QTest::newRow("share alias with a backslash") << "samba" << "a\\b" << "data";
    QTest::newRow("share alias dot-dot") << "samba" << ".." << "data";
    QTest::newRow("internal path climbing") << "internal" << "X" << "../../etc";
    QTest::newRow("internal path absolute") << "internal" << "X" << "/etc";
    QTest::newRow("removable path climbing") << "external" << "X" << "a/../../b";
}

void TestFolder::unsafeNamesStayInsideTheirRoot()
{
    QFETCH(QString, type);
    QFETCH(QString, aliasName);
    QFETCH(QString, path);
    FakeShareManagerFactory shares(FakeShareManager::Behaviour::MountOnStart);
    const auto folder = Folder::configure(type, QString(), aliasName, path,
        QString(), QStringLiteral("10.0.0.5"), QString(), QString(), true, false, 5000);
    // An empty mounted path is how a folder reports that its name was refused.
    QCOMPARE(folder->mountedPath(), QString());
    // The removable type is left out here: its make() returns true even while the storage is
    // absent, as removableFolderFollowsTheStorage() shows.
    if (type != QLatin1String("external"))
        QVERIFY(!folder->make());
    QCOMPARE(shares.createdCount(), 0);
    // The disk is checked as well, since a refusal that came after the directory had been made
    // would pass the checks above.
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("outside"))));
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("etc"))));
}

void TestFolder::makeCreatesAnInternalDirectory()
{
    const auto folder = Folder::configure(QStringLiteral("internal"), QString(), QStringLiteral("MINE"),
        QStringLiteral("deep/down/here"), QString(), QString(), QString(), QString(), true, false, 5000);
    // configure() only works out the path. This check also proves that no earlier test left the
    // directory in the shared root, without which the isDir() check below would say nothing about
    // make().
    QVERIFY(!QFileInfo::exists(folder->mountedPath()));
    // None of the three levels has to exist beforehand: make() creates the missing parents too.
    QVERIFY(folder->make());
    QVERIFY(QFileInfo(folder->mountedPath()).isDir());
    QVERIFY(folder->isAvailable());
}

void TestFolder::makeReportsAnInternalDirectoryItCannotCreate()
{
    // A plain file stands where a parent directory is needed. Unlike a directory with its write
    // permission removed, this stops even a superuser from creating blocker/sub.
    const QString blocker = PreConfiguration::getInternalStorageDirectoryPath() + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto folder = Folder::configure(QStringLiteral("internal"), QString(), QStringLiteral("MINE"),
        QStringLiteral("blocker/sub"), QString(), QString(), QString(), QString(), true, false, 5000);
    // The capture has to exist before make(), which writes the error while it runs.
    StationTest::LogCapture log;
    QVERIFY(!folder->make());
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to make internal folder:")));
}

void TestFolder::updateWithTheSameValuesChangesNothing()
{
    const auto folder = Folder::configure(QStringLiteral("internal"), QString(), QStringLiteral("MINE"),
        QStringLiteral("mine"), QString(), QString(), QString(), QString(), true, false, 5000);
    QSignalSpy changed(folder.data(), &Folder::sigChanged);
    // update() returns whether something changed, and sigChanged must agree with it: two calls
    // without effect, then one with a new path, give a count of 0 and then 1.
    QVERIFY(!folder->update(QStringLiteral("internal"), QStringLiteral("MINE"), QStringLiteral("mine"), QString(),
        QString(), QString(), QString(), true, false));
    // The enabled flag belongs to shares only.
    QVERIFY(!folder->update(QStringLiteral("internal"), QStringLiteral("MINE"), QStringLiteral("mine"), QString(),
        QString(), QString(), QString(), false, false));
    QVERIFY(folder->isEnabled());
    QCOMPARE(changed.count(), 0);
    QVERIFY(folder->update(QStringLiteral("internal"), QStringLiteral("MINE"), QStringLiteral("other"), QString(),
        QString(), QString(), QString(), true, false));
    QCOMPARE(changed.count(), 1);
}

void TestFolder::configureGivesUserFoldersAUuid()
{
    // A null id asks for a new one. The empty but non-null id further down is kept as given and
    // marks a built-in folder, which cannot be deleted. The two compare equal with ==, so code
    // that passes ids on must preserve the difference that isNull() sees.
    const auto created = Folder::configure(QStringLiteral("internal"), QString(), QStringLiteral("A"),
        QStringLiteral("a"), QString(), QString(), QString(), QString(), true, false, 5000);
    QVERIFY(created->id().startsWith(QLatin1Char('{')));
    // fromString() gives a null UUID for text it cannot parse, so this catches an id that merely
    // starts with a brace.
    QVERIFY(!QUuid::fromString(created->id()).isNull());
    QVERIFY(created->canDelete());

    const auto builtIn = Folder::configure(QStringLiteral("internal"), QStringLiteral(""), QStringLiteral("A"),
        QStringLiteral("a"), QString(), QString(), QString(), QString(), true, false, 5000);
    QCOMPARE(builtIn->id(), QString(""));
    QVERIFY(!builtIn->canDelete());
}

void TestFolder::pollingIntervalHasAFloor()
{
    Folder folder;
    QCOMPARE(folder.pollingInterval(), 5000);
    // A value below the floor is raised, not rejected: 200 becomes 1000, whereas a rejected call
    // would have left 5000.
    folder.setPollingInterval(200);
    QCOMPARE(folder.pollingInterval(), 1000);
}

void TestFolder::sharePasswordIsScrambledAndReadBackUnchanged()
{
    FakeShareManagerFactory shares;
    const auto folder = share(QStringLiteral("NAS"));
    QVERIFY(folder->make());
    // The manager receives the plain password; only the JSON entry below carries the scrambled
    // form.
    QCOMPARE(shares.last()->settings().password, QStringLiteral("s3cret"));

    const QJsonObject entry = folder->toJsonObject();
    const QString stored = entry.value(QStringLiteral("password")).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    QCOMPARE(entry.value(QStringLiteral("identifier")).toString(), QStringLiteral("op"));

    QSignalSpy changed(folder.data(), &Folder::sigChanged);
    // The last argument, true, tells update() that the password is in its scrambled form. Were it
    // taken as plain text, it would differ from the current password and count as a change.
    QVERIFY(!folder->update(entry.value("type").toString(), entry.value("aliasName").toString(),
        entry.value("path").toString(), entry.value("domain").toString(), entry.value("address").toString(),
        entry.value("identifier").toString(), stored, entry.value("enabled").toBool(), true));
    QCOMPARE(changed.count(), 0);
}

void TestFolder::passwordIsNeverReadBackAndAnEmptyFieldKeepsIt()
{
    FakeShareManagerFactory shares;
    const auto folder = share(QStringLiteral("NAS"));
    QVERIFY(folder->make());
    // Neither the getter nor the Qt property gives the password out, although the manager was made
    // with it.
    QCOMPARE(folder->password(), QString());
    QCOMPARE(folder->property("password").toString(), QString());

    // The dialog gives back the empty field it was shown.
    QVERIFY(!folder->update(QStringLiteral("samba"), QStringLiteral("NAS"), QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"), QString(), true, false));
    // Still the first manager: an update without a change must not replace it, which would
    // interrupt the connection.
    QCOMPARE(shares.createdCount(), 1);

    // A non-empty password does replace the old one. The settings belong to a manager from its
    // creation, so a second manager is made to carry n3w.
    QVERIFY(folder->update(QStringLiteral("samba"), QStringLiteral("NAS"), QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"), QStringLiteral("n3w"), true,
        false));
    QCOMPARE(shares.createdCount(), 2);
    QCOMPARE(shares.last()->settings().password, QStringLiteral("n3w"));
    // The replaced manager may go only after update() has returned, so this waits with the event
    // loop running. The count of 1 out of 2 created means the new one is still alive.
    QTRY_COMPARE_WITH_TIMEOUT(shares.destroyedCount(), 1, StationTest::c_eventuallyMs);
}

void TestFolder::scramblerKeyComesFromTheStationSetting()
{
    FakeShareManagerFactory shares;
    const quint64 stationKey = Q_UINT64_C(0x0123456789abcdef);
    ConfigurationSettings::overrideStation(ConfigurationSettings(stationKey));
    const QString stored = share(QStringLiteral("NAS"))->toJsonObject().value(QStringLiteral("password")).toString();
    // The override outlasts the folder, so it is put back before the checks: a failing QCOMPARE
    // returns at once and would leave this key to the later tests.
    ConfigurationSettings::overrideStation(ConfigurationSettings());

    QCOMPARE(SimpleCrypt(stationKey).decryptToString(stored), QStringLiteral("s3cret"));
    // The default key must not give the password back, which proves that the station's key was
    // really used and not merely accepted.
    QVERIFY(SimpleCrypt(ConfigurationSettings::c_defaultPasswordScramblerKey).decryptToString(stored)
        != QStringLiteral("s3cret"));
}

void TestFolder::scramblerKeySettingFile()
{
    QTemporaryDir dir;
    // A missing file is no error and yields the default key.
    QCOMPARE(ConfigurationSettings::readFile(dir.filePath("missing.ini")).passwordScramblerKey(),
        ConfigurationSettings::c_defaultPasswordScramblerKey);

    const QString file = dir.filePath(QStringLiteral("configuration.ini"));
    {
        // The inner scope matters: QSettings writes pending changes to the file at the latest in
        // its destructor, so readFile() must come after the closing brace.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("configuration/passwordScramblerKey"), QStringLiteral("0x10"));
    }
    // The 0x prefix is honoured, so 0x10 is read as 16 and not as 10 or as invalid text.
    QCOMPARE(ConfigurationSettings::readFile(file).passwordScramblerKey(), quint64(16));

    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("configuration/passwordScramblerKey"), QStringLiteral("k3y-text"));
    }
    StationTest::LogCapture log;
    // Text that is not a number falls back to the default key. The log names the setting but must
    // not repeat its value, since that is meant to be a key.
    QCOMPARE(ConfigurationSettings::readFile(file).passwordScramblerKey(),
        ConfigurationSettings::c_defaultPasswordScramblerKey);
    QVERIFY(log.contains(QStringLiteral("passwordScramblerKey")));
    QVERIFY(!log.contains(QStringLiteral("k3y-text")));
}

void TestFolder::removableFolderEntryHasNoCredentials()
{
    // Domain, address, identifier and password are all passed in on purpose, so their absence from
    // the entry shows that toJsonObject() drops them for this type.
    const auto folder = Folder::configure(QStringLiteral("external"), QString(), QStringLiteral("KEY"),
        QStringLiteral("docs"), QStringLiteral("WG"), QStringLiteral("10.0.0.5"), QStringLiteral("op"),
        QStringLiteral("pw"), true, false, 5000);
    const QJsonObject entry = folder->toJsonObject();
    // QJsonObject returns its keys sorted, so the list can be compared in a fixed order.
    QCOMPARE(QStringList(entry.keys()),
        (QStringList { "aliasName", "enabled", "id", "path", "type" }));
}

void TestFolder::shareProgressBecomesStatusMaps()
{
    FakeShareManagerFactory shares;
    const auto folder = share(QStringLiteral("NAS"));
    // Both spies are attached before make(), so that signals sent during the start would be
    // counted too.
    QSignalSpy status(folder.data(), &Folder::folderStatusChanged);
    QSignalSpy available(folder.data(), &Folder::availabilityChanged);
    QVERIFY(folder->make());
    FakeShareManager *manager = shares.last();
    QCOMPARE(manager->startCount(), 1);
    QCOMPARE(manager->settings().mountPoint, folder->mountedPath());

    // Seven steps follow but only six maps are expected. Attempt 1 of 3 failing repeats the
    // mounting map, without its reason, while attempt 3 of 3 failing adds nothing.
    emit manager->serverDetectionStarted();
    emit manager->serverDetectionRetrying(10000);
    emit manager->serverResponded();
    emit manager->mountAttemptStarted(1, 3);
    emit manager->mountAttemptFailed(1, 3, QStringLiteral("busy"));
    emit manager->mountAttemptFailed(3, 3, QStringLiteral("busy")); // the permanent failure follows instead
    manager->mount();

    const QString ip = QStringLiteral("10.0.0.5");
    const QList<QVariantMap> expected {
        { { "state", "detecting" }, { "serverIp", ip } },
        { { "state", "detecting" }, { "serverIp", ip }, { "nextRetryMs", 10000 } },
        { { "state", "retrying" }, { "serverIp", ip } },
        { { "state", "mounting" }, { "serverIp", ip }, { "attempt", 1 }, { "maxAttempts", 3 } },
        { { "state", "mounting" }, { "serverIp", ip }, { "attempt", 1 }, { "maxAttempts", 3 } },
        { { "state", "mounted" }, { "serverIp", ip } },
    };
    // The exact count comes first: it catches a surplus report, and it keeps the loop from
    // indexing past the recorded signals.
    QCOMPARE(status.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(status.at(i).at(0).toString(), QStringLiteral("NAS"));
        QCOMPARE(status.at(i).at(1).toMap(), expected.at(i));
    }
    // Of all the steps above only the mount itself changes the availability, and it is reported
    // once.
    QCOMPARE(available.count(), 1);
    QCOMPARE(available.first(), (QVariantList { "NAS", true }));
    QVERIFY(folder->isAvailable());

    // A report about another mount point is not this folder's.
    emit manager->connectionChanged(QStringLiteral("/elsewhere"), false);
    QCOMPARE(available.count(), 1);
}

void TestFolder::permanentFailureIsReported()
{
    FakeShareManagerFactory shares;
    const auto folder = share(QStringLiteral("NAS"));
    QSignalSpy failed(folder.data(), &Folder::folderConnectionFailed);
    QVERIFY(folder->make());
    StationTest::LogCapture log;
    // The reason given here has to reach the user: it is looked for in the message of
    // folderConnectionFailed, while the log gets a line of its own.
    shares.last()->failPermanently(QStringLiteral("access denied"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("NAS"));
    const QString message = failed.first().at(1).toString();
    QVERIFY(message.startsWith(QStringLiteral("Folder_Unable_to_mount__1___2__Please_check_network_configuration")));
    QVERIFY(message.contains(QStringLiteral("access denied")));
    QCOMPARE(failed.first().at(2).toBool(), true);
    QVERIFY(log.contains(QStringLiteral("[Folder] Permanent mount failure for")));

    folder->retryConnection();
    // retryConnection() is passed on to the share's manager, which counts the call.
    QCOMPARE(shares.last()->retryCount(), 1);
}

void TestFolder::caseOnlyRenameMovesTheMountPoint()
{
    FakeShareManagerFactory shares;
    const auto folder = share(QStringLiteral("Archive"));
    QVERIFY(folder->make());
    shares.last()->mount();
    const QString oldMount = folder->mountedPath();
    // The marker tells a moved directory from a newly created one: it can turn up under the new
    // name only if the directory was renamed with its contents.
    QFile marker(oldMount + QStringLiteral("/kept.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    // Only the case of the alias differs, so a comparison ignoring case would miss the change. The
    // empty password keeps the current one.
    QVERIFY(folder->update(QStringLiteral("samba"), QStringLiteral("ARCHIVE"), QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"), QString(), true, false));
    QCOMPARE(folder->aliasName(), QStringLiteral("ARCHIVE"));
    QVERIFY(QFileInfo::exists(folder->mountedPath() + QStringLiteral("/kept.txt")));
    // This holds only on a case-sensitive file system; elsewhere both spellings name the same
    // directory.
    QVERIFY(!QFileInfo::exists(oldMount));
    // The mount point is part of a manager's settings, so the rename needs a second manager.
    QCOMPARE(shares.createdCount(), 2);
    QCOMPARE(shares.last()->settings().mountPoint, folder->mountedPath());
}

void TestFolder::removableFolderFollowsTheStorage()
{
    const QString directory = PreConfiguration::getRemovableStorageDirectoryPath() + QStringLiteral("/docs");
    // The directory exists from the start, so the checks below show that availability follows the
    // reported storage state and not the mere presence of the directory.
    QVERIFY(QDir().mkpath(directory));
    const auto folder = Folder::configure(QStringLiteral("external"), QString(), QStringLiteral("KEY"),
        QStringLiteral("docs"), QString(), QString(), QString(), QString(), true, false, 5000);
    QSignalSpy available(folder.data(), &Folder::availabilityChanged);
    QVERIFY(folder->make());
    QCOMPARE(available.count(), 0); // the storage is not connected yet

    folder->removableStorageStateChanged(true);
    QCOMPARE(available.count(), 1);
    QCOMPARE(available.last().at(1).toBool(), true);
    // A repeated state is not announced again; the count stays at 1 until the state really
    // changes.
    folder->removableStorageStateChanged(true);
    QCOMPARE(available.count(), 1);

    folder->removableStorageStateChanged(false);
    QCOMPARE(available.count(), 2);
    QCOMPARE(available.last().at(1).toBool(), false);
}

void TestFolder::availableRolesOfABuiltInAlias()
{
    Folder folder;
    QStringList ids;
    // With the role still undefined, the alias media offers undefined and its own role. Once the
    // role is media, as in the second call, undefined is no longer offered.
    for (const QVariant &row : folder.availableRolesModel(QStringLiteral("media"), QStringLiteral("undefined"), false))
        ids << row.toMap().value(QStringLiteral("id")).toString();
    QCOMPARE(ids, (QStringList { "undefined", "media" }));

    ids.clear();
    for (const QVariant &row : folder.availableRolesModel(QStringLiteral("media"), QStringLiteral("media"), false))
        ids << row.toMap().value(QStringLiteral("id")).toString();
    QCOMPARE(ids, QStringList { "media" });

    QCOMPARE(folder.availableRolesModel(QString(), QString(), true).size(), 8);
    QCOMPARE(folder.rolesModel().at(2).toMap().value(QStringLiteral("name")).toString(),
        QStringLiteral("Folder_Raw_Results"));
}

void TestFolder::qmlTypes()
{
    Directories::registerClass();
    // The second call is deliberate: registering again must leave the types usable.
    Directories::registerClass();
    QQmlEngine engine;
    QQmlComponent constants(&engine);
    constants.setData("import QtQml 2.15\nimport App 1.0\nQtObject {\n"
                      "    property string network: FolderAlias.C_folderTypeNetwork\n"
                      "    property int types: FolderAlias.typesModel.length\n"
                      "    property string password: FolderAlias.password\n}",
        QUrl());
    // create() hands ownership to the caller. Declared after the engine, the object is destroyed
    // before it.
    const std::unique_ptr<QObject> object(constants.create());
    QVERIFY2(object, qPrintable(constants.errorString()));
    QCOMPARE(object->property("network").toString(), QStringLiteral("samba"));
    QCOMPARE(object->property("types").toInt(), 3);
    QCOMPARE(object->property("password").toString(), QString());

    for (const char *type : { "Folder", "Directories" }) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import App 1.0\n") + type + " {}", QUrl());
        // Both names are known to QML but cannot be instantiated. The error text is checked as
        // well, because a misspelt or unregistered type would also make create() return null.
        QVERIFY(!component.create());
        QVERIFY2(component.errorString().contains(QStringLiteral("interface")), qPrintable(component.errorString()));
    }
}

// Runs the tests on a QCoreApplication: no display is needed, yet there is an event loop for the
// waiting comparison. The moc file is included below because a class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestFolder)
#include "tst_folder.moc"
