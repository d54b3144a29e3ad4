/*
 * Is the entry point that QML and the station use for the topology: it keeps the state of the
 * selected element and passes the work on to the drawing, trees, channels and paths helpers. These
 * share one private object and reach each other through it. initialize() must supply a workspace
 * before elements can be found, and editNode() then selects one, loads its trees and derives the
 * flags that the other calls depend on. Changes to that state are announced through
 * sigSelectionChanged(), redraws through sigTopologyUpdated().
 */
#include <station/workplace/topology/topology_graph.h>

#include <station/workplace/topology/topology_graph_p.h>
#include <station/workplace/topology/context_properties.h>
#include <station/workplace/topology/product_node.h>
#include <station/common/station_platform_layers.h>
#include <station/workplace/topology/topology_log.h>

#include <graph_kit/custom_graph.h>
#include <device/device.h>
#include <utilities/configuration/element.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <tool/tool.h>
#include <station/workplace/workspace/workspace.h>

#include <QQmlEngine>

// One station node for the whole process, not one per TopologyGraph; the QPointer turns null by
// itself when the node is deleted.
QPointer<ProductNode> TopologyGraphPrivate::s_rootNode;

// The helpers receive this object while it is still being built, so their constructors may keep
// the reference but must not count on members initialised later. The template folder is read once
// here, so a later change of that setting is not followed.
TopologyGraphPrivate::TopologyGraphPrivate(TopologyGraph &q, QQmlEngine *engine, const QString &productsDatabasePath,
                                           const QString &productsIconsPath)
    : q(q)
    , engine(engine)
    , products(productsDatabasePath)
    , productsIconsFolder(productsIconsPath)
    , templateFolder(PreConfiguration::getData(QStringLiteral("templatesDirPath")).toString())
    , drawing(*this)
    , trees(*this)
    , channels(*this)
    , paths(*this)
{
}

// Builds a new list on each call, but the elements in it are the workspace's own, so editing one
// edits the workspace. Null entries are passed on, and callers have to test for them.
QList<QSharedPointer<Element>> TopologyGraphPrivate::devices() const
{
    QList<QSharedPointer<Element>> result;
    if (workspace && workspace->devicesModel()) {
        for (const QSharedPointer<Device> &device : workspace->devicesModel()->m_items)
            result.append(device);
    }
    return result;
}

QList<QSharedPointer<Element>> TopologyGraphPrivate::tools() const
{
    QList<QSharedPointer<Element>> result;
    if (workspace && workspace->toolsModel()) {
        for (const QSharedPointer<Tool> &tool : workspace->toolsModel()->m_items)
            result.append(tool);
    }
    return result;
}

QMap<QString, QSharedPointer<Element>> TopologyGraphPrivate::drivers() const
{
    return workspace ? workspace->driverElements() : QMap<QString, QSharedPointer<Element>>();
}

namespace {

QSharedPointer<Element> findIn(const QList<QSharedPointer<Element>> &elements, const QUuid &id)
{
    for (const QSharedPointer<Element> &element : elements) {
        // Comparing QUuid values instead of text lets an id match whether or not it was written
        // with braces or in capitals.
        if (element && element->objId == id)
            return element;
    }
    return {};
}

} // namespace

QSharedPointer<Element> TopologyGraphPrivate::findDevice(const QString &uid) const
{
    return findIn(devices(), QUuid(uid));
}

QSharedPointer<Element> TopologyGraphPrivate::findTool(const QString &uid) const
{
    return findIn(tools(), QUuid(uid));
}

QSharedPointer<Element> TopologyGraphPrivate::findDriver(const QString &uid) const
{
    // Searches the values by element id and does not use the map's keys.
    return findIn(drivers().values(), QUuid(uid));
}

// Searches devices, then tools, then drivers, the same order as editNode(), so both settle on the
// same element for an id.
QSharedPointer<Element> TopologyGraphPrivate::findElement(const QString &uid) const
{
    if (QSharedPointer<Element> device = findDevice(uid))
        return device;
    if (QSharedPointer<Element> tool = findTool(uid))
        return tool;
    return findDriver(uid);
}

// Logs an error when there is no workspace; callers for which that is an ordinary case test the
// pointer directly.
bool TopologyGraphPrivate::hasWorkspace() const
{
    if (workspace)
        return true;
    TOPOLOGY_LOG_OF(&q, critical) << "ERROR: Workspace pointer undefined";
    return false;
}

// Resets what editNode() derives from an element. The current id, the trees and the edit flag are
// left alone, so a reload does not end editing. A maximum of 0 means no limit in canAddChildren().
void TopologyGraphPrivate::resetSelectionState()
{
    channelModel = QJsonArray();
    artPositioning = false;
    usbDriver = false;
    serialToolDetection = false;
    channelModelSize = 0;
    childrenCount = 0;
    maximumChildren = 0;
}

// Clears the selection without telling anyone; the caller has to emit sigSelectionChanged()
// afterwards.
void TopologyGraphPrivate::forgetSelection()
{
    currentNodeUid.clear();
    presetsTree.clear();
    channelsTree.clear();
    parametersTree.clear();
    edit = false;
    resetSelectionState();
    selection.clear();
}

// ---- TopologyGraph -----------------------------------------------------------

TopologyGraph::TopologyGraph(QQmlEngine *engine, const QString &productsDatabasePath,
                             const QString &productsIconsPath, QObject *parent)
    : QObject(parent)
    , d(new TopologyGraphPrivate(*this, engine, productsDatabasePath, productsIconsPath))
{
    // The types are registered first, so that QML knows them by the time the objects below are
    // published.
    registerClass();

    // The models are members of the private object, so these pointers must not be used once it is
    // gone.
    TopologyEditor::publishContextProperties({
        {QStringLiteral("topology"), this},
        {QStringLiteral("presetsProps"), &d->presetsTree},
        {QStringLiteral("channelsProps"), &d->channelsTree},
        {QStringLiteral("parametersProps"), &d->parametersTree},
        {QStringLiteral("devAnalogInProps"), &d->devAnalogInProps},
        {QStringLiteral("devAnalogOutProps"), &d->devAnalogOutProps},
        {QStringLiteral("devDigitalInProps"), &d->devDigitalInProps},
        {QStringLiteral("devDigitalOutProps"), &d->devDigitalOutProps},
        {QStringLiteral("toolProps"), &d->toolProps},
        {QStringLiteral("toolLinks"), &d->toolLinks},
    });
}

TopologyGraph::~TopologyGraph() = default;

void TopologyGraph::registerClass()
{
    TreeModel::registerClass();
    ChannelModel::registerClass();
    registerStationGraphTypes();
}

void TopologyGraph::initialize(QPointer<Workspace> workspace, const QString &graphName, bool readOnly)
{
    d->drawing.initialize(workspace, graphName, readOnly);
}

QString TopologyGraph::selection() const { return d->selection; }

void TopologyGraph::setSelection(const QString &selection)
{
    d->selection = selection;
    // Sent even if the text is unchanged, so a slot that sets the selection in response would run
    // again.
    Q_EMIT sigSelectionChanged();
}

bool TopologyGraph::edit() const { return d->edit; }

void TopologyGraph::setEdit(bool edit)
{
    d->edit = edit;
    Q_EMIT sigSelectionChanged();
}

QString TopologyGraph::currentNodeUid() const { return d->currentNodeUid; }

QString TopologyGraph::getCurrentNodeName() const
{
    if (!d->hasWorkspace())
        return QString();
    const QSharedPointer<Element> element = d->currentElement();
    // An id that is not found gives an empty name; importArtTemplateFile() builds its file marker
    // from this result.
    return element ? element->name : QString();
}

bool TopologyGraph::hasChannelModel() const { return !d->channelModel.isEmpty(); }
int TopologyGraph::currentModulesNumber() const { return d->channels.currentModulesNumber(); }

bool TopologyGraph::canAddChildren() const
{
    // A limit of 0 or less means no limit. With a limit of 4, three children still allow another
    // and four do not.
    return d->maximumChildren <= 0 || d->childrenCount < d->maximumChildren;
}

bool TopologyGraph::isArtPositionning() const { return d->artPositioning; }
bool TopologyGraph::isUsbDriver() const { return d->usbDriver; }
bool TopologyGraph::hasSerialToolDetection() const { return d->serialToolDetection; }

namespace {

const QUuid c_hytorcDevicePluginId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QUuid c_haitorDevicePluginId(QStringLiteral("{b3b68306-268a-4bce-b400-9f7c133e4cef}"));
const QUuid c_artDevicePluginId(QStringLiteral("{8a762018-5221-4cda-9989-4f3bf14074a5}"));
// The tool that turns on art positioning has a plugin id of its own, different from that of the
// art device above.
const QUuid c_artPositioningToolPluginId(QStringLiteral("{24564093-4d6f-4b90-8ad2-ec7597dca31d}"));
// The same id selects the "USB Serial" look in Drawing::drawDriver(), so the two have to be
// changed together.
const QUuid c_serialDriverPluginId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));

} // namespace

// Makes uid the current element and rebuilds everything derived from it. An empty or unknown id
// leaves the trees empty and the flags off. It is also the way to reload after a configuration
// change.
void TopologyGraph::editNode(const QString &uid)
{
    d->currentNodeUid = uid;
    d->trees.clear();
    // forgetSelection() would not do here: updateNode() passes d->currentNodeUid itself, so
    // clearing that member would also blank uid before the lookups.
    d->resetSelectionState();

    if (d->hasWorkspace() && !uid.isEmpty()) {
        if (const QSharedPointer<Element> device = d->findDevice(uid)) {
            d->trees.fill(device);
            // The limit comes from the product data and the count from the workspace;
            // canAddChildren() compares the two.
            d->maximumChildren = d->products.getDeviceFromReference(device->reference).max_children;
            d->childrenCount = getChildrenCount(uid);
            d->serialToolDetection =
                device->plgId == c_hytorcDevicePluginId || device->plgId == c_haitorDevicePluginId;
            d->artPositioning = device->plgId == c_artDevicePluginId;
        } else if (const QSharedPointer<Element> tool = d->findTool(uid)) {
            d->trees.fill(tool);
            const QJsonValue model = tool->configuration.value(QStringLiteral("channelModel"));
            // A tool without a channel model keeps the empty array and size 0, so
            // hasChannelModel() is false and setChannelsSize() does nothing.
            if (model.isArray()) {
                d->channelModel = model.toArray();
                d->channelModelSize = d->channelModel.size();
            }
            d->artPositioning = tool->plgId == c_artPositioningToolPluginId;
        } else if (const QSharedPointer<Element> driver = d->findDriver(uid)) {
            d->trees.fill(driver);
            // Opens the way for getUsbDevicePath() and setUsbDevicePath(), which do nothing while
            // this is false.
            d->usbDriver = driver->plgId == c_serialDriverPluginId;
        }
    }
    // Emitted last, so that listeners read the finished state and not a half-loaded one.
    Q_EMIT sigSelectionChanged();
}

void TopologyGraph::updateNode()
{
    editNode(d->currentNodeUid);
}

// Renames the element and changes the caption of the selected product node in place. Sorting and
// redrawing wait for editNameFinished(). An empty name is ignored.
void TopologyGraph::editName(const QString &uid, const QString &name)
{
    if (name.isEmpty())
        return;
    if (d->hasWorkspace()) {
        if (const QSharedPointer<Element> element = d->findElement(uid))
            element->name = name;
    }
    Q_EMIT sigSelectionChanged();
    if (!d->graph) {
        D_LOG(critical) << "TopologyGraph::editName: m_graph is null";
        return;
    }
    if (ProductNode *node = d->drawing.firstSelectedProductNode())
        node->setTitle(name);
}

void TopologyGraph::editNameFinished()
{
    if (!d->workspace)
        return;
    // Sorting comes before the redraw, because devices and tools are drawn in the order in which
    // the workspace lists them.
    d->workspace->orderPluginsByName();
    initialize(d->workspace, QStringLiteral("graph"), false);
}

// Empties the selection and its trees but leaves the drawn nodes alone.
void TopologyGraph::clearTopology()
{
    d->forgetSelection();
    Q_EMIT sigSelectionChanged();
    Q_EMIT sigTopologyUpdated();
}

QString TopologyGraph::getSelectedDeviceUid() const
{
    const ProductNode *node = d->drawing.firstSelectedProductNode();
    // Empty when the first selected node is the station, a tool or not a product node at all.
    return node && node->type() == QLatin1String("device") ? node->uuid() : QString();
}

void TopologyGraph::filterToolsByParent(const QString &parentName) { d->products.filterToolsByParent(parentName); }

void TopologyGraph::filterProductsList(const QString &text, bool onDevice)
{
    if (onDevice)
        d->products.filterDevicesByText(text);
    else
        d->products.filterToolsByText(text);
}

void TopologyGraph::clearProductsListFilters()
{
    // An empty text removes the text filter; both lists are reset because either may have been
    // filtered.
    d->products.filterDevicesByText(QString());
    d->products.filterToolsByText(QString());
}

QString TopologyGraph::productsIconesDirectoryPath() const { return d->productsIconsFolder; }
QString TopologyGraph::getDatabaseVersion() const { return d->products.databaseVersion(); }
ProductsDatabase *TopologyGraph::productsDatabase() const { return &d->products; }

bool TopologyGraph::isObjectPublic(const QJsonObject &object)
{
    const QString visibility = object.value(QStringLiteral("visibility")).toString();
    // Anything else, including a missing visibility, is not public. This is stricter than
    // jsonToModel(), which leaves out only private or unmarked channels.
    return visibility == QLatin1String("public") || visibility == QLatin1String("readonly");
}

void TopologyGraph::loadParameters(const QJsonValue &section, TreeItem *parentItem, TreeModel *model,
                                   const QString &suffix)
{
    d->trees.loadParameters(section, parentItem, model, suffix);
}

void TopologyGraph::loadObject(const QJsonObject &object, TreeItem *parentItem, TreeModel *model,
                               const QString &parentId)
{
    d->trees.loadObject(object, parentItem, model, parentId);
}

void TopologyGraph::editProperty(const QString &prop, const QModelIndex &index, const QModelIndex &,
                                 const QJsonValue &val)
{
    // The second index is accepted but not used.
    d->trees.editProperty(prop, index, val);
}

TreeModel *TopologyGraph::parametersTree() const { return &d->parametersTree; }
TreeModel *TopologyGraph::channelsTree() const { return &d->channelsTree; }
TreeModel *TopologyGraph::presetsTree() const { return &d->presetsTree; }

void TopologyGraph::jsonToModel(const QJsonValue &channels, OLM_ChannelModel *model, const QString &filterType)
{
    d->channels.jsonToModel(channels, model, filterType);
}

void TopologyGraph::updateIoLinksModel(const QString &leftUuid, const QString &rightUuid)
{
    d->channels.updateIoLinksModel(leftUuid, rightUuid);
}

void TopologyGraph::setIoConnections() { d->channels.setIoConnections(); }
void TopologyGraph::setChannelsSize(int size) { d->channels.setChannelsSize(size); }
int TopologyGraph::getChildrenCount(const QString &uid) const { return d->channels.getChildrenCount(uid); }

// Titles are collected by jsonToModel(), so a channel that no list has loaded yet gives an empty
// title.
QString TopologyGraph::getPortTitle(const QString &id) const { return d->portTitles.value(id); }

QString TopologyGraph::getDeviceLink(const QString &toolChannelId)
{
    auto it = d->linkMap.find(toolChannelId);
    if (it == d->linkMap.end())
        it = d->linkMap.insert(toolChannelId, QString());
    return it.value();
}

void TopologyGraph::setDeviceLink(const QString &toolChannelId, const QString &deviceChannelId)
{
    const auto it = d->linkMap.find(toolChannelId);
    // A tool channel not yet in the map is ignored; stored links and getDeviceLink() are what put
    // it there.
    if (it != d->linkMap.end())
        it.value() = deviceChannelId;
}

// Reads the links as updateIoLinksModel() loaded them, not the edits made through setDeviceLink().
// The search runs backwards, so the last entry wins: with "a" and then "b" stored for "t1", the
// result is "b".
QString TopologyGraph::getLink(const QString &toolChannelId) const
{
    const QList<QSharedPointer<ChannelModel>> &links = d->toolLinks.m_items;
    for (auto it = links.crbegin(); it != links.crend(); ++it) {
        if (*it && (*it)->value() == toolChannelId)
            return (*it)->id();
    }
    return QString();
}

OLM_ChannelModel *TopologyGraph::devAnalogInProps() const { return &d->devAnalogInProps; }
OLM_ChannelModel *TopologyGraph::devAnalogOutProps() const { return &d->devAnalogOutProps; }
OLM_ChannelModel *TopologyGraph::devDigitalInProps() const { return &d->devDigitalInProps; }
OLM_ChannelModel *TopologyGraph::devDigitalOutProps() const { return &d->devDigitalOutProps; }
OLM_ChannelModel *TopologyGraph::toolProps() const { return &d->toolProps; }
OLM_ChannelModel *TopologyGraph::toolLinks() const { return &d->toolLinks; }

// The path calls act on the element chosen by editNode(); a getter returns an empty result when
// the selection is of another kind.
QString TopologyGraph::getSerialDevicePath() const { return d->paths.getSerialDevicePath(); }
void TopologyGraph::setSerialDevicePath(const QString &serialNumber) { d->paths.setSerialDevicePath(serialNumber); }
QVariantMap TopologyGraph::getUsbDevicePath() const { return d->paths.getUsbDevicePath(); }
void TopologyGraph::setUsbDevicePath(const QString &usbPath) { d->paths.setUsbDevicePath(usbPath); }

bool TopologyGraph::importArtTemplateFile(const QString &templateFilePath)
{
    return d->paths.importArtTemplateFile(templateFilePath);
}

bool TopologyGraph::deleteArtTemplateFile(const QString &fileName) { return d->paths.deleteArtTemplateFile(fileName); }
QStringList TopologyGraph::getInstalledArtTemplatesList() const { return d->paths.getInstalledArtTemplatesList(); }
QString TopologyGraph::templateFolder() const { return d->templateFolder; }

CustomGraph *TopologyGraph::graph() const { return d->graph; }
// Static like the node it returns: it is the station of the latest drawing in the process, and
// null once that node is deleted.
ProductNode *TopologyGraph::rootNode() { return TopologyGraphPrivate::s_rootNode; }
