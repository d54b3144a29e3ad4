/*
 * Runs a station's workspace, plug-ins and sequencer inside a test, without a window. addChains()
 * writes the element file and startOnElementsFile() takes an existing one; both record the main
 * chain's ids and then call start(), which builds the workspace and waits for its instances.
 * Workspace signals set m_toolUp, m_ready and m_initFailed, and the waiting methods poll these
 * together with the state of the plug-in manager's elements. Sequences are saved for the tool
 * recorded at that point, launched through a sequencer, and their results looked up by file name.
 * Plug-ins are loaded before a chain is added, and unload() takes the chain down again.
 */
#include "headless_station.h"
#include "quendo_station_files.h"

#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/plugin_files.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>

namespace StationTest {

HeadlessStation::HeadlessStation()
{
    // The start-up settings as the program builds them, its storage kept in the station folder.
    PreConfiguration::overrideDataStorageRootPath(QDir(m_bench.rootPath()).filePath(QStringLiteral("storage")));
    PreConfiguration::init(QCoreApplication::instance());
}

HeadlessStation::~HeadlessStation()
{
    unload();
    // The workspace's handlers use members declared after m_workspace, such as m_guidanceIds,
    // which would otherwise be destroyed before it. Resetting it here ends those connections while
    // the members still exist.
    m_workspace.reset();
}

// May be called again, as the destructor does after a test's own call: once the manager returns no
// element for the three ids, built is empty and both conditions below hold trivially.
bool HeadlessStation::unload()
{
    m_toolSender.leaveBus();
    m_deviceSender.leaveBus();
    m_driverSender.leaveBus();
    if (!m_workspace)
        return true;
    DPluginsManager *manager = m_bench.manager().manager();
    QSet<QUuid> built;
    // Only elements that exist are collected. An id that was never built would never be reported
    // deleted, and the second wait would run to its timeout.
    for (const QUuid &objectId : { m_toolId, m_deviceId, m_driverId }) {
        if (!objectId.isNull() && manager->getElement(objectId))
            built.insert(objectId);
    }
    const auto chainDown = [&] {
        for (const QUuid &objectId : qAsConst(built)) {
            const pDElement element = manager->getElement(objectId);
            // An element the manager no longer holds counts as down.
            if (element && element->isConnected())
                return false;
        }
        return true;
    };
    // The instances are gone once the plug-in factory deleted them, not when the manager forgot them.
    QSet<QUuid> deleted;
    // Declared after deleted, so it is destroyed first: the connection ends before the set its
    // handler writes to goes away. It is made before the teardown starts, so that no deletion
    // report is missed.
    QObject context;
    QObject::connect(manager, &DPluginsManager::sigPluginInstanceDeleted, &context,
        [&deleted](const QUuid &objectId) { deleted.insert(objectId); }, Qt::QueuedConnection);

    // Closing: the device's link is given up, and its tool follows it down.
    m_workspace->disconnectTools();
    // The result is kept rather than returned at once, so the elements are unloaded even when the
    // chain did not go down in time.
    const bool down = waitUntil(chainDown, c_eventuallyMs);
    // Unloading: every element goes, and with it every instance.
    m_workspace->unloadAll();
    const bool removed = waitUntil([&] { return deleted.contains(built); }, c_eventuallyMs);
    if (!down || !removed)
        qWarning() << "HeadlessStation: the chain" << (down ? "was not removed" : "did not go down");
    return down && removed;
}

bool HeadlessStation::loadPlugins()
{
    return loadPlugins(QuendoStation::pluginTargets());
}

bool HeadlessStation::loadPlugins(const QStringList &targets)
{
    return m_bench.isValid() && m_bench.loadPlugins(StationTest::pluginFiles(targets));
}

QString HeadlessStation::elementsFilePath() const
{
    return PreConfiguration::elementsConfigFilePath(m_bench.configurationPath());
}

bool HeadlessStation::addQuendoScrewdriver(quint16 port, const QVariantMap &device)
{
    return addChain(QuendoStation::chain(port, device));
}

bool HeadlessStation::addChain(const ToolChain &chain)
{
    return addChains(chain, {});
}

bool HeadlessStation::addChains(const ToolChain &chain, const QList<GuidanceTool> &guidance)
{
    // unload() leaves the workspace object in place, so a station takes no second chain even after
    // it.
    if (m_workspace)
        return false;
    const ChainIds ids = ChainIds::create();
    m_driverId = ids.driver;
    m_deviceId = ids.device;
    m_toolId = ids.tool;
    m_toolName = chain.tool.name;
    m_toolPluginId = chain.tool.pluginId;
    m_guidance = guidance;
    // The two lists run in parallel, main chain first: with two guidance tools they hold three
    // entries, and guidance tool i sits at i + 1. m_guidanceIds has no entry for the main chain,
    // so its index i matches m_guidance directly.
    QList<ChainIds> allIds { ids };
    QList<ToolChain> chains { chain };
    for (const GuidanceTool &tool : guidance) {
        m_guidanceIds.append(ChainIds::create());
        allIds.append(m_guidanceIds.last());
        chains.append(tool.chain);
    }
    if (!writeChainsElementsFile(elementsFilePath(), allIds, chains))
        return false;
    return start();
}

bool HeadlessStation::startOnElementsFile(
    const QUuid &driver, const QUuid &device, const QUuid &tool, const QString &toolName, const QUuid &toolPluginId)
{
    if (m_workspace)
        return false;
    // No guidance tools are recorded on this path, so start() has only these three instances to
    // wait for.
    m_driverId = driver;
    m_deviceId = device;
    m_toolId = tool;
    m_toolName = toolName;
    m_toolPluginId = toolPluginId;
    return start();
}

bool HeadlessStation::start()
{
    // The station's own start: the workspace over the system configuration, given the element file.
    m_workspace.reset(new Workspace(nullptr, m_bench.configuration()));
    // The handlers are connected before initialize(), so reports sent while it runs are seen as
    // well.
    followReadiness();
    // A guidance tool that comes up has its own "init" still to answer.
    QObject::connect(m_workspace.data(), &Workspace::sigDeviceConnectionChanged, m_workspace.data(),
        [this](const QUuid &objectId, bool) {
            // Going up or down, a guidance tool withdraws the ready state, and the next
            // sigInitToolsDone(true) with the main tool up restores it.
            for (const ChainIds &guidanceIds : qAsConst(m_guidanceIds)) {
                if (guidanceIds.tool == objectId)
                    m_ready = false;
            }
        });
    // This first wait covers the main chain. A guidance tool may still come up after it and clear
    // m_ready, which is why the wait further down asks for m_ready again.
    if (!m_workspace->initialize(elementsFilePath()) || !waitUntilReady())
        return false;
    DPluginsManager *manager = m_bench.manager().manager();
    // The guidance elements not connected yet, by name.
    const auto guidanceDown = [&] {
        QStringList down;
        for (int chain = 0; chain < m_guidanceIds.size(); ++chain) {
            const ChainIds &guidanceIds = m_guidanceIds.at(chain);
            // A driver that is its own device (the board's GPIO) has no device element.
            const bool ownDevice = m_guidance.at(chain).chain.device.pluginId.isNull();
            for (const QUuid &objectId : { guidanceIds.driver, guidanceIds.device, guidanceIds.tool }) {
                // The manager has no element under this id, so checking it would keep the chain
                // down for good.
                if (ownDevice && objectId == guidanceIds.device)
                    continue;
                const pDElement element = manager->getElement(objectId);
                if (!element || !element->isConnected())
                    down.append(element ? element->objectName() : objectId.toString());
            }
        }
        return down;
    };
    // A failed initialisation ends the wait early instead of using up the timeout. The wait then
    // returns true as well, so m_initFailed has to be tested once more.
    if (!waitUntil([&] { return m_initFailed || (m_ready && guidanceDown().isEmpty()); }, c_eventuallyMs)
        || m_initFailed) {
        qWarning() << "HeadlessStation: the workspace did not bring the guidance chains up;"
                   << (m_initFailed ? QStringLiteral("the initialisation of the instances failed")
                           : m_ready ? QStringLiteral("not connected: ") + guidanceDown().join(QStringLiteral(", "))
                                     : QStringLiteral("the station is not ready"));
        return false;
    }
    // The senders join under the instances' ids once everything is connected; unload() makes them
    // leave before it touches the chain. The first refusal stops the rest and fails the start.
    return m_deviceSender.joinBus(m_deviceId) && m_driverSender.joinBus(m_driverId) && m_toolSender.joinBus(m_toolId);
}

ChainIds HeadlessStation::guidanceIds(const QString &role) const
{
    for (int i = 0; i < m_guidance.size(); ++i) {
        // The first tool with the role wins when several share it.
        if (m_guidance.at(i).role == role)
            return m_guidanceIds.value(i);
    }
    return {};
}

bool HeadlessStation::reconnect()
{
    if (!m_workspace)
        return false;
    // What the reconnect button does: connect the tool's device again. A device that is
    // up already is left alone, as the button then only refreshes its list.
    if (!m_ready)
        m_workspace->connectDevice(m_toolId);
    // Only the chain is asked for: m_ready could stay false because of another instance's
    // unanswered "init", although the tool is back.
    return waitUntilReady(Readiness::Chain);
}

bool HeadlessStation::waitUntilToolDown()
{
    // m_toolUp changes only in the workspace's connection report, so this follows what the
    // workspace has been told, not the element's own state. It is false from the start, so the
    // condition also holds before the tool first came up.
    return waitUntil([this] { return !m_toolUp; }, c_eventuallyMs);
}

void HeadlessStation::followReadiness()
{
    // The workspace sends "init" to each instance on its connection report, and says the
    // station is ready each time no "init" is left unanswered: only a report after the
    // tool came up covers the tool's own "init".
    QObject::connect(m_workspace.data(), &Workspace::sigDeviceConnectionChanged, m_workspace.data(),
        [this](const QUuid &objectId, bool connected) {
            if (objectId != m_toolId)
                return;
            // A report in either direction clears m_ready. Tool up gives true and false, the next
            // sigInitToolsDone(true) sets m_ready, and tool down clears both. While the tool is
            // down, a sigInitToolsDone(true) is ignored.
            m_toolUp = connected;
            m_ready = false;
        });
    QObject::connect(m_workspace.data(), &Workspace::sigInitToolsDone, m_workspace.data(), [this](bool doneOk) {
        if (doneOk && m_toolUp)
            m_ready = true;
    });
    // A failure sticks: a later success does not clear it, and each later waitUntilReady() returns
    // false.
    QObject::connect(m_workspace.data(), &Workspace::sigInitPluginsDone, m_workspace.data(),
        [this](bool doneOk) { m_initFailed = m_initFailed || !doneOk; });
    // Which instance refused its initialisation, for the failure's message.
    QObject::connect(m_bench.manager().manager(), &DPluginsManager::sigInstanceInitDone, m_workspace.data(),
        [this](const QUuid &objectId, bool doneOk) {
            if (doneOk)
                return;
            // An instance outside the main chain, such as a guidance tool, is named by its id.
            const QString role = objectId == m_driverId ? QStringLiteral("driver")
                : objectId == m_deviceId                ? QStringLiteral("device")
                : objectId == m_toolId                  ? QStringLiteral("tool")
                                                        : objectId.toString();
            qWarning() << "HeadlessStation: the" << role << "refused its initialisation";
        }, Qt::QueuedConnection);
}

bool HeadlessStation::waitUntilReady(Readiness readiness)
{
    DPluginsManager *manager = m_bench.manager().manager();
    // The chain is ready once each of its instances is connected and has
    // answered the "init" of that connection. The workspace's own readiness
    // report waits as well for every other instance that came up meanwhile
    // (the step of a run that is over, whose "init" may never be answered),
    // which says nothing of the tool.
    const auto chainReady = [&] {
        // Guidance chains are not looked at here; start() checks those itself.
        for (const QUuid &objectId : { m_driverId, m_deviceId, m_toolId }) {
            const pDElement element = manager->getElement(objectId);
            if (!element || !element->isConnected() || !element->isInitDone())
                return false;
        }
        return true;
    };
    // Readiness::Station asks for the workspace's report on top of the chain's own state, never
    // instead of it.
    const auto ready = [&] { return chainReady() && (readiness == Readiness::Chain || m_ready); };
    if (!waitUntil([&] { return m_initFailed || ready(); }, c_eventuallyMs) || m_initFailed) {
        qWarning() << "HeadlessStation: the workspace did not bring the chain up;"
                   << (m_initFailed ? "the initialisation of the instances failed" : "the station is not ready");
        return false;
    }
    return true;
}

QString HeadlessStation::saveTighteningSequence(const QString &id, const QString &name, const QList<Action> &actions)
{
    // The tool's name and plug-in id are those recorded when the chain was added, so a chain has
    // to be there before a sequence is saved. The other save methods rely on the same two values.
    return StationTest::saveTighteningSequence(
        m_bench.sequencesPath(), m_bench.templatesPath(), id, name, actions, m_toolName, m_toolPluginId);
}

QString HeadlessStation::saveVisionSequence(const QString &id, const QString &name, const QList<Action> &actions)
{
    return StationTest::saveVisionSequence(
        m_bench.sequencesPath(), m_bench.templatesPath(), id, name, actions, m_toolName, m_toolPluginId);
}

QString HeadlessStation::saveGuidedTighteningSequence(
    const QString &id, const QString &name, const QList<GuidedAction> &actions, const QStringList &roles)
{
    QList<GuidanceTool> guidance;
    for (const GuidanceTool &tool : qAsConst(m_guidance)) {
        // The result keeps the order of m_guidance, not that of roles, and a role no tool has is
        // passed over without a message. With tools for roles A and B, {B} gives B alone and an
        // empty list gives both.
        if (roles.isEmpty() || roles.contains(tool.role))
            guidance.append(tool);
    }
    return StationTest::saveGuidedTighteningSequence(m_bench.sequencesPath(), m_bench.templatesPath(), id, name,
        actions, m_toolName, m_toolPluginId, guidance);
}

QString HeadlessStation::saveStepsSequence(const QString &id, const QString &name, const QList<SequenceStep> &steps,
    const QMap<QString, QUuid> &stepPlugins, const QStringList &toolBackups)
{
    // Keyed by tool name, so names must differ between the chains: a guidance tool named like the
    // main one would replace its entry.
    QMap<QString, QUuid> toolPlugins { { m_toolName, m_toolPluginId } };
    for (const GuidanceTool &tool : qAsConst(m_guidance))
        toolPlugins.insert(tool.chain.tool.name, tool.chain.tool.pluginId);
    return StationTest::saveStepsSequence(
        m_bench.sequencesPath(), m_bench.templatesPath(), id, name, steps, stepPlugins, toolPlugins, toolBackups);
}

QSharedPointer<Sequencer> HeadlessStation::createSequencer()
{
    QSharedPointer<Sequencer> sequencer = m_bench.createSequencer();
    // A sequencer that could not list the sequences is dropped, so the caller gets either a usable
    // one or null.
    if (sequencer && !m_bench.listSequences(*sequencer))
        sequencer.reset();
    return sequencer;
}

bool HeadlessStation::launch(
    Sequencer &sequencer, const QString &id, int version, const QString &name, const QString &serial)
{
    // Both spies exist before the request, so an answer given during the call itself is caught.
    QSignalSpy valid(&sequencer, &Sequencer::sigSequenceLaunchValid);
    QSignalSpy invalid(&sequencer, &Sequencer::sigSequenceLaunchInvalid);
    sequencer.sltRequestSequenceLaunch(id, QString::number(version), name, serial, QString(),
        SequenceLaunchValidation::CeStart, QStringLiteral("e2e"));
    // The wait ends on either answer, so valid is checked again to tell acceptance from refusal.
    // On a timeout both spies are empty and the message comes from a default-constructed
    // validation.
    if (!waitUntil([&] { return !valid.isEmpty() || !invalid.isEmpty(); }, c_eventuallyMs) || valid.isEmpty()) {
        const SequenceLaunchValidation refusal
            = invalid.isEmpty() ? SequenceLaunchValidation() : invalid.first().at(1).value<SequenceLaunchValidation>();
        qWarning() << "HeadlessStation: the launch of" << id << "was refused:" << refusal.errorMessage();
        return false;
    }
    const SequenceLaunchValidation validation = valid.first().at(1).value<SequenceLaunchValidation>();
    bool found = false;
    // Cleared before the load, so that a "SequenceStarted" or an action text left by an earlier
    // run is not taken for this one's.
    m_bench.clearCommands();
    m_actionInfos.clear();
    if (!sequencer.loadSequence(validation.resolvedBaseName(), serial, -1, {}, false, false, found))
        return false;
    // The steps can be followed only once loadSequence() has made the sequence current.
    followActionInfos(sequencer);
    return m_bench.resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted"), 1, c_eventuallyMs);
}

void HeadlessStation::followActionInfos(Sequencer &sequencer)
{
    DGuiSequence *sequence = sequencer.currentSequence();
    if (!sequence)
        return;
    for (const QSharedPointer<DGuiStep> &step : qAsConst(sequence->steps()->m_items)) {
        if (!step)
            continue;
        // After the action's own handler, which wrote what its line shows.
        QPointer<DGuiStep> watched = step.data();
        // Qt calls slots in the order they were connected, so connecting after the load lets
        // handlers made during it run first. m_infoContext is declared after m_actionInfos and
        // destroyed before it, which ends these connections while the list still exists.
        QObject::connect(step.data(), &DGuiStep::sigStopAction, &m_infoContext,
            [this, watched](int index, bool, bool, const QString &) {
                if (!watched)
                    return;
                // An index outside the list gives a null pointer, and nothing is recorded.
                const QSharedPointer<DGuiAction> action = watched->getActions()->m_items.value(index);
                if (action)
                    m_actionInfos.append(action->getDisplayInfo());
            });
    }
}

QString HeadlessStation::closedRunDatabase(const QString &serial, const QString &sequence)
{
    QString database;
    const bool closed = waitUntil([&] {
        // Searched anew on each try, because the status letter is part of the file name. A run
        // found under another ending keeps the wait going, and on a timeout that name is discarded
        // for an empty string.
        database = findRunDatabase({ m_bench.resultsSavePath() }, serial, sequence);
        return database.endsWith(QLatin1String("_O.sqlite"));
    });
    return closed ? database : QString();
}

QString HeadlessStation::csvOf(const QString &database)
{
    // completeBaseName() strips only the last suffix, so "run1_O.sqlite" becomes "run1_O.csv",
    // status letter included.
    return QDir(m_bench.resultsSavePath()).filePath(QFileInfo(database).completeBaseName() + QStringLiteral(".csv"));
}

QString HeadlessStation::reportOf(const QString &database)
{
    // The report's name has no status letter.
    const QString base = QFileInfo(database).completeBaseName();
    // "run1_O" is cut at its last underscore, which gives "run1.pdf". Underscores earlier in the
    // name are kept.
    return QDir(m_bench.reportsSavePath())
        .filePath(base.left(base.lastIndexOf(QLatin1Char('_'))) + QStringLiteral(".pdf"));
}

TighteningTrail HeadlessStation::trailOf(const QString &database)
{
    const QString csv = csvOf(database);
    const QString report = reportOf(database);
    // A size above zero rules out a missing file and one created but not yet written. A timeout
    // only warns: the trail is still read, so the caller gets whatever the run did leave.
    if (!waitUntil([&] { return QFileInfo(csv).size() > 0 && QFileInfo(report).size() > 0; }, c_eventuallyMs))
        qWarning().noquote() << "HeadlessStation: no CSV file" << csv << "or report" << report;
    return tighteningTrail(database, csv, report);
}

QSharedPointer<Exchange> HeadlessStation::sendToTool(
    const QString &command, const QVariantMap &parameters, bool recurrent, int timeoutMs)
{
    // Goes out through the sender that joined at the end of start(), so the chain has to be up
    // first.
    return m_toolSender.send(command, parameters, recurrent, timeoutMs);
}

} // namespace StationTest
