#pragma once

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/bus/i_messenger.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>

class QTimer;
class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Connects the devices once the initialisation chain succeeded, keeps one
 * status item per device, initialises every instance that reports itself
 * connected ("init") and finds the station's own GPIO tool.
 *
 * A device is connected by the instruction "connect"; from then on every
 * instance reports its own connection changes through the plug-in manager,
 * and each report that says connected is answered with "init". When the
 * last pending "init" has been answered, sigInitToolsDone(true) says the
 * station is ready; that happens again after every reconnection. An "init"
 * that fails on the bus is forgotten (its instance is marked disconnected),
 * so that the next successful one can still complete the set; when it was
 * the last one open, the instances answered before it are reported ready.
 * An instance that comes up again drops the "init" its earlier link left
 * open.
 *
 * A "connect" reply saying "connected" marks its attempt as the one that
 * made the link, and the device connected, once the device's instance
 * itself last reported its link up: a device marked disconnected while its
 * link stayed up (a failed "init") reports no change when it is connected
 * again, and the reply is then the only word that it is up; a reply that
 * comes after the instance reported its link lost, or before it reported
 * any, is the word of a link that is not there, and the instance's own
 * report follows when it comes up. Replies of an attempt that was forgotten
 * are ignored. A device whose link was lost, or whose attempt failed (the
 * station's first one included), is connected again every
 * reconnectionInterval() ms until it is up, so that a module that fell
 * silent, a controller that restarted or one switched on after the station
 * comes up by itself; once the station stops its tools, nothing is
 * connected again. While the
 * station tries to bring a device up (an attempt of it stands, or its lost
 * link is to be tried again), its status item says so in its information
 * text ("trying to connect"), cleared once the device is up.
 */
class DeviceConnector
{
public:
    explicit DeviceConnector(WorkspacePrivate &d) : d(d) {}
    ~DeviceConnector();

    //! The pause for every workspace of the process (Workspace::ReconnectionIntervalTiming).
    static int reconnectionInterval();
    //! No link lost from now on is connected again: the station is stopping its tools.
    void stopReconnecting();

    void connectDevices();
    void findInternalGpioTool();
    bool connectDevice(const QUuid &objectId);
    bool setConnected(const QUuid &objectId, bool connected);
    bool setInitFinished(const QUuid &objectId);
    void setItemLoadingStatus(const QUuid &objectId, bool loading);

    void pluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void pluginConnectionError(const QUuid &objectId);
    void instructionDeleted(qulonglong instructionId, qulonglong orderId);

    bool rplDeviceConnection(qulonglong instructionId, const QVariantMap &reply);
    bool eCbDeviceConnection(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
    bool rplToolInit(qulonglong instructionId, const QVariantMap &reply);
    bool eCbToolInit(qulonglong instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);

private:
    //! The device whose pending "connect" is \a instructionId; null when none is.
    QUuid deviceOfConnectInstruction(qulonglong instructionId) const;
    //! Forgets the device's recorded "connect" (its entry becomes 0): its later replies are ignored.
    void forgetConnectInstruction(const QUuid &deviceId);
    //! Forgets the instance's open "init": its later answer or failure changes nothing.
    void forgetInitOf(const QUuid &objectId);
    //! Reports the readiness once the pending "init" set is empty and one of it was answered.
    void reportReadinessIfDone();
    //! Keeps the device view's connection flag in step with its instance.
    void updateDeviceView(const QUuid &objectId, bool connected);
    //! The device \a deviceId lost its link, or an attempt to bring it back failed: it is tried again later.
    void reconnectLater(const QUuid &deviceId);
    //! An attempt to connect the device \a deviceId, its first one or a later one, failed: it is tried again later.
    void attemptFailed(const QUuid &deviceId);
    //! The device \a deviceId is back, or gone: nothing more is tried for it.
    void forgetReconnection(const QUuid &deviceId);
    void reconnect(const QUuid &deviceId);
    //! Tells on the device's status item whether the station is trying to bring it up.
    void showTrying(const QUuid &deviceId);

    WorkspacePrivate &d;
    //! The devices whose lost link is being brought back, each with the timer of its next attempt.
    QHash<QUuid, QTimer *> m_reconnections;
    //! The instances whose own latest report says their link is up.
    QSet<QUuid> m_linksReportedUp;
    //! An "init" of the pending set has been answered since the readiness was last reported.
    bool m_initAnswered = false;
    bool m_reconnecting = true;
};

} // namespace StationWorkspace
