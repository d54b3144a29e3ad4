#pragma once

#include "scripted_driver.h"

#include <manager_bench.h>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DInstructionRunner;
class DMessenger;

namespace StationTest {

/*!
 * A device plug-in under test in a station of its own: the real plug-in
 * manager loads the device's built file and the scripted test driver from
 * a temporary plug-in folder, makes each device instance above a driver
 * instance of its own (its lower element "driver"), connects it, and the
 * test plays the tool with its own messenger and instruction runner, or
 * places a real tool above the device (addUpper()) and plays the step.
 */
class DeviceBench
{
public:
    //! What the tool received for one instruction.
    struct Exchange
    {
        quint64 id = 0;
        QList<QVariantMap> replies;
        QList<int> errors;
        bool ended = false;
    };

    DeviceBench();
    ~DeviceBench();

    //! Loads \a pluginFiles (device and driver files) and the scripted driver.
    bool start(const QStringList &pluginFiles);
    /*!
     * As start(), with \a configuration as the station's main configuration:
     * an element configured under "elements.<object id>" gets that section
     * (its "channels", "reference" …) in its record when it is made.
     */
    bool start(const QStringList &pluginFiles, const QSharedPointer<QJsonObject> &configuration);
    //! The driver below the device \a deviceId.
    ScriptedDriver &driver(const QUuid &deviceId) { return *m_drivers.value(deviceId); }
    QList<ScriptedDriver *> drivers() const { return m_drivers.values(); }
    ManagerBench &manager() { return m_bench; }
    //! The object id of the driver instance below the device \a deviceId; null when there is none.
    QUuid driverOf(const QUuid &deviceId) const { return m_driverIds.value(deviceId); }

    //! Makes an instance \a objectId of \a pluginId on the driver, with the element's \a parameters, and connects it.
    bool addDevice(const QUuid &pluginId, const QUuid &objectId, const QVariantMap &parameters = QVariantMap());
    //! Makes an instance \a objectId of \a pluginId above a new instance of the driver \a driverPluginId.
    bool addDeviceOnDriver(const QUuid &pluginId, const QUuid &objectId, const QUuid &driverPluginId,
        const QVariantMap &driverParameters, const QVariantMap &parameters = QVariantMap());
    //! Makes an instance \a objectId of \a pluginId on the driver of the device \a neighbourId, and connects it.
    bool addDeviceBeside(
        const QUuid &pluginId, const QUuid &objectId, const QUuid &neighbourId, const QVariantMap &parameters = QVariantMap());
    /*!
     * Makes an instance \a objectId of \a pluginId whose lower element in
     * \a role is \a lowerId, as a tool above its device; it is not connected.
     */
    bool addAbove(const QUuid &pluginId, const QUuid &objectId, const QString &role, const QUuid &lowerId,
        const QVariantMap &parameters = QVariantMap());
    //! Makes an instance without a lower element.
    bool addLonelyDevice(const QUuid &pluginId, const QUuid &objectId);
    /*!
     * Makes an instance \a objectId of \a pluginId above the elements \a lowers
     * (role → object id, such as {"device": a device of this bench}), with
     * the element's \a parameters; true once it counts as connected.
     */
    bool addUpper(const QUuid &pluginId, const QUuid &objectId, const QVariantMap &lowers,
        const QVariantMap &parameters = QVariantMap());

    //! Sends \a command to \a objectId as a tool does; the exchange fills in as replies come.
    QSharedPointer<Exchange> send(
        const QUuid &objectId, const QString &command, const QVariantMap &parameters, int timeoutMs = -1);
    //! The first reply of a one-shot instruction; empty when none came.
    QVariantMap ask(const QUuid &objectId, const QString &command, const QVariantMap &parameters);
    //! Stops a recurrent instruction, as a tool does with its stop command; an order already finished is left alone.
    void stop(const QSharedPointer<Exchange> &exchange);
    //! Stops a recurrent instruction and runs the event loop until its order's last reply ("orderFinished") is in.
    bool stopAndWait(const QSharedPointer<Exchange> &exchange, int timeoutMs = c_eventuallyMs);
    //! Runs the event loop until \a exchange holds \a count replies.
    bool waitForReplies(const QSharedPointer<Exchange> &exchange, int count, int timeoutMs = c_eventuallyMs) const;

private:
    bool init(const QUuid &objectId, const QVariantMap &lowers, const QVariantMap &parameters);
    bool placeOnDriver(const QUuid &pluginId, const QUuid &objectId, const QUuid &driverId, const QVariantMap &parameters);

    QTemporaryDir m_root;
    ManagerBench m_bench;
    QHash<QUuid, ScriptedDriver *> m_drivers;
    //! The driver instance below each device.
    QHash<QUuid, QUuid> m_driverIds;
    QObject m_context;
    QSharedPointer<DMessenger> m_messenger;
    DInstructionRunner *m_runner = nullptr;
    QList<QUuid> m_instances;
    QList<QSharedPointer<Exchange>> m_connections;
};

} // namespace StationTest
