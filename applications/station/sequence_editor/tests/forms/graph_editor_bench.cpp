/*
 * Lets the step forms work on a real sequence editor while a test watches what they ask of it. A
 * forwarding object notes the calls that change something, plus a few others, and hands them to
 * the editor; plain lookups pass through unnoted. The bench owns that editor, the forwarder and a
 * QML engine whose window draws the step graph. A test starts a sequence first, which opens the
 * window, then adds and selects steps, lets a form act, and reads the links back from the graph
 * model or from the generated sequence document.
 */
#include <station/sequence_editor/tests/forms/graph_editor_bench.h>

#include <graph_kit/custom_graph.h>
#include <station/sequence_editor/tests/forms/forms_fakes.h>
#include <utilities/ui/gui_engine.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>
#include <station/sequence_editor/step_node.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace FormsTest {

namespace {

// The graph view as the editor page shows it, in a window of its own.
const char c_viewQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    // Beside the test's own window, which keeps the keyboard.
    width: 900; height: 700; visible: true
    flags: Qt.Tool | Qt.WindowDoesNotAcceptFocus
    SequenceGraph { anchors.fill: parent }
}
)";

// Edges of this port are the ones branchTargets() keeps; next() follows port 0 instead.
const int c_branchPort = 1;

} // namespace

// Keeps only a reference to the editor, so the editor must outlive this object.
RecordingEditor::RecordingEditor(SequenceGraph &editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
}

void RecordingEditor::checkProjectModified()
{
    // As in the other recorded calls, the entry comes before the forwarding: a handler of
    // callsChanged runs while the editor has not yet acted on the call.
    record(QStringLiteral("checkProjectModified"));
    m_editor.checkProjectModified();
}

// Not recorded, so a form may read the selection as often as it likes without changing the counts
// a test checks.
QString RecordingEditor::getSelectedNodeUid()
{
    return m_editor.getSelectedNodeUid();
}

QObject *RecordingEditor::getSelectedStepInfo()
{
    return m_editor.getSelectedStepInfo();
}

void RecordingEditor::setSelectedStepInfoData(const QString &key, const QVariant &value)
{
    record(QStringLiteral("setSelectedStepInfoData"), { key, value });
    m_editor.setSelectedStepInfoData(key, value);
}

void RecordingEditor::setSelectedUsedTool(const QString &key, const QVariant &value)
{
    record(QStringLiteral("setSelectedUsedTool"), { key, value });
    m_editor.setSelectedUsedTool(key, value);
}

void RecordingEditor::removeSelectedStepInfoData(const QString &key)
{
    record(QStringLiteral("removeSelectedStepInfoData"), { key });
    m_editor.removeSelectedStepInfoData(key);
}

QVariantMap RecordingEditor::getAllSteps(const QString &stepType)
{
    return m_editor.getAllSteps(stepType);
}

void RecordingEditor::addSwitch(const QString &from, const QString &to)
{
    record(QStringLiteral("addSwitch"), { from, to });
    m_editor.addSwitch(from, to);
}

void RecordingEditor::updateSwitch(const QString &uuid)
{
    record(QStringLiteral("updateSwitch"), { uuid });
    m_editor.updateSwitch(uuid);
}

void RecordingEditor::deleteSwitch(const QString &from, const QString &to)
{
    record(QStringLiteral("deleteSwitch"), { from, to });
    m_editor.deleteSwitch(from, to);
}

void RecordingEditor::clearSwitches(const QString &nodeUuid)
{
    record(QStringLiteral("clearSwitches"), { nodeUuid });
    m_editor.clearSwitches(nodeUuid);
}

void RecordingEditor::updateLinkout(const QString &uuid)
{
    record(QStringLiteral("updateLinkout"), { uuid });
    m_editor.updateLinkout(uuid);
}

QString RecordingEditor::checkRegex(const QString &pattern, const QString &testString)
{
    // Recorded although it only returns a result, so a test can see which pattern and text the
    // form tried.
    record(QStringLiteral("checkRegex"), { pattern, testString });
    return m_editor.checkRegex(pattern, testString);
}

QString RecordingEditor::generateUuid()
{
    record(QStringLiteral("generateUuid"));
    return m_editor.generateUuid();
}

QString RecordingEditor::getUuidFromToolName(const QString &toolName)
{
    return m_editor.getUuidFromToolName(toolName).toString();
}

void RecordingEditor::addExternalLink(const QVariantMap &linkInfo)
{
    record(QStringLiteral("addExternalLink"), { linkInfo });
    m_editor.addExternalLink(linkInfo);
}

void RecordingEditor::deleteExternalLink(const QString &name)
{
    record(QStringLiteral("deleteExternalLink"), { name });
    m_editor.deleteExternalLink(name);
}

void RecordingEditor::clearCalls()
{
    m_calls.clear();
    // Emitted even when the list was already empty.
    Q_EMIT callsChanged();
}

QVariantList RecordingEditor::callsNamed(const QString &name) const
{
    return recordedCallsNamed(m_calls, name);
}

int RecordingEditor::countOf(const QString &name) const
{
    // Counts by building the filtered list, so it always agrees with callsNamed().
    return callsNamed(name).size();
}

QStringList RecordingEditor::callNames() const
{
    // Keeps the order across different methods, which callsNamed() cannot show: addSwitch followed
    // by updateLinkout gives exactly these two names in that order.
    QStringList names;
    for (const QVariant &call : m_calls)
        names << call.toMap().value(QStringLiteral("name")).toString();
    return names;
}

void RecordingEditor::record(const QString &name, const QVariantList &args)
{
    m_calls.append(recordedCall(name, args));
    Q_EMIT callsChanged();
}

GraphEditorBench::GraphEditorBench(QObject *glyphFont, QObject *parent)
    : QObject(parent)
    , m_glyphFont(glyphFont)
{
    CustomGraph::registerQmlTypes();
    // The editor publishes its sequence through the helper of the engine
    // its graph view lives in, so the helper comes first.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    m_editor = std::make_unique<SequenceGraph>();
    m_editor->setSequencesDirectory(m_sequencesDirectory.path());
    m_recorder = std::make_unique<RecordingEditor>(*m_editor);
    // QML may take ownership of a parentless object that an invokable or property hands it, and
    // its garbage collector would then delete it. The recorder belongs to a unique_ptr here and
    // the sequence to the C++ side, so both are pinned.
    QQmlEngine::setObjectOwnership(m_recorder.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_editor->sequence(), QQmlEngine::CppOwnership);
}

GraphEditorBench::~GraphEditorBench()
{
    // The view goes before the editor it draws for.
    m_engine.reset();
    m_guiEngine.reset();
    // The recorder refers to the editor, so it is released first.
    m_recorder.reset();
    m_editor.reset();
}

QObject *GraphEditorBench::sequence() const
{
    return m_editor->sequence();
}

// Loads the window once; later calls find a root object and return at once, keeping the same view
// for further sequences.
bool GraphEditorBench::openView()
{
    if (!m_engine->rootObjects().isEmpty())
        return true;
    QQmlContext *context = m_engine->rootContext();
    // The view gets the editor itself, not the recorder, so what the view calls on its own does
    // not show up among the forms' calls.
    context->setContextProperty(QStringLiteral("editor"), m_editor.get());
    context->setContextProperty(QStringLiteral("sequence"), m_editor->sequence());
    context->setContextProperty(QStringLiteral("glyphFont"), m_glyphFont);
    // Next to the view's own file, so that the view is found by its name.
    m_engine->loadData(c_viewQml, QUrl(QStringLiteral("qrc:/view-sequence-editor/tst_forms_graph_view.qml")));
    // A QML error leaves no root object; the null window then makes the result false.
    auto *window = m_engine->rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    // Waits until the window is really shown, since select() works on drawn nodes.
    return window && QTest::qWaitForWindowExposed(window);
}

bool GraphEditorBench::newSequence()
{
    if (!openView())
        return false;
    m_editor->newProject();
    m_editor->drawGraph();
    return true;
}

QString GraphEditorBench::addStep(const QString &afterId, const QString &type)
{
    // The new id is found by comparison, so the ids must be taken before the step is added: with a
    // and b before and a, b and c after, c is returned.
    const QStringList before = m_editor->getNodes().keys();
    m_editor->addStep(afterId, type);
    for (const QString &id : m_editor->getNodes().keys()) {
        if (!before.contains(id))
            return id;
    }
    return QString();
}

bool GraphEditorBench::select(const QString &id)
{
    QPointer<CustomGraph> graph;
    if (!CustomGraph::findGraph(QStringLiteral("sequenceGraph"), &graph))
        return false;
    // Nodes that are gone or are not step nodes give a null cast and are skipped.
    for (const QPointer<qan::Node> &node : graph->getNodes()) {
        auto *step = qobject_cast<StepNode *>(node.data());
        if (step && step->uuid() == id)
            return graph->selectNode(*step);
    }
    return false;
}

QObject *GraphEditorBench::record(const QString &id) const
{
    // An unknown id yields an invalid variant and so a null pointer, which is returned as it is.
    QObject *node = m_editor->getNodes().value(id).value<QObject *>();
    // Returned from an invokable to QML, the node would otherwise risk being collected while the
    // editor still uses it.
    if (node)
        QQmlEngine::setObjectOwnership(node, QQmlEngine::CppOwnership);
    return node;
}

QStringList GraphEditorBench::links(const QString &id) const
{
    QStringList result;
    const Graph::Vertex vertex = SequenceGraphPrivate::get(*m_editor)->m_graphModel.getVertex(id.toUtf8());
    for (const auto &edge : vertex.edges)
        result << QStringLiteral("%1:%2").arg(edge.first).arg(QString::fromUtf8(edge.second.id));
    // Sorted as text, so a test need not know the edge order; port 10 would come before port 2.
    std::sort(result.begin(), result.end());
    return result;
}

QStringList GraphEditorBench::branchTargets(const QString &id) const
{
    QStringList result;
    const Graph::Vertex vertex = SequenceGraphPrivate::get(*m_editor)->m_graphModel.getVertex(id.toUtf8());
    for (const auto &edge : vertex.edges) {
        // With links 0:b, 1:c and 1:c the result is c, c: the chain link is left out and the
        // repeated branch stays.
        if (edge.first == c_branchPort)
            result << QString::fromUtf8(edge.second.id);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Builds the document from the editor's present model and reads it back, so a test can compare the
// outcome with links().
QStringList GraphEditorBench::savedLinks(const QString &id) const
{
    SequenceGraphPrivate *d = SequenceGraphPrivate::get(*m_editor);
    // Required by the generator as an output argument; its content is not used here.
    QStringList referencedFiles;
    const QJsonArray document
        = d->m_sequence.generateJsonFile(d->m_graphModel, d->m_nodes, d->m_workspaceProperties, referencedFiles);
    QStringList result;
    for (const QJsonValue &value : document) {
        const QJsonObject step = value.toObject();
        if (step.value(QStringLiteral("id")).toString() != id)
            continue;
        for (const QJsonValue &wire : step.value(QStringLiteral("wires")).toArray()) {
            const QJsonObject link = wire.toObject();
            // A wire with w 1 and id c becomes 1:c, the same form links() gives. A missing w reads
            // as 0.
            result << QStringLiteral("%1:%2").arg(link.value(QStringLiteral("w")).toInt())
                          .arg(link.value(QStringLiteral("id")).toString());
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

QString GraphEditorBench::next(const QString &id) const
{
    const Graph::Vertex vertex = SequenceGraphPrivate::get(*m_editor)->m_graphModel.getNextVertex(id.toUtf8(), 0);
    // The end of the chain shows as a vertex that is not valid.
    return vertex.valid ? QString::fromUtf8(vertex.id) : QString();
}

} // namespace FormsTest
