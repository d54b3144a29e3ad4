#pragma once

#include <plugins_management/plugin/d_element.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

class Element;
class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Reads the element file, requests one instance per configured element,
 * completes each element from its built instance and initialises the
 * instances one at a time; reports a load that did not end in time.
 *
 * Exactly one initialisation is outstanding at a time. The chain starts
 * when no build is pending any more (also when the last report was a
 * failed build), and a queued element is always initialised after the
 * queued elements it links to. A chain never stands still on a broken
 * queue entry: it ends at once with sigInitPluginsDone(false).
 */
class TopologyLoader
{
public:
    explicit TopologyLoader(WorkspacePrivate &d) : d(d) {}

    bool initialize(const QString &elementsFilePath);
    bool loadConfiguration();
    void resetWorkspace();
    bool buildLinksInstances(QSharedPointer<Element> element);
    QJsonObject getPuginDefaultConfig(const QUuid &pluginId) const;
    static QJsonArray mergeDriverParameters(const QJsonArray &current, const QJsonArray &declared);

    void pluginInstanceBuilt(const QUuid &objectId, const pDElement &element, bool doneOk);
    void pluginInstanceDeleted(const QUuid &objectId);

    bool initLinkedPlugins();
    void initNextLinkedPlugin(const QUuid &objectId, bool doneOk);
    void initPluginsDone(bool doneOk);
    void loadingTimeout();
    void orderPluginsByName();

private:
    // The elements of one walk down the links: those on the way from the
    // walk's start to where it is, and those whose links are all requested.
    struct LinkWalk
    {
        QSet<const Element *> onPath;
        QSet<const Element *> done;
    };
    bool buildLinksBelow(const QSharedPointer<Element> &element, LinkWalk &walk);
    /*!
     * \a elements with the "parameters" given as values by id ({"usbPath": …})
     * of each driver turned into the entries {"id", "value"} they stand for:
     * a driver's instance takes no other form, and its device's defaults are
     * merged into them.
     */
    static QJsonObject withParameterEntries(const QJsonObject &elements);

    // Completes the configured element from the instance's description and
    // makes its driver, tool or device view.
    void completeElement(const QUuid &objectId, const QSharedPointer<Element> &element, const pDElement &instance);
    void completeDriverOfDevice(const QSharedPointer<Element> &device, const QJsonArray &driverDefaults);
    void linkInstances(const QSharedPointer<Element> &element, const pDElement &instance) const;
    // Puts each queued element after the queued elements it links to, build order otherwise.
    void orderQueueLowerFirst();
    void initFirstQueued();
    void endChain();
    QVariantMap lowerIdsOf(const QSharedPointer<Element> &element) const;
    QJsonObject mainConfigSnapshot() const;

    WorkspacePrivate &d;
    // The element whose initialisation answer the chain waits for; null while the chain is idle.
    QUuid m_awaitedInit;
    // Drivers of added devices whose build was requested and not reported yet.
    QSet<QUuid> m_addedDriversBuilding;
};

} // namespace StationWorkspace
