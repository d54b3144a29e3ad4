/*
 * Checks and stores what a report is filled from: tables copied out of models, and variables kept
 * by name. A refused model returns before anything is stored or deleted.
 */
#include <report_engine/report_data_manager.h>

#include "report_log.h"

#include <QAbstractItemModel>
#include <QSqlError>
#include <QSqlQueryModel>

ReportDataManager::ReportDataManager(QObject *parent) : QObject(parent) {}

ReportDataManager::~ReportDataManager() = default;

bool ReportDataManager::addModel(const QString &name, QAbstractItemModel *model, bool takeOwnership)
{
    if (!model || name.isEmpty()) {
        qCWarning(lcReportEngine) << "Report: a data source needs a name and a model; refused:" << name;
        return false;
    }
    // Models of other classes fail the cast and skip this check.
    if (const auto *query = qobject_cast<const QSqlQueryModel *>(model); query && query->lastError().isValid()) {
        qCWarning(lcReportEngine) << "Report: the query of the data source" << name
                       << "failed:" << query->lastError().text();
        return false;
    }
    // The copy must be complete before the delete below, as it reads the model.
    m_tables.insert(name, ReportTable::fromModel(*model));
    if (takeOwnership)
        delete model;
    return true;
}

void ReportDataManager::setReportVariable(const QString &name, const QVariant &value)
{
    if (name.isEmpty())
        return;
    m_variables.insert(name, value);
}
