/*
 * Wraps one JSON node of a sequence, and holds the description under which a step is displayed.
 * DSequenceNode works out its next node, kind and plug-in type once, in the constructor, and reads
 * id, label and wires from the stored JSON at each call. DStepInfo is filled from a step or from
 * another DStepInfo, or starts as an undecided placeholder; describeType sets type, icon and
 * category together so that they agree.
 */
#include <sequencer/run/d_sequence_node.h>

#include <sequencer/run/d_abstract_gui.h>

#include <core/d_app_data.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>

namespace {

const QString c_keyId = QStringLiteral("id");
const QString c_keyType = QStringLiteral("type");
const QString c_keyLabel = QStringLiteral("label");
const QString c_keyInfo = QStringLiteral("info");
const QString c_keyWires = QStringLiteral("wires");

// A "wires" value that is not an array counts as no wires.
QJsonArray wiresOf(const QJsonObject &node)
{
    return node.value(c_keyWires).toArray();
}

} // namespace

DSequenceNode::DSequenceNode(const QJsonObject &node, QObject *parent)
    : QObject(parent)
    , m_node(node)
{
    // Only the first wire decides the next node; the others are reached through getWireId. Wires
    // [{"id":"a"},{"id":"b"}] give the next node "a" and a wire count of 2.
    const QJsonArray wires = wiresOf(m_node);
    if (!wires.isEmpty()) {
        const QJsonObject firstWire = wires.first().toObject();
        if (firstWire.contains(c_keyId))
            m_nextNodeId = firstWire.value(c_keyId).toString();
    }

    const QString type = m_node.value(c_keyType).toString();
    if (type == QLatin1String("tab")) {
        m_nodeType = CeNtTab;
    } else if (type == QLatin1String("link in")) {
        m_nodeType = CeNtLinkIn;
    } else if (type == QLatin1String("link out")) {
        m_nodeType = CeNtLinkOut;
    } else if (const QSharedPointer<IPluginsManager> manager = getPluginsManager()) {
        // Tabs and links are recognised by name above, so only other types are looked up. Without
        // a manager the plug-in id stays null.
        m_pluginTypeId = manager->getTypeUuidFromStepType(type);
    }
}

bool DSequenceNode::hasKey(const QString &key) const
{
    if (m_node.contains(key))
        return true;
    D_LOG(critical) << "ERROR: Node doesn't contain" << key << "tag";
    return false;
}

bool DSequenceNode::isValid() const
{
    // Both keys are tested before the results are combined, so a node that lacks both logs both.
    // Only presence counts: an empty id passes.
    const bool hasId = hasKey(c_keyId);
    const bool hasType = hasKey(c_keyType);
    return hasId && hasType;
}

QString DSequenceNode::getId() const
{
    return m_node.value(c_keyId).toString();
}

QString DSequenceNode::getLabel() const
{
    return m_node.value(c_keyLabel).toString();
}

QString DSequenceNode::getNextNodeId() const
{
    return m_nextNodeId;
}

DSequenceNode::EnNodeType DSequenceNode::getNodeType() const
{
    return m_nodeType;
}

QUuid DSequenceNode::getPluginTypeId() const
{
    return m_pluginTypeId;
}

int DSequenceNode::getWiresCount() const
{
    return wiresOf(m_node).size();
}

QString DSequenceNode::getWireId(int index) const
{
    const QJsonArray wires = wiresOf(m_node);
    // An index out of range gives an empty string, and so does a wire without an id.
    if (index < 0 || index >= wires.size())
        return QString();
    return wires.at(index).toObject().value(c_keyId).toString();
}

const QString DStepInfo::C_undecidedType = QStringLiteral("undecided");

DStepInfo::DStepInfo()
    : QObject(nullptr)
{
}

// Placeholder for a step whose type is not settled: it counts as valid and shows "?" as its name.
DStepInfo::DStepInfo(QObject *parent)
    : QObject(parent)
    , m_stepName(QStringLiteral("?"))
    , m_isValid(true)
{
    describeType(C_undecidedType);
}

DStepInfo::DStepInfo(const DAbstractGui *step, QObject *parent)
    : QObject(parent)
{
    // A null step leaves the texts empty; the description is marked valid only after a step has
    // been read.
    if (!step)
        return;
    describeType(step->getType());
    m_stepName = step->getLabel();
    m_stepInfo = step->getProperty(c_keyInfo);
    m_isValid = true;
}

// QObject cannot be copied, so the base is built anew under the same parent, which will also
// delete the copy if it is still alive. Signal connections and the object name are not carried
// over.
DStepInfo::DStepInfo(const DStepInfo &other)
    : QObject(other.parent())
    , m_stepType(other.m_stepType)
    , m_iconName(other.m_iconName)
    , m_category(other.m_category)
    , m_stepName(other.m_stepName)
    , m_stepInfo(other.m_stepInfo)
    , m_isValid(other.m_isValid)
{
}

void DStepInfo::describeType(const QString &stepType)
{
    m_stepType = stepType;
    m_iconName = DAppData::getStepIconFromTag(stepType);
    m_category = DAppData::getStepCategoryFromTag(stepType);
}

bool DStepInfo::isUndecided() const
{
    return m_stepType == C_undecidedType;
}

QDebug operator<<(QDebug debug, const DStepInfo *info)
{
    // Restores the caller's stream settings on return, so that nospace does not affect what is
    // logged afterwards.
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (!info)
        return debug << "DStepInfo(null)";
    return debug << "DStepInfo(type=" << info->stepType() << ", ID=" << info->stepName()
                 << ", name=" << info->stepInfo() << ", icon=" << info->iconName() << ", category=" << info->category()
                 << ")";
}
