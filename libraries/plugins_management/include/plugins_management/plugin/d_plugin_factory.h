#pragma once

#include <plugins_management/plugin/i_plugin.h>
#include <plugins_management/pluginframework_global.h>

#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

class QPluginLoader;

//! The main configuration, shared by the load and every plug-in instance.
using pConfigObject = QSharedPointer<QJsonObject>;

/*!
 * Loads the plug-in files and makes the plug-in instances.
 *
 * There is one factory per process, made on first use by instance(). The
 * first use is the plug-in manager's load, on the manager's thread, so the
 * factory lives there and its slots run there; the manager outlives its own
 * deletion requests and the factory outlives the manager.
 *
 * An accepted plug-in file's root object stays loaded for the life of the
 * process: it is the prototype from which instances are made. Each instance
 * gets a thread of its own, named after the instance with "_Thread", which
 * ends when the instance is destroyed and then deletes itself.
 *
 * Instances are filed by object id, and an instance asked to delete itself
 * goes later, on its own thread. A build request for an id whose instance
 * is going waits for that instance's deletion report and is served then: a
 * run that makes the elements of the run before it under the same ids gets
 * new instances, not a refusal.
 *
 * The tables read by the manager's queries are guarded by the one lock
 * shared with the manager's own tables, so a query made from another thread
 * never sees a half-done load.
 */
class PLUGINFRAMEWORK_EXPORT DPluginFactory : public QObject
{
    Q_OBJECT

public:
    //! The interface id a plug-in's root object must answer.
    static const char *const PluginInterfaceId;

    //! The process's factory, made on the first call on the calling thread.
    static DPluginFactory *instance();
    //! The factory when it exists (it is not made here), or null once it has gone at process exit.
    static DPluginFactory *existingInstance();

    ~DPluginFactory() override;

    /*!
     * Loads the plug-in files of the first path of \a paths that holds any
     * ("plgn_*.dll" or the platform's own suffix, letter case ignored) and
     * keeps \a mainConfiguration for the instances. Returns the number of
     * accepted files, or -1 when no path was given or no file was found.
     * The folder and the count are logged ("INFO: <n> plug-ins loaded from
     * <folder> …"); every later folder of \a paths that holds plug-in files
     * too gets a warning that they are not loaded (a folder named twice,
     * or through a link, counts once).
     */
    int loadPluginFiles(const QStringList &paths, const pConfigObject &mainConfiguration);

    /*!
     * Makes the instance \a objectId of the plug-in \a pluginId on a thread
     * of its own and returns its description; empty when nothing was made.
     */
    QVariantMap createPlugin(const QUuid &pluginId, const QUuid &objectId);

    //! Asks every registered instance to delete itself.
    void killAllInstances();

    //! The instance \a objectId is registered (made, and not yet gone).
    bool hasInstance(const QUuid &objectId) const;
    //! Whether any instance made here is still alive (not yet reported by sigInstanceDeleted()).
    bool hasInstances() const;

    // Read by the manager's queries, from any thread.
    bool hasPlugin(const QUuid &pluginId) const;
    QList<QUuid> pluginUuidsOfType(int type) const;
    QString pluginName(const QUuid &pluginId) const;
    QString pluginSubTypeName(const QUuid &pluginId) const;
    QMap<QUuid, QString> pluginNames() const;

public Q_SLOTS:
    /*!
     * Makes an instance and reports it with sigInstanceBuilt(), also when
     * nothing was made. While the instance \a objectId is being deleted the
     * request waits for sigInstanceDeleted() of it and is served right after.
     */
    void sltBuildInstance(const QUuid &pluginId, const QUuid &objectId);
    //! Asks the registered instance \a objectId to delete itself.
    void sltDeleteInstance(const QUuid &objectId);

Q_SIGNALS:
    void sigInitPluginCommands(const QUuid &objectId);
    void sigKillInstance(const QUuid &objectId);
    void sigInitPluginInstance(const QUuid &objectId, const QVariantMap &lowerIds, const QVariantMap &parameters);
    void sigGetPluginResource(const QUuid &objectId, const QString &resourceName);
    void sigInstanceBuilt(const QUuid &objectId, const QVariantMap &pluginParameters);
    void sigInstanceReadyToInit(const QUuid &objectId, const QStringList &commandNames);
    void sigInstanceReadyToWork(const QUuid &objectId, bool doneOk);
    void sigLetPluginResource(const QUuid &objectId, const QString &resourceName, const QByteArray &resourceContent);
    void sigInstanceDeleted(const QUuid &objectId);

private Q_SLOTS:
    void sltPluginsCommandsInitDone(const QUuid &objectId, const QStringList &commandNames);
    void sltInstanceDeleted(const QUuid &objectId);

private:
    DPluginFactory();

    //! Asks the registered instance \a objectId to delete itself and notes it as going.
    void killInstance(const QUuid &objectId);

    QMap<QUuid, QSharedPointer<QPluginLoader>> m_loaders;
    QMap<QUuid, QString> m_pluginNames;
    QMap<QUuid, QString> m_subTypeNames;
    QMultiMap<int, QUuid> m_typeIndex;
    QMap<QUuid, QPointer<QThread>> m_instanceThreads;
    //! The instances asked to delete themselves that have not reported their end yet.
    QSet<QUuid> m_instancesGoing;
    //! The plug-in of a build request waiting for the going instance of the same id.
    QMap<QUuid, QUuid> m_buildsAfterDeletion;
    pConfigObject m_mainConfiguration;
};
