/*
 * Supplies the delegate of a step edge and stores its source and level without any signal.
 */
#include <graph_kit/step_edge.h>

#include <graph_kit/qan_delegate_cache.h>

StepEdge::StepEdge(QObject *parent)
    : qan::Edge(parent)
{
}

StepEdge::~StepEdge() = default;

QQmlComponent *StepEdge::delegate(QQmlEngine &engine, QObject *)
{
    // Shared by all step edges.
    static qan::DelegateCache cache("qrc:/qanava-items/StepEdge.qml");
    return cache.get(engine);
}

void StepEdge::setSourceUuid(const QString &uuid)
{
    m_sourceUuid = uuid;
}

void StepEdge::setLevel(int level)
{
    m_level = level;
}
