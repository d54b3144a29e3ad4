/*
 * Checks that tracers attached to a QScxmlStateMachine cover its states, stay silent and let go of
 * the machine again. The tests build machines from one small chart, pass them to
 * traceStateMachineChanges and stopStateMachineTracing, and judge the result by
 * DStateTracer::liveCount, the captured log and the connections left on the machine. The live
 * count is shared by all tests of the process, so a test has to bring it back to zero before the
 * next one starts. The last test does the same work from eight threads at once.
 */
#include <utilities/logging/d_state_tracer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QBuffer>
#include <QPointer>
#include <QScxmlStateMachine>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using StationTest::LogCapture;

namespace {

// Two top-level states, two states nested in the second, and a final one.
const QByteArray c_walkChart
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<scxml xmlns=\"http://www.w3.org/2005/07/scxml\" version=\"1.0\" name=\"Walk\" initial=\"idle\">\n"
      "    <state id=\"idle\">\n"
      "        <transition event=\"go\" target=\"work\"/>\n"
      "    </state>\n"
      "    <state id=\"work\" initial=\"screw\">\n"
      "        <state id=\"screw\">\n"
      "            <transition event=\"next\" target=\"check\"/>\n"
      "        </state>\n"
      "        <state id=\"check\">\n"
      "            <transition event=\"done\" target=\"end\"/>\n"
      "        </state>\n"
      "    </state>\n"
      "    <final id=\"end\"/>\n"
      "</scxml>\n";
// Nested and final states count too: idle, work, screw, check and end. stateNames(false) lists the
// compound state "work" as well, which stateNames(true) would leave out.
const int c_walkStates = 5;

QSharedPointer<QScxmlStateMachine> makeMachine()
{
    QBuffer buffer;
    buffer.setData(c_walkChart);
    buffer.open(QIODevice::ReadOnly);
    // A chart with parse errors still yields a machine object, so a non-null pointer alone proves
    // nothing. The errors are checked and the caller gets null instead.
    QSharedPointer<QScxmlStateMachine> machine(QScxmlStateMachine::fromData(&buffer));
    if (machine && !machine->parseErrors().isEmpty())
        machine.reset();
    return machine;
}

// Ends every connection to the activity signals of the machine's states and
// returns the names of the states that had one. Tracers are the only ones
// connecting to the machines of these tests.
QStringList disconnectStates(QScxmlStateMachine &machine)
{
    QStringList connected;
    for (const QString &name : machine.stateNames(false)) {
        // The signals exist only at run time, one per state name, so the string that SIGNAL()
        // would build is put together here. For "idle" it is the code digit followed by
        // "idleChanged(bool)".
        const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + name.toUtf8() + "Changed(bool)";
        // The null receiver and slot match every connection of this signal, and disconnect()
        // returns true only if it ended one. Asking therefore destroys the answer: a second call
        // on the same machine finds nothing.
        if (QObject::disconnect(&machine, signal.constData(), nullptr, nullptr))
            connected << name;
    }
    return connected;
}

} // namespace

class TestStateTracer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nullMachineIsRefused();
    void oneTracerPerStateAndSilentWalk();
    void detachReleasesTheMachine();
    void detachEndsEveryConnection();
    void secondAttachReplacesTheTracers();
    void detachOfUnknownMachineDoesNothing();
    void concurrentAttachAndDetach();
};

void TestStateTracer::init()
{
    // Catches tracers left behind by the test before, which would spoil every count below.
    QCOMPARE(DStateTracer::liveCount(), 0);
}

void TestStateTracer::nullMachineIsRefused()
{
    LogCapture log;
    traceStateMachineChanges({});
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(log.lines().first().type, QtCriticalMsg);
    QCOMPARE(log.lines().first().message(), QStringLiteral("traceStateMachineChanges: machine is null"));
    QVERIFY(log.lines().first().items().contains(QStringLiteral("static")));
    QCOMPARE(DStateTracer::liveCount(), 0);
}

void TestStateTracer::oneTracerPerStateAndSilentWalk()
{
    const auto machine = makeMachine();
    QVERIFY(machine);
    QCOMPARE(machine->stateNames(false).size(), c_walkStates);

    // The capture starts before the attach, so a line logged while attaching would fail the test
    // as well.
    LogCapture log;
    traceStateMachineChanges(machine);
    QCOMPARE(DStateTracer::liveCount(), c_walkStates);

    QSignalSpy finished(machine.data(), &QScxmlStateMachine::finished);
    machine->start();
    // The machine moves on only while events are processed. Waiting for each state proves that
    // every step of the walk is really taken with the tracers attached.
    QTRY_VERIFY_WITH_TIMEOUT(machine->isActive(QStringLiteral("idle")), StationTest::c_eventuallyMs);
    machine->submitEvent(QStringLiteral("go"));
    QTRY_VERIFY_WITH_TIMEOUT(machine->isActive(QStringLiteral("screw")), StationTest::c_eventuallyMs);
    // "screw" lies inside "work", so both are active at once.
    QVERIFY(machine->isActive(QStringLiteral("work")));
    machine->submitEvent(QStringLiteral("next"));
    QTRY_VERIFY_WITH_TIMEOUT(machine->isActive(QStringLiteral("check")), StationTest::c_eventuallyMs);
    machine->submitEvent(QStringLiteral("done"));
    QVERIFY(finished.wait(StationTest::c_eventuallyMs));

    QCOMPARE(log.lines().size(), 0);

    stopStateMachineTracing(machine);
    QCOMPARE(DStateTracer::liveCount(), 0);
}

void TestStateTracer::detachReleasesTheMachine()
{
    auto machine = makeMachine();
    QVERIFY(machine);
    // Neither pointer keeps the machine alive: the guard turns null when the object dies, and the
    // weak pointer can still give back a strong one for the detach.
    const QPointer<QScxmlStateMachine> guard(machine.data());
    const QWeakPointer<QScxmlStateMachine> weak = machine;

    traceStateMachineChanges(machine);
    machine.reset();
    // The registry alone keeps an attached machine alive.
    QVERIFY(!guard.isNull());

    // The strong reference is a temporary that ends with this statement. Once the registry has let
    // go as well, the machine is gone by the next line.
    stopStateMachineTracing(weak.toStrongRef());
    QVERIFY(guard.isNull());
    QCOMPARE(DStateTracer::liveCount(), 0);
}

void TestStateTracer::detachEndsEveryConnection()
{
    const auto machine = makeMachine();
    // The control stays attached. Without it, an empty list for the first machine could also mean
    // that disconnectStates() finds no connection at all.
    const auto control = makeMachine();
    QVERIFY(machine && control);
    traceStateMachineChanges(machine);
    traceStateMachineChanges(control);

    stopStateMachineTracing(machine);
    QVERIFY(disconnectStates(*machine).isEmpty());
    // An attached machine shows the tracers' connections on every state.
    QCOMPARE(disconnectStates(*control), control->stateNames(false));
    // The connections are already cut by hand here, yet the detach still has to release the
    // tracers.
    stopStateMachineTracing(control);
    QCOMPARE(DStateTracer::liveCount(), 0);
}

void TestStateTracer::secondAttachReplacesTheTracers()
{
    auto machine = makeMachine();
    QVERIFY(machine);
    const QPointer<QScxmlStateMachine> guard(machine.data());

    LogCapture log;
    traceStateMachineChanges(machine);
    traceStateMachineChanges(machine);
    // Still 5 after two attaches, not 10.
    QCOMPARE(DStateTracer::liveCount(), c_walkStates);

    stopStateMachineTracing(machine);
    QCOMPARE(DStateTracer::liveCount(), 0);
    // No state reaches a tracer any more, not even through the entry and
    // exit connections, whose context is the machine.
    QVERIFY(disconnectStates(*machine).isEmpty());
    // Drops the last reference of the test. The machine would survive this if the double attach
    // had left a second one in the registry.
    machine.reset();
    QVERIFY(guard.isNull());
    QCOMPARE(log.lines().size(), 0);
}

void TestStateTracer::detachOfUnknownMachineDoesNothing()
{
    const auto traced = makeMachine();
    const auto other = makeMachine();
    QVERIFY(traced && other);
    traceStateMachineChanges(traced);

    LogCapture log;
    // Neither a machine that was never attached nor a null one may touch the tracers of the other
    // machine or log anything.
    stopStateMachineTracing(other);
    stopStateMachineTracing({});
    QCOMPARE(DStateTracer::liveCount(), c_walkStates);
    QCOMPARE(log.lines().size(), 0);

    stopStateMachineTracing(traced);
    QCOMPARE(DStateTracer::liveCount(), 0);
}

void TestStateTracer::concurrentAttachAndDetach()
{
    constexpr int threadCount = 8;
    constexpr int rounds = 1000;
    // The workers count in atomics, and the checks run on the test's thread once the workers have
    // ended.
    std::atomic<int> failures { 0 };
    std::atomic<int> machinesLeft { 0 };

    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([&failures, &machinesLeft, t] {
            // Each thread has a machine of its own, so what the threads contend for is the state
            // that the tracing functions share.
            auto machine = makeMachine();
            if (!machine) {
                ++failures;
                return;
            }
            const QPointer<QScxmlStateMachine> guard(machine.data());
            for (int i = 0; i < rounds; ++i) {
                traceStateMachineChanges(machine);
                // Every other thread also attaches twice in a row.
                if (t % 2)
                    traceStateMachineChanges(machine);
                stopStateMachineTracing(machine);
            }
            machine.reset();
            if (!guard.isNull())
                ++machinesLeft;
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        QVERIFY(thread->wait(20000));

    QCOMPARE(failures.load(), 0);
    QCOMPARE(machinesLeft.load(), 0);
    QCOMPARE(DStateTracer::liveCount(), 0);
}

QTEST_GUILESS_MAIN(TestStateTracer)
#include "tst_d_state_tracer.moc"
