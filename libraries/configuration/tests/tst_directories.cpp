/*
 * Checks how Directories turns its JSON settings into folder aliases and roles, which names and
 * paths it refuses, what it saves, and which names its meta-object offers. The storage lies below
 * one temporary root, and shares and synchronisation are played by fakes. init() creates the fake
 * factories before makeDirectories() builds a Directories; they are not passed to it, they only
 * have to exist by then. The tests look at the fakes through m_sync and m_shares to see what
 * Directories asked of them. Each Directories is local to its test and is gone before cleanup()
 * releases the factories.
 */
#include <configuration/directories.h>
#include "fake_share_manager.h"
#include "fake_sync_manager.h"
#include "storage_roots.h"

#include <core/d_directories_paths.h>
#include <test_support/log_capture.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using SysconfigTest::FakeShareManagerFactory;
using SysconfigTest::FakeSyncManagerFactory;

namespace {

// Text that does not parse ends up as an empty object, which makeDirectories() would load as a
// configuration without settings; a typo in a test's JSON shows up that way.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The names of the methods of one kind that Directories itself adds, in meta-object order.
QStringList ownMethods(QMetaMethod::MethodType type, QMetaMethod::Access access)
{
    // The static meta-object is enough here, no instance is needed.
    const QMetaObject &meta = Directories::staticMetaObject;
    QStringList names;
    // Starting at methodOffset() leaves out what QObject brings along, such as destroyed() and
    // deleteLater(). An overload or a default argument has an entry of its own, so a name can come
    // up more than once.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == type && method.access() == access)
            names << QString::fromLatin1(method.name());
    }
    return names;
}

// The names come in the order of the folder list, so a position in the result serves as the index
// for selectFolder().
QStringList aliasNames(const Directories &directories)
{
    QStringList names;
    for (const QSharedPointer<Folder> &folder : directories.folders()->m_items)
        names << folder->aliasName();
    return names;
}

} // namespace

class TestDirectories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultAliasesWithoutFolders();
    void shareFolderSavedAndReloadedIsUnchanged();
    void roleGivenBackIsNotSaved();
    void unsafeAliasesAreRefused_data();
    void unsafeAliasesAreRefused();
    void unsafeEntriesAreSkippedWhenLoading();
    void duplicateAndUnknownAliases();
    void roleOfAMissingFolderReadsLocally();
    void certificatesFallBackToTheirOwnName();
    void roleFolderOutsideTheInternalStorageKeepsItsDefault_data();
    void roleFolderOutsideTheInternalStorageKeepsItsDefault();
    void builtInAliasesCannotBeDeleted();
    void removableStorageAddsTheUsbAlias();
    void interfaceSeenByTheUserInterface();

private:
    std::unique_ptr<Directories> makeDirectories(const QJsonObject &configuration = QJsonObject());

    // Shared by all the tests of the run: folders made below it by one test are still there for
    // the next.
    QTemporaryDir m_root;
    // Both factories are made anew for each test, so their counts and records start from nothing.
    std::unique_ptr<FakeSyncManagerFactory> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
};

void TestDirectories::initTestCase()
{
    QVERIFY(m_root.isValid());
    // From here on the internal storage is the folder internal_storage below the root, which the
    // tests of the start-up settings rely on.
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
}

void TestDirectories::init()
{
    // Must be in place before a test calls makeDirectories().
    m_sync = std::make_unique<FakeSyncManagerFactory>();
    m_shares = std::make_unique<FakeShareManagerFactory>();
}

void TestDirectories::cleanup()
{
    // Some cases change the start-up settings.
    QVERIFY(SysconfigTest::useStorageRoots(m_root.path()));
    // Runs after a failed test as well, so the next one starts with neither changed settings nor
    // used fakes.
    m_shares.reset();
    m_sync.reset();
}

// Gives an instance in the state it has after loading. An empty configuration goes through
// loadSettings() too, so the tests of the defaults take the same way as those with settings. Each
// call uses the same tracker database and trash folder.
std::unique_ptr<Directories> TestDirectories::makeDirectories(const QJsonObject &configuration)
{
    auto directories = std::make_unique<Directories>(m_root.filePath("sync_tracker.db"), m_root.filePath("trash"),
        QString(), 60000, QStringList());
    QJsonValue root(configuration);
    directories->loadSettings(root);
    return directories;
}

void TestDirectories::defaultAliasesWithoutFolders()
{
    // The configuration has neither "folders" nor "foldersRoles", so what follows comes from the
    // defaults alone.
    const auto directories = makeDirectories(json(R"({"general": {}})"));
    // The comparison covers the order as well as the names: the built-in aliases are listed
    // alphabetically.
    QCOMPARE(aliasNames(*directories),
        (QStringList { "CERTIFICATES", "MEDIA", "PDF_RESULTS", "RAW_RESULTS", "SCRIPTS", "SEQUENCES", "TEMPLATES",
            "TOOL_BACKUPS" }));
    // A role that was given to no folder has its own name as its value. Once given, it holds the
    // folder's id, as the test of the saved share shows.
    for (const QString &role : directories->folderRoles().keys())
        QCOMPARE(directories->folderRoles().value(role), role);
    // Eight aliases and eight roles; "usb" is not among them while no removable storage is there.
    QCOMPARE(directories->folderRoles().size(), 8);

    const QString results = PreConfiguration::getInternalStorageDirectoryPath() + QStringLiteral("/reports/database");
    const auto paths = directories->directoriesPaths();
    QCOMPARE(paths->getPath(QStringLiteral("results"), DDirectoriesPaths::C_pathTypeLoad), results);
    QCOMPARE(paths->getPath(QStringLiteral("results"), DDirectoriesPaths::C_pathTypeSave), results);
    // The results folder is really created, not just named.
    QVERIFY(QFileInfo(results).isDir());
    QVERIFY(!directories->hasSynchronizedDistantFolder());

    // The object starts with both sections present but empty. Saving must take them out, since
    // there is nothing but defaults, and must leave "general" alone.
    QJsonObject saved = json(R"({"general": {}, "folders": [], "foldersRoles": {}})");
    directories->saveSettings(saved);
    QCOMPARE(saved, json(R"({"general": {}})"));
}

void TestDirectories::shareFolderSavedAndReloadedIsUnchanged()
{
    // Declared outside the block because the first instance is destroyed at its end; the second
    // one knows only what was written here.
    QJsonObject configuration;
    {
        const auto directories = makeDirectories();
        // An empty id asks for a new folder. The answer is an empty string on success and a
        // message name otherwise.
        QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("results"), QStringLiteral("samba"),
                     QStringLiteral("NAS"), QStringLiteral("data"), QStringLiteral("WORKGROUP"),
                     QStringLiteral("10.0.0.5"), QStringLiteral("op"), QStringLiteral("s3cret"), true),
            QString());
        bool found = false;
        // The lookup ignores case: "nas" finds the alias "NAS".
        const auto folder = directories->getFolderByName(QStringLiteral("nas"), found);
        QVERIFY(found);
        QCOMPARE(directories->getRoleOfFolder(folder->id()), QStringLiteral("results"));
        QVERIFY(directories->hasSynchronizedDistantFolder());
        // Holding the results role puts the share into the synchronisation, filed under its alias,
        // with the local databases folder as one side and the mount path as the other.
        QCOMPARE(m_sync->manager()->directories.value(QStringLiteral("NAS")),
            qMakePair(directories->getLocalDatabasesDirectoryPath(), folder->mountedPath()));
        directories->saveSettings(configuration);
    }

    const QJsonArray folders = configuration.value(QStringLiteral("folders")).toArray();
    QCOMPARE(folders.size(), 1);
    const QJsonObject entry = folders.first().toObject();
    // The password has to be saved, but not as typed.
    QVERIFY(!entry.value(QStringLiteral("password")).toString().isEmpty());
    QVERIFY(entry.value(QStringLiteral("password")).toString() != QStringLiteral("s3cret"));
    // Searching the whole text catches the password in any other field, too.
    QVERIFY(!QJsonDocument(configuration).toJson().contains("s3cret"));
    // The role points to the folder's id, not to its alias, so it does not depend on the name.
    QCOMPARE(configuration.value(QStringLiteral("foldersRoles")).toObject(),
        (QJsonObject { { "results", entry.value(QStringLiteral("id")) } }));

    const auto reloaded = makeDirectories(configuration);
    bool found = false;
    const auto folder = reloaded->getFolderById(entry.value(QStringLiteral("id")).toString(), found);
    QVERIFY(found);
    // update() returns false when nothing differs. Given the typed values, that shows the saved
    // password was turned back into "s3cret" on loading.
    QVERIFY(!folder->update(QStringLiteral("samba"), QStringLiteral("NAS"), QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"), QStringLiteral("s3cret"), true,
        false));
    // The same settings with the password in the form the file holds, and the last argument true:
    // this is no change either.
    QVERIFY(!folder->update(QStringLiteral("samba"), QStringLiteral("NAS"), QStringLiteral("data"),
        QStringLiteral("WORKGROUP"), QStringLiteral("10.0.0.5"), QStringLiteral("op"),
        entry.value(QStringLiteral("password")).toString(), true, true));
    // The share manager is given the password as typed, not the saved form.
    QCOMPARE(m_shares->last()->settings().password, QStringLiteral("s3cret"));
    QCOMPARE(reloaded->getRoleOfFolder(folder->id()), QStringLiteral("results"));
}

void TestDirectories::roleGivenBackIsNotSaved()
{
    const auto directories = makeDirectories();
    // The share takes over the pdfResults role first, so that there is a role to give back.
    QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("pdfResults"), QStringLiteral("samba"),
                 QStringLiteral("NAS"), QStringLiteral("data"), QString(), QStringLiteral("10.0.0.5"), QString(),
                 QString(), true),
        QString());
    bool found = false;
    const QString id = directories->getFolderByName(QStringLiteral("NAS"), found)->id();
    // With the id of an existing folder the call changes that folder. The role "undefined" takes
    // its role away.
    QCOMPARE(directories->setFolderAlias(id, QStringLiteral("undefined"), QStringLiteral("samba"),
                 QStringLiteral("NAS"), QStringLiteral("data"), QString(), QStringLiteral("10.0.0.5"), QString(),
                 QString(), true),
        QString());
    QCOMPARE(directories->getRoleOfFolder(id), QStringLiteral("undefined"));
    // Without a role the share is no longer synchronised.
    QVERIFY(!m_sync->manager()->directories.contains(QStringLiteral("NAS")));

    QJsonObject saved;
    directories->saveSettings(saved);
    // With the role given back, none differs from its default, and the section is left out rather
    // than written empty.
    QVERIFY(!saved.contains(QStringLiteral("foldersRoles")));
    // Losing the role does not remove the folder: it is still saved.
    QCOMPARE(saved.value(QStringLiteral("folders")).toArray().size(), 1);
}

void TestDirectories::unsafeAliasesAreRefused_data()
{
    // "answer" is the message name that setFolderAlias() must return for the row.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("aliasName");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");

    // The path is acceptable here, so the answer can only be about the name. The next row repeats
    // the name for an internal folder, because the rule does not depend on the type.
    QTest::newRow("climbing share") << "samba" << "../outside" << "data" << "Directories_Invalid_alias_name";
    QTest::newRow("climbing internal") << "internal" << "../outside" << "x" << "Directories_Invalid_alias_name";
    QTest::newRow("slash") << "samba" << "a/b" << "data" << "Directories_Invalid_alias_name";
    // The name has a single backslash; the second one belongs to the C++ literal.
    QTest::newRow("backslash") << "samba" << "a\\b" << "data" << "Directories_Invalid_alias_name";
    QTest::newRow("dot-dot") << "samba" << ".." << "data" << "Directories_Invalid_alias_name";
    QTest::newRow("empty") << "internal" << "" << "x" << "Directories_Invalid_alias_name";
    // An ordinary looking name without separators, refused because it is kept for the connection
    // test.
    QTest::newRow("connection test's name") << "samba" << "__test_connection__" << "data"
                                            << "Directories_Invalid_alias_name";
    // In this row and the next the name is fine, so the path alone decides: one climbs with "..",
    // the other is absolute.
    QTest::newRow("internal path") << "internal" << "MINE" << "../../outside" << "Directories_Invalid_folder_path";
    QTest::newRow("absolute path") << "external" << "MINE" << "/etc" << "Directories_Invalid_folder_path";
}

void TestDirectories::unsafeAliasesAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, aliasName);
    QFETCH(QString, path);
    const auto directories = makeDirectories();
    const int before = directories->folders()->length();
    // Created after the loading, so signals sent while the defaults are set up do not count.
    QSignalSpy changed(directories.get(), &Directories::sigDirectoriesChanged);
    // QTEST compares the result with the "answer" column of the current row.
    QTEST(directories->setFolderAlias(QString(), QStringLiteral("undefined"), type, aliasName, path, QString(), QStringLiteral("10.0.0.5"), QString(),
              QString(), true),
        "answer");
    QCOMPARE(directories->folders()->length(), before);
    // The refusal comes before any effect: no longer list, no signal, no share manager.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_shares->createdCount(), 0);
    // Seen from a folder directly below the root, "../outside" would come out here.
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("outside"))));

    // A change of an existing folder is refused as well.
    bool found = false;
    const QString id = directories->getFolderByName(QStringLiteral("MEDIA"), found)->id();
    // The built-in MEDIA folder is used for each row and the type is always internal, so the name
    // and path rules are seen to hold for a change as they do for a new folder.
    QTEST(directories->setFolderAlias(id, QStringLiteral("media"), QStringLiteral("internal"),
              aliasName, path, QString(), QString(), QString(), QString(), true),
        "answer");
    QCOMPARE(directories->getFolderById(id, found)->aliasName(), QStringLiteral("MEDIA"));
}

void TestDirectories::unsafeEntriesAreSkippedWhenLoading()
{
    // Has to exist before makeDirectories(), since the messages are written while the settings are
    // loaded.
    StationTest::LogCapture log;
    const auto directories = makeDirectories(json(R"({"folders": [
        {"id": "{7d1c0a52-7a4c-4a59-9d3e-3a0d0b7e8f11}", "type": "samba", "aliasName": "../outside", "path": "d"},
        {"id": "{7d1c0a52-7a4c-4a59-9d3e-3a0d0b7e8f12}", "type": "internal", "aliasName": "UP", "path": "../../x"},
        {"id": "{7d1c0a52-7a4c-4a59-9d3e-3a0d0b7e8f13}", "type": "internal", "aliasName": "FINE", "path": "fine"}
    ]})"));
    QVERIFY(aliasNames(*directories).contains(QStringLiteral("FINE")));
    // Eight built-in aliases and FINE make nine; the entries before FINE are dropped without
    // ending the loading.
    QCOMPARE(directories->folders()->length(), 9);
    // One message for each dropped entry: the first fails on its name, "UP" on its path.
    QCOMPARE(log.count(QStringLiteral("ERROR: Folder alias skipped:")), 2);
    // The dropped samba entry never gets as far as a share manager.
    QCOMPARE(m_shares->createdCount(), 0);
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("outside"))));
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("x"))));
}

void TestDirectories::duplicateAndUnknownAliases()
{
    const auto directories = makeDirectories();
    // "usb" is taken even while no removable storage is there and the list has no such alias;
    // otherwise the alias would clash once a stick is plugged in.
    QVERIFY(!directories->isThisAliasAvailable(QStringLiteral("usb")));
    // Case does not make a name new: "Sequences" collides with the built-in SEQUENCES.
    QVERIFY(!directories->isThisAliasAvailable(QStringLiteral("Sequences")));
    QVERIFY(directories->isThisAliasAvailable(QStringLiteral("NEW")));
    QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("undefined"), QStringLiteral("internal"),
                 QStringLiteral("Sequences"), QStringLiteral("s"), QString(), QString(), QString(), QString(), true),
        QStringLiteral("Directories_Duplicate_alias"));
    // An id that is not in the list is an error; it does not lead to a new folder.
    QCOMPARE(directories->setFolderAlias(QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                 QStringLiteral("undefined"), QStringLiteral("internal"), QStringLiteral("X"), QStringLiteral("x"),
                 QString(), QString(), QString(), QString(), true),
        QStringLiteral("Directories_Failure_to_find_this_alias_in_the_list"));
    QVERIFY(directories->getAliasesWithRole(QStringLiteral("undefined")).isEmpty());

    // A share renamed onto another's name would mount, and unmount, in the other's mount point.
    for (const char *name : { "NAS", "NAS2" }) {
        QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("undefined"), QStringLiteral("samba"),
                     QLatin1String(name), QStringLiteral("data"), QString(), QStringLiteral("10.0.0.5"), QString(),
                     QString(), true),
            QString());
    }
    bool found = false;
    // Keeps hold of the folder object itself, so the checks below see any change made to it.
    const QSharedPointer<Folder> second = directories->getFolderByName(QStringLiteral("NAS2"), found);
    // Noted to show that a refused rename does not create another share manager.
    const int managers = m_shares->createdCount();
    // "nas" differs from the first share's "NAS" only by case, which is enough to be refused.
    QCOMPARE(directories->setFolderAlias(second->id(), QStringLiteral("undefined"), QStringLiteral("samba"),
                 QStringLiteral("nas"), QStringLiteral("data"), QString(), QStringLiteral("10.0.0.5"), QString(),
                 QString(), true),
        QStringLiteral("Directories_Duplicate_alias"));
    // The name kept for removable storage is refused for a rename as it is for a new alias.
    QCOMPARE(directories->setFolderAlias(second->id(), QStringLiteral("undefined"), QStringLiteral("samba"),
                 QStringLiteral("usb"), QStringLiteral("data"), QString(), QStringLiteral("10.0.0.5"), QString(),
                 QString(), true),
        QStringLiteral("Directories_Duplicate_alias"));
    QCOMPARE(second->aliasName(), QStringLiteral("NAS2"));
    QCOMPARE(m_shares->createdCount(), managers);
    // Its own name in another case is still a change of that folder.
    QCOMPARE(directories->setFolderAlias(second->id(), QStringLiteral("undefined"), QStringLiteral("samba"),
                 QStringLiteral("nas2"), QStringLiteral("data"), QString(), QStringLiteral("10.0.0.5"), QString(),
                 QString(), true),
        QString());
    // The pointer was taken before the rename and shows the new name: the folder is changed in
    // place, not replaced.
    QCOMPARE(second->aliasName(), QStringLiteral("nas2"));
}

void TestDirectories::roleOfAMissingFolderReadsLocally()
{
    // The role names an id that no folder has, as when the folder's entry is gone from the file.
    const auto directories = makeDirectories(json(R"({"foldersRoles": {"media": "{5b0e7f0a-1111-4c2c-9a8e-000000000001}"}})"));
    QSignalSpy unavailable(directories.get(), &Directories::folderAliasUnavailable);
    // The caller still gets a usable path, the local media folder, and the problem is reported by
    // signal.
    QCOMPARE(directories->getMediaDirectoryPath(), directories->getLocalMediaDirectoryPath());
    QCOMPARE(unavailable.count(), 1);
    QVERIFY(unavailable.first().first().toString().startsWith(
        QStringLiteral("Directories_ERROR__Failure_to_find_the_alias_folder____1_")));
    // The id is part of the message, so the missing folder can be told from others.
    QVERIFY(unavailable.first().first().toString().contains(QStringLiteral("{5b0e7f0a-1111-4c2c-9a8e-000000000001}")));
    QCOMPARE(directories->getMediaDirectoryPath(), directories->getLocalMediaDirectoryPath());
    // Each request reports again: two calls, two signals.
    QCOMPARE(unavailable.count(), 2);
}

void TestDirectories::certificatesFallBackToTheirOwnName()
{
    const auto directories = makeDirectories();
    bool found = false;
    // The built-in alias has a hidden folder as its path, while the default path for the role,
    // checked next, is just the role's name. The two are not interchangeable.
    QCOMPARE(directories->getFolderByName(QStringLiteral("CERTIFICATES"), found)->path(),
        QStringLiteral(".config/certificates"));
    QCOMPARE(directories->getDefaultRelativePathForRole(QStringLiteral("certificates")), QStringLiteral("certificates"));
    QCOMPARE(directories->getDefaultRelativePathForRole(QStringLiteral("media")), QStringLiteral("media"));
    StationTest::LogCapture log;
    // A role without an internal folder gets the storage path followed by the role's own name,
    // along with a warning.
    QCOMPARE(directories->getLocalFolderPathByRole(QStringLiteral("nothing")),
        PreConfiguration::getInternalStorageDirectoryPath() + QStringLiteral("/nothing"));
    QVERIFY(log.contains(QStringLiteral("WARNING: No internal folder found for role:")));
}

void TestDirectories::roleFolderOutsideTheInternalStorageKeepsItsDefault_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("aliasName");
    //! Below the data storage root; "internal_storage" is the internal storage.
    QTest::addColumn<QString>("configured");
    //! The folder of the role's alias; empty when the setting is refused.
    QTest::addColumn<QString>("relative");

    // An empty last column stands for a refused setting; the test then expects the default folder.
    QTest::newRow("results outside") << "databaseReportsDirPath"
                                     << "results"
                                     << "RAW_RESULTS"
                                     << "elsewhere/database" << QString();
    // "internal_storage_old" begins with "internal_storage", so comparing the start of the text
    // alone would take it for a folder of the storage.
    QTest::newRow("results beside, sharing the storage's name") << "databaseReportsDirPath"
                                                                << "results"
                                                                << "RAW_RESULTS"
                                                                << "internal_storage_old/database" << QString();
    // The storage itself is refused as well: taken relative to itself, nothing would be left as
    // the role's folder.
    QTest::newRow("results on the storage itself") << "databaseReportsDirPath"
                                                   << "results"
                                                   << "RAW_RESULTS"
                                                   << "internal_storage" << QString();
    // The one setting that is accepted. Without the leading "internal_storage/",
    // "internal_storage/runs/database" becomes "runs/database".
    QTest::newRow("results in the storage") << "databaseReportsDirPath"
                                            << "results"
                                            << "RAW_RESULTS"
                                            << "internal_storage/runs/database"
                                            << "runs/database";
    // The same rule for another setting and role, so it is not special to the results.
    QTest::newRow("templates outside") << "templatesDirPath"
                                       << "templates"
                                       << "TEMPLATES"
                                       << "elsewhere/templates" << QString();
}

// A built-in alias is an internal folder: a start-up setting that names a
// folder outside the internal storage cannot be it, and must not turn the
// whole storage into the role's folder either. It is refused with a word in
// the log, and the role keeps its default folder.
void TestDirectories::roleFolderOutsideTheInternalStorageKeepsItsDefault()
{
    QFETCH(QString, key);
    QFETCH(QString, role);
    QFETCH(QString, aliasName);
    QFETCH(QString, configured);
    QFETCH(QString, relative);

    const QString internal = PreConfiguration::getInternalStorageDirectoryPath();
    // The rows write the storage as "internal_storage" below the root; were it to lie elsewhere,
    // they would no longer mean what they say.
    QCOMPARE(internal, m_root.filePath(QStringLiteral("internal_storage")));
    const QString defaultRelative = PreConfiguration::getDefaultRelativeToInternalPath(key);
    // With an empty default the expected folder would be the storage itself.
    QVERIFY(!defaultRelative.isEmpty());
    // Must come before makeDirectories(), which works from the settings it finds. cleanup() puts
    // them back for the next row.
    QVERIFY(PreConfiguration::updateData(key, m_root.filePath(configured)));

    StationTest::LogCapture log;
    const auto directories = makeDirectories();

    // For "results in the storage" this is "runs/database"; for the refused rows it is the default
    // read above.
    const QString expected = relative.isEmpty() ? defaultRelative : relative;
    bool found = false;
    QCOMPARE(directories->getFolderByName(aliasName, found)->path(), expected);
    QVERIFY(found);
    const QString folder = internal + QLatin1Char('/') + expected;
    // Saving and loading must both use the folder, in the refused rows as well.
    QCOMPARE(directories->directoriesPaths()->getPath(role, DDirectoriesPaths::C_pathTypeSave), folder);
    QCOMPARE(directories->directoriesPaths()->getPath(role, DDirectoriesPaths::C_pathTypeLoad), folder);
    // A refused setting is mentioned exactly once, an accepted one not at all.
    QCOMPARE(log.count(QStringLiteral("is not a folder of the internal storage")), relative.isEmpty() ? 1 : 0);
    if (relative.isEmpty()) {
        // The message names both the folder and the setting, so it can be found and corrected.
        QVERIFY(log.contains(m_root.filePath(configured)));
        QVERIFY(log.contains(key));
        // A refused folder is not created. The storage itself is the exception, as it may exist in
        // its own right.
        QVERIFY(!QFileInfo::exists(m_root.filePath(configured)) || configured == QLatin1String("internal_storage"));
    }
}

void TestDirectories::builtInAliasesCannotBeDeleted()
{
    const auto directories = makeDirectories();
    // An alias that is not built in, to show below that deleting does work.
    QCOMPARE(directories->setFolderAlias(QString(), QStringLiteral("undefined"), QStringLiteral("internal"),
                 QStringLiteral("MINE"), QStringLiteral("mine"), QString(), QString(), QString(), QString(), true),
        QString());
    const int media = aliasNames(*directories).indexOf(QStringLiteral("MEDIA"));
    directories->selectFolder(media);
    QCOMPARE(directories->selectedFolder()->aliasName(), QStringLiteral("MEDIA"));
    // The call has no effect on a built-in alias.
    directories->deleteSelectedFolder();
    QVERIFY(aliasNames(*directories).contains(QStringLiteral("MEDIA")));

    // Created after MEDIA was selected, so the count starts with the selection of MINE.
    QSignalSpy selected(directories.get(), &Directories::selectedFolderChanged);
    directories->selectFolder(aliasNames(*directories).indexOf(QStringLiteral("MINE")));
    directories->deleteSelectedFolder();
    QVERIFY(!aliasNames(*directories).contains(QStringLiteral("MINE")));
    // The deleted folder does not hand the selection to a neighbour: -1 and a null folder mean
    // that nothing is selected.
    QCOMPARE(directories->selectedFolderIndex(), -1);
    QVERIFY(!directories->selectedFolder());
    // One change for selecting MINE and one for losing the selection when it is deleted.
    QCOMPARE(selected.count(), 2);
}

void TestDirectories::removableStorageAddsTheUsbAlias()
{
    const auto directories = makeDirectories();
    QSignalSpy state(directories.get(), &Directories::removableStorageStateChanged);
    // The slot is private, so it is called by name through the meta-object. That stands in for a
    // real stick, and invokeMethod() returns false if no slot has this name and argument.
    QVERIFY(QMetaObject::invokeMethod(directories.get(), "sltRemovableStorageStateChanged", Q_ARG(bool, true)));
    QVERIFY(aliasNames(*directories).contains(QStringLiteral("USB")));
    // The role comes along with the alias and, like the other defaults, has its own name as its
    // value.
    QCOMPARE(directories->folderRoles().value(QStringLiteral("usb")), QStringLiteral("usb"));
    QCOMPARE(state.count(), 1);

    QVERIFY(QMetaObject::invokeMethod(directories.get(), "sltRemovableStorageStateChanged", Q_ARG(bool, false)));
    // Unplugging takes away both the alias and the role, and is signalled like plugging in.
    QVERIFY(!aliasNames(*directories).contains(QStringLiteral("USB")));
    QVERIFY(!directories->folderRoles().contains(QStringLiteral("usb")));
    QCOMPARE(state.count(), 2);

    QJsonObject saved;
    directories->saveSettings(saved);
    // After plugging in and out nothing differs from the defaults, so no section is written.
    QVERIFY(saved.isEmpty());
}

void TestDirectories::interfaceSeenByTheUserInterface()
{
    // Names used through the meta-object are looked up at run time, so the compiler does not
    // notice when one changes; this test does.
    const QMetaObject &meta = Directories::staticMetaObject;

    const QMetaProperty folders = meta.property(meta.indexOfProperty("folders"));
    // A property that does not exist has no notify signal, so a renamed "folders" fails here as
    // well.
    QVERIFY(folders.hasNotifySignal());
    QCOMPARE(folders.notifySignal().name(), QByteArray("sigDirectoriesChanged"));
    const QMetaProperty syncManager = meta.property(meta.indexOfProperty("syncManager"));
    QCOMPARE(QByteArray(syncManager.typeName()), QByteArray("DSyncManager*"));
    // The property has to stay marked as constant, which promises that its value does not change
    // during the object's life.
    QVERIFY(syncManager.isConstant());

    // A stand-in manager is no DSyncManager: the user interface sees none.
    const std::unique_ptr<Directories> directories = makeDirectories();
    QVERIFY(directories->syncManager());
    QVERIFY(!directories->property("syncManager").value<DSyncManager *>());

    // The lists are compared whole and in order, so a signal, public slot or invokable method that
    // is added, removed or moved needs a change here too.
    QCOMPARE(ownMethods(QMetaMethod::Signal, QMetaMethod::Public),
        QStringList({ "sigDirectoriesChanged", "selectedFolderChanged", "currentPathChanged", "folderAliasUnavailable",
            "internalMemoryAccessError", "configuredNetworkStorageNbrChanged", "connectedNetworkStorageNbrChanged",
            "removableStorageStateChanged", "configuredRemovableStorageNbrChanged",
            "connectedRemovableStorageNbrChanged", "testInProgressChanged", "testConnectionResult",
            "networkFolderConnectionError", "syncDatabaseResetDone" }));
    QCOMPARE(ownMethods(QMetaMethod::Slot, QMetaMethod::Public),
        QStringList({ "reload", "deleteSelectedFolder", "selectFolder", "setCurrentFolderType",
            "setCurrentRelativePath", "goToParentDirectory", "changeDirectory", "selectDirectory",
            "retryFolderConnection", "pauseAllSync", "resumeAllSync", "resetSyncDatabase", "testFolderConnection" }));
    // getFolderPathFromAlias is listed twice because the meta-object has two entries with that
    // name.
    QCOMPARE(ownMethods(QMetaMethod::Method, QMetaMethod::Public),
        QStringList({ "setFolderAlias", "getRoleNameOfFolder", "getRoleOfFolder", "getFilesForPath",
            "isCurrentDirectoryValid", "getInternalStorageDirectoryPath", "getRemovableStorageDirectoryPath",
            "getTemplatesDirectoryPath", "getMediaDirectoryPath", "getToolBackupsDirectoryPath",
            "getFolderPathFromAlias", "getFolderPathFromAlias", "getPathRelativeToItsAlias", "getWindowsNetworkPath",
            "uriToPath", "getAddressFromPath", "isThisAliasAvailable", "isFileMatchingMode", "getPathOfFile",
            "getNameOfFile", "getUrlOfFile", "externalAliasesCountForRole" }));
    // Private slots are only checked for being there; their order and any others are left open.
    for (const char *slot : { "unmountAllNetworkShares", "sendError", "sltFolderAliasAvailabilityChanged",
             "sltRemovableStorageStateChanged", "sltFolderConnectionFailed" })
        QVERIFY2(ownMethods(QMetaMethod::Slot, QMetaMethod::Private).contains(QLatin1String(slot)), slot);
}

// No display is needed: the user interface's view is checked through the meta-object alone.
QTEST_GUILESS_MAIN(TestDirectories)
#include "tst_directories.moc"
