/*
 * Holds the items of one maintenance operation and hands them to QML as plain maps, and to C++ as
 * lists of chosen kinds or names. Items are appended with addItem() and toggled by position with
 * clickOnItem(); both emit modelChanged(), on which the page reads the list again. The filter
 * label is kept apart and has its own signal.
 */
#include <station/maintenance/d_maintenance_operation_model.h>

#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

const QString DMaintenanceOperationModel::C_ModelKeyValue = QStringLiteral("value");
const QString DMaintenanceOperationModel::C_ModelKeyName = QStringLiteral("name");
const QString DMaintenanceOperationModel::C_ModelKeySelected = QStringLiteral("selected");
const QString DMaintenanceOperationModel::C_ModelKeyHidden = QStringLiteral("hidden");

DMaintenanceOperationModel::DMaintenanceOperationModel(
    int operationIndex, const QString &title, const QString &buttonText, QObject *parent)
    : QObject(parent)
    , m_index(operationIndex)
    , m_title(title)
    , m_buttonText(buttonText)
{
}

void DMaintenanceOperationModel::registerMe()
{
    static const bool registered = [] {
        // Uncreatable in QML, since the constructor needs an index and texts; the last argument is
        // the message shown on an attempt to create one.
        qmlRegisterUncreatableType<DMaintenanceOperationModel>(
            __qobjectsqmllist::QML_MODULE_URI, 1, 0, "DMaintenanceOperationModel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

QVariantList DMaintenanceOperationModel::model() const
{
    // Built anew on each read, so the page holds a copy: changing a map there does not touch
    // m_items, only clickOnItem() does.
    QVariantList list;
    list.reserve(m_items.size());
    for (const stModelItem &item : m_items) {
        // The kind goes out as its number, so CeFtMedia reaches the page as 4.
        list.append(QVariantMap { { C_ModelKeyValue, int(item.type) }, { C_ModelKeyName, item.name },
            { C_ModelKeySelected, item.selected }, { C_ModelKeyHidden, item.hidden } });
    }
    return list;
}

bool DMaintenanceOperationModel::hasSelected() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const stModelItem &item) { return item.selected; });
}

void DMaintenanceOperationModel::addItem(EnFolderType type, const QString &name, bool selected, bool hidden)
{
    m_items.append({ type, name, selected, hidden });
    // The properties "chosen" and "hasSelected" share this signal, so they are read again too.
    emit modelChanged();
}

void DMaintenanceOperationModel::addFilter(const QString &name)
{
    m_filterName = name;
    m_filterAvailable = !name.isEmpty();
    emit filterChanged();
}

QList<DMaintenanceOperationModel::EnFolderType> DMaintenanceOperationModel::getChosenTypes() const
{
    QList<EnFolderType> types;
    for (const stModelItem &item : m_items) {
        if (item.selected)
            types.append(item.type);
    }
    return types;
}

QStringList DMaintenanceOperationModel::getChosenNames() const
{
    QStringList names;
    for (const stModelItem &item : m_items) {
        if (item.selected)
            names.append(item.name);
    }
    return names;
}

void DMaintenanceOperationModel::clickOnItem(int itemIndex)
{
    // The index comes from the page; with three items, 0 to 2 are accepted and -1 or 3 are ignored
    // without a signal.
    if (itemIndex < 0 || itemIndex >= m_items.size())
        return;
    m_items[itemIndex].selected = !m_items.at(itemIndex).selected;
    emit modelChanged();
}
