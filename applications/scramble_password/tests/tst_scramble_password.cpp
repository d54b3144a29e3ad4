// station_scramble_password run as a process: what it prints for a password
// on its standard input is what the station reads back from a configuration
// file, and a password never comes from its command line.
#include <comm/d_password_crypto.h>
#include <test_support/tree_paths.h>

#include <QProcess>
#include <QTest>

namespace {

// What one run of the program left behind. The status stays -1 when it did not start, did not end
// in time or crashed, which matches none of the statuses 0, 1 and 2 that the tests expect.
struct Run
{
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

Run scramble(const QByteArray &input, const QStringList &arguments = {})
{
    QProcess program;
    program.start(StationTest::buildPath(QStringLiteral(SCRAMBLE_PASSWORD_FILE)), arguments);
    Run run;
    if (!program.waitForStarted())
        return run;
    program.write(input);
    // The program reads a pipe up to its end. Without this it would wait for more input until the
    // time limit below.
    program.closeWriteChannel();
    if (!program.waitForFinished(30000)) {
        // The second wait lets the killed process end before the QProcess that owns it is
        // destroyed.
        program.kill();
        program.waitForFinished();
        return run;
    }
    // An exit code means something only after a normal exit.
    run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = program.readAllStandardOutput();
    run.errors = program.readAllStandardError();
    return run;
}

} // namespace

class TestScramblePassword : public QObject
{
    Q_OBJECT

private slots:
    void inputIsScrambled_data();
    void inputIsScrambled();
    void eachRunScramblesAnew();
    void refusals_data();
    void refusals();
};

void TestScramblePassword::inputIsScrambled_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("password");
    QTest::newRow("as it stands") << QByteArray("Pl4nt-S3cret") << QStringLiteral("Pl4nt-S3cret");
    QTest::newRow("a line end closes it") << QByteArray("Pl4nt-S3cret\n") << QStringLiteral("Pl4nt-S3cret");
    QTest::newRow("a DOS line end too") << QByteArray("Pl4nt-S3cret\r\n") << QStringLiteral("Pl4nt-S3cret");
    QTest::newRow("only the last line end") << QByteArray("two\nlines\n\n") << QStringLiteral("two\nlines\n");
    // Only the line end is taken off; blanks at either side belong to the password.
    QTest::newRow("blanks are its own") << QByteArray("  pad ded  \n") << QStringLiteral("  pad ded  ");
    QTest::newRow("UTF-8") << QStringLiteral("Pässwörd €\n").toUtf8() << QStringLiteral("Pässwörd €");
    // Longer than the program's 4096-byte buffer, so it has to be put together from at least three
    // reads.
    QTest::newRow("long") << QByteArray(10000, 'x') << QString(10000, QLatin1Char('x'));
}

void TestScramblePassword::inputIsScrambled()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, password);
    const Run run = scramble(input);
    QCOMPARE(run.status, 0);
    QVERIFY(run.output.endsWith('\n'));
    const QString text = QString::fromUtf8(run.output.chopped(1));
    // The text has to be a single line, with no line end but the one that closes the output.
    QVERIFY(!text.isEmpty() && !text.contains(QLatin1Char('\n')));
    // Never the password itself, and read back as the station reads its files.
    QVERIFY(!run.output.contains(password.toUtf8()));
    // The scrambled text differs from run to run, so it cannot be compared with a fixed one.
    // Reading it back works because this process and the program use the same station key.
    QCOMPARE(DPasswordCrypto::decrypt(text, false), password);
    QVERIFY(run.errors.isEmpty());
}

void TestScramblePassword::eachRunScramblesAnew()
{
    const Run first = scramble("Pl4nt-S3cret\n");
    const Run second = scramble("Pl4nt-S3cret\n");
    QCOMPARE(first.status, 0);
    QCOMPARE(second.status, 0);
    // Equal texts would show that two stations' files, or two entries of one file, hold the same
    // password.
    QVERIFY(first.output != second.output);
}

void TestScramblePassword::refusals_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("nothing") << QByteArray() << QStringList() << 1;
    // Not empty as input, but nothing is left once the line end is taken off.
    QTest::newRow("a line end alone") << QByteArray("\n") << QStringList() << 1;
    // Any user of the machine reads a command line: a password there is refused, and not repeated.
    QTest::newRow("password as an argument") << QByteArray() << QStringList { "Pl4nt-S3cret" } << 2;
    // The input alone would be accepted, so the status 2 comes from the argument.
    QTest::newRow("an option of its own") << QByteArray("Pl4nt-S3cret") << QStringList { "--password=Pl4nt-S3cret" } << 2;
}

void TestScramblePassword::refusals()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    const Run run = scramble(input, arguments);
    // QTEST compares with the "status" column directly, so that column needs no QFETCH.
    QTEST(run.status, "status");
    // The reason goes to standard error only, so output redirected to a file never holds a message
    // in place of a scrambled password.
    QVERIFY(run.output.isEmpty());
    QVERIFY(!run.errors.isEmpty());
    QVERIFY(!run.errors.contains("Pl4nt-S3cret"));
}

QTEST_GUILESS_MAIN(TestScramblePassword)
#include "tst_scramble_password.moc"
