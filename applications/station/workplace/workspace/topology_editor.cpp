/*
 * Edits the topology held in WorkspacePrivate while the workspace runs. Adding creates elements,
 * enters them in d.elements, marks the device or tool in d.pendingBuilds and requests its instance
 * with sigBuildInstance(). Deleting takes an element out of its model and d.elements, requests the
 * end of its instance with sigDeleteInstance() and then clears the links others hold to it.
 * deleteDevice() and deleteTool() call each other, and deleteEmptiedDevice keeps that from going
 * round in circles. TopologyLoader finishes what is added here, including the driver of a new
 * device, when the build is reported.
 */
#include <station/workplace/workspace/topology_editor.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <station/common/d_notification_item.h>
#include <utilities/logging/d_utilities_log.h>
#include <device/device.h>
#include <utilities/configuration/element.h>
#include <tool/tool.h>

#include <QJsonObject>

namespace StationWorkspace {

namespace {

// One property of a GPIO tool channel, as the GPIO plug-in reads it.
QJsonObject gpioChannelProperty(const QString &id, const QString &value, const QString &visibility)
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), id },
        { QStringLiteral("value"), value },
        { QStringLiteral("comment"), id },
        { QStringLiteral("visibility"), visibility },
    };
}

// The tool side of a device channel: what the device outputs, the tool reads, and the other way round.
QString mirroredChannelType(const QString &deviceType)
{
    // Whatever is neither of the two digital types gives "analogOutput"; createChannelsForGpio()
    // passes just one such type, "analogInput".
    if (deviceType == QLatin1String("digitalOutput"))
        return QStringLiteral("digitalInput");
    if (deviceType == QLatin1String("digitalInput"))
        return QStringLiteral("digitalOutput");
    return QStringLiteral("analogOutput");
}

// The entry has both "id" and "value", which updatePluginParameters() requires before it changes a
// parameter.
QJsonObject spindleIdParameter(int spindle)
{
    return QJsonObject {
        { QStringLiteral("id"), QStringLiteral("spindle_Id") },
        { QStringLiteral("name"), QStringLiteral("Spindle Id") },
        { QStringLiteral("varType"), QStringLiteral("number") },
        { QStringLiteral("value"), spindle },
        { QStringLiteral("visibility"), QStringLiteral("public") },
    };
}

} // namespace

QString TopologyEditor::generateUniqueRef(const QString &reference) const
{
    // The highest number in use decides and gaps are not filled: with "Press" and "Press#4" taken,
    // the result is "Press#5". The plain name counts as 1, so "Press" alone gives "Press#2"; a
    // reference nobody uses comes back unchanged.
    const QString prefix = reference + QLatin1Char('#');
    int counter = 0;
    for (const auto &element : d.elements) {
        if (!element)
            continue;
        if (element->name == reference) {
            counter = qMax(counter, 1);
        } else if (element->name.startsWith(prefix)) {
            // A suffix that is not a whole decimal number, as in "Press#left", is ignored.
            bool isNumber = false;
            const int number = element->name.mid(prefix.size()).toInt(&isNumber, 10);
            if (isNumber)
                counter = qMax(counter, number);
        }
    }
    return counter == 0 ? reference : prefix + QString::number(counter + 1);
}

void TopologyEditor::addDevice(const QString &pluginId, const QString &linkPluginId, const QString &reference,
                               const QString &opType, const QString &opRev)
{
    const QUuid driverId = QUuid::createUuid();
    auto driver = QSharedPointer<Element>::create(driverId.toString(), linkPluginId);
    // The driver is only entered here; the build request at the end names the device alone.
    d.elements.insert(driverId, driver);

    const QUuid deviceId = QUuid::createUuid();
    auto device = QSharedPointer<Element>::create(deviceId.toString(), pluginId);
    device->linkedElements.insert(driverId, driver);
    device->reference = reference;
    device->setOpType(opType);
    device->setOpRev(opRev);
    device->name = generateUniqueRef(reference);

    d.elements.insert(deviceId, device);
    if (d.workplaceElement)
        d.workplaceElement->linkedElements.insert(deviceId, device);
    // The driver is requested once the device is built, with the device's
    // driver defaults; the device stays pending until then so that the chain
    // cannot start without its driver.
    d.addedDriverOfDevice.insert(deviceId, driverId);
    // Must be marked before the report of the build arrives: TopologyLoader::pluginInstanceBuilt()
    // starts the initialisation only for an id it finds in this set.
    d.pendingBuilds.insert(deviceId);
    emit d.q->sigBuildInstance(device->plgId, deviceId);
}

void TopologyEditor::addTool(const QString &pluginId, const QString &deviceUid, const QString &reference)
{
    const QUuid toolId = QUuid::createUuid();
    auto tool = QSharedPointer<Element>::create(toolId.toString(), pluginId);
    const QUuid deviceId(deviceUid);
    // An unknown deviceUid gives a null pointer: the link is then entered by id with nothing
    // behind it, and the channel setup below is skipped.
    const QSharedPointer<Element> device = d.elements.value(deviceId);
    tool->linkedElements.insert(deviceId, device);
    tool->reference = reference;
    tool->name = generateUniqueRef(reference);

    if (device) {
        if (tool->plgId == Workspace::c_gpioToolPluginId) {
            QJsonArray channels;
            QJsonArray links;
            createChannelsForGpio(device, channels, links);
            tool->setConfiguration(QStringLiteral("channels"), channels);
            // Replaces the name made by generateUniqueRef(): reference "IO" on the device "Box#2"
            // gives "IO: Box#2".
            tool->name = reference + QStringLiteral(": ") + device->name;
            tool->setLinkChannels(device->getObjectId(), links);
        } else if (tool->plgId == Workspace::c_positioningArmPluginId) {
            tool->setLinkChannels(device->getObjectId(),
                                  QJsonArray {
                                      QJsonObject { { QStringLiteral("id"), QStringLiteral("RA1") },
                                                    { QStringLiteral("value"), QStringLiteral("Axis X") } },
                                      QJsonObject { { QStringLiteral("id"), QStringLiteral("RA2") },
                                                    { QStringLiteral("value"), QStringLiteral("Axis Y") } },
                                  });
        }
    }
    if (tool->plgId == Workspace::c_nutrunnerPluginId || tool->plgId == Workspace::c_riveterPluginId) {
        // The root holds every device, so the first tool of a device is spindle 1.
        int spindle = 0;
        // The count is taken before the new tool enters d.elements. With one tool already on the
        // device, the root and that tool link to it, so the new one becomes spindle 2; entering it
        // first would give 3.
        for (const auto &element : d.elements) {
            if (element && element->linkedElements.contains(deviceId))
                ++spindle;
        }
        tool->setConfiguration(QStringLiteral("parameters"), QJsonArray { spindleIdParameter(spindle) });
    }

    d.elements.insert(toolId, tool);
    if (d.workplaceElement)
        d.workplaceElement->linkedElements.insert(toolId, tool);
    d.pendingBuilds.insert(toolId);
    emit d.q->sigBuildInstance(tool->plgId, toolId);
}

// Sorts the device's channels into three groups and writes them out as digital outputs, digital
// inputs, then raw analog inputs, whatever their order in the configuration. Both arrays are
// appended to, not cleared, so the caller passes them empty. A null device leaves them as they
// are.
void TopologyEditor::createChannelsForGpio(const QSharedPointer<Element> &device, QJsonArray &channels,
                                           QJsonArray &links)
{
    if (!device)
        return;

    struct DeviceChannel
    {
        QString id;
        QString type;
    };
    QList<DeviceChannel> digitalOutputs;
    QList<DeviceChannel> digitalInputs;
    QList<DeviceChannel> rawAnalogInputs;

    const QJsonArray deviceChannels = device->configuration.value(QStringLiteral("channels")).toArray();
    for (const QJsonValue &entryValue : deviceChannels) {
        const QJsonObject entry = entryValue.toObject();
        const QJsonValue properties = entry.value(QStringLiteral("value"));
        // A skipped entry takes no number, so the tool's channel numbers stay without gaps.
        if (!entryValue.isObject() || !properties.isArray())
            continue;
        // Going through a variant also accepts an id saved as a number: 3 becomes "3".
        DeviceChannel channel { entry.value(QStringLiteral("id")).toVariant().toString(), {} };
        bool raw = false;
        for (const QJsonValue &propertyValue : properties.toArray()) {
            const QJsonObject property = propertyValue.toObject();
            const QString propertyId = property.value(QStringLiteral("id")).toString();
            if (propertyId == QLatin1String("type"))
                channel.type = property.value(QStringLiteral("value")).toVariant().toString();
            else if (propertyId == QLatin1String("rawValue"))
                raw = property.value(QStringLiteral("value")).toBool(false);
        }
        // An analog input is taken only when its "rawValue" is the boolean true; a missing
        // property or the text "true" leaves it out. Other types, analog outputs included, get no
        // tool channel.
        if (channel.type == QLatin1String("digitalOutput"))
            digitalOutputs.append(channel);
        else if (channel.type == QLatin1String("digitalInput"))
            digitalInputs.append(channel);
        else if (channel.type == QLatin1String("analogInput") && raw)
            rawAnalogInputs.append(channel);
    }

    for (const auto *group : { &digitalOutputs, &digitalInputs, &rawAnalogInputs }) {
        int position = 0;
        for (const DeviceChannel &channel : *group) {
            // Numbering restarts with each group: device channels A (digitalOutput), B
            // (digitalInput) and C (digitalOutput) become digitalOutput1 for A, digitalOutput2 for
            // C and digitalInput1 for B.
            const QString toolChannelId = channel.type + QString::number(++position);
            // The direction follows the device's channel type while the "type" property is
            // mirrored: a digitalOutput gives direction "out" and type "digitalInput".
            const QString direction = channel.type == QLatin1String("digitalOutput") ? QStringLiteral("out")
                                                                                   : QStringLiteral("in");
            channels.append(QJsonObject {
                { QStringLiteral("id"), toolChannelId },
                { QStringLiteral("name"), toolChannelId },
                { QStringLiteral("visibility"), QStringLiteral("public") },
                { QStringLiteral("value"),
                  QJsonArray {
                      gpioChannelProperty(QStringLiteral("direction"), direction, QStringLiteral("readonly")),
                      gpioChannelProperty(QStringLiteral("type"), mirroredChannelType(channel.type),
                                          QStringLiteral("private")),
                  } },
            });
            // Pairs the two sides: "id" is the device's channel, "value" the tool's. The latter
            // has to be the id appended to the channels above, or the link would name a channel
            // the tool does not have.
            links.append(QJsonObject { { QStringLiteral("id"), channel.id }, { QStringLiteral("value"), toolChannelId } });
        }
    }
}

void TopologyEditor::updatePluginParameters(const QUuid &objectId, const QVariantMap &values)
{
    const QSharedPointer<Element> element = d.elements.value(objectId);
    if (!element) {
        D_LOG(critical) << "ERROR: Failure to get Element with objectId :" << objectId;
        return;
    }
    // The maintenance values a tool's panel edits are added when the list
    // lacks them: the edit has already reached the element record, and
    // dropping it here would lose it at the next start.
    static const QStringList maintenanceKeys { QStringLiteral("serialNumber"), QStringLiteral("validityDate"),
                                               QStringLiteral("alertBeforeExpiration") };
    // This is a working copy; the edits take effect when the whole list is set again at the end.
    QJsonArray parameters = element->getParameters();
    // A value without a matching entry is dropped unless its key is one of the maintenance keys.
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        bool found = false;
        for (int i = 0; i < parameters.size(); ++i) {
            QJsonObject parameter = parameters.at(i).toObject();
            if (!parameter.contains(QStringLiteral("id")) || !parameter.contains(QStringLiteral("value"))
                || parameter.value(QStringLiteral("id")).toString() != value.key())
                continue;
            // Only "value" changes, so the entry keeps its visibility and other fields. at()
            // returned a copy, hence the replace().
            parameter.insert(QStringLiteral("value"), QJsonValue::fromVariant(value.value()));
            parameters.replace(i, parameter);
            found = true;
            break;
        }
        // Public, as only public entries are written to the file.
        if (!found && maintenanceKeys.contains(value.key()))
            parameters.append(QJsonObject { { QStringLiteral("id"), value.key() },
                                            { QStringLiteral("value"), QJsonValue::fromVariant(value.value()) },
                                            { QStringLiteral("visibility"), QStringLiteral("public") } });
    }
    element->setConfiguration(QStringLiteral("parameters"), parameters);
}

// Null entries still count in the index, so the result fits removeAt() on the same list.
template<class T>
int TopologyEditor::rowOf(const QList<QSharedPointer<T>> &items, const QUuid &objectId, const char *nullEntry) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i)) {
            D_LOG(critical) << nullEntry << i << "is null";
            continue;
        }
        if (items.at(i)->objId == objectId)
            return i;
    }
    return -1;
}

void TopologyEditor::forgetLinksTo(const QUuid &objectId)
{
    // The root links to every device and tool; a tool may also link to
    // several devices and keeps the others.
    if (d.workplaceElement)
        d.workplaceElement->linkedElements.remove(objectId);
    for (const auto &element : qAsConst(d.elements)) {
        if (!element)
            continue;
        // Both records of the link have to go: one is keyed by the id, the other by its text form.
        element->linkedElements.remove(objectId);
        element->linkChannels.remove(objectId.toString());
    }
}

bool TopologyEditor::isStillLinked(const QUuid &objectId) const
{
    // deleteDevice() asks this after the device has left d.elements; before that, the device's own
    // link to its driver would make the answer true.
    for (const auto &element : d.elements) {
        if (element && element->linkedElements.contains(objectId))
            return true;
    }
    return false;
}

bool TopologyEditor::deleteDevice(const QString &objectId, bool allowOnBoardGpioDevice)
{
    const QUuid id(objectId);
    if (objectId.isEmpty() || !d.elements.contains(id)) {
        D_LOG(debug) << "Unfound device to delete with objectId" << objectId;
        return false;
    }

    const auto &devices = d.devices->m_items;
    // An element that is known but has no entry in the device model gives true with nothing
    // removed; false is kept for an unknown id or a protected device.
    const int row = rowOf(devices, id, "Workspace::deleteDevice: device at index");
    if (row < 0)
        return true;

    // The copied pointer keeps the device usable after its row is gone; its parent id is the
    // fallback below when d.elements holds a null entry.
    const QSharedPointer<Device> device = devices.at(row);
    if (!allowOnBoardGpioDevice && device->plgId == Workspace::c_onBoardGpioPluginId) {
        D_LOG(debug) << "Not allowed to remove device with objectId" << objectId << ":" << device->reference;
        return false;
    }

    // value() gives 0 when no connect instruction is recorded for the device, and then there is
    // nothing to stop.
    if (const qulonglong connectId = d.connectInstructions.value(id)) {
        if (d.instructionRunner)
            d.instructionRunner->stopTheInstruction(connectId);
        else
            D_LOG(critical) << "Workspace::sltPluginInstanceRemoved: m_instructionRunner is null";
    }

    d.devices->removeAt(row);

    // The driver's id has to be read before the element is removed; it is needed at the very end.
    const QSharedPointer<Element> deviceElement = d.elements.value(id);
    const QUuid driverId = deviceElement ? deviceElement->getParentUuid() : device->getParentUuid();
    d.elements.remove(id);
    d.addedDriverOfDevice.remove(id);

    const auto notification = d.notificationIndex.find(id);
    if (notification != d.notificationIndex.end()) {
        // The index holds rows of d.notifications, so the entries behind the removed one move up:
        // with rows 0, 1 and 2, removing 1 turns the 2 into a 1 and leaves the 0. The row is
        // copied first, as erase() invalidates the iterator.
        const int position = notification.value();
        d.notificationIndex.erase(notification);
        d.notifications->removeAt(position);
        for (auto &stored : d.notificationIndex) {
            if (stored > position)
                --stored;
        }
        emit d.q->notificationsChanged();
    }

    // The tools go before the device itself. Each tool is looked at once,
    // so that one that cannot be removed does not hold the loop.
    QStringList toolIds;
    const auto &tools = d.tools->m_items;
    for (int i = 0; i < tools.size(); ++i) {
        if (!tools.at(i)) {
            D_LOG(critical) << "Workspace::deleteDevice: tool at index" << i << "is null";
            continue;
        }
        if (tools.at(i)->getParentUuid() == id)
            toolIds.append(tools.at(i)->getObjectId());
    }
    // The ids were collected beforehand because deleteTool() removes rows from the very list
    // walked above. Passing false keeps it from calling back into deleteDevice() when the last
    // tool goes.
    for (const QString &toolId : qAsConst(toolIds))
        deleteTool(toolId, false);

    emit d.q->sigDeleteInstance(id);
    forgetLinksTo(id);

    // A lower element that other elements still link to (an end element
    // closing several chains, a driver serving another device) stays: the
    // saved file would otherwise name an element it no longer holds, and
    // such a file does not load.
    if (!driverId.isNull() && !isStillLinked(driverId)) {
        d.driverElements.remove(driverId.toString());
        d.elements.remove(driverId);
        emit d.q->sigDeleteInstance(driverId);
    }
    return true;
}

bool TopologyEditor::deleteTool(const QString &objectId, bool deleteEmptiedDevice)
{
    const QUuid id(objectId);
    if (objectId.isEmpty() || !d.elements.contains(id))
        return false;

    const auto &tools = d.tools->m_items;
    const int row = rowOf(tools, id, "Workspace::deleteTool: tool at index");
    if (row < 0)
        return true;

    const QSharedPointer<Tool> tool = tools.at(row);
    d.tools->removeAt(row);

    QUuid deviceId;
    // The device is looked up while the tool's element still exists. Without the flag the id stays
    // null and the method returns before it counts the remaining tools.
    if (deleteEmptiedDevice) {
        const QSharedPointer<Element> toolElement = d.elements.value(id);
        deviceId = toolElement ? toolElement->getParentUuid() : tool->getParentUuid();
    }
    d.elements.remove(id);

    emit d.q->sigDeleteInstance(id);
    forgetLinksTo(id);

    if (deviceId.isNull())
        return true;

    int remainingTools = 0;
    // The deleted tool has already left d.tools, so a count of 0 means it was the last one. A link
    // to the device is enough to count, whether or not the device is that tool's parent.
    for (const auto &other : d.tools->m_items) {
        if (!other) {
            D_LOG(critical) << "Workspace::deleteTool: tool data is null";
            continue;
        }
        if (other->linkedElements.contains(deviceId))
            ++remainingTools;
    }
    // With false the on-board GPIO device stays even without tools. The result is not passed on,
    // since the tool itself is gone either way.
    if (remainingTools == 0)
        deleteDevice(deviceId.toString(), false);
    return true;
}

} // namespace StationWorkspace
