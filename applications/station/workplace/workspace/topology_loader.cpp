/*
 * Turns the elements file into running plug-in instances. initialize() reads the file into
 * d.elementsConfig; loadConfiguration() makes the elements and walks the links down from the root,
 * requesting the builds. The build reports complete the elements and append them to d.initQueue.
 * When a report empties d.pendingBuilds, the queue is put in order and initialised one element at
 * a time, with m_awaitedInit naming the one whose answer is due. endChain() closes the run in
 * success and failure alike. Devices and tools added by TopologyEditor come through the same
 * reports and the same queue.
 */
#include <station/workplace/workspace/topology_loader.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/logging/d_utilities_log.h>
#include <device/device.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/json/json_tools.h>
#include <tool/tool.h>

#include <QFileInfo>
#include <QHash>
#include <QJsonValue>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <algorithm>
#include <functional>

namespace StationWorkspace {

namespace {

const QString c_parameters = QStringLiteral("parameters");
const QString c_channels = QStringLiteral("channels");
const QString c_driverDefaultParameters = QStringLiteral("driverDefaultParameters");

// The entry of \a array whose "id" is \a id, or an empty object.
QJsonObject entryWithId(const QJsonArray &array, const QString &id)
{
    // A missing or non-text "id" reads as an empty string, so an empty id finds the first entry
    // without a proper one. Of several entries with the same id the first wins.
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        if (object.value(QStringLiteral("id")).toString() == id)
            return object;
    }
    return {};
}

bool hasEntryWithId(const QJsonArray &array, const QString &id)
{
    // Compares ids the same way as entryWithId(), so a true here means that entryWithId() returns
    // a real entry and not its empty fallback.
    return std::any_of(array.begin(), array.end(), [&id](const QJsonValue &entry) {
        return entry.toObject().value(QStringLiteral("id")).toString() == id;
    });
}

/*
 * The channels of a built element: the configured ones in their order, each
 * replaced by the declared channel of the same id (keeping the configured
 * name), then the declared channels nobody configured.
 */
QJsonArray mergeChannels(const QJsonArray &configured, const QJsonArray &declared)
{
    // Example: configured A (named "Left") and X, declared A (named "a") and B, give A with the
    // declared fields but the name "Left", then X unchanged, then B.
    QJsonArray merged;
    QSet<QString> matched;
    for (const QJsonValue &value : configured) {
        const QJsonObject channel = value.toObject();
        const QString id = channel.value(QStringLiteral("id")).toString();
        if (!hasEntryWithId(declared, id)) {
            merged.append(value);
            continue;
        }
        // Apart from the name, the declaration wins: other configured fields of a matched channel
        // are not carried over.
        QJsonObject completed = entryWithId(declared, id);
        if (channel.contains(QStringLiteral("name")))
            completed.insert(QStringLiteral("name"), channel.value(QStringLiteral("name")));
        merged.append(completed);
        matched.insert(id);
    }
    for (const QJsonValue &value : declared) {
        if (!matched.contains(value.toObject().value(QStringLiteral("id")).toString()))
            merged.append(value);
    }
    return merged;
}

/*
 * The channels an instance declares for \a reference: a non-empty
 * "<last word of the reference>_channels" parameter stands in for the
 * instance's own "channels", since one plug-in serves several models.
 */
QJsonArray declaredChannels(const QString &reference, const QJsonObject &description)
{
    const QJsonArray channels = description.value(c_channels).toArray();
    const QStringList words = reference.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return channels;
    // For the reference "Box M8" the parameter looked for is "M8_channels". When it is missing,
    // its value is no array or the array is empty, the instance's own channels are used.
    const QJsonObject parameter =
        entryWithId(description.value(c_parameters).toArray(), words.last() + QStringLiteral("_channels"));
    const QJsonArray modelChannels = parameter.value(QStringLiteral("value")).toArray();
    return modelChannels.isEmpty() ? channels : modelChannels;
}

// The declared parameters, each taken from the element when it has one of that id.
QJsonArray declaredParametersWithOwnValues(const QJsonArray &own, const QJsonArray &declared)
{
    // The whole entry is taken from the element, not just its value. Declared p and q with own q
    // and r give the declared p and the own q; r is left out here and is added back by
    // mergeDriverParameters() in completeElement().
    QJsonArray result;
    for (const QJsonValue &value : declared) {
        const QString id = value.toObject().value(QStringLiteral("id")).toString();
        result.append(hasEntryWithId(own, id) ? QJsonValue(entryWithId(own, id)) : value);
    }
    return result;
}

QString roleOfType(const QMap<QUuid, int> &types, const QUuid &objectId)
{
    // An id without a recorded type gives an empty string, which is distinct from "UNKNOWN" for a
    // recorded type that has no role here.
    if (!types.contains(objectId))
        return QString();
    switch (types.value(objectId)) {
    case IPlugin::Device:
        return QStringLiteral("device");
    case IPlugin::Driver:
        return QStringLiteral("driver");
    case IPlugin::Tool:
        return QStringLiteral("tool");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// Null entries are dropped on the way. The items are held in a separate list because the model is
// cleared before it is filled again, and the stable sort keeps the present order of names that
// differ only in case, such as "Arm" and "arm".
template<class Model, class Item>
void sortByLowerCasedName(Model *model)
{
    if (!model)
        return;
    QList<QSharedPointer<Item>> items;
    for (const auto &item : model->m_items) {
        if (item)
            items.append(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const QSharedPointer<Item> &a, const QSharedPointer<Item> &b) {
        return a->name.toLower() < b->name.toLower();
    });
    model->clear();
    model->setItems(items);
}

} // namespace

QJsonObject TopologyLoader::withParameterEntries(const QJsonObject &elements)
{
    // Without a plug-ins manager the driver list is empty, so no entry is converted and the
    // elements come back as they were.
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    const QList<QUuid> drivers = manager ? manager->getUuidListFromType(IPlugin::Driver) : QList<QUuid>();
    QJsonObject result = elements;
    for (auto it = result.begin(); it != result.end(); ++it) {
        QJsonObject entry = it.value().toObject();
        const QJsonValue parameters = entry.value(c_parameters);
        // Only drivers whose parameters are saved as an object are converted; a list is already in
        // the wanted form.
        if (!parameters.isObject() || !drivers.contains(QUuid(entry.value(QStringLiteral("plgId")).toString())))
            continue;
        QJsonArray entries;
        const QJsonObject values = parameters.toObject();
        // Example: {"port": 3} becomes a list with the one entry {"id": "port", "value": 3}, the
        // form in which mergeDriverParameters() compares ids.
        for (auto value = values.constBegin(); value != values.constEnd(); ++value)
            entries.append(QJsonObject { { QStringLiteral("id"), value.key() }, { QStringLiteral("value"), value.value() } });
        entry.insert(c_parameters, entries);
        it.value() = entry;
    }
    return result;
}

bool TopologyLoader::initialize(const QString &elementsFilePath)
{
    // The path is set again only after a successful load, so it stays empty when loading fails.
    d.elementsFilePath.clear();
    d.loadingTimer->start();

    // A file that does not parse is moved aside, its last good version used
    // (restored when missing too); without one the workspace starts empty,
    // and the file written at the next save is a new one beside the broken.
    DConfigurationFile::Outcome outcome = DConfigurationFile::Outcome::Missing;
    const QJsonObject file = DConfigurationFile::readObject(elementsFilePath, &outcome, true);
    if (outcome == DConfigurationFile::Outcome::Read || outcome == DConfigurationFile::Outcome::RestoredLastGood) {
        const QJsonValue elements = JsonTools::getValue(file, QStringLiteral("elements"));
        if (elements.isObject())
            d.elementsConfig = withParameterEntries(elements.toObject());
        else
            D_LOG(critical) << "ERROR: Failure to get elements configuration in file :" << elementsFilePath;
    } else if (outcome == DConfigurationFile::Outcome::Missing) {
        D_LOG(critical) << "ERROR: Failure to find elements configuration file :" << elementsFilePath;
    }

    // loadConfiguration() fails without a root element, so an empty configuration gets one that
    // links to nothing.
    if (d.elementsConfig.isEmpty()) {
        const QString rootId = Workspace::c_workspaceId.toString();
        d.elementsConfig.insert(rootId, QJsonObject{{QStringLiteral("name"), QStringLiteral("Workspace")},
                                                    {QStringLiteral("objId"), rootId},
                                                    {QStringLiteral("plgId"), Workspace::c_rootPluginId.toString()}});
    }

    // The plug-ins read their element's section from the main configuration.
    if (d.mainConfig) {
        // mainConfigSnapshot() reads under the same lock. It is held for the insertion alone and
        // is free again before the load begins.
        QWriteLocker locker(&mainConfigurationLock());
        d.mainConfig->insert(QStringLiteral("elements"), d.elementsConfig);
    }

    const bool ok = loadConfiguration();
    if (ok)
        d.elementsFilePath = elementsFilePath;
    return ok;
}

bool TopologyLoader::loadConfiguration()
{
    resetWorkspace();

    for (auto it = d.elementsConfig.constBegin(); it != d.elementsConfig.constEnd(); ++it) {
        const QUuid objectId(it.key());
        if (!it.value().isObject()) {
            D_LOG(critical) << "ERROR: configuration file is not a valid workplace definition file!";
            continue;
        }
        QSharedPointer<Element> element(new Element(it.key(), it.value().toObject()));
        d.elements.insert(objectId, element);
        // The root has to match twice, by the workspace's id and by the root plug-in's id. With
        // the right id but another plug-in, d.workplaceElement stays null and the load fails
        // below.
        if (objectId != Workspace::c_workspaceId)
            continue;
        if (element->plgId == Workspace::c_rootPluginId)
            d.workplaceElement = element;
        else
            D_LOG(critical) << "ERROR: configuration file is not a valid workplace definition file!";
    }

    if (!d.workplaceElement) {
        D_LOG(critical) << "ERROR: Failure to create the workspace element in" << d.q;
        return false;
    }
    if (!d.workplaceElement->isValid()) {
        D_LOG(critical) << "ERROR: The workspace element is not valid in" << d.q;
        return false;
    }

    for (int toolType : {5, 3, 6, 2, 1, 0, -1})
        d.queries.initToolsList(toolType);

    QObject *manager = getPluginsManagerToConnect();
    if (!manager) {
        D_LOG(critical) << "ERROR: Failure to get plugins manager pointer in the workspace";
        return false;
    }
    // Queued signals copy their arguments, which Qt can do only for types it has registered;
    // pDElement is one of them.
    qRegisterMetaType<pDElement>();
    // Queued delivery means that a build requested during the link walk is reported back after the
    // walk, not in the middle of it.
    const auto type = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    // The workspace's own slots are private: the connections go by signature.
    struct Connection
    {
        QObject *sender;
        const char *signal;
        QObject *receiver;
        const char *slot;
        int bit;
    };
    QObject *workspace = d.q;
    const Connection connections[] = {
        {workspace, SIGNAL(sigBuildInstance(QUuid, QUuid)), manager, SLOT(sltCreatePluginInstance(QUuid, QUuid)),
         0x1},
        {workspace, SIGNAL(sigDeleteInstance(QUuid)), manager, SLOT(sltDeletePluginInstance(QUuid)), 0x2},
        {workspace, SIGNAL(sigInitPluginInstance(QUuid, QVariantMap, QVariantMap)), manager,
         SLOT(sltInitPluginInstance(QUuid, QVariantMap, QVariantMap)), 0x4},
        {manager, SIGNAL(sigPluginInstanceCreated(QUuid, pDElement, bool)), workspace,
         SLOT(sltPluginInstanceBuilt(QUuid, pDElement, bool)), 0x10},
        {manager, SIGNAL(sigPluginInstanceDeleted(QUuid)), workspace, SLOT(sltPluginInstanceDeleted(QUuid)), 0x20},
        {manager, SIGNAL(sigInstanceInitDone(QUuid, bool)), workspace, SLOT(sltInitNextLinkedPlugin(QUuid, bool)),
         0x40},
        {workspace, SIGNAL(sigInitPluginsDone(bool)), workspace, SLOT(sltInitPluginsDone(bool)), 0x100},
    };
    int errorCode = 0;
    // All connections are tried before giving up, so that the log names every failure: if those
    // with 0x2 and 0x10 fail, errorCode is logged as 12.
    for (const Connection &connection : connections) {
        if (!QObject::connect(connection.sender, connection.signal, connection.receiver, connection.slot, type))
            errorCode |= connection.bit;
    }
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to make connections between" << manager << "and the workspace" << d.q
                        << "; errorCode =" << QString::number(errorCode, 16);
        return false;
    }

    // Comes last because the walk emits sigBuildInstance(), and a signal emitted before its
    // connection exists is lost.
    return buildLinksInstances(d.workplaceElement);
}

void TopologyLoader::resetWorkspace()
{
    d.elements.clear();
    d.instanceTypes.clear();
    d.workplaceElement.reset();
    d.tools->clear();
    d.toolsListsByType.clear();
    d.devices->clear();
    d.driverElements.clear();
    d.initQueue.clear();
    d.connectInstructions.clear();
    // The queue is gone: an answer still on its way is no longer awaited.
    m_awaitedInit = QUuid();
    m_addedDriversBuilding.clear();
}

bool TopologyLoader::buildLinksInstances(QSharedPointer<Element> element)
{
    // Each call starts with empty sets, so elements finished in an earlier walk are looked at
    // again.
    LinkWalk walk;
    return buildLinksBelow(element, walk);
}

bool TopologyLoader::buildLinksBelow(const QSharedPointer<Element> &element, LinkWalk &walk)
{
    if (!element)
        return true;
    // onPath holds the chain from the start down to this element, and done holds the elements
    // finished below. If B and C both link to D, D is in done but not on the path when C reaches
    // it, so it is accepted and not walked again.
    walk.onPath.insert(element.data());
    for (auto it = element->linkedElements.begin(); it != element->linkedElements.end(); ++it) {
        const QUuid lowerId = it.key();
        // A link that already carries its element is used as it is; otherwise the element is
        // looked up by id. One that cannot be found ends the whole walk, as each caller passes the
        // false on.
        const QSharedPointer<Element> lower = it.value() ? it.value() : d.elements.value(lowerId);
        if (!lower) {
            D_LOG(critical) << "ERROR: Failure to get link" << lowerId << "of element" << element->name;
            return false;
        }
        // The element file comes from outside: a link back up the chain
        // would walk for ever, and an element shared by several uppers is
        // walked below once, not once per path that reaches it. Such a link
        // stays unresolved: resolved, its shared pointer would close a
        // cycle that keeps the elements alive after the workspace let go.
        if (walk.onPath.contains(lower.data())) {
            D_LOG(critical) << "ERROR: Link" << lowerId << "of element" << element->name
                            << "leads back to an element above it";
            return false;
        }
        it.value() = lower;
        // The walk goes down before it requests the build of the lower element: for a tool on a
        // device with a driver, the requests go out as driver, device, tool.
        if (!walk.done.contains(lower.data()) && !buildLinksBelow(lower, walk))
            return false;
        // An end element gets no build request and so does not enter d.pendingBuilds, where it
        // would hold back the initialisation.
        if (lower->plgId == Workspace::c_endPluginId)
            continue;
        // The root gets no build request either; it is reported as built directly. Since it was
        // not pending, this report cannot start the chain.
        if (lower->plgId == Workspace::c_rootPluginId) {
            pluginInstanceBuilt(lowerId, pDElement(), true);
            continue;
        }
        // An element reached through several uppers is requested once, since its id is still
        // pending the second time.
        if (!d.pendingBuilds.contains(lowerId)) {
            d.pendingBuilds.insert(lowerId);
            emit d.q->sigBuildInstance(lower->plgId, lowerId);
        }
    }
    walk.onPath.remove(element.data());
    walk.done.insert(element.data());
    return true;
}

QJsonObject TopologyLoader::mainConfigSnapshot() const
{
    if (!d.mainConfig)
        return {};
    // The object is copied under the lock and the caller works on the copy, so later writes to the
    // main configuration do not reach it.
    QReadLocker locker(&mainConfigurationLock());
    return *d.mainConfig;
}

QJsonObject TopologyLoader::getPuginDefaultConfig(const QUuid &pluginId) const
{
    // A section that is missing or is no object gives an empty object, which means no defaults.
    return JsonTools::getValue(mainConfigSnapshot(), QStringLiteral("_hidden_.pluginsDefConf.") + pluginId.toString())
        .toObject();
}

QJsonArray TopologyLoader::mergeDriverParameters(const QJsonArray &current, const QJsonArray &declared)
{
    // Current entries keep their values and their place; declared ones are appended only for ids
    // not yet there. Current "baud" 9600 with declared "baud" 19200 and "parity" gives "baud"
    // 9600, then "parity".
    QJsonArray merged = current;
    for (const QJsonValue &entry : declared) {
        // Compared as text through a variant, so an id saved as the number 3 equals "3".
        const QString id = entry.toObject().value(QStringLiteral("id")).toVariant().toString();
        const bool known = std::any_of(current.begin(), current.end(), [&id](const QJsonValue &own) {
            return own.toObject().value(QStringLiteral("id")).toVariant().toString() == id;
        });
        if (!known)
            merged.append(entry);
    }
    return merged;
}

void TopologyLoader::pluginInstanceBuilt(const QUuid &objectId, const pDElement &instance, bool doneOk)
{
    // Only a report that empties the pending set starts the chain: reports of
    // instances the workspace did not ask for (steps) leave it alone.
    const bool wasPending = d.pendingBuilds.remove(objectId);
    // Each way out of this method calls this after its changes to the queue, so the chain does not
    // start without the element just reported.
    const auto startChainWhenAllBuilt = [this, wasPending] {
        if (wasPending && d.pendingBuilds.isEmpty())
            initLinkedPlugins();
    };

    const QSharedPointer<Element> element = d.elements.value(objectId);
    if (!element) {
        // An instance the topology does not know is an error, except for steps, which have no
        // element here.
        if (instance && instance->pluginType() != IPlugin::Step)
            D_LOG(critical) << "ERROR: Failure to get workspace element" << objectId;
        startChainWhenAllBuilt();
        return;
    }
    if (element->plgId == Workspace::c_rootPluginId) {
        d.initQueue.append(element);
        startChainWhenAllBuilt();
        return;
    }
    if (element->plgId == Workspace::c_endPluginId) {
        startChainWhenAllBuilt();
        return;
    }
    // Without an instance the element is not queued and so not initialised. Its report still
    // counts, otherwise one failed build would keep all the others waiting.
    if (!instance) {
        if (!doneOk) {
            D_LOG(critical) << "ERROR: Failure to create instance of plugin : name =" << element->name
                            << ", pluginId =" << element->plgId << ", objectId =" << objectId;
        }
        m_addedDriversBuilding.remove(objectId);
        startChainWhenAllBuilt();
        return;
    }

    element->pluginName = instance->pluginName();
    // The configured element is queued. completeElement() then puts a separate Element, Device or
    // Tool object in its place in d.elements, so the two have to be told apart when parameters
    // change later.
    d.initQueue.append(element);
    completeElement(objectId, element, instance);
    linkInstances(element, instance);
    // Has to follow completeElement(): for a device added at run time that call makes the driver
    // pending, which holds the chain back until the driver is built too.
    startChainWhenAllBuilt();
}

void TopologyLoader::completeElement(const QUuid &objectId, const QSharedPointer<Element> &element,
                                     const pDElement &instance)
{
    const QJsonObject description = QJsonObject::fromVariantMap(instance->instanceData());
    // Read before the switch below, which takes the id out of the set once the driver is complete.
    const bool isAddedDriver = m_addedDriversBuilding.contains(objectId);

    QMap<QString, QJsonValue> completion;
    QJsonValue addedDriverParameters(QJsonValue::Undefined);
    for (auto it = description.constBegin(); it != description.constEnd(); ++it) {
        if (it.key() == c_parameters && isAddedDriver) {
            // The driver's own parameters come first, valued by what its
            // device asked for; the device's further defaults follow them.
            const QJsonArray own = element->getParameters();
            addedDriverParameters =
                mergeDriverParameters(declaredParametersWithOwnValues(own, it.value().toArray()), own);
        } else if (it.key() == c_channels) {
            completion.insert(it.key(), mergeChannels(element->getChannels(),
                                                      declaredChannels(element->reference, description)));
        } else {
            completion.insert(it.key(), it.value());
        }
    }
    // The element is completed before the Driver, Tool or Device object is made from it, so that
    // the new object starts from the merged configuration.
    element->mergeParameters(completion);
    // Set whole: a merge would keep the order of what the element held
    // before, which puts the device's defaults first.
    if (!addedDriverParameters.isUndefined())
        element->setConfiguration(c_parameters, addedDriverParameters);

    const QJsonObject defaults = getPuginDefaultConfig(element->plgId);
    switch (instance->pluginType()) {
    case IPlugin::Driver: {
        // The plug-in's defaults are merged into the copy, which becomes the listed driver, while
        // the queued element goes on to its initialisation without them.
        QSharedPointer<Element> driver(new Element(*element));
        driver->mergeDefParameters(defaults);
        d.driverElements.insert(driver->getObjectId(), driver);
        d.elements.insert(objectId, driver);
        d.instanceTypes.insert(objectId, IPlugin::Driver);
        m_addedDriversBuilding.remove(objectId);
        break;
    }
    case IPlugin::Tool: {
        QSharedPointer<Tool> tool(new Tool(element));
        tool->mergeDefParameters(defaults);
        // The view answers getToolType() with the type its instance runs as.
        if (!tool->configuration.contains(QStringLiteral("toolType")))
            tool->setConfiguration(QStringLiteral("toolType"), instance->toolType());
        d.tools->append(tool);
        d.elements.insert(objectId, tool);
        d.instanceTypes.insert(objectId, IPlugin::Tool);
        // value() gives null when there is no list for this type; the tool is then found in
        // d.tools alone.
        if (OLM_Tool *list = d.toolsListsByType.value(instance->toolType()))
            list->append(tool);
        break;
    }
    case IPlugin::Device: {
        QSharedPointer<Device> device(new Device(element));
        device->mergeDefParameters(defaults);
        d.devices->append(device);
        d.elements.insert(objectId, device);
        d.instanceTypes.insert(objectId, IPlugin::Device);
        // Passes the configured element, whose links lead to the driver. Instance data without
        // driver defaults gives an empty array, which adds nothing.
        completeDriverOfDevice(element, QJsonValue::fromVariant(instance->instanceData().value(
                                                                    c_driverDefaultParameters))
                                            .toArray());
        break;
    }
    // Other types keep their configured element and get no entry in d.instanceTypes, so
    // roleOfType() returns an empty string for them.
    default:
        break;
    }
}

/*
 * A device tells what its driver needs ("driverDefaultParameters"). While
 * loading, the driver was built already; a device added at run time has its
 * driver built only now, once those parameters are known.
 */
void TopologyLoader::completeDriverOfDevice(const QSharedPointer<Element> &device, const QJsonArray &driverDefaults)
{
    const QUuid deviceId = device->objId;
    // take() also removes the entry, so the driver's build is requested once for the added device.
    if (d.addedDriverOfDevice.contains(deviceId)) {
        const QUuid driverId = d.addedDriverOfDevice.take(deviceId);
        const QSharedPointer<Element> driver = d.elements.value(driverId);
        if (!driver) {
            D_LOG(critical) << "ERROR: Failure to get workspace element" << driverId;
            return;
        }
        driver->setConfiguration(c_parameters, mergeDriverParameters(driver->getParameters(), driverDefaults));
        // Tells completeElement() to put the driver's declared parameters first when its build is
        // reported. The id has to be in both sets before that report arrives.
        m_addedDriversBuilding.insert(driverId);
        d.pendingBuilds.insert(driverId);
        emit d.q->sigBuildInstance(driver->plgId, driverId);
        return;
    }

    for (auto it = device->linkedElements.constBegin(); it != device->linkedElements.constEnd(); ++it) {
        // A type is recorded when the build is reported, so this finds the driver only if it was
        // reported before its device. The first driver found is the only one completed, as the
        // method returns after it.
        if (d.instanceTypes.value(it.key(), IPlugin::Unknown) != IPlugin::Driver)
            continue;
        // The configured driver waits in the queue for its initialisation; the
        // built copy is the one listed and saved. Both get the parameters.
        const QSharedPointer<Element> built = d.elements.value(it.key());
        // Starts from the built copy, to which completeElement() applied the plug-in's defaults.
        // Values already there win over what the device asks for.
        const QJsonArray merged =
            mergeDriverParameters((built ? built : it.value())->getParameters(), driverDefaults);
        for (const QSharedPointer<Element> &driver : {built, it.value()}) {
            if (driver)
                driver->setConfiguration(c_parameters, merged);
        }
        return;
    }
}

void TopologyLoader::linkInstances(const QSharedPointer<Element> &element, const pDElement &instance) const
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    if (!manager)
        return;
    // The upper instance is registered with each lower one the manager already knows. A lower
    // without an instance, such as an end element, is passed over.
    for (const QUuid &lowerId : element->linkedElements.keys()) {
        if (const pDElement lower = manager->getElement(lowerId))
            lower->addUpperElt(instance);
    }
}

// Removing an id that is no longer there changes nothing, so this also fits elements
// TopologyEditor took out before it requested the deletion.
void TopologyLoader::pluginInstanceDeleted(const QUuid &objectId) { d.elements.remove(objectId); }

bool TopologyLoader::initLinkedPlugins()
{
    // An initialisation is already on its way: its answer carries the chain
    // on through the elements queued since.
    if (!m_awaitedInit.isNull())
        return d.loadingOk;
    // With nothing queued or after an earlier failure the chain is closed at once, so that
    // sigInitPluginsDone() is still sent.
    if (!d.initQueue.isEmpty() && d.loadingOk) {
        orderQueueLowerFirst();
        initFirstQueued();
    } else {
        endChain();
    }
    return d.loadingOk;
}

void TopologyLoader::orderQueueLowerFirst()
{
    // Places each element after the queued elements it links to: a queue of tool, device, driver
    // becomes driver, device, tool. Elements that do not depend on each other keep their order.
    QList<QSharedPointer<Element>> ordered;
    QSet<const Element *> placed;
    QHash<QUuid, QSharedPointer<Element>> queuedById;
    // Only queued elements are indexed, so a link to one that is already initialised puts nothing
    // back into the queue.
    for (const auto &element : qAsConst(d.initQueue)) {
        if (element && !queuedById.contains(element->objId))
            queuedById.insert(element->objId, element);
    }
    std::function<void(const QSharedPointer<Element> &)> place = [&](const QSharedPointer<Element> &element) {
        if (placed.contains(element.data()))
            return;
        // Marked before its lowers are visited, so that a circle of links ends the recursion and
        // an element queued twice is placed once.
        placed.insert(element.data());
        if (element) {
            for (const QUuid &lowerId : element->linkedElements.keys()) {
                if (const auto lower = queuedById.value(lowerId))
                    place(lower);
            }
        }
        // A null entry is kept as well, once, so that initFirstQueued() can report it and end the
        // chain.
        ordered.append(element);
    };
    for (const auto &element : qAsConst(d.initQueue))
        place(element);
    d.initQueue = ordered;
}

QVariantMap TopologyLoader::lowerIdsOf(const QSharedPointer<Element> &element) const
{
    QVariantMap lowerIds;
    for (auto it = element->linkedElements.constBegin(); it != element->linkedElements.constEnd(); ++it) {
        // An element added at run time may link to an element not resolved yet.
        if (!it.value() && !d.elements.contains(it.key()))
            continue;
        // The map is keyed by role, so it holds one id per role: of two lowers with the same role,
        // the one visited last remains.
        lowerIds.insert(roleOfType(d.instanceTypes, it.key()), QVariant::fromValue(it.key()));
    }
    return lowerIds;
}

void TopologyLoader::initFirstQueued()
{
    // The head is only read here. It stays in the queue until its answer, when
    // initNextLinkedPlugin() takes it out and compares the ids.
    const QSharedPointer<Element> element = d.initQueue.first();
    if (!element) {
        D_LOG(critical) << "ERROR: No element found in plugins list to initialize";
        d.loadingOk = false;
    } else if (!element->isValid()) {
        D_LOG(critical) << "ERROR: Invalidity of the element with ObjectId =" << element->objId;
        d.loadingOk = false;
    }
    if (!d.loadingOk) {
        // Nobody would ever answer for this entry: end the chain now.
        d.initQueue.clear();
        endChain();
        return;
    }
    // Set before the request goes out, because an answer that arrives while this is null is
    // ignored.
    m_awaitedInit = element->objId;
    emit d.q->sigInitPluginInstance(element->objId, lowerIdsOf(element), element->variantParameters());
}

void TopologyLoader::endChain()
{
    m_awaitedInit = QUuid();
    d.loadingTimer->stop();
    // The lists are sorted before the end is announced, so whoever handles sigInitPluginsDone()
    // finds them in their final order.
    orderPluginsByName();
    emit d.q->sigInitPluginsDone(d.loadingOk);
}

void TopologyLoader::initNextLinkedPlugin(const QUuid &objectId, bool doneOk)
{
    // Instances initialised by others (the sequencer's steps) answer through
    // the same signal; outside a chain there is nothing to carry on.
    if (m_awaitedInit.isNull()) {
        D_LOG(debug) << "Workspace: initialisation answer outside the chain ignored, objectId =" << objectId;
        return;
    }

    // One failure ends the run: the elements still queued are dropped without being initialised,
    // and endChain() below reports false.
    if (!doneOk) {
        D_LOG(critical) << "ERROR: Previous plugin initialisation failed, stop init now!";
        d.loadingOk = false;
        d.initQueue.clear();
    } else {
        if (const QSharedPointer<IPluginsManager> manager = getPluginsManager()) {
            const pDElement record = manager->getElement(objectId);
            if (record && record->pluginType() == IPlugin::Tool) {
                if (const QSharedPointer<Tool> tool = d.toolById(objectId)) {
                    // The command names are handed over from the manager's record before
                    // hasBackupCommand() decides whether the tool joins the backup list of its
                    // type.
                    tool->setPluginCommandNames(record->pluginCommandList());
                    if (tool->hasBackupCommand()) {
                        if (OLM_Tool *list = d.backupToolsListsByType.value(record->toolType()))
                            list->append(tool);
                    }
                }
            }
        }
        if (!d.initQueue.isEmpty()) {
            // The answer has to come from the head of the queue. If A is awaited and B answers,
            // the order can no longer be relied on, so the rest is dropped and loading counts as
            // failed.
            const QSharedPointer<Element> head = d.initQueue.takeFirst();
            if (head && head->objId != objectId) {
                D_LOG(critical) << "ERROR: Failure to initialise plugin" << head->objId << ": receive answer from plugin"
                                << objectId << "," << d.initQueue.size() << "plugin(s) wasn't initialized!";
                d.loadingOk = false;
                d.initQueue.clear();
            }
        }
    }

    // Cleared before going on, as initFirstQueued() sets it for the next element and null means
    // that no chain is running.
    m_awaitedInit = QUuid();
    if (!d.initQueue.isEmpty() && d.loadingOk) {
        // Elements built while this one was awaited (a device added with
        // its driver) joined the queue in build order.
        orderQueueLowerFirst();
        initFirstQueued();
    } else {
        endChain();
    }
}

void TopologyLoader::initPluginsDone(bool doneOk)
{
    // After a failed load no device is connected.
    if (!doneOk)
        return;
    d.connector.connectDevices();
    d.connector.findInternalGpioTool();
}

void TopologyLoader::loadingTimeout()
{
    D_LOG(critical) << "ERROR: Failure to load workspace elements";
    // The timeout is reported through sigInitToolsDone(), not through the sigInitPluginsDone()
    // that ends a chain.
    emit d.q->sigInitToolsDone(false);
}

void TopologyLoader::orderPluginsByName()
{
    sortByLowerCasedName<OLM_Device, Device>(d.devices);
    sortByLowerCasedName<OLM_Tool, Tool>(d.tools);
    // Sent once after both lists are sorted, so that a listener does not see one sorted and the
    // other not.
    emit d.q->sigWorkspaceChanged();
}

} // namespace StationWorkspace
