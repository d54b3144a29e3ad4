/*
 * Forwards the ISyncManager calls unchanged to one DSyncManager, which the constructor creates
 * from its own arguments. Results come back as the manager gives them, with no state kept and no
 * check made on the way. In the other direction travels a single signal, idleChanged.
 */
#include "d_sync_manager_adapter.h"

#include <sync/d_sync_manager.h>

DSyncManagerAdapter::DSyncManagerAdapter(const QString &databasePath, const QString &trashPath, int syncIntervalMs,
    const QStringList &excludedPatterns, QObject *parent)
    : ISyncManager(parent)
    , m_manager(new DSyncManager(databasePath, trashPath, syncIntervalMs, excludedPatterns, this))
{
    // Signal to signal: the adapter emits its own idleChanged whenever the manager does, so a
    // listener connects to ISyncManager and needs no knowledge of the class behind it.
    connect(m_manager, &DSyncManager::idleChanged, this, &ISyncManager::idleChanged);
}

bool DSyncManagerAdapter::addDirectory(const QString &alias, const QString &localPath, const QString &distantPath)
{
    return m_manager->addDirectory(alias, localPath, distantPath);
}

bool DSyncManagerAdapter::delDirectory(const QString &alias)
{
    return m_manager->delDirectory(alias);
}

void DSyncManagerAdapter::setDirectoryAvailability(const QString &alias, bool available)
{
    m_manager->setDirectoryAvailability(alias, available);
}

bool DSyncManagerAdapter::isAliasDirectorySynchronised(const QString &alias) const
{
    return m_manager->isAliasDirectorySynchronised(alias);
}

QString DSyncManagerAdapter::getLocalDirSynchronizedAlias(const QString &localPath) const
{
    return m_manager->getLocalDirSynchronizedAlias(localPath);
}

void DSyncManagerAdapter::pauseAll()
{
    m_manager->pauseAll();
}

void DSyncManagerAdapter::resumeAll()
{
    m_manager->resumeAll();
}

bool DSyncManagerAdapter::isPausedAll() const
{
    return m_manager->isPausedAll();
}

bool DSyncManagerAdapter::isIdle() const
{
    return m_manager->isIdle();
}

bool DSyncManagerAdapter::wipeSyncDatabaseFile()
{
    return m_manager->wipeSyncDatabaseFile();
}

void DSyncManagerAdapter::requestSync()
{
    m_manager->requestSync();
}

// The adapter keeps ownership: a caller must not delete the pointer nor use it once the adapter is
// gone.
DSyncManager *DSyncManagerAdapter::syncManager()
{
    return m_manager;
}
