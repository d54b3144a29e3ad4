#pragma once

// Private to the topology editor: the state every concern of TopologyGraph
// shares, and the private classes that do each concern's work.

#include <station/workplace/topology/channel_model.h>
#include <station/workplace/topology/products_database.h>
#include <station/workplace/topology/tree_model.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

class CustomGraph;
class Element;
class ProductNode;
class QQmlEngine;
class TopologyGraph;
class TreeItem;
class Workspace;
namespace qan {
class Node;
}

class TopologyGraphPrivate;

namespace TopologyEditor {

// The members of a parameter object and the sections the editor works on.
inline const QString c_id = QStringLiteral("id");
inline const QString c_name = QStringLiteral("name");
inline const QString c_value = QStringLiteral("value");
inline const QString c_channels = QStringLiteral("channels");
inline const QString c_parameters = QStringLiteral("parameters");
inline const QString c_presets = QStringLiteral("presets");

//! The drawing of the workspace into a graph item: nodes, ports, edges, the reselection.
class Drawing
{
public:
    explicit Drawing(TopologyGraphPrivate &d) : d(d) {}

    void initialize(QPointer<Workspace> workspace, const QString &graphName, bool readOnly);
    //! The first selected node of the graph when it is a product node (device, tool or station).
    ProductNode *firstSelectedProductNode() const;

private:
    /*!
     * What tells \a node from the other nodes of a drawing, and from one
     * drawing to the next: "root" for the station, its tool's identifier
     * after "link:" for a channel link (they all share one uuid), else its
     * uuid. Empty when it has none.
     */
    static QString identityOf(const qan::Node &node);
    //! Selects \a node when it is the one that was selected when the drawing began.
    void reselect(qan::Node &node);

    //! Draws one device row at \a y and returns its height; -1 when the device node could not be made.
    qreal drawDevice(const QSharedPointer<Element> &device, qreal y, bool readOnly);
    void drawTools(ProductNode &deviceNode, const QSharedPointer<Element> &device, qreal y, bool readOnly);
    void drawDriver(ProductNode &deviceNode, const QSharedPointer<Element> &device, qreal y, qreal height);

    TopologyGraphPrivate &d;
};

//! The parameter trees of the selected element and the edits written back into it.
class ParameterTrees
{
public:
    explicit ParameterTrees(TopologyGraphPrivate &d) : d(d) {}

    void loadParameters(const QJsonValue &section, TreeItem *parentItem, TreeModel *model, const QString &suffix);
    void loadObject(const QJsonObject &object, TreeItem *parentItem, TreeModel *model, const QString &parentId);
    void editProperty(const QString &prop, const QModelIndex &index, const QJsonValue &val);
    //! Clears the three trees and fills them from \a element's sections.
    void fill(const QSharedPointer<Element> &element);
    void clear();

private:
    TopologyGraphPrivate &d;
};

//! The channel lists of a channel link, the link map and the number of channel modules.
class ChannelLinks
{
public:
    explicit ChannelLinks(TopologyGraphPrivate &d) : d(d) {}

    void jsonToModel(const QJsonValue &channels, OLM_ChannelModel *model, const QString &filterType);
    void updateIoLinksModel(const QString &leftUuid, const QString &rightUuid);
    void setIoConnections();
    void setChannelsSize(int size);
    int getChildrenCount(const QString &uid) const;
    int currentModulesNumber() const;

private:
    TopologyGraphPrivate &d;
};

//! The serial and USB paths of the selected element and the ART template folder.
class DevicePaths
{
public:
    explicit DevicePaths(TopologyGraphPrivate &d) : d(d) {}

    QString getSerialDevicePath() const;
    void setSerialDevicePath(const QString &serialNumber);
    QVariantMap getUsbDevicePath() const;
    void setUsbDevicePath(const QString &usbPath);
    bool importArtTemplateFile(const QString &templateFilePath);
    bool deleteArtTemplateFile(const QString &fileName);
    QStringList getInstalledArtTemplatesList() const;

private:
    //! The first "parameters" entry of \a element whose "id" is \a id; empty when none.
    static QJsonObject parameterEntry(const QSharedPointer<Element> &element, const QString &id);
    //! Sets the "value" of \a element's parameter \a id to \a value and reloads the node; false without the entry.
    bool writeParameterValue(const QSharedPointer<Element> &element, const QString &id, const QString &value);

    TopologyGraphPrivate &d;
};

} // namespace TopologyEditor

class TopologyGraphPrivate
{
public:
    TopologyGraphPrivate(TopologyGraph &q, QQmlEngine *engine, const QString &productsDatabasePath,
                         const QString &productsIconsPath);

    TopologyGraph &q;

    // The editor's state, in the order of its fields.
    QQmlEngine *engine;
    QPointer<Workspace> workspace;
    QMap<QString, QString> portTitles;
    ProductsDatabase products;
    //! The identity (Drawing::identityOf()) of the node selected when the last drawing began; empty for none.
    QString identifierToReselect;
    QString productsIconsFolder;
    QString templateFolder;
    TreeModel parametersTree;
    TreeModel channelsTree;
    TreeModel presetsTree;
    QJsonArray channelModel;
    int channelModelSize = 0;
    int childrenCount = 0;
    int maximumChildren = 0;
    QString currentLinkDevice;
    QString currentLinkTool;
    OLM_ChannelModel devAnalogInProps;
    OLM_ChannelModel devAnalogOutProps;
    OLM_ChannelModel devDigitalInProps;
    OLM_ChannelModel devDigitalOutProps;
    OLM_ChannelModel toolProps;
    OLM_ChannelModel toolLinks;
    QMap<QString, QString> linkMap;
    bool artPositioning = false;
    bool usbDriver = false;
    bool serialToolDetection = false;
    bool edit = false;
    QString currentNodeUid;
    QPointer<CustomGraph> graph;
    QString selection;

    //! The station node of the last drawing.
    static QPointer<ProductNode> s_rootNode;

    // ---- the workspace's elements ----------------------------------------
    QList<QSharedPointer<Element>> devices() const;
    QList<QSharedPointer<Element>> tools() const;
    QMap<QString, QSharedPointer<Element>> drivers() const;
    //! The device of \a uid (parsed as a UUID), or null.
    QSharedPointer<Element> findDevice(const QString &uid) const;
    QSharedPointer<Element> findTool(const QString &uid) const;
    QSharedPointer<Element> findDriver(const QString &uid) const;
    //! The element of \a uid among the devices, then the tools, then the drivers.
    QSharedPointer<Element> findElement(const QString &uid) const;
    //! The selected element.
    QSharedPointer<Element> currentElement() const { return findElement(currentNodeUid); }
    //! Whether the workspace is there; logs its absence.
    bool hasWorkspace() const;
    //! Resets the element-kind flags and the counters of the selection.
    void resetSelectionState();
    //! Selects nothing: no current element, empty trees, the product pane; notifies nothing.
    void forgetSelection();

    // ---- the work, by concern ----------------------------------------------
    TopologyEditor::Drawing drawing;
    TopologyEditor::ParameterTrees trees;
    TopologyEditor::ChannelLinks channels;
    TopologyEditor::DevicePaths paths;
};
