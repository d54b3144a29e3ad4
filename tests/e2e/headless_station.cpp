#include "headless_station.h"

#include <d_plugins_manager.h>
#include <d_utilities_files.h>
#include <graph.h>
#include <lib_sequencer.h>
#include <node_info.h>
#include <plugin_files.h>
#include <pre_configuration_management.h>
#include <sequence.h>
#include <tightening_action_data.h>
#include <wait_helpers.h>
#include <workspace/workspace.h>
#include <workspace_properties.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QSignalSpy>

namespace StationTest {

const QUuid HeadlessStation::c_driverPluginId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid HeadlessStation::c_devicePluginId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid HeadlessStation::c_toolPluginId(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}"));
const QUuid HeadlessStation::c_stepPluginId(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));
const QString HeadlessStation::c_toolName = QStringLiteral("T1");

namespace {

const QString c_elements = QStringLiteral("elements");
const QString c_objId = QStringLiteral("objId");
const QString c_links = QStringLiteral("links");

//! One element of the element file: its identity, its links to the elements below it, and \a settings.
QJsonObject elementEntry(const QUuid &objectId, const QUuid &pluginId, const QString &name,
    const QList<QUuid> &lowers, const QVariantMap &settings = {})
{
    QJsonObject entry = QJsonObject::fromVariantMap(settings);
    QJsonArray links;
    for (const QUuid &lower : lowers)
        links.append(QJsonObject { { c_objId, lower.toString() } });
    entry.insert(c_objId, objectId.toString());
    entry.insert(QStringLiteral("plgId"), pluginId.toString());
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("reference"), QString());
    entry.insert(QStringLiteral("opType"), QString());
    entry.insert(QStringLiteral("opRev"), QString());
    entry.insert(c_links, links);
    return entry;
}

/*!
 * \a settings with its "channels" as the element file holds them: a list of
 * channels, each with its "id", in place of a map by id.
 */
QVariantMap withChannelList(QVariantMap settings)
{
    const QString channelsKey = QStringLiteral("channels");
    if (settings.value(channelsKey).userType() != QMetaType::QVariantMap)
        return settings;
    const QVariantMap byId = settings.value(channelsKey).toMap();
    QVariantList channels;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        QVariantMap channel = it.value().toMap();
        channel.insert(QStringLiteral("id"), it.key());
        channels.append(channel);
    }
    settings.insert(channelsKey, channels);
    return settings;
}

} // namespace

HeadlessStation::HeadlessStation()
{
    // The start-up settings as the program builds them, its storage kept in the station folder.
    PreConfiguration::overrideDataStorageRootPath(QDir(m_bench.rootPath()).filePath(QStringLiteral("storage")));
    PreConfiguration::init(QCoreApplication::instance());
}

HeadlessStation::~HeadlessStation()
{
    unload();
    m_workspace.reset();
}

bool HeadlessStation::unload()
{
    m_toolSender.leaveBus();
    m_deviceSender.leaveBus();
    m_driverSender.leaveBus();
    if (!m_workspace)
        return true;
    DPluginsManager *manager = m_bench.manager().manager();
    QSet<QUuid> built;
    for (const QUuid &objectId : { m_toolId, m_deviceId, m_driverId }) {
        if (!objectId.isNull() && manager->getElement(objectId))
            built.insert(objectId);
    }
    const auto chainDown = [&] {
        for (const QUuid &objectId : qAsConst(built)) {
            const pDElement element = manager->getElement(objectId);
            if (element && element->isConnected())
                return false;
        }
        return true;
    };
    // The instances are gone once the plug-in factory deleted them, not when the manager forgot them.
    QSet<QUuid> deleted;
    QObject context;
    QObject::connect(manager, &DPluginsManager::sigPluginInstanceDeleted, &context,
        [&deleted](const QUuid &objectId) { deleted.insert(objectId); }, Qt::QueuedConnection);

    // Closing: the device's link is given up, and its tool follows it down.
    m_workspace->disconnectTools();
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
    const QStringList files = StationTest::pluginFiles({ QStringLiteral("plgn_driver_modbus"),
        QStringLiteral("plgn_device_quendo"), QStringLiteral("plgn_tool_velmar_quendo"),
        QStringLiteral("plgn_step_tightening") });
    return m_bench.isValid() && m_bench.loadPlugins(files);
}

QString HeadlessStation::elementsFilePath() const
{
    return PreConfiguration::elementsConfigFilePath(m_bench.configurationPath());
}

bool HeadlessStation::addQuendoScrewdriver(quint16 port, const QVariantMap &device)
{
    if (m_workspace)
        return false;
    m_driverId = QUuid::createUuid();
    m_deviceId = QUuid::createUuid();
    m_toolId = QUuid::createUuid();
    if (!writeElementsFile(port, device))
        return false;

    // The station's own start: the workspace over the system configuration, given the element file.
    m_workspace.reset(new Workspace(nullptr, m_bench.configuration()));
    followReadiness();
    if (!m_workspace->initialize(elementsFilePath()) || !waitUntilReady())
        return false;
    return m_deviceSender.joinBus(m_deviceId) && m_driverSender.joinBus(m_driverId) && m_toolSender.joinBus(m_toolId);
}

bool HeadlessStation::reconnect()
{
    if (!m_workspace)
        return false;
    // What the reconnect button does: connect the tool's device again. A device that is
    // up already is left alone, as the button then only refreshes its list.
    if (!m_ready)
        m_workspace->connectDevice(m_toolId);
    return waitUntilReady();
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
            m_toolUp = connected;
            m_ready = false;
        });
    QObject::connect(m_workspace.data(), &Workspace::sigInitToolsDone, m_workspace.data(), [this](bool doneOk) {
        if (doneOk && m_toolUp)
            m_ready = true;
    });
    QObject::connect(m_workspace.data(), &Workspace::sigInitPluginsDone, m_workspace.data(),
        [this](bool doneOk) { m_initFailed = m_initFailed || !doneOk; });
    // Which instance refused its initialisation, for the failure's message.
    QObject::connect(m_bench.manager().manager(), &DPluginsManager::sigInstanceInitDone, m_workspace.data(),
        [this](const QUuid &objectId, bool doneOk) {
            if (doneOk)
                return;
            const QString role = objectId == m_driverId ? QStringLiteral("driver")
                : objectId == m_deviceId                ? QStringLiteral("device")
                : objectId == m_toolId                  ? QStringLiteral("tool")
                                                        : objectId.toString();
            qWarning() << "HeadlessStation: the" << role << "refused its initialisation";
        }, Qt::QueuedConnection);
}

bool HeadlessStation::waitUntilReady()
{
    DPluginsManager *manager = m_bench.manager().manager();
    const auto chainConnected = [&] {
        for (const QUuid &objectId : { m_driverId, m_deviceId, m_toolId }) {
            const pDElement element = manager->getElement(objectId);
            if (!element || !element->isConnected())
                return false;
        }
        return true;
    };
    if (!waitUntil([&] { return m_initFailed || (m_ready && chainConnected()); }, c_eventuallyMs) || m_initFailed) {
        qWarning() << "HeadlessStation: the workspace did not bring the chain up;"
                   << (m_initFailed ? "the initialisation of the instances failed" : "the station is not ready");
        return false;
    }
    return true;
}

bool HeadlessStation::writeElementsFile(quint16 port, const QVariantMap &device) const
{
    // Root → tool → device → driver, as the topology editor leaves them; each element's
    // own settings are what its instance reads from its section of the configuration.
    const QVariantMap driverSettings { { QStringLiteral("host"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("port"), port } };
    const QVariantMap toolSettings { { QStringLiteral("parameters"),
        QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("QS-0042") },
            { QStringLiteral("name"), c_toolName } } } };
    const QJsonObject elements {
        { Workspace::c_workspaceId.toString(),
            elementEntry(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Headless station"),
                { m_toolId, m_deviceId }) },
        { m_toolId.toString(), elementEntry(m_toolId, c_toolPluginId, c_toolName, { m_deviceId }, toolSettings) },
        { m_deviceId.toString(),
            elementEntry(m_deviceId, c_devicePluginId, QStringLiteral("Quendo1"), { m_driverId },
                withChannelList(device)) },
        { m_driverId.toString(),
            elementEntry(m_driverId, c_driverPluginId, QStringLiteral("Modbus1"), {}, driverSettings) },
    };
    QSaveFile file(elementsFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject { { c_elements, elements } }).toJson());
    return commitSaveFile(file);
}

QString HeadlessStation::saveTighteningSequence(const QString &id, const QString &name, const QList<Action> &actions)
{
    // The report template travels inside the sequence, as the editor packs it.
    const QString templateName = QStringLiteral("run_report.lrxml");
    const QString templateSource
        = QStringLiteral(STATION_SOURCE_DIR "/libraries/results_management/tests/data/") + templateName;
    const QString templates = m_bench.templatesPath();
    QFile::remove(QDir(templates).filePath(templateName));
    if (!QFile::copy(templateSource, QDir(templates).filePath(templateName)))
        return QString();

    Sequence sequence;
    sequence.newProject(m_bench.sequencesPath());
    if (!sequence.setId(id) || !sequence.setLabel(name))
        return QString();
    sequence.incrementMajorVersion();
    sequence.setStatus(QStringLiteral("V"));
    sequence.setReportTemplate(templateName);

    Graph graph(1000);
    QMap<std::string, NodeInfo *> nodes;
    const auto add = [&](const QString &nodeId, const QString &type, const QString &label) {
        auto *node = new NodeInfo(nodeId, type, label, &sequence, nullptr);
        nodes.insert(nodeId.toStdString(), node);
        graph.addVertex(nodeId.toUtf8());
        return node;
    };
    add(QStringLiteral("{in}"), QStringLiteral("link in"), QStringLiteral("start"));
    NodeInfo *step = add(QStringLiteral("{tightening}"), QStringLiteral("tightening"), QStringLiteral("Screwing"));
    add(QStringLiteral("{out}"), QStringLiteral("link out"), QStringLiteral("end"));
    step->setToolUsed(QStringLiteral("tools/tool"), c_toolName);
    for (int i = 0; i < actions.size(); ++i) {
        auto *action = qobject_cast<TighteningActionData *>(step->createAction(ActionData::getDefaultNewAction(
            QStringLiteral("Screw-%1").arg(i + 1), QStringLiteral("tightening"), false)));
        if (!action) {
            qDeleteAll(nodes);
            return QString();
        }
        action->setProgram(QString::number(actions.at(i).program));
        action->setRetries(actions.at(i).retries);
        action->setRetryProgram(QString::number(actions.at(i).retryProgram));
    }
    graph.insertEdge(QByteArrayLiteral("{in}"), QByteArrayLiteral("{tightening}"), 0);
    graph.insertEdge(QByteArrayLiteral("{tightening}"), QByteArrayLiteral("{out}"), 0);

    WorkspaceProperties workspace;
    workspace.steps.insert(QStringLiteral("tightening"), c_stepPluginId);
    workspace.tools.insert(c_toolName, c_toolPluginId);
    const bool saved = sequence.saveFile(graph, nodes, workspace, templates, true);
    qDeleteAll(nodes);
    return saved ? QFileInfo(sequence.fileInfos().filePath).completeBaseName() : QString();
}

QSharedPointer<Sequencer> HeadlessStation::createSequencer()
{
    QSharedPointer<Sequencer> sequencer = m_bench.createSequencer();
    if (sequencer && !m_bench.listSequences(*sequencer))
        sequencer.reset();
    return sequencer;
}

bool HeadlessStation::launch(
    Sequencer &sequencer, const QString &id, int version, const QString &name, const QString &serial)
{
    QSignalSpy valid(&sequencer, &Sequencer::sigSequenceLaunchValid);
    QSignalSpy invalid(&sequencer, &Sequencer::sigSequenceLaunchInvalid);
    sequencer.sltRequestSequenceLaunch(id, QString::number(version), name, serial, QString(),
        SequenceLaunchValidation::CeStart, QStringLiteral("e2e"));
    if (!waitUntil([&] { return !valid.isEmpty() || !invalid.isEmpty(); }, c_eventuallyMs) || valid.isEmpty()) {
        qWarning() << "HeadlessStation: the launch of" << id << "was refused";
        return false;
    }
    const SequenceLaunchValidation validation = valid.first().at(1).value<SequenceLaunchValidation>();
    bool found = false;
    m_bench.clearCommands();
    if (!sequencer.loadSequence(validation.resolvedBaseName(), serial, -1, {}, false, false, found))
        return false;
    return m_bench.resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted"), 1, c_eventuallyMs);
}

QSharedPointer<Exchange> HeadlessStation::sendToTool(
    const QString &command, const QVariantMap &parameters, bool recurrent, int timeoutMs)
{
    return m_toolSender.send(command, parameters, recurrent, timeoutMs);
}

} // namespace StationTest
