// The write recorder and its replay, on programs whose writes are known:
// python3 scripts run under the recorder replace a file, make one and never
// sync it, commit SQLite transactions under two settings, and write past
// the recorder. What the replay keeps at each cut is what a disk keeps when
// the power goes; SQLite itself reads the cut states back.
#include <test_support/write_log/write_log_replay.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using StationTest::WriteLogReplay;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/*!
 * A root folder and a record of what a python3 script did in it.
 */
struct Recording
{
    Recording()
    {
        QDir().mkpath(root());
    }

    QString root() const { return folder.filePath(QStringLiteral("root")); }
    QString path(const QString &name) const { return QDir(root()).filePath(name); }

    //! Runs \a script with the root as its working folder, recorded; false when it did not end well.
    bool run(const QByteArray &script)
    {
        if (!replay.takeInitialState(root(), {}))
            return false;
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString log = folder.filePath(QStringLiteral("writes.log"));
        QFile::remove(log);
        const QMap<QString, QString> recording = WriteLogReplay::recorderEnvironment(
            root(), {}, log, folder.filePath(QStringLiteral("moments")));
        for (auto it = recording.cbegin(); it != recording.cend(); ++it)
            environment.insert(it.key(), it.value());
        python.setProcessEnvironment(environment);
        python.setWorkingDirectory(root());
        python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        python.start(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromUtf8(script) });
        if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
            return false;
        return replay.load(log);
    }

    //! What a cut after the whole record leaves, in a folder of its own.
    QString cutAtTheEnd()
    {
        replay.advanceTo(replay.operations().size());
        const QString cut = folder.filePath(QStringLiteral("cut-%1").arg(++cuts));
        return replay.writeCutState(cut) ? cut : QString();
    }

    //! The cut just after the moment \a moment.
    QString cutAfter(const QString &moment)
    {
        for (int cut : replay.cutsThatMatter()) {
            if (replay.momentsBefore(cut).contains(moment)) {
                replay.advanceTo(cut);
                const QString folder = this->folder.filePath(QStringLiteral("cut-%1").arg(++cuts));
                return replay.writeCutState(folder) ? folder : QString();
            }
        }
        return QString();
    }

    QTemporaryDir folder;
    WriteLogReplay replay;
    int cuts = 0;
};

// A python3 helper the scripts share: a moment, as StationStopPoint writes it.
const QByteArray c_moment = R"(
import os, sqlite3
def moment(name):
    fd = os.open(os.environ['STATION_MOMENTS_FILE'], os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
    os.write(fd, (name + '\n').encode())
    os.close(fd)
def sync_folder(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(fd)
    os.close(fd)
)";

//! The number of rows of table t of the SQLite file \a path, as SQLite reads it after a cut; -1 when unreadable.
int rowsOf(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sqlite3, sys\n"
                           "db = sqlite3.connect(sys.argv[1])\n"
                           "assert db.execute('PRAGMA integrity_check').fetchone()[0] == 'ok'\n"
                           "print(db.execute('SELECT COUNT(*) FROM t').fetchone()[0])\n"),
            path });
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const int rows = python.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? rows : -1;
}

} // namespace

class TestWriteLogReplay : public QObject
{
    Q_OBJECT

private slots:
    void aReplacedFileLastsOnceItsFolderIsSynced_data();
    void aReplacedFileLastsOnceItsFolderIsSynced();
    void aFileNeverSyncedIsEmptyAfterTheCut();
    void aCommitLastsOnlyWhenTheJournalsRemovalIsSynced_data();
    void aCommitLastsOnlyWhenTheJournalsRemovalIsSynced();
    void aWriteTheRecorderDidNotSeeIsADifference();
};

void TestWriteLogReplay::aReplacedFileLastsOnceItsFolderIsSynced_data()
{
    QTest::addColumn<bool>("folderSynced");
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("the folder synced") << true << QByteArray("new");
    QTest::newRow("the folder not synced") << false << QByteArray("old");
}

// A file written whole under another name, synced, and renamed over the
// old one, as QSaveFile does: the new name lasts once the folder is synced.
void TestWriteLogReplay::aReplacedFileLastsOnceItsFolderIsSynced()
{
    QFETCH(bool, folderSynced);
    QFETCH(QByteArray, left);
    Recording recording;
    QVERIFY(writeFile(recording.path(QStringLiteral("a.txt")), "old"));
    QByteArray script = c_moment + R"(
fd = os.open('.a.tmp', os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
os.write(fd, b'new')
os.fsync(fd)
os.close(fd)
os.rename('.a.tmp', 'a.txt')
)";
    if (folderSynced)
        script += "sync_folder('.')\n";
    QVERIFY2(recording.run(script), qPrintable(recording.replay.errorString()));
    QVERIFY(recording.replay.differencesFrom(recording.root()).isEmpty());
    const QString cut = recording.cutAtTheEnd();
    QVERIFY(!cut.isEmpty());
    QCOMPARE(contents(QDir(cut).filePath(QStringLiteral("a.txt"))), left);
    QCOMPARE(QDir(cut).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("a.txt") });
    // As the program saw it, the file was new either way.
    const QString live = recording.folder.filePath(QStringLiteral("live"));
    QVERIFY(recording.replay.writeLiveState(live));
    QCOMPARE(contents(QDir(live).filePath(QStringLiteral("a.txt"))), QByteArray("new"));
}

// Its name synced, its content not: a power cut leaves an empty file.
void TestWriteLogReplay::aFileNeverSyncedIsEmptyAfterTheCut()
{
    Recording recording;
    QVERIFY2(recording.run(c_moment + R"(
fd = os.open('b.txt', os.O_WRONLY | os.O_CREAT, 0o644)
os.write(fd, b'data')
os.close(fd)
sync_folder('.')
fd = os.open('c.txt', os.O_WRONLY | os.O_CREAT | os.O_DSYNC, 0o644)
os.write(fd, b'synced as written')
os.close(fd)
sync_folder('.')
)"),
        qPrintable(recording.replay.errorString()));
    const QString cut = recording.cutAtTheEnd();
    QVERIFY(!cut.isEmpty());
    QVERIFY(QFileInfo::exists(QDir(cut).filePath(QStringLiteral("b.txt"))));
    QCOMPARE(contents(QDir(cut).filePath(QStringLiteral("b.txt"))), QByteArray());
    QCOMPARE(contents(QDir(cut).filePath(QStringLiteral("c.txt"))), QByteArray("synced as written"));
}

void TestWriteLogReplay::aCommitLastsOnlyWhenTheJournalsRemovalIsSynced_data()
{
    QTest::addColumn<QString>("synchronous");
    QTest::addColumn<int>("rowsAfterTheCommit");
    // FULL syncs the journal and the database at each commit, not the journal's removal.
    QTest::newRow("FULL") << "FULL" << 1;
    QTest::newRow("EXTRA") << "EXTRA" << 2;
}

// A rollback journal deleted at each commit: a power cut before its removal
// is on the disk brings it back, and SQLite rolls the committed transaction
// back from it when it next opens the file.
void TestWriteLogReplay::aCommitLastsOnlyWhenTheJournalsRemovalIsSynced()
{
    QFETCH(QString, synchronous);
    QFETCH(int, rowsAfterTheCommit);
    Recording recording;
    QVERIFY2(recording.run(c_moment + R"(
db = sqlite3.connect('results.sqlite', isolation_level=None)
db.execute('PRAGMA journal_mode = DELETE')
db.execute('PRAGMA synchronous = )" + synchronous.toLatin1() + R"(')
db.execute('CREATE TABLE t (x)')
db.execute('INSERT INTO t VALUES (1)')
moment('first')
db.execute('INSERT INTO t VALUES (2)')
moment('second')
db.close()
)"),
        qPrintable(recording.replay.errorString()));
    QVERIFY(recording.replay.unsupported().isEmpty());
    QVERIFY(recording.replay.differencesFrom(recording.root()).isEmpty());
    const QString first = recording.cutAfter(QStringLiteral("first"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(rowsOf(QDir(first).filePath(QStringLiteral("results.sqlite"))), rowsAfterTheCommit - 1);
    const QString second = recording.cutAfter(QStringLiteral("second"));
    QVERIFY(!second.isEmpty());
    QCOMPARE(rowsOf(QDir(second).filePath(QStringLiteral("results.sqlite"))), rowsAfterTheCommit);
}

// A write made by a bare system call passes the recorder by: the replay,
// compared with the folder the program left, says which file it missed.
void TestWriteLogReplay::aWriteTheRecorderDidNotSeeIsADifference()
{
    Recording recording;
    QVERIFY(writeFile(recording.path(QStringLiteral("seen.txt")), "old"));
    QVERIFY2(recording.run(c_moment + R"(
import ctypes
fd = os.open('seen.txt', os.O_WRONLY | os.O_TRUNC)
os.write(fd, b'seen')
os.close(fd)
fd = os.open('unseen.txt', os.O_WRONLY | os.O_CREAT, 0o644)
libc = ctypes.CDLL(None)
libc.syscall(1, fd, b'unseen', 6)
os.close(fd)
)"),
        qPrintable(recording.replay.errorString()));
    recording.replay.advanceTo(recording.replay.operations().size());
    QCOMPARE(recording.replay.differencesFrom(recording.root()),
        QStringList { QStringLiteral("a file the replay rebuilt otherwise: unseen.txt (6 bytes, 0 rebuilt)") });
}

QTEST_GUILESS_MAIN(TestWriteLogReplay)
#include "tst_write_log_replay.moc"
