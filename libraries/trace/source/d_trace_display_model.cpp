/*
 * Feeds a view from its own copy of the displayed traces. apply() keeps the copy in step by
 * dropping rows from the front and appending new ones, while reset() replaces it whole; both
 * announce the change through the model's begin and end calls.
 */
#include <trace/d_trace_display_model.h>

DTraceDisplayModel::DTraceDisplayModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int DTraceDisplayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant DTraceDisplayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || (role != Qt::UserRole && role != Qt::DisplayRole))
        return QVariant();
    return m_entries.at(index.row());
}

QHash<int, QByteArray> DTraceDisplayModel::roleNames() const
{
    return { { Qt::UserRole, QByteArrayLiteral("modelData") } };
}

void DTraceDisplayModel::apply(int removedFromFront, const QVariantList &appended)
{
    // What is dropped of the lines still to come never reaches the view.
    const int removedHere = qBound(0, removedFromFront, m_entries.size());
    // With 3 rows held, removedFromFront 5 and 4 lines appended, removedHere is 3 and skipped is
    // 2: only the last two lines are inserted.
    const int skipped = qBound(0, removedFromFront - removedHere, appended.size());
    if (removedHere > 0) {
        beginRemoveRows(QModelIndex(), 0, removedHere - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + removedHere);
        endRemoveRows();
    }
    if (skipped < appended.size()) {
        // The last row is inclusive: in that case 0 + 4 - 2 - 1 = 1.
        beginInsertRows(QModelIndex(), m_entries.size(), m_entries.size() + appended.size() - skipped - 1);
        for (int i = skipped; i < appended.size(); ++i)
            m_entries.append(appended.at(i));
        endInsertRows();
    }
    if (removedHere > 0 || skipped < appended.size())
        emit countChanged();
}

void DTraceDisplayModel::reset(const QVariantList &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
    emit countChanged();
}
