/*
 * Keeps a flat list of variables for Qt views, with the rows (name and category) held apart from a
 * map of values by name. The two are joined when a row is read, so values can be replaced as a
 * whole without touching the rows.
 */
#include <station/common/system_variables_model.h>

SystemVariablesModel::SystemVariablesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SystemVariablesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_variables.size();
}

QVariant SystemVariablesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_variables.size())
        return QVariant();
    const Variable &variable = m_variables.at(index.row());
    switch (role) {
    case NameRole:
        return variable.name;
    case ValueRole:
        // A name missing from the map gives an invalid QVariant, so the row stays but shows no
        // value.
        return m_values.value(variable.name);
    case CategoryRole:
        return variable.category;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> SystemVariablesModel::roleNames() const
{
    return {
        { NameRole, QByteArrayLiteral("name") },
        { ValueRole, QByteArrayLiteral("value") },
        { CategoryRole, QByteArrayLiteral("category") },
    };
}

QVariantMap SystemVariablesModel::getItem(int row) const
{
    if (row < 0 || row >= m_variables.size())
        return QVariantMap();
    const Variable &variable = m_variables.at(row);
    return {
        { QStringLiteral("name"), variable.name },
        { QStringLiteral("value"), m_values.value(variable.name) },
        { QStringLiteral("category"), variable.category },
    };
}

void SystemVariablesModel::appendVariable(const QString &name, int category)
{
    const int row = m_variables.size();
    // Views must hear of the insertion before the vector grows; with 3 rows, the new one is
    // announced as 3 to 3.
    beginInsertRows(QModelIndex(), row, row);
    m_variables.append({ name, category });
    endInsertRows();
}

void SystemVariablesModel::setValues(const QVariantMap &values)
{
    m_values = values;
    // Without rows there is no index to signal, but the values are kept for rows appended later.
    if (!m_variables.isEmpty())
        emit dataChanged(index(0), index(m_variables.size() - 1), { ValueRole });
}
