/*
 * Builds a small station of plug-in instances for a test and talks to them as a client on the bus.
 * start() has to succeed first, as it loads the plug-ins and makes the runner that send() uses.
 * The add methods then create an instance, note it for removal and initialise it on its lowers;
 * those that place a device on a driver also connect it. send() hands back an Exchange that
 * callbacks fill while stop() and the waiting methods poll it. m_drivers and m_driverIds are keyed
 * by the device's id, not the driver's, which is how a second device finds its neighbour's driver.
 */
#include "device_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <test_support/wait_helpers.h>

namespace StationTest {

namespace {

const QUuid c_scriptedDriverPluginId(QStringLiteral("{5c1d7e0a-8b2f-4e61-9a3d-2f7c6b5e4d01}"));

} // namespace

DeviceBench::DeviceBench() = default;

DeviceBench::~DeviceBench()
{
    delete m_runner;
    // Reverse order of creation, so that an instance goes before the lowers it was built on; each
    // removal is waited for before the next begins.
    for (auto it = m_instances.crbegin(); it != m_instances.crend(); ++it) {
        m_bench.remove(*it);
        waitUntil([&] { return !m_bench.manager()->getElement(*it); });
    }
}

bool DeviceBench::start(const QStringList &pluginFiles)
{
    return start(pluginFiles, pConfigObject::create());
}

bool DeviceBench::start(const QStringList &pluginFiles, const QSharedPointer<QJsonObject> &configuration)
{
    if (!m_root.isValid())
        return false;
    QStringList files = pluginFiles;
    // Added to the caller's files because addDevice() creates its driver from this plug-in.
    files.append(ScriptedDriver::pluginFile());
    // A partial load is a failure: with two files from the caller, three have to load.
    if (m_bench.loadCopies(files, m_root.filePath(QStringLiteral("plugins")), configuration) != files.size())
        return false;

    m_messenger = DMessenger::createAndInitMessenger(QStringLiteral("Tool"), QUuid::createUuid(), &m_context);
    if (!m_messenger || !m_messenger->connectToManager())
        return false;
    m_runner = new DInstructionRunner(m_messenger, &m_context);
    return true;
}

bool DeviceBench::init(const QUuid &objectId, const QVariantMap &lowers, const QVariantMap &parameters)
{
    const pDElement element = m_bench.manager()->getElement(objectId);
    // An unknown id fails at once. A known instance must have listed its commands before its
    // initialisation is queued.
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return false;
    SignalLog initialised;
    // Watching starts before the call is queued, otherwise the signal could come before anyone
    // listens.
    initialised.watch(m_bench.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(m_bench.manager(), "sltInitPluginInstance", Qt::QueuedConnection, Q_ARG(QUuid, objectId),
        Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    // The signal alone is not success: the value at index 1 of its logged entry has to be true
    // too.
    return initialised.waitFor(QStringLiteral("initDone"))
        && initialised.last(QStringLiteral("initDone")).value(1).toBool();
}

bool DeviceBench::addDevice(const QUuid &pluginId, const QUuid &objectId, const QVariantMap &parameters)
{
    return addDeviceOnDriver(pluginId, objectId, c_scriptedDriverPluginId, {}, parameters);
}

bool DeviceBench::addDeviceOnDriver(const QUuid &pluginId, const QUuid &objectId, const QUuid &driverPluginId,
    const QVariantMap &driverParameters, const QVariantMap &parameters)
{
    const QUuid driverId = QUuid::createUuid();
    if (!m_bench.create(driverPluginId, driverId).first)
        return false;
    // Noted before init(), so that the destructor also removes a driver whose initialisation
    // failed. The other add methods keep the same order.
    m_instances.append(driverId);
    if (!init(driverId, {}, driverParameters))
        return false;
    // Only the scripted driver gets a ScriptedDriver to steer it; a device on another driver
    // plug-in has no entry in m_drivers.
    if (driverPluginId == c_scriptedDriverPluginId)
        m_drivers.insert(objectId, new ScriptedDriver(m_bench.instanceOf(driverId), &m_context));
    return placeOnDriver(pluginId, objectId, driverId, parameters);
}

bool DeviceBench::addDeviceBeside(
    const QUuid &pluginId, const QUuid &objectId, const QUuid &neighbourId, const QVariantMap &parameters)
{
    // The neighbour must have come through placeOnDriver(), which fills m_driverIds; a device that
    // was itself added beside another will do. For others the id is null and nothing is created.
    const QUuid driverId = m_driverIds.value(neighbourId);
    if (driverId.isNull())
        return false;
    // Both devices then share one ScriptedDriver, so an answer scripted through either reaches the
    // same driver instance.
    if (ScriptedDriver *driver = m_drivers.value(neighbourId))
        m_drivers.insert(objectId, driver);
    return placeOnDriver(pluginId, objectId, driverId, parameters);
}

bool DeviceBench::placeOnDriver(
    const QUuid &pluginId, const QUuid &objectId, const QUuid &driverId, const QVariantMap &parameters)
{
    if (!m_bench.create(pluginId, objectId).first)
        return false;
    m_instances.append(objectId);
    m_driverIds.insert(objectId, driverId);
    if (!init(objectId, { { QStringLiteral("driver"), driverId } }, parameters))
        return false;
    // An instance takes instructions only once its link is up, as in a station.
    m_connections.append(send(objectId, QStringLiteral("connect"), {}));
    // Success is judged by the element's own link state, not by a reply to "connect".
    const pDElement element = m_bench.manager()->getElement(objectId);
    return waitUntil([&] { return element->isConnected(); });
}

bool DeviceBench::addAbove(
    const QUuid &pluginId, const QUuid &objectId, const QString &role, const QUuid &lowerId, const QVariantMap &parameters)
{
    if (!m_bench.create(pluginId, objectId).first)
        return false;
    m_instances.append(objectId);
    // The role is the key under which the new instance receives its lower. Unlike addUpper(), this
    // does not wait for the link.
    return init(objectId, { { role, lowerId } }, parameters);
}

bool DeviceBench::addLonelyDevice(const QUuid &pluginId, const QUuid &objectId)
{
    if (!m_bench.create(pluginId, objectId).first)
        return false;
    m_instances.append(objectId);
    return init(objectId, {}, {});
}

bool DeviceBench::addUpper(
    const QUuid &pluginId, const QUuid &objectId, const QVariantMap &lowers, const QVariantMap &parameters)
{
    if (!m_bench.create(pluginId, objectId).first)
        return false;
    m_instances.append(objectId);
    if (!init(objectId, lowers, parameters))
        return false;
    const pDElement element = m_bench.manager()->getElement(objectId);
    // No "connect" is sent here: the element has to come to the connected state by itself after
    // its initialisation.
    return waitUntil([&] { return element->isConnected(); });
}

QSharedPointer<DeviceBench::Exchange> DeviceBench::send(
    const QUuid &objectId, const QString &command, const QVariantMap &parameters, int timeoutMs)
{
    auto exchange = QSharedPointer<Exchange>::create();
    // The callbacks hold the exchange weakly, so a reply that comes after the caller has let go of
    // it is ignored. Whoever wants the replies has to keep the returned pointer.
    QWeakPointer<Exchange> weak = exchange;
    exchange->id = m_runner->sendAnInstruction(objectId, command, parameters,
        DReplyCallback(&m_context,
            [weak](qulonglong, const QVariantMap &reply) {
                if (const auto exchange = weak.toStrongRef())
                    exchange->replies.append(reply);
                return true;
            }),
        timeoutMs, DErrorCallback(&m_context, [weak](qulonglong, IMessenger::EnErrorCode code, const QVariantMap &) {
            if (const auto exchange = weak.toStrongRef()) {
                exchange->errors.append(int(code));
                // Set by an error only; a normal finish shows as "orderFinished" in the last
                // reply, so stop() looks at both.
                exchange->ended = true;
            }
            return true;
        }));
    return exchange;
}

QVariantMap DeviceBench::ask(const QUuid &objectId, const QString &command, const QVariantMap &parameters)
{
    const auto exchange = send(objectId, command, parameters);
    // An error adds no reply, so it also ends in an empty map, once the wait has run out.
    if (!waitForReplies(exchange, 1))
        return {};
    return exchange->replies.first();
}

void DeviceBench::stop(const QSharedPointer<Exchange> &exchange)
{
    // A stop needs the order that the acknowledgement names: one sent
    // before the acknowledgement is in would go nowhere. An order that has
    // already finished, a refusal for one, has nothing left to stop.
    const auto finished = [&] {
        return !exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished"));
    };
    waitUntil([&] { return m_runner->isReccurrentInstruction(exchange->id) || exchange->ended || finished(); });
    // Asked again because the wait may have ended precisely because the order finished.
    if (!finished())
        m_runner->stopTheInstruction(exchange->id);
}

bool DeviceBench::stopAndWait(const QSharedPointer<Exchange> &exchange, int timeoutMs)
{
    stop(exchange);
    // True at once for an order that had already finished before the stop.
    return waitUntil(
        [&] { return !exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")); },
        timeoutMs);
}

bool DeviceBench::waitForReplies(const QSharedPointer<Exchange> &exchange, int count, int timeoutMs) const
{
    // The count runs from the start of the exchange, not from this call: with two replies in,
    // waiting for 3 needs one more.
    return waitUntil([&] { return exchange->replies.size() >= count; }, timeoutMs);
}

} // namespace StationTest
