/*
 * A flat list model of named constants, each either editable or not. Editable entries are kept in
 * front of the others, and only they are written to JSON. Views read through data() and roles,
 * while edits and deletions from outside address an entry by its uid, which stays the same when
 * rows shift or the name changes.
 */
#include <sequencer/model/constants_model.h>

#include <QUuid>

#include <algorithm>

const QString ConstantEntry::c_editable = QStringLiteral("editable");
const QString ConstantEntry::c_nonEditable = QStringLiteral("nonEditable");

// Each constructed entry gets a uid of its own, but copying an entry copies the uid too.
ConstantEntry::ConstantEntry(const QString &name, const QVariant &value, const QString &type)
    : type(type)
    , name(name)
    , uid(QUuid::createUuid().toString())
    , value(value)
{
}

ConstantsModel::ConstantsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ConstantsModel::rowCount(const QModelIndex &parent) const
{
    // The list has no child rows, so a valid parent must report 0.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant ConstantsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    return data(m_entries.at(index.row()), Roles(role));
}

QVariant ConstantsModel::data(const ConstantEntry &entry, Roles role)
{
    switch (role) {
    case UidRole:
        return entry.uid;
    case NameRole:
        return entry.name;
    case TypeRole:
        return entry.type;
    case ValueRole:
        return entry.value;
    }
    // Reached for roles this model does not define, such as Qt::DisplayRole.
    return {};
}

QHash<int, QByteArray> ConstantsModel::roleNames() const
{
    return { { UidRole, "uid" }, { NameRole, "name" }, { TypeRole, "type" }, { ValueRole, "value" } };
}

// Changes the name or the value only; uid and type are refused with false. The value is stored as
// text, so the number 5 becomes "5". Whether the name is already taken is not checked here.
bool ConstantsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !value.isValid())
        return false;
    ConstantEntry &entry = m_entries[index.row()];
    if (role == NameRole)
        entry.name = value.toString();
    else if (role == ValueRole)
        entry.value = value.toString();
    else
        return false;
    Q_EMIT dataChanged(index, index, { role });
    return true;
}

QVariant ConstantsModel::getItem(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return {};
    const ConstantEntry &entry = m_entries.at(row);
    return QVariantMap { { QStringLiteral("type"), entry.type }, { QStringLiteral("name"), entry.name },
        { QStringLiteral("uid"), entry.uid }, { QStringLiteral("value"), entry.value } };
}

void ConstantsModel::appendConstant(const ConstantEntry &entry)
{
    int row = m_entries.size();
    // An editable entry goes right after the last editable one, another type goes to the end: with
    // two editable entries and one other, the new row is 2 or 3.
    if (entry.type == ConstantEntry::c_editable) {
        row = 0;
        while (row < m_entries.size() && m_entries.at(row).type == ConstantEntry::c_editable)
            ++row;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, entry);
    endInsertRows();
}

void ConstantsModel::editConstant(const QString &uid, const QString &name, const QString &value)
{
    for (ConstantEntry &entry : m_entries) {
        if (entry.uid == uid) {
            entry.name = name;
            entry.value = value;
        }
    }
    // Reports the whole list with no role named, which tells views to read all roles again. An
    // empty list has no first and last index to report.
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(m_entries.size() - 1));
}

void ConstantsModel::deleteConstant(const QString &uid)
{
    // A uid is unique unless one entry was appended twice; each copy goes
    // with its own notification, so views never miss a row.
    for (int row = m_entries.size() - 1; row >= 0; --row) {
        if (m_entries.at(row).uid != uid)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.remove(row);
        endRemoveRows();
    }
}

// Compares exact text, including case, over both types. An entry being renamed counts too, so its
// current name is reported as taken.
bool ConstantsModel::isThisNameAvailable(const QString &name) const
{
    return std::none_of(
        m_entries.cbegin(), m_entries.cend(), [&name](const ConstantEntry &entry) { return entry.name == name; });
}

void ConstantsModel::clearItems()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

QJsonObject ConstantsModel::toJson() const
{
    // The names are the keys, so of two editable entries with the same name the later one is kept.
    QJsonObject object;
    for (const ConstantEntry &entry : m_entries) {
        if (entry.type == ConstantEntry::c_editable)
            object.insert(entry.name, entry.value.toString());
    }
    return object;
}
