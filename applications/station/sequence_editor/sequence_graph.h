#pragma once

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <memory>

#include <utilities/kernel/d_error_info.h>

class CustomGraph;
class NodeInfo;
class Sequence;
class SequenceWorkspace;
class SequenceGraphPrivate;

/*!
 * The back-end of the sequence editor.
 *
 * The application owns one instance for its whole life and publishes it to
 * the screens as the context property "editor"; the sequence model it holds
 * is published as "sequence". The editor works on one sequence at a time: it
 * opens a sequence file of the sequences directory (or starts a new one),
 * keeps it as a step graph and a map of step records, lets the screens
 * draw and edit it, and writes it back as a new version of the file.
 *
 * The public face below is grouped by concern; each group's work is done by
 * a private class of its own (project and files, drawing, step editing,
 * save and quit) behind the d-pointer.
 */
class SequenceGraph : public QObject
{
    Q_OBJECT

    // ---- project and files ------------------------------------------------
    Q_PROPERTY(QSortFilterProxyModel *sequence_files_model READ sequenceFilesModel NOTIFY sigSequenceFilesChanged)
    Q_PROPERTY(bool graphMinified READ isGraphMinified NOTIFY sigGraphMinifiedChanged)
    // ---- end of project and files -------------------------------------------

    // ---- save and quit ------------------------------------------------------
    //! The last change check found changes worth saving (micro, minor or major).
    Q_PROPERTY(bool projectHasChanges READ projectHasChanges NOTIFY sigSequenceUpdated)
    Q_PROPERTY(bool projectHasMajorChanges READ projectHasMajorChanges NOTIFY sigSequenceUpdated)
    Q_PROPERTY(bool projectHasMinorChanges READ projectHasMinorChanges NOTIFY sigSequenceUpdated)
    Q_PROPERTY(bool projectHasMicroChanges READ projectHasMicroChanges NOTIFY sigSequenceUpdated)
    //! Some check found a difference since the sequence was opened.
    Q_PROPERTY(bool projectHasChangedSinceLoad READ projectHasChangedSinceLoad NOTIFY sigSequenceUpdated)
    //! A question of the save or quit flow is pending: new save and quit requests are ignored.
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY sigBusyStateChanged)
    // ---- end of save and quit -----------------------------------------------

    // ---- drawing --------------------------------------------------------------
    //! Every step record of the open sequence by step id; re-read after each redraw.
    Q_PROPERTY(QVariantMap nodes READ getNodes NOTIFY sigSequenceUpdated)
    // ---- end of drawing -------------------------------------------------------

    // ---- step editing ---------------------------------------------------------
    // ---- end of step editing --------------------------------------------------

public:
    SequenceGraph();
    ~SequenceGraph() override;

    // ---- project and files ------------------------------------------------
    QSortFilterProxyModel *sequenceFilesModel() const;
    Sequence *sequence() const;
    bool isGraphMinified() const;

    //! Takes \a directory as the sequences directory; sigSequenceFilesChanged() when it changed.
    void setSequencesDirectory(const QString &directory);
    /*!
     * Called once the plug-ins are initialised: takes the sequences
     * directory, the workspace's tools (kept as they were when no
     * workspace is given) and the step plug-ins' names and type names, then
     * emits sigSequenceFilesChanged().
     */
    void initialize(const QString &sequencesDirectory, const SequenceWorkspace *workspace);
    //! Whether the sequence has an identifier and a label.
    bool isValidProject() const;
    //! Removes the station's own folder of opened sequences, "openedSequences" of privateStationFolder().
    void deleteTempOpenedSequences();

    //! Starts a new, empty sequence of the sequences directory.
    Q_INVOKABLE void newProject();
    /*!
     * Opens the listed file \a baseName. "OK" on success; an empty text for
     * a name that is not listed (silently) or a file that cannot be opened
     * (with sigSetError(), and sigSetErrorMessage() for errors the user sees).
     */
    Q_INVOKABLE QString editProject(const QString &baseName);
    //! Lists the sequences directory again, in the background.
    Q_INVOKABLE void listSequenceFiles();
    //! The statuses the file list shows; an empty list shows every status.
    Q_INVOKABLE void setAcceptedStatus(const QStringList &status);
    /*!
     * Filters the file list on the part of \a input that \a validator (a
     * regular expression, ".*" when empty) matches, or on \a input as typed
     * when it matches nowhere; the filter is a wildcard looked for anywhere
     * in the base name, whatever the case.
     */
    Q_INVOKABLE void setSequencesFilter(const QString &input, const QString &validator);
    //! Copies the listed file \a baseName to its first free copy name ("AB12#2_3_body_T.seq"), then relists.
    Q_INVOKABLE void duplicateSequenceFile(const QString &baseName);
    //! Removes the one file of the listed row \a baseName (its other versions stay), then relists.
    Q_INVOKABLE void deleteSequenceFile(const QString &baseName);
    //! Re-evaluates how much the sequence differs from the one opened; the forms call it after each edit.
    Q_INVOKABLE void checkProjectModified();
    //! The base name of the sequence's current file; empty while it was never opened or saved.
    Q_INVOKABLE QString currentSequenceKey() const;

    //! A new random UUID in braces.
    Q_INVOKABLE QString generateUuid() const;
    //! The object identifier of the element named \a toolName; the null UUID when there is none.
    Q_INVOKABLE QUuid getUuidFromToolName(const QString &toolName) const;
    /*!
     * "Match found" followed by ";" and each capture (0 first) when
     * \a pattern matches \a testString; empty for no match or an invalid pattern.
     */
    Q_INVOKABLE QString checkRegex(const QString &pattern, const QString &testString) const;
    Q_INVOKABLE void toggleMiniMode();
    //! Kept for the screens that call it; a step has no preview.
    Q_INVOKABLE void previewStep(const QString &uuid, const QString &type);

    //! The number of steps (of the kinds whose texts are sized) that still hold texts sized in percent.
    Q_INVOKABLE int countLegacyTextSizeSteps() const;
    //! Converts every text sized in percent to pixels for a media zone that high; the number converted.
    Q_INVOKABLE int convertAllLegacyTextSizes(int mediaZoneHeightPx);
    //! Keeps the media zone height for the conversion of the next save; ignored unless above 0.
    Q_INVOKABLE void setMediaZoneHeight(int heightPx);
    // ---- end of project and files -------------------------------------------

    // ---- save and quit ------------------------------------------------------
    bool projectHasChanges() const;
    bool projectHasMajorChanges() const;
    bool projectHasMinorChanges() const;
    bool projectHasMicroChanges() const;
    bool projectHasChangedSinceLoad() const;
    bool isBusy() const;

    /*!
     * Saves the open sequence as a new version where its changes call for
     * one. The version decision may need the user: the question arrives
     * through sigAskUserChoice() and the answer through userResponse().
     * The outcome is sigSaveCompleted(). With \a generateZip false only the
     * working copy is written, not the sequence file. Ignored while busy.
     */
    Q_INVOKABLE void requestSave(bool generateZip);
    //! requestSave(true).
    Q_INVOKABLE void requestSave();
    /*!
     * Closes the open sequence, asking first when it has unsaved changes
     * (and saving when the user chooses so). The outcome is
     * sigQuitCompleted(). Ignored while busy.
     */
    Q_INVOKABLE void requestQuit();
    //! The index of the choice the user made for the pending question.
    Q_INVOKABLE void userResponse(int choiceIndex);
    //! Way out of a flow whose question was lost: back to idle, nothing saved or cleared.
    Q_INVOKABLE void forceReset();
    // ---- end of save and quit -----------------------------------------------

    // ---- drawing --------------------------------------------------------------
    /*!
     * Throws the drawing away and rebuilds it from the step graph and the
     * step records: the main chain in the first column, each sub-sequence
     * in a column of its own, then every link as an edge. The step that was
     * selected is selected again when it is still there. Whether or not the
     * graph item of the editor page was found, the change state of the
     * sequence is re-evaluated and sigSequenceUpdated() follows.
     */
    Q_INVOKABLE void drawGraph();
    //! Every step record, in step id order: step id → record.
    Q_INVOKABLE QVariantMap getNodes() const;
    // ---- end of drawing -------------------------------------------------------

    // ---- step editing ---------------------------------------------------------
    //! Inserts a step of \a type after the step \a uuid (a tile dropped on its edge).
    Q_INVOKABLE void addStep(const QString &uuid, const QString &type);
    //! Adds a switch branch from \a from to \a to.
    Q_INVOKABLE void addSwitch(const QString &from, const QString &to);
    //! Rebuilds the branch links of the switch \a uuid from its actions.
    Q_INVOKABLE void updateSwitch(const QString &uuid);
    //! Removes the branch from \a from to \a to, then rebuilds the selected switch's branches.
    Q_INVOKABLE void deleteSwitch(const QString &from, const QString &to);
    //! Gives the switch \a node_uuid its two default branches again.
    Q_INVOKABLE void clearSwitches(const QString &node_uuid);
    //! Rebuilds the exit link of the sub-sequence exit \a uuid from its "destination".
    Q_INVOKABLE void updateLinkout(const QString &uuid);
    //! Duplicates the selected step right after it; a switch or a sub-sequence end is not duplicated.
    Q_INVOKABLE void cloneStep();
    //! Moves the selected step one place up (a sub-sequence entry: its column one row up; an exit stays).
    Q_INVOKABLE void upStep();
    //! Moves the selected step one place down (a sub-sequence entry: its column one row down).
    Q_INVOKABLE void downStep();
    //! Deletes the selected step, or the whole sub-sequence when it is an entry.
    Q_INVOKABLE void deleteStep();
    //! Adds a new sub-sequence (entry and exit) in a column of its own.
    Q_INVOKABLE void addSubSequence();
    //! Whether the toolbar may move the step \a nodeUuid (false for none and for a sub-sequence exit).
    Q_INVOKABLE bool isMovable(const QString &nodeUuid);
    //! Whether the toolbar may duplicate the step \a nodeUuid (not a switch or a sub-sequence end).
    Q_INVOKABLE bool isClonable(const QString &nodeUuid);
    //! The selected step's id; empty without a drawn graph or a selection.
    Q_INVOKABLE QString getSelectedNodeUid();
    //! The selected step's record; null without one.
    Q_INVOKABLE NodeInfo *getSelectedStepInfo();
    //! Writes a parameter of the selected step, then re-evaluates the changes.
    Q_INVOKABLE void setSelectedStepInfoData(const QString &key, const QVariant &value);
    //! Writes a tool choice of the selected step, then re-evaluates the changes.
    Q_INVOKABLE void setSelectedUsedTool(const QString &key, const QVariant &value);
    //! Removes a parameter of the selected step.
    Q_INVOKABLE void removeSelectedStepInfoData(const QString &key);
    //! Step id to label of the steps of \a stepType ("all" for every step).
    Q_INVOKABLE QVariantMap getAllSteps(const QString &stepType);
    Q_INVOKABLE QVariantMap getAllSteps();
    //! Remembers the values of the last edited action.
    Q_INVOKABLE void saveLastActionValues(const QVariantMap &valuesMap);
    Q_INVOKABLE QVariantMap getLastActionValues() const;
    //! Registers an external file used by the selected step.
    Q_INVOKABLE void addExternalLink(const QVariantMap &linkInfo);
    //! Detaches the selected step from the external file \a name.
    Q_INVOKABLE void deleteExternalLink(const QString &name);

    /*!
     * The label of a new step: \a label, or the step kind's name when it is
     * empty, in capitals, followed by a blank and \a number when it is
     * above 0.
     */
    QString getNewStepLabel(const QString &type, int number, const QString &label) const;
    /*!
     * The record of step \a id; null, with a critical log line naming
     * \a callerName, when there is none.
     */
    NodeInfo *getNodeInfoSafe(const QString &id, const QString &callerName) const;
    // ---- end of step editing --------------------------------------------------

public slots:
    // ---- project and files ------------------------------------------------
    //! The folder of report templates that each save takes.
    void setTemplatesPath(const QString &templatesPath);
    // ---- end of project and files -------------------------------------------

signals:
    // ---- project and files ------------------------------------------------
    void sigSequenceUpdated();
    void sigSequenceFilesChanged();
    void sigGraphMinifiedChanged();
    void sigSetErrorMessage(QString errorMessage);
    void sigSetError(DErrorInfo error);
    // ---- end of project and files -------------------------------------------

    // ---- save and quit ------------------------------------------------------
    void sigBusyStateChanged();
    void sigAskUserChoice(int questionType, QString message, QStringList choices, QStringList icons);
    void sigSaveCompleted(bool success);
    void sigQuitCompleted(bool canQuit);
    // ---- end of save and quit -----------------------------------------------

private slots:
    // ---- project and files ------------------------------------------------
    //! The sequence's parameters, constants or file changed: re-evaluate the change state.
    void sltSequenceChanged();
    // ---- end of project and files -------------------------------------------

private:
    // ---- save and quit ------------------------------------------------------
    friend class TestSequenceGraphSave;
    // ---- end of save and quit -----------------------------------------------

    // ---- step editing ---------------------------------------------------------
    friend class SequenceStepEditing;
    friend class TestSequenceGraphEditing;

    //! Inserts a new step of \a type after \a afterId; its id, or empty when it could not be inserted.
    QString insertNode(const QString &afterId, const QString &type);
    //! Removes step \a id and joins its neighbours; links into it go on port 0 only or on every port.
    bool deleteNode(const QString &id, bool portZeroOnly);
    //! The default data of a new step, given the record of the step that follows it.
    void setDefaultData(NodeInfo *newRecord, NodeInfo *nextRecord);
    //! Replaces every record by the start and end records.
    void resetNodeProperties();
    //! The selected step's id for an external link; empty, logged, when there is none.
    QString selectedStepIdForLink();
    //! Re-evaluates the changes and rebuilds the drawing after a structural change.
    void redraw();
    // ---- end of step editing --------------------------------------------------

private:
    friend class SequenceGraphPrivate;
    std::unique_ptr<SequenceGraphPrivate> d;
};
