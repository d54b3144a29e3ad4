/*
 * Represents one node of a sequence: its label, a map of free data, the tools used, a list of
 * actions and the media of those actions. Actions arrive singly through createAction(), or
 * together as JSON text through setNodeData(), and new ones pass through appendAction(). The
 * action list and m_mediaData are linked by action id, so both have to change together. QML sees
 * the node through raw pointers, while C++ keeps the ownership.
 */
#include <sequencer/model/node_info.h>
#include <utilities/json/json_tools.h>

#include <sequencer/model/name_validator.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/tightening_action_data.h>

#include <utilities/logging/d_utilities_log.h>

#include <QJsonDocument>
#include <QQmlEngine>

#include <algorithm>

namespace {

const QString c_labelKey = QStringLiteral("label");
const QString c_actionsKey = QStringLiteral("actions");
const QString c_conditionKey = QStringLiteral("condition");
const QString c_outputKey = QStringLiteral("output");

const QString c_linkInType = QStringLiteral("link in");
const QString c_linkOutType = QStringLiteral("link out");
const QString c_switchType = QStringLiteral("switch");

bool isElseBranch(const QSharedPointer<ActionData> &action)
{
    // Null entries count as ordinary branches. The condition has to be exactly "ELSE", in
    // capitals.
    if (!action)
        return false;
    const QVariant condition = action->optionalData().value(c_conditionKey);
    return condition.isValid() && condition.toString() == QLatin1String("ELSE");
}

} // namespace

NodeInfo::NodeInfo(const QString &id, const QString &type, const QString &label, Sequence *sequence,
                   QObject *parent)
    : QObject(parent)
    , id(id)
    , type(type)
    , label(label)
    , m_mediaData(sequence, this)
    , m_sequence(sequence)
{
    // The characters after the opening brace tell nodes apart in logs.
    setObjectName(QStringLiteral("Node-") + id.mid(1, 8));
    // Nodes belong to their sequence; QML reads them, and the list and
    // media handed out through them, but never deletes any.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Both are members of the node and not separate heap objects, so a delete by the QML garbage
    // collector would corrupt memory.
    QQmlEngine::setObjectOwnership(&m_actions, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_mediaData, QQmlEngine::CppOwnership);
    // Media changes are passed on as node changes, so a listener needs just the one signal for
    // both.
    connect(&m_mediaData, &DMediaData::sigMediaChanged, this, &NodeInfo::sigNodeDataChanged);
}

NodeInfo::NodeInfo(QObject *parent)
    : NodeInfo(QString(), QString(), QString(), nullptr, parent)
{
}

NodeInfo::~NodeInfo() = default;

void NodeInfo::registerQmlTypes()
{
    // The static initialiser runs once, so repeated calls do not register the types again.
    static const bool registered = [] {
        const QString reason = QStringLiteral("interface");
        const char *uri = __qobjectsqmllist::QML_MODULE_URI;
        qmlRegisterUncreatableType<NodeInfo>(uri, 1, 0, "NodeInfo", reason);
        qmlRegisterUncreatableType<ActionData>(uri, 1, 0, "ActionData", reason);
        qmlRegisterUncreatableType<TighteningActionData>(uri, 1, 0, "TighteningActionData", reason);
        qmlRegisterUncreatableType<OLM_ActionData>(uri, 1, 0, "OLM_ActionData", reason);
        qmlRegisterSingletonType<NodeInfo>(uri, 1, 0, "NodeConstants",
                                           [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                               // The engine is the parent and deletes this instance
                                               // when it is destroyed. It has no id and no
                                               // sequence.
                                               return new NodeInfo(engine);
                                           });
        return true;
    }();
    Q_UNUSED(registered)
}

void NodeInfo::setActionType(const QString &newActionType)
{
    actionType = newActionType;
    Q_EMIT sigNodeDataChanged();
}

QJsonObject NodeInfo::getJsonNodeData() const
{
    return QJsonObject::fromVariantMap(m_nodeData);
}

Sequence *NodeInfo::getSequence() const
{
    return m_sequence.data();
}

// The label goes to its own field and is not put in m_nodeData. Other keys are stored as given;
// "actions" also rebuilds the action list from its JSON text. An empty key is refused.
bool NodeInfo::setNodeData(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return false;
    if (key == c_labelKey) {
        label = value.toString();
    } else {
        if (key == c_actionsKey) {
            const QString actionsText = value.toString();
            // Empty text leaves the existing actions alone, whereas text that is not a JSON array
            // clears them.
            if (!actionsText.isEmpty())
                rebuildActions(actionsText);
        }
        // The actions text is stored as it was given. Later changes to single actions do not reach
        // it, so use getJsonActions() for the current state.
        m_nodeData.insert(key, value);
    }
    Q_EMIT sigNodeDataChanged();
    return true;
}

void NodeInfo::rebuildActions(const QString &actionsText)
{
    const QJsonDocument document = JsonTools::parseDocument(actionsText.toUtf8());
    const QJsonArray actions = document.isArray() ? document.array() : QJsonArray();
    // Must come before the new actions are made: a destroyed action removes the media entry of its
    // id, and a rebuilt action may carry the same id.
    m_actions.clear();
    // An element that is not an object becomes an empty map, for which createAction() makes a
    // default action. The number of actions thus matches the number of elements.
    for (const QJsonValue &action : actions)
        createAction(action.isObject() ? action.toObject().toVariantMap() : QVariantMap());
}

void NodeInfo::removeNodeData(const QString &key)
{
    m_nodeData.remove(key);
    Q_EMIT sigNodeDataChanged();
}

QVariant NodeInfo::getNodeValue(const QString &parameter, const QVariant &defaultValue) const
{
    const QVariant value = parameter == c_labelKey ? QVariant(label) : m_nodeData.value(parameter, defaultValue);
    // A stored null counts as missing and gives the default, too.
    return value.isNull() ? defaultValue : value;
}

bool NodeInfo::containsValue(const QString &name) const
{
    // The label lives outside m_nodeData, so it is not found here.
    return m_nodeData.value(name).isValid();
}

// Accepts a value stored as a map or as the JSON text of an object. Anything else, including
// broken text or a JSON array, gives an empty map.
QVariantMap NodeInfo::getNodeDataMap(const QString &name) const
{
    const auto found = m_nodeData.constFind(name);
    if (found == m_nodeData.cend())
        return QVariantMap();
    if (found->canConvert<QVariantMap>())
        return found->toMap();
    if (found->canConvert<QString>()) {
        const QJsonDocument document = JsonTools::parseDocument(found->toString().toUtf8());
        if (document.isObject())
            return document.object().toVariantMap();
    }
    return QVariantMap();
}

QVariant NodeInfo::getToolUsed(const QString &parameter, const QVariant &defaultValue) const
{
    const QVariant value = m_toolsUsed.value(parameter, defaultValue);
    return value.isNull() ? defaultValue : value;
}

void NodeInfo::setToolUsed(const QString &parameter, const QVariant &value)
{
    if (parameter == c_labelKey)
        label = value.toString();
    else
        m_toolsUsed.insert(parameter, value);
    Q_EMIT sigToolsUsedChanged();
}

// Expects a non-null action; addAction() checks this for actions from outside. The signal comes
// after the append, so listeners already see the new action.
void NodeInfo::appendAction(const QSharedPointer<ActionData> &action)
{
    // The list owns its actions, also those made outside the factory.
    QQmlEngine::setObjectOwnership(action.data(), QQmlEngine::CppOwnership);
    m_actions.append(action);
    Q_EMIT sigActionsChanged();
}

void NodeInfo::addAction(QSharedPointer<ActionData> action)
{
    if (action)
        appendAction(action);
}

ActionData *NodeInfo::createAction(const QVariantMap &parameters)
{
    QVariantMap map = parameters;
    // An empty map asks for a default action, labelled with its future position: a node with two
    // actions gets the number 3.
    if (map.isEmpty()) {
        const QString newLabel = qtTrId("ExternalTighteningStepParameters_Action") + QLatin1Char('-')
            + QString::number(m_actions.length() + 1);
        map = ActionData::getDefaultNewAction(newLabel, type, false);
    }
    const QSharedPointer<ActionData> action = ActionData::create(map, &m_mediaData, type);
    appendAction(action);
    // The list keeps the action alive. The pointer returned here is valid only as long as somebody
    // holds the action.
    return action.data();
}

ActionData *NodeInfo::createAction()
{
    return createAction(QVariantMap());
}

void NodeInfo::createMultipleActions(const QString &actionName, int number)
{
    // Numbering starts at 1 on each call, whatever the node already contains: "Bolt" and 3 give
    // Bolt-1, Bolt-2 and Bolt-3. A number of 0 or less makes none.
    for (int i = 1; i <= number; ++i) {
        const QString newLabel = actionName + QLatin1Char('-') + QString::number(i);
        appendAction(ActionData::create(ActionData::getDefaultNewAction(newLabel, type, false), &m_mediaData, type));
    }
}

bool NodeInfo::deleteActionAtIndex(int index)
{
    if (index < 0 || index >= m_actions.length())
        return false;
    // Held across removeAt(), which may drop the last other reference, because the id is still
    // needed for the media.
    const QSharedPointer<ActionData> action = m_actions.m_items.at(index);
    m_actions.removeAt(index);
    if (action)
        m_mediaData.removeAction(action->id());
    Q_EMIT sigActionsChanged();
    return !action.isNull();
}

void NodeInfo::upActionAtIndex(int index)
{
    if (index <= 0 || index >= m_actions.length())
        return;
    m_actions.moveItem(index, index - 1);
    Q_EMIT sigActionsChanged();
}

void NodeInfo::downActionAtIndex(int index)
{
    if (index < 0 || index >= m_actions.length() - 1)
        return;
    // Moving an action down is done by lifting the next one above it: for index 1 in A B C, C
    // moves to row 1 and gives A C B.
    m_actions.moveItem(index + 1, index);
    Q_EMIT sigActionsChanged();
}

bool NodeInfo::duplicateActionAtIndex(int index)
{
    if (index < 0 || index >= m_actions.length()) {
        D_LOG(critical) << "ERROR: Invalid index" << index << "for action duplication: out of range";
        return false;
    }
    const QSharedPointer<ActionData> source = m_actions.m_items.at(index);
    if (!source) {
        D_LOG(critical) << "ERROR: Action at index" << index << "is null, cannot duplicate";
        return false;
    }

    // A label without a number becomes the base as a whole and its copy gets 2: "Bolt" gives
    // "Bolt-2". For "Bolt-2" in a list that also has "Bolt-5", the loop raises the number from 3
    // to 6. A source number of 0 starts at 2 as well.
    QString base;
    int number = 0;
    int next = 2;
    if (NameValidator::extractBaseNameAndSuffix(source->label(), base, number))
        next = number < 1 ? 2 : number + 1;
    // Numbers already taken by actions of the same base are skipped.
    for (const QSharedPointer<ActionData> &action : qAsConst(m_actions.m_items)) {
        QString otherBase;
        int otherNumber = 0;
        if (action && NameValidator::extractBaseNameAndSuffix(action->label(), otherBase, otherNumber)
            && otherBase == base)
            next = std::max(next, otherNumber + 1);
    }

    const QString copyLabel
        = NameValidator::generateUniqueNameWithSuffix(base, next, NameValidator::maxNameLength());
    const QSharedPointer<ActionData> copy = source->duplicate(copyLabel);
    if (!copy) {
        D_LOG(critical) << "ERROR: Failed to duplicate action" << source->label();
        return false;
    }
    // The copy goes to the end and not next to its source, so the index of the source stays valid
    // for multipleActionDuplicate().
    appendAction(copy);
    return true;
}

int NodeInfo::multipleActionDuplicate(int index, int number)
{
    int made = 0;
    // Each round sees the labels made before it, so three copies of "Bolt" become Bolt-2, Bolt-3
    // and Bolt-4.
    for (int i = 0; i < number; ++i) {
        if (duplicateActionAtIndex(index))
            ++made;
    }
    return made;
}

ActionData *NodeInfo::getActionAtIndex(int index)
{
    if (index < 0 || index >= m_actions.length()) {
        D_LOG(critical) << "ERROR: Failure to get action at index" << index << ": out of range";
        return nullptr;
    }
    return m_actions.m_items.at(index).data();
}

void NodeInfo::clearActions()
{
    m_actions.clear();
}

// Puts ELSE branches behind the others and keeps the order within both groups: A, ELSE, B becomes
// A, B, ELSE. getPorts() lists the branches of a switch in this order.
void NodeInfo::sortActions()
{
    // Sorted in a copy, because reorderItems() needs the old order in m_items to move persistent
    // indexes along.
    QList<QSharedPointer<ActionData>> sorted = m_actions.m_items;
    std::stable_partition(sorted.begin(), sorted.end(),
                          [](const QSharedPointer<ActionData> &action) { return !isElseBranch(action); });
    // Views are spared a layout change when the order was already right.
    if (sorted != m_actions.m_items)
        m_actions.reorderItems(sorted);
    Q_EMIT sigActionsChanged();
}

QJsonArray NodeInfo::getJsonActions() const
{
    QJsonArray actions;
    for (const QSharedPointer<ActionData> &action : m_actions.m_items) {
        if (action)
            actions.append(action->toJson());
    }
    return actions;
}

QStringList NodeInfo::getExternalTighteningActionsParamsModel() const
{
    return { QStringLiteral("label"),      QStringLiteral("prog"),
             QStringLiteral("bitId"),      QStringLiteral("retries"),
             QStringLiteral("retryProg"),  QStringLiteral("detailsImageFilename"),
             QStringLiteral("detailsText") };
}

DGuiMedia *NodeInfo::getTargetMedia() const
{
    return m_mediaData.getTargetMedia();
}

// A "link in" node has no input and a "link out" node no output. A switch has one output per
// action, named by the action's id, so a switch without actions has its input only. Other types
// get a single OUT port.
QList<NodeInfo::PortInfo> NodeInfo::getPorts() const
{
    QList<PortInfo> ports;
    if (type != c_linkInType)
        ports.append({ QStringLiteral("IN"), label, QString() });
    if (type == c_switchType) {
        for (int i = 0; i < m_actions.m_items.size(); ++i) {
            const QSharedPointer<ActionData> &branch = m_actions.m_items.at(i);
            if (!branch) {
                D_LOG(critical) << "NodeInfo::getPorts: Action at index" << i << "is null";
                continue;
            }
            ports.append({ branch->id(), branch->label(), branch->optionalData().value(c_outputKey).toString() });
        }
    } else if (type != c_linkOutType) {
        ports.append({ QStringLiteral("OUT"), QString(), QStringLiteral("-") });
    }
    return ports;
}

// Takes over the data, tools, types, media and actions of another node. The id, label and sequence
// of this node stay as they are.
void NodeInfo::copyNode(const NodeInfo *other)
{
    if (!other) {
        D_LOG(critical) << "NodeInfo::copyNode: node is null";
        return;
    }
    // Held here: copying a node onto itself must not release the actions it copies.
    const QList<QSharedPointer<ActionData>> sourceActions = other->m_actions.m_items;

    m_nodeData = other->m_nodeData;
    m_toolsUsed = other->m_toolsUsed;
    type = other->type;
    actionType = other->actionType;
    json = other->json;
    // copyFrom() only reads the other media data.
    m_mediaData.copyFrom(const_cast<DMediaData *>(&other->m_mediaData));

    m_actions.clear();
    // duplicate() gives each copy a new id but files its media in the media data of the source
    // node. These copies are only an intermediate step: the call below replaces them, and on
    // destruction they take their entries out of the source again.
    for (const QSharedPointer<ActionData> &action : sourceActions) {
        if (action)
            appendAction(action->duplicate(action->label()));
    }
    // Rebuilding from the copies' file form moves their media into this
    // node's media data and stores the matching "actions" text.
    setNodeData(c_actionsKey, QJsonDocument(getJsonActions()).toJson(QJsonDocument::Indented));
}

void NodeInfo::setMediaDataFromJson(const QJsonObject &stepObject)
{
    m_mediaData.loadFromJson(stepObject);
}

void NodeInfo::setMediaDataToJson(QJsonObject &stepObject) const
{
    m_mediaData.setToSequenceStepObject(stepObject);
}
