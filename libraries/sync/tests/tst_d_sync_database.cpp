#include "d_sync_database.h"
#include "log_capture.h"
#include "sync_test_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using SyncTest::sql;
using SyncTest::utcSecondsAgo;

class TestDSyncDatabase : public QObject
{
    Q_OBJECT

private:
    QString schema(const QString &path)
    {
        return sql(path, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND name != "
                                        "'sqlite_sequence' ORDER BY name"));
    }

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("sync_tracker_%1.db").arg(++m_fileNumber));
    }

    void newFileGetsCurrentLayout()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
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

        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > 0);
        const QString before = sql(m_path, QStringLiteral(".dump"));
        QVERIFY(database.initialize());
        QCOMPARE(sql(m_path, QStringLiteral(".dump")), before);
    }

    void upgradesVersionTwo()
    {
        sql(m_path, QStringLiteral(
            "CREATE TABLE schema_version (version INTEGER PRIMARY KEY); INSERT INTO schema_version VALUES (2);"
            "CREATE TABLE directories (id INTEGER PRIMARY KEY AUTOINCREMENT, alias_name TEXT UNIQUE NOT NULL, "
            "local_path TEXT UNIQUE NOT NULL, distant_path TEXT NOT NULL, trash_path TEXT NOT NULL, "
            "available BOOLEAN DEFAULT 0);"
            "CREATE TABLE file_tracking (file_name TEXT NOT NULL, directories_id INTEGER NOT NULL, size INTEGER, "
            "local_lmd TEXT, distant_lmd TEXT, status INTEGER NOT NULL DEFAULT 0, trashed_date TEXT, "
            "PRIMARY KEY (file_name, directories_id));"
            "INSERT INTO file_tracking (file_name, directories_id, status) VALUES ('plain', 1, 128), "
            "('pending', 1, 146), ('fine', 1, 17);"));
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QCOMPARE(sql(m_path, QStringLiteral("SELECT file_name, status, error_code FROM file_tracking ORDER BY file_name")),
            QStringLiteral("fine|17|0\npending|146|0\nplain|128|1"));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));
        QVERIFY(sql(m_path, QStringLiteral("PRAGMA table_info(file_tracking)")).contains("status_changed_at"));
    }

    void upgradesLegacyLayout()
    {
        QDir().mkpath(m_folder.filePath("share"));
        SyncTest::writeFile(m_folder.filePath("share/there.csv"), "x");
        const QString share = m_folder.filePath("share");
        const QString lost = m_folder.filePath("unreachable");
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
        const QString distantTime = QFileInfo(share + "/there.csv").lastModified().toString(Qt::ISODate);
        QCOMPARE(sql(m_path, QStringLiteral("SELECT file_name, directories_id, size, local_lmd, distant_lmd, status, "
                                            "ifnull(trashed_date, 'NULL'), error_code, ifnull(status_changed_at, "
                                            "'NULL') FROM file_tracking ORDER BY size")),
            QStringLiteral("there.csv|4|1|2024-03-05T14:07:09|%1|17|NULL|0|NULL\n"
                           "absent.csv|4|2|2024-03-05T14:07:10||17|NULL|0|NULL\n"
                           "far.csv|7|3|2024-03-05T14:07:11|UNDEFINED|17|NULL|0|NULL\n"
                           "orphan.csv|9|4|2024-03-05T14:07:12|UNDEFINED|17|NULL|0|NULL\n"
                           "old.csv|4|5|2024-03-05T14:07:13|2024-03-05T14:07:13|33|2024-03-06T10:00:00Z|0|NULL")
                .arg(distantTime));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT id, alias_name, available FROM directories ORDER BY id")),
            QStringLiteral("4|res|1\n7|gone|0"));
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));
        QVERIFY(!QFile::exists(m_path + ".legacy"));
    }

    void failedLegacyUpgradeKeepsTheRows()
    {
        // An index holding the name of a table to create makes the rebuild fail after the drops.
        const QString legacy = QStringLiteral(
            "CREATE TABLE directories (id INTEGER PRIMARY KEY, alias_name TEXT, local_path TEXT, distant_path TEXT, "
            "trash_path TEXT, available BOOLEAN);"
            "INSERT INTO directories VALUES (1, 'res', '/l', '/d', '/t', 1);"
            "CREATE TABLE file_tracking (file_name TEXT, directories_id INTEGER, size INTEGER, last_sync TEXT, "
            "status INTEGER, deletion_date TEXT);"
            "INSERT INTO file_tracking VALUES ('a.csv', 1, 10, '2024-01-01T00:00:00', 18, NULL);"
            "CREATE TABLE other (x TEXT); CREATE INDEX schema_version ON other(x);");
        sql(m_path, legacy);
        DSyncDatabase database(m_path);
        QSignalSpy errors(&database, &DSyncDatabase::errorOccurred);
        QVERIFY(!database.initialize());
        QVERIFY(!errors.isEmpty());
        QCOMPARE(sql(m_path, "SELECT file_name, directories_id, size, last_sync, status FROM file_tracking"),
            QStringLiteral("a.csv|1|10|2024-01-01T00:00:00|18"));
        QCOMPARE(sql(m_path, "SELECT id, alias_name FROM directories"), QStringLiteral("1|res"));
        QVERIFY(!QFile::exists(m_path + ".legacy"));
    }

    void setFileStatusKeepsTheBaseOfAnError()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QVERIFY(database.setFileStatus(1, "a.csv", ceSfsPendingSync, ceSecCopyFailed));
        QCOMPARE(database.getFileErrorCode(1, "a.csv"), 0);
        StationTest::LogCapture log;
        QVERIFY(database.setFileStatus(1, "a.csv", ceSfsError, ceSecCopyFailed));
        QCOMPARE(database.getFileStatus(1, "a.csv"), 0x92);
        QCOMPARE(database.getFileErrorCode(1, "a.csv"), int(ceSecCopyFailed));
        QVERIFY(!log.contains("transitioning to Error from an Unknown base"));

        QVERIFY(database.setFileStatus(1, "new.csv", ceSfsError, ceSecCopyFailed));
        QCOMPARE(sql(m_path, "SELECT status, error_code, size IS NULL FROM file_tracking WHERE file_name = 'new.csv'"),
            QStringLiteral("128|6|1"));
        QCOMPARE(log.count("DSyncDatabase::setFileStatus: file \"new.csv\" in dir 1 transitioning to Error from an "
                           "Unknown base ; resolveFileError will not be able to auto-retry."),
            1);
    }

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
        const QString stamp = ageSecs < 0 ? QStringLiteral("NULL") : "'" + utcSecondsAgo(ageSecs) + "'";
        sql(m_path, QStringLiteral("INSERT INTO file_tracking (file_name, directories_id, size, status, "
                                   "status_changed_at) VALUES ('f', 1, %1, %2, %3)")
                        .arg(size)
                        .arg(status)
                        .arg(stamp));
        QStringList asked;
        const int count = database.cleanupStaleProcessingStates([&](int id, const QString &name) {
            asked << QString::number(id) + ":" + name;
            return stillActive;
        });
        QCOMPARE(count, reset ? 1 : 0);
        if (!DSyncDatabase::isProcessingStatus(status))
            QVERIFY(asked.isEmpty());
        QCOMPARE(database.getFileStatus(1, "f"), reset ? 0 : status);
    }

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
        QCOMPARE(database.countFilesInError(), 3);
        QCOMPARE(database.getFilesInError(res).size(), 2);
        const QList<QVariantMap> files = database.getErrorFiles();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0),
            (QVariantMap{{"fileName", "z.csv"}, {"status", 145}, {"errorCode", 15}, {"directoryId", abc},
                {"aliasName", "abc"}}));
        QCOMPARE(files.at(1).value("fileName").toString(), QStringLiteral("b.csv"));
        QCOMPARE(database.countFilesByStatuses({}), 0);
        QCOMPARE(database.countFilesByStatuses({18}), 0);
        QCOMPARE(database.countFilesByStatuses({17, 145}), 2);
    }

    void resetRefusesAFileItCannotDelete()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > 0);
        if (QProcess::execute("chattr", {"+i", m_path}) != 0)
            QSKIP("The file system does not let files be made immutable here");
        struct Mutable
        {
            QString path;
            ~Mutable() { QProcess::execute("chattr", {"-i", path}); }
        } restore{m_path};

        QSignalSpy errors(&database, &DSyncDatabase::errorOccurred);
        QVERIFY(!database.reset());
        QVERIFY(!errors.isEmpty());
        QVERIFY(errors.constFirst().constFirst().toString().startsWith(
            "ERROR: Database DSyncDB_Connection: Failed to delete database file: "));
        QCOMPARE(database.getDirectoryIdByAlias("res"), 1);
    }

    void resetEmptiesTheFile()
    {
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
        QVERIFY(database.addDirectory("res", "/l", "/d", "/t") > 0);
        QVERIFY(database.reset());
        QCOMPARE(database.getDirectoryIds(false), QList<int>());
        QCOMPARE(sql(m_path, QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("3"));
    }

    void statementsFromTwoThreads()
    {
        StationTest::LogCapture log;
        DSyncDatabase database(m_path);
        QVERIFY(database.initialize());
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
        QVERIFY(other->wait(20000));
        QCOMPARE(log.count("does not belong to the calling thread"), 0);
        QCOMPARE(database.countFilesByStatus(ceSfsSyncing), 200);
    }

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
    int m_fileNumber = 0;
};

QTEST_GUILESS_MAIN(TestDSyncDatabase)
#include "tst_d_sync_database.moc"
