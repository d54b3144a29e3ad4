#pragma once

// Private to the sequence editor: what step editing needs besides the
// shared step graph and records.

#include <QString>
#include <functional>

class SequenceGraphPrivate;

/*!
 * The editor's view of the drawing's selection, and its new-step counter.
 *
 * Every operation on "the selected step" asks selection() at the moment of
 * the call: nothing about the selection is cached between operations. The
 * selection belongs to the drawn graph item; a different source (a test,
 * a headless editor) can be installed with setSelectionSource().
 */
class SequenceStepEditing
{
public:
    struct Selection
    {
        //! A drawn graph item is there to be asked.
        bool graphKnown = false;
        //! The id of the selected step; empty when nothing is selected.
        QString stepId;
    };
    using SelectionSource = std::function<Selection()>;

    explicit SequenceStepEditing(SequenceGraphPrivate &d);

    //! The drawn graph and its selected step, as they are now.
    Selection selection() const;
    //! Replaces where the selection is read from; an empty source restores the drawn graph.
    void setSelectionSource(SelectionSource source);

    //! Raises the editor's new-step counter (shared by the whole editor) and returns its new value.
    int raiseStepCounter();
    //! Sets the new-step counter (a new sequence starts at 0).
    void setStepCounter(int value);
    int stepCounter() const;

private:
    //! The selection of the graph item the editor draws into.
    Selection drawnGraphSelection() const;

    SequenceGraphPrivate &d;
    SelectionSource m_selectionSource;
};
