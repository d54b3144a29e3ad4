/*
 * Stores the values of one choice and signals each real change to them. The shorter constructors
 * all end in the longest one, so the members are filled in one place. A choice leaves through
 * selectThis() as sigItemSelected and comes back through selectionChanged(), the only method that
 * writes m_selectedKey, so choosing an item does not by itself mark it as selected.
 */
#include <station/common/d_selector_item_definition.h>

DSelectorItemDefinition::DSelectorItemDefinition()
    : DSelectorItemDefinition(-1, QString(), QString(), QString(), QStringList())
{
}

DSelectorItemDefinition::DSelectorItemDefinition(int key, const QString &name)
    : DSelectorItemDefinition(key, name, QString(), name, QStringList())
{
}

DSelectorItemDefinition::DSelectorItemDefinition(int key, const QString &name, const QString &icon)
    : DSelectorItemDefinition(key, name, icon, name, QStringList())
{
}

DSelectorItemDefinition::DSelectorItemDefinition(int key, const QString &name, const QStringList &filter)
    : DSelectorItemDefinition(key, name, QString(), name, filter)
{
}

DSelectorItemDefinition::DSelectorItemDefinition(
    int key, const QString &name, const QString &icon, const QStringList &filter)
    : DSelectorItemDefinition(key, name, icon, name, filter)
{
}

DSelectorItemDefinition::DSelectorItemDefinition(
    int key, const QString &name, const QString &icon, const QString &tooltip, const QStringList &filter)
    : m_key(key)
    , m_name(name)
    , m_icon(icon)
    , m_tooltip(tooltip)
    , m_filter(filter)
{
}

DSelectorItemDefinition::~DSelectorItemDefinition() = default;

void DSelectorItemDefinition::registerClass()
{
    // The lambda runs when the static is first initialised, so later calls register nothing more.
    static const bool registered = [] {
        qmlRegisterUncreatableType<OLM_DSelectorItemDefinition>(__qobjectsqmllist::QML_MODULE_URI, 1, 0,
            "ListModel_DSelectorItemDefinition", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

void DSelectorItemDefinition::setKey(int key)
{
    // An equal value ends here without a signal, which also stops two-way bindings from echoing
    // each other endlessly.
    if (key == m_key)
        return;
    // m_selectedKey stays as it is: after a broadcast of 2, an item whose key goes from 1 to 2
    // reads as selected at once.
    m_key = key;
    emit sigKeyChanged();
}

void DSelectorItemDefinition::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit sigNameChanged();
}

void DSelectorItemDefinition::setIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    emit sigIconChanged();
}

void DSelectorItemDefinition::setTooltip(const QString &tooltip)
{
    if (tooltip == m_tooltip)
        return;
    m_tooltip = tooltip;
    emit sigTooltipChanged();
}

void DSelectorItemDefinition::setFilter(const QStringList &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit sigFilterChanged();
}

void DSelectorItemDefinition::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit sigEnabledChanged();
}

void DSelectorItemDefinition::selectThis()
{
    // The flag blocks choosing only; a disabled item still follows selectionChanged() and can read
    // as selected.
    if (m_enabled)
        emit sigItemSelected(m_key);
}

void DSelectorItemDefinition::selectionChanged(int selectedKey)
{
    // Compares broadcast keys, not the selected state: when the broadcast goes from 1 to 2, an
    // item with key 3 signals too, though it stays unselected.
    if (selectedKey == m_selectedKey)
        return;
    m_selectedKey = selectedKey;
    emit sigSelectedChanged();
}
