// Step editing of the sequence editor: every change of the step graph and
// of the step records that the toolbar, the step edges and the step forms
// ask for. The step graph and the records are the only truth; the drawing
// is rebuilt from them after every structural change.

#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

#include <core/d_app_data.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/node_info.h>

#include <QUuid>

namespace {

// Edits a sequence held in two stores that share ids: the graph model has the vertices and their
// numbered links, m_nodes has the record of a step. Links on port 0 form the chain that orders the
// steps, while links on port 1 are switch branches, which updateSwitch rebuilds from the switch's
// record. Methods that act on the current step take its id from the step-editing selection. A
// structural edit changes links and records first and redraws last, because the redraw reads both
// and then runs the change check. insertNode and deleteNode leave that closing redraw to their
// callers.
const QString c_allSteps = QStringLiteral("all");
const QString c_destinationKey = QStringLiteral("destination");
const QString c_uuidKey = QStringLiteral("uuid");

// Port numbers of the step graph's links.
constexpr int c_chainPort = 0;
// Branches use a port of their own, so a switch can lead to the same step twice, once as its chain
// successor and once as a branch, and chain lookups on port 0 don't pick up the branch.
constexpr int c_branchPort = 1;
// Has the same value as c_anyPort but another role: this one is passed when a link is inserted,
// c_anyPort when a vertex is removed.
constexpr int c_automaticPort = -1;
constexpr int c_anyPort = -1;

QByteArray vertexId(const QString &id)
{
    return id.toUtf8();
}

// The records are keyed by std::string and the vertices by QByteArray. Both hold the UTF-8 bytes
// of the id, so a lookup with vertex.id.toStdString() finds what was stored under recordKey.
std::string recordKey(const QString &id)
{
    return id.toUtf8().toStdString();
}

// Works on the id alone, with no record needed, because resetNodeProperties creates the two fixed
// steps with the type constant as their id.
bool isStartOrEnd(const QString &id)
{
    return id == DAppData::C_seqInStep || id == DAppData::C_seqOutStep;
}

} // namespace

// ---- records ------------------------------------------------------------------

NodeInfo *SequenceGraph::getNodeInfoSafe(const QString &id, const QString &callerName) const
{
    // Logs a critical error when the record is missing and returns null, so callers still have to
    // check. Code that expects a gap asks m_nodes directly and stays quiet.
    return d->getNodeInfoSafe(id, callerName);
}

// Brings the records back to the two fixed steps. Only m_nodes is touched here; the vertices of
// the graph model are left as they are.
void SequenceGraph::resetNodeProperties()
{
    // A screen may still hold one of the records while this runs: they go
    // once control is back in the event loop.
    for (NodeInfo *record : qAsConst(d->m_nodes)) {
        if (record)
            record->deleteLater();
    }
    // Clearing drops just the pointers. The old records stay valid until their deferred deletion
    // runs, but lookups no longer find them.
    d->m_nodes.clear();

    // Id and type are the same string for these two, so a test on either one recognises them.
    const QString start = DAppData::C_seqInStep;
    const QString end = DAppData::C_seqOutStep;
    //% "Start"
    d->m_nodes.insert(recordKey(start), new NodeInfo(start, start, qtTrId("Sequence_Start"), &d->m_sequence, this));
    //% "End"
    d->m_nodes.insert(recordKey(end), new NodeInfo(end, end, qtTrId("Sequence_End"), &d->m_sequence, this));
}

// An empty label falls back to the name of the step type. Only the text is upper-cased, then the
// number follows: label "Fill" with number 3 gives "FILL 3", and with number 0 or below just
// "FILL".
QString SequenceGraph::getNewStepLabel(const QString &type, int number, const QString &label) const
{
    QString newLabel = (label.isEmpty() ? DAppData::getStepName(type) : label).toUpper();
    if (number > 0)
        newLabel += QLatin1Char(' ') + QString::number(number);
    return newLabel;
}

// Gives a switch its first two branches and does nothing for other step types. Without a following
// step there is no target for the first branch, so neither branch is created.
void SequenceGraph::setDefaultData(NodeInfo *newRecord, NodeInfo *nextRecord)
{
    if (!newRecord || !nextRecord || newRecord->type != DAppData::C_switchStep)
        return;

    // The first branch compares with a placeholder value and leads to the
    // step that followed the switch; the fallback leads to the end and can
    // be neither deleted nor duplicated.
    QVariantMap branch;
    branch.insert(QStringLiteral("condition"), QStringLiteral("EQU"));
    branch.insert(QStringLiteral("dispCondition"), QStringLiteral("="));
    branch.insert(QStringLiteral("label"), QStringLiteral("= AAA"));
    // The output is a step id, which updateSwitch later turns into a link on the branch port. This
    // method itself adds no link.
    branch.insert(QStringLiteral("output"), nextRecord->id);
    branch.insert(QStringLiteral("val"), QStringLiteral("AAA"));
    branch.insert(QStringLiteral("val2"), QString());
    newRecord->createAction(branch);

    QVariantMap fallback;
    fallback.insert(QStringLiteral("condition"), QStringLiteral("ELSE"));
    fallback.insert(QStringLiteral("dispCondition"), QStringLiteral("ELSE"));
    fallback.insert(QStringLiteral("label"), QStringLiteral("ELSE"));
    fallback.insert(QStringLiteral("output"), DAppData::C_seqOutStep);
    fallback.insert(QStringLiteral("val"), QStringLiteral("-"));
    fallback.insert(QStringLiteral("val2"), QString());
    fallback.insert(QStringLiteral("canDelete"), false);
    fallback.insert(QStringLiteral("canDuplicate"), false);
    newRecord->createAction(fallback);
}

// ---- inserting, duplicating, deleting ---------------------------------------------

QString SequenceGraph::insertNode(const QString &afterId, const QString &type)
{
    // Puts a new step directly behind afterId and returns its id, or an empty string if it could
    // not be placed. With a chain A to B, inserting S after A gives A to S to B.
    const QString newId = QUuid::createUuid().toString();
    // The successor is read before the links change, since it is needed both as the switch's first
    // target and to close the chain again.
    const Graph::Vertex next = d->m_graphModel.getNextVertex(vertexId(afterId), c_chainPort);

    // The counter goes up before the placement is checked, so a refused step still uses up a
    // number.
    const int number = d->m_stepEditing.raiseStepCounter();
    auto *record = new NodeInfo(newId, type, getNewStepLabel(type, number, QString()), &d->m_sequence, this);
    // The new step joins the column of the step it follows: after a step on level 2 it is on level
    // 2 as well. The lookup is quiet, and without a record the level stays as constructed.
    if (NodeInfo *afterRecord = d->m_nodes.value(recordKey(afterId), nullptr))
        record->level = afterRecord->level;
    setDefaultData(record, next.valid ? getNodeInfoSafe(QString::fromUtf8(next.id), QStringLiteral("insertNode"))
                                      : nullptr);

    // The record joins the step records only with its vertex: a step that
    // cannot be placed must leave nothing behind to be saved.
    bool placed = false;
    if (!d->m_graphModel.getVertex(vertexId(afterId)).valid)
        D_LOG(critical) << "ERROR: Vertex not found" << afterId;
    else if (afterId == DAppData::C_seqOutStep)
        D_LOG(critical) << "ERROR: Cannot append node after last one";
    else if (!d->m_graphModel.addVertex(vertexId(newId)))
        D_LOG(critical) << "ERROR: Graph is full";
    else
        placed = true;
    if (!placed) {
        // Immediate deletion is enough here, unlike for records taken out of m_nodes, because this
        // one was never entered there.
        delete record;
        return QString();
    }

    d->m_nodes.insert(recordKey(newId), record);
    if (next.valid) {
        // The direct link has to go before the new step takes its place, otherwise afterId would
        // have two successors on port 0.
        d->m_graphModel.removeEdge(vertexId(afterId), next.id, c_chainPort);
        d->m_graphModel.insertEdge(vertexId(afterId), vertexId(newId), c_chainPort);
        d->m_graphModel.insertEdge(vertexId(newId), next.id, c_chainPort);
    } else {
        d->m_graphModel.insertEdge(vertexId(afterId), vertexId(newId), c_chainPort);
    }
    // Comes after the record is in m_nodes and the vertex is linked, because updateSwitch looks up
    // the record there to create the branch links.
    if (type == DAppData::C_switchStep)
        updateSwitch(newId);
    return newId;
}

void SequenceGraph::addStep(const QString &uuid, const QString &type)
{
    if (!d->m_stepEditing.selection().graphKnown) {
        D_LOG(critical) << "ERROR: Failure to get sequence graph";
        return;
    }
    // The returned id is not needed: a refused insertion has already been logged, and the redraw
    // then shows the unchanged sequence.
    insertNode(uuid, type);
    redraw();
}

// Inserts a step of the same type right behind the selected one and then copies the original's
// record into it. The start, the end and the types refused below are left alone.
void SequenceGraph::cloneStep()
{
    const QString id = d->m_stepEditing.selection().stepId;
    if (id.isEmpty() || isStartOrEnd(id) || !d->m_graphModel.getVertex(vertexId(id)).valid)
        return;
    NodeInfo *original = getNodeInfoSafe(id, QStringLiteral("cloneStep"));
    if (!original)
        return;
    // The toolbar offers no duplicate of these, and none may be made: a
    // second entry or exit would break its sub-sequence, and a copied
    // switch would keep branch links that its copied branches do not name.
    if (original->type == DAppData::C_subInStep || original->type == DAppData::C_subOutStep
        || original->type == DAppData::C_switchStep)
        return;

    // The copy gets its own id, vertex and step number from insertNode. An empty id means nothing
    // was placed, so there is nothing to fill or redraw.
    const QString copyId = insertNode(id, original->type);
    if (copyId.isEmpty())
        return;
    // Copying before the redraw lets the drawing and the change check see the finished record.
    if (NodeInfo *copy = getNodeInfoSafe(copyId, QStringLiteral("cloneStep")))
        copy->copyNode(original);
    redraw();
}

// Removes one step and closes the gap it leaves: A to X to B becomes A to B. Returns false for an
// unknown step and for the start and end. Nothing is redrawn here.
bool SequenceGraph::deleteNode(const QString &id, bool portZeroOnly)
{
    const QByteArray vertex = vertexId(id);
    if (!d->m_graphModel.getVertex(vertex).valid || isStartOrEnd(id))
        return false;

    // Both neighbours must be read while the vertex still exists, as its links are gone
    // afterwards.
    const Graph::Vertex previous = d->m_graphModel.getPreviousVertex(vertex, c_chainPort);
    const Graph::Vertex next = d->m_graphModel.getNextVertex(vertex, c_chainPort);
    d->m_graphModel.removeVertex(vertex, portZeroOnly ? c_chainPort : c_anyPort);
    if (NodeInfo *record = d->m_nodes.take(recordKey(id)))
        record->deleteLater();
    // A step at either end of a chain has only one neighbour, so there is no gap to bridge.
    if (previous.valid && next.valid)
        d->m_graphModel.insertEdge(previous.id, next.id, c_chainPort);
    return true;
}

// Deletes the selected step, or the whole sub-sequence if its entry is selected. For the start and
// end, deleteNode refuses and the sequence stays as it is.
void SequenceGraph::deleteStep()
{
    const QString id = d->m_stepEditing.selection().stepId;
    if (id.isEmpty() || !d->m_graphModel.getVertex(vertexId(id)).valid)
        return;
    NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("deleteStep"));
    if (!record)
        return;

    if (record->type == DAppData::C_subOutStep)
        return; // An exit goes only with its sub-sequence.

    if (record->type == DAppData::C_subInStep) {
        // Every step from the entry down to the exit goes, together with
        // every link into it: a switch branch into the sub-sequence would
        // otherwise be saved pointing at a step that no longer exists.
        Graph::Vertex current = d->m_graphModel.getVertex(vertexId(id));
        // For entry, S and exit this takes three rounds and leaves through isExit in the last one.
        // A chain without an exit ends when there is no valid successor.
        while (current.valid) {
            const QString currentId = QString::fromUtf8(current.id);
            NodeInfo *currentRecord = d->m_nodes.value(recordKey(currentId), nullptr);
            if (!currentRecord) {
                D_LOG(critical) << "ERROR: Failure to get information of node" << currentId;
                break;
            }
            // A chain that runs into the start or the end (a file whose
            // sub-sequence lost its exit) stops there: those two are never
            // removed.
            if (isStartOrEnd(currentId))
                break;
            // The exit flag and the successor are taken before the vertex and its record go,
            // because the end of the round depends on both.
            const bool isExit = currentRecord->type == DAppData::C_subOutStep;
            const Graph::Vertex next = d->m_graphModel.getNextVertex(current.id, c_chainPort);
            d->m_graphModel.removeVertex(current.id, c_anyPort);
            d->m_nodes.remove(recordKey(currentId));
            // Deferred like the other record deletions, so a screen that still shows the step
            // keeps a valid pointer until control returns to the event loop.
            currentRecord->deleteLater();
            if (isExit)
                break;
            current = next;
        }
    } else {
        // Here the chain is closed around the step, which the loop above need not do as it removes
        // its chain from entry to exit.
        deleteNode(id, false);
    }
    redraw();
}

// ---- moving --------------------------------------------------------------------

bool SequenceGraph::isMovable(const QString &nodeUuid)
{
    if (nodeUuid.isEmpty())
        return false;
    const NodeInfo *record = getNodeInfoSafe(nodeUuid, QStringLiteral("isMovable"));
    if (!record)
        return !isStartOrEnd(nodeUuid);
    // An entry counts as movable because upStep and downStep shift its whole sub-sequence. An exit
    // has to stay last in its chain.
    return record->type != DAppData::C_subOutStep;
}

// The three types refused here are the ones cloneStep refuses; a change to one list belongs in the
// other too.
bool SequenceGraph::isClonable(const QString &nodeUuid)
{
    if (nodeUuid.isEmpty())
        return false;
    const NodeInfo *record = getNodeInfoSafe(nodeUuid, QStringLiteral("isClonable"));
    if (!record)
        return !isStartOrEnd(nodeUuid);
    return record->type != DAppData::C_subOutStep && record->type != DAppData::C_subInStep
        && record->type != DAppData::C_switchStep;
}

// Swaps the selected step with its predecessor on the chain. With P, Q, S, N, moving S up gives P,
// S, Q, N. For a sub-sequence entry only the position in its record changes and the links stay.
void SequenceGraph::upStep()
{
    const QString id = d->m_stepEditing.selection().stepId;
    if (id.isEmpty())
        return;
    NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("upStep"));
    if (record && record->type == DAppData::C_subInStep) {
        // A sub-sequence moves as a whole column; it may start above the main sequence.
        record->y -= 1;
        redraw();
        return;
    }
    // An exit stays the last step of its sub-sequence, as the end stays the
    // last of the sequence: the step above it would be cut off behind it.
    if (record && record->type == DAppData::C_subOutStep)
        return;

    const QByteArray step = vertexId(id);
    const Graph::Vertex previous = d->m_graphModel.getPreviousVertex(step, c_chainPort);
    const Graph::Vertex next = d->m_graphModel.getNextVertex(step, c_chainPort);
    if (!d->m_graphModel.getVertex(step).valid || !previous.valid || id == DAppData::C_seqOutStep)
        return;

    // Directly below the start or an entry the step is already at the top, so the links stay as
    // they are and only the redraw runs.
    const NodeInfo *previousRecord = getNodeInfoSafe(QString::fromUtf8(previous.id), QStringLiteral("upStep"));
    if (previousRecord && previous.id != vertexId(DAppData::C_seqInStep)
        && previousRecord->type != DAppData::C_subInStep) {
        const Graph::Vertex beforePrevious = d->m_graphModel.getPreviousVertex(previous.id, c_chainPort);
        // The old links around the pair are cut before new ones are added, so no step has two
        // successors on the chain port in between.
        d->m_graphModel.removeEdge(beforePrevious.id, previous.id, c_chainPort);
        d->m_graphModel.removeEdge(previous.id, step, c_chainPort);
        d->m_graphModel.removeEdge(step, next.id, c_chainPort);
        if (beforePrevious.valid)
            d->m_graphModel.insertEdge(beforePrevious.id, step, c_chainPort);
        d->m_graphModel.insertEdge(step, previous.id, c_chainPort);
        // Without a following step, the former predecessor simply becomes the last of the chain.
        if (next.valid)
            d->m_graphModel.insertEdge(previous.id, next.id, c_chainPort);
    }
    redraw();
}

// The counterpart of upStep: with P, S, N, A, moving S down gives P, N, S, A. A step without a
// successor cannot move.
void SequenceGraph::downStep()
{
    const QString id = d->m_stepEditing.selection().stepId;
    if (id.isEmpty())
        return;
    const QByteArray step = vertexId(id);
    const Graph::Vertex previous = d->m_graphModel.getPreviousVertex(step, c_chainPort);
    const Graph::Vertex next = d->m_graphModel.getNextVertex(step, c_chainPort);
    if (!d->m_graphModel.getVertex(step).valid || !next.valid)
        return;

    NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("downStep"));
    if (record && record->type == DAppData::C_subInStep) {
        // One row down for the whole sub-sequence, by its entry's record only. The order of its
        // steps is not touched.
        record->y += 1;
        redraw();
        return;
    }

    // Without a predecessor (the start itself) there is no chain to keep
    // whole: moving would cut the steps above off the sequence.
    if (!previous.valid)
        return;
    const NodeInfo *nextRecord = getNodeInfoSafe(QString::fromUtf8(next.id), QStringLiteral("downStep"));
    // The end and an exit must stay last in their chains, so a step just above one of them goes no
    // further.
    if (!nextRecord || next.id == vertexId(DAppData::C_seqOutStep) || nextRecord->type == DAppData::C_subOutStep)
        return;

    // Read before the links are cut, because it can only be reached through the link from next
    // that is removed below.
    const Graph::Vertex afterNext = d->m_graphModel.getNextVertex(next.id, c_chainPort);
    d->m_graphModel.removeEdge(previous.id, step, c_chainPort);
    d->m_graphModel.removeEdge(step, next.id, c_chainPort);
    d->m_graphModel.removeEdge(next.id, afterNext.id, c_chainPort);
    d->m_graphModel.insertEdge(previous.id, next.id, c_chainPort);
    d->m_graphModel.insertEdge(next.id, step, c_chainPort);
    if (afterNext.valid)
        d->m_graphModel.insertEdge(step, afterNext.id, c_chainPort);
    redraw();
}

// ---- sub-sequences and branches ------------------------------------------------------

void SequenceGraph::addSubSequence()
{
    // The new level is one above the highest in use, and gaps are not filled: with steps on levels
    // 0 and 2 the new sub-sequence gets level 3. With no higher level found it becomes 1.
    int highestLevel = 0;
    for (const Graph::Vertex &vertex : d->m_graphModel.vertices()) {
        if (const NodeInfo *record = d->m_nodes.value(vertex.id.toStdString(), nullptr))
            highestLevel = qMax(highestLevel, record->level);
    }

    const QString entryId = QUuid::createUuid().toString();
    const QString exitId = QUuid::createUuid().toString();
    // Both vertices are secured before any record is created, so a full graph leaves no record
    // without a vertex.
    if (!d->m_graphModel.addVertex(vertexId(entryId))) {
        D_LOG(critical) << "ERROR: Graph is full";
        return;
    }
    if (!d->m_graphModel.addVertex(vertexId(exitId))) {
        // Half a sub-sequence cannot be edited or saved sensibly.
        d->m_graphModel.removeVertex(vertexId(entryId), c_anyPort);
        D_LOG(critical) << "ERROR: Graph is full";
        return;
    }
    d->m_graphModel.insertEdge(vertexId(entryId), vertexId(exitId), c_chainPort);

    // Raised once for the pair, so entry and exit carry the same number in their labels.
    const int number = d->m_stepEditing.raiseStepCounter();
    const QString entryType = DAppData::C_subInStep;
    const QString exitType = DAppData::C_subOutStep;
    //% "Sub-sequence in"
    auto *entry = new NodeInfo(entryId, entryType, getNewStepLabel(entryType, number, qtTrId("Sequence_Sub_in")),
                               &d->m_sequence, this);
    //% "Sub-sequence out"
    auto *exit = new NodeInfo(exitId, exitType, getNewStepLabel(exitType, number, qtTrId("Sequence_Sub_out")),
                              &d->m_sequence, this);
    // Both ends need the same level, and insertNode hands it on to the steps added between them.
    entry->level = highestLevel + 1;
    exit->level = highestLevel + 1;
    d->m_nodes.insert(recordKey(entryId), entry);
    d->m_nodes.insert(recordKey(exitId), exit);
    redraw();
}

// Adds only the link in the graph. The branch in the switch's record is not changed here, and a
// later updateSwitch rebuilds the links from that record alone.
void SequenceGraph::addSwitch(const QString &from, const QString &to)
{
    d->m_graphModel.insertEdge(vertexId(from), vertexId(to), c_branchPort);
    redraw();
}

// Makes the branch links match the record of the switch: the old ones are cleared, then one is
// inserted for each port with a target.
void SequenceGraph::updateSwitch(const QString &uuid)
{
    // Clearing first keeps links of deleted or redirected branches from staying behind. The chain
    // link on port 0 has to survive this, as clearSwitches reads the successor right after the
    // same call.
    d->m_graphModel.clearExtraEdges(vertexId(uuid));
    if (const NodeInfo *record = d->m_nodes.value(recordKey(uuid), nullptr)) {
        for (const NodeInfo::PortInfo &port : record->getPorts()) {
            // A branch that has no target yet stays in the record but gets no link.
            if (!port.output.isEmpty())
                d->m_graphModel.insertEdge(vertexId(uuid), vertexId(port.output), c_branchPort);
        }
    }
    redraw();
}

void SequenceGraph::deleteSwitch(const QString &from, const QString &to)
{
    d->m_graphModel.removeEdge(vertexId(from), vertexId(to), c_branchPort);
    // Rebuilds the branch links of the selected step. If that is the step the link came from, the
    // link stays away only when its record no longer names the target.
    updateSwitch(d->m_stepEditing.selection().stepId);
    redraw();
}

void SequenceGraph::clearSwitches(const QString &node_uuid)
{
    const QByteArray step = vertexId(node_uuid);
    d->m_graphModel.clearExtraEdges(step);
    // The chain successor becomes the target of the first default branch, as it does for a newly
    // inserted switch.
    const Graph::Vertex next = d->m_graphModel.getNextVertex(step, c_chainPort);
    NodeInfo *record = getNodeInfoSafe(node_uuid, QStringLiteral("clearSwitches"));
    NodeInfo *nextRecord
        = next.valid ? getNodeInfoSafe(QString::fromUtf8(next.id), QStringLiteral("clearSwitches")) : nullptr;
    setDefaultData(record, nextRecord);
    // Must follow setDefaultData, because the links are made from the ports the record has at that
    // moment.
    updateSwitch(node_uuid);
    redraw();
}

// Redraws the link of a step that jumps to a destination. The old link is cleared first, so
// changing the destination moves the link and does not add a second one.
void SequenceGraph::updateLinkout(const QString &uuid)
{
    d->m_graphModel.clearExtraEdges(vertexId(uuid));
    if (const NodeInfo *record = d->m_nodes.value(recordKey(uuid), nullptr)) {
        // A step with no destination set leads to the end of the sequence.
        const QString destination = record->getNodeValue(c_destinationKey, DAppData::C_seqOutStep).toString();
        d->m_graphModel.insertEdge(vertexId(uuid), vertexId(destination), c_automaticPort);
    }
    redraw();
}

// ---- the selected step --------------------------------------------------------------

QString SequenceGraph::getSelectedNodeUid()
{
    const SequenceStepEditing::Selection selection = d->m_stepEditing.selection();
    return selection.graphKnown ? selection.stepId : QString();
}

NodeInfo *SequenceGraph::getSelectedStepInfo()
{
    const QString id = getSelectedNodeUid();
    // The empty id is caught first, so having nothing selected is not logged as a missing record.
    return id.isEmpty() ? nullptr : getNodeInfoSafe(id, QStringLiteral("getSelectedStepInfo"));
}

void SequenceGraph::setSelectedStepInfoData(const QString &key, const QVariant &value)
{
    const QString id = getSelectedNodeUid();
    if (id.isEmpty())
        return;
    if (NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("setSelectedStepInfoData"))) {
        record->setNodeData(key, value);
        // Only the record's data changed, so the change check runs on its own and the graph is not
        // redrawn.
        d->m_sequence.checkChanges(d->m_graphModel, d->m_nodes, d->m_workspaceProperties);
    }
}

void SequenceGraph::setSelectedUsedTool(const QString &key, const QVariant &value)
{
    const QString id = getSelectedNodeUid();
    if (id.isEmpty())
        return;
    if (NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("setSelectedUsedTool"))) {
        record->setToolUsed(key, value);
        d->m_sequence.checkChanges(d->m_graphModel, d->m_nodes, d->m_workspaceProperties);
    }
}

void SequenceGraph::removeSelectedStepInfoData(const QString &key)
{
    const QString id = getSelectedNodeUid();
    if (id.isEmpty())
        return;
    if (NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("removeSelectedStepInfoData")))
        record->removeNodeData(key);
}

// ---- step lists and remembered values -------------------------------------------------

QVariantMap SequenceGraph::getAllSteps(const QString &stepType)
{
    QVariantMap steps;
    if (!d->m_stepEditing.selection().graphKnown)
        return steps;
    // Goes by the vertices, not the records: a record without a vertex is not listed, and a vertex
    // without a record is logged and left out.
    for (const Graph::Vertex &vertex : d->m_graphModel.vertices()) {
        const QString id = QString::fromUtf8(vertex.id);
        const NodeInfo *record = getNodeInfoSafe(id, QStringLiteral("getAllSteps"));
        if (record && (stepType == c_allSteps || record->type == stepType))
            steps.insert(id, record->label);
    }
    return steps;
}

QVariantMap SequenceGraph::getAllSteps()
{
    return getAllSteps(c_allSteps);
}

void SequenceGraph::saveLastActionValues(const QVariantMap &valuesMap)
{
    d->m_lastActionValues = valuesMap;
}

QVariantMap SequenceGraph::getLastActionValues() const
{
    return d->m_lastActionValues;
}

// ---- external links -------------------------------------------------------------

QString SequenceGraph::selectedStepIdForLink()
{
    const SequenceStepEditing::Selection selection = d->m_stepEditing.selection();
    if (!selection.graphKnown)
        D_LOG(critical) << "ERROR: CustomGraph object is invalid";
    else if (selection.stepId.isEmpty())
        D_LOG(critical) << "ERROR: no step is currently selected";
    const QString stepId = selection.graphKnown ? selection.stepId : QString();
    if (stepId.isEmpty())
        D_LOG(critical) << "ERROR: selected step does not have an id";
    return stepId;
}

void SequenceGraph::addExternalLink(const QVariantMap &linkInfo)
{
    if (!d->m_sequence.isOpened()) {
        D_LOG(critical) << "ERROR: no sequence is currently opened";
        return;
    }
    const QString stepId = selectedStepIdForLink();
    if (stepId.isEmpty())
        return;
    QVariantMap link = linkInfo;
    // QVariantMap::insert replaces an existing entry, so the link belongs to the selected step
    // even if the caller's map already names another one.
    link.insert(c_uuidKey, stepId);
    d->m_sequence.addExternalLink(link);
}

void SequenceGraph::deleteExternalLink(const QString &name)
{
    if (!d->m_sequence.isOpened())
        return;
    const QString stepId = selectedStepIdForLink();
    // The step id goes along with the name, so the sequence is told which step's link is meant.
    if (!stepId.isEmpty())
        d->m_sequence.deleteExternalLink(name, stepId);
}

// ---- drawing --------------------------------------------------------------------

void SequenceGraph::redraw()
{
    // The redraw runs the sequence's change check, so the Save button
    // follows a structural change at once, and emits the update the screens
    // re-read the steps on.
    drawGraph();
}
