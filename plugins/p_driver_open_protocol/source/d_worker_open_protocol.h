#pragma once

#include <plugins_management/workers/d_abstract_worker.h>

#include <openprotocollib/d_open_protocol.h>
#include <openprotocollib/d_open_protocol_mid.h>

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace OpenProtocolDriver {

/*!
 * The local worker of the Open Protocol driver: it owns the driver's link to
 * a tightening controller, through the Open Protocol layer, and never
 * touches bytes on the wire itself.
 *
 * Worker functions: "connect" {"host", "opRev", "port"}, "disconnect",
 * "sendMid" {"mid_id", "mid_param", "revision", "spindle_Id"},
 * "sendMidSubscribe" (the same, plus "mid_id_result", "mid_id_ack" and
 * "mid_id_unsubscribe") and "sendMidUnsubscribe" {"mid_id", "mid_id_result",
 * "listening": the order of the subscription it ends}. Each answers later:
 * - "connect" with {"connected": true} once the link is up, and with
 *   {"connected": false} when the attempt fails or, later, the link is lost;
 *   until the order is stopped (or "disconnect" comes) a failed attempt or
 *   a lost link is tried again every "openProtocol.link.retry" ms, so that
 *   a controller that restarts, or refuses a start for a while, is reached
 *   again by itself;
 * - "sendMid" with {"response_id", "parameters"} from the answering MID;
 * - "sendMidSubscribe" first with {"response_id": 0, "parameters": {},
 *   "is_subscripted"}, then, while its order runs, with {"response_id",
 *   "parameters"} for each pushed MID of its result number, which the
 *   worker acknowledges by itself;
 * - "sendMidUnsubscribe" as "sendMid" does, or at once with {"response_id":
 *   5} when the controller is left subscribed for other listenings.
 *
 * On Open Protocol a subscription belongs to the connection: the controller
 * takes one per result MID, answers a second one with MID 0004 error 09
 * ("already exists") and ends it for everyone at the first unsubscription.
 * So the worker keeps one subscription per result MID on its link: the
 * first listening makes it, later ones share it, error 09 counts as made,
 * and the unsubscription goes only when the last listening ends. A
 * listening belongs to the spindle it was made for (a blank spindle counts
 * as spindle 1): a pushed result goes to every listening of its MID on the
 * spindle it came from, so that each spindle of a multispindle tool hears
 * only its own tightenings; a result whose spindle is blank goes to every
 * listening of its MID. The result is acknowledged once, on its spindle
 * (spindle 1 when blank).
 *
 * Each pushed message carries "receptionNo", its number among those of the
 * link, so that two equal results of the controller stay two results. A
 * message that does not fit its MID's layout is refused: it is logged with
 * its bytes and reaches its listenings and requesters as "unreadable" (its
 * raw data) without fields, never as values. A lost link takes every
 * subscription of the controller with it: the next listening subscribes
 * again; one still waiting for the controller's answer hears
 * {"is_subscripted": false}.
 *
 * A MID's answer hook is dropped once its one answer, or its time-out,
 * came; "connect" drops every hook.
 */
class DWorkerOpenProtocol : public DAbstractWorker
{
    Q_OBJECT

public:
    explicit DWorkerOpenProtocol(const QString &name);
    ~DWorkerOpenProtocol() override;

    bool isConnected() override;
    //! Its session is its own and keeps trying by itself: a "disconnect" while it is down is refused.
    bool closesADownLink() const override { return false; }

    bool libConnect(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool libDisconnect(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool sendMid(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool sendMidSubscribe(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool sendMidUnsubscribe(quint64 orderId, const QVariantMap &in, QVariantMap &out);

    //! Data fields from a payload map keyed by decimal field numbers; stops at the first other key.
    static DataFields convVariantMapToDataFields(const QVariantMap &map);
    //! A result map keyed by the field numbers in decimal, "-1" for the whole data.
    static QVariantMap convDataFieldsToVariantMap(const DataFields &fields);

    //! The current link; null before the first "connect" and after "disconnect".
    DOpenProtocol *link() const { return m_op_socket.data(); }
    //! How many answer hooks are held.
    int pendingAnswers() const { return m_answerHooks.size(); }
    //! How many listenings hear results.
    int subscriptions() const { return m_listenings.size(); }
    //! How many subscriptions the link holds at the controller, or is making.
    int linkSubscriptions() const { return m_linkSubscriptions.size(); }

public slots:
    void sltStopOrder(qulonglong orderId) override;

    void slotConnected();
    void slotDisconnected();
    void slotUpdateResults(qulonglong orderId, mid_ptr mid);
    void slotUpdateResultsSubscribe(qulonglong orderId, mid_ptr mid, QVariant mid_id_result, QVariant mid_id_ack);
    //! Drops every hook: answers awaited and subscriptions alike.
    void slotUnsubscribe();

private:
    //! An order that hears the results of one MID.
    struct Listening
    {
        int resultMid = 0;
        int spindle = 1;
    };
    //! The subscription of one result MID on the link, made by its first listening and shared by the others.
    struct LinkSubscription
    {
        QVariant ackMid;
        int unsubscribeMid = 0;
        int revision = 1;
        int spindle = 1;
        bool standing = false;
        //! The orders waiting for the controller's answer, with their spindles.
        QHash<quint64, int> waiting;
    };

    //! The spindle a header names; a blank one, as single-spindle controllers send, is spindle 1.
    static int spindleOf(const DOpenProtocolMid &mid);
    //! The spindle an order names with "spindle_Id"; 1 when it names none.
    static int spindleOf(const QVariantMap &in);

    //! The MID the input asks for; empty, with the log line, when it cannot be made.
    mid_ptr buildMid(const QVariantMap &in) const;
    //! Hooks \a mid's one answer to \a handler for \a orderId, replacing an earlier hook of that order.
    void hookAnswer(quint64 orderId, const mid_ptr &mid, const std::function<void(const mid_ptr &)> &handler);
    void dropAnswerHook(quint64 orderId);
    //! Sends \a mid for the order and answers it with the answering MID.
    bool sendAndAnswer(quint64 orderId, const mid_ptr &mid, QVariantMap &out);
    //! The controller's answer to the subscription of \a resultMid.
    void subscriptionAnswered(int resultMid, const mid_ptr &mid);
    //! Tells the order it hears the results of \a resultMid, or that the controller refused.
    void answerSubscription(quint64 orderId, bool subscribed);
    //! The order no longer listens, nor waits for a subscription.
    void forgetListening(quint64 orderId);
    //! Every subscription of the controller is gone with its link; an order still waiting for one hears so.
    void dropSubscriptions();
    /*!
     * Hands a pushed MID to every listening of its number and spindle (all
     * of them when its spindle is blank), and acknowledges it once.
     */
    void onPushedMid(const mid_ptr &mid);
    void replaceLink();
    //! Another attempt of the wanted link, at the pace of the retry timer.
    void retryLink();
    //! Logs a received message that does not fit its layout, with its bytes.
    static void logUnreadable(const DOpenProtocolMid &mid, const char *what);

    QPointer<DOpenProtocol> m_op_socket;
    QHash<quint64, QMetaObject::Connection> m_answerHooks;
    QHash<quint64, Listening> m_listenings;
    QHash<int, LinkSubscription> m_linkSubscriptions;
    QHash<int, QMetaObject::Connection> m_subscriptionHooks;
    quint64 m_receptions = 0;
    //! A "connect" order stands: its link is tried again whenever it fails.
    bool m_linkWanted = false;
    QTimer m_retryTimer;
    QString m_host;
    int m_opRev = -1;
    int m_port = 0;
};

} // namespace OpenProtocolDriver
