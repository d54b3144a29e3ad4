/*
 * Turns each accepted instruction into an order: a declared prototype is cloned with access to the
 * live parameter map, the clone is wrapped in a DOrder, and the order is stored and then executed.
 * A registered stop name takes another path, to the orders already held under it. Finished orders
 * leave the maps in sltOrderFinished(), while the connection slots keep the flag that gates new
 * instructions. Replies go through the messenger, so setUp() or createMessenger() has to come
 * first.
 */
#include "plugin_harness.h"

#include "d_abstract_worker.h"
#include "d_local_destination.h"
#include "d_utilities.h"

#include <QThread>

namespace PluginTest {

PluginHarness::PluginHarness(const QString &name, const QUuid &objectId)
    : m_objectId(objectId)
{
    setObjectName(name);
    m_pluginParameters.insert(QStringLiteral("objectIds"), QVariantMap { { QStringLiteral("Me"), objectId } });
}

PluginHarness::~PluginHarness()
{
    // Orders hold the command clones, which are children of the harness as
    // well: the orders go first, dropped ones still waiting for their
    // deferred deletion included, so that each clone is deleted once.
    m_orders.clear();
    qDeleteAll(findChildren<DOrder *>(QString(), Qt::FindDirectChildrenOnly));
}

void PluginHarness::createMessenger()
{
    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_objectId, this);
    connect(m_messenger.data(), &DMessenger::sigReceiveAnInstruction, this, &PluginHarness::sltReceiveAnInstruction);
}

bool PluginHarness::setUp()
{
    createMessenger();
    // The receiving slot is connected by now, so no instruction that arrives once the link is up
    // is missed.
    return m_messenger->connectToManager();
}

PluginHarness *PluginHarness::createOn(QThread *thread, const QString &name, const QUuid &objectId)
{
    auto *harness = new PluginHarness(name, objectId);
    // The harness has no parent, which moveToThread() requires; the thread must run its event
    // loop, or the blocking call below never returns.
    harness->moveToThread(thread);
    harness->runHere([harness] { harness->setUp(); });
    return harness;
}

void PluginHarness::runHere(const std::function<void()> &function)
{
    // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
    if (thread() == QThread::currentThread())
        function();
    else
        QMetaObject::invokeMethod(this, function, Qt::BlockingQueuedConnection);
}

void PluginHarness::setLowers(const QVariantMap &lowers)
{
    QVariantMap objectIds = lowers;
    // Inserted last, so the harness's own id wins over a "Me" in the argument. The whole map is
    // replaced: roles missing from this call are gone.
    objectIds.insert(QStringLiteral("Me"), m_objectId);
    m_pluginParameters.insert(QStringLiteral("objectIds"), objectIds);
}

void PluginHarness::declareInstructionCommand(DAbstractCommand *command)
{
    if (!command) {
        D_LOG(critical) << "DAbstractPlugin::declareInstructionCommand: command is null";
        return;
    }
    command->setParent(this);
    // The command is both a child and held by the shared pointer. The map is destroyed before
    // QObject deletes its children, and a deleted child leaves its parent's list, so it is deleted
    // once.
    m_commands.insert(command->commandName(), QSharedPointer<DAbstractCommand>(command));
}

void PluginHarness::initLocalDestination(ILocalWorker *worker)
{
    if (!worker || !dynamic_cast<DAbstractWorker *>(worker)) {
        D_LOG(critical) << "ERROR: initLocalDestination: worker is not a DAbstractWorker in" << objectName();
        return;
    }
    m_localDestination = DLocalDestination::create(worker, this);
    connect(m_localDestination, &DLocalDestination::sigConnectionChanged, this,
            &PluginHarness::sltPluginConnexionChanged);
    connect(m_localDestination, &DLocalDestination::sigConnectionError, this, &PluginHarness::sltPluginConnexionError);
    m_pluginParameters.insert(QStringLiteral("localDestination"), QVariant::fromValue(m_localDestination));
}

void PluginHarness::sendError(qulonglong msgId, IMessenger::EnErrorCode code, QVariantMap data, const QUuid &src,
                              const QString &commandName, const QVariantMap &parameters)
{
    // The context overwrites equal keys in the caller's data, which is a copy.
    data.insert(QStringLiteral("senderId"), src);
    data.insert(QStringLiteral("commandName"), commandName);
    data.insert(QStringLiteral("instructionParameters"), parameters);
    m_messenger->sendAnError(msgId, code, data);
}

void PluginHarness::refuse(qulonglong msgId, const QUuid &src)
{
    m_messenger->sendAnInstructionAcknowledge(msgId, src, 0, QString());
}

bool PluginHarness::stopRegisteredOrders(qulonglong msgId, const QUuid &src, const QString &commandName,
                                         const QVariantMap &parameters)
{
    QList<quint64> ids;
    // Only the presence of "removeAll" counts, not its value, and it takes precedence over
    // "orderId".
    if (parameters.contains(QStringLiteral("removeAll"))) {
        ids = m_stopNames.values(commandName);
    } else if (parameters.contains(QStringLiteral("orderId"))) {
        const quint64 id = parameters.value(QStringLiteral("orderId")).toULongLong();
        // An id that does not convert to a number becomes 0 and is looked up like any other.
        if (!m_stopNames.contains(commandName, id)) {
            sendError(msgId, IMessenger::CeUnknownOrder, {}, src, commandName, parameters);
            return false;
        }
        ids << id;
    } else {
        sendError(msgId, IMessenger::CeMissingParameter, { { QStringLiteral("parameter"), QStringLiteral("orderId") } },
                  src, commandName, parameters);
        return false;
    }
    bool allStopped = true;
    for (quint64 id : ids) {
        // The registration goes before the order runs its stop, so each one is used once. With
        // orders 7 and 9 under one name, stopping 7 leaves 9 registered, and a second stop for 7
        // gets CeUnknownOrder.
        m_stopNames.remove(commandName, id);
        // This reference keeps the order alive during the call below, even if it leaves the map
        // meanwhile.
        const QSharedPointer<DOrder> order = m_orders.value(id);
        if (!order) {
            sendError(msgId, IMessenger::CeUnknownOrder, {}, src, commandName, parameters);
            allStopped = false;
            continue;
        }
        order->executeTheOrder(msgId, commandName);
    }
    return allStopped;
}

void PluginHarness::sltReceiveAnInstruction(qulonglong msgId, const QUuid &src, const QString &commandName,
                                            const QVariantMap &parameters, int replyTimeout)
{
    // Checked ahead of the connection, so running orders can still be stopped while disconnected.
    // Once the last registration of a name is gone, the name is treated as an ordinary command.
    if (m_stopNames.contains(commandName)) {
        if (!stopRegisteredOrders(msgId, src, commandName, parameters))
            refuse(msgId, src);
        return;
    }
    if (!m_connected && commandName != QLatin1String("connect")) {
        refuse(msgId, src);
        return;
    }
    if (!m_commands.contains(commandName)) {
        sendError(msgId, IMessenger::CeUnknownCommand, {}, src, commandName, parameters);
        refuse(msgId, src);
        return;
    }
    const QSharedPointer<DAbstractCommand> prototype = m_commands.value(commandName);
    if (!prototype) {
        sendError(msgId, IMessenger::CeGeneralError,
                  { { QStringLiteral("errDetails"), QStringLiteral("problem to get the command from the map") } }, src,
                  commandName, parameters);
        refuse(msgId, src);
        return;
    }
    QVariantMap cloneParameters = parameters;
    // A pointer to the map, not a copy: clones see later changes, such as those of setLowers(). It
    // goes only into the clone's parameters; error reports carry the original ones.
    cloneParameters.insert(QStringLiteral("pluginParameters"), QVariant::fromValue(&m_pluginParameters));
    const QSharedPointer<ICommand> clone = prototype->cloneAndInitTheCommand(cloneParameters);
    if (!clone) {
        sendError(msgId, IMessenger::CeGeneralError,
                  { { QStringLiteral("errDetails"), QStringLiteral("Command allocation error") } }, src, commandName,
                  parameters);
        refuse(msgId, src);
        return;
    }
    const QSharedPointer<DOrder> order = DOrder::createAndInitOrder(msgId, src, clone, replyTimeout, this, m_messenger);
    if (!order) {
        refuse(msgId, src);
        return;
    }
    // Stored and registered before execution, so an order that finishes within executeTheOrder()
    // is found by sltOrderFinished().
    m_orders.insert(order->orderId(), order);
    const QString stopName = order->stopCommandName();
    if (!stopName.isEmpty())
        m_stopNames.insert(stopName, order->orderId());
    order->executeTheOrder(msgId, commandName);
}

void PluginHarness::sltOrderFinished(qulonglong orderId, bool doneOk)
{
    // Taken out of the map but held here until the slot returns, so the order can still be asked
    // for its stop name.
    const QSharedPointer<DOrder> order = m_orders.take(orderId);
    if (!order) {
        D_LOG(critical) << "ERROR: Failure to get the orderId =" << orderId << "in the orders map of the plugin"
                        << objectName();
        return;
    }
    const QString stopName = order->stopCommandName();
    if (!stopName.isEmpty())
        m_stopNames.remove(stopName, orderId);
    // Both maps are already updated, so a directly connected listener reads the reduced counts.
    emit sigOrderDropped(orderId, doneOk);
}

void PluginHarness::sltPluginConnexionChanged(bool connected)
{
    // Repeated reports of the same state are swallowed; only a real change is signalled.
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit sigPluginConnectionChanged(m_objectId, connected);
}

void PluginHarness::sltPluginConnexionError()
{
    // The loss is announced once but the error every time: two errors in a row while connected
    // give one connection change and two error signals.
    if (m_connected)
        emit sigPluginConnectionChanged(m_objectId, false);
    m_connected = false;
    emit sigPluginConnectionError(m_objectId);
}

} // namespace PluginTest
