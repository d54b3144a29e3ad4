#pragma once

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QScxmlStateMachine;

/*!
 * The back-end of the rework selection screen (QML type
 * "BeSelectReworkPanel" of the module "App" 1.0).
 *
 * The operator picks a sequence, then one stored results file of that
 * sequence, types a repair comment and either saves it alone ("notes
 * only") or picks the steps to do again and starts the rework run. The
 * steps of that dialogue are the states of the chart
 * ":/fsm/fsm_select_rework_panel.scxml", which this class loads and runs;
 * each state's entry action works on the sequencer and on the application
 * object, and tells the screen what to show through guiState, the field
 * values and the list positions.
 *
 * The screen makes one instance per opening of the popup, sets
 * applicationObject, sequencerObject and the validators, and destroys it
 * on closing. The chart enters its first state when the event loop next
 * runs, so that it sees what the screen has set. A back-end destroyed
 * before the rework was launched or the notes saved aborts the run it
 * loaded for rework.
 *
 * Errors reach the screen through errorOccurred(); the chart then waits in
 * its error state until the operator acknowledges with the validate
 * button, and goes back to the last selection it showed.
 *
 * The failed steps that can be reworked are chosen for the operator once
 * per loaded run, on the first showing of the steps list; the operator's
 * later choices stay when going back to the comment and on again.
 *
 * Everything runs on the main thread, with the sequencer and the
 * application. Events into the chart are queued: an entry action always
 * completes before the next state is entered.
 */
class BeSelectReworkPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *applicationObject READ applicationObject WRITE setApplicationObject
                   NOTIFY applicationObjectChanged FINAL)
    Q_PROPERTY(Sequencer *sequencerObject READ sequencerObject WRITE setSequencerObject
                   NOTIFY sequencerObjectChanged FINAL)
    Q_PROPERTY(QString sequenceIdValidator READ sequenceIdValidator WRITE setSequenceIdValidator
                   NOTIFY sequenceIdValidatorChanged FINAL)
    Q_PROPERTY(QString serialNumberValidator READ serialNumberValidator WRITE setSerialNumberValidator
                   NOTIFY serialNumberValidatorChanged FINAL)
    Q_PROPERTY(OLM_DGuiStep *orderedSteps READ orderedSteps NOTIFY orderedStepsChanged FINAL)
    Q_PROPERTY(bool hasStepsToRework READ hasStepsToRework NOTIFY hasStepsToReworkChanged FINAL)
    Q_PROPERTY(QString guiState READ guiState NOTIFY guiStateChanged FINAL)
    Q_PROPERTY(QString sequenceFieldValue READ sequenceFieldValue NOTIFY sequenceFieldValueChanged FINAL)
    Q_PROPERTY(QString resultsFieldValue READ resultsFieldValue NOTIFY resultsFieldValueChanged FINAL)
    Q_PROPERTY(QString commentFieldValue READ commentFieldValue NOTIFY commentFieldValueChanged FINAL)
    Q_PROPERTY(int sequencesListIndex READ sequencesListIndex NOTIFY sequencesListIndexChanged FINAL)
    Q_PROPERTY(int resultsListIndex READ resultsListIndex NOTIFY resultsListIndexChanged FINAL)

    Q_PROPERTY(QString C_srpGuiStateInitial READ guiStateInitial CONSTANT FINAL)
    Q_PROPERTY(QString C_srpGuiStateSequenceSelection READ guiStateSequenceSelection CONSTANT FINAL)
    Q_PROPERTY(QString C_srpGuiStateResultsSelection READ guiStateResultsSelection CONSTANT FINAL)
    Q_PROPERTY(QString C_srpGuiStateCommentEntry READ guiStateCommentEntry CONSTANT FINAL)
    Q_PROPERTY(QString C_srpGuiStateStepsSelection READ guiStateStepsSelection CONSTANT FINAL)
    Q_PROPERTY(QString C_srpGuiStateWaiting READ guiStateWaiting CONSTANT FINAL)
    Q_PROPERTY(QString C_srpGuiStateError READ guiStateError CONSTANT FINAL)

public:
    //! The values of guiState.
    static const QString C_srpGuiStateInitial; //!< "Idle"
    static const QString C_srpGuiStateSequenceSelection; //!< "SequenceSelection"
    static const QString C_srpGuiStateResultsSelection; //!< "ResultsSelection"
    static const QString C_srpGuiStateCommentEntry; //!< "CommentEntry"
    static const QString C_srpGuiStateStepsSelection; //!< "StepsSelection"
    static const QString C_srpGuiStateWaiting; //!< "Waiting"
    static const QString C_srpGuiStateError; //!< "Error"

    QString guiStateInitial() const { return C_srpGuiStateInitial; }
    QString guiStateSequenceSelection() const { return C_srpGuiStateSequenceSelection; }
    QString guiStateResultsSelection() const { return C_srpGuiStateResultsSelection; }
    QString guiStateCommentEntry() const { return C_srpGuiStateCommentEntry; }
    QString guiStateStepsSelection() const { return C_srpGuiStateStepsSelection; }
    QString guiStateWaiting() const { return C_srpGuiStateWaiting; }
    QString guiStateError() const { return C_srpGuiStateError; }

    //! The chart this back-end runs, from the program's resources.
    static const QString C_chartFile;

    //! Loads the chart and starts it; its first state is entered when the event loop next runs.
    explicit BeSelectReworkPanel(QObject *parent = nullptr);
    //! Aborts the run loaded for rework unless the rework was launched or the notes saved.
    ~BeSelectReworkPanel() override;

    //! Registers the type "BeSelectReworkPanel" in the QML module "App" 1.0, once per process.
    static void registerClass();

    QObject *applicationObject() const { return m_application; }
    //! The object behind "application"; its IPanelApplication loads the sequence for rework.
    void setApplicationObject(QObject *application);
    Sequencer *sequencerObject() const { return m_sequencer; }
    void setSequencerObject(Sequencer *sequencer);
    QString sequenceIdValidator() const { return m_sequenceIdValidator; }
    //! The validator of sequence identifiers, handed to the sequence filter.
    void setSequenceIdValidator(const QString &validator);
    QString serialNumberValidator() const { return m_serialNumberValidator; }
    void setSerialNumberValidator(const QString &validator);

    //! The ordered steps of the run the sequencer holds; null without sequencer or run.
    OLM_DGuiStep *orderedSteps() const;
    bool hasStepsToRework() const { return !m_stepsToRework.isEmpty(); }
    //! The rows of orderedSteps chosen for rework, in the order they were chosen.
    QList<int> stepsToRework() const { return m_stepsToRework; }
    QString guiState() const { return m_guiState; }
    QString sequenceFieldValue() const { return m_sequenceFieldValue; }
    QString resultsFieldValue() const { return m_resultsFieldValue; }
    QString commentFieldValue() const { return m_commentFieldValue; }
    int sequencesListIndex() const { return m_sequencesListIndex; }
    int resultsListIndex() const { return m_resultsListIndex; }

    //! Whether the chart was loaded; without it every event is dropped.
    bool isChartValid() const { return m_machine != nullptr; }
    //! The chart's active state, such as "idle" or "error"; empty before it started.
    QString currentStateName() const;

    /*!
     * The event that acknowledging an error sends: "acknowledgeError" or
     * one of "ackErrorReturnToSequenceSelection",
     * "ackErrorReturnToResultsSelection", "ackErrorReturnToStepsSelection".
     * Any other text is ignored.
     */
    void setAcknowledgeErrorEvent(const QString &event);
    QString acknowledgeErrorEvent() const { return m_acknowledgeErrorEvent; }

public Q_SLOTS:
    //! Filters the sequence list by \a text, while no row of it is selected.
    void filterSequences(const QString &text);
    //! Selects the row \a index of the sequence list; a negative one shows the typed filter again.
    void selectSequence(int index);
    //! Clears the sequence selection and goes back to choosing a sequence.
    void clickInFilterSequenceField();
    //! Filters the results list by \a text, while no row of it is selected.
    void filterResults(const QString &text);
    //! Selects the row \a index of the results list; a negative one shows the typed filter again.
    void selectResults(int index);
    //! Clears the results selection and goes back to choosing a results file.
    void clickInFilterResultsField();
    void submitComment(const QString &text);
    //! Saves the comment alone and closes the panel.
    void clickOnNotesOnlyButton();
    /*!
     * Toggles the rework choice of the row \a index of orderedSteps. A step
     * that cannot be reworked is told of the click but stays out of the
     * chosen steps.
     */
    void clickOnStep(int index);
    //! From the steps list, back to the comment.
    void clickOnBackButton();
    //! Goes on to the next state; in the error state, acknowledges the error.
    void clickOnValidateButton();

Q_SIGNALS:
    void applicationObjectChanged();
    void sequencerObjectChanged();
    void sequenceIdValidatorChanged();
    void serialNumberValidatorChanged();
    void orderedStepsChanged();
    void hasStepsToReworkChanged();
    void guiStateChanged();
    void sequenceFieldValueChanged();
    void resultsFieldValueChanged();
    void commentFieldValueChanged();
    void sequencesListIndexChanged();
    void resultsListIndexChanged();

    //! Something takes time: the screen shows \a message until stopWaiting().
    void startWaiting(const QString &message, const QString &origin = QString());
    void stopWaiting();
    //! The screen shows \a message until the operator acknowledges it.
    void errorOccurred(const QString &message, const QString &origin = QString());
    void clearError();
    //! The rework run is ready: the screen goes to the production page.
    void startRework();
    //! The notes are saved: the screen closes the panel.
    void closePanel();

private:
    // The entry actions of the chart's states.
    void enterIdle();
    void enterSequenceSelection();
    void enterResultsSelection();
    void enterLoadSequencer();
    void enterCommentEntry();
    void enterStepSelection();
    void enterSaveAndStartSequencer();
    void enterSaveAndUnloadSequencer();
    void enterLaunchRework();
    void enterCloseWindow();
    void enterError();

    //! Connects the entry action of each state; false when a state is missing from the chart.
    bool connectEntryActions();
    //! Queues \a event into the chart; nothing without a chart.
    void submitEvent(const QString &event);
    //! Queues "validate", once per stay in a state.
    void submitValidate();
    //! Tells the screen and moves the chart to its error state.
    void raiseError(const QString &message, const QString &origin);

    //! Moves the chart on when the sequencer has what the current state waits for.
    void checkDataReady();
    void onSequencesListed();
    //! Asks the application to load the chosen results file for rework.
    void requestReworkLoad();
    void onReworkSequenceLoaded(bool succeeded);
    void onSequencerError(const QString &message);

    void connectSequencer();
    void disconnectSequencer();
    //! The run the sequencer holds, or null.
    DGuiSequence *loadedSequence() const;
    //! Chooses the failed steps that can be reworked, once per loaded run.
    void preselectFailedSteps();
    //! Toggles the row \a index; false when it is not a row of the loaded run.
    bool toggleStep(int index);
    //! Empties the chosen steps, for a run loaded anew.
    void forgetChosenSteps();

    void setGuiState(const QString &state);
    void setSequenceFieldValue(const QString &value);
    void setResultsFieldValue(const QString &value);
    void setCommentFieldValue(const QString &value);
    void setSequencesListIndex(int index);
    void setResultsListIndex(int index);

    QScxmlStateMachine *m_machine = nullptr;
    QString m_acknowledgeErrorEvent;
    QPointer<QObject> m_application;
    QPointer<Sequencer> m_sequencer;
    QString m_guiState;
    QList<int> m_stepsToRework;
    QString m_sequenceFilterText;
    QString m_sequenceFieldValue;
    QString m_resultsFilterText;
    QString m_resultsFieldValue;
    int m_sequencesListIndex = -2;
    int m_resultsListIndex = -2;
    QString m_commentFieldValue;
    QString m_sequenceIdValidator;
    QString m_serialNumberValidator;
    //! Set when the chart hands over: the rework was launched or the notes saved.
    bool m_finished = false;

    //! The sequences directory was asked for during this stay in "idle".
    bool m_sequencesRequested = false;
    //! The sequences list came in since the chart entered "idle".
    bool m_sequencesListed = false;
    //! A run was loaded for rework and its steps list was not shown yet.
    bool m_preselectionPending = false;
    //! The sequencer reported the last load asked for as done.
    bool m_reworkLoadReported = false;
    //! An error was raised since the load was asked for.
    bool m_errorRaised = false;
    //! A run loaded earlier is being released; the chosen one is loaded when the sequencer is free.
    bool m_loadAfterRelease = false;
    //! Entry actions running: the chart is taking an event and cannot be deleted at once.
    int m_entryDepth = 0;
    //! The state in which "validate" was queued and not yet taken; empty when none.
    QString m_validateSubmittedIn;
};
