#include "headless_station.h"

#include <d_main_configuration_lock.h>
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
#include <workspace_properties.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QWriteLocker>

namespace StationTest {

const QUuid HeadlessStation::c_driverPluginId(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
const QUuid HeadlessStation::c_devicePluginId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QUuid HeadlessStation::c_toolPluginId(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}"));
const QUuid HeadlessStation::c_stepPluginId(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));
const QString HeadlessStation::c_toolName = QStringLiteral("T1");

namespace {

const QString c_elements = QStringLiteral("elements");

} // namespace

HeadlessStation::HeadlessStation()
{
    // The start-up settings as the program builds them, its storage kept in the station folder.
    PreConfiguration::overrideDataStorageRootPath(QDir(m_bench.rootPath()).filePath(QStringLiteral("storage")));
    PreConfiguration::init(QCoreApplication::instance());
}

HeadlessStation::~HeadlessStation()
{
    m_toolSender.leaveBus();
    m_deviceSender.leaveBus();
    m_driverSender.leaveBus();
    // Uppers go before the elements they sit on.
    for (auto it = m_elements.crbegin(); it != m_elements.crend(); ++it) {
        const QUuid objectId = it->value(QStringLiteral("objId")).toUuid();
        m_bench.manager().remove(objectId);
        waitUntil([&] { return !m_bench.manager().manager()->getElement(objectId); });
    }
}

bool HeadlessStation::loadPlugins()
{
    const QStringList files = StationTest::pluginFiles({ QStringLiteral("plgn_driver_modbus"),
        QStringLiteral("plgn_device_quendo"), QStringLiteral("plgn_tool_velmar_quendo"),
        QStringLiteral("plgn_step_tightening") });
    return m_bench.isValid() && m_bench.loadPlugins(files);
}

bool HeadlessStation::addQuendoScrewdriver(quint16 port, const QVariantMap &device)
{
    m_driverId = QUuid::createUuid();
    m_deviceId = QUuid::createUuid();
    m_toolId = QUuid::createUuid();
    const QVariantMap driverParameters { { QStringLiteral("host"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("port"), port } };
    if (!addElement(c_driverPluginId, m_driverId, QStringLiteral("Modbus1"), QStringLiteral("Driver"), {},
            driverParameters))
        return false;
    if (!addElement(c_devicePluginId, m_deviceId, QStringLiteral("Quendo1"), QStringLiteral("Device"),
            { { QStringLiteral("driver"), m_driverId } }, device))
        return false;

    // The device's link comes up through its driver, as the workspace connects it.
    if (!m_deviceSender.joinBus(m_deviceId) || !m_driverSender.joinBus(m_driverId))
        return false;
    m_deviceConnection = m_deviceSender.send(QStringLiteral("connect"), {});
    const pDElement deviceElement = m_bench.manager().manager()->getElement(m_deviceId);
    if (!deviceElement || !waitUntil([&] { return deviceElement->isConnected(); }, c_eventuallyMs))
        return false;

    const QVariantMap toolParameters { { QStringLiteral("name"), c_toolName },
        { QStringLiteral("parameters"),
            QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("QS-0042") },
                { QStringLiteral("name"), c_toolName } } } };
    if (!addElement(c_toolPluginId, m_toolId, c_toolName, QStringLiteral("Tool"),
            { { QStringLiteral("device"), m_deviceId } }, toolParameters))
        return false;
    writeElementsFile();

    // The tool follows its device's link from its initialisation on.
    const pDElement toolElement = m_bench.manager().manager()->getElement(m_toolId);
    if (!toolElement || !waitUntil([&] { return toolElement->isConnected(); }, c_eventuallyMs))
        return false;
    return m_toolSender.joinBus(m_toolId) && initialiseTool();
}

bool HeadlessStation::reconnect()
{
    DPluginsManager *manager = m_bench.manager().manager();
    const QList<pDElement> chain { manager->getElement(m_driverId), manager->getElement(m_deviceId),
        manager->getElement(m_toolId) };
    if (chain.contains(pDElement()))
        return false;
    m_deviceConnection = m_deviceSender.send(QStringLiteral("connect"), {});
    const auto connected = [](const pDElement &element) { return element->isConnected(); };
    return waitUntil([&] { return std::all_of(chain.cbegin(), chain.cend(), connected); }, c_eventuallyMs)
        && initialiseTool();
}

bool HeadlessStation::initialiseTool()
{
    // A tool whose link came up gets its "init" from the workspace, and is ready once that is done.
    const pDElement toolElement = m_bench.manager().manager()->getElement(m_toolId);
    if (!toolElement)
        return false;
    const auto init = sendToTool(QStringLiteral("init"), {}, false, 9000);
    if (!waitUntil([&] { return init->ended(); }, c_eventuallyMs) || init->replies.isEmpty()
        || !init->replies.constLast().value(QStringLiteral("doneOk")).toBool())
        return false;
    toolElement->setInitDone();
    return toolElement->isConnected() && toolElement->isInitDone();
}

bool HeadlessStation::addElement(const QUuid &pluginId, const QUuid &objectId, const QString &name,
    const QString &type, const QVariantMap &lowers, const QVariantMap &parameters)
{
    QVariantMap section = parameters;
    section.insert(QStringLiteral("plgId"), pluginId.toString());
    section.insert(QStringLiteral("name"), name);
    {
        QWriteLocker locker(&mainConfigurationLock());
        QJsonObject elements = m_bench.configuration()->value(c_elements).toObject();
        elements.insert(objectId.toString(), QJsonObject::fromVariantMap(section));
        m_bench.configuration()->insert(c_elements, elements);
    }
    QVariantMap lowerIds;
    for (auto it = lowers.cbegin(); it != lowers.cend(); ++it)
        lowerIds.insert(it.key(), it.value().toUuid().toString());
    m_elements.append({ { QStringLiteral("objId"), objectId.toString() }, { QStringLiteral("plgId"), pluginId.toString() },
        { QStringLiteral("name"), name }, { QStringLiteral("type"), type }, { QStringLiteral("lowers"), lowerIds } });

    if (!m_bench.manager().create(pluginId, objectId).first)
        return false;
    return initialise(objectId, lowers, parameters);
}

bool HeadlessStation::initialise(const QUuid &objectId, const QVariantMap &lowers, const QVariantMap &parameters)
{
    DPluginsManager *manager = m_bench.manager().manager();
    const pDElement element = manager->getElement(objectId);
    // The factory reports the commands before an instance takes its initialisation.
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }, c_eventuallyMs))
        return false;
    SignalLog initialised;
    initialised.watch(manager, &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(manager, "sltInitPluginInstance", Qt::QueuedConnection, Q_ARG(QUuid, objectId),
        Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    return initialised.waitFor(QStringLiteral("initDone"))
        && initialised.last(QStringLiteral("initDone")).value(1).toBool();
}

void HeadlessStation::writeElementsFile() const
{
    QJsonArray elements;
    for (const QVariantMap &element : m_elements)
        elements.append(QJsonObject::fromVariantMap(element));
    QSaveFile file(PreConfiguration::elementsConfigFilePath(m_bench.configurationPath()));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject { { c_elements, elements } }).toJson());
        commitSaveFile(file);
    }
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
