/*
 * Runs small shell scripts through DProcessRunner, both blocking and by signals, and compares
 * status, exit code, output and error text with exact expectations. initTestCase writes the shared
 * scripts into a temporary bin folder and puts that folder first on PATH, so tests can start them
 * by bare name; tests with special needs add scripts of their own to the same folder.
 * Signal-driven tests attach a Recorder before the start and then turn the event loop until the
 * awaited line or end is recorded. Scripts that print "armed" do so only once they are ready to be
 * stopped, which keeps the stop tests free of races.
 */
#include <utilities/processes/d_process_runner.h>
#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using StationTest::EnvironmentGuard;
using StationTest::LogCapture;
using StationTest::TemporaryStation;

// Lets the enum travel through QVariant, which addColumn and QFETCH need for the status columns.
Q_DECLARE_METATYPE(DProcessResult::Status)

namespace {

// Everything an asynchronous run reports, in the order it came.
struct Recorder
{
    // The connections have no context object and capture this, so they last as long as the runner.
    // The recorder must stay at its address, and the runner must not emit once the recorder is
    // gone.
    explicit Recorder(DProcessRunner *runner)
        : m_runner(runner)
    {
        QObject::connect(runner, &DProcessRunner::standardOutputLine,
            [this](const QByteArray &line) { events << QStringLiteral("line:") + QString::fromUtf8(line); });
        // The end goes into the same list as the lines, so one comparison of events also shows
        // that no line came after it.
        QObject::connect(runner, &DProcessRunner::finished, [this](const DProcessResult &ended) {
            events << QStringLiteral("finished");
            result = ended;
            ++finishedCount;
        });
    }

    //! Starts \a program and waits until it says "armed", its signal handling in place.
    bool startArmed(const QString &program)
    {
        // A failed start returns false at once instead of waiting for a line that cannot come.
        // Without the wait, a stop could reach the shell before its trap is set, and TERM would
        // simply end it.
        return m_runner->start(program, {}) && waitForLine(QStringLiteral("armed"));
    }

    // Searches everything recorded so far, so a line that came before the call counts too. The
    // whole line must match.
    bool waitForLine(const QString &line, int timeoutMs = StationTest::c_eventuallyMs) const
    {
        return StationTest::waitUntil([&] { return events.contains(QStringLiteral("line:") + line); }, timeoutMs);
    }
    // The count is not reset between runs, so after a first end this returns true at once, even if
    // the same runner has been started again.
    bool waitForFinished(int timeoutMs = StationTest::c_eventuallyMs) const
    {
        return StationTest::waitUntil([this] { return finishedCount > 0; }, timeoutMs);
    }

    // Entries are "line:" plus the text, or "finished". An empty output line is therefore a bare
    // "line:".
    QStringList events;
    // Holds the latest end only; a further run on the same runner overwrites it.
    DProcessResult result;
    int finishedCount = 0;

private:
    DProcessRunner *m_runner;
};

// Signal 0 delivers nothing and only checks that the process is there. A dead child that has not
// been reaped still counts as existing, so false means it was collected as well. The pid must be
// positive: 0 would address the caller's own process group.
bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// The tests share one station folder, and some names are used by more than one of them:
// "fake-lines", "not-executable" and "empty-bin". Each test creates what it needs before using it,
// so that it does not depend on what ran earlier.
class TestDProcessRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void run_data();
    void run();
    void argumentsArriveVerbatim();
    void startFailure_data();
    void startFailure();
    void pathAtCallTime();
    void workingDirectoryAndEnvironment();
    void deadChildWithGrandchild();

    void streamLines();
    void asynchronousEnd_data();
    void asynchronousEnd();
    void asynchronousStartFailure();
    void waitForFinishedDeliversStartFailures();
    void stopEscalatesToKill();
    void stopCooperativeChild();
    void waitForFinishedCarriesOutStop();
    void secondStartRefused();
    void destructionKillsChild();
    void destructionFromALineSlot_data();
    void destructionFromALineSlot();

private:
    QString writeScript(const QString &name, const QByteArray &body) const;

    // Declared before m_path and so destroyed after it: the folder outlives the guard that puts it
    // on PATH.
    TemporaryStation m_station;
    QString m_bin;
    // The fake programs come first on PATH for the whole test case.
    std::unique_ptr<EnvironmentGuard> m_path;
};

// The body is shell code inside a C++ literal, so a backslash meant for the shell is doubled:
// 'out\\n' reaches printf as out\n.
QString TestDProcessRunner::writeScript(const QString &name, const QByteArray &body) const
{
    const QString path = m_station.writeFile(QStringLiteral("bin/") + name, "#!/bin/sh\n" + body + "\n");
    // The execute bits are what makes the file startable by name; the "not executable" row of
    // startFailure leaves this step out on purpose.
    QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    return path;
}

void TestDProcessRunner::initTestCase()
{
    m_bin = m_station.makeFolder(QStringLiteral("bin"));
    // The inherited PATH stays behind the bin folder because the scripts call sleep, which is a
    // program of its own.
    m_path = std::make_unique<EnvironmentGuard>("PATH", QFile::encodeName(m_bin) + ":" + qgetenv("PATH"));

    writeScript(QStringLiteral("fake-ok"), "printf 'out\\n'; printf 'err\\n' >&2; exit 0");
    // "partial" has no line end, which lets the streaming tests check that an unfinished last line
    // is still delivered.
    writeScript(QStringLiteral("fake-exit3"), "printf 'partial'; printf 'boom\\n' >&2; exit 3");
    // The shell kills itself, so the run ends by a signal that the runner did not send.
    writeScript(QStringLiteral("fake-crash"), "printf 'before\\n'; kill -9 $$");
    // With exec, sleep takes over the shell's process. A kill then hits the sleeper itself, and no
    // grandchild is left holding the output open.
    writeScript(QStringLiteral("fake-hang"), "printf 'armed\\n'; exec sleep 30");
    // printf repeats its format for each argument. A zero byte is a sure separator, since no
    // argument can contain one.
    writeScript(QStringLiteral("fake-args"), "printf '%s\\0' \"$@\"");
    // An ignored signal stays ignored across exec, so sleep is deaf to TERM as well. The trap
    // comes before "armed", so whoever has read that line can rely on it.
    writeScript(QStringLiteral("fake-deaf"), "trap '' TERM; printf 'armed\\n'; exec sleep 30");
}

void TestDProcessRunner::cleanupTestCase()
{
    m_path.reset();
}

void TestDProcessRunner::run_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<DProcessResult::Status>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QProcess::ExitStatus>("exitStatus");
    QTest::addColumn<QByteArray>("standardOutput");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("success") << "fake-ok" << 10000 << DProcessResult::Finished << 0 << QProcess::NormalExit
                             << QByteArray("out\n") << QByteArray("err\n") << "";
    QTest::newRow("exit code") << "fake-exit3" << 10000 << DProcessResult::Finished << 3 << QProcess::NormalExit
                               << QByteArray("partial") << QByteArray("boom\n") << "\"fake-exit3\" exited with code 3";
    // For a child ended by a signal the exit code is the signal number, here 9 for SIGKILL.
    QTest::newRow("crash") << "fake-crash" << 10000 << DProcessResult::Crashed << 9 << QProcess::CrashExit
                           << QByteArray("before\n") << QByteArray() << "\"fake-crash\" crashed";
    // Exit code and exit status equal those of the crash row; the status alone tells that the
    // runner did the killing. The limit must leave the script time to print "armed" first.
    QTest::newRow("time-out") << "fake-hang" << 1000 << DProcessResult::TimedOut << 9 << QProcess::CrashExit
                              << QByteArray("armed\n") << QByteArray()
                              << "\"fake-hang\" did not finish within 1000 ms and was killed";
}

void TestDProcessRunner::run()
{
    QFETCH(QString, program);
    QFETCH(int, timeoutMs);
    QFETCH(DProcessResult::Status, status);
    QFETCH(int, exitCode);
    QFETCH(QProcess::ExitStatus, exitStatus);
    QFETCH(QByteArray, standardOutput);
    QFETCH(QByteArray, standardError);
    QFETCH(QString, errorText);

    DProcessRunner runner;
    QElapsedTimer clock;
    clock.start();
    const DProcessResult result = runner.run(program, {}, timeoutMs);
    // For the time-out row the bound is 1000 + 5000 = 6000 ms, far below the 30 s the child would
    // sleep, so passing it means that the child was really cut short.
    QVERIFY2(clock.elapsed() < timeoutMs + 5000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(result.status, status);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.exitStatus, exitStatus);
    QCOMPARE(result.standardOutput, standardOutput);
    QCOMPARE(result.standardError, standardError);
    QCOMPARE(result.errorText, errorText);
    // The error text is empty exactly when the run succeeded, so one column serves both checks.
    QCOMPARE(result.succeeded(), errorText.isEmpty());
    QCOMPARE(result.timedOut(), status == DProcessResult::TimedOut);
    // Only a crash nobody here caused is a process error of a started run.
    QCOMPARE(result.processError, status == DProcessResult::Crashed ? QProcess::Crashed : QProcess::UnknownError);
    // The upper bound above would also accept a kill that comes too early; this one requires the
    // full limit to pass.
    if (status == DProcessResult::TimedOut)
        QVERIFY(clock.elapsed() >= timeoutMs);
}

void TestDProcessRunner::argumentsArriveVerbatim()
{
    // Each of these would change if a shell or a joined command line came between: "$HOME" would
    // be expanded, "*" would turn into file names and "two words" would split.
    const QStringList arguments { QStringLiteral("two words"), QStringLiteral("\"double\""), QStringLiteral("'single'"),
        QStringLiteral("$HOME"), QStringLiteral("a;b && c | d"), QStringLiteral("`id` $(id)"), QStringLiteral("*"),
        QString(), QStringLiteral("back\\slash"), QStringLiteral("new\nline"), QStringLiteral("ünïcødé") };
    const DProcessResult result = DProcessRunner().run(QStringLiteral("fake-args"), arguments, 10000);
    QVERIFY2(result.succeeded(), qPrintable(result.errorText));

    // Each argument comes back terminated by a zero byte.
    QStringList received;
    // Eleven arguments bring eleven zero bytes, and splitting at them gives twelve parts, the last
    // one empty.
    const QList<QByteArray> parts = result.standardOutput.split('\0');
    for (const QByteArray &part : parts)
        received << QString::fromUtf8(part);
    // Removes the empty part behind the last terminator while checking it, so this must come
    // before the lists are compared.
    QCOMPARE(received.takeLast(), QString());
    QCOMPARE(received, arguments);
}

void TestDProcessRunner::startFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("errorText");

    const QString empty = m_station.makeFolder(QStringLiteral("empty-bin"));
    const QString notExecutable = m_station.writeFile(QStringLiteral("not-executable"), "#!/bin/sh\nexit 0\n");
    // "fake-ok" does exist in the shared bin folder, but the row's PATH replaces the whole value,
    // so it must not be found.
    QTest::newRow("empty folder on PATH")
        << "fake-ok" << empty << QStringLiteral("Failed to start \"fake-ok\": not found on PATH \"%1\"").arg(empty);
    // Even sh must not be found: an empty PATH is not to be replaced by some default search path.
    QTest::newRow("no PATH") << "sh"
                             << ""
                             << "Failed to start \"sh\": not found on PATH \"\"";
    // The expected text stops after the colon because the reason that follows comes from the
    // system; startFailure checks that there is one.
    QTest::newRow("not executable") << notExecutable << m_bin
                                    << QStringLiteral("Failed to start \"%1\": ").arg(notExecutable);
    QTest::newRow("missing path")
        << m_station.filePath(QStringLiteral("missing/tool")) << m_bin
        << QStringLiteral("Failed to start \"%1\": ").arg(m_station.filePath(QStringLiteral("missing/tool")));
}

void TestDProcessRunner::startFailure()
{
    QFETCH(QString, program);
    QFETCH(QString, path);
    QFETCH(QString, errorText);

    EnvironmentGuard guard("PATH", QFile::encodeName(path));
    const DProcessResult result = DProcessRunner().run(program, {}, 10000);
    QCOMPARE(result.status, DProcessResult::FailedToStart);
    QCOMPARE(result.processError, QProcess::FailedToStart);
    QVERIFY(!result.succeeded());
    // A found program that cannot be executed gets the system's reason.
    QVERIFY2(result.errorText.startsWith(errorText), qPrintable(result.errorText));
    // An expected text that ends with a quote, such as not found on PATH "", is already complete.
    // One that ends with ": " needs something after it, so the actual text must be longer.
    QVERIFY2(result.errorText.size() > errorText.size() || errorText.endsWith(QLatin1Char('"')),
        qPrintable(result.errorText));
}

// One runner makes all four runs, so a program path remembered from an earlier run would show up
// as the wrong output.
void TestDProcessRunner::pathAtCallTime()
{
    const QString other = m_station.makeFolder(QStringLiteral("other-bin"));
    const QString tool = m_station.writeFile(QStringLiteral("other-bin/fake-ok"), "#!/bin/sh\nprintf 'other\\n'\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);

    DProcessRunner runner;
    QCOMPARE(runner.run(QStringLiteral("fake-ok"), {}).standardOutput, QByteArray("out\n"));
    {
        EnvironmentGuard guard("PATH", QFile::encodeName(other) + ":" + qgetenv("PATH"));
        QCOMPARE(runner.run(QStringLiteral("fake-ok"), {}).standardOutput, QByteArray("other\n"));
    }
    // The guard's scope has ended, so the first program must be found again.
    QCOMPARE(runner.run(QStringLiteral("fake-ok"), {}).standardOutput, QByteArray("out\n"));

    // A PATH of the child's own environment is the one searched.
    QProcessEnvironment environment;
    // The child gets this one folder as its PATH. That is enough, because the script names its
    // interpreter by full path and uses only the shell's own printf.
    environment.insert(QStringLiteral("PATH"), other);
    runner.setExtraEnvironment(environment);
    QCOMPARE(runner.run(QStringLiteral("fake-ok"), {}).standardOutput, QByteArray("other\n"));
}

void TestDProcessRunner::workingDirectoryAndEnvironment()
{
    // Prints the folder on the first line, then value and home divided by "|", so one comparison
    // covers all three.
    writeScript(QStringLiteral("fake-env"), "pwd; printf '%s|%s\\n' \"$STATION_VALUE\" \"$HOME\"");
    const QString folder = m_station.makeFolder(QStringLiteral("work folder"));

    DProcessRunner runner;
    runner.setWorkingDirectory(folder);
    QProcessEnvironment environment;
    // The space, the semicolon and the dollar sign would be altered if a shell evaluated the value
    // on its way to the child.
    environment.insert(QStringLiteral("STATION_VALUE"), QStringLiteral("a b;$c"));
    runner.setExtraEnvironment(environment);
    QCOMPARE(runner.workingDirectory(), folder);
    QCOMPARE(runner.extraEnvironment().value(QStringLiteral("STATION_VALUE")), QStringLiteral("a b;$c"));

    const DProcessResult result = runner.run(QStringLiteral("fake-env"), {});
    QVERIFY2(result.succeeded(), qPrintable(result.errorText));
    // The rest of the station's environment is inherited.
    QCOMPARE(QString::fromUtf8(result.standardOutput),
        folder + QStringLiteral("\na b;$c|") + qEnvironmentVariable("HOME") + QLatin1Char('\n'));
}

void TestDProcessRunner::deadChildWithGrandchild()
{
    // The child is gone while a grandchild still holds its output open.
    const QString pidFile = m_station.filePath(QStringLiteral("grandchild.pid"));
    // The background sleep inherits the output pipe and keeps it open for up to 30 s after the
    // shell has exited with 5. Its pid goes into the file named by the first argument, so that the
    // test can end it.
    writeScript(QStringLiteral("fake-orphan"), "sleep 30 & echo $! > \"$1\"; printf 'done\\n'; exit 5");

    // The pid must be above 0: an empty or unreadable file gives 0, and kill would then signal the
    // test's own process group. Removing the file keeps the second run from reading the pid of the
    // first.
    const auto killGrandchild = [&pidFile] {
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 pid = file.readAll().trimmed().toLongLong();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        file.remove();
    };

    QElapsedTimer clock;
    clock.start();
    const DProcessResult result = DProcessRunner().run(QStringLiteral("fake-orphan"), { pidFile }, 20000);
    // Comes before the checks, because a failing check leaves the function and the sleep would go
    // on running.
    killGrandchild();
    // A runner that waits for the output to close would need the 20 s limit or the full 30 s of
    // the sleep, so 10 s tells the cases apart.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.status, DProcessResult::Finished);
    QCOMPARE(result.exitCode, 5);
    QCOMPARE(result.standardOutput, QByteArray("done\n"));

    DProcessRunner runner;
    Recorder recorder(&runner);
    clock.restart();
    QVERIFY(runner.start(QStringLiteral("fake-orphan"), { pidFile }));
    // The outcome is kept rather than checked here, so that the grandchild is killed in either
    // case.
    const bool ended = recorder.waitForFinished(10000);
    killGrandchild();
    QVERIFY(ended);
    QCOMPARE(recorder.result.exitCode, 5);
    QCOMPARE(recorder.events, QStringList({ "line:done", "finished" }));
}

void TestDProcessRunner::streamLines()
{
    // The script stops at read until something is written to the fifo, so the test decides when
    // the second half of the output comes. The first half covers a plain line, one ended by "\r\n"
    // and an empty one.
    writeScript(QStringLiteral("fake-lines"),
        "printf 'one\\n'; printf 'two\\r\\n\\n'; printf 'warn\\n' >&2; read -r go < \"$1\"; "
        "printf 'three\\nlast without end'; printf 'more\\n' >&2");
    const QString fifo = m_station.filePath(QStringLiteral("go.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    DProcessRunner runner;
    Recorder recorder(&runner);
    QList<QByteArray> unterminated;
    // lineTerminated() is asked inside the slot, where it refers to the line being delivered.
    connect(&runner, &DProcessRunner::standardOutputLine, &runner, [&](const QByteArray &line) {
        if (!runner.lineTerminated())
            unterminated << line;
    });
    QVERIFY(runner.start(QStringLiteral("fake-lines"), { fifo }, 20000));
    QVERIFY(runner.isRunning());
    QVERIFY(runner.processId() > 0);

    // Lines arrive while the child still runs.
    QVERIFY(StationTest::waitUntil([&] { return recorder.events.size() == 3; }, StationTest::c_eventuallyMs));
    // The carriage return is gone from "two", and the empty line is reported as well.
    QCOMPARE(recorder.events, QStringList({ "line:one", "line:two", "line:" }));
    QVERIFY(runner.isRunning());

    QFile go(fifo);
    // Opening a fifo for writing blocks until a reader has it open. The script has printed its
    // first three lines by now and goes on to open it.
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.write("go\n");
    go.close();

    QVERIFY(recorder.waitForFinished());
    QCOMPARE(recorder.events,
        QStringList({ "line:one", "line:two", "line:", "line:three", "line:last without end", "finished" }));
    // Of the five lines only the last lacks its line end.
    QCOMPARE(unterminated, QList<QByteArray>({ "last without end" }));
    QCOMPARE(recorder.finishedCount, 1);
    QVERIFY(!runner.isRunning());
    QCOMPARE(runner.processId(), 0);
    QVERIFY2(recorder.result.succeeded(), qPrintable(recorder.result.errorText));
    // Streamed output is handed out line by line and not kept in the result, while error output is
    // collected over the whole run, before and after the pause.
    QCOMPARE(recorder.result.standardOutput, QByteArray());
    QCOMPARE(recorder.result.standardError, QByteArray("warn\nmore\n"));
}

void TestDProcessRunner::asynchronousEnd_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<DProcessResult::Status>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("standardError");

    // A limit of -1 means none. The unfinished "partial" must still come as a line, and before the
    // end.
    QTest::newRow("exit code") << "fake-exit3" << -1 << DProcessResult::Finished << 3
                               << QStringList({ "line:partial", "finished" }) << QByteArray("boom\n");
    QTest::newRow("crash") << "fake-crash" << -1 << DProcessResult::Crashed << 9
                           << QStringList({ "line:before", "finished" }) << QByteArray();
    QTest::newRow("time-out") << "fake-hang" << 1000 << DProcessResult::TimedOut << 9
                              << QStringList({ "line:armed", "finished" }) << QByteArray();
}

void TestDProcessRunner::asynchronousEnd()
{
    QFETCH(QString, program);
    QFETCH(int, timeoutMs);
    QFETCH(DProcessResult::Status, status);
    QFETCH(int, exitCode);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, standardError);

    DProcessRunner runner;
    Recorder recorder(&runner);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runner.start(program, {}, timeoutMs));
    QVERIFY(recorder.waitForFinished());
    if (timeoutMs > 0)
        QVERIFY(clock.elapsed() >= timeoutMs);

    QCOMPARE(recorder.result.status, status);
    QCOMPARE(recorder.result.exitCode, exitCode);
    QCOMPARE(recorder.result.standardError, standardError);
    QCOMPARE(recorder.events, events);
    // Every row ends in some failure, so each needs an error text, and that text must name the
    // program in quotes.
    QVERIFY(!recorder.result.errorText.isEmpty());
    QVERIFY(recorder.result.errorText.contains(QStringLiteral("\"%1\"").arg(program)));
}

void TestDProcessRunner::asynchronousStartFailure()
{
    EnvironmentGuard guard("PATH", QFile::encodeName(m_station.makeFolder(QStringLiteral("empty-bin"))));
    DProcessRunner runner;
    Recorder recorder(&runner);
    QVERIFY(!runner.start(QStringLiteral("python3"), { QStringLiteral("-c"), QStringLiteral("pass") }));
    QVERIFY(!runner.isRunning());
    // Told from the event loop, never from inside start().
    QCOMPARE(recorder.finishedCount, 0);
    QVERIFY(recorder.waitForFinished());
    QCOMPARE(recorder.result.status, DProcessResult::FailedToStart);
    QCOMPARE(recorder.result.processError, QProcess::FailedToStart);
    QVERIFY2(recorder.result.errorText.startsWith(QStringLiteral("Failed to start \"python3\": not found on PATH")),
        qPrintable(recorder.result.errorText));
    // Gives a second report, if one were queued, the chance to arrive before the count is checked
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.finishedCount, 1);
}

// A thread that waits inside a slot gets a failed start's result from the
// wait, in the order of the starts, and never a second time from the loop.
void TestDProcessRunner::waitForFinishedDeliversStartFailures()
{
    const QString notExecutable = m_station.writeFile(QStringLiteral("not-executable"), "#!/bin/sh\nexit 0\n");
    DProcessRunner runner;
    QList<DProcessResult> results;
    // A Recorder would keep only the last result, and this test needs both in order.
    connect(&runner, &DProcessRunner::finished, this, [&results](const DProcessResult &ended) { results << ended; });

    QVERIFY(!runner.start(QStringLiteral("no-such-program"), {}));
    // The first failure has not been reported yet, so two results are now pending. The two starts
    // fail for different reasons, which makes their order visible in the error texts.
    QVERIFY(!runner.start(notExecutable, {}));
    QVERIFY(results.isEmpty());
    // A wait of 0 ms is enough: there is no child to wait for, and the pending results are
    // delivered within the call.
    QVERIFY(runner.waitForFinished(0));
    QCOMPARE(results.size(), 2);
    QVERIFY2(results.at(0).errorText.startsWith(QStringLiteral("Failed to start \"no-such-program\"")),
        qPrintable(results.at(0).errorText));
    QVERIFY2(results.at(1).errorText.startsWith(QStringLiteral("Failed to start \"%1\"").arg(notExecutable)),
        qPrintable(results.at(1).errorText));
    for (const DProcessResult &result : qAsConst(results)) {
        QCOMPARE(result.status, DProcessResult::FailedToStart);
        QCOMPARE(result.processError, QProcess::FailedToStart);
    }

    // Sends whatever is still queued, so a result that the wait had delivered but left in the
    // queue would now appear as a third.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(results.size(), 2);
}

void TestDProcessRunner::stopEscalatesToKill()
{
    DProcessRunner runner;
    Recorder recorder(&runner);
    QVERIFY(recorder.startArmed(QStringLiteral("fake-deaf")));

    QElapsedTimer clock;
    clock.start();
    runner.stop();
    QVERIFY(runner.isRunning()); // the termination request is ignored
    // The grace period has to run out before the kill, so the wait must be longer than that.
    QVERIFY(recorder.waitForFinished(DProcessRunner::DefaultGraceMs + 3000));
    // The 50 ms leave room for a timer that fires slightly early.
    QVERIFY2(clock.elapsed() >= DProcessRunner::DefaultGraceMs - 50, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(recorder.result.status, DProcessResult::Stopped);
    QCOMPARE(recorder.result.exitStatus, QProcess::CrashExit);
    // 9 is SIGKILL; 15 would mean that the termination request had ended the child after all.
    QCOMPARE(recorder.result.exitCode, 9);
    QCOMPARE(recorder.result.errorText, QStringLiteral("\"fake-deaf\" was stopped"));
    QVERIFY(!recorder.result.succeeded());
}

void TestDProcessRunner::stopCooperativeChild()
{
    // A shell runs a trap only after its current foreground command has ended, so the naps are
    // kept at 0.05 s for a quick answer.
    writeScript(QStringLiteral("fake-polite"),
        "trap 'printf \"bye\\n\"; exit 0' TERM; printf 'armed\\n'; "
        "while :; do sleep 0.05; done");
    DProcessRunner runner;
    Recorder recorder(&runner);
    QVERIFY(recorder.startArmed(QStringLiteral("fake-polite")));

    QElapsedTimer clock;
    clock.start();
    runner.stop(20000);
    // The wait is half the grace period of 20 s, so an end within it came from the child itself
    // and not from the kill.
    QVERIFY(recorder.waitForFinished(10000));
    QVERIFY(clock.elapsed() < 10000);
    // Asked to stop, it is a stop even though the child exits with 0.
    QCOMPARE(recorder.result.status, DProcessResult::Stopped);
    QCOMPARE(recorder.result.exitStatus, QProcess::NormalExit);
    QCOMPARE(recorder.result.exitCode, 0);
    // What the child prints in answer to the request still arrives, and ahead of the end.
    QCOMPARE(recorder.events, QStringList({ "line:armed", "line:bye", "finished" }));
    QVERIFY(!recorder.result.succeeded());
}

void TestDProcessRunner::waitForFinishedCarriesOutStop()
{
    DProcessRunner runner;
    Recorder recorder(&runner);
    QVERIFY(recorder.startArmed(QStringLiteral("fake-deaf")));

    // No event loop runs from here on: the kill must come from the wait itself.
    QElapsedTimer clock;
    clock.start();
    runner.stop(300);
    QVERIFY(runner.waitForFinished(5000));
    // The kill must not come before the 300 ms of grace, give or take 50, and must not be put off
    // until the wait's own 5000 ms are over.
    QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // The end was reported from inside the wait, as no event loop has turned since.
    QCOMPARE(recorder.finishedCount, 1);
    QCOMPARE(recorder.result.status, DProcessResult::Stopped);
    QVERIFY(!runner.isRunning());
    // With nothing running, the wait succeeds at once.
    QVERIFY(runner.waitForFinished(0));

    // A time-out is carried out by the wait as well; a short wait gives up first.
    QVERIFY(runner.start(QStringLiteral("fake-hang"), {}, 400));
    // 50 ms is less than the limit of 400 ms, so this wait returns false and leaves the child
    // running for the next one.
    QVERIFY(!runner.waitForFinished(50));
    QVERIFY(runner.waitForFinished(5000));
    // The recorder now holds the result of the second run, which has replaced that of the stop.
    QCOMPARE(recorder.result.status, DProcessResult::TimedOut);
}

void TestDProcessRunner::secondStartRefused()
{
    DProcessRunner runner;
    Recorder recorder(&runner);
    QVERIFY(runner.start(QStringLiteral("fake-hang"), {}));
    const qint64 pid = runner.processId();

    // Set up after the first start, so that just the messages of the refused one are counted.
    LogCapture capture;
    QVERIFY(!runner.start(QStringLiteral("fake-ok"), {}));
    QCOMPARE(capture.count(QStringLiteral("ERROR: cannot start")), 1);
    // The refused start must leave the running child in place.
    QCOMPARE(runner.processId(), pid);

    runner.stop(0);
    QVERIFY(recorder.waitForFinished());
    // Unlike a failed start, a refused one reports no end; the single one belongs to the first
    // child.
    QCOMPARE(recorder.finishedCount, 1);
    QCOMPARE(recorder.result.status, DProcessResult::Stopped);
}

void TestDProcessRunner::destructionKillsChild()
{
    auto runner = std::make_unique<DProcessRunner>();
    // Outlives the runner on purpose, to catch a late signal. After the reset its runner pointer
    // dangles, so only what it has recorded may be read.
    Recorder recorder(runner.get());
    QVERIFY(runner->start(QStringLiteral("fake-hang"), {}));
    const qint64 pid = runner->processId();
    QVERIFY(processExists(pid));

    QElapsedTimer clock;
    clock.start();
    runner.reset();
    QVERIFY(clock.elapsed() < 5000);
    // Holds only if the destructor waited until the child was dead and reaped, not if it merely
    // sent the signal.
    QVERIFY(!processExists(pid));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.finishedCount, 0);
}

void TestDProcessRunner::destructionFromALineSlot_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("lastLine");

    // Several lines arrive in one read, so more are pending when the
    // receiver destroys the runner at the first.
    QTest::newRow("child still running") << QByteArray("printf 'one\\ntwo\\nthree\\n'; exec sleep 30")
                                         << QByteArray("one");
    // The last line comes without line end, from the end of the run.
    QTest::newRow("last line at the end") << QByteArray("printf 'tail'") << QByteArray("tail");
}

void TestDProcessRunner::destructionFromALineSlot()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, lastLine);
    writeScript(QStringLiteral("fake-lines"), script);

    // The QPointer turns null when the slot deletes the runner, which is how the test sees that
    // the deletion took place.
    QPointer<DProcessRunner> runner = new DProcessRunner;
    QList<QByteArray> lines;
    int finishedCount = 0;
    connect(runner, &DProcessRunner::finished, this, [&finishedCount] { ++finishedCount; });
    // The runner is deleted while it is still emitting this very signal, so it must not touch its
    // own members once the emission returns.
    connect(runner, &DProcessRunner::standardOutputLine, this, [&](const QByteArray &line) {
        lines << line;
        if (line == lastLine)
            delete runner.data();
    });
    QVERIFY(runner->start(QStringLiteral("fake-lines"), {}));
    // Read right after the start, because the runner may be gone as soon as the event loop turns.
    const qint64 pid = runner->processId();

    QTRY_VERIFY_WITH_TIMEOUT(runner.isNull(), StationTest::c_eventuallyMs);
    QCOMPARE(lines.last(), lastLine);
    // "two" came from the same printf as "one" and was pending when the runner was deleted; it
    // must be dropped, not delivered.
    QVERIFY(!lines.contains("two"));
    // The process deletes itself once its signal has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!processExists(pid));
    // In the second row the child had already ended by itself, yet a destroyed runner must not
    // report that end either.
    QCOMPARE(finishedCount, 0);
}

// The tests need an event loop for processes and queued signals, but no display.
QTEST_GUILESS_MAIN(TestDProcessRunner)
#include "tst_d_process_runner.moc"
