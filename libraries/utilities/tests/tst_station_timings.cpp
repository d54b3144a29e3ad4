/*
 * Checks that a named wait or count gives its default until something overrides it. An override
 * comes either from a guard object, which holds for the guard's lifetime and then puts back what
 * it found, or from the STATION_TIMINGS environment variable, which is read once per process. The
 * guards act on a table shared by the whole process, so they must end in the reverse order of
 * their creation. The environment case therefore runs this same program again as a child.
 */
#include <utilities/kernel/station_timings.h>

#include <QtTest>

#include <QProcess>
#include <QThread>

#include <atomic>

namespace {
// The child's environment below spells these two names out, so a renamed constant must be renamed
// there as well.
constexpr StationTiming c_answer { "test.exchange.answer", 3000 };
constexpr StationTiming c_retries { "test.exchange.retries", 5 };
} // namespace

class TestStationTimings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsHoldWithoutOverride();
    void overrideLastsAsLongAsItsGuard_data();
    void overrideLastsAsLongAsItsGuard();
    void nestedOverridesGiveBackWhatTheyFound();
    void nameGivenTwiceEndsOnItsDefault();
    void namesAreComparedByText();
    void readersOnOtherThreadsHearTheOverride();
    void aProcessStartsWithTheWaitsOfItsEnvironment();
};

void TestStationTimings::defaultsHoldWithoutOverride()
{
    QCOMPARE(c_answer.ms(), 3000);
    QCOMPARE(c_retries.count(), 5);
    // A name without an override gives back the fallback passed by the caller.
    QCOMPARE(StationTimings::value("test.unknown", 42), 42);
}

void TestStationTimings::overrideLastsAsLongAsItsGuard_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("retries");
    QTest::newRow("shorter") << 100 << 1;
    // Zero is a value like others, not a sign that no override is set.
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("longer") << 60000 << 50;
}

void TestStationTimings::overrideLastsAsLongAsItsGuard()
{
    QFETCH(int, answer);
    QFETCH(int, retries);
    {
        // The guard needs a name: an unnamed temporary would end with its own statement, before
        // the checks.
        const StationTimings::Override guard { { c_answer, answer }, { c_retries, retries } };
        QCOMPARE(c_answer.ms(), answer);
        QCOMPARE(c_retries.count(), retries);
        // A wait the guard does not name keeps its default.
        QCOMPARE(StationTimings::value("test.other", 7), 7);
    }
    QCOMPARE(c_answer.ms(), 3000);
    QCOMPARE(c_retries.count(), 5);
}

void TestStationTimings::nestedOverridesGiveBackWhatTheyFound()
{
    const StationTimings::Override outer { { c_answer, 500 } };
    {
        const StationTimings::Override inner { { c_answer, 50 }, { c_retries, 2 } };
        QCOMPARE(c_answer.ms(), 50);
        QCOMPARE(c_retries.count(), 2);
    }
    QCOMPARE(c_answer.ms(), 500);
    QCOMPARE(c_retries.count(), 5);
}

void TestStationTimings::nameGivenTwiceEndsOnItsDefault()
{
    {
        // The second entry finds 10 and the first found no override. Undone last to first, the
        // value goes from 20 to 10 to the default 3000; undone first to last, it would stay at 10.
        const StationTimings::Override guard { { c_answer, 10 }, { c_answer, 20 } };
        QCOMPARE(c_answer.ms(), 20);
    }
    QCOMPARE(c_answer.ms(), 3000);
}

void TestStationTimings::namesAreComparedByText()
{
    // A test names a wait by its text as well as by its constant.
    const QByteArray name = QByteArray(c_answer.name());
    const StationTimings::Override guard { { name.constData(), 250 } };
    QCOMPARE(c_answer.ms(), 250);
}

void TestStationTimings::readersOnOtherThreadsHearTheOverride()
{
    // Starts at -1, which is neither the default 3000 nor the override 123, so a thread that never
    // stored its reading shows.
    std::atomic<int> seen { -1 };
    const StationTimings::Override guard { { c_answer, 123 } };
    QThread *reader = QThread::create([&seen] { seen = c_answer.ms(); });
    reader->start();
    QVERIFY(reader->wait(10000));
    delete reader;
    QCOMPARE(seen.load(), 123);
}

void TestStationTimings::aProcessStartsWithTheWaitsOfItsEnvironment()
{
    // The table reads the environment once, when it is first used: the
    // check runs in a child of this test, started with the variable.
    const char *childMarker = "STATION_TEST_TIMINGS_CHILD";
    // The marker keeps the child from starting a child of its own.
    if (!qEnvironmentVariableIsSet(childMarker)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Two good entries, one with spaces round its parts, and an empty one that is passed over.
        // The four others are refused: no equals sign, a negative number, no name, and a value
        // that is no number.
        environment.insert(QStringLiteral("STATION_TIMINGS"),
            QStringLiteral("test.exchange.answer=40, test.exchange.retries = 2,,no value,test.negative=-5,=7,"
                           "test.text=soon"));
        environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        // Merged, so that the warnings are found whichever channel they are written to.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("aProcessStartsWithTheWaitsOfItsEnvironment") });
        QVERIFY2(child.waitForFinished(60000), "the child test did not end");
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // The exit code alone is not enough, as a skipped test also ends with 0.
        QVERIFY2(output.contains("PASS   : TestStationTimings::aProcessStartsWithTheWaitsOfItsEnvironment()"),
            output.constData());
        // Each entry left out is named, so that a misspelt one does not pass unseen.
        for (const char *refused : { "\"no value\"", "\"test.negative=-5\"", "\"=7\"", "\"test.text=soon\"" })
            QVERIFY2(output.contains(refused), output.constData());
        return;
    }

    QCOMPARE(c_answer.ms(), 40);
    QCOMPARE(c_retries.count(), 2);
    // Refused entries leave the caller's fallback in force.
    QCOMPARE(StationTimings::value("test.negative", 9), 9);
    QCOMPARE(StationTimings::value("test.text", 9), 9);
    QCOMPARE(StationTimings::value("test.other", 7), 7);
    // A test's own override goes over them, and gives them back.
    {
        const StationTimings::Override guard { { c_answer, 5 } };
        QCOMPARE(c_answer.ms(), 5);
    }
    // Back to the environment's 40, not to the built-in 3000.
    QCOMPARE(c_answer.ms(), 40);
}

QTEST_GUILESS_MAIN(TestStationTimings)
#include "tst_station_timings.moc"
