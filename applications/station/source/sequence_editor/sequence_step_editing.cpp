#include "sequence_step_editing.h"

#include "sequence_graph_p.h"

SequenceStepEditing::SequenceStepEditing(SequenceGraphPrivate &d)
    : d(d)
{
}

SequenceStepEditing::Selection SequenceStepEditing::selection() const
{
    return m_selectionSource ? m_selectionSource() : drawnGraphSelection();
}

void SequenceStepEditing::setSelectionSource(SelectionSource source)
{
    m_selectionSource = std::move(source);
}

int SequenceStepEditing::raiseStepCounter()
{
    return ++m_stepCounter;
}

void SequenceStepEditing::setStepCounter(int value)
{
    m_stepCounter = value;
}

SequenceStepEditing::Selection SequenceStepEditing::drawnGraphSelection() const
{
    Selection selection;
    selection.graphKnown = !d.m_graph.isNull();
    // The graph item's own selection (its first selected step node) is read
    // here once the graph items are part of the editor.
    return selection;
}
