#pragma once

#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/bus/i_instruction.h>
#include <plugins_management/pluginframework_global.h>

#include <utilities/kernel/d_object.h>
#include <utilities/kernel/d_timer.h>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QUuid>
#include <QVariantMap>

/*!
 * One instruction sent on the bus on behalf of a running command.
 *
 * It sends itself when told to execute, follows the destination's
 * acknowledgement and replies, and reports to its command through queued
 * connections to the command's slots sltInstructionFailed(qulonglong),
 * sltInstructionFinished(qulonglong, bool), sltInstructionSent(qulonglong,
 * qulonglong) and sltReplyReceived(qulonglong, QVariantMap).
 *
 * A reply that does not come within the reply time-out is reported as an
 * Error (code 3) on the bus and by sigInstructionFailed(). A recurrent
 * instruction goes on (its order may still reply); any other one ends there
 * with sigInstructionFinished(id, false), and a reply that comes after its
 * end is acknowledged and dropped. A stop sends the stop command that the
 * acknowledgement named and ends at its acknowledgement, or 1.6 reply
 * time-outs later.
 *
 * A destination that refuses the instruction (it acknowledges with order id
 * 0), an Instruction that no element acknowledges within the messenger's
 * acknowledgement time-out, or an Error of the destination at any point of
 * the order's life ends it with sigInstructionFailed() and
 * sigInstructionFinished(id, false); a recurrent one is stopped first, so
 * that its order does not run on. The Error names the Instruction message,
 * or the order (as its message id, or without one as "orderId" in its
 * data); it counts whether it went to the error id of the bus or to this
 * endpoint.
 *
 * What ended it undone is kept as errorDetails(): the "errDetails" of the
 * destination's Error, or a line of its own for a reply that never came or
 * an instruction nobody took.
 *
 * The instruction belongs to its command's thread. When it is destroyed, the
 * messenger acknowledges and drops the replies its order still sends.
 */
class PLUGINFRAMEWORK_EXPORT DInstruction : public DObject, public IInstruction
{
    Q_OBJECT
    Q_INTERFACES(IInstruction)

public:
    /*!
     * The instruction in a shared pointer of its own class, as the
     * interface; always an instruction, also when the set-up failed. It is
     * a child of \a parent, but only its last shared owner deletes it.
     */
    static QSharedPointer<IInstruction> create(qulonglong parentOrderId, const QUuid &destinationId,
                                               const QString &commandName, const QVariantMap &parameters,
                                               int timeout, QSharedPointer<DMessenger> messenger,
                                               QObject *parentCommand, QObject *parent);

    DInstruction(qulonglong parentOrderId, const QUuid &destinationId, const QString &commandName,
                 const QVariantMap &parameters, int timeout, QSharedPointer<DMessenger> messenger,
                 QObject *parentCommand, QObject *parent);
    ~DInstruction() override;

    void executeTheInstruction() override;
    void stopTheInstruction() override;
    QString commandName() const override { return m_commandName; }
    qulonglong getInstructionId() const override { return m_instructionId; }
    qulonglong getOrderId() const override { return m_orderId; }
    bool isRecurrent() const override { return !m_stopCommandName.isEmpty(); }
    QString errorDetails() const override { return m_errorDetails; }

    //! How long the instruction waits for a reply, in ms.
    int replyTimeout() const { return m_replyTimer.interval(); }
    //! How long a stop waits for its acknowledgement before the instruction ends anyway, in ms.
    int finishTimeout() const { return m_finishTimer.interval(); }
    //! The finish time-out that belongs to a reply time-out: 1.6 times it, truncated.
    static int finishTimeoutFor(int replyTimeout);

signals:
    void sigInstructionFailed(qulonglong instructionId) override;
    void sigInstructionSent(qulonglong instructionId, qulonglong orderId) override;
    void sigReplyReceived(qulonglong instructionId, const QVariantMap &replyData) override;
    void sigInstructionFinished(qulonglong instructionId, bool doneOk) override;

private slots:
    void sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                           const QVariantMap &errorData);
    void sltReceiveABusError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                             const QVariantMap &errorData);
    void sltReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                            const QString &stopCommandName);
    void sltReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                const QVariantMap &replyData);

private:
    bool setUp(QObject *parentCommand);
    qulonglong sendTheInstruction(const QString &commandName, const QVariantMap &parameters, int timeout);
    void finish();
    //! Sends without the checks of sendTheInstruction() and without arming the reply time-out.
    qulonglong postTheInstruction(const QString &commandName, const QVariantMap &parameters, int timeout);
    /*!
     * Ends an instruction that no order runs, or whose order failed: failed,
     * then finished with doneOk false; a running recurrent order is stopped
     * first and the end comes with the stop.
     */
    void endUndone();
    QVariantMap stopParameters() const;
    //! An Error of \a src that is about this instruction ends it undone; any other is left alone.
    void takeDestinationError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                              const QVariantMap &errorData);
    //! Whether an Error of the destination about \a messageId, or naming the order in \a errorData, is about this one.
    bool isAboutThisInstruction(qulonglong messageId, const QVariantMap &errorData) const;
    void finishTimeoutOccurred();
    void replyTimeoutOccurred();

    qulonglong m_instructionId = 0;
    qulonglong m_parentOrderId = 0;
    QUuid m_destinationId;
    qulonglong m_orderId = 0;
    qulonglong m_messageId = 0;
    qulonglong m_stopMessageId = 0;
    QString m_commandName;
    QString m_stopCommandName;
    QVariantMap m_parameters;
    QString m_errorDetails;
    int m_timeout = 0;
    bool m_stopRequested = false;
    bool m_finished = false;
    bool m_doneOk = true;
    bool m_acknowledged = false;
    bool m_timersConfigured = false;
    QSharedPointer<DMessenger> m_messenger;
    DTimer m_finishTimer;
    DTimer m_replyTimer;
};

/*!
 * What the instruction runner keeps of one instruction it sent: the
 * destination, the callbacks, the ids, the stop command name that the
 * acknowledgement named, and the delayed deletion after a stop.
 */
class PLUGINFRAMEWORK_EXPORT DInstructionInfo : public QObject
{
    Q_OBJECT

public:
    DInstructionInfo(const QUuid &destinationId, const QString &commandName, const DReplyCallback &replyCallback,
                     int timeout, const DErrorCallback &errorCallback, qulonglong messageId,
                     QObject *parent = nullptr);

    //! Stores what the acknowledgement named; returns whether the instruction is recurrent.
    bool setAcknowledge(qulonglong orderId, const QString &stopCommandName);
    //! Whether the acknowledgement named a stop command.
    bool isRecurrent() const { return !m_stopCommandName.isEmpty(); }

    QUuid destinationId() const { return m_destinationId; }
    DReplyCallback replyCallback() const { return m_replyCallback; }
    DErrorCallback errorCallback() const { return m_errorCallback; }
    int timeout() const { return m_timeout; }
    qulonglong messageId() const { return m_messageId; }
    qulonglong instructionId() const { return m_instructionId; }
    qulonglong orderId() const { return m_orderId; }
    QString commandName() const { return m_commandName; }
    QString stopCommandName() const { return m_stopCommandName; }
    //! Whether sltStop() was called.
    bool isStopped() const { return m_stopped; }

public slots:
    /*!
     * Marks the record stopped and deletes it, with instructionDeleted(),
     * 10 ms later when \a now is true and one reply time-out later otherwise.
     * Does nothing once the deletion has run.
     */
    void sltStop(bool now);
    void sltStop() { sltStop(false); }
    //! Deletes the record without announcing it.
    void destroy();

signals:
    void instructionDeleted(qulonglong instructionId, qulonglong orderId);

private slots:
    void deleteInstruction();

private:
    QUuid m_destinationId;
    DReplyCallback m_replyCallback;
    DErrorCallback m_errorCallback;
    int m_timeout = 0;
    qulonglong m_messageId = 0;
    qulonglong m_instructionId = 0;
    qulonglong m_orderId = 0;
    QString m_commandName;
    QString m_stopCommandName;
    QPointer<DTimer> m_stopTimer;
    bool m_stopped = false;
};
