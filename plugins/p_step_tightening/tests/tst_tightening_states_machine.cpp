// The step's chart on its own: which event sequences lead where, and which
// events a state drops.
#include <test_support/wait_helpers.h>
#include "tightening_states_machine.h"

#include <QSignalSpy>
#include <QTest>

// Each test builds a machine of its own and the class holds no members, so neither the tests nor
// the data rows depend on what ran before.
class TestTighteningStatesMachine : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void moves_data();
    void moves();
    void onePropertyPerState();

private:
    //! Submits \a events one by one, each handled before the next goes in.
    static bool submitAll(TighteningStatesMachine &machine, const QStringList &events);
};

// Returns false as soon as one event brings no stable state in time. True says the events were
// handled, not that they were accepted, so the caller has to check the resulting state.
bool TestTighteningStatesMachine::submitAll(TighteningStatesMachine &machine, const QStringList &events)
{
    for (const QString &event : events) {
        // The machine handles a submitted event from the event loop, which runs inside wait(). A
        // new spy per event ties each wait to that event's turn.
        QSignalSpy stable(&machine, &QScxmlStateMachine::reachedStableState);
        machine.submitEvent(event);
        // A dropped event still ends its macro step.
        if (!stable.wait(StationTest::c_eventuallyMs))
            return false;
    }
    return true;
}

void TestTighteningStatesMachine::initialState()
{
    TighteningStatesMachine machine;
    QSignalSpy stable(&machine, &QScxmlStateMachine::reachedStableState);
    machine.start();
    QVERIFY(stable.wait(StationTest::c_eventuallyMs));
    // By default activeStateNames() leaves out the parents of active states, so this compares the
    // active leaf states alone.
    QCOMPARE(machine.activeStateNames(), QStringList { QStringLiteral("PsStart") });
    QVERIFY(machine.isRunning());
}

// A row holds the events to submit and one state that must be active after the last of them. A
// dropped event therefore shows as an end state that did not move.
void TestTighteningStatesMachine::moves_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("active");

    // Shared openings of the rows. After them the sequential rows ask for work with
    // TrGetNextAction, the non-sequential ones with TrWaitForAction.
    const QStringList sequential { "TrStartProcessing", "TrIsSequential" };
    const QStringList nonSequential { "TrStartProcessing", "TrIsNonSequential" };

    QTest::newRow("abort before processing is dropped") << QStringList { "TrStepAborted" } << "PsStart";
    QTest::newRow("abort while processing") << QStringList { "TrStartProcessing", "TrStepAborted" } << "PsStepDone";
    // Two rounds of get, available and finished; the third TrGetNextAction is answered by
    // TrNoActionAvailable, which ends the step.
    QTest::newRow("sequential, two actions")
        << sequential + QStringList { "TrGetNextAction", "TrActionAvailable", "TrActionFinished", "TrGetNextAction",
                                      "TrActionAvailable", "TrActionFinished", "TrGetNextAction",
                                      "TrNoActionAvailable" }
        << "PsStepDone";
    QTest::newRow("sequential, no action")
        << sequential + QStringList { "TrGetNextAction", "TrNoActionAvailable" } << "PsStepDone";
    QTest::newRow("sequential start ignores waiting")
        << sequential + QStringList { "TrWaitForAction" } << "PsSequential";
    QTest::newRow("non-sequential, no action")
        << nonSequential + QStringList { "TrNoActionAvailable" } << "PsStepDone";
    QTest::newRow("non-sequential, one action")
        << nonSequential + QStringList { "TrWaitForAction", "TrActionAvailable", "TrActionFinished", "TrWaitForAction",
                                         "TrNoActionAvailable" }
        << "PsStepDone";
    // The running action goes back to waiting without TrActionFinished.
    QTest::newRow("non-sequential, action left for another point")
        << nonSequential + QStringList { "TrWaitForAction", "TrActionAvailable", "TrWaitForAction" }
        << "PsWaitingForAction";
    // The action is closed without having been run in this chart, and the step is not yet done: it
    // stops in PsActionDone.
    QTest::newRow("non-sequential, last action closed while waiting")
        << nonSequential + QStringList { "TrWaitForAction", "TrFinishLastAction" } << "PsActionDone";
    // The trailing TrActionAvailable must be dropped here, although the same event is taken while
    // waiting. The next row swaps it for TrReworkStarted, which does lead out.
    QTest::newRow("blocked by a failure until rework")
        << nonSequential + QStringList { "TrWaitForAction", "TrFailureBlocked", "TrActionAvailable" }
        << "PsBlockedByFailure";
    QTest::newRow("rework frees a blocked step")
        << nonSequential + QStringList { "TrWaitForAction", "TrFailureBlocked", "TrReworkStarted" }
        << "PsWaitingForAction";
    QTest::newRow("rework reloads from a running action")
        << sequential + QStringList { "TrGetNextAction", "TrActionAvailable", "TrLoadAction" } << "PsGetNextAction";
    QTest::newRow("rework reloads after a skipped action")
        << sequential + QStringList { "TrGetNextAction", "TrActionAvailable", "TrActionFinished", "TrLoadAction" }
        << "PsGetNextAction";
    // All three trailing events must be dropped, TrStartProcessing included, so a finished step
    // cannot be started again on the same machine.
    QTest::newRow("a finished step stays finished")
        << sequential + QStringList { "TrGetNextAction", "TrNoActionAvailable", "TrGetNextAction", "TrWaitForAction",
                                      "TrStartProcessing" }
        << "PsStepDone";
}

void TestTighteningStatesMachine::moves()
{
    QFETCH(QStringList, events);
    QFETCH(QString, active);

    TighteningStatesMachine machine;
    machine.start();
    QVERIFY(submitAll(machine, events));
    // The working states sit inside PsWorking.
    QVERIFY2(machine.isActive(active), qPrintable(machine.activeStateNames().join(QLatin1Char(','))));
    // PsStepDone counts as working too: a row expecting it needs PsWorking active, while the row
    // that stays in PsStart needs it inactive.
    QCOMPARE(machine.isActive(QStringLiteral("PsWorking")), active != QLatin1String("PsStart"));
    // Entering a top-level final state would stop the machine, so this also shows that PsStepDone
    // is not one.
    QVERIFY(machine.isRunning());
}

void TestTighteningStatesMachine::onePropertyPerState()
{
    TighteningStatesMachine machine;
    machine.start();
    QVERIFY(submitAll(machine, { "TrStartProcessing", "TrIsSequential", "TrGetNextAction", "TrActionAvailable" }));
    const QStringList states { "PsStart", "PsWorking", "PsProcessing", "PsSequential", "PsNonSequential",
                               "PsGetNextAction", "PsRunAction", "PsActionDone", "PsWaitingForAction",
                               "PsBlockedByFailure", "PsStepDone", "Final_1" };
    // Passing false keeps parent states such as PsWorking in the list. The comparison covers order
    // as well, so adding, removing or moving a state in the chart means updating this list.
    QCOMPARE(machine.stateNames(false), states);
    for (const QString &state : states) {
        // property() gives an invalid variant for an unknown name, which tells a missing property
        // from one that is merely false.
        const QVariant active = machine.property(state.toLatin1().constData());
        QVERIFY2(active.isValid(), qPrintable(state));
        // Each property tells its changes by a signal of its own name.
        const QByteArray signature = QString(state + QStringLiteral("Changed(bool)")).toLatin1();
        // indexOfSignal() matches normalized signatures and returns -1 when there is none.
        const QByteArray changed = QMetaObject::normalizedSignature(signature.constData());
        QVERIFY2(machine.metaObject()->indexOfSignal(changed.constData()) >= 0, changed.constData());
        // The parent stays active together with its child, while states already left, such as
        // PsSequential, read false again.
        QCOMPARE(active.toBool(), state == QLatin1String("PsWorking") || state == QLatin1String("PsRunAction"));
    }
}

QTEST_GUILESS_MAIN(TestTighteningStatesMachine)
#include "tst_tightening_states_machine.moc"
