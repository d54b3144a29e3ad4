#pragma once

// Private to the sequence editor: the state every concern of SequenceGraph
// shares, and the private classes that do each concern's work.

#include <QMap>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantMap>
#include <string>

#include <sequencer/model/graph.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/sequence_files_model.h>
#include <sequencer/model/workspace_properties.h>
#include <station/sequence_editor/sequence_save_flow.h>
#include <station/sequence_editor/sequence_step_editing.h>

class CustomGraph;
class NodeInfo;
class SequenceGraph;
class StepNode;
namespace qan {
class Node;
}

class SequenceGraphPrivate
{
public:
    explicit SequenceGraphPrivate(SequenceGraph &q);
    ~SequenceGraphPrivate();

    SequenceGraph &q;

    // The editor's state, in the order the screens and the file flow rely on.
    QString m_sequencesDirectory;
    WorkspaceProperties m_workspaceProperties;
    bool m_graphMinified = false;
    QMap<std::string, NodeInfo *> m_nodes;
    Graph m_graphModel { 1000 };
    QPointer<CustomGraph> m_graph;
    Sequence m_sequence;
    SequenceFilesModel m_sequenceFilesModel;
    QSortFilterProxyModel m_sequenceFilesProxy;
    QVariantMap m_lastActionValues;
    QString m_templatesPath;
    int m_mediaZoneHeight = 0;

    // ---- project and files ------------------------------------------------
    /*!
     * Numbers the labels of new steps and sub-sequences: 0 for a new
     * sequence, the number of steps between start and end once one is
     * opened. One counter for the process, as there is one editor.
     */
    static int m_unique;
    //! The sequence model's change check over the current graph, step records and workspace.
    void checkChanges();
    // ---- end of project and files -------------------------------------------

    // ---- save and quit ------------------------------------------------------
    SaveFlowContext m_saveContext;
    SequenceSaveFlow m_saveFlow { *this };
    // ---- end of save and quit -----------------------------------------------

    // ---- drawing --------------------------------------------------------------
    //! The private state behind \a editor, for the editor's own classes and tests.
    static SequenceGraphPrivate *get(SequenceGraph &editor);

    /*!
     * The record of step \a id, or null with the critical line
     * "ERROR: <callerName> - NodeInfo not found for UUID: <id>" (without the
     * caller's name when it is empty).
     */
    NodeInfo *getNodeInfoSafe(const QString &id, const QString &callerName) const;
    /*!
     * The smallest and largest sub-sequence level over every vertex that
     * has a record; both 0 for an empty step graph.
     */
    void searchSubLevels(int &min, int &max) const;
    //! The id of the first sub-sequence entry ("subIn") of \a level, in vertex order.
    bool searchSubLevelUuid(int level, QString &uuid) const;
    /*!
     * The selected step among \a selectedNodes (the drawn graph's
     * selection): its first entry while it is alive and a step node, else
     * null.
     */
    static StepNode *getFirstNodeOf(const QList<QPointer<qan::Node>> &selectedNodes);
    // ---- end of drawing -------------------------------------------------------

    // ---- step editing ---------------------------------------------------------
    SequenceStepEditing m_stepEditing { *this };
    // ---- end of step editing --------------------------------------------------
};
