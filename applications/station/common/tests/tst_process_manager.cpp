// The command helper against real short programs (sh, printf, od, sleep).
// Every wait is on the helper's own signals or on the state it reports.
#include <station/common/process_manager.h>

#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using StationTest::c_eventuallyMs;
using StationTest::LogCapture;

namespace {

// Everything a manager said, in order.
struct Recorder
{
    // The spies see what is emitted from now on, so a recorder has to be made before the command
    // is started.
    explicit Recorder(ProcessManager &manager)
        : outputs(&manager, &ProcessManager::processReturn)
        , ends(&manager, &ProcessManager::processEnded)
    {
    }

    // A program's output may arrive in any number of deliveries, so tests compare the joined text
    // and not single signals.
    QString joinedOutput() const
    {
        QString text;
        for (const QList<QVariant> &arguments : outputs)
            text += arguments.first().toString();
        return text;
    }

    QSignalSpy outputs;
    // One entry for each command that ended, with its exit code as the first argument.
    QSignalSpy ends;
};

} // namespace

// Every test makes its own manager, and most add a Recorder before starting a command. The folder
// of programs is shared, filled once in initTestCase() and left unchanged by the tests.
class TestProcessManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputAndExitCode_data();
    void outputAndExitCode();
    void argumentsReachTheProgramAsTheyAre();
    void inputIsLatin1WithoutLineEnd();
    void characterSplitBetweenDeliveries();
    void emptyCommandLeavesTheStateAsItWas();
    void stopProcess();
    void earlierCommandKeepsReporting();
    void commandThatCannotStart();
    void nameOffThePathRunsNothing();
    void destructionKillsWithoutSignals();

private:
    // A folder for the test's own programs, with a blank in its name.
    QTemporaryDir m_programs;
};

void TestProcessManager::initTestCase()
{
    QVERIFY(m_programs.isValid());
    QVERIFY(QDir(m_programs.path()).mkdir(QStringLiteral("with blank")));
    QFile program(m_programs.filePath(QStringLiteral("with blank/speak")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    QVERIFY(program.write("#!/bin/sh\nprintf spoken\n") > 0);
    // Closing writes the buffered script to disk; Linux also refuses to run a file that is still
    // open for writing.
    program.close();
    // A new file has no execute permission, and without it the row that runs this script could not
    // start it.
    QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
}

void TestProcessManager::outputAndExitCode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");

    // The program writes three bytes, an a, a zero and a b, and the text ends before the zero.
    QTest::newRow("cut at the zero byte") << "sh" << QStringList { "-c", R"(printf 'a\0b')" } << "a" << 0;
    QTest::newRow("zero byte first") << "sh" << QStringList { "-c", R"(printf '\0b')" } << "" << 0;
    QTest::newRow("UTF-8") << "printf" << QStringList { "%s", "Schraube gelöst" } << "Schraube gelöst" << 0;
    // Output written before a failing exit is still delivered, and the code 3 arrives unchanged.
    QTest::newRow("exit code") << "sh" << QStringList { "-c", "printf partial; exit 3" } << "partial" << 3;
    // The word sent to standard error must not be mixed into the text that processReturn carries.
    QTest::newRow("standard error is not output")
        << "sh" << QStringList { "-c", "echo oops >&2; printf out" } << "out" << 0;
    // The command is the program's name or path as it stands, also without arguments.
    QTest::newRow("path with a blank, no arguments")
        << m_programs.filePath(QStringLiteral("with blank/speak")) << QStringList() << "spoken" << 0;
}

void TestProcessManager::outputAndExitCode()
{
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, exitCode);

    ProcessManager manager;
    Recorder recorder(manager);
    manager.runProcess(command, arguments);
    // Waiting runs the event loop, which the manager needs to hear from its child process; the
    // time limit turns a lost signal into a failure instead of a hang.
    QVERIFY(recorder.ends.wait(c_eventuallyMs));

    // The joined text fits the row with no output as well, whether or not an empty delivery was
    // signalled.
    QCOMPARE(recorder.joinedOutput(), output);
    QCOMPARE(recorder.ends.count(), 1);
    QCOMPARE(recorder.ends.first().first().toInt(), exitCode);
    QVERIFY(!manager.isRunning());
}

void TestProcessManager::argumentsReachTheProgramAsTheyAre()
{
    // No shell between: "$", ";", quotes and blanks are plain characters.
    ProcessManager manager;
    Recorder recorder(manager);
    // A shell would replace the variable, run the second command and drop the quotes. The
    // comparison with this same text fails if any of that happens.
    const QString hostile = QStringLiteral("$HOME; echo injected 'x' \"y\" `id`");
    manager.runProcess(QStringLiteral("printf"), { QStringLiteral("%s"), hostile });
    QVERIFY(recorder.ends.wait(c_eventuallyMs));
    QCOMPARE(recorder.joinedOutput(), hostile);
}

void TestProcessManager::inputIsLatin1WithoutLineEnd()
{
    ProcessManager manager;
    Recorder recorder(manager);
    // Three bytes of input, shown as hexadecimal once they are all there.
    manager.runProcess(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("head -c 3 | od -An -tx1") });
    // Sent right after the start, without waiting for the child. In Latin-1 the accented letter is
    // the single byte e9; in UTF-8 it would be c3 a9, and the three bytes read would be c3 a9 21.
    manager.writeInProcess(QStringLiteral("é!"));
    // An added line end after the first write would take the third place, and the result would be
    // e9 21 0a.
    manager.writeInProcess(QStringLiteral("x"));
    QVERIFY(recorder.ends.wait(c_eventuallyMs));
    // od puts blanks before each byte and a line end after the last, which simplified() reduces to
    // single blanks.
    QCOMPARE(recorder.joinedOutput().simplified(), QStringLiteral("e9 21 78"));
}

void TestProcessManager::characterSplitBetweenDeliveries()
{
    // The child writes the first byte of "é", then waits for us before the second.
    ProcessManager manager;
    Recorder recorder(manager);
    manager.runProcess(
        QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral(R"(printf '\303'; read go; printf '\251')") });
    // Octal 303 and 251 are the bytes c3 and a9, together one letter in UTF-8. Waiting for a first
    // delivery proves that the manager received the first byte alone, so it has to keep it until
    // the second one comes.
    QVERIFY(recorder.outputs.wait(c_eventuallyMs));
    // The shell's read returns at a line end, so the text needs one; writeInProcess() adds none.
    manager.writeInProcess(QStringLiteral("go\n"));
    QVERIFY(recorder.ends.wait(c_eventuallyMs));
    QCOMPARE(recorder.joinedOutput(), QStringLiteral("é"));
}

void TestProcessManager::emptyCommandLeavesTheStateAsItWas()
{
    ProcessManager manager;
    Recorder recorder(manager);

    manager.runProcess(QString(), {});
    // A command of blanks alone counts as empty, just like a null one.
    manager.runProcess(QStringLiteral("   "), {});
    QVERIFY(!manager.isRunning());

    manager.runProcess(QStringLiteral("sleep"), { QStringLiteral("30") });
    QVERIFY(manager.isRunning());
    // Arguments do not make up for an empty command: the call is ignored and the running one stays
    // current.
    manager.runProcess(QString(), { QStringLiteral("ignored") });
    QVERIFY(manager.isRunning());

    // The sleep is still the current command: stopping ends it.
    manager.stopProcess();
    QVERIFY(recorder.ends.wait(c_eventuallyMs));
    // One end for the sleep and none for the three empty commands.
    QCOMPARE(recorder.ends.count(), 1);
    QVERIFY(recorder.outputs.isEmpty());
}

void TestProcessManager::stopProcess()
{
    ProcessManager manager;
    Recorder recorder(manager);

    manager.stopProcess(); // nothing runs: nothing happens
    QVERIFY(!manager.isRunning());

    manager.runProcess(QStringLiteral("sleep"), { QStringLiteral("30") });
    QVERIFY(manager.isRunning());
    manager.stopProcess();
    // The manager stops counting the command as running at once, while processEnded follows later
    // from the event loop.
    QVERIFY(!manager.isRunning());
    QVERIFY(recorder.ends.wait(c_eventuallyMs));
    QCOMPARE(recorder.ends.count(), 1);

    manager.stopProcess();
    // Neither a second stop nor input without a running command may do anything. The short turn of
    // the event loop gives a wrongly queued signal the chance to arrive before the count is
    // checked.
    manager.writeInProcess(QStringLiteral("nobody listens"));
    QTest::qWait(0);
    QCOMPARE(recorder.ends.count(), 1);
}

void TestProcessManager::earlierCommandKeepsReporting()
{
    StationTest::TemporaryStation station;
    const QString fifo = station.filePath(QStringLiteral("gate"));
    // Opening a FIFO for reading blocks until another process opens it for writing, and this holds
    // the first command back without any timing.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    ProcessManager manager;
    Recorder recorder(manager);
    // The first command speaks only after the second has opened the gate,
    // so its output comes while the second is the current command.
    manager.runProcess(
        QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\" >/dev/null; printf first"), fifo });
    // The argument after the script becomes $0, here the path of the FIFO. Opening it for writing
    // and closing it again lets cat in the first command reach the end of its input and the script
    // go on.
    manager.runProcess(
        QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("printf second; : >\"$0\""), fifo });

    QVERIFY(StationTest::waitUntil([&recorder] { return recorder.ends.count() == 2; }));
    QStringList outputs;
    for (const QList<QVariant> &arguments : recorder.outputs)
        outputs << arguments.first().toString();
    // Nothing fixes which of the two outputs is delivered first, so they are compared sorted.
    outputs.sort();
    QCOMPARE(outputs, QStringList({ "first", "second" }));
}

void TestProcessManager::commandThatCannotStart()
{
    LogCapture log;
    ProcessManager manager;
    Recorder recorder(manager);
    QSignalSpy failed(&manager, &ProcessManager::processFailedToStart);
    manager.runProcess(QStringLiteral("/nonexistent/station-command"), { QStringLiteral("x") });

    // The failure may be signalled during runProcess() itself, in which case wait() would look for
    // a second signal and time out; the count is therefore checked first.
    QVERIFY(failed.count() == 1 || failed.wait(c_eventuallyMs));
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("/nonexistent/station-command: ")));
    QVERIFY(StationTest::waitUntil([&log] { return log.contains(QStringLiteral("cannot start the command")); }));
    QVERIFY(log.contains(QStringLiteral("/nonexistent/station-command")));
    QVERIFY(!manager.isRunning());
    QTest::qWait(0);
    QVERIFY(recorder.outputs.isEmpty());
    // A command that did not start has not ended either: it is reported through
    // processFailedToStart alone.
    QVERIFY(recorder.ends.isEmpty());
}

void TestProcessManager::nameOffThePathRunsNothing()
{
    // A program of that name sits in the current folder, not on the PATH:
    // it must not run, and nothing may be started in its place.
    StationTest::TemporaryStation station;
    const QString marker = station.filePath(QStringLiteral("ran"));
    QFile program(station.filePath(QStringLiteral("station-probe")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    // If the script ran, it would create the marker file, which stays as proof even after the
    // process is gone.
    QVERIFY(program.write(QByteArray("#!/bin/sh\n: >\"") + QFile::encodeName(marker) + "\"\n") > 0);
    program.close();
    QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(station.path()));

    LogCapture log;
    ProcessManager manager;
    Recorder recorder(manager);
    QSignalSpy failed(&manager, &ProcessManager::processFailedToStart);
    manager.runProcess(QStringLiteral("station-probe"), { QStringLiteral("-v") });
    // The results are kept in variables and checked later, because a failing check returns at once
    // and would leave the whole test program in the temporary folder.
    const bool runningAfterStart = manager.isRunning();
    const bool told = failed.wait(c_eventuallyMs);
    QVERIFY(QDir::setCurrent(previousFolder));

    QVERIFY(!runningAfterStart);
    QVERIFY(told);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("station-probe: ")));
    QVERIFY(log.contains(QStringLiteral("cannot start the command")));
    QVERIFY(!QFile::exists(marker));
    QVERIFY(recorder.ends.isEmpty());
}

void TestProcessManager::destructionKillsWithoutSignals()
{
    LogCapture log;
    // Declared outside the block so that it can still be read after the manager is destroyed.
    int ends = 0;
    {
        ProcessManager manager;
        connect(&manager, &ProcessManager::processEnded, [&ends] { ++ends; });
        manager.runProcess(QStringLiteral("sleep"), { QStringLiteral("30") });
        QVERIFY(StationTest::waitUntil([&manager] { return manager.isRunning(); }));
    }
    QCOMPARE(ends, 0);
    // QProcess prints this warning when it is destroyed with its program still running, so its
    // absence shows that the sleep was ended first.
    QVERIFY(!log.contains(QStringLiteral("Destroyed while process")));
}

QTEST_GUILESS_MAIN(TestProcessManager)
#include "tst_process_manager.moc"
