#include "d_sync_manager.h"
#include "log_capture.h"
#include "sync_manager_fixture.h"
#include "wait_helpers.h"

#include <QtTest>

using StationTest::LogCapture;
using StationTest::waitUntil;
using SyncTest::ManagerFixture;
using SyncTest::WorkerHold;

//! A file-ready copy that the worker does not reach within its 15 s.
class TestDSyncFileReadyTimeout : public QObject
{
    Q_OBJECT

private slots:
    void lateCopyIsAnsweredNotFoundAndKeepsLocalCopy();
};

void TestDSyncFileReadyTimeout::lateCopyIsAnsweredNotFoundAndKeepsLocalCopy()
{
    ManagerFixture fixture;
    const QString local = fixture.local + QStringLiteral("/f.db");
    const QString distant = fixture.distant + QStringLiteral("/f.db");
    QVERIFY(fixture.startSynchronised(QStringLiteral("f.db"), "old"));
    DSyncManager *manager = fixture.manager.get();

    const QDateTime recordedDistant = QDateTime::fromString(
        fixture.sql(QStringLiteral("SELECT distant_lmd FROM file_tracking WHERE file_name = 'f.db'")).value(0),
        Qt::ISODate);
    ManagerFixture::write(distant, "new on the share");
    ManagerFixture::setModified(distant, recordedDistant.addSecs(60));

    LogCapture log;
    QSignalSpy ready(manager, &DSyncManager::fileReady);
    QSignalSpy idle(manager, &DSyncManager::idleChanged);
    QByteArray localAtAnswer;
    connect(manager, &DSyncManager::fileReady, manager, [&] { localAtAnswer = ManagerFixture::read(local); });
    QThread *worker = SyncTest::workerThread(manager);
    QVERIFY(worker);
    WorkerHold hold(worker);
    QElapsedTimer clock;
    clock.start();
    manager->requestFileReady(distant);
    QVERIFY(!manager->isIdle());

    QVERIFY(ready.wait(17000));
    QVERIFY2(clock.elapsed() >= 14900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ManagerFixture::emissions(ready), QStringList { local + QStringLiteral("|false") });
    QCOMPARE(localAtAnswer, QByteArray("old"));
    QVERIFY(
        log.contains(QStringLiteral("DSyncManagerPrivate::onFileReadyTimeout: Copy operation timed out for:") + local));
    QVERIFY(manager->isIdle());

    // The late copy still runs once the worker is free, and answers nothing;
    // being no task of the synchroniser, it counts nowhere.
    hold.release();
    QVERIFY(waitUntil([&] { return ManagerFixture::read(local) == "new on the share"; }, 10000));
    QVERIFY(waitUntil([&] { return manager->isIdle(); }));
    QCOMPARE(ready.size(), 1);
    QVERIFY(fixture.started->isEmpty());
    QVERIFY(fixture.completed->isEmpty());
    QVERIFY(idle.isEmpty());
    QCOMPARE(manager->inProgressCount(), 0);
}

QTEST_GUILESS_MAIN(TestDSyncFileReadyTimeout)
#include "tst_d_sync_file_ready_timeout.moc"
