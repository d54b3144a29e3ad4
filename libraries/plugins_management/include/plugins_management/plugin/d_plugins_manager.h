#pragma once

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugin_factory.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/plugin/i_plugin.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <plugins_management/pluginframework_global.h>

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

/*!
 * The entry point of the program to its plug-ins, and the relay of the
 * message bus.
 *
 * The manager lives on "PluginsManager_Thread" with the plug-in factory. It
 * takes the load request, turns instance requests into signals for the
 * factory, keeps one element record per instance (with indexes by name,
 * plug-in type and tool type) and relays every bus message of the types 0
 * to 6: to the messengers of its destination (every messenger for the
 * broadcast and the error ids, see d_bus_routes.h), and on its signal to
 * the observers and taps connected to it. A HelloWord is not relayed: it records the name
 * of its sender, which tracePlugin() shows.
 *
 * It registers itself as the relay endpoints connect to
 * (setPluginsManagerToConnect()) and withdraws when it is destroyed.
 *
 * The queries of IPluginsManager may be called from any thread: the
 * manager's tables and the factory's are guarded by one read-write lock.
 */
class PLUGINFRAMEWORK_EXPORT DPluginsManager : public QObject, public IPluginsManager, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    //! Tool type number to its name; no entry for 4 nor above 6.
    static const QMap<int, QString> c_toolTypeNames;

    /*!
     * The process's manager, made on the first call. On that call, when
     * \a thread exists, the thread is named "PluginsManager_Thread", the
     * manager moves to it and the thread is started; later calls leave
     * \a thread untouched.
     */
    static QSharedPointer<IPluginsManager> createPluginsManager(QPointer<QThread> thread);
    /*!
     * Drops the process's reference to the manager, as the application
     * does when it closes: getPluginsManager() answers empty from then on,
     * and the manager goes with the last reference a caller still holds.
     * Call it on the manager's thread or once that thread has stopped.
     */
    static void releasePluginsManager();

    ~DPluginsManager() override;

    // IPluginsManager
    bool hasObject(const QUuid &objectId) const override;
    bool hasTypeUid(const QUuid &pluginId) const override;
    bool isObjectConnected(const QUuid &objectId) const override;
    bool hasType(IPlugin::Type type) const override;
    bool isEmpty() const override;
    bool hasStepType(const QString &stepType) const override;
    QUuid getTypeUuidFromStepType(const QString &stepType) const override;
    QList<QUuid> getUuidListFromType(IPlugin::Type type) const override;
    QMap<QString, QUuid> getNamesFromType(IPlugin::Type type) const override;
    QMap<QString, QUuid> getTypeNamesFromType(IPlugin::Type type) const override;
    QList<QUuid> getUuidsFromToolType(const QString &toolTypeName) const override;
    QString tracePlugin(const QUuid &uuid) const override;
    QMap<QUuid, IPlugin::Type> getPluginsTypes() const override;
    QMap<QUuid, QString> getPluginsName() const override;
    QUuid getObjectIdFromName(const QString &name, QUuid *pluginId = nullptr) const override;
    pDElement getElement(const QUuid &objectId) const override;
    pDElement getElement(const QString &name) const override;

    /*!
     * Loads the plug-ins of the first path of \a pluginsPaths that holds any
     * and ends with sigPluginsLoaded(): the number of accepted files, or 0
     * when the load failed.
     */
    void loadPlugins(const QStringList &pluginsPaths, const pConfigObject &pointer);

public Q_SLOTS:
    void sltLoadPlugins(const QStringList &pluginsPaths, const pConfigObject &pointer);
    //! Asks the factory for the instance \a objectId of the plug-in \a pluginId.
    void sltCreatePluginInstance(const QUuid &pluginId, const QUuid &objectId);
    void sltInitPluginInstance(const QUuid &objectId, const QVariantMap &lowerIds, const QVariantMap &parameters);
    //! Drops the element record of \a objectId and asks its instance to delete itself.
    void sltDeletePluginInstance(const QUuid &objectId);
    //! The relay: every messenger's sending signal is connected here.
    void sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                           IMessenger::EnMessageType msgType, const QVariantMap &message) override;

Q_SIGNALS:
    void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                        IMessenger::EnMessageType msgType, const QVariantMap &message) override;
    void sigPluginsLoaded(int pluginsCount);
    /*!
     * The outcome of an instance request: a non-empty \a element when the
     * instance was made; \a doneOk is true only for a request of an
     * instance that already exists.
     */
    void sigPluginInstanceCreated(const QUuid &objectId, const pDElement &element, bool doneOk);
    void sigPluginInstanceDeleted(const QUuid &objectId);
    void sigInstanceInitDone(const QUuid &objectId, bool doneOk);
    void sigPluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void sigPluginConnectionError(const QUuid &objectId);
    void sigBuildInstance(const QUuid &typeId, const QUuid &objectId);
    void sigInitInstance(const QUuid &objectId, const QVariantMap &lowerIds, const QVariantMap &parameters);
    void sigDeleteInstance(const QUuid &objectId);
    //! The last record was deleted and every instance the factory made is gone from its thread.
    void sigAllInstancesDeleted();
    void sigGetPluginResource(const QUuid &objectId, const QString &resourceName);
    void sigLetPluginResource(const QUuid &objectId, const QString &resourceName, const QByteArray &resourceContent);

private Q_SLOTS:
    void sltPluginInstanceBuilt(const QUuid &objectId, const QVariantMap &pluginParameters);
    void sltInstanceInitCommandsDone(const QUuid &objectId, const QStringList &commandNames);
    void sltPluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void sltPluginConnectionError(const QUuid &objectId);
    void sltFactoryInstanceDeleted(const QUuid &objectId);

private:
    //! Emits sigAllInstancesDeleted() once no record is left and the factory holds no instance.
    void reportEmptyWhenInstancesAreGone();

    DPluginsManager();

    int connectToFactory(DPluginFactory *factory);
    pDElement elementOf(const QUuid &objectId) const;

    friend QSharedPointer<IPluginsManager> getPluginsManager();

    static QSharedPointer<IPluginsManager> m_mySharedPointer;

    QMap<QUuid, QString> m_messengerNames;
    QMap<QUuid, pDElement> m_elements;
    QMap<QString, QUuid> m_objectNames;
    QMultiMap<int, QUuid> m_elementTypes;
    QMultiMap<int, QUuid> m_elementToolTypes;
    bool m_factoryConnected = false;
    //! The last record went: sigAllInstancesDeleted() follows once the factory's instances are gone too.
    bool m_emptyReportDue = false;
};
