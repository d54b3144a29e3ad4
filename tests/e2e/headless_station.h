#pragma once

#include "quendo_station_files.h"
#include "run_database.h"

#include <instruction_sender.h>
#include <sequencer_bench.h>

#include <QList>
#include <QObject>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

class Sequencer;
class Workspace;

namespace StationTest {

/*!
 * A whole station without its user interface: temporary station folders,
 * the start-up settings (the pre-configuration, read from the process's
 * XDG folders, which the test runner makes temporary; storage in the
 * station folder), the real plug-in manager loading the built plug-ins, an
 * elements.json with a Modbus TCP driver, a Quendo device on it and a
 * Quendo screwdriver "T1" on the device, the station's Workspace that
 * builds, initialises, connects and "init"s one instance per element from
 * that file, and the sequencer made as the application makes it.
 *
 * Any other tool on its device and driver comes in the same way through
 * addChain(), with its own plug-ins (loadPlugins(chain.pluginTargets)).
 *
 * Make one per test program, in initTestCase(): the plug-in manager and
 * its plug-ins live as long as the program.
 */
class HeadlessStation
{
public:
    static inline const QUuid &c_driverPluginId = QuendoStation::c_driverPluginId;
    static inline const QUuid &c_devicePluginId = QuendoStation::c_devicePluginId;
    static inline const QUuid &c_toolPluginId = QuendoStation::c_toolPluginId;
    static inline const QUuid &c_stepPluginId = QuendoStation::c_stepPluginId;
    static inline const QString &c_toolName = QuendoStation::c_toolName;

    //! One tightening action of a sequence: its program, and its retries with their program.
    using Action = QuendoStation::TighteningAction;

    HeadlessStation();
    ~HeadlessStation();
    HeadlessStation(const HeadlessStation &) = delete;
    HeadlessStation &operator=(const HeadlessStation &) = delete;

    /*!
     * Loads the driver, device and tool plug-ins and the tightening step;
     * false when one is missing or was refused.
     */
    bool loadPlugins();
    //! Loads the plug-ins built by \a targets ("plgn_driver_modbus" …) instead.
    bool loadPlugins(const QStringList &targets);

    /*!
     * Writes elements.json with the chain driver → device → tool for the
     * controller on 127.0.0.1:\a port and the device configuration
     * \a device, and lets a new workspace load it; true once the workspace
     * reported the station ready (sigInitToolsDone(true)) after the tool's
     * "init", with the three instances connected. Once per station.
     */
    bool addQuendoScrewdriver(quint16 port, const QVariantMap &device);

    /*!
     * Writes elements.json with \a chain (driver → device → tool) and lets a
     * new workspace load it; true once the workspace reported the station
     * ready after the tool's "init", with the three instances connected.
     * Sequences saved afterwards run on the chain's tool. Once per station.
     */
    bool addChain(const ToolChain &chain);
    /*!
     * Lets a new workspace load the element file as it stands (one written
     * by the workplace editor, say), whose chain is the driver \a driver →
     * device \a device → tool \a tool named \a toolName, of the plug-in
     * \a toolPluginId; true once the workspace reported the station ready
     * after the tool's "init", with the three instances connected. Once per
     * station, instead of addChain().
     */
    bool startOnElementsFile(const QUuid &driver, const QUuid &device, const QUuid &tool, const QString &toolName,
        const QUuid &toolPluginId);

    /*!
     * Like addChain(), with the chains of \a guidance beside \a chain, each
     * tool on its own device and driver; true once the workspace reported
     * the station ready after every tool came up and had its "init", with
     * every instance connected. Sequences saved with
     * saveGuidedTighteningSequence() give the guidance tools their roles in
     * the step. Once per station.
     */
    bool addChains(const ToolChain &chain, const QList<GuidanceTool> &guidance);
    //! The ids of the guidance chain of \a role, null ones when there is none.
    ChainIds guidanceIds(const QString &role) const;

    /*!
     * Asks the workspace to connect the device again after its link went
     * down, as the operator's reconnect button does (a chain that came back
     * by itself is left alone); true once the chain is connected again and
     * the workspace reported the station ready after the tool's new "init".
     */
    bool reconnect();
    /*!
     * Waits until the workspace reported the tool's link down. The run hears
     * of a lost tool from the tool's record, the workspace through the
     * plug-in manager's report, which may come later: a reconnect() before
     * it would find the station still ready and leave the chain down.
     */
    bool waitUntilToolDown();

    /*!
     * Takes the chain down as the station does when it closes and unloads
     * its workspace: the workspace stops its connection attempts
     * (disconnectTools()), the chain reports itself disconnected, then the
     * workspace removes every element (unloadAll()). True once the plug-in
     * manager holds none of the chain's instances. The workspace stays, empty;
     * the destructor does the same.
     */
    bool unload();

    //! The workspace of the chain; null before addQuendoScrewdriver() or addChain().
    Workspace *workspace() const { return m_workspace.data(); }
    //! The element file the workspace loaded.
    QString elementsFilePath() const;

    /*!
     * Saves, through the station's sequence API, the sequence \a id /
     * \a name: link in → a tightening step with \a actions on the chain's
     * tool (T1 for the Quendo screwdriver) → link out,
     * with the run report template. Its base name, empty on failure.
     */
    QString saveTighteningSequence(const QString &id, const QString &name, const QList<Action> &actions);
    //! Like saveTighteningSequence(), with a "vision" step on the chain's camera tool.
    QString saveVisionSequence(const QString &id, const QString &name, const QList<Action> &actions);
    /*!
     * Like saveTighteningSequence(), the step's further \a roles given to
     * the guidance tools of addChains() (all of them when \a roles is empty).
     */
    QString saveGuidedTighteningSequence(
        const QString &id, const QString &name, const QList<GuidedAction> &actions, const QStringList &roles = {});

    /*!
     * Saves, through the station's sequence API, the sequence \a id /
     * \a name of \a steps in turn, each on the chain's tool it names (the
     * main one or a guidance one), their plug-ins given by \a stepPlugins
     * (step type → plug-in id); with the run report template and the tool
     * backup files \a toolBackups. Its base name, empty on failure.
     */
    QString saveStepsSequence(const QString &id, const QString &name, const QList<SequenceStep> &steps,
        const QMap<QString, QUuid> &stepPlugins, const QStringList &toolBackups = {});

    //! A new sequencer that listed the sequences folder.
    QSharedPointer<Sequencer> createSequencer();
    void destroySequencer(QSharedPointer<Sequencer> &sequencer) { m_bench.destroySequencer(sequencer); }
    /*!
     * Asks \a sequencer to launch the sequence \a id, \a version, \a name
     * for \a serial as the application does (validation first, then the
     * load); true once the run started.
     */
    bool launch(Sequencer &sequencer, const QString &id, int version, const QString &name, const QString &serial);
    /*!
     * What the production screen's action list shows of each action of the
     * last launched run that ended (its "displayInfo", which the action's
     * line shows under its name), in the order they ended.
     */
    QStringList actionInfos() const { return m_actionInfos; }

    /*!
     * The results database of the run of \a sequence for \a serial once it
     * is closed done ("…_O.sqlite") among the databases saved; empty when it
     * is not so named in time.
     */
    QString closedRunDatabase(const QString &serial, const QString &sequence);
    //! The CSV file the run of the results database \a database gets at its end, beside the databases saved.
    QString csvOf(const QString &database);
    //! The PDF report the run of the results database \a database gets at its end.
    QString reportOf(const QString &database);
    /*!
     * The texts the first tightening of the closed run \a database left in
     * its database, CSV file and report (tighteningTrail()), once the CSV
     * file and the report are there.
     */
    TighteningTrail trailOf(const QString &database);

    SequencerBench &bench() { return m_bench; }
    QUuid driverId() const { return m_driverId; }
    QUuid deviceId() const { return m_deviceId; }
    QUuid toolId() const { return m_toolId; }

    //! Sends \a command to the tool directly, as the workspace does.
    QSharedPointer<Exchange> sendToTool(const QString &command, const QVariantMap &parameters = {},
        bool recurrent = false, int timeoutMs = 5000);
    qulonglong stopAtTool(const Exchange &exchange) { return m_toolSender.stop(exchange); }
    //! Sends \a command to the device directly.
    QSharedPointer<Exchange> sendToDevice(const QString &command, const QVariantMap &parameters = {},
        int timeoutMs = 5000)
    {
        return m_deviceSender.send(command, parameters, false, timeoutMs);
    }
    //! Sends \a command to the Modbus driver directly, as its device does.
    QSharedPointer<Exchange> sendToDriver(const QString &command, const QVariantMap &parameters = {},
        int timeoutMs = 5000)
    {
        return m_driverSender.send(command, parameters, false, timeoutMs);
    }

private:
    void followActionInfos(Sequencer &sequencer);
    //! Starts the workspace on the element file and waits for the chain; false when it did not come up.
    bool start();
    //! Follows the workspace's reports into m_ready and m_initFailed.
    void followReadiness();
    enum class Readiness {
        Station, //!< the workspace reported the whole station ready
        Chain, //!< the chain's own instances answered the "init" of their connection
    };
    //! Waits until the chain's instances are connected and initialised, and \a readiness; false when it failed.
    bool waitUntilReady(Readiness readiness = Readiness::Station);

    SequencerBench m_bench;
    InstructionSender m_driverSender;
    InstructionSender m_deviceSender;
    InstructionSender m_toolSender;
    QUuid m_driverId;
    QUuid m_deviceId;
    QUuid m_toolId;
    QString m_toolName;
    QUuid m_toolPluginId;
    QScopedPointer<Workspace> m_workspace;
    //! The tool's last connection report was "connected".
    bool m_toolUp = false;
    //! The workspace reported the station ready since the tool came up.
    bool m_ready = false;
    //! The workspace's initialisation of the instances failed.
    bool m_initFailed = false;
    //! The tools beside the main one, and their chains' ids.
    QList<GuidanceTool> m_guidance;
    QList<ChainIds> m_guidanceIds;
    QStringList m_actionInfos;
    //! The context of the connections that follow the running steps.
    QObject m_infoContext;
};

} // namespace StationTest
