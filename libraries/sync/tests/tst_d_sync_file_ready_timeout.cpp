#include "d_sync_manager.h"
#include "log_capture.h"
#include "sync_manager_fixture.h"
#include "wait_helpers.h"

#include <QTimer>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::waitUntil;
using SyncTest::ManagerFixture;

/*!
 * A file-ready copy that the worker does not reach within its 15 s. The
 * worker waits for 200 ms of quiet before each task, so a stream of new
 * copies every 100 ms keeps it waiting with its thread free.
 */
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

    int streamed = 0;
    QTimer stream;
    stream.setInterval(100);
    connect(&stream, &QTimer::timeout, manager, [&] {
        const QString name = QStringLiteral("s%1.csv").arg(++streamed);
        ManagerFixture::write(fixture.local + QLatin1Char('/') + name, "s");
        manager->notifyLocalFileChanged(QStringLiteral("res"), name);
        if (streamed >= 160)
            stream.stop();
    });

    LogCapture log;
    QSignalSpy ready(manager, &DSyncManager::fileReady);
    QByteArray localAtAnswer;
    connect(manager, &DSyncManager::fileReady, manager, [&] { localAtAnswer = ManagerFixture::read(local); });
    QElapsedTimer clock;
    clock.start();
    manager->requestFileReady(distant);
    stream.start();

    QVERIFY(ready.wait(17000));
    QVERIFY2(clock.elapsed() >= 14900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ManagerFixture::emissions(ready), QStringList { local + QStringLiteral("|false") });
    QCOMPARE(localAtAnswer, QByteArray("old"));
    QVERIFY(
        log.contains(QStringLiteral("DSyncManagerPrivate::onFileReadyTimeout: Copy operation timed out for:") + local));

    // The late copy still runs once the worker drains, and answers nothing.
    QVERIFY(waitUntil([&] { return !stream.isActive() && manager->isIdle(); }, 120000));
    QVERIFY(waitUntil([&] { return ManagerFixture::read(local) == "new on the share"; }, 10000));
    QCOMPARE(ready.size(), 1);
}

QTEST_GUILESS_MAIN(TestDSyncFileReadyTimeout)
#include "tst_d_sync_file_ready_timeout.moc"
