#pragma once

#include <plugins_management/bus/d_callback.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/pluginframework_global.h>

#include <utilities/kernel/d_object.h>
#include <utilities/kernel/station_timings.h>

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

class DResponseTimer;

/*!
 * The bus endpoint of a component or of a plug-in instance.
 *
 * A messenger has a UUID and sends typed messages through the relay (the
 * plug-in manager, see getPluginsManagerToConnect()). Of what the relay
 * carries it keeps what is addressed to its own id or to the broadcast id,
 * and turns each message into a signal or a call of a declared handler.
 *
 * Every Instruction and every Reply it sends is watched until an
 * acknowledgement names it; one that is not acknowledged within the
 * acknowledgement time-out (200000 ms) becomes an Error message to the error
 * id and a local sigReceiveAnError() with the null id as source. A Reply
 * to an endpoint that has already left the relay's routes is sent but not
 * watched: nobody is left to acknowledge it, nor to be told it went
 * unanswered (a run's step is gone when its tool's last answer comes).
 *
 * Error messages that other endpoints put on the bus go to the error id,
 * which no endpoint owns: they never reach sigReceiveAnError(). Every
 * messenger tells them by sigReceiveABusError(), so that the instruction an
 * Error answers can end on it.
 *
 * The messenger lives on its owner's thread and is used only there: every
 * send, declare and receive operation runs on that thread. Messages leave
 * and come back through queued connections, so a message sent to the
 * messenger's own id is handled after the current call has returned.
 *
 * Its object name is its parent's object name followed by "_DMsgr", and its
 * HelloWord announces the parent's object name.
 */
class PLUGINFRAMEWORK_EXPORT DMessenger : public DObject, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    //! Takes the lower elements and the parameters of an Initialization; returns whether it was accepted.
    using InitCallback = DCallback<bool(const QVariantMap &lowers, const QVariantMap &parameters)>;
    //! Takes a Command, a Diffusion or a broadcast: the source, the code and the data.
    using CommandHandler = DCallback<void(const QUuid &src, const QString &code, const QVariantMap &data)>;
    //! Runs an Instruction the messenger has acknowledged: order id, source, command name, parameters, reply time-out.
    using InstructionHandler = DCallback<bool(qulonglong orderId, const QUuid &src, const QString &commandName,
                                              const QVariantMap &parameters, int replyTimeout)>;
    //! Learns that a Reply was acknowledged: the order id and the acknowledging endpoint.
    using ReplyAckCallback = DCallback<bool(qulonglong orderId, const QUuid &src)>;

    //! How long a sent Instruction or Reply waits for its acknowledgement, in ms.
    static constexpr int DefaultAcknowledgeTimeout = 200000;
    /*!
     * The acknowledgement time-out of the messengers made from now on, a
     * station timing that tests shorten; a value of 0 or less gives
     * DefaultAcknowledgeTimeout.
     */
    static constexpr StationTiming AcknowledgeTimeoutTiming { "bus.messenger.acknowledge", DefaultAcknowledgeTimeout };
    //! The reply time-out of an Instruction that carries no integer "replyTimeout", in ms.
    static constexpr int DefaultReplyTimeout = 9000;
    //! How many ignore keys addInstructionToIgnore() keeps beyond the oldest it drops.
    static constexpr int MaxIgnoredInstructions = 200;

    DMessenger(const QString &name, const QUuid &id, QObject *parent = nullptr);
    ~DMessenger() override;

    /*!
     * A new messenger in a shared pointer; it is not connected yet. It is a
     * child of \a parent, but only its last shared owner deletes it.
     */
    static QSharedPointer<DMessenger> createAndInitMessenger(const QString &name, const QUuid &id,
                                                             QObject *parent = nullptr);

    //! The messenger's own endpoint id.
    QUuid uuid() const { return m_myUuid; }

    /*!
     * Connects the messenger to the relay and announces it with a
     * HelloWord: what it sends leaves through a queued and unique
     * connection; what is addressed to it comes through the relay's routes
     * (d_bus_routes.h), or, from a relay that does not route, through a
     * queued and unique connection to the relay's signal. \a callback
     * answers the Initializations addressed to the messenger; it is kept
     * even when the connection fails. Returns whether both ways were made
     * and the announcement went out.
     */
    bool connectToManager(const InitCallback &callback = InitCallback());

    //! \name Sending
    //! Each returns the id of the message sent.
    //! @{
    qulonglong sendAMessage(const QUuid &dst, IMessenger::EnMessageType type, const QVariantMap &body);
    qulonglong sendAMessage(const QString &dst, IMessenger::EnMessageType type, const QVariantMap &body);
    //! Sends an Instruction and watches it until it is acknowledged.
    qulonglong sendAnInstruction(qulonglong parentOrderId, const QUuid &dst, const QString &commandName,
                                 const QVariantMap &parameters, int replyTimeout);
    qulonglong sendAnInstruction(qulonglong parentOrderId, const QString &dst, const QString &commandName,
                                 const QVariantMap &parameters, int replyTimeout);
    //! The same on behalf of no order: a fresh id stands for the parent order.
    qulonglong sendAnInstruction(const QUuid &dst, const QString &commandName, const QVariantMap &parameters,
                                 int replyTimeout);
    qulonglong sendAnInstruction(const QString &dst, const QString &commandName, const QVariantMap &parameters,
                                 int replyTimeout);
    qulonglong sendAnInstructionAcknowledge(qulonglong originalMessageId, const QUuid &dst, qulonglong orderId,
                                            const QString &stopCommandName);
    //! Sends a Reply and watches it until it is acknowledged, unless its destination has left.
    qulonglong sendAnOrderReply(const QUuid &dst, qulonglong orderId, const QVariantMap &replyData);
    /*!
     * sendAnOrderReply(), and \a callback learns of its acknowledgement if it
     * comes within the acknowledgement time-out; returns whether the Reply
     * was sent.
     */
    bool sendAnInstructionReply(const QUuid &dst, qulonglong orderId, const QVariantMap &replyData,
                                const ReplyAckCallback &callback);
    qulonglong sendAReplyAcknowledge(qulonglong originalMessageId, const QUuid &dst, qulonglong orderId);
    //! Sends an Error to the error id; \a originalMessageId 0 names no message.
    qulonglong sendAnError(qulonglong originalMessageId, IMessenger::EnErrorCode errorCode,
                           const QVariantMap &errorData);
    qulonglong sendAnInitialization(const QUuid &dst, const QVariantMap &lowers, const QVariantMap &parameters);
    qulonglong sendAnInitialization(const QString &dst, const QVariantMap &lowers, const QVariantMap &parameters);
    qulonglong diffuseData(const QUuid &dst, const QString &code, const QVariantMap &data);
    qulonglong diffuseData(const QString &dst, const QString &code, const QVariantMap &data);
    qulonglong sendACommand(const QUuid &dst, const QString &code, const QVariantMap &data);
    qulonglong sendACommand(const QString &dst, const QString &code, const QVariantMap &data);
    //! Diffuses a log entry to the display ("AddLog").
    void logToGui(const QList<QVariant> &items);
    //! @}

    //! \name Declaring
    //! @{
    /*!
     * Lets the messenger run Instructions named \a commandName itself: it
     * acknowledges each with a new order id and \a stopCommandName, then
     * calls \a handler. A stop command is declared before the command it
     * stops; otherwise the declaration fails and \a commandName is left
     * undeclared.
     */
    bool declareInstruction(const QString &commandName, const InstructionHandler &handler,
                            const QString &stopCommandName = QString());
    /*!
     * Adds \a handler for the Commands, Diffusions and broadcasts of \a code,
     * after those already declared (the latest is called first). A handler
     * bound to a QObject is removed when that object is destroyed.
     */
    bool declareCommand(const QString &code, const CommandHandler &handler);
    /*!
     * The number of handlers held for \a code, or for every code when \a code
     * is empty. Those of destroyed owners are no longer held.
     */
    int commandHandlerCount(const QString &code = QString()) const;
    /*!
     * Replies of the order that \a key names (see ignoreKey()) are from now
     * on acknowledged by the messenger and go no further. So are those of
     * that order already handed on but not yet acknowledged: their listener
     * has gone before it could. The list keeps the latest keys only.
     */
    void addInstructionToIgnore(const QString &key);
    //! The ignore key of the Replies of \a orderId from \a src.
    static QString ignoreKey(qulonglong orderId, const QUuid &src);
    //! @}

    //! The acknowledgement time-out of this messenger, in ms.
    int acknowledgeTimeout() const;
    //! The acknowledgement time-out of the messengers made from now on (AcknowledgeTimeoutTiming).
    static int defaultAcknowledgeTimeout();

public slots:
    void sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                           IMessenger::EnMessageType msgType, const QVariantMap &message) override;

signals:
    //! A message leaves.
    void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                        const QVariantMap &message) override;
    //! The Instruction \a messageId was acknowledged by \a src with its order id.
    void sigReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                            const QString &stopCommandName);
    //! The Reply \a messageId arrived; its listener acknowledges it with sendAReplyAcknowledge().
    void sigReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                const QVariantMap &replyData);
    //! The Reply \a messageId was acknowledged by \a src.
    void sigReceiveAReplyAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId);
    //! An error about the message \a messageId; the null source stands for this messenger's own time-out.
    void sigReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                           const QVariantMap &errorData);
    /*!
     * Another endpoint, \a src, sent an Error to the error id: about the
     * message \a messageId, or about no message when it is 0.
     */
    void sigReceiveABusError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                             const QVariantMap &errorData);
    //! The Instruction \a messageId arrived and has no declared handler.
    void sigReceiveAnInstruction(qulonglong messageId, const QUuid &src, const QString &commandName,
                                 const QVariantMap &instructionParameters, int replyTimeout);
    //! The Initialization \a messageId was acknowledged by \a src.
    void sigReceiveAnInitializationAcknowledge(qulonglong messageId, const QUuid &src, bool doneOk);
    //! A message of any type reached the broadcast id.
    void sigBroadcastDiffusion(const QUuid &src, const QString &code, const QVariantMap &data);

private slots:
    void sltAcknowledgeTimeout(qulonglong msgId);

private:
    bool rcvMsgInstruction(qulonglong msgId, const QUuid &src, const QVariantMap &body);
    bool rcvMsgAcknowledge(qulonglong msgId, const QUuid &src, const QVariantMap &body);
    bool rcvMsgReply(qulonglong msgId, const QUuid &src, const QVariantMap &body);
    bool rcvMsgError(qulonglong msgId, const QUuid &src, const QVariantMap &body);
    void rcvBusError(const QUuid &src, const QVariantMap &body);
    bool rcvMsgInitialization(qulonglong msgId, const QUuid &src, const QVariantMap &body);
    bool rcvMsgDiffusion(qulonglong msgId, const QUuid &src, const QVariantMap &body);
    bool rcvMsgCommand(qulonglong msgId, const QUuid &src, const QVariantMap &body);

    //! Diffusions and Commands share the handlers of their code.
    bool dispatchCode(qulonglong msgId, const QUuid &src, const QVariantMap &body, const char *unmanagedWarning);
    void watchMessage(qulonglong msgId, const QVariantMap &pendingRecord);
    //! Calls the live handlers of \a code; returns how many were called.
    int runCommandHandlers(const QUuid &src, const QString &code, const QVariantMap &data) const;
    void dropHandlersOfDestroyedOwners();
    QString namePrefix() const;

    QUuid m_myUuid;
    QPointer<DResponseTimer> m_ackTimer;
    QMap<qulonglong, QVariantMap> m_pendingMessages;
    //! Connected to a relay that routes (DBusRoutes): whether an endpoint is there can be asked.
    bool m_routed = false;
    InitCallback m_initCallback;
    QMultiMap<QString, CommandHandler> m_commandHandlers;
    //! The owners of handlers whose destruction is watched, one connection each.
    QSet<const QObject *> m_handlerOwners;
    QMap<QString, InstructionHandler> m_instructionHandlers;
    QMap<QString, QString> m_stopCommandNames;
    QMap<qulonglong, ReplyAckCallback> m_replyAckCallbacks;
    QStringList m_instructionsToIgnore;
    //! Replies handed on and not acknowledged yet, by message id.
    struct HandedReply
    {
        qulonglong orderId;
        QUuid src;
    };
    QMap<qulonglong, HandedReply> m_unacknowledgedReplies;
};
