#pragma once

#include <QJsonArray>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

class Element;
class WorkspacePrivate;

namespace StationWorkspace {

//! The in-memory edits of the topology: added and deleted devices and tools, unique names, parameters.
class TopologyEditor
{
public:
    explicit TopologyEditor(WorkspacePrivate &d) : d(d) {}

    void addDevice(const QString &pluginId, const QString &linkPluginId, const QString &reference,
                   const QString &opType, const QString &opRev);
    void addTool(const QString &pluginId, const QString &deviceUid, const QString &reference);
    static void createChannelsForGpio(const QSharedPointer<Element> &device, QJsonArray &channels,
                                      QJsonArray &links);
    QString generateUniqueRef(const QString &reference) const;
    void updatePluginParameters(const QUuid &objectId, const QVariantMap &values);
    bool deleteDevice(const QString &objectId, bool allowOnBoardGpioDevice);
    bool deleteTool(const QString &objectId, bool deleteEmptiedDevice);

private:
    //! The row of \a objectId in \a items, or -1; null entries on the way are logged with \a nullEntry.
    template<class T>
    int rowOf(const QList<QSharedPointer<T>> &items, const QUuid &objectId, const char *nullEntry) const;
    //! Drops every link to the removed element \a objectId, so that no saved element names it any more.
    void forgetLinksTo(const QUuid &objectId);
    //! Whether an element of the topology still links to \a objectId.
    bool isStillLinked(const QUuid &objectId) const;

    WorkspacePrivate &d;
};

} // namespace StationWorkspace
