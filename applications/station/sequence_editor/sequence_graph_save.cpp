/*
 * Answers what the screens ask about unsaved changes and hands save, quit and user choices to the
 * save flow. The change queries only read the result of the last comparison, so an edit shows up
 * here after the next checkChanges().
 */
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

bool SequenceGraph::projectHasChanges() const
{
    const JsonTools::EnComparisonDifference level = d->m_sequence.lastComparison();
    return level == JsonTools::CeCdMicro || level == JsonTools::CeCdMinor || level == JsonTools::CeCdMajor;
}

bool SequenceGraph::projectHasMajorChanges() const { return d->m_sequence.lastComparison() == JsonTools::CeCdMajor; }

bool SequenceGraph::projectHasMinorChanges() const { return d->m_sequence.lastComparison() == JsonTools::CeCdMinor; }

bool SequenceGraph::projectHasMicroChanges() const { return d->m_sequence.lastComparison() == JsonTools::CeCdMicro; }

bool SequenceGraph::projectHasChangedSinceLoad() const { return d->m_sequence.hasChangedSinceLoad(); }

// Waiting for the user's answer counts as busy too, not just writing the file.
bool SequenceGraph::isBusy() const { return d->m_saveContext.state != SaveFlowState::Idle; }

void SequenceGraph::requestSave(bool generateZip) { d->m_saveFlow.requestSave(generateZip); }

// Without an argument the save also generates the zip.
void SequenceGraph::requestSave() { d->m_saveFlow.requestSave(true); }

void SequenceGraph::requestQuit() { d->m_saveFlow.requestQuit(); }

void SequenceGraph::userResponse(int choiceIndex) { d->m_saveFlow.userResponse(choiceIndex); }

void SequenceGraph::forceReset() { d->m_saveFlow.forceReset(); }
