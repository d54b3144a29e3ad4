/*
 * Defines the graph type that QML knows as App.CustomGraph. When an engine builds such a graph,
 * classBegin() loads the port component and hands it to the base graph; insertCustomEdge() then
 * links nodes with step edges. Other code reaches a graph by name through one process-wide finder,
 * so setItemFinder() has to run before findGraph(), and registerQmlTypes() before QML creates
 * these types.
 */
#include <graph_kit/custom_graph.h>

#include <graph_kit/step_edge.h>

#include "graph_kit_log.h"
#include <graph_kit/qan_quick_types.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <exception>
#include <utility>

namespace {

const char *const c_portDelegateUrl = "qrc:/qanava-items/HiddenPort.qml";

// The user interface's item lookup; set on the GUI thread before graphs
// are looked for, read there.
CustomGraph::ItemFinder &itemFinder()
{
    // A local static is built on first use, so the finder exists whatever order the program's
    // static objects start in.
    static CustomGraph::ItemFinder finder;
    return finder;
}

} // namespace

CustomGraph::CustomGraph(QQuickItem *parent)
    : qan::Graph(parent)
{
}

CustomGraph::~CustomGraph() = default;

void CustomGraph::registerQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qan::registerQuickTypes();
    qmlRegisterType<CustomGraph>("App", 1, 0, "CustomGraph");
    qmlRegisterType<StepEdge>("App", 1, 0, "StepEdge");
}

void CustomGraph::classBegin()
{
    qan::Graph::classBegin();
    // Only a graph made by a QML engine can make its ports from QML.
    if (qmlEngine(this))
        createPortDelegate();
}

void CustomGraph::createPortDelegate()
{
    const QUrl url(QString::fromLatin1(c_portDelegateUrl));
    QQmlComponent *component = nullptr;
    try {
        // Loading synchronously where possible lets the status be checked right below. The graph
        // is the component's parent and so deletes it.
        component = new QQmlComponent(qmlEngine(this), url, QQmlComponent::PreferSynchronous, this);
    } catch (const std::exception &) {
        qCCritical(lcGraphKit) << "Failure to create component " << url;
        return;
    }
    if (!component || !component->isReady() || component->isError()) {
        qCWarning(lcGraphKit) << "CustomGraph::createComponent(): Error while creating component from URL " << url;
        qCWarning(lcGraphKit) << "\tQML Component status=" << (component ? component->status() : QQmlComponent::Null);
        qCWarning(lcGraphKit) << "\tQML Component errors=" << (component ? component->errors() : QList<QQmlError>());
    }
    setPortDelegate(component);
}

void CustomGraph::setItemFinder(ItemFinder finder)
{
    itemFinder() = std::move(finder);
}

bool CustomGraph::findGraph(const QString &name, QPointer<CustomGraph> *out)
{
    const ItemFinder &finder = itemFinder();
    if (!finder) {
        qCCritical(lcGraphKit) << "CustomGraph::findGraph(): no item finder is set";
        return false;
    }
    // The cast gives null both for no item and for an item of another type; either counts as not
    // found and leaves out untouched. A null out merely tests whether the graph exists.
    auto *graph = qobject_cast<CustomGraph *>(finder(name));
    if (!graph)
        return false;
    if (out)
        *out = graph;
    return true;
}

qan::Edge *CustomGraph::insertCustomEdge(qan::Node *source, qan::Node *destination)
{
    QQmlEngine *engine = qmlEngine(this);
    // The source node and the engine are dereferenced below, so a missing one ends here with null,
    // as does a missing destination.
    if (!source || !destination || !engine)
        return nullptr;
    return insertEdge<StepEdge>(*source, destination, StepEdge::delegate(*engine, this));
}
