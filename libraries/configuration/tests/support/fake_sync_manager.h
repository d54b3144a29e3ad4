#pragma once

#include <configuration/directories.h>
#include <configuration/i_sync_manager.h>

#include <QMap>
#include <QPointer>
#include <QStringList>

namespace SysconfigTest {

/*!
 * A synchronisation manager that records what it is asked and answers
 * what the test scripted: idle or busy, the wipe's result.
 */
class FakeSyncManager : public ISyncManager
{
    Q_OBJECT

public:
    explicit FakeSyncManager(QObject *parent = nullptr);

    bool addDirectory(const QString &alias, const QString &localPath, const QString &distantPath) override;
    bool delDirectory(const QString &alias) override;
    void setDirectoryAvailability(const QString &alias, bool available) override;
    bool isAliasDirectorySynchronised(const QString &alias) const override;
    QString getLocalDirSynchronizedAlias(const QString &localPath) const override;
    void pauseAll() override;
    void resumeAll() override;
    bool isPausedAll() const override { return m_paused; }
    bool isIdle() const override { return m_idle; }
    bool wipeSyncDatabaseFile() override;
    void requestSync() override;
    DSyncManager *syncManager() override { return nullptr; }

    //! Sets the idle state and emits idleChanged() on a change.
    void setIdle(bool idle);
    void setPaused(bool paused) { m_paused = paused; }
    void setWipeResult(bool result) { m_wipeResult = result; }

    //! Every call, in order, as "name(arguments)".
    QStringList calls;
    //! Registered aliases to their local and distant paths.
    QMap<QString, QPair<QString, QString>> directories;

private:
    bool m_idle = true;
    bool m_paused = false;
    bool m_wipeResult = true;
};

//! Installs itself as Directories' synchronisation factory for its lifetime; keeps the manager made.
class FakeSyncManagerFactory
{
public:
    //! With \a none, Directories gets no manager at all.
    explicit FakeSyncManagerFactory(bool none = false);
    ~FakeSyncManagerFactory();

    FakeSyncManager *manager() const { return m_manager; }

private:
    QPointer<FakeSyncManager> m_manager;
};

} // namespace SysconfigTest
