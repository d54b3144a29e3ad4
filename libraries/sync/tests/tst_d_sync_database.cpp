/*
 * Tests the tracking database class against real SQLite files in a temporary folder. init() gives
 * each test and data row a fresh path; a test then either lets initialize() build the file or
 * first writes an older layout into it with sql(). The class is driven through its own methods,
 * while the outcome is mostly read back with sql(), which gets the path and not the object, so the
 * getters cannot hide a wrong row. Status numbers are bit sets: 128 marks an error on top of a
 * base status, so 146 (0x92) is 128 + 18.
 */
#include <sync/d_sync_database.h>
#include <test_support/log_capture.h>
#include "sync_test_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using SyncTest::sql;
using SyncTest::utcSecondsAgo;

namespace {

// One directory and one file row in the layout of before the schema version.
const QString c_legacyTables = QStringLiteral(
    "CREATE TABLE directories (id INTEGER PRIMARY KEY, alias_name TEXT, local_path TEXT, distant_path TEXT, "
    "trash_path TEXT, available BOOLEAN);"
    "INSERT INTO directories VALUES (1, 'res', '/l', '/d', '/t', 1);"
    "CREATE TABLE file_tracking (file_name TEXT, directories_id INTEGER, size INTEGER, last_sync TEXT, "
    "status INTEGER, deletion_date TEXT);"
    "INSERT INTO file_tracking VALUES ('a.csv', 1, 10, '2024-01-01T00:00:00', 18, NULL);");

} // namespace

// Qt Test runs the private slots in the order of their declaration and takes the rows of a test
// from the slot of the same name with _data added. The folder and the counter are shared by the
// tests, while m_path changes before each one.
class TestDSyncDatabase : public QObject
{
    Q_OBJECT

private:
    // Gives one "name|CREATE statement" line per table, sorted by name so that the order of
    // creation does not matter.
    QString schema(const QString &path)
    {
        // SQLite adds sqlite_sequence by itself once a table uses AUTOINCREMENT, so it is left out
        // of the comparison.
        return sql(path, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND name != "
                                        "'sqlite_sequence' ORDER BY name"));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row. The rising
    // number keeps leftovers apart: a test that leaves a database, a ".legacy" folder or a folder
    // in the database's place cannot disturb the next one.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("sync_tracker_%1.db").arg(++m_fileNumber));
    }

    // Checks the layout built from nothing, then that a second initialize() on a current file
    // changes nothing.
    void newFileGetsCurrentLayout()
    {
        DSyncDatabase database(m_path);
        // The spy has to exist before initialize(), since the errors expected below are emitted
        // during that call.
        QSignalSpy errors(&database, &DSyncDatabase::errorOccurred);
        QVERIFY(database.initialize());
        // A new file is read as the legacy layout: its two reads of old rows fail.
        QCOMPARE(errors.count(), 2);
        for (const QList<QVariant> &error : qAsConst(errors))
            QVERIFY(error.constFirst().toString().startsWith("ERROR: Database DSyncDB_Connection: "));
        // SQLite keeps the column part of a CREATE statement as it was typed, so this compares
        // wording and spacing as well as meaning. A change to a table in the class needs the same
        // change here, and an upgrade step for files that already exist.
        QCOMPARE(schema(m_path),
            QStringLiteral(
                "directories|CREATE TABLE directories (id INTEGER PRIMARY KEY AUTOINCREMENT, alias_name TEXT UNIQUE "
                "NOT NULL, local_path TEXT UNIQUE NOT NULL, distant_path TEXT NOT NULL, trash_path TEXT NOT NULL, "
                "available BOOLEAN DEFAULT 0)\n"
                "file_tracking|CREATE TABLE file_tracking (file_name TEXT NOT NULL, directories_id INTEGER NOT NULL, "
                "size INTEGER, local_lmd TEXT, distant_lmd TEXT, status INTEGER NOT NULL DEFAULT 0, trashed_date "
                "TEXT, error_code INTEGER NOT NULL DEFAULT 0, status_changed_at TEXT, PRIMARY KEY (file_name, "
                "directories_id), FOREIGN KEY (directories_id) REFERENCES directories(id) ON DELETE CASCADE)\n"
                "schema_version|CREATE TABLE schema_version (version INTEGER PRIMARY KEY)"));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));

        // With a row in place, the dumps before and after also show that initializing again
        // neither drops nor duplicates data.
        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > 0);
        const QString before = sql(m_path, QStringLiteral(".dump"));
        QVERIFY(database.initialize());
        QCOMPARE(sql(m_path, QStringLiteral(".dump")), before);
    }

    // The rows share one layout and differ in the stored number alone: 1, 0 and -1 must be brought
    // to version 3 just like 2.
    void upgradesVersionTwo_data()
    {
        QTest::addColumn<int>("version");
        for (int version : {2, 1, 0, -1})
            QTest::addRow("version %d", version) << version;
    }

    void upgradesVersionTwo()
    {
        QFETCH(int, version);
        // This file_tracking has neither error_code nor status_changed_at, the two columns the
        // upgrade must add. The three statuses are a bare error (128), an error over a pending
        // sync (128 + 18 = 146) and an up-to-date file (17).
        sql(m_path, QStringLiteral(
            "CREATE TABLE schema_version (version INTEGER PRIMARY KEY); INSERT INTO schema_version VALUES (%1);"
            "CREATE TABLE directories (id INTEGER PRIMARY KEY AUTOINCREMENT, alias_name TEXT UNIQUE NOT NULL, "
            "local_path TEXT UNIQUE NOT NULL, distant_path TEXT NOT NULL, trash_path TEXT NOT NULL, "
            "available BOOLEAN DEFAULT 0);"
            "CREATE TABLE file_tracking (file_name TEXT NOT NULL, directories_id INTEGER NOT NULL, size INTEGER, "
            "local_lmd TEXT, distant_lmd TEXT, status INTEGER NOT NULL DEFAULT 0, trashed_date TEXT, "
            "PRIMARY KEY (file_name, directories_id));"
            "INSERT INTO file_tracking (file_name, directories_id, status) VALUES ('plain', 1, 128), "
            "('pending', 1, 146), ('fine', 1, 17);").arg(version));
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        // The upgrade has to fill the new error_code for old rows. A bare 128 has no base status
        // to fall back on and gets code 1; 146 still holds its base 18 and keeps code 0, as does
        // the row without an error.
        QCOMPARE(sql(m_path, QStringLiteral("SELECT file_name, status, error_code FROM file_tracking ORDER BY file_name")),
            QStringLiteral("fine|17|0\npending|146|0\nplain|128|1"));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));
        QVERIFY(sql(m_path, QStringLiteral("PRAGMA table_info(file_tracking)")).contains("status_changed_at"));
    }

    // Follows five old rows through the rebuild. last_sync becomes local_lmd and deletion_date
    // becomes trashed_date, but the old layout has no distant time, so the upgrade must find one
    // for each row, partly by looking at the distant folders on disk.
    void upgradesLegacyLayout()
    {
        // The distant folder and its one file must be there before initialize(), because the
        // upgrade reads the file's modification time. The folder "unreachable" is deliberately not
        // created.
        QDir().mkpath(m_folder.filePath("share"));
        SyncTest::writeFile(m_folder.filePath("share/there.csv"), "x");
        const QString share = m_folder.filePath("share");
        const QString lost = m_folder.filePath("unreachable");
        // Each row takes another way to its distant time: a file present in its folder, a file
        // missing from a folder that exists, a folder that does not exist, a directory id (9)
        // without a row, and a trashed file (33). The sizes 1 to 5 double as the sort key of the
        // listings below.
        sql(m_path, QStringLiteral(
            "CREATE TABLE directories (id INTEGER PRIMARY KEY AUTOINCREMENT, alias_name TEXT, local_path TEXT, "
            "distant_path TEXT, trash_path TEXT, available BOOLEAN);"
            "INSERT INTO directories VALUES (4, 'res', '/l4', '%1', '/t4', 1), (7, 'gone', '/l7', '%2', '/t7', 0);"
            "CREATE TABLE file_tracking (file_name TEXT, directories_id INTEGER, size INTEGER, last_sync TEXT, "
            "status INTEGER, deletion_date TEXT);"
            "INSERT INTO file_tracking VALUES ('there.csv', 4, 1, '2024-03-05T14:07:09', 17, NULL), "
            "('absent.csv', 4, 2, '2024-03-05T14:07:10', 17, NULL), "
            "('far.csv', 7, 3, '2024-03-05T14:07:11', 17, NULL), "
            "('orphan.csv', 9, 4, '2024-03-05T14:07:12', 17, NULL), "
            "('old.csv', 4, 5, '2024-03-05T14:07:13', 33, '2024-03-06T10:00:00Z');").arg(share, lost));

        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        // The file was written moments ago, so its expected time has to be read from disk and
        // cannot be a constant.
        const QString distantTime = QFileInfo(share + "/there.csv").lastModified().toString(Qt::ISODate);
        // Expected distant times: the real one for there.csv, an empty text for absent.csv, whose
        // folder was reachable, and UNDEFINED for far.csv and orphan.csv, where nobody could look.
        // The trashed old.csv repeats its last sync time. Files keep their directory id even when,
        // as with 9, no directory has it.
        QCOMPARE(sql(m_path, QStringLiteral("SELECT file_name, directories_id, size, local_lmd, distant_lmd, status, "
                                            "ifnull(trashed_date, 'NULL'), error_code, ifnull(status_changed_at, "
                                            "'NULL') FROM file_tracking ORDER BY size")),
            QStringLiteral("there.csv|4|1|2024-03-05T14:07:09|%1|17|NULL|0|NULL\n"
                           "absent.csv|4|2|2024-03-05T14:07:10||17|NULL|0|NULL\n"
                           "far.csv|7|3|2024-03-05T14:07:11|UNDEFINED|17|NULL|0|NULL\n"
                           "orphan.csv|9|4|2024-03-05T14:07:12|UNDEFINED|17|NULL|0|NULL\n"
                           "old.csv|4|5|2024-03-05T14:07:13|2024-03-05T14:07:13|33|2024-03-06T10:00:00Z|0|NULL")
                .arg(distantTime));
        // The listing above shows NULL and the empty text alike: the absent
        // file's distant time is an empty text, the missing stamps are NULL.
        QCOMPARE(sql(m_path, QStringLiteral("SELECT typeof(local_lmd), typeof(distant_lmd), typeof(trashed_date), "
                                            "typeof(status_changed_at) FROM file_tracking ORDER BY size")),
            QStringLiteral("text|text|null|null\n"
                           "text|text|null|null\n"
                           "text|text|null|null\n"
                           "text|text|null|null\n"
                           "text|text|text|null"));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT file_name FROM file_tracking WHERE distant_lmd = ''")),
            QStringLiteral("absent.csv"));
        // The ids 4 and 7 must survive the rebuild as they are, since the file rows refer to
        // directories by id; numbering them afresh from 1 would detach the files.
        QCOMPARE(sql(m_path, QStringLiteral("SELECT id, alias_name, available FROM directories ORDER BY id")),
            QStringLiteral("4|res|1\n7|gone|0"));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));
        // The copy made beside the database for the upgrade is gone once the upgrade has
        // succeeded.
        QVERIFY(!QFile::exists(m_path + ".legacy"));
    }

    // The rebuild drops the old tables before it creates the new ones, so a failure in between
    // would lose the rows unless they are brought back.
    void failedLegacyUpgradeKeepsTheRows()
    {
        // An index holding the name of a table to create makes the rebuild fail after the drops.
        sql(m_path, c_legacyTables + QStringLiteral("CREATE TABLE other (x TEXT); CREATE INDEX schema_version ON other(x);"));
        DSyncDatabase database(m_path);
        QSignalSpy errors(&database, &DSyncDatabase::errorOccurred);
        QVERIFY(!database.initialize());
        QVERIFY(!errors.isEmpty());
        // Asking for last_sync proves more than the rows: that column belongs to the old layout,
        // so the old table itself is back and a later start can try the upgrade again.
        QCOMPARE(sql(m_path, "SELECT file_name, directories_id, size, last_sync, status FROM file_tracking"),
            QStringLiteral("a.csv|1|10|2024-01-01T00:00:00|18"));
        QCOMPARE(sql(m_path, "SELECT id, alias_name FROM directories"), QStringLiteral("1|res"));
        QVERIFY(!QFile::exists(m_path + ".legacy"));
    }

    // Without a copy of the old file the upgrade must not begin at all: initialize() fails and the
    // database stays as it was.
    void legacyUpgradeNeedsItsCopy()
    {
        sql(m_path, c_legacyTables);
        // A non-empty folder where the copy goes cannot be replaced, also by root.
        QVERIFY(QDir().mkpath(m_path + ".legacy/held"));
        const QString before = sql(m_path, QStringLiteral(".dump"));

        DSyncDatabase database(m_path);
        QSignalSpy errors(&database, &DSyncDatabase::errorOccurred);
        QVERIFY(!database.initialize());
        QVERIFY(!errors.isEmpty());
        // The last error is compared, so errors emitted earlier in the same call do not disturb
        // the check.
        QCOMPARE(errors.constLast().constFirst().toString(),
            "ERROR: Cannot keep a copy of the legacy tracking database before its upgrade: '" + m_path
                + ".legacy'.");
        QCOMPARE(sql(m_path, QStringLiteral(".dump")), before);
    }

    // An error is stored as the bit 128 added to the status the file had, so that the interrupted
    // work can be taken up again after the error is cleared.
    void setFileStatusKeepsTheBaseOfAnError()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        // No directory 1 has been added, yet the row is accepted: the foreign key declared in the
        // table does not stop this write. Many tests here rely on that and use directory 1 without
        // creating it.
        QVERIFY(database.setFileStatus(1, "a.csv", ceSfsPendingSync, ceSecCopyFailed));
        // The status is not an error, so the code passed along with it is dropped and 0 is stored.
        QCOMPARE(database.getFileErrorCode(1, "a.csv"), 0);
        StationTest::LogCapture log;
        QVERIFY(database.setFileStatus(1, "a.csv", ceSfsError, ceSecCopyFailed));
        // The pending sync 18 (0x12) with the error bit 0x80 gives 0x92, so the base survives.
        QCOMPARE(database.getFileStatus(1, "a.csv"), 0x92);
        QCOMPARE(database.getFileErrorCode(1, "a.csv"), int(ceSecCopyFailed));
        QVERIFY(!log.contains("transitioning to Error from an Unknown base"));

        // There is no row for new.csv and so no earlier status to keep. The row is created with
        // the bare 128, an unknown size and the warning that is counted below.
        QVERIFY(database.setFileStatus(1, "new.csv", ceSfsError, ceSecCopyFailed));
        QCOMPARE(sql(m_path, "SELECT status, error_code, size IS NULL FROM file_tracking WHERE file_name = 'new.csv'"),
            QStringLiteral("128|6|1"));
        QCOMPARE(log.count("DSyncDatabase::setFileStatus: file \"new.csv\" in dir 1 transitioning to Error from an "
                           "Unknown base ; resolveFileError will not be able to auto-retry."),
            1);
    }

    // Walks one directory through adding, repeating, changing, conflicting and removing. The alias
    // identifies it; the local path must be unique too.
    void directoryRows()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        const int id = database.addDirectory("res", "/l", "/d", "/t");
        QVERIFY(id > 0);
        QCOMPARE(sql(m_path, "SELECT alias_name, local_path, distant_path, trash_path, available FROM directories"),
            QStringLiteral("res|/l|/d|/t|0"));
        const QString before = sql(m_path, QStringLiteral(".dump"));
        // Adding the same directory again returns the existing id and leaves the file unchanged.
        QCOMPARE(database.addDirectory("res", "/l", "/d", "/t"), id);
        QCOMPARE(sql(m_path, QStringLiteral(".dump")), before);

        // A known alias with the same local path takes over the new distant and trash paths. With
        // another local path the id still comes back but nothing is stored, so /d3 and /t3 do not
        // show up below. A new alias on a local path already in use is refused with -1.
        QCOMPARE(database.addDirectory("res", "/l", "/d2", "/t2"), id);
        QCOMPARE(database.addDirectory("res", "/other", "/d3", "/t3"), id);
        QCOMPARE(database.addDirectory("new", "/l", "/d4", "/t4"), -1);
        QCOMPARE(sql(m_path, "SELECT id, alias_name, local_path, distant_path, trash_path FROM directories"),
            QStringLiteral("%1|res|/l|/d2|/t2").arg(id));

        QCOMPARE(database.getDirectoryIdByAlias("nope"), -1);
        QCOMPARE(database.getDirectoryIdByDistantPath("/d2"), id);
        QCOMPARE(database.getDirectoryTrashPath(id), QStringLiteral("/t2"));
        // An unknown id gives an empty text, not an error the caller could tell from an empty
        // column.
        QCOMPARE(database.getDirectoryColumn(id + 1, ceDirAliasName), QString());
        // The argument true limits the list to available directories, and a directory starts as
        // unavailable; false lists it either way.
        QCOMPARE(database.getDirectoryIds(true), QList<int>());
        QVERIFY(database.setDirectoryAvailable(id));
        QCOMPARE(database.getDirectoryIds(true), QList<int>{id});
        QVERIFY(database.removeDirectory(id));
        QCOMPARE(database.getDirectoryIds(false), QList<int>());
        // Ids are never handed out again.
        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > id);
    }

    // Covers the life of a file row: recording a sync, reading it back with its directory, and
    // renaming it.
    void fileRows()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        StationTest::LogCapture log;
        // An invalid directory id makes the call return false, yet it leaves a trace: a row under
        // -1 with status 128 and error code 1, without size or times.
        QVERIFY(!database.recordFileSync(-1, "lost.csv", 5, QDateTime::currentDateTime(), QDateTime::currentDateTime()));
        QCOMPARE(sql(m_path, "SELECT directories_id, status, error_code, size IS NULL, local_lmd IS NULL FROM "
                             "file_tracking WHERE file_name = 'lost.csv'"),
            QStringLiteral("-1|128|1|1|1"));

        // The row starts with everything a successful sync has to wipe: the error bit, an error
        // code and a trashed date. Afterwards it must read 17, code 0 and no date, with a new
        // status stamp.
        sql(m_path, "INSERT INTO file_tracking (file_name, directories_id, status, error_code, trashed_date) "
                    "VALUES ('a.csv', 1, 146, 6, '2024-01-01T00:00:00Z')");
        const QDateTime localLmd(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QDateTime distantLmd(QDate(2024, 3, 5), QTime(14, 7, 10));
        bool existed = false;
        QVERIFY(database.recordFileSync(1, "a.csv", 12, localLmd, distantLmd, &existed));
        QVERIFY(existed);
        QCOMPARE(sql(m_path, "SELECT size, local_lmd, distant_lmd, status, error_code, trashed_date IS NULL, "
                             "status_changed_at IS NOT NULL FROM file_tracking WHERE file_name = 'a.csv'"),
            QStringLiteral("12|2024-03-05T14:07:09|2024-03-05T14:07:10|17|0|1|1"));
        // Set back by hand so that the check after the next call cannot see the answer of the
        // first one.
        existed = false;
        QVERIFY(database.recordFileSync(1, "b.csv", 3, localLmd, distantLmd, &existed));
        QVERIFY(!existed);
        QCOMPARE(database.getFileStatus(1, "b.csv"), int(ceSfsUpToDate));

        QVariantMap info{{"untouched", true}};
        // The directory "res" does not exist yet, so the lookup fails and must leave the caller's
        // map as it was.
        QVERIFY(!database.getFileInfo(info, "res", "a.csv", ceDirAliasName));
        QCOMPARE(info, (QVariantMap{{"untouched", true}}));
        const int id = database.addDirectory("res", "/l", "/d", "/t");
        QVERIFY(database.recordFileSync(id, "c.csv", 7, localLmd, distantLmd));
        QVERIFY(database.getFileInfo(info, "/l", "c.csv", ceDirLocalPath));
        // Looking up an absent key would give a null value as well, so the key's presence is
        // checked before its value. Taking it out leaves the other entries for the comparison
        // below.
        QVERIFY(info.contains("deletionDate"));
        QVERIFY(info.take("deletionDate").isNull());
        // The "untouched" entry from the failed lookup is not expected here: a successful lookup
        // replaces the whole map and does not add to it.
        QCOMPARE(info,
            (QVariantMap{{"directoryId", id}, {"fileName", "c.csv"}, {"fileSize", 7},
                {"localLmd", "2024-03-05T14:07:09"}, {"distantLmd", "2024-03-05T14:07:10"}, {"status", 17}}));

        // File name and directory id form the primary key, so a rename onto an existing row is
        // refused and the source row stays. Renaming a file without a row, as in the last check,
        // has nothing to do and counts as success.
        QVERIFY(!database.renameFile(1, "a.csv", "b.csv"));
        QCOMPARE(database.getFileStatus(1, "a.csv"), int(ceSfsUpToDate));
        QVERIFY(database.renameFile(1, "a.csv", "renamed.csv"));
        QCOMPARE(sql(m_path, "SELECT size FROM file_tracking WHERE file_name = 'renamed.csv'"), QStringLiteral("12"));
        QVERIFY(database.renameFile(1, "never.csv", "other.csv"));
    }

    // The recorded time may differ from the file's by up to 3 seconds either way; 4 seconds make
    // it a change. The file holds 4 bytes, so a recorded size of 5 is a change even with equal
    // times.
    void isLocalFileModified_data()
    {
        QTest::addColumn<int>("offsetSecs");
        QTest::addColumn<qint64>("recordedSize");
        QTest::addColumn<bool>("modified");
        QTest::newRow("3 s later") << 3 << qint64(4) << false;
        QTest::newRow("3 s earlier") << -3 << qint64(4) << false;
        QTest::newRow("4 s later") << 4 << qint64(4) << true;
        QTest::newRow("other size") << 0 << qint64(5) << true;
    }

    void isLocalFileModified()
    {
        QFETCH(int, offsetSecs);
        QFETCH(qint64, recordedSize);
        QFETCH(bool, modified);
        const QString filePath = m_folder.filePath(QStringLiteral("local_%1.csv").arg(m_fileNumber));
        SyncTest::writeFile(filePath, "data");
        const QFileInfo file(filePath);
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        // A file without a row counts as modified, so one that was never recorded is not taken for
        // synchronised.
        QVERIFY(database.isLocalFileModified(1, "f.csv", file));
        QVERIFY(database.recordFileSync(
            1, "f.csv", recordedSize, file.lastModified().addSecs(offsetSecs), QDateTime::currentDateTime()));
        QCOMPARE(database.isLocalFileModified(1, "f.csv", file), modified);
    }

    // Each row gives the stored status and code, the operation, its return value and the resulting
    // row. Starting work swaps bit 2 for bit 4: 18 becomes 20, 34 becomes 36 and 66 becomes 68.
    // With the error bit set, or with nothing pending, starting is refused and the row stays as it
    // was.
    void statusTransitions_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("fromCode");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("row"); // status|error_code|trashed_date kept|stamp rewritten

        QTest::newRow("clear 0x92") << 0x92 << 6 << "clear" << true << "18|0|0|1";
        QTest::newRow("clear pending") << 18 << 0 << "clear" << true << "18|0|1|0";
        QTest::newRow("clear plain error") << 128 << 1 << "clear" << true << "0|0|0|1";
        QTest::newRow("process pending sync") << 18 << 0 << "process" << true << "20|0|0|1";
        QTest::newRow("process pending delete") << 34 << 0 << "process" << true << "36|0|0|1";
        QTest::newRow("process pending restore") << 66 << 0 << "process" << true << "68|0|0|1";
        QTest::newRow("process pending in error") << 0x92 << 6 << "process" << false << "146|6|1|0";
        QTest::newRow("process settled") << 17 << 0 << "process" << false << "17|0|1|0";
        QTest::newRow("other status ignores the code") << 17 << 0 << "pending" << true << "18|0|0|1";
        // 33 + 128 = 161 keeps the trashed date, because the file is still in the trash beneath
        // its error. The live row below goes from 17 to 145 and loses a date that does not belong
        // to it.
        QTest::newRow("error on a tombstone keeps its date") << 33 << 0 << "error" << true << "161|11|1|1";
        QTest::newRow("error on a live row") << 17 << 0 << "error" << true << "145|11|0|1";
        QTest::newRow("trash again") << 33 << 0 << "trash" << true << "33|0|0|1";
        QTest::newRow("delete") << 0x92 << 6 << "delete" << true << "40|0|0|1";
        QTest::newRow("unmark") << 33 << 0 << "unmark" << true << "17|0|0|1";
    }

    void statusTransitions()
    {
        QFETCH(int, from);
        QFETCH(int, fromCode);
        QFETCH(QString, operation);
        QFETCH(bool, result);
        QFETCH(QString, row);

        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        const QString oldDate = QStringLiteral("2024-01-01T00:00:00Z");
        // The trashed date and the status stamp start with the same old value, so a single
        // comparison value shows later whether each of them was left alone.
        sql(m_path, QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status, error_code, "
                                   "trashed_date, status_changed_at) VALUES ('f', 1, %1, %2, '%3', '%3')")
                        .arg(from)
                        .arg(fromCode)
                        .arg(oldDate));
        bool done = false;
        if (operation == "clear")
            done = database.clearFileError(1, "f");
        else if (operation == "process")
            done = database.updateStatusToProcess(1, "f");
        else if (operation == "pending")
            done = database.setFileStatus(1, "f", ceSfsPendingSync, ceSecCopyFailed);
        else if (operation == "error")
            done = database.setFileStatus(1, "f", ceSfsError, ceSecTrashDeleteFailed);
        else if (operation == "trash")
            done = database.setFileTrashed(1, "f");
        else if (operation == "delete")
            done = database.setFileDeleted(1, "f");
        else if (operation == "unmark")
            done = database.unmarkFileTrashed(1, "f");
        QCOMPARE(done, result);
        QCOMPARE(sql(m_path, QStringLiteral("SELECT status, error_code, ifnull(trashed_date, '') = '%1', "
                                            "status_changed_at != '%1' FROM file_tracking")
                                 .arg(oldDate)),
            row);
        // The listing above says only that the old date is gone, which is true for a removed date
        // as well as for a new one. These two operations write a new one, so it is compared with
        // the clock, allowing 5 seconds.
        if (operation == "trash" || operation == "delete") {
            const QDateTime stamp = QDateTime::fromString(sql(m_path, "SELECT trashed_date FROM file_tracking"), Qt::ISODate);
            QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) <= 5);
        }
    }

    // Work marked as running is set back to 0 whatever its age, and the return value counts the
    // rows changed.
    void cleanupOrphanedProcessingStates()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QCOMPARE(database.cleanupOrphanedProcessingStates(), 0);
        sql(m_path, "INSERT INTO file_tracking (file_name, directories_id, status, error_code, status_changed_at) "
                    "VALUES ('s', 1, 20, 3, 'then'), ('d', 1, 36, 0, 'then'), ('r', 1, 68, 0, 'then'), "
                    "('e', 1, 148, 4, 'then'), ('p', 1, 18, 0, 'then')");
        QCOMPARE(database.cleanupOrphanedProcessingStates(), 3);
        // Only 20, 36 and 68 are set back. 148 is 128 + 20, an error that must stay visible, and
        // 18 has not begun. Error codes and stamps are left alone, which is why the first row
        // still has code 3.
        QCOMPARE(sql(m_path, "SELECT file_name, status, error_code, status_changed_at FROM file_tracking ORDER BY rowid"),
            QStringLiteral("s|0|3|then\nd|0|0|then\nr|0|0|then\ne|148|4|then\np|18|0|then"));
    }

    // A trashed date belongs to a file that is trashed (33), deleted (40) or trashed with an error
    // (161 = 128 + 33). On 17 and on 145 = 128 + 17 it is a leftover and is removed.
    void cleanupInconsistentTrashedDates()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        sql(m_path, "INSERT INTO file_tracking (file_name, directories_id, status, trashed_date) VALUES "
                    "('live', 1, 17, 'd'), ('error', 1, 145, 'd'), ('trashed', 1, 33, 'd'), ('deleted', 1, 40, 'd'), "
                    "('stuck', 1, 161, 'd'), ('none', 1, 18, NULL)");
        database.cleanupInconsistentTrashedDates();
        QCOMPARE(sql(m_path, "SELECT file_name, ifnull(trashed_date, 'NULL') FROM file_tracking ORDER BY rowid"),
            QStringLiteral("live|NULL\nerror|NULL\ntrashed|d\ndeleted|d\nstuck|d\nnone|NULL"));
    }

    // The rows bracket the time-outs from both sides. An empty file being synchronised has 120 s,
    // 50 MiB have 542 s and 100 MiB have 600 s, so the limit grows with the size but not in
    // proportion to it. Pending work is given far less, and a row without a stamp is reset at
    // once.
    void cleanupStaleProcessingStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("ageSecs"); // -1: no stamp
        QTest::addColumn<bool>("stillActive");
        QTest::addColumn<bool>("reset");

        QTest::newRow("syncing, empty, 119 s") << 20 << qint64(0) << 119 << false << false;
        QTest::newRow("syncing, empty, 120 s") << 20 << qint64(0) << 120 << false << true;
        QTest::newRow("50 MiB, 541 s") << 20 << qint64(52428800) << 541 << false << false;
        QTest::newRow("50 MiB, 542 s") << 20 << qint64(52428800) << 542 << false << true;
        QTest::newRow("100 MiB, 599 s") << 20 << qint64(104857600) << 599 << false << false;
        QTest::newRow("100 MiB, 600 s") << 20 << qint64(104857600) << 600 << false << true;
        QTest::newRow("pending delete, 29 s") << 34 << qint64(0) << 29 << false << false;
        QTest::newRow("pending delete, 31 s") << 34 << qint64(0) << 31 << false << true;
        QTest::newRow("no stamp") << 18 << qint64(0) << -1 << false << true;
        // A copy still running protects its row, though 500 s are well past the 120 s. The next
        // row shows that this protection does not extend to pending work.
        QTest::newRow("in flight, syncing") << 20 << qint64(0) << 500 << true << false;
        QTest::newRow("in flight, pending") << 18 << qint64(0) << 500 << true << true;
    }

    void cleanupStaleProcessingStates()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(int, ageSecs);
        QFETCH(bool, stillActive);
        QFETCH(bool, reset);

        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        // Stamps are whole seconds: a kept row's is rounded up, so that the
        // clean-up's own clock, read a moment later, cannot age it past its time-out.
        const int stampAge = reset ? ageSecs : ageSecs - 1;
        // The kept row of 119 s is thus written as 118 s old, while the reset row of 120 s is
        // written as exactly 120.
        const QString stamp = ageSecs < 0 ? QStringLiteral("NULL") : "'" + utcSecondsAgo(stampAge) + "'";
        sql(m_path, QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, size, status, "
                                   "status_changed_at) VALUES ('f', 1, %1, %2, %3)")
                        .arg(size)
                        .arg(status)
                        .arg(stamp));
        QStringList asked;
        // The clean-up asks this callback whether a file is still being worked on; the recorded
        // names show whether it was asked at all.
        const int count = database.cleanupStaleProcessingStates([&](int id, const QString &name) {
            asked << QString::number(id) + ":" + name;
            return stillActive;
        });
        QCOMPARE(count, reset ? 1 : 0);
        // Pending rows must be judged by their age alone, without a question to the callback.
        if (!DSyncDatabase::isProcessingStatus(status))
            QVERIFY(asked.isEmpty());
        QCOMPARE(database.getFileStatus(1, "f"), reset ? 0 : status);
    }

    // The counters and listings differ on purpose in what they call an error; the five rows are
    // chosen so that each difference shows.
    void errorCountersAndListings()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        const int res = database.addDirectory("res", "/l1", "/d1", "/t1");
        const int abc = database.addDirectory("abc", "/l2", "/d2", "/t2");
        sql(m_path, QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, status, error_code) VALUES "
                                   "('b.csv', %1, 146, 6), ('a.csv', %1, 146, 0), ('z.csv', %2, 145, 15), "
                                   "('ok.csv', %1, 17, 0), ('lost.csv', 99, 148, 4)")
                        .arg(res)
                        .arg(abc));
        // Counted are b.csv, z.csv and lost.csv. a.csv has the error bit but code 0 and is left
        // out here, whereas getFilesInError() goes by the bit and finds both a.csv and b.csv.
        QCOMPARE(database.countFilesInError(), 3);
        QCOMPARE(database.getFilesInError(res).size(), 2);
        const QList<QVariantMap> files = database.getErrorFiles();
        // Here lost.csv drops out as well, because no directory 99 exists to give it an alias.
        // "abc" comes before "res" although it was added later.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0),
            (QVariantMap{{"fileName", "z.csv"}, {"status", 145}, {"errorCode", 15}, {"directoryId", abc},
                {"aliasName", "abc"}}));
        QCOMPARE(files.at(1).value("fileName").toString(), QStringLiteral("b.csv"));
        QCOMPARE(database.countFilesByStatuses({}), 0);
        // Statuses are matched as whole numbers: 146 contains the base 18 but is not counted for
        // it. An empty list matches nothing.
        QCOMPARE(database.countFilesByStatuses({18}), 0);
        QCOMPARE(database.countFilesByStatuses({17, 145}), 2);
    }

    // reset() deletes the file and builds it anew, so it must report failure when the deletion
    // does not succeed.
    void resetRefusesAFileItCannotDelete()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > 0);
        // A non-empty folder in the file's place resists deletion, also for root.
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir().mkpath(m_path + "/held"));

        QSignalSpy errors(&database, &DSyncDatabase::errorOccurred);
        QVERIFY(!database.reset());
        QVERIFY(!errors.isEmpty());
        QVERIFY(errors.constFirst().constFirst().toString().startsWith(
            "ERROR: Database DSyncDB_Connection: Failed to delete database file: "));
        QVERIFY(QFileInfo::exists(m_path + "/held"));
    }

    // After reset() the same object has to be usable without another initialize(): it answers
    // queries, and the new file already has the current version.
    void resetEmptiesTheFile()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > 0);
        QVERIFY(database.reset());
        QCOMPARE(database.getDirectoryIds(false), QList<int>());
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));
    }

    // A Qt SQL connection may be used only in the thread that opened it, and Qt logs a warning
    // when this is broken. Both threads share one database object here, so the log must stay free
    // of that warning and no write may be lost.
    void statementsFromTwoThreads()
    {
        StationTest::LogCapture log;
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        // The results of the calls are not checked one by one: a lost write would show in the
        // final count, as each row has to pass both steps to reach the syncing state.
        const auto writeRows = [&database](const QString &prefix) {
            for (int i = 0; i < 100; ++i) {
                database.setFileStatus(1, prefix + QString::number(i), ceSfsPendingSync, ceSecNone);
                database.updateStatusToProcess(1, prefix + QString::number(i));
            }
        };
        std::unique_ptr<QThread> other(QThread::create([&] { writeRows("other"); }));
        other->setObjectName("SyncSynchronizerThread");
        other->start();
        writeRows("main");
        // The other thread uses the database by reference, so it has to end before the rows are
        // counted and before the database goes out of scope.
        QVERIFY(other->wait(20000));
        QCOMPARE(log.count("does not belong to the calling thread"), 0);
        // 100 rows from each thread; the prefixes keep the names apart, so none overwrites
        // another.
        QCOMPARE(database.countFilesByStatus(ceSfsSyncing), 200);
    }

    // A status has a name only as an exact value, so 0x92 gives an empty text, as do the codes 16
    // and -1. The pending and processing checks and baseStatus() first set the error bit aside:
    // 0x92 counts as 18 and 0x94 as 20.
    void codesAndTexts()
    {
        QCOMPARE(DSyncDatabase::statusToString(18), QStringLiteral("ceSfsPendingSync"));
        QCOMPARE(DSyncDatabase::statusToString(0x92), QString());
        QCOMPARE(DSyncDatabase::errorCodeToMessage(6), QStringLiteral("DSyncDatabase_error_copy_failed"));
        QCOMPARE(DSyncDatabase::errorCodeToMessage(16), QString());
        QCOMPARE(DSyncDatabase::errorCodeToMessage(-1), QString());
        QVERIFY(DSyncDatabase::isPendingStatus(0x92));
        QVERIFY(DSyncDatabase::isProcessingStatus(0x94));
        QCOMPARE(DSyncDatabase::baseStatus(0x92), 18);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    // Also numbers the local files of isLocalFileModified(), so its data rows do not share one.
    int m_fileNumber = 0;
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDSyncDatabase)
#include "tst_d_sync_database.moc"
