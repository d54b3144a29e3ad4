#pragma once

#include "be_maintenance_storage.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

/*!
 * One storage maintenance run as BeMaintenanceStorage drives it: its
 * operation, its pending folder jobs, and the outcome of every worker
 * request it made (false until the worker reports success). What the run
 * touched decides the configuration signal at its end.
 *
 * The filter date and the chosen package are picked before the run begins
 * and stay for it.
 */
class MaintenanceStorageRun
{
public:
    using Job = BeMaintenanceStorage::stFolders;

    //! Forgets the jobs, the outcomes and the configuration flags of the last run; \a kind runs next.
    void begin(BeMaintenanceStorage::EnOperationTypes kind);
    //! Queues \a job; a configuration job marks the configuration as restored or deleted by this run.
    void addJob(const Job &job);
    bool hasPendingJobs() const { return !m_pending.isEmpty(); }
    //! Takes the next job off the queue and enters its reference with the outcome false.
    Job takeNextJob();
    void dropPendingJobs() { m_pending.clear(); }

    //! Enters a request of the run under \a reference, not succeeded yet.
    void addRequest(const QString &reference) { m_outcomes.insert(reference, false); }
    //! Whether \a reference names a request of this run; reports of others are ignored.
    bool isRequest(const QString &reference) const { return m_outcomes.contains(reference); }
    void setOutcome(const QString &reference, bool doneOk) { m_outcomes.insert(reference, doneOk); }
    //! Whether no request of the run failed.
    bool succeeded() const;

    //! The running operation; -1 before the first run.
    int kind() const { return m_kind; }
    bool restoresConfiguration() const { return m_configurationRestored; }
    bool deletesConfiguration() const { return m_configurationDeleted; }

    QDate filterDate() const { return m_filterDate; }
    void setFilterDate(const QDate &date) { m_filterDate = date; }
    QString chosenBackupFileName() const { return m_chosenBackupFileName; }
    void setChosenBackupFileName(const QString &name) { m_chosenBackupFileName = name; }

private:
    int m_kind = -1;
    QList<Job> m_pending;
    QMap<QString, bool> m_outcomes;
    QDate m_filterDate;
    bool m_configurationRestored = false;
    bool m_configurationDeleted = false;
    QString m_chosenBackupFileName;
};
