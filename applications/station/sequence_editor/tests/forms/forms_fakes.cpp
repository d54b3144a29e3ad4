/*
 * Stands in for the application, editor, information server and system objects that forms talk to,
 * so that tests can set up answers and inspect calls. Tests fill in tools, steps and connections
 * first; the forms then query them, and the commands and editor calls they make are appended to
 * lists that announce each change. The editor fake also writes to the selected node, so a form
 * sees its own edits, and hands regular expressions to a real SequenceGraph. Tool names are the
 * key that ties lookups, connection states and UUIDs together.
 */
#include <station/sequence_editor/tests/forms/forms_fakes.h>

#include <sequencer/model/node_info.h>
#include <station/sequence_editor/sequence_graph.h>

#include <QJsonObject>
#include <QQmlEngine>

namespace FormsTest {

QVariantMap recordedCall(const QString &name, const QVariantList &args)
{
    return { { QStringLiteral("name"), name }, { QStringLiteral("args"), args } };
}

// Keeps the order of the calls and returns just their argument lists. For calls a(1), b(2), a(3),
// asking for "a" gives [[1], [3]].
QVariantList recordedCallsNamed(const QVariantList &calls, const QString &name)
{
    QVariantList named;
    for (const QVariant &call : calls) {
        const QVariantMap map = call.toMap();
        if (map.value(QStringLiteral("name")).toString() == name)
            named.append(map.value(QStringLiteral("args")));
    }
    return named;
}

FakeTool::FakeTool(const QString &name, int toolType, const QVariantMap &parameters,
                   const QStringList &linkedChannels, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_uuid(QUuid::createUuid())
    , m_toolType(toolType)
    , m_parameters(parameters)
    , m_linkedChannels(linkedChannels)
{
}

QJsonValue FakeTool::getParameter(const QString &key) const
{
    // A key that is not among the parameters yields a JSON null, since an invalid QVariant
    // converts to that.
    return QJsonValue::fromVariant(m_parameters.value(key));
}

bool FakeTool::isChannelLinked(const QString &channelId) const
{
    return m_linkedChannels.contains(channelId);
}

FakeToolsModel::FakeToolsModel(const QList<FakeTool *> &tools, QObject *parent)
    : QAbstractListModel(parent)
    , m_tools(tools)
{
}

int FakeToolsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows exist under the invalid root index, and an item has no children.
    return parent.isValid() ? 0 : m_tools.size();
}

QVariant FakeToolsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tools.size())
        return QVariant();
    FakeTool *tool = m_tools.at(index.row());
    if (role == Qt::UserRole)
        return QVariant::fromValue<QObject *>(tool);
    if (role == Qt::UserRole + 1 || role == Qt::DisplayRole)
        return tool->name();
    return QVariant();
}

QHash<int, QByteArray> FakeToolsModel::roleNames() const
{
    return { { Qt::UserRole, "modelData" }, { Qt::UserRole + 1, "name" } };
}

QVariant FakeToolsModel::item(int i) const
{
    return QVariant::fromValue<QObject *>(getItem(i));
}

QObject *FakeToolsModel::getItem(int i) const
{
    if (i < 0 || i >= m_tools.size())
        return nullptr;
    QObject *tool = m_tools.at(i);
    // Set explicitly because QML may otherwise claim an object returned from a call and let its
    // garbage collector delete it while the C++ side still lists it.
    QQmlEngine::setObjectOwnership(tool, QQmlEngine::CppOwnership);
    return tool;
}

FakeApplication::FakeApplication(QObject *parent)
    : QObject(parent)
{
}

// Builds a new model from the tools registered at this moment; the first argument is ignored. With
// tools of types 1, 2 and 1, asking for type 1 gives three rows: the nameless placeholder and the
// two matches. A tool added later appears once the list is requested again.
QObject *FakeApplication::getToolsModel(bool, int toolType)
{
    // The placeholder row first, as the station's lists have it.
    QList<FakeTool *> tools { new FakeTool(QString(), toolType, QVariantMap(), QStringList()) };
    for (FakeTool *tool : qAsConst(m_tools)) {
        if (tool->toolType() == toolType)
            tools.append(tool);
    }
    auto *model = new FakeToolsModel(tools, this);
    // The placeholder is created before its model, so it gets its parent here and is deleted with
    // it. The other rows stay children of the application.
    tools.first()->setParent(model);
    return model;
}

QJsonValue FakeApplication::getToolChannels(const QString &toolName) const
{
    const FakeTool *tool = toolNamed(toolName);
    // An unknown tool gives an empty array rather than null, so the caller can still treat the
    // result as a list.
    return tool ? tool->getParameter(QStringLiteral("channels")) : QJsonValue(QJsonArray());
}

bool FakeApplication::isToolChannelLinked(const QString &toolName, const QString &channelId) const
{
    const FakeTool *tool = toolNamed(toolName);
    return tool && tool->isChannelLinked(channelId);
}

bool FakeApplication::checkToolConnectionStatus(const QUuid &toolUuid) const
{
    for (const FakeTool *tool : m_tools) {
        // Connections are stored by name while callers pass a UUID, so the tool is found first. An
        // unknown UUID counts as not connected.
        if (tool->uuid() == toolUuid)
            return m_connectedTools.contains(tool->name());
    }
    return false;
}

void FakeApplication::sendCommandTo(const QString &command, const QUuid &destination, const QVariantMap &parameters)
{
    // The UUID is stored as text, in the braced form of QUuid::toString, so comparisons must use
    // that form.
    m_sentCommands.append(QVariantMap { { QStringLiteral("command"), command },
                                        { QStringLiteral("uuid"), destination.toString() },
                                        { QStringLiteral("parameters"), parameters } });
    Q_EMIT sentCommandsChanged();
}

QUuid FakeApplication::getToolObjectIdFromName(const QString &toolName) const
{
    const FakeTool *tool = toolNamed(toolName);
    return tool ? tool->uuid() : QUuid();
}

void FakeApplication::log(const QString &message)
{
    m_logLines.append(message);
    Q_EMIT logLinesChanged();
}

QObject *FakeApplication::addTool(const QString &name, int toolType, const QVariantList &channels,
                                  const QStringList &linkedChannels)
{
    auto *tool = new FakeTool(name, toolType, { { QStringLiteral("channels"), channels } }, linkedChannels, this);
    m_tools.append(tool);
    toolsChanged();
    return tool;
}

void FakeApplication::clearTools()
{
    qDeleteAll(m_tools);
    m_tools.clear();
    // Connection states go too; otherwise a tool added again under an old name would start out
    // connected.
    m_connectedTools.clear();
    toolsChanged();
}

void FakeApplication::setToolConnected(const QString &toolName, bool connected)
{
    // Removing the name first keeps it in the list at most once, however often the tool is set
    // connected.
    m_connectedTools.removeAll(toolName);
    if (connected)
        m_connectedTools.append(toolName);
    Q_EMIT deviceConnectionChanged();
}

void FakeApplication::clearRecords()
{
    // Clears just the recorded commands and log lines; tools and their connection states remain.
    m_sentCommands.clear();
    m_logLines.clear();
    Q_EMIT sentCommandsChanged();
    Q_EMIT logLinesChanged();
}

void FakeApplication::reply(const QString &command, const QVariantMap &data)
{
    Q_EMIT commandReplyReceived(command, data);
}

FakeTool *FakeApplication::toolNamed(const QString &name) const
{
    // Names are not checked for uniqueness when tools are added; the earliest one with a given
    // name wins.
    for (FakeTool *tool : m_tools) {
        if (tool->name() == name)
            return tool;
    }
    return nullptr;
}

void FakeApplication::toolsChanged()
{
    // The value carries no meaning of its own. Flipping it makes it differ at each notification,
    // so a binding that reads it sees a change.
    m_modelUpdated = !m_modelUpdated;
    Q_EMIT modelUpdatedChanged();
}

FakeEditor::FakeEditor(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where SequenceGraph is a complete type, which std::unique_ptr needs in order to
// delete it.
FakeEditor::~FakeEditor() = default;

QString FakeEditor::checkRegex(const QString &pattern, const QString &testString)
{
    record(QStringLiteral("checkRegex"), { pattern, testString });
    // The real editor is created at the first check and reused, so tests that check no pattern
    // don't construct one.
    if (!m_realEditor)
        m_realEditor = std::make_unique<SequenceGraph>();
    return m_realEditor->checkRegex(pattern, testString);
}

void FakeEditor::setToolUuids(const QVariantMap &uuids)
{
    m_toolUuids = uuids;
}

QObject *FakeEditor::selectedNode() const
{
    return m_selectedNode;
}

void FakeEditor::setSelectedNode(QObject *node)
{
    // An object that is not a NodeInfo casts to null, so passing one clears the selection just as
    // null does. Selecting the current node again emits nothing.
    auto *selected = qobject_cast<NodeInfo *>(node);
    if (selected == m_selectedNode)
        return;
    m_selectedNode = selected;
    Q_EMIT selectedNodeChanged();
}

void FakeEditor::checkProjectModified()
{
    record(QStringLiteral("checkProjectModified"));
}

void FakeEditor::setSelectedStepInfoData(const QString &key, const QVariant &value)
{
    // The call is recorded even when no node is selected; in that case nothing else happens.
    record(QStringLiteral("setSelectedStepInfoData"), { key, value });
    if (m_selectedNode)
        m_selectedNode->setNodeData(key, value);
}

void FakeEditor::setSelectedUsedTool(const QString &key, const QString &toolName)
{
    record(QStringLiteral("setSelectedUsedTool"), { key, toolName });
    if (m_selectedNode)
        m_selectedNode->setToolUsed(key, toolName);
}

QObject *FakeEditor::getSelectedStepInfo() const
{
    return m_selectedNode;
}

QString FakeEditor::getSelectedNodeUid() const
{
    return m_selectedNode ? m_selectedNode->id : QString();
}

QVariantMap FakeEditor::getAllSteps(const QString &kind) const
{
    if (kind.isEmpty())
        return m_stepIdentifiers;
    QVariantMap steps;
    for (auto it = m_stepIdentifiers.cbegin(); it != m_stepIdentifiers.cend(); ++it) {
        // A step without an entry in the kinds map compares as an empty string and so matches no
        // requested kind. With steps s1 and s2 and kinds {s1: "A"}, asking for "A" gives s1 alone,
        // while an empty kind gives both.
        if (m_stepKinds.value(it.key()).toString() == kind)
            steps.insert(it.key(), it.value());
    }
    return steps;
}

void FakeEditor::updateLinkout(const QString &stepId)
{
    record(QStringLiteral("updateLinkout"), { stepId });
}

QString FakeEditor::generateUuid()
{
    record(QStringLiteral("generateUuid"));
    return QUuid::createUuid().toString();
}

void FakeEditor::addExternalLink(const QVariantMap &linkInfo)
{
    record(QStringLiteral("addExternalLink"), { linkInfo });
}

void FakeEditor::deleteExternalLink(const QString &name)
{
    record(QStringLiteral("deleteExternalLink"), { name });
}

void FakeEditor::saveLastActionValues(const QVariantMap &values)
{
    record(QStringLiteral("saveLastActionValues"), { values });
}

// Resolves a name from three sources in fixed order: the explicit UUID map, then the list of
// resolvable names if one was given, then the topology. The first source that applies decides, so
// a name missing from a given list yields a null UUID without the topology being asked.
QUuid FakeEditor::getUuidFromToolName(const QString &toolName)
{
    record(QStringLiteral("getUuidFromToolName"), { toolName });
    if (m_toolUuids.contains(toolName))
        return QUuid(m_toolUuids.value(toolName).toString());
    // The UUID is derived from the name, so repeated lookups of one name agree, unlike the random
    // ones from generateUuid.
    if (m_resolvableToolsGiven)
        return m_resolvableTools.contains(toolName) ? QUuid::createUuidV5(QUuid(), toolName) : QUuid();
    return m_topology ? m_topology->getToolObjectIdFromName(toolName) : QUuid();
}

void FakeEditor::setResolvableTools(const QStringList &toolNames)
{
    m_resolvableTools = toolNames;
    // Tells an empty list from none at all: after an empty list is set, names outside the UUID map
    // no longer resolve.
    m_resolvableToolsGiven = true;
}

void FakeEditor::setSteps(const QVariantMap &identifiers, const QVariantMap &kinds)
{
    m_stepIdentifiers = identifiers;
    m_stepKinds = kinds;
}

void FakeEditor::clearCalls()
{
    m_calls.clear();
    Q_EMIT callsChanged();
}

QVariantList FakeEditor::callsNamed(const QString &name) const
{
    return recordedCallsNamed(m_calls, name);
}

int FakeEditor::countOf(const QString &name) const
{
    return callsNamed(name).size();
}

void FakeEditor::record(const QString &name, const QVariantList &args)
{
    // Appended before the signal, so a handler reading the calls already finds this one.
    m_calls.append(recordedCall(name, args));
    Q_EMIT callsChanged();
}

void FakeInformationServer::checkTargetHalvoConnection(const QString &ip)
{
    m_checkedIps.append(ip);
    Q_EMIT checkedIpsChanged();
}

QStringList FakeSystem::listPrinterNames() const
{
    // The empty first entry has no parameters: getInstalledPrinterParameters answers with an empty
    // map for every name but "P1".
    return { QString(), QStringLiteral("P1") };
}

QVariantMap FakeSystem::getInstalledPrinterParameters(const QString &printerName) const
{
    if (printerName != QLatin1String("P1"))
        return QVariantMap();
    return { { QStringLiteral("width"), 800 }, { QStringLiteral("height"), 400 }, { QStringLiteral("dpi"), 203 } };
}

} // namespace FormsTest
