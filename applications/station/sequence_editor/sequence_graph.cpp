/*
 * Builds and tears down the sequence editor's back-end, whose state lives in a private object
 * owned by the public one. The constructor sets up the sorted file list, relays the sequence
 * model's signals, creates the initial step records and publishes the model to the screens.
 */
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

#include <sequencer/model/action_data.h>
#include <sequencer/model/node_info.h>
#include <station/common/station_platform_layers.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/gui_engine.h>

#include <QMetaType>

int SequenceGraphPrivate::m_unique = 0;

SequenceGraphPrivate::SequenceGraphPrivate(SequenceGraph &q)
    : q(q)
{
}

SequenceGraphPrivate::~SequenceGraphPrivate()
{
    // The map owns its step records, so a record taken out of it must be deleted by whoever
    // removes it.
    qDeleteAll(m_nodes);
}

SequenceGraph::SequenceGraph()
    : d(std::make_unique<SequenceGraphPrivate>(*this))
{
    // The file panel filters on the base name and keeps the versions of one
    // sequence together.
    d->m_sequenceFilesProxy.setSourceModel(&d->m_sequenceFilesModel);
    d->m_sequenceFilesProxy.setFilterRole(SequenceFilesModel::BaseNameRole);
    d->m_sequenceFilesProxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    d->m_sequenceFilesProxy.setSortRole(SequenceFilesModel::SortingValueRole);
    d->m_sequenceFilesProxy.sort(0, Qt::AscendingOrder);

    qRegisterMetaType<NodeInfo *>("NodeInfo*");
    qRegisterMetaType<ActionData *>("ActionData*");
    registerStationGraphTypes();

    // This signal is passed straight on, whereas the three below go through a slot that
    // re-evaluates the change state first.
    connect(&d->m_sequence, &Sequence::sigChangesOccurred, this, &SequenceGraph::sigSequenceUpdated);
    connect(&d->m_sequence, &Sequence::sigParametersChanged, this, &SequenceGraph::sltSequenceChanged);
    connect(&d->m_sequence, &Sequence::sigConstantsChanged, this, &SequenceGraph::sltSequenceChanged);
    connect(&d->m_sequence, &Sequence::sigSequenceSaved, this, &SequenceGraph::sltSequenceChanged);

    resetNodeProperties();

    // A missing or invalid engine is only logged: the editor is still constructed, but "sequence"
    // is not published.
    GuiEngine *guiEngine = GuiEngine::s_instance;
    if (!guiEngine)
        D_LOG(critical) << "Failure to get instance of GuiEngine";
    else if (!guiEngine->isValid())
        D_LOG(critical) << "GuiEngine instance is not valid";
    else
        guiEngine->setContextProperty(QStringLiteral("sequence"), &d->m_sequence);
}

// Only the members go; the opened sequences folder stays for the quit to remove.
SequenceGraph::~SequenceGraph() = default;

// The returned pointer refers to a member of the private object: callers must not delete it or
// keep it beyond the editor's life.
QSortFilterProxyModel *SequenceGraph::sequenceFilesModel() const { return &d->m_sequenceFilesProxy; }

Sequence *SequenceGraph::sequence() const { return &d->m_sequence; }

bool SequenceGraph::isGraphMinified() const { return d->m_graphMinified; }
