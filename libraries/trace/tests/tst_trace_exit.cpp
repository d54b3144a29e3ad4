/*
 * Runs a helper program as a process of its own and judges from outside how it ended. Each row of
 * the data slot gives the extra options for one run; the test slot passes them after the log path,
 * waits for the end, then checks exit state, console output and log file, in that order. The log
 * is read only once the process is gone, so it shows what was really written by then.
 */
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The end of a program that logs security events: nothing queued is lost
// and no writer thread is still running when the process goes.
class TestTraceExit : public QObject
{
    Q_OBJECT

private slots:
    void everyEventIsWrittenBeforeExit_data();
    void everyEventIsWrittenBeforeExit();
};

void TestTraceExit::everyEventIsWrittenBeforeExit_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("prepared shutdown") << QStringList();
    QTest::newRow("process end alone") << QStringList { "--no-shutdown" };
    // Static destructors that warn while the handler is still installed:
    // the harmless ones are still dropped, the others still traced.
    QTest::newRow("warnings at the very end") << QStringList { "--late-warnings" };
}

void TestTraceExit::everyEventIsWrittenBeforeExit()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath("logs/security.log");

    QProcess helper;
    // Qt writes its warnings to stderr; merged, they land in the output searched below.
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(StationTest::buildPath(QStringLiteral(TRACE_EXIT_HELPER_FILE)), QStringList { logPath } + options);
    QVERIFY(helper.waitForFinished(StationTest::c_eventuallyMs));
    const QString output = QString::fromLocal8Bit(helper.readAll());

    // Comes first because the exit code means nothing after a crash.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY2(!output.contains("QThread: Destroyed while thread is still running"), qPrintable(output));
    QVERIFY2(!output.contains("[LOGGING ERROR]"), qPrintable(output));
    QVERIFY2(!output.contains("QRegularExpression"), qPrintable(output));
    if (options.contains("--late-warnings")) {
        QVERIFY2(!output.contains("qt_sql_default_connection"), qPrintable(output));
        QVERIFY2(output.contains("\nWARNING: a warning at the very end\n"), qPrintable(output));
    }

    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QList<QByteArray> events;
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            events.append(line);
    }
    // Exact count: a duplicate fails as well as a loss, and at() below stays in range.
    QCOMPARE(events.size(), 100);
    for (int index = 1; index <= 100; ++index) {
        // Event n must stand on line n. The closing quote in the pattern keeps event 1 from
        // matching event 10.
        QVERIFY2(events.at(index - 1).contains(QString(R"("message":"event %1")").arg(index).toUtf8()),
                 events.at(index - 1).constData());
    }
}

QTEST_GUILESS_MAIN(TestTraceExit)
#include "tst_trace_exit.moc"
