#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class CustomGraph;
class OLM_ChannelModel;
class ProductNode;
class ProductsDatabase;
class QQmlEngine;
class TopologyGraphPrivate;
class TreeItem;
class TreeModel;
class Workspace;

/*!
 * The topology editor: draws the station's drivers, devices and tools as a
 * graph and edits the workspace's element records in memory (names,
 * parameters, channels, link pairs, device paths). It never writes the
 * element file; the configuration page does when the user saves.
 *
 * One editor serves two graph items: "graph" on the configuration page and
 * the read-only "maintenanceGraph" of the maintenance page. It owns the
 * products catalogue (ProductsDatabase), the three parameter trees and the
 * six channel lists, and publishes, through GuiEngine, the context
 * properties "topology" (itself), "parametersProps", "channelsProps",
 * "presetsProps", "devAnalogInProps", "devAnalogOutProps",
 * "devDigitalInProps", "devDigitalOutProps", "toolProps" and "toolLinks";
 * the catalogue publishes "devicesModel" and "toolsModel".
 *
 * Elements are known by their object identifier as braced text. Every
 * property but the six constants is notified by sigSelectionChanged().
 * Main thread only.
 */
class TopologyGraph : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal productImageSize READ productImageSize CONSTANT)
    Q_PROPERTY(qreal elementMinSize READ elementMinSize CONSTANT)
    Q_PROPERTY(qreal innerMargin READ innerMargin CONSTANT)
    Q_PROPERTY(qreal graphXMargin READ graphXMargin CONSTANT)
    Q_PROPERTY(qreal graphYMargin READ graphYMargin CONSTANT)
    Q_PROPERTY(qreal elementWidth READ elementWidth CONSTANT)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY sigSelectionChanged)
    Q_PROPERTY(bool edit READ edit WRITE setEdit NOTIFY sigSelectionChanged)
    Q_PROPERTY(QString currentNodeName READ getCurrentNodeName NOTIFY sigSelectionChanged)
    Q_PROPERTY(QString currentNodeUid READ currentNodeUid NOTIFY sigSelectionChanged)
    Q_PROPERTY(bool hasChannelModel READ hasChannelModel NOTIFY sigSelectionChanged)
    Q_PROPERTY(int currentModulesNumber READ currentModulesNumber NOTIFY sigSelectionChanged)
    Q_PROPERTY(bool canAddChildren READ canAddChildren NOTIFY sigSelectionChanged)
    Q_PROPERTY(bool isArtPositionning READ isArtPositionning NOTIFY sigSelectionChanged)
    Q_PROPERTY(bool isUsbDriver READ isUsbDriver NOTIFY sigSelectionChanged)
    Q_PROPERTY(bool hasSerialToolDetection READ hasSerialToolDetection NOTIFY sigSelectionChanged)
    Q_PROPERTY(QVariantMap usbDevicePath READ getUsbDevicePath NOTIFY sigSelectionChanged)
    Q_PROPERTY(QString serialDevicePath READ getSerialDevicePath NOTIFY sigSelectionChanged)

public:
    //! Side of the driver and channel-link nodes.
    static constexpr qreal c_productImageSize = 96;
    //! Height of one tool row, width of the station column.
    static constexpr qreal c_elementMinSize = 112;
    static constexpr qreal c_innerMargin = 8;
    //! Gap between columns.
    static constexpr qreal c_graphXMargin = 64;
    //! Gap between rows.
    static constexpr qreal c_graphYMargin = 16;
    //! Width of device and tool nodes.
    static constexpr qreal c_elementWidth = 400;

    /*!
     * Builds the editor: reads the products catalogue at
     * \a productsDatabasePath, keeps \a productsIconsPath and the
     * pre-configuration's "templatesDirPath", and publishes the context
     * properties. \a engine is not owned.
     */
    TopologyGraph(QQmlEngine *engine, const QString &productsDatabasePath, const QString &productsIconsPath,
                  QObject *parent = nullptr);
    ~TopologyGraph() override;

    //! Registers the editor's QML-visible types (trees, entries, channel lists), once.
    static void registerClass();

    /*!
     * Draws \a workspace into the graph item named \a graphName, read-only
     * when \a readOnly, and emits sigTopologyUpdated(). The node selected
     * when the drawing begins (the station, a device, a tool, a driver or a
     * channel link) is selected again when it is drawn; with none
     * selected, none is. When the current element is no longer in the
     * workspace (just deleted), nothing stays selected: the right-hand pane
     * goes back to the product lists. A graph name that names no item emits
     * sigTopologyUpdated() and draws nothing.
     */
    void initialize(QPointer<Workspace> workspace, const QString &graphName, bool readOnly);

    // --- Constants and state ------------------------------------------------
    qreal productImageSize() const { return c_productImageSize; }
    qreal elementMinSize() const { return c_elementMinSize; }
    qreal innerMargin() const { return c_innerMargin; }
    qreal graphXMargin() const { return c_graphXMargin; }
    qreal graphYMargin() const { return c_graphYMargin; }
    qreal elementWidth() const { return c_elementWidth; }

    //! What the user selected: "root", "device", "tool", "channels" or empty.
    QString selection() const;
    //! Stores \a selection and emits sigSelectionChanged(), also when it does not change.
    void setSelection(const QString &selection);
    //! The right-hand pane shows the element's parameters (true) or the product lists.
    bool edit() const;
    //! Stores \a edit and emits sigSelectionChanged(), also when it does not change.
    void setEdit(bool edit);
    QString currentNodeUid() const;
    //! The name of the selected element; empty when none matches.
    QString getCurrentNodeName() const;
    bool hasChannelModel() const;
    //! Top-level channel rows divided by the channel-model size (the row count without a model).
    int currentModulesNumber() const;
    //! No maximum of tools, or fewer tools than the maximum.
    bool canAddChildren() const;
    bool isArtPositionning() const;
    bool isUsbDriver() const;
    bool hasSerialToolDetection() const;

    // --- Selection, renaming, reset -----------------------------------------
    //! Selects the element of \a uid and loads its channels, parameters and presets into the trees.
    Q_INVOKABLE void editNode(const QString &uid);
    //! editNode() of the current node again.
    Q_INVOKABLE void updateNode();
    //! Renames the element of \a uid in memory; an empty \a name does nothing at all.
    Q_INVOKABLE void editName(const QString &uid, const QString &name);
    //! Orders the workspace by name and redraws the configuration graph.
    Q_INVOKABLE void editNameFinished();
    //! Resets the selection state; the drawing is left to its page.
    Q_INVOKABLE void clearTopology();
    //! The uuid of the selected device node, or empty.
    Q_INVOKABLE QString getSelectedDeviceUid() const;

    // --- Product lists ------------------------------------------------------
    Q_INVOKABLE void filterToolsByParent(const QString &parentName);
    Q_INVOKABLE QString productsIconesDirectoryPath() const;
    Q_INVOKABLE QString getDatabaseVersion() const;
    ProductsDatabase *productsDatabase() const;

    // --- Parameter trees and edits ------------------------------------------
    //! Shown parameters: "visibility" is "public" or "readonly".
    static bool isObjectPublic(const QJsonObject &object);
    //! Adds one header per shown parameter of \a section under \a parentItem, with its value rows.
    void loadParameters(const QJsonValue &section, TreeItem *parentItem, TreeModel *model, const QString &suffix);
    //! Adds the value row of \a object under \a parentItem when it has an "id".
    void loadObject(const QJsonObject &object, TreeItem *parentItem, TreeModel *model, const QString &parentId);
    /*!
     * Writes the edited entry \a val of the row \a index of the tree \a prop
     * ("channels", "parameters" or "presets") into the row and into the
     * selected element's section. An entry whose "value" is a number that
     * is not finite (a number field holding no number) is refused and
     * logged: neither the row nor the element changes.
     */
    Q_INVOKABLE void editProperty(const QString &prop, const QModelIndex &index, const QModelIndex &parentIndex,
                                  const QJsonValue &val);
    TreeModel *parametersTree() const;
    TreeModel *channelsTree() const;
    TreeModel *presetsTree() const;

    // --- Channels and links -------------------------------------------------
    //! Refills \a model from \a channels: the listed channels, of type \a filterType when given, after an empty row.
    void jsonToModel(const QJsonValue &channels, OLM_ChannelModel *model, const QString &filterType);
    //! Loads the channel lists and the link map of the device \a leftUuid and the tool \a rightUuid.
    Q_INVOKABLE void updateIoLinksModel(const QString &leftUuid, const QString &rightUuid);
    //! Stores the link map as the current link's tool's links to its device.
    Q_INVOKABLE void setIoConnections();
    //! Sets the selected tool's number of channel modules to \a size.
    Q_INVOKABLE void setChannelsSize(int size);
    //! The number of workspace tools on the element \a uid.
    Q_INVOKABLE int getChildrenCount(const QString &uid) const;
    //! The title of the channel \a id, empty when there is none.
    Q_INVOKABLE QString getPortTitle(const QString &id) const;
    //! The device channel linked to \a toolChannelId; an unknown key is entered empty.
    Q_INVOKABLE QString getDeviceLink(const QString &toolChannelId);
    //! Changes the link-map entry of \a toolChannelId when it exists.
    Q_INVOKABLE void setDeviceLink(const QString &toolChannelId, const QString &deviceChannelId);
    //! The stored device channel of \a toolChannelId (last matching row of toolLinks), or empty.
    Q_INVOKABLE QString getLink(const QString &toolChannelId) const;
    OLM_ChannelModel *devAnalogInProps() const;
    OLM_ChannelModel *devAnalogOutProps() const;
    OLM_ChannelModel *devDigitalInProps() const;
    OLM_ChannelModel *devDigitalOutProps() const;
    OLM_ChannelModel *toolProps() const;
    OLM_ChannelModel *toolLinks() const;

    // --- Device paths and ART templates -------------------------------------
    //! The selected paired-tool device's "serialId", empty when not found.
    QString getSerialDevicePath() const;
    //! Stores \a serialNumber as the selected device's "serialId" and reloads the node.
    Q_INVOKABLE void setSerialDevicePath(const QString &serialNumber);
    //! The selected serial driver's "usbPath" and "productId", or {"bluetooth": true}.
    QVariantMap getUsbDevicePath() const;
    //! Stores \a usbPath as the selected serial driver's "usbPath" and reloads the node.
    Q_INVOKABLE void setUsbDevicePath(const QString &usbPath);
    //! Copies the ART template \a templateFilePath into the template folder, replacing the element's earlier ones.
    Q_INVOKABLE bool importArtTemplateFile(const QString &templateFilePath);
    //! Removes the template \a fileName (a bare file name) from the template folder.
    Q_INVOKABLE bool deleteArtTemplateFile(const QString &fileName);
    //! The "*.atti" files of the template folder (no links, no folders), sorted by name.
    Q_INVOKABLE QStringList getInstalledArtTemplatesList() const;
    //! The template folder.
    QString templateFolder() const;

    //! The graph item of the last drawing.
    CustomGraph *graph() const;
    //! The station node of the last drawing, null before the first.
    static ProductNode *rootNode();

public Q_SLOTS:
    //! Filters the device list (\a onDevice) or the tool list by \a text.
    void filterProductsList(const QString &text, bool onDevice);
    //! Empties both text filters.
    void clearProductsListFilters();

Q_SIGNALS:
    void sigSelectionChanged();
    //! After a drawing and after a reset.
    void sigTopologyUpdated();

private:
    friend class TopologyGraphPrivate;
    QScopedPointer<TopologyGraphPrivate> d;
};
