/*
 * Runs pingNetworkHost() against a fake ping program, whose behaviour the FAKE_PING variable
 * picks, and checks the verdict, the command line and the log. The function remembers its last
 * logged failure from one call to the next, so the order of calls within a case matters and init()
 * clears that memory before each case. The last case takes the fake folder out of PATH for a while
 * to reach the real program.
 */
#include "fake_share_programs.h"
#include <test_support/log_capture.h>
#include <utilities/network/ping_process_handler.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

using StationTest::LogCapture;

namespace {
// The whole 127 range is loopback, so this address does not leave the computer.
const QString c_host = QStringLiteral("127.0.0.2");
}

class TestPingProcessHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void answerByFakeMode_data();
    void answerByFakeMode();
    void refusedHostStartsNothing_data();
    void refusedHostStartsNothing();
    void repeatedFailureIsLoggedEveryHundredAndFirstTime();
    void answerStartsTheCountAfresh();
    void realPingOfLoopback();

private:
    FakeSharePrograms m_fakes;
};

void TestPingProcessHandler::init()
{
    QVERIFY(m_fakes.isActive());
    m_fakes.reset();
    // A verdict forgets the failure logged last, so every case starts afresh.
    pingNetworkHost(c_host, 1000);
    // The call above was recorded too; without this second reset the cases that compare calls()
    // would count it.
    m_fakes.reset();
}

void TestPingProcessHandler::answerByFakeMode_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("logged");

    QTest::newRow("ok") << QByteArray("ok") << true << QString();
    QTest::newRow("packets received") << QByteArray("alt") << true << QString();
    // A lost reply is a proper answer of "not reachable" and logs nothing. The three modes below
    // give no verdict, and each has a failure text of its own.
    QTest::newRow("lost") << QByteArray("lost") << false << QString();
    QTest::newRow("silent") << QByteArray("silent") << false
                            << "Failure to get reply of ping network host : 127.0.0.2";
    QTest::newRow("junk") << QByteArray("junk") << false << "Failure to match reply of ping network host : 127.0.0.2";
    QTest::newRow("hang") << QByteArray("hang") << false << "Failure to ping network host : 127.0.0.2";
}

void TestPingProcessHandler::answerByFakeMode()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, answered);
    QFETCH(QString, logged);
    qputenv("FAKE_PING", mode);
    LogCapture log;

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(pingNetworkHost(c_host, 1000), answered);
    // The limit given is 1000 ms; the other 500 allow for starting and stopping the program, which
    // counts most in the "hang" mode.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));

    // One echo request, under the C locale whose statistics line the pattern reads.
    QCOMPARE(m_fakes.calls(QStringLiteral("ping")), QStringList { "ping LC_ALL=C [-c] [1] [127.0.0.2]" });
    if (logged.isEmpty()) {
        QCOMPARE(log.lines().size(), 0);
    } else {
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().first().type, QtCriticalMsg);
        QCOMPARE(log.lines().first().message(), logged);
        QVERIFY(log.lines().first().items().contains(QStringLiteral("static")));
    }
}

void TestPingProcessHandler::refusedHostStartsNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("logged");

    // An empty host is refused without a log line; the other rows log one.
    QTest::newRow("empty") << QString() << false;
    // ping would take a text with a leading dash as an option and not as a host.
    QTest::newRow("option") << QStringLiteral("-f") << true;
    QTest::newRow("option with host") << QStringLiteral("-i0.001 127.0.0.2") << true;
    QTest::newRow("blank") << QStringLiteral("127.0.0.2 127.0.0.3") << true;
    QTest::newRow("line feed") << QStringLiteral("127.0.0.2\n[WSM] forged line") << true;
    QTest::newRow("tab") << QStringLiteral("127.0.0.2\t") << true;
}

void TestPingProcessHandler::refusedHostStartsNothing()
{
    QFETCH(QString, host);
    QFETCH(bool, logged);
    LogCapture log;

    QVERIFY(!pingNetworkHost(host, 1000));
    QVERIFY(m_fakes.calls().isEmpty());
    QCOMPARE(log.lines().size(), logged ? 1 : 0);
    if (logged) {
        // The refused text is shown escaped, on the one line.
        QVERIFY(log.lines().first().message().startsWith(QStringLiteral("Failure to ping refused network host :")));
        QVERIFY(!log.lines().first().text.contains(QLatin1Char('\t') + QStringLiteral("[WSM] forged")));
        QVERIFY(!log.lines().first().message().contains(QLatin1Char('\n')));
        // Throttled like any failure.
        QVERIFY(!pingNetworkHost(host, 1000));
        QCOMPARE(log.lines().size(), 1);
    }
}

void TestPingProcessHandler::repeatedFailureIsLoggedEveryHundredAndFirstTime()
{
    qputenv("FAKE_PING", "silent");
    LogCapture log;
    QList<int> loggedCalls;
    // The failure text stays the same throughout, since a different one would be logged at once.
    for (int call = 1; call <= 205; ++call) {
        const int before = log.lines().size();
        QVERIFY(!pingNetworkHost(c_host, 1000));
        if (log.lines().size() != before)
            loggedCalls.append(call);
    }
    // After a logged failure the next 100 equal ones are silent: call 1 is logged, 2 to 101 are
    // not, then 102, and 101 calls later 203.
    QCOMPARE(loggedCalls, (QList<int> { 1, 102, 203 }));
}

void TestPingProcessHandler::answerStartsTheCountAfresh()
{
    LogCapture log;
    qputenv("FAKE_PING", "junk");
    QVERIFY(!pingNetworkHost(c_host, 1000));
    QVERIFY(!pingNetworkHost(c_host, 1000));
    // The second equal failure is held back.
    QCOMPARE(log.lines().size(), 1);

    // Fewer replies than requests is a verdict, not a failure: it resets too.
    qputenv("FAKE_PING", "lost");
    QVERIFY(!pingNetworkHost(c_host, 1000));
    qputenv("FAKE_PING", "junk");
    QVERIFY(!pingNetworkHost(c_host, 1000));
    // The same text as before is logged again, because the verdict in between cleared the memory.
    QCOMPARE(log.lines().size(), 2);

    // So does an empty host, which starts nothing.
    QVERIFY(!pingNetworkHost(QString(), 1000));
    QVERIFY(!pingNetworkHost(c_host, 1000));
    QCOMPARE(log.lines().size(), 3);

    // A different failure text is logged at once.
    qputenv("FAKE_PING", "silent");
    QVERIFY(!pingNetworkHost(c_host, 1000));
    QCOMPARE(log.lines().size(), 4);
}

void TestPingProcessHandler::realPingOfLoopback()
{
    const QString bin = m_fakes.bin();
    const QByteArray fakePath = qgetenv("PATH");
    QByteArray realPath = fakePath;
    // The fake folder is cut out together with the colon after it, so it has to stand before
    // another entry in PATH.
    realPath.replace(QFile::encodeName(bin) + ':', QByteArray());
    qputenv("PATH", realPath);
    const QString real = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (real.isEmpty()) {
        // QSKIP leaves the function at once, so PATH is put back first; otherwise later code would
        // run without the fakes.
        qputenv("PATH", fakePath);
        QSKIP("no ping program installed");
    }
    // An installed ping may still lack the right to send, as in some containers, so it is tried
    // directly before the function is judged by it.
    QProcess probe;
    probe.start(real, { QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("127.0.0.1") });
    // The exit status and code mean something only once the program has finished, hence this
    // order.
    const bool usable = probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    if (!usable) {
        qputenv("PATH", fakePath);
        QSKIP("the real ping cannot reach 127.0.0.1 here");
    }
    const bool answered = pingNetworkHost(QStringLiteral("127.0.0.1"), 1000);
    // Restored before the check, because a failing QVERIFY returns.
    qputenv("PATH", fakePath);
    QVERIFY(answered);
}

QTEST_GUILESS_MAIN(TestPingProcessHandler)
#include "tst_ping_process_handler.moc"
