#pragma once

// Private to the sequence editor: the save and quit flow of SequenceGraph.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sequencer/model/sequence.h>

class SequenceGraphPrivate;

//! Which question of the save and quit flow is pending.
enum class SaveFlowState : qint32 {
    Idle = 0, //!< no question pending
    WaitingMinorChoice = 1, //!< the minor-change question is pending
    WaitingIdOrLabelChoice = 2, //!< the identifier-or-label question is pending
    WaitingQuitChoice = 3, //!< the quit question is pending
};

//! What one save or quit has found and decided so far.
struct SaveFlowContext
{
    SaveFlowState state = SaveFlowState::Idle;
    //! The save writes the sequence file, not only the working copy.
    bool generateZip = false;
    //! The save was asked from the quit question: the editor quits once it succeeds.
    bool quitAfterSave = false;
    //! How the identifier, label and status differ from the file that was opened.
    FileChanges fileChanges;
    SaveDecision decision;
    //! Where the report template is taken from, as it was when the save started.
    QString templatesPath;
    //! The identity of the opened file, kept when the identifier or the label changed.
    QString previousId;
    QString previousLabel;
};

/*!
 * Turns a save or quit request of the editor into questions for the user
 * and, once answered, into a new version of the sequence file.
 *
 * A question is a type, a message, choices and icons sent through
 * SequenceGraph::sigAskUserChoice(); while it is pending the flow is busy
 * and new requests are ignored. Everything runs on the main thread; the
 * save itself is synchronous.
 *
 * A save keeps the three newest versions of the sequence (and the one it
 * has just written, even when it is a lower one); a save that fails leaves
 * the previous version whole.
 */
class SequenceSaveFlow
{
public:
    //! The versions of each sequence that a save leaves in the sequences directory.
    static constexpr int c_keptVersions = 3;

    explicit SequenceSaveFlow(SequenceGraphPrivate &d);
    SequenceSaveFlow(const SequenceSaveFlow &) = delete;
    SequenceSaveFlow &operator=(const SequenceSaveFlow &) = delete;

    /*!
     * Whether an identifier and a label can name a sequence file: the
     * characters the editor's fields accept ("A-Z a-z 0-9 $ % # + -"), 1 to
     * 20 of them for the identifier and 1 to 25 for the label. Both become
     * parts of file names and of the history removal.
     */
    static bool isSavableIdentity(const QString &id, const QString &label);

    void requestSave(bool generateZip);
    void requestQuit();
    void userResponse(int choiceIndex);
    void forceReset();

    //! Sets the state; SequenceGraph::sigBusyStateChanged() when it changes.
    void setContextState(SaveFlowState state);

private:
    void executeSave();
    bool performSave(const SaveDecision &decision);
    void executeQuit();

    //! Brings the change level up to date with the step records as they are now.
    void refreshChangeLevel();
    bool currentIdentityIsSavable() const;
    //! currentIdentityIsSavable(), with a critical line when it is not.
    bool acceptIdentityForSave() const;
    //! Emits the question of \a state once the event loop turns, if it is still the pending one.
    void scheduleQuestion(SaveFlowState state, int delayMs);
    void askQuestion(int questionType, const char *messageId, const QList<QPair<const char *, const char *>> &choices);
    void askQuitQuestion();
    void removePreviousFile(const QString &path);

    SequenceGraphPrivate &d;
    //! Changes with every change of state: a question scheduled before it is no longer the pending one.
    quint64 m_stateSerial = 0;
    /*!
     * A save without the sequence file succeeded since the file was last
     * written: the change check then reads nothing to save, yet those edits
     * live only in the working copy that a quit removes.
     */
    bool m_workingCopyAhead = false;
};
