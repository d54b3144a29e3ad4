#pragma once

#include <utilities/models/q_object_list_model.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

/*!
 * The notification bar's entry of one network share ("samba") or
 * removable storage ("external") folder: its mount state as flags, the
 * counters of the mount cycle and a translated status line.
 *
 * The folder reports its cycle to updateFromStatusData(): "detecting" (the
 * server is probed), "retrying" (it answered; the share is mounted),
 * "mounting" (attempt n of m), then "mounted" or "failed" (possibly for
 * good). Connecting clears every error and cycle flag and the counters but
 * the attempts allowed; a permanent error is an error that ends the cycle.
 * Every value is signalled only when it changes, in the order the states'
 * steps give, and the connection flag's signal comes after the flags it
 * clears.
 *
 * The status texts are translated by id, with their placeholders filled:
 * "Folder_Connecting_to_server__1" (%1 the server),
 * "Folder_Server__1_not_responding__retry_in__2s" (%1 the server, %2 the
 * seconds to the next probe), "Folder_Server__1_responded__mounting" (%1
 * the server), "Folder_Mounting__1__attempt__2___3" (%1 the alias, %2 the
 * attempt, %3 the attempts allowed) and "Folder_Connected".
 *
 * QML only reads the item. Items live on the main thread, without a Qt
 * parent, shared by their list (OLM_DFolderNotificationItem) and the
 * connections to their folder.
 */
class DFolderNotificationItem : public QObject
{
    Q_OBJECT
    //! The folder's alias, its key in the lists.
    Q_PROPERTY(QString aliasName READ aliasName CONSTANT)
    //! "samba" or "external".
    Q_PROPERTY(QString folderType READ folderType CONSTANT)
    Q_PROPERTY(QString displayPath READ displayPath CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isDetecting READ isDetecting NOTIFY isDetectingChanged)
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY isRetryingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
    Q_PROPERTY(bool isPermanentError READ isPermanentError NOTIFY isPermanentErrorChanged)
    Q_PROPERTY(int retryAttempt READ retryAttempt NOTIFY retryAttemptChanged)
    Q_PROPERTY(int maxRetryAttempts READ maxRetryAttempts NOTIFY maxRetryAttemptsChanged)
    //! The delay before the next server probe, in milliseconds.
    Q_PROPERTY(int nextRetryDelay READ nextRetryDelay NOTIFY nextRetryDelayChanged)

public:
    DFolderNotificationItem(const QString &aliasName, const QString &folderType, const QString &displayPath,
        QObject *parent = nullptr);
    ~DFolderNotificationItem() override;

    //! Registers the list type ListModel_DFolderNotificationItem in the QML module App 1.0, once per process.
    static void registerClass();

    QString aliasName() const { return m_aliasName; }
    QString folderType() const { return m_folderType; }
    QString displayPath() const { return m_displayPath; }
    QString statusMessage() const { return m_statusMessage; }
    bool isConnected() const { return m_isConnected; }
    bool isDetecting() const { return m_isDetecting; }
    bool isRetrying() const { return m_isRetrying; }
    bool hasError() const { return m_hasError; }
    bool isPermanentError() const { return m_isPermanentError; }
    int retryAttempt() const { return m_retryAttempt; }
    int maxRetryAttempts() const { return m_maxRetryAttempts; }
    int nextRetryDelay() const { return m_nextRetryDelay; }

    void setStatusMessage(const QString &statusMessage);
    void setIsDetecting(bool isDetecting);
    void setIsRetrying(bool isRetrying);
    void setHasError(bool hasError);
    void setRetryAttempt(int retryAttempt);
    void setMaxRetryAttempts(int maxRetryAttempts);
    void setNextRetryDelay(int nextRetryDelay);
    /*!
     * Connecting clears the error flags, the cycle flags, the attempt and
     * the probe delay first; isConnectedChanged() comes last.
     */
    void setIsConnected(bool isConnected);
    //! A permanent error is an error that ends the cycle: it clears the cycle flags; its own signal comes last.
    void setIsPermanentError(bool isPermanentError);

    /*!
     * Applies one status report of the folder: "state" ("detecting",
     * "retrying", "mounting", "mounted" or "failed") with "serverIp",
     * "nextRetryMs", "attempt", "maxAttempts", "errorMessage" and
     * "isPermanent" as the state reads them; a missing key reads as empty,
     * zero or false. Any other state, a missing one included, changes
     * nothing and is logged.
     */
    void updateFromStatusData(const QVariantMap &statusData);

Q_SIGNALS:
    void statusMessageChanged();
    void isConnectedChanged();
    void isDetectingChanged();
    void isRetryingChanged();
    void hasErrorChanged();
    void isPermanentErrorChanged();
    void retryAttemptChanged();
    void maxRetryAttemptsChanged();
    void nextRetryDelayChanged();

private:
    // The flags of a cycle that is under way; the connection flag goes off.
    void applyCycleState(bool isDetecting, bool isRetrying);

    QString m_aliasName;
    QString m_folderType;
    QString m_displayPath;
    QString m_statusMessage;
    bool m_isConnected = false;
    bool m_isDetecting = false;
    bool m_isRetrying = false;
    bool m_hasError = false;
    bool m_isPermanentError = false;
    int m_retryAttempt = 0;
    int m_maxRetryAttempts = 0;
    int m_nextRetryDelay = 0;
};

//! The folders' notification items, as QML lists them.
class OLM_DFolderNotificationItem : public __qobjectsqmllist::QObjectListModelBase<DFolderNotificationItem>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
