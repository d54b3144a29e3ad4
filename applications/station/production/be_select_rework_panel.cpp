/*
 * Leads the operator from a sequence and one of its results to a comment, the steps to redo and
 * the hand-over, driven by a state chart read from a resource. Operator slots and sequencer
 * signals record what was chosen or reported and submit events; the chart picks the next state,
 * whose entry action updates the properties and calls the sequencer or the application. Sequencer
 * signals meet in checkDataReady(), which reads the current state to tell what they allow. Signals
 * such as errorOccurred or startRework may make the screen delete this object, so the code
 * following them first checks a QPointer to itself. Until m_finished is set, the destructor aborts
 * a loaded rework.
 */
#include <station/production/be_select_rework_panel.h>

#include <sequencer/run/d_gui_step.h>
#include <utilities/logging/d_utilities_log.h>
#include <station/common/i_panel_application.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>
#include <QScxmlError>
#include <QScxmlStateMachine>
#include <QStringList>

// The chart ships in a resource of this static library: a user links only
// the objects it references, so the resource is brought in by name.
static void initChartResource()
{
    // Q_INIT_RESOURCE declares an external function, so it cannot be used inside a namespace; this
    // is why the helper is a static function placed before the anonymous namespace.
    Q_INIT_RESOURCE(station_fsm);
}

namespace {

// The chart's states.
const QString c_stateIdle = QStringLiteral("idle");
// These must equal the chart's state ids to the letter: connectEntryActions() looks them up by
// name, and checkDataReady() compares them with currentStateName().
const QString c_stateError = QStringLiteral("error");
const QString c_stateSequenceSelection = QStringLiteral("sequenceSelection");
const QString c_stateResultsSelection = QStringLiteral("resultsSelection");
const QString c_stateLoadSequencer = QStringLiteral("loadSequencer");
const QString c_stateCommentEntry = QStringLiteral("commentEntry");
const QString c_stateStepSelection = QStringLiteral("stepSelection");
const QString c_stateSaveAndStartSequencer = QStringLiteral("saveAndStartSequencer");
const QString c_stateSaveAndUnloadSequencer = QStringLiteral("saveAndUnloadSequencer");
const QString c_stateLaunchRework = QStringLiteral("launchRework");
const QString c_stateCloseWindow = QStringLiteral("closeWindow");

// The chart's events.
const QString c_eventDataReady = QStringLiteral("dataReady");
// Nothing here checks the event names against the chart, whereas the state names are checked in
// connectEntryActions(). Rename an event in both places together.
const QString c_eventErrorOccurred = QStringLiteral("errorOccurred");
const QString c_eventValidate = QStringLiteral("validate");
const QString c_eventSequenceFieldClicked = QStringLiteral("sequenceFieldClicked");
const QString c_eventResultsFieldClicked = QStringLiteral("resultsFieldClicked");
const QString c_eventSequencerLoaded = QStringLiteral("sequencerLoaded");
const QString c_eventNotesOnly = QStringLiteral("notesOnly");
const QString c_eventBack = QStringLiteral("back");
const QString c_eventSavingDone = QStringLiteral("savingDone");
const QString c_eventDone = QStringLiteral("done");
const QString c_eventAcknowledgeError = QStringLiteral("acknowledgeError");
const QString c_eventAckToSequenceSelection = QStringLiteral("ackErrorReturnToSequenceSelection");
const QString c_eventAckToResultsSelection = QStringLiteral("ackErrorReturnToResultsSelection");
const QString c_eventAckToStepsSelection = QStringLiteral("ackErrorReturnToStepsSelection");

// The events that setAcknowledgeErrorEvent() accepts. The list is built at the first call, after
// the constants above have been initialised.
const QStringList &acknowledgeEvents()
{
    static const QStringList events = {
        c_eventAcknowledgeError,
        c_eventAckToSequenceSelection,
        c_eventAckToResultsSelection,
        c_eventAckToStepsSelection,
    };
    return events;
}

} // namespace

// The values of guiState, coarser than the chart's states: loadSequencer shows as Waiting, while
// the two saving states, launchRework and closeWindow set none, so the screen keeps the view it
// had.
const QString BeSelectReworkPanel::C_srpGuiStateInitial = QStringLiteral("Idle");
const QString BeSelectReworkPanel::C_srpGuiStateSequenceSelection = QStringLiteral("SequenceSelection");
const QString BeSelectReworkPanel::C_srpGuiStateResultsSelection = QStringLiteral("ResultsSelection");
const QString BeSelectReworkPanel::C_srpGuiStateCommentEntry = QStringLiteral("CommentEntry");
const QString BeSelectReworkPanel::C_srpGuiStateStepsSelection = QStringLiteral("StepsSelection");
const QString BeSelectReworkPanel::C_srpGuiStateWaiting = QStringLiteral("Waiting");
const QString BeSelectReworkPanel::C_srpGuiStateError = QStringLiteral("Error");
const QString BeSelectReworkPanel::C_chartFile = QStringLiteral(":/fsm/fsm_select_rework_panel.scxml");

// Loads the chart, connects the entry actions, then starts it. If the chart cannot be loaded or
// lacks a state, the object lives on without one: currentStateName() is then empty and
// submitEvent() does nothing.
BeSelectReworkPanel::BeSelectReworkPanel(QObject *parent)
    : QObject(parent)
    , m_acknowledgeErrorEvent(c_eventAcknowledgeError)
{
    initChartResource();
    QScxmlStateMachine *machine = QScxmlStateMachine::fromFile(C_chartFile);
    // fromFile() can return a machine although the chart did not parse, so a non-null pointer is
    // not enough and the parse errors are read too.
    if (!machine || !machine->parseErrors().isEmpty()) {
        D_LOG(critical) << "ERROR: Failure to load the rework selection chart" << C_chartFile;
        if (machine) {
            for (const QScxmlError &error : machine->parseErrors())
                D_LOG(critical) << "ERROR:" << error.toString();
        }
        delete machine;
        return;
    }
    machine->setParent(this);
    m_machine = machine;
    // Connected before start(), or the entry action of the initial state could be missed.
    if (!connectEntryActions()) {
        delete m_machine;
        m_machine = nullptr;
        return;
    }
    m_machine->start();
}

BeSelectReworkPanel::~BeSelectReworkPanel()
{
    if (m_machine) {
        // No entry action may run on a half-destroyed back-end.
        m_machine->disconnect(this);
        if (m_entryDepth > 0) {
            // Closed by the screen from a signal of an entry action: the
            // chart is still taking its event and goes once it is done.
            m_machine->setParent(nullptr);
            // The parent was removed first because a QObject deletes its children at once in its
            // destructor, which would defeat the deferred deletion.
            m_machine->deleteLater();
        } else {
            delete m_machine;
        }
        m_machine = nullptr;
    }
    if (!m_sequencer)
        return;
    // Must precede abortRework(): signals the sequencer sends while it leaves the rework mode
    // would otherwise reach checkDataReady() on an object being destroyed.
    disconnectSequencer();
    // A run loaded for rework and not handed over would hold the sequencer.
    if (!m_finished && m_sequencer->functionMode() == Sequencer::C_functionModeSequenceRework) {
        D_LOG(debug) << "[-- GUI --] : Rework selection closed before the hand-over, the loaded rework is aborted";
        m_sequencer->abortRework();
    }
}

void BeSelectReworkPanel::registerClass()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<BeSelectReworkPanel>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeSelectReworkPanel");
}

// Ties each chart state to the method that runs when it is entered. It stops at the first missing
// state and returns false; the constructor then deletes the chart, and the connections already
// made go with it.
bool BeSelectReworkPanel::connectEntryActions()
{
    const QList<QPair<QString, void (BeSelectReworkPanel::*)()>> actions = {
        { c_stateIdle, &BeSelectReworkPanel::enterIdle },
        { c_stateSequenceSelection, &BeSelectReworkPanel::enterSequenceSelection },
        { c_stateResultsSelection, &BeSelectReworkPanel::enterResultsSelection },
        { c_stateLoadSequencer, &BeSelectReworkPanel::enterLoadSequencer },
        { c_stateCommentEntry, &BeSelectReworkPanel::enterCommentEntry },
        { c_stateStepSelection, &BeSelectReworkPanel::enterStepSelection },
        { c_stateSaveAndStartSequencer, &BeSelectReworkPanel::enterSaveAndStartSequencer },
        { c_stateSaveAndUnloadSequencer, &BeSelectReworkPanel::enterSaveAndUnloadSequencer },
        { c_stateLaunchRework, &BeSelectReworkPanel::enterLaunchRework },
        { c_stateCloseWindow, &BeSelectReworkPanel::enterCloseWindow },
        { c_stateError, &BeSelectReworkPanel::enterError },
    };
    // With false the list holds parent states as well as leaves, so a state that contains others
    // is found too.
    const QStringList states = m_machine->stateNames(false);
    for (const auto &action : actions) {
        if (!states.contains(action.first)) {
            D_LOG(critical) << "ERROR: The rework selection chart has no state" << action.first;
            return false;
        }
        const auto entry = action.second;
        // The slot is called with true on entry and false on exit; only entry matters here.
        // Passing this as context ends the connection when the object goes.
        m_machine->connectToState(action.first, this, [this, entry](bool active) {
            if (!active)
                return;
            // What belonged to the state just left is dropped: a validation may be submitted
            // again, and a load still waiting for a release is cancelled. If an error interrupts
            // that wait, for example, a sequencer freed later starts no load.
            m_validateSubmittedIn.clear();
            m_loadAfterRelease = false;
            // Tells the destructor that an entry action is running and that the chart is in the
            // middle of its event.
            ++m_entryDepth;
            QPointer<BeSelectReworkPanel> alive(this);
            (this->*entry)();
            // The entry action may have led to the deletion of this object; its counter can then
            // no longer be touched.
            if (alive)
                --m_entryDepth;
        });
    }
    return true;
}

// Only leaf states are named, joined by dots if several are active at once. The comparisons with
// the state constants therefore hold while a single leaf is active, giving for example "idle".
QString BeSelectReworkPanel::currentStateName() const
{
    if (!m_machine)
        return QString();
    return m_machine->activeStateNames(true).join(QLatin1Char('.'));
}

// The event is queued, so code that reads currentStateName() right after this call must expect the
// old state. Without a running chart the event is dropped.
void BeSelectReworkPanel::submitEvent(const QString &event)
{
    if (!m_machine || !m_machine->isRunning())
        return;
    m_machine->submitEvent(event);
}

void BeSelectReworkPanel::submitValidate()
{
    // Events wait in the chart's queue: a second validation in the same
    // state (a double click, or a selection found ready while the operator
    // validates) would act on the next state and skip the operator's choice.
    const QString state = currentStateName();
    if (state == m_validateSubmittedIn)
        return;
    // Remembered until the next entry action clears it. Two quick validations in sequenceSelection
    // thus submit one event; the second finds the same name and returns.
    m_validateSubmittedIn = state;
    submitEvent(c_eventValidate);
}

// Tells the screen, then the chart. The message goes out first, while the state is still the one
// that failed; the Error view follows when the chart enters its error state.
void BeSelectReworkPanel::raiseError(const QString &message, const QString &origin)
{
    // Set before the signal so that requestReworkLoad() can tell that this failure has already
    // been reported and does not raise a second error.
    m_errorRaised = true;
    QPointer<BeSelectReworkPanel> alive(this);
    emit errorOccurred(message, origin);
    if (alive)
        submitEvent(c_eventErrorOccurred);
}

// Chooses where the operator returns after an error. The three selection states set it on entry
// and the other states leave it, so an error while loading or saving uses the event of the last
// selection state entered. An unknown name keeps the previous event.
void BeSelectReworkPanel::setAcknowledgeErrorEvent(const QString &event)
{
    if (acknowledgeEvents().contains(event))
        m_acknowledgeErrorEvent = event;
}

// ---------------------------------------------------------------- properties

void BeSelectReworkPanel::setApplicationObject(QObject *application)
{
    if (m_application == application)
        return;
    m_application = application;
    emit applicationObjectChanged();
}

// The old sequencer is disconnected before the pointer changes, since disconnectSequencer() works
// on m_sequencer. orderedSteps is read through the sequencer, so its change is signalled as well.
void BeSelectReworkPanel::setSequencerObject(Sequencer *sequencer)
{
    if (m_sequencer == sequencer)
        return;
    if (m_sequencer)
        disconnectSequencer();
    m_sequencer = sequencer;
    if (m_sequencer)
        connectSequencer();
    emit sequencerObjectChanged();
    emit orderedStepsChanged();
}

void BeSelectReworkPanel::setSequenceIdValidator(const QString &validator)
{
    if (m_sequenceIdValidator == validator)
        return;
    m_sequenceIdValidator = validator;
    emit sequenceIdValidatorChanged();
}

void BeSelectReworkPanel::setSerialNumberValidator(const QString &validator)
{
    if (m_serialNumberValidator == validator)
        return;
    m_serialNumberValidator = validator;
    emit serialNumberValidatorChanged();
}

// The list belongs to the loaded sequence and is null without one. Do not keep the pointer:
// another sequence brings another list, announced by orderedStepsChanged.
OLM_DGuiStep *BeSelectReworkPanel::orderedSteps() const
{
    DGuiSequence *sequence = loadedSequence();
    return sequence ? sequence->orderedSteps() : nullptr;
}

// Like the setters below, it signals only a real change, and only after the member holds the new
// value, so a handler that reads the property gets the new one.
void BeSelectReworkPanel::setGuiState(const QString &state)
{
    if (m_guiState == state)
        return;
    m_guiState = state;
    emit guiStateChanged();
}

void BeSelectReworkPanel::setSequenceFieldValue(const QString &value)
{
    if (m_sequenceFieldValue == value)
        return;
    m_sequenceFieldValue = value;
    emit sequenceFieldValueChanged();
}

void BeSelectReworkPanel::setResultsFieldValue(const QString &value)
{
    if (m_resultsFieldValue == value)
        return;
    m_resultsFieldValue = value;
    emit resultsFieldValueChanged();
}

void BeSelectReworkPanel::setCommentFieldValue(const QString &value)
{
    if (m_commentFieldValue == value)
        return;
    m_commentFieldValue = value;
    emit commentFieldValueChanged();
}

void BeSelectReworkPanel::setSequencesListIndex(int index)
{
    if (m_sequencesListIndex == index)
        return;
    m_sequencesListIndex = index;
    emit sequencesListIndexChanged();
}

void BeSelectReworkPanel::setResultsListIndex(int index)
{
    if (m_resultsListIndex == index)
        return;
    m_resultsListIndex = index;
    emit resultsListIndexChanged();
}

// ----------------------------------------------------------------- sequencer

void BeSelectReworkPanel::connectSequencer()
{
    Sequencer *sequencer = m_sequencer.data();
    // Availability, results and function mode arrive as separate signals. They share one slot that
    // examines the whole situation again, so the order in which they come does not matter.
    connect(sequencer, &Sequencer::sigSequencerAvailableChange, this, &BeSelectReworkPanel::checkDataReady);
    connect(sequencer, &Sequencer::sigSequencesChanged, this, &BeSelectReworkPanel::onSequencesListed);
    connect(sequencer, &Sequencer::sigResultsChanged, this, &BeSelectReworkPanel::checkDataReady);
    connect(sequencer, &Sequencer::sigSequenceChanged, this, &BeSelectReworkPanel::orderedStepsChanged);
    connect(sequencer, &Sequencer::sigReworkSequenceLoaded, this, &BeSelectReworkPanel::onReworkSequenceLoaded);
    connect(sequencer, &Sequencer::sigSetErrorMessage, this, &BeSelectReworkPanel::onSequencerError);
    // A released rework run frees the sequencer when it leaves the rework mode.
    connect(sequencer, &Sequencer::functionModeChanged, this, &BeSelectReworkPanel::checkDataReady);
}

void BeSelectReworkPanel::disconnectSequencer()
{
    // Removes all connections from the sequencer to this object at once. The pointer must not be
    // null; both callers test it first.
    m_sequencer->disconnect(this);
}

DGuiSequence *BeSelectReworkPanel::loadedSequence() const
{
    return m_sequencer ? m_sequencer->currentSequence() : nullptr;
}

// Submits what the current state was waiting for, if it is there. Idle, a chosen sequence and a
// delayed load need a free sequencer; the end of a load is looked for only when the sequencer is
// no longer available, as the run then occupies it. Calls in other states do nothing, so it may be
// called at any time.
void BeSelectReworkPanel::checkDataReady()
{
    if (!m_sequencer)
        return;
    const QString state = currentStateName();
    if (m_sequencer->checkSequencerAvailable()) {
        if (state == c_stateIdle) {
            // A list already filled is enough to go on. An empty one counts only once
            // m_sequencesListed says that the requested reading has answered.
            if (!m_sequencer->isSequenceFilesSourceModelEmpty() || m_sequencesListed) {
                submitEvent(c_eventDataReady);
            } else if (!m_sequencesRequested) {
                // Asked once: a folder without sequences gives an empty
                // list, which is shown rather than read again and again.
                m_sequencesRequested = true;
                // The request flag is set before the call: if the list is signalled from within
                // it, onSequencesListed() must already take it for the answer, and the nested
                // check must not ask again.
                m_sequencer->loadSequencesDirectory();
            }
        } else if (state == c_stateSequenceSelection && m_sequencesListIndex >= 0) {
            // With a row already chosen, the selection is validated without another click once the
            // sequencer is free. If the operator has just validated, submitValidate() drops this
            // one.
            submitValidate();
        } else if (state == c_stateLoadSequencer && m_loadAfterRelease) {
            // Cleared before the load, whose signals can come back here and would otherwise
            // request it a second time.
            m_loadAfterRelease = false;
            requestReworkLoad();
        }
        return;
    }
    // The comment and the steps wait for the chosen run's saved state: a
    // sequence and a database open before it is restored (or still open
    // from a run being released) would show steps without their results.
    if (state == c_stateLoadSequencer && m_reworkLoadReported && m_sequencer->isSequenceAvailable()
        && m_sequencer->isResultsAvailable())
        submitEvent(c_eventSequencerLoaded);
}

void BeSelectReworkPanel::onSequencesListed()
{
    // A list that arrives before idle has asked for one is not taken as the answer, so an empty
    // list at that moment does not pass for a folder without sequences.
    if (m_sequencesRequested)
        m_sequencesListed = true;
    checkDataReady();
}

void BeSelectReworkPanel::onReworkSequenceLoaded(bool succeeded)
{
    if (!succeeded) {
        //% "ERROR: the sequence cannot be loaded"
        raiseError(qtTrId("SelectSequenceReworkPanel_ERROR_Failure_to_load_sequence"),
            QStringLiteral("backend.sltSequenceLoaded"));
        return;
    }
    // Only half of the condition: checkDataReady() submits sequencerLoaded once the sequence and
    // the results are available too, now or at a later signal.
    m_reworkLoadReported = true;
    // A new run: the steps chosen for an earlier one mean nothing to it.
    forgetChosenSteps();
    // Has preselectFailedSteps() run once for this run. On later returns to the step selection the
    // operator's own choices stay as they are.
    m_preselectionPending = true;
    checkDataReady();
}

// Connected whatever the state, so a sequencer error sends the error event even outside a load.
void BeSelectReworkPanel::onSequencerError(const QString &message)
{
    raiseError(message, QStringLiteral("sequencer.errorOccurred"));
}

// ------------------------------------------------------------- entry actions

void BeSelectReworkPanel::enterIdle()
{
    setGuiState(C_srpGuiStateInitial);
    setSequencesListIndex(-1);
    m_sequenceFilterText.clear();
    m_sequenceFieldValue.clear();
    setResultsListIndex(-1);
    m_resultsFilterText.clear();
    m_resultsFieldValue.clear();
    setCommentFieldValue(QString());
    // Reset before checkDataReady(), so that each entry into idle may read the directory once
    // more.
    m_sequencesRequested = false;
    m_sequencesListed = false;
    checkDataReady();
}

void BeSelectReworkPanel::enterSequenceSelection()
{
    setAcknowledgeErrorEvent(c_eventAckToSequenceSelection);
    // The field returns to the text typed as filter, not the name of the row chosen before. Having
    // typed "ab" and picked a row, the operator who comes back finds "ab" again, no row chosen and
    // the list filtered by "ab".
    setSequenceFieldValue(m_sequenceFilterText);
    setSequencesListIndex(-1);
    if (m_sequencer)
        m_sequencer->setSequencesFilter(m_sequenceFieldValue, m_sequenceIdValidator);
    setGuiState(C_srpGuiStateSequenceSelection);
}

void BeSelectReworkPanel::enterResultsSelection()
{
    setAcknowledgeErrorEvent(c_eventAckToResultsSelection);
    // Works as in the sequence selection, but the filter also takes m_sequenceFieldValue, which
    // must still hold the sequence chosen earlier.
    setResultsFieldValue(m_resultsFilterText);
    setResultsListIndex(-1);
    if (m_sequencer)
        m_sequencer->setReworkableFilter(m_resultsFieldValue, m_sequenceFieldValue);
    setGuiState(C_srpGuiStateResultsSelection);
}

void BeSelectReworkPanel::enterLoadSequencer()
{
    QPointer<BeSelectReworkPanel> alive(this);
    //% "Please wait: reading the run's report..."
    emit startWaiting(qtTrId("SelectSequenceReworkPanel_Please_wait_Reading_sequence_report"),
        QStringLiteral("backend.sltOnEntryStateLoadSequencer"));
    if (!alive)
        return;
    // A report left from an earlier load would let checkDataReady() announce this one before it is
    // done.
    m_reworkLoadReported = false;
    setGuiState(C_srpGuiStateWaiting);
    if (!qobject_cast<IPanelApplication *>(m_application.data()))
        return;
    // loadedSequence() is null without a sequencer, so the sequencer can be used in the second
    // test and in the branch.
    if (loadedSequence() && m_sequencer->functionMode() == Sequencer::C_functionModeSequenceRework) {
        // The operator went back to choose again: the run loaded before
        // holds its results database, which a second load cannot open.
        // It is released as closing the panel would; the load follows once
        // the sequencer is free.
        m_loadAfterRelease = true;
        // m_loadAfterRelease is already set here because the function mode may change during this
        // call; checkDataReady() then finds the sequencer free and starts the load from there.
        m_sequencer->abortRework();
        return;
    }
    requestReworkLoad();
}

// Asks the application to load the chosen run. Called directly on entry when no earlier rework is
// loaded, or from checkDataReady() after a release.
void BeSelectReworkPanel::requestReworkLoad()
{
    auto *application = qobject_cast<IPanelApplication *>(m_application.data());
    if (!application)
        return;
    QPointer<BeSelectReworkPanel> alive(this);
    // Both flags are reset right before the call because the answer may come during it:
    // raiseError() sets the first, onReworkSequenceLoaded() the second. Resetting them afterwards
    // would erase that answer.
    m_errorRaised = false;
    m_reworkLoadReported = false;
    const bool prepared = application->prepareSequenceRework(m_sequenceFieldValue, m_resultsFieldValue,
        m_sequenceFilterText);
    if (!alive)
        return;
    // The sequencer reports the load itself, also a failed one, except when
    // it refused it at once without a word (no right, a sequence it cannot
    // open without a message): the wait must not last for ever then.
    if (!prepared && !m_errorRaised && !loadedSequence()) {
        raiseError(qtTrId("SelectSequenceReworkPanel_ERROR_Failure_to_load_sequence"),
            QStringLiteral("backend.sltOnEntryStateLoadSequencer"));
    }
}

void BeSelectReworkPanel::enterCommentEntry()
{
    QPointer<BeSelectReworkPanel> alive(this);
    // Ends the wait opened by enterLoadSequencer(). The step selection does the same, so either
    // state may follow the load.
    emit stopWaiting();
    if (alive)
        setGuiState(C_srpGuiStateCommentEntry);
}

void BeSelectReworkPanel::enterStepSelection()
{
    setAcknowledgeErrorEvent(c_eventAckToStepsSelection);
    // Done before the view changes, so the step list first appears with the failed steps already
    // marked.
    preselectFailedSteps();
    QPointer<BeSelectReworkPanel> alive(this);
    emit stopWaiting();
    if (alive)
        setGuiState(C_srpGuiStateStepsSelection);
}

void BeSelectReworkPanel::enterSaveAndStartSequencer()
{
    if (!m_sequencer)
        return;
    // Success and failure each submit one event, which the chart needs to leave this state.
    // m_finished is still false, so if the panel is closed after a failed save the destructor can
    // still abort the rework.
    if (m_sequencer->commentSequenceAndStartRework(m_commentFieldValue)) {
        submitEvent(c_eventSavingDone);
        return;
    }
    //% "ERROR: the rework cannot be saved and started"
    raiseError(qtTrId("SelectSequenceReworkPanel_ERROR_Failure_to_save_and_start_sequence_rework"),
        QStringLiteral("backend.sltOnEntryStateSaveAndStartSequencer"));
}

void BeSelectReworkPanel::enterSaveAndUnloadSequencer()
{
    if (!m_sequencer)
        return;
    // Saves the comment and finishes the rework instead of starting it; the outcome is reported as
    // in the state above.
    if (m_sequencer->commentSequenceAndFinishRework(m_commentFieldValue)) {
        submitEvent(c_eventSavingDone);
        return;
    }
    //% "ERROR: the notes cannot be saved"
    raiseError(qtTrId("SelectSequenceReworkPanel_ERROR_Failure_to_save_notes"),
        QStringLiteral("backend.sltOnEntryStateSaveAndUnloadSequencer"));
}

void BeSelectReworkPanel::enterLaunchRework()
{
    // Handed over before the screen hears of it: a screen that closes the
    // panel at once must not abort the rework it has just started.
    m_finished = true;
    QPointer<BeSelectReworkPanel> alive(this);
    // If the screen deletes the panel here, the destructor finds m_entryDepth at 1 or more and
    // defers the chart's deletion, and the guard below skips the last event.
    emit startRework();
    if (alive)
        submitEvent(c_eventDone);
}

void BeSelectReworkPanel::enterCloseWindow()
{
    // Keeps the destructor from calling abortRework() when the screen deletes the panel in answer
    // to closePanel.
    m_finished = true;
    QPointer<BeSelectReworkPanel> alive(this);
    emit closePanel();
    if (alive)
        submitEvent(c_eventDone);
}

void BeSelectReworkPanel::enterError()
{
    setGuiState(C_srpGuiStateError);
}

// ---------------------------------------------------------------- the steps

void BeSelectReworkPanel::preselectFailedSteps()
{
    // The flag is cleared only once a sequence is found, so a call without one leaves the
    // preselection to a later entry.
    if (!m_preselectionPending)
        return;
    DGuiSequence *sequence = loadedSequence();
    if (!sequence)
        return;
    m_preselectionPending = false;
    const OLM_DGuiStep *steps = sequence->orderedSteps();
    bool changed = false;
    for (int row = 0; row < steps->m_items.size(); ++row) {
        DGuiStep *step = steps->m_items.at(row).data();
        // Failed steps that cannot be reworked are left out. With rows 0 passed, 1 failed and
        // reworkable, 2 failed but not reworkable, only row 1 is chosen.
        if (!step || step->getStatus() != DAbstractGui::CeGsFailure || !step->isReworkableStep())
            continue;
        // Chosen as a click on the row would choose it, whatever the row showed before.
        if (!step->isReworkToDo())
            step->clickToSwitchReworkToDo();
        // A row is kept at most once, since the list serves as a set whose membership toggleStep()
        // inverts.
        if (!m_stepsToRework.contains(row)) {
            m_stepsToRework.append(row);
            changed = true;
        }
    }
    // One signal after the loop, however many rows were added.
    if (changed)
        emit hasStepsToReworkChanged();
}

// Switches one row of orderedSteps between chosen and not chosen, and returns whether the choice
// changed. An index outside the list, a null step or a step that cannot be reworked gives false.
// It does not signal; clickOnStep() does.
bool BeSelectReworkPanel::toggleStep(int index)
{
    DGuiSequence *sequence = loadedSequence();
    if (index < 0 || !sequence)
        return false;
    const OLM_DGuiStep *steps = sequence->orderedSteps();
    if (index >= steps->m_items.size())
        return false;
    DGuiStep *step = steps->m_items.at(index).data();
    if (!step)
        return false;
    // The step receives the click before its reworkability is tested, so m_stepsToRework stays
    // unchanged for a step that cannot be reworked although the step itself was called.
    step->clickToSwitchReworkToDo();
    if (!step->isReworkableStep())
        return false;
    // The list is switched separately from the step's own mark, so both must change together. With
    // rows 1 and 4 chosen, a click on 4 leaves 1, and another click adds 4 again.
    if (m_stepsToRework.contains(index))
        m_stepsToRework.removeAll(index);
    else
        m_stepsToRework.append(index);
    return true;
}

void BeSelectReworkPanel::forgetChosenSteps()
{
    if (m_stepsToRework.isEmpty())
        return;
    // Only the row numbers go; the marks held by the step objects are not touched.
    m_stepsToRework.clear();
    emit hasStepsToReworkChanged();
}

// ------------------------------------------------------------ operator slots

void BeSelectReworkPanel::clickInFilterSequenceField()
{
    // Giving up the row also lets filterSequences() accept typing again.
    setSequencesListIndex(-1);
    submitEvent(c_eventSequenceFieldClicked);
}

void BeSelectReworkPanel::filterSequences(const QString &text)
{
    // Ignored while a row is chosen: selectSequence() writes the row's name into the field, and if
    // that change came back here it would replace the typed filter.
    if (!m_sequencer || m_sequencesListIndex >= 0)
        return;
    m_sequenceFilterText = text;
    setSequenceFieldValue(text);
    m_sequencer->setSequencesFilter(text, m_sequenceIdValidator);
}

void BeSelectReworkPanel::selectSequence(int index)
{
    setSequencesListIndex(index);
    if (!m_sequencer)
        return;
    // Choosing a row shows its base name but leaves m_sequenceFilterText alone, so index -1 brings
    // the typed text back.
    setSequenceFieldValue(index >= 0 ? m_sequencer->getSequenceFilesModelBaseNameAt(index) : m_sequenceFilterText);
}

void BeSelectReworkPanel::clickInFilterResultsField()
{
    setResultsListIndex(-1);
    submitEvent(c_eventResultsFieldClicked);
}

void BeSelectReworkPanel::filterResults(const QString &text)
{
    // Same rule as for sequences: with a row chosen, the field holds a file name and not a filter.
    if (!m_sequencer || m_resultsListIndex >= 0)
        return;
    m_resultsFilterText = text;
    setResultsFieldValue(text);
    m_sequencer->setReworkableFilter(text, m_sequenceFieldValue);
}

void BeSelectReworkPanel::selectResults(int index)
{
    setResultsListIndex(index);
    if (!m_sequencer)
        return;
    // Takes the file name here, not a base name; requestReworkLoad() passes this value to the
    // application as the run to load.
    setResultsFieldValue(index >= 0 ? m_sequencer->getResultsFilesModelFileNameAt(index) : m_resultsFilterText);
}

void BeSelectReworkPanel::submitComment(const QString &text)
{
    // Only stored at this point; the two saving states hand it to the sequencer.
    setCommentFieldValue(text);
}

void BeSelectReworkPanel::clickOnNotesOnlyButton()
{
    submitEvent(c_eventNotesOnly);
}

void BeSelectReworkPanel::clickOnBackButton()
{
    submitEvent(c_eventBack);
}

void BeSelectReworkPanel::clickOnValidateButton()
{
    // In the error state the same button acknowledges the error, with the event set by the last
    // selection state, and does not go through submitValidate().
    if (currentStateName() == c_stateError) {
        QPointer<BeSelectReworkPanel> alive(this);
        emit clearError();
        if (alive)
            submitEvent(m_acknowledgeErrorEvent);
        return;
    }
    submitValidate();
}

void BeSelectReworkPanel::clickOnStep(int index)
{
    if (m_sequencer && m_sequencer->currentSequence())
        toggleStep(index);
    // Sent whatever toggleStep() returned, so the screen reads the choice again even after a
    // refused click.
    emit hasStepsToReworkChanged();
}
