/*
 * Stands in for the synchronisation service in tests: requests that change something are logged as
 * text, while queries answer from an in-memory alias map or from scripted flags. The factory hands
 * such a fake to Directories when it asks for a manager, so it has to be created before that
 * happens. A requested sync ends through the event loop, so a test must let the loop run to see
 * the idle state return.
 */
#include "fake_sync_manager.h"

#include <QTimer>

namespace SysconfigTest {

FakeSyncManager::FakeSyncManager(QObject *parent)
    : ISyncManager(parent)
{
}

bool FakeSyncManager::addDirectory(const QString &alias, const QString &localPath, const QString &distantPath)
{
    calls << QStringLiteral("addDirectory(%1,%2,%3)").arg(alias, localPath, distantPath);
    directories.insert(alias, { localPath, distantPath });
    return true;
}

bool FakeSyncManager::delDirectory(const QString &alias)
{
    calls << QStringLiteral("delDirectory(%1)").arg(alias);
    // QMap::remove() returns the number of entries removed, so an unknown alias gives false,
    // though the call is still logged.
    return directories.remove(alias) > 0;
}

void FakeSyncManager::setDirectoryAvailability(const QString &alias, bool available)
{
    calls << QStringLiteral("setDirectoryAvailability(%1,%2)").arg(alias, available ? "true" : "false");
}

bool FakeSyncManager::isAliasDirectorySynchronised(const QString &alias) const
{
    return directories.contains(alias);
}

QString FakeSyncManager::getLocalDirSynchronizedAlias(const QString &localPath) const
{
    for (auto entry = directories.cbegin(); entry != directories.cend(); ++entry) {
        if (entry.value().first == localPath)
            return entry.key();
    }
    return QString();
}

void FakeSyncManager::pauseAll()
{
    calls << QStringLiteral("pauseAll()");
    m_paused = true;
}

void FakeSyncManager::resumeAll()
{
    calls << QStringLiteral("resumeAll()");
    m_paused = false;
}

bool FakeSyncManager::wipeSyncDatabaseFile()
{
    calls << QStringLiteral("wipeSyncDatabaseFile()");
    return m_wipeResult;
}

void FakeSyncManager::requestSync()
{
    calls << QStringLiteral("requestSync()");
    // A fast pass: busy, then idle again on the next turn of the event loop.
    setIdle(false);
    // With this as context object, the pending call is dropped if the fake is destroyed before the
    // loop turns.
    QTimer::singleShot(0, this, [this] { setIdle(true); });
}

void FakeSyncManager::setIdle(bool idle)
{
    if (idle == m_idle)
        return;
    m_idle = idle;
    emit idleChanged(idle);
}

FakeSyncManagerFactory::FakeSyncManagerFactory(bool none)
{
    Directories::setSyncManagerFactory(
        [this, none](const QString &, const QString &, int, const QStringList &, QObject *parent) -> ISyncManager * {
            if (none)
                return nullptr;
            m_manager = new FakeSyncManager(parent);
            return m_manager;
        });
}

FakeSyncManagerFactory::~FakeSyncManagerFactory()
{
    // The installed lambda captures this, so it must be gone before the object is.
    Directories::setSyncManagerFactory({});
}

} // namespace SysconfigTest
