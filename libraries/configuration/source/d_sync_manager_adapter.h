/*
 * Declares the adapter that lets code written against ISyncManager drive a DSyncManager, which is
 * only forward-declared here so that including this header does not pull in the synchronisation
 * library.
 */
#pragma once

#include <configuration/i_sync_manager.h>

#include <QStringList>

class DSyncManager;

//! The station's synchronisation behind ISyncManager: a DSyncManager, a child of the adapter.
class DSyncManagerAdapter : public ISyncManager
{
    Q_OBJECT

public:
    DSyncManagerAdapter(const QString &databasePath, const QString &trashPath, int syncIntervalMs,
        const QStringList &excludedPatterns, QObject *parent);

    bool addDirectory(const QString &alias, const QString &localPath, const QString &distantPath) override;
    bool delDirectory(const QString &alias) override;
    void setDirectoryAvailability(const QString &alias, bool available) override;
    bool isAliasDirectorySynchronised(const QString &alias) const override;
    QString getLocalDirSynchronizedAlias(const QString &localPath) const override;
    void pauseAll() override;
    void resumeAll() override;
    bool isPausedAll() const override;
    bool isIdle() const override;
    bool wipeSyncDatabaseFile() override;
    void requestSync() override;
    // The one way past the interface: it hands out the manager itself, for callers that need more
    // than ISyncManager offers.
    DSyncManager *syncManager() override;

private:
    DSyncManager *m_manager = nullptr;
};
