/*
 * Keeps the records of the live plug-in objects and passes requests and answers between callers
 * and the plug-in factory. Requests to build, initialise or delete go to the factory as queued
 * signals, and its answers return to slots here, which update the tables and report onward.
 * loadPlugins() has to run first, since it makes the factory and these connections. The tables are
 * shared with queries from other threads under pluginTablesLock(); that lock is not recursive, so
 * code holding it must not call a method that takes it, and signals are emitted after it is
 * released.
 */
#include <plugins_management/plugin/d_plugins_manager.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_bus_routes.h>
#include "d_plugin_tables.h"

#include <utilities/logging/d_utilities_log.h>

#include <QReadLocker>
#include <QWriteLocker>

namespace {

// A sub-type text names its step types separated by ","; nothing is trimmed
// and an empty part is a name too.
QStringList subTypeNames(const QString &subType)
{
    // "screw, nut" gives "screw" and " nut", with the blank kept, so a search for "nut" would not
    // match.
    return subType.split(QLatin1Char(','));
}

// The factory is made by the first load, on the manager's thread, where its
// slots must run: a query made before it (or after it has gone at process
// exit) answers from no tables rather than make it on the caller's thread.
const DPluginFactory *loadedFactory()
{
    return DPluginFactory::existingInstance();
}

} // namespace

// getUuidsFromToolType() reads this table from name to number, so names have to stay unique. The
// number 4 has no name, and the empty name belongs to -1.
const QMap<int, QString> DPluginsManager::c_toolTypeNames {
    { -1, QString() },
    { 0, QStringLiteral("tightening") },
    { 1, QStringLiteral("positioning") },
    { 2, QStringLiteral("picking") },
    { 3, QStringLiteral("gpio") },
    { 5, QStringLiteral("bitSocket") },
    { 6, QStringLiteral("others") },
};

// The process's own reference to the manager, read and swapped only under the tables lock. The
// constructor fills it and releasePluginsManager() empties it.
QSharedPointer<IPluginsManager> DPluginsManager::m_mySharedPointer;

// The copy is made before the lock is released, so the caller's manager stays alive even if the
// process's reference is dropped right after. Null before the first manager and after the release.
QSharedPointer<IPluginsManager> getPluginsManager()
{
    QReadLocker lock(&pluginTablesLock());
    return DPluginsManager::m_mySharedPointer;
}

// The new object places itself in m_mySharedPointer, which then owns it and deletes it. It
// therefore has to be made with new, as createPluginsManager() does.
DPluginsManager::DPluginsManager()
{
    setObjectName(QStringLiteral("PluginsManager"));
    // Queued connections copy their arguments and need these types known to Qt by name.
    static const int messageType = qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    Q_UNUSED(messageType)
    qRegisterMetaType<pConfigObject>("pConfigObject");
    qRegisterMetaType<pDElement>("pDElement");
    // The deleter casts back to the concrete class so that ~DPluginsManager() runs. After the swap
    // this local holds the former manager, if there was one, and drops it at the end of the
    // constructor.
    QSharedPointer<IPluginsManager> previous(
        this, [](IPluginsManager *manager) { delete static_cast<DPluginsManager *>(manager); });
    {
        QWriteLocker lock(&pluginTablesLock());
        m_mySharedPointer.swap(previous);
    }
    // A manager dropped here is deleted outside the lock its destructor takes.
    DBusRoutes::markRelayRoutes(this);
    setPluginsManagerToConnect(this);

    // At process exit the process's reference is taken out under the lock
    // before the manager goes, so that a thread asking for the manager
    // meanwhile gets none rather than a copy of a reference being dropped.
    // Made with the first manager, it goes before that static reference.
    struct ReleaseAtExit
    {
        ~ReleaseAtExit() { releasePluginsManager(); }
    };
    static ReleaseAtExit releaseAtExit;
    Q_UNUSED(releaseAtExit)
}

DPluginsManager::~DPluginsManager()
{
    withdrawPluginsManagerToConnect(this);
    // The ids are copied first because sltDeletePluginInstance() takes the write lock and removes
    // entries from m_elements.
    const QList<QUuid> objectIds = [this] {
        QReadLocker lock(&pluginTablesLock());
        return m_elements.keys();
    }();
    for (const QUuid &objectId : objectIds)
        sltDeletePluginInstance(objectId);
    // The deletions above only queue their requests to the factory, so it may still hold instances
    // here; this direct call does not wait for an event loop. existingInstance() avoids making a
    // factory just to empty it.
    if (DPluginFactory *factory = DPluginFactory::existingInstance())
        factory->killAllInstances();
}

// Drops the process's reference only: the manager lives on while someone else holds a copy. A
// second call finds null and does nothing.
void DPluginsManager::releasePluginsManager()
{
    QSharedPointer<IPluginsManager> last;
    {
        QWriteLocker lock(&pluginTablesLock());
        last.swap(m_mySharedPointer);
    }
    // Dropped here, outside the lock the manager's destructor takes.
}

// If a manager exists it is returned and the thread argument is ignored. Otherwise the new one is
// moved to the thread before that thread starts, so its queued slots run there from the first
// event on.
QSharedPointer<IPluginsManager> DPluginsManager::createPluginsManager(QPointer<QThread> thread)
{
    if (QSharedPointer<IPluginsManager> existing = getPluginsManager())
        return existing;
    // The bare pointer needs no delete here: the constructor has already handed the object to the
    // shared pointer that getPluginsManager() returns below.
    auto *manager = new DPluginsManager;
    if (thread) {
        thread->setObjectName(QStringLiteral("PluginsManager_Thread"));
        manager->moveToThread(thread);
        thread->start(QThread::InheritPriority);
    }
    return getPluginsManager();
}

// --- loading ---------------------------------------------------------------

void DPluginsManager::sltLoadPlugins(const QStringList &pluginsPaths, const pConfigObject &pointer)
{
    loadPlugins(pluginsPaths, pointer);
}

// Each way out sends sigPluginsLoaded exactly once, with 0 for a failure, so a listener can wait
// for it without a separate error signal.
void DPluginsManager::loadPlugins(const QStringList &pluginsPaths, const pConfigObject &pointer)
{
    if (!pointer) {
        D_LOG(critical) << "ERROR: no main configuration object pointer set";
        emit sigPluginsLoaded(0);
        return;
    }
    DPluginFactory *factory = DPluginFactory::instance();
    const int count = factory->loadPluginFiles(pluginsPaths, pointer);
    if (count < 1) {
        D_LOG(critical) << "ERROR: Failure to load plugins from paths : {" + pluginsPaths.join(QLatin1Char(',')) + "}";
        emit sigPluginsLoaded(0);
        return;
    }
    // A later load finds the connections of the first: they are made once,
    // and the later load reports its own count.
    if (!m_factoryConnected) {
        // A unique connection that already exists is not made again and returns an invalid handle,
        // which DConnectionGroup counts as an error. The flag around this call keeps a later load
        // from running into that.
        const int errorCode = connectToFactory(factory);
        if (errorCode != 0) {
            D_LOG(critical) << "ERROR: Failure to set connections between DPluginsManager" << this
                            << "and DPluginFactory" << factory << "; errorCode =" << QString::number(errorCode, 16);
            emit sigPluginsLoaded(0);
            return;
        }
        m_factoryConnected = true;
    }
    emit sigPluginsLoaded(count);
}

// The low bits mark links towards the factory, those from 0x100 up the links back. If
// sigDeleteInstance and sigInstanceBuilt both failed to connect, the code would be 0x2 | 0x100 and
// the log would show "102".
int DPluginsManager::connectToFactory(DPluginFactory *factory)
{
    DConnectionGroup links;
    links.add(connect(this, &DPluginsManager::sigBuildInstance, factory, &DPluginFactory::sltBuildInstance,
                      QueuedUniqueConnection), 0x1);
    links.add(connect(this, &DPluginsManager::sigDeleteInstance, factory, &DPluginFactory::sltDeleteInstance,
                      QueuedUniqueConnection), 0x2);
    links.add(connect(this, &DPluginsManager::sigInitInstance, factory, &DPluginFactory::sigInitPluginInstance,
                      QueuedUniqueConnection), 0x4);
    links.add(connect(this, &DPluginsManager::sigGetPluginResource, factory, &DPluginFactory::sigGetPluginResource,
                      QueuedUniqueConnection), 0x8);
    links.add(connect(factory, &DPluginFactory::sigInstanceBuilt, this, &DPluginsManager::sltPluginInstanceBuilt,
                      QueuedUniqueConnection), 0x100);
    links.add(connect(factory, &DPluginFactory::sigInstanceDeleted, this, &DPluginsManager::sltFactoryInstanceDeleted,
                      QueuedUniqueConnection), 0x200);
    links.add(connect(factory, &DPluginFactory::sigInstanceReadyToInit, this,
                      &DPluginsManager::sltInstanceInitCommandsDone, QueuedUniqueConnection), 0x400);
    links.add(connect(factory, &DPluginFactory::sigInstanceReadyToWork, this, &DPluginsManager::sigInstanceInitDone,
                      QueuedUniqueConnection), 0x800);
    links.add(connect(factory, &DPluginFactory::sigLetPluginResource, this, &DPluginsManager::sigLetPluginResource,
                      QueuedUniqueConnection), 0x1000);
    return links.errorCode();
}

// --- instances -------------------------------------------------------------

void DPluginsManager::sltCreatePluginInstance(const QUuid &pluginId, const QUuid &objectId)
{
    // Only queues the request; the answer arrives in sltPluginInstanceBuilt().
    emit sigBuildInstance(pluginId, objectId);
}

void DPluginsManager::sltInitPluginInstance(const QUuid &objectId, const QVariantMap &lowerIds,
                                            const QVariantMap &parameters)
{
    emit sigInitInstance(objectId, lowerIds, parameters);
}

// The factory's answer to a build request. Empty parameters mean that no new instance came: if the
// object is already known, this is reported with the last argument true, otherwise as a failure
// with false. Both reports carry a null element.
void DPluginsManager::sltPluginInstanceBuilt(const QUuid &objectId, const QVariantMap &pluginParameters)
{
    if (pluginParameters.isEmpty()) {
        if (hasObject(objectId)) {
            emit sigPluginInstanceCreated(objectId, pDElement(), true);
        } else {
            D_LOG(critical) << "ERROR: Failure to create instance of the element" << objectId.toString();
            emit sigPluginInstanceCreated(objectId, pDElement(), false);
        }
        return;
    }

    QObject *instanceObject = pluginParameters.value(QStringLiteral("instancePointer")).value<QObject *>();
    // If the entry is missing or is not a DAbstractPlugin, the cast gives null and the connections
    // are skipped, but the record below is still made.
    if (auto *plugin = qobject_cast<DAbstractPlugin *>(instanceObject)) {
        connect(plugin, &DAbstractPlugin::sigPluginConnectionChanged, this, &DPluginsManager::sltPluginConnectionChanged);
        connect(plugin, &DAbstractPlugin::sigPluginConnectionError, this, &DPluginsManager::sltPluginConnectionError);
        // The change one instance reports is relayed by the manager to each instance connected
        // here, the reporting one included.
        connect(this, &DPluginsManager::sigPluginConnectionChanged, plugin, &DAbstractPlugin::sltLowersEltConnexionChanged);
    }

    const pDElement element = DElement::create(pluginParameters);
    if (!element) {
        D_LOG(critical) << "ERROR: DPluginsManager::sltPluginInstanceBuilt: Failed to create DElement for objectId"
                        << objectId;
        emit sigPluginInstanceCreated(objectId, pDElement(), false);
        return;
    }
    {
        QWriteLocker lock(&pluginTablesLock());
        // All four tables are filled under one write lock, so a query cannot find an object by
        // type that is still unknown by id.
        m_elements.insert(element->objectId(), element);
        // With two objects of the same name, the name leads to the one added last.
        m_objectNames.insert(element->objectName(), element->objectId());
        m_elementTypes.insert(element->pluginType(), element->objectId());
        m_elementToolTypes.insert(element->toolType(), element->objectId());
    }
    // The record is connected before it is announced, so a listener receives one that already
    // follows connection changes.
    connect(this, &DPluginsManager::sigPluginConnectionChanged, element.data(), &DElement::sltPluginConnectionChanged);
    connect(this, &DPluginsManager::sigPluginConnectionError, element.data(), &DElement::sltPluginConnectionError);
    emit sigPluginInstanceCreated(objectId, element, false);
}

void DPluginsManager::sltInstanceInitCommandsDone(const QUuid &objectId, const QStringList &commandNames)
{
    // The answer comes through the event queue, so the object may have been deleted meanwhile; its
    // command list is then dropped.
    if (const pDElement element = getElement(objectId))
        element->setPluginCommandList(commandNames);
}

void DPluginsManager::sltPluginConnectionChanged(const QUuid &objectId, bool isConnected)
{
    // The record is brought up to date before anyone hears of the change:
    // an instance above it reads the record (isObjectConnected()) on its own
    // thread as soon as the relay reaches it, which may be before the
    // record's own connection to the relay has run.
    if (const pDElement element = getElement(objectId))
        element->setConnected(isConnected);
    emit sigPluginConnectionChanged(objectId, isConnected);
}

void DPluginsManager::sltPluginConnectionError(const QUuid &objectId)
{
    // An error counts as a lost connection. As above, the record changes before the signal goes
    // out.
    if (const pDElement element = getElement(objectId))
        element->setConnected(false);
    emit sigPluginConnectionError(objectId);
}

// Removes the record at once and only asks for the deletion of the instance, which the factory
// confirms later through sltFactoryInstanceDeleted(). An unknown id, or a second call for the same
// one, returns without a signal.
void DPluginsManager::sltDeletePluginInstance(const QUuid &objectId)
{
    pDElement element;
    bool nowEmpty = false;
    {
        QWriteLocker lock(&pluginTablesLock());
        const auto found = m_elements.constFind(objectId);
        if (found == m_elements.constEnd())
            return;
        // This copy keeps the record alive after its table entry is gone; the disconnect below
        // still needs it.
        element = found.value();
        if (element) {
            // Another live element may carry the same name: its entry stays.
            const auto name = m_objectNames.find(element->objectName());
            // If A and then B were added as "tool", the name leads to B, and deleting A must leave
            // that entry alone.
            if (name != m_objectNames.end() && name.value() == objectId)
                m_objectNames.erase(name);
            // Many objects may share a type, so only the pair of this type and this object is
            // removed.
            m_elementTypes.remove(element->pluginType(), objectId);
            m_elementToolTypes.remove(element->toolType(), objectId);
            m_elements.remove(objectId);
            // Decided under the same lock as the removal, so it is this call's removal that
            // emptied the table.
            nowEmpty = m_elements.isEmpty();
        }
    }
    if (!element) {
        D_LOG(critical) << "ERROR: FAilure to get the element instance for objectId" << objectId;
        return;
    }
    // Others may still hold the record; from here on it no longer follows the relayed connection
    // signals.
    disconnect(this, nullptr, element.data(), nullptr);
    emit sigDeleteInstance(objectId);
    if (nowEmpty) {
        m_emptyReportDue = true;
        reportEmptyWhenInstancesAreGone();
    }
}

void DPluginsManager::sltFactoryInstanceDeleted(const QUuid &objectId)
{
    emit sigPluginInstanceDeleted(objectId);
    reportEmptyWhenInstancesAreGone();
}

// Called after the last record is removed and again after each deletion the factory confirms; the
// first call that finds no records and no instances sends the report. If a new object is recorded
// in between, the report stays due until the table is empty again.
void DPluginsManager::reportEmptyWhenInstancesAreGone()
{
    // The records go at once, the instances on their own threads later: a
    // listener that rebuilds the same objects on this report must find the
    // factory free of them, or their new instances are refused.
    if (!m_emptyReportDue || !isEmpty())
        return;
    const DPluginFactory *factory = DPluginFactory::existingInstance();
    if (factory && factory->hasInstances())
        return;
    // Cleared before the signal, so that a slot that creates and deletes objects during the emit
    // can make a new report due without it being wiped afterwards.
    m_emptyReportDue = false;
    emit sigAllInstancesDeleted();
}

// --- relay -----------------------------------------------------------------

void DPluginsManager::sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                        IMessenger::EnMessageType msgType, const QVariantMap &message)
{
    const int type = int(msgType);
    // The range test relies on the enum values of the relayed types lying between Instruction and
    // Command.
    if (type >= IMessenger::Instruction && type <= IMessenger::Command) {
        // Each messenger is handed what concerns it: a message wakes its
        // destination's thread only. Observers and taps hear the signal.
        DBusRoutes::deliver(msgId, src, dst, msgType, message);
        emit sigSendMessage(msgId, src, dst, msgType, message);
        return;
    }
    // A greeting is not relayed; it only records the sender's name for tracePlugin().
    if (msgType == IMessenger::HelloWord) {
        QWriteLocker lock(&pluginTablesLock());
        // Each run's sequencer and steps greet under new ids: the names of
        // messengers that are gone would pile up for the station's life.
        for (auto it = m_messengerNames.begin(); it != m_messengerNames.end();) {
            // The sender is spared even if it has no endpoint, as its name is written just below.
            // erase() returns the next entry, hence the step forward only in the other branch.
            if (it.key() != src && !DBusRoutes::hasEndpoint(it.key()))
                it = m_messengerNames.erase(it);
            else
                ++it;
        }
        m_messengerNames.insert(src, message.value(QStringLiteral("name")).toString());
        return;
    }
    D_LOG(critical) << "ERROR: Unmanaged message type =" << IMessenger::messageTypeName(type) << "(" << type << ")";
}

// --- queries ---------------------------------------------------------------

pDElement DPluginsManager::getElement(const QUuid &objectId) const
{
    // An unknown id gives null. The shared pointer keeps the record valid for the caller after the
    // lock is released, even if the object is deleted meanwhile.
    QReadLocker lock(&pluginTablesLock());
    return m_elements.value(objectId);
}

pDElement DPluginsManager::getElement(const QString &name) const
{
    QUuid objectId;
    {
        // The lock is released before getElement() takes it again. If the object is deleted
        // between the two steps, the result is null.
        QReadLocker lock(&pluginTablesLock());
        objectId = m_objectNames.value(name);
    }
    return getElement(objectId);
}

bool DPluginsManager::hasObject(const QUuid &objectId) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_elements.contains(objectId);
}

bool DPluginsManager::hasTypeUid(const QUuid &pluginId) const
{
    // Asks about loaded plug-ins, not live objects; before the first load the answer is false.
    const DPluginFactory *factory = loadedFactory();
    return factory && factory->hasPlugin(pluginId);
}

bool DPluginsManager::isObjectConnected(const QUuid &objectId) const
{
    // Answers from the record, not the instance, so it can be asked from another thread. An
    // unknown object counts as not connected.
    const pDElement element = getElement(objectId);
    return element && element->isConnected();
}

// True only if a live object of this type exists; a plug-in that is loaded but has no object does
// not count. getUuidListFromType() answers for loaded plug-ins.
bool DPluginsManager::hasType(IPlugin::Type type) const
{
    QReadLocker lock(&pluginTablesLock());
    return m_elementTypes.contains(int(type));
}

bool DPluginsManager::isEmpty() const
{
    QReadLocker lock(&pluginTablesLock());
    return m_elements.isEmpty();
}

bool DPluginsManager::hasStepType(const QString &stepType) const
{
    return !getTypeUuidFromStepType(stepType).isNull();
}

QUuid DPluginsManager::getTypeUuidFromStepType(const QString &stepType) const
{
    // Walking the most recently accepted first, the last match is the plug-in
    // accepted first: that one wins.
    QUuid found;
    const DPluginFactory *factory = loadedFactory();
    if (!factory)
        return found;
    // If the list is C, A and both offer "screw", found is first C and then A, so A is returned.
    // This is why the loop does not stop at the first match. Names have to match exactly,
    // including case.
    for (const QUuid &pluginId : getUuidListFromType(IPlugin::Step)) {
        if (subTypeNames(factory->pluginSubTypeName(pluginId)).contains(stepType))
            found = pluginId;
    }
    return found;
}

QList<QUuid> DPluginsManager::getUuidListFromType(IPlugin::Type type) const
{
    const DPluginFactory *factory = loadedFactory();
    return factory ? factory->pluginUuidsOfType(int(type)) : QList<QUuid>();
}

QMap<QString, QUuid> DPluginsManager::getNamesFromType(IPlugin::Type type) const
{
    QMap<QString, QUuid> names;
    const DPluginFactory *factory = loadedFactory();
    if (!factory)
        return names;
    // Of two plug-ins with the same name, the later in the list replaces the earlier, which again
    // favours the one accepted first.
    for (const QUuid &pluginId : getUuidListFromType(type))
        names.insert(factory->pluginName(pluginId), pluginId);
    return names;
}

// A plug-in "Base" with the sub-types "a,b" gives three entries, "Base", "a" and "b", all leading
// to the same id. Plug-in names and sub-type names share one map, so an equal name met later
// replaces the earlier entry.
QMap<QString, QUuid> DPluginsManager::getTypeNamesFromType(IPlugin::Type type) const
{
    QMap<QString, QUuid> names;
    const DPluginFactory *factory = loadedFactory();
    if (!factory)
        return names;
    for (const QUuid &pluginId : getUuidListFromType(type)) {
        names.insert(factory->pluginName(pluginId), pluginId);
        for (const QString &subType : subTypeNames(factory->pluginSubTypeName(pluginId)))
            names.insert(subType, pluginId);
    }
    return names;
}

QList<QUuid> DPluginsManager::getUuidsFromToolType(const QString &toolTypeName) const
{
    // "gpio" gives 3; a name missing from the table falls back to 0, the number of "tightening".
    // The ids returned are those of live objects, not of plug-ins.
    const int toolType = c_toolTypeNames.key(toolTypeName, 0);
    QReadLocker lock(&pluginTablesLock());
    return m_elementToolTypes.values(toolType);
}

QString DPluginsManager::tracePlugin(const QUuid &uuid) const
{
    QString text = uuid.toString();
    QReadLocker lock(&pluginTablesLock());
    // The name in brackets appears only for a messenger that has sent its greeting and has not
    // been cleared out since.
    const auto name = m_messengerNames.constFind(uuid);
    if (name != m_messengerNames.constEnd())
        text += QStringLiteral(" (") + name.value() + QLatin1Char(')');
    return text;
}

QMap<QUuid, IPlugin::Type> DPluginsManager::getPluginsTypes() const
{
    // The table is copied under the lock and walked without it, so the records' own methods run
    // unlocked; the shared pointers in the copy keep the records alive.
    const QMap<QUuid, pDElement> elements = [this] {
        QReadLocker lock(&pluginTablesLock());
        return m_elements;
    }();
    QMap<QUuid, IPlugin::Type> types;
    for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
        if (!it.value()) {
            D_LOG(critical) << "ERROR: DPluginsManager::getPluginsTypes: Null element found for objectId" << it.key();
            continue;
        }
        types.insert(it.key(), IPlugin::Type(it.value()->pluginType()));
    }
    return types;
}

QMap<QUuid, QString> DPluginsManager::getPluginsName() const
{
    const DPluginFactory *factory = loadedFactory();
    return factory ? factory->pluginNames() : QMap<QUuid, QString>();
}

// Name and record are looked up under a single lock, so both belong to the same moment. pluginId
// may be null if the caller does not want it, and it is left untouched when no record is found; an
// unknown name returns a null id.
QUuid DPluginsManager::getObjectIdFromName(const QString &name, QUuid *pluginId) const
{
    QUuid objectId;
    pDElement element;
    {
        QReadLocker lock(&pluginTablesLock());
        objectId = m_objectNames.value(name);
        element = m_elements.value(objectId);
    }
    if (pluginId && element)
        *pluginId = element->pluginId();
    return objectId;
}
