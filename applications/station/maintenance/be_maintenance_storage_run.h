#pragma once

#include <station/maintenance/be_maintenance_storage.h>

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
 * The filter date and the chosen package are taken when the run begins
 * and stay for it: what the page asks while it runs does not reach it.
 */
class MaintenanceStorageRun
{
public:
    using Job = BeMaintenanceStorage::stFolders;

    /*!
     * Forgets the jobs, the outcomes and the configuration flags of the
     * last run: \a kind runs next, copying or deleting by \a filterDate and
     * restoring the configuration from \a chosenBackupFileName.
     */
    void begin(
        BeMaintenanceStorage::EnOperationTypes kind, const QDate &filterDate, const QString &chosenBackupFileName);
    //! The run's last report came: a new run may begin.
    void finish() { m_active = false; }
    //! Between begin() and finish(): the worker still has requests of this run.
    bool isActive() const { return m_active; }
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
    QString chosenBackupFileName() const { return m_chosenBackupFileName; }

private:
    int m_kind = -1;
    bool m_active = false;
    QList<Job> m_pending;
    QMap<QString, bool> m_outcomes;
    QDate m_filterDate;
    bool m_configurationRestored = false;
    bool m_configurationDeleted = false;
    QString m_chosenBackupFileName;
};
