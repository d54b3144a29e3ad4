// The HTTP client's lookup of a host name on a network whose name server
// never answers: the program that holds the client ends at once, whether
// the request is still waiting, was cancelled or ran out of time.
#include "unanswering_network.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <test_support/tree_paths.h>

class TestHttpClientExit : public QObject
{
    Q_OBJECT

private slots:
    void endsWhileTheNameIsLookedUp_data();
    void endsWhileTheNameIsLookedUp();
};

void TestHttpClientExit::endsWhileTheNameIsLookedUp_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("still waiting") << "quit" << QStringList();
    QTest::newRow("cancelled") << "abort" << QStringList { "report: Operation canceled (OperationCanceledError)" };
    QTest::newRow("out of time") << "timeout" << QStringList { "report: Request timeout" };
}

void TestHttpClientExit::endsWhileTheNameIsLookedUp()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, reports);

    QString missing;
    if (!StationTest::UnansweringNetwork::isAvailable(&missing))
        QSKIP(qPrintable(missing));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StationTest::UnansweringNetwork network(folder.filePath(QStringLiteral("network")));
    QVERIFY(network.isValid());

    QStringList command = network.launcher();
    command << StationTest::buildPath(QStringLiteral(HTTP_CLIENT_EXIT_PROBE_FILE))
            << QStringLiteral("http://api.station.example:8080/getStatus") << mode;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    probe.start(command.takeFirst(), command);
    QVERIFY2(probe.waitForStarted(10000), qPrintable(probe.errorString()));
    // The name server takes 30 s before it lets a question go: a program
    // that waits for its lookup at the end is still there long after.
    const bool ended = probe.waitForFinished(10000);
    const qint64 elapsed = clock.elapsed();
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(
        QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!ended) {
        probe.kill();
        probe.waitForFinished(10000);
    }
    QVERIFY2(ended, qPrintable(QStringLiteral("still running after 10 s: ") + lines.join(QLatin1String(" | "))));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    // Nothing was heard of the request before the program ended; once cancelled
    // or out of time it reported that alone, once.
    QStringList expected;
    if (mode == QLatin1String("timeout"))
        expected << reports << QStringLiteral("pending") << QStringLiteral("ending");
    else
        expected << QStringLiteral("pending") << reports << QStringLiteral("ending");
    QCOMPARE(lines, expected);
    qInfo() << "ended after" << elapsed << "ms";
}

QTEST_GUILESS_MAIN(TestHttpClientExit)
#include "tst_http_client_exit.moc"
