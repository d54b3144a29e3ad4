/*
 * Plays one element of the bus by hand: it sends whatever message a test composes and records the
 * messages addressed to its id. Outgoing helpers build the body of one message type and go through
 * send(), which emits a signal the relay listens to. Incoming messages are stored under a mutex,
 * and the query and wait methods work on copies of that list. connectToRelay() has to come first,
 * or nothing passes either way.
 */
#include "scripted_peer.h"

#include "endpoint_thread.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <utilities/kernel/d_id_builder.h>

#include <QCoreApplication>
#include <QMutexLocker>

namespace StationTest {

ScriptedPeer::ScriptedPeer(const QUuid &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
    setObjectName(QStringLiteral("ScriptedPeer"));
}

bool ScriptedPeer::connectToRelay()
{
    QObject *relay = getPluginsManagerToConnect();
    if (!relay)
        return false;
    // Queued delivery means that nothing is recorded until the peer's thread processes its events.
    // With the unique flag a repeated connection is refused, so a second call on the same relay
    // returns false and no message is received twice.
    const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    const bool in = connect(relay, SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                            this, SLOT(sltReceiveMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                            type);
    const bool out = connect(this, SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                             relay, SLOT(sltReceiveMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                             type);
    return in && out;
}

QList<BusMessage> ScriptedPeer::received() const
{
    QMutexLocker lock(&m_mutex);
    // The copy is made under the lock, so callers can walk through it while new messages arrive.
    return m_received;
}

QList<BusMessage> ScriptedPeer::received(IMessenger::EnMessageType type) const
{
    return filterMessages(received(), type);
}

BusMessage ScriptedPeer::last(IMessenger::EnMessageType type) const
{
    const QList<BusMessage> messages = received(type);
    return messages.isEmpty() ? BusMessage() : messages.last();
}

bool ScriptedPeer::waitFor(IMessenger::EnMessageType type, int count, int timeoutMs) const
{
    // Counts what was received since the last clear(), not since this call: with two replies
    // already stored, waiting for one more takes a count of 3.
    return waitUntil([this, type, count] { return received(type).size() >= count; }, timeoutMs);
}

BusMessage ScriptedPeer::waitForMessage(IMessenger::EnMessageType type, int number, int timeoutMs) const
{
    if (!waitFor(type, number, timeoutMs))
        return {};
    // The number starts at 1: asking for message 2 waits until two of that type are there and
    // returns the one at index 1. A time-out gives a default message.
    return received(type).at(number - 1);
}

bool ScriptedPeer::settle(EndpointThread &endpoint)
{
    // The relay passes messages on in the order it took them, so once the
    // endpoint's own diffusion is back, the endpoint has been given all the
    // peer sent before; a call on its thread then waits for their handling.
    // Each handling may queue further signals on that thread (messenger to
    // instruction or runner, instruction to command), which a call posted
    // earlier would not wait for: one call per hop waits for them all.
    const int before = received(Diffusion).size();
    endpoint.run([&] { endpoint.messenger()->diffuseData(m_id, QStringLiteral("settle"), {}); });
    const bool arrived = waitFor(Diffusion, before + 1);
    for (int hop = 0; hop < 3; ++hop)
        endpoint.run([] {});
    // Handles what the endpoint's work has meanwhile queued for the calling thread.
    QCoreApplication::processEvents();
    return arrived;
}

void ScriptedPeer::clear()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

qulonglong ScriptedPeer::send(const QUuid &dst, IMessenger::EnMessageType type, const QVariantMap &body,
                              const QUuid &src)
{
    const qulonglong msgId = DIdBuilder::getInstance()->getId64();
    // A null source stands for the peer's own id; another id lets a test speak in the name of a
    // different element. The message id is returned so that later messages can refer to it.
    emit sigSendMessage(msgId, src.isNull() ? m_id : src, dst, type, body);
    return msgId;
}

qulonglong ScriptedPeer::acknowledgeInstruction(const BusMessage &instruction, qulonglong orderId,
                                                const QString &stopCommandName, const QUuid &src)
{
    // Goes back to the sender of the instruction and quotes its message id, which ties the order
    // id to the instruction it acknowledges.
    return send(instruction.src, Acknowledge,
                { { QStringLiteral("originalMessageId"), instruction.id },
                  { QStringLiteral("orderId"), orderId },
                  { QStringLiteral("stopCommandName"), stopCommandName } },
                src);
}

qulonglong ScriptedPeer::reply(const QUuid &dst, qulonglong orderId, const QVariantMap &replyData, bool finished,
                               const QUuid &src)
{
    QVariantMap data = replyData;
    // The mark of the last reply is the presence of this key, with the order id as its value; it
    // replaces an entry of the same name in the caller's data.
    if (finished)
        data.insert(QStringLiteral("orderFinished"), orderId);
    return send(dst, Reply, { { QStringLiteral("orderId"), orderId }, { QStringLiteral("replyData"), data } }, src);
}

qulonglong ScriptedPeer::acknowledgeReply(const BusMessage &reply)
{
    return send(reply.src, Acknowledge,
                { { QStringLiteral("originalMessageId"), reply.id },
                  { QStringLiteral("orderId"), reply.body.value(QStringLiteral("orderId")) } });
}

qulonglong ScriptedPeer::error(const QUuid &dst, qulonglong originalMessageId, const QVariant &errorCode,
                               const QVariantMap &errorData)
{
    QVariantMap body { { QStringLiteral("errorData"), errorData } };
    // An invalid variant leaves the code out of the body altogether, while a code of 0 is still
    // sent. For the original message id it is 0 that means none.
    if (errorCode.isValid())
        body.insert(QStringLiteral("errorCode"), errorCode);
    if (originalMessageId != 0)
        body.insert(QStringLiteral("originalMessageId"), originalMessageId);
    return send(dst, Error, body);
}

void ScriptedPeer::sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                     IMessenger::EnMessageType msgType, const QVariantMap &message)
{
    // The relay's signal reaches each connected peer, so messages for other elements have to be
    // dropped here.
    if (dst != m_id)
        return;
    QMutexLocker lock(&m_mutex);
    m_received.append({ msgId, src, dst, msgType, message });
}

} // namespace StationTest
