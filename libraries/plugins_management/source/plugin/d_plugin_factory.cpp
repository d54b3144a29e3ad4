#include <plugins_management/plugin/d_plugin_factory.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include "d_plugin_tables.h"

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QPluginLoader>
#include <QReadLocker>
#include <QWriteLocker>

#include <atomic>

namespace {

// The plug-in file names: the name every station uses, and the platform's
// own suffix, since a ".dll" filter alone finds nothing on Linux.
QStringList pluginFileFilters()
{
    QStringList filters { QStringLiteral("plgn_*.dll") };
#if defined(Q_OS_MACOS)
    filters << QStringLiteral("plgn_*.dylib");
#elif !defined(Q_OS_WIN)
    filters << QStringLiteral("plgn_*.so");
#endif
    return filters;
}

struct PluginFolder
{
    QString path;
    QStringList files;
};

//! Every searched folder that holds plug-in files, in the order searched, each folder once.
QList<PluginFolder> findPluginFolders(const QStringList &paths)
{
    const QStringList filters = pluginFileFilters();
    QList<PluginFolder> folders;
    QStringList seen;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const QDir folder(path);
        const QString canonical = folder.canonicalPath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.append(canonical);
        const QFileInfoList files = folder.entryInfoList(filters, QDir::Files, QDir::NoSort);
        if (files.isEmpty())
            continue;
        PluginFolder found { folder.absolutePath(), {} };
        for (const QFileInfo &file : files)
            found.files << file.absoluteFilePath();
        folders.append(found);
    }
    return folders;
}

IPlugin *pluginInterfaceOf(QObject *root)
{
    return root ? static_cast<IPlugin *>(root->qt_metacast(DPluginFactory::PluginInterfaceId)) : nullptr;
}

// The manager outlives the factory's function-level static at process exit
// (its own static reference was made first), so it asks for the factory
// through this pointer, which the factory clears when it goes.
// Read by the queries on any thread.
std::atomic<DPluginFactory *> s_factory { nullptr };

} // namespace

const char *const DPluginFactory::PluginInterfaceId = "fr.velmar.rd.box.IPlugin/2.0";

DPluginFactory::DPluginFactory()
{
    s_factory = this;
}

DPluginFactory::~DPluginFactory()
{
    s_factory = nullptr;
}

DPluginFactory *DPluginFactory::instance()
{
    static DPluginFactory factory;
    return &factory;
}

DPluginFactory *DPluginFactory::existingInstance()
{
    return s_factory;
}

int DPluginFactory::loadPluginFiles(const QStringList &paths, const pConfigObject &mainConfiguration)
{
    if (paths.isEmpty()) {
        D_LOG(critical) << "WARNING: no plugins path set";
        return -1;
    }
    const QList<PluginFolder> folders = findPluginFolders(paths);
    if (folders.isEmpty()) {
        D_LOG(critical) << "ERROR: Failed to find any library";
        return -1;
    }
    // The first folder that holds plug-ins gives them all. Another one that
    // holds some too is said, since a stray copy in a folder searched first
    // (another version, a test's) would stand in for the station's own.
    const QStringList files = folders.constFirst().files;
    for (int index = 1; index < folders.size(); ++index) {
        D_LOG(critical) << qUtf8Printable(QStringLiteral("WARNING: %1 plug-in files of %2 are not loaded: only those "
                                                         "of %3, the first folder searched that holds any, are")
                                              .arg(folders.at(index).files.size())
                                              .arg(folders.at(index).path, folders.constFirst().path));
    }

    {
        QWriteLocker lock(&pluginTablesLock());
        m_loaders.clear();
        m_mainConfiguration = mainConfiguration;
    }

    int count = 0;
    for (const QString &file : files) {
        auto loader = QSharedPointer<QPluginLoader>::create(file);
        IPlugin *plugin = pluginInterfaceOf(loader->instance());
        if (!plugin) {
            D_LOG(critical) << "ERROR: Failed to load plugin or cast to IPlugin :" << file
                            << ", error :" << loader->errorString();
            loader->unload();
            continue;
        }
        const QUuid pluginId = plugin->pluginUuid();
        const QString name = plugin->pluginName();
        const int type = plugin->pluginType();
        const QString subType = QString::fromLatin1(plugin->pluginSubTypeName());

        const char *fault = nullptr;
        if (pluginId.isNull())
            fault = "ERROR: Plugin has null UUID :";
        else if (name.isEmpty())
            fault = "ERROR: Plugin has empty name :";
        else if (type == IPlugin::Type(-1))
            fault = "ERROR: Plugin has unknown type :";
        if (fault) {
            D_LOG(critical) << fault << file;
            loader->unload();
            continue;
        }

        QWriteLocker lock(&pluginTablesLock());
        m_loaders.insert(pluginId, loader);
        m_pluginNames.insert(pluginId, name);
        m_subTypeNames.insert(pluginId, subType);
        m_typeIndex.insert(type, pluginId);
        ++count;
    }
    // Which plug-ins a station runs is the first thing its integrator asks:
    // said at every start, as the start-up's diagnostics are.
    D_LOG(info) << qUtf8Printable(QStringLiteral("INFO: %1 plug-ins loaded from %2 (%3 files there)")
                                      .arg(count)
                                      .arg(folders.constFirst().path)
                                      .arg(files.size()));
    return count;
}

QVariantMap DPluginFactory::createPlugin(const QUuid &pluginId, const QUuid &objectId)
{
    QSharedPointer<QPluginLoader> loader;
    pConfigObject mainConfiguration;
    {
        QReadLocker lock(&pluginTablesLock());
        if (m_instanceThreads.contains(objectId)) {
            D_LOG(critical) << "Instance already exists for object ID :" << objectId;
            return {};
        }
        if (!m_loaders.contains(pluginId)) {
            D_LOG(critical) << "ERROR: Failed to find library for plugin ID :" << pluginId;
            return {};
        }
        loader = m_loaders.value(pluginId);
        mainConfiguration = m_mainConfiguration;
    }
    if (!loader) {
        D_LOG(critical) << "DPluginFactory::createPlugin: loader is null for plugin ID :" << pluginId;
        return {};
    }
    IPlugin *root = pluginInterfaceOf(loader->instance());
    if (!root) {
        D_LOG(critical) << "ERROR: Failed to load plugin or cast to IPlugin for plugin ID :" << pluginId
                        << ", error :" << loader->errorString();
        return {};
    }
    IPlugin *made = root->createInstance(objectId);
    if (!made) {
        D_LOG(critical) << "ERROR: Failed to create Plugin instance with plugin ID :" << pluginId
                        << "and object ID :" << objectId;
        return {};
    }
    DAbstractPlugin *plugin = DAbstractPlugin::fromIPlugin(made);
    if (!plugin) {
        D_LOG(critical) << "ERROR: Failed to get DAbstractPlugin instance with plugin ID :" << pluginId
                        << "and object ID :" << objectId;
        delete made;
        return {};
    }
    plugin->setMainConfig(mainConfiguration);

    DConnectionGroup links;
    links.add(connect(this, &DPluginFactory::sigInitPluginCommands, plugin, &DAbstractPlugin::sltInitPluginsCommands,
                      QueuedUniqueConnection), 0x1);
    // By signature, not by member pointers: every instance hears every kill,
    // and an instance that deletes itself on its own thread while the
    // factory still tells the others left the member-pointer connection's
    // slot object behind (Qt 5.15's teardown of a connection across
    // threads; LeakSanitizer saw it in about one run in four of twenty
    // instances dropped at once). A connection by signature has none.
    links.add(connect(this, SIGNAL(sigKillInstance(QUuid)), plugin, SLOT(sltKillInstance(QUuid)),
                      QueuedUniqueConnection), 0x2);
    links.add(connect(this, &DPluginFactory::sigInitPluginInstance, plugin, &DAbstractPlugin::sltInitPluginInstance,
                      QueuedUniqueConnection), 0x4);
    links.add(connect(this, &DPluginFactory::sigGetPluginResource, plugin, &DAbstractPlugin::sltGetResource,
                      QueuedUniqueConnection), 0x8);
    links.add(connect(plugin, &DAbstractPlugin::sigCommandsInitDone, this, &DPluginFactory::sltPluginsCommandsInitDone,
                      QueuedUniqueConnection), 0x10);
    links.add(connect(plugin, &DAbstractPlugin::sigInstanceDeleting, this, &DPluginFactory::sltInstanceDeleted,
                      QueuedUniqueConnection), 0x20);
    links.add(connect(plugin, &DAbstractPlugin::sigInstanceInitDone, this, &DPluginFactory::sigInstanceReadyToWork,
                      QueuedUniqueConnection), 0x40);
    links.add(connect(plugin, &DAbstractPlugin::sigGetResource, this, &DPluginFactory::sigLetPluginResource,
                      QueuedUniqueConnection), 0x80);
    if (links.errorCode() != 0) {
        D_LOG(critical) << "ERROR: Failure to make plugin" << plugin << "connections with factory ; errorCode ="
                        << links.errorText();
        delete plugin;
        return {};
    }

    // Read before the instance moves: once its thread runs, a bus message
    // may reach it and change its tree while it is read here.
    // In the record's form: a hidden channel stays marked hidden in the element's record.
    const auto fromConfig
        = [plugin](const char *key) { return plugin->getRecordInPluginConfig(QLatin1String(key)).toVariant(); };
    QVariantMap description {
        { QStringLiteral("instancePointer"), QVariant::fromValue(plugin) },
        { QStringLiteral("pluginType"), int(plugin->pluginType()) },
        { QStringLiteral("toolType"), plugin->getProperty(QStringLiteral("toolType"), QVariant()) },
        { QStringLiteral("features"), plugin->getProperty(QStringLiteral("features"), QVariant()) },
        { QStringLiteral("typeName"), plugin->getProperty(QStringLiteral("typeName"), QVariant()) },
        { QStringLiteral("pluginUuid"), plugin->pluginUuid() },
        { QStringLiteral("objectUuid"), plugin->objectUuid() },
        { QStringLiteral("objectName"), plugin->getName() },
        { QStringLiteral("pluginName"), plugin->pluginName() },
        { QStringLiteral("channels"), fromConfig("channels") },
        { QStringLiteral("parameters"), fromConfig("parameters") },
        { QStringLiteral("presets"), fromConfig("presets") },
        { QStringLiteral("channelModel"), fromConfig("channelModel") },
        { QStringLiteral("driverDefaultParameters"), fromConfig("driverDefaultParameters") },
        // The record takes a model's channel table out of the parameters by the reference's last word.
        { QStringLiteral("reference"), fromConfig("reference") },
    };

    QPointer<QThread> thread = new QThread;
    thread->setObjectName(plugin->objectName() + QStringLiteral("_Thread"));
    DConnectionGroup threadLinks;
    threadLinks.add(connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::UniqueConnection), 0x100);
    threadLinks.add(connect(plugin, &QObject::destroyed, thread, &QThread::quit, Qt::UniqueConnection), 0x200);
    if (threadLinks.errorCode() == 0) {
        plugin->moveToThread(thread);
        thread->start(QThread::InheritPriority);
    } else {
        D_LOG(critical) << "ERROR: Failure to make plugin" << plugin << "connections with thread" << thread.data()
                        << "; errorCode =" << threadLinks.errorText();
    }

    {
        QWriteLocker lock(&pluginTablesLock());
        m_instanceThreads.insert(objectId, thread);
    }
    emit sigInitPluginCommands(objectId);
    return description;
}

void DPluginFactory::killAllInstances()
{
    const QList<QUuid> objectIds = [this] {
        QReadLocker lock(&pluginTablesLock());
        return m_instanceThreads.keys();
    }();
    for (const QUuid &objectId : objectIds)
        killInstance(objectId);
}

void DPluginFactory::killInstance(const QUuid &objectId)
{
    {
        QWriteLocker lock(&pluginTablesLock());
        if (!m_instanceThreads.contains(objectId))
            return;
        m_instancesGoing.insert(objectId);
    }
    emit sigKillInstance(objectId);
}

bool DPluginFactory::hasInstance(const QUuid &objectId) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_instanceThreads.contains(objectId);
}

bool DPluginFactory::hasInstances() const
{
    QReadLocker lock(&pluginTablesLock());
    return !m_instanceThreads.isEmpty();
}

bool DPluginFactory::hasPlugin(const QUuid &pluginId) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_loaders.contains(pluginId);
}

QList<QUuid> DPluginFactory::pluginUuidsOfType(int type) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_typeIndex.values(type);
}

QString DPluginFactory::pluginName(const QUuid &pluginId) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_pluginNames.value(pluginId);
}

QString DPluginFactory::pluginSubTypeName(const QUuid &pluginId) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_subTypeNames.value(pluginId);
}

QMap<QUuid, QString> DPluginFactory::pluginNames() const
{
    QReadLocker lock(&pluginTablesLock());
    return m_pluginNames;
}

void DPluginFactory::sltBuildInstance(const QUuid &pluginId, const QUuid &objectId)
{
    {
        QWriteLocker lock(&pluginTablesLock());
        // The instance of this id is on its way out: made now, the new one
        // would be refused as a duplicate. Its deletion report serves the
        // request. A second request meanwhile is a duplicate of the first.
        if (m_instancesGoing.contains(objectId) && !m_buildsAfterDeletion.contains(objectId)) {
            m_buildsAfterDeletion.insert(objectId, pluginId);
            return;
        }
    }
    emit sigInstanceBuilt(objectId, createPlugin(pluginId, objectId));
}

void DPluginFactory::sltDeleteInstance(const QUuid &objectId)
{
    killInstance(objectId);
}

void DPluginFactory::sltPluginsCommandsInitDone(const QUuid &objectId, const QStringList &commandNames)
{
    // Later instances' requests must no longer reach this one.
    if (auto *plugin = qobject_cast<DAbstractPlugin *>(sender()))
        disconnect(this, &DPluginFactory::sigInitPluginCommands, plugin, &DAbstractPlugin::sltInitPluginsCommands);
    emit sigInstanceReadyToInit(objectId, commandNames);
}

void DPluginFactory::sltInstanceDeleted(const QUuid &objectId)
{
    QPointer<QThread> thread;
    bool buildWaits = false;
    QUuid waitingPluginId;
    {
        QWriteLocker lock(&pluginTablesLock());
        if (!m_instanceThreads.contains(objectId))
            return;
        thread = m_instanceThreads.take(objectId);
        m_instancesGoing.remove(objectId);
        buildWaits = m_buildsAfterDeletion.contains(objectId);
        waitingPluginId = m_buildsAfterDeletion.take(objectId);
    }
    if (thread)
        thread->quit();
    emit sigInstanceDeleted(objectId);
    // Reported after the deletion, so that whoever waits for both hears them in that order.
    if (buildWaits)
        emit sigInstanceBuilt(objectId, createPlugin(waitingPluginId, objectId));
}
