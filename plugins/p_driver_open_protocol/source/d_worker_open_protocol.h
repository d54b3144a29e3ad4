#pragma once

#include <plugins_management/workers/d_abstract_worker.h>

#include <openprotocollib/d_open_protocol.h>
#include <openprotocollib/d_open_protocol_mid.h>

#include <QHash>
#include <QMetaObject>
#include <QPointer>

namespace OpenProtocolDriver {

/*!
 * The local worker of the Open Protocol driver: it owns the driver's link to
 * a tightening controller, through the Open Protocol layer, and never
 * touches bytes on the wire itself.
 *
 * Worker functions: "connect" {"host", "opRev", "port"}, "disconnect",
 * "sendMid" {"mid_id", "mid_param", "revision", "spindle_Id"} and
 * "sendMidSubscribe" (the same, plus "mid_id_result" and "mid_id_ack").
 * Each answers later:
 * - "connect" with {"connected": true} once the link is up, and with
 *   {"connected": false} when the attempt fails or, later, the link is lost;
 * - "sendMid" with {"response_id", "parameters"} from the answering MID;
 * - "sendMidSubscribe" first with {"response_id": 0, "parameters": {},
 *   "is_subscripted"}, then, while its order runs, with {"response_id",
 *   "parameters"} for each pushed MID of its result number, which the
 *   worker acknowledges by itself.
 *
 * Every subscription is served until its order is stopped. A subscription
 * belongs to the spindle it was made for (a blank spindle counts as
 * spindle 1), and a pushed result goes to every order subscribed to its
 * MID on the spindle it came from, so that each spindle of a multispindle
 * tool hears only its own tightenings; a result whose spindle is blank goes
 * to every order subscribed to its MID. The result is acknowledged once, on
 * its spindle (spindle 1 when blank). A MID's answer hook is dropped once its one answer, or its
 * time-out, came; "connect" drops every hook.
 */
class DWorkerOpenProtocol : public DAbstractWorker
{
    Q_OBJECT

public:
    explicit DWorkerOpenProtocol(const QString &name);
    ~DWorkerOpenProtocol() override;

    bool isConnected() override;

    bool libConnect(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool libDisconnect(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool sendMid(quint64 orderId, const QVariantMap &in, QVariantMap &out);
    bool sendMidSubscribe(quint64 orderId, const QVariantMap &in, QVariantMap &out);

    //! Data fields from a payload map keyed by decimal field numbers; stops at the first other key.
    static DataFields convVariantMapToDataFields(const QVariantMap &map);
    //! A result map keyed by the field numbers in decimal, "-1" for the whole data.
    static QVariantMap convDataFieldsToVariantMap(const DataFields &fields);

    //! The current link; null before the first "connect" and after "disconnect".
    DOpenProtocol *link() const { return m_op_socket.data(); }
    //! How many answer hooks and subscriptions are held.
    int pendingAnswers() const { return m_answerHooks.size(); }
    int subscriptions() const { return m_subscriptions.size(); }

public slots:
    void sltStopOrder(qulonglong orderId) override;

    void slotConnected();
    void slotDisconnected();
    void slotUpdateResults(qulonglong orderId, mid_ptr mid);
    void slotUpdateResultsSubscribe(qulonglong orderId, mid_ptr mid, QVariant mid_id_result, QVariant mid_id_ack);
    //! Drops every hook: answers awaited and subscriptions alike.
    void slotUnsubscribe();

private:
    struct Subscription
    {
        int resultMid = 0;
        QVariant ackMid;
        int spindle = 1;
    };

    //! The spindle a header names; a blank one, as single-spindle controllers send, is spindle 1.
    static int spindleOf(const DOpenProtocolMid &mid);

    //! The MID the input asks for; empty, with the log line, when it cannot be made.
    mid_ptr buildMid(const QVariantMap &in) const;
    //! Hooks \a mid's one answer to \a handler for \a orderId, replacing an earlier hook of that order.
    void hookAnswer(quint64 orderId, const mid_ptr &mid, const std::function<void(const mid_ptr &)> &handler);
    void dropAnswerHook(quint64 orderId);
    /*!
     * Hands a pushed MID to every subscription of its number and spindle
     * (all of them when its spindle is blank), and acknowledges it once.
     */
    void onPushedMid(const mid_ptr &mid);
    void replaceLink();

    QPointer<DOpenProtocol> m_op_socket;
    QHash<quint64, QMetaObject::Connection> m_answerHooks;
    QHash<quint64, Subscription> m_subscriptions;
};

} // namespace OpenProtocolDriver
