/*
 * Holds a base name and a free-form reference as one entry for QML lists. The setters signal only
 * a real change, which keeps bindings from being evaluated for nothing.
 */
#include <utilities/models/list_item.h>

ListItem::ListItem(const QString &baseName, const QVariant &reference, QObject *parent)
    : QObject(parent)
    , m_baseName(baseName)
    , m_reference(reference)
{
}

QSharedPointer<ListItem> ListItem::create(const QString &baseName, const QVariant &reference)
{
    return QSharedPointer<ListItem>::create(baseName, reference);
}

QSharedPointer<ListItem> ListItem::create(const QVariantMap &map)
{
    // Missing keys are accepted: they give an empty name and an invalid reference.
    return create(map.value(QStringLiteral("baseName")).toString(), map.value(QStringLiteral("reference")));
}

void ListItem::setBaseName(const QString &baseName)
{
    if (baseName == m_baseName)
        return;
    m_baseName = baseName;
    emit baseNameChanged();
}

void ListItem::setReference(const QVariant &reference)
{
    if (reference == m_reference)
        return;
    m_reference = reference;
    emit referenceChanged();
}

QString ListItem::toString() const
{
    // A reference that QVariant cannot turn into text, such as a map, shows as empty.
    return QStringLiteral("{baseName: %1, reference: %2}").arg(m_baseName, m_reference.toString());
}

void ListItem::registerClass()
{
    __qobjectsqmllist::registerQmlTypesOnce<ListItem, OLM_ListItem>();
}
