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
