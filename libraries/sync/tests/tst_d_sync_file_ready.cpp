/*
 * Tests the manager's answer to the question whether a file of a distant folder can be used
 * locally. A request names the distant path, and fileReady() answers with the path to use and
 * whether a file is there. If the local copy will do, the answer comes during the request;
 * otherwise the worker thread copies the file first and the answer arrives through the event loop.
 * The tests tell these ways apart by checking the signal spy directly after the request or after a
 * wait, and they compare file contents and the tracking row.
 */
#include <sync/d_sync_manager.h>
#include <test_support/log_capture.h>
#include "sync_manager_fixture.h"
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::waitUntil;
using SyncTest::ManagerFixture;

namespace {

// The recorded modification times of a synchronised file, as the tracking row holds them.
struct RecordedTimes
{
    QDateTime local;
    QDateTime distant;
};

// Reads the one row as "local|distant" and splits it. Without a row both texts are empty and the
// times invalid, which the caller has to check. The name goes into the SQL text as it is, so it
// must not contain a quote.
RecordedTimes recordedTimes(const ManagerFixture &fixture, const QString &fileName)
{
    const QStringList columns
        = fixture
              .sql(QStringLiteral("SELECT local_lmd, distant_lmd FROM file_tracking WHERE file_name = '%1'")
                       .arg(fileName))
              .value(0)
              .split(QLatin1Char('|'));
    return { QDateTime::fromString(columns.value(0), Qt::ISODate),
        QDateTime::fromString(columns.value(1), Qt::ISODate) };
}

} // namespace

class TestDSyncFileReady : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows of a test by the _data ending, so the two names have to be changed
    // together.
    void pathOutsideDistantFoldersIsAnsweredAsItStands_data();
    void pathOutsideDistantFoldersIsAnsweredAsItStands();
    void answeredAtOnceWithoutCopy_data();
    void answeredAtOnceWithoutCopy();
    void onlyDistantCopyIsCopiedAndRecorded();
    void aDeletedFileIsNotTakenBackFromTheShare_data();
    void aDeletedFileIsNotTakenBackFromTheShare();
    void freshestCopyIsServed_data();
    void freshestCopyIsServed();
    void answerWaitsForItsOwnCopy();
    void requestsAreAnsweredInArrivalOrder();
};

void TestDSyncFileReady::pathOutsideDistantFoldersIsAnsweredAsItStands_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file") << true;
    QTest::newRow("missing file") << false;
}

// Such a path has no local counterpart, so the answer repeats the path it was given and tells only
// whether the file exists.
void TestDSyncFileReady::pathOutsideDistantFoldersIsAnsweredAsItStands()
{
    QFETCH(bool, exists);
    ManagerFixture fixture;
    const QString path = fixture.folder(QStringLiteral("elsewhere")) + QStringLiteral("/f.db");
    if (exists)
        ManagerFixture::write(path, "f");
    DSyncManager *manager = fixture.start();
    QSignalSpy ready(manager, &DSyncManager::fileReady);

    manager->requestFileReady(path);
    // There is no wait before this comparison: the answer has to be emitted before
    // requestFileReady() returns.
    QCOMPARE(ManagerFixture::emissions(ready),
        QStringList { path + (exists ? QStringLiteral("|true") : QStringLiteral("|false")) });
}

void TestDSyncFileReady::answeredAtOnceWithoutCopy_data()
{
    QTest::addColumn<QByteArray>("localContents");
    QTest::addColumn<QByteArray>("distantContents");
    QTest::addColumn<bool>("found");
    // An empty text stands for a missing copy.
    QTest::newRow("only the local copy") << QByteArray("local") << QByteArray() << true;
    QTest::newRow("missing on both sides") << QByteArray() << QByteArray() << false;
    // With both copies present but no recorded times there is nothing to tell which one is newer;
    // the local copy is served and not overwritten.
    QTest::newRow("both copies, no record") << QByteArray("local") << QByteArray("distant") << true;
}

// Covers the answers that need no copy. The request names the distant path, but the answer gives
// the local one, even when neither file exists.
void TestDSyncFileReady::answeredAtOnceWithoutCopy()
{
    QFETCH(QByteArray, localContents);
    QFETCH(QByteArray, distantContents);
    QFETCH(bool, found);
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();
    const QString local = fixture.local + QStringLiteral("/f.db");
    if (!localContents.isEmpty())
        ManagerFixture::write(local, localContents);
    if (!distantContents.isEmpty())
        ManagerFixture::write(fixture.distant + QStringLiteral("/f.db"), distantContents);
    QSignalSpy ready(manager, &DSyncManager::fileReady);

    manager->requestFileReady(fixture.distant + QStringLiteral("/f.db"));
    QCOMPARE(ManagerFixture::emissions(ready),
        QStringList { local + (found ? QStringLiteral("|true") : QStringLiteral("|false")) });
    // Being idle straight after the answer shows that no copy was left running behind it, and the
    // contents below show that none replaced the local file.
    QVERIFY(manager->isIdle());
    QCOMPARE(ManagerFixture::read(local), localContents);
}

void TestDSyncFileReady::aDeletedFileIsNotTakenBackFromTheShare_data()
{
    QTest::addColumn<bool>("byTheUser");
    // The user's deletion leaves the distant copy; the station's own takes it
    // away, and it may still be there while the share is out of reach.
    QTest::newRow("deleted by the user") << true;
    QTest::newRow("deleted by the station") << false;
}

// A deletion on record outweighs a copy found on the share. Otherwise a request for a deleted file
// would quietly bring it back.
void TestDSyncFileReady::aDeletedFileIsNotTakenBackFromTheShare()
{
    QFETCH(bool, byTheUser);
    ManagerFixture fixture;
    const QString local = fixture.local + QStringLiteral("/run_O.sqlite");
    const QString distant = fixture.distant + QStringLiteral("/run_O.sqlite");
    ManagerFixture::write(distant, "the share's copy");
    DSyncManager *manager = fixture.start();
    if (byTheUser) {
        manager->tombstoneLocalFile(QStringLiteral("res"), QStringLiteral("run_O.sqlite"));
    } else {
        // As if the share were away: its copy stays, the deletion is recorded.
        const QString away = fixture.distant + QStringLiteral(".away");
        // The share has to be out of reach before the deletion is notified, or its copy would be
        // removed and nothing would be left to test.
        QVERIFY(QDir().rename(fixture.distant, away));
        StationTest::LogCapture log;
        manager->notifyLocalFileDeleted(QStringLiteral("res"), QStringLiteral("run_O.sqlite"));
        // The failed removal happens some time after the call. Bringing the folder back before it
        // is logged could let the removal succeed after all.
        QVERIFY(waitUntil([&] { return log.contains(QStringLiteral("could not be removed")); }));
        QVERIFY(QDir().rename(away, fixture.distant));
    }
    QSignalSpy ready(manager, &DSyncManager::fileReady);

    manager->requestFileReady(distant);
    // Unlike the tests above, this one does not ask for an immediate answer; it checks what the
    // answer says and that no local file appeared.
    QVERIFY(waitUntil([&] { return !ready.isEmpty(); }));
    QCOMPARE(ManagerFixture::emissions(ready), QStringList { local + QStringLiteral("|false") });
    QVERIFY(!QFileInfo::exists(local));
    QVERIFY(manager->isIdle());
}

// The full way of a copy: no answer and no idleness at first, then the answer, the local file and
// a complete tracking row.
void TestDSyncFileReady::onlyDistantCopyIsCopiedAndRecorded()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();
    ManagerFixture::write(fixture.distant + QStringLiteral("/f.db"), "from the share");
    QSignalSpy ready(manager, &DSyncManager::fileReady);
    QSignalSpy idle(manager, &DSyncManager::idleChanged);

    manager->requestFileReady(fixture.distant + QStringLiteral("/f.db"));
    // The copy is made in the worker thread, and its result can reach this thread only once the
    // event loop runs, in the wait below.
    QVERIFY(ready.isEmpty());
    QVERIFY(!manager->isIdle());
    QVERIFY(ready.wait(StationTest::c_eventuallyMs));
    QCOMPARE(ManagerFixture::emissions(ready), QStringList { fixture.local + QStringLiteral("/f.db|true") });
    QCOMPARE(ManagerFixture::read(fixture.local + QStringLiteral("/f.db")), QByteArray("from the share"));
    QVERIFY(manager->isIdle());
    // The copy is the service's own, not a synchronisation: it counts nowhere.
    QVERIFY(idle.isEmpty());
    QVERIFY(fixture.started->isEmpty());
    QVERIFY(fixture.completed->isEmpty());
    QCOMPARE(manager->inProgressCount(), 0);

    // The row must read up to date (17), no error (0) and 14 bytes, the length of "from the
    // share". Both times are read from the files, since they are not known beforehand.
    const QString expected = QStringLiteral("17|0|14|")
        + QFileInfo(fixture.local + QStringLiteral("/f.db")).lastModified().toString(Qt::ISODate) + QLatin1Char('|')
        + QFileInfo(fixture.distant + QStringLiteral("/f.db")).lastModified().toString(Qt::ISODate);
    QCOMPARE(
        fixture.sql(QStringLiteral(
            "SELECT status, error_code, size, local_lmd, distant_lmd FROM file_tracking WHERE file_name = 'f.db'")),
        QStringList { expected });
}

// The margin is 3 seconds: a share exactly 3000 ms ahead still counts as the same version, and
// 3001 ms make it newer. If the local copy has changed too, it is served whatever the share holds.
void TestDSyncFileReady::freshestCopyIsServed_data()
{
    // Both copies exist and have a row; each side's change is timed from
    // the modification time the row recorded. An empty local content
    // leaves the local copy as it was synchronised ("old").
    QTest::addColumn<int>("localAheadMs");
    QTest::addColumn<QByteArray>("localContents");
    QTest::addColumn<int>("distantAheadMs");
    QTest::addColumn<QByteArray>("distantContents");
    QTest::addColumn<bool>("answeredAtOnce");
    QTest::addColumn<QByteArray>("expectedLocal");
    QTest::newRow("share 3000 ms ahead: same version")
        << 0 << QByteArray() << 3000 << QByteArray("new on the share") << false << QByteArray("old");
    QTest::newRow("share 3001 ms ahead: newer on the share")
        << 0 << QByteArray() << 3001 << QByteArray("new on the share") << false << QByteArray("new on the share");
    QTest::newRow("local changed later")
        << 5000 << QByteArray("changed here") << 5000 << QByteArray("changed there") << true
        << QByteArray("changed here");
    // Results appended right after the last synchronisation, their copy not yet made.
    QTest::newRow("local grown within the margin")
        << 1000 << QByteArray("old, and more results") << 5000 << QByteArray("changed there") << true
        << QByteArray("old, and more results");
}

void TestDSyncFileReady::freshestCopyIsServed()
{
    QFETCH(int, localAheadMs);
    QFETCH(QByteArray, localContents);
    QFETCH(int, distantAheadMs);
    QFETCH(QByteArray, distantContents);
    QFETCH(bool, answeredAtOnce);
    QFETCH(QByteArray, expectedLocal);
    ManagerFixture fixture;
    const QString local = fixture.local + QStringLiteral("/f.db");
    const QString distant = fixture.distant + QStringLiteral("/f.db");
    QVERIFY(fixture.startSynchronised(QStringLiteral("f.db"), "old"));
    DSyncManager *manager = fixture.manager.get();

    // The changes are timed from the recorded values, which are whole seconds, and not from the
    // files' own times. A fraction of a second in a file's time would otherwise blur the step from
    // 3000 to 3001 ms.
    const RecordedTimes recorded = recordedTimes(fixture, QStringLiteral("f.db"));
    QVERIFY(recorded.distant.isValid());
    if (!localContents.isEmpty()) {
        // The time is set after the contents, because writing gives the file the current time.
        ManagerFixture::write(local, localContents);
        ManagerFixture::setModified(local, recorded.local.addMSecs(localAheadMs));
    }
    // Another station rewrote the share's copy after the last synchronisation.
    ManagerFixture::write(distant, distantContents);
    ManagerFixture::setModified(distant, recorded.distant.addMSecs(distantAheadMs));
    QSignalSpy ready(manager, &DSyncManager::fileReady);

    manager->requestFileReady(distant);
    // In the rows marked as answered at once nothing is waited for, so a late answer fails the
    // comparison below. The other rows merely allow for a delay.
    if (!answeredAtOnce)
        QVERIFY(waitUntil([&] { return !ready.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(ManagerFixture::emissions(ready), QStringList { local + QStringLiteral("|true") });
    QCOMPARE(ManagerFixture::read(local), expectedLocal);
}

// The worker is kept busy with other copies, to show that the answer depends on the requested file
// and not on whatever copy happens to finish first.
void TestDSyncFileReady::answerWaitsForItsOwnCopy()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();
    // Waits until the directory is marked as available, before changes in it are notified.
    QVERIFY(waitUntil([&] {
        return fixture.sql(QStringLiteral("SELECT available FROM directories")).value(0) == QLatin1String("1");
    }));
    const QString local = fixture.local + QStringLiteral("/g.db");
    const QString distant = fixture.distant + QStringLiteral("/g.db");
    ManagerFixture::write(distant, "the share's copy");

    // Three copies of the synchroniser are queued in the worker before the file-ready copy.
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("x%1.csv").arg(i);
        ManagerFixture::write(fixture.local + QLatin1Char('/') + name, name.toUtf8());
        manager->notifyLocalFileChanged(QStringLiteral("res"), name);
    }
    // All three copies must have been announced before the request is made, so that it comes after
    // them.
    QVERIFY(waitUntil([&] { return fixture.started->size() == 3; }));

    QList<QByteArray> contentAtAnswer;
    int answers = 0;
    // The file is read inside the handler because its state at the moment of the answer matters;
    // reading it later could hide an answer given too early. A failing check leaves only the
    // handler, but then no content is recorded and the comparison below fails too.
    connect(manager, &DSyncManager::fileReady, manager, [&](const QString &path, bool found) {
        ++answers;
        QCOMPARE(path, local);
        QVERIFY(found);
        contentAtAnswer << ManagerFixture::read(local);
    });
    manager->requestFileReady(distant);
    QVERIFY(waitUntil([&] { return answers > 0; }, StationTest::c_eventuallyMs));
    QCOMPARE(contentAtAnswer, QList<QByteArray> { "the share's copy" });

    // Letting the remaining work finish first makes the last check meaningful: none of the other
    // copies may have caused a second answer.
    QVERIFY(waitUntil([&] { return fixture.completed->size() == 3; }, StationTest::c_eventuallyMs));
    QVERIFY(waitUntil([&] { return manager->isIdle(); }));
    QCOMPARE(answers, 1);
}

// Two requests need a copy and the third does not. Taken alone, the third would be answered during
// the call, as the test for outside paths shows, but here it has to wait for the two before it.
void TestDSyncFileReady::requestsAreAnsweredInArrivalOrder()
{
    ManagerFixture fixture;
    DSyncManager *manager = fixture.start();
    const QString outside = fixture.folder(QStringLiteral("elsewhere")) + QStringLiteral("/o.db");
    ManagerFixture::write(fixture.distant + QStringLiteral("/g1.db"), "one");
    ManagerFixture::write(fixture.distant + QStringLiteral("/g2.db"), "two");
    QSignalSpy ready(manager, &DSyncManager::fileReady);

    manager->requestFileReady(fixture.distant + QStringLiteral("/g1.db"));
    manager->requestFileReady(fixture.distant + QStringLiteral("/g2.db"));
    manager->requestFileReady(outside);
    // Nothing may have been answered yet, not even the path outside the distant folders.
    QVERIFY(ready.isEmpty());

    QVERIFY(waitUntil([&] { return ready.size() == 3; }, StationTest::c_eventuallyMs));
    // The outside file was never written, so its answer is false; it must still come last.
    QCOMPARE(ManagerFixture::emissions(ready),
        (QStringList { fixture.local + QStringLiteral("/g1.db|true"), fixture.local + QStringLiteral("/g2.db|true"),
            outside + QStringLiteral("|false") }));
    QCOMPARE(ManagerFixture::read(fixture.local + QStringLiteral("/g2.db")), QByteArray("two"));
    // The worker reports its last answer before it has finished the task.
    QVERIFY(waitUntil([&] { return manager->isIdle(); }));
}

// An application object without a user interface is enough: it provides the event loop through
// which the worker's answers arrive.
QTEST_GUILESS_MAIN(TestDSyncFileReady)
#include "tst_d_sync_file_ready.moc"
