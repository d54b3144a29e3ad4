#pragma once

#include <manager_bench.h>
#include <test_support/succeeding_commands.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>

class DBeConfiguration;
class DMessenger;

namespace StationTest {

/*!
 * The workspace's world without the workspace: a temporary station, the
 * start-up settings, the real plug-in manager on its thread with the
 * workspace test plug-ins loaded, the main configuration they share, and
 * the test's hold on the instances (what they do, what they recorded, and
 * steering of the live ones over the bus).
 *
 * \code
 * WorkspaceBench bench;                       // one per test program
 * QVERIFY(bench.loadPlugins());
 * const QUuid device = QUuid::createUuid();   // fresh ids in every test function
 * bench.setBehaviour(device.toString(), { { "connect", "refused" } });
 * Workspace workspace(nullptr, bench.mainConfig());
 * workspace.initialize(bench.writeElementsFile(elements));
 * QVERIFY(bench.waitForRecord([&](const QVariantMap &r) {
 *     return r.value("event") == "instruction" && r.value("name") == "connect"; }));
 * \endcode
 *
 * What an instance does is its behaviour (see PTestWorkspaceElement): the
 * element's own "testBehaviour" member, else setBehaviour() by object id,
 * plug-in id or "*". It is read when the instance is built.
 *
 * Make one bench per test program: the manager and the plug-ins live as
 * long as the program, and instances of earlier test functions may still
 * exist.
 */
class WorkspaceBench
{
public:
    //! The plug-ins of the bench's own ids: a driver, a device and a tool (tool type 6).
    static const QUuid c_driverPluginId;
    static const QUuid c_devicePluginId;
    static const QUuid c_toolPluginId;
    //! The variants that carry the ids of station plug-ins the workspace treats apart.
    static const QUuid c_gpioDevicePluginId;
    static const QUuid c_gpioToolPluginId;
    static const QUuid c_nutrunnerPluginId;
    static const QUuid c_riveterPluginId;
    static const QUuid c_positioningPluginId;
    static const QUuid c_artPluginId;
    //! The root workplace element of every element file, and its plug-in.
    static const QUuid c_workplaceId;
    static const QUuid c_workplacePluginId;
    //! The empty end element that closes a chain of links.
    static const QUuid c_endPluginId;

    WorkspaceBench();
    ~WorkspaceBench();
    WorkspaceBench(const WorkspaceBench &) = delete;
    WorkspaceBench &operator=(const WorkspaceBench &) = delete;

    /*!
     * Copies the workspace test plug-ins into the station and has the real
     * manager load them with mainConfig(); joins the bus for steering.
     * True when every plug-in was accepted and the bench is on the bus.
     */
    bool loadPlugins();
    //! loadPlugins() with the further workspace test plug-ins \a extraTargets ("plgn_test_ws_serial_driver", …).
    bool loadPlugins(const QStringList &extraTargets);

    //! The main configuration the plug-ins got; give it to the workspace.
    QSharedPointer<QJsonObject> mainConfig() const { return m_mainConfig; }
    /*!
     * The station's configuration object (DBeConfiguration::getInstance()),
     * made over the temporary station on the first call and deleted with the
     * bench.
     */
    DBeConfiguration *configuration();
    ManagerBench &manager() { return m_manager; }
    QString rootPath() const { return m_station.path(); }
    QString configurationPath() const;

    // Element files ---------------------------------------------------------

    //! One element of elements.json; \a behaviour, when given, is its "testBehaviour".
    static QJsonObject element(const QUuid &objectId, const QUuid &pluginId, const QString &name,
                               const QString &reference = {}, const QJsonArray &links = {},
                               const QJsonObject &behaviour = {});
    //! A link to the element \a objectId, with \a channels when given.
    static QJsonObject link(const QUuid &objectId, const QJsonArray &channels = {});
    /*!
     * Writes \a elements (object id text → element) as the station's
     * elements.json, {"elements": …}, whole; returns its path, empty on failure.
     */
    QString writeElementsFile(const QJsonObject &elements);
    QString elementsFilePath() const;

    // Behaviours ------------------------------------------------------------

    //! From now on, instances built for \a key (object id, plug-in id or "*") behave as \a behaviour.
    void setBehaviour(const QString &key, const QJsonObject &behaviour);
    void clearBehaviours();

    // Records ---------------------------------------------------------------

    //! The records of \a event (every event when empty) of \a objectId (every instance when null), in order.
    QList<QVariantMap> records(const QString &event = {}, const QUuid &objectId = {}) const;
    //! Runs the event loop until a record matches \a predicate.
    bool waitForRecord(const std::function<bool(const QVariantMap &)> &predicate, int timeoutMs = c_eventuallyMs);
    void clearRecords();

    // Steering live instances ---------------------------------------------

    //! The instance reports its connection as \a connected through the manager; a device's tools follow.
    void setConnected(const QUuid &objectId, bool connected);
    //! A further reply \a data on the instance's newest open order of \a instruction.
    void reply(const QUuid &objectId, const QString &instruction, const QVariantMap &data);
    //! Ends the instance's newest open order of \a instruction with an error, as a time-out would.
    void endWithError(const QUuid &objectId, const QString &instruction);

private:
    bool joinBus();
    void steer(const QUuid &objectId, const QString &code, const QVariantMap &data);

    TemporaryStation m_station;
    //! The configuration sets the time zone with timedatectl: a fake keeps this machine's.
    std::unique_ptr<SucceedingCommands> m_succeedingCommands;
    //! Whether configuration() made the configuration, which then goes with the bench.
    bool m_ownsConfiguration = false;
    QSharedPointer<QJsonObject> m_mainConfig;
    ManagerBench m_manager;
    QObject m_context;
    QSharedPointer<DMessenger> m_messenger;
    QJsonObject m_behaviours;
};

} // namespace StationTest
