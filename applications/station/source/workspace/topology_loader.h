#pragma once

#include <d_element.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

class Element;
class WorkspacePrivate;

namespace StationWorkspace {

/*!
 * Reads the element file, requests one instance per configured element,
 * completes each element from its built instance and initialises the
 * instances one at a time; reports a load that did not end in time.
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
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
