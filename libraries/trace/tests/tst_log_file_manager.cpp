/*
 * Runs the threaded log file writer against real files in a temporary folder and checks what lands
 * on disk and what gets reported. init() gives each test a fresh folder, an owner object and an
 * emitter. Most tests then build a writer with start(), send records through the emitter's
 * sendLogMessage signal and wait for logWritten before they read any file. The writing happens on
 * another thread, so results have to be waited for. cleanup() destroys the owner and expects the
 * thread to end before the next test begins.
 */
#include <trace/i_log_emitter.h>
#include <trace/log_file_manager.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Plays the trace manager: hands records out and collects the writer's reports.
class RecordingEmitter : public ILogEmitter
{
public:
    // In order of arrival. Tests compare the whole list, so a repeated or additional report fails
    // them too.
    QStringList errors;

    void onErrorOccurred(const QString &errorMessage) override { errors.append(errorMessage); }
};

// A file that cannot be opened reads as empty, so compare with contents that are not empty to tell
// the two apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but leaves only this function; the caller runs
// on. The file is closed on return, so the contents are complete before a writer opens it.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), qint64(contents.size()));
}

// Counts the writer's committed batches on the test's thread.
class BatchCounter : public QObject
{
public:
    explicit BatchCounter(LogFileManager *writer)
    {
        // Queued to this object's thread, so count needs no lock, but it moves only while the
        // test's event loop runs.
        connect(writer, &LogFileManager::logWritten, this, [this] { ++count; }, Qt::QueuedConnection);
    }
    // Accepts more batches than expected, so a test that needs an exact number compares count
    // afterwards.
    bool waitFor(int expected)
    {
        return StationTest::waitUntil([this, expected] { return count >= expected; });
    }
    int count = 0;
};

// Until the writer's thread has handled everything posted to it so far.
void drain(LogFileManager *writer)
{
    // The empty call queues up behind earlier events and blocks until it has run. It would
    // deadlock on the writer's own thread. Signals the writer queued to the test still need
    // processEvents() afterwards.
    QMetaObject::invokeMethod(writer, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace

// The threaded log file writer: batches, rotation to ".bak", its reports
// and the bound on kept copies.
class TestLogFileManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordsQueuedBeforeStartMakeOneRewrite();
    void fullFileIsMovedToTimeStampedBackup();
    void directoryUnderRegularFileIsReported();
    void fileWithoutOwnerWriteBitIsReported();
    void keptBackupsAreCappedOldestFirst();
    void emptyPathBuildsNothing();
    void deletingTheWriterEndsItsThread();

private:
    LogFileManager *start(const QString &path, qint64 maxSize, int maxBackupCount = 10);

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<QObject> m_owner;
    // Replaced only by the next init(), after cleanup() has waited for the thread, so a writer
    // that is still stopping has an emitter to report to.
    QScopedPointer<RecordingEmitter> m_emitter;
    // Turns null by itself when the thread object is deleted, which is what cleanup() waits for.
    QPointer<QThread> m_thread;
};

void TestLogFileManager::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_owner.reset(new QObject);
    m_emitter.reset(new RecordingEmitter);
}

void TestLogFileManager::cleanup()
{
    // The owner's end stops the writer's thread; the writer then goes with it.
    QThread *thread = m_thread;
    m_owner.reset();
    if (thread)
        QVERIFY(thread->wait(StationTest::c_eventuallyMs));
    // True at once when the test built no writer or has already seen the thread go.
    QVERIFY(StationTest::waitUntil([this] { return m_thread.isNull(); }));
}

// Notes the writer's thread for cleanup(). A null from create() is passed on, so callers check the
// result before using it.
LogFileManager *TestLogFileManager::start(const QString &path, qint64 maxSize, int maxBackupCount)
{
    LogFileManager *writer = LogFileManager::create(m_owner.data(), path, maxSize, m_emitter.data(), maxBackupCount);
    if (writer)
        m_thread = writer->workerThread();
    return writer;
}

void TestLogFileManager::recordsQueuedBeforeStartMakeOneRewrite()
{
    const QString path = m_dir->filePath("security.log");
    writeFile(path, "old\n");
    // Built without a parent, as an object with one cannot be moved to another thread. The writer
    // still lives on this thread here, so the writeLog calls below run directly and all three
    // records are in before the thread starts.
    auto *writer = new LogFileManager(path, 1 << 20);
    BatchCounter written(writer);
    for (const char *record : { "one", "two", "three" })
        QVERIFY(QMetaObject::invokeMethod(writer, "writeLog", Q_ARG(QString, record)));

    auto *thread = new QThread;
    m_thread = thread;
    writer->moveToThread(thread);
    connect(thread, &QThread::started, writer, [writer] { QMetaObject::invokeMethod(writer, "processQueue"); });
    connect(thread, &QThread::finished, writer, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(m_owner.data(), &QObject::destroyed, thread, &QThread::quit);
    thread->start();

    QVERIFY(written.waitFor(1));
    // One batch seen does not prove it was the only one: drain() lets the writer finish,
    // processEvents() delivers any further logWritten, and only then is the count final.
    drain(writer);
    QCoreApplication::processEvents();
    QCOMPARE(written.count, 1);
    QCOMPARE(readFile(path), QByteArray("old\none\ntwo\nthree\n"));
}

void TestLogFileManager::fullFileIsMovedToTimeStampedBackup()
{
    const QString path = m_dir->filePath("security.log");
    writeFile(path, QByteArray(64, 'x'));
    // The file holds 64 bytes and the limit is 64: reaching the limit is enough to rotate before
    // the next record.
    LogFileManager *writer = start(path, 64);
    QVERIFY(writer);
    BatchCounter written(writer);

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    emit m_emitter->sendLogMessage("fresh");
    QVERIFY(written.waitFor(1));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    QCOMPARE(readFile(path), QByteArray("fresh\n"));
    const QStringList backups = QDir(m_dir->path()).entryList({ "security.log_*.bak" });
    QCOMPARE(backups.size(), 1);
    const QRegularExpressionMatch stamp = QRegularExpression("^security\\.log_(\\d{14})\\.bak$").match(backups.first());
    QVERIFY(stamp.hasMatch());
    QDateTime rotation = QDateTime::fromString(stamp.captured(1), "yyyyMMddhhmmss");
    // Keeps the digits and reads them as UTC; fromString() took them for local time.
    rotation.setTimeSpec(Qt::UTC);
    // The stamp has whole seconds only, so the lower bound loses its milliseconds: 10:00:04.700
    // becomes 10:00:04.000.
    QVERIFY2(rotation >= before.addMSecs(-before.time().msec()) && rotation <= after, qPrintable(stamp.captured(1)));
    QCOMPARE(readFile(m_dir->filePath(backups.first())), QByteArray(64, 'x'));
    QVERIFY(m_emitter->errors.isEmpty());
}

void TestLogFileManager::directoryUnderRegularFileIsReported()
{
    // A regular file where a folder is needed makes the creation fail whatever rights the account
    // has.
    writeFile(m_dir->filePath("blocker"), "a file, not a folder");
    const QString directory = m_dir->filePath("blocker/logs");
    const QString path = directory + "/security.log";
    LogFileManager *writer = start(path, 4096);
    QVERIFY(writer);

    const QStringList created { "Failed to create log directory: " + directory };
    QVERIFY(StationTest::waitUntil([this] { return !m_emitter->errors.isEmpty(); }));
    QCOMPARE(m_emitter->errors, created);

    // A batch that cannot be written stays queued and fails again with the next.
    const QString openFailure = "Failed to open log file: " + path;
    emit m_emitter->sendLogMessage("first");
    // Waiting for each report before sending the next record keeps the two from being handled as
    // one batch with a single failure.
    QVERIFY(StationTest::waitUntil([this] { return m_emitter->errors.size() == 2; }));
    emit m_emitter->sendLogMessage("second");
    QVERIFY(StationTest::waitUntil([this] { return m_emitter->errors.size() == 3; }));
    drain(writer);
    QCoreApplication::processEvents();
    QCOMPARE(m_emitter->errors, created + QStringList({ openFailure, openFailure }));
}

void TestLogFileManager::fileWithoutOwnerWriteBitIsReported()
{
    const QString path = m_dir->filePath("security.log");
    writeFile(path, "kept\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    QVERIFY(start(path, 4096));

    QVERIFY(StationTest::waitUntil([this] { return !m_emitter->errors.isEmpty(); }));
    QCOMPARE(m_emitter->errors, QStringList { "Log file is not writable: " + path });
    // Some platforms refuse to delete a read-only file, and the temporary folder has to be
    // removable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestLogFileManager::keptBackupsAreCappedOldestFirst()
{
    const QString path = m_dir->filePath("security.log");
    const QStringList oldBackups { "security.log_20200101000000.bak", "security.log_20200101000001.bak",
        "security.log_20200101000002.bak" };
    for (const QString &name : oldBackups)
        writeFile(m_dir->filePath(name), name.toUtf8());
    // Matches the "security.log_*.bak" pattern but has no 14-digit stamp, so it must be neither
    // counted nor deleted.
    writeFile(m_dir->filePath("security.log_notes.bak"), "not a copy of the log");
    writeFile(path, "full\n");

    // With a limit of 1 byte the 5 bytes of "full\n" rotate at once. That makes four stamped
    // copies for a cap of 2, so the two oldest go and the one ending in 02 stays beside the new
    // one.
    LogFileManager *writer = start(path, 1, 2);
    QVERIFY(writer);
    BatchCounter written(writer);
    emit m_emitter->sendLogMessage("fresh");
    QVERIFY(written.waitFor(1));

    const QStringList backups = QDir(m_dir->path()).entryList({ "security.log_*.bak" }, QDir::Files, QDir::Name);
    QCOMPARE(backups.size(), 3);
    QCOMPARE(backups.at(0), oldBackups.at(2));
    QVERIFY(QRegularExpression("^security\\.log_\\d{14}\\.bak$").match(backups.at(1)).hasMatch());
    QCOMPARE(readFile(m_dir->filePath(backups.at(1))), QByteArray("full\n"));
    QCOMPARE(backups.at(2), QString("security.log_notes.bak"));
}

void TestLogFileManager::emptyPathBuildsNothing()
{
    QVERIFY(!LogFileManager::create(m_owner.data(), QString(), 4096, m_emitter.data()));
}

void TestLogFileManager::deletingTheWriterEndsItsThread()
{
    // Deleted by its user rather than by its thread's end: the writer stops
    // its thread and goes once, and its thread object follows.
    const QString path = m_dir->filePath("security.log");
    LogFileManager *writer = start(path, 4096);
    QVERIFY(writer);
    BatchCounter written(writer);
    emit m_emitter->sendLogMessage("kept");
    QVERIFY(written.waitFor(1));

    QPointer<LogFileManager> guard(writer);
    delete writer;
    QVERIFY(guard.isNull());
    // The thread has ended by the time delete returns, but its object is still there; it goes in
    // the wait below.
    QVERIFY(m_thread && m_thread->isFinished());
    QVERIFY(StationTest::waitUntil([this] { return m_thread.isNull(); }));
    QCOMPARE(readFile(path), QByteArray("kept\n"));
}

QTEST_GUILESS_MAIN(TestLogFileManager)
#include "tst_log_file_manager.moc"
