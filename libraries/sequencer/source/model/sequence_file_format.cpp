/*
 * Writes a sequence to its JSON array and builds graph and nodes back from such an array. The
 * first element is the general object with the sequence's own data and tables; after it comes one
 * object for each graph vertex that has a node, with its wires. Saving gathers the file names the
 * nodes mention, and these names decide which external links and media files are listed. Loading
 * works on m_currentArray, fills the caller's graph and node map and hands the general object to
 * readGeneralObject. Both directions change the sequence too: saving prunes m_externalLinks,
 * loading refills the tables and links.
 */
#include <sequencer/model/sequence.h>

#include <access_management/access_control_manager.h>
#include <sequencer/media/d_media_constants.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include "sequence_names.h"
#include <sequencer/model/step_node_keys.h>
#include <sequencer/model/workspace_properties.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QQmlEngine>

namespace {

const QString c_keyActions = QStringLiteral("actions");
const QString c_keyActionType = QStringLiteral("actionType");
const QString c_keyAuthor = QStringLiteral("author");
const QString c_keyDisabled = QStringLiteral("disabled");
const QString c_keyExternalLinks = QStringLiteral("externalLinks");
const QString c_keyId = QStringLiteral("id");
const QString c_keyInfo = QStringLiteral("info");
const QString c_keyLevel = QStringLiteral("level");
const QString c_keyMedia = QStringLiteral("media");
const QString c_keyMinorVersion = QStringLiteral("minorVersion");
const QString c_keyName = QStringLiteral("name");
const QString c_keyParameters = QStringLiteral("parameters");
const QString c_keyPluginId = QStringLiteral("pluginId");
const QString c_keyPrinterName = QStringLiteral("printerName");
const QString c_keyReportTemplate = QStringLiteral("reportTemplate");
const QString c_keySequenceTime = QStringLiteral("sequenceTime");
const QString c_keySequenceType = QStringLiteral("sequenceType");
const QString c_keySource = QStringLiteral("source");
const QString c_keyStatus = QStringLiteral("status");
const QString c_keyStepIds = QStringLiteral("stepIds");
const QString c_keyStepsTable = QStringLiteral("stepsTable");
const QString c_keyTools = QStringLiteral("tools");
const QString c_keyToolsTable = QStringLiteral("toolsTable");
const QString c_keyVersion = QStringLiteral("version");
const QString c_keyWire = QStringLiteral("w");
const QString c_keyWires = QStringLiteral("wires");
const QString c_keyX = QStringLiteral("x");
const QString c_keyY = QStringLiteral("y");
const QString c_keyZ = QStringLiteral("z");

// For these types generateJsonFile adds no actions, media data or tools of its own. The comparison
// is exact: "subIn" matches, "subin" does not.
bool isStructuralType(const QString &type)
{
    static const QStringList structural { QStringLiteral("tab"), QStringLiteral("link in"),
        QStringLiteral("link out"), QStringLiteral("subIn"), QStringLiteral("subOut") };
    return structural.contains(type);
}

//! The step types whose actions are objects of the node's action list in the file.
bool keepsActionObjects(const QString &type)
{
    // Other types get no createAction call in parseSequenceFile; their actions stay readable in
    // the node's json member.
    return type == QLatin1String("tightening") || type == QLatin1String("vision") || type == QLatin1String("message");
}

// Tool roles of the editor node and their members in the "tools" object.
const QString c_roleTool = QStringLiteral("tools/tool");
const QString c_rolePositioning = QStringLiteral("tools/positioning");
const QString c_roleBitSocket = QStringLiteral("tools/bitSocket");

// The type decides which members exist, toolsUsed only what they hold. "vision" gets tool,
// positioning and bitSocket, "picking" gets tool alone, and "message" gives an empty object, which
// the caller leaves out. A role without a tool is still written, as an empty string.
QJsonObject toolsObjectOf(const QString &type, const QVariantMap &toolsUsed)
{
    static const QStringList fullToolSet { QStringLiteral("tightening"), QStringLiteral("externalTightening"),
        QStringLiteral("vision") };
    static const QStringList mainToolOnly { QStringLiteral("picking"), QStringLiteral("photoInput"),
        QStringLiteral("digitalOutput"), QStringLiteral("analogInput"), QStringLiteral("measurement"),
        QStringLiteral("inputPolling"), QStringLiteral("toolBackup"), QStringLiteral("digitalInput") };
    QJsonObject tools;
    if (fullToolSet.contains(type) || mainToolOnly.contains(type))
        tools.insert(QStringLiteral("tool"), toolsUsed.value(c_roleTool).toString());
    if (fullToolSet.contains(type)) {
        tools.insert(QStringLiteral("positioning"), toolsUsed.value(c_rolePositioning).toString());
        tools.insert(QStringLiteral("bitSocket"), toolsUsed.value(c_roleBitSocket).toString());
    }
    return tools;
}

// Sets every role even if its member is missing; the name is then empty, and generateJsonFile
// skips empty names when it builds the tools table.
void readTools(NodeInfo *node, const QJsonObject &tools)
{
    node->setToolUsed(c_roleTool, tools.value(QStringLiteral("tool")).toString());
    node->setToolUsed(c_rolePositioning, tools.value(QStringLiteral("positioning")).toString());
    node->setToolUsed(c_roleBitSocket, tools.value(QStringLiteral("bitSocket")).toString());
    // Older files named the extra tools "device1" and "device2".
    const auto extraTool = [&tools](const char *key, const char *olderKey) {
        const QString name = QLatin1String(key);
        // Presence decides, not content: with "tool1" present but empty and "device1" set to
        // "gun", the result is the empty string.
        return (tools.contains(name) ? tools.value(name) : tools.value(QLatin1String(olderKey))).toString();
    };
    node->setToolUsed(QStringLiteral("tools/tool1"), extraTool("tool1", "device1"));
    node->setToolUsed(QStringLiteral("tools/tool2"), extraTool("tool2", "device2"));
}

// Goes through QVariant because QJsonValue::toString gives an empty string for anything but a
// string. Here the number 12 becomes "12".
QStringList toStringList(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &value : array)
        list.append(value.toVariant().toString());
    return list;
}

} // namespace

// The order of the work matters: nodes are written before their file names can be gathered, and
// the names must be known before links and media are listed, so the general object is completed
// and prepended last. referencedFiles is not cleared here; names already in it count as
// referenced.
QJsonArray Sequence::generateJsonFile(const Graph &graph, const QMap<std::string, NodeInfo *> &nodes,
    const WorkspaceProperties &workspace, QStringList &referencedFiles)
{
    QJsonObject general;
    general.insert(SequenceNames::c_keyType, SequenceNames::c_generalObjectType);
    general.insert(SequenceNames::c_keyFormatVersion,
        QString(SequenceNames::c_formatVersionPrefix + QString::number(SequenceNames::c_formatVersion)));
    general.insert(c_keyDisabled, false);
    general.insert(SequenceNames::c_keyLabel, m_fileInfos.sequenceName);
    general.insert(SequenceNames::c_keyUuid, m_uuid);
    QString author;
    // Without the access control manager the file is still written, with an empty author. The
    // author is whoever saves now, not the m_author read from the file.
    if (m_accessControlManager)
        author = m_accessControlManager->getUserName();
    else
        D_LOG(critical) << "Sequence::generateJsonFile: m_accessControlManager is null";
    general.insert(c_keyAuthor, author);
    general.insert(c_keyId, m_fileInfos.sequenceId);
    general.insert(c_keyInfo, m_info);
    general.insert(c_keyVersion, m_fileInfos.version);
    // Zero is left out; readGeneralObject turns the missing member back into 0.
    if (m_minorVersion > 0)
        general.insert(c_keyMinorVersion, m_minorVersion);
    general.insert(c_keyStatus, m_fileInfos.status);
    general.insert(c_keyReportTemplate, m_reportTemplate);
    general.insert(c_keyPrinterName, m_printerName);
    general.insert(c_keySequenceTime, m_sequenceTime);

    // Every node counts for the tools table, in the graph or not.
    QMap<QString, QStringList> stepsOfTool;
    // Turns the role-to-tool maps of the nodes into lists of steps per tool. If node "a" uses
    // "gun" in two roles and node "b" in one, the row is label "gun" with stepIds "a" and "b". The
    // map keeps the rows sorted by tool name.
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        const NodeInfo *node = it.value();
        if (!node) {
            D_LOG(critical) << "ERROR: Failure to get information of node" << QString::fromStdString(it.key());
            continue;
        }
        const QVariantMap tools = node->getToolsUsed();
        for (auto tool = tools.cbegin(); tool != tools.cend(); ++tool) {
            const QString toolName = tool.value().toString();
            // A role with no tool assigned must not open a row with an empty label.
            if (tool.key().isEmpty() || toolName.isEmpty())
                continue;
            QStringList &steps = stepsOfTool[toolName];
            if (!steps.contains(node->id))
                steps.append(node->id);
        }
    }
    QJsonArray toolsTable;
    for (auto it = stepsOfTool.cbegin(); it != stepsOfTool.cend(); ++it) {
        toolsTable.append(QJsonObject {
            { SequenceNames::c_keyLabel, it.key() }, { c_keyStepIds, QJsonArray::fromStringList(it.value()) } });
    }
    general.insert(c_keyToolsTable, toolsTable);

    QJsonArray stepsTable;
    for (auto it = workspace.steps.cbegin(); it != workspace.steps.cend(); ++it)
        stepsTable.append(QJsonObject { { SequenceNames::c_keyType, it.key() }, { c_keyPluginId, it.value().toString() } });
    general.insert(c_keyStepsTable, stepsTable);
    general.insert(c_keyParameters, m_constants.toJson());

    QJsonArray document;
    // Ids that really get an object; filterExternalLinks drops link users that are not among them.
    QStringList writtenIds;
    // The graph decides which nodes are saved and in which order. A node without a vertex is not
    // written, even if it counted for the tools table.
    for (const Graph::Vertex &vertex : graph.vertices()) {
        const QString id = QString::fromUtf8(vertex.id);
        NodeInfo *node = nodes.value(vertex.id.toStdString(), nullptr);
        if (!node) {
            D_LOG(critical) << "ERROR: Failure to get instance of node" << id;
            continue;
        }
        writtenIds.append(id);

        QJsonObject object;
        object.insert(c_keyId, id);
        object.insert(SequenceNames::c_keyType, node->type);
        object.insert(SequenceNames::c_keyLabel, node->label);
        object.insert(c_keyLevel, node->level);
        object.insert(c_keyActionType, node->actionType);
        object.insert(c_keyInfo, node->getNodeData().value(c_keyInfo).toString());
        object.insert(c_keyX, node->x);
        object.insert(c_keyY, node->y);
        object.insert(c_keyZ, node->z);
        // Runs before the generic members because the check below leaves "actions" alone if they
        // have already been set here.
        StepNodeKeys::writeStepMembers(*node, object, referencedFiles);

        if (!isStructuralType(node->type)) {
            const QJsonArray actions = node->getJsonActions();
            if (!object.contains(c_keyActions) && !actions.isEmpty())
                object.insert(c_keyActions, actions);
            const QJsonObject tools = toolsObjectOf(node->type, node->getToolsUsed());
            node->setMediaDataToJson(object);
            if (!tools.isEmpty())
                object.insert(c_keyTools, tools);
        }

        // A node without edges gets an empty array. Each wire holds the edge's number and the id
        // of its target, which parseSequenceFile passes back to insertEdge.
        QJsonArray wires;
        for (const auto &edge : vertex.edges)
            wires.append(QJsonObject { { c_keyWire, edge.first }, { c_keyId, QString::fromUtf8(edge.second.id) } });
        object.insert(c_keyWires, wires);
        document.append(object);
    }

    QStringList externalSources;
    // The array holds only node objects at this point, so the general object, whose media entries
    // also have a "source" member, is not searched.
    extractMediaSources(document, referencedFiles, externalSources);
    // This edits m_externalLinks as well: links whose file no node uses any more, or whose steps
    // are all gone, are erased from the sequence and not just from the output.
    general.insert(c_keyExternalLinks, filterExternalLinks(m_externalLinks, externalSources, writtenIds));

    const QDir mediaDirectory(unpackedMediaDirectoryPath());
    QJsonArray media;
    QStringList unwanted;
    // With an empty path QDir would list the current working directory.
    if (!unpackedMediaDirectoryPath().isEmpty()) {
        // The filter takes only names with a dot. The listing starts from the disk, so a
        // referenced name without a file gets no media entry.
        for (const QFileInfo &file :
            mediaDirectory.entryInfoList({ QStringLiteral("*.*") }, QDir::Files, QDir::Unsorted)) {
            if (referencedFiles.contains(file.fileName())) {
                media.append(QJsonObject {
                    { SequenceNames::c_keyType, DMediaConstants::getTypeTagFromFileInfo(file, QString()) },
                    { c_keySource, file.fileName() } });
            } else {
                unwanted.append(mediaDirectory.relativeFilePath(file.absoluteFilePath()));
            }
        }
    }
    // Unreferenced files are only reported; they stay on disk but are absent from the media list.
    if (!unwanted.isEmpty()) {
        D_LOG(debug) << "WARNING: Temporary sequence directory" << mediaDirectory.absolutePath()
                     << "contains unwanted files:" << unwanted.join(QStringLiteral(", ")).toUtf8().constData();
    }
    general.insert(c_keyMedia, media);

    document.prepend(general);
    return document;
}

// Returns true only if a general object of format 1 or 2 was found. An empty array gives false
// with graph and nodes already emptied; without a general object the nodes are filled but no edges
// are inserted. Node pointers from before the call must not be kept, since the old nodes are
// scheduled for deletion.
bool Sequence::parseSequenceFile(Graph &graph, QMap<std::string, NodeInfo *> &nodes)
{
    m_toolsTable.clear();
    m_stepTypes.clear();
    graph.clear();
    for (NodeInfo *node : qAsConst(nodes)) {
        if (node)
            node->deleteLater();
    }
    nodes.clear();
    if (m_currentArray.isEmpty())
        return false;

    bool result = false;
    // Keyed by id, so a repeated id keeps the wires of the later object, matching the node that
    // stays in the map.
    QMap<QString, QJsonArray> wiresOfNode;
    for (const QJsonValue &element : qAsConst(m_currentArray)) {
        if (!element.isObject()) {
            D_LOG(critical) << "ERROR: Unmanaged sequence element type :" << int(element.type());
            continue;
        }
        const QJsonObject object = element.toObject();
        const QString id = object.value(c_keyId).toString();
        const QString type = object.value(SequenceNames::c_keyType).toString();
        auto *node = new NodeInfo(id, type, object.value(SequenceNames::c_keyLabel).toString(), this, nullptr);
        // Keeps the QML engine from collecting a node that was handed to QML; the next load
        // disposes of it instead.
        QQmlEngine::setObjectOwnership(node, QQmlEngine::CppOwnership);
        node->level = object.value(c_keyLevel).toInt();
        node->x = object.value(c_keyX).toDouble();
        node->y = object.value(c_keyY).toDouble();
        node->z = object.value(c_keyZ).toDouble();
        // The whole object is kept, including members that are not read here.
        node->json = object;

        // Type, label and uuid together mark a candidate for the general object. It gets an entry
        // in nodes but no vertex, so generateJsonFile does not write it as a step. With another
        // format number, for example 3, readGeneralObject is not called and result is not set.
        if (object.contains(SequenceNames::c_keyType) && object.contains(SequenceNames::c_keyLabel)
            && object.contains(SequenceNames::c_keyUuid)) {
            const int format
                = SequenceNames::formatVersionNumber(object.value(SequenceNames::c_keyFormatVersion).toString());
            if (type == SequenceNames::c_generalObjectType && (format == 1 || format == 2)) {
                readGeneralObject(object);
                result = true;
            }
        } else if (object.contains(SequenceNames::c_keyType)) {
            // Collects each type once, in order of appearance. Of the types isStructuralType
            // knows, "subIn" and "subOut" are collected too.
            if (type != QLatin1String("tab") && type != QLatin1String("link in") && type != QLatin1String("link out")
                && !m_stepTypes.contains(type))
                m_stepTypes.append(type);
            node->actionType = object.value(c_keyActionType).toString();
            // actionType is assigned as a plain field, so the change is signalled by hand.
            Q_EMIT node->sigNodeDataChanged();
            node->setNodeData(c_keyInfo, object.value(c_keyInfo).toString());
            node->setNodeData(c_keySequenceType, object.value(c_keySequenceType).toString());
            StepNodeKeys::readStepMembers(object, *node);
            node->setMediaDataFromJson(object);
            if (keepsActionObjects(type)) {
                for (const QJsonValue &action : object.value(c_keyActions).toArray()) {
                    const QJsonObject actionObject = action.toObject();
                    // Drops actions without an id, and elements that are not objects, for which
                    // toObject gives an empty object.
                    if (!actionObject.value(c_keyId).toString().isEmpty())
                        node->createAction(actionObject.toVariantMap());
                }
            }
            readTools(node, object.value(c_keyTools).toObject());
            graph.addVertex(id.toUtf8());
            wiresOfNode.insert(id, object.value(c_keyWires).toArray());
        }

        // Ids are unique in a sound file; a repeated one keeps the later node.
        NodeInfo *&entry = nodes[id.toStdString()];
        // operator[] creates a null pointer for a new id, so a non-null entry means the id was
        // already seen in this array.
        if (entry)
            entry->deleteLater();
        entry = node;
    }

    // Edges come last: a wire may lead to a node further down the file.
    if (result) {
        // A wire with "w" 1 and id "b" in node "a" becomes insertEdge("a", "b", 1); a missing "w"
        // gives 0.
        for (auto it = wiresOfNode.cbegin(); it != wiresOfNode.cend(); ++it) {
            for (const QJsonValue &wire : it.value()) {
                const QJsonObject wireObject = wire.toObject();
                graph.insertEdge(it.key().toUtf8(), wireObject.value(c_keyId).toString().toUtf8(),
                    wireObject.value(c_keyWire).toInt());
            }
        }
    }
    return result;
}

// Expects parseSequenceFile to have emptied m_toolsTable, because rows are only appended. Label,
// uuid, id, version and status are in the object but are not taken over here.
void Sequence::readGeneralObject(const QJsonObject &general)
{
    m_info = general.value(c_keyInfo).toString();
    m_minorVersion = general.value(c_keyMinorVersion).toInt();
    m_author = general.value(c_keyAuthor).toString();
    m_reportTemplate = general.value(c_keyReportTemplate).toString();
    m_printerName = general.value(c_keyPrinterName).toString();
    m_sequenceTime = general.value(c_keySequenceTime).toInt();
    m_versionAlreadyChanged = false;
    for (const QJsonValue &tool : general.value(c_keyToolsTable).toArray())
        m_toolsTable.append(tool.toObject().toVariantMap());

    if (general.contains(c_keyParameters)) {
        const QJsonObject parameters = general.value(c_keyParameters).toObject();
        m_parameters = parameters.toVariantMap();
        // Clearing comes first and the sequence's own constants second, so that they are in place
        // when the file's entries are appended.
        m_constants.clearItems();
        addSequenceConstants();
        // Values are kept as text: the JSON number 5 becomes "5".
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            m_constants.appendConstant(ConstantEntry(it.key(), it.value().toVariant().toString(), ConstantEntry::c_editable));
    }

    m_externalLinks.clear();
    for (const QJsonValue &element : general.value(c_keyExternalLinks).toArray()) {
        const QJsonObject linkObject = element.toObject();
        // The name is the key by which links are found when they are added, deleted or filtered,
        // so an entry without one is of no use.
        if (!linkObject.contains(c_keyName)) {
            D_LOG(critical) << "ERROR: element in external data does not contain name parameter";
            continue;
        }
        QVariantMap link = linkObject.toVariantMap();
        // toVariantMap leaves the ids as a list of variants; links added or filtered at run time
        // hold a QStringList, and loaded ones get the same form here.
        if (linkObject.value(c_keyStepIds).isArray())
            link.insert(c_keyStepIds, toStringList(linkObject.value(c_keyStepIds).toArray()));
        m_externalLinks.append(link);
    }
}
