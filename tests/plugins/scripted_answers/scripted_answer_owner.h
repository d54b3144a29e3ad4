#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>

// Built into each test plug-in that answers from a script, in its namespace.
namespace STATION_PLUGIN_NAMESPACE {

class DCmdScriptedAnswer;

/*!
 * What a test plug-in whose commands answer from a script provides to
 * them (see DCmdScriptedAnswer), and its hold on their open orders. The
 * plug-in class derives from it beside DAbstractPlugin; everything runs on
 * the instance's thread.
 */
class ScriptedAnswerOwner
{
public:
    virtual ~ScriptedAnswerOwner();

    /*!
     * The answer to an instruction of \a command with \a parameters, taken
     * when it comes: "replies" (a list of reply maps, sent in order, "delayMs"
     * later when given), "keepAlive" (repeats of the last reply after them),
     * "error" (an Error of that code, no reply), or nothing (no answer).
     */
    virtual QVariantMap answerTo(const QString &command, const QVariantMap &parameters) = 0;
    //! An instruction, or a stop, came: its name, its parameters and its reply time-out.
    virtual void record(const QString &command, const QVariantMap &parameters, int replyTimeout) = 0;
    //! An order of \a command was ended by its stop command.
    virtual void orderStopped(const QString &command);
    /*!
     * An instruction of \a command came as the order \a orderId. By default
     * it is told to record(); an owner that keeps order ids takes it here.
     */
    virtual void instructionReceived(const QString &command, const QVariantMap &parameters, int replyTimeout,
                                     qulonglong orderId);
    /*!
     * The stop \a stopName ended the order \a orderId of \a command. By
     * default it is told to record() and orderStopped().
     */
    virtual void stopReceived(const QString &stopName, const QString &command, qulonglong orderId);
    /*!
     * Whether every order stays on the open list until it ends, one-shot
     * orders waiting for their answer too; by default only recurrent ones.
     */
    virtual bool tracksEveryOpenOrder() const;
    /*!
     * The sender of the instruction message \a instructionMessageId when
     * the owner knows it: an Error about that instruction is then addressed
     * to it, so that its instruction ends with the error as a time-out's
     * would. Null by default: the Error goes to the bus, for observers.
     */
    virtual QUuid senderOf(qulonglong instructionMessageId) const;
    /*!
     * Whether a reply equal to the last one goes out again. The order's own
     * rule drops it; a peer that reports the same thing twice sends it twice.
     */
    virtual bool repeatsEqualReplies() const;

    void orderOpened(DCmdScriptedAnswer *order);
    void orderClosed(DCmdScriptedAnswer *order);

protected:
    //! Sends \a reply on every open order of \a command; the number of orders reached.
    int pushOnOpenOrders(const QString &command, const QVariantMap &reply);
    //! Repeats the last reply of every open order of \a command, as its keep-alive does.
    int repeatOnOpenOrders(const QString &command);
    //! Ends every open order of \a command with \a doneOk; the number ended.
    int endOpenOrders(const QString &command, bool doneOk);
    //! The number of orders of \a command still open.
    int countOpenOrders(const QString &command) const;
    //! The order of \a command opened last and still open, or null.
    DCmdScriptedAnswer *newestOpenOrder(const QString &command) const;

private:
    //! Runs \a action on every open order of \a command; the number of them.
    int forEachOpen(const QString &command, const std::function<void(DCmdScriptedAnswer *)> &action) const;

    QList<QPointer<DCmdScriptedAnswer>> m_open;
};

} // namespace STATION_PLUGIN_NAMESPACE
