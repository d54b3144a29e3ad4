#pragma once

#include "bus_message.h"

#include <plugins_management/bus/i_messenger.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

namespace StationTest {

class EndpointThread;

/*!
 * A bus endpoint that a test drives by hand, to play the other side of a
 * messenger, an instruction or a runner.
 *
 * It connects to the relay like a messenger, keeps every message addressed
 * to its id, and answers nothing by itself: the test sends each
 * acknowledgement, reply and error, also in forms a sound endpoint never
 * sends (order id 0, another source, no "errorCode"). Its records may be
 * read from any thread.
 */
class ScriptedPeer : public QObject, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    explicit ScriptedPeer(const QUuid &id = QUuid::createUuid(), QObject *parent = nullptr);

    QUuid id() const { return m_id; }
    //! Connects both ways to the relay found by getPluginsManagerToConnect().
    bool connectToRelay();

    //! The messages addressed to the peer, in the order they arrived.
    QList<BusMessage> received() const;
    QList<BusMessage> received(IMessenger::EnMessageType type) const;
    //! The latest message of \a type, an invalid one when none arrived.
    BusMessage last(IMessenger::EnMessageType type) const;
    //! Runs the event loop until \a count messages of \a type have arrived.
    bool waitFor(IMessenger::EnMessageType type, int count = 1, int timeoutMs = c_eventuallyMs) const;
    //! The \a number-th message of \a type (counted from 1) once it has arrived; an invalid one when none came.
    BusMessage waitForMessage(IMessenger::EnMessageType type, int number = 1, int timeoutMs = c_eventuallyMs) const;
    /*!
     * Waits until \a endpoint has handled every message the peer sent before,
     * and until the test's thread has taken the queued signals that the
     * endpoint's thread emitted meanwhile.
     */
    bool settle(EndpointThread &endpoint);
    void clear();

    //! Sends a message as the endpoint \a src (the peer's own id when null); returns its id.
    qulonglong send(const QUuid &dst, IMessenger::EnMessageType type, const QVariantMap &body,
                    const QUuid &src = QUuid());
    //! Acknowledges the Instruction \a instruction as order \a orderId (0 refuses it).
    qulonglong acknowledgeInstruction(const BusMessage &instruction, qulonglong orderId,
                                      const QString &stopCommandName = QString(), const QUuid &src = QUuid());
    //! Sends a Reply of \a orderId to \a dst; \a finished adds "orderFinished" with the order id.
    qulonglong reply(const QUuid &dst, qulonglong orderId, const QVariantMap &replyData, bool finished = false,
                     const QUuid &src = QUuid());
    //! Acknowledges the Reply \a reply.
    qulonglong acknowledgeReply(const BusMessage &reply);
    //! Sends an Error to \a dst; an invalid \a errorCode leaves the key out.
    qulonglong error(const QUuid &dst, qulonglong originalMessageId, const QVariant &errorCode,
                     const QVariantMap &errorData = QVariantMap());

public slots:
    void sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                           const QVariantMap &message) override;

signals:
    void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                        const QVariantMap &message) override;

private:
    const QUuid m_id;
    mutable QMutex m_mutex;
    QList<BusMessage> m_received;
};

} // namespace StationTest
