/*
 * Answers which step is selected by asking the installed source or, without one, the drawn graph.
 * The new-step counter is a static of SequenceGraphPrivate, so objects of this class share one
 * count.
 */
#include <station/sequence_editor/sequence_step_editing.h>

#include <station/sequence_editor/sequence_graph_p.h>

#include <graph_kit/custom_graph.h>
#include <station/sequence_editor/step_node.h>

SequenceStepEditing::SequenceStepEditing(SequenceGraphPrivate &d)
    : d(d)
{
}

SequenceStepEditing::Selection SequenceStepEditing::selection() const
{
    // An empty std::function converts to false, which is how an empty source falls back to the
    // drawing.
    return m_selectionSource ? m_selectionSource() : drawnGraphSelection();
}

void SequenceStepEditing::setSelectionSource(SelectionSource source)
{
    m_selectionSource = std::move(source);
}

int SequenceStepEditing::raiseStepCounter()
{
    return ++SequenceGraphPrivate::m_unique;
}

int SequenceStepEditing::stepCounter() const
{
    return SequenceGraphPrivate::m_unique;
}

void SequenceStepEditing::setStepCounter(int value)
{
    SequenceGraphPrivate::m_unique = value;
}

SequenceStepEditing::Selection SequenceStepEditing::drawnGraphSelection() const
{
    Selection selection;
    // graphKnown tells a missing drawing from a drawing with nothing selected; stepId is empty in
    // both cases.
    selection.graphKnown = !d.m_graph.isNull();
    if (selection.graphKnown) {
        if (const StepNode *node = SequenceGraphPrivate::getFirstNodeOf(d.m_graph->getSelectedNodes()))
            selection.stepId = node->uuid();
    }
    return selection;
}
