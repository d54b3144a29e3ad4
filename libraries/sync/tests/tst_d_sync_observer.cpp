#include "d_sync_observer.h"
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>

using StationTest::waitUntil;

namespace {

/*!
 * One observer on its own "SyncObserverThread", driven the way the core
 * drives it (queued invocations), with its signals recorded on the test's
 * thread together with the time they arrived.
 */
class ObserverOnThread : public QObject
{
    Q_OBJECT

public:
    explicit ObserverOnThread(int intervalMs)
        : observer(new DSyncObserver(intervalMs))
    {
        thread.setObjectName(QStringLiteral("SyncObserverThread"));
        observer->moveToThread(&thread);
        connect(&thread, &QThread::finished, observer, &QObject::deleteLater);
        connect(observer, &DSyncObserver::directoryChanged, this, [this](int id) {
            changes.append({ id, clock.elapsed() });
        });
        connect(observer, &DSyncObserver::periodicSyncNeeded, this, [this] { periodic.append(clock.elapsed()); });
        connect(
            observer, &DSyncObserver::errorOccurred, this, [this](const QString &message) { errors.append(message); });
        thread.start();
        clock.start();
    }
    ~ObserverOnThread() override
    {
        thread.quit();
        thread.wait();
    }

    template<typename... Args>
    void invoke(const char *slot, Args... args)
    {
        QMetaObject::invokeMethod(observer, slot, Qt::QueuedConnection, args...);
    }
    void watch(int id, const QString &path) { invoke("addDirectoryToWatch", Q_ARG(int, id), Q_ARG(QString, path)); }
    void unwatch(int id, const QString &path)
    {
        invoke("removeDirectoryFromWatch", Q_ARG(int, id), Q_ARG(QString, path));
    }
    //! Runs \a step after \a delayMs on the test's thread: a scripted timeline, not a sleep.
    void at(int delayMs, const std::function<void()> &step) { QTimer::singleShot(delayMs, this, step); }

    QList<int> changedIds() const
    {
        QList<int> ids;
        for (const auto &change : changes)
            ids << change.first;
        return ids;
    }

    QThread thread;
    DSyncObserver *observer;
    QElapsedTimer clock;
    QList<QPair<int, qint64>> changes;
    QList<qint64> periodic;
    QStringList errors;
};

// A new file in \a folder: one change of the folder (a rewrite of a file is none).
void touch(const QString &folder, int number)
{
    static int created = 0;
    QFile file(folder + QStringLiteral("/f") + QString::number(number) + QLatin1Char('-') + QString::number(++created)
        + QStringLiteral(".txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

/*!
 * Checks that the expiries recorded in \a times (ms since the fixture's
 * start) came no more often than every \a intervalMs since \a startMs.
 * Only lower bounds: a loaded machine may deliver an expiry late, and a late
 * one may be followed closely by the next, but none can come early. A coarse
 * timer may round each expiry up to 5 % early.
 */
void expectNoMoreThanOncePerInterval(const QList<qint64> &times, qint64 startMs, int intervalMs)
{
    for (int i = 0; i < times.size(); ++i) {
        const qint64 earliest = startMs + (i + 1) * intervalMs * 95 / 100;
        QVERIFY2(times.at(i) >= earliest,
            qPrintable(QStringLiteral("expiry %1 at %2 ms, before %3 ms").arg(i).arg(times.at(i)).arg(earliest)));
    }
}

// A periodic interval long enough that it never fires during a folder test.
constexpr int c_quietInterval = 600000;

} // namespace

class TestDSyncObserver : public QObject
{
    Q_OBJECT

private slots:
    void burstOfChangesGivesOneSignalAfterQuiet();
    void foldersDebounceIndependently();
    void unwatchCancelsPendingBurst();
    void refusedFolderKeepsFirstIdentifier_data();
    void refusedFolderKeepsFirstIdentifier();
    void burstOfFolderWithoutIdentifierIsReported();
    void periodicTimerFiresOncePerInterval();
    void secondStartDoesNotRestartCountdown();
    void startPeriodicSyncKeepsIntervalForNonPositiveValue_data();
    void startPeriodicSyncKeepsIntervalForNonPositiveValue();
    void startPeriodicSyncRestartsRunningCountdownWithNewInterval();
    void stopPeriodicSyncLeavesFoldersWatched();

private:
    QTemporaryDir m_root;
    QString folder(const QString &name)
    {
        const QString path = m_root.filePath(name);
        QDir().mkpath(path);
        return path;
    }
};

void TestDSyncObserver::burstOfChangesGivesOneSignalAfterQuiet()
{
    const QString a = folder(QStringLiteral("burst"));
    const QString b = folder(QStringLiteral("burst-witness"));
    ObserverOnThread fixture(c_quietInterval);
    fixture.watch(7, a);
    fixture.watch(8, b);

    qint64 lastChange = -1;
    for (int i = 0; i < 10; ++i) {
        fixture.at(100 + i * 300, [&, i] {
            lastChange = fixture.clock.elapsed();
            touch(a, i);
        });
    }
    QVERIFY(waitUntil([&] { return !fixture.changes.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.changedIds(), QList<int> { 7 });
    const qint64 delay = fixture.changes.first().second - lastChange;
    QVERIFY2(delay >= 1000 && delay <= 1500, qPrintable(QString::number(delay)));

    // A burst in the other folder takes another full second: a second signal
    // of the first folder would have arrived by then.
    touch(b, 0);
    QVERIFY(waitUntil([&] { return fixture.changes.size() >= 2; }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.changedIds(), (QList<int> { 7, 8 }));
    QVERIFY(fixture.errors.isEmpty());
}

void TestDSyncObserver::foldersDebounceIndependently()
{
    const QString a = folder(QStringLiteral("one"));
    const QString b = folder(QStringLiteral("two"));
    ObserverOnThread fixture(c_quietInterval);
    fixture.watch(1, a);
    fixture.watch(2, b);
    fixture.at(100, [&] {
        touch(a, 0);
        touch(b, 0);
    });

    QVERIFY(waitUntil([&] { return fixture.changes.size() >= 2; }, StationTest::c_eventuallyMs));
    QList<int> ids = fixture.changedIds();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int> { 1, 2 }));
}

void TestDSyncObserver::unwatchCancelsPendingBurst()
{
    const QString a = folder(QStringLiteral("cancelled"));
    const QString b = folder(QStringLiteral("kept"));
    ObserverOnThread fixture(c_quietInterval);
    fixture.watch(1, a);
    fixture.watch(2, b);
    // The first folder's burst would end at about 1100 ms, the second's at 1400 ms.
    fixture.at(100, [&] { touch(a, 0); });
    fixture.at(400, [&] {
        fixture.unwatch(1, a);
        touch(b, 0);
    });

    QVERIFY(waitUntil([&] { return !fixture.changes.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.changedIds(), QList<int> { 2 });
    QVERIFY(fixture.errors.isEmpty());
}

void TestDSyncObserver::refusedFolderKeepsFirstIdentifier_data()
{
    QTest::addColumn<bool>("pathExists");
    QTest::newRow("already watched") << true;
    QTest::newRow("missing") << false;
}

void TestDSyncObserver::refusedFolderKeepsFirstIdentifier()
{
    QFETCH(bool, pathExists);
    const QString watched = folder(QStringLiteral("watched"));
    const QString refused = pathExists ? watched : m_root.filePath(QStringLiteral("missing"));
    ObserverOnThread fixture(c_quietInterval);
    fixture.watch(3, watched);
    fixture.watch(4, refused);

    QVERIFY(waitUntil([&] { return !fixture.errors.isEmpty(); }));
    QCOMPARE(fixture.errors,
        QStringList { QStringLiteral("Failed to add directory to watch: '") + refused + QStringLiteral("'") });

    touch(watched, 0);
    QVERIFY(waitUntil([&] { return !fixture.changes.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.changedIds(), QList<int> { 3 });
}

void TestDSyncObserver::burstOfFolderWithoutIdentifierIsReported()
{
    const QString a = folder(QStringLiteral("no-id"));
    ObserverOnThread fixture(c_quietInterval);
    fixture.watch(-1, a);
    fixture.at(100, [&] { touch(a, 0); });

    QVERIFY(waitUntil([&] { return !fixture.errors.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(
        fixture.errors, QStringList { QStringLiteral("Unknown directory ID for path: '") + a + QStringLiteral("'") });
    QVERIFY(fixture.changes.isEmpty());
}

void TestDSyncObserver::periodicTimerFiresOncePerInterval()
{
    ObserverOnThread fixture(300);
    fixture.invoke("startObserving");

    QVERIFY(waitUntil([&] { return fixture.periodic.size() >= 3; }, StationTest::c_eventuallyMs));
    expectNoMoreThanOncePerInterval(fixture.periodic, 0, 300);
}

void TestDSyncObserver::secondStartDoesNotRestartCountdown()
{
    ObserverOnThread fixture(1000);
    fixture.invoke("startObserving");
    fixture.at(600, [&] { fixture.invoke("startObserving"); });

    QVERIFY(waitUntil([&] { return !fixture.periodic.isEmpty(); }, StationTest::c_eventuallyMs));
    // A restarted countdown would have fired at about 1600 ms.
    QVERIFY2(fixture.periodic.first() < 1450, qPrintable(QString::number(fixture.periodic.first())));
}

void TestDSyncObserver::startPeriodicSyncKeepsIntervalForNonPositiveValue_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestDSyncObserver::startPeriodicSyncKeepsIntervalForNonPositiveValue()
{
    QFETCH(int, interval);
    ObserverOnThread fixture(400);
    fixture.invoke("startPeriodicSync", Q_ARG(int, interval));

    QVERIFY(waitUntil([&] { return fixture.periodic.size() >= 2; }, StationTest::c_eventuallyMs));
    expectNoMoreThanOncePerInterval(fixture.periodic, 0, 400);
}

void TestDSyncObserver::startPeriodicSyncRestartsRunningCountdownWithNewInterval()
{
    ObserverOnThread fixture(3000);
    fixture.invoke("startObserving");
    fixture.at(300, [&] { fixture.invoke("startPeriodicSync", Q_ARG(int, 500)); });

    // Restarted at 300 ms or later with 500 ms: two expiries before the
    // first one of the old 3000 ms countdown would have come.
    QVERIFY(waitUntil([&] { return fixture.periodic.size() >= 2; }, 2900));
    expectNoMoreThanOncePerInterval(fixture.periodic, 300, 500);
}

void TestDSyncObserver::stopPeriodicSyncLeavesFoldersWatched()
{
    const QString a = folder(QStringLiteral("stopped"));
    ObserverOnThread fixture(400);
    fixture.watch(5, a);
    fixture.invoke("startObserving");
    QVERIFY(waitUntil([&] { return !fixture.periodic.isEmpty(); }, StationTest::c_eventuallyMs));
    fixture.invoke("stopPeriodicSync");
    fixture.invoke("stopPeriodicSync");
    const int firedBeforeStop = fixture.periodic.size();

    // The burst takes a second, in which a running 400 ms timer would fire twice more.
    fixture.at(100, [&] { touch(a, 0); });
    QVERIFY(waitUntil([&] { return !fixture.changes.isEmpty(); }, StationTest::c_eventuallyMs));
    QCOMPARE(fixture.changedIds(), QList<int> { 5 });
    // One expiry may have crossed the stop request on its way.
    QVERIFY(fixture.periodic.size() <= firedBeforeStop + 1);
}

QTEST_GUILESS_MAIN(TestDSyncObserver)
#include "tst_d_sync_observer.moc"
