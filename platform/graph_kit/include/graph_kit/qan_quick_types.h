#pragma once

#include <graph_kit/graph_kit_global.h>

namespace qan {

/*!
 * Registers the kit's QML module "GraphKit" 1.0: Graph, GraphView,
 * LineGrid, NodeItem, PortItem, EdgeItem, EdgeStyle, NodeStyle, the
 * uncreatable Node and Edge, and the EdgeTemplate that paints an edge.
 * A second call does nothing.
 */
GRAPH_KIT_EXPORT void registerQuickTypes();

} // namespace qan
