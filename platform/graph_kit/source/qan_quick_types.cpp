/*
 * Makes the graph kit's C++ and QML types known to QML as GraphKit 1.0; it has to run before a
 * document that imports them is loaded.
 */
#include <graph_kit/qan_quick_types.h>

#include <graph_kit/qan_edge_item.h>
#include <graph_kit/qan_graph.h>
#include <graph_kit/qan_graph_view.h>

#include <QQmlEngine>
#include <QUrl>

namespace qan {

void registerQuickTypes()
{
    static bool registered = false;
    // Later calls stop here, so the types are registered once per process.
    if (registered)
        return;
    registered = true;

    const char *uri = "GraphKit";
    qmlRegisterType<Graph>(uri, 1, 0, "Graph");
    qmlRegisterType<GraphView>(uri, 1, 0, "GraphView");
    qmlRegisterType<LineGrid>(uri, 1, 0, "LineGrid");
    qmlRegisterType<NodeItem>(uri, 1, 0, "NodeItem");
    qmlRegisterType<PortItem>(uri, 1, 0, "PortItem");
    qmlRegisterType<EdgeItem>(uri, 1, 0, "EdgeItem");
    qmlRegisterType<EdgeStyle>(uri, 1, 0, "EdgeStyle");
    qmlRegisterType<NodeStyle>(uri, 1, 0, "NodeStyle");
    // QML may name this type but not create it; trying to gives the message.
    qmlRegisterUncreatableType<Node>(uri, 1, 0, "Node", QStringLiteral("Nodes are made by Graph.insertNode()"));
    qmlRegisterUncreatableType<Edge>(uri, 1, 0, "Edge", QStringLiteral("Edges are made by Graph.insertEdge()"));
    qmlRegisterType(QUrl(QStringLiteral("qrc:/GraphKit/EdgeTemplate.qml")), uri, 1, 0, "EdgeTemplate");
    qmlRegisterType(QUrl(QStringLiteral("qrc:/GraphKit/SelectionItem.qml")), uri, 1, 0, "SelectionItem");
}

} // namespace qan
