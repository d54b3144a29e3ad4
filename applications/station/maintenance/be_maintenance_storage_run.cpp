/*
 * Keeps the queue and outcomes of one run; begin() must precede addJob(), which picks the
 * configuration flag by the kind begin() set.
 */
#include <station/maintenance/be_maintenance_storage_run.h>

#include <algorithm>

void MaintenanceStorageRun::begin(
    BeMaintenanceStorage::EnOperationTypes kind, const QDate &filterDate, const QString &chosenBackupFileName)
{
    m_pending.clear();
    m_outcomes.clear();
    m_configurationRestored = false;
    m_configurationDeleted = false;
    m_kind = kind;
    m_active = true;
    m_filterDate = filterDate;
    m_chosenBackupFileName = chosenBackupFileName;
}

void MaintenanceStorageRun::addJob(const Job &job)
{
    m_pending.append(job);
    if (job.type != DMaintenanceOperationModel::CeFtConfiguration)
        return;
    // Set on queueing, so the flag stays when dropPendingJobs() discards the job before it ran.
    if (m_kind == BeMaintenanceStorage::CeOtRestore)
        m_configurationRestored = true;
    else if (m_kind == BeMaintenanceStorage::CeOtDelete)
        m_configurationDeleted = true;
}

MaintenanceStorageRun::Job MaintenanceStorageRun::takeNextJob()
{
    // takeFirst() needs a non-empty queue, so hasPendingJobs() must hold here.
    const Job job = m_pending.takeFirst();
    addRequest(job.reference);
    return job;
}

bool MaintenanceStorageRun::succeeded() const
{
    // True with no outcomes at all; a request still unreported makes it false.
    return std::all_of(m_outcomes.cbegin(), m_outcomes.cend(), [](bool doneOk) { return doneOk; });
}
