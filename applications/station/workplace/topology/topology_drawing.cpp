/*
 * Draws the workspace as a graph in columns from left to right: station, driver, device, channel
 * link and tool. initialize() notes what is selected, clears the graph, places the station node,
 * and then has drawDevice() stack the devices downwards, each with its tools and its driver. Nodes
 * are joined by locked edges bound to hidden ports, which are looked up by name, so a port must be
 * added before an edge uses it. Since a redraw replaces the nodes, the selection is carried over
 * as a text identity that reselect() compares with each new node.
 */
#include <station/workplace/topology/topology_graph.h>

#include <station/workplace/topology/dev_link_node.h>
#include <station/workplace/topology/product_node.h>
#include <station/workplace/topology/root_node.h>
#include <station/workplace/topology/topology_graph_p.h>
#include <station/workplace/topology/topology_log.h>

#include <graph_kit/custom_graph.h>
#include <utilities/configuration/element.h>
#include <graph_kit/qan_edge.h>
#include <graph_kit/qan_edge_item.h>
#include <graph_kit/qan_node_item.h>
#include <graph_kit/qan_port_item.h>
#include <station/workplace/workspace/workspace.h>

#include <QtMath>

using namespace TopologyEditor;

namespace {

const QString c_stationFamily = QStringLiteral("Halvo Corvel");

//! Columns and rows of the drawing.
constexpr qreal c_top = 32;
// Each column starts where the one before it ends, plus a margin, so changing one width moves all
// the columns to its right.
constexpr qreal c_rootX = 16;
constexpr qreal c_driverX = c_rootX + TopologyGraph::c_elementMinSize + TopologyGraph::c_graphXMargin;
constexpr qreal c_deviceX = c_driverX + TopologyGraph::c_productImageSize + TopologyGraph::c_graphXMargin;
constexpr qreal c_linkX = c_deviceX + TopologyGraph::c_elementWidth + TopologyGraph::c_graphXMargin;
constexpr qreal c_toolX = c_linkX + TopologyGraph::c_productImageSize + TopologyGraph::c_graphXMargin;
// Has to agree with rowsHeight(): the last of n tools placed at this step ends exactly where a
// device box of n rows ends.
constexpr qreal c_toolRowStep = TopologyGraph::c_elementMinSize + TopologyGraph::c_graphYMargin;
const QSizeF c_productMinimumSize(400, 400);
const QSizeF c_roundMinimumSize(TopologyGraph::c_productImageSize, TopologyGraph::c_productImageSize);

//! The height of \a rows tool rows, one row when there is none.
qreal rowsHeight(int rows)
{
    if (rows <= 0)
        return TopologyGraph::c_elementMinSize;
    // Three rows give three elements and the two gaps between them.
    return (rows - 1) * TopologyGraph::c_graphYMargin + rows * TopologyGraph::c_elementMinSize;
}

void place(qan::Node &node, const QRectF &rect, const QSizeF &minimumSize)
{
    // A node without a visual item has nothing to position and is left as it is.
    qan::NodeItem *item = node.getItem();
    if (!item)
        return;
    item->setMinimumSize(minimumSize);
    item->setX(rect.x());
    item->setY(rect.y());
    item->setWidth(rect.width());
    item->setHeight(rect.height());
}

void addHiddenPort(CustomGraph &graph, qan::Node &node, qan::NodeItem::Dock dock, const QString &id)
{
    // The port only gives edges a fixed place to attach, so it is hidden; its id is the name that
    // portOf() looks up later.
    if (qan::PortItem *port = graph.insertPort(&node, dock, qan::PortItem::Type::InOut, QString(), id))
        port->hide();
}

qan::PortItem *portOf(qan::Node &node, const QString &id)
{
    return node.getItem() ? node.getItem()->findPort(id) : nullptr;
}

//! Locks \a edge, binds it to the named ports and takes its arrows away.
void fix(CustomGraph &graph, qan::Edge &edge, qan::Node &source, const QString &sourcePort,
         qan::Node &destination, const QString &destinationPort)
{
    // The ids passed in must match those given to addHiddenPort() for the same nodes, or portOf()
    // does not find the port to bind.
    edge.setLocked(true);
    graph.bindEdge(&edge, portOf(source, sourcePort), portOf(destination, destinationPort));
    if (qan::EdgeItem *item = edge.getItem()) {
        item->setSrcShape(qan::EdgeStyle::ArrowShape::None);
        item->setDstShape(qan::EdgeStyle::ArrowShape::None);
    }
}

//! The lower element of \a element as braced text; the null identifier (logged by the element) unless it has exactly one.
QString parentIdOf(const QSharedPointer<Element> &element)
{
    return element->getParentUuid().toString();
}

} // namespace

ProductNode *Drawing::firstSelectedProductNode() const
{
    if (!d.graph)
        return nullptr;
    const qan::Graph::SelectedNodes &selected = d.graph->getSelectedNodes();
    // Only the first selected node is considered: if it is a driver or a channel link, the result
    // is null even when a product node is selected after it.
    return selected.isEmpty() ? nullptr : qobject_cast<ProductNode *>(selected.first().data());
}

// Gives a text that stays the same when a redraw replaces the node, which a pointer would not. An
// empty result means that the node cannot be recognised again.
QString Drawing::identityOf(const qan::Node &node)
{
    if (const auto *product = qobject_cast<const ProductNode *>(&node))
        return product->type() == QLatin1String("root") ? QStringLiteral("root") : product->uuid();
    if (const auto *round = qobject_cast<const DevLinkNode *>(&node)) {
        // All channel links share one uuid, so a link is told apart by its tool. The prefix keeps
        // it distinct from the tool node, whose identity is the bare uuid.
        if (round->type() == QLatin1String("link"))
            return round->rightUuid().isEmpty() ? QString() : QStringLiteral("link:") + round->rightUuid();
        return round->uuid();
    }
    return QString();
}

// Call this only after the node's type and ids are set, because the identity is computed from
// them.
void Drawing::reselect(qan::Node &node)
{
    if (!d.identifierToReselect.isEmpty() && identityOf(node) == d.identifierToReselect)
        d.graph->selectNode(node);
}

void Drawing::initialize(QPointer<Workspace> workspace, const QString &graphName, bool readOnly)
{
    // Stored before the check, so that a null workspace also replaces the previous one.
    d.workspace = workspace;
    if (!workspace) {
        TOPOLOGY_LOG(critical) << "ERROR: Workspace pointer undefined";
        return;
    }
    // If no graph of that name is found, nothing is drawn, but listeners are still told that the
    // update is over.
    if (!CustomGraph::findGraph(graphName, &d.graph)) {
        Q_EMIT d.q.sigTopologyUpdated();
        return;
    }
    if (!d.graph) {
        TOPOLOGY_LOG(critical) << "TopologyGraph::initialize : m_graph is null";
        return;
    }
    // Whatever was selected is selected again, and only that: a node the
    // operator left for a driver, a channel link or the background stays
    // unselected, so that the drawing never frames an element beside the
    // one the right-hand pane is about.
    const qan::Graph::SelectedNodes &selected = d.graph->getSelectedNodes();
    // Must be read before clear(), which removes the nodes that the selection refers to. With
    // nothing selected the text is empty and reselect() does nothing.
    d.identifierToReselect = selected.isEmpty() || !selected.first() ? QString() : identityOf(*selected.first());

    d.graph->clear();

    // Only tools that sit on a listed device count.
    const QList<QSharedPointer<Element>> devices = d.devices();
    int toolCount = 0;
    for (const QSharedPointer<Element> &device : devices) {
        if (device)
            toolCount += d.channels.getChildrenCount(device->getObjectId());
    }
    // The count sets only the height of the station node, which never falls below four rows: 1
    // tool in total still gives 4 rows, 6 tools give 6.
    toolCount = qMax(toolCount, 4);

    RootNode *root = d.graph->insertNode<RootNode>();
    // Kept in a static member, where drawDevice() and drawDriver() look for the station node to
    // connect to.
    TopologyGraphPrivate::s_rootNode = root;
    if (root) {
        place(*root, QRectF(c_rootX, c_top, TopologyGraph::c_elementMinSize, rowsHeight(toolCount)), QSizeF());
        root->setImage(QStringLiteral("qrc:/pictures/kestrin.png"));
        root->setLabel(c_stationFamily);
        root->setType(QStringLiteral("root"));
        // The driver edges bind to this port, so it has to exist before the first device is drawn.
        addHiddenPort(*d.graph, *root, qan::NodeItem::Dock::Right, QStringLiteral("ROOTPORT"));
        reselect(*root);
    }

    qreal y = c_top;
    for (const QSharedPointer<Element> &device : devices) {
        if (!device)
            continue;
        // A negative height means that no node could be made; such a device takes no space, and
        // the next one is drawn at the same y.
        const qreal height = drawDevice(device, y, readOnly);
        if (height < 0)
            continue;
        // Without the station node the drawing cannot be whole: it ends unannounced.
        if (!TopologyGraphPrivate::s_rootNode)
            return;
        // The next device starts one margin below this one, whose height already covers all its
        // tool rows.
        y += height + TopologyGraph::c_graphYMargin;
    }
    // The element just deleted is no longer the pane's: its parameters
    // would be edited for nothing.
    if (!d.currentNodeUid.isEmpty() && !d.findElement(d.currentNodeUid)) {
        d.forgetSelection();
        // The signal is sent only when the element is gone; an ordinary redraw leaves the pane's
        // contents as they are.
        Q_EMIT d.q.sigSelectionChanged();
    }
    Q_EMIT d.q.sigTopologyUpdated();
}

// Draws one device with its tools and driver, and returns the height used, or -1 when the node
// could not be created.
qreal Drawing::drawDevice(const QSharedPointer<Element> &device, qreal y, bool readOnly)
{
    ProductNode *node = d.graph->insertNode<ProductNode>();
    if (!node) {
        TOPOLOGY_LOG(critical) << "TopologyGraph::initialize : devNode is null";
        return -1;
    }
    node->setIsReadOnly(readOnly);

    // The box is as high as its tool rows, so the tools line up beside it; a device without tools
    // takes one row.
    const qreal height = rowsHeight(d.channels.getChildrenCount(device->getObjectId()));
    place(*node, QRectF(c_deviceX, y, TopologyGraph::c_elementWidth, height), c_productMinimumSize);

    // Identity and title come from the workspace element; the picture, colour, family and child
    // limit come from the product found under its reference.
    const ProductEntry product = d.products.getDeviceFromReference(device->reference);
    node->setUuid(device->getObjectId());
    node->setHasChildren(true);
    node->setType(QStringLiteral("device"));
    if (!product.image.isEmpty())
        node->setImage(d.productsIconsFolder + QLatin1Char('/') + product.image);
    node->setChildName(product.reference);
    node->setMaxChildren(product.max_children);
    node->setParentName(product.parent_name);
    node->setTitle(device->name);
    node->setDescription(product.family_name);
    node->setColor(product.color);
    // The device of the station's own family is part of the station, so its node does not offer
    // deletion.
    if (product.family_name == c_stationFamily)
        node->setCanDelete(false);
    addHiddenPort(*d.graph, *node, qan::NodeItem::Dock::Right, QStringLiteral("DEVPORT_RIGHT"));
    addHiddenPort(*d.graph, *node, qan::NodeItem::Dock::Left, QStringLiteral("DEVPORT_LEFT"));

    // The node's uuid, title and ports must be set by now: drawTools() copies the first two into
    // channel links and binds edges to the right-hand port.
    drawTools(*node, device, y, readOnly);

    if (!TopologyGraphPrivate::s_rootNode) {
        TOPOLOGY_LOG(critical) << "TopologyGraph::loadGraph: mRootNode is null";
        return height;
    }
    drawDriver(*node, device, y, height);

    reselect(*node);
    return height;
}

void Drawing::drawTools(ProductNode &deviceNode, const QSharedPointer<Element> &device, qreal y, bool readOnly)
{
    CustomGraph &graph = *d.graph;
    qreal offset = 0;
    for (const QSharedPointer<Element> &tool : d.tools()) {
        // Both sides are braced text, as parentIdOf() and getObjectId() have to agree in form for
        // a tool to be drawn.
        if (!tool || parentIdOf(tool) != device->getObjectId())
            continue;
        const ProductEntry product = d.products.getToolFromReference(tool->reference);
        ProductNode *node = graph.insertNode<ProductNode>();
        if (!node) {
            TOPOLOGY_LOG(critical) << "TopologyGraph::initialize : toolNode is null";
            // The offset is not advanced, so the next tool takes this row.
            continue;
        }
        node->setIsReadOnly(readOnly);
        place(*node, QRectF(c_toolX, y + offset, TopologyGraph::c_elementWidth, TopologyGraph::c_elementMinSize),
              c_productMinimumSize);
        addHiddenPort(graph, *node, qan::NodeItem::Dock::Left, QStringLiteral("TOOLPORT"));
        node->setHasChildren(false);
        node->setUuid(tool->getObjectId());
        node->setType(QStringLiteral("tool"));
        if (!product.image.isEmpty())
            node->setImage(d.productsIconsFolder + QLatin1Char('/') + product.image);
        node->setTitle(tool->name);
        node->setDescription(product.family_name);
        node->setColor(product.color);
        reselect(*node);

        // A tool with channels is reached through a round link node and two edges; a tool without
        // them is joined to the device directly.
        if (tool->hasChannels()) {
            if (DevLinkNode *link = graph.insertNode<DevLinkNode>()) {
                // The uuid is the same for every link, so the left and right ids below are what
                // name the device and tool it stands for.
                link->setUuid(DevLinkNode::c_channelLinkUuid);
                link->setImage(QStringLiteral("qrc:/icons/mux.png"));
                link->setTitle(QStringLiteral("Channels"));
                link->setType(QStringLiteral("link"));
                // The inner margin moves the round node down from the top of the tool's row.
                place(*link,
                      QRectF(c_linkX, y + offset + TopologyGraph::c_innerMargin, TopologyGraph::c_productImageSize,
                             TopologyGraph::c_productImageSize),
                      c_roundMinimumSize);
                link->setLeftUuid(deviceNode.uuid());
                link->setRightUuid(node->uuid());
                link->setLeftName(deviceNode.title());
                link->setRightName(node->title());
                addHiddenPort(graph, *link, qan::NodeItem::Dock::Left, QStringLiteral("LEFTPORT"));
                addHiddenPort(graph, *link, qan::NodeItem::Dock::Right, QStringLiteral("RIGHTPORT"));
                // Has to follow setRightUuid(), since the tool's id is the link's identity.
                reselect(*link);
                qan::Edge *toLink = graph.insertEdge(&deviceNode, link);
                qan::Edge *toTool = graph.insertEdge(link, node);
                // Both halves are needed for a complete connection; if either is missing, neither
                // is bound and the failure is logged.
                if (toLink && toTool) {
                    fix(graph, *toLink, deviceNode, QStringLiteral("DEVPORT_RIGHT"), *link, QStringLiteral("LEFTPORT"));
                    fix(graph, *toTool, *link, QStringLiteral("RIGHTPORT"), *node, QStringLiteral("TOOLPORT"));
                } else {
                    TOPOLOGY_LOG(critical) << "TopologyGraph::loadGraph: Failed to create edges";
                }
            }
        } else if (qan::Edge *edge = graph.insertEdge(&deviceNode, node)) {
            fix(graph, *edge, deviceNode, QStringLiteral("DEVPORT_RIGHT"), *node, QStringLiteral("TOOLPORT"));
        } else {
            TOPOLOGY_LOG(critical) << "TopologyGraph::loadGraph: Failed to create edge";
        }
        offset += c_toolRowStep;
    }
}

// Draws the driver node between station and device. The caller must have checked that the station
// node exists, because it is dereferenced here without another test.
void Drawing::drawDriver(ProductNode &deviceNode, const QSharedPointer<Element> &device, qreal y, qreal height)
{
    CustomGraph &graph = *d.graph;
    DevLinkNode *driverNode = graph.insertNode<DevLinkNode>();
    if (!driverNode)
        return;
    // Centres the node on the device box: with a box 300 high and an image of 100, it starts 100
    // below the top of the box.
    place(*driverNode,
          QRectF(c_driverX, y + (height - TopologyGraph::c_productImageSize) / 2, TopologyGraph::c_productImageSize,
                 TopologyGraph::c_productImageSize),
          c_roundMinimumSize);
    driverNode->setType(QStringLiteral("driver"));

    QUuid driverPluginId;
    const QMap<QString, QSharedPointer<Element>> drivers = d.drivers();
    // The element below a device is its driver, so the device's parent id is the key into the
    // driver map.
    const auto found = drivers.constFind(parentIdOf(device));
    if (found != drivers.constEnd()) {
        if (found.value()) {
            driverNode->setUuid(found.value()->getObjectId());
            // Without a driver element the plugin id keeps its default value, and the node is
            // still drawn and looked up in the table.
            driverPluginId = found.value()->plgId;
        } else {
            TOPOLOGY_LOG(critical) << "TopologyGraph::loadGraph: Driver element is null";
        }
    }

    struct DriverLook
    {
        const char *pluginId;
        const char *image;
        const char *title;
    };
    // Picture and title depend on the driver's plugin id. The search stops at the first match, so
    // a new kind of driver needs one row here with an id of its own.
    static const DriverLook looks[] = {
        {"{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}", "qrc:/icons/usb.png", "USB Serial"},
        {"{cc46e68a-c11e-49e5-b378-66a1cae719fe}", "qrc:/icons/ethernet.png", "Open Protocol"},
        {"{f1e5000d-744a-49c0-91f8-2854bc6507eb}", "qrc:/icons/ethernet.png", "Modbus TCP"},
        {"{b9f0b9bd-7363-4862-8604-2e6d69aa69f7}", "qrc:/icons/ethernet.png", "TCP"},
        {"{95bb7011-131e-4587-a327-2c4b12c37635}", "qrc:/icons/ethernet.png", "TCP"},
        {"{00000000-0000-0000-0000-000000000000}", "qrc:/icons/mux.png", "Internal"},
    };
    bool known = false;
    for (const DriverLook &look : looks) {
        if (driverPluginId == QUuid(QLatin1String(look.pluginId))) {
            driverNode->setImage(QLatin1String(look.image));
            driverNode->setTitle(QLatin1String(look.title));
            known = true;
            break;
        }
    }
    // A driver that is not in the table is still drawn and connected, but gets no picture or title
    // here.
    if (!known)
        D_PLAIN_LOG(debug) << "INCONNU";

    addHiddenPort(graph, *driverNode, qan::NodeItem::Dock::Left, QStringLiteral("LEFT_PORT"));
    addHiddenPort(graph, *driverNode, qan::NodeItem::Dock::Right, QStringLiteral("RIGHT_PORT"));
    ProductNode *root = TopologyGraphPrivate::s_rootNode;
    qan::Edge *fromRoot = graph.insertEdge(root, driverNode);
    qan::Edge *toDevice = graph.insertEdge(driverNode, &deviceNode);
    if (fromRoot && toDevice) {
        fix(graph, *fromRoot, *root, QStringLiteral("ROOTPORT"), *driverNode, QStringLiteral("LEFT_PORT"));
        fix(graph, *toDevice, *driverNode, QStringLiteral("RIGHT_PORT"), deviceNode, QStringLiteral("DEVPORT_LEFT"));
    } else {
        TOPOLOGY_LOG(critical) << "TopologyGraph::loadGraph: Failed to create driver edges";
    }
    // Comes last, when the type and uuid that make up the driver's identity are in place.
    reselect(*driverNode);
}
