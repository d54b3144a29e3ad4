#pragma once

#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/bus/i_instruction.h>
#include <plugins_management/pluginframework_global.h>

#include <utilities/kernel/d_object.h>

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QUuid>
#include <QVariantMap>

class DInstructionInfo;

/*!
 * Sends instructions on the bus for components that are not plug-in
 * commands, and routes the acknowledgement, the replies and the errors of
 * each to the callbacks given with it.
 *
 * Each reply goes to the reply callback; an instruction that is not
 * recurrent ends with its first reply, a recurrent one (its acknowledgement
 * names a stop command) goes on while its callback returns true, until its
 * last reply or stopTheInstruction(). A running order is known by its
 * destination and its order id together: two elements may give their
 * orders the same id.
 *
 * An Error of the destination ends the instruction at any point of its
 * life and goes to the error callback, or out as
 * sigInstructionReturnsError() when no callback handles it: one about the
 * Instruction message (among them the messenger's acknowledgement
 * time-out, code 2), one that names the running order (as its message id,
 * or without a message id as "orderId" in its data), whether it was sent
 * to the error id of the bus or to the runner's own endpoint, and a
 * refusal by the destination (an acknowledgement with order id 0, code 1).
 * A recurrent order that an Error ended is sent its stop command, so that
 * it does not run on at its element. A destination that refuses an
 * instruction with an Error still closes it with an acknowledgement naming
 * no order: that acknowledgement is expected and taken without a word.
 *
 * The runner sets no reply time-out of its own: the time-out travels in the
 * Instruction message. It lives on its owner's thread, where its callbacks
 * are called and its operations are to be called. A callback may destroy
 * the runner; nothing of it is touched afterwards. A runner destroyed while
 * a stop it was asked for still waits for the instruction's acknowledgement
 * leaves that stop behind it: the stop goes out when the acknowledgement
 * comes, so that a closed panel leaves no listening running.
 */
class PLUGINFRAMEWORK_EXPORT DInstructionRunner : public DObject
{
    Q_OBJECT

public:
    explicit DInstructionRunner(QSharedPointer<DMessenger> messenger, QObject *parent = nullptr);
    ~DInstructionRunner() override;

    /*!
     * Sends \a commandName to \a destinationId and returns the new
     * instruction's id, 0 when nothing was sent. A negative \a timeout
     * stands for the default reply time-out of 9000 ms.
     */
    qulonglong sendAnInstruction(const QUuid &destinationId, const QString &commandName,
                                 const QVariantMap &parameters, const DReplyCallback &replyCallback, int timeout,
                                 const DErrorCallback &errorCallback);
    qulonglong sendAnInstruction(const QString &destinationId, const QString &commandName,
                                 const QVariantMap &parameters, const DReplyCallback &replyCallback, int timeout,
                                 const DErrorCallback &errorCallback);
    /*!
     * Sends the stop command of the recurrent instruction \a instructionId,
     * with its order id as the only parameter "orderId". Returns that order
     * id, 0 when nothing was sent. May be called from the instruction's own
     * reply callback.
     *
     * An instruction whose acknowledgement has not come back yet is stopped
     * as soon as it comes, if it names a stop command (a one-shot
     * instruction just ends with its reply); sigInstructionIsRecurrent() is
     * then not emitted, and \a instructionId itself is returned.
     */
    qulonglong stopTheInstruction(qulonglong instructionId);
    //! Whether \a instructionId was acknowledged as recurrent and has neither ended nor been stopped.
    bool isReccurrentInstruction(qulonglong instructionId) const;
    //! Whether \a instructionId is recurrent and still registered under its order id.
    bool isInstructionRunning(qulonglong instructionId) const;

signals:
    //! The acknowledgement of \a instructionId named a stop command.
    void sigInstructionIsRecurrent(qulonglong instructionId);
    //! An error of \a instructionId that no callback handled.
    void sigInstructionReturnsError(qulonglong instructionId, IMessenger::EnErrorCode errorCode,
                                    const QVariantMap &errorData);
    //! The record of the stopped instruction \a instructionId was deleted.
    void instructionDeleted(qulonglong instructionId, qulonglong orderId);

private slots:
    //! An Error addressed to the runner's endpoint, or the messenger's own acknowledgement time-out.
    void sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                           const QVariantMap &errorData);
    //! An Error sent to the error id of the bus.
    void sltReceiveABusError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                             const QVariantMap &errorData);
    void sltReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                            const QString &stopCommandName);
    void sltReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                const QVariantMap &replyData);

private:
    DInstructionInfo *send(const QUuid &destinationId, const QString &commandName, const QVariantMap &parameters,
                           const DReplyCallback &replyCallback, int timeout, const DErrorCallback &errorCallback);
    //! Whether \a instructionId was sent and its acknowledgement has not come back.
    bool awaitsAcknowledge(qulonglong instructionId) const;
    using RecordTable = QMap<qulonglong, QPointer<DInstructionInfo>>;
    //! A running order: its destination and the id that destination gave it.
    using OrderKey = QPair<QUuid, qulonglong>;
    using OrderTable = QMap<OrderKey, QPointer<DInstructionInfo>>;

    //! An Error of \a src about one of the runner's instructions, or its order, ends it; any other is left alone.
    void takeDestinationError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                              const QVariantMap &errorData);
    //! Ends the instruction awaiting the acknowledgement of \a messageId with the error, as its callback is told.
    void endAwaitedInstruction(qulonglong messageId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
    //! Hands the error to the callback or out as a signal; false when the callback destroyed the runner.
    bool reportError(DInstructionInfo *record, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
    void endInstruction(DInstructionInfo *record);

    //! Lets the stopped record of \a order go one reply time-out from now.
    void releaseStopped(const OrderKey &order);
    //! The same for a stop that the order never took, and its entry goes at once.
    void dropStopped(const OrderKey &order);
    //! The running order that an Error of \a src about \a messageId (or, without one, \a errorData) names.
    OrderTable::iterator findErroredOrder(qulonglong messageId, const QUuid &src, const QVariantMap &errorData);
    //! Sends the stop of the recurrent \a record, whose order an Error ended; its answer is awaited by nobody.
    void stopAfterError(const DInstructionInfo *record);

    QSharedPointer<DMessenger> m_messenger;
    // Message ids and order ids come from different counters, the latter at
    // each element, so they are kept apart: a record is filed under the
    // message id of its Instruction until the acknowledgement, and under its
    // destination and order id from then on.
    RecordTable m_awaitingAcknowledge;
    OrderTable m_orders;
    // Instruction id to its running order.
    QMap<qulonglong, OrderKey> m_recurrentInstructions;
    // The stop commands sent and not yet answered: message id to the order they stop.
    QMap<qulonglong, OrderKey> m_stops;
    // The instructions stopped before their acknowledgement came back.
    QSet<qulonglong> m_stopsOnAcknowledge;
    // Stops sent after an Error: their acknowledgement concerns nobody.
    QSet<qulonglong> m_unattendedStops;
    // Instructions their destination refused with an Error before acknowledging
    // them: the acknowledgement that closes the refusal is still to come.
    QSet<qulonglong> m_refusalsToClose;
};
