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
    friend class SequenceGraphPrivate;
    std::unique_ptr<SequenceGraphPrivate> d;
};
