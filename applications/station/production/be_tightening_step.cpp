#include <station/production/be_tightening_step.h>

#include <station/common/i_panel_application.h>

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <utilities/models/q_object_list_model.h>
#include <sequencer/model/node_info.h>

#include <QQmlEngine>

#include <mutex>

namespace {

const QString c_fastening = QStringLiteral("fastening");

} // namespace

const QString BeTighteningStep::c_featureHideBitSocketTray = QStringLiteral("hide_bit_socket_tray");
const QString BeTighteningStep::c_featureAllowLoosening = QStringLiteral("allow_loosening");

BeTighteningStep::BeTighteningStep(QObject *parent)
    : QObject(parent)
{
}

BeTighteningStep::~BeTighteningStep() = default;

void BeTighteningStep::registerClass()
{
    static std::once_flag registered;
    std::call_once(registered,
                   [] { qmlRegisterType<BeTighteningStep>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeTighteningStep"); });
}

void BeTighteningStep::setApplicationObject(QObject *application)
{
    if (m_application == application)
        return;
    m_application = application;
    setTighteningToolUuid();
    Q_EMIT applicationObjectChanged();
}

NodeInfo *BeTighteningStep::currentNode() const
{
    return m_node.data();
}

void BeTighteningStep::setCurrentNode(NodeInfo *node)
{
    if (m_node == node)
        return;
    m_node = node;
    // The answers are those of this step's own tool: answers kept from the
    // step before would empty this step's tray or turn its loosening into
    // fastening on behalf of another step's tool.
    setTighteningToolUuid();
    Q_EMIT currentNodeChanged();
}

bool BeTighteningStep::hasBitSocket() const
{
    return m_node && !m_node->getToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QString()).toString().isEmpty();
}

bool BeTighteningStep::tighteningToolSelected() const
{
    return m_node && !m_toolId.isNull();
}

bool BeTighteningStep::bitSocketVisible()
{
    QStringList features;
    if (!readToolFeatures(&features) || !features.contains(c_featureHideBitSocketTray))
        return true;
    // The tool has no tray: a tray chosen before goes. Written only when
    // it differs, so that a binding over the step's tools settles.
    const QVariant tray = m_node->getToolsUsed().value(NodeInfo::C_ToolsBitSocketFieldName());
    if (tray.isNull() || !tray.toString().isEmpty())
        m_node->setToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral(""));
    return false;
}

bool BeTighteningStep::allowLoosening()
{
    QStringList features;
    if (!readToolFeatures(&features))
        return false;
    if (features.contains(c_featureAllowLoosening))
        return true;
    if (m_node->getActionType() != c_fastening)
        m_node->setActionType(c_fastening); // notifies the step's data once
    return false;
}

void BeTighteningStep::setTighteningToolUuid()
{
    m_toolId = QUuid();
    auto *application = qobject_cast<IPanelApplication *>(m_application.data());
    if (application && m_node) {
        const QString toolName = m_node->getToolUsed(NodeInfo::C_ToolFieldName(), QString()).toString();
        if (!toolName.isEmpty())
            m_toolId = application->getToolObjectIdFromName(toolName);
    }
    Q_EMIT mainToolChanged();
}

bool BeTighteningStep::readToolFeatures(QStringList *features) const
{
    if (!m_node || m_toolId.isNull() || !qobject_cast<IPanelApplication *>(m_application.data()))
        return false;
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager)
        return false;
    const pDElement element = manager->getElement(m_toolId);
    if (!element)
        return false;
    *features = element->instanceData().value(QStringLiteral("features")).toStringList();
    return true;
}
