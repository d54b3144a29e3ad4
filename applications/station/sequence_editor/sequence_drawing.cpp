/*
 * Rebuilds the editor's picture in two passes: columns of step nodes first, then the edges between
 * them. draw() empties the graph item, has drawOneSequence() walk the main chain and the chain of
 * each sub-sequence level, and finally calls drawEdges(). The passes share a map from step id to
 * drawn node. The edge pass connects only steps found in that map, so it has to run last, and a
 * step that could not be drawn loses its edges too. Edges find their ends by port name, so the
 * names given to the ports in the first pass must match those looked up in the second.
 */
#include <station/sequence_editor/sequence_drawing.h>

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/node_info.h>
#include <graph_kit/qan_edge_item.h>
#include <station/sequence_editor/sequence_graph_p.h>
#include <graph_kit/step_edge.h>
#include <station/sequence_editor/step_node.h>

#include <QQmlEngine>
#include <QSet>

namespace {

// Port names and labels are compared as exact, case-sensitive text with those in the step records.
// A destination without an "IN" port gets no edge, and "OUT" is the port a link falls back on when
// no port names its destination.
const QString c_inPortId = QStringLiteral("IN");
const QString c_outPortId = QStringLiteral("OUT");
// As a port's output, this marks an exit that names no particular step.
const QString c_plainOutput = QStringLiteral("-");
const QString c_elseLabel = QStringLiteral("ELSE");
const QString c_iconPrefix = QStringLiteral("icon-");

// The step graph keys its vertices by UTF-8 bytes, while the records and the drawn nodes are keyed
// by QString; lookups in the graph convert back with toUtf8().
QString idText(const QByteArray &id)
{
    return QString::fromUtf8(id);
}

// A port serves only as the anchor of its edges: it is neither seen nor hit.
void hidePortItem(qan::PortItem *port)
{
    // The result of insertPort() is passed in unchecked, so null has to be accepted here.
    if (!port)
        return;
    port->setSize(QSizeF(1, 1));
    port->setOpacity(0);
    port->setZ(0);
    port->setVisible(false);
}

// The start and the end are the station's own nodes: they read in the
// operator's language, whatever language stored their labels.
QString nodeTitle(const NodeInfo &record)
{
    if (record.type == DAppData::C_seqInStep)
        return qtTrId("Sequence_Start");
    if (record.type == DAppData::C_seqOutStep)
        return qtTrId("Sequence_End");
    return record.getLabel();
}

} // namespace

// Only a reference is kept, so the editor state must outlive this object.
SequenceDrawing::SequenceDrawing(SequenceGraphPrivate &d)
    : d(d)
{
}

void SequenceDrawing::draw()
{
    CustomGraph *graph = d.m_graph;
    if (!graph)
        return;

    // Only the selected step outlives the redraw, and only by its id.
    QString selectedUuid;
    // This must be read before clear() removes the nodes; the id is a copy and survives them.
    if (StepNode *selected = SequenceGraphPrivate::getFirstNodeOf(graph->getSelectedNodes()))
        selectedUuid = selected->uuid();

    graph->clear();
    graph->setSelectionPolicy(qan::Graph::SelectionPolicy::SelectOnClick);
    graph->setMultipleSelectionEnabled(false);
    graph->setSelectionWeight(c_selectionWeight);

    DrawnNodes drawnNodes;
    Graph::Vertex vertex = d.m_graphModel.getVertex(DAppData::C_seqInStep.toUtf8());
    drawOneSequence(vertex, selectedUuid, drawnNodes, 0, 0);

    // A column per sub-sequence level that still has an entry step, in level order.
    int minLevel = 0;
    // The loop starts one above minLevel, so that level gets no column here. With levels 0 to 3
    // and no entry step on level 2, level 1 goes to column 1 and level 3 to column 2: column grows
    // only for a chain that is drawn, which leaves no empty columns.
    int maxLevel = 0;
    d.searchSubLevels(minLevel, maxLevel);
    int column = 0;
    for (int level = minLevel + 1; level <= maxLevel; ++level) {
        QString entryId;
        if (!d.searchSubLevelUuid(level, entryId))
            continue;
        const NodeInfo *entry = d.getNodeInfoSafe(entryId, QStringLiteral("drawGraph"));
        if (!entry)
            continue;
        Graph::Vertex entryVertex = d.m_graphModel.getVertex(entryId.toUtf8());
        // Column 0 belongs to the main chain, hence the increment before use. The entry record's y
        // is a number of rows, not a pixel position.
        drawOneSequence(entryVertex, selectedUuid, drawnNodes, ++column, entry->y);
    }

    drawEdges(drawnNodes);
}

void SequenceDrawing::drawOneSequence(Graph::Vertex &vertex, const QString &selectedUuid, DrawnNodes &drawnNodes,
                                      int column, qreal rowOffset)
{
    CustomGraph *graph = d.m_graph;
    if (!graph) {
        D_LOG(critical) << "ERROR: m_graph is null in drawOneSequence";
        return;
    }

    QQmlEngine *engine = qmlEngine(graph);
    QQmlComponent *delegate = engine ? StepNode::delegate(*engine) : nullptr;
    // Nodes are centred on this x, so different widths still line up. Column 2 is centred on 2 *
    // 250 + 200 = 700, or on 610 when minified; the pitch is the same in both modes.
    const qreal columnCentre = column * c_columnPitch
        + (d.m_graphMinified ? c_firstColumnCentreMinimised : c_firstColumnCentre);
    // Top edge of the next node. With a rowOffset of 2 and a first node 80 high, it becomes 120 +
    // (80 + 100) * 2 = 480.
    qreal y = c_firstRowTop;
    // Stays true until a node has really been placed, so if the chain's first steps are skipped,
    // the row offset goes to the first one drawn.
    bool first = true;
    // A file may link steps in a circle; each step is laid out once.
    QSet<QByteArray> visited;

    while (vertex.valid) {
        const QString id = idText(vertex.id);
        if (visited.contains(vertex.id)) {
            D_LOG(critical) << "ERROR: Chain of steps loops back to node" << id;
            return;
        }
        // Recorded before the checks that may skip the step, so a circle made only of skipped
        // steps ends as well.
        visited.insert(vertex.id);
        const NodeInfo *record = d.getNodeInfoSafe(id, QStringLiteral("drawOneSequence"));
        // A skipped step leaves y alone, so the next one takes its place without a gap.
        if (!record) {
            D_LOG(critical) << "ERROR: Failure to get information of node" << id;
            vertex = d.m_graphModel.getNextVertex(vertex.id, 0);
            continue;
        }

        auto *node = qobject_cast<StepNode *>(graph->insertNode<StepNode>(delegate, graph->defaultNodeStyle()));
        if (!node) {
            D_LOG(critical) << "ERROR: Failed to create StepNode for" << id;
            vertex = d.m_graphModel.getNextVertex(vertex.id, 0);
            continue;
        }
        qan::NodeItem *item = node->getItem();
        if (!item) {
            D_LOG(critical) << "ERROR: Failed to get NodeItem for StepNode" << id;
            vertex = d.m_graphModel.getNextVertex(vertex.id, 0);
            continue;
        }

        // A sub-sequence column starts rowOffset rows of a node as the kit
        // makes it, before the step's own shape is applied.
        if (first)
            y += (item->height() + c_rowGap) * rowOffset;

        node->setMinimized(d.m_graphMinified);
        if (record->type == DAppData::C_seqInStep || record->type == DAppData::C_seqOutStep) {
            // A click cannot select the start or the end, which keeps them out of edits that act
            // on the clicked step.
            item->setSelectable(false);
            node->setIsStartOrEndSeqStep(true);
        }
        // The shape comes before the position because x depends on the resulting width: centred on
        // 200, a node 120 wide starts at 140. The step down to the next row reads the height after
        // this point too.
        node->setShape();
        item->setX(columnCentre - item->width() / 2);
        item->setY(y);

        node->setTitle(nodeTitle(*record));
        node->setUuid(id);
        node->setDescription(record->getNodeData().value(NodeInfo::C_InfoFieldName()).toString());
        const QString icon = DAppData::getStepIconFromTag(record->type);
        if (icon.startsWith(c_iconPrefix, Qt::CaseSensitive))
            node->setIcon(icon);
        const QString category = DAppData::getStepCategoryFromTag(record->type);
        if (!category.isEmpty())
            node->setCategory(category);

        // A port with an empty output is an entry on top. Any other output, "-" included, makes it
        // an exit at the bottom, except that a switch's "ELSE" port leaves from the left.
        const bool isSwitch = record->type == DAppData::C_switchStep;
        for (const NodeInfo::PortInfo &port : record->getPorts()) {
            qan::NodeItem::Dock dock = qan::NodeItem::Dock::Top;
            qan::PortItem::Type kind = qan::PortItem::Type::In;
            if (!port.output.isEmpty()) {
                dock = isSwitch && port.label == c_elseLabel ? qan::NodeItem::Dock::Left
                                                             : qan::NodeItem::Dock::Bottom;
                kind = qan::PortItem::Type::Out;
            }
            hidePortItem(graph->insertPort(node, dock, kind, QString(), port.name));
        }

        drawnNodes.insert(id, node);
        if (!selectedUuid.isEmpty() && id == selectedUuid)
            graph->selectNode(*node);

        // The end step is drawn before the walk stops, and its outgoing links are left to
        // drawEdges().
        if (record->type == DAppData::C_seqOutStep || record->type == DAppData::C_subOutStep)
            return;
        vertex = d.m_graphModel.getNextVertex(vertex.id, 0);
        first = false;
        y += item->height() + c_rowGap;
    }
}

void SequenceDrawing::drawEdges(const DrawnNodes &drawnNodes)
{
    CustomGraph *graph = d.m_graph;
    if (!graph)
        return;

    // This covers every vertex of the graph, drawn or not. A problem with the source skips all its
    // links, while a problem further down skips a single link.
    for (const Graph::Vertex &vertex : d.m_graphModel.vertices()) {
        const QString sourceId = idText(vertex.id);
        const NodeInfo *record = d.getNodeInfoSafe(sourceId, QStringLiteral("drawEdges"));
        if (!record) {
            D_LOG(critical) << "ERROR: Failure to get information of node" << sourceId << "to set edge source";
            continue;
        }
        if (!drawnNodes.contains(sourceId)) {
            D_LOG(critical) << "ERROR: Failure to found instance of node" << sourceId << "to set edge source";
            continue;
        }

        // A link leaves from the port that outputs to its destination, else
        // from the plain exit; a later port with the same key wins.
        QMap<QString, NodeInfo::PortInfo> ports;
        for (const NodeInfo::PortInfo &port : record->getPorts()) {
            // A port that outputs to step B is stored under "B"; one whose output is "-" or empty
            // is stored under its own name, such as "OUT" or "IN".
            const bool hasTarget = !port.output.isEmpty() && port.output != c_plainOutput;
            ports.insert(hasTarget ? port.output : port.name, port);
        }

        // The map holds QPointers, so an id can be present while its node is already gone;
        // contains() alone does not prove there is a node.
        StepNode *source = drawnNodes.value(sourceId);
        if (!source) {
            D_LOG(critical) << "ERROR: Failure to get instance of node" << sourceId << "to set edge source";
            continue;
        }
        qan::NodeItem *sourceItem = source->getItem();
        if (!sourceItem) {
            D_LOG(critical) << "ERROR: Failure to get item of node" << sourceId << "to set edge source";
            continue;
        }

        for (const auto &link : vertex.edges) {
            const int port = link.first;
            const QString destinationId = idText(link.second.id);
            if (!drawnNodes.contains(destinationId)) {
                D_LOG(critical) << "ERROR: Failure to found instance of node" << destinationId
                                << "to set edge destination";
                continue;
            }

            // The iterator may be the end one when neither key exists. The port item is then null
            // and the link is skipped, which is what makes reading sourcePort->label further down
            // valid.
            const auto sourcePort = ports.constFind(ports.contains(destinationId) ? destinationId : c_outPortId);
            qan::PortItem *sourcePortItem =
                sourcePort != ports.cend() ? sourceItem->findPort(sourcePort->name) : nullptr;
            if (!sourcePortItem) {
                D_LOG(critical) << "ERROR: Failure to found output port of node" << sourceId << "to set edge source";
                continue;
            }

            StepNode *destination = drawnNodes.value(destinationId);
            if (!destination) {
                D_LOG(critical) << "ERROR: Failure to get instance of node" << destinationId
                                << "to set edge destination";
                continue;
            }
            qan::NodeItem *destinationItem = destination->getItem();
            if (!destinationItem) {
                D_LOG(critical) << "ERROR: Failure to get item of node" << destinationId << "to set edge destination";
                continue;
            }
            qan::PortItem *destinationPortItem = destinationItem->findPort(c_inPortId);
            if (!destinationPortItem) {
                D_LOG(critical) << "ERROR: Failure to found input port of node" << destinationId
                                << "to set edge destination";
                continue;
            }

            qan::Edge *edge = nullptr;
            // Cleared only once a StepEdge has received its source id. A chain edge of another
            // type is still drawn, but refuses drops like a branch does.
            bool plainEdge = true;
            if (port == 0) {
                // Chain links take dropped steps, which go in after the source.
                edge = graph->insertCustomEdge(source, destination);
                if (!edge) {
                    D_LOG(critical) << "ERROR: Failed to create custom edge from" << sourceId << "to" << destinationId;
                } else if (auto *stepEdge = qobject_cast<StepEdge *>(edge)) {
                    stepEdge->setLevel(port);
                    stepEdge->setSourceUuid(sourceId);
                    plainEdge = false;
                } else {
                    D_LOG(critical) << "ERROR: Failed to cast edge to StepEdge from" << sourceId << "to"
                                    << destinationId;
                }
            } else {
                edge = graph->insertEdge(source, destination);
            }
            // Switch branches and sub-sequence exits take no dropped step:
            // where it would go in is not theirs to say.
            if (edge && plainEdge && edge->getItem())
                edge->getItem()->setAcceptDrops(false);
            if (!edge) {
                D_LOG(critical) << "ERROR: Failure to create edge between nodes" << sourceId << "and" << destinationId;
                continue;
            }

            edge->setLocked(true);
            if (!sourcePort->label.isEmpty())
                edge->setLabel(sourcePort->label);
            if (qan::EdgeItem *edgeItem = edge->getItem()) {
                edgeItem->setSrcShape(qan::EdgeStyle::ArrowShape::None);
                edgeItem->setDstShape(qan::EdgeStyle::ArrowShape::None);
                graph->sendToBack(edgeItem);
            }
            // The edge was inserted between nodes; binding ties its ends to the two ports, so that
            // it leaves from the side chosen for the exit and arrives at the top.
            graph->bindEdge(edge, sourcePortItem, destinationPortItem);
        }
    }
}
