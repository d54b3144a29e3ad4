// The drawing side of the sequence editor: the redraw entry point, the
// record lookups every concern shares, and the sub-sequence searches.

#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/node_info.h>
#include <station/sequence_editor/sequence_drawing.h>
#include <station/sequence_editor/step_node.h>

#include <algorithm>

SequenceGraphPrivate *SequenceGraphPrivate::get(SequenceGraph &editor)
{
    return editor.d.get();
}

NodeInfo *SequenceGraphPrivate::getNodeInfoSafe(const QString &id, const QString &callerName) const
{
    NodeInfo *record = m_nodes.value(id.toStdString(), nullptr);
    if (record)
        return record;
    if (callerName.isEmpty())
        D_LOG(critical) << "ERROR: NodeInfo not found for UUID:" << id;
    else
        D_LOG(critical) << "ERROR:" << qUtf8Printable(callerName) << "- NodeInfo not found for UUID:" << id;
    return nullptr;
}

void SequenceGraphPrivate::searchSubLevels(int &min, int &max) const
{
    min = 0;
    max = 0;
    for (const Graph::Vertex &vertex : m_graphModel.vertices()) {
        // A vertex without a record is skipped quietly: the layout reports it.
        const NodeInfo *record = m_nodes.value(vertex.id.toStdString(), nullptr);
        if (!record)
            continue;
        min = std::min(min, record->level);
        max = std::max(max, record->level);
    }
}

bool SequenceGraphPrivate::searchSubLevelUuid(int level, QString &uuid) const
{
    for (const Graph::Vertex &vertex : m_graphModel.vertices()) {
        const NodeInfo *record = m_nodes.value(vertex.id.toStdString(), nullptr);
        if (record && record->level == level && record->type == DAppData::C_subInStep) {
            uuid = QString::fromUtf8(vertex.id);
            return true;
        }
    }
    return false;
}

StepNode *SequenceGraphPrivate::getFirstNodeOf(const QList<QPointer<qan::Node>> &selectedNodes)
{
    if (selectedNodes.isEmpty())
        return nullptr;
    return qobject_cast<StepNode *>(selectedNodes.constFirst().data());
}

void SequenceGraph::drawGraph()
{
    if (CustomGraph::findGraph(QStringLiteral("sequenceGraph"), &d->m_graph))
        SequenceDrawing(*d).draw();
    else
        D_LOG(critical) << "ERROR: Failure to get the graph object";

    // The change state follows every redraw, a failed one included: the
    // screens read the change flags and the nodes again on this signal,
    // once, whether the change check announced the update itself or not.
    bool announced = false;
    const QMetaObject::Connection watch =
        connect(this, &SequenceGraph::sigSequenceUpdated, this, [&announced] { announced = true; });
    d->m_sequence.checkChanges(d->m_graphModel, d->m_nodes, d->m_workspaceProperties);
    disconnect(watch);
    if (!announced)
        emit sigSequenceUpdated();
}

QVariantMap SequenceGraph::getNodes() const
{
    QVariantMap nodes;
    for (auto it = d->m_nodes.cbegin(); it != d->m_nodes.cend(); ++it) {
        const QString id = QString::fromStdString(it.key());
        if (NodeInfo *record = d->getNodeInfoSafe(id, QStringLiteral("getNodes")))
            nodes.insert(id, QVariant::fromValue<QObject *>(record));
    }
    return nodes;
}
