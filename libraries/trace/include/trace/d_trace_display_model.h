#pragma once

#include <trace/tracelib_global.h>

#include <QAbstractListModel>
#include <QVariant>
#include <QVariantList>

/*!
 * The message bar's lines as a list model, changed by what was appended
 * and dropped rather than rebuilt whole: a view of it creates one delegate
 * per new line however long the list is.
 *
 * Each row is one display entry of the trace system (a map of
 * DTrace::logPropertyTime(), logPropertyLevel() and logPropertyMessage()),
 * given as the role "modelData", so that a delegate reads it as it reads
 * an entry of a plain list.
 *
 * Lives on one thread, the one of its view.
 */
class TRACELIB_EXPORT DTraceDisplayModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    explicit DTraceDisplayModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /*!
     * Drops the \a removedFromFront oldest lines, then appends \a appended:
     * the changes of the display list in the order they happened, the
     * removals counted against the lines appended too.
     */
    void apply(int removedFromFront, const QVariantList &appended);
    //! Replaces every line with \a entries.
    void reset(const QVariantList &entries);
    //! The lines, oldest first.
    QVariantList entries() const { return m_entries; }

signals:
    void countChanged();

private:
    QVariantList m_entries;
};
