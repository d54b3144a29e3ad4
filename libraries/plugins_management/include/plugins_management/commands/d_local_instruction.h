#pragma once

#include <plugins_management/bus/i_instruction.h>
#include <utilities/kernel/d_object.h>
#include <plugins_management/bus/d_one_shot_timeout.h>
#include <utilities/kernel/d_timer.h>
#include <plugins_management/pluginframework_global.h>

#include <QSharedPointer>
#include <QVariantMap>

class DLocalDestination;
class DMessenger;

/*!
 * An instruction to the plug-in's own local worker, sent by a command with
 * an empty destination.
 *
 * It does not travel on the bus: executing it starts a local order through
 * the plug-in's DLocalDestination and reports sigInstructionSent() at once.
 * The order's result sets come back as sigReplyReceived(), and its end as
 * sigInstructionFinished() with the worker's doneOk, so an order the worker
 * could not run (no function, or refused while its link is down) ends the
 * instruction with false, and so does executing one without a destination.
 * A stopped instruction ends at the latest 1.6 reply time-outs after the
 * stop.
 */
class PLUGINFRAMEWORK_EXPORT DLocalInstruction : public DObject, public IInstruction
{
    Q_OBJECT
    Q_INTERFACES(IInstruction)

public:
    /*!
     * An instruction for \a destination on behalf of the order
     * \a parentOrderId; \a parentCommand (a DAbstractCommand) receives its
     * signals. Always returns an instruction, also when the set-up failed.
     */
    static QSharedPointer<IInstruction> create(quint64 parentOrderId, DLocalDestination *destination,
                                               const QString &commandName, const QVariantMap &parameters,
                                               int timeout, const QSharedPointer<DMessenger> &messenger,
                                               QObject *parentCommand, QObject *parent);

    DLocalInstruction(quint64 parentOrderId, DLocalDestination *destination, const QString &commandName,
                      const QVariantMap &parameters, int timeout, const QSharedPointer<DMessenger> &messenger,
                      QObject *parentCommand, QObject *parent);

    void executeTheInstruction() override;
    void stopTheInstruction() override;
    QString commandName() const override;
    qulonglong getInstructionId() const override;
    //! The id of the local order started last; 0 before executing or without a destination.
    qulonglong getOrderId() const override;
    //! A worker order given as "recurrent" or as a "subscription".
    bool isRecurrent() const override;
    //! The worker's reason for failing the order, when it gave one.
    QString errorDetails() const override { return m_errorDetails; }

    //! The finish timer's interval: 1.6 reply time-outs, truncated.
    int finishTimeout() const;

protected:
    void timerEvent(QTimerEvent *event) override;

signals:
    void sigInstructionFailed(qulonglong instructionId) override;
    void sigInstructionSent(qulonglong instructionId, qulonglong orderId) override;
    void sigReplyReceived(qulonglong instructionId, const QVariantMap &replyData) override;
    void sigInstructionFinished(qulonglong instructionId, bool doneOk) override;

private:
    DLocalInstruction(quint64 instructionId, quint64 parentOrderId, DLocalDestination *destination,
                      const QString &commandName, const QVariantMap &parameters, int timeout,
                      const QSharedPointer<DMessenger> &messenger, QObject *parentCommand, QObject *parent);

    bool connectToCommand(QObject *parentCommand);
    void localOrderReplied(qulonglong orderId, QVariantMap replyData);
    void localOrderFinished(qulonglong orderId, bool doneOk);
    void localOrderFailed(qulonglong orderId, const QString &details);
    void finishTimeoutOccurred();
    void replyTimeoutOccurred();
    void finish(bool doneOk);

    quint64 m_instructionId;
    quint64 m_parentOrderId;
    DLocalDestination *m_destination;
    QString m_commandName;
    QVariantMap m_parameters;
    QString m_errorDetails;
    int m_timeout;
    quint64 m_orderId = 0;
    bool m_stopRequested = false;
    bool m_finished = false;
    QSharedPointer<DMessenger> m_messenger;
    //! Started by the stop: a stopped instruction ends at the latest when it runs out.
    DOneShotTimeout m_finishTimer;
    //! Armed while the order runs: a worker that never reports is reported on the bus.
    DOneShotTimeout m_replyTimer;
};
