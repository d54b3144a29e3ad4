/*
 * Supplies the station node's QML component from one function-local cache that every call to
 * delegate() shares.
 */
#include <station/workplace/topology/root_node.h>

#include <graph_kit/qan_delegate_cache.h>

RootNode::RootNode(QObject *parent)
    : ProductNode(parent)
{
}

RootNode::~RootNode() = default;

QQmlComponent *RootNode::delegate(QQmlEngine &engine, QObject *)
{
    static qan::DelegateCache cache("qrc:/workplace/RootNode.qml");
    return cache.get(engine);
}
