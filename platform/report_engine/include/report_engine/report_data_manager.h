#pragma once

#include <report_engine/report_table.h>
#include <report_engine/report_engine_global.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

/*!
 * The data sources and variables a report template is filled from.
 *
 * A model is read in full at the moment it is added (see addModel()): the
 * report shows the data as it was then, however long the rendering waits,
 * and the model may be deleted, or its database closed, right after the
 * call. Variables are kept as given and shown as text.
 *
 * Used from the thread that owns its engine.
 */
class REPORT_ENGINE_EXPORT ReportDataManager : public QObject
{
    Q_OBJECT

public:
    explicit ReportDataManager(QObject *parent = nullptr);
    ~ReportDataManager() override;

    /*!
     * Copies every row of \a model into the data source \a name, replacing
     * a source already held under that name. The pointer is not kept.
     *
     * Refused (false, nothing changed) for a null model, an empty name, and
     * an SQL query model whose last error is set: a failed query would
     * otherwise show as an empty table.
     *
     * With \a takeOwnership the model is deleted once it has been copied; a
     * refused model always stays the caller's.
     */
    bool addModel(const QString &name, QAbstractItemModel *model, bool takeOwnership);

    //! Sets the variable \a name, read by templates as $V{name}. An empty name is ignored.
    void setReportVariable(const QString &name, const QVariant &value);

    bool containsModel(const QString &name) const { return m_tables.contains(name); }
    //! The source \a name, an empty table when none is held under it.
    ReportTable table(const QString &name) const { return m_tables.value(name); }
    QHash<QString, ReportTable> tables() const { return m_tables; }
    QVariantHash variables() const { return m_variables; }

private:
    QHash<QString, ReportTable> m_tables;
    QVariantHash m_variables;
};
