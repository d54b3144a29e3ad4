#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

namespace ConfigurationTest {

/*!
 * Stands for the sequencer ("sequencer") of the configuration screen's
 * tests: the station's sequence list as a filtering proxy whose rows have
 * the roles "baseName", "reference" and "title", as the sequencer's own
 * list has; a base name that is no sequence file name
 * ("<id>_<version>_<name>_<status>") has an empty reference and title.
 *
 * What the pages call is recorded in order in calls()
 * ("setSequencesFilter(ga, .*)", "loadSequencesDirectory()"). A reload of
 * the sequences directory is played with setSequences(), which replaces
 * the list and reports sigSequencesChanged() as the sequencer does once
 * its asynchronous reload is done.
 */
class StandInSequencer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSortFilterProxyModel *sequencesList READ sequencesList NOTIFY sigSequencesChanged)

public:
    enum Roles { BaseNameRole = Qt::UserRole + 1, ReferenceRole, TitleRole };

    explicit StandInSequencer(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_sequences.setItemRoleNames({ { BaseNameRole, QByteArrayLiteral("baseName") },
            { ReferenceRole, QByteArrayLiteral("reference") }, { TitleRole, QByteArrayLiteral("title") } });
        m_list.setSourceModel(&m_sequences);
        m_list.setFilterRole(BaseNameRole);
        m_list.setFilterCaseSensitivity(Qt::CaseInsensitive);
    }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    //! Replaces the sequence list by \a baseNames, in that order, and announces it.
    void setSequences(const QStringList &baseNames)
    {
        m_sequences.setRowCount(0);
        for (const QString &baseName : baseNames) {
            auto *row = new QStandardItem(baseName);
            row->setData(baseName, BaseNameRole);
            const QStringList parts = baseName.split(QLatin1Char('_'));
            if (parts.size() == 4) {
                row->setData(parts.at(0), ReferenceRole);
                row->setData(parts.at(2), TitleRole);
            }
            m_sequences.appendRow(row);
        }
        Q_EMIT sigSequencesChanged();
    }

    QSortFilterProxyModel *sequencesList() { return &m_list; }

    //! The row of \a baseName in the filtered list; -1 when it is not shown.
    Q_INVOKABLE int getSequenceIndexFromBaseName(const QString &baseName) const
    {
        for (int row = 0; row < m_list.rowCount(); ++row) {
            if (m_list.index(row, 0).data(BaseNameRole).toString() == baseName)
                return row;
        }
        return -1;
    }

public Q_SLOTS:
    void loadSequencesDirectory() { record(QStringLiteral("loadSequencesDirectory()")); }

    //! Filters as the sequencer does: the part of \a input that \a validator matches, as a wildcard.
    void setSequencesFilter(const QString &input, const QString &validator)
    {
        record(QStringLiteral("setSequencesFilter(%1, %2)").arg(input, validator));
        const QRegularExpression expression(validator.isEmpty() ? QStringLiteral(".*") : validator);
        const QRegularExpressionMatch match = expression.match(input);
        m_list.setFilterWildcard(match.hasMatch() ? match.captured(0) : QString());
    }

Q_SIGNALS:
    void sigSequencesChanged();
    //! Every call recorded, as calls() shows it.
    void called(const QString &call);

private:
    void record(const QString &call)
    {
        m_calls.append(call);
        Q_EMIT called(call);
    }

    QStandardItemModel m_sequences;
    QSortFilterProxyModel m_list;
    QStringList m_calls;
};

} // namespace ConfigurationTest
