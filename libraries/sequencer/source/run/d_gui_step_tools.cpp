/*
 * Binds role names to tool objects and holds back a step's start until those tools report ready.
 * sltSetSeqTools rebuilds the tool list and the role-to-row index together, and declareTools and
 * updateTools rely on that index to find a tool. The wait is a small state held in m_toolWatches,
 * m_startAwaitsTools and m_toolWaitPaused: awaitTools opens it, queued signals from the plug-in
 * elements test it again, and stopAwaitingTools clears it before the start goes on.
 */
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>

#include <plugins_management/plugin/d_element.h>
#include <utilities/d_utilities.h>

#include <algorithm>

// The tools of a step: picked by role from the running sequence's tools,
// handed to the instance as its lowers, and shown with the fields that the
// instance defines and updates. A first start waits for them to be ready.

void DGuiStep::sltSetSeqTools(QSharedPointer<QMap<QString, pDGuiTool>> allSeqTools)
{
    m_seqTools = allSeqTools;
    // A null map reports the step as not initialized and leaves the tools bound earlier in place.
    if (!m_seqTools) {
        emit sigStepInitialized(getId(), false);
        return;
    }

    // The sequence may keep the old tools alive after this list lets go of them, so the links are
    // cut by hand; otherwise a tool bound again would forward fieldsChanged twice.
    for (const pDGuiTool &tool : qAsConst(m_tools.m_items)) {
        if (tool)
            disconnect(tool.data(), &DGuiTool::fieldsChanged, this, &DGuiStep::sigToolsChanged);
    }
    m_tools.clear();
    m_toolRoles.clear();
    m_toolNames.clear();

    // QVariantMap iterates its roles in ascending order.
    const QVariantMap toolsMap = getPropertyValue(QStringLiteral("tools")).toMap();
    for (auto it = toolsMap.constBegin(); it != toolsMap.constEnd(); ++it) {
        const QString &role = it.key();
        const QString name = it.value().toString();
        if (name.isEmpty() || role.startsWith(QLatin1Char('_')))
            continue;
        // Recorded before the lookup, so a tool that is not found still appears among the names
        // given to stepAwaitsTools.
        m_toolNames.append(name);
        const pDGuiTool tool = m_seqTools->value(name);
        if (!tool) {
            D_LOG(critical) << "ERROR: Failure to get tool" << name << "for the sequence's tools list";
            continue;
        }
        m_tools.append(tool);
        // The row is read after the append, so the first tool gets row 0. A tool that is not found
        // takes no row: with roles a, b and c and no tool for b, c gets row 1.
        m_toolRoles.insert(role, m_tools.length() - 1);
        emit sigToolsChanged();
        connect(tool.data(), &DGuiTool::fieldsChanged, this, &DGuiStep::sigToolsChanged);
    }
    emit sigStepInitialized(getId(), true);
}

QSharedPointer<DGuiTool> DGuiStep::getToolFromRole(const QString &role) const
{
    if (role.isEmpty())
        return {};
    // Row 0 is a real tool, so -1 stands for an unknown role.
    const int row = m_toolRoles.value(role, -1);
    if (row < 0)
        return {};
    if (row >= m_tools.length()) {
        D_LOG(critical) << "ERROR: Index out of range";
        return {};
    }
    return m_tools.m_items.at(row);
}

// With resumed true, a tool keeps the target and current texts it was showing, provided that this
// step already owns its fields.
bool DGuiStep::declareTools(const QVariant &data, bool resumed)
{
    if (!data.canConvert<QVariantList>()) {
        D_LOG(critical) << "ERROR: Tools data is not a list";
        return false;
    }
    const QVariantList tools = data.toList();
    bool result = true;
    for (int i = 0; i < tools.size(); ++i) {
        const QVariant &element = tools.at(i);
        if (element.userType() != QMetaType::QVariantMap) {
            D_LOG(critical) << "ERROR: Tool data" << i << "is not a map";
            result = false;
            continue;
        }
        const QVariantMap toolData = element.toMap();
        const QSharedPointer<DGuiTool> tool = getToolFromRole(toolData.value(QStringLiteral("role")).toString());
        result = tool && tool->defineFields(toolData.value(QStringLiteral("data")), getId(), resumed);
    }
    emit sigToolsChanged();
    return result;
}

bool DGuiStep::updateTools(const QVariant &data)
{
    if (!data.canConvert<QVariantMap>())
        return false;
    const QVariantMap updates = data.toMap();
    bool result = true;
    for (auto it = updates.constBegin(); it != updates.constEnd(); ++it) {
        // A key reads role, field id, property: "main.torque.current" updates "current" on the
        // field "torque" of the tool with role "main". A role or field id that holds a dot itself
        // gives more than three parts, and the entry is skipped.
        const QStringList parts = it.key().split(QLatin1Char('.'));
        if (parts.size() != 3) {
            D_LOG(critical) << "ERROR: Invalid data key format :" << it.key();
            continue;
        }
        const QSharedPointer<DGuiTool> tool = getToolFromRole(parts.at(0));
        result = tool && tool->updateFields(parts.at(1), parts.at(2), it.value());
    }
    return result;
}

// ----------------------------------------------- a start waiting for its tools

QList<pDElement> DGuiStep::toolElements() const
{
    QList<pDElement> elements;
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager)
        return elements;
    for (const pDGuiTool &tool : qAsConst(m_tools.m_items)) {
        if (!tool)
            continue;
        if (const pDElement element = manager->getElement(tool->toolElementId()))
            elements.append(element);
    }
    return elements;
}

namespace {

bool allReady(const QList<pDElement> &elements)
{
    // std::all_of is true for an empty list, so a step with no tool elements starts without
    // waiting.
    return std::all_of(elements.cbegin(), elements.cend(),
                       [](const pDElement &element) { return Sequencer::isToolReady(*element); });
}

} // namespace

// Returns true when the start has to wait, and false when the caller may go on at once. Watches of
// an earlier wait are dropped first, so repeated calls do not stack connections.
bool DGuiStep::awaitTools()
{
    stopAwaitingTools();
    const QList<pDElement> elements = toolElements();
    // Followed before they are read: a change in between is not missed.
    for (const pDElement &element : elements) {
        // Queued delivery runs the slot from the event loop, so it can cut these connections and
        // start the instance outside the element's own signal emission.
        m_toolWatches.append(connect(element.data(), &DElement::connectionChanged, this,
                                     &DGuiStep::sltToolStateChanged, Qt::QueuedConnection));
        m_toolWatches.append(connect(element.data(), &DElement::initDoneChanged, this,
                                     &DGuiStep::sltToolStateChanged, Qt::QueuedConnection));
    }
    if (allReady(elements)) {
        stopAwaitingTools();
        return false;
    }
    m_startAwaitsTools = true;
    D_LOG(debug) << "The step" << getId() << "(" << getLabel() << ") waits for its tools" << m_toolNames;
    if (const QSharedPointer<Sequencer> owner = sequencer())
        owner->stepAwaitsTools(m_toolNames);
    return true;
}

void DGuiStep::stopAwaitingTools()
{
    for (const QMetaObject::Connection &watch : qAsConst(m_toolWatches))
        disconnect(watch);
    m_toolWatches.clear();
    m_startAwaitsTools = false;
    m_toolWaitPaused = false;
}

void DGuiStep::sltToolStateChanged()
{
    // A call queued before the watches were cut can still arrive, hence the test of the flag. One
    // tool turning ready is not enough: all the elements are read again.
    if (!m_startAwaitsTools || m_toolWaitPaused || !allReady(toolElements()))
        return;
    // The wait ends before the start, so a further queued signal finds the flag cleared and cannot
    // start the instance a second time.
    stopAwaitingTools();
    D_LOG(debug) << "The tools of the step" << getId() << "(" << getLabel() << ") are ready";
    // The status the start prepared may have been prepared over meanwhile.
    if (prepareStart(-1))
        startInstance();
}
