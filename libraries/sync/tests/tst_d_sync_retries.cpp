#include <sync/d_sync_database.h>
#include "sync_test_fixture.h"
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using SyncTest::readFile;
using SyncTest::SyncFixture;
using SyncTest::writeFile;

class TestDSyncRetries : public QObject
{
    Q_OBJECT

private:
    // Arrival times of the error messages of the runs.
    struct RunClock
    {
        explicit RunClock(SyncFixture &fx)
        {
            clock.start();
            QObject::connect(&fx.relay, &SyncTest::Relay::errorOccurred, &fx.relay,
                [this](const QString &message) {
                    messages << message;
                    times << clock.elapsed();
                });
        }
        QElapsedTimer clock;
        QStringList messages;
        QList<qint64> times;
    };

    // Starts the copy of a local file to a share folder that is not there.
    void startCopyToMissingShare(SyncFixture &fx)
    {
        writeFile(fx.localFile("a.csv"), "a");
        QVERIFY(QDir(fx.distant).removeRecursively());
        fx.start();
        QVERIFY(fx.notifyChanged("a.csv"));
    }

private slots:
    void failedCopyIsRetriedUntilItSucceeds()
    {
        SyncFixture fx;
        RunClock runs(fx);
        startCopyToMissingShare(fx);
        QVERIFY(QTest::qWaitFor([&] { return runs.messages.size() == 3; }, 10000));
        QDir().mkpath(fx.distant);
        QVERIFY(fx.waitForCompletions(1, 6000));

        const QString message =
            "ERROR: Task can't run, destination path not available: '" + fx.distantFile("a.csv") + "'.";
        QCOMPARE(runs.messages, (QStringList{message, message, message}));
        QVERIFY(runs.times.at(1) - runs.times.at(0) >= 1000);
        QVERIFY(runs.times.at(2) - runs.times.at(1) >= 2000);
        QCOMPARE(fx.started.count(), 1);
        QCOMPARE(fx.completed.constFirst(), (QList<QVariant>{fx.localFile("a.csv"), true}));
        QCOMPARE(fx.row("a.csv"), QStringLiteral("17|0"));
        QCOMPARE(readFile(fx.distantFile("a.csv")), QByteArray("a"));
    }

    void fifthFailurePutsTheRowInError()
    {
        SyncFixture fx;
        RunClock runs(fx);
        startCopyToMissingShare(fx);
        QVERIFY(fx.waitForCompletions(1, 15000));
        QCOMPARE(runs.messages.size(), 5);
        QVERIFY(runs.times.at(3) - runs.times.at(2) >= 3000);
        QVERIFY(runs.times.at(4) - runs.times.at(3) >= 4000);
        QCOMPARE(fx.completed.constFirst(), (QList<QVariant>{fx.localFile("a.csv"), false}));
        QCOMPARE(fx.row("a.csv"), QStringLiteral("148|4"));
        QVERIFY(!fx.onSynchronizer([&] { return fx.synchronizer->isFileInFlight(fx.directoryId, "a.csv"); }));
    }

    void renameThatKeepsFailingReleasesItsLocks()
    {
        SyncFixture fx;
        fx.start();
        QVERIFY(fx.synchronizeFile("a.db", "results"));
        QDir().mkpath(fx.distantFile("b.db") + "/in-use");
        QVERIFY(fx.lockRename("a.db", "b.db"));
        QVERIFY(fx.commitRename("a.db", "b.db"));
        QVERIFY(fx.waitForCompletions(2, 15000));
        QCOMPARE(fx.completed.at(1), (QList<QVariant>{fx.distantFile("a.db"), false}));
        QCOMPARE(fx.row("a.db"), QStringLiteral("145|14"));
        QVERIFY(QFileInfo::exists(fx.distantFile("a.db")));
        QVERIFY(fx.lockRename("a.db", "b.db"));
    }

    void openDatabaseIsDeferredTenTimes()
    {
        SyncFixture fx;
        writeFile(fx.localFile("data.db"), "db");
        writeFile(fx.localFile("data.db-wal"), "wal");
        fx.start();

        // The companion goes on the synchroniser's own thread, between two
        // of its attempts, so that the test does not race its timer.
        const auto deferrals = [&] { return fx.synchronizer->sideCarDeferrals(fx.directoryId, "data.db"); };

        // Still deferring late in the series: the copy starts once the companion is gone.
        QVERIFY(fx.notifyChanged("data.db"));
        QVERIFY(StationTest::waitUntil([&] {
            return fx.onSynchronizer([&] {
                return deferrals() >= DSyncSynchronizer::c_sideCarMaxRetries / 2
                    && QFile::remove(fx.localFile("data.db-wal"));
            });
        }));
        QVERIFY(fx.waitForCompletions(1));
        QCOMPARE(fx.started.count(), 1);
        QCOMPARE(fx.row("data.db"), QStringLiteral("17|0"));

        // After ten deferrals the copy is given up and the row left as it was.
        writeFile(fx.localFile("data.db-wal"), "wal");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(fx.notifyChanged("data.db"));
        QVERIFY(StationTest::waitUntil([&] { return fx.onSynchronizer(deferrals) == 0; }));
        // Ten pauses at least (a coarse timer may fire 5 % early).
        QVERIFY2(clock.elapsed()
                >= DSyncSynchronizer::c_sideCarMaxRetries * DSyncSynchronizer::c_sideCarRetryDelayMs * 95 / 100,
            qPrintable(QString::number(clock.elapsed())));
        // Nothing is left to try it again: only a later pass would.
        QVERIFY(QFile::remove(fx.localFile("data.db-wal")));
        fx.onSynchronizer([] {});
        QCoreApplication::processEvents();
        QCOMPARE(fx.started.count(), 1);
        QCOMPARE(fx.row("data.db"), QStringLiteral("17|0"));
    }
};

QTEST_GUILESS_MAIN(TestDSyncRetries)
#include "tst_d_sync_retries.moc"
