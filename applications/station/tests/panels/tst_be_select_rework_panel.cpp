/*
 * Checks the rework selection at two levels. ChartRun runs the state chart alone: it sends events
 * and records the states entered, so the table of chartTransitions_data() spells out the paths the
 * chart must allow and the events it must ignore. The other tests work with BeSelectReworkPanel,
 * mostly over a sequencer made by a shared bench, and use inState() to wait, since the chart moves
 * only while the event loop runs. The sequence files are written once for the whole run. The login
 * and the sequencer are renewed for each test, and a panel held in m_panel goes before its
 * sequencer.
 */
#include "be_select_rework_panel.h"
#include "station_qml_types.h"

#include <sequencer_bench.h>
#include <wait_helpers.h>

#include <d_sort_filter_proxy_model.h>
#include <lib_sequencer.h>

#include <QGlobalStatic>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QScxmlStateMachine>
#include <QSignalSpy>
#include <QtTest>

using StationTest::SequencerBench;

// Built at its first use, in initTestCase(), when the application object already exists. It is
// shared by the whole run, so a test that changes its folders has to restore them.
Q_GLOBAL_STATIC(SequencerBench, bench)

namespace {

//! The chart of the program's resources, started, with every atomic state it enters in order.
class ChartRun : public QObject
{
public:
    // The states are connected before start(), so the entry into the initial state is recorded
    // too. Without a machine the constructor stops early, so a test has to check the pointer
    // first.
    ChartRun()
        : machine(QScxmlStateMachine::fromFile(BeSelectReworkPanel::C_chartFile))
    {
        if (!machine)
            return;
        // The chart is given a parent, so it is deleted together with this object.
        machine->setParent(this);
        // Passing false lists the compound states as well as the atomic ones, which is why "main"
        // is filtered out below.
        for (const QString &state : machine->stateNames(false)) {
            // The function is called with true on entry and false on exit. Only entries are
            // recorded, so leaving a state adds nothing to the trace.
            machine->connectToState(state, this, [this, state](bool active) {
                // "main" is the only compound state; its children say where the chart is.
                if (active && state != QLatin1String("main"))
                    entered << state;
            });
        }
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
        // With an empty list nothing is sent, and the call only waits for work queued earlier,
        // such as the chart's start.
        for (const QString &event : events)
            machine->submitEvent(event);
        bool taken = false;
        QMetaObject::invokeMethod(this, [&taken] { taken = true; }, Qt::QueuedConnection);
        return StationTest::waitUntil([&taken] { return taken; });
    }

    QScxmlStateMachine *machine = nullptr;
    // Grows for as long as the chart runs; a test may clear it to look only at what follows.
    QStringList entered;
};

//! What a back-end reads when its chart stands in \a state.
bool inState(const BeSelectReworkPanel &panel, const QString &state)
{
    // The chart handles its events in the event loop, so a plain comparison right after a call
    // could still see the previous state.
    return StationTest::waitUntil([&] { return panel.currentStateName() == state; });
}

} // namespace

/*!
 * The rework selection: its chart alone, and its back-end over the real
 * sequencer with its sequences and results folders.
 */
class TestBeSelectReworkPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The chart, headless.
    void chartIsTheProgramsOwn();
    void chartTransitions_data();
    void chartTransitions();

    // The back-end.
    void registeredForTheScreens();
    void startsIdleAndShowsTheListsFirstEntry();
    void withoutSequencerStaysIdle();
    void unlistedSequencesAreReadThenShown_data();
    void unlistedSequencesAreReadThenShown();
    void sequenceFieldFiltersOnlyWithoutSelection();
    void preselectedSequenceValidatesByItself();
    void fieldClickGoesBackToTheSequences();
    void acknowledgeEventKeepsOnlyKnownEvents_data();
    void acknowledgeEventKeepsOnlyKnownEvents();
    void stepClickWithoutRunChangesNothing();
    void destructionOutsideReworkAbortsNothing();

private:
    //! A back-end over the bench's sequencer, with the chart in "sequenceSelection".
    BeSelectReworkPanel *panelInSequenceSelection();

    // The panel gets only the raw pointer, so this reference has to stay until the panel is gone.
    QSharedPointer<Sequencer> m_sequencer;
    QScopedPointer<BeSelectReworkPanel> m_panel;
    // The names that the bench returns for the "door" and "hood" sequences, which the sequence
    // field must show when their rows are selected.
    QString m_baseName;
    QString m_otherBaseName;
};

void TestBeSelectReworkPanel::initTestCase()
{
    QVERIFY(bench->isValid());
    // The two sequences differ in the words "door" and "hood", so a filter on either word leaves
    // one row out of two.
    m_baseName = bench->writeSequence("RW1", 1, "door",
        SequencerBench::linearSequence("RW1", "Door", { { { "id", "A" } } }));
    m_otherBaseName = bench->writeSequence("RW2", 3, "hood",
        SequencerBench::linearSequence("RW2", "Hood", { { { "id", "B" } } }));
    QVERIFY(!m_baseName.isEmpty());
    QVERIFY(!m_otherBaseName.isEmpty());
}

void TestBeSelectReworkPanel::init()
{
    QVERIFY(bench->login(SequencerBench::c_operatorNumber));
    // A new sequencer has listed no files yet: a test either calls listSequences() first or lets
    // the panel have the folder read.
    m_sequencer = bench->createSequencer();
    QVERIFY(m_sequencer);
}

void TestBeSelectReworkPanel::cleanup()
{
    // The panel still refers to the sequencer and so has to be destroyed first.
    m_panel.reset();
    bench->destroySequencer(m_sequencer);
}

// Returns null when the chart does not get there in time, so callers check the result before using
// it. m_panel keeps the ownership.
BeSelectReworkPanel *TestBeSelectReworkPanel::panelInSequenceSelection()
{
    m_panel.reset(new BeSelectReworkPanel);
    m_panel->setSequencerObject(m_sequencer.data());
    if (!inState(*m_panel, "sequenceSelection"))
        return nullptr;
    return m_panel.data();
}

// -------------------------------------------------------------------- chart

void TestBeSelectReworkPanel::chartIsTheProgramsOwn()
{
    // Making a back-end brings the chart's resource in.
    BeSelectReworkPanel panel;
    QVERIFY(panel.isChartValid());
    ChartRun run;
    QVERIFY(run.machine);
    // A chart that cannot be parsed still yields a machine object, so the pointer check alone is
    // not enough.
    QVERIFY(run.machine->parseErrors().isEmpty());
    QCOMPARE(run.machine->name(), QString("fsm_select_rework_panel"));
    // Sorting makes the comparison independent of the order in the chart. The sort is case
    // sensitive, which puts "Final" before the lower-case names.
    QStringList states = run.machine->stateNames(false);
    states.sort();
    QCOMPARE(states,
        (QStringList { "Final", "closeWindow", "commentEntry", "error", "idle", "launchRework", "loadSequencer",
            "main", "resultsSelection", "saveAndStartSequencer", "saveAndUnloadSequencer", "sequenceSelection",
            "stepSelection" }));
    // The start is handled in the event loop, so the first state has to be waited for.
    QVERIFY(StationTest::waitUntil([&] { return run.entered == QStringList { "idle" }; }));
    QCOMPARE(run.machine->activeStateNames(true), QStringList { "idle" });
}

// Each row begins with the chart already in "idle". "entered" lists the states that follow, in
// order, without "idle" itself, and an event that must be ignored simply adds no state.
void TestBeSelectReworkPanel::chartTransitions_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<bool>("finished");

    // The shared way to the comment, one state for each event: dataReady opens the sequences, the
    // first validate the results, the second the loading, and sequencerLoaded the comment.
    const QStringList toComment { "dataReady", "validate", "validate", "sequencerLoaded" };
    const QStringList commentTrace { "sequenceSelection", "resultsSelection", "loadSequencer", "commentEntry" };

    // After the comment, the first validate opens the steps, the second starts the saving,
    // savingDone launches the rework and done ends the chart.
    QTest::newRow("a rework")
        << toComment + QStringList { "validate", "validate", "savingDone", "done" }
        << commentTrace + QStringList { "stepSelection", "saveAndStartSequencer", "launchRework", "Final" } << true;
    // notesOnly leaves the comment by another saving state, and the chart closes the window
    // without passing through the steps.
    QTest::newRow("notes only") << toComment + QStringList { "notesOnly", "savingDone", "done" }
                                << commentTrace + QStringList { "saveAndUnloadSequencer", "closeWindow", "Final" }
                                << true;

    QTest::newRow("an error in idle is ignored") << QStringList { "errorOccurred" } << QStringList() << false;
    QTest::newRow("idle waits for the data only")
        << QStringList { "validate", "back", "sequencerLoaded", "savingDone", "done", "notesOnly" } << QStringList()
        << false;
    // Of four events only dataReady moves the chart. A state entered again would appear twice in
    // the trace, so these clicks must not even re-enter it.
    QTest::newRow("a field click where the chart is already")
        << QStringList { "dataReady", "sequenceFieldClicked", "resultsFieldClicked", "back" }
        << QStringList { "sequenceSelection" } << false;
    // Three events lead to "loadSequencer" and the next three are ignored there: only the end of
    // the load or an error goes on from it.
    QTest::newRow("the load is waited for")
        << QStringList { "dataReady", "validate", "validate", "validate", "notesOnly", "sequenceFieldClicked" }
        << QStringList { "sequenceSelection", "resultsSelection", "loadSequencer" } << false;

    QTest::newRow("back to the sequences from the results")
        << QStringList { "dataReady", "validate", "sequenceFieldClicked" }
        << QStringList { "sequenceSelection", "resultsSelection", "sequenceSelection" } << false;
    // Going back to the results discards the load: validate leads through "loadSequencer" again
    // before the comment returns.
    QTest::newRow("back from the comment")
        << toComment + QStringList { "resultsFieldClicked", "validate", "sequencerLoaded", "sequenceFieldClicked" }
        << commentTrace + QStringList { "resultsSelection", "loadSequencer", "commentEntry", "sequenceSelection" }
        << false;
    // "back" returns from the steps to the comment without another load, while a click on the
    // results field leads through the load again. Each of the twelve events makes one move.
    QTest::newRow("back from the steps")
        << toComment
            + QStringList { "validate", "back", "validate", "resultsFieldClicked", "validate", "sequencerLoaded",
                  "validate", "sequenceFieldClicked" }
        << commentTrace
            + QStringList { "stepSelection", "commentEntry", "stepSelection", "resultsSelection", "loadSequencer",
                  "commentEntry", "stepSelection", "sequenceSelection" }
        << false;

    // validate is ignored in "error", so four events give three states: only an acknowledgement
    // leads out.
    QTest::newRow("an error acknowledged back to the sequences")
        << QStringList { "dataReady", "errorOccurred", "validate", "ackErrorReturnToSequenceSelection" }
        << QStringList { "sequenceSelection", "error", "sequenceSelection" } << false;
    // The acknowledgement's own name decides where the chart goes, not the state in which the
    // error occurred; the back-end therefore has to keep a suitable event ready.
    QTest::newRow("a failed load acknowledged back to the results")
        << QStringList { "dataReady", "validate", "validate", "errorOccurred", "ackErrorReturnToResultsSelection" }
        << QStringList { "sequenceSelection", "resultsSelection", "loadSequencer", "error", "resultsSelection" }
        << false;
    QTest::newRow("a failed save acknowledged back to the steps")
        << toComment + QStringList { "validate", "validate", "errorOccurred", "ackErrorReturnToStepsSelection" }
        << commentTrace + QStringList { "stepSelection", "saveAndStartSequencer", "error", "stepSelection" } << false;
    QTest::newRow("a failed save of notes acknowledged back to the comment's selection")
        << toComment + QStringList { "notesOnly", "errorOccurred", "ackErrorReturnToResultsSelection" }
        << commentTrace + QStringList { "saveAndUnloadSequencer", "error", "resultsSelection" } << false;
    // In "error", neither a second error nor done has an effect. The plain acknowledgement leads
    // to "idle", from where dataReady starts the selection again.
    QTest::newRow("the first acknowledgement goes back to idle")
        << QStringList { "dataReady", "errorOccurred", "errorOccurred", "done", "acknowledgeError", "dataReady" }
        << QStringList { "sequenceSelection", "error", "idle", "sequenceSelection" } << false;

    // The error between savingDone and done is ignored, so the trace is the same as that of a
    // normal rework.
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
    // Lets the chart start and enter "idle", which is then checked and cleared so that the rows
    // need not repeat it.
    QVERIFY(run.submit({}));
    QCOMPARE(run.entered, QStringList { "idle" });
    run.entered.clear();
    // Connected before the events are sent, as the chart may finish while they are being taken.
    QSignalSpy finishedSpy(run.machine, &QScxmlStateMachine::finished);

    QVERIFY(run.submit(events));

    QCOMPARE(run.entered, entered);
    // An empty trace means that the chart never left "idle". For a finished row, the last entry is
    // "Final", which still has to be reported as active.
    const QString last = entered.isEmpty() ? QString("idle") : entered.last();
    QCOMPARE(run.machine->activeStateNames(true), QStringList { last });
    QCOMPARE(finishedSpy.count(), finished ? 1 : 0);
    QCOMPARE(run.machine->isRunning(), !finished);
}

// ----------------------------------------------------------------- back-end

void TestBeSelectReworkPanel::registeredForTheScreens()
{
    // Called twice to show that a repeated registration leaves the type usable from QML.
    registerStationQmlTypes();
    registerStationQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The constants are named without a prefix, so they have to be readable as properties of the
    // object itself. An unknown name would raise an error in the binding, and the list would not
    // compare equal.
    component.setData("import App 1.0\n"
                      "BeSelectReworkPanel {\n"
                      "    property var states: [C_srpGuiStateInitial, C_srpGuiStateSequenceSelection,\n"
                      "        C_srpGuiStateResultsSelection, C_srpGuiStateCommentEntry,\n"
                      "        C_srpGuiStateStepsSelection, C_srpGuiStateWaiting, C_srpGuiStateError]\n"
                      "}\n",
        QUrl("qrc:/test/BackEnd.qml"));
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(qobject_cast<BeSelectReworkPanel *>(object.data()));
    QCOMPARE(object->property("states").toStringList(),
        (QStringList { "Idle", "SequenceSelection", "ResultsSelection", "CommentEntry", "StepsSelection", "Waiting",
            "Error" }));
}

void TestBeSelectReworkPanel::startsIdleAndShowsTheListsFirstEntry()
{
    // The files are listed before the panel gets the sequencer, so the chart finds its data at
    // once.
    QVERIFY(bench->listSequences(*m_sequencer));
    m_panel.reset(new BeSelectReworkPanel);
    // Before the event loop runs, nothing is entered: the screen sets the objects first.
    QCOMPARE(m_panel->guiState(), QString());
    // -2 holds until the chart has entered its first state, and -1 then means that no row is
    // selected. The two values differ so that the first -1 counts as a change and is notified.
    QCOMPARE(m_panel->sequencesListIndex(), -2);
    QCOMPARE(m_panel->resultsListIndex(), -2);
    QVERIFY(!m_panel->orderedSteps());
    QVERIFY(!m_panel->hasStepsToRework());
    QCOMPARE(m_panel->acknowledgeErrorEvent(), QString("acknowledgeError"));

    QSignalSpy states(m_panel.data(), &BeSelectReworkPanel::guiStateChanged);
    QSignalSpy sequenceIndex(m_panel.data(), &BeSelectReworkPanel::sequencesListIndexChanged);
    QSignalSpy resultsIndex(m_panel.data(), &BeSelectReworkPanel::resultsListIndexChanged);
    QSignalSpy sequencerChanges(m_panel.data(), &BeSelectReworkPanel::sequencerObjectChanged);
    QSignalSpy filters(m_sequencer.data(), &Sequencer::sigSetSequencesFilter);
    m_panel->setSequenceIdValidator("^RW");
    m_panel->setSequencerObject(m_sequencer.data());
    // Setting the same object again must not be notified a second time.
    m_panel->setSequencerObject(m_sequencer.data());
    QCOMPARE(sequencerChanges.count(), 1);

    QVERIFY(inState(*m_panel, "sequenceSelection"));
    // The screen's state is waited for by itself, as it is a different property from the chart's
    // state name.
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->guiState(), QString("SequenceSelection"), StationTest::c_eventuallyMs);
    QCOMPARE(states.count(), 2); // "Idle", then "SequenceSelection"
    QCOMPARE(m_panel->sequencesListIndex(), -1);
    QCOMPARE(m_panel->resultsListIndex(), -1);
    QCOMPARE(sequenceIndex.count(), 1);
    QCOMPARE(resultsIndex.count(), 1);
    // The event follows the chart's state: it was "acknowledgeError" before the start and now
    // leads back to the sequences.
    QCOMPARE(m_panel->acknowledgeErrorEvent(), QString("ackErrorReturnToSequenceSelection"));
    // The list is filtered with the empty text and the screen's validator.
    QVERIFY(!filters.isEmpty());
    QCOMPARE(filters.last().at(0).toString(), QString());
    QCOMPARE(filters.last().at(1).toString(), QString("^RW"));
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
    // The index is kept although there is no sequencer to give a name for the row, so the index
    // reads 0 while the field stays empty.
    panel.selectSequence(0);
    panel.clickOnValidateButton();
    panel.clickOnStep(0);
    QCOMPARE(panel.sequenceFieldValue(), QString());
    QCOMPARE(panel.sequencesListIndex(), 0);
    QSignalSpy states(&panel, &BeSelectReworkPanel::guiStateChanged);
    // wait() returns false when no signal came within 200 ms, which is how the test shows that the
    // chart did not move.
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
    const QString sequences = bench->sequencesPath();
    const QString aside = bench->rootPath() + "/aside";
    // The folder with the two sequences is moved aside and an empty one takes its place. The
    // second step runs only if the first succeeded.
    if (emptyFolder)
        QVERIFY(QDir().rename(sequences, aside) && QDir().mkpath(sequences));
    // Also runs when a later check returns early, so the following tests find their sequences
    // again. The empty folder is removed first to free the name for the renaming.
    const auto restore = qScopeGuard([&] {
        if (emptyFolder) {
            QDir(sequences).removeRecursively();
            QDir().rename(aside, sequences);
        }
    });
    // The premise of the test: with files already listed, the panel would have no reason to read
    // the folder.
    QVERIFY(m_sequencer->isSequenceFilesSourceModelEmpty());
    QSignalSpy reads(m_sequencer.data(), &Sequencer::sigLoadSequencesDirectory);
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);

    m_panel.reset(new BeSelectReworkPanel);
    m_panel->setSequencerObject(m_sequencer.data());

    QVERIFY(inState(*m_panel, "sequenceSelection"));
    // One read has to be enough even when the folder is empty. A chart that took an empty list for
    // "not read yet" would ask again and again.
    QCOMPARE(reads.count(), 1);
    QVERIFY(listed.count() >= 1);
    QCOMPARE(m_sequencer->sequencesList()->rowCount(), emptyFolder ? 0 : 2);
    // A second list does not make the chart read the folder again.
    m_sequencer->loadSequencesDirectory();
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
    // One read asked for by the panel and one by the test itself; a third would come from the
    // chart reacting to the new list.
    QCOMPARE(reads.count(), 2);
    QCOMPARE(m_panel->currentStateName(), QString("sequenceSelection"));
}

void TestBeSelectReworkPanel::sequenceFieldFiltersOnlyWithoutSelection()
{
    QVERIFY(bench->listSequences(*m_sequencer));
    BeSelectReworkPanel *panel = panelInSequenceSelection();
    QVERIFY(panel);
    // Made after the chart has reached the selection, so the filter set on the way there is not
    // counted.
    QSignalSpy filters(m_sequencer.data(), &Sequencer::sigSetSequencesFilter);
    QSignalSpy fieldChanges(panel, &BeSelectReworkPanel::sequenceFieldValueChanged);
    // The validator takes the sequence's part out of a scanned text.
    panel->setSequenceIdValidator("h[a-z]+");

    panel->filterSequences("scan:hood");
    QCOMPARE(panel->sequenceFieldValue(), QString("scan:hood"));
    QCOMPARE(filters.count(), 1);
    // The sequencer receives the whole typed text and the validator separately. In "scan:hood" the
    // pattern matches "hood", which leaves the one row waited for next.
    QCOMPARE(filters.last(), (QList<QVariant> { "scan:hood", "h[a-z]+" }));
    QTRY_COMPARE_WITH_TIMEOUT(m_sequencer->sequencesList()->rowCount(), 1, StationTest::c_eventuallyMs);

    // The index refers to the filtered list, where the only row is the "hood" sequence.
    panel->selectSequence(0);
    QCOMPARE(panel->sequencesListIndex(), 0);
    QCOMPARE(panel->sequenceFieldValue(), m_otherBaseName);
    // With a row selected, typing filters nothing.
    panel->filterSequences("door");
    QCOMPARE(panel->sequenceFieldValue(), m_otherBaseName);
    QCOMPARE(filters.count(), 1);
    // No row: the field shows what was typed.
    panel->selectSequence(-1);
    QCOMPARE(panel->sequenceFieldValue(), QString("scan:hood"));
    // The typed text, the name of the selected row, and the typed text again. The typing ignored
    // in between is not notified.
    QCOMPARE(fieldChanges.count(), 3);

    panel->selectSequence(0);
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "resultsSelection"));
    QCOMPARE(panel->guiState(), QString("ResultsSelection"));
    // An error from here on leads back to the results, so the chosen sequence is not lost.
    QCOMPARE(panel->acknowledgeErrorEvent(), QString("ackErrorReturnToResultsSelection"));
    QCOMPARE(panel->resultsListIndex(), -1);
    QCOMPARE(panel->sequenceFieldValue(), m_otherBaseName);
}

void TestBeSelectReworkPanel::preselectedSequenceValidatesByItself()
{
    QVERIFY(bench->listSequences(*m_sequencer));
    BeSelectReworkPanel *panel = panelInSequenceSelection();
    QVERIFY(panel);
    // Selecting does not validate by itself; the chart stays in the selection until the sequencer
    // tells of a change.
    panel->selectSequence(1);
    // A new list of sequences (or any change the sequencer tells) finds the chosen row.
    m_sequencer->loadSequencesDirectory();
    QVERIFY(inState(*panel, "resultsSelection"));
    QCOMPARE(panel->sequenceFieldValue(), m_sequencer->getSequenceFilesModelBaseNameAt(1));
}

void TestBeSelectReworkPanel::fieldClickGoesBackToTheSequences()
{
    QVERIFY(bench->listSequences(*m_sequencer));
    BeSelectReworkPanel *panel = panelInSequenceSelection();
    QVERIFY(panel);
    panel->filterSequences("door");
    // Waits for the filtered list, so that row 0 is certain to be the "door" sequence.
    QTRY_COMPARE_WITH_TIMEOUT(m_sequencer->sequencesList()->rowCount(), 1, StationTest::c_eventuallyMs);
    panel->selectSequence(0);
    panel->clickOnValidateButton();
    QVERIFY(inState(*panel, "resultsSelection"));

    QSignalSpy resultFilters(m_sequencer.data(), &Sequencer::sigSetResultFilter);
    panel->filterResults("SN4");
    QCOMPARE(panel->resultsFieldValue(), QString("SN4"));
    QCOMPARE(resultFilters.count(), 1);
    QCOMPARE(resultFilters.last().at(0).toString(), QString("SN4"));
    // The results are filtered by the typed text and by the chosen sequence together.
    QCOMPARE(resultFilters.last().at(1).toString(), m_baseName);
    // With no row selected, the field shows the typed text, just as the sequence field does.
    panel->selectResults(-1);
    QCOMPARE(panel->resultsFieldValue(), QString("SN4"));

    // In the sequence field, the choice is cleared and the typed text comes back.
    panel->clickInFilterSequenceField();
    // The index is cleared within the call, while the chart's own move has to be waited for.
    QCOMPARE(panel->sequencesListIndex(), -1);
    QVERIFY(inState(*panel, "sequenceSelection"));
    QCOMPARE(panel->sequenceFieldValue(), QString("door"));
    QCOMPARE(panel->guiState(), QString("SequenceSelection"));
    // Clicking the field again changes nothing more.
    panel->clickInFilterSequenceField();
    // Connecting after the click is early enough, as the chart would take the event only once the
    // event loop runs.
    QSignalSpy states(panel, &BeSelectReworkPanel::guiStateChanged);
    QVERIFY(!states.wait(200));
    QCOMPARE(panel->currentStateName(), QString("sequenceSelection"));
}

void TestBeSelectReworkPanel::acknowledgeEventKeepsOnlyKnownEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("kept");
    // The first four events are known and are kept as given. The last two must leave the value
    // that was set before them.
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
    // Sets a known event other than the initial "acknowledgeError", so that a refused event can be
    // told from a fall back to the initial value.
    panel.setAcknowledgeErrorEvent("ackErrorReturnToResultsSelection");
    panel.setAcknowledgeErrorEvent(event);
    QCOMPARE(panel.acknowledgeErrorEvent(), kept);
}

void TestBeSelectReworkPanel::stepClickWithoutRunChangesNothing()
{
    QVERIFY(bench->listSequences(*m_sequencer));
    BeSelectReworkPanel *panel = panelInSequenceSelection();
    QVERIFY(panel);
    QSignalSpy stepsChanges(panel, &BeSelectReworkPanel::hasStepsToReworkChanged);
    // Below, at and beyond the start of a list that has no steps: none of these indexes may be
    // used to reach a step.
    for (int index : { -1, 0, 5 })
        panel->clickOnStep(index);
    // Each click is notified, even though the answer stays false.
    QCOMPARE(stepsChanges.count(), 3);
    QVERIFY(!panel->hasStepsToRework());
    QVERIFY(panel->stepsToRework().isEmpty());
    QVERIFY(!panel->orderedSteps());
}

void TestBeSelectReworkPanel::destructionOutsideReworkAbortsNothing()
{
    QVERIFY(bench->listSequences(*m_sequencer));
    QVERIFY(panelInSequenceSelection());
    // The sequencer outlives the panel, so these spies still record what the panel's destruction
    // causes.
    QSignalSpy modes(m_sequencer.data(), &Sequencer::functionModeChanged);
    QSignalSpy finished(m_sequencer.data(), &Sequencer::sigSequenceFinished);
    m_panel.reset();
    // Leaving the selection before any rework was loaded must not change the sequencer's mode or
    // finish a sequence.
    QCOMPARE(m_sequencer->functionMode(), QString("Normal"));
    QVERIFY(modes.isEmpty());
    QVERIFY(finished.isEmpty());
}

QTEST_MAIN(TestBeSelectReworkPanel)
#include "tst_be_select_rework_panel.moc"
