#include "d_instruction_runner.h"

#include "d_instruction.h"

#include <d_utilities_log.h>

namespace {

constexpr auto C_queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);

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
    // No callback may run once the runner has gone, so every record dies
    // now rather than at a later deleteLater().
    for (RecordTable *table : { &m_orders, &m_awaitingAcknowledge }) {
        while (!table->isEmpty()) {
            const QPointer<DInstructionInfo> record = table->take(table->lastKey());
            delete record.data();
        }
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
    const qulonglong orderId = m_recurrentInstructions.take(instructionId);
    if (orderId == 0) {
        D_LOG(critical) << "ERROR: Null orderId defined for the instructionId =" << instructionId;
        return 0;
    }
    if (!m_orders.contains(orderId)) {
        D_LOG(critical) << "ERROR: Failure to find the orderId =" << orderId;
        return 0;
    }
    const QPointer<DInstructionInfo> record = m_orders.value(orderId);
    if (!record) {
        D_LOG(critical) << "ERROR: Failure to get instruction object";
        return 0;
    }
    // The record stays registered: the stop's acknowledgement or the order's
    // last reply deletes it.
    if (const DInstructionInfo *stop = send(record->destinationId(), record->stopCommandName(),
                                            { { QStringLiteral("orderId"), orderId } }, DReplyCallback(), -1,
                                            DErrorCallback()))
        m_stops.insert(stop->messageId(), orderId);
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
    if (!m_awaitingAcknowledge.contains(messageId)) {
        D_LOG(critical) << "WARNING: DInstructionRunner::receiveAnInstructionAcknowledge : Unknown message , msgId ="
                        << messageId << "from" << src.toString() << "with orderId =" << orderId
                        << "and stopCmd =" << stopCommandName;
        return;
    }
    // Only orders with an id are stopped, so 0 tells that this is no stop.
    const qulonglong stoppedOrderId = m_stops.take(messageId);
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
        (D_LOG(critical)).noquote() << QStringLiteral("WARNING: Instruction \"%1\" refused by %2 (instruction %3): "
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
            dropStopped(stoppedOrderId);
        return;
    }
    // The acknowledgement of a stop command names the order being stopped,
    // which may have ended meanwhile. The stop's own record has done its
    // work either way.
    if (stoppedOrderId != 0 || m_orders.contains(orderId)) {
        if (stopCommandName.isEmpty())
            releaseStopped(orderId);
        record->destroy();
        return;
    }
    const bool recurrent = record->setAcknowledge(orderId, stopCommandName);
    if (recurrent)
        m_recurrentInstructions.insert(record->instructionId(), orderId);
    m_orders.insert(orderId, record);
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
    if (!m_orders.contains(orderId))
        return;
    DInstructionInfo *record = takeRecord(m_orders, orderId);
    if (!record)
        return;

    if (src != record->destinationId()) {
        D_LOG(critical) << "ERROR: Receive an instruction reply from another element" << src.toString()
                        << "than the destination one" << record->destinationId().toString();
        endInstruction(record);
        return;
    }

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
        m_orders.insert(orderId, record);
        const QPointer<DInstructionRunner> self(this);
        keepGoing = callback(record->instructionId(), replyData);
        // The caller may have dropped the runner, and its records with it.
        if (!self)
            return;
        m_orders.remove(orderId);
    }

    if (keepGoing && record->isRecurrent() && orderFinished != record->orderId()) {
        m_orders.insert(orderId, record);
        return;
    }
    endInstruction(record);
}

void DInstructionRunner::sltReceiveAnError(qulonglong messageId, const QUuid &src,
                                           IMessenger::EnErrorCode errorCode, const QVariantMap &errorData)
{
    Q_UNUSED(src)
    // An error names the Instruction message it answers until that is
    // acknowledged, and the order it ends from then on. The message comes
    // first: the order id may be another element's.
    RecordTable &table = m_awaitingAcknowledge.contains(messageId) ? m_awaitingAcknowledge : m_orders;
    if (!table.contains(messageId))
        return;
    const qulonglong stoppedOrderId = &table == &m_awaitingAcknowledge ? m_stops.take(messageId) : 0;
    DInstructionInfo *record = takeRecord(table, messageId);
    if (!record)
        return;
    m_stopsOnAcknowledge.remove(record->instructionId());
    if (!reportError(record, errorCode, errorData))
        return;
    endInstruction(record);
    // A stop that never reached the order: its last reply will not come either.
    if (stoppedOrderId != 0)
        dropStopped(stoppedOrderId);
}

bool DInstructionRunner::awaitsAcknowledge(qulonglong instructionId) const
{
    for (const QPointer<DInstructionInfo> &record : m_awaitingAcknowledge) {
        if (record && record->instructionId() == instructionId)
            return true;
    }
    return false;
}

DInstructionInfo *DInstructionRunner::takeRecord(RecordTable &table, qulonglong key)
{
    DInstructionInfo *record = table.take(key).data();
    if (!record)
        D_LOG(critical) << "ERROR: Failure to get instruction object";
    return record;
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

void DInstructionRunner::releaseStopped(qulonglong orderId)
{
    const QPointer<DInstructionInfo> stopped = m_orders.value(orderId);
    if (stopped && stopped->isRecurrent())
        stopped->sltStop(false);
}

void DInstructionRunner::dropStopped(qulonglong orderId)
{
    // Unregistered at once, as nothing will come to take its entry out.
    const QPointer<DInstructionInfo> stopped = m_orders.take(orderId);
    if (stopped)
        stopped->sltStop(false);
}
