#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

#include <sequencer/model/graph.h>

class SequenceGraphPrivate;
class StepNode;

/*!
 * One redraw of the sequence editor's drawing.
 *
 * The drawing is a view of the step graph and the step records, rebuilt
 * whole each time: the graph item is cleared, each chain is laid out as a
 * column of step nodes (the main sequence first, then one column per
 * sub-sequence level that has an entry step), and then every link of the
 * step graph becomes an edge between the nodes' hidden ports. Chain links
 * are step edges, on which new steps can be dropped; switch branches and
 * sub-sequence exits are plain edges.
 *
 * The object lives for one redraw only; the nodes it drew are the graph
 * item's, and only the selected step's id is carried from one redraw to
 * the next. Failures are logged and the redraw goes on with the next step
 * or link. Main thread only.
 */
class SequenceDrawing
{
public:
    //! Step id → the node drawn for it during this redraw.
    using DrawnNodes = QMap<QString, QPointer<StepNode>>;

    //! Top of the first row of every chain.
    static constexpr qreal c_firstRowTop = 120;
    //! Gap between the bottom of a node and the top of the next one in a chain.
    static constexpr qreal c_rowGap = 100;
    static constexpr qreal c_columnPitch = 250;
    static constexpr qreal c_firstColumnCentre = 200;
    static constexpr qreal c_firstColumnCentreMinimised = 110;
    static constexpr qreal c_selectionWeight = 3.0;

    //! A redraw of the editor state \a d, whose graph item must be known.
    explicit SequenceDrawing(SequenceGraphPrivate &d);

    //! Clears the graph item and draws every chain and every link.
    void draw();

    /*!
     * Lays out the chain that starts at \a vertex in \a column, following
     * port 0 links until an end step ("link out" or "subOut") or a step
     * without a next one. The first node is moved down by \a rowOffset
     * rows of its own height plus the gap. \a vertex is left at the vertex
     * where the walk stopped. A chain that comes back to one of its own
     * steps stops there, logged, rather than going round for ever.
     */
    void drawOneSequence(Graph::Vertex &vertex, const QString &selectedUuid, DrawnNodes &drawnNodes, int column,
                         qreal rowOffset);

    //! Draws one edge per link of the step graph between nodes of \a drawnNodes.
    void drawEdges(const DrawnNodes &drawnNodes);

private:
    SequenceGraphPrivate &d;
};
