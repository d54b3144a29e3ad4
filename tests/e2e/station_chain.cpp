/*
 * Writes the two kinds of file a test station works from: an element file linking tools, devices
 * and drivers under the workspace root, and validated sequences whose steps use those tools by
 * name. Element files are built as JSON, from ToolChain settings and the ids in ChainIds.
 * Sequences all begin in startValidatedSequence(), then get their nodes, edges and workspace
 * entries before saving; the functions return the saved file's base name, or an empty string on
 * failure. The report template and printer are process-wide settings, so they must be set before
 * the sequence they are meant for and last until changed.
 */
#include "station_chain.h"

#include <core/d_app_data.h>
#include <utilities/io/d_utilities_files.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/tightening_action_data.h>
#include <station/workplace/workspace/workspace.h>
#include <sequencer/model/workspace_properties.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <test_support/tree_paths.h>

namespace StationTest {

const QUuid c_tighteningStepPluginId(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));
const QUuid c_stanleyNutrunnerPluginId(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"));

// The tool plugin is the same for both kinds of controller; only the device element and its
// library differ. The suffix goes on the driver and device names but not on the tool's, which the
// caller names: with "2", a controller other than Stanley gives "OP2" and "Controller2". This
// keeps several chains in one element file apart.
ToolChain stanleyNutrunnerChain(quint16 port, const QString &toolName, OpenProtocolDevice device, const QString &suffix)
{
    static const QUuid openProtocolDriver(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));
    static const QUuid stanleyDevice(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
    static const QUuid genericDevice(QStringLiteral("{e3fdc89c-463e-4cf8-a94e-032112d0daa1}"));
    const bool stanley = device == OpenProtocolDevice::Stanley;
    // The driver reaches its controller on the local machine, at the port given, so something must
    // listen there for the tool to connect.
    return { { openProtocolDriver, QStringLiteral("OP") + suffix,
                 { { QStringLiteral("host"), QStringLiteral("127.0.0.1") }, { QStringLiteral("port"), port } } },
        { stanley ? stanleyDevice : genericDevice,
            (stanley ? QStringLiteral("Stanley") : QStringLiteral("Controller")) + suffix, {} },
        { c_stanleyNutrunnerPluginId, toolName,
            { { QStringLiteral("parameters"),
                QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("NR-0007") },
                    { QStringLiteral("validityDate"), QStringLiteral("2099-01-31") } } } } },
        { QStringLiteral("plgn_driver_open_protocol"),
            stanley ? QStringLiteral("plgn_device_stanley") : QStringLiteral("plgn_device_open_protocol"),
            QStringLiteral("plgn_tool_stanley"), QStringLiteral("plgn_step_tightening") } };
}

namespace {

const QString c_elements = QStringLiteral("elements");
const QString c_objId = QStringLiteral("objId");
const QString c_links = QStringLiteral("links");

//! One element of the element file: its identity, its links to the elements below it, and \a settings.
QJsonObject elementEntry(const QUuid &objectId, const QUuid &pluginId, const QString &name,
    const QList<QUuid> &lowers, const QVariantMap &settings = {})
{
    // The settings go in first, so the identity, name and links inserted below win over settings
    // with the same keys. Only "reference" gives way to a value from the settings.
    QJsonObject entry = QJsonObject::fromVariantMap(settings);
    // Channel pairs given in the settings' "links" ride on the link to the
    // first lower element, as the topology editor stores an I/O tool's.
    QJsonArray pairs;
    // Pairs from all the links in the settings are gathered into one list; which link each came
    // from is lost.
    for (const QVariant &link : settings.value(c_links).toList())
        for (const QVariant &pair : link.toMap().value(QStringLiteral("channels")).toList())
            pairs.append(QJsonObject::fromVariantMap(pair.toMap()));
    QJsonArray links;
    for (const QUuid &lower : lowers) {
        QJsonObject link { { c_objId, lower.toString() } };
        // links is still empty only on the first turn, so later lower elements get a bare link. An
        // element with nothing below it has no link to carry the pairs, and they are dropped.
        if (links.isEmpty() && !pairs.isEmpty())
            link.insert(QStringLiteral("channels"), pairs);
        links.append(link);
    }
    entry.insert(c_objId, objectId.toString());
    entry.insert(QStringLiteral("plgId"), pluginId.toString());
    entry.insert(QStringLiteral("name"), name);
    // A device that picks its tables by its reference (a Moxa module's) keeps the one given.
    if (!entry.contains(QStringLiteral("reference")))
        entry.insert(QStringLiteral("reference"), QString());
    entry.insert(QStringLiteral("opType"), QString());
    entry.insert(QStringLiteral("opRev"), QString());
    // Replaces the "links" that came with the settings, whose channel pairs have been taken over
    // above.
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
    // Settings without channels, or with channels already in a list, pass through unchanged.
    if (settings.value(channelsKey).userType() != QMetaType::QVariantMap)
        return settings;
    const QVariantMap byId = settings.value(channelsKey).toMap();
    QVariantList channels;
    // {"1": {"name": "a"}} becomes [{"name": "a", "id": "1"}]. The map is sorted by its text keys,
    // so "10" comes before "2" in the list; a reader must go by "id", not by position.
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        QVariantMap channel = it.value().toMap();
        // The key wins over an "id" the channel's own map may hold, and stays a string.
        channel.insert(QStringLiteral("id"), it.key());
        channels.append(channel);
    }
    settings.insert(channelsKey, channels);
    return settings;
}

} // namespace

ChainIds ChainIds::create()
{
    // The ids are new on each call, so chains written to one element file do not overwrite each
    // other there.
    return { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
}

bool writeChainElementsFile(const QString &path, const ChainIds &ids, const ToolChain &chain)
{
    return writeChainsElementsFile(path, { ids }, { chain });
}

bool writeChainsElementsFile(const QString &path, const QList<ChainIds> &ids, const QList<ToolChain> &chains)
{
    // Ids and chains are paired by position; lists of different lengths are refused before
    // anything is written.
    if (ids.size() != chains.size())
        return false;
    // Root → tool → device → driver, as the topology editor leaves them; each element's
    // own settings are what its instance reads from its section of the configuration.
    QList<QUuid> rootLowers;
    // Keyed by element id: two chains sharing an id would leave only the later element under it.
    QJsonObject elements;
    for (int i = 0; i < chains.size(); ++i) {
        const ChainIds &chainIds = ids.at(i);
        // A null device plugin id marks a chain of two elements, tool and driver. The device id in
        // ChainIds is then not used.
        const ToolChain &chain = chains.at(i);
        // A driver that is its own device (the board's GPIO) carries the tool itself.
        const bool ownDevice = chain.device.pluginId.isNull();
        const QUuid toolLower = ownDevice ? chainIds.driver : chainIds.device;
        // The root links to the tool and to the element right below it. Two full chains give tool,
        // device, tool, device; their drivers are reached through the devices, while a driver that
        // is its own device hangs on the root directly.
        rootLowers << chainIds.tool << toolLower;
        elements.insert(chainIds.tool.toString(),
            elementEntry(chainIds.tool, chain.tool.pluginId, chain.tool.name, { toolLower },
                withChannelList(chain.tool.settings)));
        if (!ownDevice)
            elements.insert(chainIds.device.toString(),
                elementEntry(chainIds.device, chain.device.pluginId, chain.device.name, { chainIds.driver },
                    withChannelList(chain.device.settings)));
        elements.insert(chainIds.driver.toString(),
            elementEntry(chainIds.driver, chain.driver.pluginId, chain.driver.name, {},
                withChannelList(chain.driver.settings)));
    }
    // Added last, because rootLowers is complete only once every chain has been gone through.
    elements.insert(Workspace::c_workspaceId.toString(),
        elementEntry(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Headless station"), rootLowers));
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Writes beside the target, so an element file already there stays whole until the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject { { c_elements, elements } }).toJson());
    return commitSaveFile(file);
}

namespace {

//! Adds to \a step (of the type \a stepType) its screw number \a number on the program of \a tightening; null on failure.
TighteningActionData *addTighteningAction(NodeInfo &step, const QString &stepType, int number,
    const TighteningAction &tightening)
{
    // The cast gives null both when no action was made and when the step type's actions are of
    // another class, so a step type without tightening data is refused here.
    auto *action = qobject_cast<TighteningActionData *>(
        step.createAction(ActionData::getDefaultNewAction(QStringLiteral("Screw-%1").arg(number), stepType, false)));
    if (!action)
        return nullptr;
    // Programs are stored as text, while the number of retries stays a number.
    action->setProgram(QString::number(tightening.program));
    action->setRetries(tightening.retries);
    action->setRetryProgram(QString::number(tightening.retryProgram));
    return action;
}

// A reference to a local static, built on first use and shared by all later saves in the process.
// Empty means the default run report.
QString &reportTemplateSource()
{
    static QString source;
    return source;
}

bool &withoutReportTemplate()
{
    static bool without = false;
    return without;
}

QString &reportPrinter()
{
    static QString printer;
    return printer;
}

//! Makes \a sequence a new validated project \a id / \a name in \a sequencesPath, the run report template copied into \a templatesPath.
bool startValidatedSequence(Sequence &sequence, const QString &sequencesPath, const QString &templatesPath,
    const QString &id, const QString &name)
{
    QDir().mkpath(templatesPath);
    QDir().mkpath(sequencesPath);
    // The report template travels inside the sequence, as the editor packs it.
    QString templateName;
    // With the template switched off, templateName stays empty and the sequence is saved without
    // naming one, even if a template source has been set.
    if (!withoutReportTemplate()) {
        const QString templateSource = reportTemplateSource().isEmpty()
            ? StationTest::sourcePath(QStringLiteral("libraries/results_management/tests/data/run_report.lrxml"))
            : reportTemplateSource();
        templateName = QFileInfo(templateSource).fileName();
        const QString target = QDir(templatesPath).filePath(templateName);
        // When the source already lies in the templates folder, both paths lead to one file, and
        // removing the target would delete the template itself. A target that does not exist yet
        // has an empty canonical path, so it counts as different and is copied.
        if (QFileInfo(templateSource).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
            // QFile::copy() does not overwrite, so a template left by an earlier save has to go
            // first.
            QFile::remove(target);
            if (!QFile::copy(templateSource, target))
                return false;
        }
    }

    sequence.newProject(sequencesPath);
    if (!sequence.setId(id) || !sequence.setLabel(name))
        return false;
    sequence.incrementMajorVersion();
    sequence.setStatus(QStringLiteral("V"));
    // Only the file name is recorded, without its folder; the templates folder is given separately
    // when the sequence is saved.
    if (!templateName.isEmpty())
        sequence.setReportTemplate(templateName);
    if (!reportPrinter().isEmpty())
        sequence.setPrinterName(reportPrinter());
    return true;
}

} // namespace

QString saveTighteningSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<TighteningAction> &actions, const QString &toolName, const QUuid &toolPluginId)
{
    QList<GuidedAction> guided;
    // The two zeros leave the point and the bit of the screw unset, as saveStepSequence() applies
    // only values above 0.
    for (const TighteningAction &action : actions)
        guided.append({ action, 0, 0 });
    return saveGuidedTighteningSequence(sequencesPath, templatesPath, id, name, guided, toolName, toolPluginId, {});
}

namespace {

//! The sequence of a step of the type \a stepType ("tightening", "vision"), as saveGuidedTighteningSequence() saves it.
QString saveStepSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<GuidedAction> &actions, const QString &toolName, const QUuid &toolPluginId,
    const QList<GuidanceTool> &guidance, const QString &stepType)
{
    Sequence sequence;
    if (!startValidatedSequence(sequence, sequencesPath, templatesPath, id, name))
        return QString();

    Graph graph(1000);
    // The map holds the only pointers this function keeps to the nodes, so every way out from here
    // on must free them. Its keys are the ids of the graph's vertices.
    QMap<std::string, NodeInfo *> nodes;
    // Enters a node in both the map and the graph under one id, so that the edges and the saved
    // nodes refer to the same step.
    const auto add = [&](const QString &nodeId, const QString &type, const QString &label) {
        auto *node = new NodeInfo(nodeId, type, label, &sequence, nullptr);
        nodes.insert(nodeId.toStdString(), node);
        graph.addVertex(nodeId.toUtf8());
        return node;
    };
    // The start and the end are known by their ids: the editor draws the chain from the start's.
    add(DAppData::C_seqInStep, DAppData::C_seqInStep, QStringLiteral("start"));
    // The id is the same for every step type, "vision" included; the two edges below refer to it
    // by this text.
    NodeInfo *step = add(QStringLiteral("{tightening}"), stepType, QStringLiteral("Screwing"));
    add(DAppData::C_seqOutStep, DAppData::C_seqOutStep, QStringLiteral("end"));
    // The main tool fills the role "tool". A guidance tool fills its own: a role "arm" is stored
    // under "tools/arm".
    step->setToolUsed(QStringLiteral("tools/tool"), toolName);
    for (const GuidanceTool &tool : guidance)
        step->setToolUsed(QStringLiteral("tools/") + tool.role, tool.chain.tool.name);
    for (int i = 0; i < actions.size(); ++i) {
        // Screws are numbered from 1: the first action is "Screw-1".
        TighteningActionData *action = addTighteningAction(*step, stepType, i + 1, actions.at(i).tightening);
        if (!action) {
            qDeleteAll(nodes);
            return QString();
        }
        // Zero, an empty text or an empty list leaves the action's default in place, so plain and
        // guided screws can be mixed in one step.
        if (actions.at(i).pointId > 0)
            action->setPointId(actions.at(i).pointId);
        if (actions.at(i).bitId > 0)
            action->setBitId(QString::number(actions.at(i).bitId));
        if (!actions.at(i).coordinates.isEmpty())
            action->setCoordinates(actions.at(i).coordinates);
        if (!actions.at(i).tolerances.isEmpty())
            action->setTolerances(actions.at(i).tolerances);
    }
    graph.insertEdge(DAppData::C_seqInStep.toUtf8(), QByteArrayLiteral("{tightening}"), 0);
    graph.insertEdge(QByteArrayLiteral("{tightening}"), DAppData::C_seqOutStep.toUtf8(), 0);

    WorkspaceProperties workspace;
    workspace.steps.insert(stepType, c_tighteningStepPluginId);
    // Tools are entered by name, so a guidance tool named like the main tool would replace its
    // plugin id here.
    workspace.tools.insert(toolName, toolPluginId);
    for (const GuidanceTool &tool : guidance)
        workspace.tools.insert(tool.chain.tool.name, tool.chain.tool.pluginId);
    const bool saved = sequence.saveFile(graph, nodes, workspace, templatesPath, true);
    // The nodes are freed only after saving, since saveFile() reads them through the map.
    qDeleteAll(nodes);
    // The name comes from the path the sequence was saved under, not from the id. It loses only
    // the last extension: "a.b.xyz" gives "a.b".
    return saved ? QFileInfo(sequence.fileInfos().filePath).completeBaseName() : QString();
}

} // namespace

void setReportTemplateSource(const QString &sourcePath)
{
    // Holds for all sequences saved afterwards; an empty path goes back to the default run report.
    reportTemplateSource() = sourcePath;
}

void setWithoutReportTemplate(bool without)
{
    // Takes precedence over setReportTemplateSource() while it is on, without forgetting the
    // source set there.
    withoutReportTemplate() = without;
}

void setReportPrinter(const QString &printerName)
{
    // With an empty name, later sequences are saved without setting a printer.
    reportPrinter() = printerName;
}

QString saveGuidedTighteningSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<GuidedAction> &actions, const QString &toolName, const QUuid &toolPluginId,
    const QList<GuidanceTool> &guidance)
{
    return saveStepSequence(sequencesPath, templatesPath, id, name, actions, toolName, toolPluginId, guidance,
        QStringLiteral("tightening"));
}

QString saveVisionSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<TighteningAction> &actions, const QString &toolName, const QUuid &toolPluginId)
{
    // Inspections travel as tightening actions without point or bit, so their program and retries
    // are stored the same way as a screw's.
    QList<GuidedAction> inspections;
    for (const TighteningAction &action : actions)
        inspections.append({ action, 0, 0 });
    return saveStepSequence(sequencesPath, templatesPath, id, name, inspections, toolName, toolPluginId, {},
        QStringLiteral("vision"));
}

QString saveStepsSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<SequenceStep> &steps, const QMap<QString, QUuid> &stepPlugins,
    const QMap<QString, QUuid> &toolPlugins, const QStringList &toolBackups)
{
    Sequence sequence;
    if (!startValidatedSequence(sequence, sequencesPath, templatesPath, id, name))
        return QString();
    // Done before any node exists, so failing here leaves nothing to free. An empty result from
    // addBackupFile() counts as failure.
    for (const QString &backup : toolBackups) {
        if (sequence.addBackupFile(backup).isEmpty())
            return QString();
    }

    Graph graph(1000);
    QMap<std::string, NodeInfo *> nodes;
    const auto add = [&](const QString &nodeId, const QString &type, const QString &label) {
        auto *node = new NodeInfo(nodeId, type, label, &sequence, nullptr);
        nodes.insert(nodeId.toStdString(), node);
        graph.addVertex(nodeId.toUtf8());
        return node;
    };
    WorkspaceProperties workspace;
    // The id of the last node in the chain so far. Two steps give start, {step1}, {step2}, end;
    // with no steps the start is linked straight to the end.
    QByteArray previous = DAppData::C_seqInStep.toUtf8();
    add(DAppData::C_seqInStep, DAppData::C_seqInStep, QStringLiteral("start"));
    for (int index = 0; index < steps.size(); ++index) {
        const SequenceStep &step = steps.at(index);
        const QString nodeId = QStringLiteral("{step%1}").arg(index + 1);
        NodeInfo *node = add(nodeId, step.type, step.label);
        for (auto it = step.data.cbegin(); it != step.data.cend(); ++it) {
            // The action type is the node's own, saved beside its data.
            if (it.key() == QLatin1String("actionType"))
                node->setActionType(it.value().toString());
            else
                node->setNodeData(it.key(), it.value());
        }
        if (!step.toolName.isEmpty()) {
            node->setToolUsed(QStringLiteral("tools/tool"), step.toolName);
            // A tool missing from toolPlugins is entered with a null plugin id rather than
            // refused. Steps sharing a tool share one entry.
            workspace.tools.insert(step.toolName, toolPlugins.value(step.toolName));
        }
        // Ready-made actions come before the tightenings, whose numbering still starts at
        // "Screw-1" however many actions precede them.
        for (const QVariantMap &action : step.actions) {
            if (!node->createAction(action)) {
                qDeleteAll(nodes);
                return QString();
            }
        }
        for (int screw = 0; screw < step.tightenings.size(); ++screw) {
            if (!addTighteningAction(*node, step.type, screw + 1, step.tightenings.at(screw))) {
                qDeleteAll(nodes);
                return QString();
            }
        }
        // Entered once per type, however many steps have it; a type missing from stepPlugins gets
        // a null id.
        workspace.steps.insert(step.type, stepPlugins.value(step.type));
        graph.insertEdge(previous, nodeId.toUtf8(), 0);
        // Moved on only after the edge has been drawn, otherwise the step would be linked to
        // itself.
        previous = nodeId.toUtf8();
    }
    // The end is added even when there are no steps, and before the edge that leads to it.
    add(DAppData::C_seqOutStep, DAppData::C_seqOutStep, QStringLiteral("end"));
    graph.insertEdge(previous, DAppData::C_seqOutStep.toUtf8(), 0);

    const bool saved = sequence.saveFile(graph, nodes, workspace, templatesPath, true);
    qDeleteAll(nodes);
    return saved ? QFileInfo(sequence.fileInfos().filePath).completeBaseName() : QString();
}

} // namespace StationTest
