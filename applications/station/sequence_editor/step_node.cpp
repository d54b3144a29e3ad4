/*
 * Holds what the drawing shows of one step and signals the item when a shown value really changes.
 * The setters do not resize anything: the height follows isMinimized and the start-or-end flag at
 * the next setShape() call.
 */
#include <station/sequence_editor/step_node.h>

#include <graph_kit/qan_delegate_cache.h>
#include <graph_kit/qan_node_item.h>

StepNode::StepNode(QObject *parent)
    : qan::Node(parent)
{
}

StepNode::~StepNode() = default;

QQmlComponent *StepNode::delegate(QQmlEngine &engine, QObject *)
{
    // The static is made at the first call and shared by later ones.
    static qan::DelegateCache cache("qrc:/qanava-items/StepNode.qml");
    return cache.get(engine);
}

void StepNode::setUuid(const QString &uuid)
{
    // No signal is emitted, as the property is declared CONSTANT.
    m_uuid = uuid;
}

void StepNode::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit sigStepNodeChanged();
}

void StepNode::setIcon(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    emit sigStepNodeChanged();
}

void StepNode::setCategory(const QString &category)
{
    if (m_category == category)
        return;
    m_category = category;
    emit sigStepNodeChanged();
}

void StepNode::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit sigStepNodeChanged();
}

void StepNode::setMinimized(bool minimized)
{
    if (m_isMinimized == minimized)
        return;
    m_isMinimized = minimized;
    emit sigStepNodeChanged();
}

void StepNode::setIsStartOrEndSeqStep(bool startOrEnd)
{
    // Not a property, so nothing is notified; setShape() reads it.
    m_isStartOrEndSeqStep = startOrEnd;
}

void StepNode::setShape()
{
    qan::NodeItem *item = getItem();
    // A node without an item yet has nothing to size.
    if (!item)
        return;
    item->setWidth(64);
    // A minimised step shows its label under the square.
    item->setHeight(m_isMinimized && !m_isStartOrEndSeqStep ? 82 : 64);
}
