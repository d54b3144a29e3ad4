#pragma once

#include <configuration/sysconfig_global.h>

#include <QObject>
#include <QString>

class DSyncManager;

/*!
 * What the folder aliases need of the file synchronisation: registering
 * folder pairs, following the availability of their shares, pausing and
 * resuming, and wiping the tracking database.
 *
 * The station's implementation is a DSyncManager; tests give Directories a
 * recording fake through Directories::setSyncManagerFactory(). Every
 * operation runs on the thread of the Directories object; idleChanged()
 * may come from another thread.
 */
class SYSCONFIG_EXPORT ISyncManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool addDirectory(const QString &alias, const QString &localPath, const QString &distantPath) = 0;
    virtual bool delDirectory(const QString &alias) = 0;
    virtual void setDirectoryAvailability(const QString &alias, bool available) = 0;
    virtual bool isAliasDirectorySynchronised(const QString &alias) const = 0;
    //! The alias registered for exactly \a localPath, or an empty text.
    virtual QString getLocalDirSynchronizedAlias(const QString &localPath) const = 0;

    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual bool isPausedAll() const = 0;
    //! Nothing pending or running.
    virtual bool isIdle() const = 0;
    //! Resets the tracking database and its counters; false (logged by the manager) on failure.
    virtual bool wipeSyncDatabaseFile() = 0;
    virtual void requestSync() = 0;

    //! The manager the user interface reads counters and actions from; null for a stand-in.
    virtual DSyncManager *syncManager() = 0;

signals:
    void idleChanged(bool idle);
};
