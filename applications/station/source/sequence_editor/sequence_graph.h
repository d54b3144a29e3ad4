#pragma once

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "d_error_info.h"

class CustomGraph;
class NodeInfo;
class Sequence;
class Workspace;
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
    // ---- end of step editing --------------------------------------------------

public slots:
    // ---- project and files ------------------------------------------------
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

private:
    // ---- save and quit ------------------------------------------------------
    friend class TestSequenceGraphSave;
    // ---- end of save and quit -----------------------------------------------

    friend class SequenceGraphPrivate;
    std::unique_ptr<SequenceGraphPrivate> d;
};
