#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <utilities/kernel/d_object.h>
#include <plugins_management/bus/d_one_shot_timeout.h>
#include <utilities/kernel/d_timer.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/pluginframework_global.h>

#include <QSharedPointer>
#include <QUuid>
#include <QVariantMap>

class DMessenger;

/*!
 * Runs one received instruction on the receiving endpoint.
 *
 * The plug-in base clones the named command and hands the clone to a new
 * order, which acknowledges the instruction with its order id and the
 * command's stop command name, runs the command, sends each new result set
 * of the command to the instruction's sender as a Reply, keeps the sender
 * waiting with keep-alive replies at 0.8 of its reply time-out, stops the
 * command on its stop instruction and forwards the special commands
 * ("skipStep", "rework", …) to it. When it is done it emits
 * sigOrderFinished(), on which the plug-in drops it.
 *
 * A command whose executeTheCommand() returns false has refused to start:
 * the order answers its sender at once with one last Reply, the results
 * the command set so far with "doneOk" false and an "errDetails" text for
 * the operator, in the station's language: the reason the command gave
 * (DAbstractCommand::setFailureDetails()), or one naming the command when
 * it gave none (and "orderFinished" for a recurrent command), and
 * ends undone. The result sets that a command gives while it starts go
 * out once it has started, so that a refusing command can still put
 * results of its own into that last Reply.
 *
 * An order lives on its plug-in instance's thread and is used only there.
 */
class PLUGINFRAMEWORK_EXPORT DOrder : public DObject
{
    Q_OBJECT

public:
    //! The fixed endpoints an order diffuses to.
    enum diffusionDestination : int {
        reportDestination = 0,
        displayDestination = 1,
        sequencerDestination = 2,
    };
    Q_ENUM(diffusionDestination)

    /*!
     * Creates the order for the instruction \a msgId from \a src and
     * acknowledges that instruction with the order id. Without a command,
     * a parent or a messenger, no order is made: the sender gets error 1
     * and the result is null. When \a parent is a plug-in, the order's end
     * reaches its sltOrderFinished().
     */
    static QSharedPointer<DOrder> createAndInitOrder(quint64 msgId, const QUuid &src,
                                                     const QSharedPointer<ICommand> &command, int replyTimeout,
                                                     QObject *parent, const QSharedPointer<DMessenger> &messenger);

    //! Builds the order without acknowledging; createAndInitOrder() is the way to make one.
    DOrder(quint64 msgId, const QUuid &src, const QSharedPointer<ICommand> &command, int replyTimeout,
           QObject *parent, const QSharedPointer<DMessenger> &messenger);
    ~DOrder() override;

    quint64 orderId() const { return m_orderId; }
    //! The id of the Instruction message that the order runs; an Error about the instruction names it.
    quint64 instructionMessageId() const { return m_instructionMessageId; }
    QSharedPointer<DMessenger> messenger() const { return m_messenger; }
    //! The keep-alive interval: 0.8 of the reply time-out, truncated.
    int keepAliveInterval() const { return m_keepAliveInterval; }
    //! The codes of the special commands that every order forwards to its command.
    static QStringList specialCommandCodes();

    /*!
     * Starts the command when \a name is its name, stops it when \a name is
     * its stop command name. A command that refuses to start ends the order
     * at once, undone.
     */
    void executeTheOrder(quint64 msgId, const QString &name);
    //! Sends \a results as a Reply unless they are the results sent last; held while the command starts.
    bool setResults(const QVariantMap &results);
    /*!
     * Sends the stored results, or with \a keepAlive the keep-alive reply;
     * true when the Reply went out, or is held while the command starts.
     */
    bool sendTheResults(bool keepAlive);
    void setKeepAliveCallBack(const DKeepAliveCallback &callback);
    /*!
     * Marks the command's end as undone, before it finishes: the last Reply
     * of a recurrent command then carries "doneOk" false, so that its caller
     * learns that the order ended without being asked to.
     */
    void markEndedUndone() { m_endedUndone = true; }
    //! Ends the order after its command finished, unless a recurrent command still awaits its stop.
    void stopTheCommand(bool doneOk, bool commandFinished);

    QString commandName() const;
    QString stopCommandName() const;
    //! Sends an Error about message \a msgId, naming the instruction's sender as "senderId".
    void sendAnError(quint64 msgId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData) const;

    bool diffuseData(diffusionDestination destination, const QString &code, const QVariantMap &data);
    bool sendToReport(const QString &code, const QVariantMap &data);
    bool sendToDisplay(const QString &code, const QVariantMap &data);
    bool sendToSequencer(const QString &code, const QVariantMap &data);

    //! The endpoint that sent the instruction this order runs.
    QUuid source() const { return m_src; }

    //! The handler the order declares on its messenger for the special commands.
    void runSpecialCommand(const QUuid &src, const QString &code, const QVariantMap &data);

signals:
    void sigOrderFinished(qulonglong orderId, bool doneOk);
    void sigRunSpecialCommand(QUuid src, QString code, QVariantMap data);

public slots:
    void sltCommandFinished(bool doneOk);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void sltReplyTimeoutOccurred();

private:
    DOrder(quint64 orderId, quint64 msgId, const QUuid &src, const QSharedPointer<ICommand> &command,
           int replyTimeout, QObject *parent, const QSharedPointer<DMessenger> &messenger);

    //! A Reply that the command gave while it started, and whether it was a keep-alive.
    struct HeldReply
    {
        QVariantMap results;
        bool keepAlive;
    };

    QVariantMap missingCommandError() const;
    void startKeepAliveTimer();
    bool deliverTheResults(bool keepAlive);
    void sendTheHeldResults();
    void endRefused();

    quint64 m_orderId = 0;
    bool m_endedUndone = false;
    quint64 m_instructionMessageId = 0;
    QUuid m_src;
    quint64 m_lastMessageId = 0;
    QSharedPointer<ICommand> m_command;
    int m_keepAliveInterval = 0;
    QSharedPointer<DMessenger> m_messenger;
    //! The keep-alive: single-shot, 0.8 of the sender's reply time-out.
    DOneShotTimeout m_replyTimer;
    QVariantMap m_results;
    DKeepAliveCallback m_keepAliveCallback;
    bool m_stopped = false;
    bool m_resultsSent = false;
    bool m_commandFinished = false;
    //! While the command starts, or finishes after refusing to: its replies wait in m_heldResults.
    bool m_holdingResults = false;
    QList<HeldReply> m_heldResults;
    //! The command refused to start and the order has ended with its last Reply.
    bool m_refused = false;
};
