/*
 * Joins the sequence editor's public object to its private half, whose members the getters return
 * by address, so those pointers last only as long as the SequenceGraph.
 */
#include "sequence_graph.h"
#include "sequence_graph_p.h"

#include "model/node_info.h"

SequenceGraphPrivate::SequenceGraphPrivate(SequenceGraph &q)
    : q(q)
{
}

SequenceGraphPrivate::~SequenceGraphPrivate()
{
    // The container does not free the records its pointers lead to.
    qDeleteAll(m_nodes);
}

SequenceGraph::SequenceGraph()
    : d(std::make_unique<SequenceGraphPrivate>(*this))
{
}

SequenceGraph::~SequenceGraph() = default;

QSortFilterProxyModel *SequenceGraph::sequenceFilesModel() const { return &d->m_sequenceFilesProxy; }

Sequence *SequenceGraph::sequence() const { return &d->m_sequence; }

bool SequenceGraph::isGraphMinified() const { return d->m_graphMinified; }
