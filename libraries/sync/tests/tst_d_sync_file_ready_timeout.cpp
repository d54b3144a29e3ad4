/*
 * Holds up the worker thread so that a requested copy from the share misses its 15 s limit, then
 * checks what the caller and the local file get. The test first synchronises f.db, makes the
 * share's version newer, blocks the worker and asks for the file. After the answer it releases the
 * worker and checks that the late copy has no effect.
 */
#include <sync/d_sync_manager.h>
#include <test_support/log_capture.h>
#include "sync_manager_fixture.h"
#include <test_support/wait_helpers.h>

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
    void lateCopyIsAnsweredNotFoundAndNeverReplacesLocalCopy();
};

void TestDSyncFileReadyTimeout::lateCopyIsAnsweredNotFoundAndNeverReplacesLocalCopy()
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
    // The share's file must look newer than the state recorded at the last synchronisation, so its
    // time is set 60 s past the stored one instead of relying on the clock at writing.
    ManagerFixture::setModified(distant, recordedDistant.addSecs(60));

    LogCapture log;
    QSignalSpy ready(manager, &DSyncManager::fileReady);
    QByteArray localAtAnswer;
    // The content is read inside the signal handler, since a later read could not tell whether the
    // file was still old at the moment of the answer.
    connect(manager, &DSyncManager::fileReady, manager, [&] { localAtAnswer = ManagerFixture::read(local); });
    QThread *worker = SyncTest::workerThread(manager);
    QVERIFY(worker);
    WorkerHold hold(worker);
    QElapsedTimer clock;
    clock.start();
    manager->requestFileReady(distant);
    QVERIFY(!manager->isIdle());

    QVERIFY(ready.wait(StationTest::c_eventuallyMs));
    // The bound lies 100 ms under the 15000 ms limit to allow for timer imprecision; an earlier
    // answer would mean that the full wait did not take place.
    QVERIFY2(clock.elapsed() >= 14900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ManagerFixture::emissions(ready), QStringList { local + QStringLiteral("|false") });
    QCOMPARE(localAtAnswer, QByteArray("old"));
    QVERIFY(
        log.contains(QStringLiteral("DSyncManagerPrivate::onFileReadyTimeout: Copy operation timed out for:") + local));
    QVERIFY(manager->isIdle());

    // The station goes on with its local copy; the late copy, withdrawn,
    // replaces nothing once the worker is free and answers nothing. A copy
    // handed over after it shows that the worker has passed it.
    hold.release();
    ManagerFixture::write(fixture.local + QStringLiteral("/g.csv"), "g");
    manager->notifyLocalFileChanged(QStringLiteral("res"), QStringLiteral("g.csv"));
    QVERIFY(fixture.completed->wait(StationTest::c_eventuallyMs));
    QCOMPARE(ManagerFixture::emissions(*fixture.completed), QStringList { fixture.local + QStringLiteral("/g.csv|true") });
    QCOMPARE(ManagerFixture::read(local), QByteArray("old"));
    QCOMPARE(ManagerFixture::read(distant), QByteArray("new on the share"));
    QVERIFY(waitUntil([&] { return manager->isIdle(); }));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(manager->inProgressCount(), 0);
}

QTEST_GUILESS_MAIN(TestDSyncFileReadyTimeout)
#include "tst_d_sync_file_ready_timeout.moc"
