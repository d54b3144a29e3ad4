/*
 * Drives a plug-ins manager that lives on another thread and turns its signals into blocking
 * calls. Requests are posted to the manager's slots, and their outcome is read from a signal log
 * under short names such as "created" or "deleted". A load has to complete before instanceOf() can
 * find anything, since the factory is watched only from then on.
 */
#include "manager_bench.h"

#include "bus_relay.h"

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StationTest {

ManagerBench::ManagerBench()
    : m_manager(pluginsManagerOnThread())
{
    m_log.watch(m_manager, &DPluginsManager::sigPluginsLoaded, QStringLiteral("loaded"));
    m_log.watch(m_manager, &DPluginsManager::sigPluginInstanceCreated, QStringLiteral("created"));
    m_log.watch(m_manager, &DPluginsManager::sigPluginInstanceDeleted, QStringLiteral("deleted"));
    m_log.watch(m_manager, &DPluginsManager::sigAllInstancesDeleted, QStringLiteral("allDeleted"));
    // A deleted instance's record and description would otherwise live as
    // long as the log: a soak of thousands of runs measured the bench.
    QObject::connect(m_manager, &DPluginsManager::sigPluginInstanceDeleted, &m_log, [this](const QUuid &objectId) {
        // The log is the context object, so the entries are trimmed on the log's thread and not on
        // the one that emits the signal.
        m_log.releaseArguments({ QStringLiteral("created"), QStringLiteral("built") }, QVariant::fromValue(objectId));
    });
}

int ManagerBench::load(const QStringList &paths, const pConfigObject &configuration)
{
    const QString loaded = QStringLiteral("loaded");
    // Taken before the request is posted, so that an earlier load cannot satisfy the wait: with
    // one "loaded" already logged, the wait is for the second.
    const int before = m_log.count(loaded);
    QMetaObject::invokeMethod(m_manager, "sltLoadPlugins", Qt::QueuedConnection, Q_ARG(QStringList, paths),
                              Q_ARG(pConfigObject, configuration));
    if (!m_log.waitFor(loaded, before + 1))
        return -1;
    // The factory exists from the first load on, on the manager's thread.
    if (!m_watchingFactory) {
        // Watched once only; a second watch would log each built instance twice. Instances built
        // during the first load itself are not recorded.
        m_log.watch(DPluginFactory::instance(), &DPluginFactory::sigInstanceBuilt, QStringLiteral("built"));
        m_watchingFactory = true;
    }
    return m_log.last(loaded).first().toInt();
}

int ManagerBench::loadCopies(const QStringList &files, const QString &folder, const pConfigObject &configuration)
{
    if (!QDir().mkpath(folder))
        return -1;
    for (const QString &file : files) {
        // QFile::copy() does not overwrite, so a file name already present in the folder gives -1,
        // and the files copied before it stay there.
        if (!QFile::copy(file, QDir(folder).filePath(QFileInfo(file).fileName())))
            return -1;
    }
    return load({ folder }, configuration);
}

QPair<pDElement, bool> ManagerBench::create(const QUuid &pluginId, const QUuid &objectId)
{
    const QString created = QStringLiteral("created");
    const int before = m_log.count(created);
    QMetaObject::invokeMethod(m_manager, "sltCreatePluginInstance", Qt::QueuedConnection, Q_ARG(QUuid, pluginId),
                              Q_ARG(QUuid, objectId));
    if (!m_log.waitFor(created, before + 1))
        return {};
    const QVariantList args = m_log.last(created);
    // The wait counts "created" signals for whichever instance, so the object id is compared; if
    // the latest one belongs to another instance, the result is a default element and false.
    if (args.value(0).toUuid() != objectId)
        return {};
    return { args.value(1).value<pDElement>(), args.value(2).toBool() };
}

DAbstractPlugin *ManagerBench::instanceOf(const QUuid &objectId) const
{
    // Once an instance is deleted, its "built" entry keeps only the object id; the pointer is then
    // missing from the arguments and the result is null, not a dangling address.
    for (const QVariantList &args : m_log.emissions(QStringLiteral("built"))) {
        if (args.value(0).toUuid() == objectId)
            return qobject_cast<DAbstractPlugin *>(
                args.value(1).toMap().value(QStringLiteral("instancePointer")).value<QObject *>());
    }
    return nullptr;
}

void ManagerBench::remove(const QUuid &objectId)
{
    // Only posts the request and returns; the end of the deletion shows up later as "deleted" in
    // the log.
    QMetaObject::invokeMethod(m_manager, "sltDeletePluginInstance", Qt::QueuedConnection, Q_ARG(QUuid, objectId));
}

} // namespace StationTest
