/*
 * Drives a MonitorManager through both ways it learns of screens: notifications from the GUI
 * application and its own periodic check. A replaceable counter, backed by m_screens, tells the
 * manager how many screens there are, so a test changes the number first and then emits a signal
 * or runs the check. Signal spies count what the manager announces. The tests expect both ways to
 * share one remembered count, so that a change reported by a notification is not reported again by
 * the check.
 */
#include <station/common/system/monitor_manager.h>

#include <test_support/log_capture.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The offscreen platform has one fixed screen: the tests count screens
// through the manager's counter and play the platform's notifications by
// emitting the GUI application's signals with its real screen.
class TestMonitorManager : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void defaults();
    void unpluggingTheOnlyMonitor();
    void silentlyDroppedLastScreenIsNoticedOnce();
    void pluggingAMonitorIn();
    void countChangeSeenByTheCheck_data();
    void countChangeSeenByTheCheck();
    void newPrimaryScreen();
    void nullScreensAreIgnored();

private:
    struct Spies
    {
        explicit Spies(MonitorManager &manager)
            : changed(&manager, &MonitorManager::screenConfigurationChanged)
            , removed(&manager, &MonitorManager::allScreensRemoved)
            , primary(&manager, &MonitorManager::primaryScreenAvailable)
        {
        }
        QSignalSpy changed;
        QSignalSpy removed;
        QSignalSpy primary;
    };

    static QGuiApplication *gui() { return static_cast<QGuiApplication *>(QCoreApplication::instance()); }
    // Calls checkScreens by name through the meta-object; false means that no such invokable
    // method was found. The manager lives in the test's thread, so the check has finished when
    // this returns.
    static bool check(MonitorManager &manager) { return QMetaObject::invokeMethod(&manager, "checkScreens"); }

    // The counter lambdas read this at each call, so assigning it changes what the manager counts
    // next.
    int m_screens = 1;
};

void TestMonitorManager::init()
{
    QVERIFY(QGuiApplication::primaryScreen());
    // QtTest runs init() before each test function and each data row. Without this a count left at
    // 0 by one test would leak into the next.
    m_screens = 1;
}

void TestMonitorManager::defaults()
{
    MonitorManager manager;
    auto *timer = manager.findChild<QTimer *>(QStringLiteral("screenCheckTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
    QCOMPARE(manager.checkInterval(), 1000);

    // Counted on the GUI application by default: its one screen, unchanged, says nothing.
    Spies spies(manager);
    QVERIFY(check(manager));
    QCOMPARE(spies.changed.count() + spies.removed.count(), 0);
}

void TestMonitorManager::unpluggingTheOnlyMonitor()
{
    MonitorManager manager;
    manager.setScreenCounter([this]() { return m_screens; });
    Spies spies(manager);
    QStringList order;
    // Both signals append to one list, because two separate spies cannot tell which signal came
    // first.
    connect(&manager, &MonitorManager::allScreensRemoved, this, [&order]() { order << "all removed"; });
    connect(&manager, &MonitorManager::screenConfigurationChanged, this, [&order]() { order << "changed"; });

    m_screens = 0;
    // The signal carries the real screen, which still exists; the loss shows in the counter alone,
    // now 0.
    emit gui()->screenRemoved(QGuiApplication::primaryScreen());
    QCOMPARE(order, (QStringList { "all removed", "changed" }));

    // Two more checks at a count of 0 add nothing, since the notification already stored the loss.
    QVERIFY(check(manager));
    QVERIFY(check(manager));
    QCOMPARE(spies.removed.count(), 1);
    QCOMPARE(spies.changed.count(), 1);
    QCOMPARE(spies.primary.count(), 0);
}

void TestMonitorManager::silentlyDroppedLastScreenIsNoticedOnce()
{
    MonitorManager manager;
    manager.setScreenCounter([this]() { return m_screens; });
    // A period of 10 ms instead of the default 1000 keeps the waiting below short.
    manager.setCheckInterval(10);
    Spies spies(manager);
    auto *timer = manager.findChild<QTimer *>(QStringLiteral("screenCheckTimer"));
    QSignalSpy ticks(timer, &QTimer::timeout);

    m_screens = 0;
    QVERIFY(spies.removed.wait(10000)); // the periodic check, no notification
    const int ticksAtRemoval = ticks.count();
    // Three further ticks with the count still at 0 show that the loss is announced once, not at
    // each tick.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= ticksAtRemoval + 3, 10000);
    QCOMPARE(spies.removed.count(), 1);
    // A loss found by the check gives allScreensRemoved alone, while a removal notification emits
    // both signals.
    QCOMPARE(spies.changed.count(), 0);
}

void TestMonitorManager::pluggingAMonitorIn()
{
    m_screens = 0;
    MonitorManager manager;
    manager.setScreenCounter([this]() { return m_screens; });
    // Brings the manager to a count of 0 before the spies are attached, so whatever this step
    // emits is not counted.
    QVERIFY(check(manager)); // no screen at first
    Spies spies(manager);

    m_screens = 1;
    emit gui()->screenAdded(QGuiApplication::primaryScreen());
    QCOMPARE(spies.changed.count(), 1);
    QVERIFY(check(manager)); // the check agrees with the notification
    QCOMPARE(spies.changed.count(), 1);
    QCOMPARE(spies.removed.count(), 0);

    emit gui()->primaryScreenChanged(QGuiApplication::primaryScreen());
    QCOMPARE(spies.primary.count(), 1);
}

void TestMonitorManager::countChangeSeenByTheCheck_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("removed");
    QTest::newRow("1 to 2") << 1 << 2 << 1 << 0;
    QTest::newRow("2 to 1") << 2 << 1 << 1 << 0;
    QTest::newRow("0 to 1") << 0 << 1 << 1 << 0;
    // Falling to 0 emits allScreensRemoved in place of screenConfigurationChanged; the other
    // changes in these rows give the latter.
    QTest::newRow("2 to 0") << 2 << 0 << 0 << 1;
    QTest::newRow("0 to 0") << 0 << 0 << 0 << 0;
    QTest::newRow("2 to 2") << 2 << 2 << 0 << 0;
}

void TestMonitorManager::countChangeSeenByTheCheck()
{
    QFETCH(int, before);
    QFETCH(int, after);
    MonitorManager manager;
    manager.setScreenCounter([this]() { return m_screens; });
    m_screens = before;
    // Makes the starting count the remembered one. The spies come after it, so they see the step
    // from before to after and nothing else.
    QVERIFY(check(manager));
    Spies spies(manager);

    m_screens = after;
    QVERIFY(check(manager));
    // QTEST compares the value with the column of that name in the current data row.
    QTEST(spies.changed.count(), "changed");
    QTEST(spies.removed.count(), "removed");
    QVERIFY(check(manager)); // the count was kept
    QTEST(spies.changed.count(), "changed");
    QTEST(spies.removed.count(), "removed");
}

void TestMonitorManager::newPrimaryScreen()
{
    MonitorManager manager;
    Spies spies(manager);
    StationTest::LogCapture log;
    QScreen *screen = QGuiApplication::primaryScreen();
    emit gui()->primaryScreenChanged(screen);
    emit gui()->primaryScreenChanged(screen);
    // Announcing the same screen twice gives two signals and two log lines: repeats are not
    // filtered out.
    QCOMPARE(spies.primary.count(), 2);
    QCOMPARE(spies.changed.count(), 0);
    const auto lines = log.linesContaining(QStringLiteral("Primary screen changed to:"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().type, QtDebugMsg);
    // The name is expected in quotes, as QDebug writes a QString.
    QCOMPARE(lines.first().message(), QStringLiteral("Primary screen changed to: \"%1\"").arg(screen->name()));
}

void TestMonitorManager::nullScreensAreIgnored()
{
    MonitorManager manager;
    manager.setScreenCounter([this]() { return m_screens; });
    Spies spies(manager);
    StationTest::LogCapture log;
    // With the counter at 0, a null screen handled like a real one would show up as a change or a
    // loss.
    m_screens = 0;
    emit gui()->screenAdded(nullptr);
    emit gui()->screenRemoved(nullptr);
    emit gui()->primaryScreenChanged(nullptr);
    QCOMPARE(spies.changed.count() + spies.removed.count() + spies.primary.count(), 0);
    QCOMPARE(log.count(QStringLiteral("Warning: Null screen in onScreenAdded")), 1);
    QCOMPARE(log.count(QStringLiteral("Warning: Null screen in onScreenRemoved")), 1);
    QCOMPARE(log.count(QStringLiteral("Primary screen changed to:")), 0);

    // The ignored removal kept the count: the check still sees the loss.
    QVERIFY(check(manager));
    QCOMPARE(spies.removed.count(), 1);
}

QTEST_MAIN(TestMonitorManager)
#include "tst_monitor_manager.moc"
