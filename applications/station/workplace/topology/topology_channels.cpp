/*
 * Fills list models from the channels in device and tool configurations, edits the links between
 * them, and resizes a tool's channel modules. updateIoLinksModel() has to run first for a device
 * and tool pair: it stores both ids and loads the link map, which TopologyGraph edits and
 * setIoConnections() hands back to the tool. Resizing acts on the tool last opened by editNode(),
 * whose channel model and tree give the module size and the present count.
 */
#include <station/workplace/topology/topology_graph.h>

#include <station/workplace/topology/topology_graph_p.h>
#include <station/workplace/topology/topology_log.h>

#include <utilities/configuration/element.h>
#include <station/workplace/workspace/workspace.h>

using namespace TopologyEditor;

namespace {

//! The braced form of an object identifier, however it was written.
QString bracedId(const QString &uid)
{
    return QUuid(uid).toString();
}

} // namespace

void ChannelLinks::jsonToModel(const QJsonValue &channels, OLM_ChannelModel *model, const QString &filterType)
{
    if (!model)
        return;
    model->clear();
    // A filtered list starts with a blank record, so the device lists offer an empty choice; the
    // unfiltered tool list has none.
    if (!filterType.isEmpty())
        model->append(QSharedPointer<ChannelModel>::create());
    for (const QJsonValue &entry : channels.toArray()) {
        const QJsonObject channel = entry.toObject();
        const QString visibility = channel.value(QStringLiteral("visibility")).toString();
        // A channel that states no visibility counts as private.
        if (visibility.isEmpty() || visibility == QLatin1String("private"))
            continue;
        const QJsonValue value = channel.value(c_value);
        if (!value.isArray())
            continue;
        auto record = QSharedPointer<ChannelModel>::create();
        record->setId(channel.value(c_id).toString());
        record->setName(channel.value(c_name).toString());
        record->setVisibility(visibility);
        for (const QJsonValue &sub : value.toArray()) {
            const QJsonObject subEntry = sub.toObject();
            const QString subId = subEntry.value(c_id).toString();
            if (subId == QLatin1String("type"))
                record->setType(subEntry.value(c_value).toVariant().toString());
            else if (subId == QLatin1String("role"))
                record->setRole(subEntry.value(c_value).toVariant().toString());
        }
        // The type is nested in the channel's value, so the filter can only run once the
        // sub-entries are read.
        if (!filterType.isEmpty() && record->type() != filterType)
            continue;
        d.portTitles.insert(record->id(), record->name());
        model->append(record);
    }
}

void ChannelLinks::updateIoLinksModel(const QString &leftUuid, const QString &rightUuid)
{
    d.currentLinkDevice = leftUuid;
    d.currentLinkTool = rightUuid;
    d.linkMap.clear();

    // When an element is not found these stay without channels, so the models below drop the
    // previous pair's entries instead of keeping them.
    QJsonValue deviceChannels;
    QJsonValue toolChannels;
    QJsonArray storedLinks;
    if (d.hasWorkspace()) {
        if (const QSharedPointer<Element> device = d.findDevice(leftUuid))
            deviceChannels = device->configuration.value(c_channels);
        if (const QSharedPointer<Element> tool = d.findTool(rightUuid)) {
            toolChannels = tool->configuration.value(c_channels);
            storedLinks = tool->linkChannels.value(bracedId(leftUuid)).toArray();
        }
    }
    jsonToModel(deviceChannels, &d.devAnalogInProps, QStringLiteral("analogInput"));
    jsonToModel(deviceChannels, &d.devAnalogOutProps, QStringLiteral("analogOutput"));
    jsonToModel(deviceChannels, &d.devDigitalInProps, QStringLiteral("digitalInput"));
    jsonToModel(deviceChannels, &d.devDigitalOutProps, QStringLiteral("digitalOutput"));
    jsonToModel(toolChannels, &d.toolProps, QString());

    d.toolLinks.clear();
    for (const QJsonValue &entry : storedLinks) {
        const QJsonObject pair = entry.toObject();
        auto link = QSharedPointer<ChannelModel>::create();
        link->setId(pair.value(c_id).toString());
        link->setValue(pair.value(c_value).toString());
        d.toolLinks.append(link);
        // In a stored pair c_value is the tool channel and c_id the device channel, so the map
        // runs from tool to device.
        d.linkMap.insert(link->value(), link->id());
    }
    Q_EMIT d.q.sigSelectionChanged();
}

void ChannelLinks::setIoConnections()
{
    QJsonArray pairs;
    // The whole map is written, including tool channels that getDeviceLink() entered with a blank
    // device channel.
    for (auto it = d.linkMap.cbegin(); it != d.linkMap.cend(); ++it)
        pairs.append(QJsonObject{{c_id, it.value()}, {c_value, it.key()}});
    if (!d.hasWorkspace())
        return;
    const QUuid toolId(d.currentLinkTool);
    for (const QSharedPointer<Element> &tool : d.tools()) {
        if (tool && tool->objId == toolId)
            tool->setLinkChannels(bracedId(d.currentLinkDevice), pairs);
    }
}

int ChannelLinks::currentModulesNumber() const
{
    const int rows = d.channelsTree.rowCount();
    // Twelve rows with a model of four channels make 3 modules; without a model each row counts as
    // one.
    return d.channelModelSize > 0 ? rows / d.channelModelSize : rows;
}

void ChannelLinks::setChannelsSize(int size)
{
    const int moduleSize = d.channelModel.size();
    // Without a channel model there is no module size, and the division below would be by zero.
    if (moduleSize < 1)
        return;
    const int current = d.channelsTree.rowCount() / moduleSize;
    if (!d.hasWorkspace())
        return;
    const QString uid = d.currentNodeUid;
    const QSharedPointer<Element> tool = d.findTool(uid);
    if (!tool)
        return;
    if (current < size) {
        // editNode() reloads the channel model from the tool: work on a copy.
        const QJsonArray model = d.channelModel;
        // Going from 2 modules to 3 creates module 3 alone: an id "in%" becomes "in3" and a name
        // "Input" becomes "Input3".
        for (int module = current + 1; module <= size; ++module) {
            const QString number = QString::number(module);
            for (const QJsonValue &entry : model) {
                QJsonObject channel = entry.toObject();
                if (channel.contains(c_id))
                    channel.insert(c_id, channel.value(c_id).toString().replace(QLatin1Char('%'), number));
                if (channel.contains(c_name))
                    channel.insert(c_name, QString(channel.value(c_name).toString() + number));
                tool->insertInConfiguration(c_channels, channel);
                d.q.editNode(uid);
            }
        }
    } else if (size < current) {
        // Shrinking to 2 modules of four channels asks the tool to keep 8 entries.
        tool->keepNParameter(c_channels, size * moduleSize);
        d.q.editNode(uid);
    }
}

int ChannelLinks::getChildrenCount(const QString &uid) const
{
    if (!d.hasWorkspace())
        return 0;
    int count = 0;
    for (const QSharedPointer<Element> &tool : d.tools()) {
        // The ids are compared as text, so uid must have the braced lower-case form that
        // QUuid::toString() gives.
        if (tool && tool->getParentUuid().toString() == uid)
            ++count;
    }
    return count;
}
