#include "d_worker_open_protocol.h"

#include "open_protocol_timings.h"

#include <utilities/logging/d_utilities_log.h>

#include <openprotocollib/d_open_protocol_map.h>

#include <algorithm>
#include <utility>

namespace OpenProtocolDriver {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_connected = QStringLiteral("connected");
const QString c_orderId = QStringLiteral("orderId");
const QString c_asyncResult = QStringLiteral("asyncResult");
const QString c_host = QStringLiteral("host");
const QString c_opRev = QStringLiteral("opRev");
const QString c_port = QStringLiteral("port");
const QString c_midId = QStringLiteral("mid_id");
const QString c_midParam = QStringLiteral("mid_param");
const QString c_revision = QStringLiteral("revision");
const QString c_spindleId = QStringLiteral("spindle_Id");
const QString c_midIdResult = QStringLiteral("mid_id_result");
const QString c_midIdAck = QStringLiteral("mid_id_ack");
const QString c_midIdUnsubscribe = QStringLiteral("mid_id_unsubscribe");
const QString c_listening = QStringLiteral("listening");
const QString c_spindleIdResult = QStringLiteral("spindleId");
const QString c_receptionNo = QStringLiteral("receptionNo");
const QString c_unreadable = QStringLiteral("unreadable");
const QString c_responseId = QStringLiteral("response_id");
const QString c_parameters = QStringLiteral("parameters");
const QString c_isSubscripted = QStringLiteral("is_subscripted");

constexpr int c_defaultPort = 4545;
constexpr int c_commandAccepted = 5;
constexpr int c_commandError = 4;
constexpr int c_lastResultUnsubscribe = 63;
//! The error code of MID 0004 that says a subscription to unsubscribe does not exist.
constexpr int c_subscriptionDoesNotExist = 10;
//! The error code of MID 0004 that says the subscription asked for stands already.
constexpr int c_subscriptionAlreadyExists = 9;

//! The error code that MID 0004 \a answer gives, -1 when it gives none that reads.
int errorCodeOf(const DOpenProtocolMid &answer)
{
    const QByteArray error = answer.getDataFields().value(-1);
    bool isNumber = false;
    const int code = error.size() >= 6 ? error.mid(4, 2).toInt(&isNumber) : -1;
    return isNumber ? code : -1;
}

const QVariantMap c_failedConnect { { c_doneOk, false }, { c_connected, false } };

} // namespace

DWorkerOpenProtocol::DWorkerOpenProtocol(const QString &name)
    : DAbstractWorker(name)
{
    registerOpenProtocolTypes();
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &DWorkerOpenProtocol::retryLink);
    declareFunction(QStringLiteral("connect"), DWorkerFunction(this, &DWorkerOpenProtocol::libConnect));
    declareFunction(QStringLiteral("disconnect"), DWorkerFunction(this, &DWorkerOpenProtocol::libDisconnect));
    declareFunction(QStringLiteral("sendMid"), DWorkerFunction(this, &DWorkerOpenProtocol::sendMid));
    declareFunction(QStringLiteral("sendMidSubscribe"), DWorkerFunction(this, &DWorkerOpenProtocol::sendMidSubscribe));
    declareFunction(
        QStringLiteral("sendMidUnsubscribe"), DWorkerFunction(this, &DWorkerOpenProtocol::sendMidUnsubscribe));
}

DWorkerOpenProtocol::~DWorkerOpenProtocol()
{
    // The link's destructor emits nothing, so the hooks need no undoing.
    m_answerHooks.clear();
    m_subscriptionHooks.clear();
    m_listenings.clear();
    m_linkSubscriptions.clear();
    delete m_op_socket.data();
}

bool DWorkerOpenProtocol::isConnected()
{
    return m_op_socket && m_op_socket->isConnected();
}

bool DWorkerOpenProtocol::libConnect(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (in.isEmpty()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  Empty parameters";
        return false;
    }
    slotUnsubscribe();
    replaceLink();
    m_retryTimer.stop();
    m_linkWanted = false;

    if (!in.contains(c_host)) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  No host specified";
        setStatus(CePsFailure);
        out = c_failedConnect;
        return false;
    }
    setStatus(CePsConnecting);
    m_connectOrderId = orderId;

    QString host = in.value(c_host).toString();
    bool isNumber = false;
    int opRev = in.value(c_opRev).toInt(&isNumber);
    if (!isNumber)
        opRev = -1;
    const int port = in.contains(c_port) ? in.value(c_port).toInt() : c_defaultPort;

    if (!m_op_socket->doConnect(host, opRev, port)) {
        out = c_failedConnect;
        setStatus(CePsFailure);
        return false;
    }
    // Until the order is stopped, a link that fails or goes is tried again.
    m_linkWanted = true;
    m_host = host;
    m_opRev = opRev;
    m_port = port;
    out = { { c_doneOk, true }, { c_connected, false }, { c_orderId, QVariant::fromValue<qulonglong>(orderId) },
        { c_asyncResult, true } };
    return true;
}

void DWorkerOpenProtocol::retryLink()
{
    if (!m_linkWanted || !m_op_socket || m_op_socket->isConnected())
        return;
    D_LOG(info).noquote() << QStringLiteral("INFO: Open Protocol: trying to reach the controller at %1:%2 again")
                                 .arg(m_host)
                                 .arg(m_port);
    setStatus(CePsConnecting);
    QString host = m_host;
    if (!m_op_socket->doConnect(host, m_opRev, m_port))
        m_retryTimer.start(Timings::linkRetry.ms());
}

bool DWorkerOpenProtocol::libDisconnect(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    Q_UNUSED(orderId)
    Q_UNUSED(in)
    m_linkWanted = false;
    m_retryTimer.stop();
    setStatus(CePsDisconnecting);
    if (m_op_socket) {
        m_op_socket->disconnect(this);
        delete m_op_socket.data();
    }
    // "disconnected" lets the connect command report the closed link and finish on this answer.
    out = { { c_doneOk, true }, { c_connected, false }, { QStringLiteral("disconnected"), true } };
    return true;
}

void DWorkerOpenProtocol::replaceLink()
{
    if (m_op_socket) {
        m_op_socket->disconnect(this);
        delete m_op_socket.data();
    }
    m_receptions = 0;
    // Each link takes the waits in force when "connect" makes it.
    m_op_socket = new DOpenProtocol({ Timings::linkConnect.ms(), Timings::linkAnswer.ms(), Timings::linkKeepAlive.ms() }, this);
    connect(m_op_socket, &DOpenProtocol::connected, this, &DWorkerOpenProtocol::slotConnected);
    connect(m_op_socket, &DOpenProtocol::disconnected, this, &DWorkerOpenProtocol::slotDisconnected);
    connect(m_op_socket, &DOpenProtocol::onSubscription, this, &DWorkerOpenProtocol::onPushedMid);
}

void DWorkerOpenProtocol::slotConnected()
{
    DAbstractWorker::slotConnected();
    // The link may take longer to start than the "connect" order waits for
    // its late answer, which the base then drops: tell its requester
    // directly, who ignores a repeated state.
    if (m_connectOrderId != 0)
        emit sigOrderAnswer(m_connectOrderId, { { c_doneOk, true }, { c_connected, true } });
    setStatus(CePsReady);
}

void DWorkerOpenProtocol::slotDisconnected()
{
    // The controller forgets the subscriptions of a connection that goes: a
    // listening made once the link is back subscribes again. Those that
    // stand are left to their issuers, who stop them with the lost tool.
    dropSubscriptions();
    const QVariantMap lost { { c_doneOk, true }, { c_connected, false } };
    if (getStatus() == CePsConnecting) {
        setAsyncResults(m_connectOrderId, lost);
    } else if (m_connectOrderId != 0) {
        // The "connect" order got its answer long ago; its requester still
        // has to hear that the link is gone.
        emit sigOrderAnswer(m_connectOrderId, lost);
    }
    DAbstractWorker::slotDisconnected();
    // A controller that restarts, or refused this attempt, is asked again at
    // a steady pace for as long as the link is wanted.
    if (m_linkWanted)
        m_retryTimer.start(Timings::linkRetry.ms());
}

mid_ptr DWorkerOpenProtocol::buildMid(const QVariantMap &in) const
{
    DataFields payload;
    const QVariant parameters = in.value(c_midParam);
    if (parameters.canConvert<QVariantMap>())
        payload = convVariantMapToDataFields(parameters.toMap());
    const uint number = in.value(c_midId).toUInt();

    mid_ptr mid;
    if (const DOpenProtocolMidFactory *factory = DOpenProtocolMap::getMap().value(int(number), nullptr)) {
        if (!in.contains(c_revision))
            mid = factory->create(payload, 1);
        else
            mid = factory->create(
                in.value(c_revision).toInt(), payload, in.contains(c_spindleId) ? in.value(c_spindleId).toInt() : 1);
    }
    if (!mid)
        D_LOG(critical) << "ERROR: Faliure to create MID" << number << "instance";
    return mid;
}

void DWorkerOpenProtocol::hookAnswer(
    quint64 orderId, const mid_ptr &mid, const std::function<void(const mid_ptr &)> &handler)
{
    dropAnswerHook(orderId);
    m_answerHooks.insert(
        orderId, connect(mid.data(), &DOpenProtocolMid::onResponse, this, [this, orderId, mid, handler] {
            // The hook holds the MID: dropping it after its one answer frees both.
            const mid_ptr answered = mid;
            const std::function<void(const mid_ptr &)> handle = handler;
            dropAnswerHook(orderId);
            handle(answered);
        }));
}

void DWorkerOpenProtocol::dropAnswerHook(quint64 orderId)
{
    const auto hook = m_answerHooks.find(orderId);
    if (hook == m_answerHooks.end())
        return;
    disconnect(hook.value());
    m_answerHooks.erase(hook);
}

bool DWorkerOpenProtocol::sendMid(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (in.isEmpty()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  Empty parameters";
        return false;
    }
    if (!in.contains(c_midId))
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  No mid specified";
    const mid_ptr mid = buildMid(in);
    if (!mid)
        return false;
    if (!m_op_socket) {
        D_LOG(critical) << "DWorkerOpenProtocol::sendMid: m_op_socket is null";
        return false;
    }
    if (m_answerHooks.contains(orderId) && m_op_socket->isConnected()) {
        // The order runs again because its answer is late, but the controller
        // has its MID: sending that again would ask twice, and the hook's
        // answer, when it comes, ends this run.
        setAsyncResult(orderId, out);
        return true;
    }
    return sendAndAnswer(orderId, mid, out);
}

bool DWorkerOpenProtocol::sendAndAnswer(quint64 orderId, const mid_ptr &mid, QVariantMap &out)
{
    if (!mid->expectsAnswer()) {
        // Nothing will answer it: the order ends with the send.
        if (!m_op_socket->sendMid(mid))
            return false;
        out = { { c_responseId, 0 }, { c_parameters, QVariantMap() } };
        return true;
    }
    hookAnswer(orderId, mid, [this, orderId](const mid_ptr &sent) { slotUpdateResults(orderId, sent); });
    if (!m_op_socket->sendMid(mid)) {
        dropAnswerHook(orderId);
        return false;
    }
    setAsyncResult(orderId, out);
    return true;
}

bool DWorkerOpenProtocol::sendMidSubscribe(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (in.isEmpty()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  Empty parameters";
        return false;
    }
    if (!in.contains(c_midId) || !in.contains(c_midIdResult))
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  No mid specified";
    // Only a renewed subscription of the same order replaces anything.
    m_listenings.remove(orderId);
    const mid_ptr mid = buildMid(in);
    if (!mid)
        return false;
    if (!m_op_socket) {
        D_LOG(critical) << "DWorkerOpenProtocol::sendMidSubscribe: m_op_socket is null";
        return false;
    }
    const QVariant resultMid = in.value(c_midIdResult);
    const int result = resultMid.toInt();
    const int spindle = spindleOf(in);

    auto shared = m_linkSubscriptions.find(result);
    if (shared != m_linkSubscriptions.end()) {
        setAsyncResult(orderId, out);
        if (shared->standing) {
            // The controller sends this MID on the link already: one more listening hears it.
            D_LOG(info) << "INFO: OrderId =" << orderId << "listens to MID" << result << "on spindle" << spindle
                        << "through the subscription the link holds";
            m_listenings.insert(orderId, { result, spindle });
            answerSubscription(orderId, true);
        } else {
            shared->waiting.insert(orderId, spindle);
        }
        return true;
    }

    LinkSubscription subscription;
    subscription.ackMid = in.value(c_midIdAck);
    subscription.unsubscribeMid = in.value(c_midIdUnsubscribe).toInt();
    subscription.revision = mid->revision();
    subscription.spindle = spindle;
    subscription.waiting.insert(orderId, spindle);
    m_linkSubscriptions.insert(result, subscription);
    const QVariant ackMid = subscription.ackMid;
    m_subscriptionHooks.insert(result,
        connect(mid.data(), &DOpenProtocolMid::onResponse, this, [this, orderId, mid, resultMid, ackMid] {
            // The hook holds the MID: dropping it after its one answer frees both.
            const mid_ptr answered = mid;
            disconnect(m_subscriptionHooks.take(resultMid.toInt()));
            slotUpdateResultsSubscribe(orderId, answered, resultMid, ackMid);
        }));
    if (!m_op_socket->sendMid(mid)) {
        disconnect(m_subscriptionHooks.take(result));
        m_linkSubscriptions.remove(result);
        return false;
    }
    setAsyncResult(orderId, out);
    return true;
}

bool DWorkerOpenProtocol::sendMidUnsubscribe(quint64 orderId, const QVariantMap &in, QVariantMap &out)
{
    if (in.isEmpty()) {
        D_LOG(critical) << "ERROR: OrderId =" << orderId << ",  Empty parameters";
        return false;
    }
    const int result = in.value(c_midIdResult).toInt();
    // Its subscription's order may be stopped after this one comes.
    forgetListening(in.value(c_listening).toULongLong());
    const bool othersListen = std::any_of(m_listenings.cbegin(), m_listenings.cend(),
        [result](const Listening &listening) { return listening.resultMid == result; });
    const auto shared = m_linkSubscriptions.constFind(result);
    const bool waited = shared != m_linkSubscriptions.cend() && !shared->waiting.isEmpty();
    if (othersListen || waited || shared == m_linkSubscriptions.cend() || !shared->standing) {
        // Either the link keeps the subscription for the others, or it holds none to end.
        out = { { c_responseId, c_commandAccepted }, { c_parameters, QVariantMap() } };
        return true;
    }
    // The last listening ends: the controller stops sending, in the revision it was asked in.
    const LinkSubscription ended = m_linkSubscriptions.take(result);
    QVariantMap request = in;
    request.insert(c_revision, ended.revision);
    request.insert(c_spindleId, ended.spindle);
    const mid_ptr mid = buildMid(request);
    if (!mid)
        return false;
    if (!m_op_socket) {
        D_LOG(critical) << "DWorkerOpenProtocol::sendMid: m_op_socket is null";
        return false;
    }
    return sendAndAnswer(orderId, mid, out);
}

void DWorkerOpenProtocol::slotUpdateResults(qulonglong orderId, mid_ptr mid)
{
    if (!mid) {
        D_LOG(critical) << "ERROR: Null MID parameter";
        return;
    }
    const mid_ptr response = mid->getResponse();
    if (!response) {
        D_LOG(critical) << "DWorkerOpenProtocol::slotUpdateResults: response is null";
        return;
    }
    if (!response->isReadable()) {
        // Its fields would read as values the controller never sent.
        logUnreadable(*response, "answer");
        setAsyncResults(orderId,
            { { c_responseId, response->midNumber() }, { c_parameters, QVariantMap { { c_unreadable, response->data() } } } });
        return;
    }
    if (mid->midNumber() == c_lastResultUnsubscribe && response->midNumber() == c_commandError) {
        // Unsubscribing from nothing leaves the controller as it was asked to be.
        if (errorCodeOf(*response) == c_subscriptionDoesNotExist) {
            setAsyncResults(
                orderId, { { c_responseId, c_commandAccepted }, { c_parameters, QVariantMap() }, { c_doneOk, true } });
            return;
        }
    }
    setAsyncResults(orderId,
        { { c_responseId, response->midNumber() },
            { c_parameters, convDataFieldsToVariantMap(response->getDataFields()) } });
}

void DWorkerOpenProtocol::slotUpdateResultsSubscribe(
    qulonglong orderId, mid_ptr mid, QVariant mid_id_result, QVariant mid_id_ack)
{
    Q_UNUSED(orderId)
    Q_UNUSED(mid_id_ack)
    // The answer is the link's: every order that waits for the subscription hears it.
    subscriptionAnswered(mid_id_result.toInt(), mid);
}

void DWorkerOpenProtocol::subscriptionAnswered(int resultMid, const mid_ptr &mid)
{
    const auto shared = m_linkSubscriptions.find(resultMid);
    if (shared == m_linkSubscriptions.end())
        return;
    if (!mid) {
        D_LOG(critical) << "ERROR: Null MID parameter";
        return;
    }
    const mid_ptr response = mid->getResponse();
    bool standing = false;
    if (!response) {
        // Left unanswered, the subscription's orders would hold the worker's
        // queue for good: the silence counts as a refusal.
        D_LOG(critical) << "DWorkerOpenProtocol::slotUpdateResultsSubscribe: response is null";
    } else if (!m_op_socket) {
        D_LOG(critical) << "DWorkerOpenProtocol::slotUpdateResultsSubscribe: m_op_socket is null";
    } else if (response->midNumber() == c_commandAccepted) {
        standing = true;
    } else if (response->midNumber() == c_commandError && errorCodeOf(*response) == c_subscriptionAlreadyExists) {
        // The controller holds it for this connection already: it is made.
        D_LOG(info) << "INFO: The controller holds the subscription to MID" << resultMid
                    << "already (MID 0004 error 09): taken as made";
        standing = true;
    } else {
        D_LOG(critical) << "ERROR: Open Protocol subscription request rejected";
    }

    const QHash<quint64, int> waiting = std::exchange(shared->waiting, {});
    if (!standing) {
        m_linkSubscriptions.erase(shared);
    } else {
        shared->standing = true;
        for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
            m_listenings.insert(it.key(), { resultMid, it.value() });
    }
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        answerSubscription(it.key(), standing);
}

void DWorkerOpenProtocol::answerSubscription(quint64 orderId, bool subscribed)
{
    setAsyncResults(orderId,
        { { c_responseId, 0 }, { c_parameters, QVariantMap() }, { c_isSubscripted, subscribed } });
}

void DWorkerOpenProtocol::dropSubscriptions()
{
    QList<quint64> waiting;
    for (const LinkSubscription &subscription : qAsConst(m_linkSubscriptions))
        waiting += subscription.waiting.keys();
    for (const QMetaObject::Connection &hook : qAsConst(m_subscriptionHooks))
        disconnect(hook);
    m_subscriptionHooks.clear();
    if (!m_linkSubscriptions.isEmpty())
        D_LOG(critical) << "WARNING: The link to the controller went: its" << m_linkSubscriptions.size()
                        << "subscription(s) went with it";
    m_linkSubscriptions.clear();
    // A subscription asked for and never answered is none: its order would wait for good.
    for (quint64 order : qAsConst(waiting))
        answerSubscription(order, false);
}

int DWorkerOpenProtocol::spindleOf(const DOpenProtocolMid &mid)
{
    return mid.getSpindleId() > 0 ? mid.getSpindleId() : 1;
}

int DWorkerOpenProtocol::spindleOf(const QVariantMap &in)
{
    const int spindle = in.contains(c_spindleId) ? in.value(c_spindleId).toInt() : 1;
    return spindle > 0 ? spindle : 1;
}

void DWorkerOpenProtocol::logUnreadable(const DOpenProtocolMid &mid, const char *what)
{
    D_STATIC_LOG(critical).noquote() << QStringLiteral(
        "ERROR: The controller's %1 MID %2 revision %3 does not fit the layout of that MID and is refused: \"%4\"")
                                            .arg(QLatin1String(what))
                                            .arg(mid.midNumber(), 4, 10, QLatin1Char('0'))
                                            .arg(mid.revision())
                                            .arg(QString::fromLatin1(mid.toFrame().toPercentEncoding(" :-_.")));
}

void DWorkerOpenProtocol::onPushedMid(const mid_ptr &mid)
{
    if (!mid)
        return;
    const auto shared = m_linkSubscriptions.constFind(mid->midNumber());
    if (shared == m_linkSubscriptions.cend() || !shared->standing)
        return;
    const int spindle = spindleOf(*mid);
    QVariantMap parameters;
    if (mid->isReadable()) {
        parameters = convDataFieldsToVariantMap(mid->getDataFields());
    } else {
        logUnreadable(*mid, "result");
        parameters.insert(c_unreadable, mid->data());
    }
    parameters.insert(c_spindleIdResult, mid->getSpindleId());
    // Two results the controller sends alike are two tightenings all the same.
    parameters.insert(c_receptionNo, QVariant::fromValue<qulonglong>(++m_receptions));
    const QVariantMap results { { c_responseId, mid->midNumber() }, { c_parameters, parameters } };
    bool delivered = false;
    for (auto it = m_listenings.cbegin(); it != m_listenings.cend(); ++it) {
        if (it->resultMid != mid->midNumber())
            continue;
        // Another spindle's result is not this order's tightening. A blank
        // spindle names none: such a controller tells its spindles apart by
        // nothing, so every listening of the MID hears the result.
        if (mid->getSpindleId() > 0 && it->spindle != spindle)
            continue;
        setAsyncResults(it.key(), results);
        delivered = true;
    }
    if (!delivered) {
        D_LOG(critical) << "WARNING: MID" << mid->midNumber() << "of spindle" << spindle
                        << "pushed, but no subscription is made for that spindle";
    }
    // Acknowledged all the same: the controller holds back its next result
    // until this one is taken.
    const QVariant ackMid = shared->ackMid;
    if (!ackMid.isValid())
        return;
    const DOpenProtocolMidFactory *factory = DOpenProtocolMap::getMap().value(ackMid.toInt(), nullptr);
    if (!factory)
        return;
    if (!m_op_socket) {
        D_LOG(critical) << "DWorkerOpenProtocol::onPushedMid: m_op_socket is null";
        return;
    }
    m_op_socket->sendMid(factory->create(DataFields(), spindle));
}

void DWorkerOpenProtocol::sltStopOrder(qulonglong orderId)
{
    if (orderId == m_connectOrderId) {
        // Nobody waits for the link any more.
        m_linkWanted = false;
        m_retryTimer.stop();
    }
    forgetListening(orderId);
    dropAnswerHook(orderId);
    DAbstractWorker::sltStopOrder(orderId);
}

void DWorkerOpenProtocol::forgetListening(quint64 orderId)
{
    // The link's subscription stays for the other listenings, and for the
    // unsubscription that the last one's end sends.
    m_listenings.remove(orderId);
    for (LinkSubscription &subscription : m_linkSubscriptions)
        subscription.waiting.remove(orderId);
}

void DWorkerOpenProtocol::slotUnsubscribe()
{
    for (const QMetaObject::Connection &hook : qAsConst(m_answerHooks))
        disconnect(hook);
    m_answerHooks.clear();
    // The link they stood on gives way to a new one.
    dropSubscriptions();
    m_listenings.clear();
}

DataFields DWorkerOpenProtocol::convVariantMapToDataFields(const QVariantMap &map)
{
    DataFields fields;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool isNumber = false;
        const int number = it.key().toInt(&isNumber, 10);
        if (!isNumber)
            break;
        fields.insert(number, it.value().toByteArray());
    }
    return fields;
}

QVariantMap DWorkerOpenProtocol::convDataFieldsToVariantMap(const DataFields &fields)
{
    QVariantMap map;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        map.insert(QString::number(it.key(), 10), it.value());
    return map;
}

} // namespace OpenProtocolDriver
