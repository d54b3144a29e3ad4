// The rework selection: its chart headless; its back-end over the bench's
// sequencer where no application is needed; and the whole selection over
// the real application, its sequencer and a finished run's results file.
// Each case runs in a process of its own (one application per process).
#include <station/production/be_select_rework_panel.h>
// The fixture's header holds a guarded pointer to an item it only declares.
#include <QQuickItem>
#include <station/production/tests/panel_station.h>
#include <station/shell/station_qml_types.h>

#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>

#include <station/shell/application/application.h>
#include <core/d_directories_paths.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <utilities/models/d_sort_filter_proxy_model.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <QGlobalStatic>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QScxmlStateMachine>
#include <QSignalSpy>
#include <QtTest>

using PanelTest::PanelStation;
using StationTest::SequencerBench;

// Built at its first use, so a process that runs a chart case or a ReworkStation case, neither of
// which touches it, does not set up a bench beside its own objects.
Q_GLOBAL_STATIC(SequencerBench, sequencerBench)

// The chart is a resource of the station's library, brought in by name.
static void initChartResource()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function has to stay outside
    // the anonymous one that follows.
    Q_INIT_RESOURCE(station_fsm);
}

namespace {

//! The chart of the program's resources, started, with every atomic state it enters in order.
class ChartRun : public QObject
{
public:
    // Leaves machine null when no machine was made; the cases check it before using it. Errors
    // found while reading the chart do not show here but in parseErrors().
    ChartRun()
    {
        // Must come before fromFile(): the chart's path can be opened only once the resource is
        // registered.
        initChartResource();
        machine = QScxmlStateMachine::fromFile(BeSelectReworkPanel::C_chartFile);
        if (!machine)
            return;
        machine->setParent(this);
        // With false, compound states are listed too, so "main" comes along and has to be filtered
        // out in the slot.
        for (const QString &state : machine->stateNames(false)) {
            // The slot runs on entry with true and on exit with false. Entries alone are kept, and
            // a state entered twice appears twice, so the list can be compared with a whole path
            // through the chart.
            machine->connectToState(state, this, [this, state](bool active) {
                // "main" is the only compound state; its children say where the chart is.
                if (active && state != QLatin1String("main"))
                    entered << state;
            });
        }
        // Started after the connections are made, otherwise the entry into "idle" would be missing
        // from the record.
        machine->start();
    }

    /*!
     * Sends \a events in one go and waits until the chart has taken them
     * all: the engine takes its queued events in one queued call, posted
     * with the first of them, so a call queued after them runs once they
     * are all taken.
     */
    bool submit(const QStringList &events)
    {
        for (const QString &event : events)
            machine->submitEvent(event);
        bool taken = false;
        QMetaObject::invokeMethod(this, [&taken] { taken = true; }, Qt::QueuedConnection);
        // False when the events were not taken in time. An empty list is allowed and simply lets
        // the event loop run once through.
        return StationTest::waitUntil([&taken] { return taken; });
    }

    // Owned by this object through setParent().
    QScxmlStateMachine *machine = nullptr;
    QStringList entered;
};

//! What a back-end reads when its chart stands in \a state.
bool inState(const BeSelectReworkPanel &panel, const QString &state)
{
    // The back-end moves its chart through the event loop, so a click or a setter does not show at
    // once. Waiting lets those events run; a state that is not reached gives false, which the
    // cases put in QVERIFY.
    return StationTest::waitUntil([&] { return panel.currentStateName() == state; });
}

//! The bench's sequencer over two written sequences, for a back-end of the test's own.
struct BenchSelection
{
    // Any failed step leaves valid false, possibly with no sequencer at all, so each case checks
    // valid before it uses the other members.
    BenchSelection()
    {
        if (!sequencerBench->isValid() || !sequencerBench->login(SequencerBench::c_operatorNumber))
            return;
        // The two sequences differ in id and in label, so a filter text such as "door" or "hood"
        // leaves exactly one row.
        baseName = sequencerBench->writeSequence("RW1", 1, "door",
            SequencerBench::linearSequence("RW1", "Door", { { { "id", "A" } } }));
        otherBaseName = sequencerBench->writeSequence("RW2", 3, "hood",
            SequencerBench::linearSequence("RW2", "Hood", { { { "id", "B" } } }));
        sequencer = sequencerBench->createSequencer();
        valid = !baseName.isEmpty() && !otherBaseName.isEmpty() && sequencer;
    }
    ~BenchSelection()
    {
        // The back-end works on the sequencer and may still call it while it is destroyed, so it
        // goes first.
        panel.reset();
        sequencerBench->destroySequencer(sequencer);
    }

    //! A back-end over the sequencer, its sequences listed, with the chart in "sequenceSelection".
    BeSelectReworkPanel *openInSequenceSelection()
    {
        // Listing before the back-end exists means its chart finds the data ready and leaves
        // "idle" without a read of its own. The pointer returned stays owned by this object;
        // nullptr means the list or the state was not reached.
        if (!sequencerBench->listSequences(*sequencer))
            return nullptr;
        panel.reset(new BeSelectReworkPanel);
        panel->setSequencerObject(sequencer.data());
        return inState(*panel, "sequenceSelection") ? panel.get() : nullptr;
    }

    QSharedPointer<Sequencer> sequencer;
    std::unique_ptr<BeSelectReworkPanel> panel;
    QString baseName;
    QString otherBaseName;
    bool valid = false;
};

} // namespace

// Declared ahead for the unique_ptr member below. Deleting through it needs the full class, which
// holds because the test object is created and destroyed in QTEST_MAIN, after the definition.
class ReworkStation;

/*!
 * The rework selection: its chart alone, and its back-end over the real
 * sequencer with its sequences and results folders.
 */
class TestBeSelectReworkPanel : public QObject
{
    Q_OBJECT

private slots:
    // The chart, headless.
    void chartIsTheProgramsOwn();
    void chartTransitions_data();
    void chartTransitions();

    // The back-end.
    void registeredForTheScreens();
    void startsIdleAndShowsTheListsFirstEntry();
    void settersNotifyOnlyOnChange_data();
    void settersNotifyOnlyOnChange();
    void withoutSequencerStaysIdle();
    void unlistedSequencesAreReadThenShown_data();
    void unlistedSequencesAreReadThenShown();
    void sequenceFieldFiltersOnlyWithoutSelection();
    void preselectedSequenceValidatesByItself();
    void doubleValidationMovesOnce();
    void fieldClickGoesBackToTheSequences();
    void acknowledgeEventKeepsOnlyKnownEvents_data();
    void acknowledgeEventKeepsOnlyKnownEvents();
    void stepClickWithoutRunChangesNothing();
    void destructionOutsideReworkAbortsNothing();

    // The whole selection over the real application.
    void reworkOfTheChosenSteps();
    void anotherLoadChoosesItsFailedStepsAgain();
    void screenClosingAtTheHandOverKeepsTheRework();
    void notesOnlyClosesThePanel();
    void failedLoadGoesBackToTheResults_data();
    void failedLoadGoesBackToTheResults();
    void refusedLoadEndsTheWait();
    void failedSaveGoesBackToTheSteps();
    void closingBeforeTheHandOverAbortsTheRework();
    void cleanupTestCase();

private:
    //! The station the rows of one case share.
    std::unique_ptr<ReworkStation> m_station;
};

// -------------------------------------------------------------------- chart

void TestBeSelectReworkPanel::chartIsTheProgramsOwn()
{
    // Making a back-end brings the chart's resource in.
    BeSelectReworkPanel panel;
    QVERIFY(panel.isChartValid());
    ChartRun run;
    QVERIFY(run.machine);
    QVERIFY(run.machine->parseErrors().isEmpty());
    QCOMPARE(run.machine->name(), QString("fsm_select_rework_panel"));
    // Sorted because the order of stateNames() is not what is tested. Capitals sort before small
    // letters, so "Final" leads the expected list.
    QStringList states = run.machine->stateNames(false);
    states.sort();
    QCOMPARE(states,
        (QStringList { "Final", "closeWindow", "commentEntry", "error", "idle", "launchRework", "loadSequencer",
            "main", "resultsSelection", "saveAndStartSequencer", "saveAndUnloadSequencer", "sequenceSelection",
            "stepSelection" }));
    // start() enters the first state through the event loop, so the record is still empty when the
    // constructor returns.
    QVERIFY(StationTest::waitUntil([&] { return run.entered == QStringList { "idle" }; }));
    QCOMPARE(run.machine->activeStateNames(true), QStringList { "idle" });
}

void TestBeSelectReworkPanel::chartTransitions_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<bool>("finished");

    // The shared way from "idle" to "commentEntry". Each event moves the chart by one state:
    // dataReady to "sequenceSelection", the two validate to "resultsSelection" and
    // "loadSequencer", sequencerLoaded to "commentEntry". The rows append to both lists in step.
    const QStringList toComment { "dataReady", "validate", "validate", "sequencerLoaded" };
    const QStringList commentTrace { "sequenceSelection", "resultsSelection", "loadSequencer", "commentEntry" };

    // After the comment, the first validate enters "stepSelection", the second
    // "saveAndStartSequencer", savingDone "launchRework" and done "Final". Entering the final
    // state is what makes the machine finish.
    QTest::newRow("a rework")
        << toComment + QStringList { "validate", "validate", "savingDone", "done" }
        << commentTrace + QStringList { "stepSelection", "saveAndStartSequencer", "launchRework", "Final" } << true;
    // Skips the choice of steps: notesOnly leads from the comment to its own saving state, and
    // savingDone then goes to "closeWindow" instead of "launchRework".
    QTest::newRow("notes only") << toComment + QStringList { "notesOnly", "savingDone", "done" }
                                << commentTrace + QStringList { "saveAndUnloadSequencer", "closeWindow", "Final" }
                                << true;

    QTest::newRow("an error in idle is ignored") << QStringList { "errorOccurred" } << QStringList() << false;
    // Sends every event of the two complete paths except dataReady. An empty expected list means
    // the chart did not leave "idle".
    QTest::newRow("idle waits for the data only")
        << QStringList { "validate", "back", "sequencerLoaded", "savingDone", "done", "notesOnly" } << QStringList()
        << false;
    // A transition from "sequenceSelection" to itself would record the state a second time, so the
    // single entry shows that the click does not enter it again.
    QTest::newRow("a field click where the chart is already")
        << QStringList { "dataReady", "sequenceFieldClicked", "resultsFieldClicked", "back" }
        << QStringList { "sequenceSelection" } << false;
    // The third validate, notesOnly and the field click all arrive in "loadSequencer" and are
    // dropped there, so an impatient operator cannot leave a load half done.
    QTest::newRow("the load is waited for")
        << QStringList { "dataReady", "validate", "validate", "validate", "notesOnly", "sequenceFieldClicked" }
        << QStringList { "sequenceSelection", "resultsSelection", "loadSequencer" } << false;

    QTest::newRow("back to the sequences from the results")
        << QStringList { "dataReady", "validate", "sequenceFieldClicked" }
        << QStringList { "sequenceSelection", "resultsSelection", "sequenceSelection" } << false;
    // Going back to the results costs a new load: the next validate enters "loadSequencer" again
    // before the comment comes back. The last event jumps from the comment straight to the
    // sequences.
    QTest::newRow("back from the comment")
        << toComment + QStringList { "resultsFieldClicked", "validate", "sequencerLoaded", "sequenceFieldClicked" }
        << commentTrace + QStringList { "resultsSelection", "loadSequencer", "commentEntry", "sequenceSelection" }
        << false;
    // Eight events give eight states. "back" goes one state back, from the steps to the comment,
    // while a field click goes directly to the results or to the sequences, whichever field it
    // was.
    QTest::newRow("back from the steps")
        << toComment
            + QStringList { "validate", "back", "validate", "resultsFieldClicked", "validate", "sequencerLoaded",
                  "validate", "sequenceFieldClicked" }
        << commentTrace
            + QStringList { "stepSelection", "commentEntry", "stepSelection", "resultsSelection", "loadSequencer",
                  "commentEntry", "stepSelection", "sequenceSelection" }
        << false;

    // The validate sent in "error" is dropped: the chart leaves that state on an acknowledgement
    // alone. The back-end's validate button therefore has to send the acknowledge event when an
    // error is shown.
    QTest::newRow("an error acknowledged back to the sequences")
        << QStringList { "dataReady", "errorOccurred", "validate", "ackErrorReturnToSequenceSelection" }
        << QStringList { "sequenceSelection", "error", "sequenceSelection" } << false;
    // The event's name chooses where "error" leads. The chart does not remember where the error
    // came from, so the sender must pick the right acknowledgement.
    QTest::newRow("a failed load acknowledged back to the results")
        << QStringList { "dataReady", "validate", "validate", "errorOccurred", "ackErrorReturnToResultsSelection" }
        << QStringList { "sequenceSelection", "resultsSelection", "loadSequencer", "error", "resultsSelection" }
        << false;
    QTest::newRow("a failed save acknowledged back to the steps")
        << toComment + QStringList { "validate", "validate", "errorOccurred", "ackErrorReturnToStepsSelection" }
        << commentTrace + QStringList { "stepSelection", "saveAndStartSequencer", "error", "stepSelection" } << false;
    // The notes path has not been through "stepSelection", so its failure is acknowledged back to
    // the results, and the run is loaded again from there.
    QTest::newRow("a failed save of notes acknowledged back to the comment's selection")
        << toComment + QStringList { "notesOnly", "errorOccurred", "ackErrorReturnToResultsSelection" }
        << commentTrace + QStringList { "saveAndUnloadSequencer", "error", "resultsSelection" } << false;
    // Further errors and a late done do not move the chart out of "error". After acknowledgeError
    // the selection starts over, and a new dataReady is needed to leave "idle".
    QTest::newRow("the first acknowledgement goes back to idle")
        << QStringList { "dataReady", "errorOccurred", "errorOccurred", "done", "acknowledgeError", "dataReady" }
        << QStringList { "sequenceSelection", "error", "idle", "sequenceSelection" } << false;

    // Once savingDone is taken, a late error can no longer bring the chart back: the trace is the
    // same as for a rework without the error.
    QTest::newRow("no error once the rework is launched")
        << toComment + QStringList { "validate", "validate", "savingDone", "errorOccurred", "done" }
        << commentTrace + QStringList { "stepSelection", "saveAndStartSequencer", "launchRework", "Final" } << true;
    QTest::newRow("no error once the window closes")
        << toComment + QStringList { "notesOnly", "savingDone", "errorOccurred", "done" }
        << commentTrace + QStringList { "saveAndUnloadSequencer", "closeWindow", "Final" } << true;
}

void TestBeSelectReworkPanel::chartTransitions()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, entered);
    QFETCH(bool, finished);

    ChartRun run;
    QVERIFY(run.machine);
    // Sends nothing; it waits until the started machine has entered "idle", so the events of the
    // row do not race with the start.
    QVERIFY(run.submit({}));
    QCOMPARE(run.entered, QStringList { "idle" });
    // Forgets "idle", so the rows list the states entered after it and an empty list means that
    // nothing moved.
    run.entered.clear();
    QSignalSpy finishedSpy(run.machine, &QScxmlStateMachine::finished);

    QVERIFY(run.submit(events));

    QCOMPARE(run.entered, entered);
    // The last state entered is the one the chart must still stand in; with none entered that is
    // "idle". A finished machine still names "Final" as active.
    const QString last = entered.isEmpty() ? QString("idle") : entered.last();
    QCOMPARE(run.machine->activeStateNames(true), QStringList { last });
    QCOMPARE(finishedSpy.count(), finished ? 1 : 0);
    QCOMPARE(run.machine->isRunning(), !finished);
}

// ----------------------------------------------------------------- back-end

void TestBeSelectReworkPanel::registeredForTheScreens()
{
    // Called twice on purpose: registering again must leave the type usable.
    registerStationQmlTypes();
    registerStationQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Reads the constants by their bare names, as a screen does inside the component. A name the
    // type does not offer would not give its text, and the comparison below would fail.
    component.setData("import App 1.0\n"
                      "BeSelectReworkPanel {\n"
                      "    property var states: [C_srpGuiStateInitial, C_srpGuiStateSequenceSelection,\n"
                      "        C_srpGuiStateResultsSelection, C_srpGuiStateCommentEntry,\n"
                      "        C_srpGuiStateStepsSelection, C_srpGuiStateWaiting, C_srpGuiStateError]\n"
                      "}\n",
        QUrl("qrc:/test/BackEnd.qml"));
    // create() returns null when the text does not compile; the error string then tells why. The
    // scoped pointer deletes the object before the engine, which was declared earlier.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(qobject_cast<BeSelectReworkPanel *>(object.data()));
    QCOMPARE(object->property("states").toStringList(),
        (QStringList { "Idle", "SequenceSelection", "ResultsSelection", "CommentEntry", "StepsSelection", "Waiting",
            "Error" }));
}

void TestBeSelectReworkPanel::startsIdleAndShowsTheListsFirstEntry()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    QVERIFY(sequencerBench->listSequences(*selection.sequencer));
    selection.panel.reset(new BeSelectReworkPanel);
    // Before the event loop runs, nothing is entered: the screen sets the objects first.
    QCOMPARE(selection.panel->guiState(), QString());
    // Both indexes start at -2, which is not the -1 used for "no row selected". The first state
    // entered then sets -1, a real change, so the list views are told once even though nothing is
    // chosen.
    QCOMPARE(selection.panel->sequencesListIndex(), -2);
    QCOMPARE(selection.panel->resultsListIndex(), -2);
    QVERIFY(!selection.panel->orderedSteps());
    QVERIFY(!selection.panel->hasStepsToRework());
    QCOMPARE(selection.panel->acknowledgeErrorEvent(), QString("acknowledgeError"));

    // The spies are set before the sequencer, because the counts below include the first entries
    // into the states.
    QSignalSpy states(selection.panel.get(), &BeSelectReworkPanel::guiStateChanged);
    QSignalSpy sequenceIndex(selection.panel.get(), &BeSelectReworkPanel::sequencesListIndexChanged);
    QSignalSpy resultsIndex(selection.panel.get(), &BeSelectReworkPanel::resultsListIndexChanged);
    QSignalSpy sequencerChanges(selection.panel.get(), &BeSelectReworkPanel::sequencerObjectChanged);
    QSignalSpy filters(selection.sequencer.data(), &Sequencer::sigSetSequencesFilter);
    // Set before the sequencer, so the validator is already known when the chart enters
    // "sequenceSelection" and filters the list.
    selection.panel->setSequenceIdValidator("^RW");
    selection.panel->setSequencerObject(selection.sequencer.data());
    // The same pointer a second time must be ignored; sequencerChanges counts a single change.
    selection.panel->setSequencerObject(selection.sequencer.data());
    QCOMPARE(sequencerChanges.count(), 1);

    QVERIFY(inState(*selection.panel, "sequenceSelection"));
    QTRY_COMPARE_WITH_TIMEOUT(selection.panel->guiState(), QString("SequenceSelection"), StationTest::c_eventuallyMs);
    QCOMPARE(states.count(), 2); // "Idle", then "SequenceSelection"
    QCOMPARE(selection.panel->sequencesListIndex(), -1);
    QCOMPARE(selection.panel->resultsListIndex(), -1);
    QCOMPARE(sequenceIndex.count(), 1);
    QCOMPARE(resultsIndex.count(), 1);
    // The event used to acknowledge an error follows the state: "acknowledgeError" before any list
    // is shown, then the one that leads back to the sequences.
    QCOMPARE(selection.panel->acknowledgeErrorEvent(), QString("ackErrorReturnToSequenceSelection"));
    // The list is filtered with the empty text and the screen's validator.
    QVERIFY(!filters.isEmpty());
    QCOMPARE(filters.last().at(0).toString(), QString());
    QCOMPARE(filters.last().at(1).toString(), QString("^RW"));
}

void TestBeSelectReworkPanel::settersNotifyOnlyOnChange_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("other");

    // Static, because the rows keep only the pointers and are run after this function has
    // returned.
    static QObject applicationA;
    static QObject applicationB;
    QTest::newRow("applicationObject") << QByteArray("applicationObject")
                                       << QVariant::fromValue<QObject *>(&applicationA)
                                       << QVariant::fromValue<QObject *>(&applicationB);
    QTest::newRow("sequenceIdValidator") << QByteArray("sequenceIdValidator") << QVariant("^RW")
                                         << QVariant("^[0-9]+");
    QTest::newRow("serialNumberValidator") << QByteArray("serialNumberValidator") << QVariant("^SN")
                                           << QVariant("");
}

void TestBeSelectReworkPanel::settersNotifyOnlyOnChange()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, other);
    BeSelectReworkPanel panel;
    const QMetaObject *meta = panel.metaObject();
    // Works through the property's name, so one body serves all rows. An unknown name gives index
    // -1 and an invalid property, which the next check catches.
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property.constData()));
    QVERIFY(metaProperty.isValid() && metaProperty.hasNotifySignal());
    // The "2" is the code that the SIGNAL() macro puts in front of a signature; the string form of
    // QSignalSpy expects it.
    QSignalSpy changes(&panel, metaProperty.notifySignal().methodSignature().prepend("2").constData());
    QVERIFY(changes.isValid());

    // The value must differ from the property's default, or the first call would not notify and
    // the count would be 0. The repeated call must add nothing.
    QVERIFY(panel.setProperty(property.constData(), value));
    QVERIFY(panel.setProperty(property.constData(), value));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(panel.property(property.constData()), value);
    // For the serial number the other value is an empty text: clearing a validator is a change
    // like any other.
    QVERIFY(panel.setProperty(property.constData(), other));
    QCOMPARE(changes.count(), 2);
    QCOMPARE(panel.property(property.constData()), other);
}

void TestBeSelectReworkPanel::withoutSequencerStaysIdle()
{
    BeSelectReworkPanel panel;
    QVERIFY(inState(panel, "idle"));
    QTRY_COMPARE_WITH_TIMEOUT(panel.guiState(), QString("Idle"), StationTest::c_eventuallyMs);
    QCOMPARE(panel.sequencesListIndex(), -1);
    QCOMPARE(panel.resultsListIndex(), -1);

    // The operator's actions need a sequencer; the chart waits for its data.
    panel.filterSequences("RW");
    // Selecting a row without a sequencer still stores the index, but no base name can be looked
    // up, so the field stays empty and validating does not move the chart.
    panel.selectSequence(0);
    panel.clickOnValidateButton();
    panel.clickOnStep(0);
    QCOMPARE(panel.sequenceFieldValue(), QString());
    QCOMPARE(panel.sequencesListIndex(), 0);
    QSignalSpy states(&panel, &BeSelectReworkPanel::guiStateChanged);
    // wait() returns true as soon as the signal comes, so the negation means that 200 ms passed
    // without a change of state.
    QVERIFY(!states.wait(200));
    QCOMPARE(panel.currentStateName(), QString("idle"));
}

void TestBeSelectReworkPanel::unlistedSequencesAreReadThenShown_data()
{
    QTest::addColumn<bool>("emptyFolder");
    QTest::newRow("a folder not read yet") << false;
    QTest::newRow("a folder without sequences") << true;
}

void TestBeSelectReworkPanel::unlistedSequencesAreReadThenShown()
{
    QFETCH(bool, emptyFolder);
    BenchSelection selection;
    QVERIFY(selection.valid);
    const QString sequences = sequencerBench->sequencesPath();
    const QString aside = sequencerBench->rootPath() + "/aside";
    // Sets the real folder aside and puts an empty one in its place, so the row keeps the
    // sequences the bench has written.
    if (emptyFolder)
        QVERIFY(QDir().rename(sequences, aside) && QDir().mkpath(sequences));
    // Runs on every return, a failed check included, so the folder is back for whatever comes
    // next. The empty folder has to go first, since renaming does not replace an existing folder.
    const auto restore = qScopeGuard([&] {
        if (emptyFolder) {
            QDir(sequences).removeRecursively();
            QDir().rename(aside, sequences);
        }
    });
    // The starting point of both rows: nothing was listed yet, so the back-end itself must ask for
    // the read.
    QVERIFY(selection.sequencer->isSequenceFilesSourceModelEmpty());
    QSignalSpy reads(selection.sequencer.data(), &Sequencer::sigLoadSequencesDirectory);
    QSignalSpy listed(selection.sequencer.data(), &Sequencer::sigSequencesChanged);

    selection.panel.reset(new BeSelectReworkPanel);
    selection.panel->setSequencerObject(selection.sequencer.data());

    QVERIFY(inState(*selection.panel, "sequenceSelection"));
    // One read, whatever the folder holds. An empty folder is an answer too: the chart must move
    // on to an empty list and not stay in "idle" or ask again.
    QCOMPARE(reads.count(), 1);
    QVERIFY(listed.count() >= 1);
    // The two rows are RW1 and RW2 from BenchSelection.
    QCOMPARE(selection.sequencer->sequencesList()->rowCount(), emptyFolder ? 0 : 2);
    // A second list does not make the chart read the folder again.
    selection.sequencer->loadSequencesDirectory();
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
    // One read by the back-end and the one just asked for by the test; a third would mean that
    // each new list triggers another.
    QCOMPARE(reads.count(), 2);
    QCOMPARE(selection.panel->currentStateName(), QString("sequenceSelection"));
}

void TestBeSelectReworkPanel::sequenceFieldFiltersOnlyWithoutSelection()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    BeSelectReworkPanel *panel = selection.openInSequenceSelection();
    QVERIFY(panel);
    // Attached after the state is entered, so the filter set on entry is not counted.
    QSignalSpy filters(selection.sequencer.data(), &Sequencer::sigSetSequencesFilter);
    QSignalSpy fieldChanges(panel, &BeSelectReworkPanel::sequenceFieldValueChanged);
    // The validator takes the sequence's part out of a scanned text.
    panel->setSequenceIdValidator("h[a-z]+");

    panel->filterSequences("scan:hood");
    QCOMPARE(panel->sequenceFieldValue(), QString("scan:hood"));
    QCOMPARE(filters.count(), 1);
    QCOMPARE(filters.last(), (QList<QVariant> { "scan:hood", "h[a-z]+" }));
    // The typed text goes to the sequencer whole, together with the pattern. In "scan:hood" the
    // pattern h[a-z]+ matches "hood", so RW2 is the one row left, and row 0 below means that
    // sequence.
    QTRY_COMPARE_WITH_TIMEOUT(selection.sequencer->sequencesList()->rowCount(), 1, StationTest::c_eventuallyMs);

    panel->selectSequence(0);
    QCOMPARE(panel->sequencesListIndex(), 0);
    QCOMPARE(panel->sequenceFieldValue(), selection.otherBaseName);
    // With a row selected, typing filters nothing.
    panel->filterSequences("door");
    QCOMPARE(panel->sequenceFieldValue(), selection.otherBaseName);
    QCOMPARE(filters.count(), 1);
    // No row: the field shows what was typed.
    panel->selectSequence(-1);
    QCOMPARE(panel->sequenceFieldValue(), QString("scan:hood"));
    // Three changes: the typed text, the base name of the selected row, and the typed text again.
    // The ignored "door" must not notify.
    QCOMPARE(fieldChanges.count(), 3);

    // The row has to be selected again, as it was dropped just above. Validating then moves on,
    // and the field keeps the sequence's name while the results are shown.
    panel->selectSequence(0);
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "resultsSelection"));
    QCOMPARE(panel->guiState(), QString("ResultsSelection"));
    QCOMPARE(panel->acknowledgeErrorEvent(), QString("ackErrorReturnToResultsSelection"));
    QCOMPARE(panel->resultsListIndex(), -1);
    QCOMPARE(panel->sequenceFieldValue(), selection.otherBaseName);
}

void TestBeSelectReworkPanel::preselectedSequenceValidatesByItself()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    BeSelectReworkPanel *panel = selection.openInSequenceSelection();
    QVERIFY(panel);
    // Selects without validating: no click follows, so the move to the results can come only from
    // the new list.
    panel->selectSequence(1);
    // A new list of sequences (or any change the sequencer tells) finds the chosen row.
    selection.sequencer->loadSequencesDirectory();
    QVERIFY(inState(*panel, "resultsSelection"));
    QCOMPARE(panel->sequenceFieldValue(), selection.sequencer->getSequenceFilesModelBaseNameAt(1));
}

void TestBeSelectReworkPanel::doubleValidationMovesOnce()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    BeSelectReworkPanel *panel = selection.openInSequenceSelection();
    QVERIFY(panel);
    // startWaiting belongs to the load of the run, so it tells whether a surplus validation
    // slipped through to the results and started a load.
    QSignalSpy waits(panel, &BeSelectReworkPanel::startWaiting);
    panel->selectSequence(0);
    // The chart finds the selection ready while the operator double-clicks validate.
    selection.sequencer->loadSequencesDirectory();
    panel->clickOnValidateButton();
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "resultsSelection"));
    // Three causes could have validated, the new list and two clicks, yet the chart must move one
    // state. The 300 ms give a late event time to show itself.
    QVERIFY(!waits.wait(300));
    QCOMPARE(panel->currentStateName(), QString("resultsSelection"));
    QCOMPARE(panel->guiState(), QString("ResultsSelection"));
    // Once there, validating goes on again.
    panel->selectResults(-1);
    // Validates with no results row selected; the chart still enters "loadSequencer". The point is
    // that validating was held back for the earlier state alone and works again in this one.
    panel->clickOnValidateButton();
    QVERIFY(waits.wait(StationTest::c_eventuallyMs));
    QCOMPARE(panel->currentStateName(), QString("loadSequencer"));
    QCOMPARE(panel->guiState(), QString("Waiting"));
}

void TestBeSelectReworkPanel::fieldClickGoesBackToTheSequences()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    BeSelectReworkPanel *panel = selection.openInSequenceSelection();
    QVERIFY(panel);
    // Leaves RW1 as the one row, so that row 0 is baseName and there is a typed text to come back
    // to later.
    panel->filterSequences("door");
    QTRY_COMPARE_WITH_TIMEOUT(selection.sequencer->sequencesList()->rowCount(), 1, StationTest::c_eventuallyMs);
    panel->selectSequence(0);
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "resultsSelection"));

    QSignalSpy resultFilters(selection.sequencer.data(), &Sequencer::sigSetResultFilter);
    panel->filterResults("SN4");
    QCOMPARE(panel->resultsFieldValue(), QString("SN4"));
    QCOMPARE(resultFilters.count(), 1);
    QCOMPARE(resultFilters.last().at(0).toString(), QString("SN4"));
    // The second argument ties the results to the sequence chosen before, so the list is narrowed
    // by both the serial number and the sequence.
    QCOMPARE(resultFilters.last().at(1).toString(), selection.baseName);
    panel->selectResults(-1);
    QCOMPARE(panel->resultsFieldValue(), QString("SN4"));

    // In the sequence field, the choice is cleared and the typed text comes back.
    panel->clickInFilterSequenceField();
    // The index is cleared by the click itself, before the chart has moved, hence a direct compare
    // here and a wait for the state below.
    QCOMPARE(panel->sequencesListIndex(), -1);
    QVERIFY(inState(*panel, "sequenceSelection"));
    QCOMPARE(panel->sequenceFieldValue(), QString("door"));
    QCOMPARE(panel->guiState(), QString("SequenceSelection"));
    // Clicking the field again changes nothing more.
    panel->clickInFilterSequenceField();
    QSignalSpy states(panel, &BeSelectReworkPanel::guiStateChanged);
    QVERIFY(!states.wait(200));
    QCOMPARE(panel->currentStateName(), QString("sequenceSelection"));
}

void TestBeSelectReworkPanel::acknowledgeEventKeepsOnlyKnownEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("kept");
    QTest::newRow("back to the sequences") << "ackErrorReturnToSequenceSelection"
                                           << "ackErrorReturnToSequenceSelection";
    QTest::newRow("back to the results") << "ackErrorReturnToResultsSelection"
                                         << "ackErrorReturnToResultsSelection";
    QTest::newRow("back to the steps") << "ackErrorReturnToStepsSelection"
                                       << "ackErrorReturnToStepsSelection";
    QTest::newRow("back to idle") << "acknowledgeError"
                                  << "acknowledgeError";
    QTest::newRow("another event") << "validate"
                                   << "ackErrorReturnToResultsSelection";
    QTest::newRow("no event") << ""
                              << "ackErrorReturnToResultsSelection";
}

void TestBeSelectReworkPanel::acknowledgeEventKeepsOnlyKnownEvents()
{
    QFETCH(QString, event);
    QFETCH(QString, kept);
    BeSelectReworkPanel panel;
    // Starts from a known event, so that a refused one shows: the old value must still be there,
    // for an unknown name as well as for an empty text.
    panel.setAcknowledgeErrorEvent("ackErrorReturnToResultsSelection");
    panel.setAcknowledgeErrorEvent(event);
    QCOMPARE(panel.acknowledgeErrorEvent(), kept);
}

void TestBeSelectReworkPanel::stepClickWithoutRunChangesNothing()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    BeSelectReworkPanel *panel = selection.openInSequenceSelection();
    QVERIFY(panel);
    QSignalSpy stepsChanges(panel, &BeSelectReworkPanel::hasStepsToReworkChanged);
    // Below the range, a plausible row and one beyond it: with no run loaded none of them may
    // reach into a list of steps.
    for (int index : { -1, 0, 5 })
        panel->clickOnStep(index);
    // Each click notifies even though nothing changed, so the screen can bring its own check mark
    // back in line with the real choice.
    QCOMPARE(stepsChanges.count(), 3);
    QVERIFY(!panel->hasStepsToRework());
    QVERIFY(panel->stepsToRework().isEmpty());
    QVERIFY(!panel->orderedSteps());
}

void TestBeSelectReworkPanel::destructionOutsideReworkAbortsNothing()
{
    BenchSelection selection;
    QVERIFY(selection.valid);
    QVERIFY(selection.openInSequenceSelection());
    QSignalSpy modes(selection.sequencer.data(), &Sequencer::functionModeChanged);
    QSignalSpy finished(selection.sequencer.data(), &Sequencer::sigSequenceFinished);
    // Destroyed while the chart is in "sequenceSelection", with no run loaded: the sequencer must
    // be left as it was. closingBeforeTheHandOverAbortsTheRework() covers the opposite case.
    selection.panel.reset();
    QCOMPARE(selection.sequencer->functionMode(), QString("Normal"));
    QVERIFY(modes.isEmpty());
    QVERIFY(finished.isEmpty());
}

// ------------------------------------------------------ over the application

namespace {

const QString c_sequenceId = QStringLiteral("RW5");
// The results file's name begins with this serial number, see finishFailedRun().
const QString c_serial = QStringLiteral("SN0000000005");

} // namespace

/*!
 * The real application, its sequencer and the sequence test step
 * plug-ins, with an operator who may rework logged in.
 */
class ReworkStation
{
public:
    ReworkStation()
    {
        // The cases that need a refusal log in later as "O", an operator without the rework right.
        valid = station.isValid() && station.login(QStringLiteral("OZ"));
        if (!valid)
            return;
        // The outcomes decide what can be reworked: step 0 is a test step that succeeds, step 1 a
        // user-input step that fails. The cases rely on these positions when they expect the list
        // { 1 }.
        baseName = station.writeSequence(c_sequenceId, QStringLiteral("redo"),
            { PanelStation::step(QStringLiteral("testStep"), { PanelStation::started(), PanelStation::finished(true) }),
                PanelStation::step(QStringLiteral("userInput"),
                    { PanelStation::started(), PanelStation::finished(false) }) });
        valid = !baseName.isEmpty();
    }

    Sequencer *sequencer() const { return station.sequencer(); }

    /*!
     * Runs the sequence for c_serial to its end: the test step succeeds,
     * the user-input step fails, and the operator comments the failed run.
     * Its results file is then in the results folder the lists read; its
     * name, empty on failure.
     */
    QString finishFailedRun()
    {
        // Listens before launching, so a run that ends quickly is not missed.
        QSignalSpy finished(sequencer(), &Sequencer::sigSequenceFinished);
        if (!station.launch(baseName, c_serial) || !finished.wait(StationTest::c_eventuallyMs))
            return QString();
        // In the order of the steps: value(0) is the test step, value(1) the failed one.
        stepIds = station.lastStepIds();
        // A failed run waits for the operator's comment before its results are closed.
        sequencer()->setNokComment(QStringLiteral("nok"));
        // Drops the last two characters of the base name and ends the name in _K instead. A base
        // name of RW5_1_redo_V would give SN0000000005_RW5_1_redo_K.sqlite. This relies on the
        // base name ending in an underscore and one letter.
        const QString fileName = QStringLiteral("%1_%2_K.sqlite").arg(c_serial, baseName.left(baseName.size() - 2));
        const QString saved = QDir(sequencer()->currentPath(DDirectoriesPaths::C_roleRawResults, DDirectoriesPaths::C_pathTypeSave))
                                  .filePath(fileName);
        // The file may turn up in the folder the sequencer saves to or in the one the lists read.
        // The copy further down is made only when it is not listed yet, because QFile::copy() does
        // not overwrite.
        const QString listed = QDir(station.resultsFolder()).filePath(fileName);
        // Both conditions matter: the file may exist while the sequencer is still closing the run,
        // and a new load needs the sequencer free.
        if (!StationTest::waitUntil([&] {
                return sequencer()->checkSequencerAvailable()
                    && (QFileInfo::exists(saved) || QFileInfo::exists(listed));
            }))
            return QString();
        // The finished run as the share gives it back to the lists.
        if (!QFileInfo::exists(listed) && !QFile::copy(saved, listed))
            return QString();
        return fileName;
    }

    /*!
     * A back-end over the application, taken from its first state through
     * the choice of the sequence \a sequenceBaseName and of the results file
     * \a resultsFileName to the validation of that choice, \a beforeLoad
     * running just before it; false when a state on the way was not reached.
     */
    bool chooseRun(BeSelectReworkPanel &panel, const QString &sequenceBaseName, const QString &resultsFileName,
        const std::function<void()> &beforeLoad = {})
    {
        panel.setApplicationObject(station.application());
        panel.setSequencerObject(sequencer());
        if (!inState(panel, QStringLiteral("sequenceSelection")))
            return fail("the chart did not reach the sequences");
        // The row is looked up by name, since a case may have written more sequences and the
        // position is not fixed.
        const int sequenceRow = sequencer()->getSequenceIndexFromBaseName(sequenceBaseName);
        if (sequenceRow < 0)
            return fail("the sequence is not listed");
        panel.selectSequence(sequenceRow);
        panel.clickOnValidateButton();
        if (!inState(panel, QStringLiteral("resultsSelection")))
            return fail("the chart did not reach the results");
        // The results of the chosen sequence are listed anew.
        if (!StationTest::waitUntil([&] { return resultsRow(resultsFileName) >= 0; }))
            return fail("the results file is not listed");
        // Looked up again at the moment of use, so the index fits the list as it is now.
        panel.selectResults(resultsRow(resultsFileName));
        // An empty function counts as false, so callers that need no preparation leave the
        // argument out.
        if (beforeLoad)
            beforeLoad();
        panel.clickOnValidateButton();
        // True means that the choice was validated, not that the run was loaded. Callers wait for
        // "commentEntry" or "error" themselves, depending on what they expect.
        return true;
    }

    /*!
     * A failed run finished (finishFailedRun()) and chosen on \a panel, up
     * to the comment; its results file in \a resultsFile. False when a
     * step on the way failed.
     */
    bool openCommentOfFailedRun(BeSelectReworkPanel &panel, QString &resultsFile)
    {
        resultsFile = finishFailedRun();
        if (resultsFile.isEmpty())
            return fail("the failed run did not finish");
        if (!chooseRun(panel, baseName, resultsFile))
            return false;
        return inState(panel, QStringLiteral("commentEntry")) || fail("the chart did not reach the comment");
    }

    //! How many times the step \a stepId was told to start.
    int stepStarts(const QString &stepId) const
    {
        // The first run has already started the step, so callers take the count before the rework
        // and wait for it to grow rather than expect a fixed number.
        return station.records()
            .records(QUuid(stepId), QStringLiteral("Instruction"), QStringLiteral("startStep"))
            .size();
    }

    //! The row of the results list that shows the file \a resultsFileName; -1 when it is not listed.
    int resultsRow(const QString &resultsFileName) const
    {
        // Accepts the shown name or the end of the full name, so a row is found whether the model
        // gives a bare file name or a path.
        for (int index = 0; index < sequencer()->resultList()->rowCount(); ++index) {
            if (sequencer()->getResultsFilesModelFileNameAt(index) == resultsFileName
                || sequencer()->getResultsFilesModelFullFileNameAt(index).endsWith(resultsFileName))
                return index;
        }
        return -1;
    }

    PanelStation station;
    QString baseName;
    QStringList stepIds;
    bool valid = false;

private:
    // Returns false so that a caller can log and leave in one statement. The warning names the
    // step that failed, which a QVERIFY on the whole call could not tell.
    static bool fail(const char *what)
    {
        qWarning("ReworkStation: %s", what);
        return false;
    }
};

// Takes one failed run through the whole selection to the restarted step. On the way it checks
// that the failed step is chosen when the steps are first shown, that the operator's own choice
// then survives going back and forth, and that a step which cannot be reworked stays out.
void TestBeSelectReworkPanel::reworkOfTheChosenSteps()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    const QString resultsFile = rework.finishFailedRun();
    QVERIFY(!resultsFile.isEmpty());
    const QString testStepId = rework.stepIds.value(0);
    const QString failedStepId = rework.stepIds.value(1);

    // On the heap, because the case ends by destroying the panel while the sequencer still runs.
    auto panel = std::make_unique<BeSelectReworkPanel>();
    QStringList states;
    connect(panel.get(), &BeSelectReworkPanel::guiStateChanged, this, [&] { states << panel->guiState(); });
    QSignalSpy waits(panel.get(), &BeSelectReworkPanel::startWaiting);
    QSignalSpy waitEnds(panel.get(), &BeSelectReworkPanel::stopWaiting);
    QSignalSpy errors(panel.get(), &BeSelectReworkPanel::errorOccurred);
    QSignalSpy reworks(panel.get(), &BeSelectReworkPanel::startRework);
    QSignalSpy steps(panel.get(), &BeSelectReworkPanel::orderedStepsChanged);
    panel->setSequencerObject(rework.sequencer());
    QVERIFY(!panel->orderedSteps());
    // Setting the sequencer may already have notified. Cleared, the spy tells about the steps of
    // the loaded run alone.
    steps.clear();

    QVERIFY(rework.chooseRun(*panel, rework.baseName, resultsFile));
    QCOMPARE(panel->sequenceFieldValue(), rework.baseName);
    QVERIFY(inState(*panel, "commentEntry"));
    // One load means one wait begun and, below, one wait ended. The arguments are the text key
    // shown to the operator and the place that asked for the wait.
    QCOMPARE(waits.count(), 1);
    QCOMPARE(waits.first().at(0).toString(), QString("SelectSequenceReworkPanel_Please_wait_Reading_sequence_report"));
    QCOMPARE(waits.first().at(1).toString(), QString("backend.sltOnEntryStateLoadSequencer"));
    QCOMPARE(waitEnds.count(), 1);
    QVERIFY(errors.isEmpty());
    QCOMPARE(rework.sequencer()->functionMode(), QString("SequenceRework"));

    // The run's steps as they ran, the failed one not chosen before the list shows.
    // The screen hears of the loaded run's steps.
    QVERIFY(!steps.isEmpty());
    OLM_DGuiStep *ordered = panel->orderedSteps();
    QVERIFY(ordered);
    QCOMPARE(ordered->m_items.size(), 2);
    DGuiStep *testStep = ordered->m_items.at(0).data();
    DGuiStep *failedStep = ordered->m_items.at(1).data();
    QCOMPARE(testStep->getId(), testStepId);
    QCOMPARE(failedStep->getId(), failedStepId);
    QCOMPARE(failedStep->getStatus(), DAbstractGui::CeGsFailure);
    // The failed step is known at this point but not yet chosen; the choice is made when
    // "stepSelection" is entered.
    QVERIFY(!panel->hasStepsToRework());

    panel->submitComment("worn thread");
    QCOMPARE(panel->commentFieldValue(), QString("worn thread"));
    // A double click moves on once: the rework does not start before the steps are shown.
    panel->clickOnValidateButton();
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "stepSelection"));
    QVERIFY(!StationTest::waitUntil([&] { return !reworks.isEmpty(); }, 300));
    QCOMPARE(panel->currentStateName(), QString("stepSelection"));
    // The first stopWaiting came with the comment, the second with the steps.
    QCOMPARE(waitEnds.count(), 2);
    QVERIFY(panel->hasStepsToRework());
    // Holds positions in orderedSteps(), not step ids. The choice is kept twice, here and in each
    // step's isReworkToDo(), and the two must agree.
    QCOMPARE(panel->stepsToRework(), QList<int> { 1 });
    QVERIFY(failedStep->isReworkToDo());
    QVERIFY(!testStep->isReworkToDo());

    // Chosen once per loaded run: back to the comment and on again keeps the operator's choice.
    panel->clickOnBackButton();
    QVERIFY(inState(*panel, "commentEntry"));
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "stepSelection"));
    QCOMPARE(panel->stepsToRework(), QList<int> { 1 });
    QVERIFY(failedStep->isReworkToDo());
    // A click toggles: it takes out a chosen step here and puts it back further down. The way back
    // and forth that follows must not choose the failed step again.
    panel->clickOnStep(1);
    QVERIFY(!panel->hasStepsToRework());
    QVERIFY(!failedStep->isReworkToDo());
    panel->clickOnBackButton();
    QVERIFY(inState(*panel, "commentEntry"));
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "stepSelection"));
    QVERIFY(!panel->hasStepsToRework());
    QVERIFY(!failedStep->isReworkToDo());
    // A test step cannot be reworked: told of the click, left out of the choice.
    QSignalSpy choiceChanges(panel.get(), &BeSelectReworkPanel::hasStepsToReworkChanged);
    panel->clickOnStep(0);
    QCOMPARE(choiceChanges.count(), 1);
    QVERIFY(!panel->hasStepsToRework());
    QVERIFY(!testStep->isReworkToDo());
    panel->clickOnStep(1);
    QCOMPARE(panel->stepsToRework(), QList<int> { 1 });

    // Two trips back to the comment give the two repeated pairs at the end. "Waiting" appears
    // once, since those trips do not load the run again.
    QCOMPARE(states,
        (QStringList { "Idle", "SequenceSelection", "ResultsSelection", "Waiting", "CommentEntry", "StepsSelection",
            "CommentEntry", "StepsSelection", "CommentEntry", "StepsSelection" }));

    // Taken before validating, because the restart may come before the next line of the test runs.
    const int startsBefore = rework.stepStarts(failedStepId);
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "Final"));
    QCOMPARE(reworks.count(), 1);
    QVERIFY(errors.isEmpty());
    // The rework run starts again at the chosen step.
    QVERIFY(StationTest::waitUntil([&] { return rework.stepStarts(failedStepId) > startsBefore; }));
    QCOMPARE(rework.sequencer()->commentData().value("comment").toString(), QString("worn thread"));

    // Closing the panel after the hand-over leaves the rework running.
    panel.reset();
    // By now the chart stands in "Final" and the run belongs to the sequencer, so destroying the
    // back-end must not abort it.
    QVERIFY(rework.sequencer()->currentSequence());
    QCOMPARE(rework.sequencer()->functionMode(), QString("SequenceRework"));
}

// The counterpart of the kept choice in reworkOfTheChosenSteps(): a new load of the very same
// results file makes a new run, so the failed step is chosen again even though the operator had
// left it out.
void TestBeSelectReworkPanel::anotherLoadChoosesItsFailedStepsAgain()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    BeSelectReworkPanel panel;
    QSignalSpy errors(&panel, &BeSelectReworkPanel::errorOccurred);
    QString resultsFile;
    QVERIFY(rework.openCommentOfFailedRun(panel, resultsFile));
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "stepSelection"));
    QCOMPARE(panel.stepsToRework(), QList<int> { 1 });
    // The operator leaves the failed step out, then goes back to the results.
    panel.clickOnStep(1);
    QVERIFY(!panel.hasStepsToRework());
    // A QPointer becomes null when the run is deleted. With a plain pointer, a new run placed at
    // the same address would look like the old one.
    const QPointer<DGuiSequence> firstRun = rework.sequencer()->currentSequence();
    QVERIFY(firstRun);

    QSignalSpy choiceChanges(&panel, &BeSelectReworkPanel::hasStepsToReworkChanged);
    // The click clears the results row at once and moves the chart, but must not unload the run.
    panel.clickInFilterResultsField();
    QCOMPARE(panel.resultsListIndex(), -1);
    QVERIFY(inState(panel, "resultsSelection"));
    // The run stays loaded while the operator chooses again.
    QCOMPARE(rework.sequencer()->currentSequence(), firstRun.data());
    QVERIFY(StationTest::waitUntil([&] { return rework.resultsRow(resultsFile) >= 0; }));
    const int row = rework.resultsRow(resultsFile);
    panel.selectResults(row);
    QCOMPARE(panel.resultsFieldValue(), rework.sequencer()->getResultsFilesModelFileNameAt(row));
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "commentEntry"));
    QVERIFY(errors.isEmpty());
    QVERIFY(rework.sequencer()->currentSequence());
    // Holds whether the first run still exists or not: if it was deleted, firstRun is null, and
    // the line above has shown that the current run is not.
    QVERIFY(rework.sequencer()->currentSequence() != firstRun.data());

    // A run loaded anew gets its failed step chosen again, once.
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "stepSelection"));
    QCOMPARE(panel.stepsToRework(), QList<int> { 1 });
    OLM_DGuiStep *ordered = panel.orderedSteps();
    QVERIFY(ordered);
    QCOMPARE(ordered->m_items.size(), 2);
    QVERIFY(ordered->m_items.at(1)->isReworkToDo());
    QVERIFY(!ordered->m_items.at(0)->isReworkToDo());
    QVERIFY(!choiceChanges.isEmpty());
    QVERIFY(errors.isEmpty());
}

// The hardest moment for the hand-over: the panel disappears during its own startRework signal,
// with the chart not yet at its end. The back-end must count the rework as handed over before it
// emits.
void TestBeSelectReworkPanel::screenClosingAtTheHandOverKeepsTheRework()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    auto panel = std::make_unique<BeSelectReworkPanel>();
    QString resultsFile;
    QVERIFY(rework.openCommentOfFailedRun(*panel, resultsFile));
    const QString failedStepId = rework.stepIds.value(1);
    panel->submitComment("redo");
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "stepSelection"));
    QCOMPARE(panel->stepsToRework(), QList<int> { 1 });

    // The screen goes to the production page and drops the panel at once.
    bool started = false;
    connect(panel.get(), &BeSelectReworkPanel::startRework, this, [&] {
        // Set before the reset, and nothing of the panel is touched after it. The connection's
        // context is the test object, which outlives the panel.
        started = true;
        panel.reset();
    });
    // Watches for the end of the run, which would show that destroying the panel had aborted it.
    QSignalSpy finished(rework.sequencer(), &Sequencer::sigSequenceFinished);
    const int startsBefore = rework.stepStarts(failedStepId);
    panel->clickOnValidateButton();
    QVERIFY(StationTest::waitUntil([&] { return started; }));
    // startRework is emitted from the event loop, so the panel is gone only once the wait above
    // has seen the flag.
    QVERIFY(!panel);

    // The rework runs on: the chosen step starts again, and the run is not ended.
    QVERIFY(StationTest::waitUntil([&] { return rework.stepStarts(failedStepId) > startsBefore; }));
    QVERIFY(rework.sequencer()->currentSequence());
    QCOMPARE(rework.sequencer()->functionMode(), QString("SequenceRework"));
    QVERIFY(finished.isEmpty());
}

void TestBeSelectReworkPanel::notesOnlyClosesThePanel()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    const QString resultsFile = rework.finishFailedRun();
    QVERIFY(!resultsFile.isEmpty());
    auto panel = std::make_unique<BeSelectReworkPanel>();
    QSignalSpy closes(panel.get(), &BeSelectReworkPanel::closePanel);
    QSignalSpy reworks(panel.get(), &BeSelectReworkPanel::startRework);
    QVERIFY(rework.chooseRun(*panel, rework.baseName, resultsFile));
    QVERIFY(inState(*panel, "commentEntry"));

    panel->submitComment("checked, nothing to redo");
    panel->clickOnNotesOnlyButton();
    // "Final" is reached through "saveAndUnloadSequencer" and "closeWindow". These states do not
    // change guiState(), which is why it still reads "CommentEntry" below.
    QVERIFY(inState(*panel, "Final"));
    QCOMPARE(closes.count(), 1);
    QVERIFY(reworks.isEmpty());
    QCOMPARE(panel->guiState(), QString("CommentEntry"));
    // The notes close the loaded run: the sequencer is free again.
    QVERIFY(StationTest::waitUntil([&] { return rework.sequencer()->checkSequencerAvailable(); }));
    QCOMPARE(rework.sequencer()->functionMode(), QString("Normal"));
    // Destroying the panel after the notes are saved has nothing left to release, and the mode
    // must stay as it is.
    panel.reset();
    QCOMPARE(rework.sequencer()->functionMode(), QString("Normal"));
}

void TestBeSelectReworkPanel::failedLoadGoesBackToTheResults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("serial");

    // The origin tells who reported the failure: the sequencer itself for this row, the back-end's
    // own slot for the two others. Each row has its own serial number, so a results file left by
    // one row cannot be taken for another's.
    QTest::newRow("a sequence that cannot be opened")
        << "broken sequence" << "Sequencer_ERROR_sequence_file_cannot_be_opened" << "sequencer.errorOccurred"
        << "SN0000000011";
    QTest::newRow("a results file that holds no run")
        << "empty results" << "SelectSequenceReworkPanel_ERROR_Failure_to_load_sequence"
        << "backend.sltSequenceLoaded" << "SN0000000012";
    QTest::newRow("a results file gone before the load")
        << "missing results" << "SelectSequenceReworkPanel_ERROR_Failure_to_load_sequence"
        << "backend.sltSequenceLoaded" << "SN0000000013";
}

void TestBeSelectReworkPanel::failedLoadGoesBackToTheResults()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, origin);
    QFETCH(QString, serial);
    // One application per process: the rows share the station, each with a panel of its own.
    if (!m_station)
        m_station = std::make_unique<ReworkStation>();
    ReworkStation &rework = *m_station;
    QVERIFY(rework.valid);
    // Two rows use the shared sequence. The broken one is written separately below, so that the
    // damage does not reach the other rows.
    QString baseName = rework.baseName;
    if (fault == "broken sequence") {
        baseName = rework.station.writeSequence("RW6", "broken",
            { PanelStation::step(QStringLiteral("testStep"), { PanelStation::started() }) });
        QVERIFY(!baseName.isEmpty());
    }
    // Takes the id from the first part of the base name and the label from the third, so the
    // results file belongs to the chosen sequence: for the broken one that is "RW6" and "broken".
    const QString resultsPath = rework.station.writeResultsFile(serial, baseName.section('_', 0, 0), 1,
        baseName.section('_', 2, 2), "K");
    QVERIFY(!resultsPath.isEmpty());

    // Owned through a pointer so that the panel can be destroyed before the row ends and the
    // sequencer checked afterwards; the reference just shortens the calls.
    auto owner = std::make_unique<BeSelectReworkPanel>();
    BeSelectReworkPanel &panel = *owner;
    QSignalSpy errors(&panel, &BeSelectReworkPanel::errorOccurred);
    QSignalSpy cleared(&panel, &BeSelectReworkPanel::clearError);
    if (fault == "broken sequence") {
        // Listed while it was sound; the file is damaged before the operator validates.
        QFile file(QDir(rework.station.sequencesFolder()).filePath(baseName + ".seq"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a sequence");
        file.close();
    }
    // The file is removed after its row is selected and just before the load. Removed earlier, it
    // would not be listed and chooseRun() would fail before the part under test.
    QVERIFY(rework.chooseRun(panel, baseName, QFileInfo(resultsPath).fileName(), [&] {
        if (fault == "missing results")
            QFile::remove(resultsPath);
    }));
    if (fault == "missing results")
        QVERIFY(!QFileInfo::exists(resultsPath));

    QVERIFY(inState(panel, "error"));
    QCOMPARE(panel.guiState(), QString("Error"));
    QVERIFY(!errors.isEmpty());
    // Compares the last error, because a failing load may report more than one.
    QCOMPARE(errors.last().at(0).toString(), message);
    QCOMPARE(errors.last().at(1).toString(), origin);
    // Acknowledged, the chart goes back to the results of the chosen sequence.
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "resultsSelection"));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(panel.guiState(), QString("ResultsSelection"));
    // The row that failed is no longer selected, while the sequence stays chosen: the operator
    // only picks another results file.
    QCOMPARE(panel.resultsListIndex(), -1);
    QCOMPARE(panel.sequenceFieldValue(), baseName);
    // Closing the panel releases whatever the failed load left: the next row starts afresh.
    owner.reset();
    // The next row shares this sequencer, so a run still held here would make that row fail.
    QVERIFY(StationTest::waitUntil([&] { return rework.sequencer()->checkSequencerAvailable(); }));
    QCOMPARE(rework.sequencer()->functionMode(), QString("Normal"));
}

void TestBeSelectReworkPanel::refusedLoadEndsTheWait()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    // A written file is enough, as the load is refused before its content could matter. That saves
    // finishing a real run.
    const QString resultsPath = rework.station.writeResultsFile(c_serial, c_sequenceId, 1, "redo", "K");
    QVERIFY(!resultsPath.isEmpty());
    // An operator without the rework right: the sequencer refuses the load and says nothing to the screen.
    QVERIFY(rework.station.login("O"));
    BeSelectReworkPanel panel;
    QSignalSpy errors(&panel, &BeSelectReworkPanel::errorOccurred);
    QVERIFY(rework.chooseRun(panel, rework.baseName, QFileInfo(resultsPath).fileName()));

    QVERIFY(inState(panel, "error"));
    // Exactly one error, raised by the back-end where it enters the load state. Without it the
    // operator would be left with a wait that no signal ends.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QString("SelectSequenceReworkPanel_ERROR_Failure_to_load_sequence"));
    QCOMPARE(errors.first().at(1).toString(), QString("backend.sltOnEntryStateLoadSequencer"));
    // With an error shown, the validate button acknowledges it instead of validating, and the
    // stored event leads back to the results.
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "resultsSelection"));
    QCOMPARE(rework.sequencer()->functionMode(), QString("Normal"));
}

void TestBeSelectReworkPanel::failedSaveGoesBackToTheSteps()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    const QString resultsFile = rework.finishFailedRun();
    QVERIFY(!resultsFile.isEmpty());
    BeSelectReworkPanel panel;
    QSignalSpy errors(&panel, &BeSelectReworkPanel::errorOccurred);
    QSignalSpy reworks(&panel, &BeSelectReworkPanel::startRework);
    QVERIFY(rework.chooseRun(panel, rework.baseName, resultsFile));
    QVERIFY(inState(panel, "commentEntry"));
    panel.submitComment("r");
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "stepSelection"));
    QCOMPARE(panel.stepsToRework(), QList<int> { 1 });

    // Another operator takes over, without the rework right: the rework cannot start.
    QVERIFY(rework.station.login("O"));
    // The second validation, from the steps, is the one that starts the rework; the refusal shows
    // there, after the run was loaded with the right.
    panel.clickOnValidateButton();
    QVERIFY(inState(panel, "error"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(),
        QString("SelectSequenceReworkPanel_ERROR_Failure_to_save_and_start_sequence_rework"));
    QCOMPARE(errors.first().at(1).toString(), QString("backend.sltOnEntryStateSaveAndStartSequencer"));
    QVERIFY(reworks.isEmpty());

    panel.clickOnValidateButton();
    // Acknowledges the error. It leads back to the steps and not to the results, so neither the
    // load nor the choice has to be repeated.
    QVERIFY(inState(panel, "stepSelection"));
    QCOMPARE(panel.guiState(), QString("StepsSelection"));
    // The choice of steps is still there for the next try.
    QCOMPARE(panel.stepsToRework(), QList<int> { 1 });
}

// The panel still owns the loaded run as long as the rework is not handed over, so its destructor
// has to release it. Otherwise the sequencer would stay busy with a run that no screen shows.
void TestBeSelectReworkPanel::closingBeforeTheHandOverAbortsTheRework()
{
    ReworkStation rework;
    QVERIFY(rework.valid);
    const QString resultsFile = rework.finishFailedRun();
    QVERIFY(!resultsFile.isEmpty());
    auto panel = std::make_unique<BeSelectReworkPanel>();
    QVERIFY(rework.chooseRun(*panel, rework.baseName, resultsFile));
    QVERIFY(inState(*panel, "commentEntry"));
    QVERIFY(rework.sequencer()->currentSequence());
    QCOMPARE(rework.sequencer()->functionMode(), QString("SequenceRework"));
    // The state to be undone: a run is loaded, the mode is rework and the sequencer takes nothing
    // else.
    QVERIFY(!rework.sequencer()->checkSequencerAvailable());

    panel.reset();
    // The run loaded for rework is released: the station can run or rework again.
    QVERIFY(StationTest::waitUntil([&] { return rework.sequencer()->checkSequencerAvailable(); }));
    QVERIFY(!rework.sequencer()->currentSequence());
    QCOMPARE(rework.sequencer()->functionMode(), QString("Normal"));
}

void TestBeSelectReworkPanel::cleanupTestCase()
{
    // Qt Test calls this after the last case. It ends the shared station before the test object
    // itself goes; where failedLoadGoesBackToTheResults() did not run the pointer is null and the
    // reset does nothing.
    m_station.reset();
}

QTEST_MAIN(TestBeSelectReworkPanel)
#include "tst_be_select_rework_panel.moc"
