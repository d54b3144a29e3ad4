// SIGTERM and SIGINT become a Qt signal in the event loop, one per signal
// received, and only while a watcher lives.
#include <station/shell/quit_signal_watcher.h>

#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestQuitSignalWatcher : public QObject
{
    Q_OBJECT

private slots:
    void signalsReachTheEventLoop();
    void oneWatcherAtATime();
};

void TestQuitSignalWatcher::signalsReachTheEventLoop()
{
    QuitSignalWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy quit(&watcher, &QuitSignalWatcher::quitRequested);

    QCOMPARE(::raise(SIGTERM), 0);
    QVERIFY(quit.wait());
    QCOMPARE(quit.takeFirst().at(0).toInt(), int(SIGTERM));

    // Two at once: each is reported, in order.
    QCOMPARE(::raise(SIGINT), 0);
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(quit.count(), 2);
    QCOMPARE(quit.at(0).at(0).toInt(), int(SIGINT));
    QCOMPARE(quit.at(1).at(0).toInt(), int(SIGTERM));
}

void TestQuitSignalWatcher::oneWatcherAtATime()
{
    {
        QuitSignalWatcher first;
        QVERIFY(first.isActive());
        StationTest::LogCapture log;
        QuitSignalWatcher second;
        QVERIFY(!second.isActive());
        QCOMPARE(log.count(QStringLiteral("ERROR: A quit signal watcher exists already")), 1);
    }
    // The first one gone, a new one takes the signals again.
    QuitSignalWatcher again;
    QVERIFY(again.isActive());
    QSignalSpy quit(&again, &QuitSignalWatcher::quitRequested);
    QCOMPARE(::raise(SIGINT), 0);
    QVERIFY(quit.wait());
}

QTEST_GUILESS_MAIN(TestQuitSignalWatcher)
#include "tst_quit_signal_watcher.moc"
