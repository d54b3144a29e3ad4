/*
 * Gives an object an address on a message bus and turns typed messages into signals, callbacks and
 * handler calls. Outgoing traffic goes through sendAMessage, which draws an id and emits
 * sigSendMessage; incoming traffic enters at sltReceiveMessage, which sorts by destination and
 * then by type. Instructions and replies can also be watched: a pending record and a timer entry
 * share the message id until an Acknowledge naming that id arrives or the timer runs out. Nothing
 * reaches the bus before connectToManager has succeeded, so it comes first. Instruction handlers,
 * command handlers and reply callbacks sit in separate tables, and messages that match none of
 * them are signalled or logged.
 */
#include <plugins_management/bus/d_messenger.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_bus_routes.h>
#include <plugins_management/bus/d_shared_child.h>

#include <utilities/kernel/d_id_builder.h>
#include <utilities/kernel/d_response_timer.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>


namespace {

// Ends the messenger's object name and is cut off again by namePrefix, so both uses must keep the
// same text.
const QString C_classPart = QStringLiteral("DMsgr");

// Message ids and order ids come from this one source. Zero is read as "no message" by
// watchMessage and by the receiving methods.
qulonglong nextId()
{
    return DIdBuilder::getInstance()->getId64();
}

} // namespace

DMessenger::DMessenger(const QString &name, const QUuid &id, QObject *parent)
    : DObject(C_classPart, QString(), name, parent)
    , m_myUuid(id)
{
    // DObject composes the name only when the parent's name differs from
    // the given one; a messenger named after its parent would stay unnamed.
    if (objectName().isEmpty())
        setMyObjectName(formatObjectName(parent ? parent->objectName() : QString(), C_classPart, QString()));

    // One timer object serves all watched messages, told apart by message id in start, stop and
    // timeout. As a child of the messenger it is deleted along with it.
    m_ackTimer = new DResponseTimer(QStringLiteral("Ackn"), this);
    connect(m_ackTimer, &DResponseTimer::timeout, this, &DMessenger::sltAcknowledgeTimeout);
    m_ackTimer->setInterval(defaultAcknowledgeTimeout());
}

// Watched messages are dropped without an error: nobody is left to report them to.
DMessenger::~DMessenger()
{
    // Done whether or not the manager routes, so that no route keeps pointing at a destroyed
    // messenger.
    DBusRoutes::removeEndpoint(this);
}

// The messenger returned is not on the bus yet: the caller still has to call connectToManager.
QSharedPointer<DMessenger> DMessenger::createAndInitMessenger(const QString &name, const QUuid &id, QObject *parent)
{
    return makeSharedChild(new DMessenger(name, id, parent));
}

// Joins both directions to the manager, then announces the messenger. Returns false when there is
// no manager or when either direction fails; true means that the announcement was emitted, not
// that anyone received it.
bool DMessenger::connectToManager(const InitCallback &callback)
{
    // Stored before any connection exists, so an Initialization message that comes in later finds
    // its callback in place.
    m_initCallback = callback;

    QObject *manager = getPluginsManagerToConnect();
    if (!manager)
        return false;

    // Queued delivery keeps a receiver from running inside the sender's emit, and it needs every
    // argument type, EnMessageType included, to be known to Qt's meta-type system. With the unique
    // flag, connecting the same pair again fails instead of delivering each message twice, so a
    // second call with the same manager returns false.
    const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    // A bit mask: 0x1 means that the incoming side failed, 0x2 the outgoing side, and 3 in the log
    // means both.
    int errorCode = 0;
    // A routing relay hands this messenger what is addressed to it only;
    // another one is heard on its signal, which carries every message.
    m_routed = DBusRoutes::routesEndpoints(manager);
    if (m_routed) {
        if (!DBusRoutes::addEndpoint(m_myUuid, this))
            errorCode |= 0x1;
    } else if (!connect(manager,
                        SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)), this,
                        SLOT(sltReceiveMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                        type)) {
        errorCode |= 0x1;
    }
    if (!connect(this, SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                 manager, SLOT(sltReceiveMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                 type))
        errorCode |= 0x2;

    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect plugins manager object" << manager << "with old style to"
                        << this << ", errorCode =" << Qt::hex << errorCode;
        return false;
    }
    // Must follow the connections, because a signal emitted with nothing connected is lost. The
    // null QUuid stands as destination here, and the name sent is the object name without its
    // class part.
    return sendAMessage(QUuid(), HelloWord, { { QStringLiteral("name"), namePrefix() } }) != 0;
}

// The single exit to the bus for the other send methods. The returned id lets a caller match a
// later Acknowledge or Error; it does not prove delivery.
qulonglong DMessenger::sendAMessage(const QUuid &dst, IMessenger::EnMessageType type, const QVariantMap &body)
{
    const qulonglong msgId = nextId();
    emit sigSendMessage(msgId, m_myUuid, dst, type, body);
    return msgId;
}

qulonglong DMessenger::sendAMessage(const QString &dst, IMessenger::EnMessageType type, const QVariantMap &body)
{
    // QUuid turns text that is not a valid UUID into the null id without reporting it, and
    // HelloWord is sent to that same null id. This holds for the other overloads that take text
    // too.
    return sendAMessage(QUuid(dst), type, body);
}

// Sends the instruction and watches it for an acknowledgement. That watch is separate from
// replyTimeout, which just travels in the body for the receiver to use.
qulonglong DMessenger::sendAnInstruction(qulonglong parentOrderId, const QUuid &dst, const QString &commandName,
                                         const QVariantMap &parameters, int replyTimeout)
{
    const qulonglong msgId = sendAMessage(dst, Instruction,
                                          { { QStringLiteral("parentOrderId"), parentOrderId },
                                            { QStringLiteral("commandName"), commandName },
                                            { QStringLiteral("instructionParameters"), parameters },
                                            { QStringLiteral("replyTimeout"), replyTimeout } });
    // The record deliberately has parentOrderId but no orderId, since the receiver creates the
    // order id later. sltAcknowledgeTimeout relies on that gap to tell an unacknowledged
    // instruction from an unacknowledged reply.
    watchMessage(msgId, { { QStringLiteral("commandName"), commandName },
                          { QStringLiteral("instructionParameters"), parameters },
                          { QStringLiteral("messageDestination"), dst },
                          { QStringLiteral("parentOrderId"), parentOrderId } });
    return msgId;
}

qulonglong DMessenger::sendAnInstruction(qulonglong parentOrderId, const QString &dst, const QString &commandName,
                                         const QVariantMap &parameters, int replyTimeout)
{
    return sendAnInstruction(parentOrderId, QUuid(dst), commandName, parameters, replyTimeout);
}

// With no parent order, a new id takes its place. The value returned is the message id, which is
// drawn separately, so it differs from the parentOrderId in the body.
qulonglong DMessenger::sendAnInstruction(const QUuid &dst, const QString &commandName,
                                         const QVariantMap &parameters, int replyTimeout)
{
    return sendAnInstruction(nextId(), dst, commandName, parameters, replyTimeout);
}

qulonglong DMessenger::sendAnInstruction(const QString &dst, const QString &commandName,
                                         const QVariantMap &parameters, int replyTimeout)
{
    return sendAnInstruction(nextId(), QUuid(dst), commandName, parameters, replyTimeout);
}

// Tells the instruction's sender which order id its later reply will carry. stopCommandName is put
// in the body even when empty, because rcvMsgAcknowledge recognises an instruction's
// acknowledgement by the presence of that key, not by its value.
qulonglong DMessenger::sendAnInstructionAcknowledge(qulonglong originalMessageId, const QUuid &dst,
                                                    qulonglong orderId, const QString &stopCommandName)
{
    return sendAMessage(dst, Acknowledge,
                        { { QStringLiteral("originalMessageId"), originalMessageId },
                          { QStringLiteral("orderId"), orderId },
                          { QStringLiteral("stopCommandName"), stopCommandName } });
}

qulonglong DMessenger::sendAnOrderReply(const QUuid &dst, qulonglong orderId, const QVariantMap &replyData)
{
    const qulonglong msgId = sendAMessage(dst, Reply,
                                          { { QStringLiteral("orderId"), orderId },
                                            { QStringLiteral("replyData"), replyData } });
    // The instruction's sender has gone (a run's step, once its run ended):
    // watched, the reply would hold a timer and its record for the whole
    // time-out, run after run, and end in an error nobody can act on.
    if (m_routed && !DBusRoutes::hasEndpoint(dst))
        return msgId;
    // The record carries orderId, which makes a time-out here a CeGeneralError rather than
    // CeNotAcknowledged for any order id other than 0.
    watchMessage(msgId, { { QStringLiteral("orderId"), orderId },
                          { QStringLiteral("commandName"), QStringLiteral("order reply") },
                          { QStringLiteral("messageDestination"), dst } });
    return msgId;
}

// The callback runs when the receiver acknowledges the reply, and it is dropped on time-out. When
// the reply is not watched the callback is not kept, yet the result is still true: it speaks of
// sending only.
bool DMessenger::sendAnInstructionReply(const QUuid &dst, qulonglong orderId, const QVariantMap &replyData,
                                        const ReplyAckCallback &callback)
{
    const qulonglong msgId = sendAnOrderReply(dst, orderId, replyData);
    // An unwatched reply is never acknowledged: its callback would wait for good.
    if (msgId != 0 && !callback.isEmpty() && m_pendingMessages.contains(msgId))
        m_replyAckCallbacks.insert(msgId, callback);
    return msgId != 0;
}

// Clears the record made by rcvMsgReply, so that addInstructionToIgnore does not acknowledge the
// same reply again. The body has no stopCommandName, which marks it as a reply's acknowledgement
// at the other end.
qulonglong DMessenger::sendAReplyAcknowledge(qulonglong originalMessageId, const QUuid &dst, qulonglong orderId)
{
    m_unacknowledgedReplies.remove(originalMessageId);
    return sendAMessage(dst, Acknowledge,
                        { { QStringLiteral("originalMessageId"), originalMessageId },
                          { QStringLiteral("orderId"), orderId } });
}

// Addressed to the shared error id rather than to one messenger; other messengers pick it up
// through rcvBusError. An original id of 0 is left out of the body, and the receivers read a
// missing value as 0 again.
qulonglong DMessenger::sendAnError(qulonglong originalMessageId, IMessenger::EnErrorCode errorCode,
                                   const QVariantMap &errorData)
{
    QVariantMap body { { QStringLiteral("errorCode"), static_cast<int>(errorCode) },
                       { QStringLiteral("errorData"), errorData } };
    if (originalMessageId != 0)
        body.insert(QStringLiteral("originalMessageId"), originalMessageId);
    return sendAMessage(C_busErrorId, Error, body);
}

// The answer is an Acknowledge holding doneOk, signalled by sigReceiveAnInitializationAcknowledge.
// The message is not watched, so a receiver that stays silent causes no time-out error.
qulonglong DMessenger::sendAnInitialization(const QUuid &dst, const QVariantMap &lowers,
                                            const QVariantMap &parameters)
{
    return sendAMessage(dst, Initialization,
                        { { QStringLiteral("lowers"), lowers }, { QStringLiteral("parameters"), parameters } });
}

qulonglong DMessenger::sendAnInitialization(const QString &dst, const QVariantMap &lowers,
                                            const QVariantMap &parameters)
{
    return sendAnInitialization(QUuid(dst), lowers, parameters);
}

// The body has the same code and data keys as a Command. Sent to C_busBroadcastId, it is read by
// the broadcast branch of sltReceiveMessage.
qulonglong DMessenger::diffuseData(const QUuid &dst, const QString &code, const QVariantMap &data)
{
    return sendAMessage(dst, Diffusion, { { QStringLiteral("code"), code }, { QStringLiteral("data"), data } });
}

qulonglong DMessenger::diffuseData(const QString &dst, const QString &code, const QVariantMap &data)
{
    return diffuseData(QUuid(dst), code, data);
}

qulonglong DMessenger::sendACommand(const QUuid &dst, const QString &code, const QVariantMap &data)
{
    return sendAMessage(dst, Command, { { QStringLiteral("code"), code }, { QStringLiteral("data"), data } });
}

qulonglong DMessenger::sendACommand(const QString &dst, const QString &code, const QVariantMap &data)
{
    return sendACommand(QUuid(dst), code, data);
}

void DMessenger::logToGui(const QList<QVariant> &items)
{
    diffuseData(C_busDisplayId, QStringLiteral("AddLog"),
                { { QStringLiteral("source"), m_myUuid }, { QStringLiteral("data"), QVariantList(items) } });
}

// A stop command has to be declared before the instruction that names it. An instruction may name
// itself, since its own handler is already in the table when the check runs.
bool DMessenger::declareInstruction(const QString &commandName, const InstructionHandler &handler,
                                    const QString &stopCommandName)
{
    m_instructionHandlers.insert(commandName, handler);
    if (stopCommandName.isEmpty())
        return true;
    // An empty result covers both a name that was never declared and a handler that reads as
    // empty.
    if (m_instructionHandlers.value(stopCommandName).isEmpty()) {
        D_LOG(critical) << "ERROR: StopCommand:" << stopCommandName
                        << "not yet declared, Failure to declare instruction:" << commandName;
        // Takes back the insertion made above, so that a refused instruction cannot be run without
        // its stop command.
        m_instructionHandlers.remove(commandName);
        return false;
    }
    m_stopCommandNames.insert(commandName, stopCommandName);
    return true;
}

bool DMessenger::declareCommand(const QString &code, const CommandHandler &handler)
{
    // One code may hold several handlers, and a matching message calls each of them. A handler
    // without an owner is not removed by the clean-up below.
    m_commandHandlers.insert(code, handler);
    // Handlers belong to short-lived owners (orders): drop them as their
    // owner goes, so that the table holds live owners only and none is
    // called after its owner was destroyed.
    // An order declares several codes: its destruction is watched once.
    QObject *owner = handler.owner();
    if (owner && !m_handlerOwners.contains(owner)) {
        m_handlerOwners.insert(owner);
        // Passing this as context ends the connection when the messenger goes first. The pointer
        // received serves only as a key, because the derived parts of the object are already
        // destroyed.
        connect(owner, &QObject::destroyed, this, [this](QObject *gone) {
            // Without this removal, a new owner created at the same address would be taken for one
            // already watched, and its handlers would stay after its end.
            m_handlerOwners.remove(gone);
            dropHandlersOfDestroyedOwners();
        });
    }
    return true;
}

// An empty code asks for the total over all codes.
int DMessenger::commandHandlerCount(const QString &code) const
{
    return code.isEmpty() ? m_commandHandlers.size() : m_commandHandlers.count(code);
}

void DMessenger::dropHandlersOfDestroyedOwners()
{
    // A destroyed owner's guard is already cleared when destroyed() is
    // emitted, so its handlers read as empty.
    for (auto it = m_commandHandlers.begin(); it != m_commandHandlers.end();) {
        // erase returns the next valid iterator, so the loop advances by itself only when it keeps
        // an entry.
        if (it.value().isEmpty())
            it = m_commandHandlers.erase(it);
        else
            ++it;
    }
}

// Takes a key in the form ignoreKey builds. From then on rcvMsgReply acknowledges matching replies
// without signalling them.
void DMessenger::addInstructionToIgnore(const QString &key)
{
    if (key.isEmpty())
        return;
    if (m_instructionsToIgnore.size() > MaxIgnoredInstructions)
        m_instructionsToIgnore.removeFirst();
    m_instructionsToIgnore.append(key);

    // A listener that goes between the hand-over of a Reply and its queued
    // handling never acknowledges it; its sender would report a time-out.
    QList<qulonglong> orphans;
    // Ids are collected first because sendAReplyAcknowledge removes entries from this same map,
    // which must not happen while it is being walked.
    for (auto it = m_unacknowledgedReplies.cbegin(); it != m_unacknowledgedReplies.cend(); ++it) {
        if (ignoreKey(it->orderId, it->src) == key)
            orphans.append(it.key());
    }
    for (const qulonglong msgId : qAsConst(orphans)) {
        // A copy, since the entry is removed before its src and orderId are used to send the
        // acknowledgement.
        const HandedReply reply = m_unacknowledgedReplies.value(msgId);
        sendAReplyAcknowledge(msgId, reply.src, reply.orderId);
    }
}

// The sender is part of the key, so equal order ids from two sources stay apart. QUuid writes
// itself in braces, which separates the two parts: order 42 gives "42{...}".
QString DMessenger::ignoreKey(qulonglong orderId, const QUuid &src)
{
    return QString::number(orderId) + src.toString();
}

int DMessenger::acknowledgeTimeout() const
{
    return m_ackTimer ? m_ackTimer->interval() : 0;
}

// A configured value of zero or less falls back to the default: 1500 is used as it is, 0 is not.
int DMessenger::defaultAcknowledgeTimeout()
{
    const int ms = AcknowledgeTimeoutTiming.ms();
    return ms > 0 ? ms : DefaultAcknowledgeTimeout;
}

// The order of the tests matters: the broadcast and error ids are not this messenger's own, so
// both must be looked at before the test that drops what is meant for others.
void DMessenger::sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                   IMessenger::EnMessageType msgType, const QVariantMap &message)
{
    // Read by code and data whatever the message type. A broadcast that no handler knows is not
    // logged, unlike a Diffusion sent directly, and the signal is emitted either way.
    if (dst == C_busBroadcastId) {
        const QString code = message.value(QStringLiteral("code")).toString();
        const QVariantMap data = message.value(QStringLiteral("data")).toMap();
        runCommandHandlers(src, code, data);
        emit sigBroadcastDiffusion(src, code, data);
    }
    // Its own errors are skipped, as sltAcknowledgeTimeout has already signalled them locally and
    // they would be reported twice.
    if (dst == C_busErrorId && msgType == Error && src != m_myUuid) {
        rcvBusError(src, message);
        return;
    }
    if (dst != m_myUuid)
        return;

    bool handled = false;
    switch (static_cast<unsigned int>(msgType)) {
    case Instruction:
        handled = rcvMsgInstruction(msgId, src, message);
        break;
    case Acknowledge:
        handled = rcvMsgAcknowledge(msgId, src, message);
        break;
    case Reply:
        handled = rcvMsgReply(msgId, src, message);
        break;
    case Error:
        handled = rcvMsgError(msgId, src, message);
        break;
    case Initialization:
        handled = rcvMsgInitialization(msgId, src, message);
        break;
    case Diffusion:
        handled = rcvMsgDiffusion(msgId, src, message);
        break;
    case Command:
        handled = rcvMsgCommand(msgId, src, message);
        break;
    default:
        D_LOG(critical) << "WARNING: Messenger" << objectName() << "received unmanaged message type :"
                        << messageTypeName(msgType) << "from" << src << convVariantMapToString(message);
        break;
    }
    if (!handled)
        D_LOG(critical) << "ERROR: Failure when receive message";
}

// With a handler, the instruction is acknowledged here and then run. Without one it is only
// signalled, and whoever listens has to send the acknowledgement, or the sender's watch ends in a
// time-out.
bool DMessenger::rcvMsgInstruction(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    const QString commandName = body.value(QStringLiteral("commandName")).toString();
    const QVariantMap parameters = body.value(QStringLiteral("instructionParameters")).toMap();
    bool isInteger = false;
    // A missing or non-numeric value takes the default, while an explicit 0 is passed on as 0.
    int replyTimeout = body.value(QStringLiteral("replyTimeout")).toInt(&isInteger);
    if (!isInteger)
        replyTimeout = DefaultReplyTimeout;

    const InstructionHandler handler = m_instructionHandlers.value(commandName);
    if (handler.isEmpty()) {
        emit sigReceiveAnInstruction(msgId, src, commandName, parameters, replyTimeout);
        return true;
    }

    const qulonglong orderId = nextId();
    // Acknowledged before the handler runs: the sender then learns the order id before a reply
    // naming it, and a long handler does not use up its acknowledgement time.
    if (sendAnInstructionAcknowledge(msgId, src, orderId, m_stopCommandNames.value(commandName)) == 0)
        return true;
    return handler(orderId, src, commandName, parameters, replyTimeout);
}

// The keys in the body decide what was acknowledged: orderId with stopCommandName means an
// instruction, orderId alone a reply, and doneOk an initialization.
bool DMessenger::rcvMsgAcknowledge(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    bool ok = false;
    const qulonglong acknowledgedId = body.value(QStringLiteral("originalMessageId")).toULongLong(&ok);
    if (msgId == 0 || !ok) {
        D_LOG(critical) << "ERROR: Failure";
        return false;
    }

    // Whoever acknowledges ends the watch: the relay is trusted to carry
    // only what endpoints sent.
    if (m_ackTimer)
        m_ackTimer->stop(acknowledgedId);
    m_pendingMessages.remove(acknowledgedId);

    if (body.contains(QStringLiteral("orderId"))) {
        const QVariant orderValue = body.value(QStringLiteral("orderId"));
        const qulonglong orderId = orderValue.toULongLong(&ok);
        if (!ok) {
            D_LOG(critical) << "ERROR: Invalid OrderId value" << orderValue;
            return false;
        }
        if (body.contains(QStringLiteral("stopCommandName"))) {
            emit sigReceiveAnInstructionAcknowledge(acknowledgedId, src, orderId,
                                                    body.value(QStringLiteral("stopCommandName")).toString());
        } else if (m_replyAckCallbacks.contains(acknowledgedId)) {
            // Taken out of the table before the call, so it runs once at most and may itself send
            // replies that add new callbacks. Its result becomes the handled flag in
            // sltReceiveMessage.
            const ReplyAckCallback callback = m_replyAckCallbacks.take(acknowledgedId);
            if (!callback.isEmpty())
                return callback(orderId, src);
            D_LOG(critical) << "ERROR: Invalid callback pointer defined for the messageId =" << acknowledgedId;
        } else {
            emit sigReceiveAReplyAcknowledge(acknowledgedId, src, orderId);
        }
    } else if (body.contains(QStringLiteral("doneOk"))) {
        emit sigReceiveAnInitializationAcknowledge(acknowledgedId, src,
                                                   body.value(QStringLiteral("doneOk")).toBool());
    } else {
        D_LOG(critical) << "ERROR: Failure";
    }
    return true;
}

bool DMessenger::rcvMsgReply(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    bool ok = false;
    const qulonglong orderId = body.value(QStringLiteral("orderId")).toULongLong(&ok);
    if (!ok)
        return false;
    const QVariantMap replyData = body.value(QStringLiteral("replyData")).toMap();
    // The acknowledgement still goes out, so that the sender's timer stops even though nobody here
    // wants the reply.
    if (m_instructionsToIgnore.contains(ignoreKey(orderId, src))) {
        sendAReplyAcknowledge(msgId, src, orderId);
        return true;
    }
    // Replies nobody ever acknowledges must not pile up: the oldest go first.
    if (m_unacknowledgedReplies.size() >= MaxIgnoredInstructions)
        m_unacknowledgedReplies.erase(m_unacknowledgedReplies.begin());
    // Recorded before the signal, because a directly connected listener may acknowledge during the
    // emit; recording afterwards would leave an entry that is already settled.
    m_unacknowledgedReplies.insert(msgId, { orderId, src });
    emit sigReceiveAnOrderReply(msgId, src, orderId, replyData);
    return true;
}

// An error sent to this messenger alone. The error code is required, whereas a missing original id
// is passed on as 0.
bool DMessenger::rcvMsgError(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    Q_UNUSED(msgId)
    const qulonglong originalMessageId = body.value(QStringLiteral("originalMessageId")).toULongLong();
    bool ok = false;
    const int value = body.value(QStringLiteral("errorCode")).toInt(&ok);
    if (!ok)
        return false;
    emit sigReceiveAnError(originalMessageId, src, errorCodeFromValue(value),
                           body.value(QStringLiteral("errorData")).toMap());
    return true;
}

void DMessenger::rcvBusError(const QUuid &src, const QVariantMap &body)
{
    // Every endpoint sees every Error: a malformed one concerns nobody here
    // and is not worth a log line at each of them.
    bool ok = false;
    const int value = body.value(QStringLiteral("errorCode")).toInt(&ok);
    if (!ok)
        return;
    emit sigReceiveABusError(body.value(QStringLiteral("originalMessageId")).toULongLong(), src,
                             errorCodeFromValue(value), body.value(QStringLiteral("errorData")).toMap());
}

// With no callback set, a message with a non-zero id counts as done. The acknowledgement is sent
// on failure too, with doneOk false, so the sender learns the outcome.
bool DMessenger::rcvMsgInitialization(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    bool result = msgId != 0;
    if (!m_initCallback.isEmpty() && result)
        result = m_initCallback(body.value(QStringLiteral("lowers")).toMap(),
                                body.value(QStringLiteral("parameters")).toMap());
    sendAMessage(src, Acknowledge,
                 { { QStringLiteral("originalMessageId"), msgId }, { QStringLiteral("doneOk"), result } });
    return result;
}

bool DMessenger::rcvMsgDiffusion(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    return dispatchCode(msgId, src, body, "WARNING: unmanaged diffusion code :");
}

bool DMessenger::rcvMsgCommand(qulonglong msgId, const QUuid &src, const QVariantMap &body)
{
    return dispatchCode(msgId, src, body, "WARNING: unmanaged command code :");
}

// A code without a handler gets its own warning and still counts as handled; returning false would
// add the general failure line to it.
bool DMessenger::dispatchCode(qulonglong msgId, const QUuid &src, const QVariantMap &body,
                              const char *unmanagedWarning)
{
    if (msgId == 0)
        return false;
    const QString code = body.value(QStringLiteral("code")).toString();
    const QVariantMap data = body.value(QStringLiteral("data")).toMap();
    if (runCommandHandlers(src, code, data) == 0)
        D_LOG(critical) << unmanagedWarning << code << "from" << src << "with data :" << convVariantMapToString(data);
    return true;
}

int DMessenger::runCommandHandlers(const QUuid &src, const QString &code, const QVariantMap &data) const
{
    // A copy, the latest declared first: a handler may declare or destroy
    // others while it runs.
    const QList<CommandHandler> handlers = m_commandHandlers.values(code);
    int called = 0;
    for (const CommandHandler &handler : handlers) {
        // Tested for each handler just before its call, because an earlier one in this loop may
        // have destroyed its owner. Skipped handlers are not counted.
        if (handler.isEmpty())
            continue;
        handler(src, code, data);
        ++called;
    }
    return called;
}

// Ends a watch that got no answer: the record is removed, completed with the message id, and
// reported both on the bus and to local listeners.
void DMessenger::sltAcknowledgeTimeout(qulonglong msgId)
{
    QVariantMap record = m_pendingMessages.take(msgId);
    // The sender learns of the time-out below; a Reply whose receiver has
    // gone would otherwise leave its callback behind for good.
    m_replyAckCallbacks.remove(msgId);
    const qulonglong orderId = record.value(QStringLiteral("orderId")).toULongLong();
    const QString commandName = record.value(QStringLiteral("commandName")).toString();
    D_LOG(critical) << "[-- ERR MSG --] : AcknowledgeTimeout : msgId =" << msgId << ", orderId =" << orderId
                    << ", commandName =" << commandName << ", destination ="
                    << record.value(QStringLiteral("messageDestination")).toUuid();
    record.insert(QStringLiteral("originalMessageId"), msgId);

    // An instruction's record has a command name and no orderId, which reads as 0, so it gives
    // CeNotAcknowledged. A reply's record with orderId 42 gives CeGeneralError, as does an id with
    // no record, whose command name is empty.
    const EnErrorCode code = !commandName.isEmpty() && orderId == 0 ? CeNotAcknowledged : CeGeneralError;
    sendAnError(msgId, code, record);
    // The null source tells local listeners that the error did not come from another endpoint.
    emit sigReceiveAnError(msgId, QUuid(), code, record);
}

void DMessenger::watchMessage(qulonglong msgId, const QVariantMap &pendingRecord)
{
    if (msgId == 0)
        return;
    // Stored before the timer starts, so that a time-out finds the details it has to report.
    m_pendingMessages.insert(msgId, pendingRecord);
    if (m_ackTimer)
        m_ackTimer->start(msgId);
}

QString DMessenger::namePrefix() const
{
    // The prefix is the parent's name, which the object name begins with.
    const QString name = objectName();
    const QString tail = QLatin1Char('_') + C_classPart;
    // "Dock_DMsgr" gives "Dock". A name without that ending gives an empty string, which HelloWord
    // then carries as the name.
    return name.endsWith(tail) ? name.chopped(tail.size()) : QString();
}
