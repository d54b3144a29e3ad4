#pragma once

#include <QString>
#include <QStringList>

/*!
 * The column names of one table, in the order of its Column enum, with the
 * column a name outside the table falls back to.
 */
template<typename Column>
class ColumnCatalogue
{
public:
    ColumnCatalogue(const QStringList &names, Column fallback)
        : m_names(names)
        , m_fallback(fallback)
    {
    }

    QString name(Column column) const
    {
        const int index = static_cast<int>(column);
        return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
    }

    Column column(const QString &name) const
    {
        const int index = m_names.indexOf(name);
        return index >= 0 ? static_cast<Column>(index) : m_fallback;
    }

private:
    QStringList m_names;
    Column m_fallback;
};
