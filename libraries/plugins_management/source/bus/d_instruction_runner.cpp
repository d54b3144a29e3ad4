#include <plugins_management/bus/d_instruction_runner.h>

#include <plugins_management/bus/d_instruction.h>

#include <utilities/logging/d_utilities_log.h>

#include <QHash>
#include <QTimer>

namespace {

constexpr auto C_queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
// Refusals whose closing acknowledgement is awaited at most: a destination
// that died before sending it leaves no growing table behind.
constexpr int c_maxRefusalsToClose = 1024;

//! Takes the entry of \a key out of \a table; null, with a log line, when its record was deleted already.
template<typename Table, typename Key>
DInstructionInfo *takeRecord(Table &table, const Key &key)
{
    DInstructionInfo *record = table.take(key).data();
    if (!record)
        D_STATIC_LOG(critical) << "ERROR: Failure to get instruction object";
    return record;
}

/*!
 * The stops a destroyed runner was asked for and could not send yet: each
 * goes out when its instruction's acknowledgement names the order and its
 * stop command. It keeps the runner's messenger, and goes itself once every
 * stop is out, or after the messenger's acknowledgement time-out.
 */
class PendingStops : public QObject
{
public:
    PendingStops(const QSharedPointer<DMessenger> &messenger, const QHash<qulonglong, QUuid> &instructions)
        : m_messenger(messenger)
        , m_instructions(instructions)
    {
        connect(messenger.data(), &DMessenger::sigReceiveAnInstructionAcknowledge, this,
                [this](qulonglong messageId, const QUuid &src, qulonglong orderId, const QString &stopCommandName) {
                    acknowledged(messageId, src, orderId, stopCommandName);
                });
        connect(messenger.data(), &DMessenger::sigReceiveAnError, this,
                [this](qulonglong messageId) { forget(messageId); });
        m_bound.setSingleShot(true);
        connect(&m_bound, &QTimer::timeout, this, &QObject::deleteLater);
        m_bound.start(messenger->acknowledgeTimeout());
    }

private:
    void acknowledged(qulonglong messageId, const QUuid &src, qulonglong orderId, const QString &stopCommandName)
    {
        const auto found = m_instructions.constFind(messageId);
        if (found == m_instructions.constEnd() || found.value() != src)
            return;
        if (orderId != 0 && !stopCommandName.isEmpty())
            m_messenger->sendAnInstruction(src, stopCommandName, { { QStringLiteral("orderId"), orderId } },
                                           DMessenger::DefaultReplyTimeout);
        forget(messageId);
    }
    void forget(qulonglong messageId)
    {
        if (m_instructions.remove(messageId) > 0 && m_instructions.isEmpty())
            deleteLater();
    }

    QSharedPointer<DMessenger> m_messenger;
    QHash<qulonglong, QUuid> m_instructions;
    QTimer m_bound;
};

} // namespace

DInstructionRunner::DInstructionRunner(QSharedPointer<DMessenger> messenger, QObject *parent)
    : DObject(QStringLiteral("DInstrRnr"), parent)
    , m_messenger(std::move(messenger))
{
    if (!m_messenger)
        return;
    DMessenger *messengerObject = m_messenger.data();
    int errorCode = 0;
    if (!connect(messengerObject, &DMessenger::sigReceiveAnError, this, &DInstructionRunner::sltReceiveAnError,
                 C_queuedUnique))
        errorCode |= 0x1;
    if (!connect(messengerObject, &DMessenger::sigReceiveABusError, this, &DInstructionRunner::sltReceiveABusError,
                 C_queuedUnique))
        errorCode |= 0x2;
    if (!connect(messengerObject, &DMessenger::sigReceiveAnInstructionAcknowledge, this,
                 &DInstructionRunner::sltReceiveAnInstructionAcknowledge, C_queuedUnique))
        errorCode |= 0x4;
    if (!connect(messengerObject, &DMessenger::sigReceiveAnOrderReply, this,
                 &DInstructionRunner::sltReceiveAnOrderReply, C_queuedUnique))
        errorCode |= 0x8;
    if (errorCode != 0)
        D_LOG(critical) << "ERROR: Failure to connect plugins manager object" << messengerObject
                        << "with old style to" << this << ", errorCode =" << Qt::hex << errorCode;
}

DInstructionRunner::~DInstructionRunner()
{
    // A stop asked before the acknowledgement would die with the runner, and
    // its order would run on at its element for good: it stays behind.
    QHash<qulonglong, QUuid> pendingStops;
    for (auto it = m_awaitingAcknowledge.cbegin(); it != m_awaitingAcknowledge.cend(); ++it) {
        if (it.value() && m_stopsOnAcknowledge.contains(it.value()->instructionId()))
            pendingStops.insert(it.key(), it.value()->destinationId());
    }
    if (!pendingStops.isEmpty() && m_messenger)
        new PendingStops(m_messenger, pendingStops);

    // No callback may run once the runner has gone, so every record dies
    // now rather than at a later deleteLater().
    while (!m_orders.isEmpty()) {
        const QPointer<DInstructionInfo> record = m_orders.take(m_orders.lastKey());
        delete record.data();
    }
    while (!m_awaitingAcknowledge.isEmpty()) {
        const QPointer<DInstructionInfo> record = m_awaitingAcknowledge.take(m_awaitingAcknowledge.lastKey());
        delete record.data();
    }
    m_recurrentInstructions.clear();
    m_stops.clear();
    m_messenger.reset();
}

qulonglong DInstructionRunner::sendAnInstruction(const QUuid &destinationId, const QString &commandName,
                                                 const QVariantMap &parameters, const DReplyCallback &replyCallback,
                                                 int timeout, const DErrorCallback &errorCallback)
{
    const DInstructionInfo *record = send(destinationId, commandName, parameters, replyCallback, timeout, errorCallback);
    return record ? record->instructionId() : 0;
}

DInstructionInfo *DInstructionRunner::send(const QUuid &destinationId, const QString &commandName,
                                           const QVariantMap &parameters, const DReplyCallback &replyCallback,
                                           int timeout, const DErrorCallback &errorCallback)
{
    if (!m_messenger) {
        D_LOG(critical) << "DInstructionRunner::sendAnInstruction: m_messenger is null";
        return nullptr;
    }
    if (timeout < 0)
        timeout = DMessenger::DefaultReplyTimeout;

    const qulonglong messageId = m_messenger->sendAnInstruction(destinationId, commandName, parameters, timeout);
    if (messageId == 0)
        return nullptr;

    auto *record =
        new DInstructionInfo(destinationId, commandName, replyCallback, timeout, errorCallback, messageId, this);
    connect(record, &DInstructionInfo::instructionDeleted, this, &DInstructionRunner::instructionDeleted,
            Qt::QueuedConnection);
    m_awaitingAcknowledge.insert(messageId, record);
    return record;
}

qulonglong DInstructionRunner::sendAnInstruction(const QString &destinationId, const QString &commandName,
                                                 const QVariantMap &parameters, const DReplyCallback &replyCallback,
                                                 int timeout, const DErrorCallback &errorCallback)
{
    return sendAnInstruction(QUuid(destinationId), commandName, parameters, replyCallback, timeout, errorCallback);
}

qulonglong DInstructionRunner::stopTheInstruction(qulonglong instructionId)
{
    if (!m_recurrentInstructions.contains(instructionId)) {
        // Stopped before its acknowledgement came back: the order does run
        // at its element, and only the acknowledgement tells how to stop it.
        if (instructionId == 0 || !awaitsAcknowledge(instructionId))
            return 0;
        m_stopsOnAcknowledge.insert(instructionId);
        return instructionId;
    }
    const OrderKey order = m_recurrentInstructions.take(instructionId);
    const qulonglong orderId = order.second;
    if (orderId == 0) {
        D_LOG(critical) << "ERROR: Null orderId defined for the instructionId =" << instructionId;
        return 0;
    }
    if (!m_orders.contains(order)) {
        D_LOG(critical) << "ERROR: Failure to find the orderId =" << orderId;
        return 0;
    }
    const QPointer<DInstructionInfo> record = m_orders.value(order);
    if (!record) {
        D_LOG(critical) << "ERROR: Failure to get instruction object";
        return 0;
    }
    // The record stays registered: the stop's acknowledgement or the order's
    // last reply deletes it.
    if (const DInstructionInfo *stop = send(record->destinationId(), record->stopCommandName(),
                                            { { QStringLiteral("orderId"), orderId } }, DReplyCallback(), -1,
                                            DErrorCallback()))
        m_stops.insert(stop->messageId(), order);
    return orderId;
}

bool DInstructionRunner::isReccurrentInstruction(qulonglong instructionId) const
{
    return m_recurrentInstructions.contains(instructionId);
}

bool DInstructionRunner::isInstructionRunning(qulonglong instructionId) const
{
    const auto it = m_recurrentInstructions.constFind(instructionId);
    return it != m_recurrentInstructions.cend() && m_orders.contains(it.value());
}

void DInstructionRunner::sltReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src,
                                                            qulonglong orderId, const QString &stopCommandName)
{
    if (m_unattendedStops.remove(messageId))
        return;
    // The refusal was told with its Error already.
    if (m_refusalsToClose.remove(messageId) && orderId == 0)
        return;
    if (!m_awaitingAcknowledge.contains(messageId)) {
        D_LOG(critical) << "WARNING: DInstructionRunner::receiveAnInstructionAcknowledge : Unknown message , msgId ="
                        << messageId << "from" << src.toString() << "with orderId =" << orderId
                        << "and stopCmd =" << stopCommandName;
        return;
    }
    // Only orders with an id are stopped, so 0 tells that this is no stop.
    const OrderKey stopped = m_stops.take(messageId);
    const qulonglong stoppedOrderId = stopped.second;
    DInstructionInfo *record = takeRecord(m_awaitingAcknowledge, messageId);
    if (!record)
        return;
    const bool stopAsked = m_stopsOnAcknowledge.remove(record->instructionId());

    if (src != record->destinationId()) {
        D_LOG(critical) << "ERROR: Receive an instruction acknowledge from another element" << src.toString()
                        << "than the destination one" << record->destinationId().toString();
        record->destroy();
        return;
    }
    if (orderId == 0) {
        // The destination refused the instruction (not connected, unknown
        // command, failed order): no reply will come, so the caller learns it
        // here or never. The log names what was refused and by whom: an
        // element asked for a command it does not have, such as the identity
        // query put to every element, refuses it in just this way.
        D_LOG(critical).noquote() << QStringLiteral("WARNING: Instruction \"%1\" refused by %2 (instruction %3): "
                                                      "acknowledged without an order")
                                           .arg(record->commandName(), record->destinationId().toString(),
                                                QString::number(record->instructionId()));
        if (!reportError(record, IMessenger::CeGeneralError,
                         { { QStringLiteral("destinationId"), record->destinationId() },
                           { QStringLiteral("commandName"), record->commandName() },
                           { QStringLiteral("errDetails"), QStringLiteral("Instruction refused") } }))
            return;
        record->destroy();
        // A refused stop: the destination runs no such order, so no last
        // reply will come to end the stopped record either.
        if (stoppedOrderId != 0)
            dropStopped(stopped);
        return;
    }
    const OrderKey order(src, orderId);
    // The acknowledgement of a stop command names the order being stopped,
    // which may have ended meanwhile. The stop's own record has done its
    // work either way.
    if (stoppedOrderId != 0 || m_orders.contains(order)) {
        if (stopCommandName.isEmpty())
            releaseStopped(order);
        record->destroy();
        return;
    }
    const bool recurrent = record->setAcknowledge(orderId, stopCommandName);
    if (recurrent)
        m_recurrentInstructions.insert(record->instructionId(), order);
    m_orders.insert(order, record);
    if (!recurrent)
        return;
    // A one-shot instruction has no stop: the request is void, and it ends
    // with its reply.
    if (stopAsked) {
        stopTheInstruction(record->instructionId());
        return;
    }
    emit sigInstructionIsRecurrent(record->instructionId());
}

void DInstructionRunner::sltReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                                const QVariantMap &replyData)
{
    // Orders are known by their destination too: another element's order of
    // the same id is not this one.
    const OrderKey order(src, orderId);
    if (!m_orders.contains(order))
        return;
    DInstructionInfo *record = takeRecord(m_orders, order);
    if (!record)
        return;

    const qulonglong orderFinished = replyData.value(QStringLiteral("orderFinished")).toULongLong();
    bool keepGoing = false;
    const DReplyCallback callback = record->replyCallback();
    if (callback.isEmpty()) {
        D_LOG(critical) << "ERROR: no reply callback function defined for orderId =" << orderId;
    } else if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get messenger object";
    } else {
        m_messenger->sendAReplyAcknowledge(messageId, src, orderId);
        // Registered while its callback runs, so that the callback can stop
        // the instruction, which is found by its order id.
        m_orders.insert(order, record);
        const QPointer<DInstructionRunner> self(this);
        keepGoing = callback(record->instructionId(), replyData);
        // The caller may have dropped the runner, and its records with it.
        if (!self)
            return;
        m_orders.remove(order);
    }

    if (keepGoing && record->isRecurrent() && orderFinished != record->orderId()) {
        m_orders.insert(order, record);
        return;
    }
    endInstruction(record);
}

void DInstructionRunner::sltReceiveAnError(qulonglong messageId, const QUuid &src,
                                           IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
{
    // Without a source it is the messenger's own report, which names the
    // Instruction message it gave up on; the source is then no destination.
    if (src.isNull()) {
        // An unattended stop that nobody took concerns nobody either.
        if (!m_unattendedStops.remove(messageId) && m_awaitingAcknowledge.contains(messageId))
            endAwaitedInstruction(messageId, errorCode, errorData);
        return;
    }
    // Addressed to this endpoint, it is the destination's word about its own order, whatever its code.
    takeDestinationError(messageId, src, errorCode, errorData);
}

void DInstructionRunner::endAwaitedInstruction(qulonglong messageId, IMessenger::EnErrorCode errorCode,
                                               const QVariantMap &errorData)
{
    const OrderKey stopped = m_stops.take(messageId);
    DInstructionInfo *record = takeRecord(m_awaitingAcknowledge, messageId);
    if (!record)
        return;
    m_stopsOnAcknowledge.remove(record->instructionId());
    if (!reportError(record, errorCode, errorData))
        return;
    endInstruction(record);
    // A stop that never reached the order: its last reply will not come either.
    if (stopped.second != 0)
        dropStopped(stopped);
}

void DInstructionRunner::sltReceiveABusError(qulonglong messageId, const QUuid &src,
                                             IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
{
    // Only a destination answers for its instructions, and a reply time-out
    // on the bus is always its sender's report about an instruction of its own.
    if (src.isNull() || errorCode == IMessenger::CeReplyTimeout)
        return;
    takeDestinationError(messageId, src, errorCode, errorData);
}

void DInstructionRunner::takeDestinationError(qulonglong messageId, const QUuid &src,
                                              IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
{
    // The refusal of an unattended stop: its acknowledgement follows and ends it.
    if (messageId != 0 && m_unattendedStops.contains(messageId))
        return;

    // The Instruction message first: the id may also be another order's.
    if (messageId != 0 && m_awaitingAcknowledge.contains(messageId)) {
        const QPointer<DInstructionInfo> pending = m_awaitingAcknowledge.value(messageId);
        if (!pending || pending->destinationId() == src) {
            // A destination closes every refusal with an acknowledgement
            // naming no order; one that never came is forgotten with the rest.
            if (m_refusalsToClose.size() >= c_maxRefusalsToClose)
                m_refusalsToClose.clear();
            m_refusalsToClose.insert(messageId);
            endAwaitedInstruction(messageId, errorCode, errorData);
        }
        return;
    }

    // An order that runs: the error ends it whenever it comes.
    const OrderTable::iterator found = findErroredOrder(messageId, src, errorData);
    if (found == m_orders.end())
        return;
    DInstructionInfo *record = takeRecord(m_orders, found.key());
    if (!record)
        return;
    // A stopped order is over already: its stop has done what there was to do.
    const bool stopped = record->isStopped() || !m_recurrentInstructions.contains(record->instructionId());
    m_recurrentInstructions.remove(record->instructionId());
    if (record->isRecurrent() && !stopped)
        stopAfterError(record);
    if (!reportError(record, errorCode, errorData))
        return;
    endInstruction(record);
}

DInstructionRunner::OrderTable::iterator DInstructionRunner::findErroredOrder(qulonglong messageId, const QUuid &src,
                                                                              const QVariantMap &errorData)
{
    if (messageId == 0) {
        const qulonglong orderId = errorData.value(QStringLiteral("orderId")).toULongLong();
        return orderId != 0 ? m_orders.find(OrderKey(src, orderId)) : m_orders.end();
    }
    // The order's own id, as an element that files its orders by it names them.
    const OrderTable::iterator byOrder = m_orders.find(OrderKey(src, messageId));
    if (byOrder != m_orders.end())
        return byOrder;
    // Or the Instruction message that the order runs.
    for (OrderTable::iterator it = m_orders.begin(); it != m_orders.end(); ++it) {
        if (it.key().first == src && it.value() && it.value()->messageId() == messageId)
            return it;
    }
    return m_orders.end();
}

void DInstructionRunner::stopAfterError(const DInstructionInfo *record)
{
    if (!m_messenger || record->orderId() == 0)
        return;
    const qulonglong stopId =
        m_messenger->sendAnInstruction(record->destinationId(), record->stopCommandName(),
                                       { { QStringLiteral("orderId"), record->orderId() } }, record->timeout());
    if (stopId != 0)
        m_unattendedStops.insert(stopId);
}

bool DInstructionRunner::awaitsAcknowledge(qulonglong instructionId) const
{
    for (const QPointer<DInstructionInfo> &record : m_awaitingAcknowledge) {
        if (record && record->instructionId() == instructionId)
            return true;
    }
    return false;
}

bool DInstructionRunner::reportError(DInstructionInfo *record, IMessenger::EnErrorCode errorCode,
                                     const QVariantMap &errorData)
{
    const qulonglong instructionId = record->instructionId();
    const DErrorCallback callback = record->errorCallback();
    const QPointer<DInstructionRunner> self(this);
    const bool handled = !callback.isEmpty() && callback(instructionId, errorCode, errorData);
    // The caller may have dropped the runner, and its records with it.
    if (!self)
        return false;
    if (!handled)
        emit sigInstructionReturnsError(instructionId, errorCode, errorData);
    return true;
}

void DInstructionRunner::endInstruction(DInstructionInfo *record)
{
    m_recurrentInstructions.remove(record->instructionId());
    record->destroy();
}

void DInstructionRunner::releaseStopped(const OrderKey &order)
{
    const QPointer<DInstructionInfo> stopped = m_orders.value(order);
    if (stopped && stopped->isRecurrent())
        stopped->sltStop(false);
}

void DInstructionRunner::dropStopped(const OrderKey &order)
{
    // Unregistered at once, as nothing will come to take its entry out.
    const QPointer<DInstructionInfo> stopped = m_orders.take(order);
    if (stopped)
        stopped->sltStop(false);
}
