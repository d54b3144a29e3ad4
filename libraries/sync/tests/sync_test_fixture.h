#pragma once

#include <sync/d_sync_database.h>
#include <sync/d_sync_synchronizer.h>
#include <sync/d_sync_task.h>
#include <sync/d_sync_worker.h>

#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <test_support/wait_helpers.h>

namespace SyncTest {

//! Runs \a statement on the SQLite file with the sqlite3 program; its output, trimmed ("a|b" per row, one per line).
QString sql(const QString &databasePath, const QString &statement);
//! The UTC time \a seconds ago as the tracking database writes it ("…Z").
QString utcSecondsAgo(qint64 seconds);
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

//! Brings the synchroniser's signals to the test's thread, so that spies read them there.
class Relay : public QObject
{
    Q_OBJECT

signals:
    void syncStarted(const QString &filePath);
    void syncCompleted(const QString &filePath, bool succeeded);
    void errorOccurred(const QString &message);
    void errorStateChanged();
};

/*!
 * Folders "local", "distant" and "trash/res" and a tracking database in a
 * temporary folder, with a worker on "SyncWorkerThread" and a synchroniser
 * on "SyncSynchronizerThread" wired as the synchronisation core wires them.
 * Rows may be prepared before start(), which hands the database over.
 */
class SyncFixture
{
public:
    explicit SyncFixture(int intervalMs = 600000,
                         const QStringList &patterns = {QStringLiteral("*-journal"), QStringLiteral("*-shm"),
                                                        QStringLiteral("*-wal")});
    ~SyncFixture();

    //! Registers an available directory; its folders are created unless \a createFolders is false.
    int addDirectory(const QString &alias, const QString &localPath, const QString &distantPath,
                     bool createFolders = true);
    void start();

    //! Runs \a call on the synchroniser's thread and waits for its result.
    template <typename Call>
    auto onSynchronizer(Call call) -> decltype(call())
    {
        using Result = decltype(call());
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(synchronizer, call, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(synchronizer, call, Qt::BlockingQueuedConnection, &result);
            return result;
        }
    }
    //! One periodic cycle, run to its end.
    void cycle();
    bool notifyChanged(const QString &fileName);
    //! Writes a local file, notifies it and waits until its copy has completed.
    bool synchronizeFile(const QString &fileName, const QByteArray &content);
    bool lockRename(const QString &oldName, const QString &newName);
    bool commitRename(const QString &oldName, const QString &newName);

    //! "status|error_code" of a file of the first directory, empty without a row.
    QString row(const QString &fileName, const QString &columns = QStringLiteral("status, error_code")) const;
    QString localFile(const QString &name) const { return local + QLatin1Char('/') + name; }
    QString distantFile(const QString &name) const { return distant + QLatin1Char('/') + name; }
    QString trashFile(const QString &name) const { return trash + QLatin1Char('/') + name; }
    //! Waits until \a count completions have arrived in all.
    bool waitForCompletions(int count, int timeoutMs = StationTest::c_eventuallyMs);

    QTemporaryDir folder;
    QString local;
    QString distant;
    QString trashRoot;
    QString trash;
    QString databasePath;
    std::unique_ptr<DSyncDatabase> database;
    int directoryId = -1;

    QThread workerThread;
    QThread synchronizerThread;
    DSyncWorker *worker = nullptr;
    DSyncSynchronizer *synchronizer = nullptr;

    Relay relay;
    QSignalSpy started{&relay, &Relay::syncStarted};
    QSignalSpy completed{&relay, &Relay::syncCompleted};
    QSignalSpy errors{&relay, &Relay::errorOccurred};
};

} // namespace SyncTest
