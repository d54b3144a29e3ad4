#pragma once

#include <configuration/sysconfig_global.h>

#include <QObject>
#include <QString>

/*!
 * What a storage folder needs of the manager that keeps its network share
 * mounted: start, retry and unmount, the mounted flag, and the progress
 * signals.
 *
 * The station's implementation drives WindowsShareManager; tests give
 * Folder a fake through Folder::setShareManagerFactory(), so that nothing
 * is ever mounted while they run. Destroying a manager unmounts its share.
 */
class SYSCONFIG_EXPORT IShareManager : public QObject
{
    Q_OBJECT

public:
    //! What a manager is built from; the password is the clear one, never logged.
    struct Settings
    {
        QString address;
        QString domain;
        QString identifier;
        QString password;
        QString sharePath;
        QString mountPoint;
        QString aliasName;
        int pollingIntervalMs = 5000;
    };

    using QObject::QObject;

    //! Whether the share is mounted, as the latest connectionChanged() said; false at first.
    virtual bool isMounted() const = 0;

public slots:
    //! Begins server detection and mounting; progress comes through the signals.
    virtual void start() = 0;
    //! Unmounts the share and removes the mount point when it can.
    virtual void umountShare() = 0;
    //! After a failure: resets the attempts and detects the server again at once.
    virtual void retryConnection() = 0;

signals:
    void connectionChanged(const QString &mountPoint, bool connected);
    void serverDetectionStarted();
    void serverDetectionRetrying(int nextIntervalMs);
    void serverResponded();
    void mountAttemptStarted(int attemptNumber, int maxAttempts);
    void mountAttemptFailed(int attemptNumber, int maxAttempts, const QString &reason);
    void permanentMountFailure(const QString &reason);
};
