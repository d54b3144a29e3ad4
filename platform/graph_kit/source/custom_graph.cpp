#include <graph_kit/custom_graph.h>

#include <graph_kit/step_edge.h>

#include <utilities/logging/d_utilities_log.h>
#include <graph_kit/qan_quick_types.h>
#include <utilities/ui/gui_engine.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <exception>

namespace {

const char *const c_portDelegateUrl = "qrc:/qanava-items/HiddenPort.qml";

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
        component = new QQmlComponent(qmlEngine(this), url, QQmlComponent::PreferSynchronous, this);
    } catch (const std::exception &) {
        D_LOG(critical) << "Failure to create component " << url;
        return;
    }
    if (!component || !component->isReady() || component->isError()) {
        D_LOG(warning) << "CustomGraph::createComponent(): Error while creating component from URL " << url;
        D_LOG(warning) << "\tQML Component status=" << (component ? component->status() : QQmlComponent::Null);
        D_LOG(warning) << "\tQML Component errors=" << (component ? component->errors() : QList<QQmlError>());
    }
    setPortDelegate(component);
}

bool CustomGraph::findGraph(const QString &name, QPointer<CustomGraph> *out)
{
    GuiEngine *engine = GuiEngine::s_instance;
    if (!engine) {
        D_STATIC_LOG(critical) << "Failure to get instance of GuiEngine";
        return false;
    }
    if (!engine->isValid()) {
        D_STATIC_LOG(critical) << "GuiEngine instance is not valid";
        return false;
    }
    auto *graph = qobject_cast<CustomGraph *>(engine->findGuiItem(name));
    if (!graph)
        return false;
    if (out)
        *out = graph;
    return true;
}

qan::Edge *CustomGraph::insertCustomEdge(qan::Node *source, qan::Node *destination)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!source || !destination || !engine)
        return nullptr;
    return insertEdge<StepEdge>(*source, destination, StepEdge::delegate(*engine, this));
}
